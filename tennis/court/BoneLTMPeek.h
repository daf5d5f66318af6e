// World matrices of a figure's bones read between synchronisations, with the
// products kept from one read to the next.
//
// Head tracking reads the head, neck and chest bones every frame, just before
// the skeleton takes its new pose; a figure's frames are seldom synchronised
// in between (nothing draws an official's bones while the match is played
// without a window), so each read multiplies the whole way down from the
// root, and the three ways share most of their frames. Here each stale world
// matrix on the way is kept with what it was made of: the frame's modelling
// matrix and its parent's world matrix, as bits. Asked again with the same
// two, the product is the one the engine would make again, so it is reused;
// anything else is multiplied as RwFrameGetLTMUnsynced does, in the same
// order. Nothing of the frames is written.
//
// Every product made gets a serial number of its own, and a product made
// from a kept parent records that parent's number. A parent read again with
// the same number holds the very bits the child was made from (a kept
// product never changes under its number, and nothing outside sees it), so
// only the frame's own modelling matrix is compared: the way down from the
// root compares half as much.
#pragma once

#include "rwcore.h"

#include <cstdint>
#include <cstring>

// A float's bits, and the bits in which two vectors differ (0: the same to
// the bit, a zero's sign and every NaN told apart). The bone arithmetic
// compares its inputs several hundred times a frame; compared a float at a
// time in line, not by memcmp, whose every call under the sanitizers goes
// through their interceptor (and a fuzzer's comparison hook), which took
// longer than the comparisons. Each file has its own copies (static), so a
// file built without coverage tracing never calls the traced copy of another.
static inline uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

static inline uint32_t DifferentBits(const RwV3d &a, const RwV3d &b)
{
    return (FloatBits(a.x) ^ FloatBits(b.x)) | (FloatBits(a.y) ^ FloatBits(b.y)) | (FloatBits(a.z) ^ FloatBits(b.z));
}

// Whether two matrices hold the same rows and flags, to the bit (what a
// product reads and writes; the pads are never read).
bool SameMatrixBits(const RwMatrix &a, const RwMatrix &b);

class CBoneLTMPeek {
public:
    // What RwFrameGetLTMUnsynced(frame, scratch) gives, to the bit.
    const RwMatrix *Peek(RwFrame *frame, RwMatrix *scratch);
    void Forget();

    // Kept products, a slot for each frame address modulo their number, and
    // the depth read through; a deeper frame is read by the engine as before.
    static constexpr int kKept = 32;
    static constexpr int kDepth = 48;

private:
    struct Product {
        const RwFrame *frame;
        uint64_t serial;       // this product's number; never 0 once made
        uint64_t parentSerial; // the kept parent's number, 0 for any other parent
        RwMatrix modelling;    // the frame's modelling matrix
        RwMatrix parent;       // the parent's world matrix it was multiplied by
        RwMatrix ltm;          // the product
    };
    // The product of frame's modelling matrix and parent, whose serial is
    // parentSerial when it is a kept product (0 otherwise).
    const Product &Multiply(const RwFrame *frame, const RwMatrix *parent, uint64_t parentSerial);

    Product m_Kept[kKept] = {};
    uint64_t m_LastSerial = 0;
};
