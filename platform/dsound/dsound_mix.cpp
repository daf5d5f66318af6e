// The mix: every playing buffer, resampled linearly to the primary rate, with
// its volume and pan (or its 3D place) as gains per side, through its reverb
// when it has one, summed in floats and clamped to 16 bits. Cursors move in whole sample frames plus a fraction; a notification is
// due once the frame holding its byte has been played.
#include "dsound_internal.h"

#include <algorithm>
#include <cmath>

namespace {

float Sample(const BYTE *p, WORD bits) {
    if (bits == 8) {
        return (float)((int)p[0] - 128) * 256.0f;
    }
    return (float)(int16_t)(uint16_t)(p[0] | p[1] << 8);
}

// Left and right of one frame (a mono frame feeds both sides).
void Frame(const DSoundWave &wave, DWORD frame, float *left, float *right) {
    const WAVEFORMATEX &f = wave.format;
    const BYTE *p = wave.bytes.data() + (size_t)frame * f.nBlockAlign;
    *left = Sample(p, f.wBitsPerSample);
    *right = f.nChannels == 2 ? Sample(p + f.wBitsPerSample / 8, f.wBitsPerSample) : *left;
}

float Attenuation(LONG hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= DSBVOLUME_MIN) {
        return 0.0f;
    }
    return (float)std::pow(10.0, hundredthsOfDecibel / 2000.0);
}

} // namespace

void DSoundGains(LONG volume, LONG pan, float *left, float *right) {
    float gain = Attenuation(volume);
    *left = gain * (pan > 0 ? Attenuation(-pan) : 1.0f);
    *right = gain * (pan < 0 ? Attenuation(pan) : 1.0f);
}

void DSoundBuffer::MixInto(float *acc, DWORD frames, DWORD outputRate, std::vector<HANDLE> *signals) {
    if (!m_Playing || m_Lost) {
        return;
    }
    DWORD count = FrameCount();
    if (count == 0) {
        Halt(signals);
        return;
    }
    const WORD align = m_Wave->format.nBlockAlign;
    double rate = m_Frequency ? m_Frequency : m_Wave->format.nSamplesPerSec;
    double step = rate / outputRate;
    float gainLeft, gainRight;
    DSoundGains((m_Flags & DSBCAPS_CTRLVOLUME) ? m_Volume : 0, (m_Flags & DSBCAPS_CTRLPAN) ? m_Pan : 0, &gainLeft,
                &gainRight);
    if (m_Flags & DSBCAPS_CTRL3D) {
        DSound3DGains(m_Mixer->listener, m_Position3D, &gainLeft, &gainRight);
    }
    // With effects the buffer's signal is made apart, run through them and then added.
    float *out = acc;
    if (!m_Reverbs.empty()) {
        m_Scratch.assign((size_t)frames * 2, 0.0f);
        out = m_Scratch.data();
    }
    DWORD made = 0;
    bool ended = false;
    for (DWORD i = 0; i < frames && !ended; i++) {
        made = i + 1;
        DWORD next = m_Frame + 1 < count ? m_Frame + 1 : (m_Looping ? 0 : m_Frame);
        float l0, r0, l1, r1;
        Frame(*m_Wave, m_Frame, &l0, &r0);
        Frame(*m_Wave, next, &l1, &r1);
        float t = (float)m_Fraction;
        out[2 * i] += (l0 + (l1 - l0) * t) * gainLeft;
        out[2 * i + 1] += (r0 + (r1 - r0) * t) * gainRight;
        m_Fraction += step;
        while (m_Fraction >= 1.0) {
            m_Fraction -= 1.0;
            NotifyPassed(m_Frame * align, (m_Frame + 1) * align, signals);
            if (++m_Frame < count) {
                continue;
            }
            // Bytes of a last, partial frame are passed with the end.
            NotifyPassed(count * align, (DWORD)m_Wave->bytes.size(), signals);
            m_Frame = 0;
            if (!m_Looping) {
                m_Fraction = 0;
                Halt(signals);
                ended = true;
                break;
            }
        }
    }
    if (out != acc) {
        for (const auto &reverb : m_Reverbs) {
            reverb->Run(out, made, outputRate);
        }
        for (DWORD i = 0; i < 2 * made; i++) {
            acc[i] += out[i];
        }
    }
}

void DSoundMixLocked(DSoundMixer &mixer, int16_t *out, DWORD frames, std::vector<HANDLE> *signals) {
    std::vector<float> acc((size_t)frames * 2, 0.0f);
    DWORD rate = mixer.primary.nSamplesPerSec;
    for (DSoundBuffer *buffer : mixer.buffers) {
        buffer->MixInto(acc.data(), frames, rate, signals);
    }
    for (size_t i = 0; i < acc.size(); i++) {
        float v = std::nearbyint(acc[i]);
        out[i] = (int16_t)std::clamp(v, -32768.0f, 32767.0f);
    }
}

void DSoundMix(DSoundMixer &mixer, int16_t *out, DWORD frames) {
    std::vector<HANDLE> signals;
    {
        std::lock_guard<std::mutex> lock(mixer.lock);
        DSoundMixLocked(mixer, out, frames, &signals);
    }
    for (HANDLE event : signals) {
        SetEvent(event);
    }
}
