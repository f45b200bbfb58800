#include "environment/Lamps.h"

void RemoveLamp(HOBJECT) {}
