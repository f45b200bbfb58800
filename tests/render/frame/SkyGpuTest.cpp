// The sky drawn by direct call on the headless device with the world
// running: the sample dome under the sample hour records at 6:00, 12:00 and
// 22:00 against PNG pictures made on the same driver (within 2 per channel;
// TILLVANE_UPDATE_GOLDENS=1 writes them anew into the source tree), and the
// cloud layer, whose texture is translucent, left out of the water's
// reflection but drawn in the main view.
#include "tests/render/frame/FrameTestSupport.h"

#include "core/base/Orientation.h"
#include "environment/Env.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/image/Png.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "tests/TestSupport.h"


#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace gpu = plat::gpu;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 90;
constexpr int TOLERANCE = 2;
constexpr char SKY_MODEL[] = "models\\sky\\sky_dome.x";
const float BLACK[4] = {0.0f, 0.0f, 0.0f, 1.0f};

std::string GoldenPath(const char* name) { return std::string(TILLVANE_GOLDEN_DIR) + "/" + name; }

class SkyGpu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CSceneDevice::Open("Tillvane sky test", WIDTH, HEIGHT, false));
    }
    static void TearDownTestSuite() { frametest::CSceneDevice::Close(); }

    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        m_World.Enter();
        Engine.m_bWorldReady = 1;
        Env.SetSkyMesh(SKY_MODEL);
        ASSERT_NE(Env.m_hSkyMesh, nullptr);
        Env.CreateSkyBuffers();
        Env.LoadHourRecords();
        Env.m_fRain = 0.0f;
        SetFarZ(1000.0f);
        // At eye height, looking north and a little up: the horizon low in the picture.
        strOrientation orientation;
        InitOrientation(&orientation);
        const vm::Float3 eye{0.0f, 2.0f, 0.0f};
        const vm::Float3 forward{0.0f, 0.35f, 1.0f};
        const vm::Float3 up{0.0f, 1.0f, 0.0f};
        SetOrientationLookTo(&forward, &up, &orientation);
        SetCameraPosition(&eye);
        SetCameraTransform(&orientation);
    }

    void TearDown() override
    {
        Env.ReleaseSky();
        Env.ClearHourRecords();
        Engine.m_bWorldReady = 0;
        Engine.DeleteAllObjects();
        m_World.Leave();
    }

    static std::vector<uint8_t> Draw(uint8_t reflection)
    {
        gpu::Context* ctx = pImmediateContext;
        ctx->SetRenderTargets(1, &g_pRenderTargetView, g_pDepthStencilView);
        gpu::Viewport viewport;
        viewport.width = WIDTH;
        viewport.height = HEIGHT;
        ctx->SetViewport(viewport);
        ctx->ClearRenderTarget(g_pRenderTargetView, BLACK);
        ctx->ClearDepthStencil(g_pDepthStencilView, gpu::CLEAR_DEPTH, 1.0f, 0);
        Env.RenderSky(ctx, reflection);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(gpu::ReadBackBuffer(&rgba, &w, &h));
        EXPECT_EQ(w, WIDTH);
        EXPECT_EQ(h, HEIGHT);
        return rgba;
    }

    frametest::CLoadedWorld m_World;
};

TEST_F(SkyGpu, TheSkyByTheHourMatchesItsPictures)
{
    const bool update = std::getenv("TILLVANE_UPDATE_GOLDENS") != nullptr;
    struct strHour {
        uint32_t hour;
        const char* golden;
    };
    for (const strHour& h : {strHour{6, "sky_0600.png"}, strHour{12, "sky_1200.png"}, strHour{22, "sky_2200.png"}}) {
        SCOPED_TRACE(h.golden);
        Env.SetHour(h.hour);
        const std::vector<uint8_t> frame = Draw(0);
        if (update) {
            ASSERT_TRUE(plat::WritePng(GoldenPath(h.golden).c_str(), frame.data(), WIDTH, HEIGHT));
            continue;
        }
        std::vector<uint8_t> golden;
        int w = 0, hgt = 0;
        ASSERT_TRUE(plat::ReadPng(GoldenPath(h.golden).c_str(), &golden, &w, &hgt));
        ASSERT_EQ(w, WIDTH);
        ASSERT_EQ(hgt, HEIGHT);
        int worst = 0, worstAt = 0;
        for (size_t i = 0; i < golden.size(); ++i)
            if ((i & 3) != 3 && std::abs(int(frame[i]) - int(golden[i])) > worst) {
                worst = std::abs(int(frame[i]) - int(golden[i]));
                worstAt = static_cast<int>(i / 4);
            }
        EXPECT_LE(worst, TOLERANCE) << "at pixel " << worstAt % WIDTH << "," << worstAt / WIDTH;
    }
    EXPECT_EQ(testsupport::LoggedCount("Nie ma mesha"), 0);
}

TEST_F(SkyGpu, TheCloudLayerIsLeftOutOfTheReflection)
{
    Env.SetHour(12);
    const std::vector<uint8_t> main = Draw(0);
    const std::vector<uint8_t> reflection = Draw(1);
    // Above the horizon the clouds lighten the main view in many places and
    // are nowhere in the reflection; below it both show the dome alone.
    int lighter = 0, upper = 0;
    long long mainSum = 0, reflectionSum = 0;
    for (int y = 0; y < HEIGHT / 2; ++y)
        for (int x = 0; x < WIDTH; ++x, ++upper) {
            const size_t i = (static_cast<size_t>(y) * WIDTH + x) * 4;
            const int m = main[i] + main[i + 1] + main[i + 2];
            const int r = reflection[i] + reflection[i + 1] + reflection[i + 2];
            lighter += m > r + 6 ? 1 : 0;
            mainSum += m;
            reflectionSum += r;
        }
    EXPECT_GT(lighter, upper / 10);
    EXPECT_GT(mainSum, reflectionSum);
    const size_t bottom = (static_cast<size_t>(HEIGHT - 2) * WIDTH + WIDTH / 2) * 4;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(main[bottom + c], reflection[bottom + c], 1) << c;
}

// The sky object stands far away (1e11 on each axis) at scale 100 with
// flags 0x80. Its vertex constants are world x view x projection, transposed,
// the world scaling by FarZ x 0.002 x 1.2 and standing at the camera: with
// FarZ 1000 and the eye at (0, 2, 0), the mesh point (1, 0, 0) goes where
// the camera's matrices take (2.4, 2, 0), and (0, 0, -1) where they take
// (0, 2, -2.4).
TEST_F(SkyGpu, TheSkyObjectAndItsVertexConstants)
{
    ASSERT_NE(Env.m_hSkyMesh, nullptr);
    EXPECT_EQ(Env.m_hSkyMesh->dwFlags & 0x80u, 0x80u);
    for (float v : {Env.m_hSkyMesh->vPosition.x, Env.m_hSkyMesh->vPosition.y, Env.m_hSkyMesh->vPosition.z})
        EXPECT_EQ(v, 1e11f);
    for (float v : {Env.m_hSkyMesh->vScale.x, Env.m_hSkyMesh->vScale.y, Env.m_hSkyMesh->vScale.z})
        EXPECT_EQ(v, 100.0f);

    Env.SetHour(12);
    Draw(0);
    const struct {
        float mesh[3], world[3];
    } points[] = {{{1.0f, 0.0f, 0.0f}, {2.4f, 2.0f, 0.0f}}, {{0.0f, 0.0f, -1.0f}, {0.0f, 2.0f, -2.4f}}};
    for (const auto& p : points) {
        float viewed[4] = {}, expected[4] = {};
        const float world[4] = {p.world[0], p.world[1], p.world[2], 1.0f};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                viewed[j] += world[i] * g_Camera.mView.m[i][j];
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                expected[j] += viewed[i] * g_Camera.mProjection.m[i][j];
        const float mesh[4] = {p.mesh[0], p.mesh[1], p.mesh[2], 1.0f};
        for (int j = 0; j < 4; ++j) {
            float clip = 0.0f;
            for (int i = 0; i < 4; ++i)
                clip += mesh[i] * Env.m_SkyVSData[j * 4 + i];   // row j of the transposed matrix
            EXPECT_NEAR(clip, expected[j], 1e-4f * (1.0f + std::fabs(expected[j]))) << j;
        }
    }
}

TEST_F(SkyGpu, WithoutAMeshEveryDrawIsLoggedAndSkipped)
{
    Env.ReleaseSky();
    const std::vector<uint8_t> frame = Draw(0);
    EXPECT_EQ(testsupport::LoggedCount("Nie ma mesha"), 1);
    for (size_t i = 0; i < frame.size(); i += 4 * 37)
        ASSERT_EQ(frame[i] + frame[i + 1] + frame[i + 2], 0);
}

} // namespace
