/*
 * Measures elapsed time with a bank of timers and reports statistics as screen text or console
 * lines. The static methods all work on the single g_Debug record, so callers need no object of
 * their own. Values flow in from the renderer's statistics, the allocation table, the engine's
 * object table and the stored frame shares, and are formatted into small stack buffers before they
 * are shown. Starting a timer stores the current clock reading, and reading it subtracts that from
 * the clock without resetting it.
 */
#include "core/engine/Debug.h"

#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/PassTimes.h"
#include "render/frame/RenderStats.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t STATS_COLOUR = 0xFFD0FFFFu;
constexpr uint32_t ALLOCATION_COLOUR = 0xFFA0FFA0u;

// Keeps an index inside m_Timers: 511 passes, while 512 and -1 do not.
bool ValidTimer(int i) { return i >= 0 && i < DEBUG_TIMERS; }

void PrintCounterLine(const strAllocationCounter& counter, char* line, size_t size)
{
    // The precision limits the name to 63 characters, so a name filling its whole array without a
    // terminator is not read past its end.
    std::snprintf(line, size, "%.*s: %i", DEBUG_COUNTER_NAME - 1, counter.name, counter.count);
}

} // namespace

EDebug::EDebug()
{
    // Neither array has an initialiser in the class. A zero bInUse keeps a counter out of both
    // listings.
    std::memset(m_Allocations, 0, sizeof(m_Allocations));
    std::memset(m_Timers, 0, sizeof(m_Timers));
}

EDebug::~EDebug() = default;

void EDebug::StartTimer(int i)
{
    if (ValidTimer(i))
        g_Debug.m_Timers[i] = plat::Seconds();
}

double EDebug::GetTime(int i)
{
    return ValidTimer(i) ? plat::Seconds() - g_Debug.m_Timers[i] : 0.0;
}

void EDebug::DrawRenderStats()
{
    EDebug& d = g_Debug;
    d.m_PolygonsDrawn = static_cast<int32_t>(g_RenderStats.dwPolygons);
    d.m_SubsetsSwitched = static_cast<int32_t>(g_RenderStats.dwSubsets);
    d.m_TechniqueSwitches = TechniqueSwitches;

    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    const float x = 504.0f * sx;
    // Captured by reference in draw, so every line moves the next one down. When the average is
    // left out, the technique line takes its place and no gap shows.
    float y = 390.0f * sy;
    char line[96];
    auto draw = [&](const char* format, int32_t value) {
        std::snprintf(line, sizeof(line), format, value);
        DrawScreenText(line, STATS_COLOUR, x, y, 12.0f, true, false);
        y += 16.0f * sy;
    };
    draw("Rendered mesh polygons: %i", d.m_PolygonsDrawn);
    draw("Visible mesh shadow polygons: %i", d.m_ShadowPolygonsDrawn);
    draw("Switched subsets: %i", d.m_SubsetsSwitched);
    // Guards the integer division, which drops the fraction: 1000 polygons in 3 subsets show 333.
    if (d.m_SubsetsSwitched != 0)
        draw("Average faces per subset: %i", d.m_PolygonsDrawn / d.m_SubsetsSwitched);
    draw("Technique switches: %i", d.m_TechniqueSwitches);
}

void EDebug::PrintPerformance()
{
    const EDebug& d = g_Debug;
    const double total = d.m_Update + d.m_Render;
    if (total == 0.0) {
        Console.Print("fTotal==0");
        return;
    }
    // Update and Engine are divisors below. Render is not, but a zero there also ends the report.
    if (d.m_Update == 0.0 || d.m_Render == 0.0 || d.m_Engine == 0.0) {
        Console.Print("Szczatkowe == 0");
        return;
    }
    Console.Print("Debug performance");
    LogFloatB("Update: ", d.m_Update * 100.0 / total);
    // Nested lines are shares of their parent, not of the frame. With Update 4 ms, Render 12 ms
    // and Engine 2 ms, Update prints 25 and Engine prints 50.
    LogFloatB("  MainGame: ", d.m_MainGame * 100.0 / d.m_Update);
    LogFloatB("  Engine: ", d.m_Engine * 100.0 / d.m_Update);
    LogFloatB("    EngineObject: ", d.m_EngineObjects * 100.0 / d.m_Engine);
    LogFloatB("    Renderer: ", d.m_Renderer * 100.0 / d.m_Engine);
    LogFloatB("    Movable: ", d.m_Movable * 100.0 / d.m_Engine);
    // The engine time not covered by its three measured parts: 10 ms less 4, 3 and 1 leaves 2 ms,
    // printed as 20.
    LogFloatB("    ----: ", (d.m_Engine - d.m_Renderer - d.m_EngineObjects - d.m_Movable) * 100.0 / d.m_Engine);
    LogFloatB("Render: ", d.m_Render * 100.0 / total);
    // The clock is always the monotonic counter.
    LogQpfTimer(static_cast<int32_t>(plat::CounterFrequency() & 0xFFFFFFFF));
    // With the pass timing on: the GPU milliseconds of each pass drawn in the
    // last frame.
    if (!ERenderPassTimes::Enabled())
        return;
    Console.Print("Pass times (ms)");
    char name[48];
    for (int i = 0; i < RENDER_PASSES; ++i) {
        const ERenderPass pass = static_cast<ERenderPass>(i);
        const double ms = ERenderPassTimes::LastMs(pass);
        // A pass without a positive time gets no line.
        if (ms <= 0.0)
            continue;
        std::snprintf(name, sizeof(name), "  %s: ", RenderPassName(pass));
        LogFloatB(name, ms);
    }
}

void EDebug::PrintMemoryAllocations()
{
    if (!g_Settings.SystemDebug)
        return;
    Console.Print("*** Current memory allocations:");
    // Room for 63 name characters, the separator, an 11-character number and the terminator, 77
    // bytes of the 80.
    char line[DEBUG_COUNTER_NAME + 16];
    for (const strAllocationCounter& counter : g_Debug.m_Allocations) {
        if (!counter.bInUse)
            continue;
        PrintCounterLine(counter, line, sizeof(line));
        Console.Print(line);
    }
}

void EDebug::DrawAllocationCounters()
{
    const float sy = g_Settings.UIScaleY;
    float x = 2.0f, y = 2.0f;
    char line[DEBUG_COUNTER_NAME + 16];
    for (const strAllocationCounter& counter : g_Debug.m_Allocations) {
        if (!counter.bInUse)
            continue;
        // At a vertical scale of 1 the rows start at 2, 18 and so on to 706, which makes 45 to a
        // column; 722 would pass 728 and wraps. The second test stops a very small scale from
        // leaving the first column empty.
        if (y + 16.0f > 728.0f * sy && y > 2.0f) {
            // A new column.
            x += 256.0f * g_Settings.UIScaleX;
            y = 2.0f;
        }
        PrintCounterLine(counter, line, sizeof(line));
        DrawScreenText(line, ALLOCATION_COLOUR, x, y, 16.0f, false, false);
        y += 16.0f;
    }
}

void EDebug::DumpMeshes()
{
    Console.Print("Current active meshes (* means active OM object):");
    uint32_t listed = 0;
    char line[OBJECT_NAME + OBJECT_FILE_NAME + 16];
    // Ends at the first inactive slot, so the total counts the lines printed: three active slots,
    // a free one and another active one give 3.
    for (int32_t slot = FIRST_MESH; slot < END_MESHES; ++slot) {
        const strObject& object = Engine.m_hObjects[slot];
        if (!object.bActive)
            break;
        // Objects made by the repeated-object manager carry its instance.
        if (object.pRepeatedInstance)
            std::snprintf(line, sizeof(line), "%s%s%s%s", "* ", object.szName, " == ", object.szFileName);
        else
            std::snprintf(line, sizeof(line), "%s%s%s", object.szName, " == ", object.szFileName);
        Console.Print(line);
        ++listed;
    }
    char count[48];
    std::snprintf(count, sizeof(count), "%s%u", "Num meshes: ", listed);
    Console.Print(count);
    Console.Print(" ");
}
