// Filled in by the fields work.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
