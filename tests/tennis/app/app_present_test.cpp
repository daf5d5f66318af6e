// The application's presentation of a match: the match event recorder
// filling the overlay's call-out slots and keeping the game state's counters,
// the overlay reading the real game state, the player slots and the
// difficulty factor, and the replay and split-screen entry points.
#include "AppFixture.h"

#include "FakeTeamPlayer.h"
#include "GameSavesHost.h"
#include "MenuDefine.h"
#include "ScoreboardHost.h"
#include "SoundManager.h"
#include "TennisAppMatchHosts.h"
#include "TennisAppPresent.h"
#include "WorldGroupHost.h"
#include "WorldGroupTournament.h"

#include <cmath>

namespace {

class AppPresentTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gc_GameState.ResetTeams();
        gc_GameState.GetScore().SetDeuceCount(0);
        for (int team = 0; team < 2; team++) {
            CTeam *t = gc_GameState.GetTeam(team);
            t->SetAdvantageCount(0);
            t->SetBreakPointCount(0);
            t->SetSetPointCount(0);
            t->SetMatchPointCount(0);
        }
    }
    void TearDown() override
    {
        gc_GameState.ResetTeams();
        gc_GameState.GetScore().SetDeuceCount(0);
        AppTest::TearDown();
    }

    CHud &Hud() { return m_App->Present().Hud(); }
    CHudCallout &Slot(int i) { return Hud().GetCallout(i); }
    const CMatchEventCounts &Counts() { return m_App->Present().Counts(); }
    static CTeam &Team(int i) { return *gc_GameState.GetTeam(i); }
};

TEST_F(AppPresentTest, TheSecondEventOfAFrameIsTheOneShown)
{
    m_App->RecordMatchEvent(0, hudOUT, 0, 0.0f, 0, 400, 1.5f);
    m_App->RecordMatchEvent(1, hudNET, 0, 0.25f, 0, 300, 2.0f);
    const CHudCallout &s = Slot(0);
    EXPECT_TRUE(s.m_Active);
    EXPECT_EQ(1, s.m_Team);
    EXPECT_EQ(hudNET, s.m_Code);
    EXPECT_FLOAT_EQ(0.25f, s.m_Delay);
    EXPECT_FLOAT_EQ(300.0f * 0.875f, s.m_Y);
    EXPECT_FLOAT_EQ(2.0f, s.m_Hold);
    EXPECT_FLOAT_EQ(0.05f, s.m_Alpha);
    EXPECT_FLOAT_EQ(0.0f, s.m_ShownTime);
    EXPECT_FALSE(Slot(1).m_Active);
}

TEST_F(AppPresentTest, ChangeOfEndsBesideACallout)
{
    m_App->RecordMatchEvent(0, hudGAME, 0, 0.0f, 0, 440, 1.5f);
    Hud().Update(0.5f);  // the call-out is showing
    m_App->RecordMatchEvent(1, hudCHANGEENDS, 7, 0.5f, hudSETPOINT, 200, 1.5f);
    EXPECT_TRUE(Slot(0).m_Active);
    EXPECT_EQ(hudGAME, Slot(0).m_Code);
    EXPECT_GT(Slot(0).m_Alpha, 0.05f);
    const CHudCallout &notice = Slot(1);
    EXPECT_TRUE(notice.m_Active);
    EXPECT_EQ(hudCHANGEENDS, notice.m_Code);
    EXPECT_FLOAT_EQ(140.0f, notice.m_Y);
    EXPECT_FLOAT_EQ(1.5f * 1.2f, notice.m_Hold);
    EXPECT_FLOAT_EQ(0.5f, notice.m_Delay);
    EXPECT_FLOAT_EQ(0.05f, notice.m_Alpha);
    // Neither the team nor the other codes of the notice are written, and no
    // counter moves.
    EXPECT_EQ(0, notice.m_Team);
    EXPECT_EQ(0, notice.m_SecondCode);
    EXPECT_EQ(0, Team(0).GetSetPointCount() + Team(1).GetSetPointCount());
}

TEST_F(AppPresentTest, DefaultPlaceDependsOnTheDelay)
{
    struct Case {
        float delay;
        int y;
        float expected;
    } cases[] = {{0.0f, -1, 236.25f}, {0.5f, -1, 297.5f}, {0.5f, 0, 0.0f}, {0.0f, 400, 350.0f}};
    for (const Case &c : cases) {
        m_App->RecordMatchEvent(0, hudFAULT, 0, c.delay, 0, c.y, 1.5f);
        EXPECT_FLOAT_EQ(c.expected, Slot(0).m_Y) << "delay " << c.delay << " y " << c.y;
    }
}

TEST_F(AppPresentTest, SetPointPostedForTeam0CountsForTeam1)
{
    Team(1).SetSetPointCount(2);
    m_App->RecordMatchEvent(0, hudSETPOINT, 0, 0.0f, hudSETPOINT, 0, 1.5f);
    EXPECT_EQ(3, Team(1).GetSetPointCount());
    EXPECT_EQ(0, Team(0).GetSetPointCount());
    EXPECT_EQ(3, Counts().m_SetPoints);
    EXPECT_EQ(hudSETPOINT, Slot(0).m_PointCode);
}

// The other team is 1 - team: a poster's team outside 0 and 1 would name no
// team at all, so it is taken as team 0 (traced) rather than read through.
TEST_F(AppPresentTest, TeamOutsideTheTwoIsTakenAsTeam0)
{
    m_App->RecordMatchEvent(2, hudADVANTAGE, 0, 0.0f, hudBREAKPOINT, 0, 1.5f);
    EXPECT_EQ(0, Slot(0).m_Team);
    EXPECT_EQ(1, Team(0).GetAdvantageCount());
    EXPECT_EQ(1, Team(1).GetBreakPointCount());
    EXPECT_TRUE(Contains("RecordMatchEvent: team 2 taken as team 0\n"));
}

// The score's own call-outs reach the overlay through the application's
// match host: at two games all (two games a set) the tie-break's call-out and
// the change of ends that comes with it, as the notice.
TEST_F(AppPresentTest, TieBreakCalloutsOfTheScoreReachTheOverlay)
{
    CGameState state;
    CTennisAppGameStateHost host(state);
    state.SetHost(&host);
    state.SetGameMode(2);
    state.SetGamesPerSet(2, false);
    state.SetSetsPerMatch(3, false);
    state.SetTieBreak(true, false);
    state.NewMatch();
    state.Start();
    for (int game = 0; game < 4; game++)
        for (int point = 0; point < 4; point++)
            state.TeamWonPoint(game % 2);
    ASSERT_TRUE(state.GetScore().IsTieBreak());
    EXPECT_EQ(hudTIEBREAK, Slot(0).m_Code);
    EXPECT_FLOAT_EQ(300.0f * 0.875f, Slot(0).m_Y);
    EXPECT_TRUE(Slot(1).m_Active);
    EXPECT_EQ(hudCHANGEENDS, Slot(1).m_Code);
    EXPECT_FLOAT_EQ(140.0f, Slot(1).m_Y);
    state.SetHost(nullptr);
}

TEST_F(AppPresentTest, ThreeDeucesInAGame)
{
    for (int i = 0; i < 3; i++)
        m_App->RecordMatchEvent(i % 2, hudDEUCE, 0, 0.0f, 0, 0, 1.5f);
    EXPECT_EQ(3, gc_GameState.GetScore().GetDeuceCount());
}

// The call-outs a game's scoring posts (team, code, second code, point code),
// and the counts afterwards.
struct PostedPoint {
    int team, code, second, pointCode;
    int advantages, breakPoints, setPoints, matchPoints;  // shown counts
    int team0Adv, team1Adv, team0Break, team1Break;         // the teams' counters
};

TEST_F(AppPresentTest, AdvantageAndBreakPointCountsFollowTheScript)
{
    // Team 0 serves. Deuce, advantage server, deuce, advantage receiver (a
    // break point), deuce, advantage receiver again, then events whose stake
    // falls to the other team (the code below the second code) and to the
    // named team (above it).
    const PostedPoint script[] = {
        {0, hudDEUCE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, hudADVANTAGE, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
        {0, hudDEUCE, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
        {1, hudADVANTAGE, 1, hudBREAKPOINT, 1, 1, 0, 0, 1, 1, 1, 0},
        {0, hudDEUCE, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0},
        {1, hudADVANTAGE, 1, hudBREAKPOINT, 2, 2, 0, 0, 1, 2, 2, 0},
        {1, hudSETPOINT, 1, hudSETPOINT, 2, 2, 1, 0, 1, 2, 2, 0},
        {0, hudGAME, hudADVANTAGE, hudBREAKPOINT, 3, 1, 1, 0, 1, 3, 2, 1},
        {1, hudMATCHPOINT, -20, hudMATCHPOINT, 3, 1, 1, 1, 1, 3, 2, 1},
    };
    int step = 0;
    for (const PostedPoint &p : script) {
        m_App->RecordMatchEvent(p.team, p.code, p.second, 0.0f, p.pointCode, 0, 1.5f);
        SCOPED_TRACE("step " + std::to_string(step++));
        EXPECT_EQ(p.advantages, Counts().m_Advantages);
        EXPECT_EQ(p.breakPoints, Counts().m_BreakPoints);
        EXPECT_EQ(p.setPoints, Counts().m_SetPoints);
        EXPECT_EQ(p.matchPoints, Counts().m_MatchPoints);
        EXPECT_EQ(p.team0Adv, Team(0).GetAdvantageCount());
        EXPECT_EQ(p.team1Adv, Team(1).GetAdvantageCount());
        EXPECT_EQ(p.team0Break, Team(0).GetBreakPointCount());
        EXPECT_EQ(p.team1Break, Team(1).GetBreakPointCount());
    }
    // The last one: code -7 above its second code, so team 1's own counter.
    EXPECT_EQ(1, Team(1).GetMatchPointCount());
    EXPECT_EQ(3, gc_GameState.GetScore().GetDeuceCount());
}

TEST_F(AppPresentTest, OverlayComposesFromTheGameStateAndItsPlayers)
{
    FakeTeamPlayer ann(0, "Ann Abel"), cid(1, "Cid Cole");
    ann.m_Label = "1P";
    cid.m_Label = "COM1";
    gc_GameState.SetSingles(true);
    gc_GameState.SetTeamPlayer(0, &ann);
    gc_GameState.SetTeamPlayer(1, &cid);
    CreateDefine("sDEUCE", 0)->SetText("DEUCE");
    CreateDefine("sADVANTAGE", 0)->SetText("ADVANTAGE");
    CreateDefine("sSETPOINT", 0)->SetText("SET POINT");

    m_App->RecordMatchEvent(0, hudDEUCE, 0, 0.0f, 0, 0, 1.5f);
    EXPECT_EQ("DEUCE", Hud().ComposeCalloutText(Slot(0)));
    m_App->RecordMatchEvent(1, hudDEUCE, 0, 0.0f, 0, 0, 1.5f);
    EXPECT_EQ("DEUCE 2", Hud().ComposeCalloutText(Slot(0)));
    m_App->RecordMatchEvent(1, hudADVANTAGE, 0, 0.0f, 0, 0, 1.5f);
    EXPECT_EQ("ADVANTAGE COM1 - Cid Cole", Hud().ComposeCalloutText(Slot(0)));
    m_App->RecordMatchEvent(1, hudADVANTAGE, 0, 0.0f, 0, 0, 1.5f);
    EXPECT_EQ("ADVANTAGE 2 COM1 - Cid Cole", Hud().ComposeCalloutText(Slot(0)));
    // A set point for team 0 posted at 40-30 (its own code above the second).
    m_App->RecordMatchEvent(0, hudSETPOINT, -20, 0.0f, hudSETPOINT, 0, 1.5f);
    EXPECT_EQ("SET POINT 1P - Ann Abel", Hud().ComposeCalloutText(Slot(0)));

    // A torn-down match leaves no call-out.
    m_App->ClearCallouts();
    EXPECT_FALSE(Slot(0).m_Active);
    EXPECT_FALSE(Slot(1).m_Active);
}

TEST_F(AppPresentTest, PlayerSlotsSetTheMatchTypeAndCheckTheRoster)
{
    EXPECT_TRUE(m_App->SetGamePlayers(0, 0, -1, 2, -1, -1, -1, -1) == false);
    EXPECT_FALSE(gc_GameState.IsSingles());
    EXPECT_TRUE(m_App->IsDoubles());
    EXPECT_TRUE(m_App->SetGamePlayers(0, 0, -1, 3, -1, -1, -1, -1));
    EXPECT_TRUE(gc_GameState.IsSingles());
    EXPECT_EQ(1, m_App->CountAssignedControllers());
    EXPECT_EQ(-1, m_App->GetControllerAssignment(4));
    // This application has no roster: every model index is refused.
    EXPECT_EQ(0, m_App->SetPlayerModel(0, 0));
    EXPECT_EQ(0, m_App->GetPlayerModel(0));
}

TEST_F(AppPresentTest, DifficultyFactorReadsTheGameStateAndTheArcadeRound)
{
    m_App->Initialize();  // the scripts' variables
    gc_GameState.SetDifficultyLevel(2, false);
    gc_GameState.SetSetsPerMatch(3, false);
    gc_GameState.SetGameMode(3);
    gc_MenuScriptHandler.SetVariableInt("ARCADEROUND", 4);
    // The second set: one set played.
    gc_GameState.GetScore().NewMatch();
    gc_GameState.GetScore().SkipSetForTeam(0);
    ASSERT_EQ(1, gc_GameState.GetScore().GetCurrentSet());
    EXPECT_NEAR(1.0f / 3.0f + 3.0f / 15.0f + 1.0f / 45.0f, m_App->GetDifficultyFactor(true), 1e-6f);
    gc_GameState.SetGameMode(2);
    gc_GameState.GetScore().NewMatch();
}

TEST_F(AppPresentTest, ReplayAndSplitScreenWithoutAMatch)
{
    // No match ball: the replay does not start and nothing is held.
    m_App->BeginReplay();
    EXPECT_FALSE(m_App->IsReplaying());
    EXPECT_FALSE(m_App->IsMatchHeld());
    // The split-screen scene starts and ends with no players present.
    m_App->InitSplitScreen(3.5f);
    EXPECT_TRUE(m_App->IsSplitScreen());
    m_App->EndSplitScreen();
    EXPECT_FALSE(m_App->IsSplitScreen());
}

// The hosts the application installs for the court, the cup and the saves,
// reached the way those layers reach them.
TEST_F(AppPresentTest, ScoreboardsReadTheMatchThroughTheApplication)
{
    IScoreboardHost *host = GetScoreboardHost();
    ASSERT_NE(nullptr, host);
    FakeTeamPlayer ann(0, "Ann Abel"), cid(1, "Cid Cole");
    gc_GameState.SetSingles(true);
    gc_GameState.SetTeamPlayer(0, &ann);
    gc_GameState.SetTeamPlayer(1, &cid);
    EXPECT_STREQ("Cid Cole", host->GetPlayerNameByIndex(1));
    EXPECT_STREQ("Ann Abel", host->GetPlayerNameByIndex(0));
    EXPECT_EQ(nullptr, host->GetPlayerName(1, 1, 2, 180));
    m_App->SetGamePlayers(0, 0, -1, 1, -1, 2, -1, 3);
    EXPECT_TRUE(host->IsDoubles());
    EXPECT_FALSE(host->IsSingles());
    gc_GameState.SetSingles(true);
}

TEST_F(AppPresentTest, CupReachesTheMatchRulesPlayersAndScore)
{
    IWorldGroupHost &cup = GetWorldGroupHost();
    m_App->Initialize();  // the scripts' variables
    cup.SetSetsPerMatch(5);
    cup.SetGamesPerSet(6);
    EXPECT_EQ(5, gc_GameState.GetSetsPerMatch());
    EXPECT_EQ(5, cup.GetSetsPerMatch());
    // A singles rubber: the person on pad 2 at position 0, a computer player opposite.
    const int players[4][2] = {{2, 0}, {-1, 3}, {-1, -1}, {-1, -1}};
    cup.SetGamePlayers(players);
    EXPECT_TRUE(gc_GameState.IsSingles());
    EXPECT_EQ(2, m_App->GetControllerAssignment(0));
    EXPECT_EQ(3, m_App->GetPlayerPosition(1));
    // No roster in this archive.
    SPlayerInfoView view{};
    EXPECT_FALSE(cup.GetPlayerInfo(0, &view));
    // The first set of the match just played, won 6-0 by team 1.
    gc_GameState.SetGameMode(5);
    gc_GameState.GetScore().NewMatch();
    gc_GameState.GetScore().SkipSetForTeam(1);
    int games0 = -1, games1 = -1;
    EXPECT_TRUE(cup.GetSetRecord(0, &games0, &games1));
    EXPECT_EQ(0, games0);
    EXPECT_EQ(6, games1);
    gc_GameState.SetGameMode(2);
    gc_GameState.GetScore().NewMatch();
}

TEST_F(AppPresentTest, SavesKeepTheSettingsAndTheCupRecord)
{
    CGameSavesHost &saves = GetGameSavesHost();
    saves.SetSfxVolume(77, false);
    EXPECT_EQ(77, gc_Sound.GetSfxVolume());
    saves.SetDifficultyLevel(3, false);
    EXPECT_EQ(3, gc_GameState.GetDifficultyLevel());

    ClearWorldGroupTournament();
    StartWorldGroupTournament(6);
    std::vector<unsigned char> record(TOURNAMENT_SAVE_SIZE), damaged;
    char name[64];
    saves.SaveWorldGroupTournament(name, sizeof name, record.data());
    EXPECT_NE('\0', name[0]);
    damaged = record;
    ClearWorldGroupTournament();
    EXPECT_TRUE(saves.LoadWorldGroupTournament(record.data()));
    EXPECT_EQ(6, GetWorldGroupTournament()->m_Country);
    // The person's country outside the sixteen: refused, the cup in play kept.
    damaged[0] = 40;
    EXPECT_FALSE(saves.LoadWorldGroupTournament(damaged.data()));
    EXPECT_EQ(6, GetWorldGroupTournament()->m_Country);
    ClearWorldGroupTournament();
}

} // namespace
