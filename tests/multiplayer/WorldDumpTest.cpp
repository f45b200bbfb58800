// The comparison the multi-process tests judge the games by: what counts as
// agreeing worlds and what does not.
#include "tests/multiplayer/WorldDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace multitest;

namespace {

// Tractor and trailer name each other's Pesel as rear partner. Each call builds a new farm, so a
// test can alter its copy without touching the next.
WorldDump Farm()
{
    WorldDump d;
    DumpVehicle tractor;
    tractor.pesel = "1:2:3";
    tractor.model = "vehicles\\tractor01.x";
    tractor.name = "tractor01";
    tractor.rear = "4:5:6";
    tractor.front = "-";
    tractor.position = {10.0f, 0.5f, -4.0f};
    // Copied from the tractor, so the trailer keeps its model, front partner and position; only
    // the members set below differ.
    DumpVehicle trailer = tractor;
    trailer.pesel = "4:5:6";
    trailer.name = "trailer01";
    trailer.rear = "1:2:3";
    d.vehicles = {tractor, trailer};
    d.fields = {{0, 1, 0, 77u}, {1, 0, 0, 99u}};
    d.money = 20000;
    return d;
}

// A turn of `degrees` about the vertical axis.
vm::Float4 Yaw(float degrees)
{
    // A quaternion holds the half angle, so degrees go to radians by pi / 360: a 6 degree turn
    // uses the sine and cosine of 3 degrees.
    const float h = degrees * 3.14159265f / 360.0f;
    return {0.0f, std::sin(h), 0.0f, std::cos(h)};
}

} // namespace

TEST(WorldDump, AgreeingFarmsWithinTheirLimitsAndEachFault)
{
    struct Case {
        const char* what;
        std::function<void(WorldDump&)> change;
        bool agree;
    };
    // Each change touches a single item, so a failing case points at one rule. The moves and turns
    // lie on both sides of their limits: 0.4 and 0.6 around 0.5 m, 4 and 6 around 5 degrees.
    const Case cases[] = {
        {"the same farm", [](WorldDump&) {}, true},
        {"money is each player's own", [](WorldDump& d) { d.money = 5; }, true},
        {"0.4 m apart", [](WorldDump& d) { d.vehicles[0].position.x += 0.4f; }, true},
        {"0.6 m apart", [](WorldDump& d) { d.vehicles[0].position.y += 0.6f; }, false},
        {"turned 4 degrees", [](WorldDump& d) { d.vehicles[0].rotation = Yaw(4.0f); }, true},
        {"turned 6 degrees", [](WorldDump& d) { d.vehicles[0].rotation = Yaw(6.0f); }, false},
        {"a vehicle twice", [](WorldDump& d) { d.vehicles.push_back(d.vehicles[0]); }, false},
        {"a vehicle missing", [](WorldDump& d) { d.vehicles.pop_back(); }, false},
        {"unhitched here", [](WorldDump& d) { d.vehicles[1].rear = "-"; }, false},
        {"lowered here", [](WorldDump& d) { d.vehicles[1].lift[0] = 2; }, false},
        {"switched on here", [](WorldDump& d) { d.vehicles[0].work[3] = 1; }, false},
        {"tipping here", [](WorldDump& d) { d.vehicles[1].tipping = 1; }, false},
        {"field bought here", [](WorldDump& d) { d.fields[1].bought = 1; }, false},
        {"cells differ", [](WorldDump& d) { d.fields[0].cells = 78u; }, false},
        {"a traffic car", [](WorldDump& d) { d.trafficCars = 1; }, false},
    };
    for (const Case& c : cases) {
        // Only the second world is altered, and the first argument stays a plain farm.
        WorldDump other = Farm();
        c.change(other);
        EXPECT_EQ(CompareWorldDumps(Farm(), other).empty(), c.agree) << c.what;
    }
}

TEST(WorldDump, TextRoundTripKeepsEveryItem)
{
    WorldDump d = Farm();
    // Gives components with long decimals, such as sin 15 = 0.258819, so the text has more than
    // round numbers to carry.
    d.vehicles[0].rotation = Yaw(30.0f);
    d.vehicles[0].cargo = 1234.5;
    WorldDump back;
    ASSERT_TRUE(ReadWorldDump(WriteWorldDump(d), &back));
    EXPECT_TRUE(CompareWorldDumps(d, back).empty());
    // Money and cargo need checks of their own, because the comparison passes over both.
    EXPECT_EQ(back.money, 20000);
    EXPECT_DOUBLE_EQ(back.vehicles[0].cargo, 1234.5);
    // The row ends after the model, so reading the name fails. These two calls come last because a
    // read first clears the dump it is given.
    EXPECT_FALSE(ReadWorldDump("vehicle 1:2:3 tractor\n", &back));
    EXPECT_FALSE(ReadWorldDump("weather sunny\n", &back));
}
