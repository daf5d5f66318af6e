// The Windows calls the engine and the game make, on Linux.
//
// Only what callers use is declared here, in our own words. The scalar types
// keep the sizes the callers' records were written for (DWORD and LONG are 32
// bits, SIZE_T is 64 bits on this 64-bit build), and the constants keep the
// platform's numbers, since some of them are compared with stored values.
//
// A window handle (HWND) is one of our own window records: either backed by an
// SDL2 window, or "virtual" (no display at all, for tests and tools), whose
// client size, minimised state and style are set by hand. Both answer the same
// calls, so the driver cannot tell them apart.
#pragma once

#include <stddef.h>
#include <stdint.h>

// ---- Scalar types (every caller) ----
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t HRESULT;
typedef size_t SIZE_T;
typedef char CHAR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// 64-bit value with its two halves (driver version numbers of the adapter report).
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    int64_t QuadPart;
} LARGE_INTEGER;

// 128-bit identifier (the adapter identifier carries one).
typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;

// ---- Result codes shared by every COM-style interface ----
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0) // a service used before it was started
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// ---- Rectangles and points (window sizes, locks, clears, copies) ----
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;  // exclusive
    LONG bottom; // exclusive
} RECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

// ---- Windows (driver: client size, minimised, style, resizing) ----
struct Win32Window;
typedef struct Win32Window *HWND;
typedef struct Win32Menu *HMENU; // the game's windows never have a menu: always null

// Window styles (GetWindowLong / SetWindowLong with GWL_STYLE, AdjustWindowRectEx).
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_APPWINDOW 0x00040000L

// Which word GetWindowLong / SetWindowLong address.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// ShowWindow commands used by the driver's focus handling.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos flags (the driver resizes without moving or reordering).
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020 // the style changed: the size limits are asked for again

// The client rectangle: left and top 0, right and bottom the client size. FALSE for a null window.
BOOL GetClientRect(HWND window, RECT *rect);
// The window rectangle in screen coordinates, frame included. FALSE for a null window.
BOOL GetWindowRect(HWND window, RECT *rect);
// TRUE while the window is minimised.
BOOL IsIconic(HWND window);
// Shows, hides or restores; returns TRUE when the window was visible before.
BOOL ShowWindow(HWND window, int command);
// The style (GWL_STYLE) or extended style (GWL_EXSTYLE); 0 for a null window or another index.
LONG GetWindowLongA(HWND window, int index);
// Sets the style word and returns the previous one; clearing WS_MAXIMIZE un-maximises the window.
LONG SetWindowLongA(HWND window, int index, LONG value);
// Grows a client rectangle to the window rectangle the style gives; FALSE for a null rectangle.
BOOL AdjustWindowRectEx(RECT *rect, DWORD style, BOOL hasMenu, DWORD exStyle);
// The window's menu: always null.
HMENU GetMenu(HWND window);
// Moves and/or sizes the window (cx, cy: the whole window, frame included); FALSE for a null window.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

inline LONG GetWindowLong(HWND window, int index) { return GetWindowLongA(window, index); }
inline LONG SetWindowLong(HWND window, int index, LONG value) { return SetWindowLongA(window, index, value); }

// Opens the display windows go on (SDL video); FALSE, with the reason in why,
// when there is none. SDL's offscreen and dummy drivers, which SDL may fall
// back to without a display, count only when SDL_VIDEODRIVER names them.
BOOL Win32OpenDisplay(char *why, size_t size);

// Our own window records. A window created here is destroyed by Win32WindowDestroy.
// A window on the display (SDL2; SDL_Init(SDL_INIT_VIDEO) must have succeeded); null on failure.
HWND Win32WindowCreate(const char *title, int clientWidth, int clientHeight, DWORD style, DWORD exStyle);
// A window without any display: client size, style and state are set by hand.
HWND Win32WindowCreateVirtual(int clientWidth, int clientHeight, DWORD style, DWORD exStyle);
// Destroys the record and its SDL window; null does nothing.
void Win32WindowDestroy(HWND window);
// The SDL window behind a handle (an SDL_Window *), or null for a virtual window.
void *Win32WindowGetSDLWindow(HWND window);
// A full-screen device took the window to a mode of that size (0, 0: it is
// windowed again); its client area is that size meanwhile.
void Win32WindowSetFullScreenSize(HWND window, int width, int height);
// Virtual windows: what the user would do (resize the client area, minimise or restore).
void Win32WindowSetClientSize(HWND window, int width, int height);
void Win32WindowSetIconic(HWND window, BOOL iconic);
// Screen position of the client area's top-left corner (window rectangles are built from it).
void Win32WindowSetPosition(HWND window, int x, int y);
// The record behind an SDL window (an SDL_Window *), or null when it has none or was destroyed.
HWND Win32WindowFromSDL(void *sdlWindow);
// TRUE while the handle names a window that was not destroyed.
BOOL IsWindow(HWND window);

#include "win32_message.h"
#include "win32_kernel.h"
#include "win32_module.h"
#include "win32_host.h"

// ---- Memory status (start-up report: physical memory) ----
typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;    // percent in use
    SIZE_T dwTotalPhys;    // bytes
    SIZE_T dwAvailPhys;    // bytes
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
} MEMORYSTATUS;

// Fills the record from the system's own figures (physical memory, swap, address space).
void GlobalMemoryStatus(MEMORYSTATUS *status);

// ---- Operating-system version (start-up report) ----
// Platform ids: the driver names Windows 95/98/Me (1) and NT (2); anything else gives no name.
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_PLATFORM_OSTELIN_LINUX 0x4C6E7800 // an id no Windows gives: a platform nothing names

// Product types and suite bits of the extended record.
#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3
#define VER_SUITE_ENTERPRISE 0x0002
#define VER_SUITE_DATACENTER 0x0080
#define VER_SUITE_PERSONAL 0x0200
#define VER_SUITE_BLADE 0x0400

// The basic record (148 bytes); dwOSVersionInfoSize says which record the caller passes.
typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128]; // service-pack text; on Linux the kernel's name and release
} OSVERSIONINFOA;

// The extended record (156 bytes).
typedef struct _OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXA;

static_assert(sizeof(OSVERSIONINFOA) == 148, "basic version record is 148 bytes");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "extended version record is 156 bytes");

// Fills the record that dwOSVersionInfoSize names (148 or 156 bytes); FALSE for another size.
// On Linux: Windows XP Professional (NT 5.1, build 2600), the kernel's name and release as service pack.
BOOL GetVersionExA(OSVERSIONINFOA *info);

// ---- Processor identification (start-up report, SSE flush-to-zero) ----
// TRUE when the processor has the CPUID instruction (every x86-64 processor).
BOOL Win32HasCpuid(void);
// Runs CPUID for a leaf (sub-leaf 0): regs = EAX, EBX, ECX, EDX. FALSE (regs zero) without CPUID.
BOOL Win32Cpuid(DWORD leaf, DWORD regs[4]);
