#include "core/ActionContext.h"

#include "core/Engine.h"

// No action starts the action camera yet, so there is nothing to animate.
void UpdateActionCamera() {}

// Stand-in: the context has no per-world targets or camera state yet.
void ResetActionContextForWorld() {}

// Stand-ins until the action record is defined by the world-file action
// keywords: only its first word, the enabled field, is known here; the other
// fields read as not given.
bool GetActionFinishInfo(HOBJECT object, strActionFinishInfo* info)
{
    if (!object || !object->pAction || !info)
        return false;
    *info = strActionFinishInfo{};
    info->iEnabled = *reinterpret_cast<const int32_t*>(object->pAction);
    return true;
}

// Nothing allocates a record before the action unit exists; the pointer is
// only forgotten.
void FreeObjectAction(HOBJECT object)
{
    if (object)
        object->pAction = nullptr;
}

// Stand-in: no object carries an action yet, so there is nothing to run.
void EEngine::RunAction(strActionContext*, HOBJECT, bool) {}
