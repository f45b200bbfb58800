// The townspeople over a physics world of the test's own: zones from "spawn"
// objects and their sizes, the pool of 20 bodies and their cylinders, the
// timed creation by camera distance and upgrade tags, and walks over probed
// ground (scripted random numbers, fixed frame time).
#include "tests/physics/world/PhysicsTestSupport.h"

#include "farm/FBMgr.h"
#include "render/frame/Camera.h"
#include "world/Civilians.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

namespace {

using physicstest::PhysicsWorld;
using testsupport::Logged;

std::deque<int> s_Draws;
// The scripted draws in order, then 0.
int ScriptedRand()
{
    if (s_Draws.empty())
        return 0;
    const int v = s_Draws.front();
    s_Draws.pop_front();
    return v;
}
// The draw that gives r (a multiple of 1/32768).
int Draw(float r) { return static_cast<int>(r * 32768.0f); }

int BodiesInUse()
{
    int n = 0;
    for (const strCivilianBody& body : CCivilians::s_Bodies)
        n += body.bInUse;
    return n;
}

class Civilians : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        CCivilians::m_pRand = ScriptedRand;
        s_Draws.clear();
        CCivilians::RemoveAll();
        CCivilians::ResetZones();
        CCivilians::s_fFrameTime = 0.1f;
        g_Camera.vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        for (int32_t& level : g_FBMgr.m_UpgradeLevels)
            level = 0;
        AddGround(200.0f);
    }
    void TearDown() override
    {
        CCivilians::RemoveAll();
        CCivilians::DestroyBodies();
        CCivilians::m_pRand = GameRand;
        for (int32_t& level : g_FBMgr.m_UpgradeLevels)
            level = 0;
        Physics.m_dwTrucks = 0;
        PhysicsWorld::TearDown();
    }

    // A marker of the unit cube scaled to w x d, named.
    static HOBJECT Marker(const char* name, vm::Float3 at, float w, float d)
    {
        HOBJECT object = Add("marker.x", at, 1, {w, 1.0f, d});
        if (object)
            std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }

    // The pool made; bodies whose citizen model was not found get a box
    // object so that their townspeople can be seen.
    static void MakeBodies()
    {
        CCivilians::CreateBodies();
        for (uint32_t i = 0; i < MAX_CIVILIAN_BODIES; ++i) {
            strCivilianBody& body = CCivilians::s_Bodies[i];
            if (!body.hObject)
                body.hObject = Add("citizen.x", {2.0f * i, CIVILIAN_PARK_HEIGHT, 0.0f}, 128);
        }
    }

    // One creation check: start-up done, the camera moved, the timer run down.
    static void Check(vm::Float3 camera = {0.0f, 0.0f, 0.0f})
    {
        MainGame.m_StartupFrames = 100;
        g_Camera.vPosition = camera;
        CCivilians::s_vLastCheck = vm::Float3{0.0f, 0.0f, -10000.0f};
        CCivilians::s_fCreateInterval = 0.0f;
        CCivilians::CreateCivilians();
    }
};

TEST_F(Civilians, ZoneSizesGiveOnePersonPer80SquareMetres)
{
    struct strCase {
        const char* name;
        float w, d;
        uint32_t people;
    } const cases[] = {
        {"spawn_20", 20.0f, 20.0f, 5}, {"Town_SPAWN_10", 10.0f, 10.0f, 1}, {"spawn_100", 100.0f, 100.0f, 9},
        {"spawn_27", 27.0f, 27.0f, 9},   // 729 m2: 9.11, truncated to 9
        {"spawn_5", 5.0f, 4.0f, 1},      // 0.25 raised to 1
        {"spawn_304", 16.0f, 19.0f, 3},  // 304 m2: 3.8, truncated to 3
    };
    float x = -150.0f;
    for (const strCase& c : cases) {
        ASSERT_TRUE(Marker(c.name, {x, 2.5f, 30.0f}, c.w, c.d));
        x += 60.0f;
    }
    ASSERT_TRUE(Marker("spawn_thin", {0.0f, 0.0f, -80.0f}, 0.005f, 30.0f));   // under 0.01 wide
    ASSERT_TRUE(Marker("spwn_not_a_zone", {0.0f, 0.0f, -40.0f}, 20.0f, 20.0f));
    ASSERT_TRUE(Marker("spawn_narrow", {0.0f, 0.0f, -120.0f}, 0.0105f, 30.0f));   // just over 0.01 wide

    CCivilians::RegisterZones();
    EXPECT_TRUE(CCivilians::s_bZonesRegistered);
    ASSERT_EQ(CCivilians::s_dwZones, 7u);
    EXPECT_STREQ(CCivilians::s_Zones[6].hObject->szName, "spawn_narrow");
    EXPECT_EQ(CCivilians::s_Zones[6].dwMaxCivilians, 1u);
    for (uint32_t i = 0; i < 6; ++i) {
        const strCivilianZone& zone = CCivilians::s_Zones[i];
        EXPECT_STREQ(zone.hObject->szName, cases[i].name);
        EXPECT_EQ(zone.dwMaxCivilians, cases[i].people) << cases[i].name;
        EXPECT_NEAR(zone.fExtentX, cases[i].w, 1e-3f) << cases[i].name;
        EXPECT_NEAR(zone.fExtentZ, cases[i].d, 1e-3f) << cases[i].name;
        EXPECT_NEAR(zone.fMinZ, 30.0f - cases[i].d / 2.0f, 1e-3f) << cases[i].name;
        EXPECT_FLOAT_EQ(zone.fHeight, 2.5f);
        EXPECT_EQ(zone.dwCreated, 0u);
    }
    EXPECT_FLOAT_EQ(CCivilians::s_vLastCheck.z, -10000.0f);
}

// At most 120 zones: the 121st marker is left out.
TEST_F(Civilians, AtMost120Zones)
{
    for (int i = 0; i < 121; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "spawn_%d", i);
        ASSERT_TRUE(Marker(name, {10.0f * static_cast<float>(i % 11), 0.0f, 10.0f * static_cast<float>(i / 11)},
                           4.0f, 4.0f));
    }
    CCivilians::RegisterZones();
    EXPECT_EQ(CCivilians::s_dwZones, 120u);
    EXPECT_STREQ(CCivilians::s_Zones[119].hObject->szName, "spawn_119");
}

TEST_F(Civilians, PoolOfTwentyCylindersBelowTheWorld)
{
    const int before = Physics.NumCollisionObjects();
    CCivilians::CreateBodies();
    EXPECT_EQ(Physics.NumCollisionObjects(), before + 20);
    for (uint32_t i = 0; i < MAX_CIVILIAN_BODIES; ++i) {
        const strCivilianBody& body = CCivilians::s_Bodies[i];
        EXPECT_EQ(body.bInUse, 0);
        ASSERT_TRUE(Physics.IsCivilianBodyInWorld(body.pBody));
        vm::Float3 at{};
        ASSERT_TRUE(Physics.CivilianBodyPosition(body.pBody, &at));
        physicstest::ExpectNear3(at, {2.0f * i, -800.0f, 0.0f}, "body " + std::to_string(i));
        if (body.hObject) {
            EXPECT_EQ(body.hObject->dwFlags, 128u);
            EXPECT_FLOAT_EQ(body.hObject->vPosition.y, -800.0f);
        }
    }
    // Made again: the old pool goes first.
    CCivilians::CreateBodies();
    EXPECT_EQ(Physics.NumCollisionObjects(), before + 20);
    CCivilians::DestroyBodies();
    EXPECT_EQ(Physics.NumCollisionObjects(), before);
    for (const strCivilianBody& body : CCivilians::s_Bodies)
        EXPECT_TRUE(!body.hObject && !body.pBody && !body.pShape && !body.pMotionState);

    // Without a physics world the cylinders are made but left out.
    Physics.Delete();
    plat::RemoveFile("!console.txt");
    CCivilians::CreateBodies();
    EXPECT_TRUE(Logged("!m_dynamicsWorld - CRASH in 3... 2... 1..."));
    EXPECT_TRUE(CCivilians::s_Bodies[0].pBody);
    EXPECT_FALSE(Physics.IsCivilianBodyInWorld(CCivilians::s_Bodies[0].pBody));
    CCivilians::DestroyBodies();
    Physics.Create();
}

TEST_F(Civilians, EighteenPlusTwoBodies)
{
    MakeBodies();
    ASSERT_TRUE(Marker("spawn_a", {-60.0f, 0.0f, 0.0f}, 100.0f, 100.0f));
    ASSERT_TRUE(Marker("spawn_b", {60.0f, 0.0f, 0.0f}, 100.0f, 100.0f));
    ASSERT_TRUE(Marker("spawn_c", {0.0f, 0.0f, 60.0f}, 100.0f, 100.0f));
    CCivilians::RegisterZones();
    ASSERT_EQ(CCivilians::s_dwZones, 3u);
    Check();
    EXPECT_EQ(CCivilians::s_Zones[0].dwCreated, 9u);
    EXPECT_EQ(CCivilians::s_Zones[1].dwCreated, 9u);
    EXPECT_EQ(CCivilians::s_Zones[2].dwCreated, 2u);
    EXPECT_EQ(BodiesInUse(), 20);
    EXPECT_NE(testsupport::ReadWholeFile(plat::NativePath("!console.txt")).find("CCivilians::CreateCivilians time "),
              std::string::npos);
    // Each townsperson on a body of its own, drawn, on the ground (y 0).
    for (uint32_t z = 0; z < 3; ++z)
        for (uint32_t p = 0; p < CCivilians::s_Zones[z].dwCreated; ++p) {
            const strCivilian& person = CCivilians::s_Zones[z].Civilians[p];
            ASSERT_TRUE(person.hObject && person.pBody);
            EXPECT_EQ(person.hObject, person.pBody->hObject);
            EXPECT_EQ(person.hObject->dwFlags & OBJFLAG_DRAWABLE, OBJFLAG_DRAWABLE);
            EXPECT_NEAR(person.vPosition.y, 0.0f, 1e-3f);
        }

    // A later check leaves the third zone at 2; emptied and filled again it
    // gets what is free then.
    Check({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(CCivilians::s_Zones[2].dwCreated, 2u);
    CCivilians::DespawnZone(0);
    EXPECT_EQ(BodiesInUse(), 11);
    CCivilians::DespawnZone(2);
    Check();
    EXPECT_EQ(CCivilians::s_Zones[0].dwCreated, 9u);
    EXPECT_EQ(CCivilians::s_Zones[2].dwCreated, 2u);
    EXPECT_EQ(BodiesInUse(), 20);
}

TEST_F(Civilians, JamZoneFillsOnceTheJamLineIsOwned)
{
    MakeBodies();
    ASSERT_TRUE(Marker("spawn_UPG_JAM_shop", {10.0f, 3.0f, 10.0f}, 20.0f, 20.0f));
    CCivilians::RegisterZones();
    const strCivilianZone& zone = CCivilians::s_Zones[0];
    EXPECT_EQ(zone.bUpgJam, 1);
    EXPECT_EQ(zone.bUpgFrozen + zone.bUpgCanned + zone.bUpgSyrup, 0);
    Check();
    EXPECT_EQ(zone.dwCreated, 0u);
    // The other lines do not count (frozen 9, canned 10, syrup 12).
    g_FBMgr.m_UpgradeLevels[FB_KIND_FROZEN_FRUIT] = 1;
    g_FBMgr.m_UpgradeLevels[FB_KIND_CANNED_FRUIT] = 1;
    g_FBMgr.m_UpgradeLevels[FB_KIND_SYRUP] = 1;
    Check();
    EXPECT_EQ(zone.dwCreated, 0u);
    g_FBMgr.m_UpgradeLevels[FB_KIND_JAM] = 2;
    Check();
    EXPECT_EQ(zone.dwCreated, 5u);
    // A tagged zone is flat: its people stand at the zone's height, not on
    // the ground below.
    for (uint32_t p = 0; p < 5; ++p)
        EXPECT_FLOAT_EQ(zone.Civilians[p].vPosition.y, 3.0f);
}

// From the third townsperson on, a point nearer than 1.5 m to an earlier one
// is drawn again. Each person takes ten draws (two for the point, four for
// the facing, the fast bit, the scale, the idle and its speed); the zone runs
// -10..10 in x and 20..40 in z. Person 0 stands at (0, 30), person 1 at
// (-10, 20); person 2's first point lies 1.4 or 1.6 m from person 0.
TEST_F(Civilians, PointsNearerThan15MetresAreDrawnAgain)
{
    MakeBodies();
    ASSERT_TRUE(Marker("spawn_a", {0.0f, 0.0f, 30.0f}, 20.0f, 20.0f));
    CCivilians::RegisterZones();
    const strCivilianZone& zone = CCivilians::s_Zones[0];
    struct Case {
        int firstX;   // x = -10 + 20 x draw / 32768
        float x, z;   // where person 2 stands
    };
    for (const Case& c : {Case{18678, -5.0f, 25.0f}, Case{19005, 1.59973f, 30.0f}}) {
        SCOPED_TRACE(c.firstX);
        s_Draws = {16384, 16384, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.firstX, 16384, 8192, 8192};
        CCivilians::SpawnZone(0);
        ASSERT_EQ(zone.dwCreated, 5u);
        EXPECT_NEAR(zone.Civilians[0].vPosition.x, 0.0f, 1e-3f);
        EXPECT_NEAR(zone.Civilians[1].vPosition.x, -10.0f, 1e-3f);
        EXPECT_NEAR(zone.Civilians[2].vPosition.x, c.x, 1e-3f);
        EXPECT_NEAR(zone.Civilians[2].vPosition.z, c.z, 1e-3f);
        CCivilians::DespawnZone(0);
    }
    // Ten draws at most, the last one kept: ten on person 0's point leave
    // person 2 there, though the eleventh would have been free.
    s_Draws = {16384, 16384, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        s_Draws.push_back(16384);
        s_Draws.push_back(16384);
    }
    s_Draws.push_back(8192);
    s_Draws.push_back(8192);
    CCivilians::SpawnZone(0);
    ASSERT_EQ(zone.dwCreated, 5u);
    EXPECT_NEAR(zone.Civilians[2].vPosition.x, 0.0f, 1e-3f);
    EXPECT_NEAR(zone.Civilians[2].vPosition.z, 30.0f, 1e-3f);
}

TEST_F(Civilians, StandingCameraNeverChecks)
{
    MakeBodies();
    ASSERT_TRUE(Marker("spawn_a", {0.0f, 0.0f, 30.0f}, 20.0f, 20.0f));
    CCivilians::RegisterZones();
    const strCivilianZone& zone = CCivilians::s_Zones[0];

    // Before start-up step 20 nothing happens and the check point is reset.
    MainGame.m_StartupFrames = 19;
    CCivilians::s_fCreateInterval = 0.0f;
    CCivilians::CreateCivilians();
    EXPECT_EQ(zone.dwCreated, 0u);
    EXPECT_FLOAT_EQ(CCivilians::s_vLastCheck.z, -9999.0f);

    // From step 20 the first check runs as soon as the timer (0.1 s at
    // entry) has run down: the first frame of 0.05 s does not, the second does.
    MainGame.m_StartupFrames = 20;
    CCivilians::s_fCreateInterval = CIVILIAN_CREATE_INTERVAL;
    CCivilians::s_fFrameTime = 0.05f;
    s_Draws = {Draw(0.5f)};   // the next timer: 0.75 s
    CCivilians::CreateCivilians();
    EXPECT_EQ(zone.dwCreated, 0u);
    CCivilians::CreateCivilians();
    EXPECT_EQ(zone.dwCreated, 5u);
    EXPECT_FLOAT_EQ(CCivilians::s_fCreateInterval, 0.75f);

    // Emptied by hand: the camera standing still never looks again.
    CCivilians::DespawnZone(0);
    for (int i = 0; i < 200; ++i)
        CCivilians::CreateCivilians();
    EXPECT_EQ(zone.dwCreated, 0u);
    // 19 m on: still no check; 21 m: once the timer has run down.
    g_Camera.vPosition = vm::Float3{19.0f, 0.0f, 0.0f};
    for (int i = 0; i < 50; ++i)
        CCivilians::CreateCivilians();
    EXPECT_EQ(zone.dwCreated, 0u);
    g_Camera.vPosition = vm::Float3{21.0f, 0.0f, 0.0f};
    for (int i = 0; i < 20; ++i)
        CCivilians::CreateCivilians();
    EXPECT_EQ(zone.dwCreated, 5u);
}

TEST_F(Civilians, FarZoneEmptiedBodiesStayWhereTheyStood)
{
    MakeBodies();
    ASSERT_TRUE(Marker("spawn_a", {0.0f, 0.0f, 0.0f}, 20.0f, 20.0f));
    ASSERT_TRUE(Marker("spawn_b", {400.0f, 0.0f, 0.0f}, 10.0f, 10.0f));
    CCivilians::RegisterZones();
    Check();
    strCivilianZone& zone = CCivilians::s_Zones[0];
    ASSERT_EQ(zone.dwCreated, 5u);
    EXPECT_EQ(CCivilians::s_Zones[1].dwCreated, 0u);   // 400 m away
    strCivilianBody* body = zone.Civilians[0].pBody;
    const HOBJECT object = zone.Civilians[0].hObject;
    const vm::Float3 stood = zone.Civilians[0].vPosition;
    vm::Float3 cylinder{};
    ASSERT_TRUE(Physics.CivilianBodyPosition(body->pBody, &cylinder));
    physicstest::ExpectNear3(cylinder, stood, "cylinder where the person stands");
    physicstest::ExpectNear3(object->vPosition, stood, "object where the person stands");

    // 140 m away (along the ground; the height does not count): kept.
    Check({140.0f, 50.0f, 0.0f});
    EXPECT_EQ(zone.dwCreated, 5u);
    EXPECT_EQ(BodiesInUse(), 5);

    // 141 m away from the zone: emptied, the bodies hidden where they stood.
    Check({141.0f, 0.0f, 0.0f});
    EXPECT_EQ(zone.dwCreated, 0u);
    EXPECT_EQ(BodiesInUse(), 0);
    EXPECT_EQ(zone.Civilians[0].hObject, nullptr);
    EXPECT_EQ(object->dwFlags & OBJFLAG_DRAWABLE, 0u);
    physicstest::ExpectNear3(object->vPosition, stood, "hidden object");
    ASSERT_TRUE(Physics.CivilianBodyPosition(body->pBody, &cylinder));
    physicstest::ExpectNear3(cylinder, stood, "cylinder left standing");

    // Exactly 140 m away an empty zone is filled again.
    Check({0.0f, 0.0f, 140.0f});
    EXPECT_EQ(zone.dwCreated, 5u);
    CCivilians::DespawnZone(0);

    // Used again by the far zone: moved there.
    Check({400.0f, 0.0f, 0.0f});
    ASSERT_EQ(CCivilians::s_Zones[1].dwCreated, 1u);
    EXPECT_EQ(CCivilians::s_Zones[1].Civilians[0].pBody, body);
    ASSERT_TRUE(Physics.CivilianBodyPosition(body->pBody, &cylinder));
    EXPECT_NEAR(cylinder.x, 400.0f, 5.0f);
}

// ---- Walks ------------------------------------------------------------------------

class CivilianWalk : public Civilians {
protected:
    void SetUp() override
    {
        Civilians::SetUp();
        MakeBodies();
        Marker("spawn_walk", {0.0f, 0.0f, 0.0f}, 20.0f, 20.0f);   // x and z -10..10
        CCivilians::RegisterZones();
        zone = &CCivilians::s_Zones[0];
        zone->dwCreated = 1;
        person = &zone->Civilians[0];
        person->pBody = &CCivilians::s_Bodies[0];
        person->pBody->bInUse = 1;
        person->hObject = person->pBody->hObject;
        person->vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        person->bFast = 0;
    }
    // Walks until the person idles (at most 10 s); the steps taken.
    int WalkOn()
    {
        int steps = 0;
        while (person->bWalking && steps < 100) {
            CCivilians::WalkStep(zone, person);
            ++steps;
        }
        return steps;
    }
    strCivilianZone* zone = nullptr;
    strCivilian* person = nullptr;
};

TEST_F(CivilianWalk, LegsOfOneMetreAndAShortLastLeg)
{
    // Target x = -10 + 20 x 22016/32768 = 3.4375, z = 0.
    s_Draws = {22016, 16384};
    CCivilians::StartWalk(person, zone);
    ASSERT_EQ(person->bWalking, 1);
    physicstest::ExpectNear3(person->vTarget, {3.4375f, 0.0f, 0.0f}, "target");
    physicstest::ExpectNear3(person->vLegEnd, {1.0f, 0.0f, 0.0f}, "first leg's end");
    EXPECT_FLOAT_EQ(person->fLegLength, 1.0f);
    EXPECT_EQ(person->bLastLeg, 0);

    // 0.12 m a frame: after 9 frames (1.08) the second leg, 0.08 along.
    for (int i = 0; i < 9; ++i)
        CCivilians::WalkStep(zone, person);
    physicstest::ExpectNear3(person->vLegStart, {1.0f, 0.0f, 0.0f}, "second leg's start");
    physicstest::ExpectNear3(person->vLegEnd, {2.0f, 0.0f, 0.0f}, "second leg's end");
    EXPECT_NEAR(person->vPosition.x, 1.08f, 1e-4f);
    physicstest::ExpectNear3(person->hObject->vPosition, person->vPosition, "object");
    vm::Float3 cylinder{};
    ASSERT_TRUE(Physics.CivilianBodyPosition(person->pBody->pBody, &cylinder));
    physicstest::ExpectNear3(cylinder, person->vPosition, "cylinder");

    // The last leg, 3 to 3.4375 (0.4375 m), ends where the progress in
    // metres is taken as the leg's fraction: 3 + 0.4375 x 0.4375.
    WalkOn();
    EXPECT_EQ(person->bWalking, 0);
    EXPECT_EQ(person->bLastLeg, 1);
    EXPECT_NEAR(person->fLegLength, 0.4375f, 1e-4f);
    EXPECT_NEAR(person->vPosition.x, 3.19140625f, 1e-4f);
}

// A fast townsperson walks 1.6 m a second, the others 1.2 (frames of 0.1 s).
TEST_F(CivilianWalk, FastWalkersCoverMoreGround)
{
    for (const uint8_t fast : {0, 1}) {
        SCOPED_TRACE(int(fast));
        person->vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        person->bFast = fast;
        s_Draws = {22016, 16384};   // the target x 3.4375, z 0
        CCivilians::StartWalk(person, zone);
        ASSERT_EQ(person->bWalking, 1);
        for (int i = 0; i < 5; ++i)
            CCivilians::WalkStep(zone, person);
        EXPECT_NEAR(person->fProgress, fast ? 0.8f : 0.6f, 1e-5f);
        EXPECT_NEAR(person->vPosition.x, fast ? 0.8f : 0.6f, 1e-4f);
        person->bWalking = 0;
    }
}

// A leg that rises by more than 0.35 of its length is refused: a step of
// 0.36 m over a leg of about 1 m rises by 0.339, one of 0.39 m by 0.363.
TEST_F(CivilianWalk, LegsRisingMoreThan035AreRefused)
{
    meshes().SetBox("low.x", {{1.5f, 0.0f, -9.0f}, {8.0f, 0.36f, -5.0f}});
    meshes().SetBox("high.x", {{1.5f, 0.0f, 5.0f}, {8.0f, 0.39f, 9.0f}});
    HOBJECT low = Add("low.x", {0.0f, 0.0f, 0.0f}, 5);
    HOBJECT high = Add("high.x", {0.0f, 0.0f, 0.0f}, 5);
    Physics.AddTriMeshBody(low);
    Physics.AddTriMeshBody(high);
    struct Case {
        float z;
        float step;
        bool climbs;
    };
    for (const Case& c : {Case{-7.0f, 0.36f, true}, Case{7.0f, 0.39f, false}}) {
        SCOPED_TRACE(c.step);
        person->vPosition = vm::Float3{0.0f, 0.0f, c.z};
        // The target x 3.4375 and z as the start's (a draw of (z + 10) / 20).
        s_Draws = {22016, static_cast<int>((c.z + 10.0f) / 20.0f * 32768.0f + 0.5f)};
        CCivilians::StartWalk(person, zone);
        ASSERT_EQ(person->bWalking, 1);
        EXPECT_NEAR(person->vTarget.y, c.step, 1e-3f);
        WalkOn();
        EXPECT_EQ(person->bWalking, 0);
        EXPECT_NEAR(person->vPosition.y, c.climbs ? c.step : 0.0f, 1e-3f) << "on the step, or at its foot";
        EXPECT_EQ(Logged("Wychwycono wejscie cywila na dach."), !c.climbs);
    }
}

TEST_F(CivilianWalk, ShortWalksAndTargetsWithoutGroundIdle)
{
    // Target x = -10 + 20 x 17000/32768 = 0.376: closer than 2 m.
    s_Draws = {17000, 16384};
    CCivilians::StartWalk(person, zone);
    EXPECT_EQ(person->bWalking, 0);
    // No ground under the zone: the target cannot be probed.
    person->vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
    zone->fMinX = 300.0f;
    s_Draws = {16384, 16384};
    CCivilians::StartWalk(person, zone);
    EXPECT_EQ(person->bWalking, 0);
}

// A target 2 m or more away along the ground is walked to; a nearer one
// makes the townsperson idle.
TEST_F(CivilianWalk, TargetsFromTwoMetresAreWalkedTo)
{
    struct Case {
        int draw;   // x = -10 + 20 x draw / 32768
        uint8_t walks;
    };
    for (const Case& c : {Case{19825, 1}, Case{19497, 0}}) {   // x 2.1002, 1.9000
        SCOPED_TRACE(c.draw);
        person->vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        person->bWalking = 0;
        s_Draws = {c.draw, 16384};
        CCivilians::StartWalk(person, zone);
        EXPECT_EQ(person->bWalking, c.walks);
    }
}

// Walking, a townsperson turns toward the leg by the frame time x 2 pi of
// the way a frame: facing +z, a leg along +x, one frame of 0.1 s turns him by
// 0.6283 of 90 degrees.
TEST_F(CivilianWalk, TurnsTowardTheLegByTwoPiOfTheWayASecond)
{
    const vm::Float3 north{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&north, &person->Orientation);
    s_Draws = {22016, 16384};   // the target x 3.4375, z 0
    CCivilians::StartWalk(person, zone);
    ASSERT_EQ(person->bWalking, 1);
    CCivilians::WalkStep(zone, person);
    const float turned = 0.1f * 6.2831853f * 3.14159265f / 2.0f;
    EXPECT_NEAR(person->Orientation.vForward.x, std::sin(turned), 1e-3f);
    EXPECT_NEAR(person->Orientation.vForward.z, std::cos(turned), 1e-3f);
    EXPECT_NEAR(person->hObject->Orientation.vForward.x, std::sin(turned), 1e-3f);
}

TEST_F(CivilianWalk, StepsTooSteepStopTheWalk)
{
    // A block 1 m high from x 1.5 on: the second leg would climb onto it.
    meshes().SetBox("block.x", {{1.5f, 0.0f, -5.0f}, {8.0f, 1.0f, 5.0f}});
    HOBJECT block = Add("block.x", {0.0f, 0.0f, 0.0f}, 5);
    Physics.AddTriMeshBody(block);
    s_Draws = {22016, 16384};
    CCivilians::StartWalk(person, zone);
    ASSERT_EQ(person->bWalking, 1);
    EXPECT_NEAR(person->vTarget.y, 1.0f, 1e-3f);   // the target on the block
    EXPECT_NEAR(person->vLegEnd.y, 0.0f, 1e-3f);   // the first leg on the ground
    WalkOn();
    EXPECT_TRUE(Logged("Wychwycono wejscie cywila na dach."));
    EXPECT_EQ(person->bWalking, 0);
    EXPECT_NEAR(person->vLegEnd.y, 1.0f, 1e-3f);
    EXPECT_LT(person->vPosition.x, 1.5f);
    // It idles where the refused leg starts, on the ground, not part way up.
    EXPECT_NEAR(person->vPosition.x, person->vLegStart.x, 1e-6f);
    EXPECT_NEAR(person->vPosition.y, 0.0f, 1e-3f);
}

TEST_F(CivilianWalk, VehicleWithinTenMetresEndsTheWalk)
{
    HOBJECT vehicle = Add("vehicle.x", {10.5f, 0.0f, 0.0f});
    Physics.m_hTrucks[0] = nullptr;
    Physics.m_hTrucks[1] = vehicle;
    Physics.m_dwTrucks = 2;
    EXPECT_FALSE(CCivilians::IsVehicleNear(person));
    s_Draws = {22016, 16384};
    CCivilians::StartWalk(person, zone);
    ASSERT_EQ(person->bWalking, 1);
    // Half-way along the first leg the vehicle is 9.9 m away: the walk ends
    // at the next leg.
    for (int i = 0; i < 5; ++i)
        CCivilians::WalkStep(zone, person);
    EXPECT_TRUE(CCivilians::IsVehicleNear(person));
    EXPECT_EQ(person->bWalking, 1);
    WalkOn();
    EXPECT_EQ(person->bWalking, 0);
    EXPECT_LT(person->vPosition.x, 1.0f);
}

} // namespace
