// The share of a capacity a load fills, for every load share of the vehicles
// (cargo, tank and dung shares) and of the stores.
#pragma once

// amount / capacity; 0 for a capacity not above 0 (and for one that is not a
// number), so that an empty-capacity vehicle never gets a non-finite share
// that would then be saved.
double CapacityShare(double amount, double capacity);
