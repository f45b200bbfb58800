// A world's bezier file of 10,000 and of 100,000 nodes (one closed path),
// each growth reported as a ratio (about 10 when the time grows with the
// node count, about 100 when it grows with its square):
// - BM_LinkBezierNodes: LinkBezierNodes alone ("100k_vs_10k"). Its work per
//   node is the same at both sizes, but the 100,000 nodes' memory (300 MB)
//   stays far from the processor while the 10,000 nodes' stays near: the
//   ratio comes out above 10 for that alone.
// - BM_LoadBezierNodes: the whole file read as a world start reads it
//   (lines, linking, sampling; "100k_vs_10k").
// - BM_LinkByListScan: the list scan the number map replaced (every node
//   searching the whole list for its next node) on 1,000 and 10,000 nodes
//   ("10k_vs_1k") and against the map at 10,000 ("scan_vs_map_10k"); on
//   100,000 nodes the scan takes minutes.
// Each time is the thread's CPU time, so other work on the machine weighs on
// none. Run: ./bench/tillvane_bench
//   --benchmark_filter='BM_(Link|Load)BezierNodes|BM_LinkByListScan'
#include "core/actions/BezierMovers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr double MIN_TIME_SECONDS = 0.5;
constexpr double REFERENCE_SECONDS = 0.2;

double ThreadNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The file of a closed path of `count` nodes numbered 0..count-1, in file
// order (the newest node has the highest number).
FILE* PathFile(int count)
{
    std::string text;
    text.reserve(static_cast<size_t>(count) * 72);
    char node[160];
    for (int nr = 0; nr < count; ++nr) {
        std::snprintf(node, sizeof(node),
                      "bezier_node bench%d\nnr %d\npos %d 0 0\nksztalt1 %d.3 0 1\nksztalt2 %d.6 0 1\nnext_in_path_nr %d\n",
                      nr, nr, nr, nr, nr, (nr + 1) % count);
        text += node;
    }
    FILE* file = std::tmpfile();
    if (!file)
        return nullptr;
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return file;
}

// The path read as the world reader reads it.
bool LoadPath(int count)
{
    FreeBezierNodes();
    FILE* file = PathFile(count);
    if (!file)
        return false;
    LoadBezierNodes(file);
    return BezierNodeCount() == count;
}

// Thread nanoseconds of reading the file of `count` nodes (the file written
// and the nodes freed outside the time).
double NsPerLoad(int count)
{
    FreeBezierNodes();
    FILE* file = PathFile(count);
    if (!file)
        return 0.0;
    const double start = ThreadNs();
    LoadBezierNodes(file);
    const double ns = ThreadNs() - start;
    return BezierNodeCount() == count ? ns : 0.0;
}

// The linking the number map replaced: each node searches the list, newest
// first, for the first node with its next number.
void LinkByListScan()
{
    for (strBezierNode* node = FirstBezierNode(); node; node = node->pOlder) {
        node->pNext = nullptr;
        for (strBezierNode* other = FirstBezierNode(); other; other = other->pOlder) {
            if (other->nr == node->next_in_path_nr) {
                node->pNext = other;
                break;
            }
        }
    }
}

// Nanoseconds per call of `link` on the loaded nodes, repeated for at least
// REFERENCE_SECONDS.
template <typename Link>
double NsPerLink(Link link)
{
    int calls = 0;
    const double start = ThreadNs();
    double elapsed = 0.0;
    do {
        link();
        ++calls;
        elapsed = ThreadNs() - start;
    } while (elapsed < REFERENCE_SECONDS * 1e9);
    return elapsed / calls;
}

// Thread nanoseconds per iteration of the benchmark's loop.
template <typename Link>
double TimeIterations(benchmark::State& state, Link link)
{
    const double start = ThreadNs();
    for (auto _ : state) {
        link();
        benchmark::ClobberMemory();
    }
    return (ThreadNs() - start) / static_cast<double>(state.iterations());
}

void BM_LinkBezierNodes(benchmark::State& state)
{
    if (!LoadPath(10000)) {
        state.SkipWithError("the 10,000 nodes were not read");
        return;
    }
    const double ns10k = NsPerLink(LinkBezierNodes);
    if (!LoadPath(100000)) {
        state.SkipWithError("the 100,000 nodes were not read");
        return;
    }
    const double ns100k = TimeIterations(state, LinkBezierNodes);
    if (FindBezierNode("bench99999")->pNext != FindBezierNode("bench0"))
        state.SkipWithError("the path was not closed");
    state.counters["ms_10k"] = ns10k / 1e6;
    state.counters["ms_100k"] = ns100k / 1e6;
    state.counters["100k_vs_10k"] = ns10k > 0.0 ? ns100k / ns10k : 0.0;
    FreeBezierNodes();
}

void BM_LoadBezierNodes(benchmark::State& state)
{
    double ns10k = 0.0;
    int loads = 0;
    while (ns10k < REFERENCE_SECONDS * 1e9) {
        const double ns = NsPerLoad(10000);
        if (ns <= 0.0) {
            state.SkipWithError("the 10,000 nodes were not read");
            return;
        }
        ns10k += ns;
        ++loads;
    }
    ns10k /= loads;
    double ns100k = 0.0;
    for (auto _ : state) {
        const double ns = NsPerLoad(100000);
        state.SetIterationTime(ns / 1e9);
        if (ns <= 0.0) {
            state.SkipWithError("the 100,000 nodes were not read");
            return;
        }
        ns100k += ns;
    }
    ns100k /= static_cast<double>(state.iterations());
    state.counters["ms_10k"] = ns10k / 1e6;
    state.counters["ms_100k"] = ns100k / 1e6;
    state.counters["100k_vs_10k"] = ns100k / ns10k;
    FreeBezierNodes();
}

void BM_LinkByListScan(benchmark::State& state)
{
    if (!LoadPath(1000)) {
        state.SkipWithError("the 1,000 nodes were not read");
        return;
    }
    const double ns1k = NsPerLink(LinkByListScan);
    if (!LoadPath(10000)) {
        state.SkipWithError("the 10,000 nodes were not read");
        return;
    }
    const double map10k = NsPerLink(LinkBezierNodes);
    const double ns10k = TimeIterations(state, LinkByListScan);
    state.counters["ms_1k"] = ns1k / 1e6;
    state.counters["ms_10k"] = ns10k / 1e6;
    state.counters["10k_vs_1k"] = ns1k > 0.0 ? ns10k / ns1k : 0.0;
    state.counters["scan_vs_map_10k"] = map10k > 0.0 ? ns10k / map10k : 0.0;
    FreeBezierNodes();
}

BENCHMARK(BM_LinkBezierNodes)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);
// Timed by hand: the file's writing and the nodes' freeing stay outside.
BENCHMARK(BM_LoadBezierNodes)->UseManualTime()->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkByListScan)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);

} // namespace
