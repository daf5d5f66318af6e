// SoundDevice: the device, the primary buffer's format and the makers of sounds.
#include "SoundDevice.h"

#include <new>
#include <vector>

// Owns one DirectSound device and turns wave data into sounds built on its buffers. Initialize has
// to come first, because the creation calls return CO_E_NOTINITIALIZED while there is no device.
// The three makers of buffered sounds differ in how they fill a WaveReader and then share
// MakeSound, which creates one buffer and duplicates it for the rest. CreateStreamingSound goes
// its own way with a single buffer and notification positions. On failure the reader and buffers
// are freed here; on success they pass to the sound object.
SoundDevice::~SoundDevice() {
    if (m_DirectSound) {
        m_DirectSound->Release();
    }
}

HRESULT SoundDevice::Initialize(HWND window, DWORD cooperativeLevel, DWORD channels, DWORD rate, DWORD bits) {
    if (m_DirectSound) {
        m_DirectSound->Release();
        m_DirectSound = nullptr;
    }
    if (FAILED(DirectSoundCreate8(nullptr, &m_DirectSound, nullptr))) {
        m_DirectSound = nullptr;
        return 0;
    }
    // A refused cooperative level leaves the device open with the primary format unset, so later
    // creation calls still get past their null check.
    if (FAILED(m_DirectSound->SetCooperativeLevel(window, cooperativeLevel))) {
        return 0;
    }
    SetPrimaryFormat(channels, rate, bits);
    return 0;
}

HRESULT SoundDevice::SetPrimaryFormat(DWORD channels, DWORD rate, DWORD bits) {
    if (!m_DirectSound) {
        return CO_E_NOTINITIALIZED;
    }
    // DirectSound takes no size or format in a primary buffer's description, so both stay zero and
    // the format is set afterwards through SetFormat.
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer *primary = nullptr;
    if (FAILED(m_DirectSound->CreateSoundBuffer(&desc, &primary, nullptr))) {
        return 0;
    }
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (WORD)channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = (WORD)bits;
    // The two derived fields must agree with the others for PCM: 2 channels of 16 bits at 22050
    // give 16 / 8 * 2 = 4 bytes a frame and 22050 * 4 = 88200 bytes a second.
    format.nBlockAlign = (WORD)(format.wBitsPerSample / 8 * format.nChannels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    primary->SetFormat(&format);
    primary->Release();
    return 0;
}

HRESULT SoundDevice::GetListener(IDirectSound3DListener8 **listener) {
    if (!listener) {
        return E_INVALIDARG;
    }
    *listener = nullptr;
    if (!m_DirectSound) {
        return CO_E_NOTINITIALIZED;
    }
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer *primary = nullptr;
    HRESULT result = m_DirectSound->CreateSoundBuffer(&desc, &primary, nullptr);
    if (FAILED(result)) {
        return result;
    }
    void *object = nullptr;
    // QueryInterface gives the listener its own reference, so the primary buffer can be released
    // whether or not the query succeeded. After a failure the caller gets a null listener along
    // with the code.
    result = primary->QueryInterface(IID_IDirectSound3DListener, &object);
    primary->Release();
    *listener = static_cast<IDirectSound3DListener8 *>(object);
    return result;
}

// Needs an open device, a result pointer and a count of at least 1, which the callers have
// checked; with a count of 0 there would be no buffers[0].
HRESULT SoundDevice::MakeSound(BufferedSound **result, WaveReader *reader, DWORD creationFlags,
                               const GUID &algorithm3D, DWORD count) {
    // Ownership is taken before anything can fail, so the error returns below free the reader.
    std::unique_ptr<WaveReader> owned(reader);
    std::vector<IDirectSoundBuffer *> buffers;
    try {
        buffers.assign(count, nullptr);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    }
    if (reader->DataSize() == 0 || !reader->Format()) {
        return E_FAIL;
    }
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = creationFlags;
    desc.dwBufferBytes = reader->DataSize();
    desc.lpwfxFormat = const_cast<WAVEFORMATEX *>(reader->Format());
    desc.guid3DAlgorithm = algorithm3D;
    HRESULT code = m_DirectSound->CreateSoundBuffer(&desc, &buffers[0], nullptr);
    if (FAILED(code)) {
        return code;
    }
    // Kept apart from code because the duplication loop overwrites it, and the first buffer's
    // success code is the one the caller should see.
    HRESULT created = code; // DS_NO_VIRTUALIZATION is passed on
    // Duplicates share the first buffer's sample memory but have their own play position, so more
    // buffers do not mean more copies of the data.
    for (DWORD i = 1; i < count; i++) {
        code = m_DirectSound->DuplicateSoundBuffer(buffers[0], &buffers[i]);
        if (FAILED(code)) {
            // Entries from i onwards hold no buffer yet. If the duplicate for i = 2 fails, buffers
            // 0 and 1 are released.
            for (DWORD j = 0; j < i; j++) {
                buffers[j]->Release();
            }
            return code;
        }
    }
    BufferedSound *sound = new (std::nothrow)
        BufferedSound(buffers.data(), desc.dwBufferBytes, count, owned.get(), creationFlags);
    if (!sound) {
        for (IDirectSoundBuffer *buffer : buffers) {
            buffer->Release();
        }
        return E_OUTOFMEMORY;
    }
    // Given up only once the sound exists; until then owned must be able to delete the reader.
    owned.release();
    *result = sound;
    return created;
}

HRESULT SoundDevice::CreateSoundFromRiffImage(BufferedSound **result, const BYTE *image, DWORD size,
                                              DWORD creationFlags, const GUID &algorithm3D, DWORD count) {
    if (!m_DirectSound) {
        return CO_E_NOTINITIALIZED;
    }
    if (!image || !result || count == 0) {
        return E_INVALIDARG;
    }
    *result = nullptr;
    WaveReader *reader = new (std::nothrow) WaveReader;
    if (!reader) {
        return E_OUTOFMEMORY;
    }
    // The result of opening is not looked at here: MakeSound answers E_FAIL for a reader left
    // without data or format.
    reader->OpenRiffImage(image, size, nullptr, WAVEFILE_READ);
    return MakeSound(result, reader, creationFlags, algorithm3D, count);
}

HRESULT SoundDevice::CreateSoundFromFile(BufferedSound **result, const char *fileName, DWORD creationFlags,
                                         const GUID &algorithm3D, DWORD count) {
    if (!m_DirectSound) {
        return CO_E_NOTINITIALIZED;
    }
    if (!fileName || !result || count == 0) {
        return E_INVALIDARG;
    }
    *result = nullptr;
    WaveReader *reader = new (std::nothrow) WaveReader;
    if (!reader) {
        return E_OUTOFMEMORY;
    }
    // Resources of type "WAVE" do not exist on this platform: the file is the only source.
    reader->Open(fileName, nullptr, WAVEFILE_READ);
    return MakeSound(result, reader, creationFlags, algorithm3D, count);
}

HRESULT SoundDevice::CreateSoundFromWaveData(BufferedSound **result, const BYTE *data, DWORD size,
                                             const WAVEFORMATEX *format, DWORD creationFlags,
                                             const GUID &algorithm3D, DWORD count) {
    if (!m_DirectSound) {
        return CO_E_NOTINITIALIZED;
    }
    if (!data || !result || !format || count == 0) {
        return E_INVALIDARG;
    }
    *result = nullptr;
    WaveReader *reader = new (std::nothrow) WaveReader;
    if (!reader) {
        return E_OUTOFMEMORY;
    }
    reader->AttachMemory(data, size, format);
    return MakeSound(result, reader, creationFlags, algorithm3D, count);
}

HRESULT SoundDevice::CreateStreamingSound(StreamingSound **result, const char *fileName, DWORD creationFlags,
                                          const GUID &algorithm3D, DWORD blockCount, DWORD blockSize,
                                          HANDLE event) {
    if (!m_DirectSound) {
        return CO_E_NOTINITIALIZED;
    }
    if (!fileName || !result || !event) {
        return E_INVALIDARG;
    }
    *result = nullptr;
    // Multiplied in 64 bits so that a large request cannot wrap around: 65536 blocks of 65536
    // bytes would come out as 0 in 32 bits and slip past the size limit.
    uint64_t bufferSize = (uint64_t)blockCount * blockSize;
    if (blockCount == 0 || blockSize == 0 || bufferSize > DSBSIZE_MAX) {
        return E_INVALIDARG;
    }
    std::unique_ptr<WaveReader> reader(new (std::nothrow) WaveReader);
    if (!reader) {
        return E_OUTOFMEMORY;
    }
    if (FAILED(reader->Open(fileName, nullptr, WAVEFILE_READ))) {
        return 0;
    }
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(DSBUFFERDESC);
    // Position notification must be asked for at creation, or the buffer offers no
    // IDirectSoundNotify below.
    desc.dwFlags = creationFlags | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = (DWORD)bufferSize;
    desc.lpwfxFormat = const_cast<WAVEFORMATEX *>(reader->Format());
    desc.guid3DAlgorithm = algorithm3D;
    IDirectSoundBuffer *buffer = nullptr;
    HRESULT code = m_DirectSound->CreateSoundBuffer(&desc, &buffer, nullptr);
    if (FAILED(code)) {
        // Only these two codes reach the caller; other refusals end with 0 and a null result.
        return code == DSERR_BADFORMAT || code == E_INVALIDARG ? code : 0;
    }
    IDirectSoundNotify *notify = nullptr;
    if (FAILED(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void **>(&notify)))) {
        buffer->Release();
        return 0;
    }
    std::vector<DSBPOSITIONNOTIFY> positions(blockCount);
    for (DWORD i = 0; i < blockCount; i++) {
        // With 3 blocks of 1000 bytes the offsets are 999, 1999 and 2999. The product cannot
        // overflow, as the whole buffer was checked against DSBSIZE_MAX.
        positions[i].dwOffset = blockSize * i + blockSize - 1;
        positions[i].hEventNotify = event;
    }
    HRESULT set = notify->SetNotificationPositions(blockCount, positions.data());
    // The interface was needed only to set the positions; they belong to the buffer and outlast
    // this release.
    notify->Release();
    if (FAILED(set)) {
        buffer->Release();
        return 0;
    }
    StreamingSound *sound =
        new (std::nothrow) StreamingSound(buffer, desc.dwBufferBytes, reader.get(), blockSize, creationFlags);
    if (!sound) {
        buffer->Release();
        return E_OUTOFMEMORY;
    }
    reader.release();
    *result = sound;
    return 0;
}
