/*
 * Divides load by capacity, unclamped: 12 of 10 gives 1.2.
 */
#include "physics/cargo/CapacityShare.h"

double CapacityShare(double amount, double capacity)
{
    // Negated so that a NaN capacity also returns 0.
    if (!(capacity > 0.0))
        return 0.0;
    return amount / capacity;
}
