// Cutting and harvest.
#include "tests/farm/FarmTestSupport.h"
