// Scrolling textures and cargo streams: crawler tracks, belts, elevators and
// conveyors slide their textures over the mesh, and working machines throw
// their cargo. A description lists up to 8 entries of each kind: "track"
// moves with the vehicle's signed speed, "move_on_operate" while the machine
// harvests and "move_on_unload" while it unloads. The per-frame machine
// update runs each kind's step when the description has an entry of it.
//
// Each entry names an object by its attachment number (0 the vehicle, 1-16
// attachment n - 1, 17-32 animated attachment n - 17), a texture slot and
// a speed. Its offset (0..1) moves by speed x rate x 0.05 and is written to
// the object's scroll byte of the slot as offset x 255; a slot outside 0-31
// writes nothing. A number naming nothing logs and scrolls the vehicle.
//
// The work kinds keep going for 2 s after the last frame that set them off
// (a harvested cell; unloading switched on with cargo left), so that belts
// do not stutter between cells. Every 0.05 s a harvesting machine shows its
// crop falling at "emiter", and an unloading one pours two stream effects
// at "rash" and gives up 10 kg of its load.
#include "core/base/Log.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float SCROLL_RATE = 0.05f;        // texture share per unit of speed x rate
constexpr float STILL_SPEED = 0.5f;         // m/s: tracks stand within +-this
constexpr float WORK_LINGER = 2.0f;         // seconds a work kind keeps going
constexpr float STREAM_EVERY = 0.05f;
constexpr int UNLOAD_STREAM_EFFECTS = 2;
constexpr double UNLOAD_STREAM_MASS = 10.0;  // kg per stream tick
constexpr int32_t POTATO_KIND = 8;
constexpr int32_t BEET_KIND = 9;

const char* StreamEffect(int32_t kind)
{
    if (kind == POTATO_KIND)
        return "wysyp_potatoes";
    if (kind == BEET_KIND)
        return "wysyp_beets";
    return "wysyp";
}

// Moves one entry's offset by the rate and writes its scroll byte.
void ScrollEntry(const strTruck& t, const strDscMovingTexture& entry, float rate, float* offset)
{
    HOBJECT target = ResolveAttachmentNumber(&t, AttachmentNumbering::Scrolling, entry.attachment);
    if (!target) {
        LogStr3Int("Error! ", t.hObject ? t.hObject->szName : "", " no attachment #", entry.attachment);
        target = t.hObject;
    }
    *offset += entry.speed * rate * SCROLL_RATE;
    if (*offset >= 1.0f)
        *offset -= 1.0f;
    if (*offset < 0.0f)
        *offset += 1.0f;
    if (target && entry.slot >= 0 && entry.slot < OBJECT_SUBSET_BYTES)
        target->SubsetBytes[entry.slot] = static_cast<uint8_t>(std::clamp(*offset, 0.0f, 1.0f) * 255.0f);
}

void ScrollAll(const strTruck& t, const strDscMovingTexture* entries, uint32_t count, float rate, float* offsets)
{
    const uint32_t n = std::min<uint32_t>(count, TRUCK_SCROLL_ENTRIES);
    for (uint32_t i = 0; i < n; ++i)
        ScrollEntry(t, entries[i], rate, &offsets[i]);
}

} // namespace

void EPhysics::UpdateTrackScroll(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateTrackScroll", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc || !t->m_carChassis)
        return;
    const float v = GetSpeedMs(vehicle);
    if (v > -STILL_SPEED && v < STILL_SPEED)
        return;
    ScrollAll(*t, t->pDsc->track, t->pDsc->dwTrack, v * m_fDt, t->TrackScroll);
}

void EPhysics::UpdateOperateScroll(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateOperateScroll", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc)
        return;
    const float dt = m_fDt;
    if (t->bHarvestingNow)
        t->OperateTimer = WORK_LINGER;
    t->bHarvestingNow = 0;
    t->OperateTimer -= dt;
    if (t->OperateTimer <= 0.0f)
        return;
    ScrollAll(*t, t->pDsc->move_on_operate, t->pDsc->dwMoveOnOperate, dt, t->OperateScroll);

    t->StreamTimer -= dt;
    if (t->StreamTimer < 0.0f) {
        t->StreamTimer = STREAM_EVERY;
        vm::Float3 emitter;
        if (ReadSocketOrOrigin(vehicle, "emiter", &emitter, nullptr))
            FX.CreateEffect(StreamEffect(t->iCargoKind), &emitter);
    }
}

void EPhysics::UpdateUnloadScroll(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateUnloadScroll", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    const float dt = m_fDt;
    if (t->FoldState != t->FoldWorkState)
        t->CmdCtrl2On = 0;
    else if (t->CmdCtrl2On && t->CargoMass > 0.0)
        t->UnloadTimer = WORK_LINGER;
    t->UnloadTimer -= dt;
    if (t->UnloadTimer <= 0.0f)
        return;
    if (t->CargoMass <= 0.0)
        t->CargoMass = 0.0;

    t->StreamTimer -= dt;
    if (t->StreamTimer <= 0.0f) {
        t->StreamTimer = STREAM_EVERY;
        vm::Float3 rash;
        if (!ReadSocketOrOrigin(vehicle, "rash", &rash, nullptr)) {
            LogStr2("Failed to read socket rash from ", vehicle->szName);
            return;
        }
        t->UnloadPoint = rash;
        for (int k = 0; k < UNLOAD_STREAM_EFFECTS; ++k)
            if (strFXInstance* stream = FX.CreateEffect(StreamEffect(t->iCargoKind), &t->UnloadPoint)) {
                stream->m_bTraceDrop = 1;
                stream->m_dwDropCrop = static_cast<uint32_t>(t->iCargoKind);
            }
        t->CargoMass = std::max(t->CargoMass - UNLOAD_STREAM_MASS, 0.0);
        t->CargoFill = CapacityShare(t->CargoMass, d.grain_capacity);
    }
    ScrollAll(*t, d.move_on_unload, d.dwMoveOnUnload, dt, t->UnloadScroll);
}
