// The weather station: built once at the "meteo" marker, its cups turning
// with the rain value and its vane turning slowly towards a random
// direction, only while the camera is near.
#include "tests/player/PlayerTestSupport.h"

#include "core/base/Random.h"
#include "environment/Env.h"
#include "render/frame/Camera.h"

namespace {

using namespace playertest;

constexpr char kMast[] = "prefabs\\world\\buildings\\meteo_nocenter.X";
const vm::Float3 kMarker{20.0f, 0.0f, 30.0f};

class WeatherStation : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        plat::CreateFolder("scripts\\mesh_sockets");
        // The socket lines give x, z, y (the second and third axes swapped).
        testsupport::WriteWholeFile(plat::NativePath("scripts\\mesh_sockets\\fixture_meteo.txt"),
                                    std::string("mesh_filename ") + kMast +
                                        "\r\nsocket speed 0 0 4\r\nsocket direction 0 0.1 3.5\r\n");
        MeshSocketsMgr::LoadAll();
        Env.m_fRain = 0.0f;
        g_Camera.vPosition = kMarker;
    }
    void TearDown() override
    {
        Env.m_fRain = 0.0f;
        PlayerWorld::TearDown();
    }

    static int StationObjects()
    {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
            const strObject& o = Engine.m_hObjects[i];
            n += o.bActive && std::strstr(o.szFileName, "meteo_") ? 1 : 0;
        }
        return n;
    }

    // Runs the station's step for the seconds at the fixed frame time.
    static void Turn(float seconds, uint8_t force = 0)
    {
        Player.m_fFrameTime = kFrameTime;
        const int frames = static_cast<int>(std::lround(seconds / kFrameTime));
        for (int i = 0; i < frames; ++i)
            Player.UpdateMeteoStation(force);
    }
};

TEST_F(WeatherStation, AWorldWithoutTheMarkerGetsNoStation)
{
    CreateMeteoStation();
    EXPECT_TRUE(Logged("FAILED: CreateMeteoStation cannot find marker \"meteo\""));
    EXPECT_EQ(Player.m_hMeteoMast, nullptr);
    EXPECT_EQ(StationObjects(), 0);
}

// Four parts at the marker, the cups and the vane at the mast's sockets;
// a second purchase builds nothing more.
TEST_F(WeatherStation, TheStationIsBuiltOnceAtTheMarker)
{
    AddMarker("Meteo", kMarker);
    CreateMeteoStation();
    CreateMeteoStation();
    EXPECT_EQ(StationObjects(), 4);
    ASSERT_TRUE(Player.m_hMeteoMast && Player.m_hMeteoCups && Player.m_hMeteoVane);
    EXPECT_TRUE(Logged("Meteo station created at: (20.00, 0.00, 30.00)"));
    EXPECT_EQ(Player.m_hMeteoMast->dwFlags, 13u);
    EXPECT_EQ(Player.m_hMeteoCups->dwFlags, 1u);
    EXPECT_LT(vm::Distance(Player.m_hMeteoCups->vPosition, {20.0f, 4.0f, 30.0f}), 1e-4f);
    EXPECT_LT(vm::Distance(Player.m_hMeteoVane->vPosition, {20.0f, 3.5f, 30.1f}), 1e-4f);
    EXPECT_GE(Player.m_fMeteoVaneTimer, 30.0f);
    EXPECT_LE(Player.m_fMeteoVaneTimer, 60.0f);
}

// The game folder's own mast: the cups sit on its top, the vane below them.
TEST_F(WeatherStation, TheSampleMastCarriesTheCupsAndTheVane)
{
    plat::RemoveFile("scripts\\mesh_sockets\\fixture_meteo.txt");
    MeshSocketsMgr::LoadAll();
    AddMarker("meteo", kMarker, 0.5f);
    CreateMeteoStation();
    ASSERT_TRUE(Player.m_hMeteoCups && Player.m_hMeteoVane);
    EXPECT_LT(vm::Distance(Player.m_hMeteoCups->vPosition, {kMarker.x, 4.05f, kMarker.z}), 1e-3f);
    EXPECT_LT(vm::Distance(Player.m_hMeteoVane->vPosition, {kMarker.x, 3.4f, kMarker.z}), 1e-3f);
}

// With "Pogoda" 0 the cups stand still; with 1 they make one turn a second.
TEST_F(WeatherStation, TheCupsTurnWithTheWeather)
{
    AddMarker("meteo", kMarker);
    CreateMeteoStation();
    struct Case {
        float rain;
        float seconds;
        float angle;
    };
    for (const Case c : {Case{0.0f, 2.0f, 0.0f}, Case{1.0f, 0.5f, 3.14159265f}, Case{1.0f, 0.3f, 5.02654825f},
                         Case{0.5f, 1.0f, 1.88495559f}}) {
        const float before = Player.m_fMeteoCupAngle;
        Env.m_fRain = c.rain;
        Turn(c.seconds);
        EXPECT_NEAR(Player.m_fMeteoCupAngle, c.angle, 1e-3f) << c.rain << " " << c.seconds << " from " << before;
        const vm::Float3 f = Player.m_hMeteoCups->Orientation.vForward;
        EXPECT_NEAR(f.x, std::sin(c.angle), 1e-3f);
        EXPECT_NEAR(f.z, std::cos(c.angle), 1e-3f);
    }
}

// The vane moves at most 0.4 rad/s, reaches its target without passing it,
// and picks a new direction every 30 to 60 s.
TEST_F(WeatherStation, TheVaneTurnsSlowlyToARandomDirection)
{
    AddMarker("meteo", kMarker);
    CreateMeteoStation();
    Player.m_fMeteoVaneAngle = 1.0f;
    Player.m_fMeteoVaneTarget = 2.0f;
    Player.m_fMeteoVaneTimer = 100.0f;
    Turn(1.0f);
    EXPECT_NEAR(Player.m_fMeteoVaneAngle, 1.4f, 1e-4f);
    Turn(5.0f);
    EXPECT_FLOAT_EQ(Player.m_fMeteoVaneAngle, 2.0f);

    // A new direction from the game's generator: at seed 1 the first two
    // draws are 41 (state 2745024) and 18467 (state 3357800067), so the
    // target is 41 / 32767 x 2 pi = 0.0078619 and the next pick comes in
    // 30 + 18467 / 32767 x 30 = 46.9076 s.
    FixRandomSeed(1);
    Player.m_fMeteoVaneTimer = 0.01f;
    Turn(kFrameTime);
    EXPECT_NEAR(Player.m_fMeteoVaneTarget, 0.0078619f, 1e-6f);
    EXPECT_NEAR(Player.m_fMeteoVaneTimer, 46.9076f, 1e-4f);

    int targets = 0;
    float last = Player.m_fMeteoVaneTarget;
    Player.m_fMeteoVaneTimer = 0.01f;
    for (int second = 0; second < 600; ++second) {
        const float before = Player.m_fMeteoVaneAngle;
        Turn(1.0f);
        EXPECT_LE(std::fabs(Player.m_fMeteoVaneAngle - before), 0.4f + 1e-4f);
        if (Player.m_fMeteoVaneTarget != last) {
            ++targets;
            last = Player.m_fMeteoVaneTarget;
            EXPECT_GE(Player.m_fMeteoVaneTimer, 29.0f);
            EXPECT_LE(Player.m_fMeteoVaneTimer, 60.0f);
        }
        EXPECT_GE(Player.m_fMeteoVaneTarget, 0.0f);
        EXPECT_LE(Player.m_fMeteoVaneTarget, 6.2832f);
    }
    EXPECT_GE(targets, 10);   // every 30 to 60 s over 600 s
    EXPECT_LE(targets, 21);
}

// Farther than 180 from the camera nothing turns, unless forced.
TEST_F(WeatherStation, AFarStationStandsStill)
{
    AddMarker("meteo", kMarker);
    CreateMeteoStation();
    Env.m_fRain = 1.0f;
    g_Camera.vPosition = vm::Float3{kMarker.x + 181.0f, 0.0f, kMarker.z};
    Turn(0.5f);
    EXPECT_FLOAT_EQ(Player.m_fMeteoCupAngle, 0.0f);
    Turn(0.5f, 1);
    EXPECT_NEAR(Player.m_fMeteoCupAngle, 3.14159265f, 1e-3f);
}

} // namespace
