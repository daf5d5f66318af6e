// The PC platform's answers, and gc_Platform.
#include "PcPlatform.h"
#include "GlobalOrder.h"

#include "DisplayDialog.h"
#include "GameMemory.h"
#include "PakEngineFiles.h"
#include "RwSkel.h"
#include "trace.h"
#include "traceengine.h"

namespace {

// The window stand-in's own lines (a message box with no display to show it on) join the trace.
void TraceWindowLine(const char *line) { Trace(-1, TRACE_PLATFORM, "%s", line); }

} // namespace

GLOBAL_OBJECT(GLOBAL_SLOT_PLATFORM) CPcPlatform gc_Platform;
GLOBAL_WITNESS(GLOBAL_SLOT_PLATFORM, gc_Platform);

// Hooks the window layer's text into Trace while global objects are still being built, so its
// lines are traced from before the shell runs.
CPcPlatform::CPcPlatform() { Win32SetDiagnosticOutput(TraceWindowLine); }

RwDebugHandler CPcPlatform::GetDebugHandler() { return TraceGetStartupRwDebugHandler(); }

// The count wraps to 0 after 2^32 ms, about 49.7 days; unsigned differences between two readings
// stay right across the wrap.
unsigned int CPcPlatform::GetTime() { return timeGetTime(); }

int CPcPlatform::ShowRaster(RwCamera *camera) {
    return RwCameraShowRaster(camera, m_MainWindow, 0) != nullptr ? 1 : 0;
}

int CPcPlatform::SelectDevice() {
    std::vector<const char *> words;
    // The pointers borrow the strings in m_Words, so that list must not change until
    // RunDisplayDialog returns.
    for (const std::string &word : m_Words)
        words.push_back(word.c_str());
    if (!RunDisplayDialog(m_MainWindow, (int)words.size(), words.data(), m_DisplayConfigPath.c_str()))
        return 0;
    const CDisplayDialogState &state = GetDisplayDialogState();
    // The subsystem goes first because video mode indices are counted within the current
    // subsystem.
    if (!RwEngineSetSubSystem(state.m_ChosenSubSystem) || !RwEngineSetVideoMode(state.GcurSelVM))
        return 0;
    RwVideoModeRecord mode{};
    if (RwEngineGetVideoModeInfo(&mode, state.GcurSelVM) == nullptr)
        return 0;
    // Reached only once the engine has accepted the mode, so a failed selection leaves the earlier
    // value.
    m_FullScreen = (mode.flags & rwVIDEOMODEEXCLUSIVE) != 0;
    RwSkel *application = GetApplication();
    // With no application yet the size is skipped, and the selection still succeeds.
    if (application != nullptr) {
        if (m_FullScreen)
            application->SetSize(mode.width, mode.height);
        else
            application->SetSize(640, 448);
    }
    return 1;
}

// The table returned is a member, so the pointer stays good as long as this object lives.
RwMemoryFunctions *CPcPlatform::GetMemoryFunctions() {
    m_MemoryFunctions.rwmalloc = LockedMalloc;
    m_MemoryFunctions.rwfree = LockedFree;
    m_MemoryFunctions.rwrealloc = LockedRealloc;
    m_MemoryFunctions.rwcalloc = LockedCalloc;
    return &m_MemoryFunctions;
}

int CPcPlatform::InstallPakFileSystem() { return PakInstallEngineFileFunctions() ? 1 : 0; }

int CPcPlatform::OnEngineStarted() { return 1; }

int CPcPlatform::RestoreFileSystem() { return PakRestoreEngineFileFunctions() ? 1 : 0; }

void CPcPlatform::SetCommandLineWords(int count, const char *const *words) {
    m_Words.clear();
    // A null word is kept as an empty one, since a std::string cannot be built from null and
    // dropping it would shift later words.
    for (int i = 0; i < count; i++)
        m_Words.push_back(words[i] != nullptr ? words[i] : "");
}

void PlatformStartLoadingScreen() {}

void PlatformStopLoadingScreen() {}
