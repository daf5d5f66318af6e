// Fuzz target for the commentator's data files: the input is both files, the
// first four bytes giving where the records file ends and the lists file
// begins. Accepted data must keep every name terminated and its counts within
// the input; then one event of each type runs in a random situation, followed
// by the split-screen scene and the reaction. Every stream played must be a
// stream of the sample table and a recording of the phrase spoken; refused
// data must leave the commentator silent.
#include "Commentator.h"
#include "CommentarySamples.h"
#include "FakeCommentatorHost.h"
#include "GameRand.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void Quiet(const char *) {}

SCommentSituation RandomSituation()
{
    SCommentSituation s;
    for (SCommentTeamScore &team : s.m_Team) {
        team.m_SetsWon = GameRand() % 4;
        team.m_Games = GameRand() % 9;
        team.m_Points = (int[]){0, 15, 30, 40, 41, 7}[GameRand() % 6];
        team.m_LastShotSpeed = (float)(GameRand() % 160);
    }
    s.m_CurrentSet = GameRand() % 6 - 1;
    s.m_GameHadDeuce = GameRand() % 2;
    s.m_ServingTeam = GameRand() % 3 - 1;
    s.m_RallyCount = GameRand() % 25;
    s.m_ServerServeSpeed = GameRand() % 150;
    s.m_HitterTeam = GameRand() % 3 - 1;
    s.m_BallHitNet = GameRand() % 2;
    s.m_BallIn = GameRand() % 2;
    s.m_LineDistance = (float)(GameRand() % 200) / 100.0f;
    s.m_LastHitterTeam = GameRand() % 3 - 1;
    s.m_LastHitterShot = GameRand() % 3;
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    if (size < 4)
        return 0;
    uint32_t split = (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 | (uint32_t)data[3] << 24;
    size_t rest = size - 4;
    size_t recordsSize = split % (rest + 1);
    // Copies of their own, so a read past either part is seen by the sanitizer.
    std::vector<uint8_t> records(data + 4, data + 4 + recordsSize), lists(data + 4 + recordsSize, data + size);

    FakeCommentatorHost host;
    CCommentator commentator;
    commentator.SetHost(&host);
    bool accepted = commentator.SetData(records.data(), records.size(), lists.data(), lists.size());
    int count = commentator.GetPhraseRecordCount();
    if (!accepted && (count != 0 || commentator.GetListCount(0) != 0))
        abort();
    if ((size_t)count * COMMENT_RECORD_SIZE + 4 > records.size() && count != 0)
        abort();
    for (int r = 0; r < count; r++)
        if (memchr(commentator.GetPhraseRecord(r)->m_Name, 0, COMMENT_NAME_SIZE) == nullptr)
            abort();

    GameSrand((unsigned)size * 2654435761u ^ split);
    host.m_Setup.m_Singles = GameRand() % 2;
    host.m_Setup.m_GameMode = 2 + GameRand() % 5;
    host.m_Setup.m_CupTie = GameRand() % 16;
    host.m_Setup.m_CupRubber = GameRand() % 6;
    host.m_Setup.m_ArcadeRound = GameRand() % 7;
    host.m_Setup.m_CourtIndex = GameRand() % 17;
    host.m_Computer[1] = GameRand() % 2;
    for (int type : {COMMENT_START_OF_MATCH, COMMENT_REALTIME, COMMENT_END_OF_POINT, COMMENT_END_OF_GAME,
                     COMMENT_END_OF_SET, COMMENT_END_OF_MATCH}) {
        host.m_Situation = RandomSituation();
        host.m_Played.clear();
        commentator.OnEvent(type, (uint32_t)GameRand() << 16 | (uint32_t)GameRand());
        commentator.ChooseSplitScreenScene();
        int speaker = commentator.GetSpeaker();
        int designated = commentator.GetPhraseTeam();
        if (commentator.GetBothTeams() && (designated == 0 || designated == 1) && commentator.GetPhrase(designated) != -1)
            speaker = designated;
        int phrase = speaker == 0 || speaker == 1 ? commentator.GetPhrase(speaker) : -1;
        commentator.ProcessReaction(1.0f);
        for (int stream : host.Streams()) {
            if (!accepted || stream < 0 || stream >= COMMENTARY_STREAM_COUNT || stream >= commentator.GetListCount(0))
                abort();
            if (phrase < 0 || phrase >= count)
                abort();
        }
    }
    commentator.OnEvent(COMMENT_END_OF_GAME, 0);
    commentator.ProcessReaction(1.0f);
    return 0;
}
