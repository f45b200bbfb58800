// The motions of the machines' attachments: each turns or shifts the socket
// pose a part is placed at, driven by a state value the machine's commands,
// its driver or another behaviour keep. Reels and rotors spin while the
// machine works, pipes swing out and pour, booms fold, front-loader arms lift,
// stands drop while a trailer stands unhitched, mudguards follow the
// steering, wheel attachments roll with the ground speed.
//
// "Turn O about A by a" multiplies O by the rotation of a about the world
// axis A (RotateOrientationAxis); an axis of O is read at that moment, so
// each turn sees the turns before it. Every motion that changes a state value
// keeps the machine awake in that frame, so it is not frozen mid-motion.
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "ui/Menu.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 2.0f * PI;
// Wheel attachments roll by this much a frame per km/h of ground speed; an
// implement marked to turn while working rolls as at 12 km/h.
constexpr float WHEEL_SPIN_PER_KMH = 0.007f;
constexpr float WORKING_SPEED_KMH = 12.0f;
constexpr float SPECIAL_FOLD_RATE = 0.12f;     // a "special1" header's fold, per second
constexpr float STATIC_RAISE = 0.54f;          // an invisible trailer's static parts without a tractor
constexpr float FRONT_LINKAGE_TURN = -1.7f;    // per unit of front lift value
constexpr float LOADER_TOOL_ARM_SHARE = 1.1f;
constexpr double LOADER_LOAD_SHOWN_ABOVE = 1.0;
constexpr float LIFT_RISE_END = 0.25f;         // a "lift_cmd4" part rises during the first quarter
constexpr float LIFT_FALL_START = 0.75f;       // and comes down during the last
constexpr float WOBBLE_SETTLE_RATE = 0.05f;
constexpr float WOBBLE_MIN_SPEED_KMH = 0.1f;
constexpr float WOBBLE_PER_KMH = 0.005f;
constexpr float WOBBLE_MIN = 0.01f, WOBBLE_MAX = 0.05f;
constexpr float BALER_PIPE_DOOR_SHARE = 0.8f;
// A "special1" header: inner parts fold during the first half, outer parts
// during the second; their joints follow.
constexpr float SPECIAL_INNER_TURN = 9.6f;
constexpr float SPECIAL_OUTER_TURN = 2.45f;
constexpr float SPECIAL_INNER_JOINT = -0.3f;
constexpr float SPECIAL_OUTER_JOINT = -1.7f;
constexpr float SPECIAL_OUTER_SLIDE = 0.8f;
constexpr float SPECIAL_SHOWN_CHANGE = 0.01f;
constexpr uint32_t SPECIAL_AWAKE_FRAMES = 2;
// A "standard_heder" header's reel, knife and auger, radians per second; the
// knife's stroke along the header.
constexpr float HEADER_SPIN_RATES[3] = {PI * 0.5f, TWO_PI, 0.2f * PI};
constexpr float KNIFE_STROKE = 0.2f;
constexpr float TURN_LIMIT_NONE = 0.01f;
constexpr uint32_t TURNING_AWAKE_FRAMES = 30;
// Combines and potato harvesters: header lift and pipe speeds per second.
constexpr float COMBINE_LIFT_RATE = 0.09f, COMBINE_PIPE_RATE = 0.19f;
constexpr float POTATO_LIFT_RATE = 0.03f, POTATO_PIPE_RATE = 0.06f;
constexpr float POTATO_LIFT_SHOWN_LESS = 0.06f;
constexpr float PIPE_POURS_FROM = 0.75f;       // of the pipe's target angle
constexpr float STREAM_EVERY = 0.05f;          // seconds between two stream effects
constexpr double STREAM_MASS = 10.0;           // kilograms each time
constexpr int STREAM_EFFECTS = 2;
constexpr char STREAM_EFFECT[] = "wysyp";
constexpr int32_t UNLOADING_FRONT_PARTNER_ID = 4;   // "kombajn_id" of a partner that pours itself
constexpr uint32_t SILAGE_KIND = 10;
constexpr float STAND_RATE = 2.0f;
constexpr int32_t BALE_IDLE = -1;
// The fold cycle: 0 and 2 are the end states, 1 and 3 move towards them.
// Axis numbers: "rotate_cmd3" letters X 0, Y 1, Z 2; "rotate_cmd4" numbers
// 0 forward (Z), 1 up (Y), 2 right (X).
constexpr int32_t LETTER_Y = 1, LETTER_Z = 2;
constexpr int32_t FOLD_FORWARD = 0, FOLD_UP = 1;

// Turns o about the world axis `axis` (taken by value: often one of o's own
// axes) by `angle`.
void Turn(strOrientation* o, vm::Float3 axis, float angle)
{
    RotateOrientationAxis(&axis, o, angle);
}

// Moves *value towards target by at most step; true while it moved.
bool Approach(float* value, float target, float step)
{
    if (*value == target)
        return false;
    *value = *value < target ? std::min(*value + step, target) : std::max(*value - step, target);
    return true;
}

float WrapTwoPi(float angle)
{
    if (angle > TWO_PI)
        angle -= TWO_PI;
    if (angle < 0.0f)
        angle += TWO_PI;
    return angle;
}

// The share of a fold that a part with the window lo..hi shows.
float Window(float progress, float lo, float hi)
{
    if (progress <= lo)
        return 0.0f;
    if (progress >= hi)
        return 1.0f;
    return (progress - lo) / (hi - lo);
}

// A "rotate_cmd3" part's angle after one step with the limit m: within
// +-0.01 it wraps at +-2 pi, above it stops at m from below, below it at m
// from above.
float TurnWithLimit(float angle, float step, float m)
{
    angle += step;
    if (std::fabs(m) <= TURN_LIMIT_NONE) {
        if (angle > TWO_PI)
            angle -= TWO_PI;
        if (angle < -TWO_PI)
            angle += TWO_PI;
    } else if (m > 0.0f) {
        angle = std::min(angle, m);
    } else {
        angle = std::max(angle, m);
    }
    return angle;
}

// "rotate_cmd3" letters: X right, Y up, Z forward.
vm::Float3 LetterAxis(const strOrientation& o, int32_t letter)
{
    switch (letter) {
    case LETTER_Y: return o.vUp;
    case LETTER_Z: return o.vForward;
    default: return o.vRight;
    }
}

// "rotate_cmd4" axis numbers: 0 forward (Z), 1 up (Y), 2 right (X).
vm::Float3 FoldAxis(const strOrientation& o, int32_t axis)
{
    switch (axis) {
    case FOLD_FORWARD: return o.vForward;
    case FOLD_UP: return o.vUp;
    default: return o.vRight;
    }
}

float SpeedKmh(const strTruck* t) { return t && t->m_vehicle ? t->m_vehicle->getCurrentSpeedKmHour() : 0.0f; }

bool Foldable(const strVehicleDsc& d) { return d.rotate_cmd4 != 0; }
bool InWorkingFold(const strTruck* t) { return t->FoldState == t->FoldWorkState; }

// The combine in front of a header, switched on; null otherwise.
HOBJECT WorkingCombineInFront(const strTruck* t)
{
    HOBJECT front = t->hFrontPartner;
    const strTruck* c = front ? front->hTruck : nullptr;
    return c && c->kombajn && c->CmdWorkOn ? front : nullptr;
}

void SetJointLimits(strTruck* t, int32_t j, const btVector3& angular, const btVector3* linear)
{
    btTypedConstraint* joint = t->AttachmentBodies[j].pJoint;
    if (!joint || joint->getConstraintType() != D6_CONSTRAINT_TYPE)
        return;
    auto* d6 = static_cast<btGeneric6DofConstraint*>(joint);
    d6->setAngularLowerLimit(angular);
    d6->setAngularUpperLimit(angular);
    if (linear) {
        d6->setLinearLowerLimit(*linear);
        d6->setLinearUpperLimit(*linear);
    }
}

} // namespace

void EPhysics::SpinWheelAttachments(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    HOBJECT partnerObject = t->hRearPartner;
    const strTruck* partner = partnerObject ? partnerObject->hTruck : nullptr;
    const bool behindVehicle = d.przyczepa && partner && partner->m_vehicle;
    const bool foldedAway = Foldable(d) && !InWorkingFold(t);
    const uint32_t count = std::min<uint32_t>(t->dwWheelAttachments, TRUCK_ATTACHMENTS);
    for (uint32_t w = 0; w < count; ++w) {
        const strDscWheelAttachment& wa = d.attachment_wheel[w];
        float& spin = t->WheelAttachmentSpin[w];
        if (behindVehicle) {
            const float side = d.plug && !d.do_not_rotate && t->PloughSide < 0 ? -1.0f : 1.0f;
            float v = t->bFrozen ? 0.0f : SpeedKmh(partner);
            if (wa.rotate_on_work)
                v = WORKING_SPEED_KMH;
            bool turns;
            if (partner->m_p3PJoint)
                turns = (partner->LiftState[0] == LIFT_LOWERED && !foldedAway) || wa.always_rotate ||
                        wa.rotate_on_3p_down;
            else
                turns = !foldedAway || wa.always_rotate;
            if (turns)
                spin -= v * WHEEL_SPIN_PER_KMH * wa.factor * side;
        } else if (t->m_vehicle) {
            spin -= SpeedKmh(t) * WHEEL_SPIN_PER_KMH * wa.factor;
        }
        spin = WrapTwoPi(spin);
    }
}

void EPhysics::UpdateHeaderFold(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    const float dt = m_fDt;

    // A "standard_heder" header's reel, knife and auger turn while its
    // combine works: once a frame, whatever the number of its parts.
    if (d.heder && d.standard_heder && !d.special1) {
        if (HOBJECT combine = WorkingCombineInFront(t)) {
            KeepMachineAwake(vehicle);
            KeepMachineAwake(combine);
            for (int k = 0; k < 3; ++k) {
                t->HeaderSpin[k] += HEADER_SPIN_RATES[k] * dt;
                if (t->HeaderSpin[k] > TWO_PI)
                    t->HeaderSpin[k] -= TWO_PI;
            }
            Panel.m_bLcdLamps[LAMP_HEADER] = 1;
        }
    }

    if (!d.special1)
        return;
    if (t->HeaderFoldState == FOLD_FOLDING) {
        KeepMachineAwake(vehicle);
        t->HeaderFoldProgress += SPECIAL_FOLD_RATE * dt;
        if (t->HeaderFoldProgress >= 1.0f) {
            t->HeaderFoldProgress = 1.0f;
            t->HeaderFoldState = FOLD_FOLDED;
        }
    } else if (t->HeaderFoldState == FOLD_UNFOLDING) {
        KeepMachineAwake(vehicle);
        t->HeaderFoldProgress -= SPECIAL_FOLD_RATE * dt;
        if (t->HeaderFoldProgress <= 0.0f) {
            t->HeaderFoldProgress = 0.0f;
            t->HeaderFoldState = FOLD_UNFOLDED;
        }
    }
    // Every player's world folds the header and stops the combine: not sent.
    if (t->HeaderFoldState != FOLD_UNFOLDED)
        if (HOBJECT combine = WorkingCombineInFront(t))
            MachineCmdOnOff(combine, false);
}

void EPhysics::MoveAttachment(HOBJECT vehicle, int32_t j, const strOrientation* base, vm::Float3* P,
                              strOrientation* O)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc || !P || !O || j < 0 || j >= TRUCK_ATTACHMENTS)
        return;
    const strVehicleDsc& d = *t->pDsc;
    const strDscAttachment& a = d.attachment[j];
    HOBJECT part = t->hAttachments[j];
    const strOrientation& vo = vehicle->Orientation;
    HOBJECT rearObject = t->hRearPartner;
    strTruck* rear = rearObject ? rearObject->hTruck : nullptr;
    const float dt = m_fDt;

    // The cab door swings about the line from its socket to the second door
    // socket (about the vertical without it).
    if (j == d.door_attachment && t->fDoorAngle != 0.0f) {
        vm::Float3 q = Along(*P, {0.0f, 1.0f, 0.0f}, 1.0f);
        if (!ReadSocketOrOrigin(vehicle, a.door_second, &q, nullptr)) {
            q = Along(*P, {0.0f, 1.0f, 0.0f}, 1.0f);
            LogStr3("FAILED to read 2nd door socket \"", a.door_second, "\"");
        }
        vm::Float3 axis{q.x - P->x, q.y - P->y, q.z - P->z};
        float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        if (length == 0.0f)
            length = 1.0f;
        Turn(O, {axis.x / length, axis.y / length, axis.z / length}, t->fDoorAngle);
    }
    // The front linkage's part follows the front lift.
    if (j == d.front3p_attachment && t->LiftValue[1] != 0.0f)
        Turn(O, O->vRight, FRONT_LINKAGE_TURN * t->LiftValue[1]);
    // The front loader's arm and its tool.
    if (a.frontloader) {
        t->FrontLoaderArm = part;
        Turn(O, O->vRight, t->fLoaderArmAngle);
    }
    if (a.frontloader_ext) {
        t->FrontLoaderTool = part;
        if (d.movable_ext) {
            Turn(O, O->vRight, t->fLoaderBucketAngle - LOADER_TOOL_ARM_SHARE * t->fLoaderArmAngle);
            if (HOBJECT load = t->hLoaderLoad) {
                SetVisible(load, t->dTankContent > LOADER_LOAD_SHOWN_ABOVE);
                Engine.SetObjectTransform(load, P, O, false, false);
            }
        } else {
            *O = vo;
        }
    }
    if (a.static_rotation) {
        *O = *base;
        if (d.invisible && !rearObject)
            P->y += STATIC_RAISE;
    }

    // A part that rises during the first quarter of the fold, stays up and
    // comes down during the last, sliding forward during the first.
    if (a.lift_cmd4[0] != 0.0f) {
        const float speed = a.lift_cmd4[1];
        if (t->FoldState == FOLD_FOLDING) {
            KeepMachineAwake(vehicle);
            t->LiftProgress[j] = std::min(t->LiftProgress[j] + speed * dt, 1.0f);
        } else if (t->FoldState == FOLD_UNFOLDING) {
            KeepMachineAwake(vehicle);
            t->LiftProgress[j] = std::max(t->LiftProgress[j] - speed * dt, 0.0f);
        }
        const float p = t->LiftProgress[j];
        float weight = 1.0f;
        if (p < LIFT_RISE_END)
            weight = 4.0f * p;
        else if (p > LIFT_FALL_START)
            weight = 1.0f - 4.0f * (p - LIFT_FALL_START);
        *P = Along(*P, O->vUp, a.lift_cmd4[0] * weight);
        *P = Along(*P, O->vForward, a.lift_cmd4[2] * std::clamp(p, 0.0f, LIFT_RISE_END));
    }
    if (d.rake && a.rake_rotor)
        Turn(O, O->vUp, t->SpinAngle[j]);

    // Folding parts.
    if (!d.special1 && t->FoldAngle[j] != 0.0f) {
        t->bRefreshPending = 1;
        if (t->FoldState == FOLD_FOLDING || t->FoldState == FOLD_UNFOLDING) {
            if (d.sprayer && t->CmdWorkOn)
                MachineCmdOnOff(vehicle, false);   // in every player's world: not sent
            KeepMachineAwake(vehicle);
            const float step = a.rotate_cmd4_speed * dt;
            t->FoldProgress[j] = t->FoldState == FOLD_FOLDING ? std::min(t->FoldProgress[j] + step, 1.0f)
                                                              : std::max(t->FoldProgress[j] - step, 0.0f);
        }
        const float r = Window(t->FoldProgress[j], a.rotate_cmd4_values[0], a.rotate_cmd4_values[1]);
        Turn(O, FoldAxis(*O, a.rotate_cmd4_axis), r * t->FoldAngle[j]);
        if (const float fwd = a.rotate_cmd4_fwd[0]; fwd != 0.0f) {
            const float r2 = Window(t->FoldProgress[j], a.rotate_cmd4_fwd[1], a.rotate_cmd4_fwd[2]);
            Turn(O, O->vForward, r2 * fwd);
            Turn(O, vo.vUp, r2 * fwd);
        }
    }
    if (a.rotate_on_fill != 0.0f)
        Turn(O, O->vRight, static_cast<float>(1.0 - t->CargoFill) * a.rotate_on_fill);

    // A part that wobbles behind a working tractor.
    if (a.wobbly) {
        Approach(&t->WobbleAngle[j], 0.0f, WOBBLE_SETTLE_RATE * dt);
        const float partnerSpeed = rear ? SpeedKmh(rear) : 0.0f;
        if (d.przyczepa && rear && rear->m_vehicle && rear->LiftState[0] == LIFT_LOWERED &&
            (!Foldable(d) || InWorkingFold(t)) && partnerSpeed > WOBBLE_MIN_SPEED_KMH && t->WobbleAngle[j] == 0.0f) {
            const float amplitude = std::clamp(partnerSpeed * WOBBLE_PER_KMH, WOBBLE_MIN, WOBBLE_MAX);
            const float sign = GameRand() % 2 ? 1.0f : -1.0f;
            const float share = static_cast<float>(GameRand()) / (static_cast<float>(GAME_RAND_MAX) + 1.0f);
            t->WobbleAngle[j] = sign * share * amplitude;
        }
        if (t->WobbleAngle[j] != 0.0f)
            Turn(O, O->vRight, t->WobbleAngle[j]);
    }
    if (a.lift_angle_3P[0] != 0.0f && d.przyczepa && rear)
        Turn(O, O->vRight, a.lift_angle_3P[0] * rear->LiftValue[0] + a.lift_angle_3P[1]);

    // Rotors of balers and bush harvesters.
    if ((d.prasa || d.bush_harvester) && t->SpinSpeed[j] != 0.0f) {
        if (t->CmdLowerOn) {
            KeepMachineAwake(vehicle);
            t->SpinAngle[j] = WrapTwoPi(t->SpinAngle[j] + t->SpinSpeed[j] * dt);
            Panel.m_bLcdLamps[LAMP_PTO] = 1;
        }
        Turn(O, d.prasa ? O->vRight : O->vUp, t->SpinAngle[j]);
    }
    if (d.prasa) {
        if (a.baler_flap && t->fBalerFlapAngle != 0.0f)
            Turn(O, O->vRight, t->fBalerFlapAngle);
        if (t->iBaleEjectPhase != BALE_IDLE && t->fBalerDoorAngle != 0.0f) {
            if (j == 0)
                Turn(O, O->vRight, t->fBalerDoorAngle);
            if (t->PipeTarget[j] != 0.0f)
                Turn(O, O->vRight, BALER_PIPE_DOOR_SHARE * t->fBalerDoorAngle);
        }
    }
    if (a.atomizer)
        Turn(O, O->vUp, j % 2 ? t->SpreaderDiscAngle : -t->SpreaderDiscAngle);
    if (d.bale_wrapper) {
        if (j == t->iWrapperElevator && t->WrapperElevatorAngle != 0.0f)
            Turn(O, O->vForward, t->WrapperElevatorAngle);
        if (j == t->iWrapperWrapper && t->WrapperWrapAngle != 0.0f)
            Turn(O, O->vUp, d.side_bale_wrapper ? -t->WrapperWrapAngle : t->WrapperWrapAngle);
        if (j == t->iWrapperLift && t->WrapperLiftAngle != 0.0f) {
            if (d.side_bale_wrapper)
                Turn(O, {-O->vForward.x, -O->vForward.y, -O->vForward.z}, t->WrapperLiftAngle);
            else
                Turn(O, O->vRight, t->WrapperLiftAngle);
        }
    }

    // Header parts.
    if (d.heder) {
        HOBJECT combine = WorkingCombineInFront(t);
        if (d.special1) {
            if (const float w = t->FoldAngle[j]; w != 0.0f) {
                float value;
                if (w > -1.0f && w < 1.0f) {
                    value = w * std::clamp(t->HeaderFoldProgress, 0.0f, 0.5f) * SPECIAL_INNER_TURN;
                    SetJointLimits(t, j, btVector3(0.0f, 0.0f, SPECIAL_INNER_JOINT * value), nullptr);
                } else {
                    const float outer = w > 0.0f ? w - 1.0f : w + 1.0f;
                    value = outer * (std::clamp(t->HeaderFoldProgress, 0.5f, 1.0f) - 0.5f) * SPECIAL_OUTER_TURN;
                    const btVector3 slide(0.0f, SPECIAL_OUTER_SLIDE * std::fabs(value), 0.0f);
                    SetJointLimits(t, j, btVector3(0.0f, 0.0f, SPECIAL_OUTER_JOINT * value), &slide);
                }
                if (std::fabs(value - t->FoldProgress[j]) >= SPECIAL_SHOWN_CHANGE)
                    t->dwAwakeCounter = SPECIAL_AWAKE_FRAMES;
                t->FoldProgress[j] = value;
                Turn(O, vo.vForward, value);
                if (t->SpinSpeed[j] != 0.0f && combine) {
                    KeepMachineAwake(vehicle);
                    t->SpinAngle[j] = WrapTwoPi(t->SpinAngle[j] + t->SpinSpeed[j] * dt);
                    Panel.m_bLcdLamps[LAMP_HEADER] = 1;
                    HOBJECT parent =
                        ResolveAttachmentNumber(t, AttachmentNumbering::Parent, t->iAttachmentParent[j]);
                    Turn(O, (parent ? parent : vehicle)->Orientation.vUp, t->SpinAngle[j]);
                }
            }
        } else if (d.standard_heder) {
            if (j == 0)
                Turn(O, vo.vRight, t->HeaderSpin[0]);
            else if (j == 1)
                *P = Along(*P, vo.vRight, KNIFE_STROKE * std::sin(t->HeaderSpin[1]));
            else if (j == 2)
                Turn(O, vo.vRight, t->HeaderSpin[2]);
        } else if (t->TurnSpeed[j] != 0.0f) {
            if (combine) {
                KeepMachineAwake(vehicle);
                KeepMachineAwake(combine);
                t->TurnAngle[j] = TurnWithLimit(t->TurnAngle[j], t->TurnSpeed[j] * dt, a.rotate_cmd3_limit);
            }
            Turn(O, LetterAxis(*O, a.rotate_cmd3_axis), t->TurnAngle[j]);
        }
    }

    // Parts turning while the machine works, back to rest when it stops.
    if (t->TurnSpeed[j] != 0.0f) {
        if (!d.heder) {
            if (t->CmdWorkOn) {
                KeepMachineAwake(vehicle);
                t->TurnAngle[j] = TurnWithLimit(t->TurnAngle[j], t->TurnSpeed[j] * dt, a.rotate_cmd3_limit);
            } else if (Approach(&t->TurnAngle[j], 0.0f, std::fabs(t->TurnSpeed[j]) * dt)) {
                KeepMachineAwake(vehicle);
            }
        }
        Turn(O, LetterAxis(*O, a.rotate_cmd3_axis), t->TurnAngle[j]);
        if (a.rotate_cmd3_axis == LETTER_Y || a.rotate_cmd3_axis == LETTER_Z)
            t->dwAwakeCounter = TURNING_AWAKE_FRAMES;
    }

    // Combines and potato harvesters: the header lift, the pipe and its
    // stream.
    if (d.kombajn || d.potatoes_harvester) {
        const bool potatoes = d.potatoes_harvester != 0;
        const float liftRate = potatoes ? POTATO_LIFT_RATE : COMBINE_LIFT_RATE;
        const float pipeRate = potatoes ? POTATO_PIPE_RATE : COMBINE_PIPE_RATE;
        if (const float h = t->SpinSpeed[j]; h != 0.0f) {
            if (Approach(&t->SpinAngle[j], t->CmdLowerOn ? h : 0.0f, liftRate * dt))
                KeepMachineAwake(vehicle);
            t->HeaderLiftShown = t->SpinAngle[j] - (potatoes ? POTATO_LIFT_SHOWN_LESS : 0.0f);
            Turn(O, O->vRight, -t->HeaderLiftShown);
            if (t->m_pHederJoint && t->hFrontPartner)
                *O = t->hFrontPartner->Orientation;
        }
        const float g = t->PipeTarget[j];
        if (g != 0.0f || d.staly) {
            if (Approach(&t->PipeAngle[j], t->CmdPipeOn ? g : 0.0f, pipeRate * dt))
                KeepMachineAwake(vehicle);
            const bool pipeOnRight = d.kombajn_id == UNLOADING_FRONT_PARTNER_ID;
            Turn(O, pipeOnRight ? O->vRight : O->vUp, t->PipeAngle[j]);
            if (t->PipeTilt[j] != 0.0f)
                Turn(O, O->vRight, t->PipeTilt[j] * t->PipeAngle[j]);

            HOBJECT outlet = d.staly ? vehicle : part;
            vm::Float3 point;
            if (ReadSocketOrOrigin(outlet, "zboze", &point, nullptr))
                t->UnloadPoint = point;

            HOBJECT front = t->hFrontPartner;
            const bool frontPours = front && front->hTruck && front->hTruck->pDsc &&
                                    front->hTruck->pDsc->kombajn_id == UNLOADING_FRONT_PARTNER_ID;
            if (!potatoes && (t->CmdCtrl2On || frontPours)) {
                if ((t->CmdPipeOn || d.staly || frontPours) && t->CargoFill > 0.0 &&
                    (t->PipeAngle[j] > PIPE_POURS_FROM * g || frontPours)) {
                    KeepMachineAwake(vehicle);
                    t->StreamTimer += dt;
                    if (t->StreamTimer > STREAM_EVERY) {
                        t->StreamTimer = 0.0f;
                        vm::Float3 rash;
                        if (ReadSocketOrOrigin(outlet, "rash", &rash, nullptr)) {
                            const uint32_t kind = d.kombajn_id == UNLOADING_FRONT_PARTNER_ID
                                                      ? SILAGE_KIND
                                                      : static_cast<uint32_t>(t->iCargoKind);
                            for (int k = 0; k < STREAM_EFFECTS; ++k)
                                if (strFXInstance* stream = FX.CreateEffect(STREAM_EFFECT, &rash)) {
                                    stream->m_bTraceDrop = 1;
                                    stream->m_dwDropCrop = kind;
                                }
                        }
                        t->CargoMass = std::max(t->CargoMass - STREAM_MASS, 0.0);
                        t->CargoFill = CapacityShare(t->CargoMass, d.grain_capacity);
                    }
                } else {
                    t->CmdCtrl2On = 0;
                }
            }
        }
    }

    // Last: parts that keep the trailer's tractor's orientation, mudguards,
    // and the stand.
    if (a.stabilny && rearObject)
        *O = rearObject->Orientation;
    if (a.mudguard)
        Turn(O, O->vUp, d.reverse_wheels ? -t->fSteering : t->fSteering);
    if (a.stopka) {
        const float target = rearObject ? a.stopka_values[1] : a.stopka_values[0];
        if (Approach(&t->StandOffset[j], target, STAND_RATE * dt)) {
            KeepMachineAwake(vehicle);
            t->bRefreshPending = 1;
        }
        *P = Along(*P, vo.vUp, t->StandOffset[j]);
    }
}

void EPhysics::TurnWheelAttachment(HOBJECT vehicle, int32_t w, strOrientation* O)
{
    const strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc || !O || w < 0 || w >= TRUCK_ATTACHMENTS)
        return;
    const strDscWheelAttachment& wa = t->pDsc->attachment_wheel[w];
    const float a = wa.reverse ? -t->WheelAttachmentSpin[w] : t->WheelAttachmentSpin[w];
    if (wa.Rotate_Y) {
        Turn(O, O->vUp, 2.0f * a);
        return;
    }
    if (wa.additional_rotation_f != 0.0f)
        Turn(O, O->vForward, wa.additional_rotation_f * PI / 180.0f);
    Turn(O, O->vRight, a);
}

void EPhysics::CompleteFold(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc || !Foldable(*t->pDsc) || (t->FoldState != FOLD_FOLDING && t->FoldState != FOLD_UNFOLDING))
        return;
    const uint32_t count = std::min<uint32_t>(t->dwAttachments, TRUCK_ATTACHMENTS);
    for (uint32_t j = 0; j < count; ++j)
        if (t->FoldAngle[j] != 0.0f && t->FoldProgress[j] > 0.0f && t->FoldProgress[j] < 1.0f) {
            KeepMachineAwake(vehicle);
            return;
        }
    t->FoldState = t->FoldState == FOLD_FOLDING ? FOLD_FOLDED : FOLD_UNFOLDED;
}
