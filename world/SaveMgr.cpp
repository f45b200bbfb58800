#include "world/SaveMgr.h"

CSaveMgr::CSaveMgr() = default;
CSaveMgr::~CSaveMgr() = default;

void CSaveMgr::Update() {}
