// What the camera system asks of the match, the court and the application.
//
// Cameras sit above match play and the court but below the application and
// the menus, and the match and court objects are built elsewhere. So the
// camera reaches all of them through these small interfaces: the layers that
// own the objects implement them and install them with CCamera::SetHosts;
// tests install recording fakes. Every method has a harmless default ("no
// ball", "no player", "not in a match"), so a camera with nothing installed
// behaves as in the frontend.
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
    virtual bool IsSingles() { return true; }
    virtual bool IsGameOnscreen() { return false; }
    // The match ball's position relative to the court centre; false without a ball.
    virtual bool GetBallPosition(RwV3d *) { return false; }
    // Player index (0 or 1) of team (0 or 1), or null.
    virtual ICameraPlayer *GetPlayer(int, int) { return nullptr; }
    // Players 0 to 3, team 0's first; in singles index 1 is team 1's player.
    virtual ICameraPlayer *GetPlayerByIndex(int) { return nullptr; }
    // 0 or 1 after the match (-1 before the end in one game mode).
    virtual int GetWinningTeam() { return 0; }
    // which 0: the team that served first in the match; 1: the other one.
    virtual int GetServeOrderTeam(int which) { return which; }
    // The ideal placement for a default broadcast camera mode: position, field
    // of view and (mode 8) a dolly value in -1 to 1.
    virtual void GetPerfectCameraPosition(int, float *x, float *y, float *z, float *fov, float *extra)
    {
        *x = 0.0f, *y = 0.0f, *z = 0.0f, *fov = 0.4f, *extra = 0.0f;
    }
    virtual void SkipToGame() {}
    virtual void SetMenuPageShown(bool) {}
};

// The court and arena.
class ICameraCourt {
public:
    virtual ~ICameraCourt() = default;
    virtual RwRGBA GetClearColour() { return RwRGBA{0, 0, 0, 255}; }
    virtual RwV3d GetCentre() { return RwV3d{0.0f, 0.0f, 0.0f}; }
    // The umpire character's position; false without umpire.
    virtual bool GetUmpirePosition(RwV3d *) { return false; }
    virtual void SetStartCamera(const char *) {}
    // The court model of that name turned (degrees) or moved along axis 0 x,
    // 1 y, 2 z; nothing when the court has no such model.
    virtual void RotateModel(const char *, int, float) {}
    virtual void MoveModel(const char *, int, float) {}
    virtual void SetPlayersVisible(bool) {}
    // Sides: 0 bottom, 1 top.
    virtual void EnableLineJudges(int) {}
    virtual void DisableLineJudges(int) {}
    virtual void EnableBallBoy(int) {}
    virtual void DisableBallBoy(int) {}
    virtual void EnableDff(const char *) {}
    virtual void DisableDff(const char *) {}
};

// The application, its pads and the menus.
class ICameraApp {
public:
    virtual ~ICameraApp() = default;
    // The screen's size in pixels.
    virtual int GetScreenWidth() { return 640; }
    virtual int GetScreenHeight() { return 448; }
    // Presents the camera's raster in the window; 0 on failure.
    virtual int ShowRaster(RwCamera *) { return 1; }
    // The player a view follows (null: none).
    virtual void SetViewPlayer(int, ICameraPlayer *) {}
    virtual ICameraPlayer *GetViewPlayer(int) { return nullptr; }
    virtual bool IsReplaying() { return false; }
    // The replay ball's position relative to the court centre; false without one.
    virtual bool GetReplayBallPosition(RwV3d *) { return false; }
    virtual void StartFadeOut() {}
    virtual void SetupPlayerDetailLevels(const RwV3d &, float) {}
    virtual int CountAssignedControllers() { return 1; }
    // The pad's camera button went down this update.
    virtual bool CameraControlPressed(int) { return false; }
    virtual void ShowPlayerCaptions(bool) {}
    virtual void ShowOverlays(bool) {}
    virtual void ShowReplayIcon(bool) {}
    // The menus: a variable of the settings blackboard, page flow.
    virtual void SetMenuVariable(const char *, int) {}
    virtual void GotoMenu(const char *) {}
    virtual void EndMenu() {}
};
