// The sound back end's streaming path: a WAV file played from disk through a
// buffer of 16 blocks, each 3/16 s long, refilled by a thread of the channel
// whenever the buffer's notification for a block signals the channel's event.
// The running game does not start it; it is kept working for tools.
//
// The sound is made before its thread starts, so the thread only ever sees a
// complete channel; stopping the channel posts the thread its quit message and
// waits up to 5 s before the sound is released.
#include "HostPath.h"
#include "PcSoundInternal.h"
#include "trace.h"

#include <climits>
#include <cstdint>

namespace {

constexpr DWORD kStreamBlocks = 16;
constexpr DWORD kStopWaitMs = 5000;
constexpr DWORD kFlagsDefaultFrequency = 0x3C0;  // effects, notifications, volume, pan
constexpr DWORD kFlagsOwnFrequency = 0x1E0;      // notifications, volume, pan, frequency

DWORD StreamThread(void *parameter)
{
    int channel = (int)(intptr_t)parameter;
    PcSoundChannelState &state = _pcSoundChannel(channel);
    StreamingSound *sound = static_cast<StreamingSound *>(state.m_Channel.m_Sound);
    HANDLE event = state.m_Event;
    bool loop = state.m_Channel.m_Loop;
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            if (FAILED(sound->RefillNextBlock(loop ? TRUE : FALSE)))
                return 1;
        } else if (woke == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                if (msg.message == WM_QUIT)
                    return 0;
        } else {
            return 1;
        }
    }
}

} // namespace

void _pcSoundEndStreamThread(PcSoundChannelState &state)
{
    PostThreadMessageA(state.m_ThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(state.m_Thread, kStopWaitMs) != WAIT_OBJECT_0)
        Trace(-1, TRACE_PLATFORM, "Error - timed out waiting for stream thread to quit - will give up.\n");
    CloseHandle(state.m_Thread);
    state.m_Thread = nullptr;
    state.m_ThreadId = 0;
}

int SOUND_PlayStreamFromFile(const char *fileName, int channel, int left, int right, int frequency, bool playOnce)
{
    Trace(-1, TRACE_PLATFORM, "SOUND_PlayStreamFromFile() - attempting to play stream %s, VL %d, VR %d\n",
          fileName != nullptr ? fileName : "(null)", left, right);
    if (fileName == nullptr || !_pcSoundValidChannel(channel) || PcSoundDevice() == nullptr)
        return 0;
    PcSoundChannelState &state = _pcSoundChannel(channel);
    if (state.m_Channel.m_Sound != nullptr) {
        Trace(-1, TRACE_PLATFORM, "Stopping stream on channel %d so that stream %s can play.\n", channel, fileName);
        PcSoundStopChannel(channel);
    }
    char host[PATH_MAX];
    WaveReader probe;
    if (MakeHostPath(fileName, host, sizeof(host)) == nullptr || FAILED(probe.Open(host, nullptr, WAVEFILE_READ))) {
        Trace(-1, TRACE_PLATFORM, "Couldn't find stream %s\n", fileName);
        return 0;
    }
    const WAVEFORMATEX *format = probe.Format();
    if (probe.DataSize() == 0 || format == nullptr || format->nBlockAlign == 0) {
        Trace(-1, TRACE_PLATFORM, "Stream %s is an invalid wave file\n", fileName);
        return 0;
    }
    DWORD blockSize = format->nSamplesPerSec * 3 / 16 * format->nBlockAlign;
    probe.Close();

    DWORD flags = frequency == PCSOUND_DEFAULT_FREQUENCY ? kFlagsDefaultFrequency : kFlagsOwnFrequency;
    StreamingSound *sound = nullptr;
    if (blockSize == 0 || FAILED(PcSoundDevice()->CreateStreamingSound(&sound, host, flags, DS3DALG_DEFAULT,
                                                                       kStreamBlocks, blockSize, state.m_Event)) ||
        sound == nullptr) {
        if (!_pcSoundSayNoDevice())
            Trace(-1, TRACE_PLATFORM, "Failed to load stream %s\n", fileName);
        return 0;
    }
    state.m_Channel.m_Loop = !playOnce;
    _pcSoundPlaceSound(channel, sound, left, right);

    DWORD id = 0;
    state.m_Thread = CreateThread(nullptr, 0, StreamThread, (void *)(intptr_t)channel, 0, &id);
    if (state.m_Thread == nullptr) {
        Trace(-1, TRACE_PLATFORM, "ERROR - SOUND_PlayStreamFromFile() - CreateThread() failed!\n");
        PcSoundStopChannel(channel);
        return 0;
    }
    state.m_ThreadId = id;
    Trace(-1, TRACE_PLATFORM, "The thread ID is %x, and the handle is %x.\n", (unsigned int)id,
          (unsigned int)(uintptr_t)state.m_Thread);
    sound->Play(0, DSBPLAY_LOOPING);
    state.m_Started = true;
    return 1;
}
