// The sample farm's fields in a new game, in this process with the real
// plant worker: the cells read at frame 21, whole-field work handed to the
// worker and uploaded, "Teleport" and "Seed" sowing a field, "Day" growing
// a crop, and a save of the cells and the fields section that comes back,
// writes the same cell file again, and leaves the previous files when it
// fails in the fields section.
#include "tests/world/SampleFieldsSupport.h"
#include "tests/world/SampleGameTest.h"

#include "core/app/App.h"
#include "core/app/WinMain.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/engine/StandInCalls.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "platform/os/Os.h"
#include "render/device/VideoConfig.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using samplefields::AllCells;
using samplefields::Uploaded;
using samplefields::WholeField;

class SampleFields : public CSampleGameTest {
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(OpenGame("Tillvane sample fields test", "fields")); }
    static void TearDownTestSuite()
    {
        ResetSaveOwnerSections();
        CloseGame();
    }

    // Runs frames, in real time, until the condition holds or the seconds pass.
    static bool RunUntil(double seconds, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            RunFrame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    static int Field(const char* name) { return PlantMgr.FindField(name); }
    static std::string UserFile(const char* name) { return s_User + "/" + name; }

};

TEST_F(SampleFields, ANewGameWorksSowsGrowsAndSavesItsFields)
{
    g_GameState = strGameState{};
    ProfileMgr.m_CurrentIndex = 0;
    // The settings a new game folder starts with on this renderer: the
    // tessellated fields seen from a camera standing on one take minutes a
    // frame on a software rasteriser.
    g_Settings.LowSpecMode = 1;
    SetLowVideoQuality();
    plat::RemoveFile("!console.txt");
    ClearStandInCalls();
    MainGame.SetWorldToStart(LAND);
    RunFrame();
    ASSERT_EQ(Engine.m_bWorldLoaded, 1);
    while (MainGame.m_StartupFrames < 22)
        RunFrame();

    // Frame 21 read the world's cells: six fields, field01 bought with its
    // 100 x 60 m, field03 forced ploughed, only orchard01 an orchard.
    ASSERT_TRUE(Logged("Trawa odczytana"));
    EXPECT_FALSE(Logged("Brak pliku!"));
    ASSERT_EQ(PlantMgr.m_dwGrass.load(), 6u);
    const int field01 = Field("field01"), field02 = Field("field02"), field03 = Field("field03");
    ASSERT_GE(field01, 0);
    ASSERT_GE(field02, 0);
    ASSERT_GE(field03, 0);
    EXPECT_EQ(PlantMgr.m_Grass[field01].bBought, 1);
    EXPECT_EQ(PlantMgr.m_Grass[field02].bBought, 0);
    EXPECT_EQ(PlantMgr.m_Grass[field02].bNoOwnerNeeded, 1);
    EXPECT_NEAR(PlantMgr.m_FieldState[field01].fAreaHa, 0.60f, 1e-4f);
    EXPECT_TRUE(AllCells(field03, PF_PLOUGHED | PF_CULTIVATED | PF_SOWN, PF_PLOUGHED));
    for (uint32_t i = 0; i < PlantMgr.m_dwGrass.load(); ++i)
        EXPECT_EQ(PlantMgr.m_Orchards[i].bIsOrchard, i == static_cast<uint32_t>(Field("orchard01")) ? 1 : 0) << i;
    EXPECT_EQ(testsupport::LoggedCount("ZamienPoleNaSad " + std::to_string(Field("orchard01"))), 1);

    // A whole-field plough and then a sowing of crop 0, queued directly,
    // reach every cell of field01 within a second and are uploaded.
    WholeField(field01, WK_PLOUGH, 0);
    EXPECT_TRUE(RunUntil(1.0, [&] { return AllCells(field01, PF_PLOUGHED | PF_SOWN, PF_PLOUGHED); }));
    WholeField(field01, WK_SOW, 0);
    EXPECT_TRUE(RunUntil(1.0, [&] {
        return AllCells(field01, PF_SOWN | PF_CROP_MASK, PF_SOWN | (1u << PF_CROP_SHIFT)) && Uploaded(field01);
    }));

    // "Teleport field02", then "Seed 3" sows the field under the camera.
    Console.SetVariable("Teleport", "field02", 0);
    RunFrames(3);
    Console.SetVariable("Seed", "3", 0);
    EXPECT_TRUE(AllCells(field02, PF_SOWN | PF_CROP_MASK, PF_SOWN | (4u << PF_CROP_SHIFT)));

    // "Day" 101 days on takes crop 0 to stage 3 (ripe).
    const uint32_t sown = SowingDayOf(PlantFlagsOf(PlantMgr.m_Grass[field01].pPlants[0]));
    const std::string later = std::to_string((sown + 101) % 183 + 1);
    Console.SetVariable("Day", later.c_str(), 0);
    ASSERT_EQ(Env.m_dwDayOfYear, (sown + 101) % 183) << "the Day value is the day of the year plus one";
    EXPECT_TRUE(RunUntil(2.0, [&] { return AllCells(field01, PF_STAGE_MASK, 3u << PF_STAGE_SHIFT); }));

    // Saved: the cell file goes with the stream; the section keeps what the
    // cells do not say (work allowed on field03 by a quest, its marking).
    PlantMgr.AllowFieldWork("field03");
    PlantMgr.m_FieldState[field03].bMarked = 1;
    const std::string grs = UserFile("worlds/land.w00.grs");
    ASSERT_TRUE(SaveMgr.Save());
    ASSERT_TRUE(std::filesystem::exists(grs));
    const std::string savedCells = testsupport::ReadWholeFile(grs);

    // field02 ploughed again, then the save loaded: the saved cells and values.
    WholeField(field02, WK_PLOUGH, 0);
    ASSERT_TRUE(RunUntil(1.0, [&] { return AllCells(field02, PF_SOWN, 0); }));
    plat::RemoveFile("!console.txt");
    SaveMgr.Load();
    ASSERT_TRUE(Logged("Saved game loaded."));
    RunUntil(5.0, [] { return MainGame.m_StartupFrames > 40; });
    ASSERT_EQ(PlantMgr.m_dwGrass.load(), 6u);
    EXPECT_TRUE(AllCells(field02, PF_SOWN | PF_CROP_MASK, PF_SOWN | (4u << PF_CROP_SHIFT)));
    EXPECT_TRUE(AllCells(field01, PF_SOWN | PF_CROP_MASK, PF_SOWN | (1u << PF_CROP_SHIFT)));
    EXPECT_EQ(PlantMgr.m_Grass[field01].bBought, 1);
    EXPECT_EQ(PlantMgr.m_FieldState[field03].bWorkAllowed, 1);
    EXPECT_EQ(PlantMgr.m_FieldState[field03].bMarked, 1);
    EXPECT_EQ(PlantMgr.m_FieldState[field02].bWorkAllowed, 0);
    EXPECT_NEAR(PlantMgr.m_FieldState[field01].fAreaHa, 0.60f, 1e-4f);
    EXPECT_FLOAT_EQ(PlantMgr.m_FieldState[field01].fRipe, 1.0f);   // counted from the cells read

    // A second save writes the same cell file.
    ASSERT_TRUE(SaveMgr.Save());
    EXPECT_EQ(testsupport::ReadWholeFile(grs), savedCells);

    // A save that fails in the fields section, after their cells were
    // written, leaves the previous stream and cell file.
    const std::string slot = UserFile("save/save00.sav");
    const std::string stream = testsupport::ReadWholeFile(slot);
    WholeField(field02, WK_PLOUGH, 0);
    ASSERT_TRUE(RunUntil(1.0, [&] { return AllCells(field02, PF_SOWN, 0); }));
    for (int i = 0; i < SAVE_OWNER_SECTIONS; ++i)
        if (SaveOwnerSections()[i].number == 16)
            SaveOwnerSections()[i].write = [](FILE* file) { return PlantMgr.Save(file) && false; };
    EXPECT_FALSE(SaveMgr.Save());
    ResetSaveOwnerSections();
    EXPECT_EQ(testsupport::ReadWholeFile(slot), stream);
    EXPECT_EQ(testsupport::ReadWholeFile(grs), savedCells);
}

} // namespace
