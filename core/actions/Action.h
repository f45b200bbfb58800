// The action record of a world object: under which conditions the object's
// action may run and what it does when it runs. The world file's action
// keywords fill it (world/WorldActionKeywords.cpp); the engine runs it
// (core/actions/ActionRun.cpp). Many fields describe characters, weapons, respawns
// and dialogue actors that this game has not: the world file gives them and
// the object carries them, but nothing reads them.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

constexpr int ACTION_NAME = 32;
constexpr int ACTION_LONG_NAME = 64;
constexpr int ACTION_WORLD_NAME = 128;
constexpr int ACTION_FILE = 256;
constexpr int ACTION_SECTORS = 32;
constexpr int CAMERA_POSITIONING_VALUES = 6;

// The action camera's settings: on, the target field of view and its rate
// per second, a value, the target of an animated value and its rate, a
// value, a flag and the motion blur.
struct strCameraPositioning {
    uint8_t bOn;
    float fValues[CAMERA_POSITIONING_VALUES];
    uint8_t bFlag;
    uint8_t bMotionBlur;
};
// Defaults: off, (1.0, 0.0, 1.0, 0.0, 0.0, 6.0), flag and blur 0.
strCameraPositioning DefaultCameraPositioning();

struct strAction {
    int32_t iEnabled;                     // "action_general_opt" w1
    int32_t iPlayerCanUse;                // "action_general_opt" w2: the player may use it
    int32_t iPartnerCanUse;
    char szIfSet[ACTION_NAME];            // world-script variable that must be set
    char szDefaultSet[ACTION_NAME];
    char szDefaultUnset[ACTION_NAME];
    char szDestSet[ACTION_NAME];
    char szDestUnset[ACTION_NAME];
    char szSoundActivate[ACTION_FILE];
    char szSoundDeactivate[ACTION_FILE];
    float fSoundRange;
    int32_t iCameraPositionMesh;
    char szCameraPositionMesh[ACTION_NAME];
    float fMoving[5];
    float fRotation[4];
    char szGiveActionTo[ACTION_NAME];     // hand-over to this object
    float fGiveActionDelay;
    int32_t iSwitchMovingOnAction;
    int32_t iCanBeHeldUp;
    char szTargetName[ACTION_NAME];
    char szSetIfPickedUp[ACTION_NAME];
    char szSetIfOnTarget[ACTION_NAME];
    int32_t iGeneral2[2];                 // [1]: runs only once
    char szRespawnCharacter[ACTION_NAME];
    int32_t iRespawnCount;                // "action_respawn_params" w2, truncated
    float fRespawnTime;                   // "action_respawn_params" w1
    char szRespawnPhase0[ACTION_NAME];
    char szRespawnPhase1[ACTION_NAME];
    char szRespawnDoNotIf[ACTION_NAME];
    char szRespawnActionAfterLast[ACTION_NAME];
    int32_t iGeneral3[3];
    float fTakeHealthAway;
    char szKillObject[ACTION_NAME];
    char szPushObject[ACTION_NAME];
    float fPushForce;
    int32_t iSwitchLight;
    float fKillDelay;
    char szSetPhaseFor[ACTION_NAME];
    char szPhaseName[ACTION_NAME];
    int32_t iTeleportPlayerHere;
    char szAllowPassingBlockers[ACTION_NAME];
    char szForbidPassingBlockers[ACTION_NAME];
    char szIfNotSet[ACTION_NAME];         // world-script variable that must not be set
    char szActivateAIAction[ACTION_NAME];
    char szPlayMusic[ACTION_WORLD_NAME];
    float fRotationAcceleration;
    char szStartWorld[ACTION_WORLD_NAME];
    char szRunScript[ACTION_FILE];
    char szConsolePrint[ACTION_FILE];
    int32_t iDoor[2];
    float fDoor[3];
    int32_t iKnobGeneral;
    char szKnobObject[ACTION_NAME];
    char szKnobSocket[ACTION_NAME];
    float fKnobGeneral[2];
    int32_t iEnemyCanOpenDoor;
    char szDefaultSetFx[ACTION_NAME];
    char szDefaultUnsetFx[ACTION_NAME];
    int32_t iShootGeneral;
    char szShootTarget[ACTION_NAME];
    char szShootWeapon[ACTION_NAME];
    int32_t iShootValues[2];
    char szDefaultSetAnimation[ACTION_NAME];
    char szDestinationSetAnimation[ACTION_NAME];
    int32_t iLadder;
    char szTeleportCharacterHere[ACTION_LONG_NAME];
    char szSetAnimForObject[ACTION_LONG_NAME];
    char szSetAnimForAnimation[ACTION_LONG_NAME];
    char szMoveOnBezierObject[ACTION_LONG_NAME];
    char szMoveOnBezierNode[ACTION_LONG_NAME];
    char szVoices[3][ACTION_LONG_NAME];   // hero 0, hero 1, other
    int32_t iSwitchBlinking;
    strCameraPositioning CameraPositioning;
    char szKillCharacter[ACTION_LONG_NAME];
    char szTeleportObjectHere[ACTION_LONG_NAME];
    int32_t iTeleportWithMyRotation;
    int32_t iDefaultAnimationLoop;
    int32_t iDestinationAnimationLoop;
    int32_t iMoveOnBezierLoop;
    char szVoiceEnemy[ACTION_LONG_NAME];
    uint8_t bHideIconIfInvalid;
    uint8_t bMultiCheckPoint;
    uint8_t bActionOnLook;
    uint8_t bShakeScreen;
    uint8_t bConstantShakeScreen;
    float fConstantShakeParams[6];
    float fConstantShakeRange;
    uint8_t bShortShakeScreen;
    float fShortShakeParams[8];
    float fFarZ;
    uint8_t bRenderStates[8];
    uint8_t bSetFxTieToMe;
    uint8_t bUnsetFxTieToMe;
    char szCharacterRunsTo[ACTION_LONG_NAME];
    char szCharacterRunsToTarget[ACTION_LONG_NAME];
    char szCharacterUsesBezier[ACTION_LONG_NAME];
    char szCharacterPhaseOnTarget[ACTION_LONG_NAME];
    char szCharacterRunsToAnimation[ACTION_LONG_NAME];
    char szMoveCameraToObject[ACTION_LONG_NAME];
    float fMoveCameraToObjectTime;
    int32_t iShowSectors[ACTION_SECTORS];
    int32_t iHideSectors[ACTION_SECTORS];
    uint8_t bUseRenderParams;
    uint8_t bCrouchingTeleport;
    uint8_t bRespawnObeAfterDeath;
    uint8_t bPeacefulMode;
    uint8_t bCombatMode;
    float fGlobalTimeSpeed;
    uint8_t bRespawnForbidObeAfterDeath;
    char szCameraLookFromObject[ACTION_LONG_NAME];
    char szCameraLookFromSocket[ACTION_LONG_NAME];
    float fCameraLookFromTime;
    uint8_t bLoopAnimFor;
    char szAmbientSound[ACTION_FILE];
    float fAmbientSoundVolume;
    char szRespawnOnAlertAction[ACTION_LONG_NAME];
    char szRespawnEnemyType[ACTION_LONG_NAME];
    int32_t iRespawnNumEnemies;
    uint8_t bAllowSprint;
    uint8_t bForbidSprint;
    float fNextRunAfter;                  // seconds since the last run before it may run again
    char szStartHeroDialogue[ACTION_LONG_NAME];
    char szStartDialogue0[ACTION_LONG_NAME];
    char szDialogueActors[3][ACTION_LONG_NAME];
    uint8_t bHighJumpOn;
    uint8_t bHighJumpOff;
    uint8_t bAllowJumping;
    uint8_t bForbidJumping;
    uint8_t bCameraLookFromCharacter;
    uint8_t bRespawnFirstModelOnly;
    char szRespawnForceWeapon[ACTION_LONG_NAME];
    uint8_t bRespawnCanThrowGrenades;
    int32_t iRespawnAgressionMode;
    uint8_t bMovementRadiusOn;
    uint8_t bMovementRadiusOff;
    float fMovementRadius;
    uint8_t bPanoramicScreenOn;
    uint8_t bPanoramicScreenOff;
    uint8_t bBezierWalkOn;
    char szBezierToWalkOn[ACTION_LONG_NAME];
    uint8_t bBezierWalkOff;
    uint8_t bLookAtOn;
    char szObjectToLookAt[ACTION_LONG_NAME];
    uint8_t bLookAtOff;
    float fLookAtAngle;
    uint8_t bBwPostprocessOn;
    uint8_t bBwPostprocessOff;
    char szBwPostprocessObject[ACTION_LONG_NAME];
    char szBwPostprocessCharacter[ACTION_LONG_NAME];
    int32_t iDeleteSector;
    float fFovMultiplier;
    uint8_t bCheckpoint;
    char szAfterPickup[ACTION_LONG_NAME];
    uint8_t bRespawnShootsOnlyAbove;
    uint8_t bFades[2];
    float fFades[2];
    uint8_t bMotionBlur[2];
    uint8_t bMouseInertia;                // the player's inertia := fMouseInertia
    float fMouseInertia;
    uint8_t bMouseInertiaOff;             // the player's inertia := 0
    uint8_t bMonochromaticOn;
    uint8_t bMonochromaticOff;
    uint8_t bFullAmmo;
    uint8_t bEndGame;
    uint8_t bRespawnRagdoll;
    uint8_t bRespawnForbidHat;
    uint8_t bBezierWalkRunning;
    uint8_t bCountdownOn;
    float fCountdownTime;
    char szCountdownAction[ACTION_LONG_NAME];
    uint8_t bCountdownOff;
    char szRespawnForceSkinmesh[ACTION_FILE];
    uint8_t bGameFail;
    uint8_t bFlyHeli;
};

// The defaults of every field (the camera positioning included).
strAction* InitAction(strAction* action);
// Every field but the camera positioning back to its default.
void ResetAction(strAction* action);

// A copy of the object's record; the defaults when it has none.
void GetObjectAction(HOBJECT object, strAction* action);
// Stores the record into the object (making the object's record when it has
// none), or frees the object's record when the enabled field is 0.
void SetObjectAction(HOBJECT object, const strAction* action);
// Frees the object's record (object deletion).
void FreeObjectAction(HOBJECT object);
// True when the object has a record whose enabled field is not 0.
bool HasEnabledAction(const strObject* object);

// May the object's action run now? 0: it has no usable action; 1: it would
// run now; 2: not now.
int32_t CheckObjectAction(HOBJECT object);
