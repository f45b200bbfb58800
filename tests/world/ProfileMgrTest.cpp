// Player profiles: the stored record byte by byte, reset against vehicle
// descriptions, files of other versions or cut short, selection, and the
// files a deletion removes.
#include "core/app/App.h"
#include "core/base/LittleEndian.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "tests/TestUserFolder.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the global ProfileMgr against a temporary user folder and compares its slots and files with
// offsets and values worked out by hand. The profile slots, the selection and the vehicle
// description count are global, so SetUp and TearDown put them back around each test. Control
// passes from the packed record, to what Reset fills in, to the saved file, and then to loading,
// selecting, deleting and a write that fails. A slot must have bUsed set before it can be
// selected, and the description count must be set before Reset, which builds the entries from it.
class ProfileMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = std::make_unique<testsupport::CTestUserFolder>("profiles");
        m_User = m_Folder->Path();
        // The count goes to zero before the resets, so the slots start without vehicle entries; a
        // test that wants entries sets its own descriptions and resets again.
        SetVehicleDscCount(0);
        for (int slot = 0; slot < MAX_PROFILES; ++slot)
            ProfileMgr.Reset(slot);
        // Slot 0 has just been reset and is empty, so this drops a selection left by an earlier
        // test instead of making one.
        ProfileMgr.Select(0);
    }
    void TearDown() override
    {
        // Files written through GameFile lie outside the temporary user folder. A "4.prf" left
        // there would be picked up as the fallback for slot 4 by a later load.
        for (int slot = 0; slot < MAX_PROFILES; ++slot)
            plat::RemoveFile(("save\\" + std::to_string(slot) + ".prf").c_str());
        m_Folder.reset();
        SetVehicleDscCount(0);
    }
    std::string UserFile(const std::string& name) const { return m_Folder->SaveFile(name); }
    static std::string GameFile(const std::string& name) { return plat::NativePath(("save\\" + name).c_str()); }
    // Builds a file image of the version followed by a zeroed record. In the result byte 4 is
    // bUsed and byte 5 the first letter of the name; passing one byte less than the record size
    // gives a file cut short.
    static std::string VersionedRecord(int32_t version, size_t recordBytes)
    {
        std::string bytes(4 + recordBytes, '\0');
        PutI32(reinterpret_cast<uint8_t*>(bytes.data()), version);
        return bytes;
    }

    std::unique_ptr<testsupport::CTestUserFolder> m_Folder;
    std::string m_User;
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
    // Index 63 is the last flag, at 55344 + 63 = 55407, directly before iCurrentEntry at 55408.
    // Prices[4][63] is likewise the last price, at 55412 + 319 * 4 = 56688, directly before
    // iColourVariant at 56692. A table of the wrong length would shift what follows it.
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
    // Entries start at 48 and take 864 bytes each, so entry 3 starts at 2640, and 64 of them end
    // at 55344, where the owned flags begin.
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
    // The whole struct is compared, so a field set above that either direction drops or misplaces
    // fails here even without a check of its own.
    EXPECT_EQ(std::memcmp(&back, &p, sizeof(p)), 0);

    // Texts read raw end within their fields.
    std::memset(&bytes[1], 'x', 35);
    // Neither field now holds a terminating zero: the name fills bytes 1 to 35 and the horn all
    // 256 of its bytes. Decoding must give up the last character of each, which leaves 34 and 255.
    std::memset(&bytes[48 + 8], 'y', 256);
    DecodeProfile(bytes.data(), &back);
    EXPECT_EQ(std::strlen(back.szName), 34u);
    EXPECT_EQ(std::strlen(back.Entries[0].szHorn), 255u);
}

TEST_F(ProfileMgrTest, ResetFillsAnEntryPerDrivableDescriptionOfTheFirst64)
{
    strVehicleDsc* dscs = VehicleDscTable();
    // Two descriptions more than a profile has entries, so Reset has to stop at the 64th. Even
    // ones start in category 0 and odd ones in category 2.
    for (int n = 0; n < 66; ++n) {
        dscs[n].klasa = n % 2 == 0 ? 0 : 2;
        dscs[n].player_can_drive = 1;
    }
    dscs[5].player_can_drive = 0;
    // Descriptions 7..10 of the categories 1, 3, 4 and 2.
    dscs[7].klasa = 1;
    dscs[8].klasa = 3;
    dscs[9].klasa = 4;
    SetVehicleDscCount(66);
    ProfileMgr.Reset(2);
    const strProfile& p = ProfileMgr.m_Profiles[2];
    EXPECT_EQ(p.bUsed, 0);
    EXPECT_EQ(p.iValue36, 21000);
    EXPECT_EQ(p.iValue40, -1);
    // 64 is one past the last entry index, 63. It is not the number of descriptions: the file test
    // below gets the same value with only two of them.
    EXPECT_EQ(p.iCurrentEntry, 64);
    // Category a: A = 3000 + 2000a, B = 5000 + 3000a, C = 2000 + 1500a,
    // D = 3000 + 2500a, E = 2000 + 1000a.
    const struct {
        // The rows run through categories 0, 1, 2, 3, 4 and again 2. The vehicle price rises by
        // 10000 a category but stays at 50000 from 3 to 4, while the tables go on rising: for
        // category 4, A = 3000 + 2000 * 4 = 11000.
        int n;
        int32_t price, a, b, c, d, e;
    } cases[] = {
        {0, 20000, 3000, 5000, 2000, 3000, 2000},
        {7, 30000, 5000, 8000, 3500, 5500, 3000},
        {1, 40000, 7000, 11000, 5000, 8000, 4000},
        {8, 50000, 9000, 14000, 6500, 10500, 5000},
        {9, 50000, 11000, 17000, 8000, 13000, 6000},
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
        EXPECT_EQ(e.fFactors[2], 0.9f);
        EXPECT_EQ(e.fFactors[3], 1.2f);
        const int32_t prices[] = {c.a, c.b, c.c, c.d, c.e};
        for (int t = 0; t < PROFILE_PRICE_TABLES; ++t)
            EXPECT_EQ(p.Prices[t][c.n], prices[t]) << c.n << " table " << t;
    }
    // Not drivable: no entry. The 65th description and later: none either.
    EXPECT_EQ(p.Entries[5].iPrice, 0);
    EXPECT_EQ(p.Entries[5].szHorn[0], 0);
    // Reset leaves the price tables of skipped entries alone, so this zero also relies on no test
    // here having put a price at entry 5 of this slot.
    EXPECT_EQ(p.Prices[0][5], 0);

    // Without descriptions no entry is made and the current entry stays -1.
    SetVehicleDscCount(0);
    // The slot still holds the entries made above, so the zero price afterwards shows that Reset
    // clears old entries even when it makes no new ones.
    ProfileMgr.Reset(2);
    EXPECT_EQ(ProfileMgr.m_Profiles[2].iCurrentEntry, -1);
    EXPECT_EQ(ProfileMgr.m_Profiles[2].Entries[0].iPrice, 0);
}

// The whole file of a profile, written out by hand from its offsets: the
// int32 version 37, then the 56,732-byte record. Read back, each field comes
// from its own place.
TEST_F(ProfileMgrTest, TheProfileFileByteForByte)
{
    strVehicleDsc* dscs = VehicleDscTable();
    dscs[0].klasa = 1;
    dscs[0].player_can_drive = 1;
    dscs[1].klasa = 4;
    dscs[1].player_can_drive = 1;
    SetVehicleDscCount(2);
    // A reference into the manager's own slot: after the Load further down, the same p shows what
    // was read from the file.
    strProfile& p = ProfileMgr.m_Profiles[2];
    // A reset fills the price tables of the entries it makes and leaves the
    // others as they were (earlier tests used this slot).
    std::memset(p.Prices, 0, sizeof(p.Prices));
    ProfileMgr.Reset(2);
    p.bUsed = 1;
    std::strcpy(p.szName, "Anna");
    p.bOwned[1] = 1;
    p.iColourVariant = 3;
    // The 9 differs from iDsc, which is 1, and the 0.5 below differs from the 0.9 beside it, so
    // swapped fields would show in the file.
    p.Entries[1].iDsc2 = 9;
    p.Entries[1].fFactors[2] = 0.5f;
    ProfileMgr.Select(2);   // counts the owned entries

    // Writes the low byte first by shifting, independent of the encoder under test. Going through
    // unsigned keeps negative values defined: -1 becomes four 0xFF bytes, and 37 becomes 0x25 and
    // three zeros.
    auto i32 = [](int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        return std::string{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    };
    // Copies the float's bit pattern, since a cast would convert the value: 0.5f would become 0.
    auto f32 = [&](float v) {
        uint32_t u = 0;
        std::memcpy(&u, &v, 4);
        return i32(static_cast<int32_t>(u));
    };
    const std::string horn = "sounds\\horn1.wav", start = "sounds\\engine_start01.wav",
                      idle = "sounds\\engine_idle02.wav";
    // Offset in the file (the record's offset + 4) and the bytes there; the
    // rest of the file is zero.
    const std::vector<std::pair<size_t, std::string>> fields = {
        {0, i32(37)},
        {4 + 0, "\x01"},
        {4 + 1, "Anna"},
        {4 + 36, i32(21000)},
        {4 + 40, i32(-1)},
        {4 + 44, i32(1)},
        // Entry 0 (category 1) and entry 1 (category 4), 864 bytes each from 48.
        {4 + 48 + 0, i32(0) + i32(0)},
        {4 + 48 + 8, horn},
        {4 + 48 + 264, start},
        {4 + 48 + 520, idle},
        {4 + 48 + 776, i32(30000) + f32(37500.0f) + f32(0.9f) + f32(0.9f) + f32(1.2f)},
        {4 + 912 + 0, i32(1) + i32(9)},
        {4 + 912 + 8, horn},
        {4 + 912 + 264, start},
        {4 + 912 + 520, idle},
        {4 + 912 + 776, i32(50000) + f32(37500.0f) + f32(0.9f) + f32(0.5f) + f32(1.2f)},
        {4 + 55344 + 1, "\x01"},
        {4 + 55408, i32(64)},
        {4 + 55412, i32(5000) + i32(11000)},    // table A
        {4 + 55668, i32(8000) + i32(17000)},    // B
        {4 + 55924, i32(3500) + i32(8000)},     // C
        {4 + 56180, i32(5500) + i32(13000)},    // D
        {4 + 56436, i32(3000) + i32(6000)},     // E
        {4 + 56692, i32(3)},
    };
    // Entry 1 starts at 48 + 864 = 912, and the price tables lie 256 bytes apart, 64 int32 each.
    // Texts are laid in without a terminator; the zero fill supplies it.
    std::string image(4 + 56732, '\0');
    for (const auto& [at, bytes] : fields)
        image.replace(at, bytes.size(), bytes);

    ProfileMgr.Save(2);
    const std::string file = testsupport::ReadWholeFile(UserFile("2.prf"));
    // Must stop the test on a mismatch, because the std::mismatch below reads the image for as
    // many bytes as the file has.
    ASSERT_EQ(file.size(), image.size());
    for (const auto& [at, bytes] : fields)
        EXPECT_EQ(file.substr(at, bytes.size()), bytes) << "at " << at;
    // Nothing else: the first byte that differs, if any.
    const auto differs = std::mismatch(file.begin(), file.end(), image.begin()).first;
    // Without a difference the position is the file's size; otherwise the failure message gives
    // the offset of the first wrong byte.
    EXPECT_EQ(differs - file.begin(), static_cast<std::ptrdiff_t>(file.size()));

    // Back from the image with the player's word at entry offset 808 set.
    image.replace(4 + 912 + 808, 4, i32(77));
    testsupport::WriteWholeFile(UserFile("2.prf"), image);
    // Reset puts iDsc2 back to 1 and the factor to 0.9, so the 9 and the 0.5 expected below can
    // only come from the file.
    ProfileMgr.Reset(2);
    ProfileMgr.Load(2);
    EXPECT_EQ(p.bUsed, 1);
    EXPECT_STREQ(p.szName, "Anna");
    EXPECT_EQ(p.iValue36, 21000);
    EXPECT_EQ(p.iValue40, -1);
    EXPECT_EQ(p.Entries[1].iDsc, 1);
    EXPECT_EQ(p.Entries[1].iDsc2, 9);
    EXPECT_STREQ(p.Entries[1].szHorn, horn.c_str());
    EXPECT_STREQ(p.Entries[1].szEngineStart, start.c_str());
    EXPECT_STREQ(p.Entries[1].szEngineIdle, idle.c_str());
    EXPECT_EQ(p.Entries[1].iPrice, 50000);
    EXPECT_EQ(p.Entries[1].fFactors[0], 37500.0f);
    EXPECT_EQ(p.Entries[1].fFactors[1], 0.9f);
    EXPECT_EQ(p.Entries[1].fFactors[2], 0.5f);
    EXPECT_EQ(p.Entries[1].fFactors[3], 1.2f);
    int32_t word808 = 0;
    // Reserved begins at entry offset 796, right after the four factors at 780, so the word at 808
    // is its byte 12. It has to survive loading although no named field covers it.
    std::memcpy(&word808, &p.Entries[1].Reserved[808 - 796], 4);
    EXPECT_EQ(word808, 77);
    EXPECT_EQ(p.bOwned[1], 1);
    EXPECT_EQ(p.iCurrentEntry, 64);
    const int32_t prices[PROFILE_PRICE_TABLES][2] = {{5000, 11000}, {8000, 17000}, {3500, 8000}, {5500, 13000},
                                                     {3000, 6000}};
    for (int t = 0; t < PROFILE_PRICE_TABLES; ++t)
        for (int n = 0; n < 2; ++n)
            EXPECT_EQ(p.Prices[t][n], prices[t][n]) << "table " << t << " entry " << n;
    EXPECT_EQ(p.iColourVariant, 3);
}

TEST_F(ProfileMgrTest, SavedProfilesLoadBackAndEmptyOnesLoseTheirFiles)
{
    ProfileMgr.m_Profiles[1].bUsed = 1;
    std::strcpy(ProfileMgr.m_Profiles[1].szName, "Jan");
    ProfileMgr.m_Profiles[1].bOwned[4] = 1;
    ProfileMgr.m_Profiles[1].iCurrentEntry = 4;
    ProfileMgr.Save(1);
    ASSERT_EQ(fs::file_size(UserFile("1.prf")), 4 + PROFILE_RECORD_BYTES);
    // No temporary file may stay beside the finished one after a successful save.
    EXPECT_FALSE(fs::exists(UserFile("1.prf.tmp")));
    ProfileMgr.Reset(1);
    ProfileMgr.Load(1);
    EXPECT_EQ(ProfileMgr.m_Profiles[1].bUsed, 1);
    EXPECT_STREQ(ProfileMgr.m_Profiles[1].szName, "Jan");

    ProfileMgr.Select(1);
    EXPECT_TRUE(ProfileMgr.m_bSelected);
    EXPECT_EQ(ProfileMgr.m_CurrentIndex, 1);
    EXPECT_EQ(ProfileMgr.m_pCurrentEntry, &ProfileMgr.m_Profiles[1].Entries[4]);
    // The test set only the flag bOwned[4]; the count comes from Select, which counts the flags.
    EXPECT_EQ(ProfileMgr.m_Profiles[1].iOwnedCount, 1);
    // Empty slots and slots outside 0..7 select nothing.
    for (int slot : {3, 8, -1}) {
        // Slot 3 is in range but unused, 8 is one past the last and -1 lies below the first. Each
        // must also drop the selection of slot 1 made above.
        ProfileMgr.Select(slot);
        EXPECT_FALSE(ProfileMgr.m_bSelected) << slot;
        EXPECT_EQ(ProfileMgr.m_CurrentIndex, -1) << slot;
    }

    // A file of version 36, one of version 37 cut short, and a game-folder
    // fallback: the first two load empty and their files are gone after the
    // start-up's rewrite; the fallback loads and is written to the user folder.
    testsupport::WriteWholeFile(UserFile("2.prf"), VersionedRecord(36, PROFILE_RECORD_BYTES));
    // One byte short of a full record. The used flag is set in the next line, so an empty slot
    // after loading means the whole record was refused, not that it was read as unused.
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
    // The first digit after "save" is the profile slot and the second tells its saves apart, so
    // "save40.sav" in the other list belongs to slot 4 and must survive.
    const std::vector<std::string> removed = {"5.prf", "save50.sav", "save51.sav"};
    const std::vector<std::string> kept = {"save50.sav.ans", "save50.sav.drt", "save50.sav.nms", "save50.fbm",
                                           "save40.sav"};
    for (const std::string& name : removed) {
        testsupport::WriteWholeFile(UserFile(name), "x");
        // The game folder gets copies too: a profile left there would come back as the fallback at
        // the next load.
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
    // Without the "save" folder the profile file cannot be created, which makes the write fail.
    fs::remove_all(m_User + "/save");
    ProfileMgr.m_Profiles[6].bUsed = 1;
    std::strcpy(ProfileMgr.m_Profiles[6].szName, "Kept");
    // The old log goes first, so the message found below can only come from this Save.
    plat::RemoveFile("!console.txt");
    ProfileMgr.Save(6);
    const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    EXPECT_NE(log.find("Can't write file " + m_User + "\\save\\6.prf\n"), std::string::npos) << log;
    // A failed write leaves the slot in memory as it was, so the player's profile is not lost with
    // it.
    EXPECT_STREQ(ProfileMgr.m_Profiles[6].szName, "Kept");
}

} // namespace
