// Colour targets the renderer and the subsystems draw into and then sample:
// a texture bound as render target and shader resource, with its two views.
#pragma once

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

// The failure line of each step of making a target.
struct strTargetLogs {
    const char* texture;
    const char* rtv;
    const char* srv;
};

// Makes the texture (the size, one mip level) and then its
// render-target and shader-resource views. The first step refused logs its
// line (with `index` appended when it is 0 or more) and stops; what was made
// stays for the caller to release. True when all three exist. Needs the
// device.
bool CreateTargetWithViews(uint32_t width, uint32_t height, plat::gpu::Format format, const strTargetLogs& logs,
                           plat::gpu::Texture** texture, plat::gpu::RenderTargetView** rtv,
                           plat::gpu::ShaderResourceView** srv, int index = -1);
