// Writing the sprites' vertices: one frame's CFX::RenderSprites over 1,000
// live sprites of four textures (colour recomputed from the keys, collected
// into their buckets, six vertices each, one write-discard upload per
// bucket), against the least the frame must do: copying each sprite's 216
// bytes into a vertex array. Both count 1,000 sprites per iteration, so the
// ratio is the cost per sprite. Both run for the library's default minimum
// time: a MinTime would add a suffix to the names the ratio looks up.
#include "environment/FX.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t BENCH_SPRITES = 1000;
constexpr TextureSlot BENCH_TEXTURES = 4;

// 1,000 sprites on slots 1 to 1,000: every fourth animated, every tenth a
// light sprite at 30 units, every third turned along its own axes; three
// colour keys and two alpha keys each, the life half gone.
CFX& SpriteScene()
{
    static CFX* fx = [] {
        auto* f = new CFX;
        f->m_fFrameTime = 0.02f;
        for (int32_t slot = 1; slot <= BENCH_SPRITES; ++slot) {
            strFXInstance& i = f->m_Instances[slot];
            i.m_bUsed = 1;
            i.m_dwSlot = static_cast<uint32_t>(slot);
            i.m_dwType = FX_TYPE_SPRITE;
            i.m_Texture = 1 + static_cast<TextureSlot>(slot) % BENCH_TEXTURES;
            i.m_vWorldPos = {static_cast<float>(slot % 40), 1.0f, static_cast<float>(slot / 40)};
            i.m_vBaseScale = {1.5f, 1.5f, 1.5f};
            i.m_vRight = {1.0f, 0.0f, 0.0f};
            i.m_vUp = {0.0f, 1.0f, 0.0f};
            i.m_fCamDist = 30.0f;
            i.m_fCullDist = 1000.0f;
            i.m_fLifeTotal = 2.0f;
            i.m_fLife = 1.0f;
            i.m_fLifeFraction = 0.5f;
            i.m_dwColors = 3;
            i.m_dwAlphas = 2;
            for (int k = 0; k < 3; ++k) {
                i.m_vColor[k] = {200.0f - 50.0f * k, 180.0f, 100.0f + 40.0f * k};
                i.m_fColorTime[k] = 0.5f * k;
            }
            i.m_fAlpha[0] = 255.0f;
            i.m_fAlphaTime[1] = 1.0f;
            i.m_bAnimated = slot % 4 == 0;
            i.m_dwNumFrames = 16;
            i.m_fFrameTime = 1.0f / 25.0f;
            i.m_fAnimLength = 16.0f / 25.0f;
            if (slot % 10 == 0) {
                i.m_bLightSprite = 1;
                i.m_bLineOfSight = 1;
                i.m_dwTexFlags |= FX_TEX_LIGHT;
            }
            if (slot % 3 == 0)
                i.m_dwTexFlags |= FX_TEX_ROTATED;
        }
        return f;
    }();
    return *fx;
}

void BM_SpriteWrite(benchmark::State& state)
{
    CFX& fx = SpriteScene();
    for (auto _ : state) {
        fx.RenderSprites();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BENCH_SPRITES);
}
BENCHMARK(BM_SpriteWrite)->Name("sprite_write");

void BM_SpriteCopy(benchmark::State& state)
{
    std::vector<strFXSpriteVertex> source(static_cast<size_t>(BENCH_SPRITES) * FX_SPRITE_VERTICES);
    for (size_t n = 0; n < source.size(); ++n)
        source[n] = {static_cast<float>(n), 1.0f, 2.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f};
    std::vector<strFXSpriteVertex> target(source.size());
    for (auto _ : state) {
        for (int32_t s = 0; s < BENCH_SPRITES; ++s)
            std::memcpy(&target[static_cast<size_t>(s) * FX_SPRITE_VERTICES],
                        &source[static_cast<size_t>(s) * FX_SPRITE_VERTICES], FX_SPRITE_BYTES);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BENCH_SPRITES);
}
BENCHMARK(BM_SpriteCopy)->Name("sprite_copy");

} // namespace
