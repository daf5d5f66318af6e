// A hierarchy's bone matrices made only when what they are made from
// changed; see HierarchyInput.h.
#include "HierarchyInput.h"

#include <cstring>

namespace {

static_assert(sizeof(RtQuat) + sizeof(RwV3d) == sizeof(CHierarchyInput::Node::key));

// A local-space hierarchy that writes only its matrix array and its bones'
// modelling matrices, with what the update needs: its matrices are made from
// the input kept here. Any other hierarchy always has them made.
bool InputCovers(const RpHAnimHierarchy *h)
{
    const RwInt32 reads = rpHANIMHIERARCHYLOCALSPACEMATRICES;
    const RwInt32 other = rpHANIMHIERARCHYSUBHIERARCHY | rpHANIMHIERARCHYNOMATRICES | rpHANIMHIERARCHYUPDATELTMS;
    const RtAnimInterpolator *anim = h->currentAnim;
    return (h->flags & reads) == reads && (h->flags & other) == 0 && h->pMatrixArray != nullptr &&
           h->pNodeInfo != nullptr && anim != nullptr && anim->keyFrameApplyCB != nullptr &&
           h->numNodes <= anim->numNodes;
}

CHierarchyInput::Header HeaderOf(const RpHAnimHierarchy *h)
{
    const RtAnimInterpolator *anim = h->currentAnim;
    CHierarchyInput::Header header = {};
    header.flags = h->flags;
    header.numNodes = h->numNodes;
    header.keySize = anim->currentInterpKeyFrameSize;
    header.matrices = h->pMatrixArray;
    header.nodeInfo = h->pNodeInfo;
    header.anim = anim;
    header.applyCB = reinterpret_cast<const void *>(anim->keyFrameApplyCB);
    return header;
}

bool SameHeader(const CHierarchyInput::Header &a, const CHierarchyInput::Header &b)
{
    return a.flags == b.flags && a.numNodes == b.numNodes && a.keySize == b.keySize && a.matrices == b.matrices &&
           a.nodeInfo == b.nodeInfo && a.anim == b.anim && a.applyCB == b.applyCB;
}

// A node's input as the update reads it; the rotation and translation as
// their bits (a zero's sign and every NaN told apart).
CHierarchyInput::Node NodeOf(const RpHAnimNodeInfo &info, const RpHAnimStdInterpFrame *frame)
{
    CHierarchyInput::Node node;
    node.id = info.nodeID;
    node.flags = info.flags;
    node.frame = info.pFrame;
    std::memcpy(&node.key[0], &frame->q, sizeof(RtQuat));
    std::memcpy(&node.key[4], &frame->t, sizeof(RwV3d));
    return node;
}

bool SameNode(const CHierarchyInput::Node &a, const CHierarchyInput::Node &b)
{
    return a.id == b.id && a.flags == b.flags && a.frame == b.frame && a.key[0] == b.key[0] &&
           a.key[1] == b.key[1] && a.key[2] == b.key[2] && a.key[3] == b.key[3] && a.key[4] == b.key[4] &&
           a.key[5] == b.key[5] && a.key[6] == b.key[6];
}

// Standard keyframes: each node compared with the kept one and, from the
// first difference on, written over it. True when all were the same.
bool SameStandardNodes(const RpHAnimHierarchy *h, std::vector<CHierarchyInput::Node> *kept, bool same)
{
    RtAnimInterpolator *anim = h->currentAnim;
    const size_t count = static_cast<size_t>(h->numNodes);
    if (kept->size() != count) {
        kept->resize(count);
        same = false;
    }
    CHierarchyInput::Node *out = kept->data();
    for (size_t i = 0; i < count; i++) {
        const auto *frame = static_cast<const RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(anim, i));
        const CHierarchyInput::Node node = NodeOf(h->pNodeInfo[i], frame);
        if (same && SameNode(out[i], node))
            continue;
        same = false;
        out[i] = node;
    }
    return same;
}

// Any other keyframes: each node's ID, flags and frame and all its
// keyframe's bytes, compared and kept the same way.
bool SameOtherNodes(const RpHAnimHierarchy *h, std::vector<unsigned char> *kept, bool same)
{
    RtAnimInterpolator *anim = h->currentAnim;
    const size_t key = static_cast<size_t>(anim->currentInterpKeyFrameSize);
    const size_t stride = 2 * sizeof(RwInt32) + sizeof(RwFrame *) + key;
    const size_t size = stride * static_cast<size_t>(h->numNodes);
    if (kept->size() != size) {
        kept->resize(size);
        same = false;
    }
    unsigned char *out = kept->data();
    for (RwInt32 i = 0; i < h->numNodes; i++) {
        const RpHAnimNodeInfo &info = h->pNodeInfo[i];
        const struct {
            const void *bytes;
            size_t size;
        } pieces[] = {{&info.nodeID, sizeof info.nodeID},
                      {&info.flags, sizeof info.flags},
                      {&info.pFrame, sizeof info.pFrame},
                      {rtANIMGETINTERPFRAME(anim, i), key}};
        for (const auto &piece : pieces) {
            if (same && std::memcmp(out, piece.bytes, piece.size) != 0)
                same = false;
            if (!same)
                std::memcpy(out, piece.bytes, piece.size);
            out += piece.size;
        }
    }
    return same;
}

} // namespace

void CHierarchyInput::UpdateMatrices(RpHAnimHierarchy *h)
{
    if (h == nullptr)
        return;
    const bool covered = InputCovers(h);
    if (covered) {
        const Header header = HeaderOf(h);
        bool same = m_bKnown && SameHeader(header, m_Header);
        m_Header = header;
        if (h->currentAnim->keyFrameApplyCB == RpHAnimKeyFrameApply)
            same = SameStandardNodes(h, &m_Nodes, same);
        else
            same = SameOtherNodes(h, &m_Other, same);
        if (same)
            return;
    }
    RpHAnimHierarchyUpdateMatrices(h);
    m_bKnown = covered;
}
