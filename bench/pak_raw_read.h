// The raw-read side of the load benchmarks: a recorder of the archive files
// a load opens, and the bytes of those files read from the main archive into
// one buffer, so a load can be set against reading the same bytes.
#pragma once

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "PakFile.h"
#include "rwcore.h"

// Wraps the engine's file-open function (after the archive's own functions
// are installed) so that every file opened while recording is on is named
// in opened.
struct PakOpenRecorder
{
    static inline std::set<std::string> opened;
    static inline bool recording = false;
    static inline rwFnFopen archiveOpen = nullptr;

    static void *Open(const RwChar *name, const RwChar *access)
    {
        void *file = archiveOpen(name, access);
        if (recording && file)
            opened.insert(name);
        return file;
    }

    static void Install()
    {
        RwFileFunctions *files = RwOsGetFileInterface();
        archiveOpen = files->rwfopen;
        files->rwfopen = Open;
    }
};

inline size_t ReadRawBytes(const std::set<std::string> &files, std::vector<unsigned char> &buffer)
{
    size_t total = 0;
    for (const std::string &name : files)
    {
        const int handle = gc_DataPak.OpenFile(name.c_str());
        if (handle < 0)
            return 0;
        const size_t length = static_cast<size_t>(gc_DataPak.GetFileLength(handle));
        if (buffer.size() < length)
            buffer.resize(length);
        total += static_cast<size_t>(gc_DataPak.ReadFile(buffer.data(), length, handle));
        gc_DataPak.CloseFile(handle);
        benchmark::DoNotOptimize(buffer.data());
    }
    return total;
}
