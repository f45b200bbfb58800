// Blowing leaves and litter: small animated leaves carried across the ground
// near the camera by day.
//
// A regular grid of ground points (8 m apart) is laid over the world object
// named "grass", each point found with rays, and cached in "<world>.dst" in
// the game folder. Up to 36 particles travel from grid row to grid row
// (always towards +z), stepping one column left, right or not at all at
// random, bobbing up and down and cycling through the 32 frames of the atlas
// "liscie_smieci.dds". All of it runs only while the console variable
// "DrawDust" is on. One set of static state, main thread only.
#pragma once

#include "platform/math/VMath.h"
#include "render/textures/TextureTable.h"

#include <cstdint>
#include <cstdio>

namespace plat::gpu {
class Context;
struct Buffer;
} // namespace plat::gpu

constexpr int32_t DUST_PARTICLES = 36;
constexpr float DUST_SPACING = 8.0f;
// Frames 0..15 lie in the variant's first atlas row, 16..31 in its second.
constexpr int32_t DUST_FRAMES = 32;
constexpr float DUST_FRAME_SECONDS = 0.07f;
constexpr float DUST_HALF_SIZE = 0.125f;
constexpr float DUST_FAR = 80.0f;                    // horizontal distance that ends a particle
constexpr uint32_t DUST_VERTEX_BYTES = 36;
constexpr uint32_t DUST_VB_BYTES = 7776;             // 36 quads of six vertices
constexpr uint32_t DUST_FIRST_FRAME = 29;            // world frames before the leaves start
// The cache holds at most this many points; a larger count is a damaged file.
constexpr int64_t DUST_MAX_POINTS = 1000000;
constexpr uint64_t DUST_CACHE_HEADER = 8;
constexpr const char* DUST_OBJECT_NAME = "grass";
constexpr const char* DUST_TEXTURE = "liscie_smieci.dds";

struct strDustParticle {
    uint8_t bActive = 0;
    int32_t iColumn = 0, iRow = 0;           // grid cell of the current point
    int32_t iNextColumn = 0, iNextRow = 0;   // grid cell of the target point
    vm::Float3 vCurrent{0.0f, 0.0f, 0.0f};
    vm::Float3 vTarget{0.0f, 0.0f, 0.0f};
    float fSpeed = 0.0f;                     // units per second, 1.5 .. 3.0
    float fTravelled = 0.0f;                 // along the current segment
    float fLength = 0.0f;                    // of the current segment
    vm::Float3 vDirection{0.0f, 0.0f, 0.0f}; // unit, current to target
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};  // drawn this frame
    int32_t iVariant = 0;                    // atlas variant 0..3
    int32_t iFrame = 0;                      // animation frame 0..31
    float fFrameTimer = 0.0f;
    float fBobPhase = 0.0f;                  // radians
    float fBobAmplitude = 0.0f;
    float fBobSpeed = 0.0f;                  // radians per second
};

// The renderer's position-colour-texture vertex.
struct strDustVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(strDustVertex) == DUST_VERTEX_BYTES, "leaf vertex");
static_assert(DUST_PARTICLES * 6 * DUST_VERTEX_BYTES == DUST_VB_BYTES, "leaf buffer");
static_assert(sizeof(vm::Float3) == 12, "grid point as three floats");

class CDust {
public:
    // Once a frame from the game update: nothing unless "DrawDust" is on and
    // the world is 29 frames old; makes the grid while it is not ready, then
    // spawns and moves the particles and writes the vertex buffer.
    static void Update();
    // Builds or loads the grid; once it is ready (and "DrawDust" is on) takes
    // the atlas and creates the vertex buffer.
    static void Init();
    // World leave: the grid and the vertex buffer.
    static void Release();
    // World entry: the grid is made again before it is used.
    static void ClearGridReady();
    // The world-effects pass, while ready, "DrawDust" on and by day: the
    // written quads, alpha blended without writing depth.
    static void Render(plat::gpu::Context* context);

    // ---- The grid ----
    // Loads the cache "<world>.dst" or drops the points over "grass" and
    // writes the cache. The ready byte tells whether a grid now exists.
    static void BuildGrid();
    // Reads the cache: false (nothing changed) when it is missing or damaged.
    static bool LoadGrid(const char* fileName);
    // Reads a cache of `size` bytes from the open file into the grid; a file
    // whose counts are not above 0, whose point count exceeds DUST_MAX_POINTS
    // or whose size is not 8 + 12 x points is refused with a log line.
    static bool ReadGrid(FILE* file, uint64_t size, const char* fileName);
    static void SaveGrid(const char* fileName);
    // The cache's name for the current world: "%s.dst".
    static void CacheName(char* out, size_t size);
    // The ground point under `from`, lifted until it is clear around; the
    // pre-filled height when no ray hits.
    static vm::Float3 DropPoint(const vm::Float3& from, float prefilledY);
    static bool IsClearAround(const vm::Float3& spot);
    static void FreeGrid();
    static const vm::Float3& Point(int32_t column, int32_t row) { return m_pvCoords[row * m_iSzer + column]; }

    // ---- The particles ----
    static void SpawnParticle(strDustParticle& particle);
    static void FindNearestCell(const vm::Float3& spot, int32_t* column, int32_t* row);
    static void NextTarget(strDustParticle& particle);
    static void MoveParticle(strDustParticle& particle);
    // Every active particle's quad into `out` (room for DUST_PARTICLES
    // quads); the triangle count is set.
    static void WriteQuads(strDustVertex* out);
    static void FillVB();

    static inline uint8_t s_bReady = 0;   // the grid exists for this world
    static inline int32_t m_iSzer = 0;    // columns, along x
    static inline int32_t m_iDl = 0;      // rows, along z
    static inline vm::Float3* m_pvCoords = nullptr;
    static inline strDustParticle m_Particles[DUST_PARTICLES];
    static inline plat::gpu::Buffer* m_pDustVB = nullptr;
    static inline uint32_t m_dwTriangles = 0;
    static inline TextureSlot m_Texture = 0;
    static inline float m_fTimeStep = 0.0f;
    // The leaves' own random sequence: the game's generator run on a state of
    // its own (GameRandFrom), so that the leaves, which draw every frame, do
    // not move the sequence the game's other objects draw from.
    static inline uint32_t m_dwRandom = 1;
};
