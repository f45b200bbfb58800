// The sound manager on OpenAL Soft's null output: volume curve, distance
// volume, refused formats, frequency control, the voice limit, one-shots and
// null handles.
#include "audio/SoundCache.h"
#include "audio/SoundMgr.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Settings.h"
#include "platform/sound/Sound.h"
#include "tests/audio/AudioTestSupport.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

namespace {

using namespace audiotest;

// Plays real voices through the global SoundMgr and reads back what arrives at each voice's
// buffer: volume in hundredths of a decibel, output gain, pitch and playing state. The curve and
// the distance gain are plain functions, so their test needs no fixture. The other tests share
// SoundMgr, MainGame and g_Settings. The fixture therefore starts each one at world frame 100,
// where distance gains are audible, and puts the frame counter, console target and sound switch
// back before the base class shuts down.
class SoundMgrTest : public SoundTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown, so the settings are changed and
        // put back while its set-up is in force.
        SoundTest::SetUp();
        MainGame.m_StartupFrames = 100;
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT has ended a test early, so the globals are put back
        // here and not at the end of each test. The last test, for one, leaves the sound setting
        // at 0.
        MainGame.m_StartupFrames = 0;
        ConsoleSetTarget(EConsoleTarget::WideScreen, 0.0f);
        g_Settings.sound = 1;
        SoundTest::TearDown();
    }
};

TEST(SoundVolume, CurveAndDistanceGain)
{
    // The curve is straight between the points 1, 0.5, 0.25, 0.125 and 0, and input outside 0 to 1
    // is clamped to the nearer end. For example 0.375 lies midway between 0.25 (-4500) and 0.5
    // (-2000), which gives -3250.
    const struct {
        float volume;
        int32_t hundredths;
    } curve[] = {{1.0f, 0},      {0.5f, -2000},     {0.25f, -4500},     {0.125f, -7000},
                 {0.0f, -10000}, {2.0f, 0},         {-1.0f, -10000},
                 // Halfway along each piece: 10, 32.5, 57.5 and 85 dB down.
                 {0.75f, -1000}, {0.375f, -3250},   {0.1875f, -5750},   {0.0625f, -8500}};
    for (const auto& c : curve)
        EXPECT_EQ(SoundVolumeCurve(c.volume), c.hundredths) << c.volume;

    // The rows for ordinary sounds fit 1 - (distance / range)²: 4 of 40 gives 0.99, and 38 of 40
    // gives 0.0975, which falls under the cut. At half the range that would be 0.75, so the 0.77
    // expected of a voice shows that voices follow a curve of their own. The last row has distance
    // 0, so its silence can come from the frame number alone.
    const struct {
        float distance, range;
        bool voice, wide;
        uint32_t frame;
        float gain;
    } gains[] = {
        {40.0f, 40.0f, false, false, 21, 0.0f},   // at the range's edge
        {4.0f, 40.0f, false, false, 21, 0.99f},   // 10 % of the range
        {20.0f, 40.0f, true, false, 21, 0.77f},   // a voice at half the range
        {0.0f, 40.0f, false, false, 21, 1.0f},
        {38.0f, 40.0f, false, false, 21, 0.0f},   // below 0.1: cut
        {39.0f, 40.0f, true, true, 21, 0.95f},    // a voice under the wide-screen camera
        {0.0f, 40.0f, false, false, 20, 0.0f},    // before world frame 21 nothing is heard
    };
    for (const auto& c : gains)
        EXPECT_NEAR(SoundDistanceGain(c.distance, c.range, c.voice, c.wide, c.frame), c.gain, 1e-5f) << c.distance;
}

TEST_F(SoundMgrTest, VolumesReachTheVoiceThroughTheMasterAndTheDistance)
{
    // A 2D sound has no distance gain, so what the buffer shows comes from the sound's own volume
    // and the master. Volume 0.5 is -20 dB, and 10^(-20/20) is a gain of 0.1.
    HSOUND sound = SoundMgr.NewSound("sounds\\special\\menu.wav", SOUNDFLAGS_2D);
    ASSERT_NE(sound, nullptr);
    SoundMgr.SetSoundVolume(sound, 0.5f);
    EXPECT_EQ(sound->pBuffer->Volume(), -2000);
    EXPECT_NEAR(sound->pBuffer->OutputGain(), 0.1f, 1e-4f);
    SoundMgr.SetSoundVolume(sound, 0.0f);
    // The curve ends at -100 dB, which as a plain gain would still be 0.00001. The exact
    // comparison shows that the voice treats the bottom of the curve as off.
    EXPECT_EQ(sound->pBuffer->OutputGain(), 0.0f);   // exactly silent

    // "SoundVolume" 0.25: the master is 0.5, so full volume plays at -20 dB.
    SoundMgr.SetSoundVolume(sound, 1.0f);
    // No Update follows, so the master has to reach sounds that already exist at once: 1.0 times
    // 0.5 is 0.5, which the curve turns into -2000.
    SoundMgr.SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(SoundMgr.m_fMasterVolume, 0.5f);
    EXPECT_EQ(sound->pBuffer->Volume(), -2000);
    // The checks on the 3D sound below compare with the bare curve, so the master must be back at
    // full.
    SoundMgr.SetMasterVolume(1.0f);

    // A 3D sound's volume is its distance gain from the listener.
    const vm::Float3 listener{10.0f, 0.0f, 0.0f};
    // The listener is placed before the sound starts, because the first volume is worked out at
    // the start: from 10 to 14 is a distance of 4, a tenth of the range of 40, hence 0.99.
    SoundMgr.SetListenerPosition(&listener);
    SoundMgr.CommitListener();
    const vm::Float3 place{14.0f, 0.0f, 0.0f};
    HSOUND hum = SoundMgr.StartSound3D(&place, "sounds\\hum.wav", 40.0f, 1, 0);
    ASSERT_NE(hum, nullptr);
    EXPECT_NEAR(hum->fVolume, 0.99f, 1e-5f);
    EXPECT_EQ(hum->pBuffer->Volume(), SoundVolumeCurve(0.99f));
    EXPECT_TRUE(SoundMgr.IsSoundPlaying(hum));
    // Frame 20 is the last silent one. Nothing has moved, so the drop to 0 shows that Update works
    // the gain out again for sounds already playing.
    MainGame.m_StartupFrames = 20;
    SoundMgr.Update();
    EXPECT_EQ(hum->fVolume, 0.0f);

    // Beyond its range a 3D sound is muted by the voice too.
    MainGame.m_StartupFrames = 21;
    // From the listener at 10 to this place is 90, more than twice the range. Volume 1 is then set
    // by hand and no Update runs, so the zero output gain must come from the voice and not from
    // fVolume.
    const vm::Float3 far{100.0f, 0.0f, 0.0f};
    SoundMgr.SetSoundPosition(&far, hum);
    SoundMgr.SetSoundVolume(hum, 1.0f);
    EXPECT_EQ(hum->pBuffer->OutputGain(), 0.0f);

    // A range below 1 is raised to 1, which also keeps the division by the range away from zero.
    SoundMgr.SetSoundRange(hum, 0.5f);
    EXPECT_EQ(hum->fRange, 1.0f);
}

// A 3D sound as made: range 40, volume 1, not playing; a path with
// "voices" in it (any case) is a voice.
TEST_F(SoundMgrTest, AThreeDSoundStartsAtRangeFortyAndVoicesAreKnownByTheirPath)
{
    // The capital V tests the match without regard to case. The table below keeps a pointer into
    // this string, so the string has to outlive the loop.
    const std::string voice = ToneFixture("Voices_hello.wav", 1, 22050, 0.1f);
    const struct {
        const char* file;
        uint8_t voice;
    } cases[] = {{"sounds\\hum.wav", 0}, {voice.c_str(), 1}};
    for (const auto& c : cases) {
        HSOUND sound = SoundMgr.CreateSound3D(c.file, 0);
        ASSERT_NE(sound, nullptr) << c.file;
        EXPECT_EQ(sound->fRange, 40.0f) << c.file;
        EXPECT_EQ(sound->fVolume, 1.0f) << c.file;
        EXPECT_EQ(sound->b3D, 1) << c.file;
        EXPECT_EQ(sound->bVoice, c.voice) << c.file;
        EXPECT_EQ(sound->bAutoDelete, 0) << c.file;
        EXPECT_FALSE(SoundMgr.IsSoundPlaying(sound)) << c.file;
        SoundMgr.DeleteSound(sound);
    }
}

TEST_F(SoundMgrTest, StereoThreeDAndUnplayableFormatsAreRefusedWithTheirLines)
{
    // The second argument is the channel count. The same file is refused as a 3D sound and
    // accepted as a 2D one, so the refusal depends on how the sound is used and not on the file
    // itself.
    const std::string stereo = ToneFixture("stereo.wav", 2, 22050, 0.1f);
    EXPECT_EQ(SoundMgr.CreateSound3D(stereo.c_str(), 0), nullptr);
    EXPECT_TRUE(Logged("CreateSoundBuffer() failed..."));
    EXPECT_TRUE(Logged("DSERR_BADFORMAT"));
    EXPECT_TRUE(Logged("---> 3D Sound has to be mono!"));
    EXPECT_TRUE(Logged("Failed to create Sound3D " + stereo));
    HSOUND flat = SoundMgr.NewSound(stereo.c_str(), SOUNDFLAGS_2D);   // as a 2D sound it plays
    EXPECT_NE(flat, nullptr);
    SoundMgr.DeleteSound(flat);

    // The data chunk is well formed in every file, which leaves the format as the reason for a
    // refusal.
    const std::vector<uint8_t> data(64, 0);
    // The last three rows each differ from playable mono 16-bit PCM in a single field: the bit
    // depth, too many channels, or no channel at all. The first has another format tag together
    // with 32-bit samples.
    const struct {
        const char* name;
        uint16_t tag, channels, bits;
    } refused[] = {{"float.wav", 3, 1, 32}, {"bits24.wav", 1, 1, 24}, {"six.wav", 1, 6, 16}, {"none.wav", 1, 0, 16}};
    for (const auto& c : refused) {
        // The log grows across calls, so it is deleted for each file. Otherwise the bad-format
        // line of an earlier file would satisfy the check, and the mono hint from the stereo file
        // above would break the one that expects no hint.
        plat::RemoveFile("!console.txt");
        const std::string path = Fixture(c.name, Riff({{"fmt ", Format(c.tag, c.channels, 22050, c.bits)}, {"data", data}}));
        EXPECT_EQ(SoundMgr.NewSound(path.c_str(), SOUNDFLAGS_2D), nullptr) << c.name;
        EXPECT_TRUE(Logged("DSERR_BADFORMAT")) << c.name;
        EXPECT_FALSE(Logged("---> 3D Sound has to be mono!")) << c.name;
    }
    // Refused sounds must not stay linked in the manager's list. The one sound that was accepted
    // has been deleted, so the list has to be empty.
    EXPECT_EQ(SoundMgr.m_pFirstSound, nullptr);
}

TEST_F(SoundMgrTest, FrequencyOnlyWithFrequencyControlAndClamped)
{
    const vm::Float3 place{0.0f, 0.0f, 0.0f};
    // Both sounds use the same file and differ in the last argument, which asks for frequency
    // control.
    HSOUND plain = SoundMgr.StartSound3D(&place, "sounds\\engine_idle02.wav", 100.0f, 1, 0);
    HSOUND engine = SoundMgr.StartSound3D(&place, "sounds\\engine_idle02.wav", 100.0f, 1, 1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->bFreqControl, 1);
    // With control, 48000 would double the pitch (48000 / 24000). Without it the call changes
    // nothing.
    SoundMgr.SetSoundFrequency(plain, 48000);
    EXPECT_FLOAT_EQ(plain->pBuffer->Pitch(), 1.0f);
    SoundMgr.SetSoundFrequency(engine, 24000);   // the default base frequency: pitch 1
    EXPECT_FLOAT_EQ(engine->pBuffer->Pitch(), 1.0f);
    // Requests are held between 100 and 200000 before they are divided by the base of 24000, so 50
    // plays as 100 and 300000 as 200000.
    SoundMgr.SetSoundFrequency(engine, 50);
    EXPECT_FLOAT_EQ(engine->pBuffer->Pitch(), 100.0f / 24000.0f);
    SoundMgr.SetSoundFrequency(engine, 300000);
    EXPECT_FLOAT_EQ(engine->pBuffer->Pitch(), 200000.0f / 24000.0f);
    // A value inside the limits after two clamped ones shows that clamping leaves nothing behind:
    // 36000 / 24000 is 1.5.
    SoundMgr.SetSoundFrequency(engine, 36000);
    EXPECT_FLOAT_EQ(engine->pBuffer->Pitch(), 1.5f);
    SoundMgr.SetSoundFrequency(nullptr, 50);
}

TEST_F(SoundMgrTest, TheVoiceAfterTheLastIsRefusedAndOneShotsGoWhenTheyEnd)
{
    // The loop below fills exactly this many voices, so a different limit would make the refusal
    // after it meaningless.
    ASSERT_EQ(SoundMgr.m_pDS->VoiceLimit(), plat::MAX_SOUND_VOICES);
    ASSERT_EQ(CSoundCache::LoadToCache("sounds\\special\\menu.wav"), 1);
    // The returned handles can be dropped because the manager keeps each sound in its list, and
    // DeleteAllSounds finds them there.
    for (uint32_t i = 0; i < plat::MAX_SOUND_VOICES; ++i)
        ASSERT_NE(SoundMgr.NewSound("sounds\\special\\menu.wav", SOUNDFLAGS_2D), nullptr) << i;
    EXPECT_EQ(SoundMgr.NewSound("sounds\\special\\menu.wav", SOUNDFLAGS_2D), nullptr);
    EXPECT_TRUE(Logged("DSERR_ALLOCATED"));
    SoundMgr.DeleteAllSounds();
    // The voices have to be free again, or the one-shots below would be refused like the extra
    // sound above.
    EXPECT_EQ(SoundMgr.m_pDS->VoicesInUse(), 0u);

    // One-shots delete themselves at the next update after they end.
    SoundMgr.PlaySound2DOnce("sounds\\special\\menu.wav", 0.7f);
    const vm::Float3 place{1.0f, 0.0f, 0.0f};
    SoundMgr.PlaySound3DOnce("sounds\\special\\menu.wav", &place, 10.0f);
    // One-shots hand back no handle, so the head of the manager's list is the way to see them.
    ASSERT_NE(SoundMgr.m_pFirstSound, nullptr);
    EXPECT_EQ(SoundMgr.m_pFirstSound->bAutoDelete, 1);
    // Finished one-shots are removed inside Update, so each poll has to call it. Waiting alone
    // would leave them in the list until the time limit. An empty list means that both are gone.
    EXPECT_TRUE(WaitFor([] {
        SoundMgr.Update();
        return SoundMgr.m_pFirstSound == nullptr;
    }, 2.0));
}

TEST_F(SoundMgrTest, PausedSoundsGoOnAndNullHandlesOrSoundOffDoNothing)
{
    HSOUND sound = SoundMgr.NewSound("sounds\\hum.wav", SOUNDFLAGS_2D);
    ASSERT_NE(sound, nullptr);
    SoundMgr.PlaySound(sound, 1);
    EXPECT_TRUE(SoundMgr.IsSoundPlaying(sound));
    SoundMgr.StopSound(sound);
    EXPECT_FALSE(SoundMgr.IsSoundPlaying(sound));
    SoundMgr.PlaySound(sound, 1);
    EXPECT_TRUE(SoundMgr.IsSoundPlaying(sound));

    const vm::Float3 p{0.0f, 0.0f, 0.0f};
    // The calls without a result have to return without touching the missing sound or position.
    // SetSoundPosition is tried with each of its two pointers null in turn.
    SoundMgr.PlaySound(nullptr, 1);
    SoundMgr.StopSound(nullptr);
    EXPECT_EQ(SoundMgr.IsSoundPlaying(nullptr), 0);
    SoundMgr.SetSoundVolume(nullptr, 1.0f);
    SoundMgr.SetSoundPosition(&p, nullptr);
    SoundMgr.SetSoundPosition(nullptr, sound);
    SoundMgr.SetSoundRange(nullptr, 3.0f);
    SoundMgr.CenterSoundPan(nullptr);
    SoundMgr.UpdateDistanceVolume(nullptr);
    SoundMgr.DeleteSound(nullptr);
    SoundMgr.SetListenerPosition(nullptr);
    SoundMgr.SetListenerOrientation(nullptr, &p);
    // Creation reports a null name, an empty name, a null position and a missing file in the same
    // way, with a null handle.
    EXPECT_EQ(SoundMgr.NewSound(nullptr, SOUNDFLAGS_2D), nullptr);
    EXPECT_EQ(SoundMgr.NewSound("", SOUNDFLAGS_2D), nullptr);
    EXPECT_EQ(SoundMgr.StartSound3D(nullptr, "sounds\\hum.wav", 10.0f, 1, 0), nullptr);
    EXPECT_EQ(SoundMgr.StartSound3D(&p, "sounds\\missing.wav", 10.0f, 1, 0), nullptr);

    // With `sound` 0 nothing is created or played; what plays goes on.
    g_Settings.sound = 0;
    EXPECT_EQ(SoundMgr.NewSound("sounds\\hum.wav", SOUNDFLAGS_2D), nullptr);
    SoundMgr.PlaySound2DOnce("sounds\\hum.wav", 1.0f);
    // The sound has been playing since before the switch, so it is stopped first. Stopping still
    // works with the setting at 0, while the PlaySound after it must not start the sound again.
    SoundMgr.StopSound(sound);
    SoundMgr.PlaySound(sound, 1);
    EXPECT_FALSE(SoundMgr.IsSoundPlaying(sound));
    // The sound is still the whole list, so neither the refused creation nor the one-shot has
    // added an entry.
    EXPECT_EQ(SoundMgr.m_pFirstSound, sound);
    EXPECT_EQ(sound->pNext, nullptr);
}

} // namespace
