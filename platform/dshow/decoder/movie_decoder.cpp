// movie_decoder: decodes one movie file for the DirectShow stand-in in a
// process of its own, so that the game never maps FFmpeg's libraries (Debian's
// libavcodec brings some 150 with it, several megabytes that would stay
// resident after the intro movies). Started by the movie source with the
// file's path as its only argument; writes the records of
// dshow_decoder_protocol.h to its standard output and nothing else.
//
// The file is opened here and handed to libavformat as a stream of ours, only
// demuxers of single-file movie formats are allowed (no playlists or file
// lists), and every other open a demuxer asks for (a reference movie's other
// files) is refused: the decoder reads the file it was given and nothing else. Pictures above 4096 x 4096 are refused. The first video
// stream becomes BGRA pictures (libswscale), the first sound stream, if it
// decodes, 16-bit PCM of at most two channels (libswresample).
//
// There is no flow control of its own: a write blocks while the pipe is full,
// so the decoder runs only as far ahead as the source reads. It ends when the
// movie has been sent, or when the source closes the pipe (the write fails).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "dshow_decoder_protocol.h"
#include "movie_times.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace dshow::decoder;

constexpr int64_t kUnitsPerSecond = 10000000; // positions: 100 ns
const TimeBase kPositionBase = {1, (int)kUnitsPerSecond};
constexpr int kIoBufferBytes = 64 * 1024;
constexpr int kOutput = 1;
// The container formats a movie may come in (libavformat's demuxer names).
constexpr const char *kFormats = "mpeg,mpegvideo,mpegts,avi,mov,matroska,ogg,asf";

TimeBase Base(AVRational rational) { return {rational.num, rational.den}; }

// A frame's time in a stream, past the stream's start, in units of to (bounded).
int64_t FrameTime(const AVFrame *frame, const AVStream *stream, TimeBase to) {
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return StreamPosition(frame->best_effort_timestamp, start, Base(stream->time_base), to);
}

// Writes every byte of the pieces to the output; false when it is closed.
bool WriteAll(struct iovec *pieces, int count) {
    while (count > 0) {
        ssize_t wrote = writev(kOutput, pieces, count);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        while (count > 0 && (size_t)wrote >= pieces->iov_len) {
            wrote -= (ssize_t)pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<uint8_t *>(pieces->iov_base) + wrote;
            pieces->iov_len -= (size_t)wrote;
        }
    }
    return true;
}

// A record: its head, a fixed part and an optional bulk part.
bool WriteRecord(Kind kind, const uint8_t *fixed, size_t fixedBytes, const void *bulk, size_t bulkBytes) {
    uint8_t head[kHeadBytes];
    PutHead(head, kind, (uint32_t)(fixedBytes + bulkBytes));
    struct iovec pieces[3] = {{head, kHeadBytes},
                              {const_cast<uint8_t *>(fixed), fixedBytes},
                              {const_cast<void *>(bulk), bulkBytes}};
    return WriteAll(pieces, 3);
}

// The movie file as libavformat reads it.
struct FileStream {
    int fd = -1;
    int64_t size = 0;

    static int Read(void *opaque, uint8_t *buffer, int bytes) {
        FileStream *file = static_cast<FileStream *>(opaque);
        for (;;) {
            ssize_t got = read(file->fd, buffer, (size_t)bytes);
            if (got > 0) {
                return (int)got;
            }
            if (got == 0) {
                return AVERROR_EOF;
            }
            if (errno != EINTR) {
                return AVERROR(errno);
            }
        }
    }
    static int64_t Seek(void *opaque, int64_t offset, int whence) {
        FileStream *file = static_cast<FileStream *>(opaque);
        if (whence & AVSEEK_SIZE) {
            return file->size;
        }
        off_t at = lseek(file->fd, (off_t)offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : (int64_t)at;
    }
};

// A demuxer that names another input gets nothing.
int RefuseOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **) { return AVERROR(EPERM); }

struct Codec {
    int stream = -1;
    AVCodecContext *context = nullptr;
    AVFrame *frame = nullptr;
    ~Codec() {
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
    // Opens the decoder of a stream; false when there is none or it will not open.
    bool Open(AVFormatContext *format, int index) {
        const AVCodecParameters *parameters = format->streams[index]->codecpar;
        const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
        if (!decoder) {
            return false;
        }
        context = avcodec_alloc_context3(decoder);
        frame = av_frame_alloc();
        if (!context || !frame || avcodec_parameters_to_context(context, parameters) < 0) {
            return false;
        }
        context->thread_count = 1;
        stream = index;
        return avcodec_open2(context, decoder, nullptr) == 0;
    }
};

class Movie {
public:
    Movie() = default;
    Movie(const Movie &) = delete;
    Movie &operator=(const Movie &) = delete;
    ~Movie();
    // Opens the file; false when it is no movie this decoder plays.
    bool Open(const char *path);
    const Info &Described() const { return m_Info; }
    // Sends every picture and sound; false when the output closed.
    bool Send();

private:
    bool OpenSound();
    bool Decode(AVPacket *packet);
    bool SendPicture(AVFrame *frame);
    bool SendSound(AVFrame *frame);

    FileStream m_File;
    AVIOContext *m_Io = nullptr;
    AVFormatContext *m_Format = nullptr;
    std::unique_ptr<Codec> m_Video, m_Sound;
    SwsContext *m_Scaler = nullptr;
    SwrContext *m_Resampler = nullptr;
    Info m_Info;
    int64_t m_LastTime = -1;    // due time of the newest picture sent
    int64_t m_SoundFrames = -1; // next sample frame; -1 until the first sound frame
    std::vector<uint8_t> m_Pixels;
    std::vector<int16_t> m_Samples;
};

Movie::~Movie() {
    sws_freeContext(m_Scaler);
    swr_free(&m_Resampler);
    m_Video.reset();
    m_Sound.reset();
    avformat_close_input(&m_Format);
    if (m_Io) {
        av_freep(&m_Io->buffer);
        avio_context_free(&m_Io);
    }
    if (m_File.fd >= 0) {
        close(m_File.fd);
    }
}

bool Movie::Open(const char *path) {
    m_File.fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (m_File.fd < 0 || fstat(m_File.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    m_File.size = (int64_t)info.st_size;
    uint8_t *buffer = static_cast<uint8_t *>(av_malloc(kIoBufferBytes));
    if (!buffer) {
        return false;
    }
    m_Io = avio_alloc_context(buffer, kIoBufferBytes, 0, &m_File, FileStream::Read, nullptr, FileStream::Seek);
    m_Format = avformat_alloc_context();
    if (!m_Io || !m_Format) {
        if (!m_Io) {
            av_free(buffer);
        }
        return false;
    }
    m_Format->pb = m_Io;
    m_Format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_Format->io_open = RefuseOpen;
    // Only formats that are movies in one file: no playlists or lists of files (some of
    // those open their entries without asking io_open). The name helps the format guess;
    // nothing opens it.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    int opened = avformat_open_input(&m_Format, path, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return false; // the context is freed; the stream stays ours
    }
    if (avformat_find_stream_info(m_Format, nullptr) < 0) {
        return false;
    }
    int video = av_find_best_stream(m_Format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_Video.reset(new Codec);
    if (video < 0 || !m_Video->Open(m_Format, video)) {
        return false;
    }
    const AVCodecContext *v = m_Video->context;
    if (v->width <= 0 || v->height <= 0 || v->width > kMaxPictureSide || v->height > kMaxPictureSide ||
        v->pix_fmt == AV_PIX_FMT_NONE) {
        return false;
    }
    m_Scaler = sws_getContext(v->width, v->height, v->pix_fmt, v->width, v->height, AV_PIX_FMT_BGRA, SWS_POINT,
                              nullptr, nullptr, nullptr);
    if (!m_Scaler) {
        return false;
    }
    m_Info.width = v->width;
    m_Info.height = v->height;
    AVRational rate = av_guess_frame_rate(m_Format, m_Format->streams[video], nullptr);
    // One frame of the rate: one unit of the rate's reciprocal, {den, num}.
    m_Info.frameLength = rate.num > 0 && rate.den > 0 ? StreamPosition(1, 0, {rate.den, rate.num}, kPositionBase) : 0;
    if (m_Info.frameLength <= 0) {
        m_Info.frameLength = kUnitsPerSecond / 25;
    }
    if (m_Format->duration > 0) {
        m_Info.duration = StreamPosition(m_Format->duration, 0, Base(AV_TIME_BASE_Q), kPositionBase);
    }
    m_Pixels.resize((size_t)v->width * v->height * 4);
    OpenSound();
    return true;
}

// Sound is a bonus: a stream that will not decode leaves the movie silent.
bool Movie::OpenSound() {
    int video = m_Video->stream;
    int sound = av_find_best_stream(m_Format, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    if (sound < 0) {
        return false;
    }
    std::unique_ptr<Codec> codec(new Codec);
    if (!codec->Open(m_Format, sound)) {
        return false;
    }
    AVCodecContext *a = codec->context;
    if (a->sample_rate < kMinSoundRate || a->sample_rate > kMaxSoundRate || a->ch_layout.nb_channels <= 0) {
        return false;
    }
    int channels = a->ch_layout.nb_channels >= 2 ? 2 : 1;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    bool made = swr_alloc_set_opts2(&m_Resampler, &outLayout, AV_SAMPLE_FMT_S16, a->sample_rate, &a->ch_layout,
                                    a->sample_fmt, a->sample_rate, 0, nullptr) == 0 &&
                swr_init(m_Resampler) == 0;
    av_channel_layout_uninit(&outLayout);
    if (!made) {
        swr_free(&m_Resampler);
        return false;
    }
    m_Info.soundRate = a->sample_rate;
    m_Info.soundChannels = channels;
    m_Sound = std::move(codec);
    return true;
}

bool Movie::Send() {
    AVPacket *packet = av_packet_alloc();
    if (!packet) {
        return WriteRecord(KindEnd, nullptr, 0, nullptr, 0);
    }
    bool open = true;
    for (;;) {
        if (av_read_frame(m_Format, packet) < 0) {
            open = Decode(nullptr); // the end: drain what the decoders still hold
            break;
        }
        open = Decode(packet);
        av_packet_unref(packet);
        if (!open) {
            break;
        }
    }
    av_packet_free(&packet);
    return open && WriteRecord(KindEnd, nullptr, 0, nullptr, 0);
}

// Decodes one packet (null: drains both decoders) and sends what comes out.
bool Movie::Decode(AVPacket *packet) {
    for (Codec *codec : {m_Video.get(), m_Sound.get()}) {
        if (!codec || (packet && packet->stream_index != codec->stream)) {
            continue;
        }
        if (avcodec_send_packet(codec->context, packet) < 0) {
            continue; // a damaged packet is skipped, as a player skips it
        }
        while (avcodec_receive_frame(codec->context, codec->frame) == 0) {
            bool sent = codec == m_Video.get() ? SendPicture(codec->frame) : SendSound(codec->frame);
            av_frame_unref(codec->frame);
            if (!sent) {
                return false;
            }
        }
    }
    return true;
}

bool Movie::SendPicture(AVFrame *frame) {
    const AVCodecContext *v = m_Video->context;
    if (frame->width != v->width || frame->height != v->height || frame->format != v->pix_fmt) {
        return true; // the scaler was made for the stream's first size
    }
    const AVStream *stream = m_Format->streams[m_Video->stream];
    int64_t time;
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE) {
        time = m_LastTime < 0 ? 0 : NextPosition(m_LastTime, m_Info.frameLength);
    } else {
        time = FrameTime(frame, stream, kPositionBase);
    }
    m_LastTime = std::max(m_LastTime, time);
    uint8_t *planes[4] = {m_Pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {v->width * 4, 0, 0, 0};
    sws_scale(m_Scaler, frame->data, frame->linesize, 0, v->height, planes, strides);
    uint8_t fixed[8];
    PutI64(fixed, time);
    return WriteRecord(KindPicture, fixed, sizeof fixed, m_Pixels.data(), m_Pixels.size());
}

bool Movie::SendSound(AVFrame *frame) {
    if (!m_Resampler || frame->nb_samples <= 0) {
        return true;
    }
    if (m_SoundFrames < 0) {
        const AVStream *stream = m_Format->streams[m_Sound->stream];
        m_SoundFrames = frame->best_effort_timestamp == AV_NOPTS_VALUE
                            ? 0
                            : FrameTime(frame, stream, {1, m_Info.soundRate});
    }
    int capacity = swr_get_out_samples(m_Resampler, frame->nb_samples);
    if (capacity <= 0) {
        return true;
    }
    capacity = std::min<int>(capacity, (int)kMaxSoundFrames);
    m_Samples.resize((size_t)capacity * m_Info.soundChannels);
    uint8_t *out = reinterpret_cast<uint8_t *>(m_Samples.data());
    int made = swr_convert(m_Resampler, &out, capacity, const_cast<const uint8_t **>(frame->extended_data),
                           frame->nb_samples);
    if (made <= 0) {
        return true;
    }
    // The samples go out little-endian, as this machine keeps them.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "samples are sent as they lie in memory");
    uint8_t fixed[8];
    PutI64(fixed, m_SoundFrames);
    m_SoundFrames = NextPosition(m_SoundFrames, made);
    return WriteRecord(KindSound, fixed, sizeof fixed, m_Samples.data(), (size_t)made * m_Info.soundChannels * 2);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        static const char kUsage[] = "usage: movie_decoder FILE (records on standard output)\n";
        ssize_t ignored = write(2, kUsage, sizeof kUsage - 1);
        (void)ignored;
        return 2;
    }
    signal(SIGPIPE, SIG_IGN); // a closed output ends the decoder through its write's error
    av_log_set_level(AV_LOG_QUIET);
    Movie movie;
    if (!movie.Open(argv[1])) {
        return WriteRecord(KindRefused, nullptr, 0, nullptr, 0) ? 0 : 1;
    }
    uint8_t info[kInfoBytes];
    PutInfo(info, movie.Described());
    if (!WriteRecord(KindInfo, info, sizeof info, nullptr, 0)) {
        return 1;
    }
    return movie.Send() ? 0 : 1;
}
