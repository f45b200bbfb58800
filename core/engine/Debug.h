// Debug timers and statistics: a bank of high-resolution timers any code can
// start and read, the render counters behind the on-screen statistics, the
// frame-share report, and the inspection overlays for lights and the object
// in front of the camera. Switched on by "PrintPolygonCount",
// "DebugPerformance", "SystemDebug" and "DebugLights"; drawn by the game's
// render after the scene. Main thread only.
#pragma once

#include <cstdint>

constexpr int DEBUG_TIMERS = 512;
constexpr int DEBUG_ALLOCATION_COUNTERS = 1024;
constexpr int DEBUG_COUNTER_NAME = 64;

// Timers the engine uses.
constexpr int TIMER_MAIN_GAME = 401;       // the game update of a frame
constexpr int TIMER_RENDER = 402;          // the frame's render
constexpr int TIMER_ENGINE = 407;          // the engine update of a frame
constexpr int TIMER_ENGINE_OBJECTS = 408;  // repeated objects and the object pass
constexpr int TIMER_RENDERER = 409;        // the renderer's per-frame update
constexpr int TIMER_MOVABLE = 416;         // the developer-console key step

struct strAllocationCounter {
    char name[DEBUG_COUNTER_NAME];
    int32_t count;
    uint8_t bInUse;
};

class EDebug {
public:
    EDebug();
    virtual ~EDebug();
    EDebug(const EDebug&) = delete;
    EDebug& operator=(const EDebug&) = delete;

    // Timer i := now; GetTime: seconds since. A timer never started counts
    // from 0. Indices outside 0-511 do nothing and read 0.
    static void StartTimer(int i);
    static double GetTime(int i);

    // Each frame with "PrintPolygonCount": the render counters.
    static void DrawRenderStats();
    // Each frame with "DebugPerformance": the frame-share report.
    static void PrintPerformance();
    // "DropDebug" and the environment's debug path, with "SystemDebug".
    static void PrintMemoryAllocations();
    // Each frame with "SystemDebug": the allocation counters in use.
    static void DrawAllocationCounters();
    // "DebugMeshes": the active meshes up to the first free mesh slot.
    static void DumpMeshes();
    // Each frame with "DebugLights": the object in front of the camera and
    // the light labels.
    static void DrawLightDebug();

    strAllocationCounter m_Allocations[DEBUG_ALLOCATION_COUNTERS];
    double m_Timers[DEBUG_TIMERS];
    // Render counters (the scene passes count into the renderer's statistics;
    // DrawRenderStats takes them over).
    int32_t m_PolygonsDrawn = 0;
    int32_t m_ShadowPolygonsDrawn = 0;
    int32_t m_SubsetsSwitched = 0;
    int32_t m_TechniqueSwitches = 0;
    // Frame shares, seconds: the engine and game updates (update), the game
    // update, the engine update, its objects, its movable step, the
    // renderer's update, the render.
    double m_Update = 0.0;
    double m_MainGame = 0.0;
    double m_Engine = 0.0;
    double m_EngineObjects = 0.0;
    double m_Movable = 0.0;
    double m_Renderer = 0.0;
    double m_Render = 0.0;
};

extern EDebug& g_Debug;
