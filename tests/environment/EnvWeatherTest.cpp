// The weather: forecast draws from a fixed seed, the rain's 100-second fades,
// the console's "pogoda", the ambient loop's kind, the wind, and the world
// entry's weather.
#include "tests/environment/EnvFixture.h"

#include "audio/SoundMgr.h"
#include "core/actions/ActionContext.h"
#include "tests/TestSupport.h"

#include <cmath>

namespace {

class EnvWeather : public EnvFixture {};

// The forecast rule replayed on the classic generator.
float ExpectedDraw(uint32_t& state)
{
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    if (next() & 1)
        return 0.0f;
    const int r = next() % 10;
    if (r < 4)
        return 0.0f;
    if (r < 6)
        return 1.0f;
    return static_cast<float>(next() & 0x7FFF) / 32768.0f;
}

TEST_F(EnvWeather, ForecastFromAFixedSeed)
{
    for (uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        FixRandomSeed(seed);
        uint32_t state = seed;
        g_GameState.Forecast[0] = 0.1f;
        g_GameState.Forecast[1] = 0.2f;
        g_GameState.Forecast[2] = 0.3f;
        Env.AdvanceWeatherForecast();
        EXPECT_FLOAT_EQ(g_GameState.Forecast[0], 0.2f);
        EXPECT_FLOAT_EQ(g_GameState.Forecast[1], 0.3f);
        EXPECT_FLOAT_EQ(g_GameState.Forecast[2], ExpectedDraw(state));
        for (int i = 0; i < 50; ++i)
            EXPECT_FLOAT_EQ(DrawForecastDay(), ExpectedDraw(state));
    }
    // Over many days: dry 0.7, full rain 0.1, a uniform amount 0.2.
    FixRandomSeed(99);
    int dry = 0, full = 0, some = 0;
    constexpr int DAYS = 20000;
    for (int i = 0; i < DAYS; ++i) {
        const float f = DrawForecastDay();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        (f == 0.0f ? dry : f == 1.0f ? full : some) += 1;
    }
    EXPECT_NEAR(dry / double(DAYS), 0.7, 0.02);
    EXPECT_NEAR(full / double(DAYS), 0.1, 0.01);
    EXPECT_NEAR(some / double(DAYS), 0.2, 0.02);
}

// The wind and the world entry's drizzle replayed on the classic generator
// from fixed seeds: each wind's speed 0.1 + 0.9 r / 32768, then a sign and
// a size for x and for z (the direction normalised, y = 0); the three
// forecast draws, then a drizzle of 0.1 r / 32768.
TEST_F(EnvWeather, WindAndDrizzleFromAFixedSeed)
{
    for (uint32_t seed : {3u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        FixRandomSeed(seed);
        uint32_t state = seed;
        auto next = [&state] {
            state = state * 214013u + 2531011u;
            return static_cast<int>((state >> 16) & 0x7FFF);
        };
        Env.RandomizeWind();
        for (int i = 0; i < 2; ++i) {
            const float speed = 0.1f + 0.9f * static_cast<float>(next()) / 32768.0f;
            const float sx = (next() & 1) ? 1.0f : -1.0f;
            const float x = sx * static_cast<float>(next());
            const float sz = (next() & 1) ? 1.0f : -1.0f;
            const float z = sz * static_cast<float>(next());
            const float length = std::hypot(x, z);
            EXPECT_NEAR(Env.m_fWindSpeed[i], speed, 1e-6f) << i;
            EXPECT_NEAR(Env.m_vWindDir[i].x, x / length, 1e-6f) << i;
            EXPECT_EQ(Env.m_vWindDir[i].y, 0.0f) << i;
            EXPECT_NEAR(Env.m_vWindDir[i].z, z / length, 1e-6f) << i;
        }
        Env.StartWeather();
        ExpectedDraw(state);   // today's, then set dry
        const float tomorrow = ExpectedDraw(state);
        const float afterTomorrow = ExpectedDraw(state);
        EXPECT_FLOAT_EQ(g_GameState.Forecast[1], tomorrow);
        EXPECT_FLOAT_EQ(g_GameState.Forecast[2], afterTomorrow);
        EXPECT_NEAR(Env.m_fRainTarget, 0.1f * static_cast<float>(next()) / 32768.0f, 1e-7f);
    }
}

TEST_F(EnvWeather, TheRainFadesOverAHundredSeconds)
{
    FixRandomSeed(5);
    Env.StartWeather();
    EXPECT_FLOAT_EQ(g_GameState.Forecast[0], 0.0f);   // the first day is dry
    EXPECT_FLOAT_EQ(Env.m_fRain, 0.0f);
    EXPECT_GE(Env.m_fRainTarget, 0.0f);
    EXPECT_LT(Env.m_fRainTarget, 0.1f);
    const float drizzle = Env.m_fRainTarget;

    g_GameState.Forecast[0] = 0.9f;
    Engine.m_FrameTime = 50.0f;   // half a fade a frame; the clock's multiplier plays no part
    Env.m_fPoraTimeMultiplier = 600.0f;
    Env.UpdateWeather();
    EXPECT_FLOAT_EQ(Env.m_fRain, drizzle * 0.5f);
    Env.UpdateWeather();
    EXPECT_FLOAT_EQ(Env.m_fRain, drizzle);   // 100 s: the fade is complete
    Env.UpdateWeather();                     // past it: a new fade towards today's forecast
    EXPECT_FLOAT_EQ(Env.m_fRainPrev, drizzle);
    EXPECT_FLOAT_EQ(Env.m_fRainTarget, 0.9f);
    EXPECT_FLOAT_EQ(Env.m_fRain, drizzle);
    Env.UpdateWeather();
    EXPECT_FLOAT_EQ(Env.m_fRain, drizzle + (0.9f - drizzle) * 0.5f);

    // In a multiplayer game there is no rain whatever the forecast.
    Multi.m_bMultiOn = 1;
    Env.UpdateWeather();
    EXPECT_FLOAT_EQ(Env.m_fRain, 0.0f);
}

TEST_F(EnvWeather, ThePogodaCommand)
{
    struct Case {
        const char* value;
        float rain;
    };
    const Case cases[] = {{"2", 1.0f}, {"-1", 0.0f}, {"0.4", 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Clean();
        g_GameState.Forecast[0] = 0.0f;
        Console.SetVariable("pogoda", c.value, 0);
        EXPECT_FLOAT_EQ(Env.m_fRain, c.rain);
        EXPECT_FLOAT_EQ(Env.m_fRainTarget, c.rain);
        EXPECT_DOUBLE_EQ(Env.m_dRainFade, 1.0);
        // From the next frame the rain fades from it to today's forecast.
        Engine.m_FrameTime = 50.0f;
        Env.UpdateWeather();
        EXPECT_FLOAT_EQ(Env.m_fRain, c.rain);
        Env.UpdateWeather();
        EXPECT_FLOAT_EQ(Env.m_fRain, c.rain * 0.5f);
    }
}

TEST_F(EnvWeather, AmbientLoopKinds)
{
    struct Case {
        float hour, rain;
        int32_t kind;
    };
    const Case cases[] = {
        {12.0f, 0.6f, 2}, {12.0f, 0.8f, 2}, {12.0f, 0.81f, 3}, {12.0f, 0.59f, 0}, {19.0f, 0.0f, 0},
        {19.01f, 0.0f, 1}, {5.5f, 0.0f, 0}, {5.49f, 0.0f, 1}, {23.0f, 0.9f, 3}, {2.0f, 0.7f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << " " << c.rain);
        EXPECT_EQ(AmbientKind(c.hour, c.rain), c.kind);
        Env.m_fPora = c.hour;
        Env.m_fRain = c.rain;
        Env.UpdateAmbientSound();
        EXPECT_EQ(Env.m_iAmbientKind, c.kind);
    }
}

// Each kind's loop, by its file name, played on the null sound output.
TEST_F(EnvWeather, AmbientLoopFiles)
{
    SoundMgr.Init();
    ASSERT_NE(SoundMgr.m_pDS, nullptr) << "no sound device";
    const struct {
        float hour, rain;
        const char* file;
    } cases[] = {
        {12.0f, 0.0f, "sounds\\ambient\\afternoon_ambience.wav"},
        {22.0f, 0.0f, "sounds\\ambient\\ambient_night.wav"},
        {12.0f, 0.7f, "sounds\\ambient\\LightRain.wav"},
        {12.0f, 0.9f, "sounds\\ambient\\HeavyRain.wav"},
    };
    for (const auto& c : cases) {
        Env.m_iAmbientKind = -1;
        Env.m_fPora = c.hour;
        Env.m_fRain = c.rain;
        Env.UpdateAmbientSound();
        for (HSOUND sound : g_ActionContext.hAmbientSound) {
            ASSERT_NE(sound, nullptr) << c.file;
            EXPECT_STREQ(sound->szFile, c.file);
        }
    }
    SoundMgr.Shutdown();
    for (HSOUND& sound : g_ActionContext.hAmbientSound)
        sound = nullptr;
}

TEST_F(EnvWeather, WindAndTheWorldEntry)
{
    FixRandomSeed(11);
    Env.m_bWind = 0;
    Env.m_fWindReserved = 3.0f;
    Env.m_fRain = 0.7f;
    Env.m_iAmbientKind = 2;
    Env.OnEnterWorld();
    EXPECT_EQ(Env.m_bWind, 1);
    EXPECT_FLOAT_EQ(Env.m_fWindReserved, 0.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(Env.m_fWindSpeed[i], 0.1f);
        EXPECT_LT(Env.m_fWindSpeed[i], 1.0f);
        EXPECT_FLOAT_EQ(Env.m_vWindDir[i].y, 0.0f);
        const float length = std::hypot(Env.m_vWindDir[i].x, Env.m_vWindDir[i].z);
        EXPECT_TRUE(std::fabs(length - 1.0f) < 1e-5f || length == 0.0f) << length;
    }
    EXPECT_TRUE(testsupport::Logged("Dni == 183"));
    EXPECT_FLOAT_EQ(Env.m_fPora, 12.0f);
    EXPECT_EQ(Env.m_dwCurrentPora, 12u);
    EXPECT_EQ(Env.m_iAmbientKind, -1);
    EXPECT_FLOAT_EQ(g_GameState.Forecast[0], 0.0f);
    EXPECT_FLOAT_EQ(Env.m_fRain, 0.0f);
    EXPECT_FLOAT_EQ(Env.m_fRainPrev, 0.0f);
    EXPECT_DOUBLE_EQ(Env.m_dRainFade, 0.0);
    EXPECT_LT(Env.m_fRainTarget, 0.1f);

    // The first frame: noon's light, the day loop.
    Env.Update(0);
    EXPECT_EQ(Env.m_iAmbientKind, 0);
    EXPECT_GT(Env.m_fSkyLightPower, 0.0f);
    EXPECT_LT(Env.m_vSkyLightDir.y, 0.0f);
    EXPECT_GT(ConsoleGetTarget(EConsoleTarget::SunFlareMultiplier), 0.0f);
}

} // namespace
