// The loading queue over a fake character file: one job per step, the queue's
// limit of 16, the forced loop's end when the file lacks a sequence, sequences
// that are not the players' and unqueueing the model in progress.
#include "LoadingQueue.h"
#include "TraceCapture.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Drives the loading queue against an in-memory character file and checks which piece of work each
// step does. The fake models and sequences append a line to the one log owned by their file when
// they are loaded, so a test can compare the exact order of work across both kinds. A test fills
// the file, queues models by number, then advances the queue with Process or FinishAll and reads
// the log, the queue's counters and the captured trace. The loaded state reported by the fakes is
// what the queue has to go by when it picks its next job.
struct FakeModel : ILoadingModel {
    bool AreTexturesLoaded() override { return textures; }
    void LoadTextures() override { textures = true, log->push_back("textures " + name); }
    void Load() override { atomics = 2, log->push_back("model " + name); }
    int GetAtomicCount() override { return atomics; }
    // Only records the call: textures and atomics keep their values, so a destroyed fake still
    // reports what it had loaded.
    void Destroy() override { log->push_back("destroy " + name); }
    std::string name;
    std::vector<std::string> *log = nullptr;
    bool textures = false;
    int atomics = 0;
};

// Both names return the same string, which is why the trace test expects 'P serve', 'P serve'.
struct FakeSequence : ILoadingSequence {
    bool IsLoaded() override { return loaded; }
    const char *GetAnimationName() override { return animation.c_str(); }
    const char *GetName() override { return animation.c_str(); }
    void Read() override { loaded = true, log->push_back("sequence " + animation); }
    std::string animation;
    std::vector<std::string> *log = nullptr;
    bool loaded = false;
};

// Models and sequences point at this object's log, so it must not be copied or moved once they are
// added.
struct FakeFile : ILoadingFile {
    ILoadingModel *GetCharacter(int model) override
    {
        // Uses find, not operator[], so asking for an unknown model gives null and does not create
        // one.
        auto found = models.find(model);
        return found != models.end() ? &found->second : nullptr;
    }
    int GetSequenceCount() override { return count; }
    ILoadingSequence *GetSequence(int index) override
    {
        // Bounded by the sequences really held, not by count, so a test can let the file claim
        // more than it can deliver.
        return index >= 0 && index < (int)sequences.size() ? &sequences[index] : nullptr;
    }
    void FreeTempLoadBuffers() override { log.push_back("free"); }
    // True when the name starts with "P": "P lob" passes, "crowd wave" does not.
    bool IsPlayerSequence(const char *name) override { return std::string(name).rfind("P", 0) == 0; }
    void BuildAnimLists() override { log.push_back("lists"); }
    void DestroyUnreferencedChars(const void *) override {}

    FakeModel &AddModel(int model)
    {
        FakeModel &m = models[model];
        m.name = std::to_string(model);
        m.log = &log;
        return m;
    }
    void AddSequence(const std::string &animation)
    {
        sequences.push_back(FakeSequence());
        sequences.back().animation = animation;
        sequences.back().log = &log;
        // Recomputed on each addition, so a test that wants a false count must set it after the
        // last sequence.
        count = (int)sequences.size();
    }

    std::map<int, FakeModel> models;
    std::vector<FakeSequence> sequences;
    int count = 0;
    std::vector<std::string> log;
};

class LoadingQueueTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 10;
        m_Queue.SetPlayerFile(&m_File);
    }
    // Declared before the queue, which is given its address, so that it is destroyed after the
    // queue.
    FakeFile m_File;
    CLoadingQueue m_Queue;
};

TEST_F(LoadingQueueTest, OneJobPerStep)
{
    m_File.AddModel(4);
    m_File.AddSequence("P serve");
    m_File.AddSequence("P volley");
    // Queueing picks the model; each later step does one piece.
    ASSERT_TRUE(m_Queue.Queue(&m_File, this, 4, true));
    EXPECT_EQ(std::vector<std::string>{}, m_File.log);
    // The step that reads the last sequence also frees the load buffers and builds the animation
    // lists, so the fourth entry holds three lines.
    const std::vector<std::vector<std::string>> steps = {
        {"textures 4"}, {"model 4"}, {"sequence P serve"}, {"sequence P volley", "free", "lists"}};
    for (const std::vector<std::string> &step : steps) {
        m_File.log.clear();
        m_Queue.Process(true);
        EXPECT_EQ(step, m_File.log);
    }
    EXPECT_EQ(2, m_Queue.GetLoadedSequenceCount());
    EXPECT_EQ(0, m_Queue.GetLength());
}

TEST_F(LoadingQueueTest, TheSeventeenthModelIsRefused)
{
    m_Queue.SetEnabled(false);  // nothing starts, so the queue only fills
    for (int model = 0; model < 17; model++)
        m_File.AddModel(model);
    for (int model = 0; model < 16; model++)
        EXPECT_TRUE(m_Queue.Queue(&m_File, this, model, true)) << model;
    EXPECT_FALSE(m_Queue.Queue(&m_File, this, 16, true));
    EXPECT_TRUE(Contains("Queued the maximum amount of characters\n"));
    EXPECT_EQ(16, m_Queue.GetLength());
    // Refusals that are not about room.
    EXPECT_FALSE(m_Queue.Queue(&m_File, this, 3, true));
    // Model -1 gets true even with all 16 places taken, so a true result does not prove that an
    // entry was added.
    EXPECT_TRUE(m_Queue.Queue(&m_File, this, -1, true));
    // operator[] creates model 20 here without a log pointer. Its one atomic makes it look loaded
    // already, and the queue has to refuse it without trying to load it.
    m_File.models[20].atomics = 1;
    EXPECT_FALSE(m_Queue.Queue(&m_File, this, 20, true));
}

TEST_F(LoadingQueueTest, ForcedLoopEndsWhenASequenceIsMissing)
{
    m_File.AddSequence("P serve");
    m_File.count = 3;  // the file claims three, holds one
    m_Queue.SetEnabled(false);
    // Sequence 0 is read, then GetSequence(1) returns null because only one is held. The forced
    // loop must give up and return false there, or it would wait for ever for the claimed three.
    EXPECT_FALSE(m_Queue.FinishAll());
    EXPECT_EQ(1, m_Queue.GetLoadedSequenceCount());
    EXPECT_TRUE(Contains("Sequence 1 missing from the player file\n"));
    EXPECT_TRUE(Contains("Realtime loading stopped at sequence 1 of 3: no progress\n"));
    // The switch is the caller's again.
    EXPECT_FALSE(m_Queue.IsEnabled());
}

TEST_F(LoadingQueueTest, ForcedLoopRunsPastSequencesThatAreNotThePlayers)
{
    m_File.AddSequence("P serve");
    m_File.AddSequence("crowd wave");
    m_File.AddSequence("P lob");
    m_File.AddModel(2);
    // With the queue off, Queue only adds the entry, so all the work in the log below comes from
    // FinishAll.
    m_Queue.SetEnabled(false);
    ASSERT_TRUE(m_Queue.Queue(&m_File, this, 2, true));
    EXPECT_TRUE(m_Queue.FinishAll());
    EXPECT_EQ((std::vector<std::string>{"textures 2", "model 2", "sequence P serve", "sequence P lob", "free",
                                        "lists"}),
              m_File.log);
    EXPECT_TRUE(Contains("Ignoring sequence 1 (crowd wave)\n"));
}

TEST_F(LoadingQueueTest, UnqueueingTheModelInProgress)
{
    // The reference stays valid when model 8 is added, because a map does not move its elements.
    FakeModel &model = m_File.AddModel(7);
    m_File.AddModel(8);
    ASSERT_TRUE(m_Queue.Queue(&m_File, this, 7, true));
    // This step loads 7's textures and picks 7 again for its clumps.
    ASSERT_TRUE(m_Queue.Queue(&m_File, this, 8, true));
    ASSERT_TRUE(model.textures);
    m_File.log.clear();
    // The entry was queued with this as requester, yet a null requester removes it. Destroy is
    // called although only the textures were loaded, and model 8 stays as the one entry left.
    m_Queue.Unqueue(&m_File, nullptr, 7);
    EXPECT_EQ(std::vector<std::string>{"destroy 7"}, m_File.log);
    EXPECT_EQ(1, m_Queue.GetLength());
    EXPECT_TRUE(Contains("Unqueued character model 7\n"));
    // Another requester's entry is left alone.
    m_Queue.Unqueue(&m_File, &model, 8);
    EXPECT_EQ(1, m_Queue.GetLength());
}

unsigned int s_Frame = 0;
unsigned int TestFrame() { return s_Frame; }

// The step's trace: the head's file and character, then each job with the
// frames since the last trace of its kind ("vb").
TEST_F(LoadingQueueTest, StepsTraceTheHeadAndTheFramesSinceTheLastJob)
{
    m_Queue.SetFrameCounter(TestFrame);
    m_File.AddModel(4);
    m_File.AddSequence("P serve");
    // Queueing at frame 10 must not count as a job: the first texture trace below still reports
    // 13, not 3.
    s_Frame = 10;
    ASSERT_TRUE(m_Queue.Queue(&m_File, this, 4, true));
    char head[160], data[160];
    // The pointer is converted to the interface type the queue works with, then cut to 32 bits to
    // match the trace's hexadecimal form.
    snprintf(head, sizeof head, "Head of model loading queue: pFile = %08x, model = 4; queue length = 1\n",
             (unsigned int)(uintptr_t)(ILoadingFile *)&m_File);
    snprintf(data, sizeof data, "  pData = %x, pData->TexDictLoaded() = false, pData->m_nAtomics = 0\n",
             (unsigned int)(uintptr_t)(ILoadingModel *)m_File.GetCharacter(4));
    EXPECT_TRUE(Contains(head)) << head;
    EXPECT_TRUE(Contains(data)) << data;
    struct Step {
        unsigned int frame;
        std::vector<std::string> lines;
    };
    // Texture and model jobs share one last frame, which starts at 0: 13 - 0 = 13, then 13 - 13 =
    // 0 within the same step, then 20 - 13 = 7. Sequences keep their own, so the first one reports
    // 26 - 0 = 26 and not 6.
    const Step steps[] = {
        {13, {"**** Character texture dictionary queued (vb 13)\n", "**** Loaded player 4 td (vb 0)!\n"}},
        {20, {"**** Player file qued 4\n", "**** Loaded player model 4 (vb 7)!\n"}},
        {26, {"**** Sequence file qued 'P serve', 'P serve' (vb 26)\n"}},
    };
    for (const Step &step : steps) {
        s_Frame = step.frame;
        // Cleared so that a line from an earlier step cannot satisfy this one.
        Lines().clear();
        m_Queue.Process(true);
        for (const std::string &line : step.lines)
            EXPECT_TRUE(Contains(line)) << line;
    }
}

} // namespace
