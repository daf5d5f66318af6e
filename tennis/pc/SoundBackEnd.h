// SoundBackEnd: the calls the sound manager makes of the PC sound back end, as
// one interface so that the manager's level arithmetic can be watched call by
// call. gc_PcSoundBackEnd forwards every call to the PcSound functions and is
// the manager's back end unless another is installed.
#pragma once

class SoundBackEnd {
public:
    virtual ~SoundBackEnd() = default;
    virtual int Init() = 0;
    virtual void CreateEvents() = 0;
    virtual void SetReverb(int block, int type, int leftDepth, int rightDepth, int delay, int feedback) = 0;
    virtual void ClearStreams() = 0;
    virtual bool AddStream(const char *name) = 0;
    virtual void LoadCommentaryStreams() = 0;
    virtual int CommentaryBase() = 0;
    virtual int PlaySfx(int id, int channel, int left, int right) = 0;
    virtual int PlayCrowd(int stream, int mode, int channel, int left, int right) = 0;
    virtual void PlayMusic(int track, int level) = 0;
    virtual int PlayCommentary(int stream, int channel, int left, int right) = 0;
    virtual void SetVolume(int channel, int left, int right) = 0;
    virtual int StopChannel(int channel) = 0;
    virtual bool IsChannelPlaying(int channel) = 0;
    virtual bool IsChannelStarted(int channel) = 0;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
};

class PcSoundBackEnd : public SoundBackEnd {
public:
    int Init() override;
    void CreateEvents() override;
    void SetReverb(int block, int type, int leftDepth, int rightDepth, int delay, int feedback) override;
    void ClearStreams() override;
    bool AddStream(const char *name) override;
    void LoadCommentaryStreams() override;
    int CommentaryBase() override;
    int PlaySfx(int id, int channel, int left, int right) override;
    int PlayCrowd(int stream, int mode, int channel, int left, int right) override;
    void PlayMusic(int track, int level) override;
    int PlayCommentary(int stream, int channel, int left, int right) override;
    void SetVolume(int channel, int left, int right) override;
    int StopChannel(int channel) override;
    bool IsChannelPlaying(int channel) override;
    bool IsChannelStarted(int channel) override;
    void PauseAll() override;
    void ResumeAll() override;
};

extern PcSoundBackEnd gc_PcSoundBackEnd;
