// The shell's globals that the PC services read (see ShellGlobals.h).
#include "ShellGlobals.h"

#include <new>

int Gforeground = 1; // the main window is active when it is made
HWND GmainWindow = nullptr;
HINSTANCE GprogramInstance = nullptr;
char *GkeyNameBuffer = new (std::nothrow) char[KEY_NAME_BUFFER_SIZE]();
