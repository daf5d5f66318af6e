// The replay ring as a character uses it. The ring itself belongs to match
// play, above the characters; it installs an adapter behind this interface
// and tests use a recording double.
#pragma once

class IAnimCharReplayBuffer {
public:
    virtual ~IAnimCharReplayBuffer() = default;
    // Appends a whole packet (its header gives the size), dropping the oldest
    // packets until it fits; false when refused.
    virtual bool WritePacket(const unsigned char *packet) = 0;
    // Copies the packet at the read position into out (room for capacity
    // bytes) and moves past it; the new position, or -1 at the end of the data.
    virtual int ReadPacket(unsigned char *out, int capacity) = 0;
    // Empties the buffer (size kept): the next read finds nothing until a
    // packet is written again.
    virtual void Clear() = 0;
    // -1 means the oldest packet.
    virtual void SetReadPosition(int offset) = 0;
    virtual int GetReadPosition() const = 0;
    virtual int GetBufferSize() const = 0;
};
