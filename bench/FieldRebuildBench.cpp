// The crop rebuild and the instance-table upload.
#include <benchmark/benchmark.h>
