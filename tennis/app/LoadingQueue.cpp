// The loading queue; see LoadingQueue.h.
#include "LoadingQueue.h"

#include "trace.h"

#include <cstdint>
#include <cstring>

// Loads queued character models and, when none is waiting, the player file's sequences, split into
// jobs: a texture load, a model load or a sequence read. Process carries out the job held in
// m_Model or m_Sequence and then has PickNext choose another. A model stays at the head of the
// queue until its Load has run, so one with nothing loaded takes two jobs. m_LoadedSequences is
// both the number of sequences dealt with and the index of the next. Queue runs Process itself
// after adding an entry, and FinishAll repeats it until the work is done or stops advancing.
void CLoadingQueue::Reset()
{
    m_Length = 0;
    m_Model = nullptr;
    m_Sequence = nullptr;
    m_LoadedSequences = 0;
    m_Enabled = true;
}

// Keeps the waiting order by shifting later entries down. The index must be below m_Length, since
// the length drops in any case.
void CLoadingQueue::RemoveAt(int index)
{
    for (int i = index; i + 1 < m_Length; i++)
        m_Queue[i] = m_Queue[i + 1];
    m_Length--;
}

void CLoadingQueue::SequenceHandled()
{
    m_LoadedSequences++;
    if (m_LoadedSequences == m_PlayerFile->GetSequenceCount())
        m_PlayerFile->FreeTempLoadBuffers();
}

// Also moves last up to now, so in the texture job the second trace shows the frames the load
// itself took. Unsigned subtraction survives a counter wrap: from 0xFFFFFFFE to 3 gives 5.
int CLoadingQueue::FramesSince(unsigned int &last)
{
    const unsigned int now = m_FrameCounter != nullptr ? m_FrameCounter() : 0;
    const int frames = static_cast<int>(now - last);
    last = now;
    return frames;
}

// True lets Process carry on, false ends its current pass.
bool CLoadingQueue::PickNext()
{
    if (m_Length > 0) {
        // This is a reference into slot 0, so after RemoveAt(0) it would show the next entry; the
        // traces therefore come before the removal.
        const Entry &head = m_Queue[0];
        // The addresses are traced as the 32-bit values the logs have always shown.
        Trace(0, TRACE_MAIN, "Head of model loading queue: pFile = %08x, model = %d; queue length = %d\n",
              static_cast<unsigned int>(reinterpret_cast<uintptr_t>(head.file)), head.model, m_Length);
        ILoadingModel *data = head.file != nullptr ? head.file->GetCharacter(head.model) : nullptr;
        if (data == nullptr) {
            Trace(0, TRACE_MAIN, "No character %d in its file - dropped from the queue\n", head.model);
            RemoveAt(0);
            return true;
        }
        Trace(0, TRACE_MAIN, "  pData = %x, pData->TexDictLoaded() = %s, pData->m_nAtomics = %d\n",
              static_cast<unsigned int>(reinterpret_cast<uintptr_t>(data)),
              data->AreTexturesLoaded() ? "true" : "false", data->GetAtomicCount());
        if (!data->AreTexturesLoaded() || data->GetAtomicCount() == 0) {
            m_Model = data;
        } else {
            Trace(0, TRACE_MAIN, "Already loaded player model %d!\n", head.model);
            RemoveAt(0);
        }
        return true;
    }
    if (m_LoadedSequences < m_PlayerFile->GetSequenceCount()) {
        ILoadingSequence *sequence = m_PlayerFile->GetSequence(m_LoadedSequences);
        if (sequence == nullptr) {
            Trace(-1, TRACE_MAIN, "Sequence %d missing from the player file\n", m_LoadedSequences);
            return false;
        }
        if (sequence->IsLoaded()) {
            SequenceHandled();
        } else if (m_PlayerFile->IsPlayerSequence(sequence->GetAnimationName())) {
            m_Sequence = sequence;
        } else {
            Trace(0, TRACE_MAIN, "Ignoring sequence %d (%s)\n", m_LoadedSequences, sequence->GetAnimationName());
            SequenceHandled();
            // Ends the pass although the count advanced; FinishAll sees the new count and calls
            // Process again.
            return false;
        }
        return true;
    }
    // Reached on each pass that finds no work left, so BuildAnimLists can run repeatedly.
    m_PlayerFile->BuildAnimLists();
    return false;
}

// The pending job runs before a new one is picked. With oneJob set, an unloaded model alone in an
// idle queue takes three calls: the first only picks it, the second loads textures and picks it
// again, the third loads the model and removes the entry.
void CLoadingQueue::Process(bool oneJob)
{
    if (m_PlayerFile == nullptr)
        return;
    for (;;) {
        const int head = m_Length > 0 ? m_Queue[0].model : -1;
        if (m_Model != nullptr) {
            if (!m_Model->AreTexturesLoaded()) {
                Trace(0, TRACE_MAIN, "**** Character texture dictionary queued (vb %d)\n",
                      FramesSince(m_LastModelFrame));
                m_Model->LoadTextures();
                m_Model = nullptr;
                Trace(0, TRACE_MAIN, "**** Loaded player %d td (vb %d)!\n", head, FramesSince(m_LastModelFrame));
            } else {
                Trace(0, TRACE_MAIN, "**** Player file qued %d\n", head);
                m_Model->Load();
                m_Model = nullptr;
                if (m_Length > 0) {
                    Trace(0, TRACE_MAIN, "**** Loaded player model %d (vb %d)!\n", head,
                          FramesSince(m_LastModelFrame));
                    RemoveAt(0);
                } else {
                    Trace(0, TRACE_MAIN, "Model Loading Queue Screwed!!!!!!!!\n");
                }
            }
        } else if (m_Sequence != nullptr) {
            Trace(1, TRACE_MAIN, "**** Sequence file qued '%s', '%s' (vb %d)\n", m_Sequence->GetAnimationName(),
                  m_Sequence->GetName(), FramesSince(m_LastSequenceFrame));
            m_Sequence->Read();
            m_Sequence = nullptr;
            // Counted whatever Read achieved, so a sequence that fails to read is not tried again.
            SequenceHandled();
        }
        // While disabled, a job already picked is still finished but no new one is chosen.
        if (m_Enabled) {
            if (!PickNext())
                return;
        } else if (m_Model == nullptr && m_Sequence == nullptr) {
            return;
        }
        if (oneJob)
            return;
    }
}

bool CLoadingQueue::Queue(ILoadingFile *file, const void *requester, int model, bool oneJob)
{
    if (model == -1)
        return true;
    if (file == nullptr)
        return false;
    // Has to precede the lookup, so that the atomic count below reflects what was just destroyed.
    if (file == m_PlayerFile)
        file->DestroyUnreferencedChars(requester);
    ILoadingModel *data = file->GetCharacter(model);
    if (data != nullptr && data->GetAtomicCount() > 0) {
        DebugPrint("Model %d already loaded\n", model);
        return false;
    }
    // The requester is not compared: the entry keeps its first one, and Unqueue for a different
    // requester will not match it.
    for (int i = 0; i < m_Length; i++)
        if (m_Queue[i].file == file && m_Queue[i].model == model) {
            DebugPrint("Already queued model %d\n", model);
            return false;
        }
    if (m_Length >= LOADING_QUEUE_SIZE) {
        Trace(0, TRACE_MAIN, "Queued the maximum amount of characters\n");
        return false;
    }
    DebugPrint("Queuing Character Model %d\n", model);
    m_Queue[m_Length++] = {file, requester, model};
    DebugPrint("Calling RTLF...\n");
    Process(oneJob);
    DebugPrint("  Done\n");
    return true;
}

void CLoadingQueue::Unqueue(ILoadingFile *file, const void *requester, int model)
{
    for (int i = 0; i < m_Length; i++) {
        const Entry &entry = m_Queue[i];
        // A null requester matches whoever queued the model.
        if (entry.file != file || entry.model != model || (requester != nullptr && entry.requester != requester))
            continue;
        // The picked job must go with its entry, or Process would still load the model. Textures
        // without atomics is the state between its two jobs, and only then is the model destroyed.
        if (i == 0 && m_Model != nullptr && entry.file->GetCharacter(model) == m_Model) {
            if (m_Model->AreTexturesLoaded() && m_Model->GetAtomicCount() == 0)
                m_Model->Destroy();
            m_Model = nullptr;
        }
        RemoveAt(i);
        Trace(0, TRACE_MAIN, "Unqueued character model %d\n", model);
        return;
    }
}

bool CLoadingQueue::FinishAll()
{
    if (m_PlayerFile == nullptr)
        return true;
    const bool wasEnabled = m_Enabled;
    // Process picks nothing while disabled, so picking is forced on here and the old setting
    // restored at the end.
    m_Enabled = true;
    while (m_LoadedSequences < m_PlayerFile->GetSequenceCount() || m_Length > 0) {
        const int sequences = m_LoadedSequences, length = m_Length;
        const bool busy = m_Model != nullptr || m_Sequence != nullptr;
        Process(false);
        // Merely picking or finishing a job counts as progress. If sequence 5 of 10 is missing,
        // the count stays at 5 with no job before or after, so the loop ends and the result is
        // false.
        if (m_LoadedSequences == sequences && m_Length == length && !busy && m_Model == nullptr &&
            m_Sequence == nullptr) {
            Trace(-1, TRACE_MAIN, "Realtime loading stopped at sequence %d of %d: no progress\n", m_LoadedSequences,
                  m_PlayerFile->GetSequenceCount());
            break;
        }
    }
    m_Enabled = wasEnabled;
    return m_LoadedSequences >= m_PlayerFile->GetSequenceCount() && m_Length == 0;
}
