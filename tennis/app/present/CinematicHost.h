// What the cinematic director works with: the camera system, the match (game
// state, players, court, commentator) and the application. Players are named
// by their slot 0..3 in the application's player list; -1 is no player. The
// application implements this over CCamera, CGameState, CPlayer and CCourt.
#pragma once

#include "rwcore.h"

class CCameraDef;

class CCinematicHost {
public:
    virtual ~CCinematicHost() = default;

    // --- Cameras ---
    virtual void SetCurrentView(int view) = 0;
    virtual void ClearToColour(int r, int g, int b) = 0;
    virtual void ProcessCamera(float dt) = 0;
    virtual void ProcessAsCut() = 0;
    // Switches the current view's camera (no remembering, players' detail
    // levels updated).
    virtual void SetCamera(const char *name) = 0;
    // Seconds of scene time until view 0's camera starts the fade by its own
    // count; negative when it has none.
    virtual float GetCameraFadeTimeLeft() = 0;
    virtual CCameraDef *FindCameraDef(const char *name) = 0;
    virtual void PushCamera() = 0;
    virtual int PopCamera(bool restart) = 0;
    virtual int GetCurrentCameraMode() = 0;
    virtual void SelectDefaultCamera() = 0;

    // --- The game state ---
    // 1 won, -1 lost, 2 arcade final round won, 0 none.
    virtual int GetEndOfMatchScene() = 0;
    virtual void SetEndOfMatchScene(int scene) = 0;
    virtual int GetWinningTeam() = 0;
    virtual int GetGameMode() = 0;
    virtual int GetArcadeRound() = 0;   // the menu variable ARCADEROUND
    virtual bool IsSingles() = 0;
    virtual int GetPlayerByIndex(int index) = 0;
    virtual int GetPlayer(int team, int index) = 0;
    virtual bool HaveEndsChanged() = 0;
    virtual bool IsTieBreak() = 0;
    virtual int GetServingTeam() = 0;
    virtual int GetServiceSide() = 0;
    virtual int GetServeOrderTeam(int team) = 0;
    virtual void OnCrowdEvent(int event) = 0;
    virtual void SkipToGame() = 0;

    // --- Players ---
    virtual int GetTeam(int player) = 0;
    virtual bool IsHuman(int player) = 0;
    virtual int GetPartner(int player) = 0;
    virtual int GetPlayerNumber(int player) = 0;
    // The court end the player is on: 1 the top end.
    virtual int GetCourtEnd(int player) = 0;
    virtual RwV3d GetPosition(int player) = 0;
    virtual void SetPosition(int player, float x, float y, float z) = 0;
    virtual RwV3d GetFramePosition(int player) = 0;
    virtual RwV3d GetHeadPos(int player) = 0;
    virtual float GetTargetRotation(int player) = 0;
    virtual void SetCurrentRotation(int player, float heading) = 0;
    virtual void SetTargetRotation(int player, float heading) = 0;
    virtual void SetDirection(int player, float direction) = 0;
    virtual void ClearDoneCalculation(int player) = 0;
    virtual void SetDoneCalculation(int player) = 0;
    // Hands the trophy clump "SLVCUP.DFF" to the player; false when it is not cached.
    virtual bool HoldTrophy(int player) = 0;
    // Starts the player's cinematic sequence for a mode; returns its playback speed.
    virtual float ChooseCinematicSequence(int player, int mode, bool play) = 0;
    // Seconds of scene time until the end of the player's sequence ends the
    // scene; negative when its end does not end it.
    virtual float GetSceneEndTimeLeft(int player) = 0;
    virtual float GetPlayerMood(int slot) = 0;
    virtual void OnCinematicEnd() = 0;

    // --- The court ---
    virtual void LineJudgesSit() = 0;
    // Stands line judge i at (x, 0, z) facing 90; false when there is none.
    virtual bool StandLineJudge(int i, float x, float z) = 0;
    virtual void SetBallBoysHidden(bool hidden) = 0;
    virtual RwV3d GetPlayerChairs() = 0;   // x offset, y offset, offset
    virtual bool HasSecondBoard() = 0;
    // The court and teams advanced by dt of scene time (clock, crowd, officials,
    // marks, effects, teams, shadow rasters).
    virtual void UpdateScene(float dt) = 0;

    // --- The application ---
    virtual void SetViewPlayer(int view, int player) = 0;
    virtual int GetViewPlayer(int view) = 0;
    virtual void RenderScene(int view) = 0;
    virtual void RequestEndSplitScreen() = 0;
    virtual void UpdateHUD(float dt) = 0;
    virtual int GetMatchOverState() = 0;
    virtual bool IsExitRequested() = 0;
    virtual void StartFadeOut() = 0;
};
