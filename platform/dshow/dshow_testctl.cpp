// The DirectShow stand-in's test controls and the record behind them.
#include "dshow_testctl.h"
#include "dshow_internal.h"
#include "win32.h"

#include <stdarg.h>
#include <stdio.h>

#include <atomic>
#include <mutex>

namespace dshow {

// Keeps process-wide counters, switches and a list of movie runs that the movie code reports into
// and tests read back. A run enters the list through TestNoteRun, which then calls the test's
// hook, and TestNoteStop later fills in where it ended. The list and the hook share one mutex,
// while the counters and switches are atomics read without it. Calls about one graph first look up
// its movie source or sound buffer and pass the request on.
MovieSource *TestSourceOf(IUnknown *object);
IDirectSoundBuffer *TestSoundOf(IUnknown *object);

namespace {

std::atomic<int> g_LiveGraphs{0};
std::atomic<bool> g_QuietTrace{false};
std::atomic<bool> g_PicturesFollowTheClock{false};
std::atomic<long> g_TraceLines{0};

struct Record {
    std::mutex lock;
    std::vector<DShowTestPlay> plays;
    DShowTestRunHook hook = nullptr;
    void *context = nullptr;
};

// Built on the first call, and C++ makes that first construction safe when several threads arrive
// together.
Record &TheRecord() {
    static Record record;
    return record;
}

} // namespace

bool PicturesFollowTheClock() { return g_PicturesFollowTheClock.load(); }

void Trace(const char *format, ...) {
    // Counted before the quiet check, so dropped lines show up in DShowTestTraceLines too.
    ++g_TraceLines;
    if (g_QuietTrace.load()) {
        return;
    }
    // Through the window stand-in's diagnostic output: the program's trace
    // when it installed one, else standard error.
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    // Text past 1023 characters is cut off; the result is still terminated.
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // The finished text goes in as an argument, so a percent sign in it is not read as a format
    // again.
    Win32Diagnostic("%s", line);
}

void TestNoteGraph(int delta) { g_LiveGraphs += delta; }

void TestNoteRun(const std::string &file) {
    Record &r = TheRecord();
    DShowTestRunHook hook;
    void *context;
    {
        std::lock_guard<std::mutex> lock(r.lock);
        // Added before the hook runs, so a hook that asks for DShowTestPlays finds its own run at
        // the end, with stopped FALSE.
        r.plays.push_back(DShowTestPlay{file, 0, 0, FALSE});
        hook = r.hook;
        context = r.context;
    }
    // Called on copies after the lock is released: the mutex is not recursive, so a hook calling
    // DShowTestPlays or DShowTestSetRunHook would otherwise deadlock.
    if (hook) {
        hook(file.c_str(), context);
    }
}

void TestNoteStop(const std::string &file, int64_t current, int64_t stop) {
    Record &r = TheRecord();
    std::lock_guard<std::mutex> lock(r.lock);
    // Searches from the newest run back, as one file can be played repeatedly. With runs A
    // (stopped) and A (running), the second is completed; with no running match nothing changes.
    for (auto play = r.plays.rbegin(); play != r.plays.rend(); ++play) {
        if (play->file == file && !play->stopped) {
            *play = DShowTestPlay{file, current, stop, TRUE};
            return;
        }
    }
}

} // namespace dshow

int DShowTestLiveGraphs(void) { return dshow::g_LiveGraphs.load(); }

std::vector<DShowTestPlay> DShowTestPlays(void) {
    dshow::Record &r = dshow::TheRecord();
    std::lock_guard<std::mutex> lock(r.lock);
    return r.plays;
}

void DShowTestSetRunHook(DShowTestRunHook hook, void *context) {
    dshow::Record &r = dshow::TheRecord();
    std::lock_guard<std::mutex> lock(r.lock);
    r.hook = hook;
    r.context = context;
}

BOOL DShowTestWaitDecoded(IUnknown *graph, LONGLONG position, DWORD timeoutMs) {
    dshow::MovieSource *source = dshow::TestSourceOf(graph);
    return source && source->WaitDecoded(position, (int)timeoutMs) ? TRUE : FALSE;
}

IDirectSoundBuffer *DShowTestSoundBuffer(IUnknown *graph) { return dshow::TestSoundOf(graph); }

void DShowTestSetDecoder(const char *path) { dshow::SetDecoderPath(path ? path : ""); }

void DShowTestSetDecoderWait(DWORD ms) { dshow::SetDecoderWaitMs((int)ms); }

int DShowTestDecoderProcess(IUnknown *graph) {
    dshow::MovieSource *source = dshow::TestSourceOf(graph);
    return source ? (int)source->DecoderId() : 0;
}

void DShowTestQuietTrace(BOOL on) { dshow::g_QuietTrace = on != FALSE; }

void DShowTestPicturesFollowTheClock(BOOL on) { dshow::g_PicturesFollowTheClock = on != FALSE; }

long DShowTestTraceLines(void) { return dshow::g_TraceLines.load(); }

// The live graph count, the trace line count, the quiet switch and the decoder path keep their
// values.
void DShowTestReset(void) {
    dshow::Record &r = dshow::TheRecord();
    std::lock_guard<std::mutex> lock(r.lock);
    r.plays.clear();
    r.hook = nullptr;
    r.context = nullptr;
    dshow::SetDecoderWaitMs(0);
    dshow::g_PicturesFollowTheClock = false;
}
