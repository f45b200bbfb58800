// The cost of lighting and post-processing at 1280 x 720 on the headless
// device: a small yard (a ground slab, a grid of boxes and trees) drawn by the
// game's own passes. Each GPU step is timed to its finish (one texel read
// back) and reported as a ratio to one full-screen copy measured in the same
// run; the whole frame with shadows, ambient occlusion and post-processing on
// is reported against the same frame with all of them off:
//   pp_chain / copy        the post-processing chain from composition to the final picture
//   shadow_near / copy     the near shadow map
//   shadow_both / copy     the near and the far shadow map
//   ao / copy              the ambient occlusion
//   frame_on / frame_off   the whole frame, everything on against everything off
// Runs headless (SDL_VIDEODRIVER=offscreen) on a private copy of the
// assembled game folder ("<build>/game" beside the bench folder, or
// $TILLVANE_GAME_DIR):
// ./bench/tillvane_lighting_bench
#include "bench/BenchProgram.h"
#include "bench/ReferenceCopy.h"
#include "core/actions/ActionContext.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/Env.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/window/Window.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/SkyProjector.h"
#include "render/meshes/MeshMgr.h"
#include "render/post/PostProcess.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
std::map<std::string, double> g_Ms;

// Waits for the GPU: one texel of the texture the step wrote read back.
void Finish(plat::gpu::Texture* written)
{
    float rgba[4];
    pImmediateContext->ReadTexel(written, 0, 0, 0, 0, rgba);
}

void Measure(benchmark::State& state, const char* key, const std::function<void()>& step,
             plat::gpu::Texture* written = nullptr)
{
    if (!written)
        written = g_pDevice->BackBufferTexture();
    step();
    Finish(written);
    int64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step();
        Finish(written);
        ++steps;
    }
    if (steps > 0)
        g_Ms[key] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(steps);
}

void Look()
{
    strOrientation orientation;
    InitOrientation(&orientation);
    const vm::Float3 eye{-6.0f, 7.0f, -14.0f}, forward{0.35f, -0.4f, 1.0f}, up{0.0f, 1.0f, 0.0f};
    SetOrientationLookTo(&forward, &up, &orientation);
    SetCameraPosition(&eye);
    SetCameraTransform(&orientation);
    g_ActionContext.bVisibilityRefresh = 1;
    Engine.UpdateObjects();
    Renderer.Update();
}

void SetAll(bool on)
{
    g_Settings.DrawShadows = on ? 1 : 0;
    g_Settings.AOEnable = on ? 1 : 0;
    PostProcess.m_bResourcesCreated = on ? 1 : 0;
    ESkyProjector::Update();
}

bool Setup()
{
    g_Settings.Windowed = 1;
    if (!plat::CreateMainWindow({"Tillvane lighting bench", WIDTH, HEIGHT, false}) ||
        D3DMain::CreateDevice() != G_OK)
        return false;
    EffectMgr.SetDevice(g_pDevice);
    EffectMgr.Init();
    Renderer.ScanTextureFolder(".");
    Renderer.ReadTextureScripts();
    Renderer.Create();
    PostProcess.CreateResources();
    if (!PostProcess.m_bResourcesCreated)
        return false;
    Engine.m_bInitialised = 1;
    Engine.m_bWorldLoaded = 1;
    Engine.m_FrameNumber = 30;
    MainGame.m_StartupFrames = 50;
    Menu.m_bOn = 0;
    Env.m_vSkyLightDir = {0.4f, -0.8f, -0.45f};
    const vm::Float3 slabAt{0.0f, -0.05f, 0.0f}, slabScale{60.0f, 0.1f, 60.0f}, boxScale{2.0f, 2.0f, 2.0f};
    Engine.AddObjectFromFile(OBJECT_MESH, "models\\box.x", OBJFLAG_DRAWABLE, 0, &slabAt, &slabScale, nullptr);
    for (int z = 0; z < 6; ++z)
        for (int x = 0; x < 6; ++x) {
            const vm::Float3 at{static_cast<float>(x * 6 - 15), 0.0f, static_cast<float>(z * 6)};
            if ((x + z) % 2) {
                Engine.AddObjectFromFile(OBJECT_MESH, "models\\box.x", OBJFLAG_DRAWABLE, 0, &at, &boxScale, nullptr);
            } else if (HOBJECT tree = Engine.AddObjectFromFile(OBJECT_MESH, "models\\tree.x", OBJFLAG_DRAWABLE, 0,
                                                                &at, nullptr, nullptr)) {
                tree->bVegetation = 1;
            }
        }
    Look();
    D3DMain::Render();
    return true;
}

void BM_Copy(benchmark::State& state)
{
    Measure(state, "copy", [] { DrawReferenceCopy(WIDTH, HEIGHT); }, PostProcess.m_PPTarget.pTexture);
}

void BM_PostProcessChain(benchmark::State& state)
{
    Measure(state, "pp_chain", [] { PostProcess.Render(); });
}

void BM_ShadowNear(benchmark::State& state)
{
    Measure(state, "shadow_near", [] { ESkyProjector::RenderShadowMap(NEAR_SKY_SHADOW_MAP); },
            plat::gpu::ViewTexture(ESkyProjector::ShadowView(NEAR_SKY_SHADOW_MAP)));
}

void BM_ShadowBoth(benchmark::State& state)
{
    Measure(state, "shadow_both", [] {
        ESkyProjector::RenderShadowMap(NEAR_SKY_SHADOW_MAP);
        ESkyProjector::RenderShadowMap(FAR_SKY_SHADOW_MAP);
        float rgba[4];
        pImmediateContext->ReadTexel(plat::gpu::ViewTexture(ESkyProjector::ShadowView(NEAR_SKY_SHADOW_MAP)), 0, 0, 0,
                                     0, rgba);
    }, plat::gpu::ViewTexture(ESkyProjector::ShadowView(FAR_SKY_SHADOW_MAP)));
}

void BM_AmbientOcclusion(benchmark::State& state)
{
    Measure(state, "ao", [] { PostProcess.ComputeAO(pImmediateContext); }, PostProcess.m_AOTarget.pTexture);
}

void BM_FrameOn(benchmark::State& state)
{
    SetAll(true);
    Measure(state, "frame_on", [] { D3DMain::Render(); });
}

void BM_FrameOff(benchmark::State& state)
{
    SetAll(false);
    Measure(state, "frame_off", [] { D3DMain::Render(); });
    SetAll(true);
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PostProcessChain)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ShadowNear)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ShadowBoth)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_AmbientOcclusion)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FrameOn)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FrameOff)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void PrintRatios()
{
    const auto ratio = [](const char* a, const char* b) {
        if (g_Ms.count(a) && g_Ms.count(b) && g_Ms[b] > 0.0)
            std::printf("%-24s %8.2f   (%.2f ms / %.2f ms)\n", (std::string(a) + " / " + b).c_str(), g_Ms[a] / g_Ms[b],
                        g_Ms[a], g_Ms[b]);
    };
    ratio("pp_chain", "copy");
    ratio("shadow_near", "copy");
    ratio("shadow_both", "copy");
    ratio("ao", "copy");
    ratio("frame_on", "frame_off");
}

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game);
    if (!program.Started())
        return 1;
    int result = 1;
    if (Setup()) {
        benchmark::RunSpecifiedBenchmarks();
        PrintRatios();
        result = 0;
    } else {
        std::fprintf(stderr, "no headless device, or the game folder's effects could not be loaded\n");
    }
    Engine.DeleteAllObjects();
    PostProcess.Release();
    Renderer.ReleaseTextures();
    Renderer.ReleaseTempCB();
    MeshMgr.ReleaseAll();
    ESkyProjector::Release();
    EffectMgr.Release();
    D3DMain::Release();
    return result;
}
