// Inside the DirectShow stand-in: the movie source (file, decoders and the
// decoding thread), the movie's sound and the graph's test hooks.
#pragma once

#include "dshow.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IDirectSoundBuffer;
class IDirectSound8;
struct AVFormatContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;
struct SwrContext;

namespace dshow {

constexpr int64_t kUnitsPerSecond = 10000000; // positions: 100 ns

// One decoded picture, rows of X8R8G8B8 values.
struct VideoFrame {
    int64_t time = 0; // when it is due, from the movie's start
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
};

class MovieSound;
class FFmpegHold;

// An opened movie file with its video decoder (and sound decoder when the file
// has sound). Start runs the decoding thread: it stays at most a few frames
// ahead of what has been taken, and writes the sound straight into the sound
// buffer at its timestamps.
class MovieSource {
public:
    // Opens a file (S_OK) or gives the reason it cannot play.
    static HRESULT Open(const std::string &path, std::unique_ptr<MovieSource> *source);
    ~MovieSource();
    MovieSource(const MovieSource &) = delete;
    MovieSource &operator=(const MovieSource &) = delete;

    // The length the container gives (100 ns); 0 when it gives none.
    int64_t Duration() const { return m_Duration; }
    // The pictures' size.
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // The sound's rate and channels (1 or 2) as it is delivered; rate 0 without sound.
    int SoundRate() const { return m_SoundRate; }
    int SoundChannels() const { return m_SoundChannels; }

    // Starts the decoding thread; sound (may be null) takes the decoded sound.
    void Start(MovieSound *sound);
    // Ends the decoding thread (waits for it).
    void Stop();
    // Takes the newest frame due at position, dropping older ones; false when none is due.
    bool TakeDueFrame(int64_t position, VideoFrame *frame);
    // True once every frame was decoded; then the end of the last frame (100 ns).
    bool Finished(int64_t *lastFrameEnd) const;
    // Waits until a frame due at or after position is queued or decoding has finished;
    // false after timeoutMs.
    bool WaitDecoded(int64_t position, int timeoutMs);

private:
    explicit MovieSource(std::unique_ptr<FFmpegHold> hold);
    struct Codec;
    void Run();
    bool DecodePacket(::AVPacket *packet);
    void ConvertVideo(::AVFrame *frame);
    void ConvertSound(::AVFrame *frame);

    std::unique_ptr<FFmpegHold> m_Hold; // first: FFmpeg stays loaded until everything below is gone
    ::AVFormatContext *m_Format = nullptr;
    std::unique_ptr<Codec> m_Video, m_Sound;
    ::SwsContext *m_Scaler = nullptr;
    ::SwrContext *m_Resampler = nullptr;
    int64_t m_Duration = 0;
    int m_Width = 0, m_Height = 0;
    int64_t m_FrameLength = 0; // 100 ns per frame
    int m_SoundRate = 0, m_SoundChannels = 0;
    int64_t m_SoundFrames = -1; // next sample frame to write; -1 until the first sound frame
    MovieSound *m_SoundOut = nullptr;

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<VideoFrame> m_Queue;
    int64_t m_LastQueued = -1; // time of the newest frame queued
    int64_t m_LastEnd = 0;
    bool m_Finished = false;
    bool m_Stopping = false;
    std::thread m_Thread;
};

// The movie's sound: one DirectSound device of the graph's own and one buffer
// the length of the movie, filled at the sound's timestamps and played once
// from the start. Without a sound device the movie plays silent.
class MovieSound {
public:
    // Null when the device or the buffer cannot be had, or the length is unknown.
    static std::unique_ptr<MovieSound> Create(HWND window, int rate, int channels, int64_t duration);
    ~MovieSound();
    // Writes 16-bit sample frames at a frame offset from the start; what lies past the end is dropped.
    void Write(int64_t frameOffset, const int16_t *samples, int frames);
    void Play();
    void Stop();
    IDirectSoundBuffer *Buffer() const { return m_Buffer; }

private:
    MovieSound() = default;
    IDirectSound8 *m_Device = nullptr;
    IDirectSoundBuffer *m_Buffer = nullptr;
    int m_BlockAlign = 0;
    DWORD m_Bytes = 0;
};

// Turns an X8R8G8B8 picture into 24-bit RGB rows (blue, green, red), bottom
// row first, each padded to a multiple of 4 bytes, as a renderer takes it.
void PictureToRgb24(const VideoFrame &frame, std::vector<BYTE> *out);

// Test hooks (dshow_testctl.cpp).
void TestNoteGraph(int delta);
void TestNoteRun(const std::string &file);
void TestNoteStop(const std::string &file, int64_t current, int64_t stop);

} // namespace dshow
