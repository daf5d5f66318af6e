// Debug messages, per-call tracing and error records of the Vellum engine.
//
// Every report is one line "%s(%d): %s: %s: %s" (file, line, kind, function,
// text) handed to one replaceable handler; the default handler appends it to
// "rwdebug.log". Assertions report and carry on. Errors are recorded (first
// one wins until RwErrorGet reads it) and reported. Only the outermost engine
// call of a nest is traced. Every composed text is truncated to its 512-byte
// buffer rather than overrun.
#pragma once

#include <cstdarg>

#include "rwtypes.h"

// Message kinds.
enum RwDebugType : RwInt32
{
    rwNADEBUGTYPE = 0,
    rwDEBUGASSERT = 1,   // "ASSERT": a failed check; the text is the condition as written
    rwDEBUGERROR = 2,    // "ERROR": code name, " : ", formatted message
    rwDEBUGMESSAGE = 3,  // "MESSAGE": information or warning
    rwDEBUGTRACE = 4,    // "TRACE": "Enter" / "Exit" of an engine API call
};

// Receives every composed message (no trailing line break); result ignored.
typedef void (*RwDebugHandler)(RwDebugType type, const RwChar *debugText);

// Size of every buffer a message or an error text is composed in.
#define rwDEBUGBUFFERSIZE 512

// Common error codes: E_RW_NOMEM == 0x80000000 + E_RW_NOMEM_INDEX.
enum RwErrorCodeCommonIndex : RwInt32
{
#define RWECODE(name, message) name##_INDEX,
#include "rwerrcom.def"
#undef RWECODE
    rwCOMMONERRORCOUNT
};
#define RWECODE(name, message) constexpr RwInt32 name = static_cast<RwInt32>(0x80000000u | name##_INDEX);
#include "rwerrcom.def"
#undef RWECODE

// The core's error codes (recorded with plug-in id rwID_COREPLUGIN).
enum RwErrorCodeCore : RwInt32
{
#define RWECODE(name, message) name,
#include "rwerrcore.def"
#undef RWECODE
    rwCOREERRORCOUNT
};

// An error record: the reporting module's plug-in id and the code.
struct RwError
{
    RwInt32 pluginID;
    RwInt32 errorCode;
};

// A module's pair of error tables (names and messages, in code order).
struct RwErrorTable
{
    const RwChar *const *names;
    const RwChar *const *messages;
    RwInt32 count;
};

// Formats a module's code with its arguments into that module's buffer.
typedef const RwChar *(*RwErrorFormatter)(RwInt32 code, va_list args);

// --- Reports ---
// Composes "%s(%d): %s: %s: %s" (truncated at 511 characters) and hands it to the handler.
void RwDebugReport(RwDebugType type, const RwChar *file, RwUInt32 line, const RwChar *funcName,
                   const RwChar *message);
// Installs a handler (null: the default one); gives the one replaced.
RwDebugHandler RwDebugSetHandler(RwDebugHandler handler);
// Turns the per-call "Enter"/"Exit" trace on (non-zero) or off.
void RwDebugSetTraceState(RwBool state);
// The default handler: appends the line to "rwdebug.log" (opened with its banner on first use).
void DebugFileHandler(RwDebugType type, const RwChar *debugText);
// Writes the log banner (four lines) through the current handler.
void DebugSessionBanner(void);
// Formats a MESSAGE text into the debug module's own buffer; valid until the next call.
const RwChar *_rwDebugSprintf(const RwChar *format, ...);
// Opens/closes the debug state (handler, log file, depth, trace flag); run by RwEngineInit/Terminate.
RwBool _rwDebugModuleOpen(void);
void _rwDebugModuleClose(void);

// --- Error records ---
// Records the error unless one is already recorded; gives its argument.
RwError *RwErrorSet(RwError *code);
// Copies the recorded error into *code and clears the record; gives code.
RwError *RwErrorGet(RwError *code);
// Gives the code unchanged (every report passes through it).
RwInt32 _rwErrorCodePassThrough(RwInt32 code, ...);
// "NAME : formatted message" for a common code / a core code; valid until the next call.
const RwChar *_rwCommonErrorString(RwInt32 code, ...);
const RwChar *_rwCoreErrorString(RwInt32 code, ...);
const RwChar *_rwCommonErrorStringV(RwInt32 code, va_list args);
const RwChar *_rwCoreErrorStringV(RwInt32 code, va_list args);
// Formats a code of a module's table into buffer (truncating); an unknown code gives "Unknown error : 0x%x".
const RwChar *_rwErrorTableString(const RwErrorTable *table, RwChar *buffer, size_t bufferSize,
                                  RwInt32 index, va_list args);
// Records (pluginID, code) and reports it as an ERROR; common codes are formatted by the
// common table, others by the module's formatter. Arguments follow the message's format.
void _rwErrorReport(const RwChar *file, RwUInt32 line, const RwChar *funcName, RwInt32 pluginID,
                    RwErrorFormatter formatter, RwInt32 code, ...);
// The errors module (engine module 0x40F): holds the record from start to stop.
void *_rwErrorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwErrorClose(void *instance, RwInt32 offset, RwInt32 size);

// --- Per-call trace and nesting check ---
// One per engine function: notes the depth on entry (tracing "Enter" at depth 0) and, on
// every return, restores it (reporting E_RW_DEBUGSTACK on a mismatch) and traces "Exit".
// Every engine call, however small, opens one, so the depth count is inline (defined in
// rwengine.h, next to the instance block it counts in) and only the reports are calls.
// Where a scope was opened: one constant record per engine function, so opening a scope
// stores a single pointer and the reports (rare) read the rest.
struct _rwDebugSite
{
    const RwChar *file;
    RwUInt32 line;
    const RwChar *funcName;
};

// Always inlined: left to the inliner, the sanitizer builds kept both as calls, and the scope's
// address handed to them made every engine call keep its frame where AddressSanitizer could
// watch it (a frame of its own on the fake stack); inlined, the three fields live in registers.
#if defined(__GNUC__) || defined(__clang__)
#define _RWDEBUGSCOPEINLINE inline __attribute__((always_inline))
#else
#define _RWDEBUGSCOPEINLINE inline
#endif

class _rwDebugTraceScope
{
  public:
    _RWDEBUGSCOPEINLINE explicit _rwDebugTraceScope(const _rwDebugSite *site);
    _RWDEBUGSCOPEINLINE ~_rwDebugTraceScope();
    _rwDebugTraceScope(const _rwDebugTraceScope &) = delete;
    _rwDebugTraceScope &operator=(const _rwDebugTraceScope &) = delete;

  private:
    const _rwDebugSite *m_Site;
    RwInt32 m_Depth;
    bool m_Active;
};

// The trace scope's reports, out of line: "Enter" / "Exit" at depth 0 when tracing is on, and
// the nesting error (which also puts the depth back to the one noted on entry).
void _rwDebugTraceReport(const RwChar *file, RwUInt32 line, const RwChar *funcName, const RwChar *what);
void _rwDebugTraceStackError(const RwChar *file, RwUInt32 line, const RwChar *funcName, RwInt32 depth);

// First statement of every public engine function: traces and checks nesting.
#define RWAPIFUNCTION()                                                                      \
    static constexpr _rwDebugSite rwTraceSite_{RWFILENAME, __LINE__, __func__};              \
    _rwDebugTraceScope rwTraceScope_(&rwTraceSite_)
// First statement of internal engine functions that other modules call (same behaviour).
#define RWFUNCTION() RWAPIFUNCTION()

// Reports the condition's text when it is false, then carries on.
#define RWASSERT(condition)                                                                  \
    do                                                                                       \
    {                                                                                        \
        if (!(condition))                                                                    \
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, #condition);        \
    } while (0)

// As RWASSERT with an explicit text.
#define RWASSERTM(condition, text)                                                           \
    do                                                                                       \
    {                                                                                        \
        if (!(condition))                                                                    \
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, text);              \
    } while (0)

// As RWASSERT, then returns the failure value (nothing for void functions) where carrying
// on would touch memory out of bounds, follow null, loop forever or corrupt a structure.
#define RWASSERTRET(condition, ...)                                                          \
    do                                                                                       \
    {                                                                                        \
        if (!(condition))                                                                    \
        {                                                                                    \
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, #condition);        \
            return __VA_ARGS__;                                                              \
        }                                                                                    \
    } while (0)

// As RWASSERTRET with an explicit text.
#define RWASSERTRETM(condition, text, ...)                                                   \
    do                                                                                       \
    {                                                                                        \
        if (!(condition))                                                                    \
        {                                                                                    \
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, text);              \
            return __VA_ARGS__;                                                              \
        }                                                                                    \
    } while (0)

// The same checks reported under an explicit function name: for the body of a public function
// that engine code also calls from inside its own trace scope, without opening another (a nested
// scope never traces), so a failed check reads the same from either entry.
#define RWASSERTIN(funcName, condition)                                                      \
    do                                                                                       \
    {                                                                                        \
        if (!(condition))                                                                    \
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, (funcName), #condition);      \
    } while (0)

#define RWASSERTMIN(funcName, condition, text)                                               \
    do                                                                                       \
    {                                                                                        \
        if (!(condition))                                                                    \
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, (funcName), text);            \
    } while (0)

#define RWASSERTRETIN(funcName, condition, ...)                                              \
    do                                                                                       \
    {                                                                                        \
        if (!(condition))                                                                    \
        {                                                                                    \
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, (funcName), #condition);      \
            return __VA_ARGS__;                                                              \
        }                                                                                    \
    } while (0)

// Records and reports a common or core error: RWERROR(E_RW_NOMEM, (RwInt32)size).
#define RWERROR(...) \
    _rwErrorReport(RWFILENAME, __LINE__, __func__, rwID_COREPLUGIN, _rwCoreErrorStringV, __VA_ARGS__)

// Records and reports a plug-in's error with its own id and formatter.
#define RWPLUGINERROR(pluginID, formatter, ...) \
    _rwErrorReport(RWFILENAME, __LINE__, __func__, (pluginID), (formatter), __VA_ARGS__)

// Reports a MESSAGE: RWMESSAGE("Entry 0x%08X was not allocated from this FreeList", (RwUInt32)addr).
#define RWMESSAGE(...) \
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, __func__, _rwDebugSprintf(__VA_ARGS__))
