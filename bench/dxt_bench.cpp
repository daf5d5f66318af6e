// DXT1 and DXT5 decompression throughput of a 512 x 512 level, reported in
// texels per second (read as megapixels per second). The blocks are varied
// so both colour modes and both alpha tables are decoded.
#include <benchmark/benchmark.h>

#include <vector>

#include "d3d8dxttex.h"

namespace
{

constexpr RwInt32 kSide = 512;

std::vector<RwUInt8> Blocks(size_t blockBytes)
{
    std::vector<RwUInt8> blocks(static_cast<size_t>(kSide / 4) * (kSide / 4) * blockBytes);
    RwUInt32 x = 12345;
    for (RwUInt8 &b : blocks)
    {
        x = x * 214013 + 2531011;
        b = static_cast<RwUInt8>(x >> 16);
    }
    return blocks;
}

void BM_DecompressDXT1(benchmark::State &state)
{
    const std::vector<RwUInt8> blocks = Blocks(8);
    std::vector<RwUInt8> texels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(_rwD3D8DecompressDXT1(kSide, kSide, texels.data(), blocks.data()));
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(kSide) * kSide / 1e6,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecompressDXT1);

void BM_DecompressDXT5(benchmark::State &state)
{
    const std::vector<RwUInt8> blocks = Blocks(16);
    std::vector<RwUInt8> texels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        _rwD3D8DecompressDXT5(kSide, kSide, texels.data(), blocks.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(kSide) * kSide / 1e6,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecompressDXT5);

} // namespace
