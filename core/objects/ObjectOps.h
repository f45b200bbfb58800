// Operations on engine objects besides their transforms (Object.h): flags,
// light range and cone, the owned blocks (physics description, road, sound,
// blinking, light control, attached effect, bezier movement), skinned-mesh
// animation and sockets. Ties to another object's socket are EEngine's
// (Engine.h). Every operation ignores a null object; where noted, inactive
// objects and objects of the wrong kind too. Main thread only.
#pragma once

#include "core/base/Orientation.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

struct strObjectPhysics;
struct strRoadParams;
struct strBlinking;
struct strLightControl;
struct strBezierMovingParameter;
class EEngine;

// Copies the position of any kind of object.
void GetObjectPosition(HOBJECT object, vm::Float3* position);
// Meshes, projectors, sprites and skinned meshes; a light leaves *orientation as it was.
void GetObjectOrientation(HOBJECT object, strOrientation* orientation);

// flags := (flags without the mask bits) | (value & mask); the visible byte
// follows bit 0; a mesh that gains bit 0x4 gets its matrices rebuilt.
void SetObjectFlags(uint32_t value, HOBJECT object, uint32_t mask);
// Lights and projectors: radius / cone, then the matrices.
void SetLightRange(HOBJECT object, float range);
void SetProjectorCone(HOBJECT object, float angle);

// Meshes only (else 0). Null frees the description; otherwise the object keeps
// a copy and, once the world has started, gets its body.
int SetObjectPhysics(HOBJECT object, const strObjectPhysics* physics);
void RemoveObjectPhysics(HOBJECT object);
// Pushes an active mesh's body (made first when it has none).
void PutForceToObject(HOBJECT object, const vm::Float3* force);

// Active objects: the object keeps a copy of the road (null does nothing).
void SetObjectRoad(const strRoadParams* road, HOBJECT object);
// The fence and road defaults.
void InitRoadParams(strRoadParams* road);

// An empty or null file removes the sound. The variable (may be null) names a
// world-script variable that must be set for the sound to play.
void SetObjectSound(HOBJECT object, const char* file, float range, const char* variable);
// Without a sound: empty texts and range 0. fileOut holds OBJECT_SOUND_FILE
// characters, variableOut (may be null) OBJECT_SOUND_VARIABLE.
void GetObjectSound(HOBJECT object, char* fileOut, char* variableOut, float* range);
// The per-frame update of the object's looping sound (object pass).
void UpdateObjectSound(HOBJECT object);

// Active objects: null removes the blinking, else the object keeps a copy.
void SetObjectBlinking(const strBlinking* blinking, HOBJECT object);

// Not for lights and projectors: kept only while its first switch is set.
void SetObjectLightControl(const strLightControl* control, HOBJECT object);
// The object's block, or a zeroed one.
void GetObjectLightControl(strLightControl* control, HOBJECT object);

// Names the object's effect (null or empty removes it) and attaches it once
// the world is ready.
void SetObjectFx(const char* effectName, HOBJECT object);

// Skinned meshes.
void SetObjectAnimTime(HOBJECT object, float time);
bool PlayObjectAnimation(HOBJECT object, const char* animation, int mode, float speed);
bool IsObjectAnimationDone(HOBJECT object);

// A mesh's socket (with the object's own orientation) or a skinned mesh's
// bone socket; false for other kinds or a missing socket. orientation may be null.
bool GetObjectSocket(HOBJECT object, const char* socket, vm::Float3* position, strOrientation* orientation);

// Bezier movement of an object.
void SetObjectBezierParameter(const strBezierMovingParameter* parameter, HOBJECT object);
void GetObjectBezierParameter(HOBJECT object, strBezierMovingParameter* parameter);
void StartObjectBezier(HOBJECT object);

// The fruit surface shown in a pallet box, after its contents changed.
void UpdatePalletBoxContents(HOBJECT object);
// Deletes the box's surface object, if it has one (the box's own engine).
void DeletePalletSurface(EEngine& engine, HOBJECT box);
