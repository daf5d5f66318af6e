// The game's diagnostics: Trace and its filter, the print functions for the
// debugger, the engine debug handlers, asserts and the small profiler.
//
// Every line of the game goes through Trace, filtered first by level (a line
// prints when its level is at most the verbosity) and then by channel (its
// bits must share one with the mask), so a hidden line costs two comparisons.
// A printed line goes to the debugger output, to the per-computer log file when
// the shell has opened one, and, once the engine runs, to the file named by
// "-log". Lines are written as formatted: callers end them with "\n". Buffers
// hold 1,024 characters; longer text is cut there after an assert line.
#pragma once

#include <cstdarg>
#include <cstdio>

// Channel bits: one per source file of the game; -1 selects every channel.
enum : unsigned int {
    TRACE_ANIMCHAR = 0x1,
    TRACE_BALL = 0x2,
    TRACE_CAMERA = 0x4,
    TRACE_CHARFILE = 0x8,
    TRACE_CLUMPS = 0x10,
    TRACE_COLLISION = 0x20,
    TRACE_COMMENTATOR = 0x40,
    TRACE_COURT = 0x80,
    TRACE_ENGINE = 0x200,
    TRACE_FLAG = 0x400,
    TRACE_GAMESTATE = 0x800,
    TRACE_MAIN = 0x1000,
    TRACE_NET = 0x4000,
    TRACE_OFFICIALS = 0x8000,
    TRACE_ONSCREEN = 0x10000,
    TRACE_PAK = 0x20000,
    TRACE_PLAYER = 0x40000,
    TRACE_REPLAY = 0x200000,
    TRACE_SCRIPT = 0x800000,
    TRACE_SHADOWS = 0x1000000,
    TRACE_CINEMATIC = 0x2000000,
    TRACE_STRATEGY = 0x4000000,
    TRACE_TEAM = 0x8000000,
    TRACE_TOURNAMENT = 0x10000000,
    TRACE_MENUS = 0x40000000,
    TRACE_PLATFORM = 0x80000000,
    TRACE_ALL = 0xFFFFFFFF,
};

// Size of every trace and print buffer, terminating zero included.
constexpr int TRACE_LINE_SIZE = 1024;
// Size of the "-log" file name field (at most 103 characters).
constexpr int TRACE_LOG_NAME_SIZE = 104;

// Filter and "-log" state; one instance, gc_TraceSettings, lives for the run.
class CTraceSettings {
public:
    CTraceSettings();
    CTraceSettings(const CTraceSettings &) = delete;
    CTraceSettings &operator=(const CTraceSettings &) = delete;

    unsigned int m_ChannelMask;          // a line prints when its channels share a bit with this
    int m_Verbosity;                     // a line prints when its level is at most this
    unsigned char m_LogToFile;           // set by "-log"
    FILE *m_LogStream;                   // the "-log" file, opened on the first line after engine start
    char m_LogFileName[TRACE_LOG_NAME_SIZE];
};

extern CTraceSettings gc_TraceSettings;

// The per-computer log the shell opens at start-up; every printed line is
// written to it and flushed while it is open. Null until then.
extern FILE *LogFile;

// Trace: the filtered line. Returns the number of characters printed, 0 when
// the line was filtered out.
int Trace(int level, unsigned int channels, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int TraceV(int level, unsigned int channels, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Unfiltered text for the debugger output only. TraceStream's number (0..9)
// selects nothing; one outside that range is asserted and the text still goes out.
void TraceStream(int stream, const char *format, ...) __attribute__((format(printf, 2, 3)));
void DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A failed assertion: "<file>(<line>): ASSERT: <expression>\n" at level -1 on
// every channel; the caller carries on (or returns its failure value where
// carrying on would be unsafe).
void TraceAssertFailed(const char *file, int line, const char *expression);
#define TRACE_ASSERT(expr) \
    ((expr) ? (void)0 : TraceAssertFailed(__FILE_NAME__, __LINE__, #expr))

// Verbosity, as "traceverbositylevel=" sets it (-1, 0, 4, 8 or 16).
void SetTraceVerbosity(int level);
// Start-up step of the shell: sets the verbosity to -1, lower-cases the whole
// command line in place and applies "traceverbositylevel=" with its digit.
void ApplyTraceVerbosityOption(char *commandLine);

// "-log" file: SetTraceLogFile records the name (a name of 104 characters or
// more is refused with a trace line and no file is used); the file opens on the
// first printed line once the engine runs. CloseTraceLog closes it when the
// engine runs.
void SetTraceLogFile(const char *fileName);
void CloseTraceLog();

// The application's engine-running flag, as Trace reads it. The application
// registers a query; without one the engine counts as not running.
typedef int (*TraceEngineRunningQuery)();
void SetTraceEngineRunningQuery(TraceEngineRunningQuery query);

// Where debugger output goes. The default writes to standard error when the
// environment variable below is set to anything but "" or "0", else nowhere;
// null restores it. Tests install a recorder.
#define TRACE_DEBUG_OUTPUT_VARIABLE "OSTELIN_DEBUG_OUTPUT"
typedef void (*TraceDebugOutputFunc)(const char *text);
void SetTraceDebugOutput(TraceDebugOutputFunc output);

// What the engine debug handlers do (traceengine.h installs them), taking
// (message type, text). TraceStartupDebugHandler (the platform's, used while
// the engine starts) writes every message at level -1 on the platform channel,
// then a line holding "\n". TraceEngineDebugHandler (installed once the engine
// has started) writes asserts (1) and errors (2) at level 0 on channel 0x200 and
// drops messages (3) and traces (4).
void TraceStartupDebugHandler(int type, const char *text);
void TraceEngineDebugHandler(int type, const char *text);

// Profiler: ProfileMark(name, 1) starts a measurement, ProfileMark(name, 0)
// ends the innermost one. Returns 0, or -1 when refused (100 nested starts, or
// an end without a start). The name is not used.
int ProfileMark(const char *name, int start);
// Formats the averages into a local buffer; kept for debugging sessions.
void ProfileReport();

// Profiler figures in milliseconds, for tests and debugging.
struct CProfileFigures {
    long long depth;
    long long count;
    double last, total, minimum, maximum;
};
CProfileFigures ProfileGetFigures();
// Clears the profiler to its start state.
void ProfileReset();
