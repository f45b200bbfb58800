// The action context: the one record that object actions run with, and the
// engine's per-frame timers and ambient sounds kept in it.
//
// Stand-in until the object actions are built (engine core): only the fields
// the engine update reads and writes, and an action camera that never runs.
// The object-actions unit replaces this one.
#pragma once

#include "audio/SoundMgr.h"
#include "core/ObjectHandle.h"

#include <cstdint>

constexpr float ACTION_TIMER_PERIOD = 0.6f;
constexpr float VISIBILITY_TIMER_PERIOD = 0.3f;
constexpr float AMBIENT_TIMER_PERIOD = 1.0f;

struct strActionContext {
    float fActionTimer = 0.0f;        // restarts at 0.6 s when it runs out
    float fVisibilityTimer = 0.0f;    // restarts at 0.3 s; then the visibility is refreshed
    HSOUND hAmbientSound[2] = {};     // left and right copies of the ambient sound
    float fAmbientTimer = 0.0f;       // the ambient sounds follow the camera once a second
    uint8_t bVisibilityRefresh = 0;   // recompute every object's visibility this frame
    uint8_t bWorldStarted = 0;        // the world's start-up has run its "level_start" action
    int32_t iMovingBodies = 0;        // finished meshes whose body is not a static collision body
};

extern strActionContext& g_ActionContext;

// The action camera's per-frame field-of-view animation (engine camera).
void UpdateActionCamera();
// World entry: the context's per-world targets and camera state start again.
void ResetActionContextForWorld();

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
// Frees the object's action record.
void FreeObjectAction(HOBJECT object);
