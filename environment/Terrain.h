// The terrain: a regular grid of vertices read from "scripts\terrain\<name>.bin"
// when a world is entered, never drawn whole. The terrain worker
// ("MTTerrainUpdate") builds vertex and index arrays for three rings of
// detail around the camera whenever the camera has moved 32 units or more
// since the last build; the main thread uploads them into one fixed-size
// vertex buffer and one fixed-size index buffer and draws them with one
// indexed draw. The grid goes once to the physics, which builds the
// terrain's collision bodies from it.
//
// Units: Terrain.cpp (the file, the name, the release), TerrainBuild.cpp (the
// worker's rings), TerrainDraw.cpp (buffers, upload and draws).
#pragma once

#include "platform/math/VMath.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace plat::gpu { class Context; struct Buffer; struct ShaderResourceView; }

// The file's header: read whole and stepped over; none of it is used.
constexpr uint32_t TERRAIN_HEADER_BYTES = 1100;
// The patch records of an older layout that a file may still carry.
constexpr uint32_t TERRAIN_PATCH_RECORD_BYTES = 163508;
// The arrays the worker fills, fixed in size.
constexpr uint32_t MAX_TERRAIN_VB = 180000;
constexpr uint32_t MAX_TERRAIN_IB = 340000;
// A quad is refused once the counts reach these.
constexpr uint32_t TERRAIN_VB_LIMIT = MAX_TERRAIN_VB - 4;
constexpr uint32_t TERRAIN_IB_LIMIT = MAX_TERRAIN_IB - 6;
// The smallest grid the rings can be built on (the outer ring keeps four
// columns and rows from each edge): smaller grids are refused.
constexpr uint32_t TERRAIN_MIN_SIDE = 8;
// The worker builds again once the camera has moved this far (x and z).
constexpr float TERRAIN_REBUILD_DISTANCE = 32.0f;
// Where the camera's last build counts as being before any build.
constexpr float TERRAIN_NO_BUILD_POS = 10000.0f;
// Grid vertices inside a field are drawn this much lower.
constexpr float TERRAIN_FIELD_LOWERING = 0.3f;
constexpr int TERRAIN_NAME_LENGTH = 256;

// The file's 1,100-byte header (offsets in the comments). Only InitHeader's
// defaults are ever set; a file's header is read over them.
struct strTerrainHeader {
    float f0;                  // 0
    float f4;                  // 4
    float f8;                  // 8
    float f12;                 // 12
    float f16;                 // 16
    uint8_t b20;               // 20, 3 bytes padding follow
    uint8_t pad21[3];
    int32_t i24;               // 24
    float f28;                 // 28
    char szTexture0[256];      // 32
    float f288;                // 288
    char szTexture1[256];      // 292
    char szTexture2[256];      // 548
    char szTexture3[256];      // 804
    float f1060[6];            // 1060
    char szName[16];           // 1084
};
static_assert(sizeof(strTerrainHeader) == TERRAIN_HEADER_BYTES, "strTerrainHeader is the file's 1,100 bytes");

// The terrain's GPU vertex (56 bytes, g_pTerrainVertexLayout).
struct strTerrainVertex {
    vm::Float3 vPosition;      // lowered by 0.3 inside a field
    vm::Float3 vNormal;
    vm::Float4 vColor0;        // m_pColors0 unpacked to r, g, b, a in 0..1
    vm::Float4 vColor1;        // m_pColors1 likewise
};
static_assert(sizeof(strTerrainVertex) == 56, "strTerrainVertex is 56 bytes");

// The plain draw's groups of quads: the quads of a group weigh the same
// layers and are drawn with the effect that reads only those.
struct strTerrainGroup {
    uint8_t layers = 0;          // bit k: the group's quads weigh layer k
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// The built quads (six indices each, over four vertices) reordered into
// groups by the layers they weigh: `grouped` gets the indices group after
// group (in increasing order of the layer bits, the quads of a group in
// their built order), `groups` the ranges. A quad weighing no layer at all
// joins layer 0's group (its colour is black whatever the layers hold).
void GroupTerrainQuads(const strTerrainVertex* vertices, const uint32_t* indices, uint32_t quads,
                       std::vector<uint32_t>* grouped, std::vector<strTerrainGroup>* groups);

// RenderParams (96 bytes): the view x projection (transposed for the
// shaders), the reciprocal detail densities of the seven layers, a pad.
struct strTerrainRenderParams {
    vm::Float4x4 mViewProj;
    float fInvDensity[7];
    float fPad;
};
static_assert(sizeof(strTerrainRenderParams) == 96, "RenderParams is 96 bytes");

// The height grid the physics builds the terrain's collision bodies from:
// W x H vertex positions, row-major (column c of row r at r x W + c), x
// growing with the column and z with the row. No grid: null and 0 x 0.
struct strTerrainGrid {
    const vm::Float3* pPositions = nullptr;
    uint32_t dwWidth = 0;    // columns
    uint32_t dwHeight = 0;   // rows
};

class ETerrain {
public:
    ETerrain();
    virtual ~ETerrain();
    ETerrain(const ETerrain&) = delete;
    ETerrain& operator=(const ETerrain&) = delete;

    void InitHeader();
    // The world file's "WorldTerrain": the name to load at world entry.
    void SetName(const char* name);
    // World start: no terrain named.
    void ClearName();

    // World entry, when a terrain is named: reads the grid, hands it to the
    // physics and marks the arrays ready for upload. A missing or damaged
    // file logs "Failed to load terrain <name>" and keeps no grid.
    void Load();
    // World entry with a grid: the vertex, index and RenderParams buffers.
    void CreateBuffers();
    // World leave, after the workers are closed: frees the grid arrays and
    // the buffers (W = H = 0), so that a later world without a terrain
    // neither draws nor builds the old one.
    void Release();

    // Main thread, once a frame: what the worker's next pass builds for (the
    // camera position, the far distance "FarZ" and the low-graphics switch).
    // The worker reads only this copy, never the camera or the settings.
    void PublishView(const vm::Float3& camera, float farZ, bool lowGraphics);
    vm::Float3 ViewPosition() const;

    // The terrain worker's pass, run while it holds the terrain mutex.
    void Update();
    void BuildAroundCamera();
    void BuildRegion(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
    // Main thread, holding the terrain mutex, only while m_bRebuilt is set:
    // uploads the arrays the worker built.
    void Rebuild();

    // The scene pass: the plain draw (low graphics) and the tessellated one.
    void Render(plat::gpu::Context* context);
    void RenderTessellated(plat::gpu::Context* context);
    // Another view (mirrors, the map) with its own view and projection.
    void RenderView(plat::gpu::Context* context, const vm::Float4x4& view, const vm::Float4x4& projection);
    // The terrain's depth into sky-light shadow map 0 (near) or 1 (far).
    void RenderShadow(plat::gpu::Context* context, int map);

    bool HasGrid() const { return m_dwWidth != 0 && m_dwHeight != 0; }
    // The grid as loaded (not lowered under fields).
    strTerrainGrid GetGrid() const { return {m_pPositions, m_dwWidth, m_dwHeight}; }

    strTerrainHeader m_Header{};
    uint32_t m_dwWidth = 0;                  // W, grid columns
    uint32_t m_dwHeight = 0;                 // H, grid rows
    vm::Float3* m_pPositions = nullptr;      // W x H, row-major
    vm::Float3* m_pNormals = nullptr;
    uint32_t* m_pColors0 = nullptr;          // 0xAARRGGBB
    uint32_t* m_pColors1 = nullptr;
    // The worker's arrays and the counts of its last build.
    strTerrainVertex m_Vertices[MAX_TERRAIN_VB];
    uint32_t m_Indices[MAX_TERRAIN_IB];
    uint32_t m_dwBuiltVertices = 0;
    uint32_t m_dwBuiltTriangles = 0;
    // The counts of the last upload (main thread; the draws use them).
    uint32_t m_dwDrawVertices = 0;
    uint32_t m_dwDrawTriangles = 0;
    // The hand-over: set, the arrays wait for upload and only the main thread
    // reads them; clear, only the worker writes them.
    std::atomic<bool> m_bRebuilt{false};
    vm::Float3 m_vLastBuildPos{TERRAIN_NO_BUILD_POS, TERRAIN_NO_BUILD_POS, TERRAIN_NO_BUILD_POS};
    char m_szName[TERRAIN_NAME_LENGTH] = {};
    uint8_t m_bToLoad = 0;                   // the world file named a terrain
    plat::gpu::Buffer* m_pVB = nullptr;
    plat::gpu::Buffer* m_pIB = nullptr;
    plat::gpu::Buffer* RenderParams = nullptr;
    // The groups of the uploaded indices (the index buffer holds them group
    // after group), and for each set of layers the constant buffer that
    // lists them (pixel register 8), made when first drawn.
    static constexpr int LAYER_SETS = 128;
    std::vector<strTerrainGroup> m_Groups;
    std::vector<uint32_t> m_GroupedIndices;
    plat::gpu::Buffer* m_pGroupParams[LAYER_SETS] = {};
    // Tests: the plain draw as one draw of every layer.
    static inline bool s_bWholeDrawOnly = false;
    // The view the worker builds for (PublishView).
    std::atomic<float> m_fViewX{0.0f}, m_fViewY{0.0f}, m_fViewZ{0.0f};
    std::atomic<float> m_fViewFarZ{1024.0f};
    std::atomic<bool> m_bViewLowGraphics{false};

private:
    void FreeGrid();
    void ReleaseBuffers();
    // Writes the matrix and densities into RenderParams and binds what the
    // main draws share; false when nothing is to be drawn.
    bool BeginDraw(plat::gpu::Context* context, const vm::Matrix& viewProj);
    void DrawIndexed(plat::gpu::Context* context);
    // The plain draw group by group, from the whole draw's views; false
    // (nothing drawn) without the groups or their effects.
    bool DrawGroups(plat::gpu::Context* context, plat::gpu::ShaderResourceView* const* views);

    // The grid's storage (the pointers above point into it).
    std::vector<vm::Float3> m_Positions, m_Normals;
    std::vector<uint32_t> m_Colors0, m_Colors1;
};

extern ETerrain& Terrain;
