// Carrying bales and pallet boxes (and loading them onto bale trailers by
// hand), and the look probe that finds the object the use key acts on.
#include "player/Player.h"

#include "core/actions/Action.h"
#include "core/actions/ActionContext.h"
#include "core/base/MathUtil.h"
#include "core/engine/Engine.h"
#include "core/input/CommandMgr.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "physics/Physics.h"
#include "render/frame/Camera.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <cmath>

namespace {

constexpr int CMD_USE = 18;

constexpr uint32_t PROBE_LOAD_FRAMES = 4;   // probes wait this many frames after a load
constexpr float LOCKOUT = 2.0f;             // seconds between a pick-up and a drop, and back
constexpr float PICK_UP_REACH = 3.0f;
constexpr float LOAD_REACH = 2.5f;
constexpr float HOLD_AHEAD = 0.75f;
constexpr float HOLD_BELOW = 0.75f;
constexpr float LOAD_RAY_DROP = 0.7f;       // the load rays start this far below the eye
constexpr float LOAD_RAY_SPREAD = 0.75f;
constexpr float USE_REACH = 3.2f;
constexpr float THROW_MASS = 80.0f;
constexpr float THROW_FORCE = -80.0f;       // along the view: towards the player
constexpr int32_t THROW_BODY_KIND = 1;
constexpr float QUARTER_TURN = 1.5707964f;

// Frames 0 to 4 after a load count as just loaded; a world that did not come from a save is never
// held back.
bool JustLoaded() { return SaveMgr.m_bWorldFromSave && SaveMgr.m_FramesSinceLoad <= PROBE_LOAD_FRAMES; }

vm::Float3 Along(const vm::Float3& from, const vm::Float3& direction, float distance)
{
    return vm::Float3{from.x + direction.x * distance, from.y + direction.y * distance,
                      from.z + direction.z * distance};
}

bool IsCarriable(const strObject* object) { return object->bBale || object->bPalletBox; }

} // namespace

// Works in one of two modes. With an object in hand HoldCarriedObject does all the work. With
// empty hands the use key acts on the candidate an earlier probe left behind, and only then may a
// new probe replace it.
void CPlayer::UpdateCarrying()
{
    if (JustLoaded())
        return;
    if (m_hCarriedObject) {
        // Cleared on each carrying frame, so the wait before the next pick-up starts when the
        // hands become empty.
        m_fTimeSincePickUp = 0.0f;
        HoldCarriedObject();
        return;
    }
    m_fTimeSincePickUp += m_fFrameTime;
    // The command is tested as held, so without the lockout a key kept down would pick the object
    // up again right after a drop.
    if (m_fTimeSincePickUp >= LOCKOUT && m_hPickUpCandidate && CommandMgr.IsCommandHeld(CMD_USE)) {
        PickUpObject();
        return;
    }

    m_fCarryProbeTimer -= Engine.m_FrameTime;
    if (m_fCarryProbeTimer > 0.0f)
        return;
    m_fCarryProbeTimer = 0.2f + RandomFloat(0.5f);
    // The old candidate goes before the ray is cast, so a miss, a light or a held bale leaves
    // nothing to pick up.
    m_hPickUpCandidate = nullptr;
    const vm::Float3 eye = g_Camera.vPosition;
    strIntersectResult result;
    const vm::Float3 reach = Along(eye, g_Camera.vForward, PICK_UP_REACH);
    HOBJECT hit = IntersectSegmentTo(eye, reach, RayFilterBalesAndVehicles, m_hObject, &result);
    if (!hit || hit->ObjectType == OBJECT_LIGHT)
        return;
    // A bale held by a front-loader grab or a trailer's socket is still
    // jointed to its holder: taking its body away would leave the joints
    // on a freed body.
    if (IsCarriable(hit) ? !Physics.IsBaleHeld(hit) : (hit->hTruck && Physics.HasLoadedBales(hit)))
        m_hPickUpCandidate = hit;
}

// The candidate can be several frames old, so its kind is tested again here. A bale or pallet box
// becomes the carried object. A vehicle gives up its last bale through Physics, and this method
// does not assign m_hCarriedObject in that case.
void CPlayer::PickUpObject()
{
    HOBJECT candidate = m_hPickUpCandidate;
    if (!candidate)
        return;
    if (IsCarriable(candidate)) {
        // The simulation must let go of the object before the camera places it frame by frame;
        // ThrowCarriedObject gives the body back.
        Physics.RemoveObjectBody(candidate);
        m_hCarriedObject = candidate;
    } else if (candidate->hTruck && Physics.HasLoadedBales(candidate)) {
        Physics.UnloadLastBale(candidate);
    } else {
        m_hPickUpCandidate = nullptr;
        return;
    }
    m_hPickUpCandidate = nullptr;
    m_fTimeCarried = 0.0f;
    m_fTimeSincePickUp = 0.0f;
    HoldCarriedObject();
}

// Places the object, then passes three gates: the first two seconds, the use key and the timed
// probe. The probe leaves its answer in m_bMayLoadOrDrop and m_hTargetTrailer for the key test of
// a later frame: the flag without a trailer means throw, with a trailer it means load.
void CPlayer::HoldCarriedObject()
{
    HOBJECT carried = m_hCarriedObject;
    if (!carried)
        return;
    m_fTimeSincePickUp += m_fFrameTime;

    const vm::Float3 eye = g_Camera.vPosition;
    // With a level view this is 0.75 ahead of the eye and 0.75 below it, about 1.06 away in a
    // straight line.
    const vm::Float3 held = Along(Along(eye, g_Camera.vForward, HOLD_AHEAD), g_Camera.vUp, -HOLD_BELOW);
    strOrientation orientation;
    CopyOrientation(&orientation, &g_Camera.Orientation);
    const vm::Float3 up = g_Camera.vUp;
    RotateOrientationAxis(&up, &orientation, QUARTER_TURN);
    Engine.SetObjectTransform(carried, &held, &orientation, false, false);

    if (m_fTimeCarried < LOCKOUT) {
        // Holding the flag at 0 keeps the key press that picked the object up from dropping it as
        // well.
        m_bMayLoadOrDrop = 0;
        return;
    }
    if (m_bMayLoadOrDrop && CommandMgr.IsCommandHeld(CMD_USE)) {
        if (!m_hTargetTrailer) {
            ThrowCarriedObject();
        } else if (Physics.LoadBaleOntoTrailer(carried, m_hTargetTrailer)) {
            m_hCarriedObject = nullptr;
            // Restarts the lockout, or the held key could take the bale straight off the trailer
            // again.
            m_fTimeSincePickUp = 0.0f;
        }
        // A refused load also ends here: the object stays in hand and the load is tried again
        // while the key is held.
        return;
    }

    m_fCarryProbeTimer -= Engine.m_FrameTime;
    if (m_fCarryProbeTimer > 0.0f)
        return;
    m_fCarryProbeTimer = 0.2f + RandomFloat(0.2f);
    // Everything is denied first, so each early return below leaves the object in hand with no
    // target.
    m_bMayLoadOrDrop = 0;
    m_hTargetTrailer = nullptr;
    m_bTrailerFullHint = 0;
    m_bNotNowHint = 0;

    // The rays run level however far the player looks up or down. Looking straight up or down
    // gives length 0, and the division is skipped.
    vm::Float3 flat{g_Camera.vForward.x, 0.0f, g_Camera.vForward.z};
    const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    if (length > 0.0f)
        flat = vm::Float3{flat.x / length, 0.0f, flat.z / length};
    const vm::Float3 from{eye.x, eye.y - LOAD_RAY_DROP, eye.z};
    const vm::Float3 ahead = Along(from, flat, LOAD_REACH);
    HOBJECT hit = nullptr;
    // Level ray first, then one ending 0.75 lower and one 0.75 higher, about 17 degrees either way
    // at a reach of 2.5. The first hit wins.
    for (const float lift : {0.0f, -LOAD_RAY_SPREAD, LOAD_RAY_SPREAD}) {
        const vm::Float3 to{ahead.x, ahead.y + lift, ahead.z};
        strIntersectResult result;
        hit = IntersectSegmentTo(from, to, RayFilterSolidModels, carried, &result);
        if (hit)
            break;
    }
    if (!hit) {
        m_bMayLoadOrDrop = 1;   // nothing in front: the use key drops it
        return;
    }
    // A solid object that is not a vehicle blocks the drop, since the flag is still 0.
    if (!hit->hTruck)
        return;
    switch (Physics.CanLoadBale(hit, carried)) {
    case 0:
        m_hTargetTrailer = hit;
        m_bMayLoadOrDrop = 1;
        break;
    case 1: m_bTrailerFullHint = 1; break;
    case 2: m_bNotNowHint = 1; break;
    default: break;
    }
}

// Gives the object a body again, pushes it and empties the hands. The force comes last because it
// needs the body to act on.
void CPlayer::ThrowCarriedObject()
{
    HOBJECT carried = m_hCarriedObject;
    if (!carried)
        return;
    if (IsCarriable(carried)) {
        strObjectPhysics physics;
        physics.iBodyKind = THROW_BODY_KIND;
        physics.fMass = THROW_MASS;
        physics.fFriction = 1.0f;
        SetObjectPhysics(carried, &physics);
        // Objects of the world file are given no body by SetObjectPhysics.
        if (!carried->pBody && carried->pPhysics)
            Physics.AddPhysicsObject(carried, carried->pPhysics);
        const vm::Float3 force{g_Camera.vForward.x * THROW_FORCE, g_Camera.vForward.y * THROW_FORCE,
                               g_Camera.vForward.z * THROW_FORCE};
        PutForceToObject(carried, &force);
    }
    m_hCarriedObject = nullptr;
    m_hPickUpCandidate = nullptr;
    m_fTimeSincePickUp = 0.0f;
}

// Refreshes the look point, the look distance and the object for the use key. Between probes, and
// just after a load, the earlier results stay in place.
void CPlayer::ProbeLookAt()
{
    m_fLookProbeTimer -= Engine.m_FrameTime;
    if (m_fLookProbeTimer > 0.0f)
        return;
    m_fLookProbeTimer = 0.2f + RandomFloat(0.5f);
    if (JustLoaded())
        return;

    m_hUsableObject = nullptr;
    const vm::Float3 eye = g_Camera.vPosition;
    const float farZ = GetFarZ();
    const vm::Float3 end = Along(eye, g_Camera.vForward, farZ);
    strIntersectResult result;
    HOBJECT hit = IntersectSegmentTo(eye, end, RayFilterAny, m_hObject, &result);
    if (!hit) {
        // A miss still yields a usable point and distance, both at the far plane.
        m_fLookDistance = farZ;
        m_vLookPoint = end;
        return;
    }
    m_vLookPoint = result.vPoint;
    m_fLookDistance = result.fDistance;
    if (hit->ObjectType == OBJECT_LIGHT)
        return;
    const int32_t state = CheckObjectAction(hit);
    if (hit->pAction && hit->pAction->iGeneral3[0])
        return;   // a step-on action: it runs under the feet
    // A look action has no distance limit and runs again at each probe while CheckObjectAction
    // keeps returning 1. Other actions wait for the use key within 3.2.
    if (state == 1 && hit->pAction->bActionOnLook)
        Engine.RunAction(&g_ActionContext, hit, true);
    else if (state == 1 && m_fLookDistance <= USE_REACH)
        m_hUsableObject = hit;
}
