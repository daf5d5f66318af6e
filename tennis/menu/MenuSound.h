// IMenuSound: the sound manager's calls that the menu commands make (SFX,
// music, crowd, commentary, speech, pause and resume). The PC sound layer installs the real one
// on the script handler; without one the commands are silent.
#pragma once

class IMenuSound {
public:
    virtual ~IMenuSound() = default;
    // Channel -1 is the effect's default; frequency -1 the sample's own.
    virtual void PlaySfx(int id, int channel, int frequency) = 0;
    virtual bool IsChannelPlaying(int channel) = 0;
    virtual bool PlaySampleDelayed(int id, float delay, int channel, int level, float pan, int frequency) = 0;
    virtual bool StartCrowdStream(int stream, int level) = 0;
    virtual void PlayCommentaryStream(int id, int level, int a, int b) = 0;
    virtual void StopCommentaryStream() = 0;
    virtual void PlayMusic(int track) = 0;
    virtual void StopMusic() = 0;
    // Halts every channel where it is (PAUSESOUND) and plays them on (RESUMESOUND).
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
};
