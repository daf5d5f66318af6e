// Playback of a character's snapshots: which two DUMP packets enclose the
// replay clock and how far between them it lies. The character applies what
// this picks (one snapshot, or the blend of two); nothing here touches a pose.
//
// The pair is held by read positions into the ring, so it survives the ring
// being read by others between frames; each step reads both again.
#pragma once

#include "AnimCharDumpPacket.h"

class IAnimCharReplayBuffer;

struct CAnimCharReplayPick {
    enum Kind { None, One, Blend };
    Kind m_Kind = None;
    const CAnimCharDumpPacket *m_pA = nullptr; // One: the snapshot to apply
    const CAnimCharDumpPacket *m_pB = nullptr; // Blend: the newer snapshot
    float m_Fraction = 0.0f;                   // Blend: 0 at A, 1 at B
};

class CAnimCharReplayCursor {
public:
    // Empties the pair and sets the clock to 0.
    void Reset();
    // Advances the clock by dt and picks the snapshots enclosing it: A at or
    // before the clock and B the first after it, or the newest at the end of
    // the data. Equal times pick A alone. None without a buffer or snapshot.
    CAnimCharReplayPick Update(IAnimCharReplayBuffer *buffer, float dt);
    // Positions at the last DUMP not later than t and plays forward to t.
    // Without any such DUMP: assert, read position at the oldest packet,
    // nothing picked (the character keeps its pose).
    CAnimCharReplayPick Seek(IAnimCharReplayBuffer *buffer, float t);

    float GetTime() const { return m_ReplayTime; }
    // The step the last Seek played forward from its DUMP (0 when it found none).
    float GetSeekStep() const { return m_SeekStep; }
    int GetSnapCount() const { return m_nReplaySnaps; }

private:
    bool ReadSnapAt(IAnimCharReplayBuffer *buffer, int position, CAnimCharDumpPacket *out);

    int m_ReplaySnapA = -1; // read position of the older snapshot; -1 none
    int m_ReplaySnapB = -1; // read position of the newer snapshot; -1 none
    int m_nReplaySnaps = 0;
    float m_ReplayTime = 0.0f;
    float m_SeekStep = 0.0f;
    CAnimCharDumpPacket m_SnapA;
    CAnimCharDumpPacket m_SnapB;
};
