// SoundDevice: the DirectSound device and its primary format and 3D listener,
// and the maker of sounds from WAV data (in memory, in a file, or raw with a
// format) and of streaming sounds.
//
// Results follow COM: CO_E_NOTINITIALIZED without a device, E_INVALIDARG for
// a missing argument, E_OUTOFMEMORY, E_FAIL for a wave that is not usable,
// and DirectSound's own code when it refuses a buffer (DS_NO_VIRTUALIZATION
// counts as success and is passed on). A failing call on the way otherwise
// ends early with 0, so callers test the sound they asked for, not the code.
#pragma once

#include "BufferedSound.h"
#include "StreamingSound.h"
#include "dsound.h"

class SoundDevice {
public:
    SoundDevice() = default;
    ~SoundDevice();
    SoundDevice(const SoundDevice &) = delete;
    SoundDevice &operator=(const SoundDevice &) = delete;

    // Releases a previous device, opens the default one at the cooperative
    // level and sets the primary format; 0 in every case (without a device,
    // every creation then gives CO_E_NOTINITIALIZED).
    HRESULT Initialize(HWND window, DWORD cooperativeLevel, DWORD channels, DWORD rate, DWORD bits);
    // PCM with the channels, rate and bits; block align = bits / 8 x channels.
    HRESULT SetPrimaryFormat(DWORD channels, DWORD rate, DWORD bits);
    IDirectSound8 *DirectSound() const { return m_DirectSound; }
    // The 3D listener, from a primary buffer made with the 3D control (the
    // caller releases it): E_INVALIDARG without a result, DirectSound's code
    // when it refuses.
    HRESULT GetListener(IDirectSound3DListener8 **listener);

    // A sound of count buffers from a complete RIFF WAVE file in memory (the
    // sound keeps its own copy: the caller may free the image at once).
    HRESULT CreateSoundFromRiffImage(BufferedSound **result, const BYTE *image, DWORD size, DWORD creationFlags,
                                     const GUID &algorithm3D, DWORD count);
    // A sound from a WAV file (no resources exist on this platform).
    HRESULT CreateSoundFromFile(BufferedSound **result, const char *fileName, DWORD creationFlags,
                                const GUID &algorithm3D, DWORD count);
    // A sound from raw sample data in the given format.
    HRESULT CreateSoundFromWaveData(BufferedSound **result, const BYTE *data, DWORD size, const WAVEFORMATEX *format,
                                    DWORD creationFlags, const GUID &algorithm3D, DWORD count);
    // A streaming sound over a WAV file: blockCount blocks of blockSize bytes,
    // a notification at each block's last byte signalling the event.
    HRESULT CreateStreamingSound(StreamingSound **result, const char *fileName, DWORD creationFlags,
                                 const GUID &algorithm3D, DWORD blockCount, DWORD blockSize, HANDLE event);

private:
    // The buffers of an opened reader made into a sound (the reader is taken in every case).
    HRESULT MakeSound(BufferedSound **result, WaveReader *reader, DWORD creationFlags, const GUID &algorithm3D,
                      DWORD count);

    IDirectSound8 *m_DirectSound = nullptr;
};
