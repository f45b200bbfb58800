// The terrain worker's pass: three rings of quads around the camera, one
// cell wide near it, two cells in the middle ring and eight beyond, written
// into the CPU arrays the main thread uploads.
#include "environment/Terrain.h"

#include "core/console/Console.h"
#include "farm/PlantMgr.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float INNER_RADIUS = 140.0f;
constexpr float MIDDLE_RADIUS = 320.0f;
constexpr float INNER_RADIUS_LOW = 80.0f;
constexpr float MIDDLE_RADIUS_LOW = 220.0f;
constexpr int32_t INNER_MARGIN = 2;
constexpr int32_t MIDDLE_MARGIN = 6;
constexpr int32_t MIDDLE_STEP = 2;
constexpr int32_t OUTER_STEP = 8;

// A distance in cells, truncated toward zero. Kept within a billion cells so
// that no sum of cells overflows (a grid has at most 2^32 - 1 columns).
int64_t Cells(float distance, float cellSize)
{
    const double cells = static_cast<double>(distance) / static_cast<double>(cellSize);
    if (!(cells == cells))
        return 0;
    return static_cast<int64_t>(std::trunc(std::clamp(cells, -1e9, 1e9)));
}

int32_t ClampCell(int64_t cell, int64_t low, int64_t high)
{
    return static_cast<int32_t>(std::clamp(cell, low, high));
}

vm::Float4 Unpack(uint32_t argb)
{
    constexpr float SCALE = 1.0f / 255.0f;
    return vm::Float4{static_cast<float>((argb >> 16) & 0xFFu) * SCALE, static_cast<float>((argb >> 8) & 0xFFu) * SCALE,
                      static_cast<float>(argb & 0xFFu) * SCALE, static_cast<float>(argb >> 24) * SCALE};
}

} // namespace

void ETerrain::PublishView(const vm::Float3& camera, float farZ, bool lowGraphics)
{
    m_fViewX.store(camera.x, std::memory_order_relaxed);
    m_fViewY.store(camera.y, std::memory_order_relaxed);
    m_fViewZ.store(camera.z, std::memory_order_relaxed);
    m_fViewFarZ.store(farZ, std::memory_order_relaxed);
    m_bViewLowGraphics.store(lowGraphics, std::memory_order_relaxed);
}

vm::Float3 ETerrain::ViewPosition() const
{
    return vm::Float3{m_fViewX.load(std::memory_order_relaxed), m_fViewY.load(std::memory_order_relaxed),
                      m_fViewZ.load(std::memory_order_relaxed)};
}

void ETerrain::Update()
{
    if (!m_pVB || !m_pIB || !HasGrid())
        return;
    const vm::Float3 camera = ViewPosition();
    const float dx = camera.x - m_vLastBuildPos.x;
    const float dz = camera.z - m_vLastBuildPos.z;
    if (std::sqrt(dx * dx + dz * dz) < TERRAIN_REBUILD_DISTANCE || m_bRebuilt.load())
        return;
    m_vLastBuildPos = camera;
    BuildAroundCamera();
    m_bRebuilt.store(true);
}

void ETerrain::BuildAroundCamera()
{
    // The worker's pass checks the buffers before it builds.
    if (!m_pPositions || !HasGrid())
        return;
    const vm::Float3 camera = ViewPosition();
    m_bRebuilt.store(false);

    const int64_t W = m_dwWidth;
    const int64_t H = m_dwHeight;
    const vm::Float3& p0 = m_pPositions[0];
    const vm::Float3& p1 = m_pPositions[W * H - 1];
    const float x = std::clamp(camera.x, p0.x, p1.x);
    const float z = std::clamp(camera.z, p0.z, p1.z);

    const float sx = (p1.x - p0.x) / static_cast<float>(W);
    const float sz = (p1.z - p0.z) / static_cast<float>(H);
    const int64_t ci = ClampCell(Cells(x - p0.x, sx), 1, W - 2);
    const int64_t ri = ClampCell(Cells(z - p0.z, sz), 1, H - 2);

    const bool low = m_bViewLowGraphics.load(std::memory_order_relaxed);
    const float r1 = low ? INNER_RADIUS_LOW : INNER_RADIUS;
    const float r2 = low ? MIDDLE_RADIUS_LOW : MIDDLE_RADIUS;
    float r3 = m_fViewFarZ.load(std::memory_order_relaxed);
    if (r2 > r3 - 8.0f * sx)
        r3 = r2 + 8.0f * sx;

    const int32_t a0 = ClampCell(ci - Cells(r1, sx), 1, W - 2), a1 = ClampCell(ci + Cells(r1, sx), 1, W - 2);
    const int32_t b0 = ClampCell(ri - Cells(r1, sz), 1, H - 2), b1 = ClampCell(ri + Cells(r1, sz), 1, H - 2);
    const int32_t c0 = ClampCell(ci - Cells(r2, sx), 1, W - 2), c1 = ClampCell(ci + Cells(r2, sx), 1, W - 2);
    const int32_t d0 = ClampCell(ri - Cells(r2, sz), 1, H - 2), d1 = ClampCell(ri + Cells(r2, sz), 1, H - 2);
    const int32_t e0 = ClampCell(ci - Cells(r3, sx), 3, W - 4), e1 = ClampCell(ci + Cells(r3, sx), 3, W - 4);
    const int32_t f0 = ClampCell(ri - Cells(r3, sz), 3, H - 4), f1 = ClampCell(ri + Cells(r3, sz), 3, H - 4);

    m_dwBuiltVertices = 0;
    m_dwBuiltTriangles = 0;

    // Inner ring: one-cell quads over the inner block widened by two cells.
    const int32_t innerRowEnd = b1 + INNER_MARGIN < H ? b1 + INNER_MARGIN : b1;
    const int32_t innerColEnd = a1 + INNER_MARGIN < W ? a1 + INNER_MARGIN : a1;
    for (int32_t r = b0 > INNER_MARGIN ? b0 - INNER_MARGIN : b0; r < innerRowEnd; ++r)
        for (int32_t c = a0 > INNER_MARGIN ? a0 - INNER_MARGIN : a0; c < innerColEnd; ++c)
            BuildRegion(c, r, c + 1, r + 1);

    // Middle ring: two-cell quads, six more rows and columns beyond its
    // extent (none before its first column), skipping what lies strictly
    // inside the inner block. A quad that would reach past the grid's last
    // column or row (an odd extent ending seven cells from the edge) is
    // skipped: its far corners are not in the grid.
    const int32_t middleRowEnd = d1 + MIDDLE_MARGIN < H ? d1 + MIDDLE_MARGIN : d1;
    const int32_t middleColEnd = c1 + MIDDLE_MARGIN < W ? c1 + MIDDLE_MARGIN : c1;
    for (int32_t r = d0 > MIDDLE_MARGIN ? d0 - MIDDLE_MARGIN : d0; r < middleRowEnd; r += MIDDLE_STEP)
        for (int32_t c = c0; c < middleColEnd; c += MIDDLE_STEP) {
            if (c + MIDDLE_STEP > W - 1 || r + MIDDLE_STEP > H - 1)
                continue;
            if (a0 < c && c < a1 && a0 < c + MIDDLE_STEP && c + MIDDLE_STEP < a1 && b0 < r && r < b1 &&
                b0 < r + MIDDLE_STEP && r + MIDDLE_STEP < b1)
                continue;
            BuildRegion(c, r, c + MIDDLE_STEP, r + MIDDLE_STEP);
        }

    // Outer ring: eight-cell quads out to the far distance, skipping what lies
    // strictly inside the middle block.
    for (int32_t r = f0; r < f1 - OUTER_STEP; r += OUTER_STEP)
        for (int32_t c = e0; c < e1 - OUTER_STEP; c += OUTER_STEP) {
            if (c0 < c && c < c1 && c0 < c + OUTER_STEP && c + OUTER_STEP < c1 && d0 < r && r < d1 &&
                d0 < r + OUTER_STEP && r + OUTER_STEP < d1)
                continue;
            BuildRegion(c, r, c + OUTER_STEP, r + OUTER_STEP);
        }
}

void ETerrain::BuildRegion(int32_t c0, int32_t r0, int32_t c1, int32_t r1)
{
    if (m_dwBuiltVertices >= TERRAIN_VB_LIMIT) {
        Console.Print("MAX_TERRAIN_VB exceeded!");
        return;
    }
    if (3 * m_dwBuiltTriangles >= TERRAIN_IB_LIMIT) {
        Console.Print("MAX_TERRAIN_IB exceeded!");
        return;
    }
    const uint32_t n = m_dwBuiltVertices;
    const int32_t corners[4][2] = {{c0, r0}, {c1, r0}, {c0, r1}, {c1, r1}};
    for (int k = 0; k < 4; ++k) {
        const size_t i = static_cast<size_t>(corners[k][1]) * m_dwWidth + static_cast<size_t>(corners[k][0]);
        strTerrainVertex& v = m_Vertices[n + k];
        v.vPosition = m_pPositions[i];
        if (PlantMgr.FindFieldAt(v.vPosition, nullptr))
            v.vPosition.y -= TERRAIN_FIELD_LOWERING;
        v.vNormal = m_pNormals[i];
        v.vColor0 = Unpack(m_pColors0[i]);
        v.vColor1 = Unpack(m_pColors1[i]);
    }
    uint32_t* index = &m_Indices[3 * m_dwBuiltTriangles];
    index[0] = n;
    index[1] = n + 2;
    index[2] = n + 3;
    index[3] = n;
    index[4] = n + 3;
    index[5] = n + 1;
    m_dwBuiltVertices += 4;
    m_dwBuiltTriangles += 2;
}
