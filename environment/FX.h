// The effect system: particle effects made from "afx\*.afx" definitions.
//
// A definition (strFXDef) describes one kind of particle: its look (sprite
// textures, a mesh, a spark), how it starts, moves, changes colour and ends,
// and which further effects it spawns once ("After") or repeatedly
// ("Every"). The definitions of the effect files are read at every world
// entry into a cache of MAX_FXCACHE entries named after their files.
//
// An instance (strFXInstance) is one particle, made from a definition, in a
// fixed table of MAX_FX_INSTANCES records. Slot 0 is never given out: it is
// the harmless result of a refused spawn. Spawning never allocates; a
// 32-entry free list rebuilt once a frame makes most spawns constant-time.
//
// Every spawn gets a number (never 0). Slots are recycled, so an owner that
// keeps an instance pointer across frames keeps the number beside it and
// touches the instance only while IsSameEffect(instance, number) holds.
//
// Units: FXDefs.cpp (definitions and effect files), FXInstances.cpp (spawning,
// the update, removal), FXDraw.cpp (sprite buckets and drawing),
// FXLanding.cpp (particles that carry goods). Main thread only.
#pragma once

#include "audio/SoundMgr.h"
#include "core/base/Orientation.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"
#include "render/textures/TextureTable.h"

#include <cstdint>

namespace plat::gpu {
class Context;
struct Buffer;
} // namespace plat::gpu

constexpr int32_t MAX_FXCACHE = 256;
constexpr int32_t MAX_FX_INSTANCES = 1024;
constexpr int32_t FX_FREE_LIST = 32;
constexpr int32_t FX_NAME = 256;
constexpr int32_t FX_FILES = 8;            // file name slots of a definition
constexpr int32_t FX_FILES_READ = 7;       // "Filename" lines stored at most
constexpr int32_t FX_KEYS = 8;             // colour and alpha keys
constexpr int32_t FX_SUBEFFECTS = 8;       // "After" and "Every" slots each
constexpr int32_t FX_SOCKET_NAME = 64;     // an instance's copy of its socket name
constexpr int32_t FX_HISTORY = 3;
constexpr int32_t MAX_BLOOD_DROPS = 32;
constexpr int32_t BLOOD_DROP_NAME = 64;
constexpr int32_t MAX_DISTORTION_NORMALS = 16;

// Definition types.
constexpr int32_t FX_TYPE_NONE = 0;        // an invisible emitter
constexpr int32_t FX_TYPE_SPRITE = 1;
constexpr int32_t FX_TYPE_MESH = 2;
constexpr int32_t FX_TYPE_SPARK = 4;
constexpr int32_t FX_TYPE_BLOODDROP = 5;

// Instance texture and blend flags.
constexpr uint32_t FX_TEX_ROTATED = 2;       // drawn along the instance's own axes
constexpr uint32_t FX_TEX_LIGHT = 0x800;     // light sprite
constexpr uint32_t FX_BLEND_ADDITIVE = 1;
constexpr uint32_t FX_BLEND_MULTIPLY = 2;

// Sprite drawing: one bucket per texture slot.
constexpr int32_t FX_SPRITE_BUCKETS = 2048;
constexpr uint32_t FX_SPRITE_VERTEX_BYTES = 36;
constexpr uint32_t FX_SPRITE_VERTICES = 6;
constexpr uint32_t FX_SPRITE_BYTES = FX_SPRITE_VERTEX_BYTES * FX_SPRITE_VERTICES;   // 216
constexpr uint32_t FX_SPRITE_VB_BYTES = 222480;
constexpr uint32_t FX_BUCKET_COLLECT = 1023;   // instances a bucket collects at most
constexpr uint32_t FX_BUCKET_WRITE = 1017;     // sprites a bucket writes at most
constexpr uint32_t FX_SPARKS_VB_BYTES = 86832;
// Bucket passes.
constexpr uint32_t FX_PASS_ADDITIVE = 0;
constexpr uint32_t FX_PASS_MULTIPLY = 1;
constexpr uint32_t FX_PASS_NORMAL = 2;
constexpr uint32_t FX_PASS_NONE = 3;

// Goods a landing particle carries.
constexpr float FX_DROP_GRAIN = 5.0f;
constexpr float FX_DROP_DUNG = 100.0f;

struct strFXDef {
    char m_szName[FX_NAME];   // empty: a free cache entry
    int32_t m_dwType;
    char m_szFiles[FX_FILES][FX_NAME];
    uint32_t m_dwFiles;
    char m_szDistortionNormal[FX_NAME];
    vm::Float3 m_vPos, m_vPosRand;
    vm::Float3 m_vScale, m_vScaleRand;
    uint8_t m_bMove;
    vm::Float3 m_vVel, m_vVelRand;
    uint8_t m_bFacingLight, m_bFacingBack;
    vm::Float3 m_vColor[FX_KEYS];   // 0-255 per channel
    float m_fAlpha[FX_KEYS];        // 0-255
    float m_fColorTime[FX_KEYS];
    float m_fAlphaTime[FX_KEYS];
    uint32_t m_dwColors;
    uint32_t m_dwAlphas;
    strOrientation m_Orientation;
    uint8_t m_bUseRotation;
    uint8_t m_bSpinning;
    float m_fSpinSpeed, m_fSpinSpeedRand;   // degrees per second
    uint8_t m_bSpinLeft, m_bSpinRandom;
    float m_fAccelAfter, m_fAccelCoef, m_fAccelFor;
    float m_fLifeTime, m_fLifeTimeRand;     // seconds; negative: endless
    float m_fGravity;
    float m_fGrow;
    float m_fDisappearDistance;
    float m_fHurtPlayer, m_fExplosionPower;
    uint8_t m_bAdditive, m_bMultiply, m_bLightSprite;
    uint8_t m_bApplyPhysics;
    uint8_t m_bAnimated;
    float m_fAnimFPS;
    uint8_t m_bFlatRotation;
    uint8_t m_bRotationFromParent;
    int32_t m_dwFirstFrame, m_dwNumFrames;
    uint32_t m_dwTexFlags, m_dwBlendFlags;
    float m_fAfter[FX_SUBEFFECTS], m_fAfterRand[FX_SUBEFFECTS];
    char m_szAfter[FX_SUBEFFECTS][FX_NAME];
    strFXDef* m_pAfter[FX_SUBEFFECTS];
    uint32_t m_dwAfter;
    float m_fEvery[FX_SUBEFFECTS], m_fEveryRand[FX_SUBEFFECTS];
    char m_szEvery[FX_SUBEFFECTS][FX_NAME];
    strFXDef* m_pEvery[FX_SUBEFFECTS];
    uint32_t m_dwEvery;
    uint8_t m_bFire;   // the file path names "e_ogien": the fire loop sound
};

// The defaults of a definition code builds itself; file definitions start
// all zero with texture flags 1 instead.
void ResetFxDefinition(strFXDef* def);
// Identity orientation, then the defaults.
void InitFxDefinition(strFXDef* def);
// All zero, identity orientation, texture flags 1: where a file's lines start.
void ClearFxDefinition(strFXDef* def);

// A named distortion-normal record (registered by sprites with
// "DistortionNormal"; not drawn).
struct strDistortionNormal {
    char m_szName[FX_NAME];
    TextureSlot m_Texture;
    plat::gpu::Buffer* m_pVB;
    uint32_t m_dwVertices;
    uint32_t m_dwFlags;
    float m_fTime;
};

struct strFXInstance {
    char m_szName[FX_NAME];
    uint8_t m_bUsed;
    uint32_t m_dwNumber;   // spawn number, never 0 while live (IsSameEffect)
    HOBJECT m_hObject;
    uint32_t m_dwSlot;
    strDistortionNormal* m_pDistortionNormal;
    uint32_t m_dwFrames;
    HOBJECT m_hParent;
    char m_szSocket[FX_SOCKET_NAME];   // empty: none
    uint8_t m_bFollow;
    uint8_t m_bRotationFromParent;
    uint8_t m_bParentRotation;
    strOrientation m_ParentOrientation;
    int32_t m_dwType;
    uint8_t m_bTraceDrop, m_bAddsDung, m_bDropDone;
    float m_fDropStopHeight;
    uint32_t m_dwDropCrop;
    uint8_t m_bFacingLight, m_bFacingBack;
    float m_fFacing;
    uint8_t m_bFire;
    HSOUND m_hSound;
    vm::Float3 m_vPos;
    vm::Float3 m_vStartPos;
    vm::Float3 m_vVel;
    vm::Float3 m_vScale;
    vm::Float3 m_vDir, m_vRight, m_vUp;
    vm::Float3 m_vHistory[FX_HISTORY];   // oldest first
    vm::Float3 m_vColor[FX_KEYS];
    float m_fAlpha[FX_KEYS];
    float m_fColorTime[FX_KEYS], m_fAlphaTime[FX_KEYS];
    uint32_t m_dwColors, m_dwAlphas;
    strOrientation m_Orientation;
    uint8_t m_bUseRotation;
    uint8_t m_bRecyclable;
    float m_fLifeFraction;
    uint8_t m_bSpinning, m_bSpinLeft;
    float m_fSpinSpeed, m_fSpinAngle;   // radians per second; radians
    float m_fLifeTotal, m_fLife;
    float m_fGravity, m_fGrow, m_fDisappearDistance;
    uint32_t m_dwFirstFrame, m_dwNumFrames;
    uint8_t m_bMove, m_bAdditive, m_bMultiply, m_bLightSprite;
    uint8_t m_bFlatRotation, m_bAnimated;
    float m_fFrameTime, m_fAnimLength, m_fAnimTime;
    uint8_t m_bLineOfSight;
    float m_fAccelAfter, m_fAccelCoef, m_fAccelFor;
    float m_fVisTimer;
    TextureSlot m_Texture;
    uint32_t m_dwTexFlags, m_dwBlend;
    uint32_t m_dwColor;   // 0xAARRGGBB
    vm::Float3 m_vBaseScale;
    vm::Float3 m_vWorldPos;
    float m_fCamDist;
    float m_fCullDist;
    float m_fEvery[FX_SUBEFFECTS], m_fEveryRand[FX_SUBEFFECTS];
    strFXDef* m_pEvery[FX_SUBEFFECTS];
    float m_fEveryTimer[FX_SUBEFFECTS];
    uint32_t m_dwEvery;
    float m_fAfter[FX_SUBEFFECTS];
    strFXDef* m_pAfter[FX_SUBEFFECTS];
    uint32_t m_dwAfter;
};

// The sprite vertex: position, colour (0..1), texture coordinates.
struct strFXSpriteVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(strFXSpriteVertex) == FX_SPRITE_VERTEX_BYTES, "sprite vertex");

// The sprites of one texture slot.
struct strFXSpriteBucket {
    uint32_t m_dwCollected;
    uint32_t m_dwWritten;
    strFXInstance* m_pCollected[FX_BUCKET_COLLECT];
    plat::gpu::Buffer* m_pVB;
    strFXSpriteVertex* m_pVerts;   // FX_SPRITE_VB_BYTES of CPU memory
    uint32_t m_dwPass;
    uint8_t m_bVisible;
};

class CFX {
public:
    CFX();
    virtual ~CFX();
    CFX(const CFX&) = delete;
    CFX& operator=(const CFX&) = delete;

    // ---- Definitions and effect files (FXDefs.cpp) ----
    // Every world entry: clears the cache and the instances, reads the effect
    // files, writes "!fx_bugs.txt", creates the spark buffer, the texture
    // parameters of the blood drops, and fills the free list.
    void OnEnterWorld();
    void LoadAfxFiles();
    void ParseAfxFile(const char* path);
    void LinkSubEffects();
    // The first cache entry of that name (ignoring case), or null.
    strFXDef* FindDef(const char* name);
    void LoadBloodDrops();
    void CreateTextureParams();
    void WriteBugReport();
    void ClearCache();

    // ---- Instances (FXInstances.cpp) ----
    // By effect name at a point: null for an empty or unknown name (logged).
    strFXInstance* CreateEffect(const char* name, const vm::Float3* position);
    // From a definition, its "Pos" offset by `offset` and spawned with the
    // orientation; null for a null definition.
    strFXInstance* CreateEffectFromDef(const strFXDef* def, const vm::Float3* offset,
                                       const strOrientation* orientation);
    // Slot 0 when refused, null for a null definition.
    strFXInstance* AddEffect(const strFXDef* def, HOBJECT parent, const char* socket, uint8_t follow);
    // Ends the instance (its mesh object and fire sound) and clears its
    // record; the memory stays in the table. Null or free: nothing.
    void RemoveEffect(strFXInstance* instance);
    void RemoveAllEffects();
    // The instance still is the spawn that got `number`.
    static bool IsSameEffect(const strFXInstance* instance, uint32_t number);
    // The menu is switched off with no world loaded: every buffer and
    // instance.
    void Release();
    void Update();
    void UpdateInstance(strFXInstance* instance);
    void RebuildFreeList();
    // The colour over life: red, green and blue in the three low bytes.
    uint32_t ColorAtLife(const strFXInstance* instance) const;
    // The alpha over life, 0-255 (the packed colour's top byte).
    uint32_t AlphaAtLife(const strFXInstance* instance) const;

    // ---- Drawing (FXDraw.cpp) ----
    // Once a frame before the scene: collects the visible sprites per
    // texture and writes their vertices.
    void RenderSprites();
    // The world-effects pass: both sweeps of sprite buckets.
    void RenderDistortion(plat::gpu::Context* context);
    void DrawSprites(plat::gpu::Context* context);
    strDistortionNormal* GetDistortionNormal(const char* name);
    void CreateSparkBuffer();
    void FillSparkBuffer();
    void ReleaseSparkBuffers();
    void ReleaseSpriteBuffers();
    void ReleaseDistortionNormals();

    // ---- Landing particles (FXLanding.cpp) ----
    // 1 when the particle has landed (the update then removes it).
    uint8_t TraceParticleDrop(strFXInstance* instance);
    uint8_t ParticleAddsDung(strFXInstance* instance);

    uint32_t m_dwRecyclable = 0;
    uint32_t m_dwSpawned = 0;
    uint32_t m_dwFromFreeList = 0;
    uint32_t m_dwFromSearch = 0;
    char m_szBloodDrops[MAX_BLOOD_DROPS][BLOOD_DROP_NAME] = {};
    uint32_t m_dwBloodDrops = 0;
    char m_szBloodDropsOF[MAX_BLOOD_DROPS][BLOOD_DROP_NAME] = {};
    uint32_t m_dwBloodDropsOF = 0;
    strDistortionNormal m_DistortionNormals[MAX_DISTORTION_NORMALS] = {};
    uint32_t m_dwDistortionNormals = 0;
    strFXInstance m_Instances[MAX_FX_INSTANCES];
    uint32_t m_dwFreeList[FX_FREE_LIST] = {};
    plat::gpu::Buffer* m_pSparksVB = nullptr;
    uint32_t m_dwSparks = 0;
    uint8_t m_bSparks = 0;
    strFXSpriteBucket m_Buckets[FX_SPRITE_BUCKETS];
    float m_fFrameTime = 0.0f;
    strFXDef m_FXCache[MAX_FXCACHE];
    uint32_t m_dwDrawn = 0;
    uint32_t m_dwNextNumber = 0;   // the last spawn number given

private:
    // Scratch definitions: CreateEffectFromDef's, and one per sub-effect kind.
    strFXDef m_ScratchDef;
    strFXDef m_ScratchAfter;
    strFXDef m_ScratchEvery;
};

extern CFX& FX;
