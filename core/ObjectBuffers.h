// The GPU constant buffers of engine objects: CBWorld (64 bytes) of meshes
// and skinned meshes, pCBLWorld (128 bytes) of lights and projectors.
//
// Stand-in until the GPU buffer layer exists: no buffer is made, so the
// buffer fields stay null and the blocks built by UpdateObjectMatrix go
// nowhere. The GPU buffer layer fills these in (with the failure lines
// "FAILED to create CBWorld dla " and "FAILED to create CBworld Skinmesh dla ").
#pragma once

#include "core/ObjectHandle.h"

#include <cstdint>

// Makes the object's constant buffer for its kind.
void CreateObjectBuffer(HOBJECT object);
// Writes a constant block into the object's buffer.
void WriteObjectBuffer(HOBJECT object, const void* block, uint32_t bytes);
// Releases every buffer of the object and nulls the fields.
void ReleaseObjectBuffers(HOBJECT object);
