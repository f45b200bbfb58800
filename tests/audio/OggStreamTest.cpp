// The Ogg Vorbis stream over the sample tracks and small fixtures.
#include "audio/OggStream.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace audiotest;

// The whole track decoded in reads of `chunk` bytes.
std::vector<uint8_t> DecodeAll(OGG_Stream& stream, int chunk)
{
    std::vector<uint8_t> all, part(static_cast<size_t>(chunk));
    // A read may fill only part of the buffer, so only the bytes it reports are kept; zero or a
    // negative result ends the loop.
    for (int got; (got = stream.Read(part.data(), chunk)) > 0;)
        all.insert(all.end(), part.begin(), part.begin() + got);
    return all;
}

TEST(OggStream, SamplesAreTruncatedAndClamped)
{
    // The scale is 32767 on both sides, so -32768 never appears here, even for -3.0. The value
    // 0.99999 scales to 32766.67 and must give 32766, which rounding would turn into 32767.
    const struct {
        float value;
        int16_t sample;
    } cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {1.5f, 32767}, {-3.0f, -32767}, {0.99999f, 32766}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(OGG_Stream::ToSample(c.value), c.sample) << c.value;
}

TEST(OggStream, TheSourceHandsOutChunksAndEndsOnTheLast)
{
    CMusicSource source;
    EXPECT_EQ(source.Open(nullptr), -1);
    EXPECT_EQ(source.Open("Music\\missing.ogg"), -1);
    // Exactly one chunk long: the read that takes the last byte must set the end mark itself,
    // although it returns a full chunk. The read after it gives 0.
    const std::string path = Fixture("chunk.bin", std::vector<uint8_t>(MUSIC_CHUNK_BYTES, 0x5A));
    ASSERT_EQ(source.Open(path.c_str()), 0);
    std::vector<uint8_t> chunk(MUSIC_CHUNK_BYTES);
    EXPECT_EQ(source.Read(chunk.data()), MUSIC_CHUNK_BYTES);
    EXPECT_EQ(source.m_bEnd, 1);
    EXPECT_EQ(source.Read(chunk.data()), 0);
    EXPECT_EQ(source.Read(nullptr), 0);
}

TEST(OggStream, GeneratedTracksDecodeToTheirRateChannelsAndLength)
{
    const struct {
        const char* path;
        uint32_t rate;
        uint16_t channels;
        double seconds;
    } tracks[] = {{"Music\\track1.ogg", 44100, 2, 48.0}, {"Music\\track2.ogg", 44100, 1, 40.0},
                  {"Music\\track3.ogg", 48000, 2, 44.0}};
    for (const auto& t : tracks) {
        SCOPED_TRACE(t.path);
        CMusicSource source;
        ASSERT_EQ(source.Open(t.path), 0);
        OGG_Stream stream(&source);
        ASSERT_EQ(stream.Open(), 1);
        EXPECT_EQ(stream.GetRate(), t.rate);
        EXPECT_EQ(stream.GetChannels(), t.channels);
        const std::vector<uint8_t> pcm = DecodeAll(stream, 4096);
        // Samples are 16 bits wide, so a frame takes two bytes for each channel: 4 in stereo, 2 in
        // mono.
        const double frames = static_cast<double>(pcm.size()) / (t.channels * 2);
        EXPECT_NEAR(frames, t.seconds * t.rate, 2048.0);   // within a Vorbis block
        EXPECT_EQ(stream.IsEnded(), 1);
        // Reading on after the end keeps giving 0 and does not start the track over.
        EXPECT_EQ(stream.Read(std::vector<uint8_t>(64).data(), 64), 0);
    }
}

TEST(OggStream, WholeFramesAndARewindReplaysTheTrack)
{
    CMusicSource source;
    ASSERT_EQ(source.Open("Music\\track1.ogg"), 0);
    OGG_Stream stream(&source);
    ASSERT_EQ(stream.Open(), 1);
    uint8_t few[8] = {};
    // A request is rounded down to whole frames of 4 bytes: 7 becomes 4, and 3 becomes 0. The
    // frame stays in the buffer for the comparison at the end.
    EXPECT_EQ(stream.Read(few, 7), 4);   // one stereo frame
    EXPECT_EQ(stream.Read(few, 3), 0);

    // This rewind comes in the middle of the track, the next one after its end; both must lead
    // back to the first frame.
    ASSERT_EQ(stream.Rewind(), 1);
    const std::vector<uint8_t> first = DecodeAll(stream, 3000);
    ASSERT_EQ(stream.IsEnded(), 1);
    ASSERT_EQ(stream.Rewind(), 1);
    // Another read size than before, so equal results also show that the sound does not depend on
    // where the reads are split.
    const std::vector<uint8_t> again = DecodeAll(stream, 4096);
    EXPECT_EQ(first, again);
    // Ties both replays to the very first read, made before any rewind; two rewinds to the same
    // wrong place would otherwise pass.
    EXPECT_EQ(std::memcmp(few, first.data(), 4), 0);
}

TEST(OggStream, AFileThatIsNotOggFailsToOpen)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"notogg.ogg", std::vector<uint8_t>(10000, 0x41)},
        {"empty.ogg", {}},
        // The first page of a real track, cut before its other headers.
        {"cut.ogg", [] {
             const std::string track = testsupport::ReadWholeFile(plat::NativePath("Music\\track1.ogg"));
             // The first page of an Ogg Vorbis stream takes 58 bytes, 28 of page header and 30 of
             // identification packet, so 60 bytes stop just inside the second page.
             return std::vector<uint8_t>(track.begin(), track.begin() + 60);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMusicSource source;
        // The source only supplies bytes and opens any of these files, even the empty one; the
        // refusal has to come from the stream.
        ASSERT_EQ(source.Open(Fixture(c.name, c.bytes).c_str()), 0);
        OGG_Stream stream(&source);
        EXPECT_EQ(stream.Open(), 0);
        // A stream that failed to open must still answer a read, with 0 bytes.
        EXPECT_EQ(stream.Read(std::vector<uint8_t>(64).data(), 64), 0);
    }
}

} // namespace
