// A machine without sound output: OpenAL Soft is asked for a back end that
// does not exist, so it opens no device. The stand-in then refuses to make a
// device, and the kit runs on without one, refusing every sound.
#include "SoundDevice.h"
#include "WaveImage.h"
#include "win32.h"

#include <gtest/gtest.h>

namespace {

TEST(NoSoundOutputTest, NoDeviceAndEverySoundNotInitialised) {
    IDirectSound8 *direct = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &direct, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(direct, nullptr);

    HWND window = Win32WindowCreateVirtual(640, 448, 0, 0);
    SoundDevice device;
    EXPECT_EQ(device.Initialize(window, DSSCL_PRIORITY, 2, 22050, 16), 0);
    EXPECT_EQ(device.DirectSound(), nullptr);
    std::vector<uint8_t> image = WavePcm(2, 22050, 16, std::vector<uint8_t>(400, 1));
    BufferedSound *sound = nullptr;
    EXPECT_EQ(device.CreateSoundFromRiffImage(&sound, image.data(), (DWORD)image.size(), 0xE0, DS3DALG_DEFAULT, 1),
              (HRESULT)0x800401F0);
    EXPECT_EQ(sound, nullptr);
    Win32WindowDestroy(window);
}

} // namespace
