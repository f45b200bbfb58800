// The ground decals' section of a saved game (section 13): read into the
// six kinds set up as at engine start, then a frame of fade-in and upload
// and a save of what was taken. The kinds, with their buffers on a headless
// device, are set up once per process: each load clears the decals in use
// of every kind first, which is all an input leaves behind. With a device
// the loaded decals are added, hidden and uploaded; without one (no
// offscreen driver) the kinds take no decal and only the reader's walk over
// kinds, counts and records runs.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "environment/GroundMgr.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/window/Window.h"
#include "render/device/DeviceGlobals.h"

#include <cstdlib>

namespace {

constexpr int WINDOW_SIZE = 64;

void TearDown()
{
    g_PGroundMgr.Release();
    pImmediateContext = nullptr;
    plat::gpu::ReleaseDevice(g_pDevice);
    g_pDevice = nullptr;
    plat::DestroyMainWindow();
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (plat::CreateMainWindow({"Tillvane fuzz", WINDOW_SIZE, WINDOW_SIZE, false}) &&
        plat::gpu::CreateBackBuffer(WINDOW_SIZE, WINDOW_SIZE) && (g_pDevice = plat::gpu::CreateDevice()))
        pImmediateContext = g_pDevice->ImmediateContext();
    else
        std::fprintf(stderr, "ground_section: no headless device, the kinds take no decal\n");
    g_PGroundMgr.Clear();
    g_PGroundMgr.Init();
    std::atexit(TearDown);
}

} // namespace

FUZZ_TARGET(ground_section)(const uint8_t* data, size_t size)
{
    SetUpOnce();
    FILE* file = fuzz::OpenInput(data, size);
    g_PGroundMgr.Load(file);
    std::fclose(file);
    for (uint32_t k = 0; k < g_PGroundMgr.KindCount(); ++k) {
        const GroundEffectKind* kind = g_PGroundMgr.Kind(k);
        FUZZ_CHECK(kind->dwCount <= MAX_GROUND_EFFECTS);
        FUZZ_CHECK(kind->dwTriangles == kind->dwCount * 4);
        // A hidden decal's vertices lie below the ground with it.
        const strGroundVertex* vertices = g_PGroundMgr.Vertices(k);
        for (uint32_t i = 0; i < kind->dwCount; ++i)
            if (kind->pEffects[i].bRemoved)
                FUZZ_CHECK(vertices[i * GROUND_DECAL_VERTICES].vPos.y == GROUND_HIDDEN_Y);
    }
    Engine.m_FrameTime = 0.5f;
    g_PGroundMgr.Update();
    FILE* out = std::tmpfile();
    g_PGroundMgr.Save(out);
    std::fclose(out);
    Engine.m_FrameTime = 0.0f;
}
