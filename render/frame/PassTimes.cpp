/*
 * Keeps one shared set of GPU timers and the last times read from them. ApplyRequest at the start
 * of a frame makes or drops the timers, Begin and End pass on to them, and EndFrame reads the
 * results that LastMs then answers from. Without timers those calls do nothing.
 */
#include "render/frame/PassTimes.h"

#include "platform/gpu/GpuTimer.h"

#include <memory>

// A pass's enum value is used directly as its timer slot.
static_assert(RENDER_PASSES <= plat::gpu::GPU_TIMER_SLOTS, "every pass needs a timer slot");

namespace {

// Indexed by ERenderPass, so the order must follow the enum. A name left out would leave a null at
// the end instead of failing to compile.
constexpr const char* PASS_NAMES[RENDER_PASSES] = {
    "Shadow map (near)", "Shadow map (far)", "Water reflection", "Begin scene",  "Meshes",
    "Ground",            "Skinned meshes",   "Terrain",          "Fields",       "Grass",
    "Ambient occlusion", "Billboards",       "Deferred lighting", "World effects", "Sky",  "Tone map",
    "Anti-aliasing",     "Depth-of-field blur", "Sun shafts",    "Bloom",        "Final combine",
    "HUD",               "Console",          "Loading screen",   "Frame",
};

std::unique_ptr<plat::gpu::GpuTimers> g_pTimers;
double g_LastMs[RENDER_PASSES] = {};
uint64_t g_IssuedBefore = 0;  // by timers released earlier
bool g_bRequested = false;

} // namespace

const char* RenderPassName(ERenderPass pass)
{
    const int i = static_cast<int>(pass);
    return i >= 0 && i < RENDER_PASSES ? PASS_NAMES[i] : "";
}

void ERenderPassTimes::Enable(bool on)
{
    if (on && !g_pTimers) {
        g_pTimers = plat::gpu::CreateGpuTimers();
    } else if (!on && g_pTimers) {
        // The count is taken before the timers go, so QueriesIssued keeps growing across an off
        // and on.
        g_IssuedBefore += g_pTimers->QueriesIssued();
        g_pTimers.reset();
        for (double& ms : g_LastMs)
            ms = 0.0;
    }
}

bool ERenderPassTimes::Enabled()
{
    return g_pTimers != nullptr;
}

void ERenderPassTimes::Request(bool on)
{
    g_bRequested = on;
}

bool ERenderPassTimes::Requested()
{
    return g_bRequested;
}

void ERenderPassTimes::ApplyRequest(bool debugPerformance)
{
    Enable(debugPerformance || g_bRequested);
}

void ERenderPassTimes::Begin(ERenderPass pass)
{
    if (g_pTimers)
        g_pTimers->Begin(static_cast<int>(pass));
}

void ERenderPassTimes::End(ERenderPass pass)
{
    if (g_pTimers)
        g_pTimers->End(static_cast<int>(pass));
}

void ERenderPassTimes::EndFrame()
{
    if (g_pTimers)
        g_pTimers->Read(g_LastMs, RENDER_PASSES);
}

double ERenderPassTimes::LastMs(ERenderPass pass)
{
    const int i = static_cast<int>(pass);
    return i >= 0 && i < RENDER_PASSES ? g_LastMs[i] : 0.0;
}

uint64_t ERenderPassTimes::QueriesIssued()
{
    return g_IssuedBefore + (g_pTimers ? g_pTimers->QueriesIssued() : 0);
}
