// Wheel dust and tracks on fixture vehicles built from box meshes, GL-free.
// The vehicles hang in the air (their raycast wheels touch nothing) and each
// test puts the wheel objects where it wants them: a wheel's point W is its
// previous position. Under them: a terrain slab (top y 0), a road slab that
// is no terrain, a field square and an orchard square on the terrain.
// Expected values are worked by hand: the print point P = W + 0.1 forward,
// 1 up; a strip corner 0.45 x the wheel's width 0.3 = 0.135 across; the
// texture runs 0.135 x 1.8 per metre; the timers 0.2 (dust) and 0.1 (strips)
// plus the generator's first draw from seed 7 (61 / 32768) x 0.1.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/StandInCalls.h"
#include "environment/FX.h"
#include "environment/Slady.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

constexpr float kFirstDraw = 61.0f / 32768.0f * 0.1f;   // seed 7's first value, as a share of 0.1
constexpr vm::Float3 kAir{0.0f, 20.0f, 0.0f};
constexpr float kWheelY = 0.4f;
constexpr float kHalfWidth = 0.45f * 0.3f;

// Socket lines give x, then z (along), then y (up).
constexpr char kSockets[] = "socket w0 -1 1.5 0.5\r\nsocket w1 -1 -1.5 0.5\r\nsocket w2 1 -1.5 0.5\r\n";
// Line 0 a front wheel, line 1 a rear wheel, line 2 an invisible one.
constexpr char kWheels[] = "front_wheel models\\we_wheel.x w0 1\nrear_wheel models\\we_wheel.x w1 1\n"
                           "wheel_invisible models\\we_wheel.x w2 1\n";
const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "traktor\n"},   {"Sadownik", "traktor\norchard\n"}, {"Kombajn", "kombajn\n"},
    {"Przyczepa", "przyczepa\n"}, {"Heder", "heder\n"},
};

// A field square: a unit square scaled to 10 x 10 around the centre.
struct Square {
    strObject object{};
    explicit Square(float cx)
    {
        object.bActive = 1;
        object.ObjectType = OBJECT_MESH;
        const vm::Matrix world =
            vm::MatrixMultiply(vm::MatrixScaling(10.0f, 1.0f, 10.0f), vm::MatrixTranslation(cx, 0.0f, 0.0f));
        vm::StoreFloat4x4(object.mWorld, world);
        vm::StoreFloat4x4(object.mWorldInv, vm::MatrixInverse(world, nullptr));
    }
};

// Ground points: the terrain (x -20..80, z -10..10), a field at x 25..35,
// an orchard at x 45..55, the road at z 20..30, nothing at z 50.
constexpr vm::Float3 kTerrain{0.0f, kWheelY, 0.0f};
constexpr vm::Float3 kField{30.0f, kWheelY, 0.0f};
constexpr vm::Float3 kOrchard{50.0f, kWheelY, 0.0f};
constexpr vm::Float3 kRoad{0.0f, kWheelY, 25.0f};
constexpr vm::Float3 kNowhere{0.0f, kWheelY, 50.0f};

class WheelEffects : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("models\\we_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::vector<std::pair<const char*, const char*>> sockets;
        std::string script;
        for (const auto& [name, lines] : kVehicles) {
            const std::string body = std::string("models\\we_") + name + ".x";
            m_Bodies.push_back(body);
            meshes().SetBox(m_Bodies.back().c_str(), {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.5f, 2.0f}});
            script += std::string("Vehicle ") + name + "\nprefab " + body + "\n" + lines + kWheels;
        }
        for (const std::string& body : m_Bodies)
            sockets.emplace_back(body.c_str(), kSockets);
        LoadSocketFiles("wheels", sockets);
        LoadFixtureVehicles("wheels.txt", script);

        meshes().SetBox("models\\we_terrain.x", {{-20.0f, -1.0f, -10.0f}, {80.0f, 0.0f, 10.0f}});
        HOBJECT terrain = Add("models\\we_terrain.x", {0.0f, 0.0f, 0.0f}, 5);
        terrain->bTerrain = 1;
        Physics.AddTriMeshBody(terrain);
        meshes().SetBox("models\\we_road.x", {{-20.0f, -1.0f, 20.0f}, {80.0f, 0.0f, 30.0f}});
        HOBJECT road = Add("models\\we_road.x", {0.0f, 0.0f, 0.0f}, 5);
        road->bRoad = 1;
        Physics.AddTriMeshBody(road);

        ClearFields();
        PlantMgr.m_FieldState[0].pFieldMesh = &m_Field.object;
        PlantMgr.m_FieldState[1].pFieldMesh = &m_OrchardField.object;
        PlantMgr.m_Orchards[1].bIsOrchard = 1;
        PlantMgr.m_dwGrass = 2;

        const char* const puffs[] = {"afx_wheel_front", "afx_wheel_rear", "afx_wheel_front_field",
                                     "afx_wheel_rear_field"};
        for (uint32_t k = 0; k < 4; ++k) {
            strFXDef* def = &FX.m_FXCache[k];
            InitFxDefinition(def);
            std::snprintf(def->m_szName, FX_NAME, "%s", puffs[k]);
            def->m_fLifeTime = 1.0f;
        }
        ClearEffectsAndTracks();
        Physics.m_fDt = 0.01f;
        ClearStandInCalls();
    }
    void TearDown() override
    {
        ClearFields();
        ClearEffectsAndTracks();
        FX.ClearCache();
        FX.RebuildFreeList();
        ReleaseFixedRandomSeed();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }
    static void ClearFields()
    {
        for (int i = 0; i < 2; ++i) {
            ResetFieldState(&PlantMgr.m_FieldState[i], nullptr);
            PlantMgr.m_Orchards[i].bIsOrchard = 0;
            PlantMgr.m_Coverings[i].dwRepaints = 0;
        }
        PlantMgr.m_dwGrass = 0;
    }
    static void ClearEffectsAndTracks()
    {
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        for (strSladyQuad& quad : Slady.m_Quads)
            quad = strSladyQuad{};
    }

    // The vehicle in the air, near the camera, moving at the speed (m/s
    // along its forward axis, +z); the generator then starts at seed 7.
    static HOBJECT Vehicle(const char* name, float speed = 0.0f)
    {
        HOBJECT v = FixtureVehicle(name, kAir);
        if (!v)
            return nullptr;
        v->fCameraDistance = 10.0f;
        SetTruckVelocity(v, {0.0f, 0.0f, speed});
        FixRandomSeed(7);
        return v;
    }
    // Wheel line i's point W (its previous position; the shown position
    // stays elsewhere).
    static void PutWheel(HOBJECT v, int i, vm::Float3 at)
    {
        HOBJECT wheel = v->hTruck->hWheels[i];
        wheel->vPrevPosition = at;
        wheel->vPosition = vm::Float3{at.x, at.y + 100.0f, at.z};
    }
    static void PutWheels(HOBJECT v, vm::Float3 at)
    {
        for (int i = 0; i < 3; ++i)
            PutWheel(v, i, vm::Float3{at.x + static_cast<float>(i), at.y, at.z});
    }

    static std::vector<std::string> Puffs(HOBJECT parent)
    {
        std::vector<std::string> names;
        for (const strFXInstance& fx : FX.m_Instances)
            if (fx.m_bUsed) {
                EXPECT_EQ(fx.m_hParent, parent) << fx.m_szName;
                EXPECT_EQ(fx.m_bFollow, 1) << fx.m_szName;
                names.push_back(fx.m_szName);
            }
        return names;
    }
    static std::vector<const strSladyQuad*> Quads()
    {
        std::vector<const strSladyQuad*> quads;
        for (const strSladyQuad& quad : Slady.m_Quads)
            if (quad.bUsed)
                quads.push_back(&quad);
        return quads;
    }

    Square m_Field{30.0f};
    Square m_OrchardField{50.0f};
    std::vector<std::string> m_Bodies;
};

void ExpectVector(const vm::Float3& got, vm::Float3 want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// The dust: by speed (|km/h| at least 2), distance to the camera (60),
// ground (terrain only; the field kind on fields that are no orchards),
// wheel kind (none for an invisible wheel), each puff at its wheel's W on
// the vehicle; then the timer holds the next puffs back.
TEST_F(WheelEffects, DustBySpeedDistanceGroundAndWheel)
{
    struct strCase {
        const char* what;
        float kmh;
        float camera;
        vm::Float3 ground;
        std::vector<std::string> want;
    };
    const std::vector<std::string> plain = {"afx_wheel_front", "afx_wheel_rear"};
    const std::vector<std::string> field = {"afx_wheel_front_field", "afx_wheel_rear_field"};
    const strCase cases[] = {
        {"1.9 km/h: too slow", 1.9f, 10.0f, kTerrain, {}},
        {"-2.0 km/h: reversing fast enough", -2.0f, 10.0f, kTerrain, plain},
        {"61 from the camera", 10.0f, 61.0f, kTerrain, {}},
        {"on a field", 10.0f, 10.0f, kField, field},
        {"in an orchard", 10.0f, 60.0f, kOrchard, plain},
        {"on a road", 10.0f, 10.0f, kRoad, {}},
        {"over nothing", -10.0f, 10.0f, kNowhere, {}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        ClearEffectsAndTracks();
        HOBJECT v = Vehicle("Ciagnik", c.kmh / 3.6f);
        ASSERT_TRUE(v);
        v->fCameraDistance = c.camera;
        PutWheels(v, c.ground);
        Physics.UpdateWheelDust(v);
        std::vector<std::string> got = Puffs(v);
        EXPECT_EQ(got, c.want);
        // The timer runs only near and fast enough, whatever the ground.
        const bool timed = (c.kmh <= -2.0f || c.kmh >= 2.0f) && c.camera <= 60.0f;
        EXPECT_NEAR(v->hTruck->WheelDustTimer, timed ? 0.2f + kFirstDraw : 0.0f, 1e-6f);
        Engine.DeleteObject(v);
    }

    // Each puff starts at its wheel's W; the next ones wait for the timer.
    ClearEffectsAndTracks();
    HOBJECT v = Vehicle("Ciagnik", 5.0f);
    ASSERT_TRUE(v);
    PutWheels(v, kTerrain);
    Physics.UpdateWheelDust(v);
    for (const strFXInstance& fx : FX.m_Instances)
        if (fx.m_bUsed)
            ExpectVector(fx.m_vPos, std::strcmp(fx.m_szName, "afx_wheel_front") == 0 ? kTerrain
                                                                                    : vm::Float3{1.0f, kWheelY, 0.0f},
                         fx.m_szName);
    Physics.m_fDt = 0.2f;
    Physics.UpdateWheelDust(v);
    EXPECT_EQ(Puffs(v).size(), 2u);
    EXPECT_NEAR(v->hTruck->WheelDustTimer, kFirstDraw, 1e-6f);
    Physics.UpdateWheelDust(v);
    EXPECT_EQ(Puffs(v).size(), 4u);

    // A vehicle without raycast wheels, and a frozen one, throw none.
    ClearEffectsAndTracks();
    v->hTruck->bFrozen = 1;
    v->hTruck->WheelDustTimer = 0.0f;
    Physics.UpdateWheelDust(v);
    HOBJECT header = Vehicle("Heder", 5.0f);
    ASSERT_TRUE(header);
    PutWheels(header, kTerrain);
    Physics.UpdateWheelDust(header);
    EXPECT_TRUE(Puffs(nullptr).empty());
}

// Prints on fields: every 0.6 m of a wheel's travel across the ground, at P,
// turned from the wheel's right axis a quarter back about the up axis, of
// the kind of the vehicle and wheel; a print breaks the wheel's strip.
TEST_F(WheelEffects, FieldPrintsByVehicleAndWheel)
{
    struct strCase {
        const char* vehicle;
        uint8_t front;
        uint8_t rear;
    };
    const strCase cases[] = {
        {"Ciagnik", 3, 4}, {"Sadownik", 3, 5}, {"Kombajn", 4, 4}, {"Przyczepa", 3, 3},
    };
    // The vehicle turned a quarter: its forward axis along +x, so
    // P = W + (0.1, 1, 0). The wheels' right axis (0.6, 0, 0.8) gives the
    // direction (-0.8, 0, 0.6).
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.vehicle);
        PlantMgr.m_Coverings[0].dwRepaints = 0;
        HOBJECT v = Vehicle(c.vehicle);
        ASSERT_TRUE(v);
        const vm::Float3 up{0.0f, 1.0f, 0.0f};
        RotateOrientationAxis(&up, &v->Orientation, vm::PI / 2.0f);
        ASSERT_NEAR(v->Orientation.vForward.x, 1.0f, 1e-6f);
        for (int i = 0; i < 3; ++i)
            v->hTruck->hWheels[i]->Orientation.vRight = vm::Float3{0.6f, 0.0f, 0.8f};
        v->hTruck->TrackStarted[0] = v->hTruck->TrackStarted[1] = 1;
        PutWheels(v, kField);
        Physics.UpdateWheelTracks(v);
        const strFieldCovering& cover = PlantMgr.m_Coverings[0];
        ASSERT_EQ(cover.dwRepaints, 2u);   // the invisible wheel prints nothing
        EXPECT_EQ(cover.Repaints[0].byKind, c.front);
        EXPECT_EQ(cover.Repaints[1].byKind, c.rear);
        for (uint32_t k = 0; k < 2; ++k) {
            const vm::Float3 P{kField.x + static_cast<float>(k) + 0.1f, kWheelY + 1.0f, 0.0f};
            ExpectVector(cover.Repaints[k].vPosition, P, "print position");
            ExpectVector(cover.Repaints[k].vDirection, {-0.8f, 0.0f, 0.6f}, "print direction");
            ExpectVector(v->hTruck->TrackPoint[k], P, "last print");
            EXPECT_EQ(v->hTruck->TrackStarted[k], 0);
        }
        Engine.DeleteObject(v);
    }

    // The next print only after more than 0.6 m across the ground (a climb
    // counts for nothing); strip checks do not matter on a field.
    HOBJECT v = Vehicle("Ciagnik");
    ASSERT_TRUE(v);
    PlantMgr.m_Coverings[0].dwRepaints = 0;
    const float travel[][2] = {{0.0f, 1}, {0.55f, 1}, {0.55f, 1}, {0.65f, 2}};
    float y = kWheelY;
    for (const auto& [x, prints] : travel) {
        PutWheel(v, 0, {kField.x + x, y, 0.0f});
        y += 1.0f;
        Physics.UpdateWheelTracks(v);
        EXPECT_EQ(PlantMgr.m_Coverings[0].dwRepaints, static_cast<uint32_t>(prints)) << x;
    }
}

// Strips off the fields: the first check starts a strip at the ground hit
// lifted 0.02; a wheel 0.5 m on adds nothing; checks within 0.8 m of the
// strip's end add nothing; past it one quad spans the whole distance. A road
// that is no terrain, high covering and the camera's distance break the
// strip; so does placing the vehicle.
TEST_F(WheelEffects, StripsGrowInPiecesAndBreak)
{
    HOBJECT v = Vehicle("Ciagnik");
    ASSERT_TRUE(v);
    strTruck& t = *v->hTruck;
    HOBJECT wheel = t.hWheels[1];
    Physics.m_fDt = 0.25f;   // every call a strip check
    auto at = [](float z) { return vm::Float3{5.0f, kWheelY, z}; };
    auto H = [](float z) { return vm::Float3{5.0f, 0.02f, z + 0.1f}; };

    wheel->Orientation.vRight = vm::Float3{1.0f, 0.0f, 0.0f};
    PutWheel(v, 1, at(0.0f));
    Physics.UpdateWheelTracks(v);
    EXPECT_EQ(t.TrackStarted[1], 1);
    ExpectVector(t.TrackPoint[1], H(0.0f), "start");
    ExpectVector(t.TrackDirection[1], {1.0f, 0.0f, 0.0f}, "start direction");
    EXPECT_NEAR(t.WheelTrackTimer, 0.1f + kFirstDraw, 1e-6f);

    // The wheel turns a quarter; 0.5 m, then 0.75 m: nothing yet.
    wheel->Orientation.vRight = vm::Float3{0.0f, 0.0f, -1.0f};
    for (float z : {0.5f, 0.75f}) {
        PutWheel(v, 1, at(z));
        Physics.UpdateWheelTracks(v);
        EXPECT_TRUE(Quads().empty()) << z;
        ExpectVector(t.TrackPoint[1], H(0.0f), "kept");
    }
    // 1.25 m: one quad from the start across (x +-0.135) to the new end
    // across its own right axis (z -+0.135); texture 0 to 0.135 x 1.25 x 1.8.
    PutWheel(v, 1, at(1.25f));
    Physics.UpdateWheelTracks(v);
    std::vector<const strSladyQuad*> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    const strSladyQuad& q = *quads[0];
    ExpectVector(q.vA, {5.0f - kHalfWidth, 0.02f, 0.1f}, "A");
    ExpectVector(q.vB, {5.0f + kHalfWidth, 0.02f, 0.1f}, "B");
    ExpectVector(q.vC, {5.0f, 0.02f, 1.35f - kHalfWidth}, "C");
    ExpectVector(q.vD, {5.0f, 0.02f, 1.35f + kHalfWidth}, "D");
    EXPECT_NEAR(q.fVStart, 0.0f, 1e-6f);
    EXPECT_NEAR(q.fVEnd, kHalfWidth * 1.25f * 1.8f, 1e-5f);
    EXPECT_FLOAT_EQ(q.fStrength, 0.67f);
    EXPECT_EQ(q.bMaly, 0);   // tractor tyres
    ExpectVector(t.TrackPoint[1], H(1.25f), "moved on");
    EXPECT_NEAR(t.TrackTexCoord[1], kHalfWidth * 1.25f * 1.8f, 1e-5f);

    // Between two checks the wheel runs on: no check, no quad.
    Physics.m_fDt = 0.0f;
    t.WheelTrackTimer = 0.05f;
    PutWheel(v, 1, at(3.0f));
    Physics.UpdateWheelTracks(v);
    EXPECT_EQ(Quads().size(), 1u);
    EXPECT_EQ(t.TrackStarted[1], 1);
    Physics.m_fDt = 0.25f;

    // Breaks: high covering (probed no more within 0.4 m), the road, the
    // camera's distance (the timer then stands).
    t.WheelCover[1] = 0.5f;
    t.CoverProbePoint[1] = vm::Float3{5.0f, kWheelY + 1.0f, 3.1f};
    Physics.UpdateWheelTracks(v);
    EXPECT_EQ(t.TrackStarted[1], 0);
    t.WheelCover[1] = 0.0f;
    Physics.UpdateWheelTracks(v);
    ASSERT_EQ(t.TrackStarted[1], 1);
    PutWheel(v, 1, {5.0f, kWheelY, 25.0f});
    Physics.UpdateWheelTracks(v);
    EXPECT_EQ(t.TrackStarted[1], 0);
    PutWheel(v, 1, at(5.0f));
    Physics.UpdateWheelTracks(v);
    ASSERT_EQ(t.TrackStarted[1], 1);
    v->fCameraDistance = 61.0f;
    const float timer = t.WheelTrackTimer;
    Physics.UpdateWheelTracks(v);
    EXPECT_EQ(t.TrackStarted[1], 0);
    EXPECT_FLOAT_EQ(t.WheelTrackTimer, timer);
    EXPECT_EQ(Quads().size(), 1u);

    // Closer again the strip starts anew; placing the vehicle 20 m on breaks
    // it again, so no quad spans the jump.
    v->fCameraDistance = 10.0f;
    PutWheel(v, 1, at(7.0f));
    Physics.UpdateWheelTracks(v);
    ASSERT_EQ(t.TrackStarted[1], 1);
    const vm::Float3 placed{0.0f, 0.0f, -7.0f};
    const strOrientation orientation = v->Orientation;
    Physics.PlaceTruck(&placed, v, &orientation);
    EXPECT_EQ(Quads().size(), 1u);
    EXPECT_LT(t.TrackPoint[1].z, -5.0f);

    // A trailer's strips show small tyres.
    HOBJECT trailer = Vehicle("Przyczepa");
    ASSERT_TRUE(trailer);
    PutWheel(trailer, 1, {10.0f, kWheelY, 0.0f});
    Physics.UpdateWheelTracks(trailer);
    PutWheel(trailer, 1, {10.0f, kWheelY, 1.0f});
    Physics.UpdateWheelTracks(trailer);
    quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[1]->bMaly, 1);
}

// A covering of exactly 0.4 still takes a strip; above it the strip breaks.
// A strip is laid 60 from the camera.
TEST_F(WheelEffects, CoveringAboveFourTenthsBreaksTheStrip)
{
    HOBJECT v = Vehicle("Ciagnik");
    ASSERT_TRUE(v);
    strTruck& t = *v->hTruck;
    Physics.m_fDt = 0.25f;
    PutWheel(v, 1, {5.0f, kWheelY, 0.0f});
    // Probed there already: P = W + 0.1 forward, 1 up.
    t.CoverProbePoint[1] = vm::Float3{5.0f, kWheelY + 1.0f, 0.1f};
    const std::pair<float, uint8_t> covers[] = {{0.4f, 1}, {0.41f, 0}};
    for (const auto& [cover, started] : covers) {
        t.WheelCover[1] = cover;
        Physics.UpdateWheelTracks(v);
        EXPECT_EQ(t.TrackStarted[1], started) << cover;
    }
    // Strips are laid up to 60 from the camera (the wheel 2 m on, probed
    // there already).
    t.WheelCover[1] = 0.0f;
    PutWheel(v, 1, {5.0f, kWheelY, 2.0f});
    t.CoverProbePoint[1] = vm::Float3{5.0f, kWheelY + 1.0f, 2.1f};
    v->fCameraDistance = 60.0f;
    Physics.UpdateWheelTracks(v);
    EXPECT_EQ(t.TrackStarted[1], 1) << "60 from the camera";
}

// The covering under each wheel is probed every 0.4 m across the ground,
// 0.2 m ahead of P (without the probe's texture it reads 0, logged).
TEST_F(WheelEffects, CoveringProbedEveryFourTenths)
{
    HOBJECT v = Vehicle("Ciagnik");
    ASSERT_TRUE(v);
    strTruck& t = *v->hTruck;
    t.WheelCover[0] = 0.3f;
    PutWheel(v, 0, {kField.x, kWheelY, 0.0f});
    t.CoverProbePoint[0] = vm::Float3{kField.x, 50.0f, 0.5f};   // 0.4 across: no probe
    Physics.UpdateWheelTracks(v);
    EXPECT_FLOAT_EQ(t.WheelCover[0], 0.3f);
    t.CoverProbePoint[0] = vm::Float3{kField.x, 0.0f, 0.51f};
    const int logged = CountLogged("!m_pProbeTexture");
    Physics.UpdateWheelTracks(v);
    EXPECT_FLOAT_EQ(t.WheelCover[0], 0.0f);
    EXPECT_EQ(CountLogged("!m_pProbeTexture"), logged + 1);
    ExpectVector(t.CoverProbePoint[0], {kField.x, kWheelY + 1.0f, 0.1f}, "probed at P");
}

} // namespace
