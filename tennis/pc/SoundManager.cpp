// SoundManager: settings, channel levels, ramps and the delayed-sample queue
// turned into left and right levels on the back end's channels.
//
// Levels become back-end levels by multiplying with 64.247 and truncating,
// all in single precision. A ramp takes its channel's running ramp when there
// is one, so a channel is never driven by two ramps at once (an older ramp
// could otherwise stop the channel after a new fade-in began).
#include "SoundManager.h"
#include "GlobalOrder.h"
#include "SoundHost.h"
#include "trace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Turns volumes of 0 to 255 into left and right levels for the back end's channels. Play calls
// combine a channel's level with the request, pan or position and start the sample at once, or
// queue it if it has a delay. m_LiveVolume remembers levels handed out per channel, and RaiseLower
// starts its ramps from there. Update drives the rest: after Initialize it rereads the host's
// settings on every eighth frame count, moves the ramps one step and plays queued samples that are
// due. m_AudioMode is shared by nearly all paths and decides between mono, stereo and surround
// handling.
GLOBAL_OBJECT(GLOBAL_SLOT_SOUND) SoundManager gc_Sound;
GLOBAL_WITNESS(GLOBAL_SLOT_SOUND, gc_Sound);

namespace {

// The partners named here belong to music, ambience and crowd. They are separate from the surround
// partner of a channel, which is found by adding SOUND_SURROUND_OFFSET.
constexpr int kMenuChannel = 0, kMenuChannel2 = 1, kSampleChannel = 2, kMusicChannel = 3, kMusicPartner = 4;
constexpr int kAmbienceChannel = 5, kSpeechChannel = 6, kCommentaryChannel = 7, kAmbiencePartner = 8;
constexpr int kCrowdChannel = 9, kCrowdPartner = 10, kSpeechChannel2 = 11;
constexpr int kMaxSurroundLevel = 0x7FFF;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr int kPlayOnce = 0, kPlayLooping = 5;

bool ValidChannel(int channel) { return channel >= 0 && channel < SOUND_CHANNELS; }
// The cast truncates: 255 * 64.247 = 16382.985 becomes 16382.
int ToBackEnd(float level) { return (int)(level * SOUND_LEVEL_SCALE); }

} // namespace

SoundManager::SoundManager()
{
    m_BackEnd = &gc_PcSoundBackEnd;
    memset(m_DelayedSamples, 0, sizeof(m_DelayedSamples));
    m_Initialised = false;
    for (int32_t &level : m_ChannelLevel)
        level = 255;
    m_AudioMode = SOUND_MODE_STEREO;
    m_SfxVolume = m_SpeechVolume = m_MusicVolume = m_CrowdVolume = m_CommentaryVolume = 255;
    memset(m_LiveVolume, 0, sizeof(m_LiveVolume));
    memset(m_Ramps, 0, sizeof(m_Ramps));
    // Each degree holds a left, a right and a rear gain. Over a quarter turn a runs a front gain
    // through almost 1 and b the rear gain through almost 0.5. At 0 both fronts are full and the
    // rear is silent, at 90 the gains are 0, 1 and 0.5, at 180 only the rear is left, and at 270
    // they are 1, 0 and 0.5.
    const float a = 0.0111f, b = 0.00556f;
    for (int d = 0; d < 360; d++) {
        float *entry = m_PanTable[d];
        if (d < 90) {
            entry[0] = 1.0f - a * (float)d, entry[1] = 1.0f, entry[2] = b * (float)d;
        } else if (d < 180) {
            entry[0] = 0.0f, entry[1] = 1.0f - a * (float)(d - 90), entry[2] = 0.5f + b * (float)(d - 90);
        } else if (d < 270) {
            entry[0] = a * (float)(d - 180), entry[1] = 0.0f, entry[2] = 1.0f - b * (float)(d - 180);
        } else {
            entry[0] = 1.0f, entry[1] = a * (float)(d - 270), entry[2] = 0.5f - b * (float)(d - 270);
        }
    }
    m_AmbienceLevel = 128;
    m_CurrentTrack = -1;
}

// Null brings back the PC back end, so m_BackEnd can be used without a null check.
void SoundManager::SetBackEnd(SoundBackEnd *backEnd) { m_BackEnd = backEnd != nullptr ? backEnd : &gc_PcSoundBackEnd; }

bool SoundManager::Initialize()
{
    Trace(0, TRACE_PLATFORM, "Sound Initialize\n");
    m_BackEnd->Init();
    m_BackEnd->CreateEvents();
    m_BackEnd->SetReverb(0, 0, 0, 0, 63, 0);
    m_BackEnd->SetReverb(1, 0, 0, 0, 64, 0);
    m_ChannelLevel[kSpeechChannel2] = 255;
    // Update does nothing until this is set.
    m_Initialised = true;
    return true;
}

void SoundManager::LoadSoundBanks()
{
    Trace(0, TRACE_PLATFORM, "Loading Sound Banks\n");
    // Loading again starts the list afresh, so stream ids stay where the game expects them.
    m_BackEnd->ClearStreams();
    // The order of these calls matters because streams are later asked for by number, as
    // EnableCrowdAmbience does with stream 0. A file inserted in the middle would shift the
    // numbers after it.
    m_BackEnd->AddStream("avpc\\crowds\\ambient.wav");
    char name[64];
    for (int i = 1; i <= 15; i++) {
        snprintf(name, sizeof(name), "avpc\\crowds\\nc%d.wav", i);
        m_BackEnd->AddStream(name);
    }
    m_BackEnd->AddStream("avpc\\music\\end_qmc.wav");
    m_BackEnd->AddStream("avpc\\music\\end_ar1to4.wav");
    m_BackEnd->AddStream("avpc\\music\\end_arlost.wav");
    m_BackEnd->AddStream("avpc\\music\\end_tourn.wav");
    m_BackEnd->LoadCommentaryStreams();
}

// Chooses the channel when a caller passes -1. Ids outside 1 to 35, including 0 and negative ones,
// fall through to the menu channel.
int SoundManager::DefaultChannel(int id)
{
    if (id >= 1 && id <= 10)
        return kSampleChannel;
    if (id >= 11 && id <= 13)
        return kSpeechChannel;
    if (id >= 14 && id <= 35)
        return kSpeechChannel2;
    return kMenuChannel;
}

// Converts a rate in hertz to units where 4096 stands for 48000, so 44100 gives 3763. Values from
// 1 to 3999 count as already converted and come back unchanged; -1 gives 1881, the same as 22050
// would. The product is taken in 64 bits because an int would overflow from 524288 upwards.
int SoundManager::ConvertFrequency(int frequency)
{
    if (frequency == -1)
        return 1881;
    if (frequency <= 0 || frequency >= 4000)
        return (int)((long long)frequency * 4096 / 48000);
    return frequency;
}

int SoundManager::GetChannelLevel(int channel) const { return ValidChannel(channel) ? m_ChannelLevel[channel] : 0; }

void SoundManager::GetLiveVolume(int channel, int *left, int *right) const
{
    *left = ValidChannel(channel) ? m_LiveVolume[channel][0] : 0;
    *right = ValidChannel(channel) ? m_LiveVolume[channel][1] : 0;
}

// Gives null for a degree outside 0 to 359; the angle is not wrapped here.
const float *SoundManager::GetPanEntry(int degree) const
{
    return degree >= 0 && degree < 360 ? m_PanTable[degree] : nullptr;
}

// Does no range check of its own, so the channel must be valid before the call.
void SoundManager::SetLive(int channel, int left, int right)
{
    m_LiveVolume[channel][0] = left;
    m_LiveVolume[channel][1] = right;
}

void SoundManager::PlayOn(int id, int channel, int left, int right)
{
    SetLive(channel, left, right);
    m_BackEnd->PlaySfx(id, channel, left, right);
}

bool SoundManager::PlaySfx(int id, int channel, int /*frequency*/)
{
    // The mode stays stereo after this call until SetAudioMode or RefreshSettings sets another
    // one.
    m_AudioMode = SOUND_MODE_STEREO;
    if (channel == -1)
        channel = DefaultChannel(id);
    if (!ValidChannel(channel)) {
        TRACE_ASSERT(ValidChannel(channel));
        return false;
    }
    int v = ToBackEnd((float)m_ChannelLevel[channel]);
    PlayOn(id, channel, v, v);
    return true;
}

bool SoundManager::PlaySampleDelayed(int id, float delay, int channel, int level, float pan, int frequency)
{
    m_AudioMode = SOUND_MODE_STEREO;
    return PlaySampleNow(id, delay, channel, level, pan, frequency);
}

// Plays at once or, with a positive delay, queues the request. Unlike PlaySampleDelayed it leaves
// the audio mode alone, so a queued sample is played in the mode in force when it comes due.
bool SoundManager::PlaySampleNow(int id, float delay, int channel, int level, float pan, int /*frequency*/)
{
    if (channel == -1)
        channel = DefaultChannel(id);
    if (!ValidChannel(channel)) {
        TRACE_ASSERT(ValidChannel(channel));
        return false;
    }
    if (delay > 0.0f) {
        for (DelayedSample &slot : m_DelayedSamples) {
            if (slot.m_Active)
                continue;
            // The level and pan are stored as given and worked out on playing, so a change of the
            // channel's level during the wait still counts.
            slot = DelayedSample{true, delay, (int16_t)id, (int16_t)channel, level, pan};
            return true;
        }
        Trace(0, TRACE_PLATFORM, "OUT OF FREE SAMPLE QUE SLOTS\n");
        return false;
    }
    int m = m_ChannelLevel[channel];
    // A request of 128 on a channel at level 200 gives 128 * 200 / 255 = 100. The value -1 skips
    // this and takes the channel's level as it is.
    if (level != -1)
        m = (level < 0 ? 0 : (level > 255 ? 255 : level)) * m_ChannelLevel[channel] / 255;
    float f = (float)m * SOUND_LEVEL_SCALE;
    int left = (int)f, right = (int)f;
    if (m_AudioMode == SOUND_MODE_SURROUND) {
        PlaySurround(id, -1, channel, m);
        return true;
    }
    // SOUND_NO_PAN is tested before the clamp so that the marker is not taken for a position.
    // Panning lowers just the far side: with m = 100 and a pan of -0.5, left stays 6424 and right
    // becomes 3212.
    if (m_AudioMode != SOUND_MODE_MONO && pan != SOUND_NO_PAN) {
        pan = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
        if (pan < 0.0f)
            right = (int)(f * (1.0f + pan));
        else
            left = (int)(f * (1.0f - pan));
    }
    PlayOn(id, channel, left, right);
    return true;
}

bool SoundManager::Play3DSample(int id, float x, float y, float z, int channel, float factor, int /*frequency*/)
{
    if (channel == -1)
        channel = DefaultChannel(id);
    if (!ValidChannel(channel)) {
        TRACE_ASSERT(ValidChannel(channel));
        return false;
    }
    float level = (float)m_ChannelLevel[channel] * factor;
    // Without a host the listener sits at the origin facing +z, and a field of view of 0.5 gives
    // no forward shift below.
    RwV3d position = {0.0f, 0.0f, 0.0f}, at = {0.0f, 0.0f, 1.0f};
    float fov = 0.5f;
    if (SoundHost *host = GetSoundHost()) {
        host->GetCameraPosition(&position);
        host->GetCameraAt(&at);
        fov = host->GetCameraFOV();
    }
    float c = atan2f(at.x, at.z) * kRadiansToDegrees;
    if (c < 0.0f)
        c += 360.0f;
    // A narrow view moves the listening point ahead of the camera. A field of view of 0.25 gives k
    // = 0.5 and a shift of 6 units along at; from 0.5 upwards the shift is 0.
    float k = fminf(2.0f * fov, 1.0f);
    float forward = 12.0f * (1.0f - k);
    RwV3d d = {x - (position.x + at.x * forward), y - (position.y + at.y * forward), z - (position.z + at.z * forward)};
    float distance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    float s = atan2f(d.x, d.z) * kRadiansToDegrees;
    while (s < 0.0f)
        s += 360.0f;
    // The angle is the camera's heading minus the source's, brought to 0 or above. Facing +z with
    // a source towards +x gives 0 - 90, so 270, which the stereo branch plays on the left alone.
    // Height affects the distance but not this angle.
    float r = c - s;
    while (r < 0.0f)
        r += 360.0f;
    // Falls off linearly with distance: 20 units leave 0.5, and from 34 units on it stays at 0.15,
    // so far sources are still heard.
    float a = 1.0f - fminf(distance / 40.0f, 0.85f);
    int left, right;
    if (m_AudioMode == SOUND_MODE_MONO) {
        int v = (int)(level * a * SOUND_LEVEL_SCALE);
        left = right = v * m_SfxVolume / 255;
    } else if (m_AudioMode == SOUND_MODE_STEREO) {
        // Two speakers cannot place a sound behind the listener, so the rear half mirrors the
        // front: 45 and 135 degrees both give a left gain of 0.5 with the right at full, and at
        // 180 both sides are full again.
        float gl, gr;
        if (r <= 90.0f)
            gl = 1.0f - r / 90.0f, gr = 1.0f;
        else if (r <= 180.0f)
            gl = (r - 90.0f) / 90.0f, gr = 1.0f;
        else if (r < 270.0f)
            gl = 1.0f, gr = 1.0f - (r - 180.0f) / 90.0f;
        else
            gl = 1.0f, gr = (r - 270.0f) / 90.0f;
        left = (int)(level * SOUND_LEVEL_SCALE * gl * a * (float)m_SfxVolume / 255.0f);
        right = (int)(level * SOUND_LEVEL_SCALE * gr * a * (float)m_SfxVolume / 255.0f);
    } else {
        PlaySurround(id, (int)r, DefaultChannel(id), (int)(level * a));
        return true;
    }
    PlayOn(id, channel, left, right);
    return true;
}

void SoundManager::PlaySurround(int id, int angle, int channel, int level)
{
    if (channel == -1)
        channel = DefaultChannel(id);
    // Only the first block has partners.
    if (channel < 0 || channel >= SOUND_SURROUND_OFFSET) {
        TRACE_ASSERT(channel >= 0 && channel < SOUND_SURROUND_OFFSET);
        return;
    }
    if (level == -1)
        level = m_ChannelLevel[channel];
    float v = (float)level * SOUND_LEVEL_SCALE * (float)m_SfxVolume / 255.0f;
    int partner = channel + SOUND_SURROUND_OFFSET;
    // A negative angle means no direction, and the channel and its partner get the same two levels
    // crossed over. With level and effects volume at 255, full is 13106 and rest is 32767 - 6553 =
    // 26214.
    if (angle < 0) {
        float f = 0.8f * v;
        int full = (int)f, rest = kMaxSurroundLevel - (int)(f / 2.0f);
        PlayOn(id, channel, full, rest);
        PlayOn(id, partner, rest, full);
        return;
    }
    // The gains decide which of the two channels starts. At 0 degrees the rear gain is 0 and the
    // partner stays out; at 180 both front gains are 0 and only the partner plays. The remainder
    // keeps the index inside the table.
    const float *gains = m_PanTable[angle % 360];
    if ((int)(v * gains[0]) != 0 || (int)(v * gains[1]) != 0)
        m_BackEnd->PlaySfx(id, channel, (int)(0.9f * v), (int)v);
    if ((int)(v * gains[2]) != 0)
        m_BackEnd->PlaySfx(id, partner, (int)v, kMaxSurroundLevel - (int)v);
}

bool SoundManager::StartCrowdStream(int stream, int level)
{
    m_AudioMode = SOUND_MODE_STEREO;
    if (level == -1)
        level = m_ChannelLevel[kCrowdChannel];
    int v = ToBackEnd((float)level);
    Trace(0, TRACE_PLATFORM, "@#@#@#@# Playing Crowd Stream %d (%d)\n\n", stream, v);
    // Ramps go before the channels are stopped and restarted, or an old fade would carry on and
    // change or stop the new stream. Both channels are named because CancelRamp matches a ramp's
    // first channel alone.
    CancelRamp(kCrowdChannel);
    CancelRamp(kCrowdPartner);
    StopChannel(kCrowdChannel);
    StopChannel(kCrowdPartner);
    Trace(-1, TRACE_PLATFORM, "SoundManager::playcrowdstream() - playing sndID %d\n", stream);
    m_BackEnd->PlayCrowd(stream, kPlayOnce, kCrowdChannel, v * 2 / 3, v * 2 / 3);
    return true;
}

bool SoundManager::PlayCommentaryStream(int phrase, int level, int, int)
{
    DebugPrint("Playing Commentary Stream %d\n", phrase);
    m_AudioMode = SOUND_MODE_STEREO;
    float channelLevel = (float)m_ChannelLevel[kCommentaryChannel];
    int v = level == -1 ? ToBackEnd(channelLevel) : (int)(channelLevel / 255.0f * (float)level * SOUND_LEVEL_SCALE);
    SetLive(kCommentaryChannel, v, v);
    // Phrases count from 0 within the commentary streams, so the base from the back end is added
    // to get the stream's number.
    m_BackEnd->PlayCommentary(m_BackEnd->CommentaryBase() + phrase, kCommentaryChannel, v, v);
    return true;
}

void SoundManager::StopCommentaryStream() { StopChannel(kCommentaryChannel); }

void SoundManager::PlayMusic(int track)
{
    // Asking for the track already playing restarts it: after StopAllSounds nothing else would start it again.
    m_AudioMode = SOUND_MODE_STEREO;
    m_BackEnd->PlayMusic(track, ToBackEnd((float)m_MusicVolume));
}

void SoundManager::StopMusic()
{
    m_CurrentTrack = -1;
    // With the live levels at 0, a ramp started next on these channels rises from silence.
    SetLive(kMusicChannel, 0, 0);
    SetLive(kMusicPartner, 0, 0);
    m_BackEnd->SetVolume(kMusicChannel, 0, 0);
    m_BackEnd->SetVolume(kMusicPartner, 0, 0);
    StopChannel(kMusicChannel);
    StopChannel(kMusicPartner);
}

void SoundManager::StopAllSounds()
{
    StopChannelPair(kSampleChannel);
    m_BackEnd->SetVolume(kMusicChannel, 0, 0);
    m_BackEnd->SetVolume(kMusicPartner, 0, 0);
    // Music is stopped channel by channel because StopChannelPair reaches a second channel only in
    // surround.
    StopChannel(kMusicChannel);
    StopChannel(kMusicPartner);
    StopChannelPair(kAmbienceChannel);
    StopChannelPair(kAmbiencePartner);
    StopChannelPair(kCommentaryChannel);
}

void SoundManager::StopChannel(int channel)
{
    if (ValidChannel(channel))
        m_BackEnd->StopChannel(channel);
}

// Goes by the audio mode at the time of the call, not the mode in which the sound was started.
void SoundManager::StopChannelPair(int channel)
{
    StopChannel(channel);
    if (m_AudioMode == SOUND_MODE_SURROUND)
        StopChannel(channel + SOUND_SURROUND_OFFSET);
}

void SoundManager::PauseAll()
{
    // These channels are stopped outright, not paused. Sample, music and ambience channels are not
    // in the list and are left to the back end's own pause.
    for (int channel : {kCommentaryChannel, kSpeechChannel2, kSpeechChannel, kMenuChannel, kCrowdChannel,
                        kCrowdPartner, kMenuChannel2})
        StopChannel(channel);
    m_BackEnd->PauseAll();
}

void SoundManager::ResumeAll() { m_BackEnd->ResumeAll(); }

bool SoundManager::IsChannelPlaying(int channel) { return m_BackEnd->IsChannelStarted(channel); }

// Fades channelA, and channelB unless it is -1, from the live level to target. A target of -1
// means channelA's own level, and other values are clamped to 0 to 255. If every ramp slot is
// taken by other channels the request is dropped and nothing changes.
void SoundManager::RaiseLower(int channelA, int channelB, int target, float duration, bool stopWhenDone)
{
    DebugPrint("RaiseLower : CA %d, CB %d, DV %d, DUR %f, SS %d\n", channelA, channelB, target, (double)duration,
               (int)stopWhenDone);
    if (!ValidChannel(channelA) || (channelB != -1 && !ValidChannel(channelB))) {
        TRACE_ASSERT(ValidChannel(channelA) && (channelB == -1 || ValidChannel(channelB)));
        return;
    }
    if (target == -1)
        target = m_ChannelLevel[channelA];
    target = target < 0 ? 0 : (target > 255 ? 255 : target);
    SoundRamp *ramp = nullptr;
    for (SoundRamp &r : m_Ramps)
        if (r.m_Active && r.m_ChannelA == channelA) {
            ramp = &r;
            break;
        }
    for (int i = 0; ramp == nullptr && i < SOUND_RAMPS; i++)
        if (!m_Ramps[i].m_Active)
            ramp = &m_Ramps[i];
    if (ramp == nullptr)
        return;
    int goal = ToBackEnd((float)target);
    ramp->m_Current[0] = m_LiveVolume[channelA][0];
    ramp->m_Current[1] = m_LiveVolume[channelA][1];
    ramp->m_Target[0] = ramp->m_Target[1] = goal;
    if (ramp->m_Current[0] == goal && ramp->m_Current[1] == goal) {
        // Already there: a running ramp of the channel ends here too, as the request asks.
        ramp->m_Active = false;
        return;
    }
    ramp->m_Active = true;
    ramp->m_StopWhenDone = stopWhenDone;
    ramp->m_ChannelA = (int16_t)channelA;
    ramp->m_ChannelB = (int16_t)channelB;
    // Durations are in seconds at 60 updates each. Going from 0 to 16382 in 2 seconds takes 120
    // updates, so 136.5 a step, truncated to 136.
    float updates = duration * 60.0f;
    for (int side = 0; side < 2; side++) {
        int current = ramp->m_Current[side];
        if (current < 0 || current == goal) {
            ramp->m_Step[side] = 0;
            continue;
        }
        // A duration of 0 (or less) reaches the target at the next update.
        float step = updates > 0.0f ? (float)(goal - current) / updates : (float)(goal - current);
        // Steps are whole numbers, so a slow fade needs at least 1 or it would truncate to 0 and
        // never end. A difference of 30 over 60 updates would be 0.5 and becomes 1.
        if (goal > current && step < 1.0f)
            step = 1.0f;
        if (goal < current && step > -1.0f)
            step = -1.0f;
        ramp->m_Step[side] = (int32_t)step;
    }
}

// Ends the ramp where it stands: the volume is left alone and its stop request is not carried out.
void SoundManager::CancelRamp(int channel)
{
    for (SoundRamp &r : m_Ramps)
        if (r.m_Active && r.m_ChannelA == channel)
            r.m_Active = false;
}

void SoundManager::SetCrowdAmbienceLevel(int level)
{
    // A negative level falls back to the plain crowd volume and ends the running fade. The channel
    // itself is not touched; the value is used when EnableCrowdAmbience next starts the stream.
    if (level < 0) {
        CancelRamp(kAmbienceChannel);
        m_AmbienceLevel = m_CrowdVolume;
        return;
    }
    // A level of 128 with the crowd volume at 200 gives 100, which is then reached over one
    // second.
    m_AmbienceLevel = level * m_CrowdVolume / 255;
    RaiseLower(kAmbienceChannel, kAmbiencePartner, m_AmbienceLevel, 1.0f, false);
}

void SoundManager::EnableCrowdAmbience(bool on)
{
    bool started = m_BackEnd->IsChannelStarted(kAmbienceChannel);
    // Acts only on a change, so asking again while the ambience runs does not restart its loop.
    if (on && !started) {
        int v = ToBackEnd((float)m_AmbienceLevel);
        m_BackEnd->PlayCrowd(0, kPlayLooping, kAmbienceChannel, v, v);
    } else if (!on && started) {
        StopChannel(kAmbienceChannel);
        StopChannel(kAmbiencePartner);
    }
}

void SoundManager::SetAudioMode(int mode, bool store)
{
    m_AudioMode = mode;
    if (mode != SOUND_MODE_STEREO)
        ApplyMusicVolume(-1);
    if (store && GetSoundHost() != nullptr)
        GetSoundHost()->SetVariable("AUDIOMODE", mode);
}

void SoundManager::SetSfxVolume(int volume, bool store)
{
    if (volume != m_SfxVolume) {
        m_SfxVolume = volume;
        // Only the menu channels take the effects volume as their level. Play3DSample and
        // PlaySurround multiply by m_SfxVolume themselves.
        m_ChannelLevel[kMenuChannel] = m_ChannelLevel[kMenuChannel2] = volume;
        int v = ToBackEnd((float)volume);
        for (int channel : {kMenuChannel, kMenuChannel2}) {
            m_BackEnd->SetVolume(channel, v, v);
            SetLive(channel, v, v);
        }
    }
    if (store && GetSoundHost() != nullptr)
        GetSoundHost()->SetVariable("SFXVOLUME", volume);
}

void SoundManager::SetMusicVolume(int volume, bool store)
{
    if (volume != m_MusicVolume) {
        // Must be stored before ApplyMusicVolume(-1), which reads it back. The host variable
        // further down is written even when the volume has not changed.
        m_MusicVolume = volume;
        m_ChannelLevel[kMusicChannel] = m_ChannelLevel[kMusicPartner] = volume;
        ApplyMusicVolume(-1);
    }
    if (store && GetSoundHost() != nullptr)
        GetSoundHost()->SetVariable("MUSICVOLUME", volume);
}

void SoundManager::SetSpeechVolume(int volume, bool store)
{
    if (volume != m_SpeechVolume) {
        m_SpeechVolume = volume;
        // Nothing is sent to the back end, so speech already playing keeps its level and the new
        // one applies from the next sample.
        m_ChannelLevel[kSpeechChannel2] = m_ChannelLevel[kSpeechChannel] = volume;
    }
    if (store && GetSoundHost() != nullptr)
        GetSoundHost()->SetVariable("SPEECHVOLUME", volume);
}

void SoundManager::SetCrowdVolume(int volume, bool store)
{
    if (volume != m_CrowdVolume) {
        m_CrowdVolume = volume;
        m_ChannelLevel[kCrowdChannel] = m_ChannelLevel[kCrowdPartner] = volume;
        ApplyCrowdVolume(-1);
    }
    if (store && GetSoundHost() != nullptr)
        GetSoundHost()->SetVariable("CROWDVOLUME", volume);
}

void SoundManager::SetCommentaryVolume(int volume, bool store)
{
    ApplyCommentaryVolume(volume);
    if (store && GetSoundHost() != nullptr)
        GetSoundHost()->SetVariable("COMMENTARYVOLUME", m_CommentaryVolume);
}

// Takes v as a back-end level and lays it over two channels according to the mode. Surround gives
// them mirrored levels: v = 9000 makes 9000 and 32767 - 3000 = 29767 on the first, swapped on the
// second. Mono sets both alike, while stereo sets just the first, and only if it has started. The
// live levels are recorded in any case.
void SoundManager::ApplyPairVolume(int first, int second, int v)
{
    if (m_AudioMode == SOUND_MODE_SURROUND) {
        SetLive(first, v, 0);
        SetLive(second, 0, v);
        m_BackEnd->SetVolume(first, v, kMaxSurroundLevel - v / 3);
        m_BackEnd->SetVolume(second, kMaxSurroundLevel - v / 3, v);
        return;
    }
    SetLive(first, v, v);
    SetLive(second, v, v);
    if (m_AudioMode == SOUND_MODE_MONO) {
        m_BackEnd->SetVolume(first, v, v);
        m_BackEnd->SetVolume(second, v, v);
    } else if (m_BackEnd->IsChannelStarted(first)) {
        m_BackEnd->SetVolume(first, v, v);
    }
}

void SoundManager::SetChannelVolumeByAngle(int channel, int angle, int level)
{
    if (!ValidChannel(channel) || angle < 0) {
        TRACE_ASSERT(ValidChannel(channel) && angle >= 0);
        return;
    }
    if (level == -1)
        level = m_ChannelLevel[channel];
    const float v = (float)level * SOUND_LEVEL_SCALE;
    const float *gains = m_PanTable[angle % 360];
    const int left = (int)(v * gains[0]), right = (int)(v * gains[1]);
    SetLive(channel, left, right);
    m_BackEnd->SetVolume(channel, left, right);
    // Only channels in the first block have a rear partner. At 90 degrees and level 255 the
    // channel gets 0 and 16382, and the partner 8191 on both sides.
    if (channel < SOUND_SURROUND_OFFSET) {
        const int rear = (int)(v * gains[2]);
        SetLive(channel + SOUND_SURROUND_OFFSET, rear, rear);
        m_BackEnd->SetVolume(channel + SOUND_SURROUND_OFFSET, rear, rear);
    }
}

// 770 is already a back-end level, the one volume 12 converts to, so music at 12 or below keeps
// its own level instead of being raised. m_MusicVolume is unchanged, and ApplyMusicVolume(-1)
// therefore undoes the ducking.
void SoundManager::DuckMusic() { ApplyMusicVolume(m_MusicVolume > 12 ? 770 : -1); }

bool SoundManager::PlayRandomCommentary(int level) { return PlayCommentaryStream(rand() % 200, level); }

void SoundManager::SetReverbBothBlocks(int type, int leftDepth, int rightDepth, int delay, int feedback)
{
    for (int block : {0, 1})
        m_BackEnd->SetReverb(block, type, leftDepth, rightDepth, delay, feedback);
}

// The name is cut to fit size, terminator included, so size must be positive. A bank "x" gives
// AVPC\MSL\x.MIB.
void SoundManager::MakeMibName(char *out, int size, const char *bank)
{
    snprintf(out, (size_t)size, "%s%s.MIB", "AVPC\\MSL\\", bank);
}

void SoundManager::MakeMsbName(char *out, int size, const char *bank)
{
    snprintf(out, (size_t)size, "%s%s.MSB", "AVPC\\MSL\\", bank);
}

void SoundManager::MakeVagName(char *out, int size, const char *bank)
{
    snprintf(out, (size_t)size, "%s%s.VAG", "AVPC\\MSL\\", bank);
}

// Apart from -1, which stands for the stored music volume, level is on the back end's scale and
// not 0 to 255.
void SoundManager::ApplyMusicVolume(int level)
{
    ApplyPairVolume(kMusicChannel, kMusicPartner, level == -1 ? ToBackEnd((float)m_MusicVolume) : level);
}

void SoundManager::ApplyCrowdVolume(int level)
{
    ApplyPairVolume(kCrowdChannel, kCrowdPartner, level == -1 ? ToBackEnd((float)m_CrowdVolume) : level);
}

void SoundManager::ApplyCommentaryVolume(int volume)
{
    if (volume == m_CommentaryVolume)
        return;
    m_CommentaryVolume = volume;
    m_ChannelLevel[kCommentaryChannel] = volume;
    int v = ToBackEnd((float)volume);
    SetLive(kCommentaryChannel, v, v);
    m_BackEnd->SetVolume(kCommentaryChannel, v, v);
}

// The mode is read first because the volume setters lay out their channels by it. They get store =
// false, as the values have just come from the host. The host must not be null.
void SoundManager::RefreshSettings(SoundHost *host)
{
    int mode = host->GetVariableIntValue("AUDIOMODE");
    if (mode != m_AudioMode) {
        m_AudioMode = mode;
        ApplyMusicVolume(-1);
    }
    SetSfxVolume(host->GetVariableIntValue("SFXVOLUME"), false);
    SetMusicVolume(host->GetVariableIntValue("MUSICVOLUME"), false);
    SetSpeechVolume(host->GetVariableIntValue("SPEECHVOLUME"), false);
    SetCrowdVolume(host->GetVariableIntValue("CROWDVOLUME"), false);
    ApplyCommentaryVolume(host->GetVariableIntValue("COMMENTARYVOLUME"));
}

// One call is one step, whatever time has passed, so a ramp's length holds at 60 calls a second.
void SoundManager::UpdateRamps()
{
    for (SoundRamp &ramp : m_Ramps) {
        if (!ramp.m_Active)
            continue;
        for (int side = 0; side < 2 && ramp.m_Active; side++) {
            int32_t step = ramp.m_Step[side];
            ramp.m_Current[side] += step;
            // Landing exactly on the target does not count as passed, so such a ramp runs one more
            // update. A side with step 0 never passes and leaves it to the other side to end the
            // ramp.
            bool passed = (step < 0 && ramp.m_Current[side] < ramp.m_Target[side]) ||
                          (step > 0 && ramp.m_Current[side] > ramp.m_Target[side]);
            if (!passed)
                continue;
            ramp.m_Current[side] = ramp.m_Target[side];
            ramp.m_Active = false;
            if (ramp.m_StopWhenDone) {
                StopChannelPair(ramp.m_ChannelA);
                if (ramp.m_ChannelB != -1)
                    StopChannelPair(ramp.m_ChannelB);
            }
        }
        if (!ramp.m_Active)
            continue;
        // Crowd ramps go through ApplyCrowdVolume, which covers both crowd channels and keeps the
        // surround layout that plain equal levels would overwrite.
        if (ramp.m_ChannelA == kCrowdChannel || ramp.m_ChannelA == kCrowdPartner) {
            ApplyCrowdVolume(ramp.m_Current[0]);
            continue;
        }
        for (int channel : {(int)ramp.m_ChannelA, (int)ramp.m_ChannelB}) {
            if (channel == -1)
                continue;
            // Recorded even for a channel that has not started, so the fade's progress is not
            // lost.
            SetLive(channel, ramp.m_Current[0], ramp.m_Current[1]);
            if (m_BackEnd->IsChannelStarted(channel))
                m_BackEnd->SetVolume(channel, ramp.m_Current[0], ramp.m_Current[1]);
        }
    }
}

bool SoundManager::HasDelayedSamples() const
{
    for (const DelayedSample &slot : m_DelayedSamples)
        if (slot.m_Active)
            return true;
    return false;
}

void SoundManager::UpdateDelayedSamples(float seconds)
{
    for (DelayedSample &slot : m_DelayedSamples) {
        if (!slot.m_Active)
            continue;
        slot.m_Delay -= seconds;
        if (slot.m_Delay > 0.0f)
            continue;
        // A level of 0 would be inaudible, so the slot is freed without taking the channel.
        if (slot.m_Level == 0) {
            slot.m_Active = false;
            continue;
        }
        // A due sample waits for its channel to fall silent, but for no more than about a second;
        // after that it plays over whatever is there.
        if (!m_BackEnd->IsChannelPlaying(slot.m_Channel) || slot.m_Delay < -1.0f) {
            // The slot is freed before playing, and the delay passed on is 0, so PlaySampleNow
            // plays the sample and does not queue it again.
            slot.m_Active = false;
            PlaySampleNow(slot.m_Id, 0.0f, slot.m_Channel, slot.m_Level, slot.m_Pan, -1);
        }
    }
}

void SoundManager::Update(float seconds)
{
    if (!m_Initialised)
        return;
    SoundHost *host = GetSoundHost();
    // Without a host the settings stay as last set, while ramps and queued samples go on running.
    if (host != nullptr && host->GetFrameCount() % 8 == 0)
        RefreshSettings(host);
    UpdateRamps();
    UpdateDelayedSamples(seconds);
}
