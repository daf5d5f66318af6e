// A team's players, ends, serve and receive. In doubles the receiving sides
// are drawn once per pair (from GameRand) and kept, so a serve to a side is
// always received by the player holding it. A player in neither team (or
// none, -1 as a hitter) is never treated as a member.
#include "Team.h"

#include "Ball.h"

#include "GameRand.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
// One buffer serves every team, so a second team's call overwrites the first one's text. Copy a
// name before asking for another; longer names are cut to the buffer size.
char gs_TeamName[TEAM_NAME_SIZE];
char gs_ControllerLabel[TEAM_NAME_SIZE];
} // namespace

CTeam::CTeam()
{
    Reset();
}

CTeam::~CTeam()
{
    // The team does not own its players; it only drops the pointers.
    m_Players[0] = m_Players[1] = nullptr;
}

void CTeam::Reset()
{
    m_Players[0] = m_Players[1] = nullptr;
    m_PlayerCount = 0;
    m_Opponent = nullptr;
    m_BallLaunched = false;
    m_ServerIndex = m_ReceiverIndex = 0;
    m_Ball = nullptr;
    // With no end set, BallComesToUs matches neither side and no ball counts as coming to this
    // team.
    m_CourtEnd = -1;
}

void CTeam::AddPlayer(CTeamPlayer *player)
{
    // A null player or one beyond the limit is ignored. The order of adding fixes the index that
    // the server, receiver and m_MayHit entries refer to.
    if (player == nullptr || m_PlayerCount >= TEAM_MAX_PLAYERS)
        return;
    m_Players[m_PlayerCount++] = player;
    player->SetTeam(this);
}

CTeamPlayer *CTeam::GetPlayer(int i) const
{
    return i >= 0 && i < m_PlayerCount ? m_Players[i] : nullptr;
}

int CTeam::IndexOf(const CTeamPlayer *player) const
{
    for (int i = 0; player != nullptr && i < m_PlayerCount; i++)
        if (m_Players[i] == player)
            return i;
    return -1;
}

bool CTeam::HasPlayer(const CTeamPlayer *player) const
{
    return IndexOf(player) >= 0;
}

CTeamPlayer *CTeam::GetPartner(const CTeamPlayer *player) const
{
    const int i = IndexOf(player);
    // With exactly two players, 1 - i turns index 0 into 1 and 1 into 0. Singles and strangers get
    // null.
    return m_PlayerCount == 2 && i >= 0 ? m_Players[1 - i] : nullptr;
}

bool CTeam::IsPartnerBehind(const CTeamPlayer *player) const
{
    const CTeamPlayer *partner = GetPartner(player);
    if (partner == nullptr)
        return false;
    // Behind means further from the net by more than half a metre: a partner at 10 m is not behind
    // a player at 9.6 m.
    return std::fabs(partner->GetPosition().z) > std::fabs(player->GetPosition().z) + 0.5f;
}

bool CTeam::HasPlayerNumber(int number) const
{
    if (number < 0)
        return false;
    for (int i = 0; i < m_PlayerCount; i++)
        if (m_Players[i]->GetPlayerNumber() == number)
            return true;
    return false;
}

bool CTeam::HasComputerPlayer() const
{
    for (int i = 0; i < m_PlayerCount; i++)
        if (m_Players[i]->IsComputer())
            return true;
    return false;
}

void CTeam::SetCourtEnd(int end)
{
    Trace(5, TRACE_TEAM, "CTeam::SetCourtEnd( %d ) called [%08x]\n", end, static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    m_CourtEnd = end;
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->SetCourtEnd(end);
}

void CTeam::SetCourtEndQuietly(int end)
{
    m_CourtEnd = end;
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->SetCourtEndQuietly(end);
}

void CTeam::SetActiveBall(CBall *ball)
{
    m_Ball = ball;
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->SetActiveBall(ball);
}

void CTeam::GetReadyToServe(int side)
{
    CTeamPlayer *server = GetServer();
    if (m_PlayerCount == 0 || server == nullptr)
        return;
    server->GetReadyToServe(side);
    // In singles there is no partner and only the server is placed.
    if (CTeamPlayer *partner = GetPartner(server))
        partner->GetReadyToReceiveAtNet(OppositeSide(side));
}

void CTeam::GetReadyToReceive(int side, bool practice)
{
    if (m_PlayerCount == 0)
        return;
    if (m_PlayerCount == 2) {
        // A side of -1 means not drawn yet. If 1 is drawn, player 0 holds side 1 and player 1 the
        // opposite one, so a serve to side 0 sets m_ReceiverIndex to 1.
        if (m_Players[0]->GetReceivingSide() == -1) {
            const int drawn = GameRand() % 2;
            m_Players[0]->SetReceivingSide(drawn);
            m_Players[1]->SetReceivingSide(OppositeSide(drawn));
        }
        m_ReceiverIndex = m_Players[0]->GetReceivingSide() == side ? 0 : 1;
    }
    // In practice player 0 receives on either side, whoever holds it, and a partner is not placed.
    if (practice) {
        m_Players[0]->GetReadyToReceive(side);
        return;
    }
    CTeamPlayer *receiver = GetReceiver();
    receiver->GetReadyToReceive(side);
    if (CTeamPlayer *partner = GetPartner(receiver))
        partner->GetReadyToReceiveAtNet(OppositeSide(side));
}

void CTeam::Serve()
{
    CTeamPlayer *server = GetServer();
    if (m_PlayerCount == 0 || server == nullptr)
        return;
    server->Serve();
    for (int i = 0; i < m_PlayerCount; i++)
        if (m_Players[i] != server)
            m_Players[i]->EnterRally();
}

void CTeam::EnterRally()
{
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->EnterRally();
}

void CTeam::SkipToGame()
{
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->SkipToGame();
}

void CTeam::ResetPlayersForPoint()
{
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->ResetForPoint();
}

void CTeam::BallIsOutOfPlay()
{
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->BallIsOutOfPlay();
}

void CTeam::SetCameraFacing(bool facing)
{
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->SetCameraFacing(facing);
}

void CTeam::SetMayHit(int i, bool may)
{
    if (i >= 0 && i < TEAM_MAX_PLAYERS)
        m_MayHit[i] = may;
}

void CTeam::AllowPartnerToHit(const CTeamPlayer *player)
{
    const int i = IndexOf(player);
    // Only adds the partner's permission; the player's own stays as it was.
    if (m_PlayerCount == 2 && i >= 0)
        m_MayHit[1 - i] = true;
}

void CTeam::BallHasBeenLaunched()
{
    // Arms the single out-of-court judgement that Update makes for this launch.
    m_BallLaunched = true;
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->BallHasBeenLaunched();
    if (m_Ball == nullptr) {
        DecideHitter(nullptr);
        return;
    }
    SHitterBall view;
    view.m_TowardTeam = BallComesToUs();
    view.m_ShotType = m_Ball->GetShotType();
    float y;
    m_Ball->GetPositionXYZ(&view.m_X, &y, &view.m_Z);
    view.m_VX = m_Ball->GetVelocity()->x;
    view.m_VZ = m_Ball->GetVelocity()->z;
    // Without a computed flight path the ball's present depth stands in for where it ends.
    view.m_EndZ = m_Ball->GetFlightPathSize() > 0 ? m_Ball->GetFlightEndZ() : view.m_Z;
    DecideHitter(&view);
}

namespace {
void LogAllowed(int index, float miss, const char *why)
{
    Trace(5, TRACE_TEAM, "Player %d (%f) is going to allowed to go for the shot%s\n", index, miss, why);
}
} // namespace

void CTeam::DecideHitter(const SHitterBall *ball)
{
    Trace(5, TRACE_TEAM, "\nTeam: Enabling players to hit the ball\n");
    // Permissions from the previous shot are cleared first, so a ball going away from the team
    // leaves nobody allowed to hit.
    m_MayHit[0] = m_MayHit[1] = false;
    if (ball == nullptr || !ball->m_TowardTeam || m_PlayerCount == 0)
        return;
    if (m_PlayerCount < 2 || m_Players[1] == nullptr) {
        m_MayHit[0] = true;
        return;
    }
    if (ball->m_ShotType == bst_SERVE) {
        // Only the receiver may return a serve, whoever stands closer to it.
        m_MayHit[m_ReceiverIndex] = true;
        return;
    }
    const bool computer0 = m_Players[0]->IsComputer();
    const bool computer1 = m_Players[1]->IsComputer();
    if (!computer0 && !computer1) {
        m_MayHit[0] = m_MayHit[1] = true;
        return;
    }
    RwV3d at[2] = {m_Players[0]->GetPosition(), m_Players[1]->GetPosition()};
    // miss is how far to the side of each player the ball is when it reaches his own depth, so
    // players at different distances from the net can be compared.
    const float miss[2] = {std::fabs(ball->XAtZ(at[0].z) - at[0].x), std::fabs(ball->XAtZ(at[1].z) - at[1].x)};
    const float endDepth = std::fabs(ball->m_EndZ);
    if (computer0 && computer1) {
        // The player nearer the net has first claim. If he misses by 2.4 m while the deeper one at
        // 10 m misses by 2.6 m and the ball ends at 12 m, the deeper one takes it. On equal depth
        // player 1 counts as nearer.
        const int nearer = std::fabs(at[0].z) < std::fabs(at[1].z) ? 0 : 1;
        const int deeper = 1 - nearer;
        if (miss[nearer] < 2.0f) {
            m_MayHit[nearer] = true;
            LogAllowed(nearer, miss[nearer], "");
        } else if (miss[deeper] < 3.0f && std::fabs(at[deeper].z) < endDepth) {
            m_MayHit[deeper] = true;
            LogAllowed(deeper, miss[deeper], "");
        } else {
            m_MayHit[0] = m_MayHit[1] = true;
            LogAllowed(deeper, miss[deeper], ", no one suitable");
            LogAllowed(deeper, miss[deeper], ", no one suitable. Running towards ball also");
            // With neither in reach both may hit, and the deeper one is sent to meet the ball at
            // his own depth.
            m_Players[deeper]->RunTo(ball->XAtZ(at[deeper].z), at[deeper].z);
        }
        return;
    }
    const int human = computer0 ? 1 : 0;
    const int computer = 1 - human;
    // In a mixed pair the human may always hit; the rules below only decide whether the computer
    // may as well.
    m_MayHit[human] = true;
    if (std::fabs(at[computer].z) > std::fabs(at[human].z)) {
        // From behind, the computer steps in only for a ball that passes the human by 2.5 m or
        // more and is within 3.5 m of itself.
        m_MayHit[computer] = miss[human] >= 2.5f && miss[computer] < 3.5f;
    } else {
        // Level with the human or nearer the net, the computer gets half a metre more reach when
        // the human is player 0. It may also take a ball ending over 2 m short of the human: with
        // him at 11 m, one ending at 8 m qualifies.
        const float a = human == 0 ? 2.0f : 1.5f;
        const float b = human == 0 ? 4.0f : 3.5f;
        m_MayHit[computer] = miss[computer] < a || (miss[human] > 4.5f && miss[computer] < b) ||
                             std::fabs(at[human].z) - 2.0f > endDepth;
    }
}

const char *CTeam::GetTeamName() const
{
    if (m_PlayerCount == 2)
        std::snprintf(gs_TeamName, sizeof gs_TeamName, "%s / %s", m_Players[0]->GetName(), m_Players[1]->GetName());
    else if (m_PlayerCount == 1)
        std::snprintf(gs_TeamName, sizeof gs_TeamName, "%s", m_Players[0]->GetName());
    else
        gs_TeamName[0] = '\0';
    return gs_TeamName;
}

const char *CTeam::GetControllerLabel() const
{
    if (m_PlayerCount == 2)
        std::snprintf(gs_ControllerLabel, sizeof gs_ControllerLabel, "%s & %s", m_Players[0]->GetControllerLabel(),
                      m_Players[1]->GetControllerLabel());
    else if (m_PlayerCount == 1)
        std::snprintf(gs_ControllerLabel, sizeof gs_ControllerLabel, "%s", m_Players[0]->GetControllerLabel());
    else
        gs_ControllerLabel[0] = '\0';
    return gs_ControllerLabel;
}

bool CTeam::GetBounds(RwV3d *min, RwV3d *max) const
{
    // An empty team returns false and leaves both outputs untouched.
    if (m_PlayerCount == 0)
        return false;
    *min = *max = m_Players[0]->GetStandingPosition();
    for (int i = 1; i < m_PlayerCount; i++) {
        const RwV3d p = m_Players[i]->GetStandingPosition();
        min->x = std::fmin(min->x, p.x), min->y = std::fmin(min->y, p.y), min->z = std::fmin(min->z, p.z);
        max->x = std::fmax(max->x, p.x), max->y = std::fmax(max->y, p.y), max->z = std::fmax(max->z, p.z);
    }
    return true;
}

bool CTeam::GetCentre(RwV3d *centre) const
{
    if (m_PlayerCount == 0)
        return false;
    *centre = m_Players[0]->GetStandingPosition();
    if (m_PlayerCount == 2) {
        const RwV3d other = m_Players[1]->GetStandingPosition();
        centre->x = (centre->x + other.x) * 0.5f;
        centre->y = (centre->y + other.y) * 0.5f;
        centre->z = (centre->z + other.z) * 0.5f;
    }
    return true;
}

// A shot from the +z half (end 0) travels to end 1.
bool CTeam::BallComesToUs() const
{
    // A ball hit from the bottom end is heading for ceTOP, so the team at that end answers true.
    // Without a ball the answer is false.
    return m_Ball != nullptr && (m_Ball->GetHitFromBottom() ? ceTOP : ceBOTTOM) == m_CourtEnd;
}

void CTeam::Update(float dt)
{
    // Without a ball the players are not processed at all.
    if (m_Ball == nullptr)
        return;
    const bool inPlay = m_Ball->IsInPlay();
    // A lone human is left to judge the ball himself, so the check is skipped for him.
    if (m_PlayerCount > 0 && (m_PlayerCount == 2 || m_Players[0]->IsComputer()) && inPlay && m_BallLaunched &&
        BallComesToUs()) {
        // Cleared before judging, so each launch is judged at most once, not every frame.
        m_BallLaunched = false;
        // Weaker computer players chase balls that will land a little out.
        const float leeway = 0.45f - 0.4f * BallHost().GetDifficultyFactor(HasComputerPlayer());
        const RwV3d bounce = m_Ball->GetFirstBounce();
        if (!BallHost().WasBallIn(&bounce, m_CourtEnd, -1, leeway)) {
            Trace(0, TRACE_TEAM, "Ball is going out (leeway=%.2f)\n", static_cast<double>(leeway));
            for (int i = 0; i < m_PlayerCount; i++)
                if (m_Players[i]->IsComputer())
                    m_Players[i]->LetBallGo();
        }
    }
    // Players are processed after the judgement above, so a decision to let the ball go is already
    // made when they act.
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->Process(dt);
    // IsInPlay is asked again instead of using inPlay, because the state may have changed since it
    // was read at the top.
    for (int i = 0; i < m_PlayerCount; i++)
        if (m_MayHit[i] && m_Ball->IsInPlay())
            m_Players[i]->SelectPerfectShot();
    // Collisions are resolved last, once every player has been processed and shots have been
    // selected.
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->ResolveCollisions();
}
