// What every benchmark program shares with its shared main (bench_main.cpp).
//
// A case whose work fails calls state.SkipWithError; the main then reports the
// case with its message and the program exits 1, so a broken benchmark cannot
// pass for a fast one.
//
// The checking build runs each program once in a short form (the environment
// variable OSTELIN_BENCH_SHORT set): the flags ask for a minimal time, and the
// few cases that fix their own iteration or repetition counts ask ShortForm()
// for a count of one instead.
#ifndef OSTELIN_BENCH_MAIN_H
#define OSTELIN_BENCH_MAIN_H

#include <benchmark/benchmark.h>

#include <cstdint>

namespace ostelin_bench {

// True when the program runs in its short form (CI's check that it works).
bool ShortForm();

// n, or 1 in the short form: for a case's own Iterations/Repetitions.
inline int64_t Count(int64_t n) { return ShortForm() ? 1 : n; }

// t seconds, or a minimal time in the short form: for a case's own MinTime.
inline double MinTime(double t) { return ShortForm() ? 1e-6 : t; }

} // namespace ostelin_bench

#endif
