/* The world's sector tree walked by line (the collision tree's line walk,
 * nearer child first, the line cut at each plane it crosses), by box (left
 * when the box starts below the left side's end, and right too when it
 * reaches the right side's start) and by sphere (each node skipped when the
 * sphere misses the box the planes above it leave). */
#include "ctworldwalk.h"

namespace
{

// A plane's type is the byte offset of its axis in RwV3d: 0 for x, 4 for y and 8 for z. Any other
// value reads z.
RwReal Coord(const RwV3d &v, RwInt32 type) { return type == 0 ? v.x : (type == 4 ? v.y : v.z); }

// Gives a reference, so that the sphere walk can overwrite one side of a box.
RwReal &Coord(RwV3d &v, RwInt32 type) { return type == 0 ? v.x : (type == 4 ? v.y : v.z); }

// A subtree still to be visited, with the part of the query that applies to it. The box walk needs
// no such part and leaves start and end zero.
struct Pending
{
    const RpSector *node;
    RwV3d start; /* line walk: the sub-segment; sphere walk: the box's inf and sup */
    RwV3d end;
};

// Last in, first out and of fixed size, so a walk allocates nothing. Push fails when it is full,
// which the walks turn into rpCOLLWALKERROR; Pop fails when it is empty, which means the walk is
// done.
class Stack
{
  public:
    bool Push(const RpSector *node, const RwV3d &start, const RwV3d &end)
    {
        if (m_Top >= rpCOLLWORLDWALKSTACK)
        {
            RWMESSAGE("World sector tree deeper than %d planes: collision walk stopped",
                      (RwInt32)rpCOLLWORLDWALKSTACK);
            return false;
        }
        m_Entries[m_Top++] = Pending{node, start, end};
        return true;
    }
    bool Pop(Pending *entry)
    {
        if (m_Top == 0)
            return false;
        *entry = m_Entries[--m_Top];
        return true;
    }

  private:
    Pending m_Entries[rpCOLLWORLDWALKSTACK];
    RwInt32 m_Top = 0;
};

// Valid only for a node whose type is negative, which marks a sector. The const is dropped because
// visitors take a mutable sector.
RpWorldSector *AsSector(const RpSector *node)
{
    return reinterpret_cast<RpWorldSector *>(const_cast<RpSector *>(node));
}

// Valid only for a node whose type is not negative; the type is then the plane's axis.
const RpPlaneSector *AsPlane(const RpSector *node) { return reinterpret_cast<const RpPlaneSector *>(node); }

} // namespace

// Squared distance from the point to the nearest part of the box, 0 inside it or on its surface.
// For a box from 0 to 10 on each axis and the point (13,-4,5), the sum is 9 + 16 + 0 = 25.
RwReal _rpCollBoxDistance2(const RwBBox *box, const RwV3d *point)
{
    RwReal total = 0.0f;
    for (RwInt32 type = 0; type <= 8; type += 4)
    {
        const RwReal c = Coord(*point, type);
        RwReal d = 0.0f;
        if (c < Coord(box->inf, type))
            d = Coord(box->inf, type) - c;
        else if (c > Coord(box->sup, type))
            d = c - Coord(box->sup, type);
        total += d * d;
    }
    return total;
}

// grad must have been computed from this same line, since each cut uses it to find the other two
// coordinates at the plane.
RpCollWalkResult _rpCollWorldLineWalk(const RpWorld *world, const RwLine *line, const RwReal grad[6],
                                      RpCollSectorVisit visit, void *data)
{
    Stack stack;
    Pending at{world->rootSector, line->start, line->end};
    for (;;)
    {
        if (at.node->type < 0)
        {
            // The visitor gets only the piece of the line that belongs to this sector.
            const RwLine sub{at.start, at.end};
            if (!visit(AsSector(at.node), &sub, data))
                return rpCOLLWALKSTOPPED;
            if (!stack.Pop(&at))
                return rpCOLLWALKDONE;
            continue;
        }
        const RpPlaneSector *plane = AsPlane(at.node);
        RpCollLineSplit split;
        _rpCollLineSplit(at.start, at.end, grad, static_cast<RwUInt32>(plane->type), plane->leftValue,
                         plane->rightValue, &split);
        const bool left = split.firstChild == rpCOLLLINELEFT;
        // The farther child is stacked with its own piece before the nearer one is entered, so it
        // is popped only after the nearer subtree is finished. That is what keeps the sectors in
        // line order.
        if (split.push && !stack.Push(left ? plane->rightSubTree : plane->leftSubTree, split.pushStart, split.pushEnd))
            return rpCOLLWALKERROR;
        at = Pending{left ? plane->leftSubTree : plane->rightSubTree, split.firstStart, split.firstEnd};
    }
}

RpCollWalkResult _rpCollWorldBoxWalk(const RpWorld *world, const RwBBox *box, RpCollSectorVisit visit, void *data)
{
    Stack stack;
    Pending at{world->rootSector, {}, {}};
    for (;;)
    {
        if (at.node->type < 0)
        {
            if (!visit(AsSector(at.node), nullptr, data))
                return rpCOLLWALKSTOPPED;
            if (!stack.Pop(&at))
                return rpCOLLWALKDONE;
            continue;
        }
        const RpPlaneSector *plane = AsPlane(at.node);
        // With leftValue 10 and rightValue 8, a box spanning 7 to 9 visits both sides, one
        // spanning 2 to 5 only the left, and one spanning 12 to 15 only the right.
        if (Coord(box->inf, plane->type) < plane->leftValue)
        {
            if (Coord(box->sup, plane->type) >= plane->rightValue && !stack.Push(plane->rightSubTree, {}, {}))
                return rpCOLLWALKERROR;
            at.node = plane->leftSubTree;
        }
        else
        {
            at.node = plane->rightSubTree;
        }
    }
}

RpCollWalkResult _rpCollWorldSphereWalk(const RpWorld *world, const RwSphere *sphere, RpCollSectorVisit visit,
                                        void *data)
{
    // The radius is squared next, which would hide a negative sign.
    RWASSERT(sphere->radius >= 0.0f);
    const RwReal radius2 = sphere->radius * sphere->radius;
    Stack stack;
    const RwBBox *worldBox = RpWorldGetBBox(world);
    // Starts from the world's whole box; each plane then narrows it for its children.
    Pending at{world->rootSector, worldBox->inf, worldBox->sup};
    for (;;)
    {
        // RwBBox lists sup before inf, so end comes first.
        const RwBBox box{at.end, at.start};
        // Tested when a node is taken up, not when it is stacked, so both children can be queued
        // without a check. Touching counts as a hit.
        if (_rpCollBoxDistance2(&box, &sphere->center) <= radius2)
        {
            if (at.node->type < 0)
            {
                if (!visit(AsSector(at.node), nullptr, data))
                    return rpCOLLWALKSTOPPED;
            }
            else
            {
                const RpPlaneSector *plane = AsPlane(at.node);
                RwV3d rightInf = at.start;
                Coord(rightInf, plane->type) = plane->rightValue;
                // Must come before at.end is cut below, because the right child keeps the parent's
                // upper corner. For a parent spanning 0 to 100 with leftValue 60 and rightValue
                // 40, the right child gets 40 to 100 and the left 0 to 60.
                if (!stack.Push(plane->rightSubTree, rightInf, at.end))
                    return rpCOLLWALKERROR;
                Coord(at.end, plane->type) = plane->leftValue;
                at.node = plane->leftSubTree;
                continue;
            }
        }
        // Reached after a visited sector as well as after a node the sphere misses, whose whole
        // subtree is thereby skipped.
        if (!stack.Pop(&at))
            return rpCOLLWALKDONE;
    }
}
