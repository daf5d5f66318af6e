// IMenuHost: what the menus need of the program around them: the main loop's
// quit message, the text widths of the overlay fonts, the overlay batch
// their drawing goes in, the skip to play and the screen settings. The application installs the real one on the
// script handler; without one QUIT does nothing and texts measure 0.
#pragma once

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
    // What the recipes reach beyond the overlay; silent by default.
    // Ends the camera update, makes the view current and begins it again.
    virtual void SwapCamera(int) {}
    // Adds (true) or removes the lights of menu world 0.
    virtual void SetMenuLights(bool) {}
    // The application's pulse, 0 to 1, and the program's frame counter.
    virtual float GetPulse() { return 0.0f; }
    virtual int GetFrameCounter() { return 0; }
};
