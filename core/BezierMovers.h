// Objects moving along the bezier paths of the world.
//
// Stand-in until the bezier paths and movers are built (engine core): no path
// is read, so no object moves. The bezier unit replaces this one.
#pragma once

#include "core/ObjectHandle.h"
#include "core/Orientation.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

constexpr int MAX_BEZIER = 256;            // records of each pool
constexpr int BEZIER_START_NODE = 131;     // start node name, terminator included

struct strBezierNode;   // a node of a path (none is read yet)

// Speed ramps of a mover.
constexpr int32_t BEZIER_RAMP_NONE = 0;
constexpr int32_t BEZIER_RAMP_SLOWING = 1;    // to a stop
constexpr int32_t BEZIER_RAMP_SPEEDING = 2;   // back to full speed

// The settings of one moving object. A fresh record starts with the world,
// passes through blockers and is posed at world start.
struct strBezierMovingParameter {
    uint8_t bInUse = 0;
    uint8_t bEnabled = 0;
    uint8_t bStartAtWorldStart = 1;
    uint8_t bFileFlag = 0;                  // read from the world file and kept
    uint8_t bPassesThroughBlockers = 1;
    char szStartNode[BEZIER_START_NODE] = {};
    int32_t iLaps = 0;                      // 0: endless
    uint8_t bKeepOwnRotation = 0;
    uint8_t bPoseAtWorldStart = 1;
    double dFirstDelay = 0.0;               // seconds at the start node, first arrival
    double dLapDelay = 0.0;                 // seconds at the start node, later arrivals
};

// Where one moving object is on its path.
struct strBezierMovingState {
    uint8_t bInUse = 0;
    vm::Float4 qStartRotation{0.0f, 0.0f, 0.0f, 1.0f};   // the object's rotation when it started
    strOrientation Orientation;
    uint8_t bMoving = 0;
    strBezierNode* pStartNode = nullptr;
    strBezierNode* pNode = nullptr;
    int32_t iAktPointInNode = 0;            // sampled segment of the current node
    double dSegmentDistance = 0.0;
    double dNodeDistance = 0.0;
    double dSpeed = 0.0;
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    uint8_t bNodePause = 0;
    double dNodePauseTime = 0.0;
    uint8_t bStopsAtBlockers = 1;
    uint8_t bWaitingAtBlocker = 0;
    int32_t iArrivals = 0;                  // at the start node
    uint8_t bStartPause = 0;
    double dStartPauseTime = 0.0;
    // Speed ramp: the share of the frame time the mover travels by.
    int32_t iRampMode = BEZIER_RAMP_NONE;
    double dRampFactor = 1.0;
    double dRampTime = 1.0;                 // seconds from full speed to a stop or back
};

// The initial values: starts at world start, passes through blockers, posed
// at world start; everything else 0 or empty. Init clears both delays, Reset
// leaves them.
strBezierMovingParameter* InitBezierMovingParameter(strBezierMovingParameter* parameter);
void ResetBezierMovingParameter(strBezierMovingParameter* parameter);

// The first free record of a pool, fresh and marked in use; null (logged)
// when every record is taken.
strBezierMovingState* newStrBezierMovingState();
strBezierMovingParameter* newStrBezierMovingParameter();
// The first node of that name (A-Z case ignored); null for an empty name.
// Stand-in: no node is read, so none is found.
strBezierNode* FindBezierNode(const char* name);
// A moving object arrived at a node. Stand-in: nothing happens.
void OnBezierNodeReached(HOBJECT object, strBezierNode* node);

// Reads the open bezier file of a world (the world file's name with the
// extension "bzr") and closes it. Stand-in: closes the file unread.
bool LoadBezierNodes(FILE* file);
// Moves every object whose mover is running by the frame time.
void UpdateBezierMovers();
// World start: every object whose mover starts with the world is started or
// posed on its path.
void StartBezierMovers();
// World leave: the module's world byte is cleared, then every bezier node of
// the world is freed and the node list emptied.
void ClearBezierWorldByte();
void FreeBezierNodes();
// World entry: the two bezier values of the new world are cleared.
void ClearBezierEnterValues();
// The camera flying along a bezier path (never on until paths exist).
bool IsBezierCameraOn();
void BezierCameraOff();
