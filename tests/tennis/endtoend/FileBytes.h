// Whole files as bytes, for the end-to-end cases that look at what the game
// wrote (or damage it by hand before a start).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The file's bytes; none when it cannot be read.
inline Bytes FileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}
