// IMenuHost: what the menus need of the program around them: the main loop's
// quit message, the text widths of the overlay fonts, the overlay batch
// their drawing goes in, the skip to play, the screen settings, the camera
// views the menu worlds are seen through, the application's pulse and frame
// counter and its loading switches. The application installs the real one on
// the script handler; without one QUIT does nothing and texts measure 0.
// Every call is one the running program must answer, so none has a default.
#pragma once

class IMenuFlag;

class IMenuHost {
public:
    virtual ~IMenuHost() = default;
    // Posts the main loop's quit message.
    virtual void PostQuit(int code) = 0;
    // Width in overlay units of text in font 0 to 14; 0 for none.
    virtual float GetTextWidth(int font, const char *text) = 0;
    // Bracket the menus' drawing in one 2D overlay batch.
    virtual void BeginOverlay() = 0;
    virtual void EndOverlay() = 0;
    // Skips to play; the camera then selects its default camera.
    virtual void SkipToGame() = 0;
    // Screen settings, not stored in the menu variables.
    virtual void SetWidescreen(bool on) = 0;
    virtual void SetScreenPosition(int x, int y) = 0;
    virtual void SetGamma(int value) = 0;
    // Ends the camera update, makes the view current and begins it again
    // without clearing.
    virtual void SwapCamera(int view) = 0;
    // The application's pulse, 0 to 1, and the program's frame counter.
    virtual float GetPulse() = 0;
    virtual int GetFrameCounter() = 0;
    // The camera system's views (view 1 shows menu world 0, view 5 world 1).
    virtual void CameraLookAt(int view, const float from[3], const float at[3]) = 0;
    virtual void SetCameraFOV(float fov, int view) = 0;
    // The view draws into the rectangle (x, y, w, h) of the parent view.
    virtual void SetCameraViewSubRaster(int view, int parent, int x, int y, int w, int h) = 0;
    // Before menu world 0 is drawn: when the current view is not 1, end its
    // update, make view 1 current and begin it without clearing.
    virtual void UseMenuView() = 0;
    // Whether the engine has its Direct3D 8 device: menu movies need it.
    virtual bool HasVideoDevice() = 0;
    // INITIALIZEGAME and the real-time loading switch.
    virtual void InitializeGame(int stage) = 0;
    virtual void SetRealTimeLoading(bool on) = 0;
    // A waving flag of the host's own for an ANIMATEDFLAG object (the caller
    // owns it), or null for the courts' CFlag.
    virtual IMenuFlag *CreateFlag() = 0;
};
