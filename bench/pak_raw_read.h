// The raw-read side of the load benchmarks: the bytes of every file a load
// opened, read from the main archive into one buffer, so a load can be set
// against reading the same bytes.
#pragma once

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "PakFile.h"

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
