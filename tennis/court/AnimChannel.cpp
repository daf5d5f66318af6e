// Animation channels and their ring; see AnimChannel.h.
#include "AnimChannel.h"

#include "CharFile.h"
#include "rphanim.h"
#include "trace.h"

#include <cstdio>

// Plays animation sequences on channels and fades between them through a ring of slots that are
// reused, not reallocated. A new animation takes three steps: PrepareSlot names the slot, Init
// fills it and Push counts it in; until Push, GetCurrent still gives the previous channel. Fade
// then raises weights and retires covered channels, while UpdatePose computes each channel's own
// pose from its time. The ring touches only weights, flags and indices, never poses, so mixing the
// channels' poses by weight is left to its user.
void CAnimChannel::Reset()
{
    m_pCharFile = nullptr;
    m_Seq = -1;
    m_Seq2 = -1;
    // Only the pointers are cleared; no pose is destroyed here, so poses still owned must be
    // released or kept elsewhere before a reset.
    m_pPose = nullptr;
    m_pPose1 = nullptr;
    m_pPose2 = nullptr;
    m_SkelBlendRatio = 0.0f;
    m_Start = 0.0f;
    m_End = 0.0f;
    m_Time = 0.0f;
    m_PrevTime = 0.0f;
    m_bActive = 0;
    m_bHeld = 0;
    m_BlendRatio = 0.0f;
    m_BlendTime = 0.0f;
    m_Speed = 0.0f;
    m_RootYaw = 0.0f;
    m_bPoseForeign = 0;
}

CAnimChannel *CAnimChannelRing::GetCurrentChannel()
{
    int slot = GetCurrent();
    return slot < 0 ? nullptr : &m_Channels[slot];
}

int CAnimChannelRing::PrepareSlot()
{
    // With m_FirstChannel 2 and four channels, the count becomes 3 and the oldest slot 3, so the
    // slot returned is (3 + 3) % 4 = 2, the one just dropped. The count stays at 3 until Push.
    if (m_nChannels >= ANIMCHAR_CHANNELS) {
        m_nChannels = ANIMCHAR_CHANNELS - 1;
        m_FirstChannel = (m_FirstChannel + 1) % ANIMCHAR_CHANNELS;
        m_Channels[m_FirstChannel].m_BlendRatio = 1.0f;
    }
    return SlotAt(m_nChannels);
}

int CAnimChannelRing::MakeStatic()
{
    // The slot is taken before the ring fields change, since GetCurrent is computed from both of
    // them.
    int current = GetCurrent();
    if (current < 0)
        return -1;
    for (int slot = 0; slot < ANIMCHAR_CHANNELS; slot++)
        m_Channels[slot].m_bActive = slot == current ? 1 : 0;
    m_FirstChannel = current;
    m_nChannels = 1;
    m_Channels[current].m_bHeld = 1;
    m_Channels[current].m_BlendRatio = 1.0f;
    return current;
}

bool CAnimChannelRing::Fade(float dt)
{
    int full = 0;
    // Position 0 is the base of the blend and its weight is not advanced. Later positions
    // overwrite full, so the newest channel at full weight decides how many are dropped.
    for (int i = 1; i < m_nChannels; i++) {
        CAnimChannel &c = m_Channels[SlotAt(i)];
        if (c.m_BlendTime > 0.0f)
            c.m_BlendRatio += dt / c.m_BlendTime;
        else if (dt > 0.0f)
            c.m_BlendRatio = 1.0f;
        if (c.m_BlendRatio >= 1.0f) {
            c.m_BlendRatio = 1.0f;
            full = i;
        }
    }
    if (full > 0) {
        // SlotAt depends on m_FirstChannel, so the old slots are deactivated before it moves. With
        // first 3, three channels and full 1, slot 3 goes inactive, first becomes (3 + 1) % 4 = 0
        // and two channels remain.
        for (int i = 0; i < full; i++)
            m_Channels[SlotAt(i)].m_bActive = 0;
        m_FirstChannel = SlotAt(full);
        m_nChannels -= full;
    }
    return m_nChannels > 1;
}

const char *FormatSequenceName(char *buf, size_t size, const char *name, const char *name2, bool fading)
{
    if (buf == nullptr || size == 0)
        return buf;
    // Holds the length the whole text needs, without the terminator: "<run>" in a buffer of 5
    // gives n = 5 and leaves "<run", hence the >= in the test below.
    int n;
    if (name2 != nullptr)
        n = fading ? snprintf(buf, size, "<[%s:%s]>", name, name2) : snprintf(buf, size, "[%s:%s]", name, name2);
    else
        n = fading ? snprintf(buf, size, "<%s>", name) : snprintf(buf, size, "%s", name);
    // snprintf has already cut the text to fit; the line still tells of it.
    if (n < 0 || static_cast<size_t>(n) >= size)
        TraceAssertFailed(__FILE_NAME__, __LINE__, "strlen(name) < sizeof(name)");
    return buf;
}

namespace {

// The bone a channel's root yaw turns.
constexpr RwInt32 kRootBone = 1000;

// A new pose of the skeleton's nodes, playing standard key frames.
RpHAnimHierarchy *MakePose(RpHAnimHierarchy *skeleton)
{
    RwInt32 keySize = skeleton->currentAnim != nullptr ? skeleton->currentAnim->maxInterpKeyFrameSize : 0;
    // A pose only holds key frames: it never writes frames or matrices.
    const RwInt32 writes = rpHANIMHIERARCHYSUBHIERARCHY | rpHANIMHIERARCHYLOCALSPACEMATRICES |
                           rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYUPDATELTMS;
    RpHAnimHierarchy *pose = RpHAnimHierarchyCreateFromHierarchy(skeleton, skeleton->flags & ~writes, keySize);
    if (pose != nullptr)
        RpHAnimHierarchySetKeyFrameCallBacks(pose, rpHANIMSTDKEYFRAMETYPEID);
    return pose;
}

void SetAnimAt(RpHAnimHierarchy *pose, RtAnimAnimation *anim, float time)
{
    if (pose == nullptr || anim == nullptr)
        return;
    // Selecting an animation rewinds the pose to its start, so the time must be set afterwards.
    RpHAnimHierarchySetCurrentAnim(pose, anim);
    RpHAnimHierarchySetCurrentAnimTime(pose, time);
}

// Selects anim on pose unless it plays it already; true when selected.
bool KeepAnim(RpHAnimHierarchy *pose, RtAnimAnimation *anim)
{
    // Selecting again what already plays would rewind it for nothing.
    if (pose == nullptr || anim == nullptr || RpHAnimHierarchyGetCurrentAnim(pose) == anim)
        return false;
    RpHAnimHierarchySetCurrentAnim(pose, anim);
    return true;
}

// Two levels can be empty: the hierarchy may lack an interpolator, and the interpolator may have
// no animation selected.
bool HasAnim(const RpHAnimHierarchy *pose)
{
    return pose != nullptr && pose->currentAnim != nullptr && pose->currentAnim->pCurrentAnim != nullptr;
}

} // namespace

void CAnimChannel::Init(RpHAnimHierarchy *skeleton, CCharFile *file, int seq, float blendTime, float speed,
                        bool held, float time, float rangeStart, float rangeEnd)
{
    Trace(5, TRACE_ANIMCHAR, "CAnimChannel::Init(..., %d, %.2f, %.2f, ...) called\n", seq,
          static_cast<double>(blendTime), static_cast<double>(speed));
    // The playback state is stored before the skeleton is looked at, so a channel without a pose
    // still has valid times and weights.
    m_pCharFile = file;
    m_Seq = seq;
    m_Seq2 = -1;
    m_BlendTime = blendTime;
    m_Speed = speed;
    m_bHeld = held ? 1 : 0;
    m_Time = time;
    m_Start = rangeStart;
    m_End = rangeEnd;
    m_bActive = 1;
    m_BlendRatio = 0.0f;
    m_PrevTime = 0.0f;
    m_SkelBlendRatio = 0.0f;
    m_RootYaw = 0.0f;
    if (skeleton == nullptr || file == nullptr)
        return;
    // A pose left from the slot's earlier use is kept, so a new one is made only the first time.
    if (m_pPose == nullptr)
        m_pPose = MakePose(skeleton);
    SetAnimAt(m_pPose, file->GetSequenceAnimation(seq), rangeStart + time);
    m_bPoseForeign = 0;
}

void CAnimChannel::AddSecondSequence(RpHAnimHierarchy *skeleton, int seq2, float ratio)
{
    if (!m_bActive) {
        Trace(0, TRACE_ANIMCHAR, "Cannot add extra animation sequences to an empty channel\n");
        return;
    }
    if (m_Seq2 != -1) {
        Trace(0, TRACE_ANIMCHAR, "Cannot have more than 2 animation sequences in one channel\n");
        return;
    }
    m_Seq2 = seq2;
    m_SkelBlendRatio = ratio;
    if (skeleton == nullptr || m_pCharFile == nullptr)
        return;
    if (m_pPose == nullptr)
        m_pPose = MakePose(skeleton);
    if (m_pPose1 == nullptr)
        m_pPose1 = MakePose(skeleton);
    if (m_pPose2 == nullptr)
        m_pPose2 = MakePose(skeleton);
    // m_Seq2 is already set here, so the channel counts as blended even without its poses;
    // UpdatePose blends only when both source poses have an animation.
    if (m_pPose == nullptr || m_pPose1 == nullptr || m_pPose2 == nullptr)
        return;
    SetAnimAt(m_pPose1, m_pCharFile->GetSequenceAnimation(m_Seq), GetAnimTime());
    SetAnimAt(m_pPose2, m_pCharFile->GetSequenceAnimation(seq2), GetAnimTime());
    RpHAnimHierarchyBlend(m_pPose, m_pPose1, m_pPose2, ratio);
    m_bPoseForeign = 1;
}

void CAnimChannel::UpdatePose()
{
    if (m_pPose == nullptr)
        return;
    float t = GetAnimTime();
    if (m_Seq2 == -1) {
        if (HasAnim(m_pPose)) {
            if (m_bPoseForeign) {
                // Selecting the same animation is not redundant: it reloads the frames from the
                // start, so the time set next recomputes them all, even if t has not changed.
                RpHAnimHierarchySetCurrentAnim(m_pPose, RpHAnimHierarchyGetCurrentAnim(m_pPose));
                m_bPoseForeign = 0;
            }
            RpHAnimHierarchySetCurrentAnimTime(m_pPose, t);
        }
    } else if (HasAnim(m_pPose1) && HasAnim(m_pPose2)) {
        RpHAnimHierarchySetCurrentAnimTime(m_pPose1, t);
        RpHAnimHierarchySetCurrentAnimTime(m_pPose2, t);
        RpHAnimHierarchyBlend(m_pPose, m_pPose1, m_pPose2, m_SkelBlendRatio);
        m_bPoseForeign = 1;
    }
    // The yaw goes on last, over freshly computed frames, and marks them foreign. Without the
    // mark, a yaw of 30 applied twice at an unchanged time would add up to 60.
    if (m_RootYaw != 0.0f) {
        // A skeleton without that bone gives index -1, which TurnNode ignores.
        TurnNode(m_pPose, RpHAnimIDGetIndex(m_pPose, kRootBone), m_RootYaw);
        m_bPoseForeign = 1;
    }
}

void CAnimChannel::RestorePose()
{
    if (m_pCharFile == nullptr || m_pPose == nullptr || m_pCharFile->GetSequence(m_Seq) == nullptr)
        return;
    // A pose already playing the animation only moves its clock; UpdatePose
    // selects it again when the frames are not the animation's own.
    if (m_Seq2 != -1 && m_pCharFile->GetSequence(m_Seq2) != nullptr) {
        KeepAnim(m_pPose1, m_pCharFile->GetSequenceAnimation(m_Seq));
        KeepAnim(m_pPose2, m_pCharFile->GetSequenceAnimation(m_Seq2));
    } else if (KeepAnim(m_pPose, m_pCharFile->GetSequenceAnimation(m_Seq))) {
        // The selection has just rewritten the frames, so UpdatePose need not select again.
        m_bPoseForeign = 0;
    }
    UpdatePose();
}

void TurnNode(RpHAnimHierarchy *pose, int node, float degrees)
{
    // The size test keeps the cast below valid: smaller frames cannot hold the standard layout
    // with its quaternion.
    if (pose == nullptr || pose->currentAnim == nullptr || node < 0 || node >= pose->numNodes ||
        pose->currentAnim->currentInterpKeyFrameSize < static_cast<RwInt32>(sizeof(RpHAnimStdInterpFrame)))
        return;
    // This is the pose's own interpolated frame, not a key frame of the animation, so other poses
    // playing the same animation are not turned.
    auto *frame = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(pose->currentAnim, node));
    const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
    RtQuatRotate(&frame->q, &yAxis, degrees, rwCOMBINEPOSTCONCAT);
}
