// One side of the net: one player in singles, two in doubles, the court end
// it occupies, the ball it plays, whose turn it is to serve and receive
// within the team, and the counters the call-outs raise. The team does not
// own its players.
#pragma once

#include "BallLinks.h"
#include "TeamPlayer.h"

constexpr int TEAM_MAX_PLAYERS = 2;
constexpr int TEAM_NAME_SIZE = 128;

// What deciding the hitter needs of the ball in flight: whether it comes to
// this team, the shot type, its live position and velocity (x is predicted
// along a straight line at a depth) and the depth where its flight ends.
struct SHitterBall {
    bool m_TowardTeam = false;
    int m_ShotType = 0;
    float m_X = 0.0f, m_Z = 0.0f;   // live position
    float m_VX = 0.0f, m_VZ = 0.0f; // live velocity
    float m_EndZ = 0.0f;            // last sample of the flight table
    float XAtZ(float z) const { return m_VZ != 0.0f ? m_X + m_VX * (z - m_Z) / m_VZ : m_X; }
};

class CTeam : public CBallLaunchListener {
public:
    CTeam();
    ~CTeam() override;
    CTeam(const CTeam &) = delete;
    CTeam &operator=(const CTeam &) = delete;

    void Reset();
    void SetTeamIndex(int index) { m_TeamIndex = index; }
    int GetTeamIndex() const { return m_TeamIndex; }

    // Players; a third is ignored.
    void AddPlayer(CTeamPlayer *player);
    int GetPlayerCount() const { return m_PlayerCount; }
    CTeamPlayer *GetPlayer(int i) const;
    CTeamPlayer *GetServer() const { return GetPlayer(m_ServerIndex); }
    CTeamPlayer *GetReceiver() const { return GetPlayer(m_ReceiverIndex); }
    int GetServerIndex() const { return m_ServerIndex; }
    int GetReceiverIndex() const { return m_ReceiverIndex; }
    CTeamPlayer *GetPartner(const CTeamPlayer *player) const;
    bool IsPartnerBehind(const CTeamPlayer *player) const;
    bool HasPlayer(const CTeamPlayer *player) const;
    bool HasPlayerNumber(int number) const;
    bool HasComputerPlayer() const;

    // Ends and ball.
    void SetCourtEnd(int end);
    void SetCourtEndQuietly(int end);
    int GetCourtEnd() const { return m_CourtEnd; }
    void SetActiveBall(CBall *ball);
    CBall *GetActiveBall() const { return m_Ball; }
    void SetOpponentTeam(CTeam *team) { m_Opponent = team; }
    CTeam *GetOpponentTeam() const { return m_Opponent; }
    void SetLastShotSpeed(float speed) { m_LastShotSpeed = speed; }
    float GetLastShotSpeed() const { return m_LastShotSpeed; }

    // Call-out counters.
    void SetMatchPointCount(int n) { m_MatchPointCount = n; }
    void SetSetPointCount(int n) { m_SetPointCount = n; }
    void SetBreakPointCount(int n) { m_BreakPointCount = n; }
    void SetAdvantageCount(int n) { m_AdvantageCount = n; }
    int GetMatchPointCount() const { return m_MatchPointCount; }
    int GetSetPointCount() const { return m_SetPointCount; }
    int GetBreakPointCount() const { return m_BreakPointCount; }
    int GetAdvantageCount() const { return m_AdvantageCount; }

    // Serve and receive.
    void NextServer() { m_ServerIndex = m_PlayerCount > 0 ? m_PlayerCount - m_ServerIndex - 1 : 0; }
    static int OppositeSide(int side) { return side == 0 ? 1 : side == 1 ? 0 : -1; }
    void GetReadyToServe(int side);
    // practice: mode 1, where only the first player receives.
    void GetReadyToReceive(int side, bool practice);
    void Serve();
    void EnterRally();
    void SkipToGame();
    void ResetPlayersForPoint();
    void BallIsOutOfPlay();
    void SetCameraFacing(bool facing);
    bool MayHit(int i) const { return i >= 0 && i < TEAM_MAX_PLAYERS && m_MayHit[i]; }
    void SetMayHit(int i, bool may);
    void AllowPartnerToHit(const CTeamPlayer *player);
    // A player's shot plan is made, or its recovery after a shot; the team
    // only hears of them (a hook for team play).
    void OnPlayerPlanned(const CTeamPlayer *) {}
    void OnPlayerRecovered(const CTeamPlayer *) {}
    void BallHasBeenLaunched() override;
    // Decides which players may go for the ball just launched (null: no ball).
    void DecideHitter(const SHitterBall *ball);
    bool IsBallLaunched() const { return m_BallLaunched; }

    // The box around the players' positions; false for an empty team.
    bool GetBounds(RwV3d *min, RwV3d *max) const;
    // The single player's position or the midpoint of two; false when empty.
    bool GetCentre(RwV3d *centre) const;

    // The frame: a ball about to land out is let go by the computer
    // players, then every player is updated and may look for its shot.
    void Update(float dt);

    // "A" or "A / B" and "1P" or "1P & COM1", in buffers shared by all teams.
    const char *GetTeamName() const;
    const char *GetControllerLabel() const;

private:
    int IndexOf(const CTeamPlayer *player) const;
    bool BallComesToUs() const;

    int m_MatchPointCount = 0;
    int m_SetPointCount = 0;
    int m_BreakPointCount = 0;
    int m_AdvantageCount = 0;
    int m_ServerIndex = 0;
    int m_ReceiverIndex = 0;
    int m_CourtEnd = -1;
    bool m_BallLaunched = false;
    CBall *m_Ball = nullptr;
    CTeamPlayer *m_Players[TEAM_MAX_PLAYERS] = {};
    int m_PlayerCount = 0;
    CTeam *m_Opponent = nullptr;
    bool m_MayHit[TEAM_MAX_PLAYERS] = {};
    float m_LastShotSpeed = 0.0f;
    int m_TeamIndex = 0;
};
