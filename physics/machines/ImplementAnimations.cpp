// The implements' animations: the reversible plough's side and its skinned
// animations, the fertiliser spreader's spreading, the rollers carried on
// attachments, and the wheels a trailer's drawbar carries.
//
// The plough's animation object is its first animated attachment
// ("attachment_skinmesh"); a plough without one changes side at once, as
// if every animation had ended.
//
// While m_bNoteMachineBehaviours is set, the per-frame behaviours note their
// call with the vehicle's name in the call journal, so that tests can see
// the order the machine update runs them in.
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "ui/Menu.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

// PloughSide: the sign is the side, the size the phase.
constexpr int32_t PLOUGH_LOWERED = 1, PLOUGH_RAISING = 2, PLOUGH_LOWERING = 3, PLOUGH_RAISED = 4,
                  PLOUGH_TURNING = 5;
constexpr float PLOUGH_SPEED = 1.0f;
constexpr float PLOUGH_TURN_SPEED = 0.3f;

// The spreader: seconds between spreads (liquid, dung), the tank used by a
// spread, and how far behind its spread point a liquid spreader works.
constexpr float SPREAD_INTERVAL = 0.5f;
constexpr float SPREAD_INTERVAL_LIQUID = 0.125f;
constexpr float SPREAD_INTERVAL_DUNG = 0.25f;
constexpr double SPREAD_USE = 0.3;
constexpr double SPREAD_USE_DUNG = 3.0;
constexpr float LIQUID_WORK_BEHIND = 6.0f;
// HUD warning 10: the tank is empty.
constexpr uint32_t WARNING_TANK_EMPTY = 10;
constexpr float WARNING_SECONDS = 5.0f;

// A roller turns with the steering by this share of the steering value.
constexpr float ROLLER_STEER = 0.2f;

// A drawbar wheel turns by this many radians per metre its socket moves.
constexpr float DRAWBAR_WHEEL_TURN = 1.8849558f;
// The second ground point of drawbar wheels 0-1 and 2-3 lies this far lower.
constexpr float GROUND_DROP_FRONT = 0.3f;
constexpr float GROUND_DROP_REAR = 0.6f;
constexpr uint32_t GROUND_POINT_WHEELS = 4;


strTruck* Plough(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    return t && t->plug ? t : nullptr;
}

// Whether the plough's animation object lets its side move on: no animation
// object, or one that is not a skinned mesh, always does; a skinned mesh
// only with an instance whose animation has ended.
bool PloughAnimationDone(const strTruck* t)
{
    const HOBJECT animation = t->hSkinAttachments[0];
    return !animation || IsObjectAnimationDone(animation);
}

int32_t Sign(int32_t side) { return side > 0 ? 1 : -1; }


void ShowWarning(uint32_t warning)
{
    Panel.m_dwWarning = warning;
    Panel.m_fWarningTime = WARNING_SECONDS;
}

// The angle kept within 0..2 pi.
float Wrapped(float angle)
{
    angle = std::fmod(angle, vm::TWO_PI);
    return angle < 0.0f ? angle + vm::TWO_PI : angle;
}

// Places a wheel the drawbar object carries at its socket there; false, and
// nothing done, when the drawbar object lacks the wheel's socket.
bool PlaceDrawbarWheel(EPhysics& physics, HOBJECT trailer, strTruck* t, uint32_t i, bool turn)
{
    vm::Float3 P{0.0f, 0.0f, 0.0f};
    strOrientation R;
    if (!ReadSocketOrOrigin(t->m_hZaczep, t->szWheelSocket[i], &P, &R))
        return false;
    HOBJECT wheel = t->hWheels[i];
    if (turn) {
        // The wheel rolls by the distance its socket moved, backwards when
        // the move points against the socket's horizontal heading.
        if (t->WheelDrawbarSeen[i]) {
            const vm::Float3& last = t->WheelDrawbarLast[i];
            const vm::Float3 move{P.x - last.x, P.y - last.y, P.z - last.z};
            const float d = std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z);
            const bool backwards = move.x * R.vForward.x + move.z * R.vForward.z < 0.0f;
            t->WheelDrawbarSpin[i] = Wrapped(t->WheelDrawbarSpin[i] + (backwards ? -d : d) * DRAWBAR_WHEEL_TURN);
        }
        t->WheelDrawbarLast[i] = P;
        t->WheelDrawbarSeen[i] = 1;
        const vm::Float3 right = R.vRight;
        RotateOrientationAxis(&right, &R, t->WheelDrawbarSpin[i]);
    }
    physics.CreateDirtyWornBuffer(trailer, wheel);
    Engine.SetObjectTransform(wheel, &P, &R, false, true);
    t->WheelCentre[i] = P;
    t->WheelCentreCopy[i] = P;
    if (turn && i < GROUND_POINT_WHEELS)
        t->WheelCentreCopy[i].y -= i < 2 ? GROUND_DROP_FRONT : GROUND_DROP_REAR;
    return true;
}

} // namespace

// ---- The plough ------------------------------------------------------------------

void EPhysics::PlayPloughAnimation(HOBJECT plough, bool raise, bool hitching, bool unhitching)
{
    strTruck* t = Plough(plough);
    if (!t)
        return;
    const bool right = t->PloughSide > 0;
    const char* name;
    if (raise)
        name = hitching ? (right ? "podnosi_lewa" : "podnosi_prawa")
                        : (right ? "orze_prawa_podnosi" : "orze_lewa_podnosi");
    else
        name = unhitching ? (right ? "opuszcza_lewa" : "opuszcza_prawa")
                          : (right ? "orze_prawa_opuszcza" : "orze_lewa_opuszcza");
    PlayObjectAnimation(t->hSkinAttachments[0], name, 0, PLOUGH_SPEED);
    t->PloughSide = (right ? 1 : -1) * (raise ? PLOUGH_RAISING : PLOUGH_LOWERING);
}

void EPhysics::TurnPlough(HOBJECT plough)
{
    strTruck* t = Plough(plough);
    if (!t || std::abs(t->PloughSide) != PLOUGH_RAISED || !PloughAnimationDone(t))
        return;
    const bool right = t->PloughSide > 0;
    PlayObjectAnimation(t->hSkinAttachments[0], right ? "obraca_na_lewo" : "obraca_na_prawo", 0, PLOUGH_TURN_SPEED);
    t->PloughSide = (right ? 1 : -1) * PLOUGH_TURNING;
}

void EPhysics::UpdatePloughSide(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdatePloughSide", vehicle);
    strTruck* t = Plough(vehicle);
    if (!t)
        return;
    // 1. A move in progress keeps the machine awake until its animation ends.
    if (!PloughAnimationDone(t)) {
        KeepMachineAwake(vehicle);
        return;
    }
    const int32_t side = t->PloughSide;
    const int32_t sign = Sign(side);
    switch (std::abs(side)) {
    case PLOUGH_RAISING:
        // 2. Raised; such a plough turns over while it is lifted.
        t->PloughSide = (DescriptionOf(t).rotate_plough_on_lift ? -sign : sign) * PLOUGH_RAISED;
        break;
    case PLOUGH_LOWERING:
        // 3.
        t->PloughSide = sign * PLOUGH_LOWERED;
        break;
    case PLOUGH_TURNING: {
        // 4. Turned over while the tractor holds it up; otherwise lowered.
        const strTruck* tractor = t->hRearPartner ? t->hRearPartner->hTruck : nullptr;
        const bool up = tractor && (tractor->LiftState[0] == LIFT_RAISING || tractor->LiftState[0] == LIFT_RAISED);
        if (up)
            t->PloughSide = -sign * PLOUGH_RAISED;
        else
            PlayPloughAnimation(vehicle, false, false, false);
        break;
    }
    default:
        break;
    }
}

// ---- The spreader ----------------------------------------------------------------

void EPhysics::UpdateSpreader(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateSpreader", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->nawoz)
        return;
    t->SpreaderWorking = 0;
    if (!t->CmdWorkOn)
        return;
    // 1. Only hitched, and a mounted spreader only lifted.
    const strTruck* tractor = t->hRearPartner ? t->hRearPartner->hTruck : nullptr;
    if (!t->hRearPartner || (t->zaczep3p && (!tractor || tractor->LiftState[0] != LIFT_RAISED))) {
        t->CmdWorkOn = 0;
        return;
    }
    // 2. The discs spin (the turn repeats every 2 pi).
    t->SpreaderDiscAngle = Wrapped(t->SpreaderDiscAngle + vm::TWO_PI * m_fDt);
    KeepMachineAwake(vehicle);
    t->SpreaderWorking = 1;

    // 3. The spread point.
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    if (t->SpreaderToggle || !ReadSocketOrOrigin(vehicle, "atomizer2", &point, nullptr))
        ReadSocketOrOrigin(vehicle, "atomizer1", &point, nullptr);

    // 4. A spread every interval while the tank holds something, in the
    // world the spreader works in (the others get its cells and its tank).
    if (!Multi.WorksHere(vehicle))
        return;
    const strVehicleDsc& d = DescriptionOf(t);
    t->SpreaderTimer += m_fDt;
    float interval = SPREAD_INTERVAL;
    if (d.plynny)
        interval = SPREAD_INTERVAL_LIQUID;
    if (d.dung)
        interval = SPREAD_INTERVAL_DUNG;
    if (t->dTankContent <= 0.0 || t->SpreaderTimer <= interval)
        return;
    t->SpreaderTimer = 0.0f;
    FX.CreateEffect(d.plynny || d.dung ? "afx_manure" : "afx_fertilizer", &point);
    FX.CreateEffect("zwir", &point);
    const vm::Float3 forward = vehicle->Orientation.vForward;
    vm::Float3 work{point.x, vehicle->vPosition.y, point.z};
    if (d.plynny)
        work = Add(work, Scale(forward, -LIQUID_WORK_BEHIND));
    PlantMgr.QueueToolWork(WK_FERTILISE, static_cast<uint8_t>(PlantMgr.m_dwCurrentField.load()), &work, &work,
                           &forward, 0, 1);
    t->SpreaderToggle = t->SpreaderToggle ? 0 : 1;
    t->dTankContent -= d.dung ? SPREAD_USE_DUNG : SPREAD_USE;
    if (t->dTankContent <= 0.0) {
        t->dTankContent = 0.0;
        ShowWarning(WARNING_TANK_EMPTY);
    }
    t->dFillFactor = CapacityShare(t->dTankContent, d.grain_capacity);
}

// ---- Rollers and the drawbar's wheels ----------------------------------------------

void EPhysics::UpdateRollers(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateRollers", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    for (uint32_t k = 0; k < d.dwRollers && k < static_cast<uint32_t>(DSC_ROLLERS); ++k) {
        const strDscRoller& line = d.roller[k];
        // The line's attachment number is an index of the attachment table;
        // one outside it names no attachment (its socket is then missing).
        const int32_t a = line.attachment;
        const HOBJECT attachment = a >= 0 && a < TRUCK_ATTACHMENTS ? t->hAttachments[a] : nullptr;
        vm::Float3 P{0.0f, 0.0f, 0.0f};
        if (!ReadSocketOrOrigin(attachment, line.socket, &P, nullptr))
            LogStr5(t->szName, " FAILED reading roller socket ", line.socket, " dla ",
                    attachment ? attachment->szFileName : "");
        HOBJECT roller = t->hRollers[k];
        if (!roller)
            continue;
        CreateDirtyWornBuffer(vehicle, roller);
        strOrientation O;
        CopyOrientation(&O, &vehicle->Orientation);
        const vm::Float3 up = vehicle->Orientation.vUp;
        RotateOrientationAxis(&up, &O, ROLLER_STEER * t->fSmoothSteering);
        Engine.SetObjectTransform(roller, &P, &O, false, false);
    }
}

void EPhysics::SteerTowedWheels(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t)
        return;
    for (uint8_t& on : t->WheelOnDrawbar)
        on = 0;
    // The wheel host: the trailer's drawbar object.
    if (!t->m_hZaczep)
        return;
    if (t->m_vehicle) {
        // A wheel line whose object failed has no raycast wheel.
        const int raycastWheels = t->m_vehicle->getNumWheels();
        int w = 0;
        for (uint32_t i = 0; i < static_cast<uint32_t>(TRUCK_WHEELS) && w < raycastWheels; ++i) {
            if (!t->hWheels[i])
                continue;
            t->m_vehicle->updateWheelTransform(w++, true);
            t->WheelOnDrawbar[i] = PlaceDrawbarWheel(*this, object, t, i, true) ? 1 : 0;
        }
        return;
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(TRUCK_WHEELS); ++i)
        if (t->hWheels[i])
            t->WheelOnDrawbar[i] = PlaceDrawbarWheel(*this, object, t, i, false) ? 1 : 0;
}
