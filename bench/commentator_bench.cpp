// The commentator's choice at an end of point over 2,000 phrase records (a
// mix of all six event types with conditions on the match, the score and the
// team state), against the floor: one pass over the same records reading
// only their event type. Items are events; the goal is under 50 us each.
#include "Commentator.h"
#include "CommentaryDemo.h"
#include "FakeCommentatorHost.h"
#include "GameRand.h"
#include "trace.h"

#include <benchmark/benchmark.h>

namespace {

void Quiet(const char *) {}

std::vector<CDemoPhrase> Records()
{
    GameSrand(2024);
    std::vector<CDemoPhrase> phrases;
    for (int i = 0; i < 2000; i++) {
        CDemoPhrase p{"phrase " + std::to_string(i), 0, (uint8_t)(1 + i % 6), 0, 0, 0};
        switch (i % 5) {
        case 1: p.m_Required = 1u << (GameRand() % 30); break;
        case 2: p.m_Optional = (uint32_t)GameRand() << 8; break;
        case 3: p.m_Required = COMM_SCORE, p.m_Score = 2u << 16 | 40u << 8 | (uint32_t)(GameRand() % 4 * 15); break;
        case 4: p.m_Condition = (uint16_t)(16 * (1 + GameRand() % 16)); break;
        default: break;
        }
        phrases.push_back(p);
    }
    return phrases;
}

struct SFixture {
    SFixture()
    {
        SetTraceDebugOutput(Quiet);
        gc_TraceSettings.m_ChannelMask &= ~TRACE_COMMENTATOR;
        std::vector<uint8_t> records = DemoPhraseRecords(Records()), lists = DemoPhraseLists({{0, 1, 2, 3}});
        m_Commentator.SetHost(&m_Host);
        m_Commentator.SetData(records.data(), records.size(), lists.data(), lists.size());
        m_Host.m_Situation.m_Team[0].m_Points = 40;
        m_Host.m_Situation.m_Team[1].m_Points = 30;
        m_Host.m_Situation.m_RallyCount = 6;
        m_Host.m_Situation.m_HitterTeam = 0;
        m_Host.m_Situation.m_BallIn = true;
        m_Commentator.OnEvent(COMMENT_START_OF_MATCH, 0);
    }
    FakeCommentatorHost m_Host;
    CCommentator m_Commentator;
};

void BM_EndOfPoint(benchmark::State &state)
{
    SFixture f;
    for (auto _ : state) {
        f.m_Commentator.OnEvent(COMMENT_END_OF_POINT, 0);
        benchmark::DoNotOptimize(f.m_Commentator.GetPhrase(0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EndOfPoint);

// The floor: the two teams' passes over the same records, event type only.
void BM_EventTypeScanFloor(benchmark::State &state)
{
    SFixture f;
    std::vector<SPhraseRecord> records;
    for (int r = 0; r < f.m_Commentator.GetPhraseRecordCount(); r++)
        records.push_back(*f.m_Commentator.GetPhraseRecord(r));
    for (auto _ : state) {
        int found = 0;
        for (int team = 0; team < 2; team++)
            for (size_t r = records.size(); r-- > 0;)
                found += records[r].m_Event == COMMENT_END_OF_POINT;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventTypeScanFloor);

} // namespace
