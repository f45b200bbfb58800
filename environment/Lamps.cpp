#include "environment/Lamps.h"

void UpdateLamps() {}

void RemoveLamp(HOBJECT) {}
