// Objects moving along bezier paths: the two record pools, the per-frame
// step of every mover, arrivals at nodes and the start at a world start.
#include "core/actions/BezierMovers.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/ObjectSlots.h"
#include "ui/Menu.h"
#include "world/Dialogs.h"
#include "world/GameAI.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cmath>

namespace {

// Longest time one step may cover. After a 0.2 s frame a mover advances by 0.08 s only, so it
// falls behind instead of leaping ahead.
constexpr float MAX_BEZIER_STEP = 0.08f;
// Nodes one step may pass: far more than any speed on any real path covers
// in 0.08 s; a path of near-zero length at an absurd speed ends there.
constexpr int MAX_NODES_PER_STEP = 4096;
constexpr float DEGREES = 3.1415927f / 180.0f;

// Fixed pools: a record never moves, so objects can hold plain pointers into them. bInUse marks
// the taken ones.
strBezierMovingState g_BezierStates[MAX_BEZIER];
strBezierMovingParameter g_BezierParameters[MAX_BEZIER];

// Takes the first free record and resets it to its defaults, so nothing of its last owner remains.
// With all MAX_BEZIER records taken it prints the given message and returns null, which the caller
// has to handle.
template <typename Record>
Record* TakeFreeRecord(Record (&pool)[MAX_BEZIER], const char* exceeded)
{
    for (Record& record : pool) {
        if (!record.bInUse) {
            record = Record{};
            record.bInUse = 1;
            return &record;
        }
    }
    Console.Print(exceeded);
    return nullptr;
}

vm::Vector Load(const vm::Float3& f) { return vm::LoadFloat3(f); }

// A path is walked as straight lines between its points. The caller must keep k + 1 below the
// node's point count.
double SegmentLength(const strBezierNode* node, int k)
{
    return vm::Vector3Length(vm::VectorSubtract(Load(node->points[k + 1]), Load(node->points[k])));
}

// The node's share of the way to the next node.
float NodeShare(const strBezierMovingState& state)
{
    const strBezierNode* node = state.pNode;
    // The distance is capped at the node's length while moving, which keeps the share between 0
    // and 1: 3 of 12 gives 0.25. A node without length gives 0 instead of dividing by zero.
    return node->length > 0.0 ? static_cast<float>(state.dNodeDistance / node->length) : 0.0f;
}

float TowardNext(float value, float next, float share) { return value + (next - value) * share; }

// A pause of the step: false (the step ends) while it lasts beyond c.
bool PauseLets(uint8_t* paused, double* timeLeft, double* c)
{
    if (!*paused)
        return true;
    // The pause uses up step time and leaves the rest for moving. With 0.05 s in the step and 0.02
    // s of pause left, 0.03 s remain; with 0.02 s in the step and 0.05 s left, the step ends and
    // 0.03 s of pause stay.
    if (*c <= *timeLeft) {
        *timeLeft -= *c;
        return false;
    }
    *c -= *timeLeft;
    *paused = 0;
    return true;
}

void LogStepError(HOBJECT object, const strBezierMovingState& state, const char* error)
{
    Console.Print(" ");
    Console.Print(error);
    Console.Print("Problematic object name:");
    Console.Print(object->szName);
    Console.Print("Bezier start node name:");
    Console.Print(state.pStartNode ? state.pStartNode->szName : "");
    Console.Print(" ");
}

vm::Float4 RotationOf(const vm::Float3& degrees)
{
    // A triple (a, b, c): pitch c, yaw a, roll b.
    vm::Float4 q;
    vm::StoreFloat4(q, vm::QuaternionRotationRollPitchYaw(degrees.z * DEGREES, degrees.x * DEGREES,
                                                          degrees.y * DEGREES));
    return q;
}

// The pose of the state's place on its path: position, then orientation.
void PoseOnPath(HOBJECT object, strBezierMovingState& state, const strBezierMovingParameter& parameter)
{
    const strBezierNode* node = state.pNode;
    if (!node) {
        LogStepError(object, state, "BezierMgr: Internal ERROR: pNode is NULL");
        return;
    }
    const int k = state.iAktPointInNode;
    // The segment needs a point at both ends, so the last usable index is iNumPoints - 2.
    if (k < 0 || k + 1 >= node->iNumPoints) {
        LogStepError(object, state, "BezierMgr: Internal ERROR: (p->iAktPointInNode+1)>=pNode->iNumPoints");
        return;
    }
    const vm::Vector p0 = Load(node->points[k]);
    const vm::Vector along = vm::VectorSubtract(Load(node->points[k + 1]), p0);
    vm::Vector position = p0;
    // Two equal points give no direction to normalise, so the place stays on the first of them.
    if (vm::Vector3LengthSq(along) > 0.0f)
        position = vm::VectorAdd(p0, vm::VectorScale(vm::Vector3Normalize(along),
                                                     static_cast<float>(state.dSegmentDistance)));
    vm::StoreFloat3(state.vPosition, position);
    // Only the position follows the path here. The state's orientation stays as the caller filled
    // it, which is the object's own.
    if (node->dont_follow)
        return;

    vm::Float3 a, b;
    GetBezierSegment(node, k, &a, &b);
    const float segment = vm::Vector3Length(vm::VectorSubtract(Load(b), Load(a)));
    // How far along the segment the place lies, used to smooth the direction: 1.5 of 6 gives 0.25.
    const float h = segment > 0.0f ? static_cast<float>(state.dSegmentDistance) / segment : 0.0f;
    vm::Float3 travel = BezierSmoothedDirection(node, k, h);

    // The rotation triple and the bank blend towards the next node's values over the whole node,
    // not over one segment. A bank of 10 going to 30 is 15 at a share of 0.25. A last node keeps
    // its own values.
    vm::Float3 interpolated = node->interpolation_rotation;
    float bank = node->values[1];
    if (const strBezierNode* next = node->pNext) {
        const float share = NodeShare(state);
        interpolated.x = TowardNext(interpolated.x, next->interpolation_rotation.x, share);
        interpolated.y = TowardNext(interpolated.y, next->interpolation_rotation.y, share);
        interpolated.z = TowardNext(interpolated.z, next->interpolation_rotation.z, share);
        bank = TowardNext(bank, next->values[1], share);
    }
    strOrientation facing;
    SetOrientationDirection(&travel, &facing);

    // Quaternion products depend on their order: the start rotation if it is kept, the node's
    // fixed rotation, the blended one, and last the facing along the path. Swapping two of them
    // turns the object differently.
    vm::Vector q = parameter.bKeepOwnRotation ? vm::LoadFloat4(state.qStartRotation) : vm::QuaternionIdentity();
    q = vm::QuaternionMultiply(q, vm::LoadFloat4(RotationOf(node->fixed_rotation)));
    q = vm::QuaternionMultiply(q, vm::LoadFloat4(RotationOf(interpolated)));
    q = vm::QuaternionMultiply(q, vm::LoadFloat4(facing.qRotation));
    strOrientation pose;
    vm::StoreFloat4(pose.qRotation, q);
    UpdateOrientation(&pose);
    // The bank turns the finished pose about the direction of travel, so it needs a direction that
    // is not zero.
    if (bank != 0.0f && vm::Vector3LengthSq(Load(travel)) > 0.0f)
        RotateOrientationAxis(&travel, &pose, bank * DEGREES);
    CopyOrientation(&state.Orientation, &pose);
}

} // namespace

strBezierMovingParameter* InitBezierMovingParameter(strBezierMovingParameter* parameter)
{
    if (parameter)
        *parameter = strBezierMovingParameter{};
    return parameter;
}

// Kept: the reset leaves both delays as they were.
void ResetBezierMovingParameter(strBezierMovingParameter* parameter)
{
    if (!parameter)
        return;
    const double firstDelay = parameter->dFirstDelay;
    const double lapDelay = parameter->dLapDelay;
    InitBezierMovingParameter(parameter);
    parameter->dFirstDelay = firstDelay;
    parameter->dLapDelay = lapDelay;
}

strBezierMovingState* newStrBezierMovingState()
{
    return TakeFreeRecord(g_BezierStates, "MAX_BEZIER exceeded for newStrBezierMovingState()");
}

strBezierMovingParameter* newStrBezierMovingParameter()
{
    return TakeFreeRecord(g_BezierParameters, "MAX_BEZIER exceeded for newStrBezierMovingParameter()");
}

void ForgetBezierNodesOfMovers()
{
    // Run over the whole pool, used or not, so that no state keeps a pointer to a node. With the
    // start node cleared, the next step of a mover looks it up again by name.
    for (strBezierMovingState& state : g_BezierStates) {
        state.pStartNode = nullptr;
        state.pNode = nullptr;
        state.bMoving = 0;
    }
}

void OnBezierNodeReached(HOBJECT object, strBezierNode* node)
{
    if (!object || !node || !object->pBezierState || !object->pBezierParameter)
        return;
    strBezierMovingState& state = *object->pBezierState;
    const strBezierMovingParameter& parameter = *object->pBezierParameter;
    // Progress starts again at the node's first point, and the speed jumps to the node's own
    // value.
    state.pNode = node;
    state.iAktPointInNode = 0;
    state.dSegmentDistance = 0.0;
    state.dNodeDistance = 0.0;
    state.dSpeed = node->values[0];
    // Arrivals at the start node count the laps. With a first delay of 2 and a lap delay of 5, the
    // first arrival waits 2 s and each later one 5 s.
    if (node == state.pStartNode) {
        ++state.iArrivals;
        const double delay = state.iArrivals == 1 ? parameter.dFirstDelay : parameter.dLapDelay;
        if (delay > 0.0) {
            state.bStartPause = 1;
            state.dStartPauseTime = delay;
        }
    }
    state.bNodePause = node->pause_in_node;
    state.dNodePauseTime = node->pause_pause_time;
    if (node->blocker && state.bStopsAtBlockers)
        state.bWaitingAtBlocker = 1;
    // The variables change before the action fires, so the action's own conditions already see
    // them.
    if (node->gameai_set[0])
        GameAI::Set(node->gameai_set, object);
    if (node->gameai_unset[0])
        GameAI::Unset(node->gameai_unset, object);
    // The action may delete the moving object, so callers must test bActive before they use it
    // again.
    Engine.FireAction(node->give_action_to_mesh, false);
}

void MoveObjectOnBezier(HOBJECT object, float step)
{
    step = std::min(step, MAX_BEZIER_STEP);
    if (!object || !object->pBezierState || !object->pBezierParameter)
        return;
    strBezierMovingState& state = *object->pBezierState;
    const strBezierMovingParameter& parameter = *object->pBezierParameter;

    // The start node is looked up at the first step and then kept. An empty name returns quietly;
    // a name that is not found is reported and the object does not move.
    if (!state.pStartNode) {
        state.pStartNode = FindBezierNode(parameter.szStartNode);
        if (!state.pStartNode) {
            if (!parameter.szStartNode[0])
                return;
            Console.Print(" ");
            Console.Print("ERROR: Start bezier node not found!");
            Console.Print("Bad node name:");
            Console.Print(parameter.szStartNode);
            Console.Print("Bad object name:");
            Console.Print(object->szName);
            Console.Print(" ");
            return;
        }
    }
    if (!state.pNode)
        state.pNode = state.pStartNode;
    // Keeps the index on a real segment: a node with 4 points has segments 0 to 2.
    if (state.iAktPointInNode + 1 >= state.pNode->iNumPoints)
        state.iAktPointInNode = state.pNode->iNumPoints - 2;

    // The time still to be spent in this step. During a ramp it is scaled by the factor left by
    // the previous step, and as the pauses are paid from the same time, they last longer too.
    double c = step;
    if (state.iRampMode != BEZIER_RAMP_NONE)
        c = step * state.dRampFactor;
    if (state.iRampMode == BEZIER_RAMP_SLOWING) {
        // At a factor of 0 no time is left to spend, so the object stands still on its path while
        // bMoving stays set.
        if (state.dRampTime > 0.0)
            state.dRampFactor = std::max(0.0, state.dRampFactor - step / state.dRampTime);
    } else if (state.iRampMode == BEZIER_RAMP_SPEEDING) {
        if (state.dRampTime > 0.0)
            state.dRampFactor += step / state.dRampTime;
        if (state.dRampFactor > 1.0) {
            state.dRampFactor = 1.0;
            state.iRampMode = BEZIER_RAMP_NONE;
        }
    }

    // Nodes passed without spending any time: more than the path has means a
    // loop of nodes that adds no length, which would be walked for ever.
    int idleNodes = 0;
    int nodesPassed = 0;
    double spentAtLastNode = c;
    // One step may finish several segments and nodes. The object is tested each round because an
    // arrival's action can delete it.
    while (object->bActive) {
        if (!PauseLets(&state.bStartPause, &state.dStartPauseTime, &c))
            break;
        if (state.bWaitingAtBlocker) {
            if (state.bStopsAtBlockers)
                break;
            // Kept: after a blocker releases the mover, its stops-at-blockers
            // flag takes the parameter's passes-through-blockers flag.
            state.bWaitingAtBlocker = 0;
            state.bStopsAtBlockers = parameter.bPassesThroughBlockers;
        }
        if (!PauseLets(&state.bNodePause, &state.dNodePauseTime, &c))
            break;
        if (state.dSpeed == 0.0 || c == 0.0)
            break;

        strBezierNode* node = state.pNode;
        const double d = c * state.dSpeed;
        const double segment = SegmentLength(node, state.iAktPointInNode);
        if (segment >= state.dSegmentDistance + d) {
            state.dSegmentDistance += d;
            state.dNodeDistance = std::min(state.dNodeDistance + d, node->length);
            break;
        }
        // Spends only the time needed to reach the segment's end. With a segment of 2, a place at
        // 1.5, speed 10 and 0.08 s left, the remaining 0.5 costs 0.05 s and 0.03 s go on to the
        // next segment.
        const double r = std::clamp(segment - state.dSegmentDistance, 0.0, segment);
        c = std::max(0.0, c - r / state.dSpeed);
        state.dNodeDistance = std::min(state.dNodeDistance + r, node->length);
        state.dSegmentDistance = 0.0;
        ++state.iAktPointInNode;
        state.dSpeed = node->values[0];
        // The speed is worked out again at each segment's end and stays constant in between.
        // Halfway from a node with 4 to one with 8 it becomes 6.
        if (node->pNext)
            state.dSpeed = TowardNext(node->values[0], node->pNext->values[0], NodeShare(state));
        if (state.iAktPointInNode + 1 < node->iNumPoints)
            continue;

        // The node's last segment is behind: on to the next node.
        if (c < spentAtLastNode) {
            spentAtLastNode = c;
            idleNodes = 0;
        } else if (++idleNodes > BezierNodeCount() + 1) {
            break;
        }
        if (++nodesPassed > MAX_NODES_PER_STEP)
            break;
        if (!node->pNext) {
            state.dNodeDistance = 0.0;
            state.iAktPointInNode = 0;
            // An open path tests its laps before the mover returns to the start. With the start
            // counted as arrival 1 and two laps wanted, the first end gives 1 >= 2 and goes on,
            // and the second gives 2 >= 2 and stops.
            if (parameter.iLaps != 0 && state.iArrivals >= parameter.iLaps) {
                state.bMoving = 0;
                break;
            }
            OnBezierNodeReached(object, state.pStartNode);
            continue;
        }
        strBezierNode* next = node->pNext;
        OnBezierNodeReached(object, next);
        // The arrival's action deleted the object, so there is no pose left to work out.
        if (!object->bActive)
            return;
        // On a closed path the return to the start has just been counted, hence the strict
        // comparison: two laps end at arrival 3, where the open path ends at 2.
        if (next == state.pStartNode && parameter.iLaps != 0 && parameter.iLaps < state.iArrivals) {
            state.bMoving = 0;
            break;
        }
    }
    // Also reached when the step ended in a pause or at a blocker, so a waiting object still gets
    // its pose from the path.
    if (object->bActive)
        PoseOnPath(object, state, parameter);
}

void UpdateBezierMovers()
{
    // Movers stand still, with their pauses and ramps, during a menu, an active dialogue phase or
    // loading.
    if (Menu.m_bOn || g_DialogState.bPhaseActive || SaveMgr.m_bLoading)
        return;
    WalkLiveSlots(Engine, true, [](strObject& object) {
        if (!object.bActive || !object.pBezierParameter || !object.pBezierState || !object.pBezierState->bMoving)
            return true;
        strBezierMovingState& state = *object.pBezierState;
        // The state starts from the object's real pose. When the step returns early or the node
        // sets only the position, the transform written back below leaves the rest unchanged.
        GetObjectPosition(&object, &state.vPosition);
        GetObjectOrientation(&object, &state.Orientation);
        MoveObjectOnBezier(&object, Engine.m_FrameTime);
        // The step can fire actions that delete the object, so it is tested again before its
        // transform is written.
        if (object.bActive)
            Engine.SetObjectTransform(&object, &state.vPosition, &state.Orientation, false, true);
        return true;
    });
}

void StartBezierMovers()
{
    WalkLiveSlots(Engine, true, [](strObject& object) {
        if (!object.bActive || !object.pBezierParameter || !object.pBezierParameter->bEnabled)
            return true;
        if (object.pBezierParameter->bStartAtWorldStart) {
            StartObjectBezier(&object);
            return true;
        }
        // An object that is not started here can still be put in its place on the path, provided
        // it already has a state.
        if (!object.pBezierParameter->bPoseAtWorldStart || !object.pBezierState)
            return true;
        strBezierMovingState& state = *object.pBezierState;
        GetObjectPosition(&object, &state.vPosition);
        GetObjectOrientation(&object, &state.Orientation);
        // A step of 0 leaves no time to spend, so the object does not advance but still receives
        // the pose of its place on the path.
        MoveObjectOnBezier(&object, 0.0f);
        if (object.bActive)
            Engine.SetObjectTransform(&object, &state.vPosition, &state.Orientation, false, true);
        return true;
    });
}
