// The sound kit: result codes, the primary format, a missing device,
// duplicates chosen by the game's generator, lost buffers restored and
// refilled from the sound's own copy of its wave, and 3D sounds.
#include "GameRand.h"
#include "SoundKitFixture.h"
#include "WaveImage.h"

#include <memory>

namespace {

std::vector<uint8_t> ToneImage(size_t frames) {
    std::vector<uint8_t> data;
    for (size_t k = 0; k < frames; k++) {
        WavePut16(data, (uint16_t)(int16_t)(100 + k * 3));
        WavePut16(data, (uint16_t)(int16_t)(-100 - (int)k * 3));
    }
    return WavePcm(2, 22050, 16, data);
}

TEST_F(SoundKitTest, ArgumentsAndDeviceCodes) {
    std::vector<uint8_t> image = ToneImage(10);
    BufferedSound *sound = nullptr;
    EXPECT_EQ(m_Device.CreateSoundFromRiffImage(&sound, nullptr, 10, 0, DS3DALG_DEFAULT, 1), (HRESULT)0x80070057);
    EXPECT_EQ(m_Device.CreateSoundFromRiffImage(nullptr, image.data(), (DWORD)image.size(), 0, DS3DALG_DEFAULT, 1),
              (HRESULT)0x80070057);
    EXPECT_EQ(m_Device.CreateSoundFromRiffImage(&sound, image.data(), (DWORD)image.size(), 0, DS3DALG_DEFAULT, 0),
              (HRESULT)0x80070057);
    EXPECT_EQ(sound, nullptr);

    // DS_NO_VIRTUALIZATION is a success: the sound is made and the code passed on.
    DSoundTestInjectResult("CreateSoundBuffer", DS_NO_VIRTUALIZATION);
    // The code has its top bit clear, so SUCCEEDED accepts it although it differs from S_OK; a
    // caller that compares with S_OK would drop a sound it owns.
    EXPECT_EQ(m_Device.CreateSoundFromRiffImage(&sound, image.data(), (DWORD)image.size(), 0, DS3DALG_DEFAULT, 1),
              (HRESULT)0x0878000A);
    ASSERT_NE(sound, nullptr);
    delete sound;
    // Cleared so that the null check at the end shows the two refused creations stored nothing.
    sound = nullptr;

    // A refused buffer or duplicate ends with DirectSound's code and no sound (nothing leaks).
    DSoundTestInjectResult("CreateSoundBuffer", DSERR_OUTOFMEMORY);
    EXPECT_EQ(m_Device.CreateSoundFromRiffImage(&sound, image.data(), (DWORD)image.size(), 0, DS3DALG_DEFAULT, 3),
              DSERR_OUTOFMEMORY);
    DSoundTestInjectResult("DuplicateSoundBuffer", DSERR_ALLOCATED);
    // The count of 3 matters: the first buffer is created normally, since the earlier injected
    // code is already used up, and the failure comes while copying it. The kit must then give up
    // the buffer it already has.
    EXPECT_EQ(m_Device.CreateSoundFromRiffImage(&sound, image.data(), (DWORD)image.size(), 0, DS3DALG_DEFAULT, 3),
              DSERR_ALLOCATED);
    EXPECT_EQ(sound, nullptr);
}

TEST_F(SoundKitTest, ThePrimaryBufferTakesTheGamesFormat) {
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    // A primary buffer is described without a size or a format, so those fields stay zero; the
    // format is read back from the buffer afterwards.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer *primary = nullptr;
    ASSERT_EQ(m_Device.DirectSound()->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX f = {};
    ASSERT_EQ(primary->GetFormat(&f, sizeof(f), nullptr), DS_OK);
    primary->Release();
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.wBitsPerSample, 16);
    // 2 channels x 16 bits / 8 = 4 bytes a frame, and 22050 x 4 = 88200 bytes a second.
    EXPECT_EQ(f.nBlockAlign, 4);
    EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
}

// The kit's listener and a 3D sound's buffer: a mono sound made with the 3D
// control, placed 2 m to the right of the listener turned to face +x (so +z
// is on its left), is heard on the left at half its level. A sound made
// without the control has no 3D buffer.
TEST_F(SoundKitTest, ThreeDSoundsThroughTheListenerAndTheirBuffers) {
    // A constant level, so the expected output does not depend on which frame the mix has reached.
    // The wave is mono because DirectSound takes only mono data for 3D buffers.
    std::vector<uint8_t> data;
    for (int k = 0; k < 64; k++) {
        WavePut16(data, (uint16_t)16000);
    }
    std::vector<uint8_t> image = WavePcm(1, 22050, 16, data);
    BufferedSound *made = nullptr;
    ASSERT_EQ(m_Device.CreateSoundFromRiffImage(&made, image.data(), (DWORD)image.size(), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D,
                                                DS3DALG_DEFAULT, 1),
              S_OK);
    std::unique_ptr<BufferedSound> sound(made);
    IDirectSound3DListener8 *listener = nullptr;
    ASSERT_EQ(m_Device.GetListener(&listener), DS_OK);
    ASSERT_NE(listener, nullptr);
    IDirectSound3DBuffer8 *place = nullptr;
    // The sound has one buffer, so index 1 is already out of range.
    EXPECT_EQ(sound->Get3DBuffer(1, &place), E_INVALIDARG);
    EXPECT_EQ(sound->Get3DBuffer(0, nullptr), E_INVALIDARG);
    ASSERT_EQ(sound->Get3DBuffer(0, &place), DS_OK);
    ASSERT_NE(place, nullptr);
    ASSERT_EQ(listener->SetOrientation(1, 0, 0, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(place->SetPosition(0, 0, 2, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), DS_OK);
    // The mix is interleaved stereo, so items 2 and 3 are the left and right of the second frame.
    // At twice the default minimum distance of 1 m the level halves: 16000 / 2 = 8000, give or
    // take 1 for rounding.
    std::vector<int16_t> out = Mix(2);
    EXPECT_NEAR(out[2], 8000, 1);
    EXPECT_EQ(out[3], 0);
    place->Release();
    listener->Release();

    image = ToneImage(16);
    ASSERT_EQ(m_Device.CreateSoundFromRiffImage(&made, image.data(), (DWORD)image.size(), 0xE0, DS3DALG_DEFAULT, 1), S_OK);
    std::unique_ptr<BufferedSound> flat(made);
    // The pointer still holds the released buffer's address from above, so the null check below
    // proves that a failed call clears it.
    EXPECT_EQ(flat->Get3DBuffer(0, &place), E_NOINTERFACE);
    EXPECT_EQ(place, nullptr);
}

TEST(SoundKitNoDeviceTest, EveryCreationReportsNotInitialised) {
    DSoundTestReset();
    DSoundTestFailDeviceCreation(TRUE);
    SoundDevice device;
    HWND window = Win32WindowCreateVirtual(640, 448, 0, 0);
    // The return value is 0 even without a device, so callers must look at DirectSound() to learn
    // whether there is one.
    EXPECT_EQ(device.Initialize(window, DSSCL_PRIORITY, 2, 22050, 16), 0);
    EXPECT_EQ(device.DirectSound(), nullptr);
    std::vector<uint8_t> image = ToneImage(10);
    BufferedSound *sound = nullptr;
    StreamingSound *stream = nullptr;
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(device.CreateSoundFromRiffImage(&sound, image.data(), (DWORD)image.size(), 0xE0, DS3DALG_DEFAULT, 1),
              (HRESULT)0x800401F0);
    // The code expected is the missing device's, not one about the file, so the device has to be
    // checked before the file is opened.
    EXPECT_EQ(device.CreateSoundFromFile(&sound, "x.wav", 0xE0, DS3DALG_DEFAULT, 1), (HRESULT)0x800401F0);
    EXPECT_EQ(device.CreateSoundFromWaveData(&sound, image.data(), 40, &format, 0, DS3DALG_DEFAULT, 1),
              (HRESULT)0x800401F0);
    EXPECT_EQ(device.CreateStreamingSound(&stream, "x.wav", 0, DS3DALG_DEFAULT, 16, 64, event), (HRESULT)0x800401F0);
    IDirectSound3DListener8 *listener = nullptr;
    EXPECT_EQ(device.GetListener(&listener), (HRESULT)0x800401F0);
    EXPECT_EQ(listener, nullptr);
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(stream, nullptr);
    CloseHandle(event);
    Win32WindowDestroy(window);
    DSoundTestReset();
}

TEST_F(SoundKitTest, DuplicatesPlayOnAnIdleBufferThenOnARandomOne) {
    std::vector<uint8_t> image = ToneImage(100);
    BufferedSound *made = nullptr;
    ASSERT_EQ(m_Device.CreateSoundFromRiffImage(&made, image.data(), (DWORD)image.size(), 0xE0, DS3DALG_DEFAULT, 3),
              S_OK);
    std::unique_ptr<BufferedSound> sound(made);
    ASSERT_EQ(sound->BufferCount(), 3u);
    DSoundTestRecordCalls(TRUE);
    // Returns the buffers played since the last call and empties the record, so each check sees
    // only its own Play.
    auto played = [] {
        std::vector<const void *> buffers;
        for (const DSoundTestCall &c : DSoundTestCalls()) {
            if (c.call == "Play") {
                buffers.push_back(c.object);
            }
        }
        DSoundTestClearCalls();
        return buffers;
    };
    for (DWORD i = 0; i < 3; i++) {
        // Looping keeps the earlier duplicates busy, so each Play has to move on to the next idle
        // one: 0, 1, then 2.
        ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), DS_OK);
        // The record holds bare addresses. The cast fixes which interface the address is taken
        // from, since one object can have different addresses through different base classes.
        auto *expected = static_cast<IDirectSoundBuffer8 *>(sound->BufferAt(i));
        EXPECT_EQ(played(), std::vector<const void *>{expected}) << "play " << i;
    }
    EXPECT_TRUE(sound->IsPlaying());
    // All three play: the generator picks.
    for (unsigned seed : {1u, 7u, 12345u}) {
        GameSrand(seed);
        int pick = GameRand() % 3;
        // Seeding again rewinds the generator, so Play draws the same number that was just used to
        // predict the pick.
        GameSrand(seed);
        ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), DS_OK);
        auto *expected = static_cast<IDirectSoundBuffer8 *>(sound->BufferAt(pick));
        EXPECT_EQ(played(), std::vector<const void *>{expected}) << "seed " << seed;
    }
    // Each duplicate mixes its own cursor: stopping one leaves the others playing.
    sound->BufferAt(1)->Stop();
    DWORD status = 0;
    sound->BufferAt(1)->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Buffer 1 is now the only idle one, so it is chosen without a random pick.
    EXPECT_EQ(sound->ChooseBuffer(), sound->BufferAt(1));
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SoundKitTest, ALostBufferIsRefilledFromTheSoundsOwnCopy) {
    BufferedSound *made = nullptr;
    std::vector<int16_t> expected;
    {
        // The caller frees its image at once, as the back end does.
        auto image = std::make_unique<std::vector<uint8_t>>(ToneImage(50));
        ASSERT_EQ(m_Device.CreateSoundFromRiffImage(&made, image->data(), (DWORD)image->size(), 0xE0,
                                                   DS3DALG_DEFAULT, 1),
                  S_OK);
        for (size_t k = 0; k < 50; k++) {
            expected.push_back((int16_t)(100 + k * 3));
            expected.push_back((int16_t)(-100 - (int)k * 3));
        }
        // Overwritten before it is freed, so a sound that still pointed at the caller's memory
        // could not pass by finding the old bytes there.
        std::fill(image->begin(), image->end(), 0xEE);
    }
    std::unique_ptr<BufferedSound> sound(made);
    IDirectSoundBuffer *buffer = sound->BufferAt(0);
    ASSERT_EQ(sound->Play(0, 0), DS_OK);
    // Moves the cursor to frame 10. Without a rewind the next mix would start at 130 instead of
    // 100.
    Mix(10);
    ASSERT_TRUE(DSoundTestLoseBuffer(buffer));
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, (DWORD)DSBSTATUS_BUFFERLOST);
    ASSERT_EQ(sound->Play(0, 0), DS_OK); // restores, refills and rewinds
    // 50 frames are the whole sound, so this checks the refill and the rewind together and also
    // plays it to its end, which is why the status below is 0: neither lost nor playing.
    EXPECT_EQ(Mix(50), expected);
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST_F(SoundKitTest, RestoringGivesUpWhenTheDeviceKeepsRefusing) {
    std::vector<uint8_t> image = ToneImage(20);
    BufferedSound *made = nullptr;
    ASSERT_EQ(m_Device.CreateSoundFromRiffImage(&made, image.data(), (DWORD)image.size(), 0xE0, DS3DALG_DEFAULT, 1),
              S_OK);
    std::unique_ptr<BufferedSound> sound(made);
    IDirectSoundBuffer *buffer = sound->BufferAt(0);
    // Starts as TRUE so the check below shows that the call writes FALSE for a buffer that was not
    // lost.
    BOOL restored = TRUE;
    EXPECT_EQ(sound->RestoreIfLost(buffer, &restored), S_FALSE);
    EXPECT_FALSE(restored);

    // The retries sleep between attempts; on the fake clock the test does not wait for them in
    // real time.
    Win32TestUseFakeClock(TRUE, 0);
    Win32TestRecordCalls(TRUE);
    struct Case {
        int refusals;
        HRESULT result;
        BOOL restored;
        size_t sleeps;
    };
    // Each refusal costs one sleep. With 3 refusals the fourth attempt succeeds after 3 sleeps;
    // with kRestoreTries refusals the kit gives up although one more attempt would have worked; a
    // million shows the loop is bounded by the kit and not by the device.
    const Case cases[] = {
        {3, S_OK, TRUE, 3},
        {BufferedSound::kRestoreTries, DSERR_BUFFERLOST, FALSE, (size_t)BufferedSound::kRestoreTries},
        {1000000, DSERR_BUFFERLOST, FALSE, (size_t)BufferedSound::kRestoreTries},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusals);
        Win32TestClearCalls();
        DSoundTestLoseBuffer(buffer);
        DSoundTestRefuseRestore(c.refusals);
        EXPECT_EQ(sound->RestoreIfLost(buffer, &restored), c.result);
        EXPECT_EQ(restored, c.restored);
        size_t sleeps = 0;
        for (const Win32TestWindowCall &call : Win32TestCalls()) {
            if (call.call == "Sleep") {
                EXPECT_EQ(call.a[0], 10);
                sleeps++;
            }
        }
        EXPECT_EQ(sleeps, c.sleeps);
    }
    // A buffer that stays lost stays silent: Play reports the failure.
    EXPECT_EQ(sound->Play(0, 0), DSERR_BUFFERLOST);
    DSoundTestRefuseRestore(0);
    Win32TestRecordCalls(FALSE);
    Win32TestUseFakeClock(FALSE);
}

} // namespace
