// Bezier paths and the objects moving along them.
//
// A world's paths are chains of cubic Bezier segments (nodes) read from the
// world's companion bezier file (".bzr") and sampled once into 200 points a
// node. Objects travel a path with a movement parameter record (what to
// follow and how) and a movement state record (where it is), both from fixed
// pools; every frame the engine moves each moving object by the frame time.
// The console's "BezierCamera" puts marker objects on paths.
// Main thread only.
#pragma once

#include "core/base/Orientation.h"
#include "core/input/Mouse.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

constexpr int MAX_BEZIER = 256;            // records of each pool
constexpr int BEZIER_START_NODE = 131;     // start node name, terminator included
constexpr int BEZIER_NODE_NAME = 112;      // node name, terminator included
constexpr int BEZIER_NODE_TEXT = 128;      // variable and object names of a node
constexpr int BEZIER_NODE_POINTS = 200;    // sampled points of a node with a next node
constexpr int BEZIER_CAMERA_PATH = 64;

// One node of a path: a cubic segment from `pos` through the two control
// points to the next node's `pos`, sampled into points.
struct strBezierNode {
    char szName[BEZIER_NODE_NAME];
    vm::Float3 pos;
    vm::Float3 fixed_rotation;           // degrees
    vm::Float3 interpolation_rotation;   // degrees, moved toward the next node's
    vm::Float3 ksztalt1;                 // first control point
    vm::Float3 ksztalt2;                 // second control point
    float values[5];                     // [0] speed (units per second), [1] bank angle (degrees)
    uint8_t dont_follow;                 // movers keep their orientation on this node
    uint8_t emit_bomb;
    char gameai_set[BEZIER_NODE_TEXT];   // set when a mover arrives
    char gameai_unset[BEZIER_NODE_TEXT];
    char give_action_to_mesh[BEZIER_NODE_TEXT];   // fired when a mover arrives
    uint8_t blocker;                     // movers that stop at blockers wait here
    uint8_t dont_render;
    uint8_t road_beginning;
    uint8_t generate_river;
    float fRiverWidth[2];                // 8 and 24 unless given
    double length;                       // sum of the sampled segment lengths
    int32_t iNumPoints;                  // 200, or 2 without a next node
    vm::Float3 points[BEZIER_NODE_POINTS + 1];
    uint8_t pause_in_node;
    double pause_pause_time;             // seconds
    vm::Float3 vIncoming;                // the last segment vector of the node leading here
    strBezierNode* pNext;                // the next node of the path; null at its end
    strBezierNode* pOlder;               // the node list (newest first)
    uint8_t bVisited;                    // scratch flag of the path walks
    int32_t nr;
    int32_t next_in_path_nr;
};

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

// ---- Paths (BezierPaths.cpp) ----------------------------------------------------

// Reads the open bezier file of a world to its end, closes it, links and
// samples the nodes. The world reader opens the file (the world file's name
// with the extension "bzr"); `path` names it in the line telling what the
// file had wrong.
bool LoadBezierNodes(FILE* file, const char* path = "bezier file");
// Links every node of the list to its next node: the newest node whose
// number is the node's next number, none when no node has it.
void LinkBezierNodes();
// Samples every linked node's curve (its points, length and the next node's
// incoming direction).
void SampleBezierNodes();
// The first node of that name (A-Z case ignored); null for an empty name.
strBezierNode* FindBezierNode(const char* name);
// Point i of n on the node's curve (the node's `pos` without a next node or
// for i below 0; the next node's `pos` for i above n).
void GetBezierCubicPoint(const strBezierNode* node, vm::Float3* out, int i, int n);
// Position and unit direction at a distance along the path from the node;
// either output may be null.
void GetBezierPoint(const strBezierNode* node, vm::Float3* outPos, vm::Float3* outDir, double distance);
void GetBezierPointByName(vm::Float3* outPos, vm::Float3* outDir, double distance, const char* name);
// The length of the path from the named node to its end, or round its loop
// once; 0 for a missing node.
double GetBezierPathLength(const char* name);
// The sampled point of the path nearest to the point, and its distance along
// the path.
void FindClosestBezierPoint(const char* name, const vm::Float3* point, vm::Float3* outPos, double* outDistance);
// The newest node (the list head), for reports and tests; null when none.
strBezierNode* FirstBezierNode();
int BezierNodeCount();
// Segment k of the node (a node without a next node: `pos` to `pos` plus its
// incoming direction) and the smoothed travel direction at fraction h of it.
void GetBezierSegment(const strBezierNode* node, int k, vm::Float3* a, vm::Float3* b);
vm::Float3 BezierSmoothedDirection(const strBezierNode* node, int k, float h);
// World leave: the world's paths are gone; every node is freed.
void ClearBezierWorldByte();
void FreeBezierNodes();

// ---- Movers (BezierMovers.cpp) ----------------------------------------------------

// The initial values: starts at world start, passes through blockers, posed
// at world start; everything else 0 or empty. Init clears both delays, Reset
// leaves them.
strBezierMovingParameter* InitBezierMovingParameter(strBezierMovingParameter* parameter);
void ResetBezierMovingParameter(strBezierMovingParameter* parameter);

// The first free record of a pool, fresh and marked in use; null (logged)
// when every record is taken.
strBezierMovingState* newStrBezierMovingState();
strBezierMovingParameter* newStrBezierMovingParameter();

// The nodes are about to be freed: no mover keeps a pointer to one (they stop).
void ForgetBezierNodesOfMovers();
// A moving object arrived at a node: pauses, blockers, the node's variables
// and its hand-over.
void OnBezierNodeReached(HOBJECT object, strBezierNode* node);
// Moves the object along its path by the time step (at most 0.08 s) and
// computes its pose into its state.
void MoveObjectOnBezier(HOBJECT object, float step);
// Moves every object whose mover is running by the frame time.
void UpdateBezierMovers();
// World start: every object whose mover starts with the world is started,
// or posed on its path when it only poses at world start.
void StartBezierMovers();

// ---- The bezier camera (BezierCamera.cpp) -----------------------------------------

struct strBezierCamera {
    uint8_t bActive = 0;
    HOBJECT hCamera = nullptr;               // the marker on the path
    HOBJECT hTarget = nullptr;               // the marker on the target path
    char szPath[BEZIER_CAMERA_PATH] = {};
    char szTarget[BEZIER_CAMERA_PATH] = {};
    strMouseState SavedMouse = {};           // the mouse's state when the camera came on
};

extern strBezierCamera g_BezierCamera;

// The console's "BezierCamera": the path name, then the target path name.
// An empty text only switches the camera off.
void BezierCameraCommand(const char* arguments);
void BezierCameraOn(strBezierCamera* camera, const char* path, const char* target);
void BezierCameraOff(strBezierCamera* camera = &g_BezierCamera);
bool IsBezierCameraOn();
// World entry: the markers of the previous world are forgotten.
void ClearBezierEnterValues();
