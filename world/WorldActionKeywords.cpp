// Keyword sub-readers of the world file: object actions, light control,
// bezier movement and attached effects.
//
// Stand-ins until the action, light-control, bezier-movement and effect
// keywords are built (world reader): no keyword is recognised yet, so these
// lines are ignored. The world reader's action and effect units replace this one.
#include "world/WorldMgr.h"

void EWorldMgr::ReadActionKeyword(const char*, HOBJECT) {}

void EWorldMgr::ReadLightControl(const char*, HOBJECT) {}

void EWorldMgr::ReadBezierMoving(const char*, HOBJECT) {}

void EWorldMgr::ReadSetFx(const char*, HOBJECT) {}
