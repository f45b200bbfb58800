// The music thread on OpenAL Soft's null output: a track plays to its end,
// a starved voice restarts, pause and resume, and the volume mapping.
#include "audio/MusicThread.h"
#include "audio/SoundMgr.h"
#include "platform/sound/Sound.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace audiotest;
using Clock = std::chrono::steady_clock;

using MusicThreadTest = SoundTest;

TEST_F(MusicThreadTest, ATrackPlaysToItsEnd)
{
    const std::string track = OggToneFixture("mono_1500ms.ogg", 1, 44100, 1.5f);
    const auto start = Clock::now();
    SoundMgr.Music_Play(track.c_str());
    ASSERT_NE(SoundMgr.m_pMusicThread, nullptr);
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 1);
    EXPECT_EQ(SoundMgr.m_pMusicThread->m_pBuffer->Channels(), 1);
    // The wait may take 5 s, so a slow machine passes; the lower bound of 1.3 s below catches a
    // track whose queued tail is cut off.
    ASSERT_TRUE(WaitFor([] { return SoundMgr.Music_IsPlaying() == 0; }, 5.0));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GT(seconds, 1.3);
    // The thread object outlives its track: Music_IsPlaying is already 0, yet the pointer stays
    // valid until Music_Delete.
    EXPECT_FALSE(SoundMgr.m_pMusicThread->m_pBuffer->IsPlaying());
    SoundMgr.Music_Delete();
}

TEST_F(MusicThreadTest, AHeldBackRefillRestartsTheVoiceWithoutEndingTheTrack)
{
    SoundMgr.Music_Play(OggToneFixture("stereo_2s.ogg", 2, 44100, 2.0f).c_str());
    CMusicThread* music = SoundMgr.m_pMusicThread;
    ASSERT_NE(music, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        // Longer than the queue holds: the voice runs dry.
        std::lock_guard<std::mutex> hold(music->m_hSemaphore);
        // The refill needs this lock to queue more sound. The queue holds 9,216 frames, 0.209 s at
        // 44,100 Hz, so 400 ms are enough to empty it.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_FALSE(music->m_pBuffer->IsPlaying());
    }
    // Music_IsPlaying speaks for the track, not the voice: a voice that ran dry must not be taken
    // for the end. The lock is free again here, so the refill can restart the voice.
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 1);
    EXPECT_TRUE(WaitFor([music] { return music->m_pBuffer->IsPlaying(); }, 0.5));
    EXPECT_TRUE(WaitFor([] { return SoundMgr.Music_IsPlaying() == 0; }, 5.0));
}

TEST_F(MusicThreadTest, PauseResumeAndStop)
{
    SoundMgr.Music_Play("Music\\track1.ogg");
    CMusicThread* music = SoundMgr.m_pMusicThread;
    ASSERT_NE(music, nullptr);
    SoundMgr.Music_Pause();
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 0);
    // Longer than the 0.209 s queue, so a refill that ignored the pause would have had time to
    // show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(music->m_pBuffer->IsPlaying());   // the refill does not restart a paused voice
    SoundMgr.Music_Resume();
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 1);
    // Checked without a wait: Music_Resume itself has to start the voice, not a later refill.
    EXPECT_TRUE(music->m_pBuffer->IsPlaying());
    SoundMgr.Music_Stop();
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 0);
    SoundMgr.Music_Delete();
    EXPECT_EQ(SoundMgr.m_pMusicThread, nullptr);
    SoundMgr.Music_Pause();   // no thread: nothing
    SoundMgr.Music_Resume();
    SoundMgr.Music_Stop();
}

TEST_F(MusicThreadTest, VolumeSettingMapsOnceToTheVoice)
{
    SoundMgr.Music_Play("Music\\track2.ogg");
    ASSERT_NE(SoundMgr.m_pMusicThread, nullptr);
    const struct {
        float setting;
        int32_t hundredths;
    } cases[] = {{0.65f, -510}, {0.05f, -2635}, {0.0499f, -10000}, {1.0f, 0}};
    for (const auto& c : cases) {
        // Setting the field alone changes nothing that is heard; Music_SetVolume carries it to the
        // voice.
        SoundMgr.m_fMusicVolume = c.setting;
        SoundMgr.Music_SetVolume();
        EXPECT_EQ(SoundMgr.m_pMusicThread->BufferVolume(), c.hundredths) << c.setting;
    }
    // The fourth root of 0.65, the step before the conversion to hundredths.
    EXPECT_NEAR(MusicThreadVolume(0.65f), 0.8979, 1e-4);
    // The music's ring: 9,216 sample frames (0.209 s at 44,100 Hz), in
    // queue buffers.
    EXPECT_EQ(MUSIC_QUEUE_BUFFERS * MUSIC_BUFFER_FRAMES, 9216);
}

TEST_F(MusicThreadTest, AMissingOrBrokenTrackLeavesNoThread)
{
    SoundMgr.Music_Play("Music\\missing.ogg");
    EXPECT_EQ(SoundMgr.m_pMusicThread, nullptr);
    EXPECT_TRUE(Logged("ERROR in CSoundMgr::Music_Play(): Music file doesn't exist!"));
    EXPECT_TRUE(Logged("Music File: Music\\missing.ogg"));
    // This file exists but holds no Ogg page, so it passes the check for a missing file and fails
    // in loading, with the other message.
    const std::string broken = Fixture("broken.ogg", std::vector<uint8_t>(5000, 7));
    SoundMgr.Music_Play(broken.c_str());
    EXPECT_EQ(SoundMgr.m_pMusicThread, nullptr);
    EXPECT_TRUE(Logged("ERROR in CSoundMgr::Music_Play(): loading failed..."));
    EXPECT_EQ(SoundMgr.Music_IsPlaying(), 0);
}

} // namespace
