// RIFF wave files: a wave's PCM format and its whole sample data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

constexpr int WAVE_FILE_CHARS = 260;
// Longest path a sound may have (the sound and cache records hold 255).
constexpr int WAVE_PATH_LIMIT = 255;

// The "fmt " chunk: the first 16 bytes are read, the extra size stays 0.
struct strWaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

class CSoundWave {
public:
    // Frees the data and clears the name, the format and the size; the wave
    // can be filled again.
    void Release();
    // The file stands at the chunk's data: its first 16 bytes are the format.
    uint8_t ReadFormatChunk(FILE* file);
    // Reads `size` bytes of sample data in one read.
    uint8_t LoadDataChunk(uint32_t size, FILE* file);

    char m_szFileName[WAVE_FILE_CHARS] = {};
    strWaveFormat m_Format;
    uint32_t m_dwDataSize = 0;
    std::unique_ptr<uint8_t[]> m_pData;
};

// Reads a wave file's "fmt " and "data" chunks (other chunks are skipped);
// 1 when both were read. Logs "ERR #1".."ERR #3" and releases the wave on
// failure. A path over WAVE_PATH_LIMIT characters counts as a missing file;
// a "data" chunk longer than the rest of its file as a missing one.
uint8_t LoadWaveFromFile(const char* file, CSoundWave* wave);
