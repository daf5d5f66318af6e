// The DirectSound stand-in on a device the test mixes: creation checks, locks,
// the mix's samples and levels, cursors, looping, notifications, duplicates,
// lost buffers and the controls a buffer was made with.
#include "dsound_fixture.h"

#include <cmath>

namespace {

// A stereo ramp: frame k holds (k, -k) x 10.
std::vector<BYTE> StereoRamp(int frames) {
    // The value tells the frame and the sign tells the side: frame 3 holds 30 and -30. The 16-bit
    // samples hold up to frame 3276, which is 32760.
    std::vector<int16_t> s;
    for (int k = 0; k < frames; k++) {
        s.push_back((int16_t)(k * 10));
        s.push_back((int16_t)(-k * 10));
    }
    return Samples16(s);
}

// One row of the creation table. The expected result also decides whether a buffer must come back,
// and for a success the flags and bytes must return unchanged from GetCaps.
struct CreateCase {
    const char *name;
    WAVEFORMATEX format;
    DWORD flags;
    DWORD bytes;
    HRESULT expected;
};

TEST_F(DSoundManualTest, CreationAcceptsOnlyPlayablePcm) {
    WAVEFORMATEX badAlign = PcmFormat(2, 22050, 16);
    // 16-bit stereo needs 2 channels x 2 bytes = 4, so only the alignment contradicts an otherwise
    // playable format.
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX float32 = PcmFormat(2, 22050, 16);
    float32.wFormatTag = 3;
    const CreateCase cases[] = {
        {"16-bit stereo", PcmFormat(2, 22050, 16), 0, 1000, DS_OK},
        {"8-bit mono, odd rate", PcmFormat(1, 11111, 8), 0, 4, DS_OK},
        {"not PCM", float32, 0, 1000, DSERR_BADFORMAT},
        {"24 bits", PcmFormat(2, 22050, 24), 0, 1200, DSERR_BADFORMAT},
        {"three channels", PcmFormat(3, 22050, 16), 0, 1200, DSERR_BADFORMAT},
        {"rate below the range", PcmFormat(1, 50, 16), 0, 100, DSERR_BADFORMAT},
        {"block align not channels x bytes", badAlign, 0, 1000, E_INVALIDARG},
        {"smaller than the smallest buffer", PcmFormat(1, 22050, 8), 0, 3, E_INVALIDARG},
        {"a size with the primary flag", PcmFormat(2, 22050, 16), DSBCAPS_PRIMARYBUFFER, 1000, E_INVALIDARG},
    };
    for (const CreateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The description takes a pointer to a format that is not const, so each case gets its own
        // copy.
        WAVEFORMATEX f = c.format;
        DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, &f, {}};
        IDirectSoundBuffer *buffer = nullptr;
        EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected);
        // A failed creation must leave the pointer null, and a successful one must set it.
        EXPECT_EQ(buffer != nullptr, SUCCEEDED(c.expected));
        if (buffer) {
            DSBCAPS caps = {};
            caps.dwSize = sizeof(DSBCAPS);
            EXPECT_EQ(buffer->GetCaps(&caps), DS_OK);
            EXPECT_EQ(caps.dwFlags, c.flags);
            EXPECT_EQ(caps.dwBufferBytes, c.bytes);
            buffer->Release();
        }
    }
    DSBUFFERDESC shortRecord = {sizeof(DSBUFFERDESC) - 4, 0, 100, 0, nullptr, {}};
    IDirectSoundBuffer *buffer = nullptr;
    EXPECT_EQ(m_Device->CreateSoundBuffer(&shortRecord, &buffer, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_Device->CreateSoundBuffer(nullptr, &buffer, nullptr), E_INVALIDARG);
}

TEST_F(DSoundManualTest, PrimaryFormatNeedsThePriorityLevel) {
    // A primary buffer is described with no size and no format; its format is set afterwards with
    // SetFormat.
    DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    IDirectSoundBuffer *primary = nullptr;
    ASSERT_EQ(m_Device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX f = PcmFormat(1, 11025, 8);
    ASSERT_EQ(m_Device->SetCooperativeLevel((HWND)this, DSSCL_NORMAL), DS_OK);
    // The same call is made before and after the level changes, so only the level can explain the
    // different results.
    EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(m_Device->SetCooperativeLevel((HWND)this, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    WAVEFORMATEX got = {};
    DWORD written = 0;
    EXPECT_EQ(primary->GetFormat(&got, sizeof(got), &written), DS_OK);
    EXPECT_EQ(got.nSamplesPerSec, 11025u);
    EXPECT_EQ(got.nChannels, 1);
    void *p = nullptr;
    DWORD n = 0;
    // Priority is enough to set the format but not to lock the primary buffer's memory, which
    // needs the write-primary level.
    EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(m_Device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), E_INVALIDARG);
    primary->Release();
}

TEST_F(DSoundManualTest, LocksSplitAcrossTheEnd) {
    std::vector<BYTE> bytes(100);
    // Each byte holds its own offset, so a value read through a lock tells where the region
    // starts.
    for (int i = 0; i < 100; i++) {
        bytes[i] = (BYTE)i;
    }
    IDirectSoundBuffer *b = Make(PcmFormat(1, 22050, 8), bytes);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // 80 + 40 runs 20 bytes past the end of 100, so the first region covers bytes 80 to 99 and the
    // second bytes 0 to 19.
    ASSERT_EQ(b->Lock(80, 40, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, 20u);
    ASSERT_EQ(n2, 20u);
    EXPECT_EQ(static_cast<BYTE *>(p1)[0], 80); // the regions show what the buffer holds
    EXPECT_EQ(static_cast<BYTE *>(p2)[0], 0);
    // Different fills show which region was written where; bytes 20 to 79 must keep their old
    // values.
    memset(p1, 0xAA, n1);
    memset(p2, 0xBB, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // With this flag the byte count of 0 is ignored and the whole buffer comes back as one region,
    // so the second pointer becomes null.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    const BYTE *all = static_cast<BYTE *>(p1);
    EXPECT_EQ(all[0], 0xBB);
    EXPECT_EQ(all[19], 0xBB);
    EXPECT_EQ(all[20], 20);
    EXPECT_EQ(all[79], 79);
    EXPECT_EQ(all[80], 0xAA);
    EXPECT_EQ(p2, nullptr);
    b->Unlock(p1, n1, nullptr, 0);
    // Bad ranges and a wrap without room for the second region.
    EXPECT_EQ(b->Lock(100, 1, &p1, &n1, &p2, &n2, 0), E_INVALIDARG);
    EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), E_INVALIDARG);
    EXPECT_EQ(b->Lock(90, 20, &p1, &n1, nullptr, nullptr, 0), E_INVALIDARG);
    // An address that no lock handed out must be refused.
    int stray = 0;
    EXPECT_EQ(b->Unlock(&stray, 4, nullptr, 0), E_INVALIDARG);
}

TEST_F(DSoundManualTest, TheMixPlaysTheSamplesAndStopsAtTheEnd) {
    IDirectSoundBuffer *b = Make(PcmFormat(2, 22050, 16), StereoRamp(100));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The buffer has the rate of the mix and full volume, so its samples come out unchanged. Left
    // and right alternate in the output: frame k is at 2k and 2k + 1. The 20 frames beyond the
    // buffer's 100 must be silent.
    std::vector<int16_t> out = Mix(120);
    for (int k = 0; k < 100; k++) {
        ASSERT_EQ(out[2 * k], k * 10) << k;
        ASSERT_EQ(out[2 * k + 1], -k * 10) << k;
    }
    EXPECT_EQ(out[2 * 100], 0); // stopped after the last frame
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Running out rewinds the cursor to 0, unlike Stop, which leaves it where it is.
    EXPECT_EQ(Position(b), 0u);
    EXPECT_EQ(b->Play(1, 0, 0), E_INVALIDARG); // reserved must be 0
}

TEST_F(DSoundManualTest, LoopingPlaysPastTheEndAndStopPlayContinues) {
    IDirectSoundBuffer *b = Make(PcmFormat(2, 22050, 16), StereoRamp(100));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, (DWORD)(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    // Output frame 100 is buffer frame 0 again and output frame 129 is buffer frame 29, hence 290.
    // The next frame to play is 30, and the cursor counts bytes, 4 to a frame.
    std::vector<int16_t> out = Mix(130);
    EXPECT_EQ(out[2 * 99], 990);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(out[2 * 129], 290);
    EXPECT_EQ(Position(b), 30u * 4);
    // Stopped, the cursor stays; played again, it goes on from there.
    ASSERT_EQ(b->Stop(), DS_OK);
    // Mixing while the buffer is stopped gives silence and must not move the cursor.
    out = Mix(10);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Position(b), 30u * 4);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    out = Mix(2);
    EXPECT_EQ(out[0], 300);
    EXPECT_EQ(out[2], 310);
    // 50 * 4 + 3 is byte 203, inside frame 50, so the cursor goes to byte 200 and the next sample
    // is 500.
    ASSERT_EQ(b->SetCurrentPosition(50 * 4 + 3), DS_OK); // rounded down to the frame
    out = Mix(1);
    EXPECT_EQ(out[0], 500);
    // 400 is the size of the buffer, the first offset that is out of range.
    EXPECT_EQ(b->SetCurrentPosition(400), E_INVALIDARG);
}

// Volume and pan are in hundredths of a decibel, and the gain is 10^(value / 2000). So -602 halves
// the sample to 8000 and -2000 leaves a tenth, 1600. Pan turns down only the side it moves away
// from: a positive pan weakens the left, a negative one the right.
struct LevelCase {
    LONG volume, pan;
    int left, right; // output for a sample of 16000 on both sides
};

TEST_F(DSoundManualTest, VolumeAndPanFollowTheDecibelLaw) {
    // In the last row both settings act on the left side: 16000 x 0.1 x 0.1 = 160, while the right
    // gets the volume alone, 1600.
    const LevelCase cases[] = {
        {0, 0, 16000, 16000},       {-602, 0, 8000, 8000},    {0, -10000, 16000, 0},
        {0, 10000, 0, 16000},        {0, 2000, 1600, 16000},   {0, -2000, 16000, 1600},
        {-10000, 0, 0, 0},           {-2000, 2000, 160, 1600},
    };
    std::vector<int16_t> tone(2 * 50, 16000);
    IDirectSoundBuffer *b = Make(PcmFormat(2, 22050, 16), Samples16(tone));
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        // Stop keeps the cursor, so each case rewinds; the short tone then cannot run out however
        // many rows are added.
        b->SetCurrentPosition(0);
        b->Play(0, 0, 0);
        std::vector<int16_t> out = Mix(1);
        // The tolerance covers rounding, as -602 is not exactly one half: it gives about 8000.5.
        EXPECT_NEAR(out[0], c.left, 1);
        EXPECT_NEAR(out[1], c.right, 1);
        b->Stop();
    }
    EXPECT_EQ(b->SetVolume(1), E_INVALIDARG);
    EXPECT_EQ(b->SetVolume(-10001), E_INVALIDARG);
    EXPECT_EQ(b->SetPan(10001), E_INVALIDARG);
    LONG volume = 0, pan = 0;
    EXPECT_EQ(b->GetVolume(&volume), DS_OK);
    EXPECT_EQ(b->GetPan(&pan), DS_OK);
    // The refused values must leave the settings of the last table row in place.
    EXPECT_EQ(volume, -2000);
    EXPECT_EQ(pan, 2000);
}

TEST_F(DSoundManualTest, MonoAndEightBitFeedBothSides) {
    IDirectSoundBuffer *mono16 = Make(PcmFormat(1, 22050, 16), Samples16({1234, -1234, 0, 0}));
    // 8-bit samples are unsigned with silence at 128, so 192 becomes 64 * 256 = 16384 and 64
    // becomes -16384. Four bytes is also the smallest size that the creation test sees accepted.
    IDirectSoundBuffer *mono8 = Make(PcmFormat(1, 22050, 8), {128 + 64, 128 - 64, 128, 128});
    mono16->Play(0, 0, 0);
    std::vector<int16_t> out = Mix(2);
    EXPECT_EQ(out[0], 1234);
    EXPECT_EQ(out[1], 1234);
    EXPECT_EQ(out[2], -1234);
    // Stopped so that the next mix holds the 8-bit buffer alone.
    mono16->Stop();
    mono8->Play(0, 0, 0);
    out = Mix(2);
    EXPECT_EQ(out[0], 64 * 256);
    EXPECT_EQ(out[1], 64 * 256);
    EXPECT_EQ(out[2], -64 * 256);
}

TEST_F(DSoundManualTest, TheRateStepsThroughTheSamples) {
    // 11025 Hz into a 22050 Hz mix: every sample lasts two frames, halfway between neighbours.
    IDirectSoundBuffer *b = Make(PcmFormat(1, 11025, 16), Samples16({0, 1000, 2000, 3000, 4000, 5000}));
    b->Play(0, 0, 0);
    // Each output frame moves half a sample, so the frames fall at samples 0, 0.5, 1 and 1.5, and
    // those in between are averaged: 0, 500, 1000, 1500. Even indexes are the left side.
    std::vector<int16_t> out = Mix(4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 500);
    EXPECT_EQ(out[4], 1000);
    EXPECT_EQ(out[6], 1500);
    // Four frames at half a sample each pass 2 samples of 2 bytes.
    EXPECT_EQ(Position(b), 2u * 2);
    // Twice the rate skips every other sample.
    ASSERT_EQ(b->SetFrequency(44100), DS_OK);
    // Going on from sample 2 in steps of two gives samples 2 and 4, which are 2000 and 4000.
    out = Mix(2);
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(out[2], 4000);
    DWORD frequency = 0;
    EXPECT_EQ(b->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    // Goes back to the rate the buffer was created with, and GetFrequency then reports that rate,
    // 11025, and not the constant.
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(b->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 11025u);
    EXPECT_EQ(b->SetFrequency(50), E_INVALIDARG);
}

TEST_F(DSoundManualTest, DuplicatesShareMemoryAndKeepTheirOwnState) {
    std::vector<int16_t> tone(2 * 40, 16000);
    IDirectSoundBuffer *original = Make(PcmFormat(2, 22050, 16), Samples16(tone));
    IDirectSoundBuffer *copy = nullptr;
    ASSERT_EQ(m_Device->DuplicateSoundBuffer(original, &copy), DS_OK);
    // Panned to opposite ends, each output side carries one buffer: the original at 16000 on the
    // left, the copy at half volume, 8000, on the right.
    original->SetPan(DSBPAN_LEFT);
    copy->SetPan(DSBPAN_RIGHT);
    copy->SetVolume(-602);
    original->Play(0, 0, 0);
    copy->Play(0, 0, 0);
    std::vector<int16_t> out = Mix(10);
    EXPECT_NEAR(out[0], 16000, 1);
    EXPECT_NEAR(out[1], 8000, 1);
    original->Stop();
    EXPECT_EQ(Position(original), 10u * 4);
    // Only the copy is still playing, so it moves on to frame 15 while the original stays at frame
    // 10.
    out = Mix(5);
    EXPECT_EQ(Position(original), 10u * 4);
    EXPECT_EQ(Position(copy), 15u * 4);
    // New data written through the original plays from the copy.
    Fill(original, Samples16(std::vector<int16_t>(2 * 40, 100)));
    out = Mix(1);
    // The new value 100 at the copy's half volume.
    EXPECT_NEAR(out[1], 50, 1);
    DSoundTestBufferState state;
    ASSERT_TRUE(DSoundTestGetBufferState(copy, &state));
    EXPECT_EQ(state.volume, -602);
    EXPECT_EQ(state.pan, DSBPAN_RIGHT);
    EXPECT_TRUE(state.playing);
    copy->Release();
    // The original lives on without its duplicate.
    original->SetCurrentPosition(0);
    original->Play(0, 0, 0);
    out = Mix(1);
    EXPECT_EQ(out[0], 100);
}

TEST_F(DSoundManualTest, NotificationsSignalAsTheCursorPasses) {
    std::vector<BYTE> bytes(400, 0); // 100 frames of 16-bit stereo
    IDirectSoundBuffer *b = Make(PcmFormat(2, 22050, 16), bytes, DSBCAPS_CTRLPOSITIONNOTIFY);
    IDirectSoundNotify *notify = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void **>(&notify)), DS_OK);
    // These events reset themselves: a wait that succeeds also clears the signal, so a later
    // success proves a new one. A wait of 0 only polls.
    HANDLE half = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE end = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE stop = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Offsets are in bytes: 199 is the last byte of frame 49 and 399 the last byte of frame 99.
    // The stop entry is not a position and is signalled when playing stops.
    DSBPOSITIONNOTIFY positions[] = {{199, half}, {399, end}, {DSBPN_OFFSETSTOP, stop}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);
    DSoundTestRecordCalls(TRUE);
    b->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(notify->SetNotificationPositions(3, positions), DSERR_INVALIDCALL); // not while playing
    // 49 frames end at byte 195, so byte 199 has not been passed yet.
    Mix(49);
    EXPECT_EQ(WaitForSingleObject(half, 0), (DWORD)WAIT_TIMEOUT);
    Mix(1); // frame 49 holds byte 199
    EXPECT_EQ(WaitForSingleObject(half, 0), (DWORD)WAIT_OBJECT_0);
    Mix(50);
    EXPECT_EQ(WaitForSingleObject(end, 0), (DWORD)WAIT_OBJECT_0);
    Mix(100); // a second pass signals both again
    EXPECT_EQ(WaitForSingleObject(half, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(end, 0), (DWORD)WAIT_OBJECT_0);
    // Wrapping round while looping does not count as a stop.
    EXPECT_EQ(WaitForSingleObject(stop, 0), (DWORD)WAIT_TIMEOUT);
    b->Stop();
    EXPECT_EQ(WaitForSingleObject(stop, 0), (DWORD)WAIT_OBJECT_0);
    std::vector<long long> offsets;
    // The events show only that a signal came; the recorded calls also show the order, with half
    // before end in each pass and the stop last.
    for (const DSoundTestCall &c : DSoundTestCalls()) {
        if (c.call == "Notify") {
            offsets.push_back(c.a0);
        }
    }
    EXPECT_EQ(offsets, (std::vector<long long>{199, 399, 199, 399, (long long)DSBPN_OFFSETSTOP}));
    // Valid offsets in this buffer are 0 to 399.
    DSBPOSITIONNOTIFY outside = {400, half};
    EXPECT_EQ(notify->SetNotificationPositions(1, &outside), E_INVALIDARG);
    DSBPOSITIONNOTIFY noEvent = {0, nullptr};
    EXPECT_EQ(notify->SetNotificationPositions(1, &noEvent), E_INVALIDARG);
    notify->Release();
    CloseHandle(half);
    CloseHandle(end);
    CloseHandle(stop);
    // Only buffers made for notifications have the interface.
    IDirectSoundBuffer *plain = Make(PcmFormat(2, 22050, 16), bytes, 0);
    void *object = nullptr;
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundNotify, &object), E_NOINTERFACE);
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundBuffer8, &object), DS_OK);
    // Both sides are converted from the same interface type, so the addresses can be compared
    // directly.
    EXPECT_EQ(object, static_cast<void *>(static_cast<IDirectSoundBuffer8 *>(plain)));
    // QueryInterface added a reference, which is given back here.
    static_cast<IDirectSoundBuffer8 *>(object)->Release();
}

TEST_F(DSoundManualTest, LostBuffersRefuseUntilRestored) {
    IDirectSoundBuffer *b = Make(PcmFormat(2, 22050, 16), StereoRamp(50));
    IDirectSoundBuffer *copy = nullptr;
    ASSERT_EQ(m_Device->DuplicateSoundBuffer(b, &copy), DS_OK);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // The buffer is looping when it is lost, and the status below holds only the lost flag, so
    // losing it also ends playback.
    ASSERT_TRUE(DSoundTestLoseBuffer(b));
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, (DWORD)DSBSTATUS_BUFFERLOST);
    copy->GetStatus(&status);
    EXPECT_EQ(status, (DWORD)DSBSTATUS_BUFFERLOST); // the memory is shared
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    void *p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(b->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    // The next two calls to Restore fail and the third succeeds, as for a caller that has to keep
    // trying.
    DSoundTestRefuseRestore(2);
    EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DS_OK);
    b->GetStatus(&status);
    // Restoring clears the lost flag but does not resume the looping from before.
    EXPECT_EQ(status, 0u);
    // The memory did not come back: the caller refills it.
    b->SetCurrentPosition(4);
    b->Play(0, 0, 0);
    std::vector<int16_t> out = Mix(1);
    // Frame 1 held 10 before the loss, so 0 shows that the old data is gone. Frame 0 could not
    // show it, being 0 in the ramp as well.
    EXPECT_EQ(out[0], 0);
    copy->Release();
}

TEST_F(DSoundManualTest, ControlsNeedTheirCreationFlags) {
    IDirectSoundBuffer *plain = Make(PcmFormat(2, 22050, 16), std::vector<BYTE>(64), 0);
    LONG value = 0;
    DWORD frequency = 0;
    // The values here are all in range, so the refusals come from the missing creation flags and
    // not from the arguments.
    EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetVolume(&value), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    auto *plain8 = static_cast<IDirectSoundBuffer8 *>(plain);
    // The description is filled in properly for the same reason: SetFX must fail for want of the
    // effects flag.
    DSEFFECTDESC reverb = {sizeof(DSEFFECTDESC), 0, GUID_DSFX_WAVES_REVERB, 0, 0};
    DWORD result = 0;
    void *object = nullptr;
    EXPECT_EQ(plain8->SetFX(1, &reverb, &result), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain8->GetObjectInPath(GUID_DSFX_WAVES_REVERB, 0, IID_IDirectSoundFXWavesReverb8, &object),
              DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSound3DBuffer, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST(DSoundDeviceTest, CreationFailsWithoutOutput) {
    DSoundTestReset();
    DSoundTestFailDeviceCreation(TRUE);
    // Starts as a junk value that is not null, so finding null afterwards shows that the failing
    // call cleared it. It must not be used as an object.
    IDirectSound8 *device = reinterpret_cast<IDirectSound8 *>(1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    // Resets before the last check, so that the result is about the null pointer and not the
    // forced driver failure.
    DSoundTestReset();
    EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), E_INVALIDARG);
}

// Through OpenAL Soft's null output, which plays in real time.
TEST(DSoundDeviceTest, TheOpenALOutputMovesCursorsInRealTime) {
    DSoundTestReset();
    IDirectSound8 *device = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    // The level call needs a window that is not null; the device's own address serves as one.
    ASSERT_EQ(device->SetCooperativeLevel((HWND)device, DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX f = PcmFormat(2, 22050, 16);
    // 22050 frames x 4 bytes / 10 = 8820 bytes, a tenth of a second.
    DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_CTRLPOSITIONNOTIFY, 22050 * 4 / 10, 0, &f, {}};
    IDirectSoundBuffer *buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    IDirectSoundNotify *notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void **>(&notify)), DS_OK);
    HANDLE wrapped = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The last byte, 8819, is passed once in each round of the loop.
    DSBPOSITIONNOTIFY atEnd = {desc.dwBufferBytes - 1, wrapped};
    ASSERT_EQ(notify->SetNotificationPositions(1, &atEnd), DS_OK);
    // The positions belong to the buffer and stay in force after this interface is released.
    notify->Release();
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // A tenth of a second of sound wraps within a few seconds at most.
    EXPECT_EQ(WaitForSingleObject(wrapped, 5000), (DWORD)WAIT_OBJECT_0);
    // The first wait cleared the event, so this one succeeds only if the cursor goes round again.
    EXPECT_EQ(WaitForSingleObject(wrapped, 5000), (DWORD)WAIT_OBJECT_0);
    device->Release();
    // The buffer outlives its device and still answers.
    DWORD status = 0;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(buffer->Stop(), DS_OK);
    buffer->Release();
    // Closed only after the buffer has stopped and gone, since a looping buffer would go on
    // signalling this event.
    CloseHandle(wrapped);
}

} // namespace
