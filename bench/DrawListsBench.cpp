// Building the per-frame draw lists: 10,000 visible mesh objects over 300
// textures (a third with an environment cube, one in ten translucent), and
// 200 skinned objects over 40 of them, against a reference in the same run:
// a plain walk of the texture list that finds each texture's first visible
// user and copies it into an array (the least any list build must do).
#include "core/objects/Object.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int BENCH_OBJECTS = 10000;
constexpr int BENCH_TEXTURES = 300;
constexpr int BENCH_SKINNED = 200;
constexpr int BENCH_SKIN_TEXTURES = 40;

// Owns the renderer and the objects. The textures and user nodes are raw allocations linked into
// the renderer's list. Each object has its own allocation because the nodes keep its address while
// the vector grows.
struct strDrawListScene {
    std::unique_ptr<ERenderer> renderer;
    std::vector<std::unique_ptr<strObject>> objects;
};

// Built on the first call and then shared by both benchmarks, so they walk the same lists. The
// scene is never deleted and stays until the process ends.
strDrawListScene& Scene()
{
    static strDrawListScene* scene = [] {
        auto* s = new strDrawListScene;
        s->renderer = std::make_unique<ERenderer>();
        ERenderer& r = *s->renderer;
        strTexture* cube = new strTexture{};
        // The cube goes in before the others, so the list is never empty when a later texture sets
        // the old head's prev. It gets no users.
        cube->notMaterial = 1;
        cube->next = r.m_pTextures;
        r.m_pTextures = cube;
        std::vector<strTexture*> textures;
        for (int i = 0; i < BENCH_TEXTURES; ++i) {
            strTexture* t = new strTexture{};
            std::snprintf(t->name, sizeof(t->name), "bench%03d.dds", i);
            // The three properties overlap by index: texture 0 has all of them, as does texture
            // 60, while texture 30 has the cube and is translucent but not specular.
            t->pEnvironment = i % 3 == 0 ? cube : nullptr;
            t->translucent = i % 10 == 0;
            t->specular = i % 4 == 0;
            t->next = r.m_pTextures;
            r.m_pTextures->prev = t;
            r.m_pTextures = t;
            textures.push_back(t);
        }
        for (int i = 0; i < BENCH_OBJECTS + BENCH_SKINNED; ++i) {
            s->objects.push_back(std::make_unique<strObject>());
            strObject* o = s->objects.back().get();
            o->bVisible = 1;
            o->dwFlags = 0x1;
            if (i < BENCH_OBJECTS) {
                // Round robin: 10,000 objects over 300 textures give textures 0 to 99 34 users
                // each and the rest 33.
                strTexture* t = textures[static_cast<size_t>(i % BENCH_TEXTURES)];
                t->pUsers = new strTextureUserNode{o, nullptr, 0, 0, t->pUsers, nullptr};
            } else {
                // Here i runs from 10,000 to 10,199, so textures 0 to 39 get five skinned users
                // each on top of their mesh users.
                strTexture* t = textures[static_cast<size_t>(i % BENCH_SKIN_TEXTURES)];
                t->pSkinUsers = new strSkinTextureUserNode{o, nullptr, 0, t->pSkinUsers, nullptr};
            }
        }
        return s;
    }();
    return *scene;
}

void BM_BuildDrawLists(benchmark::State& state)
{
    ERenderer& r = *Scene().renderer;
    for (auto _ : state) {
        r.BuildDrawLists();
        benchmark::DoNotOptimize(r.m_MeshList[0]);
    }
    state.counters["mesh_list"] = r.m_MeshListCount;
    // Inverting the rate gives seconds per object, printed with an SI prefix: a build of 102 us
    // over 10,200 objects shows as 10n.
    state.counters["per_object_ns"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (BENCH_OBJECTS + BENCH_SKINNED),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainTextureWalk(benchmark::State& state)
{
    ERenderer& r = *Scene().renderer;
    // Must hold one entry per used texture, 300 here, plus the closing null.
    static strTexture* list[MAX_DRAW_LIST];
    for (auto _ : state) {
        int count = 0;
        for (strTexture* t = r.m_pTextures; t; t = t->next) {
            for (const strTextureUserNode* n = t->pUsers; n; n = n->next) {
                if (n->hObject && n->hObject->bVisible) {
                    list[count++] = t;
                    // One visible user is enough to list a texture. Every object here is visible,
                    // so the walk stops at the first node.
                    break;
                }
            }
        }
        list[count] = nullptr;
        benchmark::DoNotOptimize(list[0]);
    }
}

} // namespace

BENCHMARK(BM_BuildDrawLists)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTextureWalk)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
