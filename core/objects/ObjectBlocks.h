// Blocks an engine object owns besides its record: the physics description,
// the looping sound, the blink settings and the light control. Each is made
// on the heap by the operation that sets it and freed with its object.
#pragma once

#include "audio/SoundMgr.h"

#include <cstdint>

constexpr int OBJECT_PHYSICS_PREFAB = 256;
constexpr int OBJECT_SOUND_FILE = 256;
constexpr int OBJECT_SOUND_VARIABLE = 64;
constexpr int OBJECT_EFFECT_NAME = 64;
constexpr int OBJECT_PENDING_TIE = 64;
constexpr int MAX_LIGHT_CONTROL_NAMES = 32;
constexpr int LIGHT_CONTROL_NAME = 32;

// How the physics world builds the object's body (0 = no moving body).
struct strObjectPhysics {
    int32_t iBodyKind = 0;
    float fMass = 8.0f;
    uint8_t bNotImportant = 0;
    float fFriction = 1.0f;
    char szPrefab[OBJECT_PHYSICS_PREFAB] = {};
};

// A looping sound that plays near the object.
struct strObjectSound {
    HSOUND hSound = nullptr;     // null while not playing
    char szFile[OBJECT_SOUND_FILE] = {};
    float fRange = 0.0f;
    char szVariable[OBJECT_SOUND_VARIABLE] = {};   // world-script variable that must be set; empty: none
    int32_t iLooping = 0;
};

struct strBlinking {
    uint8_t bOn = 0;
    float fValues[6] = {0.0f, 0.0f, 2.0f, 0.0f, 1.0f, 0.0f};
};

struct strLightControl {
    uint8_t bForceLightControl = 0;
    uint8_t bSecondSwitch = 0;
    char szLights[MAX_LIGHT_CONTROL_NAMES][LIGHT_CONTROL_NAME] = {};
};

constexpr int ROAD_FENCE_PARTS = 10;
constexpr int ROAD_FENCE_PART_FILE = 256;
constexpr int ROAD_TEXTURE = 66;

// The fence along an object and the road it lays, as the world file
// describes them (see InitRoadParams for the defaults).
struct strRoadParams {
    uint8_t bLeftFence;
    uint8_t bLeftFlag;
    char szLeftParts[ROAD_FENCE_PARTS][ROAD_FENCE_PART_FILE];
    uint8_t bRightFence;
    uint8_t bRightFlag;
    char szRightParts[ROAD_FENCE_PARTS][ROAD_FENCE_PART_FILE];
    float fFence[2];
    float fFence2[2];
    uint8_t bRoad;
    uint8_t bRoadFlag;
    char szRoadTexture[ROAD_TEXTURE];
    float fRoad[4];
};
