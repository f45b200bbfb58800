// The season's driver and walker, and its step pictures.
//
// The driver steers the vehicle the player sits in as a player would: each
// frame it reads the vehicle's position, heading and speed, and holds or
// lets go of W (throttle), S (brake), A and D (steering) and taps F and V
// (gears) and Z (direction). The steering keys move the wheels at a fixed
// rate and let them run back to straight when both are up, so the driver
// keeps the wheels near the angle it wants by holding the key that moves
// them towards it and letting both go when they are there.
#include "tests/player/season/Season.h"

#include "core/engine/Engine.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "world/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace season {

namespace {

constexpr int CMD_FORWARD = 3, CMD_BRAKE = 4, CMD_LEFT = 5, CMD_RIGHT = 6;
constexpr int CMD_GEAR_UP = 21, CMD_GEAR_DOWN = 22, CMD_DIRECTION = 80;

// Steering: the wheels' angle wanted per radian of heading error, and how
// near the wanted angle the keys are let go.
constexpr float STEER_GAIN = 1.6f;
constexpr float STEER_MAX = 0.6f;
constexpr float STEER_DEAD = 0.08f;
// Speed: the speed wanted falls to CREEP within SLOW_DOWN metres of the
// point and with a large heading error; W goes down below it less
// SPEED_BAND, and S above it plus BRAKE_BAND.
constexpr float CREEP = 0.8f;
constexpr float SLOW_DOWN = 6.0f;
constexpr float SPEED_BAND = 0.4f;
constexpr float BRAKE_BAND = 1.0f;
constexpr float STOPPED = 0.15f;
// The manual gearbox: the engine's turns a minute at 1 m/s per unit of gear
// ratio (the wheel, the axle and the minute), and the turns where the
// engine stops pulling.
constexpr float TURNS_PER_RATIO = 0.42441317f * 32.0f * 60.0f;
constexpr float TOP_TURNS = 5500.0f;
// On foot: where the hero stands to climb in, from the vehicle's centre
// across; and how far ahead of or behind the vehicle's middle he walks
// round it (clear of it and its header).
constexpr float DOOR_OUT = 2.4f;
constexpr float ROUND_VEHICLE = 8.0f;

double Wrap(double a)
{
    while (a > M_PI)
        a -= 2.0 * M_PI;
    while (a < -M_PI)
        a += 2.0 * M_PI;
    return a;
}

// The keys the driver holds, pressed and let go only when they change. A
// change goes into the window's queue and the drive goes on: the game takes
// it in at its input timer's next tick, as it takes a player's, and the
// driver reads what the vehicle does, not what it pressed. Letting go of
// all of them waits until the game has them up.
struct strHeldKeys {
    bool forward = false, brake = false, left = false, right = false;

    static void Set(bool* held, bool want, int scancode)
    {
        if (*held == want)
            return;
        sdltest::PushKey(scancode, want);
        *held = want;
    }
    void Drive(bool f, bool b)
    {
        Set(&forward, f, sdltest::SC_W);
        Set(&brake, b, sdltest::SC_S);
    }
    void Steer(bool l, bool r)
    {
        Set(&left, l, sdltest::SC_A);
        Set(&right, r, sdltest::SC_D);
    }
    void Release()
    {
        Drive(false, false);
        Steer(false, false);
        EXPECT_TRUE(frametest::HandleMessagesUntil([] {
            return !CommandMgr.IsCommandHeld(CMD_FORWARD) && !CommandMgr.IsCommandHeld(CMD_BRAKE) &&
                   !CommandMgr.IsCommandHeld(CMD_LEFT) && !CommandMgr.IsCommandHeld(CMD_RIGHT);
        })) << "the driver's keys still held";
    }
};

bool ManualGearbox(const strTruck& t)
{
    return !g_GameState.Cvt && t.pDsc && !t.pDsc->automatic && !g_GameState.OldManual;
}

// The top speed of the gear in the current range (m/s).
float GearTopSpeed(const strTruck& t, int32_t gear)
{
    const uint32_t range = std::min<uint32_t>(t.dwRange, GEARBOX_RANGES - 1);
    const float ratio = ManualGearRatios[std::clamp(gear, 0, GEARBOX_GEARS - 1)] * ManualRangeFactors[range];
    return TOP_TURNS / (TURNS_PER_RATIO * ratio);
}

// The lowest gear that reaches the speed with a margin, the top one when
// none does.
int32_t GearFor(const strTruck& t, float speed)
{
    const int32_t gears = std::clamp(g_GameState.ManualGears, 1, GEARBOX_GEARS);
    for (int32_t g = 0; g < gears; ++g)
        if (GearTopSpeed(t, g) >= speed)
            return g;
    return gears - 1;
}

// F or V tapped (shorter than the gearbox's hold for a range): up once
// the engine nears its top turns in a gear below the drive's, down when the
// vehicle has slowed to half the next gear down's top speed (so that it
// pulls away again in a low one) or the gear is above the drive's. The gap
// between the two keeps the gears from going up and down in turn.
void Shift(const strTruck& t, int32_t topGear, float speed)
{
    const int32_t gear = static_cast<int32_t>(t.dwGear);
    if (gear < topGear && speed > 0.85f * GearTopSpeed(t, gear))
        playtest::Tap(sdltest::SC_F, CMD_GEAR_UP, 2);
    else if (gear > 0 && (gear > topGear || speed < 0.5f * GearTopSpeed(t, gear - 1)))
        playtest::Tap(sdltest::SC_V, CMD_GEAR_DOWN, 2);
}

} // namespace

HOBJECT Vehicle(const char* name)
{
    const HOBJECT object = Engine.FindObjectByName(name, false, false);
    EXPECT_TRUE(object && object->hTruck) << name;
    return object && object->hTruck ? object : nullptr;
}

void Note(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

vm::Float3 HookPoint(HOBJECT tractor) { return playtest::ModelToWorld(tractor, tractor->hTruck->Hak.vLocal); }

vm::Float3 DrawbarEye(HOBJECT trailer)
{
    const strTruck& g = *trailer->hTruck;
    return g.m_hZaczep ? playtest::ModelToWorld(g.m_hZaczep, g.m_vSocketTraktora)
                       : playtest::ModelToWorld(trailer, g.Hak.vLocal);
}

void ShootStep(int step, const char* what)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    playtest::Shoot(output + "/season-" + std::to_string(step) + "-" + what + ".png", true, true);
}

bool StopVehicle(int frameLimit)
{
    strHeldKeys keys;
    keys.Drive(false, true);
    const int frames = playtest::FramesUntil(frameLimit, [] { return std::abs(Player.m_fSpeed) < STOPPED; });
    keys.Release();
    return frames >= 0;
}

bool SetDirection(bool reverse)
{
    const HOBJECT vehicle = Player.m_bJazda ? Player.m_hObject : nullptr;
    if (!vehicle || !vehicle->hTruck)
        return false;
    strTruck& t = *vehicle->hTruck;
    if ((t.bReverse != 0) == reverse)
        return true;
    if (!StopVehicle(10 * SECOND))
        return false;
    playtest::Tap(sdltest::SC_Z, CMD_DIRECTION, 2);
    playtest::Frames(2);
    return (t.bReverse != 0) == reverse;
}

namespace {

// One frame of driving towards the target, `left` metres from where the
// drive ends: the keys set from the vehicle's heading and speed, then the
// frame.
void DriveFrame(const strTruck& t, HOBJECT vehicle, strHeldKeys* keys, const vm::Float3& target, float left,
                float maxSpeed, bool reverse)
{
    const float dx = target.x - vehicle->vPosition.x, dz = target.z - vehicle->vPosition.z;
    // The way the vehicle moves, and the target's bearing from it.
    const vm::Float3& f = vehicle->Orientation.vForward;
    const double heading = reverse ? std::atan2(-f.x, -f.z) : std::atan2(f.x, f.z);
    const double error = Wrap(std::atan2(dx, dz) - heading);
    // Wheels turned right turn a forward-moving vehicle right and a
    // reversing one left.
    const float sense = reverse ? -1.0f : 1.0f;
    const float wanted = std::clamp(static_cast<float>(error) * STEER_GAIN * sense, -STEER_MAX, STEER_MAX);
    const float steer = Player.m_fSteeringInput;
    keys->Steer(steer > wanted + STEER_DEAD, steer < wanted - STEER_DEAD);

    const float turning = std::clamp(1.0f - static_cast<float>(std::abs(error)) / 1.2f, 0.35f, 1.0f);
    const float speedWanted = std::max(CREEP, std::min(maxSpeed * turning, maxSpeed * left / SLOW_DOWN));
    const float speed = std::abs(Player.m_fSpeed);
    // Moving the wrong way (rolling back on a slope): the brake first. W
    // goes down below the speed wanted less a band and up above it, so that
    // it is not pressed and let go every frame.
    const bool wrongWay = Player.m_fSpeed * sense < -STOPPED;
    const bool throttle = !wrongWay && (speed < speedWanted - SPEED_BAND || (keys->forward && speed < speedWanted));
    keys->Drive(throttle, wrongWay || speed > speedWanted + BRAKE_BAND);
    if (ManualGearbox(t) && !keys->brake)
        Shift(t, GearFor(t, maxSpeed), speed);
    playtest::Frames(1);
}

float Flat(const vm::Float3& a, const vm::Float3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Where the last drive to a point went, a point a second, for the message
// of a drive that never got there.
struct strTrailPoint {
    vm::Float3 at;
    float heading, speed, steering;
    uint32_t gear;
};
std::vector<strTrailPoint> g_Trail;

} // namespace

bool DriveTo(const vm::Float3& point, float within, float maxSpeed, bool reverse, int frameLimit)
{
    const HOBJECT vehicle = Player.m_bJazda ? Player.m_hObject : nullptr;
    if (!vehicle || !vehicle->hTruck || !SetDirection(reverse))
        return false;
    strHeldKeys keys;
    bool arrived = false;
    g_Trail.clear();
    for (int frame = 0; frame < frameLimit && !::testing::Test::HasFatalFailure(); ++frame) {
        if (frame % SECOND == 0)
            g_Trail.push_back({vehicle->vPosition,
                               static_cast<float>(std::atan2(vehicle->Orientation.vForward.x,
                                                             vehicle->Orientation.vForward.z) * 180.0 / M_PI),
                               Player.m_fSpeed, Player.m_fSteeringInput, vehicle->hTruck->dwGear});
        const float distance = Flat(point, vehicle->vPosition);
        if (distance <= within) {
            arrived = true;
            break;
        }
        DriveFrame(*vehicle->hTruck, vehicle, &keys, point, distance, maxSpeed, reverse);
    }
    keys.Release();
    return arrived;
}

bool DriveAlong(const vm::Float3& from, const vm::Float3& to, float maxSpeed, bool reverse, int frameLimit,
                const std::function<bool()>& done)
{
    constexpr float LOOK_AHEAD = 6.0f;   // metres along the line from the vehicle's foot on it
    const HOBJECT vehicle = Player.m_bJazda ? Player.m_hObject : nullptr;
    const float length = Flat(from, to);
    if (!vehicle || !vehicle->hTruck || length < 0.01f || !SetDirection(reverse))
        return false;
    const float ux = (to.x - from.x) / length, uz = (to.z - from.z) / length;
    strHeldKeys keys;
    bool arrived = false;
    for (int frame = 0; frame < frameLimit && !::testing::Test::HasFatalFailure(); ++frame) {
        const float along = (vehicle->vPosition.x - from.x) * ux + (vehicle->vPosition.z - from.z) * uz;
        if (along >= length || (done && done())) {
            arrived = true;
            break;
        }
        const float aim = std::min(std::max(along, 0.0f) + LOOK_AHEAD, length + LOOK_AHEAD);
        const vm::Float3 target{from.x + ux * aim, from.y, from.z + uz * aim};
        // Slowing for the line's end only where the drive stops there.
        DriveFrame(*vehicle->hTruck, vehicle, &keys, target, SLOW_DOWN + length - along, maxSpeed, reverse);
    }
    keys.Release();
    return arrived;
}

void DriveThrough(std::initializer_list<vm::Float3> points, float within, float speed)
{
    for (const vm::Float3& p : points) {
        if (DriveTo(p, within, speed, false, 90 * SECOND))
            continue;
        std::string trail;
        char line[160];
        for (const strTrailPoint& t : g_Trail) {
            std::snprintf(line, sizeof(line), "\n  %.1f, %.1f heading %.0f speed %.2f steering %.2f gear %u",
                          t.at.x, t.at.z, t.heading, t.speed, t.steering, t.gear);
            trail += line;
        }
        const strTruck& t = *Player.m_hObject->hTruck;
        const strTruck* towed = t.hRearPartner ? t.hRearPartner->hTruck : nullptr;
        FAIL() << "short of " << p.x << ", " << p.z << ": at " << Player.m_hObject->vPosition.x << ", "
               << Player.m_hObject->vPosition.z << ", fuel " << t.fFuel << ", towing "
               << (towed ? t.hRearPartner->szName : "nothing") << " (brake " << (towed ? towed->fBrake : 0.0f)
               << ") by way of" << trail;
    }
}

bool WalkTo(const vm::Float3& point, float within, int frameLimit)
{
    constexpr float TURN_AGAIN = 0.15f;   // radians off the point before the mouse turns the look again
    if (Player.m_bJazda)
        return false;
    bool walking = false;
    bool arrived = false;
    for (int frame = 0; frame < frameLimit && !::testing::Test::HasFatalFailure(); ++frame) {
        const float dx = point.x - Player.m_vPosition.x, dz = point.z - Player.m_vPosition.z;
        if (std::sqrt(dx * dx + dz * dz) <= within) {
            arrived = true;
            break;
        }
        if (std::abs(Wrap(std::atan2(dx, dz) - Mouse.m_State.yaw)) > TURN_AGAIN)
            playtest::TurnLookTo(point);
        if (!walking) {
            playtest::SetKey(sdltest::SC_W, CMD_FORWARD, true);
            walking = true;
        }
        playtest::Frames(1);
    }
    if (walking)
        playtest::SetKey(sdltest::SC_W, CMD_FORWARD, false);
    return arrived;
}

void GetOut()
{
    if (!Player.m_bJazda)
        return;
    ASSERT_TRUE(StopVehicle(15 * SECOND));
    ASSERT_NO_FATAL_FAILURE(playtest::ClimbOut());
}

void WalkInto(HOBJECT vehicle, bool fromRight)
{
    ASSERT_NO_FATAL_FAILURE(GetOut());
    const float side = fromRight ? 1.0f : -1.0f;
    const vm::Float3 door = playtest::Along(vehicle->vPosition, vehicle->Orientation.vRight, side * DOOR_OUT);
    // Between the yard and the fields through the gate in the yard's south fence.
    if ((Player.m_vPosition.z < YARD_FENCE_Z) != (door.z < YARD_FENCE_Z)) {
        const bool out = door.z < YARD_FENCE_Z;
        ASSERT_TRUE(WalkTo(At(GATE_X, YARD_FENCE_Z + (out ? 3.0f : -3.0f)), 1.0f));
        ASSERT_TRUE(WalkTo(At(GATE_X, YARD_FENCE_Z + (out ? -3.0f : 3.0f)), 1.0f));
    }
    // From the vehicle's other side round its front or back (whichever is
    // nearer).
    const vm::Float3& right = vehicle->Orientation.vRight;
    const vm::Float3& forward = vehicle->Orientation.vForward;
    const float across = playtest::DistanceAlong(vehicle->vPosition, Player.m_vPosition, right);
    const float ahead = playtest::DistanceAlong(vehicle->vPosition, Player.m_vPosition, forward);
    if (side * across < -1.5f) {
        const float end = ahead >= 0.0f ? ROUND_VEHICLE : -ROUND_VEHICLE;
        const vm::Float3 past = playtest::Along(vehicle->vPosition, forward, end);
        ASSERT_TRUE(WalkTo(playtest::Along(past, right, -side * 3.5f), 1.0f));
        ASSERT_TRUE(WalkTo(playtest::Along(past, right, side * DOOR_OUT), 1.0f));
    }
    ASSERT_TRUE(WalkTo(door, 0.8f)) << "the hero at " << Player.m_vPosition.x << ", " << Player.m_vPosition.z
                                    << " never reached " << vehicle->szName;
    ASSERT_NO_FATAL_FAILURE(playtest::HoldEnterUntilIn(vehicle));
    playtest::Frames(2 * SECOND);
}

} // namespace season
