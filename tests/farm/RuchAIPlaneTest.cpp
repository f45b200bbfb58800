// Crop-dusting planes: where a plane starts, the entry limit and a missing
// field mesh; its climb rule, speeds and turning rotors; spraying the whole
// field once however long it stays over it, with its smoke trail; the end
// of its flight far beyond the field or when its objects are gone; and
// deleting planes with their objects and engine sound.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "audio/SoundMgr.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshSockets.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace physicstest;
using meshtest::CLogMark;

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr char FIELD_MESH[] = "models\\plane_field.x";
constexpr char FIELD_NAME[] = "pole_samolot";
constexpr uint8_t WHOLE_FIELD_SPRAY = 0xA0;

class RuchAIPlanes : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        MeshSocketsMgr::LoadAll();   // the plane's "rotor" socket of the game folder
        g_Settings.sound = 1;
        g_Settings.UpdateFX = 1;
        AddGround(6000.0f);
        Far();
        PlantMgr.m_dwToolQueue = 0;
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        for (strRuchAIPlane& p : CRuchAI::m_Planes)
            p = strRuchAIPlane{};
    }
    void TearDown() override
    {
        CRuchAI::DeleteAllPlanes();
        if (m_bSound)
            SoundMgr.Shutdown();
        FX.RemoveAllEffects();
        ResetFieldState(&PlantMgr.m_FieldState[0], nullptr);
        PlantMgr.m_Grass[0] = strField{};
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_dwToolQueue = 0;
        PhysicsWorld::TearDown();
    }

    void StartSound()
    {
        SoundMgr.Init();
        ASSERT_NE(SoundMgr.m_pDS, nullptr) << "no sound device";
        m_bSound = true;
    }

    // Field 0's defining mesh: a unit square scaled to width x depth, its
    // centre at the point; bound to the field and named in its record.
    HOBJECT MakeField(vm::Float3 centre, float width, float depth)
    {
        HOBJECT mesh = Add(FIELD_MESH, centre, OBJFLAG_DRAWABLE, {width, 1.0f, depth});
        std::snprintf(mesh->szName, sizeof(mesh->szName), "%s", FIELD_NAME);
        strField& rec = PlantMgr.m_Grass[0];
        std::snprintf(rec.szMeshes[0], FIELD_NAME_CHARS, "%s", FIELD_NAME);
        rec.dwMeshes = 1;
        ResetFieldState(&PlantMgr.m_FieldState[0], mesh);
        PlantMgr.m_dwGrass = 1;
        return mesh;
    }

    static void Far()
    {
        const vm::Float3 far{0.0f, 5000.0f, 20000.0f};
        SetCameraPosition(&far);
    }

    static strRuchAIPlane& Plane(int n) { return CRuchAI::m_Planes[n]; }

    // The whole-field spraying items queued so far.
    static std::vector<ToolWorkItem> Sprayings()
    {
        std::vector<ToolWorkItem> items;
        for (uint32_t i = 0; i < PlantMgr.m_dwToolQueue; ++i)
            if (PlantMgr.m_ToolQueue[i].WorkKind == WHOLE_FIELD_SPRAY)
                items.push_back(PlantMgr.m_ToolQueue[i]);
        return items;
    }

    static bool Listed(HSOUND sound)
    {
        for (HSOUND s = SoundMgr.m_pFirstSound; s; s = s->pNext)
            if (s == sound)
                return true;
        return false;
    }

    bool m_bSound = false;
};

TEST_F(RuchAIPlanes, SpawnStartsEightyUpThreeKilometresBeforeAlongTheLongerExtent)
{
    StartSound();
    const struct {
        float width, depth;
        vm::Float3 dir;
    } cases[] = {
        {100.0f, 40.0f, {1.0f, 0.0f, 0.0f}},    // wider than deep: along +x
        {40.0f, 100.0f, {0.0f, 0.0f, 1.0f}},    // deeper: along +z
        {60.0f, 60.0f, {1.0f, 0.0f, 0.0f}},     // square: +x
    };
    const vm::Float3 centre{200.0f, 5.0f, -300.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        HOBJECT field = MakeField(centre, c.width, c.depth);
        const CLogMark mark("spawn");
        CRuchAI::SpawnPlane(0);
        const strRuchAIPlane& p = Plane(0);
        ASSERT_EQ(p.bUsed, 1);
        EXPECT_TRUE(mark.LoggedSince("Samolot stworzony: 0"));
        const vm::Float3 start{200.0f - 3000.0f * c.dir.x, 85.0f, -300.0f - 3000.0f * c.dir.z};
        ExpectNear3(p.vPos, start, "start");
        ExpectNear3(p.vLastSpray, start, "last spraying check");
        ExpectNear3(p.vDir, c.dir, "direction");
        EXPECT_EQ(p.hFieldMesh, field);
        EXPECT_EQ(p.iField, 0);
        EXPECT_EQ(p.bSprayed, 0);
        for (HOBJECT o : {p.hPlane, p.hRotor, p.hRotorEcho}) {
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->hTruck, nullptr);
            ExpectNear3(o->vPosition, start, o->szFileName);
            ExpectNear3(o->vScale, {2.0f, 2.0f, 2.0f}, o->szFileName);
            ExpectNear3(o->Orientation.vForward, c.dir, o->szFileName);
        }
        EXPECT_STREQ(p.hPlane->szFileName, RUCHAI_PLANE_MESH);
        EXPECT_STREQ(p.hRotor->szFileName, RUCHAI_ROTOR_MESH);
        EXPECT_STREQ(p.hRotorEcho->szFileName, RUCHAI_ROTOR_ECHO_MESH);
        ASSERT_NE(p.hSound, nullptr);
        EXPECT_STREQ(p.hSound->szFile, "sounds\\plane.wav");
        EXPECT_FLOAT_EQ(p.hSound->fRange, 600.0f);
        EXPECT_EQ(p.hSound->b3D, 1);
        EXPECT_TRUE(SoundMgr.IsSoundPlaying(p.hSound));
        ExpectNear3(p.hSound->vPos, start, "sound");
        CRuchAI::DeletePlane(0);
        Engine.DeleteObject(field);
    }
}

TEST_F(RuchAIPlanes, SixtyFourPlanesAtMostAndAMissingFieldMeshIsLogged)
{
    MakeField({0.0f, 0.0f, 0.0f}, 50.0f, 50.0f);
    for (int i = 0; i < MAX_AI_SAMOLOT; ++i)
        CRuchAI::SpawnPlane(0);
    for (const strRuchAIPlane& p : CRuchAI::m_Planes)
        EXPECT_EQ(p.bUsed, 1);
    {
        const CLogMark mark("full");
        CRuchAI::SpawnPlane(0);
        EXPECT_TRUE(mark.LoggedSince("MAX_AI_SAMOLOT EXCEEDED!"));
        EXPECT_FALSE(mark.LoggedSince("Samolot stworzony"));
    }
    CRuchAI::DeleteAllPlanes();

    // The field's mesh is named but no object has that name; a field the
    // plant manager does not hold has no name.
    std::snprintf(PlantMgr.m_Grass[0].szMeshes[0], FIELD_NAME_CHARS, "pole_brak");
    for (int32_t field : {0, 1, -1}) {
        SCOPED_TRACE(field);
        const CLogMark mark("missing");
        CRuchAI::SpawnPlane(field);
        EXPECT_TRUE(mark.LoggedSince("Field mesh not found: "));
        EXPECT_EQ(mark.LoggedSince("Field mesh not found: pole_brak"), field == 0);
        EXPECT_FALSE(mark.LoggedSince("Samolot stworzony"));
        for (const strRuchAIPlane& p : CRuchAI::m_Planes)
            EXPECT_EQ(p.bUsed, 0);
    }
}

// With a frame of 0.1 s: 130 m/s within 500 m of the field's mesh, 150
// beyond; climbing below 80 m over the ground, sinking at or above it,
// level when no ground lies below (the probe reaches 500 m down).
TEST_F(RuchAIPlanes, ClimbRuleAndSpeeds)
{
    MakeField({0.0f, 0.0f, 0.0f}, 50.0f, 50.0f);
    Engine.m_FrameTime = 0.1f;
    const struct {
        vm::Float3 at;
        int32_t climb;
        vm::Float3 after;
    } cases[] = {
        {{-1000.0f, 50.0f, 0.0f}, 1, {-985.0f, 51.0f, 0.0f}},
        {{-400.0f, 120.0f, 0.0f}, -1, {-387.0f, 119.0f, 0.0f}},
        {{-500.0f, 80.05f, 0.0f}, -1, {-487.0f, 79.05f, 0.0f}},    // exactly 500 away, just above 80
        {{-501.0f, 79.95f, 0.0f}, 1, {-486.0f, 80.95f, 0.0f}},     // just beyond 500, just below 80
        {{-2000.0f, 600.0f, 0.0f}, 0, {-1985.0f, 600.0f, 0.0f}},   // no ground within reach
        {{300.0f, 60.0f, -300.0f}, 1, {313.0f, 61.0f, -300.0f}},   // 424 m away
    };
    CRuchAI::SpawnPlane(0);
    strRuchAIPlane& p = Plane(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x);
        p.vPos = c.at;
        CRuchAI::UpdatePlane(0);
        ASSERT_EQ(p.bUsed, 1);
        EXPECT_EQ(p.iClimb, c.climb);
        ExpectNear3(p.vPos, c.after, "position");
        ExpectNear3(p.hPlane->vPosition, c.after, "plane object");
        // Facing its velocity: the flight speed along x, the climb along y.
        const float speed = c.after.x - c.at.x;
        const float rise = c.after.y - c.at.y;
        const float length = std::hypot(speed, rise);
        ExpectNear3(p.hPlane->Orientation.vForward, {speed / length, rise / length, 0.0f}, "forward");
    }
}

// The rotor turns 8 rad/s, its blur -2 rad/s, both kept within 0..2 pi, at
// the plane's socket "rotor", turned about the plane's forward axis.
TEST_F(RuchAIPlanes, RotorAndEchoTurnAtTheNoseWrappedIntoOneTurn)
{
    MakeField({0.0f, 0.0f, 0.0f}, 50.0f, 50.0f);
    Engine.m_FrameTime = 0.1f;
    CRuchAI::SpawnPlane(0);
    strRuchAIPlane& p = Plane(0);
    p.fRotorAngle = TWO_PI - 0.1f;
    p.fEchoAngle = 0.1f;
    CRuchAI::UpdatePlane(0);
    EXPECT_NEAR(p.fRotorAngle, 0.7f, 1e-4f);
    EXPECT_NEAR(p.fEchoAngle, TWO_PI - 0.1f, 1e-4f);
    CRuchAI::UpdatePlane(0);
    EXPECT_NEAR(p.fRotorAngle, 1.5f, 1e-4f);
    EXPECT_NEAR(p.fEchoAngle, TWO_PI - 0.3f, 1e-4f);

    vm::Float3 hub{};
    ASSERT_TRUE(GetObjectSocket(p.hPlane, "rotor", &hub, nullptr));
    const strOrientation& plane = p.hPlane->Orientation;
    for (const auto& [object, angle] : {std::pair{p.hRotor, p.fRotorAngle}, std::pair{p.hRotorEcho, p.fEchoAngle}}) {
        SCOPED_TRACE(object->szFileName);
        ExpectNear3(object->vPosition, hub, "at the socket");
        ExpectNear3(object->Orientation.vForward, plane.vForward, "forward");
        // Its right axis is the plane's turned by the angle about forward.
        const vm::Float3& r = object->Orientation.vRight;
        const float cosine = r.x * plane.vRight.x + r.y * plane.vRight.y + r.z * plane.vRight.z;
        EXPECT_NEAR(cosine, std::cos(angle), 1e-3f);
    }
    // The socket sits at the nose: ahead of the plane along its flight.
    EXPECT_GT(hub.x, p.vPos.x + 3.0f);
}

// A 600 m field crossed at 130 m/s in 1/60 s frames: about 4.6 s over it,
// one whole-field spraying, six smoke puffs at each 4 m step while the
// camera is near.
TEST_F(RuchAIPlanes, APlaneSpraysItsFieldOnceHoweverLongItIsOverIt)
{
    MakeField({0.0f, 0.0f, 0.0f}, 600.0f, 100.0f);
    Engine.m_FrameTime = 1.0f / 60.0f;
    CRuchAI::SpawnPlane(0);
    strRuchAIPlane& p = Plane(0);
    p.vPos = {-400.0f, 80.0f, 10.0f};
    p.vLastSpray = p.vPos;
    const vm::Float3 camera{400.0f, 60.0f, 0.0f};   // near for the field's second half
    SetCameraPosition(&camera);
    const uint32_t spawnedBefore = FX.m_dwSpawned;
    int frames = 0, framesOver = 0, steps = 0, nearSteps = 0;
    vm::Float3 firstStep{};
    while (p.vPos.x < 400.0f && frames < 1000) {
        const vm::Float3 last = p.vLastSpray;
        CRuchAI::UpdatePlane(0);
        ++frames;
        if (PlantMgr.IsPointOnField(0, p.vPos))
            ++framesOver;
        if (p.vLastSpray.x != last.x) {
            if (steps++ == 0)
                firstStep = p.vPos;
            const float dx = p.vPos.x - camera.x, dy = p.vPos.y - camera.y, dz = p.vPos.z - camera.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 500.0f)
                ++nearSteps;
        }
        ASSERT_EQ(p.bUsed, 1);
    }
    EXPECT_GT(framesOver, 4 * 60);
    EXPECT_GT(steps, 100);
    EXPECT_GT(nearSteps, 0);
    EXPECT_LT(nearSteps, steps);
    EXPECT_EQ(FX.m_dwSpawned - spawnedBefore, 6u * static_cast<uint32_t>(nearSteps));
    EXPECT_EQ(p.bSprayed, 1);
    const std::vector<ToolWorkItem> items = Sprayings();
    ASSERT_EQ(items.size(), 1u);
    const ToolWorkItem& item = items[0];
    EXPECT_EQ(item.byField, 0);
    EXPECT_EQ(item.bNotify, 1);
    ExpectNear3(item.vA, firstStep, "A");
    ExpectNear3(item.vB, firstStep, "B");
    ExpectNear3(item.vC, {1.0f, 0.0f, 0.0f}, "direction");
    EXPECT_GE(item.vA.x, -300.0f);   // over the field
    EXPECT_LT(item.vA.x, -290.0f);   // at its first 4 m step there
}

TEST_F(RuchAIPlanes, FinishingAPlaneSpraysItsFieldEvenWhenItHasAlreadyAndDeletesIt)
{
    MakeField({0.0f, 0.0f, 0.0f}, 50.0f, 50.0f);
    CRuchAI::SpawnPlane(0);
    CRuchAI::SpawnPlane(0);
    Plane(1).bSprayed = 1;
    Plane(1).vPos = {10.0f, 70.0f, 5.0f};
    const HOBJECT object = Plane(1).hPlane;
    CRuchAI::FinishPlane(1);
    CRuchAI::FinishPlane(2);   // a free entry: nothing
    const std::vector<ToolWorkItem> items = Sprayings();
    ASSERT_EQ(items.size(), 1u);
    ExpectNear3(items[0].vA, {10.0f, 70.0f, 5.0f}, "A");
    ExpectNear3(items[0].vB, {10.0f, 70.0f, 5.0f}, "B");
    ExpectNear3(items[0].vC, {1.0f, 0.0f, 0.0f}, "direction");
    EXPECT_EQ(items[0].bNotify, 1);
    EXPECT_EQ(Plane(1).bUsed, 0);
    EXPECT_EQ(object->bActive, 0);
    EXPECT_EQ(Plane(0).bUsed, 1);
}

// Deleted once the engine's counter of the plane object passes 300 and it
// is more than 4000 m (flat) from the field's mesh, with a 0.1 s frame at
// 150 m/s (15 m a frame).
TEST_F(RuchAIPlanes, DeletedFarBeyondTheFieldAfterItsFramesFlown)
{
    MakeField({0.0f, 0.0f, 0.0f}, 50.0f, 50.0f);
    Engine.m_FrameTime = 0.1f;
    const struct {
        int32_t counter;
        float x;   // before the frame
        bool deleted;
    } cases[] = {
        {301, 4086.0f, true},
        {300, 4086.0f, false},
        {301, 3984.0f, false},   // 3999 after the frame
        {301, 3986.0f, true},    // 4001 after
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.counter);
        CRuchAI::SpawnPlane(0);
        strRuchAIPlane& p = Plane(0);
        p.vPos = {c.x, 80.0f, 0.0f};
        const HOBJECT plane = p.hPlane, rotor = p.hRotor, echo = p.hRotorEcho;
        plane->iUpdateCounter = c.counter;
        const CLogMark mark("end");
        CRuchAI::UpdatePlane(0);
        EXPECT_EQ(p.bUsed, c.deleted ? 0 : 1);
        EXPECT_EQ(mark.LoggedSince("Samolot skasowany"), c.deleted);
        for (HOBJECT o : {plane, rotor, echo})
            EXPECT_EQ(o->bActive, c.deleted ? 0 : 1);
        CRuchAI::DeletePlane(0);
    }
}

TEST_F(RuchAIPlanes, APlaneWhoseFieldMeshOrOwnObjectIsGoneIsDeleted)
{
    HOBJECT field = MakeField({0.0f, 0.0f, 0.0f}, 50.0f, 50.0f);
    CRuchAI::SpawnPlane(0);
    CRuchAI::SpawnPlane(0);
    const HOBJECT rotor1 = Plane(1).hRotor;
    Engine.DeleteObject(Plane(1).hPlane);
    CRuchAI::UpdatePlane(1);
    EXPECT_EQ(Plane(1).bUsed, 0);
    EXPECT_EQ(rotor1->bActive, 0);

    const HOBJECT plane0 = Plane(0).hPlane;
    Engine.DeleteObject(field);
    const CLogMark mark("field gone");
    CRuchAI::UpdatePlane(0);
    EXPECT_TRUE(mark.LoggedSince("Samolot skasowany"));
    EXPECT_EQ(Plane(0).bUsed, 0);
    EXPECT_EQ(plane0->bActive, 0);
}

TEST_F(RuchAIPlanes, DeletingPlanesFreesTheirObjectsAndSounds)
{
    StartSound();
    MakeField({0.0f, 0.0f, 0.0f}, 50.0f, 50.0f);
    for (int i = 0; i < 3; ++i)
        CRuchAI::SpawnPlane(0);
    std::vector<HOBJECT> objects[3];
    HSOUND sounds[3] = {};
    for (int i = 0; i < 3; ++i) {
        objects[i] = {Plane(i).hPlane, Plane(i).hRotor, Plane(i).hRotorEcho};
        sounds[i] = Plane(i).hSound;
        ASSERT_NE(sounds[i], nullptr);
        ASSERT_TRUE(Listed(sounds[i]));
    }
    {
        const CLogMark mark("one");
        CRuchAI::DeletePlane(1);
        EXPECT_TRUE(mark.LoggedSince("Samolot skasowany"));
    }
    EXPECT_EQ(Plane(1).bUsed, 0);
    EXPECT_EQ(Plane(1).hPlane, nullptr);
    EXPECT_EQ(Plane(1).hSound, nullptr);
    for (HOBJECT o : objects[1])
        EXPECT_EQ(o->bActive, 0);
    EXPECT_FALSE(Listed(sounds[1]));
    for (int i : {0, 2}) {
        EXPECT_EQ(Plane(i).bUsed, 1);
        for (HOBJECT o : objects[i])
            EXPECT_EQ(o->bActive, 1);
        EXPECT_TRUE(Listed(sounds[i]));
    }

    CRuchAI::DeleteAllPlanes();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Plane(i).bUsed, 0);
        for (HOBJECT o : objects[i])
            EXPECT_EQ(o->bActive, 0);
    }
    EXPECT_EQ(SoundMgr.m_pFirstSound, nullptr);
}

} // namespace
