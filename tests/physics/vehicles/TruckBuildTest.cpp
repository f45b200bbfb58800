// Building vehicles from fixture descriptions on box meshes, and tearing
// them down: what the chassis, the raycast vehicle and the wheels get, and
// that deleting the vehicle's object leaves no body, joint or part behind.
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Random.h"
#include "core/engine/StandInCalls.h"
#include "core/objects/FinalizeObject.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"

namespace {

using namespace physicstest;

// Build compares its body argument with this constant by address, not by text, so a test that
// wants the table emptied must pass the constant itself or leave the default.
constexpr char kBody[] = "models\\fixture_truck_nocenter.x";
constexpr char kBody2[] = "models\\fixture_trailer_nocenter.x";

// A 2 x 1 x 4 body standing on its origin with four wheel sockets, a hook,
// two wall sockets and an attachment socket.
constexpr char kSocketList[] = "socket wfl -0.8 1.5 0.4\r\nsocket wfr 0.8 1.5 0.4\r\n"
                            "socket wrl -0.8 -1.5 0.4\r\nsocket wrr 0.8 -1.5 0.4\r\n"
                            "socket hak 0 -2 0.5\r\nsocket phys0 -1 0 1\r\nsocket phys1 1 0 1\r\n"
                            "socket arm 0 1 1\r\nsocket kierowca 0.3 -0.5 1.6\r\n";

// The order of these lines fixes the wheel indexes the tests use: 0 and 1 are the front pair, 2
// and 3 the rear pair. The text ends in a newline, and anything put before it must end in one too,
// because descriptions are made by joining strings.
constexpr char kWheels[] = "front_wheel models\\fixture_wheel.x wfl 1\nfront_wheel models\\fixture_wheel.x wfr 1\n"
                           "rear_wheel models\\fixture_wheel.x wrl 1\nrear_wheel models\\fixture_wheel.x wrr 1\n";

// The fixture gives each test a physics world with box meshes, socket files and an empty
// description table. Tests go through Build, which writes a description to disk, reads it back
// through the real script reader and creates the vehicle, so the parser and the builder are tested
// together.
class TruckBuild : public PhysicsWorld {
protected:
    void SetUp() override
    {
        // The base world comes first; the meshes, folders and socket files below are laid into it.
        PhysicsWorld::SetUp();
        // The box is 2 wide, 1 high and 4 long with its bottom at height 0. The chassis sizes
        // expected in the suspension table test are derived from these bounds.
        meshes().SetBox(kBody, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}});
        // A wheel 0.8 high, its bounds given upside down.
        meshes().SetBox("models\\fixture_wheel.x", {{0.15f, 0.4f, 0.4f}, {-0.15f, -0.4f, -0.4f}});
        plat::CreateFolder("scripts\\mesh_sockets");
        // The second body has the same sockets; the first attachment an "arm".
        for (const char* body : {kBody, kBody2, "models\\a1.x"}) {
            // The running number gives fixture_0, fixture_1 and fixture_2, so one body's socket
            // file does not overwrite another's. Google Test makes a new fixture object per test,
            // so the count starts at 0 each time.
            const std::string name = std::string("scripts\\mesh_sockets\\fixture_") + std::to_string(m_Files++) + ".txt";
            testsupport::WriteWholeFile(plat::NativePath(name.c_str()),
                                        std::string("mesh_filename ") + body + "\r\n" + kSocketList);
        }
        meshes().SetBox(kBody2, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}});
        // This must come after the loop above, since the socket files have to be on disk before
        // they can be loaded.
        MeshSocketsMgr::LoadAll();
        // An empty table makes the first description read land in row 0, which is where the tests
        // look for it.
        Physics.m_dwVehicleDsc = 0;
    }
    void TearDown() override
    {
        // The seed is released here and not in the test that fixes it, so a failed ASSERT that
        // leaves the test early cannot carry a fixed seed into the next one.
        ReleaseFixedRandomSeed();
        PhysicsWorld::TearDown();
        // Physics outlives the test, so the description count is put back to zero for whichever
        // test runs next.
        Physics.m_dwVehicleDsc = 0;
    }

    // Reads the description (the only one of the table, unless the body is
    // the second one) and builds a vehicle of it.
    static HOBJECT Build(const std::string& lines, const char* body = kBody, int32_t flags = OBJECT_DEFAULT_FLAGS,
                         int32_t extraFlags = 0)
    {
        plat::CreateFolder("scripts\\vehicles\\fixtures");
        // Each call overwrites the same truck.txt, so a description exists on disk just until the
        // next Build; what counts afterwards is the row read into the table.
        testsupport::WriteWholeFile(plat::NativePath("scripts\\vehicles\\fixtures\\truck.txt"),
                                    std::string("Vehicle Fixture\nprefab ") + body + "\n" + lines);
        // Building on kBody empties the table and reuses row 0, while building on kBody2 appends a
        // row. A vehicle points into this table, so a test that needs two vehicles at once builds
        // the kBody one first and the kBody2 one second; the other way round, the second call
        // would overwrite the first vehicle's row.
        if (body == kBody)
            Physics.m_dwVehicleDsc = 0;
        Physics.ReadVehicleScript("scripts\\vehicles\\fixtures\\truck.txt", "truck.txt");
        strObjectParams params;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", body);
        // Standing at the origin without a turn makes world coordinates equal to the model's own,
        // which lets the tests compare body bounds and positions directly with socket numbers.
        params.vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        params.iFlags = flags;
        params.iExtraFlags = extraFlags;
        HOBJECT object = Engine.AddObject(&params);
        // The object is returned whether or not it got a vehicle, so callers check both the object
        // and its hTruck before using them.
        Physics.CreateTruckForObject(object);
        return object;
    }

    int m_Files = 0;

    // Counts the active slots below the mesh mark, so a test can compare the number before and
    // after a deletion. Skinned meshes lie in another slot range and are not in this count; tests
    // that make them look at m_SkinMeshMark or count that range themselves.
    static int ActiveMeshes()
    {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            n += Engine.m_hObjects[i].bActive ? 1 : 0;
        return n;
    }
};

// Each case is built, checked while parked, switched to active and checked again. The two states
// differ in chassis friction, so the order of the checks matters.
TEST_F(TruckBuild, ChassisWheelsAndTuningByDescription)
{
    struct strCase {
        const char* what;
        std::string lines;
        // The count of raycast wheels is kept apart from the count of wheel objects because a
        // header gets four wheel meshes but no raycast vehicle, giving -1 here and 4 below.
        int wheels;            // of the raycast vehicle; -1 none
        int wheelObjects;
        float activeFriction;   // parked it is 10
        float stiffness, compression, relaxation, travel, slip;
        int32_t klasa;
    };
    // In these cases the active friction is 0.12 where there are raycast wheels and 0.32 where
    // there are none. In the last row the description says klasa 1 together with FR and US, and
    // the value stored is 3.
    const strCase cases[] = {
        {"no wheels", "player_can_drive\n", 0, 0, 0.32f, 0, 0, 0, 0, 0, 0},
        {"a tractor", std::string("player_can_drive\ntraktor\n") + kWheels, 4, 4, 0.12f, 500.0f, 80.5f, 60.3f, 4.0f,
         1.0e18f, 0},
        {"a header keeps its wheel objects only", std::string("heder\n") + kWheels, -1, 4, 0.32f, 0, 0, 0, 0, 0, 0},
        {"a car", std::string("car\nplayer_can_drive\n") + kWheels, 4, 4, 0.12f, 120.0f, 40.4f, 6.3f, 20.0f, 8.8f, 0},
        {"a soft car", std::string("car\nsoften_suspension1\n") + kWheels, 4, 4, 0.12f, 465.0f, 10.4f, 55.3f, 6.0f,
         1.0e18f, 0},
        {"FR and US", std::string("FR\nUS\nklasa 1\n") + kWheels, 4, 4, 0.12f, 60.0f, 40.4f, 6.3f, 4.0f, 1.0e18f, 3},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT object = Build(c.lines);
        ASSERT_TRUE(object && object->hTruck);
        const strTruck& t = *object->hTruck;
        // The vehicle refers to its description in the table and holds no copy, so resetting or
        // rereading the table changes what a living vehicle sees.
        EXPECT_EQ(t.pDsc, &Physics.m_VehicleDsc[0]);
        EXPECT_EQ(object->bVehicle, 1);
        ASSERT_TRUE(t.m_carChassis);
        EXPECT_EQ(TruckWheelCount(&t), c.wheels);
        int made = 0;
        // The wheel array has a fixed size with null in unused places, so the wheels made are
        // counted by their non-null entries.
        for (HOBJECT wheel : t.hWheels)
            made += wheel ? 1 : 0;
        EXPECT_EQ(made, c.wheelObjects);
        // Parked after building.
        EXPECT_EQ(t.bParked, 1);
        strBodyInfo chassis;
        ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
        EXPECT_EQ(chassis.hUser, object);
        EXPECT_FLOAT_EQ(chassis.fFriction, 10.0f);
        // Passing false for the last argument takes the vehicle out of its parked state: the
        // friction of 10 gives way to the driving value and bParked is cleared.
        Physics.SetTruckActive(object, &Physics, false);
        ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
        EXPECT_FLOAT_EQ(chassis.fFriction, c.activeFriction);
        EXPECT_EQ(t.bParked, 0);
        EXPECT_EQ(t.klasa, c.klasa);
        // The klasa value is checked in the table row as well as on the vehicle, because building
        // leaves the same result in both.
        EXPECT_EQ(Physics.m_VehicleDsc[0].klasa, c.klasa);
        // With a count of 0 or -1 the loop does not run, so the zero tuning numbers in those two
        // rows are fillers that nothing compares.
        for (int i = 0; i < c.wheels; ++i) {
            strTruckWheelInfo w;
            ASSERT_TRUE(GetTruckWheelInfo(&t, i, &w));
            EXPECT_FLOAT_EQ(w.fStiffness, c.stiffness);
            EXPECT_FLOAT_EQ(w.fCompression, c.compression);
            EXPECT_FLOAT_EQ(w.fRelaxation, c.relaxation);
            EXPECT_FLOAT_EQ(w.fTravelCm, c.travel);
            EXPECT_FLOAT_EQ(w.fFrictionSlip, c.slip);
            // Inverted wheel bounds still give a positive radius.
            EXPECT_FLOAT_EQ(w.fRadius, 0.4f);
            // The brake is already on at 40 after building, before any driving update has run; the
            // undriven trailer case of the wheel control test relies on the same value.
            EXPECT_FLOAT_EQ(w.fBrake, 40.0f);
            EXPECT_EQ(w.bFront, i < 2);
            // Socket files give sideways, forward and up in that order, while vectors hold up in y
            // and forward in z. So "wfl -0.8 1.5 0.4" becomes y 0.4 and z 1.5.
            EXPECT_FLOAT_EQ(w.vConnection.y, 0.4f);
            EXPECT_FLOAT_EQ(w.vConnection.z, i < 2 ? 1.5f : -1.5f);
        }
        EXPECT_FALSE(Logged("Can't read wheel socket wfl"));
        // The object is deleted before the next case so that two chassis do not stand inside each
        // other at the origin.
        Engine.DeleteObject(object);
    }
}

// The suspension table row by row, the tuning record beside the wheels'
// own values, and the chassis box: every number written out from the
// table of the building rules (the fixture body is 2 x 1 x 4, so hx = 1,
// hz = 2).
TEST_F(TruckBuild, SuspensionTableTuningRecordAndChassisBox)
{
    // The slip expected wherever a row does not lower the grip; the lowered values in the table
    // below are 4.8, 8.8 and 28.8.
    constexpr float kNoSlip = 1.0e18f;
    struct strSet {
        float stiffness, compression, relaxation, travel, slip;
    };
    struct strCase {
        const char* what;
        const char* lines;
        // The record and the wheels are listed separately because some kinds override a wheel's
        // values after the record is filled. A car, for example, has stiffness 60 in the record
        // but 120 on its wheels, and slip 1.0e18 against 8.8.
        strSet record;   // the tuning record
        strSet wheels;   // every raycast wheel
        vm::Float3 half, offset;
    };
    // Half extents derived from the 2 x 1 x 4 body. A drivable chassis takes them as they are: 1,
    // 0.5 and 2. A towed one is a tenth wider, 1 x 1.1 = 1.1, and has a half height of 1.0.
    const vm::Float3 drivable{1.0f, 0.5f, 2.0f}, towed{1.1f, 1.0f, 2.0f};
    // Raised by these offsets, the drivable box spans heights 0.5 to 1.5 and the towed one 0.5 to
    // 2.5, so both leave half a unit free below.
    const vm::Float3 drivableUp{0.0f, 1.0f, 0.0f}, towedUp{0.0f, 1.5f, 0.0f};
    // The two scaled rows show which settings each kind obeys. Towed: 1.1 x 2 = 2.2, 1.0 x 0.7 =
    // 0.7, 2 x 0.5 = 1, and the given height 0.3 replaces 1.5. Drivable: width and length scale
    // the same way, but the half height stays 0.5 and the height offset stays 1.0, whatever the
    // description says.
    const strCase cases[] = {
        {"a tractor: the first row", "player_can_drive\n", {500, 80.5f, 60.3f, 4, kNoSlip},
         {500, 80.5f, 60.3f, 4, kNoSlip}, drivable, drivableUp},
        {"a bale trailer", "przyczepa\nbale\n", {260, 40.4f, 26.3f, 4, kNoSlip}, {260, 40.4f, 26.3f, 4, kNoSlip},
         towed, towedUp},
        {"a grain trailer", "przyczepa\ngrain\n", {260, 40.4f, 26.3f, 4, kNoSlip}, {260, 40.4f, 26.3f, 4, kNoSlip},
         towed, towedUp},
        {"a header trolley that is a trailer", "przyczepa\nheader_trolley\n", {260, 40.4f, 26.3f, 20, kNoSlip},
         {60, 40.4f, 26.3f, 20, 4.8f}, towed, towedUp},
        // Stiffness 0.1 and relaxation 200.1 are the tuning record's only.
        {"a header trolley alone", "header_trolley\n", {0.1f, 80.5f, 200.1f, 20, kNoSlip},
         {60, 80.5f, 60.3f, 20, 4.8f}, towed, towedUp},
        {"an implement", "przyczepa\n", {60, 40.4f, 6.3f, 4, kNoSlip}, {60, 40.4f, 6.3f, 4, kNoSlip}, towed,
         towedUp},
        {"a car", "car\nplayer_can_drive\n", {60, 40.4f, 6.3f, 20, kNoSlip}, {120, 40.4f, 6.3f, 20, 8.8f}, drivable,
         drivableUp},
        {"a lorry", "truck_only\nplayer_can_drive\n", {120, 20.4f, 16.3f, 20, kNoSlip},
         {120, 20.4f, 16.3f, 20, kNoSlip}, drivable, drivableUp},
        {"a soft lorry: the later row wins", "truck_only\nsoften_suspension\nplayer_can_drive\n",
         {100, 10.4f, 60.3f, 2, kNoSlip}, {100, 10.4f, 60.3f, 2, kNoSlip}, drivable, drivableUp},
        {"a soft car", "car\nsoften_suspension1\nplayer_can_drive\n", {465, 10.4f, 55.3f, 6, kNoSlip},
         {465, 10.4f, 55.3f, 6, kNoSlip}, drivable, drivableUp},
        {"a soft header trolley", "header_trolley\nsoften_suspension1\n", {465, 10.4f, 55.3f, 6, kNoSlip},
         {60, 10.4f, 55.3f, 6, 4.8f}, towed, towedUp},
        {"a potato harvester", "potatoes_harvester\nplayer_can_drive\n", {500, 80.5f, 60.3f, 4, kNoSlip},
         {500, 80.5f, 60.3f, 4, 28.8f}, drivable, drivableUp},
        {"a scaled towed box", "przyczepa\nbale\nmnoznik_fizyki_x 2\nmnoznik_fizyki_y 0.7\nmnoznik_fizyki_z 0.5\n"
         "przesuniecie_fizyki_gora 0.3\nprzesuniecie_fizyki_prawo 0.2\nprzesuniecie_fizyki_przod -0.4\n",
         {260, 40.4f, 26.3f, 4, kNoSlip}, {260, 40.4f, 26.3f, 4, kNoSlip}, {2.2f, 0.7f, 1.0f}, {0.2f, 0.3f, -0.4f}},
        {"a scaled drivable box", "player_can_drive\nmnoznik_fizyki_x 2\nmnoznik_fizyki_y 0.7\nmnoznik_fizyki_z 0.5\n"
         "przesuniecie_fizyki_gora 0.3\nprzesuniecie_fizyki_prawo 0.2\nprzesuniecie_fizyki_przod -0.4\n",
         {500, 80.5f, 60.3f, 4, kNoSlip}, {500, 80.5f, 60.3f, 4, kNoSlip}, {2.0f, 0.5f, 1.0f}, {0.2f, 1.0f, -0.4f}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The mass is written into every description, so the mass and inertia checks below can use
        // one number for all rows.
        HOBJECT object = Build(std::string(c.lines) + "Mass 1200\n" + kWheels);
        ASSERT_TRUE(object && object->hTruck);
        const strTruck& t = *object->hTruck;
        EXPECT_FLOAT_EQ(t.Tuning.fSuspensionStiffness, c.record.stiffness);
        EXPECT_FLOAT_EQ(t.Tuning.fSuspensionCompression, c.record.compression);
        // The record calls this field damping, the wheel info calls it relaxation; both columns of
        // the table use the second name.
        EXPECT_FLOAT_EQ(t.Tuning.fSuspensionDamping, c.record.relaxation);
        EXPECT_FLOAT_EQ(t.Tuning.fMaxSuspensionTravelCm, c.record.travel);
        EXPECT_FLOAT_EQ(t.Tuning.fFrictionSlip, c.record.slip);
        EXPECT_FLOAT_EQ(t.Tuning.fMaxSuspensionForce, 6000.0f);
        // The second record keeps Bullet's defaults.
        EXPECT_FLOAT_EQ(t.DefaultTuning.fSuspensionStiffness, 5.88f);
        EXPECT_FLOAT_EQ(t.DefaultTuning.fSuspensionCompression, 0.83f);
        EXPECT_FLOAT_EQ(t.DefaultTuning.fSuspensionDamping, 0.88f);
        EXPECT_FLOAT_EQ(t.DefaultTuning.fMaxSuspensionTravelCm, 500.0f);
        EXPECT_FLOAT_EQ(t.DefaultTuning.fFrictionSlip, 10.5f);
        EXPECT_FLOAT_EQ(t.DefaultTuning.fMaxSuspensionForce, 6000.0f);
        ASSERT_EQ(TruckWheelCount(&t), 4);
        for (int i = 0; i < 4; ++i) {
            strTruckWheelInfo w;
            ASSERT_TRUE(GetTruckWheelInfo(&t, i, &w));
            EXPECT_FLOAT_EQ(w.fStiffness, c.wheels.stiffness) << i;
            EXPECT_FLOAT_EQ(w.fCompression, c.wheels.compression) << i;
            EXPECT_FLOAT_EQ(w.fRelaxation, c.wheels.relaxation) << i;
            EXPECT_FLOAT_EQ(w.fTravelCm, c.wheels.travel) << i;
            EXPECT_FLOAT_EQ(w.fFrictionSlip, c.wheels.slip) << i;
        }
        // The chassis: the box at its offset (the object stands at the
        // origin), mass Mass, inertia of the box for 1.5 x Mass.
        strBodyInfo chassis;
        ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
        // The bounds are simply offset plus or minus half extent because the chassis is not turned
        // and the object is at the origin. For a towed box, y runs from 1.5 - 1 = 0.5 to 1.5 + 1 =
        // 2.5.
        EXPECT_NEAR(chassis.vAabbMin.x, c.offset.x - c.half.x, 1e-4f);
        EXPECT_NEAR(chassis.vAabbMax.x, c.offset.x + c.half.x, 1e-4f);
        EXPECT_NEAR(chassis.vAabbMin.y, c.offset.y - c.half.y, 1e-4f);
        EXPECT_NEAR(chassis.vAabbMax.y, c.offset.y + c.half.y, 1e-4f);
        EXPECT_NEAR(chassis.vAabbMin.z, c.offset.z - c.half.z, 1e-4f);
        EXPECT_NEAR(chassis.vAabbMax.z, c.offset.z + c.half.z, 1e-4f);
        EXPECT_FLOAT_EQ(chassis.fMass, 1200.0f);
        // The solid box formula takes full sides, so the half extents are doubled first.
        const float lx = 2.0f * c.half.x, ly = 2.0f * c.half.y, lz = 2.0f * c.half.z;
        // For the drivable box the sides are 2, 1 and 4, so about x it is 150 x (1 + 16) = 2550
        // and about y 150 x (4 + 16) = 3000. The factor 150 is 1.5 x 1200 / 12, while the body's
        // mass itself stays 1200.
        EXPECT_NEAR(chassis.vInertia.x, 1800.0f / 12.0f * (ly * ly + lz * lz), 1e-2f);
        EXPECT_NEAR(chassis.vInertia.y, 1800.0f / 12.0f * (lx * lx + lz * lz), 1e-2f);
        Engine.DeleteObject(object);
    }
}

// Extra flag 0x2000 on the vehicle object keeps its chassis awake and goes
// onto its parts; the first flag word's 0x2000 does neither. A wheel whose
// model fails leaves the later wheels their own invisible bytes.
TEST_F(TruckBuild, PartFlagWordAndFailedWheels)
{
    struct strFlagCase {
        const char* what;
        int32_t flags, extraFlags;
        bool part;
    };
    // Both cases carry the same bit, once in each flag word, so a mix-up of the two words would
    // fail one of them.
    const strFlagCase flagCases[] = {
        {"extra flag 0x2000", OBJECT_DEFAULT_FLAGS, 0x2000, true},
        {"first word 0x2000", OBJECT_DEFAULT_FLAGS | 0x2000, 0, false},
    };
    for (const strFlagCase& c : flagCases) {
        SCOPED_TRACE(c.what);
        HOBJECT object = Build(std::string("player_can_drive\npiston models\\p.x 1 a 2 b\n") + kWheels, kBody,
                               c.flags, c.extraFlags);
        ASSERT_TRUE(object && object->hTruck);
        const strTruck& t = *object->hTruck;
        strBodyInfo chassis;
        ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
        // State 4 is Bullet's DISABLE_DEACTIVATION: the body is kept from falling asleep.
        EXPECT_EQ(chassis.iActivationState == 4, c.part);
        // Building sets this bit on the vehicle object in both cases, since neither case passes it
        // in.
        EXPECT_EQ(object->dwExtraFlags & 0x800u, 0x800u);
        // One front wheel, one rear wheel and one piston stand for the parts, so both kinds of
        // part are covered.
        for (HOBJECT part : {t.hWheels[0], t.hWheels[3], t.hPistons[0]}) {
            ASSERT_TRUE(part);
            // The bit changes words on its way: it comes from the vehicle's extra flags and
            // arrives in the part's first flag word. The part's own extra flags have 0x2000 in
            // either case, so that word says nothing about the vehicle.
            EXPECT_EQ((part->dwFlags & 0x2000u) != 0, c.part);
            EXPECT_EQ(part->dwExtraFlags & 0x2000u, 0x2000u);
        }
        Engine.DeleteObject(object);
    }

    // The first wheel's model is missing: raycast wheels 0, 1, 2 are the
    // lines 1, 2 (invisible: slip 0.1) and 3. A seeder's invisible wheel
    // keeps the full grip.
    const std::string wheels =
        "front_wheel models\\missing_wheel.x wfl 1\nfront_wheel models\\fixture_wheel.x wfr 1\n"
        "wheel_invisible models\\fixture_wheel.x wrl 1\nrear_wheel models\\fixture_wheel.x wrr 1\n";
    struct strWheelCase {
        const char* what;
        const char* lines;
        float slips[3];
    };
    // The one difference is the siewnik line. It lets the invisible wheel keep 1.0e18 where the
    // tractor's drops to 0.1.
    const strWheelCase wheelCases[] = {
        {"a tractor", "player_can_drive\n", {1.0e18f, 0.1f, 1.0e18f}},
        {"a seeder", "player_can_drive\nsiewnik\n", {1.0e18f, 1.0e18f, 1.0e18f}},
    };
    for (const strWheelCase& c : wheelCases) {
        SCOPED_TRACE(c.what);
        HOBJECT object = Build(c.lines + wheels);
        ASSERT_TRUE(object && object->hTruck);
        const strTruck& t = *object->hTruck;
        EXPECT_TRUE(Logged("Failed to add wheel models\\missing_wheel.x"));
        // Wheel objects are indexed by description line, so a failed model leaves a hole at its
        // place and the later wheels do not move up.
        EXPECT_EQ(t.hWheels[0], nullptr);
        EXPECT_EQ(t.bInvisible[2], 1);
        // Raycast wheels are packed without a hole, so from the failed line on their index is one
        // less than the line index. Code that pairs the two must allow for that shift.
        ASSERT_EQ(TruckWheelCount(&t), 3);
        for (int i = 0; i < 3; ++i) {
            strTruckWheelInfo w;
            ASSERT_TRUE(GetTruckWheelInfo(&t, i, &w));
            EXPECT_FLOAT_EQ(w.fFrictionSlip, c.slips[i]) << i;
            EXPECT_EQ(w.bFront, i == 0) << i;
        }
        Engine.DeleteObject(object);
    }
}

TEST_F(TruckBuild, DeletingTheObjectLeavesNothingBehind)
{
    // The counts are taken before building and compared afterwards, so whatever the world already
    // holds does not matter.
    const int bodies = Physics.NumCollisionObjects();
    const int joints = Physics.NumConstraints();
    const int objects = ActiveMeshes();
    // The three descriptions cover different owners of bodies, joints and meshes: raycast wheels
    // with a hook and a steering wheel, a bale trailer with its jointed walls, and a vehicle
    // without wheels that carries attachments, a roller and a piston.
    const std::string fixtures[] = {
        std::string("player_can_drive\ntraktor\nhak hak\nsteering_wheel models\\sw.x arm\n") + kWheels,
        std::string("przyczepa\nbale\n") + kWheels,
        "attachment_physics models\\a1.x arm\nattachment_physics models\\a2.x arm 1\nattachment models\\a3.x arm\n"
        "attachment_wheel models\\aw.x arm\nroller models\\r.x 1 arm\npiston models\\p.x 1 a 2 b\n",
    };
    for (const std::string& lines : fixtures) {
        SCOPED_TRACE(lines);
        HOBJECT object = Build(lines);
        ASSERT_TRUE(object && object->hTruck);
        // Without this check the equal counts after deletion would also hold for a vehicle that
        // never made a body.
        EXPECT_GT(Physics.NumCollisionObjects(), bodies);
        EXPECT_EQ(Physics.m_dwTrucks, 1u);
        // The test deletes just the object; the vehicle record, its bodies, joints, part objects
        // and list entry have to go with it.
        Engine.DeleteObject(object);
        EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
        EXPECT_EQ(Physics.NumConstraints(), joints);
        EXPECT_EQ(ActiveMeshes(), objects);
        EXPECT_EQ(Physics.m_dwTrucks, 0u);
    }
}

TEST_F(TruckBuild, DeletingAVehicleFreesItsPartnersAndWorkObjects)
{
    HOBJECT tractor = Build(std::string("player_can_drive\n") + kWheels);
    // Built on the second body so that the tractor's description stays in the table; see Build.
    HOBJECT trailer = Build(std::string("przyczepa\n") + kWheels, kBody2);
    ASSERT_TRUE(tractor && trailer && tractor->hTruck && trailer->hTruck);
    // The link is set by hand on both sides, as no coupling code runs in this test.
    tractor->hTruck->hRearPartner = trailer;
    trailer->hTruck->hFrontPartner = tractor;
    // Taken before the worker and the lamp are added. They are created and deleted again, so they
    // cancel out, and the difference at the end is the trailer and its wheels alone.
    const int objects = ActiveMeshes();
    HOBJECT worker = Add("models\\a1.x", {0.0f, 0.0f, 5.0f});
    HOBJECT lamp = Add("models\\a1.x", {0.0f, 0.0f, 6.0f});
    // One entry is filled in each array, and not both at index 0, so the deletion has to go
    // through the array to find the lamp at index 3.
    trailer->hTruck->OrchardWorkers[0] = worker;
    trailer->hTruck->LampProjector[3] = lamp;
    Engine.DeleteObject(trailer);
    // The deleted vehicle must clear the pointer its partner holds, or the tractor would keep a
    // link to a dead trailer.
    EXPECT_EQ(tractor->hTruck->hRearPartner, nullptr);
    // An object is released by clearing bActive in its slot, which is why the old handle is still
    // read here.
    EXPECT_EQ(worker->bActive, 0);
    EXPECT_EQ(lamp->bActive, 0);
    EXPECT_EQ(ActiveMeshes(), objects - 5);   // the trailer and its four wheels
}

TEST_F(TruckBuild, KeepingAFrozenMachineAwakeParksIt)
{
    HOBJECT tractor = Build(std::string("player_can_drive\nMass 1500\n") + kWheels);
    ASSERT_TRUE(tractor && tractor->hTruck);
    strTruck& t = *tractor->hTruck;
    // Starting from zero shows that the 30 found below was set by the restoring and is not left
    // over from building.
    t.dwAwakeCounter = 0;
    Physics.FreezeTruck(tractor);
    ASSERT_EQ(t.bFrozen, 1);
    // Two things happen in this call: the frozen machine gets its mass back, which leaves it
    // parked with a counter of 30, and the counter is then held to at least 15, which changes
    // nothing here.
    Physics.KeepMachineAwake(tractor);
    EXPECT_EQ(t.bFrozen, 0);
    EXPECT_EQ(t.bParked, 1);
    EXPECT_EQ(t.dwAwakeCounter, 30u);   // restored: 30, more than 15
    strBodyInfo info;
    ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &info));
    // A frozen body has mass 0, so this shows that the mass of the description was put back.
    EXPECT_FLOAT_EQ(info.fMass, 1500.0f);
    EXPECT_FLOAT_EQ(info.fFriction, 10.0f);
    // Now the vehicle is not frozen, so nothing sets 30 and the lower limit takes effect: 3 is
    // raised to 15.
    t.dwAwakeCounter = 3;
    Physics.KeepMachineAwake(tractor);
    EXPECT_EQ(t.dwAwakeCounter, 15u);
}

TEST_F(TruckBuild, ASprayerIsBuiltFoldedByItsFoldAction)
{
    // The first value of the fold pair is the unfolded end state; a folding
    // sprayer standing in it runs the fold action once (folding, 1). Every
    // player's world builds its own vehicles: the fold is not sent.
    multitest::SentRecords sent;
    // The work state is 0 normally and 2 with reverse_fold. The action runs just in the first row,
    // which has a rotate_cmd4 part and work state 0, and leaves FoldState at 1; the other rows
    // keep 0.
    const struct {
        const char* lines;
        int32_t workState;
        int32_t foldState;
        uint8_t wrapper, sideWrapper;
    } cases[] = {
        {"sprayer\nrotate_cmd4 1 x\n", 0, 1, 0, 0},
        {"sprayer\n", 0, 0, 0, 0},   // nothing folds
        {"sprayer\nreverse_fold\nbale_wrapper\n", 2, 0, 1, 0},
        {"side_bale_wrapper\nreverse_fold\n", 2, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        ClearStandInCalls();
        HOBJECT vehicle = Build(std::string(c.lines) + kWheels);
        ASSERT_TRUE(vehicle && vehicle->hTruck);
        const strTruck& t = *vehicle->hTruck;
        EXPECT_EQ(t.FoldWorkState, c.workState);
        // The same work state has to be stored in the first entry of the per-part fold states.
        EXPECT_EQ(t.iFoldState[0], c.workState);
        EXPECT_EQ(t.bale_wrapper, c.wrapper);
        EXPECT_EQ(t.side_bale_wrapper, c.sideWrapper);
        EXPECT_EQ(t.FoldState, c.foldState);
        EXPECT_TRUE(sent.OfType(512).empty());
        Engine.DeleteObject(vehicle);
    }
}

TEST_F(TruckBuild, PartsOfAMachineAndTheirRanges)
{
    // The description mixes a plain attachment, a trolley attachment, loose trolley parts and a
    // skinned figure, because each ends up in a different field or array while some share one
    // numbering.
    HOBJECT combine = Build("kombajn\ntraktor\nrotate_cmd0 0.5\nattachment models\\a1.x arm\n"
                            "rotate_cmd0 0.7\nattachment_trolley models\\a2.x arm\ntrolley_gate models\\g.x arm\n"
                            "trolley_piston4 models\\p4.x\nlift_hydraulics models\\lh.x\n"
                            "attachment_skinmesh models\\postacie\\kierowcy\\driver1\\driver1.x arm drive\n"
                            "furrows_attachment 2\nzaczep_front3p arm\n" +
                            std::string(kWheels));
    ASSERT_TRUE(combine && combine->hTruck);
    const strTruck& t = *combine->hTruck;
    // Light ranges depend on the part: 600 for the combine's body, 200 for wheels and hydraulics,
    // 120 for an attachment.
    EXPECT_EQ(combine->iLightRange, 600);
    EXPECT_EQ(t.hWheels[0]->iLightRange, 200);
    // The first attachment that turns with command 0 lifts the header.
    EXPECT_EQ(t.hLiftPart, t.hAttachments[0]);
    EXPECT_STREQ(t.szLiftSocket, "arm");
    ASSERT_TRUE(t.hLiftHydraulics);
    EXPECT_EQ(t.hLiftHydraulics->iLightRange, 200);
    EXPECT_EQ(t.hAttachments[0]->iLightRange, 120);
    // attachment_trolley takes the next place in the ordinary attachment array as well as its own
    // field, so it counts as attachment 1.
    EXPECT_EQ(t.hTrolleyAttachment, t.hAttachments[1]);
    // The script numbers trolley pistons from 1 and the array from 0, so trolley_piston4 lands at
    // index 3.
    EXPECT_TRUE(t.hTrolleyGate && t.hTrolleyPistons[3]);
    EXPECT_FALSE(t.hTrolleyHook);
    EXPECT_EQ(t.iTrolleyState, 1);
    // furrows_attachment counts from 1 too: the 2 in the script means index 1.
    EXPECT_EQ(t.hFurrowAttachment, t.hAttachments[1]);
    // Skinned figures have an array and a count of their own, so this part does not shift the
    // attachment indexes above.
    ASSERT_EQ(t.dwSkinAttachments, 1u);
    ASSERT_TRUE(t.hSkinAttachments[0]);
    EXPECT_EQ(t.hSkinAttachments[0]->ObjectType, OBJECT_SKINMESH);
    EXPECT_STREQ(t.szSkinAnimation[0], "drive");
    // The front hitch read on the vehicle (no front-linkage part).
    EXPECT_FLOAT_EQ(t.vFront3P.y, 1.0f);
    EXPECT_FLOAT_EQ(t.vFront3P.z, 1.0f);
    EXPECT_FLOAT_EQ(t.vFront3P.w, 1.0f);

    const int meshes = ActiveMeshes();
    const int32_t skinned = Engine.m_SkinMeshMark;
    Engine.DeleteObject(combine);
    // Ten meshes go in all. The skinned figure is not among them, since ActiveMeshes does not look
    // at its slot range; the next check covers it.
    EXPECT_EQ(ActiveMeshes(), meshes - 1 - 4 - 2 - 2 - 1);   // body, wheels, attachments, trolley parts, hydraulics
    EXPECT_LT(Engine.m_SkinMeshMark, skinned);

    // A drivable vehicle's range; a range of its own stays.
    HOBJECT tractor = Build(std::string("player_can_drive\nzaczep_front3p nowhere\ntraktor\n") + kWheels);
    ASSERT_TRUE(tractor);
    EXPECT_EQ(tractor->iLightRange, 1200);
    // An unknown socket name is logged and the vehicle is built all the same.
    EXPECT_TRUE(Logged("Can't read ZaczepFront3P socket nowhere"));
    Engine.DeleteObject(tractor);
}

TEST_F(TruckBuild, TheDriverSitsAtHisSocket)
{
    Physics.m_dwVehicleDsc = 0;
    // This vehicle stays at the origin. It is needed for the description it leaves in the table,
    // which the worker's object below finds by its model name.
    Build(kWheels);   // the description
    strObjectParams params;
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", kBody);
    // Away from the origin, so the driver's position shows that the socket is added to the
    // vehicle's place.
    params.vPosition = vm::Float3{10.0f, 0.0f, 5.0f};
    HOBJECT worker = Engine.AddObject(&params);
    ASSERT_TRUE(worker);
    // This has to be set before the vehicle is created, because the creation reads it to decide on
    // the driver figure and the active start.
    worker->bAIVehicle = 1;
    Physics.CreateTruckForObject(worker);
    ASSERT_TRUE(worker->hTruck);
    EXPECT_EQ(worker->hTruck->bParked, 0);   // a hired worker's vehicle starts active
    HOBJECT driver = worker->hTruck->hDriver;
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->ObjectType, OBJECT_SKINMESH);
    // The socket kierowca is 0.3 -0.5 1.6, read as sideways, forward, up. From (10, 0, 5) that
    // gives x 10.3, y 1.6 and z 5 - 0.5 = 4.5.
    EXPECT_NEAR(driver->vPosition.x, 10.3f, 1e-4f);
    EXPECT_NEAR(driver->vPosition.y, 1.6f, 1e-4f);
    EXPECT_NEAR(driver->vPosition.z, 4.5f, 1e-4f);
    // The object's slot number makes the driver's name distinct from that of other drivers.
    const std::string name = "kierowca" + std::to_string(driver->iSlot);
    EXPECT_STREQ(driver->szName, name.c_str());
    EXPECT_TRUE(Logged(name + " stworzony"));
    // The number modulo 3 picks the figure; the old one goes.
    Physics.AddDriverFigure(5, worker);
    // The figure was replaced, so the handle is read anew from the vehicle; the local driver still
    // refers to the old one.
    ASSERT_TRUE(worker->hTruck->hDriver);
    int figures = 0;
    // Counting the whole skinned range shows that the old figure was really removed and not merely
    // unlinked.
    for (int32_t i = FIRST_SKINMESH; i < Engine.m_SkinMeshMark; ++i)
        figures += Engine.m_hObjects[i].bActive ? 1 : 0;
    EXPECT_EQ(figures, 1);
    // 5 modulo 3 is 2, and the folders count from 1, hence driver3.
    EXPECT_STREQ(worker->hTruck->hDriver->szFileName, "models\\postacie\\kierowcy\\driver3\\driver3.x");
    // A negative number gives no new choice: the figure already chosen, driver3, is kept.
    Physics.AddDriverFigure(-1, worker);
    EXPECT_STREQ(worker->hTruck->hDriver->szFileName, "models\\postacie\\kierowcy\\driver3\\driver3.x");
    const int32_t skinned = Engine.m_SkinMeshMark;
    Engine.DeleteObject(worker);
    EXPECT_LT(Engine.m_SkinMeshMark, skinned);
}

TEST_F(TruckBuild, AGuestLeavesTheGameMadeVehiclesToTheHost)
{
    Physics.m_dwVehicleDsc = 0;
    // Builds a vehicle for its description, so that a missing description cannot be why the
    // guest's object gets none.
    Build(kWheels);
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host);
        HOBJECT object = Add(kBody, {0.0f, 0.0f, 0.0f});
        // The flag marks the object as made by the game; together with the multiplayer flags below
        // it decides who may build the vehicle.
        object->bGenerated = 1;
        Multi.m_bMultiOn = 1;
        Multi.m_bHost = host ? 1 : 0;
        Physics.CreateTruckForObject(object);
        // The global multiplayer flags are switched off before anything is checked or deleted, so
        // the rest of the test and later tests run in single-player state.
        Multi.m_bMultiOn = 0;
        Multi.m_bHost = 0;
        EXPECT_EQ(object->hTruck != nullptr, host);
        // A guest does not just skip the vehicle: its own object is marked for deletion as well.
        EXPECT_EQ(object->bDeleteMe, host ? 0 : 1);
        Engine.DeleteObject(object);
    }
}

TEST_F(TruckBuild, AttachmentBodiesWallsAndHooks)
{
    // One hook has a good socket and the upper one a bad name, so both outcomes are seen on the
    // same vehicle.
    HOBJECT trailer = Build(std::string("przyczepa\nbale\nhak hak\nhak_gorny nowhere\n") + kWheels);
    ASSERT_TRUE(trailer && trailer->hTruck);
    const strTruck& t = *trailer->hTruck;
    EXPECT_TRUE(t.Walls[0].pBody && t.Walls[1].pBody && t.Walls[0].pJoint && t.Walls[1].pJoint);
    // Walls of mass 40, half extents (1.7, 0.6, 0.12), 1.0 above "phys0"
    // (-1, 1, 0) and "phys1" (1, 1, 0).
    for (int i = 0; i < 2; ++i) {
        strBodyInfo wall;
        ASSERT_TRUE(GetBodyInfo(t.Walls[i].pBody, &wall));
        EXPECT_EQ(wall.hUser, trailer);
        EXPECT_FLOAT_EQ(wall.fMass, 40.0f);
        EXPECT_FLOAT_EQ(wall.vHalfExtents.x, 1.7f);
        EXPECT_FLOAT_EQ(wall.vHalfExtents.y, 0.6f);
        EXPECT_FLOAT_EQ(wall.vHalfExtents.z, 0.12f);
        // The solid box formula again with full sides 1.2 and 0.24: 40 / 12 x (1.44 + 0.0576),
        // about 4.99. Unlike the chassis, a wall uses its plain mass without the factor 1.5.
        EXPECT_NEAR(wall.vInertia.x, 40.0f / 12.0f * (1.2f * 1.2f + 0.24f * 0.24f), 1e-4f);
        EXPECT_NEAR(wall.vPosition.x, i == 0 ? -1.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(wall.vPosition.y, 2.0f, 1e-5f);
        EXPECT_NEAR(wall.vPosition.z, 0.0f, 1e-5f);
        // Joined to the chassis at the wall's place in the chassis' space:
        // moves 0.1 and turns 0.01 each way, 180 iterations, no collisions.
        strJointInfo joint;
        ASSERT_TRUE(GetJointInfo(t.Walls[i].pJoint, &joint));
        // The chassis is body A of the joint, so frame A is in the chassis' space. With the
        // trailer at the origin its numbers equal the wall's world position.
        EXPECT_EQ(joint.hUserA, trailer);
        EXPECT_NEAR(joint.vFrameA.x, i == 0 ? -1.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(joint.vFrameA.y, 2.0f, 1e-5f);
        const struct {
            vm::Float3 limits;
            float expected;
        } limits[] = {{joint.vLinearLower, -0.1f}, {joint.vLinearUpper, 0.1f}, {joint.vAngularLower, -0.01f},
                      {joint.vAngularUpper, 0.01f}};
        // Each limit is the same on all three axes, so one number per row is enough.
        for (const auto& l : limits) {
            EXPECT_FLOAT_EQ(l.limits.x, l.expected);
            EXPECT_FLOAT_EQ(l.limits.y, l.expected);
            EXPECT_FLOAT_EQ(l.limits.z, l.expected);
        }
        EXPECT_EQ(joint.iSolverIterations, 180);
        EXPECT_TRUE(joint.bNoCollision);
    }
    EXPECT_EQ(t.Hak.bOn, 1);
    EXPECT_FLOAT_EQ(t.Hak.vLocal.z, -2.0f);
    EXPECT_FLOAT_EQ(t.Hak.vLocal.y, 0.5f);
    // A hook socket that cannot be read is logged with the object's name, and the trailer and its
    // other hook are kept.
    EXPECT_TRUE(Logged(std::string("Can't read hak gorny socket nowhere for ") + trailer->szName));
    Engine.DeleteObject(trailer);

    // The second attachment hangs on the first, which has no body: no joint.
    HOBJECT vehicle = Build("attachment models\\a1.x arm\nattachment_physics models\\a2.x arm 1\n"
                            "attachment_physics models\\a3.x arm\nattachment_physics_full models\\a4.x arm\n");
    ASSERT_TRUE(vehicle && vehicle->hTruck);
    const strTruck& v = *vehicle->hTruck;
    // Attachments with and without a body share one count and one numbering.
    EXPECT_EQ(v.dwAttachments, 4u);
    // Bodies of mass 2: the unit model's box x 0.2 per half extent, x 0.5 full.
    for (int i = 1; i < 4; ++i) {
        // Bodies are kept in an array parallel to the attachments. Index 0 is left out because the
        // first attachment was described without physics.
        strBodyInfo body;
        ASSERT_TRUE(GetBodyInfo(v.AttachmentBodies[i].pBody, &body));
        EXPECT_FLOAT_EQ(body.fMass, 2.0f) << i;
        EXPECT_FLOAT_EQ(body.vHalfExtents.x, i == 3 ? 0.5f : 0.2f) << i;
        EXPECT_FLOAT_EQ(body.vHalfExtents.y, i == 3 ? 0.5f : 0.2f) << i;
        EXPECT_EQ(body.hUser, v.hAttachments[i]) << i;
    }
    // Joints lock every axis but a wobbly part's turn about x (-0.1..0.1);
    // 160 iterations, no collisions between the two bodies.
    HOBJECT wobbly = Build("attachment_physics models\\a1.x arm\nwobbly\nattachment_physics models\\a2.x arm\n");
    // A wobbly line applies to the attachment that follows it, so index 0 is rigid and index 1 may
    // turn.
    ASSERT_TRUE(wobbly && wobbly->hTruck);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        strJointInfo joint;
        ASSERT_TRUE(GetJointInfo(wobbly->hTruck->AttachmentBodies[i].pJoint, &joint));
        EXPECT_EQ(joint.hUserA, wobbly);
        for (const vm::Float3& v : {joint.vLinearLower, joint.vLinearUpper}) {
            // Equal lower and upper limits lock an axis in Bullet's six-degree joint, so zeros
            // here mean that the part cannot shift.
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.y, 0.0f);
            EXPECT_EQ(v.z, 0.0f);
        }
        EXPECT_FLOAT_EQ(joint.vAngularLower.x, i == 1 ? -0.1f : 0.0f);
        EXPECT_FLOAT_EQ(joint.vAngularUpper.x, i == 1 ? 0.1f : 0.0f);
        EXPECT_EQ(joint.vAngularLower.y + joint.vAngularUpper.y + joint.vAngularLower.z + joint.vAngularUpper.z, 0.0f);
        EXPECT_EQ(joint.iSolverIterations, 160);
        EXPECT_TRUE(joint.bNoCollision);
    }
    EXPECT_TRUE(v.AttachmentBodies[1].pBody);
    // The final 1 on that line names the first attachment as parent, counting from 1. The body is
    // still made, but without a joint to hold it.
    EXPECT_FALSE(v.AttachmentBodies[1].pJoint);
    EXPECT_TRUE(Logged("Error! Attachment physics - no parent attachment physics for constraint!"));
    // The log counts from 1: attachment #2 is index 1.
    EXPECT_TRUE(Logged(std::string("object ") + vehicle->szName + " attachment #2"));
    EXPECT_TRUE(v.AttachmentBodies[2].pBody && v.AttachmentBodies[2].pJoint);
    // The part's name is made of the vehicle's name in the description, "Fixture", and the
    // attachment's index from 0.
    EXPECT_STREQ(v.hAttachments[0]->szName, "Fixture_att0");
}

TEST_F(TruckBuild, WheelControlsFromTheDriversInputs)
{
    struct strCase {
        const char* what;
        std::string lines;
        bool driven;
        bool playersStanding;
        float throttle, steering, brake;
        // Index 0 is the engine force, 1 the brake and 2 the steering, in the order they are
        // compared below.
        float front[3];   // engine force, brake, steering of a front wheel
        float rear[3];
    };
    // The factors can be read from the driven rows: throttle 100 gives 55 (x 0.55), brake 5 gives
    // 3 (x 0.6), and soft suspension turns 10 into 1.5 (x 0.15). Undriven wheels ignore the inputs
    // and brake at 10, but a trailer keeps the 40 it was built with. The player's standing vehicle
    // drops its brake to 0 despite an input of 10. Tight turning steers the rear wheels too.
    const strCase cases[] = {
        {"undriven", kWheels, false, false, 100, 0.5f, 5, {0, 10, 0}, {0, 10, 0}},
        {"an undriven trailer keeps its controls", std::string("przyczepa\n") + kWheels, false, false, 0, 0, 0,
         {0, 40, 0}, {0, 40, 0}},
        {"driven", kWheels, true, false, 100, 0.5f, 5, {55, 3, 0.5f}, {55, 3, 0}},
        {"soft suspension brakes a quarter", std::string("soften_suspension1\n") + kWheels, true, false, 0, 0, 10,
         {0, 1.5f, 0}, {0, 1.5f, 0}},
        {"the player's vehicle standing", kWheels, true, true, 0.1f, 0, 10, {0.055f, 0, 0}, {0.055f, 0, 0}},
        {"combine 4 holds", std::string("kombajn\nkombajn_id 4\n") + kWheels, true, false, 0, 0, 0, {0, 120, 0},
         {0, 120, 0}},
        {"reversed wheels", std::string("reverse_wheels\n") + kWheels, true, false, 0, 0.3f, 0, {0, 0, -0.3f},
         {0, 0, 0}},
        {"tight turn", std::string("tight_wheel_turn\nreverse_wheels\n") + kWheels, true, false, 0, 0.3f, 0,
         {0, 0, -0.3f}, {0, 0, -0.3f}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT object = Build(c.lines);
        ASSERT_TRUE(object && object->hTruck);
        strTruck& t = *object->hTruck;
        // A newly built vehicle counts as undriven, and this call is what lets the inputs reach
        // the wheels.
        if (c.driven)
            Physics.ReleaseTruckControls(object);
        // Set or cleared for each case, because the standing rule depends on the vehicle being the
        // player's.
        Player.m_hObject = c.playersStanding ? object : nullptr;
        t.fThrottle = c.throttle;
        t.fSteering = c.steering;
        t.fBrake = c.brake;
        Physics.UpdateTruckDriving(object);
        // Wheels 0 and 2 stand for the front and the rear pair.
        for (int i : {0, 2}) {
            strTruckWheelInfo w;
            ASSERT_TRUE(GetTruckWheelInfo(&t, i, &w));
            const float* expected = i == 0 ? c.front : c.rear;
            EXPECT_NEAR(w.fEngineForce, expected[0], 1e-4f) << i;
            EXPECT_NEAR(w.fBrake, expected[1], 1e-4f) << i;
            EXPECT_NEAR(w.fSteering, expected[2], 1e-4f) << i;
        }
        // The input fields are checked for the driven cases alone, as those are the ones whose
        // inputs are applied to the wheels.
        if (c.driven) {
            // The inputs are used once; the smoothed steering follows at 4 a second.
            EXPECT_EQ(t.fThrottle, 0.0f);
            EXPECT_EQ(t.fSteering, 0.0f);
            EXPECT_EQ(t.fBrake, 0.0f);
            // The wheels get the full steering at once, and just the smoothed value is limited.
            // With a frame of 0.01 s, an input of 0.5 would give 0.04 after one update.
            EXPECT_NEAR(t.fSmoothSteering, std::min(c.steering, 4.0f * Engine.m_FrameTime), 1e-6f);
        }
        // Cleared before the deletion so that the player does not keep pointing at a deleted
        // object.
        Player.m_hObject = nullptr;
        Engine.DeleteObject(object);
    }
}

TEST_F(TruckBuild, FreezingAParkedChainAndRestoringIt)
{
    HOBJECT tractor = Build(std::string("player_can_drive\nMass 1500\n") + kWheels);
    // The trailer has walls and an attachment body, so freezing has more to reach than the two
    // chassis.
    HOBJECT trailer =
        Build(std::string("przyczepa\nbale\nMass 700\nattachment_physics models\\a1.x arm\n") + kWheels, kBody2);
    ASSERT_TRUE(tractor && trailer && tractor->hTruck && trailer->hTruck);
    strTruck& front = *tractor->hTruck;
    strTruck& back = *trailer->hTruck;
    front.hRearPartner = trailer;
    back.hFrontPartner = tractor;
    EXPECT_TRUE(Physics.CanFreezeTruck(tractor));
    // Called on the front vehicle; the trailer has to be reached through the partner link.
    Physics.FreezeTruck(tractor);
    EXPECT_EQ(front.bFrozen, 1);
    EXPECT_EQ(back.bFrozen, 1);
    // A vehicle that is already frozen does not qualify for freezing again.
    EXPECT_FALSE(Physics.CanFreezeTruck(trailer));
    strBodyInfo info;
    for (btRigidBody* body : {front.m_carChassis, back.m_carChassis, back.Walls[0].pBody, back.AttachmentBodies[0].pBody}) {
        ASSERT_TRUE(GetBodyInfo(body, &info));
        // Mass 0 together with bit 1 of the collision flags, CF_STATIC_OBJECT, makes a body static
        // in Bullet. Both have to be undone when the vehicle is restored.
        EXPECT_EQ(info.fMass, 0.0f);
        EXPECT_TRUE(info.iCollisionFlags & 1);
    }
    // Restoring either restores both.
    Physics.RestoreTruckMass(trailer);
    EXPECT_EQ(front.bFrozen, 0);
    EXPECT_EQ(back.bFrozen, 0);
    EXPECT_EQ(back.dwAwakeCounter, 30u);
    ASSERT_TRUE(GetBodyInfo(front.m_carChassis, &info));
    EXPECT_FLOAT_EQ(info.fMass, 1500.0f);
    EXPECT_FALSE(info.iCollisionFlags & 1);
    ASSERT_TRUE(GetBodyInfo(back.AttachmentBodies[0].pBody, &info));
    // Restoring sets its own masses for the smaller bodies: 20 for an attachment and 80 for a
    // wall, where building gives 2 and 40. The chassis gets back the mass of its description.
    EXPECT_FLOAT_EQ(info.fMass, 20.0f);
    ASSERT_TRUE(GetBodyInfo(back.Walls[1].pBody, &info));
    EXPECT_FLOAT_EQ(info.fMass, 80.0f);

    Physics.UnlockAllTractors();
    // Both vehicles become owned, the trailer as well as the tractor.
    EXPECT_EQ(front.bOwned + back.bOwned, 2);

    // A sprayer in the middle of folding is never frozen.
    HOBJECT sprayer = Build(std::string("sprayer\n") + kWheels);
    ASSERT_TRUE(sprayer && sprayer->hTruck);
    // States 0 and 2 are the two ends of the fold and allow freezing; 1 and 3 are the movements
    // between them.
    for (const int32_t state : {0, 1, 2, 3}) {
        sprayer->hTruck->FoldState = state;
        EXPECT_EQ(Physics.CanFreezeTruck(sprayer), state == 0 || state == 2) << state;
    }
}

TEST_F(TruckBuild, TheListIsRebuiltOnItsTimer)
{
    HOBJECT a = Build(kWheels);
    ASSERT_TRUE(a && a->hTruck);
    EXPECT_EQ(Physics.m_dwTrucks, 1u);
    // The bounds follow from the timer's formula, 0.5 plus up to half a second of random time.
    EXPECT_GE(Physics.m_fTruckListTimer, 0.5f);
    EXPECT_LE(Physics.m_fTruckListTimer, 1.0f);
    // A bare record joins at the next rebuild, not before.
    HOBJECT b = Add(kBody, {10.0f, 0.0f, 0.0f});
    // The record is attached directly, bypassing CreateTruckForObject, so nothing but a rebuild of
    // the list can find it.
    b->hTruck = new strTruck();
    // The timer holds at least 0.5, so a step of 0.01 cannot run it out.
    Physics.m_fDt = 0.01f;
    Physics.RebuildTruckList();
    EXPECT_EQ(Physics.m_dwTrucks, 1u);
    // The timer holds at most 0.99 by now, so a whole second is sure to end it.
    Physics.m_fDt = 1.0f;
    Physics.RebuildTruckList();
    EXPECT_EQ(Physics.m_dwTrucks, 2u);
    EXPECT_EQ(Physics.m_hTrucks[1], b);
}

// Parking and waking values, a push at the centre of mass, and the list's
// timer: 0.5 + 0.5 x r / 32768 from the game's generator (seed 12345 gives
// r = 7584 first), rebuilt every frame in a world's first 50 frames.
TEST_F(TruckBuild, ParkingWakingPushingAndTheListTimer)
{
    HOBJECT tractor = Build(std::string("player_can_drive\nMass 1500\n") + kWheels);
    ASSERT_TRUE(tractor && tractor->hTruck);
    strTruck& t = *tractor->hTruck;
    struct strParkCase {
        bool park;
        float linear, angular, friction;
    };
    // Activated first and parked second, so that each call really changes the state left by
    // building or by the previous case.
    for (const strParkCase& c : {strParkCase{false, 0.001f, 0.001f, 0.12f}, strParkCase{true, 0.9f, 0.9f, 10.0f}}) {
        SCOPED_TRACE(c.park);
        // A value other than zero shows the difference: parking restarts the time at 0, activating
        // leaves the 3 alone.
        t.fParkedTime = 3.0f;
        Physics.SetTruckActive(tractor, &Physics, c.park);
        // ASSERT macros return without a value and so cannot be used in a lambda that returns one,
        // hence the EXPECT inside.
        const strBodyInfo chassis = [&] {
            strBodyInfo info;
            EXPECT_TRUE(GetBodyInfo(t.m_carChassis, &info));
            return info;
        }();
        EXPECT_FLOAT_EQ(chassis.fLinearDamping, c.linear);
        EXPECT_FLOAT_EQ(chassis.fAngularDamping, c.angular);
        EXPECT_FLOAT_EQ(chassis.fFriction, c.friction);
        EXPECT_EQ(t.bParked, c.park ? 1 : 0);
        EXPECT_FLOAT_EQ(t.fParkedTime, c.park ? 0.0f : 3.0f);
    }

    // Woken: never sleeps, 1.2 down at the centre; a push likewise.
    Physics.WakeTruck(tractor);
    strBodyInfo chassis;
    ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
    EXPECT_EQ(chassis.iActivationState, 4);
    // The downward 1.2 is an impulse, so the speed it gives is divided by the mass: 1.2 / 1500 =
    // 0.0008.
    EXPECT_FLOAT_EQ(chassis.vLinearVelocity.y, -1.2f / 1500.0f);
    const vm::Float3 push{0.0f, 0.0f, 3.0f};
    Physics.PushVehicle(tractor, &push);
    ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
    // The push is an impulse as well: 3 / 1500 = 0.002 along z.
    EXPECT_FLOAT_EQ(chassis.vLinearVelocity.z, 3.0f / 1500.0f);
    // An impulse through the centre of mass causes no turning; one applied elsewhere would show up
    // here.
    EXPECT_FLOAT_EQ(chassis.vAngularVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(chassis.vAngularVelocity.y, 0.0f);

    FixRandomSeed(12345);
    // Past the first 50 frames, so that the timer and not the frame count decides about a rebuild.
    MainGame.m_StartupFrames = 100;
    // An expired timer makes the next call rebuild the list and draw a new time.
    Physics.m_fTruckListTimer = 0.0f;
    Physics.m_fDt = 0.01f;
    Physics.RebuildTruckList();
    // 0.5 + 0.5 x 7584 / 32768 is about 0.6157 s. The value shows that the rebuild took the first
    // draw after seeding.
    EXPECT_FLOAT_EQ(Physics.m_fTruckListTimer, 0.5f + 0.5f * 7584.0f / 32768.0f);
    HOBJECT bare = Add(kBody2, {10.0f, 0.0f, 0.0f});
    bare->hTruck = new strTruck();
    Physics.RebuildTruckList();
    EXPECT_EQ(Physics.m_dwTrucks, 1u);
    // No rebuild this time: the timer just loses the step, from about 0.6157 to 0.6057, and the
    // bare record is still not listed.
    EXPECT_FLOAT_EQ(Physics.m_fTruckListTimer, 0.5f + 0.5f * 7584.0f / 32768.0f - 0.01f);
    // The last frame number that still rebuilds on every call, even though the timer has not run
    // out.
    MainGame.m_StartupFrames = 49;
    FixRandomSeed(12345);   // the bare record's object took a draw for its identity
    Physics.RebuildTruckList();
    EXPECT_EQ(Physics.m_dwTrucks, 2u);
    EXPECT_FLOAT_EQ(Physics.m_fTruckListTimer, 0.5f + 0.5f * 7584.0f / 32768.0f);
}

// The step freezes a parked vehicle once its parked time passes 15 s in a
// world's first 300 frames, 2 s afterwards.
TEST_F(TruckBuild, TheStepFreezesAParkedVehicleAfterItsTime)
{
    struct strCase {
        uint32_t frames;
        float parked;   // before a step of 0.01 s
        bool frozen;
    };
    // The pairs lie just either side of each limit once the step of 0.01 is added: 14.995 and
    // 15.005 around 15 s, 1.995 and 2.005 around 2 s. Frames 299 and 300 mark where the limit
    // changes.
    const strCase cases[] = {
        {299, 14.985f, false}, {299, 14.995f, true}, {300, 1.985f, false}, {300, 1.995f, true},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, parked " + std::to_string(c.parked));
        HOBJECT tractor = Build(std::string("player_can_drive\n") + kWheels);
        ASSERT_TRUE(tractor && tractor->hTruck);
        strTruck& t = *tractor->hTruck;
        ASSERT_EQ(t.bParked, 1);
        // Zeroed in every case, so that the cases differ in nothing but the frame number and the
        // parked time.
        t.dwAwakeCounter = 0;
        t.fParkedTime = c.parked;
        MainGame.m_StartupFrames = c.frames;
        Run(0.01f);
        EXPECT_EQ(t.bFrozen, c.frozen ? 1 : 0);
        Engine.DeleteObject(tractor);
    }
    // MainGame outlives the test, so the frame count is put back past the startup period.
    MainGame.m_StartupFrames = 100;
}

// The sample tractor on a flat ground: taken, woken and driven.
TEST_F(TruckBuild, TheSampleTractorDrivesSteersAndStops)
{
    AddGround(200.0f);
    // The sample's meshes are boxes too, set up before its description is read and the vehicle is
    // built.
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}});
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}});
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}});
    Physics.ReadVehicleScripts();

    // Builds a fresh tractor at the same spot, drives it 500 frames at full throttle with a fixed
    // steering, and reports where it ended and how upright it is. The caller must delete the
    // tractor before the next run, which starts in the same place.
    auto drive = [&](float steering, vm::Float3* end, float* up) {
        HOBJECT tractor = Add("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {0.0f, 0.05f, 0.0f});
        // Here the vehicle is made by finishing the object and not by a direct call to
        // CreateTruckForObject, as the check below confirms.
        FinalizeObject(tractor);
        // A lambda with a return value cannot use ASSERT, so the failure is recorded here and null
        // is returned for the caller's ASSERT to stop on.
        EXPECT_TRUE(tractor->hTruck);
        if (!tractor->hTruck)
            return static_cast<HOBJECT>(nullptr);
        // All three calls are needed before driving: the controls are opened, the parked friction
        // and damping are taken off, and the body is kept from sleeping.
        Physics.ReleaseTruckControls(tractor);
        Physics.SetTruckActive(tractor, &Physics, false);
        Physics.WakeTruck(tractor);
        Engine.m_FrameTime = 0.01f;
        for (int frame = 0; frame < 500; ++frame) {
            // The inputs are set again in each frame because UpdateTruckDriving clears them once
            // used.
            tractor->hTruck->fThrottle = 2000.0f;
            tractor->hTruck->fSteering = steering;
            Physics.UpdateTruckDriving(tractor);
            Physics.Update();
        }
        *end = tractor->vPosition;
        strBodyInfo info;
        GetBodyInfo(tractor->hTruck->m_carChassis, &info);
        // For a unit quaternion, 1 - 2(x² + z²) is the height of the turned up axis: 1 when
        // upright, 0 when lying on its side.
        const vm::Float4 q = info.qRotation;
        *up = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);   // the y of its up axis
        return tractor;
    };

    vm::Float3 end{};
    float up = 0.0f;
    HOBJECT straight = drive(0.0f, &end, &up);
    ASSERT_TRUE(straight);
    EXPECT_GE(end.z, 10.0f);
    // 0.9 allows a tilt of about 26 degrees, so a tractor that tipped over fails.
    EXPECT_GT(up, 0.9f);
    // Braking stops it.
    for (int frame = 0; frame < 400; ++frame) {
        straight->hTruck->fBrake = 200.0f;
        Physics.UpdateTruckDriving(straight);
        Physics.Update();
    }
    // The position is noted after 400 braked frames, and another 100 must not move it by more than
    // 0.05. This catches slow creeping that a single look would miss.
    const vm::Float3 stopped = straight->vPosition;
    for (int frame = 0; frame < 100; ++frame) {
        straight->hTruck->fBrake = 200.0f;
        Physics.UpdateTruckDriving(straight);
        Physics.Update();
    }
    EXPECT_NEAR(straight->vPosition.z, stopped.z, 0.05f);
    Engine.DeleteObject(straight);

    vm::Float3 left{};
    vm::Float3 right{};
    HOBJECT turned = drive(0.3f, &left, &up);
    ASSERT_TRUE(turned);
    Engine.DeleteObject(turned);
    ASSERT_TRUE(drive(-0.3f, &right, &up));
    EXPECT_GT(std::fabs(left.x), 1.0f);
    EXPECT_GT(std::fabs(right.x), 1.0f);
    // The product is negative when the two runs end on opposite sides. It does not settle which
    // sign steers which way.
    EXPECT_LT(left.x * right.x, 0.0f);
}

// The sample tractor frozen while it still rolls: it keeps no motion, so
// that standing it reports no speed (the driver's brake and climbing out
// read it) and, given its mass back, it starts from rest.
TEST_F(TruckBuild, AVehicleFrozenWhileRollingStandsStill)
{
    AddGround(200.0f);
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}});
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}});
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}});
    Physics.ReadVehicleScripts();
    HOBJECT tractor = Add("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {0.0f, 0.05f, 0.0f});
    FinalizeObject(tractor);
    ASSERT_TRUE(tractor->hTruck);
    strTruck& t = *tractor->hTruck;
    Physics.ReleaseTruckControls(tractor);
    Physics.SetTruckActive(tractor, &Physics, false);
    Physics.WakeTruck(tractor);
    Engine.m_FrameTime = 0.01f;
    for (int frame = 0; frame < 200; ++frame) {
        t.fThrottle = 2000.0f;
        Physics.UpdateTruckDriving(tractor);
        Physics.Update();
    }
    // The tractor must really be rolling here, or the zero speeds after freezing would prove
    // nothing.
    ASSERT_GT(Physics.GetSpeedMs(tractor), 0.5f);

    t.fThrottle = 0.0f;
    Physics.FreezeTruck(tractor);
    ASSERT_EQ(t.bFrozen, 1);
    strBodyInfo info;
    ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &info));
    // Compared with exact zero, because freezing has to clear the velocities and not just damp
    // them.
    EXPECT_EQ(info.vLinearVelocity.x, 0.0f);
    EXPECT_EQ(info.vLinearVelocity.y, 0.0f);
    EXPECT_EQ(info.vLinearVelocity.z, 0.0f);
    EXPECT_EQ(info.vAngularVelocity.x, 0.0f);
    EXPECT_EQ(info.vAngularVelocity.y, 0.0f);
    EXPECT_EQ(info.vAngularVelocity.z, 0.0f);
    const vm::Float3 frozenAt = tractor->vPosition;
    // A few steps show that the frozen body neither moves nor picks up speed while the simulation
    // goes on.
    for (int frame = 0; frame < 10; ++frame)
        Physics.Update();
    EXPECT_EQ(Physics.GetSpeedMs(tractor), 0.0f);
    EXPECT_EQ(tractor->vPosition.z, frozenAt.z);

    // With its mass back the body can move again, so any speed kept from before the freeze would
    // show in the one braked frame that follows.
    Physics.RestoreTruckMass(tractor);
    t.fBrake = 200.0f;
    Physics.UpdateTruckDriving(tractor);
    Physics.Update();
    EXPECT_LT(std::fabs(Physics.GetSpeedMs(tractor)), 0.1f);
    Engine.DeleteObject(tractor);
}

} // namespace
