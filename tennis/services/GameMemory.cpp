// Locked heap functions and the replaced global operators.
//
// The lock is a constant-initialised mutex, so it exists before the first
// static constructor allocates and is never destroyed. Every variant of the
// global operators is replaced, sized and aligned ones included: a variant left
// to the C++ library (or to a sanitizer runtime) would free our blocks with a
// different allocator.
#include "GameMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

static constinit std::mutex s_HeapLock;

void *LockedMalloc(size_t size)
{
    std::lock_guard<std::mutex> hold(s_HeapLock);
    return malloc(size);
}

void LockedFree(void *pointer)
{
    std::lock_guard<std::mutex> hold(s_HeapLock);
    free(pointer);
}

void *LockedRealloc(void *pointer, size_t size)
{
    std::lock_guard<std::mutex> hold(s_HeapLock);
    return realloc(pointer, size);
}

void *LockedCalloc(size_t count, size_t size)
{
    std::lock_guard<std::mutex> hold(s_HeapLock);
    return calloc(count, size);
}

// Aligned blocks for over-aligned types; zero-filled for new, as new is.
static void *LockedAlignedAlloc(size_t size, std::align_val_t alignment, bool zero)
{
    size_t align = (size_t)alignment;
    if (align < sizeof(void *))
        align = sizeof(void *);
    if (size == 0)
        size = 1;
    void *block = nullptr;
    {
        std::lock_guard<std::mutex> hold(s_HeapLock);
        if (posix_memalign(&block, align, size) != 0)
            block = nullptr;
    }
    if (block != nullptr && zero)
        memset(block, 0, size);
    return block;
}

void *operator new(size_t size)
{
    return LockedCalloc(1, size == 0 ? 1 : size);
}

void *operator new[](size_t size)
{
    return LockedMalloc(size == 0 ? 1 : size);
}

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return LockedCalloc(1, size == 0 ? 1 : size);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return LockedMalloc(size == 0 ? 1 : size);
}

void *operator new(size_t size, std::align_val_t alignment)
{
    return LockedAlignedAlloc(size, alignment, true);
}

void *operator new[](size_t size, std::align_val_t alignment)
{
    return LockedAlignedAlloc(size, alignment, false);
}

void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return LockedAlignedAlloc(size, alignment, true);
}

void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return LockedAlignedAlloc(size, alignment, false);
}

void operator delete(void *pointer) noexcept
{
    LockedFree(pointer);
}

void operator delete[](void *pointer) noexcept
{
    LockedFree(pointer);
}

void operator delete(void *pointer, size_t) noexcept
{
    LockedFree(pointer);
}

void operator delete[](void *pointer, size_t) noexcept
{
    LockedFree(pointer);
}

void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    LockedFree(pointer);
}

void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    LockedFree(pointer);
}

void operator delete(void *pointer, std::align_val_t) noexcept
{
    LockedFree(pointer);
}

void operator delete[](void *pointer, std::align_val_t) noexcept
{
    LockedFree(pointer);
}

void operator delete(void *pointer, size_t, std::align_val_t) noexcept
{
    LockedFree(pointer);
}

void operator delete[](void *pointer, size_t, std::align_val_t) noexcept
{
    LockedFree(pointer);
}

void operator delete(void *pointer, std::align_val_t, const std::nothrow_t &) noexcept
{
    LockedFree(pointer);
}

void operator delete[](void *pointer, std::align_val_t, const std::nothrow_t &) noexcept
{
    LockedFree(pointer);
}
