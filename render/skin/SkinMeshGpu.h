// The GPU side of skinned meshes: each model mesh's vertex buffer (88-byte
// SkinVertex) and index buffer (32-bit indices), and each instance's bone
// constant buffer (8,192 bytes: 128 matrices, dynamic, rewritten with discard
// every update) and skeleton line buffer (two 28-byte vertices, dynamic).
//
// Buffers are made through g_pDevice and written through pImmediateContext.
// Without a device (tools and tests that only convert and pose) every
// function does nothing and the handles stay null; the CPU side is complete
// without them: the model keeps its vertex and index arrays, and the instance
// keeps its bone palette (m_mSkinning, transposed as it is uploaded).
#pragma once

#include "render/skin/SkinModel.h"

class ESkinMesh;

// Bytes of the bone constant buffer: the whole palette.
constexpr uint32_t SKIN_BONE_BUFFER_BYTES = MAX_BONES * sizeof(vm::Float4x4);
static_assert(SKIN_BONE_BUFFER_BYTES == 8192, "bone constant buffer size");
// One skeleton line vertex: position (3 floats) and colour (4 floats).
constexpr uint32_t SKIN_LINE_VERTEX_BYTES = 7 * sizeof(float);
constexpr uint32_t SKIN_SKELETON_BUFFER_BYTES = 2 * SKIN_LINE_VERTEX_BYTES;
static_assert(SKIN_SKELETON_BUFFER_BYTES == 56, "skeleton line buffer size");

// The vertex and index buffers of one converted mesh, filled with its arrays;
// a buffer that cannot be made stays null.
void CreateSkinMeshBuffers(strSkinMesh* model, uint32_t mesh);
// The instance's bone constant buffer; false when it cannot be made (true,
// with no buffer, without a device).
bool CreateBoneBuffer(ESkinMesh* instance);
// The instance's skeleton line buffer (debug drawing).
void CreateSkeletonBuffer(ESkinMesh* instance);
// Writes the 128 matrices of the upload block into the bone constant buffer
// (mapped with discard); false when the buffer cannot be mapped. Without a
// device or a buffer nothing is written and true is returned.
bool UploadBonePalette(ESkinMesh* instance, const vm::Float4x4* block);
// Releases both buffers of the instance and nulls them.
void ReleaseSkinInstanceBuffers(ESkinMesh* instance);
