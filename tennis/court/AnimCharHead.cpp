// The animated character's head: the head models hung on the head bone with
// their own looping animation, facial sequences played on the head bone's
// sub-hierarchy, and the base head tracking that turns the head toward a
// point within limits; see AnimChar.h.
#include "AnimChar.h"

#include "Angles.h"
#include "CharFile.h"
#include "trace.h"

#include <cmath>
#include <initializer_list>

namespace {

// The head model's animation loops over this many seconds.
constexpr float kHeadModelLoop = 8.0f;
// SetHeadClumpAnimFrame's step.
constexpr float kHeadModelFrameTime = 0.2f;
// The head model on the head bone: scale, turns and offset.
constexpr float kHeadModelScale = 0.0098f;
constexpr float kHeadModelYaw = -90.0f;
constexpr float kHeadModelRoll = -85.0f;
constexpr RwV3d kHeadModelOffset = {-0.035f, -0.065f, 0.0f};
// Head tracking limits, degrees: yaw either side of the upper body, pitch
// below and above level, the eyes' drop, and the ease.
constexpr float kHeadYawLimit = 80.0f;
constexpr float kHeadPitchMin = -8.0f;
constexpr float kHeadPitchMax = 16.0f;
constexpr float kHeadPitchDrop = 5.0f;
constexpr float kHeadEaseGap = 2.0f;
constexpr float kHeadEaseFast = 1.0f / 9.0f;
constexpr float kHeadEaseSlow = 1.0f / 18.0f;

// The standard node frame of a node of a hierarchy's interpolator; null past
// the nodes or when its frames are not standard ones.
RpHAnimStdInterpFrame *NodeFrame(RpHAnimHierarchy *h, int node)
{
    if (h == nullptr || h->currentAnim == nullptr || node < 0 || node >= h->currentAnim->numNodes ||
        h->currentAnim->currentInterpKeyFrameSize < static_cast<RwInt32>(sizeof(RpHAnimStdInterpFrame)))
        return nullptr;
    return static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(h->currentAnim, node));
}

// yaw kept within the limit either side of base.
float LimitYaw(float yaw, float base)
{
    float off = yaw - base;
    NormaliseAngle(&off);
    if (off > kHeadYawLimit)
        off = kHeadYawLimit;
    else if (off < -kHeadYawLimit)
        off = -kHeadYawLimit;
    float limited = base + off;
    return NormaliseAngle(&limited);
}

RwV3d Unit(const RwV3d &v)
{
    RwV3d out = {0.0f, 0.0f, 0.0f};
    if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f)
        RwV3dNormalize(&out, &v);
    return out;
}

RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    RwV3d out;
    RwV3dCrossProduct(&out, &a, &b);
    return out;
}

} // namespace

void CAnimChar::SetHeadClumps(RpClump *head, RpClump *head2)
{
    DetachHead();
    m_pHeadClump = head;
    m_pHeadClump2 = head2;
    m_pHeadHierarchy = head != nullptr ? FindHAnimHierarchy(RpClumpGetFrame(head)) : nullptr;
    if (m_pHeadHierarchy != nullptr)
        RpHAnimHierarchyAttach(m_pHeadHierarchy);
}

void CAnimChar::SetHeadModelAnim(RpHAnimHierarchy *hierarchy, RtAnimAnimation *anim)
{
    if (hierarchy != nullptr)
        m_pHeadHierarchy = hierarchy;
    m_pHeadModelAnim = anim;
    if (m_pHeadHierarchy != nullptr && anim != nullptr) {
        RpHAnimHierarchySetCurrentAnim(m_pHeadHierarchy, anim);
        RpHAnimHierarchySetCurrentAnimTime(m_pHeadHierarchy, 0.0f);
    }
}

void CAnimChar::DetachHead()
{
    for (RpClump *head : {m_pHeadClump, m_pHeadClump2}) {
        RwFrame *frame = head != nullptr ? RpClumpGetFrame(head) : nullptr;
        if (frame != nullptr && RwFrameGetParent(frame) != nullptr)
            RwFrameRemoveChild(frame);
    }
}

void CAnimChar::DestroyHeadFrame()
{
    DetachHead();
    if (m_pHeadFrame != nullptr) {
        RwFrameDestroy(m_pHeadFrame);
        m_pHeadFrame = nullptr;
    }
}

void CAnimChar::AttachHead()
{
    float s = m_Scale.x * GetHeadScale();
    DestroyHeadFrame();
    // Without a head bone to hang on nothing is made: the update asks again
    // every frame and must not allocate each time.
    int node = m_pSkinHierarchy != nullptr
                   ? RpHAnimIDGetIndex(m_pSkinHierarchy, gc_AnimCharBoneIds[ANIMCHAR_BONE_HEAD])
                   : -1;
    if (node < 0 || m_pSkinHierarchy->pNodeInfo[node].pFrame == nullptr)
        return;
    if (!AttachFrameToBone(&m_pHeadFrame, gc_AnimCharBoneIds[ANIMCHAR_BONE_HEAD])) {
        // No head bone: the models stay unattached.
        RwFrameDestroy(m_pHeadFrame);
        m_pHeadFrame = nullptr;
        return;
    }
    for (RpClump *head : {m_pHeadClump, m_pHeadClump2}) {
        RwFrame *frame = head != nullptr ? RpClumpGetFrame(head) : nullptr;
        if (frame != nullptr)
            RwFrameAddChild(m_pHeadFrame, frame);
    }
    const RwV3d scale = {kHeadModelScale * s, kHeadModelScale * s, kHeadModelScale * s};
    const RwV3d yAxis = {0.0f, 1.0f, 0.0f}, zAxis = {0.0f, 0.0f, 1.0f};
    RwV3d offset = GetHeadOffset();
    RwV3d at = {kHeadModelOffset.x * m_Scale.x + offset.x, kHeadModelOffset.y * m_Scale.x + offset.y,
                kHeadModelOffset.z * m_Scale.x + offset.z};
    RwFrameScale(m_pHeadFrame, &scale, rwCOMBINEREPLACE);
    RwFrameRotate(m_pHeadFrame, &yAxis, kHeadModelYaw, rwCOMBINEPOSTCONCAT);
    RwFrameRotate(m_pHeadFrame, &zAxis, kHeadModelRoll, rwCOMBINEPOSTCONCAT);
    RwFrameTranslate(m_pHeadFrame, &at, rwCOMBINEPOSTCONCAT);
}

void CAnimChar::StepHeadAttach()
{
    if (m_pHeadClump != nullptr && m_pHeadFrame == nullptr)
        AttachHead();
}

void CAnimChar::SetHeadClumpAnimFrame(int frame)
{
    if (m_pHeadHierarchy != nullptr && m_pHeadModelAnim != nullptr)
        RpHAnimHierarchySetCurrentAnimTime(m_pHeadHierarchy, (float)frame * kHeadModelFrameTime);
}

void CAnimChar::StepHeadModel(float dt)
{
    if (!(m_TexDictIndex > 0 || m_pHeadClump2 == nullptr) || m_pHeadHierarchy == nullptr ||
        m_pHeadHierarchy->currentAnim == nullptr || m_pHeadHierarchy->currentAnim->pCurrentAnim == nullptr)
        return;
    float t = m_pHeadHierarchy->currentAnim->currentTime + dt;
    RpHAnimHierarchySetCurrentAnimTime(m_pHeadHierarchy, t > kHeadModelLoop ? 0.0f : t);
    RpHAnimHierarchyUpdateMatrices(m_pHeadHierarchy);
}

bool CAnimChar::SetHeadAnim(int seq, float speed, float time)
{
    if (seq == -1) {
        m_pHeadSeqAnim = nullptr;
        m_HeadSeq = -1;
        m_HeadSeqSpeed = 1.0f;
        m_HeadSeqTime = 0.0f;
        return true;
    }
    CSequenceData *pData = m_pCharFile != nullptr ? m_pCharFile->GetSequence(seq) : nullptr;
    TRACE_ASSERT(pData && pData->m_bHeadAnim);
    if (pData == nullptr)
        return false;
    m_pHeadSeqAnim = m_pCharFile->GetSequenceAnimation(seq);
    m_HeadSeq = seq;
    m_HeadSeqSpeed = speed;
    m_HeadSeqTime = time;
    ApplyHeadSequence();
    return true;
}

void CAnimChar::ApplyHeadSequence()
{
    if (m_HeadSeq == -1 || m_pHeadSubHierarchy == nullptr)
        return;
    if (m_pHeadSeqAnim == nullptr && m_pCharFile != nullptr)
        m_pHeadSeqAnim = m_pCharFile->GetSequenceAnimation(m_HeadSeq);
    if (m_pHeadSeqAnim == nullptr)
        return;
    RpHAnimHierarchySetCurrentAnim(m_pHeadSubHierarchy, m_pHeadSeqAnim);
    RpHAnimHierarchySetCurrentAnimTime(m_pHeadSubHierarchy, m_HeadSeqTime);
}

void CAnimChar::StepHeadSequence(float dt)
{
    if (m_pSkinHierarchy == nullptr || m_pPose == nullptr || m_pSkinHierarchy->numNodes != m_pPose->numNodes ||
        m_pHeadSeqAnim == nullptr)
        return;
    RpHAnimStdInterpFrame *skinHead =
        NodeFrame(m_pSkinHierarchy, RpHAnimIDGetIndex(m_pSkinHierarchy, gc_AnimCharBoneIds[ANIMCHAR_BONE_HEAD]));
    if (skinHead == nullptr)
        return;
    RtQuat q = skinHead->q;
    RwV3d t = skinHead->t;

    float duration = m_pHeadSeqAnim->duration;
    if (!(duration > 0.0f))
        return; // nothing to loop over
    bool stop = false;
    if (m_PlayMode == 2) {
        m_HeadSeqTime -= dt * m_HeadSeqSpeed;
        if (m_HeadSeqTime < 0.0f) {
            if (OnEndOfHeadAnim(m_HeadSeq)) {
                m_HeadSeqTime = std::fmod(m_HeadSeqTime, duration);
                if (m_HeadSeqTime < 0.0f)
                    m_HeadSeqTime += duration;
            } else
                stop = true;
        }
    } else {
        m_HeadSeqTime += dt * m_HeadSeqSpeed;
        if (m_HeadSeqTime >= duration) {
            // Looped by division: a long step never loops for long.
            if (OnEndOfHeadAnim(m_HeadSeq))
                m_HeadSeqTime = std::fmod(m_HeadSeqTime, duration);
            else
                stop = true;
        }
    }
    if (!std::isfinite(m_HeadSeqTime))
        m_HeadSeqTime = 0.0f;
    if (stop || m_pHeadSubHierarchy == nullptr || m_pHeadSubHierarchy->currentAnim == nullptr ||
        m_pHeadSubHierarchy->currentAnim->pCurrentAnim == nullptr)
        return;
    RpHAnimHierarchySetCurrentAnimTime(m_pHeadSubHierarchy, m_HeadSeqTime);
    RpHAnimStdInterpFrame *subHead = NodeFrame(m_pHeadSubHierarchy, 0);
    if (subHead == nullptr)
        return;
    subHead->q = q;
    subHead->t = t;
    // The sub-hierarchy writes the skin's head matrices and head bones.
    ForgetSkinMatrices();
    RpHAnimHierarchyUpdateMatrices(m_pHeadSubHierarchy);
}

// The bones are read here before the skin hierarchy takes this frame's pose,
// which makes every bone stale again: they are peeked, not synchronised.
bool CAnimChar::UpdateHeadTracking(RpHAnimHierarchy *pose)
{
    RwFrame *pHeadFrame = m_pBoneFrames[ANIMCHAR_BONE_HEAD];
    RwMatrix headScratch, neckScratch, chestScratch;
    if (!m_bLookAt) {
        TRACE_ASSERT(pHeadFrame);
        const RwMatrix *head = PeekBoneLTM(pHeadFrame, &headScratch);
        if (head == nullptr)
            return false;
        const RwV3d &u = head->up;
        m_HeadYaw = ATan2Deg(u.x, u.z);
        m_HeadPitch = ATan2Deg(u.y, FloatSqrt(u.x * u.x + u.z * u.z));
        return true;
    }

    RpHAnimStdInterpFrame *key =
        pose != nullptr ? NodeFrame(pose, RpHAnimIDGetIndex(pose, gc_AnimCharBoneIds[ANIMCHAR_BONE_HEAD])) : nullptr;
    if (key == nullptr)
        return false;
    RtQuatInit(&key->q, 0.0f, 0.0f, 0.0f, 1.0f);
    UpdatePoseMatrices(pose);

    RwV3d p;
    TRACE_ASSERT(pHeadFrame);
    if (!BoneFramePos(&p, pHeadFrame, &headScratch))
        return false;
    const RwMatrix *neck = PeekBoneLTM(m_pBoneFrames[ANIMCHAR_BONE_NECK], &neckScratch);
    const RwMatrix *chest = PeekBoneLTM(m_pBoneFrames[ANIMCHAR_BONE_CHEST], &chestScratch);
    if (neck == nullptr || chest == nullptr)
        return false;
    RwMatrix inverseNeck;
    RwMatrixInvert(&inverseNeck, neck);

    RwV3d at = Unit(RwV3d{m_LookTarget.x - p.x, m_LookTarget.y - p.y, m_LookTarget.z - p.z});
    float yaw = ATan2Deg(at.x, at.z);
    const RwV3d &up = chest->up;
    if (up.x == 0.0f && up.z == 0.0f)
        return false;
    float base = ATan2Deg(up.x, up.z);
    yaw = LimitYaw(yaw, base);
    float pitch = ATan2Deg(at.y, FloatSqrt(at.x * at.x + at.z * at.z)) - kHeadPitchDrop;
    pitch = pitch < kHeadPitchMin ? kHeadPitchMin : pitch > kHeadPitchMax ? kHeadPitchMax : pitch;

    float dy = yaw - m_HeadYaw, dp = pitch - m_HeadPitch;
    NormaliseAngle(&dy);
    NormaliseAngle(&dp);
    float ease = (FloatAbs(dy) > kHeadEaseGap || FloatAbs(dp) > kHeadEaseGap) ? kHeadEaseFast : kHeadEaseSlow;
    yaw = LimitYaw(m_HeadYaw + dy * ease, base);
    pitch = m_HeadPitch + dp * ease;
    m_HeadYaw = NormaliseAngle(&yaw);
    m_HeadPitch = NormaliseAngle(&pitch);

    RwMatrix look;
    RwMatrixSetIdentity(&look);
    look.at = Unit(RwV3d{SinDeg(yaw), TanDeg(pitch), CosDeg(yaw)});
    look.right = Unit(Cross(RwV3d{0.0f, 1.0f, 0.0f}, look.at));
    look.up = Unit(Cross(look.at, look.right));
    look.pos = p;
    RwMatrixUpdate(&look);
    RwMatrix local;
    RwMatrixMultiply(&local, &look, &inverseNeck);
    // The head bone's own axes: its at, right and up lie along the look's
    // right, up and at.
    RwMatrix head;
    RwMatrixSetIdentity(&head);
    head.at = Unit(local.right);
    head.right = Unit(local.up);
    head.up = Unit(local.at);
    RwMatrixUpdate(&head);
    RtQuatConvertFromMatrix(&key->q, &head);
    UpdatePoseMatrices(pose);
    return true;
}

void CAnimChar::UpdatePoseMatrices(RpHAnimHierarchy *pose)
{
    // The blend's poses are keyframes on their way into the skin hierarchy:
    // the skinned atomics, the bone frames and the head sub-hierarchy all
    // follow the skin, which has its matrices built once the pose is copied
    // in. A scratch pose that writes no frames keeps its matrices to itself
    // and nothing reads them, so they are not built (two whole skeletons a
    // frame while the head tracks a target). Any other hierarchy is updated.
    const bool scratch = pose == m_pPose || pose == m_pBlendPose || pose == m_pPrevPose;
    const RwInt32 writesFrames = rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYUPDATELTMS;
    if (scratch && pose != m_pSkinHierarchy && (pose->flags & writesFrames) == 0)
        return;
    RpHAnimHierarchyUpdateMatrices(pose);
}
