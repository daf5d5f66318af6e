// Inside the DirectShow stand-in: the movie source (the decoder process and
// the thread that reads its pictures and sound), the movie's sound and the
// graph's test hooks.
#pragma once

#include "dshow.h"
#include "dshow_decoder_protocol.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IDirectSoundBuffer;
class IDirectSound8;

namespace dshow {

constexpr int64_t kUnitsPerSecond = 10000000; // positions: 100 ns

// One decoded picture, rows of X8R8G8B8 values.
struct VideoFrame {
    int64_t time = 0; // when it is due, from the movie's start
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
};

class MovieSound;

// The decoder program: the program's folder's movie_decoder, or a test's.
std::string DecoderPath();
void SetDecoderPath(const std::string &path); // empty: the program's folder's again
// How long the source waits for the decoder's next bytes before it gives it up.
int DecoderWaitMs();
void SetDecoderWaitMs(int ms); // 0: the default again
// Whether a renderer's movie waits for its decoder to reach the clock before it picks the picture
// to show (DShowTestPicturesFollowTheClock).
bool PicturesFollowTheClock();

// One run of the decoder program on one movie file.
class DecoderProcess {
public:
    enum class Read { Done, Closed, Stalled, Woken };

    DecoderProcess() = default;
    // Ends the process (killed when still running) and closes the pipes.
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess &) = delete;
    DecoderProcess &operator=(const DecoderProcess &) = delete;

    // Starts the decoder on the movie; false, with a trace line, when it cannot start.
    bool Start(const std::string &movie);
    // Reads records from a descriptor already open instead (taken over; no process to reap):
    // a record stream kept in memory or fed through a pipe. False, with a trace line and the
    // descriptor closed, when the wake pipe cannot be had.
    bool Adopt(int output);
    // Reads exactly bytes of its output, waiting at most waitMs for each piece: Closed at
    // the end of the output or on an error, Stalled when the wait ran out, Woken after Wake.
    Read ReadFull(void *buffer, size_t bytes, int waitMs);
    // Waits, without reading, until the output has no writer left (Closed: the process has
    // ended or closed it; what it wrote before can still be read, and no more will come),
    // until signal is readable (Done; what it holds is taken) or until Wake (Woken).
    Read WaitForHangUp(int signal);
    // Ends every wait of ReadFull, WaitForHangUp and End from now on (any thread).
    void Wake();
    // Reaps the process, killing it when it has not ended within graceMs (or after Wake);
    // how it ended ("exit status 0", "signal 11", "killed"). Nothing when already reaped.
    std::string End(int graceMs);
    // The process id while it is not reaped, else 0.
    pid_t Pid() const { return m_Pid.load(); }

private:
    std::atomic<pid_t> m_Pid{0};
    int m_Output = -1;    // read end of the decoder's standard output
    int m_WakeRead = -1;  // readable once Wake was called
    int m_WakeWrite = -1;
};

// An opened movie: its decoder process, which has described the movie (size,
// length, sound). Start runs the thread that reads the decoder's records: it
// stays at most a few pictures ahead of what has been taken (the decoder,
// blocked on its pipe, waits with it) and writes the sound straight into the
// sound buffer at its timestamps. A decoder that ends early, stalls or sends a
// bad record is killed and the source has failed.
class MovieSource {
public:
    // Opens a file (S_OK) or gives the reason it cannot play: VFW_E_FILE_NOT_FOUND,
    // VFW_E_UNSUPPORTED_STREAM when the decoder refuses it, E_FAIL when the decoder
    // cannot start or fails before describing the movie.
    static HRESULT Open(const std::string &path, std::unique_ptr<MovieSource> *source);
    // Opens a record stream already open on a descriptor (taken over), named name in trace
    // lines, with the same checks and results as Open past starting the decoder.
    static HRESULT OpenRecords(int output, const std::string &name, std::unique_ptr<MovieSource> *source);
    ~MovieSource();
    MovieSource(const MovieSource &) = delete;
    MovieSource &operator=(const MovieSource &) = delete;

    // The length the container gives (100 ns); 0 when it gives none.
    int64_t Duration() const { return m_Info.duration; }
    // The pictures' size.
    int Width() const { return m_Info.width; }
    int Height() const { return m_Info.height; }
    // The sound's rate and channels (1 or 2) as it is delivered; rate 0 without sound.
    int SoundRate() const { return m_Info.soundRate; }
    int SoundChannels() const { return m_Info.soundChannels; }

    // Starts the reading thread; sound (may be null) takes the decoded sound.
    void Start(MovieSound *sound);
    // Ends the reading thread (waits for it) and the decoder.
    void Stop();
    // Takes the newest frame due at position, dropping older ones; false when none is due. With
    // waitForDecoder, first waits (up to the decoder's wait) until every frame due at position has
    // been queued, or the movie has been received or has failed, taking due frames meanwhile so
    // that a full queue never holds the decoder up.
    bool TakeDueFrame(int64_t position, VideoFrame *frame, bool waitForDecoder = false);
    // True once every frame was received; then the end of the last frame (100 ns).
    bool Finished(int64_t *lastFrameEnd) const;
    // True once the decoder failed before the end; the first call after the failure (on the
    // graph's thread) writes its trace line.
    bool Failed() const;
    // Waits until a frame due at or after position is queued, or the movie has been
    // received or has failed; false after timeoutMs.
    bool WaitDecoded(int64_t position, int timeoutMs);
    // The decoder's process id while it is not reaped, else 0.
    pid_t DecoderId() const { return m_Decoder.Pid(); }
    // Reads the next record as the reading thread does, on the calling thread (never while
    // the thread runs; nothing waits for pictures to be taken); sound (may be null) takes the
    // sound. False once every frame was received, or the source has failed or is stopping.
    bool ReadRecord(MovieSound *sound);

private:
    explicit MovieSource(const std::string &path) : m_File(path) {}
    // How reading a record went.
    enum class Step { Ok, Stopped, Ended, Stalled, Bad };
    HRESULT Describe();
    void Run();
    static Step Received(DecoderProcess::Read read);
    Step ReadPicture(uint32_t length);
    Step ReadSound(uint32_t length);
    // Ends the decoder (within graceMs) and marks the source failed, unless it is stopping;
    // the failure's trace line waits for TraceFailure.
    void Fail(const char *fault, int graceMs);
    // Writes the failure's trace line, once; on the thread that asks, never the reading thread.
    void TraceFailure() const;

    std::string m_File;
    DecoderProcess m_Decoder;
    decoder::Info m_Info;
    MovieSound *m_SoundOut = nullptr;
    std::vector<int16_t> m_Samples; // the sound record being read
    int m_Space = -1; // eventfd: a picture was taken from a full queue (the reading thread's)

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<VideoFrame> m_Queue;
    int64_t m_LastQueued = -1; // time of the newest frame queued
    int64_t m_LastEnd = 0;
    bool m_Finished = false;
    bool m_Failed = false;
    mutable std::string m_FailLine; // the failure's trace line, until written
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

// Writes one trace line of the stand-in to standard error, unless a test has quietened it;
// every line is counted (dshow_testctl.cpp).
void Trace(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Test hooks (dshow_testctl.cpp).
void TestNoteGraph(int delta);
void TestNoteRun(const std::string &file);
void TestNoteStop(const std::string &file, int64_t current, int64_t stop);

} // namespace dshow
