#include "environment/PowerLines.h"

void SlupMgr::Update() {}
