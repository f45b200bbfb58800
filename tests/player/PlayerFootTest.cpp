// The player on foot over a physics world of boxes, at a fixed frame time of
// 0.01 s (one physics substep a frame) and a fixed seed: the walk speed
// limits, falls, footsteps on concrete and in water, carrying's lockouts,
// the reach of the use key, paths, riding on objects, the movement radius
// and the camera's pitch and head motion.
#include "audio/SoundMgr.h"
#include "core/actions/Action.h"
#include "core/actions/BezierMovers.h"
#include "core/base/Random.h"
#include "core/input/CommandMgr.h"
#include "core/input/Mouse.h"
#include "render/frame/Camera.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "ui/Menu.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>

namespace {

using namespace physicstest;

constexpr float DT = 0.01f;
constexpr int KEY_W = 17;           // default key of command 3 (forward)
constexpr int KEY_E = 18;           // command 18 (use)
constexpr int KEY_LEFT_SHIFT = 42;  // command 1 (run)
constexpr int KEY_SPACE = 57;       // command 8 (jump)

class OnFoot : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        // A fresh player, as the program starts with.
        std::destroy_at(&Player);
        std::construct_at(&Player);
        CommandMgr.SetDefaults();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        Mouse.m_State = strMouseState{};
        Panel.m_fFadeTime = 0.0f;
        Engine.m_bWorldLoaded = 1;
        FixRandomSeed(12345);
        m_pGround = AddGround();
        m_pHero = Add("prefabs\\special\\hero.x", {0.0f, 0.0f, 0.0f}, 0);
        Player.m_hObject = Player.m_hHero = m_pHero;
        Place({0.0f, 1.0f, 0.0f});
    }
    // The sound device open (the steps and voices are heard) and a pond,
    // a water surface 20 m across, north of the player.
    void SoundAndPond()
    {
        SoundMgr.Init();
        EXPECT_NE(SoundMgr.m_pDS, nullptr) << "no sound device";
        Box("pond.x", {0.0f, 0.5f, 60.0f}, {20.0f, 0.5f, 20.0f})->bWater = 1;
    }

    void TearDown() override
    {
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        Mouse.m_State = strMouseState{};
        Engine.m_bWorldLoaded = 0;
        SoundMgr.Shutdown();
        FreeBezierNodes();
        std::destroy_at(&Player);
        std::construct_at(&Player);
        PhysicsWorld::TearDown();
        ReleaseFixedRandomSeed();
    }

    static void Place(vm::Float3 position)
    {
        Physics.CreatePlayerController(&position);
        Player.TeleportTo(&position);
    }
    static void Key(int code, bool down) { CommandMgr.m_KeyStates[code] = down ? 1 : 0; }

    // One walking frame in the order of the player's update.
    static void Frame()
    {
        Engine.m_FrameTime = DT;
        Player.m_fFrameTime = DT;
        Player.m_dFrameTime = DT;
        Player.m_fTimeOutOfWater = Player.m_bInWater ? 0.0f : Player.m_fTimeOutOfWater + DT;
        Player.m_fTimeCarried = Player.m_hCarriedObject ? Player.m_fTimeCarried + DT : 0.0f;
        Player.m_fStandingTime = Player.m_bCrouched ? 0.0f : Player.m_fStandingTime + DT;
        Player.UpdateFootCamera();
        Player.UpdateHeadMotion();
        Player.ProbeLookAt();
        Player.UpdateCarrying();
        if (Player.m_bPathMove) {
            Player.UpdateBezierMove();
        } else {
            Player.HandleFootInput();
            Player.UpdateFalling();
        }
        Player.UpdateWalking();
        Player.UpdateFootCameraPosition();
        ++MainGame.m_StartupFrames;
    }
    static void Frames(float seconds)
    {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / DT)); ++i)
            Frame();
    }

    // A static box of the file's mesh: centre and half size.
    HOBJECT Box(const char* file, vm::Float3 centre, vm::Float3 half)
    {
        meshes().SetBox(file, {{-half.x, -half.y, -half.z}, {half.x, half.y, half.z}});
        HOBJECT box = Add(file, centre, 5);
        Physics.AddTriMeshBody(box);
        return box;
    }

    // The one-shot sounds made so far whose file contains the part, oldest first.
    static std::vector<std::string> Sounds(const char* part)
    {
        std::vector<std::string> names;
        for (HSOUND s = SoundMgr.m_pFirstSound; s; s = s->pNext)
            if (std::strstr(s->szFile, part))
                names.insert(names.begin(), s->szFile);
        return names;
    }

    HOBJECT m_pGround = nullptr;
    HOBJECT m_pHero = nullptr;
};

float Flat(const vm::Float3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

std::string Log() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(OnFoot, WalkSpeedLimitFollowsRunningCrouchingAndWater)
{
    struct Case {
        const char* what;
        bool run, crouched, inWater;
        float outOfWater;   // seconds since the water
        float limit;
    };
    const Case cases[] = {
        {"walking", false, false, false, 5.0f, 0.08f},
        {"running", true, false, false, 5.0f, 0.14f},
        {"crouched", false, true, false, 5.0f, 0.025f},
        {"in water, running", true, false, true, 0.0f, 0.02f},
        {"1 s out of the water", false, false, false, 1.0f, 0.05f},
        {"1 s out of the water, running", true, false, false, 1.0f, 0.08f},
        {"2 s out of the water, running", true, false, false, 2.0f, 0.14f},
    };
    Frames(0.5f);
    Key(KEY_W, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Key(KEY_LEFT_SHIFT, c.run);
        Player.SetCrouch(c.crouched);
        Player.m_bInWater = c.inWater ? 1 : 0;
        Player.m_fTimeOutOfWater = c.outOfWater;
        Player.m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 5; ++i) {
            Player.HandleFootInput();
            Player.UpdateFalling();
        }
        EXPECT_NEAR(Player.m_fWalkSpeedLimit, c.limit, 1e-6f);
        EXPECT_NEAR(Flat(Player.m_vWalkVector), c.limit, 1e-5f);
        EXPECT_EQ(Player.m_vWalkVector.y, 0.0f);
    }

    // The walk vector is the walking body's displacement a frame: a second
    // of walking at 100 frames a second covers 8 m, of running 14 m.
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run);
        Player.SetCrouch(false);
        Key(KEY_LEFT_SHIFT, run);
        Player.m_fTimeOutOfWater = 5.0f;
        Frames(0.2f);
        const float z = Player.m_vPosition.z;
        Frames(1.0f);
        EXPECT_NEAR(Player.m_vPosition.z - z, run ? 14.0f : 8.0f, 0.3f);
    }

    // Let go: friction stops him within a few frames.
    Key(KEY_W, false);
    Frames(0.1f);
    EXPECT_EQ(Flat(Player.m_vWalkVector), 0.0f);
}

TEST_F(OnFoot, LandingsBelowFourMetresAreSilent)
{
    struct Case {
        float fallStart, height;
        const char* line;   // null: nothing logged
    };
    const Case cases[] = {
        {6.0f, 2.0f, nullptr},                           // 4 m
        {7.0f, 2.0f, "Spadl - damage == 13.000000"},     // 5 m
        {12.5f, 2.0f, "Spadl - damage == 84.500000"},    // 10.5 m
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fallStart);
        plat::RemoveFile("!console.txt");
        const vm::Float3 body{0.0f, c.height, 0.0f};
        Physics.WarpPlayer(&body);
        Player.m_fFallStartHeight = c.fallStart;
        Player.m_bOnGroundBefore = 0;
        Player.m_bOnGround = 1;
        Player.UpdateFalling();
        if (c.line)
            EXPECT_TRUE(Logged(c.line)) << Log();
        else
            EXPECT_EQ(Count(Log(), "Spadl"), 0);
        EXPECT_EQ(Player.m_bOnGroundBefore, 1);
    }

    // Real drops off a ledge, measured from where the feet left it.
    for (const float ledge : {3.0f, 6.0f}) {
        SCOPED_TRACE(ledge);
        plat::RemoveFile("!console.txt");
        const float x = ledge > 4.0f ? -10.0f : 10.0f;
        Box(ledge > 4.0f ? "ledge6.x" : "ledge3.x", {x, ledge * 0.5f, -30.0f}, {2.0f, ledge * 0.5f, 2.0f});
        Place({x, ledge + 1.0f, -30.0f});
        Frames(1.0f);
        ASSERT_TRUE(Player.m_bOnGround);
        Key(KEY_W, true);
        Frames(0.6f);
        Key(KEY_W, false);
        Frames(4.0f);
        EXPECT_TRUE(Player.m_bOnGround);
        EXPECT_LT(Player.m_vPosition.y, 2.0f);
        EXPECT_EQ(Count(Log(), "Spadl - damage == "), ledge > 4.0f ? 1 : 0) << Log();
    }
}

TEST_F(OnFoot, StepsSoundOnConcreteAndInWaterFootByFoot)
{
    SoundAndPond();
    ASSERT_NE(SoundMgr.m_pDS, nullptr);
    struct Case {
        const char* what;
        vm::Float3 start;
        bool run;
        std::regex name;
        float gap;   // seconds between steps
    };
    const Case cases[] = {
        {"concrete, walking", {0.0f, 1.0f, -40.0f}, false,
         std::regex(R"(sounds\\steps\\concrete([LR])[1-5]\.wav)"), 0.6f},
        {"concrete, running", {10.0f, 1.0f, -40.0f}, true,
         std::regex(R"(sounds\\steps\\concrete([LR])[1-5]\.wav)"), 0.35f},
        {"water, running", {0.0f, 2.0f, 50.0f}, true, std::regex(R"(sounds\\steps\\water([LR])[12]\.wav)"), 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundMgr.DeleteAllSounds();
        Place(c.start);
        Frames(0.5f);
        Key(KEY_W, true);
        Key(KEY_LEFT_SHIFT, c.run);
        // Each step's sound is kept to be counted: on a slow run (a sanitizer
        // build) a step's sound could finish and be deleted before the walk ends.
        for (int i = 0; i < static_cast<int>(std::lround(2.9f / DT)); ++i) {
            Frame();
            for (HSOUND s = SoundMgr.m_pFirstSound; s; s = s->pNext)
                s->bAutoDelete = 0;
        }
        Key(KEY_W, false);
        Key(KEY_LEFT_SHIFT, false);
        const std::vector<std::string> steps = Sounds("steps");
        ASSERT_EQ(static_cast<int>(steps.size()), static_cast<int>(2.9f / c.gap) + 1);
        std::string feet;
        for (const std::string& s : steps) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(s, m, c.name)) << s;
            feet += m[1].str();
        }
        // Left and right take turns.
        EXPECT_EQ(feet.find("LL"), std::string::npos) << feet;
        EXPECT_EQ(feet.find("RR"), std::string::npos) << feet;
        EXPECT_EQ(Player.m_bInWater, c.start.z > 0.0f ? 1 : 0);
        Frames(0.3f);
    }

    // Crouched, no step sounds.
    SoundMgr.DeleteAllSounds();
    Player.SetCrouch(true);
    Key(KEY_W, true);
    Frames(1.0f);
    EXPECT_TRUE(Sounds("steps").empty());
}

// The step and voice variants are the game generator's draws. From seed 1
// (state = state x 214013 + 2531011 mod 2^32, draw = bits 16..30 of the
// state) the draws are: state 2745024 -> 41, 3357800067 -> 18467,
// 415139642 -> 6334, 3884216597 -> 26500, 3403800452 -> 19169,
// 1030492215 -> 15724, 752224798 -> 11478.
TEST_F(OnFoot, StepsAndVoicesDrawTheirVariantsFromTheGameGenerator)
{
    SoundAndPond();
    ASSERT_NE(SoundMgr.m_pDS, nullptr);
    SoundMgr.DeleteAllSounds();
    FixRandomSeed(1);
    Player.PlayStepSound();   // concrete, draw % 5 + 1: 41 -> 2, right foot first
    Player.PlayStepSound();   // 18467 -> 3
    Player.PlayStepSound();   // 6334 -> 5
    Player.m_bInWater = 1;
    Player.PlayStepSound();   // water, draw % 2 + 1: 26500 -> 1
    Player.PlayStepSound();   // 19169 -> 2
    Player.PlayJumpVoice();   // draw % 3: 15724 -> 1
    Player.PlayFallVoice();   // draw % 4: 11478 -> 2
    EXPECT_EQ(Sounds("steps"),
              (std::vector<std::string>{"sounds\\steps\\concreteR2.wav", "sounds\\steps\\concreteL3.wav",
                                        "sounds\\steps\\concreteR5.wav", "sounds\\steps\\waterL1.wav",
                                        "sounds\\steps\\waterR2.wav"}));
    EXPECT_EQ(Sounds("hero0"),
              (std::vector<std::string>{"voices\\Hero\\hero0jump1.wav", "voices\\Hero\\hero0fall2.wav"}));
}

TEST_F(OnFoot, JumpsFromTheGroundOnlyAndNotInWater)
{
    SoundAndPond();
    ASSERT_NE(SoundMgr.m_pDS, nullptr);
    struct Case {
        const char* what;
        vm::Float3 start;
        float standing;   // seconds on the feet before the jump key
        bool jumps;
    };
    const Case cases[] = {
        {"on concrete", {0.0f, 1.0f, 0.0f}, 0.5f, true},
        {"just stood up", {5.0f, 1.0f, 0.0f}, 0.3f, false},
        {"in water", {0.0f, 2.0f, 60.0f}, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundMgr.DeleteAllSounds();
        Place(c.start);
        Frames(1.0f);
        const float ground = Player.m_vPosition.y;
        Player.m_fStandingTime = c.standing;
        float peak = ground;
        for (int i = 0; i < 60; ++i) {
            Key(KEY_SPACE, i < 5);   // a short press
            Frame();
            peak = std::max(peak, Player.m_vPosition.y);
        }
        Frames(2.0f);
        EXPECT_EQ(peak > ground + 0.05f, c.jumps) << peak - ground;
        EXPECT_EQ(Sounds("skok").size(), c.jumps ? 1u : 0u);
        EXPECT_EQ(Sounds("hero0jump").size(), c.jumps ? 1u : 0u);
        // Back on the ground, silently: a jump is no fall.
        EXPECT_TRUE(Player.m_bOnGround);
        EXPECT_TRUE(Sounds("spad").empty());
    }
}

TEST_F(OnFoot, CarryingLocksPickUpAndDropForTwoSeconds)
{
    // A bale floating at eye height ahead; the use key held all along.
    HOBJECT bale = Box("bale.x", {0.0f, 1.6f, 1.6f}, {0.5f, 0.5f, 0.5f});
    bale->bBale = 1;
    Frames(0.5f);
    Key(KEY_E, true);
    const float start = 0.5f;   // seconds since the time since pick-up or drop began
    struct Step {
        float until;   // seconds since the start
        bool carried;
    };
    const Step steps[] = {
        {1.9f, false},    // nothing is picked up in the first 2 s
        {2.1f, true},     // then the bale comes up
        {3.9f, true},     // and cannot be dropped for 2 s
        {4.8f, false},    // nothing in front: the held key drops it
        {5.9f, false},    // and nothing is picked up for 2 s after the drop
    };
    float now = start;
    for (const Step& s : steps) {
        Frames(s.until - now);
        now = s.until;
        EXPECT_EQ(Player.m_hCarriedObject == bale, s.carried) << s.until;
    }
    // The dropped bale has a body again (static before it was picked up)
    // and has fallen from the hands onto the ground.
    strBodyInfo body;
    ASSERT_TRUE(GetBodyInfo(bale->pBody, &body));
    EXPECT_FLOAT_EQ(body.fMass, 80.0f);
    EXPECT_NEAR(bale->vPosition.y, 0.5f, 0.1f);
}

TEST_F(OnFoot, UseKeyReachesActionsWithinThreePointTwo)
{
    struct Case {
        const char* what;
        float distance;   // from the eye to the object's face
        bool stepOn, onLook;
        bool usable, ran;
    };
    const Case cases[] = {
        {"near", 3.1f, false, false, true, false},
        {"too far", 3.3f, false, false, false, false},
        {"a step-on action", 2.0f, true, false, false, false},
        {"an action on look", 20.0f, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strAction action;
        InitAction(&action);
        action.iEnabled = 1;
        action.iPlayerCanUse = 1;
        action.iGeneral3[0] = c.stepOn ? 1 : 0;
        action.bActionOnLook = c.onLook ? 1 : 0;
        HOBJECT target = Box("panel.x", {0.0f, 10.0f, c.distance + 0.5f}, {0.5f, 0.5f, 0.5f});
        SetObjectAction(target, &action);
        const vm::Float3 eye{0.0f, 10.0f, 0.0f};
        SetCameraPosition(&eye);
        strOrientation ahead;
        InitOrientation(&ahead);
        SetCameraTransform(&ahead);
        Player.m_fLookProbeTimer = 0.0f;
        Player.ProbeLookAt();
        EXPECT_NEAR(Player.m_fLookDistance, c.distance, 1e-3f);
        EXPECT_EQ(Player.m_hUsableObject == target, c.usable);
        EXPECT_EQ(target->bRanOnce, c.ran ? 1 : 0);
        Physics.RemoveObjectBody(target);
        Engine.DeleteObject(target);
    }
}

TEST_F(OnFoot, AStepOnPlateRunsItsActionAndItsMovesAreKept)
{
    strAction action;
    InitAction(&action);
    action.iEnabled = 1;
    action.iPlayerCanUse = 1;
    action.iGeneral3[0] = 1;
    HOBJECT plate = Box("plate.x", {0.0f, 0.1f, -20.0f}, {1.0f, 0.1f, 1.0f});
    SetObjectAction(plate, &action);
    Place({0.0f, 1.5f, -20.0f});
    Frames(0.5f);
    EXPECT_EQ(Player.m_hGroundObject, plate);
    EXPECT_EQ(plate->bRanOnce, 1);

    // The plate moves under him: a movement from 0.001 to 48 is kept.
    struct Case {
        float dx;
        float kept;
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{60.0f, 0.0f}, Case{0.0005f, 0.0f}}) {
        Player.m_vGroundObjectPosition = plate->vPosition;
        vm::Float3 moved = plate->vPosition;
        moved.x += c.dx;
        SetObjectPosition(&moved, plate, false);
        Player.CheckStepOnAction();
        EXPECT_FLOAT_EQ(Player.m_vGroundObjectMovement.x, c.kept) << c.dx;
    }
    // A plate that is gone is forgotten.
    Engine.DeleteObject(plate);
    Player.CheckStepOnAction();
    EXPECT_EQ(Player.m_hGroundObject, nullptr);
}

TEST_F(OnFoot, AMovementRadiusBelowTenHoldsTheWalkStill)
{
    Frames(0.5f);
    Key(KEY_W, true);
    for (const float radius : {5.0f, 20.0f}) {
        SCOPED_TRACE(radius);
        Player.SetMovementRadius(radius);
        Frames(0.5f);
        const bool walks = radius >= 10.0f;
        EXPECT_EQ(Player.m_bMoving, walks ? 1 : 0);
        EXPECT_EQ(Player.m_fHeadBobPhase != 0.0f, walks);
        Player.m_bMovementRadius = 0;
        Player.m_fHeadBobPhase = 0.0f;
    }
}

TEST_F(OnFoot, PathsShorterThanATenthAreRefused)
{
    std::filesystem::create_directories(plat::NativePath("worlds"));
    const char* bzr = "bezier_node walk0\nnr 1\npos 0 2 20\nksztalt1 0 2 23\nksztalt2 0 2 26\nnext_in_path_nr 2\n\n"
                      "bezier_node walk_end\nnr 2\npos 0 2 30\nksztalt1 0 2 30\nksztalt2 0 2 30\nnext_in_path_nr 99\n\n"
                      "bezier_node stub0\nnr 3\npos 5 2 0\nksztalt1 5.01 2 0\nksztalt2 5.02 2 0\nnext_in_path_nr 4\n\n"
                      "bezier_node stub_end\nnr 4\npos 5.05 2 0\nksztalt1 5.05 2 0\nksztalt2 5.05 2 0\n"
                      "next_in_path_nr 99\n\n";
    std::string crlf;
    for (const char* c = bzr; *c; ++c)
        crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    testsupport::WriteWholeFile(plat::NativePath("worlds\\walk.bzr"), crlf);
    ASSERT_TRUE(LoadBezierNodes(plat::OpenFile("worlds\\walk.bzr", "rt")));
    const std::string tooLong(PLAYER_NAME_CHARS, 'w');
    struct Case {
        const char* name;
        const char* line;   // null: no log line
        bool starts;
    };
    const Case cases[] = {
        {"stub0", "Player Bezier stub0 too short or not existing!", false},
        {"nowhere", "Player Bezier nowhere too short or not existing!", false},
        {tooLong.c_str(), nullptr, false},
        {"walk0", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::RemoveFile("!console.txt");
        Player.StartBezierMove(c.name, 1);
        EXPECT_EQ(Player.m_bPathMove, c.starts ? 1 : 0);
        if (c.line)
            EXPECT_TRUE(Logged(c.line)) << Log();
        else
            EXPECT_EQ(Count(Log(), "Player Bezier"), 0);
    }
    // The walk goes to the path's start, then along it, and ends 1 m before its end.
    EXPECT_STREQ(Player.m_szPathName, "walk0");
    Frames(0.5f);
    EXPECT_EQ(Player.m_bRunning, 1);
    Frames(3.0f);
    EXPECT_EQ(Player.m_bPathMove, 0);
    EXPECT_NEAR(Player.m_vPathPoint.z, 29.0f, 0.05f);
    // An empty name stops a walk.
    Player.StartBezierMove("walk0", 0);
    ASSERT_EQ(Player.m_bPathMove, 1);
    Player.StartBezierMove("", 0);
    EXPECT_EQ(Player.m_bPathMove, 0);
}

TEST_F(OnFoot, RidingNeedsItsObjectAndNamesThatFit)
{
    HOBJECT cage = Box("cage.x", {5.0f, 0.5f, -5.0f}, {0.5f, 0.5f, 0.5f});
    std::snprintf(cage->szName, sizeof(cage->szName), "cage");
    const std::string longObject(PLAYER_NAME_CHARS, 'o');
    const std::string longSocket(PLAYER_SOCKET_NAME_CHARS, 's');
    struct Case {
        const char* object;
        const char* socket;
        bool starts;
        const char* line;     // logged by the next walking frame
        bool stillRiding;
    };
    const Case cases[] = {
        {longObject.c_str(), "seat", false, nullptr, false},
        {"cage", longSocket.c_str(), false, nullptr, false},
        {nullptr, "seat", false, nullptr, false},
        {"cage", "seat", true, "Can't read movement socket seat", true},
        {"gone", "seat", true, "Can't find movement object gone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object ? c.object : "(null)");
        plat::RemoveFile("!console.txt");
        Player.StartMovingOnObject(c.object, c.socket);
        EXPECT_EQ(Player.m_bMovingOnObject, c.starts ? 1 : 0);
        EXPECT_EQ(Physics.m_bPlayerHidden, c.starts ? 1 : 0);
        Frame();
        if (c.line) {
            EXPECT_TRUE(Logged(c.line)) << Log();
        }
        EXPECT_EQ(Player.m_bMovingOnObject, c.stillRiding ? 1 : 0);
        Player.StopMovingOnObject();
        EXPECT_EQ(Physics.m_bPlayerHidden, 0);
    }
}

TEST_F(OnFoot, ThePitchStaysWithinItsLimitAndRunningMovesTheHeadLate)
{
    struct Case {
        double mousePitch;
        float pitch;
    };
    const Case cases[] = {{3.0, 1.5358897f}, {-3.0, -1.5358897f}, {0.5, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mousePitch);
        Mouse.m_State.pitch = c.mousePitch;
        for (int i = 0; i < 40; ++i)
            Player.UpdateFootCamera();
        const vm::Float3& f = Player.m_LookOrientation.vForward;
        EXPECT_NEAR(std::asin(-f.y), c.pitch, 1e-4f);
        EXPECT_FLOAT_EQ(g_Camera.vForward.y, f.y);
    }

    // The recorded head motion starts after 0.4 s of running and reaches
    // its full weight 0.05 s later.
    Player.m_bOnGround = 1;
    Player.m_bRunning = 1;
    Player.m_bMoving = 1;
    Player.m_fFrameTime = DT;
    struct Mark {
        int frames;
        float weight;
    };
    const Mark marks[] = {{35, 0.0f}, {15, 0.2f}};
    for (const Mark& m : marks) {
        for (int i = 0; i < m.frames; ++i)
            Player.UpdateHeadMotion();
        EXPECT_FLOAT_EQ(Player.m_fHeadMotionWeight, m.weight) << m.frames;
    }
    EXPECT_GT(std::fabs(Player.m_vHeadOffset.x) + std::fabs(Player.m_vHeadOffset.y), 0.0f);
    Player.m_bRunning = 0;
    Player.UpdateHeadMotion();
    EXPECT_EQ(Player.m_fHeadMotionWeight, 0.0f);
    EXPECT_EQ(Player.m_vHeadOffset.x, 0.0f);
}

// One keys step from a still walk vector: the walk vector grows by 6.0 x dt
// along the flattened view (4.8 x dt sideways), 1.2 x dt either way in the
// air. Friction without a key keeps (0.95 - dt) x 0.75 of it; a footstep
// re-arms its timer at 0.35 s running, else 0.6 s; the crouch offset moves
// by dt a frame.
TEST_F(OnFoot, TheWalkFollowsItsSpeedsFrictionStepsAndCrouch)
{
    constexpr int KEY_S = 31, KEY_A = 30, KEY_D = 32;
    Frames(0.5f);
    ASSERT_EQ(Player.m_bOnGround, 1);
    const vm::Float3 forward = g_Camera.vForward;   // level: the view is flat
    const struct {
        const char* what;
        int keys[2];
        bool onGround;
        float ahead, side;   // by hand, along the view and its right axis
    } cases[] = {
        {"forward", {KEY_W, 0}, true, 0.06f, 0.0f},
        {"back", {KEY_S, 0}, true, -0.06f, 0.0f},
        {"left", {KEY_A, 0}, true, 0.0f, -0.048f},
        {"forward and right", {KEY_W, KEY_D}, true, 0.06f, 0.048f},
        {"forward in the air", {KEY_W, 0}, false, 0.012f, 0.0f},
        {"right in the air", {KEY_D, 0}, false, 0.0f, 0.012f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int key : c.keys)
            if (key)
                Key(key, true);
        Player.m_bOnGround = c.onGround ? 1 : 0;
        Player.m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
        Player.HandleFootInput();
        const vm::Float3 v = Player.m_vWalkVector;
        const vm::Float3 right = g_Camera.vRight;
        EXPECT_NEAR(v.x * forward.x + v.z * forward.z, c.ahead, 1e-6f);
        EXPECT_NEAR(v.x * right.x + v.z * right.z, c.side, 1e-6f);
        EXPECT_EQ(Player.m_bMoving, c.onGround ? 1 : 0);
        for (const int key : c.keys)
            if (key)
                Key(key, false);
    }
    Player.m_bOnGround = 1;

    // Friction: 0.05 keeps (0.95 - 0.01) x 0.75 = 0.705 of itself (below
    // the walking limit 0.08, long out of the water).
    Player.m_fTimeOutOfWater = 5.0f;
    Player.m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.05f};
    Player.m_bMovementPressed = 0;
    Player.UpdateFalling();
    EXPECT_NEAR(Player.m_vWalkVector.z, 0.05f * 0.705f, 1e-7f);

    // Footsteps re-arm their timer.
    for (const bool run : {false, true}) {
        Player.m_bMoving = 1;
        Player.m_bRunning = run ? 1 : 0;
        Player.m_fStepTimer = 0.005f;
        Player.UpdateFalling();
        EXPECT_FLOAT_EQ(Player.m_fStepTimer, run ? 0.35f : 0.6f) << run;
    }

    // Crouching lowers the body's offset by dt a frame, to -0.4.
    Player.SetCrouch(true);
    Player.m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
    Player.UpdateWalking();
    EXPECT_FLOAT_EQ(Player.m_fCrouchOffset, -0.01f);
    Player.m_fCrouchOffset = -0.395f;
    Player.UpdateWalking();
    EXPECT_FLOAT_EQ(Player.m_fCrouchOffset, -0.4f);
}

// The eye point one frame on, looking level along +z: the eye height moves
// to 0.7 (0.3 crouched) by dt; walking, the head bobs sin(phase) x 0.02 up
// and sin(phase / 2) x 0.032 right, the phase advancing 11.5 x dt (5.75 in
// water); the side lean moves by 0.25 x dt while strafing, within 0.04, and
// back at 0.2 a second; in water the eye sinks by 0.5 a second.
TEST_F(OnFoot, TheEyePointMovesAtItsRates)
{
    constexpr float kHalfPi = 1.5707964f;
    const struct {
        const char* what;
        bool crouched, moving, inWater, left, right;
        float eye, phase, lean, dip;       // before
        float wantEye, wantPhase, wantLean, wantDip;
        float up, side;                    // bob offsets of the camera
    } cases[] = {
        {"standing up", false, false, false, false, false, 0.5f, 0, 0, 0, 0.51f, 0, 0, 0, 0, 0},
        {"crouching", true, false, false, false, false, 0.5f, 0, 0, 0, 0.49f, 0, 0, 0, 0, 0},
        {"walking", false, true, false, false, false, 0.7f, kHalfPi, 0, 0, 0.7f, kHalfPi + 0.115f, 0, 0, 0.02f,
         0.022627417f},
        {"walking in water", false, true, true, false, false, 0.7f, 0, 0, 0, 0.7f, 0.0575f, 0, 0.005f, 0, 0},
        {"strafing left", false, true, false, true, false, 0.7f, 0, 0, 0, 0.7f, 0.115f, 0.0025f, 0, 0, 0},
        {"strafing right at the limit", false, true, false, false, true, 0.7f, 0, -0.039f, 0, 0.7f, 0.115f, -0.04f, 0,
         0, 0},
        {"leaning back", false, false, false, false, false, 0.7f, 0, 0.01f, 0, 0.7f, 0, 0.008f, 0, 0, 0},
        {"out of the water", false, false, false, false, false, 0.7f, 0, 0, 0.1f, 0.7f, 0, 0, 0.095f, 0, 0},
    };
    strOrientation level;
    InitOrientation(&level);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CopyOrientation(&Player.m_LookOrientation, &level);
        Player.m_fFrameTime = DT;
        Player.m_vPosition = vm::Float3{1.0f, 2.0f, 3.0f};
        Player.m_bCrouched = c.crouched ? 1 : 0;
        Player.m_bMoving = c.moving ? 1 : 0;
        Player.m_bRunning = 0;
        Player.m_bInWater = c.inWater ? 1 : 0;
        Player.m_bStrafingLeft = c.left ? 1 : 0;
        Player.m_bStrafingRight = c.right ? 1 : 0;
        Player.m_fEyeHeight = c.eye;
        Player.m_fHeadBobPhase = c.phase;
        Player.m_fSideLean = c.lean;
        Player.m_fWaterDip = c.dip;
        Player.m_vHeadOffset = vm::Float3{0.0f, 0.0f, 0.0f};
        Player.m_fCameraGlideTime = 0.0f;
        Player.UpdateFootCameraPosition();
        EXPECT_NEAR(Player.m_fEyeHeight, c.wantEye, 1e-6f);
        EXPECT_NEAR(Player.m_fHeadBobPhase, c.wantPhase, 1e-6f);
        EXPECT_NEAR(Player.m_fSideLean, c.wantLean, 1e-7f);
        EXPECT_NEAR(Player.m_fWaterDip, c.wantDip, 1e-7f);
        EXPECT_NEAR(g_Camera.vPosition.x, 1.0f + c.side, 1e-6f);
        EXPECT_NEAR(g_Camera.vPosition.y, 2.0f + c.wantEye + c.up - c.wantDip, 1e-6f);
        EXPECT_NEAR(g_Camera.vPosition.z, 3.0f, 1e-6f);
    }
    Player.m_bInWater = 0;

    // The recorded running head motion: between samples i and i + 1 by
    // u = sample time x 30, the offset / 64, angle 2 doubled.
    const struct {
        int32_t sample;
        float sampleTime;
        vm::Float3 offset;
        float angle1, angle2;
    } samples[] = {
        {5, 0.0f, {0.7611f / 64, 0.7116f / 64, 0.0753f / 64}, 0.1469f, 0.0528f * 2},
        {24, 1.0f / 60.0f, {(1.0844f + 1.0786f) / 128, (-3.5195f - 3.4683f) / 128, (2.6498f + 2.6305f) / 128},
         (-0.0157f - 0.0149f) / 2, 0.0425f + 0.0417f},
        {12, 0.0f, {-3.1777f / 64, 1.1925f / 64, 0.0968f / 64}, -0.0225f, 0.0172f * 2},
    };
    for (const auto& c : samples) {
        SCOPED_TRACE(c.sample);
        Player.m_bOnGround = 1;
        Player.m_bRunning = 1;
        Player.m_bMoving = 1;
        Player.m_bCrouched = 0;
        Player.m_fHeadMotionRunningTime = 1.0f;
        Player.m_iHeadMotionSample = c.sample;
        Player.m_fHeadMotionSampleTime = c.sampleTime;
        Player.UpdateHeadMotion();
        EXPECT_NEAR(Player.m_vHeadOffset.x, c.offset.x, 1e-4f / 64);
        EXPECT_NEAR(Player.m_vHeadOffset.y, c.offset.y, 1e-4f / 64);
        EXPECT_NEAR(Player.m_vHeadOffset.z, c.offset.z, 1e-4f / 64);
        EXPECT_NEAR(Player.m_vHeadAngles.x, c.angle1, 1e-4f);
        EXPECT_NEAR(Player.m_vHeadAngles.y, c.angle2, 1e-4f);
    }
    Player.m_bRunning = 0;
    Player.m_bMoving = 0;
}

} // namespace
