// One match frame of animated characters: the demo players (56-node
// skeletons, Newmoves.chr) and officials (34-node, Umpire.chr, LinesMen.chr,
// BallBoy.chr) read from the built DATAPC.PAK on the fake device, each
// cross-fading two looping sequences for the whole run. BM_MatchFrame updates
// two players and eleven officials per iteration and reports the time per
// character and the engine allocations per frame (read through a counting
// memory table; the goal is none). BM_PlayerProcess times one player alone.
// BM_ReplayAgainstProcess plays a recorded player back one frame per
// iteration beside one live update of the same player and reports the ratio
// (the goal is under 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AnimChar.h"
#include "AnimCharReplayBuffer.h"
#include "CharFile.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "fake_device.h"
#include "fake_world_platform.h"
#include "rpskin.h"
#include "trace.h"

namespace
{

constexpr float kFrame = 1.0f / 60.0f;
// Long enough that the second channel is still fading when the run ends.
constexpr float kEndlessBlend = 1.0e6f;

long s_Allocations = 0;
void *CountMalloc(size_t size)
{
    s_Allocations++;
    return std::malloc(size);
}
void *CountRealloc(void *mem, size_t size)
{
    s_Allocations++;
    return std::realloc(mem, size);
}
void *CountCalloc(size_t n, size_t size)
{
    s_Allocations++;
    return std::calloc(n, size);
}
RwMemoryFunctions s_Memory = {CountMalloc, std::free, CountRealloc, CountCalloc};

void DropTrace(const char *) {}
void DropMessage(RwDebugType, const RwChar *) {}

// A replay ring of its own: packets appended to memory that never drops them.
class FlatReplay : public IAnimCharReplayBuffer
{
  public:
    bool WritePacket(const unsigned char *packet) override
    {
        int size = packet[0] | packet[1] << 8;
        m_Bytes.insert(m_Bytes.end(), packet, packet + size);
        return true;
    }
    int ReadPacket(unsigned char *out, int capacity) override
    {
        if (m_Read < 0 || m_Read + 12 > (int)m_Bytes.size())
            return m_Read = -1;
        int size = m_Bytes[(size_t)m_Read] | m_Bytes[(size_t)m_Read + 1] << 8;
        if (size < 12 || size > capacity || m_Read + size > (int)m_Bytes.size())
            return m_Read = -1;
        std::copy(m_Bytes.begin() + m_Read, m_Bytes.begin() + m_Read + size, out);
        m_Read += size;
        return m_Read;
    }
    void SetReadPosition(int offset) override { m_Read = offset < 0 ? 0 : offset; }
    int GetReadPosition() const override { return m_Read; }
    int GetBufferSize() const override { return (int)m_Bytes.size(); }

  private:
    std::vector<unsigned char> m_Bytes;
    int m_Read = 0;
};
IAnimCharReplayBuffer *MakeFlatReplay(int) { return new FlatReplay(); }
float s_Clock = 0.0f;
float Clock() { return s_Clock; }

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSplinePluginAttach() &&
           RpSkinPluginAttach();
}

// The character files, read once with their models and sequences; every
// sequence loops (end behaviour 1) so the characters never freeze.
struct Files
{
    CCharFile players, umpire, linesmen, ballboys;
};

Files *Start()
{
    static Files *files = []() -> Files * {
        SetTraceDebugOutput(DropTrace);
        gc_TraceSettings.m_Verbosity = -2;
        ostelin::test::FakeWorldPlatform::Get().buildPipelines = true;
        ostelin::test::FakeDevice::Get().Reset();
        static int openParams = 0;
        if (!RwEngineInit(&s_Memory, 0, 0))
            return nullptr;
        RwDebugSetHandler(DropMessage);
        if (!AttachPlugins() || !RwEngineOpen(&openParams) || !RwEngineStart())
            return nullptr;
        if (!gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) || !PakInstallEngineFileFunctions())
            return nullptr;
        auto *f = new Files;
        struct
        {
            CCharFile *file;
            const char *name;
        } const reads[] = {{&f->players, "Newmoves.chr"},
                           {&f->umpire, "Umpire.chr"},
                           {&f->linesmen, "LinesMen.chr"},
                           {&f->ballboys, "BallBoy.chr"}};
        for (const auto &r : reads) {
            if (!r.file->Read(r.name, true, true, true, nullptr) || r.file->GetSequenceCount() < 2)
                return nullptr;
            for (int i = 0; i < r.file->GetSequenceCount(); i++)
                r.file->GetSequence(i)->m_EndBehaviour = 1;
            // Held for the whole run: the last character of a record to be
            // destroyed would unload its models.
            for (int i = 0; i < r.file->GetCharacterCount(); i++)
                r.file->GetCharacter(i)->AddRef();
        }
        return f;
    }();
    return files;
}

// A character of file's character index, built and cross-fading its first
// two sequences.
std::unique_ptr<CAnimChar> MakeCharacter(CCharFile *file, int character)
{
    auto c = std::make_unique<CAnimChar>();
    c->SetCharFile(file);
    c->SetCharacter(character);
    c->SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    c->Play(1);
    c->Process(kFrame);
    c->SetAnim(1, 0.0f, 1.0f, kEndlessBlend, 0.0f, 0.0f);
    c->Process(kFrame);
    return c;
}

void Release(std::vector<std::unique_ptr<CAnimChar>> &characters)
{
    for (auto &c : characters)
        c->Destroy();
    characters.clear();
}

void BM_MatchFrame(benchmark::State &state)
{
    Files *f = Start();
    if (f == nullptr) {
        state.SkipWithError("engine, archive or character files did not load");
        return;
    }
    std::vector<std::unique_ptr<CAnimChar>> characters;
    characters.push_back(MakeCharacter(&f->players, 0));
    characters.push_back(MakeCharacter(&f->players, 1));
    characters.push_back(MakeCharacter(&f->umpire, 0));
    for (int i = 0; i < 8; i++)
        characters.push_back(MakeCharacter(&f->linesmen, 0));
    for (int i = 0; i < 2; i++)
        characters.push_back(MakeCharacter(&f->ballboys, 0));
    for (auto &c : characters)
        if (!c->HasAtomics() || !c->IsFading()) {
            state.SkipWithError("a character was not built or is not cross-fading");
            Release(characters);
            return;
        }
    long allocations = s_Allocations;
    for (auto _ : state)
        for (auto &c : characters)
            benchmark::DoNotOptimize(c->Process(kFrame));
    state.counters["allocations_per_frame"] =
        benchmark::Counter((double)(s_Allocations - allocations), benchmark::Counter::kAvgIterations);
    state.counters["per_character"] = benchmark::Counter((double)characters.size(),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    Release(characters);
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayerProcess(benchmark::State &state)
{
    Files *f = Start();
    if (f == nullptr) {
        state.SkipWithError("engine, archive or character files did not load");
        return;
    }
    std::unique_ptr<CAnimChar> player = MakeCharacter(&f->players, 0);
    if (!player->HasAtomics()) {
        state.SkipWithError("the player was not built");
        return;
    }
    long allocations = s_Allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(player->Process(kFrame));
    state.counters["allocations_per_frame"] =
        benchmark::Counter((double)(s_Allocations - allocations), benchmark::Counter::kAvgIterations);
    player->Destroy();
}
BENCHMARK(BM_PlayerProcess)->Unit(benchmark::kMicrosecond);

void BM_ReplayAgainstProcess(benchmark::State &state)
{
    Files *f = Start();
    if (f == nullptr) {
        state.SkipWithError("engine, archive or character files did not load");
        return;
    }
    // Ten seconds of a cross-fading player recorded, then played back.
    SetAnimCharReplayBufferMaker(MakeFlatReplay);
    SetAnimCharGameClock(Clock);
    s_Clock = 0.0f;
    std::unique_ptr<CAnimChar> recorded = MakeCharacter(&f->players, 0);
    recorded->StartReplayRecording(0);
    const int frames = 600;
    for (int i = 0; i < frames; i++) {
        s_Clock += kFrame;
        recorded->Process(kFrame);
    }
    recorded->BeginReplay();
    std::unique_ptr<CAnimChar> live = MakeCharacter(&f->players, 0);
    using Clock = std::chrono::steady_clock;
    Clock::duration replayTime{}, processTime{};
    int played = 0;
    for (auto _ : state) {
        if (played % (frames - 2) == 0)
            recorded->SeekReplay(kFrame);
        played++;
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(recorded->UpdateReplay(kFrame));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(live->Process(kFrame));
        auto t2 = Clock::now();
        replayTime += t1 - t0;
        processTime += t2 - t1;
    }
    state.counters["replay_over_process"] = (double)replayTime.count() / (double)processTime.count();
    recorded->Destroy();
    live->Destroy();
    SetAnimCharReplayBufferMaker(nullptr);
    SetAnimCharGameClock(nullptr);
}
BENCHMARK(BM_ReplayAgainstProcess)->Unit(benchmark::kMicrosecond);

} // namespace
