// The effect system: particle effects made from "afx\*.afx" definitions.
//
// Stand-in until the environment and world effects subsystem is built: no
// definition is read and no effect starts; an instance handed to the system
// is freed by RemoveEffect. The environment subsystem replaces this unit.
#pragma once

#include "core/base/Orientation.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

// A running effect. The fields here are those its owner object writes.
struct strFXInstance {
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    vm::Float3 vEmitPosition{0.0f, 0.0f, 0.0f};
    strOrientation Orientation;
    uint8_t bFollowObject = 0;         // follows its owner object's orientation
    HOBJECT hOwner = nullptr;
    uint8_t bOrientationChanged = 0;
    uint8_t bOn = 1;
    float fBlink = 0.0f;
};

// An effect definition. The fields here are those an object's attached
// effect reads: two switches that turn the definition's two direction vectors
// into the owner object's frame, and whether the effect follows its object.
struct strFXDefinition {
    uint8_t bOrientWithObject = 0;
    uint8_t bOrientWithObject2 = 0;
    vm::Float3 vDirection{0.0f, 0.0f, 0.0f};
    vm::Float3 vDirection2{0.0f, 0.0f, 0.0f};
    uint8_t bFollowObject = 0;
};

class CFX {
public:
    CFX();
    virtual ~CFX();
    CFX(const CFX&) = delete;
    CFX& operator=(const CFX&) = delete;

    // Starts the named effect at a world point; null when there is no such
    // effect (none is read yet, so always null).
    strFXInstance* CreateEffect(const char* name, const vm::Float3* position);
    // Ends the effect and frees the instance. Null: nothing.
    void RemoveEffect(strFXInstance* instance);
    // The definition of the named effect, or null (none is read yet).
    const strFXDefinition* FindDef(const char* name);
    // Starts an effect from a definition at a world point; null when none
    // starts (always, until effects exist).
    strFXInstance* AddEffect(const strFXDefinition* definition, const vm::Float3* position);
    // The per-frame update of every running effect.
    void Update();
    // World set-up and clean-up of the effect buffers and instances.
    void OnEnterWorld();
    void RemoveAllEffects();
    void ReleaseSparkBuffers();
    void ReleaseSpriteBuffers();
    void ReleaseDistortionNormals();
    // First in every frame: fills the sprite buffers of the running effects
    // and draws them (none runs yet).
    void RenderSprites();
    // The effects' heat distortion over the lit scene (stand-in: none until
    // the effect system draws it).
    void RenderDistortion();

    // Effects drawn this frame (the light inspection shows it); none are
    // drawn until effects exist.
    int32_t m_NumRendered = 0;
};

extern CFX& FX;
