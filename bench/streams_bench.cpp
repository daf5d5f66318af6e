// Reading chunked data through a memory stream with typed reads, against
// memcpy of the same 16 MB. Each chunk is a header and a 64 KB payload: an
// array of 32-bit integers then an array of reals, read whole into a 16 MB
// destination, so both benchmarks move the same bytes between the same sizes
// of memory. Every chunk must be read, so a read that stops early cannot
// inflate the figure. The goal is a third of memcpy's rate or better.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "quiet_engine.h"
#include "rwcore.h"

namespace
{

constexpr RwUInt32 kPayload = 64 * 1024;
constexpr RwUInt32 kChunks = 256;  // 16 MB of payload
constexpr RwUInt32 kHalf = kPayload / 2;

bool EngineStarted()
{
    static const bool started = ostelin::test::StartQuietEngine();
    return started;
}

void PutU32(std::vector<RwUInt8> &bytes, size_t at, RwUInt32 value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = static_cast<RwUInt8>(value >> (8 * i));
}

// kChunks struct chunks, each a header and kPayload bytes.
const std::vector<RwUInt8> &ChunkedData()
{
    static const std::vector<RwUInt8> bytes = [] {
        std::vector<RwUInt8> data(static_cast<size_t>(kChunks) * (rwCHUNKHEADERSIZE + kPayload));
        size_t at = 0;
        for (RwUInt32 chunk = 0; chunk < kChunks; chunk++)
        {
            PutU32(data, at, rwID_STRUCT);
            PutU32(data, at + 4, kPayload);
            PutU32(data, at + 8, 0x1400FFFFu);
            at += rwCHUNKHEADERSIZE;
            for (RwUInt32 i = 0; i < kPayload / 4; i++)
            {
                RwReal real = static_cast<RwReal>(i) * 0.25f;
                RwUInt32 word = i < kHalf / 4 ? chunk * 7919u + i : 0;
                if (i >= kHalf / 4)
                    std::memcpy(&word, &real, 4);
                PutU32(data, at + 4 * i, word);
            }
            at += kPayload;
        }
        return data;
    }();
    return bytes;
}

void BM_StreamTypedReads(benchmark::State &state)
{
    if (!EngineStarted())
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    std::vector<RwUInt8> &source = const_cast<std::vector<RwUInt8> &>(ChunkedData());
    std::vector<RwUInt8> destination(static_cast<size_t>(kChunks) * kPayload);
    for (auto _ : state)
    {
        RwMemory memory{source.data(), static_cast<RwUInt32>(source.size())};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RwUInt8 *out = destination.data();
        RwUInt32 length = 0;
        RwUInt32 chunks = 0;
        while (chunks < kChunks && RwStreamFindChunk(stream, rwID_STRUCT, &length, nullptr))
        {
            if (!RwStreamReadInt32(stream, reinterpret_cast<RwInt32 *>(out), kHalf) ||
                !RwStreamReadReal(stream, reinterpret_cast<RwReal *>(out + kHalf), kHalf))
            {
                state.SkipWithError("a typed read failed");
                break;
            }
            out += kPayload;
            chunks++;
        }
        RwStreamClose(stream, nullptr);
        if (chunks != kChunks)
            state.SkipWithError("the stream ended before its last chunk");
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunks * kPayload);
}
BENCHMARK(BM_StreamTypedReads)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State &state)
{
    const std::vector<RwUInt8> &source = ChunkedData();
    std::vector<RwUInt8> destination(static_cast<size_t>(kChunks) * kPayload);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), destination.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunks * kPayload);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

} // namespace
