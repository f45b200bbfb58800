/*
 * Works on the shared action context: the scripted camera's values, a pair of ambient sounds, and
 * the named targets of the direction pointer and explosives. StartActionCamera copies an object's
 * camera settings into the context; UpdateActionCamera then moves towards them while the engine's
 * scripted camera is on, and restores the configured field of view once it goes off. Targets are
 * kept as a name and an object handle, and ForgetActionTarget clears both for a given object.
 */
#include "core/actions/ActionContext.h"

#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "render/frame/Camera.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float AMBIENT_SOUND_RANGE = 480.0f;

HOBJECT FindActiveObject(const char* name)
{
    return Engine.FindObjectByName(name, false, false);
}

void CopyTargetName(char* to, const char* name)
{
    // strncpy adds no terminator when the name fills the count, so the last byte is set by hand.
    // Longer names are cut.
    std::strncpy(to, name, ACTION_TARGET_NAME - 1);
    to[ACTION_TARGET_NAME - 1] = 0;
}

} // namespace

namespace {

// Moves value towards target by rate x time, never past it; a rate of 0
// jumps to the target.
float StepTowards(float value, float target, float rate, float time)
{
    if (rate == 0.0f)
        return target;
    // The rate's sign is dropped because comparing value and target gives the direction. From 1.0
    // to 2.0 at rate 0.5, a 0.1 s frame gives 1.05; from 1.98 it gives exactly 2.0.
    const float step = std::fabs(rate) * time;
    if (value < target)
        return value + step < target ? value + step : target;
    return value - step > target ? value - step : target;
}

void SetCurrentFov(float fov)
{
    // The setting and the camera factor change together, before the projection matrix is rebuilt.
    g_Settings.CurrentFOV = fov;
    g_Camera.fFovFactor = fov;
    UpdateProjectionMatrix();
}

} // namespace

void StartActionCamera(HOBJECT object, strActionContext* context)
{
    if (!object || !context || !object->pAction || !object->pAction->CameraPositioning.bOn)
        return;
    // The settings are copied, so the running camera does not depend on the object's record, which
    // may be changed or freed meanwhile.
    context->CameraPositioning = object->pAction->CameraPositioning;
    // Starts from the configured field of view, wherever an earlier camera move left it.
    SetCurrentFov(g_Settings.FOV);
    context->bCameraActive = 1;
}

void UpdateActionCamera()
{
    strActionContext& context = g_ActionContext;
    if (!Engine.m_bScriptedCamera) {
        // Clearing bCameraActive makes this restore run once; later frames without a scripted
        // camera leave the field of view alone.
        if (context.bCameraActive) {
            SetCurrentFov(g_Settings.FOV);
            context.fCameraValue = 0.0f;
            context.bCameraActive = 0;
            context.CameraPositioning.bMotionBlur = 0;
        }
        return;
    }
    const float time = Engine.m_FrameTime;
    const float* values = context.CameraPositioning.fValues;
    context.fCameraValue = StepTowards(context.fCameraValue, values[CAMERA_ANIMATED_TARGET],
                                       values[CAMERA_ANIMATED_RATE], time);
    const float fov = StepTowards(g_Settings.CurrentFOV, values[CAMERA_FOV_TARGET], values[CAMERA_FOV_RATE], time);
    // StepTowards lands exactly on its target, so this comparison becomes equal on arrival and the
    // projection is no longer rebuilt every frame.
    if (fov != g_Settings.CurrentFOV)
        SetCurrentFov(fov);
}

void ResetActionContextForWorld()
{
    strActionContext& context = g_ActionContext;
    context.hShakeScreen = nullptr;
    context.bDirectionPointerActive = 0;
    context.vDirectionPointer = {};
    context.szDirectionPointer[0] = 0;
    context.hDirectionPointer = nullptr;
    context.fCameraValue = 0.0f;
    context.bCameraActive = 0;
    context.hAmbientSound[0] = nullptr;
    context.hAmbientSound[1] = nullptr;
    context.fVisibilityTimer = 0.0f;
    context.iMovingBodies = 0;
    context.fActionTimer = 0.0f;
}

void SetAmbientSound(strActionContext* context, const char* file)
{
    if (!context)
        return;
    // Iterating by reference lets the null reach the context's own slots. The old pair ends before
    // the new one starts, so ambient sounds do not pile up.
    for (HSOUND& sound : context->hAmbientSound) {
        if (sound) {
            SoundMgr.StopSound(sound);
            SoundMgr.DeleteSound(sound);
        }
        sound = nullptr;
    }
    const vm::Float3 camera = g_Camera.vPosition;
    // The offsets follow the world axes, not the view direction. A camera at (100, 0, 0) puts the
    // sounds at (20, 0, 0) and (160, 0, 24).
    const vm::Float3 left{camera.x - 80.0f, camera.y, camera.z};
    const vm::Float3 right{camera.x + 60.0f, camera.y, camera.z + 24.0f};
    context->hAmbientSound[0] = SoundMgr.StartSound3D(&left, file, AMBIENT_SOUND_RANGE, 1, 0);
    context->hAmbientSound[1] = SoundMgr.StartSound3D(&right, file, AMBIENT_SOUND_RANGE, 1, 0);
    context->fAmbientTimer = AMBIENT_TIMER_PERIOD;
}

namespace {

// The texts of one kind of target.
struct strTargetTexts {
    const char* setting;
    const char* notFound;
    const char* found;
};

// Finds the named object for a target; a missing one clears the target's
// object but keeps its stored name.
void SetActionTarget(const char* name, const strTargetTexts& texts, char* storedName, HOBJECT* target)
{
    if (g_Settings.Debug)
        LogStr2(texts.setting, name);
    *target = FindActiveObject(name);
    // The handle is already null here, so callers can tell failure from the target alone.
    if (!*target) {
        if (g_Settings.Debug)
            Console.Print(texts.notFound);
        return;
    }
    if (g_Settings.Debug)
        Console.Print(texts.found);
    CopyTargetName(storedName, name);
}

} // namespace

void SetDirectionPointerTarget(strActionContext* context, const char* name)
{
    // An empty name or one beginning with an asterisk leaves the current pointer as it is.
    if (!context || !name || !name[0] || name[0] == '*')
        return;
    SetActionTarget(name,
                    {"Setting direction pointer to ", "Object not found, resetting direction pointer.",
                     "Object found and set as target."},
                    context->szDirectionPointer, &context->hDirectionPointer);
    // Active while it has its object: a missing object resets the pointer
    // (an active pointer without an object would show a stale position).
    context->bDirectionPointerActive = context->hDirectionPointer ? 1 : 0;
}

void SetExplosiveTarget(strActionContext* context, const char* name)
{
    if (!context || !name || !name[0])
        return;
    SetActionTarget(name,
                    {"Setting explosive target to ", "Object not found, resetting explosive target.",
                     "Object found and set as explosive target."},
                    context->szExplosiveTarget, &context->hExplosiveTarget);
}

bool LoadDirectionPointerTarget(FILE* file)
{
    strActionContext& context = g_ActionContext;
    context.hShakeScreen = nullptr;
    // The stored length is checked against the 64-character name: a longer
    // one refuses the saved game instead of overrunning the name.
    const bool read = ReadString(file, context.szDirectionPointer, ACTION_TARGET_NAME);
    // The file gives only a name, so the handle is looked up afresh; the world's objects must
    // already exist. A failed read or an unknown name switches the pointer off, but only the
    // failed read returns false.
    context.hDirectionPointer = read ? FindActiveObject(context.szDirectionPointer) : nullptr;
    context.bDirectionPointerActive = context.hDirectionPointer ? 1 : 0;
    return read;
}

void ForgetActionTarget(strActionContext* context, HOBJECT object)
{
    if (!context || !object)
        return;
    // Both targets are tested separately, since one object can be the pointer's and the
    // explosive's target at once.
    if (context->hDirectionPointer == object) {
        context->bDirectionPointerActive = 0;
        context->hDirectionPointer = nullptr;
        context->szDirectionPointer[0] = 0;
    }
    if (context->hExplosiveTarget == object) {
        context->hExplosiveTarget = nullptr;
        context->szExplosiveTarget[0] = 0;
    }
}

void DeleteSector(int32_t sector)
{
    // Deletes during the walk over m_hObjects, which relies on DeleteObject leaving the other
    // entries in place. Inactive entries are skipped even if their sector number matches.
    for (strObject& object : Engine.m_hObjects)
        if (object.bActive && object.bSector == sector)
            Engine.DeleteObject(&object);
}
