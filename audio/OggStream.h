// Ogg Vorbis decoding for the music: the whole file in memory, handed out in
// 4096-byte chunks, decoded with libogg and libvorbis's synthesis interface
// into interleaved 16-bit samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

constexpr int MUSIC_CHUNK_BYTES = 4096;

// A music file read into memory when its track opens.
class CMusicSource {
public:
    // 0 when the whole file is in memory; -1 for a null path, a missing file
    // or no memory.
    int Open(const char* path);
    // Copies the next chunk (at most 4096 bytes) into the destination; the
    // bytes copied. The last chunk sets the end flag.
    int Read(uint8_t* destination);
    // Frees the data and the source.
    static void Free(CMusicSource* source);

    char m_szFileName[260] = {};
    int m_Size = 0;
    std::vector<uint8_t> m_Data;
    int m_ReadPos = 0;
    uint8_t m_bOpened = 0;
    uint8_t m_bEnd = 0;
};

class OGG_Stream {
public:
    // Over an opened source; Open reads the headers.
    explicit OGG_Stream(CMusicSource* source);
    ~OGG_Stream();
    OGG_Stream(const OGG_Stream&) = delete;
    OGG_Stream& operator=(const OGG_Stream&) = delete;

    // 1 when the three Vorbis headers were read and the decoder is ready.
    uint8_t Open();
    void Close();
    uint8_t IsEnded() const { return m_bEnd; }
    // The next read delivers the track from its first sample.
    uint8_t Rewind();
    // The source's next chunk: this many bytes after the data start.
    void Seek(int offset);
    // Decodes up to `bytes` bytes (whole frames); the bytes written, 0 once
    // the source has ended.
    int Read(uint8_t* destination, int bytes);
    // 0 when the source ran out during this call.
    uint8_t DecodeNextPacket();
    uint32_t GetRate() const;
    uint16_t GetChannels() const;

    // A decoder value as a sample: x 32,767 truncated, within +-32,767.
    static int16_t ToSample(float value);

private:
    struct Decoder;
    std::unique_ptr<Decoder> m_pDecoder;   // libogg and libvorbis state
    uint8_t m_bOpened = 0;
    int m_DataStart = 0;
    CMusicSource* m_pSource;
    uint8_t m_bEnd = 0;
};
