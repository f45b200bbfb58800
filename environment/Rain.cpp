#include "environment/Rain.h"

// Stand-ins: no rain yet.
void COpady::Init() {}
void COpady::Update() {}
bool COpady::HasBuffers() { return false; }
void COpady::Release() {}
void COpady::Render() {}
