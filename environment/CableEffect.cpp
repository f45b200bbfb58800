// The "Cable" effect's per-object block of its two users.
#include "environment/CableEffect.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"

namespace gpu = plat::gpu;

// The mode is fixed at creation as the block's first float. No pointer to the buffer is kept here,
// so the caller must hold on to it.
gpu::Buffer* CreateCableModeBuffer(float mode)
{
    if (!g_pDevice)
        return nullptr;
    const CBCable block{mode, 0.0f, 0.0f, 0.0f};
    return g_pDevice->CreateBuffer({sizeof(CBCable), gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER}, &block);
}

void BindCableMode(gpu::Context* context, gpu::Buffer* block)
{
    if (!context)
        return;
    // Each shader stage has its own constant buffer slots, so binding one leaves the other
    // unchanged.
    context->SetConstantBuffers(gpu::Stage::Vertex, CABLE_MODE_REGISTER, 1, &block);
    context->SetConstantBuffers(gpu::Stage::Pixel, CABLE_MODE_REGISTER, 1, &block);
}
