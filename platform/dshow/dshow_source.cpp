// The movie source: a file decoded by the movie decoder program in a process
// of its own, its records (dshow_decoder_protocol.h) read on the source's
// thread. The program's process never loads a decoding library.
//
// Opening waits for the decoder's description of the movie; the reading
// thread then reads records while fewer than kQueueFrames pictures wait to
// be shown, so the decoder, whose writes block on the full pipe, runs ahead of
// the clock by a few pictures only; the sound read meanwhile goes into the
// sound buffer at once. While the queue is full the thread still watches the
// pipe: once the decoder has gone (ended, crashed or killed) no more bytes can
// come, so what the pipe holds is read at once, however full the queue, and a
// decoder that died mid-movie fails it without waiting for pictures to be
// taken. Every record is checked against the description before its payload
// is read; a decoder that breaks the rules, stalls or ends before its end
// record is killed, with a trace line, and the source fails. The reading
// thread writes no trace line itself (the program's trace belongs to its main
// thread and takes no lock): it leaves the line with the source, and the
// first caller to learn of the failure (Failed, Stop) writes it.
// The same reader takes a record stream opened elsewhere (OpenRecords) one
// record at a time on the caller's thread: how the records are fuzzed.
#include "dshow_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace dshow {

namespace {

constexpr size_t kQueueFrames = 8;
constexpr int kEndGraceMs = 500; // for a decoder that closed its output to end by itself

const char *ReadFault(DecoderProcess::Read read) {
    return read == DecoderProcess::Read::Closed ? "ended" : read == DecoderProcess::Read::Stalled ? "stalled" : "was stopped";
}

} // namespace

MovieSource::~MovieSource() {
    Stop();
    if (m_Space >= 0) {
        close(m_Space);
    }
}

HRESULT MovieSource::Open(const std::string &path, std::unique_ptr<MovieSource> *out) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return VFW_E_FILE_NOT_FOUND;
    }
    std::unique_ptr<MovieSource> source(new MovieSource(path));
    if (!source->m_Decoder.Start(path)) {
        return E_FAIL;
    }
    HRESULT hr = source->Describe();
    if (FAILED(hr)) {
        return hr;
    }
    *out = std::move(source);
    return S_OK;
}

HRESULT MovieSource::OpenRecords(int output, const std::string &name, std::unique_ptr<MovieSource> *out) {
    std::unique_ptr<MovieSource> source(new MovieSource(name));
    if (!source->m_Decoder.Adopt(output)) {
        return E_FAIL;
    }
    HRESULT hr = source->Describe();
    if (FAILED(hr)) {
        return hr;
    }
    *out = std::move(source);
    return S_OK;
}

// Reads the decoder's first record: the movie's description, or its refusal.
HRESULT MovieSource::Describe() {
    uint8_t head[decoder::kHeadBytes] = {};
    DecoderProcess::Read read = m_Decoder.ReadFull(head, sizeof head, DecoderWaitMs());
    if (read != DecoderProcess::Read::Done) {
        std::string how = m_Decoder.End(read == DecoderProcess::Read::Closed ? kEndGraceMs : 0);
        Trace("dshow: the movie decoder %s before describing %s (%s)\n", ReadFault(read), m_File.c_str(),
                how.c_str());
        return E_FAIL;
    }
    const uint32_t magic = decoder::GetU32(head), kind = decoder::GetU32(head + 4), length = decoder::GetU32(head + 8);
    if (magic == decoder::kMagic && kind == decoder::KindRefused && length == 0) {
        m_Decoder.End(0);
        return VFW_E_UNSUPPORTED_STREAM;
    }
    uint8_t body[decoder::kInfoBytes];
    if (magic != decoder::kMagic || kind != decoder::KindInfo || length != decoder::kInfoBytes ||
        m_Decoder.ReadFull(body, sizeof body, DecoderWaitMs()) != DecoderProcess::Read::Done ||
        !decoder::InfoIsValid(decoder::GetInfo(body))) {
        m_Decoder.End(0);
        Trace("dshow: the movie decoder described %s wrongly; stopped\n", m_File.c_str());
        return E_FAIL;
    }
    m_Info = decoder::GetInfo(body);
    return S_OK;
}

void MovieSource::Start(MovieSound *sound) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Thread.joinable() || m_Finished || m_Failed || m_Stopping) {
        return;
    }
    m_SoundOut = sound;
    if (m_Space < 0 && (m_Space = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) {
        Trace("dshow: no event for the reading of %s: %s\n", m_File.c_str(), strerror(errno));
        m_Decoder.End(0);
        m_Failed = true;
        m_Changed.notify_all();
        return;
    }
    m_Thread = std::thread([this] { Run(); });
}

void MovieSource::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Decoder.Wake();
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
    m_Decoder.End(0);
    TraceFailure();
}

void MovieSource::Fail(const char *fault, int graceMs) {
    std::string how = m_Decoder.End(graceMs);
    char line[512];
    snprintf(line, sizeof line, "dshow: the movie decoder %s before the end of %s (%s)\n", fault, m_File.c_str(),
             how.c_str());
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Stopping) {
            return; // a stop, not a failure
        }
        m_Failed = true;
        m_FailLine = line;
    }
    m_Changed.notify_all();
}

void MovieSource::TraceFailure() const {
    std::string line;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        line.swap(m_FailLine);
    }
    if (!line.empty()) {
        Trace("%s", line.c_str());
    }
}

void MovieSource::Run() {
    bool hungUp = false; // the decoder has gone: the pipe holds all that is left, bounded by its size
    for (;;) {
        bool full = false;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Stopping) {
                return;
            }
            full = !hungUp && m_Queue.size() >= kQueueFrames;
        }
        if (full) {
            switch (m_Decoder.WaitForHangUp(m_Space)) {
            case DecoderProcess::Read::Woken:
                return; // stopping
            case DecoderProcess::Read::Closed:
                hungUp = true;
                break;
            case DecoderProcess::Read::Done:
            case DecoderProcess::Read::Stalled:
                break;
            }
            continue;
        }
        if (!ReadRecord(m_SoundOut)) {
            return;
        }
    }
}

bool MovieSource::ReadRecord(MovieSound *sound) {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Finished || m_Failed || m_Stopping) {
            return false;
        }
    }
    m_SoundOut = sound;
    uint8_t head[decoder::kHeadBytes] = {};
    Step step = Received(m_Decoder.ReadFull(head, sizeof head, DecoderWaitMs()));
    const uint32_t magic = decoder::GetU32(head), kind = decoder::GetU32(head + 4), length = decoder::GetU32(head + 8);
    if (step == Step::Ok && magic != decoder::kMagic) {
        step = Step::Bad;
    } else if (step == Step::Ok && kind == decoder::KindPicture) {
        step = ReadPicture(length);
    } else if (step == Step::Ok && kind == decoder::KindSound) {
        step = ReadSound(length);
    } else if (step == Step::Ok && kind == decoder::KindEnd && length == 0) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Finished = true;
        m_Changed.notify_all();
        return false;
    } else if (step == Step::Ok) {
        step = Step::Bad;
    }
    switch (step) {
    case Step::Ok:
        return true;
    case Step::Stopped:
        break;
    case Step::Ended:
        Fail("ended", kEndGraceMs);
        break;
    case Step::Stalled:
        Fail("stalled", 0);
        break;
    case Step::Bad:
        Fail("sent a bad record", 0);
        break;
    }
    return false;
}

MovieSource::Step MovieSource::Received(DecoderProcess::Read read) {
    switch (read) {
    case DecoderProcess::Read::Done:
        return Step::Ok;
    case DecoderProcess::Read::Closed:
        return Step::Ended;
    case DecoderProcess::Read::Stalled:
        return Step::Stalled;
    case DecoderProcess::Read::Woken:
        break;
    }
    return Step::Stopped;
}

MovieSource::Step MovieSource::ReadPicture(uint32_t length) {
    const size_t pixels = (size_t)m_Info.width * (size_t)m_Info.height;
    if (length != 8 + pixels * 4) {
        return Step::Bad;
    }
    uint8_t fixed[8];
    VideoFrame out;
    out.width = m_Info.width;
    out.height = m_Info.height;
    out.pixels.resize(pixels);
    // Blue, green, red, unused: an X8R8G8B8 value as this machine keeps it.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as they lie in memory");
    Step step = Received(m_Decoder.ReadFull(fixed, sizeof fixed, DecoderWaitMs()));
    if (step == Step::Ok) {
        step = Received(m_Decoder.ReadFull(out.pixels.data(), pixels * 4, DecoderWaitMs()));
    }
    if (step != Step::Ok) {
        return step;
    }
    out.time = decoder::GetI64(fixed);
    if (out.time < 0 || out.time > decoder::kMaxPosition) {
        return Step::Bad;
    }
    for (DWORD &p : out.pixels) {
        p |= 0xFF000000u; // opaque
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_LastQueued = std::max(m_LastQueued, out.time);
    m_LastEnd = std::max(m_LastEnd, out.time + m_Info.frameLength);
    m_Queue.push_back(std::move(out));
    m_Changed.notify_all();
    return Step::Ok;
}

MovieSource::Step MovieSource::ReadSound(uint32_t length) {
    const uint32_t block = (uint32_t)m_Info.soundChannels * 2;
    if (m_Info.soundRate == 0 || length < 8 + block || (length - 8) % block != 0 ||
        (length - 8) / block > decoder::kMaxSoundFrames) {
        return Step::Bad;
    }
    uint8_t fixed[8];
    m_Samples.resize((length - 8) / 2);
    Step step = Received(m_Decoder.ReadFull(fixed, sizeof fixed, DecoderWaitMs()));
    if (step == Step::Ok) {
        step = Received(m_Decoder.ReadFull(m_Samples.data(), length - 8, DecoderWaitMs()));
    }
    if (step != Step::Ok) {
        return step;
    }
    const int64_t at = decoder::GetI64(fixed);
    if (at < 0) {
        return Step::Bad;
    }
    if (m_SoundOut) {
        m_SoundOut->Write(at, m_Samples.data(), (int)((length - 8) / block));
    }
    return Step::Ok;
}

bool MovieSource::TakeDueFrame(int64_t position, VideoFrame *frame, bool waitForDecoder) {
    std::unique_lock<std::mutex> lock(m_Lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DecoderWaitMs());
    bool found = false;
    for (;;) {
        const bool wasFull = m_Queue.size() >= kQueueFrames;
        bool took = false;
        while (!m_Queue.empty() && m_Queue.front().time <= position) {
            *frame = std::move(m_Queue.front());
            m_Queue.pop_front();
            took = true;
        }
        if (took) {
            found = true;
            m_Changed.notify_all();
            if (wasFull && m_Space >= 0) {
                const uint64_t one = 1;
                ssize_t ignored = write(m_Space, &one, sizeof one); // the reading thread may go on
                (void)ignored;
            }
        }
        // A frame queued at or after the position: none due at it is still to come.
        if (!waitForDecoder || m_Finished || m_Failed || m_LastQueued >= position ||
            m_Changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            return found;
        }
    }
}

bool MovieSource::Finished(int64_t *lastFrameEnd) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (lastFrameEnd) {
        *lastFrameEnd = m_LastEnd;
    }
    return m_Finished;
}

bool MovieSource::Failed() const {
    bool failed;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        failed = m_Failed;
    }
    if (failed) {
        TraceFailure();
    }
    return failed;
}

bool MovieSource::WaitDecoded(int64_t position, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_Finished || m_Failed || m_LastQueued >= position; });
}

} // namespace dshow
