// The menu framework without a device: item ids, hit tests, acting on
// release, the page life cycle, keys and typing, and the per-frame update.
// The cursor comes from the mouse's look values as the game sets them.
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/StandInCalls.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "platform/window/KeyCodes.h"
#include "multiplayer/Multi.h"
#include "tests/TestSupport.h"
#include "tests/multiplayer/HostRecords.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Menu.h"
#include "ui/MenuPages.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float SX = CHudRecorder::SX;   // 1280 x 720 while recording
constexpr float SY = CHudRecorder::SY;
constexpr int32_t TEST_PAGE = PAGE_ORCHARD_STORE;   // a small-style page, built at once

// The test page: a title label, then two boxed buttons A (y 300) and B
// (y 400), left-aligned at x 200; optionally a second label in front.
std::vector<int32_t> s_Acted;
bool s_ExtraLabel = false;
bool s_RequestAgain = false;

void BuildTestPage(EMenu& menu)
{
    menu.AddItem(MENU_LABEL, "Title", 512.0f * SX, 100.0f * SY, 1.0f, true, -1, false, false, 1.0f, 0, 0);
    if (s_ExtraLabel)
        menu.AddItem(MENU_LABEL, "Note", 512.0f * SX, 140.0f * SY, 0.75f, true, -1, false, false, 1.0f, 0, 0);
    menu.AddItem(MENU_BUTTON, "A", 200.0f, 300.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
    menu.AddItem(MENU_BUTTON, "B", 200.0f, 400.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
}

void ActOnTestPage(EMenu& menu, const EMenuItem& item)
{
    s_Acted.push_back(item.m_iId);
    if (s_RequestAgain) {
        menu.m_iRequestedPage = menu.m_iPage;
        menu.m_bClearOnBuild = 1;
    }
}

const strMenuPage TEST_ENTRY = {TEST_PAGE, "test page", BuildTestPage, ActOnTestPage, nullptr};

// The look values that put the cursor on a pixel.
void PutCursor(float x, float y, bool button)
{
    Mouse.m_State.yaw = x / static_cast<double>(g_Settings.ScreenWidth) * std::numbers::pi;
    Mouse.m_State.pitch = y / static_cast<double>(g_Settings.ScreenHeight) * std::numbers::pi;
    Mouse.m_State.buttons[0] = button ? 1 : 0;
}

class MenuFramework : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        m_Recorder = std::make_unique<CHudRecorder>();
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        Engine.m_bScriptedCamera = 0;
        Engine.m_bQuit = 0;
        Engine.m_FrameTime = 1.0f / 30.0f;
        ProfileMgr.m_bSelected = true;
        Menu.m_iNewProfileSlot = -1;
        Menu.m_bPressLatch = 0;
        Menu.m_bButtonDown = Menu.m_bButtonWasDown = 0;
        Mouse.m_State = strMouseState{};
        s_Acted.clear();
        s_ExtraLabel = s_RequestAgain = false;
        SetMenuPageOverride(&TEST_ENTRY);
    }
    void TearDown() override
    {
        Menu.Off();
        SetMenuPageOverride(nullptr);
        InstallEngineTrace(nullptr);
        Engine.m_bWorldLoaded = 0;
        Engine.m_bQuit = 0;
        Engine.m_bKeyboardDirectMode = 0;
        Mouse.m_State = strMouseState{};
        m_Recorder.reset();
        g_Settings = m_Settings;
    }
    // One menu frame with the cursor there.
    static void Frame(float x, float y, bool button)
    {
        PutCursor(x, y, button);
        MenuUpdate();
    }
    static std::vector<std::pair<int32_t, std::string>> Ids()
    {
        std::vector<std::pair<int32_t, std::string>> ids;
        for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
            ids.emplace_back(item->m_iId, item->m_szText);
        return ids;
    }
    strEngineSettings m_Settings;
    std::unique_ptr<CHudRecorder> m_Recorder;
};

// Hit areas: plain items their text (x to x + width, or the anchor +- 60
// unscaled pixels when centred) over 24 vertical units; boxed items their box
// (x - 16 units, 216 units x fraction wide, or the anchor +- 100 units x
// fraction when centred) from 8 units above y, 32 high. Strictly inside only.
TEST_F(MenuFramework, HitAreasOfPlainAndBoxedItems)
{
    Menu.m_bOn = 1;
    Menu.m_bBigStyle = 0;
    Menu.m_iPage = TEST_PAGE;
    Menu.m_iRequestedPage = PAGE_NONE;
    struct Item {
        int32_t type;
        bool centred;
        int32_t box;
        bool disabled;
        float fraction;
    };
    // "ABCD" at (200, 315): a plain text 4 x 1.25 x 9 x 0.8 = 36 pixels wide
    // and 22.5 high; a box from y 307.5 to 337.5.
    struct Case {
        const char* what;
        Item item;
        float x, y;
        bool hit;
    };
    const Item plainLeft{MENU_BUTTON, false, -1, false, 1.0f};
    const Item plainCentred{MENU_BUTTON, true, -1, false, 1.0f};
    const Item boxedLeft{MENU_BUTTON, false, 0, false, 1.0f};
    const Item boxedHalf{MENU_BUTTON, false, 4, false, 0.5f};
    const Item boxedCentred{MENU_BUTTON, true, 2, false, 1.0f};
    const Case cases[] = {
        {"plain left: inside", plainLeft, 201.0f, 316.0f, true},
        {"plain left: near the far corner", plainLeft, 235.5f, 337.0f, true},
        {"plain left: left edge", plainLeft, 200.0f, 320.0f, false},
        {"plain left: right edge", plainLeft, 236.0f, 320.0f, false},
        {"plain left: top edge", plainLeft, 210.0f, 315.0f, false},
        {"plain left: bottom edge", plainLeft, 210.0f, 337.5f, false},
        {"plain centred: 60 pixels left, inside", plainCentred, 141.0f, 320.0f, true},
        {"plain centred: left edge", plainCentred, 140.0f, 320.0f, false},
        {"plain centred: right edge", plainCentred, 260.0f, 320.0f, false},
        {"plain centred: 59.5 right", plainCentred, 259.5f, 320.0f, true},
        {"boxed left: 16 units left of x", boxedLeft, 181.0f, 320.0f, true},
        {"boxed left: left edge", boxedLeft, 180.0f, 320.0f, false},
        {"boxed left: right edge (180 + 270)", boxedLeft, 450.0f, 320.0f, false},
        {"boxed left: before the right edge", boxedLeft, 449.0f, 320.0f, true},
        {"boxed left: 8 units above y", boxedLeft, 300.0f, 308.0f, true},
        {"boxed left: above the box", boxedLeft, 300.0f, 307.5f, false},
        {"boxed left: below the box", boxedLeft, 300.0f, 338.0f, false},
        {"boxed half: inside its half", boxedHalf, 314.0f, 320.0f, true},
        {"boxed half: beyond its half (180 + 135)", boxedHalf, 316.0f, 320.0f, false},
        {"boxed centred: 125 pixels each side", boxedCentred, 76.0f, 320.0f, true},
        {"boxed centred: left edge", boxedCentred, 75.0f, 320.0f, false},
        {"boxed centred: right edge", boxedCentred, 325.0f, 320.0f, false},
        {"label: never", {MENU_LABEL, false, 0, false, 1.0f}, 300.0f, 320.0f, false},
        {"disabled: never", {MENU_BUTTON, false, 0, true, 1.0f}, 300.0f, 320.0f, false},
        {"text field: like a button", {MENU_EDIT, false, 0, false, 1.0f}, 300.0f, 320.0f, true},
    };
    for (const Case& c : cases) {
        Menu.ClearItems();
        Menu.AddItem(c.item.type, "ABCD", 200.0f, 315.0f, 1.0f, c.item.centred, c.item.box, c.item.disabled, false,
                     c.item.fraction, 0, 0);
        PutCursor(c.x, c.y, false);
        Menu.HandleMouse();
        ASSERT_EQ(Menu.m_fCursorX, c.x) << c.what;
        ASSERT_EQ(Menu.m_fCursorY, c.y) << c.what;
        EXPECT_EQ(Menu.m_pHovered != nullptr, c.hit) << c.what;
    }

    // Overlapping items: the oldest (added first) wins, also against a wider one.
    Menu.ClearItems();
    Menu.AddItem(MENU_BUTTON, "first", 200.0f, 315.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
    Menu.AddItem(MENU_BUTTON, "second", 200.0f, 315.0f, 1.0f, false, 0, false, false, 2.0f, 0, 0);
    PutCursor(300.0f, 320.0f, false);
    Menu.HandleMouse();
    ASSERT_NE(Menu.m_pHovered, nullptr);
    EXPECT_STREQ(Menu.m_pHovered->m_szText, "first");
    PutCursor(500.0f, 320.0f, false);   // only the wider one reaches here
    Menu.HandleMouse();
    ASSERT_NE(Menu.m_pHovered, nullptr);
    EXPECT_STREQ(Menu.m_pHovered->m_szText, "second");
    Menu.m_bOn = 0;
    Menu.ClearItems();
}

// Ids count every item from 0 in the order added; a rebuild gives the same
// ids, a label in front shifts the buttons'.
TEST_F(MenuFramework, IdsRunInTheOrderItemsAreAdded)
{
    Menu.On(TEST_PAGE);
    ASSERT_EQ(Menu.m_iPage, TEST_PAGE);
    const std::vector<std::pair<int32_t, std::string>> first = Ids();
    EXPECT_EQ(first, (std::vector<std::pair<int32_t, std::string>>{{2, "B"}, {1, "A"}, {0, "Title"}}));
    Menu.m_iRequestedPage = TEST_PAGE;
    Menu.BuildPage();
    EXPECT_EQ(Ids(), first);

    s_ExtraLabel = true;
    Menu.m_iRequestedPage = TEST_PAGE;
    Menu.BuildPage();
    EXPECT_EQ(Ids(), (std::vector<std::pair<int32_t, std::string>>{{3, "B"}, {2, "A"}, {1, "Note"}, {0, "Title"}}));
    EXPECT_EQ(Menu.m_iItemCount, 4);
}

// An item acts when the button is released over it: the item under the
// cursor at release, none over empty space; the frame that builds a
// requested page acts on nothing.
TEST_F(MenuFramework, ItemsActOnReleaseOverThem)
{
    Menu.On(TEST_PAGE);
    const float ax = 250.0f, ay = 305.0f, by = 405.0f;

    Frame(ax, ay, true);
    Frame(ax, ay, false);
    EXPECT_EQ(s_Acted, (std::vector<int32_t>{1}));

    s_Acted.clear();
    Frame(ax, ay, true);
    EXPECT_EQ(Menu.m_pClicked, Menu.FindItem(1));
    Frame(ax, by, false);
    EXPECT_EQ(s_Acted, (std::vector<int32_t>{2})) << "released over B";

    s_Acted.clear();
    Frame(ax, ay, true);
    Frame(900.0f, 600.0f, false);
    Frame(900.0f, 600.0f, false);
    EXPECT_TRUE(s_Acted.empty()) << "released over nothing";

    // The action asks for its page again: the next frame builds it and acts
    // on nothing, although the button went up in the frame before.
    s_RequestAgain = true;
    s_Acted.clear();
    Frame(ax, ay, true);
    Frame(ax, ay, false);
    EXPECT_EQ(s_Acted, (std::vector<int32_t>{1}));
    EXPECT_EQ(Menu.m_iRequestedPage, TEST_PAGE);
    Frame(ax, ay, false);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_NONE);
    EXPECT_EQ(s_Acted, (std::vector<int32_t>{1}));
    EXPECT_EQ(Menu.m_fPageTimer, 0.0f);
    Frame(ax, ay, false);
    EXPECT_EQ(s_Acted, (std::vector<int32_t>{1}));

    // A press latch keeps a held button from counting until it is released.
    s_RequestAgain = false;
    s_Acted.clear();
    Menu.m_bPressLatch = 1;
    Frame(ax, ay, true);
    Frame(ax, ay, false);
    EXPECT_TRUE(s_Acted.empty());
    Frame(ax, ay, true);
    Frame(ax, ay, false);
    EXPECT_EQ(s_Acted, (std::vector<int32_t>{1}));
}

// The main menu without a chosen profile builds the profile page and says
// so; the front-end style is built by the next update, other pages at once.
TEST_F(MenuFramework, MainMenuWithoutAProfileBuildsTheProfilePage)
{
    ProfileMgr.m_bSelected = false;
    testsupport::CFileMark log("!console.txt");
    Menu.On(PAGE_MAIN);
    EXPECT_EQ(Menu.m_bBigStyle, 1);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_MAIN);
    MenuUpdate();
    EXPECT_EQ(Menu.m_iPage, PAGE_PROFILES);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_NONE);
    const std::string lines = log.Since();
    EXPECT_TRUE(testsupport::HasLine(lines, "CMenu::On()"));
    EXPECT_TRUE(testsupport::HasLine(lines, "Przekierunkowuje main na Profile"));
    EXPECT_TRUE(testsupport::HasLine(lines, "exiting EMenu::On()"));

    Menu.Off();
    ProfileMgr.m_bSelected = true;
    Menu.On(PAGE_MAIN);
    MenuUpdate();
    EXPECT_EQ(Menu.m_iPage, PAGE_MAIN);
}

// The tablet keeps the keyboard's direct mode; every other page leaves it.
TEST_F(MenuFramework, OnlyTheTabletKeepsKeyboardDirectMode)
{
    for (int32_t page : {int32_t{PAGE_TABLET_OVERVIEW}, int32_t{PAGE_SILO}, int32_t{PAGE_MAIN}, TEST_PAGE}) {
        Engine.m_bKeyboardDirectMode = 1;
        Menu.On(page);
        MenuUpdate();
        EXPECT_EQ(Engine.m_bKeyboardDirectMode, page == PAGE_TABLET_OVERVIEW ? 1 : 0) << page;
        Menu.Off();
    }
}

// On and Off: "GlobalTimeSpeed" is 1 while the menu is shown and its earlier
// value after; Off frees the items; On does nothing while the menu is on or
// the camera is scripted.
TEST_F(MenuFramework, TimeSpeedIsOneWhileShown)
{
    g_Settings.GlobalTimeSpeed = 3.0f;
    Menu.On(TEST_PAGE);
    MenuUpdate();
    EXPECT_EQ(g_Settings.GlobalTimeSpeed, 1.0f);
    EXPECT_EQ(g_Settings.GameActive, 0);
    Menu.On(PAGE_MAIN);
    EXPECT_EQ(Menu.m_iPage, TEST_PAGE);
    Menu.Off();
    EXPECT_EQ(g_Settings.GlobalTimeSpeed, 3.0f);
    EXPECT_EQ(g_Settings.GameActive, 1);
    EXPECT_EQ(Menu.m_pItems, nullptr);

    Engine.m_bScriptedCamera = 1;
    Menu.On(TEST_PAGE);
    EXPECT_EQ(Menu.m_bOn, 0);
    Engine.m_bScriptedCamera = 0;
}

// The multiplayer frame runs once a frame: by the game update on front-end
// pages, by the menu on the server lists and in a world.
TEST_F(MenuFramework, TheMultiplayerFrameRunsOnce)
{
    struct Case {
        const char* what;
        bool world;
        int32_t page;
    };
    const Case cases[] = {
        {"front end", false, TEST_PAGE},
        {"in a world", true, TEST_PAGE},
        {"internet server list", false, PAGE_SERVERS_INTERNET},
        {"LAN server list in a world", true, PAGE_SERVERS_LAN},
    };
    const uint8_t initialised = MainGame.m_bInitialised;
    MainGame.m_bInitialised = 1;
    for (const Case& c : cases) {
        Engine.m_bWorldLoaded = c.world ? 1 : 0;
        Menu.On(c.page);
        EngineTraceList trace;
        InstallEngineTrace(&trace);
        MainGame.Update();
        InstallEngineTrace(nullptr);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "CMulti::Update"), 1) << c.what;
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "MenuUpdate"), 1) << c.what;
        Menu.Off();
    }
    MainGame.m_bInitialised = initialised;
}

// Off on a tablet page sends the host's server information to every client;
// a guest, a single-player game and other pages send nothing.
TEST_F(MenuFramework, ClosingTheTabletAsHostSendsTheServerInformation)
{
    struct Case {
        int32_t page;
        uint8_t multi, host;
        int sent;
    };
    const Case cases[] = {
        {PAGE_TABLET_OVERVIEW, 1, 1, 1},
        {PAGE_TABLET_HELP, 1, 1, 1},
        {PAGE_TABLET_OVERVIEW, 1, 0, 0},
        {PAGE_TABLET_OVERVIEW, 0, 0, 0},
        {TEST_PAGE, 1, 1, 0},
    };
    // A hosted game with a guest in slot 1: what reaches the guest.
    multitest::HostRecords host;
    ASSERT_TRUE(host.Ready());
    for (const Case& c : cases) {
        Multi.m_bMultiOn = c.multi;
        Multi.m_bHost = c.host;
        Menu.On(c.page);
        host.Sent(1);
        Menu.Off();
        const int sent = static_cast<int>(host.SentOfType(1, 7).size());
        EXPECT_EQ(sent, c.sent) << c.page << " " << int(c.multi) << int(c.host);
    }
}

// Orders 14 and 15 (orchard conversions) are charged truncated toward zero.
TEST_F(MenuFramework, OrchardOrdersAreChargedTruncated)
{
    const int32_t money = g_GameState.Money;
    struct Case {
        int32_t kind;
        float price;
        int32_t charged;
    };
    for (const Case& c : {Case{14, 99.9f, 99}, Case{15, 250.75f, 250}, Case{14, -10.6f, -10}}) {
        g_GameState.Money = 1000;
        Menu.On(TEST_PAGE);
        Menu.m_bOrderPending = 1;
        Menu.m_iOrderKind = c.kind;
        Menu.m_fOrderPrice = c.price;
        Menu.m_iOrderArg = 100000;   // no such field: only the charge shows
        MenuUpdate();
        EXPECT_EQ(g_GameState.Money, 1000 - c.charged) << c.kind << " " << c.price;
        EXPECT_EQ(Menu.m_bOn, 0);
    }
    g_GameState.Money = money;
}

// Escape: a focused field loses the focus; the profile page drops a typed
// name or asks the program to quit; in a world the menu closes (the quit
// confirmation goes back to the main menu); in the front end the main menu
// asks to quit and other pages go back to the main menu.
TEST_F(MenuFramework, EscapeRules)
{
    struct Case {
        const char* what;
        bool world;
        int32_t page;
        bool focused;
        bool typing;
        bool on;            // after
        int32_t requested;  // after
        bool quit;
    };
    const Case cases[] = {
        {"focused field", true, TEST_PAGE, true, false, true, PAGE_NONE, false},
        {"profiles, typing", false, PAGE_PROFILES, false, true, true, PAGE_PROFILES, false},
        {"profiles, idle", false, PAGE_PROFILES, false, false, true, PAGE_NONE, true},
        {"profiles in a world, idle", true, PAGE_PROFILES, false, false, true, PAGE_NONE, true},
        {"world, station page", true, TEST_PAGE, false, false, false, PAGE_NONE, false},
        {"world, main menu", true, PAGE_MAIN, false, false, false, PAGE_NONE, false},
        {"world, quit confirmation", true, PAGE_QUIT_CONFIRM, false, false, true, PAGE_MAIN, false},
        {"front end, main menu", false, PAGE_MAIN, false, false, true, PAGE_QUIT_CONFIRM, false},
        {"front end, video options", false, PAGE_VIDEO, false, false, true, PAGE_MAIN, false},
        {"front end, quit confirmation", false, PAGE_QUIT_CONFIRM, false, false, true, PAGE_MAIN, false},
    };
    for (const Case& c : cases) {
        Engine.m_bWorldLoaded = c.world ? 1 : 0;
        Engine.m_bQuit = 0;
        Menu.On(c.page);
        MenuUpdate();
        ASSERT_EQ(Menu.m_iPage, c.page) << c.what;
        if (c.focused) {
            Menu.AddItem(MENU_EDIT, "name", 100.0f, 100.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
            Menu.m_pEditField = Menu.m_pItems;
        }
        Menu.m_iNewProfileSlot = c.typing ? 2 : -1;
        Engine.m_bQuit = 0;   // without the renderer's file list the pictures count as missing
        Menu.OnKey(plat::VK_ESCAPE);
        EXPECT_EQ(Menu.m_bOn, c.on ? 1 : 0) << c.what;
        EXPECT_EQ(Menu.m_pEditField, nullptr) << c.what;
        if (c.on) {
            EXPECT_EQ(Menu.m_iRequestedPage, c.requested) << c.what;
        }
        EXPECT_EQ(Engine.m_bQuit, c.quit ? 1 : 0) << c.what;
        Menu.m_iNewProfileSlot = -1;
        Menu.Off();
    }
}

// Typing into a field: at most 31 characters; letters lower case when Shift
// equals Caps Lock; Backspace at the caret 0 does nothing; Delete, the
// arrows and Enter.
TEST_F(MenuFramework, TypingIntoATextField)
{
    Menu.On(TEST_PAGE);
    Menu.AddItem(MENU_EDIT, std::string(30, 'x').c_str(), 100.0f, 100.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
    EMenuItem* field = Menu.m_pItems;
    Menu.m_pEditField = field;
    Menu.m_iEditCaret = 30;
    Menu.OnKey('A');
    EXPECT_EQ(std::string(field->m_szText), std::string(30, 'x') + "a") << "the 31st character";
    Menu.OnKey('B');
    EXPECT_EQ(std::string(field->m_szText), std::string(30, 'x') + "a") << "the 32nd is refused";
    EXPECT_EQ(Menu.m_iEditCaret, 31);

    struct Case {
        uint8_t shift, caps;
        const char* typed;
    };
    for (const Case& c : {Case{0, 0, "q"}, Case{1, 0, "Q"}, Case{0, 1, "Q"}, Case{1, 1, "q"}}) {
        field->m_szText[0] = 0;
        Menu.m_iEditCaret = 0;
        Menu.m_bShift = c.shift;
        Menu.m_bCapsLock = c.caps;
        Menu.EditFieldKey('Q');
        EXPECT_STREQ(field->m_szText, c.typed) << int(c.shift) << int(c.caps);
    }
    // Shift and Caps Lock as keys: Shift sets the flag, Caps Lock toggles.
    Menu.m_bShift = Menu.m_bCapsLock = 0;
    Menu.OnKey(plat::VK_SHIFT);
    Menu.OnKey(20);
    EXPECT_EQ(Menu.m_bShift, 1);
    EXPECT_EQ(Menu.m_bCapsLock, 1);
    Menu.OnKey(20);
    EXPECT_EQ(Menu.m_bCapsLock, 0);
    Menu.m_bShift = 0;

    std::snprintf(field->m_szText, sizeof(field->m_szText), "ab");
    Menu.m_iEditCaret = 0;
    Menu.EditFieldKey(plat::VK_BACK);
    EXPECT_STREQ(field->m_szText, "ab");
    EXPECT_EQ(Menu.m_iEditCaret, 0);
    Menu.EditFieldKey(plat::VK_DELETE);
    EXPECT_STREQ(field->m_szText, "b");
    Menu.EditFieldKey(plat::VK_RIGHT);
    Menu.EditFieldKey(plat::VK_RIGHT);
    EXPECT_EQ(Menu.m_iEditCaret, 1);
    for (uint32_t key : {uint32_t{'7'}, uint32_t{' '}, uint32_t{189}, uint32_t{45}, uint32_t{190}, uint32_t{220},
                         uint32_t{92}, uint32_t{112}})
        Menu.EditFieldKey(key);
    EXPECT_STREQ(field->m_szText, "b7 --.\\\\");
    Menu.EditFieldKey(plat::VK_LEFT);
    Menu.EditFieldKey(plat::VK_BACK);
    EXPECT_STREQ(field->m_szText, "b7 --.\\");
    Menu.EditFieldKey(plat::VK_RETURN);
    EXPECT_EQ(Menu.m_pEditField, nullptr);
}

// Pressing on a text field gives it the focus with the caret at its end;
// pressing elsewhere drops it. Sliders under the cursor follow it (edges
// included).
TEST_F(MenuFramework, PressingFocusesFieldsAndDragsSliders)
{
    Menu.On(TEST_PAGE);
    Menu.AddItem(MENU_EDIT, "anna", 600.0f, 500.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
    Frame(650.0f, 505.0f, true);
    EXPECT_EQ(Menu.m_pEditField, Menu.m_pItems);
    EXPECT_EQ(Menu.m_iEditCaret, 4);
    Frame(900.0f, 650.0f, true);
    EXPECT_EQ(Menu.m_pEditField, nullptr);

    float a = 0.5f, b = 0.25f;
    ASSERT_TRUE(Menu.AddSlider(400.0f, 600.0f, 200.0f, 20.0f, &a));
    ASSERT_TRUE(Menu.AddSlider(500.0f, 600.0f, 100.0f, 20.0f, &b));
    Frame(550.0f, 610.0f, true);
    EXPECT_EQ(a, 0.75f);
    EXPECT_EQ(b, 0.5f) << "both sliders under the cursor";
    Frame(400.0f, 615.0f, true);
    EXPECT_EQ(a, 0.0f) << "the left edge";
    EXPECT_EQ(b, 0.5f);
    Frame(550.0f, 610.0f, false);
    EXPECT_EQ(a, 0.0f) << "the button is up";
    for (int i = 2; i < MENU_SLIDERS; ++i)
        EXPECT_TRUE(Menu.AddSlider(0.0f, 0.0f, 1.0f, 1.0f, &a));
    EXPECT_FALSE(Menu.AddSlider(0.0f, 0.0f, 1.0f, 1.0f, &a));
}

} // namespace
