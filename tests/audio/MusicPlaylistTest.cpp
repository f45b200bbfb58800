// The music play list: the folder scan, the random first track, the volume
// pause and the conditions under which music plays.
#include "audio/MusicPlaylist.h"
#include "audio/SoundMgr.h"
#include "core/base/Random.h"
#include "core/engine/Settings.h"
#include "player/Player.h"
#include "tests/audio/AudioTestSupport.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace audiotest;

// The seed after which the game's generator first gives `value`.
uint32_t SeedGiving(uint32_t value)
{
    // Each step x * (2 - a * x) doubles the number of correct low bits. An odd number is its own
    // inverse mod 8, so the start has 3 correct bits, and 6, 12, 24 and 48 follow: the loop covers
    // all 32. The unsigned overflow does the reduction mod 2^32.
    uint32_t inverse = 214013u;   // of the multiplier, mod 2^32 (Newton's steps)
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    // Solves seed * 214013 + 2531011 = value << 16 for the seed. For the value 7 the generator's
    // next state is 458752, whose upper 16 bits are 7.
    return ((value << 16) - 2531011u) * inverse;
}

class MusicPlaylistTest : public SoundTest {
protected:
    // Opens the device, then meets every condition for music, so that a test only has to break the
    // one it is about: frame 30 is past the start at 22, and 0.65 is above the pause volume of
    // 0.04.
    void SetUp() override
    {
        SoundTest::SetUp();
        MusicPlaylist::Clear();
        MusicPlaylist::s_bPaused = 0;
        Player.m_bJazda = 1;
        MainGame.m_StartupFrames = 30;
        g_Settings.MusicEnabled = 1;
        g_Settings.MusicVolume = 0.65f;
    }
    void TearDown() override
    {
        // One test fixes the seed; releasing it here covers that test even when an assertion ends
        // it early.
        ReleaseFixedRandomSeed();
        Player.m_bJazda = 0;
        MainGame.m_StartupFrames = 0;
        MusicPlaylist::Clear();
        MusicPlaylist::s_bPaused = 0;
        SoundTest::TearDown();
    }
};

TEST_F(MusicPlaylistTest, TheScanLeavesOutDotFilesFoldersAndTheSixtyFourthFile)
{
    MusicPlaylist::Scan();
    ASSERT_EQ(MusicPlaylist::s_Count, 3u);
    EXPECT_STREQ(MusicPlaylist::s_Entries[0], "Music\\track1.ogg");
    EXPECT_STREQ(MusicPlaylist::s_Entries[2], "Music\\track3.ogg");

    namespace fs = std::filesystem;
    const fs::path music = plat::NativePath("Music");
    fs::create_directories(music / "folder.ogg");
    testsupport::WriteWholeFile((music / ".hidden.ogg").string(), "x");
    // With the three tracks already there this makes 64 playable files, x100 to x160, one more
    // than the list takes. The x names sort behind the track names, so the one dropped is known.
    for (int i = 0; i < 61; ++i)
        testsupport::WriteWholeFile((music / ("x" + std::to_string(100 + i) + ".ogg")).string(), "x");
    MusicPlaylist::Scan();
    EXPECT_EQ(MusicPlaylist::s_Count, 63u);
    for (uint32_t i = 0; i < MusicPlaylist::s_Count; ++i) {
        EXPECT_EQ(std::string(MusicPlaylist::s_Entries[i]).find("hidden"), std::string::npos);
        EXPECT_EQ(std::string(MusicPlaylist::s_Entries[i]).find("folder"), std::string::npos);
    }
    // 64 tracks in all: the last in folder order (x160) is left out.
    EXPECT_STREQ(MusicPlaylist::s_Entries[62], "Music\\x159.ogg");
    // The folder is put back to its three tracks, which the first assertion of this test counts on
    // when it runs again in the same folder.
    fs::remove_all(music / "folder.ogg");
    fs::remove(music / ".hidden.ogg");
    for (int i = 0; i < 61; ++i)
        fs::remove(music / ("x" + std::to_string(100 + i) + ".ogg"));
}

TEST_F(MusicPlaylistTest, OneTrackRepeatsAndThreeStartAfterTheRandomEntry)
{
    // A list of one is written by hand, without a scan. The entry after index 0 is then index 0
    // again, so PlayNext repeats the track.
    std::snprintf(MusicPlaylist::s_Entries[0], MUSIC_TRACK_PATH, "%s", "Music\\track2.ogg");
    MusicPlaylist::s_Count = 1;
    MusicPlaylist::Update();
    EXPECT_EQ(MusicPlaylist::s_Index, 0u);
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 1);
    EXPECT_TRUE(Logged("Playing Music\\track2.ogg"));
    MusicPlaylist::PlayNext();
    EXPECT_EQ(MusicPlaylist::s_Index, 0u);

    MusicPlaylist::Scan();
    // The restart mark asks for a random start, and stopping the music leaves Update free to begin
    // a track. The seed is fixed last, so that the first number drawn is the one Update uses.
    MusicPlaylist::s_Index = MUSIC_LIST_RESTART;
    SoundMgr.Music_Stop();
    FixRandomSeed(SeedGiving(7));
    MusicPlaylist::Update();   // 7 mod 3 = 1, and the next entry plays
    EXPECT_EQ(MusicPlaylist::s_Index, 2u);
    EXPECT_TRUE(Logged("Playing Music\\track3.ogg"));
}

TEST_F(MusicPlaylistTest, ALowVolumePausesTheTrackAndARaisedOneResumesIt)
{
    MusicPlaylist::Scan();
    MusicPlaylist::Update();
    ASSERT_EQ(SoundMgr.Music_IsPlaying(), 1);
    CMusicThread* music = SoundMgr.m_pMusicThread;
    g_Settings.MusicVolume = 0.04f;   // the threshold itself still plays
    MusicPlaylist::Update();
    EXPECT_EQ(MusicPlaylist::s_bPaused, 0);
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 1);
    // Just under the threshold, so the comparison must be a strict "less than 0.04".
    g_Settings.MusicVolume = 0.0399f;
    MusicPlaylist::Update();
    EXPECT_EQ(MusicPlaylist::s_bPaused, 1);
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 0);
    // Music_IsPlaying gives 0 during a pause just as at a track's end, so the pause flag has to
    // keep Update from taking the next track.
    MusicPlaylist::Update();   // no new track while paused
    EXPECT_EQ(SoundMgr.m_pMusicThread, music);
    g_Settings.MusicVolume = 0.5f;
    MusicPlaylist::Update();
    EXPECT_EQ(MusicPlaylist::s_bPaused, 0);
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 1);
    EXPECT_EQ(SoundMgr.m_pMusicThread, music);   // the same track goes on
}

TEST_F(MusicPlaylistTest, NothingPlaysBeforeWorldFrameTwentyTwoOrOnFoot)
{
    MusicPlaylist::Scan();
    MainGame.m_StartupFrames = 21;
    MusicPlaylist::Update();
    EXPECT_EQ(SoundMgr.m_pMusicThread, nullptr);
    MainGame.m_StartupFrames = 22;
    MusicPlaylist::Update();
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 1);

    // Getting out stops and deletes the music.
    Player.m_bJazda = 0;
    MusicPlaylist::Update();
    EXPECT_EQ(SoundMgr.m_pMusicThread, nullptr);
    // A second update on foot finds no thread left to delete and must leave things as they are.
    MusicPlaylist::Update();
    EXPECT_EQ(SoundMgr.m_pMusicThread, nullptr);

    // Back in the state that played above, so only the setting can be what keeps the music off.
    Player.m_bJazda = 1;
    g_Settings.MusicEnabled = 0;
    MusicPlaylist::Update();
    EXPECT_EQ(SoundMgr.m_pMusicThread, nullptr);
}

} // namespace
