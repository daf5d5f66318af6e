// The sound back end's channel records, shared by its playing and streaming
// halves (PcSound.cpp and PcSoundStream.cpp) only.
#pragma once

#include "PcSound.h"
#include "win32.h"

struct PcSoundChannelState {
    SoundChannel m_Channel;
    bool m_Started;          // what SoundManager::IsChannelPlaying reports
    HANDLE m_Thread;         // stream thread, null when none
    DWORD m_ThreadId;
    HANDLE m_Event;          // the stream's notification event
};

PcSoundChannelState &_pcSoundChannel(int channel);
// True when there is no audio device; the first call after a start-up traces "No audio device".
bool _pcSoundSayNoDevice();
// True for 0..47.
inline bool _pcSoundValidChannel(int channel) { return channel >= 0 && channel < PCSOUND_CHANNEL_COUNT; }
// Ends the channel's stream thread (quit message, up to 5 s wait) and forgets it.
void _pcSoundEndStreamThread(PcSoundChannelState &state);
// Makes the channel's sound with the volume set and the started flag on.
void _pcSoundPlaceSound(int channel, BufferedSound *sound, int left, int right);
