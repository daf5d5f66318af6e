// The program-wide heap: the four locked C-heap functions and, defined beside
// them, the global operator new and delete families.
//
// Every allocation of the game and of the engine (whose memory-function table
// is these four functions, in the order malloc, free, realloc, calloc) passes
// one lock. operator new is LockedCalloc(1, size), so every object starts
// zero-filled; operator new[] is LockedMalloc and leaves arrays as the heap
// gave them. Failure returns null, never throws: game code is built with
// -fcheck-new so that a new-expression checks for it.
#pragma once

#include <cstddef>

void *LockedMalloc(size_t size);
void LockedFree(void *pointer);
void *LockedRealloc(void *pointer, size_t size);
void *LockedCalloc(size_t count, size_t size);
