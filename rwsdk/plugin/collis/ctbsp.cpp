/* Collision trees: blocks, translation, the stream form of the nodes, the
 * check of a tree read from outside, and the box and line walks.
 *
 * Trees read from files are checked before anything walks them: a branch
 * index out of its array, a cycle or a shared node, or a path deeper than
 * the walks' 32-entry stacks would otherwise make a walk read out of bounds or
 * loop. The check needs no allocation (bit sets on the stack), so a read
 * still costs one allocation. The walks trust the tree but still refuse to
 * push past their stacks. Signs in the line walk are sign bits: a sub-segment
 * end at -0 from a plane counts as below it. */
#include "ctbsp.h"

#include "rwbytes.h"

#include <cstring>

namespace
{

// Stores, moves, streams, checks and walks a binary tree that sorts runs of polygons along the
// three axes. A tree is one memory block whose leaf count is fixed at creation; the stream reader
// fills its nodes but does not judge them, so the validator has to run between reading and the
// first walk. Both walks go down one child at once, keep the other on a local stack, and hand each
// leaf's run to a callback. A null result from a walk means that the callback stopped it or the
// stack was full. The line walk also cuts its segment at the branch planes, so each subtree gets
// just the part that concerns it.
bool IsNegative(RwReal value)
{
    RwUInt32 bits;
    // A plain comparison with zero would not do here: -0.0f < 0.0f is false although the sign bit
    // is set.
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0;
}

/* The coordinate at a byte offset 0, 4 or 8 of an RwV3d. */
RwReal Coord(const RwV3d &v, RwUInt32 type) { return type == 0 ? v.x : (type == 4 ? v.y : v.z); }

// Sizes of the stream records, four 32-bit words for a branch and one for a leaf. They are
// independent of the size of the structures in memory.
constexpr RwUInt32 kBranchBytes = 16;
constexpr RwUInt32 kLeafBytes = 4;

/* A set of up to 65,536 flags on the stack. */
class BitSet
{
  public:
    BitSet() { std::memset(m_Words, 0, sizeof(m_Words)); }
    /* Sets the bit; false when it was already set. */
    bool Claim(RwUInt32 index)
    {
        // The index picks a word and a bit in it: 70 gives word 1 (70 >> 6) and bit 6 (70 & 63).
        // The range is not tested here, so callers have to check the index first.
        const RwUInt64 mask = RwUInt64{1} << (index & 63);
        if (m_Words[index >> 6] & mask)
            return false;
        m_Words[index >> 6] |= mask;
        return true;
    }

  private:
    // For 65,536 flags this is 1024 words, or 8 KB of stack per set.
    RwUInt64 m_Words[(rpCOLLBSPMAXCOUNT + 1) / 64];
};

/* A pending node of a walk. */
struct WalkEntry
{
    RwUInt32 type;  /* RpCollBSPNodeType */
    RwUInt32 index;
    RwV3d start;    /* the line walk's sub-segment */
    RwV3d end;
};

bool Push(WalkEntry *stack, RwInt32 *top, RwUInt32 type, RwUInt32 index, const RwV3d &start, const RwV3d &end)
{
    // A full stack leaves the entries and the top as they were. The walks turn the false result
    // into their own null return.
    if (*top >= rpCOLLBSPTREEMAXDEPTH)
    {
        RWMESSAGE("Collision tree deeper than %d branches: walk stopped", (RwInt32)rpCOLLBSPTREEMAXDEPTH);
        return false;
    }
    stack[(*top)++] = WalkEntry{type, index, start, end};
    return true;
}

/* The point of the line through start with these slopes where coordinate `type` equals value. */
RwV3d PointOnPlane(const RwV3d &start, const RwReal grad[6], RwUInt32 type, RwReal value)
{
    // Slopes come in pairs by axis: 0 and 1 per unit of x, 2 and 3 per unit of y, 4 and 5 per unit
    // of z. For a line from (1,2,3) to (5,10,3), grad[0] is 2 and grad[1] is 0, so the plane x = 3
    // gives d = 2 and the point (3,6,3). The coordinate on the axis is set to the plane's value
    // itself, so it carries no rounding error.
    if (type == 0)
    {
        const RwReal d = value - start.x;
        return RwV3d{value, start.y + d * grad[0], start.z + d * grad[1]};
    }
    if (type == 4)
    {
        const RwReal d = value - start.y;
        return RwV3d{start.x + d * grad[2], value, start.z + d * grad[3]};
    }
    const RwReal d = value - start.z;
    return RwV3d{start.x + d * grad[4], start.y + d * grad[5], value};
}

// A line with no extent along an axis gets zero slopes for it; dividing would give infinities, and
// NaN where the other extent is zero too.
RwReal Reciprocal(RwReal value) { return value == 0.0f ? 0.0f : 1.0f / value; }

} // namespace

/* ---- Blocks ---- */

size_t _rpCollBSPTreeMemGetSize(RwInt32 numLeafNodes)
{
    // A binary tree with n leaves has n - 1 branches, so 4 leaves take the header, 3 branch nodes
    // and 4 leaf nodes. The count has to be at least 1.
    return sizeof(RpCollBSPTree) + static_cast<size_t>(numLeafNodes - 1) * sizeof(RpCollBSPBranchNode) +
           static_cast<size_t>(numLeafNodes) * sizeof(RpCollBSPLeafNode);
}

RpCollBSPTree *_rpCollBSPTreeInit(RpCollBSPTree *tree, RwInt32 numLeafNodes)
{
    RWFUNCTION();
    RWASSERTRET(tree, static_cast<RpCollBSPTree *>(nullptr));
    RWASSERTRET(numLeafNodes > 0, static_cast<RpCollBSPTree *>(nullptr));
    // The block holds the header, then the branches, then the leaves. With a single leaf there are
    // no branches and the leaf directly follows the header.
    auto *branches = reinterpret_cast<RpCollBSPBranchNode *>(tree + 1);
    tree->numLeafNodes = numLeafNodes;
    // The walks recognise a tree that is just one leaf by this null pointer.
    tree->branchNodes = numLeafNodes > 1 ? branches : nullptr;
    tree->leafNodes = reinterpret_cast<RpCollBSPLeafNode *>(branches + (numLeafNodes - 1));
    return tree;
}

RpCollBSPTree *_rpCollBSPTreeCreate(RwInt32 numLeafNodes)
{
    RWFUNCTION();
    RWASSERTRET(numLeafNodes > 0, static_cast<RpCollBSPTree *>(nullptr));
    // The node arrays live in this same allocation, so one RwFree releases the tree. Their
    // contents are not set here; the caller has to fill them.
    auto *tree = static_cast<RpCollBSPTree *>(RwMalloc(_rpCollBSPTreeMemGetSize(numLeafNodes)));
    if (!tree)
        return nullptr;
    return _rpCollBSPTreeInit(tree, numLeafNodes);
}

void _rpCollBSPTreeDestroy(RpCollBSPTree *tree)
{
    RWFUNCTION();
    if (tree)
        RwFree(tree);
}

RpCollBSPTree *_rpCollBSPTreeTranslate(RpCollBSPTree *tree, const RwV3d *offset)
{
    RWFUNCTION();
    RWASSERTRET(tree, static_cast<RpCollBSPTree *>(nullptr));
    RWASSERTRET(offset, static_cast<RpCollBSPTree *>(nullptr));
    for (RwInt32 i = 0; i < tree->numLeafNodes - 1; i++)
    {
        RpCollBSPBranchNode &branch = tree->branchNodes[i];
        // A branch's two values are coordinates on its own axis, so only that component of the
        // offset matters: with offset (10,0,-2), a branch of type 8 with values 5 and 4 gets 3 and
        // 2. Leaves hold polygon numbers, not positions, and stay as they are.
        const RwReal shift = Coord(*offset, branch.type);
        branch.leftValue += shift;
        branch.rightValue += shift;
    }
    return tree;
}

/* ---- Stream form ---- */

RwUInt32 _rpCollBSPTreeStreamGetSize(const RpCollBSPTree *tree)
{
    RWFUNCTION();
    RWASSERTRET(tree, 0u);
    // Three leaves give 2 * 16 + 3 * 4 = 44 bytes. The leaf count is not part of this form, so it
    // has to be stored elsewhere for the reader.
    return static_cast<RwUInt32>(tree->numLeafNodes - 1) * kBranchBytes +
           static_cast<RwUInt32>(tree->numLeafNodes) * kLeafBytes;
}

const RpCollBSPTree *_rpCollBSPTreeStreamWrite(const RpCollBSPTree *tree, RwStream *stream)
{
    RWFUNCTION();
    RWASSERTRET(tree, static_cast<const RpCollBSPTree *>(nullptr));
    RWASSERTRET(stream, static_cast<const RpCollBSPTree *>(nullptr));
    for (RwInt32 i = 0; i < tree->numLeafNodes - 1; i++)
    {
        const RpCollBSPBranchNode &branch = tree->branchNodes[i];
        RwUInt8 bytes[kBranchBytes];
        RwUInt8 *p = bytes;
        // The axis takes the upper 16 bits, the left type bits 8 to 15 and the right type bits 0
        // to 7: axis 4 with types 1 and 2 makes 0x00040102.
        _rwBytesPutUInt32(p, (static_cast<RwUInt32>(branch.type) << 16) |
                                 (static_cast<RwUInt32>(branch.leftType) << 8) | branch.rightType);
        _rwBytesPutUInt32(p, (static_cast<RwUInt32>(branch.leftNode) << 16) | branch.rightNode);
        _rwBytesPutReal(p, branch.leftValue);
        _rwBytesPutReal(p, branch.rightValue);
        // On a failed write the records already sent remain in the stream, so a null result means
        // an incomplete tree there.
        if (!RwStreamWrite(stream, bytes, sizeof(bytes)))
            return nullptr;
    }
    for (RwInt32 i = 0; i < tree->numLeafNodes; i++)
    {
        const RpCollBSPLeafNode &leaf = tree->leafNodes[i];
        RwUInt8 bytes[kLeafBytes];
        RwUInt8 *p = bytes;
        // A run of 12 polygons starting at 300 becomes 0x000C012C.
        _rwBytesPutUInt32(p, (static_cast<RwUInt32>(leaf.numPolygons) << 16) | leaf.firstPolygon);
        if (!RwStreamWrite(stream, bytes, sizeof(bytes)))
            return nullptr;
    }
    return tree;
}

RpCollBSPTree *_rpCollBSPTreeStreamRead(RpCollBSPTree *tree, RwStream *stream)
{
    RWFUNCTION();
    RWASSERTRET(tree, static_cast<RpCollBSPTree *>(nullptr));
    RWASSERTRET(stream, static_cast<RpCollBSPTree *>(nullptr));
    // The tree has to come from the init or create function, because the leaf count decides how
    // much is read and the node pointers have to be in place.
    RWASSERTRET(tree->numLeafNodes > 0, static_cast<RpCollBSPTree *>(nullptr));
    /* Nodes are decoded from batches of whole records. */
    RwUInt8 buffer[kBranchBytes * 256];
    const RwInt32 numBranches = tree->numLeafNodes - 1;
    for (RwInt32 done = 0; done < numBranches;)
    {
        // With 600 branches the batches are 256, 256 and 88.
        const RwInt32 batch = numBranches - done < 256 ? numBranches - done : 256;
        const RwUInt32 bytes = static_cast<RwUInt32>(batch) * kBranchBytes;
        // A short read leaves the tree partly filled. It still belongs to the caller, who has to
        // discard it and not walk it.
        if (RwStreamRead(stream, buffer, bytes) != bytes)
            return nullptr;
        const RwUInt8 *p = buffer;
        for (RwInt32 i = 0; i < batch; i++)
        {
            RpCollBSPBranchNode &branch = tree->branchNodes[done + i];
            const RwUInt32 types = _rwBytesGetUInt32(p);
            const RwUInt32 nodes = _rwBytesGetUInt32(p);
            // The casts cut the fields out of the words in the layout the writer uses. Any bit
            // pattern is accepted here, including child numbers outside the arrays; the validator
            // is what refuses them.
            branch.type = static_cast<RwUInt16>(types >> 16);
            branch.leftType = static_cast<RwUInt8>(types >> 8);
            branch.rightType = static_cast<RwUInt8>(types);
            branch.leftNode = static_cast<RwUInt16>(nodes >> 16);
            branch.rightNode = static_cast<RwUInt16>(nodes);
            branch.leftValue = _rwBytesGetReal(p);
            branch.rightValue = _rwBytesGetReal(p);
        }
        done += batch;
    }
    // The same 4096-byte buffer holds 1024 leaf records.
    const RwInt32 maxLeaves = static_cast<RwInt32>(sizeof(buffer) / kLeafBytes);
    for (RwInt32 done = 0; done < tree->numLeafNodes;)
    {
        const RwInt32 batch = tree->numLeafNodes - done < maxLeaves ? tree->numLeafNodes - done : maxLeaves;
        const RwUInt32 bytes = static_cast<RwUInt32>(batch) * kLeafBytes;
        if (RwStreamRead(stream, buffer, bytes) != bytes)
            return nullptr;
        const RwUInt8 *p = buffer;
        for (RwInt32 i = 0; i < batch; i++)
        {
            const RwUInt32 word = _rwBytesGetUInt32(p);
            tree->leafNodes[done + i].numPolygons = static_cast<RwUInt16>(word >> 16);
            tree->leafNodes[done + i].firstPolygon = static_cast<RwUInt16>(word);
        }
        done += batch;
    }
    return tree;
}

/* Every leaf's run lies inside the map and the runs together cover it exactly once. Runs
 * that follow each other in leaf order (as built trees have them) need no bit set. */
static RwBool LeafRunsCoverTheMap(const RpCollBSPTree *tree, RwInt32 numTriangles)
{
    // Serves two purposes: the start expected for the next leaf if the runs follow one another,
    // and the sum of the run lengths.
    RwInt32 next = 0;
    bool inOrder = true;
    for (RwInt32 i = 0; i < tree->numLeafNodes; i++)
    {
        const RpCollBSPLeafNode &leaf = tree->leafNodes[i];
        // A run may end exactly at the map's end, so only a sum greater than the count is refused.
        if (leaf.firstPolygon + leaf.numPolygons > numTriangles)
        {
            RWMESSAGE("Collision tree refused: leaf %d runs past the map", i);
            return FALSE;
        }
        inOrder = inOrder && leaf.firstPolygon == next;
        next += leaf.numPolygons;
    }
    // Once the total matches, a missing entry is possible only if another is covered twice, so the
    // steps below need to look for duplicates alone.
    if (next != numTriangles)
    {
        RWMESSAGE("Collision tree refused: leaves cover %d entries of %d", next, numTriangles);
        return FALSE;
    }
    // For 8 triangles, runs of 3 from 0 and 5 from 3 move next from 0 to 3 to 8, which already
    // proves an exact cover.
    if (inOrder)
        return TRUE;
    // For 8 triangles, runs of 4 from 0 and 4 from 2 also add up to 8, but entry 2 is claimed
    // twice and the tree is refused.
    BitSet covered;
    for (RwInt32 i = 0; i < tree->numLeafNodes; i++)
        for (RwInt32 k = 0; k < tree->leafNodes[i].numPolygons; k++)
            if (!covered.Claim(static_cast<RwUInt32>(tree->leafNodes[i].firstPolygon + k)))
            {
                RWMESSAGE("Collision tree refused: map entry %d in two leaves", tree->leafNodes[i].firstPolygon + k);
                return FALSE;
            }
    return TRUE;
}

RwBool _rpCollBSPTreeValidate(const RpCollBSPTree *tree, RwInt32 numTriangles)
{
    RWFUNCTION();
    RWASSERTRET(tree, FALSE);
    const RwInt32 numLeaves = tree->numLeafNodes;
    const RwInt32 numBranches = numLeaves - 1;
    // These limits keep each leaf and branch number within the bit sets below, and each map entry
    // within the one used for the runs.
    if (numLeaves < 1 || numLeaves > rpCOLLBSPMAXCOUNT || numTriangles < 1 || numTriangles > rpCOLLBSPMAXCOUNT)
    {
        RWMESSAGE("Collision tree refused: %d leaves over %d triangles", numLeaves, numTriangles);
        return FALSE;
    }
    BitSet leavesSeen;
    BitSet branchesSeen;
    RwInt32 leafCount = 0;
    RwInt32 branchCount = 0;

    /* Depth first from the root with the walks' own stack bound. */
    struct Pending
    {
        RwUInt32 type;
        RwUInt32 index;
        RwInt32 depth; /* branches above this node */
    } stack[rpCOLLBSPTREEMAXDEPTH + 1];
    // A branch is popped with at most one waiting sibling for each branch above it, then adds two
    // children. The deepest branch accepted has 31 above it, which makes 33 entries and explains
    // the extra place in the array.
    RwInt32 top = 0;
    // The root is not claimed: a branch child must have a higher number than its parent, so branch
    // 0 can never be reached again.
    stack[top++] = Pending{numBranches > 0 ? RwUInt32{rpCOLLBSP_BRANCH_NODE} : RwUInt32{rpCOLLBSP_LEAF_NODE}, 0, 0};
    while (top > 0)
    {
        const Pending node = stack[--top];
        if (node.type == rpCOLLBSP_LEAF_NODE)
        {
            // The number was range-checked before it was pushed, and the root leaf 0 exists
            // because there is at least one leaf.
            if (!leavesSeen.Claim(node.index))
            {
                RWMESSAGE("Collision tree refused: leaf %d reached twice", (RwInt32)node.index);
                return FALSE;
            }
            leafCount++;
            continue;
        }
        const RpCollBSPBranchNode &branch = tree->branchNodes[node.index];
        branchCount++;
        // The axis has to be tested because Coord treats any value other than 0 and 4 as z, so a
        // wrong one would go unnoticed in a walk.
        if (node.depth >= rpCOLLBSPTREEMAXDEPTH || (branch.type != 0 && branch.type != 4 && branch.type != 8))
        {
            RWMESSAGE("Collision tree refused: branch %d too deep or of axis %d", (RwInt32)node.index,
                      (RwInt32)branch.type);
            return FALSE;
        }
        const RwUInt32 childTypes[2] = {branch.leftType, branch.rightType};
        const RwUInt32 children[2] = {branch.leftNode, branch.rightNode};
        /* Right pushed first so the left subtree is checked first, as the walks go. */
        for (RwInt32 side = 1; side >= 0; side--)
        {
            const RwUInt32 type = childTypes[side];
            const RwUInt32 child = children[side];
            // A type that is neither leaf nor branch fails both tests. For a branch the range is
            // tested before the claim, so a number outside the array never reaches the bit set.
            const bool leafOk = type == rpCOLLBSP_LEAF_NODE && child < static_cast<RwUInt32>(numLeaves);
            /* A branch child lies after its parent (no cycle) and is claimed once (not shared). */
            const bool branchOk = type == rpCOLLBSP_BRANCH_NODE && child < static_cast<RwUInt32>(numBranches) &&
                                  child > node.index && branchesSeen.Claim(child);
            if (!leafOk && !branchOk)
            {
                RWMESSAGE("Collision tree refused: branch %d has a bad child %d of type %d", (RwInt32)node.index,
                          (RwInt32)child, (RwInt32)type);
                return FALSE;
            }
            stack[top++] = Pending{type, child, node.depth + 1};
        }
    }
    // No node is counted twice, so equal counts mean that each leaf and branch was reached from
    // the root.
    if (leafCount != numLeaves || branchCount != numBranches)
    {
        RWMESSAGE("Collision tree refused: %d of %d leaves and %d of %d branches reached", leafCount, numLeaves,
                  branchCount, numBranches);
        return FALSE;
    }
    return LeafRunsCoverTheMap(tree, numTriangles);
}

/* ---- Walks ---- */

void _rpCollLineSplit(const RwV3d &s, const RwV3d &e, const RwReal grad[6], RwUInt32 axis, RwReal l, RwReal r,
                      RpCollLineSplit *split)
{
    // The left child covers coordinates below l and the right child those from r up. The ranges
    // may overlap (l = 6, r = 4) or leave a gap (l = 4, r = 6). Each flag says whether an end of
    // the segment lies below that plane, and the four flags choose the case.
    const bool sL = IsNegative(Coord(s, axis) - l);
    const bool eL = IsNegative(Coord(e, axis) - l);
    const bool sR = IsNegative(Coord(s, axis) - r);
    const bool eR = IsNegative(Coord(e, axis) - r);
    // Both children start with the whole segment; the cases below move only the ends that a plane
    // cuts off.
    split->firstStart = s;
    split->firstEnd = e;
    split->pushStart = s;
    split->pushEnd = e;
    split->push = TRUE;
    // A segment inside a gap also lands here and goes left, so one child is visited even when
    // neither range contains it.
    if (sR && eR)
    {
        split->firstChild = rpCOLLLINELEFT; /* wholly below the right range */
        split->push = FALSE;
    }
    else if (!sL && !eL)
    {
        split->firstChild = rpCOLLLINERIGHT; /* wholly above the left range */
        split->push = FALSE;
    }
    else if (sL == eL && sR == eR)
    {
        /* In the overlap: both children, the nearer first. */
        split->firstChild = Coord(s, axis) - r < Coord(e, axis) - r ? rpCOLLLINELEFT : rpCOLLLINERIGHT;
    }
    else if (sL != eL && !sR && !eR)
    {
        /* Crosses L inside the right range. */
        const RwV3d p = PointOnPlane(s, grad, axis, l);
        // With l = 6 and r = 2, a segment from 4 to 9 goes left as 4 to 6, then right as a whole.
        // From 9 to 4 it goes right as a whole, then left as 6 to 4.
        if (sL)
        {
            split->firstChild = rpCOLLLINELEFT;
            split->firstEnd = p;
        }
        else
        {
            split->firstChild = rpCOLLLINERIGHT;
            split->pushStart = p;
        }
    }
    else if (sR != eR && sL && eL)
    {
        /* Crosses R inside the left range. */
        const RwV3d q = PointOnPlane(s, grad, axis, r);
        // With l = 6 and r = 2, a segment from 1 to 5 goes left as a whole, then right as 2 to 5.
        // From 5 to 1 it goes right as 5 to 2, then left as a whole.
        if (sR)
        {
            split->firstChild = rpCOLLLINELEFT;
            split->pushStart = q;
        }
        else
        {
            split->firstChild = rpCOLLLINERIGHT;
            split->firstEnd = q;
        }
    }
    else
    {
        /* Crosses both planes. */
        const RwV3d p = PointOnPlane(s, grad, axis, l);
        const RwV3d q = PointOnPlane(s, grad, axis, r);
        // With l = 6 and r = 4, a segment from 1 to 9 goes left as 1 to 6, then right as 4 to 9;
        // from 9 to 1 it goes right as 9 to 4, then left as 6 to 1. If the planes leave a gap
        // instead, the stretch between them is dropped.
        split->firstChild = sL ? rpCOLLLINELEFT : rpCOLLLINERIGHT;
        split->firstEnd = sL ? p : q;
        split->pushStart = sL ? q : p;
    }
}

void _rpCollBSPTreeLineGradients(const RwLine *line, RwReal grad[6])
{
    RWFUNCTION();
    RWASSERTRET(line);
    RWASSERTRET(grad);
    // Each sub-segment lies on the same line, so one set of slopes serves a whole walk, provided
    // it was made from the line given to that walk. From (0,0,0) to (2,4,0), rx is 0.5 and ry is
    // 0.25, so grad[0] is 2, grad[2] is 0.5, and both z slopes are 0.
    const RwV3d d{line->end.x - line->start.x, line->end.y - line->start.y, line->end.z - line->start.z};
    const RwReal rx = Reciprocal(d.x);
    const RwReal ry = Reciprocal(d.y);
    const RwReal rz = Reciprocal(d.z);
    grad[0] = d.y * rx;
    grad[1] = d.z * rx;
    grad[2] = d.x * ry;
    grad[3] = d.z * ry;
    grad[4] = d.x * rz;
    grad[5] = d.y * rz;
}

RpCollBSPTree *_rpCollBSPTreeForAllBoxLeafNodeIntersections(RpCollBSPTree *tree, const RwBBox *box,
                                                             RpCollBSPLeafCallBack callBack, void *data)
{
    RWFUNCTION();
    RWASSERTRET(tree, static_cast<RpCollBSPTree *>(nullptr));
    RWASSERTRET(box, static_cast<RpCollBSPTree *>(nullptr));
    RWASSERTRET(callBack, static_cast<RpCollBSPTree *>(nullptr));
    WalkEntry stack[rpCOLLBSPTREEMAXDEPTH];
    RwInt32 top = 0;
    // The root is node 0 of whichever array applies.
    RwUInt32 type = tree->branchNodes ? rpCOLLBSP_BRANCH_NODE : rpCOLLBSP_LEAF_NODE;
    RwUInt32 index = 0;
    for (;;)
    {
        if (type == rpCOLLBSP_LEAF_NODE)
        {
            const RpCollBSPLeafNode &leaf = tree->leafNodes[index];
            // The callback gets the polygon count first and the first polygon second. Returning
            // zero ends the walk at once, with the waiting nodes unvisited.
            if (!callBack(leaf.numPolygons, leaf.firstPolygon, data))
                return nullptr;
            if (top == 0)
                return tree;
            top--;
            type = stack[top].type;
            index = stack[top].index;
            continue;
        }
        const RpCollBSPBranchNode &branch = tree->branchNodes[index];
        // With left value 6 and right value 4, a box from 1 to 3 goes left only, 5 to 7 goes both
        // ways and 7 to 9 goes right only. A box inside a gap goes right untested, so a leaf
        // reported here need not touch the box.
        if (Coord(box->inf, branch.type) < branch.leftValue)
        {
            // The box corners only fill the entry's segment fields; this walk does not read them
            // back.
            if (Coord(box->sup, branch.type) >= branch.rightValue &&
                !Push(stack, &top, branch.rightType, branch.rightNode, box->inf, box->sup))
                return nullptr;
            type = branch.leftType;
            index = branch.leftNode;
        }
        else
        {
            type = branch.rightType;
            index = branch.rightNode;
        }
    }
}

RpCollBSPTree *_rpCollBSPTreeForAllLineLeafNodeIntersections(RpCollBSPTree *tree, const RwLine *line,
                                                              const RwReal grad[6], RpCollBSPLeafCallBack callBack,
                                                              void *data)
{
    RWFUNCTION();
    RWASSERTRET(tree, static_cast<RpCollBSPTree *>(nullptr));
    RWASSERTRET(line, static_cast<RpCollBSPTree *>(nullptr));
    RWASSERTRET(grad, static_cast<RpCollBSPTree *>(nullptr));
    RWASSERTRET(callBack, static_cast<RpCollBSPTree *>(nullptr));
    WalkEntry stack[rpCOLLBSPTREEMAXDEPTH];
    RwInt32 top = 0;
    RwUInt32 type = tree->branchNodes ? rpCOLLBSP_BRANCH_NODE : rpCOLLBSP_LEAF_NODE;
    RwUInt32 index = 0;
    // The part of the line that concerns the current node. It shrinks on the way down and is
    // restored from the stack with each popped node.
    RwV3d s = line->start;
    RwV3d e = line->end;
    for (;;)
    {
        if (type == rpCOLLBSP_LEAF_NODE)
        {
            const RpCollBSPLeafNode &leaf = tree->leafNodes[index];
            if (!callBack(leaf.numPolygons, leaf.firstPolygon, data))
                return nullptr;
            if (top == 0)
                return tree;
            top--;
            type = stack[top].type;
            index = stack[top].index;
            s = stack[top].start;
            e = stack[top].end;
            continue;
        }
        const RpCollBSPBranchNode &branch = tree->branchNodes[index];
        RpCollLineSplit split;
        _rpCollLineSplit(s, e, grad, branch.type, branch.leftValue, branch.rightValue, &split);
        if (split.push)
        {
            // The child not entered now is the one that waits, with its own part of the segment.
            const bool pushRight = split.firstChild == rpCOLLLINELEFT;
            if (!Push(stack, &top, pushRight ? branch.rightType : branch.leftType,
                      pushRight ? branch.rightNode : branch.leftNode, split.pushStart, split.pushEnd))
                return nullptr;
        }
        const bool left = split.firstChild == rpCOLLLINELEFT;
        type = left ? branch.leftType : branch.rightType;
        index = left ? branch.leftNode : branch.rightNode;
        // The segment is replaced only after the split and the push have used the old one.
        s = split.firstStart;
        e = split.firstEnd;
    }
}
