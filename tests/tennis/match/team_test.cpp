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
    // The refused player must not be left pointing at a team that does not hold him.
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
    // The outsider has no partner here, so nobody gets leave; asking for Ann then gives it to slot
    // 1, her partner.
    team.AllowPartnerToHit(&outsider);
    EXPECT_FALSE(team.MayHit(0) || team.MayHit(1));
    team.AllowPartnerToHit(&a);
    EXPECT_TRUE(team.MayHit(1));
    EXPECT_FALSE(team.HasComputerPlayer());
    // The flag is set after the player joined, so the team has to ask its players at the time of
    // the call instead of remembering the answer from AddPlayer.
    b.m_Computer = true;
    EXPECT_TRUE(team.HasComputerPlayer());
}

TEST(Team, NextServerStaysInSinglesAndAlternatesInDoubles)
{
    const struct {
        int players;
        // Expected index after each NextServer call, starting from 0: a single player stays at 0,
        // a pair goes 1, 0, 1.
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
    // The draw may fall either way, so the test reads player a's side after the first call and
    // derives the expectations from it, over several seeds.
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
            // The receiver is the player whose own side is the one served to. If a drew side 1 and
            // the serve goes to side 1, a gets "receive 1" and b gets "net 0"; for side 0 they
            // swap.
            FakeTeamPlayer &receiver = sideOfA == side ? a : b;
            FakeTeamPlayer &partner = sideOfA == side ? b : a;
            EXPECT_EQ(team.GetReceiver(), &receiver);
            EXPECT_EQ(receiver.m_Calls, Calls{"receive " + std::to_string(side)});
            EXPECT_EQ(partner.m_Calls, Calls{"net " + std::to_string(1 - side)});
        }
        // Five calls with changing sides must not have drawn again.
        EXPECT_EQ(a.m_ReceivingSide, sideOfA);
    }
}

TEST(Team, ServeReadiesTheServerAndSendsThePartnerToTheNet)
{
    CTeam team;
    FakeTeamPlayer a(0), b(1);
    team.AddPlayer(&a);
    team.AddPlayer(&b);
    // Moves the serve from slot 0 to slot 1, so b is the server and a the partner sent to the net
    // on the other side, 1 - 1 = 0.
    team.NextServer();
    team.GetReadyToServe(1);
    EXPECT_EQ(b.m_Calls, Calls{"ready serve 1"});
    EXPECT_EQ(a.m_Calls, Calls{"net 0"});
    a.m_Calls.clear(), b.m_Calls.clear();
    team.Serve();
    EXPECT_EQ(b.m_Calls, Calls{"serve"});
    EXPECT_EQ(a.m_Calls, Calls{"rally"});
    // No side stays no side; a plain 1 - side would give 2 here.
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
    // The lists are compared whole, so their order counts and a further call would fail. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(a.m_Calls, (Calls{"end 1", "quiet end 0"}));
    EXPECT_EQ(b.m_Calls, (Calls{"end 1", "quiet end 0"}));
    EXPECT_EQ(team.GetCourtEnd(), 0);
    team.Reset();
    // Reset has to go to -1, since 0 is a real end and was the team's end just before.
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
    // The name changes after the player joined and the next GetTeamName must show it. The joined
    // text is longer than the buffer, so it is cut to leave one place for the terminating zero.
    a.m_Name = std::string(300, 'a');
    EXPECT_EQ(std::string(team.GetTeamName()).size(), static_cast<size_t>(TEAM_NAME_SIZE - 1));
}

} // namespace

namespace {

// A ball coming straight down the court along x = lineX toward the team at
// positive z, its flight ending at endZ.
SHitterBall Incoming(float lineX, float endZ, int shotType = 0)
{
    SHitterBall ball;
    ball.m_TowardTeam = true;
    ball.m_ShotType = shotType;
    ball.m_X = lineX;
    // From z -5 at speed 20 the ball is level with a player at z 3 after 8 / 20 = 0.4 and with one
    // at z 11 after 16 / 20 = 0.8.
    ball.m_Z = -5.0f;
    ball.m_VZ = 20.0f;
    ball.m_EndZ = endZ;
    return ball;
}

// One situation and its expected outcome: who is a computer player, the ball's line, end and shot
// type, then who gets leave to hit and whether the deeper player is sent running.
struct HitterRow {
    const char *name;
    bool computer0, computer1;
    float lineX, endZ;
    int shotType;
    bool may0, may1;
    bool deeperRuns;
};

// Player 0 at the net (x 0, z 3), player 1 deep (x 0.5, z 11).
TEST(TeamHitter, WhoMayGoForTheBall)
{
    // Sideways distances are measured from x 0 for the net player and x 0.5 for the deeper one: a
    // line at 2.5 passes them at 2.5 and 2.0, a line at -1.0 at 1.0 and 1.5. Rows two and three
    // differ only in endZ, 13 against 10, on either side of the deeper player's z 11.
    const HitterRow rows[] = {
        {"1.5 m beside the net player", true, true, 1.5f, 14.0f, 0, true, false, false},
        {"2.5 m beside the net player, 2 m beside the deeper, flight ends behind him", true, true, 2.5f, 13.0f, 0, false, true, false},
        {"same, but the flight ends before the deeper player", true, true, 2.5f, 10.0f, 0, true, true, true},
        {"a serve goes to the receiver only, though the other is nearer", true, true, 0.0f, 8.0f, 2, false, true, false},
        {"two humans both may", false, false, 9.0f, 14.0f, 0, true, true, false},
        {"human at the net, computer behind, near the human", false, true, 1.0f, 14.0f, 0, true, false, false},
        {"human at the net, computer behind, wide of the human", false, true, 3.0f, 14.0f, 0, true, true, false},
        {"human deep, computer at the net, close to the computer", true, false, -1.0f, 14.0f, 0, true, true, false},
        {"human deep, computer at the net, far from both", true, false, 5.0f, 14.0f, 0, false, true, false},
    };
    for (const HitterRow &row : rows) {
        SCOPED_TRACE(row.name);
        CTeam team;
        FakeTeamPlayer net(0, "Net", row.computer0), deep(1, "Deep", row.computer1);
        net.m_Position = {0.0f, 0.0f, 3.0f};
        deep.m_Position = {0.5f, 0.0f, 11.0f};
        team.AddPlayer(&net);
        team.AddPlayer(&deep);
        // Setting the sides by hand takes the place of the random draw, so the serve row has the
        // same receiver on every run.
        net.m_ReceivingSide = 0, deep.m_ReceivingSide = 1;
        team.GetReadyToReceive(1, false); // the receiver is the deep player
        // Drops the calls made while getting ready to receive, so what is recorded from here on
        // comes from DecideHitter.
        net.m_Calls.clear(), deep.m_Calls.clear();
        const SHitterBall ball = Incoming(row.lineX, row.endZ, row.shotType);
        team.DecideHitter(&ball);
        EXPECT_EQ(team.MayHit(0), row.may0);
        EXPECT_EQ(team.MayHit(1), row.may1);
        // The empty check must come first, as back() on an empty vector is undefined. rfind with
        // position 0 tests only how the call begins, so the place he runs to is not compared.
        EXPECT_EQ(!deep.m_Calls.empty() && deep.m_Calls.back().rfind("run ", 0) == 0, row.deeperRuns);
    }
}

TEST(TeamHitter, NoBallOrABallGoingAwayLetsNobodyHit)
{
    CTeam team;
    FakeTeamPlayer a(0, "A", true);
    team.AddPlayer(&a);
    SHitterBall ball = Incoming(0.0f, 10.0f);
    team.DecideHitter(&ball);
    // Leave has to be granted first, or the refusal below would prove nothing.
    EXPECT_TRUE(team.MayHit(0));
    ball.m_TowardTeam = false;
    team.DecideHitter(&ball);
    EXPECT_FALSE(team.MayHit(0));
    // The ball going away has just taken the leave back, so it is given again by hand; otherwise
    // the last check would pass even if a null ball changed nothing.
    team.SetMayHit(0, true);
    team.DecideHitter(nullptr);
    EXPECT_FALSE(team.MayHit(0));
}

} // namespace
