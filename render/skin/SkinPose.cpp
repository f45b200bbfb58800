// Posing a skinned-mesh instance: the animation clock, the bone hierarchy
// under the owner's world matrix, the bone palette and the sockets.
#include "render/skin/SkinMesh.h"

#include "core/base/Orientation.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "render/skin/SkinMeshGpu.h"

namespace {

// The palette handed to the GPU, shared by every instance: entries above a
// model's bone count keep what an earlier update left there.
vm::Float4x4 s_UploadBlock[MAX_BONES];

// The frame of a time: whole frames, within the animation's frames. A time
// below 0 (set from outside the clock) gives the first frame.
uint32_t FrameIndex(float time, uint32_t frames)
{
    const float frame = time * static_cast<float>(SKIN_FRAMES_PER_SECOND);
    if (!(frame > 0.0f))
        return 0;
    if (frame >= static_cast<float>(frames - 1))
        return frames - 1;
    return static_cast<uint32_t>(frame);
}

} // namespace

void ESkinMesh::AdvanceClock()
{
    const float length = m_pAnimation->fLength;
    const float step = m_fSpeed * Engine.m_FrameTime;
    if (!m_pAnimation->bReversed && m_fSpeed > 0.0f) {
        if (!m_bHold)
            m_fTime += step;
        // A loop starts again at 0: the overshoot is not carried over.
        if (m_fTime >= length)
            m_fTime = m_bLoop ? 0.0f : length;
    } else {
        if (!m_bHold)
            m_fTime -= step;
        if (m_fTime < 0.0f)
            m_fTime = m_bLoop ? length : 0.0f;
    }
}

void ESkinMesh::Update()
{
    if (!m_pStr) {
        Console.Print("Brak m_pStr");
        return;
    }
    const vm::Matrix parent = m_hObject ? vm::LoadFloat4x4(m_hObject->mWorld) : vm::MatrixIdentity();

    // Without a current animation the bones keep the local matrices they
    // hold: those of the last update of any instance of the model.
    if (m_pAnimation) {
        AdvanceClock();
        const uint32_t frames = m_pAnimation->dwNumFrames;
        const uint32_t frame = FrameIndex(m_fTime, frames);
        for (uint32_t j = 0; j < m_pStr->dwNumBones; ++j)
            m_pStr->pBones[j]->mLocal = m_pAnimation->Frames[static_cast<size_t>(j) * frames + frame];
    }

    if (m_pStr->pRootBone)
        UpdateBoneHierarchy(m_pStr->pRootBone, parent);
    for (uint32_t j = 0; j < m_pStr->dwNumBones; ++j) {
        if (!m_pStr->pBones[j])
            continue;
        m_mSkinning[j] = m_pStr->pBones[j]->mFinal;
        s_UploadBlock[j] = m_pStr->pBones[j]->mFinal;
    }
    UploadBonePalette(this, s_UploadBlock);
}

void ESkinMesh::UpdateBoneHierarchy(strBone* bone, const vm::Matrix& parent)
{
    if (!bone || !m_pStr)
        return;
    vm::Matrix local = vm::LoadFloat4x4(bone->mLocal);
    // The root never moves the model away from its object.
    if (!bone->pParent)
        local.r[3] = vm::Vector{0.0f, 0.0f, 0.0f, 1.0f};
    const vm::Matrix world = vm::MatrixMultiply(local, parent);
    const uint32_t index = bone->dwIndex;
    vm::StoreFloat3(m_vBonePositions[index], world.r[3]);
    vm::StoreFloat4x4(m_mBoneWorld[index], world);

    const vm::Matrix skin = vm::MatrixMultiply(vm::MatrixMultiply(vm::LoadFloat4x4(bone->mOffset), world),
                                               vm::LoadFloat4x4(m_pStr->mGlobalInverse));
    vm::StoreFloat4x4(bone->mFinal, vm::MatrixTranspose(skin));

    for (uint32_t i = 0; i < bone->dwChildren; ++i)
        UpdateBoneHierarchy(bone->pChildren[i], world);
}

bool ESkinMesh::GetSocket(const char* name, vm::Float3* position, strOrientation* orientation) const
{
    if (!name || !name[0] || !m_pStr)
        return false;
    const strSkinSocket* socket = nullptr;
    for (uint32_t i = 0; i < m_pStr->dwNumSockets && !socket; ++i)
        if (StrCmpNoCase(m_pStr->Sockets[i].szName, name) == 0)
            socket = &m_pStr->Sockets[i];
    if (!socket) {
        LogStr4("No socket ", name, " in ", m_szFileName);
        return false;
    }
    if (!socket->pBone) {
        LogStr4("Socket ", name, " has no bone in ", m_szFileName);
        return false;
    }
    const vm::Matrix bone = vm::LoadFloat4x4(m_mBoneWorld[socket->pBone->dwIndex]);
    if (position)
        vm::StoreFloat3(*position, vm::Vector3Transform(vm::LoadFloat3(socket->vOffset), bone));
    if (orientation) {
        InitOrientation(orientation);
        vm::Float3 forward;
        vm::Float3 up;
        vm::StoreFloat3(forward, bone.r[2]);
        vm::StoreFloat3(up, bone.r[1]);
        SetOrientationLookTo(&forward, &up, orientation);
        // The socket's own turn first, then the bone's.
        const vm::Float3& r = socket->vRotation;
        const vm::Vector turn = vm::QuaternionRotationRollPitchYaw(vm::ConvertToRadians(r.z), vm::ConvertToRadians(r.x),
                                                                   vm::ConvertToRadians(r.y));
        const vm::Vector q = vm::QuaternionMultiply(turn, vm::LoadFloat4(orientation->qRotation));
        vm::StoreFloat4(orientation->qRotation, q);
        UpdateOrientation(orientation);
    }
    return true;
}
