// Windmills: wind turbines and similar machines of the scenery.
//
// "scripts\windmill.txt", read once at game start, describes up to eight
// kinds by the mesh file of the world object they belong to: a motor part (a
// mesh of its own at a socket of the object, turned by a random angle about
// the object's up axis), a rotor part (at a socket of the motor, or of the
// object when there is no motor, spun about the socket's forward axis) and
// an optional night effect started again and again at a socket. Every world
// object whose mesh file matches a kind becomes a windmill when it is
// finished, up to MAX_WINDMILL per world.
//
//   windmill <mesh file>                   starts a kind (at most eight)
//   motor <mesh file> <socket>             the motor part at the object's socket
//   rotor <mesh file> <socket>             the rotor part at the motor's socket
//   motor_random_angle <radians>           the motor's largest random turn
//   rotor_max_vel <radians per second>     the rotor's full speed (default 2)
//   night_fx <effect> <socket> <seconds>   the night effect and its period
//
// Lines before the first "windmill" line are skipped; every token is cut to
// its field. A windmill keeps handles of its object and its two parts: the
// engine tells the manager when any of them is deleted (RemoveObject).
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

class CScriptFile;

constexpr int MAX_WINDMILL = 256;
constexpr int MAX_WINDMILL_DESCS = 8;
constexpr int WINDMILL_NAME = 256;     // mesh and effect names, terminator included
constexpr int WINDMILL_SOCKET = 64;    // motor and rotor socket names, terminator included
constexpr float WINDMILL_DEFAULT_ROTOR_SPEED = 2.0f;
constexpr uint32_t WINDMILL_PART_FLAGS = 0x1000081;   // drawn, no ray tests, dynamic

struct strWindmillDesc {
    char szName[WINDMILL_NAME];          // mesh file of the world objects it applies to
    char szMotorMesh[WINDMILL_NAME];     // empty: no motor
    char szMotorSocket[WINDMILL_SOCKET]; // on the world object
    char szRotorMesh[WINDMILL_NAME];     // empty: no rotor
    char szRotorSocket[WINDMILL_SOCKET]; // on the motor, or on the object without one
    char szNightFx[WINDMILL_NAME];       // effect name; empty: none
    char szNightFxSocket[WINDMILL_NAME];
    float fNightFxPeriod;                // seconds between night effects
    float fMotorRandomAngle;             // radians
    float fRotorMaxSpeed;                // radians per second
};

struct strWindmill {
    HOBJECT hObject;   // the world object
    HOBJECT hMotor;    // the motor part, or null
    HOBJECT hRotor;    // the rotor part, or null
    strWindmillDesc Desc;
    float fMotorAngle;
    float fRotorSpeed;   // radians per second
    float fRotorAngle;   // radians, 0 .. 2 pi
    float fEffectTimer;  // seconds since the last night effect
};

class CWindmillMgr {
public:
    // The process-start state: no kinds (speed 2, angle and period 0), every
    // windmill slot with rotor speed 2 and a random rotor angle, no windmills.
    static void Construct();

    // Game start: the kinds of "scripts\windmill.txt" ("Windmill desc file
    // NOT read!" when it cannot be opened).
    static void LoadDescriptions();
    // The kinds of an open script (what LoadDescriptions reads).
    static void ReadDescriptions(CScriptFile& file);
    // A finished object is offered; it becomes a windmill when its mesh file
    // names a kind: its motor and rotor parts are made.
    static void AddWindmill(HOBJECT object);
    // Every frame from the game update: the rotors turn (five times as fast
    // while the player sleeps) and at night the effects start.
    static void Update();
    // World exit: every windmill's motor and rotor are deleted, no windmills.
    static void Clear();
    // The engine deletes the object: a windmill's world object ends its
    // windmill (its motor and rotor deleted, later windmills move down); a
    // motor or rotor is forgotten.
    static void RemoveObject(HOBJECT object);

    // The first kind whose name equals the mesh file ignoring case; null for
    // an empty name or none.
    static const strWindmillDesc* FindDescription(const char* meshFile);

    static strWindmillDesc m_Descs[MAX_WINDMILL_DESCS];
    static int m_iNumDescs;
    static strWindmill m_Windmills[MAX_WINDMILL];
    static int m_iNumWindmills;
};
