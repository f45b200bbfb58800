// The field coverings on the headless device: creation and release by
// distance and drawing age, the first paint in bands of rows (each cell's
// brush at its centre, no cleared texel left), the repaint queue and its
// limit, a tyre stamp placed and turned by its direction, the batched paint
// against one draw per stamp, and the one-texel probe.
#include "tests/render/effects/EffectTestSupport.h"

#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/frame/Camera.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/FrameConstants.h"
#include "render/Renderer.h"
#include "tests/TestSupport.h"
#include "tests/farm/FarmTestSupport.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/render/frame/PrimitiveCount.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace gpu = plat::gpu;
using testsupport::LoggedCount;

using Rgba = std::array<uint8_t, 4>;

// The brush pictures, solid: blue is the ground's height as the coverings
// keep it (255 fallow, ploughed, cultivated and tyres; 85 sown; 106 orchard).
struct strBrushPicture {
    const char* file;
    Rgba colour;
};
constexpr strBrushPicture BRUSHES[FIELD_BRUSH_TEXTURES] = {
    {"ter_paint_ugor.dds", {10, 10, 255, 255}},
    {"ter_paint_orka_pole.dds", {200, 10, 255, 255}},
    {"ter_paint_orka_plugiem.dds", {250, 120, 255, 255}},
    {"ter_paint_kultywacja.dds", {10, 200, 255, 255}},
    {"ter_paint_sianie.dds", {10, 10, 85, 255}},
    {"special_tire_paint.dds", {120, 120, 255, 255}},
    {"special_tire_tractor_paint.dds", {250, 250, 255, 255}},
    {"ter_paint_sad.dds", {60, 60, 106, 255}},
};
constexpr Rgba FALLOW = BRUSHES[0].colour;
constexpr Rgba PLOUGHED = BRUSHES[1].colour;
constexpr Rgba CULTIVATED = BRUSHES[3].colour;
constexpr Rgba SOWN = BRUSHES[4].colour;
constexpr Rgba TRACTOR_TYRE = BRUSHES[6].colour;
constexpr Rgba CLEARED = {0, 0, 0, 255};

// A 4 x 4 picture of one colour: a plain 32-bit DDS file (header of 128
// bytes, pixel format RGBA by masks, then the texels).
void WritePicture(const char* name, Rgba colour, const uint8_t* alphas = nullptr)
{
    uint32_t header[32] = {};
    header[0] = 0x20534444;              // "DDS "
    header[1] = 124;
    header[2] = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;   // caps, height, width, pitch, pixel format
    header[3] = 4;                       // height
    header[4] = 4;                       // width
    header[5] = 16;                      // row pitch
    header[7] = 1;                       // mip levels
    header[19] = 32;                     // pixel format size
    header[20] = 0x40 | 0x1;             // RGB with alpha
    header[22] = 32;
    header[23] = 0xFF;
    header[24] = 0xFF00;
    header[25] = 0xFF0000;
    header[26] = 0xFF000000u;
    header[27] = 0x1000;                 // texture
    std::string bytes(reinterpret_cast<const char*>(header), sizeof(header));
    for (int i = 0; i < 16; ++i) {
        Rgba texel = colour;
        if (alphas)
            texel[3] = alphas[i];
        bytes.append(reinterpret_cast<const char*>(texel.data()), 4);
    }
    testsupport::WriteWholeFile(plat::NativePath(name), bytes);
}

constexpr uint32_t STATE_FLAGS[4] = {PF_EXISTS, PF_EXISTS | PF_PLOUGHED, PF_EXISTS | PF_PLOUGHED | PF_CULTIVATED,
                                     PF_EXISTS | PF_PLOUGHED | PF_CULTIVATED | PF_SOWN};
constexpr Rgba STATE_COLOURS[4] = {FALLOW, PLOUGHED, CULTIVATED, SOWN};

class FieldCoverings : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        Engine.DeleteAllObjects();
        for (const strBrushPicture& b : BRUSHES)
            ASSERT_NO_FATAL_FAILURE(WritePicture(b.file, b.colour));
        ASSERT_NO_FATAL_FAILURE(WriteFieldPictures());
        PlantMgr.CreateResources();
        for (uint32_t slot : PlantMgr.m_BrushTextures)
            ASSERT_NE(slot, 0u);
        ASSERT_NE(PlantMgr.m_pBrushQuad, nullptr);
        ASSERT_NE(PlantMgr.m_pProbeTexture, nullptr);
        m_SavedCamera = g_Camera.vPosition;
    }
    void TearDown() override
    {
        PlantMgr.ReleaseAll();
        farmtest::FreeFieldArrays();
        PlantMgr.ClearFieldDefs();
        for (int i = 0; i < MAX_GRASS; ++i) {
            ResetFieldState(&PlantMgr.m_FieldState[i], nullptr);
            PlantMgr.m_Coverings[i].dwFramesSinceDrawn = 1000;
            PlantMgr.m_Coverings[i].dwRepaints = 0;
            PlantMgr.m_Coverings[i].bUploadPending = 0;
        }
        PlantMgr.m_bBatchStamps = 1;
        Engine.DeleteAllObjects();
        Renderer.ReleaseTextures();
        g_Camera.vPosition = m_SavedCamera;
        GameEffectsFixture::TearDown();
    }

    // Cells of a field from (x0, z0), 1.3 m apart, state chosen per cell;
    // then its mesh and covering bounds.
    template <typename State>
    void GiveField(uint32_t field, uint32_t szer, uint32_t wys, float x0, float z0, State state)
    {
        farmtest::GiveFieldCells(field, szer, wys, x0, 0.0f, z0, state);
        strField& rec = PlantMgr.m_Grass[field];
        rec.iGrows = -4;   // cells as they are
        PlantMgr.TworzPokryciePola(field);
    }

    std::vector<uint8_t> Texels(uint32_t field)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(m_ctx->ReadTexture(PlantMgr.m_Coverings[field].pTexture, 0, 0, &bytes));
        return bytes;
    }
    static Rgba At(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t x, uint32_t y)
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    }
    // Paints the whole first paint of a field's new covering.
    void PaintWhole(uint32_t field)
    {
        PlantMgr.CreateCoveringTarget(field);
        ASSERT_NE(PlantMgr.m_Coverings[field].pTexture, nullptr);
        for (int frame = 0; frame < 100 && !PlantMgr.m_Coverings[field].bPainted; ++frame)
            PlantMgr.RepaintCoverings();
        ASSERT_TRUE(PlantMgr.m_Coverings[field].bPainted);
    }

    // The pictures the field passes draw with (before the first look-up).
    virtual void WriteFieldPictures() {}

    ScopedStandInMeshes m_Meshes;
    vm::Float3 m_SavedCamera{};
};

// ---- Lifecycle ----------------------------------------------------------------------

TEST_F(FieldCoverings, MadeWhenDrawnLatelyReleasedFarAndUndrawn)
{
    GiveField(0, 4, 3, 0.0f, 0.0f, [](uint32_t, uint32_t) { return STATE_FLAGS[0]; });
    strFieldCovering& cover = PlantMgr.m_Coverings[0];
    PlantMgr.m_Grass[0].vPosition = vm::Float3{300.0f, 0.0f, 400.0f};   // 500 m from the origin
    g_Camera.vPosition = vm::Float3{0.0f, 0.0f, 0.0f};

    cover.dwFramesSinceDrawn = 5;
    PlantMgr.UpdateCoveringTargets();
    EXPECT_EQ(cover.pTexture, nullptr);
    cover.dwFramesSinceDrawn = 4;
    PlantMgr.UpdateCoveringTargets();
    ASSERT_NE(cover.pTexture, nullptr);
    EXPECT_EQ(cover.dwTexelWidth, 64u);
    EXPECT_EQ(cover.dwTexelHeight, 48u);
    EXPECT_NE(cover.pTargetView, nullptr);
    EXPECT_NE(cover.pResourceView, nullptr);
    EXPECT_NE(cover.CBMatricesSimple, nullptr);

    // 500 m and 61 frames: kept; 500.1 m and 60 frames: kept; both: gone.
    cover.dwFramesSinceDrawn = 61;
    PlantMgr.UpdateCoveringTargets();
    EXPECT_NE(cover.pTexture, nullptr);
    g_Camera.vPosition = vm::Float3{-0.06f, 0.0f, -0.08f};
    cover.dwFramesSinceDrawn = 60;
    PlantMgr.UpdateCoveringTargets();
    EXPECT_NE(cover.pTexture, nullptr);
    cover.dwFramesSinceDrawn = 61;
    PlantMgr.UpdateCoveringTargets();
    EXPECT_EQ(cover.pTexture, nullptr);
    EXPECT_EQ(cover.pTargetView, nullptr);
    EXPECT_EQ(cover.pResourceView, nullptr);
    EXPECT_EQ(cover.CBMatricesSimple, nullptr);
}

// ---- The first paint and the queue ---------------------------------------------------

TEST_F(FieldCoverings, TwentyRowsPaintInTwoFramesEachCellByItsState)
{
    // 6 x 20 cells (7.8 x 26 m): 96 x 320 texels; states run along the rows.
    GiveField(0, 6, 20, 10.0f, 20.0f, [](uint32_t c, uint32_t r) { return STATE_FLAGS[(c + r) % 4]; });
    strFieldCovering& cover = PlantMgr.m_Coverings[0];
    PlantMgr.CreateCoveringTarget(0);
    ASSERT_NE(cover.pTexture, nullptr);

    // A stamp queued before the paint is complete is dropped.
    PlantMgr.QueueCoveringRepaint(0, 4, {12.0f, 0.0f, 30.0f}, {1.0f, 0.0f, 0.0f});
    PlantMgr.RepaintCoverings();
    EXPECT_FALSE(cover.bPainted);
    EXPECT_FLOAT_EQ(PlantMgr.m_fPaintProgress[0], 13.4f);
    EXPECT_EQ(cover.dwRepaints, 0u);
    PlantMgr.RepaintCoverings();
    EXPECT_TRUE(cover.bPainted);

    const std::vector<uint8_t> texels = Texels(0);
    ASSERT_EQ(texels.size(), 96u * 320u * 4u);
    // Cell (c, r) at texel column 16 c + 8, row 16 (19 - r) + 8 (v = 1 - ...).
    for (uint32_t r = 0; r < 20; ++r)
        for (uint32_t c = 0; c < 6; ++c)
            EXPECT_EQ(At(texels, 96, 16 * c + 8, 16 * (19 - r) + 8), STATE_COLOURS[(c + r) % 4])
                << "cell " << c << ", " << r;
    int cleared = 0;
    for (uint32_t y = 0; y < 320; ++y)
        for (uint32_t x = 0; x < 96; ++x)
            cleared += At(texels, 96, x, y) == CLEARED;
    EXPECT_EQ(cleared, 0);
}

TEST_F(FieldCoverings, TheLastColumnPaintsItsOwnRowNotTheNextOnesFirstCell)
{
    // Row 0 sown, row 1 fallow: the stamp at the right edge of row 0 takes
    // the last cell of row 0.
    GiveField(0, 3, 2, 0.0f, 0.0f, [](uint32_t, uint32_t r) { return r == 0 ? STATE_FLAGS[3] : STATE_FLAGS[0]; });
    ASSERT_NO_FATAL_FAILURE(PaintWhole(0));
    const std::vector<uint8_t> texels = Texels(0);
    for (uint32_t y = 20; y < 28; ++y)   // row 0's texels
        EXPECT_EQ(At(texels, 48, 47, y), SOWN) << "texel row " << y;
    EXPECT_EQ(At(texels, 48, 47, 8), FALLOW);
}

TEST_F(FieldCoverings, The33rdRepaintIsDroppedAndLogged)
{
    GiveField(0, 4, 4, 0.0f, 0.0f, [](uint32_t, uint32_t) { return STATE_FLAGS[3]; });
    ASSERT_NO_FATAL_FAILURE(PaintWhole(0));
    const int before = LoggedCount("MAX_POKRYCIE_KOLEJKA EXCEEDED for field 0");
    for (int i = 0; i < 33; ++i)
        PlantMgr.QueueCoveringRepaint(0, 3, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(PlantMgr.m_Coverings[0].dwRepaints, 32u);
    EXPECT_EQ(LoggedCount("MAX_POKRYCIE_KOLEJKA EXCEEDED for field 0"), before + 1);
    // A field index past the fields is ignored.
    PlantMgr.QueueCoveringRepaint(1, 3, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(PlantMgr.m_Coverings[1].dwRepaints, 0u);
    PlantMgr.RepaintCoverings();
    EXPECT_EQ(PlantMgr.m_Coverings[0].dwRepaints, 0u);
}

TEST_F(FieldCoverings, ATractorTyreStampLiesAtItsPlaceTurnedToItsDirection)
{
    // 10 x 10 sown cells from (0, 0): centre (5.85, 5.85), 11.7 m across;
    // 160 x 160 texels.
    GiveField(0, 10, 10, 0.0f, 0.0f, [](uint32_t, uint32_t) { return STATE_FLAGS[3]; });
    ASSERT_NO_FATAL_FAILURE(PaintWhole(0));
    const strFieldCovering& cover = PlantMgr.m_Coverings[0];
    ASSERT_FLOAT_EQ(cover.vCentre.x, 5.85f);
    ASSERT_FLOAT_EQ(cover.m_fPoleSzer, 11.7f);

    // At (8.775, 4.3875): u = 0.75, v = 0.375: texel (120, 100) (rows run
    // as 1 - v); half size 1.2 x 5.6 = 6.72 texels, turned 45 degrees.
    PlantMgr.QueueCoveringRepaint(0, 4, {8.775f, 0.0f, 4.3875f}, {2.0f, 5.0f, 2.0f});
    PlantMgr.RepaintCoverings();
    const std::vector<uint8_t> texels = Texels(0);
    EXPECT_EQ(At(texels, 160, 120, 100), TRACTOR_TYRE);
    // 7.5 texels along x is inside the turned square (4.9 and 5.7 along its
    // axes), 5.5 along both x and y is outside it (7.8 along one axis); a
    // square along the world axes would have it the other way round.
    EXPECT_EQ(At(texels, 160, 127, 99), TRACTOR_TYRE);
    EXPECT_EQ(At(texels, 160, 112, 100), TRACTOR_TYRE);
    EXPECT_EQ(At(texels, 160, 125, 105), SOWN);
    EXPECT_EQ(At(texels, 160, 114, 94), SOWN);
    // 3 m away (37 texels): untouched.
    EXPECT_EQ(At(texels, 160, 120 - 37, 100), SOWN);
    EXPECT_EQ(At(texels, 160, 120, 100 + 37), SOWN);
}

TEST_F(FieldCoverings, TheBatchedPaintEqualsOneDrawPerStamp)
{
    // Mixed states, a half-transparent fallow brush so the order of the
    // stamps shows.
    Renderer.ReleaseTextures();
    ASSERT_NO_FATAL_FAILURE(WritePicture(BRUSHES[0].file, {10, 10, 255, 128}));
    PlantMgr.ReleaseAll();
    PlantMgr.CreateResources();
    GiveField(0, 9, 14, 0.0f, 0.0f, [](uint32_t c, uint32_t r) { return STATE_FLAGS[(c * 7 + r * 3 + c * r) % 4]; });

    PlantMgr.m_bBatchStamps = 0;
    uint32_t draws = PlantMgr.m_dwStampDraws;
    ASSERT_NO_FATAL_FAILURE(PaintWhole(0));
    const uint32_t singleDraws = PlantMgr.m_dwStampDraws - draws;
    const std::vector<uint8_t> single = Texels(0);

    PlantMgr.m_bBatchStamps = 1;
    draws = PlantMgr.m_dwStampDraws;
    ASSERT_NO_FATAL_FAILURE(PaintWhole(0));
    const uint32_t batchDraws = PlantMgr.m_dwStampDraws - draws;
    const std::vector<uint8_t> batched = Texels(0);

    EXPECT_LT(batchDraws * 2, singleDraws);
    ASSERT_EQ(single.size(), batched.size());
    EXPECT_TRUE(single == batched);
}

// ---- The probe ------------------------------------------------------------------------

TEST_F(FieldCoverings, TheProbeReadsTheBlueOfTheTexelUnderThePoint)
{
    // A 4 x 4 field (64 x 64 texels) on an 8 x 8 m square around (50, 30).
    GiveField(0, 4, 4, 0.0f, 0.0f, [](uint32_t, uint32_t) { return STATE_FLAGS[0]; });
    const vm::Float3 centre{50.0f, 0.0f, 30.0f}, scale{8.0f, 1.0f, 8.0f};
    HOBJECT square =
        Engine.AddObjectFromFile(OBJECT_MESH, "models\\fields\\field_square.x", 0, 0, &centre, &scale, nullptr);
    ASSERT_NE(square, nullptr);
    PlantMgr.m_FieldState[0].pFieldMesh = square;
    PlantMgr.CreateCoveringTarget(0);
    const strFieldCovering& cover = PlantMgr.m_Coverings[0];
    ASSERT_NE(cover.pTexture, nullptr);

    std::vector<uint8_t> texels(64 * 64 * 4, 255);
    auto setBlue = [&](uint32_t x, uint32_t y, uint8_t blue) { texels[(y * 64 + x) * 4 + 2] = blue; };
    setBlue(10, 20, 0);
    setBlue(40, 50, 170);
    setBlue(63, 63, 0);   // the far corner
    m_ctx->UpdateSubresource(cover.pTexture, 0, nullptr, texels.data(), 64 * 4, 0);

    // Texel (x, y) under local (x + 0.5) / 64 - 0.5, 0.5 - (y + 0.5) / 64.
    auto point = [&](float tx, float ty) {
        return vm::Float3{centre.x + ((tx + 0.5f) / 64.0f - 0.5f) * 8.0f, 0.0f,
                          centre.z + (0.5f - (ty + 0.5f) / 64.0f) * 8.0f};
    };
    EXPECT_FLOAT_EQ(PlantMgr.ProbeFieldCovering(point(11, 20)), 0.0f);   // 255
    EXPECT_FLOAT_EQ(PlantMgr.ProbeFieldCovering(point(10, 20)), 1.0f);   // 0
    EXPECT_NEAR(PlantMgr.ProbeFieldCovering(point(40, 50)), 0.2f, 1e-5f);   // 170
    // Local x 0.5 and z -0.5, on the square's edge: the last texel.
    EXPECT_FLOAT_EQ(PlantMgr.ProbeFieldCovering({54.0f, 0.0f, 26.0f}), 1.0f);
    // Off the field; without the probe texture.
    EXPECT_FLOAT_EQ(PlantMgr.ProbeFieldCovering({54.1f, 0.0f, 26.0f}), 0.0f);
    gpu::SafeRelease(PlantMgr.m_pProbeTexture);
    const int before = LoggedCount("!m_pProbeTexture");
    EXPECT_FLOAT_EQ(PlantMgr.ProbeFieldCovering(point(10, 20)), 0.0f);
    EXPECT_EQ(LoggedCount("!m_pProbeTexture"), before + 1);
}

// ---- The field passes ----------------------------------------------------------------

// Flat pictures of the grounds and the fertiliser; no normal maps (flat).
constexpr Rgba BASE_GROUND = {200, 40, 40, 255};
constexpr Rgba PLOUGHED_GROUND = {40, 200, 40, 255};
constexpr Rgba CULTIVATED_GROUND = {40, 40, 200, 255};
constexpr Rgba SOWN_GROUND = {200, 200, 40, 255};
constexpr Rgba FERTILISER = {240, 240, 240, 255};
constexpr Rgba CLEAR_COLOUR = {1, 2, 3, 255};

class FieldPasses : public FieldCoverings {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FieldCoverings::SetUp());
        m_SavedDraw = g_Settings.DrawFields;
        m_SavedLevel = g_Settings.FieldDetailLevel;
        // 8 x 4 cells from (0, 0): two columns each fallow, ploughed,
        // cultivated, sown; rows 2 and 3 fertilised.
        GiveField(0, 8, 4, 0.0f, 0.0f,
                  [](uint32_t c, uint32_t r) { return STATE_FLAGS[c / 2] | (r >= 2 ? PF_FERTILISED : 0u); });
        PlantMgr.m_Grass[0].vPosition = vm::Float3{4.55f, 0.0f, 1.95f};
        PlantMgr.RebuildFieldCells(0);
        const strField& rec = PlantMgr.m_Grass[0];
        strFieldCovering& cover = PlantMgr.m_Coverings[0];
        cover.pFieldVB = s_device->CreateBuffer(
            {rec.dwVertices * 52u, gpu::Usage::Default, gpu::BIND_VERTEX_BUFFER}, rec.pVertices);
        cover.pFieldIB = s_device->CreateBuffer(
            {rec.dwIndices * 4u, gpu::Usage::Default, gpu::BIND_INDEX_BUFFER}, rec.pIndices);
        ASSERT_TRUE(cover.pFieldVB && cover.pFieldIB);
        cover.bPloughedGround = EPlantMgr::HasPloughedGround(rec);
        ASSERT_TRUE(cover.bPloughedGround);

        gpu::TextureDesc desc;
        desc.width = WIDTH;
        desc.height = HEIGHT;
        desc.bindFlags = gpu::BIND_RENDER_TARGET | gpu::BIND_SHADER_RESOURCE;
        m_Target = s_device->CreateTexture(desc, nullptr);
        ASSERT_NE(m_Target, nullptr);
        m_TargetView = s_device->CreateRenderTargetView(m_Target, nullptr);
        desc.format = gpu::Format::D32F;
        desc.bindFlags = gpu::BIND_DEPTH_STENCIL;
        m_Depth = s_device->CreateTexture(desc, nullptr);
        ASSERT_NE(m_Depth, nullptr);
        m_DepthView = s_device->CreateDepthStencilView(m_Depth, nullptr);

        Look(50.0f);
    }
    // From `height` above the field's middle, 10 pixels a metre, z up the
    // picture; the sky's light is all ambient, no fog.
    void Look(float height)
    {
        const vm::Float3 eye{4.55f, height, 1.95f};
        const vm::Matrix view = vm::MatrixLookAtLH(vm::VectorSet(eye.x, eye.y, eye.z, 0.0f),
                                                   vm::VectorSet(eye.x, 0.0f, eye.z, 0.0f),
                                                   vm::VectorSet(0.0f, 0.0f, 1.0f, 0.0f));
        const vm::Matrix projection = vm::MatrixOrthographicLH(9.1f, 3.9f, 1.0f, 200.0f);
        CBMatrices matrices{};
        vm::StoreFloat4x4(matrices.mViewProj, vm::MatrixTranspose(vm::MatrixMultiply(view, projection)));
        m_ctx->UpdateSubresource(g_pCBMatrices, &matrices);
        CBSceneParams scene{};
        scene.vSkyLightDir = vm::Float3{0.0f, -1.0f, 0.0f};
        scene.vAmbientColour = vm::Float3{1.0f, 1.0f, 1.0f};
        scene.vCameraPos = eye;
        scene.fFogNear = 1e6f;
        m_ctx->UpdateSubresource(g_pCBSceneParams, &scene);
        g_Camera.vPosition = eye;
    }
    void WriteFieldPictures() override
    {
        WritePicture("ter_gleba_ugor.dds", BASE_GROUND);
        WritePicture("ter_gleba_zaorane.dds", PLOUGHED_GROUND);
        WritePicture("ter_gleba_skultywowane.dds", CULTIVATED_GROUND);
        WritePicture("ter_gleba_obsiane.dds", SOWN_GROUND);
        WritePicture("spr_fertilizer_lezy.dds", FERTILISER);
        // Furrow heights in the ploughed normal map's alpha: rows 0, 255, 0, 255.
        const uint8_t furrows[16] = {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255};
        WritePicture("ter_gleba_zaorane_normal.dds", {128, 128, 255, 255}, furrows);
    }
    void TearDown() override
    {
        gpu::SafeRelease(m_TargetView);
        gpu::SafeRelease(m_Target);
        gpu::SafeRelease(m_DepthView);
        gpu::SafeRelease(m_Depth);
        g_Settings.DrawFields = m_SavedDraw;
        g_Settings.FieldDetailLevel = m_SavedLevel;
        FieldCoverings::TearDown();
    }

    // Clears the target and depth, draws one pass, reads the picture.
    std::vector<uint8_t> Draw(const std::function<void()>& pass)
    {
        const float clear[4] = {CLEAR_COLOUR[0] / 255.0f, CLEAR_COLOUR[1] / 255.0f, CLEAR_COLOUR[2] / 255.0f, 1.0f};
        m_ctx->ClearRenderTarget(m_TargetView, clear);
        m_ctx->ClearDepthStencil(m_DepthView, gpu::CLEAR_DEPTH | gpu::CLEAR_STENCIL, 1.0f, 0);
        m_ctx->SetRenderTargets(1, &m_TargetView, m_DepthView);
        gpu::Viewport viewport{};
        viewport.width = WIDTH;
        viewport.height = HEIGHT;
        m_ctx->SetViewport(viewport);
        pass();
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(m_ctx->ReadTexture(m_Target, 0, 0, &bytes));
        return bytes;
    }
    std::vector<float> Depths()
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(m_ctx->ReadTexture(m_Depth, 0, 0, &bytes));
        std::vector<float> depths(bytes.size() / 4);
        std::memcpy(depths.data(), bytes.data(), depths.size() * 4);
        return depths;
    }
    static bool Near(Rgba a, Rgba b, int tolerance)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > tolerance)
                return false;
        return true;
    }
    // Pixel over world (x, z).
    static Rgba Over(const std::vector<uint8_t>& bytes, float x, float z)
    {
        return At(bytes, WIDTH, static_cast<uint32_t>(x * 10.0f), static_cast<uint32_t>((3.9f - z) * 10.0f));
    }

    static constexpr uint32_t WIDTH = 91, HEIGHT = 39;
    gpu::Texture* m_Target = nullptr;
    gpu::RenderTargetView* m_TargetView = nullptr;
    gpu::Texture* m_Depth = nullptr;
    gpu::DepthStencilView* m_DepthView = nullptr;
    uint8_t m_SavedDraw = 1;
    int32_t m_SavedLevel = 2;
};

TEST_F(FieldPasses, EachWeightShowsItsPictureAndFertilisedCellsTheFertiliser)
{
    g_Settings.FieldDetailLevel = 0;
    const std::vector<uint8_t> picture = Draw([] { PlantMgr.RenderFields(nullptr); });
    EXPECT_EQ(PlantMgr.m_Coverings[0].dwFramesSinceDrawn, 0u);
    // The unpainted covering is the fallow brush: green 10 darkens by 2 %.
    constexpr int TOLERANCE = 8;
    const Rgba expected[4] = {BASE_GROUND, PLOUGHED_GROUND, CULTIVATED_GROUND, SOWN_GROUND};
    for (int block = 0; block < 4; ++block) {
        const float x = 0.65f + 2.6f * static_cast<float>(block);
        EXPECT_PRED3(Near, Over(picture, x, 0.65f), expected[block], TOLERANCE) << "block " << block;
        EXPECT_PRED3(Near, Over(picture, x, 3.25f), FERTILISER, TOLERANCE) << "block " << block;
    }

    // Seen from 50 m at level 0 every patch stays whole: the field drawn as
    // plain triangles, as one without ploughed ground is, is the same picture.
    PlantMgr.m_Coverings[0].bPloughedGround = 0;
    const auto draw = [] { PlantMgr.RenderFields(nullptr); };
    EXPECT_EQ(tvtest::PrimitivesGenerated(draw), PlantMgr.m_Grass[0].dwIndices / 3);
    const std::vector<uint8_t> flat = Draw(draw);
    PlantMgr.m_Coverings[0].bPloughedGround = 1;
    for (size_t i = 0; i < picture.size(); ++i)
        ASSERT_NEAR(int(flat[i]), int(picture[i]), 1) << "byte " << i;

    // The map pass by direct call shows the same grounds.
    const vm::Float3 centre{4.55f, 0.0f, 1.95f};
    const std::vector<uint8_t> map = Draw([&] {
        PlantMgr.RenderFieldsAutoMap(&centre);
        PlantMgr.EndRenderFieldsAutoMap();
    });
    EXPECT_PRED3(Near, Over(map, 3.25f, 0.65f), PLOUGHED_GROUND, TOLERANCE);
    EXPECT_PRED3(Near, Over(map, 0.65f, 3.25f), FERTILISER, TOLERANCE);
    // The rear camera draws the player's field however far it is.
    PlantMgr.m_Grass[0].vPosition = vm::Float3{4.55f, 0.0f, 400.0f};
    PlantMgr.m_dwCurrentField = 0;
    const std::vector<uint8_t> back = Draw([] { PlantMgr.RenderFieldsBackCam(nullptr); });
    EXPECT_PRED3(Near, Over(back, 5.85f, 0.65f), CULTIVATED_GROUND, TOLERANCE);
    PlantMgr.m_dwCurrentField = MAX_GRASS;
    const std::vector<uint8_t> none = Draw([] { PlantMgr.RenderFieldsBackCam(nullptr); });
    EXPECT_EQ(Over(none, 5.85f, 0.65f), CLEAR_COLOUR);
}

TEST_F(FieldPasses, NothingIsDrawnWithDrawFieldsOffOrBeyondTheLevelsDistance)
{
    g_Settings.DrawFields = 0;
    std::vector<uint8_t> picture = Draw([] { PlantMgr.RenderFields(nullptr); });
    for (size_t i = 0; i < picture.size(); i += 4)
        ASSERT_EQ((Rgba{picture[i], picture[i + 1], picture[i + 2], picture[i + 3]}), CLEAR_COLOUR) << i / 4;
    EXPECT_EQ(PlantMgr.m_Coverings[0].dwFramesSinceDrawn, 1000u);

    // Level 0 draws to 240 m: a centre 241 m off (horizontally) is not
    // drawn and its covering ages.
    g_Settings.DrawFields = 1;
    g_Settings.FieldDetailLevel = 0;
    PlantMgr.m_Grass[0].vPosition = vm::Float3{4.55f + 241.0f, 30.0f, 1.95f};
    PlantMgr.m_Coverings[0].dwFramesSinceDrawn = 7;
    picture = Draw([] { PlantMgr.RenderFields(nullptr); });
    EXPECT_EQ(Over(picture, 3.25f, 0.65f), CLEAR_COLOUR);
    EXPECT_EQ(PlantMgr.m_Coverings[0].dwFramesSinceDrawn, 8u);
    g_Settings.FieldDetailLevel = 1;
    picture = Draw([] { PlantMgr.RenderFields(nullptr); });
    EXPECT_PRED3(Near, Over(picture, 3.25f, 0.65f), PLOUGHED_GROUND, 8);
}

TEST_F(FieldPasses, PloughedGroundHasReliefNearTheCameraFallowNone)
{
    // 8 x 6 cells: columns 0..3 fallow, 4..7 ploughed; the inner cells lie
    // flat 4 cm up. From 80 m up level 2 tessellates (64 within 64 m, 1
    // from 96 m); the ploughed picture's furrow heights lift the ground.
    GiveField(0, 8, 6, 0.0f, -1.3f, [](uint32_t c, uint32_t) { return STATE_FLAGS[c < 4 ? 0 : 1]; });
    PlantMgr.RebuildFieldCells(0);
    const strField& rec = PlantMgr.m_Grass[0];
    strFieldCovering& cover = PlantMgr.m_Coverings[0];
    gpu::SafeRelease(cover.pFieldVB);
    gpu::SafeRelease(cover.pFieldIB);
    cover.pFieldVB = s_device->CreateBuffer({rec.dwVertices * 52u, gpu::Usage::Default, gpu::BIND_VERTEX_BUFFER},
                                            rec.pVertices);
    cover.pFieldIB =
        s_device->CreateBuffer({rec.dwIndices * 4u, gpu::Usage::Default, gpu::BIND_INDEX_BUFFER}, rec.pIndices);
    cover.bPloughedGround = EPlantMgr::HasPloughedGround(rec);
    Look(80.0f);
    g_Settings.FieldDetailLevel = 2;
    Draw([] { PlantMgr.RenderFields(nullptr); });
    const std::vector<float> depths = Depths();
    ASSERT_EQ(depths.size(), size_t(WIDTH) * HEIGHT);
    // Depth spread over inner cells (x 1.6..3.6 fallow, 5.6..7.6 ploughed;
    // z 0.3..3.6).
    auto spread = [&](float x0, float x1) {
        float lo = 1.0f, hi = 0.0f;
        for (uint32_t py = 3; py < 36; ++py)
            for (uint32_t px = static_cast<uint32_t>(x0 * 10.0f); px < static_cast<uint32_t>(x1 * 10.0f); ++px) {
                lo = std::min(lo, depths[py * WIDTH + px]);
                hi = std::max(hi, depths[py * WIDTH + px]);
            }
        return hi - lo;
    };
    const float fallow = spread(1.6f, 3.6f);
    const float ploughed = spread(5.6f, 7.6f);
    EXPECT_LT(fallow, 2e-5f);
    EXPECT_GT(ploughed, 2e-4f);   // centimetres over the 199 m depth range
    EXPECT_GT(ploughed, 10.0f * fallow);

    // The tessellator refines only what the camera can see: from the same
    // place looking up, no triangle leaves it.
    const auto draw = [] { PlantMgr.RenderFields(nullptr); };
    const GLuint seen = tvtest::PrimitivesGenerated(draw);
    EXPECT_GT(seen, 10u * rec.dwIndices / 3u);
    CBMatrices up{};
    const vm::Matrix lookUp = vm::MatrixLookAtLH(vm::VectorSet(4.55f, 80.0f, 1.95f, 0.0f),
                                                 vm::VectorSet(4.55f, 100.0f, 1.95f, 0.0f),
                                                 vm::VectorSet(0.0f, 0.0f, 1.0f, 0.0f));
    vm::StoreFloat4x4(up.mViewProj, vm::MatrixTranspose(vm::MatrixMultiply(
                                        lookUp, vm::MatrixOrthographicLH(9.1f, 3.9f, 1.0f, 200.0f))));
    m_ctx->UpdateSubresource(g_pCBMatrices, &up);
    EXPECT_EQ(tvtest::PrimitivesGenerated(draw), 0u);
    Look(80.0f);

    // At level 0 (1 from 20 m) the same view is flat.
    g_Settings.FieldDetailLevel = 0;
    Draw([] { PlantMgr.RenderFields(nullptr); });
    const std::vector<float> flat = Depths();
    float lo = 1.0f, hi = 0.0f;
    for (uint32_t py = 3; py < 36; ++py)
        for (uint32_t px = 56; px < 76; ++px) {
            lo = std::min(lo, flat[py * WIDTH + px]);
            hi = std::max(hi, flat[py * WIDTH + px]);
        }
    EXPECT_LT(hi - lo, 2e-5f);
}

} // namespace
