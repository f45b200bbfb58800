// The terrain on the headless device with the game's own effects: the plain,
// tessellated and other-view draws put each layer's picture where its
// weight is (layer 0 west, layer 5 east) and draw nothing while "DrawTerrain"
// is off; the worker's pass builds only after a move of 32; the real worker
// thread and the render side hand the arrays over under the terrain mutex.
#include "tests/environment/TerrainTestSupport.h"
#include "tests/render/effects/EffectTestSupport.h"

#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "environment/Env.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Camera.h"
#include "render/frame/FrameConstants.h"
#include "render/frame/SkyProjector.h"
#include "tests/environment/SolidTexture.h"
#include "tests/render/frame/PrimitiveCount.h"
#include "ui/Menu.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace terraintest;
using namespace std::chrono_literals;
using tvtest::PrimitivesGenerated;
using tvtest::Rgba;
namespace gl = plat::gl;

constexpr char WEST_TEXTURE[] = "terrain_test_west.dds";
constexpr char EAST_TEXTURE[] = "terrain_test_east.dds";

class TerrainGpu : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        ASSERT_GE(g_iTerrainEffect, 0);
        ASSERT_GE(g_iTerrainTessEffect, 0);
        m_SavedCamera = g_Camera;
        m_SavedLayers = Renderer.m_TerrainLayers;
        g_Settings.DrawTerrain = 1;

        // 33 x 33 vertices 1 m apart around the origin: layer 0 west of
        // x = 0, layer 5 (rock) east of it.
        m_Grid = tgen::FlatGrid(33, 33, 1.0f, -16.0f, -16.0f);
        for (size_t i = 0; i < m_Grid.positions.size(); ++i) {
            const bool east = m_Grid.positions[i].x > 0.0f;
            m_Grid.colors0[i] = east ? 0u : 0x00FF0000u;
            m_Grid.colors1[i] = east ? 0x0000FF00u : 0u;
        }
        UseGrid(m_Grid);
        Terrain.CreateBuffers();
        ASSERT_NE(Terrain.RenderParams, nullptr);
    }

    void TearDown() override
    {
        CloseUpdateThreads();
        SetWorkerPass(EWorker::Terrain, nullptr);
        ResetTerrain();
        Renderer.m_TerrainLayers = m_SavedLayers;
        Renderer.ReleaseTextures();
        g_Camera = m_SavedCamera;
        g_Settings.DrawTerrain = 1;
        Menu.m_bMapOnPage = 0;
        plat::gpu::SafeRelease(Env.m_pRenderParamsVS);
        plat::gpu::SafeRelease(Env.m_pRenderParamsPS);
        GameEffectsFixture::TearDown();
    }

    // Layer 0 a red picture, layer 5 a blue one, no normal maps; the camera
    // 10 above the origin looking down, north up the screen; lit by the
    // ambient light alone, without fog.
    void SetUpScene()
    {
        WriteSolidTexture(WEST_TEXTURE, 230, 20, 10);
        WriteSolidTexture(EAST_TEXTURE, 10, 30, 220);
        for (int i = 0; i < TERRAIN_LAYERS; ++i) {
            Renderer.m_TerrainLayers.pLayers[i] = nullptr;
            Renderer.m_TerrainLayers.detailDensity[i] = 10.0f;
        }
        Renderer.m_TerrainLayers.pLayers[0] = Renderer.LoadTexture(WEST_TEXTURE, false, false);
        Renderer.m_TerrainLayers.pLayers[5] = Renderer.LoadTexture(EAST_TEXTURE, false, false);
        ASSERT_NE(Renderer.m_TerrainLayers.pLayers[0]->pView, nullptr);

        const vm::Matrix view = vm::MatrixLookAtLH(vm::Vector{0.0f, 10.0f, 0.0f, 1.0f}, vm::Vector{0.0f, 0.0f, 0.0f, 1.0f},
                                                   vm::Vector{0.0f, 0.0f, 1.0f, 0.0f});
        vm::StoreFloat4x4(g_Camera.mView, view);
        vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixOrthographicLH(24.0f, 16.0f, 0.1f, 100.0f));
        CBSceneParams scene{};
        scene.vSkyLightDir = {0.0f, -1.0f, 0.0f};
        scene.vAmbientColour = {1.0f, 1.0f, 1.0f};
        scene.vCameraPos = {0.0f, 10.0f, 0.0f};
        scene.fFogNear = 1000.0f;
        scene.fFogInvRange = 1.0f;
        m_ctx->UpdateSubresource(g_pCBSceneParams, &scene);

        Terrain.PublishView({0.0f, 10.0f, 0.0f}, 1024.0f, false);
        Terrain.BuildAroundCamera();
        Terrain.m_bRebuilt.store(true);
        Terrain.Rebuild();
        ASSERT_GT(Terrain.m_dwDrawTriangles, 0u);
    }

    Rgba West(const std::vector<uint8_t>& pixels) const { return Pixel(pixels, WIDTH / 4, HEIGHT / 2); }
    Rgba East(const std::vector<uint8_t>& pixels) const { return Pixel(pixels, 3 * WIDTH / 4, HEIGHT / 2); }

    tgen::Grid m_Grid;
    strCameraBlock m_SavedCamera;
    strTerrainLayers m_SavedLayers;
};

TEST_F(TerrainGpu, DrawsPutEachLayerWhereItsWeightIs)
{
    ASSERT_NO_FATAL_FAILURE(SetUpScene());
    const Rgba west{230, 20, 10, 255}, east{10, 30, 220, 255}, background{0, 255, 0, 255};
    const vm::Float4x4 view = g_Camera.mView, projection = g_Camera.mProjection;
    const struct {
        const char* name;
        std::function<void()> draw;
        bool drawn;
    } cases[] = {
        {"plain", [&] { Terrain.Render(m_ctx); }, true},
        {"tessellated", [&] { Terrain.RenderTessellated(m_ctx); }, true},
        {"other view", [&] { Terrain.RenderView(m_ctx, view, projection); }, true},
        {"DrawTerrain off", [&] {
             g_Settings.DrawTerrain = 0;
             Terrain.Render(m_ctx);
             Terrain.RenderTessellated(m_ctx);
             g_Settings.DrawTerrain = 1;
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBack(0, 1, 0, 1);
        c.draw();
        const std::vector<uint8_t> pixels = ReadBack();
        EXPECT_TRUE(tvtest::NearRgba(West(pixels), c.drawn ? west : background, 2)) << West(pixels);
        EXPECT_TRUE(tvtest::NearRgba(East(pixels), c.drawn ? east : background, 2)) << East(pixels);
    }

    // The map's calm colours: still red in the west and blue in the east.
    Menu.m_bMapOnPage = 1;
    ClearBack(0, 1, 0, 1);
    Terrain.RenderView(m_ctx, view, projection);
    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_GT(West(pixels).r, West(pixels).b + 60) << West(pixels);
    EXPECT_GT(East(pixels).b, East(pixels).r + 60) << East(pixels);
    EXPECT_GT(West(pixels).g, 20) << West(pixels);   // greyed towards the others
}

// The tessellated draw drops the patches its camera cannot see: none of the
// grid's triangles leave the tessellator when the grid is behind the camera
// or beyond its far plane, those of the east half alone when only that half
// is in view, and the picture of what is in view is unchanged. A patch
// outside the view by less than the relief's margin still draws. The
// camera position that sets the refinement stays at (0, 10, 0) throughout,
// so every patch is refined the same in each view.
TEST_F(TerrainGpu, TessellatedDrawDropsPatchesOutsideTheView)
{
    ASSERT_NO_FATAL_FAILURE(SetUpScene());
    const auto look = [](float x, float targetY, const vm::Matrix& projection) {
        vm::StoreFloat4x4(g_Camera.mView,
                          vm::MatrixLookAtLH(vm::Vector{x, 10.0f, 0.0f, 1.0f}, vm::Vector{x, targetY, 0.0f, 1.0f},
                                             vm::Vector{0.0f, 0.0f, 1.0f, 0.0f}));
        vm::StoreFloat4x4(g_Camera.mProjection, projection);
    };
    const vm::Matrix square = vm::MatrixOrthographicLH(48.0f, 48.0f, 0.1f, 100.0f);
    const auto draw = [&] { Terrain.RenderTessellated(m_ctx); };

    // What the rings draw of the grid, cells 1..30 (x and z from -15 to 15),
    // in a 48 x 48 m view from above.
    look(0.0f, 0.0f, square);
    const GLuint whole = PrimitivesGenerated(draw);
    ASSERT_GT(whole, 2u * 30u * 30u);   // refined: more than the cells' own triangles

    const struct {
        const char* name;
        float x, targetY;
        vm::Matrix projection;
        bool drawn;
    } hidden[] = {
        {"looking up, perspective", 0.0f, 20.0f, vm::MatrixPerspectiveFovLH(1.0f, 1.5f, 0.1f, 100.0f), false},
        {"looking up, orthographic", 0.0f, 20.0f, square, false},
        {"beyond the far plane", 0.0f, 0.0f, vm::MatrixOrthographicLH(48.0f, 48.0f, 0.1f, 9.0f), false},
        // The view's west side 0.1 m east of the drawn east edge (x = 15):
        // within the margin; 1 m east of it: outside.
        {"0.1 m beyond the east edge", 39.1f, 0.0f, square, true},
        {"1 m beyond the east edge", 40.0f, 0.0f, square, false},
    };
    for (const auto& c : hidden) {
        SCOPED_TRACE(c.name);
        look(c.x, c.targetY, c.projection);
        const GLuint n = PrimitivesGenerated(draw);
        if (c.drawn)
            EXPECT_GT(n, 0u);
        else
            EXPECT_EQ(n, 0u);
    }

    // The view x = 0..48: the 15 drawn columns of patches east of x = 0 and
    // the column touching it, 16 of 30 (the refinement is symmetric in x).
    look(24.0f, 0.0f, square);
    ClearBack(0, 1, 0, 1);
    const GLuint east = PrimitivesGenerated(draw);
    EXPECT_NEAR(static_cast<double>(east) / whole, 16.0 / 30.0, 0.05) << east << " of " << whole;
    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, WIDTH / 6, HEIGHT / 2), Rgba{10, 30, 220, 255}, 2))
        << Pixel(pixels, WIDTH / 6, HEIGHT / 2);
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, 5 * WIDTH / 6, HEIGHT / 2), Rgba{0, 255, 0, 255}, 2))
        << Pixel(pixels, 5 * WIDTH / 6, HEIGHT / 2);
}

// The terrain's depth in a shadow map: drawn from above with the map's
// matrix (carried in the sky's vertex buffer), the ground writes its depth
// where there was none; without the sky's buffer nothing is drawn.
TEST_F(TerrainGpu, ShadowDrawWritesTheGroundsDepth)
{
    ASSERT_NO_FATAL_FAILURE(SetUpScene());
    // The map sees 48 x 32 m from above: the 32 m grid in its middle.
    ESkyProjector::s_mView[NEAR_SKY_SHADOW_MAP] = g_Camera.mView;
    vm::StoreFloat4x4(ESkyProjector::s_mProjection[NEAR_SKY_SHADOW_MAP],
                      vm::MatrixOrthographicLH(48.0f, 32.0f, 0.1f, 100.0f));
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    for (const bool skyBuffer : {true, false}) {
        SCOPED_TRACE(skyBuffer ? "with the sky's buffer" : "without it");
        if (skyBuffer) {
            Env.CreateSkyBuffers();
            ASSERT_NE(Env.m_pRenderParamsVS, nullptr);
        } else {
            plat::gpu::SafeRelease(Env.m_pRenderParamsVS);
        }
        ClearBack(0, 0, 0, 1);
        m_ctx->SetRenderTargets(0, nullptr, s_device->BackBufferDepth());
        m_ctx->SetDepthStencilState(g_pDepthDefault, 1);
        Terrain.RenderShadow(m_ctx, NEAR_SKY_SHADOW_MAP);
        BindBackBuffer();
        // A white full-screen draw at depth 0.5 passes only where the terrain
        // (at a tenth of the depth range) is not in front of it.
        UseColourPipeline();
        m_ctx->SetDepthStencilState(g_pDepthDefault, 1);
        DrawColour(Quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f));
        const std::vector<uint8_t> pixels = ReadBack();
        EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, WIDTH / 2, HEIGHT / 2), skyBuffer ? black : white, 1))
            << Pixel(pixels, WIDTH / 2, HEIGHT / 2);
        EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, 1, 1), white, 1)) << Pixel(pixels, 1, 1);
    }
}

// The plain draw goes group by group, each group's quads reading only the
// layers they weigh, and draws the whole draw's picture: seven layers of
// their own colours (layer 0 with a normal map, which layer 3's weight reads
// as well), weights that change across the grid so that the quads fall into
// groups of one to seven layers, lit by the sun as well as the sky.
TEST_F(TerrainGpu, GroupedPlainDrawGivesTheWholeDrawsPicture)
{
    // Column bands of three vertices weigh layers 0..b north of the middle
    // row and 6-b..6 south of it (b = 0..6), each layer k by 30 (k + 1).
    for (uint32_t r = 0; r < m_Grid.height; ++r)
        for (uint32_t c = 0; c < m_Grid.width; ++c) {
            const int band = std::clamp((int(c) - 4) / 3, 0, 6);
            uint8_t w[7] = {};
            for (int k = 0; k < 7; ++k)
                if (r >= 16 ? k <= band : k >= 6 - band)
                    w[k] = static_cast<uint8_t>(30 * (k + 1));
            const size_t i = size_t(r) * m_Grid.width + c;
            m_Grid.colors0[i] = uint32_t(w[3]) << 24 | uint32_t(w[0]) << 16 | uint32_t(w[1]) << 8 | w[2];
            m_Grid.colors1[i] = uint32_t(w[4]) << 16 | uint32_t(w[5]) << 8 | w[6];
        }
    UseGrid(m_Grid);
    ASSERT_NO_FATAL_FAILURE(SetUpScene());
    const uint8_t colours[7][3] = {{230, 20, 10}, {20, 200, 30}, {10, 30, 220}, {200, 200, 20},
                                   {20, 190, 200}, {190, 20, 200}, {120, 120, 120}};
    for (int k = 0; k < 7; ++k) {
        const std::string name = "terrain_test_layer" + std::to_string(k) + ".dds";
        WriteSolidTexture(name.c_str(), colours[k][0], colours[k][1], colours[k][2]);
        Renderer.m_TerrainLayers.pLayers[k] = Renderer.LoadTexture(name.c_str(), false, false);
        ASSERT_NE(Renderer.m_TerrainLayers.pLayers[k], nullptr);
    }
    WriteSolidTexture("terrain_test_layer0_normal.dds", 200, 90, 230);
    Renderer.m_TerrainLayers.pLayers[0]->pNormalMap = Renderer.LoadTexture("terrain_test_layer0_normal.dds", false, false);
    CBSceneParams scene{};
    scene.vSkyLightDir = vm::Normalised(vm::Float3{0.4f, -0.8f, 0.3f});
    scene.vSkyLightColour = {0.7f, 0.7f, 0.6f};
    scene.vAmbientColour = {0.3f, 0.3f, 0.35f};
    scene.vCameraPos = {0.0f, 10.0f, 0.0f};
    scene.fFogNear = 1000.0f;
    scene.fFogInvRange = 1.0f;
    m_ctx->UpdateSubresource(g_pCBSceneParams, &scene);

    ETerrain::s_bWholeDrawOnly = true;
    ClearBack(0, 1, 0, 1);
    Terrain.Render(m_ctx);
    const std::vector<uint8_t> whole = ReadBack();
    ETerrain::s_bWholeDrawOnly = false;
    ClearBack(0, 1, 0, 1);
    Terrain.Render(m_ctx);
    const std::vector<uint8_t> grouped = ReadBack();

    std::set<int> counts;
    for (const strTerrainGroup& group : Terrain.m_Groups)
        counts.insert(std::popcount(group.layers));
    EXPECT_EQ(counts.size(), 7u);
    int differing = 0, unlike = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            differing += !tvtest::NearRgba(Pixel(whole, x, y), Pixel(grouped, x, y), 1);
            unlike += !tvtest::NearRgba(Pixel(whole, x, y), Pixel(whole, 3, 3), 8);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(unlike, WIDTH * HEIGHT / 2);   // the bands differ from one another
}

// The quads go into groups by the layers they weigh, in increasing order of
// the layer bits and in their built order within a group; a quad weighing
// nothing joins layer 0's.
TEST(TerrainGroups, QuadsGoIntoGroupsByTheLayersTheyWeigh)
{
    // Four quads: layer 0; layers 0 and 5 (5 at one corner only); nothing;
    // layer 5.
    strTerrainVertex vertices[16] = {};
    for (int v = 0; v < 4; ++v) {
        vertices[v].vColor0.x = 1.0f;
        vertices[4 + v].vColor0.x = 0.5f;
        vertices[12 + v].vColor1.y = 1.0f;
    }
    vertices[6].vColor1.y = 0.25f;
    uint32_t indices[24];
    for (uint32_t q = 0; q < 4; ++q) {
        const uint32_t n = 4 * q, quad[6] = {n, n + 2, n + 3, n, n + 3, n + 1};
        std::copy_n(quad, 6, indices + 6 * q);
    }
    std::vector<uint32_t> grouped;
    std::vector<strTerrainGroup> groups;
    GroupTerrainQuads(vertices, indices, 4, &grouped, &groups);

    ASSERT_EQ(groups.size(), 3u);
    const strTerrainGroup expected[3] = {{0x01, 0, 12}, {0x20, 12, 6}, {0x21, 18, 6}};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(groups[g].layers, expected[g].layers) << g;
        EXPECT_EQ(groups[g].firstIndex, expected[g].firstIndex) << g;
        EXPECT_EQ(groups[g].indexCount, expected[g].indexCount) << g;
    }
    const std::vector<uint32_t> order = {0, 2, 3, 0, 3, 1,  8, 10, 11, 8, 11, 9,  12, 14, 15, 12, 15, 13,
                                         4, 6, 7, 4, 7, 5};
    EXPECT_EQ(grouped, order);
}

// What CreateBuffers makes: 180,000 vertices of 56 bytes, 340,000 32-bit
// indices, and the 96 bytes of RenderParams.
TEST_F(TerrainGpu, TheBuffersAndRenderParams)
{
    const struct {
        plat::gpu::Buffer* buffer;
        uint32_t bytes, bind;
    } buffers[] = {
        {Terrain.m_pVB, 10080000u, plat::gpu::BIND_VERTEX_BUFFER},
        {Terrain.m_pIB, 1360000u, plat::gpu::BIND_INDEX_BUFFER},
        {Terrain.RenderParams, 96u, plat::gpu::BIND_CONSTANT_BUFFER},
    };
    for (const auto& b : buffers) {
        ASSERT_NE(b.buffer, nullptr) << b.bytes;
        EXPECT_EQ(plat::gpu::GetDesc(b.buffer).byteWidth, b.bytes);
        EXPECT_EQ(plat::gpu::GetDesc(b.buffer).bindFlags, b.bind) << b.bytes;
    }
    EXPECT_EQ(plat::gpu::GetDesc(Terrain.m_pVB).usage, plat::gpu::Usage::Default);
    EXPECT_EQ(plat::gpu::GetDesc(Terrain.m_pIB).usage, plat::gpu::Usage::Default);
}

// The worker's pass builds when the camera has moved 32 or more on the
// ground plane since the last build, and never while the last build waits.
TEST_F(TerrainGpu, WorkerPassBuildsAfterAMoveOf32)
{
    Terrain.m_bRebuilt.store(false);
    Terrain.PublishView({0.0f, 0.0f, 0.0f}, 1024.0f, false);
    Terrain.Update();   // far from where nothing was built
    ASSERT_TRUE(Terrain.m_bRebuilt.load());
    ASSERT_GT(Terrain.m_dwBuiltVertices, 0u);
    const struct {
        vm::Float3 camera;
        bool waiting;   // the last build is not uploaded yet
        bool builds;
    } moves[] = {
        {{31.9f, 0.0f, 0.0f}, false, false},
        {{0.0f, 900.0f, -31.0f}, false, false},   // height counts for nothing
        {{22.7f, 0.0f, 22.7f}, false, true},      // 32.1 across
        {{60.0f, 0.0f, 60.0f}, true, false},
        {{60.0f, 0.0f, 60.0f}, false, true},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.camera.x << ", " << m.camera.y << ", " << m.camera.z);
        const vm::Float3 before = Terrain.m_vLastBuildPos;
        Terrain.m_bRebuilt.store(m.waiting);
        Terrain.m_dwBuiltVertices = 0;
        Terrain.PublishView(m.camera, 1024.0f, false);
        Terrain.Update();
        EXPECT_EQ(Terrain.m_dwBuiltVertices > 0, m.builds);
        EXPECT_EQ(Terrain.m_bRebuilt.load(), m.builds || m.waiting);
        const vm::Float3 now = Terrain.m_vLastBuildPos;
        EXPECT_EQ(now.x, m.builds ? m.camera.x : before.x);
        EXPECT_EQ(now.y, m.builds ? m.camera.y : before.y);
    }
}

// The worker thread and the render side pass the arrays back and forth
// under the terrain mutex as the camera keeps moving (run under
// ThreadSanitizer too).
TEST_F(TerrainGpu, WorkerThreadHandsOverItsBuilds)
{
    Terrain.m_bRebuilt.store(false);
    Terrain.PublishView({-12.0f, 5.0f, 0.0f}, 1024.0f, false);
    SetWorkerPass(EWorker::Terrain, [] { Terrain.Update(); });
    SetWorkerWorldFrames(0);   // 100 ms between passes
    StartUpdateThreads();      // the mutexes
    StartUpdateThreads();      // the terrain worker
    ASSERT_TRUE(WorkerThreadStarted(EWorker::Terrain));

    int uploads = 0;
    float x = -12.0f;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (uploads < 4 && std::chrono::steady_clock::now() < until) {
        if (Terrain.m_bRebuilt.load() && TryLockWorker(EWorker::Terrain, RENDER_COLLECT_WAIT)) {
            Terrain.Rebuild();
            UnlockWorker(EWorker::Terrain);
            EXPECT_GT(Terrain.m_dwDrawTriangles, 0u);
            EXPECT_FALSE(Terrain.m_bRebuilt.load());
            // Far enough for the next build; the last stays where it is.
            if (++uploads < 4)
                x = x < 0.0f ? 40.0f : -12.0f;
        }
        Terrain.PublishView({x, 5.0f, 0.0f}, 1024.0f, false);
        std::this_thread::sleep_for(2ms);
    }
    CloseUpdateThreads();
    EXPECT_EQ(uploads, 4);
    EXPECT_EQ(Terrain.m_vLastBuildPos.x, 40.0f);
}

} // namespace
