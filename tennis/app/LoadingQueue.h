// CLoadingQueue: character models and the players' animation sequences
// loaded a little at a time, so that the frontend stays responsive while the
// rest of the game streams in. At most 16 models wait; one step finishes the
// job in progress and picks the next. The character file is reached through
// ILoadingFile (the application adapts CCharFile; tests use fakes).
#pragma once

class ILoadingModel {
public:
    virtual ~ILoadingModel() = default;
    virtual bool AreTexturesLoaded() = 0;
    virtual void LoadTextures() = 0;
    virtual void Load() = 0;
    virtual int GetAtomicCount() = 0;
    virtual void Destroy() = 0;
};

class ILoadingSequence {
public:
    virtual ~ILoadingSequence() = default;
    virtual bool IsLoaded() = 0;
    virtual const char *GetAnimationName() = 0;
    virtual const char *GetName() = 0;
    virtual void Read() = 0;
};

class ILoadingFile {
public:
    virtual ~ILoadingFile() = default;
    // Null when the file has no such character or sequence.
    virtual ILoadingModel *GetCharacter(int model) = 0;
    virtual int GetSequenceCount() = 0;
    virtual ILoadingSequence *GetSequence(int index) = 0;
    virtual void FreeTempLoadBuffers() = 0;
    virtual bool IsPlayerSequence(const char *animationName) = 0;
    virtual void BuildAnimLists() = 0;
    virtual void DestroyUnreferencedChars(const void *requester) = 0;
};

constexpr int LOADING_QUEUE_SIZE = 16;

class CLoadingQueue {
public:
    // The player animation file; null: the step does nothing.
    void SetPlayerFile(ILoadingFile *file) { m_PlayerFile = file; }
    ILoadingFile *GetPlayerFile() const { return m_PlayerFile; }

    // The loading step: with oneJob at most one piece of loading and the next picked.
    void Process(bool oneJob);
    bool Queue(ILoadingFile *file, const void *requester, int model, bool oneJob);
    void Unqueue(ILoadingFile *file, const void *requester, int model);
    void SetEnabled(bool on) { m_Enabled = on; }
    // The program's frame counter, read for the traces' "vb" (frames since
    // the last trace of a model or of a sequence); none counts 0.
    void SetFrameCounter(unsigned int (*counter)()) { m_FrameCounter = counter; }
    bool IsEnabled() const { return m_Enabled; }
    int GetLength() const { return m_Length; }
    int GetLoadedSequenceCount() const { return m_LoadedSequences; }
    // Runs the step until every sequence of the player file is handled, the
    // queue switched on meanwhile; stops with a trace line when a step makes
    // no progress (a sequence missing from the file). True when all are done.
    bool FinishAll();
    void Reset();

private:
    struct Entry {
        ILoadingFile *file;
        const void *requester;
        int model;
    };
    void RemoveAt(int index);
    void SequenceHandled();
    // False when the step must end at once.
    bool PickNext();
    // Frames since the last model (or sequence) trace, which this one becomes.
    int FramesSince(unsigned int &last);

    ILoadingFile *m_PlayerFile = nullptr;
    Entry m_Queue[LOADING_QUEUE_SIZE] = {};
    int m_Length = 0;
    ILoadingModel *m_Model = nullptr;
    ILoadingSequence *m_Sequence = nullptr;
    int m_LoadedSequences = 0;
    bool m_Enabled = true;
    unsigned int (*m_FrameCounter)() = nullptr;
    unsigned int m_LastModelFrame = 0;
    unsigned int m_LastSequenceFrame = 0;
};
