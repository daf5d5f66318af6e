// The stand-in's objects as its sources share them. Included only inside
// platform/dsound.
//
// One mixer per device holds every buffer's state under one lock; the output
// thread (OpenAL) or a test (manual mixing) asks it for the next stretch of
// 16-bit stereo at the primary rate. Buffers keep the mixer alive by a shared
// pointer, so a buffer outliving its device still answers (and stays silent).
#pragma once

#include "dsound.h"
#include "dsound_testctl.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DSoundBuffer;

// Sample memory shared by a buffer and its duplicates.
struct DSoundWave {
    std::vector<BYTE> bytes;
    WAVEFORMATEX format{}; // PCM, cbSize 0
};

// The listener of the 3D buffers (the primary buffer's).
struct DSoundListener {
    DS3DVECTOR position{0.0f, 0.0f, 0.0f};
    DS3DVECTOR front{0.0f, 0.0f, 1.0f};
    DS3DVECTOR top{0.0f, 1.0f, 0.0f};
};

struct DSoundMixer {
    std::mutex lock;
    std::vector<DSoundBuffer *> buffers; // live secondary buffers
    WAVEFORMATEX primary{};              // the mix's rate; starts 22050 Hz, 8-bit stereo
    DWORD level = 0;                     // cooperative level (0 until set)
    DSoundListener listener;
};

// The Waves reverb of one buffer: its settings and the filters that run it
// (per side four feedback delays, damped above the high-frequency share of
// the reverberation time, into two all-pass stages). Guarded by the mixer lock.
class DSoundReverb {
public:
    DSoundReverb();
    const DSFXWavesReverb &Settings() const { return m_Settings; }
    // FALSE for a setting outside its range (nothing changes).
    bool SetSettings(const DSFXWavesReverb &settings);
    // Replaces the interleaved stereo frames by the input gain's signal plus
    // its reverberation at the mix level. rate: frames a second.
    void Run(float *stereo, DWORD frames, DWORD rate);

private:
    struct Line {
        std::vector<float> samples;
        size_t at = 0;
        float feedback = 0.0f, damp = 0.0f, held = 0.0f;
    };
    void Prepare(DWORD rate);
    float Side(int side, float in);

    DSFXWavesReverb m_Settings;
    DWORD m_Rate = 0;       // the rate the lines were made for (0: make them again)
    Line m_Combs[2][4];
    Line m_Passes[2][2];
};

// The effect interface a caller holds: it keeps the buffer's reverb (which
// outlives a SetFX that removes it, answering still but heard no more).
IDirectSoundFXWavesReverb8 *DSoundMakeReverbInterface(std::shared_ptr<DSoundMixer> mixer,
                                                      std::shared_ptr<DSoundReverb> reverb);
// The listener's interface over a primary buffer, a 3D buffer's over a secondary one.
IDirectSound3DListener8 *DSoundMakeListenerInterface(DSoundBuffer *primary);
IDirectSound3DBuffer8 *DSoundMake3DInterface(DSoundBuffer *buffer);
// Gains of a 3D buffer at position for the listener, multiplied into left and right.
void DSound3DGains(const DSoundListener &listener, const DS3DVECTOR &position, float *left, float *right);

// Mixes frames of stereo into out (interleaved left, right) from every playing
// buffer, advancing cursors and collecting the events to signal. The lock is held.
void DSoundMixLocked(DSoundMixer &mixer, int16_t *out, DWORD frames, std::vector<HANDLE> *signals);
// Mixes under the lock, then signals the events.
void DSoundMix(DSoundMixer &mixer, int16_t *out, DWORD frames);

// Gains for a volume and a pan (hundredths of a decibel).
void DSoundGains(LONG volume, LONG pan, float *left, float *right);

class DSoundBuffer final : public IDirectSoundBuffer8 {
public:
    DSoundBuffer(std::shared_ptr<DSoundMixer> mixer, DWORD flags, std::shared_ptr<DSoundWave> wave);

    HRESULT QueryInterface(const GUID &iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCaps(DSBCAPS *caps) override;
    HRESULT GetCurrentPosition(DWORD *play, DWORD *write) override;
    HRESULT GetFormat(WAVEFORMATEX *format, DWORD size, DWORD *written) override;
    HRESULT GetVolume(LONG *volume) override;
    HRESULT GetPan(LONG *pan) override;
    HRESULT GetFrequency(DWORD *frequency) override;
    HRESULT GetStatus(DWORD *status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void **ptr1, DWORD *bytes1, void **ptr2, DWORD *bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(const WAVEFORMATEX *format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void *ptr1, DWORD bytes1, void *ptr2, DWORD bytes2) override;
    HRESULT Restore() override;
    HRESULT SetFX(DWORD count, const DSEFFECTDESC *effects, DWORD *results) override;
    HRESULT GetObjectInPath(const GUID &effectClass, DWORD index, const GUID &iid, void **object) override;

    // Called by the notify object (the mixer lock is not held).
    HRESULT SetNotifications(DWORD count, const DSBPOSITIONNOTIFY *positions);

    bool IsPrimary() const { return (m_Flags & DSBCAPS_PRIMARYBUFFER) != 0; }
    // The 3D place (the mixer lock is taken inside).
    DS3DVECTOR GetPosition3D();
    void SetPosition3D(const DS3DVECTOR &position);
    std::shared_ptr<DSoundMixer> Mixer() const { return m_Mixer; }
    std::shared_ptr<DSoundWave> Wave() const { return m_Wave; }
    DWORD Flags() const { return m_Flags; }

    // ---- Mixer side: the mixer lock is held for all of these ----
    // Adds this buffer's next frames to acc (stereo, float), advancing the cursor.
    void MixInto(float *acc, DWORD frames, DWORD outputRate, std::vector<HANDLE> *signals);
    // Loses the buffer (test control): stopped, lost, its memory gone.
    void LoseLocked();
    void StateLocked(DSoundTestBufferState *state) const;

private:
    ~DSoundBuffer() override;
    DWORD FrameCount() const;
    DWORD BytePosition() const;
    void Halt(std::vector<HANDLE> *signals);
    void NotifyPassed(DWORD firstByte, DWORD endByte, std::vector<HANDLE> *signals);

    struct Locked {
        std::unique_ptr<BYTE[]> memory;
        DWORD offset = 0, bytes1 = 0, bytes2 = 0;
    };

    std::atomic<ULONG> m_References{1};
    std::shared_ptr<DSoundMixer> m_Mixer;
    std::shared_ptr<DSoundWave> m_Wave; // null for the primary buffer
    DWORD m_Flags;
    // Guarded by the mixer lock.
    DWORD m_Frame = 0;      // play cursor, whole sample frames
    double m_Fraction = 0;  // and the part of the next frame already stepped over
    bool m_Playing = false;
    bool m_Looping = false;
    bool m_Lost = false;
    LONG m_Volume = 0;
    LONG m_Pan = 0;
    DWORD m_Frequency = 0; // 0: the format's rate
    std::vector<DSBPOSITIONNOTIFY> m_Notifications;
    std::vector<Locked> m_Locks;
    std::vector<std::shared_ptr<DSoundReverb>> m_Reverbs; // attached by SetFX, run in order
    DS3DVECTOR m_Position3D{0.0f, 0.0f, 0.0f};
    std::vector<float> m_Scratch;          // the buffer's own signal, for its reverb
};

// An object that answers one interface only: QueryInterface gives that one,
// and the last Release deletes the object (the notify, reverb and 3D objects).
template <class Interface>
class DSoundSingleInterface : public Interface {
public:
    HRESULT QueryInterface(const GUID &iid, void **object) override {
        if (!object) {
            return E_INVALIDARG;
        }
        if (DSoundSameGuid(iid, m_Iid)) {
            AddRef();
            *object = static_cast<Interface *>(this);
            return DS_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override {
        ULONG left = --m_References;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    explicit DSoundSingleInterface(const GUID &iid) : m_Iid(iid) {}
    ~DSoundSingleInterface() override = default;

private:
    const GUID &m_Iid;
    std::atomic<ULONG> m_References{1};
};

// The devices' shared test switches (dsound_testctl.cpp).
bool DSoundTestTakeInjected(const char *call, HRESULT *result);
bool DSoundTestDeviceCreationFails();
bool DSoundTestManual();
bool DSoundTestTakeRestoreRefusal();
void DSoundTestRecord(const char *call, const void *object, long long a0 = 0, long long a1 = 0);

// The back-end order for OpenAL Soft's ALSOFT_DRIVERS (dsound_drivers.cpp): "pulse,alsa," (the
// others after them), or null when the environment or a configuration file OpenAL Soft reads
// names an order already. environment answers a variable's value or null; readFile fills the
// text of a file and answers false when there is none.
using DSoundEnvironment = std::function<const char *(const char *name)>;
using DSoundFileReader = std::function<bool(const std::string &path, std::string *text)>;
const char *DSoundOpenALDriverOrder(const DSoundEnvironment &environment, const DSoundFileReader &readFile);

// The OpenAL output of one device: a thread that keeps the source's queue full.
class DSoundOutput;
// Opens the default output; null when there is none.
DSoundOutput *DSoundOutputOpen(std::shared_ptr<DSoundMixer> mixer);
void DSoundOutputClose(DSoundOutput *output);
// Frames of the mix the output has queued on OpenAL's source (counted as the mix begins,
// so a buffer seen stopped by the mix is counted), and of those the frames the
// source has played (or a change of format dropped); 0 and 0 for null.
void DSoundOutputFrames(const DSoundOutput *output, uint64_t *fed, uint64_t *played);
