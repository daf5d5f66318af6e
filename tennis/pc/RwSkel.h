// The application skeleton: one virtual step per stage of an engine
// application's life, and the engine start-up in its fixed order (memory
// functions, archive file functions, debug handler, plug-ins, engine open,
// device choice, engine start, image readers).
//
// The game's application derives from it and overrides the plug-in, start-up,
// termination and update steps. Everything that depends on the operating
// system goes through the platform object, which the shell hands in with
// SetPlatform before any step runs. Steps return 1 for success, 0 for failure.
#pragma once

#include "Platform.h"
#include "rwcore.h"
#include "win32.h"

class RwSkel {
public:
    // Longest word CommandLine hands to FileLoad; longer runs are cut into pieces of this size.
    static constexpr int kMaxWord = 255;

    RwSkel(int width, int height);
    RwSkel(const RwSkel &) = delete;
    RwSkel &operator=(const RwSkel &) = delete;
    virtual ~RwSkel() = default;

    // The camera's rectangle changed (null: none); 1.
    virtual int CameraSize(RwRect *rect);
    // Splits the text at blanks and hands every non-empty word to FileLoad; 1.
    virtual int CommandLine(const char *text);
    // One word of the command line; 1.
    virtual int FileLoad(const char *word);
    // Installs the platform's debug handler and reports "Debugging Initialized"; 1.
    virtual int InitDebug();
    // Three hooks the skeleton offers and nothing calls; 1.
    virtual int Hook5(void *argument);
    virtual int Hook6(void *argument);
    virtual int Hook7(void *argument);
    // Attaches the engine plug-ins; 1 (none by default).
    virtual int PluginAttach();
    // Registers the image readers "bmp", "png" and "tif", stopping at the first failure; 1 when all three were.
    virtual int RegisterImageLoaders();
    // Two more hooks nothing calls; 1.
    virtual int Hook10(void *argument);
    virtual int Hook11(void *argument);
    // Starts the engine on the window; 0 (with its trace line) when a step fails.
    virtual int RwInitialise(HWND window);
    // Stops, closes and terminates the engine; 1.
    virtual int RwTerminate();
    // The platform's device choice; 0 on failure.
    virtual int SelectDevice();
    // One frame; 1.
    virtual int Update(float seconds);
    // Six more hooks nothing calls; 1.
    virtual int Hook16(void *argument);
    virtual int Hook17(void *argument);
    virtual int Hook18(void *argument);
    virtual int Hook19(void *argument);
    virtual int Hook20(void *argument);
    virtual int Hook21(void *argument);
    // Shows the camera's raster through the platform; 0 on failure.
    virtual int ShowRaster(RwCamera *camera);

    // The platform every step goes through (not owned); it learns its application too.
    void SetPlatform(CPlatform *platform);
    CPlatform *GetPlatform() const { return m_Platform; }

    // Client size in pixels; the display choice overwrites it with the chosen mode's.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height);

    const char *GetTitle() const { return m_Title; }
    // The application replaces the title; the text must outlive the skeleton.
    void SetTitle(const char *title) { m_Title = title; }

protected:
    int m_Flags = 0; // the application's own bits

private:
    const char *m_Title = "Vellum Application";
    int m_Width;
    int m_Height;
    CPlatform *m_Platform = nullptr;
};
