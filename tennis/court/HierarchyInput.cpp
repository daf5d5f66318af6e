// A hierarchy's bone matrices made only when what they are made from
// changed; see HierarchyInput.h.
#include "HierarchyInput.h"

#include <cstring>
#include <type_traits>

namespace {

// Keeps the last input of a hierarchy's matrices and tells whether this one is
// the same: each piece is compared with the kept bytes and, from the first
// difference on, written over them.
class InputWriter {
public:
    InputWriter(std::vector<unsigned char> *kept, size_t size, bool known)
        : m_Same(known && kept->size() == size)
    {
        kept->resize(size);
        m_pAt = kept->data();
        m_pEnd = m_pAt + size;
    }
    template <typename T> void Put(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Put(&value, sizeof value);
    }
    void Put(const void *bytes, size_t size)
    {
        if (size > static_cast<size_t>(m_pEnd - m_pAt)) {
            // More than was measured: never the same, nothing written past the end.
            m_Same = false;
            m_pAt = m_pEnd;
            return;
        }
        if (m_Same && std::memcmp(m_pAt, bytes, size) != 0)
            m_Same = false;
        if (!m_Same)
            std::memcpy(m_pAt, bytes, size);
        m_pAt += size;
    }
    bool Same() const { return m_Same && m_pAt == m_pEnd; }

private:
    bool m_Same;
    unsigned char *m_pAt;
    unsigned char *m_pEnd;
};

// A local-space hierarchy that writes only its matrix array and its bones'
// modelling matrices, with what the update needs: its matrices are made from
// the input SameInput gathers. Any other hierarchy always has them made.
bool InputCovers(const RpHAnimHierarchy *h)
{
    const RwInt32 reads = rpHANIMHIERARCHYLOCALSPACEMATRICES;
    const RwInt32 other = rpHANIMHIERARCHYSUBHIERARCHY | rpHANIMHIERARCHYNOMATRICES | rpHANIMHIERARCHYUPDATELTMS;
    const RtAnimInterpolator *anim = h->currentAnim;
    return (h->flags & reads) == reads && (h->flags & other) == 0 && h->pMatrixArray != nullptr &&
           h->pNodeInfo != nullptr && anim != nullptr && anim->keyFrameApplyCB != nullptr &&
           h->numNodes <= anim->numNodes;
}

// Everything RpHAnimHierarchyUpdateMatrices reads of such a hierarchy: the
// hierarchy's fields, each node's ID, flags and frame, and each node's
// keyframe (rotation and translation of a standard one, else all its bytes).
// True when it equals the kept input, which it replaces.
bool SameInput(RpHAnimHierarchy *h, std::vector<unsigned char> *kept, bool known)
{
    RtAnimInterpolator *anim = h->currentAnim;
    const bool standard = anim->keyFrameApplyCB == RpHAnimKeyFrameApply;
    const size_t key = standard ? sizeof(RtQuat) + sizeof(RwV3d) : static_cast<size_t>(anim->currentInterpKeyFrameSize);
    const size_t node = 2 * sizeof(RwInt32) + sizeof(RwFrame *) + key;
    const size_t header = 3 * sizeof(RwInt32) + 3 * sizeof(void *) + sizeof(anim->keyFrameApplyCB);
    InputWriter out(kept, header + node * static_cast<size_t>(h->numNodes), known);
    out.Put(h->flags);
    out.Put(h->numNodes);
    out.Put(anim->currentInterpKeyFrameSize);
    out.Put(h->pMatrixArray);
    out.Put(h->pNodeInfo);
    out.Put(anim);
    out.Put(anim->keyFrameApplyCB);
    for (RwInt32 i = 0; i < h->numNodes; i++) {
        const RpHAnimNodeInfo &info = h->pNodeInfo[i];
        out.Put(info.nodeID);
        out.Put(info.flags);
        out.Put(info.pFrame);
        const void *frame = rtANIMGETINTERPFRAME(anim, i);
        if (standard) {
            const auto *std = static_cast<const RpHAnimStdInterpFrame *>(frame);
            out.Put(std->q);
            out.Put(std->t);
        } else {
            out.Put(frame, key);
        }
    }
    return out.Same();
}
} // namespace

void CHierarchyInput::UpdateMatrices(RpHAnimHierarchy *h)
{
    if (h == nullptr)
        return;
    const bool covered = InputCovers(h);
    if (covered && SameInput(h, &m_Input, m_bKnown))
        return;
    RpHAnimHierarchyUpdateMatrices(h);
    m_bKnown = covered;
}
