// FFmpeg's libraries for the movie source, opened when the first movie is
// opened rather than when the program starts: Debian's libavcodec brings some
// 150 libraries with it, whose loading and relocation cost the program's first
// frame about a third of a second and its memory some 25 MB before any movie
// plays. The functions keep their FFmpeg names inside the table.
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

// The table, the libraries opened on the first call (any thread); null when one of them or one
// of the functions is missing, and on every later call then.
const FFmpegApi *FFmpeg();

} // namespace dshow
