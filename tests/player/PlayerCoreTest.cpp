// The player object through a world: entry (hero, start point, light,
// home), the per-frame order's gates (sleep, start-up frames, menu key),
// the input dispatcher's HUD and menu keys, the movement radius, the two
// developer modes and the world exit.
#include "tests/player/PlayerTestSupport.h"

#include "core/console/ConsoleTargets.h"
#include "core/input/Mouse.h"
#include "multiplayer/Multi.h"
#include "render/frame/Camera.h"
#include "world/GameAI.h"

namespace {

using namespace playertest;

constexpr int CMD_MENU = 11;
constexpr int CMD_TABLET = 17;
constexpr int CMD_FORWARD = 3;

class PlayerCore : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        Mouse.m_State = strMouseState{};
        AddGround(100.0f);
    }
    void TearDown() override
    {
        g_Settings.Mucha = 0;
        Menu.m_iPage = 0;
        Panel.m_dwGpsPage = 0;
        Panel.m_bPanelsHidden = 0;
        Multi.m_bConsoleLinesShown = 0;
        PlayerWorld::TearDown();
    }
};

TEST(PlayerObject, ANewPlayerPlaysFreelyWithNeutralDrivingFactors)
{
    g_GameState.FreePlayFlag = 0;
    const CPlayer player;
    EXPECT_EQ(g_GameState.FreePlayFlag, 1);
    EXPECT_FLOAT_EQ(player.m_fDrivingFactor1, 1.0f);
    EXPECT_FLOAT_EQ(player.m_fDrivingFactor2, 1.0f);
    for (float statistic : player.m_fStatistics)
        EXPECT_EQ(statistic, 0.0f);
    g_GameState = strGameState{};
}

// The hero stands at the start point looking along it (or at the origin
// without one); the home marker is found (before the hero's mesh is
// finished) or its absence logged.
// The station prices' discount c: the dealer bonus x 0.01, held to 0..1.
TEST(PlayerObject, DealerDiscountIsTheBonusInHundredthsHeldToOne)
{
    const struct {
        float bonus, c;
    } cases[] = {{-10.0f, 0.0f}, {0.0f, 0.0f}, {50.0f, 0.5f}, {99.5f, 0.995f}, {100.0f, 1.0f}, {120.0f, 1.0f}};
    for (const auto& k : cases)
        EXPECT_FLOAT_EQ(DealerDiscountOf(k.bonus), k.c) << k.bonus;
    const float saved = Player.m_fStatistics[SKILL_DEALER];
    Player.m_fStatistics[SKILL_DEALER] = 25.0f;
    EXPECT_FLOAT_EQ(Player.DealerDiscount(), 0.25f);
    Player.m_fStatistics[SKILL_DEALER] = saved;
}

TEST_F(PlayerCore, EnteringTheWorldPutsTheHeroAtTheStartPoint)
{
    struct Case {
        bool marker;
        bool home;
        float yaw;
    };
    for (const Case c : {Case{true, true, 0.6f}, Case{true, false, -1.2f}, Case{false, true, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.marker << c.home << c.yaw);
        const vm::Float3 start{4.0f, 0.0f, -3.0f};
        if (c.marker)
            AddMarker("Game_Start_Point", start, c.yaw);
        HOBJECT home = c.home ? AddMarker("home", {1.0f, 0.0f, 1.0f}) : nullptr;
        plat::RemoveFile("!console.txt");
        EnterWorld();

        HOBJECT hero = Player.m_hObject;
        ASSERT_TRUE(hero);
        EXPECT_EQ(Player.m_hHero, hero);
        EXPECT_STREQ(hero->szName, "hero");
        EXPECT_EQ(hero->dwExtraFlags, 0x80u);
        EXPECT_EQ(hero->dwFlags, 2048u);
        EXPECT_EQ(hero->dwFlags2, 0x18000000u);
        const vm::Float3 expected = c.marker ? start : vm::Float3{0.0f, 0.0f, 0.0f};
        EXPECT_LT(vm::Distance(hero->vPosition, expected), 1e-4f);
        if (c.marker) {
            EXPECT_LT(vm::Distance(Player.m_vPosition, start), 1e-4f);
            EXPECT_NEAR(Mouse.m_State.yaw, c.yaw, 1e-4);
            EXPECT_NEAR(Player.m_LookOrientation.vForward.x, std::sin(c.yaw), 1e-4f);
        }
        EXPECT_EQ(Player.m_hHome, home);
        EXPECT_EQ(Logged("NIE MA HOME"), !c.home);
        // The hero's mesh is finished knowing the home marker.
        EXPECT_EQ(Logged("BRAK Player.Home()"), !c.home);

        HOBJECT light = Player.m_hHeroLight;
        ASSERT_TRUE(light);
        EXPECT_EQ(light->ObjectType, OBJECT_LIGHT);
        EXPECT_FLOAT_EQ(light->vColour.y, 0.9f);
        EXPECT_FLOAT_EQ(light->fLightIntensity[0], 0.5f);
        EXPECT_EQ(light->iLightRange, 4);
        EXPECT_EQ(Player.m_bWorldEntered, 0);

        Player.OnLeaveWorld();
        EXPECT_EQ(hero->bActive, 0);
        EXPECT_EQ(light->bActive, 0);
        EXPECT_EQ(Player.m_hObject, nullptr);
        EXPECT_EQ(Player.m_hHero, nullptr);
        EXPECT_EQ(Player.m_hHome, nullptr);
        EXPECT_EQ(Player.m_hHeroLight, nullptr);
        Engine.DeleteAllObjects();
        AddGround(100.0f);
    }
}

// The world's state is cleared at entry; leaving it restores the field of
// view and clears the failed flag.
TEST_F(PlayerCore, EntryAndExitClearTheWorldsState)
{
    Player.m_bJazda = 1;
    Player.m_fSpeed = 5.0f;
    Player.m_bPathMove = 1;
    Player.m_bSleeping = 1;
    Player.m_fCameraSmoothing = 0.5f;
    Player.m_bMovementRadius = 1;
    g_GameState.GameFailed = 1;
    g_GameState.SpeedRange = 3;
    EnterWorld();
    EXPECT_EQ(Player.m_bJazda, 0);
    EXPECT_EQ(Player.m_fSpeed, 0.0f);
    EXPECT_EQ(Player.m_bPathMove, 0);
    EXPECT_EQ(Player.m_bSleeping, 0);
    EXPECT_EQ(Player.m_fCameraSmoothing, 0.0f);
    EXPECT_EQ(Player.m_bMovementRadius, 0);
    EXPECT_EQ(g_GameState.GameFailed, 0);
    EXPECT_EQ(g_GameState.SpeedRange, 0);
    EXPECT_FLOAT_EQ(Player.m_fDrivingEffectValue, 0.2f);

    g_Settings.FOV = 0.9f;
    g_Settings.CurrentFOV = 1.4f;
    g_GameState.GameFailed = 1;
    Player.OnLeaveWorld();
    EXPECT_FLOAT_EQ(g_Settings.CurrentFOV, 0.9f);
    EXPECT_EQ(g_GameState.GameFailed, 0);
    g_Settings.FOV = strEngineSettings{}.FOV;
}

// The menu key opens the main menu once per press, never while a save is
// pending; the frame ends there.
TEST_F(PlayerCore, TheMenuKeyOpensTheMenuOncePerPress)
{
    EnterWorld();
    struct Case {
        bool savePending;
        int frames;
        bool opens;
    };
    for (const Case c : {Case{false, 1, true}, Case{false, 5, true}, Case{true, 3, false}}) {
        Menu.m_bOn = 0;
        SaveMgr.m_bSavePending = c.savePending ? 1 : 0;
        HoldCommand(CMD_MENU, true);
        int opened = 0;
        for (int i = 0; i < c.frames; ++i) {
            RunFrames(1);
            opened += Menu.m_bOn;
            Menu.m_bOn = 0;   // shut again: only a fresh press may open it
        }
        EXPECT_EQ(opened, c.opens ? 1 : 0) << c.savePending << c.frames;
        HoldCommand(CMD_MENU, false);
        RunFrames(1);
    }
}

// While sleeping nothing runs; the walking begins after 15 start-up frames.
TEST_F(PlayerCore, SleepAndTheFirstFramesHoldThePlayer)
{
    EnterWorld();
    struct Case {
        bool sleeping;
        uint32_t startupFrames;
        bool entered;
    };
    for (const Case c : {Case{true, 100, false}, Case{false, 14, false}, Case{false, 15, true}}) {
        Player.m_bSleeping = c.sleeping ? 1 : 0;
        Player.m_bWorldEntered = 0;
        Player.m_dTotalTime = 0.0;
        MainGame.m_StartupFrames = c.startupFrames;
        RunFrames(3);
        EXPECT_EQ(Player.m_bWorldEntered, c.entered ? 1 : 0) << c.sleeping << " " << c.startupFrames;
        EXPECT_NEAR(Player.m_dTotalTime, c.sleeping ? 0.0 : 3 * kFrameTime, 1e-6);
    }
}

// F1-F3 choose the HUD layout and show it, F4 hides and shows it, F5
// toggles the multiplayer lines, the tablet key opens page 80 unless a save
// is pending; each acts once per press.
TEST_F(PlayerCore, TheDispatchersKeysActOncePerPress)
{
    EnterWorld();
    Panel.m_bPanelsHidden = 1;
    for (int i = 0; i < 3; ++i) {
        HoldCommand(83 + i, true);
        Player.HandleInput();
        Player.HandleInput();
        HoldCommand(83 + i, false);
        Player.HandleInput();
        EXPECT_EQ(Panel.m_dwGpsPage, static_cast<uint32_t>(i));
        EXPECT_EQ(Panel.m_bPanelsHidden, 0);
    }
    for (int key : {86, 87}) {
        for (int press = 0; press < 2; ++press) {
            HoldCommand(key, true);
            Player.HandleInput();
            Player.HandleInput();
            HoldCommand(key, false);
            Player.HandleInput();
            const uint8_t expected = press == 0 ? 1 : 0;
            EXPECT_EQ(key == 86 ? Panel.m_bPanelsHidden : Multi.m_bConsoleLinesShown, expected) << key << " " << press;
        }
    }
    for (bool pending : {true, false}) {
        Menu.m_bOn = 0;
        Menu.m_iPage = -1;
        SaveMgr.m_bSavePending = pending ? 1 : 0;
        HoldCommand(CMD_TABLET, true);
        Player.HandleInput();
        HoldCommand(CMD_TABLET, false);
        Player.HandleInput();
        EXPECT_EQ(Menu.m_iPage, pending ? -1 : 80);
    }
    // Nothing while the menu is shown or before frame 15.
    for (int gate = 0; gate < 2; ++gate) {
        Menu.m_bOn = gate == 0 ? 1 : 0;
        g_Settings.GameActive = 1;
        MainGame.m_StartupFrames = gate == 0 ? 100 : 14;
        Panel.m_bPanelsHidden = 0;
        HoldCommand(86, true);
        Player.HandleInput();
        HoldCommand(86, false);
        Player.HandleInput();
        EXPECT_EQ(Panel.m_bPanelsHidden, 0) << gate;
    }
}

// The movement radius: below 0.1 the player is held at the centre; else
// he is put back onto the circle once he reaches radius + 0.1.
TEST_F(PlayerCore, TheMovementRadiusHoldsThePlayerInside)
{
    struct Case {
        float radius;
        vm::Float3 at;
        vm::Float3 expected;
        float glide;
    };
    const vm::Float3 centre{2.0f, 0.0f, 2.0f};
    for (const Case c : {Case{0.0f, {3.0f, 0.0f, 2.0f}, centre, 0.0f},
                         Case{5.0f, {7.05f, 0.0f, 2.0f}, {7.05f, 0.0f, 2.0f}, 0.0f},
                         Case{5.0f, {2.0f, 0.0f, 10.0f}, {2.0f, 0.0f, 7.0f}, 0.2f}}) {
        Player.m_vPosition = centre;
        Player.SetMovementRadius(c.radius);
        EXPECT_EQ(Player.m_bMovementRadius, 1);
        Player.m_vPosition = c.at;
        Player.m_vWalkVector = vm::Float3{0.1f, 0.0f, 0.0f};
        Player.m_fCameraGlideTime = 0.0f;
        Player.EnforceMovementRadius();
        EXPECT_LT(vm::Distance(Player.m_vPosition, c.expected), 1e-4f) << c.radius << " " << c.at.x << " " << c.at.z;
        EXPECT_FLOAT_EQ(Player.m_fCameraGlideTime, c.glide);
        // Held at the centre the walk stops; inside the circle it goes on (a
        // teleport onto the circle is the teleport's own business).
        if (c.radius < 0.1f) {
            EXPECT_FLOAT_EQ(Player.m_vWalkVector.x, 0.0f);
        } else if (c.glide == 0.0f) {
            EXPECT_FLOAT_EQ(Player.m_vWalkVector.x, 0.1f);
        }
    }
}

// Free flight: the forward key moves the player along his look at
// "MuchaSpeed"; the camera follows him.
TEST_F(PlayerCore, FreeFlightMovesAlongTheLook)
{
    EnterWorld();
    g_Settings.Mucha = 1;
    g_Settings.MuchaSpeed = 10.0f;
    Mouse.m_State.yaw = 1.5707963;
    Mouse.m_State.pitch = 0.0;
    const vm::Float3 start = Player.m_vPosition;
    HoldCommand(CMD_FORWARD, true);
    RunFrames(50);   // one second
    HoldCommand(CMD_FORWARD, false);
    EXPECT_NEAR(Player.m_vPosition.x - start.x, 10.0f, 1e-3f);
    EXPECT_NEAR(Player.m_vPosition.z - start.z, 0.0f, 1e-3f);
    EXPECT_LT(vm::Distance(g_Camera.vPosition, Player.m_vPosition), 1e-4f);

    // With smoothing the look turns towards the mouse's; a long frame takes
    // it all the way, never past.
    g_Settings.MSmoothness = 0.5f;
    Mouse.m_State.yaw = 0.0;
    Player.m_fFrameTime = 0.01f;
    Player.UpdateFreeFlight();
    EXPECT_GT(Player.m_LookOrientation.vForward.x, 0.5f);
    Player.m_fFrameTime = 0.5f;
    Player.UpdateFreeFlight();
    EXPECT_NEAR(Player.m_LookOrientation.vForward.x, 0.0f, 1e-4f);
    EXPECT_NEAR(Player.m_LookOrientation.vForward.z, 1.0f, 1e-4f);
    g_Settings.MSmoothness = strEngineSettings{}.MSmoothness;
}

// The crash test: the camera runs its loop at 40 a second, 4 above the
// ground, looking along the segment.
TEST_F(PlayerCore, TheCrashTestTravelsItsLoop)
{
    EnterWorld();
    ConsoleSetTarget(EConsoleTarget::TestWywalania, 1.0f);
    EXPECT_EQ(Player.m_bCrashTest, 1);
    RunFrames(50);
    // One second along the first segment, from (1480, 3, 1071) to (182, 6, 969).
    const vm::Float3 d{182.0f - 1480.0f, 3.0f, 969.0f - 1071.0f};
    const float length = Length(d);
    EXPECT_NEAR(Player.m_fCrashTestProgress, 40.0f, 1e-2f);
    EXPECT_NEAR(Player.m_vPosition.x, 1480.0f + d.x * 40.0f / length, 0.05f);
    EXPECT_NEAR(Player.m_vPosition.z, 1071.0f + d.z * 40.0f / length, 0.05f);
    EXPECT_NEAR(Player.m_LookOrientation.vForward.x, d.x / length, 1e-3f);
    EXPECT_EQ(Player.m_dwCrashTestSegment, 0u);
    ConsoleSetTarget(EConsoleTarget::TestWywalania, 0.0f);
    EXPECT_EQ(Player.m_bCrashTest, 0);
}

// The console's "fuel" reaches the player's current object when it is a
// vehicle (unclamped), and nothing else.
TEST_F(PlayerCore, TheConsolesFuelReachesTheDrivenVehicle)
{
    EnterWorld();
    HOBJECT hero = Player.m_hObject;
    HOBJECT tractor = AddSampleTractor({8.0f, 0.05f, 8.0f});
    ASSERT_TRUE(tractor && tractor->hTruck);
    tractor->hTruck->fFuel = 10.0f;
    ConsoleSetVehicleFuel(500.0f);   // on foot: the hero has no vehicle
    EXPECT_FLOAT_EQ(tractor->hTruck->fFuel, 10.0f);
    Player.m_hObject = tractor;
    ConsoleSetVehicleFuel(500.0f);
    EXPECT_FLOAT_EQ(tractor->hTruck->fFuel, 500.0f);
    Player.m_hObject = hero;
}

// A world-script level with "no_clip" turns free flight on from start-up
// frame 27.
TEST_F(PlayerCore, ANoClipLevelFliesFromFrame27)
{
    EnterWorld();
    plat::CreateFolder("scripts\\ai");
    testsupport::WriteWholeFile(plat::NativePath("scripts\\ai\\zz_noclip.txt"), "level worlds\\noclip.w\r\nno_clip\r\n");
    ASSERT_TRUE(GameAI::ReadScript("scripts\\ai\\zz_noclip.txt"));
    const std::string world = Engine.m_CurrentWorld;
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\noclip.w");
    GameAI::SelectLevel();
    ASSERT_TRUE(GameAI::SelectedLevel() && GameAI::SelectedLevel()->bNoClip);
    for (uint32_t frame : {26u, 27u}) {
        MainGame.m_StartupFrames = frame;
        RunFrames(1);
        EXPECT_EQ(g_Settings.Mucha, frame == 27u ? 1 : 0) << frame;
    }
    GameAI::FreeLevels();
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", world.c_str());
}

} // namespace
