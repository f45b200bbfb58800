// The menu drawn on the device: the hovered box shows "menu_button1"'s
// colour and the others "menu_button0"'s, over the background picture; the
// front-end style comes up from black; the profile page shows a typed name's
// box.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "platform/gpu/BackBuffer.h"
#include "render/device/D3DMain.h"
#include "tests/render/frame/FrameTestSupport.h"
#include "ui/Menu.h"
#include "ui/MenuPages.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int32_t TEST_PAGE = PAGE_ORCHARD_STORE;   // a small-style page, built at once

// Two centred boxed buttons, at y 300 and 400.
void BuildTwoButtons(EMenu& menu)
{
    menu.AddItem(MENU_BUTTON, "first", 512.0f, 300.0f, 1.0f, true, 0, false, false, 1.0f, 0, 0);
    menu.AddItem(MENU_BUTTON, "second", 512.0f, 400.0f, 1.0f, true, 0, false, false, 1.0f, 0, 0);
}

const strMenuPage TEST_ENTRY = {TEST_PAGE, "two buttons", BuildTwoButtons, nullptr, nullptr};

struct strPixel {
    int r, g, b;
};

class MenuGpu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CSceneDevice::Open("Tillvane menu test", WIDTH, HEIGHT, false));
    }
    static void TearDownTestSuite() { frametest::CSceneDevice::Close(); }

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
    }
    static std::vector<uint8_t> Frame()
    {
        D3DMain::Render();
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
};

void ExpectNear(strPixel p, strPixel expected, int tolerance, const char* what)
{
    EXPECT_LE(std::abs(p.r - expected.r), tolerance) << what << " r " << p.r;
    EXPECT_LE(std::abs(p.g - expected.g), tolerance) << what << " g " << p.g;
    EXPECT_LE(std::abs(p.b - expected.b), tolerance) << what << " b " << p.b;
}

// The box faces a little inside their left edges (the text stays in the
// middle): the hovered one orange ("menu_button1"), the other slate blue
// ("menu_button0"), both nearly opaque over the background.
TEST_F(MenuGpu, TheHoveredBoxShowsTheHoverPicture)
{
    Menu.On(TEST_PAGE);
    ASSERT_EQ(Engine.m_bQuit, 0) << Engine.m_ExitText;
    Mouse.m_State.yaw = 512.0 / WIDTH * std::numbers::pi;
    Mouse.m_State.pitch = 305.0 / HEIGHT * std::numbers::pi;
    MenuUpdate();
    ASSERT_NE(Menu.m_pHovered, nullptr);
    ASSERT_STREQ(Menu.m_pHovered->m_szText, "first");
    const std::vector<uint8_t> rgba = Frame();
    // Small style at 1024 x 768: each box 96 pixels each side of x 512.
    ExpectNear(At(rgba, 430, 308), {214, 150, 36}, 24, "hovered");
    ExpectNear(At(rgba, 430, 408), {44, 62, 92}, 24, "not hovered");
}

// The front-end style: the first frame after On(0) is near black, a second
// later the fade is gone.
TEST_F(MenuGpu, TheFrontEndComesUpFromBlack)
{
    SetMenuPageOverride(nullptr);
    Menu.On(PAGE_MAIN);
    MenuUpdate();
    std::vector<uint8_t> rgba = Frame();
    const strPixel first = At(rgba, WIDTH / 2, HEIGHT / 4);
    EXPECT_LT(first.r + first.g + first.b, 3 * 16);
    for (int frame = 0; frame < 31; ++frame) {
        MenuUpdate();
        rgba = Frame();
    }
    const strPixel later = At(rgba, WIDTH / 2, HEIGHT / 4);
    EXPECT_GT(later.r + later.g + later.b, 3 * 40) << "the background shows";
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
    ExpectNear(At(rgba, 320, 630), {44, 62, 92}, 24, "the box of >M08");

    Menu.m_pHovered = Menu.FindItem(1);
    Menu.DoAction();
    ASSERT_EQ(Menu.m_iNewProfileSlot, 0);
    MenuUpdate();
    rgba = Frame();
    ExpectNear(At(rgba, 700, 640), {44, 62, 92}, 24, "the typed name's box");
    const strPixel typing = At(rgba, 700, 640);
    EXPECT_GT(std::abs(idle.r - typing.r) + std::abs(idle.g - typing.g) + std::abs(idle.b - typing.b), 24)
        << "idle, no box";
    ProfileMgr.m_Profiles[0].bUsed = used;
}

// The front-end pages as built: the hovered box of each page (its first
// button) shows the hover picture and its second button the normal one.
// Boxes reach 8 units left of a left-aligned item's x, and 96 pixels x the
// box fraction each side of a centred one's anchor in the small style.
TEST_F(MenuGpu, TheFrontEndPagesShowTheHoveredBox)
{
    SetMenuPageOverride(nullptr);
    struct Case {
        int32_t page;
        bool world;
        int32_t hovered, other;   // item ids
    };
    const Case cases[] = {
        {PAGE_MAIN, false, 0, 1},          {PAGE_MAIN, true, 0, 1},          {PAGE_QUIT_CONFIRM, false, 1, 2},
        {PAGE_SAVE_CONFIRM, true, 2, 1},   {PAGE_CAREER_START, false, 3, 0}, {PAGE_FREE_START, false, 0, 4},
        {PAGE_WORLD_CHOICE, false, 2, 1},  {PAGE_MULTIPLAYER, false, 1, 2},
    };
    auto boxFace = [](const EMenuItem& item) {
        const float x = item.m_bCentred ? item.m_fAnchorX - 96.0f * item.m_fBoxFraction + 6.0f : item.m_fX - 4.0f;
        return std::pair{static_cast<int>(x), static_cast<int>(item.m_fY + 8.0f)};
    };
    for (const Case& c : cases) {
        Engine.m_bWorldLoaded = c.world ? 1 : 0;
        Menu.On(c.page);
        Engine.m_bQuit = 0;
        MenuUpdate();
        const EMenuItem* hovered = Menu.FindItem(c.hovered);
        const EMenuItem* other = Menu.FindItem(c.other);
        ASSERT_TRUE(hovered && other) << c.page;
        const float cursorX = hovered->m_bCentred ? hovered->m_fAnchorX : hovered->m_fX + 60.0f;
        Mouse.m_State.yaw = cursorX / WIDTH * std::numbers::pi;
        Mouse.m_State.pitch = (hovered->m_fY + 8.0f) / HEIGHT * std::numbers::pi;
        MenuUpdate();
        ASSERT_EQ(Menu.m_pHovered, hovered) << c.page;
        Menu.m_fPageFade = 0.0f;   // past the fade from black
        Menu.m_fPageTimer = 1.0f;
        const std::vector<uint8_t> rgba = Frame();
        const auto [hx, hy] = boxFace(*hovered);
        const auto [ox, oy] = boxFace(*other);
        ExpectNear(At(rgba, hx, hy), {214, 150, 36}, 24, ("hovered on page " + std::to_string(c.page)).c_str());
        ExpectNear(At(rgba, ox, oy), {44, 62, 92}, 24, ("other on page " + std::to_string(c.page)).c_str());
        Menu.Off();
    }
    Engine.m_bWorldLoaded = 0;
}

} // namespace
