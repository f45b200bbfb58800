#include "environment/PowerLines.h"

void SlupMgr::Update() {}

// Stand-ins: no script is read, so there is nothing to clear.
void SlupMgr::Clear() {}
void SlupMgr::ResetLimits() {}
void SlupMgr::ClearCounters() {}
const char* SlupMgr::LoadForWorld() { return ""; }
void SlupMgr::ReadScript(const char*) {}
void SlupMgr::Render() {}
