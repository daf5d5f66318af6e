// Teams: players and their slots, serve and receive order, readiness of the
// server's and receiver's partners, and the names shown for the team.
#include "FakeTeamPlayer.h"
#include "Team.h"

#include "GameRand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

TEST(Team, AThirdPlayerIsIgnoredAndLookupsKnowOnlyMembers)
{
    CTeam team;
    FakeTeamPlayer a(0, "Ann"), b(1, "Ada"), c(2, "Cy"), outsider(3, "Out");
    team.AddPlayer(&a);
    team.AddPlayer(&b);
    team.AddPlayer(&c);
    EXPECT_EQ(team.GetPlayerCount(), 2);
    EXPECT_EQ(c.m_Team, nullptr);
    EXPECT_EQ(a.m_Team, &team);
    EXPECT_EQ(team.GetPlayer(2), nullptr);
    EXPECT_EQ(team.GetPlayer(-1), nullptr);
    EXPECT_EQ(team.GetPartner(&a), &b);
    EXPECT_EQ(team.GetPartner(&outsider), nullptr);
    EXPECT_EQ(team.GetPartner(nullptr), nullptr);
    EXPECT_TRUE(team.HasPlayerNumber(1));
    EXPECT_FALSE(team.HasPlayerNumber(-1)); // no hitter is in no team
    EXPECT_FALSE(team.HasPlayerNumber(3));
    team.AllowPartnerToHit(&outsider);
    EXPECT_FALSE(team.MayHit(0) || team.MayHit(1));
    team.AllowPartnerToHit(&a);
    EXPECT_TRUE(team.MayHit(1));
    EXPECT_FALSE(team.HasComputerPlayer());
    b.m_Computer = true;
    EXPECT_TRUE(team.HasComputerPlayer());
}

TEST(Team, NextServerStaysInSinglesAndAlternatesInDoubles)
{
    const struct {
        int players;
        std::vector<int> order;
    } rows[] = {{1, {0, 0, 0}}, {2, {1, 0, 1}}};
    for (const auto &row : rows) {
        CTeam team;
        FakeTeamPlayer a(0), b(1);
        team.AddPlayer(&a);
        if (row.players == 2)
            team.AddPlayer(&b);
        EXPECT_EQ(team.GetServerIndex(), 0);
        for (int expected : row.order) {
            team.NextServer();
            EXPECT_EQ(team.GetServerIndex(), expected) << row.players;
        }
    }
}

TEST(Team, ReceivingSidesAreDrawnOncePerPairAndKept)
{
    for (unsigned int seed = 1; seed <= 8; seed++) {
        GameSrand(seed);
        CTeam team;
        FakeTeamPlayer a(0), b(1);
        team.AddPlayer(&a);
        team.AddPlayer(&b);
        team.GetReadyToReceive(0, false);
        const int sideOfA = a.m_ReceivingSide;
        ASSERT_TRUE(sideOfA == 0 || sideOfA == 1);
        EXPECT_EQ(b.m_ReceivingSide, 1 - sideOfA);
        for (int side : {1, 0, 1, 0}) {
            a.m_Calls.clear(), b.m_Calls.clear();
            team.GetReadyToReceive(side, false);
            FakeTeamPlayer &receiver = sideOfA == side ? a : b;
            FakeTeamPlayer &partner = sideOfA == side ? b : a;
            EXPECT_EQ(team.GetReceiver(), &receiver);
            EXPECT_EQ(receiver.m_Calls, Calls{"receive " + std::to_string(side)});
            EXPECT_EQ(partner.m_Calls, Calls{"net " + std::to_string(1 - side)});
        }
        EXPECT_EQ(a.m_ReceivingSide, sideOfA);
    }
}

TEST(Team, ServeReadiesTheServerAndSendsThePartnerToTheNet)
{
    CTeam team;
    FakeTeamPlayer a(0), b(1);
    team.AddPlayer(&a);
    team.AddPlayer(&b);
    team.NextServer();
    team.GetReadyToServe(1);
    EXPECT_EQ(b.m_Calls, Calls{"ready serve 1"});
    EXPECT_EQ(a.m_Calls, Calls{"net 0"});
    a.m_Calls.clear(), b.m_Calls.clear();
    team.Serve();
    EXPECT_EQ(b.m_Calls, Calls{"serve"});
    EXPECT_EQ(a.m_Calls, Calls{"rally"});
    EXPECT_EQ(CTeam::OppositeSide(-1), -1);
    // Practice: only the first player receives.
    CTeam alone;
    FakeTeamPlayer p(0);
    alone.AddPlayer(&p);
    alone.GetReadyToReceive(1, true);
    EXPECT_EQ(p.m_Calls, Calls{"receive 1"});
    // An empty team does nothing.
    CTeam empty;
    empty.GetReadyToServe(0);
    empty.GetReadyToReceive(0, false);
    empty.Serve();
    EXPECT_STREQ(empty.GetTeamName(), "");
}

TEST(Team, EndsReachEveryPlayerAndResetForgetsThem)
{
    CTeam team;
    FakeTeamPlayer a(0), b(1);
    team.AddPlayer(&a);
    team.AddPlayer(&b);
    team.SetCourtEnd(1);
    team.SetCourtEndQuietly(0);
    EXPECT_EQ(a.m_Calls, (Calls{"end 1", "quiet end 0"}));
    EXPECT_EQ(b.m_Calls, (Calls{"end 1", "quiet end 0"}));
    EXPECT_EQ(team.GetCourtEnd(), 0);
    team.Reset();
    EXPECT_EQ(team.GetCourtEnd(), -1);
    EXPECT_EQ(team.GetPlayerCount(), 0);
    EXPECT_EQ(team.GetServer(), nullptr);
}

TEST(Team, NamesAreJoinedAndBounded)
{
    CTeam team;
    FakeTeamPlayer a(0, "Ann"), b(1, "Ada");
    b.m_Label = "COM1";
    team.AddPlayer(&a);
    EXPECT_STREQ(team.GetTeamName(), "Ann");
    team.AddPlayer(&b);
    EXPECT_STREQ(team.GetTeamName(), "Ann / Ada");
    EXPECT_STREQ(team.GetControllerLabel(), "1P & COM1");
    a.m_Name = std::string(300, 'a');
    EXPECT_EQ(std::string(team.GetTeamName()).size(), static_cast<size_t>(TEAM_NAME_SIZE - 1));
}

} // namespace
