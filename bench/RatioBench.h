// Programs whose benchmarks are measured against references in the same run:
// the reporter stores each run's time per iteration under its label, and the
// ratios are printed from those times at the end.
#pragma once

#include "bench/BenchProgram.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ratiobench {

// Nanoseconds per iteration by label: a benchmark registered with
// ->Name(label) is stored under that label, its options ("/min_time:...")
// left out.
inline std::map<std::string, double>& Times()
{
    static std::map<std::string, double> times;
    return times;
}

class CRatioReporter : public CConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            double ns = run.GetAdjustedRealTime();
            if (run.time_unit == benchmark::kMicrosecond)
                ns *= 1e3;
            else if (run.time_unit == benchmark::kMillisecond)
                ns *= 1e6;
            else if (run.time_unit == benchmark::kSecond)
                ns *= 1e9;
            const std::string name = run.benchmark_name();
            Times()[name.substr(0, name.find('/'))] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// "what = measured / reference", when both ran.
inline void PrintRatio(const char* what, const char* measured, const char* reference)
{
    const auto& times = Times();
    const auto a = times.find(measured);
    const auto b = times.find(reference);
    if (a != times.end() && b != times.end() && b->second > 0.0)
        std::printf("%s = %.2f\n", what, a->second / b->second);
}

} // namespace ratiobench
