// The effect system: particle effects made from "afx\*.afx" definitions.
//
// Stand-in until the environment and world effects subsystem is built: no
// definition is read and no effect starts; an instance handed to the system
// is freed by RemoveEffect. The environment subsystem replaces this unit.
#pragma once

#include "core/ObjectHandle.h"
#include "core/Orientation.h"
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
};

extern CFX& FX;
