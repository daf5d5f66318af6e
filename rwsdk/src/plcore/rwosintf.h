// The file-function and string-function tables of the Vellum engine.
//
// The engine never calls the C library's file or string routines directly:
// it goes through these two tables in the instance block, so the program can
// route every engine file access elsewhere (the game reads from its archive)
// and a platform can supply its own string routines. The tables are installed
// by RwEngineInit, survive open and close, and stay installed after
// RwEngineTerminate. The bounded formatters (snprintf, vsnprintf) are slots of
// our own so that fixed buffers are never overrun.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "rwtypes.h"

// File functions, with the C library's argument and result conventions.
typedef RwBool (*rwFnFexist)(const RwChar *name);
typedef void *(*rwFnFopen)(const RwChar *name, const RwChar *access);
typedef int (*rwFnFclose)(void *fptr);
typedef size_t (*rwFnFread)(void *addr, size_t size, size_t count, void *fptr);
typedef size_t (*rwFnFwrite)(const void *addr, size_t size, size_t count, void *fptr);
typedef RwChar *(*rwFnFgets)(RwChar *buffer, int maxLen, void *fptr);
typedef int (*rwFnFputs)(const RwChar *buffer, void *fptr);
typedef int (*rwFnFeof)(void *fptr);
typedef int (*rwFnFseek)(void *fptr, long offset, int origin);
typedef int (*rwFnFflush)(void *fptr);
typedef long (*rwFnFtell)(void *fptr);

// The eleven file functions, in slot order.
struct RwFileFunctions
{
    rwFnFexist rwfexist;  // true when the file can be opened
    rwFnFopen rwfopen;    // handle or null; a "t" in the mode is dropped by the default
    rwFnFclose rwfclose;  // 0 on success
    rwFnFread rwfread;    // items read
    rwFnFwrite rwfwrite;  // items written
    rwFnFgets rwfgets;    // the buffer or null
    rwFnFputs rwfputs;    // non-negative on success
    rwFnFeof rwfeof;      // non-zero at the end
    rwFnFseek rwfseek;    // 0 on success
    rwFnFflush rwfflush;  // 0 on success
    rwFnFtell rwftell;    // position
};

// String functions.
typedef int (*vecSprintfFunc)(RwChar *buffer, const RwChar *format, ...);
typedef int (*vecVsprintfFunc)(RwChar *buffer, const RwChar *format, va_list argptr);
typedef RwChar *(*vecStrcpyFunc)(RwChar *dst, const RwChar *src);
typedef RwChar *(*vecStrncpyFunc)(RwChar *dst, const RwChar *src, size_t n);
typedef RwChar *(*vecStrcatFunc)(RwChar *dst, const RwChar *src);
typedef RwChar *(*vecStrncatFunc)(RwChar *dst, const RwChar *src, size_t n);
typedef RwChar *(*vecStrrchrFunc)(const RwChar *string, int findThis);
typedef RwChar *(*vecStrchrFunc)(const RwChar *string, int findThis);
typedef RwChar *(*vecStrstrFunc)(const RwChar *string, const RwChar *findThis);
typedef int (*vecStrcmpFunc)(const RwChar *string1, const RwChar *string2);
typedef int (*vecStrncmpFunc)(const RwChar *string1, const RwChar *string2, size_t maxSize);
typedef int (*vecStricmpFunc)(const RwChar *string1, const RwChar *string2);
typedef size_t (*vecStrlenFunc)(const RwChar *string);
typedef RwChar *(*vecStruprFunc)(RwChar *string);
typedef RwChar *(*vecStrlwrFunc)(RwChar *string);
typedef RwChar *(*vecStrtokFunc)(RwChar *string, const RwChar *delimit);
typedef int (*vecSscanfFunc)(const RwChar *buffer, const RwChar *format, ...);
typedef int (*vecSnprintfFunc)(RwChar *buffer, size_t size, const RwChar *format, ...);
typedef int (*vecVsnprintfFunc)(RwChar *buffer, size_t size, const RwChar *format, va_list argptr);

// The string functions, in slot order; the last two are bounded formatters.
struct RwStringFunctions
{
    vecSprintfFunc vecSprintf;
    vecVsprintfFunc vecVsprintf;
    vecStrcpyFunc vecStrcpy;
    vecStrncpyFunc vecStrncpy;
    vecStrcatFunc vecStrcat;
    vecStrncatFunc vecStrncat;
    vecStrrchrFunc vecStrrchr;  // default StrRChr
    vecStrchrFunc vecStrchr;    // default StrChr
    vecStrstrFunc vecStrstr;
    vecStrcmpFunc vecStrcmp;
    vecStrncmpFunc vecStrncmp;
    vecStricmpFunc vecStricmp;  // default StrICmp
    vecStrlenFunc vecStrlen;
    vecStruprFunc vecStrupr;    // default StrUpr
    vecStrlwrFunc vecStrlwr;    // default StrLwr
    vecStrtokFunc vecStrtok;
    vecSscanfFunc vecSscanf;
    vecSnprintfFunc vecSnprintf;    // truncating; result as C's snprintf
    vecVsnprintfFunc vecVsnprintf;  // truncating; result as C's vsnprintf
};

// --- Tables ---
// Install the string defaults (first step of RwEngineInit); true.
RwBool _rwStringOpen(void);
// Nothing to release.
void _rwStringClose(void);
// Install the file defaults; true.
RwBool _rwFileSystemOpen(void);
// Nothing to release.
void _rwFileSystemClose(void);
// The live file table in the instance block (writable), or null before RwEngineInit.
RwFileFunctions *RwOsGetFileInterface(void);

// --- Routines the engine supplies ---
// Opens the file "rb" through the table and closes it again; true when it opened.
RwBool rwfexist(const RwChar *name);
// ASCII-only case-insensitive compare; 0 when either text is null.
int StrICmp(const RwChar *string1, const RwChar *string2);
// Upper-/lower-case ASCII letters in place; gives the text (null stays null).
RwChar *StrUpr(RwChar *string);
RwChar *StrLwr(RwChar *string);
// First / last position of the character (the terminator for 0), or null.
RwChar *StrChr(const RwChar *string, int findThis);
RwChar *StrRChr(const RwChar *string, int findThis);
// True for a path starting with a backslash or an ASCII letter and a colon.
RwBool _rwPathIsAbsolute(const RwChar *path);
// The local time as ctime's text (with its line break) in buffer, or null when it does not fit.
RwChar *OsTimeText(RwChar *buffer, RwInt32 bufferSize);

// --- Calls through the tables (need the instance block, so include rwcore.h) ---
#define RwFexist(name) (RWSRCGLOBAL(fileFuncs).rwfexist(name))
#define RwFopen(name, mode) (RWSRCGLOBAL(fileFuncs).rwfopen((name), (mode)))
#define RwFclose(fptr) (RWSRCGLOBAL(fileFuncs).rwfclose(fptr))
#define RwFread(buf, size, count, fptr) (RWSRCGLOBAL(fileFuncs).rwfread((buf), (size), (count), (fptr)))
#define RwFwrite(buf, size, count, fptr) (RWSRCGLOBAL(fileFuncs).rwfwrite((buf), (size), (count), (fptr)))
#define RwFgets(buf, max, fptr) (RWSRCGLOBAL(fileFuncs).rwfgets((buf), (max), (fptr)))
#define RwFputs(buf, fptr) (RWSRCGLOBAL(fileFuncs).rwfputs((buf), (fptr)))
#define RwFeof(fptr) (RWSRCGLOBAL(fileFuncs).rwfeof(fptr))
#define RwFseek(fptr, offset, origin) (RWSRCGLOBAL(fileFuncs).rwfseek((fptr), (offset), (origin)))
#define RwFflush(fptr) (RWSRCGLOBAL(fileFuncs).rwfflush(fptr))
#define RwFtell(fptr) (RWSRCGLOBAL(fileFuncs).rwftell(fptr))

#define rwsprintf RWSRCGLOBAL(stringFuncs).vecSprintf
#define rwvsprintf RWSRCGLOBAL(stringFuncs).vecVsprintf
#define rwstrcpy RWSRCGLOBAL(stringFuncs).vecStrcpy
#define rwstrncpy RWSRCGLOBAL(stringFuncs).vecStrncpy
#define rwstrcat RWSRCGLOBAL(stringFuncs).vecStrcat
#define rwstrncat RWSRCGLOBAL(stringFuncs).vecStrncat
#define rwstrrchr RWSRCGLOBAL(stringFuncs).vecStrrchr
#define rwstrchr RWSRCGLOBAL(stringFuncs).vecStrchr
#define rwstrstr RWSRCGLOBAL(stringFuncs).vecStrstr
#define rwstrcmp RWSRCGLOBAL(stringFuncs).vecStrcmp
#define rwstrncmp RWSRCGLOBAL(stringFuncs).vecStrncmp
#define rwstricmp RWSRCGLOBAL(stringFuncs).vecStricmp
#define rwstrlen RWSRCGLOBAL(stringFuncs).vecStrlen
#define rwstrupr RWSRCGLOBAL(stringFuncs).vecStrupr
#define rwstrlwr RWSRCGLOBAL(stringFuncs).vecStrlwr
#define rwstrtok RWSRCGLOBAL(stringFuncs).vecStrtok
#define rwsscanf RWSRCGLOBAL(stringFuncs).vecSscanf
#define rwsnprintf RWSRCGLOBAL(stringFuncs).vecSnprintf
#define rwvsnprintf RWSRCGLOBAL(stringFuncs).vecVsnprintf
