// Trace, the print functions, asserts, the "-log" file and the profiler.
//
// Trace formats into a stack buffer and the print functions into static ones,
// all of 1,024 characters, with bounded formatting: an over-long text is cut at
// 1,023 characters after its assert line. The asserts of this file keep the
// line numbers they have always had, so that anyone matching old logs finds
// the same lines. Only the main thread traces, so nothing here is locked.
#include "trace.h"
#include "GlobalOrder.h"

#include "HostPath.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

GLOBAL_OBJECT(GLOBAL_SLOT_TRACE_SETTINGS) CTraceSettings gc_TraceSettings;
GLOBAL_WITNESS(GLOBAL_SLOT_TRACE_SETTINGS, gc_TraceSettings);
FILE *LogFile = nullptr;

static TraceEngineRunningQuery s_EngineRunning = nullptr;
static TraceDebugOutputFunc s_DebugOutput = nullptr;

CTraceSettings::CTraceSettings()
    : m_ChannelMask(TRACE_ALL), m_Verbosity(-1), m_LogToFile(0), m_LogStream(nullptr), m_LogFileName()
{
}

// Whether the environment asks for the debugger output on standard error
// (OSTELIN_DEBUG_OUTPUT set to anything but "" or "0"), read once.
static bool DebuggerOutputOnStandardError()
{
    static const bool asked = [] {
        const char *value = getenv(TRACE_DEBUG_OUTPUT_VARIABLE);
        return value != nullptr && value[0] != '\0' && strcmp(value, "0") != 0;
    }();
    return asked;
}

// The debugger output of this platform. The game's platform shows it only to
// an attached debugger, so it reaches standard error only when asked: a
// player's terminal gets none of the log's thousands of lines, which the log
// files keep.
static void DebuggerOutput(const char *text)
{
    if (s_DebugOutput != nullptr) {
        s_DebugOutput(text);
        return;
    }
    if (DebuggerOutputOnStandardError())
        fputs(text, stderr);
}

void SetTraceDebugOutput(TraceDebugOutputFunc output)
{
    s_DebugOutput = output;
}

void SetTraceEngineRunningQuery(TraceEngineRunningQuery query)
{
    s_EngineRunning = query;
}

static bool EngineRunning()
{
    return s_EngineRunning != nullptr && s_EngineRunning() != 0;
}

// An assert of this file, written with its historical line number.
static void TraceOwnAssert(int line, const char *expression)
{
    Trace(-1, TRACE_ALL, "trace.cpp(%d): ASSERT: %s\n", line, expression);
}

void TraceAssertFailed(const char *file, int line, const char *expression)
{
    Trace(-1, TRACE_ALL, "%s(%d): ASSERT: %s\n", file, line, expression);
}

// Formats into buffer (TRACE_LINE_SIZE bytes) and returns the length kept;
// *overflow tells whether the text had to be cut.
static int FormatBounded(char *buffer, const char *format, va_list args, bool *overflow)
{
    int length = vsnprintf(buffer, TRACE_LINE_SIZE, format, args);
    *overflow = false;
    if (length < 0) {
        buffer[0] = '\0';
        return 0;
    }
    if (length >= TRACE_LINE_SIZE) {
        *overflow = true;
        return TRACE_LINE_SIZE - 1;
    }
    return length;
}

static void WriteLogStream(const char *string, int length)
{
    CTraceSettings &settings = gc_TraceSettings;
    if (!settings.m_LogToFile || !EngineRunning())
        return;
    if (settings.m_LogStream == nullptr) {
        settings.m_LogStream = HostFileOpen(settings.m_LogFileName, "ab");
        if (settings.m_LogStream == nullptr)
            return;
    }
    fwrite(string, 1, (size_t)length, settings.m_LogStream);
    fflush(settings.m_LogStream);
}

int TraceV(int level, unsigned int channels, const char *format, va_list args)
{
    if (level > gc_TraceSettings.m_Verbosity)
        return 0;
    if ((channels & gc_TraceSettings.m_ChannelMask) == 0)
        return 0;

    char string[TRACE_LINE_SIZE];
    bool overflow;
    int length = FormatBounded(string, format, args, &overflow);
    if (overflow)
        TraceOwnAssert(161, "strlen(string) < sizeof(string)");

    DebuggerOutput(string);
    if (LogFile != nullptr) {
        fprintf(LogFile, "%s", string);
        fflush(LogFile);
    }
    WriteLogStream(string, length);
    return length;
}

int Trace(int level, unsigned int channels, const char *format, ...)
{
    if (level > gc_TraceSettings.m_Verbosity || (channels & gc_TraceSettings.m_ChannelMask) == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int length = TraceV(level, channels, format, args);
    va_end(args);
    return length;
}

// Formats into buffer (TRACE_LINE_SIZE bytes) and writes it to the debugger output; an
// over-long text is first reported as the assert of overflowLine (not at all when 0).
static void PrintBounded(char *buffer, int overflowLine, const char *format, va_list args)
{
    bool overflow;
    FormatBounded(buffer, format, args, &overflow);
    if (overflow && overflowLine != 0)
        TraceOwnAssert(overflowLine, "strlen(string) < sizeof(string)");
    DebuggerOutput(buffer);
}

void TraceStream(int stream, const char *format, ...)
{
    static char s_Buffer[TRACE_LINE_SIZE];
    if (!(stream >= 0 && stream < 10))
        TraceOwnAssert(35, "stream >= 0 && stream < 10");
    va_list args;
    va_start(args, format);
    PrintBounded(s_Buffer, 0, format, args);
    va_end(args);
}

void DebugPrint(const char *format, ...)
{
    static char s_Buffer[TRACE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    PrintBounded(s_Buffer, 77, format, args);
    va_end(args);
}

void DebugPrintf(const char *format, ...)
{
    static char s_Buffer[TRACE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    PrintBounded(s_Buffer, 112, format, args);
    va_end(args);
}

void SetTraceVerbosity(int level)
{
    gc_TraceSettings.m_Verbosity = level;
}

void ApplyTraceVerbosityOption(char *commandLine)
{
    SetTraceVerbosity(-1);
    if (commandLine == nullptr)
        return;
    for (char *c = commandLine; *c != '\0'; c++) {
        if (*c >= 'A' && *c <= 'Z')
            *c = (char)(*c - 'A' + 'a');
    }
    static const char option[] = "traceverbositylevel=";
    const char *found = strstr(commandLine, option);
    if (found == nullptr)
        return;
    switch (found[sizeof(option) - 1]) {
    case '0':
        Trace(-1, TRACE_PLATFORM, "traceverbositylevel=0 - Leaving trace level at default.\n");
        break;
    case '1':
        Trace(-1, TRACE_PLATFORM, "traceverbositylevel=1 - Setting trace level to 0 (a bit verbose).\n");
        SetTraceVerbosity(0);
        break;
    case '2':
        Trace(-1, TRACE_PLATFORM, "traceverbositylevel=2 - Setting trace level to 4 (quite verbose).\n");
        SetTraceVerbosity(4);
        break;
    case '3':
        Trace(-1, TRACE_PLATFORM, "traceverbositylevel=3 - Setting trace level to 8 (very verbose).\n");
        SetTraceVerbosity(8);
        break;
    case '4':
        Trace(-1, TRACE_PLATFORM,
              "traceverbositylevel=4 - Setting trace level to 16 (horrendously verbose!).\n");
        SetTraceVerbosity(16);
        break;
    default:
        Trace(-1, TRACE_PLATFORM, "traceverbositylevel= - invalid parameter\n");
        break;
    }
}

void SetTraceLogFile(const char *fileName)
{
    CTraceSettings &settings = gc_TraceSettings;
    if (fileName == nullptr || strlen(fileName) >= sizeof(settings.m_LogFileName)) {
        Trace(-1, TRACE_PLATFORM, "SetTraceLogFile: log file name longer than %d characters, no log file\n",
              (int)sizeof(settings.m_LogFileName) - 1);
        return;
    }
    // A new name replaces an open file: the next printed line opens the new one.
    if (settings.m_LogStream != nullptr) {
        fclose(settings.m_LogStream);
        settings.m_LogStream = nullptr;
    }
    strcpy(settings.m_LogFileName, fileName);
    settings.m_LogToFile = 1;
}

void CloseTraceLog()
{
    CTraceSettings &settings = gc_TraceSettings;
    if (!settings.m_LogToFile || !EngineRunning())
        return;
    if (settings.m_LogStream != nullptr) {
        fclose(settings.m_LogStream);
        settings.m_LogStream = nullptr;
    }
}

void TraceStartupDebugHandler(int type, const char *text)
{
    Trace(-1, TRACE_PLATFORM, "%s", text != nullptr ? text : "");
    Trace(-1, TRACE_PLATFORM, "\n");
}

void TraceEngineDebugHandler(int type, const char *text)
{
    // 1 assert and 2 error are kept; 3 message and 4 trace are dropped.
    if (type == 1 || type == 2)
        Trace(0, TRACE_ENGINE, "%s\n", text != nullptr ? text : "");
}

// Profiler: a stack of start times on the monotonic clock (nanoseconds).
constexpr int PROFILE_DEPTH = 100;

static struct {
    long long stack[PROFILE_DEPTH];
    long long depth;
    long long count;
    double last, total, minimum, maximum;
} s_Profile = {{}, 0, 0, 0.0, 0.0, 10000.0, 0.0};

static long long ProfileCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ProfileMark(const char *name, int start)
{
    if (start) {
        if (s_Profile.depth >= PROFILE_DEPTH || s_Profile.depth < 0)
            return -1;
        s_Profile.stack[s_Profile.depth++] = ProfileCounter();
        return 0;
    }
    // An end needs a matching start; at depth 0 there is none to measure.
    if (s_Profile.depth <= 0 || s_Profile.depth > PROFILE_DEPTH) {
        TraceOwnAssert(__LINE__, "profile depth > 0");
        return -1;
    }
    s_Profile.count++;
    long long now = ProfileCounter();
    const double frequency = 1e9;
    s_Profile.depth--;
    s_Profile.last = (double)(now - s_Profile.stack[s_Profile.depth]) / (frequency / 1000.0);
    s_Profile.total += s_Profile.last;
    if (s_Profile.last < s_Profile.minimum)
        s_Profile.minimum = s_Profile.last;
    if (s_Profile.last > s_Profile.maximum)
        s_Profile.maximum = s_Profile.last;
    return 0;
}

void ProfileReport()
{
    char buffer[TRACE_LINE_SIZE];
    double average = s_Profile.count > 0 ? s_Profile.total / (double)s_Profile.count : 0.0;
    snprintf(buffer, sizeof(buffer), "FunctionAveTime == %f, MaxTime == %f, MinTime == %f\n", average,
             s_Profile.maximum, s_Profile.minimum);
    (void)buffer;
}

CProfileFigures ProfileGetFigures()
{
    return {s_Profile.depth, s_Profile.count, s_Profile.last, s_Profile.total, s_Profile.minimum,
            s_Profile.maximum};
}

void ProfileReset()
{
    s_Profile.depth = 0;
    s_Profile.count = 0;
    s_Profile.last = 0.0;
    s_Profile.total = 0.0;
    s_Profile.minimum = 10000.0;
    s_Profile.maximum = 0.0;
}
