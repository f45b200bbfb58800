// Lamps: at night the scenery lights up. Objects whose mesh file is named by
// a definition of "scripts\lamps.txt" get a point light, a projector (a cone
// light with a texture) and small effects at named sockets of their mesh,
// while they stand within LAMP_RANGE of the camera. The set is refreshed when
// the camera has moved more than LAMP_REFRESH_DISTANCE along the ground; by
// day every lamp goes.
//
// The script (the common line grammar; the first token is the keyword,
// compared ignoring case; lines before the first "lamp" line and lines with
// another keyword are skipped):
//   lamp <mesh file>                                  a new definition (name lower-cased)
//   light <socket> <range> <intensity> <r> <g> <b>    colour 0..255, also the projector's
//   projector <socket> <range> <intensity> <cone in degrees> <texture>
//   fx <effect name> <socket>                         at most MAX_LAMP_FX per definition
//   left                                              the projector is turned further
// Every text is cut to its field. Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

struct strFXInstance;

constexpr uint32_t MAX_LAMP_DEFS = 16;
constexpr uint32_t MAX_LAMPS = 128;
constexpr uint32_t MAX_LAMP_FX = 8;
constexpr int LAMP_DEF_NAME = 256;
constexpr int LAMP_SOCKET_NAME = 64;    // socket names hold 63 characters
constexpr int LAMP_TEXTURE_NAME = 128;
constexpr int LAMP_FX_NAME = 32;
constexpr float LAMP_RANGE = 120.0f;              // lamps live nearer than this to the camera
constexpr float LAMP_REFRESH_DISTANCE = 10.0f;    // the camera's move that refreshes the set
constexpr float LAMP_NIGHT_END = 5.0f;            // night: an hour below this ...
constexpr float LAMP_NIGHT_START = 20.0f;         // ... or above this
constexpr const char* LAMPS_SCRIPT = "scripts\\lamps.txt";

// One lamp definition.
struct strLampDef {
    char szName[LAMP_DEF_NAME];   // mesh file name of the objects that get it, lower case
    uint8_t bLight;
    char szLightSocket[LAMP_SOCKET_NAME];
    float fLightRange;
    float fLightIntensity;
    vm::Float3 vColour;           // red, green, blue 0..255: the light's and the projector's
    uint8_t bProjector;
    uint8_t bLeft;
    char szProjectorSocket[LAMP_SOCKET_NAME];
    float fProjectorRange;
    float fProjectorIntensity;
    float fProjectorCone;         // full cone, degrees
    char szProjectorTexture[LAMP_TEXTURE_NAME];
    uint32_t dwFx;
    char szFxSocket[MAX_LAMP_FX][LAMP_SOCKET_NAME];
    char szFxName[MAX_LAMP_FX][LAMP_FX_NAME];
};

// One live lamp; a free slot has no owner. The effects are kept with their
// spawn numbers (CFX::IsSameEffect).
struct strLamp {
    HOBJECT hOwner;
    HOBJECT hLight;
    HOBJECT hProjector;
    strFXInstance* pFx[MAX_LAMP_FX];
    uint32_t dwFxNumber[MAX_LAMP_FX];
};

// The tables (read by tests).
extern strLampDef g_LampDefs[MAX_LAMP_DEFS];
extern uint32_t g_dwLampDefs;
extern strLamp g_Lamps[MAX_LAMPS];
extern vm::Float3 g_vLampRefreshPosition;   // the camera at the last refresh

// Process start: no definitions, no lamps.
void InitLampTables();

// The lamps' per-frame update (from the engine update).
void UpdateLamps();
// Every active mesh object but trees: lamps beyond LAMP_RANGE of the camera
// go, objects nearer that match a definition get one.
void UpdateLampsNearCamera();
// The first definition whose name equals the object's mesh file name
// exactly; none for null, inactive, tree and vehicle objects.
const strLampDef* FindLampDef(HOBJECT object);
// Makes the definition's light, projector and effects for the object.
void AddLamp(HOBJECT object, const strLampDef* def);
// Removes the lamp of the object (its light, projector and effects); also
// called when the object is deleted.
void RemoveLamp(HOBJECT object);
// World leave: the lamp definitions and every lamp go.
void ClearLampDefs();
void RemoveAllLamps();
// World entry: the lamp definitions of the world are read.
void LoadLampDefs();
// The lamp module's update state (world leave and entry).
void ResetLampUpdateState();
