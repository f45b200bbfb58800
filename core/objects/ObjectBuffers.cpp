/*
 * Creates, fills and releases the constant buffers that an object owns through its raw pointer
 * fields. Creation and writing both pick the field through KindBuffer, so the object type alone
 * decides which buffer is meant; the machine buffer has its own pair of functions and ignores the
 * type. A write before a successful create is silently dropped. Release also covers two fields
 * that the create functions here do not fill.
 */
#include "core/objects/ObjectBuffers.h"

#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "render/device/DeviceGlobals.h"

namespace gpu = plat::gpu;

namespace {

constexpr uint32_t CB_WORLD_BYTES = sizeof(strCBWorld);
constexpr uint32_t CB_LIGHT_WORLD_BYTES = sizeof(strCBLightWorld);
constexpr uint32_t CB_DIRTY_WORN_FLOATS = 4;

// Takes the pointer by reference, so the object's own field is nulled and no released buffer stays
// reachable through it.
void ReleaseField(gpu::Buffer*& field)
{
    gpu::Release(field);
    field = nullptr;
}

// The field of the buffer the object's kind draws with; null for other kinds.
gpu::Buffer** KindBuffer(strObject* object)
{
    // The address of the field is returned, not the buffer, so that creation can store a new
    // buffer through it.
    switch (object->ObjectType) {
    case OBJECT_MESH:
    case OBJECT_SKINMESH: return &object->CBWorld;
    case OBJECT_LIGHT:
    case OBJECT_PROJECTOR: return &object->pCBLWorld;
    default: return nullptr;
    }
}

} // namespace

void CreateObjectBuffer(HOBJECT object)
{
    if (!object || !g_pDevice)
        return;
    gpu::Buffer** field = KindBuffer(object);
    if (!field)
        return;
    // The chosen field tells the block size: pCBLWorld takes the light block, CBWorld the plain
    // world block.
    const bool light = field == &object->pCBLWorld;
    gpu::BufferDesc desc;
    desc.byteWidth = light ? CB_LIGHT_WORLD_BYTES : CB_WORLD_BYTES;
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = gpu::BIND_CONSTANT_BUFFER;
    // Releasing first lets the function be called again without leaking the old buffer.
    ReleaseField(*field);
    *field = g_pDevice->CreateBuffer(desc, nullptr);
    if (!*field)
        LogStr2(object->ObjectType == OBJECT_SKINMESH ? "FAILED to create CBworld Skinmesh dla "
                                                      : "FAILED to create CBWorld dla ",
                object->szFileName);
}

void WriteObjectBuffer(HOBJECT object, const void* block, uint32_t bytes)
{
    if (!object || !block || !pImmediateContext)
        return;
    gpu::Buffer** field = KindBuffer(object);
    gpu::Buffer* buffer = field ? *field : nullptr;
    // UpdateSubresource is given no length, so the sizes must match exactly: a 64-byte block meant
    // for a mesh is skipped for a light's 128-byte buffer.
    if (buffer && gpu::GetDesc(buffer).byteWidth == bytes)
        pImmediateContext->UpdateSubresource(buffer, block);
}

bool CreateMachineBuffer(HOBJECT object)
{
    if (!object)
        return false;
    // Happens even without a device, so after a false result the field is null and not an older
    // buffer.
    ReleaseField(object->pMachineBuffer);
    if (g_pDevice) {
        gpu::BufferDesc desc;
        desc.byteWidth = CB_DIRTY_WORN_FLOATS * sizeof(float);
        desc.usage = gpu::Usage::Default;
        desc.bindFlags = gpu::BIND_CONSTANT_BUFFER;
        object->pMachineBuffer = g_pDevice->CreateBuffer(desc, nullptr);
    }
    if (!object->pMachineBuffer)
        LogStr2("FAILED to create CBDirtyWorn dla ", object->szFileName);
    return object->pMachineBuffer != nullptr;
}

void WriteMachineBuffer(HOBJECT object, float dirt, float wear)
{
    if (!object || !object->pMachineBuffer || !pImmediateContext)
        return;
    // The two zeros fill the block to the buffer's full 4 * 4 = 16 bytes.
    const float block[CB_DIRTY_WORN_FLOATS] = {dirt, wear, 0.0f, 0.0f};
    pImmediateContext->UpdateSubresource(object->pMachineBuffer, block);
}

void ReleaseObjectBuffers(HOBJECT object)
{
    if (!object)
        return;
    ReleaseField(object->pCBLWorld);
    ReleaseField(object->CBWorld);
    ReleaseField(object->pMachineBuffer);
    ReleaseField(object->pCBSkyShadowWorldView);
    ReleaseField(object->pCBMatrices);
}
