// Blowing leaves and litter: the ground grid over "grass" and its cache, the
// particles' walk from row to row, their quads and their draw.
#include "environment/Dust.h"

#include "core/base/FileUtil.h"
#include "core/base/Random.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/RayTest.h"
#include "environment/WorldSprites.h"
#include "platform/gpu/Context.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "world/MainGame.h"

#include <cmath>
#include <cstring>
#include <new>

namespace gpu = plat::gpu;

namespace {

constexpr float DROP_DEPTH = 500.0f;
// Half the grid spacing, so the clear zones of two neighbouring points just meet.
constexpr float CLEAR_REACH = 4.0f;
constexpr float TWO_PI = 6.2831853f;
constexpr float FRAME_U = 0.0625f;       // one atlas column
constexpr float VARIANT_V = 0.25f;       // two atlas rows per variant
constexpr float SECOND_ROW_V = 0.125f;   // frames 16..31
// 8 + 12 x 1000000 = 12000008 bytes, the size of the largest grid that ReadGrid accepts.
constexpr uint64_t CACHE_MAX_BYTES = DUST_CACHE_HEADER + 12u * static_cast<uint64_t>(DUST_MAX_POINTS);
constexpr const char* DAMAGED_CACHE = "CDust: damaged leaf grid cache ignored, building it again: ";


// The next value 0..0x7FFF of the leaves' sequence.
int Rand() { return GameRandFrom(&CDust::m_dwRandom); }

// A value in [0, range), as RandomFloat draws it, from the leaves' sequence.
float RandomRange(float range) { return static_cast<float>(Rand() & 0x7FFF) / 32768.0f * range; }
float RandomFraction() { return RandomRange(1.0f); }

// 20 to 60 units.
float SpawnDistance() { return 20.0f + 40.0f * static_cast<float>(Rand() & 0x7FFF) / 32768.0f; }

void LogWithName(const char* text, const char* name)
{
    char line[512];
    std::snprintf(line, sizeof(line), "%s%s", text, name);
    Console.Print(line);
}

// Leaves no object out and skips neither extra flag. On a hit the end point is moved to the hit,
// so callers pass a copy or a point they want replaced.
bool TestSegment(const vm::Float3& from, vm::Float3* to)
{
    return TestLineOfSight(&from, to, nullptr, false, false) != 0;
}

} // namespace

// ---- The grid ----

void CDust::CacheName(char* out, size_t size) { std::snprintf(out, size, "%s.dst", Engine.m_CurrentWorld); }

// Pointer and counts are cleared together, so no count outlives its array. The ready byte is not
// touched: Release clears it itself, and the other callers install a new grid straight afterwards.
void CDust::FreeGrid()
{
    delete[] m_pvCoords;
    m_pvCoords = nullptr;
    m_iSzer = 0;
    m_iDl = 0;
}

bool CDust::IsClearAround(const vm::Float3& spot)
{
    const vm::Float3 shifts[4] = {{CLEAR_REACH, 0.0f, 0.0f}, {-CLEAR_REACH, 0.0f, 0.0f}, {0.0f, 0.0f, -CLEAR_REACH},
                                  {0.0f, 0.0f, CLEAR_REACH}};
    for (const vm::Float3& shift : shifts) {
        // A fresh end point for each direction, since a hit overwrites it. The reach of 4 units is
        // above the line-of-sight test's minimum of 1.0, so these short rays are really cast.
        vm::Float3 end = Add(spot, shift);
        if (TestSegment(spot, &end))
            return false;
    }
    return true;
}

vm::Float3 CDust::DropPoint(const vm::Float3& from, float prefilledY)
{
    // The hit point starts out as the lower end of the segment, 500 units down. The line-of-sight
    // test casts from that end upwards, so the surface found is the lowest one, not the first one
    // below the start.
    vm::Float3 hit{from.x, from.y - DROP_DEPTH, from.z};
    if (!TestSegment(from, &hit))
        return {from.x, prefilledY, from.z};
    // Climbs in steps of 1 until the four side rays are free, for example out of a hollow or from
    // under a solid body. If no height is clear, the first one at or above the start is taken
    // untested: a hit at 2.5 under a start at 5 tries 3.5 and 4.5 and returns 5.5.
    float h = hit.y + 1.0f;
    while (h < from.y) {
        if (IsClearAround({hit.x, h, hit.z}))
            break;
        h += 1.0f;
    }
    return {hit.x, h, hit.z};
}

bool CDust::ReadGrid(FILE* file, uint64_t size, const char* fileName)
{
    int32_t counts[2] = {0, 0};
    if (!file || !ReadInt32s(counts, file, 2)) {
        LogWithName(DAMAGED_CACHE, fileName);
        return false;
    }
    // The counts and the length are checked before anything is allocated: a
    // damaged file must neither allocate from a wild count nor leave a ready
    // grid of points it never held.
    const int64_t points = static_cast<int64_t>(counts[0]) * counts[1];
    // Each count is checked by itself because two negative ones give a positive product: -2 x -3
    // is 6. A grid of 100 x 50 has 5000 points and must come from a file of exactly 8 + 60000 =
    // 60008 bytes.
    if (counts[0] <= 0 || counts[1] <= 0 || points > DUST_MAX_POINTS ||
        size != DUST_CACHE_HEADER + 12u * static_cast<uint64_t>(points)) {
        LogWithName(DAMAGED_CACHE, fileName);
        return false;
    }
    vm::Float3* coords = new (std::nothrow) vm::Float3[static_cast<size_t>(points)];
    if (!coords) {
        Console.Print("FATAL! m_pvCoords=new DV[m_iSzer*m_iDl] == 0!");
        return false;
    }
    const size_t bytes = static_cast<size_t>(points) * sizeof(vm::Float3);
    SaveBytesRead += static_cast<uint32_t>(bytes);
    if (std::fread(coords, 1, bytes, file) != bytes) {
        delete[] coords;
        LogWithName(DAMAGED_CACHE, fileName);
        return false;
    }
    // The old grid goes only now that the new points are fully read, so every failure above leaves
    // it as it was. Setting the ready byte is left to BuildGrid.
    FreeGrid();
    m_iSzer = counts[0];
    m_iDl = counts[1];
    m_pvCoords = coords;
    return true;
}

bool CDust::LoadGrid(const char* fileName)
{
    FILE* file = nullptr;
    uint64_t size = 0;
    const EFileRead opened = OpenBoundedFile(fileName, CACHE_MAX_BYTES, &file, &size);
    if (opened != EFileRead::Ok) {
        // Only an oversized file is logged here; any other failure to open it, such as a missing
        // cache, quietly leads to a new build.
        if (opened == EFileRead::TooLarge)
            LogWithName(DAMAGED_CACHE, fileName);
        return false;
    }
    const bool loaded = ReadGrid(file, size, fileName);
    std::fclose(file);
    return loaded;
}

void CDust::SaveGrid(const char* fileName)
{
    FILE* file = plat::OpenFile(fileName, "wb");
    if (!file) {
        LogWithName("Nie moge otworzyc pliku do zapisu: ", fileName);
        return;
    }
    // Columns first, then rows, then the points row by row: the order in which ReadGrid takes them
    // back.
    WriteInt32(file, m_iSzer);
    WriteInt32(file, m_iDl);
    const size_t bytes = static_cast<size_t>(m_iSzer) * static_cast<size_t>(m_iDl) * sizeof(vm::Float3);
    SaveBytesWritten += static_cast<uint32_t>(bytes);
    std::fwrite(m_pvCoords, 1, bytes, file);
    std::fclose(file);
}

void CDust::BuildGrid()
{
    char cache[300];
    CacheName(cache, sizeof(cache));
    // A cache that loads is used as it stands, without a look at the grass object. After that mesh
    // is moved or reshaped, the file must be deleted for the points to follow.
    if (LoadGrid(cache)) {
        s_bReady = 1;
        return;
    }
    HOBJECT grass = Engine.FindObjectByName(DUST_OBJECT_NAME, false, false);
    // The ready byte stays clear on this and the later early returns, so Update comes back here on
    // the next frame.
    if (!grass || grass->ObjectType != OBJECT_MESH)
        return;

    const float width = std::fabs(grass->vWorldMax.x - grass->vWorldMin.x);
    const float depth = std::fabs(grass->vWorldMax.z - grass->vWorldMin.z);
    const float height = std::fabs(grass->vWorldMax.y - grass->vWorldMin.y);
    // Only whole cells count: a width of 100 gives 12.5 and so 12 columns, and a side under 8
    // gives none. The counts stay floating point until the limit is checked, because converting an
    // out-of-range float to an integer is undefined.
    const float columns = std::trunc(width / DUST_SPACING), rows = std::trunc(depth / DUST_SPACING);
    // A box too large for the cache's point count is no grid either.
    if (columns <= 0.0f || rows <= 0.0f || static_cast<double>(columns) * rows > static_cast<double>(DUST_MAX_POINTS))
        return;
    const int32_t szer = static_cast<int32_t>(columns), dl = static_cast<int32_t>(rows);
    vm::Float3* coords = new (std::nothrow) vm::Float3[static_cast<size_t>(szer) * static_cast<size_t>(dl)];
    if (!coords) {
        Console.Print("FATAL! m_pvCoords=new DV[m_iSzer*m_iDl] == 0!");
        return;
    }
    FreeGrid();
    m_iSzer = szer;
    m_iDl = dl;
    m_pvCoords = coords;

    const vm::Float3& pos = grass->vPosition;
    // Gives each point its fallback height, the object's own, which the loop below passes to
    // DropPoint for rays that hit nothing. The zeros for x and z are replaced there in either
    // case.
    for (int32_t i = 0; i < szer * dl; ++i)
        m_pvCoords[i] = {0.0f, pos.y, 0.0f};
    // The corner of a box centred on the object's position, at its top. With x at 0 and a width of
    // 100, the 12 columns stand at -50, -42 and so on up to 38.
    const vm::Float3 start{pos.x - width / 2.0f, pos.y + height / 2.0f, pos.z - depth / 2.0f};
    for (int32_t r = 0; r < dl; ++r)
        for (int32_t c = 0; c < szer; ++c) {
            const vm::Float3 from{start.x + DUST_SPACING * static_cast<float>(c), start.y,
                                  start.z + DUST_SPACING * static_cast<float>(r)};
            // Row by row, the same index that Point uses: with 12 columns, column 3 of row 2 is
            // point 27.
            m_pvCoords[r * szer + c] = DropPoint(from, m_pvCoords[r * szer + c].y);
        }
    // Set before saving because the grid in memory is complete; if the cache cannot be written,
    // the leaves still run and the next load builds the grid again.
    s_bReady = 1;
    SaveGrid(cache);
}

// ---- Life of the unit ----

void CDust::Init()
{
    BuildGrid();
    if (!s_bReady || !g_Settings.DrawDust)
        return;
    m_Texture = Renderer.GetTexture(DUST_TEXTURE, false);
    // Init runs again after ClearGridReady, which leaves the buffer in place, so the old one is
    // released before a new one is made.
    gpu::SafeRelease(m_pDustVB);
    m_dwTriangles = 0;
    if (D3DMain::CreateVertexBuffer(DUST_VB_BYTES, gpu::Usage::Dynamic, &m_pDustVB) != G_OK)
        Console.Print("FAILED creating m_pDustVB!");
    else if (!m_pDustVB)
        Console.Print("Failed to create CDust m_pDustVB");
}

void CDust::Update()
{
    if (!g_Settings.DrawDust || MainGame.m_StartupFrames < DUST_FIRST_FRAME)
        return;
    if (!s_bReady) {
        Init();
        if (!s_bReady)
            return;
    }
    m_fTimeStep = Engine.m_FrameTime;
    // A leaf spawned here is moved in the same pass. This is needed because SpawnParticle leaves
    // vPosition at the origin and only MoveParticle fills it in before the quads are written.
    for (strDustParticle& particle : m_Particles) {
        if (!particle.bActive)
            SpawnParticle(particle);
        if (particle.bActive)
            MoveParticle(particle);
    }
    FillVB();
}

void CDust::Release()
{
    // The ready byte has to fall with the grid, or Point would read through a null pointer. The
    // particles are not reset; NextTarget checks a leftover cell against the new grid's counts
    // before it reads a point.
    FreeGrid();
    gpu::SafeRelease(m_pDustVB);
    m_dwTriangles = 0;
    s_bReady = 0;
}

void CDust::ClearGridReady() { s_bReady = 0; }

// ---- The particles ----

void CDust::FindNearestCell(const vm::Float3& spot, int32_t* column, int32_t* row)
{
    // Columns and rows are searched separately, since the points of a column share their x and
    // those of a row their z: a 12 x 12 grid takes about 24 comparisons instead of 144. The grid
    // must not be empty. A spot outside it gets the nearest edge cell, and a tie keeps the lower
    // index.
    int32_t bestColumn = 0, bestRow = 0;
    float nearest = std::fabs(Point(0, 0).x - spot.x);
    for (int32_t c = 1; c < m_iSzer; ++c) {
        const float d = std::fabs(Point(c, 0).x - spot.x);
        if (d < nearest) {
            nearest = d;
            bestColumn = c;
        }
    }
    nearest = std::fabs(Point(0, 0).z - spot.z);
    for (int32_t r = 1; r < m_iDl; ++r) {
        const float d = std::fabs(Point(0, r).z - spot.z);
        if (d < nearest) {
            nearest = d;
            bestRow = r;
        }
    }
    *column = bestColumn;
    *row = bestRow;
}

void CDust::NextTarget(strDustParticle& p)
{
    p.iNextRow = p.iRow + 1;
    p.iNextColumn = p.iColumn + Rand() % 3 - 1;
    // The last row or a step over the side ends the leaf, so callers must look at bActive
    // afterwards. The row only grows and needs no lower check.
    if (p.iNextRow >= m_iDl || p.iNextColumn < 0 || p.iNextColumn >= m_iSzer) {
        p.bActive = 0;
        return;
    }
    p.vTarget = Point(p.iNextColumn, p.iNextRow);
    const vm::Float3 delta = Sub(p.vTarget, p.vCurrent);
    p.fLength = Length(delta);
    p.fSpeed = 1.5f + 1.5f * RandomFraction();
    // Two equal points would give a length of 0; dividing by 1 then leaves a zero direction
    // instead of a division by zero.
    p.vDirection = Scale(delta, 1.0f / (p.fLength != 0.0f ? p.fLength : 1.0f));
}

void CDust::SpawnParticle(strDustParticle& p)
{
    const int r1 = Rand(), r2 = Rand();
    const float s1 = (Rand() & 1) ? -1.0f : 1.0f, s2 = (Rand() & 1) ? -1.0f : 1.0f;
    // Each part is below 0.5 in size, and z is never positive: leaves travel towards +z, so they
    // start on the -z side of the camera and drift past it. Values of 16384 for both draws give
    // (0.25, 0, -0.25), which is normalised to about (0.707, 0, -0.707); distances of 40 and 20
    // then put the start 28.3 across and 14.1 back.
    vm::Float3 direction{s1 * static_cast<float>(r1 & 0xFFFF) / 65536.0f, 0.0f,
                         -std::fabs(s2 * static_cast<float>(r2 & 0xFFFF) / 65536.0f)};
    const float length = Length(direction);
    direction = Scale(direction, 1.0f / (length != 0.0f ? length : 1.0f));
    const float d1 = SpawnDistance(), d2 = SpawnDistance();
    const vm::Float3 start{g_Camera.vPosition.x + direction.x * d1, g_Camera.vPosition.y,
                           g_Camera.vPosition.z + direction.z * d2};

    int32_t column = 0, row = 0;
    FindNearestCell(start, &column, &row);
    // Resets the whole slot, so the travelled distance, timer, frame and bob phase of the previous
    // leaf do not carry over. It must come before the fields are filled.
    p = strDustParticle{};
    p.bActive = 1;
    p.iColumn = column;
    p.iRow = row;
    p.iVariant = Rand() % 4;
    p.vCurrent = Point(column, row);
    p.fBobSpeed = 1.0f + 2.0f * RandomFraction();
    p.fBobAmplitude = 0.25f + 0.25f * RandomFraction();
    // May switch the leaf off at once, as it does for a start in the last row; the slot is then
    // tried again next frame.
    NextTarget(p);
}

void CDust::MoveParticle(strDustParticle& p)
{
    p.fTravelled += p.fSpeed * m_fTimeStep;
    if (p.fTravelled > p.fLength) {
        p.iColumn = p.iNextColumn;
        p.iRow = p.iNextRow;
        // The overshoot is kept so that the pace stays even across a grid point: 8.25 travelled on
        // a segment of 8.2 starts the next one at 0.05. NextTarget leaves this remainder alone.
        p.fTravelled -= p.fLength;
        p.vCurrent = p.vTarget;
        NextTarget(p);
        if (!p.bActive)
            return;
    }
    p.vPosition = Add(p.vCurrent, Scale(p.vDirection, p.fTravelled));
    // Also ends leaves whose nearest cell lies too far from the camera, in the very frame they
    // spawn, so nothing is drawn when the grid is out of reach.
    if (vm::HorizontalDistance(p.vPosition, g_Camera.vPosition) > DUST_FAR) {
        p.bActive = 0;
        return;
    }
    p.fFrameTimer += m_fTimeStep;
    if (p.fFrameTimer > DUST_FRAME_SECONDS) {
        // Moves on by at most one frame per call and keeps the rest of the time. At 0.07 seconds a
        // frame, the 32 frames take 2.24 seconds.
        if (++p.iFrame >= DUST_FRAMES)
            p.iFrame = 0;
        p.fFrameTimer -= DUST_FRAME_SECONDS;
    }
    p.fBobPhase += m_fTimeStep * p.fBobSpeed;
    // New bob values are drawn only as the phase completes a turn, where the sine is close to 0,
    // so the change of amplitude causes no visible jump.
    if (p.fBobPhase > TWO_PI) {
        p.fBobPhase -= TWO_PI;
        p.fBobAmplitude = 0.4f + RandomRange(0.6f);
        p.fBobSpeed = 0.5f + RandomRange(1.0f);
    }
    // Added to the drawn position only, which is worked out afresh from the segment each frame, so
    // the bobbing never builds up.
    p.vPosition.y += std::sin(p.fBobPhase) * p.fBobAmplitude;
}

// ---- The quads ----

void CDust::WriteQuads(strDustVertex* out)
{
    m_dwTriangles = 0;
    // Built from the camera's own axes, so every quad faces the viewer, 0.25 units on a side.
    const vm::Float3 right = Scale(g_Camera.vRight, DUST_HALF_SIZE), up = Scale(g_Camera.vUp, DUST_HALF_SIZE);
    for (const strDustParticle& p : m_Particles) {
        if (!p.bActive)
            continue;
        // Frames 16..31 take u from 1.0 up: the wrapping sampler brings them
        // back into the atlas, one row further down.
        const float ua = static_cast<float>(p.iFrame) * FRAME_U, ub = ua + FRAME_U;
        const float va = static_cast<float>(p.iVariant) * VARIANT_V + (p.iFrame > 15 ? SECOND_ROW_V : 0.0f);
        const float vb = va + SECOND_ROW_V;
        const vm::Float3& c = p.vPosition;
        const auto vertex = [](const vm::Float3& at, float u, float v) {
            return strDustVertex{at.x, at.y, at.z, 1.0f, 1.0f, 1.0f, 1.0f, u, v};
        };
        // The running triangle count also gives the write position, so inactive slots leave no
        // gaps: after two quads it is 4, and the third starts at vertex 12. The two triangles
        // share the diagonal from upper left to lower right.
        strDustVertex* q = out + m_dwTriangles / 2 * 6;
        q[0] = vertex(Sub(Add(c, up), right), ua, va);
        q[1] = vertex(Add(Add(c, up), right), ub, va);
        q[2] = vertex(Sub(Add(c, right), up), ub, vb);
        q[3] = vertex(Sub(Add(c, right), up), ub, vb);
        q[4] = vertex(Sub(Sub(c, right), up), ua, vb);
        q[5] = vertex(Sub(Add(c, up), right), ua, va);
        m_dwTriangles += 2;
    }
}

void CDust::FillVB()
{
    void* data = nullptr;
    // If mapping fails, WriteQuads does not run and the triangle count keeps its former value.
    if (D3DMain::MapDiscard(pImmediateContext, m_pDustVB, &data) != G_OK) {
        Console.Print("Failed to lock m_pDustVB");
        return;
    }
    WriteQuads(static_cast<strDustVertex*>(data));
    pImmediateContext->Unmap(m_pDustVB);
}

void CDust::Render(gpu::Context* context)
{
    // Neither the ready byte nor the setting is checked here, and the last quads stay in the
    // buffer when Update stops, so the caller must decide whether the leaves are shown.
    if (!context || !m_pDustVB || m_dwTriangles == 0)
        return;
    // Frames 16..31 use u above 1: the atlas is read through the shared
    // linear sampler (slot 0), which wraps.
    BeginWorldSprites(context, g_iSpriteEffect);
    Renderer.SetTexture(context, m_Texture, 0);
    const uint32_t stride = DUST_VERTEX_BYTES, offset = 0;
    context->SetVertexBuffers(0, 1, &m_pDustVB, &stride, &offset);
    // Three vertices per triangle without an index buffer: all 36 leaves make 72 triangles and 216
    // vertices.
    context->Draw(m_dwTriangles * 3, 0);
    EndWorldSprites(context);
}
