// WinMain: the start-up in its fixed order, the main loop and the shutdown.
//
// The order is what the services rely on: the log before anything traces, the
// window before the engine, the engine before the black frame and the sound,
// the pads before the settings that configure them, the counter read just
// before the loop so the first update gets the time since then. Every
// start-up failure ends the program with exit status 1, so that whoever
// started it (a terminal, a script) learns that nothing will be shown.
//
// Whatever way the run ends, it gives back what it took (the application and
// the services it started, the window, its class, COM and the log), so that
// the process is left as it was found: a second run in the same process
// registers its window class afresh instead of failing at once.
//
// A start-up that fails also says why on standard error, in one line naming
// the log (or the application's own line, when it refused to start): the
// person who started the program from a terminal sees nothing else, since
// the debugger output reaches the terminal only when asked.
#include "Shell.h"

#include "Bindings.h"
#include "com.h"
#include "GameRand.h"
#include "GameSaves.h"
#include "HostPath.h"
#include "Input.h"
#include "Onscreen.h"
#include "Pad.h"
#include "PcPlatform.h"
#include "PcSound.h"
#include "ShellApp.h"
#include "ShellGlobals.h"
#include "SplashScreen.h"
#include "SoundManager.h"
#include "trace.h"
#include "traceengine.h"

#include <cstdio>

namespace {

CShellHost *s_Host = nullptr;
ShellClockFunc s_Clock = nullptr;
// The log could not be written: said once the start has gone through, or
// folded into the start's failure line, so a failed start says one line.
bool s_LogRefused = false;

// The shortest time between two updates: 1/60 s in single precision.
constexpr float kUpdatePeriod = 0.016666668f;

// Start-up step: the per-computer log, named after the computer (at most 15 characters).
void OpenComputerLog(char *computerName, DWORD nameSize)
{
    DWORD size = nameSize;
    if (!GetComputerNameA(computerName, &size))
        computerName[0] = '\0';
    snprintf(GlogName, sizeof(GlogName), "valdrix_pc_%.15s.log", computerName);
    LogFile = HostFileOpen(GlogName, "w");
    s_LogRefused = LogFile == nullptr;
}

// The terminal's line for a log that could not be written, once the start went through.
void SayTheLogIsRefused()
{
    if (s_LogRefused)
        fprintf(stderr, "Ostelin: cannot write the log %s in this folder; the game goes on without it.\n", GlogName);
}

// The terminal's one line for a start-up that failed; run while the log is still open.
void SayWhyTheStartFailed(const char *why)
{
    if (LogFile != nullptr)
        fprintf(stderr, "Ostelin: the game cannot start: %s (the log %s says more).\n", why, GlogName);
    else if (s_LogRefused)
        fprintf(stderr, "Ostelin: the game cannot start: %s (and the log %s cannot be written in this folder).\n",
                why, GlogName);
    else
        fprintf(stderr, "Ostelin: the game cannot start: %s.\n", why);
}

// WinMain's result for a start-up that failed.
constexpr int kStartFailed = 1;

// Start-up step: find or make the "Saves" folder, leaving the working directory as it was.
void CheckSavesDirectory()
{
    Trace(-1, TRACE_PLATFORM, "Checking for saves directory...\n");
    if (SetCurrentDirectoryA("Saves")) {
        Trace(-1, TRACE_PLATFORM, "Found it!\n");
        SetCurrentDirectoryA("..");
        return;
    }
    Trace(-1, TRACE_PLATFORM, "Didn't find it! Creating one...\n");
    if (CreateDirectoryA("Saves", nullptr))
        Trace(-1, TRACE_PLATFORM, "Ok.\n");
    else
        Trace(-1, TRACE_PLATFORM, "Couldn't create saves directory! Tournament mode won't work.\n");
}

// Start-up steps from the engine's start to the window on screen.
void StartEngineUse(char *commandLine, int showCommand)
{
    InstallRwDebugHandler();
    ShowBlackFrame(App->GetWidth(), App->GetHeight(), GmainWindow);
    GengineUp = 1;
    Trace(-1, TRACE_PLATFORM, "Vellum is now initialised.\n");
    Trace(0, TRACE_PLATFORM, "Vellum Engine version: %x\n", (unsigned)RwEngineGetVersion());
    if (gc_Platform.IsFullScreen()) {
        Trace(-1, TRACE_PLATFORM, "full screen was selected\n");
        SetWindowLongA(GmainWindow, GWL_STYLE, (LONG)WS_POPUP);
        ShowCursor(FALSE);
        SetCursor(nullptr);
    }
    App->CommandLine(commandLine);
    App->CameraSize(nullptr);
    ShowWindow(GmainWindow, showCommand);
    UpdateWindow(GmainWindow);
}

// Start-up steps from the sound to the input; false when the keyboard cannot be had.
bool StartServices()
{
    Trace(-1, TRACE_PLATFORM, "gc_Sound.Initialize...\n");
    gc_Sound.Initialize();
    // The frame change lets a full-screen pop-up style take effect in the
    // display's corner; a window stays where it opened.
    const UINT stay = gc_Platform.IsFullScreen() ? 0 : SWP_NOMOVE;
    SetWindowPos(GmainWindow, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | stay);
    Trace(-1, TRACE_PLATFORM, "psDisplaySplashScreen...\n");
    psDisplaySplashScreen();
    Trace(-1, TRACE_PLATFORM, "PCPrecacheSoundFX...\n");
    PCPrecacheSoundFX();

    Trace(-1, TRACE_PLATFORM, "InitializeKeyboard...\n");
    if (!InitializeKeyboard()) {
        Trace(0, TRACE_PLATFORM, "Failed to initialize keyboard.\n");
        SayWhyTheStartFailed("the keyboard cannot be read");
        return false;
    }
    Trace(-1, TRACE_PLATFORM, "InitializeJoystick...\n");
    InitializeJoystick();
    Trace(-1, TRACE_PLATFORM, "InitPads...\n");
    App->InitPads();
    LoadBindingsFile();
    for (int n = 0; n < 4; n++) {
        CPad *pad = App->GetPad(n);
        if (pad != nullptr)
            pad->SetBindingTable(n);
    }
    Trace(-1, TRACE_PLATFORM, "PC load configuration file...\n");
    gc_GameSaves.LoadGameSettings(0);
    return true;
}

// Seconds since last as a single-precision float; last becomes now.
float TakeElapsed(LARGE_INTEGER frequency, LARGE_INTEGER *last)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double seconds = (double)(now.QuadPart - last->QuadPart) / (double)frequency.QuadPart;
    *last = now;
    return (float)seconds;
}

void MainLoop(LARGE_INTEGER frequency, LARGE_INTEGER last)
{
    MSG msg = {};
    while (msg.message != WM_QUIT) {
        if (!Gforeground) {
            // Background: block until something arrives; each message gives one update of no time.
            WaitMessage();
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            App->Update(0.0f);
            Sleep(0);
        } else if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            Sleep(0);
        } else {
            GupdateTime += TakeElapsed(frequency, &last);
            if (GupdateTime < kUpdatePeriod) {
                Sleep(1);
                continue;
            }
            PollInput();
            Trace(0, TRACE_PLATFORM, "We have reached NonActive %f Alt = %d, Forground = %d\n", GupdateTime,
                  GaltPressed, Gforeground);
            App->Update(GupdateTime);
            Trace(0, TRACE_PLATFORM, "We have finished Update!\n");
            GframeCount++;
            GupdateTime = 0.0f;
            Sleep(0);
        }
    }
}

void CloseLog()
{
    if (LogFile != nullptr) {
        fflush(LogFile);
        fclose(LogFile);
        LogFile = nullptr;
    }
}

// The end of a run whose start-up failed: the window's class (when this run
// registered it) and COM given back and the log closed. The window itself is
// gone by now.
void EndRun(HINSTANCE instance, bool comStarted, bool classRegistered)
{
    if (classRegistered)
        UnregisterMainWindowClass(instance);
    if (comStarted)
        CoUninitialize();
    CloseLog();
}

// A start-up that failed after the application was made: it is deleted
// (ending the engine when that started) and the services that started are
// stopped, as the shutdown does. The bindings are not saved: they were not
// loaded yet, and saving would overwrite the player's with defaults.
void AbandonStartUp(HINSTANCE instance)
{
    const bool servicesStarted = GengineUp != 0;
    if (servicesStarted) {
        if (gc_Platform.IsFullScreen())
            ShowCursor(TRUE);
        GengineUp = 0;
        InstallNullFree();
        s_Host->DestroyBallLights();
    }
    delete App;
    App = nullptr;
    if (servicesStarted) {
        SOUND_Shutdown();
        ShutdownInput();
    }
    if (GmainWindow != nullptr)
        DestroyWindow(GmainWindow);
    EndRun(instance, true, true);
}

void Shutdown(HINSTANCE instance)
{
    Sleep(1000);
    SaveBindingsFile();
    ShowCursor(TRUE);
    GengineUp = 0;
    Trace(-1, TRACE_PLATFORM, "Getting Rw memory functions...\n");
    if (RwOsGetMemoryInterface() != nullptr) {
        Trace(-1, TRACE_PLATFORM, "Setting rwfree...\n");
        InstallNullFree();
    } else {
        Trace(-1, TRACE_PLATFORM, "memfuncs was null! erk!\n");
    }
    s_Host->DestroyBallLights();
    Trace(-1, TRACE_PLATFORM, "Deleting App...\n");
    delete App;
    App = nullptr;
    Trace(-1, TRACE_PLATFORM, "SOUND_Shutdown...\n");
    SOUND_Shutdown();
    ShutdownInput();
    Trace(-1, TRACE_PLATFORM, "DestroyWindow...\n");
    DestroyWindow(GmainWindow);
    UnregisterMainWindowClass(instance);
    Trace(-1, TRACE_PLATFORM, "Shutting down COM...\n");
    CoUninitialize();
    Trace(-1, TRACE_PLATFORM, "Closing log file...\n");
    Trace(-1, TRACE_PLATFORM, "%s - 0 issue(s), 0 dilemma(s)\n", GlogName);
    CloseLog();
}

} // namespace

void ShowBlackFrame(int width, int height, HWND window)
{
    RwCamera *camera = RwCameraCreate();
    if (camera == nullptr)
        return;
    RwRaster *raster = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA);
    if (raster != nullptr) {
        RwCameraSetRaster(camera, raster);
        RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraShowRaster(camera, window, 0);
        RwRasterDestroy(raster);
        RwCameraSetRaster(camera, nullptr);
    }
    RwCameraDestroy(camera);
}

void SetShellHost(CShellHost *host) { s_Host = host; }

CShellHost *GetShellHost() { return s_Host; }

void SetShellClock(ShellClockFunc clock) { s_Clock = clock; }

time_t ShellClockNow() { return s_Clock != nullptr ? s_Clock() : time(nullptr); }

int WinMain(HINSTANCE instance, HINSTANCE previous, char *commandLine, int showCommand)
{
    static char empty[] = "";
    if (commandLine == nullptr)
        commandLine = empty;
    InstallCrashHandler(CrashHandler);
    char computerName[MAX_COMPUTERNAME_LENGTH + 1];
    OpenComputerLog(computerName, sizeof(computerName));
    WriteStartupReport(computerName);
    CheckSavesDirectory();
    GameSrand((unsigned int)ShellClockNow());
    ApplyTraceVerbosityOption(commandLine);

    GprogramInstance = instance;
    GmainWindow = nullptr;
    App = s_Host != nullptr ? s_Host->CreateTennisApp() : nullptr;
    if (App == nullptr) {
        SayWhyTheStartFailed("the application could not be made");
        EndRun(instance, false, false);
        return kStartFailed;
    }
    CoInitialize(nullptr);
    SplitCommandLine(commandLine);
    App->SetPlatform(&gc_Platform);
    if (!RegisterMainWindowClass(instance)) {
        // The class name is someone else's: it stays registered.
        SayWhyTheStartFailed("the window's class could not be registered");
        delete App;
        App = nullptr;
        EndRun(instance, true, false);
        return kStartFailed;
    }
    GmainWindow = CreateMainWindow(instance);
    if (GmainWindow == nullptr) {
        SayWhyTheStartFailed("the window could not be opened");
        AbandonStartUp(instance);
        return kStartFailed;
    }
    gc_Platform.SetMainWindow(GmainWindow);
    gc_Platform.SetInstance(instance);

    Trace(-1, TRACE_PLATFORM, "Going for RwInitialise...\n");
    if (!App->RwInitialise(GmainWindow)) {
        Trace(-1, TRACE_PLATFORM, "RwInitialise crashed and burned. D'oh.\n");
        if (const char *refusal = App->GetStartFailure())
            fprintf(stderr, "Ostelin: %s\n", refusal);
        else
            SayWhyTheStartFailed("the engine did not start");
        AbandonStartUp(instance);
        return kStartFailed;
    }
    StartEngineUse(commandLine, showCommand);
    if (!StartServices()) {
        AbandonStartUp(instance);
        return kStartFailed;
    }
    SayTheLogIsRefused();

    LARGE_INTEGER frequency, last;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&last);
    SetFrontendScale(App->GetWidth(), App->GetHeight());
    MainLoop(frequency, last);
    Shutdown(instance);
    return 0;
}
