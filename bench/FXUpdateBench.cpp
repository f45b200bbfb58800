// Placeholder: this benchmark is being written.
#include "bench/FXBench.h"
