// Files in memory for engine tests and fuzz targets: a file table for the
// engine (RwOsGetFileInterface) whose files are byte vectors kept by name, so
// readers of image and other files run on bytes a test built, with no disk.
// It counts handles left open, can fail writes after a number of bytes, and
// serves reads, writes, seeks past the end (as the C library does) and tells.
// It needs no GoogleTest, so fuzz targets link it too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

class MemoryFiles
{
  public:
    // The one set of files (the table's functions reach it).
    static MemoryFiles &Get();

    // Forgets every file and plan, then puts the memory functions into the engine's file
    // table (after RwEngineInit; the next RwEngineInit puts the defaults back).
    void Install();
    // Forgets files, counters and plans.
    void Reset();

    // Adds or replaces a file.
    void Put(const std::string &name, const std::vector<std::uint8_t> &bytes) { files[name] = bytes; }
    // True when the file exists.
    bool Has(const std::string &name) const { return files.count(name) != 0; }

    std::map<std::string, std::vector<std::uint8_t>> files;
    int opens = 0;        // successful opens
    int openHandles = 0;  // handles not yet closed
    // Writes fail once a file would grow past this many bytes; negative: never.
    long writeLimit = -1;
    // Opens for writing or appending fail.
    bool refuseWrites = false;
};

} // namespace ostelin::test
