// The soil work passes.
#include "tests/farm/FarmTestSupport.h"
