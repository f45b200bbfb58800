// The driver and the glass of the sample cabs, through the game's own
// window, input and device: "tractor01" and "combine01" stand 10 m inside
// field01's north edge facing south, across the field. The player climbs
// into each: in the near chase view the driver figure sits inside the cab
// as drawn (DriverSeat.h); in the cab view the field and the sky seen through
// the windscreen keep their colours and contrast, within a tint, against
// the same frame drawn without the glass. Pictures go to the output folder.
#include "tests/player/DriverSeat.h"
#include "tests/player/PlayTestSupport.h"

#include "core/base/Orientation.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "physics/vehicles/Truck.h"
#include "render/Renderer.h"
#include "render/device/VideoConfig.h"
#include "render/meshes/MeshMgr.h"
#include "render/textures/TextureTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_USE = 18;
// field01's square: centre x -4, z -60, 100 x 60 m; its north edge at z -30.
constexpr float FIELD_X = -4.0f, FIELD_NORTH = -30.0f;
constexpr char GLASS[] = "glass_pane.dds";

class CabPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane cab play test", 11, WIDTH, HEIGHT, FRAME_TIME));
        g_Settings.LowSpecMode = 1;
        SetLowVideoQuality();
        ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
        strOrientation south;
        const vm::Float3 southward{0.0f, 0.0f, -1.0f};
        SetOrientationDirection(&southward, &south);
        for (const auto& [name, x] : {std::pair{"tractor01", FIELD_X + 8.0f}, std::pair{"combine01", FIELD_X - 8.0f}}) {
            const HOBJECT vehicle = Engine.FindObjectByName(name, false, false);
            ASSERT_NE(vehicle, nullptr) << name;
            ASSERT_NE(vehicle->hTruck, nullptr) << name;
            Place(vehicle, {x, 0.0f, FIELD_NORTH - 10.0f}, south);
        }
        ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
        ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    }

    static void TearDownTestSuite() { CloseSampleGame(); }

    // On foot beside the vehicle's left door, looking at its cab, E climbs
    // in; settled, in the camera mode.
    void Drive(const char* name, uint32_t mode)
    {
        m_hVehicle = Engine.FindObjectByName(name, false, false);
        ASSERT_NE(m_hVehicle, nullptr);
        const vm::Float3 door = Along(m_hVehicle->vPosition, m_hVehicle->Orientation.vRight, -2.2f);
        StandAndLook(door, {m_hVehicle->vPosition.x, m_hVehicle->vPosition.y + 1.2f, m_hVehicle->vPosition.z});
        SetKey(sdltest::SC_E, CMD_USE, true);
        Frames(2);
        SetKey(sdltest::SC_E, CMD_USE, false);
        ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 1; }), 0);
        ASSERT_EQ(Player.m_hObject, m_hVehicle);
        ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
        ASSERT_NO_FATAL_FAILURE(CameraMode(mode));
        ASSERT_NO_FATAL_FAILURE(Frames(5));
    }

    // Out at once beside the left door, as the menus take him out, and past
    // the wait before the next getting in.
    void ClimbOut()
    {
        if (!Player.m_bJazda || !m_hVehicle)
            return;
        const vm::Float3 door = Along(m_hVehicle->vPosition, m_hVehicle->Orientation.vRight, -3.0f);
        Player.GetOut(&door);
        ASSERT_EQ(Player.m_bJazda, 0);
        Frames(3 * SECOND);
    }

    void TearDown() override { ClimbOut(); }

    HOBJECT m_hVehicle = nullptr;
};

// ---- The driver's seat ----------------------------------------------------------

TEST_F(CabPlay, TheDriverSitsInsideTheTractorsAndTheCombinesCab)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    for (const char* name : {"tractor01", "combine01"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(Drive(name, 2));
        ASSERT_NE(m_hVehicle->hTruck->hDriver, nullptr);
        // The near chase view shows the driver on his seat (the cab view
        // sinks him out of sight).
        Shoot(output + "/driver_" + name + ".png");
        std::string found;
        EXPECT_TRUE(driverseat::DriverWithinCab(m_hVehicle, &found)) << found;
        std::printf("%s\n", found.c_str());
        ASSERT_NO_FATAL_FAILURE(ClimbOut());
    }
}

// ---- The cab's glass ------------------------------------------------------------

// Colour statistics of a box of a picture: the mean of each channel and the
// spread (standard deviation) of the brightness.
struct strRegionStats {
    double mean[3] = {};
    double spread = 0.0;
};

strRegionStats Stats(const Picture& p, int x0, int y0, int x1, int y1)
{
    strRegionStats s;
    double sum = 0.0, sumSquares = 0.0;
    size_t n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const uint8_t* c = &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.w) + static_cast<size_t>(x)) * 4];
            for (int k = 0; k < 3; ++k)
                s.mean[k] += c[k];
            const double luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
            sum += luma;
            sumSquares += luma * luma;
            ++n;
        }
    if (!n)
        return s;
    for (double& m : s.mean)
        m /= double(n);
    const double mean = sum / double(n);
    s.spread = std::sqrt(std::max(0.0, sumSquares / double(n) - mean * mean));
    return s;
}

// The screen box of the vehicle's glass (the vertices of its mesh's glass
// subset), shrunk by a tenth on each side to keep clear of the frame, and
// clipped to the picture. False when no glass is in sight.
bool GlassOnScreen(HOBJECT vehicle, int* x0, int* y0, int* x1, int* y1)
{
    const strMesh* mesh = vehicle->pStrMesh;
    if (!mesh)
        return false;
    ScreenBox box(WIDTH, HEIGHT);
    bool found = false;
    for (uint32_t s = 0; s < mesh->dwNumSubsets; ++s) {
        if (!std::strstr(mesh->SubsetTextures[s], GLASS))
            continue;
        for (uint32_t v = 0; v < mesh->SubsetVertexCount[s]; ++v) {
            const size_t i = mesh->SubsetVertexStart[s] + v;
            if (i >= mesh->CollisionVertices.size())
                return false;
            const strCollisionVertex& c = mesh->CollisionVertices[i];
            const vm::Float3 local{c.x, c.y, c.z};
            vm::Float3 world;
            vm::StoreFloat3(world, vm::Vector3TransformCoord(vm::LoadFloat3(local), vm::LoadFloat4x4(vehicle->mWorld)));
            box.Add(world);
            found = true;
        }
    }
    if (!found || box.x1 <= box.x0 || box.y1 <= box.y0)
        return false;
    const int mx = (box.x1 - box.x0) / 10, my = (box.y1 - box.y0) / 10;
    *x0 = box.x0 + mx;
    *x1 = box.x1 - mx;
    *y0 = box.y0 + my;
    *y1 = box.y1 - my;
    return *x1 > *x0 && *y1 > *y0;
}

TEST_F(CabPlay, TheWindscreenTintsTheViewWithoutFoggingIt)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    strTexture* glass = Renderer.FindTexture(GLASS);
    ASSERT_NE(glass, nullptr);
    for (const char* name : {"tractor01", "combine01"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(Drive(name, 1));
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(GlassOnScreen(m_hVehicle, &x0, &y0, &x1, &y1));
        const Picture through = Shoot(output + "/cab_" + name + "_glass.png");
        // The same frame, the glass left out of the draw lists.
        glass->notMaterial = 1;
        const Picture open = Shoot(output + "/cab_" + name + "_no_glass.png", false);
        glass->notMaterial = 0;
        const strRegionStats a = Stats(through, x0, y0, x1, y1);
        const strRegionStats b = Stats(open, x0, y0, x1, y1);
        std::printf("%s glass box (%d %d)..(%d %d): mean %.1f %.1f %.1f spread %.1f; without %.1f %.1f %.1f spread %.1f\n",
                    name, x0, y0, x1, y1, a.mean[0], a.mean[1], a.mean[2], a.spread, b.mean[0], b.mean[1], b.mean[2],
                    b.spread);
        ASSERT_GT(b.spread, 10.0) << "the view without the glass shows little to compare";
        // A tint: each channel's mean within 25 levels of the open view; the
        // contrast of the field and the sky kept to four fifths.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a.mean[k], b.mean[k], 25.0) << "channel " << k;
        EXPECT_GT(a.spread, 0.8 * b.spread);
        ASSERT_NO_FATAL_FAILURE(ClimbOut());
    }
}

} // namespace
