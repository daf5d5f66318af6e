// A DirectSound stand-in device mixed by the test (no OpenAL), with helpers to
// make buffers of known samples and to mix frames of output.
#pragma once

#include "dsound.h"
#include "dsound_testctl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Gives sound tests a device whose output they pull frame by frame, so results don't depend on
// real playback time. PcmFormat and Samples16 describe the sound, Make turns them into a filled
// secondary buffer, and Mix returns what the device then puts out. The fixture keeps the device
// and the buffers in members and releases them in TearDown.
inline WAVEFORMATEX PcmFormat(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = (WORD)(channels * bits / 8);
    // Uses nBlockAlign, so it must come after it: 2 channels of 16 bits make 4 bytes a frame, and
    // 88200 bytes a second at 22050 Hz.
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

class DSoundManualTest : public ::testing::Test {
protected:
    void SetUp() override {
        DSoundTestReset();
        DSoundTestManualMixing(TRUE);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &m_Device, nullptr), DS_OK);
        // The fixture's own address serves as a non-null window handle, since the test has no
        // window.
        ASSERT_EQ(m_Device->SetCooperativeLevel((HWND)this, DSSCL_PRIORITY), DS_OK);
        // Mix at 22050 Hz like the game.
        DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
        IDirectSoundBuffer *primary = nullptr;
        ASSERT_EQ(m_Device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        WAVEFORMATEX f = PcmFormat(2, 22050, 16);
        ASSERT_EQ(primary->SetFormat(&f), DS_OK);
        primary->Release();
    }
    // Also runs when an assertion in SetUp fails, hence the null check on the device. Buffers go
    // before the device that made them.
    void TearDown() override {
        for (IDirectSoundBuffer *b : m_Made) {
            b->Release();
        }
        if (m_Device) {
            m_Device->Release();
        }
        DSoundTestReset();
    }

    // A secondary buffer holding the bytes (released by the fixture).
    IDirectSoundBuffer *Make(const WAVEFORMATEX &f, const std::vector<BYTE> &bytes,
                             DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY) {
        // The descriptor takes a pointer to a non-const format, so it gets a local copy.
        WAVEFORMATEX format = f;
        DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), flags, (DWORD)bytes.size(), 0, &format, {}};
        IDirectSoundBuffer *buffer = nullptr;
        EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer) {
            return nullptr;
        }
        Fill(buffer, bytes);
        m_Made.push_back(buffer);
        return buffer;
    }
    static void Fill(IDirectSoundBuffer *buffer, const std::vector<BYTE> &bytes) {
        void *p = nullptr;
        DWORD n = 0;
        ASSERT_EQ(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        // Stops a size mismatch before memcpy could read past the end of bytes.
        ASSERT_EQ(n, bytes.size());
        memcpy(p, bytes.data(), n);
        ASSERT_EQ(buffer->Unlock(p, n, nullptr, 0), DS_OK);
    }
    // Frames of output, interleaved left and right.
    std::vector<int16_t> Mix(DWORD frames) {
        // Frame i has its left sample at 2 * i and its right at 2 * i + 1, so the last of 4 frames
        // is at 6 and 7.
        std::vector<int16_t> out(frames * 2);
        EXPECT_TRUE(DSoundTestMix(m_Device, frames, out.data()));
        return out;
    }
    static DWORD Position(IDirectSoundBuffer *buffer) {
        DWORD play = 0;
        buffer->GetCurrentPosition(&play, nullptr);
        return play;
    }

    IDirectSound8 *m_Device = nullptr;
    // One reference per buffer from Make, newest last; a test must not release these itself.
    std::vector<IDirectSoundBuffer *> m_Made;
};

// 16-bit samples as bytes, little-endian.
inline std::vector<BYTE> Samples16(const std::vector<int16_t> &samples) {
    std::vector<BYTE> bytes;
    for (int16_t s : samples) {
        bytes.push_back((BYTE)(s & 0xFF));
        // For example -2 is 0xFFFE and is stored as FE, FF.
        bytes.push_back((BYTE)((uint16_t)s >> 8));
    }
    return bytes;
}
