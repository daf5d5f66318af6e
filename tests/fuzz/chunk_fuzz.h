// What the chunk fuzz targets share: the engine started quietly on the fake
// device (quiet_engine.h) and a read stream over a copy of the input, so a read
// past the input is caught. A stream left beyond its end is a finding.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "quiet_engine.h"
#include "rwcore.h"

namespace ostelin::fuzz
{

using ostelin::test::ClearEngineError;
using ostelin::test::StartQuietEngine;

// Inputs above 16 MB are skipped.
inline constexpr size_t kMaxChunkInput = 0xFFFFFFu;

// A read stream over a copy of the bytes; on destruction aborts when the stream was left
// beyond its end, then closes it.
class InputStream
{
  public:
    InputStream(const uint8_t *data, size_t size)
    {
        m_Memory.length = static_cast<RwUInt32>(size);
        m_Memory.start = static_cast<RwUInt8 *>(std::malloc(size ? size : 1));
        if (size)
            std::memcpy(m_Memory.start, data, size);
        stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m_Memory);
    }
    ~InputStream()
    {
        if (stream)
        {
            if (stream->Type.memory.position > stream->Type.memory.nSize)
                std::abort();
            RwStreamClose(stream, nullptr);
        }
        std::free(m_Memory.start);
    }
    InputStream(const InputStream &) = delete;
    InputStream &operator=(const InputStream &) = delete;

    RwStream *stream;  // null when the stream could not be opened

  private:
    RwMemory m_Memory{};
};

} // namespace ostelin::fuzz
