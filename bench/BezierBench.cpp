// Bezier movers: one frame's step of a full pool (256 movers on a closed
// four-node loop), reported per mover as a ratio to one GetBezierPoint call
// measured in the same run ("per_mover_vs_point" = mover step / point query).
// Both are timed on the thread's CPU clock, so other work on the machine
// weighs on neither.
#include "core/actions/BezierMovers.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double MIN_TIME_SECONDS = 0.2;
constexpr int REFERENCE_CALLS = 200000;
constexpr float FRAME_TIME = 1.0f / 60.0f;

// A closed loop round a 40 x 30 rectangle with rounded corners.
const char* const LOOP =
    "bezier_node bench0\nnr 0\npos 20 0 0\nksztalt1 20 0 8\nksztalt2 11 0 15\nvalues 6 5 0 0 0\nnext_in_path_nr 1\n"
    "bezier_node bench1\nnr 1\npos 0 0 15\nksztalt1 -11 0 15\nksztalt2 -20 0 8\nvalues 8 0 0 0 0\nnext_in_path_nr 2\n"
    "bezier_node bench2\nnr 2\npos -20 0 0\nksztalt1 -20 0 -8\nksztalt2 -11 0 -15\nvalues 6 -5 0 0 0\n"
    "interpolation_rotation 0 10 0\nnext_in_path_nr 3\n"
    "bezier_node bench3\nnr 3\npos 0 0 -15\nksztalt1 11 0 -15\nksztalt2 20 0 -8\nvalues 8 0 0 0 0\nnext_in_path_nr 0\n";

double ThreadNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

std::vector<HOBJECT> MakeMovers()
{
    FreeBezierNodes();
    FILE* file = std::tmpfile();
    std::fputs(LOOP, file);
    std::rewind(file);
    LoadBezierNodes(file);
    Engine.DeleteAllObjects();
    std::vector<HOBJECT> movers;
    const char* starts[] = {"bench0", "bench1", "bench2", "bench3"};
    for (int i = 0; i < MAX_BEZIER; ++i) {
        HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, "models\\crate.x", 1, 0, nullptr, nullptr, nullptr);
        if (!object)
            break;
        strBezierMovingParameter parameter;
        InitBezierMovingParameter(&parameter);
        parameter.bEnabled = 1;
        std::snprintf(parameter.szStartNode, sizeof(parameter.szStartNode), "%s", starts[i % 4]);
        SetObjectBezierParameter(&parameter, object);
        StartObjectBezier(object);
        movers.push_back(object);
    }
    // Spread them round the loop.
    Engine.m_FrameTime = 0.05f;
    for (int round = 0; round < 64; ++round)
        for (size_t i = round % 4; i < movers.size(); i += 4)
            MoveObjectOnBezier(movers[i], 0.05f);
    return movers;
}

// Nanoseconds per GetBezierPoint call, at distances all round the loop.
double PointQueryNs()
{
    const strBezierNode* node = FindBezierNode("bench0");
    const double length = GetBezierPathLength("bench0");
    vm::Float3 position, direction;
    const double start = ThreadNs();
    for (int i = 0; i < REFERENCE_CALLS; ++i) {
        GetBezierPoint(node, &position, &direction, length * (i % 997) / 997.0);
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(direction);
    }
    return (ThreadNs() - start) / REFERENCE_CALLS;
}

void BM_StepFullPoolOfMovers(benchmark::State& state)
{
    const std::vector<HOBJECT> movers = MakeMovers();
    if (movers.size() != static_cast<size_t>(MAX_BEZIER)) {
        state.SkipWithError("the pool was not filled");
        return;
    }
    const double reference = PointQueryNs();
    Engine.m_FrameTime = FRAME_TIME;
    const double start = ThreadNs();
    for (auto _ : state)
        UpdateBezierMovers();
    const double frameNs = (ThreadNs() - start) / static_cast<double>(state.iterations());
    const double perMover = frameNs / static_cast<double>(movers.size());
    state.counters["ns_per_mover"] = perMover;
    state.counters["point_query_ns"] = reference;
    state.counters["per_mover_vs_point"] = reference > 0.0 ? perMover / reference : 0.0;
    Engine.DeleteAllObjects();
    FreeBezierNodes();
}

BENCHMARK(BM_StepFullPoolOfMovers)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);

} // namespace
