// The loading queue's view of a character file (CCharFileLoading) and the
// character services the application gives the character code
// (CAppCharFileServices): a character that asks for a model whose data is not
// loaded queues it on the application's loading queue, which loads it at once
// when deferred loading is off and one job per frame while it is on.
#pragma once

#include "CharFile.h"
#include "LoadingQueue.h"

#include <memory>
#include <vector>

class CCharFileLoading : public ILoadingFile {
public:
    explicit CCharFileLoading(CCharFile *file = nullptr);
    ~CCharFileLoading() override;
    CCharFileLoading(const CCharFileLoading &) = delete;
    CCharFileLoading &operator=(const CCharFileLoading &) = delete;

    CCharFile *GetFile() const { return m_pFile; }

    ILoadingModel *GetCharacter(int model) override;
    int GetSequenceCount() override { return m_pFile != nullptr ? m_pFile->GetSequenceCount() : 0; }
    ILoadingSequence *GetSequence(int index) override;
    void FreeTempLoadBuffers() override;
    bool IsPlayerSequence(const char *animationName) override;
    void BuildAnimLists() override;
    void DestroyUnreferencedChars(const void *requester) override;

private:
    // The records move when the file grows, so each view keeps its index and
    // looks its record up on every call; the views themselves never move.
    class CModel;
    class CSequence;

    CCharFile *m_pFile;
    std::vector<std::unique_ptr<CModel>> m_Models;
    std::vector<std::unique_ptr<CSequence>> m_Sequences;
};

// The character services on the application: its common texture dictionary,
// its image path and its loading queue. Each file gets one view, kept until
// the file is forgotten (the player animation file's view is also the
// queue's player file).
class CAppCharFileServices : public ICharFileServices {
public:
    void SetImagePath(const char *dir) override;
    void UseCommonTexDictionary() override;
    void QueueCharacterModel(CCharFile *file, CAnimChar *requester, int index) override;
    void UnqueueCharacterModel(CCharFile *file, CAnimChar *requester, int index) override;
    long GetLoadedBytes() override;

    // The view the queue holds for a file (made on first use).
    CCharFileLoading *ViewOf(CCharFile *file);
    // Forgets the view of a file about to be deleted.
    void Forget(CCharFile *file);

private:
    std::vector<std::unique_ptr<CCharFileLoading>> m_Views;
};

CAppCharFileServices &GetAppCharFileServices();
