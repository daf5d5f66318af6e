// What the program shell keeps for the whole run and the PC services read:
// the application, whether the main window is the active one, the main
// window and program instance, the engine and update state, and the 16-byte
// buffer the last captured key name is copied into.
#pragma once

#include "win32.h"

class CShellApp;

// The application object; set by WinMain, deleted at shutdown (null afterwards).
extern CShellApp *App;
// 1 while the main window is the active window; written by the main window's procedure.
extern int Gforeground;
// Set when a system key (an Alt combination) goes down; cleared by the next activation.
extern int GaltPressed;
// 1 from the end of the engine's start-up (after the black frame) until shutdown begins.
extern int GengineUp;
// Seconds accumulated since the last update (single precision, cleared after each update).
extern float GupdateTime;
// Updates run since start-up; the game's frame number.
extern int GframeCount;
// The main window and the program instance (also kept by gc_Platform); null until the shell set them.
extern HWND GmainWindow;
extern HINSTANCE GprogramInstance;
// The key-name buffer: KEY_NAME_BUFFER_SIZE bytes taken before the program starts; may be null.
constexpr int KEY_NAME_BUFFER_SIZE = 16;
extern char *GkeyNameBuffer;
// The per-computer log's file name as opened ("valdrix_pc_<computer>.log"); the log's last line names it.
constexpr int LOG_NAME_SIZE = 64;
extern char GlogName[LOG_NAME_SIZE];
