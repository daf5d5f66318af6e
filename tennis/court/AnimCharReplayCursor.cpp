// Snapshot pair selection for character playback; see AnimCharReplayCursor.h.
#include "AnimCharReplayCursor.h"

#include "AnimCharReplayBuffer.h"
#include "trace.h"

namespace {

// Room for the largest replay packet of any kind.
constexpr int kPacketRoom = 512;

// The smallest packet is its 12-byte header, so a scan of the ring never reads
// more packets than this; it stops a ring that never reports its end.
int ScanLimit(const IAnimCharReplayBuffer *buffer) { return buffer->GetBufferSize() / ANIMCHAR_END_PACKET_SIZE + 1; }

} // namespace

void CAnimCharReplayCursor::Reset()
{
    m_ReplaySnapA = -1;
    m_ReplaySnapB = -1;
    m_nReplaySnaps = 0;
    m_ReplayTime = 0.0f;
}

bool CAnimCharReplayCursor::ReadSnapAt(IAnimCharReplayBuffer *buffer, int position, CAnimCharDumpPacket *out)
{
    if (position < 0)
        return false;
    unsigned char bytes[kPacketRoom];
    buffer->SetReadPosition(position);
    if (buffer->ReadPacket(bytes, kPacketRoom) == -1)
        return false;
    return out->Read(bytes, kPacketRoom);
}

CAnimCharReplayPick CAnimCharReplayCursor::Update(IAnimCharReplayBuffer *buffer, float dt)
{
    CAnimCharReplayPick pick;
    if (buffer == nullptr)
        return pick;
    m_ReplayTime += dt;

    // The held pair is read again: the ring may have been read elsewhere.
    int saved = buffer->GetReadPosition();
    if (!ReadSnapAt(buffer, m_ReplaySnapA, &m_SnapA))
        m_ReplaySnapA = -1;
    if (!ReadSnapAt(buffer, m_ReplaySnapB, &m_SnapB))
        m_ReplaySnapB = -1;
    if (m_ReplaySnapA == -1 && m_ReplaySnapB != -1) {
        m_ReplaySnapA = m_ReplaySnapB;
        m_SnapA = m_SnapB;
        m_ReplaySnapB = -1;
    }
    m_nReplaySnaps = (m_ReplaySnapA != -1) + (m_ReplaySnapB != -1);
    buffer->SetReadPosition(saved);

    unsigned char bytes[kPacketRoom];
    int limit = ScanLimit(buffer);
    while ((m_nReplaySnaps < 2 || m_SnapB.m_Time < m_ReplayTime) && limit-- > 0) {
        int before = buffer->GetReadPosition();
        if (before == -1 || buffer->ReadPacket(bytes, kPacketRoom) == -1) {
            buffer->SetReadPosition(-1);
            break;
        }
        CAnimCharDumpPacket packet;
        if (ReplayPacketId(bytes) != ANIMCHAR_DUMP_PACKET_ID || !packet.Read(bytes, kPacketRoom))
            continue;
        if (m_nReplaySnaps == 0) {
            m_ReplaySnapA = before;
            m_SnapA = packet;
            m_nReplaySnaps = 1;
        } else if (m_nReplaySnaps == 1) {
            m_ReplaySnapB = before;
            m_SnapB = packet;
            m_nReplaySnaps = 2;
        } else {
            m_ReplaySnapA = m_ReplaySnapB;
            m_SnapA = m_SnapB;
            m_ReplaySnapB = before;
            m_SnapB = packet;
        }
    }

    if (m_nReplaySnaps == 0)
        return pick;
    pick.m_pA = &m_SnapA;
    if (m_nReplaySnaps == 1 || m_SnapA.m_Time == m_SnapB.m_Time) {
        pick.m_Kind = CAnimCharReplayPick::One;
        return pick;
    }
    // Clamped: a clock past the newest snapshot shows the newest, one before
    // the oldest shows the oldest, never an extrapolated pose.
    float f = (m_ReplayTime - m_SnapA.m_Time) / (m_SnapB.m_Time - m_SnapA.m_Time);
    pick.m_Kind = CAnimCharReplayPick::Blend;
    pick.m_pB = &m_SnapB;
    pick.m_Fraction = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return pick;
}

CAnimCharReplayPick CAnimCharReplayCursor::Seek(IAnimCharReplayBuffer *buffer, float t)
{
    m_ReplaySnapA = -1;
    m_ReplaySnapB = -1;
    m_nReplaySnaps = 0;
    m_ReplayTime = t;
    m_SeekStep = 0.0f;
    if (buffer == nullptr)
        return CAnimCharReplayPick();

    buffer->SetReadPosition(-1);
    int lastDump = -1;
    float lastTime = 0.0f;
    unsigned char bytes[kPacketRoom];
    int limit = ScanLimit(buffer);
    while (limit-- > 0) {
        int before = buffer->GetReadPosition();
        if (before == -1 || buffer->ReadPacket(bytes, kPacketRoom) == -1)
            break;
        float time = ReplayPacketTime(bytes);
        if (time > t) {
            buffer->SetReadPosition(before);
            break;
        }
        if (ReplayPacketId(bytes) == ANIMCHAR_DUMP_PACKET_ID) {
            lastDump = before;
            lastTime = time;
        }
    }
    if (lastDump == -1) {
        TRACE_ASSERT(lastDump != -1);
        buffer->SetReadPosition(-1);
        return CAnimCharReplayPick();
    }
    buffer->SetReadPosition(lastDump);
    m_ReplayTime = lastTime;
    m_SeekStep = t - lastTime;
    return Update(buffer, m_SeekStep);
}
