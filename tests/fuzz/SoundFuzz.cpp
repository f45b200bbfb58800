// The sound readers: RIFF waves (the wave reader, the cache and the sound
// manager's voices on OpenAL Soft's null output) and Ogg Vorbis streams.
#include "tests/fuzz/FuzzTarget.h"

#include "audio/OggStream.h"
#include "audio/SoundCache.h"
#include "audio/SoundMgr.h"
#include "audio/SoundWave.h"

#include <cstdint>
#include <vector>

FUZZ_TARGET(wave)(const uint8_t* data, size_t size)
{
    // The device is opened once for all inputs. Without one the voices below are skipped, but the
    // wave reader is still tested.
    static const bool s_Device = [] {
        SoundMgr.Init();
        return SoundMgr.m_pDS != nullptr;
    }();
    fuzz::WriteGameFile("fuzz.wav", data, size);

    CSoundWave wave;
    if (LoadWaveFromFile("fuzz.wav", &wave)) {
        FUZZ_CHECK(wave.m_pData != nullptr);
        FUZZ_CHECK(wave.m_dwDataSize <= size);
        FUZZ_CHECK(wave.m_Format.cbSize == 0);
        // The sum itself matters little: reading the first and last byte touches both ends of the
        // buffer. A size of 0 is left out because size - 1 would wrap.
        if (wave.m_dwDataSize)
            FUZZ_CHECK(wave.m_pData[0] + wave.m_pData[wave.m_dwDataSize - 1] >= 0);
    } else {
        FUZZ_CHECK(wave.m_pData == nullptr && wave.m_dwDataSize == 0);
    }

    // The same file as 2D and 3D voices, uncached and cached.
    if (s_Device) {
        for (int cached = 0; cached < 2; ++cached) {
            // The second pass needs the wave in the cache, so a file the cache refuses ends the
            // loop.
            if (cached && !CSoundCache::LoadToCache("fuzz.wav"))
                break;
            HSOUND flat = SoundMgr.NewSound("fuzz.wav", SOUNDFLAGS_2D);
            HSOUND placed = SoundMgr.CreateSound3D("fuzz.wav", 1);
            FUZZ_CHECK(!placed || placed->p3DBuffer);
            SoundMgr.PlaySound(flat, 0);
            SoundMgr.SetSoundFrequency(placed, 100000);
            // Each pass deletes its voices, so none remain when the cache is cleared after the
            // loop.
            SoundMgr.DeleteAllSounds();
        }
        CSoundCache::Clear();
    }
}

FUZZ_TARGET(ogg)(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return;
    CMusicSource source;
    source.m_Data.assign(data, data + size);
    source.m_Size = static_cast<int>(size);
    source.m_bOpened = 1;
    OGG_Stream stream(&source);
    if (!stream.Open())
        return;
    const int channels = stream.GetChannels();
    FUZZ_CHECK(channels >= 1 && stream.GetRate() > 0);
    // Reads of odd sizes, bounded, then again after a rewind.
    std::vector<uint8_t> pcm(4099);
    for (int pass = 0; pass < 2; ++pass) {
        int total = 0;
        // The sizes run 7, 22, 67, 202, 607, 1822, 1368 and so on; the modulo keeps them within 1
        // to 4099, the size of pcm.
        for (int request = 7; total < (1 << 20); request = request * 3 % 4099 + 1) {
            const int got = stream.Read(pcm.data(), request);
            // Samples are 2 bytes, so a read returns whole frames: in stereo a request of 7 can
            // give at most 4.
            FUZZ_CHECK(got >= 0 && got <= request && got % (channels * 2) == 0);
            if (got == 0 && stream.IsEnded())
                break;
            total += got;
            // Nothing read is acceptable when the request is smaller than one frame, and the loop
            // tries a larger one. With room for a frame it ends the pass, as total would no longer
            // grow.
            if (got == 0 && request >= channels * 2)
                break;
        }
        stream.Rewind();
    }
}
