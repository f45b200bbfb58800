/*
 * Hands out mover states and parameters from two fixed pools of MAX_BEZIER records each, and gives
 * parameters their initial values. No path node is ever held: lookup finds nothing, loading just
 * closes the file and reports success, and the update, start and free calls do nothing.
 */
#include "core/BezierMovers.h"

#include "core/Console.h"

namespace {

strBezierMovingState g_BezierStates[MAX_BEZIER];
strBezierMovingParameter g_BezierParameters[MAX_BEZIER];

template <typename Record>
Record* TakeFreeRecord(Record (&pool)[MAX_BEZIER], const char* exceeded)
{
    for (Record& record : pool) {
        if (!record.bInUse) {
            // The wipe must come before the mark: the other way round it would clear bInUse and
            // the same slot would be handed out twice.
            record = Record{};
            record.bInUse = 1;
            return &record;
        }
    }
    Console.Print(exceeded);
    return nullptr;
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
    // The fresh values include bInUse 0, so a reset parameter counts as free for the next
    // newStrBezierMovingParameter call.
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

strBezierNode* FindBezierNode(const char*)
{
    return nullptr;
}

void OnBezierNodeReached(HOBJECT, strBezierNode*) {}

void UpdateBezierMovers() {}

bool LoadBezierNodes(FILE* file)
{
    if (file)
        std::fclose(file);
    return true;
}

// Stand-ins: no path or mover exists, so there is nothing to start or free.
void StartBezierMovers() {}
void ClearBezierWorldByte() {}
void FreeBezierNodes() {}
void ClearBezierEnterValues() {}

bool IsBezierCameraOn() { return false; }
void BezierCameraOff() {}
