// The sample farm's fields drawn, in this process on the game's own device
// at 640 x 360 with field detail level 0, a fixed frame time and a fixed
// seed: "Day" 10, field01 ploughed and sown with crop 0 by direct call,
// "seed 1" with the camera over field02, "Day" 130 (crop 0 ripe, corn at
// stage 2); once the grass tables for the camera held at "fields_view" are
// uploaded, the frame is written as "fields.png". Chosen pixels on the
// crops of both fields and on the grass near the camera differ from the
// same frame with "DrawGrass" and "DrawFields" 0; so do pixels on field03's
// ploughed ground and field04's weeds, seen from west of the farm over the
// same tables (they lie behind "fields_view").
#include "tests/world/SampleFieldsSupport.h"
#include "tests/world/SampleGameTest.h"
#include "tests/world/ScreenPoint.h"

#include "core/app/App.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/WorkerThreads.h"
#include "environment/Env.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Screenshot.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using samplefields::AllCells;
using samplefields::Uploaded;
using samplefields::WholeField;

constexpr int VIEW_WIDTH = 640;
constexpr int VIEW_HEIGHT = 360;
constexpr uint32_t SEED = 1;
constexpr int CHANNEL_TOLERANCE = 12;   // a pixel differs when a channel moves by more

struct strPicture {
    std::vector<uint8_t> rgba;
    int w = 0;
    int h = 0;
};

class SampleFieldsView : public CSampleGameTest {
protected:
    static void SetUpTestSuite()
    {
        s_User = testsupport::MakeTempFolder("fieldsview");
        std::filesystem::create_directories(s_User + "/save");
        FixRandomSeed(SEED);
        ASSERT_NO_FATAL_FAILURE(frametest::CRunningGame::Open("Tillvane sample fields view test", VIEW_WIDTH,
                                                              VIEW_HEIGHT, FRAME_TIME, s_User.c_str()));
        s_SavedLevel = g_Settings.FieldDetailLevel;
        g_Settings.FieldDetailLevel = 0;
    }
    static void TearDownTestSuite()
    {
        g_Settings.FieldDetailLevel = s_SavedLevel;
        g_Settings.DrawGrass = 1;
        g_Settings.DrawFields = 1;
        CloseGame();
    }

    // A frame as the main loop runs it, the camera held where the test put
    // it (after the player's update, which places it every frame).
    static void Frame()
    {
        ASSERT_TRUE(Engine.UpdateFrameTime());
        if (!s_bHeld) {
            ::RunFrame();
            return;
        }
        Engine.Update();
        MainGame.Update();
        SetCameraPosition(&s_Eye);
        SetCameraTransform(&s_Look);
        if (Engine.m_bWorldReady || Menu.m_bOn)
            D3DMain::Render();
    }
    // Frames until done: the worker threads' pace follows the machine's
    // load, so the limits are generous (a loaded test run has needed more
    // than 5 s for the grass tables); a run that is not loaded ends early.
    static bool RunUntil(double seconds, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            if (done())
                return true;
        }
        return done();
    }
    static void Hold(const vm::Float3& eye, const strOrientation& look)
    {
        s_Eye = eye;
        CopyOrientation(&s_Look, &look);
        s_bHeld = true;
    }
    // The grass worker built its tables at the held camera and they were uploaded.
    static bool TablesUploadedAtHeldCamera()
    {
        if (PlantGrassMgr.m_bTablesBuilt.load() || !TryLockWorker(EWorker::Grass, std::chrono::milliseconds(50)))
            return false;
        const vm::Float3 built = PlantGrassMgr.m_vCamera;
        const bool uploaded = !PlantGrassMgr.m_bTablesBuilt.load();
        UnlockWorker(EWorker::Grass);
        return uploaded && std::fabs(built.x - s_Eye.x) < 0.01f && std::fabs(built.y - s_Eye.y) < 0.01f &&
               std::fabs(built.z - s_Eye.z) < 0.01f;
    }
    // A few frames drawn at the held camera (the exposure settles), the last
    // one read back and, with a path, written.
    static strPicture Shoot(const std::string& path)
    {
        // The HUD (the world's fade-in, hints) stays off the pictures.
        const uint8_t hud = g_Settings.DrawHUD;
        g_Settings.DrawHUD = 0;
        for (int i = 0; i < 4; ++i)
            Frame();
        g_Settings.DrawHUD = hud;
        strPicture picture;
        EXPECT_TRUE(plat::gpu::ReadBackBuffer(&picture.rgba, &picture.w, &picture.h));
        if (!path.empty()) {
            EXPECT_TRUE(plat::gpu::SaveScreenshot(path.c_str())) << path;
            std::printf("picture: %s\n", path.c_str());
        }
        return picture;
    }
    // The same frame with "DrawGrass" 0 and, when asked, "DrawFields" 0.
    static strPicture ShootWithout(bool fields)
    {
        g_Settings.DrawGrass = 0;
        g_Settings.DrawFields = fields ? 0 : 1;
        strPicture picture = Shoot("");
        g_Settings.DrawGrass = 1;
        g_Settings.DrawFields = 1;
        return picture;
    }
    // A world point's pixel, when it lies on the screen.
    static bool OnScreen(const vm::Float3& p, int* x, int* y)
    {
        float fx = 0.0f, fy = 0.0f;
        if (!worldtest::ScreenPoint(p, VIEW_WIDTH, VIEW_HEIGHT, &fx, &fy))
            return false;
        *x = static_cast<int>(fx);
        *y = static_cast<int>(fy);
        return *x >= 0 && *x < VIEW_WIDTH && *y >= 0 && *y < VIEW_HEIGHT;
    }
    // Pixels of a 5 x 5 block around the point that differ between the pictures.
    static int Differing(const strPicture& a, const strPicture& b, int x, int y, int half = 2)
    {
        int differing = 0;
        for (int py = std::max(0, y - half); py <= std::min(VIEW_HEIGHT - 1, y + half); ++py)
            for (int px = std::max(0, x - half); px <= std::min(VIEW_WIDTH - 1, x + half); ++px) {
                const size_t i = (size_t(py) * VIEW_WIDTH + size_t(px)) * 4;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > CHANNEL_TOLERANCE) {
                        ++differing;
                        break;
                    }
            }
        return differing;
    }

    // The share of the field's cells on the screen (each at its own pixel,
    // once) whose 3 x 3 block holds a differing pixel; -1 with fewer than
    // 40 cells in view.
    static float CellsDiffering(const strPicture& a, const strPicture& b, const strField& g)
    {
        std::vector<uint8_t> marked(size_t(VIEW_WIDTH) * VIEW_HEIGHT, 0);
        int seen = 0, differing = 0;
        for (uint32_t k = 0; k < g.dwPlants; ++k) {
            const strPlant& cell = g.pPlants[k];
            int x = 0, y = 0;
            if (!OnScreen({cell.fX, cell.fY + 0.1f, cell.fZ}, &x, &y) || marked[size_t(y) * VIEW_WIDTH + x])
                continue;
            marked[size_t(y) * VIEW_WIDTH + x] = 1;
            ++seen;
            differing += Differing(a, b, x, y, 1) > 0;
        }
        return seen < 40 ? -1.0f : static_cast<float>(differing) / static_cast<float>(seen);
    }

    static inline int32_t s_SavedLevel = 2;
    static inline bool s_bHeld = false;
    static inline vm::Float3 s_Eye{};
    static inline strOrientation s_Look{};
};

TEST_F(SampleFieldsView, CropsWeedsPloughedGroundAndGrassAreDrawn)
{
    const std::string output = WORLD_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    g_GameState = strGameState{};
    ProfileMgr.m_CurrentIndex = 0;
    MainGame.SetWorldToStart(LAND);
    Frame();
    ASSERT_EQ(Engine.m_bWorldLoaded, 1);
    while (MainGame.m_StartupFrames < 22)
        Frame();
    ASSERT_EQ(PlantMgr.m_dwGrass.load(), 6u);
    const int field01 = PlantMgr.FindField("field01"), field02 = PlantMgr.FindField("field02");
    const int field03 = PlantMgr.FindField("field03"), field04 = PlantMgr.FindField("field04a");
    ASSERT_GE(field01, 0);
    ASSERT_GE(field02, 0);
    ASSERT_GE(field03, 0);
    ASSERT_GE(field04, 0);

    // "Day" 10; field01 ploughed and sown with crop 0.
    Console.SetVariable("Day", "10", 0);
    WholeField(field01, WK_PLOUGH, 0);
    ASSERT_TRUE(RunUntil(20.0, [&] { return AllCells(field01, PF_PLOUGHED | PF_SOWN, PF_PLOUGHED); }));
    WholeField(field01, WK_SOW, 0);
    ASSERT_TRUE(RunUntil(20.0, [&] { return AllCells(field01, PF_SOWN | PF_CROP_MASK, PF_SOWN | (1u << PF_CROP_SHIFT)); }));

    // "seed 1" over field02: corn.
    Console.SetVariable("Teleport", "field02", 0);
    Frame();
    Frame();
    Console.SetVariable("Seed", "1", 0);
    ASSERT_TRUE(AllCells(field02, PF_SOWN | PF_CROP_MASK, PF_SOWN | (2u << PF_CROP_SHIFT)));

    // "Day" 130: crop 0 ripe, corn at stage 2, both uploaded.
    Console.SetVariable("Day", "130", 0);
    ASSERT_TRUE(RunUntil(30.0, [&] {
        return AllCells(field01, PF_STAGE_MASK, 3u << PF_STAGE_SHIFT) &&
               AllCells(field02, PF_STAGE_MASK, 2u << PF_STAGE_SHIFT) && Uploaded(field01) && Uploaded(field02);
    }));

    // The camera held at "fields_view" until the tables built there are uploaded.
    const HOBJECT marker = Engine.FindObjectByName("fields_view", false, false);
    ASSERT_NE(marker, nullptr);
    Hold(marker->vPosition, marker->Orientation);
    ASSERT_TRUE(RunUntil(60.0, TablesUploadedAtHeldCamera));
    const strPicture drawn = Shoot(output + "/fields.png");
    const strPicture bare = ShootWithout(true);
    const strPicture noGrass = ShootWithout(false);

    // A cell of each sown field in view, its plant and the ground around it.
    for (const auto& [what, field] : {std::pair{"field01's wheat", field01}, std::pair{"field02's corn", field02}}) {
        const strField& g = PlantMgr.m_Grass[field];
        const float ground = CellsDiffering(drawn, bare, g), plants = CellsDiffering(drawn, noGrass, g);
        std::printf("%s: ground %.2f, plants %.2f\n", what, ground, plants);
        EXPECT_GT(ground, 0.9f) << what;
        EXPECT_GT(plants, 0.3f) << what;
    }
    // The grass between the camera and field01 (the picture's lower left
    // corner, off every field): tufts show where the bare frame has none.
    int tufts = 0;
    for (int y = VIEW_HEIGHT * 4 / 5; y < VIEW_HEIGHT; ++y)
        for (int x = 0; x < VIEW_WIDTH / 3; ++x)
            tufts += Differing(drawn, noGrass, x, y, 0);
    std::printf("tuft pixels: %d\n", tufts);
    EXPECT_GT(tufts, 60);

    // From the west, over the same tables: field03's ploughed ground and
    // field04's weeds (fields_view faces field01 and field02, with these two
    // behind it).
    strOrientation east;
    InitOrientation(&east);
    const vm::Float3 forward{0.99f, -0.18f, -0.1f}, up{0.0f, 1.0f, 0.0f};
    SetOrientationLookTo(&forward, &up, &east);
    Hold({-110.0f, 15.0f, 30.0f}, east);
    const strPicture west = Shoot(output + "/fields_west.png");
    const strPicture westBare = ShootWithout(true);
    const strPicture westNoGrass = ShootWithout(false);
    for (const auto& [what, field] : {std::pair{"field03's ploughed ground", field03},
                                      std::pair{"field04's weeds", field04}}) {
        const strField& g = PlantMgr.m_Grass[field];
        const float ground = CellsDiffering(west, westBare, g), plants = CellsDiffering(west, westNoGrass, g);
        std::printf("%s: ground %.2f, plants %.2f\n", what, ground, plants);
        EXPECT_GT(ground, 0.9f) << what;
        if (field == field04)
            EXPECT_GT(plants, 0.1f) << what;
        else
            EXPECT_LT(plants, 0.2f) << what;
    }
    EXPECT_TRUE(AllCells(field03, PF_PLOUGHED | PF_SOWN, PF_PLOUGHED));
}

} // namespace
