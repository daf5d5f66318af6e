// The movie's sound: a DirectSound device of the graph's own (as DirectShow's
// sound renderer has), one buffer the length of the movie, written by the
// decoding thread at each sound frame's timestamp and played once from the
// start when the graph runs. A part not yet decoded when its turn comes is
// silence, never old sound. Ten minutes at most are kept.
#include "dshow_internal.h"

#include "dsound.h"

#include <string.h>

#include <algorithm>

namespace dshow {

namespace {

constexpr int64_t kMaxSoundSeconds = 600;

} // namespace

std::unique_ptr<MovieSound> MovieSound::Create(HWND window, int rate, int channels, int64_t duration) {
    if (rate <= 0 || channels < 1 || channels > 2 || duration <= 0) {
        return nullptr;
    }
    // The length is the container's word: cut to what is kept before it is multiplied.
    const int64_t kept = std::min<int64_t>(duration, kMaxSoundSeconds * kUnitsPerSecond);
    int64_t frames = kept * rate / kUnitsPerSecond + rate / 10; // a tenth of a second to spare
    frames = std::min<int64_t>(frames, kMaxSoundSeconds * rate);
    std::unique_ptr<MovieSound> sound(new MovieSound);
    if (FAILED(DirectSoundCreate8(nullptr, &sound->m_Device, nullptr))) {
        return nullptr;
    }
    if (window) {
        sound->m_Device->SetCooperativeLevel(window, DSSCL_NORMAL);
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (WORD)channels;
    format.nSamplesPerSec = (DWORD)rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = (DWORD)(frames * format.nBlockAlign);
    desc.lpwfxFormat = &format;
    if (FAILED(sound->m_Device->CreateSoundBuffer(&desc, &sound->m_Buffer, nullptr))) {
        return nullptr;
    }
    sound->m_BlockAlign = format.nBlockAlign;
    sound->m_Bytes = desc.dwBufferBytes;
    return sound;
}

MovieSound::~MovieSound() {
    if (m_Buffer) {
        m_Buffer->Stop();
        m_Buffer->Release();
    }
    if (m_Device) {
        m_Device->Release();
    }
}

void MovieSound::Write(int64_t frameOffset, const int16_t *samples, int frames) {
    // The offset is the decoder's word: compared in frames before it becomes bytes.
    if (frameOffset < 0 || frames <= 0 || frameOffset >= (int64_t)(m_Bytes / m_BlockAlign)) {
        return;
    }
    const int64_t at = frameOffset * m_BlockAlign;
    DWORD bytes = (DWORD)std::min<int64_t>((int64_t)frames * m_BlockAlign, m_Bytes - at);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (SUCCEEDED(m_Buffer->Lock((DWORD)at, bytes, &p1, &n1, &p2, &n2, 0))) {
        memcpy(p1, samples, n1); // the region never wraps: it ends before the buffer does
        m_Buffer->Unlock(p1, n1, p2, n2);
    }
}

void MovieSound::Play() { m_Buffer->Play(0, 0, 0); }

void MovieSound::Stop() { m_Buffer->Stop(); }

} // namespace dshow
