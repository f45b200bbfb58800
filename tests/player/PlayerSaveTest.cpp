// The player's section of a saved game: its size and order, the round trip
// on foot and driving (back on foot beside the vehicle, 2 higher and 2 back),
// the reserved byte's old line, names too long for their fields and short
// files refused.
#include "tests/player/PlayerTestSupport.h"

#include "core/base/SaveStream.h"

#include <cstdint>
#include <vector>

namespace {

using namespace playertest;

// The bytes the section wrote.
std::vector<uint8_t> Saved()
{
    FILE* file = std::tmpfile();
    EXPECT_TRUE(file);
    if (!file)
        return {};
    EXPECT_TRUE(Player.Save(file));
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// Loads the bytes into the player; the load's answer.
bool LoadBytes(const std::vector<uint8_t>& bytes)
{
    FILE* file = std::tmpfile();
    EXPECT_TRUE(file);
    if (!file)
        return false;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    const bool ok = Player.Load(file);
    std::fclose(file);
    return ok;
}

void PutI32(std::vector<uint8_t>* bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

class PlayerSave : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        AddGround(100.0f);
        EnterWorld();
    }

    // The section of a player driving the sample tractor at (10, 1, 10);
    // afterwards he is on foot again, the tractor standing there.
    std::vector<uint8_t> SavedWhileDriving(HOBJECT* tractor)
    {
        *tractor = AddSampleTractor({10.0f, 0.05f, 10.0f});
        EXPECT_TRUE(*tractor && (*tractor)->hTruck);
        const HOBJECT hero = Player.m_hObject;
        Player.m_hObject = *tractor;
        Player.m_bJazda = 1;
        Player.m_vPosition = vm::Float3{10.0f, 1.0f, 10.0f};
        std::vector<uint8_t> bytes = Saved();
        Player.m_hObject = hero;
        Player.m_bJazda = 0;
        return bytes;
    }
};

// On foot: 473 bytes with "hero" and empty names; everything the walking,
// path, camera and radius keep comes back, and the game state with it.
TEST_F(PlayerSave, OnFootTheSectionRoundTrips)
{
    for (int i = 0; i < PLAYER_STATISTICS; ++i)
        Player.m_fStatistics[i] = 3.0f * i;
    Player.m_vPosition = vm::Float3{3.0f, 0.5f, -7.0f};
    Player.m_bCrouched = 1;
    Player.m_bRunning = 1;
    Player.m_bReserved1[0] = 7;
    Player.m_bReserved2[1] = 9;
    Player.m_fCameraSmoothing = 0.35f;
    Player.m_bMovementRadius = 1;
    Player.m_fMovementRadius = 12.5f;
    Player.m_vMovementCentre = vm::Float3{1.0f, 2.0f, 3.0f};
    Player.m_bPathMove = 1;
    Player.m_iPathPhase = 1;
    Player.m_dPathLength = 40.0;
    Player.m_dPathDistance = 12.25;
    Player.m_dTotalTime = 99.5;
    Player.m_fEyeHeight = 0.3f;
    Player.m_vWalkVector = vm::Float3{0.01f, 0.0f, 0.02f};
    SetOrientationEuler(&Player.m_LookOrientation, 0.7f, 0.1f, 0.0f);
    g_GameState.Money = 123456;
    g_GameState.ManualGears = 4;
    g_GameState.Cvt = 1;

    const std::vector<uint8_t> bytes = Saved();
    ASSERT_EQ(bytes.size(), 473u);
    // The hero's name after the statistics, the flag and the time in vehicle.
    EXPECT_EQ(bytes[49], 4);
    EXPECT_EQ(std::string(bytes.begin() + 53, bytes.begin() + 57), "hero");
    EXPECT_TRUE(Logged("Mesh na ktorym jade: hero"));

    const strOrientation look = Player.m_LookOrientation;
    HOBJECT hero = Player.m_hObject;
    ResetPlayer();
    g_GameState = strGameState{};
    ASSERT_TRUE(LoadBytes(bytes));
    for (int i = 0; i < PLAYER_STATISTICS; ++i)
        EXPECT_FLOAT_EQ(Player.m_fStatistics[i], 3.0f * i);
    EXPECT_LT(Distance3(Player.m_vPosition, {3.0f, 0.5f, -7.0f}), 1e-6f);
    EXPECT_EQ(Player.m_bCrouched, 1);
    EXPECT_EQ(Player.m_bRunning, 1);
    EXPECT_EQ(Player.m_bReserved1[0], 7);
    EXPECT_EQ(Player.m_bReserved2[1], 9);
    EXPECT_FLOAT_EQ(Player.m_fCameraSmoothing, 0.35f);
    EXPECT_EQ(Player.m_bMovementRadius, 1);
    EXPECT_FLOAT_EQ(Player.m_fMovementRadius, 12.5f);
    EXPECT_FLOAT_EQ(Player.m_vMovementCentre.z, 3.0f);
    EXPECT_EQ(Player.m_bPathMove, 1);
    EXPECT_EQ(Player.m_iPathPhase, 1);
    EXPECT_DOUBLE_EQ(Player.m_dPathLength, 40.0);
    EXPECT_DOUBLE_EQ(Player.m_dPathDistance, 12.25);
    EXPECT_DOUBLE_EQ(Player.m_dTotalTime, 99.5);
    EXPECT_FLOAT_EQ(Player.m_fEyeHeight, 0.3f);
    EXPECT_FLOAT_EQ(Player.m_vWalkVector.z, 0.02f);
    EXPECT_NEAR(Player.m_LookOrientation.vForward.x, look.vForward.x, 1e-6f);
    EXPECT_EQ(Player.m_hVehicleToGetInto, nullptr);
    EXPECT_EQ(g_GameState.Money, 123456);
    EXPECT_EQ(g_GameState.ManualGears, 4);
    EXPECT_EQ(g_GameState.Cvt, 1);
    EXPECT_TRUE(Logged("CPlayer::Load"));
    EXPECT_TRUE(Logged("exit CPlayer::Load, !m_bJazda"));
    // Saved again, the same bytes.
    Player.m_hObject = hero;
    const std::vector<uint8_t> again = Saved();
    ASSERT_EQ(again.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(again[i], bytes[i]) << "byte " << i;
}

// Saved while driving, the player comes back on foot 2 higher and 2 back in
// z with the vehicle to get into; a name that no longer matches only logs.
TEST_F(PlayerSave, SavedWhileDrivingTheVehicleIsFoundAgain)
{
    HOBJECT tractor = nullptr;
    const std::vector<uint8_t> bytes = SavedWhileDriving(&tractor);
    ASSERT_TRUE(tractor && tractor->hTruck);
    EXPECT_EQ(bytes.size(), 473u - 4u + std::strlen("tractor01"));
    EXPECT_TRUE(Logged("Mesh na ktorym jade: tractor01"));

    struct Case {
        const char* name;    // the tractor's name when loading
        bool found;
    };
    for (const Case c : {Case{"tractor01", true}, Case{"tractor02", false}}) {
        std::snprintf(tractor->szName, sizeof(tractor->szName), "%s", c.name);
        plat::RemoveFile("!console.txt");
        Player.m_vPosition = vm::Float3{};
        ASSERT_TRUE(LoadBytes(bytes));
        EXPECT_EQ(Player.m_hVehicleToGetInto, c.found ? tractor : nullptr) << c.name;
        EXPECT_LT(Distance3(Player.m_vPosition, {10.0f, 3.0f, 8.0f}), 1e-5f);
        EXPECT_EQ(Player.m_bJazda, 0);
        EXPECT_TRUE(Logged("Ustawiam wsiadz na tractor01"));
        EXPECT_EQ(Logged("Jest taki - odnaleziono."), c.found);
        EXPECT_EQ(Logged(std::string("Jest to hTruck: ") + tractor->hTruck->szName), c.found);
        EXPECT_EQ(Logged("Nie odnaleziono takiego."), !c.found);
        EXPECT_TRUE(Logged("exit CPlayer::Load, !m_bJazda"));
    }
}

// A non-zero reserved byte is followed by one text line and 4 bytes, which
// the reader skips.
TEST_F(PlayerSave, TheReservedBytesOldLineIsSkipped)
{
    Player.m_fCameraSmoothing = 0.25f;
    std::vector<uint8_t> bytes = Saved();
    const size_t reserved = 57;   // after "hero"
    ASSERT_EQ(bytes[reserved], 0);
    bytes[reserved] = 1;
    const std::string extra = "an old line\r\n";
    std::vector<uint8_t> patched(bytes.begin(), bytes.begin() + reserved + 1);
    patched.insert(patched.end(), extra.begin(), extra.end());
    patched.insert(patched.end(), {0xAA, 0xBB, 0xCC, 0xDD});
    patched.insert(patched.end(), bytes.begin() + reserved + 1, bytes.end());
    Player.m_fCameraSmoothing = 0.0f;
    ASSERT_TRUE(LoadBytes(patched));
    EXPECT_FLOAT_EQ(Player.m_fCameraSmoothing, 0.25f);
}

// A name longer than its field (vehicle, object and path 63 characters,
// socket 66) or a file cut short stops the load; names that fit load.
TEST_F(PlayerSave, NamesTooLongForTheirFieldsAndShortFilesAreRefused)
{
    struct Case {
        const char* field;
        size_t length;
        bool loads;
    };
    for (const Case c : {Case{"vehicle", 63, true}, Case{"vehicle", 64, false}, Case{"object", 63, true},
                         Case{"object", 64, false}, Case{"socket", 66, true}, Case{"socket", 67, false},
                         Case{"path", 63, true}, Case{"path", 64, false}}) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.length);
        // Build the section with empty names, then put the long one in.
        const std::vector<uint8_t> base = Saved();
        // Offsets of the strings in a section with "hero" and empty names.
        size_t at = 0;
        size_t oldLength = 0;
        if (std::strcmp(c.field, "vehicle") == 0) {
            at = 49;
            oldLength = 4;
        } else if (std::strcmp(c.field, "object") == 0) {
            at = 59;
        } else if (std::strcmp(c.field, "socket") == 0) {
            at = 63;
        } else {
            at = 93;
        }
        std::vector<uint8_t> bytes(base.begin(), base.begin() + at);
        bytes.resize(at + 4);
        PutI32(&bytes, at, static_cast<int32_t>(c.length));
        bytes.insert(bytes.end(), c.length, 'n');
        bytes.insert(bytes.end(), base.begin() + at + 4 + oldLength, base.end());
        g_GameState.Money = 1;
        EXPECT_EQ(LoadBytes(bytes), c.loads);
        // A refused section never reaches the game state at its end.
        EXPECT_EQ(g_GameState.Money, c.loads ? strGameState{}.Money : 1);
        g_GameState = strGameState{};
    }
    const std::vector<uint8_t> whole = Saved();
    for (size_t cut : {size_t{0}, size_t{30}, size_t{200}, whole.size() - 1}) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + cut);
        EXPECT_FALSE(LoadBytes(bytes)) << cut;
    }
}

// A game restored while driving: the player comes back on foot beside the
// vehicle and is in it again within the first 40 frames.
TEST_F(PlayerSave, ARestoredGameSeatsThePlayerInTheSavedVehicle)
{
    HOBJECT tractor = nullptr;
    const std::vector<uint8_t> bytes = SavedWhileDriving(&tractor);
    ASSERT_TRUE(tractor && tractor->hTruck);

    SaveMgr.m_bWorldFromSave = 1;
    SaveMgr.m_FramesSinceLoad = 0;
    ASSERT_TRUE(LoadBytes(bytes));
    EXPECT_TRUE(Logged("Jest taki - odnaleziono."));
    int frames = 0;
    for (; frames < 40 && !Player.m_bJazda; ++frames) {
        RunFrames(1);
        ++SaveMgr.m_FramesSinceLoad;
    }
    EXPECT_EQ(Player.m_bJazda, 1) << frames;
    EXPECT_EQ(Player.m_hObject, tractor);
    SaveMgr.m_bWorldFromSave = 0;
    SaveMgr.m_FramesSinceLoad = 0;
}

} // namespace
