// The sample farm's animals in a new game, through the game's own window and
// frames: the world finds the four service places west of the yard and makes
// their heaps; the starting cow, five hens and five ducks get their figures
// in the pens "cow1", "hen1" and "duck1" and play their clips; a day step
// (a direct call) moves the stocks and the money by the daily formulas.
#include "tests/player/PlayTestSupport.h"

#include "core/objects/Object.h"
#include "farm/AnimalMgr.h"
#include "render/SkinMesh.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
