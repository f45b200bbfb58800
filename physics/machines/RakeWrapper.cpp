// The two grass machines that act on what lies on the ground once a frame:
// the rake, whose rotors gather the mown grass decals into a windrow at their
// grass-target sockets, and the bale wrapper, which takes an unwrapped round
// bale in front of its elevator, lifts it, passes it to its table, wraps it,
// tips it out and lets it roll off as a body again.
//
// The bale a wrapper holds is its vehicle record's WrapperBale; the candidate
// the HUD offers and the search timer are the physics world's, one for the
// whole world. A held bale has no body until it is released.
#include "physics/Physics.h"
#include "physics/cargo/CargoAccessors.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "environment/GroundMgr.h"
#include "player/Player.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

// The rake.
constexpr float RAKE_LEAST_SPEED = 0.6f;     // m/s of a towing tractor, either way
constexpr float RAKE_REACH = 1.8f;           // horizontal, around a rotor
constexpr float DECAL_SHOWN = 1.0f;          // fade-in a decal needs to be moved
constexpr float TARGET_RAISE = 1.0f;         // the grass target above its socket for the ground probe
constexpr float DECAL_ABOVE_GROUND = 0.5f;

// The wrapper's search.
constexpr float SEARCH_INTERVAL = 0.2f;      // + a random 0..0.2
constexpr float SEARCH_INTERVAL_RANDOM = 0.2f;
constexpr float SEARCH_REACH = 3.0f;
constexpr float SEARCH_ANY_DIRECTION = 0.6f;
constexpr float SEARCH_LEAST_COSINE = 0.6f;

// The wrapper's states and their rates.
constexpr int32_t WRAPPER_IDLE = 0, WRAPPER_LIFTING = 1, WRAPPER_PASSING = 2, WRAPPER_WRAPPING = 3,
                  WRAPPER_TIPPING = 4, WRAPPER_ROLLING_OFF = 5;
constexpr float ELEVATOR_RISE = 0.6f;        // rad/s
constexpr float ELEVATOR_END = 1.2f;
constexpr float ELEVATOR_RETURN = 1.2f;      // rad/s while idle
constexpr float PASSING_RATE = 3.0f;         // progress a second, on the engine frame time
constexpr float TABLE_SPEED = PI;            // rad/s, wrapping and returning
constexpr float WRAP_TIME = 8.45f;
constexpr float SIDE_WRAP_TIME = 10.0f;
constexpr float TIP_RATE = 0.5f;             // rad/s of the lift part
constexpr float TIP_END = -1.0f;
constexpr float LIFT_RETURN = 1.2f;          // rad/s
constexpr float ROLL_OFF_TIME = 2.0f;

// The released bale: a cylinder body of 80 kg pushed by 80.
constexpr int32_t RELEASED_BODY_KIND = 2;
constexpr float RELEASED_MASS = 80.0f;
constexpr float RELEASED_PUSH = 80.0f;

// Where the bale lies in states 5 (rear and side) and 4 (side).
constexpr float REAR_ROLL = 1.7f, REAR_DROP = 0.15f;
constexpr float SIDE_TIP = 0.5f, SIDE_ROLL = 1.1f, SIDE_DROP = 0.45f;
constexpr float SIDE_TURN = 2.0f;            // rad per second of wrapping or rolling
constexpr float REAR_ROLL_TURN = -2.0f;

constexpr char CATCH_SOCKET[] = "catch_bale";

const strVehicleDsc* Dsc(const strTruck* t) { return t ? t->pDsc : nullptr; }

HOBJECT Attachment(const strTruck* t, int32_t index)
{
    return index >= 0 && index < TRUCK_ATTACHMENTS ? t->hAttachments[index] : nullptr;
}

float Dist(const vm::Float3& a, const vm::Float3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

vm::Float3 Add(const vm::Float3& p, const vm::Float3& axis, float k)
{
    return {p.x + axis.x * k, p.y + axis.y * k, p.z + axis.z * k};
}

// The orientation turned about its own right axis by a quarter turn.
strOrientation QuarterTurned(const strOrientation& o)
{
    strOrientation r = o;
    const vm::Float3 right = o.vRight;
    RotateOrientationAxis(&right, &r, PI * 0.5f);
    return r;
}

// A quarter turn about the orientation's right axis, then `angle` about its
// up axis (both axes as they were before turning).
strOrientation QuarterTurnedThenSpun(const strOrientation& o, float angle)
{
    strOrientation r = QuarterTurned(o);
    const vm::Float3 up = o.vUp;
    RotateOrientationAxis(&up, &r, angle);
    return r;
}

bool Foldable(const strTruck* t)
{
    const strVehicleDsc* d = Dsc(t);
    return d && d->rotate_cmd4;
}

bool SideWrapper(const strTruck* t) { return t->side_bale_wrapper != 0; }

} // namespace

// A bale that something else holds is no bale for the wrapper: the one in the
// hero's hands, one on a bale socket or in a front-loader's grab (IsBaleHeld),
// and one without a body (held by a wrapper, or lying on a loader's grid,
// which take its body while they hold it).
bool EPhysics::IsWrappableBale(HOBJECT bale)
{
    if (!bale || !bale->bActive || bale->ObjectType != OBJECT_MESH || !bale->bBale || !bale->pBody)
        return false;
    if (bale->fShaderValue > BALE_WRAPPED_ABOVE)
        return false;
    if (bale == Player.m_hCarriedObject)
        return false;
    return !IsBaleHeld(bale);
}

void EPhysics::UpdateRake(HOBJECT rake)
{
    NoteMachineBehaviour("EPhysics::UpdateRake", rake);
    // 1.
    strTruck* t = rake ? rake->hTruck : nullptr;
    const strVehicleDsc* d = Dsc(t);
    if (!t || !d || !t->przyczepa || !d->rake)
        return;
    // 2. Folded, or its tractor does not let it work.
    if (Foldable(t) && t->FoldState != t->FoldWorkState)
        return;
    const HOBJECT tractor = t->hRearPartner;
    if (!tractor || !tractor->hTruck)
        return;
    if (tractor->hTruck->m_p3PJoint) {
        if (tractor->hTruck->LiftState[0] != LIFT_LOWERED)
            return;
    } else if (std::fabs(GetSpeedMs(tractor)) < RAKE_LEAST_SPEED) {
        return;
    }
    // 3.
    KeepMachineAwake(rake);
    // 4. The rotors turn; those with a part gather.
    struct Rotor {
        vm::Float3 position;
        const char* socket;
    } rotors[TRUCK_ATTACHMENTS];
    uint32_t count = 0;
    for (int32_t k = 0; k < TRUCK_ATTACHMENTS && k < DSC_ATTACHMENTS; ++k) {
        const strDscAttachment& a = d->attachment[k];
        if (!a.rake_rotor)
            continue;
        float& angle = t->SpinAngle[k];
        angle += a.rake_rotor_speed * m_fDt;
        if (angle > TWO_PI)
            angle -= TWO_PI;
        if (angle < -TWO_PI)
            angle += TWO_PI;
        if (HOBJECT part = t->hAttachments[k])
            rotors[count++] = {part->vPosition, a.rake_rotor_socket};
    }
    if (!count)
        return;
    // 5. Every shown lying-grass decal within reach of a rotor goes to that
    // rotor's grass target; the first rotor in reach takes it.
    const strGroundEffect* decals = g_PGroundMgr.Effects(GROUND_STRIP_KIND);
    const uint32_t decalCount = g_PGroundMgr.EffectCount(GROUND_STRIP_KIND);
    for (uint32_t i = 0; decals && i < decalCount; ++i) {
        for (uint32_t j = 0; j < count; ++j) {
            const strGroundEffect& e = decals[i];
            if (e.bRemoved)
                break;
            const float dx = e.vCenter.x - rotors[j].position.x, dz = e.vCenter.z - rotors[j].position.z;
            if (std::sqrt(dx * dx + dz * dz) > RAKE_REACH || e.fFadeIn < DECAL_SHOWN)
                continue;
            vm::Float3 target{0.0f, 0.0f, 0.0f};
            if (!ReadSocketOrOrigin(rake, rotors[j].socket, &target, nullptr))
                LogStr2("Failed to read grass target socket ", rotors[j].socket);
            target.y += TARGET_RAISE;
            vm::Float3 ground = target;
            ProbeGround(&target, &ground);
            ground.y += DECAL_ABOVE_GROUND;
            const vm::Float3 at = e.vCenter;
            FX.CreateEffect("afx_mower", &at);
            // Moving sets its fade-in to 0.1: no later rotor takes it now.
            g_PGroundMgr.MoveStripEffect(&ground, i);
        }
    }
}

void EPhysics::FindWrapperBale(HOBJECT wrapper)
{
    NoteMachineBehaviour("EPhysics::FindWrapperBale", wrapper);
    // 1.
    strTruck* t = wrapper ? wrapper->hTruck : nullptr;
    if (!t || !t->bale_wrapper)
        return;
    // 2. The elevator and the table go back to rest.
    const float dt = m_fDt;
    if (t->WrapperElevatorAngle > 0.0f) {
        t->WrapperElevatorAngle = std::fmax(t->WrapperElevatorAngle - ELEVATOR_RETURN * dt, 0.0f);
        KeepMachineAwake(wrapper);
    }
    if (t->WrapperWrapAngle > 0.0f) {
        t->WrapperWrapAngle = std::fmax(t->WrapperWrapAngle - TABLE_SPEED * dt, 0.0f);
        KeepMachineAwake(wrapper);
    }
    // 3. Only behind the player's vehicle.
    if (!t->hRearPartner || t->hRearPartner != Player.m_hObject)
        return;
    // 4.
    if (Foldable(t) && t->FoldState != t->FoldWorkState) {
        WrapperCandidateBale = nullptr;
        return;
    }
    // 5.
    t->WrapperLiftAngle = 0.0f;
    t->WrapperElevatorAngle = 0.0f;
    const HOBJECT elevator = Attachment(t, t->iWrapperElevator);
    if (!elevator) {
        LogStr2(t->szName, " - brak attachmentu Elevator!");
        return;
    }
    vm::Float3 c{0.0f, 0.0f, 0.0f};
    strOrientation q;
    if (!ReadSocketOrOrigin(elevator, CATCH_SOCKET, &c, &q)) {
        LogStr2(t->szName, " - attachment elevator nie ma socketa catch_bale");
        return;
    }
    // 6.
    WrapperSearchTimer -= dt;
    if (WrapperSearchTimer > 0.0f)
        return;
    WrapperSearchTimer = SEARCH_INTERVAL + RandomFloat(SEARCH_INTERVAL_RANDOM);
    WrapperCandidateBale = nullptr;
    // 7. The nearest takeable bale, the first of equals.
    HOBJECT nearest = nullptr;
    float best = 0.0f;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        HOBJECT object = &Engine.m_hObjects[i];
        if (!IsWrappableBale(object))
            continue;
        const float distance = Dist(object->vPosition, c);
        if (!nearest || distance < best) {
            nearest = object;
            best = distance;
        }
    }
    if (!nearest || best > SEARCH_REACH)
        return;
    if (best < SEARCH_ANY_DIRECTION) {
        WrapperCandidateBale = nearest;
        return;
    }
    const vm::Float3 to{nearest->vPosition.x - c.x, nearest->vPosition.y - c.y, nearest->vPosition.z - c.z};
    const float length = best > 0.0f ? best : 1.0f;
    const vm::Float3& f = q.vForward;
    if ((to.x * f.x + to.y * f.y + to.z * f.z) / length >= SEARCH_LEAST_COSINE)
        WrapperCandidateBale = nearest;
}

void EPhysics::WrapperCatchBale(HOBJECT wrapper, HOBJECT bale)
{
    strTruck* t = wrapper ? wrapper->hTruck : nullptr;
    if (!t || !t->bale_wrapper || t->WrapperBale || !IsWrappableBale(bale))
        return;
    RemoveObjectPhysics(bale);
    t->WrapperState = WRAPPER_LIFTING;
    WrapperCandidateBale = nullptr;
    t->WrapperBale = bale;
    t->WrapperTimer = 0.0f;
    t->WrapperLiftAngle = 0.0f;
    t->WrapperWrapAngle = 0.0f;
}

void EPhysics::ReleaseWrapperBale(HOBJECT wrapper, bool push)
{
    strTruck* t = wrapper ? wrapper->hTruck : nullptr;
    if (!t)
        return;
    const HOBJECT bale = t->WrapperBale;
    t->WrapperBale = nullptr;
    t->WrapperState = WRAPPER_IDLE;
    WrapperCandidateBale = nullptr;
    if (!bale || !bale->bActive)
        return;
    strObjectPhysics body;
    body.iBodyKind = RELEASED_BODY_KIND;
    body.fMass = RELEASED_MASS;
    body.bNotImportant = 0;
    body.fFriction = 1.0f;
    body.szPrefab[0] = 0;
    SetObjectPhysics(bale, &body);
    if (!push)
        return;
    const vm::Float3& axis = SideWrapper(t) ? wrapper->Orientation.vRight : wrapper->Orientation.vForward;
    const vm::Float3 force{-RELEASED_PUSH * axis.x, -RELEASED_PUSH * axis.y, -RELEASED_PUSH * axis.z};
    PutForceToObject(bale, &force);
}

void EPhysics::ReleaseWrapperBales()
{
    WrapperCandidateBale = nullptr;
    WrapperSearchTimer = 0.0f;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        HOBJECT object = &Engine.m_hObjects[i];
        if (object->bActive && object->hTruck && object->hTruck->WrapperBale)
            ReleaseWrapperBale(object, false);
    }
}

void EPhysics::UpdateWrapper(HOBJECT wrapper)
{
    NoteMachineBehaviour("EPhysics::UpdateWrapper", wrapper);
    strTruck* t = wrapper ? wrapper->hTruck : nullptr;
    if (!t || !t->bale_wrapper || !t->WrapperBale)
        return;
    KeepMachineAwake(wrapper);
    const float dt = m_fDt;
    const float e = Engine.m_FrameTime;
    switch (t->WrapperState) {
    case WRAPPER_LIFTING:
        t->WrapperElevatorAngle += ELEVATOR_RISE * dt;
        if (t->WrapperElevatorAngle > ELEVATOR_END) {
            t->WrapperElevatorAngle = ELEVATOR_END;
            t->WrapperTimer = 0.0f;
            t->WrapperState = WRAPPER_PASSING;
        }
        return;
    case WRAPPER_PASSING:
        t->WrapperTimer += PASSING_RATE * e;
        if (t->WrapperTimer >= 1.0f) {
            t->WrapperTimer = 0.0f;
            t->WrapperState = WRAPPER_WRAPPING;
        }
        return;
    case WRAPPER_WRAPPING: {
        const float w = SideWrapper(t) ? SIDE_WRAP_TIME : WRAP_TIME;
        t->WrapperTimer += dt;
        t->WrapperWrapAngle += TABLE_SPEED * dt;
        if (t->WrapperWrapAngle > TWO_PI)
            t->WrapperWrapAngle -= TWO_PI;
        t->WrapperBale->fShaderValue = t->WrapperTimer / w;
        if (t->WrapperTimer > w) {
            t->WrapperTimer = 0.0f;
            t->WrapperBale->fShaderValue = 1.0f;
            t->WrapperState = WRAPPER_TIPPING;
        }
        return;
    }
    case WRAPPER_TIPPING:
        t->WrapperLiftAngle -= TIP_RATE * dt;
        t->WrapperTimer += e;
        if (t->WrapperLiftAngle < TIP_END) {
            t->WrapperLiftAngle = TIP_END;
            t->WrapperTimer = 0.0f;
            t->WrapperState = WRAPPER_ROLLING_OFF;
        }
        return;
    case WRAPPER_ROLLING_OFF:
        t->WrapperLiftAngle = std::fmin(t->WrapperLiftAngle + LIFT_RETURN * dt, 0.0f);
        t->WrapperTimer += dt;
        if (t->WrapperTimer > ROLL_OFF_TIME)
            ReleaseWrapperBale(wrapper, true);
        return;
    default:
        return;
    }
}

void EPhysics::PlaceWrapperBale(HOBJECT wrapper)
{
    NoteMachineBehaviour("EPhysics::PlaceWrapperBale", wrapper);
    strTruck* t = wrapper ? wrapper->hTruck : nullptr;
    if (!t || !t->bale_wrapper || !t->WrapperBale)
        return;
    const int32_t state = t->WrapperState;
    if (state < WRAPPER_LIFTING || state > WRAPPER_ROLLING_OFF)
        return;
    const float timer = t->WrapperTimer;
    const bool side = SideWrapper(t);
    vm::Float3 e{0.0f, 0.0f, 0.0f}, table{0.0f, 0.0f, 0.0f};
    strOrientation qe, qt;
    if (state <= WRAPPER_PASSING && !ReadSocketOrOrigin(Attachment(t, t->iWrapperElevator), CATCH_SOCKET, &e, &qe)) {
        LogStr2(t->szName, " - Failed to read elevator socket catch_bale");
        return;
    }
    if (state >= WRAPPER_PASSING && !ReadSocketOrOrigin(Attachment(t, t->iWrapperWrapper), CATCH_SOCKET, &table, &qt)) {
        LogStr2(t->szName, " - Failed to read wrapper socket catch_bale");
        return;
    }
    const strOrientation& v = wrapper->Orientation;
    vm::Float3 p{0.0f, 0.0f, 0.0f};
    strOrientation r;
    switch (state) {
    case WRAPPER_LIFTING:
        p = e;
        r = QuarterTurned(qe);
        break;
    case WRAPPER_PASSING:
        p = {e.x + (table.x - e.x) * timer, e.y + (table.y - e.y) * timer, e.z + (table.z - e.z) * timer};
        r = QuarterTurned(qt);
        break;
    case WRAPPER_WRAPPING:
        p = table;
        r = side ? QuarterTurnedThenSpun(v, SIDE_TURN * timer) : QuarterTurned(qt);
        break;
    case WRAPPER_TIPPING:
        p = side ? Add(table, v.vRight, -SIDE_TIP * timer) : table;
        r = side ? QuarterTurned(v) : QuarterTurned(qt);
        break;
    default:   // rolling off
        if (side) {
            p = Add(table, v.vRight, -SIDE_ROLL * (timer + 1.0f));
            p.y -= SIDE_DROP * timer;
            r = QuarterTurnedThenSpun(v, SIDE_TURN * timer);
        } else {
            p = Add(table, v.vForward, -REAR_ROLL * timer);
            p.y -= REAR_DROP * timer;
            r = QuarterTurnedThenSpun(qt, REAR_ROLL_TURN * timer);
        }
        break;
    }
    Engine.SetObjectTransform(t->WrapperBale, &p, &r, false, false);
}
