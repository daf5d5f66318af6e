// Reading the game's data out of a PAK archive against reading the same bytes
// from one flat file: 2,000 files of 10 to 40 KB, 50 MB in all, in 20 folders.
// Both runs read from the page cache after the first pass, so the figures
// compare the reader's own costs (lookups, positioned reads of the shared
// file) with plain sequential reads. The goal is at most 1.2 times the flat
// file's time. BM_ArchiveAgainstFlatFile runs both in turn in every
// iteration and reports the ratio; the separate benchmarks are best run with
// --benchmark_enable_random_interleaving=true and repetitions.
#include "PakFile.h"
#include "PakWriter.h"
#include "trace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int FILE_COUNT = 2000;
constexpr int FOLDER_COUNT = 20;
constexpr size_t TOTAL_BYTES = 50u * 1024 * 1024;

struct Data {
    std::string folder;
    std::string archive;
    std::string flat;
    std::vector<std::string> names;
    std::vector<size_t> lengths;
    size_t largest = 0;
    size_t total = 0;
};

void Quiet(const char *) {}

std::string g_Folder;  // the data folder once built, removed at exit

// Built once: lengths vary around the mean so that the total is 50 MB.
const Data &GetData()
{
    static Data data = [] {
        Data d;
        std::string pattern = (std::filesystem::temp_directory_path() / "ostelin-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        d.folder = pattern;
        g_Folder = pattern;
        d.archive = d.folder + "/DATAPC.PAK";
        d.flat = d.folder + "/flat.bin";
        std::vector<PakSource> sources(FILE_COUNT);
        size_t mean = TOTAL_BYTES / FILE_COUNT;
        uint32_t x = 12345;
        FILE *flat = fopen(d.flat.c_str(), "wb");
        for (int i = 0; i < FILE_COUNT; i++) {
            size_t length = i + 1 == FILE_COUNT ? TOTAL_BYTES - d.total : mean / 2 + (size_t)(i * 7919 % (int)mean);
            char name[64];
            snprintf(name, sizeof(name), "FOLDER%02d\\FILE%04d.BIN", i % FOLDER_COUNT, i);
            sources[(size_t)i].name = name;
            sources[(size_t)i].data.resize(length);
            for (unsigned char &b : sources[(size_t)i].data)
                b = (unsigned char)((x = x * 214013u + 2531011u) >> 16);
            fwrite(sources[(size_t)i].data.data(), 1, length, flat);
            d.names.push_back(name);
            d.lengths.push_back(length);
            d.largest = std::max(d.largest, length);
            d.total += length;
        }
        fclose(flat);
        std::string error;
        if (!PakWriteArchive(d.archive, sources, &error))
            abort();
        return d;
    }();
    return data;
}

void BM_PakOpenAndReadEveryFile(benchmark::State &state)
{
    const Data &data = GetData();
    SetTraceDebugOutput(Quiet);
    std::vector<unsigned char> buffer(data.largest);
    for (auto _ : state) {
        CPakFile pak(PAK_MAIN);
        if (!pak.OpenArchive(data.archive.c_str()))
            abort();
        for (int i = 0; i < FILE_COUNT; i++) {
            int handle = pak.OpenFile(data.names[(size_t)i].c_str());
            int got = pak.ReadFile(buffer.data(), data.lengths[(size_t)i], handle);
            pak.CloseFile(handle);
            if (got != (int)data.lengths[(size_t)i])
                abort();
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.total);
    SetTraceDebugOutput(nullptr);
}
BENCHMARK(BM_PakOpenAndReadEveryFile)->Unit(benchmark::kMillisecond);

void BM_FlatFileSameReads(benchmark::State &state)
{
    const Data &data = GetData();
    std::vector<unsigned char> buffer(data.largest);
    for (auto _ : state) {
        FILE *flat = fopen(data.flat.c_str(), "rb");
        if (flat == nullptr)
            abort();
        for (int i = 0; i < FILE_COUNT; i++) {
            if (fread(buffer.data(), 1, data.lengths[(size_t)i], flat) != data.lengths[(size_t)i])
                abort();
        }
        fclose(flat);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.total);
}
BENCHMARK(BM_FlatFileSameReads)->Unit(benchmark::kMillisecond);

// This thread's processor time in seconds, kernel time included (the copies out of the page
// cache count): other programs on a loaded machine do not stretch it as they stretch the clock.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both in turn in every iteration, timed in this thread's processor time, so machine load
// falls on them alike; the counter gives the archive's time over the flat file's (the goal:
// at most 1.2).
void BM_ArchiveAgainstFlatFile(benchmark::State &state)
{
    const Data &data = GetData();
    SetTraceDebugOutput(Quiet);
    std::vector<unsigned char> buffer(data.largest);
    double archive = 0, flat = 0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        {
            CPakFile pak(PAK_MAIN);
            if (!pak.OpenArchive(data.archive.c_str()))
                abort();
            for (int i = 0; i < FILE_COUNT; i++) {
                int handle = pak.OpenFile(data.names[(size_t)i].c_str());
                int got = pak.ReadFile(buffer.data(), data.lengths[(size_t)i], handle);
                pak.CloseFile(handle);
                if (got != (int)data.lengths[(size_t)i])
                    abort();
            }
        }
        benchmark::DoNotOptimize(buffer.data());
        archive += ThreadSeconds() - start;

        start = ThreadSeconds();
        FILE *file = fopen(data.flat.c_str(), "rb");
        if (file == nullptr)
            abort();
        for (int i = 0; i < FILE_COUNT; i++) {
            if (fread(buffer.data(), 1, data.lengths[(size_t)i], file) != data.lengths[(size_t)i])
                abort();
        }
        fclose(file);
        benchmark::DoNotOptimize(buffer.data());
        flat += ThreadSeconds() - start;
    }
    state.counters["archive_over_flat"] = archive / flat;
    SetTraceDebugOutput(nullptr);
}
BENCHMARK(BM_ArchiveAgainstFlatFile)->Unit(benchmark::kMillisecond);

// Removes the data folder when the program ends.
struct Cleanup {
    ~Cleanup()
    {
        std::error_code ec;
        if (!g_Folder.empty())
            std::filesystem::remove_all(g_Folder, ec);
    }
} g_Cleanup;

} // namespace
