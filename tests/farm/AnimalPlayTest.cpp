// The sample farm's animals in a new game, through the game's own window and
// frames: the world finds the four service places west of the yard and makes
// their heaps; the starting cow, five hens and five ducks get their figures
// in the pens "cow1", "hen1" and "duck1" and play their clips; a day step
// (a direct call) moves the stocks and the money by the daily formulas.
// With the console's "PoraTimeMultiplier" at 43,200 (a day in 2 s) and a
// frame of 1/60 s (0.2 h), 600 frames pass 6:00 five times: each morning
// the herd eats, produces and pays once, and the midnight that starts a
// new month ages every animal. A picture of the pens with the herd differs
// from the same frame drawn without it where the animals stand, and nowhere
// else.
#include "tests/player/PlayTestSupport.h"

#include "core/app/Automation.h"
#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "render/skin/SkinMesh.h"
#include "tests/TestSupport.h"
#include "platform/window/KeyCodes.h"
#include "render/device/D3DMain.h"
#include "render/Renderer.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace playtest {

void Frames(int count) { MainLoopFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;

class AnimalPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane animal play test", 13, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }

    // Inside the pen's ground (x and z), at its height plus `above`.
    static void ExpectInPen(const strAnimal& a, HOBJECT pen, float above, const std::string& what)
    {
        ASSERT_TRUE(a.hObject) << what;
        const vm::Float3& p = a.hObject->vPosition;
        EXPECT_GE(p.x, pen->vWorldMin.x - 1.0f) << what;   // a cow steps 1 along its heading
        EXPECT_LE(p.x, pen->vWorldMax.x + 1.0f) << what;
        EXPECT_GE(p.z, pen->vWorldMin.z - 1.0f) << what;
        EXPECT_LE(p.z, pen->vWorldMax.z + 1.0f) << what;
        EXPECT_NEAR(p.y, pen->vPosition.y + above, 1e-3f) << what;
        EXPECT_EQ(a.hObject->ObjectType, OBJECT_SKINMESH) << what;
        ASSERT_TRUE(a.hObject->pSkinMesh && a.hObject->pSkinMesh->m_pAnimation) << what;
    }
};

TEST_F(AnimalPlay, TheStartingHerdStandsInItsPens)
{
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME) + 10));
    for (const CAnimalMgr::strServicePlace* place :
         {&CAnimalMgr::m_GrassPlace, &CAnimalMgr::m_DungPlace, &CAnimalMgr::m_SilagePlace, &CAnimalMgr::m_ManurePlace})
        EXPECT_EQ(place->bExists, 1);
    ASSERT_TRUE(CAnimalMgr::m_hGrassHeap && CAnimalMgr::m_hDungHeap && CAnimalMgr::m_hSilageHeap);
    EXPECT_EQ(CAnimalMgr::m_hGrassHeap->bKeep, 1);
    EXPECT_EQ(CAnimalMgr::DungHeap(), Engine.FindObjectByName("dung_pile", false, false));

    const HOBJECT cowPen = Engine.FindObjectByName("cow1", false, false);
    const HOBJECT henPen = Engine.FindObjectByName("hen1", false, false);
    const HOBJECT duckPen = Engine.FindObjectByName("duck1", false, false);
    ASSERT_TRUE(cowPen && henPen && duckPen);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], 1);
    ExpectInPen(CAnimalMgr::m_Cows[0], cowPen, 1.14f, "cow");
    for (int i = 0; i < 5; ++i) {
        ExpectInPen(CAnimalMgr::m_Hens[i], henPen, 0.0f, "hen " + std::to_string(i));
        ExpectInPen(CAnimalMgr::m_Ducks[i], duckPen, 0.0f, "duck " + std::to_string(i));
    }
    EXPECT_FALSE(testsupport::Logged("Przerywam sprawdzanie zwierzakow bo ile hit dla kura"));

    // Their clips run on: after a few seconds every figure still has one.
    ASSERT_NO_FATAL_FAILURE(Frames(90));
    EXPECT_TRUE(CAnimalMgr::m_Cows[0].hObject && CAnimalMgr::m_Cows[0].hObject->pSkinMesh->m_pAnimation);

    // A day: one cow, five hens and five ducks with feed: manure and dung
    // +20, grass and silage -3, poultry feed -1, the cow 20 and the hens 50.
    const float grass = CAnimalMgr::m_fGrass, silage = CAnimalMgr::m_fSilage;
    const float manure = CAnimalMgr::m_fManure, poultry = CAnimalMgr::m_fPoultryFeed;
    const int32_t money = g_GameState.Money;
    CAnimalMgr::HandleNowyDzien(1);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, grass - 3.0f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, silage - 3.0f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fManure, manure + 20.0f);
    EXPECT_NEAR(CAnimalMgr::m_fPoultryFeed, poultry - 1.0f, 1e-3f);
    EXPECT_EQ(g_GameState.Money, money + 70);
    EXPECT_TRUE(testsupport::Logged("HandleNowyDzien 1"));
}

// The console line typed and run as the player does.
void RunConsoleLine(const char* line)
{
    Console.ResetInput();
    for (const char* c = line; *c; ++c)
        Console.OnKey(*c >= 'a' && *c <= 'z' ? static_cast<uint32_t>(*c - 'a' + 'A') : static_cast<uint32_t>(*c));
    Console.OnKey(plat::VK_RETURN);
}

TEST_F(AnimalPlay, FiveMorningsInSixHundredFramesFeedPayAndAgeTheHerd)
{
    constexpr double FAST_FRAME = 1.0 / 60.0;   // 0.2 game hours at 43,200
    constexpr int STEPS_FRAMES = 600;           // 120 game hours
    ASSERT_GE(FramesUntil(int(STARTUP_NEW_GAME) + 200,
                          [] { return Engine.m_bWorldReady && CAnimalMgr::m_Cows[0].hObject != nullptr; }),
              0);
    ASSERT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], 1);
    ASSERT_EQ(CAnimalMgr::m_iCount[ANIMAL_HEN], 5);
    ASSERT_EQ(CAnimalMgr::m_iCount[ANIMAL_DUCK], 5);
    for (int s : {ANIMAL_HORSE, ANIMAL_GOAT, ANIMAL_SHEEP})
        ASSERT_EQ(CAnimalMgr::m_iCount[s], 0);

    // Noon of the last day of the second month, first year of a career game
    // (no loan instalment at the month change).
    const double frameTimeBefore = g_Automation.fixedFrameTime;
    const float multiplierBefore = Env.m_fPoraTimeMultiplier;
    g_Automation.fixedFrameTime = FAST_FRAME;
    g_GameState.FreePlayFlag = 0;
    Env.m_dwYear = 0;
    Env.m_dwDayOfYear = Env.m_dwMonthStart[2] - 1;
    Env.UpdateMonth();
    ASSERT_EQ(Env.m_dwMonth, 1u);
    Env.m_fPora = 12.0f;
    RunConsoleLine("poratimemultiplier 43200");
    ASSERT_FLOAT_EQ(Env.m_fPoraTimeMultiplier, 43200.0f);

    int32_t ages[ANIMAL_SPECIES][MAX_ANIMALS_OF_SPECIES] = {};
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < CAnimalMgr::TableSize(s); ++i)
            ages[s][i] = CAnimalMgr::Table(s)[i].iAge;

    // One morning, C = 1, H = 5, K = 5, no horses, goats or sheep, feed left:
    // manure and dung +(C + R) x 20 = 20; grass -(3C + 2G + 2R + 2S) = 3;
    // silage -(3C + 2G) = 3; poultry feed -(H + K) x 0.1 = 1; money: the cow
    // 20 x C = 20 (grass and silage above 0), the hens 10 x H = 50.
    const int linesBefore = testsupport::LoggedCount("HandleNowyDzien 1");
    float grass = CAnimalMgr::m_fGrass, silage = CAnimalMgr::m_fSilage, manure = CAnimalMgr::m_fManure;
    float dung = CAnimalMgr::m_fDung, poultry = CAnimalMgr::m_fPoultryFeed;
    int32_t money = g_GameState.Money;
    ASSERT_GT(grass, 15.0f);
    ASSERT_GT(silage, 15.0f);
    ASSERT_GT(poultry, 5.0f);
    int mornings = 0, monthChangeFrame = -1;
    for (int f = 0; f < STEPS_FRAMES && !HasFatalFailure(); ++f) {
        const uint32_t hour = static_cast<uint32_t>(Env.m_fPora);
        const uint32_t month = Env.m_dwMonth;
        MainLoopFrame(std::chrono::milliseconds(0));   // no wait for messages: the run stays short
        if (Env.m_dwMonth != month)
            monthChangeFrame = f;
        if (hour == 6 || static_cast<uint32_t>(Env.m_fPora) != 6) {
            // Between mornings nothing moves the stocks or the money.
            EXPECT_EQ(g_GameState.Money, money) << "frame " << f;
            EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, grass) << "frame " << f;
            continue;
        }
        ++mornings;
        const std::string what = "morning " + std::to_string(mornings);
        EXPECT_EQ(testsupport::LoggedCount("HandleNowyDzien 1"), linesBefore + mornings) << what;
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fManure, manure + 20.0f) << what;
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, dung + 20.0f) << what;
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, grass - 3.0f) << what;
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, silage - 3.0f) << what;
        EXPECT_NEAR(CAnimalMgr::m_fPoultryFeed, poultry - 1.0f, 1e-3f) << what;
        EXPECT_EQ(g_GameState.Money, money + 70) << what;
        grass = CAnimalMgr::m_fGrass;
        silage = CAnimalMgr::m_fSilage;
        manure = CAnimalMgr::m_fManure;
        dung = CAnimalMgr::m_fDung;
        poultry = CAnimalMgr::m_fPoultryFeed;
        money = g_GameState.Money;
    }
    EXPECT_EQ(mornings, 5);
    EXPECT_EQ(testsupport::LoggedCount("HandleNowyDzien 1"), linesBefore + 5);

    // The first midnight (12 h, frame 60, give or take the clock's float
    // sums) started the third month: one month older.
    EXPECT_NEAR(monthChangeFrame, 59, 1);
    EXPECT_EQ(Env.m_dwMonth, 2u);
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < CAnimalMgr::TableSize(s); ++i) {
            const strAnimal& a = CAnimalMgr::Table(s)[i];
            EXPECT_EQ(a.iAge, ages[s][i] + (a.bInUse ? 1 : 0)) << AnimalSpeciesWord(s) << " " << i;
        }
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW] + CAnimalMgr::m_iCount[ANIMAL_HEN] + CAnimalMgr::m_iCount[ANIMAL_DUCK],
              11);

    Env.m_fPoraTimeMultiplier = multiplierBefore;
    g_Automation.fixedFrameTime = frameTimeBefore;
}

// The wind's phases and speeds: each drawing advances them, so a frame drawn
// again gets them back as they were when it was drawn first.
struct WindPhases {
    float phases[4][2];
    void Keep()
    {
        for (int c = 0; c < 2; ++c) {
            phases[0][c] = Renderer.m_WindMainPhase[c];
            phases[1][c] = Renderer.m_WindSecondPhase[c];
            phases[2][c] = Renderer.m_WindMainSpeed[c];
            phases[3][c] = Renderer.m_WindSecondSpeed[c];
        }
    }
    void Restore() const
    {
        for (int c = 0; c < 2; ++c) {
            Renderer.m_WindMainPhase[c] = phases[0][c];
            Renderer.m_WindSecondPhase[c] = phases[1][c];
            Renderer.m_WindMainSpeed[c] = phases[2][c];
            Renderer.m_WindSecondSpeed[c] = phases[3][c];
        }
    }
};

// The frame the last update prepared, drawn once more (the trees and the
// grass standing as they stood), kept and written as a PNG.
Picture DrawAgain(const WindPhases& wind, const std::string& path)
{
    wind.Restore();
    // As Shoot draws its frame: the scene without the HUD.
    const uint8_t hud = g_Settings.DrawHUD;
    g_Settings.DrawHUD = 0;
    D3DMain::Render();
    g_Settings.DrawHUD = hud;
    Picture picture;
    EXPECT_TRUE(plat::gpu::ReadBackBuffer(&picture.rgba, &picture.w, &picture.h));
    EXPECT_TRUE(plat::gpu::SaveScreenshot(path.c_str())) << path;
    return picture;
}

// The screen box of an animal: `reach` to each side of its position, from
// the ground of the pens (height 0) to two metres above its position.
void AddAnimal(ScreenBox& box, HOBJECT object, float reach)
{
    const vm::Float3& p = object->vPosition;
    for (int i = 0; i < 8; ++i)
        box.Add({p.x + ((i & 1) ? reach : -reach), (i & 2) ? p.y + 2.0f : 0.0f, p.z + ((i & 4) ? reach : -reach)});
}

bool InBox(const ScreenBox& box, int x, int y) { return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1; }

// Pixels outside every box whose colour differs by more than 24 in a channel.
size_t DifferingOutside(const Picture& a, const Picture& b, const std::vector<const ScreenBox*>& boxes)
{
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty())
        return a.rgba.size() / 4;
    size_t differing = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            bool inside = false;
            for (const ScreenBox* box : boxes)
                inside = inside || InBox(*box, x, y);
            if (inside)
                continue;
            const size_t p = (size_t(y) * size_t(a.w) + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c])) > 24) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

TEST_F(AnimalPlay, ThePensPictureDiffersWhereTheAnimalsStand)
{
    const std::string output = FARM_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    ASSERT_GE(FramesUntil(int(STARTUP_NEW_GAME) + 200,
                          [] { return Engine.m_bWorldReady && CAnimalMgr::m_Cows[0].hObject != nullptr; }),
              0);
    const int species[3] = {ANIMAL_COW, ANIMAL_HEN, ANIMAL_DUCK};
    std::vector<HOBJECT> herd[3];
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < CAnimalMgr::TableSize(species[k]); ++i)
            if (const HOBJECT object = CAnimalMgr::Table(species[k])[i].hObject)
                herd[k].push_back(object);
    ASSERT_EQ(herd[0].size(), 1u);
    ASSERT_EQ(herd[1].size(), 5u);
    ASSERT_EQ(herd[2].size(), 5u);

    // Noon without rain; the player in the yard's south-west corner, looking
    // north-west over the fence at the hens' and ducks' pens with the cow's
    // behind them.
    Env.m_fPora = 12.0f;
    Env.m_fRain = 0.0f;
    Env.m_fRainTarget = 0.0f;
    vm::Float3 at{-20.0f, 1.8f, -12.0f};
    Player.TeleportTo(&at);
    ASSERT_NO_FATAL_FAILURE(Frames(15));
    TurnLookTo({-33.0f, 0.5f, 1.0f});
    ASSERT_NO_FATAL_FAILURE(Frames(15));
    // Frames drawn until the black screen of the start is gone.
    for (int i = 0; i < 200 && Panel.m_fFadeTime > 0.0f; ++i) {
        HandleMessages();
        ASSERT_TRUE(Engine.UpdateFrameTime());
        ASSERT_TRUE(RunFrame());
    }
    ASSERT_LE(Panel.m_fFadeTime, 0.0f);

    WindPhases wind;
    wind.Keep();
    const Picture with = Shoot(output + "/pens_1_animals.png");
    // Each animal's box (the cow 1.5 m to each side of its position, the
    // poultry 0.4 m) and each kind's, two metres to each side: their
    // shadows fall within those.
    ScreenBox kinds[3] = {{with.w, with.h}, {with.w, with.h}, {with.w, with.h}};
    std::vector<ScreenBox> animals;
    for (int k = 0; k < 3; ++k)
        for (HOBJECT object : herd[k]) {
            EXPECT_TRUE(object->bVisible) << AnimalSpeciesWord(species[k]);
            AddAnimal(kinds[k], object, 2.0f);
            animals.emplace_back(with.w, with.h);
            AddAnimal(animals.back(), object, k == 0 ? 1.5f : 0.4f);
        }

    // The same frame without the animals: hidden as the show range hides
    // them, and out of this frame's visibility.
    std::vector<std::array<uint32_t, 2>> kept;
    for (const auto& group : herd)
        for (HOBJECT object : group) {
            kept.push_back({object->dwFlags, object->bVisible});
            object->dwFlags &= ~OBJFLAG_DRAWABLE;
            object->bVisible = 0;
        }
    const Picture without = DrawAgain(wind, output + "/pens_2_no_animals.png");
    size_t n = 0;
    for (const auto& group : herd)
        for (HOBJECT object : group) {
            object->dwFlags = kept[n][0];
            object->bVisible = static_cast<uint8_t>(kept[n][1]);
            ++n;
        }

    // Where each animal stands the pictures differ (the cow covers a good
    // part of its box, a hen or a duck at 15 to 20 m a few dozen pixels).
    n = 0;
    for (int k = 0; k < 3; ++k)
        for (size_t i = 0; i < herd[k].size(); ++i, ++n) {
            const ScreenBox& box = animals[n];
            ASSERT_LT(box.x0, box.x1) << AnimalSpeciesWord(species[k]) << " " << i << " in the picture";
            ASSERT_LT(box.y0, box.y1) << AnimalSpeciesWord(species[k]) << " " << i << " in the picture";
            EXPECT_GE(box.Differing(with, without), k == 0 ? box.Area() / 20 : 8u)
                << AnimalSpeciesWord(species[k]) << " " << i << ": box " << box.x0 << "," << box.y0 << " - "
                << box.x1 << "," << box.y1;
        }
    // And nowhere else.
    EXPECT_LE(DifferingOutside(with, without, {&kinds[0], &kinds[1], &kinds[2]}),
              size_t(with.w) * size_t(with.h) / 2000);
}

} // namespace
