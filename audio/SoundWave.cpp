/*
 * Loads a RIFF wave file into a CSoundWave by walking its chunks from the first one to the end of
 * the file. LoadWaveFromFile drives the walk and hands the open file, standing at a chunk's data,
 * to ReadFormatChunk or LoadDataChunk. Those two report 1 in any case, so the loader judges
 * success by the chunks it met and by whether m_pData is set. A wave lacking either part is
 * released again.
 */
#include "audio/SoundWave.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"

#include <cstring>
#include <new>

namespace {

constexpr long RIFF_HEADER_BYTES = 12;
constexpr size_t FORMAT_BYTES = 16;

// Progress lines appear only with SystemDebug on; the "ERR" lines go to the console directly.
void Trace(const char* line)
{
    if (g_Settings.SystemDebug)
        Console.Print(line);
}

// Wave files are little-endian; joining single bytes works on any host and at any alignment. The
// bytes 44 AC 00 00 read as 0xAC44, or 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

} // namespace

void CSoundWave::Release()
{
    m_pData.reset();
    m_szFileName[0] = 0;
    m_Format = strWaveFormat{};
    m_dwDataSize = 0;
}

uint8_t CSoundWave::ReadFormatChunk(FILE* file)
{
    uint8_t bytes[FORMAT_BYTES] = {};
    // A cut-off chunk leaves the rest zero; such a format is refused when played.
    if (std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes))
        std::clearerr(file);
    m_Format.wFormatTag = U16(bytes);
    m_Format.nChannels = U16(bytes + 2);
    m_Format.nSamplesPerSec = U32(bytes + 4);
    m_Format.nAvgBytesPerSec = U32(bytes + 8);
    m_Format.nBlockAlign = U16(bytes + 12);
    m_Format.wBitsPerSample = U16(bytes + 14);
    m_Format.cbSize = 0;
    return 1;
}

uint8_t CSoundWave::LoadDataChunk(uint32_t size, FILE* file)
{
    Trace("  CSoundWave::LoadDataChunk");
    // A file with a second "data" chunk comes here again: the old block is freed before the new
    // one is allocated, and the last chunk counts.
    if (m_pData) {
        Trace("  Przed delete []");
        m_pData.reset();
        Trace("  Po delete []");
    }
    if (g_Settings.SystemDebug)
        LogUnsigned("  Przed new bytes: ", size);
    m_dwDataSize = size;
    // A failed allocation leaves m_pData null, which the loader takes as missing data. An empty
    // chunk still gets one byte, so it counts as present.
    m_pData.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    Trace("  Po new");
    // After a short read the whole block is zeroed, so no uninitialised bytes are played.
    if (m_pData && size && std::fread(m_pData.get(), 1, size, file) != size)
        std::memset(m_pData.get(), 0, size);
    Trace("  exit CSoundWave::LoadDataChunk");
    return 1;
}

uint8_t LoadWaveFromFile(const char* file, CSoundWave* wave)
{
    FILE* f = file && std::strlen(file) <= WAVE_PATH_LIMIT ? plat::OpenFile(file, "rb") : nullptr;
    if (!f) {
        Console.Print("ERR #1: There's no disk file!");
        return 0;
    }
    Trace("LoadWaveFromFile 1");
    std::fseek(f, 0, SEEK_END);
    const long fileSize = std::ftell(f);
    std::rewind(f);

    wave->Release();
    // The length test above ensures that the path fits here uncut.
    std::snprintf(wave->m_szFileName, sizeof(wave->m_szFileName), "%s", file);
    Trace("LoadWaveFromFile 2");
    std::fseek(f, RIFF_HEADER_BYTES, SEEK_SET);
    Trace("LoadWaveFromFile 3");

    bool format = false, data = false;
    long position = RIFF_HEADER_BYTES;
    while (position < fileSize) {
        uint8_t header[8];
        if (std::fread(header, 1, sizeof(header), f) != sizeof(header))
            break;
        const uint32_t size = U32(header + 4);
        const long start = std::ftell(f);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            wave->ReadFormatChunk(f);
            format = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // A chunk longer than the rest of the file counts as missing.
            if (size <= static_cast<unsigned long>(fileSize - start)) {
                wave->LoadDataChunk(size, f);
                data = wave->m_pData != nullptr;
            }
        }
        // Counted from the chunk's start, so it doesn't matter how much the readers consumed.
        // Chunks are padded to even length: 5 bytes starting at 20 put the next header at 26.
        position = start + static_cast<long>(size) + static_cast<long>(size & 1u);
        if (std::fseek(f, position, SEEK_SET) != 0)
            break;
    }
    Trace("LoadWaveFromFile po petli");
    std::fclose(f);

    if (!format) {
        Console.Print("ERR #2: format chunk wrong");
        if (!data)
            Console.Print("ERR #3: data chunk wrong");
    } else if (!data) {
        Console.Print("ERR #3: data chunk wrong");
    }
    // Releasing keeps a half-filled wave, such as a format without samples, from reaching the
    // caller.
    if (!format || !data) {
        wave->Release();
        Trace("LoadWaveFromFile Release()->exit");
        return 0;
    }
    Trace("LoadWaveFromFile koniec");
    return 1;
}
