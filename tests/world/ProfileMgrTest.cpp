// Player profiles: the stored record byte by byte, reset against vehicle
// descriptions, files of other versions or cut short, selection, and the
// files a deletion removes.
#include "core/app/App.h"
#include "core/base/LittleEndian.h"
#include "physics/VehicleDsc.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ProfileMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        m_Root = testsupport::MakeTempFolder("profiles");
        m_User = m_Root + "/Tillvane2015";
        fs::create_directories(m_User + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_User.c_str());
        SetVehicleDscCount(0);
        for (int slot = 0; slot < MAX_PROFILES; ++slot)
            ProfileMgr.Reset(slot);
        ProfileMgr.Select(0);
    }
    void TearDown() override
    {
        for (int slot = 0; slot < MAX_PROFILES; ++slot)
            plat::RemoveFile(("save\\" + std::to_string(slot) + ".prf").c_str());
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        testsupport::RemoveTree(m_Root);
        SetVehicleDscCount(0);
    }
    std::string UserFile(const std::string& name) const { return m_User + "/save/" + name; }
    static std::string GameFile(const std::string& name) { return plat::NativePath(("save\\" + name).c_str()); }
    static std::string VersionedRecord(int32_t version, size_t recordBytes)
    {
        std::string bytes(4 + recordBytes, '\0');
        PutI32(reinterpret_cast<uint8_t*>(bytes.data()), version);
        return bytes;
    }

    char m_SavedUserFolder[sizeof(g_UserFolder)] = {};
    std::string m_Root, m_User;
};

TEST_F(ProfileMgrTest, TheStoredRecordFieldByField)
{
    strProfile p{};
    p.bUsed = 1;
    std::strcpy(p.szName, "Anna");
    p.iValue36 = 21000;
    p.iValue40 = -1;
    p.iOwnedCount = 2;
    p.Entries[3].iDsc = 3;
    p.Entries[3].iPrice = 40000;
    p.Entries[3].fFactors[3] = 1.2f;
    std::strcpy(p.Entries[3].szHorn, "sounds\\horn1.wav");
    p.bOwned[63] = 1;
    p.iCurrentEntry = 64;
    p.Prices[4][63] = 4000;
    p.iColourVariant = 7;
    std::vector<uint8_t> bytes(PROFILE_RECORD_BYTES);
    EncodeProfile(p, bytes.data());
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[1])), "Anna");
    EXPECT_EQ(GetI32(&bytes[36]), 21000);
    EXPECT_EQ(GetI32(&bytes[40]), -1);
    EXPECT_EQ(GetI32(&bytes[44]), 2);
    EXPECT_EQ(GetI32(&bytes[48 + 3 * 864]), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[48 + 3 * 864 + 8])), "sounds\\horn1.wav");
    EXPECT_EQ(GetI32(&bytes[48 + 3 * 864 + 776]), 40000);
    EXPECT_EQ(GetFloat(&bytes[48 + 3 * 864 + 792]), 1.2f);
    EXPECT_EQ(bytes[55344 + 63], 1);
    EXPECT_EQ(GetI32(&bytes[55408]), 64);
    EXPECT_EQ(GetI32(&bytes[55412 + (4 * 64 + 63) * 4]), 4000);
    EXPECT_EQ(GetI32(&bytes[56692]), 7);

    strProfile back{};
    DecodeProfile(bytes.data(), &back);
    EXPECT_EQ(std::memcmp(&back, &p, sizeof(p)), 0);

    // Texts read raw end within their fields.
    std::memset(&bytes[1], 'x', 35);
    std::memset(&bytes[48 + 8], 'y', 256);
    DecodeProfile(bytes.data(), &back);
    EXPECT_EQ(std::strlen(back.szName), 34u);
    EXPECT_EQ(std::strlen(back.Entries[0].szHorn), 255u);
}

TEST_F(ProfileMgrTest, ResetFillsAnEntryPerDrivableDescriptionOfTheFirst64)
{
    strVehicleDsc* dscs = VehicleDscTable();
    for (int n = 0; n < 66; ++n) {
        dscs[n].klasa = n % 2 == 0 ? 0 : 2;
        dscs[n].player_can_drive = 1;
    }
    dscs[5].player_can_drive = 0;
    SetVehicleDscCount(66);
    ProfileMgr.Reset(2);
    const strProfile& p = ProfileMgr.m_Profiles[2];
    EXPECT_EQ(p.bUsed, 0);
    EXPECT_EQ(p.iValue36, 21000);
    EXPECT_EQ(p.iValue40, -1);
    EXPECT_EQ(p.iCurrentEntry, 64);
    const struct {
        int n;
        int32_t price, a, b, c, d, e;
    } cases[] = {
        {0, 20000, 3000, 5000, 2000, 3000, 2000},
        {1, 40000, 7000, 11000, 5000, 8000, 4000},
        {63, 40000, 7000, 11000, 5000, 8000, 4000},
    };
    for (const auto& c : cases) {
        const strProfileVehicle& e = p.Entries[c.n];
        EXPECT_EQ(e.iDsc, c.n);
        EXPECT_EQ(e.iDsc2, c.n);
        EXPECT_EQ(e.iPrice, c.price) << c.n;
        EXPECT_STREQ(e.szHorn, "sounds\\horn1.wav");
        EXPECT_STREQ(e.szEngineStart, "sounds\\engine_start01.wav");
        EXPECT_STREQ(e.szEngineIdle, "sounds\\engine_idle02.wav");
        EXPECT_EQ(e.fFactors[0], 37500.0f);
        EXPECT_EQ(e.fFactors[1], 0.9f);
        EXPECT_EQ(e.fFactors[3], 1.2f);
        const int32_t prices[] = {c.a, c.b, c.c, c.d, c.e};
        for (int t = 0; t < PROFILE_PRICE_TABLES; ++t)
            EXPECT_EQ(p.Prices[t][c.n], prices[t]) << c.n << " table " << t;
    }
    // Not drivable: no entry. The 65th description and later: none either.
    EXPECT_EQ(p.Entries[5].iPrice, 0);
    EXPECT_EQ(p.Entries[5].szHorn[0], 0);
    EXPECT_EQ(p.Prices[0][5], 0);

    // Without descriptions no entry is made and the current entry stays -1.
    SetVehicleDscCount(0);
    ProfileMgr.Reset(2);
    EXPECT_EQ(ProfileMgr.m_Profiles[2].iCurrentEntry, -1);
    EXPECT_EQ(ProfileMgr.m_Profiles[2].Entries[0].iPrice, 0);
}

TEST_F(ProfileMgrTest, SavedProfilesLoadBackAndEmptyOnesLoseTheirFiles)
{
    ProfileMgr.m_Profiles[1].bUsed = 1;
    std::strcpy(ProfileMgr.m_Profiles[1].szName, "Jan");
    ProfileMgr.m_Profiles[1].bOwned[4] = 1;
    ProfileMgr.m_Profiles[1].iCurrentEntry = 4;
    ProfileMgr.Save(1);
    ASSERT_EQ(fs::file_size(UserFile("1.prf")), 4 + PROFILE_RECORD_BYTES);
    EXPECT_FALSE(fs::exists(UserFile("1.prf.tmp")));
    ProfileMgr.Reset(1);
    ProfileMgr.Load(1);
    EXPECT_EQ(ProfileMgr.m_Profiles[1].bUsed, 1);
    EXPECT_STREQ(ProfileMgr.m_Profiles[1].szName, "Jan");

    ProfileMgr.Select(1);
    EXPECT_TRUE(ProfileMgr.m_bSelected);
    EXPECT_EQ(ProfileMgr.m_CurrentIndex, 1);
    EXPECT_EQ(ProfileMgr.m_pCurrentEntry, &ProfileMgr.m_Profiles[1].Entries[4]);
    EXPECT_EQ(ProfileMgr.m_Profiles[1].iOwnedCount, 1);
    // Empty slots and slots outside 0..7 select nothing.
    for (int slot : {3, 8, -1}) {
        ProfileMgr.Select(slot);
        EXPECT_FALSE(ProfileMgr.m_bSelected) << slot;
        EXPECT_EQ(ProfileMgr.m_CurrentIndex, -1) << slot;
    }

    // A file of version 36, one of version 37 cut short, and a game-folder
    // fallback: the first two load empty and their files are gone after the
    // start-up's rewrite; the fallback loads and is written to the user folder.
    testsupport::WriteWholeFile(UserFile("2.prf"), VersionedRecord(36, PROFILE_RECORD_BYTES));
    std::string cut = VersionedRecord(37, PROFILE_RECORD_BYTES - 1);
    cut[4] = 1;
    testsupport::WriteWholeFile(UserFile("3.prf"), cut);
    std::string fallback = VersionedRecord(37, PROFILE_RECORD_BYTES);
    fallback[4] = 1;
    fallback[5] = 'G';
    testsupport::WriteWholeFile(GameFile("4.prf"), fallback);
    ProfileMgr.LoadAll();
    EXPECT_EQ(ProfileMgr.m_Profiles[2].bUsed, 0);
    EXPECT_EQ(ProfileMgr.m_Profiles[3].bUsed, 0);
    EXPECT_FALSE(fs::exists(UserFile("2.prf")));
    EXPECT_FALSE(fs::exists(UserFile("3.prf")));
    EXPECT_EQ(ProfileMgr.m_Profiles[4].bUsed, 1);
    EXPECT_STREQ(ProfileMgr.m_Profiles[4].szName, "G");
    EXPECT_TRUE(fs::exists(UserFile("4.prf")));
    EXPECT_TRUE(fs::exists(UserFile("1.prf")));
}

TEST_F(ProfileMgrTest, DeleteRemovesTheProfileAndMainSavesButNotTheSideFiles)
{
    ProfileMgr.m_Profiles[5].bUsed = 1;
    ProfileMgr.Save(5);
    const std::vector<std::string> removed = {"5.prf", "save50.sav", "save51.sav"};
    const std::vector<std::string> kept = {"save50.sav.ans", "save50.sav.drt", "save50.sav.nms", "save50.fbm",
                                           "save40.sav"};
    for (const std::string& name : removed) {
        testsupport::WriteWholeFile(UserFile(name), "x");
        testsupport::WriteWholeFile(GameFile(name), "x");
    }
    for (const std::string& name : kept)
        testsupport::WriteWholeFile(UserFile(name), "x");
    ProfileMgr.Delete(5);
    EXPECT_EQ(ProfileMgr.m_Profiles[5].bUsed, 0);
    for (const std::string& name : removed) {
        EXPECT_FALSE(fs::exists(UserFile(name))) << name;
        EXPECT_FALSE(fs::exists(GameFile(name))) << name;
    }
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(UserFile(name))) << name;
}

TEST_F(ProfileMgrTest, AProfileThatCannotBeWrittenIsLoggedAndKept)
{
    fs::remove_all(m_User + "/save");
    ProfileMgr.m_Profiles[6].bUsed = 1;
    std::strcpy(ProfileMgr.m_Profiles[6].szName, "Kept");
    plat::RemoveFile("!console.txt");
    ProfileMgr.Save(6);
    const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    EXPECT_NE(log.find("Can't write file " + m_User + "\\save\\6.prf\n"), std::string::npos) << log;
    EXPECT_STREQ(ProfileMgr.m_Profiles[6].szName, "Kept");
}

} // namespace
