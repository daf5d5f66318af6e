// Helpers shared by the stream, chunk and plug-in data tests: building chunked
// bytes by hand, reading them back through a memory stream, a custom stream
// that records what it is asked, and taking the recorded error.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

// Bytes built little-endian, field by field.
struct Bytes
{
    std::vector<RwUInt8> data;

    Bytes &U32(RwUInt32 value)
    {
        for (int i = 0; i < 4; i++)
            data.push_back(static_cast<RwUInt8>(value >> (8 * i)));
        return *this;
    }
    // A chunk header with a raw stamp.
    Bytes &Header(RwUInt32 type, RwUInt32 length, RwUInt32 stamp = 0x1400FFFFu)
    {
        return U32(type).U32(length).U32(stamp);
    }
    // The text's characters, without a terminator.
    Bytes &Data(const char *text)
    {
        while (*text)
            data.push_back(static_cast<RwUInt8>(*text++));
        return *this;
    }
    Bytes &Fill(size_t count, RwUInt8 value)
    {
        data.insert(data.end(), count, value);
        return *this;
    }
    Bytes &Append(const Bytes &other)
    {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    RwUInt32 Size() const { return static_cast<RwUInt32>(data.size()); }
};

// A read memory stream over bytes the test owns; closed on destruction.
class MemoryReader
{
  public:
    explicit MemoryReader(std::vector<RwUInt8> &bytes)
    {
        m_Memory.start = bytes.empty() ? nullptr : bytes.data();
        m_Memory.length = static_cast<RwUInt32>(bytes.size());
        stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m_Memory);
    }
    ~MemoryReader()
    {
        if (stream)
            RwStreamClose(stream, nullptr);
    }
    MemoryReader(const MemoryReader &) = delete;
    MemoryReader &operator=(const MemoryReader &) = delete;

    // Offset of the next byte the stream will read.
    RwUInt32 Offset() const { return stream->Type.memory.position; }

    RwStream *stream = nullptr;

  private:
    RwMemory m_Memory{};
};

// A write memory stream; Finish closes it and gives the bytes written.
class MemoryWriter
{
  public:
    MemoryWriter() { stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &m_Memory); }
    ~MemoryWriter() { Finish(); }
    MemoryWriter(const MemoryWriter &) = delete;
    MemoryWriter &operator=(const MemoryWriter &) = delete;

    std::vector<RwUInt8> Finish()
    {
        std::vector<RwUInt8> bytes;
        if (!stream)
            return bytes;
        RwMemory memory{};
        RwStreamClose(stream, &memory);
        stream = nullptr;
        if (memory.start)
        {
            bytes.assign(memory.start, memory.start + memory.length);
            RwFree(memory.start);
        }
        return bytes;
    }

    RwStream *stream = nullptr;

  private:
    RwMemory m_Memory{};
};

// Custom-stream callbacks over a byte vector that record each request.
struct CustomLog
{
    std::vector<RwUInt8> source;      // what reads deliver
    size_t readOffset = 0;
    std::vector<RwUInt32> writeSizes; // length of every write
    std::vector<RwUInt8> written;
    std::vector<RwUInt32> skips;
    int closes = 0;
    bool failWrites = false;

    static RwUInt32 Read(void *data, void *buffer, RwUInt32 length)
    {
        auto *log = static_cast<CustomLog *>(data);
        size_t left = log->source.size() - log->readOffset;
        RwUInt32 n = length < left ? length : static_cast<RwUInt32>(left);
        if (n > 0)
            std::copy_n(log->source.begin() + static_cast<long>(log->readOffset), n, static_cast<RwUInt8 *>(buffer));
        log->readOffset += n;
        return n;
    }
    static RwBool Write(void *data, const void *buffer, RwUInt32 length)
    {
        auto *log = static_cast<CustomLog *>(data);
        if (log->failWrites)
            return FALSE;
        log->writeSizes.push_back(length);
        const auto *bytes = static_cast<const RwUInt8 *>(buffer);
        log->written.insert(log->written.end(), bytes, bytes + length);
        return TRUE;
    }
    static RwBool Skip(void *data, RwUInt32 offset)
    {
        auto *log = static_cast<CustomLog *>(data);
        log->skips.push_back(offset);
        if (offset > log->source.size() - log->readOffset)
            return FALSE;
        log->readOffset += offset;
        return TRUE;
    }
    static void Close(void *data) { static_cast<CustomLog *>(data)->closes++; }

    RwStreamCustom Callbacks() { return RwStreamCustom{Close, Read, Write, Skip, this}; }
};

// The recorded error, cleared.
inline RwError TakeError()
{
    RwError error{};
    RwErrorGet(&error);
    return error;
}

} // namespace ostelin::test
