// The animals: the day and month changes worked by hand, the shop's adding
// and selling, spawning in the pens and the clips on scripted random
// numbers, hay bales eaten at the grass place, the heaps, the console's
// stocks and the saved game's section 9 with its side file ".sav.ans",
// whose images are written out by hand below.
#include "tests/farm/FarmTestSupport.h"
#include "farm/AnimalMgr.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/Random.h"
#include "core/base/SaveStream.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "farm/FBMgr.h"
#include "farm/Stations.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "render/skin/SkinMesh.h"
#include "player/Player.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/physics/world/SkinModelMeshes.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "tests/ui/HintText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace physicstest;

constexpr char GRASS_HEAP_FILE[] = "prefabs\\world\\buildings\\ensilage_grass.x";
constexpr char DUNG_HEAP_FILE[] = "prefabs\\world\\buildings\\ensilage_dung.x";
constexpr char SILAGE_HEAP_FILE[] = "prefabs\\world\\buildings\\ensilage_corn.x";
constexpr char MARKER_FILE[] = "prefabs\\special\\marker.x";

// Every clip of the six species, one second each.
class AnimalMeshes : public SkinModelMeshes {
public:
    AnimalMeshes()
    {
        for (const char* name :
             {"cowidle1", "cowidle2", "cowidle3", "cowkladzie", "cowlezy1", "cowlezy2", "cowstaje", "cowpochyla",
              "cowje1", "cowje2", "cowpodnosi", "hendziobie", "hensiada", "hensiedzi", "henwstaje", "duckstoi1",
              "duckstoi2", "ducksiada", "ducksiedzi1", "ducksiedzi", "duckwstaje", "konidle1", "konidle2", "konidle3",
              "konpochyla", "konje", "konpodnosi", "goatidle1", "goatidle2", "goatidle3", "goatpochyla", "goatje",
              "goatpodnosi", "sheepidle1", "sheepidle2", "sheepidle3", "sheeppochyla", "sheepje", "sheeppodnosi"})
            AddAnimation(name, 1.0f);
    }
};

// The scripted random numbers: the list in order, then 16384 (a half).
std::vector<int> s_Rands;
size_t s_RandAt = 0;
int ScriptedRand() { return s_RandAt < s_Rands.size() ? s_Rands[s_RandAt++] : 16384; }
void Script(std::vector<int> rands)
{
    s_Rands = std::move(rands);
    s_RandAt = 0;
}
constexpr int HALF = 16384;   // a speed draw of 1.0, a point in the middle of a pen

// Little-endian fields of a hand-made image.
void I32(std::string* image, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        image->push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
}
void F32(std::string* image, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    I32(image, static_cast<int32_t>(bits));
}
// One 36-byte animal: in use, 3 zero bytes, handle 0, phase, age, spare,
// hunger, position.
void Animal(std::string* image, uint8_t inUse, int32_t phase, int32_t age, int32_t spare, int32_t hunger, float x,
            float y, float z)
{
    image->push_back(static_cast<char>(inUse));
    image->append(3, '\0');
    I32(image, 0);
    I32(image, phase);
    I32(image, age);
    I32(image, spare);
    I32(image, hunger);
    F32(image, x);
    F32(image, y);
    F32(image, z);
}
void EmptyAnimals(std::string* image, int n)
{
    for (int i = 0; i < n; ++i)
        Animal(image, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f);
}

class AnimalMgrTest : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        InstallMeshMgr(&m_Meshes);
        m_Meshes.SetBox(GRASS_HEAP_FILE, {{-5.0f, 0.0f, -5.0f}, {5.0f, 1.0f, 5.0f}});
        CAnimalMgr::Reset();
        ClearTables();
        CAnimalMgr::m_pRand = ScriptedRand;
        Script({});
        g_GameState.Money = 0;
        ClearHint();
        Panel.m_fHintTime = 0.0f;
        Player.m_hCarriedObject = nullptr;
        Player.m_bJazda = 0;
        Engine.m_vFrameCamera = vm::Float3{0.0f, 0.0f, 0.0f};
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        m_Root = testsupport::MakeTempFolder("animals");
        m_User = m_Root + "/Tillvane2015";
        fs::create_directories(m_User + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_User.c_str());
        ProfileMgr.m_CurrentIndex = 0;
        g_GameState.FreePlayFlag = 0;
    }
    void TearDown() override
    {
        CAnimalMgr::OnLeaveWorld();
        CAnimalMgr::m_pRand = GameRand;
        CAnimalMgr::Reset();
        g_FBMgr.m_UpgradeLevels[7] = 0;
        CStations::m_fHomeFuel = 1000.0f;
        Player.m_hCarriedObject = nullptr;
        g_GameState = strGameState{};
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        testsupport::RemoveTree(m_Root);
        PhysicsWorld::TearDown();
    }

    static void ClearTables()
    {
        for (int s = 0; s < ANIMAL_SPECIES; ++s)
            for (int i = 0; i < CAnimalMgr::TableSize(s); ++i)
                CAnimalMgr::Table(s)[i] = strAnimal{};
        CAnimalMgr::CountAnimals();
    }
    static HOBJECT Named(HOBJECT object, const char* name)
    {
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }
    // A pen: its world box lo..hi.
    static HOBJECT Pen(const char* name, vm::Float3 lo, vm::Float3 hi)
    {
        HOBJECT pen = Named(Add(MARKER_FILE, {(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2}), name);
        pen->vWorldMin = lo;
        pen->vWorldMax = hi;
        return pen;
    }
    // The four service places and their heaps at world start.
    static void Places()
    {
        Named(Add(MARKER_FILE, {0.0f, 0.0f, 0.0f}), "wysyp_trawy");
        Named(Add(MARKER_FILE, {30.0f, 0.0f, 0.0f}), "dung_pile");
        Named(Add(MARKER_FILE, {60.0f, 0.0f, 0.0f}), "wysyp_silage");
        Named(Add(MARKER_FILE, {90.0f, 0.0f, 0.0f}), "tankowanie_nawozu");
        CAnimalMgr::OnEnterWorld();
    }
    static std::string Text(const char* key) { return TextMgr.GetText(key); }
    static std::string Line(const char* key, int amount)
    {
        return Text(key) + " " + FormatThousands(amount) + " " + Text(">M09") + ".";
    }

    std::string SideFile() const { return m_User + "/save/save00.sav.ans"; }
    static std::string Saved() { return farmtest::SectionBytes<std::string>(CAnimalMgr::Save); }
    // Loads the image followed by a marker of the next section; the bytes
    // left unread (the marker's 4 when the section was read exactly).
    static long Load(const std::string& image, bool* loaded)
    {
        return farmtest::ReadSectionImage(image, CAnimalMgr::Load, loaded);
    }

    AnimalMeshes m_Meshes;
    char m_SavedUserFolder[sizeof(g_UserFolder)] = {};
    std::string m_Root, m_User;
};

// ---- The day change --------------------------------------------------------------

TEST_F(AnimalMgrTest, DayChangeFeedsProducesAndPays)
{
    struct Case {
        const char* what;
        int cows, hens, ducks, horses, goats, sheep;
        int days;
        float grass, silage, poultry, manure;
        float wantGrass, wantSilage, wantPoultry, wantManure;
        int wantMoney;
    };
    const Case cases[] = {
        // (2 + 1) x 20 manure and dung; grass 3x2 + 2x1; silage 3x2; cows 20 x 2.
        {"2 cows, 1 horse", 2, 0, 0, 1, 0, 0, 1, 1000, 1000, 100, 1000, 992, 994, 100, 1060, 40},
        // Grass runs out but silage is left: fed, and the cows pay 10 each.
        {"grass 0, silage 2", 1, 0, 0, 0, 0, 0, 1, 3, 5, 100, 1000, 0, 2, 100, 1020, 10},
        // Goats and sheep: (1 + 1) x 8 x 2 days; grass (2 + 2) x 2; silage 2 x 2; goats 40 x 2 days.
        {"goat and sheep, 2 days", 0, 0, 0, 0, 1, 1, 2, 1000, 1000, 100, 1000, 992, 996, 100, 1032, 80},
        // Goats without grass pay 20.
        {"goat, no grass left", 0, 0, 0, 0, 1, 0, 1, 2, 1000, 100, 1000, 0, 998, 100, 1008, 20},
        // Manure capped at 50,000.
        {"manure full", 1, 0, 0, 0, 0, 0, 1, 1000, 1000, 100, 49990, 997, 997, 100, 50000, 20},
        // Hens pay 10 each a day; poultry feed (5 + 3) x 0.1.
        {"5 hens, 3 ducks", 0, 5, 3, 0, 0, 0, 1, 1000, 1000, 100, 1000, 1000, 1000, 99.2f, 1000, 50},
        // Days 0 count as one.
        {"0 days", 0, 2, 0, 0, 0, 0, 0, 1000, 1000, 100, 1000, 1000, 1000, 99.8f, 1000, 20},
        // Silage eaten to 0 with grass left: fed, but the cow pays 10.
        {"silage 0, grass left", 1, 0, 0, 0, 0, 0, 1, 1000, 3, 100, 1000, 997, 0, 100, 1020, 10},
        // Poultry feed eaten to exactly 0 is not below 0: fed.
        {"2 hens eat the last feed", 0, 2, 0, 0, 0, 0, 1, 1000, 1000, 0.2f, 1000, 1000, 1000, 0, 1000, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTables();
        CAnimalMgr::AddCows(c.cows);
        CAnimalMgr::AddHens(c.hens);
        CAnimalMgr::AddDucks(c.ducks);
        CAnimalMgr::AddHorses(c.horses);
        CAnimalMgr::AddGoats(c.goats);
        CAnimalMgr::AddSheep(c.sheep);
        CAnimalMgr::m_fGrass = c.grass;
        CAnimalMgr::m_fSilage = c.silage;
        CAnimalMgr::m_fPoultryFeed = c.poultry;
        CAnimalMgr::m_fManure = c.manure;
        CAnimalMgr::m_fDung = c.manure;
        if (c.cows > 0)
            CAnimalMgr::m_Cows[0].iHunger = 2;
        g_GameState.Money = 0;
        CAnimalMgr::m_szMorningText[0] = 0;
        plat::RemoveFile("!console.txt");
        CAnimalMgr::HandleNowyDzien(c.days);
        EXPECT_TRUE(Logged("HandleNowyDzien " + std::to_string(c.days)));
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, c.wantGrass);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, c.wantSilage);
        EXPECT_NEAR(CAnimalMgr::m_fPoultryFeed, c.wantPoultry, 1e-3f);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fManure, c.wantManure);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, std::min(c.wantManure, 30000.0f));
        EXPECT_EQ(g_GameState.Money, c.wantMoney);
        EXPECT_EQ(CAnimalMgr::m_Cows[0].iHunger, 0);
        EXPECT_EQ(HintText(), "");
    }

    // The morning text: the cows', hens' and goats' lines joined by blanks.
    ClearTables();
    CAnimalMgr::AddCows(2);
    CAnimalMgr::AddHens(30);
    CAnimalMgr::m_fGrass = CAnimalMgr::m_fSilage = 1000.0f;
    CAnimalMgr::m_fPoultryFeed = 100.0f;
    CAnimalMgr::HandleNowyDzien(1);
    const std::string text = Line(">MP63", 40) + " " + Line(">MP64", 300) + " ";
    EXPECT_EQ(std::string(CAnimalMgr::m_szMorningText), text);
    EXPECT_TRUE(Logged("Tekst nowego poranka == " + text));
    // The update shows it once the hint box is free.
    Panel.m_fHintTime = 1.0f;
    CAnimalMgr::Update();
    EXPECT_EQ(HintText(), "");
    Panel.m_fHintTime = 0.0f;
    CAnimalMgr::Update();
    EXPECT_EQ(HintText(), text);
    EXPECT_STREQ(CAnimalMgr::m_szMorningText, "");
}

TEST_F(AnimalMgrTest, StarvationHungerDaysAndHints)
{
    struct Case {
        const char* what;
        bool poultry;
        int32_t hunger;
        int days;
        bool dies;
    };
    const Case cases[] = {
        {"a cow's first hungry day", false, 0, 1, false},
        {"a cow's third", false, 2, 1, false},
        {"a cow's fourth", false, 3, 1, true},
        {"four days at once", false, 0, 4, true},
        {"a hen's first", true, 0, 1, false},
        {"a hen's fourth", true, 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTables();
        CAnimalMgr::AddCows(1);
        CAnimalMgr::AddHens(1);
        strAnimal& hungry = c.poultry ? CAnimalMgr::m_Hens[0] : CAnimalMgr::m_Cows[0];
        hungry.iHunger = c.hunger;
        hungry.iAge = 5;
        CAnimalMgr::m_fGrass = c.poultry ? 1000.0f : 1.0f;
        CAnimalMgr::m_fSilage = c.poultry ? 1000.0f : 0.0f;
        CAnimalMgr::m_fPoultryFeed = c.poultry ? 0.05f : 100.0f;
        ClearHint();
        g_GameState.Money = 0;
        CAnimalMgr::HandleNowyDzien(c.days);
        EXPECT_EQ(hungry.bInUse, c.dies ? 0 : 1);
        // The day's pay counts the animals of the morning, one that died too:
        // the hen 10 a day; the cow 10 without feed, 20 with both feeds.
        EXPECT_EQ(g_GameState.Money, (c.poultry ? 30 : 20) * c.days);
        EXPECT_EQ(hungry.iHunger, c.dies ? 0 : c.hunger + c.days);
        EXPECT_EQ(hungry.iAge, c.dies ? 0 : 5);
        // Both stocks are raised to 0.
        EXPECT_FLOAT_EQ(c.poultry ? CAnimalMgr::m_fPoultryFeed : CAnimalMgr::m_fGrass, 0.0f);
        const std::string hint = c.poultry ? Text(">MP77") + " " + Text(">MP78") + (c.dies ? " " + Text(">MP79") : "")
                                           : Text(">MP72") + " " + Text(">MP73") + (c.dies ? " " + Text(">MP74") : "");
        EXPECT_EQ(HintText(), hint);
        // The other kind is fed: its hunger back to 0.
        EXPECT_EQ(c.poultry ? CAnimalMgr::m_Cows[0].iHunger : CAnimalMgr::m_Hens[0].iHunger, 0);
    }

    // Grass and silage both eaten to exactly 0: hungry too.
    ClearTables();
    CAnimalMgr::AddCows(1);
    CAnimalMgr::m_fGrass = CAnimalMgr::m_fSilage = 3.0f;
    ClearHint();
    CAnimalMgr::HandleNowyDzien(1);
    EXPECT_EQ(CAnimalMgr::m_Cows[0].iHunger, 1);
    EXPECT_EQ(HintText(), Text(">MP72") + " " + Text(">MP73"));
}

TEST_F(AnimalMgrTest, TheBiorefineryFillsTheHomeTank)
{
    struct Case {
        int32_t level;
        float fuel;
        int days;
        float want;
    };
    const Case cases[] = {
        {0, 1000.0f, 1, 1000.0f}, {1, 1000.0f, 1, 1020.0f},   {2, 1000.0f, 3, 1060.0f},
        {1, 19990.0f, 1, 20010.0f}, {1, 20000.0f, 1, 20000.0f},
    };
    ClearTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fuel);
        g_FBMgr.m_UpgradeLevels[7] = c.level;
        CStations::m_fHomeFuel = c.fuel;
        CAnimalMgr::HandleNowyDzien(c.days);
        EXPECT_FLOAT_EQ(CStations::m_fHomeFuel, c.want);
    }
}

// ---- Months, the shop ------------------------------------------------------------------

TEST_F(AnimalMgrTest, MonthsAgeAndOldAnimalsDie)
{
    const struct {
        int species;
        int32_t age;
        bool dies;
    } cases[] = {
        {ANIMAL_COW, 39, false}, {ANIMAL_COW, 40, true}, {ANIMAL_HEN, 29, false}, {ANIMAL_HEN, 30, true},
        {ANIMAL_DUCK, 23, false}, {ANIMAL_DUCK, 24, true}, {ANIMAL_HORSE, 59, false}, {ANIMAL_HORSE, 60, true},
        {ANIMAL_GOAT, 49, false}, {ANIMAL_GOAT, 50, true},
        {ANIMAL_SHEEP, 59, false}, {ANIMAL_SHEEP, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(AnimalSpeciesWord(c.species)) + " " + std::to_string(c.age));
        ClearTables();
        strAnimal& a = CAnimalMgr::Table(c.species)[0];
        a.bInUse = 1;
        a.iAge = c.age;
        ClearHint();
        CAnimalMgr::HandleNewMonth();
        EXPECT_EQ(a.bInUse, c.dies ? 0 : 1);
        EXPECT_EQ(a.iAge, c.dies ? 0 : c.age + 1);
        EXPECT_EQ(HintText(), c.dies ? TextMgr.GetText(">MP81") : "");
        EXPECT_EQ(CAnimalMgr::m_iCount[c.species], c.dies ? 0 : 1);
    }
}

TEST_F(AnimalMgrTest, AddingFillsFreeEntriesAndSellingTakesTheOldest)
{
    // The process start: 1 cow, 5 ducks, 5 hens, the stocks at their start values.
    CAnimalMgr::Reset();
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], 1);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_DUCK], 5);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_HEN], 5);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrassCapacity, 80000.0f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fPoultryFeed, 100.0f);

    ClearTables();
    CAnimalMgr::m_Horses[1].bInUse = 1;
    CAnimalMgr::AddHorses(40);   // the table holds 30
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_HORSE], 30);

    ClearTables();
    CAnimalMgr::AddCows(3);
    CAnimalMgr::SellCow();   // every cow 0 months old: none leaves
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], 3);
    CAnimalMgr::m_Cows[0].iAge = 4;
    CAnimalMgr::m_Cows[1].iAge = 7;
    CAnimalMgr::m_Cows[2].iAge = 7;
    CAnimalMgr::SellCow();   // the first of the two oldest
    EXPECT_EQ(CAnimalMgr::m_Cows[1].bInUse, 0);
    EXPECT_EQ(CAnimalMgr::m_Cows[2].bInUse, 1);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], 2);
    CAnimalMgr::AddCows(1);   // the freed entry is taken again
    EXPECT_EQ(CAnimalMgr::m_Cows[1].bInUse, 1);
}

// ---- Spawning and clips ------------------------------------------------------------------

TEST_F(AnimalMgrTest, SpawningPicksThePenByEntryIndex)
{
    CAnimalMgr::SetupSpecies();
    const struct {
        const char* name;
        float x;
    } pens[] = {{"hen1", 0}, {"hen2", 100}, {"hen2a", 200}, {"hen3", 300}, {"hen3a", 400}, {"hen3b", 500}};
    for (const auto& p : pens)
        Pen(p.name, {p.x, 2.0f, 0.0f}, {p.x + 10.0f, 3.0f, 10.0f});
    Pen("cow1", {0.0f, 5.0f, 50.0f}, {10.0f, 6.0f, 60.0f});
    const struct {
        const char* what;
        int species;
        int entry;
        int penDraw;   // -1: no draw for the pen
        float penX;
    } cases[] = {
        {"hen 0", ANIMAL_HEN, 0, -1, 0},      {"hen 9", ANIMAL_HEN, 9, -1, 0},
        {"hen 10 even", ANIMAL_HEN, 10, 2, 100}, {"hen 10 odd", ANIMAL_HEN, 10, 3, 200},
        {"hen 49 odd", ANIMAL_HEN, 49, 1, 200},  {"hen 50, 0", ANIMAL_HEN, 50, 3, 300},
        {"hen 50, 1", ANIMAL_HEN, 50, 4, 400},   {"hen 99, 2", ANIMAL_HEN, 99, 5, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strAnimal& a = CAnimalMgr::Table(c.species)[c.entry];
        a.bInUse = 1;
        std::vector<int> rands;
        if (c.penDraw >= 0)
            rands.push_back(c.penDraw);
        // x at a quarter, z at three quarters, heading 0, idle clip, speed 1.
        for (int r : {8192, 24576, 0, 0, HALF})
            rands.push_back(r);
        Script(rands);
        CAnimalMgr::SpawnAnimal(c.species, c.entry);
        ASSERT_TRUE(a.hObject);
        EXPECT_EQ(a.hObject->ObjectType, OBJECT_SKINMESH);
        EXPECT_EQ(a.hObject->iLightRange, 200);
        EXPECT_NEAR(a.vPosition.x, c.penX + 2.5f, 1e-4f);
        EXPECT_NEAR(a.vPosition.y, 2.0f, 1e-4f);
        EXPECT_NEAR(a.vPosition.z, 7.5f, 1e-4f);
        ASSERT_TRUE(a.hObject->pSkinMesh && a.hObject->pSkinMesh->m_pAnimation);
        EXPECT_STREQ(a.hObject->pSkinMesh->m_pAnimation->szName, "hendziobie");
        EXPECT_FLOAT_EQ(a.hObject->pSkinMesh->m_fSpeed, 1.0f);
        EXPECT_EQ(a.AnimalPhase, PHASE_STANDING);
        CAnimalMgr::RemoveAnimal(&a);
    }

    // A cow stands 1.14 above its pen, moved 1 along its heading (0: +z).
    CAnimalMgr::m_Cows[0].bInUse = 1;
    Script({HALF, HALF, 0, 0, HALF});
    CAnimalMgr::SpawnAnimal(ANIMAL_COW, 0);
    ASSERT_TRUE(CAnimalMgr::m_Cows[0].hObject);
    EXPECT_NEAR(CAnimalMgr::m_Cows[0].vPosition.x, 5.0f, 1e-4f);
    EXPECT_NEAR(CAnimalMgr::m_Cows[0].vPosition.y, 6.14f, 1e-4f);
    EXPECT_NEAR(CAnimalMgr::m_Cows[0].vPosition.z, 56.0f, 1e-4f);

    // A missing pen: nothing this frame.
    CAnimalMgr::m_Ducks[0].bInUse = 1;
    CAnimalMgr::SpawnAnimal(ANIMAL_DUCK, 0);
    EXPECT_EQ(CAnimalMgr::m_Ducks[0].hObject, nullptr);
}

TEST_F(AnimalMgrTest, EverySpeciesMovesToItsLaterPensAtItsOwnEntries)
{
    CAnimalMgr::SetupSpecies();
    // Each species' pens "1", "2" and "3", 10 wide, at x 0, 100 and 300.
    for (int s = 0; s < ANIMAL_SPECIES; ++s) {
        const std::string word = AnimalSpeciesWord(s);
        Pen((word + "1").c_str(), {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f});
        Pen((word + "2").c_str(), {100.0f, 0.0f, 0.0f}, {110.0f, 0.0f, 10.0f});
        Pen((word + "3").c_str(), {300.0f, 0.0f, 0.0f}, {310.0f, 0.0f, 10.0f});
    }
    // Pen 2 from entry p2, pen 3 from entry p3.
    const struct {
        int species, p2, p3;
    } species[] = {
        {ANIMAL_COW, 5, 20},    {ANIMAL_HEN, 10, 50},  {ANIMAL_DUCK, 10, 50},
        {ANIMAL_HORSE, 5, 10},  {ANIMAL_GOAT, 10, 20}, {ANIMAL_SHEEP, 10, 20},
    };
    for (const auto& sp : species) {
        const struct {
            int entry;
            float penX;
        } entries[] = {{sp.p2 - 1, 0.0f}, {sp.p2, 100.0f}, {sp.p3 - 1, 100.0f}, {sp.p3, 300.0f}};
        for (const auto& e : entries) {
            SCOPED_TRACE(std::string(AnimalSpeciesWord(sp.species)) + " " + std::to_string(e.entry));
            strAnimal& a = CAnimalMgr::Table(sp.species)[e.entry];
            a.bInUse = 1;
            // The pen draw (even: "2", 0: "3") when past pen 1; x at a quarter.
            std::vector<int> rands;
            if (e.entry >= sp.p2)
                rands.push_back(0);
            for (int r : {8192, 0, 0, 0, HALF})
                rands.push_back(r);
            Script(rands);
            CAnimalMgr::SpawnAnimal(sp.species, e.entry);
            ASSERT_TRUE(a.hObject);
            EXPECT_NEAR(a.vPosition.x, e.penX + 2.5f, 1e-4f);
            CAnimalMgr::RemoveAnimal(&a);
        }
    }
}

TEST_F(AnimalMgrTest, EachSpeciesKeepsItsOwnSpacingInThePen)
{
    CAnimalMgr::SetupSpecies();
    const struct {
        int species;
        float spacing;
    } cases[] = {
        {ANIMAL_COW, 2.6f}, {ANIMAL_HEN, 1.0f},  {ANIMAL_DUCK, 1.0f},
        {ANIMAL_HORSE, 2.6f}, {ANIMAL_GOAT, 1.4f}, {ANIMAL_SHEEP, 1.4f},
    };
    const auto draw = [](float x) { return static_cast<int>(x / 10.0f * 32768.0f + 0.5f); };
    for (const auto& c : cases) {
        SCOPED_TRACE(AnimalSpeciesWord(c.species));
        const std::string pen = std::string(AnimalSpeciesWord(c.species)) + "1";
        Pen(pen.c_str(), {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 2.0f});
        strAnimal* table = CAnimalMgr::Table(c.species);
        table[0].bInUse = table[1].bInUse = 1;
        // The first at x 0 (a cow then steps 1 along +z: from z 0 to 1).
        Script({0, 0, 0, 0, HALF});
        CAnimalMgr::SpawnAnimal(c.species, 0);
        ASSERT_TRUE(table[0].hObject);
        // The second's first point 0.05 closer than the spacing is drawn
        // again; the next, 0.05 farther, is taken (at the first's z).
        const int z = c.species == ANIMAL_COW ? HALF : 0;
        Script({draw(c.spacing - 0.05f), z, draw(c.spacing + 0.05f), z, 0, 0, HALF});
        CAnimalMgr::SpawnAnimal(c.species, 1);
        ASSERT_TRUE(table[1].hObject);
        EXPECT_EQ(s_RandAt, 7u);
        EXPECT_NEAR(table[1].vPosition.x, c.spacing + 0.05f, 1e-3f);
        CAnimalMgr::RemoveAnimal(&table[0]);
        CAnimalMgr::RemoveAnimal(&table[1]);
    }
}

TEST_F(AnimalMgrTest, ACrowdedPenGivesUpAfterEightyTries)
{
    CAnimalMgr::SetupSpecies();
    Pen("hen1", {4.0f, 0.0f, 4.0f}, {4.0f, 1.0f, 4.0f});   // one point only
    CAnimalMgr::m_Hens[0].bInUse = 1;
    CAnimalMgr::SpawnAnimal(ANIMAL_HEN, 0);
    ASSERT_TRUE(CAnimalMgr::m_Hens[0].hObject);
    EXPECT_EQ(CountLogged("Przerywam sprawdzanie zwierzakow bo ile hit dla kura"), 0);
    // The second hen meets the first at every point: 80 tries, then the last.
    CAnimalMgr::m_Hens[1].bInUse = 1;
    Script(std::vector<int>(400, HALF));
    CAnimalMgr::SpawnAnimal(ANIMAL_HEN, 1);
    ASSERT_TRUE(CAnimalMgr::m_Hens[1].hObject);
    EXPECT_EQ(CountLogged("Przerywam sprawdzanie zwierzakow bo ile hit dla kura"), 1);
    EXPECT_EQ(s_RandAt, 80u * 2u + 3u);   // x and z of 80 points, the heading, the idle clip, its speed
    EXPECT_NEAR(CAnimalMgr::m_Hens[1].vPosition.x, 4.0f, 1e-4f);
    EXPECT_NEAR(CAnimalMgr::m_Hens[1].vPosition.z, 4.0f, 1e-4f);
    // 1.0 apart is far enough for hens.
    Pen("duck1", {10.0f, 0.0f, 0.0f}, {12.0f, 0.0f, 0.0f});
    CAnimalMgr::m_Ducks[0].bInUse = 1;
    CAnimalMgr::m_Ducks[1].bInUse = 1;
    Script({0, 0, 0, 0, HALF});
    CAnimalMgr::SpawnAnimal(ANIMAL_DUCK, 0);
    Script({HALF, 0, 0, 0, HALF});
    CAnimalMgr::SpawnAnimal(ANIMAL_DUCK, 1);
    EXPECT_EQ(CountLogged("Przerywam sprawdzanie zwierzakow bo ile hit dla kaczka"), 0);
    EXPECT_EQ(s_RandAt, 5u);

    // The update spawns entries in use and removes the figures of those that left.
    const uint32_t objects = Engine.m_TotalObjects;
    CAnimalMgr::m_Hens[1].bInUse = 0;
    CAnimalMgr::UpdateSpecies(ANIMAL_HEN);
    EXPECT_EQ(CAnimalMgr::m_Hens[1].hObject, nullptr);
    EXPECT_EQ(Engine.m_TotalObjects, objects - 1);
}

TEST_F(AnimalMgrTest, ClipPhasesOnScriptedRandomNumbers)
{
    CAnimalMgr::SetupSpecies();
    Pen("cow1", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f});
    Pen("horse1", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f});
    Pen("hen1", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f});
    for (int s : {ANIMAL_COW, ANIMAL_HORSE, ANIMAL_HEN}) {
        CAnimalMgr::Table(s)[0].bInUse = 1;
        CAnimalMgr::SpawnAnimal(s, 0);
        ASSERT_TRUE(CAnimalMgr::Table(s)[0].hObject);
    }
    struct Case {
        int species;
        int32_t phase;
        std::vector<int> rands;   // the speed draw HALF follows
        const char* clip;
        int32_t next;
    };
    const Case cases[] = {
        {ANIMAL_COW, 0, {0}, "cowkladzie", 1},
        {ANIMAL_COW, 0, {1, 0}, "cowpochyla", 3},
        {ANIMAL_COW, 0, {1, 1, 2}, "cowidle3", 0},
        {ANIMAL_COW, 1, {1}, "cowlezy2", 2},
        {ANIMAL_COW, 2, {4}, "cowstaje", -1},
        {ANIMAL_COW, 2, {1, 0}, "cowlezy1", 2},
        {ANIMAL_COW, 3, {1}, "cowje2", 4},
        {ANIMAL_COW, 4, {8}, "cowpodnosi", -3},
        {ANIMAL_COW, 4, {2, 0}, "cowje1", 4},
        {ANIMAL_COW, -1, {1}, "cowidle2", 0},
        {ANIMAL_COW, -3, {0}, "cowidle1", 0},
        // No lie-down: the first draw decides the bend.
        {ANIMAL_HORSE, 0, {0}, "konpochyla", 3},
        {ANIMAL_HORSE, 0, {1, 1}, "konidle2", 0},
        {ANIMAL_HORSE, 4, {1, 0}, "konje", 4},
        // No bend: a hen not lying down picks her idle.
        {ANIMAL_HEN, 0, {1, 0}, "hendziobie", 0},
        {ANIMAL_HEN, 0, {4}, "hensiada", 1},
        {ANIMAL_HEN, 2, {3, 0}, "hensiedzi", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " from " + std::to_string(c.phase));
        strAnimal& a = CAnimalMgr::Table(c.species)[0];
        a.AnimalPhase = c.phase;
        std::vector<int> rands = c.rands;
        rands.push_back(HALF);
        Script(rands);
        CAnimalMgr::NextAnimation(c.species, &a);
        EXPECT_EQ(s_RandAt, rands.size());
        ASSERT_TRUE(a.hObject->pSkinMesh->m_pAnimation);
        EXPECT_STREQ(a.hObject->pSkinMesh->m_pAnimation->szName, c.clip);
        EXPECT_FLOAT_EQ(a.hObject->pSkinMesh->m_fSpeed, 1.0f);
        EXPECT_EQ(a.hObject->pSkinMesh->m_bLoop, 0);
        EXPECT_EQ(a.AnimalPhase, c.next);
    }

    strAnimal& cow = CAnimalMgr::m_Cows[0];
    // An unknown phase is logged and kept.
    cow.AnimalPhase = 7;
    CAnimalMgr::NextAnimation(ANIMAL_COW, &cow);
    EXPECT_TRUE(Logged("models\\animals\\cow\\cow.x - nieznana faza 7"));
    EXPECT_EQ(cow.AnimalPhase, 7);
    // Beyond 240 of the camera: hidden, nothing played.
    cow.AnimalPhase = 0;
    Engine.m_vFrameCamera = vm::Float3{cow.hObject->vPosition.x + 240.5f, 0.0f, cow.hObject->vPosition.z};
    Script({});
    CAnimalMgr::NextAnimation(ANIMAL_COW, &cow);
    EXPECT_EQ(cow.hObject->dwFlags & OBJFLAG_DRAWABLE, 0u);
    EXPECT_EQ(s_RandAt, 0u);
    Engine.m_vFrameCamera = vm::Float3{cow.hObject->vPosition.x + 239.5f, 0.0f, cow.hObject->vPosition.z};
    CAnimalMgr::NextAnimation(ANIMAL_COW, &cow);
    EXPECT_NE(cow.hObject->dwFlags & OBJFLAG_DRAWABLE, 0u);

    // While a clip runs the update leaves the animal alone.
    cow.AnimalPhase = 0;
    CAnimalMgr::m_Horses[0].bInUse = 0;
    CAnimalMgr::RemoveAnimal(&CAnimalMgr::m_Horses[0]);
    CAnimalMgr::RemoveAnimal(&CAnimalMgr::m_Hens[0]);
    PlayObjectAnimation(cow.hObject, "cowidle1", 0, 1.0f);
    Script({0, HALF});
    CAnimalMgr::UpdateSpecies(ANIMAL_COW);
    EXPECT_EQ(s_RandAt, 0u);
    cow.hObject->pSkinMesh->m_fTime = 1.0f;   // finished
    CAnimalMgr::UpdateSpecies(ANIMAL_COW);
    EXPECT_EQ(cow.AnimalPhase, PHASE_LYING_DOWN);
}

// ---- Hay bales, heaps, the console ----------------------------------------------------

TEST_F(AnimalMgrTest, HayBalesAtTheGrassPlaceAreEaten)
{
    Places();
    ASSERT_TRUE(CAnimalMgr::m_GrassPlace.bExists && CAnimalMgr::m_hGrassHeap);
    CAnimalMgr::m_fGrass = 10000.0f;
    CAnimalMgr::m_fGrassCapacity = 30000.0f;
    CAnimalMgr::UpdateGrassHeap();
    struct Case {
        const char* what;
        bool small, grass;
        float want;
    };
    const Case cases[] = {
        {"square bale", true, false, 400.0f},
        {"square grass bale", true, true, 600.0f},
        {"round bale", false, false, 500.0f},
        {"round grass bale", false, true, 750.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT bale = Add("models\\hay_test.x", {1.0f, 0.5f, -2.0f}, OBJECT_DEFAULT_FLAGS);
        bale->bBale = c.small ? 0 : 1;
        bale->bSmallBale = c.small ? 1 : 0;
        bale->bGrass = c.grass ? 1 : 0;
        Physics.AddPhysicsObject(bale, nullptr);
        ASSERT_TRUE(bale->pBody);
        const float before = CAnimalMgr::m_fGrass;
        CAnimalMgr::m_fHayTimer = 0.0f;
        Script({HALF});
        CAnimalMgr::FeedHayBales();
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, before + c.want);
        EXPECT_EQ(bale->bDeleteMe, 1);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fHayTimer, 1.2f);   // 0.8 + 0.8 x a half
        Engine.DeleteFlaggedObjects();
    }

    // Not eaten: a bale the player carries, one on a trailer, one outside the
    // heap's box, one the world file placed, a tractor.
    HOBJECT carried = Add("models\\hay_test.x", {1.0f, 0.5f, 1.0f}, OBJECT_DEFAULT_FLAGS);
    carried->bBale = 1;
    Physics.AddPhysicsObject(carried, nullptr);
    Player.m_hCarriedObject = carried;
    HOBJECT onTrailer = Add("models\\hay_test.x", {-1.0f, 0.5f, 1.0f}, OBJECT_DEFAULT_FLAGS);
    onTrailer->bBale = 1;
    Physics.AddPhysicsObject(onTrailer, nullptr);
    onTrailer->bOnTrailer = 1;
    HOBJECT outside = Add("models\\hay_test.x", {7.0f, 0.5f, 0.0f}, OBJECT_DEFAULT_FLAGS);
    outside->bBale = 1;
    Physics.AddPhysicsObject(outside, nullptr);
    HOBJECT world = Add("models\\hay_test.x", {0.0f, 0.5f, 2.0f}, OBJECT_DEFAULT_FLAGS);
    world->bBale = 1;
    world->bWorldFile = 1;
    Physics.AddPhysicsObject(world, nullptr);
    static strTruck truck;
    HOBJECT tractor = Add("models\\an_tractor.x", {0.0f, 1.0f, 0.0f}, OBJECT_DEFAULT_FLAGS);
    Physics.AddPhysicsObject(tractor, nullptr);
    tractor->hTruck = &truck;
    tractor->bBale = 1;   // even with a goods byte
    const float before = CAnimalMgr::m_fGrass;
    CAnimalMgr::m_fHayTimer = 0.0f;
    CAnimalMgr::FeedHayBales();
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, before);
    for (HOBJECT o : {carried, onTrailer, outside, world, tractor})
        EXPECT_EQ(o->bDeleteMe, 0) << o->szName;
    // The timer runs first; a full grass stock eats nothing.
    Player.m_hCarriedObject = nullptr;
    CAnimalMgr::m_fHayTimer = 0.5f;
    Engine.m_FrameTime = 0.4f;
    CAnimalMgr::FeedHayBales();
    EXPECT_EQ(carried->bDeleteMe, 0);
    CAnimalMgr::m_fGrass = 30000.5f;
    CAnimalMgr::FeedHayBales();
    EXPECT_EQ(carried->bDeleteMe, 0);
    CAnimalMgr::m_fGrass = 30000.0f;
    CAnimalMgr::FeedHayBales();
    EXPECT_EQ(carried->bDeleteMe, 1);
    tractor->hTruck = nullptr;
}

TEST_F(AnimalMgrTest, HayBalesAreEatenOnlyWithin80OfTheGrassPlace)
{
    // A heap whose box reaches far beyond 80.
    m_Meshes.SetBox(GRASS_HEAP_FILE, {{-100.0f, 0.0f, -100.0f}, {100.0f, 1.0f, 100.0f}});
    Places();
    CAnimalMgr::m_fGrass = 10000.0f;
    CAnimalMgr::m_fGrassCapacity = 30000.0f;
    CAnimalMgr::UpdateGrassHeap();
    HOBJECT near = Add("models\\hay_test.x", {79.9f, 0.5f, 0.0f}, OBJECT_DEFAULT_FLAGS);
    HOBJECT far = Add("models\\hay_test.x", {0.0f, 0.5f, -80.1f}, OBJECT_DEFAULT_FLAGS);
    for (HOBJECT bale : {near, far}) {
        bale->bBale = 1;
        Physics.AddPhysicsObject(bale, nullptr);
        ASSERT_TRUE(bale->pBody);
    }
    CAnimalMgr::m_fHayTimer = 0.0f;
    Script({HALF});
    const uint32_t spawned = FX.m_dwSpawned;
    const int missing = CountLogged("Effect e_siano not found");
    CAnimalMgr::FeedHayBales();
    EXPECT_EQ(near->bDeleteMe, 1);
    EXPECT_EQ(far->bDeleteMe, 0);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, 10500.0f);
    // Ten "e_siano" effects at the bale eaten.
    EXPECT_EQ((FX.m_dwSpawned - spawned) + static_cast<uint32_t>(CountLogged("Effect e_siano not found") - missing),
              10u);
}

TEST_F(AnimalMgrTest, HeapsGrowWithTheStocks)
{
    Places();
    ASSERT_TRUE(CAnimalMgr::m_hGrassHeap && CAnimalMgr::m_hDungHeap && CAnimalMgr::m_hSilageHeap);
    EXPECT_EQ(CAnimalMgr::m_hGrassHeap->bKeep, 1);
    EXPECT_EQ(CAnimalMgr::DungHeap(), CAnimalMgr::m_DungPlace.hObject);
    CAnimalMgr::m_fGrassCapacity = CAnimalMgr::m_fSilageCapacity = CAnimalMgr::m_fDungCapacity = 30000.0f;
    struct Case {
        float value;
        bool shown;
        float r;
    };
    const Case cases[] = {{99.0f, false, 0.0f}, {100.0f, true, 100.0f / 30000.0f}, {15000.0f, true, 0.5f},
                          {45000.0f, true, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CAnimalMgr::m_fGrass = CAnimalMgr::m_fSilage = CAnimalMgr::m_fDung = c.value;
        CAnimalMgr::UpdateGrassHeap();
        CAnimalMgr::UpdateSilageHeap();
        CAnimalMgr::UpdateDungHeap();
        const struct {
            HOBJECT heap;
            float width, height, x;
            bool raised;
        } heaps[] = {{CAnimalMgr::m_hGrassHeap, 1.0f, 3.5f, 0.0f, true},
                     {CAnimalMgr::m_hSilageHeap, 0.8f, 2.5f, 60.0f, true},
                     {CAnimalMgr::m_hDungHeap, 1.0f, 0.5f, 30.0f, false}};
        for (const auto& h : heaps) {
            EXPECT_EQ((h.heap->dwFlags & OBJFLAG_DRAWABLE) != 0, c.shown);
            if (!c.shown)
                continue;
            ExpectNear3(h.heap->vScale, {h.width, h.height * c.r, h.width}, "scale");
            ExpectNear3(h.heap->vPosition, {h.x, h.raised ? 0.5f * c.r : 0.0f, 0.0f}, "position");
        }
    }
    // Leaving the world deletes the heaps and clears the places.
    const uint32_t objects = Engine.m_TotalObjects;
    CAnimalMgr::OnLeaveWorld();
    EXPECT_EQ(Engine.m_TotalObjects, objects - 3);
    EXPECT_EQ(CAnimalMgr::m_GrassPlace.bExists, 0);
    EXPECT_EQ(CAnimalMgr::DungHeap(), nullptr);
}

TEST_F(AnimalMgrTest, ConsoleStocksAreTheAnimalsOwn)
{
    CAnimalMgr::m_fSilageCapacity = 30000.0f;
    Console.SetVariable("Silage", "500", 0);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, 500.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::SilageStock), 500.0f);
    Console.SetVariable("Silage", "40000", 0);   // cut to the capacity
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, 30000.0f);
    CAnimalMgr::m_fDung = 1234.0f;
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::DungStock), 1234.0f);
    CAnimalMgr::m_fGrassCapacity = 30000.0f;
    Console.SetVariable("Grass", "-5", 0);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, 0.0f);
}

// ---- The slurry tanker and the forage wagon ------------------------------------------

// A vehicle of the test's own: an object with a truck record and a
// description, its truck let go before the world's objects are deleted.
struct OwnVehicle {
    std::unique_ptr<strVehicleDsc> dsc = std::make_unique<strVehicleDsc>();
    strTruck truck;
    HOBJECT object = nullptr;

    OwnVehicle(HOBJECT o) : object(o)
    {
        truck.pDsc = dsc.get();
        object->hTruck = &truck;
    }
    ~OwnVehicle() { object->hTruck = nullptr; }
    OwnVehicle(const OwnVehicle&) = delete;
    OwnVehicle& operator=(const OwnVehicle&) = delete;
};

constexpr char SLURRY_PIPE_FILE[] = "models\\slurry_pipe.x";

// The filling point "tankowanie_nawozu" stands at (90, 0, 0). With dt 0.5 a
// frame moves 1000 x 0.5 = 500 of manure into a tank of 10,000.
TEST_F(AnimalMgrTest, TheSlurryTankerFillsAtTheFillingPoint)
{
    Places();
    ASSERT_TRUE(CAnimalMgr::m_ManurePlace.bExists);
    LoadSocketFiles("slurry", {{SLURRY_PIPE_FILE, "socket pipe 0.5 0 0\r\n"}});
    Engine.m_FrameTime = 0.5f;
    OwnVehicle tractor(Add("models\\an_tractor.x", {80.0f, 0.0f, 0.0f}));
    OwnVehicle tanker(Add("models\\an_tanker.x", {0.0f, 0.0f, 0.0f}));
    tractor.truck.hRearPartner = tanker.object;
    // Attachment 0 has no "pipe" socket, attachment 1 has one at +0.5 on x.
    HOBJECT plain = Add("models\\an_tanker_lid.x", {0.0f, 0.0f, 0.0f});
    HOBJECT pipe = Add(SLURRY_PIPE_FILE, {0.0f, 0.0f, 0.0f});

    struct Case {
        const char* what;
        bool liquid, driving;
        vm::Float3 tanker;
        bool attachments;
        vm::Float3 pipeAt;   // the pipe attachment's own position
        double tank;
        float manure;
        double wantTank;
        float wantManure;
    };
    const Case cases[] = {
        // 1.2 and 1.5 away: 1.92 m.
        {"within 2 m", true, true, {91.2f, 0.0f, 1.5f}, false, {}, 100.0, 1000.0f, 600.0, 500.0f},
        // Only the horizontal distance counts.
        {"2 m exactly, 5 m above", true, true, {90.0f, 5.0f, 2.0f}, false, {}, 100.0, 1000.0f, 600.0, 500.0f},
        {"2.01 m away", true, true, {92.01f, 0.0f, 0.0f}, false, {}, 100.0, 1000.0f, 100.0, 1000.0f},
        // 9,800 + 500 is cut to 10,000; the stock still gives the frame's 500.
        {"filled up to its capacity", true, true, {90.0f, 0.0f, 0.0f}, false, {}, 9800.0, 1000.0f, 10000.0, 500.0f},
        {"tank already full", true, true, {90.0f, 0.0f, 0.0f}, false, {}, 10000.0, 1000.0f, 10000.0, 1000.0f},
        {"stock runs out", true, true, {90.0f, 0.0f, 0.0f}, false, {}, 100.0, 200.0f, 600.0, 0.0f},
        {"no manure", true, true, {90.0f, 0.0f, 0.0f}, false, {}, 100.0, 0.0f, 100.0, 0.0f},
        {"a solid fertiliser spreader", false, true, {90.0f, 0.0f, 0.0f}, false, {}, 100.0, 1000.0f, 100.0, 1000.0f},
        {"the player on foot", true, false, {90.0f, 0.0f, 0.0f}, false, {}, 100.0, 1000.0f, 100.0, 1000.0f},
        // The pipe's socket at (88.5, 0, 1): 1.80 m, the tanker itself 10 m away.
        {"pipe within 2 m", true, true, {100.0f, 0.0f, 0.0f}, true, {88.0f, 0.0f, 1.0f}, 100.0, 1000.0f, 600.0,
         500.0f},
        // The pipe's socket at (92.5, 0, 0): 2.5 m, though the tanker stands on the point.
        {"pipe 2.5 m away", true, true, {90.0f, 0.0f, 0.0f}, true, {92.0f, 0.0f, 0.0f}, 100.0, 1000.0f, 100.0,
         1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strVehicleDsc& d = *tanker.dsc;
        d.nawoz = 1;
        d.plynny = c.liquid ? 1 : 0;
        d.grain_capacity = 10000.0;
        Player.m_bJazda = c.driving ? 1 : 0;
        Player.m_hObject = tractor.object;
        SetObjectPosition(&c.tanker, tanker.object, false);
        // The lid stands on the filling point: only a "pipe" socket counts.
        SetObjectPosition(&CAnimalMgr::m_ManurePlace.vPosition, plain, false);
        SetObjectPosition(&c.pipeAt, pipe, false);
        tanker.truck.hAttachments[0] = c.attachments ? plain : nullptr;
        tanker.truck.hAttachments[1] = c.attachments ? pipe : nullptr;
        tanker.truck.dwAttachments = c.attachments ? 2 : 0;
        tanker.truck.dTankContent = c.tank;
        tanker.truck.dFillFactor = c.tank / 10000.0;
        CAnimalMgr::m_fManure = c.manure;
        CAnimalMgr::FillSlurryTanker();
        EXPECT_DOUBLE_EQ(tanker.truck.dTankContent, c.wantTank);
        EXPECT_DOUBLE_EQ(tanker.truck.dFillFactor, c.wantTank / 10000.0);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fManure, c.wantManure);
    }
    // Without the filling point nothing is filled.
    CAnimalMgr::m_ManurePlace.bExists = 0;
    tanker.truck.dwAttachments = 0;
    SetObjectPosition(&CAnimalMgr::m_ManurePlace.vPosition, tanker.object, false);
    Player.m_bJazda = 1;
    tanker.truck.dTankContent = 100.0;
    CAnimalMgr::m_fManure = 1000.0f;
    CAnimalMgr::FillSlurryTanker();
    EXPECT_DOUBLE_EQ(tanker.truck.dTankContent, 100.0);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fManure, 1000.0f);
    Player.m_bJazda = 0;
    Player.m_hObject = nullptr;
}

// The grass place "wysyp_trawy" stands at (0, 0, 0). With dt 0.5 a frame
// gives 1000 x 0.5 = 500 of grass feed and takes 0.1 x 0.5 = 0.05 of the load.
TEST_F(AnimalMgrTest, TheForageWagonUnloadsAtTheGrassPlace)
{
    Places();
    ASSERT_TRUE(CAnimalMgr::m_GrassPlace.bExists);
    Engine.m_FrameTime = 0.5f;
    OwnVehicle tractor(Add("models\\an_tractor.x", {-20.0f, 0.0f, 0.0f}));
    OwnVehicle wagon(Add("models\\an_wagon.x", {0.0f, 0.0f, 0.0f}));
    tractor.truck.hRearPartner = wagon.object;
    // Attachments 0 and 2 are flaps, 1 is not.
    HOBJECT flaps[3] = {Add("models\\an_flap.x", {0.0f, 0.0f, 0.0f}), Add("models\\an_roller.x", {0.0f, 0.0f, 0.0f}),
                        Add("models\\an_flap.x", {0.0f, 0.0f, 0.0f})};

    struct Case {
        const char* what;
        bool selfLoading, driving;
        vm::Float3 wagon;
        bool attachments;
        vm::Float3 firstFlap, lastFlap;
        double load;
        float grass, capacity;
        bool unloads;
        float wantFlap;   // the flap angle after the frame
    };
    const Case cases[] = {
        // 3 and 4 away: 5 m exactly; the height does not count.
        {"5 m away", true, true, {3.0f, 7.0f, 4.0f}, false, {}, {}, 0.5, 1000.0f, 30000.0f, true, 0.1f},
        // Loaded but too far: the flap is closed.
        {"5.01 m away", true, true, {3.0f, 0.0f, 4.01f}, false, {}, {}, 0.5, 1000.0f, 30000.0f, false, 0.0f},
        {"nearly empty", true, true, {0.0f, 0.0f, 0.0f}, false, {}, {}, 0.0004, 1000.0f, 30000.0f, false, 0.7f},
        {"the last crumbs", true, true, {0.0f, 0.0f, 0.0f}, false, {}, {}, 0.0005, 1000.0f, 30000.0f, true, 0.1f},
        {"the stock at its capacity", true, true, {0.0f, 0.0f, 0.0f}, false, {}, {}, 0.5, 30000.0f, 30000.0f, true,
         0.1f},
        {"the stock above its capacity", true, true, {0.0f, 0.0f, 0.0f}, false, {}, {}, 0.5, 30000.5f, 30000.0f,
         false, 0.7f},
        {"a baler that does not load itself", false, true, {0.0f, 0.0f, 0.0f}, false, {}, {}, 0.5, 1000.0f, 30000.0f,
         false, 0.7f},
        {"the player on foot", true, false, {0.0f, 0.0f, 0.0f}, false, {}, {}, 0.5, 1000.0f, 30000.0f, false, 0.7f},
        // The point is the last flap: within 5 m though the wagon is 20 m away.
        {"last flap within", true, true, {20.0f, 0.0f, 0.0f}, true, {10.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, 0.5,
         1000.0f, 30000.0f, true, 0.1f},
        // The first flap stands on the place, the last one 6 m away.
        {"last flap away", true, true, {0.0f, 0.0f, 0.0f}, true, {0.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f}, 0.5,
         1000.0f, 30000.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strVehicleDsc& d = *wagon.dsc;
        d.prasa = 1;
        d.samozbierajaca = c.selfLoading ? 1 : 0;
        d.dwAttachments = 3;
        d.attachment[0].baler_flap = 1;
        d.attachment[2].baler_flap = 1;
        Player.m_bJazda = c.driving ? 1 : 0;
        Player.m_hObject = tractor.object;
        SetObjectPosition(&c.wagon, wagon.object, false);
        SetObjectPosition(&c.firstFlap, flaps[0], false);
        SetObjectPosition(&c.lastFlap, flaps[2], false);
        // The middle attachment, no flap, stands on the place.
        SetObjectPosition(&CAnimalMgr::m_GrassPlace.vPosition, flaps[1], false);
        for (int i = 0; i < 3; ++i)
            wagon.truck.hAttachments[i] = c.attachments ? flaps[i] : nullptr;
        wagon.truck.dwAttachments = c.attachments ? 3 : 0;
        wagon.truck.BalerFill = c.load;
        wagon.truck.fBalerFlapAngle = 0.7f;
        wagon.truck.dwAwakeCounter = 0;
        CAnimalMgr::m_fGrass = c.grass;
        CAnimalMgr::m_fGrassCapacity = c.capacity;
        CAnimalMgr::UnloadForageWagon();
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, c.unloads ? c.grass + 500.0f : c.grass);
        EXPECT_DOUBLE_EQ(wagon.truck.BalerFill, c.unloads ? c.load - 0.05 : c.load);
        EXPECT_FLOAT_EQ(wagon.truck.fBalerFlapAngle, c.wantFlap);
        EXPECT_EQ(wagon.truck.dwAwakeCounter > 0, c.unloads);   // kept awake while it unloads
    }
    Player.m_bJazda = 0;
    Player.m_hObject = nullptr;
}

// ---- The sample rigs ----------------------------------------------------------------

// Every species' model of the game folder holds every clip its description names.
TEST(AnimalModels, EverySpeciesModelHasItsClips)
{
    CAnimalMgr::SetupSpecies();
    for (const strAnimalSpecies& sp : CAnimalMgr::m_Species) {
        SCOPED_TRACE(sp.szModel);
        auto instance = std::make_unique<ESkinMesh>();
        instance->Load(sp.szModel);
        ASSERT_TRUE(instance->m_pStr);
        std::vector<const char*> clips = {sp.szStandUp, sp.szLieDown, sp.szBend, sp.szRaiseHead};
        for (int i = 0; i < sp.iIdleCount; ++i)
            clips.push_back(sp.szIdle[i]);
        for (int i = 0; i < sp.iLyingCount; ++i)
            clips.push_back(sp.szLying[i]);
        for (int i = 0; i < sp.iEatingCount; ++i)
            clips.push_back(sp.szEating[i]);
        int named = 0;
        for (const char* clip : clips) {
            if (!clip[0])
                continue;
            EXPECT_TRUE(instance->HasAnimation(clip)) << clip;
            ++named;
        }
        EXPECT_EQ(static_cast<size_t>(named), instance->m_pStr->Animations.size());
    }
}

// ---- Section 9 and ".sav.ans" ---------------------------------------------------------

// A loaded game's section: capacities at 30,000, two cows, a hen, a duck, a
// goat, a horse and a sheep at known places.
std::string LoadedGameImage()
{
    std::string s;
    F32(&s, 12345.5f);   // grass
    F32(&s, 30000.0f);
    F32(&s, 77.25f);     // poultry feed
    F32(&s, 5000.0f);
    F32(&s, 4096.0f);    // liquid manure
    F32(&s, 50000.0f);
    // Cows (50).
    Animal(&s, 1, 2, 12, 0, 1, 1.5f, 2.5f, -3.5f);
    Animal(&s, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f);
    Animal(&s, 1, -3, 40, 7, 0, 10.0f, 0.0f, 10.0f);
    EmptyAnimals(&s, 47);
    // Ducks (100).
    EmptyAnimals(&s, 99);
    Animal(&s, 1, 0, 3, 0, 2, -1.0f, 0.25f, 8.0f);
    // Hens (100).
    Animal(&s, 1, 4, 29, 0, 0, 2.0f, 0.0f, 2.0f);
    EmptyAnimals(&s, 99);
    // Goats (50).
    EmptyAnimals(&s, 10);
    Animal(&s, 1, 1, 6, 0, 0, 3.0f, 0.0f, 3.0f);
    EmptyAnimals(&s, 39);
    // Horses (30).
    EmptyAnimals(&s, 29);
    Animal(&s, 1, 0, 60, 0, 3, 4.0f, 0.0f, 4.0f);
    // Sheep (50).
    Animal(&s, 1, 0, 1, 0, 0, 5.0f, 0.0f, 5.0f);
    EmptyAnimals(&s, 49);
    return s;
}

std::string SideImage(float dung, float dungCapacity, float silage, float silageCapacity)
{
    std::string s;
    F32(&s, dung);
    F32(&s, dungCapacity);
    F32(&s, silage);
    F32(&s, silageCapacity);
    return s;
}

TEST_F(AnimalMgrTest, SectionAndSideFileLoadAndSaveByteForByte)
{
    const std::string image = LoadedGameImage();
    ASSERT_EQ(image.size(), 24u + 13680u);
    const std::string side = SideImage(2500.0f, 30000.0f, 800.0f, 30000.0f);
    ASSERT_EQ(side.size(), 16u);
    testsupport::WriteWholeFile(SideFile(), side);

    bool loaded = false;
    EXPECT_EQ(Load(image, &loaded), 4);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(SaveBytesRead, 24u + 13680u + 16u);   // the side file's bytes count too
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, 12345.5f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fPoultryFeed, 77.25f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fManure, 4096.0f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, 2500.0f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, 800.0f);
    const int32_t counts[ANIMAL_SPECIES] = {2, 1, 1, 1, 1, 1};
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        EXPECT_EQ(CAnimalMgr::m_iCount[s], counts[s]) << AnimalSpeciesWord(s);
    EXPECT_EQ(CAnimalMgr::m_Cows[2].AnimalPhase, -3);
    EXPECT_EQ(CAnimalMgr::m_Cows[2].iAge, 40);
    EXPECT_EQ(CAnimalMgr::m_Cows[2].iSpare, 7);
    EXPECT_EQ(CAnimalMgr::m_Ducks[99].iHunger, 2);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_Ducks[99].vPosition.z, 8.0f);
    EXPECT_EQ(CAnimalMgr::m_Hens[0].iAge, 29);
    EXPECT_EQ(CAnimalMgr::m_Goats[10].AnimalPhase, 1);
    EXPECT_EQ(CAnimalMgr::m_Horses[29].iAge, 60);
    EXPECT_EQ(CAnimalMgr::m_Sheep[0].iAge, 1);

    // Saved again before any update: the same bytes, the side file too.
    fs::remove(SideFile());
    EXPECT_EQ(Saved(), image);
    EXPECT_EQ(SaveBytesWritten, 24u + 13680u + 16u);
    EXPECT_EQ(testsupport::ReadWholeFile(SideFile()), side);
}

TEST_F(AnimalMgrTest, ALoadKeepsTheSavedFeedCapacitiesAndCutsSilageToIt)
{
    struct Case {
        const char* what;
        float grass, grassCapacity;
        bool side;
        float silage, silageCapacity;
        float wantGrass, wantGrassCapacity, wantSilage, wantSilageCapacity;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        // A new game's stores saved: nothing is lost.
        {"80,000 capacities", 40000.0f, 80000.0f, true, 45000.0f, 80000.0f, 40000.0f, 80000.0f, 45000.0f, 80000.0f},
        // Silage above its saved capacity is cut to it, grass is not.
        {"30,000 capacities", 40000.0f, 30000.0f, true, 40000.0f, 30000.0f, 40000.0f, 30000.0f, 30000.0f, 30000.0f},
        {"silage at its capacity", 100.0f, 45000.0f, true, 45000.0f, 45000.0f, 100.0f, 45000.0f, 45000.0f, 45000.0f},
        {"silage just above it", 100.0f, 45000.0f, true, 45001.0f, 45000.0f, 100.0f, 45000.0f, 45000.0f, 45000.0f},
        // Never below 30,000, never above a new game's 80,000.
        {"capacities below 30,000", 100.0f, 29999.0f, true, 25000.0f, 20000.0f, 100.0f, 30000.0f, 25000.0f, 30000.0f},
        {"capacities above 80,000", 100.0f, 80001.0f, true, 90000.0f, 1.0e9f, 100.0f, 80000.0f, 80000.0f, 80000.0f},
        {"unreadable capacities", 100.0f, nan, true, 40000.0f, nan, 100.0f, 30000.0f, 30000.0f, 30000.0f},
        {"negative silage", 100.0f, 80000.0f, true, -5.0f, 80000.0f, 100.0f, 80000.0f, 0.0f, 80000.0f},
        // Without the side file dung, silage and its capacity stay as they
        // were (1000 of a new game's 80,000).
        {"no side file", 100.0f, 80000.0f, false, 0.0f, 0.0f, 100.0f, 80000.0f, 1000.0f, 80000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAnimalMgr::Reset();
        std::string image = LoadedGameImage();
        std::string head;
        F32(&head, c.grass);
        F32(&head, c.grassCapacity);
        image.replace(0, 8, head);
        fs::remove(SideFile());
        if (c.side)
            testsupport::WriteWholeFile(SideFile(), SideImage(7.0f, 12000.0f, c.silage, c.silageCapacity));
        bool loaded = false;
        Load(image, &loaded);
        EXPECT_TRUE(loaded);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrass, c.wantGrass);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrassCapacity, c.wantGrassCapacity);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, c.wantSilage);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilageCapacity, c.wantSilageCapacity);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, c.side ? 7.0f : 1000.0f);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fDungCapacity, c.side ? 12000.0f : 30000.0f);
    }

    // Without a per-user file the game folder's is read.
    fs::remove(SideFile());
    plat::CreateFolder("save");
    testsupport::WriteWholeFile(plat::NativePath("save\\save00.sav.ans"), SideImage(9.0f, 30000.0f, 5.0f, 30000.0f));
    bool loaded = false;
    Load(LoadedGameImage(), &loaded);
    plat::RemoveFile("save\\save00.sav.ans");
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, 9.0f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, 5.0f);

    // A short section is refused.
    const std::string image = LoadedGameImage();
    Load(image.substr(0, 20), &loaded);
    EXPECT_FALSE(loaded);
    Load(image.substr(0, 24 + 36 * 60), &loaded);
    EXPECT_FALSE(loaded);
}

TEST_F(AnimalMgrTest, ALoadIntoTheRunningWorldLeavesOneHerd)
{
    CAnimalMgr::SetupSpecies();
    Pen("cow1", {0.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 40.0f});
    Pen("hen1", {0.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 40.0f});
    Pen("duck1", {0.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 40.0f});
    const uint32_t world = Engine.m_TotalObjects;
    CAnimalMgr::AddCows(2);
    CAnimalMgr::AddHens(1);
    CAnimalMgr::AddDucks(1);
    CAnimalMgr::UpdateAnimals();
    EXPECT_EQ(Engine.m_TotalObjects, world + 4);

    // The loaded game's two cows and hen have pens here; its duck (entry
    // 99), goat, horse and sheep have none.
    std::string image = LoadedGameImage();
    bool loaded = false;
    Load(image, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Engine.m_TotalObjects, world);   // the running herd's figures are gone
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < CAnimalMgr::TableSize(s); ++i)
            EXPECT_EQ(CAnimalMgr::Table(s)[i].hObject, nullptr);
    CAnimalMgr::UpdateAnimals();
    EXPECT_EQ(Engine.m_TotalObjects, world + 3);
}

} // namespace
