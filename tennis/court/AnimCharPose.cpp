// The animated character's pose blend: the channels of the ring blended in
// age order into one pose, copied into the hierarchy the skinned atomics
// follow, and the bone positions read back from it.
//
// Every pose is one of the character's skeleton, made once with the atomics
// and reused, so blending allocates nothing. A pose of another node count (a
// character file whose figures differ) is copied node by node through the
// bone IDs the two share.
#include "AnimChar.h"

#include "rphanim.h"
#include "trace.h"

#include <algorithm>
#include <cstring>

namespace {
IAnimCharHost *s_Host = nullptr;
} // namespace

void SetAnimCharHost(IAnimCharHost *host) { s_Host = host; }
IAnimCharHost *GetAnimCharHost() { return s_Host; }

void CAnimChar::CopyPose(RpHAnimHierarchy *out, RpHAnimHierarchy *in)
{
    if (out == nullptr || in == nullptr || out == in || out->currentAnim == nullptr || in->currentAnim == nullptr)
        return;
    if (out->numNodes == in->numNodes) {
        RpHAnimHierarchyCopy(out, in);
        return;
    }
    RtAnimInterpolator *to = out->currentAnim;
    RtAnimInterpolator *from = in->currentAnim;
    size_t size = static_cast<size_t>(std::min(to->currentInterpKeyFrameSize, from->currentInterpKeyFrameSize));
    for (RwInt32 i = 0; i < out->numNodes; i++) {
        RwInt32 j = RpHAnimIDGetIndex(in, out->pNodeInfo[i].nodeID);
        if (j >= 0 && j < in->numNodes)
            std::memcpy(rtANIMGETINTERPFRAME(to, i), rtANIMGETINTERPFRAME(from, j), size);
    }
}

void CAnimChar::UpdateSkeleton()
{
    if (m_Ring.m_nChannels == 0) {
        Trace(0, TRACE_ANIMCHAR, "CAnimChar::UpdateSkeleton(): no channels active\n");
    } else if (m_pPose != nullptr && m_pBlendPose != nullptr) {
        CopyPose(m_pPose, m_Ring.m_Channels[m_Ring.m_FirstChannel].m_pPose);
        // The blend so far sits in one scratch pose and the next result goes
        // into the other; they change places after each blend.
        RpHAnimHierarchy *sofar = m_pPose;
        RpHAnimHierarchy *spare = m_pBlendPose;
        for (int i = 1; i < m_Ring.m_nChannels; i++) {
            const CAnimChannel &c = m_Ring.m_Channels[m_Ring.SlotAt(i)];
            float w = c.m_BlendRatio;
            if (w == 0.0f || c.m_pPose == nullptr)
                continue;
            if (w == 1.0f) {
                CopyPose(sofar, c.m_pPose);
                continue;
            }
            RpHAnimHierarchyBlend(spare, sofar, c.m_pPose, w);
            std::swap(sofar, spare);
        }
        if (sofar != m_pPose)
            CopyPose(m_pPose, sofar);
    }
    // While the application plays a replay the head follows the recorded
    // pose, whatever the owner's own tracking would do.
    if (s_Host != nullptr && s_Host->IsPlayingReplay())
        CAnimChar::UpdateHeadTracking(m_pPose);
    else
        UpdateHeadTracking(m_pPose);
}

void CAnimChar::SetRingPoses()
{
    for (int i = 0; i < m_Ring.m_nChannels; i++) {
        CAnimChannel &c = m_Ring.m_Channels[m_Ring.SlotAt(i)];
        if (c.m_pCharFile == nullptr)
            c.m_pCharFile = m_pCharFile;
        c.RestorePose();
    }
}

bool CAnimChar::GetBoneWorldMatrix(int boneId, RwMatrix *out)
{
    RpHAnimHierarchy *skin = m_pSkinHierarchy;
    if (skin == nullptr || out == nullptr)
        return false;
    RwInt32 node = RpHAnimIDGetIndex(skin, boneId);
    if (node < 0 || node >= skin->numNodes)
        return false;
    RwFrame *frame = skin->pNodeInfo[node].pFrame;
    if (frame != nullptr) {
        *out = *RwFrameGetLTM(frame);
        return true;
    }
    // A skeleton without frames keeps its bones in its matrices.
    RwMatrix *matrices = RpHAnimHierarchyGetMatrixArray(skin);
    if (matrices == nullptr)
        return false;
    *out = matrices[node];
    return true;
}
