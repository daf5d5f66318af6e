// What the program shell keeps for the whole run and the PC services read:
// whether the main window is the active one, the main window and program
// instance, and the 16-byte buffer the last captured key name is copied into.
#pragma once

#include "win32.h"

// 1 while the main window is the active window; written by the main window's procedure.
extern int Gforeground;
// The main window and the program instance (also kept by gc_Platform); null until the shell set them.
extern HWND GmainWindow;
extern HINSTANCE GprogramInstance;
// The key-name buffer: KEY_NAME_BUFFER_SIZE bytes taken before the program starts; may be null.
constexpr int KEY_NAME_BUFFER_SIZE = 16;
extern char *GkeyNameBuffer;
