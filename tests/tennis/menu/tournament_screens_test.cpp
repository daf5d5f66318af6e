// The tournament's screens on small pages over a fake draw host and a fake
// application: the chooser's fund and surface texts, and a person who wins
// every match walked from the first round to the final, each match started
// on the tournament's court with the chosen player and recorded on the way
// back, the computer's matches played out around it.
#include "FakeTournamentHost.h"
#include "FakeWorldGroupHost.h"
#include "GameRand.h"
#include "MenuContainer.h"
#include "MenuTestFixture.h"
#include "Tournament.h"
#include "TournamentScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string Script()
{
    std::string script =
        "INT TOURNID\nINT TOURNPLAYER\nINT SAVERESULT\nINT GAMEMODE\nINT COURTID\nINT CAREERMENU\nINT MATCHNUM\n"
        "INT CONTINUE\nINT MENUON\nINT INITTOURN\nINT SETUPTOURNAMENT\nINT WHICHTEAMSERVING\nINT NEXTTEAMTOSERVE\n"
        "STRING COURTNAME\nSTRING COURTNAMES 16\n"
        "SET COURTNAMES[4] \"Arena4\"\nINT TOURNFUNDS 10\nSET TOURNFUNDS[4] 800000\n"
        "SDEFINE TOURNFUND \"Fund:\"\nSDEFINE TOURNSURFACE \"Surface:\"\nSDEFINE CSURFACE20 \"Grass\"\n"
        "SDEFINE CSURFACE23 \"Carpet\"\nSDEFINE TOURNNEXT \"Next\"\nSDEFINE TOURNOUT \"Out\"\nSDEFINE TOURNWON \"Won\"\n"
        "SDEFINE TOURNMONEY \"Money\"\nSDEFINE CROUND0 \"R1 \"\nSDEFINE CFINAL \"Final\"\n"
        "MENU CHOOSE\n OBJECT CUSTOMTOURNAMENTCHOOSER TC\n END\n OBJECT TEXT TOURNFUND\n END\n"
        " OBJECT TEXT TOURNSURFACE\n END\nEND\n"
        "MENU TDRAW\n OBJECT CUSTOMTOURNAMENTDRAW TD\n END\n OBJECT TEXT TOURNTITLE\n END\n OBJECT TEXT TOURNSTATUS\n END\n";
    for (int m = 1; m <= 31; m++)
        script += " OBJECT TEXT MATCH" + std::to_string(m) + "\n END\n";
    return script + "END\n";
}

// The draw's host as the application gives it: the career menu state is the
// menu variable CAREERMENU.
class MenuTournamentHost : public FakeTournamentHost {
public:
    void SetCareerMenuState(int state) override
    {
        FakeTournamentHost::SetCareerMenuState(state);
        gc_MenuScriptHandler.SetVariableInt("CAREERMENU", state);
    }
};

class TournamentScreensTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
        ResetTournamentScreens();
        m_Host.m_Fund = 800000;
        m_Host.m_Surfaces[4] = 1;
        gc_Tournament.SetHost(&m_Host);
        SetWorldGroupHost(&m_App);
        ASSERT_TRUE(Load(Script()));
        GameSrand(11);
    }
    void TearDown() override
    {
        SetWorldGroupHost(nullptr);
        gc_Tournament.SetHost(nullptr);
        ResetTournamentScreens();
        MenuTest::TearDown();
    }
    CMenuComponent *Find(const char *page, const char *name) { return m_Handler.FindPage(page)->FindObject(name); }
    std::string Text(const char *page, const char *name)
    {
        CMenuComponent *found = Find(page, name);
        return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
    }
    bool Called(const std::string &call) const
    {
        return std::find(m_App.m_Calls.begin(), m_App.m_Calls.end(), call) != m_App.m_Calls.end();
    }

    MenuTournamentHost m_Host;
    FakeWorldGroupHost m_App;
};

TEST_F(TournamentScreensTest, TheChooserNamesTheFundAndTheSurfaceOfTheTournament)
{
    m_Handler.SetVariableInt("TOURNID", 4);
    Find("CHOOSE", "TC")->OnCall(0);
    EXPECT_EQ(Text("CHOOSE", "TOURNFUND"), "Fund: $800000");
    EXPECT_EQ(Text("CHOOSE", "TOURNSURFACE"), "Surface: Grass");
    m_Host.m_Surfaces[4] = 8;
    Find("CHOOSE", "TC")->OnCall(0);
    EXPECT_EQ(Text("CHOOSE", "TOURNSURFACE"), "Surface: Carpet");
    m_Handler.SetVariableInt("TOURNID", 10); // no such tournament: nothing changes
    Find("CHOOSE", "TC")->OnCall(1);
    EXPECT_FALSE(IsTournamentStarted());
}

TEST_F(TournamentScreensTest, APersonWhoWinsEveryMatchGoesFromTheFirstRoundToTheFinal)
{
    m_Handler.SetVariableInt("TOURNID", 4);
    m_Handler.SetVariableInt("TOURNPLAYER", 5);
    Find("CHOOSE", "TC")->OnCall(1);
    ASSERT_TRUE(IsTournamentStarted());
    EXPECT_EQ(gc_Tournament.GetPersonPlayer(), 5);
    CMenuComponent *draw = Find("TDRAW", "TD");
    draw->OnCall(0);
    EXPECT_EQ(Text("TDRAW", "TOURNTITLE"), "OPEN: R1 ");
    int played = 0;
    m_Host.m_WinningTeam = 0;
    while (gc_Tournament.IsPersonToPlay()) {
        const int match = gc_Tournament.GetTournamentMatchNumber();
        EXPECT_EQ(Text("TDRAW", "TOURNSTATUS").rfind("Next  Money $", 0), 0u) << "match " << match;
        for (int m = 0; m < 31; m++) {
            char name[16];
            snprintf(name, sizeof name, "MATCH%d", m + 1);
            EXPECT_EQ((Find("TDRAW", name)->GetFlags() & MENU_FLAG_HIGHLIGHTED) != 0, m == match) << name;
        }
        // Every earlier match is decided; the person's opponent is a computer player.
        for (int m = 0; m < match; m++) {
            const uint8_t *before = gc_Tournament.GetMatchRecord(m);
            EXPECT_TRUE(((before[0] | before[2]) & DRAW_WINNER) != 0) << "match " << m;
        }
        const uint8_t *record = gc_Tournament.GetMatchRecord(match);
        const int person = record[0] & DRAW_COMPUTER ? 1 : 0;
        const int opponent = gc_Tournament.RosterOf(record[2 * (1 - person)] & DRAW_INDEX);
        m_App.m_Calls.clear();
        draw->OnCall(1);
        EXPECT_EQ(Int("GAMEMODE"), 4);
        EXPECT_EQ(Int("COURTID"), 4);
        // One team serves first, the other receives.
        EXPECT_EQ(Int("WHICHTEAMSERVING") + Int("NEXTTEAMTOSERVE"), 1);
        EXPECT_EQ(m_Handler.GetVariableStringBuffer("COURTNAME"), std::string("Arena4"));
        EXPECT_TRUE(Called("model 0 5")) << "the person plays as the chosen player";
        EXPECT_TRUE(Called("model 1 " + std::to_string(opponent)));
        EXPECT_NE(opponent, 5);
        EXPECT_EQ(m_Host.m_CareerState, 1);
        draw->OnCall(0); // back from the court
        EXPECT_EQ(m_Host.m_CareerState, 0);
        EXPECT_TRUE(record[2 * person] & DRAW_WINNER) << "match " << match;
        ASSERT_LT(++played, 6);
    }
    EXPECT_EQ(played, 5);
    EXPECT_TRUE(gc_Tournament.IsFinished());
    EXPECT_EQ(gc_Tournament.GetState().m_MatchesPlayed, 5);
    EXPECT_EQ(gc_Tournament.GetState().m_TotalWinnings[TOURNAMENT_HUMAN], 400000);
    EXPECT_EQ(Text("TDRAW", "TOURNTITLE"), "OPEN: Final");
    EXPECT_EQ(Text("TDRAW", "TOURNSTATUS"), "Won  Money $400000");
    // Nothing is left to play: the draw's Play goes to the main menu and starts no match.
    m_App.m_Calls.clear();
    draw->OnCall(1);
    EXPECT_TRUE(m_App.m_Calls.empty());
}

} // namespace
