// Helpers of the texture, sampler and render-target tests: a pixel shader
// sampling one texture with constants from a buffer, drawn over the whole back
// buffer by the full-screen vertex shader.
#pragma once

#include "GpuTestDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvtest {

constexpr int W = GpuDeviceFixture::WIDTH;
constexpr int H = GpuDeviceFixture::HEIGHT;

constexpr Rgba RED = {255, 0, 0, 255};
constexpr Rgba GREEN = {0, 255, 0, 255};
constexpr Rgba BLUE = {0, 0, 255, 255};
constexpr Rgba YELLOW = {255, 255, 0, 255};

// A pixel shader sampling `tex` (unit 0) with `expr`; probe.coord and
// probe.lod come from pixel constant buffer 0, TEXCOORD0 from the full-screen
// vertex shader.
inline std::string SamplePs(const char* samplerType, const char* expr)
{
    return std::string("#version 450\n"
                       "layout(binding = 48, std140) uniform Probe { vec4 coord; vec4 lod; } probe;\n"
                       "layout(binding = 0) uniform ") +
           samplerType +
           " tex;\n"
           "layout(location = 8) in vec2 in_TEXCOORD0;\n"
           "layout(location = 0) out vec4 out_Target0;\n"
           "void main() { out_Target0 = " +
           expr + "; }\n";
}

inline gpu::SamplerDesc PointSampler(gpu::AddressMode address = gpu::AddressMode::Clamp)
{
    gpu::SamplerDesc d;
    d.minFilter = d.magFilter = d.mipFilter = gpu::Filter::Point;
    d.addressU = d.addressV = d.addressW = address;
    return d;
}

// The colour each subresource is filled with (3D: each depth slice).
inline Rgba SubColour(uint32_t mip, uint32_t slice)
{
    return {static_cast<int>(20 + 19 * slice), static_cast<int>(30 + 50 * mip), 200, 255};
}

// An Rgba8 shader-resource texture description.
constexpr gpu::TextureDesc Desc(gpu::TextureKind kind, uint32_t w, uint32_t h, uint32_t depth, uint32_t slices,
                                uint32_t mips)
{
    return {kind, gpu::Format::Rgba8, w, h, depth, slices, mips, gpu::BIND_SHADER_RESOURCE};
}

class GpuSamplingTest : public GpuDeviceFixture {
protected:
    // Draws the full-screen triangle (depth 0) sampling `view` at unit 0 with
    // `sampler`, the probe constants as given; returns the back buffer.
    std::vector<uint8_t> DrawSampled(const std::string& ps, gpu::ShaderResourceView* view, gpu::Sampler* sampler,
                                     const float coord[4], float lod, bool clearDepth = true)
    {
        const float probe[8] = {coord[0], coord[1], coord[2], coord[3], lod, 0, 0, 0};
        gpu::Buffer* cb = MakeBuffer(gpu::BIND_CONSTANT_BUFFER, probe, sizeof(probe));
        const float black[4] = {0, 0, 0, 1};
        m_ctx->ClearRenderTarget(s_device->BackBufferTarget(), black);
        if (clearDepth)
            m_ctx->ClearDepthStencil(s_device->BackBufferDepth(), gpu::CLEAR_DEPTH, 1.0f, 0);
        m_ctx->SetInputLayout(nullptr);
        m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, FULLSCREEN_VS));
        m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, ps.c_str()));
        m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 0, 1, &cb);
        m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &view);
        m_ctx->SetSamplers(gpu::Stage::Pixel, 0, 1, &sampler);
        m_ctx->Draw(3, 0);
        return ReadBack();
    }

    gpu::ShaderResourceView* WholeView(gpu::Texture* t)
    {
        gpu::ShaderResourceView* v = Keep(s_device->CreateShaderResourceView(t, nullptr));
        EXPECT_NE(v, nullptr) << JoinedLogLines();
        return v;
    }
};


} // namespace tvtest
