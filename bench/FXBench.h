// The effect benchmarks share one program and one headless device; each
// benchmark stores its time per iteration under its label for the ratios the
// program prints at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace fxbench {

// Nanoseconds per iteration by label, filled by the reporter: a benchmark
// registered with ->Name(label) is stored under that label, its options
// ("/min_time:...") left out.
std::map<std::string, double>& Times();

} // namespace fxbench
