// The hitching checks of the driving update on fixture vehicles built from
// box meshes: which trailer, three-point or front implement each check
// finds (reach, side, upright, kinds, speed windows), hitching with the
// attach command, the pauses that keep one press from unhitching again, the
// candidates that block a detach, and the HUD's hint object; a combine's
// header hitched at its lift, put on a header trolley and taken back.
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "core/engine/StandInCalls.h"
#include "core/input/CommandMgr.h"
#include "core/objects/ObjectOps.h"
#include "multiplayer/Multi.h"
#include "physics/cargo/CargoAccessors.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"

#include <cmath>
#include <string>

namespace {

using namespace physicstest;

constexpr int CMD_ATTACH = 33;
constexpr float kDt = 0.02f;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\a_tractor.x", "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\nsocket f3p 0 2.2 0.6\r\n"},
    {"models\\a_trailer.x", "socket hak 0 2.5 0.7\r\nsocket zs 0 2.1 0.6\r\nsocket z3p 0 1.5 0.3\r\n"
                            "socket f3p 0 -1.2 0.5\r\n"},
    {"models\\a_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\n"},
    {"models\\a_combineh.x", "socket hak 0 -2.2 0.5\r\nsocket lift 0 3 1\r\n"},
    {"models\\a_lift.x", "socket heder 0 0.8 -0.2\r\n"},
    {"models\\a_header.x", "socket heder 0 -0.4 0.5\r\n"},
    {"models\\a_header2.x", "socket heder 0 -0.4 0.5\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\a_wheel.x hak 1\nrear_wheel models\\a_wheel.x hak 1\n";

// Tractors and combines on the tractor body, the rest on the trailer body.
// The tractor, the trailer and the plough have lights of every kind.
const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\a_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\n"
                "zaczep3p z3p\nzaczep_front3p f3p\n"
                "swiatlo_przod f3p 1 0\nswiatlo_tyl hak 0\nswiatlo_cofania hak 0\n"},
    {"Kombajn4", "prefab models\\a_combine4.x\nkombajn\nkombajn_id 4\nplayer_can_drive\nMass 6000\nhak hak\n"},
    {"Kombajn1", "prefab models\\a_combine1.x\nkombajn\nkombajn_id 1\nplayer_can_drive\nMass 6000\nhak hak\n"},
    {"Przyczepa", "prefab models\\a_trailer.x\nprzyczepa\nMass 1000\nhak hak\n"
                  "swiatlo_przod zs 1 0\nswiatlo_tyl hak 0\nswiatlo_cofania hak 0\n"},
    {"Zboze", "prefab models\\a_grain.x\nprzyczepa\ngrain\nMass 1000\nhak hak\n"},
    {"Dyszel", "prefab models\\a_bar.x\nprzyczepa\nMass 1000\nhak hak\nzaczep models\\a_drawbar.x zs tp tt\n"},
    {"Wozek", "prefab models\\a_trolley.x\nprzyczepa\nheader_trolley\nMass 1000\nhak hak\n"},
    {"Plug", "prefab models\\a_plough.x\nprzyczepa\nplug\nMass 400\nzaczep3p z3p\n"
             "swiatlo_przod zs 1 0\nswiatlo_tyl hak 0\nswiatlo_cofania hak 0\n"},
    {"Przod", "prefab models\\a_front.x\nprzyczepa\nfront3p\nMass 300\nzaczep_front3p f3p\n"},
    // A combine with its header lift, and headers (no wheels).
    {"KombajnH", "prefab models\\a_combineh.x\nkombajn\nkombajn_id 1\nplayer_can_drive\nMass 6000\nhak hak\n"
                 "rotate_cmd0 0.5\nattachment models\\a_lift.x lift\n"},
    {"Heder", "prefab models\\a_header.x\nheder\nkombajn_id 1\nMass 900\n"},
    {"Heder2", "prefab models\\a_header2.x\nheder\nkombajn_id 2\nMass 900\n"},
};

// Turned about the vertical axis by half a turn, or rolled so that the up
// axis keeps `upY` of the world up.
strOrientation Turned(bool halfTurn, float upY)
{
    strOrientation o;
    InitOrientation(&o);
    const vm::Float3 forward{0.0f, 0.0f, halfTurn ? -1.0f : 1.0f};
    const vm::Float3 up{std::sqrt(1.0f - upY * upY), upY, 0.0f};
    SetOrientationLookTo(&forward, &up, &o);
    return o;
}

class AttachChecks : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Multi.m_bMultiOn = 0;
        ClearStandInCalls();
        CommandMgr.SetDefaults();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        meshes().SetBox("models\\a_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::vector<std::pair<const char*, const char*>> sockets(std::begin(kSocketFiles), std::end(kSocketFiles));
        for (const char* body : {"models\\a_combine4.x", "models\\a_combine1.x"})
            sockets.emplace_back(body, kSocketFiles[0].second);
        for (const char* body : {"models\\a_bar.x", "models\\a_grain.x", "models\\a_trolley.x", "models\\a_plough.x", "models\\a_front.x"})
            sockets.emplace_back(body, kSocketFiles[1].second);
        LoadSocketFiles("attach", sockets);
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + (std::strncmp(name, "Heder", 5) ? kWheels : "");
        LoadFixtureVehicles("attach.txt", script);
        ClearHitchHints(Player);
    }
    void TearDown() override
    {
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        ClearHitchHints(Player);
        Player.m_hObject = nullptr;
        Player.m_bJazda = 0;
        Player.m_fSpeed = 0.0f;
        ClearStandInCalls();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // Builds the named fixture vehicle at the place, owned and named.
    static HOBJECT Vehicle(const char* name, vm::Float3 at = {0.0f, 1.0f, 0.0f})
    {
        HOBJECT object = FixtureVehicle(name, at);
        if (object && object->hTruck) {
            object->hTruck->bOwned = 1;
            std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        }
        return object;
    }

    // Turns the object and moves it so that its own point lands on the
    // world target.
    static void Place(HOBJECT object, const vm::Float4& local, vm::Float3 target, const strOrientation& turn)
    {
        SetObjectOrientation(object, &turn);
        const vm::Float3 origin{0.0f, 0.0f, 0.0f};
        SetObjectPosition(&origin, object, false);
        const vm::Float3 point{local.x, local.y, local.z};
        vm::Float3 offset{0.0f, 0.0f, 0.0f};
        ObjectLocalToWorld(&point, &offset, object);
        const vm::Float3 at{target.x - offset.x, target.y - offset.y, target.z - offset.z};
        SetObjectPosition(&at, object, false);
    }

    // The player at the wheel of the vehicle, every check's pause long over.
    static void Drive(HOBJECT vehicle, float speed)
    {
        Physics.m_fTruckListTimer = 0.0f;
        Physics.RebuildTruckList();
        Player.m_hObject = vehicle;
        Player.m_bJazda = 1;
        Player.m_fFrameTime = kDt;
        Player.m_fSpeed = speed;
        Player.m_fTrailerTimer = Player.m_fThreePointTimer = Player.m_fFrontTimer = Player.m_fHeaderTimer = 5.0f;
        Player.m_fDetachTimer = 5.0f;
    }

    static void AttachKey(bool down) { CommandMgr.m_KeyStates[CommandMgr.m_Bindings[CMD_ATTACH][0]] = down ? 1 : 0; }

    // One driving frame's checks (the detach timer grows as the player's
    // update grows it).
    static void Checks()
    {
        Player.m_fDetachTimer += kDt;
        Player.CheckTrailerHitch();
        Player.CheckThreePointHitch();
        Player.CheckFrontHitch();
    }

    static vm::Float3 World(HOBJECT object, const vm::Float4& local)
    {
        const vm::Float3 point{local.x, local.y, local.z};
        vm::Float3 out{0.0f, 0.0f, 0.0f};
        ObjectLocalToWorld(&point, &out, object);
        return out;
    }
};

// Turned about the vertical axis by `degrees` (forward (sin, 0, cos)), then
// rolled about the forward axis so that the up axis keeps `upY` of the
// world up.
strOrientation Yawed(float degrees, float upY)
{
    const float a = degrees * vm::PI / 180.0f;
    const float side = std::sqrt(1.0f - upY * upY);
    const vm::Float3 forward{std::sin(a), 0.0f, std::cos(a)};
    const vm::Float3 up{side * std::cos(a), upY, -side * std::sin(a)};
    strOrientation o;
    InitOrientation(&o);
    SetOrientationLookTo(&forward, &up, &o);
    return o;
}

// The two "heder" sockets: the lift's (0, -0.2, 0.8) and the header's (0,
// 0.5, -0.4) in their objects' spaces.
const vm::Float4 kLiftSocket{0.0f, -0.2f, 0.8f, 0.0f};
const vm::Float4 kHeaderSocket{0.0f, 0.5f, -0.4f, 0.0f};

// The types of the vehicle-action records that reached the server since the
// last look (the vehicles' values records, 517, aside).
std::vector<uint32_t> ActionTypes(multitest::SentRecords& sent)
{
    std::vector<uint32_t> types;
    for (const multitest::SentRecord& r : sent.Take())
        if (r.type != 517)
            types.push_back(r.type);
    return types;
}

// Which object each check finds, one placement a row: the towed vehicle's
// hitch point is set beside (x) and above (y) the vehicle's own, the object
// turned about the vertical or rolled.
TEST_F(AttachChecks, EachCheckFindsOnlyWhatItMayHitch)
{
    enum Check { TRAILER, THREE_POINT, FRONT };
    struct strCase {
        const char* what;
        const char* vehicle;
        const char* towed;
        Check check;
        float side, height;
        bool halfTurn;
        float upY;
        float speed;
        bool owned;
        bool found;
        float degrees = 0.0f;       // turned about the vertical instead
        float along = 0.0f;         // the towed point moved along the vehicle
        float pause = 5.0f;         // the check's own timer before the frame
        float otherPause = 5.0f;    // the other linkage check's timer
    };
    const strCase cases[] = {
        // Trailers: the drawbar eye within 0.85 to the side and 1.4 in height.
        {"eye 0.8 m beside the hook", "Ciagnik", "Przyczepa", TRAILER, 0.8f, 0.0f, false, 1.0f, 0.0f, true, true},
        {"eye 0.9 m beside the hook", "Ciagnik", "Przyczepa", TRAILER, 0.9f, 0.0f, false, 1.0f, 0.0f, true, false},
        {"eye 1.3 m above", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 1.3f, false, 1.0f, 0.0f, true, true},
        {"eye 1.5 m above", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 1.5f, false, 1.0f, 0.0f, true, false},
        {"trailer turned round over the tractor (ahead)", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, true, 1.0f,
         0.0f, true, false},
        {"up axis 0.4 of the world up", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 0.4f, 0.0f, true, true},
        {"up axis 0.3 of the world up (tipped over)", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 0.3f, 0.0f,
         true, false},
        {"not the player's", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, false, false},
        {"at 5.9 m/s", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 1.0f, 5.9f, true, true},
        {"at 6.1 m/s", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 1.0f, 6.1f, true, false},
        {"at -3.9 m/s", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 1.0f, -3.9f, true, true},
        {"at -4.1 m/s", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 1.0f, -4.1f, true, false},
        {"a three-point implement is no trailer", "Ciagnik", "Plug", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         false},
        {"combine 4 and a grain trailer", "Kombajn4", "Zboze", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, true, true},
        {"combine 4 and a plain trailer", "Kombajn4", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         false},
        {"combine 4 and a header trolley", "Kombajn4", "Wozek", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, true, false},
        {"another combine and a header trolley", "Kombajn1", "Wozek", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         true},
        {"another combine and a grain trailer", "Kombajn1", "Zboze", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         false},
        // Three-point implements: within 1.0, facing the tractor's way, behind.
        {"implement 0.9 m beside", "Ciagnik", "Plug", THREE_POINT, 0.9f, 0.0f, false, 1.0f, 0.0f, true, true},
        {"implement 0.7 m beside, 0.8 m above (1.06)", "Ciagnik", "Plug", THREE_POINT, 0.7f, 0.8f, false, 1.0f, 0.0f,
         true, false},
        {"implement turned round", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, true, 1.0f, 0.0f, true, false},
        {"implement rolled to 0.85", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 0.85f, 0.0f, true, true},
        {"implement rolled to 0.75", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 0.75f, 0.0f, true, false},
        {"implement at 3.9 m/s", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 3.9f, true, true},
        {"implement at 4.1 m/s", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 4.1f, true, false},
        {"implement at -2.1 m/s", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, -2.1f, true, false},
        {"a front implement is no rear implement", "Ciagnik", "Przod", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 0.0f,
         true, false},
        // Front implements: within 1.0 across and 1.0 in height.
        {"front implement 0.9 m beside, 0.9 m above", "Ciagnik", "Przod", FRONT, 0.9f, 0.9f, false, 1.0f, 0.0f, true,
         true},
        {"front implement 1.1 m beside", "Ciagnik", "Przod", FRONT, 1.1f, 0.0f, false, 1.0f, 0.0f, true, false},
        {"front implement 1.1 m above", "Ciagnik", "Przod", FRONT, 0.0f, 1.1f, false, 1.0f, 0.0f, true, false},
        {"front implement turned round", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, true, 1.0f, 0.0f, true, false},
        {"front implement rolled to 0.45", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 0.45f, 0.0f, true, false},
        {"front implement at -2.1 m/s", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f, -2.1f, true, false},
        // Each check 1.2 s after its last use (its timer grows by the frame's
        // 0.02 first); the linkage checks also wait for each other's.
        {"trailer check at 1.21 s", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, true, true, 0.0f,
         0.0f, 1.19f},
        {"trailer check at 1.19 s", "Ciagnik", "Przyczepa", TRAILER, 0.0f, 0.0f, false, 1.0f, 0.0f, true, false, 0.0f,
         0.0f, 1.17f},
        // Three-point: facing within cos 0.9, the point behind the tractor's.
        {"implement turned 25 degrees (0.906)", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         true, 25.0f},
        {"implement turned 26 degrees (0.899)", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         false, 26.0f},
        {"implement's point 0.05 ahead of the tractor's", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 0.0f,
         true, false, 0.0f, 0.1f},
        {"implement at -1.9 m/s", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, -1.9f, true, true},
        {"three-point check at 1.21 s", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 0.0f, true, true, 0.0f,
         0.0f, 1.19f},
        {"three-point check at 1.19 s", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 0.0f, true, false,
         0.0f, 0.0f, 1.17f},
        {"the front check's timer at 1.2 s", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         true, 0.0f, 0.0f, 5.0f, 1.2f},
        {"the front check's timer at 1.19 s", "Ciagnik", "Plug", THREE_POINT, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         false, 0.0f, 0.0f, 5.0f, 1.19f},
        // Front: facing within cos 0.67, upright within 0.5, -2.0..4.0 m/s.
        {"front implement turned 47 degrees (0.682)", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         true, 47.0f},
        {"front implement turned 49 degrees (0.656)", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f, 0.0f, true,
         false, 49.0f},
        {"front implement rolled to 0.55", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 0.55f, 0.0f, true, true},
        {"front implement at 3.9 m/s", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f, 3.9f, true, true},
        {"front implement at 4.1 m/s", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f, 4.1f, true, false},
        {"front implement at -1.9 m/s", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f, -1.9f, true, true},
        {"front check at 1.21 s", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f, 0.0f, true, true, 0.0f, 0.0f,
         1.19f},
        {"front check at 1.19 s", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f, 0.0f, true, false, 0.0f, 0.0f,
         1.17f},
        {"the three-point check's timer at 1.21 s (grown first)", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f,
         0.0f, true, true, 0.0f, 0.0f, 5.0f, 1.19f},
        {"the three-point check's timer at 1.19 s (grown first)", "Ciagnik", "Przod", FRONT, 0.0f, 0.0f, false, 1.0f,
         0.0f, true, false, 0.0f, 0.0f, 5.0f, 1.17f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT vehicle = Vehicle(c.vehicle);
        HOBJECT towed = Vehicle(c.towed);
        ASSERT_TRUE(vehicle && towed);
        strTruck& v = *vehicle->hTruck;
        strTruck& t = *towed->hTruck;
        t.bOwned = c.owned ? 1 : 0;
        const vm::Float4& mine = c.check == TRAILER ? v.Hak.vLocal : c.check == THREE_POINT ? v.Zaczep3P.vLocal
                                                                                              : v.vFront3P;
        const vm::Float4& theirs = c.check == TRAILER ? t.Hak.vLocal : c.check == THREE_POINT ? t.Zaczep3P.vLocal
                                                                                                : t.vFront3P;
        const vm::Float3 at = World(vehicle, mine);
        // A three-point implement lies just behind the tractor's point.
        const float back = c.check == THREE_POINT ? -0.05f : 0.0f;
        Place(towed, theirs, {at.x + c.side, at.y + c.height, at.z + back + c.along},
              c.degrees != 0.0f ? Yawed(c.degrees, c.upY) : Turned(c.halfTurn, c.upY));
        Drive(vehicle, c.speed);
        float& own = c.check == TRAILER       ? Player.m_fTrailerTimer
                     : c.check == THREE_POINT ? Player.m_fThreePointTimer
                                              : Player.m_fFrontTimer;
        own = c.pause;
        if (c.check != TRAILER)
            (c.check == THREE_POINT ? Player.m_fFrontTimer : Player.m_fThreePointTimer) = c.otherPause;
        Checks();
        const HOBJECT candidate = c.check == TRAILER       ? Player.m_hTrailerCandidate
                                  : c.check == THREE_POINT ? Player.m_hThreePointCandidate
                                                           : Player.m_hFrontCandidate;
        const uint8_t flag = c.check == TRAILER       ? Player.m_bTrailerFound
                             : c.check == THREE_POINT ? Player.m_bThreePointFound
                                                      : Player.m_bFrontFound;
        EXPECT_EQ(candidate, c.found ? towed : nullptr);
        EXPECT_EQ(flag, c.found ? 1 : 0);
        Engine.DeleteAllObjects();
    }
}

// A drawbar trailer is found by the tractor end of its drawbar: the
// drawbar's trailer end (0, 0, -1) sits on the trailer's socket (0, 0.6,
// 2.1), so its tractor end (0, 0.1, 1.2) lies at (0, 0.7, 4.3) from the
// trailer; with the hook at (0, 0.5, -2.2) from the tractor, a trailer at
// (dx, 0.8, -6.5) from the tractor has the eye dx beside the hook.
TEST_F(AttachChecks, DrawbarTrailerIsFoundByItsDrawbarEnd)
{
    for (const auto& [dx, found] : {std::pair{0.8f, true}, std::pair{0.9f, false}}) {
        SCOPED_TRACE(dx);
        HOBJECT tractor = Vehicle("Ciagnik");
        HOBJECT trailer = Vehicle("Dyszel", {dx, 0.8f, -6.5f});
        ASSERT_TRUE(trailer->hTruck->m_hZaczep);
        Drive(tractor, 0.0f);
        Player.CheckTrailerHitch();
        EXPECT_EQ(Player.m_hTrailerCandidate, found ? trailer : nullptr);
        if (found) {
            AttachKey(true);
            Player.m_fTrailerTimer = 5.0f;
            Player.CheckTrailerHitch();
            AttachKey(false);
            EXPECT_EQ(tractor->hTruck->hRearPartner, trailer);
            EXPECT_TRUE(tractor->hTruck->m_pDrawbarJoint);
            Physics.DetachHitched(tractor, false);
        }
        Engine.DeleteAllObjects();
    }
}

// The attach command hitches the trailer; held on, it does not unhitch it
// before the trailer check's 1.5 s have passed, then it does. A front
// candidate keeps the trailer on.
TEST_F(AttachChecks, TrailerHitchesAndStaysHitchedForAPause)
{
    HOBJECT tractor = Vehicle("Ciagnik");
    HOBJECT trailer = Vehicle("Przyczepa");
    Place(trailer, trailer->hTruck->Hak.vLocal, World(tractor, tractor->hTruck->Hak.vLocal), Turned(false, 1.0f));
    Drive(tractor, 0.0f);
    multitest::SentRecords sent;
    AttachKey(true);
    Checks();
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);
    EXPECT_TRUE(Logged("Player.ZaczepPrzyczepe Przyczepa"));
    // The player's hitch and nothing else: type 508, 33 bytes, reliably; the
    // own slot at 4, the tractor's Pesel at 8, the trailer's at 20, the
    // three-point byte at 32 clear.
    {
        const std::vector<multitest::SentRecord> records = sent.Take();
        ASSERT_EQ(records.size(), 1u);
        const multitest::SentRecord& r = records[0];
        EXPECT_EQ(r.type, 508u);
        EXPECT_EQ(r.bytes.size(), 33u);
        EXPECT_TRUE(r.reliable);
        EXPECT_EQ(r.U32(4), 0u);
        EXPECT_TRUE(r.PeselAt(8) == tractor->Pesel);
        EXPECT_TRUE(r.PeselAt(20) == trailer->Pesel);
        EXPECT_EQ(r.Byte(32), 0);
    }
    EXPECT_FLOAT_EQ(Player.m_fTrailerTimer, 0.0f);

    // 74 frames: 1.48 s since the hitch.
    for (int i = 0; i < 74; ++i)
        Checks();
    EXPECT_EQ(tractor->hTruck->hRearPartner, trailer);

    // A front candidate of the last frame blocks the detach.
    HOBJECT other = Vehicle("Przod", {30.0f, 1.0f, 0.0f});
    Player.m_hFrontCandidate = other;
    Player.m_fTrailerTimer = 5.0f;
    Player.CheckTrailerHitch();
    EXPECT_EQ(tractor->hTruck->hRearPartner, trailer);

    Player.m_hFrontCandidate = nullptr;
    Player.CheckTrailerHitch();
    EXPECT_EQ(tractor->hTruck->hRearPartner, nullptr);
    EXPECT_EQ(trailer->hTruck->hRearPartner, nullptr);
    EXPECT_TRUE(Logged("Wolam OdczepPrzyczepe z CMD_ATTACH_BCK"));
    EXPECT_TRUE(Logged("Player.OdczepPrzyczepe Ciagnik"));
    EXPECT_FLOAT_EQ(Player.m_fTrailerTimer, 0.0f);
    EXPECT_FLOAT_EQ(Player.m_fDetachTimer, 0.0f);
}

// A bale wrapper holding a bale stays hitched; the detach timer must also
// be past 1.5 s.
TEST_F(AttachChecks, TrailerDetachWaitsForTheDetachTimerAndAFreeWrapper)
{
    HOBJECT tractor = Vehicle("Ciagnik");
    HOBJECT trailer = Vehicle("Przyczepa");
    Place(trailer, trailer->hTruck->Hak.vLocal, World(tractor, tractor->hTruck->Hak.vLocal), Turned(false, 1.0f));
    Physics.Zaczep(tractor, trailer);
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);
    Drive(tractor, 0.0f);
    multitest::SentRecords sent;
    AttachKey(true);
    Player.m_fDetachTimer = 1.5f;
    Player.CheckTrailerHitch();
    EXPECT_EQ(tractor->hTruck->hRearPartner, trailer);

    Player.m_fDetachTimer = 1.51f;
    trailer->hTruck->bale_wrapper = 1;
    SetWrapperBale(trailer, tractor);   // any object: a bale is held
    Player.CheckTrailerHitch();
    EXPECT_EQ(tractor->hTruck->hRearPartner, trailer);

    SetWrapperBale(trailer, nullptr);
    Player.CheckTrailerHitch();
    EXPECT_EQ(tractor->hTruck->hRearPartner, nullptr);
    EXPECT_EQ(ActionTypes(sent), std::vector<uint32_t>{509});
}

// A three-point implement hitches with the key and comes off only while the
// linkage is lowered (LiftState 1).
TEST_F(AttachChecks, ThreePointDetachesOnlyWhenLowered)
{
    HOBJECT tractor = Vehicle("Ciagnik");
    HOBJECT plough = Vehicle("Plug");
    const vm::Float3 at = World(tractor, tractor->hTruck->Zaczep3P.vLocal);
    Place(plough, plough->hTruck->Zaczep3P.vLocal, {at.x, at.y, at.z - 0.05f}, Turned(false, 1.0f));
    Drive(tractor, 0.0f);
    multitest::SentRecords sent;
    AttachKey(true);
    Checks();
    ASSERT_EQ(tractor->hTruck->hRearPartner, plough);
    EXPECT_TRUE(Logged("Zaczepiam Plug"));
    // The hitch alone, marked three-point (the linkage's move runs unsent).
    {
        std::vector<multitest::SentRecord> records;
        for (multitest::SentRecord& r : sent.Take())
            if (r.type != 517)
                records.push_back(std::move(r));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, 508u);
        EXPECT_EQ(records[0].Byte(32), 1);
        EXPECT_TRUE(records[0].PeselAt(20) == plough->Pesel);
    }
    // The trailer check leaves a three-point partner alone.
    Player.m_fTrailerTimer = Player.m_fDetachTimer = 5.0f;
    Player.CheckTrailerHitch();
    EXPECT_EQ(tractor->hTruck->hRearPartner, plough);

    for (const int32_t state : {0, 2, 3, 4}) {
        SCOPED_TRACE(state);
        tractor->hTruck->LiftState[0] = state;
        Player.m_fThreePointTimer = Player.m_fFrontTimer = 5.0f;
        Player.CheckThreePointHitch();
        EXPECT_EQ(tractor->hTruck->hRearPartner, plough);
    }
    tractor->hTruck->LiftState[0] = 1;
    Player.m_hFrontCandidate = plough;   // a front candidate blocks it
    Player.CheckThreePointHitch();
    EXPECT_EQ(tractor->hTruck->hRearPartner, plough);
    Player.m_hFrontCandidate = nullptr;
    Player.CheckThreePointHitch();
    EXPECT_EQ(tractor->hTruck->hRearPartner, nullptr);
    EXPECT_TRUE(Logged("Odczep3P"));
    EXPECT_EQ(ActionTypes(sent), std::vector<uint32_t>{509});
    EXPECT_FLOAT_EQ(Player.m_fThreePointTimer, 0.0f);
    EXPECT_FLOAT_EQ(Player.m_fDetachTimer, 0.0f);
}

// A front implement hitches with the key; a three-point or trailer candidate
// of the frame keeps it on, without either it comes off.
TEST_F(AttachChecks, FrontImplementHitchesAndIsBlockedByOtherCandidates)
{
    HOBJECT tractor = Vehicle("Ciagnik");
    HOBJECT front = Vehicle("Przod");
    Place(front, front->hTruck->vFront3P, World(tractor, tractor->hTruck->vFront3P), Turned(false, 1.0f));
    Drive(tractor, 0.0f);
    multitest::SentRecords sent;
    AttachKey(true);
    Player.CheckFrontHitch();
    ASSERT_EQ(tractor->hTruck->hFrontPartner, front);
    EXPECT_TRUE(Logged("Zaczepiam Przod"));
    EXPECT_EQ(ActionTypes(sent), std::vector<uint32_t>{510});

    for (const bool trailerCandidate : {true, false}) {
        Player.m_fFrontTimer = Player.m_fThreePointTimer = 5.0f;
        Player.m_hTrailerCandidate = trailerCandidate ? tractor : nullptr;
        Player.m_hThreePointCandidate = trailerCandidate ? nullptr : tractor;
        Player.CheckFrontHitch();
        EXPECT_EQ(tractor->hTruck->hFrontPartner, front) << trailerCandidate;
    }
    Player.m_hThreePointCandidate = nullptr;
    Player.CheckFrontHitch();
    EXPECT_EQ(tractor->hTruck->hFrontPartner, nullptr);
    EXPECT_FLOAT_EQ(Player.m_fFrontTimer, 0.0f);
    EXPECT_EQ(ActionTypes(sent), std::vector<uint32_t>{511});
}

// A trailer or three-point implement hitched with the key takes the
// vehicle's lights that are on: front (a tractor's work-light level 2 gives
// the trailer its one level), rear and reversing; a front implement takes
// none.
TEST_F(AttachChecks, HitchedMachineTakesTheLightsThatAreOn)
{
    enum Kind { TRAILER, THREE_POINT, FRONT };
    struct strCase {
        const char* what;
        Kind kind;
        int32_t level;
        uint8_t rear, reverse;
        int32_t levelBefore;   // the towed machine's own
        int32_t levelAfter;
        uint8_t rearAfter, reverseAfter;
    };
    const strCase cases[] = {
        {"all off", TRAILER, 0, 0, 0, 0, 0, 0, 0},
        {"front lights", TRAILER, 1, 0, 0, 0, 1, 0, 0},
        {"work lights", TRAILER, 2, 1, 0, 0, 1, 1, 0},
        {"a lit trailer stays at its one level", TRAILER, 1, 0, 0, 1, 1, 0, 0},
        {"rear lights", TRAILER, 0, 1, 0, 0, 0, 1, 0},
        {"reversing lights", TRAILER, 0, 0, 1, 0, 0, 0, 1},
        {"three-point implement", THREE_POINT, 1, 1, 1, 0, 1, 1, 1},
        {"front implement", FRONT, 1, 1, 1, 0, 0, 0, 0},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT tractor = Vehicle("Ciagnik");
        strTruck& t = *tractor->hTruck;
        HOBJECT towed = nullptr;
        if (c.kind == TRAILER) {
            towed = Vehicle("Przyczepa");
            Place(towed, towed->hTruck->Hak.vLocal, World(tractor, t.Hak.vLocal), Turned(false, 1.0f));
        } else if (c.kind == THREE_POINT) {
            towed = Vehicle("Plug");
            const vm::Float3 at = World(tractor, t.Zaczep3P.vLocal);
            Place(towed, towed->hTruck->Zaczep3P.vLocal, {at.x, at.y, at.z - 0.05f}, Turned(false, 1.0f));
        } else {
            towed = Vehicle("Przod");
            Place(towed, towed->hTruck->vFront3P, World(tractor, t.vFront3P), Turned(false, 1.0f));
        }
        t.FrontLightLevel = c.level;
        towed->hTruck->FrontLightLevel = c.levelBefore;
        t.bRearLightsOn = c.rear;
        t.bReverseLightsOn = c.reverse;
        Drive(tractor, 0.0f);
        AttachKey(true);
        Checks();
        ASSERT_TRUE(t.hRearPartner == towed || t.hFrontPartner == towed);
        const strTruck& r = *towed->hTruck;
        EXPECT_EQ(r.FrontLightLevel, c.levelAfter);
        EXPECT_EQ(r.bRearLightsOn, c.rearAfter);
        EXPECT_EQ(r.bReverseLightsOn, c.reverseAfter);
        AttachKey(false);
        ClearHitchHints(Player);
        Engine.DeleteAllObjects();
    }
    // The light key keeps the rear lights on while the front level is.
    HOBJECT tractor = Vehicle("Ciagnik");
    for (uint8_t rear : {1, 1, 0}) {
        Physics.ToggleLights(tractor);
        EXPECT_EQ(tractor->hTruck->bRearLightsOn, rear);
    }
}

// The HUD's hint object: the three-point candidate under its flag, else the
// front candidate under its flag, else none.
TEST_F(AttachChecks, HintStatePrefersThreePointThenFront)
{
    strObject rear{};
    strObject ahead{};
    struct strCase {
        uint8_t threePoint, front;
        HOBJECT expected;
    } const cases[] = {{1, 1, &rear}, {1, 0, &rear}, {0, 1, &ahead}, {0, 0, nullptr}};
    for (const strCase& c : cases) {
        Player.m_hThreePointCandidate = &rear;
        Player.m_hFrontCandidate = &ahead;
        Player.m_bThreePointFound = c.threePoint;
        Player.m_bFrontFound = c.front;
        EXPECT_EQ(Player.GetHintState(), c.expected) << int(c.threePoint) << int(c.front);
    }
}

// Which header the combine's check finds, one placement a row: the header's
// "heder" socket is set beside (x) and above (y) the lift's, the header
// turned or rolled.
TEST_F(AttachChecks, HeaderCheckFindsOnlyAFreeHeaderAtTheLift)
{
    enum Blocker { NONE, ON_ANOTHER_COMBINE, ON_A_TROLLEY };
    struct strCase {
        const char* what;
        const char* header;
        float side, height, degrees, upY, speed;
        bool owned;
        float lift;
        Blocker blocker;
        bool found;
    };
    const strCase cases[] = {
        {"at the lift's socket", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, true, 0.0f, NONE, true},
        {"0.44 beside", "Heder", 0.44f, 0.0f, 0.0f, 1.0f, 0.0f, true, 0.0f, NONE, true},
        {"0.46 beside", "Heder", 0.46f, 0.0f, 0.0f, 1.0f, 0.0f, true, 0.0f, NONE, false},
        {"0.79 above", "Heder", 0.0f, 0.79f, 0.0f, 1.0f, 0.0f, true, 0.0f, NONE, true},
        {"0.81 below", "Heder", 0.0f, -0.81f, 0.0f, 1.0f, 0.0f, true, 0.0f, NONE, false},
        {"turned 40 degrees (0.766)", "Heder", 0.0f, 0.0f, 40.0f, 1.0f, 0.0f, true, 0.0f, NONE, true},
        {"turned 41 degrees (0.755)", "Heder", 0.0f, 0.0f, 41.0f, 1.0f, 0.0f, true, 0.0f, NONE, false},
        {"rolled to 0.65", "Heder", 0.0f, 0.0f, 0.0f, 0.65f, 0.0f, true, 0.0f, NONE, true},
        {"rolled to 0.55", "Heder", 0.0f, 0.0f, 0.0f, 0.55f, 0.0f, true, 0.0f, NONE, false},
        {"another \"kombajn_id\"", "Heder2", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, true, 0.0f, NONE, false},
        {"carried by another combine", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, true, 0.0f, ON_ANOTHER_COMBINE, false},
        {"carried by a trolley", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, true, 0.0f, ON_A_TROLLEY, false},
        {"not the player's", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, false, 0.0f, NONE, false},
        {"at 5.9 m/s", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, 5.9f, true, 0.0f, NONE, true},
        {"at 6.1 m/s", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, 6.1f, true, 0.0f, NONE, false},
        {"at -4.1 m/s", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, -4.1f, true, 0.0f, NONE, false},
        {"the lift at 0.02", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, true, 0.02f, NONE, true},
        {"the lift moving at 0.03", "Heder", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, true, 0.03f, NONE, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT combine = Vehicle("KombajnH");
        HOBJECT header = Vehicle(c.header);
        ASSERT_TRUE(combine && header && combine->hTruck->hLiftPart);
        header->hTruck->bOwned = c.owned ? 1 : 0;
        combine->hTruck->HeaderLiftShown = c.lift;
        const vm::Float3 at = World(combine->hTruck->hLiftPart, kLiftSocket);
        Place(header, kHeaderSocket, {at.x + c.side, at.y + c.height, at.z}, Yawed(c.degrees, c.upY));
        if (c.blocker == ON_ANOTHER_COMBINE)
            header->hTruck->hFrontPartner = Vehicle("KombajnH", {40.0f, 1.0f, 40.0f});
        if (c.blocker == ON_A_TROLLEY)
            Vehicle("Wozek", {-40.0f, 1.0f, 40.0f})->hTruck->hCarriedHeader = header;
        Drive(combine, c.speed);
        Player.CheckHeaderHitch();
        EXPECT_EQ(Player.m_hHeaderCandidate, c.found ? header : nullptr);
        EXPECT_EQ(Player.m_bHeaderFound, c.found ? 1 : 0);
        EXPECT_EQ(Player.m_bTrolleyToLoad + Player.m_bTrolleyToUnload, 0);
        header->hTruck->hFrontPartner = nullptr;
        Engine.DeleteAllObjects();
    }
}

// The header hitches with the key, stays on for the check's pause and comes
// off with the key once the detach timer is past 1.2 s and nothing hangs
// behind the combine. A trolley near the header offers to take it (the key
// puts it on); a loaded trolley ahead offers its header back (the key takes
// it).
TEST_F(AttachChecks, HeaderHitchesAndGoesOnATrolleyAndBack)
{
    HOBJECT combine = Vehicle("KombajnH");
    HOBJECT header = Vehicle("Heder");
    strTruck& t = *combine->hTruck;
    Place(header, kHeaderSocket, World(t.hLiftPart, kLiftSocket), Turned(false, 1.0f));
    Drive(combine, 0.0f);
    multitest::SentRecords sent;
    // The records of vehicle actions (the values records, 517, aside).
    auto actions = [&sent] {
        std::vector<multitest::SentRecord> kept;
        for (multitest::SentRecord& r : sent.Take())
            if (r.type != 517)
                kept.push_back(std::move(r));
        return kept;
    };
    AttachKey(true);
    Player.CheckHeaderHitch();
    ASSERT_EQ(t.hFrontPartner, header);
    EXPECT_TRUE(t.m_pHederJoint);
    EXPECT_TRUE(Logged("Zaczepiam Heder"));
    // The mount alone (the header's raise runs in every world, unsent): type
    // 510, 32 bytes, the combine's Pesel at 8, the header's at 20.
    {
        const std::vector<multitest::SentRecord> records = actions();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, 510u);
        EXPECT_EQ(records[0].bytes.size(), 32u);
        EXPECT_TRUE(records[0].PeselAt(8) == combine->Pesel);
        EXPECT_TRUE(records[0].PeselAt(20) == header->Pesel);
    }
    EXPECT_FLOAT_EQ(Player.m_fHeaderTimer, 0.0f);
    // Within the pause, and with the detach timer at 1.2, it stays.
    Player.CheckHeaderHitch();
    Player.m_fHeaderTimer = 5.0f;
    Player.m_fDetachTimer = 1.2f;
    Player.CheckHeaderHitch();
    EXPECT_EQ(t.hFrontPartner, header);
    // Something behind the combine keeps it on too.
    Player.m_fDetachTimer = 1.21f;
    HOBJECT behind = Vehicle("Przyczepa", {40.0f, 1.0f, 40.0f});
    t.hRearPartner = behind;
    Player.CheckHeaderHitch();
    EXPECT_EQ(t.hFrontPartner, header);
    t.hRearPartner = nullptr;
    Player.CheckHeaderHitch();
    EXPECT_EQ(t.hFrontPartner, nullptr);
    EXPECT_EQ(header->hTruck->hFrontPartner, nullptr);
    // The unmount alone: type 511, 32 bytes, the combine's Pesel at 8.
    {
        const std::vector<multitest::SentRecord> records = actions();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, 511u);
        EXPECT_EQ(records[0].bytes.size(), 32u);
        EXPECT_TRUE(records[0].PeselAt(8) == combine->Pesel);
    }
    EXPECT_FLOAT_EQ(Player.m_fHeaderTimer, 0.0f);
    EXPECT_FLOAT_EQ(Player.m_fDetachTimer, 0.0f);

    // A trolley ahead of the combine, facing -x: its "header" socket is
    // missing, so the header rides 2 above it, a quarter turn to its right,
    // facing the combine's way.
    Physics.ZaczepHeder(combine, header);
    HOBJECT trolley = Vehicle("Wozek", {0.0f, 1.0f, 7.0f});
    const vm::Float3 west{-1.0f, 0.0f, 0.0f};
    strOrientation facing;
    InitOrientation(&facing);
    SetOrientationDirection(&west, &facing);
    SetObjectOrientation(trolley, &facing);
    Drive(combine, 0.0f);
    AttachKey(false);
    Player.m_fDetachTimer = 1.0f;
    Player.CheckHeaderHitch();
    EXPECT_EQ(Player.m_bTrolleyToLoad, 0);
    Player.m_fDetachTimer = 1.3f;
    Player.CheckHeaderHitch();
    EXPECT_EQ(Player.m_bTrolleyToLoad, 1);
    EXPECT_EQ(t.hFrontPartner, header);
    AttachKey(true);
    Player.CheckHeaderHitch();
    EXPECT_EQ(trolley->hTruck->hCarriedHeader, header);
    EXPECT_EQ(t.hFrontPartner, nullptr);
    EXPECT_FLOAT_EQ(Player.m_fDetachTimer, 0.0f);
    EXPECT_NEAR(header->Orientation.vForward.z, 1.0f, 1e-5f);

    // Right after, the key takes nothing back, not even the header at hand.
    Player.CheckHeaderHitch();
    EXPECT_EQ(trolley->hTruck->hCarriedHeader, header);
    EXPECT_EQ(Player.m_hHeaderCandidate, nullptr);
    AttachKey(false);
    Player.m_fDetachTimer = 1.3f;
    Player.CheckHeaderHitch();
    EXPECT_EQ(Player.m_bTrolleyToUnload, 1);
    EXPECT_EQ(Player.m_hHeaderCandidate, header);
    EXPECT_EQ(Player.m_bHeaderFound, 0);
    AttachKey(true);
    Player.CheckHeaderHitch();
    EXPECT_EQ(trolley->hTruck->hCarriedHeader, nullptr);
    EXPECT_EQ(t.hFrontPartner, header);
    EXPECT_TRUE(t.m_pHederJoint);
    EXPECT_EQ(Player.m_hHeaderCandidate, nullptr);
    EXPECT_FLOAT_EQ(Player.m_fDetachTimer, 0.0f);
}

} // namespace
