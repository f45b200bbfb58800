// The GPU constant buffers of engine objects: CBWorld (64 bytes) of meshes
// and skinned meshes, pCBLWorld (128 bytes) of lights and projectors, made on
// the rendering device with default usage and written with UpdateSubresource
// on the immediate context. The object's buffer fields hold buffers of the
// GPU layer under the object table's own forward-declared name. Without a
// device (tools, headless tests) no buffer is made and nothing is written.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

// Makes the object's constant buffer for its kind; a buffer the device
// refuses is logged ("FAILED to create CBWorld dla ", "FAILED to create
// CBworld Skinmesh dla " and the file name) and the object goes on without it.
void CreateObjectBuffer(HOBJECT object);
// Writes a constant block into the object's buffer of its kind (nothing when
// the object has none or the block is not the buffer's size).
void WriteObjectBuffer(HOBJECT object, const void* block, uint32_t bytes);
// The machine buffer CBDirtyWorn of a vehicle (16 bytes: dirt, wear and two
// unused floats): false, logged ("FAILED to create CBDirtyWorn dla " and the
// file name), when the device refuses it or there is none.
bool CreateMachineBuffer(HOBJECT object);
// Writes dirt and wear into the machine buffer (nothing without one).
void WriteMachineBuffer(HOBJECT object, float dirt, float wear);
// Releases every buffer of the object and nulls the fields.
void ReleaseObjectBuffers(HOBJECT object);
