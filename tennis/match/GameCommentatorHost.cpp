// The commentator's situation read from the match state, its score and teams,
// and the match ball.
#include "GameCommentatorHost.h"

#include "Ball.h"
#include "GameState.h"

// Each query reads the match state afresh and nothing is cached between calls, so an answer is as
// current as the state and the ball at that moment. The situation is gathered into one struct
// returned by value, with the ball's part filled only while a ball is set. The state is held by
// reference and must outlive this object.
CGameCommentatorHost::CGameCommentatorHost(CGameState &state) : m_State(state) {}

SCommentMatchSetup CGameCommentatorHost::GetMatchSetup()
{
    SCommentMatchSetup setup;
    setup.m_Singles = m_State.IsSingles();
    setup.m_GameMode = m_State.GetGameMode();
    return setup;
}

SCommentSituation CGameCommentatorHost::GetSituation()
{
    const CMatchScore &score = m_State.GetScore();
    SCommentSituation s;
    for (int t = 0; t < 2; t++) {
        s.m_Team[t].m_SetsWon = score.CountSetsWon(t);
        // The set argument -1 stands for the current set here, while the sets won come from their
        // own count.
        s.m_Team[t].m_Games = score.GetGamesInSet(t, -1);
        s.m_Team[t].m_Points = score.GetPointsValue(t);
        s.m_Team[t].m_LastShotSpeed = m_State.GetTeam(t)->GetLastShotSpeed();
    }
    s.m_CurrentSet = score.GetCurrentSet();
    s.m_GameHadDeuce = score.GetDeuceCount() > 0;
    s.m_ServingTeam = score.GetServingTeam();
    s.m_RallyCount = m_State.GetRallyCount();
    s.m_LineDistance = m_State.GetLineDistanceAbs();
    s.m_LastHitterTeam = m_State.GetTeamOfPlayerNumber(m_State.GetLastHitter());
    // With no ball set, the hitter's team and the line call are not assigned here; a reader must
    // not take them as news of a shot.
    if (m_Ball != nullptr) {
        s.m_HitterTeam = m_State.GetTeamOfPlayerNumber(m_Ball->GetHitter());
        s.m_BallIn = m_Ball->GetBallIn() > 0;
    }
    return s;
}

bool CGameCommentatorHost::IsSingles() { return m_State.IsSingles(); }
bool CGameCommentatorHost::IsGameOnscreen() { return m_State.IsGameOnscreen(); }
bool CGameCommentatorHost::IsMatchOver() { return m_State.GetScore().IsMatchOver(); }
int CGameCommentatorHost::GetEndOfMatchScene() { return m_State.GetEndOfMatchScene(); }

// Player numbers 0 to 3 are the match's players by number.
bool CGameCommentatorHost::HasPlayer(int player)
{
    return player >= 0 && player <= 3 && m_State.GetTeamOfPlayerNumber(player) >= 0;
}

bool CGameCommentatorHost::IsPlayerComputer(int player)
{
    // The range test comes first, so a number outside 0 to 3 ends as team -1 and returns false
    // without a lookup.
    const int team = player >= 0 && player <= 3 ? m_State.GetTeamOfPlayerNumber(player) : -1;
    if (team < 0)
        return false;
    // A player's number is not his index in the team, so both places are searched and an empty one
    // is passed over.
    for (int i = 0; i < 2; i++) {
        const CTeamPlayer *p = m_State.GetPlayer(team, i);
        if (p != nullptr && p->GetPlayerNumber() == player)
            return p->IsComputer();
    }
    return false;
}

float CGameCommentatorHost::GetPlayerTemper(int) { return 1.0f; }
void CGameCommentatorHost::CrowdCheer() { m_State.CrowdCheer(0); }
