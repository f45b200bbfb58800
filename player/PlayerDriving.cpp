// The driving update of the player's vehicle: counters and skill, the
// gearbox, steering, drive force and brakes of the three drive models,
// parking, the physics step, revs and fuel, and the engine heat.
#include "player/Player.h"

#include "audio/SoundMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "player/PlayerDrivingShared.h"
#include "ui/Menu.h"
#include "world/GameAI.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace playerdriving;
using namespace playervectors;

namespace {

constexpr int SKILL_DRIVING = 0;
constexpr float NOTICE_TIME = 5.0f;
constexpr float ENGINE_START_TIME = 1.8f;
constexpr float WRONG_WAY_SPEED = 0.5f;
// Indexed by the gear, which DriveManual clamps first; the table needs an entry for each gear up
// to GEARBOX_GEARS - 1.
constexpr float GEAR_FORCE_CAP[8] = {2000, 1900, 1800, 1700, 1600, 1400, 1400, 1400};
constexpr float CRUISE_FORCE = 2000.0f;
constexpr float IDLE_BRAKE = 480.0f;
constexpr float SHIFT_IDLE_BRAKE = 220.0f;
constexpr float BALE_DROP_BRAKE = 240.0f;
// Top speed taken when a description gives none ("max_vel" 1 or less, or a
// CVT top speed of 0): 100 km/h.
constexpr float DEFAULT_TOP_SPEED = 27.777779f;
constexpr float OVERLOAD_SPEED = 4.4444447f;
// The overload shake: a pause of f + 0.6 s, then a shake of 1.2 - f s, with
// f = (|speed| - OVERLOAD_SPEED) x 0.2 within 0..1.
constexpr float OVERLOAD_PAUSE = 0.6f;
constexpr float OVERLOAD_SHAKE = 1.2f;
constexpr float OVERLOAD_SHAKE_PER_MS = 0.2f;
// Speed limits of the manual drive with a tool by gear (gears up to 3, 4, 5,
// above): soil tools and a loaded potato harvester; ploughs and fertiliser
// spreaders.
constexpr float TOOL_LIMITS[4] = {5.0f, 4.7222223f, 4.4444447f, 4.1666669f};
// In km/h these are 13, 12, 11 and 10, against 18, 17, 16 and 15 for the lighter tools above.
constexpr float HEAVY_TOOL_LIMITS[4] = {3.6111112f, 3.3333335f, 3.0555556f, 2.7777779f};
constexpr float LOADED_POTATO_HARVESTER_LIMIT = 5.6944447f;   // CVT
constexpr uint32_t OVERLOAD_WARNING = 14;
constexpr char HOT_SOUND[] = "sounds\\hot.wav";

// The profile's brake value: an int32 at offset 808 of the current vehicle
// entry (0 when there is no entry).
int32_t ProfileBrakeValue()
{
    const strProfileVehicle* entry = ProfileMgr.m_pCurrentEntry;
    if (!entry)
        return 0;
    int32_t value = 0;
    // Copying the bytes avoids reading an int32 through a pointer that may not be aligned for it.
    std::memcpy(&value, entry->Reserved + 12, sizeof(value));
    return value;
}

// The brake request of the frame: brake input x 500 x dt x (brake value x
// 0.5 + 0.8).
float BrakeRequest(const CPlayer& p, float dt)
{
    // Full brake over a 0.02 s frame gives 500 x 0.02 x 0.8 = 8 with a brake value of 0, and 13
    // with a value of 1.
    return p.m_fBrakeInput * 500.0f * dt * (static_cast<float>(ProfileBrakeValue()) * 0.5f + 0.8f);
}

// What every drive model starts from: the driven vehicle, the frame, the
// brake request and the drive (the drive input x 3.9). No vehicle: t null.
struct DriveFrame {
    // The field order is a contract: BeginDrive fills the struct by position and the three drive
    // models unpack it by position. They unpack a copy, so they can change brake and drive freely.
    HOBJECT vehicle;
    strTruck* t;
    float dt;
    float speed;
    bool reverse;
    float brake;
    float drive;
};

// A vehicle without a description is reported as t null too, so the drive models test t once and
// then use pDsc directly.
DriveFrame BeginDrive(const CPlayer& p)
{
    strTruck* t = TruckOf(p.m_hObject);
    if (t && !t->pDsc)
        t = nullptr;
    const float dt = p.m_fFrameTime;
    return DriveFrame{p.m_hObject, t, dt, p.m_fSpeed, t && t->bReverse != 0, BrakeRequest(p, dt),
                      p.m_fDriveInput * 3.9f};
}

// The row of the tool limits for the gear.
int ToolLimitRow(uint32_t gear) { return gear <= 3 ? 0 : std::min<int>(static_cast<int>(gear) - 3, 3); }

// A potato harvester hitched behind with a load in it.
bool CarriesPotatoes(const strTruck* r) { return r && r->potatoes_harvester && r->CargoMass > 0.0; }

// A nawoz tool counts only if it is plynny as well; the other three flags are enough alone.
bool IsSoilTool(const strTruck& r) { return r.plug || r.kultywator || r.siewnik || (r.nawoz && r.plynny); }

bool StandsUnfolded(const strTruck& r) { return r.FoldState == r.FoldWorkState; }

// A rear soil tool in the ground: linkage lowered and, for a tool that plants
// on unfolding, unfolded.
bool ToolInGround(const strTruck& t)
{
    const strTruck* r = RearTruck(&t);
    if (!r || !IsSoilTool(*r) || t.LiftState[0] != 1)
        return false;
    return !(r->pDsc && r->pDsc->plant_on_unfold) || StandsUnfolded(*r);
}

// Keeps the angle within one turn either way with a single correction, which is enough as long as
// one step is shorter than a full turn. For example 6.2 + 0.2 = 6.4 becomes about 0.117.
void AdvanceWheelRoll(strTruck& r, float amount)
{
    r.WheelRollDistance += amount;
    if (r.WheelRollDistance > TWO_PI)
        r.WheelRollDistance -= TWO_PI;
    else if (r.WheelRollDistance < -TWO_PI)
        r.WheelRollDistance += TWO_PI;
}

// The "max_vel" top speed in m/s, 100 km/h when the description gives 1 or
// less.
float MaxVelMs(const strVehicleDsc& d) { return d.max_vel > 1.0f ? d.max_vel * KMH_TO_MS : DEFAULT_TOP_SPEED; }

// The reversing lights of the vehicle and its rear partner.
void SetReversingLights(HOBJECT vehicle, bool on)
{
    const strTruck* t = TruckOf(vehicle);
    // The list holds the vehicle and its rear partner; without a partner the second entry is null
    // and is skipped.
    for (HOBJECT object : {vehicle, t ? t->hRearPartner : nullptr}) {
        if (!object)
            continue;
        if (on)
            Physics.ReverseLightsOn(object);
        else
            Physics.ReverseLightsOff(object);
    }
}

// The CVT and automatic drives' output: the engine force, both steering
// values, the brake (while the drive is at most 1) and the reversing lights.
void ApplyDrive(HOBJECT vehicle, strTruck* t, float drive, float steering, float brake, bool reverse)
{
    t->fThrottle = drive;
    t->fSteering = steering;
    // When this test fails fBrake keeps its value, which is why both callers set it to 0 first.
    // The factor 9 equals the 3 x 3 of DriveManual.
    if (drive <= 1.0f && brake > 0.0f)
        t->fBrake = brake * 9.0f;
    SetReversingLights(vehicle, reverse);
}

// The wrong-direction rule: faster than 0.5 m/s against the chosen direction
// brakes and gives no drive.
void WrongWay(float speed, bool reverse, float dt, float* brake, float* drive)
{
    // The two values are replaced, not added to, so this has to run after the limits have summed
    // up the brake. Rolling at 3 m/s with reverse chosen gives a brake of 1.6 for a 0.02 s frame.
    // The band of 0.5 m/s either way lets the vehicle pass through standstill.
    if ((speed > WRONG_WAY_SPEED && reverse) || (speed < -WRONG_WAY_SPEED && !reverse)) {
        *brake = 80.0f * dt;
        *drive = 0.0f;
    }
}

} // namespace

// One frame of driving. Input is turned into steering, throttle and brake on the truck, physics
// consumes them, and pose and speed are read back afterwards. The drive models therefore work with
// the speed sampled at the end of the previous frame.
void CPlayer::UpdateDriving()
{
    HOBJECT vehicle = m_hObject;
    if (!vehicle)
        return;
    const float dt = Engine.m_FrameTime;

    // 1. Counters.
    m_fShiftTimer += m_fFrameTime;
    // The helpers below read the frame time from these members, so they are set before any helper
    // runs. The shift timer above has already advanced by the previous frame's time.
    m_fFrameTime = dt;
    m_dFrameTime = dt;
    m_fTimeInVehicle += dt;
    // In kilometres: 10 m/s over 0.02 s is 0.0002.
    const float distance = std::fabs(m_fSpeed) * 0.001f * dt;

    // 2. Driving skill.
    GrowSkill(SKILL_DRIVING, distance);

    // 3.
    m_fRevsBonus = 0.0f;
    const strVehicleDsc* dsc = DscOf(TruckOf(vehicle));
    if (m_fTimeInVehicle > ENGINE_START_TIME && !m_hEngineSound && dsc && dsc->engine_sound[0])
        StartEngineSound(dsc->engine_sound);

    // 4.
    if (MainGame.m_StartupFrames < INPUT_START_FRAMES)
        return;
    // During the first startup frames the method stops above, after the counters, the skill and
    // the engine sound, so neither input nor physics runs yet.
    CloseCabDoor(vehicle);
    SetObjectFlags(OBJFLAG_DRAWABLE, vehicle, OBJFLAG_DRAWABLE);
    // With Mucha set, input and the vehicle camera are skipped, but the vehicle is still simulated
    // with the inputs it holds.
    if (!g_Settings.Mucha)
        HandleInput();

    // 5.
    if (CheckGetOut())
        return;
    // Read again because the input and the get-out check may have changed the player's object.
    vehicle = m_hObject;
    strTruck* t = TruckOf(vehicle);
    if (!t || !t->pDsc)
        return;

    // 6.
    if (t->FrontLightLevel > 0)
        Panel.m_bLcdLamps[LAMP_LIGHTS] = 1;

    // 7.
    UpdateGearbox();
    // The order matters: the drive models use m_fSteering from this call, and UpdateRevs uses the
    // target speed, top speed and revs bonus that the drive models leave behind.
    UpdateSteering();
    UpdateDriveForce();
    UpdateRevs();
    ReleaseTrailerBrake();
    UpdateToolJolts();
    UpdateWheelBumps();
    UpdateFrontLoaderManure();
    UpdateReverseBeep();

    // 8.
    Physics.UpdateTruckDriving(vehicle);
    // The truck's throttle, steering and brake must be final before these two physics calls.
    Physics.Update();

    // 9.
    UpdateVehiclePose();
    // Uses the vehicle's position and forward vector, so the pose is refreshed first.
    SampleVelocity();
    m_VehicleOrientation = vehicle->Orientation;
    PlantMgr.CutWithRearMachine();
    PlantMgr.CutWithFrontMachine();
    PlantMgr.CutOrchardTrees();
    PlantMgr.CutWithVehicle();

    // 10.
    UpdateExhaust();
    CheckTrailerHitch();
    CheckThreePointHitch();
    CheckFrontHitch();
    CheckHeaderHitch();
    TestRoof();
    UpdateEngineHeat();

    // 11.
    if (!g_Settings.Mucha)
        UpdateVehicleCamera();
    if (m_hEngineSound)
        UpdateEngineSound();

    // 12.
    if (m_hHeroLight && t->hDriver) {
        vm::Float3 light = t->hDriver->vPosition;
        light.y += 0.3f;
        SetObjectPosition(&light, m_hHeroLight, false);
    }

    // 13.
    GameAI::Unset("stacja", nullptr);
}

// Takes the signed speed from physics and turns it into a velocity along the vehicle's forward
// axis; the moving direction comes from the change in position instead.
void CPlayer::SampleVelocity()
{
    m_fSpeed = Physics.GetSpeedMs(m_hObject);
    m_vVelocity = vm::Float3{m_vVehicleForward.x * m_fSpeed, m_vVehicleForward.y * m_fSpeed,
                             m_vVehicleForward.z * m_fSpeed};
    const vm::Float3 move{m_vPosition.x - m_vLastPosition.x, m_vPosition.y - m_vLastPosition.y,
                          m_vPosition.z - m_vLastPosition.z};
    const float length = Length(move);
    // The last position is updated only inside this branch, so a slow creep adds up over frames
    // until it passes the threshold. The test also keeps a vehicle at rest from dividing by zero.
    if (length > 0.0001f) {
        m_vMovingDirection = vm::Float3{move.x / length, move.y / length, move.z / length};
        m_vLastPosition = m_vPosition;
        m_bForward = Dot(m_vMovingDirection, m_vVelocity) > 0.0f ? 1 : 0;
    }
}

void CPlayer::UpdateSteering()
{
    const strVehicleDsc* d = DscOf(TruckOf(m_hObject));
    if (!d || MainGame.m_StartupFrames < INPUT_START_FRAMES)
        return;
    float s = 18.0f;
    if (d->car)
        s = 27.777779f;
    // The tests run in order and a later flag overrides an earlier one. A reference speed of 1000
    // keeps k at its cap of 0.75 at driving speeds.
    if (d->tight_wheel_turn)
        s = 1000.0f;
    if (d->soften_suspension1)
        s = 11.111112f;
    const float k = std::clamp((s - m_fSpeed) / s, 0.2f, 0.75f);
    const float target = m_fSteeringInput * std::min(1.2f * k, 1.0f);
    float rate = g_GameState.SteeringSpeedOption * 3.0f + 0.1f;
    // Input that is released or points the other way uses the return rate. With both options at 0
    // that is 5, against 0.1 for turning further in.
    if ((m_fSteering > 0.0f && m_fSteeringInput <= 0.0f) || (m_fSteering < 0.0f && m_fSteeringInput >= 0.0f))
        rate = g_GameState.SteeringReturnOption * 48.0f + 5.0f;
    const float step = m_fFrameTime * k * rate;
    // Moves at most one step towards the target and so cannot overshoot it; step must not be
    // negative, as std::clamp needs ordered bounds.
    m_fSteering += std::clamp(target - m_fSteering, -step, step);
}

// Picks one drive model: the Cvt setting comes before the description's automatic flag, and manual
// is what remains. The baler rule has to follow the model because it overwrites the model's
// output.
void CPlayer::UpdateDriveForce()
{
    strTruck* t = TruckOf(m_hObject);
    if (!t || !t->pDsc)
        return;
    if (g_GameState.Cvt)
        DriveCvt();
    else if (t->pDsc->automatic)
        DriveAutomatic();
    else
        DriveManual();
    // The tractor stands while its baler drops a bale.
    const strTruck* r = RearTruck(t);
    if (r && r->prasa && !r->kostkujaca && r->iBaleEjectPhase >= 0) {
        t->fThrottle = 0.0f;
        t->fSteering = m_fSteering;
        t->fBrake = BALE_DROP_BRAKE;
    }
}

// Collects a speed limit from the engine, the tool and the hint, turns any excess speed into
// braking, and shapes the remaining drive into a force by gear, direction and slope. Cruise
// control and the released pedals then override that result, in this order.
void CPlayer::DriveManual()
{
    auto [vehicle, t, dt, speed, reverse, brake, drive] = BeginDrive(*this);
    if (!t)
        return;
    const strVehicleDsc& d = *t->pDsc;
    const float klasa = static_cast<float>(t->klasa);
    // Keeps the index inside the force table even if the stored gear is out of range.
    const uint32_t gear = std::min<uint32_t>(t->dwGear, GEARBOX_GEARS - 1);

    // 1.
    if (std::fabs(speed) < 0.5f)
        drive *= 4.0f;
    // 200 BHP gives about 17.1 m/s; an old car uses its max_vel, converted from km/h, instead.
    float limit = d.BHP * 0.005f * 17.11111f;
    if (d.old_car)
        limit = d.max_vel * 0.2777778f;
    // Takes effect only when some brake is already applied, and is multiplied by 3 on output: 12
    // adds 36 to fBrake.
    float extraBrake = 0.0f;
    float scale = 1.0f;
    float offset = 0.0f;
    bool reverseAllowed = true;

    // 2. Work limits, a later one winning.
    strTruck* r = RearTruck(t);
    if (r && r->prasa && r->CmdLowerOn) {
        extraBrake = 2.0f;
        limit = klasa * 3.0f + 10.0f;
    }
    if (t->kombajn && t->CmdLowerOn) {
        extraBrake = 0.0f;
        limit = klasa * 3.0f + 15.0f;
    }
    if (r && r->sadzarka && r->PlanterState == 1) {
        extraBrake = 12.0f;
        limit = klasa * 3.0f + 10.0f;
        reverseAllowed = false;
    }

    // 3. The trailer's own brake.
    if (r)
        r->fBrake = r->grain ? 9.0f * dt : 0.0f;

    // 4. Soil tools.
    if (r && IsSoilTool(*r) &&
        (t->LiftState[0] == 1 || (r->pDsc && r->pDsc->plant_on_unfold && StandsUnfolded(*r)))) {
        // A plough weakens the steering and pulls to one side. With PloughSide at -1 and a
        // steering of 0.5 the output is 0.15 + 0.015 = 0.165.
        if (r->plug) {
            offset = r->PloughSide == -1 ? 0.015f : -0.015f;
            scale = 0.3f;
        }
        if (std::fabs(speed) > 0.1f)
            AdvanceWheelRoll(*r, speed * 0.1f * dt);
        if (reverse && ToolInGround(*t) && !d.orchard) {
            limit = 0.1f;
            drive = 0.0f;
        } else {
            const int row = ToolLimitRow(gear);
            limit = (r->plug || r->nawoz) ? HEAVY_TOOL_LIMITS[row] : TOOL_LIMITS[row];
            // Power above 150 BHP raises the limit by its square root. At 216 BHP the root is 1.2,
            // so a plough in gear 3 may go 4.33 m/s instead of 3.61.
            const float root = std::sqrt(std::max(d.BHP, 0.0f) / 150.0f);
            if (root > 1.0f)
                limit *= root;
            if (r->sadzarka)
                limit *= 0.75f;
        }
        reverseAllowed = false;
    }
    // 5. A rear potato harvester carrying potatoes: the tool limits by gear.
    if (CarriesPotatoes(r))
        limit = TOOL_LIMITS[ToolLimitRow(gear)];

    // 6.
    if (m_fTopSpeedHint > 1.0f && m_fTopSpeedHint < std::fabs(limit))
        limit = m_fTopSpeedHint;
    // Also lifts the 0.1 of a blocked reverse to 1 m/s; the vehicle still gets no push there, as
    // its drive is already 0.
    limit = std::max(limit, 1.0f);

    // 7.
    if (std::fabs(speed) > limit) {
        // The brake grows with the excess: 7 m/s against a limit of 5 adds 3.2 in a 0.02 s frame.
        brake += (std::fabs(speed) - limit) * 80.0f * dt;
        drive = 0.0f;
    }
    WrongWay(speed, reverse, dt, &brake, &drive);

    // 8. Force, capped by the gear.
    float force = std::min(drive * 50.0f * 0.009f * dt, GEAR_FORCE_CAP[gear]);
    if (reverse)
        force *= -0.75f;
    if (d.old_car)
        force *= 0.7f;

    // 9. Slope, in a forward gear.
    if (!reverse) {
        // Measures the slope by the angle between the forward vector and its horizontal direction.
        // Climbing raises the force and descending lowers it, four times as sensitively below 3
        // m/s. On 10 degrees q is about 0.059, so at higher speed the force is multiplied by about
        // 1.26 uphill and 0.78 downhill.
        const vm::Float3& f = m_vVehicleForward;
        const vm::Float3 h = HorizontalUnit(f);
        const float q = 1.0f - std::pow(Dot(h, f), 4.0f);
        const float sign = Dot(m_vVehicleUp, h) > 0.0f ? -1.0f : 1.0f;
        float g = sign * (std::fabs(speed) < 3.0f ? 4.0f * q : q) + 1.0f;
        if (t->kombajn)
            g *= 1.4f;
        // The fourth power grows quickly on steep ground, so the gain is capped.
        g = std::min(std::pow(g, 4.0f), t->kombajn ? 3.6f : 2.8f);
        force = std::max(force * g, 0.0f);
    }

    // 10.
    brake = std::clamp(brake, 0.0f, 1000.0f);
    // Comes after the slope step, so no later factor brings the force back.
    if (reverse && !reverseAllowed)
        force = 0.0f;
    // Below the set speed a constant force replaces the computed one, so neither the gear cap nor
    // the slope gain applies to it, and any braking is cancelled.
    if (m_bCruiseControl && m_fCruiseSpeed > speed) {
        force = CRUISE_FORCE;
        brake = 0.0f;
    }

    // 11. Output; with neither pedal the vehicle brakes itself.
    t->fThrottle = force;
    t->fSteering = m_fSteering * scale + offset;
    if (brake > 0.0f)
        t->fBrake = (brake * 3.0f + extraBrake) * 3.0f;
    // Runs last and replaces the output above, including the plough's side pull. In a 0.02 s frame
    // the brake is 28.8, or 13.2 while m_fShiftTimer is still negative, so the vehicle slows less
    // during that wait.
    if (m_fThrottlePedal < 0.1f && m_fBrakeInput < 0.1f && !m_bCruiseControl) {
        t->fThrottle = 0.0f;
        t->fSteering = m_fSteering * scale;
        t->fBrake = (m_fShiftTimer < 0.0f ? SHIFT_IDLE_BRAKE : IDLE_BRAKE) * dt * 3.0f;
    }

    // 12.
    SetReversingLights(vehicle, reverse);
    UpdateParking();
}

// Works like the manual drive, but with speed ranges in place of gears. It also leaves
// m_fTopSpeed, m_fTargetSpeed and m_fRevsBonus for RevsCvt, which must run later in the same
// frame.
void CPlayer::DriveCvt()
{
    auto [vehicle, t, dt, speed, reverse, brake, drive] = BeginDrive(*this);
    if (!t)
        return;
    const strVehicleDsc& d = *t->pDsc;
    float scale = 1.0f;
    float offset = 0.0f;

    // 1.
    if (std::fabs(speed) < 0.5f)
        drive *= t->kombajn ? 1.6f : 3.4f;
    if (reverse)
        drive *= -0.6f;

    // 2. Top speed and the range caps.
    float top = d.BHP / 240.0f * 18.0f;
    // A given max_vel replaces the top speed derived from power and switches the ranges off.
    // Without it, 160 BHP gives 12 m/s.
    if (d.max_vel > 1.0f) {
        top = d.max_vel * KMH_TO_MS;
        g_GameState.SpeedRange = 0;
    }
    if (t->kombajn)
        top = 9.722222f;
    m_fTopSpeed = top;
    // The clamp protects the lookup with range - 1 below; range 0 means no range and never reaches
    // the tables.
    const int32_t range = std::clamp(g_GameState.SpeedRange, 0, 4);
    float rangeCap = top;
    if (range > 0) {
        // In km/h the combine caps are 6.5, 12.5, 18.5 and 24.5, the others 10.5, 20.5, 30.5 and
        // 40.5.
        static constexpr float COMBINE_CAPS[4] = {1.8055567f, 3.4722235f, 5.1388903f, 6.805557f};
        static constexpr float CAPS[4] = {2.91669f, 5.69449f, 8.47219f, 11.24999f};
        rangeCap = t->kombajn ? COMBINE_CAPS[range - 1] : CAPS[range - 1];
        if (d.orchard && range == 1)
            rangeCap = 0.7f;
        else if (d.orchard && range == 2)
            rangeCap = 2.13889f;
        // A weak vehicle may not reach its range: with 80 BHP the top is 6 m/s, so range 3 gives 6
        // and not 8.47. The target speed is then the cap itself, whatever the pedal does.
        rangeCap = std::min(rangeCap, top);
        m_fTargetSpeed = rangeCap;
    } else {
        m_fTargetSpeed = std::clamp(m_fThrottlePedal, 0.0f, 1.0f) * top;
    }
    float limit = range > 0 ? rangeCap : top;

    // 3.
    if (!t->hRearPartner)
        drive *= 1.4f;

    // 4. Soil tools.
    strTruck* r = RearTruck(t);
    if (r && IsSoilTool(*r)) {
        const bool foldable = r->pDsc && r->pDsc->rotate_cmd4;
        const bool plantOnUnfold = r->pDsc && r->pDsc->plant_on_unfold;
        // A tool works with the linkage lowered, and unfolded if it can fold. Without zaczep3p
        // there is no linkage test, so a foldable tool that plants on unfolding works once
        // unfolded.
        const bool working = (t->LiftState[0] == 1 && (!foldable || StandsUnfolded(*r))) ||
                             (!t->zaczep3p && foldable && plantOnUnfold && StandsUnfolded(*r));
        if (working) {
            if (std::fabs(speed) > 0.1f)
                AdvanceWheelRoll(*r, speed * 2.4f * dt);
            if (r->plug) {
                offset = r->PloughSide == -1 ? 0.015f : -0.015f;
                scale = 0.3f;
            }
            const bool inGround = ToolInGround(*t);
            if (reverse && inGround && !d.orchard) {
                limit = 1.0f;
                drive = 0.0f;
            } else {
                // A plough at 180 BHP gets 1 + 3.33 = 4.33 m/s, and the power root below raises
                // that to about 4.75.
                limit = (r->plug || r->nawoz) ? d.BHP / 180.0f + 3.3333335f : 4.166667f;
                const float root = std::sqrt(std::max(d.BHP, 0.0f) / 150.0f);
                if (root > 1.0f)
                    limit *= root;
                if (r->sadzarka)
                    limit *= 0.75f;
                // Extra pull for starting on a slope: the factor is 2 at standstill and falls to 1
                // at a third of a metre per second, then is multiplied by the slope factor.
                if (m_fSlopeFactor > 1.0f)
                    drive *= (2.0f - std::clamp(speed * 3.0f, 0.0f, 1.0f)) * m_fSlopeFactor;
            }
            // A bonus of 8 lies above the ceiling of 2.6 in RevsCvt, so it pins the revs target
            // there while the engine works against the ground or near the limit.
            if (m_fThrottlePedal > 0.5f &&
                ((reverse && inGround) || (!reverse && std::fabs(std::fabs(speed) - limit) <= 1.0f)))
                m_fRevsBonus = 8.0f;
        }
    }

    // 5. Further limits, a later one winning.
    if (CarriesPotatoes(r))
        limit = LOADED_POTATO_HARVESTER_LIMIT;
    if (t->bush_harvester && t->CmdLowerOn)
        limit = 5.138889f;
    if (t->kosiarka && t->CmdWorkOn)
        limit = 4.5833335f;
    if (t->GrabbedObject)
        limit = 5.6944447f;
    if (d.sprayer) {
        // These are 20 km/h while working and 40.5 km/h otherwise.
        limit = t->CmdWorkOn ? 5.555556f : 11.25f;
        if (t->CmdWorkOn)
            m_fRevsBonus = 0.5f;
    }
    if (t->potatoes_harvester && !t->przyczepa)
        limit = t->CmdLowerOn ? 5.6944447f : 3.4722223f;

    // 6.
    if (range == 0)
        m_fTargetSpeed = std::clamp(m_fThrottlePedal, 0.0f, 1.0f) * limit;
    else
        limit = std::min(limit, rangeCap);

    // 7.
    if (std::fabs(speed) > limit) {
        drive = 0.0f;
        brake += (std::fabs(speed) - limit) * 80.0f * dt;
    }
    WrongWay(speed, reverse, dt, &brake, &drive);
    // ApplyDrive writes the brake only in some cases, so without this the value of an earlier
    // frame could remain.
    t->fBrake = 0.0f;
    if (m_fThrottlePedal > 0.01f)
        drive *= 0.0009f;
    if (!reverse)
        drive = std::max(drive, 0.0f);

    // 8. A self-propelled potato harvester loses drive when steering at speed.
    if (t->potatoes_harvester && !t->przyczepa) {
        const float aspeed = std::fabs(speed);
        if (aspeed > 7.2222223f)
            drive *= 1.0f - 3.0f * m_fSteering;
        else if (aspeed > 5.555556f)
            drive *= 1.0f - 2.0f * m_fSteering;
        else if (aspeed > 3.888889f)
            drive *= 1.0f - m_fSteering;
        // With next to no drive and little braking, a light brake replaces the rest of the drive.
        if (std::fabs(drive) <= 0.16f && brake < 0.2f) {
            brake = 60.0f * dt;
            drive = 0.0f;
        }
    }

    // 9.
    ApplyDrive(vehicle, t, drive, m_fSteering * scale + offset, brake, reverse);
    UpdateParking();
}

// Uses neither ranges nor tool limits: the top speed comes from the description, and the pedal
// sets a share of it as the target speed.
void CPlayer::DriveAutomatic()
{
    auto [vehicle, t, dt, speed, reverse, brake, drive] = BeginDrive(*this);
    if (!t)
        return;
    const strVehicleDsc& d = *t->pDsc;

    // 1.
    if (std::fabs(speed) < 0.5f)
        drive *= 3.4f;
    const float top = m_bForward ? MaxVelMs(d) : 5.555556f;
    m_fTopSpeed = top;
    g_GameState.SpeedRange = 0;
    m_fTargetSpeed = std::clamp(m_fThrottlePedal, 0.0f, 1.0f) * top;

    // 2.
    if (std::fabs(speed) > top) {
        drive = 0.0f;
        // Softer than the other two models: each m/s above the top speed adds 60 x dt and not 80 x
        // dt.
        brake += (std::fabs(speed) - top) * 60.0f * dt;
    } else if (reverse) {
        drive *= -1.6f;
    }
    WrongWay(speed, reverse, dt, &brake, &drive);

    // 3.
    t->fBrake = 0.0f;
    // A higher klasa pulls harder: a value of 2 doubles the base factor of 0.0009.
    if (m_fThrottlePedal > 0.01f)
        drive *= 0.0009f * (static_cast<float>(t->klasa) * 0.5f + 1.0f);
    if (!reverse)
        drive = std::max(drive, 0.0f);

    // 4.
    ApplyDrive(vehicle, t, drive, m_fSteering, brake, reverse);
    // Has to follow ApplyDrive, which leaves fBrake at 0 when no brake is requested. This value is
    // not scaled by the frame time.
    if (brake <= 0.0f && std::fabs(drive) < 1.0f)
        t->fBrake = 60.0f;
    UpdateParking();
}

// The pedal is tested first, so pressing it ends parking even at standstill. Without pedal, a
// vehicle faster than 0.4 m/s is kept awake, and a slower one is parked once, as bParked stops the
// call from repeating.
void CPlayer::UpdateParking()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = TruckOf(vehicle);
    if (!t)
        return;
    if (std::fabs(m_fThrottlePedal) > 0.06f)
        Physics.SetTruckActive(vehicle, &Physics, false);
    else if (std::fabs(m_fSpeed) > 0.4f)
        Physics.KeepMachineAwake(vehicle);
    else if (!t->bParked)
        Physics.SetTruckActive(vehicle, &Physics, true);
}

// Moves the revs towards the target of the active drive model, then charges fuel for them. Rising
// slows down near the target: with c at 1, u at 3, a target of 1 and revs of 0.5, a 0.02 s frame
// adds 0.03. Falling is a steady 0.8 per second.
void CPlayer::UpdateRevs()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = TruckOf(vehicle);
    if (!t || !t->pDsc)
        return;
    const float dt = m_fFrameTime;
    float target = 0.0f;
    float c = 1.0f;
    float u = 3.0f;
    if (g_GameState.Cvt) {
        target = RevsCvt();
        if (g_GameState.CvtValue && g_GameState.CvtSwitch2)
            u = 6.0f;
    } else if (t->pDsc->automatic) {
        target = RevsAutomatic();
    } else {
        target = RevsManual();
        // Above 1, c leaves some speed right up to the target, so the manual revs reach it and do
        // not just creep closer.
        c = 1.1f;
        u = 4.0f;
    }
    // Towards the target, stopping at it.
    if (m_fRevs < target)
        m_fRevs = std::min(m_fRevs + (c - m_fRevs / target) * u * dt, target);
    else if (m_fRevs > target)
        m_fRevs = std::max(m_fRevs - 0.8f * dt, target);
    const float skill = std::clamp(m_fStatistics[SKILL_DRIVING] * 0.01f, 0.0f, 1.0f);
    // At revs of 1 this burns 0.034 per second, and half of that at a driving skill of 100 or
    // more.
    t->fFuel -= (1.0f - skill * 0.5f) * dt * m_fRevs * 0.034f;
    // An empty tank or a worn-out vehicle puts the revs back to 0 each frame, whatever the target
    // was.
    if (t->fFuel < MIN_FUEL || vehicle->fWear >= 1.0f)
        m_fRevs = 0.0f;
}

// A value of 3000 gives 1, and the result stops at 2 from 6000 on.
float CPlayer::RevsManual() { return std::min(m_fEngineSpeedValue / 3000.0f, 2.0f); }

// Imitates gear changes: the revs climb towards the next shift point and drop once it is passed.
// With a top speed of 100 km/h the target just below 50 is about 1.5, and at 50 it falls to about
// 1.04 because 72 becomes the next point.
float CPlayer::RevsAutomatic()
{
    const strTruck* t = TruckOf(m_hObject);
    if (!t || !t->pDsc)
        return 0.0f;
    float target = 0.0f;
    if (t->bReverse) {
        target = std::clamp(std::fabs(m_fSpeed) * 0.18f, 0.1f, 1.0f);
    } else {
        // Shift points of "max_vel" (100 km/h when it gives 1 or less, as the
        // automatic drive takes it, so no shift point is 0).
        const float maxVel = t->pDsc->max_vel > 1.0f ? t->pDsc->max_vel : DEFAULT_TOP_SPEED * 3.6f;
        static constexpr float SHIFT_POINTS[5] = {0.15f, 0.32f, 0.5f, 0.72f, 1.08f};
        const float v = std::fabs(m_fSpeed) * 3.6f;
        // Used when the speed is beyond every shift point; the clamp at the end then limits the
        // result.
        float point = maxVel * SHIFT_POINTS[4];
        for (float share : SHIFT_POINTS) {
            if (maxVel * share > v) {
                point = maxVel * share;
                break;
            }
        }
        target = v / (point * 1.2f);
    }
    return std::clamp(target * 1.8f, 0.12f, 1.8f);
}

// Starts from the engine speed value and adds a share for speed still missing. With 4 m/s driven,
// 8 wanted, a top of 12 and a factor of 1.8, that share is 0.6.
float CPlayer::RevsCvt()
{
    const strTruck* t = TruckOf(m_hObject);
    if (!t)
        return 0.0f;
    const bool ranged = g_GameState.SpeedRange != 0;
    const bool bothSwitches = g_GameState.CvtValue && g_GameState.CvtSwitch2;
    float target = std::fabs(m_fEngineSpeedValue) * 0.6f + 0.2f;
    if (t->kombajn && ranged)
        target *= 1.9f;
    else if (t->kombajn || ranged)
        target *= 1.6f;
    const float speed = std::fabs(m_fSpeed);
    if (speed < m_fTargetSpeed) {
        // A top speed of 0 or less (no "BHP" and no "max_vel") counts as
        // 100 km/h, so the term stays finite.
        const float top = m_fTopSpeed > 0.0f ? m_fTopSpeed : DEFAULT_TOP_SPEED;
        target += (m_fTargetSpeed - speed) / top * (bothSwitches ? 2.6f : t->kombajn ? 1.4f : 1.8f);
        // Caps the acceleration part before the bonus is added, so only the bonus can lift the
        // target beyond this value, up to the final 2.6.
        target = std::min(target, bothSwitches ? 2.4f : 1.8f);
    }
    target += m_fRevsBonus;
    return std::clamp(target, 0.2f, 2.6f);
}

// Temperature changes are rates per minute. A cold engine warms by 0.4 a minute until it reaches
// 0.4; load heats it further, and without load it cools back towards 0.4.
void CPlayer::UpdateEngineHeat()
{
    strTruck* t = TruckOf(m_hObject);
    if (!t)
        return;
    const float dt = m_fFrameTime;
    // A reference, so the changes below go straight into the truck.
    float& temperature = t->fEngineTemperature;
    // 1.
    if (temperature < 0.4f)
        temperature += 0.4f * dt / 60.0f;
    // 2.
    float heat = 0.0f;
    if (!g_GameState.Cvt && m_fRevs > 2.0f)
        heat = (m_fRevs - 2.0f) * 5.0f * 0.3f;
    // 3. A combine cutting too fast overloads, heats and shakes (the machine
    // update shows the shake).
    const float speed = std::fabs(m_fSpeed);
    if (t->kombajn && !t->CmdLowerOn && t->CmdWorkOn && speed > OVERLOAD_SPEED) {
        Panel.m_dwWarning = OVERLOAD_WARNING;
        Panel.m_fWarningTime = NOTICE_TIME;
        heat += speed - OVERLOAD_SPEED;
        // At 2.5 m/s over the limit f is 0.5, giving pauses of 1.1 s and shakes of 0.7 s; from 5
        // m/s over, they are 1.6 s and 0.2 s.
        const float f = std::clamp((speed - OVERLOAD_SPEED) * OVERLOAD_SHAKE_PER_MS, 0.0f, 1.0f);
        if (!t->bOverloadShake && t->fOverloadShakeTimer <= 0.0f) {
            // The overload begins with a pause.
            t->fOverloadShakeTimer = f + OVERLOAD_PAUSE;
        } else {
            t->fOverloadShakeTimer -= dt;
            if (t->fOverloadShakeTimer <= 0.0f) {
                // The expired timer flips between pause and shake, and the new state picks the
                // next duration from the current speed.
                t->bOverloadShake = t->bOverloadShake ? 0 : 1;
                t->fOverloadShakeTimer = t->bOverloadShake ? OVERLOAD_SHAKE - f : f + OVERLOAD_PAUSE;
            }
        }
    } else {
        // Ending the overload clears both values, so the next one starts with a pause again.
        t->bOverloadShake = 0;
        t->fOverloadShakeTimer = 0.0f;
    }
    // 4.
    m_fEngineHeatTimer += dt;
    if (heat > 0.0f) {
        temperature += heat * dt / 60.0f;
        // The timer spaces the hot sound at least 0.26 s apart while the engine stays above 0.75.
        if (temperature > 0.75f && m_fEngineHeatTimer >= 0.26f) {
            m_fEngineHeatTimer = 0.0f;
            SoundMgr.PlaySound2DOnce(HOT_SOUND, 1.0f);
        }
    } else if (temperature > 0.4f) {
        // Cooling from 1.0 to 0.4 takes one minute.
        temperature -= 0.6f * dt / 60.0f;
    }
}
