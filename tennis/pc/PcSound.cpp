// The sound back end's channels: start-up with the device, the archives and
// the effect list; sounds loaded whole from archives; playing effects, crowd
// streams, music and commentary; the level and pan conversion; stopping,
// pausing and resuming; the reverb switches; shutdown.
//
// A channel holds at most one sound, freed when the channel is stopped or at
// shutdown. A sound keeps its own copy of its wave, so the image read from the
// archive is freed at once and a buffer the device lost is refilled from the
// copy. Bad ids and channels get the play's failure line and leave the channel
// free. Without an audio device every play fails: that is said once per
// start-up, and the plays then fail quietly.
#include "PcSoundInternal.h"
#include "GlobalOrder.h"
#include "HostPath.h"
#include "ShellGlobals.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

GLOBAL_OBJECT(GLOBAL_SLOT_VOICE_PAK) CPakFile gc_VoicePak(PAK_AUDIO);
GLOBAL_WITNESS(GLOBAL_SLOT_VOICE_PAK, gc_VoicePak);
GLOBAL_OBJECT(GLOBAL_SLOT_SFX_PAK) CPakFile gc_SfxPak(PAK_AUDIO);
GLOBAL_WITNESS(GLOBAL_SLOT_SFX_PAK, gc_SfxPak);
GLOBAL_OBJECT(GLOBAL_SLOT_MUSIC_PAK) CPakFile gc_MusicPak(PAK_AUDIO);
GLOBAL_WITNESS(GLOBAL_SLOT_MUSIC_PAK, gc_MusicPak);
GLOBAL_OBJECT(GLOBAL_SLOT_CROWD_PAK) CPakFile gc_CrowdPak(PAK_AUDIO);
GLOBAL_WITNESS(GLOBAL_SLOT_CROWD_PAK, gc_CrowdPak);

namespace {

PcSoundChannelState s_Channels[PCSOUND_CHANNEL_COUNT];
std::unique_ptr<SoundDevice> s_Device;

constexpr int kMaxLevel = 0x3FFF;
constexpr int kMusicChannel = 3;
constexpr int kLoopingChannel = 5;  // the crowd ambience, resumed looping
bool s_NoDeviceSaid = false;        // "No audio device" written since the start-up

// The failure line of a play whose sound could not be made ("sound", "crowd" or "music"); without
// an audio device, the one line saying so instead.
void ReportPlayFailure(const char *kind, const char *name)
{
    if (!_pcSoundSayNoDevice())
        Trace(-1, TRACE_PLATFORM, "Failed to create and play %s: %s\n", kind, name);
}

// Loads name from the archive into the channel (free by now) and starts it:
// false when the sound could not be made.
bool LoadAndPlay(CPakFile *archive, const char *name, int channel, int left, int right, DWORD playFlags)
{
    BufferedSound *sound = PcSoundLoadFromPak(archive, name, PCSOUND_CREATION_FLAGS);
    if (sound == nullptr)
        return false;
    _pcSoundPlaceSound(channel, sound, left, right);
    sound->Play(0, playFlags);
    _pcSoundChannel(channel).m_Started = true;
    return true;
}

} // namespace

PcSoundChannelState &_pcSoundChannel(int channel) { return s_Channels[channel]; }

void _pcSoundPlaceSound(int channel, BufferedSound *sound, int left, int right)
{
    s_Channels[channel].m_Channel.m_Sound = sound;
    PcSoundSetVolume(channel, left, right);
}

SoundDevice *PcSoundDevice() { return s_Device.get(); }

bool _pcSoundSayNoDevice()
{
    if (s_Device != nullptr && s_Device->DirectSound() != nullptr)
        return false;
    if (!s_NoDeviceSaid)
        Trace(-1, TRACE_PLATFORM, "No audio device: the game plays without sound\n");
    s_NoDeviceSaid = true;
    return true;
}

const SoundChannel *PcSoundGetChannel(int channel)
{
    return _pcSoundValidChannel(channel) ? &s_Channels[channel].m_Channel : nullptr;
}

PcSoundLevels PcSoundConvertLevels(int left, int right)
{
    PcSoundLevels levels;
    int average = (left + right) >> 1;
    // Below 1 also covers negative levels, which would give no logarithm.
    levels.m_Average = average < 1 ? 1 : (average > kMaxLevel ? kMaxLevel : average);
    levels.m_Volume = (LONG)(2000.0f * log10f((float)levels.m_Average / (float)kMaxLevel));
    int sum = left + right;
    levels.m_Pan = sum == 0 ? 0 : (LONG)(right * 20000 / sum - 10000);
    return levels;
}

int PcSoundInit()
{
    s_Device = std::make_unique<SoundDevice>();
    s_Device->Initialize(GmainWindow, DSSCL_PRIORITY, 2, 22050, 16);
    s_NoDeviceSaid = false;
    gc_SfxPak.OpenArchive("AVPC\\AUDIO_SFX_PC.PAK");
    gc_MusicPak.OpenArchive("AVPC\\AUDIO_MUSIC.PAK");
    gc_CrowdPak.OpenArchive("AVPC\\AUDIO_CROWD.PAK");
    FILE *list = HostFileOpen("AVPC\\filelistpc.txt", "r");
    if (list == nullptr) {
        PcSoundReadEffectList(nullptr);
        return 0;
    }
    PcSoundReadEffectList(list);
    fclose(list);
    return 1;
}

void PcSoundCreateEvents()
{
    for (int c = 0; c < PCSOUND_CHANNEL_COUNT; c++) {
        PcSoundChannelState &state = s_Channels[c];
        // A second start-up must not lose a sound still held; a free channel needs no stop line.
        if (state.m_Channel.m_Sound != nullptr)
            PcSoundStopChannel(c);
        state.m_Started = false;
        if (state.m_Event == nullptr)
            state.m_Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        state.m_Channel.m_Sound = nullptr;
    }
}

void PCPrecacheSoundFX() {}

void SOUND_Shutdown()
{
    for (int c = 0; c < PCSOUND_CHANNEL_COUNT; c++) {
        PcSoundStopChannel(c);
        PcSoundChannelState &state = s_Channels[c];
        if (state.m_Event != nullptr)
            CloseHandle(state.m_Event);
        state.m_Event = nullptr;
    }
    s_Device.reset();
    gc_SfxPak.CloseArchive();
    gc_VoicePak.CloseArchive();
}

BufferedSound *PcSoundLoadFromPak(CPakFile *archive, const char *name, DWORD flags)
{
    if (archive == nullptr || name == nullptr || s_Device == nullptr)
        return nullptr;
    int handle = archive->OpenFile(name, "rb");
    if (handle == -1)
        return nullptr;
    int length = archive->GetFileLength(handle);
    std::vector<BYTE> image(length > 0 ? (size_t)length : 0);
    int read = length > 0 ? archive->ReadFile(image.data(), image.size(), handle) : 0;
    archive->CloseFile(handle);
    if (length <= 0 || read != length)
        return nullptr;
    BufferedSound *sound = nullptr;
    if (FAILED(s_Device->CreateSoundFromRiffImage(&sound, image.data(), (DWORD)length, flags, DS3DALG_DEFAULT, 1)))
        return nullptr;
    return sound;
}

int PcSoundPlaySfx(int id, int channel, int left, int right)
{
    if (!_pcSoundValidChannel(channel)) {
        Trace(-1, TRACE_PLATFORM, "Failed to create and play sound: %s\n", "(no such channel)");
        return 0;
    }
    PcSoundStopChannel(channel);
    const char *effect = PcSoundEffectName(id);
    char name[PCSOUND_EFFECT_NAME_SIZE + 16];
    if (effect == nullptr) {
        snprintf(name, sizeof(name), "(effect %d)", id);
        Trace(-1, TRACE_PLATFORM, "Failed to create and play sound: %s\n", name);
        return 1;
    }
    bool voice = PcSoundEffectGroup(id) > 0;
    snprintf(name, sizeof(name), voice ? "outside\\%s" : "menu\\%s", effect);
    if (!LoadAndPlay(voice ? &gc_VoicePak : &gc_SfxPak, name, channel, left, right, 0))
        ReportPlayFailure("sound", name);
    return 1;
}

int PcSoundPlayCrowd(int stream, int mode, int channel, int left, int right)
{
    const char *name = PcSoundStreamName(stream);
    if (!_pcSoundValidChannel(channel) || name == nullptr) {
        Trace(-1, TRACE_PLATFORM, "Failed to create and play crowd: %s\n", name != nullptr ? name : "(no such stream)");
        return 0;
    }
    // The callers free the channel first; a sound still there is stopped rather than lost.
    if (s_Channels[channel].m_Channel.m_Sound != nullptr)
        PcSoundStopChannel(channel);
    s_Channels[channel].m_Channel.m_Loop = false;
    bool loop = mode == PCSOUND_PLAY_LOOPING;
    if (!LoadAndPlay(&gc_CrowdPak, name, channel, left, right, loop ? DSBPLAY_LOOPING : 0)) {
        ReportPlayFailure("crowd", name);
        return 0;
    }
    s_Channels[channel].m_Channel.m_Loop = loop;
    return 0;
}

void PcSoundPlayMusic(int track, int level)
{
    const char *music = PcSoundMusicName(track);
    char name[64];
    if (music == nullptr) {
        snprintf(name, sizeof(name), "(track %d)", track);
        Trace(-1, TRACE_PLATFORM, "Failed to create and play music: %s\n", name);
        return;
    }
    snprintf(name, sizeof(name), "music\\%s.WAV", music);
    PcSoundStopChannel(kMusicChannel);
    s_Channels[kMusicChannel].m_Channel.m_Loop = false;
    if (!LoadAndPlay(&gc_MusicPak, name, kMusicChannel, level, level, DSBPLAY_LOOPING))
        ReportPlayFailure("music", name);
}

int PcSoundPlayCommentary(int stream, int channel, int left, int right)
{
    const char *name = PcSoundStreamName(stream);
    if (!_pcSoundValidChannel(channel) || name == nullptr) {
        Trace(-1, TRACE_PLATFORM, "Failed to create and play sound: %s\n", name != nullptr ? name : "(no such stream)");
        return 1;
    }
    PcSoundStopChannel(channel);
    if (!LoadAndPlay(&gc_VoicePak, name, channel, left, right, 0))
        ReportPlayFailure("sound", name);
    return 1;
}

void PcSoundSetVolume(int channel, int left, int right)
{
    if (!_pcSoundValidChannel(channel))
        return;
    SoundChannel &record = s_Channels[channel].m_Channel;
    if (record.m_Sound == nullptr)
        return;
    IDirectSoundBuffer *buffer = record.m_Sound->BufferAt(0);
    if (buffer == nullptr)
        return;
    PcSoundLevels levels = PcSoundConvertLevels(left, right);
    buffer->SetPan(levels.m_Pan);
    buffer->SetVolume(levels.m_Volume);
    if (record.m_Buffer == nullptr) {
        void *object = nullptr;
        if (SUCCEEDED(buffer->QueryInterface(IID_IDirectSoundBuffer8, &object)))
            record.m_Buffer = static_cast<IDirectSoundBuffer8 *>(object);
    }
    if (record.m_Reverb)
        PcSoundReverbOn(channel);
}

static void ReleaseReverb(SoundChannel &record)
{
    if (record.m_ReverbInterface != nullptr)
        record.m_ReverbInterface->Release();
    record.m_ReverbInterface = nullptr;
}

int PcSoundStopChannel(int channel)
{
    if (channel < 0)
        return -1;
    if (channel >= PCSOUND_CHANNEL_COUNT)
        channel -= PCSOUND_CHANNEL_ALIAS;
    if (!_pcSoundValidChannel(channel))
        return -1;
    PcSoundChannelState &state = s_Channels[channel];
    Trace(-1, TRACE_PLATFORM, "Stopping sound on channel #%d (thread handle 0x%x, ID 0x%x).\n", channel,
          (unsigned int)(uintptr_t)state.m_Thread, (unsigned int)state.m_ThreadId);
    state.m_Started = false;
    SoundChannel &record = state.m_Channel;
    if (record.m_Sound == nullptr)
        return 0;
    // The stream thread ends before the sound stops, so it never refills a stopped sound.
    if (state.m_Thread != nullptr)
        _pcSoundEndStreamThread(state);
    record.m_Sound->Stop();
    PcSoundReverbOff(channel);
    ReleaseReverb(record);
    if (record.m_Buffer != nullptr)
        record.m_Buffer->Release();
    record.m_Buffer = nullptr;
    delete record.m_Sound;
    record.m_Sound = nullptr;
    return 0;
}

bool PcSoundIsChannelPlaying(int channel)
{
    if (!_pcSoundValidChannel(channel) || s_Channels[channel].m_Channel.m_Sound == nullptr)
        return false;
    return s_Channels[channel].m_Channel.m_Sound->IsPlaying() != FALSE;
}

bool PcSoundIsChannelStarted(int channel)
{
    return _pcSoundValidChannel(channel) && s_Channels[channel].m_Started;
}

void PcSoundPauseAll()
{
    for (PcSoundChannelState &state : s_Channels)
        if (state.m_Channel.m_Sound != nullptr)
            state.m_Channel.m_Sound->Stop();
}

void PcSoundResumeAll()
{
    for (int c = 0; c < PCSOUND_CHANNEL_COUNT; c++) {
        BufferedSound *sound = s_Channels[c].m_Channel.m_Sound;
        if (sound != nullptr)
            sound->Play(0, c == kLoopingChannel ? DSBPLAY_LOOPING : 0);
    }
}

void PcSoundSetReverb(int block, int /*type*/, int /*leftDepth*/, int /*rightDepth*/, int delay, int /*feedback*/)
{
    if (block != 0 && block != 1)
        return;
    float time = (float)delay / 32.0f * 3000.0f;
    for (int c = block * 24; c < block * 24 + 24; c++) {
        SoundChannel &record = s_Channels[c].m_Channel;
        record.m_Reverb = true;
        record.m_EffectDesc = DSEFFECTDESC{sizeof(DSEFFECTDESC), 0, GUID_DSFX_WAVES_REVERB, 0, 0};
        record.m_ReverbMix = -16.0f;
        record.m_ReverbTime = time < 3000.0f ? time : 3000.0f;
    }
}

// Whether the channel's first buffer was made with the effects control.
static bool HasEffectsControl(const SoundChannel &record)
{
    if (record.m_Sound == nullptr || record.m_Buffer == nullptr)
        return false;
    DSBCAPS caps{};
    caps.dwSize = sizeof(caps);
    IDirectSoundBuffer *buffer = record.m_Sound->BufferAt(0);
    return buffer != nullptr && SUCCEEDED(buffer->GetCaps(&caps)) && (caps.dwFlags & DSBCAPS_CTRLFX) != 0;
}

void PcSoundReverbOn(int channel)
{
    if (!_pcSoundValidChannel(channel))
        return;
    SoundChannel &record = s_Channels[channel].m_Channel;
    if (!record.m_Reverb || !HasEffectsControl(record))
        return;
    record.m_Buffer->Stop();
    DWORD result = 0;
    record.m_Buffer->SetFX(1, &record.m_EffectDesc, &result);
    ReleaseReverb(record);
    void *reverb = nullptr;
    if (FAILED(record.m_Buffer->GetObjectInPath(GUID_DSFX_WAVES_REVERB, 0, IID_IDirectSoundFXWavesReverb8, &reverb)))
        return;
    record.m_ReverbInterface = static_cast<IDirectSoundFXWavesReverb8 *>(reverb);
    const DSFXWavesReverb settings = {0.0f, record.m_ReverbMix, record.m_ReverbTime, 0.001f};
    record.m_ReverbInterface->SetAllParameters(&settings);
}

void PcSoundReverbOff(int channel)
{
    if (!_pcSoundValidChannel(channel))
        return;
    SoundChannel &record = s_Channels[channel].m_Channel;
    if (!HasEffectsControl(record))
        return;
    record.m_Buffer->Stop();
    ReleaseReverb(record);
    record.m_Buffer->SetFX(0, nullptr, nullptr);
}
