// The Waves reverb and the 3D interfaces: the reverb runs inside the mix on
// one buffer's signal (every buffer is mixed here, so an effect per buffer
// cannot be left to the output library, which sees only the finished mix);
// the listener and the buffers' places turn into gains per side.
//
// The reverberation: per side four feedback delays of about 30 to 44 ms (the
// right side's a little longer, so the two differ) summed into two all-pass
// stages. Each delay's feedback makes its echoes fall by 60 dB in the
// reverberation time; a one-pole low-pass in the loop makes the highest
// frequencies fall in the high-frequency share of that time.
#include "dsound_internal.h"

#include <cmath>

namespace {

// Runs a reverb over a buffer's stereo signal and turns 3D positions into left and right gains.
// New settings only mark the delay lines as stale; the next Run rebuilds them through Prepare and
// then calls Side for each sample of each side. The 3D interfaces merely store vectors, which
// DSound3DGains combines when it is called. All this state belongs under the mixer lock: the
// interface classes take it, directly or through the buffer, while DSoundReverb and DSound3DGains
// take no lock and rely on their caller.
constexpr float kCombMs[4] = {29.7f, 37.1f, 41.1f, 43.7f};
constexpr float kPassMs[2] = {5.0f, 1.7f};
constexpr float kRightSpreadMs = 0.53f;
constexpr float kPassGain = 0.7f;
constexpr float kCombShare = 0.25f; // the four delays' sum scaled back to the signal's level

// Converts decibels to an amplitude factor: 0 dB gives 1, -20 dB gives 0.1.
float Decibels(float db) { return std::pow(10.0f, db / 20.0f); }

// The feedback that makes a loop of delayMs fall by 60 dB in timeMs.
float Feedback(float delayMs, float timeMs) { return std::pow(10.0f, -3.0f * delayMs / timeMs); }

// A NaN fails both comparisons, so it counts as out of range.
bool InRange(float v, float low, float high) { return v >= low && v <= high; }

// Holds the mixer as well as the reverb, because the lock it needs must still exist if the buffer
// and the device are released first.
class DSoundWavesReverb final : public DSoundSingleInterface<IDirectSoundFXWavesReverb8> {
public:
    DSoundWavesReverb(std::shared_ptr<DSoundMixer> mixer, std::shared_ptr<DSoundReverb> reverb)
        : DSoundSingleInterface(IID_IDirectSoundFXWavesReverb8), m_Mixer(std::move(mixer)), m_Reverb(std::move(reverb)) {}

    HRESULT SetAllParameters(const DSFXWavesReverb *settings) override {
        if (!settings) {
            return E_INVALIDARG;
        }
        std::lock_guard<std::mutex> lock(m_Mixer->lock);
        return m_Reverb->SetSettings(*settings) ? DS_OK : E_INVALIDARG;
    }
    HRESULT GetAllParameters(DSFXWavesReverb *settings) override {
        if (!settings) {
            return E_INVALIDARG;
        }
        std::lock_guard<std::mutex> lock(m_Mixer->lock);
        *settings = m_Reverb->Settings();
        return DS_OK;
    }

private:
    ~DSoundWavesReverb() override = default;
    std::shared_ptr<DSoundMixer> m_Mixer;
    std::shared_ptr<DSoundReverb> m_Reverb;
};

float Dot(const DS3DVECTOR &a, const DS3DVECTOR &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order of the arguments decides the sign. Top (0, 1, 0) crossed with front (0, 0, 1) gives
// (1, 0, 0), the listener's right; swapping them would exchange left and right.
DS3DVECTOR Cross(const DS3DVECTOR &a, const DS3DVECTOR &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Both interfaces hold their buffer (the primary one for the listener).
class DSoundListener3D final : public DSoundSingleInterface<IDirectSound3DListener8> {
public:
    // The reference taken here and dropped in the destructor keeps the buffer alive, and the
    // buffer keeps the mixer. The methods can therefore use a plain reference to the mixer after
    // the temporary shared pointer from Mixer() is gone.
    explicit DSoundListener3D(DSoundBuffer *primary)
        : DSoundSingleInterface(IID_IDirectSound3DListener), m_Buffer(primary) { m_Buffer->AddRef(); }

    HRESULT GetPosition(DS3DVECTOR *position) override {
        if (!position) {
            return E_INVALIDARG;
        }
        DSoundMixer &mixer = *m_Buffer->Mixer();
        std::lock_guard<std::mutex> lock(mixer.lock);
        *position = mixer.listener.position;
        return DS_OK;
    }
    // The last argument is ignored: a new position is stored at once, not deferred.
    HRESULT SetPosition(float x, float y, float z, DWORD) override {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            return E_INVALIDARG;
        }
        DSoundMixer &mixer = *m_Buffer->Mixer();
        std::lock_guard<std::mutex> lock(mixer.lock);
        mixer.listener.position = {x, y, z};
        return DS_OK;
    }
    HRESULT GetOrientation(DS3DVECTOR *front, DS3DVECTOR *top) override {
        if (!front || !top) {
            return E_INVALIDARG;
        }
        DSoundMixer &mixer = *m_Buffer->Mixer();
        std::lock_guard<std::mutex> lock(mixer.lock);
        *front = mixer.listener.front;
        *top = mixer.listener.top;
        return DS_OK;
    }
    HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD) override {
        const DS3DVECTOR front{fx, fy, fz}, top{tx, ty, tz};
        const DS3DVECTOR right = Cross(top, front);
        // Refuses zero or parallel vectors, which define no right-hand direction and would make
        // DSound3DGains divide by zero. A NaN or an infinity in any component carries through the
        // cross product and is caught too. The vectors need not be of unit length, since
        // DSound3DGains divides by the length of their product.
        if (!std::isfinite(Dot(right, right)) || Dot(right, right) <= 1e-12f) {
            return E_INVALIDARG;
        }
        DSoundMixer &mixer = *m_Buffer->Mixer();
        std::lock_guard<std::mutex> lock(mixer.lock);
        mixer.listener.front = front;
        mixer.listener.top = top;
        return DS_OK;
    }

private:
    ~DSoundListener3D() override { m_Buffer->Release(); }
    DSoundBuffer *m_Buffer;
};

// Takes no lock itself: GetPosition3D and SetPosition3D lock the mixer inside, and its mutex is
// not recursive, so locking here as well would deadlock.
class DSoundBuffer3D final : public DSoundSingleInterface<IDirectSound3DBuffer8> {
public:
    explicit DSoundBuffer3D(DSoundBuffer *buffer) : DSoundSingleInterface(IID_IDirectSound3DBuffer), m_Buffer(buffer) { m_Buffer->AddRef(); }

    HRESULT GetPosition(DS3DVECTOR *position) override {
        if (!position) {
            return E_INVALIDARG;
        }
        *position = m_Buffer->GetPosition3D();
        return DS_OK;
    }
    HRESULT SetPosition(float x, float y, float z, DWORD) override {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            return E_INVALIDARG;
        }
        m_Buffer->SetPosition3D({x, y, z});
        return DS_OK;
    }

private:
    ~DSoundBuffer3D() override { m_Buffer->Release(); }
    DSoundBuffer *m_Buffer;
};

} // namespace

DSoundReverb::DSoundReverb()
    : m_Settings{DSFX_WAVESREVERB_INGAIN_DEFAULT, DSFX_WAVESREVERB_REVERBMIX_DEFAULT,
                 DSFX_WAVESREVERB_REVERBTIME_DEFAULT, DSFX_WAVESREVERB_HIGHFREQRTRATIO_DEFAULT} {}

bool DSoundReverb::SetSettings(const DSFXWavesReverb &s) {
    if (!InRange(s.fInGain, DSFX_WAVESREVERB_INGAIN_MIN, DSFX_WAVESREVERB_INGAIN_MAX) ||
        !InRange(s.fReverbMix, DSFX_WAVESREVERB_REVERBMIX_MIN, DSFX_WAVESREVERB_REVERBMIX_MAX) ||
        !InRange(s.fReverbTime, DSFX_WAVESREVERB_REVERBTIME_MIN, DSFX_WAVESREVERB_REVERBTIME_MAX) ||
        !InRange(s.fHighFreqRTRatio, DSFX_WAVESREVERB_HIGHFREQRTRATIO_MIN, DSFX_WAVESREVERB_HIGHFREQRTRATIO_MAX)) {
        return false;
    }
    m_Settings = s;
    // Zero never equals a rate that Run accepts for processing, so the next Run rebuilds the
    // lines. Their contents are cleared then, which cuts off any reverberation still sounding.
    m_Rate = 0;
    return true;
}

void DSoundReverb::Prepare(DWORD rate) {
    const float time = m_Settings.fReverbTime;
    for (int side = 0; side < 2; side++) {
        const float spread = side == 0 ? 0.0f : kRightSpreadMs;
        for (int i = 0; i < 4; i++) {
            Line &comb = m_Combs[side][i];
            const float ms = kCombMs[i] + spread;
            // The length is cut to whole samples: 29.7 ms at 22050 Hz gives 654. The minimum of
            // one keeps the line from being empty, as Side reads the sample at the cursor without
            // a check.
            comb.samples.assign((size_t)std::max(1.0f, ms * (float)rate / 1000.0f), 0.0f);
            comb.at = 0;
            comb.held = 0.0f;
            // At a reverberation time of 1000 ms, a 50 ms loop would get 10^-0.15, about 0.71; its
            // 20 passes in that second multiply to 0.001, which is -60 dB.
            comb.feedback = Feedback(ms, time);
            // The loop's gain at the highest frequency: the feedback of the shorter time.
            const float ratio = Feedback(ms, time * m_Settings.fHighFreqRTRatio) / comb.feedback;
            // The low-pass in Side has gain 1 at zero frequency and (1 - damp) / (1 + damp) at the
            // highest. Solving that for ratio gives this line: a ratio of 0.5 needs a damp of 1/3,
            // as (2/3) / (4/3) = 0.5.
            comb.damp = (1.0f - ratio) / (1.0f + ratio);
        }
        for (int i = 0; i < 2; i++) {
            Line &pass = m_Passes[side][i];
            pass.samples.assign((size_t)std::max(1.0f, (kPassMs[i] + spread) * (float)rate / 1000.0f), 0.0f);
            pass.at = 0;
        }
    }
    m_Rate = rate;
}

float DSoundReverb::Side(int side, float in) {
    float sum = 0.0f;
    for (Line &comb : m_Combs[side]) {
        // The oldest sample is read before its slot is overwritten. It goes into the sum undamped;
        // the low-pass acts only on what is fed back.
        const float out = comb.samples[comb.at];
        comb.held = out * (1.0f - comb.damp) + comb.held * comb.damp;
        comb.samples[comb.at] = in + comb.held * comb.feedback;
        comb.at = comb.at + 1 < comb.samples.size() ? comb.at + 1 : 0;
        sum += out;
    }
    float signal = sum * kCombShare;
    for (Line &pass : m_Passes[side]) {
        const float delayed = pass.samples[pass.at];
        pass.samples[pass.at] = signal + kPassGain * delayed;
        pass.at = pass.at + 1 < pass.samples.size() ? pass.at + 1 : 0;
        signal = delayed - kPassGain * signal;
    }
    return signal;
}

void DSoundReverb::Run(float *stereo, DWORD frames, DWORD rate) {
    if (rate == 0) {
        return;
    }
    // Covers the first run, changed settings and a new output rate alike. While the rate stays the
    // same, the lines carry their echoes from one call to the next.
    if (m_Rate != rate) {
        Prepare(rate);
    }
    const float inGain = Decibels(m_Settings.fInGain);
    const float mix = Decibels(m_Settings.fReverbMix);
    for (DWORD i = 0; i < frames; i++) {
        for (int side = 0; side < 2; side++) {
            const float in = stereo[2 * i + side] * inGain;
            // The input stays at its own gain and the reverberation is added on top, so the mix
            // level does not lower the direct signal.
            stereo[2 * i + side] = in + Side(side, in) * mix;
        }
    }
}

IDirectSoundFXWavesReverb8 *DSoundMakeReverbInterface(std::shared_ptr<DSoundMixer> mixer,
                                                      std::shared_ptr<DSoundReverb> reverb) {
    return new DSoundWavesReverb(std::move(mixer), std::move(reverb));
}

IDirectSound3DListener8 *DSoundMakeListenerInterface(DSoundBuffer *primary) { return new DSoundListener3D(primary); }

IDirectSound3DBuffer8 *DSoundMake3DInterface(DSoundBuffer *buffer) { return new DSoundBuffer3D(buffer); }

void DSound3DGains(const DSoundListener &listener, const DS3DVECTOR &position, float *left, float *right) {
    const DS3DVECTOR to{position.x - listener.position.x, position.y - listener.position.y,
                        position.z - listener.position.z};
    const float distance = std::sqrt(Dot(to, to));
    // Up to a distance of 1 there is no attenuation; beyond it the gain falls as 1 / distance. At
    // distance 0 there is no direction, so the gains stay as they are and the division below is
    // avoided.
    if (distance <= 1.0f) {
        if (distance <= 0.0f) {
            return;
        }
    } else {
        *left /= distance;
        *right /= distance;
    }
    DS3DVECTOR side = Cross(listener.top, listener.front);
    const float length = std::sqrt(Dot(side, side));
    const float bearing = Dot(to, side) / (length * distance); // sine of the angle off ahead, + to the right
    // Only the side facing away is reduced. With the default listener and a source at (3, 0, 4),
    // the distance is 5 and both gains become 0.2; the bearing is 3 / 5 = 0.6, so left drops to
    // 0.08 and right stays. A source straight behind has bearing 0, like one straight ahead.
    if (bearing > 0.0f) {
        *left *= 1.0f - bearing;
    } else {
        *right *= 1.0f + bearing;
    }
}
