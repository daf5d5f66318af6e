// Test controls of the DirectShow stand-in: how many graphs are alive, a
// record of every movie played (where it stopped), a call when a graph starts
// running (tests inject the user's actions there), a wait for the decoding
// thread, the buffer a movie's sound went into, and the decoder program and its
// process. The game never calls these.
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

// The movie decoder program movies are played with from now on, for programs that do not
// live beside it (null or empty: the one beside the running program again).
void DShowTestSetDecoder(const char *path);

// How long a movie waits for its decoder's next bytes before it gives the decoder up
// (0: ten seconds, the default again; DShowTestReset restores it too).
void DShowTestSetDecoderWait(DWORD ms);

// The process id of the graph's movie decoder while it is not reaped; 0 for none.
int DShowTestDecoderProcess(IUnknown *graph);

// With on, the stand-in's trace lines (a decoder that failed, a bad record) are dropped
// instead of written to standard error, for a program feeding bad records on purpose.
void DShowTestQuietTrace(BOOL on);
// Trace lines the stand-in has had to write, written or dropped, since the program started.
long DShowTestTraceLines(void);

// With on, a movie shown through a renderer picks each picture by its clock alone: where its
// decoder is behind, the picture due is waited for (up to the decoder's wait). A program on a fake
// clock that runs faster than real time then shows the same pictures on every run.
void DShowTestPicturesFollowTheClock(BOOL on);

// Forgets the record and the run hook; the decoder's wait is the default again and pictures no
// longer wait for the decoder.
void DShowTestReset(void);
