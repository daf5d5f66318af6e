// The one match state of the game: the game mode, the rules and settings the
// menus choose (mirrored in the menu variables), and the score. Teams, balls
// and the life of a point join it as they are built; the score arithmetic
// itself is CMatchScore.
//
// Game modes: 1 practice (no scoring), 2 exhibition (also the demonstration
// match), 3 arcade round, 4 tournament match, 5 national-team cup tie,
// 6 one-player scored practice, 7 tutorial.
#pragma once

#include "GameStateHost.h"
#include "ScoreEvents.h"
#include "MatchScore.h"
#include "Team.h"

#include "rwcore.h"

#include <cmath>

class CBall;

constexpr int TEAM_DISPLAY_NAME_SIZE = 64;
constexpr int TEAM_CAPTION_SIZE = 32;

class CGameState {
public:
    CGameState();
    ~CGameState();
    CGameState(const CGameState &) = delete;
    CGameState &operator=(const CGameState &) = delete;

    // Installs the layers above (null: none); the score talks to it too.
    void SetHost(IGameStateHost *host);

    // Settings; with writeBack the menu variable of the same name follows.
    void SetGameSpeed(int speed, bool writeBack);
    void SetIndicators(bool on, bool writeBack);
    void SetAutoReplay(bool on, bool writeBack);
    void SetTieBreak(bool on, bool writeBack);
    void SetSetsPerMatch(int sets, bool writeBack); // clamped to 1-5
    void SetGamesPerSet(int games, bool writeBack);
    void SetDifficultyLevel(int level, bool writeBack);
    void SetAIDifficultyLevel(int level, bool writeBack);
    // Re-reads the settings from the menu variables without writing back. A
    // match rule that comes in changed from them is the person's own choice;
    // the other rule stays the person's as it was.
    void ReadSettingsFromMenus();
    // The person's own match rules, which the settings file keeps: the last
    // ones chosen in Options or applied from a settings record. Rules the game
    // sets itself (a loaded tournament's, a cup rubber's) stand in Options and
    // rule the matches but are not the person's.
    int GetOwnSetsPerMatch() const { return m_OwnSetsPerMatch; }
    int GetOwnGamesPerSet() const { return m_OwnGamesPerSet; }
    // The match rules in force become the person's own.
    void TakeMatchRulesAsOwn();
    // The frame's update; while no match is on screen the menus edit the
    // settings directly, so they are re-read.
    void Process(float dt);

    int GetGameSpeedMode() const { return m_GameSpeed; }
    float GetGameSpeedFactor() const;
    int GetDifficulty();
    int GetDifficultyLevel() const { return m_DifficultyLevel; }
    int GetAIDifficultyLevel() const { return m_AIDifficultyLevel; }
    int GetSetsPerMatch() const { return m_Score.GetSetsPerMatch(); }
    int GetGamesPerSet() const { return m_Score.GetGamesPerSet(); }
    bool GetTieBreak() const { return m_Score.GetTieBreakEnabled(); }
    bool GetAutoReplay() const { return m_AutoReplay; }
    bool GetIndicators() const { return m_Indicators; }
    int GetGameMode() const { return m_GameMode; }
    void SetGameMode(int mode);
    bool IsSingles() const { return m_Singles; }
    void SetSingles(bool singles) { m_Singles = singles; }
    bool IsGameOnscreen() const { return m_GameOnscreen; }
    void SetGameOnscreen(bool on) { m_GameOnscreen = on; }
    void SetMenuPageShown(bool shown) { m_MenuPageShown = shown; }
    bool IsMenuPageShown() const { return m_MenuPageShown; }
    // Heights in metres and serve speeds in KPH on the screens (true from construction).
    bool IsMetric() const { return m_Metric; }
    void SetMetric(bool on) { m_Metric = on; }
    int GetEndOfMatchScene() const { return m_EndOfMatchScene; }
    void SetEndOfMatchScene(int scene) { m_EndOfMatchScene = scene; }

    // Team names as the team menus set them; other team numbers are ignored.
    void SetTeamDisplayName(int team, const char *name, const char *caption);
    const char *GetTeamDisplayName(int team) const;
    const char *GetTeamCaption(int team) const;

    // Teams and players. Player lookups treat null and players in neither
    // team alike: no team (-1), no index (the player count).
    CTeam *GetTeam(int i);
    void SetTeamPlayer(int team, CTeamPlayer *player);
    void ResetTeams();
    CTeamPlayer *GetPlayer(int team, int index);
    CTeamPlayer *GetPlayerByIndex(int i);
    int GetPlayerIndex(const CTeamPlayer *player) const;
    int GetTeamOfPlayer(const CTeamPlayer *player) const;
    int GetTeamOfPlayerNumber(int number) const; // -1 (no hitter) is in neither team
    CTeamPlayer *GetPartner(const CTeamPlayer *player);
    CTeamPlayer *GetServer();
    CTeamPlayer *GetReceiver();
    // Except in practice, each player's opponent is the same index opposite.
    void SetOpponents();
    // Flips the ends without announcement, sound or trace.
    void SwapEndsQuietly();
    void SetCameraFacing(bool facing);
    bool GetCameraFacing() const { return m_CameraFacing; }
    // Each team's frame: its players' updates and shot selection.
    void ProcessTeams(float dt);

    // The ball list (one ball: the match ball).
    void AddBall(CBall *ball);
    // Forgets the balls (their owner is about to delete them).
    void ClearBalls();
    CBall *GetBall();
    CBall *GetPreviousBall();
    int GetBallCount() const { return m_BallCount; }
    void AttachTeamsToBalls();

    // The life of a point: PlayPoint readies server and receiver (a computer
    // server serves at once), StartServe hands the serve over, a let replays
    // the same serve, OnPointOver presents the scored point.
    int PlayPoint();
    void StartServe();
    void StartServeForPlayer(const CTeamPlayer *player);
    void Let();
    void OnPointOver();
    void PlayUmpireScoreCall(int serverPoints, int receiverPoints, float delay);
    // Leaves a replay, scores a pending point and plays the next (ignored
    // while a point is in play).
    void SkipToGame();
    // Server and receiver placed where the coming point readies them, with
    // no point started (nothing while one is in play, or without scoring).
    // The teams update their players only once a point gives them the ball:
    // a court's opening shot shows the players there.
    void PlacePlayersForPoint();
    // Action button 1 skips to the game, or after the match fades out.
    bool ProcessSkipInput(int pad);
    bool IsServeShot() const { return m_RallyCount == 0; }
    bool IsSecondServe() const { return m_RallyCount == 0 && m_Score.GetSecondServe(); }
    bool IsCloseLineCall() const { return std::fabs(m_LineDistance) < 0.3f; }
    bool IsAfterLet() const { return m_AfterLet; }
    bool HaveEndsChanged() const { return m_Score.HaveEndsChanged(); }
    void SetLastShotFlags(unsigned int flags) { m_LastShotFlags = flags; }
    unsigned int GetLastShotFlags() const { return m_LastShotFlags; }

    // The crowd: cheers by status (0 point, 1 game, 2 set, 3 winner's
    // scene, 4 practice set, 5 court start), cut short before a serve.
    void OnCrowdEvent(int status) { CrowdCheer(status); }
    void CrowdCheer(int status);
    void QuietenCrowd();
    void RestoreCrowdLevel();
    // The stream and length (seconds) of a cheer of level class 0, 1 or 2 or
    // of a nonzero kind; false when no row fits.
    static bool ChooseCheer(int levelClass, int kind, int *stream, float *seconds);

    // Camera placement for the broadcast modes 5 to 8 (others leave the
    // outputs alone), and the players' least distance from the screen edges.
    void GetPerfectCameraPosition(int kind, float *x, float *y, float *z, float *view, float *extra);
    float GetScreenEdgeMargin(int side);
    // The court's lines as black immediate-mode lines (debug).
    void RenderCourtLines();

    // The end of a point: PointFinished starts the short pending time after
    // which Process scores the point (PointFinishedNow); a second call while
    // one is pending is ignored. Hitters are player numbers 0 to 3, -1 none.
    void PointFinished(int lastHitter, int ballIn, float delay);
    void PointFinishedNow();
    void PointWon(int player);
    void PointLost(int player);
    float GetPointPending() const { return m_BallOutOfPlay; }
    int GetLastHitter() const { return m_LastPlayerHit; }
    void ClearRallyCount() { m_RallyCount = 0; }
    int GetRallyCount() const { return m_RallyCount; }
    int CountRallyShot();

    // Line calls: whether the point lies in the half (box -1) or service box
    // (0 or 1) at end (1: the half at negative z), each side widened by
    // leeway. With no leeway the distance to the nearest line is kept.
    bool WasBallIn(const RwV3d *position, int end, int box, float leeway);
    float GetLineDistanceAbs() const { return std::fabs(m_LineDistance); }

    // The match and its score.
    void SetFirstServer(int team) { m_Score.SetFirstServer(team); }
    void NewMatch();
    void Start();
    void TeamWonPoint(int team);
    void StoreArcadeResult();
    int GetWinningTeam() const;
    // which 0: the team that served first in the match; any other: the other team.
    int GetServeOrderTeam(int which) const
    {
        const int first = m_Score.GetFirstServingTeam();
        return which == 0 ? first : 1 - first;
    }
    int GetTeamAtEnd(int end) const { return m_Score.GetTeamAtEnd(end); }
    void ChangeEnds() { m_Score.ChangeEnds(); }
    bool IsMatchRunning() const { return m_MatchRunning; }
    void SetMatchRunning(bool running) { m_MatchRunning = running; }
    bool IsPointInPlay() const { return m_PointInPlay; }
    void SetPointInPlay(bool on) { m_PointInPlay = on; }
    CMatchScore &GetScore() { return m_Score; }
    const CMatchScore &GetScore() const { return m_Score; }

private:
    // Passes the score's events to the teams, then to the host.
    class CScoreRelay : public IScoreEvents {
    public:
        explicit CScoreRelay(CGameState &state) : m_State(state) {}
        void Commentary(int event) override { m_State.Host().Commentary(event); }
        void GameWonNotice() override { m_State.Host().GameWonNotice(); }
        void NewGameNotice() override { m_State.Host().NewGameNotice(); }
        void CrowdEvent(int kind) override { m_State.OnCrowdEvent(kind); }
        void CrowdAmbienceLevel(int level) override { m_State.Host().CrowdAmbienceLevel(level); }
        void RecordMatchEvent(int event, int value, float hold) override { m_State.Host().RecordMatchEvent(event, value, hold); }
        void SetMatchOver(int over) override { m_State.Host().SetMatchOver(over); }
        void NextServer(int team) override;
        void SetCourtEnd(int team, int end) override;
        void LineJudgesSit() override { m_State.Host().LineJudgesSit(); }
        void ClearSetPointCounts() override;
        void ClearGameCounts() override;

    private:
        CGameState &m_State;
    };

    bool IsMatchMode() const { return m_GameMode >= 2 && m_GameMode <= 5; }
    bool IsMatchOver() const { return m_Score.IsMatchOver() || Host().IsMatchOver(); }
    IGameStateHost &Host() const;
    void NextBall();
    void ClearPending(const char *format);
    void RequestTransition();

    IGameStateHost *m_Host = nullptr;
    CTeam m_Teams[2];
    CScoreRelay m_Relay{*this};
    CMatchScore m_Score;
    bool m_MatchRunning = false;
    int m_GameSpeed = 1;
    float m_GameSpeedFactor = 0.86f;
    bool m_Singles = true;
    bool m_PointInPlay = false;
    bool m_GameOnscreen = false;
    bool m_MenuPageShown = true;
    bool m_Metric = true;
    int m_EndOfMatchScene = 0;
    bool m_Indicators = false;
    bool m_AutoReplay = true;
    int m_DifficultyLevel = 0;
    int m_OwnSetsPerMatch = 0; // the person's own rules (GetOwnSetsPerMatch)
    int m_OwnGamesPerSet = 0;
    int m_AIDifficultyLevel = 0;
    int m_GameMode = 2;
    float m_BallOutOfPlay = 0.0f; // seconds before a finished point is scored; 0: none pending
    int m_LastPlayerHit = -1;
    bool m_BallBouncedIn = false;
    int m_RallyCount = 0;         // returns after the serve; 0 while the point is on its serve
    float m_LineDistance = 0.0f; // metres from the nearest line of the last judged bounce
    unsigned int m_LastShotFlags = 0;
    bool m_AfterLet = false;     // the next point keeps the receiver
    bool m_CameraFacing = false; // the view looks toward +z
    bool m_CrowdQuietened = false;
    CBall *m_Balls[1] = {};
    int m_BallCount = 0;
    int m_CurrentBall = 0;       // negative: no ball in play
    char m_TeamDisplayName[2][TEAM_DISPLAY_NAME_SIZE] = {};
    char m_TeamCaption[2][TEAM_CAPTION_SIZE] = {};
};

extern CGameState gc_GameState;
