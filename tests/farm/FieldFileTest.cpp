// The field-cell file and the fields section of a saved game: byte images
// written out by hand at the stored offsets, read into the records and
// written back byte for byte; the refusals that leave the table as it was;
// the choice of file; the world-start read; the stale cache files; the soil
// class.
#include "core/app/App.h"
#include "core/base/LittleEndian.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/StandInCalls.h"
#include "environment/Terrain.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "tests/farm/FarmTestSupport.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using farmtest::CFileMark;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

constexpr const char* WORLD = "worlds\\grs_test.w";
constexpr const char* WORLD_GRS = "worlds\\grs_test.w.grs";
constexpr int PROFILE = 2;
constexpr int MODE = 1;
constexpr size_t IMAGE = 11192;

// Bytes put at offsets, little-endian.
struct CBytes {
    std::string b;
    explicit CBytes(size_t n = 0) : b(n, '\0') {}
    uint8_t* at(size_t o) { return reinterpret_cast<uint8_t*>(b.data()) + o; }
    CBytes& U8(size_t o, uint8_t v)
    {
        *at(o) = v;
        return *this;
    }
    CBytes& U32(size_t o, uint32_t v)
    {
        PutU32(at(o), v);
        return *this;
    }
    CBytes& I32(size_t o, int32_t v)
    {
        PutI32(at(o), v);
        return *this;
    }
    CBytes& F32(size_t o, float v)
    {
        PutFloat(at(o), v);
        return *this;
    }
    // n bytes counting up from `first`.
    CBytes& Fill(size_t o, size_t n, uint8_t first)
    {
        for (size_t k = 0; k < n; ++k)
            *at(o + k) = static_cast<uint8_t>(first + k);
        return *this;
    }
    CBytes& Text(size_t o, const char* t)
    {
        std::memcpy(at(o), t, std::strlen(t) + 1);
        return *this;
    }
};

std::string Le32(uint32_t v)
{
    CBytes c(4);
    c.U32(0, v);
    return c.b;
}

// ---- The cell file, by hand ---------------------------------------------------------

constexpr uint32_t CELL_FLAGS[6] = {0x00000001u, 0x00000009u, 0x0044C80Fu, 0x01000001u, 0x2000000Du, 0x00000000u};

// Field 0 (2 meshes, 3 x 2 cells, class A by its z) and field 1 (no cells,
// class D), as the writer puts them: padding and pointer slots 0, the counts
// it keeps, the soil class worked out.
CBytes Field0Image()
{
    CBytes f(IMAGE);
    f.I32(0, -4).U8(4, 1).U8(5, 0);
    f.F32(8, 0.0f).F32(12, 12.5f).F32(16, 750.0f);     // (750 x 0.6 + 0) pi / 900 = pi / 2
    f.Fill(20, 24, 0x20);                                // the six further values
    f.U32(44, 3).U32(48, 2);
    f.Fill(52, 4, 0x61);
    f.Text(56, "field01").Text(56 + 64, "field01_extra");
    f.Text(56 + 2 * 64, "ab").Fill(56 + 2 * 64 + 3, 61, 0x80);   // bytes past the end mark go through
    f.Text(56 + 159 * 64, "slot159");
    f.U32(10296, 2).F32(10300, 100.0f).F32(10304, 60.0f).U8(10308, 0).F32(10312, 0.75f);
    f.U8(10316, 1).I32(10320, 7);
    f.Fill(10324, 8, 0xC0);
    f.U32(10352, 6);                                     // dwPlants
    return f;
}

CBytes Field1Image()
{
    CBytes f(IMAGE);
    f.I32(0, -1).U8(4, 0).U8(5, 1);
    f.F32(8, -450.0f).F32(12, 50.0f).F32(16, 0.0f);      // sin(-pi / 2) = -1
    f.Fill(20, 24, 0x40);
    f.U32(44, 5).U32(48, 4);
    f.Fill(52, 4, 0x71);
    f.Text(56, "field02");
    f.U32(10296, 1).F32(10300, 80.0f).F32(10304, 50.0f).U8(10308, 3).F32(10312, 1.0f);
    f.U8(10316, 1).I32(10320, 1);
    f.Fill(10324, 8, 0xD0);
    return f;
}

std::string Cells()
{
    CBytes c(6 * 20);
    for (int k = 0; k < 6; ++k)
        c.F32(20 * k, 10.0f + k).F32(20 * k + 4, 2.0f).F32(20 * k + 8, 30.0f - k).U32(20 * k + 12, CELL_FLAGS[k])
            .I32(20 * k + 16, k == 3 ? -1 : k);
    return c.b;
}

std::string Grs(const CBytes& f0, const CBytes& f1, uint32_t cells0 = 6)
{
    return Le32(27) + Le32(2) + f0.b + Le32(cells0) + Cells() + f1.b + Le32(0);
}

// What a file may hold where the reader clears or recomputes: padding,
// pointer slots, the arrays' counts, the cut cells, a stale soil class.
CBytes Dirty(CBytes f)
{
    f.U8(6, 0xEE).U8(7, 0xEF).U8(10308, 2).Fill(10309, 3, 0xE0).Fill(10317, 3, 0xE4);
    f.Fill(10332, 16, 0x11).U32(10340, 999).U32(10344, 888);
    f.U32(10348, 0x12345678).U32(10352, 77);
    f.Fill(10356, 64, 0x90);
    for (int k = 0; k < 192; ++k)
        f.I32(10420 + 4 * k, 5 + k);
    f.U32(11188, 3);
    return f;
}

// ---- The fields section, by hand ------------------------------------------------------

CBytes SectionField(uint8_t marked, uint8_t allowed, uint8_t bought, uint8_t noOwner, float base)
{
    CBytes s(84);
    s.U8(0, marked).U8(1, allowed).U8(2, bought).U8(3, noOwner);
    // fRipe, fRand1, fTreated, fAreaHa, fRand2, fCrop 0..9, fCut, fCultivated, fPloughed, fSown
    for (int k = 0; k < 19; ++k)
        s.F32(4 + 4 * k, base + 0.125f * k);
    s.I32(80, -4);
    return s;
}

CBytes Tree(uint8_t kind, uint32_t handles)
{
    CBytes t(44);
    t.U8(0, kind).U8(1, 1).U8(2, 120).U8(3, 4).U8(4, 0x12).U8(5, 3).U8(6, 0xA6).U8(7, 0xA7);
    t.F32(8, 1.5f).F32(12, 2.5f).F32(16, 3.5f).U8(20, 40).U8(21, 1).U8(22, 0xB6).U8(23, 0xB7);
    t.U32(24, handles).U32(28, handles);
    t.F32(32, 0.5f).F32(36, 77.0f).I32(40, 1234);
    return t;
}

// Reserved 80, two fields, the block, field 0 an orchard of 2 x 1 trees,
// field 1 none. `handles` and `word` are what the reader ignores.
std::string Section(uint32_t handles, uint32_t word)
{
    CBytes head(8);
    head.F32(0, 80.0f).U32(4, 2);
    CBytes block(72);
    for (int k = 0; k < 10; ++k)
        block.I32(4 * k, 100 + k);
    for (int k = 0; k < 8; ++k)
        block.F32(40 + 4 * k, 0.5f + k);
    CBytes orchard0(21);
    orchard0.U8(0, 1).U8(1, word ? 0xCC : 0).U32(4, 2).U32(8, 1).U32(12, 2).U32(16, word).U8(20, 1);
    CBytes orchard1(21);
    return head.b + SectionField(1, 0, 1, 0, 0.25f).b + SectionField(0, 1, 0, 1, 0.0625f).b + block.b + orchard0.b +
           Tree(3, handles).b + Tree(127, handles).b + orchard1.b;
}

std::string WriteStream(const std::function<void(FILE*)>& write)
{
    FILE* file = std::tmpfile();
    write(file);
    std::string bytes(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);
    return bytes;
}

bool LoadBytes(const std::string& bytes)
{
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    const bool loaded = PlantMgr.Load(file);
    std::fclose(file);
    return loaded;
}

// ---- The fixture -----------------------------------------------------------------------

class FieldFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_SavedUser, g_UserFolder, sizeof(g_UserFolder));
        std::memcpy(m_SavedWorld, Engine.m_CurrentWorld, sizeof(m_SavedWorld));
        m_Root = testsupport::MakeTempFolder("fieldfile");
        m_User = m_Root + "/Tillvane2015";
        fs::create_directories(m_User);
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_User.c_str());
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
        m_Profile = ProfileMgr.m_CurrentIndex;
        m_Mode = g_GameState.FreePlayFlag;
        ProfileMgr.m_CurrentIndex = PROFILE;
        g_GameState.FreePlayFlag = MODE;
        ClearTable();
    }
    void TearDown() override
    {
        ClearTable();
        plat::RemoveFile(WORLD_GRS);
        SaveMgr.m_bLoading = SaveMgr.m_bWorldFromSave = 0;
        Multi.m_bMultiOn = Multi.m_bHost = 0;
        ProfileMgr.m_CurrentIndex = m_Profile;
        g_GameState.FreePlayFlag = m_Mode;
        std::memcpy(g_UserFolder, m_SavedUser, sizeof(g_UserFolder));
        std::memcpy(Engine.m_CurrentWorld, m_SavedWorld, sizeof(m_SavedWorld));
        testsupport::RemoveTree(m_Root);
    }

    static void ClearTable()
    {
        PlantMgr.m_dwGrass = MAX_GRASS;
        PlantMgr.FreeFieldData();
        std::memset(PlantMgr.m_Grass, 0, sizeof(PlantMgr.m_Grass));
        PlantMgr.m_dwGrass = 0;
        PlantMgr.ReleaseOrchardTrees();
        for (FieldState& st : PlantMgr.m_FieldState)
            ResetFieldState(&st, nullptr);
        PlantMgr.FieldStatesBlock = {};
        PlantMgr.m_fReserved = 0.0f;
        PlantMgr.m_dwBoughtAtStart = PlantMgr.m_dwNoOwnerNeeded = 0;
        PlantMgr.m_bCellsLoaded = 0;
    }

    // A table the refused reads must leave alone: one field with two cells.
    static void MarkTable()
    {
        PlantMgr.m_dwGrass = 1;
        PlantMgr.m_Grass[0].iGrows = 4321;
        PlantMgr.m_Grass[0].pPlants = new strPlant[2]{};
        PlantMgr.m_Grass[0].dwPlants = 2;
    }
    static void ExpectTableMarked()
    {
        EXPECT_EQ(PlantMgr.m_dwGrass.load(), 1u);
        EXPECT_EQ(PlantMgr.m_Grass[0].iGrows, 4321);
        EXPECT_NE(PlantMgr.m_Grass[0].pPlants, nullptr);
        EXPECT_EQ(PlantMgr.m_Grass[0].dwPlants, 2u);
        EXPECT_EQ(PlantMgr.m_bCellsLoaded.load(), 0);
    }

    std::string UserGrs() const { return m_User + "/worlds/grs_test.w21.grs"; }
    static void PutWorldGrs(const std::string& bytes) { WriteWholeFile(plat::NativePath(WORLD_GRS), bytes); }

    std::string m_Root, m_User;
    char m_SavedUser[sizeof(g_UserFolder)] = {};
    char m_SavedWorld[sizeof(Engine.m_CurrentWorld)] = {};
    int m_Profile = 0, m_Mode = 0;
};

// ---- The cell file ----------------------------------------------------------------------

TEST_F(FieldFile, GoldenImageReadAndWrittenBack)
{
    PutWorldGrs(Grs(Dirty(Field0Image()), Dirty(Field1Image())));
    ASSERT_TRUE(PlantMgr.CzytajDaneZPliku());
    EXPECT_TRUE(testsupport::Logged("EPlantMgr::CzytajDaneZPliku worlds\\grs_test.w.grs"));
    EXPECT_TRUE(testsupport::Logged("Trawa odczytana"));
    EXPECT_EQ(PlantMgr.m_bCellsLoaded.load(), 1);
    ASSERT_EQ(PlantMgr.m_dwGrass.load(), 2u);

    const strField& a = PlantMgr.m_Grass[0];
    EXPECT_EQ(a.iGrows, -4);
    EXPECT_EQ(a.bBought, 1);
    EXPECT_EQ(a.bNoOwnerNeeded, 0);
    EXPECT_EQ(a.vPosition.y, 12.5f);
    EXPECT_EQ(a.vPosition.z, 750.0f);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(a.Unread20[k], 0x20 + k);
    EXPECT_EQ(a.dwSzer, 3u);
    EXPECT_EQ(a.dwWys, 2u);
    EXPECT_EQ(a.Unread52[3], 0x64);
    EXPECT_STREQ(a.szMeshes[0], "field01");
    EXPECT_STREQ(a.szMeshes[1], "field01_extra");
    EXPECT_STREQ(a.szMeshes[159], "slot159");
    EXPECT_EQ(a.dwMeshes, 2u);
    EXPECT_EQ(a.fWidth, 100.0f);
    EXPECT_EQ(a.fHeight, 60.0f);
    EXPECT_EQ(a.bySoilClass, 0);     // recomputed: the stored 2 is not kept
    EXPECT_EQ(a.fRandom, 0.75f);
    EXPECT_EQ(a.bEnabled, 1);
    EXPECT_EQ(a.iEnabled, 7);
    EXPECT_EQ(a.Unread10324[7], 0xC7);
    // Pointers and counts cleared, the cells in place.
    EXPECT_EQ(a.pVertices, nullptr);
    EXPECT_EQ(a.pIndices, nullptr);
    EXPECT_EQ(a.dwVertices, 0u);
    EXPECT_EQ(a.dwIndices, 0u);
    EXPECT_EQ(a.dwSciete, 0u);
    EXPECT_EQ(a.dwScieteList[0], 0);
    for (int k = 0; k < MAX_TNACYCH_KOMBAJNOW; ++k) {
        EXPECT_EQ(a.pCutLists[k], nullptr);
        EXPECT_EQ(a.pCombines[k], nullptr);
    }
    ASSERT_NE(a.pPlants, nullptr);
    ASSERT_EQ(a.dwPlants, 6u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(a.pPlants[k].fX, 10.0f + k);
        EXPECT_EQ(a.pPlants[k].fZ, 30.0f - k);
        EXPECT_EQ(PlantFlagsOf(a.pPlants[k]), CELL_FLAGS[k]);
        EXPECT_EQ(a.pPlants[k].iCellTag, k == 3 ? -1 : k);
    }
    const strField& b = PlantMgr.m_Grass[1];
    EXPECT_EQ(b.iGrows, -1);
    EXPECT_EQ(b.bNoOwnerNeeded, 1);
    EXPECT_EQ(b.vPosition.x, -450.0f);
    EXPECT_EQ(b.bySoilClass, 3);
    EXPECT_EQ(b.pPlants, nullptr);
    EXPECT_EQ(b.dwPlants, 0u);
    EXPECT_EQ(b.dwSzer, 5u);

    // Written back (the per-user folder's "worlds" made on the way): the
    // image as the writer puts it, byte for byte.
    ASSERT_FALSE(fs::exists(m_User + "/worlds"));
    ASSERT_TRUE(PlantMgr.WriteGrs());
    const std::string written = ReadWholeFile(UserGrs());
    const std::string golden = Grs(Field0Image(), Field1Image());
    ASSERT_EQ(written.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(written[i]), static_cast<uint8_t>(golden[i])) << "byte " << i;
}

TEST_F(FieldFile, OtherVersionAndRefusedFilesLeaveTheTable)
{
    const std::string golden = Grs(Field0Image(), Field1Image());
    CBytes tooManyMeshes = Field0Image();
    tooManyMeshes.U32(10296, 161);
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"version 26", Le32(26) + golden.substr(4), "Inna wersja pliku trawy - 26"},
        {"161 fields", Le32(27) + Le32(161) + golden.substr(8), "more than 160 fields"},
        {"161 meshes", Grs(tooManyMeshes, Field1Image()), "more than 160 meshes"},
        {"5 cells on 3 x 2", Grs(Field0Image(), Field1Image(), 5), "cell count is not width x depth"},
        {"cut in the cells", golden.substr(0, 8 + IMAGE + 4 + 50), "short file"},
        {"cut in an image", golden.substr(0, golden.size() - 10), "short file"},
        {"cut in the header", golden.substr(0, 6), "short file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        MarkTable();
        PutWorldGrs(c.bytes);
        CFileMark log("!console.txt");
        EXPECT_FALSE(PlantMgr.CzytajDaneZPliku());
        ExpectTableMarked();
        EXPECT_NE(log.Since().find(c.line), std::string::npos) << log.Since();
        EXPECT_EQ(log.Since().find("Trawa odczytana"), std::string::npos);
        // Every refusal names the file once (the other version too).
        EXPECT_EQ(testsupport::LinesStarting(log.Since(), "Field cells file refused ("), 1) << log.Since();
    }
    // The version's second line, and a missing file.
    EXPECT_TRUE(testsupport::Logged("Aktualna wersja w exe to 27"));
    plat::RemoveFile(WORLD_GRS);
    CFileMark log("!console.txt");
    EXPECT_FALSE(PlantMgr.CzytajDaneZPliku());
    EXPECT_TRUE(testsupport::HasLine(log.Since(), "Brak pliku!"));
    ExpectTableMarked();
}

TEST_F(FieldFile, UnterminatedNameIsCutTo63)
{
    CBytes f0 = Field0Image();
    std::memset(f0.at(56), 'x', 64);
    PutWorldGrs(Grs(f0, Field1Image()));
    ASSERT_TRUE(PlantMgr.CzytajDaneZPliku());
    EXPECT_EQ(std::string(PlantMgr.m_Grass[0].szMeshes[0]), std::string(63, 'x'));
    EXPECT_STREQ(PlantMgr.m_Grass[0].szMeshes[1], "field01_extra");
}

TEST_F(FieldFile, FailedWriteLogsAndTheSectionGoesOn)
{
    WriteWholeFile(m_User + "/blocked", "a file where a folder should be");
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "blocked\\x.w");
    PlantMgr.m_dwGrass = 1;
    CFileMark log("!console.txt");
    EXPECT_FALSE(PlantMgr.WriteGrs());
    const std::string line = std::string("Can't write field cells file ") + g_UserFolder + "\\blocked\\x.w21.grs";
    EXPECT_TRUE(testsupport::HasLine(log.Since(), line)) << log.Since();
    const std::string section = WriteStream([](FILE* f) { EXPECT_TRUE(PlantMgr.Save(f)); });
    EXPECT_EQ(section.size(), 8u + 84u + 72u + 21u);
    EXPECT_EQ(testsupport::LoggedCount(line), 2);
}

TEST_F(FieldFile, DuringASaveTheCellFileWaitsForTheStream)
{
    // A side file of the save: renamed over the old copy only with the whole save.
    SaveMgr.m_bWriting = 1;
    EXPECT_TRUE(PlantMgr.WriteGrs());
    SaveMgr.m_bWriting = 0;
    EXPECT_FALSE(fs::exists(UserGrs()));
    EXPECT_TRUE(fs::exists(UserGrs() + ".tmp"));
}

// ---- Which file ------------------------------------------------------------------------

TEST_F(FieldFile, GrsPathForNewLoadedAndGuestGames)
{
    const std::string user = std::string(g_UserFolder) + "\\worlds\\grs_test.w21.grs";
    struct Case {
        const char* name;
        uint8_t loading, fromSave, multi, host;
        bool userFileExists;
        bool expectUser;
    };
    const Case cases[] = {
        {"new game", 0, 0, 0, 0, true, false},
        {"being loaded", 1, 0, 0, 0, true, true},
        {"loaded", 0, 1, 0, 0, true, true},
        {"loaded, no copy yet", 0, 1, 0, 0, false, false},
        {"guest: the world's cells, not his own save's", 0, 0, 1, 0, true, false},
        {"guest while a save loads", 1, 1, 1, 0, true, false},
        {"host of a new game", 0, 0, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_User + "/worlds");
        if (c.userFileExists) {
            fs::create_directories(m_User + "/worlds");
            WriteWholeFile(UserGrs(), "cells");
        }
        SaveMgr.m_bLoading = c.loading;
        SaveMgr.m_bWorldFromSave = c.fromSave;
        Multi.m_bMultiOn = c.multi;
        Multi.m_bHost = c.host;
        EXPECT_EQ(std::string(PlantMgr.GetGrsPath(true)), c.expectUser ? user : std::string(WORLD_GRS));
        EXPECT_EQ(std::string(PlantMgr.GetGrsPath(false)), user);
        // A new game never deletes the copy a save of this slot still needs.
        EXPECT_EQ(fs::exists(UserGrs()), c.userFileExists);
    }
}

TEST_F(FieldFile, StaleFieldBinsGoWhereAMarkerIs)
{
    const std::string game = plat::NativePath("data\\fields");
    fs::create_directories(game);
    fs::create_directories(m_User + "/data/fields");
    const std::string stem = "worlds_grs_test.w";
    WriteWholeFile(game + "/" + stem + "3.bin.bak", "");
    const std::vector<std::string> gone = {m_User + "/data/fields/" + stem + "3.bin21",
                                           m_User + "/data/fields/" + stem + "3.bin21.sav",
                                           game + "/" + stem + "3.bin21", game + "/" + stem + "3.bin21.sav"};
    const std::vector<std::string> kept = {m_User + "/data/fields/" + stem + "4.bin21", game + "/" + stem + "4.bin21",
                                           game + "/" + stem + "3.bin31", game + "/" + stem + "3.bin.bak"};
    for (const std::string& path : gone)
        WriteWholeFile(path, "x");
    for (const std::string& path : kept)
        WriteWholeFile(path, "x");
    EXPECT_STREQ(PlantMgr.GetFieldBinMarkerPath(3), "data\\fields\\worlds_grs_test.w3.bin.bak");
    PlantMgr.DeleteStaleFieldBins();
    for (const std::string& path : gone)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
        fs::remove(path);
    }
}

// ---- World start ---------------------------------------------------------------------

TEST_F(FieldFile, TwoCreateAllInOneWorld)
{
    PutWorldGrs(Grs(Field0Image(), Field1Image()));
    PlantMgr.m_dwGrass = 2;   // as the field script left it
    PlantMgr.CreateAll();
    ASSERT_NE(PlantMgr.m_Grass[0].pPlants, nullptr);
    CFileMark log("!console.txt");
    PlantMgr.CreateAll();
    EXPECT_EQ(log.Since().find("UWAGA - Usuwam pPlants"), std::string::npos);
    EXPECT_TRUE(testsupport::HasLine(log.Since(), "exit PlantMgr.CreateAll"));
    ASSERT_NE(PlantMgr.m_Grass[0].pPlants, nullptr);
    EXPECT_EQ(PlantFlagsOf(PlantMgr.m_Grass[0].pPlants[5]), CELL_FLAGS[5]);
    // Freed, the cell pointer is cleared and the count kept.
    PlantMgr.FreeFieldData();
    EXPECT_EQ(PlantMgr.m_Grass[0].pPlants, nullptr);
    EXPECT_EQ(PlantMgr.m_Grass[0].dwPlants, 6u);
    EXPECT_EQ(PlantMgr.m_Grass[0].bEnabled, 0);
}

TEST_F(FieldFile, NewGameTakesTheScriptListsAndTheTerrainRebuilds)
{
    CBytes orchard = Field1Image();
    orchard.I32(0, -5);
    // The orchard takes a field with cells: six, as a 3 x 2 grid.
    orchard.U32(44, 3).U32(48, 2);
    PutWorldGrs(Le32(27) + Le32(2) + Field0Image().b + Le32(6) + Cells() + orchard.b + Le32(6) + Cells());
    for (const uint8_t fromSave : {0, 1}) {
        SCOPED_TRACE(fromSave ? "loaded" : "new game");
        ClearTable();
        SaveMgr.m_bWorldFromSave = fromSave;
        PlantMgr.m_dwGrass = 2;
        std::snprintf(PlantMgr.m_szBoughtAtStart[0], FIELD_NAME_CHARS, "FIELD01");
        PlantMgr.m_dwBoughtAtStart = 1;
        std::snprintf(PlantMgr.m_szNoOwnerNeeded[0], FIELD_NAME_CHARS, "Field01");
        PlantMgr.m_dwNoOwnerNeeded = 1;
        Terrain.m_vLastBuildPos = vm::Float3{1.0f, 2.0f, 3.0f};
        ClearStandInCalls();
        PlantMgr.CreateAll();
        EXPECT_EQ(Terrain.m_vLastBuildPos.x, TERRAIN_NO_BUILD_POS);
        EXPECT_EQ(Terrain.m_vLastBuildPos.z, TERRAIN_NO_BUILD_POS);
        EXPECT_EQ(PlantMgr.m_bCellsLoaded.load(), 1);
        // The file's own flags stay; a new game adds the lists' and the orchard.
        EXPECT_EQ(PlantMgr.m_Grass[0].bBought, 1);
        EXPECT_EQ(PlantMgr.m_Grass[0].bNoOwnerNeeded, fromSave ? 0 : 1);
        EXPECT_EQ(PlantMgr.m_Grass[1].bBought, 0);
        EXPECT_EQ(PlantMgr.m_Grass[1].bNoOwnerNeeded, 1);
        EXPECT_EQ(PlantMgr.m_Orchards[0].bIsOrchard, 0);
        EXPECT_EQ(PlantMgr.m_Orchards[1].bIsOrchard, fromSave ? 0 : 1);
        EXPECT_EQ(PlantMgr.m_pOrchardTrees[1] != nullptr, !fromSave);
    }
    std::snprintf(PlantMgr.m_szBoughtAtStart[0], FIELD_NAME_CHARS, "field02");
    ClearTable();
    SaveMgr.m_bWorldFromSave = 0;
    PlantMgr.m_dwBoughtAtStart = 1;
    PlantMgr.m_dwGrass = 2;
    PlantMgr.CreateAll();
    EXPECT_EQ(PlantMgr.m_Grass[1].bBought, 1);

    // No fields: nothing is read.
    ClearTable();
    CFileMark log("!console.txt");
    PlantMgr.CreateAll();
    EXPECT_TRUE(testsupport::HasLine(log.Since(), "!m_dwGrass"));
    EXPECT_EQ(log.Since().find("CzytajDaneZPliku"), std::string::npos);
}

// ---- The fields section ------------------------------------------------------------------

TEST_F(FieldFile, HandWrittenSectionReadAndWrittenBack)
{
    CFileMark log("!console.txt");
    ASSERT_TRUE(LoadBytes(Section(0x01020304u, 0xDEADBEEFu)));
    for (const char* line : {"Czytam fields", "Czytam states", "Czytam sady", "Odczytuje drzewka: 2"})
        EXPECT_TRUE(testsupport::HasLine(log.Since(), line)) << line;
    EXPECT_EQ(PlantMgr.m_fReserved, 80.0f);
    ASSERT_EQ(PlantMgr.m_dwGrass.load(), 2u);
    const FieldState& a = PlantMgr.m_FieldState[0];
    EXPECT_EQ(a.bMarked, 1);
    EXPECT_EQ(a.bWorkAllowed, 0);
    EXPECT_EQ(PlantMgr.m_Grass[0].bBought, 1);
    EXPECT_EQ(PlantMgr.m_Grass[0].bNoOwnerNeeded, 0);
    EXPECT_EQ(a.fRipe, 0.25f);
    EXPECT_EQ(a.fRand1, 0.375f);
    EXPECT_EQ(a.fTreated, 0.5f);
    EXPECT_EQ(a.fAreaHa, 0.625f);
    EXPECT_EQ(a.fRand2, 0.75f);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(a.fCrop[k], 0.875f + 0.125f * k);
    EXPECT_EQ(a.fCut, 2.125f);
    EXPECT_EQ(a.fCultivated, 2.25f);
    EXPECT_EQ(a.fPloughed, 2.375f);
    EXPECT_EQ(a.fSown, 2.5f);
    EXPECT_EQ(a.iGrowsCopy, -4);
    EXPECT_EQ(PlantMgr.m_FieldState[1].bWorkAllowed, 1);
    EXPECT_EQ(PlantMgr.m_Grass[1].bNoOwnerNeeded, 1);
    EXPECT_EQ(PlantMgr.FieldStatesBlock.iCounters[1], 101);
    EXPECT_EQ(PlantMgr.FieldStatesBlock.fValues[7], 7.5f);
    const strOrchard& o = PlantMgr.m_Orchards[0];
    EXPECT_EQ(o.bIsOrchard, 1);
    EXPECT_EQ(o.dwSzer, 2u);
    EXPECT_EQ(o.dwWys, 1u);
    EXPECT_EQ(o.dwTrees, 2u);
    EXPECT_NE(o.pTrees, 0u);
    const strDrzewko* trees = PlantMgr.m_pOrchardTrees[0];
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(trees[0].byKind, 3);
    EXPECT_EQ(trees[1].byKind, 127);
    EXPECT_EQ(trees[0].byPlantDay, 120);
    EXPECT_EQ(trees[0].byModel, 0x12);
    EXPECT_EQ(trees[0].vPosition.z, 3.5f);
    EXPECT_EQ(trees[0].byFruit, 40);
    EXPECT_EQ(trees[0].fDistance, 77.0f);
    EXPECT_EQ(trees[0].iCell, 1234);
    EXPECT_EQ(trees[0].hDrzewko, 0u);   // the objects are made again
    EXPECT_EQ(trees[0].hFruit, 0u);
    EXPECT_EQ(PlantMgr.m_Orchards[1].bIsOrchard, 0);
    EXPECT_EQ(PlantMgr.m_pOrchardTrees[1], nullptr);

    // Written back: the same bytes, handles and the pointer word 0.
    const std::string written = WriteStream([](FILE* f) { EXPECT_TRUE(PlantMgr.Save(f)); });
    const std::string expected = Section(0, 0);
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(written[i]), static_cast<uint8_t>(expected[i])) << "byte " << i;
    EXPECT_TRUE(testsupport::Logged("Zapisuje drzewka: 2"));
}

TEST_F(FieldFile, SectionRoundTripKeepsAnEmptyTreeArray)
{
    PlantMgr.m_dwGrass = 2;
    PlantMgr.m_fReserved = 80.0f;
    PlantMgr.m_Orchards[1] = strOrchard{1, 0, 3, 0, 1};
    PlantMgr.m_pOrchardTrees[1] = new strDrzewko[0];
    PlantMgr.m_FieldState[1].fSown = 0.5f;
    PlantMgr.m_FieldState[1].bMarked = 1;
    PlantMgr.m_Grass[1].bBought = 1;
    const std::string saved = WriteStream([](FILE* f) { EXPECT_TRUE(PlantMgr.Save(f)); });
    ClearTable();
    ASSERT_TRUE(LoadBytes(saved));
    EXPECT_EQ(PlantMgr.m_dwGrass.load(), 2u);
    EXPECT_EQ(PlantMgr.m_FieldState[1].fSown, 0.5f);
    EXPECT_EQ(PlantMgr.m_FieldState[1].bMarked, 1);
    EXPECT_EQ(PlantMgr.m_Grass[1].bBought, 1);
    EXPECT_EQ(PlantMgr.m_Orchards[1].bIsOrchard, 1);
    EXPECT_EQ(PlantMgr.m_Orchards[1].dwWys, 3u);
    EXPECT_EQ(PlantMgr.m_Orchards[1].dwTrees, 0u);
    EXPECT_NE(PlantMgr.m_pOrchardTrees[1], nullptr);
    EXPECT_EQ(PlantMgr.m_pOrchardTrees[0], nullptr);
}

TEST_F(FieldFile, RefusedSectionsLeaveEverythingAsItWas)
{
    const std::string good = Section(0, 0);
    const size_t orchard0 = 8 + 2 * 84 + 72;
    std::string tooManyFields = good;
    PutU32(reinterpret_cast<uint8_t*>(tooManyFields.data()) + 4, 161);
    std::string beyondGrid = good;
    PutU32(reinterpret_cast<uint8_t*>(beyondGrid.data()) + orchard0 + 12, 3);   // 3 trees on 2 x 1
    std::string bigGrid = good.substr(0, orchard0);
    bigGrid += CBytes(21).U8(0, 1).U32(4, 1000).U32(8, 1000).U32(12, 1000000).U8(20, 1).b;
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"161 fields", tooManyFields, "Fields section refused: more than 160 fields"},
        {"3 trees on a 2 x 1 grid", beyondGrid, "Fields section refused: trees beyond their grid"},
        {"a million trees not there", bigGrid, "Fields section refused: short stream"},
        {"cut in the trees", good.substr(0, good.size() - 30), "Fields section refused: short stream"},
        {"cut in the fields", good.substr(0, 100), "Fields section refused: short stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        PlantMgr.m_dwGrass = 3;
        PlantMgr.m_fReserved = 80.0f;
        PlantMgr.FieldStatesBlock.iCounters[1] = 9;
        PlantMgr.m_FieldState[0].fSown = 0.25f;
        PlantMgr.m_Orchards[0] = strOrchard{1, 1, 1, 1, 1};
        strDrzewko* trees = PlantMgr.m_pOrchardTrees[0] = new strDrzewko[1]{};
        CFileMark log("!console.txt");
        EXPECT_FALSE(LoadBytes(c.bytes));
        EXPECT_TRUE(testsupport::HasLine(log.Since(), c.line)) << log.Since();
        EXPECT_EQ(PlantMgr.m_dwGrass.load(), 3u);
        EXPECT_EQ(PlantMgr.FieldStatesBlock.iCounters[1], 9);
        EXPECT_EQ(PlantMgr.m_FieldState[0].fSown, 0.25f);
        EXPECT_EQ(PlantMgr.m_pOrchardTrees[0], trees);
        EXPECT_EQ(PlantMgr.m_Orchards[0].dwTrees, 1u);
    }
}

// ---- Soil class ------------------------------------------------------------------------

TEST_F(FieldFile, SoilClassEdgesFactorsAndTexts)
{
    struct Case {
        double s;
        float y;
        uint8_t soil;
    };
    const Case cases[] = {{-0.5701, 0.0f, 3}, {-0.57, 0.0f, 2}, {0.2, 0.0f, 2}, {0.2001, 0.0f, 1},
                          {0.85, 0.0f, 1},    {0.8501, 29.9f, 0}, {0.8501, 30.0f, 1}, {1.0, 29.9f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EPlantMgr::SoilClassOf(c.s, c.y), c.soil) << c.s << " at y " << c.y;
    // x and z weighed: (z 0.6 + x) pi / 900.
    EXPECT_EQ(EPlantMgr::SoilClassAt(vm::Float3{0.0f, 29.9f, 750.0f}), 0);
    EXPECT_EQ(EPlantMgr::SoilClassAt(vm::Float3{0.0f, 30.0f, 750.0f}), 1);
    EXPECT_EQ(EPlantMgr::SoilClassAt(vm::Float3{150.0f, 0.0f, 0.0f}), 1);    // s = 0.5
    EXPECT_EQ(EPlantMgr::SoilClassAt(vm::Float3{-450.0f, 0.0f, 0.0f}), 3);

    PlantMgr.m_dwGrass = 2;
    PlantMgr.m_Grass[0].bySoilClass = 7;
    PlantMgr.m_Grass[1].bySoilClass = 1;
    const std::string title = TextMgr.GetText(">MS98");
    EXPECT_EQ(PlantMgr.GetSoilYieldFactor(0), 0.7f);
    EXPECT_EQ(PlantMgr.m_Grass[0].bySoilClass, 4);
    PlantMgr.m_Grass[0].bySoilClass = 7;
    EXPECT_EQ(std::string(PlantMgr.GetSoilClassText(0)), title + ": E");
    EXPECT_EQ(PlantMgr.m_Grass[0].bySoilClass, 4);
    EXPECT_EQ(PlantMgr.GetSoilYieldFactor(1), 0.92f);
    EXPECT_EQ(std::string(PlantMgr.GetSoilClassText(1)), title + ": B");
    EXPECT_EQ(PlantMgr.GetSoilYieldFactor(2), 1.0f);
    EXPECT_STREQ(PlantMgr.GetSoilClassText(2), " ");
    EXPECT_EQ(PlantMgr.GetSoilYieldFactor(MAX_GRASS), 1.0f);
}

} // namespace
