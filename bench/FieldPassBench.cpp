// The field passes, the covering paint and the probe.
#include <benchmark/benchmark.h>
