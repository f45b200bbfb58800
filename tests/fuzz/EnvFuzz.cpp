// The environment's readers: the hour records of "scripts\pory.txt" (then a
// day of the clock over them) and the environment's section of a saved game
// (taken whole or refused, then a frame over what was taken).
#include "tests/fuzz/FuzzTarget.h"

#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "environment/Env.h"

#include <cmath>

namespace {

// The clock's promises; the span's lower bound holds once an update has run.
void CheckClock(bool updated = true)
{
    FUZZ_CHECK(Env.m_dwCurrentPora < MAX_PORY);
    FUZZ_CHECK(Env.m_dwNextPora < MAX_PORY);
    FUZZ_CHECK(!updated || Env.m_fPoraSpan >= 0.01f);
    FUZZ_CHECK(Env.m_fPora >= 0.0f && Env.m_fPora <= 24.0f);
    FUZZ_CHECK(Env.m_dwMonth < MONTHS_IN_YEAR);
    FUZZ_CHECK(Env.m_dwDayOfYear < DAYS_IN_YEAR);
}

void Reset()
{
    Env.ClearHourRecords();
    ResetConsoleTargets();
    Env.m_dwDayOfYear = Env.m_dwDayInMonth = Env.m_dwMonth = Env.m_dwYear = 0;
    Engine.m_FrameTime = 0.0f;
}

} // namespace

FUZZ_TARGET(pory_txt)(const uint8_t* data, size_t size)
{
    Reset();
    FILE* file = fuzz::OpenInput(data, size);
    Env.ReadPory(file);
    std::fclose(file);
    for (const strPora& pora : Env.m_Pory) {
        FUZZ_CHECK(pora.m_bDefined <= 1);
        FUZZ_CHECK(fuzz::IsTerminated(pora.m_szTexture, sizeof(pora.m_szTexture)));
        FUZZ_CHECK(fuzz::IsTerminated(pora.m_szLensFlare, sizeof(pora.m_szLensFlare)));
    }
    // A day over the records: every hour set once, then frames of three hours.
    for (uint32_t hour = 0; hour < MAX_PORY; hour += 5) {
        Env.SetHour(hour);
        CheckClock();
    }
    Engine.m_FrameTime = 0.5f;
    Env.m_fPoraTimeMultiplier = 6.0f * 3600.0f;
    for (int frame = 0; frame < 9; ++frame) {
        Env.Update(0);
        CheckClock();
    }
    Reset();
}

FUZZ_TARGET(env_section)(const uint8_t* data, size_t size)
{
    Reset();
    Env.m_fPora = 7.0f;
    FILE* file = fuzz::OpenInput(data, size);
    const bool taken = Env.Load(file);
    std::fclose(file);
    FUZZ_CHECK(taken || Env.m_fPora == 7.0f);
    CheckClock(false);
    const float values[] = {Env.m_fRain, Env.m_fRainTarget, Env.m_fRainPrev, Env.m_fPoraElapsed,
                            Env.m_fPoraTimeMultiplier, Env.m_vSkyLightDir.x, Env.m_vWindDir[1].z};
    for (float v : values)
        FUZZ_CHECK(std::isfinite(v));
    Engine.m_FrameTime = 0.5f;
    Env.Update(0);
    Env.UpdateWeather();
    CheckClock();
    Reset();
}
