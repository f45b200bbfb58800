/*
 * Builds a texture and then its two views on g_pDevice, writing each result straight into the
 * caller's pointers, so a set left unfinished by a refused step can still be reached through them.
 */
#include "render/device/RenderTargets.h"

#include "core/console/Console.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"

#include <cstdio>

namespace gpu = plat::gpu;

namespace {

void LogStep(const char* text, int index)
{
    if (index < 0) {
        Console.Print(text);
        return;
    }
    // With index 3, the text "Shadow " would be printed as "Shadow 3".
    char line[96];
    std::snprintf(line, sizeof(line), "%s%i", text, index);
    Console.Print(line);
}

} // namespace

bool CreateTargetWithViews(uint32_t width, uint32_t height, gpu::Format format, const strTargetLogs& logs,
                           gpu::Texture** texture, gpu::RenderTargetView** rtv, gpu::ShaderResourceView** srv,
                           int index)
{
    gpu::TextureDesc desc;
    desc.format = format;
    desc.width = width;
    desc.height = height;
    desc.bindFlags = gpu::BIND_RENDER_TARGET | gpu::BIND_SHADER_RESOURCE;
    *texture = g_pDevice->CreateTexture(desc, nullptr);
    if (!*texture) {
        LogStep(logs.texture, index);
        return false;
    }
    *rtv = g_pDevice->CreateRenderTargetView(*texture, nullptr);
    // On this exit *srv has not been written, so a caller that releases whatever was made must set
    // its pointers to null before the call.
    if (!*rtv) {
        LogStep(logs.rtv, index);
        return false;
    }
    *srv = g_pDevice->CreateShaderResourceView(*texture, nullptr);
    if (!*srv) {
        LogStep(logs.srv, index);
        return false;
    }
    return true;
}
