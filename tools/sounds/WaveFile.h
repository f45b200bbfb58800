// Writing sample sounds: 16-bit PCM RIFF waves and Ogg Vorbis tracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

// Interleaved samples, -1..1 (clamped when written).
struct strPcm {
    uint16_t channels = 1;
    uint32_t rate = 22050;
    std::vector<float> samples;

    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// The RIFF bytes of a 16-bit PCM wave: "fmt " then "data".
std::vector<uint8_t> WaveBytes(const strPcm& pcm);
bool WriteWave(const std::string& path, const strPcm& pcm);
// Encodes with libvorbisenc at a quality of -0.1..1.
bool WriteOgg(const std::string& path, const strPcm& pcm, float quality);

} // namespace sounds
