// The silos.
#include "tests/farm/FarmTestSupport.h"
