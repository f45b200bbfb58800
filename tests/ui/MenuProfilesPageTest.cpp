// The player-profile page without a device: its items in each state (idle,
// a row chosen, a deletion asked), choosing, creating and deleting profiles
// with the files that leaves, typing a name, and the typed name's drawing.
// Positions are worked by hand on the recorder's 1280 x 720 screen.
#include "ui/MenuProfilesPage.h"
#include "core/base/LittleEndian.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/os/Os.h"
#include "platform/window/KeyCodes.h"
#include "tests/TestSupport.h"
#include "tests/TestUserFolder.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Menu.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float SX = CHudRecorder::SX;
constexpr float SY = CHudRecorder::SY;

struct strItemRow {
    int32_t id;
    std::string text;
    float x, y;
    bool centred;
    int32_t box;
    bool disabled;
};

std::string T(const char* key) { return TextMgr.GetText(key); }

bool operator==(const strItemRow& a, const strItemRow& b)
{
    return a.id == b.id && a.text == b.text && a.x == b.x && a.y == b.y && a.centred == b.centred && a.box == b.box &&
           a.disabled == b.disabled;
}

std::ostream& operator<<(std::ostream& os, const strItemRow& r)
{
    return os << "{" << r.id << " '" << r.text << "' " << r.x << ", " << r.y << (r.centred ? " centred" : "") << " box "
              << r.box << (r.disabled ? " disabled" : "") << "}";
}

class MenuProfilesPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        m_Recorder = std::make_unique<CHudRecorder>();
        m_Folder = std::make_unique<testsupport::CTestUserFolder>("menuprofiles");
        SetVehicleDscCount(0);
        for (int slot = 0; slot < MAX_PROFILES; ++slot)
            ProfileMgr.Reset(slot);
        ProfileMgr.Select(-1);
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        Engine.m_bScriptedCamera = 0;
        Engine.m_bQuit = 0;
        Menu.m_fTextScale = 1.0f;
        Mouse.m_State = strMouseState{};
        Menu.On(PAGE_MAIN);
        MenuUpdate();   // page 0 without a profile: the profile page
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        for (int slot = 0; slot < MAX_PROFILES; ++slot)
            ProfileMgr.Reset(slot);
        ProfileMgr.Select(-1);
        m_Folder.reset();
        Mouse.m_State = strMouseState{};
        m_Recorder.reset();
        g_Settings = m_Settings;
    }
    static void Use(int slot, const char* name)
    {
        ProfileMgr.m_Profiles[slot].bUsed = 1;
        std::snprintf(ProfileMgr.m_Profiles[slot].szName, PROFILE_NAME, "%s", name);
    }
    static void Rebuild()
    {
        Menu.m_iRequestedPage = PAGE_PROFILES;
        Menu.m_bClearOnBuild = 1;
        Menu.BuildPage();
    }
    // The item released on.
    static void Act(int32_t id)
    {
        Menu.m_pHovered = Menu.FindItem(id);
        ASSERT_NE(Menu.m_pHovered, nullptr) << "id " << id;
        Menu.DoAction();
    }
    static std::vector<strItemRow> Items()
    {
        std::vector<strItemRow> rows;
        for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
            rows.insert(rows.begin(), {item->m_iId, item->m_szText, item->m_fX, item->m_fY, item->m_bCentred != 0,
                                       item->m_iBox, item->m_bDisabled != 0});
        return rows;
    }
    static float RowY(int slot) { return (220.0f + 40.0f * static_cast<float>(slot)) * SY; }
    std::string UserFile(int slot) const { return m_Folder->SaveFile(std::to_string(slot) + ".prf"); }
    static void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            Menu.OnKey(static_cast<uint8_t>(*k));
    }

    strEngineSettings m_Settings;
    std::unique_ptr<CHudRecorder> m_Recorder;
    std::unique_ptr<testsupport::CTestUserFolder> m_Folder;
};

// Idle: the title (disabled), ">M08", one row per slot (a used slot its
// name on box 1, a free one a blank plain button). A chosen row adds ">M07"
// and ">M06"; asking to delete replaces them by a blank, ">M06", ">MYes" and
// ">MNo". Every rebuild from the list gives the same ids and resets the rows.
TEST_F(MenuProfilesPage, IdsAndStates)
{
    Use(1, "ANNA");
    Use(6, "BOB");
    Rebuild();
    ASSERT_EQ(Menu.m_iPage, PAGE_PROFILES);
    std::vector<strItemRow> idle = {
        {0, T(">M11"), 100 * SX, 140 * SY, false, 0, true}, {1, T(">M08"), 100 * SX, 620 * SY, false, 1, false},
        {2, " ", 100 * SX, RowY(0), false, -1, false},      {3, "ANNA", 100 * SX, RowY(1), false, 1, false},
        {4, " ", 100 * SX, RowY(2), false, -1, false},      {5, " ", 100 * SX, RowY(3), false, -1, false},
        {6, " ", 100 * SX, RowY(4), false, -1, false},      {7, " ", 100 * SX, RowY(5), false, -1, false},
        {8, "BOB", 100 * SX, RowY(6), false, 1, false},     {9, " ", 100 * SX, RowY(7), false, -1, false},
    };
    EXPECT_EQ(Items(), idle);
    EXPECT_EQ(Menu.m_iProfileRow, -1);
    EXPECT_EQ(Menu.m_iDeleteRow, -1);
    EXPECT_EQ(Menu.m_iNewProfileSlot, -1);
    EXPECT_EQ(Menu.m_bPressLatch, 1) << "the click that opened the page";

    Menu.m_bPressLatch = 0;
    Act(8);   // BOB
    std::vector<strItemRow> chosen = idle;
    chosen.push_back({10, T(">M07"), 540 * SX, RowY(6), true, 0, false});
    chosen.push_back({11, T(">M06"), 780 * SX, RowY(6), true, 0, false});
    EXPECT_EQ(Items(), chosen);
    EXPECT_EQ(Menu.m_iProfileRow, 6);
    EXPECT_EQ(Menu.m_iDeleteRow, -1);
    EXPECT_EQ(Menu.m_bPressLatch, 1);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_NONE) << "rebuilt at once";

    Menu.m_bPressLatch = 0;
    Act(11);
    std::vector<strItemRow> asked = idle;
    asked.push_back({10, " ", 800 * SX, RowY(6), true, -1, false});
    asked.push_back({11, T(">M06"), 780 * SX, RowY(6), true, 0, false});
    asked.push_back({12, T(">MYes"), 600 * SX, RowY(7), true, 0, false});
    asked.push_back({13, T(">MNo"), 860 * SX, RowY(7), true, 0, false});
    EXPECT_EQ(Items(), asked);
    EXPECT_EQ(Menu.m_iProfileRow, 6) << "kept by the deletion question";
    EXPECT_EQ(Menu.m_iDeleteRow, 6);
    EXPECT_EQ(Menu.m_bPressLatch, 1);

    Act(13);   // no
    EXPECT_EQ(Menu.m_iProfileRow, -1);
    EXPECT_EQ(Menu.m_iDeleteRow, -1);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_PROFILES);
    MenuUpdate();
    EXPECT_EQ(Items(), idle);
    EXPECT_TRUE(ProfileMgr.m_Profiles[6].bUsed) << "no deletes nothing";

    // A free row does nothing; the row actions do nothing without their row.
    for (int32_t id : {2, 10, 11, 12, 13}) {
        Rebuild();
        for (int i = 0; i < 4; ++i)   // ids 10 to 13 to click
            Menu.AddItem(MENU_BUTTON, "x", 0, 0, 1, false, 0, false, false, 1, 0, 0);
        Menu.m_bPressLatch = 0;
        Act(id);
        EXPECT_EQ(Menu.m_iItemCount, 14) << id;
        EXPECT_EQ(Menu.m_iRequestedPage, PAGE_NONE) << id;
        EXPECT_EQ(Menu.m_bPressLatch, 0) << id;
        EXPECT_FALSE(ProfileMgr.m_bSelected) << id;
        EXPECT_TRUE(ProfileMgr.m_Profiles[6].bUsed) << id;
    }
}

// ">M07" (and the blank the deletion question puts in its place, id 10 too)
// makes the row's profile current, saves it and asks for the main menu.
// ">MYes" deletes it: its file goes and the row shows a blank again.
TEST_F(MenuProfilesPage, ChoosingAndDeletingProfiles)
{
    Use(2, "ANNA");
    Use(5, "BOB");
    for (const bool viaQuestion : {false, true}) {
        Menu.Off();
        ProfileMgr.Select(-1);
        fs::remove(UserFile(5));
        Menu.On(PAGE_MAIN);
        MenuUpdate();
        ASSERT_EQ(Menu.m_iPage, PAGE_PROFILES);
        Act(7);   // BOB
        if (viaQuestion)
            Act(11);
        Menu.m_bPressLatch = 0;
        Act(10);
        EXPECT_TRUE(ProfileMgr.m_bSelected) << viaQuestion;
        EXPECT_EQ(ProfileMgr.m_CurrentIndex, 5) << viaQuestion;
        EXPECT_EQ(Menu.m_bPressLatch, 1);
        EXPECT_EQ(Menu.m_iRequestedPage, PAGE_MAIN) << viaQuestion;
        const std::string bytes = testsupport::ReadWholeFile(UserFile(5));
        ASSERT_EQ(bytes.size(), 4 + PROFILE_RECORD_BYTES) << viaQuestion;
        EXPECT_EQ(GetI32(reinterpret_cast<const uint8_t*>(bytes.data())), PROFILE_VERSION);
        EXPECT_EQ(bytes.substr(4, 5), std::string("\x01"
                                                  "BOB\0",
                                                  5))
            << "used flag at 4, name at 5";
        MenuUpdate();
        EXPECT_EQ(Menu.m_iPage, PAGE_MAIN) << "a profile is chosen: no redirection";
    }

    Menu.Off();
    ProfileMgr.Select(-1);
    Menu.On(PAGE_MAIN);
    MenuUpdate();
    Act(7);
    Act(11);
    Menu.m_bPressLatch = 0;
    Act(12);   // yes
    EXPECT_FALSE(ProfileMgr.m_Profiles[5].bUsed);
    EXPECT_FALSE(fs::exists(UserFile(5)));
    EXPECT_TRUE(ProfileMgr.m_Profiles[2].bUsed);
    EXPECT_EQ(Menu.m_bPressLatch, 1);
    EXPECT_EQ(Menu.m_iProfileRow, -1);
    EXPECT_EQ(Menu.m_iDeleteRow, -1);
    MenuUpdate();
    ASSERT_NE(Menu.FindItem(7), nullptr);
    EXPECT_STREQ(Menu.FindItem(7)->m_szText, " ");
    EXPECT_EQ(Menu.FindItem(7)->m_iBox, -1);
    EXPECT_EQ(Menu.m_iItemCount, 10);

    // The freed slot takes the next new profile (slots 0 and 1 are taken).
    Use(0, "A");
    Use(1, "B");
    Rebuild();
    Act(1);
    EXPECT_EQ(Menu.m_iNewProfileSlot, 3);
    Use(3, "C");
    Use(4, "D");
    Rebuild();
    Act(1);
    EXPECT_EQ(Menu.m_iNewProfileSlot, 5);
}

// ">M08" starts typing into the first free slot; all eight used, it does
// nothing. Names take upper-case letters, digits, blanks, "-", "." and "\",
// 19 characters at most. Enter with a name creates the profile and writes its
// file; with none it creates nothing. Either way the list comes back.
TEST_F(MenuProfilesPage, TypingAProfileName)
{
    for (int slot = 0; slot < MAX_PROFILES; ++slot)
        Use(slot, "P");
    Rebuild();
    Menu.m_bPressLatch = 0;
    Act(1);
    EXPECT_EQ(Menu.m_iNewProfileSlot, -1) << "all eight used";
    EXPECT_EQ(Menu.m_bPressLatch, 0);
    for (int slot = 0; slot < MAX_PROFILES; ++slot)
        ProfileMgr.Reset(slot);
    Use(0, "OLD");
    Rebuild();

    Act(2);   // a row chosen first is forgotten
    Act(1);
    EXPECT_EQ(Menu.m_iNewProfileSlot, 1);
    EXPECT_EQ(Menu.m_iNewProfileCaret, 0);
    EXPECT_EQ(Menu.m_iProfileRow, -1);

    // Refused: a letter's lower-case code (numpad), F1, ";", "=", "/", Tab.
    for (uint32_t key : {97u, 112u, 186u, 187u, 191u, 9u})
        Menu.OnKey(key);
    EXPECT_STREQ(Menu.m_szNewProfile, "");
    for (uint32_t key : {uint32_t{'Z'}, uint32_t{'9'}, 32u, 189u, 45u, 190u, 220u, 92u})
        Menu.OnKey(key);
    EXPECT_STREQ(Menu.m_szNewProfile, "Z9 --.\\\\");
    Menu.m_bShift = 1;   // Shift and Caps Lock change nothing here
    Menu.OnKey('Q');
    Menu.m_bShift = 0;
    EXPECT_STREQ(Menu.m_szNewProfile, "Z9 --.\\\\Q");

    // Editing at the caret.
    Menu.OnKey(plat::VK_LEFT);
    Menu.OnKey(plat::VK_LEFT);
    Menu.OnKey(plat::VK_BACK);
    EXPECT_STREQ(Menu.m_szNewProfile, "Z9 --.\\Q");
    Menu.OnKey(plat::VK_DELETE);
    EXPECT_STREQ(Menu.m_szNewProfile, "Z9 --.Q");
    EXPECT_EQ(Menu.m_iNewProfileCaret, 6);
    for (int i = 0; i < 8; ++i)
        Menu.OnKey(plat::VK_LEFT);
    Menu.OnKey(plat::VK_BACK);
    EXPECT_STREQ(Menu.m_szNewProfile, "Z9 --.Q") << "Backspace at 0";
    for (int i = 0; i < 9; ++i)
        Menu.OnKey(plat::VK_RIGHT);
    Menu.OnKey(plat::VK_DELETE);
    EXPECT_STREQ(Menu.m_szNewProfile, "Z9 --.Q") << "Delete at the end";
    EXPECT_EQ(Menu.m_iNewProfileCaret, 7);

    // The 19th character goes in, the 20th not.
    while (std::strlen(Menu.m_szNewProfile) > 0)
        Menu.OnKey(plat::VK_BACK);
    Type("ANNA");
    Menu.OnKey(plat::VK_LEFT);
    Type("BCDEFGHIJKLMNOP");
    EXPECT_EQ(std::string(Menu.m_szNewProfile), "ANNBCDEFGHIJKLMNOPA") << "19 characters";
    Type("X");
    EXPECT_EQ(std::string(Menu.m_szNewProfile), "ANNBCDEFGHIJKLMNOPA") << "the 20th is refused";
    EXPECT_EQ(Menu.m_iNewProfileCaret, 18);

    Menu.OnKey(plat::VK_RETURN);
    EXPECT_TRUE(ProfileMgr.m_Profiles[1].bUsed);
    EXPECT_STREQ(ProfileMgr.m_Profiles[1].szName, "ANNBCDEFGHIJKLMNOPA");
    std::string bytes = testsupport::ReadWholeFile(UserFile(1));
    ASSERT_EQ(bytes.size(), 4 + PROFILE_RECORD_BYTES);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x25\0\0\0", 4)) << "version 37";
    EXPECT_EQ(bytes.substr(4, 21), std::string("\x01"
                                               "ANNBCDEFGHIJKLMNOPA\0",
                                               21));
    EXPECT_EQ(Menu.m_iNewProfileSlot, -1);
    EXPECT_EQ(Menu.m_iNewProfileCaret, 0);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_PROFILES);
    EXPECT_FALSE(ProfileMgr.m_bSelected) << "created, not chosen";
    MenuUpdate();
    EXPECT_STREQ(Menu.FindItem(3)->m_szText, "ANNBCDEFGHIJKLMNOPA");
    EXPECT_EQ(Menu.FindItem(3)->m_iBox, 1);

    // Enter with an empty name creates nothing.
    Act(1);
    EXPECT_EQ(Menu.m_iNewProfileSlot, 2);
    Menu.OnKey(plat::VK_RETURN);
    EXPECT_FALSE(ProfileMgr.m_Profiles[2].bUsed);
    EXPECT_FALSE(fs::exists(UserFile(2)));
    EXPECT_EQ(Menu.m_iNewProfileSlot, -1);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_PROFILES);

    // Keys while no name is typed change nothing.
    MenuUpdate();
    Type("AB");
    EXPECT_STREQ(Menu.m_szNewProfile, "");
}

// While a name is typed: its box and the name with the caret bar, in the
// label colour, size 24; nothing while idle.
TEST_F(MenuProfilesPage, TheTypedNameIsDrawnWithItsCaret)
{
    Menu.m_Buttons[0].m_bCreated = 1;
    std::snprintf(Menu.m_Buttons[0].m_TextureName, RECT_TEXTURE_NAME_CHARS, "menu_button0.tga");
    Menu.m_dwLabelColor = 0xFF123456u;
    Act(1);
    Type("ANNA");
    Menu.OnKey(plat::VK_LEFT);
    m_Recorder->Clear();
    DrawProfilesPage(Menu);
    const auto& calls = m_Recorder->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, EHudCall::Picture);
    EXPECT_EQ(calls[0].name, "menu_button0.tga");
    EXPECT_FLOAT_EQ(calls[0].left, 390 * SX - 26 * SY);
    EXPECT_FLOAT_EQ(calls[0].top, 614 * SY);
    EXPECT_FLOAT_EQ(calls[0].right, 390 * SX + 380 * SY);
    EXPECT_FLOAT_EQ(calls[0].bottom, 654 * SY);
    EXPECT_EQ(calls[1].kind, EHudCall::Text);
    EXPECT_EQ(calls[1].name, "ANN|A");
    EXPECT_FLOAT_EQ(calls[1].left, 398 * SX);
    EXPECT_FLOAT_EQ(calls[1].top, 620 * SY);
    EXPECT_FLOAT_EQ(calls[1].size, 24.0f);
    EXPECT_EQ(calls[1].align, 0);
    EXPECT_EQ(calls[1].colour, 0xFF123456u);

    Menu.OnKey(plat::VK_RETURN);
    MenuUpdate();
    m_Recorder->Clear();
    DrawProfilesPage(Menu);
    EXPECT_TRUE(m_Recorder->Calls().empty());
    Menu.m_Buttons[0].m_bCreated = 0;
    Menu.m_dwLabelColor = MENU_DEFAULT_TEXT_COLOR;
}

} // namespace
