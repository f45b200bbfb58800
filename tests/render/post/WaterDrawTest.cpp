// The water drawn by direct call on the headless device, as the
// post-processing draws it: over a scene picture of one colour, behind
// nothing (the depth cleared far), a river strip seen from above shows the
// picture through its tint where it lies and leaves the rest of the target
// alone; a scene depth nearer than the water hides it; without its wave
// normal map nothing is drawn and "BRAK normala wody!" is logged.
#include "tests/render/frame/FrameTestSupport.h"

#include "core/actions/BezierMovers.h"
#include "core/base/Orientation.h"
#include "environment/Env.h"
#include "environment/Water.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/frame/SceneConstants.h"
#include "tests/TestSupport.h"
#include "world/MainGame.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace gpu = plat::gpu;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
const float CLEAR[4] = {0.0f, 0.0f, 1.0f, 1.0f};          // blue where nothing is drawn
const float SCENE_PICTURE[4] = {1.0f, 0.0f, 0.0f, 1.0f};  // red under the water
const float REFLECTION[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A straight river 8 wide along x at z = 10, y = 0 (control points at thirds).
const char* RIVER =
    "bezier_node river_a\r\nnr 0\r\npos -30 0 10\r\nksztalt1 -10 0 10\r\nksztalt2 10 0 10\r\n"
    "generate_river 1 8 24\r\nnext_in_path_nr 1\r\n\r\n"
    "bezier_node river_b\r\nnr 1\r\npos 30 0 10\r\nksztalt1 30 0 10\r\nksztalt2 30 0 10\r\nnext_in_path_nr -1\r\n";

struct Rgb {
    int r, g, b;
};

class WaterDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CSceneDevice::Open("Tillvane water test", WIDTH, HEIGHT, true));
    }
    static void TearDownTestSuite() { frametest::CSceneDevice::Close(); }

    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        testsupport::WriteWholeFile(plat::NativePath("water_draw.bzr"), RIVER);
        ASSERT_TRUE(LoadBezierNodes(plat::OpenFile("water_draw.bzr", "rt")));
        EWater::CreateBuffers();
        EWater::BuildSurface();
        EWater::CreateReflectionTarget();
        ASSERT_EQ(EWater::m_dwTriangles, 6u);
        ASSERT_NE(EWater::m_pReflectionRTV, nullptr);
        ASSERT_NE(PostProcess.m_PPTarget.pRTV, nullptr);
    }

    void TearDown() override
    {
        EWater::Release();
        FreeBezierNodes();
        plat::RemoveFile("water_draw.bzr");
        Engine.m_bQuit = 0;
        Engine.m_bExitText = 0;
    }

    // The camera above the river's middle looking down at it; the water
    // drawn into the back buffer over a cleared target, the scene's depth at
    // `depth`.
    static std::vector<uint8_t> Draw(float depth)
    {
        gpu::Context* ctx = pImmediateContext;
        strOrientation orientation;
        InitOrientation(&orientation);
        const vm::Float3 eye{0.0f, 12.0f, 4.0f};
        const vm::Float3 forward{0.0f, -12.0f, 6.0f};
        const vm::Float3 up{0.0f, 1.0f, 0.0f};
        SetOrientationLookTo(&forward, &up, &orientation);
        SetCameraPosition(&eye);
        SetCameraTransform(&orientation);
        UpdateFrustumPlanes();
        const CBSceneParams scene = BuildSceneParams();
        ctx->UpdateSubresource(g_pCBSceneParams, &scene);

        ctx->ClearRenderTarget(PostProcess.m_PPTarget.pRTV, SCENE_PICTURE);
        ctx->ClearRenderTarget(EWater::m_pReflectionRTV, REFLECTION);
        ctx->ClearDepthStencil(g_pDepthStencilView, gpu::CLEAR_DEPTH, depth, 0);
        ctx->SetRenderTargets(1, &g_pRenderTargetView, nullptr);
        gpu::Viewport viewport;
        viewport.width = WIDTH;
        viewport.height = HEIGHT;
        ctx->SetViewport(viewport);
        ctx->ClearRenderTarget(g_pRenderTargetView, CLEAR);
        EWater::Update();
        EWater::Render(ctx);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(gpu::ReadBackBuffer(&rgba, &w, &h));
        EXPECT_EQ(w, WIDTH);
        return rgba;
    }

    static Rgb At(const std::vector<uint8_t>& rgba, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * WIDTH + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    static bool IsClear(const Rgb& c) { return c.r <= 1 && c.g <= 1 && c.b >= 254; }
};

// What the world entry makes: 40,000 vertices of 56 bytes, 60,000 32-bit
// indices, the 16-byte constants, and the 512 x 512 reflection target of
// one level.
TEST_F(WaterDraw, TheBuffersAndTheReflectionTarget)
{
    const struct {
        gpu::Buffer* buffer;
        uint32_t bytes, bind;
    } buffers[] = {
        {EWater::m_pVB, 2240000u, gpu::BIND_VERTEX_BUFFER},
        {EWater::m_pIB, 240000u, gpu::BIND_INDEX_BUFFER},
        {EWater::m_pCBsf, 16u, gpu::BIND_CONSTANT_BUFFER},
    };
    for (const auto& b : buffers) {
        ASSERT_NE(b.buffer, nullptr) << b.bytes;
        EXPECT_EQ(gpu::GetDesc(b.buffer).byteWidth, b.bytes);
        EXPECT_EQ(gpu::GetDesc(b.buffer).usage, gpu::Usage::Default) << b.bytes;
        EXPECT_EQ(gpu::GetDesc(b.buffer).bindFlags, b.bind) << b.bytes;
    }
    ASSERT_NE(EWater::m_pReflectionTexture, nullptr);
    const gpu::TextureDesc& target = gpu::GetDesc(EWater::m_pReflectionTexture);
    EXPECT_EQ(target.width, 512u);
    EXPECT_EQ(target.height, 512u);
    EXPECT_EQ(target.mipLevels, 1u);
    EXPECT_EQ(target.format, gpu::Format::Rgba8);
    EXPECT_EQ(target.bindFlags, gpu::BIND_RENDER_TARGET | gpu::BIND_SHADER_RESOURCE);
}

TEST_F(WaterDraw, TheStripShowsTheScenePictureThroughItsTint)
{
    const std::vector<uint8_t> frame = Draw(1.0f);
    // The camera looks at the river's middle: the centre of the picture.
    const Rgb middle = At(frame, WIDTH / 2, HEIGHT / 2);
    EXPECT_FALSE(IsClear(middle));
    EXPECT_GT(middle.r, middle.g) << "the red picture under the water";
    EXPECT_GT(middle.r, middle.b);
    // The river is 8 wide: the top and bottom rows, far beside it, keep the target's colour.
    for (int x = 0; x < WIDTH; x += 16) {
        EXPECT_TRUE(IsClear(At(frame, x, 1))) << x;
        EXPECT_TRUE(IsClear(At(frame, x, HEIGHT - 2))) << x;
    }
    EXPECT_EQ(testsupport::LoggedCount("BRAK normala wody!"), 0);
}

TEST_F(WaterDraw, ASceneNearerThanTheWaterHidesIt)
{
    const std::vector<uint8_t> frame = Draw(0.0f);
    EXPECT_TRUE(IsClear(At(frame, WIDTH / 2, HEIGHT / 2)));
}

TEST_F(WaterDraw, WithoutItsNormalMapNothingIsDrawn)
{
    // A fresh texture table that cannot find the wave normal map's file.
    Renderer.ReleaseTextures();
    const std::filesystem::path file = plat::NativePath("textures\\water_normal.dds");
    const std::filesystem::path aside = file.string() + ".aside";
    std::filesystem::rename(file, aside);
    const std::vector<uint8_t> frame = Draw(1.0f);
    std::filesystem::rename(aside, file);
    Renderer.ReleaseTextures();
    for (int y = 0; y < HEIGHT; y += 8)
        for (int x = 0; x < WIDTH; x += 8)
            ASSERT_TRUE(IsClear(At(frame, x, y))) << x << "," << y;
    EXPECT_EQ(testsupport::LoggedCount("BRAK normala wody!"), 1);
}

// The sky goes into the reflection only while some quad of the river is in
// the camera's view (the water's draw, the reflection's only reader, draws
// nothing otherwise), and not before the 30th frame of a world.
TEST_F(WaterDraw, TheReflectionIsDrawnWhileTheRiverIsInView)
{
    Engine.m_bWorldReady = 1;
    Env.SetSkyMesh("models\\sky\\sky_dome.x");
    ASSERT_NE(Env.m_hSkyMesh, nullptr);
    Env.CreateSkyBuffers();
    Env.LoadHourRecords();
    Env.SetHour(12);
    SetFarZ(1000.0f);
    const uint32_t savedFrames = MainGame.m_StartupFrames;
    const float MARK[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    struct Case {
        const char* name;
        vm::Float3 eye, forward;
        uint32_t frames;
        bool drawn;
    };
    // The river runs along x from -30 to 30 at z = 10.
    const Case cases[] = {
        {"from above", {0.0f, 12.0f, 4.0f}, {0.0f, -12.0f, 6.0f}, 30, true},
        {"partly in view", {-60.0f, 2.0f, -10.0f}, {1.0f, 0.0f, 0.0f}, 30, true},
        {"behind the camera", {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 30, false},
        {"beside the view", {0.0f, 2.0f, -60.0f}, {-1.0f, 0.0f, 0.0f}, 30, false},
        {"beyond the far distance", {0.0f, 2.0f, -1200.0f}, {0.0f, 0.0f, 1.0f}, 30, false},
        {"before the 30th frame", {0.0f, 12.0f, 4.0f}, {0.0f, -12.0f, 6.0f}, 29, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strOrientation orientation;
        InitOrientation(&orientation);
        const vm::Float3 up{0.0f, 1.0f, 0.0f};
        SetOrientationLookTo(&c.forward, &up, &orientation);
        SetCameraPosition(&c.eye);
        SetCameraTransform(&orientation);
        MainGame.m_StartupFrames = c.frames;
        pImmediateContext->ClearRenderTarget(EWater::m_pReflectionRTV, MARK);
        EWater::RenderReflection();
        float texel[4] = {};
        ASSERT_TRUE(pImmediateContext->ReadTexel(EWater::m_pReflectionTexture, 0, 0, 256, 128, texel));
        const bool marked = texel[0] > 0.99f && texel[1] < 0.01f && texel[2] > 0.99f;
        EXPECT_EQ(!marked, c.drawn);
    }
    MainGame.m_StartupFrames = savedFrames;
    Env.ReleaseSky();
    Env.ClearHourRecords();
    Engine.DeleteAllObjects();
    Engine.m_bWorldReady = 0;
}

} // namespace
