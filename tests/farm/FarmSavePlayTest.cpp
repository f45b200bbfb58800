// The farm's saved sections from a loaded game of the sample world, through
// the game's own save and load: animals (section 9) with ".sav.ans",
// stations (15), the fields with an orchard of trees (16), the seedling
// stock (17), the building levels (25) with ".fbm". The world is given its
// own values first (animals bought, stocks, seedlings, levels, an orchard
// planted on "orchard01"), saved, loaded into a fresh start (the feed
// capacities become 30,000) and run; that loaded game is saved, loaded into
// another fresh start and saved again before its first update: each section
// and side file comes out byte for byte as before, and holds the values set,
// written out by hand from the sections' layouts. Loaded again into the
// running world, the herd is not doubled.
#include "tests/player/PlayTestSupport.h"

#include "core/app/App.h"
#include "core/base/TextCase.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace playtest {

void Frames(int count) { MainLoopFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames

constexpr int SECTION_ANIMALS = 9;
constexpr int SECTION_STATIONS = 15;
constexpr int SECTION_FIELDS = 16;
constexpr int SECTION_SEEDLINGS = 17;
constexpr int SECTION_LEVELS = 25;

// The fields section's layout: reserved float and field count, 84 bytes a
// field, the 72-byte progress block, then per field the 20-byte orchard
// record (is-orchard byte, 3 padding bytes, width, depth, tree count, the
// tree-array word) and a trees-follow byte, followed by 44 bytes a tree when
// it is set.
constexpr size_t FIELD_BYTES = 84;
constexpr size_t PROGRESS_BYTES = 72;
constexpr size_t ORCHARD_BYTES = 20;
constexpr size_t TREE_BYTES = 44;
constexpr size_t TREE_OBJECTS_AT = 24;   // the tree and fruit objects, 2 x uint32

// Little-endian values as the sections store them.
std::string I32(int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
}
std::string F32(float value)
{
    uint32_t u = 0;
    std::memcpy(&u, &value, 4);
    return I32(static_cast<int32_t>(u));
}
uint32_t U32At(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The owners' writers, each recording where its section begins and ends in
// the stream.
struct strRange {
    long begin = -1;
    long end = -1;
};
bool (*s_Writers[SAVE_OWNER_SECTIONS])(FILE*) = {};
strRange s_Ranges[SAVE_OWNER_SECTIONS];

template <int I>
bool RecordingWriter(FILE* file)
{
    s_Ranges[I].begin = std::ftell(file);
    const bool ok = s_Writers[I](file);
    s_Ranges[I].end = std::ftell(file);
    return ok;
}

template <int... I>
void RecordSections(std::integer_sequence<int, I...>)
{
    strSaveSection* sections = SaveOwnerSections();
    ((s_Writers[I] = sections[I].write, sections[I].write = RecordingWriter<I>), ...);
}

// One saved game: the owners' sections by number and the side files.
struct strSavedGame {
    std::map<int, std::string> sections;
    std::string ans;
    std::string fbm;
};

std::string SlotFile(const char* suffix)
{
    char path[SAVE_PATH_CHARS];
    EXPECT_TRUE(SaveMgr.GetUserSlotPath(suffix, path, sizeof(path)));
    return testsupport::ReadWholeFile(plat::NativePath(path));
}

strSavedGame SaveGame()
{
    for (strRange& r : s_Ranges)
        r = strRange{};
    strSavedGame saved;
    EXPECT_TRUE(SaveMgr.Save());
    const std::string stream = SlotFile(".sav");
    const strSaveSection* sections = SaveOwnerSections();
    for (int i = 0; i < SAVE_OWNER_SECTIONS; ++i) {
        const strRange& r = s_Ranges[i];
        EXPECT_TRUE(r.begin >= 0 && r.end >= r.begin && static_cast<size_t>(r.end) <= stream.size())
            << sections[i].name;
        if (r.begin >= 0 && r.end >= r.begin && static_cast<size_t>(r.end) <= stream.size())
            saved.sections[sections[i].number] =
                stream.substr(static_cast<size_t>(r.begin), static_cast<size_t>(r.end - r.begin));
    }
    saved.ans = SlotFile(".sav.ans");
    saved.fbm = SlotFile(".fbm");
    return saved;
}

// The fields section with the trees' object words zeroed. A save writes them
// as 0: they would name the running world's objects (its slots), which a load
// never reads and the orchard update makes again.
std::string WithoutTreeObjects(std::string bytes)
{
    const uint32_t fields = U32At(bytes, 4);
    size_t at = 8 + fields * FIELD_BYTES + PROGRESS_BYTES;
    for (uint32_t i = 0; i < fields && at + ORCHARD_BYTES + 1 <= bytes.size(); ++i) {
        const uint32_t trees = U32At(bytes, at + 12);
        const bool follow = bytes[at + ORCHARD_BYTES] != 0;
        at += ORCHARD_BYTES + 1;
        if (!follow)
            continue;
        for (uint32_t t = 0; t < trees && at + TREE_BYTES <= bytes.size(); ++t, at += TREE_BYTES)
            std::memset(bytes.data() + at + TREE_OBJECTS_AT, 0, 8);
    }
    EXPECT_EQ(at, bytes.size());
    return bytes;
}

// The orchard record of a field in the fields section and its trees (empty
// when none follow).
struct strOrchardBytes {
    std::string record;
    bool follow = false;
    std::string trees;
};
strOrchardBytes OrchardOf(const std::string& bytes, uint32_t field)
{
    const uint32_t fields = U32At(bytes, 4);
    size_t at = 8 + fields * FIELD_BYTES + PROGRESS_BYTES;
    for (uint32_t i = 0; i < fields && at + ORCHARD_BYTES + 1 <= bytes.size(); ++i) {
        strOrchardBytes o;
        o.record = bytes.substr(at, ORCHARD_BYTES);
        o.follow = bytes[at + ORCHARD_BYTES] != 0;
        at += ORCHARD_BYTES + 1;
        const size_t treeBytes = o.follow ? U32At(o.record, 12) * TREE_BYTES : 0;
        o.trees = bytes.substr(std::min(at, bytes.size()), treeBytes);
        at += treeBytes;
        if (i == field)
            return o;
    }
    ADD_FAILURE() << "no orchard record for field " << field;
    return {};
}

// The running world's animal figures: skinned objects of the animals' models.
int AnimalFigures()
{
    int n = 0;
    for (int32_t slot = FIRST_SKINMESH; slot < Engine.m_SkinMeshMark; ++slot) {
        const strObject& o = Engine.m_hObjects[slot];
        n += o.bActive && ContainsNoCase(o.szFileName, "models\\animals\\") ? 1 : 0;
    }
    return n;
}

// The entries of the tables that have a figure.
int EntriesWithFigures()
{
    int n = 0;
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < CAnimalMgr::TableSize(s); ++i)
            n += CAnimalMgr::Table(s)[i].hObject ? 1 : 0;
    return n;
}

// The slot loaded through the save manager, to its last line.
bool Loaded()
{
    const int before = testsupport::LoggedCount("Saved game loaded.");
    SaveMgr.Load();
    return testsupport::LoggedCount("Saved game loaded.") == before + 1;
}

// The farm's values in memory made other than any saved, as in a process
// that never held them: a load has to bring each back.
void ForgetFarm()
{
    for (int32_t& count : TreeDefs::SeedlingStock)
        count = -1;
    for (int32_t& level : g_FBMgr.m_UpgradeLevels)
        level = 3;
    for (uint32_t& stock : g_FBMgr.m_ProductStock)
        stock = 7;
    for (uint32_t& input : g_FBMgr.m_FruitInput)
        input = 7;
    for (float* stock : {&CAnimalMgr::m_fGrass, &CAnimalMgr::m_fSilage, &CAnimalMgr::m_fManure,
                         &CAnimalMgr::m_fPoultryFeed, &CAnimalMgr::m_fDung, &CAnimalMgr::m_fGrassCapacity,
                         &CAnimalMgr::m_fSilageCapacity, &CAnimalMgr::m_fManureCapacity,
                         &CAnimalMgr::m_fPoultryFeedCapacity, &CAnimalMgr::m_fDungCapacity})
        *stock = 1.0f;
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < CAnimalMgr::TableSize(s); ++i) {
            strAnimal& a = CAnimalMgr::Table(s)[i];
            a.bInUse = 1;
            a.iAge = 99;
        }
}

// A private per-user folder for the saved game while it lives.
class UserFolder {
public:
    UserFolder() : m_Root(testsupport::MakeTempFolder("farm_save"))
    {
        std::memcpy(m_Saved, g_UserFolder, sizeof(g_UserFolder));
        std::filesystem::create_directories(m_Root + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_Root.c_str());
    }
    ~UserFolder()
    {
        std::memcpy(g_UserFolder, m_Saved, sizeof(g_UserFolder));
        testsupport::RemoveTree(m_Root);
    }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

private:
    std::string m_Root;
    char m_Saved[sizeof(g_UserFolder)] = {};
};

class FarmSavePlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane farm save play test", 41, WIDTH, HEIGHT, FRAME_TIME));
        RecordSections(std::make_integer_sequence<int, SAVE_OWNER_SECTIONS>{});
    }
    static void TearDownTestSuite()
    {
        ResetSaveOwnerSections();
        CloseSampleGame();
    }
};

// The values given to the new game.
constexpr int32_t LEVELS[FB_KINDS] = {1, 1, 1, 2, 2, 1, 2, 1, 0, 1, 1, 0, 1};
constexpr uint32_t PRODUCTS[FB_PRODUCTS] = {1500, 250, 75, 40};
constexpr uint32_t FRUIT_INPUTS[MAX_FRUIT_KINDS] = {100, 200, 0, 5, 9};
constexpr float GRASS = 12345.5f, SILAGE = 45000.25f, MANURE = 4096.5f, POULTRY = 77.25f, DUNG = 2500.75f;
// After the 1 cow, 5 hens and 5 ducks of a new game.
constexpr int COWS = 3, HENS = 8, DUCKS = 6, HORSES = 2, GOATS = 3, SHEEP = 1;
// The sample world has pens for cows, hens and ducks only.
constexpr int IN_PENS = COWS + HENS + DUCKS;

TEST_F(FarmSavePlay, TheFarmSectionsComeBackByteForByteAndALoadKeepsOneHerd)
{
    const UserFolder user;
    // The fields' cells are read in the world-ready frame.
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME - STARTUP_WORLD_READY) + 2));
    g_GameState.FreePlayFlag = 1;   // the quest script stands still
    ProfileMgr.m_CurrentIndex = 0;
    ASSERT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], 1);

    // The farm's own values.
    CAnimalMgr::AddCows(COWS - 1);
    CAnimalMgr::AddHens(HENS - 5);
    CAnimalMgr::AddDucks(DUCKS - 5);
    CAnimalMgr::AddHorses(HORSES);
    CAnimalMgr::AddGoats(GOATS);
    CAnimalMgr::AddSheep(SHEEP);
    CAnimalMgr::m_Cows[1].iAge = 17;
    CAnimalMgr::m_Goats[2].iAge = 9;
    // A new game's feed stores hold 80,000, more silage than 30,000.
    ASSERT_FLOAT_EQ(CAnimalMgr::m_fGrassCapacity, 80000.0f);
    ASSERT_FLOAT_EQ(CAnimalMgr::m_fSilageCapacity, 80000.0f);
    CAnimalMgr::m_fGrass = GRASS;
    CAnimalMgr::m_fSilage = SILAGE;
    CAnimalMgr::m_fManure = MANURE;
    CAnimalMgr::m_fPoultryFeed = POULTRY;
    CAnimalMgr::m_fDung = DUNG;
    for (int i = 0; i < MAX_TREE_DEFS; ++i)
        TreeDefs::SeedlingStock[i] = 10 + 3 * i;
    for (int k = 0; k < FB_KINDS; ++k)
        g_FBMgr.SetUpgradeLevel(k, LEVELS[k]);
    std::memcpy(g_FBMgr.m_ProductStock, PRODUCTS, sizeof(PRODUCTS));
    std::memcpy(g_FBMgr.m_FruitInput, FRUIT_INPUTS, sizeof(FRUIT_INPUTS));

    // "orchard01" as an orchard: an apple tree planted three years ago, a
    // currant bush this year, the rest of the slots empty.
    const int field = PlantMgr.FindField("orchard01");
    ASSERT_GE(field, 0);
    ASSERT_GE(TreeDefs::dwDefs, 2u);
    PlantMgr.ZamienPoleNaSad(static_cast<uint32_t>(field));
    const uint32_t trees = PlantMgr.m_Orchards[field].dwTrees;
    ASSERT_GE(trees, 8u);
    strDrzewko* slots = PlantMgr.m_pOrchardTrees[field];
    const uint8_t year = static_cast<uint8_t>(Env.m_dwYear);
    slots[0].byKind = 0;
    slots[0].byPlantDay = 20;
    slots[0].byPlantYear = static_cast<uint8_t>(year - 3);
    slots[5].byKind = 1;
    slots[5].byPlantDay = 2;
    slots[5].byPlantYear = year;
    PlantMgr.m_bRefreshOrchards = 1;
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));

    // Saved, loaded into a fresh start and run: a loaded game.
    SaveGame();
    ASSERT_TRUE(StartWorld(&Engine, "*"));
    ForgetFarm();
    ASSERT_TRUE(Loaded());
    // The saved capacities come back, and the silage with them.
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fGrassCapacity, 80000.0f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilageCapacity, 80000.0f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, SILAGE);
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    // The orchard shows its loaded trees though the camera stands still.
    ASSERT_NO_FATAL_FAILURE(Frames(3 * SECOND));
    EXPECT_EQ(AnimalFigures(), IN_PENS);
    EXPECT_NE(PlantMgr.m_pOrchardTrees[field][0].hDrzewko, 0u);
    EXPECT_NE(PlantMgr.m_pOrchardTrees[field][5].hDrzewko, 0u);

    // The loaded game saved, loaded into a fresh start and saved again
    // before its first update.
    const strSavedGame first = SaveGame();
    ASSERT_TRUE(StartWorld(&Engine, "*"));
    ForgetFarm();
    ASSERT_TRUE(Loaded());
    const strSavedGame second = SaveGame();

    for (int number : {SECTION_ANIMALS, SECTION_STATIONS, SECTION_SEEDLINGS, SECTION_LEVELS}) {
        ASSERT_EQ(second.sections.count(number), 1u) << number;
        EXPECT_EQ(second.sections.at(number), first.sections.at(number)) << "section " << number;
    }
    const std::string& fields = second.sections.at(SECTION_FIELDS);
    EXPECT_EQ(fields, first.sections.at(SECTION_FIELDS));
    EXPECT_EQ(WithoutTreeObjects(fields), fields);
    EXPECT_EQ(second.ans, first.ans);
    EXPECT_EQ(second.fbm, first.fbm);

    // Section 9: the six stocks with the saved capacities, then 36 bytes an
    // animal: cows (50), ducks (100), hens (100), goats (50), horses (30),
    // sheep (50), the in-use byte first, the object as 0, the age at +12.
    const std::string& animals = second.sections.at(SECTION_ANIMALS);
    ASSERT_EQ(animals.size(), 24u + 13680u);
    EXPECT_EQ(animals.substr(0, 24), F32(GRASS) + F32(80000.0f) + F32(POULTRY) + F32(5000.0f) + F32(MANURE) +
                                         F32(50000.0f));
    const struct {
        const char* what;
        size_t size;
        int inUse;
    } tables[] = {{"cows", 50, COWS},   {"ducks", 100, DUCKS},  {"hens", 100, HENS},
                  {"goats", 50, GOATS}, {"horses", 30, HORSES}, {"sheep", 50, SHEEP}};
    size_t at = 24;
    for (const auto& t : tables) {
        for (size_t i = 0; i < t.size; ++i, at += 36) {
            const bool inUse = static_cast<int>(i) < t.inUse;
            EXPECT_EQ(animals.substr(at, 8), std::string(1, inUse ? '\1' : '\0') + std::string(7, '\0'))
                << t.what << " " << i;
        }
    }
    EXPECT_EQ(U32At(animals, 24 + 36 * 1 + 12), 17u);                      // cow 1's age
    EXPECT_EQ(U32At(animals, 24 + 36 * (50 + 100 + 100 + 2) + 12), 9u);   // goat 2's age
    // ".sav.ans": dung and its capacity, silage and its capacity.
    EXPECT_EQ(second.ans, F32(DUNG) + F32(30000.0f) + F32(SILAGE) + F32(80000.0f));

    // Section 17: the 16 counts.
    std::string seedlings;
    for (int i = 0; i < MAX_TREE_DEFS; ++i)
        seedlings += I32(10 + 3 * i);
    EXPECT_EQ(second.sections.at(SECTION_SEEDLINGS), seedlings);

    // Section 25: kinds 0..7; ".fbm": all 13 levels, the 4 products, the 5
    // fruit inputs.
    std::string levels, fbm;
    for (int k = 0; k < FB_KINDS; ++k)
        (k < FB_SAVED_KINDS ? levels : fbm) += I32(LEVELS[k]);
    fbm = levels + fbm;
    for (uint32_t v : PRODUCTS)
        fbm += I32(static_cast<int32_t>(v));
    for (uint32_t v : FRUIT_INPUTS)
        fbm += I32(static_cast<int32_t>(v));
    EXPECT_EQ(second.sections.at(SECTION_LEVELS), levels);
    ASSERT_EQ(fbm.size(), 88u);
    EXPECT_EQ(second.fbm, fbm);

    // Section 16: "orchard01" an orchard with its trees; the planted slots
    // hold their kind, plant day and year, the others are empty (127).
    const strOrchardBytes orchard = OrchardOf(fields, static_cast<uint32_t>(field));
    ASSERT_EQ(orchard.record.size(), ORCHARD_BYTES);
    EXPECT_EQ(orchard.record[0], 1);
    EXPECT_EQ(U32At(orchard.record, 12), trees);
    EXPECT_EQ(U32At(orchard.record, 4) * U32At(orchard.record, 8), trees);
    ASSERT_TRUE(orchard.follow);
    ASSERT_EQ(orchard.trees.size(), trees * TREE_BYTES);
    for (uint32_t t = 0; t < trees; ++t) {
        // Kind, plant day and plant year (bytes 0, 2 and 3 of the record).
        const std::string tree = orchard.trees.substr(t * TREE_BYTES, 4);
        const std::string planted = tree.substr(0, 1) + tree.substr(2, 2);
        if (t == 0)
            EXPECT_EQ(planted, (std::string{'\0', '\x14', static_cast<char>(year - 3)}));
        else if (t == 5)
            EXPECT_EQ(planted, (std::string{'\1', '\x02', static_cast<char>(year)}));
        else
            EXPECT_EQ(tree[0], 127) << "tree " << t;
    }

    // The fresh start's herd, then the same save loaded into the running
    // world: the same figures, one each.
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    ASSERT_NO_FATAL_FAILURE(Frames(3 * SECOND));
    const int fresh = AnimalFigures();
    EXPECT_EQ(fresh, IN_PENS);
    EXPECT_EQ(EntriesWithFigures(), fresh);
    const uint32_t objects = Engine.m_TotalObjects;
    ASSERT_TRUE(Loaded());
    ASSERT_NO_FATAL_FAILURE(Frames(3 * SECOND));
    EXPECT_EQ(AnimalFigures(), fresh);
    EXPECT_EQ(EntriesWithFigures(), fresh);
    EXPECT_EQ(Engine.m_TotalObjects, objects);
}

} // namespace
