// Levels of the DirectSound stand-in as OpenAL Soft really outputs them: each
// case plays a tone through the sound kit with a volume and a pan, the wave
// back end writes what it hears to a file, and the kit's WaveReader reads it
// back. A sine of peak 16000 must come out at the decibel law's levels.
#include "SoundDevice.h"
#include "WaveOutput.h"
#include "dsound_testctl.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kPeak = kTonePeak;
constexpr int kFrames = 22050 / 4; // a quarter of a second

struct Levels {
    int left = 0, right = 0;
};

// The peaks of each side of what the device wrote.
Levels ReadPeaks() {
    std::vector<int16_t> samples = ReadWaveOutput();
    EXPECT_GT(samples.size(), (size_t)kFrames * 2); // the tone and the silence around it
    Levels peaks;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        peaks.left = std::max(peaks.left, std::abs((int)samples[i]));
        peaks.right = std::max(peaks.right, std::abs((int)samples[i + 1]));
    }
    return peaks;
}

struct Voice {
    LONG volume, pan;
};

struct LevelCase {
    const char *name;
    std::vector<Voice> voices; // one duplicate of the sound each, played together
    int left, right;
};

class SoundLevelsTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SoundLevelsTest, TheOutputFollowsTheDecibelLaw) {
    const LevelCase &c = GetParam();
    WaveOutputPath();
    HWND window = Win32WindowCreateVirtual(640, 448, 0, 0);
    {
        SoundDevice device;
        device.Initialize(window, DSSCL_PRIORITY, 2, 22050, 16);
        ASSERT_NE(device.DirectSound(), nullptr) << "no OpenAL wave output (ALSOFT_CONF)";
        std::vector<uint8_t> image = ToneImage(kFrames);
        BufferedSound *made = nullptr;
        ASSERT_EQ(device.CreateSoundFromRiffImage(&made, image.data(), (DWORD)image.size(), 0xE0, DS3DALG_DEFAULT,
                                                 (DWORD)c.voices.size()),
                  S_OK);
        std::unique_ptr<BufferedSound> sound(made);
        for (size_t i = 0; i < c.voices.size(); i++) {
            ASSERT_EQ(sound->BufferAt((DWORD)i)->SetVolume(c.voices[i].volume), DS_OK);
            ASSERT_EQ(sound->BufferAt((DWORD)i)->SetPan(c.voices[i].pan), DS_OK);
        }
        for (size_t i = 0; i < c.voices.size(); i++) {
            ASSERT_EQ(sound->Play(0, 0), DS_OK); // each on the next idle duplicate
        }
        for (int wait = 0; wait < 3000 && sound->IsPlaying(); wait++) { // a bound for a loaded machine
            Sleep(10);
        }
        EXPECT_FALSE(sound->IsPlaying());
        // Everything mixed reaches the file before the device closes.
        unsigned long long mixed = 0, played = 0, now = 0;
        ASSERT_TRUE(DSoundTestOutputFrames(device.DirectSound(), &mixed, &played));
        for (int wait = 0; wait < 3000 && played < mixed; wait++) {
            Sleep(10);
            DSoundTestOutputFrames(device.DirectSound(), &now, &played);
        }
        EXPECT_GE(played, mixed);
    }
    Win32WindowDestroy(window);
    Levels peaks = ReadPeaks();
    auto near = [](int got, int expected) {
        return expected == 0 ? got <= 2 : std::abs(got - expected) <= expected / 100;
    };
    EXPECT_TRUE(near(peaks.left, c.left)) << "left " << peaks.left << ", expected " << c.left;
    EXPECT_TRUE(near(peaks.right, c.right)) << "right " << peaks.right << ", expected " << c.right;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundLevelsTest,
    ::testing::Values(LevelCase{"Centre", {{0, 0}}, kPeak, kPeak},
                      LevelCase{"HalfAmplitude", {{-602, 0}}, kPeak / 2, kPeak / 2},
                      LevelCase{"HardLeft", {{0, -10000}}, kPeak, 0},
                      LevelCase{"Pan2000", {{0, 2000}}, kPeak / 10, kPeak},
                      LevelCase{"DuplicatesKeepTheirOwn", {{0, -10000}, {-602, 10000}}, kPeak, kPeak / 2}),
    [](const ::testing::TestParamInfo<LevelCase> &info) { return std::string(info.param.name); });

} // namespace
