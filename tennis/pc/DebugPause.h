// DebugPause: a developer's stop in the game's flow. It waits, keeping the
// input and the application's pads alive, until a key goes down or the
// timeout passes. Nothing in the game calls it; it is kept for debugging.
#pragma once

// The application's pad update, installed by the application (null: none).
typedef void (*DebugPausePadUpdate)();
void SetDebugPausePadUpdate(DebugPausePadUpdate update);

// Writes "DebugPause() called\n" to the debugger output, then polls the input and
// updates the pads once per millisecond until a key goes down or timeout
// milliseconds of the platform's clock have passed (0: no timeout).
void DebugPause(unsigned int timeout);
