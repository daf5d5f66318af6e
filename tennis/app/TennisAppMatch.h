// ITennisAppMatch: what the application's frame needs of the match side —
// the game state's screen flags, court start and teardown, the in-match
// update, replays and split screen, and drawing the court. The application
// installs CTennisAppMatch (on gc_GameState and the court); the frame's tests
// install a recording fake.
#pragma once

class CTennisApp;

class ITennisAppMatch {
public:
    virtual ~ITennisAppMatch() = default;

    // The game state's screen flags.
    virtual bool IsGameOnscreen() = 0;
    virtual void SetGameOnscreen(bool on) = 0;
    virtual bool IsMenuPageShown() = 0;
    virtual void SetMenuPageShown(bool shown) = 0;
    // The flag the match's start sets; cleared when a court is left.
    virtual void ClearStarted() = 0;
    virtual bool IsMatchHeld() = 0;
    virtual void ClearMatchHeld() = 0;
    // The team that won the match (0 is the team of player slot 0).
    virtual int GetWinningTeam() = 0;

    // What lasts the whole run of the match side: the net, the officials, the
    // ball, the player animation file (run once by the frontend build).
    virtual void BuildCommon(CTennisApp &app) = 0;
    // Court start and teardown.
    virtual void StartCourt(CTennisApp &app) = 0;
    virtual void RemoveCourtCamera() = 0;
    virtual void DestroyGame(CTennisApp &app) = 0;

    // The frame.
    virtual void ProcessPadInput(CTennisApp &app, int pad, float seconds, bool replaying) = 0;
    // The match's own part of the frame's update (game state, ball, players,
    // court, camera, shadows); not while paused or held.
    virtual void FrameUpdate(CTennisApp &app, float seconds) = 0;
    virtual void BeginReplay(CTennisApp &app) = 0;
    virtual void ExitReplay(CTennisApp &app) = 0;
    virtual void UpdateReplay(CTennisApp &app, float seconds) = 0;
    virtual void InitSplitScreen(CTennisApp &app, float seconds) = 0;
    virtual void EndSplitScreen(CTennisApp &app) = 0;
    virtual void UpdateSplitScreen(CTennisApp &app, float seconds) = 0;
    // The court pass into view 0 (or the split views) and the in-game overlays.
    virtual void RenderCourt(CTennisApp &app) = 0;
    virtual void RenderHUD(CTennisApp &app, bool full) = 0;
    // One view's court pass, for the cinematic scenes' views 0 and 2 to 4.
    virtual void RenderScene(CTennisApp &, int) {}
};

// The built-in match side. Court start is a stand-in until match play is
// complete: the court is entered and left at once, back to the menus.
class CTennisAppMatch : public ITennisAppMatch {
public:
    bool IsGameOnscreen() override;
    void SetGameOnscreen(bool on) override;
    bool IsMenuPageShown() override;
    void SetMenuPageShown(bool shown) override;
    void ClearStarted() override;
    bool IsMatchHeld() override;
    void ClearMatchHeld() override;
    int GetWinningTeam() override;
    void BuildCommon(CTennisApp &app) override;
    void StartCourt(CTennisApp &app) override;
    void RemoveCourtCamera() override;
    void DestroyGame(CTennisApp &app) override;
    void ProcessPadInput(CTennisApp &, int, float, bool) override {}
    void FrameUpdate(CTennisApp &app, float seconds) override;
    void BeginReplay(CTennisApp &app) override;
    void ExitReplay(CTennisApp &app) override;
    void UpdateReplay(CTennisApp &app, float seconds) override;
    void InitSplitScreen(CTennisApp &app, float seconds) override;
    void EndSplitScreen(CTennisApp &app) override;
    void UpdateSplitScreen(CTennisApp &app, float seconds) override;
    void RenderCourt(CTennisApp &) override {}
    void RenderHUD(CTennisApp &app, bool full) override;
};
