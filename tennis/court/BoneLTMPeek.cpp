// World matrices of a figure's bones with the products kept; see
// BoneLTMPeek.h.
#include "BoneLTMPeek.h"

#include <cstdint>

bool SameMatrixBits(const RwMatrix &a, const RwMatrix &b)
{
    return (DifferentBits(a.right, b.right) | (a.flags ^ b.flags) | DifferentBits(a.up, b.up) | DifferentBits(a.at, b.at) |
            DifferentBits(a.pos, b.pos)) == 0;
}

namespace {

RwUInt32 StaleBit(const RwFrame *frame) { return rwObjectGetPrivateFlags(frame) & rwFRAMEPRIVATESUBTREESYNCLTM; }

} // namespace

void CBoneLTMPeek::Forget()
{
    for (Product &p : m_Kept)
        p.frame = nullptr;
}

const CBoneLTMPeek::Product &CBoneLTMPeek::Multiply(const RwFrame *frame, const RwMatrix *parent,
                                                   uint64_t parentSerial)
{
    // One slot per frame address (frames are far bigger than the table).
    Product &slot = m_Kept[(reinterpret_cast<std::uintptr_t>(frame) / sizeof(RwFrame)) % kKept];
    if (slot.frame == frame && SameMatrixBits(slot.modelling, frame->matrix)) {
        // The same kept parent needs no second look at its bits.
        if (parentSerial != 0 ? slot.parentSerial == parentSerial : SameMatrixBits(slot.parent, *parent))
            return slot;
    }
    // The parent is copied first: it may be this very slot's product, of
    // another frame that shares the slot.
    RwMatrix parentCopy;
    RwMatrixCopy(&parentCopy, parent);
    slot.frame = frame;
    slot.serial = ++m_LastSerial;
    slot.parentSerial = parentSerial;
    RwMatrixCopy(&slot.modelling, &frame->matrix);
    RwMatrixCopy(&slot.parent, &parentCopy);
    RwMatrixMultiply(&slot.ltm, &slot.modelling, &slot.parent);
    return slot;
}

const RwMatrix *CBoneLTMPeek::Peek(RwFrame *frame, RwMatrix *scratch)
{
    if (frame == nullptr || scratch == nullptr)
        return RwFrameGetLTMUnsynced(frame, scratch);
    if (!(rwObjectGetPrivateFlags(frame->root) & rwFRAMEPRIVATEROOTDIRTYLTM))
        return &frame->ltm;
    RwFrame *chain[kDepth];
    int count = 0;
    for (RwFrame *f = frame; f != nullptr; f = static_cast<RwFrame *>(rwObjectGetParent(f))) {
        if (count == kDepth)
            return RwFrameGetLTMUnsynced(frame, scratch);
        chain[count++] = f;
    }
    // From the root down, by the engine's rule: a frame's world matrix is
    // stale when it or an ancestor is marked; the root's stale one is its
    // modelling matrix, any other's the product with its parent's.
    RwFrame *root = chain[count - 1];
    RwUInt32 stale = StaleBit(root);
    RwMatrix rootCopy;
    const RwMatrix *ltm = &root->ltm;
    if (stale) {
        RwMatrixCopy(&rootCopy, &root->matrix);
        ltm = &rootCopy;
    }
    uint64_t serial = 0; // of ltm when it is a kept product
    for (int i = count - 2; i >= 0; i--) {
        stale |= StaleBit(chain[i]);
        if (!stale) {
            ltm = &chain[i]->ltm;
            continue;
        }
        const Product &product = Multiply(chain[i], ltm, serial);
        ltm = &product.ltm;
        serial = product.serial;
    }
    if (!stale)
        return &frame->ltm;
    RwMatrixCopy(scratch, ltm);
    return scratch;
}
