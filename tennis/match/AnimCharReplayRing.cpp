// A character's replay buffer on a CReplay ring; see AnimCharReplayRing.h.
#include "AnimCharReplayRing.h"

#include <cstring>

bool CAnimCharReplayRing::WritePacket(const unsigned char *packet)
{
    if (packet == nullptr)
        return false;
    int size = packet[0] | packet[1] << 8;
    // A bad size is staged as the header alone: the ring refuses and traces it.
    bool fits = size >= REPLAY_HEADER_SIZE && size <= REPLAY_PACKET_MAX;
    std::memcpy(m_Packet.m_Data, packet, static_cast<size_t>(fits ? size : REPLAY_HEADER_SIZE));
    return m_Replay.WritePacket(&m_Packet);
}

int CAnimCharReplayRing::ReadPacket(unsigned char *out, int capacity)
{
    int next = m_Replay.ReadPacket(&m_Packet);
    if (next == -1)
        return -1;
    int size = m_Packet.GetSize();
    if (out == nullptr || size > capacity) {
        m_Replay.SetReadPosition(-1);
        return -1;
    }
    std::memcpy(out, m_Packet.m_Data, static_cast<size_t>(size));
    return next;
}

IAnimCharReplayBuffer *MakeAnimCharReplayRing(int bytes) { return new CAnimCharReplayRing(bytes); }
