// Windmills unit tests: the kinds of "scripts\windmill.txt" (defaults, the
// ninth kind, fields cut), windmills added to towers of box meshes with
// sockets (parts at their sockets, the motor's turn, the rotor speeds of
// many, the full table), the per-frame turn (asleep five times as fast),
// the night effect, and the engine's deletion notice.
#include "tests/environment/EnvFixture.h"

#include "core/actions/ActionContext.h"
#include "core/base/Orientation.h"
#include "core/base/ScriptLine.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "environment/Windmills.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/MeshSockets.h"
#include "tests/physics/world/BoxMeshes.h"
#include "world/MainGame.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using testsupport::LoggedCount;

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

constexpr const char* TOWER = "fixtures\\wind\\tower.x";
constexpr const char* MOTOR = "fixtures\\wind\\motor.x";
constexpr const char* ROTOR = "fixtures\\wind\\rotor.x";
constexpr const char* BARE = "fixtures\\wind\\bare.x";   // a tower without sockets

// The sockets, written x z y: the tower's "motor" at (0, 40, 0), the motor's
// "rotor" at (0, 1, 3) and "blink" at (0, 3, -2).
void LoadSockets()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    plat::CreateFolder("fixtures");
    plat::CreateFolder("fixtures\\wind");
    testsupport::WriteWholeFile(plat::NativePath("fixtures\\wind\\tower.txt"),
                                std::string("mesh_filename ") + TOWER + "\r\nsocket motor 0 0 40\r\n");
    testsupport::WriteWholeFile(plat::NativePath("fixtures\\wind\\motor.txt"),
                                std::string("mesh_filename ") + MOTOR +
                                    "\r\nsocket rotor 0 3 1\r\nsocket blink 0 -2 3\r\n");
    ASSERT_TRUE(MeshSocketsMgr::ReadFile("fixtures\\wind\\tower.txt"));
    ASSERT_TRUE(MeshSocketsMgr::ReadFile("fixtures\\wind\\motor.txt"));
}

void ExpectNear3(const vm::Float3& got, vm::Float3 want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

vm::Float3 Combine(const vm::Float3& a, float s, const vm::Float3& b, float t)
{
    return {a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t};
}

class Windmills : public EnvFixture {
protected:
    void SetUp() override
    {
        EnvFixture::SetUp();
        FixRandomSeed(43);
        MainGame.m_StartupFrames = 100;   // no loading-screen steps while meshes are made
        InstallMeshMgr(&m_Meshes);
        ASSERT_NO_FATAL_FAILURE(LoadSockets());
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        const vm::Float3 camera{0.0f, 0.0f, 0.0f};
        SetCameraPosition(&camera);
        CWindmillMgr::Construct();
        Env.m_fPora = 12.0f;
        Engine.m_FrameTime = 0.125f;
    }
    void TearDown() override
    {
        CWindmillMgr::Clear();
        Engine.DeleteAllObjects();
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        InstallMeshMgr(nullptr);
        CWindmillMgr::Construct();
        MainGame.m_StartupFrames = 0;
        EnvFixture::TearDown();
    }

    // Reads the text as "scripts\windmill.txt".
    static void Read(const std::string& text)
    {
        testsupport::WriteWholeFile(plat::NativePath("scripts\\windmill.txt"), text);
        CWindmillMgr::LoadDescriptions();
    }

    // One kind: the tower with motor and rotor, and the rest of its lines.
    static void ReadTurbine(const std::string& more = "")
    {
        Read(std::string("windmill ") + TOWER + "\r\nmotor " + MOTOR + " motor\r\nrotor " + ROTOR + " rotor\r\n" +
             more);
    }

    static HOBJECT AddTower(vm::Float3 at, const char* file = TOWER)
    {
        strObjectParams params;
        params.iFlags = 5;
        params.vPosition = at;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
        HOBJECT object = Engine.AddObject(&params);
        EXPECT_NE(object, nullptr);
        return object;
    }

    // A world object made a windmill.
    static strWindmill& AddWindmill(vm::Float3 at)
    {
        const int before = CWindmillMgr::m_iNumWindmills;
        CWindmillMgr::AddWindmill(AddTower(at));
        EXPECT_EQ(CWindmillMgr::m_iNumWindmills, before + 1);
        return CWindmillMgr::m_Windmills[before];
    }

    // A cached effect definition that lives long.
    static void CacheEffect(const char* name)
    {
        strFXDef& def = FX.m_FXCache[0];
        InitFxDefinition(&def);
        std::snprintf(def.m_szName, sizeof(def.m_szName), "%s", name);
        def.m_fLifeTime = 1000.0f;
    }

    static int Live(const char* name)
    {
        int n = 0;
        for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
            n += FX.m_Instances[s].m_bUsed && std::strcmp(FX.m_Instances[s].m_szName, name) == 0;
        return n;
    }

    physicstest::BoxMeshMgr m_Meshes;
};

// The kinds: lines before the first "windmill" skipped, keywords in any
// case, the defaults of a kind, and a ninth "windmill" line ends the reading.
TEST_F(Windmills, ReadsUpToEightKinds)
{
    std::string text = "motor skipped.x motor\r\n"
                       "WINDMILL tower_a.x\r\n"
                       "Motor motor_a.x top\r\n"
                       "rotor rotor_a.x hub\r\n"
                       "Motor_Random_Angle 3.14\r\n"
                       "rotor_max_vel 1.5\r\n"
                       "night_fx afx_flash blink 2\r\n"
                       "windmill tower_b.x\r\n"
                       "rotor rotor_b.x hub\r\n";
    for (int i = 2; i < 9; ++i)
        text += "windmill tower_" + std::to_string(i) + ".x\r\n";
    text += "motor late.x late\r\n";
    Read(text);

    ASSERT_EQ(CWindmillMgr::m_iNumDescs, 8);
    const strWindmillDesc& a = CWindmillMgr::m_Descs[0];
    EXPECT_STREQ(a.szName, "tower_a.x");
    EXPECT_STREQ(a.szMotorMesh, "motor_a.x");
    EXPECT_STREQ(a.szMotorSocket, "top");
    EXPECT_STREQ(a.szRotorMesh, "rotor_a.x");
    EXPECT_STREQ(a.szRotorSocket, "hub");
    EXPECT_FLOAT_EQ(a.fMotorRandomAngle, 3.14f);
    EXPECT_FLOAT_EQ(a.fRotorMaxSpeed, 1.5f);
    EXPECT_STREQ(a.szNightFx, "afx_flash");
    EXPECT_STREQ(a.szNightFxSocket, "blink");
    EXPECT_FLOAT_EQ(a.fNightFxPeriod, 2.0f);

    // A kind without the further lines: no motor, no effect, speed 2.
    const strWindmillDesc& b = CWindmillMgr::m_Descs[1];
    EXPECT_STREQ(b.szName, "tower_b.x");
    EXPECT_STREQ(b.szMotorMesh, "");
    EXPECT_STREQ(b.szRotorMesh, "rotor_b.x");
    EXPECT_STREQ(b.szNightFx, "");
    EXPECT_FLOAT_EQ(b.fNightFxPeriod, 0.0f);
    EXPECT_FLOAT_EQ(b.fMotorRandomAngle, 0.0f);
    EXPECT_FLOAT_EQ(b.fRotorMaxSpeed, 2.0f);

    // The eighth kind stays as it was read; the line after the ninth
    // "windmill" is not read into it.
    EXPECT_STREQ(CWindmillMgr::m_Descs[7].szName, "tower_7.x");
    EXPECT_STREQ(CWindmillMgr::m_Descs[7].szMotorMesh, "");

    EXPECT_EQ(CWindmillMgr::FindDescription("TOWER_B.X"), &CWindmillMgr::m_Descs[1]);
    EXPECT_EQ(CWindmillMgr::FindDescription("tower_8.x"), nullptr);
    EXPECT_EQ(CWindmillMgr::FindDescription("skipped.x"), nullptr);
    EXPECT_EQ(CWindmillMgr::FindDescription(""), nullptr);
    EXPECT_EQ(CWindmillMgr::FindDescription(nullptr), nullptr);
}

// Tokens longer than their field are cut to it: sockets to 63 characters,
// names to 255.
TEST_F(Windmills, CutsLongTokensToTheirFields)
{
    const std::string socket(120, 's');
    const std::string name(240, 'n');
    Read("windmill " + name + "\r\nmotor m.x " + socket + "\r\nrotor r.x " + socket + "\r\nnight_fx " + name + " " +
         std::string(100, 'b') + " 1\r\n");
    ASSERT_EQ(CWindmillMgr::m_iNumDescs, 1);
    const strWindmillDesc& d = CWindmillMgr::m_Descs[0];
    EXPECT_EQ(std::string(d.szName), name);
    EXPECT_EQ(std::string(d.szMotorSocket), socket.substr(0, WINDMILL_SOCKET - 1));
    EXPECT_EQ(std::string(d.szRotorSocket), socket.substr(0, WINDMILL_SOCKET - 1));
    EXPECT_EQ(std::string(d.szNightFx), name);
    // The line ends at 256 characters: the effect socket is what of it is left.
    EXPECT_EQ(std::string(d.szNightFxSocket), std::string(SCRIPT_LINE_CHARS - 9 - name.size() - 1, 'b'));
}

TEST_F(Windmills, MissingScriptIsLogged)
{
    ReadTurbine();
    ASSERT_EQ(CWindmillMgr::m_iNumDescs, 1);
    plat::RemoveFile("scripts\\windmill.txt");
    CWindmillMgr::LoadDescriptions();
    EXPECT_EQ(CWindmillMgr::m_iNumDescs, 0);
    EXPECT_EQ(LoggedCount("Windmill desc file NOT read!"), 1);
    CWindmillMgr::AddWindmill(AddTower({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(CWindmillMgr::m_iNumWindmills, 0);
}

// The parts at their sockets with the parts' flags; the motor turned by its
// random angle about the tower's own up axis (the tower tilted, so it is
// not the world's); the rotor at the motor's socket.
TEST_F(Windmills, PartsStandAtTheirSocketsAndTheMotorTurns)
{
    ReadTurbine("motor_random_angle 3\r\n");
    HOBJECT tower = AddTower({10.0f, 0.0f, 20.0f});
    strOrientation tilted;
    SetOrientationEuler(&tilted, 0.5f, 0.2f, 0.0f);
    Engine.SetObjectTransform(tower, &tower->vPosition, &tilted, false, false);
    CWindmillMgr::AddWindmill(tower);
    ASSERT_EQ(CWindmillMgr::m_iNumWindmills, 1);
    const strWindmill& w = CWindmillMgr::m_Windmills[0];
    EXPECT_EQ(w.hObject, tower);
    ASSERT_NE(w.hMotor, nullptr);
    ASSERT_NE(w.hRotor, nullptr);
    EXPECT_STREQ(w.hMotor->szFileName, MOTOR);
    EXPECT_STREQ(w.hRotor->szFileName, ROTOR);
    EXPECT_EQ(w.hMotor->dwFlags, 0x1000081u);
    EXPECT_EQ(w.hRotor->dwFlags, 0x1000081u);

    // The motor 40 along the tower's up axis.
    const strOrientation& T = tower->Orientation;
    ExpectNear3(w.hMotor->vPosition, Combine({10.0f, 0.0f, 20.0f}, 1.0f, T.vUp, 40.0f));
    // Turned by a in [0, 3) about the tower's up: forward = cos a F + sin a R.
    const float a = w.fMotorAngle;
    EXPECT_GT(a, 0.0f);
    EXPECT_LT(a, 3.0f);
    const strOrientation& M = w.hMotor->Orientation;
    ExpectNear3(M.vUp, T.vUp);
    ExpectNear3(M.vForward, Combine(T.vForward, std::cos(a), T.vRight, std::sin(a)));
    // The rotor was placed at the motor's socket (0, 1, 3) before the motor
    // turned (the motor made unturned); the first update puts it at the
    // socket through the motor's turn.
    ExpectNear3(w.hRotor->vPosition, Combine(w.hMotor->vPosition, 1.0f, {0.0f, 1.0f, 3.0f}, 1.0f));
    CWindmillMgr::Update();
    const vm::Float3 hub = Combine(Combine(w.hMotor->vPosition, 1.0f, M.vUp, 1.0f), 1.0f, M.vForward, 3.0f);
    ExpectNear3(w.hRotor->vPosition, hub);
    EXPECT_GE(w.fEffectTimer, 0.0f);
    EXPECT_LT(w.fEffectTimer, 0.3f);
}

// A missing socket is logged (the motor's with the object's name) and the
// part stands at the position of the object it was looked up on.
TEST_F(Windmills, MissingSocketsPlaceThePartAtItsObject)
{
    Read(std::string("windmill ") + BARE + "\r\nmotor " + MOTOR + " motor\r\nrotor " + ROTOR + " nothere\r\n");
    HOBJECT tower = AddTower({5.0f, 1.0f, 7.0f}, BARE);
    std::snprintf(tower->szName, sizeof(tower->szName), "turbine09");
    CWindmillMgr::AddWindmill(tower);
    ASSERT_EQ(CWindmillMgr::m_iNumWindmills, 1);
    const strWindmill& w = CWindmillMgr::m_Windmills[0];
    EXPECT_EQ(LoggedCount("turbine09 failed to read motor socket motor"), 1);
    ExpectNear3(w.hMotor->vPosition, {5.0f, 1.0f, 7.0f});
    ExpectNear3(w.hRotor->vPosition, {5.0f, 1.0f, 7.0f});

    // Each frame: the rotor's socket is missing on the motor: logged with
    // the motor's mesh, the rotor at the motor's position, unturned but by
    // its own angle.
    CWindmillMgr::Update();
    CWindmillMgr::Update();
    EXPECT_EQ(LoggedCount(std::string(MOTOR) + " failed to read rotor socket nothere"), 2);
    ExpectNear3(w.hRotor->vPosition, w.hMotor->vPosition);
    EXPECT_NEAR(w.hRotor->Orientation.vForward.z, 1.0f, 1e-5f);
}

// Of 256 windmills of one kind about 40 % stand still and about 20 % turn
// at the full speed, the rest below it; the 257th is refused.
TEST_F(Windmills, RotorSpeedsOfManyAndTheFullTable)
{
    ReadTurbine("rotor_max_vel 3\r\n");
    for (int i = 0; i < MAX_WINDMILL; ++i)
        CWindmillMgr::AddWindmill(AddTower({static_cast<float>(i), 0.0f, 0.0f}));
    ASSERT_EQ(CWindmillMgr::m_iNumWindmills, 256);
    int standing = 0, full = 0, below = 0;
    for (int i = 0; i < MAX_WINDMILL; ++i) {
        const float speed = CWindmillMgr::m_Windmills[i].fRotorSpeed;
        standing += speed == 0.0f;
        full += speed == 3.0f;
        below += speed > 0.0f && speed < 3.0f;
    }
    EXPECT_EQ(standing + full + below, MAX_WINDMILL);
    EXPECT_NEAR(100.0 * standing / MAX_WINDMILL, 40.0, 6.0);
    EXPECT_NEAR(100.0 * full / MAX_WINDMILL, 20.0, 6.0);
    // The first night effect waits 0.3 x a random fraction.
    float latest = 0.0f;
    for (int i = 0; i < MAX_WINDMILL; ++i) {
        const float timer = CWindmillMgr::m_Windmills[i].fEffectTimer;
        EXPECT_GE(timer, 0.0f);
        latest = std::max(latest, timer);
    }
    EXPECT_LT(latest, 0.3f);
    EXPECT_GT(latest, 0.27f);
    EXPECT_EQ(LoggedCount("MAX_WINDMILL exceeded!"), 0);

    HOBJECT extra = AddTower({0.0f, 0.0f, 50.0f});
    CWindmillMgr::AddWindmill(extra);
    EXPECT_EQ(CWindmillMgr::m_iNumWindmills, MAX_WINDMILL);
    EXPECT_EQ(LoggedCount("MAX_WINDMILL exceeded!"), 1);
}

// The rotor turns by speed x frame time, five times that while the player
// sleeps, wrapping past 2 pi; it stands at the motor's socket turned about
// the socket's forward axis by its angle.
TEST_F(Windmills, RotorTurnsFiveTimesAsFastAsleep)
{
    ReadTurbine();
    strWindmill& w = AddWindmill({0.0f, 0.0f, 0.0f});
    struct Case {
        uint8_t sleeping;
        float start, want;
    };
    // Speed 1, frame 0.125 s: 0.125 awake, 0.625 asleep; 6.2 + 0.125 wraps.
    const Case cases[] = {{0, 0.0f, 0.125f}, {1, 0.0f, 0.625f}, {0, 6.2f, 6.325f - TWO_PI}, {1, 1.0f, 1.625f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Player.m_bSleeping = c.sleeping;
        w.fRotorSpeed = 1.0f;
        w.fRotorAngle = c.start;
        CWindmillMgr::Update();
        EXPECT_NEAR(w.fRotorAngle, c.want, 1e-5f);

        const strOrientation& M = w.hMotor->Orientation;
        const strOrientation& R = w.hRotor->Orientation;
        ExpectNear3(R.vForward, M.vForward);
        EXPECT_NEAR(Dot(R.vUp, M.vUp), std::cos(c.want), 1e-4f);
        EXPECT_NEAR(std::fabs(Dot(R.vUp, M.vRight)), std::fabs(std::sin(c.want)), 1e-4f);
        ExpectNear3(w.hRotor->vPosition,
                    Combine(Combine(w.hMotor->vPosition, 1.0f, M.vUp, 1.0f), 1.0f, M.vForward, 3.0f));
    }
}

// At night (before 5:00, after 20:00) a kind with period 2 starts its effect
// at the motor's "blink" socket each time its timer passes 2 s; by day none
// starts and the timer keeps its value.
TEST_F(Windmills, NightEffectAboutEveryTwoSeconds)
{
    CacheEffect("flash");
    ReadTurbine("night_fx flash blink 2\r\n");
    strWindmill& w = AddWindmill({0.0f, 0.0f, 0.0f});
    w.fRotorSpeed = 0.0f;

    struct Case {
        float hour;
        int starts;   // in 100 frames of 0.125 s from timer 0
    };
    // Timer 0 passes 2 at the 17th frame (2.125), then every 17 frames.
    const Case cases[] = {{22.0f, 5}, {4.9f, 5}, {5.0f, 0}, {12.0f, 0}, {20.0f, 0}, {20.1f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        FX.RemoveAllEffects();
        Env.m_fPora = c.hour;
        w.fEffectTimer = 0.0f;
        for (int i = 0; i < 100; ++i)
            CWindmillMgr::Update();
        EXPECT_EQ(Live("flash"), c.starts);
        if (c.starts == 0) {
            EXPECT_EQ(w.fEffectTimer, 0.0f);
        }
    }
    // The blink socket (0, 3, -2) of the motor.
    const strOrientation& M = w.hMotor->Orientation;
    const vm::Float3 blink = Combine(Combine(w.hMotor->vPosition, 1.0f, M.vUp, 3.0f), 1.0f, M.vForward, -2.0f);
    for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
        if (FX.m_Instances[s].m_bUsed)
            ExpectNear3(FX.m_Instances[s].m_vPos, blink);

    // A timer kept by day goes on at night.
    FX.RemoveAllEffects();
    Env.m_fPora = 12.0f;
    w.fEffectTimer = 1.5f;
    for (int i = 0; i < 40; ++i)
        CWindmillMgr::Update();
    EXPECT_EQ(w.fEffectTimer, 1.5f);
    Env.m_fPora = 23.0f;
    Engine.m_FrameTime = 0.625f;
    CWindmillMgr::Update();
    EXPECT_EQ(Live("flash"), 1);
    EXPECT_EQ(w.fEffectTimer, 0.0f);
}

// A tower deleted by the engine or by a world action's sector deletion
// takes its motor and rotor; later windmills move down; the next updates
// move only the remaining rotors.
TEST_F(Windmills, DeletedTowerEndsItsWindmill)
{
    ReadTurbine();
    for (const bool byAction : {false, true}) {
        SCOPED_TRACE(byAction ? "sector" : "engine");
        strWindmill& a = AddWindmill({0.0f, 0.0f, 0.0f});
        const HOBJECT towerA = a.hObject;
        const HOBJECT towerB = AddWindmill({20.0f, 0.0f, 0.0f}).hObject;
        const strWindmill bCopy = CWindmillMgr::m_Windmills[1];
        const strWindmill cCopy = AddWindmill({40.0f, 0.0f, 0.0f});
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(CWindmillMgr::m_Windmills[i].hMotor && CWindmillMgr::m_Windmills[i].hRotor);

        if (byAction) {
            towerB->bSector = 7;
            DeleteSector(7);
        } else {
            Engine.DeleteObject(towerB);
        }
        EXPECT_EQ(towerB->bActive, 0);
        EXPECT_EQ(bCopy.hMotor->bActive, 0);
        EXPECT_EQ(bCopy.hRotor->bActive, 0);
        ASSERT_EQ(CWindmillMgr::m_iNumWindmills, 2);
        EXPECT_EQ(CWindmillMgr::m_Windmills[0].hObject, towerA);
        EXPECT_EQ(CWindmillMgr::m_Windmills[1].hObject, cCopy.hObject);
        EXPECT_EQ(CWindmillMgr::m_Windmills[1].hMotor, cCopy.hMotor);
        EXPECT_EQ(CWindmillMgr::m_Windmills[1].hRotor, cCopy.hRotor);
        EXPECT_EQ(CWindmillMgr::m_Windmills[2].hObject, nullptr);

        // New objects take the freed slots; the updates leave them be.
        HOBJECT taker[3] = {AddTower({0.0f, -5.0f, 0.0f}, BARE), AddTower({0.0f, -5.0f, 0.0f}, BARE),
                            AddTower({0.0f, -5.0f, 0.0f}, BARE)};
        CWindmillMgr::m_Windmills[1].fRotorSpeed = 1.0f;
        CWindmillMgr::Update();
        CWindmillMgr::Update();
        for (HOBJECT t : taker)
            ExpectNear3(t->vPosition, {0.0f, -5.0f, 0.0f});
        EXPECT_NEAR(CWindmillMgr::m_Windmills[1].hRotor->vPosition.x, 40.0f, 1e-4f);
        EXPECT_EQ(testsupport::LoggedCount(std::string(BARE) + " failed to read rotor socket rotor"), 0);

        CWindmillMgr::Clear();
        Engine.DeleteAllObjects();
        EXPECT_EQ(CWindmillMgr::m_iNumWindmills, 0);
    }
}

// A deleted rotor or motor is forgotten: nothing is moved to the object that
// takes its slot next, and no socket is read on it.
TEST_F(Windmills, DeletedPartsAreForgotten)
{
    ReadTurbine();
    strWindmill& w = AddWindmill({0.0f, 0.0f, 0.0f});
    w.fRotorSpeed = 1.0f;

    const HOBJECT rotor = w.hRotor;
    Engine.DeleteObject(rotor);
    EXPECT_EQ(w.hRotor, nullptr);
    HOBJECT taker = AddTower({3.0f, -5.0f, 3.0f}, BARE);
    ASSERT_EQ(taker, rotor);   // the freed slot is the next one handed out
    CWindmillMgr::Update();
    ExpectNear3(taker->vPosition, {3.0f, -5.0f, 3.0f});

    // The motor goes too: the rotor's socket is then looked for on the
    // tower (which has none), never on the object in the motor's slot.
    const HOBJECT motor = w.hMotor;
    Engine.DeleteObject(motor);
    EXPECT_EQ(w.hMotor, nullptr);
    EXPECT_EQ(CWindmillMgr::m_iNumWindmills, 1);
    HOBJECT motorTaker = AddTower({6.0f, -5.0f, 6.0f});
    ASSERT_EQ(motorTaker, motor);
    CWindmillMgr::Update();
    EXPECT_EQ(LoggedCount(std::string(TOWER) + " failed to read rotor socket rotor"), 1);
    ExpectNear3(motorTaker->vPosition, {6.0f, -5.0f, 6.0f});
    ExpectNear3(taker->vPosition, {3.0f, -5.0f, 3.0f});
}

// World exit: the parts deleted through the engine, no windmills left.
TEST_F(Windmills, ClearDeletesTheParts)
{
    ReadTurbine();
    const strWindmill a = AddWindmill({0.0f, 0.0f, 0.0f});
    const strWindmill b = AddWindmill({9.0f, 0.0f, 0.0f});
    CWindmillMgr::Clear();
    EXPECT_EQ(CWindmillMgr::m_iNumWindmills, 0);
    for (const strWindmill& w : {a, b}) {
        EXPECT_EQ(w.hObject->bActive, 1);
        EXPECT_EQ(w.hMotor->bActive, 0);
        EXPECT_EQ(w.hRotor->bActive, 0);
    }
    EXPECT_EQ(CWindmillMgr::m_Windmills[0].hMotor, nullptr);
}

} // namespace
