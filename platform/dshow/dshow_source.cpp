// The movie source: a file opened with libavformat, its first video stream
// decoded with libavcodec and turned into X8R8G8B8 pictures with libswscale,
// its first sound stream (if any) turned into 16-bit PCM with libswresample.
//
// Opening is careful with what the file may do: only the "file" protocol is
// allowed (a demuxer that names other inputs cannot reach the network), the
// path is given as a "file:" URL (a colon in a name does not pick a
// protocol), and pictures above 4096 x 4096 are refused.
//
// The decoding thread reads packets while fewer than kQueueFrames pictures
// wait to be shown, so it runs ahead of the clock by a few frames only; the
// sound decoded meanwhile goes into the sound buffer at once.
#include "dshow_internal.h"

#include "dshow_ffmpeg.h"

#include <sys/stat.h>

#include <chrono>

namespace dshow {

namespace {

// The table of FFmpeg's functions, set by the first MovieSource::Open that found the libraries; it
// is the same table for every load, and it is called only by a source that holds the libraries.
const FFmpegApi *g_Table = nullptr;
const FFmpegApi &Ff() { return *g_Table; }

constexpr size_t kQueueFrames = 8;
constexpr int kMaxPictureSide = 4096;

const AVRational kPositionBase = {1, (int)kUnitsPerSecond};

} // namespace

struct MovieSource::Codec {
    int stream = -1;
    AVCodecContext *context = nullptr;
    AVFrame *frame = nullptr;
    ~Codec() {
        Ff().av_frame_free(&frame);
        Ff().avcodec_free_context(&context);
    }
    // Opens the decoder of a stream; false when there is none or it will not open.
    bool Open(AVFormatContext *format, int index) {
        const AVCodecParameters *parameters = format->streams[index]->codecpar;
        const AVCodec *decoder = Ff().avcodec_find_decoder(parameters->codec_id);
        if (!decoder) {
            return false;
        }
        context = Ff().avcodec_alloc_context3(decoder);
        frame = Ff().av_frame_alloc();
        if (!context || !frame || Ff().avcodec_parameters_to_context(context, parameters) < 0) {
            return false;
        }
        context->thread_count = 1;
        stream = index;
        return Ff().avcodec_open2(context, decoder, nullptr) == 0;
    }
};

MovieSource::MovieSource(std::unique_ptr<FFmpegHold> hold) : m_Hold(std::move(hold)) {}

MovieSource::~MovieSource() {
    Stop();
    Ff().sws_freeContext(m_Scaler);
    Ff().swr_free(&m_Resampler);
    m_Video.reset();
    m_Sound.reset();
    Ff().avformat_close_input(&m_Format);
}

HRESULT MovieSource::Open(const std::string &path, std::unique_ptr<MovieSource> *out) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return VFW_E_FILE_NOT_FOUND;
    }
    std::unique_ptr<FFmpegHold> hold(new FFmpegHold);
    if (!hold->api()) {
        return VFW_E_UNSUPPORTED_STREAM; // no FFmpeg on this machine: no movie plays
    }
    g_Table = hold->api();
    std::unique_ptr<MovieSource> source(new MovieSource(std::move(hold)));
    AVDictionary *options = nullptr;
    Ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
    std::string url = "file:" + path;
    int opened = Ff().avformat_open_input(&source->m_Format, url.c_str(), nullptr, &options);
    Ff().av_dict_free(&options);
    if (opened < 0) {
        return VFW_E_UNSUPPORTED_STREAM;
    }
    AVFormatContext *format = source->m_Format;
    if (Ff().avformat_find_stream_info(format, nullptr) < 0) {
        return VFW_E_UNSUPPORTED_STREAM;
    }
    int video = Ff().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    source->m_Video.reset(new Codec);
    if (video < 0 || !source->m_Video->Open(format, video)) {
        return VFW_E_UNSUPPORTED_STREAM;
    }
    const AVCodecContext *v = source->m_Video->context;
    if (v->width <= 0 || v->height <= 0 || v->width > kMaxPictureSide || v->height > kMaxPictureSide ||
        v->pix_fmt == AV_PIX_FMT_NONE) {
        return VFW_E_UNSUPPORTED_STREAM;
    }
    source->m_Width = v->width;
    source->m_Height = v->height;
    source->m_Scaler = Ff().sws_getContext(v->width, v->height, v->pix_fmt, v->width, v->height, AV_PIX_FMT_BGRA,
                                      SWS_POINT, nullptr, nullptr, nullptr);
    if (!source->m_Scaler) {
        return VFW_E_UNSUPPORTED_STREAM;
    }
    AVRational rate = Ff().av_guess_frame_rate(format, format->streams[video], nullptr);
    source->m_FrameLength = rate.num > 0 && rate.den > 0 ? Ff().av_rescale(kUnitsPerSecond, rate.den, rate.num)
                                                         : kUnitsPerSecond / 25;
    if (format->duration > 0) {
        source->m_Duration = Ff().av_rescale_q(format->duration, AV_TIME_BASE_Q, kPositionBase);
    }
    // Sound is a bonus: a stream that will not decode leaves the movie silent.
    int sound = Ff().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    if (sound >= 0) {
        std::unique_ptr<Codec> codec(new Codec);
        AVCodecContext *a = nullptr;
        if (codec->Open(format, sound) && (a = codec->context)->sample_rate >= 100 && a->sample_rate <= 200000 &&
            a->ch_layout.nb_channels > 0) {
            int channels = a->ch_layout.nb_channels >= 2 ? 2 : 1;
            AVChannelLayout outLayout;
            Ff().av_channel_layout_default(&outLayout, channels);
            if (Ff().swr_alloc_set_opts2(&source->m_Resampler, &outLayout, AV_SAMPLE_FMT_S16, a->sample_rate,
                                    &a->ch_layout, a->sample_fmt, a->sample_rate, 0, nullptr) == 0 &&
                Ff().swr_init(source->m_Resampler) == 0) {
                source->m_Sound = std::move(codec);
                source->m_SoundRate = a->sample_rate;
                source->m_SoundChannels = channels;
            } else {
                Ff().swr_free(&source->m_Resampler);
            }
            Ff().av_channel_layout_uninit(&outLayout);
        }
    }
    *out = std::move(source);
    return S_OK;
}

void MovieSource::Start(MovieSound *sound) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Thread.joinable() || m_Finished) {
        return;
    }
    m_SoundOut = sound;
    m_Stopping = false;
    m_Thread = std::thread([this] { Run(); });
}

void MovieSource::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

void MovieSource::Run() {
    AVPacket *packet = Ff().av_packet_alloc();
    bool more = packet != nullptr;
    while (more) {
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Changed.wait(lock, [this] { return m_Stopping || m_Queue.size() < kQueueFrames; });
            if (m_Stopping) {
                break;
            }
        }
        if (Ff().av_read_frame(m_Format, packet) < 0) {
            // The end: drain what the decoders still hold.
            DecodePacket(nullptr);
            more = false;
        } else {
            more = DecodePacket(packet);
            Ff().av_packet_unref(packet);
        }
    }
    Ff().av_packet_free(&packet);
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Stopping) {
        m_Finished = true;
    }
    m_Changed.notify_all();
}

// Decodes one packet (null: drains both decoders). False once stopping.
bool MovieSource::DecodePacket(AVPacket *packet) {
    for (Codec *codec : {m_Video.get(), m_Sound.get()}) {
        if (!codec || (packet && packet->stream_index != codec->stream)) {
            continue;
        }
        if (Ff().avcodec_send_packet(codec->context, packet) < 0) {
            continue; // a damaged packet is skipped, as a player skips it
        }
        while (Ff().avcodec_receive_frame(codec->context, codec->frame) == 0) {
            if (codec == m_Video.get()) {
                ConvertVideo(codec->frame);
            } else {
                ConvertSound(codec->frame);
            }
            Ff().av_frame_unref(codec->frame);
        }
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Stopping) {
            return false;
        }
    }
    return true;
}

void MovieSource::ConvertVideo(AVFrame *frame) {
    const AVCodecContext *v = m_Video->context;
    if (frame->width != v->width || frame->height != v->height || frame->format != v->pix_fmt) {
        return; // the scaler was made for the stream's first size
    }
    const AVStream *stream = m_Format->streams[m_Video->stream];
    int64_t pts = frame->best_effort_timestamp;
    int64_t time;
    if (pts == AV_NOPTS_VALUE) {
        time = m_LastQueued < 0 ? 0 : m_LastQueued + m_FrameLength;
    } else {
        int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        time = Ff().av_rescale_q(pts - start, stream->time_base, kPositionBase);
    }
    if (time < 0) {
        time = 0;
    }
    VideoFrame out;
    out.time = time;
    out.width = v->width;
    out.height = v->height;
    out.pixels.resize((size_t)v->width * v->height);
    uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(out.pixels.data()), nullptr, nullptr, nullptr};
    int strides[4] = {v->width * 4, 0, 0, 0};
    Ff().sws_scale(m_Scaler, frame->data, frame->linesize, 0, v->height, planes, strides);
    for (DWORD &p : out.pixels) {
        p |= 0xFF000000u; // opaque whatever the converter wrote for alpha
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_LastQueued = std::max(m_LastQueued, time);
    m_LastEnd = std::max(m_LastEnd, time + m_FrameLength);
    m_Queue.push_back(std::move(out));
    m_Changed.notify_all();
}

void MovieSource::ConvertSound(AVFrame *frame) {
    if (!m_SoundOut || !m_Resampler || frame->nb_samples <= 0) {
        return;
    }
    const AVStream *stream = m_Format->streams[m_Sound->stream];
    if (m_SoundFrames < 0) {
        int64_t pts = frame->best_effort_timestamp;
        int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        m_SoundFrames = pts == AV_NOPTS_VALUE ? 0 : Ff().av_rescale_q(pts - start, stream->time_base, {1, m_SoundRate});
        if (m_SoundFrames < 0) {
            m_SoundFrames = 0;
        }
    }
    int capacity = Ff().swr_get_out_samples(m_Resampler, frame->nb_samples);
    if (capacity <= 0) {
        return;
    }
    std::vector<int16_t> samples((size_t)capacity * m_SoundChannels);
    uint8_t *out = reinterpret_cast<uint8_t *>(samples.data());
    int made = Ff().swr_convert(m_Resampler, &out, capacity, const_cast<const uint8_t **>(frame->extended_data),
                           frame->nb_samples);
    if (made > 0) {
        m_SoundOut->Write(m_SoundFrames, samples.data(), made);
        m_SoundFrames += made;
    }
}

bool MovieSource::TakeDueFrame(int64_t position, VideoFrame *frame) {
    std::lock_guard<std::mutex> lock(m_Lock);
    bool found = false;
    while (!m_Queue.empty() && m_Queue.front().time <= position) {
        *frame = std::move(m_Queue.front());
        m_Queue.pop_front();
        found = true;
    }
    if (found) {
        m_Changed.notify_all();
    }
    return found;
}

bool MovieSource::Finished(int64_t *lastFrameEnd) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (lastFrameEnd) {
        *lastFrameEnd = m_LastEnd;
    }
    return m_Finished;
}

bool MovieSource::WaitDecoded(int64_t position, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_Finished || m_LastQueued >= position; });
}

} // namespace dshow
