#include "world/ObjectMgr.h"

ObjectMgr::ObjectMgr() = default;
ObjectMgr::~ObjectMgr() = default;

void ObjectMgr::Update() {}

// Stand-ins: no placement file is read, so there is nothing to make or clear.
void ObjectMgr::LoadOm(const char*) {}
void ObjectMgr::OnEnterWorld() {}
void ObjectMgr::ClearCounters() {}
void ObjectMgr::ReleaseBuffers() {}
void ObjectMgr::Clear() {}

// Stand-in: no billboard instance exists, so there is nothing to rebuild.
void ObjectMgr::RebuildVB(plat::gpu::Context*) {}
void ObjectMgr::RenderBillboards(plat::gpu::Context*) {}
