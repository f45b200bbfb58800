// Tyre tracks: the fade of a quad over its life, the choice of a slot when
// all 2,048 are live, the two tyre textures' buffers, the log line of a
// missing buffer, and the filled buffers drawn on the headless device.
#include "environment/Slady.h"

#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/FrameConstants.h"
#include "render/Renderer.h"
#include "tests/environment/PlainView.h"
#include "tests/environment/SolidTexture.h"
#include "tests/render/effects/EffectTestSupport.h"
#include "tests/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using tvtest::Rgba;

std::string ConsoleLog() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }

// Two buffers' worth of CPU vertices for the per-frame step.
struct strTrackBuffers {
    std::vector<strSladyVertex> tractor = std::vector<strSladyVertex>(SLADY_VB_VERTICES);
    std::vector<strSladyVertex> small = std::vector<strSladyVertex>(SLADY_VB_VERTICES);
};

void Step(CSlady& slady, strTrackBuffers& buffers, float seconds)
{
    slady.m_dwTriangles = 0;
    slady.m_dwTrianglesMaly = 0;
    slady.SetFrameTime(seconds);
    slady.WriteQuads(buffers.tractor.data(), buffers.small.data());
}

// A 1 m quad at x along the track; its corners name where it lies.
void AddAt(CSlady& slady, float x, uint8_t small = 1, float strength = 0.67f)
{
    slady.AddTrack({x, 0.0f, 1.0f}, {x + 1.0f, 0.0f, 1.0f}, small, {x, 0.0f, 0.0f}, {x + 1.0f, 0.0f, 0.0f}, 0.25f,
                   0.75f, strength);
}

// The alpha of a quad is the integer part of fade x strength x 255, over 255:
// the fade rises to 1 at 0.5 s, is (30 - 15) / 30 at 15.5 s and 0 at 30.5 s.
TEST(Slady, QuadFadesInAndOutAndFreesItsSlot)
{
    const struct {
        float strength;
        int alpha05, alpha155;
    } cases[] = {
        {1.0f, 255, 127},    // 127.5
        {0.67f, 170, 85},    // 170.85, 85.425
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        auto slady = std::make_unique<CSlady>();
        strTrackBuffers buffers;
        AddAt(*slady, 0.0f, 1, c.strength);

        Step(*slady, buffers, 0.25f);   // half way in: fade 0.5
        EXPECT_FLOAT_EQ(buffers.small[0].a, static_cast<float>(static_cast<int>(0.5f * c.strength * 255.0f)) / 255.0f);
        Step(*slady, buffers, 0.25f);
        ASSERT_EQ(slady->m_dwTrianglesMaly, 2u);
        EXPECT_FLOAT_EQ(buffers.small[0].a, c.alpha05 / 255.0f);
        Step(*slady, buffers, 15.0f);
        EXPECT_FLOAT_EQ(buffers.small[0].a, c.alpha155 / 255.0f);
        Step(*slady, buffers, 15.0f);   // 30.5 s: still there, clear
        EXPECT_EQ(slady->m_dwTrianglesMaly, 2u);
        EXPECT_FLOAT_EQ(buffers.small[0].a, 0.0f);
        EXPECT_EQ(slady->m_Quads[0].bUsed, 1);
        Step(*slady, buffers, 0.01f);   // past 30.5 s: gone
        EXPECT_EQ(slady->m_dwTrianglesMaly, 0u);
        EXPECT_EQ(slady->m_Quads[0].bUsed, 0);
    }
}

// Six white vertices, triangles (A, B, C) and (A, C, D), u 0 on the A-D side;
// the small-tyre byte picks the buffer, each filled from its start.
TEST(Slady, EachTyreFillsItsOwnBuffer)
{
    auto slady = std::make_unique<CSlady>();
    strTrackBuffers buffers;
    AddAt(*slady, 0.0f, 0);   // tractor
    AddAt(*slady, 5.0f, 1);   // small
    AddAt(*slady, 10.0f, 0);  // tractor
    Step(*slady, buffers, 0.5f);
    EXPECT_EQ(slady->m_dwTriangles, 4u);
    EXPECT_EQ(slady->m_dwTrianglesMaly, 2u);

    // x, z, u, v of A B C A C D: A (x, 0), B (x + 1, 0), C (x + 1, 1), D (x, 1).
    const float expected[6][4] = {{0, 0, 0, 0.25f}, {1, 0, 1, 0.25f}, {1, 1, 1, 0.75f},
                                  {0, 0, 0, 0.25f}, {1, 1, 1, 0.75f}, {0, 1, 0, 0.75f}};
    const struct {
        const std::vector<strSladyVertex>* buffer;
        size_t first;
        float x;
    } quads[] = {{&buffers.tractor, 0, 0.0f}, {&buffers.tractor, 6, 10.0f}, {&buffers.small, 0, 5.0f}};
    for (const auto& q : quads)
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(testing::Message() << "quad at " << q.x << " vertex " << i);
            const strSladyVertex& v = (*q.buffer)[q.first + i];
            EXPECT_FLOAT_EQ(v.x, q.x + expected[i][0]);
            EXPECT_FLOAT_EQ(v.y, 0.0f);
            EXPECT_FLOAT_EQ(v.z, expected[i][1]);
            EXPECT_FLOAT_EQ(v.u, expected[i][2]);
            EXPECT_FLOAT_EQ(v.v, expected[i][3]);
            EXPECT_FLOAT_EQ(v.r, 1.0f);
            EXPECT_FLOAT_EQ(v.g, 1.0f);
            EXPECT_FLOAT_EQ(v.b, 1.0f);
            EXPECT_FLOAT_EQ(v.a, 170.0f / 255.0f);
        }
}

// With every slot live, a new quad takes the slot with the least life left,
// the first in index order among equals; when every quad came in this very
// frame the new one is dropped.
TEST(Slady, FullTableReplacesTheOldestQuad)
{
    auto slady = std::make_unique<CSlady>();
    strTrackBuffers buffers;
    // Slots 0-999 two seconds old, 1000-1999 one second, 2000-2047 new.
    for (int i = 0; i < 1000; ++i)
        AddAt(*slady, static_cast<float>(i));
    Step(*slady, buffers, 1.0f);
    for (int i = 1000; i < 2000; ++i)
        AddAt(*slady, static_cast<float>(i));
    Step(*slady, buffers, 1.0f);
    for (int i = 2000; i < 2048; ++i)
        AddAt(*slady, static_cast<float>(i));

    AddAt(*slady, -1.0f, 0);   // the 2,049th quad
    EXPECT_FLOAT_EQ(slady->m_Quads[0].vA.x, -1.0f);
    EXPECT_EQ(slady->m_Quads[0].bMaly, 0);
    EXPECT_FLOAT_EQ(slady->m_Quads[0].fAge, 0.0f);
    AddAt(*slady, -2.0f);      // the next oldest: slot 1
    EXPECT_FLOAT_EQ(slady->m_Quads[1].vA.x, -2.0f);
    EXPECT_FLOAT_EQ(slady->m_Quads[2].vA.x, 2.0f);

    // All 2,048 added in this frame: the 2,049th changes nothing.
    auto fresh = std::make_unique<CSlady>();
    for (int i = 0; i < MAX_SLADY_QUADS; ++i)
        AddAt(*fresh, static_cast<float>(i));
    AddAt(*fresh, -1.0f);
    for (int i = 0; i < MAX_SLADY_QUADS; ++i)
        ASSERT_FLOAT_EQ(fresh->m_Quads[i].vA.x, static_cast<float>(i)) << i;
    Step(*fresh, buffers, 0.5f);
    EXPECT_EQ(fresh->m_dwTrianglesMaly, 2u * 2048u);
}

// Without buffers the frame's rebuild logs and stops: no quad ages.
TEST(Slady, MissingBufferIsLogged)
{
    plat::RemoveFile("!console.txt");
    auto slady = std::make_unique<CSlady>();
    AddAt(*slady, 0.0f);
    slady->SetFrameTime(1.0f);
    slady->FillBuffers();
    EXPECT_NE(("\n" + ConsoleLog()).find("\nCSlady: m_pVB==NULL!\n"), std::string::npos) << ConsoleLog();
    EXPECT_FLOAT_EQ(slady->m_Quads[0].fAge, 0.0f);
    EXPECT_EQ(slady->m_dwTriangles + slady->m_dwTrianglesMaly, 0u);
}

class SladyGpu : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        ASSERT_GE(g_iCableEffect, 0);
        m_SavedCamera = g_Camera;
    }

    void TearDown() override
    {
        m_Slady->ReleaseBuffers();
        Renderer.ReleaseTextures();
        g_Camera = m_SavedCamera;
        GameEffectsFixture::TearDown();
    }

    std::unique_ptr<CSlady> m_Slady = std::make_unique<CSlady>();
    strCameraBlock m_SavedCamera;
};

// The camera 10 above the ground looking down, lit by the ambient light
// alone: a whole tractor-tyre quad in the west shows its texture (red), a
// small-tyre quad in the east its own (blue); the ground between stays.
TEST_F(SladyGpu, FilledBuffersAreDrawnWithTheirTextures)
{
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("special_tire_tractor.dds", 230, 20, 10));
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("special_tire.dds", 10, 30, 220));
    m_Slady->CreateBuffers();
    ASSERT_NE(m_Slady->m_pVB, nullptr);
    ASSERT_NE(m_Slady->m_pVBMaly, nullptr);

    tvtest::LookStraightDown(m_ctx, 24.0f, 16.0f);

    // Corners D, C, small byte, A, B: x -10..-2 (tractor) and 2..10 (small).
    const auto add = [&](float x0, float x1, uint8_t small) {
        m_Slady->AddTrack({x0, 0.0f, 5.0f}, {x1, 0.0f, 5.0f}, small, {x0, 0.0f, -5.0f}, {x1, 0.0f, -5.0f}, 0.0f, 1.0f,
                          1.0f);
    };
    add(-10.0f, -2.0f, 0);
    add(2.0f, 10.0f, 1);
    m_Slady->SetFrameTime(0.5f);
    pImmediateContext = m_ctx;
    m_Slady->FillBuffers();
    EXPECT_EQ(m_Slady->m_dwTriangles, 2u);
    EXPECT_EQ(m_Slady->m_dwTrianglesMaly, 2u);

    ClearBack(0, 1, 0, 1);
    m_Slady->Render(m_ctx);
    const std::vector<uint8_t> pixels = ReadBack();
    const Rgba west = Pixel(pixels, WIDTH / 4, HEIGHT / 2), east = Pixel(pixels, 3 * WIDTH / 4, HEIGHT / 2);
    const Rgba middle = Pixel(pixels, WIDTH / 2, HEIGHT / 2);
    EXPECT_TRUE(tvtest::NearRgba(west, {230, 20, 10, 255}, 3)) << west;
    EXPECT_TRUE(tvtest::NearRgba(east, {10, 30, 220, 255}, 3)) << east;
    EXPECT_TRUE(tvtest::NearRgba(middle, {0, 255, 0, 255}, 2)) << middle;

    // The next world's new buffers, whose contents are undefined until the
    // first fill, are not drawn with this frame's counts.
    m_Slady->CreateBuffers();
    EXPECT_EQ(m_Slady->m_dwTriangles + m_Slady->m_dwTrianglesMaly, 0u);
}

} // namespace
