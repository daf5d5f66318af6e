// A team's players, ends, serve and receive. In doubles the receiving sides
// are drawn once per pair (from GameRand) and kept, so a serve to a side is
// always received by the player holding it. A player in neither team (or
// none, -1 as a hitter) is never treated as a member.
#include "Team.h"

#include "GameRand.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
char gs_TeamName[TEAM_NAME_SIZE];
char gs_ControllerLabel[TEAM_NAME_SIZE];
} // namespace

CTeam::CTeam()
{
    Reset();
}

CTeam::~CTeam()
{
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
    m_CourtEnd = -1;
}

void CTeam::AddPlayer(CTeamPlayer *player)
{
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
    return m_PlayerCount == 2 && i >= 0 ? m_Players[1 - i] : nullptr;
}

bool CTeam::IsPartnerBehind(const CTeamPlayer *player) const
{
    const CTeamPlayer *partner = GetPartner(player);
    if (partner == nullptr)
        return false;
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
    if (CTeamPlayer *partner = GetPartner(server))
        partner->GetReadyToReceiveAtNet(OppositeSide(side));
}

void CTeam::GetReadyToReceive(int side, bool practice)
{
    if (m_PlayerCount == 0)
        return;
    if (m_PlayerCount == 2) {
        if (m_Players[0]->GetReceivingSide() == -1) {
            const int drawn = GameRand() % 2;
            m_Players[0]->SetReceivingSide(drawn);
            m_Players[1]->SetReceivingSide(OppositeSide(drawn));
        }
        m_ReceiverIndex = m_Players[0]->GetReceivingSide() == side ? 0 : 1;
    }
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
    if (m_PlayerCount == 2 && i >= 0)
        m_MayHit[1 - i] = true;
}

void CTeam::BallHasBeenLaunched()
{
    m_BallLaunched = true;
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->BallHasBeenLaunched();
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
