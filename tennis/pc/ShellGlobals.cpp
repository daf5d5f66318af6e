// The shell's globals that the PC services read (see ShellGlobals.h).
#include "ShellGlobals.h"
#include "GlobalOrder.h"

#include <new>

CShellApp *App = nullptr;
int Gforeground = 1; // the main window is active when it is made
int GaltPressed = 0;
int GengineUp = 0;
float GupdateTime = 0.0f;
int GframeCount = 0;
HWND GmainWindow = nullptr;
HINSTANCE GprogramInstance = nullptr;
char *GkeyNameBuffer = nullptr;
char GlogName[LOG_NAME_SIZE] = "valdrix_pc_.log";

namespace {
// Takes the key-name buffer in its place among the global objects (it is never given back).
struct CKeyNameBufferMaker {
    CKeyNameBufferMaker() { GkeyNameBuffer = new (std::nothrow) char[KEY_NAME_BUFFER_SIZE](); }
};
} // namespace

GLOBAL_OBJECT(GLOBAL_SLOT_KEY_NAME_BUFFER) static CKeyNameBufferMaker s_KeyNameBufferMaker;
GLOBAL_WITNESS(GLOBAL_SLOT_KEY_NAME_BUFFER, GkeyNameBuffer);
