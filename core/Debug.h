// Debug overlays of the timers and statistics.
//
// Stand-in until the debug timers and statistics are built (engine core):
// nothing is drawn. The debug unit replaces this one.
#pragma once

class EDebug {
public:
    static void DrawRenderStats();
    static void PrintPerformance();
    static void DrawAllocationCounters();
    static void DrawLightDebug();
};
