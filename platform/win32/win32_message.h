// Window classes, window procedures, message queues, time, the cursor and
// message boxes: the part of the Windows stand-in that carries the game's main
// loop. Included by win32.h; callers include win32.h.
//
// Queues. Every thread that calls a message function gets its own queue
// (thread-safe). A window's messages go to the queue of the thread that
// created it; PostThreadMessageA reaches another thread's queue by its id
// (GetCurrentThreadId), once that thread has called any message function.
// WM_QUIT is not queued: PostQuitMessage raises a flag that the queue reports
// as WM_QUIT once every posted message before it was taken.
//
// Events. One pump turns SDL's events into window messages. It runs inside
// PeekMessageA, GetMessageA and WaitMessage (and Win32PumpEvents) on the
// thread that created the SDL windows, and posts:
//   focus gained / lost      -> WM_ACTIVATE, LOWORD(wParam) WA_ACTIVE / WA_INACTIVE
//   size changed / restored  -> WM_SIZE, wParam SIZE_RESTORED or SIZE_MAXIMIZED, lParam client width | height << 16
//   minimised                -> WM_SIZE, wParam SIZE_MINIMIZED, lParam 0
//   close box                -> WM_CLOSE
//   SDL_QUIT (also raised on SIGINT and SIGTERM) -> WM_CLOSE to the oldest window made by CreateWindowExA
//   key down / up            -> WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held;
//                               wParam the virtual key, lParam repeat 1 | scan << 16 | extended << 24
//                               | Alt << 29 | repeated << 30 (| 3 << 30 for key up)
//   left button down / up    -> WM_LBUTTONDOWN / WM_LBUTTONUP, lParam x | y << 16 (client pixels)
//   mouse motion             -> WM_MOUSEMOVE, wParam MK_ bits of the buttons held, lParam x | y << 16
// Pump listeners see every SDL event before it is translated (the input layer
// keeps its keyboard and joystick state from them).
//
// Time. QueryPerformanceCounter is monotonic (nanoseconds); timeGetTime and
// GetTickCount count milliseconds on the same clock. Tests may put a fake
// clock behind all four and behind Sleep (win32_testctl.h).
#pragma once

// ---- Handles and message scalars (sizes of the 64-bit platform) ----
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;
typedef struct Win32Instance *HINSTANCE;
typedef struct Win32Icon *HICON;
typedef struct Win32Cursor *HCURSOR;
typedef struct Win32Brush *HBRUSH;
typedef struct Win32DeviceContext *HDC;

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xFFFF))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xFFFF))
#define MAKELPARAM(low, high) ((LPARAM)(DWORD)(((WORD)(low)) | ((DWORD)(WORD)(high)) << 16))

// ---- Messages the game sends, receives or answers ----
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_GETMINMAXINFO 0x0024
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE: LOWORD(wParam).
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE: wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SYSCOMMAND: wParam (low four bits are the system's own).
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// Mouse messages: buttons held, in wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual keys beside 'A'-'Z' and '0'-'9' (the ones the game names).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12 // Alt
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79

// ---- Classes and windows ----
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_BYTEALIGNWINDOW 0x2000
#define CW_USEDEFAULT ((int)0x80000000)

typedef struct tagWNDCLASSEXA {
    UINT cbSize; // sizeof(WNDCLASSEXA)
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char *lpszMenuName;
    const char *lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;

// WM_GETMINMAXINFO: outer window sizes in pixels.
typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;      // size when maximised
    POINT ptMaxPosition;
    POINT ptMinTrackSize; // smallest size the user can drag to
    POINT ptMaxTrackSize; // largest size the user can drag to
} MINMAXINFO;

// Registers a class by name (names ignore case); the class atom, 0 when the record is
// malformed or the name is taken.
ATOM RegisterClassExA(const WNDCLASSEXA *windowClass);
// Forgets a class; FALSE when no class has that name.
BOOL UnregisterClassA(const char *className, HINSTANCE instance);

// Makes a window of a registered class. Width and height are the outer size
// (CW_USEDEFAULT: 640 x 480 client); x and y may be CW_USEDEFAULT. The window
// is on the display (SDL video starts on first use) unless tests asked for
// virtual windows. The procedure gets WM_GETMINMAXINFO, then WM_CREATE (-1
// refuses). Null when the class is unknown, SDL cannot start or make the
// window, or WM_CREATE refused.
HWND CreateWindowExA(DWORD exStyle, const char *className, const char *windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void *param);
// Sends WM_DESTROY, drops the window's queued messages and frees it. FALSE (and
// nothing else) for a window already destroyed or never made.
BOOL DestroyWindow(HWND window);
// TRUE for a live window; nothing to paint on this platform.
BOOL UpdateWindow(HWND window);
// The whole-window rectangle for a client rectangle (no extended style).
BOOL AdjustWindowRect(RECT *rect, DWORD style, BOOL hasMenu);

// ---- Messages ----
typedef struct tagMSG {
    HWND hwnd; // null for a thread message
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // timeGetTime when posted
    POINT pt;
} MSG;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Takes (PM_REMOVE) or looks at the oldest message for the window (null: any
// window or thread message) whose number lies in [first, last] (0, 0: all);
// FALSE when there is none. Pumps SDL's events first.
BOOL PeekMessageA(MSG *msg, HWND window, UINT first, UINT last, UINT remove);
// Waits for and takes a message as PeekMessageA with PM_REMOVE; 0 for WM_QUIT,
// -1 for a destroyed window filter, else non-zero.
BOOL GetMessageA(MSG *msg, HWND window, UINT first, UINT last);
// Blocks until the calling thread's queue holds a message.
BOOL WaitMessage(void);
// No character messages are made (nothing reads them); TRUE for key messages.
BOOL TranslateMessage(const MSG *msg);
// Calls the message's window procedure; 0 for thread messages and destroyed windows.
LRESULT DispatchMessageA(const MSG *msg);
// Calls the window's procedure at once, on the calling thread; 0 for a destroyed window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for the window's thread; FALSE for a destroyed window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a thread message (hwnd null); FALSE when that thread has no queue.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// The calling thread's queue reports WM_QUIT with this exit code (wParam) once it is otherwise empty.
void PostQuitMessage(int exitCode);
// The default answers: WM_CLOSE destroys the window; everything else gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The calling thread's id (the kernel's thread id).
DWORD GetCurrentThreadId(void);

// ---- The event pump and its listeners ----
union SDL_Event;
// Called on the pump's thread for every SDL event, before it becomes a message.
typedef void (*Win32PumpListener)(const union SDL_Event *event, void *context);
// Adds a listener (a pair already present is not added twice); FALSE for null.
BOOL Win32AddPumpListener(Win32PumpListener listener, void *context);
// Removes the pair; FALSE when it was not there.
BOOL Win32RemovePumpListener(Win32PumpListener listener, void *context);
// Runs the pump now (on the SDL thread; elsewhere it does nothing).
void Win32PumpEvents(void);

// Message hooks: called on the thread that added them, each time that thread
// looks for messages (PeekMessageA, and so GetMessageA), after SDL's events
// were pumped. Players that must draw on the main thread (the movie stand-in)
// show their pictures from one. A hook is not called again while it runs.
typedef void (*Win32MessageHook)(void *context);
// Adds a hook for the calling thread (a pair already present is not added twice); FALSE for null.
BOOL Win32AddMessageHook(Win32MessageHook hook, void *context);
// Removes the pair, whichever thread added it; FALSE when it was not there.
BOOL Win32RemoveMessageHook(Win32MessageHook hook, void *context);

// The keyboard's codes for an SDL scan code: the virtual key, the PC (set 1)
// scan code and whether it is an extended key (DirectInput's key code is
// scan | 0x80 for those). FALSE for a key the PC keyboard does not have.
typedef struct Win32KeyCode {
    BYTE virtualKey;
    BYTE scanCode;
    BYTE extended;
} Win32KeyCode;
BOOL Win32KeyFromSDLScancode(int sdlScancode, Win32KeyCode *code);

// ---- Time ----
// Counts per second of QueryPerformanceCounter (never 0).
BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency);
// The monotonic counter.
BOOL QueryPerformanceCounter(LARGE_INTEGER *counter);
// Milliseconds on the monotonic clock (wraps after 49.7 days).
DWORD timeGetTime(void);
DWORD GetTickCount(void);
// Gives up the processor for at least that many milliseconds (0: a yield).
void Sleep(DWORD milliseconds);

// ---- Cursor, device contexts and message boxes ----
// Raises (TRUE) or lowers the display counter; the cursor shows while it is >= 0. The new counter.
int ShowCursor(BOOL show);
// The cursor shape over the game's windows; null hides it. The previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
// A device context of a live window (null otherwise); give it back with ReleaseDC.
HDC GetDC(HWND window);
// 1 when the context was the window's and is released, else 0.
int ReleaseDC(HWND window, HDC dc);

#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1

// An SDL message box on a real display; with none (no video, or the offscreen
// and dummy drivers) a diagnostic line instead, so nothing blocks. IDOK.
int MessageBoxA(HWND window, const char *text, const char *caption, UINT type);

// Where the stand-in's diagnostic lines go (message boxes without a display,
// SDL failures, and the Direct3D 8 stand-in's failures of the drawing).
// Default: standard error. Null restores it.
typedef void (*Win32DiagnosticOutput)(const char *line);
void Win32SetDiagnosticOutput(Win32DiagnosticOutput output);
// Writes one diagnostic line (at most 1,023 characters) through the installed output.
void Win32Diagnostic(const char *format, ...) __attribute__((format(printf, 1, 2)));
