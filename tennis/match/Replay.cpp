// The replay ring and its packets; see Replay.h.
//
// Free space is start - end, plus the capacity when that is not positive, so
// an empty ring has the whole capacity free and a write always leaves at least
// one byte free: start equals end only when the ring is empty. Every size that
// reaches the ring is checked before it moves a pointer or copies a byte, and a
// ring found inconsistent (a pointer outside the memory, or a stored header
// that cannot be a packet) is emptied rather than trusted.
#include "Replay.h"

#include "trace.h"

#include <cstdio>
#include <cstring>

bool CReplay::s_RecordingDisabled = true;
ReplayMemorySource CReplay::s_MemorySource = nullptr;

namespace {

void StoreLE(unsigned char *at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t LoadLE(const unsigned char *at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

bool ValidPacketSize(int size) { return size >= REPLAY_HEADER_SIZE && size <= REPLAY_PACKET_MAX; }

} // namespace

// ---- packets ----

void CReplayPacket::Begin(int id, float time)
{
    StoreLE(m_Data, REPLAY_HEADER_SIZE, 2);
    StoreLE(m_Data + 2, 0, 2);
    StoreLE(m_Data + 4, FloatBits(time), 4);
    StoreLE(m_Data + 8, static_cast<uint32_t>(id), 4);
}

void CReplayPacket::PutInt32(int32_t value)
{
    int size = GetSize();
    if (size < REPLAY_HEADER_SIZE || size + 4 > REPLAY_PACKET_MAX)
        return;
    StoreLE(m_Data + size, static_cast<uint32_t>(value), 4);
    StoreLE(m_Data, static_cast<uint32_t>(size + 4), 2);
}

void CReplayPacket::PutInt16(int16_t value)
{
    int size = GetSize();
    if (size < REPLAY_HEADER_SIZE || size + 2 > REPLAY_PACKET_MAX)
        return;
    StoreLE(m_Data + size, static_cast<uint16_t>(value), 2);
    StoreLE(m_Data, static_cast<uint32_t>(size + 2), 2);
}

void CReplayPacket::PutFloat(float value) { PutInt32(static_cast<int32_t>(FloatBits(value))); }

int16_t CReplayPacket::Int16At(int offset) const
{
    if (offset < 0 || offset + 2 > REPLAY_PACKET_MAX)
        return 0;
    return static_cast<int16_t>(LoadLE(m_Data + offset, 2));
}

int32_t CReplayPacket::Int32At(int offset) const
{
    if (offset < 0 || offset + 4 > REPLAY_PACKET_MAX)
        return 0;
    return static_cast<int32_t>(LoadLE(m_Data + offset, 4));
}

float CReplayPacket::FloatAt(int offset) const
{
    uint32_t bits = static_cast<uint32_t>(Int32At(offset));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// ---- the ring ----

CReplay::CReplay(int size) : m_Size(0), m_pBuffer(nullptr), m_Start(0), m_End(0), m_Read(0)
{
    Init(size);
}

CReplay::~CReplay()
{
    m_Size = 0;
    m_pBuffer = nullptr;
    m_Start = m_End = m_Read = 0;
}

void CReplay::Init(int size)
{
    m_Start = m_End = m_Read = 0;
    m_Size = 0;
    if (size <= 0)
        return;
    unsigned char *memory = s_MemorySource != nullptr ? s_MemorySource(size) : nullptr;
    if (memory == nullptr) {
        Trace(0, TRACE_REPLAY, "CReplay: no memory for a buffer of %d bytes\n", size);
        m_pBuffer = nullptr;
        return;
    }
    m_pBuffer = memory;
    m_Size = size;
}

void CReplay::Clear() { m_Start = m_End = m_Read = 0; }

void CReplay::Reset()
{
    m_Size = 0;
    m_Start = m_End = m_Read = 0;
}

void CReplay::DisableRecording() { s_RecordingDisabled = true; }
void CReplay::EnableRecording() { s_RecordingDisabled = false; }
bool CReplay::IsRecordingDisabled() { return s_RecordingDisabled; }
void CReplay::SetMemorySource(ReplayMemorySource source) { s_MemorySource = source; }

int CReplay::FreeSpace() const
{
    int f = m_Start - m_End;
    if (f <= 0)
        f += m_Size;
    return f;
}

bool CReplay::ReadBytes(unsigned char *out, int n, int offset) const
{
    if (m_pBuffer == nullptr || offset < 0 || offset >= m_Size || n < 0)
        return false;
    int available = m_End - offset;
    if (available < 0)
        available += m_Size;
    if (available < n)
        return false;
    int first = m_Size - offset;
    if (first >= n) {
        std::memcpy(out, m_pBuffer + offset, n);
    } else {
        std::memcpy(out, m_pBuffer + offset, first);
        std::memcpy(out + first, m_pBuffer, n - first);
    }
    return true;
}

void CReplay::WriteBytes(const unsigned char *in, int n)
{
    int first = m_Size - m_End;
    if (first >= n) {
        std::memcpy(m_pBuffer + m_End, in, n);
    } else {
        std::memcpy(m_pBuffer + m_End, in, first);
        std::memcpy(m_pBuffer, in + first, n - first);
    }
    m_End += n;
    if (m_End >= m_Size)
        m_End -= m_Size;
}

// Drops the oldest packets until n bytes fit. A stored header that cannot be a
// packet, or that claims more bytes than the ring holds, means the ring was
// corrupted: it is emptied (false) instead of being walked further.
bool CReplay::DropOldest(int n)
{
    int used = m_Size - FreeSpace();
    while (n >= FreeSpace()) {
        unsigned char header[REPLAY_HEADER_SIZE];
        int size = 0;
        if (ReadBytes(header, REPLAY_HEADER_SIZE, m_Start))
            size = static_cast<int16_t>(LoadLE(header, 2));
        if (!ValidPacketSize(size) || size > used) {
            Trace(0, TRACE_REPLAY, "CReplay::WritePacket: bad packet size %d at %d, buffer emptied\n", size, m_Start);
            Clear();
            return false;
        }
        used -= size;
        m_Start += size;
        if (m_Start >= m_Size)
            m_Start -= m_Size;
    }
    return true;
}

bool CReplay::WritePacket(const CReplayPacket *packet)
{
    if (s_RecordingDisabled)
        return false;
    if (packet == nullptr || m_pBuffer == nullptr)
        return false;
    int n = packet->GetSize();
    if (!ValidPacketSize(n) || n >= m_Size) {
        Trace(0, TRACE_REPLAY, "CReplay::WritePacket: packet size %d refused (buffer size %d)\n", n, m_Size);
        return false;
    }
    if (m_Start < 0 || m_Start >= m_Size || m_End < 0 || m_End >= m_Size) {
        Trace(0, TRACE_REPLAY, "Illegal buffer pointers\n");
        Clear();
    }
    DropOldest(n);
    if (FreeSpace() < n)
        return false;
    WriteBytes(packet->m_Data, n);
    return true;
}

int CReplay::GetPacket(CReplayPacket *out, int offset)
{
    if (out == nullptr || offset < 0 || offset >= m_Size)
        return -1;
    if (!ReadBytes(out->m_Data, REPLAY_HEADER_SIZE, offset))
        return -1;
    int size = out->GetSize();
    if (!ValidPacketSize(size)) {
        Trace(0, TRACE_REPLAY, "GetPacket: size = %d\n", size);
        return -1;
    }
    offset += REPLAY_HEADER_SIZE;
    if (offset >= m_Size)
        offset -= m_Size;
    if (!ReadBytes(out->m_Data + REPLAY_HEADER_SIZE, size - REPLAY_HEADER_SIZE, offset))
        return -1;
    offset += size - REPLAY_HEADER_SIZE;
    if (offset >= m_Size)
        offset -= m_Size;
    return offset;
}

int CReplay::ReadPacket(CReplayPacket *out)
{
    m_Read = GetPacket(out, m_Read);
    return m_Read;
}

bool CReplay::Load(const unsigned char *bytes, int size)
{
    if (m_pBuffer == nullptr || bytes == nullptr || size < 0 || size >= m_Size)
        return false;
    std::memcpy(m_pBuffer, bytes, size);
    m_Start = 0;
    m_End = size;
    m_Read = 0;
    return true;
}

void CReplay::SetReadPosition(int offset) { m_Read = offset == -1 ? m_Start : offset; }

void CReplay::RemoveEndOfReplay()
{
    // Only a whole End Of Replay packet among the stored bytes is removed:
    // stale memory before an empty ring's end is not a packet.
    if (m_pBuffer == nullptr || m_Size - FreeSpace() < REPLAY_HEADER_SIZE)
        return;
    int offset = m_End - REPLAY_HEADER_SIZE;
    if (offset < 0)
        offset += m_Size;
    CReplayPacket packet;
    if (!ReadBytes(packet.m_Data, REPLAY_HEADER_SIZE, offset))
        return;
    if (packet.GetId() == rpEND_OF_REPLAY && packet.GetSize() == REPLAY_HEADER_SIZE)
        m_End = offset;
}
