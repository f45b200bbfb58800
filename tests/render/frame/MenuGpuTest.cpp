// The menu drawn on the device, at 1024 x 768 and at 1280 x 720: the hovered
// box shows "menu_button1"'s colour and the others "menu_button0"'s, over the
// background picture and inside each page's frame; the front-end style comes
// up from black; the profile page shows a typed name's box; a 4:3 screen shows
// the middle of the background's 16:9 band. The pages' pictures go to the
// test's output folder.
#include "core/app/App.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/image/Png.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "tests/render/frame/FrameTestSupport.h"
#include "tools/textures/DdsWriter.h"
#include "ui/Menu.h"
#include "ui/MenuPages.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t TEST_PAGE = PAGE_ORCHARD_STORE;   // a small-style page, built at once

// Two centred boxed buttons, at y 300 and 400.
// A picture's path in the render tests' output folder, made when missing
// (any test may be the first to write there).
std::string OutputPath(const std::string& name)
{
    const std::string folder = RENDER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

void BuildTwoButtons(EMenu& menu)
{
    menu.AddItem(MENU_BUTTON, "first", 512.0f, 300.0f, 1.0f, true, 0, false, false, 1.0f, 0, 0);
    menu.AddItem(MENU_BUTTON, "second", 512.0f, 400.0f, 1.0f, true, 0, false, false, 1.0f, 0, 0);
}

const strMenuPage TEST_ENTRY = {TEST_PAGE, "two buttons", BuildTwoButtons, nullptr, nullptr};

struct strPixel {
    int r, g, b;
};

constexpr strPixel HOVERED_FACE = {214, 150, 36};   // "menu_button1"
constexpr strPixel NORMAL_FACE = {44, 62, 92};      // "menu_button0"
constexpr strPixel FRAME_RIM = {255, 255, 255};     // "menu_ramka2", tinted white

void ExpectNear(strPixel p, strPixel expected, int tolerance, const std::string& what)
{
    EXPECT_LE(std::abs(p.r - expected.r), tolerance) << what << " r " << p.r;
    EXPECT_LE(std::abs(p.g - expected.g), tolerance) << what << " g " << p.g;
    EXPECT_LE(std::abs(p.b - expected.b), tolerance) << what << " b " << p.b;
}

// The menu's device in a window of W x H.
template <int W, int H> class MenuGpuOn : public ::testing::Test {
protected:
    static constexpr int WIDTH = W;
    static constexpr int HEIGHT = H;

    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CSceneDevice::Open("Tillvane menu test", WIDTH, HEIGHT, false));
        ASSERT_TRUE(CreateScreenFont());   // the pages' texts in the pictures
    }
    static void TearDownTestSuite()
    {
        ReleaseScreenFont();
        frametest::CSceneDevice::Close();
    }

    void SetUp() override
    {
        ASSERT_NE(g_pDevice, nullptr);
        Engine.m_bWorldLoaded = 0;
        Engine.m_bQuit = 0;
        Engine.m_FrameTime = 1.0f / 30.0f;
        MainGame.m_StartupFrames = 50;   // past the loading screen
        ProfileMgr.m_bSelected = true;
        SetMenuPageOverride(&TEST_ENTRY);
    }
    void TearDown() override
    {
        Menu.Off();
        SetMenuPageOverride(nullptr);
        Mouse.m_State = strMouseState{};
        MainGame.m_StartupFrames = 0;
        Engine.m_bWorldLoaded = 0;
        ProfileMgr.m_bSelected = true;
    }
    static std::vector<uint8_t> Frame()
    {
        D3DMain::Render();
        return ReadBack();
    }
    static std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(plat::gpu::ReadBackBuffer(&rgba, &w, &h));
        EXPECT_EQ(w, WIDTH);
        EXPECT_EQ(h, HEIGHT);
        return rgba;
    }
    static strPixel At(const std::vector<uint8_t>& rgba, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    static void PointAt(float x, float y)
    {
        Mouse.m_State.yaw = x / WIDTH * std::numbers::pi;
        Mouse.m_State.pitch = y / HEIGHT * std::numbers::pi;
    }

    // Each page as built: its first listed item hovered shows the hover
    // picture, the second the normal one, and a page with a frame shows its
    // left rim. The picture of each page goes to the output folder.
    static void ExpectThePagesShowTheirBoxesAndFrames()
    {
        SetMenuPageOverride(nullptr);
        const float sx = WIDTH / 1024.0f, sy = HEIGHT / 768.0f;
        // A frame in horizontal units (left, right) and vertical units (top,
        // bottom); a centred frame reaches 390 vertical units each side of
        // x 512.
        struct strFrameUnits {
            bool centred;
            float left, top, right, bottom;
        };
        constexpr strFrameUnits NO_FRAME = {false, 0, 0, 0, 0};
        constexpr strFrameUnits DIALOG = {true, 0, 220, 0, 560};
        struct Case {
            const char* name;
            int32_t page;         // the page shown
            bool world, profile;  // a world loaded; a profile chosen
            int32_t hovered, other;   // item ids; other -1: the page has one box
            strFrameUnits frame;
        };
        const Case cases[] = {
            {"profiles", PAGE_PROFILES, false, false, 1, 2, NO_FRAME},
            {"main", PAGE_MAIN, false, true, 0, 1, NO_FRAME},
            {"main_world", PAGE_MAIN, true, true, 0, 1, NO_FRAME},
            {"quit", PAGE_QUIT_CONFIRM, false, true, 1, 2, DIALOG},
            {"career", PAGE_CAREER_START, false, true, 3, 0, DIALOG},
            {"free", PAGE_FREE_START, false, true, 0, 4, {true, 0, 170, 0, 560}},
            {"save", PAGE_SAVE_CONFIRM, true, true, 2, 1, DIALOG},
            {"worlds", PAGE_WORLD_CHOICE, false, true, 2, 1, DIALOG},
            {"multiplayer", PAGE_MULTIPLAYER, false, true, 1, 2, DIALOG},
            {"video", PAGE_VIDEO, false, true, 4, 6, {false, 192, 70, 832, 660}},
            {"audio", PAGE_AUDIO, false, true, 1, 3, {false, 192, 140, 832, 620}},
            {"game", PAGE_GAME_OPTIONS, false, true, 6, -1, {false, 192, 140, 832, 640}},
            {"keys", PAGE_KEYS, false, true, 0, 1, {false, 162, 100, 862, 640}},
        };
        // A point on a box's face a little inside its left edge (the text
        // stays in the middle, or starts right of it).
        auto boxFace = [&](const EMenuItem& item, bool big) {
            const float c = big ? 1.0f : 0.8f;
            const float half = (big ? 140.0f : 120.0f) * sy * c * item.m_fBoxFraction;
            const float x = item.m_bCentred ? item.m_fAnchorX - half + 6.0f * sx : item.m_fX - 4.0f * sx;
            return std::pair{static_cast<int>(x), static_cast<int>(item.m_fY + 8.0f * sy)};
        };
        // The profile page with one profile: its row is a box.
        strProfile& first = ProfileMgr.m_Profiles[0];
        const uint8_t used = first.bUsed;
        char name[sizeof(first.szName)];
        std::memcpy(name, first.szName, sizeof(name));
        first.bUsed = 1;
        std::snprintf(first.szName, sizeof(first.szName), "ANNA");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Engine.m_bWorldLoaded = c.world ? 1 : 0;
            ProfileMgr.m_bSelected = c.profile;
            Menu.On(c.profile ? c.page : PAGE_MAIN);
            Engine.m_bQuit = 0;
            MenuUpdate();
            ASSERT_EQ(Menu.m_iPage, c.page);
            const EMenuItem* hovered = Menu.FindItem(c.hovered);
            const EMenuItem* other = Menu.FindItem(c.other);
            ASSERT_TRUE(hovered && hovered->IsBoxed());
            ASSERT_TRUE(c.other < 0 || (other && other->IsBoxed()));
            PointAt(hovered->m_bCentred ? hovered->m_fAnchorX : hovered->m_fX + 60.0f * sx,
                    hovered->m_fY + 8.0f * sy);
            MenuUpdate();
            ASSERT_EQ(Menu.m_pHovered, hovered);
            Menu.m_fPageFade = 0.0f;   // past the fade from black
            Menu.m_fPageTimer = 1.0f;
            const std::vector<uint8_t> rgba = Frame();
            const std::string png =
                OutputPath(std::string("menu_") + c.name + "_" + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + ".png");
            EXPECT_TRUE(plat::WritePng(png.c_str(), rgba.data(), WIDTH, HEIGHT)) << png;
            const bool big = Menu.m_bBigStyle != 0;
            const auto [hx, hy] = boxFace(*hovered, big);
            ExpectNear(At(rgba, hx, hy), HOVERED_FACE, 24, "hovered");
            if (other) {
                const auto [ox, oy] = boxFace(*other, big);
                ExpectNear(At(rgba, ox, oy), NORMAL_FACE, 24, "other");
            }
            if (c.frame.bottom > 0.0f) {
                // The rim: 3 of the picture's 256 texels.
                const float left = c.frame.centred ? 512.0f * sx - 390.0f * sy : c.frame.left * sx;
                const float right = c.frame.centred ? 512.0f * sx + 390.0f * sy : c.frame.right * sx;
                const int x = static_cast<int>(left + (right - left) * 1.5f / 256.0f);
                const int y = static_cast<int>((c.frame.top + c.frame.bottom) * 0.5f * sy);
                ExpectNear(At(rgba, x, y), FRAME_RIM, 24, "the frame's left rim");
            }
            Menu.Off();
        }
        first.bUsed = used;
        std::memcpy(first.szName, name, sizeof(name));
    }
};

using MenuGpu = MenuGpuOn<1024, 768>;
using MenuGpuWide = MenuGpuOn<1280, 720>;

// The box faces a little inside their left edges (the text stays in the
// middle): the hovered one orange ("menu_button1"), the other slate blue
// ("menu_button0"), both nearly opaque over the background.
TEST_F(MenuGpu, TheHoveredBoxShowsTheHoverPicture)
{
    Menu.On(TEST_PAGE);
    ASSERT_EQ(Engine.m_bQuit, 0) << Engine.m_ExitText;
    PointAt(512.0f, 305.0f);
    MenuUpdate();
    ASSERT_NE(Menu.m_pHovered, nullptr);
    ASSERT_STREQ(Menu.m_pHovered->m_szText, "first");
    const std::vector<uint8_t> rgba = Frame();
    // Small style at 1024 x 768: each box 96 pixels each side of x 512.
    ExpectNear(At(rgba, 430, 308), HOVERED_FACE, 24, "hovered");
    ExpectNear(At(rgba, 430, 408), NORMAL_FACE, 24, "not hovered");
}

// The front-end style at 1/30-s frames: the first frame after On(0) lies
// under the dark overlay at alpha above 240 (at most 15/255 of the picture
// left), a second later the fade is gone.
TEST_F(MenuGpu, TheFrontEndComesUpFromBlack)
{
    SetMenuPageOverride(nullptr);
    Menu.On(PAGE_MAIN);
    MenuUpdate();
    std::vector<uint8_t> rgba = Frame();
    const strPixel first = At(rgba, WIDTH / 2, HEIGHT / 4);
    for (int frame = 0; frame < 30; ++frame) {
        MenuUpdate();
        rgba = Frame();
    }
    const strPixel later = At(rgba, WIDTH / 2, HEIGHT / 4);
    EXPECT_GT(later.r + later.g + later.b, 3 * 40) << "the background shows";
    EXPECT_LE(first.r, later.r * 15 / 255 + 2);
    EXPECT_LE(first.g, later.g * 15 / 255 + 2);
    EXPECT_LE(first.b, later.b * 15 / 255 + 2);
}

// The profile page (the main menu without a profile): while a new name is
// typed its box ("menu_button0") stands right of ">M08", from x 364 to 770
// and y 614 to 654; idle, the background shows there.
TEST_F(MenuGpu, TheProfilePageShowsTheTypedNamesBox)
{
    SetMenuPageOverride(nullptr);
    ProfileMgr.m_bSelected = false;
    const uint8_t used = ProfileMgr.m_Profiles[0].bUsed;
    ProfileMgr.m_Profiles[0].bUsed = 0;
    Menu.On(PAGE_MAIN);
    std::vector<uint8_t> rgba;
    for (int frame = 0; frame < 32; ++frame) {
        MenuUpdate();
        rgba = Frame();
    }
    ASSERT_EQ(Menu.m_iPage, PAGE_PROFILES);
    const strPixel idle = At(rgba, 700, 640);
    ExpectNear(At(rgba, 320, 630), NORMAL_FACE, 24, "the box of >M08");

    Menu.m_pHovered = Menu.FindItem(1);
    Menu.DoAction();
    ASSERT_EQ(Menu.m_iNewProfileSlot, 0);
    MenuUpdate();
    rgba = Frame();
    ExpectNear(At(rgba, 700, 640), NORMAL_FACE, 24, "the typed name's box");
    const strPixel typing = At(rgba, 700, 640);
    EXPECT_GT(std::abs(idle.r - typing.r) + std::abs(idle.g - typing.g) + std::abs(idle.b - typing.b), 24)
        << "idle, no box";
    ProfileMgr.m_Profiles[0].bUsed = used;
}

TEST_F(MenuGpu, ThePagesShowTheHoveredBoxAndTheirFrames) { ExpectThePagesShowTheirBoxesAndFrames(); }

TEST_F(MenuGpuWide, ThePagesShowTheHoveredBoxAndTheirFrames) { ExpectThePagesShowTheirBoxesAndFrames(); }

// A striped 256 x 256 picture for the background: outside the band of rows
// 56 to 199 (v 0.21875 to 0.78125) magenta; in it, left of column 32 (u 0.125)
// red, from column 224 (u 0.875) blue, between them twelve stripes of 16
// columns, green and black by turns. A 4:3 screen shows the twelve stripes
// from edge to edge, 1024 / 12 pixels each, and nothing of the rest.
TEST_F(MenuGpu, AFourByThreeScreenShowsTheMiddleOfTheBand)
{
    constexpr int SIZE = 256;
    constexpr strPixel MAGENTA = {255, 0, 255}, RED = {255, 0, 0}, BLUE = {0, 0, 255};
    constexpr strPixel GREEN = {0, 200, 0}, BLACK = {0, 0, 0};
    auto texel = [&](int x, int y) {
        if (y < 56 || y >= 200)
            return MAGENTA;
        if (x < 32)
            return RED;
        if (x >= 224)
            return BLUE;
        return (x - 32) / 16 % 2 == 0 ? GREEN : BLACK;
    };
    std::vector<uint8_t> pixels;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const strPixel t = texel(x, y);
            for (int v : {t.r, t.g, t.b, 255})
                pixels.push_back(static_cast<uint8_t>(v));
        }
    const ddsw::Desc desc = ddsw::MakeDesc(ddsw::FMT_R8G8B8A8_UNORM, SIZE, SIZE, 1);
    ASSERT_TRUE(ddsw::WriteFile(plat::NativePath("textures\\menu_test_stripes.dds"), ddsw::BuildFile(desc, pixels)));
    Renderer.AddTextureFile(".\\textures\\menu_test_stripes.dds");
    ERect stripes;
    stripes.Create("menu_test_stripes.tga", 0.0f, 0.0f, 64.0f, 64.0f, 0xFFFFFFFFu);
    ASSERT_EQ(stripes.m_bCreated, 1);

    ERect::BeginDraw();
    EMenu::DrawBackground(&stripes);
    ERect::EndDraw();
    const std::vector<uint8_t> rgba = ReadBack();
    stripes.Release();
    EXPECT_TRUE(plat::WritePng(OutputPath("menu_background_4x3.png").c_str(),
                               rgba.data(), WIDTH, HEIGHT));

    const float stripe = WIDTH / 12.0f;
    for (int k = 0; k < 12; ++k) {
        const strPixel want = k % 2 == 0 ? GREEN : BLACK;
        const int x = static_cast<int>((k + 0.5f) * stripe);
        for (const int y : {4, HEIGHT / 2, HEIGHT - 5})
            ExpectNear(At(rgba, x, y), want, 8, "stripe " + std::to_string(k) + " at y " + std::to_string(y));
    }
    // The edges: the outer stripes reach them, the red and blue columns stay out.
    for (const int y : {4, HEIGHT / 2, HEIGHT - 5}) {
        ExpectNear(At(rgba, 3, y), GREEN, 8, "left edge at y " + std::to_string(y));
        ExpectNear(At(rgba, WIDTH - 4, y), BLACK, 8, "right edge at y " + std::to_string(y));
    }
    // Where the stripes meet, 1024 / 12 pixels apart.
    for (const int k : {1, 6, 11}) {
        const int x = static_cast<int>(k * stripe);
        const strPixel want = k % 2 == 0 ? GREEN : BLACK, before = k % 2 == 0 ? BLACK : GREEN;
        ExpectNear(At(rgba, x - 4, HEIGHT / 2), before, 8, "left of edge " + std::to_string(k));
        ExpectNear(At(rgba, x + 4, HEIGHT / 2), want, 8, "right of edge " + std::to_string(k));
    }
}

} // namespace
