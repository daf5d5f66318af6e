// What the camera system asks of the match, the court and the application.
//
// Cameras sit above match play and the court but below the application and
// the menus, and the match and court objects are built elsewhere. So the
// camera reaches all of them through these small interfaces: the layers that
// own the objects implement them and install them with CCamera::SetHosts;
// tests install recording fakes. Every method is the implementer's to answer;
// until hosts are installed the camera uses its own (Camera.cpp: "no ball",
// "no player", "not in a match"), so it behaves as in the frontend.
#pragma once

#include "rwcore.h"

// A player character as the cameras see it.
class ICameraPlayer {
public:
    virtual ~ICameraPlayer() = default;
    // The head's position.
    virtual RwV3d GetHeadPos() const = 0;
    // The character frame's modelling matrix (its position and facing).
    virtual RwMatrix GetFrameMatrix() const = 0;
    // The full name, for trace lines.
    virtual const char *GetName() const = 0;
};

// The match state: players, ball, ideal broadcast placements.
class ICameraGame {
public:
    virtual ~ICameraGame() = default;
    virtual bool IsSingles() = 0;
    virtual bool IsGameOnscreen() = 0;
    // The match ball's position relative to the court centre; false without a ball.
    virtual bool GetBallPosition(RwV3d *position) = 0;
    // Player index (0 or 1) of team (0 or 1), or null.
    virtual ICameraPlayer *GetPlayer(int team, int index) = 0;
    // Players 0 to 3, team 0's first; in singles index 1 is team 1's player.
    virtual ICameraPlayer *GetPlayerByIndex(int index) = 0;
    // 0 or 1 after the match (-1 before the end in one game mode).
    virtual int GetWinningTeam() = 0;
    // which 0: the team that served first in the match; 1: the other one.
    virtual int GetServeOrderTeam(int which) = 0;
    // The ideal placement for a default broadcast camera mode: position, field
    // of view and (mode 8) a dolly value in -1 to 1.
    virtual void GetPerfectCameraPosition(int mode, float *x, float *y, float *z, float *fov, float *extra) = 0;
    virtual void SkipToGame() = 0;
    virtual void SetMenuPageShown(bool shown) = 0;
};

// The court and arena.
class ICameraCourt {
public:
    virtual ~ICameraCourt() = default;
    virtual RwRGBA GetClearColour() = 0;
    virtual RwV3d GetCentre() = 0;
    // The umpire character's position; false without umpire.
    virtual bool GetUmpirePosition(RwV3d *position) = 0;
    virtual void SetStartCamera(const char *name) = 0;
    // The court model of that name turned (degrees) or moved along axis 0 x,
    // 1 y, 2 z; nothing when the court has no such model.
    virtual void RotateModel(const char *name, int axis, float amount) = 0;
    virtual void MoveModel(const char *name, int axis, float amount) = 0;
    virtual void SetPlayersVisible(bool on) = 0;
    // Sides: 0 bottom, 1 top.
    virtual void EnableLineJudges(int side) = 0;
    virtual void DisableLineJudges(int side) = 0;
    virtual void EnableBallBoy(int index) = 0;
    virtual void DisableBallBoy(int index) = 0;
    virtual void EnableDff(const char *name) = 0;
    virtual void DisableDff(const char *name) = 0;
};

// The application, its pads and the menus.
class ICameraApp {
public:
    virtual ~ICameraApp() = default;
    // The screen's size in pixels.
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    // Presents the camera's raster in the window; 0 on failure.
    virtual int ShowRaster(RwCamera *camera) = 0;
    // The player a view follows (null: none).
    virtual void SetViewPlayer(int view, ICameraPlayer *player) = 0;
    virtual ICameraPlayer *GetViewPlayer(int view) = 0;
    virtual bool IsReplaying() = 0;
    // The replay ball's position relative to the court centre; false without one.
    virtual bool GetReplayBallPosition(RwV3d *position) = 0;
    virtual void StartFadeOut() = 0;
    virtual void SetupPlayerDetailLevels(const RwV3d &camera, float fovFactor) = 0;
    virtual int CountAssignedControllers() = 0;
    // The pad's camera button went down this update.
    virtual bool CameraControlPressed(int pad) = 0;
    virtual void ShowPlayerCaptions(bool on) = 0;
    virtual void ShowOverlays(bool on) = 0;
    virtual void ShowReplayIcon(bool on) = 0;
    // The menus: a variable of the settings blackboard, page flow.
    virtual void SetMenuVariable(const char *name, int value) = 0;
    virtual void GotoMenu(const char *page) = 0;
    virtual void EndMenu() = 0;
};
