#include "farm/FBMgr.h"

FBMgr::FBMgr() = default;
FBMgr::~FBMgr() = default;
