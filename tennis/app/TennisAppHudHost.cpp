// What the in-game overlay reads, answered from the game state, its players
// and the menus' string defines.
#include "TennisAppPresent.h"

#include "Ball.h"
#include "GameState.h"
#include "MenuDefine.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "TennisApp.h"

namespace {

// Null comes back both for an empty place and for a team player that is not a CPlayer, so one null
// test covers both cases.
CPlayer *TeamMember(int team, int member) { return dynamic_cast<CPlayer *>(gc_GameState.GetPlayer(team, member)); }

// Keeps no copy of the match: each query reads gc_GameState or the application at the moment of
// the call, so the overlay draws current values. The queries that look up a ball, server, team or
// player have an answer ready for when there is none, because the overlay may ask while no court
// is up.
class CAppHudHost : public CHudHost {
public:
    explicit CAppHudHost(CTennisApp &app) : m_App(app) {}

    bool IsBallInPlay() const override
    {
        CBall *ball = gc_GameState.GetBall();
        return ball != nullptr && ball->IsInPlay();
    }
    // Returns -1 when nobody serves or the server is not a CPlayer, so a caller must not use the
    // result as a mode without checking it.
    int GetServerMode() const override
    {
        const CPlayer *server = dynamic_cast<CPlayer *>(gc_GameState.GetServer());
        return server != nullptr ? server->GetMode() : -1;
    }
    bool IsServerBouncingBall() const override
    {
        const CPlayer *server = dynamic_cast<CPlayer *>(gc_GameState.GetServer());
        return server != nullptr && server->GetState() == psBOUNCINGBALL;
    }
    bool IsPointStarted() const override { return gc_GameState.IsPointInPlay(); }
    int GetCurrentSet() const override { return gc_GameState.GetScore().GetCurrentSet(); }
    int GetGames(int team, int set) const override { return gc_GameState.GetScore().GetGamesInSet(team, set); }
    int CountSetsWon(int team) const override { return gc_GameState.GetScore().CountSetsWon(team); }
    int GetPointsValue(int team) const override { return gc_GameState.GetScore().GetPointsValue(team); }
    const char *GetPoints(int team) const override { return gc_GameState.GetScore().GetPoints(team); }
    int GetServingTeam() const override { return gc_GameState.GetScore().GetServingTeam(); }
    int GetGameMode() const override { return gc_GameState.GetGameMode(); }
    const char *GetTeamCaption(int team) const override { return gc_GameState.GetTeamCaption(team); }
    const char *GetTeamDisplayName(int team) const override { return gc_GameState.GetTeamDisplayName(team); }
    // A missing team gives an empty string here, while GetPlayerName gives null for a missing
    // player; callers of that one must test before printing.
    const char *GetTeamControllerLabel(int team) const override
    {
        const CTeam *t = gc_GameState.GetTeam(team);
        return t != nullptr ? t->GetControllerLabel() : "";
    }
    bool IsSingles() const override { return gc_GameState.IsSingles(); }
    int GetDeuceCount() const override { return gc_GameState.GetScore().GetDeuceCount(); }

    const char *GetPlayerName(int team, int member) const override
    {
        const CTeamPlayer *player = gc_GameState.GetPlayer(team, member);
        return player != nullptr ? player->GetName() : nullptr;
    }
    // Without a CPlayer in the place all three parts are 255, which is white. The three pointers
    // are written unconditionally and must not be null.
    void GetIndicatorColour(int team, int member, int *r, int *g, int *b) const override
    {
        const CPlayer *player = TeamMember(team, member);
        *r = player != nullptr ? player->GetIndicatorRed() : 255;
        *g = player != nullptr ? player->GetIndicatorGreen() : 255;
        *b = player != nullptr ? player->GetIndicatorBlue() : 255;
    }

    bool IsDoubles() const override { return m_App.IsDoubles(); }
    bool IsReplaying() const override { return m_App.IsReplaying(); }
    bool IsSplitScreen() const override { return m_App.IsSplitScreen(); }
    float GetPulse() const override { return m_App.GetPulse(); }
    int GetMatchOverState() const override { return m_App.GetMatchOverState(); }
    // Follows view 0's player slot to its player and on to the roster record. On false neither
    // output is written, so the caller must not read them. On true the name points into the roster
    // record and is not the caller's to free.
    bool GetViewPlayer(const char **rosterName, int *controller) const override
    {
        const CPlayer *player = FindSlotPlayer(m_App.GetViewPlayer(0));
        const CPlayerInfo *info = CPlayer::GetPlayerInfo(player);
        if (info == nullptr)
            return false;
        *rosterName = info->m_Name;
        *controller = player->GetControllerNumber();
        return true;
    }
    const char *GetDefineTextOrBlank(const char *name) const override { return ::GetDefineTextOrBlank(name); }

private:
    // A reference, not owned: the application must outlive the host made for it.
    CTennisApp &m_App;
};

} // namespace

// The caller owns the host; only the reference to the application is shared.
std::unique_ptr<CHudHost> MakeAppHudHost(CTennisApp &app) { return std::make_unique<CAppHudHost>(app); }
