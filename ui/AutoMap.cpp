#include "ui/AutoMap.h"

float CPAutoMap::s_fScale = 1.0f;
float CPAutoMap::s_fWorldExtent = 3800.0f;

void CPAutoMap::Init() {}
void CPAutoMap::Release() {}

void CPAutoMap::Render() {}
