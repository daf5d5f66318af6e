// The stand-in's Waves reverb and 3D sound, heard through the test's mix: the
// reverb's settings and their ranges, its tail falling by 60 dB in the
// reverberation time, effects attached only where the buffer allows them, and
// 3D buffers' levels by distance and bearing from the listener.
#include "dsound_fixture.h"

#include <cmath>

namespace {

const DSEFFECTDESC kReverb = {sizeof(DSEFFECTDESC), 0, GUID_DSFX_WAVES_REVERB, 0, 0};
const GUID kOtherEffect = {0xEF3E932C, 0xD40B, 0x4F51, {0x8C, 0xCF, 0x3F, 0x98, 0xF1, 0xB2, 0x9D, 0x5D}};

bool Same(const DSFXWavesReverb &a, const DSFXWavesReverb &b) {
    return a.fInGain == b.fInGain && a.fReverbMix == b.fReverbMix && a.fReverbTime == b.fReverbTime &&
           a.fHighFreqRTRatio == b.fHighFreqRTRatio;
}

// Decibels of the output's left side between two times (seconds) at 22050 Hz.
double LevelDb(const std::vector<int16_t> &out, double from, double to) {
    double sum = 0.0;
    int n = 0;
    for (int i = (int)(from * 22050); i < (int)(to * 22050); i++, n++) {
        sum += (double)out[2 * i] * out[2 * i];
    }
    return 10.0 * std::log10(sum / n + 1e-9);
}

class DSoundEffectsTest : public DSoundManualTest {
protected:
    // A mono buffer with the effects control: one impulse, then silence.
    IDirectSoundBuffer8 *Impulse(double seconds) {
        std::vector<int16_t> samples((size_t)(seconds * 22050), 0);
        samples[0] = 20000;
        return static_cast<IDirectSoundBuffer8 *>(
            Make(PcmFormat(1, 22050, 16), Samples16(samples), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFX));
    }
    IDirectSoundFXWavesReverb8 *Reverb(IDirectSoundBuffer8 *buffer) {
        void *object = nullptr;
        EXPECT_EQ(buffer->GetObjectInPath(GUID_DSFX_WAVES_REVERB, 0, IID_IDirectSoundFXWavesReverb8, &object), DS_OK);
        return static_cast<IDirectSoundFXWavesReverb8 *>(object);
    }
};

TEST_F(DSoundEffectsTest, EffectsAttachOnlyWhereTheBufferAllowsThem) {
    IDirectSoundBuffer8 *fx = Impulse(0.1);
    DWORD results[2] = {99, 99};
    void *object = nullptr;
    // Nothing attached yet, and nothing from a list with an effect not offered.
    EXPECT_EQ(fx->GetObjectInPath(GUID_DSFX_WAVES_REVERB, 0, IID_IDirectSoundFXWavesReverb8, &object),
              DSERR_OBJECTNOTFOUND);
    const DSEFFECTDESC mixed[2] = {kReverb, {sizeof(DSEFFECTDESC), 0, kOtherEffect, 0, 0}};
    EXPECT_EQ(fx->SetFX(2, mixed, results), DSERR_FXUNAVAILABLE);
    EXPECT_EQ(results[0], (DWORD)DSFXR_LOCSOFTWARE);
    EXPECT_EQ(results[1], (DWORD)DSFXR_UNKNOWN);
    EXPECT_EQ(fx->GetObjectInPath(GUID_DSFX_WAVES_REVERB, 0, IID_IDirectSoundFXWavesReverb8, &object),
              DSERR_OBJECTNOTFOUND);
    // The reverb alone; asked for by another class, index or interface it is not found.
    EXPECT_EQ(fx->SetFX(1, &kReverb, results), DS_OK);
    EXPECT_EQ(results[0], (DWORD)DSFXR_LOCSOFTWARE);
    EXPECT_EQ(fx->GetObjectInPath(kOtherEffect, 0, IID_IDirectSoundFXWavesReverb8, &object), DSERR_OBJECTNOTFOUND);
    EXPECT_EQ(fx->GetObjectInPath(GUID_DSFX_WAVES_REVERB, 1, IID_IDirectSoundFXWavesReverb8, &object),
              DSERR_OBJECTNOTFOUND);
    EXPECT_EQ(fx->GetObjectInPath(GUID_DSFX_WAVES_REVERB, 0, IID_IDirectSoundBuffer8, &object), E_NOINTERFACE);
    IDirectSoundFXWavesReverb8 *reverb = Reverb(fx);
    ASSERT_NE(reverb, nullptr);
    // Not while the buffer plays.
    fx->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(fx->SetFX(0, nullptr, nullptr), DSERR_INVALIDCALL);
    fx->Stop();
    EXPECT_EQ(fx->SetFX(0, nullptr, nullptr), DS_OK);
    // The removed reverb still answers its holder.
    DSFXWavesReverb settings{};
    EXPECT_EQ(reverb->GetAllParameters(&settings), DS_OK);
    EXPECT_EQ(reverb->Release(), 0u);
}

TEST_F(DSoundEffectsTest, ReverbSettingsKeepTheirRanges) {
    IDirectSoundBuffer8 *fx = Impulse(0.1);
    ASSERT_EQ(fx->SetFX(1, &kReverb, nullptr), DS_OK);
    IDirectSoundFXWavesReverb8 *reverb = Reverb(fx);
    ASSERT_NE(reverb, nullptr);
    DSFXWavesReverb settings{};
    ASSERT_EQ(reverb->GetAllParameters(&settings), DS_OK);
    EXPECT_TRUE(Same(settings, {0.0f, 0.0f, 1000.0f, 0.001f}));
    const DSFXWavesReverb game = {0.0f, -16.0f, 3000.0f, 0.001f};
    ASSERT_EQ(reverb->SetAllParameters(&game), DS_OK);
    const DSFXWavesReverb refused[] = {
        {0.5f, -16.0f, 3000.0f, 0.001f},   {-96.5f, -16.0f, 3000.0f, 0.001f}, {0.0f, 0.1f, 3000.0f, 0.001f},
        {0.0f, -97.0f, 3000.0f, 0.001f},   {0.0f, -16.0f, 3000.5f, 0.001f},   {0.0f, -16.0f, 0.0f, 0.001f},
        {0.0f, -16.0f, 3000.0f, 0.0005f}, {0.0f, -16.0f, 3000.0f, 1.0f},
    };
    for (const DSFXWavesReverb &bad : refused) {
        EXPECT_EQ(reverb->SetAllParameters(&bad), E_INVALIDARG) << bad.fInGain << " " << bad.fReverbMix << " "
                                                                << bad.fReverbTime << " " << bad.fHighFreqRTRatio;
    }
    EXPECT_EQ(reverb->SetAllParameters(nullptr), E_INVALIDARG);
    ASSERT_EQ(reverb->GetAllParameters(&settings), DS_OK);
    EXPECT_TRUE(Same(settings, game));
    reverb->Release();
}

// The dry impulse comes through at once; the reverberation after it falls by
// 60 dB in the reverberation time (here 30 dB between 0.1 and 0.35 s of a
// 0.5 s reverb); at the lowest mix, or with the reverb removed, the buffer is
// heard dry.
TEST_F(DSoundEffectsTest, TheTailFallsBySixtyDecibelsInTheReverbTime) {
    struct Case {
        float mix;
        bool removed;
        bool tail;
    } cases[] = {{0.0f, false, true}, {-96.0f, false, false}, {0.0f, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mix);
        IDirectSoundBuffer8 *fx = Impulse(1.0);
        ASSERT_EQ(fx->SetFX(1, &kReverb, nullptr), DS_OK);
        IDirectSoundFXWavesReverb8 *reverb = Reverb(fx);
        ASSERT_NE(reverb, nullptr);
        const DSFXWavesReverb settings = {0.0f, c.mix, 500.0f, 0.999f};
        ASSERT_EQ(reverb->SetAllParameters(&settings), DS_OK);
        reverb->Release();
        if (c.removed) {
            ASSERT_EQ(fx->SetFX(0, nullptr, nullptr), DS_OK);
        }
        fx->Play(0, 0, 0);
        std::vector<int16_t> out = Mix(22050);
        EXPECT_EQ(out[0], 20000);
        EXPECT_EQ(out[1], 20000);
        if (c.tail) {
            const double early = LevelDb(out, 0.10, 0.15), late = LevelDb(out, 0.35, 0.40);
            EXPECT_GT(early, 40.0) << "a tail is heard";
            EXPECT_NEAR(early - late, 30.0, 5.0);
        } else {
            EXPECT_LT(LevelDb(out, 0.01, 0.5), 1.0) << "silence after the impulse";
        }
        m_Made.back()->Stop();
    }
}

class DSound3DTest : public DSoundManualTest {
protected:
    void SetUp() override {
        DSoundManualTest::SetUp();
        DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
        IDirectSoundBuffer *primary = nullptr;
        ASSERT_EQ(m_Device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        void *object = nullptr;
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, &object), DS_OK);
        m_Listener = static_cast<IDirectSound3DListener8 *>(object);
        primary->Release();
    }
    void TearDown() override {
        if (m_Listener) {
            m_Listener->Release();
        }
        DSoundManualTest::TearDown();
    }
    // A mono 3D buffer of a steady 16000, playing looped, and its place.
    IDirectSound3DBuffer8 *Steady() {
        IDirectSoundBuffer *b =
            Make(PcmFormat(1, 22050, 16), Samples16(std::vector<int16_t>(64, 16000)), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D);
        void *object = nullptr;
        EXPECT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, &object), DS_OK);
        b->Play(0, 0, DSBPLAY_LOOPING);
        return static_cast<IDirectSound3DBuffer8 *>(object);
    }
    IDirectSound3DListener8 *m_Listener = nullptr;
};

TEST_F(DSound3DTest, LevelsFollowDistanceAndBearing) {
    IDirectSound3DBuffer8 *sound = Steady();
    ASSERT_NE(sound, nullptr);
    struct Case {
        DS3DVECTOR listener, front, top, sound;
        int left, right;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, 16000, 16000},   // ahead, within a metre
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 4}, 4000, 4000},     // 4 m ahead: a quarter
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {2, 0, 0}, 0, 8000},        // 2 m to the right
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 16000, 0},      // to the left
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, -2}, 8000, 8000},    // behind
        {{0, 0, 5}, {0, 0, 1}, {0, 1, 0}, {0, 0, 6}, 16000, 16000},   // the listener moved
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -3}, 0, 5333},       // facing +x, -z is on the right
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, 16000, 16000},   // on the listener
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound.x << " " << c.sound.y << " " << c.sound.z);
        ASSERT_EQ(m_Listener->SetPosition(c.listener.x, c.listener.y, c.listener.z, DS3D_IMMEDIATE), DS_OK);
        ASSERT_EQ(m_Listener->SetOrientation(c.front.x, c.front.y, c.front.z, c.top.x, c.top.y, c.top.z, DS3D_IMMEDIATE),
                  DS_OK);
        ASSERT_EQ(sound->SetPosition(c.sound.x, c.sound.y, c.sound.z, DS3D_IMMEDIATE), DS_OK);
        std::vector<int16_t> out = Mix(4);
        EXPECT_NEAR(out[6], c.left, 1);
        EXPECT_NEAR(out[7], c.right, 1);
    }
    DS3DVECTOR at{}, front{}, top{};
    EXPECT_EQ(sound->GetPosition(&at), DS_OK);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(m_Listener->GetOrientation(&front, &top), DS_OK);
    EXPECT_EQ(front.z, 1.0f);
    EXPECT_EQ(top.y, 1.0f);
    sound->Release();
}

TEST_F(DSound3DTest, WhatThe3DInterfacesRefuse) {
    // A listener whose front and top are parallel; places that are not numbers.
    EXPECT_EQ(m_Listener->SetOrientation(0, 1, 0, 0, 2, 0, DS3D_IMMEDIATE), E_INVALIDARG);
    EXPECT_EQ(m_Listener->SetPosition(NAN, 0, 0, DS3D_IMMEDIATE), E_INVALIDARG);
    EXPECT_EQ(m_Listener->GetPosition(nullptr), E_INVALIDARG);
    IDirectSound3DBuffer8 *sound = Steady();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->SetPosition(0, INFINITY, 0, DS3D_IMMEDIATE), E_INVALIDARG);
    sound->Release();
    // 3D buffers are mono and take no pan; the listener needs a 3D primary buffer.
    WAVEFORMATEX stereo = PcmFormat(2, 22050, 16), mono = PcmFormat(1, 22050, 16);
    IDirectSoundBuffer *made = nullptr;
    DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D, 64, 0, &stereo, {}};
    EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &made, nullptr), E_INVALIDARG);
    desc = {sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 64, 0, &mono, {}};
    EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &made, nullptr), E_INVALIDARG);
    EXPECT_EQ(made, nullptr);
    desc = {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    ASSERT_EQ(m_Device->CreateSoundBuffer(&desc, &made, nullptr), DS_OK);
    void *object = nullptr;
    EXPECT_EQ(made->QueryInterface(IID_IDirectSound3DListener, &object), E_NOINTERFACE);
    made->Release();
}

} // namespace
