// The driving keys and the four drive models: keys or a game controller
// become throttle pedal, brake input and steering input, cruise control,
// gear, range and direction, the machine actions, horn, lights and camera
// mode; the gearbox turns the throttle pedal and the speed into the drive
// input.
#include "player/Player.h"

#include "audio/SoundMgr.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "physics/Physics.h"
#include "player/PlayerDrivingShared.h"
#include "ui/Menu.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <algorithm>
#include <cmath>

using namespace playerdriving;
using namespace playervectors;

// The manual gearbox multiplies one entry of each table: range 0 with gear 0 gives 1.2 x 5.0 =
// 6.0, range 3 with gear 7 gives 0.7 x 0.4 = 0.28. A larger product means more torque and more
// engine turns at the same speed.
const float ManualGearRatios[8] = {5.0f, 3.0f, 2.0f, 1.3f, 1.06f, 0.84f, 0.6f, 0.4f};
const float ManualRangeFactors[4] = {1.2f, 1.0f, 0.84f, 0.7f};
// One row per gear count (row = count - 1; rows 1..7 are used).
const float OldManualRatioTable[8][8] = {
    {5.0f, 2.8f},
    {5.0f, 2.8f},
    {5.0f, 2.8f, 1.2f},
    {4.4f, 3.0f, 2.0f, 1.2f},
    {5.0f, 3.0f, 2.2f, 1.4f, 0.96f},
    {5.0f, 3.0f, 2.1f, 1.5f, 1.1f, 0.9f},
    {5.0f, 3.0f, 2.1f, 1.5f, 1.2f, 0.98f, 0.84f},
    {5.0f, 3.0f, 2.0f, 1.4f, 1.16f, 0.96f, 0.87f, 0.8f},
};

namespace {

// Commands of the key bindings.
constexpr int CMD_THROTTLE = 3;
constexpr int CMD_BRAKE = 4;
constexpr int CMD_LEFT = 5;
constexpr int CMD_RIGHT = 6;
constexpr int CMD_LIGHTS = 9;
constexpr int CMD_CAMERA = 16;
constexpr int CMD_HORN = 19;
constexpr int CMD_MACHINE_FIRST = 20;    // 20..24: machine actions 0..4
// Gear up and down share their numbers with machine actions 1 and 2 (20 + 1 and 20 + 2). So the
// gear step is left out with the CVT drive, and the pipe action is left out without it.
constexpr int CMD_GEAR_UP = 21;
constexpr int CMD_GEAR_DOWN = 22;
constexpr int CMD_SPEED_FIRST = 35;      // 35..38: cruise control, CVT speed ranges 1..4
constexpr int CMD_DIRECTION = 80;

constexpr float MAX_STEER = 0.62831855f;
constexpr float MAX_STEER_TIGHT = 0.9424779f;
constexpr float STEER_RATE = 1.0995574f;
constexpr float STEER_KEY_FACTOR = 1.2f;
// A shift timer below 0 means that a shift is under way; ManualDrive gives no drive during that
// time.
constexpr float SHIFT_PAUSE = -0.2f;
constexpr float GEAR_TAP = 0.3f;
constexpr float RANGE_REPEAT = 0.6f;
constexpr uint32_t WORN_WARNING = 27;
constexpr float WARNING_TIME = 5.0f;
constexpr char GEAR_SOUND[] = "sounds\\zmiana_biegu_04c.wav";
constexpr char RANGE_SOUND[] = "sounds\\zmiana_biegu_05c.wav";

// Engine turns a minute per m/s and gear ratio unit: 60 / (2 pi x 0.375 m).
constexpr float TURNS_PER_MS = 0.42441317f;
constexpr float MANUAL_AXLE = 32.0f;
constexpr float CVT_AXLE = 0.55f * 30.6f;
constexpr float TORQUE_UNIT = 2.368421f;
constexpr float MANUAL_CAP = 5500.0f;
constexpr float SHIFT_REVS = 5900.0f;
constexpr float MANUAL_IDLE = 400.0f;
constexpr float AUTO_IDLE = 900.0f;
constexpr float AUTO_TOP = 5900.0f;
// This is MANUAL_CAP / TURNS_PER_MS (5500 / 0.42441317), so it must change with either of them.
constexpr float TOP_HINT = 12959.07f;

// Torque curves at 0, 500 ... 6000 turns a minute.
constexpr int CURVE_POINTS = 13;
constexpr float MANUAL_CURVE[12] = {1040, 1120, 1240, 1348, 1482, 1534, 1586, 1644, 1626, 1520, 1320, 1214};
constexpr float CVT_CURVE[12] = {1240, 1280, 1300, 1348, 1382, 1344, 1346, 1304, 1246, 1220, 1120, 1114};
constexpr float AUTO_CURVE[12] = {640, 920, 1240, 1348, 1482, 1534, 1586, 1644, 1626, 1520, 1320, 1214};
// The thirteenth point, at 6000 turns, for all three curves. It isn't scaled by the factor.
constexpr float CURVE_END = 2.0f;

bool Held(int command) { return CommandMgr.IsCommandHeld(command); }

// A selection of -1 or one past the device count gives false, and the keyboard is used.
bool ControllerSelected()
{
    return g_Controllers.selected >= 0 && g_Controllers.selected < g_Controllers.deviceCount;
}

// The curve scaled by `factor` (the last point stays 2.0) at n turns a
// minute: the segment r with 500 r <= n < 500 (r + 1), and the value taken
// from the upper point: T(r + 1) + (n - 500 r) x 0.002 x (T(r + 1) - T(r)).
// Kept as the drive models have always read it.
float Curve(const float (&values)[12], float factor, float n, int* segment)
{
    int r = static_cast<int>(std::floor(std::max(n, 0.0f) / 500.0f));
    // The highest segment is 11, so r + 1 is at most 12, the end point, however high n is.
    r = std::clamp(r, 0, CURVE_POINTS - 2);
    const auto point = [&](int i) { return i < 12 ? values[i] * factor : CURVE_END; };
    *segment = r;
    // With the manual curve, factor 0.9 and n = 1600, r is 3 and the points are 1213.2 and 1333.8,
    // so the result is 1333.8 + 100 x 0.002 x 120.6 = 1357.9.
    return point(r + 1) + (n - 500.0f * static_cast<float>(r)) * 0.002f * (point(r + 1) - point(r));
}

void Sound(const char* file, float volume) { SoundMgr.PlaySound2DOnce(file, volume); }

} // namespace

// Turns this frame's input into m_fThrottlePedal, m_fBrakeInput and m_fSteeringInput, and the
// gearbox methods then work from the pedal. Both pedals start again from 0 on each run, while the
// keyboard's steering moves on from its last value. If one of the entry tests fails, nothing
// changes, key latches included.
void CPlayer::HandleVehicleInput()
{
    if (!g_Settings.GameActive || Menu.m_bOn || MainGame.m_StartupFrames < INPUT_START_FRAMES || !m_hObject ||
        m_fTimeInVehicle < 1.0f)
        return;
    HOBJECT vehicle = m_hObject;
    strTruck* t = TruckOf(vehicle);
    const strVehicleDsc* dsc = DscOf(t);
    if (!t || !dsc)
        return;
    const float dt = m_fFrameTime;
    const auto keepAwake = [&] { Physics.KeepMachineAwake(vehicle); };
    const bool hasFuel = t->fFuel >= MIN_FUEL;
    const bool worn = vehicle->fWear >= 1.0f;
    const bool cvt = g_GameState.Cvt != 0;

    // 2.
    m_fThrottlePedal = 0.0f;
    m_fBrakeInput = 0.0f;
    const float maxSteer = dsc->tight_wheel_turn ? MAX_STEER_TIGHT : MAX_STEER;
    const float steerBefore = m_fSteeringInput;

    if (!ControllerSelected()) {
        // 3. Keyboard.
        if (m_bJazda && !g_Settings.Mucha) {
            if (Held(CMD_THROTTLE) && hasFuel && !worn) {
                m_fThrottlePedal = 1.0f;
                // A CVT speed range holds the pedal down by itself (see UpdateCvtDrive), so
                // touching the throttle or brake has to end it.
                g_GameState.SpeedRange = 0;
                // Step 6 sets the timer to 0 when cruise control starts. The throttle key, often
                // still held at that moment, therefore can't end it during the first second; the
                // brake ends it at once.
                if (m_fCruiseTimer > 1.0f)
                    m_bCruiseControl = 0;
            }
            if (Held(CMD_BRAKE)) {
                m_fBrakeInput = 1.0f;
                g_GameState.SpeedRange = 0;
                m_bCruiseControl = 0;
            }
        }
        const float rate = dt * STEER_RATE;
        const bool left = Held(CMD_LEFT);
        const bool right = Held(CMD_RIGHT);
        if (left) {
            keepAwake();
            m_fSteeringInput = std::max(m_fSteeringInput - rate * STEER_KEY_FACTOR, -maxSteer);
        }
        if (right) {
            keepAwake();
            m_fSteeringInput = std::min(m_fSteeringInput + rate * STEER_KEY_FACTOR, maxSteer);
        }
        // With no key held the wheels return at the plain rate, slower than a key turns them. The
        // max and min against 0 stop them at the centre instead of letting them swing past it.
        if (!left && !right) {
            if (m_fSteeringInput > 0.0f)
                m_fSteeringInput = std::max(m_fSteeringInput - rate, 0.0f);
            else if (m_fSteeringInput < 0.0f)
                m_fSteeringInput = std::min(m_fSteeringInput + rate, 0.0f);
            if (m_fSteeringInput != 0.0f)
                keepAwake();
        }
    } else {
        // 4. Game controller.
        const float axis = g_Controllers.axes[0];
        // The power is taken of the absolute value and the sign put back after, since a negative
        // base has no real fractional power. Half deflection gives 0.25 of the full angle with the
        // option at 0 and 0.5 with it at 1.
        m_fSteeringInput = std::fabs(axis) <= 0.02f
                               ? 0.0f
                               : std::pow(std::fabs(axis), 2.0f - g_GameState.ControllerSteeringOption) *
                                     (axis < 0.0f ? -1.0f : 1.0f) * maxSteer;
        float throttle = -g_Controllers.axes[1];
        // A smaller deflection still works the pedals, but it doesn't end cruise control or the
        // speed range, so a stick slightly off its centre leaves them on.
        if (std::fabs(throttle) > 0.2f) {
            m_bCruiseControl = 0;
            g_GameState.SpeedRange = 0;
        }
        if (!hasFuel || worn) {
            throttle = 0.0f;
            m_fBrakeInput = 0.0f;
        } else if (throttle < 0.0f) {
            // One axis serves both pedals: a reading of 0.4 becomes a throttle of -0.4, which is
            // brake 0.4 and no throttle.
            m_fBrakeInput = -throttle;
            throttle = 0.0f;
        } else {
            throttle = std::min(throttle, 1.0f);
        }
        m_fThrottlePedal = throttle;
    }

    // 5.
    if (m_fSteeringInput != steerBefore)
        keepAwake();

    // 6. Speed keys.
    if (cvt) {
        for (int i = 0; i < 4; ++i) {
            const bool held = Held(CMD_SPEED_FIRST + i);
            if (held) {
                keepAwake();
                t->bReverse = 0;
                // The range is set only at the moment of the press. Once the throttle or brake has
                // cleared it, a key still held doesn't bring it back.
                if (!m_bSpeedKeyLatch[i])
                    g_GameState.SpeedRange = i + 1;
            }
            m_bSpeedKeyLatch[i] = held ? 1 : 0;
        }
    } else if (Held(CMD_SPEED_FIRST)) {
        keepAwake();
        // Once a press, as soon as the vehicle rolls forward above 1 m/s.
        if (!m_bSpeedKeyLatch[0] && m_fSpeed > 1.0f && !t->bReverse) {
            // The latch is set when cruise control starts and not when the key goes down, so a key
            // held from standstill waits for the speed to pass 1 m/s.
            m_bSpeedKeyLatch[0] = 1;
            m_bCruiseControl = 1;
            m_fCruiseSpeed = m_fSpeed;
            m_fCruiseTimer = 0.0f;
        }
    } else {
        m_bSpeedKeyLatch[0] = 0;
    }

    // 7. Direction.
    if (PressedOnce(Held(CMD_DIRECTION), &m_bDirectionKeyLatch)) {
        m_bCruiseControl = 0;
        keepAwake();
        g_GameState.SpeedRange = 0;
        t->bReverse = t->bReverse ? 0 : 1;
        // The old manual gearbox has its own gear count for each direction, so the gear from one
        // direction may not exist in the other.
        if (g_GameState.OldManual)
            t->dwGear = 0;
        m_fShiftTimer = SHIFT_PAUSE;
        Sound(GEAR_SOUND, 1.0f);
    }

    // 8. Gear keys: a tap changes the gear, holding changes the range every
    // 0.6 s. Counts beyond the tables are held to them.
    if (!cvt) {
        // Counts below 0 shift like 0 (count - 1 cannot overflow).
        int32_t gears = g_GameState.OldManual ? dsc->old_manual_gears[t->bReverse ? 1 : 0] : g_GameState.ManualGears;
        gears = std::clamp(gears, 0, GEARBOX_GEARS);
        const int32_t ranges = std::clamp(g_GameState.ManualRanges, 0, GEARBOX_RANGES);
        struct GearKey {
            int command;
            // hold is the length of the whole press and repeat the time since the last range
            // change. A press of 0.2 s shifts a gear on release, one of 0.4 s does nothing, and
            // one of 0.7 s changes the range once and no gear.
            float* hold;
            float* repeat;
            int step;
        };
        const GearKey keys[2] = {{CMD_GEAR_UP, &m_fGearUpHoldTime, &m_fGearUpRepeatTime, 1},
                                 {CMD_GEAR_DOWN, &m_fGearDownHoldTime, &m_fGearDownRepeatTime, -1}};
        for (const GearKey& key : keys) {
            if (Held(key.command)) {
                keepAwake();
                *key.hold += dt;
                *key.repeat += dt;
                m_bCruiseControl = 0;
                // Renewed in each frame of the press, so the manual models give no drive for as
                // long as a gear key is down.
                m_fShiftTimer = SHIFT_PAUSE;
                // The comparison must be signed: with 0 ranges, ranges - 1 is -1, which as an
                // unsigned number would let every shift through.
                const bool canShift = key.step > 0 ? static_cast<int32_t>(t->dwRange) < ranges - 1 : t->dwRange > 0;
                if (*key.repeat > RANGE_REPEAT && canShift) {
                    t->dwRange += key.step;
                    Sound(RANGE_SOUND, 1.0f);
                    *key.repeat = 0.0f;
                }
                continue;
            }
            // Reached only with the key up. hold still has the length of the press in the first
            // frame after release and is cleared below, so a tap counts once.
            if (*key.hold > 0.0f && *key.hold < GEAR_TAP) {
                m_bCruiseControl = 0;
                const bool canShift = key.step > 0 ? static_cast<int32_t>(t->dwGear) < gears - 1 : t->dwGear > 0;
                if (canShift) {
                    t->dwGear += key.step;
                    Sound(GEAR_SOUND, 1.0f);
                    m_fShiftTimer = SHIFT_PAUSE;
                }
            }
            *key.hold = 0.0f;
            *key.repeat = 0.0f;
        }
    }

    // 9. A worn-out vehicle.
    if (worn) {
        m_fThrottlePedal = 0.0f;
        m_fCruiseSpeed = 0.0f;
        // This step comes after the speed keys, so cruise control switched on in the same frame is
        // ended again.
        m_bCruiseControl = 0;
        Panel.m_dwWarning = WORN_WARNING;
        Panel.m_fWarningTime = WARNING_TIME;
    }

    // 10. Machine keys, once a press each. The pipe only swings with the CVT
    // drive; the unload key unloads once a press on every vehicle (on a
    // geared one it also shifts down, step 8).
    for (int i = 0; i < 5; ++i) {
        const bool held = Held(CMD_MACHINE_FIRST + i);
        if (held && !m_bMachineKeyLatch[i]) {
            switch (i) {
            case 0: Physics.MachineCmdLowerRaise(vehicle, true); break;
            case 1:
                if (cvt)
                    Physics.MachineCmdPipe(vehicle, true);
                break;
            case 2:
                Physics.MachineCmdUnload(vehicle, true);
                if (t->traktor && g_GameState.CvtValue) {
                    // Flips the CVT between its two modes, which UpdateCvtDrive turns into a
                    // factor of 1.5 or 0.9.
                    g_GameState.CvtSwitch2 = g_GameState.CvtSwitch2 ? 0 : 1;
                    Sound(GameRand() % 2 ? RANGE_SOUND : GEAR_SOUND, 0.79f);
                }
                break;
            case 3: Physics.MachineCmdOnOff(vehicle, true); break;
            default: Physics.MachineCmdFold(vehicle, true); break;
            }
        }
        m_bMachineKeyLatch[i] = held ? 1 : 0;
    }

    // 11. Horn.
    const bool horn = Held(CMD_HORN);
    if (horn) {
        keepAwake();
        const strProfileVehicle* entry = ProfileMgr.m_pCurrentEntry;
        // With no profile entry or an empty horn name the key stays silent.
        if (!m_bHornKeyLatch && entry && entry->szHorn[0])
            Sound(entry->szHorn, 1.0f);
    }
    m_bHornKeyLatch = horn ? 1 : 0;

    // 12. Lights.
    const bool lights = Held(CMD_LIGHTS);
    if (lights) {
        keepAwake();
        if (!m_bLightsKeyLatch)
            Physics.ToggleLights(vehicle);
    }
    m_bLightsKeyLatch = lights ? 1 : 0;

    // 13. Camera mode 1 -> 2 -> 3 -> 1.
    if (PressedOnce(Held(CMD_CAMERA), &m_bCameraKeyLatch)) {
        // Mode 0, and any value from 3 up, also goes to 1.
        m_dwCameraMode = m_dwCameraMode >= 1 && m_dwCameraMode < 3 ? m_dwCameraMode + 1 : 1;
        m_fCabYaw = 0.0f;
        m_fCabPitch = 0.0f;
        if (m_dwCameraMode <= 1)
            m_fCabPitch = 0.2f;
        CommandMgr.SaveKeys();
    }
}

// Picks one drive model, sets m_fDriveInput and m_fEngineSpeedValue through it and returns the
// torque curve segment in use, or 0 without a vehicle description. The order of the tests matters:
// the CVT of the game state wins even on a vehicle marked automatic.
int CPlayer::UpdateGearbox()
{
    const strTruck* t = TruckOf(m_hObject);
    if (!t || !t->pDsc)
        return 0;
    if (g_GameState.Cvt)
        return UpdateCvtDrive();
    if (t->pDsc->automatic)
        return UpdateAutomaticGearbox();
    if (g_GameState.OldManual)
        return UpdateOldManualGearbox();
    return UpdateManualGearbox();
}

namespace {

// The slope factor of the CVT and automatic drives; *term is the slope term.
struct SlopeRule {
    float lowSpeedFactor;   // below 5 m/s
    bool combineDoubles;
    float cap;
};

float SlopeFactor(const CPlayer& p, const strTruck& t, const SlopeRule& rule, float* term)
{
    *term = 0.0f;
    if (t.bReverse || !p.m_bForward)
        return 1.0f;
    const vm::Float3& u = p.m_vVehicleForward;
    const vm::Float3 h = HorizontalUnit(u);
    // The dot product of the axis with its own horizontal unit is the cosine of the slope.
    const float w = std::pow(Dot(h, u), 4.0f);
    float c = (1.0f - w) * (std::fabs(p.m_fSpeed) < 5.0f ? rule.lowSpeedFactor : 1.0f) * 1.2f;
    if (rule.combineDoubles && t.kombajn && c > 0.2f)
        c *= 2.0f;
    *term = c;
    // An up axis that leans towards the direction of travel means the nose points down.
    float d = Dot(p.m_vVehicleUp, h) > 0.0f ? -c : c;
    if (u.y > 0.5f) {
        const float s = (1.0f - (u.y - 0.5f) * 2.0f) * d;
        d = s * s;
    }
    // The floor of 0.1 keeps the base positive: downhill the term can pass 1, and a negative base
    // to the power 2.5 is not a number.
    float f = std::pow(std::max(d + 1.0f, 0.1f), 2.5f);
    f = std::min(f, rule.cap);
    if (u.y > 0.75f)
        f = 0.9f;
    return f;
}

} // namespace

namespace {

// The manual models with the gear ratio d: the engine's turns, the top-speed
// hint at 5500, the 5900 of a shift with throttle, and the drive input.
int ManualDrive(CPlayer& p, float d)
{
    // TURNS_PER_MS x speed is wheel turns a second, and the 60 makes it minutes. At 5 m/s with d =
    // 0.4 that is about 1630 engine turns.
    float n = std::max(std::fabs(p.m_fSpeed) * TURNS_PER_MS * d * MANUAL_AXLE * 60.0f, MANUAL_IDLE);
    p.m_fTopSpeedHint = 0.0f;
    if (n >= MANUAL_CAP) {
        // The speed at which this gear reaches 5500 turns, 16.9 m/s for d = 0.4. The hint stays 0
        // below that.
        p.m_fTopSpeedHint = TOP_HINT / (d * MANUAL_AXLE * 60.0f);
        n = MANUAL_CAP;
    }
    // Set after the cap, so the engine value can rise to 5900 while a shift cuts the drive.
    if (p.m_fShiftTimer < 0.0f && p.m_fThrottlePedal > 0.3f)
        n = SHIFT_REVS;
    p.m_fEngineSpeedValue = n;
    int segment = 0;
    float torque = Curve(MANUAL_CURVE, 0.9f, n, &segment) * p.m_fThrottlePedal * d * MANUAL_AXLE * TORQUE_UNIT;
    if (p.m_fShiftTimer < 0.0f)
        torque = 0.0f;
    p.m_fDriveInput = torque * 10.0f;
    return segment;
}

} // namespace

int CPlayer::UpdateManualGearbox()
{
    const strTruck* t = TruckOf(m_hObject);
    if (!t)
        return 0;
    const uint32_t gear = std::min<uint32_t>(t->dwGear, GEARBOX_GEARS - 1);
    const uint32_t range = std::min<uint32_t>(t->dwRange, GEARBOX_RANGES - 1);
    return ManualDrive(*this, ManualRangeFactors[range] * ManualGearRatios[gear]);
}

int CPlayer::UpdateOldManualGearbox()
{
    const strTruck* t = TruckOf(m_hObject);
    if (!t || !t->pDsc)
        return 0;
    const int32_t count = t->pDsc->old_manual_gears[t->bReverse ? 1 : 0];
    const int32_t row = std::clamp(count, 2, 8) - 1;   // count - 1 held to 1..7 without overflow
    // The gear is held to the row's own gears; the columns after them are 0 and would give no
    // drive.
    const uint32_t column = std::min<uint32_t>(t->dwGear, static_cast<uint32_t>(row));
    float d = OldManualRatioTable[row][column];
    // A quarter of the ratio means a quarter of the torque, and four times the speed at the same
    // turns.
    if (t->pDsc->old_car)
        d *= 0.25f;
    return ManualDrive(*this, d);
}

int CPlayer::UpdateCvtDrive()
{
    const strTruck* t = TruckOf(m_hObject);
    if (!t || !t->pDsc)
        return 0;
    const bool ranged = g_GameState.SpeedRange != 0;
    // 140 BHP gives 1.0, and from 252 BHP on the value stays at 1.8.
    float k = std::min(t->pDsc->BHP * 0.007142857f, 1.8f);
    // A CVT whose "CVT" line has a value has two modes, chosen by the second
    // switch: on x 1.5, off x 0.9; a CVT without the value keeps k.
    if (g_GameState.CvtValue)
        k *= g_GameState.CvtSwitch2 ? 1.5f : 0.9f;
    k *= 0.65f;
    m_fSlopeFactor = SlopeFactor(*this, *t, {4.0f, true, 2.9f}, &m_fSlopeTerm);
    k *= m_fSlopeFactor;
    if (t->kombajn) {
        // The factors build on each other: a combine below 2 m/s takes the 2.0 here and also the
        // 1.5 further down, 3 times in all.
        k *= ranged ? 1.2f : 0.65f;
        if (std::fabs(m_fSpeed) < 2.0f)
            k *= 2.0f;
    } else if (ranged) {
        k *= 1.25f;
    }
    // A chosen speed range acts as a pedal held fully down, in place of the value the input step
    // left.
    if (ranged)
        m_fThrottlePedal = 1.0f;
    if (std::fabs(m_fSpeed) < 3.0555556f)
        k *= 1.5f;
    // The curve is read at 900 turns below about 2.1 m/s and at 5900 above about 13.8 m/s.
    const float n = std::clamp(std::fabs(m_fSpeed) * TURNS_PER_MS * CVT_AXLE * 60.0f, AUTO_IDLE, AUTO_TOP);
    // This drive and the automatic one store speed / 12 here, 0.5 at 6 m/s, where the manual
    // models store turns a minute.
    m_fEngineSpeedValue = std::fabs(m_fSpeed) / 12.0f;
    int segment = 0;
    const float torque = Curve(CVT_CURVE, k, n, &segment) * m_fThrottlePedal * CVT_AXLE * TORQUE_UNIT;
    m_fDriveInput = torque * 10.0f;
    return segment;
}

int CPlayer::UpdateAutomaticGearbox()
{
    const strTruck* t = TruckOf(m_hObject);
    if (!t || !t->pDsc)
        return 0;
    float e = std::min(t->pDsc->BHP * 0.01f, 1.8f) * 0.5f;
    m_fSlopeFactor = SlopeFactor(*this, *t, {2.0f, false, 2.3f}, &m_fSlopeTerm);
    e *= m_fSlopeFactor;
    const float klasa = static_cast<float>(std::clamp(t->klasa, 0, 3));
    // From 0.18 for class 0 down to 0.1314 for class 3. A higher class gets fewer turns at the
    // same speed and less torque.
    const float h = (1.0f - klasa * 0.09f) * 0.18f;
    const float n = std::clamp(std::fabs(m_fSpeed) * TURNS_PER_MS * h * 30.6f * 60.0f, AUTO_IDLE, AUTO_TOP);
    m_fEngineSpeedValue = std::fabs(m_fSpeed) / 12.0f;
    int segment = 0;
    const float torque = Curve(AUTO_CURVE, e, n, &segment) * m_fThrottlePedal * h * 30.6f * TORQUE_UNIT;
    m_fDriveInput = torque * 15.0f;
    const float maxVel = t->pDsc->max_vel;
    // max_vel is in km/h and m_fSpeed in m/s, hence the 3.6. With a max_vel of 40 the drive is
    // doubled below 10 km/h and raised by 1.3 from there to 25.6 km/h.
    if (m_bForward && m_fSpeed < maxVel * 0.25f / 3.6f)
        m_fDriveInput *= 2.0f;
    else if (m_bForward && m_fSpeed < maxVel * 0.64f / 3.6f)
        m_fDriveInput *= 1.3f;
    return segment;
}
