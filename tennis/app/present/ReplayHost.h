// What replays work with: the match ball and its replay ball, the recorded
// characters (players by slot 0..3; officials in the order umpire, line
// judges, ball boys), the court, the camera system and the application.
// Characters are named by handles the host hands out; -1 is none. The
// application implements this over CBall, CAnimChar, CReplay, CCourt and
// CCamera.
#pragma once

#include "rwcore.h"

class CCameraDef;

struct CReplayShotTimes {
    float m_Start, m_End, m_Hit;
};

class CReplayHost {
public:
    virtual ~CReplayHost() = default;

    // --- Balls ---
    virtual bool HasMatchBall() = 0;
    virtual void RecordEndOfBallReplay() = 0;
    // The replay ball takes the match ball's recorder.
    virtual void TakeBallRecorder() = 0;
    virtual float GetBallReplayStartTime() = 0;
    virtual void SeekBallReplay(float time) = 0;
    // False at the end of the data.
    virtual bool ProcessBallReplay(float dt) = 0;
    virtual bool BallReplayHasFloorCollision(float time) = 0;
    // The distance across the ground from the point (court coordinates) to
    // the nearest ball boy or line judge on show (large for none).
    virtual float GetOfficialDistance(const RwV3d &at) = 0;
    virtual RwV3d GetReplayBallVelocity() = 0;
    virtual RwV3d GetReplayBallPosition() = 0;   // court coordinates
    virtual RwV3d GetMatchBallPosition() = 0;    // court coordinates
    virtual void RemoveBallEndOfReplay() = 0;

    // --- Recorded characters ---
    virtual int GetPlayerCharacter(int slot) = 0;
    virtual int CountOfficials() = 0;
    virtual int GetOfficialCharacter(int index) = 0;
    virtual void FinishReplayRecording(int character) = 0;
    virtual void BeginCharacterReplay(int character) = 0;
    virtual float GetCharacterReplayStartTime(int character) = 0;
    virtual void SeekCharacterReplay(int character, float time) = 0;
    virtual bool UpdateCharacterReplay(int character, float dt) = 0;
    virtual void EndCharacterReplay(int character) = 0;
    virtual void RemoveCharacterEndOfReplay(int character) = 0;
    virtual void UpdateCharacterShadows(int character) = 0;
    virtual void SetPlayerDetailLevel(int slot, int level) = 0;

    // --- The match ---
    virtual unsigned int GetLastShotFlags() = 0;
    virtual int GetLastHitter() = 0;                 // player slot
    virtual int GetPlayerIndex(int slot) = 0;
    virtual float GetCourtEndAngle(int slot) = 0;    // 0 or 180
    virtual RwV3d GetFramePosition(int slot) = 0;
    virtual bool FindReplayShotTimes(int slot, unsigned int shotFlags, CReplayShotTimes *times) = 0;
    virtual bool HaveEndsChanged() = 0;
    virtual bool IsTieBreak() = 0;
    virtual void SetWinnerState(int state) = 0;      // the winning team's first player
    virtual void SkipToGame() = 0;

    // --- The court ---
    virtual void ClearMarks() = 0;
    virtual void BuildNetMesh() = 0;
    virtual void UpdateNet(float dt) = 0;
    virtual float GetCourtWidth() = 0;
    virtual float GetCourtLength() = 0;
    virtual float GetBaselineZ() = 0;                // |z| of the baselines, as the line calls put them
    virtual float GetReplayCameraHeight() = 0;

    // --- Cameras ---
    virtual void SetCurrentView(int view) = 0;
    virtual void ProcessCamera(float dt) = 0;
    virtual void SetCamera(const char *name) = 0;
    virtual CCameraDef *FindCameraDef(const char *name) = 0;
    virtual CCameraDef *GetCurrentCameraDef() = 0;
    virtual void PushCamera() = 0;
    virtual int PopCamera(bool restart) = 0;
    virtual int GetCurrentCameraMode() = 0;
    virtual void SelectDefaultCamera() = 0;

    // --- The application ---
    virtual float GetGameTime() = 0;
    virtual float GetReplayBlend() = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsMenuFinished() = 0;
    virtual void Resume() = 0;
    virtual void UpdateMenus(float dt) = 0;
    virtual void UpdateSound(float dt) = 0;
    // A button press on any enabled pad, consumed.
    virtual bool AnyButtonPressed() = 0;
    virtual void RequestReplay() = 0;
    virtual void RequestExitReplay() = 0;
    virtual void RecordMatchEvent(int team, int code, float delay, float y, float hold) = 0;
    virtual void RequestSplitScreen() = 0;
    virtual bool IsMatchOver() = 0;
    virtual void StartFadeOut() = 0;
    virtual void UpdateHUD(float dt) = 0;
};
