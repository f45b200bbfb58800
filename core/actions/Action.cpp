/*
 * Manages the action record that an object owns through pAction: setting defaults, copying it in
 * and out, freeing it and deciding whether it may run. A null pAction means the object has no
 * action. SetObjectAction copies the caller's record, so the caller keeps ownership of its own.
 */
#include "core/actions/Action.h"

#include "core/actions/ActionContext.h"
#include "core/objects/Object.h"
#include "world/GameAI.h"

#include <cstring>

strCameraPositioning DefaultCameraPositioning()
{
    strCameraPositioning camera{};
    const float values[CAMERA_POSITIONING_VALUES] = {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 6.0f};
    std::memcpy(camera.fValues, values, sizeof(values));
    return camera;
}

strAction* InitAction(strAction* action)
{
    if (!action)
        return nullptr;
    // Must come before ResetAction, which carries the camera positioning over from the record as
    // it finds it.
    action->CameraPositioning = DefaultCameraPositioning();
    ResetAction(action);
    return action;
}

void ResetAction(strAction* action)
{
    if (!action)
        return;
    const strCameraPositioning camera = action->CameraPositioning;
    // Clearing by bytes works because the record holds only plain values and arrays; a member with
    // a constructor would break it. Fields not set below stay zero.
    std::memset(static_cast<void*>(action), 0, sizeof(*action));
    action->CameraPositioning = camera;

    action->iRespawnCount = 1;
    std::strcpy(action->szRespawnPhase0, "estimate");
    std::strcpy(action->szRespawnPhase1, "estimate");
    action->iDoor[1] = 1;
    action->fDoor[0] = 80.0f;
    action->fDoor[1] = 80.0f;
    action->fKnobGeneral[0] = 45.0f;
    action->fKnobGeneral[1] = 45.0f;
    std::strcpy(action->szShootWeapon, "ColtM4");
    action->iShootValues[0] = 10;
    action->iShootValues[1] = 5;
    const float constantShake[6] = {0.3f, 0.1f, 0.1f, 0.2f, 0.3f, 1.0f};
    std::memcpy(action->fConstantShakeParams, constantShake, sizeof(constantShake));
    const float shortShake[8] = {20.0f, 1.0f, 12.0f, 1.4f, 8.0f, 1.4f, 640.0f, 4.0f};
    std::memcpy(action->fShortShakeParams, shortShake, sizeof(shortShake));
    std::strcpy(action->szCharacterRunsToAnimation, "idzie");
    action->fAmbientSoundVolume = 1.0f;
    action->fFades[0] = 1.0f;
    action->fFades[1] = 1.0f;
    action->fMouseInertia = 0.3f;
    action->fCountdownTime = 60.0f;
}

void GetObjectAction(HOBJECT object, strAction* action)
{
    if (!action)
        return;
    // The caller gets its own copy, so edits reach the object only through SetObjectAction.
    if (object && object->pAction)
        *action = *object->pAction;
    else
        InitAction(action);
}

void SetObjectAction(HOBJECT object, const strAction* action)
{
    if (!object)
        return;
    if (!action || !action->iEnabled) {
        FreeObjectAction(object);
        return;
    }
    // An existing record is overwritten in place, so its address stays the same while the action
    // stays enabled.
    if (!object->pAction)
        object->pAction = InitAction(new strAction);
    *object->pAction = *action;
}

void FreeObjectAction(HOBJECT object)
{
    if (!object)
        return;
    delete object->pAction;
    object->pAction = nullptr;
}

bool HasEnabledAction(const strObject* object)
{
    return object && object->pAction && object->pAction->iEnabled;
}

int32_t CheckObjectAction(HOBJECT object)
{
    if (!HasEnabledAction(object))
        return 0;
    const strAction& action = *object->pAction;
    // Lasting obstacles come first and give 0: the player may not use it, or it runs once and
    // already has.
    if (!action.iPlayerCanUse || (action.iGeneral2[1] && object->bRanOnce))
        return 0;
    // With a wait of 5 seconds, fActionTime 3 gives 2, while 5 goes on to the next test. A wait of
    // 0 skips this check.
    if (action.fNextRunAfter > 0.0f && action.fNextRunAfter > object->fActionTime)
        return 2;
    // An empty variable name counts as a condition that is met, so an action naming neither
    // variable depends on bActionRan alone.
    if (!object->bActionRan && (!action.szIfSet[0] || GameAI::IsVariableSet(action.szIfSet)) &&
        (!action.szIfNotSet[0] || !GameAI::IsVariableSet(action.szIfNotSet)))
        return 1;
    return action.bHideIconIfInvalid ? 0 : 2;
}

bool GetActionFinishInfo(HOBJECT object, strActionFinishInfo* info)
{
    if (!object || !object->pAction || !info)
        return false;
    // Success only means that a record exists; iEnabled is passed on for the caller to test.
    const strAction& action = *object->pAction;
    info->iEnabled = action.iEnabled;
    info->iLadder = action.iLadder;
    info->szSoundActivate = action.szSoundActivate;
    info->szSoundDeactivate = action.szSoundDeactivate;
    info->szAmbientSound = action.szAmbientSound;
    for (int i = 0; i < 3; ++i)
        info->szVoices[i] = action.szVoices[i];
    return true;
}
