// The program's entry: the command line joined into one string, as the shell
// takes it, and the game drawn through OpenGL. Without a display the program
// stops at once with a message and exit code 1 (it would otherwise run unseen
// on SDL's offscreen driver, which only SDL_VIDEODRIVER=offscreen asks for).
//
// The C heap keeps the memory it was given: the OpenGL driver (Mesa's
// llvmpipe) takes and frees vertex and index storage of hundreds of
// kilobytes for every draw, and with the C library's defaults each of those
// would come from fresh pages, mapped for the block or grown at the heap's top
// and given back when freed, some 2,000 page faults a second during a match. With
// blocks below 32 MB taken from the heap and freed memory kept there for the
// next frame, a frame reuses the pages of the last one (under 200 faults a
// second, most of them the driver's first use of new shaders).
//
// Every thread allocates from the one heap (the C library would otherwise
// give threads arenas of their own): a helper thread's arena would hold some
// 4 MB through a match, all of it free and never reused by the threads that
// do allocate, and the driver's rasterising threads barely allocate, so they
// do not contend for the one heap.
//
// A fault is caught from the start of main, before the display opens: a crash
// there says so on the terminal and ends with the crash's status like any other.
#include "AppGlobals.h"
#include "Shell.h"
#include "Crowd.h"
#include "CrowdPlugin.h"
#include "ShellApp.h"
#include "StandardParticles.h"
#include "TennisAppHosts.h"
#include "d3d8_gl.h"
#include "win32.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    // Caught from the first instant: opening the display and building the
    // global objects below can fault as well as anything later.
    InstallCrashHandler(CrashHandler);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 1);

    std::string joined;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    std::vector<char> commandLine(joined.begin(), joined.end());
    commandLine.push_back('\0');

    char why[160];
    if (!Win32OpenDisplay(why, sizeof why)) {
        const char *display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "Ostelin: cannot open a window: %s (DISPLAY=%s); start it on a running X display, or with "
                     "SDL_VIDEODRIVER=offscreen to run unseen.\n",
                     why, display != nullptr ? display : "not set");
        return 1;
    }

    int count = 0;
    TennisGlobalObjects(&count);
    D3D8UseOpenGL(TRUE);
    // The court's emitters and crowd draw through the engine's plug-ins.
    UseStandardParticles();
    CCrowd::SetPlugin(CrowdEnginePlugin());
    SetShellHost(&GetTennisShellHost());
    // The instance only has to be a distinct non-null handle.
    static char instanceTag;
    return WinMain(reinterpret_cast<HINSTANCE>(&instanceTag), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
