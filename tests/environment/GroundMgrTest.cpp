// The ground decals: the kinds set up at engine start, adding up to the
// table's limit, hiding, moving and fading in, the new year's clear and the
// saved game's section 13 (a byte image laid out by hand, the round trip,
// loading into a world with decals, refused kinds and counts). The buffers
// are made on the headless device, where the decals are also drawn.
#include "core/base/LittleEndian.h"
#include "core/base/Random.h"
#include "core/base/SaveStream.h"
#include "core/engine/Engine.h"
#include "environment/Env.h"
#include "environment/GroundMgr.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Camera.h"
#include "render/frame/FrameConstants.h"
#include "tests/TestSupport.h"
#include "tests/environment/PlainView.h"
#include "tests/environment/SolidTexture.h"
#include "tests/platform/GpuTestDevice.h"
#include "tests/render/effects/EffectTestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using testsupport::Logged;
using testsupport::LoggedCount;

class GroundDecals : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GpuDeviceFixture::SetUp());
        g_pDevice = s_device;
        pImmediateContext = m_ctx;
        plat::RemoveFile("!console.txt");
        FixRandomSeed(1234);
        Engine.m_FrameTime = 0.0f;
        g_PGroundMgr.Clear();
        g_PGroundMgr.Init();
    }

    void TearDown() override
    {
        g_PGroundMgr.Release();
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        Engine.m_FrameTime = 0.0f;
        ReleaseFixedRandomSeed();
        GpuDeviceFixture::TearDown();
    }

    static void Add(uint32_t kind, const vm::Float3& point, const vm::Float3& direction = {0.0f, 0.0f, 1.0f})
    {
        g_PGroundMgr.AddEffect(direction, point, kind, vm::Float3{0.0f, 1.0f, 0.0f});
    }

    static const strGroundEffect& Decal(uint32_t kind, uint32_t index) { return g_PGroundMgr.Effects(kind)[index]; }

    static float Horizontal(const vm::Float3& a, const vm::Float3& b)
    {
        return std::hypot(a.x - b.x, a.z - b.z);
    }

    static bool LoadBytes(const std::vector<uint8_t>& bytes, uint32_t* read = nullptr)
    {
        FILE* file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        const uint32_t before = SaveBytesRead;
        const bool ok = g_PGroundMgr.Load(file);
        if (read)
            *read = SaveBytesRead - before;
        std::fclose(file);
        return ok;
    }

    static std::vector<uint8_t> SaveBytes(uint32_t* written = nullptr)
    {
        FILE* file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        const uint32_t before = SaveBytesWritten;
        EXPECT_TRUE(g_PGroundMgr.Save(file));
        if (written)
            *written = SaveBytesWritten - before;
        std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
        std::rewind(file);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        return bytes;
    }
};

// Little-endian pieces of a hand-made section.
void PutI32(std::vector<uint8_t>& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void PutDecal(std::vector<uint8_t>& b, float x, float y, float z, uint8_t removed)
{
    for (float v : {x, y, z}) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        PutI32(b, static_cast<int32_t>(bits));
    }
    b.push_back(removed);
}

TEST_F(GroundDecals, KindsAndTheDecalsShape)
{
    ASSERT_EQ(g_PGroundMgr.KindCount(), 6u);
    struct Case {
        uint32_t kind;
        float halfSize, lift, jitter;
        bool table;
    };
    const Case cases[] = {{0, 3.0f, 0.4f, 1.5f, true},  {1, 1.6f, 0.1f, 0.8f, false}, {2, 12.2f, 0.1f, 6.8f, true},
                          {3, 2.0f, 0.1f, 0.8f, false}, {4, 2.0f, 0.1f, 0.8f, false}, {5, 4.0f, 0.35f, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const GroundEffectKind* kind = g_PGroundMgr.Kind(c.kind);
        ASSERT_NE(kind, nullptr);
        EXPECT_FLOAT_EQ(kind->fHalfSize, c.halfSize);
        EXPECT_EQ(g_PGroundMgr.VertexBuffer(c.kind) != nullptr, c.table);

        Add(c.kind, {10.0f, 2.0f, -4.0f});
        if (!c.table) {
            EXPECT_EQ(g_PGroundMgr.EffectCount(c.kind), 0u);   // kinds 1, 3 and 4 take no decal
            continue;
        }
        ASSERT_EQ(g_PGroundMgr.EffectCount(c.kind), 1u);
        EXPECT_EQ(kind->dwTriangles, 4u);
        const strGroundEffect& e = Decal(c.kind, 0);
        // Lifted; shifted by less than half the jitter on each axis.
        EXPECT_FLOAT_EQ(e.vCenter.y, 2.0f + c.lift);
        EXPECT_LT(std::fabs(e.vCenter.x - 10.0f), c.jitter / 2.0f);
        EXPECT_LT(std::fabs(e.vCenter.z + 4.0f), c.jitter / 2.0f);
        EXPECT_FLOAT_EQ(e.fFadeIn, 1.0f);
        EXPECT_EQ(e.bRemoved, 0);
        // Heading +z and turned by an eighth plus whole quarters: every corner
        // lies diagonally, half size / sqrt 2 off the centre on both axes.
        const float d = c.halfSize / std::sqrt(2.0f);
        const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(std::fabs(e.vCorner[i].x - e.vCenter.x), d, 1e-4f) << i;
            EXPECT_NEAR(std::fabs(e.vCorner[i].z - e.vCenter.z), d, 1e-4f) << i;
            EXPECT_FLOAT_EQ(e.vCorner[i].y, e.vCenter.y);
            EXPECT_FLOAT_EQ(e.fU[1 + i], u[i]);
            EXPECT_FLOAT_EQ(e.fV[1 + i], v[i]);
        }
        // Neighbouring corners a side apart, opposite ones a diagonal.
        EXPECT_NEAR(Horizontal(e.vCorner[0], e.vCorner[1]), c.halfSize * std::sqrt(2.0f), 1e-3f);
        EXPECT_NEAR(Horizontal(e.vCorner[0], e.vCorner[2]), c.halfSize * 2.0f, 1e-3f);
        // Twelve vertices: four triangles fanned around the centre, colour 1.
        const strGroundVertex* vx = g_PGroundMgr.Vertices(c.kind);
        for (int t = 0; t < 4; ++t) {
            EXPECT_FLOAT_EQ(vx[3 * t].vPos.x, e.vCenter.x);
            EXPECT_FLOAT_EQ(vx[3 * t].fU, 0.5f);
            EXPECT_FLOAT_EQ(vx[3 * t + 1].vPos.z, e.vCorner[t].z);
            EXPECT_FLOAT_EQ(vx[3 * t + 2].vPos.x, e.vCorner[(t + 1) % 4].x);
            EXPECT_FLOAT_EQ(vx[3 * t + 2].fColor[3], 1.0f);
        }
    }
}

TEST_F(GroundDecals, TheTwentyThousandthAddIsRefused)
{
    for (uint32_t i = 0; i < MAX_GROUND_EFFECTS; ++i)
        Add(0, {0.0f, 0.0f, static_cast<float>(i) * 0.1f});
    ASSERT_EQ(g_PGroundMgr.EffectCount(0), 19999u);
    EXPECT_FALSE(Logged("MAX_GROUND_EFFECTS OVERFLOW for 19999"));
    Add(0, {5.0f, 0.0f, 5.0f});
    EXPECT_TRUE(Logged("MAX_GROUND_EFFECTS OVERFLOW for 19999"));
    EXPECT_EQ(g_PGroundMgr.EffectCount(0), 19999u);
    EXPECT_EQ(g_PGroundMgr.Kind(0)->dwTriangles, 79996u);
    // The other kinds have their own tables.
    Add(5, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(g_PGroundMgr.EffectCount(5), 1u);
}

TEST_F(GroundDecals, HideMoveAndFadeIn)
{
    for (int i = 0; i < 3; ++i)
        Add(5, {static_cast<float>(i) * 10.0f, 0.0f, 0.0f});
    const strGroundVertex* vx = g_PGroundMgr.Vertices(5);

    g_PGroundMgr.RemoveEffect(1, 5);
    EXPECT_EQ(g_PGroundMgr.EffectCount(5), 3u);   // it keeps its slot
    EXPECT_EQ(Decal(5, 1).bRemoved, 1);
    EXPECT_FLOAT_EQ(Decal(5, 1).vCenter.y, -1000.0f);
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(vx[12 + i].vPos.y, -1000.0f) << i;
        EXPECT_FLOAT_EQ(vx[24 + i].vPos.y, 0.35f) << i;
    }
    // An index not below the count writes nothing.
    g_PGroundMgr.RemoveEffect(3, 5);
    g_PGroundMgr.RemoveEffect(GROUND_EFFECT_TABLE + 5, 5);
    EXPECT_FLOAT_EQ(vx[36].vPos.y, 0.0f);
    EXPECT_EQ(Decal(5, 3).bRemoved, 0);

    // A move shrinks to 0.6 around the new centre and shows a hidden decal.
    const vm::Float3 to{3.0f, 1.0f, 7.0f};
    g_PGroundMgr.MoveStripEffect(&to, 1);
    const strGroundEffect& e = Decal(5, 1);
    EXPECT_EQ(e.bRemoved, 0);
    EXPECT_FLOAT_EQ(e.vCenter.x, 3.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Horizontal(e.vCorner[i], e.vCenter), 4.0f * 0.6f, 1e-3f) << i;
    EXPECT_FLOAT_EQ(vx[12].vPos.z, 7.0f);
    g_PGroundMgr.MoveStripEffect(&to, 1);
    EXPECT_NEAR(Horizontal(e.vCorner[0], e.vCenter), 4.0f * 0.36f, 1e-3f);
    const vm::Float3 far{500.0f, 0.0f, 0.0f};
    g_PGroundMgr.MoveStripEffect(&far, 3);   // past the count: nothing
    EXPECT_FLOAT_EQ(Decal(5, 3).vCenter.x, 0.0f);
    const float before = Decal(5, 0).vCenter.x;
    g_PGroundMgr.MoveStripEffect(nullptr, 0);
    EXPECT_FLOAT_EQ(Decal(5, 0).vCenter.x, before);

    // Fade-in: 0.1 after a move, +0.35 a second: 0.975 at 2.5 s, 1 by 2.6 s.
    EXPECT_FLOAT_EQ(e.fFadeIn, 0.1f);
    EXPECT_FLOAT_EQ(Decal(5, 0).fFadeIn, 1.0f);
    Engine.m_FrameTime = 0.1f;
    for (int frame = 0; frame < 25; ++frame)
        g_PGroundMgr.Update();
    EXPECT_NEAR(e.fFadeIn, 0.975f, 1e-4f);
    g_PGroundMgr.Update();
    EXPECT_FLOAT_EQ(e.fFadeIn, 1.0f);
    g_PGroundMgr.Update();
    EXPECT_FLOAT_EQ(e.fFadeIn, 1.0f);
}

TEST_F(GroundDecals, TheNewYearClearsEveryDecal)
{
    Add(0, {0.0f, 0.0f, 0.0f});
    Add(5, {0.0f, 0.0f, 0.0f});
    Env.ClearHourRecords();
    Env.m_dwDayOfYear = 100;
    Env.UpdateMonth();
    ASSERT_NE(Env.m_dwMonth, 0u);
    EXPECT_EQ(g_PGroundMgr.EffectCount(0), 1u);
    Env.SetDay(5);
    ASSERT_EQ(Env.m_dwMonth, 0u);
    EXPECT_EQ(g_PGroundMgr.EffectCount(0), 0u);
    EXPECT_EQ(g_PGroundMgr.EffectCount(5), 0u);
    EXPECT_EQ(g_PGroundMgr.Kind(5)->dwTriangles, 0u);
    // The table is open again from its first slot.
    Add(5, {1.0f, 0.0f, 1.0f});
    EXPECT_EQ(g_PGroundMgr.EffectCount(5), 1u);
}

// Kind 0 with two decals (the second hidden), kind 5 with one, the end marker.
std::vector<uint8_t> HandMadeSection()
{
    std::vector<uint8_t> b;
    PutI32(b, 0);
    PutI32(b, 2);
    PutDecal(b, 1.0f, 2.4f, 3.0f, 0);
    PutDecal(b, 4.0f, -1000.0f, 6.0f, 1);
    PutI32(b, 5);
    PutI32(b, 1);
    PutDecal(b, 7.0f, 8.35f, 9.0f, 0);
    PutI32(b, 8);
    return b;
}

TEST_F(GroundDecals, SectionLaidOutByHandAndItsRoundTrip)
{
    const std::vector<uint8_t> image = HandMadeSection();
    ASSERT_EQ(image.size(), 59u);
    uint32_t read = 0;
    ASSERT_TRUE(LoadBytes(image, &read));
    EXPECT_EQ(read, 59u);
    ASSERT_EQ(g_PGroundMgr.EffectCount(0), 2u);
    ASSERT_EQ(g_PGroundMgr.EffectCount(5), 1u);
    EXPECT_NEAR(Decal(0, 0).vCenter.y, 2.4f, 1e-5f);   // lift taken off and put back
    EXPECT_LE(std::fabs(Decal(0, 0).vCenter.x - 1.0f), 0.75f);
    EXPECT_LE(std::fabs(Decal(0, 0).vCenter.z - 3.0f), 0.75f);
    EXPECT_EQ(Decal(0, 0).bRemoved, 0);
    EXPECT_EQ(Decal(0, 1).bRemoved, 1);
    EXPECT_FLOAT_EQ(Decal(0, 1).vCenter.y, -1000.0f);
    EXPECT_LE(std::fabs(Decal(5, 0).vCenter.x - 7.0f), 0.5f);
    EXPECT_NEAR(Decal(5, 0).vCenter.y, 8.35f, 1e-5f);
    EXPECT_FLOAT_EQ(Decal(0, 0).fFadeIn, 1.0f);
    EXPECT_FLOAT_EQ(Decal(5, 0).fFadeIn, 1.0f);
    EXPECT_EQ(g_PGroundMgr.Kind(0)->dwTriangles, 8u);

    // Written back: the same layout, the centres as stored, hidden still hidden.
    uint32_t written = 0;
    const std::vector<uint8_t> saved = SaveBytes(&written);
    ASSERT_EQ(saved.size(), 59u);
    EXPECT_EQ(written, 59u);
    EXPECT_EQ(GetI32(&saved[0]), 0);
    EXPECT_EQ(GetI32(&saved[4]), 2);
    EXPECT_FLOAT_EQ(GetFloat(&saved[8]), Decal(0, 0).vCenter.x);
    EXPECT_FLOAT_EQ(GetFloat(&saved[12]), Decal(0, 0).vCenter.y);
    EXPECT_FLOAT_EQ(GetFloat(&saved[16]), Decal(0, 0).vCenter.z);
    EXPECT_EQ(saved[20], 0);
    EXPECT_FLOAT_EQ(GetFloat(&saved[25]), -1000.0f);
    EXPECT_EQ(saved[33], 1);
    EXPECT_EQ(GetI32(&saved[34]), 5);
    EXPECT_EQ(GetI32(&saved[38]), 1);
    EXPECT_EQ(saved[54], 0);
    EXPECT_EQ(GetI32(&saved[55]), 8);

    ASSERT_TRUE(LoadBytes(saved));
    EXPECT_EQ(g_PGroundMgr.EffectCount(0), 2u);
    EXPECT_EQ(Decal(0, 1).bRemoved, 1);
    EXPECT_FLOAT_EQ(Decal(0, 1).vCenter.y, -1000.0f);

    // Nothing to save: the end marker alone.
    g_PGroundMgr.ClearEffects();
    const std::vector<uint8_t> empty = SaveBytes();
    ASSERT_EQ(empty.size(), 4u);
    EXPECT_EQ(GetI32(&empty[0]), 8);
}

TEST_F(GroundDecals, LoadingReplacesTheRunningWorldsDecals)
{
    for (int i = 0; i < 3; ++i)
        Add(0, {static_cast<float>(i), 0.0f, 0.0f});
    Add(5, {0.0f, 0.0f, 0.0f});
    Add(5, {10.0f, 0.0f, 0.0f});
    std::vector<uint8_t> b;
    PutI32(b, 0);
    PutI32(b, 1);
    PutDecal(b, 50.0f, 0.4f, 50.0f, 1);
    PutI32(b, 8);
    ASSERT_TRUE(LoadBytes(b));
    EXPECT_EQ(g_PGroundMgr.EffectCount(0), 1u);
    EXPECT_EQ(g_PGroundMgr.Kind(0)->dwTriangles, 4u);
    EXPECT_EQ(g_PGroundMgr.EffectCount(5), 0u);
    EXPECT_EQ(g_PGroundMgr.Kind(5)->dwTriangles, 0u);
    // The hidden one is the loaded decal, in slot 0.
    EXPECT_EQ(Decal(0, 0).bRemoved, 1);
    EXPECT_LE(std::fabs(Decal(0, 0).vCenter.x - 50.0f), 0.75f);
    EXPECT_EQ(Decal(0, 1).bRemoved, 0);

    // A kind met twice in one section: the second record replaces the
    // first, its triangles following its count, and its hidden decal is
    // the one whose vertices go below the ground.
    std::vector<uint8_t> twice;
    PutI32(twice, 0);
    PutI32(twice, 2);
    PutDecal(twice, 1.0f, 0.4f, 1.0f, 0);
    PutDecal(twice, 2.0f, 0.4f, 2.0f, 0);
    PutI32(twice, 0);
    PutI32(twice, 1);
    PutDecal(twice, 30.0f, 0.4f, 30.0f, 1);
    PutI32(twice, 8);
    ASSERT_TRUE(LoadBytes(twice));
    EXPECT_EQ(g_PGroundMgr.EffectCount(0), 1u);
    EXPECT_EQ(g_PGroundMgr.Kind(0)->dwTriangles, 4u);
    EXPECT_EQ(Decal(0, 0).bRemoved, 1);
    EXPECT_LE(std::fabs(Decal(0, 0).vCenter.x - 30.0f), 0.75f);
    EXPECT_FLOAT_EQ(Decal(0, 1).vCenter.x, 0.0f);   // the first record's second decal is gone
    const strGroundVertex* vx = g_PGroundMgr.Vertices(0);
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(vx[i].vPos.y, -1000.0f) << i;
}

TEST_F(GroundDecals, RefusedKindsAndCounts)
{
    // A negative kind stops the section like one above 7; so does a kind
    // without a table.
    for (int32_t kind : {-1, -2147483647 - 1, 9, 1, 6}) {
        SCOPED_TRACE(kind);
        Add(0, {0.0f, 0.0f, 0.0f});
        std::vector<uint8_t> b;
        PutI32(b, kind);
        PutI32(b, 1);
        PutDecal(b, 1.0f, 1.0f, 1.0f, 1);
        uint32_t read = 0;
        EXPECT_TRUE(LoadBytes(b, &read));
        EXPECT_EQ(read, 4u);
        EXPECT_EQ(g_PGroundMgr.EffectCount(0), 0u);
    }

    // 25,000 saved decals, all hidden: 19,999 are added and hidden, the rest
    // refused one by one; the records are all read and nothing past the
    // decals in use is touched.
    std::vector<uint8_t> b;
    PutI32(b, 0);
    PutI32(b, 25000);
    for (int i = 0; i < 25000; ++i)
        PutDecal(b, static_cast<float>(i % 100), 0.4f, static_cast<float>(i / 100), 1);
    PutI32(b, 8);
    uint32_t read = 0;
    ASSERT_TRUE(LoadBytes(b, &read));
    EXPECT_EQ(read, 8u + 25000u * 13u + 4u);
    EXPECT_EQ(g_PGroundMgr.EffectCount(0), 19999u);
    EXPECT_EQ(g_PGroundMgr.Kind(0)->dwTriangles, 79996u);
    EXPECT_EQ(LoggedCount("MAX_GROUND_EFFECTS OVERFLOW for 19999"), 25000 - 19999);
    EXPECT_EQ(Decal(0, 0).bRemoved, 1);
    EXPECT_EQ(Decal(0, 19998).bRemoved, 1);
    EXPECT_EQ(Decal(0, 19999).bRemoved, 0);

    // A record cut short fails the section.
    std::vector<uint8_t> cut;
    PutI32(cut, 5);
    PutI32(cut, 2);
    PutDecal(cut, 1.0f, 1.0f, 1.0f, 0);
    cut.resize(cut.size() + 5, 0);
    EXPECT_FALSE(LoadBytes(cut));
}

class GroundDecalsGpu : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        ASSERT_GE(g_iPGroundEffect, 0);
        m_SavedCamera = g_Camera;
        FixRandomSeed(77);
        g_PGroundMgr.Clear();
        g_PGroundMgr.Init();
    }

    void TearDown() override
    {
        g_PGroundMgr.Release();
        Renderer.ReleaseTextures();
        ReleaseFixedRandomSeed();
        g_Camera = m_SavedCamera;
        GameEffectsFixture::TearDown();
    }

    // Where a decal's centre lands on the screen: x -30..30 runs left to
    // right, z 20..-20 top to bottom.
    static tvtest::Rgba At(const std::vector<uint8_t>& pixels, const vm::Float3& centre)
    {
        const int x = static_cast<int>((centre.x + VIEW_W / 2.0f) / VIEW_W * WIDTH);
        const int y = static_cast<int>((VIEW_H / 2.0f - centre.z) / VIEW_H * HEIGHT);
        return Pixel(pixels, x, y);
    }

    // A magenta plane filling the screen at world height y, drawn after the
    // decals with their depth state.
    void Plane(float y)
    {
        const vm::Matrix viewProj =
            vm::MatrixMultiply(vm::LoadFloat4x4(g_Camera.mView), vm::LoadFloat4x4(g_Camera.mProjection));
        const vm::Vector clip = vm::Vector3TransformCoord(vm::Vector{0.0f, y, 0.0f, 1.0f}, viewProj);
        UseColourPipeline();
        DrawColour(Quad(-1.0f, -1.0f, 1.0f, 1.0f, clip.z, 1.0f, 0.0f, 1.0f, 1.0f));
    }

    static constexpr float VIEW_W = 60.0f;
    static constexpr float VIEW_H = 40.0f;
    strCameraBlock m_SavedCamera;
};

// The camera 10 above the ground looking down, lit by the ambient light
// alone. Decals of kinds 0 (red, lift 0.4), 2 (blue, lift 0.1) and 5
// (yellow, lift 0.35) lie on ground at height 0; a magenta plane drawn
// after them at a chosen height hides exactly those lying below it. A
// hidden decal is gone; the ground shows where it lay.
TEST_F(GroundDecalsGpu, KindsLieAtTheirLiftAndAHiddenOneIsGone)
{
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("spr_siano.dds", 230, 20, 10));
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("spr_fertilizer_lezy.dds", 10, 30, 220));
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("spr_trawa_lezy.dds", 220, 210, 20));
    g_PGroundMgr.LoadTextures();
    for (uint32_t kind : {0u, 2u, 5u})
        ASSERT_NE(g_PGroundMgr.Kind(kind)->pTexture, nullptr) << kind;

    tvtest::LookStraightDown(m_ctx, VIEW_W, VIEW_H);

    const vm::Float3 up{0.0f, 1.0f, 0.0f}, heading{0.0f, 0.0f, 1.0f};
    g_PGroundMgr.AddEffect(heading, vm::Float3{-18.0f, 0.0f, 0.0f}, 2, up);
    g_PGroundMgr.AddEffect(heading, vm::Float3{0.0f, 0.0f, 0.0f}, 0, up);
    g_PGroundMgr.AddEffect(heading, vm::Float3{12.0f, 0.0f, 0.0f}, 5, up);
    g_PGroundMgr.AddEffect(heading, vm::Float3{24.0f, 0.0f, 0.0f}, 0, up);
    const vm::Float3 fertiliser = g_PGroundMgr.Effects(2)[0].vCenter;
    const vm::Float3 hay = g_PGroundMgr.Effects(0)[0].vCenter;
    const vm::Float3 grass = g_PGroundMgr.Effects(5)[0].vCenter;
    const vm::Float3 hidden = g_PGroundMgr.Effects(0)[1].vCenter;
    const tvtest::Rgba red{230, 20, 10, 255}, blue{10, 30, 220, 255}, yellow{220, 210, 20, 255};
    const tvtest::Rgba green{0, 255, 0, 255}, magenta{255, 0, 255, 255};

    // Plane heights around each lift: below it the decal shows, above it
    // the plane covers the decal.
    struct Case {
        float plane;
        bool hay, fertiliser, grass;
    };
    const Case cases[] = {{0.08f, true, true, true},
                          {0.12f, true, false, true},
                          {0.33f, true, false, true},
                          {0.37f, true, false, false},
                          {0.42f, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        ClearBack(0, 1, 0, 1);
        g_PGroundMgr.Render(m_ctx);
        Plane(c.plane);
        const std::vector<uint8_t> pixels = ReadBack();
        const tvtest::Rgba p0 = At(pixels, hay), p2 = At(pixels, fertiliser), p5 = At(pixels, grass);
        EXPECT_TRUE(tvtest::NearRgba(p0, c.hay ? red : magenta, 3)) << p0;
        EXPECT_TRUE(tvtest::NearRgba(p2, c.fertiliser ? blue : magenta, 3)) << p2;
        EXPECT_TRUE(tvtest::NearRgba(p5, c.grass ? yellow : magenta, 3)) << p5;
    }

    // The second hay decal shows until it is hidden; then the ground does.
    ClearBack(0, 1, 0, 1);
    g_PGroundMgr.Render(m_ctx);
    tvtest::Rgba p = At(ReadBack(), hidden);
    EXPECT_TRUE(tvtest::NearRgba(p, red, 3)) << p;
    g_PGroundMgr.RemoveEffect(1, 0);
    ClearBack(0, 1, 0, 1);
    g_PGroundMgr.Render(m_ctx);
    const std::vector<uint8_t> after = ReadBack();
    p = At(after, hidden);
    EXPECT_TRUE(tvtest::NearRgba(p, green, 2)) << p;
    p = At(after, hay);
    EXPECT_TRUE(tvtest::NearRgba(p, red, 3)) << p;
}

} // namespace
