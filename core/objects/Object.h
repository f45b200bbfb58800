// The engine object: one record of the engine's fixed object table, the
// parameter record objects are made from, the slot ranges of the table and
// the object's identity (`Pesel`).
#pragma once

#include "core/base/Orientation.h"
#include "core/objects/ObjectHandle.h"
#include "farm/FBMgr.h"
#include "physics/vehicles/TruckHandle.h"
#include "platform/math/VMath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- Object kinds and the slot ranges of the table --------------------------

// Values of the `ObjectType` byte.
constexpr uint8_t OBJECT_MESH = 0;
constexpr uint8_t OBJECT_PROJECTOR = 1;
constexpr uint8_t OBJECT_LIGHT = 2;
constexpr uint8_t OBJECT_SPRITE = 5;
constexpr uint8_t OBJECT_SKINMESH = 6;

// Each kind lives in its own range of slots; a range ends where the next begins.
constexpr int32_t MAX_OBJECTS = 17600;
constexpr int32_t FIRST_MESH = 0;
constexpr int32_t END_MESHES = 16200;
constexpr int32_t FIRST_SKINMESH = 16200;
constexpr int32_t FIRST_LIGHT = 16800;
constexpr int32_t FIRST_PROJECTOR = 17200;
constexpr int32_t FIRST_SPRITE = 17500;
// Searches by name, identity and file look at slots below this (never at sprites).
constexpr int32_t SEARCHED_OBJECTS = FIRST_SPRITE;

struct strSlotRange {
    int32_t first;
    int32_t end;   // one past the last slot
};

// The slot range of an object kind; false for a kind that has none.
bool GetObjectSlotRange(uint8_t objectType, strSlotRange* range);

// ---- Flags --------------------------------------------------------------------

constexpr uint32_t OBJFLAG_DRAWABLE = 0x1;         // may be drawn
constexpr uint32_t OBJFLAG_COLLISION = 0x4;        // gets a collision body when finished
constexpr uint32_t OBJFLAG_TRIMESH_BODY = 0x8;     // that body is a triangle mesh, not a box
constexpr uint32_t OBJFLAG_NOT_IMPORTANT = 0x40;
constexpr uint32_t OBJFLAG_NO_RAYTEST = 0x80;      // skipped by the ray tests
constexpr uint32_t OBJFLAG_NO_UPDATE = 0x400;      // left out of the per-frame update
constexpr uint32_t OBJFLAG_NO_ANIMATION = 0x8000;  // a skinned mesh the engine's frame pass does not animate
constexpr uint32_t OBJFLAG_SKY_DYNAMIC = 0x1000000;  // has a dynamic physics body
constexpr uint32_t OBJECT_DEFAULT_FLAGS = 13;
constexpr uint32_t OBJFLAGS2_FILE_MESH = 0x18000000;   // flags2 of meshes made by FindOrAddMeshByFile
constexpr uint32_t FLAGS2_NO_SKY_SHADOW = 0x10000000;   // casts no sky-light shadow

// ---- Identity -----------------------------------------------------------------

// Identifies an object across saved games and network messages: made from the
// millisecond clock at creation, a random number and the slot, but a world
// file or a saved game may give any three numbers.
struct strPesel {
    uint32_t dwTime;
    uint32_t dwRand;
    uint32_t dwSlot;
};

inline bool operator==(const strPesel& a, const strPesel& b)
{
    return a.dwTime == b.dwTime && a.dwRand == b.dwRand && a.dwSlot == b.dwSlot;
}

// ---- Sizes --------------------------------------------------------------------

constexpr int OBJECT_NAME = 32;         // unique name, terminator included
constexpr int PALLET_COUNTERS = 8;       // a pallet box's fruit counters
constexpr int OBJECT_FILE_NAME = 128;   // model or effect file
constexpr int OBJECT_FILE_NAME_EXPECTED = 126;   // longer names are logged
constexpr int OBJECT_PARAMS_FILE_NAME = 256;
constexpr int OBJECT_SUBSET_BYTES = 32;
constexpr int OBJECT_TIE_NAME = 32;

// ---- Blocks an object points to (defined by their owners) --------------------

struct strMesh;                  // render/meshes/MeshMgr.h
class ESkinMesh;                 // render/skin/SkinMesh.h
struct strFXInstance;            // environment/FX.h
struct strLamp;                  // environment/Lamps.h
struct strObjectPhysics;         // core/objects/ObjectBlocks.h
struct strObjectSound;           // core/objects/ObjectBlocks.h
struct strBlinking;              // core/objects/ObjectBlocks.h
struct strLightControl;          // core/objects/ObjectBlocks.h
struct strRoadParams;            // fence and road description of the world reader
struct strAction;                // action record of the world reader
struct strBezierMovingParameter; // bezier movers
struct strBezierMovingState;
struct strObjectInstance;        // instance of the repeated-object manager
namespace plat::gpu { struct Buffer; }   // a constant buffer of the GPU layer
class btRigidBody;               // the physics world's body, shape and motion state
class btCollisionShape;
class btMotionState;

// ---- The object record ----------------------------------------------------------

// One engine object. Every field is zero in a free slot. The identity fields
// (active byte, kind, `Pesel`, name) share the record's first 64-byte line, so
// the table's searches read one line per slot.
struct alignas(64) strObject {
    int32_t iSlot;
    uint8_t bActive;         // 1 while the slot holds an object
    uint8_t ObjectType;
    uint8_t pad0[2];
    strPesel Pesel;
    char szName[OBJECT_NAME];   // unique, compared ignoring case; empty until named
    uint32_t dwFlags;
    uint32_t dwFlags2;
    uint32_t dwExtraFlags;

    // Texture override of one subset (drawn with a texture-table slot instead).
    uint8_t bTextureOverride;
    uint8_t bOverrideSubset;
    int32_t iOverrideTexture;

    // Pallet box: fruit amounts per kind (eight counters; the factories take
    // the first MAX_FRUIT_KINDS), their sum, the surface object showing them
    // and the kind shown.
    uint8_t bPalletBox;
    int32_t iPalletContents[PALLET_COUNTERS];
    int32_t iPalletTotal;
    HOBJECT hPalletSurface;
    uint8_t bPalletKind;

    float fShaderValue;
    uint8_t bWorldFile;      // made by the world reader or the repeated-object manager
    uint8_t bBaleWrap;
    uint8_t bBale;
    uint8_t bMeshByte;       // copied from the mesh (its from-cache byte)
    uint8_t bTerrain;
    uint8_t bAlwaysVisible;
    uint8_t bRoad;
    uint8_t bLadder;
    uint8_t bHedge;
    float fHedgeTimer[2];
    strObjectPhysics* pPhysics;     // owned
    strRoadParams* pRoadParams;     // owned
    int32_t iEditorRadius;
    uint8_t SubsetBytes[OBJECT_SUBSET_BYTES];
    uint8_t bTooFar;

    // Physics body made by the physics world, and the second shape and
    // motion state of a trailer's drawbar. A mesh's shared triangle shape is
    // never held here.
    btRigidBody* pBody;
    btCollisionShape* pBodyShape;
    btMotionState* pMotionState;
    btCollisionShape* pBodyShape2;
    btMotionState* pMotionState2;
    uint8_t bStaticBody;
    uint8_t bKinematic;      // a static body the engine moved: made kinematic

    strObjectInstance* pRepeatedInstance;
    HTRUCK hTruck;
    uint8_t bVehicle;
    uint8_t bAIVehicle;
    uint8_t bPlayerInside;   // another player drives it (multiplayer sets it)
    uint8_t bSentToSlot[3];  // the host sent its vehicle set to that player slot
    uint8_t bFxOwned;        // the mesh of a mesh effect (the effect system deletes it)
    strMesh* pStrMesh;       // shared by file name, owned by the mesh manager
    uint8_t bKeep;

    vm::Float3 vPosition;
    vm::Float3 vBoundingCentre;   // world box centre of a mesh; the position otherwise
    vm::Float3 vScale;
    strOrientation Orientation;
    ESkinMesh* pSkinMesh;    // the instance of a skinned mesh, owned

    char szFileName[OBJECT_FILE_NAME];

    // Tie to another object's socket.
    uint8_t bTied;
    char szTieSocket[OBJECT_TIE_NAME];
    char szTieTarget[OBJECT_TIE_NAME];

    // Action run-time state.
    float fActionTime;
    uint8_t bActionHandOver;
    float fCameraLogTimer;
    float fPauseTimer;
    uint8_t bActionRan;
    uint8_t bToggleState;
    uint8_t bRanOnce;
    uint8_t bActionRunning;     // its action is running (a hand-over back to it is refused)

    int32_t iLightRange;        // metres (lights); the too-far distance otherwise
    float fLightIntensity[2];
    uint8_t bIgnorePlayerVisibility;
    float fConeCos;             // cosine of half the projector cone
    vm::Float3 vColour;
    float fCone;                // full projector cone, radians
    float fProjectorWidth;
    float fProjectorHeight;
    vm::Float3 vProjectorDir;
    float fSurfaceDistance;
    uint8_t bLinearScatter;
    uint8_t bLarge;             // radius above 1.0
    uint8_t bDrawn;
    vm::Float3 vLastUpdatePosition;
    strOrientation FileOrientation;
    uint8_t bTieOrientation;
    int32_t iUpdateCounter;
    vm::Float3 vPrevPosition;
    int32_t ContainerPesel[3];
    uint8_t bMoving;
    strLightControl* pLightControl;   // owned
    uint8_t bIgnore;
    HOBJECT hTieTarget;
    uint8_t bCameraInside;
    uint8_t bInFront;
    uint8_t bVegetation;
    uint8_t bTallVegetation;
    uint8_t bNeedsUpdate;
    uint8_t bUpdateStateComputed;
    uint8_t bDynamic;
    uint8_t bDetailedSkyShadow;
    uint8_t bSector;
    uint8_t bSectorHidden;
    uint8_t bDroppedItem;
    uint8_t bQuestDisabled;     // hidden by a quest command (the two flag words saved below)
    uint32_t dwQuestSavedFlags[2];
    uint8_t bAIDeactivated;     // hidden by a world script (its flags saved below)
    uint32_t dwAISavedFlags;
    uint8_t bVisible;

    // World box of a mesh and the mesh's own box.
    vm::Float3 vWorldMin;
    vm::Float3 vWorldMax;
    vm::Float3 vWorldCorners[8];
    vm::Float3 vMeshMin;
    vm::Float3 vMeshMax;

    vm::Float4x4 mWorld;
    vm::Float4x4 mWorldT;       // transposed, for the shaders
    vm::Float4x4 mWorldInv;
    vm::Float4 vLocalCamera;
    // The frame's camera-relative matrices of a visible mesh; a projector keeps
    // its view and view-projection matrices in the first two.
    vm::Float4x4 mMotion[3];

    // Dirt and wear of a vehicle, 0..1, shown through its machine buffer.
    float fDirt;
    float fWear;

    // GPU constant buffers: CBWorld (64 bytes, meshes and skinned meshes),
    // pCBLWorld (128 bytes, lights and projectors), the machine buffer
    // (CBDirtyWorn: dirt and wear) and the two sky-shadow matrix buffers.
    plat::gpu::Buffer* CBWorld;
    plat::gpu::Buffer* pCBLWorld;
    plat::gpu::Buffer* pMachineBuffer;
    plat::gpu::Buffer* pCBSkyShadowWorldView;
    plat::gpu::Buffer* pCBMatrices;

    vm::Float3 vRotationAngles;   // degrees, as the world file gave them
    uint8_t bDrawnThisFrame;
    uint8_t bLightOn;
    strBlinking* pBlinking;           // owned
    strObjectSound* pObjectSound;     // owned
    uint8_t bLightOrProjector;
    int32_t iSlotCopy;
    char* pEffectName;                // owned char[64]
    strFXInstance* pEffect;           // the running attached effect
    uint32_t dwEffectNumber;          // its spawn number (CFX::IsSameEffect)
    uint8_t bFinished;
    strAction* pAction;               // owned
    float fCameraDistance;
    float fSecondDistance;
    float fRadius;
    uint8_t bDeleteMe;                // deleted at the end of the engine update
    uint8_t bGenerated;               // made by the game at run time
    strBezierMovingParameter* pBezierParameter;
    strBezierMovingState* pBezierState;
    char* pPendingTieTarget;          // owned char[64] texts of a tie asked for early
    char* pPendingTieSocket;
    uint8_t bWater;
    strLamp* pLamp;
    // Goods bytes: a small (square) bale, a bale pressed from grass, a load
    // carried as cargo, a bale fixed to a bale trailer's socket and one
    // sitting in a bale trailer's grid slot (without a body).
    uint8_t bSmallBale;
    uint8_t bGrass;
    uint8_t bLoaded;
    uint8_t bOnTrailer;
    uint8_t bOnLoader;
    // A worker figure, sapling or riding pallet box of an orchard machine:
    // its deletion clears the machine's handle of it.
    uint8_t bMachineWork;
    // Set on a vehicle that the last loaded game recreated or found; the
    // vehicles without it are removed after the load.
    uint8_t bRestored;
};

// Lights and projectors: the kinds lit and drawn as lights.
inline bool IsLightOrProjector(const strObject* object)
{
    return object->ObjectType == OBJECT_LIGHT || object->ObjectType == OBJECT_PROJECTOR;
}

static_assert(offsetof(strObject, szName) + OBJECT_NAME <= 64, "identity fields in the first line");
static_assert(sizeof(strObject) % 64 == 0, "records start on a cache line");

// ---- Parameters of a new object -------------------------------------------------

struct strObjectParams {
    uint8_t ObjectType = OBJECT_MESH;
    int32_t iFlags = OBJECT_DEFAULT_FLAGS;
    int32_t iFlags2 = 0;
    int32_t iExtraFlags = 0;
    char szFileName[OBJECT_PARAMS_FILE_NAME] = {};
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    vm::Float3 vScale{1.0f, 1.0f, 1.0f};
    strOrientation Orientation;   // identity
    float fRadius = 20.0f;
    float fLightIntensity = 1.0f;
    float fCone = 1.5707964f;
    float fLightRange = 0.0f;     // 0 makes a light's range 80
};

// Both restore the defaults above in place (identity orientation included).
void ResetObjectParams(strObjectParams* params);
void InitObjectParams(strObjectParams* params);

// ---- Constant blocks the shaders read ---------------------------------------------

// CBWorld of a mesh or skinned mesh: the transposed world matrix.
struct strCBWorld {
    vm::Float4x4 mWorldT;
};
static_assert(sizeof(strCBWorld) == 64, "mesh constant block");

// pCBLWorld of a light or projector.
struct strCBLightWorld {
    vm::Float4x4 mWorldT;
    vm::Float3 vPosition;
    float pad0;
    vm::Float3 vForward;     // projectors; 0 for lights
    float pad1;
    vm::Float3 vColour;      // colour x intensity
    float pad2;
    float fRange;
    float fIntensity;
    float fCone;
    float fConeCos;          // projectors; 0 for lights
};
static_assert(sizeof(strCBLightWorld) == 128, "light constant block");
static_assert(offsetof(strCBLightWorld, vPosition) == 64 && offsetof(strCBLightWorld, vForward) == 80 &&
                  offsetof(strCBLightWorld, vColour) == 96 && offsetof(strCBLightWorld, fRange) == 112 &&
                  offsetof(strCBLightWorld, fConeCos) == 124,
              "light constant block layout");

void BuildCBWorld(const strObject* object, strCBWorld* block);
void BuildCBLightWorld(const strObject* object, strCBLightWorld* block);

// ---- Transforms (ObjectTransform.cpp) ----------------------------------------------
// A null object makes each of these do nothing.

// Moves the object; unless keepPrevious, the previous position moves too.
void SetObjectPosition(const vm::Float3* position, HOBJECT object, bool keepPrevious);
void SetObjectOrientation(HOBJECT object, const strOrientation* orientation);
void SetObjectScale(const vm::Float3* scale, HOBJECT object);
// Rebuilds the matrices, bounds and constant block of the object's kind.
void UpdateObjectMatrix(HOBJECT object);
// Active meshes only: the point times the world matrix or its inverse; other
// objects leave the output unchanged.
void ObjectLocalToWorld(const vm::Float3* point, vm::Float3* out, HOBJECT object);
void ObjectWorldToLocal(const vm::Float3* point, vm::Float3* out, HOBJECT object);

// ---- Identity in the save stream (ObjectIdentity.cpp) ------------------------------

// Three int32. The reader leaves the identity as it was on a short read.
bool WritePesel(FILE* file, const strPesel* pesel);
bool ReadPesel(FILE* file, strPesel* pesel);
