// Memory of the menu scripts: every node, name, text and cell array the
// scripts make comes from here, zero-filled, from the game's heap.
//
// A failed allocation writes one trace line and returns null; every caller
// then drops what it was building, so a script read in low memory loses
// statements but never crashes. Tests install a gate that refuses chosen
// allocations; the fuzz target uses one as a memory budget.
#pragma once

#include <cstddef>

// Zero-filled block of size bytes (at least 1), null on failure.
void *MenuAlloc(size_t size);
// Frees a block of MenuAlloc; null does nothing.
void MenuFree(void *block);
// A copy of text in a block of its length + 1, null on failure or for null.
char *MenuStrDup(const char *text);

// Test hook: asked before every allocation; false refuses it. Null removes it.
typedef bool (*MenuAllocGate)(size_t size);
void SetMenuAllocGate(MenuAllocGate gate);
