// The HUD over the sample world, through the game's own window, input and
// device, at 1280 x 720 and 640 x 360 with 1/30-s frames: the world start's
// fade runs out at its step rule; on foot facing "tractor01" with a hint, a
// task news line, a machine warning and the pointer on the tractor, the
// status panel's right edge and the news panel's half-width sit where the
// screen's height puts them; driving the tractor, the dashboard shows.
// Opaque colours in the game folder's "scripts\panel_colors.txt" make the
// boxes' edges sharp. Pictures go to the output folder.
#include "tests/player/PlayTestSupport.h"

#include "core/actions/ActionContext.h"
#include "physics/vehicles/PhysicsPanel.h"
#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"
#include "render/device/VideoConfig.h"
#include "ui/Panel.h"
#include "ui/TaskNews.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_FORWARD = 3;
constexpr float WORLD_START_FADE = 1.2f;
// 1.2 at 1/30 a frame (below the 0.05 limit): 36 frames, one more for the
// float sum's rest.
constexpr int FADE_FRAMES = 37;

// Opaque colours, none of them in the sample world: 0 title bars (magenta),
// 1 accent (black), 2 box bodies (green), 3 title texts (white), 4 the
// green accent (grey). Each reads the same in RGBA and BGRA.
constexpr std::array<uint32_t, PANEL_COLORS> OPAQUE_COLORS = {0xFFFF00FFu, 0xFF000000u, 0xFF00FF00u, 0xFFFFFFFFu,
                                                              0xFF808080u};
constexpr char COLORS_TEXT[] = "0xFFFF00FF\r\n0xFF000000\r\n0xFF00FF00\r\n0xFFFFFFFF\r\n0xFF808080\r\n";

struct strScreenSize {
    int width;
    int height;
    const char* name;
};

void PrintTo(const strScreenSize& size, std::ostream* out) { *out << size.name; }

// The dashboard panel's target as the last drawn frame left it, RGBA.
std::vector<uint8_t> PanelPixels()
{
    std::vector<uint8_t> rgba;
    if (PhysicsPanel.m_pRenderTexture) {
        EXPECT_TRUE(pImmediateContext->ReadTexture(PhysicsPanel.m_pRenderTexture, 0, 0, &rgba));
    }
    return rgba;
}

// One whole frame drawn with the HUD on (on a new frame time), read back and
// written as a PNG.
Picture ShootWithHud(const std::string& path) { return Shoot(path, true, true); }

// The pixel has the colour (ARGB), within 8 in each channel.
bool IsColour(const Picture& p, int x, int y, uint32_t argb)
{
    const uint8_t* c = &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.w) + static_cast<size_t>(x)) * 4];
    const int want[3] = {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
    for (int k = 0; k < 3; ++k)
        if (std::abs(int(c[k]) - want[k]) > 8)
            return false;
    return true;
}

// The colour's extent over rows y0..y1 and columns x0..x1 of the picture:
// its leftmost pixel and one past its rightmost; -1, -1 when none.
std::pair<int, int> Extent(const Picture& p, uint32_t argb, int x0, int x1, int y0, int y1)
{
    int left = -1, right = -1;
    for (int y = std::max(0, y0); y <= std::min(p.h - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(p.w - 1, x1); ++x)
            if (IsColour(p, x, y, argb)) {
                if (left < 0 || x < left)
                    left = x;
                right = std::max(right, x + 1);
            }
    return {left, right};
}

// The colour's run through column x over rows y0..y1: its leftmost pixel
// and one past its rightmost, the widest of the rows; -1, -1 when none. Other
// boxes of the colour elsewhere on the rows do not count.
std::pair<int, int> RunThrough(const Picture& p, uint32_t argb, int x, int y0, int y1)
{
    int left = -1, right = -1;
    for (int y = std::max(0, y0); y <= std::min(p.h - 1, y1); ++y) {
        if (!IsColour(p, x, y, argb))
            continue;
        int l = x, r = x + 1;
        while (l > 0 && IsColour(p, l - 1, y, argb))
            --l;
        while (r < p.w && IsColour(p, r, y, argb))
            ++r;
        if (left < 0 || l < left)
            left = l;
        right = std::max(right, r);
    }
    return {left, right};
}

class HudPlay : public ::testing::TestWithParam<strScreenSize> {
protected:
    void SetUp() override
    {
        const strScreenSize size = GetParam();
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane HUD play test", 17, size.width, size.height, FRAME_TIME));
        g_Settings.LowSpecMode = 1;
        SetLowVideoQuality();
        g_Settings.DrawHUD = 1;
        std::memcpy(m_SavedColors, PanelColors, sizeof(m_SavedColors));
        const std::string path = plat::NativePath("scripts\\panel_colors.txt");
        m_SavedColorsFile = testsupport::ReadWholeFile(path);
        testsupport::WriteWholeFile(path, COLORS_TEXT);
        CPanel::ReadColorsFile();
        for (uint32_t i = 0; i < PANEL_COLORS; ++i)
            ASSERT_EQ(PanelColors[i], OPAQUE_COLORS[i]) << i;
    }

    void TearDown() override
    {
        testsupport::WriteWholeFile(plat::NativePath("scripts\\panel_colors.txt"), m_SavedColorsFile);
        std::memcpy(PanelColors, m_SavedColors, sizeof(m_SavedColors));
        CloseSampleGame();
    }

    uint32_t m_SavedColors[PANEL_COLORS] = {};
    std::string m_SavedColorsFile;
};

TEST_P(HudPlay, TheFadeRunsOutAndThePanelsAndTheDashboardStandWhereTheScreensHeightPutsThem)
{
    const strScreenSize size = GetParam();
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    const float sy = static_cast<float>(size.height) / 768.0f;
    const float sx = static_cast<float>(size.width) / 1024.0f;

    // ---- The world start's fade ------------------------------------------------
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    g_GameState.FreePlayFlag = 1;   // the quest script stands still
    // Up to the last frame that holds the fade.
    while (MainGame.m_StartupFrames + 1 < STARTUP_FADE_HOLD && !HasFatalFailure())
        Frames(1);
    ASSERT_EQ(MainGame.m_StartupFrames + 1, STARTUP_FADE_HOLD);
    EXPECT_EQ(Panel.m_fFadeTime, WORLD_START_FADE);
    // Released: each drawn frame takes 1/30 off.
    float fade[FADE_FRAMES + 1] = {Panel.m_fFadeTime};
    for (int i = 1; i <= FADE_FRAMES && !HasFatalFailure(); ++i) {
        ASSERT_NO_FATAL_FAILURE(DrawFrames(1));
        fade[i] = Panel.m_fFadeTime;
    }
    EXPECT_NEAR(fade[1], WORLD_START_FADE - 1.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(fade[30], 0.2f, 1e-4f);
    EXPECT_GT(fade[35], 0.03f) << "the fade ran down faster than 1/30 a frame";
    EXPECT_LE(fade[36], 1e-5f);
    EXPECT_EQ(fade[FADE_FRAMES], 0.0f) << "37 frames after its release";
    std::printf("fade after frames 1, 30, 35, 36, 37 of the release: %.6f %.6f %.6f %.8f %.8f\n", fade[1], fade[30],
                fade[35], fade[36], fade[37]);

    // ---- On foot facing the tractor ---------------------------------------------
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    ASSERT_NE(tractor, nullptr);
    const vm::Float3 at = Along(tractor->vPosition, tractor->Orientation.vRight, -8.0f);
    ASSERT_NO_FATAL_FAILURE(
        StandAndLook(at, {tractor->vPosition.x, tractor->vPosition.y + 1.0f, tractor->vPosition.z}));
    HintBox("A hint over the yard: the tractor stands ready.", true);
    TaskNews::Add("Plough the field by the road");
    Panel.m_fResultTime = -1.0f;   // no result box holds the warning back
    Panel.m_dwWarning = 1;
    Panel.m_fWarningTime = 10.0f;
    SetDirectionPointerTarget(&g_ActionContext, "tractor01");
    ASSERT_NO_FATAL_FAILURE(DrawFrames(2));
    const Picture onFoot = ShootWithHud(output + "/hud_on_foot_" + size.name + ".png");
    ASSERT_EQ(onFoot.w, size.width);
    ASSERT_EQ(onFoot.h, size.height);
    EXPECT_GT(Panel.m_fHintTime, 0.0f);
    EXPECT_GT(Panel.m_fWarningTime, 0.0f);
    EXPECT_TRUE(TaskNews::PanelShown());

    // The status panel's money bar (rows 20 to 38): its right edge at 230 SY.
    const auto status = Extent(onFoot, OPAQUE_COLORS[0], 0, size.width / 2, int(std::ceil(20.0f * sy)),
                               int(38.0f * sy) - 1);
    EXPECT_NEAR(status.second, 230.0f * sy, 1.0f) << "status panel's right edge";
    EXPECT_NEAR(status.first, 20.0f * sx, 1.0f) << "status panel's left edge";
    // The news panel's body (rows 470 to 498, below its line): centred, 170
    // SY either side.
    const auto news = RunThrough(onFoot, OPAQUE_COLORS[2], size.width / 2, int(std::ceil(470.0f * sy)),
                                 int(498.0f * sy));
    EXPECT_NEAR((news.second - news.first) / 2.0f, 170.0f * sy, 1.0f) << "news panel's half-width";
    EXPECT_NEAR((news.second + news.first) / 2.0f, 512.0f * sx, 1.0f) << "news panel's centre";
    std::printf("%s: status panel %d..%d (230 SY = %.2f), news panel %d..%d (half-width %.1f, 170 SY = %.2f)\n",
                size.name, status.first, status.second, 230.0f * sy, news.first, news.second,
                (news.second - news.first) / 2.0f, 170.0f * sy);

    // ---- Driving the tractor -----------------------------------------------------
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    // In the cab view the dashboard panel's pixels change between standing
    // and 20 km/h (the needle and the digits move).
    ASSERT_EQ(Player.m_dwCameraMode, 1u);
    ASSERT_EQ(PhysicsPanel.m_bEnabled, 1);
    ASSERT_NO_FATAL_FAILURE(DrawFrames(1));
    const std::vector<uint8_t> standing = PanelPixels();
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));
    const Picture driving = ShootWithHud(output + "/hud_driving_" + size.name + ".png");
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    ASSERT_EQ(driving.w, size.width);
    // The dashboard's speed box (rows 680 to 720) from 824 to 1004 SX.
    const auto dash = Extent(driving, OPAQUE_COLORS[0], size.width / 2, size.width - 1, int(std::ceil(680.0f * sy)),
                             int(720.0f * sy) - 1);
    EXPECT_NEAR(dash.first, 824.0f * sx, 1.0f) << "dashboard's left edge";
    EXPECT_NEAR(dash.second, 1004.0f * sx, 1.0f) << "dashboard's right edge";
    std::printf("%s: dashboard %d..%d (824 SX = %.2f, 1004 SX = %.2f)\n", size.name, dash.first, dash.second,
                824.0f * sx, 1004.0f * sx);

    // The panel at 20 km/h and more (the sample tractor's gears top out near
    // 12 km/h on the yard: pushed to 6 m/s, 21.6 km/h, for the frame).
    SetTruckVelocity(tractor, {tractor->Orientation.vForward.x * 6.0f, tractor->Orientation.vForward.y * 6.0f,
                               tractor->Orientation.vForward.z * 6.0f});
    ASSERT_NO_FATAL_FAILURE(DrawFrames(1));
    EXPECT_GE(std::fabs(Player.m_fSpeed) * 3.6f, 20.0f);
    const std::vector<uint8_t> moving = PanelPixels();
    ASSERT_EQ(moving.size(), standing.size());
    ASSERT_FALSE(moving.empty());
    size_t changed = 0;
    for (size_t i = 0; i < moving.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(moving[i + c]) - int(standing[i + c])) > 24) {
                ++changed;
                break;
            }
    EXPECT_GT(changed, 200u) << "panel pixels changed between 0 and 20 km/h";
    std::printf("%s: %zu panel pixels changed between 0 and %.1f km/h\n", size.name, changed,
                std::fabs(Player.m_fSpeed) * 3.6f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudPlay,
                         ::testing::Values(strScreenSize{1280, 720, "1280x720"}, strScreenSize{640, 360, "640x360"}),
                         [](const ::testing::TestParamInfo<strScreenSize>& info) {
                             return std::string(info.param.name) == "1280x720" ? "At1280x720" : "At640x360";
                         });

} // namespace
