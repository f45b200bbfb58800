// What hangs on a hitched vehicle, on fixture vehicles built from box
// meshes: a drawbar trailer's drawbar object and thill posed every frame
// from the drawbar body and the sockets, hidden and shown with the vehicle;
// the quests' questions and the camera ray's filter on real hitches; the
// field work's tool-in-ground byte cleared when a rear hitch is broken; and
// the standing-at-home byte of a finished vehicle.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "core/engine/StandInCalls.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleQueries.h"

#include <algorithm>
#include <vector>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    // Tractor: hook (0, 0.5, -2.2), three-point (0, 0.4, -2.3), thill
    // socket (0, 0.8, 0.4); "models\p_tractor2.x" lacks the thill socket.
    {"models\\p_tractor.x", "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\nsocket f3p 0 2.2 0.6\r\n"
                            "socket ts 0 0.4 0.8\r\n"},
    {"models\\p_tractor2.x", "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\nsocket f3p 0 2.2 0.6\r\n"},
    // Trailer: hook (0, 0.7, 2.5), drawbar socket (0, 0.6, 2.1).
    {"models\\p_trailer.x", "socket hak 0 2.5 0.7\r\nsocket zs 0 2.1 0.6\r\nsocket z3p 0 1.5 0.3\r\n"
                            "socket f3p 0 -1.2 0.5\r\n"},
    // Drawbar: trailer end (0, 0, -1), tractor end (0, 0.1, 1.2), thill
    // base (0, 0.2, 0.5).
    {"models\\p_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\nsocket tb 0 0.5 0.2\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\p_wheel.x hak 1\nrear_wheel models\\p_wheel.x hak 1\n";

const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\p_tractor.x\ntraktor\nMass 3000\nhak hak\nzaczep3p z3p\nzaczep_front3p f3p\n"},
    {"Ciagnik2", "prefab models\\p_tractor2.x\ntraktor\nMass 3000\nhak hak\n"},
    {"Kombajn", "prefab models\\p_combine.x\nkombajn\nMass 6000\nhak hak\n"},
    {"Dyszel", "prefab models\\p_trailer.x\nprzyczepa\ngrain\nMass 2000\nhak hak\n"
               "zaczep models\\p_drawbar.x zs tp tt\nthill models\\p_thill.x tb ts\n"},
    {"BezPodstawy", "prefab models\\p_nobase.x\nprzyczepa\nMass 2000\nhak hak\n"
                    "zaczep models\\p_drawbar.x zs tp tt\nthill models\\p_thill.x tx ts\n"},
    {"Przyczepa", "prefab models\\p_plain.x\nprzyczepa\nMass 1000\nhak hak\n"},
    {"Zlamana", "prefab models\\p_broken.x\nprzyczepa\nMass 1000\nhak hak\n"
                "zaczep models\\missing_bar.x zs tp tt\n"},
    {"Plug", "prefab models\\p_plough.x\nprzyczepa\nplug\nMass 400\nzaczep3p z3p\n"},
    {"Przod", "prefab models\\p_front.x\nprzyczepa\nfront3p\nMass 300\nzaczep_front3p f3p\n"},
};

strOrientation Yaw(float angle)
{
    strOrientation o;
    InitOrientation(&o);
    SetOrientationEuler(&o, angle, 0.0f, 0.0f);
    return o;
}

class HitchedParts : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Multi.m_bMultiOn = 0;
        ClearStandInCalls();
        meshes().SetBox("models\\p_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::vector<std::pair<const char*, const char*>> sockets(std::begin(kSocketFiles), std::end(kSocketFiles));
        sockets.emplace_back("models\\p_combine.x", kSocketFiles[0].second);
        for (const char* body : {"models\\p_nobase.x", "models\\p_plain.x", "models\\p_broken.x",
                                 "models\\p_plough.x", "models\\p_front.x"})
            sockets.emplace_back(body, kSocketFiles[2].second);
        LoadSocketFiles("parts", sockets);
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + kWheels;
        LoadFixtureVehicles("parts.txt", script);
    }
    void TearDown() override
    {
        Player.m_hObject = nullptr;
        Player.m_hHome = nullptr;
        ClearStandInCalls();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // The named fixture vehicle built at the place, turned about the
    // vertical axis (its drawbar is built at that pose).
    static HOBJECT Vehicle(const char* name, vm::Float3 at, float yaw = 0.0f)
    {
        for (uint32_t i = 0; i < Physics.m_dwVehicleDsc; ++i) {
            if (std::strcmp(Physics.m_VehicleDsc[i].name, name) != 0)
                continue;
            strObjectParams params;
            params.iFlags = static_cast<int32_t>(OBJECT_DEFAULT_FLAGS);
            params.vPosition = at;
            params.Orientation = Yaw(yaw);
            std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", Physics.m_VehicleDsc[i].prefab);
            HOBJECT object = Engine.AddObject(&params);
            Physics.CreateTruckForObject(object);
            EXPECT_TRUE(object && object->hTruck) << name;
            if (object)
                std::snprintf(object->szName, sizeof(object->szName), "%s", name);
            return object;
        }
        ADD_FAILURE() << "no fixture " << name;
        return nullptr;
    }

    static std::vector<HOBJECT> Parts(HOBJECT vehicle)
    {
        static std::vector<HOBJECT> seen;
        seen.clear();
        ForEachVehiclePart(vehicle, [](HOBJECT part) { seen.push_back(part); });
        return seen;
    }
};

void ExpectVector(const vm::Float3& got, vm::Float3 want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// The drawbar object goes back to its body wherever it was moved, the
// drawbar's tractor end is read from it, both take the trailer's dirt and
// wear, and the thill sits at its base
// socket, turned towards the hitched tractor's thill socket. By hand, for a
// trailer at (0, 0, 0) turned half round (local (x, y, z) is world
// (-x, y, -z)): drawbar object at -(zs - tp) = (0, 0.6, -3.1) facing -z;
// tractor end (0, 0.7, -4.3); thill base (0, 0.8, -3.6). The tractor at
// (3, 0, -8) unturned has its thill socket at (3, 0.8, -7.6): the thill
// points along (3, 0, -4) / 5 = (0.6, 0, -0.8); without that socket, at the
// tractor's position, along (3, -0.8, -4.4).
TEST_F(HitchedParts, ThillPosedBetweenTheSockets)
{
    struct strCase {
        const char* what;
        const char* trailer;
        const char* tractor;   // hitched, or null
        vm::Float3 thillAt;
        vm::Float3 thillForward;
        const char* log;       // a line that must be logged, or null
    };
    const strCase cases[] = {
        {"alone: the socket's own turn", "Dyszel", nullptr, {0, 0.8f, -3.6f}, {0, 0, -1}, nullptr},
        {"hitched: towards the tractor", "Dyszel", "Ciagnik", {0, 0.8f, -3.6f}, {0.6f, 0, -0.8f}, nullptr},
        {"a tractor without the thill socket: towards its position", "Dyszel", "Ciagnik2", {0, 0.8f, -3.6f},
         {3.0f, -0.8f, -4.4f}, "DyszelFailed reading tractor socket ts for thill in "},
        {"no base socket: at the drawbar object", "BezPodstawy", nullptr, {0, 0.6f, -3.1f}, {0, 0, -1},
         "BezPodstawyFailed reading socket tx for thill in "},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT trailer = Vehicle(c.trailer, {0, 0, 0}, 3.14159265f);
        ASSERT_TRUE(trailer);
        strTruck& t = *trailer->hTruck;
        ASSERT_TRUE(t.btZaczep && t.m_hZaczep && t.m_hThill);
        HOBJECT tractor = c.tractor ? Vehicle(c.tractor, {3, 0, -8}) : nullptr;
        if (tractor) {
            Physics.Zaczep(tractor, trailer);
            ASSERT_EQ(t.hRearPartner, tractor);
        }
        // Moved away: the frame puts the drawbar object back at its body.
        const vm::Float3 away{40.0f, 5.0f, 40.0f};
        SetObjectPosition(&away, t.m_hZaczep, false);
        trailer->fDirt = 0.25f;
        trailer->fWear = 0.5f;
        Physics.UpdateThill(trailer);
        // Both take the trailer's dirt and wear.
        for (HOBJECT part : {t.m_hZaczep, t.m_hThill}) {
            EXPECT_FLOAT_EQ(part->fDirt, 0.25f);
            EXPECT_FLOAT_EQ(part->fWear, 0.5f);
        }
        ExpectVector(t.m_hZaczep->vPosition, {0, 0.6f, -3.1f}, "drawbar object");
        ExpectVector(t.m_hZaczep->Orientation.vForward, {0, 0, -1}, "drawbar forward");
        ExpectVector(t.vDrawbarHook, {0, 0.7f, -4.3f}, "drawbar hook");
        ExpectVector(t.m_hThill->vPosition, c.thillAt, "thill");
        const vm::Float3& f = t.m_hThill->Orientation.vForward;
        const float length = std::sqrt(c.thillForward.x * c.thillForward.x + c.thillForward.y * c.thillForward.y +
                                       c.thillForward.z * c.thillForward.z);
        ExpectVector(f, {c.thillForward.x / length, c.thillForward.y / length, c.thillForward.z / length},
                     "thill forward");
        if (c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.log;
        }
        Engine.DeleteAllObjects();
    }
}

// Without a drawbar body (none, or its prefab failed to load) only the hook
// point follows: the trailer's own hook socket, (0, 0.7, 2.5) in its space;
// a vehicle that is no trailer is left alone.
TEST_F(HitchedParts, TrailerWithoutDrawbarKeepsItsHookPoint)
{
    HOBJECT trailer = Vehicle("Przyczepa", {3, 0, -6});
    HOBJECT broken = Vehicle("Zlamana", {10, 0, -6});
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    ASSERT_TRUE(trailer && broken && tractor);
    ASSERT_EQ(broken->hTruck->btZaczep, nullptr);
    Physics.UpdateThill(trailer);
    Physics.UpdateThill(broken);
    ExpectVector(trailer->hTruck->vDrawbarHook, {3, 0.7f, -3.5f}, "the trailer's hook");
    ExpectVector(broken->hTruck->vDrawbarHook, {10, 0.7f, -3.5f}, "the hook of a trailer whose drawbar failed");
    Physics.UpdateThill(tractor);
    ExpectVector(tractor->hTruck->vDrawbarHook, {0, 0, 0}, "a tractor's is untouched");
}

// A quest hiding a drawbar trailer hides its drawbar and thill with it, and
// holds the drawbar body below with the chassis.
TEST_F(HitchedParts, DrawbarAndThillHideAndShowWithTheVehicle)
{
    HOBJECT trailer = Vehicle("Dyszel", {0, 0, 0});
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    const std::vector<HOBJECT> parts = Parts(trailer);
    EXPECT_EQ(std::count(parts.begin(), parts.end(), t.m_hZaczep), 1);
    EXPECT_EQ(std::count(parts.begin(), parts.end(), t.m_hThill), 1);
    const std::vector<HOBJECT> plain = Parts(Vehicle("Przyczepa", {6, 0, 0}));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), nullptr), 0);

    strBodyInfo bar;
    ASSERT_TRUE(GetBodyInfo(t.btZaczep, &bar));
    const float barY = bar.vPosition.y;
    Physics.TeleportBodyBelowObject(trailer);
    ASSERT_TRUE(GetBodyInfo(t.btZaczep, &bar));
    EXPECT_NEAR(bar.vPosition.y, barY - 10.0f, 1e-4f);
    EXPECT_EQ(bar.iActivationState, 5);
    Run(0.2f);
    ASSERT_TRUE(GetBodyInfo(t.btZaczep, &bar));
    EXPECT_NEAR(bar.vPosition.y, barY - 10.0f, 1e-4f);
    Physics.TeleportBodyToObject(trailer);
    ASSERT_TRUE(GetBodyInfo(t.btZaczep, &bar));
    EXPECT_NEAR(bar.vPosition.y, barY, 1e-4f);
    EXPECT_NE(bar.iActivationState, 5);
}

// The quests' questions and the camera ray's filter on real hitches: rear
// first, then front; nothing once unhitched.
TEST_F(HitchedParts, QuestQueriesAndCameraRaySeeRealHitches)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT trailer = Vehicle("Dyszel", {0, 0, -6});
    HOBJECT front = Vehicle("Przod", {0, 0, 6});
    HOBJECT combine = Vehicle("Kombajn", {10, 0, 0});
    HOBJECT crate = Add("crate.x", {20, 0, 0});
    ASSERT_TRUE(tractor && trailer && front && combine && crate);
    Player.m_hObject = tractor;

    EXPECT_EQ(GetAttachedObject(tractor), nullptr);
    EXPECT_TRUE(RayFilterExceptPlayerRig(trailer, nullptr));
    Physics.Zaczep(tractor, front);
    EXPECT_EQ(GetAttachedObject(tractor), front);
    EXPECT_EQ(GetAttachedObject(front), tractor);
    Physics.Zaczep(tractor, trailer);
    EXPECT_EQ(GetAttachedObject(tractor), trailer);   // the rear hitch first
    EXPECT_EQ(GetAttachedObject(trailer), tractor);
    EXPECT_FALSE(RayFilterExceptPlayerRig(trailer, nullptr));
    EXPECT_TRUE(RayFilterExceptPlayerRig(front, nullptr));
    Physics.DetachHitched(tractor, true);
    EXPECT_EQ(GetAttachedObject(tractor), front);
    EXPECT_TRUE(RayFilterExceptPlayerRig(trailer, nullptr));
    Physics.DetachHitched(tractor, true);
    EXPECT_EQ(GetAttachedObject(tractor), nullptr);
    EXPECT_EQ(GetAttachedObject(crate), nullptr);

    EXPECT_TRUE(IsCombineHarvester(combine));
    EXPECT_FALSE(IsCombineHarvester(tractor));
    EXPECT_FALSE(IsCombineHarvester(crate));
    combine->hTruck->CargoFill = 0.3;
    EXPECT_FLOAT_EQ(GetGrainFill(combine), 0.3f);
    EXPECT_FLOAT_EQ(GetGrainFill(crate), 0.0f);
}

// Breaking a rear hitch from either side clears the holder's tool-in-ground
// byte; a front hitch leaves it.
TEST_F(HitchedParts, ToolInGroundClearedWhenTheRearHitchBreaks)
{
    enum From { TRACTOR, IMPLEMENT };
    struct strCase {
        const char* what;
        const char* implement;
        bool threePoint;
        From from;
        uint8_t after;
    };
    const strCase cases[] = {
        {"plough, from the tractor", "Plug", true, TRACTOR, 0},
        {"plough, from the plough", "Plug", true, IMPLEMENT, 0},
        {"drawbar trailer, from the trailer", "Dyszel", false, IMPLEMENT, 0},
        {"front implement", "Przod", false, TRACTOR, 1},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
        HOBJECT implement = Vehicle(c.implement, {0, 0, -6});
        ASSERT_TRUE(tractor && implement);
        if (c.threePoint)
            Physics.Zaczep3P(tractor, implement);
        else
            Physics.Zaczep(tractor, implement);
        ASSERT_NE(GetAttachedObject(tractor), nullptr);
        tractor->hTruck->bToolInGround = 1;
        Physics.DetachHitched(c.from == TRACTOR ? tractor : implement, true);
        EXPECT_EQ(GetAttachedObject(tractor), nullptr);
        EXPECT_EQ(tractor->hTruck->bToolInGround, c.after);
        Engine.DeleteAllObjects();
    }
}

// A vehicle finished within 200 of the player's home stands at home.
TEST_F(HitchedParts, VehicleNearTheHomeStandsAtHome)
{
    HOBJECT home = Add("home.x", {0, 0, 0});
    Player.m_hHome = home;
    HOBJECT near = Vehicle("Ciagnik", {0, 0, 199.0f});
    HOBJECT far = Vehicle("Ciagnik", {0, 0, 201.0f});
    ASSERT_TRUE(near && far);
    EXPECT_EQ(near->hTruck->bAtHome, 0);
    FinalizeObject(near);
    FinalizeObject(far);
    EXPECT_EQ(near->hTruck->bAtHome, 1);
    EXPECT_EQ(far->hTruck->bAtHome, 0);
}

} // namespace
