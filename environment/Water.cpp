#include "environment/Water.h"

void EWater::Update() {}
