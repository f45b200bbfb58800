// An object's bezier movement: its parameter and state records (taken from
// the movers' pools) and the start of its movement at the start node.
#include "core/objects/ObjectOps.h"

#include "core/actions/BezierMovers.h"
#include "core/console/Console.h"
#include "core/objects/Object.h"

namespace {

// Gives the object both records when it lacks them; false when a pool is empty.
bool TakeBezierRecords(HOBJECT object)
{
    // The state record is taken first. If the parameter pool then turns out empty, the state stays
    // with the object, and a later call asks only for the record still lacking.
    if (!object->pBezierState)
        object->pBezierState = newStrBezierMovingState();
    if (!object->pBezierState)
        return false;
    if (!object->pBezierParameter)
        object->pBezierParameter = newStrBezierMovingParameter();
    return object->pBezierParameter != nullptr;
}

} // namespace

void SetObjectBezierParameter(const strBezierMovingParameter* parameter, HOBJECT object)
{
    if (!parameter || !object || !TakeBezierRecords(object))
        return;
    *object->pBezierParameter = *parameter;
    // The whole-record copy also brings in the caller's bInUse, so the mark is set again after it.
    object->pBezierParameter->bInUse = 1;
}

void GetObjectBezierParameter(HOBJECT object, strBezierMovingParameter* parameter)
{
    if (!object || !parameter)
        return;
    // Without a record only bEnabled is cleared. The caller's other fields keep their old contents
    // and mean nothing then.
    if (object->pBezierParameter)
        *parameter = *object->pBezierParameter;
    else
        parameter->bEnabled = 0;
}

void StartObjectBezier(HOBJECT object)
{
    if (!object)
        return;
    // The result can be ignored because both pointers are tested below, which also covers an empty
    // pool.
    TakeBezierRecords(object);
    const strBezierMovingParameter* parameter = object->pBezierParameter;
    strBezierMovingState* state = object->pBezierState;
    if (!parameter || !state || !parameter->bEnabled)
        return;
    strBezierNode* node = FindBezierNode(parameter->szStartNode);
    if (!node) {
        Console.Print("ERROR with Bezier Moving: Start node doesn't exist!");
        LogStr2("object name: ", object->szName);
        LogStr2("bad node name: ", parameter->szStartNode);
        return;
    }
    // A start node was found, so each field is set afresh and a restart inherits no distance,
    // pause or arrival count from an earlier run. The failed lookup above returns before this
    // point and leaves the state as it was.
    state->bMoving = 1;
    state->pStartNode = node;
    state->pNode = node;
    state->iAktPointInNode = 0;
    state->dSegmentDistance = 0.0;
    state->dNodeDistance = 0.0;
    state->dSpeed = 0.0;
    state->vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
    state->bNodePause = 0;
    state->dNodePauseTime = 0.0;
    state->iArrivals = 0;
    state->bStartPause = 0;
    state->dStartPauseTime = 0.0;
    InitOrientation(&state->Orientation);
    state->qStartRotation = object->Orientation.qRotation;
    // The state holds the inverse of the parameter: passing through blockers gives 0, otherwise 1.
    state->bStopsAtBlockers = parameter->bPassesThroughBlockers ? 0 : 1;
    state->bWaitingAtBlocker = 0;
    // Comes last, so the start node is handled like a reached one with the state already reset and
    // pointing at it.
    OnBezierNodeReached(object, node);
}
