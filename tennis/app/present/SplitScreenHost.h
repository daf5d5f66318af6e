// What the application's split-screen scene works with besides the cinematic
// director: the match, the players, the court, the commentator, the pads and
// the menus.
#pragma once

class CSplitScreenHost {
public:
    virtual ~CSplitScreenHost() = default;
    virtual bool IsMatchOver() = 0;
    virtual bool IsExitRequested() = 0;
    virtual int GetGameMode() = 0;
    virtual bool HaveEndsChanged() = 0;
    virtual int GetEndOfMatchScene() = 0;
    virtual void ChooseSplitScreenScene() = 0;
    virtual unsigned int GetSceneFlags() = 0;
    virtual void ProcessReaction(float dt) = 0;
    virtual void SetBallBoysHidden(bool hidden) = 0;
    virtual void SetOfficialsDetailLevel(int level) = 0;
    // Every present player.
    virtual void SetPlayersState(int state) = 0;
    virtual void SetPlayersDetailLevel(int level) = 0;
    virtual void ResetPlayersHeadAnim() = 0;
    virtual bool IsMatchHeld() = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsMenuFinished() = 0;
    virtual void Resume() = 0;
    virtual void SetCurrentView(int view) = 0;
    virtual void UpdateMenus(float dt) = 0;
    virtual void UpdateCrowd(float dt) = 0;
    // A button pressed on any enabled pad, consumed.
    virtual bool AnyButtonPressed() = 0;
    virtual void SkipToGame() = 0;
    virtual void RequestExitCourt() = 0;
};
