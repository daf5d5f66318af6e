// The image work a texture load does: quantising a 256 x 256 32-bit image to
// a 256-colour palette (and to 16 colours, as 4-bit textures are) and
// resampling it to 128 x 128 (a device that halves it, or its first mip
// level). The picture is a smooth two-way gradient with a little noise and a
// few alpha levels, like a painted texture: many distinct colours spread over
// the whole space. Quantising walks the colour tree once per candidate cut, so
// it is the costly step. The goal, for a few dozen palettised textures read at
// a court load: a 256-colour quantisation under 50 ms, a resampling under 5 ms.
#include <benchmark/benchmark.h>

#include "palquant.h"
#include "quiet_engine.h"
#include "rwcore.h"

namespace
{

bool EngineStarted()
{
    static const bool started = ostelin::test::StartQuietEngine();
    return started;
}

// The 256 x 256 test picture (made once; the engine owns it until the program ends).
RwImage *Picture()
{
    static RwImage *image = [] {
        RwImage *made = RwImageCreate(256, 256, 32);
        RwImageAllocatePixels(made);
        RwUInt32 seed = 7;
        for (RwInt32 y = 0; y < 256; y++)
            for (RwInt32 x = 0; x < 256; x++)
            {
                seed = seed * 214013u + 2531011u;
                const RwInt32 noise = static_cast<RwInt32>((seed >> 16) & 15) - 8;
                auto clamp = [](RwInt32 v) { return static_cast<RwUInt8>(v < 0 ? 0 : v > 255 ? 255 : v); };
                reinterpret_cast<RwRGBA *>(made->cpPixels + y * made->stride)[x] =
                    RwRGBA{clamp(x + noise), clamp(y + noise), clamp((x + y) / 2 - noise),
                           static_cast<RwUInt8>(x < 32 ? 0 : x < 64 ? 128 : 255)};
            }
        return made;
    }();
    return image;
}

void Quantise(benchmark::State &state)
{
    if (!EngineStarted())
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    const RwInt32 depth = static_cast<RwInt32>(state.range(0));
    RwImage *image = Picture();
    RwImage *indexed = RwImageCreate(256, 256, depth);
    RwImageAllocatePixels(indexed);
    for (auto _ : state)
    {
        rwPalQuantState pq;
        _rwPalQuantInit(&pq);
        _rwPalQuantAddImage(&pq, image, 1.0f);
        benchmark::DoNotOptimize(_rwPalQuantResolvePalette(indexed->palette, 1 << depth, &pq));
        _rwPalQuantMatchImage(indexed->cpPixels, indexed->stride, depth, FALSE, &pq, image);
        _rwPalQuantTerm(&pq);
        benchmark::ClobberMemory();
    }
    RwImageDestroy(indexed);
}
BENCHMARK(Quantise)->Name("Quantise256x256")->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

void Resample(benchmark::State &state)
{
    if (!EngineStarted())
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    RwImage *image = Picture();
    RwImage *half = RwImageCreate(128, 128, 32);
    RwImageAllocatePixels(half);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(RwImageResample(half, image));
        benchmark::ClobberMemory();
    }
    RwImageDestroy(half);
}
BENCHMARK(Resample)->Name("Resample256x256To128x128")->Unit(benchmark::kMillisecond);

} // namespace
