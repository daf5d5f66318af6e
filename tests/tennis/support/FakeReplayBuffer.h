// A character replay ring for tests: packets appended to a flat byte list
// (never dropped), read positions as byte offsets, -1 past the last packet.
#pragma once

#include "AnimCharReplayBuffer.h"

#include <cstring>
#include <vector>

// Stores packets end to end and reads them back through one cursor, m_Read. A packet's first two
// bytes hold its whole size, low byte first, and that size is what leads from one packet to the
// next. Once a read fails, the cursor stays at -1 until SetReadPosition or Clear resets it, even
// if more packets are written.
class FakeReplayBuffer : public IAnimCharReplayBuffer {
public:
    bool WritePacket(const unsigned char *packet) override
    {
        // Bytes 44 and 1 mean 44 + 256 = 300, counting the two size bytes themselves.
        int size = packet[0] | packet[1] << 8;
        m_Bytes.insert(m_Bytes.end(), packet, packet + size);
        return true;
    }
    int ReadPacket(unsigned char *out, int capacity) override
    {
        if (m_Read < 0 || m_Read + 12 > static_cast<int>(m_Bytes.size())) {
            m_Read = -1;
            return -1;
        }
        int size = m_Bytes[m_Read] | m_Bytes[m_Read + 1] << 8;
        // Rejects a size below the 12-byte minimum, too big for the caller's buffer or running
        // past the data, before anything is copied.
        if (size < 12 || size > capacity || m_Read + size > static_cast<int>(m_Bytes.size())) {
            m_Read = -1;
            return -1;
        }
        std::memcpy(out, m_Bytes.data() + m_Read, size);
        m_Read += size;
        m_nReads++;
        // Returns the offset after the packet, not its size: two 20-byte packets give 20, then 40,
        // then -1.
        return m_Read;
    }
    void Clear() override
    {
        m_Bytes.clear();
        m_Read = 0;
        m_nClears++;
    }
    // Here -1 means the start, so passing back the end marker rewinds.
    void SetReadPosition(int offset) override { m_Read = offset == -1 ? 0 : offset; }
    int GetReadPosition() const override { return m_Read; }
    int GetBufferSize() const override { return 65536; }

    std::vector<unsigned char> m_Bytes;
    int m_Read = 0;
    int m_nReads = 0;
    int m_nClears = 0;
};
