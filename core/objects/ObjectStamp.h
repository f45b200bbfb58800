// How often each slot of the engine's object table has had its world matrix
// set or been handed to a new object. What is worked out once from an
// object's placement (a field's look-up box) stays good while the stamp of
// its slot is unchanged.
#pragma once

#include <cstdint>

// Any thread; 0 for a slot outside the table.
uint32_t ObjectWorldStamp(int32_t slot);
// Main thread: the slot's world matrix changed, or the slot holds a new object.
void BumpObjectWorldStamp(int32_t slot);
