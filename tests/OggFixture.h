#ifndef OGGFIXTURE_H
#define OGGFIXTURE_H

// Small Ogg Vorbis files that the tests make themselves, encoded by
// libvorbisenc from frames of two channels.

#include <QByteArray>
#include <QVector>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>

namespace OggFixture {

// `frames` holds left and right in turn, of -1 to 1, at `rate`.
inline QByteArray encode(const QVector<float>& frames, int rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, rate, 0.5f) != 0) {
        vorbis_info_clear(&info);
        return QByteArray();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    QByteArray bytes;
    ogg_page page;
    const auto writePage = [&] {
        bytes.append(reinterpret_cast<const char*>(page.header), int(page.header_len));
        bytes.append(reinterpret_cast<const char*>(page.body), int(page.body_len));
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage();

    const int chunk = 1024;
    const int total = frames.size() / 2;
    for (int done = 0; done <= total; done += chunk) {
        const int count = std::min(chunk, total - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i) {
                buffer[0][i] = frames.at(2 * (done + i));
                buffer[1][i] = frames.at(2 * (done + i) + 1);
            }
        }
        // A count of 0 marks the end of the stream.
        vorbis_analysis_wrote(&dsp, std::max(0, count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    writePage();
            }
        }
        if (count <= 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

// A click track: `clicks` short bursts of a tone, `periodMs` apart, from the
// first frame on, in the left channel alone; silence in the right.
inline QVector<float> clickTrack(int rate, int clicks, double periodMs, double tailMs = 1000.0)
{
    const int frames = int((clicks * periodMs + tailMs) * rate / 1000.0);
    QVector<float> track(2 * frames, 0.0f);
    const int clickFrames = rate / 100;
    for (int click = 0; click < clicks; ++click) {
        const int start = int(std::lround(click * periodMs * rate / 1000.0));
        for (int i = 0; i < clickFrames && start + i < frames; ++i)
            track[2 * (start + i)] = float(0.8 * std::sin(2 * M_PI * 2000.0 * i / rate) * (1.0 - double(i) / clickFrames));
    }
    return track;
}

} // namespace OggFixture

#endif
