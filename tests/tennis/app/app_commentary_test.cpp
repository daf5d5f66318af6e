// The application's commentator host: the match setup from the cup, the
// arcade round and the court name; the server's top speed, the last hitter's
// shot class and the players' tempers; and a commentator on that host
// speaking a phrase that needs them. Players, roster, menus and cup are the
// test's own, through the host's lookups.
#include "../match/PlayerFixture.h"

#include "Commentator.h"
#include "CommentaryDemo.h"
#include "FakeCommentatorHost.h"
#include "GameRand.h"
#include "TennisAppCommentary.h"
#include "TennisAppMatchHosts.h"
#include "WorldGroupTournament.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Overrides only the lookups that reach outside the host, so GetMatchSetup, GetSituation and the
// temper queries run the application's own code over values a test puts in the public fields.
// Speech is recorded, not played.
class TestCommentatorHost : public CTennisAppCommentatorHost {
public:
    using CTennisAppCommentatorHost::CTennisAppCommentatorHost;
    // Null stands both for an empty slot and for a number outside 0 to 3.
    CPlayer *Player(int number) override { return number >= 0 && number < 4 ? m_Players[number] : nullptr; }
    const CPlayerInfo *RosterRecord(int number) override
    {
        return number >= 0 && number < (int)m_Roster.size() ? m_Roster[number] : nullptr;
    }
    // operator[] adds a missing name with the value 0, so a variable the test never set reads as
    // 0.
    int MenuVariable(const char *name) override { return m_Ints[name]; }
    // The pointer goes into the map's own string, so it holds only until that name's text is
    // assigned again.
    const char *MenuText(const char *name) override { return m_Texts[name].c_str(); }
    const SWorldGroupTournament *Cup() override { return m_Cup; }
    bool PlayCommentaryStream(int stream, int, int, int) override
    {
        // Only the stream number is kept. Returning true tells the caller that the stream was
        // started.
        m_Spoken.push_back(stream);
        return true;
    }
    bool IsCommentaryBusy() override { return false; }
    uint32_t GetTimeMs() override { return m_Time; }

    CPlayer *m_Players[4] = {};
    // The roster does not own its records; they must outlive the calls that read them.
    std::vector<const CPlayerInfo *> m_Roster;
    std::map<std::string, int> m_Ints;
    std::map<std::string, std::string> m_Texts;
    const SWorldGroupTournament *m_Cup = nullptr;
    std::vector<int> m_Spoken;
    uint32_t m_Time = 1000;
};

// The first sequence whose shot flags have `with` and none of `without`.
int SeqWith(uint32_t with, uint32_t without)
{
    // Rows are tried in table order. Any one bit of `with` is enough, while any one bit of
    // `without` rules the row out.
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        if ((row.m_ShotFlags & with) != 0 && (row.m_ShotFlags & without) == 0)
            return row.m_Seq;
    // No such row: callers assert a result of at least 0 before using it.
    return -1;
}

class AppCommentary : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The second player shares the fixture's file and ball but has its own info record.
        m_Other = std::make_unique<TestPlayer>(&m_File, 1, &m_Ball, &m_OtherInfo);
        m_Match.SetTeamPlayer(0, m_Player.get());
        m_Match.SetTeamPlayer(1, m_Other.get());
        // The match and the test host keep separate player tables, so both get the same two
        // players. Slots 2 and 3 stay null.
        m_Comm.m_Players[0] = m_Player.get();
        m_Comm.m_Players[1] = m_Other.get();
    }
    void TearDown() override
    {
        // This player holds pointers to the base fixture's file and ball, so it goes before the
        // base is torn down.
        m_Other.reset();
        PlayerFixture::TearDown();
    }
    CPlayerInfo m_OtherInfo;
    std::unique_ptr<TestPlayer> m_Other;
    TestCommentatorHost m_Comm{m_Match};
};

TEST_F(AppCommentary, SetupFromTheCupTheArcadeRoundAndTheCourt)
{
    SWorldGroupTournament cup{};
    cup.m_CurrentTie = 9;
    cup.m_Ties[9].m_NextRubber = 2;
    SWorldGroupTournament over{};
    // The tie number stands past the ties to be played: it is still reported as it is, but the
    // rubber must come back as 0.
    over.m_CurrentTie = WORLD_GROUP_TIES;
    const struct {
        const char *name;
        const SWorldGroupTournament *cup;
        const char *court;
        int round;
        int tie, rubber, courtIndex;
    } rows[] = {{"a cup tie under way on JAPAN", &cup, "JAPAN", 0, 9, 2, 2},
                {"arcade round 3 on USA", nullptr, "USA", 3, 0, 0, 15},
                {"the cup decided: no rubber", &over, "AUSTRALI", 0, WORLD_GROUP_TIES, 0, 0},
                {"a court not in the table", nullptr, "NOWHERE", 0, 0, 0, -1},
                {"names are exact", nullptr, "japan", 0, 0, 0, -1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_Comm.m_Cup = row.cup;
        m_Comm.m_Texts["COURTNAME"] = row.court;
        m_Comm.m_Ints["ARCADEROUND"] = row.round;
        const SCommentMatchSetup setup = m_Comm.GetMatchSetup();
        EXPECT_EQ(setup.m_CupTie, row.tie);
        EXPECT_EQ(setup.m_CupRubber, row.rubber);
        EXPECT_EQ(setup.m_ArcadeRound, row.round);
        EXPECT_EQ(setup.m_CourtIndex, row.courtIndex);
        EXPECT_TRUE(setup.m_Singles);
    }
}

TEST_F(AppCommentary, ServerSpeedShotClassesAndTempers)
{
    m_Info.m_ServeSpeed = 131;
    // Each search shuts out the classes before it: a sequence flagged both dive and lob cannot
    // serve as the lob, nor either of them as the plain forehand.
    const int dive = SeqWith(SHOT_DIVE, 0), lob = SeqWith(SHOT_LOB, SHOT_DIVE);
    const int plain = SeqWith(SHOT_FOREHAND, SHOT_DIVE | SHOT_LOB);
    ASSERT_GE(dive, 0);
    ASSERT_GE(lob, 0);
    ASSERT_GE(plain, 0);
    // This makes player 1 the last hitter, so the shot class below is read from m_Other's
    // sequence.
    m_Match.PointFinished(1, 1, 1.0f);
    ASSERT_EQ(m_Match.GetLastHitter(), 1);
    const struct {
        int seq, shot;
    } rows[] = {{dive, COMMENT_SHOT_DIVE}, {lob, COMMENT_SHOT_LOB}, {plain, COMMENT_SHOT_OTHER}};
    for (const auto &row : rows) {
        m_Other->m_ShotSeq = row.seq;
        const SCommentSituation s = m_Comm.GetSituation();
        EXPECT_EQ(s.m_ServerServeSpeed, 131) << "player 0 serves";
        EXPECT_EQ(s.m_LastHitterShot, row.shot) << CPlayer::GetSeqName(row.seq);
        EXPECT_FALSE(s.m_BallHitNet);
    }

    // Tempers come from the roster record of each player's label number.
    CPlayerInfo calm, hot;
    calm.m_Temper = 0.5f;
    hot.m_Temper = 1.5f;
    m_Other->SetComputerControlled(true);
    const int label = m_Player->GetLabelNumber();
    ASSERT_GE(label, 0);
    ASSERT_LT(label, 8);
    // Eight records, all calm but the one at player 0's label: a temper of 1.5 can come only from
    // that index, as any other gives 0.5.
    m_Comm.m_Roster.assign(8, &calm);
    m_Comm.m_Roster[label] = &hot;
    EXPECT_TRUE(m_Comm.HasPlayer(0));
    // Slot 2 is in range but empty, and 7 is out of range; both count as no player.
    EXPECT_FALSE(m_Comm.HasPlayer(2));
    EXPECT_FALSE(m_Comm.HasPlayer(7));
    EXPECT_FALSE(m_Comm.IsPlayerComputer(0));
    EXPECT_TRUE(m_Comm.IsPlayerComputer(1));
    EXPECT_FALSE(m_Comm.IsPlayerComputer(3));
    EXPECT_FLOAT_EQ(m_Comm.GetPlayerTemper(0), 1.5f);
    EXPECT_FLOAT_EQ(m_Comm.GetPlayerTemper(3), 1.0f) << "no player: temper 1";
}

TEST_F(AppCommentary, ACommentatorOnTheHostSpeaksTheCourtsPhrase)
{
    // One phrase at the end of a point for court 2 only, one recording.
    CDemoPhrase phrase{"court2", static_cast<uint16_t>(16 * 3), 2, 0, 0, 0};
    const std::vector<uint8_t> records = DemoPhraseRecords({phrase});
    // The single list holds recording 0, so a spoken phrase shows up as {0} in m_Spoken.
    const std::vector<uint8_t> lists = DemoPhraseLists({{0}});
    m_Match.SetGameOnscreen(true);
    for (const char *court : {"BRAZIL", "JAPAN"}) {
        SCOPED_TRACE(court);
        // A new commentator for each court, so no phrase chosen for BRAZIL is left over for JAPAN.
        CCommentator commentator;
        commentator.SetHost(&m_Comm);
        ASSERT_TRUE(commentator.SetData(records.data(), records.size(), lists.data(), lists.size()));
        m_Comm.m_Texts["COURTNAME"] = court;
        m_Comm.m_Spoken.clear();
        commentator.OnEvent(5, 0);
        // One event in three is skipped: seeds until one goes through.
        for (unsigned seed = 100; seed < 150; seed++) {
            GameSrand(seed);
            commentator.OnEvent(2, 0);
            // -1 marks an empty phrase slot; a phrase in either slot ends the search, which
            // otherwise stops after 50 seeds.
            if (commentator.GetPhrase(0) != -1 || commentator.GetPhrase(1) != -1)
                break;
        }
        commentator.ChooseSplitScreenScene();
        commentator.ProcessReaction(1.0f);
        // JAPAN is court 2 in the table, the phrase's court, and gives exactly one stream; BRAZIL
        // gives none.
        EXPECT_EQ(m_Comm.m_Spoken, std::strcmp(court, "JAPAN") == 0 ? std::vector<int>{0} : std::vector<int>{});
        commentator.SetHost(nullptr);
    }
}

TEST(AppCommentaryFrame, CountsEveryFrameForTheSoundAndTheServeMeter)
{
    CTennisAppOverlayHost overlay;
    // The counter belongs to the whole process and may have run already, so the test checks the
    // growth and not the total.
    const unsigned int before = GetCommentaryFrameCount();
    CommentaryFrame(1.0f / 60.0f, false, false);
    // The second argument differs from the first call's, and the frame is counted all the same.
    CommentaryFrame(1.0f / 60.0f, true, false);
    EXPECT_EQ(GetCommentaryFrameCount(), before + 2);
    EXPECT_EQ(overlay.GetFrameCounter(), static_cast<int>(before + 2));
    EXPECT_EQ(overlay.GetMarkerClump(-1), nullptr);
    EXPECT_EQ(overlay.GetMarkerClump(4), nullptr);
}

} // namespace

namespace {

// The match's hooks reach the game's commentator.
TEST(AppCommentaryHooks, TheMatchsNoticesReachTheCommentator)
{
    FakeCommentatorHost host;
    host.m_Setup.m_GameMode = 3;
    host.m_Setup.m_ArcadeRound = 2;
    gc_Commentator.SetHost(&host);
    CTennisAppGameStateHost hooks(gc_GameState);
    // This comes first because it builds the match state; the notices then travel from the hooks
    // through gc_Commentator to the fake host.
    hooks.Commentary(COMMENT_START_OF_MATCH);
    EXPECT_NE(gc_Commentator.GetMatchFlags(), 0) << "the start of a match builds the match state";
    const int aces = gc_Commentator.GetAces(1);
    hooks.AceNotice(1);
    EXPECT_EQ(gc_Commentator.GetAces(1), aces + 1);
    hooks.RallyLengthNotice(15);
    EXPECT_EQ(host.m_Cheers, 1) << "fifteen returns: the crowd cheers";
    // The commentator is global and the host is local to this test, so it must be detached before
    // the host is destroyed.
    gc_Commentator.SetHost(nullptr);
}

} // namespace
