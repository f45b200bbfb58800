// The animals' cost in a frame of the sample farm: the game update and the
// engine's object and skinned-animation passes (Engine.Update, the main
// game's update, the camera pass with its skinned meshes; nothing drawn)
// with every table full (50 cows, 100 hens, 100 ducks, 30 horses, 50 goats,
// 50 sheep: 380 animals in every pen of the six species) against the same
// frames with no animals. The camera is held at least 380 m from the pens
// (every animal beyond the 240 m show range, hidden) or among them (every
// animal shown and playing); the animals drawn (visible to the engine and
// not hidden) are reported as a counter. The sample world has the pens
// "cow1", "hen1" and "duck1"; the others are laid out beside "cow1" as
// marker objects with a 20 x 20 m ground box. The ratios are printed at the
// end. A program of its own on the game's device: ./bench/tillvane_animals_bench
#include "bench/RatioBench.h"
#include "bench/SampleWorldStart.h"
#include "core/app/App.h"
#include "core/app/Automation.h"
#include "core/app/WinMain.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/AnimalMgr.h"
#include "render/device/D3DMain.h"
#include "render/frame/Camera.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME_TIME = 0.02;
constexpr uint32_t READY_FRAMES = 60;
constexpr int MAX_START_FRAMES = 2000;
constexpr int MAX_SPAWN_FRAMES = 600;
constexpr float PEN_SIZE = 20.0f;
constexpr float PEN_STEP = 22.0f;
constexpr float FAR_OFFSET = 400.0f;   // x and z: about 565 m from "cow1", 380 m from the farthest pen
constexpr float NEAR_OFFSET = 30.0f;
constexpr char MARKER_FILE[] = "prefabs\\special\\marker.x";
constexpr const char* PEN_SUFFIXES[ANIMAL_PENS] = {"1", "2", "2a", "3", "3a", "3b"};

vm::Float3 g_PenOrigin{};   // "cow1"'s position

// The pens the sample world lacks, in a grid beside "cow1": one row a species.
bool LayOutPens()
{
    const HOBJECT cowPen = Engine.FindObjectByName("cow1", false, false);
    if (!cowPen)
        return false;
    g_PenOrigin = cowPen->vPosition;
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int p = 0; p < ANIMAL_PENS; ++p) {
            const std::string name = std::string(AnimalSpeciesWord(s)) + PEN_SUFFIXES[p];
            if (Engine.FindObjectByName(name.c_str(), false, false))
                continue;
            const vm::Float3 at{g_PenOrigin.x + PEN_STEP * static_cast<float>(p + 1), g_PenOrigin.y,
                                g_PenOrigin.z + PEN_STEP * static_cast<float>(s)};
            HOBJECT pen = Engine.AddObjectFromFile(OBJECT_MESH, MARKER_FILE, 0, 0, &at, nullptr, nullptr);
            if (!pen)
                return false;
            std::snprintf(pen->szName, sizeof(pen->szName), "%s", name.c_str());
            pen->vWorldMin = vm::Float3{at.x - PEN_SIZE / 2, at.y, at.z - PEN_SIZE / 2};
            pen->vWorldMax = vm::Float3{at.x + PEN_SIZE / 2, at.y + 2.0f, at.z + PEN_SIZE / 2};
        }
    return true;
}

// One frame without drawing, the camera held at the view.
void Frame(const vm::Float3& view)
{
    while (!Engine.UpdateFrameTime()) {
    }
    Engine.Update();
    MainGame.Update();
    SetCameraPosition(&view);
    Engine.UpdateCamera();
}

int LiveAnimals(bool shownOnly = false)
{
    int live = 0;
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < CAnimalMgr::TableSize(s); ++i) {
            const HOBJECT object = CAnimalMgr::Table(s)[i].hObject;
            live += object && (!shownOnly || (object->bVisible && (object->dwFlags & OBJFLAG_DRAWABLE)));
        }
    return live;
}

// Every table full, or every animal gone; frames run until the figures
// match the tables.
int SetHerd(bool full, const vm::Float3& view)
{
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < CAnimalMgr::TableSize(s); ++i)
            CAnimalMgr::Table(s)[i].bInUse = full ? 1 : 0;
    CAnimalMgr::CountAnimals();
    const int wanted = full ? MAX_COWS + MAX_HENS + MAX_DUCKS + MAX_HORSES + MAX_GOATS + MAX_SHEEP : 0;
    for (int f = 0; f < MAX_SPAWN_FRAMES && LiveAnimals() != wanted; ++f)
        Frame(view);
    for (int f = 0; f < 10; ++f)
        Frame(view);
    return LiveAnimals();
}

void Frames(benchmark::State& state, bool full, bool nearView)
{
    const float offset = nearView ? NEAR_OFFSET : FAR_OFFSET;
    const vm::Float3 view{g_PenOrigin.x + offset, g_PenOrigin.y + 10.0f, g_PenOrigin.z + offset};
    const int live = SetHerd(full, view);
    for (auto _ : state)
        Frame(view);
    state.counters["animals"] = live;
    state.counters["shown"] = LiveAnimals(true);
}

void BM_FarNone(benchmark::State& state) { Frames(state, false, false); }
void BM_FarFull(benchmark::State& state) { Frames(state, true, false); }
void BM_NearNone(benchmark::State& state) { Frames(state, false, true); }
void BM_NearFull(benchmark::State& state) { Frames(state, true, true); }
BENCHMARK(BM_FarNone)->Name("frame_far_no_animals")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FarFull)->Name("frame_far_380_animals")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_NearNone)->Name("frame_near_no_animals")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_NearFull)->Name("frame_near_380_animals")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_animals_bench");
    if (!program.Started())
        return 1;
    if (!StartSampleWorld("Tillvane animals bench", WIDTH, HEIGHT, FRAME_TIME, READY_FRAMES, MAX_START_FRAMES))
        return 1;
    if (!LayOutPens()) {
        std::fprintf(stderr, "the sample world has no pen \"cow1\"\n");
        return 1;
    }

    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    ratiobench::PrintRatio("380 animals beyond 240 m / none (at most 1.1)", "frame_far_380_animals",
                           "frame_far_no_animals");
    ratiobench::PrintRatio("380 animals within 240 m / none", "frame_near_380_animals", "frame_near_no_animals");

    Engine.Shutdown();
    D3DMain::Release();
    return 0;
}
