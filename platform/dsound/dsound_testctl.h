// Test controls of the DirectSound stand-in: a device that fails to open, a
// device mixed by the test instead of OpenAL (so positions, notifications and
// samples can be stepped exactly), lost buffers, refused restores, injected
// results, each buffer's state and a record of calls. The game never calls
// these. Everything here is process-wide; DSoundTestReset puts it all back.
#pragma once

#include "dsound.h"

#include <string>
#include <vector>

// From now on DirectSoundCreate8 fails with DSERR_NODRIVER, as with no sound output.
void DSoundTestFailDeviceCreation(BOOL on);

// From now on DirectSoundCreate8 makes devices without OpenAL whose mix moves
// only when a test calls DSoundTestMix.
void DSoundTestManualMixing(BOOL on);
// Mixes the next frames of such a device into out (stereo, interleaved), as the
// output would, signalling the notifications passed. FALSE for another device.
BOOL DSoundTestMix(IDirectSound8 *device, DWORD frames, int16_t *out);

// For a device playing through OpenAL: the frames its mix has handed OpenAL so far,
// and of those the frames OpenAL has played (a test waits for played to reach an
// earlier fed to know the output holds everything mixed by then). FALSE for a
// device mixed by the test.
BOOL DSoundTestOutputFrames(IDirectSound8 *device, unsigned long long *fed, unsigned long long *played);

// Loses the buffer and every buffer sharing its memory: stopped, status
// DSBSTATUS_BUFFERLOST, memory cleared. FALSE for a primary buffer.
BOOL DSoundTestLoseBuffer(IDirectSoundBuffer *buffer);
// The next count calls of Restore answer DSERR_BUFFERLOST.
void DSoundTestRefuseRestore(int count);
// The next call of that name (CreateSoundBuffer, DuplicateSoundBuffer, Lock,
// Play, QueryInterface, SetNotificationPositions) answers result. A success
// code makes CreateSoundBuffer do its work and answer it.
void DSoundTestInjectResult(const char *call, HRESULT result);

struct DSoundTestBufferState {
    DWORD position; // play cursor, bytes
    LONG volume;
    LONG pan;
    DWORD frequency;
    BOOL playing, looping, lost;
    DWORD notifications;
};
BOOL DSoundTestGetBufferState(IDirectSoundBuffer *buffer, DSoundTestBufferState *state);

// One call: Play (a0 flags), Stop, Restore (a0 result), SetVolume (a0), SetPan (a0),
// SetCurrentPosition (a0), Lock (a0 offset, a1 bytes), Unlock, Notify (a0 offset:
// a notification given by the mix), CreateSoundBuffer (a0 flags, a1 bytes),
// DuplicateSoundBuffer. object is the buffer (or device) called.
struct DSoundTestCall {
    std::string call;
    const void *object;
    long long a0, a1;
};
void DSoundTestRecordCalls(BOOL on);
std::vector<DSoundTestCall> DSoundTestCalls(void);
void DSoundTestClearCalls(void);

void DSoundTestReset(void);
