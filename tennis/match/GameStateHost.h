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
    virtual void CrowdPointReaction() {}   // the crowd reacts to a point
    virtual void MatchEndCommentary() {}   // the commentator's match-end event
    virtual void UpdateScoreboard() {}     // the court's scoreboard needs a redraw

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
