// Menu allocations on the locked game heap, with the refusal gate for tests.
#include "MenuMemory.h"

#include "GameMemory.h"
#include "trace.h"

#include <cstring>

// Null lets every request through to the heap.
static MenuAllocGate s_Gate = nullptr;

void SetMenuAllocGate(MenuAllocGate gate)
{
    s_Gate = gate;
}

void *MenuAlloc(size_t size)
{
    if (size == 0)
        size = 1;
    void *block = nullptr;
    // A refusal leaves the block null, so it takes the same path as a full heap, trace line
    // included.
    if (s_Gate == nullptr || s_Gate(size))
        block = LockedCalloc(1, size);
    if (block == nullptr)
        Trace(0, TRACE_MENUS, "MenuAlloc: out of memory (%zu bytes)\n", size);
    return block;
}

void MenuFree(void *block)
{
    if (block != nullptr)
        LockedFree(block);
}

char *MenuStrDup(const char *text)
{
    if (text == nullptr)
        return nullptr;
    size_t length = strlen(text);
    // The extra byte holds the terminator: "abc" takes 4 bytes.
    char *copy = (char *)MenuAlloc(length + 1);
    if (copy != nullptr)
        memcpy(copy, text, length + 1);
    return copy;
}
