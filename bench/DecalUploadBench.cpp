// 100 hay decals added to the test world's row of 800, on the headless
// device. The kinds are set up as at engine start and the row laid as the
// player's world entry lays it (from (-20, -0.02, -100) in steps of 0.125
// along +z, heading +z); then 100 further adds are timed, each in a frame of
// its own (the least favourable case for the range upload):
// - decals_whole_upload: every add uploads the kind's whole 8,642,592-byte
//   vertex copy in one buffer update;
// - decals_range_upload: the frame's update uploads only the bytes written
//   since the last frame (one decal's 432 bytes here).
#include <benchmark/benchmark.h>

#include "core/engine/Engine.h"
#include "environment/GroundMgr.h"
#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"

namespace {

constexpr int ROW_DECALS = 800;
constexpr int TIMED_ADDS = 100;
constexpr uint32_t HAY = 0;

const vm::Float3 HEADING{0.0f, 0.0f, 1.0f};
const vm::Float3 UP{0.0f, 1.0f, 0.0f};

vm::Float3 RowPoint(int i) { return {-20.0f, -0.02f, -100.0f + 0.125f * static_cast<float>(i)}; }

// The row of 800, uploaded, as the world starts with it.
void LayRow()
{
    g_PGroundMgr.ClearEffects();
    for (int i = 0; i < ROW_DECALS; ++i)
        g_PGroundMgr.AddEffect(HEADING, RowPoint(i), HAY, UP);
    g_PGroundMgr.Update();
}

template <bool WholeCopy>
void DecalAdds(benchmark::State& state)
{
    Engine.m_FrameTime = 0.0f;
    g_PGroundMgr.Clear();
    g_PGroundMgr.Init();
    if (!g_PGroundMgr.VertexBuffer(HAY) || !pImmediateContext) {
        state.SkipWithError("no decal buffer");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        LayRow();
        state.ResumeTiming();
        for (int i = 0; i < TIMED_ADDS; ++i) {
            g_PGroundMgr.AddEffect(HEADING, RowPoint(ROW_DECALS + i), HAY, UP);
            if constexpr (WholeCopy)
                pImmediateContext->UpdateSubresource(g_PGroundMgr.VertexBuffer(HAY), g_PGroundMgr.Vertices(HAY));
            else
                g_PGroundMgr.Update();
        }
        if constexpr (WholeCopy) {
            // The range the adds marked is already up; taken off untimed.
            state.PauseTiming();
            g_PGroundMgr.Update();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * TIMED_ADDS);
    g_PGroundMgr.Release();
}

BENCHMARK(DecalAdds<true>)->Name("decals_whole_upload")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecalAdds<false>)->Name("decals_range_upload")->Unit(benchmark::kMicrosecond);

} // namespace
