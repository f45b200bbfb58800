// The box meshes a physics benchmark builds its world of, installed while
// the benchmark builds and runs it: each kind of world sets its boxes once,
// the first time, through its own set-up function.
#pragma once

#include "tests/core/objects/StandInMeshes.h"
#include "tests/physics/world/BoxMeshes.h"

class CBenchBoxMeshMgr : public physicstest::BoxMeshMgr {
public:
    ESkinMesh* NewSkinMesh() override { return new StandInSkinMesh(); }
};

class CBenchBoxMeshes {
public:
    // setUp(CBenchBoxMeshMgr&) sets the boxes; one table for each set-up.
    template <class SetUp>
    explicit CBenchBoxMeshes(SetUp setUp) : m_Previous(ActiveMeshMgr())
    {
        static CBenchBoxMeshMgr* s_pMeshes = nullptr;
        if (!s_pMeshes) {
            s_pMeshes = new CBenchBoxMeshMgr();
            setUp(*s_pMeshes);
        }
        InstallMeshMgr(s_pMeshes);
    }
    ~CBenchBoxMeshes() { InstallMeshMgr(&m_Previous); }
    CBenchBoxMeshes(const CBenchBoxMeshes&) = delete;
    CBenchBoxMeshes& operator=(const CBenchBoxMeshes&) = delete;

private:
    EMeshMgr& m_Previous;
};
