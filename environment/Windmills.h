// Windmills: rotors turning on the world's windmill objects.
//
// Stand-in until the windmills are built (environment and world effects):
// no windmill description is read, so no object is taken. The environment
// subsystem replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

class CWindmillMgr {
public:
    // A finished object is offered; registered when it matches a windmill
    // description.
    static void AddWindmill(HOBJECT object);
    // Game start: the windmill descriptions of "scripts\windmill.txt".
    static void LoadDescriptions();
    static void Update();
    // World leave: the windmills' part objects are deleted.
    static void Clear();
};
