/*
 * Logs the two load timers while the start-up frame counter equals 30, an exact match and not a
 * threshold.
 */
#include "core/engine/LoadTimes.h"

#include "core/console/Console.h"
#include "world/MainGame.h"

namespace {
constexpr uint32_t LOAD_TIMES_FRAME = 30;
}

void LogLoadTimes()
{
    if (MainGame.m_StartupFrames != LOAD_TIMES_FRAME)
        return;
    LogFloat("Physics creation time == ", g_LoadTimes.fPhysicsCreation);
    LogFloat("Opt loading time == ", g_LoadTimes.fOptLoading);
}
