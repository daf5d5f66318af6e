// Locked heap functions and the replaced global operators.
//
// The lock is a constant-initialised recursive mutex, so it exists before the first
// static constructor allocates and is never destroyed. Every variant of the
// global operators is replaced, sized and aligned ones included: a variant left
// to the C++ library (or to a sanitizer runtime) would free our blocks with a
// different allocator.
#include "GameMemory.h"

#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <new>

// Recursive: a crash inside an allocation runs the crash handler on the same
// thread, and that handler allocates while the lock is still held.
static constinit pthread_mutex_t s_HeapLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

namespace {
class CHeapHold {
public:
    CHeapHold() { pthread_mutex_lock(&s_HeapLock); }
    ~CHeapHold() { pthread_mutex_unlock(&s_HeapLock); }
    CHeapHold(const CHeapHold &) = delete;
    CHeapHold &operator=(const CHeapHold &) = delete;
};
} // namespace

void *LockedMalloc(size_t size)
{
    CHeapHold hold;
    return malloc(size);
}

void LockedFree(void *pointer)
{
    CHeapHold hold;
    free(pointer);
}

void *LockedRealloc(void *pointer, size_t size)
{
    CHeapHold hold;
    return realloc(pointer, size);
}

void *LockedCalloc(size_t count, size_t size)
{
    CHeapHold hold;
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
        CHeapHold hold;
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
