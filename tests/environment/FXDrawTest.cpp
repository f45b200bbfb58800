// Effect drawing: which instances a frame collects per texture, the six
// vertices of a camera-facing, a rotated and a flat sprite, the light
// sprites' size, the animation sheet, the bucket's write limit and pass, the
// buffers' failure lines, the distortion-normal records and the spark buffer;
// then the two draw sweeps and the depth states on the headless device.
//
// The instances are filled in by hand. Blood drops keep the colour they were
// given, so the tests that look at colours use them: they are collected,
// written and drawn exactly as sprites are.
#include "environment/FX.h"

#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/FrameConstants.h"
#include "render/Renderer.h"
#include "tests/environment/PlainView.h"
#include "tests/environment/SolidTexture.h"
#include "tests/render/effects/EffectTestSupport.h"
#include "tests/TestSupport.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Logged;
using tvtest::Rgba;

strFXInstance& Place(CFX& fx, int32_t slot, int32_t type, TextureSlot texture, vm::Float3 position,
                     vm::Float3 scale = {0.0f, 0.0f, 0.0f})
{
    strFXInstance& i = fx.m_Instances[slot];
    i = strFXInstance{};
    i.m_bUsed = 1;
    i.m_dwSlot = static_cast<uint32_t>(slot);
    i.m_dwType = type;
    i.m_Texture = texture;
    i.m_vWorldPos = position;
    i.m_vBaseScale = scale;
    i.m_fCamDist = 10.0f;
    i.m_fCullDist = 1000.0f;
    i.m_dwColor = 0xFFFFFFFF;
    return i;
}

// One corner of a sprite: position and texture coordinates.
struct strCorner {
    float x, y, z, u, v;
};

// The corners C + A - B, C + A + B, C - A + B, C - A - B written out by hand
// give the six vertices in the order the quad's two triangles take them.
void ExpectSprite(const strFXSpriteVertex* out, const strCorner (&corners)[4], const float (&rgba)[4])
{
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(testing::Message() << "vertex " << n);
        const strCorner& c = corners[order[n]];
        EXPECT_FLOAT_EQ(out[n].x, c.x);
        EXPECT_FLOAT_EQ(out[n].y, c.y);
        EXPECT_FLOAT_EQ(out[n].z, c.z);
        EXPECT_FLOAT_EQ(out[n].u, c.u);
        EXPECT_FLOAT_EQ(out[n].v, c.v);
        EXPECT_FLOAT_EQ(out[n].r, rgba[0]);
        EXPECT_FLOAT_EQ(out[n].g, rgba[1]);
        EXPECT_FLOAT_EQ(out[n].b, rgba[2]);
        EXPECT_FLOAT_EQ(out[n].a, rgba[3]);
    }
}

// The device the buckets' buffers are made on, the camera and the settings
// put back after each test.
class FXDraw : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GpuDeviceFixture::SetUp());
        g_pDevice = s_device;
        pImmediateContext = m_ctx;
        m_SavedCamera = g_Camera;
        // Camera-facing sprites span the camera's right and up axes: world
        // x and y here, whatever camera an earlier test left.
        g_Camera.vRight = {1.0f, 0.0f, 0.0f};
        g_Camera.vUp = {0.0f, 1.0f, 0.0f};
        m_SavedDrawFX = g_Settings.DrawFX;
        plat::RemoveFile("!console.txt");
    }

    void TearDown() override
    {
        m_FX->ReleaseSpriteBuffers();
        m_FX->ReleaseSparkBuffers();
        m_FX->ReleaseDistortionNormals();
        Renderer.ReleaseTextures();
        g_Camera = m_SavedCamera;
        g_Settings.DrawFX = m_SavedDrawFX;
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        // The distortion normals name textures that are not there.
        Engine.m_bQuit = 0;
        Engine.m_bExitText = 0;
        Engine.m_ExitText[0] = 0;
        GpuDeviceFixture::TearDown();
    }

    std::unique_ptr<CFX> m_FX = std::make_unique<CFX>();
    strCameraBlock m_SavedCamera;
    uint8_t m_SavedDrawFX = 1;
};

// Sprites and blood drops are collected into the bucket of their texture in
// slot order; one at exactly its culling distance is written, one a hair
// beyond is not collected, nor is a light sprite whose sight was blocked;
// both lower the drawn count. Other types and a slot outside the texture
// table are passed over without counting.
TEST_F(FXDraw, CollectsVisibleSpritesPerTexture)
{
    const TextureSlot tex = 7;
    Place(*m_FX, 1, FX_TYPE_SPRITE, tex, {1, 0, 0}).m_fCullDist = 50.0f;
    m_FX->m_Instances[1].m_fCamDist = 50.0f;
    Place(*m_FX, 2, FX_TYPE_SPRITE, tex, {2, 0, 0}).m_fCullDist = 50.0f;
    m_FX->m_Instances[2].m_fCamDist = std::nextafter(50.0f, 100.0f);
    strFXInstance& blocked = Place(*m_FX, 3, FX_TYPE_SPRITE, tex, {3, 0, 0});
    blocked.m_bLightSprite = 1;
    blocked.m_dwTexFlags = FX_TEX_LIGHT;
    blocked.m_bLineOfSight = 0;
    strFXInstance& seen = Place(*m_FX, 4, FX_TYPE_SPRITE, tex, {4, 0, 0});
    seen.m_bLightSprite = 1;
    seen.m_dwTexFlags = FX_TEX_LIGHT;
    seen.m_bLineOfSight = 1;
    Place(*m_FX, 5, FX_TYPE_MESH, tex, {5, 0, 0});
    Place(*m_FX, 6, FX_TYPE_SPARK, tex, {6, 0, 0});
    Place(*m_FX, 7, FX_TYPE_BLOODDROP, tex, {7, 0, 0});
    Place(*m_FX, 8, FX_TYPE_SPRITE, 5000, {8, 0, 0});
    Place(*m_FX, 9, FX_TYPE_SPRITE, tex + 1, {9, 0, 0}).m_fCamDist = 2000.0f;
    m_FX->m_dwDrawn = 9;

    m_FX->RenderSprites();
    const strFXSpriteBucket& bucket = m_FX->m_Buckets[tex];
    ASSERT_EQ(bucket.m_dwCollected, 3u);
    EXPECT_EQ(bucket.m_pCollected[0], &m_FX->m_Instances[1]);
    EXPECT_EQ(bucket.m_pCollected[1], &m_FX->m_Instances[4]);
    EXPECT_EQ(bucket.m_pCollected[2], &m_FX->m_Instances[7]);
    ASSERT_EQ(bucket.m_dwWritten, 3u);
    EXPECT_EQ(bucket.m_bVisible, 1);
    EXPECT_EQ(bucket.m_dwPass, FX_PASS_NORMAL);
    ASSERT_NE(bucket.m_pVB, nullptr);
    ASSERT_NE(bucket.m_pVerts, nullptr);
    // Zero-sized sprites: every vertex lies on the centre, x = the slot.
    EXPECT_FLOAT_EQ(bucket.m_pVerts[0].x, 1.0f);
    EXPECT_FLOAT_EQ(bucket.m_pVerts[6].x, 4.0f);
    EXPECT_FLOAT_EQ(bucket.m_pVerts[12].x, 7.0f);
    // Culled: slots 2, 3 and 9.
    EXPECT_EQ(m_FX->m_dwDrawn, 6u);
    const strFXSpriteBucket& far = m_FX->m_Buckets[tex + 1];
    EXPECT_EQ(far.m_dwCollected, 0u);
    EXPECT_EQ(far.m_pVB, nullptr);
    EXPECT_EQ(far.m_dwPass, FX_PASS_NONE);

    // The next frame collects afresh, even when no effect update ran between.
    m_FX->RenderSprites();
    EXPECT_EQ(bucket.m_dwCollected, 3u);
    EXPECT_EQ(bucket.m_dwWritten, 3u);

    m_FX->ReleaseSpriteBuffers();
    EXPECT_EQ(bucket.m_pVB, nullptr);
    EXPECT_EQ(bucket.m_pVerts, nullptr);
    EXPECT_EQ(bucket.m_dwCollected + bucket.m_dwWritten, 0u);
    EXPECT_EQ(bucket.m_dwPass, FX_PASS_NONE);
}

// The six vertices, worked by hand: half extents h = 0.5 x scale.y and
// w = 0.5 x scale.x (scale 4 x 2: h 1, w 2); A = up x h, B = right x w.
// - facing the camera, whose right axis is (0, 0, -1) and up (0, 1, 0), at
//   (10, 2, 3): A (0, 1, 0), B (0, 0, -2);
// - texture flag 2, own right (0, 0, 1), own up (0, 1, 0), at the origin:
//   A (0, 0, 1), B (0, 2, 0);
// - "Flat_Rotation" at (5, 0, 5): A (1, 0, 0), B (0, 0, 2), lying flat;
// - "Flat_Rotation" with flag 2 takes its own axes, as the rotated one.
// Each vertex carries the packed colour's bytes over 255.
TEST_F(FXDraw, WritesSixVerticesPerSprite)
{
    g_Camera.vRight = {0.0f, 0.0f, -1.0f};
    g_Camera.vUp = {0.0f, 1.0f, 0.0f};
    const TextureSlot tex = 3;
    const vm::Float3 scale{4.0f, 2.0f, 1.0f};
    Place(*m_FX, 1, FX_TYPE_BLOODDROP, tex, {10, 2, 3}, scale).m_dwColor = 0x80FF4020;
    strFXInstance& rotated = Place(*m_FX, 2, FX_TYPE_BLOODDROP, tex, {0, 0, 0}, scale);
    rotated.m_dwColor = 0xFF00FF00;
    rotated.m_dwTexFlags = FX_TEX_ROTATED;
    rotated.m_vRight = {0.0f, 0.0f, 1.0f};
    rotated.m_vUp = {0.0f, 1.0f, 0.0f};
    strFXInstance& flat = Place(*m_FX, 3, FX_TYPE_BLOODDROP, tex, {5, 0, 5}, scale);
    flat.m_dwColor = 0x01000000;
    flat.m_bFlatRotation = 1;
    strFXInstance& both = Place(*m_FX, 4, FX_TYPE_BLOODDROP, tex, {0, 0, 0}, scale);
    both = rotated;
    both.m_dwSlot = 4;
    both.m_bFlatRotation = 1;

    m_FX->RenderSprites();
    const strFXSpriteBucket& bucket = m_FX->m_Buckets[tex];
    ASSERT_EQ(bucket.m_dwWritten, 4u);
    const strCorner facing[4] = {{10, 3, 5, 0, 0}, {10, 3, 1, 1, 0}, {10, 1, 1, 1, 1}, {10, 1, 5, 0, 1}};
    const strCorner own[4] = {{0, -2, 1, 0, 0}, {0, 2, 1, 1, 0}, {0, 2, -1, 1, 1}, {0, -2, -1, 0, 1}};
    const strCorner lying[4] = {{6, 0, 3, 0, 0}, {6, 0, 7, 1, 0}, {4, 0, 7, 1, 1}, {4, 0, 3, 0, 1}};
    {
        SCOPED_TRACE("facing the camera");
        ExpectSprite(bucket.m_pVerts, facing, {1.0f, 64.0f / 255.0f, 32.0f / 255.0f, 128.0f / 255.0f});
    }
    {
        SCOPED_TRACE("rotated");
        ExpectSprite(bucket.m_pVerts + 6, own, {0.0f, 1.0f, 0.0f, 1.0f});
    }
    {
        SCOPED_TRACE("flat");
        ExpectSprite(bucket.m_pVerts + 12, lying, {0.0f, 0.0f, 0.0f, 1.0f / 255.0f});
    }
    {
        SCOPED_TRACE("flat with flag 2");
        ExpectSprite(bucket.m_pVerts + 18, own, {0.0f, 1.0f, 0.0f, 1.0f});
    }
}

// A sprite's packed colour comes from its keys every frame (all keys zero
// here: black, clear), a blood drop keeps the one it has.
TEST_F(FXDraw, SpriteColourComesFromItsKeys)
{
    Place(*m_FX, 1, FX_TYPE_SPRITE, 3, {0, 0, 0}).m_dwColor = 0xFFFFFFFF;
    Place(*m_FX, 2, FX_TYPE_BLOODDROP, 3, {0, 0, 0}).m_dwColor = 0xFFFFFFFF;
    m_FX->RenderSprites();
    EXPECT_EQ(m_FX->m_Instances[1].m_dwColor, 0u);
    EXPECT_EQ(m_FX->m_Instances[2].m_dwColor, 0xFFFFFFFFu);
    const strFXSpriteVertex* v = m_FX->m_Buckets[3].m_pVerts;
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v[0].r + v[0].g + v[0].b + v[0].a, 0.0f);
    EXPECT_FLOAT_EQ(v[6].r + v[6].g + v[6].b + v[6].a, 4.0f);
}

// Size factor k: 0.5, and for a light sprite farther than 6 from the camera
// 0.5 + sqrt(distance) x 0.1. Half height = scale.y x k, half width =
// scale.x x k, read off the quad the default camera axes give.
TEST_F(FXDraw, LightSpritesGrowWithDistance)
{
    const struct {
        uint8_t light;
        float distance;
        float k;
    } cases[] = {
        {1, 25.0f, 1.0f},    // 0.5 + 5 x 0.1: its base size
        {1, 4.0f, 0.5f},
        {1, 6.0f, 0.5f},     // not farther than 6
        {1, 6.25f, 0.75f},   // 0.5 + 2.5 x 0.1
        {1, 100.0f, 1.5f},
        {0, 25.0f, 0.5f},    // an ordinary sprite
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "light " << int(c.light) << " at " << c.distance);
        strFXInstance& i = Place(*m_FX, 1, FX_TYPE_BLOODDROP, 3, {0, 0, 0}, {2.0f, 4.0f, 1.0f});
        i.m_bLightSprite = c.light;
        i.m_bLineOfSight = 1;
        i.m_fCamDist = c.distance;
        m_FX->RenderSprites();
        const strFXSpriteVertex* v = m_FX->m_Buckets[3].m_pVerts;
        ASSERT_EQ(m_FX->m_Buckets[3].m_dwWritten, 1u);
        EXPECT_FLOAT_EQ((v[0].y - v[4].y) / 2.0f, 4.0f * c.k);
        EXPECT_FLOAT_EQ((v[1].x - v[0].x) / 2.0f, 2.0f * c.k);
    }
}

// First frame 60, 10 frames at 4 a second (0.25 s each, 2.5 s long), the
// effect frame 0.25 s, the clock starting on the last frame: the clock wraps
// to 0 (frame 60), runs 61, 62, 63 and stays on 63 (frames 64 to 69 are
// beyond the sheet) until it wraps again. Frame f is the cell
// ((f AND 7) / 8, (f >> 3) / 8) of the 8 x 8 sheet, 1/8 wide and high.
TEST_F(FXDraw, AnimatedSpriteStopsOnTheSheetsLastCell)
{
    strFXInstance& i = Place(*m_FX, 1, FX_TYPE_BLOODDROP, 3, {0, 0, 0});
    i.m_bAnimated = 1;
    i.m_dwFirstFrame = 60;
    i.m_dwNumFrames = 10;
    i.m_fFrameTime = 0.25f;
    i.m_fAnimLength = 2.5f;
    i.m_fAnimTime = 2.25f;
    m_FX->m_fFrameTime = 0.25f;
    const float s0OfFrame[64 - 60] = {0.5f, 0.625f, 0.75f, 0.875f};   // frames 60..63, row 7
    const int shown[] = {60, 61, 62, 63, 63, 63, 63, 63, 63, 63, 60, 61};
    for (size_t n = 0; n < std::size(shown); ++n) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        m_FX->RenderSprites();
        const strFXSpriteVertex* v = m_FX->m_Buckets[3].m_pVerts;
        const float s0 = s0OfFrame[shown[n] - 60];
        EXPECT_FLOAT_EQ(v[0].u, s0);
        EXPECT_FLOAT_EQ(v[0].v, 0.875f);
        EXPECT_FLOAT_EQ(v[2].u, s0 + 0.125f);
        EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    }

    // Without frames there is no length to wrap by: frame 0 every time.
    i.m_dwNumFrames = 0;
    i.m_fAnimLength = 0.0f;
    i.m_dwFirstFrame = 9;   // row 1, column 1
    for (int n = 0; n < 3; ++n) {
        m_FX->RenderSprites();
        EXPECT_FLOAT_EQ(m_FX->m_Buckets[3].m_pVerts[0].u, 0.125f);
        EXPECT_FLOAT_EQ(m_FX->m_Buckets[3].m_pVerts[0].v, 0.125f);
    }
}

// A texture of a full table's 1,023 sprites collects them all and shows the
// first 1,017.
TEST_F(FXDraw, BucketWritesAtMost1017Sprites)
{
    for (int32_t slot = 1; slot < MAX_FX_INSTANCES; ++slot)
        Place(*m_FX, slot, FX_TYPE_SPRITE, 12, {static_cast<float>(slot), 0, 0});
    m_FX->RenderSprites();
    const strFXSpriteBucket& bucket = m_FX->m_Buckets[12];
    EXPECT_EQ(bucket.m_dwCollected, 1023u);
    ASSERT_EQ(bucket.m_dwWritten, 1017u);
    EXPECT_FLOAT_EQ(bucket.m_pVerts[1016 * 6].x, 1017.0f);
    EXPECT_FALSE(Logged("Failed to lock CFX sprite pVB 12"));
}

// The last written sprite decides a bucket's pass: additive 0, else
// multiply 1, else normal 2. Multiplied sprites are written like the others.
TEST_F(FXDraw, LastWrittenSpriteDecidesThePass)
{
    Place(*m_FX, 1, FX_TYPE_SPRITE, 10, {0, 0, 0});
    Place(*m_FX, 2, FX_TYPE_SPRITE, 10, {0, 0, 0}).m_dwBlend = FX_BLEND_ADDITIVE;
    Place(*m_FX, 3, FX_TYPE_SPRITE, 11, {0, 0, 0}).m_dwBlend = FX_BLEND_ADDITIVE;
    Place(*m_FX, 4, FX_TYPE_SPRITE, 11, {0, 0, 0});
    Place(*m_FX, 5, FX_TYPE_SPRITE, 12, {0, 0, 0}).m_dwBlend = FX_BLEND_MULTIPLY;
    Place(*m_FX, 6, FX_TYPE_SPRITE, 13, {0, 0, 0}).m_dwBlend = FX_BLEND_MULTIPLY | FX_BLEND_ADDITIVE;
    m_FX->RenderSprites();
    EXPECT_EQ(m_FX->m_Buckets[10].m_dwPass, FX_PASS_ADDITIVE);
    EXPECT_EQ(m_FX->m_Buckets[11].m_dwPass, FX_PASS_NORMAL);
    EXPECT_EQ(m_FX->m_Buckets[12].m_dwPass, FX_PASS_MULTIPLY);
    EXPECT_EQ(m_FX->m_Buckets[12].m_dwWritten, 1u);
    EXPECT_EQ(m_FX->m_Buckets[13].m_dwPass, FX_PASS_ADDITIVE);
}

// A buffer that cannot be made or mapped is logged with the bucket's index
// and that bucket is skipped; the spark buffer and a distortion normal's
// buffer log their own lines and stay null.
TEST_F(FXDraw, BufferFailuresAreLoggedPerBucket)
{
    Place(*m_FX, 1, FX_TYPE_SPRITE, 7, {0, 0, 0});
    pImmediateContext = nullptr;
    m_FX->RenderSprites();
    EXPECT_TRUE(Logged("Failed to lock CFX sprite pVB 7"));
    EXPECT_EQ(m_FX->m_Buckets[7].m_dwWritten, 1u);
    m_FX->ReleaseSpriteBuffers();

    g_pDevice = nullptr;
    m_FX->RenderSprites();
    EXPECT_TRUE(Logged("Failed to create FX sprite pVB 7"));
    EXPECT_EQ(m_FX->m_Buckets[7].m_dwWritten, 0u);
    EXPECT_EQ(m_FX->m_Buckets[7].m_bVisible, 0);

    m_FX->CreateSparkBuffer();
    EXPECT_TRUE(Logged("Failed to create CFX m_pSparksVB"));
    EXPECT_EQ(m_FX->m_pSparksVB, nullptr);

    const strDistortionNormal* record = m_FX->GetDistortionNormal("fx_distortion_normal");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(Logged("Failed to create FX Distortion Normal pVB 0"));
    EXPECT_EQ(record->m_pVB, nullptr);
    EXPECT_EQ(m_FX->m_dwDistortionNormals, 1u);
}

// Sixteen named records at most, found again by name ignoring case; the
// seventeenth is refused with its line; an empty name has none. Releasing
// empties the table.
TEST_F(FXDraw, DistortionNormalsAreNamedRecords)
{
    EXPECT_EQ(m_FX->GetDistortionNormal(""), nullptr);
    EXPECT_EQ(m_FX->GetDistortionNormal(nullptr), nullptr);
    strDistortionNormal* first[MAX_DISTORTION_NORMALS] = {};
    for (int n = 0; n < MAX_DISTORTION_NORMALS; ++n) {
        const std::string name = "dn_" + std::to_string(n);
        first[n] = m_FX->GetDistortionNormal(name.c_str());
        ASSERT_EQ(first[n], &m_FX->m_DistortionNormals[n]);
        EXPECT_STREQ(first[n]->m_szName, name.c_str());
        EXPECT_NE(first[n]->m_pVB, nullptr);
    }
    EXPECT_EQ(m_FX->GetDistortionNormal("DN_3"), first[3]);
    EXPECT_FALSE(Logged("Error: Trying to exceed MAX_DISTORTION_NORMALS!"));
    EXPECT_EQ(m_FX->GetDistortionNormal("dn_16"), nullptr);
    EXPECT_TRUE(Logged("Error: Trying to exceed MAX_DISTORTION_NORMALS!"));
    EXPECT_EQ(m_FX->m_dwDistortionNormals, 16u);

    m_FX->ReleaseDistortionNormals();
    EXPECT_EQ(m_FX->m_dwDistortionNormals, 0u);
    EXPECT_EQ(m_FX->m_DistortionNormals[3].m_pVB, nullptr);
    EXPECT_STREQ(m_FX->m_DistortionNormals[3].m_szName, "");
    EXPECT_EQ(m_FX->GetDistortionNormal("dn_16"), &m_FX->m_DistortionNormals[0]);
}

// The spark buffer takes one vertex per live spark; nothing draws it.
TEST_F(FXDraw, SparkBufferTakesTheLiveSparks)
{
    m_FX->CreateSparkBuffer();
    ASSERT_NE(m_FX->m_pSparksVB, nullptr);
    EXPECT_EQ(plat::gpu::GetDesc(m_FX->m_pSparksVB).byteWidth, FX_SPARKS_VB_BYTES);
    Place(*m_FX, 2, FX_TYPE_SPARK, 0, {1, 2, 3});
    Place(*m_FX, 5, FX_TYPE_SPRITE, 3, {0, 0, 0});
    Place(*m_FX, 9, FX_TYPE_SPARK, 0, {4, 5, 6});
    m_FX->FillSparkBuffer();
    EXPECT_EQ(m_FX->m_dwSparks, 2u);
    m_FX->ReleaseSparkBuffers();
    EXPECT_EQ(m_FX->m_pSparksVB, nullptr);
    EXPECT_EQ(m_FX->m_dwSparks, 0u);
}

// ---- On the headless device ----

class FXDrawGpu : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        ASSERT_GE(g_iSpriteEffect, 0);
        ASSERT_GE(g_iSpriteNoLightEffect, 0);
        ASSERT_NE(g_pSpriteVertexLayout, nullptr);
        m_SavedCamera = g_Camera;
        m_SavedDrawFX = g_Settings.DrawFX;
        g_Settings.DrawFX = 1;
        LookAlongZ();
    }

    void TearDown() override
    {
        m_FX->ReleaseSpriteBuffers();
        Renderer.ReleaseTextures();
        g_Camera = m_SavedCamera;
        g_Settings.DrawFX = m_SavedDrawFX;
        GameEffectsFixture::TearDown();
    }

    // The camera at the origin looking along +z, 24 x 16 units on the
    // 96 x 64 screen (4 pixels a unit), lit by the ambient light alone,
    // without fog. Sprites stand at z = 50.
    void LookAlongZ()
    {
        g_Camera.vRight = {1.0f, 0.0f, 0.0f};
        g_Camera.vUp = {0.0f, 1.0f, 0.0f};
        vm::StoreFloat4x4(g_Camera.mView, vm::MatrixLookAtLH(vm::Vector{0.0f, 0.0f, 0.0f, 1.0f},
                                                             vm::Vector{0.0f, 0.0f, 1.0f, 1.0f},
                                                             vm::Vector{0.0f, 1.0f, 0.0f, 0.0f}));
        vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixOrthographicLH(24.0f, 16.0f, 0.1f, 100.0f));
        UpdateFrustumPlanes();
        tvtest::SetPlainScene(m_ctx, {0.0f, 0.0f, 0.0f});
    }

    // A white, opaque blood drop of scale (width, height) centred on
    // (x, y, 50): `width` x `height` units unless it is a light sprite.
    strFXInstance& Sprite(int32_t slot, TextureSlot texture, float x, float y, float width, float height,
                          uint32_t blend = 0)
    {
        strFXInstance& i = Place(*m_FX, slot, FX_TYPE_BLOODDROP, texture, {x, y, 50.0f}, {width, height, 1.0f});
        i.m_dwBlend = blend;
        return i;
    }

    static Rgba Rgb(const Rgba& p) { return {p.r, p.g, p.b, 0}; }
    // The pixel showing world point (x, y).
    Rgba At(const std::vector<uint8_t>& pixels, float x, float y) const
    {
        return Rgb(Pixel(pixels, static_cast<int>((x + 12.0f) * 4.0f), static_cast<int>((8.0f - y) * 4.0f)));
    }

    std::unique_ptr<CFX> m_FX = std::make_unique<CFX>();
    strCameraBlock m_SavedCamera;
    uint8_t m_SavedDrawFX = 1;
};

// A normal sprite of a red texture over x -10..2, an additive one of a blue
// texture over -2..10 (both y -4..4), a multiplied one of a yellow texture
// above them (y 5..7), on a grey (64) screen. The normal sweep comes first:
// red on the left, red plus blue where they overlap; the additive sprite
// adds its colour times itself (blue) to the grey; the multiplied sprite is
// not drawn.
TEST_F(FXDrawGpu, NormalThenAdditiveSweeps)
{
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("fx_test_red.dds", 255, 0, 0));
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("fx_test_blue.dds", 0, 0, 255));
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("fx_test_yellow.dds", 255, 255, 0));
    const TextureSlot red = Renderer.GetTexture("fx_test_red.tga", false);
    const TextureSlot blue = Renderer.GetTexture("fx_test_blue.tga", false);
    const TextureSlot yellow = Renderer.GetTexture("fx_test_yellow.tga", false);
    ASSERT_TRUE(red && blue && yellow);
    // The additive sprite takes the lower slot: the sweeps, not the slots,
    // put it on top.
    Sprite(1, red, -4.0f, 0.0f, 12.0f, 8.0f);
    Sprite(2, blue, 4.0f, 0.0f, 12.0f, 8.0f, FX_BLEND_ADDITIVE);
    Sprite(3, yellow, 0.0f, 6.0f, 4.0f, 2.0f, FX_BLEND_MULTIPLY);
    m_FX->RenderSprites();
    ASSERT_EQ(m_FX->m_Buckets[yellow].m_dwWritten, 1u);

    ClearBack(0.25f, 0.25f, 0.25f, 1.0f);
    m_FX->RenderDistortion(m_ctx);
    const std::vector<uint8_t> pixels = ReadBack();
    const Rgba left = At(pixels, -6.0f, 0.0f), middle = At(pixels, 0.0f, 0.0f), right = At(pixels, 6.0f, 0.0f);
    const Rgba top = At(pixels, 0.0f, 6.0f), corner = At(pixels, -11.0f, 7.0f);
    EXPECT_TRUE(tvtest::NearRgba(left, {255, 0, 0, 0}, 2)) << left;
    EXPECT_TRUE(tvtest::NearRgba(middle, {255, 0, 255, 0}, 2)) << middle;
    EXPECT_TRUE(tvtest::NearRgba(right, {64, 64, 255, 0}, 2)) << right;
    EXPECT_TRUE(tvtest::NearRgba(top, {64, 64, 64, 0}, 2)) << top;
    EXPECT_TRUE(tvtest::NearRgba(corner, {64, 64, 64, 0}, 2)) << corner;
}

// A box that only writes depth stands in front of the left half of the
// screen. Two normal sprites of one texture: the one behind the box is
// hidden, the other shows. A light sprite behind the box shows: light
// sprites are drawn without the depth test.
TEST_F(FXDrawGpu, LightSpritesIgnoreDepth)
{
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("fx_test_red.dds", 255, 0, 0));
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("fx_test_green.dds", 0, 255, 0));
    const TextureSlot red = Renderer.GetTexture("fx_test_red.tga", false);
    const TextureSlot green = Renderer.GetTexture("fx_test_green.tga", false);
    ASSERT_TRUE(red && green);
    Sprite(1, red, -6.0f, -3.0f, 4.0f, 4.0f);
    Sprite(2, red, 6.0f, -3.0f, 4.0f, 4.0f);
    strFXInstance& light = Sprite(3, green, -6.0f, 4.0f, 4.0f, 4.0f);
    light.m_bLightSprite = 1;
    light.m_bLineOfSight = 1;
    light.m_dwTexFlags = FX_TEX_LIGHT;
    m_FX->RenderSprites();

    ClearBack(0.25f, 0.25f, 0.25f, 1.0f);
    plat::gpu::BlendDesc noColour;
    noColour.target[0].writeMask = 0;
    m_ctx->SetBlendState(Keep(s_device->CreateBlendState(noColour)));
    m_ctx->SetDepthStencilState(g_pDepthDefault, 0);
    m_ctx->SetRasterizerState(g_pRasterizerCullNone);
    UseColourPipeline();
    DrawColour(Quad(-1.0f, -1.0f, 0.0f, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f));

    m_FX->RenderDistortion(m_ctx);
    const std::vector<uint8_t> pixels = ReadBack();
    const Rgba hidden = At(pixels, -6.0f, -3.0f), shown = At(pixels, 6.0f, -3.0f), lit = At(pixels, -6.0f, 4.0f);
    EXPECT_TRUE(tvtest::NearRgba(hidden, {64, 64, 64, 0}, 2)) << hidden;
    EXPECT_TRUE(tvtest::NearRgba(shown, {255, 0, 0, 0}, 2)) << shown;
    EXPECT_TRUE(tvtest::NearRgba(lit, {0, 255, 0, 0}, 2)) << lit;
}

// A light sprite ignores depth, but a collidable box between it and the
// camera blocks its sight ray: the next update hides it, and once the box
// is gone the next test shows it again. The box itself is only a body here.
TEST_F(FXDrawGpu, ACollidableBoxHidesALightSprite)
{
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("fx_test_green.dds", 0, 255, 0));
    const TextureSlot green = Renderer.GetTexture("fx_test_green.tga", false);
    ASSERT_TRUE(green);
    g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
    strFXInstance& light = Sprite(3, green, -6.0f, 4.0f, 4.0f, 4.0f);
    light.m_bLightSprite = 1;
    light.m_dwTexFlags = FX_TEX_LIGHT;
    m_FX->m_fFrameTime = 0.02f;

    Physics.Create();
    strObject box{};
    box.ObjectType = OBJECT_MESH;
    box.bActive = 1;
    box.dwFlags = OBJFLAG_COLLISION;
    box.vPosition = {-3.0f, 2.0f, 25.0f};   // halfway along the sight ray
    box.vScale = {1.0f, 1.0f, 1.0f};
    box.vMeshMin = {-1.0f, -1.0f, -1.0f};
    box.vMeshMax = {1.0f, 1.0f, 1.0f};
    for (const bool placed : {true, false}) {
        SCOPED_TRACE(placed);
        if (placed)
            Physics.AddBoxBody(&box);
        else
            Physics.RemoveObjectBody(&box);
        light.m_fVisTimer = 0.0f;
        m_FX->UpdateInstance(&light);
        EXPECT_EQ(light.m_bLineOfSight, placed ? 0 : 1);
        m_FX->RenderSprites();
        ClearBack(0.25f, 0.25f, 0.25f, 1.0f);
        m_FX->RenderDistortion(m_ctx);
        const Rgba seen = At(ReadBack(), -6.0f, 4.0f);
        EXPECT_TRUE(tvtest::NearRgba(seen, placed ? Rgba{64, 64, 64, 0} : Rgba{0, 255, 0, 0}, 2)) << seen;
    }
    Physics.Delete();
}

// With "DrawFX" off the pass draws nothing, but the frame's sprites are still
// written and uploaded: switched on again, the pass draws them without a new
// collection.
TEST_F(FXDrawGpu, DrawFXOffDrawsNothingButFillsBuffers)
{
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("fx_test_red.dds", 255, 0, 0));
    const TextureSlot red = Renderer.GetTexture("fx_test_red.tga", false);
    ASSERT_TRUE(red);
    Sprite(1, red, 0.0f, 0.0f, 4.0f, 4.0f);
    g_Settings.DrawFX = 0;
    m_FX->RenderSprites();
    EXPECT_EQ(m_FX->m_Buckets[red].m_dwWritten, 1u);
    ClearBack(0.25f, 0.25f, 0.25f, 1.0f);
    m_FX->RenderDistortion(m_ctx);
    m_ctx->SetInputLayout(g_pSpriteVertexLayout);
    m_ctx->SetTopology(plat::gpu::Topology::TriangleList);
    m_FX->DrawSprites(m_ctx);
    EXPECT_TRUE(tvtest::NearRgba(At(ReadBack(), 0.0f, 0.0f), {64, 64, 64, 0}, 2));

    g_Settings.DrawFX = 1;
    m_FX->RenderDistortion(m_ctx);
    const Rgba drawn = At(ReadBack(), 0.0f, 0.0f);
    EXPECT_TRUE(tvtest::NearRgba(drawn, {255, 0, 0, 0}, 2)) << drawn;
}

} // namespace
