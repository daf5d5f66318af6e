// Playback through OpenAL Soft's wave-file output: a looping sound plays past
// its end, Stop then Play goes on from where it stopped, and a lost buffer is
// refilled from the sound's own copy of a wave its caller has freed.
#include "SoundDevice.h"
#include "WaveOutput.h"
#include "dsound_testctl.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kOffset = 6000; // no sample of the tone is silent

class SoundPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        DSoundTestReset();
        WaveOutputPath();
        m_Window = Win32WindowCreateVirtual(640, 448, 0, 0);
        m_Device = std::make_unique<SoundDevice>();
        m_Device->Initialize(m_Window, DSSCL_PRIORITY, 2, 22050, 16);
        ASSERT_NE(m_Device->DirectSound(), nullptr) << "no OpenAL wave output (ALSOFT_CONF)";
    }
    void TearDown() override {
        m_Sound.reset();
        m_Device.reset();
        Win32WindowDestroy(m_Window);
    }
    // A sound of the tone; the image it was made from is freed at once.
    void MakeSound(int frames) {
        auto image = std::make_unique<std::vector<uint8_t>>(ToneImage(frames, kOffset));
        BufferedSound *made = nullptr;
        ASSERT_EQ(m_Device->CreateSoundFromRiffImage(&made, image->data(), (DWORD)image->size(), 0xE0,
                                                    DS3DALG_DEFAULT, 1),
                  S_OK);
        m_Sound.reset(made);
    }
    // Waits for a condition; the bound is only for a machine under heavy load.
    static bool WaitFor(const std::function<bool()> &done, int milliseconds = 30000) {
        for (int waited = 0; waited < milliseconds; waited += 5) {
            if (done()) {
                return true;
            }
            Sleep(5);
        }
        return done();
    }
    DWORD Position() {
        DWORD play = 0;
        m_Sound->BufferAt(0)->GetCurrentPosition(&play, nullptr);
        return play;
    }
    // Frames the mix has handed OpenAL so far (fed) or OpenAL has played (played).
    unsigned long long OutputFrames(bool fed) {
        unsigned long long handed = 0, played = 0;
        EXPECT_TRUE(DSoundTestOutputFrames(m_Device->DirectSound(), &handed, &played));
        return fed ? handed : played;
    }
    // Once OpenAL has played everything the mix has handed it, closes the device
    // (the file is then complete) and reads what it wrote.
    std::vector<int16_t> Finish() {
        unsigned long long mixed = OutputFrames(true);
        EXPECT_TRUE(WaitFor([&] { return OutputFrames(false) >= mixed; })) << "OpenAL stopped playing";
        m_Sound.reset();
        m_Device.reset();
        return ReadWaveOutput();
    }

    HWND m_Window = nullptr;
    std::unique_ptr<SoundDevice> m_Device;
    std::unique_ptr<BufferedSound> m_Sound;
};

TEST_F(SoundPlaybackTest, LoopingPlaysPastTheEnd) {
    const int frames = 22050 / 10;
    MakeSound(frames);
    unsigned long long before = OutputFrames(true);
    ASSERT_EQ(m_Sound->Play(0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_TRUE(WaitFor([&] { return OutputFrames(true) - before >= 4 * (unsigned long long)frames; }));
    EXPECT_TRUE(m_Sound->IsPlaying());
    m_Sound->Stop();
    EXPECT_GT(SoundingFrames(Finish()), 3 * frames);
}

TEST_F(SoundPlaybackTest, StopThenPlayGoesOnFromThePosition) {
    const int frames = 22050;
    MakeSound(frames);
    ASSERT_EQ(m_Sound->Play(0, 0), DS_OK);
    ASSERT_TRUE(WaitFor([this] { return Position() >= 22050 / 5 * 4; }));
    m_Sound->Stop();
    DWORD stopped = Position();
    Sleep(100);
    EXPECT_EQ(Position(), stopped);
    ASSERT_EQ(m_Sound->Play(0, 0), DS_OK);
    ASSERT_TRUE(WaitFor([&] { return Position() != stopped; }));
    EXPECT_GT(Position(), stopped);
    ASSERT_TRUE(WaitFor([this] { return !m_Sound->IsPlaying(); }));
    // Every frame of the tone was heard once: nothing played twice (no rewind), nothing
    // skipped (no jump ahead), however late this thread saw the cursor move.
    int heard = SoundingFrames(Finish());
    EXPECT_GE(heard, frames - 2);
    EXPECT_LE(heard, frames + 2);
}

TEST_F(SoundPlaybackTest, ALostBufferPlaysItsOwnDataAgain) {
    const int frames = 22050 / 10;
    MakeSound(frames);
    ASSERT_EQ(m_Sound->Play(0, 0), DS_OK);
    ASSERT_TRUE(WaitFor([this] { return !m_Sound->IsPlaying(); }));
    ASSERT_TRUE(DSoundTestLoseBuffer(m_Sound->BufferAt(0)));
    DWORD status = 0;
    m_Sound->BufferAt(0)->GetStatus(&status);
    EXPECT_EQ(status, (DWORD)DSBSTATUS_BUFFERLOST);
    ASSERT_EQ(m_Sound->Play(0, 0), DS_OK); // restored, refilled from the sound's copy, rewound
    ASSERT_TRUE(WaitFor([this] { return !m_Sound->IsPlaying(); }));
    std::vector<int16_t> out = Finish();
    int heard = SoundingFrames(out);
    EXPECT_GE(heard, 2 * frames - 4);
    EXPECT_LE(heard, 2 * frames + 4);
    int peak = 0;
    for (int16_t s : out) {
        peak = std::max(peak, (int)s);
    }
    EXPECT_NEAR(peak, kTonePeak, kTonePeak / 100);
}

} // namespace
