// What the in-game overlay reads of the match and of the application. The
// application implements it over its game state, players and menu defines.
#pragma once

class CHudHost {
public:
    virtual ~CHudHost() = default;

    // --- The game state ---
    virtual bool IsBallInPlay() const = 0;
    // The server's player mode; -1 when there is no server.
    virtual int GetServerMode() const = 0;
    // The server still bounces the ball before its serve motion. A computer
    // server takes the serving mode as the point is set up and serves as its
    // bounce ends; a person's serve motion starts at the press.
    virtual bool IsServerBouncingBall() const = 0;
    virtual bool IsPointStarted() const = 0;
    virtual int GetCurrentSet() const = 0;
    virtual int GetGames(int team, int set) const = 0;
    virtual int CountSetsWon(int team) const = 0;
    virtual int GetPointsValue(int team) const = 0;
    // The display text of a team's points in the current game ("15", "AD").
    virtual const char *GetPoints(int team) const = 0;
    virtual int GetServingTeam() const = 0;
    virtual int GetGameMode() const = 0;
    virtual const char *GetTeamCaption(int team) const = 0;
    virtual const char *GetTeamDisplayName(int team) const = 0;
    virtual const char *GetTeamControllerLabel(int team) const = 0;
    virtual bool IsSingles() const = 0;
    virtual int GetDeuceCount() const = 0;

    // --- The players: member 0 or 1 of a team; null name when absent ---
    virtual const char *GetPlayerName(int team, int member) const = 0;
    virtual void GetIndicatorColour(int team, int member, int *r, int *g, int *b) const = 0;

    // --- The application ---
    virtual bool IsDoubles() const = 0;
    virtual bool IsReplaying() const = 0;
    virtual bool IsSplitScreen() const = 0;
    virtual float GetPulse() const = 0;
    // 0 while the match runs.
    virtual int GetMatchOverState() const = 0;
    // The player in view 0: its roster name and controller number (1..4 a
    // pad, negative a computer player); false when the view has no player.
    virtual bool GetViewPlayer(const char **rosterName, int *controller) const = 0;
    // The text of a menu-script string define, or a blank when it is absent.
    virtual const char *GetDefineTextOrBlank(const char *name) const = 0;
};
