// The handle of a vehicle instance (its `strTruck`), kept by the engine object
// of the vehicle's body. Null means none.
#pragma once

struct strTruck;
using HTRUCK = strTruck*;
