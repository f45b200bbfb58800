// The three-point linkage of a tractor, once a frame: the lift state machine
// that the lower/raise action starts, the limits of the rear and front
// linkage joints (so that a mounted implement rises, sinks, tilts with the
// lift and swings sideways behind a plough), and the nine visible linkage
// parts (lifting arms, top link, drive shaft) posed between the tractor's
// and the implement's sockets.
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"

#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "player/Player.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

// Lift rates, per second: the plain ones and those of a tilting implement.
constexpr float RAISE_RATE = 0.25f;
constexpr float LOWER_RATE = 0.5f;
constexpr float TILT_RAISE_RATE = 0.0625f;
constexpr float TILT_LOWER_RATE = 0.15f;
// Working depths: ploughs and cultivators, seeders, mowers and rakes, and
// every implement of an orchard tractor.
constexpr float DEPTH_SOIL = 0.3f;
constexpr float DEPTH_LIGHT = 0.12f;
constexpr float DEPTH_ORCHARD = 0.25f;
constexpr float LOOSE_PLAY = 0.4f;            // angular play about X of a "loose_3p" implement
constexpr float PLOUGH_TILT = 0.6f;
constexpr float CULTIVATOR_TILT = 0.4f;
// The plough's swing.
constexpr float SWING_MIN_SPEED = 0.5f;       // m/s
constexpr float SWING_DRIFT = 0.03f;
constexpr float SWING_STEER = 0.1f;
constexpr float SWING_RELAX = 0.02f;
constexpr float SWING_LIMIT = 0.56f;
// Joint limits.
constexpr float REAR_PLAY = 0.5f;             // the upper linear Y limit above the lower
constexpr float FRONT_LOWERED = -0.4f;
constexpr float FRONT_REACH = -0.7f;          // Z per unit of front lift
constexpr float FRONT_Z_PLAY = 0.02f;
// The parts.
constexpr float PARTS_SHOWN_WITHIN = 100.0f;  // camera distance
constexpr float REST_LIFT = 0.16f;
constexpr float REST_LIFT_PLOUGH = 0.3f;
constexpr float REST_TOP_LINK_TURN = 2.9f;
constexpr float REST_TOP_LINK_LENGTH = 0.6f;
constexpr float PTO_SHAFT_STRETCH = 1.5f;     // the halves' Z scale per metre between the sockets
constexpr float PI = 3.14159265f;
constexpr uint32_t FLAG_VISIBLE = 0x1;

// The nine linkage parts, in the order the vehicle's record lists them.
enum LinkagePart : int { Z3P1, Z3P2, Z3P3, SHAFT1, SHAFT2, PISTON1, PISTON2, SHAFT1S, SHAFT2S, LINKAGE_PARTS };

// Moves the value towards the target by at most step; true once it stands
// exactly on it.
bool MoveToward(float* value, float target, float step)
{
    if (std::fabs(target - *value) <= step) {
        *value = target;
        return true;
    }
    *value += target > *value ? step : -step;
    return false;
}

vm::Float3 Times(vm::Float3 a, float s) { return vm::Float3{a.x * s, a.y * s, a.z * s}; }

void Show(HOBJECT part, bool shown) { SetObjectFlags(shown ? FLAG_VISIBLE : 0u, part, FLAG_VISIBLE); }

void Place(HOBJECT part, const vm::Float3& position, const strOrientation& orientation)
{
    if (part)
        Engine.SetObjectTransform(part, &position, &orientation, false, false);
}

void Scale(HOBJECT part, float z)
{
    const vm::Float3 scale{1.0f, 1.0f, z};
    SetObjectScale(&scale, part);
}

// The orientation at `from` pointing at `to` (a zero distance counts as 1,
// which leaves the start orientation).
strOrientation Pointing(const strOrientation& start, vm::Float3 from, vm::Float3 to)
{
    strOrientation o;
    CopyOrientation(&o, &start);
    const vm::Float3 d = vm::Sub(to, from);
    const float length = Length(d);
    const vm::Float3 direction = Times(d, 1.0f / (length > 0.0f ? length : 1.0f));
    SetOrientationDirection(&direction, &o);
    return o;
}

// r: the implement's three-point socket above the tractor's, as a share of
// the lift height (1 at full lift).
void PoseArms(HOBJECT tractor, const strTruck& t, HOBJECT const* parts, float r)
{
    const vm::Float3 axis = tractor->Orientation.vRight;
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    strOrientation o;

    ReadSocketOrOrigin(tractor, "z3p2", &at, &o);
    RotateOrientationAxis(&axis, &o, (r - 1.0f) * t.Wahanie3P2);
    at = vm::Add(at, Times(tractor->Orientation.vForward, (r - 1.0f) * t.Przesuniecie3P2));
    Place(parts[Z3P2], at, o);

    ReadSocketOrOrigin(tractor, "z3p1", &at, &o);
    RotateOrientationAxis(&axis, &o, (r - 1.0f) * t.Wahanie3P1);
    Place(parts[Z3P1], at, o);

    // The third arm hangs on the first (on the tractor when that is missing).
    ReadSocketOrOrigin(parts[Z3P1] ? parts[Z3P1] : tractor, "z3p3", &at, &o);
    RotateOrientationAxis(&axis, &o, t.Wahanie3P3 * (1.0f - r));
    Place(parts[Z3P3], at, o);
}

// The drive shaft from the tractor's "shaft" socket to the point v (with its
// socket orientation): the ends at the two sockets, the halves pointing from
// the tractor's end to v, turned over.
void PoseShaft(HOBJECT tractor, HOBJECT const* parts, const vm::Float3& v, const strOrientation& vTurn)
{
    vm::Float3 s{0.0f, 0.0f, 0.0f};
    strOrientation sTurn;
    ReadSocketOrOrigin(tractor, "shaft", &s, &sTurn);
    Place(parts[SHAFT2S], s, sTurn);
    Place(parts[SHAFT1S], v, vTurn);
    strOrientation o = Pointing(sTurn, s, v);
    const vm::Float3 right = o.vRight;
    RotateOrientationAxis(&right, &o, PI);
    Place(parts[SHAFT2], s, o);
    Place(parts[SHAFT1], v, o);
}

// The object the player's hitching hint points at (null: none).
HOBJECT HintedObject()
{
    return Player.GetHintState();
}

// r = k / H; a lift height of 0 (a script may write it) leaves the arms at
// their sockets instead of dividing by it.
float LiftShare(float k, float height)
{
    return height != 0.0f ? k / height : 1.0f;
}

} // namespace

void EPhysics::UpdateThreePointLinkage(HOBJECT tractor)
{
    strTruck* t = tractor ? tractor->hTruck : nullptr;
    if (!t || !t->traktor || !t->zaczep3p)
        return;
    const strVehicleDsc* td = t->pDsc;
    const bool orchard = td && td->orchard;
    const float dt = m_fDt;

    // The implement hitched behind (null: none).
    HOBJECT implement = t->hRearPartner && t->hRearPartner->hTruck ? t->hRearPartner : nullptr;
    strTruck* im = implement ? implement->hTruck : nullptr;
    const strVehicleDsc* id = im ? im->pDsc : nullptr;

    // Per-frame values.
    float raiseRate = RAISE_RATE;
    float lowerRate = LOWER_RATE;
    const float play = id && id->loose_3p ? LOOSE_PLAY : 0.0f;
    const float up = id ? id->mnoznik_podniesienia_na_3p_gora : 1.0f;
    const float down = id ? id->mnoznik_podniesienia_na_3p_dol : 1.0f;
    float depth = 0.0f;
    if (im && (im->plug || im->kultywator))
        depth = DEPTH_SOIL;
    if (im && (im->siewnik || im->kosiarka || (id && id->rake)))
        depth = DEPTH_LIGHT;
    if (orchard)
        depth = DEPTH_ORCHARD;
    btVector3 angularLower(0.0f, 0.0f, 0.0f);
    btVector3 angularUpper(0.0f, 0.0f, 0.0f);

    // The plough's swing.
    float swing = 0.0f;
    if (id && id->deviate_plough) {
        const float v = GetSpeedMs(tractor);
        const float speed = std::fabs(v);
        const bool driven = Player.m_hObject == tractor;
        const float steering = Player.m_fSteering;
        if (speed > SWING_MIN_SPEED) {
            if (t->LiftState[0] == LIFT_LOWERED && im->plug) {
                float step = im->PloughSide >= 1 ? -SWING_DRIFT : SWING_DRIFT;
                if (id->deviate_other_side)
                    step = -step;
                im->SideDeviation += step * speed * dt;
                if (driven && speed > 0.0f)
                    im->SideDeviation += speed * SWING_STEER * steering * dt;
            } else {
                if (driven && speed > 0.0f)
                    im->SideDeviation += (v < 0.0f ? -1.0f : 1.0f) * speed * SWING_STEER * steering * dt;
                const float relax = SWING_RELAX * speed * dt;
                if (im->SideDeviation > 0.0f)
                    im->SideDeviation = std::max(0.0f, im->SideDeviation - relax);
                else if (im->SideDeviation < 0.0f)
                    im->SideDeviation = std::min(0.0f, im->SideDeviation + relax);
            }
            im->SideDeviation = std::clamp(im->SideDeviation, -SWING_LIMIT, SWING_LIMIT);
        }
        swing = im->SideDeviation;
        angularLower = btVector3(-play, swing, 0.0f);
        angularUpper = btVector3(play, swing, 0.0f);
    }

    // The implement tilts with the lift.
    if (id) {
        const float k = id->mnoznik_kata_na_3p_gora;
        if (!id->do_not_rotate && (im->plug || im->kultywator || id->deviate_plough)) {
            float g = t->LiftValue[0] - depth;
            if (im->plug)
                g *= PLOUGH_TILT;
            if (im->kultywator)
                g *= CULTIVATOR_TILT;
            const float h = g * k;
            angularLower = btVector3(-play - h, swing, 0.0f);
            angularUpper = btVector3(play - h, swing, 0.0f);
            raiseRate = TILT_RAISE_RATE;
            lowerRate = TILT_LOWER_RATE;
        }
        if (id->rake && k < 0.0f) {
            const float h = (t->LiftValue[0] - depth) * k;
            angularLower = btVector3(-play - h, swing, 0.0f);
            angularUpper = btVector3(play - h, swing, 0.0f);
        }
    }

    // The lift state machine.
    if (t->LiftState[0] == LIFT_RAISING) {
        KeepMachineAwake(tractor);
        t->LiftState[1] = LIFT_RAISING;
        if (MoveToward(&t->LiftValue[0], t->Wysokosc_Podniesienia3P * up, raiseRate * dt))
            t->LiftState[0] = LIFT_RAISED;
    } else if (t->LiftState[0] == LIFT_LOWERING) {
        KeepMachineAwake(tractor);
        t->LiftState[1] = LIFT_LOWERING;
        if (MoveToward(&t->LiftValue[0], down * depth, lowerRate * dt))
            t->LiftState[0] = LIFT_LOWERED;
    }
    if (t->LiftState[1] == LIFT_RAISING) {
        KeepMachineAwake(tractor);
        t->LiftValue[1] = std::min(0.0f, t->LiftValue[1] + raiseRate * dt);
        if (t->LiftValue[1] >= 0.0f) {
            t->LiftValue[1] = 0.0f;
            t->LiftState[1] = LIFT_RAISED;
        }
    } else if (t->LiftState[1] == LIFT_LOWERING) {
        KeepMachineAwake(tractor);
        t->LiftValue[1] = std::max(FRONT_LOWERED, t->LiftValue[1] - lowerRate * dt);
        if (t->LiftValue[1] <= FRONT_LOWERED) {
            t->LiftValue[1] = FRONT_LOWERED;
            t->LiftState[1] = LIFT_LOWERED;
        }
    }

    // The joints' limits. Bullet wraps each angular limit into -pi..pi as
    // it is set.
    if (btGeneric6DofConstraint* rear = t->m_p3PJoint) {
        const float v = t->LiftValue[0];
        rear->setLinearLowerLimit(btVector3(0.0f, v, 0.0f));
        rear->setLinearUpperLimit(btVector3(0.0f, v + REAR_PLAY, 0.0f));
        rear->setAngularLowerLimit(angularLower);
        rear->setAngularUpperLimit(angularUpper);
    }
    if (btGeneric6DofConstraint* front = t->m_pFrontJoint) {
        const float f = t->LiftValue[1];
        front->setLinearLowerLimit(btVector3(0.0f, f, FRONT_REACH * f));
        front->setLinearUpperLimit(btVector3(0.0f, f + REAR_PLAY, FRONT_Z_PLAY + FRONT_REACH * f));
        front->setAngularLowerLimit(btVector3(-0.01f, -0.02f, -0.02f));
        front->setAngularUpperLimit(btVector3(0.1f, 0.02f, 0.02f));
    }

    // The parts.
    HOBJECT parts[LINKAGE_PARTS] = {t->hZ3P[0],           t->hZ3P[1],           t->hZ3P[2],
                                    t->hShafts[0],        t->hShafts[1],        t->hLinkagePistons[0],
                                    t->hLinkagePistons[1], t->hShafts[2],       t->hShafts[3]};
    if (tractor->fCameraDistance > PARTS_SHOWN_WITHIN) {
        for (HOBJECT part : parts)
            Show(part, false);
        return;
    }
    for (HOBJECT part : parts)
        CreateDirtyWornBuffer(tractor, part);
    for (int shown : {PISTON1, PISTON2, Z3P1, Z3P2, Z3P3})
        Show(parts[shown], true);

    const bool big = im && (im->siewnik || im->nawoz || im->plug || im->kultywator);
    const bool shaft = im && ((id && id->force_WOM) ||
                              (!im->plug && !im->kultywator && !im->grain && !(id && id->bale) && !orchard));
    Scale(parts[PISTON1], big ? 1.4f : 1.0f);
    Scale(parts[PISTON2], big ? 1.4f : 1.0f);
    Scale(parts[SHAFT1], big ? 2.0f : 1.6f);
    Scale(parts[SHAFT2], big ? 2.0f : 1.6f);

    const float height = t->Wysokosc_Podniesienia3P;
    if (t->m_p3PJoint && im) {
        for (int part : {SHAFT1, SHAFT2, SHAFT1S, SHAFT2S})
            Show(parts[part], shaft);

        vm::Float3 ours{0.0f, 0.0f, 0.0f};
        vm::Float3 theirs{0.0f, 0.0f, 0.0f};
        ReadSocketOrOrigin(tractor, td ? td->zaczep3p_socket : nullptr, &ours, nullptr);
        ReadSocketOrOrigin(implement, id ? id->zaczep3p_socket : nullptr, &theirs, nullptr);
        PoseArms(tractor, *t, parts, LiftShare(theirs.y - ours.y, height));

        // The top link.
        vm::Float3 p{0.0f, 0.0f, 0.0f};
        vm::Float3 q{0.0f, 0.0f, 0.0f};
        strOrientation pTurn;
        ReadSocketOrOrigin(tractor, "piston", &p, &pTurn);
        if (ReadSocketOrOrigin(implement, id ? id->Zaczep3PGora : nullptr, &q, nullptr)) {
            const strOrientation o = Pointing(pTurn, p, q);
            Place(parts[PISTON2], p, o);
            Place(parts[PISTON1], q, o);
        } else {
            Show(parts[PISTON1], false);
            Show(parts[PISTON2], false);
        }

        // The drive shaft.
        vm::Float3 v{0.0f, 0.0f, 0.0f};
        strOrientation vTurn;
        const bool socket = ReadSocketOrOrigin(implement, id ? id->Zaczep3Pshaft : nullptr, &v, &vTurn);
        PoseShaft(tractor, parts, v, vTurn);
        Show(parts[SHAFT1], socket);
        Show(parts[SHAFT2], socket);
        return;
    }

    // At rest: the arms hang, the top link folds up.
    const HOBJECT hinted = HintedObject();
    const bool ploughHinted = hinted && hinted->hTruck && hinted->hTruck->plug;
    PoseArms(tractor, *t, parts, LiftShare(ploughHinted ? REST_LIFT_PLOUGH : REST_LIFT, height));
    vm::Float3 p{0.0f, 0.0f, 0.0f};
    strOrientation o;
    ReadSocketOrOrigin(tractor, "piston", &p, &o);
    const vm::Float3 right = o.vRight;
    RotateOrientationAxis(&right, &o, REST_TOP_LINK_TURN);
    Place(parts[PISTON2], p, o);
    Place(parts[PISTON1], vm::Add(p, Times(o.vForward, REST_TOP_LINK_LENGTH)), o);

    // A vehicle behind with a "PTO" socket still takes the shaft.
    const strVehicleDsc* behind = im ? id : nullptr;
    if (behind && behind->PTO[0]) {
        vm::Float3 v{0.0f, 0.0f, 0.0f};
        strOrientation vTurn;
        ReadSocketOrOrigin(implement, behind->PTO, &v, &vTurn);
        PoseShaft(tractor, parts, v, vTurn);
        vm::Float3 s{0.0f, 0.0f, 0.0f};
        ReadSocketOrOrigin(tractor, "shaft", &s, nullptr);
        Scale(parts[SHAFT1], PTO_SHAFT_STRETCH * Length(vm::Sub(v, s)));
        Scale(parts[SHAFT2], PTO_SHAFT_STRETCH * Length(vm::Sub(v, s)));
        for (int part : {SHAFT1, SHAFT2, SHAFT1S, SHAFT2S})
            Show(parts[part], true);
    } else {
        for (int part : {SHAFT1, SHAFT2, SHAFT1S, SHAFT2S})
            Show(parts[part], false);
    }
}
