// Wave files and the wave cache, on small fixtures.
#include "audio/SoundCache.h"
#include "audio/SoundWave.h"
#include "core/engine/Engine.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace audiotest;

// Writes small wave files to disk and reads them back through LoadWaveFromFile and CSoundCache. A
// loaded CSoundWave holds the format, its own copy of the sample bytes and the path, while a
// refused one must stay empty and leave its reason in the log. The cache stamps each load with
// Engine.m_WorldClock, which the cache test moves by hand to decide which entry is the oldest.
// These six bytes are the usual payload, short enough to compare in full.
const std::vector<uint8_t> SAMPLES = {1, 2, 3, 4, 5, 6};

TEST(SoundWave, ChunksAreWalkedAndBadFilesRefusedWithTheirLines)
{
    // RIFF pads a chunk of odd length to an even one, so a reader that steps over just these 3
    // bytes would look for the next header one byte too early.
    const std::vector<uint8_t> odd = {9, 9, 9};
    std::vector<uint8_t> longData = Riff({{"fmt ", Format(1, 1, 22050, 16)}, {"data", SAMPLES}});
    // The chunk's size field is the four bytes before the samples, lowest byte first. Changing
    // that lowest byte turns 6 into 200 while the file still ends after 6.
    longData[longData.size() - SAMPLES.size() - 4] = 200;   // the data chunk claims 200 bytes
    // The lines listed for a file must all be in the log. A file without any chunk has to report
    // both errors, so the loader goes on to look for the data after the format has failed. In
    // "fmt18.wav" the format chunk has 2 extra bytes, which the reader must step over.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
        std::vector<std::string> lines;
    } cases[] = {
        {"between.wav", Riff({{"fmt ", Format(1, 1, 22050, 16)}, {"LIST", {7, 7, 7, 7}}, {"data", SAMPLES}}), true, {}},
        {"odd.wav", Riff({{"junk", odd}, {"fmt ", Format(1, 1, 22050, 16)}, {"data", SAMPLES}}), true, {}},
        {"fmt18.wav", Riff({{"fmt ", Format(1, 1, 22050, 16, 2)}, {"data", SAMPLES}}), true, {}},
        {"bare.wav", Riff({}), false, {"ERR #2: format chunk wrong", "ERR #3: data chunk wrong"}},
        {"nodata.wav", Riff({{"fmt ", Format(1, 1, 22050, 16)}}), false, {"ERR #3: data chunk wrong"}},
        {"longdata.wav", longData, false, {"ERR #3: data chunk wrong"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line logged for an earlier file would count for this one.
        plat::RemoveFile("!console.txt");
        const std::string path = Fixture(c.name, c.bytes);
        CSoundWave wave;
        ASSERT_EQ(LoadWaveFromFile(path.c_str(), &wave), c.loads ? 1 : 0);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Logged(line)) << line;
        // A refusal leaves neither bytes nor a size, even in "longdata.wav", where a data chunk is
        // found before its length turns out to be wrong.
        if (!c.loads) {
            EXPECT_EQ(wave.m_pData, nullptr);
            EXPECT_EQ(wave.m_dwDataSize, 0u);
            continue;
        }
        EXPECT_EQ(wave.m_Format.wFormatTag, 1);
        EXPECT_EQ(wave.m_Format.nSamplesPerSec, 22050u);
        EXPECT_EQ(wave.m_Format.wBitsPerSample, 16);
        // A 16-byte format chunk ends before this field, so its value cannot come from the file
        // and must still be 0.
        EXPECT_EQ(wave.m_Format.cbSize, 0);
        // The next check reads this many bytes from the pointer, so a wrong size has to end the
        // test here.
        ASSERT_EQ(wave.m_dwDataSize, SAMPLES.size());
        EXPECT_EQ(std::vector<uint8_t>(wave.m_pData.get(), wave.m_pData.get() + SAMPLES.size()), SAMPLES);
        EXPECT_STREQ(wave.m_szFileName, path.c_str());
    }

    // A path over 255 characters counts as a missing file, here and in the cache.
    plat::RemoveFile("!console.txt");
    // The folder with its backslash is 9 characters and the extension 4, so 243 letters make 256,
    // one over the limit.
    const std::string longName = "fixtures\\" + std::string(243, 'a') + ".wav";
    ASSERT_EQ(longName.size(), 256u);
    CSoundWave wave;
    EXPECT_EQ(LoadWaveFromFile(longName.c_str(), &wave), 0);
    EXPECT_TRUE(Logged("ERR #1: There's no disk file!"));
    EXPECT_EQ(CSoundCache::LoadToCache(longName.c_str()), 0);
    EXPECT_EQ(LoadWaveFromFile("fixtures\\missing.wav", &wave), 0);
}

// A wave file laid out by hand: every field of the format chunk a value of
// its own (stereo, 11,025 Hz, 44,100 bytes a second, blocks of 4, 16 bits),
// so that two fields read in each other's place show. The cache has 550 slots.
TEST(SoundWave, AWaveLaidOutByHand)
{
    // Numbers are stored lowest byte first: 0x11, 0x2B is 0x2B11, or 11,025. The RIFF size of 44
    // counts what follows it: 4 for "WAVE", 8 + 16 for the format chunk and 8 + 8 for the data.
    // Two channels of 2 bytes make blocks of 4, and 11,025 times 4 is 44,100.
    const std::vector<uint8_t> bytes = {
        'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E',
        'f', 'm', 't', ' ', 16, 0, 0, 0,
        0x01, 0x00,               // format tag 1 (PCM)
        0x02, 0x00,               // 2 channels
        0x11, 0x2B, 0x00, 0x00,   // 11,025 samples a second
        0x44, 0xAC, 0x00, 0x00,   // 44,100 bytes a second
        0x04, 0x00,               // block alignment 4
        0x10, 0x00,               // 16 bits
        'd', 'a', 't', 'a', 8, 0, 0, 0,
        1, 2, 3, 4, 5, 6, 7, 8,
    };
    const std::string path = Fixture("by_hand.wav", bytes);
    CSoundWave wave;
    ASSERT_EQ(LoadWaveFromFile(path.c_str(), &wave), 1);
    EXPECT_EQ(wave.m_Format.wFormatTag, 1);
    EXPECT_EQ(wave.m_Format.nChannels, 2);
    EXPECT_EQ(wave.m_Format.nSamplesPerSec, 11025u);
    EXPECT_EQ(wave.m_Format.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(wave.m_Format.nBlockAlign, 4);
    EXPECT_EQ(wave.m_Format.wBitsPerSample, 16);
    EXPECT_EQ(wave.m_Format.cbSize, 0);
    ASSERT_EQ(wave.m_dwDataSize, 8u);
    EXPECT_EQ(std::vector<uint8_t>(wave.m_pData.get(), wave.m_pData.get() + 8),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The cache test below works with the constant, so a change of the number itself would go
    // unnoticed there.
    EXPECT_EQ(SOUND_CACHE_SLOTS, 550);
}

TEST(SoundCache, FindsIgnoringCaseAndEvictsTheOldestLoad)
{
    // The slots are static and outlive a test, so entries from earlier tests would upset the slot
    // numbers expected here.
    CSoundCache::Clear();
    const std::vector<uint8_t> bytes = Riff({{"fmt ", Format(1, 1, 22050, 16)}, {"data", SAMPLES}});
    std::vector<std::string> names;
    // The loop runs one past the slot count: 550 files fill the cache and the last one forces a
    // wave out.
    for (int i = 0; i <= SOUND_CACHE_SLOTS; ++i)
        names.push_back(Fixture("c" + std::to_string(i) + ".wav", bytes));

    // A failed load must not use up a slot, since the first good file is expected in slot 0
    // further down.
    EXPECT_EQ(CSoundCache::LoadToCache(nullptr), 0);
    EXPECT_EQ(CSoundCache::LoadToCache("fixtures\\missing.wav"), 0);
    EXPECT_TRUE(Logged("ERROR in CSoundCache::LoadToCache(): LoadWaveFromFile() failed..."));
    for (int i = 0; i < SOUND_CACHE_SLOTS; ++i) {
        // Each load is one unit later than the one before, from 10 up to 559, so there is one
        // clear oldest entry.
        Engine.m_WorldClock = 10.0f + static_cast<float>(i);
        ASSERT_EQ(CSoundCache::LoadToCache(names[i].c_str()), 1) << i;
    }
    std::string upper = names[0];
    // The cast to unsigned char matters because std::toupper is undefined for negative values,
    // which a plain char can hold.
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    strSoundCacheEntry* slot = nullptr;
    ASSERT_EQ(CSoundCache::Find(upper.c_str(), &slot), 1);
    EXPECT_EQ(slot, &CSoundCache::s_Slots[0]);
    EXPECT_EQ(CSoundCache::LoadToCache(upper.c_str()), 1);   // found: no new load, no new time

    // Full: the wave loaded first goes, though it was just used.
    Engine.m_WorldClock = 1000.0f;
    ASSERT_EQ(CSoundCache::LoadToCache(names[SOUND_CACHE_SLOTS].c_str()), 1);
    EXPECT_EQ(CSoundCache::IsCached(names[0].c_str()), 0);
    // The entry stamped 11 is the next oldest. Its survival shows that one wave made room, not
    // several.
    EXPECT_EQ(CSoundCache::IsCached(names[1].c_str()), 1);
    ASSERT_EQ(CSoundCache::Find(names[SOUND_CACHE_SLOTS].c_str(), &slot), 1);
    // The new wave takes over the freed slot and gets the new time stamp, so it is now the
    // youngest entry although it sits in the first slot.
    EXPECT_EQ(slot, &CSoundCache::s_Slots[0]);
    EXPECT_EQ(slot->fLoadTime, 1000.0);

    CSoundCache::Clear();
    EXPECT_EQ(CSoundCache::IsCached(names[1].c_str()), 0);
    // The clock belongs to the global engine, so later tests must not inherit 1000.
    Engine.m_WorldClock = 0.0f;
}

} // namespace
