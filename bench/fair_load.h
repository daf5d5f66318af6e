// A reader held against memcpy fairly: in every iteration the reader builds
// its object from the bytes (timed: creation), the object is destroyed (timed
// apart: destruction), then the same bytes are copied into a destination of the
// same total size, allocated and freed in the iteration as the reader's are
// (timed: the copy with its allocation). Both sides read the same source in
// the same state of the caches, one after the other, so load and copy meet the
// same machine. The iteration's time is the creation; the counters give each
// side's mean and "of_memcpy", the reader's speed as a share of the copy's
// (memcpy time over creation time; 1/3 means a third of memcpy's speed).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ostelin_bench {

// read(bytes) returns the object or null (the case then fails); destroy(object) frees it.
template <typename Read, typename Destroy>
void ReadAgainstMemcpy(benchmark::State &state, const std::vector<unsigned char> &bytes, Read read,
                       Destroy destroy)
{
    using Clock = std::chrono::steady_clock;
    double readSeconds = 0.0, destroySeconds = 0.0, copySeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        auto *object = read(bytes);
        const Clock::time_point t1 = Clock::now();
        if (object == nullptr)
        {
            state.SkipWithError("the read failed");
            return;
        }
        benchmark::DoNotOptimize(object);
        destroy(object);
        const Clock::time_point t2 = Clock::now();
        auto *copy = static_cast<unsigned char *>(std::malloc(bytes.size()));
        if (copy != nullptr)
            std::memcpy(copy, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        const Clock::time_point t3 = Clock::now();
        std::free(copy);
        if (copy == nullptr)
        {
            state.SkipWithError("no memory for the copy");
            return;
        }
        const double created = std::chrono::duration<double>(t1 - t0).count();
        readSeconds += created;
        destroySeconds += std::chrono::duration<double>(t2 - t1).count();
        copySeconds += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(created);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = 1000.0 * readSeconds / n;
    state.counters["destroy_ms"] = 1000.0 * destroySeconds / n;
    state.counters["memcpy_ms"] = 1000.0 * copySeconds / n;
    state.counters["of_memcpy"] = readSeconds > 0.0 ? copySeconds / readSeconds : 0.0;
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

} // namespace ostelin_bench
