// Test helper: a SoundDevice on a stand-in device that the test mixes (no
// OpenAL), on a virtual window, with the primary format of the game.
#pragma once

#include "SoundDevice.h"
#include "dsound_testctl.h"
#include "win32_testctl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class SoundKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        DSoundTestReset();
        DSoundTestManualMixing(TRUE);
        m_Window = Win32WindowCreateVirtual(640, 448, 0, 0);
        ASSERT_EQ(m_Device.Initialize(m_Window, DSSCL_PRIORITY, 2, 22050, 16), 0);
        ASSERT_NE(m_Device.DirectSound(), nullptr);
    }
    void TearDown() override {
        Win32WindowDestroy(m_Window);
        DSoundTestReset();
    }

    // Output frames, interleaved left and right.
    std::vector<int16_t> Mix(DWORD frames) {
        std::vector<int16_t> out(frames * 2);
        EXPECT_TRUE(DSoundTestMix(m_Device.DirectSound(), frames, out.data()));
        return out;
    }

    // The whole contents of a buffer.
    static std::vector<uint8_t> Contents(IDirectSoundBuffer *buffer) {
        void *p = nullptr;
        DWORD n = 0;
        if (FAILED(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
            return {};
        }
        std::vector<uint8_t> bytes(static_cast<uint8_t *>(p), static_cast<uint8_t *>(p) + n);
        buffer->Unlock(p, n, nullptr, 0);
        return bytes;
    }

    HWND m_Window = nullptr;
    SoundDevice m_Device;
};
