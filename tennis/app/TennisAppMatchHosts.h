// The hosts the match's own objects answer to inside the application: the
// match state's (menu settings, the application's match-over state, fades,
// replays and the split-screen scene, call-outs, names and the commentator's
// notices), the players' (pads, difficulty, names, ground markers, sounds and
// the commentator's real-time events) and the ball's (game time, the rules
// of the match in progress, line calls, the end of a point, sounds, models
// and the commentator's real-time events).
//
// Each host works on the match state it was made with, so tests run them on
// a match of their own; the application installs the ones over gc_GameState.
#pragma once

#include "BallLinks.h"
#include "CourtBallView.h"
#include "PlayerBallBody.h"
#include "PlayerHost.h"
#include "TennisAppCommentary.h"

class CGameState;

class CTennisAppGameStateHost : public CCommentaryGameStateHost {
public:
    explicit CTennisAppGameStateHost(CGameState &state) : m_Match(state) {}

    void SetMenuVariable(const char *name, int value) override;
    void SetMenuVariableString(const char *name, const char *text) override;
    int GetMenuVariable(const char *name, int fallback) override;

    bool IsMatchOver() override;
    // The game has no unattended demonstration match.
    bool IsDemoMatch() override { return false; }
    const char *GetTeamName(int team) override;
    const char *GetPlayerName(int team, int index) override;

    // Nothing in the game reads a point's start time; the log keeps it.
    void SetPointStartTime() override;
    unsigned int GetFrameCount() override;
    void RequestReplay() override;
    // Scenes change without a transition effect on this platform.
    void StartSceneTransition(int, int, float) override {}
    void RequestSplitScreen() override;
    void RequestExitReplay() override;
    bool IsSplitScreen() override;
    bool IsLeavingCourt() override;
    void StartFadeOut() override;
    float GetScreenFadeLevel() override;
    int CountAssignedControllers() override;
    // The pad's action button 1: the press that starts the next point (and
    // leaves a decided match once the screen has faded).
    bool Action1Pressed(int pad, bool consume) override;
    void SelectDefaultCamera() override;
    void RecordCallOut(int team, int code, int second, float value, int counter, int display, float hold) override;
    // The score's own call-outs: the tie-break and its change of ends.
    void RecordMatchEvent(int event, int value, float hold) override;
    void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) override;
    void SetMatchOver(int over) override;

    // The court's scoreboard, officials and crowd reaction; the sound's crowd and music.
    void UpdateScoreboard() override;
    void LineJudgesSit() override;
    void LineJudgesStand() override;
    void LineJudgesLean() override;
    void ResetOfficials() override;
    void StartCrowdReaction(int frames) override;
    void StartCrowdReaction2(int frames) override;
    void ShortenCrowdReaction() override;
    void StartCrowdStream(int stream, int level) override;
    bool IsChannelPlaying(int channel) override;
    void RaiseLower(int channelA, int channelB, int target, float seconds, bool stop) override;
    void PlayMusic(int track) override;
    void EnableCrowdAmbience(bool on) override;
    void CrowdAmbienceLevel(int level) override;
    // The cameras: a replay or intro camera gives way to the saved one.
    bool IsCameraInReplayMode() override;
    void RestoreSavedCamera() override;
    // Whether the current view looks toward negative z (the players' sticks
    // turn with it).
    bool IsViewFacingNegativeZ() override;
    // The court sends the ball boy nearest the match's ball for it; false
    // when none goes.
    bool SendBallBoyForBall() override;

private:
    CGameState &m_Match;
    CCourtBallView m_BallView; // the ball a ball boy is sent for
};

class CTennisAppPlayerHost : public IPlayerHost {
public:
    float GetDifficultyFactor() override;
    void ShortenName(const char *name, int font, int width, char *out, size_t size) override;
    bool IsSplitScreen() override;
    void EndSplitScreen() override;
    int GetMenuVariable(const char *name, int fallback) override;
    // A human server's serve starts by itself after 12 s.
    float GetAutoServeTime() override { return 12.0f; }
    CPad *GetPad(int slot) override;
    // No view has a free (debug) camera mode.
    bool IsFreeCamera() override { return false; }
    // The stop-at-contact setting is never on, so no player aims at contact
    // and nothing holds the match for it.
    void SetAimingShot(bool) override {}
    void RecordMatchEvent(int team, int code, int second, int value, int counter, int display, float hold) override;
    void CommentatorEvent(int type, int flags) override;
    bool IsReplayPlaying() override;
    unsigned int GetFrameCount() override;
    // The ground markers are the clumps "pind_1.dff" to "pind_4.dff".
    bool HasIndicatorClump(int slot) override;
    void PlaceMarkerClump(int slot, const RwV3d &at, float scale) override;
};

class CTennisAppBallHost : public CBallHost {
public:
    explicit CTennisAppBallHost(CGameState &state) : m_Match(state) {}

    float GetAirDrag() override { return 0.0035f; }
    float GetDefaultBallRestitution() override { return 0.9f; }
    double GetGameTime() override;
    float GetDifficultyFactor(bool computer) override;
    float GetServeEstimateBias() override { return 0.0f; }
    float GetGameSpeedFactor() override;
    int GetDifficulty() override;
    bool WasBallIn(const RwV3d *position, int end, int box, float leeway) override;
    void Play3DSample(int sample, float x, float y, float z, int channel, float level, int frequency) override;

    bool IsReplaying() override;
    bool IsSingles() override;
    bool IsServeShot() override;
    bool IsSecondServe() override;
    int GetServingTeam() override;
    int GetTeamAtEnd(int end) override;
    int GetTeamOfPlayer(int number) override;
    // The body of a team's player (a CPlayer) that the ball can strike; null
    // for an empty place.
    CBallBody *GetBody(int team, int index) override;
    void PointFinished(int hitter, int ballIn, float delay) override;
    void Let() override;
    void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) override;
    void RecordMatchEvent(int team, int code, int second, float value, int counter, int display, float hold) override;
    // The game draws no serve-speed panel: the serve's speed shows on the
    // arena's boards only.
    void ShowServeSpeed(float, int) override {}
    void CommentatorEvent(int type, unsigned int flags) override;
    bool IsSplitScreen() override;
    void RenderBallModel(RpClump *model) override;
    bool LoadBallModel(const char *name, RpClump **model, RwFrame **frame) override;
    void UnloadBallModel(RpClump *model) override;

private:
    CGameState &m_Match;
    CPlayerBallBody m_Bodies[4]; // by player number
};

// The players' captions (their badges, serve meters, hit flashes and racket
// trails over the court): shown from every court start until a camera event
// hides them.
void SetPlayerCaptionsShown(bool on);
bool ArePlayerCaptionsShown();

// Installs the three hosts over gc_GameState (and removes them again);
// InstallTennisAppHosts does this.
void InstallMatchHosts();
void RemoveMatchHosts();
