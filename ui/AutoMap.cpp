#include "ui/AutoMap.h"

float TABLET_MAP_EXTENT = TABLET_MAP_EXTENT_DEFAULT;

// Stand-ins until the GPS map is drawn: no target exists, nothing is drawn.
void CPAutoMap::Init() {}
void CPAutoMap::CreateTargets() {}
void CPAutoMap::Release() {}
void CPAutoMap::Render() {}
void CPAutoMap::ClampCenter() {}
