// The repeated-object manager: repeated scenery (trees, bushes, fences,
// buildings) kept outside the object table in the placement file beside each
// world, turned into engine objects near the camera and drawn far away as two
// crossed quads from one texture atlas.
//
// ObjectMgr.cpp: construction, the wildcards, the placement file, clearing.
// ObjectMgrStream.cpp: making, streaming and dumping the engine objects.
// ObjectMgrBillboards.cpp: the billboard buffers, their writing and drawing.
#pragma once

#include "platform/math/VMath.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::gpu { class Context; struct Buffer; }
struct strObject;

constexpr int MAX_OBJECTMGR_WILDCARDS = 512;
constexpr int MAX_OBJECTMGR_DEFS = 512;
constexpr int OBJECTMGR_WILDCARD_CHARS = 128;     // a pattern holds at most 127 characters
constexpr int OBJECTDEF_NAME_CHARS = 255;
constexpr int OBJECT_INSTANCE_NAME_CHARS = 64;
constexpr float OBJECTMGR_DEFAULT_DISTANCE = 100.0f;

// The placement file's records.
constexpr size_t OM_DEF_RECORD_BYTES = 280;
constexpr size_t OM_INSTANCE_RECORD_BYTES = 252;
// Larger placement files are refused.
constexpr uint64_t MAX_OM_FILE_BYTES = uint64_t{1} << 28;

// The billboard buffers are sized for 24,006 billboards; at most 23,999 are
// written.
constexpr uint32_t OBJECTMGR_BILLBOARD_ROOM = 24006;
constexpr uint32_t MAX_OBJECTMGR_TREES = 23999;
constexpr uint32_t OM_BILLBOARD_VERTICES = 8;
constexpr uint32_t OM_BILLBOARD_INDICES = 12;

// The start-up frame from which the manager streams.
constexpr uint32_t OBJECTMGR_START_FRAME = 20;
// The camera must have moved this far since the last pass.
constexpr float OBJECTMGR_UPDATE_MOVE = 10.0f;
// The height of the last pass's position that asks for a pass at once.
constexpr float OBJECTMGR_FORCE_UPDATE_Y = -9999999.0f;

struct strObjectWildcard {
    char szName[OBJECTMGR_WILDCARD_CHARS];
    float fVisibleDistance;
    uint8_t bBillboard;
    float uLeft, vTop, uRight, vBottom;
};
static_assert(sizeof(strObjectWildcard) == 152, "wildcard record");

// One placed object of a kind.
struct strObjectInstance {
    strObject* hObject;      // the engine object; null while not created
    char szName[OBJECT_INSTANCE_NAME_CHARS];   // always terminated
    vm::Float3 vPosition;
    vm::Float3 vForward;
    vm::Float3 vSide;
    vm::Float3 vUp;
    vm::Float3 vScale;
    uint32_t dwFlags;
    uint32_t dwFlags2;
    uint8_t bTree;
};

// One kind of object, named by its model file.
struct ObjectDef {
    char szName[OBJECTDEF_NAME_CHARS];   // always terminated
    uint8_t bFlag;                       // objects get flag 0x4 and lose 0x8
    strObjectInstance* pInstances;       // owned (new[])
    uint32_t dwCount;
    float fVisibleDistance;
    uint8_t bBillboard;
};

// One billboard vertex as g_pSpriteVertexLayout reads it (36 bytes).
struct strOMVertex {
    vm::Float3 pos;
    vm::Float4 colour;
    float u, v;
};
static_assert(sizeof(strOMVertex) == 36, "billboard vertex");

class ObjectMgr {
public:
    ObjectMgr();
    virtual ~ObjectMgr();
    ObjectMgr(const ObjectMgr&) = delete;
    ObjectMgr& operator=(const ObjectMgr&) = delete;

    // "scripts\multiple_objects.txt" into the wildcard table (construction).
    void ReadWildcards();
    // The first wildcard whose text occurs in the name (lower case); null when none.
    const strObjectWildcard* MatchWildcard(const char* name) const;

    // World start: the placement file of the world (the world file's name
    // with ".om" added), then the six building kinds made and kept.
    void LoadOm(const char* worldFileName);
    // Reads a placement file image into the definitions (after Clear); false,
    // logged with the file name, when the image is refused as a whole.
    bool ReadOmImage(const uint8_t* data, size_t size, const char* fileName);
    // World entry: buffers, atlas and the first object of each billboard kind.
    void OnEnterWorld();
    // World leave: the counters, the two GPU buffers, then every definition
    // with its instances' engine objects.
    void ClearCounters();
    void ReleaseBuffers();
    void Clear();
    // Once a frame from the engine update: objects made near the camera and
    // deleted beyond their kind's distance.
    void Update();
    // Render sequence, when m_bRebuildVB is set.
    void RebuildVB(plat::gpu::Context* context);
    // The scene pass: the written billboards in one draw.
    void RenderBillboards(plat::gpu::Context* context);
    // Console "DumpOm".
    void Dump();

    void InstantiateBuilding(const char* path);
    void CreateInstanceObject(strObjectInstance* instance, ObjectDef* definition, int index);
    void WriteBillboard(const strObjectInstance* instance, int index);
    // The billboards of every billboard kind's instances without an object
    // (or in a hidden sector) within the far distance, at most 23,999.
    void WriteBillboards();
    void CreateBuffers();

    // Wildcards
    strObjectWildcard m_Wildcards[MAX_OBJECTMGR_WILDCARDS];
    int32_t m_iNumWildcards = 0;

    // Definitions, their atlas rectangles (uLeft, vTop, uRight, vBottom) and
    // boxes (the model's own, from its first engine object).
    ObjectDef m_Defs[MAX_OBJECTMGR_DEFS];
    int32_t m_iNumDefs = 0;
    vm::Float4 m_AtlasRect[MAX_OBJECTMGR_DEFS];
    vm::Float3 m_BoxMin[MAX_OBJECTMGR_DEFS];
    vm::Float3 m_BoxMax[MAX_OBJECTMGR_DEFS];

    uint8_t m_bRebuildVB = 0;
    uint8_t m_bCreating = 0;
    uint8_t m_bDeleting = 0;

    uint32_t m_AtlasTexture = 0;   // TextureSlot of "multiple_objects.dds"

    float m_fUpdateTimer = 0.0f;
    vm::Float3 m_vLastUpdatePos{0.0f, 0.0f, 0.0f};

    // Billboards: GPU buffers and their CPU copies.
    plat::gpu::Buffer* m_VB = nullptr;
    plat::gpu::Buffer* m_IB = nullptr;
    std::unique_ptr<strOMVertex[]> m_pVertices;
    std::unique_ptr<uint32_t[]> m_pIndices;
    uint32_t m_dwNumBillboards = 0;
    uint32_t m_dwNumIndices = 0;

private:
    void ClearDefinition(int index);
};

extern ObjectMgr& g_ObjectMgr;
