// Steps 1 and 6: the front end to a new game on the sample world; the game
// saved from the in-game menu, quit, started again on the same folders and
// continued from the front end.
#include "tests/player/season/Season.h"
#include "tests/player/FrontEndStart.h"
#include "tests/player/MenuPointer.h"

#include "core/app/App.h"
#include "core/app/Globals.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "tests/StartMenuSetting.h"
#include "tests/TestSupport.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace season {
namespace {

using namespace playtest;

constexpr char PROFILE_TYPED[] = "season";
constexpr char PROFILE[] = "SEASON";   // the profile page keeps names in capitals
constexpr int32_t MONEY_AT_START = 20000;
constexpr char MONEY_AT_START_TEXT[] = "20 000 ";   // the HUD's digit groups, each followed by a blank
constexpr uint32_t MONTH_DAYS[] = {30, 31, 30, 31, 31, 30};   // the six months of the game's year
constexpr int WORLD_LOAD_FRAMES = 90;
constexpr int SETTLE_FRAMES = 2 * SECOND;   // a continued world's vehicles come to rest
constexpr float SAME_PLACE = 0.1f;          // metres between a vehicle saved and continued
constexpr float SAME_HOUR = 0.1f;           // hours of the clock between saved and continued
constexpr float LINKAGE_RISE_MARGIN = 1.5f; // of a linkage's lift: an implement tilts as it rises
constexpr float HITCH_SET_BACK = 0.1f;      // metres a continued game sets a drawbar trailer back from the hook

// A frame drawn as the main loop draws it.
void DrawnFrame()
{
    frametest::HandleMessages(std::chrono::milliseconds(1));
    ASSERT_TRUE(Engine.UpdateFrameTime());
    ASSERT_TRUE(RunFrame());
}

// The world chosen in the menu loaded, its first frames drawn up to the one
// where the fields' cells are read, and drawn on while it fades in from
// black: the fade seen above half, then below it, where the keys act, and
// run out.
void DrawWorldFadingIn()
{
    for (int i = 0; i < WORLD_LOAD_FRAMES && !(Engine.m_bWorldLoaded && !SaveMgr.m_bLoading); ++i)
        ASSERT_NO_FATAL_FAILURE(DrawnFrame());
    ASSERT_TRUE(Engine.m_bWorldLoaded);
    ASSERT_FALSE(SaveMgr.m_bLoading);
    EXPECT_EQ(Menu.m_bOn, 0);
    for (int i = 0; i < WORLD_LOAD_FRAMES && MainGame.m_StartupFrames <= STARTUP_WORLD_READY; ++i)
        ASSERT_NO_FATAL_FAILURE(DrawnFrame());
    ASSERT_GT(MainGame.m_StartupFrames, STARTUP_WORLD_READY);
    float darkest = Panel.m_fFadeTime;
    for (int i = 0; i < int(STARTUP_FADE_HOLD) && darkest <= 0.5f; ++i) {
        ASSERT_NO_FATAL_FAILURE(DrawnFrame());
        darkest = std::max(darkest, Panel.m_fFadeTime);
    }
    EXPECT_GT(darkest, 0.5f) << "the world never faded in from black";
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    ASSERT_LE(Panel.m_fFadeTime, 0.5f);
    // The fade runs down as frames are drawn: on to the clear picture.
    for (int i = 0; i < SECOND && Panel.m_fFadeTime > 0.0f; ++i)
        ASSERT_NO_FATAL_FAILURE(DrawnFrame());
    EXPECT_EQ(Panel.m_fFadeTime, 0.0f);
}

// The texts the HUD draws in one frame, in order.
std::vector<std::string>& HudTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

std::vector<std::string> DrawHudTexts()
{
    HudTexts().clear();
    const uint8_t hud = g_Settings.DrawHUD;
    g_Settings.DrawHUD = 1;
    SetScreenTextHook([](const char* text, uint32_t, float, float, float, bool, bool) { HudTexts().push_back(text); });
    DrawnFrame();
    SetScreenTextHook(nullptr);
    g_Settings.DrawHUD = hud;
    return HudTexts();
}

// The money as the HUD shows it: digit groups of three, each followed by a
// blank from three digits on ("5", "123 ", "1 234 ").
std::string MoneyText(int32_t money)
{
    const std::string digits = std::to_string(money);
    if (digits.size() < 3)
        return digits;
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        text += digits[i];
        if ((digits.size() - i - 1) % 3 == 0)
            text += ' ';
    }
    return text;
}

// The status panel's money and date, as the HUD draws them, are the game's
// money and the calendar's day: the day of the year counted into the six
// months (the day in the month from 1 and the month's name).
void ExpectHudMoneyAndDate(const std::string& moneyText)
{
    uint32_t day = Env.m_dwDayOfYear, month = 0;
    while (month + 1 < std::size(MONTH_DAYS) && day >= MONTH_DAYS[month])
        day -= MONTH_DAYS[month++];
    const std::vector<std::string> texts = DrawHudTexts();
    const auto money = std::find(texts.begin(), texts.end(), moneyText);
    ASSERT_NE(money, texts.end()) << "the HUD shows no money text \"" << moneyText << "\"";
    // The date follows the money: the day, then the month's name.
    ASSERT_GE(texts.end() - money, 3);
    EXPECT_EQ(money[1], std::to_string(day + 1));
    EXPECT_EQ(money[2], EEnv::GetMonthName(month));
}

// The profile picked on the profile page and played: the main menu shows.
void PickProfile()
{
    ExpectPage(PAGE_PROFILES);
    ASSERT_NO_FATAL_FAILURE(Click(PROFILE));
    ASSERT_NO_FATAL_FAILURE(Click(">M07"));
    ExpectPage(PAGE_MAIN);
}

// What a saved game keeps and a continued one must show again.
struct strVehicleState {
    vm::Float3 at;
    std::string rear, front;    // the partners hitched behind and in front
    bool threePoint = false;    // the rear partner hangs on the vehicle's three-point linkage
    bool onLinkage = false;     // the vehicle hangs on a tractor's three-point linkage
    float linkageRise = 0.0f;   // how far that linkage lifts it (metres)
    int32_t lift = LIFT_UNTOUCHED;   // the rear linkage's state
    float hitchGap = 0.0f;      // on a drawbar hitch: metres between the tractor's hook and the drawbar's eye
    float headerLiftRise = 0.0f;   // a combine's header: how far the combine's lift raises it (metres)
};

struct strFarmState {
    int32_t money = 0;
    uint32_t dayOfYear = 0, year = 0;
    float hour = 0.0f;
    std::vector<strPlant> field01;
    std::map<std::string, strVehicleState> vehicles;
};

std::string NameOf(HOBJECT object) { return object ? object->szName : ""; }

strFarmState FarmState()
{
    strFarmState s;
    s.money = g_GameState.Money;
    s.dayOfYear = Env.m_dwDayOfYear;
    s.year = Env.m_dwYear;
    s.hour = Env.m_fPora;
    const int field = PlantMgr.FindField("field01");
    EXPECT_GE(field, 0);
    if (field >= 0) {
        const strField& f = PlantMgr.m_Grass[field];
        for (uint32_t i = 0; f.pPlants && i < f.dwPlants; ++i) {
            strPlant cell = f.pPlants[i];
            cell.PlantFlags = PlantFlagsOf(f.pPlants[i]);
            s.field01.push_back(cell);
        }
    }
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot) {
        const strObject& o = Engine.m_hObjects[slot];
        // The traffic's cars and hired workers' machines are the game's, not
        // the farm's: a save keeps none of them.
        if (!o.bActive || !o.hTruck || o.hTruck->hObject != &o || o.bAIVehicle)
            continue;
        const strTruck& t = *o.hTruck;
        strVehicleState& v = s.vehicles[o.szName];
        v.at = o.vPosition;
        v.rear = NameOf(t.hRearPartner);
        v.front = NameOf(t.hFrontPartner);
        v.threePoint = t.m_p3PJoint && t.hRearPartner;
        v.lift = t.LiftState[0];
        const strTruck* tractor = t.hRearPartner ? t.hRearPartner->hTruck : nullptr;
        if (tractor && tractor->m_p3PJoint && tractor->hRearPartner == &o) {
            v.onLinkage = true;
            v.linkageRise = tractor->Wysokosc_Podniesienia3P;
        }
        // A drawbar hitch, seen from either end.
        const HOBJECT self = &Engine.m_hObjects[slot];
        const auto drawbarOf = [](const strTruck* puller) { return puller->m_pHakJoint || puller->m_pDrawbarJoint; };
        const bool towing = t.hRearPartner && drawbarOf(&t);
        const bool towed = tractor && tractor->hRearPartner == self && drawbarOf(tractor);
        if (towing || towed) {
            v.hitchGap = towing ? Distance(HookPoint(self), DrawbarEye(t.hRearPartner))
                                : Distance(HookPoint(t.hRearPartner), DrawbarEye(self));
            Note("[season] %s: the drawbar's eye %.3f m from the hook\n", o.szName, v.hitchGap);
        }
        // A header on a combine's hinge: its lift turns it about the hinge.
        const strTruck* combine = t.hFrontPartner ? t.hFrontPartner->hTruck : nullptr;
        if (t.heder && combine && combine->kombajn && combine->m_pHederJoint) {
            const vm::Float3 hinge = playtest::ModelToWorld(t.hFrontPartner, combine->m_vHederPivot);
            v.headerLiftRise = HorizontalDistance(hinge, o.vPosition) * std::abs(combine->HeaderLiftShown);
            Note("[season] %s: lift %.3f, raised %d, at height %.3f\n", o.szName, combine->HeaderLiftShown,
                 combine->CmdLowerOn, o.vPosition.y);
        }
    }
    return s;
}

void ExpectSameFarm(const strFarmState& continued, const strFarmState& saved)
{
    EXPECT_EQ(continued.money, saved.money);
    EXPECT_EQ(continued.dayOfYear, saved.dayOfYear);
    EXPECT_EQ(continued.year, saved.year);
    EXPECT_NEAR(continued.hour, saved.hour, SAME_HOUR);

    ASSERT_EQ(continued.field01.size(), saved.field01.size());
    size_t differing = 0;
    for (size_t i = 0; i < saved.field01.size(); ++i) {
        const strPlant& a = continued.field01[i];
        const strPlant& b = saved.field01[i];
        const bool same = a.fX == b.fX && a.fZ == b.fZ && a.PlantFlags == b.PlantFlags && a.iCellTag == b.iCellTag;
        if (!same && differing++ < 3)
            ADD_FAILURE() << "field01's cell " << i << " at " << b.fX << ", " << b.fZ << ": saved flags 0x" << std::hex
                          << b.PlantFlags << ", continued 0x" << a.PlantFlags << std::dec;
    }
    EXPECT_EQ(differing, 0u) << "of " << saved.field01.size() << " cells of field01";

    EXPECT_EQ(continued.vehicles.size(), saved.vehicles.size());
    for (const auto& [name, was] : saved.vehicles) {
        SCOPED_TRACE(name);
        const auto found = continued.vehicles.find(name);
        ASSERT_NE(found, continued.vehicles.end());
        const strVehicleState& is = found->second;
        // A saved game keeps no linkage or header lift: a three-point
        // implement or a header is hitched again as the hitch key hitches
        // it, which raises it, and the raise runs while its machine is awake.
        // It stands where it stood, up to the lift's height.
        const float rise = was.onLinkage ? was.linkageRise * LINKAGE_RISE_MARGIN : was.headerLiftRise;
        // A drawbar hitch is made again with the trailer set back behind the
        // hook, and the hitch draws the two together: they stand where they
        // stood up to that and the gap the hitch had.
        const float drawnIn = was.hitchGap > 0.0f ? was.hitchGap + HITCH_SET_BACK : 0.0f;
        EXPECT_LT(std::hypot(is.at.x - was.at.x, is.at.z - was.at.z), SAME_PLACE + drawnIn)
            << "saved at " << was.at.x << ", " << was.at.y << ", " << was.at.z << "; continued at " << is.at.x << ", "
            << is.at.y << ", " << is.at.z;
        EXPECT_LT(std::fabs(is.at.y - was.at.y), SAME_PLACE + rise)
            << "saved at height " << was.at.y << ", continued at " << is.at.y;
        EXPECT_EQ(is.rear, was.rear);
        EXPECT_EQ(is.front, was.front);
        EXPECT_EQ(is.threePoint, was.threePoint);
        if (was.threePoint) {
            EXPECT_TRUE(is.lift == LIFT_RAISING || is.lift == LIFT_RAISED) << "the linkage's state " << is.lift;
        }
    }
}

} // namespace

// The front end as the sample folder opens it: a new profile made by its
// name typed on the keys, picked and played; "Free game" and the world
// ("Europe") start the sample farm, which fades in; the HUD shows the new
// game's money and the calendar's date.
void StartNewGameFromFrontEnd()
{
    ASSERT_NO_FATAL_FAILURE(OpenFrontEnd("Season", WIDTH, HEIGHT, FRAME_TIME, SEED));
    ASSERT_EQ(g_Settings.ScreenWidth, uint32_t(WIDTH));
    ASSERT_EQ(g_Settings.ScreenHeight, uint32_t(HEIGHT));
    // No profile yet: the front end shows the profile page.
    ExpectPage(PAGE_PROFILES);
    ASSERT_NO_FATAL_FAILURE(Click(">M08"));
    sdltest::PushText(PROFILE_TYPED);
    Frames(2);
    EXPECT_STREQ(Menu.m_szNewProfile, PROFILE);
    sdltest::PushKeyPress(sdltest::SC_RETURN);
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(PickProfile());

    // No saved free game yet: "Free game" offers the worlds.
    ASSERT_NO_FATAL_FAILURE(Click(">MMFree"));
    ExpectPage(PAGE_WORLD_CHOICE);
    ASSERT_NO_FATAL_FAILURE(Click(">MEurope"));
    ASSERT_NO_FATAL_FAILURE(DrawWorldFadingIn());
    EXPECT_STREQ(Engine.m_CurrentWorld, "worlds\\land.w");
    EXPECT_EQ(g_GameState.FreePlayFlag, 1);
    EXPECT_EQ(g_GameState.Money, MONEY_AT_START);
    ASSERT_NO_FATAL_FAILURE(ExpectHudMoneyAndDate(MONEY_AT_START_TEXT));
    Trip().moneyAtStart = g_GameState.Money;
    ShootStep(1, "start");
}

// Escape, "Save game" and yes: the save is written after its countdown, and
// the farm as it stands then is what a continued game must show. Escape and
// "Quit" end the run; the game started again on the same folders continues
// the profile's free game from the front end.
void SaveQuitAndContinue()
{
    PressEscape();
    ExpectPage(PAGE_MAIN);
    ASSERT_NO_FATAL_FAILURE(Click(">NT42"));
    ExpectPage(PAGE_SAVE_CONFIRM);
    ASSERT_NO_FATAL_FAILURE(Click(">MYes", 1));
    ASSERT_EQ(SaveMgr.m_bSavePending, 1) << "the save was refused";
    const int countdown = static_cast<int>(SAVE_COUNTDOWN / FRAME_TIME);
    ASSERT_GE(FramesUntil(countdown + SECOND, [] { return SaveMgr.m_bSavePending == 0; }), countdown - SECOND);
    // The save is written in the frame that ends the countdown.
    const strFarmState saved = FarmState();
    ASSERT_FALSE(saved.field01.empty());
    const int32_t profile = ProfileMgr.m_CurrentIndex;
    // The profile's free game: "save<profile><1>.sav" in the per-user "save" folder.
    const std::string save = std::string(g_UserFolder) + "\\save\\save" + std::to_string(profile) + "1.sav";
    EXPECT_TRUE(plat::FileExists(plat::NativePath(save.c_str()).c_str())) << save;

    ASSERT_NO_FATAL_FAILURE(QuitAndStartAgain("Season", WIDTH, HEIGHT, FRAME_TIME, SEED));
    ASSERT_NO_FATAL_FAILURE(PickProfile());
    EXPECT_EQ(ProfileMgr.m_CurrentIndex, profile);
    // The profile's free game is saved: "Free game" offers to continue it.
    ASSERT_NO_FATAL_FAILURE(Click(">MMFree"));
    ExpectPage(PAGE_FREE_START);
    testsupport::CFileMark log("!console.txt");
    ASSERT_NO_FATAL_FAILURE(Click(">M05"));
    ASSERT_NO_FATAL_FAILURE(DrawWorldFadingIn());
    EXPECT_TRUE(testsupport::HasLine(log.Since(), "Saved game loaded."));
    Frames(SETTLE_FRAMES);
    ExpectSameFarm(FarmState(), saved);
    ASSERT_NO_FATAL_FAILURE(ExpectHudMoneyAndDate(MoneyText(saved.money)));
    ShootStep(6, "continued");
    CloseFrontEnd();
}

} // namespace season
