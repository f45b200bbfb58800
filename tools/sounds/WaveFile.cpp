/*
 * Turns float samples into sound files. The wave path builds the whole file in memory, a 44-byte
 * header and then the samples, and writes it in one go. The Ogg path streams: chunks of frames go
 * into the Vorbis encoder, its blocks become packets, and the packets gather into Ogg pages that
 * are written as they fill. On both paths a false result covers a failure to open, write or close
 * the file.
 */
#include "tools/sounds/WaveFile.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sounds {

namespace {

// Low byte first, as RIFF stores its numbers; bits above the low 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

bool WriteBytes(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so the file is closed even after a short write, and an error in flushing
    // the last buffered bytes counts as a failure.
    return std::fclose(f) == 0 && ok;
}

// The range stays symmetric: -1 gives -32767, and 0.5 gives 16383 because the cast drops the
// fraction.
int16_t ToInt16(float v) { return static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f); }

// Without flush a page comes out only once libogg has gathered enough for it; with flush whatever
// is waiting is forced out.
bool WritePages(FILE* f, ogg_stream_state* stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        if (std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) !=
                static_cast<size_t>(page.header_len) ||
            std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) != static_cast<size_t>(page.body_len))
            return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> WaveBytes(const strPcm& pcm)
{
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // 36 is 4 for "WAVE", 24 for the fmt chunk and 8 for the data chunk's head: 44100 data bytes
    // give 44136.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, pcm.channels);
    Put32(out, pcm.rate);
    Put32(out, pcm.rate * pcm.channels * 2u);
    Put16(out, pcm.channels * 2u);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : pcm.samples)
        Put16(out, static_cast<uint16_t>(ToInt16(s)));
    return out;
}

bool WriteWave(const std::string& path, const strPcm& pcm)
{
    const std::vector<uint8_t> bytes = WaveBytes(pcm);
    return WriteBytes(path, bytes.data(), bytes.size());
}

bool WriteOgg(const std::string& path, const strPcm& pcm, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, pcm.channels, static_cast<long>(pcm.rate), quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7411);   // a fixed serial: the same bytes every build

    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open doesn't return: ok turns false, the encoding is skipped and the clear calls at
    // the end still run.
    bool ok = f != nullptr;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushed because Vorbis audio has to start on a fresh page after the three headers.
    ok = ok && WritePages(f, &stream, true);

    const size_t frames = pcm.Frames();
    constexpr size_t CHUNK = 1024;
    // Runs one round past the data to end the stream: 2500 frames go in as 1024, 1024, 452 and 0.
    // Empty input starts with the 0 round.
    for (size_t at = 0; ok; at += CHUNK) {
        const size_t count = at < frames ? std::min(CHUNK, frames - at) : 0;
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);   // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                for (uint16_t c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(at + i) * pcm.channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = WritePages(f, &stream, false);
            }
        }
        if (count == 0)
            break;
    }
    ok = ok && WritePages(f, &stream, true);
    if (f)
        ok = std::fclose(f) == 0 && ok;

    // The info is cleared last, as the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

} // namespace sounds
