// Leaves and litter: the grid dropped over "grass" with rays and lifted clear
// of a box, its cache file (written by hand where it is read, checked byte by
// byte where it is written), damaged caches, the particles' walk from row to
// row, their spawning, their quads and their draw through the wrapping
// sampler, and what "DrawDust", the world frame and the hour allow.
#include "environment/Dust.h"

#include "core/base/SaveStream.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/EngineTrace.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/effects/EffectMgr.h"
#include "tests/environment/PlainView.h"
#include "tests/environment/SolidTexture.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/render/effects/EffectTestSupport.h"
#include "tools/textures/DdsWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::Logged;

constexpr const char* WORLD = "dusttest.w";
constexpr const char* CACHE = "dusttest.w.dst";
constexpr const char* DAMAGED = "CDust: damaged leaf grid cache ignored, building it again: dusttest.w.dst";

void ResetDust()
{
    CDust::Release();
    for (strDustParticle& p : CDust::m_Particles)
        p = strDustParticle{};
    CDust::m_fTimeStep = 0.0f;
    CDust::m_Texture = 0;
    CDust::m_dwRandom = 1;
}

std::string CacheBytes() { return testsupport::ReadWholeFile(plat::NativePath(CACHE)); }
void WriteCache(const std::string& bytes) { testsupport::WriteWholeFile(plat::NativePath(CACHE), bytes); }

// Little-endian pieces of a cache, written by hand.
std::string Int32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
}
std::string Float(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return Int32(static_cast<int32_t>(u));
}
int32_t Int32At(const std::string& b, size_t at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
float FloatAt(const std::string& b, size_t at)
{
    const uint32_t u = static_cast<uint32_t>(Int32At(b, at));
    float f = 0.0f;
    std::memcpy(&f, &u, 4);
    return f;
}

void ExpectPoint(const vm::Float3& got, float x, float y, float z, const std::string& what)
{
    EXPECT_NEAR(got.x, x, 1e-4f) << what;
    EXPECT_NEAR(got.y, y, 1e-4f) << what;
    EXPECT_NEAR(got.z, z, 1e-4f) << what;
}

// ---- The grid over "grass" ----

// The meadow's box: x -16..16, y -5..5, z -12..12 round the origin, so the
// grid has trunc(32 / 8) = 4 columns and trunc(24 / 8) = 3 rows, its points
// at x = -16 + 8c and z = -12 + 8r, dropped from y 0 + 10 / 2 = 5. The
// ground is a slab (y -0.5..0) under all of it. A segment test finds the hit
// nearest its far end: the drop from 500 below meets the slab's underside,
// so every point is at -0.5 + 1 = 0.5, clear around there (4 m each way at
// 0.5 over the top). The box x 1..3, y 0..2, z -5..-3 lies 1 m east of the
// point (0, -4) (column 2, row 1): its +x segment hits the box at 0.5 and
// 1.5, and is clear at 2.5, so that point is lifted to 2.5.
constexpr int32_t COLUMNS = 4, ROWS = 3;
float GridX(int32_t c) { return -16.0f + 8.0f * static_cast<float>(c); }
float GridZ(int32_t r) { return -12.0f + 8.0f * static_cast<float>(r); }
float GridY(int32_t c, int32_t r) { return c == 2 && r == 1 ? 2.5f : 0.5f; }
constexpr size_t RAY_CACHE_BYTES = 8 + 12 * COLUMNS * ROWS;   // 152

class DustGrid : public physicstest::PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
        plat::RemoveFile(CACHE);
        ResetDust();
        SaveBytesRead = SaveBytesWritten = 0;
    }
    void TearDown() override
    {
        ResetDust();
        plat::RemoveFile(CACHE);
        Engine.m_CurrentWorld[0] = 0;
        PhysicsWorld::TearDown();
    }

    HOBJECT AddMeadow(float halfX = 16.0f, float halfZ = 12.0f, const char* name = "Grass")
    {
        meshes().SetBox("meadow.x", {{-halfX, -5.0f, -halfZ}, {halfX, 5.0f, halfZ}});
        HOBJECT meadow = Add("meadow.x", {0.0f, 0.0f, 0.0f}, 1);
        std::snprintf(meadow->szName, sizeof(meadow->szName), "%s", name);
        meadow->vWorldMin = {-halfX, -5.0f, -halfZ};
        meadow->vWorldMax = {halfX, 5.0f, halfZ};
        return meadow;
    }

    void AddGroundAndBox()
    {
        meshes().SetBox("slab.x", {{-60.0f, -0.5f, -60.0f}, {60.0f, 0.0f, 60.0f}});
        Physics.AddTriMeshBody(Add("slab.x", {0.0f, 0.0f, 0.0f}, 5));
        meshes().SetBox("crate.x", {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}});
        Physics.AddTriMeshBody(Add("crate.x", {2.0f, 1.0f, -4.0f}, 5));
    }

    static void ExpectRayGrid()
    {
        ASSERT_EQ(CDust::s_bReady, 1);
        ASSERT_EQ(CDust::m_iSzer, COLUMNS);
        ASSERT_EQ(CDust::m_iDl, ROWS);
        for (int32_t r = 0; r < ROWS; ++r)
            for (int32_t c = 0; c < COLUMNS; ++c)
                ExpectPoint(CDust::Point(c, r), GridX(c), GridY(c, r), GridZ(r),
                            "column " + std::to_string(c) + " row " + std::to_string(r));
    }

    // The cache as the ray grid gives it: the counts 4 and 3, then each
    // point's x, y, z, row by row.
    static void ExpectRayCache()
    {
        const std::string bytes = CacheBytes();
        ASSERT_EQ(bytes.size(), RAY_CACHE_BYTES);
        EXPECT_EQ(Int32At(bytes, 0), COLUMNS);
        EXPECT_EQ(Int32At(bytes, 4), ROWS);
        for (int32_t r = 0; r < ROWS; ++r)
            for (int32_t c = 0; c < COLUMNS; ++c) {
                const size_t at = 8 + 12 * static_cast<size_t>(r * COLUMNS + c);
                EXPECT_NEAR(FloatAt(bytes, at), GridX(c), 1e-4f) << at;
                EXPECT_NEAR(FloatAt(bytes, at + 4), GridY(c, r), 1e-4f) << at;
                EXPECT_NEAR(FloatAt(bytes, at + 8), GridZ(r), 1e-4f) << at;
            }
    }
};

TEST_F(DustGrid, RaysLiftPointsClearOfTheBoxAndTheCacheIsWritten)
{
    AddMeadow();
    AddGroundAndBox();
    CDust::BuildGrid();
    ASSERT_NO_FATAL_FAILURE(ExpectRayGrid());
    ASSERT_NO_FATAL_FAILURE(ExpectRayCache());
    EXPECT_EQ(SaveBytesWritten, RAY_CACHE_BYTES);
}

// A spot is clear when nothing lies within 4 of it along x and z: the
// crate's face at x 1 is 3.9 from a spot at x -2.9 and 4.1 from one at
// -3.1. A point is dropped by a ray 500 long: from 499.5 over the slab it
// lands 1 over it, from 500.5 it keeps the pre-filled height.
TEST_F(DustGrid, ClearWithin4AndDroppedBy500)
{
    AddGroundAndBox();
    EXPECT_FALSE(CDust::IsClearAround({-2.9f, 1.0f, -4.0f}));
    EXPECT_TRUE(CDust::IsClearAround({-3.1f, 1.0f, -4.0f}));
    EXPECT_FALSE(CDust::IsClearAround({2.0f, 1.0f, 0.1f}));    // the face at z -3, 3.1 away
    EXPECT_TRUE(CDust::IsClearAround({2.0f, 1.0f, 1.1f}));
    ExpectPoint(CDust::DropPoint({-30.0f, 499.5f, 30.0f}, 7.0f), -30.0f, 1.0f, 30.0f, "from 499.5");
    ExpectPoint(CDust::DropPoint({-30.0f, 500.5f, 30.0f}, 7.0f), -30.0f, 7.0f, 30.0f, "from 500.5");
}

// Once written, the cache is read on the next build: no object and no ground
// are left to cast rays at, the points are still there, the file is not
// written again (its bytes and its time stay).
TEST_F(DustGrid, CacheIsReadWithoutRaysAndNotRewritten)
{
    AddMeadow();
    AddGroundAndBox();
    CDust::BuildGrid();
    ASSERT_NO_FATAL_FAILURE(ExpectRayCache());
    Engine.DeleteAllObjects();
    const std::filesystem::path path = plat::NativePath(CACHE);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(100);
    std::filesystem::last_write_time(path, old);

    CDust::Release();
    SaveBytesRead = SaveBytesWritten = 0;
    CDust::BuildGrid();
    ASSERT_NO_FATAL_FAILURE(ExpectRayGrid());
    EXPECT_EQ(SaveBytesRead, RAY_CACHE_BYTES);
    EXPECT_EQ(SaveBytesWritten, 0u);
    EXPECT_EQ(std::filesystem::last_write_time(path), old);
    ASSERT_NO_FATAL_FAILURE(ExpectRayCache());
}

// A cache written by hand: two columns, one row.
TEST_F(DustGrid, HandWrittenCacheIsTheGrid)
{
    WriteCache(Int32(2) + Int32(1) + Float(1.0f) + Float(2.0f) + Float(3.0f) + Float(-4.5f) + Float(5.25f) +
               Float(6.0f));
    CDust::BuildGrid();
    ASSERT_EQ(CDust::s_bReady, 1);
    ASSERT_EQ(CDust::m_iSzer, 2);
    ASSERT_EQ(CDust::m_iDl, 1);
    ExpectPoint(CDust::Point(0, 0), 1.0f, 2.0f, 3.0f, "first");
    ExpectPoint(CDust::Point(1, 0), -4.5f, 5.25f, 6.0f, "second");
}

// Counts not above 0, more than 1,000,000 points, or a length other than
// 8 + 12 x points: the cache is logged and ignored, the grid comes from the
// rays and the cache is written again whole.
TEST_F(DustGrid, DamagedCachesAreLoggedAndRebuilt)
{
    const auto points = [](int n) {
        std::string s;
        for (int i = 0; i < 3 * n; ++i)
            s += Float(7.0f);
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no columns", Int32(0) + Int32(3)},
        {"negative rows", Int32(4) + Int32(-3)},
        {"both negative", Int32(-2) + Int32(-3) + points(6)},
        {"huge counts", Int32(100000) + Int32(100000)},
        {"product wraps to 0 in 32 bits", Int32(65536) + Int32(65536)},
        {"one point over a million", Int32(1000001) + Int32(1) + std::string(12u * 1000001u, '\0')},
        {"short header", std::string("\x04\x00\x00\x00\x03", 5)},
        {"short points", Int32(4) + Int32(3) + points(11)},
        {"too long", Int32(4) + Int32(3) + points(13)},
    };
    AddMeadow();
    AddGroundAndBox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDust::Release();
        WriteCache(c.bytes);
        plat::RemoveFile("!console.txt");
        CDust::BuildGrid();
        EXPECT_TRUE(Logged(DAMAGED));
        ASSERT_NO_FATAL_FAILURE(ExpectRayGrid());
        ASSERT_NO_FATAL_FAILURE(ExpectRayCache());
    }
}

// No object "grass", or a box narrower than one spacing: no grid and no
// cache (the next frame tries again).
TEST_F(DustGrid, NoMeadowNoGrid)
{
    AddGroundAndBox();
    CDust::BuildGrid();
    EXPECT_EQ(CDust::s_bReady, 0);
    AddMeadow(3.9f, 12.0f);   // 7.8 wide: trunc(0.975) = 0 columns
    CDust::BuildGrid();
    EXPECT_EQ(CDust::s_bReady, 0);
    EXPECT_EQ(CDust::m_pvCoords, nullptr);
    EXPECT_FALSE(plat::FileExists(CACHE));
}

// "DrawDust" 0: the update builds nothing, moves nothing and writes no
// quads; before world frame 29 neither; from frame 29 with "DrawDust" on the
// grid is made.
TEST_F(DustGrid, DrawDustOffBuildsMovesAndDrawsNothing)
{
    AddMeadow();
    AddGroundAndBox();
    strDustParticle& p = CDust::m_Particles[0];
    p.bActive = 1;
    p.fSpeed = 2.0f;
    p.fLength = 8.0f;
    p.fTravelled = 1.0f;
    Engine.m_FrameTime = 0.1f;

    g_Settings.DrawDust = 0;
    for (int i = 0; i < 3; ++i)
        CDust::Update();
    EXPECT_EQ(CDust::s_bReady, 0);
    EXPECT_FALSE(plat::FileExists(CACHE));
    EXPECT_FLOAT_EQ(p.fTravelled, 1.0f);
    EXPECT_EQ(CDust::m_Particles[1].bActive, 0);
    EXPECT_EQ(CDust::m_dwTriangles, 0u);

    // From frame 29 the grid is made and the atlas taken (no device here:
    // the buffer is not made, which is logged).
    g_Settings.DrawDust = 1;
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture(DUST_TEXTURE, 200, 120, 40));
    MainGame.m_StartupFrames = 28;
    CDust::Update();
    EXPECT_EQ(CDust::s_bReady, 0);
    EXPECT_FLOAT_EQ(p.fTravelled, 1.0f);
    MainGame.m_StartupFrames = 29;
    CDust::Update();
    EXPECT_EQ(CDust::s_bReady, 1);
    EXPECT_TRUE(plat::FileExists(CACHE));
    EXPECT_TRUE(Logged("FAILED creating m_pDustVB!"));
    EXPECT_EQ(Engine.m_bQuit, 0) << Engine.m_ExitText;
    Renderer.ReleaseTextures();
    plat::RemoveFile(DUST_TEXTURE);
}

// ---- The particles' walk on a grid set by hand ----

class DustWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDust();
        m_SavedCamera = g_Camera;
        m_Settings = g_Settings;
        g_Settings.DrawDust = 1;
        MainGame.m_StartupFrames = 100;
        plat::RemoveFile("!console.txt");
    }
    void TearDown() override
    {
        ResetDust();
        g_Camera = m_SavedCamera;
        g_Settings = m_Settings;
        MainGame.m_StartupFrames = 0;
        Engine.m_FrameTime = 0.0f;
        ReleaseFixedRandomSeed();
    }

    // Point (c, r) at (x0 + 8c, rise x r, z0 + 8r); the grid is ready.
    static void SetGrid(int32_t columns, int32_t rows, float x0, float z0, float rise = 0.0f)
    {
        CDust::FreeGrid();
        CDust::m_iSzer = columns;
        CDust::m_iDl = rows;
        CDust::m_pvCoords = new vm::Float3[static_cast<size_t>(columns * rows)];
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                CDust::m_pvCoords[r * columns + c] = {x0 + 8.0f * static_cast<float>(c), rise * static_cast<float>(r),
                                                      z0 + 8.0f * static_cast<float>(r)};
        CDust::s_bReady = 1;
    }

    // A state of the leaves' sequence whose first draw mod 3 is k.
    static uint32_t SeedForStep(int k)
    {
        for (uint32_t seed = 1;; ++seed) {
            uint32_t state = seed;
            if (GameRandFrom(&state) % 3 == k)
                return seed;
        }
    }

    // A particle in column 1 walking from the origin to (0, 0, 8), the next
    // row's point in the same column.
    static strDustParticle WalkingNorth()
    {
        strDustParticle p;
        p.bActive = 1;
        p.iColumn = 1;
        p.iNextColumn = 1;
        p.iNextRow = 1;
        p.vTarget = {0.0f, 0.0f, 8.0f};
        p.fLength = 8.0f;
        p.vDirection = {0.0f, 0.0f, 1.0f};
        return p;
    }

    strCameraBlock m_SavedCamera;
    strEngineSettings m_Settings;
};

// Speed 2 for 0.5 s along the segment from (8, 0, 0) to (16, 0.5, 8) of length
// sqrt(128.25) = 11.32475: travelled 1; the bob phase 0 + 0.5 x 2 = 1 with
// amplitude 0.5 lifts by 0.5 sin 1 = 0.420735; the frame timer 0.5 passes
// 0.07 once: frame 1, timer 0.43.
TEST_F(DustWalk, MoveFollowsTheSegmentBobsAndAnimates)
{
    SetGrid(3, 4, 0.0f, 0.0f, 0.5f);
    g_Camera.vPosition = {8.0f, 0.0f, -10.0f};
    strDustParticle p;
    p.bActive = 1;
    p.iColumn = 1;
    p.iNextColumn = 2;
    p.iNextRow = 1;
    p.vCurrent = {8.0f, 0.0f, 0.0f};
    p.vTarget = {16.0f, 0.5f, 8.0f};
    p.fLength = 11.324752f;
    p.vDirection = {8.0f / 11.324752f, 0.5f / 11.324752f, 8.0f / 11.324752f};
    p.fSpeed = 2.0f;
    p.fBobSpeed = 2.0f;
    p.fBobAmplitude = 0.5f;
    CDust::m_fTimeStep = 0.5f;
    CDust::MoveParticle(p);
    ASSERT_EQ(p.bActive, 1);
    EXPECT_FLOAT_EQ(p.fTravelled, 1.0f);
    ExpectPoint(p.vPosition, 8.706410f, 0.044151f + 0.420735f, 0.706410f, "position");
    EXPECT_EQ(p.iFrame, 1);
    EXPECT_NEAR(p.fFrameTimer, 0.43f, 1e-5f);
    EXPECT_FLOAT_EQ(p.fBobPhase, 1.0f);

    // More than 80 from the camera across the ground: ended.
    g_Camera.vPosition = {8.0f + 90.0f, 0.0f, 0.0f};
    CDust::MoveParticle(p);
    EXPECT_EQ(p.bActive, 0);
}

// Exactly 80 from the camera across the ground a particle goes on; beyond
// that it ends. The height does not count.
TEST_F(DustWalk, ParticlesEndBeyond80FromTheCamera)
{
    SetGrid(3, 4, 0.0f, 0.0f, 0.5f);
    struct Case {
        float x;
        uint8_t active;
    };
    for (const Case& c : {Case{80.0f, 1}, Case{80.01f, 0}}) {
        SCOPED_TRACE(c.x);
        strDustParticle p = WalkingNorth();
        p.fSpeed = 0.0f;   // stays at (0, y, 0)
        g_Camera.vPosition = {c.x, 30.0f, 0.0f};
        CDust::m_fTimeStep = 0.1f;
        CDust::MoveParticle(p);
        EXPECT_EQ(p.bActive, c.active);
    }
}

// The bob phase wraps past 2 pi (6.2831853), drawing a new amplitude of
// 0.4 .. 1.0 and a new speed of 0.5 .. 1.5.
TEST_F(DustWalk, BobPhaseWrapsWithANewAmplitudeAndSpeed)
{
    SetGrid(3, 4, 0.0f, 0.0f, 0.5f);
    g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
    struct Case {
        float phase, want;
        bool wraps;
    };
    for (const Case& c : {Case{6.2f, 6.3f - 6.2831853f, true}, Case{6.1f, 6.2f, false}}) {
        SCOPED_TRACE(c.phase);
        strDustParticle p = WalkingNorth();
        p.fBobPhase = c.phase;
        p.fBobSpeed = 1.0f;
        p.fBobAmplitude = 0.25f;
        CDust::m_fTimeStep = 0.1f;
        CDust::MoveParticle(p);
        EXPECT_NEAR(p.fBobPhase, c.want, 1e-5f);
        if (c.wraps) {
            EXPECT_GE(p.fBobAmplitude, 0.4f);
            EXPECT_LE(p.fBobAmplitude, 1.0f);
            EXPECT_GE(p.fBobSpeed, 0.5f);
            EXPECT_LE(p.fBobSpeed, 1.5f);
        } else {
            EXPECT_EQ(p.fBobAmplitude, 0.25f);
            EXPECT_EQ(p.fBobSpeed, 1.0f);
        }
    }
}

// The frame after 31 is 0: 32 frames of 0.07 s.
TEST_F(DustWalk, AnimationRunsThrough32Frames)
{
    SetGrid(3, 4, 0.0f, 0.0f, 0.5f);
    g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
    struct Case {
        int32_t frame, next;
    };
    for (const Case& c : {Case{30, 31}, Case{31, 0}}) {
        SCOPED_TRACE(c.frame);
        strDustParticle p = WalkingNorth();
        p.iFrame = c.frame;
        p.fFrameTimer = 0.065f;
        CDust::m_fTimeStep = 0.01f;
        CDust::MoveParticle(p);
        EXPECT_EQ(p.iFrame, c.next);
        EXPECT_NEAR(p.fFrameTimer, 0.005f, 1e-6f);
    }
}

// The next target is one row on and the column plus (draw mod 3) - 1; a
// step off the first or last column, or past the last row, ends the particle.
TEST_F(DustWalk, NextTargetStepsOneColumnAtMostAndEdgesEndTheParticle)
{
    SetGrid(3, 4, 0.0f, 0.0f, 0.5f);
    const struct {
        int32_t column, row, step;
        bool active;
    } cases[] = {
        {0, 0, 0, false}, {0, 0, 1, true},  {0, 0, 2, true},  {1, 1, 0, true},  {1, 1, 2, true},
        {2, 2, 0, true},  {2, 2, 1, true},  {2, 2, 2, false}, {1, 3, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " row " << c.row << " step " << c.step);
        strDustParticle p;
        p.bActive = 1;
        p.iColumn = c.column;
        p.iRow = c.row;
        p.vCurrent = CDust::Point(c.column, c.row);
        CDust::m_dwRandom = SeedForStep(c.step);
        CDust::NextTarget(p);
        EXPECT_EQ(p.bActive, c.active ? 1 : 0);
        if (!c.active)
            continue;
        const int32_t next = c.column + c.step - 1;
        EXPECT_EQ(p.iNextColumn, next);
        EXPECT_EQ(p.iNextRow, c.row + 1);
        ExpectPoint(p.vTarget, 8.0f * static_cast<float>(next), 0.5f * static_cast<float>(c.row + 1),
                    8.0f * static_cast<float>(c.row + 1), "target");
        // Across (8 or 0) x 8 and 0.5 up.
        const float dx = 8.0f * static_cast<float>(c.step - 1);
        const float length = std::sqrt(dx * dx + 0.25f + 64.0f);
        EXPECT_NEAR(p.fLength, length, 1e-4f);
        ExpectPoint(p.vDirection, dx / length, 0.5f / length, 8.0f / length, "direction");
        EXPECT_GE(p.fSpeed, 1.5f);
        EXPECT_LT(p.fSpeed, 3.0f);
    }
}

// Through the frame update: a particle finishing its segment into the last
// row, or stepping off the first or last column, is inactive after that
// frame and spawned again in the next.
TEST_F(DustWalk, EndedParticleRespawnsNextFrame)
{
    // 20 columns at x -76..76, 4 rows at z 0..24; the camera at (0, 0, -10),
    // so a spawn lands in row 0 and columns 2..17, well inside.
    SetGrid(20, 4, -76.0f, 0.0f);
    g_Camera.vPosition = {0.0f, 0.0f, -10.0f};
    Engine.m_FrameTime = 0.1f;
    const struct {
        const char* what;
        int32_t column, row;   // the cell the particle reaches in the first frame
    int step;              // the first draw mod 3: its next column step
    } cases[] = {{"last row", 10, 3, 1}, {"first column", 0, 1, 0}, {"last column", 19, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (strDustParticle& q : CDust::m_Particles)
            q = strDustParticle{};
        strDustParticle& p = CDust::m_Particles[0];
        p.bActive = 1;
        p.iColumn = c.column;
        p.iRow = c.row - 1;
        p.iNextColumn = c.column;
        p.iNextRow = c.row;
        p.vCurrent = CDust::Point(c.column, c.row - 1);
        p.vTarget = CDust::Point(c.column, c.row);
        p.fLength = 8.0f;
        p.vDirection = {0.0f, 0.0f, 1.0f};
        p.fSpeed = 2.0f;
        p.fTravelled = 7.9f;   // 8.1 after this frame: the target is reached
        CDust::m_dwRandom = SeedForStep(c.step);
        CDust::Update();
        EXPECT_EQ(p.bActive, 0);
        CDust::Update();
        ASSERT_EQ(p.bActive, 1);
        EXPECT_EQ(p.iRow, 0);
        EXPECT_GE(p.iColumn, 2);
        EXPECT_LE(p.iColumn, 17);
    }
}

// The leaves draw from their own sequence: a frame of spawns and moves
// leaves the game's generator where it was.
TEST_F(DustWalk, LeavesLeaveTheGamesRandomSequenceAlone)
{
    SetGrid(20, 4, -76.0f, 0.0f);
    g_Camera.vPosition = {0.0f, 0.0f, -10.0f};
    Engine.m_FrameTime = 0.1f;
    FixRandomSeed(7);
    const int first = GameRand();
    FixRandomSeed(7);
    const uint32_t before = CDust::m_dwRandom;
    CDust::Update();
    EXPECT_EQ(CDust::m_Particles[0].bActive, 1);
    EXPECT_NE(CDust::m_dwRandom, before);
    EXPECT_EQ(GameRand(), first);
}

// Spawns start 20 to 60 units from the camera on its -z side, at the nearest
// grid cell (within half a spacing on each axis), on frame 0 with nothing
// travelled, and pick their next target at once.
TEST_F(DustWalk, SpawnsStartOnTheMinusZSideAtTheNearestCell)
{
    SetGrid(41, 41, -160.0f, -60.0f);   // x -160..160, z -60..260
    g_Camera.vPosition = {0.0f, 5.0f, 100.0f};
    CDust::m_dwRandom = 43;
    bool east = false, west = false;
    for (int i = 0; i < 300; ++i) {
        strDustParticle p;
        p.iFrame = 7;
        p.fTravelled = 3.0f;
        CDust::SpawnParticle(p);
        ASSERT_EQ(p.bActive, 1) << i;   // never at an edge here
        const vm::Float3& cell = CDust::Point(p.iColumn, p.iRow);
        EXPECT_EQ(p.vCurrent.x, cell.x);
        EXPECT_LE(cell.z, 100.0f + 4.0f) << i;
        const float distance = vm::HorizontalDistance(cell, g_Camera.vPosition);
        EXPECT_GE(distance, 20.0f - 5.66f) << i;
        EXPECT_LE(distance, 60.0f + 5.66f) << i;
        east = east || cell.x > 8.0f;
        west = west || cell.x < -8.0f;
        EXPECT_EQ(p.iFrame, 0);
        EXPECT_EQ(p.fTravelled, 0.0f);
        EXPECT_GE(p.iVariant, 0);
        EXPECT_LE(p.iVariant, 3);
        EXPECT_GE(p.fBobSpeed, 1.0f);
        EXPECT_LT(p.fBobSpeed, 3.0f);
        EXPECT_GE(p.fBobAmplitude, 0.25f);
        EXPECT_LT(p.fBobAmplitude, 0.5f);
        EXPECT_EQ(p.iNextRow, p.iRow + 1);
    }
    EXPECT_TRUE(east && west);
}

// A quad of half size 0.125 from the camera's right and up axes:
// (P + U - R), (P + U + R), (P + R - U), (P + R - U), (P - R - U), (P + U - R)
// with (ua, va), (ub, va), (ub, vb), (ub, vb), (ua, vb), (ua, va).
// Frame 3, variant 2: ua 0.1875, ub 0.25, va 0.5, vb 0.625.
// Frame 20, variant 1: ua 1.25, ub 1.3125, va 0.25 + 0.125 = 0.375, vb 0.5.
TEST_F(DustWalk, QuadCornersAndAtlasCoordinates)
{
    g_Camera.vRight = {0.6f, 0.0f, 0.8f};   // R = (0.075, 0, 0.1)
    g_Camera.vUp = {0.0f, 1.0f, 0.0f};      // U = (0, 0.125, 0)
    CDust::m_Particles[3].bActive = 1;
    CDust::m_Particles[3].vPosition = {1.0f, 2.0f, 3.0f};
    CDust::m_Particles[3].iFrame = 3;
    CDust::m_Particles[3].iVariant = 2;
    CDust::m_Particles[9].bActive = 1;
    CDust::m_Particles[9].vPosition = {-4.0f, 0.5f, 10.0f};
    CDust::m_Particles[9].iFrame = 20;
    CDust::m_Particles[9].iVariant = 1;
    std::vector<strDustVertex> out(DUST_PARTICLES * 6);
    CDust::WriteQuads(out.data());
    ASSERT_EQ(CDust::m_dwTriangles, 4u);

    const struct {
        float px, py, pz, ua, ub, va, vb;
    } quads[] = {{1.0f, 2.0f, 3.0f, 0.1875f, 0.25f, 0.5f, 0.625f}, {-4.0f, 0.5f, 10.0f, 1.25f, 1.3125f, 0.375f, 0.5f}};
    // Corner offsets as multiples of (R, U) and which u, v each takes.
    const struct {
        float r, u;
        bool ub, vb;
    } corners[6] = {{-1, 1, false, false}, {1, 1, true, false}, {1, -1, true, true},
                    {1, -1, true, true},   {-1, -1, false, true}, {-1, 1, false, false}};
    for (int q = 0; q < 2; ++q)
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(testing::Message() << "quad " << q << " vertex " << i);
            const strDustVertex& v = out[static_cast<size_t>(q * 6 + i)];
            EXPECT_NEAR(v.x, quads[q].px + corners[i].r * 0.075f, 1e-6f);
            EXPECT_NEAR(v.y, quads[q].py + corners[i].u * 0.125f, 1e-6f);
            EXPECT_NEAR(v.z, quads[q].pz + corners[i].r * 0.1f, 1e-6f);
            EXPECT_EQ(v.r, 1.0f);
            EXPECT_EQ(v.g, 1.0f);
            EXPECT_EQ(v.b, 1.0f);
            EXPECT_EQ(v.a, 1.0f);
            EXPECT_FLOAT_EQ(v.u, corners[i].ub ? quads[q].ub : quads[q].ua);
            EXPECT_FLOAT_EQ(v.v, corners[i].vb ? quads[q].vb : quads[q].va);
        }
}

// ---- Drawing ----

// An atlas of 16 x 8 cells of 4 x 4 texels, each cell its own opaque colour:
// red 16 x column, green 32 x row, blue 200 (a name of its own, so the sample
// atlas found at start-up does not stand in for it).
constexpr const char* CELL_ATLAS = "dusttest_cells.dds";
void WriteCellAtlas()
{
    const ddsw::Desc desc = ddsw::MakeDesc(ddsw::FMT_R8G8B8A8_UNORM, 64, 32, 1);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.insert(pixels.end(),
                          {static_cast<uint8_t>(16 * (x / 4)), static_cast<uint8_t>(32 * (y / 4)), 200, 255});
    ASSERT_TRUE(ddsw::WriteFile(plat::NativePath(CELL_ATLAS), ddsw::BuildFile(desc, pixels)));
}

class DustGpu : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        ASSERT_GE(g_iSpriteEffect, 0);
        // The device's shared samplers, as the game makes them.
        D3DMain::CreateSamplers();
        ASSERT_NE(g_pLinearSampler, nullptr);
        ResetDust();
        m_SavedCamera = g_Camera;
        m_SavedHour = ConsoleGetTarget(EConsoleTarget::Hour);
        ASSERT_NO_FATAL_FAILURE(WriteCellAtlas());
        // The quad flat on the ground, filling the middle of a view 0.5 wide.
        tvtest::LookStraightDown(m_ctx, 0.5f, 0.5f);
        g_Camera.vRight = {1.0f, 0.0f, 0.0f};
        g_Camera.vUp = {0.0f, 0.0f, 1.0f};
        ASSERT_EQ(D3DMain::CreateVertexBuffer(DUST_VB_BYTES, plat::gpu::Usage::Dynamic, &CDust::m_pDustVB), G_OK);
        CDust::m_Texture = Renderer.GetTexture(CELL_ATLAS, false);
    }
    void TearDown() override
    {
        ResetDust();
        Renderer.ReleaseTextures();
        g_Camera = m_SavedCamera;
        ConsoleSetTarget(EConsoleTarget::Hour, m_SavedHour);
        for (plat::gpu::Sampler** s :
             {&g_pPointSampler, &g_pLinearSampler, &g_pAnisotropicSampler, &g_pComparisonSampler})
            plat::gpu::SafeRelease(*s);
        GameEffectsFixture::TearDown();
    }

    // One particle at the origin with the frame and variant, written and drawn.
    tvtest::Rgba DrawLeaf(int32_t frame, int32_t variant)
    {
        strDustParticle& p = CDust::m_Particles[0];
        p.bActive = 1;
        p.vPosition = {0.0f, 0.0f, 0.0f};
        p.iFrame = frame;
        p.iVariant = variant;
        CDust::FillVB();
        EXPECT_EQ(CDust::m_dwTriangles, 2u);
        ClearBack(0, 1, 0, 1);
        CDust::Render(m_ctx);
        return Pixel(ReadBack(), WIDTH / 2, HEIGHT / 2);
    }

    strCameraBlock m_SavedCamera;
    float m_SavedHour = 12.0f;
};

// The middle of the quad samples the middle of the frame's cell: frame 3 of
// variant 2 is cell (3, 4); frame 20 of variant 1, whose u 1.25..1.3125 only
// a wrapping sampler brings back to 0.25..0.3125, is cell (4, 3).
TEST_F(DustGpu, FrameCellIsDrawnThroughTheWrappingSampler)
{
    const struct {
        int32_t frame, variant;
        tvtest::Rgba colour;
    } cases[] = {{3, 2, {48, 128, 200, 255}}, {20, 1, {64, 96, 200, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const tvtest::Rgba got = DrawLeaf(c.frame, c.variant);
        EXPECT_TRUE(tvtest::NearRgba(got, c.colour, 3)) << got;
    }
}

// The world-effects pass draws the leaves from 5:00 to 20:00 inclusive only.
TEST_F(DustGpu, DrawnOnlyFromFiveToTwenty)
{
    ASSERT_NO_FATAL_FAILURE(DrawLeaf(3, 2));
    CDust::s_bReady = 1;
    const struct {
        float hour;
        bool drawn;
    } cases[] = {{4.99f, false}, {5.0f, true}, {12.0f, true}, {20.0f, true}, {20.01f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        ConsoleSetTarget(EConsoleTarget::Hour, c.hour);
        EngineTraceList trace;
        InstallEngineTrace(&trace);
        ClearBack(0, 1, 0, 1);
        tvtest::LookStraightDown(m_ctx, 0.5f, 0.5f);
        Engine.RenderWorldEffects(m_ctx);
        InstallEngineTrace(nullptr);
        const tvtest::Rgba got = Pixel(ReadBack(), WIDTH / 2, HEIGHT / 2);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "CDust::Render"), c.drawn ? 1 : 0);
        EXPECT_EQ(tvtest::NearRgba(got, {48, 128, 200, 255}, 3), c.drawn) << got;
    }
}

} // namespace
