// The sound manager's back end on the PC: every call goes to the PcSound functions.
#include "SoundBackEnd.h"
#include "PcSound.h"

// Holds no data of its own; the manager reaches it through the SoundBackEnd interface, so a
// signature changed here must change there too.
PcSoundBackEnd gc_PcSoundBackEnd;

// The result goes back to the manager unchanged, as with every forwarder below that returns a
// value.
int PcSoundBackEnd::Init() { return PcSoundInit(); }
void PcSoundBackEnd::CreateEvents() { PcSoundCreateEvents(); }
void PcSoundBackEnd::SetReverb(int block, int type, int leftDepth, int rightDepth, int delay, int feedback)
{
    PcSoundSetReverb(block, type, leftDepth, rightDepth, delay, feedback);
}
void PcSoundBackEnd::ClearStreams() { PcSoundClearStreams(); }
bool PcSoundBackEnd::AddStream(const char *name) { return PcSoundAddStream(name); }
void PcSoundBackEnd::LoadCommentaryStreams() { PCLoadCommentaryStreams(); }
int PcSoundBackEnd::CommentaryBase() { return PcSoundCommentaryBase(); }
int PcSoundBackEnd::PlaySfx(int id, int channel, int left, int right) { return PcSoundPlaySfx(id, channel, left, right); }
// All five arguments are ints, so the compiler would not notice two of them swapped; keep the
// order equal on both sides.
int PcSoundBackEnd::PlayCrowd(int stream, int mode, int channel, int left, int right)
{
    return PcSoundPlayCrowd(stream, mode, channel, left, right);
}
// Music takes one level instead of a left and right pair, and returns nothing.
void PcSoundBackEnd::PlayMusic(int track, int level) { PcSoundPlayMusic(track, level); }
int PcSoundBackEnd::PlayCommentary(int stream, int channel, int left, int right)
{
    return PcSoundPlayCommentary(stream, channel, left, right);
}
void PcSoundBackEnd::SetVolume(int channel, int left, int right) { PcSoundSetVolume(channel, left, right); }
int PcSoundBackEnd::StopChannel(int channel) { return PcSoundStopChannel(channel); }
// This query and the next have the same signature but ask different functions, so they are not
// interchangeable.
bool PcSoundBackEnd::IsChannelPlaying(int channel) { return PcSoundIsChannelPlaying(channel); }
bool PcSoundBackEnd::IsChannelStarted(int channel) { return PcSoundIsChannelStarted(channel); }
void PcSoundBackEnd::PauseAll() { PcSoundPauseAll(); }
void PcSoundBackEnd::ResumeAll() { PcSoundResumeAll(); }
