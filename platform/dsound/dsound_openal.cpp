// The device's output through OpenAL Soft: one source with direct channels
// (so OpenAL neither pans nor spatialises the mix) fed a queue of short
// 16-bit stereo buffers by a thread of its own. Each output thread makes its
// device's context current for itself (ALC_EXT_thread_local_context), so two
// devices never fight over the process's current context; without that
// extension the context becomes the process's current one.
#include "dsound_internal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

constexpr int kQueued = 4;            // buffers in the source's queue
constexpr DWORD kPeriodFrames = 512;  // frames per buffer (23 ms at 22050 Hz)

typedef ALCboolean (*SetThreadContext)(ALCcontext *context);

bool ReadWholeFile(const std::string &path, std::string *text) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0) {
        text->append(chunk, got);
    }
    fclose(f);
    return true;
}

// OpenAL Soft reads its back-end order at its first call, so this comes before the first
// device opens (dsound_drivers.cpp says why). A value set by the user stays.
void OrderOpenALDrivers() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (const char *order = DSoundOpenALDriverOrder([](const char *name) { return getenv(name); }, ReadWholeFile)) {
            setenv("ALSOFT_DRIVERS", order, 0);
        }
    });
}

} // namespace

class DSoundOutput {
public:
    std::shared_ptr<DSoundMixer> mixer;
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    SetThreadContext setThreadContext = nullptr;
    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    bool running = true;
    int setup = 0; // 0 pending, 1 ready, -1 failed
    std::atomic<uint64_t> fedFrames{0};      // frames of the mix queued on the source (or being mixed)
    std::atomic<uint64_t> returnedFrames{0}; // of those, frames the source played (or a restart dropped)

    void Run();

private:
    bool Start(ALuint *source, ALuint *buffers);
    void Feed(ALuint source, ALuint buffer, DWORD rate);
    void Refill(ALuint source, ALint count, DWORD rate);
    void Restart(ALuint source, ALuint *buffers, DWORD rate);
    DWORD PrimaryRate();
};

DWORD DSoundOutput::PrimaryRate() {
    std::lock_guard<std::mutex> guard(mixer->lock);
    return mixer->primary.nSamplesPerSec;
}

bool DSoundOutput::Start(ALuint *source, ALuint *buffers) {
    if (setThreadContext) {
        setThreadContext(context);
    } else {
        alcMakeContextCurrent(context);
    }
    alGetError();
    alGenSources(1, source);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    alGenBuffers(kQueued, buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, source);
        return false;
    }
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) {
        alSourcei(*source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    alSourcei(*source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(*source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(*source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(*source, AL_GAIN, 1.0f);
    return true;
}

void DSoundOutput::Feed(ALuint source, ALuint buffer, DWORD rate) {
    int16_t samples[kPeriodFrames * 2];
    fedFrames += kPeriodFrames; // before the mix: whoever sees its effects sees the count
    DSoundMix(*mixer, samples, kPeriodFrames);
    alBufferData(buffer, AL_FORMAT_STEREO16, samples, (ALsizei)sizeof(samples), (ALsizei)rate);
    alSourceQueueBuffers(source, 1, &buffer);
}

// Takes the count buffers at the head of the queue (played) and queues them again with the next mix.
void DSoundOutput::Refill(ALuint source, ALint count, DWORD rate) {
    for (ALint i = 0; i < count; i++) {
        ALuint done = 0;
        alSourceUnqueueBuffers(source, 1, &done);
        returnedFrames += kPeriodFrames;
        Feed(source, done, rate);
    }
}

// Empties the queue and fills it anew at the rate (a new primary format).
void DSoundOutput::Restart(ALuint source, ALuint *buffers, DWORD rate) {
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    returnedFrames += (uint64_t)queued * kPeriodFrames;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    for (int i = 0; i < kQueued; i++) {
        Feed(source, buffers[i], rate);
    }
    alSourcePlay(source);
}

void DSoundOutput::Run() {
    ALuint source = 0;
    ALuint buffers[kQueued] = {};
    bool ok = Start(&source, buffers);
    {
        std::lock_guard<std::mutex> guard(lock);
        setup = ok ? 1 : -1;
    }
    changed.notify_all();
    if (!ok) {
        return;
    }
    DWORD rate = PrimaryRate();
    Restart(source, buffers, rate);
    std::unique_lock<std::mutex> guard(lock);
    while (running) {
        guard.unlock();
        DWORD now = PrimaryRate();
        if (now != rate) {
            rate = now;
            Restart(source, buffers, rate);
        }
        // A source that runs dry stops, and then counts every queued buffer as
        // processed and plays its whole queue again when started. So the state is
        // read before the count (stopped then: all of it was played) and again after
        // the refill (stopped now: it ran dry during the refill, having played the
        // buffers ahead of the new ones, which are refilled too before it starts).
        ALint before = AL_PLAYING;
        alGetSourcei(source, AL_SOURCE_STATE, &before);
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        Refill(source, processed, rate);
        ALint after = before;
        if (before == AL_PLAYING) {
            alGetSourcei(source, AL_SOURCE_STATE, &after);
        }
        if (after != AL_PLAYING) {
            if (before == AL_PLAYING) {
                ALint queued = 0;
                alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
                Refill(source, queued - processed, rate);
            }
            alSourcePlay(source);
        }
        guard.lock();
        changed.wait_for(guard, std::chrono::milliseconds(5), [this] { return !running; });
    }
    guard.unlock();
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(kQueued, buffers);
    if (setThreadContext) {
        setThreadContext(nullptr);
    }
}

DSoundOutput *DSoundOutputOpen(std::shared_ptr<DSoundMixer> mixer) {
    OrderOpenALDrivers();
    ALCdevice *device = alcOpenDevice(nullptr);
    if (!device) {
        return nullptr;
    }
    ALCcontext *context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    auto *output = new DSoundOutput;
    output->mixer = std::move(mixer);
    output->device = device;
    output->context = context;
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
        output->setThreadContext = (SetThreadContext)alcGetProcAddress(nullptr, "alcSetThreadContext");
    }
    output->thread = std::thread([output] { output->Run(); });
    bool ok;
    {
        std::unique_lock<std::mutex> guard(output->lock);
        output->changed.wait(guard, [output] { return output->setup != 0; });
        ok = output->setup > 0;
    }
    if (!ok) {
        DSoundOutputClose(output);
        return nullptr;
    }
    return output;
}

void DSoundOutputClose(DSoundOutput *output) {
    if (!output) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(output->lock);
        output->running = false;
    }
    output->changed.notify_all();
    output->thread.join();
    if (!output->setThreadContext && alcGetCurrentContext() == output->context) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(output->context);
    alcCloseDevice(output->device);
    delete output;
}

void DSoundOutputFrames(const DSoundOutput *output, uint64_t *fed, uint64_t *played) {
    *fed = output ? output->fedFrames.load() : 0;
    *played = output ? output->returnedFrames.load() : 0;
}
