/*
 * Hands out the installed manager, or the global MeshMgr while none is installed; the base GetMesh
 * returns null for every name.
 */
#include "render/MeshMgr.h"

#include "render/SkinMesh.h"

namespace {
EMeshMgr* s_pInstalled = nullptr;
}

EMeshMgr::EMeshMgr() = default;
EMeshMgr::~EMeshMgr() = default;

strMesh* EMeshMgr::GetMesh(const char*)
{
    return nullptr;
}

ESkinMesh* EMeshMgr::NewSkinMesh()
{
    return new ESkinMesh();
}

void EMeshMgr::CountRenderedMeshes() {}

void EMeshMgr::ReleaseAll() {}

EMeshMgr& ActiveMeshMgr()
{
    return s_pInstalled ? *s_pInstalled : MeshMgr;
}

// Only the pointer is kept; the manager must outlive its installation.
void InstallMeshMgr(EMeshMgr* manager)
{
    s_pInstalled = manager;
}
