/*
 * Turns an Ogg Vorbis file held in memory into 16-bit samples on demand. CMusicSource keeps the
 * bytes and a read position; OGG_Stream pulls chunks of it through libogg's sync, page and packet
 * stages into libvorbis, and Read copies the resulting PCM out interleaved. While decoding, a
 * stage asks the one before it only when it has run empty. m_bEnd is set when the source has no
 * more bytes, and reading then stops until Seek or Rewind clears it. The source must outlive the
 * stream, which does not own it.
 */
#include "audio/OggStream.h"

#include "core/console/Console.h"
#include "platform/os/Os.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

int CMusicSource::Open(const char* path)
{
    m_bOpened = 0;
    if (!path)
        return -1;
    FILE* f = plat::OpenFile(path, "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::snprintf(m_szFileName, sizeof(m_szFileName), "%s", path);
    if (size < 0 || size > INT_MAX) {
        std::fclose(f);
        return -1;
    }
    try {
        m_Data.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        Console.Print("ERROR in CMusicSource::Open(): Out of Memory!");
        std::fclose(f);
        return -1;
    }
    std::rewind(f);
    const size_t got = size ? std::fread(m_Data.data(), 1, m_Data.size(), f) : 0;
    std::fclose(f);
    // The count really read, not the size asked for, bounds Read and Seek.
    m_Size = static_cast<int>(got);
    m_ReadPos = 0;
    m_bEnd = 0;
    m_bOpened = 1;
    return 0;
}

int CMusicSource::Read(uint8_t* destination)
{
    if (!destination || !m_bOpened)
        return 0;
    m_bEnd = 0;
    int count = MUSIC_CHUNK_BYTES;
    // A 10,000-byte file gives 4096, 4096 and 1808 bytes, the third with the end flag; a further
    // call gives 0.
    if (static_cast<long>(m_ReadPos) + MUSIC_CHUNK_BYTES >= m_Size) {
        m_bEnd = 1;
        count = std::max(m_Size - m_ReadPos, 0);
    }
    if (count > 0)
        std::memcpy(destination, m_Data.data() + m_ReadPos, static_cast<size_t>(count));
    m_ReadPos += count;
    return count;
}

void CMusicSource::Free(CMusicSource* source) { delete source; }

// The flags record how far Open got, so the destructor clears just what was initialised. It goes
// backwards because the block refers to the DSP state and that to the info.
struct OGG_Stream::Decoder {
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    ogg_page page{};
    ogg_packet packet{};
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool bStream = false, bInfo = false, bDsp = false, bBlock = false;

    ~Decoder()
    {
        if (bBlock)
            vorbis_block_clear(&block);
        if (bDsp)
            vorbis_dsp_clear(&dsp);
        if (bInfo) {
            vorbis_comment_clear(&comment);
            vorbis_info_clear(&info);
        }
        if (bStream)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }

    // Hands the source's next chunk to the sync state; the bytes it gave.
    int Feed(CMusicSource* source)
    {
        char* buffer = ogg_sync_buffer(&sync, MUSIC_CHUNK_BYTES);
        const int got = buffer ? source->Read(reinterpret_cast<uint8_t*>(buffer)) : 0;
        ogg_sync_wrote(&sync, got);
        return got;
    }
};

OGG_Stream::OGG_Stream(CMusicSource* source) : m_pSource(source) {}

OGG_Stream::~OGG_Stream() { Close(); }

uint8_t OGG_Stream::Open()
{
    if (m_bOpened)
        return 1;
    m_pSource->m_ReadPos = 0;
    // Local until everything has succeeded: an early return frees it and leaves m_pDecoder null,
    // on which Read gives 0.
    auto decoder = std::make_unique<Decoder>();
    Decoder& d = *decoder;
    ogg_sync_init(&d.sync);
    d.Feed(m_pSource);
    if (ogg_sync_pageout(&d.sync, &d.page) != 1)
        return 0;

    ogg_stream_init(&d.stream, ogg_page_serialno(&d.page));
    d.bStream = true;
    vorbis_info_init(&d.info);
    vorbis_comment_init(&d.comment);
    d.bInfo = true;
    if (ogg_stream_pagein(&d.stream, &d.page) < 0 || ogg_stream_packetout(&d.stream, &d.packet) != 1 ||
        vorbis_synthesis_headerin(&d.info, &d.comment, &d.packet) < 0)
        return 0;

    // Counts the comment and setup headers; the identification header was taken above. A packet
    // may span pages and a page may span chunks, so each inner loop falls back to the one outside
    // it when it runs short.
    int headers = 0;
    while (headers < 2) {
        while (headers < 2) {
            const int page = ogg_sync_pageout(&d.sync, &d.page);
            if (page == 0)
                break;
            if (page < 0)
                continue;   // a sync error is skipped
            ogg_stream_pagein(&d.stream, &d.page);
            while (headers < 2) {
                const int got = ogg_stream_packetout(&d.stream, &d.packet);
                if (got == 0)
                    break;
                if (got < 0 || vorbis_synthesis_headerin(&d.info, &d.comment, &d.packet) < 0)
                    return 0;
                ++headers;
            }
        }
        if (headers < 2 && d.Feed(m_pSource) == 0)
            return 0;
    }
    d.Feed(m_pSource);

    if (vorbis_synthesis_init(&d.dsp, &d.info) != 0)
        return 0;
    d.bDsp = true;
    if (vorbis_block_init(&d.dsp, &d.block) != 0)
        return 0;
    d.bBlock = true;
    // The position after the chunks fed so far, not where the audio begins. If the headers end in
    // the second chunk, the extra feed makes this 12,288, and the audio bytes before it already
    // sit in the decoder.
    m_DataStart = m_pSource->m_ReadPos;
    m_pDecoder = std::move(decoder);
    m_bOpened = 1;
    return 1;
}

void OGG_Stream::Close()
{
    if (!m_bOpened)
        return;
    m_bEnd = 0;
    m_bOpened = 0;
    m_pDecoder.reset();
    Seek(0);
}

void OGG_Stream::Seek(int offset)
{
    const long position = static_cast<long>(m_DataStart) + offset;
    m_pSource->m_ReadPos = static_cast<int>(std::clamp<long>(position, 0, m_pSource->m_Size));
    m_bEnd = 0;
}

// Seeking alone would lose the first audio, which is read along with the headers, so the decoder
// is rebuilt and Open feeds those chunks again from position 0.
uint8_t OGG_Stream::Rewind()
{
    Close();
    Open();
    Seek(0);
    return 1;
}

uint8_t OGG_Stream::DecodeNextPacket()
{
    if (m_bEnd || !m_pDecoder)
        return 1;
    Decoder& d = *m_pDecoder;
    uint8_t result = 1;
    for (;;) {
        const int got = ogg_stream_packetout(&d.stream, &d.packet);
        if (got == 1)
            break;
        if (got < 0)
            continue;   // a hole in the data: the next packet follows
        while (!m_bEnd) {
            const int page = ogg_sync_pageout(&d.sync, &d.page);
            if (page == 1) {
                ogg_stream_pagein(&d.stream, &d.page);
                break;
            }
            if (page < 0)
                continue;
            if (d.Feed(m_pSource) == 0) {
                m_bEnd = 1;
                result = 0;
            }
        }
        if (m_bEnd)
            return result;
    }
    // A packet that does not synthesise is dropped.
    if (vorbis_synthesis(&d.block, &d.packet) == 0)
        vorbis_synthesis_blockin(&d.dsp, &d.block);
    return result;
}

int16_t OGG_Stream::ToSample(float value)
{
    const float scaled = value * 32767.0f;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32767.0f)
        return -32767;
    // NaN fails both comparisons above and converting it to an integer is undefined, so it becomes
    // silence.
    if (!(scaled == scaled))
        return 0;
    return static_cast<int16_t>(scaled);
}

int OGG_Stream::Read(uint8_t* destination, int bytes)
{
    if (!m_pDecoder || !destination || bytes <= 0)
        return 0;
    Decoder& d = *m_pDecoder;
    const int channels = d.info.channels;
    const int frames = bytes / (channels * 2);
    int left = frames;
    if (m_bEnd)
        return 0;
    auto* out = reinterpret_cast<int16_t*>(destination);
    while (left > 0) {
        float** pcm = nullptr;
        const int pending = vorbis_synthesis_pcmout(&d.dsp, &pcm);
        if (pending <= 0) {
            // A packet may yield no samples, as the first audio packet does, so the loop asks
            // again until some are pending or the source ends.
            DecodeNextPacket();
        } else {
            const int take = std::min(pending, left);
            for (int i = 0; i < take; ++i)
                for (int c = 0; c < channels; ++c)
                    *out++ = ToSample(pcm[c][i]);
            // Tells libvorbis how many samples were used; the rest stay pending for the next call.
            vorbis_synthesis_read(&d.dsp, take);
            left -= take;
        }
        if (m_bEnd)
            break;
    }
    return (frames - left) * channels * 2;
}

uint32_t OGG_Stream::GetRate() const { return m_pDecoder ? static_cast<uint32_t>(m_pDecoder->info.rate) : 0; }

uint16_t OGG_Stream::GetChannels() const
{
    return m_pDecoder ? static_cast<uint16_t>(m_pDecoder->info.channels) : 0;
}
