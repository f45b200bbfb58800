// A crop grows by the calendar in play: "field01" of the sample farm sown
// from the developer console ("Seed 0", wheat, sowing day 0), the calendar set
// to day 100 with the console's "Day 101" (the console counts days from 1)
// and then carried over midnight by the game's own clock, run fast with
// "PoraTimeMultiplier". The cells' stage follows the day (2 up to day 100, ripe 3
// from day 101), and the picture, taken without moving the camera, shows the
// crop standing green and then ripe (a process of its own). A night's sleep
// carries the day over in the same way.
#include "tests/player/PlayTestSupport.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "environment/Env.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "render/device/VideoConfig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace playtest {

// Whole frames drawn: the workers' results (fields, crops) are taken in at
// drawing.
void Frames(int count) { DrawFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;

// Cells of the field by growth stage (sown cells only).
std::array<int, 8> SownStages(const strField& field)
{
    std::array<int, 8> stages{};
    for (uint32_t k = 0; k < field.dwPlants; ++k) {
        const uint32_t flags = PlantFlagsOf(field.pPlants[k]);
        if ((flags & PF_EXISTS) && (flags & PF_SOWN))
            ++stages[(flags >> PF_STAGE_SHIFT) & 7];
    }
    return stages;
}

int CellsOfField(const strField& field)
{
    int cells = 0;
    for (uint32_t k = 0; k < field.dwPlants; ++k)
        cells += (PlantFlagsOf(field.pPlants[k]) & PF_EXISTS) ? 1 : 0;
    return cells;
}

// Pixels of the picture's lower half whose red stands above their blue by
// more than 60: straw, as the ripe crop's colour is, and not green leaves or
// brown soil under an evening sky.
int StrawPixels(const Picture& picture)
{
    int straw = 0;
    for (int y = picture.h / 2; y < picture.h; ++y)
        for (int x = 0; x < picture.w; ++x) {
            const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.w + x) * 4];
            straw += p[0] > 90 && p[0] - p[2] > 60 && p[1] > p[2] + 40 ? 1 : 0;
        }
    return straw;
}

class CropGrowthPlay : public ::testing::Test {
protected:
    void TearDown() override { CloseSampleGame(); }
};

TEST_F(CropGrowthPlay, ASownFieldGrowsAndRipensByTheCalendarAndShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane crop growth test", 5, WIDTH, HEIGHT, FRAME_TIME));
    // What a new game folder starts with on this renderer.
    g_Settings.LowSpecMode = 1;
    SetLowVideoQuality();
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME - STARTUP_WORLD_READY) + 2));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());

    int index = -1;
    for (uint32_t i = 0; i < PlantMgr.m_dwGrass.load(); ++i)
        if (std::strcmp(PlantMgr.m_Grass[i].szMeshes[0], "field01") == 0)
            index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    const strField& field = PlantMgr.m_Grass[index];
    ASSERT_NE(field.pPlants, nullptr);
    const int cells = CellsOfField(field);
    ASSERT_GT(cells, 1000);

    // The hero on the field's edge row, looking along it: the camera stays
    // here from now on.
    const strPlant& first = field.pPlants[0];
    const strPlant& middle = field.pPlants[field.dwPlants / 2];
    ASSERT_NO_FATAL_FAILURE(
        StandAndLook({first.fX, first.fY, first.fZ}, {middle.fX, middle.fY, middle.fZ}));

    Console.SetVariable("Seed", "0", 0);
    Console.SetVariable("Day", "101", 0);
    Console.SetVariable("Pora", "12", 0);
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_EQ(Env.m_dwDayOfYear, 100u);
    // Sown on day 0, 100 days old: stage 2, not yet ripe.
    std::array<int, 8> stages = SownStages(field);
    EXPECT_EQ(stages[2], cells);
    // Nothing changes on the fields and the camera stands still: the crops
    // are not built again.
    const uint32_t buildsStill = PlantGrassMgr.m_dwBuilds;
    ASSERT_NO_FATAL_FAILURE(Frames(40));
    EXPECT_EQ(PlantGrassMgr.m_dwBuilds, buildsStill);
    const uint32_t buildsBefore = PlantGrassMgr.m_dwBuilds;
    const Picture growing = Shoot(testing::TempDir() + "crop_day100.png");

    // The clock carries the day over midnight: 101 days old, ripe. An hour
    // of game time a second.
    Console.SetVariable("PoraTimeMultiplier", "3600", 0);
    Console.SetVariable("Pora", "23", 0);
    for (int i = 0; i < 300 && Env.m_dwDayOfYear != 101; ++i)
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    ASSERT_EQ(Env.m_dwDayOfYear, 101u);
    Console.SetVariable("PoraTimeMultiplier", "0", 0);
    Console.SetVariable("Pora", "12", 0);   // the same light as the first picture
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_EQ(Env.m_dwDayOfYear, 101u);
    stages = SownStages(field);
    EXPECT_EQ(stages[3], cells);
    // The crops were built again for the new stage although the camera
    // stood still.
    EXPECT_GT(PlantGrassMgr.m_dwBuilds, buildsBefore);
    const Picture ripe = Shoot(testing::TempDir() + "crop_day101.png");

    // A night's sleep carries the day over as well: back on day 100 the crop
    // is growing again; the player falls asleep at 22:00 as the tablet's
    // "Sleep" puts him to bed, the clock runs at the sleeping pace until he
    // wakes at 6:00, and the crop is ripe.
    Console.SetVariable("Day", "101", 0);
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_EQ(Env.m_dwDayOfYear, 100u);
    EXPECT_EQ(SownStages(field)[2], cells);
    Console.SetVariable("PoraTimeMultiplier", "6", 0);
    Console.SetVariable("Pora", "22", 0);
    Player.m_bSleeping = 1;
    ASSERT_GE(FramesUntil(30 * 30, [] { return Player.m_bSleeping == 0; }), 0) << "still asleep at " << Env.m_fPora;
    EXPECT_EQ(Env.m_dwDayOfYear, 101u);
    EXPECT_NEAR(Env.m_fPora, 6.0f, 0.1f);
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    EXPECT_EQ(SownStages(field)[3], cells);

    const int strawGrowing = StrawPixels(growing);
    const int strawRipe = StrawPixels(ripe);
    std::printf("straw pixels in the lower half: %d on day 100, %d on day 101\n", strawGrowing, strawRipe);
    EXPECT_GT(strawRipe, strawGrowing + WIDTH * HEIGHT / 40);
}

} // namespace
