// The player's section of a saved game: its size and order, the round trip
// on foot and driving (back on foot beside the vehicle, 2 higher and 2 back),
// the reserved byte's old line, names too long for their fields and short
// files refused.
#include "tests/player/PlayerTestSupport.h"

#include "core/base/SaveStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    EXPECT_LT(vm::Distance(Player.m_vPosition, {3.0f, 0.5f, -7.0f}), 1e-6f);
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

// The section's bytes written out by hand, item by item in the section's
// order, little-endian: what the writer must produce, and what the reader
// must put into each field.
class Image {
public:
    void Byte(uint8_t b) { m_Bytes.push_back(b); }
    void I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        I32(static_cast<int32_t>(bits));
    }
    void Vec(vm::Float3 v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Str(const char* text)
    {
        I32(static_cast<int32_t>(std::strlen(text)));
        for (const char* c = text; *c; ++c)
            Byte(static_cast<uint8_t>(*c));
    }
    std::vector<uint8_t> m_Bytes;
};

TEST_F(PlayerSave, TheSectionIsWrittenAndReadAtItsOffsets)
{
    CPlayer& p = Player;
    for (int i = 0; i < PLAYER_STATISTICS; ++i)
        p.m_fStatistics[i] = 1.5f * static_cast<float>(i + 1);
    p.m_fTimeInVehicle = 2.5f;
    p.m_bMovingOnObject = 1;
    std::snprintf(p.m_szMovingObjectName, sizeof(p.m_szMovingObjectName), "cart");
    std::snprintf(p.m_szMovingSocketName, sizeof(p.m_szMovingSocketName), "seat");
    p.m_fCameraSmoothing = 0.35f;
    p.m_bMovementRadius = 1;
    p.m_fMovementRadius = 12.5f;
    p.m_vMovementCentre = vm::Float3{1.0f, 2.0f, 3.0f};
    p.m_bPathMove = 1;
    p.m_iPathPhase = 1;
    std::snprintf(p.m_szPathName, sizeof(p.m_szPathName), "path01");
    p.m_dPathLength = 40.0;
    p.m_dPathDistance = 12.25;
    // Item 18 in order; the reserved bytes (3rd, 7th, 18th, 19th) go as they are.
    const uint8_t flags[20] = {1, 0, 7, 1, 0, 1, 9, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 5, 6, 1};
    uint8_t* const fields[20] = {&p.m_bUseKeyLatch,    &p.m_bRunning,        &p.m_bReserved1[0], &p.m_bDirectionKeyLatch,
                                 &p.m_bWorldEntered,   &p.m_bPlaced,         &p.m_bReserved1[1], &p.m_bStrafingLeft,
                                 &p.m_bMoving,         &p.m_bStrafingRight,  &p.m_bMovingBackward, &p.m_bCrouched,
                                 &p.m_bJumping,        &p.m_bMovementPressed, &p.m_bOnGround,   &p.m_bFoot,
                                 &p.m_bOnGroundBefore, &p.m_bReserved2[0],   &p.m_bReserved2[1], &p.m_bSkipWalk};
    for (int i = 0; i < 20; ++i)
        *fields[i] = flags[i];
    p.m_dTotalTime = 99.5;
    float* const floats[8] = {&p.m_fHeadBobPhase, &p.m_fStepTimer,       &p.m_fJumpSoundTimer, &p.m_fLookDistance,
                              &p.m_fWalkSpeedLimit, &p.m_fFallStartHeight, &p.m_fEyeHeight,     &p.m_fSideLean};
    for (int i = 0; i < 8; ++i)
        *floats[i] = 0.125f * static_cast<float>(i + 1);
    SetOrientationEuler(&p.m_LookOrientation, 0.7f, 0.1f, 0.0f);
    vm::Float3* const vectors[9] = {&p.m_vHalfExtents,          &p.m_vPrevForward, &p.m_vLookPoint,
                                    &p.m_vPreviousPosition,     &p.m_vGroundObjectPosition, &p.m_vPosition,
                                    &p.m_vGroundObjectMovement, &p.m_vPrevRight,   &p.m_vWalkVector};
    for (int i = 0; i < 9; ++i)
        *vectors[i] = vm::Float3{static_cast<float>(i) + 0.25f, -static_cast<float>(i), 10.0f * static_cast<float>(i)};
    g_GameState = strGameState{};
    g_GameState.SpeedRange = 3;
    g_GameState.Cvt = 1;
    g_GameState.ManualGears = 4;
    g_GameState.Money = 123456;

    Image image;
    for (int i = 0; i < 11; ++i)                  // 1: statistics
        image.F32(1.5f * static_cast<float>(i + 1));
    image.Byte(0);                                // 2: driving
    image.F32(2.5f);                              // 3: time in vehicle
    image.Str("hero");                            // 4
    image.Byte(0);                                // 5: reserved
    image.Byte(1);                                // 6: moving on object
    image.Str("cart");                            // 7
    image.Str("seat");                            // 8
    image.F32(0.35f);                             // 9: camera smoothing
    image.Byte(1);                                // 10: radius on
    image.F32(12.5f);                             // 11
    image.Vec({1.0f, 2.0f, 3.0f});                // 12: centre
    image.Byte(1);                                // 13: path move
    image.I32(1);                                 // 14: path phase
    image.Str("path01");                          // 15
    image.F32(40.0f);                             // 16: path length
    image.F32(12.25f);                            // 17: path distance
    for (const uint8_t b : flags)                 // 18
        image.Byte(b);
    image.F32(99.5f);                             // 19: total time
    for (int i = 0; i < 8; ++i)                   // 20-27: head bob .. side lean
        image.F32(0.125f * static_cast<float>(i + 1));
    image.I32(0);                                 // 28
    const strOrientation& look = p.m_LookOrientation;   // 29: quaternion, matrix, three axes
    for (const float q : {look.qRotation.x, look.qRotation.y, look.qRotation.z, look.qRotation.w})
        image.F32(q);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            image.F32(look.mRotationCopy.m[row][col]);
    image.Vec(look.vForward);
    image.Vec(look.vRight);
    image.Vec(look.vUp);
    for (int i = 0; i < 9; ++i)                   // 30-38
        image.Vec({static_cast<float>(i) + 0.25f, -static_cast<float>(i), 10.0f * static_cast<float>(i)});
    // 39: the game state, 84 bytes: speed range at 0, CVT byte at 5, gear
    // count at 8, the three handling options at 44, 48 and 52, money at 60.
    const size_t state = image.m_Bytes.size();
    image.m_Bytes.resize(state + 84, 0);
    Image fields39;
    fields39.I32(3);
    std::copy(fields39.m_Bytes.begin(), fields39.m_Bytes.end(), image.m_Bytes.begin() + state);
    image.m_Bytes[state + 5] = 1;
    image.m_Bytes[state + 8] = 4;
    for (const size_t at : {size_t{44}, size_t{48}, size_t{52}}) {
        Image half;
        half.F32(0.5f);
        std::copy(half.m_Bytes.begin(), half.m_Bytes.end(), image.m_Bytes.begin() + state + at);
    }
    Image money;
    money.I32(123456);
    std::copy(money.m_Bytes.begin(), money.m_Bytes.end(), image.m_Bytes.begin() + state + 60);

    const std::vector<uint8_t> written = Saved();
    ASSERT_EQ(written.size(), image.m_Bytes.size());
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i], image.m_Bytes[i]) << "byte " << i;

    // Read back from the hand-made image: every item lands in its field.
    const strOrientation savedLook = p.m_LookOrientation;
    const HOBJECT hero = p.m_hObject;
    ResetPlayer();
    g_GameState = strGameState{};
    ASSERT_TRUE(LoadBytes(image.m_Bytes));
    for (int i = 0; i < PLAYER_STATISTICS; ++i)
        EXPECT_EQ(Player.m_fStatistics[i], 1.5f * static_cast<float>(i + 1)) << i;
    EXPECT_EQ(Player.m_fTimeInVehicle, 0.0f);   // not read back
    EXPECT_EQ(Player.m_bMovingOnObject, 1);
    EXPECT_STREQ(Player.m_szMovingObjectName, "cart");
    EXPECT_STREQ(Player.m_szMovingSocketName, "seat");
    EXPECT_EQ(Player.m_fCameraSmoothing, 0.35f);
    EXPECT_EQ(Player.m_bMovementRadius, 1);
    EXPECT_EQ(Player.m_fMovementRadius, 12.5f);
    EXPECT_EQ(Player.m_vMovementCentre.x, 1.0f);
    EXPECT_EQ(Player.m_vMovementCentre.z, 3.0f);
    EXPECT_EQ(Player.m_bPathMove, 1);
    EXPECT_EQ(Player.m_iPathPhase, 1);
    EXPECT_STREQ(Player.m_szPathName, "path01");
    EXPECT_EQ(Player.m_dPathLength, 40.0);
    EXPECT_EQ(Player.m_dPathDistance, 12.25);
    uint8_t* const loadedFlags[20] = {
        &Player.m_bUseKeyLatch,    &Player.m_bRunning,        &Player.m_bReserved1[0],  &Player.m_bDirectionKeyLatch,
        &Player.m_bWorldEntered,   &Player.m_bPlaced,         &Player.m_bReserved1[1],  &Player.m_bStrafingLeft,
        &Player.m_bMoving,         &Player.m_bStrafingRight,  &Player.m_bMovingBackward, &Player.m_bCrouched,
        &Player.m_bJumping,        &Player.m_bMovementPressed, &Player.m_bOnGround,      &Player.m_bFoot,
        &Player.m_bOnGroundBefore, &Player.m_bReserved2[0],   &Player.m_bReserved2[1],  &Player.m_bSkipWalk};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(*loadedFlags[i], flags[i]) << "flag " << i;
    EXPECT_EQ(Player.m_dTotalTime, 99.5);
    const float* const loadedFloats[8] = {&Player.m_fHeadBobPhase,   &Player.m_fStepTimer,
                                          &Player.m_fJumpSoundTimer, &Player.m_fLookDistance,
                                          &Player.m_fWalkSpeedLimit, &Player.m_fFallStartHeight,
                                          &Player.m_fEyeHeight,      &Player.m_fSideLean};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(*loadedFloats[i], 0.125f * static_cast<float>(i + 1)) << "float " << i;
    EXPECT_EQ(Player.m_LookOrientation.vForward.x, savedLook.vForward.x);
    EXPECT_EQ(Player.m_LookOrientation.qRotation.w, savedLook.qRotation.w);
    const vm::Float3* const loadedVectors[9] = {
        &Player.m_vHalfExtents,          &Player.m_vPrevForward, &Player.m_vLookPoint,
        &Player.m_vPreviousPosition,     &Player.m_vGroundObjectPosition, &Player.m_vPosition,
        &Player.m_vGroundObjectMovement, &Player.m_vPrevRight,   &Player.m_vWalkVector};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(loadedVectors[i]->x, static_cast<float>(i) + 0.25f) << "vector " << i;
        EXPECT_EQ(loadedVectors[i]->y, -static_cast<float>(i)) << "vector " << i;
        EXPECT_EQ(loadedVectors[i]->z, 10.0f * static_cast<float>(i)) << "vector " << i;
    }
    EXPECT_EQ(g_GameState.SpeedRange, 3);
    EXPECT_EQ(g_GameState.Cvt, 1);
    EXPECT_EQ(g_GameState.ManualGears, 4);
    EXPECT_EQ(g_GameState.Money, 123456);
    Player.m_hObject = hero;
    Player.m_bMovingOnObject = 0;
    Physics.m_bPlayerHidden = 0;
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
        EXPECT_LT(vm::Distance(Player.m_vPosition, {10.0f, 3.0f, 8.0f}), 1e-5f);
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
