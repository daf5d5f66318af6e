// The animated character's replay recording and its snapshots; see AnimChar.h.
#include "AnimChar.h"

#include "AnimCharReplayBuffer.h"
#include "rphanim.h"
#include "trace.h"

namespace {
// Records a character's state as snapshot packets in a replay buffer and plays them back from
// there. While recording, WriteReplaySnapshot copies the live fields into a packet and appends it.
// In playback m_ReplayCursor picks one snapshot or a pair, and ApplyPick applies it, mixing a pair
// first in InterpolateSnapshots. m_bReplayKeepChannels links those two steps: it tells
// ApplyReplaySnapshot that the ring and skin pose are already set. BeginReplay resets the cursor
// and must come before the first UpdateReplay of a playback.
AnimCharReplayBufferMaker s_MakeBuffer = nullptr;
AnimCharGameClock s_GameClock = nullptr;

// Without an installed clock every packet is stamped 0; the cursor then finds equal times and
// picks one snapshot alone.
float GameTime() { return s_GameClock != nullptr ? s_GameClock() : 0.0f; }
// Room for the largest replay packet of any kind.
constexpr int REPLAY_READ_ROOM = 512;
} // namespace

void SetAnimCharReplayBufferMaker(AnimCharReplayBufferMaker maker) { s_MakeBuffer = maker; }
void SetAnimCharGameClock(AnimCharGameClock clock) { s_GameClock = clock; }

// A buffer that already exists is kept with its contents and size, whatever bytes says; 0 asks for
// the default size. With no maker installed m_pReplay stays null and the write calls do nothing.
void CAnimChar::StartReplayRecording(int bytes)
{
    m_bRecording = 1;
    m_bReplaying = 0;
    if (m_pReplay == nullptr && s_MakeBuffer != nullptr)
        m_pReplay = s_MakeBuffer(bytes != 0 ? bytes : ANIMCHAR_DEFAULT_REPLAY_BYTES);
}

void CAnimChar::FinishReplayRecording()
{
    if (!m_bRecording || m_pReplay == nullptr)
        return;
    // The closing state goes in ahead of the end packet, so playback can reach the very last pose.
    WriteReplaySnapshot();
    unsigned char end[ANIMCHAR_END_PACKET_SIZE];
    WriteEndOfReplayPacket(GameTime(), end);
    m_pReplay->WritePacket(end);
}

void CAnimChar::ClearReplayRecording()
{
    if (m_bRecording && m_pReplay != nullptr)
        m_pReplay->Clear();
}

void CAnimChar::StopReplayRecording()
{
    // Must run before the flag is cleared, because it writes nothing once m_bRecording is 0.
    FinishReplayRecording();
    m_bRecording = 0;
}

void CAnimChar::BeginReplay()
{
    m_bRecording = 0;
    m_bReplaying = 1;
    m_ReplayCursor.Reset();
    // A flag left by an earlier blend would make the first snapshot skip its channels.
    m_bReplayKeepChannels = 0;
    Stop();
}

void CAnimChar::FillSnapshot(CAnimCharDumpPacket *p) const
{
    p->m_Time = GameTime();
    // Channels are stored by slot, not by age, and m_FirstChannel and m_nChannels record how the
    // ring lay over them. m_bActive is not stored; ApplySnapshotChannels derives it from the
    // count.
    for (int i = 0; i < ANIMCHAR_CHANNELS; i++) {
        const CAnimChannel &c = m_Ring.m_Channels[i];
        CAnimCharChannelRecord &r = p->m_Channels[i];
        r.m_Seq = c.m_Seq;
        r.m_Seq2 = c.m_Seq2;
        r.m_SkelBlendRatio = c.m_SkelBlendRatio;
        r.m_Start = c.m_Start;
        r.m_End = c.m_End;
        r.m_Time = c.m_Time;
        r.m_PrevTime = c.m_PrevTime;
        r.m_bHeld = c.m_bHeld;
        r.m_BlendRatio = c.m_BlendRatio;
        r.m_BlendTime = c.m_BlendTime;
        r.m_Speed = c.m_Speed;
        r.m_RootYaw = c.m_RootYaw;
    }
    p->m_FirstChannel = m_Ring.m_FirstChannel;
    p->m_nChannels = m_Ring.m_nChannels;
    p->m_Position[0] = m_Position.x;
    p->m_Position[1] = m_Position.y;
    p->m_Position[2] = m_Position.z;
    p->m_ForwardAngle = m_ForwardAngle;
    p->m_TargetRotation = m_TargetRotation;
    p->m_Rotation = m_Rotation;
    p->m_Direction = m_Direction;
    p->m_TargetSpeed = m_TargetSpeed;
    p->m_RacketAngle = m_RacketAngle;
    p->m_bLookAt = m_bLookAt;
    p->m_LookTarget[0] = m_LookTarget.x;
    p->m_LookTarget[1] = m_LookTarget.y;
    p->m_LookTarget[2] = m_LookTarget.z;
    p->m_PlayMode = m_PlayMode;
    p->m_HeadSeq = m_HeadSeq;
    p->m_HeadSeqSpeed = m_HeadSeqSpeed;
    p->m_HeadSeqTime = m_HeadSeqTime;
}

// Needs only a buffer and does not test m_bRecording, so the caller decides when a snapshot is
// due.
void CAnimChar::WriteReplaySnapshot()
{
    if (m_pReplay == nullptr)
        return;
    CAnimCharDumpPacket p;
    FillSnapshot(&p);
    unsigned char bytes[ANIMCHAR_DUMP_PACKET_SIZE];
    p.Write(bytes);
    m_pReplay->WritePacket(bytes);
}

// The ring is checked before anything is written, so a rejected snapshot leaves the channels,
// poses and look target as they were.
void CAnimChar::ApplySnapshotChannels(const CAnimCharDumpPacket *p)
{
    if (p == nullptr)
        return;
    // A snapshot from a damaged ring must not point the ring outside itself.
    if (p->m_FirstChannel < 0 || p->m_FirstChannel >= ANIMCHAR_CHANNELS || p->m_nChannels < 0 ||
        p->m_nChannels > ANIMCHAR_CHANNELS) {
        Trace(0, TRACE_ANIMCHAR, "CAnimChar::ApplySnapshotChannels: bad ring %d, %d\n", p->m_FirstChannel,
              p->m_nChannels);
        return;
    }
    m_Ring.m_nChannels = p->m_nChannels;
    m_Ring.m_FirstChannel = p->m_FirstChannel;
    for (int i = 0; i < ANIMCHAR_CHANNELS; i++) {
        CAnimChannel &c = m_Ring.m_Channels[i];
        const CAnimCharChannelRecord &r = p->m_Channels[i];
        c.m_Seq = r.m_Seq;
        c.m_Seq2 = r.m_Seq2;
        c.m_SkelBlendRatio = r.m_SkelBlendRatio;
        c.m_Start = r.m_Start;
        c.m_End = r.m_End;
        c.m_Time = r.m_Time;
        c.m_PrevTime = r.m_PrevTime;
        c.m_bHeld = r.m_bHeld;
        c.m_BlendRatio = r.m_BlendRatio;
        c.m_BlendTime = r.m_BlendTime;
        c.m_Speed = r.m_Speed;
        c.m_RootYaw = r.m_RootYaw;
        c.m_bActive = 0;
    }
    // The copy cleared every active flag, so slots outside the restored ring stay inactive. This
    // relies on the ring's start and count having been set above.
    for (int i = 0; i < m_Ring.m_nChannels; i++)
        m_Ring.m_Channels[m_Ring.SlotAt(i)].m_bActive = 1;
    // The packet holds sequences and times but no poses, so these are made again once the channels
    // are in place.
    RebuildChannelPoses();
    m_LookTarget = RwV3d{p->m_LookTarget[0], p->m_LookTarget[1], p->m_LookTarget[2]};
    m_bLookAt = p->m_bLookAt;
}

// Gives the time of the oldest snapshot, skipping other packets, or the game time if there is
// none. The scan moves the buffer's read position and leaves it after the packet found.
float CAnimChar::GetReplayStartTime()
{
    if (m_pReplay == nullptr)
        return GameTime();
    unsigned char bytes[REPLAY_READ_ROOM];
    m_pReplay->SetReadPosition(-1);
    // Bounds the scan by the smallest packet: with 12-byte end packets, a 1200-byte buffer allows
    // 1200 / 12 + 1 = 101 reads.
    int limit = m_pReplay->GetBufferSize() / ANIMCHAR_END_PACKET_SIZE + 1;
    while (limit-- > 0 && m_pReplay->ReadPacket(bytes, REPLAY_READ_ROOM) != -1) {
        if (ReplayPacketId(bytes) == ANIMCHAR_DUMP_PACKET_ID)
            return ReplayPacketTime(bytes);
    }
    return GameTime();
}

void CAnimChar::ApplyReplaySnapshot(const CAnimCharDumpPacket *p)
{
    if (p == nullptr)
        return;
    // After a blend the ring already holds the newer snapshot's channels, and applying them again
    // would rebuild the poses for nothing.
    if (!m_bReplayKeepChannels)
        ApplySnapshotChannels(p);
    SetPosition(p->m_Position[0], p->m_Position[1], p->m_Position[2]);
    SetCourtEndAngle(p->m_ForwardAngle);
    SetMoveSpeed(p->m_TargetSpeed);
    SetCurrentRotation(p->m_Rotation);
    SetTargetRotation(p->m_TargetRotation, 0.0f);
    SetDirection(p->m_Direction);
    m_RacketAngle = p->m_RacketAngle;
    // A blended pair's pose is in the skin hierarchy with its matrices made.
    if (m_pSkinHierarchy != nullptr && !m_bReplayKeepChannels) {
        ForgetSkinMatrices();
        RpHAnimHierarchyUpdateMatrices(m_pSkinHierarchy);
        m_bSkinPosed = 1;
    }
    m_HeadSeq = p->m_HeadSeq;
    m_HeadSeqSpeed = p->m_HeadSeqSpeed;
    m_HeadSeqTime = p->m_HeadSeqTime;
    // A blended pose is already complete in the skin hierarchy, so no Process step follows it. A
    // single snapshot gets a tiny step when it was playing, or a zero step when it was stopped, to
    // bring the pose up to date.
    if (m_bReplayKeepChannels) {
        Stop();
    } else if (p->m_PlayMode != 0) {
        Play(p->m_PlayMode);
        Process(0.001f);
    } else {
        Stop();
        Process(0.0f);
    }
    UpdatePosition();
    // The flag serves one apply only; the next single snapshot has to restore its own channels.
    m_bReplayKeepChannels = 0;
}

const CAnimCharDumpPacket *CAnimChar::InterpolateSnapshots(const CAnimCharDumpPacket *a,
                                                           const CAnimCharDumpPacket *b, float f)
{
    // One result is shared by all characters and overwritten by the next call, so it must be
    // applied at once, as ApplyPick does.
    static CAnimCharDumpPacket result;
    m_bReplayKeepChannels = 0;
    InterpolateSnapshotFields(*a, *b, f, &result);
    if (m_pSkinHierarchy == nullptr || m_pPose == nullptr || m_pBlendPose == nullptr || m_pPrevPose == nullptr)
        return &result; // no poses: the ring is b's and is applied with the rest
    // Pose a waits in the skin hierarchy while pose b is blended, then both
    // are mixed by f; the channels stay b's for playback to go on from.
    ApplySnapshotChannels(a);
    UpdateSkeleton();
    CopyPose(m_pSkinHierarchy, m_pPose);
    ApplySnapshotChannels(b);
    // The blend below writes only rotations and translations into the
    // previous pose; the rest of each node is pose a's, as the skeleton
    // update leaves it.
    if (m_Ring.m_nChannels != 0)
        CopyPose(m_pPrevPose, m_pPose);
    UpdateSkeleton();
    // Pose a leaves the skin hierarchy for m_pBlendPose while m_pPose holds b. The mix runs from a
    // at f = 0 to b at f = 1: snapshots at 10.0 and 10.5 with the clock at 10.2 give f = 0.4.
    CopyPose(m_pBlendPose, m_pSkinHierarchy);
    RpHAnimHierarchyBlend(m_pPrevPose, m_pBlendPose, m_pPose, f);
    CopyPose(m_pSkinHierarchy, m_pPrevPose);
    ForgetSkinMatrices();
    RpHAnimHierarchyUpdateMatrices(m_pSkinHierarchy);
    m_bSkinPosed = 1;
    m_bShadowDirty = 1;
    PoseTextureShadow();
    m_bReplayKeepChannels = 1;
    return &result;
}

// Returns false when the cursor picks nothing; the pose and the head model are then left alone.
bool CAnimChar::UpdateReplay(float dt)
{
    CAnimCharReplayPick pick = m_ReplayCursor.Update(m_pReplay, dt);
    if (!ApplyPick(pick))
        return false;
    StepHeadModel(dt);
    return true;
}

// As the playback step: the head model's animation follows the step played
// forward from the last snapshot before t.
bool CAnimChar::SeekReplay(float t)
{
    CAnimCharReplayPick pick = m_ReplayCursor.Seek(m_pReplay, t);
    if (!ApplyPick(pick))
        return false;
    // The step is the time from the snapshot found to t: seeking 12.5 with the last snapshot at
    // 12.0 steps 0.5.
    StepHeadModel(m_ReplayCursor.GetSeekStep());
    return true;
}

// The picked pointers refer to the cursor's own two snapshots, so they must be used before its
// next Update or Seek.
bool CAnimChar::ApplyPick(const CAnimCharReplayPick &pick)
{
    switch (pick.m_Kind) {
    case CAnimCharReplayPick::None:
        return false;
    case CAnimCharReplayPick::One:
        ApplyReplaySnapshot(pick.m_pA);
        return true;
    case CAnimCharReplayPick::Blend:
        // The inner call runs first and sets m_bReplayKeepChannels, which the outer one reads and
        // clears.
        ApplyReplaySnapshot(InterpolateSnapshots(pick.m_pA, pick.m_pB, pick.m_Fraction));
        return true;
    }
    return false;
}
