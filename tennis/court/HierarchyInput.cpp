// A hierarchy's bone matrices made only when what they are made from
// changed; see HierarchyInput.h.
#include "HierarchyInput.h"

#include "BoneLTMPeek.h"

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
void KeepNode(CHierarchyInput::Node *kept, const RpHAnimNodeInfo &info, const RpHAnimStdInterpFrame *frame)
{
    kept->id = info.nodeID;
    kept->flags = info.flags;
    kept->frame = info.pFrame;
    // A float at a time: a memcpy of the 16 or 12 bytes is a call, which
    // under AddressSanitizer goes through its interceptor.
    kept->key[0] = FloatBits(frame->q.imag.x);
    kept->key[1] = FloatBits(frame->q.imag.y);
    kept->key[2] = FloatBits(frame->q.imag.z);
    kept->key[3] = FloatBits(frame->q.real);
    kept->key[4] = FloatBits(frame->t.x);
    kept->key[5] = FloatBits(frame->t.y);
    kept->key[6] = FloatBits(frame->t.z);
}

bool SameNode(const CHierarchyInput::Node &kept, const RpHAnimNodeInfo &info, const RpHAnimStdInterpFrame *frame)
{
    return kept.id == info.nodeID && kept.flags == info.flags && kept.frame == info.pFrame &&
           ((kept.key[0] ^ FloatBits(frame->q.imag.x)) | (kept.key[1] ^ FloatBits(frame->q.imag.y)) |
            (kept.key[2] ^ FloatBits(frame->q.imag.z)) | (kept.key[3] ^ FloatBits(frame->q.real)) |
            (kept.key[4] ^ FloatBits(frame->t.x)) | (kept.key[5] ^ FloatBits(frame->t.y)) |
            (kept.key[6] ^ FloatBits(frame->t.z))) == 0;
}

// Standard keyframes: every node compared and kept, changed[i] set for each
// node whose input differs. Returns how the nodes compare: all the same,
// only keys or frames changed (the node flags as they were), or the node
// flags changed too (or nothing was kept to compare with).
enum class NodesCompared { same, keys, all };

NodesCompared CompareStandardNodes(const RpHAnimHierarchy *h, std::vector<CHierarchyInput::Node> *kept,
                                   std::vector<RwUInt8> *changed, bool known)
{
    RtAnimInterpolator *anim = h->currentAnim;
    const size_t count = static_cast<size_t>(h->numNodes);
    if (kept->size() != count) {
        kept->resize(count);
        changed->resize(count);
        known = false;
    }
    CHierarchyInput::Node *out = kept->data();
    bool any = false, flags = false;
    for (size_t i = 0; i < count; i++) {
        const auto *frame = static_cast<const RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(anim, i));
        const bool same = known && SameNode(out[i], h->pNodeInfo[i], frame);
        (*changed)[i] = same ? 0 : 1;
        if (same)
            continue;
        any = true;
        flags |= !known || out[i].flags != h->pNodeInfo[i].flags;
        KeepNode(&out[i], h->pNodeInfo[i], frame);
    }
    return !known || flags ? NodesCompared::all : any ? NodesCompared::keys : NodesCompared::same;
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
        const bool known = m_bKnown && SameHeader(header, m_Header);
        m_Header = header;
        if (h->currentAnim->keyFrameApplyCB == RpHAnimKeyFrameApply) {
            // Only the changed nodes and the nodes below them are built
            // again: the others' input, and so their matrices, are as last made.
            const NodesCompared compared = CompareStandardNodes(h, &m_Nodes, &m_Changed, known);
            if (compared == NodesCompared::same)
                return;
            if (compared == NodesCompared::keys) {
                RpHAnimHierarchyUpdateChangedMatrices(h, m_Changed.data());
                return;
            }
        } else if (SameOtherNodes(h, &m_Other, known)) {
            return;
        }
    }
    RpHAnimHierarchyUpdateMatrices(h);
    m_bKnown = covered;
}
