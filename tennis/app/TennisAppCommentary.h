// What the application gives the commentator, the tournament draw, the sound
// and the players' marks: the hosts that answer them from the match, the
// players, the roster, the menus and the application, and the frame's step
// that lets the commentator speak.
//
// The commentator's host adds to what the match state knows (score, server,
// rally, line call) what only the application sees: whether the ball touched
// the net, the server's top serve speed, the last hitter's shot class, the
// team cup's tie and rubber, the arcade round, the court and the players'
// tempers. The players, the roster and the menus are reached through
// overridable lookups so tests can give their own.
#pragma once

#include "GameCommentatorHost.h"
#include "GameStateHost.h"
#include "PlayerOverlayHost.h"
#include "TournamentHost.h"

class CPlayer;
class CPlayerInfo;
struct SWorldGroupTournament;

class CTennisAppCommentatorHost : public CGameCommentatorHost {
public:
    explicit CTennisAppCommentatorHost(CGameState &state);

    SCommentMatchSetup GetMatchSetup() override;
    SCommentSituation GetSituation() override;
    bool HasPlayer(int player) override;
    bool IsPlayerComputer(int player) override;
    float GetPlayerTemper(int player) override;
    void CrowdCheer() override;

protected:
    // The player with this number (0-3), null when there is none.
    virtual CPlayer *Player(int number);
    // Roster record number n, null outside the roster.
    virtual const CPlayerInfo *RosterRecord(int number);
    virtual int MenuVariable(const char *name);
    virtual const char *MenuText(const char *name);
    virtual const SWorldGroupTournament *Cup();

private:
    CGameState &m_Match;
};

// The tournament draw's host in the game: menu variables and string defines,
// the roster, the match's rules and winner. The tournament menus hold the ten
// tournaments' names (the defines TOURNNAME1 to TOURNNAME10; the court's name
// where one is missing) and prize funds (the INT array TOURNFUNDS, by
// tournament), and the menus' flags as variables: TOURNSERIES (the series of
// ten is won), TOURNFINISHED (the final is played) and CAREERMENU (what the
// draw does on its next entry: 1 record the person's match just played, -1 a
// tournament just loaded, 0 nothing). A tournament is played on the court of
// its number, whose surface the application's court table gives.
class CTennisAppTournamentHost : public ITournamentHost {
public:
    int GetMenuVariable(const char *name) override;
    void SetMenuVariable(const char *name, int value) override;
    const char *GetDefineText(const char *name) override;
    const char *GetTournamentName(int tournament) override;
    uint32_t GetPrizeFund(int tournament) override;
    const CPlayerInfo *GetPlayerInfo(int number) override;
    int GetCourtSurface(int court) override;
    void SetSeriesFlag(bool on) override;
    void ResetTournamentMenuFlags() override;
    void SetTournamentFinishedFlags() override;
    void SetCareerMenuState(int state) override;
};

// The players' marks in the game: the application's split screen and replay,
// the ground-marker clumps "pind_1.dff" to "pind_4.dff" of the model cache,
// the frame counter.
class CTennisAppOverlayHost : public IPlayerOverlayHost {
public:
    bool IsSplitScreen() override;
    bool IsReplaying() override;
    bool IsMatchOver() override;
    RpClump *GetMarkerClump(int slot) override;
    int GetFrameCounter() override;
};

// The match's commentary hooks handed to the commentator: the start and end
// of a match and the ends of points, games and sets as events, the notices of
// points won and lost, aces, games and rally lengths. The application's
// game-state host derives from this one; its player and ball hosts hand their
// real-time events to CommentaryRealtime.
class CCommentaryGameStateHost : public IGameStateHost {
public:
    void Commentary(int type) override;
    void MatchEndCommentary() override;
    void GameWonNotice() override;
    void NewGameNotice() override;
    void NewPointNotice() override;
    void PointWonNotice(int player) override;
    void PointLostNotice(int player) override;
    void AceNotice(int player) override;
    void RallyLengthNotice(int count) override;
};
// A real-time event of the ball or a player (type 1) with its state flags.
void CommentaryRealtime(int type, unsigned int flags);

// Destroys the ground-marker clumps the frontend build loaded into the model
// cache (the cache forgets its clumps without destroying them).
void ReleaseMarkerClumps();

// Installs the commentator's, the tournament's, the sound's and the players'
// marks' hosts (and removes them again); InstallTennisAppHosts does this.
void InstallCommentaryHosts();
void RemoveCommentaryHosts();

// The frame's step: counts the frame, and while the match runs (not held or
// paused) lets a chosen phrase be spoken once its delay has passed and plays
// queued phrases whose time has come while a match is on screen.
void CommentaryFrame(float seconds, bool running, bool onscreen);
// Frames counted since start-up.
unsigned int GetCommentaryFrameCount();
