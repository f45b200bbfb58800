// The share of a capacity: amount / capacity, and 0 wherever that would not
// be a finite share.
#include "physics/cargo/CapacityShare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(CapacityShare, OfACapacityAndOfNone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double amount, capacity, share;
    };
    const Case cases[] = {
        {250.0, 1000.0, 0.25},
        {1500.0, 1000.0, 1.5},   // over-full loads are the callers' to clamp
        {0.0, 1000.0, 0.0},
        {5.0, 0.0, 0.0},
        {0.0, 0.0, 0.0},
        {5.0, -10.0, 0.0},
        {5.0, nan, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        EXPECT_DOUBLE_EQ(CapacityShare(c.amount, c.capacity), c.share);
    }
}

} // namespace
