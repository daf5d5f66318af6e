// Heap allocations made so far by the program (malloc, calloc, realloc and
// posix_memalign calls from code linked into it), for benchmarks whose goal
// includes "no allocations per frame". Only in programs built with
// ostelin_bench's ALLOCATIONS option.
#ifndef OSTELIN_BENCH_ALLOC_COUNT_H
#define OSTELIN_BENCH_ALLOC_COUNT_H

namespace ostelin_bench {

long Allocations();

} // namespace ostelin_bench

#endif
