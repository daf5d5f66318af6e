// The application skeleton's default steps and the engine start-up.
//
// The start-up order matters: the archive file functions go in right after
// RwEngineInit so that everything the plug-ins and the device read by name
// comes from the archives; the device is chosen between open and start, the
// only time the engine lets sub-system and video mode change. A failure after
// a successful open closes and terminates the engine again; earlier failures
// leave it as it is, for the program ends at once.
#include "RwSkel.h"

#include "rtbmp.h"
#include "rtpng.h"
#include "rttiff.h"
#include "trace.h"

#include <string.h>

namespace {

// The engine's resource arena, in bytes.
constexpr RwUInt32 kResourceArenaSize = 0x600000;

// Closes and terminates an engine that was opened; used when a later step fails.
void CloseAndTerminate() {
    RwEngineClose();
    RwEngineTerminate();
}

} // namespace

RwSkel::RwSkel(int width, int height) : m_Width(width), m_Height(height) {}

void RwSkel::SetPlatform(CPlatform *platform) {
    m_Platform = platform;
    if (platform != nullptr)
        platform->AttachApplication(this);
}

void RwSkel::SetSize(int width, int height) {
    m_Width = width;
    m_Height = height;
}

int RwSkel::CameraSize(RwRect *rect) { return 1; }

int RwSkel::CommandLine(const char *text) {
    if (text == nullptr)
        return 1;
    char word[kMaxWord + 1];
    const char *p = text;
    while (*p != '\0') {
        while (*p == ' ')
            p++;
        int length = 0;
        while (*p != '\0' && *p != ' ' && length < kMaxWord)
            word[length++] = *p++;
        if (length > 0) {
            word[length] = '\0';
            FileLoad(word);
        }
    }
    return 1;
}

int RwSkel::FileLoad(const char *word) { return 1; }

int RwSkel::InitDebug() {
    TRACE_ASSERT(m_Platform != nullptr);
    if (m_Platform == nullptr)
        return 1;
    RwDebugSetHandler(m_Platform->GetDebugHandler());
    RwDebugReport(rwDEBUGMESSAGE, "skelpc.cpp", 75, m_Title, "Debugging Initialized");
    return 1;
}

int RwSkel::Hook5(void *argument) { return 1; }
int RwSkel::Hook6(void *argument) { return 1; }
int RwSkel::Hook7(void *argument) { return 1; }

int RwSkel::PluginAttach() { return 1; }

int RwSkel::RegisterImageLoaders() {
    return RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr) &&
           RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr) &&
           RwImageRegisterImageFormat("tif", RtTIFFImageRead, nullptr);
}

int RwSkel::Hook10(void *argument) { return 1; }
int RwSkel::Hook11(void *argument) { return 1; }

int RwSkel::RwInitialise(HWND window) {
    TRACE_ASSERT(m_Platform != nullptr);
    if (m_Platform == nullptr)
        return 0;
    DebugPrint("Initializing Vellum:\n");
    Trace(-1, TRACE_PLATFORM, "RwEngineInit...\n");
    if (!RwEngineInit(m_Platform->GetMemoryFunctions(), rwENGINEINITNOFREELISTS, kResourceArenaSize)) {
        Trace(0, TRACE_PLATFORM, "OOPS: Failed to initialize the vellum engine\n");
        return 0;
    }
    m_Platform->InstallPakFileSystem();
    InitDebug();

    Trace(-1, TRACE_PLATFORM, "PluginAttach...\n");
    if (!PluginAttach()) {
        Trace(-1, TRACE_PLATFORM, "PluginAttach failed!\n");
        return 0;
    }

    Trace(-1, TRACE_PLATFORM, "RwEngineOpen...\n");
    HWND display = window; // the open parameters hold only the display identifier
    if (!RwEngineOpen(&display)) {
        Trace(-1, TRACE_PLATFORM, "RwEngineOpen failed!\n");
        return 0;
    }

    if (!SelectDevice()) {
        Trace(-1, TRACE_PLATFORM, "SelectDevice failed!\n");
        CloseAndTerminate();
        return 0;
    }

    Trace(-1, TRACE_PLATFORM, "RwEngineStart...\n");
    if (!RwEngineStart()) {
        Trace(-1, TRACE_PLATFORM, "RwEngineStart failed!\n");
        CloseAndTerminate();
        return 0;
    }

    RegisterImageLoaders();
    m_Platform->OnEngineStarted();
    return 1;
}

int RwSkel::RwTerminate() {
    RwEngineStop();
    Trace(0, TRACE_PLATFORM, "Vellum Engine Stopped!!!\n");
    RwEngineClose();
    Trace(0, TRACE_PLATFORM, "Vellum Engine Closed!!!!1\n");
    RwEngineTerminate();
    Trace(0, TRACE_PLATFORM, "Vellum Engine Terminated!!!!!11\n");
    return 1;
}

int RwSkel::SelectDevice() {
    TRACE_ASSERT(m_Platform != nullptr);
    return m_Platform != nullptr && m_Platform->SelectDevice() ? 1 : 0;
}

int RwSkel::Update(float seconds) { return 1; }

int RwSkel::Hook16(void *argument) { return 1; }
int RwSkel::Hook17(void *argument) { return 1; }
int RwSkel::Hook18(void *argument) { return 1; }
int RwSkel::Hook19(void *argument) { return 1; }
int RwSkel::Hook20(void *argument) { return 1; }
int RwSkel::Hook21(void *argument) { return 1; }

int RwSkel::ShowRaster(RwCamera *camera) {
    TRACE_ASSERT(m_Platform != nullptr);
    return m_Platform != nullptr && m_Platform->ShowRaster(camera) ? 1 : 0;
}
