// What is heard: OpenAL Soft's wave writer records the mix into a file,
// which the tests read back after the device is closed.
#include "audio/SoundMgr.h"
#include "core/app/App.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "tests/audio/AudioTestSupport.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace audiotest;

constexpr double OUTPUT_RATE = 44100.0;

// The recorded mix: 16-bit stereo frames.
struct strRecording {
    std::vector<int16_t> left, right;

    double Rms(const std::vector<int16_t>& s) const
    {
        double sum = 0.0;
        for (int16_t v : s)
            sum += static_cast<double>(v) * v;
        return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
    }
    // Seconds from the first to the last frame louder than the threshold.
    double AudibleSeconds(int threshold) const
    {
        size_t first = left.size(), last = 0;
        for (size_t i = 0; i < left.size(); ++i)
            if (std::abs(left[i]) > threshold || std::abs(right[i]) > threshold) {
                first = std::min(first, i);
                last = i;
            }
        return first < last ? static_cast<double>(last - first) / OUTPUT_RATE : 0.0;
    }
};

class Heard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before OpenAL is first used in this process: the writer's settings.
        m_Output = plat::NativePath("heard.wav");
        const std::string conf = plat::NativePath("alsoft.conf");
        testsupport::WriteWholeFile(conf, "[general]\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                                          "[wave]\nfile=" + m_Output + "\n");
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        SoundMgr.Init();
        ASSERT_NE(SoundMgr.m_pDS, nullptr);
        MainGame.m_StartupFrames = 21;
        const vm::Float3 origin{0.0f, 0.0f, 0.0f}, front{0.0f, 0.0f, 1.0f}, top{0.0f, 1.0f, 0.0f};
        SoundMgr.SetListenerPosition(&origin);
        SoundMgr.SetListenerOrientation(&front, &top);
        SoundMgr.CommitListener();
    }
    void TearDown() override
    {
        SoundMgr.Shutdown();
        MainGame.m_StartupFrames = 0;
    }

    // Closes the device, which finishes the file, and reads its "data" chunk.
    strRecording Record()
    {
        SoundMgr.Shutdown();
        const std::string bytes = testsupport::ReadWholeFile(m_Output);
        strRecording out;
        for (size_t at = 12; at + 8 <= bytes.size();) {
            uint32_t size = 0;
            std::memcpy(&size, bytes.data() + at + 4, 4);
            if (bytes.compare(at, 4, "data") == 0) {
                const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / 4;
                const auto* samples = reinterpret_cast<const int16_t*>(bytes.data() + at + 8);
                for (size_t i = 0; i < frames; ++i) {
                    out.left.push_back(samples[2 * i]);
                    out.right.push_back(samples[2 * i + 1]);
                }
                break;
            }
            at += 8 + size + (size & 1);
        }
        return out;
    }

    // The bytes of sound the writer has put into its file so far.
    uintmax_t RecordedBytes() const
    {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(m_Output, error);
        return error ? 0 : size;
    }

    // Until the writer has recorded `seconds` more of sound: it mixes in
    // step with the clock, so a busy machine records more slowly than the
    // clock runs (at most 30 s).
    void Wait(double seconds) const
    {
        const uintmax_t want = RecordedBytes() + static_cast<uintmax_t>(seconds * OUTPUT_RATE) * 4;
        WaitFor([&] { return RecordedBytes() >= want; }, 30.0);
    }

    // The loudest sample of either side.
    static int Peak(const strRecording& r)
    {
        int peak = 0;
        for (const std::vector<int16_t>* side : {&r.left, &r.right})
            for (int16_t v : *side)
                peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }

    std::string m_Output;
};

TEST_F(Heard, ATwoDToneIsHeard)
{
    SoundMgr.PlaySound2DOnce("sounds\\reverse_beep.wav", 1.0f);
    Wait(0.5);
    const strRecording r = Record();
    ASSERT_GT(r.left.size(), 10000u);
    EXPECT_GT(r.Rms(r.left), 300.0);
    EXPECT_NEAR(r.Rms(r.left), r.Rms(r.right), r.Rms(r.left) * 0.1);   // centred
}

TEST_F(Heard, AThreeDSoundOnTheRightIsLouderOnTheRight)
{
    const vm::Float3 right{5.0f, 0.0f, 0.0f};
    ASSERT_NE(SoundMgr.StartSound3D(&right, "sounds\\hum.wav", 40.0f, 1, 0), nullptr);
    Wait(0.5);
    const strRecording r = Record();
    EXPECT_GT(r.Rms(r.right), 300.0);
    EXPECT_GT(r.Rms(r.right), 1.5 * r.Rms(r.left));
}

TEST_F(Heard, ASoundBeyondItsRangeIsSilent)
{
    const vm::Float3 far{0.0f, 0.0f, 50.0f};
    HSOUND sound = SoundMgr.StartSound3D(&far, "sounds\\hum.wav", 40.0f, 1, 0);
    ASSERT_NE(sound, nullptr);
    SoundMgr.SetSoundVolume(sound, 1.0f);   // even at full volume
    Wait(0.4);
    const strRecording r = Record();
    ASSERT_GT(r.left.size(), 5000u);
    EXPECT_EQ(r.AudibleSeconds(50), 0.0);   // the output's dither stays below
    EXPECT_LT(r.Rms(r.left), 5.0);
}

TEST_F(Heard, AFortyEightKilohertzTrackLastsItsOwnLength)
{
    SoundMgr.Music_Play(OggToneFixture("stereo_48k_1500ms.ogg", 2, 48000, 1.5f).c_str());   // 1.5 s at 48,000 Hz
    ASSERT_NE(SoundMgr.m_pMusicThread, nullptr);
    ASSERT_TRUE(WaitFor([] { return SoundMgr.Music_IsPlaying() == 0; }, 30.0));
    Wait(0.2);
    const strRecording r = Record();
    // Played at 44,100 Hz it would last 8 % longer (1.63 s).
    EXPECT_NEAR(r.AudibleSeconds(300), 1.5, 0.05);
}

// The new-task chime, from a world's 21st frame on: a new line is heard,
// centred.
TEST_F(Heard, ANewTaskLineChimes)
{
    TaskNews::Reset();
    TaskNews::AddKey("NT38");
    EXPECT_STREQ(TaskNews::s_News[0], "Wait for the next year.");
    Wait(0.8);
    const strRecording r = Record();
    ASSERT_GT(r.left.size(), 10000u);
    EXPECT_GT(r.AudibleSeconds(300), 0.3);
    EXPECT_GT(r.Rms(r.left), 300.0);
    EXPECT_NEAR(r.Rms(r.left), r.Rms(r.right), r.Rms(r.left) * 0.1);
    TaskNews::Reset();
}

// With the setting `sound` off the line goes in without a sound; an empty
// text adds nothing and plays nothing.
TEST_F(Heard, NoChimeWithSoundOffOrForAnEmptyText)
{
    TaskNews::Reset();
    g_Settings.sound = 0;
    TaskNews::AddKey("NT38");
    g_Settings.sound = 1;
    EXPECT_STREQ(TaskNews::s_News[0], "Wait for the next year.");
    EXPECT_EQ(TaskNews::s_fTimer, 0.0f);
    TaskNews::Advance(1.0f);
    TaskNews::Add("");
    TaskNews::AddKey("NoSuchTextKey");
    EXPECT_STREQ(TaskNews::s_News[1], "");
    EXPECT_EQ(TaskNews::s_fTimer, 1.0f);
    Wait(0.8);
    const strRecording r = Record();
    ASSERT_GT(r.left.size(), 10000u);
    EXPECT_EQ(r.AudibleSeconds(50), 0.0);
    EXPECT_LT(r.Rms(r.left), 5.0);
    TaskNews::Reset();
}

// The menu's audio page: the cursor moving onto a button plays the hover
// sound at full volume; the sound-volume slider dragged to a quarter plays
// the next one at a master volume of sqrt(0.25) = 0.5, 20 dB down (a tenth of
// the amplitude).
TEST_F(Heard, TheMenusHoverSoundFollowsTheVolumeSlider)
{
    char userFolder[sizeof(g_UserFolder)];
    std::memcpy(userFolder, g_UserFolder, sizeof(userFolder));
    const std::string root = testsupport::MakeTempFolder("heardmenu");
    std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", root.c_str());   // "keys.cfg" goes there
    const float volume = g_Settings.SoundVolume;
    g_Settings.SoundVolume = 1.0f;
    g_Settings.sound = 1;
    Engine.m_bWorldLoaded = 0;
    ProfileMgr.m_bSelected = true;
    auto frame = [](float x, float y, bool button) {
        Mouse.m_State.yaw = x / static_cast<double>(g_Settings.ScreenWidth) * std::numbers::pi;
        Mouse.m_State.pitch = y / static_cast<double>(g_Settings.ScreenHeight) * std::numbers::pi;
        Mouse.m_State.buttons[0] = button ? 1 : 0;
        MenuUpdate();
    };
    auto onItem = [&](int32_t id) {
        const EMenuItem* item = Menu.FindItem(id);
        ASSERT_NE(item, nullptr);
        frame(item->m_fAnchorX, item->m_fY + 8.0f * g_Settings.UIScaleY, false);
        ASSERT_EQ(Menu.m_pHovered, item);
    };

    Menu.On(PAGE_AUDIO);
    ASSERT_EQ(Menu.m_iPage, PAGE_AUDIO);
    ASSERT_EQ(Menu.m_iSliderCount, 2);
    frame(0.0f, 0.0f, false);   // on nothing
    ASSERT_EQ(Menu.m_pHovered, nullptr);
    ASSERT_NO_FATAL_FAILURE(onItem(1));   // the sound switch
    Wait(0.3);
    const strRecording full = Record();

    SoundMgr.Init();
    ASSERT_NE(SoundMgr.m_pDS, nullptr);
    const strMenuSlider slider = Menu.m_Sliders[0];   // the sound volume
    const float y = slider.m_fTop + slider.m_fHeight * 0.5f;
    frame(slider.m_fLeft + slider.m_fWidth * 0.25f, y, true);
    frame(slider.m_fLeft + slider.m_fWidth * 0.25f, y, false);
    EXPECT_NEAR(g_Settings.SoundVolume, 0.25f, 0.01f);
    ASSERT_NO_FATAL_FAILURE(onItem(3));   // the music switch
    Wait(0.3);
    const strRecording quarter = Record();

    Menu.Off();
    Mouse.m_State = strMouseState{};
    g_Settings.SoundVolume = volume;
    std::memcpy(g_UserFolder, userFolder, sizeof(userFolder));
    testsupport::RemoveTree(root);

    EXPECT_GT(full.AudibleSeconds(300), 0.01);
    EXPECT_GT(Peak(full), 4000);
    EXPECT_NEAR(static_cast<double>(Peak(quarter)) / Peak(full), 0.1, 0.03);
}

} // namespace
