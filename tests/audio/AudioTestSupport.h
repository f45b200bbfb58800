// Helpers of the audio tests: wave fixtures written into the test's game
// folder, the sound device opened for a test, and the console log.
#pragma once

#include "audio/SoundMgr.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "tools/sounds/WaveFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

// A RIFF file made of chunks (id, bytes); odd chunks get their pad byte.
struct strChunk {
    std::string id;
    std::vector<uint8_t> bytes;
};

inline void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::vector<uint8_t> Riff(const std::vector<strChunk>& chunks)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const strChunk& c : chunks) {
        for (char ch : c.id)
            out.push_back(static_cast<uint8_t>(ch));
        Put32(out, static_cast<uint32_t>(c.bytes.size()));
        out.insert(out.end(), c.bytes.begin(), c.bytes.end());
        if (c.bytes.size() & 1)
            out.push_back(0);
    }
    return out;
}

// A "fmt " chunk's bytes (16, or more with extra bytes).
inline std::vector<uint8_t> Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int extra = 0)
{
    std::vector<uint8_t> out;
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * bits / 8);
    Put16(out, channels * bits / 8);
    Put16(out, bits);
    for (int i = 0; i < extra; ++i)
        out.push_back(0xEE);
    return out;
}

// Writes the bytes under the game folder; returns the game path.
inline std::string Fixture(const std::string& name, const std::vector<uint8_t>& bytes)
{
    plat::CreateFolder("fixtures");
    const std::string path = "fixtures\\" + name;
    testsupport::WriteWholeFile(plat::NativePath(path.c_str()),
                                std::string(bytes.begin(), bytes.end()));
    return path;
}

// A 440 Hz tone of the given shape.
inline sounds::strPcm TonePcm(uint16_t channels, uint32_t rate, float seconds)
{
    sounds::strPcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    const size_t frames = static_cast<size_t>(seconds * static_cast<float>(rate));
    for (size_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            pcm.samples.push_back(0.5f * std::sin(6.2831853f * 440.0f * static_cast<float>(i) / rate));
    return pcm;
}

// A wave of the given shape, a tone.
inline std::string ToneFixture(const std::string& name, uint16_t channels, uint32_t rate, float seconds)
{
    return Fixture(name, sounds::WaveBytes(TonePcm(channels, rate, seconds)));
}

// A short Ogg Vorbis track of the given shape, a tone (the game's own tracks
// are long).
inline std::string OggToneFixture(const std::string& name, uint16_t channels, uint32_t rate, float seconds)
{
    plat::CreateFolder("fixtures");
    const std::string path = "fixtures\\" + name;
    EXPECT_TRUE(sounds::WriteOgg(plat::NativePath(path.c_str()), TonePcm(channels, rate, seconds), 0.2f)) << path;
    return path;
}

inline std::string ConsoleLog() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }
inline bool Logged(const std::string& line) { return ("\n" + ConsoleLog()).find("\n" + line + "\n") != std::string::npos; }

// Waits up to `seconds` for the condition.
inline bool WaitFor(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Tests with the sound device open (OpenAL Soft's null output in the suite).
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        SoundMgr.Init();
        ASSERT_NE(SoundMgr.m_pDS, nullptr) << "no sound device";
    }
    void TearDown() override { SoundMgr.Shutdown(); }
};

} // namespace audiotest
