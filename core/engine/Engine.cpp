// The engine record: construction, the frame clock, the quit request and the
// world-start request.
#include "core/engine/Engine.h"

#include "core/app/Automation.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>

EEngine::EEngine()
{
    ClearObjectTable();
    LoadNamePrefixes();
    // Whole ticks per millisecond: a 10 MHz counter gives 10000. A counter slower than 1000 Hz
    // gives 0, which UpdateFrameTime checks before dividing.
    m_CounterTicksPerMs = static_cast<uint64_t>(plat::CounterFrequency() / 1000);
    m_CounterAtConstruction = plat::CounterNow();
}

EEngine::~EEngine() = default;

bool EEngine::UpdateFrameTime()
{
    const double now = plat::Seconds();
    // A fixed frame time (automation) replaces the clock's, so runs repeat.
    const double elapsed = g_Automation.fixedFrameTime > 0.0 ? g_Automation.fixedFrameTime : now - m_LastTime;
    // Returns before m_LastTime changes, so the next call still measures from the last accepted
    // frame.
    if (elapsed == 0.0) {
        LogFloatB("Empty frame rejected - time == ", elapsed);
        return false;
    }
    // Caps a long stall: after 2 seconds the game advances by only 0.5, before the speed factor.
    m_FrameTime = elapsed > 0.5 ? 0.5f : static_cast<float>(elapsed);

    m_PrevTick = m_Tick;
    if (m_CounterTicksPerMs != 0)
        m_Tick = static_cast<uint64_t>(plat::CounterNow() - m_CounterAtConstruction) / m_CounterTicksPerMs;

    m_LastTime = now;
    // Added before the speed factor, so the frame rate does not change with GlobalTimeSpeed.
    m_RateAccumulator += m_FrameTime;
    m_FrameTime *= g_Settings.GlobalTimeSpeed;
    ++m_FramesInWindow;

    // Closes a window once it exceeds 0.1 seconds: seven 16 ms frames make 0.112, a rate of 62.5.
    // The average spans the last three windows.
    if (m_RateAccumulator > 0.1f) {
        m_LastRates[0] = m_LastRates[1];
        m_LastRates[1] = m_LastRates[2];
        m_LastRates[2] = static_cast<float>(m_FramesInWindow) / m_RateAccumulator;
        m_AverageRate = (m_LastRates[0] + m_LastRates[1] + m_LastRates[2]) * (1.0f / 3.0f);
        m_RateAccumulator = 0.0f;
        m_FramesInWindow = 0;
    }
    if (m_bWorldClockRunning)
        m_WorldClock += m_FrameTime;
    return true;
}

void EEngine::SetWorldToStart(const char* worldName)
{
    // A null name is stored as empty, and a long one is cut to 131 characters.
    std::snprintf(m_WorldToStart, sizeof(m_WorldToStart), "%s", worldName ? worldName : "");
    m_bWorldReady = 0;
}

void EEngine::Quit(const char* exitText)
{
    m_bQuit = 1;
    if (exitText && exitText[0]) {
        std::snprintf(m_ExitText, sizeof(m_ExitText), "%s", exitText);
        m_bExitText = 1;
    } else {
        // A later call without text withdraws an earlier message, though the quit request stays.
        m_bExitText = 0;
    }
}
