// The HUD's GPS panel on the device: page 0 shows the GPS map's picture in
// the panel right of the buttons, the whole picture's width and the middle
// 80 % of its height, and leaves the viewport as it found it. The picture is
// a test pattern (red counts the columns, green the rows) read back at the
// panel.
#include "core/engine/Settings.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Rect.h"
#include "tests/render/frame/FrameTestSupport.h"
#include "ui/AutoMap.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

namespace gpu = plat::gpu;

constexpr int WIDTH = 1024;   // UIScaleX = UIScaleY = 1: the panel's units are pixels
constexpr int HEIGHT = 768;
constexpr uint32_t PATTERN = 256;

class GpsPanelGpu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CSceneDevice::Open("Tillvane GPS panel test", WIDTH, HEIGHT, false));
    }
    static void TearDownTestSuite() { frametest::CSceneDevice::Close(); }
};

TEST_F(GpsPanelGpu, MapPageShowsTheMiddleOfThePicture)
{
    ASSERT_NE(g_pDevice, nullptr);
    ASSERT_FLOAT_EQ(g_Settings.UIScaleX, 1.0f);
    ASSERT_FLOAT_EQ(g_Settings.UIScaleY, 1.0f);
    std::vector<uint8_t> texels(PATTERN * PATTERN * 4);
    for (uint32_t y = 0; y < PATTERN; ++y)
        for (uint32_t x = 0; x < PATTERN; ++x) {
            uint8_t* t = &texels[(y * PATTERN + x) * 4];
            t[0] = static_cast<uint8_t>(x), t[1] = static_cast<uint8_t>(y), t[2] = 60, t[3] = 255;
        }
    gpu::TextureDesc desc;
    desc.width = desc.height = PATTERN;
    const gpu::SubresourceData data = {texels.data(), PATTERN * 4, 0};
    gpu::Texture* texture = g_pDevice->CreateTexture(desc, &data);
    ASSERT_NE(texture, nullptr);
    gpu::ShaderResourceView* view = g_pDevice->CreateShaderResourceView(texture, nullptr);
    ASSERT_NE(view, nullptr);

    Panel.LoadTextures();
    CPAutoMap::m_pMapSRV = view;
    Panel.m_dwGpsPage = 0;
    gpu::BindBackBuffer();
    gpu::ClearBackBuffer(0.0f, 0.0f, 0.0f, 1.0f);
    const gpu::Viewport before = pImmediateContext->GetViewport();
    ERect::BeginDraw();
    Panel.DrawGpsPanel();
    ERect::EndDraw();
    const gpu::Viewport after = pImmediateContext->GetViewport();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    const bool read = gpu::ReadBackBuffer(&rgba, &w, &h);
    CPAutoMap::m_pMapSRV = nullptr;
    Panel.ReleaseTextures();
    gpu::Release(view);
    gpu::Release(texture);
    ASSERT_TRUE(read);
    ASSERT_EQ(w, WIDTH);
    ASSERT_EQ(h, HEIGHT);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);

    // The map's viewport: from 20 + 34 to 220 - 1 across, 610 + 1 to 750 - 1
    // down. Its width shows texture u 0..1, its height v 0.1..0.9.
    const float vx = 54.0f, vy = 611.0f, vw = 219.0f - 54.0f, vh = 749.0f - 611.0f;
    for (float fx : {0.05f, 0.5f, 0.95f})
        for (float fy : {0.03f, 0.5f, 0.97f}) {
            const int px = static_cast<int>(vx + fx * vw), py = static_cast<int>(vy + fy * vh);
            const float u = (static_cast<float>(px) + 0.5f - vx) / vw;
            const float v = 0.1f + 0.8f * (static_cast<float>(py) + 0.5f - vy) / vh;
            const uint8_t* p = &rgba[(static_cast<size_t>(py) * WIDTH + static_cast<size_t>(px)) * 4];
            EXPECT_NEAR(p[0], u * PATTERN - 0.5f, 3.0f) << "column at " << px << ", " << py;
            EXPECT_NEAR(p[1], v * PATTERN - 0.5f, 3.0f) << "row at " << px << ", " << py;
            EXPECT_NEAR(p[2], 60, 2) << px << ", " << py;
        }
    // Above the panel nothing was drawn.
    const uint8_t* above = &rgba[(static_cast<size_t>(600) * WIDTH + 100) * 4];
    EXPECT_EQ(above[0] + above[1] + above[2], 0);
}

} // namespace
