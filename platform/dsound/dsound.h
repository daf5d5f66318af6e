// Our DirectSound 8 stand-in: the records, numbers and interfaces the game's
// sound kit uses, in our own words. Flags, statuses and result codes keep the
// platform's numbers.
//
// The device mixes its playing secondary buffers itself (volume and pan per
// side, rate, looping, position notifications, lost buffers) at the primary
// buffer's rate into 16-bit stereo, and streams the mix through one OpenAL
// source with direct channels, so the levels follow DirectSound's law exactly:
// volume v (hundredths of a decibel, -10000 to 0) is the gain 10^(v/2000) on
// both sides; pan p attenuates the far side by |p| hundredths of a decibel and
// leaves the near side as it is; -10000 on either is silence. The play cursor
// is where the mix has got to; the write cursor is the same place.
//
// A buffer made with DSBCAPS_CTRLFX takes the Waves reverb (SetFX), run by
// the mix on the buffer's own signal. A buffer made with DSBCAPS_CTRL3D (mono,
// without DSBCAPS_CTRLPAN) is placed in space; the listener is the primary
// buffer's (made with DSBCAPS_CTRL3D too). See the interfaces below.
//
// Interfaces count references: the creator holds one, QueryInterface adds
// one, Release drops one and frees the object with the last. A buffer keeps
// its device's mixer alive, so a buffer released after its device is safe.
// Tests steer the stand-in through dsound_testctl.h.
#pragma once

#include "win32.h"

// ---- Wave formats ----
#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
// A wave format as it is stored (18 bytes, packed), followed by cbSize bytes of
// its own for formats other than PCM.
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign; // bytes per sample frame
    WORD wBitsPerSample;
    WORD cbSize; // extra bytes after the record
} WAVEFORMATEX;
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "a wave format record is 18 bytes");

// ---- Result codes ----
#define DS_OK S_OK
#define DS_NO_VIRTUALIZATION ((HRESULT)0x0878000A) // success: 3D was not virtualised
#define DSERR_ALLOCATED ((HRESULT)0x8878000A)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001E)
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL ((HRESULT)0x88780032)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT ((HRESULT)0x88780064)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER ((HRESULT)0x88780078)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096)
#define DSERR_NOINTERFACE E_NOINTERFACE
#define DSERR_FXUNAVAILABLE ((HRESULT)0x887800B0)
#define DSERR_OBJECTNOTFOUND ((HRESULT)0x88784161)
#define DSERR_NOAGGREGATION ((HRESULT)0x80040110)

// ---- Cooperative levels ----
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// ---- Buffer creation flags (DSBUFFERDESC::dwFlags, DSBCAPS::dwFlags) ----
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_CTRLFX 0x00000200
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000

// ---- Play, status, lock ----
#define DSBPLAY_LOOPING 0x00000001
#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004
#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

// ---- Ranges ----
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF
#define DSBPN_OFFSETSTOP 0xFFFFFFFF // a notification given when the buffer stops

// ---- 3D ----
#define DS3D_IMMEDIATE 0x00000000 // the stand-in applies every 3D change at once
#define DS3D_DEFERRED 0x00000001

// ---- Effects ----
// The effect results SetFX reports per effect.
#define DSFXR_PRESENT 0
#define DSFXR_LOCSOFTWARE 2
#define DSFXR_UNKNOWN 5

// The Waves reverb's ranges (gains in decibels, time in milliseconds).
#define DSFX_WAVESREVERB_INGAIN_MIN (-96.0f)
#define DSFX_WAVESREVERB_INGAIN_MAX 0.0f
#define DSFX_WAVESREVERB_INGAIN_DEFAULT 0.0f
#define DSFX_WAVESREVERB_REVERBMIX_MIN (-96.0f)
#define DSFX_WAVESREVERB_REVERBMIX_MAX 0.0f
#define DSFX_WAVESREVERB_REVERBMIX_DEFAULT 0.0f
#define DSFX_WAVESREVERB_REVERBTIME_MIN 0.001f
#define DSFX_WAVESREVERB_REVERBTIME_MAX 3000.0f
#define DSFX_WAVESREVERB_REVERBTIME_DEFAULT 1000.0f
#define DSFX_WAVESREVERB_HIGHFREQRTRATIO_MIN 0.001f
#define DSFX_WAVESREVERB_HIGHFREQRTRATIO_MAX 0.999f
#define DSFX_WAVESREVERB_HIGHFREQRTRATIO_DEFAULT 0.001f

// ---- Records ----
// What a buffer is made of. dwSize is sizeof(DSBUFFERDESC); the primary buffer
// has no size and no format.
typedef struct _DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX *lpwfxFormat; // copied at creation
    GUID guid3DAlgorithm;      // not used by the stand-in
} DSBUFFERDESC;

// A buffer's capabilities: its creation flags and size. dwSize is sizeof(DSBCAPS).
typedef struct _DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
} DSBCAPS;

// One position notification: the event is signalled once the play cursor has
// passed the byte at dwOffset (DSBPN_OFFSETSTOP: when the buffer stops).
typedef struct _DSBPOSITIONNOTIFY {
    DWORD dwOffset;
    HANDLE hEventNotify;
} DSBPOSITIONNOTIFY;

// One effect to attach to a buffer. dwSize is sizeof(DSEFFECTDESC).
typedef struct _DSEFFECTDESC {
    DWORD dwSize;
    DWORD dwFlags;
    GUID guidDSFXClass;
    uintptr_t dwReserved1;
    uintptr_t dwReserved2;
} DSEFFECTDESC;

// The Waves reverb's settings: the gain of the signal going in, the level of
// the reverberation against it, the time the reverberation takes to fall by
// 60 dB and that of the high frequencies as a share of it.
typedef struct _DSFXWavesReverb {
    float fInGain;          // dB
    float fReverbMix;       // dB
    float fReverbTime;      // ms
    float fHighFreqRTRatio; // of fReverbTime
} DSFXWavesReverb;

// A point or a direction in the stand-in's 3D space: x right, y up, z ahead, in metres.
typedef struct _DS3DVECTOR {
    float x, y, z;
} DS3DVECTOR;

// ---- Interface and class identifiers ----
extern const GUID IID_IDirectSoundBuffer;
extern const GUID IID_IDirectSoundBuffer8;
extern const GUID IID_IDirectSoundNotify;
extern const GUID GUID_DSFX_WAVES_REVERB;
extern const GUID IID_IDirectSoundFXWavesReverb8;
extern const GUID IID_IDirectSound3DListener; // also the listener's 8 interface
extern const GUID IID_IDirectSound3DBuffer;   // also the 3D buffer's 8 interface
extern const GUID DS3DALG_DEFAULT; // all zero

inline bool DSoundSameGuid(const GUID &a, const GUID &b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; i++) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}

// ---- Interfaces ----
class IDirectSoundNotify {
public:
    virtual HRESULT QueryInterface(const GUID &iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Replaces the buffer's notifications. DSERR_INVALIDCALL while the buffer
    // plays; E_INVALIDARG for an offset past the buffer or a missing event.
    virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY *positions) = 0;

protected:
    virtual ~IDirectSoundNotify() = default;
};

// A sound buffer. Failures: E_INVALIDARG for bad arguments, DSERR_CONTROLUNAVAIL
// for a control the buffer was made without, DSERR_BUFFERLOST for a lost buffer.
class IDirectSoundBuffer {
public:
    // IDirectSoundBuffer and IDirectSoundBuffer8 give the buffer, IDirectSoundNotify
    // its notifications (buffers with DSBCAPS_CTRLPOSITIONNOTIFY), the 3D ones
    // its place or the listener (DSBCAPS_CTRL3D); E_NOINTERFACE else.
    virtual HRESULT QueryInterface(const GUID &iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetCaps(DSBCAPS *caps) = 0;
    // Play and write cursors in bytes (either may be null).
    virtual HRESULT GetCurrentPosition(DWORD *play, DWORD *write) = 0;
    // Copies the format (18 + cbSize bytes) when it fits; the size needed in written.
    virtual HRESULT GetFormat(WAVEFORMATEX *format, DWORD size, DWORD *written) = 0;
    virtual HRESULT GetVolume(LONG *volume) = 0;
    virtual HRESULT GetPan(LONG *pan) = 0;
    virtual HRESULT GetFrequency(DWORD *frequency) = 0;
    virtual HRESULT GetStatus(DWORD *status) = 0;
    // Two regions: from the offset to the buffer's end, then from its start
    // (ptr2 null, bytes2 0 when the first holds it all). The memory is the
    // caller's until Unlock, which takes what was written.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void **ptr1, DWORD *bytes1, void **ptr2, DWORD *bytes2,
                         DWORD flags) = 0;
    // Plays from the play cursor, once or looping (DSBPLAY_LOOPING); reserved must be 0.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // Primary buffer only: PCM, 1 or 2 channels, 8 or 16 bits; needs DSSCL_PRIORITY.
    virtual HRESULT SetFormat(const WAVEFORMATEX *format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    // Samples per second, or DSBFREQUENCY_ORIGINAL for the format's own rate.
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    // Halts at the play cursor.
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void *ptr1, DWORD bytes1, void *ptr2, DWORD bytes2) = 0;
    // Gives a lost buffer its memory back (the contents are gone: refill it).
    virtual HRESULT Restore() = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSoundBuffer8 : public IDirectSoundBuffer {
public:
    // Effects: DSERR_CONTROLUNAVAIL without DSBCAPS_CTRLFX, DSERR_INVALIDCALL
    // while the buffer plays or is locked. Count 0 removes every effect; the
    // one effect offered is GUID_DSFX_WAVES_REVERB (with its default settings;
    // results DSFXR_LOCSOFTWARE), any other gives DSERR_FXUNAVAILABLE (results
    // DSFXR_UNKNOWN) and attaches nothing.
    virtual HRESULT SetFX(DWORD count, const DSEFFECTDESC *effects, DWORD *results) = 0;
    // The attached effect of that class (index: among effects of the class) as
    // IID_IDirectSoundFXWavesReverb8; DSERR_OBJECTNOTFOUND when none is attached.
    virtual HRESULT GetObjectInPath(const GUID &effectClass, DWORD index, const GUID &iid, void **object) = 0;
};

// The Waves reverb attached to a buffer. E_INVALIDARG for a setting outside
// its range (the settings then stay as they were).
class IDirectSoundFXWavesReverb8 {
public:
    virtual HRESULT QueryInterface(const GUID &iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetAllParameters(const DSFXWavesReverb *settings) = 0;
    virtual HRESULT GetAllParameters(DSFXWavesReverb *settings) = 0;

protected:
    virtual ~IDirectSoundFXWavesReverb8() = default;
};

// The listener, from the primary buffer. Its front and top must not be
// parallel (E_INVALIDARG). Right is top x front; a sound to the right is heard
// on the right.
class IDirectSound3DListener8 {
public:
    virtual HRESULT QueryInterface(const GUID &iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetPosition(DS3DVECTOR *position) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT GetOrientation(DS3DVECTOR *front, DS3DVECTOR *top) = 0;
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                                   DWORD apply) = 0;

protected:
    virtual ~IDirectSound3DListener8() = default;
};

// A buffer's place. The mix takes its volume by distance d from the listener
// as 1 / d (full within 1 m) and its sides by the sound's bearing: the far
// side falls to silence as the sound moves round to 90 degrees.
class IDirectSound3DBuffer8 {
public:
    virtual HRESULT QueryInterface(const GUID &iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetPosition(DS3DVECTOR *position) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;

protected:
    virtual ~IDirectSound3DBuffer8() = default;
};

class IDirectSound8 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The primary buffer (no size, no format, DSBCAPS_PRIMARYBUFFER) or a
    // secondary buffer: PCM 8 or 16 bits, mono or stereo, DSBFREQUENCY_MIN to
    // DSBFREQUENCY_MAX samples a second (DSERR_BADFORMAT otherwise), block
    // align = channels x bits / 8, DSBSIZE_MIN to DSBSIZE_MAX bytes. A 3D
    // secondary buffer must be mono and without DSBCAPS_CTRLPAN (E_INVALIDARG).
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC *desc, IDirectSoundBuffer **buffer, void *outer) = 0;
    // A buffer sharing the original's memory, with its own cursor, volume, pan and frequency.
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer *original, IDirectSoundBuffer **duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

protected:
    virtual ~IDirectSound8() = default;
};

// The default device (device must be null): DSERR_NODRIVER when no sound
// output can be opened, DSERR_INVALIDPARAM for a device or a null result.
HRESULT DirectSoundCreate8(const GUID *device, IDirectSound8 **directSound, void *outer);
