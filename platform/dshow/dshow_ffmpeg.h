// FFmpeg's libraries for the movie source, opened while a movie is open rather
// than for the whole run: Debian's libavcodec brings some 150 libraries with
// it, whose loading and relocation cost the program's first frame about a
// third of a second, and whose pages and heap stay resident (about 25 MB) for
// as long as they are loaded. The libraries are opened by the first movie and
// closed when the last open movie goes (the intro movies are usually the only
// ones, so a match runs without them). The functions keep their FFmpeg names
// inside the table.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace dshow {

#define DSHOW_FFMPEG_FUNCTIONS(X)                                                                                     \
    X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_dict_free) X(av_dict_set) X(av_find_best_stream)    \
    X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_guess_frame_rate) X(av_log_set_level)                  \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_read_frame) X(av_rescale) X(av_rescale_q)          \
    X(avcodec_alloc_context3) X(avcodec_find_decoder) X(avcodec_free_context) X(avcodec_open2)                      \
    X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet) X(avformat_close_input)        \
    X(avformat_find_stream_info) X(avformat_open_input) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free)          \
    X(swr_get_out_samples) X(swr_init) X(sws_freeContext) X(sws_getContext) X(sws_scale)

struct FFmpegApi {
#define DSHOW_FFMPEG_DECLARE(name) decltype(&::name) name;
    DSHOW_FFMPEG_FUNCTIONS(DSHOW_FFMPEG_DECLARE)
#undef DSHOW_FFMPEG_DECLARE
};

// A hold on the libraries (any thread): the first hold opens them, the end of the last one closes
// them. api() is the table while held; null when a library or a function is missing, and for
// every later hold then (a failed load is not tried again).
class FFmpegHold {
public:
    FFmpegHold();
    ~FFmpegHold();
    FFmpegHold(const FFmpegHold &) = delete;
    FFmpegHold &operator=(const FFmpegHold &) = delete;
    const FFmpegApi *api() const { return m_Api; }

private:
    const FFmpegApi *m_Api;
};

// Whether the libraries are loaded now (some hold is alive).
bool FFmpegLoaded();

} // namespace dshow
