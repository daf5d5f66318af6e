// Debug messages, the per-call trace and the error record.
//
// Every text is composed into a fixed 512-byte buffer with truncation: the
// arguments include file and texture names read from data, so nothing here may
// format without a bound. Each formatter composes into a scratch buffer first
// and has a static buffer of its own, so the result of one may safely be an
// argument of another (or of itself).
#include <cstdio>
#include <cstring>

#include "rwcore.h"
#include "rwmodules.h"

namespace
{

// Turns assertions, errors, messages and traces into lines of text for one replaceable handler,
// and keeps the first unread error. An error enters through _rwErrorReport, which stores it with
// RwErrorSet, formats its text from a table and passes that to RwDebugReport. The handler, log
// file, trace flag and call depth live in the engine instance, so reports made without one are
// dropped. _rwDebugModuleOpen sets that state up, and errors can be recorded only after
// _rwErrorOpen. The static buffers hold returned texts until the same formatter runs again.
RwChar g_DebugSprintfBuffer[rwDEBUGBUFFERSIZE];
RwChar g_CommonErrorBuffer[rwDEBUGBUFFERSIZE];
RwChar g_CoreErrorBuffer[rwDEBUGBUFFERSIZE];

// Where the error record lies inside the engine instance, and how many opens are outstanding; a
// count of 0 means there is no record to touch.
RwModuleInfo g_ErrorModule;

// Each table includes the same list as the matching enum in rwdebug.h, so a code's index finds its
// name and message, and the trailing count enumerator equals the number of entries. Reordering a
// list keeps them in step but changes the numeric codes.
const RwChar *const g_CommonNames[] = {
#define RWECODE(name, message) #name,
#include "rwerrcom.def"
#undef RWECODE
};
const RwChar *const g_CommonMessages[] = {
#define RWECODE(name, message) message,
#include "rwerrcom.def"
#undef RWECODE
};
const RwChar *const g_CoreNames[] = {
#define RWECODE(name, message) #name,
#include "rwerrcore.def"
#undef RWECODE
};
const RwChar *const g_CoreMessages[] = {
#define RWECODE(name, message) message,
#include "rwerrcore.def"
#undef RWECODE
};
const RwErrorTable g_CommonTable = {g_CommonNames, g_CommonMessages, rwCOMMONERRORCOUNT};
const RwErrorTable g_CoreTable = {g_CoreNames, g_CoreMessages, rwCOREERRORCOUNT};

const RwChar g_BuildDate[] = "May  1 2003";

// Bounded formatting through the string table once it is installed.
int BoundedVFormat(RwChar *buffer, size_t size, const RwChar *format, va_list args)
{
    // Covers reports made before the string table is filled. Either way args is used up, so a
    // caller that needs it again must pass a copy.
    if (RwEngineInstance && RWSRCGLOBAL(stringFuncs).vecVsnprintf)
        return rwvsnprintf(buffer, size, format, args);
    return std::vsnprintf(buffer, size, format, args);
}

int BoundedFormat(RwChar *buffer, size_t size, const RwChar *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = BoundedVFormat(buffer, size, format, args);
    va_end(args);
    return result;
}

const RwChar *KindName(RwDebugType type)
{
    switch (type)
    {
    case rwDEBUGASSERT: return "ASSERT";
    case rwDEBUGERROR: return "ERROR";
    case rwDEBUGMESSAGE: return "MESSAGE";
    case rwDEBUGTRACE: return "TRACE";
    default: return nullptr;
    }
}

// Must hold before ErrorRecord is called: an instance alone does not prove that the errors module
// is open.
bool ErrorRecordAvailable() { return RwEngineInstance && g_ErrorModule.numInstances > 0; }

RwError *ErrorRecord() { return RWMODULEGLOBAL(RwError, g_ErrorModule); }

void ErrorRecordClear(RwError *record)
{
    record->pluginID = 0;
    record->errorCode = E_RW_NOERROR;
}

} // namespace

// --- Reports ---

void RwDebugReport(RwDebugType type, const RwChar *file, RwUInt32 line, const RwChar *funcName,
                   const RwChar *message)
{
    if (!RwEngineInstance || !RWSRCGLOBAL(debugFunction))
        return;
    // A local buffer, because message may point into one of the static ones, and the handler may
    // itself cause another report.
    RwChar buffer[rwDEBUGBUFFERSIZE];
    const RwChar *kind = KindName(type);
    if (kind)
    {
        BoundedFormat(buffer, sizeof(buffer), "%s(%d): %s: %s: %s", file ? file : "", static_cast<int>(line),
                      kind, funcName ? funcName : "", message ? message : "");
    }
    else
    {
        BoundedFormat(buffer, sizeof(buffer), "%s", "Invalid Type");
    }
    RWSRCGLOBAL(debugFunction)(type, buffer);
}

void DebugSessionBanner(void)
{
    if (!RwEngineInstance || !RWSRCGLOBAL(debugFunction))
        return;
    RwChar timeText[256];
    if (OsTimeText(timeText, sizeof(timeText)))
    {
        size_t length = std::strlen(timeText);
        // Drops the last character whatever it is, so the text from OsTimeText must end in one the
        // banner does not need, such as a line break.
        if (length > 0)
            timeText[length - 1] = '\0';
    }
    else
    {
        timeText[0] = '\0';
    }
    // The first three numbers take one hex digit each and the last takes two: 0x36003 prints as
    // V3.6.0.3.
    const RwInt32 version = RwEngineGetVersion();
    RwChar banner[rwDEBUGBUFFERSIZE];
    BoundedFormat(banner, sizeof(banner), "Vellum(TM) V%d.%d.%d.%d(%s) Debugging Session: %s",
                  (version >> 16) & 0xF, (version >> 12) & 0xF, (version >> 8) & 0xF, version & 0xFF,
                  g_BuildDate, timeText);
    // Underlines the banner to its exact width. The banner is cut to 511 characters at most, so
    // the terminator still fits.
    RwChar dashes[rwDEBUGBUFFERSIZE];
    const size_t length = std::strlen(banner);
    std::memset(dashes, '-', length);
    dashes[length] = '\0';

    RWSRCGLOBAL(debugFunction)(rwDEBUGMESSAGE, " ");
    RWSRCGLOBAL(debugFunction)(rwDEBUGMESSAGE, banner);
    RWSRCGLOBAL(debugFunction)(rwDEBUGMESSAGE, dashes);
    RWSRCGLOBAL(debugFunction)(rwDEBUGMESSAGE, " ");
}

void DebugFileHandler(RwDebugType type, const RwChar *debugText)
{
    if (!RwEngineInstance)
        return;
    if (!RWSRCGLOBAL(debugFile))
    {
        // The file must be stored before the banner is written: with this handler installed the
        // banner comes back through here, and would otherwise open the file again without end. If
        // the open fails the line is lost, and the next one tries again.
        RWSRCGLOBAL(debugFile) = RwFopen("rwdebug.log", "at");
        if (!RWSRCGLOBAL(debugFile))
            return;
        DebugSessionBanner();
        if (!RWSRCGLOBAL(debugFile))
            return;
    }
    void *file = RWSRCGLOBAL(debugFile);
    RwFwrite(debugText, std::strlen(debugText), 1, file);
    RwFwrite("\n", 1, 1, file);
    // Flushed per line so that text already logged is not left in a buffer if the program crashes.
    RwFflush(file);
}

RwDebugHandler RwDebugSetHandler(RwDebugHandler handler)
{
    if (!RwEngineInstance)
        return nullptr;
    RWAPIFUNCTION();
    if (!handler)
        handler = DebugFileHandler;
    RwDebugHandler previous = RWSRCGLOBAL(debugFunction);
    if (handler == previous)
        return previous;
    // The new handler goes in first so that it receives the banner. The default handler's log is
    // closed after that, and the null pointer makes that handler reopen it if it is used again.
    RWSRCGLOBAL(debugFunction) = handler;
    DebugSessionBanner();
    if (previous == DebugFileHandler && RWSRCGLOBAL(debugFile))
    {
        RwFclose(RWSRCGLOBAL(debugFile));
        RWSRCGLOBAL(debugFile) = nullptr;
    }
    return previous;
}

void RwDebugSetTraceState(RwBool state)
{
    if (!RwEngineInstance)
        return;
    RWAPIFUNCTION();
    RWSRCGLOBAL(debugTrace) = state ? TRUE : FALSE;
}

const RwChar *_rwDebugSprintf(const RwChar *format, ...)
{
    RwChar scratch[rwDEBUGBUFFERSIZE];
    va_list args;
    va_start(args, format);
    BoundedVFormat(scratch, sizeof(scratch), format, args);
    va_end(args);
    std::memcpy(g_DebugSprintfBuffer, scratch, sizeof(scratch));
    return g_DebugSprintfBuffer;
}

RwBool _rwDebugModuleOpen(void)
{
    RWSRCGLOBAL(debugStackDepth) = 0;
    // Only chooses the handler; the log file is opened when the first line reaches it.
    RWSRCGLOBAL(debugFunction) = DebugFileHandler;
    RWSRCGLOBAL(debugFile) = nullptr;
    RWSRCGLOBAL(debugTrace) = FALSE;
    return TRUE;
}

void _rwDebugModuleClose(void)
{
    if (RWSRCGLOBAL(debugFile))
    {
        RwFclose(RWSRCGLOBAL(debugFile));
        RWSRCGLOBAL(debugFile) = nullptr;
    }
}

// --- Trace scope ---

void _rwDebugTraceReport(const RwChar *file, RwUInt32 line, const RwChar *funcName, const RwChar *what)
{
    RwDebugReport(rwDEBUGTRACE, file, line, funcName, what);
}

void _rwDebugTraceStackError(const RwChar *file, RwUInt32 line, const RwChar *funcName, RwInt32 depth)
{
    // Reported directly rather than through RWERROR, which would record the error and open a trace
    // scope of its own while the depth is wrong.
    RwDebugReport(rwDEBUGERROR, file, line, funcName, _rwCommonErrorString(E_RW_DEBUGSTACK));
    RWSRCGLOBAL(debugStackDepth) = depth;
}

// --- Error texts ---

const RwChar *_rwErrorTableString(const RwErrorTable *table, RwChar *buffer, size_t bufferSize, RwInt32 index,
                                  va_list args)
{
    RwChar scratch[rwDEBUGBUFFERSIZE];
    const size_t size = bufferSize < sizeof(scratch) ? bufferSize : sizeof(scratch);
    if (size == 0)
        return buffer;
    if (!table || index < 0 || index >= table->count)
    {
        BoundedFormat(scratch, size, "Unknown error : 0x%x", static_cast<unsigned>(index));
    }
    else
    {
        int used = BoundedFormat(scratch, size, "%s : ", table->names[index]);
        // For E_RW_READ the prefix takes 12 characters, so the message starts at scratch + 12 with
        // 500 of 512 bytes left. A truncated prefix can give a length beyond the buffer, and a
        // negative one means failure; the message is then left out.
        if (used >= 0 && static_cast<size_t>(used) < size - 1)
        {
            va_list copy;
            // Formatting uses up a va_list, so a copy keeps the caller's intact.
            va_copy(copy, args);
            BoundedVFormat(scratch + used, size - static_cast<size_t>(used), table->messages[index], copy);
            va_end(copy);
        }
    }
    std::memcpy(buffer, scratch, size);
    buffer[size - 1] = '\0';
    return buffer;
}

const RwChar *_rwCommonErrorStringV(RwInt32 code, va_list args)
{
    // Common codes carry the top bit: 0x80000003 becomes index 3. Core codes are table indexes
    // already and need no masking.
    const RwInt32 index = static_cast<RwInt32>(static_cast<RwUInt32>(code) & 0x7FFFFFFFu);
    return _rwErrorTableString(&g_CommonTable, g_CommonErrorBuffer, sizeof(g_CommonErrorBuffer), index, args);
}

const RwChar *_rwCoreErrorStringV(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_CoreTable, g_CoreErrorBuffer, sizeof(g_CoreErrorBuffer), code, args);
}

const RwChar *_rwCommonErrorString(RwInt32 code, ...)
{
    va_list args;
    va_start(args, code);
    const RwChar *text = _rwCommonErrorStringV(code, args);
    va_end(args);
    return text;
}

const RwChar *_rwCoreErrorString(RwInt32 code, ...)
{
    va_list args;
    va_start(args, code);
    const RwChar *text = _rwCoreErrorStringV(code, args);
    va_end(args);
    return text;
}

RwInt32 _rwErrorCodePassThrough(RwInt32 code, ...) { return code; }

void _rwErrorReport(const RwChar *file, RwUInt32 line, const RwChar *funcName, RwInt32 pluginID,
                    RwErrorFormatter formatter, RwInt32 code, ...)
{
    RwError error;
    error.pluginID = pluginID;
    error.errorCode = _rwErrorCodePassThrough(code);
    // If an earlier error is still unread, RwErrorSet keeps that one, but this error is reported
    // below all the same.
    RwErrorSet(&error);

    va_list args;
    va_start(args, code);
    const RwChar *text;
    // The top bit selects the common table whichever module reports. Without it the code has
    // meaning only to the module's own formatter, and a null formatter falls back to the core's.
    if (static_cast<RwUInt32>(code) & 0x80000000u)
        text = _rwCommonErrorStringV(code, args);
    else
        text = (formatter ? formatter : _rwCoreErrorStringV)(code, args);
    va_end(args);
    RwDebugReport(rwDEBUGERROR, file, line, funcName, text);
}

// --- Error record ---

RwError *RwErrorSet(RwError *code)
{
    RWAPIFUNCTION();
    RWASSERTRET(code, code);
    if (!ErrorRecordAvailable())
        return code;
    RwError *record = ErrorRecord();
    if (record->pluginID == 0 && record->errorCode == E_RW_NOERROR)
    {
        record->errorCode = code->errorCode;
        // Common codes mean the same in every module, so they are stored with plug-in id 0; other
        // codes need the id to tell whose table they belong to.
        record->pluginID = (static_cast<RwUInt32>(code->errorCode) & 0x80000000u) ? 0 : code->pluginID;
    }
    return code;
}

RwError *RwErrorGet(RwError *code)
{
    RWAPIFUNCTION();
    RWASSERTRET(code, code);
    if (!ErrorRecordAvailable())
    {
        ErrorRecordClear(code);
        return code;
    }
    RwError *record = ErrorRecord();
    *code = *record;
    // Clearing lets RwErrorSet accept the next error; a second call in a row gives E_RW_NOERROR.
    ErrorRecordClear(record);
    return code;
}

void *_rwErrorOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    g_ErrorModule.globalsOffset = offset;
    ++g_ErrorModule.numInstances;
    // Starts the record empty, since RwErrorSet stores nothing over values it does not recognise
    // as empty.
    ErrorRecordClear(RWPLUGINOFFSET(RwError, instance, offset));
    return instance;
}

void *_rwErrorClose(void *instance, RwInt32 offset, RwInt32 size)
{
    // Once the count is back to 0, RwErrorSet stores nothing and RwErrorGet gives a cleared
    // record.
    --g_ErrorModule.numInstances;
    return instance;
}
