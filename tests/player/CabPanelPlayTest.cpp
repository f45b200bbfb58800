// The sample tractor's live dashboard on the game's own device, in a 640 x
// 360 window (smaller than the 512 x 512 panel): climbing into "tractor01"
// enables the panel and its target overrides "panel_tractor.dds"; the panel
// drawn by direct call and read back shows the needles over the panel's own
// image and a lit icon in the LCD colour, and below the window's last row
// the picture itself but for the elements drawn there; getting out gives the
// texture its own image back. The reference picture is the sample file's
// texels (uncompressed BGRA, the last 512 x 512 x 4 bytes of the file).
#include "tests/player/PlayTestSupport.h"

#include "environment/Env.h"
#include "physics/vehicles/PhysicsPanel.h"
#include "platform/gpu/Context.h"
#include "platform/image/Png.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/textures/TextureTable.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int PANEL = 512;
constexpr int NEEDLE[3] = {228, 72, 32};   // the needles' shaft
constexpr int LCD[3] = {0x14, 0x2B, 0x1F};

struct strPixel {
    int r, g, b;
};

strPixel At(const std::vector<uint8_t>& rgba, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * PANEL + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

bool Near(const strPixel& p, const int (&c)[3], int tolerance)
{
    return std::abs(p.r - c[0]) <= tolerance && std::abs(p.g - c[1]) <= tolerance && std::abs(p.b - c[2]) <= tolerance;
}

bool Same(const strPixel& a, const strPixel& b, int tolerance)
{
    return Near(a, {b.r, b.g, b.b}, tolerance);
}

// The panel picture as the sample file holds it, in RGBA.
std::vector<uint8_t> PanelImage(const strTexture& texture)
{
    const std::string file = testsupport::ReadWholeFile(plat::NativePath(texture.file));
    const size_t bytes = static_cast<size_t>(PANEL) * PANEL * 4;
    if (file.size() < bytes)
        return {};
    std::vector<uint8_t> rgba(file.end() - static_cast<std::ptrdiff_t>(bytes), file.end());
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    return rgba;
}

class CabPanelPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane cab panel play test", 13, WIDTH, HEIGHT, FRAME_TIME));
        g_Settings.LowSpecMode = 0;
        ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
        ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
        ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(CabPanelPlay, TheTractorsPanelShowsItsGaugesOverItsPictureAndGoesWithTheDriver)
{
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    ASSERT_NE(tractor, nullptr);
    strTexture* texture = Renderer.FindTexture("panel_tractor.dds");
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->pOverrideView, nullptr);

    // ---- Getting in -------------------------------------------------------------
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    EXPECT_NE(log.find("PhysicsPanel.Enable\n"), std::string::npos);
    EXPECT_NE(log.find("Width == 512\nHeight == 512\n"), std::string::npos);
    EXPECT_NE(log.find("PhysicsPanel.Enable OK\n"), std::string::npos);
    ASSERT_EQ(PhysicsPanel.m_bEnabled, 1);
    EXPECT_EQ(PhysicsPanel.m_pTexture, texture);
    ASSERT_NE(PhysicsPanel.m_pShaderResourceView, nullptr);
    EXPECT_EQ(texture->pOverrideView, PhysicsPanel.m_pShaderResourceView);

    // ---- One panel by direct call, under the window's viewport -------------------
    // Revs level 1: 5.32 steps of 12 degrees from -1.8 rad; the needle's
    // shaft points up in its picture, so it runs along (sin a, -cos a).
    Player.m_fRevs = 1.0f;
    Player.m_fSpeed = 0.0f;
    Env.m_fPora = 9.5f;
    std::memset(Panel.m_bLcdLamps, 0, sizeof(Panel.m_bLcdLamps));
    Panel.m_bLcdLamps[LAMP_LIGHTS] = 1;
    const plat::gpu::Viewport window = pImmediateContext->GetViewport();
    ASSERT_EQ(window.height, float(HEIGHT));
    PhysicsPanel.Render();
    std::vector<uint8_t> target;
    ASSERT_TRUE(pImmediateContext->ReadTexture(PhysicsPanel.m_pRenderTexture, 0, 0, &target));
    ASSERT_EQ(target.size(), size_t(PANEL) * PANEL * 4);
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    EXPECT_TRUE(plat::WritePng((output + "/cab_panel_tractor01.png").c_str(), target.data(), PANEL, PANEL));
    const std::vector<uint8_t> image = PanelImage(*texture);
    ASSERT_EQ(image.size(), target.size());
    // The window's viewport is back.
    EXPECT_EQ(pImmediateContext->GetViewport().height, float(HEIGHT));

    // The revs needle (168, 150; half size 90) over the revs dial.
    const float revs = 5.32f * 0.20943952f - 1.8f;
    int needle = 0;
    for (float d : {25.0f, 40.0f, 55.0f}) {
        const int x = int(std::lround(168.0f + d * std::sin(revs)));
        const int y = int(std::lround(150.0f - d * std::cos(revs)));
        const strPixel p = At(target, x, y);
        needle += Near(p, NEEDLE, 40) && !Same(At(image, x, y), p, 40);
        std::printf("revs needle at %d,%d: %d %d %d\n", x, y, p.r, p.g, p.b);
    }
    EXPECT_EQ(needle, 3) << "the revs needle's shaft";

    // The lights icon (160, 8)-(192, 40) lit: its white marks in the LCD
    // colour; the header-on icon beside it (112, 8) unlit shows none.
    auto lcdPixels = [&](int x0) {
        int n = 0;
        for (int y = 8; y < 40; ++y)
            for (int x = x0; x < x0 + 32; ++x)
                n += Near(At(target, x, y), LCD, 6) && !Same(At(image, x, y), At(target, x, y), 6);
        return n;
    };
    EXPECT_GE(lcdPixels(160), 30) << "the lit lights icon";
    EXPECT_EQ(lcdPixels(112), 0) << "the unlit header-on icon";

    // Rows 360 and below, under the 640 x 360 window: the picture itself but
    // for the fuel and temperature needles (256, 300; up to 91 pixels out),
    // the clock (220, 390) and the gear texts (238-240, 440-442).
    const struct {
        int x0, y0, x1, y1;
    } drawn[] = {{160, 360, 352, 396}, {214, 384, 316, 426}, {232, 434, 336, 480}};
    int differing = 0, compared = 0;
    for (int y = HEIGHT; y < PANEL; ++y)
        for (int x = 0; x < PANEL; ++x) {
            bool inside = false;
            for (const auto& box : drawn)
                inside = inside || (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1);
            if (inside)
                continue;
            ++compared;
            differing += !Same(At(target, x, y), At(image, x, y), 2);
        }
    EXPECT_EQ(differing, 0) << "of " << compared << " pixels below the window's last row";
    // The clock's glyphs and the gear text's letters are drawn there too.
    auto changedIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += !Same(At(target, x, y), At(image, x, y), 8);
        return n;
    };
    EXPECT_GT(changedIn(220, 390, 300, 420), 40) << "the clock below row 360";
    EXPECT_GT(changedIn(232, 434, 336, 480), 20) << "the gear text below row 360";

    // ---- Getting out ------------------------------------------------------------------
    const vm::Float3 door = Along(tractor->vPosition, tractor->Orientation.vRight, -3.0f);
    Player.GetOut(&door);
    ASSERT_EQ(Player.m_bJazda, 0);
    EXPECT_EQ(texture->pOverrideView, nullptr);
    EXPECT_EQ(PhysicsPanel.m_bEnabled, 0);
    EXPECT_EQ(PhysicsPanel.m_pTexture, nullptr);
    EXPECT_EQ(PhysicsPanel.m_pRenderTexture, nullptr);
}

} // namespace
