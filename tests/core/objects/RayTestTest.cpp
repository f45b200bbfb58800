// Ray tests: every filter against one table of candidate objects, the
// initialisers, and the line-of-sight test through the physics world's
// segment test (tests/physics has the segment test itself).
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The candidates of the filter table, in the order of the expectation strings.
enum Candidate {
    kNull, kExcluded, kPlayer, kBareMesh, kSolid, kTerrain, kRoad, kWater, kTransparent, kSkin, kLight,
    kVehicleBody, kVehiclePart, kExtra801, kPlayerFigure, kCharacter, kBale, kPallet, kExtra4, kExtra2, kExtra16,
    kCandidates
};

// A vehicle instance for the candidates that carry one: zero bytes, so no
// hitch and no plough.
alignas(16) unsigned char g_Truck[4096] = {};

class RayTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedPlayer = Player.m_hObject;
        for (int i = 0; i < kCandidates; ++i) {
            m_Objects[i] = strObject{};
            m_Objects[i].ObjectType = OBJECT_MESH;
            m_Objects[i].dwFlags = OBJFLAG_COLLISION;
        }
        obj(kBareMesh).dwFlags = 0;
        obj(kTerrain).dwFlags = 0;
        obj(kTerrain).bTerrain = 1;
        obj(kRoad).dwFlags = 0;
        obj(kRoad).bRoad = 1;
        obj(kWater).dwFlags = 0;
        obj(kWater).bWater = 1;
        obj(kTransparent).bLadder = 1;
        obj(kSkin).ObjectType = OBJECT_SKINMESH;
        obj(kLight).ObjectType = OBJECT_LIGHT;
        obj(kVehicleBody).bVehicle = 1;
        obj(kVehicleBody).dwExtraFlags = 0x800;
        obj(kVehicleBody).hTruck = reinterpret_cast<HTRUCK>(g_Truck);
        obj(kVehiclePart).dwExtraFlags = 0x2000;
        obj(kExtra801).dwExtraFlags = 0x801;
        obj(kPlayerFigure).dwExtraFlags = 0x80;
        obj(kCharacter).dwExtraFlags = 8;
        obj(kBale).bBale = 1;
        obj(kPallet).bPalletBox = 1;
        obj(kExtra4).dwExtraFlags = 4;
        obj(kExtra2).dwExtraFlags = 2;
        obj(kExtra16).dwExtraFlags = 0x10;
        Player.m_hObject = &obj(kPlayer);
    }
    void TearDown() override
    {
        for (strObject& object : m_Objects)
            Physics.RemoveObjectBody(&object);
        Physics.Delete();
        Player.m_hObject = m_SavedPlayer;
    }

    strObject& obj(Candidate c) { return m_Objects[c]; }
    // A cube of 0.1 around the point for the candidate's ray tests.
    void Place(Candidate c, vm::Float3 centre)
    {
        if (!Physics.HasWorld())
            Physics.Create();
        physicstest::PlaceRayTarget(obj(c), centre, RAY_TARGET_HALF);
    }
    void ClearPlaced()
    {
        for (strObject& object : m_Objects)
            Physics.RemoveObjectBody(&object);
    }

    static constexpr float RAY_TARGET_HALF = 0.05f;
    HOBJECT handle(int c) { return c == kNull ? nullptr : &m_Objects[c]; }

private:
    strObject m_Objects[kCandidates];
    HOBJECT m_SavedPlayer = nullptr;
};

TEST_F(RayTests, EveryFilterAgainstEveryKindOfCandidate)
{
    // The line-of-sight filter reads what the last test left out: the
    // excluded object, objects with extra flags 4 and, asked for, 2.
    vm::Float3 a{0.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 10.0f};
    EXPECT_EQ(TestLineOfSight(&a, &b, &obj(kExcluded), true, false), 0);

    struct Row {
        const char* name;
        RayFilter filter;
        // One character per candidate: 1 accepted, 0 passed.
        // Candidates: null, excluded, player, bare mesh, solid, terrain, road,
        // water, transparent, skinned, light, vehicle body, vehicle part,
        // 0x801, player figure, character, bale, pallet, extra 4, 2, 0x10.
        const char* accepts;
    };
    const Row rows[] = {
        {"None", RayFilterNone,                          "000000000000000000000"},
        {"SolidNoPlayer", RayFilterSolidNoPlayer,        "010111110111110111111"},
        {"Ground", RayFilterGround,                      "001011111110001111111"},
        {"Terrain", RayFilterTerrain,                    "000001000000000000000"},
        {"NoVehicles", RayFilterNoVehicles,              "001111111110011111111"},
        {"ExceptPlayerRig", RayFilterExceptPlayerRig,    "000111111111111111111"},
        {"Vehicles", RayFilterVehicles,                  "000000000001000000000"},
        {"SolidNoCharacters", RayFilterSolidNoCharacters,"000111110011111011111"},
        {"Solid", RayFilterSolid,                        "001111110111111111111"},
        {"Any", RayFilterAny,                            "001111111111111111111"},
        {"SolidModels", RayFilterSolidModels,            "000111110101111111111"},
        {"ModelsNoTerrain", RayFilterModelsNoTerrain,    "001110111101111111111"},
        {"BalesAndVehicles", RayFilterBalesAndVehicles,  "000000000001000011000"},
        {"LineOfSight", RayFilterLineOfSight,            "001111110111111111001"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(std::strlen(row.accepts), static_cast<size_t>(kCandidates)) << row.name;
        for (int c = 0; c < kCandidates; ++c)
            EXPECT_EQ(row.filter(handle(c), &obj(kExcluded)), row.accepts[c] == '1')
                << row.name << " candidate " << c;
    }
}

TEST_F(RayTests, GroundFilterGoesByTerrainAndVehicleBeforeTheCollisionFlag)
{
    obj(kTerrain).dwFlags = 0;
    EXPECT_TRUE(RayFilterGround(&obj(kTerrain), nullptr));
    obj(kVehicleBody).dwFlags = OBJFLAG_COLLISION;
    EXPECT_FALSE(RayFilterGround(&obj(kVehicleBody), nullptr));
    // Only the exact vehicle-body word is passed by the no-vehicles filter.
    EXPECT_FALSE(RayFilterNoVehicles(&obj(kVehiclePart), nullptr));
    EXPECT_TRUE(RayFilterNoVehicles(&obj(kExtra801), nullptr));
}

TEST_F(RayTests, InitialisersAndADefaultQueryThatFindsNothing)
{
    strIntersectQuery query;
    std::memset(&query, 0xAB, sizeof(query));
    ASSERT_EQ(InitIntersectQuery(&query), &query);
    EXPECT_EQ(query.pFrom, nullptr);
    EXPECT_EQ(query.pTo, nullptr);
    EXPECT_EQ(query.pUser, nullptr);
    EXPECT_EQ(query.bSelector, 0);
    EXPECT_EQ(query.bSecond, 0);
    EXPECT_EQ(query.wField, 0);
    EXPECT_EQ(query.bDebug, 0);
    EXPECT_FLOAT_EQ(query.fRange, 5000.0f);

    strIntersectResult result;
    std::memset(&result, 0xAB, sizeof(result));
    ASSERT_EQ(InitIntersectResult(&result), &result);
    const strIntersectResult zero{};
    EXPECT_EQ(std::memcmp(&result, &zero, sizeof(result)), 0);

    // With no filter set a query finds nothing.
    const vm::Float3 from{0.0f, 10.0f, 0.0f}, to{0.0f, -10.0f, 0.0f};
    Place(kSolid, vm::Float3{0.0f, 0.0f, 0.0f});
    query.pFrom = &from;
    query.pTo = &to;
    EXPECT_FALSE(Physics.IntersectSegment(&query, &result));
    EXPECT_EQ(result.bHit, 0);
}

TEST_F(RayTests, LineOfSightBetweenTwoPoints)
{
    vm::Float3 a{0.0f, 0.0f, 0.0f};

    // Points less than 1.0 apart (|dx| + |dy| + |dz|) are never tested.
    Place(kSolid, vm::Float3{0.1f, 0.1f, 0.1f});
    vm::Float3 close{0.3f, 0.3f, 0.3f};
    EXPECT_EQ(TestLineOfSight(&a, &close, nullptr, false, false), 0);
    EXPECT_FLOAT_EQ(close.x, 0.3f);
    EXPECT_EQ(TestLineOfSight(nullptr, &close, nullptr, false, false), 0);

    // A mesh between points 10 apart: 1, and B becomes the hit nearest to B.
    ClearPlaced();
    Place(kSolid, vm::Float3{0.0f, 0.0f, 3.0f});
    Place(kBareMesh, vm::Float3{0.0f, 0.0f, 6.0f});
    vm::Float3 b{0.0f, 0.0f, 10.0f};
    EXPECT_EQ(TestLineOfSight(&a, &b, nullptr, false, false), 1);
    EXPECT_NEAR(b.z, 6.0f + RAY_TARGET_HALF, 5e-3f);

    // Another kind gives 2; the excluded object and the skipped extra flags
    // let the line through.
    ClearPlaced();
    Place(kSkin, vm::Float3{0.0f, 0.0f, 2.0f});
    Place(kExtra16, vm::Float3{0.0f, 0.0f, 4.0f});
    Place(kExtra2, vm::Float3{0.0f, 0.0f, 6.0f});
    Place(kExtra4, vm::Float3{0.0f, 0.0f, 7.0f});
    Place(kExcluded, vm::Float3{0.0f, 0.0f, 8.0f});
    b = vm::Float3{0.0f, 0.0f, 10.0f};
    EXPECT_EQ(TestLineOfSight(&a, &b, &obj(kExcluded), true, false), 1);   // the 0x10 object
    EXPECT_NEAR(b.z, 4.0f + RAY_TARGET_HALF, 5e-3f);
    b = vm::Float3{0.0f, 0.0f, 10.0f};
    EXPECT_EQ(TestLineOfSight(&a, &b, &obj(kExcluded), true, true), 2);    // through to the skinned mesh
    EXPECT_NEAR(b.z, 2.0f + RAY_TARGET_HALF, 5e-3f);

    // A body without an engine object is no obstacle: the proxies wait at
    // (0, -100, 0) with none.
    ClearPlaced();
    Physics.Update();
    vm::Float3 left{-10.0f, -100.0f, 0.0f};
    b = vm::Float3{10.0f, -100.0f, 0.0f};
    EXPECT_EQ(TestLineOfSight(&left, &b, nullptr, false, false), 0);
    EXPECT_FLOAT_EQ(b.x, 10.0f);
}

} // namespace
