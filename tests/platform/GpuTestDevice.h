// A test fixture with the GPU device over the headless GL context (SDL's
// offscreen driver: EGL on Mesa's llvmpipe), drawing into the back buffer.
// Each test starts from a cleared context with the back buffer bound; objects
// made through the fixture are released after the test. Shaders are written by
// hand in the form the shader compiler emits (GLSL 450, locations from the
// semantic table: POSITION 0, COLOR0 4, TEXCOORD0 8, TEXCOORD1 9).
#pragma once

#include "HeadlessGl.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tvtest {

namespace gpu = plat::gpu;

// Position and colour, the most common test vertex.
struct strColourVertex {
    float x, y, z;
    float r, g, b, a;
};

// The vertex and pixel shaders most tests draw with: position and colour.
inline constexpr const char* COLOUR_VS = R"(#version 450
layout(location = 0) in vec3 in_POSITION;
layout(location = 4) in vec4 in_COLOR0;
layout(location = 4) out vec4 out_COLOR0;
void main()
{
    gl_Position = vec4(in_POSITION, 1.0);
    out_COLOR0 = in_COLOR0;
}
)";

inline constexpr const char* COLOUR_PS = R"(#version 450
layout(location = 4) in vec4 in_COLOR0;
layout(location = 0) out vec4 out_Target0;
void main()
{
    out_Target0 = in_COLOR0;
}
)";

// A full-screen triangle built from the vertex index, no input layout; its
// TEXCOORD0 runs 0..1 left to right and top to bottom over the screen.
inline constexpr const char* FULLSCREEN_VS = R"(#version 450
layout(location = 8) out vec2 out_TEXCOORD0;
void main()
{
    vec2 uv = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.0, 1.0);
    out_TEXCOORD0 = uv;
}
)";

inline bool Near(int a, int b, int tolerance)
{
    return std::abs(a - b) <= tolerance;
}

inline bool NearRgba(const Rgba& p, const Rgba& want, int tolerance)
{
    return Near(p.r, want.r, tolerance) && Near(p.g, want.g, tolerance) && Near(p.b, want.b, tolerance) &&
           Near(p.a, want.a, tolerance);
}

inline std::ostream& operator<<(std::ostream& os, const Rgba& p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

class GpuDeviceFixture : public HeadlessGlTest {
public:
    static void SetUpTestSuite()
    {
        HeadlessGlTest::SetUpTestSuite();
        if (s_ready) {
            s_device = gpu::CreateDevice();
            s_ready = s_device != nullptr;
            s_startLog = JoinedLogLines();
        }
    }

    static void TearDownTestSuite()
    {
        gpu::ReleaseDevice(s_device);
        s_device = nullptr;
        HeadlessGlTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        HeadlessGlTest::SetUp();
        ASSERT_NE(s_device, nullptr);
        m_ctx = s_device->ImmediateContext();
        // The base fixture bound the back buffer behind the device's back.
        m_ctx->RestoreGlState();
        m_ctx->ClearState();
        BindBackBuffer();
    }

    void TearDown() override
    {
        m_ctx->ClearState();
        for (auto it = m_releases.rbegin(); it != m_releases.rend(); ++it)
            (*it)();
        m_releases.clear();
        HeadlessGlTest::TearDown();
    }

    // The back buffer with its depth-stencil as targets, viewport all of it.
    void BindBackBuffer()
    {
        gpu::RenderTargetView* rt = s_device->BackBufferTarget();
        m_ctx->SetRenderTargets(1, &rt, s_device->BackBufferDepth());
        m_ctx->SetViewport({0, 0, float(WIDTH), float(HEIGHT), 0, 1});
    }

    void ClearBack(float r, float g, float b, float a)
    {
        const float rgba[4] = {r, g, b, a};
        m_ctx->ClearRenderTarget(s_device->BackBufferTarget(), rgba);
        m_ctx->ClearDepthStencil(s_device->BackBufferDepth(), gpu::CLEAR_DEPTH | gpu::CLEAR_STENCIL, 1.0f, 0);
    }

    // Releases the object after the test.
    template <typename T>
    T* Keep(T* object)
    {
        if (object)
            m_releases.push_back([object] { gpu::Release(object); });
        return object;
    }

    gpu::Shader* MakeShader(gpu::Stage stage, const char* glsl)
    {
        gpu::Shader* s = Keep(s_device->CreateShader(stage, glsl, nullptr, 0));
        EXPECT_NE(s, nullptr) << JoinedLogLines();
        return s;
    }

    gpu::Buffer* MakeBuffer(uint32_t bindFlags, const void* data, uint32_t bytes,
                            gpu::Usage usage = gpu::Usage::Default)
    {
        gpu::Buffer* b = Keep(s_device->CreateBuffer({bytes, usage, bindFlags}, data));
        EXPECT_NE(b, nullptr) << JoinedLogLines();
        return b;
    }

    // Binds the colour shaders, a POSITION/COLOR0 layout and the vertices.
    void UseColourPipeline()
    {
        static const gpu::InputElement elements[] = {
            {"POSITION", 0, gpu::Format::Rgb32F, 0, 0, gpu::InputRate::PerVertex, 0},
            {"COLOR", 0, gpu::Format::Rgba32F, 0, 12, gpu::InputRate::PerVertex, 0},
        };
        if (!m_colourLayout) {
            m_colourLayout = Keep(s_device->CreateInputLayout(elements, 2));
            m_colourVs = MakeShader(gpu::Stage::Vertex, COLOUR_VS);
            m_colourPs = MakeShader(gpu::Stage::Pixel, COLOUR_PS);
        }
        m_ctx->SetInputLayout(m_colourLayout);
        m_ctx->SetShader(gpu::Stage::Vertex, m_colourVs);
        m_ctx->SetShader(gpu::Stage::Pixel, m_colourPs);
    }

    // Draws coloured vertices (a triangle list unless told) from a new buffer.
    void DrawColour(const std::vector<strColourVertex>& vertices,
                    gpu::Topology topology = gpu::Topology::TriangleList)
    {
        gpu::Buffer* vb = MakeBuffer(gpu::BIND_VERTEX_BUFFER, vertices.data(),
                                     static_cast<uint32_t>(vertices.size() * sizeof(strColourVertex)));
        const uint32_t stride = sizeof(strColourVertex), offset = 0;
        m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
        m_ctx->SetTopology(topology);
        m_ctx->Draw(static_cast<uint32_t>(vertices.size()), 0);
    }

    // A clockwise (front-facing) quad as two triangles over clip rectangle
    // [x0, x1] x [y0, y1] (y up) at depth z.
    static std::vector<strColourVertex> Quad(float x0, float y0, float x1, float y1, float z, float r, float g,
                                             float b, float a)
    {
        return {{x0, y1, z, r, g, b, a}, {x1, y1, z, r, g, b, a}, {x0, y0, z, r, g, b, a},
                {x0, y0, z, r, g, b, a}, {x1, y1, z, r, g, b, a}, {x1, y0, z, r, g, b, a}};
    }

    static Rgba Pixel(const std::vector<uint8_t>& rgba, int x, int y)
    {
        return PixelAt(rgba, WIDTH, x, y);
    }

    static inline gpu::Device* s_device = nullptr;
    gpu::Context* m_ctx = nullptr;
    std::vector<std::function<void()>> m_releases;
    gpu::InputLayout* m_colourLayout = nullptr;
    gpu::Shader* m_colourVs = nullptr;
    gpu::Shader* m_colourPs = nullptr;
};

} // namespace tvtest
