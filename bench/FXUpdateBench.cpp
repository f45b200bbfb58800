// The effect update over a full table: 1,023 moving sprites with gravity,
// growth and four colour and alpha keys, one CFX::Update a frame of 0.02 s,
// against a bare loop integrating the same positions, velocities and sizes.
//
// Both restore their particles every RESTART_FRAMES frames, so the numbers
// stay in the same range however long the benchmark runs.
#include "core/app/App.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/FX.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr float FRAME = 0.02f;
constexpr int SPRITES = MAX_FX_INSTANCES - 1;
constexpr int RESTART_FRAMES = 100;
constexpr float GRAVITY = 9.81f;
constexpr float GROW = 0.3f;

struct strParticle {
    vm::Float3 pos, vel, scale;
};

// The definition: a moving sprite living "forever", so none ends while timed.
std::unique_ptr<strFXDef> MovingSprite()
{
    auto def = std::make_unique<strFXDef>();
    InitFxDefinition(def.get());
    std::snprintf(def->m_szName, sizeof(def->m_szName), "bench_dust");
    def->m_dwType = FX_TYPE_SPRITE;
    std::snprintf(def->m_szFiles[0], FX_NAME, "bialy.dds");
    def->m_dwFiles = 1;
    def->m_bMove = 1;
    def->m_fLifeTime = -1.0f;
    def->m_vPos = {0.0f, 20.0f, 30.0f};
    def->m_vPosRand = {40.0f, 10.0f, 40.0f};
    def->m_vVel = {0.0f, 4.0f, 0.0f};
    def->m_vVelRand = {6.0f, 4.0f, 6.0f};
    def->m_fGravity = GRAVITY;
    def->m_fGrow = GROW;
    def->m_dwColors = def->m_dwAlphas = 4;
    for (int k = 0; k < 4; ++k) {
        def->m_vColor[k] = {200.0f - 30.0f * k, 180.0f, 150.0f + 20.0f * k};
        def->m_fAlpha[k] = 255.0f - 60.0f * k;
        def->m_fColorTime[k] = def->m_fAlphaTime[k] = static_cast<float>(k) / 3.0f;
    }
    return def;
}

// The table full of moving sprites, from a fixed seed; their start states.
std::vector<strParticle> FillTable()
{
    g_Settings.UpdateFX = 1;
    Menu.m_bOn = 0;
    g_bPendingConnect = false;
    Engine.m_FrameTime = FRAME;
    const vm::Float3 camera{0.0f, 10.0f, 0.0f};
    SetCameraPosition(&camera);
    FixRandomSeed(35);
    FX.RemoveAllEffects();
    FX.RebuildFreeList();
    const std::unique_ptr<strFXDef> def = MovingSprite();
    std::vector<strParticle> start;
    for (int i = 0; i < SPRITES; ++i) {
        const strFXInstance* fx = FX.AddEffect(def.get(), nullptr, nullptr, 0);
        start.push_back({fx->m_vPos, fx->m_vVel, fx->m_vScale});
    }
    ReleaseFixedRandomSeed();
    return start;
}

void BM_FxUpdate(benchmark::State& state)
{
    const std::vector<strParticle> start = FillTable();
    int frame = 0;
    for (auto _ : state) {
        FX.Update();
        if (++frame == RESTART_FRAMES) {
            frame = 0;
            for (int i = 0; i < SPRITES; ++i) {
                strFXInstance& fx = FX.m_Instances[i + 1];
                fx.m_vPos = fx.m_vWorldPos = start[i].pos;
                fx.m_vVel = start[i].vel;
                fx.m_vScale = fx.m_vBaseScale = start[i].scale;
            }
        }
    }
    state.counters["sprites"] = static_cast<double>(FX.m_dwDrawn);
    FX.RemoveAllEffects();
}

void BM_BareIntegration(benchmark::State& state)
{
    const std::vector<strParticle> start = FillTable();
    FX.RemoveAllEffects();
    std::vector<strParticle> particles = start;
    int frame = 0;
    for (auto _ : state) {
        for (strParticle& p : particles) {
            p.vel.y -= GRAVITY * FRAME;
            p.pos.x += p.vel.x * FRAME;
            p.pos.y += p.vel.y * FRAME;
            p.pos.z += p.vel.z * FRAME;
            const float grow = 1.0f + FRAME * GROW;
            p.scale.x *= grow;
            p.scale.y *= grow;
            p.scale.z *= grow;
        }
        benchmark::DoNotOptimize(particles.data());
        benchmark::ClobberMemory();
        if (++frame == RESTART_FRAMES) {
            frame = 0;
            particles = start;
        }
    }
}

} // namespace

BENCHMARK(BM_FxUpdate)->Name("fx_update")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareIntegration)
    ->Name("bare_integration")
    ->Unit(benchmark::kMicrosecond);
