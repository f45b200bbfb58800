// Per-pass GPU times of a frame, for the debug performance report and the
// yard benchmark. Off by default: while off, a timed pass is one test of a
// flag and no query is issued. While on, each pass of the frame sequence is
// timed on the GPU (platform timer queries) and EndFrame, after Present,
// waits for the frame's results and keeps them until the next frame. Main
// thread only; the device must exist before Enable.
#pragma once

#include <cstdint>

enum class ERenderPass : int {
    ShadowNear,        // the near sky-light shadow map
    ShadowFar,         // the far shadow map (the frames that redraw it)
    WaterReflection,   // the water's reflection picture
    BeginScene,        // the scene targets bound and cleared
    Meshes,            // opaque, tree and alpha-tested mesh subsets
    Ground,            // the ground patches
    SkinMeshes,        // skinned meshes
    Terrain,           // the terrain (tessellated, or plain patches with LowSpecMode)
    Fields,            // field plants
    Grass,             // grass
    AmbientOcclusion,  // the ambient-occlusion target
    Billboards,        // the repeated objects' billboards
    DeferredLighting,  // the lit scene composed, lights and projectors
    WorldEffects,      // sky, transparent subsets and effects over the lit scene
    Sky,               // the sky, a part of the world effects
    ToneMap,           // luminance measured, the HDR tone map
    Resolve,           // anti-aliasing (or a copy) and the water surface
    Blur,              // the depth-of-field blur
    SunShafts,         // the sun flare (or its cleared target)
    Bloom,             // bloom (or its cleared target)
    FinalCombine,      // the post-processed picture into the back buffer
    Hud,               // the game overlay or the menu
    Console,           // the console
    LoadingScreen,     // the loading screen of the first frames
    Frame,             // the whole frame, clear to the end of the overlay
    Count
};
constexpr int RENDER_PASSES = static_cast<int>(ERenderPass::Count);

// "Shadow map (near)", ...: the name of a pass in reports.
const char* RenderPassName(ERenderPass pass);

class ERenderPassTimes {
public:
    // On: the platform timers are made (the null form without timer
    // queries); off: released, and the last times read 0.
    static void Enable(bool on);
    static bool Enabled();
    // A standing request (the benchmark): the frame turns the timing on
    // while "DebugPerformance" is set or this is requested, else off.
    static void Request(bool on);
    static bool Requested();
    // At the start of a frame: Enable("DebugPerformance" or requested).
    static void ApplyRequest(bool debugPerformance);
    static void Begin(ERenderPass pass);
    static void End(ERenderPass pass);
    // After Present: the frame's times become the last times.
    static void EndFrame();
    // Milliseconds of the pass in the last timed frame, 0 when not drawn.
    static double LastMs(ERenderPass pass);
    // Timer queries issued since the process started (tests).
    static uint64_t QueriesIssued();
};

// Times one pass from construction to the end of the scope.
class CTimedPass {
public:
    explicit CTimedPass(ERenderPass pass) : m_Pass(pass) { ERenderPassTimes::Begin(pass); }
    ~CTimedPass() { ERenderPassTimes::End(m_Pass); }
    CTimedPass(const CTimedPass&) = delete;
    CTimedPass& operator=(const CTimedPass&) = delete;

private:
    ERenderPass m_Pass;
};
