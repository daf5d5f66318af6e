// A character's replay buffer: a CReplay ring behind the interface the
// characters use, so the court's characters record into match play's rings
// without depending on them. The ring is owned by this object.
#pragma once

#include "AnimCharReplayBuffer.h"
#include "Replay.h"

class CAnimCharReplayRing : public IAnimCharReplayBuffer {
public:
    // A ring of size bytes from CReplay's memory source.
    explicit CAnimCharReplayRing(int size) : m_Replay(size) {}

    bool WritePacket(const unsigned char *packet) override;
    int ReadPacket(unsigned char *out, int capacity) override;
    void Clear() override { m_Replay.Clear(); }
    void SetReadPosition(int offset) override { m_Replay.SetReadPosition(offset); }
    int GetReadPosition() const override { return m_Replay.GetReadPosition(); }
    int GetBufferSize() const override { return m_Replay.GetBufferSize(); }

    CReplay *GetReplay() { return &m_Replay; }

private:
    CReplay m_Replay;
    CReplayPacket m_Packet; // staging for one packet; no allocation per frame
};

// The maker match play installs with SetAnimCharReplayBufferMaker: a ring of
// bytes bytes; null when there is no memory for the object.
IAnimCharReplayBuffer *MakeAnimCharReplayRing(int bytes);
