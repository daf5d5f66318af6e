// What the match state asks of the layers above it: the menu variables (the
// settings blackboard the frontend edits), the application's match flags and
// the names the teams show. The menus and the application sit above match
// play, so they implement this and install it with CGameState::SetHost.
// Every method has a harmless default, so a state with nothing installed
// behaves as a frontend with no menus loaded.
#pragma once

#include "ScoreEvents.h"

class IGameStateHost : public IScoreEvents {
public:
    // The menu variables.
    virtual void SetMenuVariable(const char *, int) {}
    virtual void SetMenuVariableString(const char *, const char *) {}
    // The variable's value, or fallback when it does not exist.
    virtual int GetMenuVariable(const char *, int fallback) { return fallback; }

    // The application.
    virtual bool IsMatchOver() { return false; }
    virtual bool IsDemoMatch() { return false; }

    // Names shown for a team and for its players (index 0 or 1).
    virtual const char *GetTeamName(int) { return ""; }
    virtual const char *GetPlayerName(int, int) { return ""; }

    // The rest of the point's aftermath outside the score.
    virtual void MatchEndCommentary() {}   // the commentator's match-end event
    virtual void UpdateScoreboard() {}     // the court's scoreboard needs a redraw

    // The application: the point's start, replays, scene changes, the fade
    // and the call-out recorder in its full form.
    virtual void SetPointStartTime() {}
    virtual unsigned int GetFrameCount() { return 0; }
    virtual void RequestReplay() {}
    virtual void RequestSplitScreen() {}
    virtual void RequestExitReplay() {}
    virtual void StartSceneTransition(int, int, float) {} // kind, style 1-7, seconds
    virtual bool IsSplitScreen() { return false; }
    virtual float GetScreenFadeLevel() { return 0.0f; }
    virtual bool IsLeavingCourt() { return false; }
    virtual void StartFadeOut() {}
    virtual int CountAssignedControllers() { return 1; }
    // Whether the pad's action button 1 went down; consume takes the press.
    virtual bool Action1Pressed(int, bool) { return false; }
    virtual void RecordCallOut(int team, int code, int second, float value, int counter, int display, float hold)
    {
        (void)team, (void)code, (void)second, (void)value, (void)counter, (void)display, (void)hold;
    }

    // The sound manager.
    virtual void PlaySampleDelayed(int, float, int, int, float, int) {} // sample, delay, channel, level, pan, frequency
    virtual void StartCrowdStream(int, int) {}                         // stream, level
    virtual bool IsChannelPlaying(int) { return false; }
    virtual void RaiseLower(int, int, int, float, bool) {}             // channels, target, seconds, stop
    virtual void PlayMusic(int) {}
    virtual void EnableCrowdAmbience(bool) {}

    // The court and its officials.
    virtual bool SendBallBoyForBall() { return false; } // false: no ball boy went
    virtual void LineJudgesLean() {}
    virtual void LineJudgesStand() {}
    virtual void ResetOfficials() {}                     // ball boys, line judges, umpire
    virtual void StartCrowdReaction(int) {}              // frames
    virtual void StartCrowdReaction2(int) {}
    virtual void ShortenCrowdReaction() {}

    // The camera.
    virtual bool IsCameraInReplayMode() { return false; }
    virtual void RestoreSavedCamera() {}
    virtual void SelectDefaultCamera() {}
    virtual bool IsViewFacingNegativeZ() { return false; }

    // The commentator.
    virtual void NewPointNotice() {}
    virtual void PointWonNotice(int) {}  // player number
    virtual void PointLostNotice(int) {}
    virtual void AceNotice(int) {}
    virtual void RallyLengthNotice(int) {}

    // IScoreEvents, all silent by default.
    void Commentary(int) override {}
    void GameWonNotice() override {}
    void NewGameNotice() override {}
    void CrowdEvent(int) override {}
    void CrowdAmbienceLevel(int) override {}
    void RecordMatchEvent(int, int, float) override {}
    void SetMatchOver(int) override {}
    void NextServer(int) override {}
    void SetCourtEnd(int, int) override {}
    void LineJudgesSit() override {}
    void ClearSetPointCounts() override {}
    void ClearGameCounts() override {}
};
