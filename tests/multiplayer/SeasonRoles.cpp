// The roles of the season's first steps with a friend: the host starts the
// sample farm with the host box, a friend joins by "+connect", and both play
// by keys and mouse alone.
//  - Role.SeasonHost walks to "tractor01", climbs in, backs onto "plough01"
//    and hitches it (Q), drives out of the gate to "field01", lowers the
//    plough (R) and ploughs a pass south, then stops. It keeps the tractor's
//    pose of every frame it drives, and its money and field01's cells at the
//    end.
//  - Role.SeasonFriend walks out of the gate to the front-loader tractor
//    "loader01" and climbs in; its engine runs. Once the host ploughs, the
//    tablet's services page fills its tank, and the friend climbs out. (A
//    guest cannot use the agricultural shop, the fuel station or the field
//    purchase: the services' fuel is his purchase, and the vehicle's fuel is
//    what the game shares of it.) Frame by frame it keeps field01's cells as
//    they change and the host's tractor's pose as its world shows it; at the
//    end its money, cells, pose and the loader's fuel.
// Every wait is counted in frames.
#include "tests/multiplayer/RoleSupport.h"
#include "tests/multiplayer/WorldDump.h"

#include "core/base/TextMgr.h"
#include "farm/PlantMgr.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"
#include "physics/vehicles/Truck.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace roles;

constexpr int CMD_BRAKE = 4, CMD_LEFT = 5, CMD_RIGHT = 6, CMD_ENTER_EXIT = 18, CMD_LOWER_RAISE = 20,
              CMD_ATTACH = 33, CMD_DIRECTION = 80;
constexpr int QUIET_FRAMES = SECOND;
constexpr int LIFT_LIMIT = 10 * SECOND;
constexpr int STOP_LIMIT = 10 * SECOND;
constexpr int LEG_LIMIT = 60 * SECOND;   // one leg of a walk or a drive
constexpr float DOOR_SIDE = 2.2f;        // the driver's door: this far left of the vehicle's centre
constexpr float HITCH_GAP = 0.5f;        // the linkages' gap at which the reversing stops
constexpr float STEER_DEAD = 0.04f;      // radians of heading error left unsteered
constexpr float ROAD_SPEED = 3.0f, PLOUGH_SPEED = 2.5f, BACK_SPEED = 0.6f;   // m/s

// The host's way, as the world's comments place things: past the fire
// (a marker without a body) and west of the cart (no body either), out of
// the yard by its gate (x -7.5 to 0 in the south fence, z -14) east of the
// bell, east of the header and the combine that stand south of it (x -4,
// z -28 and -34) and south of the implements along the fence (z -16.5),
// onto field01 (north edge z -30) at x 10 and a pass south.
const vm::Float3 HOST_WAY[] = {{-2.5f, 0.0f, -4.0f}, {-2.75f, 0.0f, -18.0f}, {4.0f, 0.0f, -23.0f},
                               {10.0f, 0.0f, -27.0f}};
const vm::Float3 PASS_FROM{10.0f, 0.0f, -36.0f}, PASS_TO{10.0f, 0.0f, -60.0f};
// The friend's way to "loader01" (x -17, z -21, facing north, its bale
// trailer south of it): between the fire and the cart, through the gate,
// south of the grain trailer (x -10.5, z -17.5) and north of the header,
// to the loader's east side.
const vm::Float3 FRIEND_WAY[] = {{-1.5f, 0.0f, -4.0f}, {-3.0f, 0.0f, -12.0f}, {-3.75f, 0.0f, -18.0f},
                                 {-9.0f, 0.0f, -22.0f}};
constexpr float LOADER_SIDE = 2.6f;   // the friend's stand east of the loader's centre
constexpr int CMD_TABLET = 17;
constexpr int SERVICES_TAB = 4;       // the tablet's services page, 80 + 4
constexpr int REFUEL_ITEM = 20;

HOBJECT Find(const char* name) { return Engine.FindObjectByName(name, false, false); }

// Heading of a forward vector in radians: 0 north (+z), growing towards east.
float Yaw(const vm::Float3& forward) { return std::atan2(forward.x, forward.z); }

float Wrapped(float angle)
{
    while (angle > float(M_PI))
        angle -= 2.0f * float(M_PI);
    while (angle < -float(M_PI))
        angle += 2.0f * float(M_PI);
    return angle;
}

// "x y z fx fy fz" of the object.
std::string Pose(HOBJECT object)
{
    const vm::Float3& f = object->Orientation.vForward;
    char text[160];
    std::snprintf(text, sizeof(text), "%.4f %.4f %.4f %.5f %.5f %.5f", object->vPosition.x, object->vPosition.y,
                  object->vPosition.z, f.x, f.y, f.z);
    return text;
}

// The keys of the wheel, each pressed or let go only when it changes.
class Wheel {
public:
    ~Wheel() { Release(); }
    void Set(bool forward, bool left, bool right)
    {
        Change(&m_Forward, forward, sdltest::SC_W, CMD_FORWARD);
        Change(&m_Left, left, sdltest::SC_A, CMD_LEFT);
        Change(&m_Right, right, sdltest::SC_D, CMD_RIGHT);
    }
    void Release() { Set(false, false, false); }

private:
    static void Change(bool* held, bool want, int scancode, int command)
    {
        if (*held != want)
            SetKey(scancode, command, want);
        *held = want;
    }
    bool m_Forward = false, m_Left = false, m_Right = false;
};

// The hero on foot walked to the point: the mouse turns his look onto it
// every few frames while W is held. False past the frame limit.
bool WalkTo(const vm::Float3& point, float within, int limit = LEG_LIMIT)
{
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    int frames = 0;
    for (; frames < limit && Horizontal(Player.m_vPosition, point) > within; ++frames) {
        if (frames % 5 == 0)
            TurnLookTo(point);
        Frames(1);
    }
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    Frames(10);
    return frames < limit;
}

void WalkAlong(const vm::Float3* way, size_t points, float within)
{
    for (size_t i = 0; i < points; ++i)
        ASSERT_TRUE(WalkTo(way[i], within)) << "on foot at " << Point(Player.m_vPosition) << ", bound for "
                                             << Point(way[i]);
}

// S held until the driven vehicle stands.
void Stop()
{
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    EXPECT_GE(FramesUntil(STOP_LIMIT, [] { return std::abs(Player.m_fSpeed) < 0.1f; }), 0)
        << "at " << Player.m_fSpeed << " m/s";
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    Frames(3);
}

// The driven vehicle steered to the point by W, A and D from its position and
// heading, at most `maxSpeed` m/s, until its centre is within `within`
// metres. False past the frame limit.
bool DriveTo(const vm::Float3& point, float within, float maxSpeed, int limit = LEG_LIMIT)
{
    const HOBJECT vehicle = Player.m_hObject;
    Wheel wheel;
    int frames = 0;
    for (; frames < limit && Horizontal(vehicle->vPosition, point) > within; ++frames) {
        const float bearing = std::atan2(point.x - vehicle->vPosition.x, point.z - vehicle->vPosition.z);
        const float error = Wrapped(bearing - Yaw(vehicle->Orientation.vForward));
        wheel.Set(std::abs(Player.m_fSpeed) < maxSpeed, error < -STEER_DEAD, error > STEER_DEAD);
        Frames(1);
    }
    wheel.Release();
    return frames < limit;
}

void DriveAlong(const vm::Float3* way, size_t points, float within, float maxSpeed)
{
    for (size_t i = 0; i < points; ++i)
        ASSERT_TRUE(DriveTo(way[i], within, maxSpeed))
            << Player.m_hObject->szName << " at " << Point(Player.m_hObject->vPosition) << ", bound for "
            << Point(way[i]);
}

void AwaitLift(const strTruck& tractor, int32_t state)
{
    ASSERT_GE(FramesUntil(LIFT_LIMIT, [&] { return tractor.LiftState[0] == state; }), 0)
        << "lift state " << tractor.LiftState[0] << ", wanted " << state;
}

// On foot at the stand by the vehicle, the look turned onto it, E held until
// the climb starts: the player sits in it.
void ClimbIn(HOBJECT vehicle, const vm::Float3& door)
{
    ASSERT_TRUE(WalkTo(door, 0.4f)) << "on foot at " << Point(Player.m_vPosition) << ", the door at " << Point(door);
    TurnLookTo(vehicle->vPosition);
    Frames(3);
    SetKey(sdltest::SC_E, CMD_ENTER_EXIT, true);
    const int started = FramesUntil(5 * SECOND, [] { return Player.m_bTransition == 1 || Player.m_bJazda == 1; });
    SetKey(sdltest::SC_E, CMD_ENTER_EXIT, false);
    ASSERT_GE(started, 0) << "never began to climb in at " << Point(Player.m_vPosition);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 1; }), 0);
    ASSERT_EQ(Player.m_hObject, vehicle);
}

// The horizontal gap between the tractor's linkage and the implement's.
float LinkageGap(HOBJECT tractor, HOBJECT implement)
{
    return Horizontal(ModelToWorld(tractor, tractor->hTruck->Zaczep3P.vLocal),
                      ModelToWorld(implement, implement->hTruck->Zaczep3P.vLocal));
}

// Z to reverse, W held slowly until the linkage nearly meets the
// implement's, S, Z back to forward, Q hitches it.
void BackOntoAndHitch(HOBJECT tractor, HOBJECT implement)
{
    Tap(sdltest::SC_Z, CMD_DIRECTION);
    ASSERT_EQ(tractor->hTruck->bReverse, 1);
    Wheel wheel;
    const int backed = FramesUntil(LEG_LIMIT, [&] {
        wheel.Set(std::abs(Player.m_fSpeed) < BACK_SPEED, false, false);
        return LinkageGap(tractor, implement) < HITCH_GAP;
    });
    wheel.Release();
    ASSERT_GE(backed, 0) << "the linkages " << LinkageGap(tractor, implement) << " m apart";
    ASSERT_NO_FATAL_FAILURE(Stop());
    Tap(sdltest::SC_Z, CMD_DIRECTION);
    ASSERT_EQ(tractor->hTruck->bReverse, 0);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(tractor->hTruck->hRearPartner, implement)
        << "the linkages " << LinkageGap(tractor, implement) << " m apart";
}

int Field01()
{
    const int field = PlantMgr.FindField("field01");
    EXPECT_GE(field, 0);
    return field;
}

} // namespace

TEST(Role, SeasonHost)
{
    ASSERT_NO_FATAL_FAILURE(HostGame());
    // The friend has the farm (the host's seat announced) before anyone plays.
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_Avatars[1].bSeatAnnounced != 0; }), 0);
    const int field = Field01();
    ASSERT_GE(field, 0);
    const HOBJECT tractor = Find("tractor01");
    const HOBJECT plough = Find("plough01");
    ASSERT_TRUE(tractor && tractor->hTruck && plough && plough->hTruck);
    const HOBJECT loader = Find("loader01");
    ASSERT_TRUE(loader && loader->hTruck);
    float loaderLeast = loader->hTruck->fFuel;
    const int32_t money = g_GameState.Money;
    multitest::WriteMark(Shared(), "farm-shared",
                         std::to_string(field) + " " + std::to_string(multitest::FieldCellsHash(uint32_t(field))) +
                             " " + std::to_string(money));

    // The tractor's pose at the end of every frame it is driven from here,
    // and field01's cells each time they change while the plough works.
    std::string path;
    int cellChanges = 0;
    bool ploughing = false;
    uint64_t cells = multitest::FieldCellsHash(uint32_t(field));
    SetFrameWatch([&] {
        if (Player.m_bJazda && Player.m_hObject == tractor)
            path += Pose(tractor) + "\n";
        const uint64_t now = multitest::FieldCellsHash(uint32_t(field));
        cellChanges += ploughing && now != cells ? 1 : 0;
        cells = now;
        loaderLeast = std::min(loaderLeast, loader->hTruck->fFuel);
    });

    ASSERT_NO_FATAL_FAILURE(ClimbIn(tractor, Along(tractor->vPosition, tractor->Orientation.vRight, -DOOR_SIDE)));
    Frames(2 * SECOND);   // no key acts in the first second
    strTruck& t = *tractor->hTruck;
    ASSERT_NO_FATAL_FAILURE(BackOntoAndHitch(tractor, plough));
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_RAISED));

    // Out of the yard once the friend is out of the way, onto the field.
    ASSERT_TRUE(AwaitMark("friend-aboard"));
    ASSERT_NO_FATAL_FAILURE(DriveAlong(HOST_WAY, std::size(HOST_WAY), 2.0f, ROAD_SPEED));
    ASSERT_TRUE(DriveTo(PASS_FROM, 1.0f, ROAD_SPEED));
    // Straight south for a few metres before the plough goes in.
    ASSERT_TRUE(DriveTo(Along(PASS_FROM, {0.0f, 0.0f, -1.0f}, 3.0f), 0.5f, PLOUGH_SPEED));
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_LOWERED));
    ASSERT_EQ(PlantMgr.m_dwCurrentField.load(), uint32_t(field));
    ploughing = true;
    multitest::WriteMark(Shared(), "host-ploughing");
    ASSERT_TRUE(DriveTo(PASS_TO, 0.5f, PLOUGH_SPEED));
    ASSERT_NO_FATAL_FAILURE(Stop());

    // The friend's purchase made, a quiet second.
    ASSERT_TRUE(AwaitMark("friend-bought"));
    Frames(QUIET_FRAMES);
    ploughing = false;
    SetFrameWatch({});
    multitest::WriteMark(Shared(), "host-path", path);
    multitest::WriteMark(Shared(), "host-done",
                         std::to_string(g_GameState.Money) + " " + std::to_string(cells) + " " +
                             std::to_string(cellChanges) + " " + Pose(tractor) + " " +
                             std::to_string(loaderLeast) + " " + std::to_string(loader->hTruck->fFuel));
    ASSERT_TRUE(AwaitMark("friend-done"));
    QuitGame();
}

TEST(Role, SeasonFriend)
{
    ASSERT_NO_FATAL_FAILURE(JoinByConnect("Friend", 43));
    std::string text;
    ASSERT_TRUE(AwaitMark("farm-shared", &text));
    int field = -1;
    std::istringstream(text) >> field;
    ASSERT_EQ(field, Field01());
    const HOBJECT tractor = Find("tractor01");
    ASSERT_TRUE(tractor && tractor->hTruck);

    // field01's cells each time they change ("frame hash"), and the host's
    // tractor's pose at the end of every frame the host drives it.
    std::string cellMarks, path;
    int frame = 0, cellChanges = 0;
    bool ploughing = false;
    uint64_t cells = multitest::FieldCellsHash(uint32_t(field));
    SetFrameWatch([&] {
        ++frame;
        const uint64_t now = multitest::FieldCellsHash(uint32_t(field));
        if (now != cells) {
            cellMarks += std::to_string(frame) + " " + std::to_string(now) + "\n";
            cellChanges += ploughing ? 1 : 0;
        }
        cells = now;
        const strMultiAvatar& host = HostAvatar();
        if (host.bInVehicle && host.bDriving && host.hVehicle == tractor)
            path += Pose(tractor) + "\n";
    });

    // Out of the yard to the loader, aboard.
    const HOBJECT loader = Find("loader01");
    ASSERT_TRUE(loader && loader->hTruck);
    strTruck& l = *loader->hTruck;
    ASSERT_NO_FATAL_FAILURE(WalkAlong(FRIEND_WAY, std::size(FRIEND_WAY), 0.8f));
    ASSERT_NO_FATAL_FAILURE(ClimbIn(loader, Along(loader->vPosition, {1.0f, 0.0f, 0.0f}, LOADER_SIDE)));
    multitest::WriteMark(Shared(), "friend-aboard");

    // Once the host ploughs and the running engine has burnt fuel worth a
    // unit of money at the services' price: M opens the tablet, its services
    // tab, the refuel button fills the tank, and the friend climbs out.
    ASSERT_TRUE(AwaitMark("host-ploughing"));
    ploughing = true;
    const float tank = l.pDsc->Tank;
    ASSERT_GE(FramesUntil(PEER_LIMIT, [&] { return (tank - l.fFuel) * 4.0f >= 1.0f; }), 0) << "fuel " << l.fFuel;
    Tap(sdltest::SC_M, CMD_TABLET, 2);
    ASSERT_GE(FramesUntil(10, [] { return Menu.m_bOn && Menu.m_iPage == PAGE_TABLET_OVERVIEW; }), 0);
    ASSERT_NO_FATAL_FAILURE(Click(">NT16"));
    ASSERT_GE(FramesUntil(10, [] { return Menu.m_bOn && Menu.m_iPage == PAGE_TABLET_OVERVIEW + SERVICES_TAB; }), 0);
    const int32_t before = g_GameState.Money;
    const float deficit = tank - l.fFuel;
    ASSERT_NO_FATAL_FAILURE(ClickItem(Menu.FindItem(REFUEL_ITEM)));
    ASSERT_GE(FramesUntil(SECOND, [] { return Menu.m_bOn == 0; }), 0);
    const int32_t after = g_GameState.Money;
    EXPECT_NEAR(l.fFuel, tank, 0.05f);
    // The loader has stood all the while (parked and frozen by now): S holds
    // it, E climbs out.
    Frames(SECOND);
    ASSERT_NO_FATAL_FAILURE(Stop());
    ASSERT_NO_FATAL_FAILURE(ClimbOut());
    char bought[96];
    std::snprintf(bought, sizeof(bought), "%d %d %.4f %.4f", before, after, deficit, tank);
    multitest::WriteMark(Shared(), "friend-bought", bought);

    // A quiet second after the host's.
    ASSERT_TRUE(AwaitMark("host-done"));
    ploughing = false;
    Frames(QUIET_FRAMES);
    SetFrameWatch({});
    multitest::WriteMark(Shared(), "friend-cells", cellMarks);
    multitest::WriteMark(Shared(), "friend-path", path);
    multitest::WriteMark(Shared(), "friend-done",
                         std::to_string(g_GameState.Money) + " " + std::to_string(cells) + " " +
                             std::to_string(cellChanges) + " " + Pose(tractor) + " " + std::to_string(l.fFuel));
    QuitGame();
}
