// Loading a texture dictionary: 64 mip-mapped 256 x 256 32-bit textures
// (about 22 MB) read from a memory stream by the Direct3D 8 driver's native
// texture reader, which builds real rasters on the stand-in's null device and
// copies every level into its texture. Beside it, the same bytes copied with
// memcpy into destinations of the same sizes (one per level, as the rasters
// hold them), and the dictionary file's bytes read from disk (from the page
// cache after the first pass). The goal is a load at no less than a third of
// memcpy's rate. BM_LoadAgainstBaselines runs the three in turn in every
// iteration and reports both ratios; the separate benchmarks are best run
// with --benchmark_enable_random_interleaving=true and repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "d3d8_testctl.h"
#include "rwcore.h"
#include "win32.h"

namespace
{

constexpr RwInt32 kTextures = 64;
constexpr RwInt32 kSide = 256;

void DropMessage(RwDebugType, const RwChar *) {}

// The dictionary file, named after this process so that two runs at once keep
// their own. Plain storage: the clean-up at exit still reads it.
const char *DictionaryFile()
{
    static char path[4096];
    if (path[0] == '\0')
        std::snprintf(path, sizeof path, "%s/ostelin-bench-texdict-%ld.txd",
                      std::filesystem::temp_directory_path().c_str(), (long)getpid());
    return path;
}

struct Dictionary
{
    std::vector<RwUInt8> bytes;       // the dictionary chunk as written
    std::vector<size_t> levelBytes;   // every level of every texture, in file order
    std::string file;                 // the same bytes on disk
};

bool StartEngine()
{
    static HWND window = nullptr;
    D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
    window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    if (!RwEngineInit(nullptr, 0, 0))
        return false;
    RwDebugSetHandler(DropMessage);
    return RwEngineOpen(&window) && RwEngineStart();
}

RwTexture *PatternTexture(RwInt32 index, std::vector<size_t> *levelBytes)
{
    RwRaster *raster =
        RwRasterCreate(kSide, kSide, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP);
    if (!raster)
        return nullptr;
    for (RwInt32 level = 0; level < RwRasterGetNumLevels(raster); level++)
    {
        RwUInt8 *pixels = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE);
        if (!pixels)
            return nullptr;
        const size_t bytes = static_cast<size_t>(RwRasterGetStride(raster)) * RwRasterGetHeight(raster);
        for (size_t i = 0; i < bytes; i++)
            pixels[i] = static_cast<RwUInt8>(index * 31 + level * 7 + i);
        levelBytes->push_back(bytes);
        RwRasterUnlock(raster);
    }
    RwTexture *texture = RwTextureCreate(raster);
    char name[32];
    std::snprintf(name, sizeof(name), "texture%02d", static_cast<int>(index));
    RwTextureSetName(texture, name);
    RwTextureSetFilterMode(texture, rwFILTERLINEARMIPLINEAR);
    return texture;
}

// Made once: the engine started, the dictionary built, written to memory and to a file.
const Dictionary *GetDictionary()
{
    static Dictionary *made = []() -> Dictionary * {
        if (!StartEngine())
            return nullptr;
        auto *d = new Dictionary;
        RwTexDictionary *dict = RwTexDictionaryCreate();
        for (RwInt32 i = 0; i < kTextures; i++)
        {
            RwTexture *texture = PatternTexture(i, &d->levelBytes);
            if (!texture)
                return nullptr;
            RwTexDictionaryAddTexture(dict, texture);
        }
        RwMemory memory{};
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
        if (!out || !RwTexDictionaryStreamWrite(dict, out))
            return nullptr;
        RwStreamClose(out, &memory);
        d->bytes.assign(memory.start, memory.start + memory.length);
        RwFree(memory.start);
        RwTexDictionaryDestroy(dict);
        d->file = DictionaryFile();
        FILE *file = std::fopen(d->file.c_str(), "wb");
        if (!file || std::fwrite(d->bytes.data(), 1, d->bytes.size(), file) != d->bytes.size())
            return nullptr;
        std::fclose(file);
        return d;
    }();
    return made;
}

// Textures in a dictionary, so a read that stops early cannot pass as a load.
RwTexture *CountTexture(RwTexture *texture, void *count)
{
    ++*static_cast<RwInt32 *>(count);
    return texture;
}

void BM_TexDictionaryLoad(benchmark::State &state)
{
    const Dictionary *d = GetDictionary();
    if (!d)
    {
        state.SkipWithError("the dictionary could not be made");
        return;
    }
    for (auto _ : state)
    {
        RwMemory memory{const_cast<RwUInt8 *>(d->bytes.data()), static_cast<RwUInt32>(d->bytes.size())};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RwTexDictionary *dict = nullptr;
        if (stream && RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr))
            dict = RwTexDictionaryStreamRead(stream);
        RwStreamClose(stream, nullptr);
        state.PauseTiming();
        RwInt32 count = 0;
        if (dict)
            RwTexDictionaryForAllTextures(dict, CountTexture, &count);
        if (count != kTextures)
            state.SkipWithError("the dictionary did not load whole");
        RwTexDictionaryDestroy(dict);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d->bytes.size()));
}
BENCHMARK(BM_TexDictionaryLoad)->Unit(benchmark::kMillisecond);

void BM_MemcpyIntoLevelSizedDestinations(benchmark::State &state)
{
    const Dictionary *d = GetDictionary();
    if (!d)
    {
        state.SkipWithError("the dictionary could not be made");
        return;
    }
    std::vector<std::vector<RwUInt8>> destinations;
    size_t total = 0;
    for (size_t bytes : d->levelBytes)
    {
        destinations.emplace_back(bytes);
        total += bytes;
    }
    // The level bytes sit behind the headers; copying them from the dictionary's end keeps the
    // sources inside it and the amount equal to the levels' total.
    const RwUInt8 *source = d->bytes.data() + (d->bytes.size() - total);
    for (auto _ : state)
    {
        const RwUInt8 *from = source;
        for (std::vector<RwUInt8> &destination : destinations)
        {
            std::memcpy(destination.data(), from, destination.size());
            from += destination.size();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d->bytes.size()));
}
BENCHMARK(BM_MemcpyIntoLevelSizedDestinations)->Unit(benchmark::kMillisecond);

void BM_ReadDictionaryFileBytes(benchmark::State &state)
{
    const Dictionary *d = GetDictionary();
    if (!d)
    {
        state.SkipWithError("the dictionary could not be made");
        return;
    }
    std::vector<RwUInt8> buffer(d->bytes.size());
    for (auto _ : state)
    {
        FILE *file = std::fopen(d->file.c_str(), "rb");
        if (!file || std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size())
            state.SkipWithError("the file could not be read");
        if (file)
            std::fclose(file);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d->bytes.size()));
}
BENCHMARK(BM_ReadDictionaryFileBytes)->Unit(benchmark::kMillisecond);

// This thread's processor time in seconds, kernel time included (the copies out of the page
// cache count): other programs on a loaded machine do not stretch it as they stretch the clock.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The three side by side in each iteration, timed in this thread's processor time, so machine
// load falls on them alike: the load (the dictionary's destruction timed apart), memcpy of the
// levels' bytes into level-sized destinations allocated in the iteration, and the file read.
// The counters give the load's speed as a fraction of memcpy's and of the file read's (the goal:
// at least 0.33 of memcpy).
void BM_LoadAgainstBaselines(benchmark::State &state)
{
    const Dictionary *d = GetDictionary();
    if (!d)
    {
        state.SkipWithError("the dictionary could not be made");
        return;
    }
    size_t total = 0;
    for (size_t bytes : d->levelBytes)
        total += bytes;
    std::vector<RwUInt8 *> destinations(d->levelBytes.size());
    std::vector<RwUInt8> buffer(d->bytes.size());
    double load = 0, destroy = 0, copy = 0, file = 0;
    for (auto _ : state)
    {
        double start = ThreadSeconds();
        RwMemory memory{const_cast<RwUInt8 *>(d->bytes.data()), static_cast<RwUInt32>(d->bytes.size())};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RwTexDictionary *dict = nullptr;
        if (stream && RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr))
            dict = RwTexDictionaryStreamRead(stream);
        RwStreamClose(stream, nullptr);
        load += ThreadSeconds() - start;
        RwInt32 count = 0;
        if (dict)
            RwTexDictionaryForAllTextures(dict, CountTexture, &count);
        if (count != kTextures)
            state.SkipWithError("the dictionary did not load whole");
        start = ThreadSeconds();
        RwTexDictionaryDestroy(dict);
        destroy += ThreadSeconds() - start;

        // The copy into level-sized destinations made in the iteration, as the load makes its
        // rasters; freeing them is not timed, as the dictionary's destruction is timed apart.
        start = ThreadSeconds();
        const RwUInt8 *from = d->bytes.data() + (d->bytes.size() - total);
        for (size_t i = 0; i < destinations.size(); i++)
        {
            destinations[i] = static_cast<RwUInt8 *>(std::malloc(d->levelBytes[i]));
            if (destinations[i])
                std::memcpy(destinations[i], from, d->levelBytes[i]);
            from += d->levelBytes[i];
        }
        benchmark::ClobberMemory();
        copy += ThreadSeconds() - start;
        for (RwUInt8 *&destination : destinations)
        {
            if (!destination)
                state.SkipWithError("no memory for the copy");
            std::free(destination);
            destination = nullptr;
        }

        start = ThreadSeconds();
        FILE *in = std::fopen(d->file.c_str(), "rb");
        if (!in || std::fread(buffer.data(), 1, buffer.size(), in) != buffer.size())
            state.SkipWithError("the file could not be read");
        if (in)
            std::fclose(in);
        benchmark::ClobberMemory();
        file += ThreadSeconds() - start;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1000.0 * load / n;
    state.counters["destroy_ms"] = 1000.0 * destroy / n;
    state.counters["memcpy_ms"] = 1000.0 * copy / n;
    state.counters["load_vs_memcpy"] = copy / load;
    state.counters["load_vs_file"] = file / load;
}
BENCHMARK(BM_LoadAgainstBaselines)->Unit(benchmark::kMillisecond);

// Removes the dictionary file when the program ends.
struct Cleanup
{
    ~Cleanup()
    {
        std::error_code ec;
        std::filesystem::remove(DictionaryFile(), ec);
    }
} g_Cleanup;

} // namespace
