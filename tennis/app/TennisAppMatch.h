// ITennisAppMatch: what the application's frame needs of the match side —
// the game state's screen flags, court start and teardown, the in-match
// update, replays and split screen, and drawing the court. The application
// installs CTennisAppMatch (on gc_GameState and the court); the frame's tests
// install a recording fake.
#pragma once

#include "rpworld.h"
#include "rwcore.h"

#include <vector>

class CBall;
class CCharFile;
class CNet;
class CNetBallLink;
class CPlayer;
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
    // Held while a replay runs (the replay's exit lets go).
    virtual bool IsMatchHeld() = 0;
    // The team that won the match (0 is the team of player slot 0).
    virtual int GetWinningTeam() = 0;

    // What lasts the whole run of the match side, run once by the frontend
    // build: the net (before the overlay's images), then the officials, the
    // ball and the player animation file (after them).
    virtual void BuildNet(CTennisApp &app) = 0;
    virtual void BuildCommon(CTennisApp &app) = 0;
    // The rest of it, once the player sequences are loaded (the shadow
    // character, the body clumps, the animation lists, the ball lights).
    virtual void FinishCommon(CTennisApp &app) = 0;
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
    virtual void RenderScene(CTennisApp &app, int view) = 0;
    // Each player's model detail from the camera's position and field of view.
    virtual void SetupPlayerDetailLevels(const RwV3d &camera, float factor) = 0;
};

// The built-in match side: the net, the match ball, the player animation
// file and the rackets for the whole run; the arena, the players, teams,
// controllers and recorders for each court (TennisAppMatchCourt.cpp).
// Replays, split screen and the overlay are the application's presentation.
class CTennisAppMatch : public ITennisAppMatch {
public:
    CTennisAppMatch() = default;
    // Engine objects are given back by ReleaseCommon and DestroyGame while the
    // engine runs; the object itself lives until the program ends.
    ~CTennisAppMatch() override = default;
    CTennisAppMatch(const CTennisAppMatch &) = delete;
    CTennisAppMatch &operator=(const CTennisAppMatch &) = delete;

    bool IsGameOnscreen() override;
    void SetGameOnscreen(bool on) override;
    bool IsMenuPageShown() override;
    void SetMenuPageShown(bool shown) override;
    void ClearStarted() override;
    bool IsMatchHeld() override;
    int GetWinningTeam() override;
    void BuildNet(CTennisApp &app) override;
    void BuildCommon(CTennisApp &app) override;
    void FinishCommon(CTennisApp &app) override;
    void StartCourt(CTennisApp &app) override;
    void RemoveCourtCamera() override;
    void DestroyGame(CTennisApp &app) override;
    void ProcessPadInput(CTennisApp &app, int pad, float seconds, bool replaying) override;
    void FrameUpdate(CTennisApp &app, float seconds) override;
    void BeginReplay(CTennisApp &app) override;
    void ExitReplay(CTennisApp &app) override;
    void UpdateReplay(CTennisApp &app, float seconds) override;
    void InitSplitScreen(CTennisApp &app, float seconds) override;
    void EndSplitScreen(CTennisApp &app) override;
    void UpdateSplitScreen(CTennisApp &app, float seconds) override;
    void RenderCourt(CTennisApp &app) override;
    void RenderHUD(CTennisApp &app, bool full) override;
    void RenderScene(CTennisApp &app, int view) override;
    void SetupPlayerDetailLevels(const RwV3d &camera, float factor) override;

    // Every match object's step for one frame of play (not while paused).
    void UpdateMatch(CTennisApp &app, float seconds);
    // Shadow rasters of the players: all when the court has fewer than two
    // lights or in split screen, else one pair a frame.
    void UpdateShadowRasters(CTennisApp &app);
    // Releases what BuildCommon made (the application's shut-down).
    void ReleaseCommon();
    // The scored practice's next ball, served a pause after the last one is
    // over (no replay or scene ends a practice ball); Space brings it sooner.
    // Its camera is kept behind the person's end first.
    void StepPractice(float seconds);
    // The practice's camera behind the end the person's player plays from.
    void KeepPracticeCameraBehindPlayer();

    CPlayer *GetPlayer(int slot) const { return slot >= 0 && slot < 4 ? m_pPlayers[slot] : nullptr; }
    CBall *GetBall() const { return m_pBall; }
    CBall *GetReplayBall() const { return m_pReplayBall; }
    CNet *GetNet() const { return m_pNet; }
    CCharFile *GetPlayerFile() const { return m_pPlayerFile; }
    int GetCourtIndex() const { return m_CourtIndex; }
    int GetPlayerCount() const;

private:
    CNet *m_pNet = nullptr;
    CNetBallLink *m_pNetLink = nullptr;
    CBall *m_pBall = nullptr;
    CBall *m_pReplayBall = nullptr;
    CCharFile *m_pPlayerFile = nullptr;
    RwTexture *m_pBallShadow = nullptr;
    RpClump *m_pRacket = nullptr;
    RpClump *m_pRacketShadow = nullptr;
    CPlayer *m_pPlayers[4] = {};
    // Characters of the player file the court start took a reference on.
    std::vector<int> m_CharacterRefs;
    int m_CourtIndex = -1;
    int m_ShadowPair = 0;
    bool m_CourtUp = false;
    float m_PracticeWait = 0.0f; // seconds the practice has been between balls
};
