// SoundManager: the game's one sound interface (gc_Sound). It owns the sound
// settings (audio mode and five volumes, mirrored in menu variables), a level
// per channel, the volume ramps that fade channels in and out and a queue of
// samples to play later, and turns them into left and right levels on the
// back end's numbered channels.
//
// Levels: settings and channel levels run 0..255; the back end takes
// 0..0x3FFF a side, a level times 64.247 truncated. Channel plan: 0 and 1 menu
// effects, 2 samples 1-10, 3 music (4 its partner), 5 crowd ambience (8 its
// partner), 6 samples 11-13, 7 commentary, 9 crowd reactions (10 its
// partner), 11 samples 14-35; a channel's surround partner is the channel + 24.
#pragma once

#include "SoundBackEnd.h"

#include <cstdint>

constexpr int SOUND_CHANNELS = 48;
constexpr int SOUND_SURROUND_OFFSET = 24;
constexpr int SOUND_DELAYED_SLOTS = 32;
constexpr int SOUND_RAMPS = 16;
constexpr float SOUND_LEVEL_SCALE = 64.247f;  // 16383 / 255
constexpr float SOUND_NO_PAN = -2.0f;          // PlaySampleNow: both sides alike

enum { SOUND_MODE_MONO = 0, SOUND_MODE_STEREO = 1, SOUND_MODE_SURROUND = 2 };

struct DelayedSample {
    bool m_Active;
    float m_Delay;     // seconds
    int16_t m_Id;
    int16_t m_Channel;
    int32_t m_Level;   // -1: the channel's level
    float m_Pan;
};

struct SoundRamp {
    bool m_Active;
    bool m_StopWhenDone;
    int16_t m_ChannelA;
    int16_t m_ChannelB;  // -1: none
    int32_t m_Current[2];
    int32_t m_Target[2];
    int32_t m_Step[2];
};

class SoundManager {
public:
    SoundManager();
    SoundManager(const SoundManager &) = delete;
    SoundManager &operator=(const SoundManager &) = delete;

    // The back end to call (null: the PC back end).
    void SetBackEnd(SoundBackEnd *backEnd);

    bool Initialize();
    void LoadSoundBanks();
    bool SetLanguage(int) { return true; }
    void PrepareFrontend() {}
    void SetReverb(int, int, int, int, int) {}

    bool PlaySfx(int id, int channel, int frequency);
    bool PlaySampleDelayed(int id, float delay, int channel, int level, float pan, int frequency);
    bool PlaySampleNow(int id, float delay, int channel, int level, float pan, int frequency);
    bool Play3DSample(int id, float x, float y, float z, int channel, float factor, int frequency);
    // angle < 0: no angle (front pair and rear pair at fixed levels).
    void PlaySurround(int id, int angle, int channel, int level);
    bool StartCrowdStream(int stream, int level);
    bool PlayCommentaryStream(int phrase, int level, int unused1 = 0, int unused2 = 0);
    void StopCommentaryStream();
    bool IsCommentaryBusy() const { return false; }
    bool IsStreamLoading() const { return false; }
    void PlayMusic(int track);
    void StopMusic();
    void StopAllSounds();
    void StopChannel(int channel);
    void StopChannelPair(int channel);
    void PauseAll();
    void ResumeAll();
    bool IsChannelPlaying(int channel);

    void RaiseLower(int channelA, int channelB, int target, float duration, bool stopWhenDone);
    void CancelRamp(int channel);
    void SetCrowdAmbienceLevel(int level);
    void EnableCrowdAmbience(bool on);

    // Operations nothing in the game calls, kept with the rest of the set.
    // The channel's volume by a bearing in degrees through the pan table: the
    // channel takes the front left and front right gains, its surround partner
    // (first block only) the rear gain; level -1 is the channel's level.
    void SetChannelVolumeByAngle(int channel, int angle, int level);
    // Music down to back-end level 770 while the music volume is above 12,
    // else at the music volume.
    void DuckMusic();
    // A commentary phrase of the first 200, chosen by the C library generator.
    bool PlayRandomCommentary(int level);
    // The reverb of both 24-channel blocks.
    void SetReverbBothBlocks(int type, int leftDepth, int rightDepth, int delay, int feedback);
    // Names of a sound bank's files under "AVPC\MSL\": its .MIB, .MSB and
    // .VAG files (truncated to size).
    static void MakeMibName(char *out, int size, const char *bank);
    static void MakeMsbName(char *out, int size, const char *bank);
    static void MakeVagName(char *out, int size, const char *bank);

    void SetAudioMode(int mode, bool store);
    void SetSfxVolume(int volume, bool store);
    void SetMusicVolume(int volume, bool store);
    void SetSpeechVolume(int volume, bool store);
    void SetCrowdVolume(int volume, bool store);
    void SetCommentaryVolume(int volume, bool store);
    int GetAudioMode() const { return m_AudioMode; }
    int GetSfxVolume() const { return m_SfxVolume; }
    int GetMusicVolume() const { return m_MusicVolume; }
    int GetSpeechVolume() const { return m_SpeechVolume; }
    int GetCrowdVolume() const { return m_CrowdVolume; }
    int GetCommentaryVolume() const { return m_CommentaryVolume; }

    void Update(float seconds);

    // -1 takes the member setting.
    void ApplyMusicVolume(int level);
    void ApplyCrowdVolume(int level);
    void ApplyCommentaryVolume(int volume);

    static int DefaultChannel(int id);
    static int ConvertFrequency(int frequency);

    // State the tests and the settings writer read.
    int GetChannelLevel(int channel) const;
    void GetLiveVolume(int channel, int *left, int *right) const;
    const float *GetPanEntry(int degree) const;  // front left, front right, rear
    const SoundRamp &GetRamp(int index) const { return m_Ramps[index]; }
    // Samples still waiting for their delay.
    bool HasDelayedSamples() const;
    int GetAmbienceLevel() const { return m_AmbienceLevel; }

private:
    void SetLive(int channel, int left, int right);
    void PlayOn(int id, int channel, int left, int right);
    void RefreshSettings(class SoundHost *host);
    void UpdateRamps();
    void UpdateDelayedSamples(float seconds);
    void ApplyPairVolume(int first, int second, int level);

    SoundBackEnd *m_BackEnd;
    DelayedSample m_DelayedSamples[SOUND_DELAYED_SLOTS];
    bool m_Initialised;
    int32_t m_ChannelLevel[SOUND_CHANNELS];
    int32_t m_AudioMode;
    int32_t m_SfxVolume, m_SpeechVolume, m_MusicVolume, m_CrowdVolume, m_CommentaryVolume;
    int32_t m_LiveVolume[SOUND_CHANNELS][2];
    SoundRamp m_Ramps[SOUND_RAMPS];
    float m_PanTable[360][3];
    int32_t m_AmbienceLevel;
    int32_t m_CurrentTrack;
};

extern SoundManager gc_Sound;
