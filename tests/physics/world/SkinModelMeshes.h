// Box meshes whose skinned models are all one model the test builds, GL-free
// (nothing is uploaded): the machines' drivers, ploughs and animated
// attachments in the physics tests.
#pragma once

#include "render/skin/SkinMesh.h"
#include "tests/physics/world/BoxMeshes.h"

#include <cstdio>

namespace physicstest {

// An instance of the test's model, whatever file it is asked to load.
class ModelSkin : public ESkinMesh {
public:
    explicit ModelSkin(strSkinMesh* model) : m_pModel(model) {}
    void Load(const char* fileName) override
    {
        std::snprintf(m_szFileName, sizeof(m_szFileName), "%s", fileName ? fileName : "");
        m_pStr = m_pModel;
        m_bValid = 1;
    }

private:
    strSkinMesh* m_pModel;
};

class SkinModelMeshes : public BoxMeshMgr {
public:
    ESkinMesh* NewSkinMesh() override { return new ModelSkin(&m_Model); }

protected:
    // A one-frame animation of the length, at rest.
    void AddAnimation(const char* name, float length)
    {
        strSkinAnimation animation;
        std::snprintf(animation.szName, sizeof(animation.szName), "%s", name);
        animation.dwNumFrames = 1;
        animation.fLength = length;
        animation.Frames.push_back(vm::IDENTITY_4X4);
        m_Model.Animations.push_back(animation);
    }

    strSkinMesh m_Model;
};

} // namespace physicstest
