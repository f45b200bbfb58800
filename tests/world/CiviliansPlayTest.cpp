// The townspeople of the sample world in a new game, through the game's own
// window and frames (fixed frame time and seed, frames stepped undrawn): the
// zone "spawn_yard01" (34 x 12 m north of the shed and its trees, in view
// from the start) gets five townspeople on citizen figures standing on the
// ground inside it; over 30 s, with the player looking at them from the
// south, they stay inside and on the ground, and they move, never onto
// anything standing in the zone; with the player more than 140 m away they
// are taken away, their figures hidden.
#include "tests/player/PlayTestSupport.h"

#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "render/skin/SkinMesh.h"
#include "tests/TestSupport.h"
#include "world/Civilians.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace playtest {

// Undrawn frames; the skinned figures' clips advance in the frame's camera
// step, which a drawn frame runs before it draws, so it runs here too.
void Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        MainLoopFrame();
        Engine.UpdateCamera();
    }
}

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;

class CiviliansPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane townspeople play test", 21, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }

    static strCivilianZone* YardZone()
    {
        const HOBJECT marker = Engine.FindObjectByName("spawn_yard01", false, false);
        for (uint32_t z = 0; marker && z < CCivilians::s_dwZones; ++z)
            if (CCivilians::s_Zones[z].hObject == marker)
                return &CCivilians::s_Zones[z];
        return nullptr;
    }

    // Inside the marker's ground box and on the ground (the probe under it).
    static void ExpectInZoneOnGround(const strCivilian& person, HOBJECT marker, const std::string& what)
    {
        ASSERT_TRUE(person.hObject) << what;
        const vm::Float3& p = person.hObject->vPosition;
        EXPECT_GE(p.x, marker->vWorldMin.x) << what;
        EXPECT_LE(p.x, marker->vWorldMax.x) << what;
        EXPECT_GE(p.z, marker->vWorldMin.z) << what;
        EXPECT_LE(p.z, marker->vWorldMax.z) << what;
        vm::Float3 ground = p;
        ASSERT_TRUE(Physics.ProbeGround(&p, &ground)) << what;
        EXPECT_NEAR(p.y, ground.y, 0.05f) << what;
    }
};

TEST_F(CiviliansPlay, FiveTownspeopleIdleAndWalkInTheYardZone)
{
    const HOBJECT marker = Engine.FindObjectByName("spawn_yard01", false, false);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->dwFlags & OBJFLAG_DRAWABLE, 0u);
    ASSERT_GE(FramesUntil(int(STARTUP_NEW_GAME) + 10 * SECOND,
                          [] {
                              const strCivilianZone* zone = YardZone();
                              return Engine.m_bWorldReady && zone && zone->dwCreated > 0;
                          }),
              0);
    strCivilianZone* zone = YardZone();
    ASSERT_TRUE(zone);
    EXPECT_NEAR(zone->fExtentX, 34.0f, 1e-3f);
    EXPECT_NEAR(zone->fExtentZ, 12.0f, 1e-3f);
    ASSERT_EQ(zone->dwMaxCivilians, 5u);
    ASSERT_EQ(zone->dwCreated, 5u);

    std::vector<HOBJECT> figures;
    std::vector<vm::Float3> start;
    for (uint32_t p = 0; p < 5; ++p) {
        const strCivilian& person = zone->Civilians[p];
        const std::string what = "townsperson " + std::to_string(p);
        ASSERT_NO_FATAL_FAILURE(ExpectInZoneOnGround(person, marker, what));
        EXPECT_EQ(person.hObject->ObjectType, OBJECT_SKINMESH) << what;
        ASSERT_TRUE(person.hObject->pSkinMesh && person.hObject->pSkinMesh->m_pAnimation) << what;
        EXPECT_EQ(person.hObject->dwFlags & OBJFLAG_DRAWABLE, OBJFLAG_DRAWABLE) << what;
        figures.push_back(person.hObject);
        start.push_back(person.hObject->vPosition);
    }

    // The player south of the zone, looking at it: skinned figures play
    // their clips only while in view.
    const vm::Float3 centre = marker->vPosition;
    ASSERT_NO_FATAL_FAILURE(
        StandAndLook({centre.x + 2.0f, 0.0f, centre.z - 27.0f}, {centre.x, centre.y + 1.0f, centre.z}));
    for (uint32_t p = 0; p < 5; ++p)
        EXPECT_TRUE(zone->Civilians[p].hObject && zone->Civilians[p].hObject->bVisible) << "townsperson " << p;

    // 30 s: inside and on the ground every second; they walk.
    float moved = 0.0f;
    bool walked = false;
    for (int s = 0; s < 30 && !HasFatalFailure(); ++s) {
        for (int f = 0; f < SECOND; ++f) {
            Frames(1);
            for (uint32_t p = 0; p < 5; ++p)
                walked = walked || zone->Civilians[p].bWalking;
        }
        ASSERT_EQ(zone->dwCreated, 5u);
        for (uint32_t p = 0; p < 5; ++p)
            ASSERT_NO_FATAL_FAILURE(
                ExpectInZoneOnGround(zone->Civilians[p], marker, "townsperson " + std::to_string(p) + " at " +
                                                                      std::to_string(s + 1) + " s"));
    }
    for (uint32_t p = 0; p < 5; ++p) {
        const vm::Float3& now = figures[p]->vPosition;
        moved = std::max(moved, HorizontalDistance(now, start[p]));
    }
    EXPECT_TRUE(walked);
    EXPECT_GT(moved, 1.0f);
    // No walk of theirs ends on something standing in the zone (a tree's
    // crown, a roof), which the walk would refuse.
    EXPECT_FALSE(testsupport::Logged("Wychwycono wejscie cywila na dach."));

    // The player 150 m and more from the zone: the townspeople go, their
    // figures hidden.
    vm::Float3 away{marker->vPosition.x - 160.0f, 0.0f, marker->vPosition.z};
    vm::Float3 ground = away;
    ASSERT_TRUE(Physics.ProbeGround(&away, &ground));
    vm::Float3 at{away.x, ground.y + 1.8f, away.z};
    Player.TeleportTo(&at);
    ASSERT_GE(FramesUntil(5 * SECOND, [zone] { return zone->dwCreated == 0; }), 0);
    EXPECT_GT(HorizontalDistance(g_Camera.vPosition, marker->vPosition),
              140.0f);
    for (HOBJECT figure : figures)
        EXPECT_EQ(figure->dwFlags & OBJFLAG_DRAWABLE, 0u);
    for (const strCivilianBody& body : CCivilians::s_Bodies)
        EXPECT_EQ(body.bInUse, 0);
}

} // namespace
