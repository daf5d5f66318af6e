// The commentator: phrase choice from records built here, what reaches the
// sound (stream, level and the two fixed values), the split-screen scene,
// refused data files, moods and the timed queue.
#include "Commentator.h"
#include "CommentaryDemo.h"
#include "CommentarySamples.h"
#include "FakeCommentatorHost.h"
#include "GameRand.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "TraceCapture.h"
#include "WaveReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kScore4030 = 2u << 16 | 40u << 8 | 30u;

class CommentatorTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        m_Commentator = std::make_unique<CCommentator>();
        m_Commentator->SetHost(&m_Host);
        gc_TraceSettings.m_Verbosity = 0;
        GameSrand(1);
    }

    // Loads the phrases; stream k speaks record k unless lists are given.
    void Load(const std::vector<CDemoPhrase> &phrases, std::vector<int16_t> list0 = {})
    {
        if (list0.empty())
            for (size_t r = 0; r < phrases.size(); r++)
                list0.push_back((int16_t)r);
        std::vector<uint8_t> records = DemoPhraseRecords(phrases), lists = DemoPhraseLists({list0});
        ASSERT_TRUE(m_Commentator->SetData(records.data(), records.size(), lists.data(), lists.size()));
    }

    // The split-screen scene between points, then the reaction once the delay has run out.
    std::vector<int> SceneAndSpeak()
    {
        m_Commentator->ChooseSplitScreenScene();
        m_Commentator->ProcessReaction(1.0f);
        return m_Host.Streams();
    }

    // An event that is not skipped: seeds until the one-in-three roll lets it through.
    void EventSpoken(int type, unsigned seedBase = 100)
    {
        for (unsigned seed = seedBase; seed < seedBase + 50; seed++) {
            GameSrand(seed);
            m_Commentator->OnEvent(type, 0);
            if (m_Commentator->GetPhrase(0) != -1 || m_Commentator->GetPhrase(1) != -1)
                return;
        }
        FAIL() << "every seed skipped the event";
    }

    FakeCommentatorHost m_Host;
    std::unique_ptr<CCommentator> m_Commentator;
};

CDemoPhrase Phrase(const char *name, int event, uint32_t required = 0, uint32_t optional = 0, uint32_t score = 0,
                   uint16_t condition = 0)
{
    return {name, condition, (uint8_t)event, required, optional, score};
}

TEST_F(CommentatorTest, SampleTableNumbersTheNonEmptyNamesAsStreams)
{
    int count = 0;
    const CommentaryPhrase *table = GetCommentarySamples(&count);
    EXPECT_EQ(count, COMMENTARY_SAMPLE_ENTRIES);
    EXPECT_EQ(CountCommentaryStreams(), COMMENTARY_STREAM_COUNT);
    EXPECT_EQ(table[448].m_Name, nullptr);
    EXPECT_EQ(table[449].m_Name, nullptr);
    EXPECT_STREQ(GetCommentaryStreamName(0), "GP1A");
    EXPECT_STREQ(GetCommentaryStreamName(447), "TAGT207B");
    EXPECT_STREQ(GetCommentaryStreamName(448), "TAGT208A"); // past the two empty entries
    EXPECT_STREQ(GetCommentaryStreamName(541), "W243B");
    EXPECT_EQ(GetCommentaryStreamName(542), nullptr);
    EXPECT_EQ(GetCommentaryStreamName(-1), nullptr);
}

// With fewer than two silent ends of point before, one event in three is
// skipped even though a phrase fits: the skip roll comes before the draw.
TEST_F(CommentatorTest, OneEventInThreeIsSkippedWhilePhrasesFit)
{
    Load({Phrase("point", 2)});
    GameSrand(7);
    std::vector<int> rolls;
    for (int i = 0; i < 200; i++)
        rolls.push_back(GameRand());
    GameSrand(7);
    size_t next = 0;
    int skipped = 0;
    for (int event = 0; event < 60; event++) {
        bool skip = rolls[next++] % 3 == 1;
        m_Commentator->OnEvent(COMMENT_END_OF_POINT, 0);
        if (skip) {
            skipped++;
            EXPECT_EQ(m_Commentator->GetPhrase(0), -1) << event;
            EXPECT_EQ(m_Commentator->GetPhrase(1), -1) << event; // no further team examined
        } else {
            next++;                                                // team 0's draw
            EXPECT_EQ(m_Commentator->GetPhrase(0), 0) << event;
            skip = rolls[next++] % 3 == 1;                         // team 1's own roll
            if (!skip)
                next++;
            EXPECT_EQ(m_Commentator->GetPhrase(1), skip ? -1 : 0) << event;
        }
    }
    EXPECT_GT(skipped, 5);
}

// Two ends of point with nothing to say put the skip aside: the next fitting
// phrase is always chosen, and the silent count starts again.
TEST_F(CommentatorTest, AfterTwoSilentPointsNothingIsSkipped)
{
    Load({Phrase("close game", 2, COMM_CLOSEGAME)});
    for (unsigned seed = 1; seed < 40; seed++) {
        m_Host.m_Situation.m_Team[0].m_Points = m_Host.m_Situation.m_Team[1].m_Points = 0;
        m_Commentator->OnEvent(COMMENT_END_OF_POINT, 0);
        ASSERT_GE(m_Commentator->GetSilentCount(), 2);
        GameSrand(seed);
        m_Host.m_Situation.m_Team[0].m_Points = m_Host.m_Situation.m_Team[1].m_Points = 30;
        m_Commentator->OnEvent(COMMENT_END_OF_POINT, 0);
        EXPECT_EQ(m_Commentator->GetPhrase(0), 0) << seed;
        EXPECT_EQ(m_Commentator->GetSilentCount(), 0);
    }
}

TEST_F(CommentatorTest, RecordsAreScannedFromTheLastToTheFirst)
{
    Load({Phrase("first", 1), Phrase("second", 1), Phrase("third", 1)});
    for (unsigned seed = 1; seed < 30; seed++) {
        GameSrand(seed);
        int skipRoll = GameRand();
        int draw = GameRand();
        if (skipRoll % 3 == 1)
            continue;
        GameSrand(seed);
        m_Commentator->OnEvent(COMMENT_REALTIME, 0);
        EXPECT_EQ(m_Commentator->GetPhrase(0), 2 - draw % 3) << seed; // candidates run 2, 1, 0
    }
}

TEST_F(CommentatorTest, TheLastPhraseSpokenIsDrawnAgainUpToFiveTimes)
{
    Load({Phrase("one", 3), Phrase("two", 3)});
    EventSpoken(COMMENT_END_OF_GAME);
    std::vector<int> streams = SceneAndSpeak();
    ASSERT_EQ(streams.size(), 1u);
    int last = m_Commentator->GetLastPhrase();
    ASSERT_EQ(last, streams[0]);
    int repeats = 0;
    for (unsigned seed = 1; seed < 400; seed++) {
        GameSrand(seed);
        std::vector<int> rolls;
        for (int i = 0; i < 8; i++)
            rolls.push_back(GameRand());
        if (rolls[0] % 3 == 1)
            continue;
        // Candidates are record 1 then record 0; draws stop at the first that differs.
        int expected = 1 - rolls[1] % 2;
        for (int again = 2; again < 7 && expected == last; again++)
            expected = 1 - rolls[again] % 2;
        repeats += expected == last;
        GameSrand(seed);
        m_Commentator->OnEvent(COMMENT_END_OF_GAME, 0);
        ASSERT_EQ(m_Commentator->GetPhrase(0), expected) << seed;
    }
    EXPECT_LE(repeats, 20); // six draws in a row of the same phrase are rare
}

TEST_F(CommentatorTest, ASingleCandidateIsSpokenAgain)
{
    Load({Phrase("only", 3)});
    for (int round = 0; round < 3; round++) {
        EventSpoken(COMMENT_END_OF_GAME, 100 + 50 * (unsigned)round);
        SceneAndSpeak();
        ASSERT_EQ(m_Host.m_Played.size(), (size_t)round + 1);
        EXPECT_EQ(m_Host.m_Played.back().m_Stream, 0);
        EXPECT_EQ(m_Host.m_Played.back().m_Level, -1);
        EXPECT_EQ(m_Host.m_Played.back().m_A, 31);
        EXPECT_EQ(m_Host.m_Played.back().m_B, 63);
    }
}

// In singles the computer team's phrase is dropped when its turn comes; the
// human team's is spoken. The scene decides which team's turn it is.
TEST_F(CommentatorTest, TheComputersPhrasesAreDroppedInSingles)
{
    Load({Phrase("game", 3)});
    m_Host.m_Computer[1] = true;
    int spokenByHuman = 0, droppedForComputer = 0;
    for (unsigned seed = 1; seed < 60; seed++) {
        m_Host.m_Played.clear();
        EventSpoken(COMMENT_END_OF_GAME, seed * 3);
        m_Commentator->ChooseSplitScreenScene();
        int speaker = m_Commentator->GetSpeaker();
        if (speaker != 0 && speaker != 1)
            continue;
        bool hasPhrase = m_Commentator->GetPhrase(speaker) != -1;
        m_Commentator->ProcessReaction(1.0f);
        if (speaker == 1) {
            EXPECT_TRUE(m_Host.m_Played.empty()) << seed;
            droppedForComputer++;
        } else if (hasPhrase) {
            EXPECT_EQ(m_Host.Streams(), std::vector<int>{0}) << seed;
            spokenByHuman++;
        }
        EXPECT_EQ(m_Commentator->GetSpeaker(), -1);
        EXPECT_EQ(m_Commentator->GetPhraseDelay(), -1.0f);
    }
    EXPECT_GT(spokenByHuman, 0);
    EXPECT_GT(droppedForComputer, 0);
}

// End of a game: both teams may have phrases and the scene's team is heard.
TEST_F(CommentatorTest, AfterAGameTheSceneDecidesWhichTeamIsHeard)
{
    // Team 0 won the game (its points exceed the other's): only it gets the
    // won-last-game phrase; both get the plain one.
    Load({Phrase("plain", 3), Phrase("won it", 3, COMM_WONLASTGAME)}, {0, 1});
    m_Host.m_Situation.m_Team[0].m_Points = 40;
    m_Host.m_Situation.m_Team[1].m_Points = 15;
    int heard[2] = {};
    for (unsigned seed = 1; seed < 80; seed++) {
        m_Host.m_Played.clear();
        GameSrand(seed);
        m_Commentator->OnEvent(COMMENT_END_OF_GAME, 0);
        if (m_Commentator->GetPhrase(0) == -1 || m_Commentator->GetPhrase(1) == -1)
            continue;
        EXPECT_TRUE(m_Commentator->GetBothTeams());
        EXPECT_EQ(m_Commentator->GetPhrase(1), 0); // team 1 has only the plain phrase
        m_Commentator->ChooseSplitScreenScene();
        int speaker = m_Commentator->GetSpeaker();
        int flags = m_Commentator->GetSceneFlags();
        if (flags == COMM_SCENE_SIDE0 + COMM_SCENE_ONE_SIDE) {
            EXPECT_EQ(speaker, 0);
        } else if (flags == COMM_SCENE_SIDE1 + COMM_SCENE_ONE_SIDE) {
            EXPECT_EQ(speaker, 1);
        }
        ASSERT_TRUE(speaker == 0 || speaker == 1);
        int phrase = m_Commentator->GetPhrase(speaker);
        m_Commentator->ProcessReaction(1.0f);
        EXPECT_EQ(m_Host.Streams(), std::vector<int>{phrase}) << seed;
        heard[speaker]++;
    }
    EXPECT_GT(heard[0], 0);
    EXPECT_GT(heard[1], 0);
}

// A record with condition 0, event 2 and no bits fits any end of point.
TEST_F(CommentatorTest, AnUnconditionalEndOfPointRecordFitsEveryPoint)
{
    const SPhraseRecord record = {"any", 0, 2, 0, 0, 0};
    GameSrand(99);
    for (int i = 0; i < 300; i++) {
        SCommentSituation s;
        for (SCommentTeamScore &team : s.m_Team) {
            team.m_SetsWon = GameRand() % 3;
            team.m_Games = GameRand() % 7;
            team.m_Points = (int[]){0, 15, 30, 40, 41}[GameRand() % 5];
            team.m_LastShotSpeed = (float)(GameRand() % 150);
        }
        s.m_CurrentSet = GameRand() % 5;
        s.m_ServingTeam = GameRand() % 3 - 1;
        s.m_RallyCount = GameRand() % 30;
        s.m_HitterTeam = GameRand() % 3 - 1;
        s.m_BallIn = GameRand() % 2;
        s.m_BallHitNet = GameRand() % 2;
        s.m_LineDistance = (float)(GameRand() % 300) / 100.0f;
        for (int team = 0; team < 2; team++) {
            uint32_t state = m_Commentator->BuildTeamState(COMMENT_END_OF_POINT, team, 0, s);
            EXPECT_TRUE(m_Commentator->Fits(record, COMMENT_END_OF_POINT, state, s, team));
            EXPECT_FALSE(m_Commentator->Fits(record, COMMENT_END_OF_GAME, state, s, team));
        }
    }
}

TEST_F(CommentatorTest, AScoreConditionOnPointsFitsOnlyItsScore)
{
    const SPhraseRecord record = {"forty thirty", 0, 2, COMM_SCORE, 0, kScore4030};
    struct Case {
        int m_Points[2];
        bool m_Fits[2];
    } cases[] = {
        {{40, 30}, {true, false}}, {{30, 40}, {false, true}}, {{40, 40}, {false, false}},
        {{30, 30}, {false, false}}, {{41, 30}, {false, false}}, {{40, 15}, {false, false}},
    };
    for (const Case &c : cases) {
        SCommentSituation s;
        s.m_Team[0].m_Points = c.m_Points[0];
        s.m_Team[1].m_Points = c.m_Points[1];
        for (int team = 0; team < 2; team++) {
            uint32_t state = m_Commentator->BuildTeamState(COMMENT_END_OF_POINT, team, 0, s);
            EXPECT_EQ(m_Commentator->Fits(record, COMMENT_END_OF_POINT, state, s, team), c.m_Fits[team])
                << c.m_Points[0] << "-" << c.m_Points[1] << " team " << team;
        }
    }
    // The same condition on games (measure 1) and sets (measure 0), and an unknown measure.
    SCommentSituation s;
    s.m_Team[0].m_Games = 40;
    s.m_Team[1].m_Games = 30;
    SPhraseRecord games = record;
    games.m_Score = 1u << 16 | 40u << 8 | 30u;
    EXPECT_TRUE(m_Commentator->Fits(games, 2, 0, s, 0));
    games.m_Score = 3u << 16 | 40u << 8 | 30u;
    EXPECT_FALSE(m_Commentator->Fits(games, 2, 0, s, 0));
    SPhraseRecord sets = {"a set up", 0, 2, 0, COMM_SCORE, 0u << 16 | 1u << 8 | 0u};
    s.m_Team[0].m_SetsWon = 1;
    EXPECT_TRUE(m_Commentator->Fits(sets, 2, 0, s, 0)); // the score bit alone as the optional bits
}

TEST_F(CommentatorTest, AtFortyThirtyTheScorePhraseIsSpokenForTheLeader)
{
    Load({Phrase("forty thirty", 3, COMM_SCORE, 0, kScore4030)});
    m_Host.m_Situation.m_Team[0].m_Points = 40;
    m_Host.m_Situation.m_Team[1].m_Points = 30;
    EventSpoken(COMMENT_END_OF_GAME);
    EXPECT_EQ(m_Commentator->GetPhrase(0), 0);
    EXPECT_EQ(m_Commentator->GetPhrase(1), -1);
    EXPECT_EQ(SceneAndSpeak(), std::vector<int>{0});
}

TEST_F(CommentatorTest, CourtRubberAndMatchFlagConditions)
{
    struct Case {
        uint16_t m_Condition;
        SCommentMatchSetup m_Setup;
        bool m_Fits;
    } cases[] = {
        {16, {true, 2, 0, 0, 0, 0}, true},        // court 0's code
        {16, {true, 2, 0, 0, 0, 1}, false},
        {0x100, {true, 2, 0, 0, 0, 15}, true},    // court 15: 256
        {0, {true, 2, 0, 0, 0, 9}, true},         // no code: any court
        {0x11, {true, 5, 3, 0, 0, 4}, true},      // rubber 0 of a cup tie
        {0x11, {true, 5, 3, 1, 0, 0}, false},     // rubber 1
        {0x11, {true, 2, 0, 0, 0, 0}, false},     // no cup: no rubber code
        {0x2, {true, 2, 0, 0, 0, 0}, false},      // doubles flag in singles
        {0x2, {false, 2, 0, 0, 0, 0}, true},
        {0x408, {true, 3, 0, 0, 2, 0}, true},     // arcade, second round
        {0x408, {true, 3, 0, 0, 1, 0}, false},
        {0x2004, {true, 5, 14, 0, 0, 0}, true},   // cup final tie
        {0x1004, {true, 5, 11, 0, 0, 0}, false},  // tie 11 is a quarter final
    };
    for (const Case &c : cases) {
        m_Host.m_Setup = c.m_Setup;
        m_Commentator->OnEvent(COMMENT_START_OF_MATCH, 0);
        SPhraseRecord record = {"conditional", c.m_Condition, 2, 0, 0, 0};
        SCommentSituation s;
        EXPECT_EQ(m_Commentator->Fits(record, 2, 0, s, 0), c.m_Fits) << std::hex << c.m_Condition;
    }
}

TEST_F(CommentatorTest, TheStartOfAMatchBuildsTheMatchState)
{
    m_Host.m_Setup = {false, 5, 12, 4, 0, 7};
    m_Commentator->OnEvent(COMMENT_START_OF_MATCH, 0);
    EXPECT_EQ(m_Commentator->GetMatchFlags(), COMM_MATCH_DOUBLES | COMM_MATCH_CUP | COMM_MATCH_CUP_CODE | COMM_MATCH_SEMI);
    EXPECT_EQ(m_Commentator->GetRubberCode(), 80);
    EXPECT_EQ(m_Commentator->GetCourtCode(), 128);
    EXPECT_EQ(m_Commentator->GetLastPhrase(), -1);
}

TEST_F(CommentatorTest, TeamStateFlagsOfAnEndOfPoint)
{
    SCommentSituation s;
    s.m_Team[0] = {1, 4, 40, 65.0f};
    s.m_Team[1] = {0, 4, 30, 20.0f};
    s.m_CurrentSet = 1;
    s.m_ServingTeam = 1;
    s.m_RallyCount = 18;
    s.m_HitterTeam = 0;
    s.m_BallIn = true;
    s.m_LineDistance = 0.03f;
    s.m_LastHitterTeam = 0;
    s.m_LastHitterShot = COMMENT_SHOT_LOB;
    uint32_t team0 = m_Commentator->BuildTeamState(COMMENT_END_OF_POINT, 0, 0, s);
    EXPECT_EQ(team0, COMM_WINNING | COMM_SHOT_FAST | COMM_CLOSEGAME | COMM_CLOSESET | COMM_LONGRALLY |
                         (COMM_PLAYINGSET1 << 1) | COMM_OUTRIGHTWINNER | COMM_BALLIN_ONTHELINE | COMM_SHOTLOB);
    uint32_t team1 = m_Commentator->BuildTeamState(COMMENT_END_OF_POINT, 1, 0, s);
    EXPECT_EQ(team1, COMM_LOOSING | COMM_SHOT_SLOW | COMM_CLOSEGAME | COMM_CLOSESET | COMM_LONGRALLY |
                         (COMM_PLAYINGSET1 << 1));
    // A serve at the server's top speed; a break at the end of a game.
    s.m_RallyCount = 0;
    s.m_ServerServeSpeed = 65;
    EXPECT_TRUE(m_Commentator->BuildTeamState(COMMENT_END_OF_POINT, 1, 0, s) & COMM_SHOTSERVE);
    s.m_Team[1].m_LastShotSpeed = 65.0f;
    EXPECT_TRUE(m_Commentator->BuildTeamState(COMMENT_END_OF_POINT, 1, 0, s) & COMM_SHOT_MAXIMUM);
    uint32_t broke = m_Commentator->BuildTeamState(COMMENT_END_OF_GAME, 0, 0, s);
    EXPECT_EQ(broke & (COMM_BROKESERVE | COMM_WONLASTGAME), COMM_BROKESERVE | COMM_WONLASTGAME);
    // Realtime: the ball's flags and the extra value, nothing of the lead.
    s.m_BallIn = false;
    s.m_LineDistance = 0.5f;
    EXPECT_EQ(m_Commentator->BuildTeamState(COMMENT_REALTIME, 1, COMM_PLAYERBALLCOLLISION, s),
              COMM_SHOTSERVE | COMM_CLOSEGAME | COMM_BALLOUT_OUT | COMM_PLAYERBALLCOLLISION);
}

// Damaged files: each is refused with a trace, nothing is kept and nothing is spoken.
TEST_F(CommentatorTest, MalformedFilesAreRefused)
{
    std::vector<uint8_t> goodRecords = DemoPhraseRecords({Phrase("point", 2), Phrase("game", 3)});
    std::vector<uint8_t> goodLists = DemoPhraseLists({{0, 1}});
    struct Case {
        const char *m_What;
        std::vector<uint8_t> m_Records, m_Lists;
    } cases[] = {
        {"no count", {1, 0}, goodLists},
        {"count past the end", {}, goodLists},
        {"huge count", {}, goodLists},
        {"no lengths", goodRecords, {2, 0, 0}},
        {"negative length", goodRecords, {}},
        {"length past the end", goodRecords, {}},
    };
    cases[1].m_Records = goodRecords;
    cases[1].m_Records[0] = 3;
    cases[2].m_Records = goodRecords;
    memset(cases[2].m_Records.data(), 0xFF, 4);
    cases[4].m_Lists = goodLists;
    cases[4].m_Lists[2] = 0xFF; // list 1: length -1
    cases[4].m_Lists[3] = 0xFF;
    cases[5].m_Lists = goodLists;
    cases[5].m_Lists[0] = 3;    // list 0: three entries, two in the file
    for (const Case &c : cases) {
        Lines().clear();
        EXPECT_FALSE(m_Commentator->SetData(c.m_Records.data(), c.m_Records.size(), c.m_Lists.data(), c.m_Lists.size()))
            << c.m_What;
        EXPECT_EQ(m_Commentator->GetPhraseRecordCount(), 0) << c.m_What;
        EXPECT_EQ(m_Commentator->GetListCount(0), 0) << c.m_What;
        EXPECT_NE(Output().find("CCommentator::LoadData"), std::string::npos) << c.m_What;
        for (unsigned seed = 1; seed < 10; seed++) {
            GameSrand(seed);
            m_Commentator->OnEvent(COMMENT_END_OF_GAME, 0);
            SceneAndSpeak();
        }
        EXPECT_TRUE(m_Host.m_Played.empty()) << c.m_What;
    }
}

TEST_F(CommentatorTest, ANameFillingItsFieldIsCutAtItsLastByte)
{
    Load({Phrase(std::string(120, 'x').c_str(), 2)});
    EXPECT_EQ(strlen(m_Commentator->GetPhraseRecord(0)->m_Name), (size_t)COMMENT_NAME_SIZE - 1);
    EventSpoken(COMMENT_END_OF_POINT);
    EXPECT_NE(Output().find(std::string(91, 'x') + "'"), std::string::npos);
}

// List 0 is indexed by stream number: positions past the sample table are
// never played, and a phrase may have any number of recordings.
TEST_F(CommentatorTest, RecordingsBeyondTheStreamsAreIgnored)
{
    std::vector<int16_t> list0(600, 7); // record 7 does not exist
    list0[541] = 0;
    list0[545] = 0;
    Load({Phrase("rare", 3)}, list0);
    for (unsigned i = 0; i < 5; i++) {
        EventSpoken(COMMENT_END_OF_GAME, 20 + 50 * i);
        SceneAndSpeak();
    }
    EXPECT_EQ(m_Host.Streams(), std::vector<int>(5, 541));
}

// Beyond 512 candidates and 32 recordings the lists grow: every one can be drawn.
TEST_F(CommentatorTest, ManyCandidatesAndRecordingsAreAllReachable)
{
    Load(std::vector<CDemoPhrase>(700, Phrase("same", 3)), std::vector<int16_t>(540, 0));
    bool pastFirst512 = false;
    for (unsigned seed = 1; seed < 300; seed++) {
        GameSrand(seed);
        m_Commentator->OnEvent(COMMENT_END_OF_GAME, 0);
        int phrase = m_Commentator->GetPhrase(0);
        EXPECT_LT(phrase, 700);
        pastFirst512 |= phrase >= 0 && phrase < 700 - 512; // candidates run from record 699 down
    }
    EXPECT_TRUE(pastFirst512);
    Load({Phrase("many", 3)}, std::vector<int16_t>(540, 0));
    for (unsigned seed = 1; seed < 100; seed++) {
        EventSpoken(COMMENT_END_OF_GAME, seed * 7);
        SceneAndSpeak();
    }
    int beyond32 = 0;
    for (int stream : m_Host.Streams())
        beyond32 += stream >= 32 && stream < 540;
    EXPECT_GT(beyond32, 0);
}

TEST_F(CommentatorTest, TheDelayAndTheScreenHoldThePhraseBack)
{
    Load({Phrase("game", 3)});
    EventSpoken(COMMENT_END_OF_GAME);
    m_Commentator->ChooseSplitScreenScene();
    ASSERT_GE(m_Commentator->GetSpeaker(), 0);
    m_Host.m_Onscreen = false;
    m_Commentator->ProcessReaction(1.0f);
    EXPECT_FLOAT_EQ(m_Commentator->GetPhraseDelay(), 0.05f);
    m_Host.m_Onscreen = true;
    m_Commentator->ProcessReaction(0.03f);
    EXPECT_TRUE(m_Host.m_Played.empty());
    m_Host.m_Busy = true;
    m_Commentator->ProcessReaction(0.03f);
    EXPECT_TRUE(m_Host.m_Played.empty());
    EXPECT_EQ(m_Commentator->GetPhraseDelay(), 0.0f); // waits for the sound
    m_Host.m_Busy = false;
    m_Commentator->ProcessReaction(0.0f);
    EXPECT_EQ(m_Host.Streams(), std::vector<int>{0});
}

TEST_F(CommentatorTest, ArchiveLoadReadsTheDemoData)
{
    TempFolder folder;
    PakContents contents;
    for (const auto &[name, bytes] : DemoCommentaryDataFiles())
        contents.push_back({name, std::string(bytes.begin(), bytes.end())});
    CPakFile pak(PAK_MAIN);
    ASSERT_TRUE(pak.OpenArchive(BuildPak(folder, "DATAPC.PAK", contents).c_str()));
    ASSERT_TRUE(m_Commentator->LoadData(pak));
    EXPECT_EQ(m_Commentator->GetPhraseRecordCount(), (int)DemoPhraseTable().size());
    EXPECT_EQ(m_Commentator->GetListCount(0), (int)DemoStreamPhrases().size());
    EXPECT_STREQ(m_Commentator->GetPhraseRecord(6)->m_Name, "Forty thirty");

    CPakFile empty(PAK_MAIN);
    ASSERT_TRUE(empty.OpenArchive(BuildPak(folder, "EMPTY.PAK", {{"README", "x"}}).c_str()));
    EXPECT_FALSE(m_Commentator->LoadData(empty));
    EXPECT_EQ(m_Commentator->GetPhraseRecordCount(), 0);
}

// The demo's recordings are the streams list 0 names, each a readable PCM wave.
TEST_F(CommentatorTest, DemoRecordingsAreReadableWavesOfTheListedStreams)
{
    DemoFiles voices = DemoCommentaryVoiceFiles();
    ASSERT_EQ(voices.size(), DemoStreamPhrases().size());
    for (size_t k = 0; k < voices.size(); k++) {
        EXPECT_EQ(voices[k].first, std::string("comm\\") + GetCommentaryStreamName((int)k) + ".wav");
        WaveReader reader;
        ASSERT_EQ(reader.OpenRiffImage(voices[k].second.data(), (DWORD)voices[k].second.size(), nullptr, 0), S_OK);
        EXPECT_EQ(reader.Format()->wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_GT(reader.DataSize(), 0u);
    }
    // Every event type has a record that always fits.
    for (int type = COMMENT_REALTIME; type <= COMMENT_END_OF_MATCH; type++) {
        bool found = false;
        for (const CDemoPhrase &p : DemoPhraseTable())
            found |= p.m_Event == type && p.m_Condition == 0 && p.m_Required == 0 && p.m_Optional == 0;
        EXPECT_TRUE(found) << type;
    }
}

// Moods: doubles players 2 and 3 read their own team's flags and mood.
TEST_F(CommentatorTest, DoublesPlayersReadTheirTeamsMood)
{
    m_Host.m_Setup.m_Singles = false;
    for (bool &present : m_Host.m_Present)
        present = true;
    m_Host.m_Temper[3] = 0.5f;
    m_Commentator->PointWonBy(2);
    m_Commentator->PlayerAced(2);
    struct Expect {
        int m_Player;
        float m_Mood;
        bool m_Good, m_Bad, m_Won, m_Lost;
    } expects[] = {
        // Team 1 won the point after player 2's ace. Each present player folds
        // into the team's mood: player 2 lifts it to 0.5 and the point adds
        // 0.025, player 3 adds 0.1 and 0.025 more.
        {2, 0.65f, true, false, true, false},
        {3, 0.325f, true, false, false, false}, // the won flag was taken by its partner; temper 0.5
        {0, -0.65f, false, true, false, true},
        {1, -0.65f, false, true, false, false},
    };
    for (const Expect &e : expects) {
        SPlayerMood mood = {e.m_Player, 0, false, false, false, false};
        ASSERT_TRUE(m_Commentator->GetPlayerMood(&mood));
        EXPECT_NEAR(mood.m_Mood, e.m_Mood, 1e-5f) << e.m_Player;
        EXPECT_EQ(mood.m_Good, e.m_Good) << e.m_Player;
        EXPECT_EQ(mood.m_Bad, e.m_Bad) << e.m_Player;
        EXPECT_EQ(mood.m_WonPoint, e.m_Won) << e.m_Player;
        EXPECT_EQ(mood.m_LostPoint, e.m_Lost) << e.m_Player;
        EXPECT_NEAR(m_Commentator->GetLastMood(e.m_Player), e.m_Mood, 1e-5f);
    }
    EXPECT_EQ(m_Commentator->GetAces(2), 1);
    SPlayerMood bad = {4, 0, false, false, false, false};
    EXPECT_FALSE(m_Commentator->GetPlayerMood(&bad));
}

TEST_F(CommentatorTest, MoodsFoldAndClamp)
{
    m_Commentator->SetMoods(0, 0.98f, 0.995f);
    m_Commentator->SetMoods(1, -0.2f, 0.0f);
    m_Commentator->PlayerAced(0);   // singles: player 1 gets the bad flag
    m_Commentator->PointLostBy(1);  // team 0 won the point
    SPlayerMood mood = {0, 0, false, false, false, false};
    m_Commentator->GetPlayerMood(&mood);
    EXPECT_FLOAT_EQ(mood.m_Mood, 1.0f); // 0.98 + 0.1 + 0.025, clamped
    EXPECT_FLOAT_EQ(m_Commentator->GetLongMood(0), 1.0f);
    EXPECT_FLOAT_EQ(m_Commentator->GetShortMood(1), -0.525f);
    EXPECT_FLOAT_EQ(m_Commentator->GetLongMood(1), -0.01f);
    // The flags were folded once; a second read only hands out the mood.
    mood = {0, 0, false, false, false, false};
    m_Commentator->GetPlayerMood(&mood);
    EXPECT_FALSE(mood.m_Good);
    EXPECT_FLOAT_EQ(mood.m_Mood, 1.0f);
    m_Commentator->DampenShortMood(1);
    EXPECT_FLOAT_EQ(m_Commentator->GetShortMood(1), -0.525f * 0.75f);
}

TEST_F(CommentatorTest, NewGamesMoveTheLongMoodsInSingles)
{
    m_Host.m_Situation.m_Team[0] = {0, 2, 0, 0.0f};
    m_Host.m_Situation.m_Team[1] = {1, 5, 0, 0.0f};
    m_Commentator->NewGameNotice();
    float shift = 1.0f / 5.0f + 3.0f / 6.0f * 0.5f;
    EXPECT_FLOAT_EQ(m_Commentator->GetLongMood(0), -shift);
    EXPECT_FLOAT_EQ(m_Commentator->GetLongMood(1), shift);
    m_Host.m_Situation.m_Team[1].m_SetsWon = 0; // sets level: cleared, then games only
    m_Commentator->NewGameNotice();
    EXPECT_FLOAT_EQ(m_Commentator->GetLongMood(1), 0.25f);
    m_Host.m_MatchOver = true;
    m_Commentator->NewGameNotice();
    EXPECT_FLOAT_EQ(m_Commentator->GetLongMood(1), 0.25f);
    m_Commentator->RallyNotice(14);
    m_Commentator->RallyNotice(15);
    EXPECT_EQ(m_Host.m_Cheers, 1);
}

TEST_F(CommentatorTest, TheQueuePlaysDueStreamsInTimeOrder)
{
    m_Host.m_Time = 0xFFFFFF00u; // the timer wraps while phrases wait
    m_Commentator->QueuePhrase(5, 500);
    m_Commentator->QueuePhrase(6, 100);
    m_Commentator->QueuePhrase(7, 300);
    m_Commentator->QueuePhrase(8, 100);
    m_Commentator->QueuePhrase(900, 100); // no such stream: dropped when due
    m_Host.m_Time += 99;
    m_Commentator->Update();
    EXPECT_TRUE(m_Host.m_Played.empty());
    m_Host.m_Time += 150;
    m_Commentator->Update();
    EXPECT_EQ(m_Host.Streams(), (std::vector<int>{6, 8}));
    EXPECT_EQ(m_Host.m_Played[0].m_Level, -1);
    EXPECT_EQ(m_Commentator->GetQueueLength(), 2);
    m_Host.m_EndOfMatchScene = 1; // due, but not spoken during the end-of-match scene
    m_Host.m_Time += 100;
    m_Commentator->Update();
    m_Host.m_EndOfMatchScene = 0;
    m_Host.m_Time += 200;
    m_Commentator->Update();
    EXPECT_EQ(m_Host.Streams(), (std::vector<int>{6, 8, 5}));
    EXPECT_EQ(m_Commentator->GetQueueLength(), 0);
}

} // namespace
