// The PC sound back end: 48 numbered channels, each holding at most one sound
// made from a complete WAV file of a sound archive, played through the
// DirectSound device of the sound kit. It owns the effect list read from
// "AVPC\filelistpc.txt", the stream list (crowd, end-of-match music and
// commentary phrases), the four sound archives, and the conversion of left and
// right levels (0..0x3FFF a side) into DirectSound volume and pan.
//
// Lists read from outside data are bounded: effect names of at most 63
// characters (longer words are cut and reported), at most 2099 effects, four
// effect groups and 640 streams; ids outside what was read are refused with
// the play's failure line. Channels 64 to 111 name channels 0 to 47 when
// stopping. Every function runs on the main thread; only the streaming path
// (SOUND_PlayStreamFromFile) starts a thread of its own.
#pragma once

#include "BufferedSound.h"
#include "PakFile.h"
#include "SoundDevice.h"

#include <cstdio>

constexpr int PCSOUND_CHANNEL_COUNT = 48;
constexpr int PCSOUND_CHANNEL_ALIAS = 64;         // 64..111 name channels 0..47 when stopping
constexpr int PCSOUND_MAX_EFFECTS = 2099;
constexpr int PCSOUND_EFFECT_NAME_SIZE = 64;      // terminating zero included
constexpr int PCSOUND_GROUP_COUNT = 4;            // group 0 from the effects archive, 1..3 from the voice-over
constexpr int PCSOUND_MAX_STREAMS = 640;
constexpr int PCSOUND_STREAM_NAME_SIZE = 256;     // terminating zero included
constexpr int PCSOUND_FIRST_MUSIC_TRACK = 18;
constexpr int PCSOUND_PLAY_LOOPING = 5;           // the crowd mode that loops
constexpr DWORD PCSOUND_CREATION_FLAGS = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

// One channel of the table.
struct SoundChannel {
    BufferedSound *m_Sound;             // null when the channel is free
    IDirectSoundBuffer8 *m_Buffer;      // the sound's first buffer, taken at the first volume change
    bool m_Reverb;                      // whether the channel's sounds get the reverb
    DSEFFECTDESC m_EffectDesc;          // the reverb effect to attach
    IDirectSoundFXWavesReverb8 *m_ReverbInterface; // the attached effect, released with the channel
    float m_ReverbMix;                  // dB
    float m_ReverbTime;                 // milliseconds, at most 3000
    bool m_Loop;                        // whether a streaming sound repeats its file
};

// DirectSound volume and pan of a pair of levels.
struct PcSoundLevels {
    int m_Average;  // (left + right) / 2, kept within 1..0x3FFF
    LONG m_Volume;  // hundredths of a decibel, 0 at full level
    LONG m_Pan;     // -10000 left .. 10000 right
};
PcSoundLevels PcSoundConvertLevels(int left, int right);

// Start and end: PcSoundInit opens the device on the main window, the three
// archives and the effect list (1, or 0 when the list cannot be opened);
// PcSoundCreateEvents makes the channels' events and clears every channel;
// SOUND_Shutdown stops every channel, releases the device and closes the
// effects and voice-over archives.
int PcSoundInit();
void PcSoundCreateEvents();
void PCPrecacheSoundFX();
void SOUND_Shutdown();

// Lists. PcSoundReadEffectList replaces the effect list with the words of the
// file (markers "*..." start groups) and returns the effects read.
int PcSoundReadEffectList(FILE *file);
int PcSoundEffectCount();
const char *PcSoundEffectName(int id);          // null outside the list
int PcSoundGroupCount();                        // starts recorded, 1..4
int PcSoundGroupStart(int group);               // -1 outside the starts recorded
int PcSoundEffectGroup(int id);                 // -1 outside the list
// The stream list: appended names (false, with a trace line, once full or for
// a name too long), the count, the names and the commentary base.
void PcSoundClearStreams();
bool PcSoundAddStream(const char *name);
int PcSoundStreamCount();
const char *PcSoundStreamName(int stream);      // null outside the list (stream & 0xFFFFFF)
int PcSoundCommentaryBase();
// Appends the commentary phrases in the language of LANGUAGE and opens its voice-over archive.
void PCLoadCommentaryStreams();
// The music file name of a track id ("MMENUR" ...), null below 18.
const char *PcSoundMusicName(int track);

// Sounds from archives: one file made into a sound of one buffer; null on any failure.
BufferedSound *PcSoundLoadFromPak(CPakFile *archive, const char *name, DWORD flags);

// Playing on a channel.
int PcSoundPlaySfx(int id, int channel, int left, int right);
int PcSoundPlayCrowd(int stream, int mode, int channel, int left, int right);
void PcSoundPlayMusic(int track, int level);
int PcSoundPlayCommentary(int stream, int channel, int left, int right);
void PcSoundSetVolume(int channel, int left, int right);
// 0 once stopped (or already free), -1 for a channel outside 0..47 and 64..111.
int PcSoundStopChannel(int channel);
bool PcSoundIsChannelPlaying(int channel);      // DirectSound's status of the channel's sound
bool PcSoundIsChannelStarted(int channel);      // set when a sound starts, cleared by a stop
void PcSoundPauseAll();
void PcSoundResumeAll();

// Reverb of the channel blocks 0 (0..23) and 1 (24..47).
void PcSoundSetReverb(int block, int type, int leftDepth, int rightDepth, int delay, int feedback);
void PcSoundReverbOn(int channel);
void PcSoundReverbOff(int channel);

// The streaming path: a WAV file from disk through a buffer of 16 blocks,
// refilled by a thread of the channel. 1 when it plays, 0 otherwise.
int SOUND_PlayStreamFromFile(const char *fileName, int channel, int left, int right, int frequency, bool playOnce);
constexpr int PCSOUND_DEFAULT_FREQUENCY = -1;

// The device and a channel, for the sound manager's tests and tools.
SoundDevice *PcSoundDevice();
const SoundChannel *PcSoundGetChannel(int channel);

extern CPakFile gc_SfxPak;    // "AVPC\AUDIO_SFX_PC.PAK"
extern CPakFile gc_VoicePak;  // "AVPC\AUDIO_<language>.PAK"
extern CPakFile gc_MusicPak;  // "AVPC\AUDIO_MUSIC.PAK"
extern CPakFile gc_CrowdPak;  // "AVPC\AUDIO_CROWD.PAK"
