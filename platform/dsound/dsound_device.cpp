// The device: DirectSoundCreate8, buffer creation and duplication, the
// cooperative level, and the identifiers of the interfaces.
#include "dsound_internal.h"

#include <new>

// Creates the DirectSound device and its buffers on top of one shared DSoundMixer.
// DirectSoundCreate8 builds the mixer, sets the starting primary format, opens an output on it
// unless manual test mode is on, and hands both to a DSoundDevice. The device passes its mixer to
// the buffers it creates or duplicates, so they can outlive it, and it closes the output when its
// last reference goes. The two test functions at the end divide by mode: one mixes by hand where
// there is no output, the other reads frame counters where there is one.
const GUID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundBuffer8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
const GUID IID_IDirectSoundNotify = {0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};
const GUID GUID_DSFX_WAVES_REVERB = {0x87FC0268, 0x9A55, 0x4360, {0x95, 0xAA, 0x00, 0x4A, 0x1D, 0x9D, 0xE2, 0x6C}};
const GUID IID_IDirectSoundFXWavesReverb8 = {0x46858C3A, 0x0DC6, 0x45E3, {0xB7, 0x60, 0xD4, 0xEE, 0xF1, 0x6C, 0xB3, 0x25}};
const GUID IID_IDirectSound3DListener = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID DS3DALG_DEFAULT = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// What a secondary buffer may hold: DSERR_BADFORMAT, E_INVALIDARG or DS_OK.
HRESULT CheckFormat(const WAVEFORMATEX *f) {
    bool playable = f->wFormatTag == WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) &&
                    (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) && f->nSamplesPerSec >= DSBFREQUENCY_MIN &&
                    f->nSamplesPerSec <= DSBFREQUENCY_MAX;
    if (!playable) {
        return DSERR_BADFORMAT;
    }
    // The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4, 8-bit
    // mono needs 1.
    return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 ? DS_OK : E_INVALIDARG;
}

} // namespace

class DSoundDevice final : public IDirectSound8 {
public:
    DSoundDevice(std::shared_ptr<DSoundMixer> mixer, DSoundOutput *output)
        : m_Mixer(std::move(mixer)), m_Output(output) {}

    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        ULONG left = --m_References;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC *desc, IDirectSoundBuffer **buffer, void *outer) override {
        if (!buffer) {
            return E_INVALIDARG;
        }
        *buffer = nullptr;
        if (outer) {
            return DSERR_NOAGGREGATION;
        }
        if (!desc || desc->dwSize != sizeof(DSBUFFERDESC)) {
            return E_INVALIDARG;
        }
        HRESULT result = DS_OK;
        // An injected failure ends the call here, while an injected success code stays in result
        // and is returned once the buffer has been made. That is why the later returns give result
        // and not DS_OK.
        if (DSoundTestTakeInjected("CreateSoundBuffer", &result) && FAILED(result)) {
            return result;
        }
        DSoundTestRecord("CreateSoundBuffer", this, desc->dwFlags, desc->dwBufferBytes);
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // The primary buffer has no sample memory of its own, so a size or a format in its
            // description is refused.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) {
                return E_INVALIDARG;
            }
            *buffer = new DSoundBuffer(m_Mixer, desc->dwFlags, nullptr);
            return result;
        }
        if (!desc->lpwfxFormat || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) {
            return E_INVALIDARG;
        }
        HRESULT format = CheckFormat(desc->lpwfxFormat);
        if (FAILED(format)) {
            return format;
        }
        // A 3D buffer gets its left and right gains from its place, so it must be mono and may not
        // ask for pan control as well.
        if ((desc->dwFlags & DSBCAPS_CTRL3D) &&
            (desc->lpwfxFormat->nChannels != 1 || (desc->dwFlags & DSBCAPS_CTRLPAN))) {
            return E_INVALIDARG;
        }
        auto wave = std::make_shared<DSoundWave>();
        wave->format = *desc->lpwfxFormat;
        wave->format.cbSize = 0;
        // The byte rate is worked out afresh and the caller's value ignored: 4-byte blocks at
        // 44100 Hz give 176400.
        wave->format.nAvgBytesPerSec = wave->format.nBlockAlign * wave->format.nSamplesPerSec;
        try {
            // The memory starts as silence, which is 128 for unsigned 8-bit samples and 0 for
            // signed 16-bit ones.
            wave->bytes.assign(desc->dwBufferBytes, (BYTE)(wave->format.wBitsPerSample == 8 ? 128 : 0));
        } catch (const std::bad_alloc &) {
            return E_OUTOFMEMORY;
        }
        *buffer = new DSoundBuffer(m_Mixer, desc->dwFlags, std::move(wave));
        return result;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer *original, IDirectSoundBuffer **duplicate) override {
        if (!duplicate) {
            return E_INVALIDARG;
        }
        *duplicate = nullptr;
        auto *source = static_cast<DSoundBuffer *>(static_cast<IDirectSoundBuffer8 *>(original));
        // The null test must come first, since source is dereferenced after it. Each device has
        // its own mixer, so comparing mixers refuses a buffer of another device.
        if (!original || source->IsPrimary() || source->Mixer() != m_Mixer) {
            return E_INVALIDARG;
        }
        HRESULT injected;
        if (DSoundTestTakeInjected("DuplicateSoundBuffer", &injected)) {
            return injected;
        }
        DSoundTestRecord("DuplicateSoundBuffer", this);
        *duplicate = new DSoundBuffer(m_Mixer, source->Flags(), source->Wave());
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
            return E_INVALIDARG;
        }
        std::lock_guard<std::mutex> lock(m_Mixer->lock);
        m_Mixer->level = level;
        return DS_OK;
    }

    DSoundMixer &Mixer() { return *m_Mixer; }
    bool Manual() const { return m_Output == nullptr; }
    const DSoundOutput *Output() const { return m_Output; }

private:
    // The destructor's body runs before the members are destroyed, so the output is closed while
    // m_Mixer still holds the mixer.
    ~DSoundDevice() override { DSoundOutputClose(m_Output); }

    std::atomic<ULONG> m_References{1};
    std::shared_ptr<DSoundMixer> m_Mixer;
    DSoundOutput *m_Output; // null: mixed by tests
};

HRESULT DirectSoundCreate8(const GUID *device, IDirectSound8 **directSound, void *outer) {
    if (!directSound) {
        return E_INVALIDARG;
    }
    *directSound = nullptr;
    if (outer) {
        return DSERR_NOAGGREGATION;
    }
    if (device && !DSoundSameGuid(*device, DS3DALG_DEFAULT)) {
        return DSERR_NODRIVER;
    }
    if (DSoundTestDeviceCreationFails()) {
        return DSERR_NODRIVER;
    }
    auto mixer = std::make_shared<DSoundMixer>();
    // The fields agree with each other: 2 channels of 8 bits make 2-byte blocks, and 22050 of them
    // a second make 44100 bytes.
    mixer->primary = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
    DSoundOutput *output = nullptr;
    if (!DSoundTestManual()) {
        output = DSoundOutputOpen(mixer);
        if (!output) {
            return DSERR_NODRIVER;
        }
    }
    *directSound = new DSoundDevice(mixer, output);
    return DS_OK;
}

BOOL DSoundTestMix(IDirectSound8 *device, DWORD frames, int16_t *out) {
    auto *own = static_cast<DSoundDevice *>(device);
    // Mixing by hand advances the play cursors, so it is refused when an output is already drawing
    // on the same mixer. The caller's array needs room for two samples per frame.
    if (!own || !out || !own->Manual()) {
        return FALSE;
    }
    DSoundMix(own->Mixer(), out, frames);
    return TRUE;
}

BOOL DSoundTestOutputFrames(IDirectSound8 *device, unsigned long long *fed, unsigned long long *played) {
    auto *own = static_cast<DSoundDevice *>(device);
    if (!own || !fed || !played || own->Manual()) {
        return FALSE;
    }
    // The counters go through uint64_t locals because that type may differ from unsigned long
    // long, and pointers to the two would then not convert.
    uint64_t f = 0, p = 0;
    DSoundOutputFrames(own->Output(), &f, &p);
    *fed = f;
    *played = p;
    return TRUE;
}
