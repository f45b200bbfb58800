#include "environment/Slady.h"

// Stand-ins: no tracks yet.
void CSlady::CreateBuffers() {}
void CSlady::ReleaseBuffers() {}
void CSlady::SetFrameTime(float frameTime) { s_fFrameTime = frameTime; }
void CSlady::EraseNearPoints() {}
void CSlady::FillBuffers() {}
void CSlady::Render() {}
