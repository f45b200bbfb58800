// The segment test on stacked bodies (the nearest hit its filter and flag
// test accept, equal distances, bodies without an engine object, its debug
// lines, no world) and the ground probe.
#include "core/objects/RayTest.h"
#include "tests/physics/world/PhysicsTestSupport.h"

namespace {

using namespace physicstest;

class PhysicsRays : public PhysicsWorld {
protected:
    strIntersectQuery Query(const vm::Float3& from, const vm::Float3& to, RayFilter filter, void* user = nullptr)
    {
        m_From = from;
        m_To = to;
        strIntersectQuery query;
        InitIntersectQuery(&query);
        query.pFrom = &m_From;
        query.pTo = &m_To;
        query.pFilter = filter;
        query.pUser = user;
        return query;
    }
    // Unit cubes, static, at (0, y, 0).
    static HOBJECT Cube(const char* file, float y)
    {
        HOBJECT cube = Add(file, {0.0f, y, 0.0f}, 5);
        Physics.AddBoxBody(cube);
        return cube;
    }

    vm::Float3 m_From{0.0f, 0.0f, 0.0f};
    vm::Float3 m_To{0.0f, 0.0f, 0.0f};
};

TEST_F(PhysicsRays, TheNearestAcceptedHitOfStackedBodies)
{
    HOBJECT ground = AddGround();
    HOBJECT low = Cube("low.x", 2.0f);
    HOBJECT mid = Cube("mid.x", 4.0f);
    HOBJECT top = Cube("top.x", 6.0f);
    struct Case {
        const char* what;
        RayFilter filter;
        HOBJECT user;
        uint8_t selector;
        uint32_t topFlags, midFlags2, lowExtraFlags;
        HOBJECT expected;
        float surface;   // the height of the hit
    };
    const Case cases[] = {
        {"nearest", RayFilterAny, nullptr, 0, 5, 0, 0, top, 6.5f},
        {"excluded by the filter", RayFilterAny, top, 0, 5, 0, 0, mid, 4.5f},
        {"flag 0x80", RayFilterAny, nullptr, 0, 5 | 0x80, 0, 0, mid, 4.5f},
        {"flag 0x80 with the selector", RayFilterAny, nullptr, 1, 5 | 0x80, 0, 0, top, 6.5f},
        {"second flags 0x1000 with the selector", RayFilterAny, top, 1, 5, 0x1000, 0, low, 2.5f},
        {"second flags 0x1000 without it", RayFilterAny, top, 0, 5, 0x1000, 0, mid, 4.5f},
        {"ground filter", RayFilterGround, top, 0, 5, 0, 0, mid, 4.5f},
        {"ground filter, no 0x4", RayFilterGround, nullptr, 0, 1, 0, 0, mid, 4.5f},
        {"ground filter past a vehicle body", RayFilterGround, mid, 0, 1, 0, 0x800, ground, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        top->dwFlags = c.topFlags;
        mid->dwFlags2 = c.midFlags2;
        low->dwExtraFlags = c.lowExtraFlags;
        strIntersectQuery query = Query({0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, c.filter, c.user);
        query.bSelector = c.selector;
        strIntersectResult result;
        InitIntersectResult(&result);
        ASSERT_TRUE(Physics.IntersectSegment(&query, &result));
        EXPECT_EQ(result.bHit, 1);
        EXPECT_EQ(result.hObject, c.expected);
        EXPECT_NEAR(result.vPoint.y, c.surface, 1e-3f);
        EXPECT_NEAR(result.fDistance, 10.0f - c.surface, 1e-3f);
        EXPECT_NEAR(result.vNormal.y, 1.0f, 1e-4f);
    }
}

TEST_F(PhysicsRays, EqualDistancesGiveOneOfTheTwoAndBodiesWithoutObjectsNone)
{
    HOBJECT first = Cube("first.x", 0.0f);
    HOBJECT second = Cube("second.x", 0.0f);
    strIntersectQuery query = Query({0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, RayFilterAny);
    strIntersectResult result;
    InitIntersectResult(&result);
    ASSERT_TRUE(Physics.IntersectSegment(&query, &result));
    EXPECT_TRUE(result.hObject == first || result.hObject == second);
    EXPECT_NEAR(result.fDistance, 9.5f, 1e-3f);
    query.pUser = result.hObject;
    HOBJECT other = result.hObject == first ? second : first;
    InitIntersectResult(&result);
    ASSERT_TRUE(Physics.IntersectSegment(&query, &result));
    EXPECT_EQ(result.hObject, other);

    // The proxies wait at (0, -100, 0) with no object: the ray passes them.
    Run(0.01f);
    HOBJECT below = Cube("below.x", -120.0f);
    query = Query({0.0f, -80.0f, 0.0f}, {0.0f, -130.0f, 0.0f}, RayFilterAny);
    query.bDebug = 1;
    InitIntersectResult(&result);
    ASSERT_TRUE(Physics.IntersectSegment(&query, &result));
    EXPECT_EQ(result.hObject, below);
    EXPECT_NEAR(result.vPoint.y, -119.5f, 1e-3f);
    EXPECT_TRUE(Logged("IntersectSegment debug: hits == 7"));
}

TEST_F(PhysicsRays, DebugLinesAndNoHit)
{
    Cube("models\\crate.x", 0.0f);
    strIntersectQuery query = Query({5.0f, 10.0f, 0.0f}, {5.0f, -10.0f, 0.0f}, RayFilterAny);
    query.bDebug = 1;
    strIntersectResult result;
    std::memset(&result, 0xAB, sizeof(result));
    const strIntersectResult untouched = result;
    EXPECT_FALSE(Physics.IntersectSegment(&query, &result));
    EXPECT_EQ(std::memcmp(&result, &untouched, sizeof(result)), 0);
    EXPECT_TRUE(Logged("IntersectSegment debug: NO hits!"));
    EXPECT_FALSE(Logged("IntersectSegment debug: hits == 0"));

    query = Query({0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, RayFilterAny);
    query.bDebug = 1;
    InitIntersectResult(&result);
    EXPECT_TRUE(Physics.IntersectSegment(&query, &result));
    EXPECT_TRUE(Logged("IntersectSegment debug: hits == 1"));
    EXPECT_TRUE(Logged("IntersectSegment debug: returning with models\\crate.x"));

    // The default filter finds nothing; missing records and a missing world
    // give false.
    query.pFilter = RayFilterNone;
    EXPECT_FALSE(Physics.IntersectSegment(&query, &result));
    query.pFilter = RayFilterAny;
    EXPECT_FALSE(Physics.IntersectSegment(nullptr, &result));
    EXPECT_FALSE(Physics.IntersectSegment(&query, nullptr));
    Engine.DeleteAllObjects();
    Physics.Delete();
    EXPECT_FALSE(Physics.IntersectSegment(&query, &result));
}

// The probe's segment runs from 50 above the point to 500 below it: over a
// ground of no thickness at y = 0, points from 49.9 below to 499.9 above
// find it, 50.1 below and 500.1 above do not.
TEST_F(PhysicsRays, GroundProbeSpansFiftyAboveToFiveHundredBelow)
{
    meshes().SetBox("flat.x", {{-50.0f, 0.0f, -50.0f}, {50.0f, 0.0f, 50.0f}});
    HOBJECT flat = Add("flat.x", {0.0f, 0.0f, 0.0f}, 5);
    Physics.AddTriMeshBody(flat);
    const struct {
        float y;
        bool found;
    } cases[] = {{-49.9f, true}, {-50.1f, false}, {499.9f, true}, {500.1f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        const vm::Float3 point{2.0f, c.y, -3.0f};
        vm::Float3 ground{7.0f, 7.0f, 7.0f};
        EXPECT_EQ(Physics.ProbeGround(&point, &ground), c.found);
        EXPECT_NEAR(ground.y, c.found ? 0.0f : 7.0f, 1e-3f);
        EXPECT_NEAR(ground.z, c.found ? -3.0f : 7.0f, 1e-3f);
    }
}

TEST_F(PhysicsRays, GroundProbeStartsFiftyAboveAndSkipsVehicles)
{
    AddGround();
    struct Case {
        const char* what;
        vm::Float3 point;
        bool found;
    };
    const Case cases[] = {
        {"above", {1.0f, 3.0f, 1.0f}, true},
        {"30 below", {1.0f, -30.0f, 1.0f}, true},
        {"60 below", {1.0f, -60.0f, 1.0f}, false},
        {"beside the ground", {80.0f, 3.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vm::Float3 ground{7.0f, 7.0f, 7.0f};
        EXPECT_EQ(Physics.ProbeGround(&c.point, &ground), c.found);
        EXPECT_FLOAT_EQ(ground.x, c.found ? c.point.x : 7.0f);
        EXPECT_NEAR(ground.y, c.found ? 0.0f : 7.0f, 1e-3f);
    }

    // Over a vehicle body the ground under it.
    HOBJECT tractor = Cube("tractor.x", 0.5f);
    tractor->dwExtraFlags = 0x800;
    const vm::Float3 over{0.0f, 5.0f, 0.0f};
    vm::Float3 ground{0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(Physics.ProbeGround(&over, &ground));
    EXPECT_NEAR(ground.y, 0.0f, 1e-3f);
}

} // namespace

// A point lies in a solid body when a sphere of the radius about it reaches
// in at least its own depth: inside the unit cube at (0, 2, 0) (half 0.5),
// not just outside a face although the sphere touches it, not in the
// ground's triangles right under their surface, and never without a world.
TEST_F(PhysicsRays, APointLiesInASolidBodyOnlyWhereTheBodyHoldsIt)
{
    AddGround();
    HOBJECT cube = Cube("cube.x", 2.0f);
    constexpr float RADIUS = 0.02f;
    const struct {
        const char* what;
        vm::Float3 point;
        HOBJECT expected;   // null: in no body
    } cases[] = {
        {"the cube's middle", {0.0f, 2.0f, 0.0f}, cube},
        {"a radius and a bit under its top", {0.0f, 2.5f - RADIUS - 0.005f, 0.0f}, cube},
        {"a bit under its side", {0.49f, 2.0f, 0.0f}, cube},
        {"a bit over its top, the sphere touching it", {0.0f, 2.51f, 0.0f}, nullptr},
        {"beside it", {1.0f, 2.0f, 0.0f}, nullptr},
        {"just under the ground's surface", {5.0f, -0.01f, 5.0f}, nullptr},
        {"in the air", {5.0f, 5.0f, 5.0f}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT found = reinterpret_cast<HOBJECT>(1);
        EXPECT_EQ(Physics.SolidBodyAt(&c.point, RADIUS, &found), c.expected != nullptr);
        EXPECT_EQ(found, c.expected);
    }
    const vm::Float3 middle{0.0f, 2.0f, 0.0f};
    EXPECT_FALSE(Physics.SolidBodyAt(nullptr, RADIUS, nullptr));
    EXPECT_TRUE(Physics.SolidBodyAt(&middle, RADIUS, nullptr));
}
