// A stand-in for the game's application until it is built: it starts the
// engine through the skeleton, opens the archives, sets up the overlay with
// its fonts, and each update draws one frame with a line of text. Its host
// gives WinMain this application and the stand-in global objects of the game
// areas not built yet (PlaceholderGlobals.cpp). The application's own code
// replaces this folder.
#pragma once

#include "Pad.h"
#include "ShellApp.h"

class CPlaceholderApp : public CShellApp {
public:
    // Bit of the flags: the engine runs.
    static constexpr int kEngineRunning = 0x1;
    // Bytes of the load buffer taken from the engine once the archives are open.
    static constexpr size_t kLoadBufferSize = 0x180000;

    CPlaceholderApp();
    ~CPlaceholderApp() override;

    // The skeleton's start-up, then the archives and the overlay; 0 on failure
    // (the engine is terminated again when the main archive is missing).
    int RwInitialise(HWND window) override;
    // Releases the camera and its rasters, then stops the engine; 1.
    int RwTerminate() override;
    // One frame: clear, a line of text, show. Returns at once for 0 seconds.
    int Update(float seconds) override;

    // "-log" and a file name start the "-log" file; the display options are left to the
    // platform; other words are reported unknown.
    int ParseCommandLine(int count, char **words) override;
    void InitPads() override;
    CPad *GetPad(int n) override;

    bool IsEngineRunning() const { return (m_Flags & kEngineRunning) != 0; }
    RwCamera *GetCamera() const { return m_Camera; }
    int GetUpdateCount() const { return m_UpdateCount; }

private:
    bool OpenArchives();
    bool CreateCamera(HWND window);
    void DestroyCamera();

    RwCamera *m_Camera = nullptr;
    RwTexDictionary *m_Textures = nullptr;
    void *m_LoadBuffer = nullptr;
    CPad m_Pads[4];
    bool m_PadsMade = false;
    int m_UpdateCount = 0;
};

// The host WinMain is given by the program's entry.
CShellHost &GetPlaceholderHost();

// The program's 25 global objects in their order (stand-ins where an area is
// not built yet). Referring to the table links every one of them in.
const void *const *PlaceholderGlobalObjects(int *count);
