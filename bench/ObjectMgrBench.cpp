// The repeated-object manager against bare references in the same run, a
// program of its own on a small headless device: ./bench/tillvane_om_bench
//   - a streaming pass over 20,000 instances after a 10 m move that changes
//     no instance's state, against a bare distance loop over the same
//     positions (both per pass; the ratio is the same per instance);
//   - making and deleting 1,000 instances' objects, against bare
//     EEngine::AddObject and EEngine::DeleteObject of the same mesh;
//   - RebuildVB of 20,000 billboards, against copying their 336 bytes each
//     (8 vertices of 36 bytes and 12 indices).
// Meshes come from the stand-in mesh manager.
#include "bench/BenchProgram.h"
#include "bench/RatioBench.h"
#include "core/base/LittleEndian.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Camera.h"
#include "tests/core/objects/StandInMeshes.h"
#include "ui/Menu.h"
#include "world/MainGame.h"
#include "world/ObjectMgr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t STREAM_INSTANCES = 20000;
constexpr uint32_t STREAM_NEAR = 2000;     // within the limit: they keep their objects
constexpr uint32_t MADE_INSTANCES = 1000;
constexpr uint32_t BILLBOARDS = 20000;
// 8 × 36 bytes of vertices is 288 and 12 indices of 4 bytes are 48, together 336.
constexpr uint32_t BILLBOARD_BYTES = 336;
constexpr float KIND_DISTANCE = 100.0f;    // limit 125 at the default levels

// One mesh file and where its instances stand. PlacementImage turns each entry into one definition
// record followed directly by its instance records.
struct strPlacedKind {
    const char* name;
    std::vector<vm::Float3> positions;
};

// A placement file image of the kinds (every instance facing +z).
std::vector<uint8_t> PlacementImage(const std::vector<strPlacedKind>& kinds)
{
    // The image opens with a 4-byte count of kinds. Records are then appended in order, so the
    // first kind given is the one later reached as m_Defs[0].
    std::vector<uint8_t> image(4, 0);
    PutU32(image.data(), static_cast<uint32_t>(kinds.size()));
    for (const strPlacedKind& kind : kinds) {
        // Each record starts zeroed, so every field not written below reads as zero.
        std::vector<uint8_t> def(OM_DEF_RECORD_BYTES, 0);
        std::snprintf(reinterpret_cast<char*>(def.data()), OBJECTDEF_NAME_CHARS, "%s", kind.name);
        // This count has to equal the number of instance records appended after the definition,
        // since it is taken from the same vector.
        PutU32(&def[260], static_cast<uint32_t>(kind.positions.size()));
        PutFloat(&def[264], KIND_DISTANCE);
        image.insert(image.end(), def.begin(), def.end());
        for (const vm::Float3& p : kind.positions) {
            std::vector<uint8_t> inst(OM_INSTANCE_RECORD_BYTES, 0);
            PutFloat(&inst[68], p.x);
            PutFloat(&inst[72], p.y);
            PutFloat(&inst[76], p.z);
            // The three axes are packed floats, and only the component that is 1 needs writing:
            // forward fills 160 to 171 with its z at 168, side starts at 172 with its x, and up
            // starts at 184 with its y at 188.
            PutFloat(&inst[168], 1.0f);   // forward (0, 0, 1)
            PutFloat(&inst[172], 1.0f);   // side (1, 0, 0)
            PutFloat(&inst[188], 1.0f);   // up (0, 1, 0)
            PutU32(&inst[208], 1);
            image.insert(image.end(), inst.begin(), inst.end());
        }
    }
    return image;
}

std::unique_ptr<ObjectMgr> NewMgr(const std::vector<strPlacedKind>& kinds)
{
    auto mgr = std::make_unique<ObjectMgr>();
    const std::vector<uint8_t> image = PlacementImage(kinds);
    mgr->ReadOmImage(image.data(), image.size(), "bench");
    return mgr;
}

// One streaming pass seen from the given point. The camera is placed before Update runs, and the
// timer is zeroed each time so that every pass starts from the same timer value.
void Pass(ObjectMgr& mgr, const vm::Float3& camera)
{
    SetCameraPosition(&camera);
    mgr.m_fUpdateTimer = 0.0f;
    mgr.Update();
}

// Instances on rings: the near ones within 100 of the origin, the far ones
// from 160 out, so a camera moving 10 m about the origin changes nothing.
std::vector<vm::Float3> StreamPositions()
{
    std::vector<vm::Float3> positions;
    for (uint32_t i = 0; i < STREAM_INSTANCES; ++i) {
        const float angle = static_cast<float>(i) * 0.61803f;
        // Near radii run from 20 to 99 and far ones from 160 to 2159. With the camera 5 m off the
        // origin, a near instance is at most 104 away and a far one at least 155, so both stay on
        // their own side of the 125 limit.
        const float r = i < STREAM_NEAR ? 20.0f + static_cast<float>(i % 80) : 160.0f + static_cast<float>(i % 2000);
        positions.push_back({r * std::cos(angle), 0.0f, r * std::sin(angle)});
    }
    return positions;
}

// Two camera points 10 m apart, both 5 m from the origin. The streaming benchmarks alternate
// between them.
const vm::Float3 STEPS[2] = {{-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}};

void BM_OmUpdate(benchmark::State& state)
{
    auto mgr = NewMgr({{"prefabs\\bench\\rock.x", StreamPositions()}});
    // The first pass runs outside the timed loop, so making the near instances' objects is not
    // counted in the time of a pass without changes.
    mgr->m_vLastUpdatePos.y = OBJECTMGR_FORCE_UPDATE_Y;
    Pass(*mgr, STEPS[0]);
    // The setup pass stood at STEPS[0], so starting at 1 makes even the first timed pass a full 10
    // m move. The XOR then flips between 0 and 1.
    uint32_t step = 1;
    for (auto _ : state) {
        Pass(*mgr, STEPS[step]);
        step ^= 1u;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * STREAM_INSTANCES);
    mgr->Clear();
}
// The name set here is the key main hands to PrintRatio, so the two strings must change together.
BENCHMARK(BM_OmUpdate)->Name("om_update")->Unit(benchmark::kMicrosecond);

void BM_BareDistanceLoop(benchmark::State& state)
{
    const std::vector<vm::Float3> positions = StreamPositions();
    // The same 125 limit the manager uses: 100 × 1.25.
    const float limit = KIND_DISTANCE * 1.25f;
    uint32_t step = 1;
    for (auto _ : state) {
        const vm::Float3 camera = STEPS[step];
        step ^= 1u;
        uint32_t within = 0;
        for (const vm::Float3& p : positions)
            within += vm::Distance(p, camera) < limit ? 1u : 0u;
        // Using the count keeps the compiler from dropping the whole distance loop.
        benchmark::DoNotOptimize(within);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * STREAM_INSTANCES);
}
BENCHMARK(BM_BareDistanceLoop)->Name("bare_distance_loop")->Unit(benchmark::kMicrosecond);

std::vector<vm::Float3> MadePositions()
{
    // A grid of 40 columns and 25 rows, 2 m apart. The last instance, 999, is at x 78 and z 48,
    // about 92 from the origin and so inside the 125 limit. From x = 5000 the nearest is still
    // 4922 away.
    std::vector<vm::Float3> positions;
    for (uint32_t i = 0; i < MADE_INSTANCES; ++i)
        positions.push_back({static_cast<float>(i % 40) * 2.0f, 0.0f, static_cast<float>(i / 40) * 2.0f});
    return positions;
}

// Every instance made near the camera, then deleted far from it.
void BM_OmMakeAndDelete(benchmark::State& state)
{
    auto mgr = NewMgr({{"prefabs\\bench\\post.x", MadePositions()}});
    // The last position starts at the far point, so the first timed pass is the same 5000 m jump
    // as all later ones.
    mgr->m_vLastUpdatePos = vm::Float3{5000.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        // Each iteration makes all the objects and then deletes them, so it ends as it began and
        // the next one does equal work.
        Pass(*mgr, {0.0f, 0.0f, 0.0f});
        Pass(*mgr, {5000.0f, 0.0f, 0.0f});
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * MADE_INSTANCES);
    mgr->Clear();
}
BENCHMARK(BM_OmMakeAndDelete)->Name("om_make_delete")->Unit(benchmark::kMicrosecond);

void BM_BareAddDelete(benchmark::State& state)
{
    const std::vector<vm::Float3> positions = MadePositions();
    std::vector<HOBJECT> objects(MADE_INSTANCES);
    for (auto _ : state) {
        for (uint32_t i = 0; i < MADE_INSTANCES; ++i) {
            strObjectParams params;
            params.vPosition = positions[i];
            params.iFlags = 1;
            std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", "prefabs\\bench\\post.x");
            objects[i] = Engine.AddObject(&params);
        }
        // Deleting starts only after all 1,000 objects exist, so the engine table fills as far as
        // it does in the manager's benchmark.
        for (HOBJECT object : objects)
            Engine.DeleteObject(object);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * MADE_INSTANCES);
}
BENCHMARK(BM_BareAddDelete)->Name("bare_add_delete")->Unit(benchmark::kMicrosecond);

// 20,000 billboards of one kind within the far distance, none with an object.
void BM_OmRebuildVB(benchmark::State& state)
{
    std::vector<vm::Float3> positions;
    // x runs from 200 to 596 and z from 0 to 796. The nearest billboard is 200 away, beyond the
    // 125 limit for objects, and the farthest about 994, just inside the far distance of 1000 set
    // in main.
    for (uint32_t i = 0; i < BILLBOARDS; ++i)
        positions.push_back({200.0f + static_cast<float>(i % 100) * 4.0f, 0.0f, static_cast<float>(i / 100) * 4.0f});
    auto mgr = NewMgr({{"prefabs\\bench\\pine.x", positions}});
    mgr->m_Defs[0].bBillboard = 1;
    mgr->m_BoxMin[0] = vm::Float3{-2.0f, 0.0f, -2.0f};
    mgr->m_BoxMax[0] = vm::Float3{2.0f, 12.0f, 2.0f};
    mgr->CreateBuffers();
    const vm::Float3 camera{0.0f, 0.0f, 0.0f};
    SetCameraPosition(&camera);
    for (auto _ : state)
        mgr->RebuildVB(pImmediateContext);
    // A rebuild that wrote fewer billboards would be compared with a copy of all 20,000, so the
    // result is marked as an error instead.
    if (mgr->m_dwNumBillboards != BILLBOARDS)
        state.SkipWithError("not every billboard was written");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BILLBOARDS);
    mgr->ReleaseBuffers();
    mgr->Clear();
}
BENCHMARK(BM_OmRebuildVB)->Name("om_rebuild_vb")->Unit(benchmark::kMicrosecond);

void BM_BillboardCopy(benchmark::State& state)
{
    // Both buffers, 6,720,000 bytes each, are allocated and filled before timing starts.
    std::vector<uint8_t> from(static_cast<size_t>(BILLBOARDS) * BILLBOARD_BYTES, 1);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        for (uint32_t i = 0; i < BILLBOARDS; ++i)
            std::memcpy(&to[static_cast<size_t>(i) * BILLBOARD_BYTES], &from[static_cast<size_t>(i) * BILLBOARD_BYTES],
                        BILLBOARD_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BILLBOARDS);
}
BENCHMARK(BM_BillboardCopy)->Name("billboard_copy")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Private, "tillvane_om_bench");
    if (!program.Started())
        return 1;
    if (!(g_pDevice = program.CreateSmallDevice())) {
        std::fprintf(stderr, "no headless device\n");
        return 1;
    }
    pImmediateContext = g_pDevice->ImmediateContext();
    StandInMeshMgr meshes;
    InstallMeshMgr(&meshes);
    MainGame.m_StartupFrames = OBJECTMGR_START_FRAME;
    Menu.m_bOn = 0;
    g_Settings.UpdateOM = 1;
    // The 125 limit, and with it the layouts above, depends on these levels.
    g_Settings.RepeatedObjectsLevel = 0;
    g_Settings.ViewDistanceLevel = 0;
    Engine.m_FrameTime = 1.0f;
    SetFarZ(1000.0f);

    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ratiobench::PrintRatio("update after a 10 m move, no change / bare distance loop", "om_update",
                           "bare_distance_loop");
    ratiobench::PrintRatio("make and delete / bare AddObject and DeleteObject", "om_make_delete", "bare_add_delete");
    ratiobench::PrintRatio("RebuildVB / 336-byte copies", "om_rebuild_vb", "billboard_copy");

    Engine.DeleteAllObjects();
    InstallMeshMgr(nullptr);
    pImmediateContext = nullptr;
    g_pDevice = nullptr;
    return 0;
}
