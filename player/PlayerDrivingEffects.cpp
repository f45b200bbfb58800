// The driving update's effects on the driven vehicle: the trailer brake
// release, bumps of the wheels on worked soil, jolts of a tool in the ground,
// the vehicle's pose, exhaust puffs, the engine sound and its pitch, the
// reverse beep, the roof test and the front loader's manure work.
#include "player/Player.h"

#include "audio/SoundMgr.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/input/Mouse.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "environment/FX.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "player/PlayerDrivingShared.h"

#include <algorithm>
#include <cmath>

using namespace playerdriving;
using namespace playervectors;

namespace {

constexpr int BUMP_WHEELS = 4;
// A wheel is sampled once at least 0.13 s and one unit of travel have passed since its last
// sample. A wheel doing 5 units a second covers just 0.65 in that time, so distance decides; at 10
// it covers 1.3, so time decides.
constexpr float BUMP_SAMPLE_TIME = 0.13f;
constexpr float BUMP_SAMPLE_DISTANCE = 1.0f;
constexpr float EXHAUST_START = 1.4f;
constexpr float ENGINE_SOUND_RANGE = 180.0f;
constexpr int32_t DEFAULT_FREQUENCY_BASE = 24000;
constexpr int32_t DEFAULT_FREQUENCY_CHANGE = 300;
constexpr int64_t MIN_FREQUENCY = 100;
constexpr int64_t MAX_FREQUENCY = 200000;
constexpr float SILENT_DROP = 1000.0f;
constexpr char REVERSE_BEEP[] = "sounds\\reverse_beep.wav";
constexpr float REVERSE_BEEP_RANGE = 80.0f;
constexpr float LOADER_STEP = 0.02f;
constexpr double BUCKET_SCOOP = 2000.0;

// The object must not be null. Both callers get the truck from TruckOf(m_hObject), which is null
// for a null handle, and test it first.
bool Running(const strTruck& t, HOBJECT object) { return t.fFuel > MIN_FUEL && object->fWear < 1.0f; }

// Effects at random points up to 1.3 to either side of the point along the
// axis.
void SpreadEffects(const char* name, int count, const vm::Float3& point, const vm::Float3& axis)
{
    for (int i = 0; i < count; ++i) {
        const vm::Float3 at = Add(point, Scale(axis, (RandomUnit() * 2.0f - 1.0f) * 1.3f));
        FX.CreateEffect(name, &at);
    }
}

// The radius of the vehicle's n-th Bullet wheel: the n-th wheel line whose
// part was made (a line whose wheel model failed adds no Bullet wheel).
float LoadedWheelRadius(const strTruck* truck, int n)
{
    for (int line = 0; line < TRUCK_WHEELS; ++line)
        if (truck->hWheels[line] && n-- == 0)
            return truck->fWheelRadius[line];
    return 0.0f;
}

} // namespace

void CPlayer::ReleaseTrailerBrake()
{
    strTruck* t = TruckOf(m_hObject);
    if (!m_bJazda || !t || !t->hRearPartner || !t->hRearPartner->hTruck)
        return;
    t->hRearPartner->hTruck->fBrake = 0.0f;
    Physics.UpdateTruckDriving(t->hRearPartner);
}

void CPlayer::UpdateWheelBumps()
{
    strTruck* t = TruckOf(m_hObject);
    if (!m_bJazda || !t || std::fabs(m_fSpeed) < 1.0f || !PlantMgr.FindFieldAt(m_vPosition, nullptr))
        return;
    BumpWheels(m_hObject);
    BumpWheels(t->hRearPartner);
}

void CPlayer::BumpWheels(HOBJECT vehicle)
{
    strTruck* v = TruckOf(vehicle);
    const strVehicleDsc* d = DscOf(v);
    if (!v || !d || v->potatoes_harvester || d->soften_suspension1 || v->kombajn || !v->m_carChassis)
        return;
    const int wheels = std::min<int>(BUMP_WHEELS, static_cast<int>(v->dwWheels));
    for (int i = 0; i < wheels; ++i) {
        v->fWheelSampleTimer[i] += m_fFrameTime;
        // The timer keeps its value when the contact or distance test fails, so once 0.13 s are up
        // both are tried again on each call until the wheel has moved far enough.
        if (v->fWheelSampleTimer[i] < BUMP_SAMPLE_TIME)
            continue;
        vm::Float3 point{};
        if (!Physics.GetWheelContactPoint(vehicle, i, &point))
            continue;
        const vm::Float3 moved{point.x - v->vWheelSamplePoint[i].x, point.y - v->vWheelSamplePoint[i].y,
                               point.z - v->vWheelSamplePoint[i].z};
        if (Length(moved) < BUMP_SAMPLE_DISTANCE)
            continue;
        // Point and timer restart before the random and soil tests, so a sample that these reject
        // still costs a full new stretch.
        v->vWheelSamplePoint[i] = point;
        v->fWheelSampleTimer[i] = 0.0f;
        if (GameRand() % 3 != 0)
            continue;
        int32_t field = -1;
        if (!PlantMgr.FindFieldAt(point, &field))
            continue;
        const strPlant* plant = PlantMgr.FindPlantAt(point, &field);
        if (!plant)
            continue;
        // The lowest flag bit is shifted out, then the next three choose the strength. Flags 8
        // give soil 4 and 1.2; flags 2 give soil 1 and 0.7; flags 10 give soil 5, which fails the
        // first test and gets 0.7; flags 0 give no bump.
        const uint32_t soil = PlantFlagsOf(*plant) >> 1;
        float strength = 0.0f;
        if ((soil & 7) == 4)
            strength = 1.2f;
        else if (soil & 3)
            strength = 0.7f;
        else
            continue;
        const float m = strength + RandomUnit() * strength;
        // The bump grows with the radius but is cut at 0.1: a radius of 0.2 and m = 0.8 give 0.08,
        // a radius of 0.5 would give 0.2 and so gets 0.1. Without a loaded wheel it is 0, yet the
        // push below still acts.
        v->fWheelBump[i] = std::clamp(LoadedWheelRadius(v, i) * m * 0.5f, 0.0f, 0.1f);
        const vm::Float3 impulse{0.0f, d->Mass * 0.125f * m, 0.0f};
        Physics.PushVehicleAtPoint(vehicle, &point, &impulse);
    }
}

void CPlayer::UpdateToolJolts()
{
    strTruck* t = TruckOf(m_hObject);
    strTruck* r = RearTruck(t);
    const float speed = std::fabs(m_fSpeed);
    // The rear linkage lowered carries a three-point tool.
    if (!t || !r || speed < 1.0f || !t->zaczep3p || !(r->plug || r->kultywator || r->siewnik) || t->LiftState[0] != 1)
        return;
    // The timer runs only while all the conditions above hold, so lifting the tool or stopping
    // freezes it and the rest of the wait is served later.
    m_fToolJoltTimer -= m_fFrameTime;
    if (m_fToolJoltTimer > 0.0f)
        return;
    float next = 0.0f;
    if (speed < 2.0f)
        next = RandomUnit() * 2.0f * 2.5f;
    else if (speed < 4.0f)
        next = RandomUnit() * 2.0f * 2.0f;
    else if (speed < 6.0f)
        next = RandomUnit() * 2.0f * 1.5f;
    else if (speed < 8.0f)
        next = RandomUnit() * 1.5f * 1.5f;
    else
        next = RandomUnit() * 1.5f;
    if (r->plug)
        next *= 1.8f;
    m_fToolJoltTimer = next;
    const float side = GameRand() % 2 ? 1.0f : -1.0f;
    float size = RandomUnit() * 30.0f * 24.0f;
    // For a tool with both marks, siewnik or kultywator wins over plug. With RandomUnit at 0.5,
    // size starts at 360 and ends near 43 for these two, near 132 for a plug.
    if (r->siewnik || r->kultywator)
        size *= 0.26f;
    else if (r->plug)
        size *= 0.8f;
    size *= 0.46f;
    const vm::Float3 jolt{m_vVehicleRight.x * side * size, (m_vVehicleRight.y * side + 0.3f) * size,
                          m_vVehicleRight.z * side * size};
    Physics.PushVehicle(t->hRearPartner, &jolt);
}

void CPlayer::UpdateVehiclePose()
{
    HOBJECT vehicle = m_hObject;
    if (!vehicle)
        return;
    // The machine follows its chassis (and the camera follows the machine).
    Physics.RefreshMachine(vehicle);
    GetObjectOrientation(vehicle, &m_VehicleOrientation);
    m_vPosition = vehicle->vPosition;
    const auto unit = [](const vm::Float3& axis) {
        float length = Length(axis);
        // A zero axis is divided by 1 and stays zero instead of turning into NaN.
        if (length <= 0.0f)
            length = 1.0f;
        return vm::Float3{axis.x / length, axis.y / length, axis.z / length};
    };
    m_vVehicleForward = unit(m_VehicleOrientation.vForward);
    m_vVehicleRight = unit(m_VehicleOrientation.vRight);
    m_vVehicleUp = unit(m_VehicleOrientation.vUp);
    // While driving the look axes are the vehicle's (the chase view reads them).
    m_vPrevForward = m_vVehicleForward;
    m_vPrevRight = m_vVehicleRight;
    m_vPrevUp = m_vVehicleUp;
}

void CPlayer::UpdateExhaust()
{
    strTruck* t = TruckOf(m_hObject);
    if (!t || m_fTimeInVehicle < EXHAUST_START)
        return;
    m_fExhaustTimer -= m_fFrameTime;
    if (m_fExhaustTimer > 0.0f || !Running(*t, m_hObject))
        return;
    // At 0.016 s a frame this wait is over by the next call, so a running engine puffs on each
    // one, and no call makes two puffs.
    m_fExhaustTimer = 0.01f;
    ExhaustPuff();
}

void CPlayer::ExhaustPuff()
{
    vm::Float3 socket{};
    if (m_hObject && GetObjectSocket(m_hObject, "rura", &socket, nullptr))
        FX.CreateEffect("dymek_rura", &socket);
}

void CPlayer::StartEngineSound(const char* file)
{
    // Stopping first keeps a second start from losing the old handle. A null or empty name leaves
    // the engine without a sound, and the zeroed timer lets the next UpdateEngineSound tune it
    // without waiting.
    StopEngineSound();
    if (file && file[0])
        m_hEngineSound = SoundMgr.StartSound3D(&m_vPosition, file, ENGINE_SOUND_RANGE, 1, 1);
    m_fEngineSoundTimer = 0.0f;
}

void CPlayer::UpdateEngineSound()
{
    if (!m_hEngineSound)
        return;
    m_fEngineSoundTimer -= m_fFrameTime;
    if (m_fEngineSoundTimer > 0.0f)
        return;
    m_fEngineSoundTimer = 0.1f + RandomUnit() * 0.1f;
    const strTruck* t = TruckOf(m_hObject);
    const strVehicleDsc* d = DscOf(t);
    const int64_t base = d ? d->engine_frequency_base : DEFAULT_FREQUENCY_BASE;
    const int64_t change = d ? d->engine_frequency_change : DEFAULT_FREQUENCY_CHANGE;
    // Revs of 1.5 make 75 steps; with the default numbers that is 24000 + 300 * 75 = 46500 Hz. The
    // 64-bit sum is clamped before it narrows, so a negative result cannot wrap to a huge
    // frequency.
    const int64_t steps = static_cast<int64_t>(std::floor(std::clamp(m_fRevs, 0.0f, 1.0e6f) * 0.5f * 100.0f));
    const int64_t hz = std::clamp<int64_t>(base + change * steps, MIN_FREQUENCY, MAX_FREQUENCY);
    SoundMgr.SetSoundFrequency(m_hEngineSound, static_cast<uint32_t>(hz));
    if (t && Running(*t, m_hObject)) {
        SoundMgr.SetSoundPosition(&m_vPosition, m_hEngineSound);
        SoundMgr.SetSoundVolume(m_hEngineSound, 1.0f);
    } else {
        // An engine that is not running is muted and moved far below instead of being stopped. The
        // handle is kept, so the sound comes back by itself once Running holds again.
        const vm::Float3 away{m_vPosition.x, m_vPosition.y - SILENT_DROP, m_vPosition.z};
        SoundMgr.SetSoundPosition(&away, m_hEngineSound);
        SoundMgr.SetSoundVolume(m_hEngineSound, 0.0f);
    }
}

void CPlayer::StopEngineSound()
{
    if (!m_hEngineSound)
        return;
    HSOUND sound = m_hEngineSound;
    m_hEngineSound = nullptr;
    SoundMgr.StopSound(sound);
    SoundMgr.DeleteSound(sound);
}

void CPlayer::UpdateReverseBeep()
{
    const strTruck* t = TruckOf(m_hObject);
    if (!m_bJazda || !t || !t->bReverse || !t->pDsc || t->pDsc->no_back_beep)
        return;
    // Counts only while reversing; 0.4 s left over from the last time are waited out at the next.
    m_fReverseBeepTimer -= m_fFrameTime;
    if (m_fReverseBeepTimer > 0.0f)
        return;
    SoundMgr.PlaySound3DOnce(REVERSE_BEEP, &m_vPosition, REVERSE_BEEP_RANGE);
    m_fReverseBeepTimer = 1.0f;
}

void CPlayer::TestRoof()
{
    const vm::Float3 from{m_vPosition.x, m_vPosition.y + 2.0f, m_vPosition.z};
    const vm::Float3 to{m_vPosition.x, m_vPosition.y + 18.0f, m_vPosition.z};
    strIntersectQuery query;
    strIntersectResult result;
    InitIntersectQuery(&query);
    InitIntersectResult(&result);
    query.pFrom = &from;
    query.pTo = &to;
    query.pFilter = RayFilterAny;
    query.pUser = m_hObject;
    query.fRange = RAY_TEST_RANGE;
    m_bRoof = Physics.IntersectSegment(&query, &result) ? 1 : 0;
}

// Both loader angles are kept at or below 0. A more negative arm angle is higher, with limit as
// the top.
void CPlayer::UpdateFrontLoaderManure()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = TruckOf(vehicle);
    const strVehicleDsc* d = DscOf(t);
    if (!t || !d || !t->FrontLoaderArm)
        return;
    // 1.
    const float limit = d->frontloader_limited ? -0.6f : -1.1f;
    if (!d->movable_ext)
        return;
    const float dt = m_fFrameTime;
    // At dt 0.016 a moveY of 1 becomes 62.5 and is cut to 0.02, so even a small mouse movement
    // gives a full step. The step is a limit per call, not per second.
    const float change =
        dt > 0.0f ? std::clamp(static_cast<float>(Mouse.m_State.moveY) / dt, -LOADER_STEP, LOADER_STEP) : 0.0f;

    // 2. The bucket.
    if (Mouse.m_State.buttons[1]) {
        const float before = t->fLoaderBucketAngle;
        t->fLoaderBucketAngle = std::clamp(t->fLoaderBucketAngle + change, -0.7f, 0.0f);
        if (t->fLoaderBucketAngle != before)
            Physics.KeepMachineAwake(vehicle);
    }

    // 3. Scooping at the dung heap, dumping elsewhere.
    const vm::Float3& forward = m_vVehicleForward;
    const vm::Float3 check = Add(vehicle->vPosition, Scale(forward, 5.5f));
    if (t->fLoaderBucketAngle > -0.1f) {
        // Without a load object the bucket is taken to be 4 ahead and 3 up; the shift below then
        // puts the tested point 5.6 ahead and 3.5 up.
        vm::Float3 bucket = t->hLoaderLoad ? t->hLoaderLoad->vPosition
                                           : Add(Add(vehicle->vPosition, Scale(forward, 4.0f)), vm::Float3{0, 3.0f, 0});
        bucket = Add(Add(bucket, Scale(forward, 1.6f)), vm::Float3{0, 0.5f, 0});
        HOBJECT heap = CAnimalMgr::DungHeap();
        const bool atHeap = heap && Physics.IsPointInVehicleBox(&bucket, heap, true, true);
        // At the heap with the arm raised to -0.1 or beyond, the else branch runs, so a load is
        // dumped there too.
        if (atHeap && t->fLoaderArmAngle > -0.1f) {
            if (m_fSpeed > 1.0f && t->dTankContent < 10.0 && CAnimalMgr::m_fDung >= 1.0f) {
                // A heap of 1500 is taken whole; from 5000 the bucket gets 2000 and 3000 stay. The
                // remainder below 10 that was still in the bucket is overwritten.
                if (CAnimalMgr::m_fDung <= BUCKET_SCOOP) {
                    t->dTankContent = CAnimalMgr::m_fDung;
                    CAnimalMgr::m_fDung = 0.0f;
                } else {
                    t->dTankContent = BUCKET_SCOOP;
                    CAnimalMgr::m_fDung -= static_cast<float>(BUCKET_SCOOP);
                }
                SpreadEffects("wsyp_dung", 10, bucket, m_vVehicleRight);
            }
        } else if (t->dTankContent > 0.1) {
            SpreadEffects("wysyp_dung", 20, bucket, m_vVehicleRight);
            t->dTankContent = 0.0;
        }
    }

    // 4. The arm rises off a vehicle in front.
    for (uint32_t i = 0; i < Physics.m_dwTrucks && i < MAX_VEHICLES; ++i) {
        HOBJECT other = Physics.m_hTrucks[i];
        if (other && other != vehicle && Physics.IsPointInVehicleBox(&check, other, true, true)) {
            // One step of 0.02 a call, so a full rise to -1.1 takes about 55 calls. The return
            // leaves the mouse without effect on the arm meanwhile.
            t->fLoaderArmAngle = std::max(t->fLoaderArmAngle - LOADER_STEP, limit);
            Physics.KeepMachineAwake(vehicle);
            return;
        }
    }

    // 5. The arm; lowering waits for the loader to allow it.
    if (Mouse.m_State.buttons[0]) {
        // A positive change lowers the arm, so fLoaderLoweringAllowed at 0 blocks that direction
        // while raising still works.
        if (!(change > 0.0f && t->fLoaderLoweringAllowed == 0.0f))
            t->fLoaderArmAngle = std::clamp(t->fLoaderArmAngle + change, limit, 0.0f);
        Physics.KeepMachineAwake(vehicle);
    }
}
