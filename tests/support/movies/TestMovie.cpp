// Encodes the test movies. The picture is converted to YUV with the BT.601
// limited-range coefficients the decoder side's converter undoes by default.
#include "TestMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <math.h>
#include <string.h>

#include <algorithm>

namespace {

// Encodes a run of flat-coloured pictures, and a tone if asked, into one MPEG file. WriteTestMovie
// sets up the muxer and an Encoder for each stream, writes the header, then feeds whichever stream
// is behind in time. FillPicture paints a picture, and Encode passes a frame to the codec and its
// packets to the muxer. An Encoder owns its codec context and frame, while its stream belongs to
// the format context. Each stream is flushed with a null frame before the trailer is written, and
// failures after the muxer is made break out to the shared clean-up.
struct Encoder {
    AVCodecContext *context = nullptr;
    AVStream *stream = nullptr;
    AVFrame *frame = nullptr;
    int64_t next = 0; // pts of the next frame, in the encoder's time base
    bool done = false;
    ~Encoder() {
        // Both calls accept a null pointer, so the sound encoder of a silent movie needs no
        // special case.
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

void FillPicture(AVFrame *frame, uint32_t rgb) {
    double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // White (0xFFFFFF) gives y 235, u 128 and v 128; red (0xFF0000) gives y 82, u 90 and v 240.
    int y = (int)lround(16 + 0.257 * r + 0.504 * g + 0.098 * b);
    int u = (int)lround(128 - 0.148 * r - 0.291 * g + 0.439 * b);
    int v = (int)lround(128 + 0.439 * r - 0.368 * g - 0.071 * b);
    for (int row = 0; row < frame->height; ++row) {
        // Rows are linesize bytes apart, which can be more than the width because of alignment
        // padding.
        memset(frame->data[0] + row * frame->linesize[0], y, frame->width);
    }
    // In 4:2:0 the colour planes have half the width and height: a 64 by 48 picture has 32 by 24
    // samples in each.
    for (int row = 0; row < frame->height / 2; ++row) {
        memset(frame->data[1] + row * frame->linesize[1], u, frame->width / 2);
        memset(frame->data[2] + row * frame->linesize[2], v, frame->width / 2);
    }
}

// Sends one frame (null: flush) and writes every packet that comes out.
bool Encode(AVFormatContext *out, Encoder &e, AVFrame *frame) {
    if (avcodec_send_frame(e.context, frame) < 0) {
        return false;
    }
    AVPacket *packet = av_packet_alloc();
    int r;
    // One frame may yield no packet or several, so the codec is drained until it asks for more
    // input (EAGAIN) or, after a flush, has no more to give (EOF). Any other result is a failure.
    while ((r = avcodec_receive_packet(e.context, packet)) == 0) {
        // The encoder counts in its own ticks, but the muxer may pick another time base for the
        // stream. With a stream base of 1/90000, picture 3 at 25 a second becomes 10800.
        av_packet_rescale_ts(packet, e.context->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one can
        // be filled again.
        if (av_interleaved_write_frame(out, packet) < 0) {
            av_packet_free(&packet);
            return false;
        }
    }
    av_packet_free(&packet);
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
}

bool Fail(std::string *error, const char *why) {
    if (error) {
        *error = why;
    }
    return false;
}

} // namespace

bool WriteTestMovie(const std::string &path, const TestMovieDesc &desc, std::string *error) {
    // This setting holds for the whole process, not just for this movie.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext *out = nullptr;
    // The muxer is chosen by name, so the file's extension has no say in the format.
    if (avformat_alloc_output_context2(&out, nullptr, "mpeg", path.c_str()) < 0 || !out) {
        return Fail(error, "no mpeg muxer");
    }
    Encoder video, sound;
    bool ok = false;
    do {
        const AVCodec *vc = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
        if (!vc) {
            Fail(error, "no MPEG-1 video encoder");
            break;
        }
        video.context = avcodec_alloc_context3(vc);
        video.context->width = desc.width;
        video.context->height = desc.height;
        // One tick is one picture, which lets next serve as both picture number and time stamp.
        video.context->time_base = AVRational{1, desc.framesPerSecond};
        video.context->framerate = AVRational{desc.framesPerSecond, 1};
        video.context->pix_fmt = AV_PIX_FMT_YUV420P;
        video.context->gop_size = 0; // every frame a key frame
        video.context->max_b_frames = 0;
        video.context->bit_rate = 4000000;
        video.context->flags |= AV_CODEC_FLAG_QSCALE;
        // With the QSCALE flag set, this fixes the quantiser at 2, converted to the lambda units
        // the field is kept in.
        video.context->global_quality = FF_QP2LAMBDA * 2;
        // Must be settled before avcodec_open2, since the encoder decides there where its headers
        // go.
        if (out->oformat->flags & AVFMT_GLOBALHEADER) {
            video.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if (avcodec_open2(video.context, vc, nullptr) < 0) {
            Fail(error, "MPEG-1 video encoder will not open");
            break;
        }
        video.stream = avformat_new_stream(out, nullptr);
        // Copied after the encoder is open, so that what opening filled in reaches the muxer as
        // well.
        avcodec_parameters_from_context(video.stream->codecpar, video.context);
        video.stream->time_base = video.context->time_base;
        video.frame = av_frame_alloc();
        video.frame->format = AV_PIX_FMT_YUV420P;
        video.frame->width = desc.width;
        video.frame->height = desc.height;
        av_frame_get_buffer(video.frame, 0);

        if (desc.sound) {
            const AVCodec *ac = avcodec_find_encoder(AV_CODEC_ID_MP2);
            if (!ac) {
                Fail(error, "no MP2 encoder");
                break;
            }
            sound.context = avcodec_alloc_context3(ac);
            sound.context->sample_fmt = AV_SAMPLE_FMT_S16;
            sound.context->sample_rate = 44100;
            av_channel_layout_default(&sound.context->ch_layout, 2);
            sound.context->bit_rate = 128000;
            sound.context->time_base = AVRational{1, 44100};
            if (avcodec_open2(sound.context, ac, nullptr) < 0) {
                Fail(error, "MP2 encoder will not open");
                break;
            }
            sound.stream = avformat_new_stream(out, nullptr);
            avcodec_parameters_from_context(sound.stream->codecpar, sound.context);
            sound.stream->time_base = sound.context->time_base;
            sound.frame = av_frame_alloc();
            sound.frame->format = AV_SAMPLE_FMT_S16;
            // The encoder sets frame_size when it opens; for MP2 it is 1152 samples per channel.
            sound.frame->nb_samples = sound.context->frame_size;
            sound.frame->sample_rate = 44100;
            av_channel_layout_copy(&sound.frame->ch_layout, &sound.context->ch_layout);
            av_frame_get_buffer(sound.frame, 0);
        }
        // Both streams have to exist by now, as the header describes them.
        if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0) {
            Fail(error, "cannot write the file");
            break;
        }
        // 12 pictures at 25 a second need 21168 samples. Sound goes out in whole frames of 1152,
        // so 19 frames (21888 samples) are sent and the tone runs slightly past the last picture.
        int64_t soundSamples = (int64_t)desc.frames * 44100 / desc.framesPerSecond;
        bool good = true;
        while (good && (!video.done || (desc.sound && !sound.done))) {
            // Whichever stream is behind in time goes next.
            bool videoNext = !video.done && (!desc.sound || sound.done ||
                                             video.next * 44100 <= sound.next * desc.framesPerSecond);
            // The times were compared by cross-multiplying, which avoids rounding. At 25 pictures
            // a second, picture 1 counts as 44100; sound at sample 1152 counts as 28800 and goes
            // first, and at 2304 it counts as 57600, so the picture follows.
            if (videoNext) {
                if (video.next >= desc.frames) {
                    good = Encode(out, video, nullptr);
                    video.done = true;
                    continue;
                }
                // The encoder may still hold a reference to this buffer; if so, the call gives the
                // frame its own copy before it is painted over.
                av_frame_make_writable(video.frame);
                // The empty case is tested first because size() - 1 would wrap around. With three
                // colours, picture 5 uses index 2.
                uint32_t colour = desc.colours.empty() ? 0x808080
                                  : desc.colours[std::min<size_t>((size_t)video.next, desc.colours.size() - 1)];
                FillPicture(video.frame, colour);
                video.frame->pts = video.next++;
                good = Encode(out, video, video.frame);
            } else {
                if (sound.next >= soundSamples) {
                    good = Encode(out, sound, nullptr);
                    sound.done = true;
                    continue;
                }
                av_frame_make_writable(sound.frame);
                int16_t *samples = reinterpret_cast<int16_t *>(sound.frame->data[0]);
                for (int i = 0; i < sound.frame->nb_samples; ++i) {
                    // The phase comes from the sample's place in the whole movie, so the wave runs
                    // on without a jump between frames.
                    int16_t s = (int16_t)(8000 * sin(2 * M_PI * 440 * (double)(sound.next + i) / 44100));
                    samples[2 * i] = samples[2 * i + 1] = s;
                }
                sound.frame->pts = sound.next;
                sound.next += sound.frame->nb_samples;
                good = Encode(out, sound, sound.frame);
            }
        }
        if (!good || av_write_trailer(out) < 0) {
            Fail(error, "encoding failed");
            break;
        }
        ok = true;
    } while (false);
    // Still null if the failure came before the file was opened. The format context does not close
    // it itself, so this comes before the free.
    if (out->pb) {
        avio_closep(&out->pb);
    }
    avformat_free_context(out);
    return ok;
}
