#include "world/ObjectMgr.h"

ObjectMgr::ObjectMgr() = default;
ObjectMgr::~ObjectMgr() = default;

void ObjectMgr::Update() {}
