// The mirrors and the back camera on the headless device, by direct call,
// with the sky dome of the sample data drawn at noon: the sample tractor and
// a fixture copy of it whose sockets lack "ML" stand at the origin facing +z.
// The target is read back: a view without its sockets keeps the clear
// colour (0, 100, 0), the others are drawn; the mirrors option switched off
// gives "mirrors.tga" its own picture back; in reverse the monitor's
// reversing guides appear over the back camera's region only; in the far
// chase view no mesh reaches the views; a vehicle deleted while bound is let
// go.
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/render/frame/FrameTestSupport.h"

#include "environment/Env.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "physics/vehicles/Truck.h"
#include "platform/gpu/Context.h"
#include "render/textures/TextureTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;
constexpr char SKY_MODEL[] = "models\\sky\\sky_dome.x";
constexpr char SAMPLE_BODY[] = "prefabs\\pojazdy\\tractor01\\tractor_nocenter.x";
constexpr char FIXTURE_BODY[] = "models\\mirrorless_nocenter.x";
// The sample tractor's view sockets without "ML" (modelling convention: x, z, y).
constexpr char FIXTURE_SOCKETS[] = "socket MLTarget -1.5 -12 1.3\r\nsocket MR 0.62 -0.2 2\r\n"
                                   "socket MRTarget 1.5 -12 1.3\r\nsocket Cam1 0 -1.42 2.38\r\n"
                                   "socket cam1target 0 -4 0.2\r\nsocket cam2target 0 -14 1.2\r\n";
constexpr uint8_t CLEAR_RGB[3] = {0, 100, 0};
// The reversing guides' near band in "hud_monitor_backcam.tga".
constexpr uint8_t GUIDE_RED[3] = {220, 50, 40};
// The monitor cover's bezel in "hud_monitor_cover.tga".
constexpr uint8_t BEZEL[3] = {12, 12, 14};

struct strRegion {
    uint32_t left, right;   // pixels of the target, [left, right)
};
constexpr strRegion LEFT_MIRROR{0, 256}, BACK_CAMERA{256, 768}, RIGHT_MIRROR{768, 1024};

bool Near(const uint8_t* pixel, const uint8_t rgb[3], int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - int(rgb[c])) > tolerance)
            return false;
    return true;
}

class PhysicsMirrorGpu : public physicstest::PhysicsWorld {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CSceneDevice::Open("Tillvane mirror test", WIDTH, HEIGHT, false));
    }
    static void TearDownTestSuite() { frametest::CSceneDevice::Close(); }

    // The device's meshes, not the box meshes of the physics tests.
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        m_World.Enter();
        Engine.m_bWorldReady = 1;
        Engine.m_FrameTime = 0.0f;
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Physics.Create();
        Env.SetSkyMesh(SKY_MODEL);
        ASSERT_NE(Env.m_hSkyMesh, nullptr);
        Env.CreateSkyBuffers();
        Env.LoadHourRecords();
        Env.m_fRain = 0.0f;
        Env.SetHour(12);
        SetFarZ(1000.0f);
        frametest::LookFrom({0.0f, 2.0f, 10.0f}, {0.0f, 0.0f, -1.0f});
        UpdateFrustumPlanes();

        std::filesystem::copy_file(plat::NativePath(SAMPLE_BODY), plat::NativePath(FIXTURE_BODY),
                                   std::filesystem::copy_options::overwrite_existing);
        LoadSocketFiles("mirrors", {{FIXTURE_BODY, FIXTURE_SOCKETS}});
        LoadFixtureVehicles("mirrors.txt", std::string("Vehicle Sample\nprefab ") + SAMPLE_BODY +
                                               "\ntraktor\nplayer_can_drive\nVehicle Mirrorless\nprefab " +
                                               FIXTURE_BODY + "\ntraktor\nplayer_can_drive\n");

        g_Settings.LowSpecMode = 0;
        g_Settings.MirrorsEnabled = 1;
        EPhysicsMirror::CreateWhiteRect();
        EPhysicsMirror::CreateResources();
        EPhysicsMirror::m_fBackCamBlend = 1.0f;
    }

    void TearDown() override
    {
        EPhysicsMirror::ClearState();
        EPhysicsMirror::Release();
        EPhysicsMirror::ReleaseDeviceObject();
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Env.ReleaseSky();
        Env.ClearHourRecords();
        Engine.DeleteAllObjects();
        Physics.Delete();
        Physics.m_dwVehicleDsc = 0;
        Engine.m_bWorldReady = 0;
        m_World.Leave();
        g_Settings.MirrorsEnabled = 0;
    }

    // The player in the vehicle's seat, the mirrors bound by the first
    // update.
    static void Drive(HOBJECT vehicle)
    {
        Player.m_hObject = vehicle;
        Player.m_bJazda = 1;
        Player.m_dwCameraMode = 1;
        EPhysicsMirror::Update();
    }

    // One update drawing the views, the target read back (rows top first).
    static std::vector<uint8_t> DrawTarget()
    {
        EPhysicsMirror::Update();
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(pImmediateContext->ReadTexture(EPhysicsMirror::m_pTexture, 0, 0, &rgba));
        EXPECT_EQ(rgba.size(), size_t(MIRROR_TARGET_WIDTH) * MIRROR_TARGET_HEIGHT * 4);
        return rgba;
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y)
    {
        return &rgba[(size_t(y) * MIRROR_TARGET_WIDTH + x) * 4];
    }

    // Pixels of the region within `tolerance` of the colour.
    static uint32_t CountNear(const std::vector<uint8_t>& rgba, strRegion region, const uint8_t rgb[3], int tolerance)
    {
        uint32_t count = 0;
        for (uint32_t y = 0; y < MIRROR_TARGET_HEIGHT; ++y)
            for (uint32_t x = region.left; x < region.right; ++x)
                count += Near(Pixel(rgba, x, y), rgb, tolerance) ? 1 : 0;
        return count;
    }

    // Pixels of the region that differ between two read-backs.
    static uint32_t CountChanged(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, strRegion region)
    {
        uint32_t count = 0;
        for (uint32_t y = 0; y < MIRROR_TARGET_HEIGHT; ++y)
            for (uint32_t x = region.left; x < region.right; ++x)
                count += Near(Pixel(a, x, y), Pixel(b, x, y), 0) ? 0 : 1;
        return count;
    }

    // The renderer's draw lists of the main view, as the frame makes them.
    static void PrepareDrawLists()
    {
        g_ActionContext.bVisibilityRefresh = 1;
        Engine.UpdateObjects();
        Renderer.Update();
    }

    static strTexture* MirrorTexture() { return Renderer.FindTexture(MIRROR_TEXTURE); }

    frametest::CLoadedWorld m_World;
};

TEST_F(PhysicsMirrorGpu, AViewWithoutItsSocketsKeepsTheClearColour)
{
    struct strCase {
        const char* vehicle;
        bool leftDrawn;
    };
    constexpr uint32_t REGION_PIXELS = 256 * MIRROR_TARGET_HEIGHT;
    for (const strCase& c : {strCase{"Sample", true}, strCase{"Mirrorless", false}}) {
        SCOPED_TRACE(c.vehicle);
        HOBJECT vehicle = FixtureVehicle(c.vehicle, {0.0f, 0.0f, 0.0f});
        ASSERT_NE(vehicle, nullptr);
        Drive(vehicle);
        ASSERT_EQ(EPhysicsMirror::m_bEnabled, 1);
        const std::vector<uint8_t> target = DrawTarget();
        EXPECT_EQ(CountNear(target, LEFT_MIRROR, CLEAR_RGB, 0) == REGION_PIXELS, !c.leftDrawn);
        if (c.leftDrawn) {
            EXPECT_LT(CountNear(target, LEFT_MIRROR, CLEAR_RGB, 2), REGION_PIXELS / 10);
        }
        EXPECT_LT(CountNear(target, BACK_CAMERA, CLEAR_RGB, 2), 2 * REGION_PIXELS / 10);
        EXPECT_LT(CountNear(target, RIGHT_MIRROR, CLEAR_RGB, 2), REGION_PIXELS / 10);
        EPhysicsMirror::ClearState();
        Engine.DeleteObject(vehicle);
    }
}

TEST_F(PhysicsMirrorGpu, DrivingBindsTheTargetAndTheOptionOffGivesTheTextureBack)
{
    // The world entry's target.
    const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    EXPECT_NE(log.find("Creating EPhysicsMirror render textures\nWidth == 1024\nHeight == 512\nTextures created\n"),
              std::string::npos);
    ASSERT_NE(EPhysicsMirror::m_pSRV, nullptr);

    HOBJECT vehicle = FixtureVehicle("Mirrorless", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(vehicle, nullptr);
    // On foot nothing is bound.
    Player.m_hObject = vehicle;
    EPhysicsMirror::Update();
    EXPECT_EQ(EPhysicsMirror::m_bEnabled, 0);
    EXPECT_EQ(testsupport::LoggedCount("EPhysicsMirror.Enable"), 0);

    Drive(vehicle);
    EXPECT_TRUE(testsupport::Logged("EPhysicsMirror.Enable OK"));
    EXPECT_EQ(EPhysicsMirror::m_bEnabled, 1);
    EXPECT_EQ(EPhysicsMirror::m_hVehicle, vehicle);
    strTexture* entry = MirrorTexture();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(EPhysicsMirror::m_pMirrorTexture, entry);
    EXPECT_EQ(entry->pOverrideView, EPhysicsMirror::m_pSRV);

    g_Settings.MirrorsEnabled = 0;
    EPhysicsMirror::Update();
    EXPECT_EQ(entry->pOverrideView, nullptr);
    EXPECT_EQ(EPhysicsMirror::m_bEnabled, 0);
    EXPECT_EQ(EPhysicsMirror::m_hVehicle, nullptr);
    EXPECT_EQ(EPhysicsMirror::m_pMirrorTexture, nullptr);
    // Still driving with the option off: no new binding.
    EPhysicsMirror::Update();
    EXPECT_EQ(EPhysicsMirror::m_bEnabled, 0);
    EXPECT_EQ(testsupport::LoggedCount("EPhysicsMirror.Enable"), 1);
}

TEST_F(PhysicsMirrorGpu, ReverseShowsTheGuidesOverTheBackCameraOnly)
{
    HOBJECT vehicle = FixtureVehicle("Mirrorless", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(vehicle, nullptr);
    Drive(vehicle);
    // Frames of no time: the back camera keeps its aim, only the overlay
    // changes.
    const std::vector<uint8_t> forward = DrawTarget();
    vehicle->hTruck->bReverse = 1;
    const std::vector<uint8_t> reverse = DrawTarget();
    EXPECT_FLOAT_EQ(EPhysicsMirror::m_fBackCamBlend, 1.0f);

    EXPECT_EQ(CountChanged(forward, reverse, LEFT_MIRROR), 0u);
    EXPECT_EQ(CountChanged(forward, reverse, RIGHT_MIRROR), 0u);
    EXPECT_GT(CountChanged(forward, reverse, BACK_CAMERA), 1000u);
    EXPECT_EQ(CountNear(forward, BACK_CAMERA, GUIDE_RED, 6), 0u);
    EXPECT_GT(CountNear(reverse, BACK_CAMERA, GUIDE_RED, 6), 500u);
    // The cover's bezel lies over the back camera's region exactly: its
    // corners, and not beside them.
    for (const std::vector<uint8_t>* target : {&forward, &reverse}) {
        EXPECT_TRUE(Near(Pixel(*target, BACK_CAMERA.left + 1, 1), BEZEL, 2));
        EXPECT_TRUE(Near(Pixel(*target, BACK_CAMERA.right - 2, MIRROR_TARGET_HEIGHT - 2), BEZEL, 2));
        EXPECT_FALSE(Near(Pixel(*target, RIGHT_MIRROR.left + 1, 1), BEZEL, 2));
        EXPECT_TRUE(Near(Pixel(*target, LEFT_MIRROR.right - 1, 1), CLEAR_RGB, 0));
    }
}

TEST_F(PhysicsMirrorGpu, TheFarChaseViewDrawsOnlyTheSkyTerrainAndWater)
{
    HOBJECT vehicle = FixtureVehicle("Mirrorless", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(vehicle, nullptr);
    // A large box 8 m behind the tractor, in the back camera's and the right
    // mirror's view.
    ASSERT_NE(Add("models\\box.x", {0.0f, 0.0f, -8.0f}, OBJECT_DEFAULT_FLAGS, {3.0f, 3.0f, 3.0f}), nullptr);
    g_ActionContext.bVisibilityRefresh = 1;
    Engine.UpdateObjects();
    Renderer.Update();
    Drive(vehicle);
    struct strCase {
        uint32_t cameraMode;
        bool meshes;   // the box, the tractor's own posts, the monitor's bezel
    };
    for (const strCase& c : {strCase{1, true}, strCase{3, false}}) {
        SCOPED_TRACE(c.cameraMode);
        Player.m_dwCameraMode = c.cameraMode;
        const std::vector<uint8_t> target = DrawTarget();
        // The noon sky (no terrain here) is light everywhere.
        for (strRegion region : {BACK_CAMERA, RIGHT_MIRROR}) {
            uint32_t dark = 0;
            for (uint32_t y = 0; y < MIRROR_TARGET_HEIGHT; ++y)
                for (uint32_t x = region.left; x < region.right; ++x) {
                    const uint8_t* p = Pixel(target, x, y);
                    dark += p[0] + p[1] + p[2] < 200 ? 1 : 0;
                }
            EXPECT_EQ(dark > 1000, c.meshes) << region.left;
        }
    }
}

// Getting in binds the mirrors before the climb; a vehicle deleted on the
// way leaves the player on foot, and the mirrors let it go at the next
// update.
TEST_F(PhysicsMirrorGpu, AVehicleDeletedWhileBoundIsLetGo)
{
    HOBJECT vehicle = FixtureVehicle("Mirrorless", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(vehicle, nullptr);
    EPhysicsMirror::Enable(vehicle);
    EPhysicsMirror::Update();
    ASSERT_EQ(EPhysicsMirror::m_bEnabled, 1);
    Engine.DeleteObject(vehicle);
    EPhysicsMirror::Update();
    EXPECT_EQ(EPhysicsMirror::m_bEnabled, 0);
    EXPECT_EQ(EPhysicsMirror::m_hVehicle, nullptr);
    EXPECT_EQ(MirrorTexture()->pOverrideView, nullptr);
}

} // namespace
