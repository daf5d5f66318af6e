// The PC platform: the start-up debug handler, the millisecond clock, showing
// a camera's raster in the main window, display selection without a dialog,
// the locked heap as the engine's memory, and the engine's file functions on
// the game's archives. One instance, gc_Platform, lives for the whole run.
//
// The shell keeps the main window and program instance here and hands in its
// split command-line words before RwInitialise, so that display selection can
// read its options ("-subsystem N", "-videomode N", "-windowed"); the file
// "display.cfg" in the working directory is the next source (DisplayDialog.h).
#pragma once

#include "Platform.h"
#include "win32.h"

#include <string>
#include <vector>

class CPcPlatform : public CPlatform {
public:
    CPcPlatform();
    ~CPcPlatform() override = default;

    RwDebugHandler GetDebugHandler() override;
    unsigned int GetTime() override;
    int ShowRaster(RwCamera *camera) override;
    // Chooses the display (DisplayDialog.h), sets it in the engine and gives the
    // application the mode's size (a window: 640 x 448); 0 on failure.
    int SelectDevice() override;
    RwMemoryFunctions *GetMemoryFunctions() override;
    int InstallPakFileSystem() override;
    int OnEngineStarted() override;

    // Puts the engine's own file functions back (for writing a screenshot to disk); false
    // when the engine has none or none were saved.
    int RestoreFileSystem();

    void SetMainWindow(HWND window) { m_MainWindow = window; }
    HWND GetMainWindow() const { return m_MainWindow; }
    void SetInstance(HINSTANCE instance) { m_Instance = instance; }
    HINSTANCE GetInstance() const { return m_Instance; }
    // Set by display selection: the chosen mode takes the whole display.
    bool IsFullScreen() const { return m_FullScreen; }

    // The shell's split command line (word 0 the program name); copied.
    void SetCommandLineWords(int count, const char *const *words);
    // Where display selection reads its file; "display.cfg" unless tests say otherwise.
    void SetDisplayConfigPath(const char *path) { m_DisplayConfigPath = path != nullptr ? path : ""; }

private:
    HWND m_MainWindow = nullptr;
    HINSTANCE m_Instance = nullptr;
    bool m_FullScreen = false;
    RwMemoryFunctions m_MemoryFunctions{};
    std::vector<std::string> m_Words;
    std::string m_DisplayConfigPath = "display.cfg";
};

extern CPcPlatform gc_Platform;

// Called by the application around loading; nothing to do on this platform.
void PlatformStartLoadingScreen();
void PlatformStopLoadingScreen();
