// Counting every heap allocation of a benchmark program: the program is linked
// with malloc, calloc, realloc and posix_memalign wrapped (ostelin_bench's
// ALLOCATIONS option), so the engine's memory functions, the game's heap and
// operator new all pass through here.
#include "alloc_count.h"

#include <atomic>
#include <cstddef>

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__real_realloc(void *pointer, size_t size);
int __real_posix_memalign(void **pointer, size_t alignment, size_t size);
}

namespace {
std::atomic<long> s_Allocations{0};
}

extern "C" {
void *__wrap_malloc(size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}
void *__wrap_calloc(size_t count, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_calloc(count, size);
}
void *__wrap_realloc(void *pointer, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_realloc(pointer, size);
}
int __wrap_posix_memalign(void **pointer, size_t alignment, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_posix_memalign(pointer, alignment, size);
}
}

namespace ostelin_bench {

long Allocations() { return s_Allocations.load(std::memory_order_relaxed); }

} // namespace ostelin_bench
