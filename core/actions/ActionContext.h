// The action context: the one record that object actions run with, and the
// engine's per-frame timers, ambient sounds and targets kept in it.
#pragma once

#include "audio/SoundMgr.h"
#include "core/actions/Action.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

constexpr float ACTION_TIMER_PERIOD = 0.6f;
constexpr float VISIBILITY_TIMER_PERIOD = 0.3f;
constexpr float AMBIENT_TIMER_PERIOD = 1.0f;
constexpr int ACTION_TARGET_NAME = 64;

struct strActionContext {
    int32_t iMovingBodies = 0;        // finished meshes whose body is not a static collision body
    float fActionTimer = 0.0f;        // restarts at 0.6 s when it runs out
    float fFrameTime = 0.0f;          // the engine's frame time
    float fVisibilityTimer = 0.0f;    // restarts at 0.3 s; then the visibility is refreshed
    HOBJECT hShakeScreen = nullptr;   // the last object whose action shook the screen
    HSOUND hAmbientSound[2] = {};     // left and right copies of the ambient sound
    float fAmbientTimer = 0.0f;       // the ambient sounds follow the camera once a second
    // The action camera: the settings of the action that started it, the
    // animated value and whether it runs.
    strCameraPositioning CameraPositioning = DefaultCameraPositioning();
    float fCameraValue = 0.0f;
    uint8_t bCameraActive = 0;
    uint8_t bVisibilityRefresh = 0;   // recompute every object's visibility this frame
    // The HUD's direction pointer: shown while its active byte is set, at
    // its object when one is set, otherwise at its fixed position (a point
    // the tablet's map places, with an empty name and no object).
    uint8_t bDirectionPointerActive = 0;
    vm::Float3 vDirectionPointer{};
    char szDirectionPointer[ACTION_TARGET_NAME] = {};   // the object the HUD's pointer shows
    HOBJECT hDirectionPointer = nullptr;
    char szExplosiveTarget[ACTION_TARGET_NAME] = {};
    HOBJECT hExplosiveTarget = nullptr;
    uint8_t bWorldStarted = 0;        // the world's start-up has run its "level_start" action
};

extern strActionContext& g_ActionContext;

// The action camera's values in its settings (strCameraPositioning::fValues).
constexpr int CAMERA_FOV_TARGET = 0;
constexpr int CAMERA_FOV_RATE = 1;
constexpr int CAMERA_ANIMATED_TARGET = 3;
constexpr int CAMERA_ANIMATED_RATE = 4;

// Starts the action camera from the object's action when its camera
// positioning is on: the settings are copied into the context and the field
// of view starts from the configured one.
void StartActionCamera(HOBJECT object, strActionContext* context);
// The action camera's per-frame field-of-view animation: while the camera is
// scripted the field of view and the animated value move towards their
// targets; in the first frame it is not, both return.
void UpdateActionCamera();
// World entry: the shake-screen object, the direction pointer, the camera
// animation, the ambient sound handles, the visibility timer, the body count
// and the action timer start again.
void ResetActionContextForWorld();

// Both ambient sounds are replaced by two looping copies of the file near
// the camera (the object pass moves them with it).
void SetAmbientSound(strActionContext* context, const char* file);
// The HUD's direction pointer shows the named object and is active (an empty
// name or one beginning with '*' changes nothing; a missing object clears the
// target and the active byte but keeps the name).
void SetDirectionPointerTarget(strActionContext* context, const char* name);
void SetExplosiveTarget(strActionContext* context, const char* name);
// The saved game's direction-pointer name (an int32 length and the
// characters); false, with the name empty, for a length outside 0-63 or a
// short read. The pointer is active when the named object is found.
bool LoadDirectionPointerTarget(FILE* file);
// A deleted object stops being the direction-pointer (which goes inactive)
// or explosive target.
void ForgetActionTarget(strActionContext* context, HOBJECT object);
// Deletes every active object of the sector.
void DeleteSector(int32_t sector);

// What finishing an object (FinalizeObject) reads of its action record: the
// enabled field, the ladder field, the three sound files and the three voice
// keys. The texts point into the record; empty when not given.
struct strActionFinishInfo {
    int32_t iEnabled = 0;
    int32_t iLadder = 0;
    const char* szSoundActivate = "";
    const char* szSoundDeactivate = "";
    const char* szAmbientSound = "";
    const char* szVoices[3] = {"", "", ""};
};
// False for an object without an action record.
bool GetActionFinishInfo(HOBJECT object, strActionFinishInfo* info);
