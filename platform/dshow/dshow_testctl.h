// Test controls of the DirectShow stand-in: how many graphs are alive, a
// record of every movie played (where it stopped), a call when a graph starts
// running (tests inject the user's actions there), a wait for the decoding
// thread, and the buffer a movie's sound went into. The game never calls these.
#pragma once

#include "dshow.h"

#include <string>
#include <vector>

class IDirectSoundBuffer;

// Graphs made and not yet released.
int DShowTestLiveGraphs(void);

// One movie that ran: its file, and the current and stop positions when it was
// stopped (stopped FALSE while it still runs).
struct DShowTestPlay {
    std::string file;
    LONGLONG current;
    LONGLONG stop;
    BOOL stopped;
};
std::vector<DShowTestPlay> DShowTestPlays(void);

// Called on the running thread each time a graph starts running, with its file.
typedef void (*DShowTestRunHook)(const char *file, void *context);
void DShowTestSetRunHook(DShowTestRunHook hook, void *context);

// Waits until the graph's decoding thread has queued a picture due at or after
// position (100 ns) or has decoded everything; FALSE after timeoutMs or for a
// graph without a file.
BOOL DShowTestWaitDecoded(IUnknown *graph, LONGLONG position, DWORD timeoutMs);

// The buffer the graph's sound plays from (no reference added); null without sound.
IDirectSoundBuffer *DShowTestSoundBuffer(IUnknown *graph);

// Whether FFmpeg's libraries are loaded now: while some movie is open, and not after the last
// one went.
BOOL DShowTestFFmpegLoaded(void);

// Opens FFmpeg's libraries and keeps them until the process ends, for test programs under
// LeakSanitizer that play movies: unloaded, the libraries' globals would vanish and the blocks
// they keep for the life of the process would show up as leaks. FALSE when they cannot be opened.
BOOL DShowTestKeepFFmpegLoaded(void);

// Forgets the record and the run hook.
void DShowTestReset(void);
