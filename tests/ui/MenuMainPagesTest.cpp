// The front-end pages without a device: their items (ids, texts, places and
// states), their actions, and the start of a new game. The texts come from
// test keys (">KEY=text": a replaced key keeps no leading blank); places
// are reference units times the recorder's 1280 x 720 scales.
#include "audio/SoundMgr.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/engine/StandInCalls.h"
#include "multiplayer/Multi.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "tests/TextKeysScope.h"
#include "tests/ui/HintText.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pixels per reference unit, across and down. Items() divides the menu's pixel places by these,
// while the check box test multiplies its expected units by them.
constexpr float SX = CHudRecorder::SX;
constexpr float SY = CHudRecorder::SY;

// An item as the tests compare it: place in reference units.
struct strItem {
    // The ids are what Act() takes and what the case tables refer to, so a page that gains or
    // loses an item in the middle shifts every later id and the tables with it.
    int32_t id;
    int32_t type;
    std::string text;
    float x, y;
    bool centred;
    // -1 stands for an item without a box; labels and the host check box text on these pages have
    // it.
    int32_t box;
    float fraction;
    bool disabled;
    // Memberwise, so x and y are compared exactly. That suits a list compared with its own
    // rebuild; against typed-in places the test blanks x and y here and compares them with a float
    // tolerance instead.
    bool operator==(const strItem&) const = default;
};

// GoogleTest prints a failed comparison through this operator, for single items and for the
// elements of a vector. It has to stay in the same namespace as strItem to be found.
std::ostream& operator<<(std::ostream& out, const strItem& i)
{
    return out << "{" << i.id << " t" << i.type << " '" << i.text << "' (" << i.x << ", " << i.y << ") c"
               << i.centred << " b" << i.box << " f" << i.fraction << " d" << i.disabled << "}";
}

constexpr int32_t L = MENU_LABEL;
constexpr int32_t B = MENU_BUTTON;

// The pages read and write global objects, so the fixture brings those globals to a known
// front-end state before each test and puts back the settings, game state and user folder
// afterwards. A test that touches another global must undo it itself.
class MenuMainPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whole copies, because the tests change several members of both structures, such as
        // FruitWorldPresent, Difficulty, runworld, Money and FreePlayFlag. TearDown writes the
        // copies back.
        m_Settings = g_Settings;
        m_GameState = g_GameState;
        std::memcpy(m_UserFolder, g_UserFolder, sizeof(g_UserFolder));
        g_UserFolder[0] = 0;   // the saves are the game folder's
        // Held by pointer so that its life begins here and ends in TearDown, after the menu has
        // been switched off, and not with the fixture object.
        m_Recorder = std::make_unique<CHudRecorder>();
        // The pages join some of these texts: "Career" and "start" become "Career: start", and
        // "Free", "start" and "Alps" become "Free: start (Alps)". The full stop in ">NT42" is
        // deliberate: the main menu shows the text without it, and the save hint puts ": Done." in
        // its place.
        m_Keys.Add({">MMResume=Resume", ">MMCareer=Career", ">MMFree=Free", ">MMStart=start",
                    ">NT42=Save the farm.", ">MOK=Done", ">MI05=Multi", ">MOGOptions=Options",
                    ">MOVideo=Video", ">MOAudio=Audio", ">MOKeys=Keys", ">MMQuit=Quit", ">MMQuitSure=Sure?",
                    ">MYes=Yes", ">MNo=No", ">NT43=Save now?", ">NT44=Quit now?", ">M01=Go on",
                    ">M20=Warning one", ">M21=Warning two", ">M05=Go on free", ">MAlps=Alps",
                    ">MEurope=Europe", ">MFruit=Fruit", ">MI02=Host", ">MChFree=World, free",
                    ">MChCarr=World, career", ">MI06=LAN", ">MI07=Internet"});
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        Engine.m_bScriptedCamera = 0;
        Engine.m_bQuit = 0;
        Engine.m_WorldToStart[0] = 0;
        Engine.m_FrameTime = 1.0f / 30.0f;
        Multi.m_bMultiOn = Multi.m_bHost = 0;
        // The helpers below use fixed save file names that take no profile index, so the tests
        // stay with profile 0. Its name is the one the hosting tests expect as the server name.
        ProfileMgr.m_bSelected = true;
        ProfileMgr.m_CurrentIndex = 0;
        std::snprintf(ProfileMgr.m_pCurrentProfile->szName, sizeof(ProfileMgr.m_pCurrentProfile->szName), "ANNA");
        g_GameState.FreePlayFlag = 0;
        g_GameState.GameFailed = 0;
        g_Settings.FruitWorldPresent = 1;
        SaveMgr.m_bSavePending = 0;
        ClearHint();
        ClearStandInCalls();
        // Whether a save exists decides where Career and Free lead, so a file left in the folder
        // would change the results.
        RemoveSaves();
    }
    void TearDown() override
    {
        // The menu goes off first, while the recorder still exists; the recorder is released
        // further down.
        Menu.Off();
        RemoveSaves();
        Engine.m_bWorldLoaded = 0;
        Engine.m_bQuit = 0;
        Engine.m_WorldToStart[0] = 0;
        Multi.m_bMultiOn = Multi.m_bHost = 0;
        SaveMgr.m_bSavePending = 0;
        SaveMgr.m_fCountdown = 0.0f;
        ClearHint();
        ClearStandInCalls();
        m_Recorder.reset();
        // Restored near the end, so that nothing the calls above do to the game state or settings
        // can outlast the test.
        g_GameState = m_GameState;
        g_Settings = m_Settings;
        std::memcpy(g_UserFolder, m_UserFolder, sizeof(g_UserFolder));
    }
    // The slot's saved game of the mode: version 38 and the mode, as a save
    // begins.
    static std::string SavePath(int32_t mode)
    {
        // The mode is the last digit: 0, the career, gives save\save00.sav and 1, the free game,
        // gives save\save01.sav, each turned into the platform's own path form.
        return plat::NativePath(("save\\save0" + std::to_string(mode) + ".sav").c_str());
    }
    static void WriteSave(int32_t mode)
    {
        // The brace list keeps the zero bytes, where a string literal would end at the first one.
        // It forms two little-endian 32-bit numbers; the cast is needed because a brace list does
        // not allow narrowing a variable to char.
        const std::string bytes{38, 0, 0, 0, static_cast<char>(mode), 0, 0, 0};
        testsupport::WriteWholeFile(SavePath(mode), bytes);
    }
    static void RemoveSaves()
    {
        for (int32_t mode : {0, 1})
            plat::RemoveFile(SavePath(mode).c_str());
    }
    static bool SaveExists(int32_t mode) { return plat::FileExists(SavePath(mode).c_str()); }
    // The open page's items in the order they were added, with places turned back from pixels into
    // reference units. With no items the result is an empty vector.
    static std::vector<strItem> Items()
    {
        std::vector<strItem> items;
        // The menu's list runs from the newest item to the oldest, so each one is inserted at the
        // front to bring id 0 first.
        for (const EMenuItem* i = Menu.m_pItems; i; i = i->m_pNext)
            items.insert(items.begin(), strItem{i->m_iId, i->m_iType, i->m_szText, i->m_fX / SX, i->m_fY / SY,
                                                i->m_bCentred != 0, i->m_iBox, i->m_fBoxFraction,
                                                i->m_bDisabled != 0});
        return items;
    }
    // The page's action for the item with this id.
    static void Act(int32_t id)
    {
        // Hovering the item stands in for the mouse: DoAction works on the hovered item. The item
        // is looked up afresh on each call, since a rebuilt page may have replaced it.
        Menu.m_pHovered = Menu.FindItem(id);
        // This leaves only Act, not the calling test: an unknown id is reported as a failure,
        // DoAction is skipped and the test goes on to its own checks.
        ASSERT_NE(Menu.m_pHovered, nullptr) << id;
        Menu.DoAction();
    }
    static int StandInCalls(const char* name, const char* text)
    {
        int calls = 0;
        for (int i = 0; i < StandInCallCount(); ++i)
            calls += std::string(StandInCallName(i)) == name && std::string(StandInCallText(i)) == text;
        return calls;
    }

    strEngineSettings m_Settings;
    strGameState m_GameState;
    char m_UserFolder[sizeof(g_UserFolder)] = {};
    std::unique_ptr<CHudRecorder> m_Recorder;
    // A member and not a local of SetUp, so the keys outlive every page a test opens and are still
    // there while TearDown runs.
    testsupport::CTextKeysScope m_Keys;
};

// Every page's items in id order, in the states the page is built in.
TEST_F(MenuMainPages, ItemsOfThePages)
{
    // Eight rows 48 units apart, from 280 down to 280 + 7 x 48 = 616. Only the first two texts,
    // the second item's box and the disabled state of items 1 and 2 depend on the game's state.
    auto mainMenu = [](const char* first, const char* second, int32_t secondBox, bool saveOff, bool multiOff) {
        return std::vector<strItem>{
            {0, B, first, 80, 280, false, 0, 1, false},    {1, B, second, 80, 328, false, secondBox, 1, saveOff},
            {2, B, "Multi", 80, 376, false, 2, 1, multiOff}, {3, B, "Options", 80, 424, false, 2, 1, false},
            {4, B, "Video", 80, 472, false, 2, 1, false},    {5, B, "Audio", 80, 520, false, 2, 1, false},
            {6, B, "Keys", 80, 568, false, 2, 1, false},     {7, B, "Quit", 80, 616, false, 4, 1, false},
        };
    };
    // The parameter d is the distance of Yes and No from the centre at 512: 160 puts them at 352
    // and 672, 140 at 372 and 652. The question has id 3 because it is added last, though it
    // stands between the title and the buttons.
    auto confirm = [](const char* question, float d) {
        return std::vector<strItem>{
            {0, L, "Sure?", 512, 260, true, -1, 1, false},
            {1, B, "Yes", 512 - d, 380, true, 1, 1, false},
            {2, B, "No", 512 + d, 380, true, 1, 1, false},
            {3, L, question, 512, 308, true, -1, 1, false},
        };
    };
    auto freeStart = [](bool fruit) {
        // The host row lies 60 units below the last world shown: 424 + 60 = 484 with the fruit
        // world, 376 + 60 = 436 without it.
        const float box = fruit ? 484.0f : 436.0f;
        // Without the fruit world a blank label takes id 5, so the host item keeps id 6 either
        // way. The blanks before "Host" keep the word clear of the check box, which is placed at
        // the same x.
        return std::vector<strItem>{
            {0, B, "Go on free", 512, 196, true, 0, 2, false},
            {1, L, "Warning one", 512, 244, true, -1, 1, false},
            {2, L, "Warning two", 512, 280, true, -1, 1, false},
            {3, B, "Free: start (Alps)", 512, 328, true, 0, 2, false},
            {4, B, "Free: start (Europe)", 512, 376, true, 0, 2, false},
            fruit ? strItem{5, B, "Free: start (Fruit)", 512, 424, true, 0, 2, false}
                  : strItem{5, L, " ", 512, 424, true, -1, 1, false},
            {6, B, "       Host", 512, box, false, -1, 1.6f, false},
        };
    };
    // Rows are 43.2 units apart, 301.6, 344.8, 388 and 431.2, with the title one and a half rows
    // above the first. Here the host row stays at 431.2 even when the fruit world is absent,
    // unlike on the free start page.
    auto worldChoice = [](const char* title, bool fruit) {
        return std::vector<strItem>{
            {0, L, title, 512, 236.8f, true, -1, 1, false},
            {1, B, "Alps", 512, 301.6f, true, 0, 1.6f, false},
            {2, B, "Europe", 512, 344.8f, true, 0, 1.6f, false},
            fruit ? strItem{3, B, "Fruit", 512, 388, true, 0, 1.6f, false}
                  : strItem{3, L, " ", 512, 388, true, -1, 1, false},
            {4, B, "       Host", 512, 431.2f, false, -1, 1.6f, false},
        };
    };
    struct Case {
        const char* what;
        int32_t page;
        bool world, multi, host, fruit;
        int32_t freePlay;
        std::vector<strItem> items;
        float hostBoxY;   // 0: no check box
    };
    // In a world the multiplayer item is disabled in every case. Saving is disabled only for a
    // guest, that is with multiplayer on and this machine not the host.
    const Case cases[] = {
        {"main, front end", PAGE_MAIN, false, false, false, true, 0, mainMenu("Career", "Free", 1, false, false), 0},
        {"main, in a world", PAGE_MAIN, true, false, false, true, 0,
         mainMenu("Resume", "Save the farm", 0, false, true), 0},
        {"main, hosting", PAGE_MAIN, true, true, true, true, 0, mainMenu("Resume", "Save the farm", 0, false, true),
         0},
        {"main, as a guest", PAGE_MAIN, true, true, false, true, 0,
         mainMenu("Resume", "Save the farm", 0, true, true), 0},
        {"quit", PAGE_QUIT_CONFIRM, false, false, false, true, 0, confirm("Quit now?", 160), 0},
        {"save", PAGE_SAVE_CONFIRM, true, false, false, true, 0, confirm("Save now?", 140), 0},
        {"career",
         PAGE_CAREER_START,
         false,
         false,
         false,
         true,
         0,
         {{0, B, "Go on", 512, 280, true, 0, 2, false},
          {1, L, "Warning one", 512, 376, true, -1, 1, false},
          {2, L, "Warning two", 512, 412, true, -1, 1, false},
          {3, B, "Career: start", 512, 460, true, 0, 2, false}},
         0},
        {"free, fruit world", PAGE_FREE_START, false, false, false, true, 1, freeStart(true), 484},
        {"free, no fruit world", PAGE_FREE_START, false, false, false, false, 1, freeStart(false), 436},
        {"world choice, free", PAGE_WORLD_CHOICE, false, false, false, true, 1, worldChoice("World, free", true),
         431.2f},
        {"world choice, career, no fruit world", PAGE_WORLD_CHOICE, false, false, false, false, 0,
         worldChoice("World, career", false), 431.2f},
        {"multiplayer",
         PAGE_MULTIPLAYER,
         false,
         false,
         false,
         true,
         0,
         {{0, L, "Multi", 512, 260, true, -1, 1, false},
          {1, B, "LAN", 512, 332, true, 1, 1.6f, false},
          {2, B, "Internet", 512, 380, true, 1, 1.6f, false}},
         0},
    };
    for (const Case& c : cases) {
        // All of this has to be set before the page opens, because the items' texts and disabled
        // states are fixed when the page is built.
        Engine.m_bWorldLoaded = c.world ? 1 : 0;
        Multi.m_bMultiOn = c.multi ? 1 : 0;
        Multi.m_bHost = c.host ? 1 : 0;
        g_Settings.FruitWorldPresent = c.fruit ? 1 : 0;
        g_GameState.FreePlayFlag = c.freePlay;
        // Cleared so that a check box place left by an earlier case cannot pass for one set by
        // this page.
        Menu.m_fHostBoxX = Menu.m_fHostBoxY = 0.0f;
        OpenMenuPage(c.page);
        const std::vector<strItem> items = Items();
        // Stops the test on a different count, as the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(items.size(), c.items.size()) << c.what;
        for (size_t i = 0; i < items.size(); ++i) {
            const strItem& a = items[i];
            const strItem& e = c.items[i];
            // Places are blanked on both sides and checked separately: a value such as 236.8 that
            // was multiplied by the scale and divided again may differ in its last bit.
            EXPECT_EQ((strItem{a.id, a.type, a.text, 0, 0, a.centred, a.box, a.fraction, a.disabled}),
                      (strItem{e.id, e.type, e.text, 0, 0, e.centred, e.box, e.fraction, e.disabled}))
                << c.what;
            EXPECT_FLOAT_EQ(a.x, e.x) << c.what << " " << e.id;
            EXPECT_FLOAT_EQ(a.y, e.y) << c.what << " " << e.id;
        }
        if (c.hostBoxY > 0.0f) {
            EXPECT_FLOAT_EQ(Menu.m_fHostBoxX, 512.0f * SX) << c.what;
            EXPECT_FLOAT_EQ(Menu.m_fHostBoxY, c.hostBoxY * SY) << c.what;
        }
        // A rebuild gives the same items.
        Menu.m_iRequestedPage = c.page;
        // Built over the items already there, the page must come out the same, so neither doubled
        // nor left-over items would pass.
        Menu.m_bClearOnBuild = 1;
        Menu.BuildPage();
        // Exact equality is right here, places included: both lists come from the same calculation
        // on the same values.
        EXPECT_EQ(Items(), items) << c.what;
        Menu.Off();
    }
}

// Where each item leads: the page requested, the menu closed, the quit.
TEST_F(MenuMainPages, ActionsLeadToTheirPages)
{
    struct Case {
        const char* what;
        int32_t page;
        bool world;
        int32_t freePlay;     // the mode whose save exists; -1 none
        int32_t id;
        int32_t requested;    // PAGE_NONE with the menu closed
        // Compared only for the Career and Free items of the front-end main menu; in the other
        // rows the value is a filler.
        int32_t freePlayAfter;
        bool quit;
    };
    // Free looks for a save of its own mode: with only a career save it still leads to the world
    // choice. Confirming a save is missing from the table because it has a test of its own below.
    const Case cases[] = {
        {"career with a save", PAGE_MAIN, false, 0, 0, PAGE_CAREER_START, 0, false},
        {"free with a save", PAGE_MAIN, false, 1, 1, PAGE_FREE_START, 1, false},
        {"free without a save", PAGE_MAIN, false, -1, 1, PAGE_WORLD_CHOICE, 1, false},
        {"free, only a career save", PAGE_MAIN, false, 0, 1, PAGE_WORLD_CHOICE, 1, false},
        {"multiplayer", PAGE_MAIN, false, -1, 2, PAGE_MULTIPLAYER, 0, false},
        {"game options", PAGE_MAIN, false, -1, 3, PAGE_GAME_OPTIONS, 0, false},
        {"video", PAGE_MAIN, false, -1, 4, PAGE_VIDEO, 0, false},
        {"audio", PAGE_MAIN, false, -1, 5, PAGE_AUDIO, 0, false},
        {"keys", PAGE_MAIN, false, -1, 6, PAGE_KEYS, 0, false},
        {"quit", PAGE_MAIN, false, -1, 7, PAGE_QUIT_CONFIRM, 0, false},
        {"resume", PAGE_MAIN, true, -1, 0, PAGE_NONE, 0, false},
        {"save", PAGE_MAIN, true, -1, 1, PAGE_SAVE_CONFIRM, 0, false},
        {"quit: yes", PAGE_QUIT_CONFIRM, false, -1, 1, PAGE_NONE, 0, true},
        {"quit: no", PAGE_QUIT_CONFIRM, false, -1, 2, PAGE_MAIN, 0, false},
        {"save: no", PAGE_SAVE_CONFIRM, true, -1, 2, PAGE_MAIN, 0, false},
        {"LAN", PAGE_MULTIPLAYER, false, -1, 1, PAGE_SERVERS_LAN, 0, false},
        {"internet", PAGE_MULTIPLAYER, false, -1, 2, PAGE_SERVERS_INTERNET, 0, false},
    };
    for (const Case& c : cases) {
        RemoveSaves();
        if (c.freePlay >= 0)
            WriteSave(c.freePlay);
        Engine.m_bWorldLoaded = c.world ? 1 : 0;
        Engine.m_bQuit = 0;
        // 7 is neither mode, so a 0 or 1 afterwards proves that the action wrote the flag: "career
        // with a save" takes it from 7 to 0.
        g_GameState.FreePlayFlag = 7;
        OpenMenuPage(c.page);
        Act(c.id);
        // The menu may be off only where no page follows, as with resume and the confirmed quit.
        EXPECT_EQ(Menu.m_bOn, c.requested != PAGE_NONE ? 1 : 0) << c.what;
        // The request is still waiting at this point, since only MenuUpdate, which is not called
        // here, would carry it out.
        EXPECT_EQ(Menu.m_iRequestedPage, c.requested) << c.what;
        if (c.page == PAGE_MAIN && !c.world && c.id < 2) {
            EXPECT_EQ(g_GameState.FreePlayFlag, c.freePlayAfter) << c.what;
        }
        EXPECT_EQ(Engine.m_bQuit, c.quit ? 1 : 0) << c.what;
        // None of these items may ask for a world, not even Career when a save exists, which must
        // stop at its start page first.
        EXPECT_EQ(Engine.m_WorldToStart[0], 0) << c.what;
        Menu.Off();
    }
}

// Starting a game: the world each item requests, the save deleted first
// where the item starts anew, the host check box starting the server under
// the profile's name.
TEST_F(MenuMainPages, StartingAGame)
{
    struct Case {
        const char* what;
        int32_t page;
        // -1 means the career mode with no save written.
        int32_t mode;   // FreePlayFlag, the slot's save written for it
        int32_t id;
        bool host;
        const char* world;
        bool saveDeleted;
    };
    // The world choice rows have a save on disk too, to show that this page leaves it alone; only
    // the new game items of the two start pages delete it.
    const Case cases[] = {
        {"career without a save", PAGE_MAIN, -1, 0, false, "worlds\\land.w", false},
        {"new career", PAGE_CAREER_START, 0, 3, false, "worlds\\land.w", true},
        {"new free game (alps)", PAGE_FREE_START, 1, 3, false, "worlds\\alps.w", true},
        {"new free game (land)", PAGE_FREE_START, 1, 4, true, "worlds\\land.w", true},
        {"new free game (fruit)", PAGE_FREE_START, 1, 5, false, "worlds\\fruit.w", true},
        {"world choice: alps", PAGE_WORLD_CHOICE, 1, 1, true, "worlds\\alps.w", false},
        {"world choice: land", PAGE_WORLD_CHOICE, 1, 2, false, "worlds\\land.w", false},
        {"world choice: fruit", PAGE_WORLD_CHOICE, 1, 3, false, "worlds\\fruit.w", false},
    };
    for (const Case& c : cases) {
        RemoveSaves();
        g_GameState.FreePlayFlag = c.mode < 0 ? 0 : c.mode;
        if (c.mode >= 0)
            WriteSave(c.mode);
        Engine.m_WorldToStart[0] = 0;
        ClearStandInCalls();
        Multi.m_bMultiOn = Multi.m_bHost = 0;
        // Emptied so that the name found afterwards can only come from this start.
        Multi.m_szServerName[0] = 0;
        OpenMenuPage(c.page);
        // Set directly, after the page is open, and not by acting on the check box, which the next
        // test covers.
        Menu.m_bHostGame = c.host ? 1 : 0;
        Act(c.id);
        EXPECT_EQ(Menu.m_bOn, 0) << c.what;
        EXPECT_STREQ(Engine.m_WorldToStart, c.world) << c.what;
        if (c.mode >= 0) {
            EXPECT_EQ(SaveExists(c.mode), !c.saveDeleted) << c.what;
        }
        // Hosting: multiplayer on as host under the profile's name.
        EXPECT_EQ(Multi.m_bMultiOn && Multi.m_bHost && std::strcmp(Multi.m_szServerName, "ANNA") == 0, c.host)
            << c.what;
    }
}

// The host check box: its page is built again at once, without its fade-in,
// the box ticked, the box and its text in place.
TEST_F(MenuMainPages, TheHostCheckBoxRebuildsItsPage)
{
    for (auto [page, id] : {std::pair{PAGE_FREE_START, 6}, std::pair{PAGE_WORLD_CHOICE, 4}}) {
        OpenMenuPage(page);
        const std::vector<strItem> before = Items();
        // Halfway through the fade-in, so the 1.0 expected below shows that the rebuild set the
        // timer to its end and did not merely leave it.
        Menu.m_fPageTimer = 0.5f;
        Act(id);
        EXPECT_EQ(Menu.m_bHostGame, 1) << page;
        EXPECT_EQ(Menu.m_iPage, page);
        // Nothing is left waiting: the rebuild happens inside the action, without a MenuUpdate.
        EXPECT_EQ(Menu.m_iRequestedPage, PAGE_NONE) << page;
        EXPECT_EQ(Menu.m_fPageTimer, 1.0f) << page;
        // The tick is kept in m_bHostGame and not in the items, so the list is the same ticked or
        // not.
        EXPECT_EQ(Items(), before) << page;
        Act(id);
        EXPECT_EQ(Menu.m_bHostGame, 0) << page;
        Menu.Off();
    }
}

// A new game resets the game state and requests the world; in a world it
// does nothing.
TEST_F(MenuMainPages, StartNewGameResetsTheGameState)
{
    // Gives each value something other than what a new game should leave, such as 5 for the 20000
    // of money, so that a reset that is skipped shows up.
    auto dirty = [] {
        g_GameState.GameFailed = 1;
        g_GameState.Cvt = g_GameState.CvtValue = g_GameState.CvtSwitch2 = g_GameState.Byte36 = 1;
        g_GameState.WeatherStationOwned = 1;
        g_GameState.Money = 5;
        g_GameState.Loan = 9000;
        g_Settings.Difficulty = 2;
        SaveMgr.m_bLoading = SaveMgr.m_bWorldFromSave = SaveMgr.m_bSavePending = 1;
        MainGame.m_StartupFrames = 77;
        MainGame.m_bMenuWorld = 1;
        GameAI::Set("menu_test_variable", nullptr);
        TaskNews::Add("Plough the north field");
        Engine.m_WorldToStart[0] = 0;
    };
    std::snprintf(g_Settings.runworld, sizeof(g_Settings.runworld), "worlds\\test.w");
    struct Case {
        int32_t world;
        const char* file;
    };
    // 0 to 2 name the built-in worlds; a number outside that range, tested on both sides with 3
    // and -1, takes the world file from the settings.
    for (const Case& c : {Case{0, "worlds\\alps.w"}, Case{1, "worlds\\land.w"}, Case{2, "worlds\\fruit.w"},
                          Case{3, "worlds\\test.w"}, Case{-1, "worlds\\test.w"}}) {
        // Needed in every pass, because the previous start has already reset these values.
        dirty();
        OpenMenuPage(PAGE_WORLD_CHOICE);
        Menu.StartNewGame(c.world);
        EXPECT_EQ(Menu.m_bOn, 0);
        EXPECT_STREQ(Engine.m_WorldToStart, c.file) << c.world;
        EXPECT_EQ(g_GameState.GameFailed, 0);
        // Each was set to 1, so any one that is not cleared keeps the sum above zero.
        EXPECT_EQ(g_GameState.Cvt + g_GameState.CvtValue + g_GameState.CvtSwitch2 + g_GameState.Byte36, 0);
        EXPECT_EQ(g_GameState.WeatherStationOwned, 0);
        EXPECT_EQ(g_GameState.Money, 20000);
        EXPECT_EQ(g_GameState.Loan, 0);
        EXPECT_EQ(g_Settings.Difficulty, 0);
        EXPECT_EQ(SaveMgr.m_bLoading + SaveMgr.m_bWorldFromSave + SaveMgr.m_bSavePending, 0);
        EXPECT_EQ(MainGame.m_StartupFrames, 0u);
        EXPECT_EQ(MainGame.m_bMenuWorld, 0);
        EXPECT_FALSE(GameAI::IsSet("menu_test_variable"));
        for (const auto& line : TaskNews::s_News)
            EXPECT_EQ(line[0], 0);
        EXPECT_EQ(SoundMgr.m_pMusicThread, nullptr);
    }

    dirty();
    // The same call now has to leave everything as it was: menu on, no world requested, money
    // still 5 and the variable still set.
    Engine.m_bWorldLoaded = 1;
    OpenMenuPage(PAGE_MAIN);
    Menu.StartNewGame(1);
    EXPECT_EQ(Menu.m_bOn, 1) << "in a world";
    EXPECT_EQ(Engine.m_WorldToStart[0], 0);
    EXPECT_EQ(g_GameState.Money, 5);
    EXPECT_EQ(MainGame.m_bMenuWorld, 1);
    EXPECT_TRUE(GameAI::IsSet("menu_test_variable"));
    // The refused start left these dirty and TearDown does not cover them, so they are cleared
    // here for the tests that follow.
    GameAI::ResetVariables();
    SaveMgr.m_bLoading = SaveMgr.m_bWorldFromSave = 0;
    TaskNews::Reset();
}

// Confirming the save closes the menu; the hint says so only when a save is
// then pending (a failed mission refuses it).
TEST_F(MenuMainPages, SaveConfirmationHintsOnlyAPendingSave)
{
    Engine.m_bWorldLoaded = 1;
    for (bool refused : {false, true}) {
        SaveMgr.m_bSavePending = 0;
        ClearHint();
        OpenMenuPage(PAGE_SAVE_CONFIRM);
        // Set between opening the page and confirming, so the refusal is decided when Yes is
        // chosen and not when the page is built.
        g_GameState.GameFailed = refused ? 1 : 0;
        Act(1);
        EXPECT_EQ(Menu.m_bOn, 0) << refused;
        EXPECT_EQ(SaveMgr.m_bSavePending, refused ? 0 : 1);
        // Made from ">NT42" without its full stop, then ": ", the ">MOK" text and a full stop. A
        // refused save must leave the hint empty.
        EXPECT_EQ(HintText(), refused ? "" : "Save the farm: Done.") << refused;
    }
}

// Continue with a save that opens no world (missing, or of another version):
// the main menu opens again instead of leaving neither menu nor world.
TEST_F(MenuMainPages, AContinueThatLoadsNothingReopensTheMainMenu)
{
    // Version 37 where WriteSave writes 38, and for the career only. The career page thus meets a
    // save of another version, and the free page meets none at all.
    testsupport::WriteWholeFile(SavePath(0), std::string{37, 0, 0, 0, 0, 0, 0, 0});
    for (int32_t page : {int32_t{PAGE_CAREER_START}, int32_t{PAGE_FREE_START}}) {
        g_GameState.FreePlayFlag = page == PAGE_CAREER_START ? 0 : 1;
        OpenMenuPage(page);
        Menu.m_bHostGame = page == PAGE_FREE_START;
        ClearStandInCalls();
        Multi.m_bMultiOn = Multi.m_bHost = 0;
        Multi.m_szServerName[0] = 0;
        // Item 0 is the continue button on both start pages.
        Act(0);
        // On the free page the host box is ticked, and the server is expected to be on under the
        // profile's name even though no world opened.
        EXPECT_EQ(Multi.m_bHost && std::strcmp(Multi.m_szServerName, "ANNA") == 0, page == PAGE_FREE_START);
        EXPECT_EQ(Menu.m_bOn, 1) << page;
        EXPECT_EQ(Menu.m_iRequestedPage, PAGE_MAIN) << page;
        // Carries out the waiting request; only then is the main menu the current page, with items
        // of its own.
        MenuUpdate();
        EXPECT_EQ(Menu.m_iPage, PAGE_MAIN) << page;
        EXPECT_EQ(Menu.m_pItems != nullptr, true);
        Menu.Off();
    }
}

} // namespace
