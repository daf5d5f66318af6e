// System components: the libraries, their entry points, and the interfaces
// and classes of older DirectX generations that a version probe asks about.
// Nothing behind them is ever called on Linux; the stand-in answers from a
// table in which every component is present (tests mark some missing).
// Included by win32.h; callers include win32.h.
#pragma once

typedef struct Win32Module *HMODULE;
typedef int (*FARPROC)(void);

// A handle for a library of the table (names ignore case), or null when missing.
HMODULE LoadLibraryA(const char *fileName);
// A non-null stand-in for an entry point the library has, or null. Calling it does nothing.
FARPROC GetProcAddress(HMODULE module, const char *procName);
// Forgets a handle of LoadLibraryA; FALSE for any other.
BOOL FreeLibrary(HMODULE module);

// What a component is, for the questions LoadLibraryA and GetProcAddress do not answer.
enum Win32ComponentKind {
    WIN32_COMPONENT_INTERFACE = 1, // a COM interface an object can give ("IDirectDraw2")
    WIN32_COMPONENT_CLASS = 2,     // a registered COM class ("DirectMusic")
};
// TRUE when the component of that kind and name (any case) is present.
BOOL Win32ComponentPresent(Win32ComponentKind kind, const char *name);
