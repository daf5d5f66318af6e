// Test helpers for archives: builds small PAK files with the packer and
// patches their bytes to make damaged ones.
#pragma once

#include "PakWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using PakContents = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// Writes an archive of the given files into folder/name and returns its path.
inline std::string BuildPak(const TempFolder &folder, const std::string &name, const PakContents &contents)
{
    std::vector<PakSource> sources;
    for (const auto &[fileName, bytes] : contents) {
        PakSource source;
        source.name = fileName;
        source.data.assign(bytes.begin(), bytes.end());
        sources.push_back(std::move(source));
    }
    std::string path = folder / name;
    std::string error;
    EXPECT_TRUE(PakWriteArchive(path, sources, &error)) << error;
    return path;
}

// The least an archive needs for the program to start: the menu scripts it
// reads first (none may be empty) and the title page among them.
inline PakContents FirstMenus()
{
    PakContents files;
    for (const char *name : {"Objects", "ObjExPC", "ObjUS", "globals", "languagepc"})
        files.push_back({std::string("SCRIPTS\\") + name + ".scr", "// nothing more\n"});
    files.push_back({"SCRIPTS\\title.scr", "MENU TitleScreen\nEND\n"});
    return files;
}

inline std::vector<unsigned char> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

inline int32_t GetLE32(const std::vector<unsigned char> &bytes, size_t at)
{
    return (int32_t)((uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
                     (uint32_t)bytes[at + 3] << 24);
}

inline void PutLE32(std::vector<unsigned char> &bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + (size_t)i] = (unsigned char)((uint32_t)value >> (8 * i));
}
