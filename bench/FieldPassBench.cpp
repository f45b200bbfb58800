// The field passes, the covering paint and the probe, on the game's device
// with the sample farm running (the program's main starts it):
//   - a 100 x 100 m field's first paint (77 x 77 cells of mixed states, all
//     its bands) batched against one draw per stamp, on a manager of its own;
//   - the tessellated field pass at field detail level 0 against the flat
//     map pass, both from the "fields_view" marker into a 1280 x 720 target
//     (cleared each time; the clears alone are measured too);
//   - a whole game frame at "fields_view" with 16 covering probes on field01
//     and field02 against the same frame without;
//   - the "fields_view" frame against the yard's (the player's own camera).
// Each measure ends by reading a texel back, so the GPU's work is in it.
#include "core/app/WinMain.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "farm/PlantMgr.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace gpu = plat::gpu;

constexpr uint32_t FIELD_SIDE = 77;        // cells: 100.1 m
constexpr int WARM_UP_FRAMES = 8;          // a moved camera: new tables, coverings
constexpr int PROBES = 16;
constexpr uint32_t PASS_WIDTH = 1280, PASS_HEIGHT = 720;

// ---- The covering paint -------------------------------------------------------------

constexpr uint32_t CELL_STATES[4] = {PF_EXISTS, PF_EXISTS | PF_PLOUGHED, PF_EXISTS | PF_PLOUGHED | PF_CULTIVATED,
                                     PF_EXISTS | PF_PLOUGHED | PF_CULTIVATED | PF_SOWN};

// A manager of its own (the game's keeps its fields) with one field of
// FIELD_SIDE x FIELD_SIDE cells, its states in bands of rows as work leaves
// them.
std::unique_ptr<EPlantMgr> MakePaintField()
{
    auto mgr = std::make_unique<EPlantMgr>();
    mgr->CreateResources();
    mgr->ClearFieldDefs();
    strField& g = mgr->m_Grass[0];
    g.dwSzer = g.dwWys = FIELD_SIDE;
    g.dwPlants = FIELD_SIDE * FIELD_SIDE;
    g.pPlants = new strPlant[g.dwPlants]();
    for (uint32_t r = 0; r < FIELD_SIDE; ++r)
        for (uint32_t c = 0; c < FIELD_SIDE; ++c) {
            strPlant& cell = g.pPlants[c + r * FIELD_SIDE];
            cell.fX = 1000.0f + PLANT_CELL_SIZE * static_cast<float>(c);
            cell.fZ = 1000.0f + PLANT_CELL_SIZE * static_cast<float>(r);
            cell.PlantFlags = CELL_STATES[(r / 10 + c / 25) % 4];
        }
    g.iGrows = -4;
    mgr->m_dwGrass = 1;
    mgr->TworzPokryciePola(0);
    return mgr;
}

void FirstPaint(benchmark::State& state, bool batched)
{
    std::unique_ptr<EPlantMgr> mgr = MakePaintField();
    mgr->m_bBatchStamps = batched ? 1 : 0;
    const strFieldCovering& cover = mgr->m_Coverings[0];
    float texel[4] = {};
    for (auto _ : state) {
        mgr->CreateCoveringTarget(0);
        while (cover.pTexture && !cover.bPainted)
            mgr->RepaintCoverings();
        pImmediateContext->ReadTexel(cover.pTexture, 0, 0, 0, 0, texel);
    }
    benchmark::DoNotOptimize(texel[0]);
    state.counters["draws"] = benchmark::Counter(static_cast<double>(mgr->m_dwStampDraws),
                                                 benchmark::Counter::kAvgIterations);
    mgr->ReleaseAll();
}

void BM_FirstPaintBatched(benchmark::State& state) { FirstPaint(state, true); }
void BM_FirstPaintPerStamp(benchmark::State& state) { FirstPaint(state, false); }
BENCHMARK(BM_FirstPaintBatched)->Name("paint_batched")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintPerStamp)->Name("paint_per_stamp")->Unit(benchmark::kMillisecond);

// ---- Game frames ----------------------------------------------------------------------

// The camera held at the marker after the player's update, or the player's own.
HOBJECT g_hView = nullptr;

void Frame(bool held)
{
    while (!Engine.UpdateFrameTime()) {
    }
    if (!held || !g_hView) {
        RunFrame();
        return;
    }
    Engine.Update();
    MainGame.Update();
    SetCameraPosition(&g_hView->vPosition);
    SetCameraTransform(&g_hView->Orientation);
    if (Engine.m_bWorldReady || Menu.m_bOn)
        D3DMain::Render();
}

bool AtFieldsView()
{
    if (!g_hView)
        g_hView = Engine.FindObjectByName("fields_view", false, false);
    g_Settings.FieldDetailLevel = 0;
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        Frame(true);
    return g_hView != nullptr;
}

// 16 points on field01 and field02, over their cells.
int ProbeFields()
{
    int found = 0;
    for (const char* name : {"field01", "field02"}) {
        const int field = PlantMgr.FindField(name);
        if (field < 0 || !PlantMgr.m_Grass[field].pPlants)
            continue;
        const strField& g = PlantMgr.m_Grass[field];
        for (int i = 0; i < PROBES / 2; ++i) {
            const strPlant& cell = g.pPlants[(g.dwPlants / (PROBES / 2)) * static_cast<uint32_t>(i)];
            found += PlantMgr.ProbeFieldCovering(vm::Float3{cell.fX, cell.fY, cell.fZ}) >= 0.0f;
        }
    }
    return found;
}

void BM_FieldsViewFrame(benchmark::State& state)
{
    if (!AtFieldsView()) {
        state.SkipWithError("no fields_view marker");
        return;
    }
    for (auto _ : state)
        Frame(true);
}

void BM_FieldsViewFrameProbes(benchmark::State& state)
{
    if (!AtFieldsView()) {
        state.SkipWithError("no fields_view marker");
        return;
    }
    int probes = 0;
    for (auto _ : state) {
        probes += ProbeFields();
        Frame(true);
    }
    state.counters["probes"] = benchmark::Counter(probes, benchmark::Counter::kAvgIterations);
}

void BM_YardFrame(benchmark::State& state)
{
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        Frame(false);
    for (auto _ : state)
        Frame(false);
}

// ---- The field passes -----------------------------------------------------------------

struct strPassTarget {
    gpu::Texture* colour = nullptr;
    gpu::RenderTargetView* colourView = nullptr;
    gpu::Texture* depth = nullptr;
    gpu::DepthStencilView* depthView = nullptr;
    bool Create()
    {
        gpu::TextureDesc desc;
        desc.width = PASS_WIDTH;
        desc.height = PASS_HEIGHT;
        desc.bindFlags = gpu::BIND_RENDER_TARGET | gpu::BIND_SHADER_RESOURCE;
        colour = g_pDevice->CreateTexture(desc, nullptr);
        colourView = colour ? g_pDevice->CreateRenderTargetView(colour, nullptr) : nullptr;
        desc.format = gpu::Format::D32F;
        desc.bindFlags = gpu::BIND_DEPTH_STENCIL;
        depth = g_pDevice->CreateTexture(desc, nullptr);
        depthView = depth ? g_pDevice->CreateDepthStencilView(depth, nullptr) : nullptr;
        return colourView && depthView;
    }
    void Release()
    {
        gpu::SafeRelease(depthView);
        gpu::SafeRelease(depth);
        gpu::SafeRelease(colourView);
        gpu::SafeRelease(colour);
    }
};

enum class EPass { Tessellated, Map, None };

void FieldPass(benchmark::State& state, EPass pass)
{
    strPassTarget target;
    if (!AtFieldsView() || !target.Create()) {
        target.Release();
        state.SkipWithError("no fields_view marker or target");
        return;
    }
    gpu::Context* ctx = pImmediateContext;
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float texel[4] = {};
    gpu::Viewport viewport{};
    viewport.width = static_cast<float>(PASS_WIDTH);
    viewport.height = static_cast<float>(PASS_HEIGHT);
    viewport.maxDepth = 1.0f;
    for (auto _ : state) {
        UpdateFrustumPlanes();
        ctx->SetRenderTargets(1, &target.colourView, target.depthView);
        ctx->SetViewport(viewport);
        ctx->ClearRenderTarget(target.colourView, clear);
        ctx->ClearDepthStencil(target.depthView, gpu::CLEAR_DEPTH | gpu::CLEAR_STENCIL, 1.0f, 0);
        if (pass == EPass::Tessellated) {
            PlantMgr.RenderFields(nullptr);
        } else if (pass == EPass::Map) {
            PlantMgr.RenderFieldsAutoMap(&g_Camera.vPosition);
            PlantMgr.EndRenderFieldsAutoMap();
        }
        ctx->ReadTexel(target.colour, 0, 0, PASS_WIDTH / 2, PASS_HEIGHT - 1, texel);
    }
    benchmark::DoNotOptimize(texel[0]);
    ctx->RestoreGlState();
    target.Release();
}

void BM_FieldPassLevel0(benchmark::State& state) { FieldPass(state, EPass::Tessellated); }
void BM_MapPass(benchmark::State& state) { FieldPass(state, EPass::Map); }
// The clears and the read-back alone: what both passes' times hold besides the pass.
void BM_PassTargetOnly(benchmark::State& state) { FieldPass(state, EPass::None); }

BENCHMARK(BM_FieldPassLevel0)->Name("field_pass_level0")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPass)->Name("map_pass")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassTargetOnly)->Name("pass_target_only")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsViewFrame)->Name("frame_fields_view")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsViewFrameProbes)->Name("frame_fields_view_16_probes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardFrame)->Name("frame_yard")->Unit(benchmark::kMillisecond);

} // namespace
