// The stand-in application; see PlaceholderApp.h.
#include "PlaceholderApp.h"

#include "GameSavesHost.h"
#include "Onscreen.h"
#include "OnscreenHost.h"
#include "PakFile.h"
#include "ShellGlobals.h"
#include "trace.h"

#include <cstring>
#include <new>

namespace {

// Set by the constructor and cleared by the destructor, so the hosts and the trace query below
// check it for null before use.
CPlaceholderApp *s_App = nullptr; // the one instance, for the trace's engine query

// Registered with the trace in RwInitialise, once the engine is up, and taken out again by the
// destructor.
int EngineRunningQuery() { return s_App != nullptr && s_App->IsEngineRunning() ? 1 : 0; }

// The overlay sees the application's window; the saves reach its pads.
class CPlaceholderOnscreenHost : public COnscreenHost {
public:
    // Without an application the size falls back to 640 x 448, the same numbers the constructor
    // passes to CShellApp.
    int GetWindowWidth() override { return s_App != nullptr ? s_App->GetWidth() : 640; }
    int GetWindowHeight() override { return s_App != nullptr ? s_App->GetHeight() : 448; }
    RwRaster *GetFrontBufferTextureRaster(int) override { return nullptr; }
    void SetModelDirectory(const char *) override {}
};

class CPlaceholderSavesHost : public CGameSavesHost {
public:
    CPad *GetPad(int n) override { return s_App != nullptr ? s_App->GetPad(n) : nullptr; }
};

class CPlaceholderHost : public CShellHost {
public:
    // Makes the application on the first call and returns the same one while it lives. The nothrow
    // new makes a failed allocation come back as null instead of an exception.
    CShellApp *CreateTennisApp() override
    {
        if (s_App == nullptr)
            s_App = new (std::nothrow) CPlaceholderApp;
        return s_App;
    }
    void DestroyBallLights() override {}
};

CPlaceholderOnscreenHost s_OnscreenHost;
CPlaceholderSavesHost s_SavesHost;
CPlaceholderHost s_Host;

} // namespace

CShellHost &GetPlaceholderHost() { return s_Host; }

CPlaceholderApp::CPlaceholderApp() : CShellApp(640, 448)
{
    // Set here as well as in CreateTennisApp, so the hosts find the application however it was
    // made.
    s_App = this;
    SetOnscreenHost(&s_OnscreenHost);
    SetGameSavesHost(&s_SavesHost);
}

CPlaceholderApp::~CPlaceholderApp()
{
    // The engine goes down first, while the trace query and both hosts are still registered.
    // RwTerminate is virtual-safe here: in a destructor the call reaches this class's own version.
    if (IsEngineRunning())
        RwTerminate();
    SetTraceEngineRunningQuery(nullptr);
    SetGameSavesHost(nullptr);
    SetOnscreenHost(nullptr);
    // An instance that is no longer the registered one must not clear its successor's pointer.
    if (s_App == this)
        s_App = nullptr;
}

// DATAPC.PAK is required and its absence fails the start; PATCH.PAK is optional and only logged.
// Called after RwSkel::RwInitialise has succeeded, since RwMalloc needs the engine's memory
// functions.
bool CPlaceholderApp::OpenArchives()
{
    if (!gc_DataPak.OpenArchive("DATAPC.PAK")) {
        Trace(-1, TRACE_MAIN, "Couldn't open DATAPC.PAK file!! argh!!\n");
        Trace(-1, TRACE_MAIN, "Bailing out...\n");
        return false;
    }
    Trace(-1, TRACE_MAIN, "Opened PAK file.\n");
    m_LoadBuffer = RwMalloc(kLoadBufferSize);
    if (gc_PatchPak.OpenArchive("PATCH.PAK"))
        Trace(-1, TRACE_MAIN, "Opened PATCH.PAK file.\n");
    else
        Trace(-1, TRACE_MAIN, "Couldn't open PATCH.PAK file, oh well, didn't need one anyway...\n");
    return true;
}

bool CPlaceholderApp::CreateCamera(HWND window)
{
    // The application's size, held to the window's client: a display that kept the
    // window smaller than a full-screen mode still gets a picture.
    int width = GetWidth(), height = GetHeight();
    RECT client = {};
    // An empty client area, as a minimised window has, is ignored and the full size kept.
    // Otherwise each side takes the smaller value: 640 x 448 in a 600 x 500 client gives 600 x
    // 448.
    if (GetClientRect(window, &client) && client.right > 0 && client.bottom > 0) {
        width = client.right < width ? client.right : width;
        height = client.bottom < height ? client.bottom : height;
    }
    m_Camera = RwCameraCreate();
    RwFrame *frame = RwFrameCreate();
    RwRaster *raster = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA);
    RwRaster *depth = RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER);
    // Nothing is attached yet, so each part that was made is destroyed on its own. m_Camera ends
    // null, which Update and DestroyCamera both test.
    if (m_Camera == nullptr || frame == nullptr || raster == nullptr || depth == nullptr) {
        if (frame != nullptr)
            RwFrameDestroy(frame);
        if (raster != nullptr)
            RwRasterDestroy(raster);
        if (depth != nullptr)
            RwRasterDestroy(depth);
        if (m_Camera != nullptr)
            RwCameraDestroy(m_Camera);
        m_Camera = nullptr;
        return false;
    }
    RwCameraSetFrame(m_Camera, frame);
    RwCameraSetRaster(m_Camera, raster);
    RwCameraSetZRaster(m_Camera, depth);
    return true;
}

void CPlaceholderApp::DestroyCamera()
{
    if (m_Camera == nullptr)
        return;
    // The parts are fetched and detached before anything is destroyed, so the camera never points
    // at a freed raster or frame.
    RwRaster *raster = RwCameraGetRaster(m_Camera);
    RwRaster *depth = RwCameraGetZRaster(m_Camera);
    RwFrame *frame = RwCameraGetFrame(m_Camera);
    RwCameraSetRaster(m_Camera, nullptr);
    RwCameraSetZRaster(m_Camera, nullptr);
    RwCameraSetFrame(m_Camera, nullptr);
    if (raster != nullptr)
        RwRasterDestroy(raster);
    if (depth != nullptr)
        RwRasterDestroy(depth);
    if (frame != nullptr)
        RwFrameDestroy(frame);
    RwCameraDestroy(m_Camera);
    m_Camera = nullptr;
}

int CPlaceholderApp::RwInitialise(HWND window)
{
    if (!RwSkel::RwInitialise(window)) {
        Trace(-1, TRACE_MAIN, "RwSkel::RwInitialise() failed!\n");
        return 0;
    }
    // Set before the steps that can fail, so that RwTerminate on their error paths really stops
    // the engine.
    m_Flags |= kEngineRunning;
    SetTraceEngineRunningQuery(EngineRunningQuery);
    if (!OpenArchives()) {
        // Nothing more will run: stop the engine now rather than leave it to process exit.
        RwTerminate();
        return 0;
    }
    m_Textures = RwTexDictionaryCreate();
    if (m_Textures != nullptr)
        RwTexDictionarySetCurrent(m_Textures);
    if (!CreateCamera(window)) {
        Trace(-1, TRACE_MAIN, "Placeholder: no camera for the overlay\n");
        RwTerminate();
        return 0;
    }
    gc_Onscreen.Initialise(GetWidth(), GetHeight(), m_Camera);
    gc_Onscreen.LoadFonts();
    return 1;
}

// Undoes RwInitialise in reverse and copes with a half-finished start: each resource is tested and
// nulled, so a second call does nothing and returns 1. Camera, textures and buffer must go before
// RwSkel::RwTerminate, as they belong to the running engine.
int CPlaceholderApp::RwTerminate()
{
    DestroyCamera();
    if (m_Textures != nullptr) {
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(m_Textures);
        m_Textures = nullptr;
    }
    if (m_LoadBuffer != nullptr) {
        RwFree(m_LoadBuffer);
        m_LoadBuffer = nullptr;
    }
    if (!IsEngineRunning())
        return 1;
    m_Flags &= ~kEngineRunning;
    return RwSkel::RwTerminate();
}

int CPlaceholderApp::Update(float seconds)
{
    // A step of zero seconds neither counts nor draws, and still reports success.
    if (seconds == 0.0f || m_Camera == nullptr)
        return 1;
    m_UpdateCount++;
    RwRGBA court = {16, 72, 40, 255};
    if (RwCameraBeginUpdate(m_Camera) != nullptr) {
        RwCameraClear(m_Camera, &court, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        gc_Onscreen.Begin();
        gc_Onscreen.PrintText(11, 320.0f, 180.0f, "OSTELIN", 255, 255, 255, 255, true);
        gc_Onscreen.PrintText(2, 320.0f, 230.0f, "The game's screens are on their way.", 230, 230, 160, 255, true);
        gc_Onscreen.End();
        RwCameraEndUpdate(m_Camera);
    }
    ShowRaster(m_Camera);
    return 1;
}

// Starts at 1 to pass over the program name and returns the index after the last word read. For
// "app -log t.txt -windowed" i goes 1, 3, 4. An option that lacks its value at the end of the line
// is logged as unknown.
int CPlaceholderApp::ParseCommandLine(int count, char **words)
{
    int i = 1;
    while (i < count) {
        if (strcmp(words[i], "-log") == 0 && i + 1 < count) {
            SetTraceLogFile(words[i + 1]);
            i += 2;
            continue;
        }
        // The display options are the platform's to read (PcPlatform.h).
        if (strcmp(words[i], "-windowed") == 0) {
            i++;
            continue;
        }
        if ((strcmp(words[i], "-subsystem") == 0 || strcmp(words[i], "-videomode") == 0) && i + 1 < count) {
            i += 2;
            continue;
        }
        Trace(-1, TRACE_MAIN, "Argument %s unknown\n", words[i]);
        i++;
    }
    return i;
}

void CPlaceholderApp::InitPads()
{
    for (int n = 0; n < 4; n++)
        m_Pads[n].Open(n, 0);
    m_PadsMade = true;
}

// Null until InitPads has opened the pads, and for numbers outside 0 to 3.
CPad *CPlaceholderApp::GetPad(int n) { return m_PadsMade && n >= 0 && n < 4 ? &m_Pads[n] : nullptr; }
