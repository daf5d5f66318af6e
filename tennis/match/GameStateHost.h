// What the match state asks of the layers above it: the menu variables (the
// settings blackboard the frontend edits), the application's match flags,
// replays, fades and call-outs, the sound manager, the court's officials and
// crowd, the camera and the commentator. The menus and the application sit
// above match play, so they implement this and install it with
// CGameState::SetHost; tests install a recording fake. Until one is
// installed the state uses its own (GameState.cpp), which behaves as a
// frontend with no menus loaded.
#pragma once

class IGameStateHost {
public:
    virtual ~IGameStateHost() = default;

    // The menu variables.
    virtual void SetMenuVariable(const char *name, int value) = 0;
    virtual void SetMenuVariableString(const char *name, const char *text) = 0;
    // The variable's value, or fallback when it does not exist.
    virtual int GetMenuVariable(const char *name, int fallback) = 0;

    // The application.
    virtual bool IsMatchOver() = 0;
    virtual bool IsDemoMatch() = 0;

    // Names shown for a team and for its players (index 0 or 1).
    virtual const char *GetTeamName(int team) = 0;
    virtual const char *GetPlayerName(int team, int index) = 0;

    // The rest of the point's aftermath outside the score.
    virtual void MatchEndCommentary() = 0; // the commentator's match-end event
    virtual void UpdateScoreboard() = 0;   // the court's scoreboard needs a redraw

    // The application: the point's start, replays, scene changes, the fade
    // and the call-out recorder in its full form.
    virtual void SetPointStartTime() = 0;
    virtual unsigned int GetFrameCount() = 0;
    virtual void RequestReplay() = 0;
    virtual void RequestSplitScreen() = 0;
    virtual void RequestExitReplay() = 0;
    virtual void StartSceneTransition(int kind, int style, float seconds) = 0; // style 1-7
    virtual bool IsSplitScreen() = 0;
    virtual float GetScreenFadeLevel() = 0;
    virtual bool IsLeavingCourt() = 0;
    virtual void StartFadeOut() = 0;
    virtual int CountAssignedControllers() = 0;
    // Whether the pad's action button 1 went down; consume takes the press.
    virtual bool Action1Pressed(int pad, bool consume) = 0;
    virtual void RecordCallOut(int team, int code, int second, float value, int counter, int display, float hold) = 0;
    // The score's own call-outs (the tie break and its change of ends).
    virtual void RecordMatchEvent(int event, int value, float hold) = 0;
    virtual void SetMatchOver(int over) = 0;

    // The sound manager.
    virtual void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) = 0;
    virtual void StartCrowdStream(int stream, int level) = 0;
    virtual bool IsChannelPlaying(int channel) = 0;
    virtual void RaiseLower(int channelA, int channelB, int target, float seconds, bool stop) = 0;
    virtual void PlayMusic(int track) = 0;
    virtual void EnableCrowdAmbience(bool on) = 0;
    virtual void CrowdAmbienceLevel(int level) = 0; // 0 to 255

    // The court and its officials.
    virtual bool SendBallBoyForBall() = 0; // false: no ball boy went
    virtual void LineJudgesSit() = 0;
    virtual void LineJudgesLean() = 0;
    virtual void LineJudgesStand() = 0;
    virtual void ResetOfficials() = 0; // ball boys, line judges, umpire
    virtual void StartCrowdReaction(int frames) = 0;
    virtual void StartCrowdReaction2(int frames) = 0;
    virtual void ShortenCrowdReaction() = 0;

    // The camera.
    virtual bool IsCameraInReplayMode() = 0;
    virtual void RestoreSavedCamera() = 0;
    virtual void SelectDefaultCamera() = 0;
    virtual bool IsViewFacingNegativeZ() = 0;

    // The commentator.
    virtual void Commentary(int event) = 0; // EScoreCommentary
    virtual void GameWonNotice() = 0;       // a normal game was just won
    virtual void NewGameNotice() = 0;       // the next game begins
    virtual void NewPointNotice() = 0;
    virtual void PointWonNotice(int player) = 0; // player number
    virtual void PointLostNotice(int player) = 0;
    virtual void AceNotice(int player) = 0;
    virtual void RallyLengthNotice(int count) = 0;
};
