#include "core/Debug.h"

// Stand-ins: no statistics are gathered yet.
void EDebug::DrawRenderStats() {}
void EDebug::PrintPerformance() {}
void EDebug::DrawAllocationCounters() {}
void EDebug::DrawLightDebug() {}
