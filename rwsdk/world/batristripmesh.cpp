/* Strip meshes: the polygon and edge graph of one material's triangles, quick
 * stripping, improvement by tunnelling, and the default strip cost.
 *
 * Edges here join any two polygons sharing exactly two vertices, whatever
 * their winding (the output puts the winding right). Every edge is registered
 * under its smaller vertex, so building the mesh only looks at the edges
 * already met at that vertex.
 *
 * A tunnel is an alternating path from a strip end: a non-strip edge, a strip
 * edge, a non-strip edge, ...; flipping its edges keeps every polygon at two
 * strip edges or fewer. Tunnels are searched depth first up to a growing
 * length, priced by a cost callback before and after the flip, and applied
 * when cheaper. Pricing tags the polygons it visits with a fresh id; the tags
 * are cleared when tunnelling starts, so ids left by earlier walks can never
 * pass for the current one. Strip walks are bounded by the polygon count, so
 * strips a callback closed into a ring cannot hold a walk forever. */
#include <cmath>

#include "batristrip.h"
#include "rpworldpriv.h"

namespace
{

// Id for the next tunnel pricing. It outlives each call and skips 0 when it wraps, because a
// testID of 0 means that nothing has visited the polygon.
RwUInt32 nextTestID = 1;

RpTriStripPolygon *EndPolygon(RwLLLink *link) { return rwLLLinkGetData(link, RpTriStripPolygon, inEndLink); }
RpTriStripPolygon *ListPolygon(RwLLLink *link) { return rwLLLinkGetData(link, RpTriStripPolygon, inPolygonLink); }
RpTriStripPolygon *BinPolygon(RwLLLink *link) { return rwLLLinkGetData(link, RpTriStripPolygon, binLink); }

// Null across a border edge. The polygon has to be one of the edge's two, as anything else
// silently yields poly1.
RpTriStripPolygon *OtherPolygon(const RpTriStripEdge *edge, const RpTriStripPolygon *polygon)
{
    return edge->poly1 == polygon ? edge->poly2 : edge->poly1;
}

// Accepts null so that the far side of a border edge can be passed straight in. During quick
// stripping, being in a bin means that no strip has taken the polygon yet.
bool InBin(const RpTriStripPolygon *polygon) { return polygon && rwLLLinkAttached(&polygon->binLink); }

// Clearing the link after removal is what lets rwLLLinkAttached serve as the membership test for
// bins and for polygonEndList. It also makes a second call harmless.
void Unlink(RwLLLink *link)
{
    if (rwLLLinkAttached(link))
    {
        rwLinkListRemoveLLLink(link);
        rwLLLinkInitialize(link);
    }
}

bool HasVertex(const RpTriStripPolygon *polygon, RwUInt16 v)
{
    return polygon->vertIndex[0] == v || polygon->vertIndex[1] == v || polygon->vertIndex[2] == v;
}

// For two triangles with three distinct vertices each, 2 means they are neighbours and 3 means
// they use the same vertices, perhaps in another order.
RwUInt32 SharedVertices(const RpTriStripPolygon *polygon, const RwUInt16 *verts)
{
    RwUInt32 shared = 0;
    for (int k = 0; k < 3; k++)
        shared += HasVertex(polygon, verts[k]) ? 1 : 0;
    return shared;
}

/* Whether a vertex of a is also a vertex of b, c and d. */
bool SharedVertex4(const RpTriStripPolygon *a, const RpTriStripPolygon *b, const RpTriStripPolygon *c,
                   const RpTriStripPolygon *d)
{
    // Four consecutive polygons with a common vertex turn round it like a fan: (0,1,2), (0,2,3),
    // (0,3,4), (0,4,5) all hold 0. A zigzag such as (0,1,2), (1,2,3), (2,3,4), (3,4,5) has no such
    // vertex.
    for (RwUInt16 v : a->vertIndex)
    {
        if (HasVertex(b, v) && HasVertex(c, v) && HasVertex(d, v))
            return true;
    }
    return false;
}

/* --- Walks of quick stripping --- */

RpTriStripEdge *EdgeFindNext(RpTriStripEdge *edge, RpTriStripPolygon *polygon, RwUInt16 pivot, RwUInt32 testID)
{
    RWASSERTRETM(3 == polygon->numEdges, "3 == polygon->numEdges", nullptr);
    // The first pass only takes the edge opposite the pivot, which continues the zigzag. The
    // second also accepts an edge through the pivot, which turns round it, so a turn happens only
    // when the zigzag is blocked. Entered by edge 1-2 with pivot 1, triangle (1,2,3) tries 2-3
    // first and then 1-3.
    for (int pass = 0; pass < 2; pass++)
    {
        for (RpTriStripEdge *next : polygon->edges)
        {
            if (next == edge || (pass == 0 && (next->vert1 == pivot || next->vert2 == pivot)))
                continue;
            const RpTriStripPolygon *other = OtherPolygon(next, polygon);
            // Neighbours that carry the caller's id or have left the bins are passed over.
            // QuickWalk gives its own id, while QuickStrip gives 0, the tag it puts on polygons it
            // has just taken.
            if (other && other->testID != testID && InBin(other))
                return next;
        }
    }
    return nullptr;
}

// The new pivot is the vertex shared by the edge just crossed and the next one. Both are edges of
// one triangle, so they do share one: crossing 1-2 and then 2-3 moves the pivot to 2.
RwUInt16 NextPivot(const RpTriStripEdge *edge, const RpTriStripEdge *next)
{
    if (edge->vert1 == next->vert1 || edge->vert1 == next->vert2)
        return edge->vert1;
    RWASSERTM(edge->vert2 == next->vert1 || edge->vert2 == next->vert2,
              "edge->vert2 == next->vert1 || edge->vert2 == next->vert2");
    return edge->vert2;
}

RwUInt32 AdjCount(const RpTriStripPolygon *polygon)
{
    RwUInt32 count = 0;
    for (const RpTriStripEdge *edge : polygon->edges)
        count += InBin(OtherPolygon(edge, polygon)) ? 1 : 0;
    return count;
}

// The bin number is the count of free neighbours, from 0 to 3. Unlinking first keeps a polygon in
// one bin at a time, and works for a polygon that is in none.
void Rebin(RwLinkList *bins, RpTriStripPolygon *polygon, RwUInt32 count)
{
    Unlink(&polygon->binLink);
    rwLinkListAddLLLink(&bins[count > 3 ? 3 : count], &polygon->binLink);
}

// Measures a trial strip from p without marking an edge; only tags change. Values 0 to 2 of k
// leave through edge k with vert1 as pivot, and 3 to 5 through the same edges with vert2, so k = 4
// means edge 1 and vert2. The length counts p itself, hence 1 when that neighbour is not free.
RwUInt32 QuickWalk(RpTriStripPolygon *p, int k, RwUInt32 &counter)
{
    RpTriStripEdge *edge = p->edges[k % 3];
    RwUInt16 pivot = k < 3 ? edge->vert1 : edge->vert2;
    RpTriStripPolygon *cur = OtherPolygon(edge, p);
    if (!InBin(cur))
        return 1;
    if (++counter == 0)
        counter = 1;
    const RwUInt32 id = counter;
    // Tagging p keeps the walk from running back into its own start.
    p->testID = id;
    RwUInt32 length = 1;
    while (cur->testID != id)
    {
        cur->testID = id;
        length++;
        RpTriStripEdge *next = EdgeFindNext(edge, cur, pivot, id);
        if (!next)
            break;
        pivot = NextPivot(edge, next);
        edge = next;
        cur = OtherPolygon(edge, cur);
    }
    return length;
}

// Requires both polygons to have room for another strip edge, since a polygon in the middle of a
// strip has exactly two.
void SetStripEdge(RpTriStripEdge *edge)
{
    RWASSERTM(!edge->strip, "!edge->strip");
    RWASSERTM(_rpTriStripPolygonNumStripEdges(edge->poly1) < 2 &&
                  (!edge->poly2 || _rpTriStripPolygonNumStripEdges(edge->poly2) < 2),
              "numStripEdges < 2");
    edge->strip = 1;
}

/* Strips from p along its best walk; every polygon of the new strip leaves its bin. */
void QuickStrip(RpTriStripMesh *mesh, RpTriStripPolygon *p, int best)
{
    // Repeats the choices of QuickWalk for the same k. The polygons of that walk still have
    // non-zero tags and are in bins, and each one taken is set to 0 and unbinned, so it is
    // rejected just as the walk rejected its own id.
    RpTriStripEdge *edge = p->edges[best % 3];
    RwUInt16 pivot = best < 3 ? edge->vert1 : edge->vert2;
    RpTriStripPolygon *next = OtherPolygon(edge, p);
    RwUInt32 steps = 0;
    while (next && next->testID != 0 && InBin(next) && steps++ <= mesh->numPolygons)
    {
        SetStripEdge(edge);
        next->testID = 0;
        Unlink(&next->binLink);
        RpTriStripEdge *following = EdgeFindNext(edge, next, pivot, 0);
        if (!following)
            break;
        pivot = NextPivot(edge, following);
        RWASSERTM(rwLLLinkAttached(&next->inEndLink), "rwLLLinkAttached(&test->inEndLink)");
        // The following edge passed the same tests as the loop condition, so it will become this
        // polygon's second strip edge. The last polygon of the strip never gets here and, like p,
        // stays in polygonEndList.
        Unlink(&next->inEndLink);
        edge = following;
        next = OtherPolygon(edge, next);
    }
}

} // namespace

RpTriStripPolygon *RpTriStripPolygonFollowStrip(RpTriStripPolygon *curr, RpTriStripPolygon *prev)
{
    RWAPIFUNCTION();
    RWASSERTRETM(curr, "curr", nullptr);
    // With prev null, border edges drop out because their poly2 equals prev, and a polygon inside
    // a strip yields the first of its two directions in edge order. A whole strip is therefore
    // only walked when starting from one of its ends.
    for (RpTriStripEdge *edge : curr->edges)
    {
        if (edge->strip && edge->poly1 != prev && edge->poly2 != prev)
            return OtherPolygon(edge, curr);
    }
    return nullptr;
}

RwUInt32 _rpTriStripPolygonNumStripEdges(const RpTriStripPolygon *polygon)
{
    RwUInt32 count = 0;
    for (const RpTriStripEdge *edge : polygon->edges)
        count += edge->strip ? 1 : 0;
    RWASSERTM(count < 3, "numStripEdges < 3");
    return count;
}

RpTriStripMesh *_rpTriStripMeshCreate(const RpBuildMeshTriangle *const *triangles, RwUInt32 numTriangles)
{
    RWFUNCTION();
    RWASSERTRETM(triangles, "triangles", nullptr);
    RWASSERTRETM(numTriangles, "numTriangles", nullptr);
    // Wider than the 16-bit indices, so that a highest vertex of 0xFFFF neither overflows the
    // table size nor keeps the clearing loop from ending.
    RwUInt32 highest = 0;
    for (RwUInt32 t = 0; t < numTriangles; t++)
        for (RwUInt16 v : triangles[t]->vertIndex)
            highest = v > highest ? v : highest;

    // Room for the worst case, in which no two triangles share an edge. Two triangles with a
    // common edge reserve six edges and use five.
    const size_t bytes = sizeof(RpTriStripMesh) + sizeof(RpTriStripPolygon) * static_cast<size_t>(numTriangles) +
                         sizeof(RpTriStripEdge) * 3 * static_cast<size_t>(numTriangles);
    auto *mesh = static_cast<RpTriStripMesh *>(RwMalloc(bytes));
    /* Per vertex, the edges registered under it, newest first (chained by edge number). */
    auto *vertHead = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * (static_cast<size_t>(highest) + 1)));
    auto *nextAtVertex = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * 3 * static_cast<size_t>(numTriangles)));
    if (!mesh || !vertHead || !nextAtVertex)
    {
        void *blocks[] = {mesh, vertHead, nextAtVertex};
        for (void *block : blocks)
            if (block)
                RwFree(block);
        return nullptr;
    }
    constexpr RwUInt32 kNone = 0xFFFFFFFFu;
    for (RwUInt32 v = 0; v <= highest; v++)
        vertHead[v] = kNone;
    mesh->numPolygons = numTriangles;
    rwLinkListInitialize(&mesh->polygonEndList);
    rwLinkListInitialize(&mesh->polygonList);
    rwLinkListInitialize(&mesh->edgeList);
    auto *polygons = reinterpret_cast<RpTriStripPolygon *>(mesh + 1);
    auto *edges = reinterpret_cast<RpTriStripEdge *>(polygons + numTriangles);
    RwUInt32 numPolys = 0, numEdges = 0;
    for (RwUInt32 t = 0; t < numTriangles; t++)
    {
        const RwUInt16 *v = triangles[t]->vertIndex;
        // A repeated vertex would give an edge from a vertex to itself and upset the shared-vertex
        // counts. The triangle still counts in numPolygons, which is thus an upper bound for
        // walks.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            continue;
        RpTriStripPolygon *polygon = &polygons[numPolys++];
        polygon->numEdges = 3;
        polygon->testID = 0;
        for (int k = 0; k < 3; k++)
            polygon->vertIndex[k] = v[k];
        rwLLLinkInitialize(&polygon->binLink);
        // Without strip edges yet, each polygon is a strip of its own and so belongs in the end
        // list.
        rwLinkListAddLLLink(&mesh->polygonEndList, &polygon->inEndLink);
        rwLinkListAddLLLink(&mesh->polygonList, &polygon->inPolygonLink);
        for (int k = 0; k < 3; k++)
        {
            // Ordering the two vertices lets neighbours meet whichever way they run along the
            // edge: (0,1,2) has 1-2 and (2,1,3) has 2-1, and both look under vertex 1.
            const RwUInt16 a = v[k], b = v[(k + 1) % 3];
            const RwUInt16 low = a < b ? a : b, high = a < b ? b : a;
            RpTriStripEdge *found = nullptr;
            for (RwUInt32 e = vertHead[low]; e != kNone; e = nextAtVertex[e])
            {
                RpTriStripEdge *edge = &edges[e];
                // An edge holds two polygons at most, so a third triangle on the same vertex pair
                // starts a new edge that a fourth may complete. Requiring exactly two shared
                // vertices keeps triangles with the same three vertices from becoming neighbours.
                if (edge->vert2 == high && !edge->poly2 && SharedVertices(edge->poly1, v) == 2)
                {
                    found = edge;
                    break;
                }
            }
            if (found)
                found->poly2 = polygon;
            else
            {
                found = &edges[numEdges];
                found->poly1 = polygon;
                found->poly2 = nullptr;
                found->vert1 = low;
                found->vert2 = high;
                found->strip = 0;
                rwLinkListAddLLLink(&mesh->edgeList, &found->inEdgeLink);
                nextAtVertex[numEdges] = vertHead[low];
                vertHead[low] = numEdges++;
            }
            polygon->edges[k] = found;
        }
    }
    RwFree(vertHead);
    RwFree(nextAtVertex);
    return mesh;
}

void _rpTriStripMeshDestroy(RpTriStripMesh *mesh)
{
    // Polygons, edges and list heads all lie in the one block, so a single free is enough, and
    // every pointer into the mesh dies with it.
    if (mesh)
        RwFree(mesh);
}

RpTriStripMesh *RpTriStripMeshQuick(RpTriStripMesh *mesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(mesh, "mesh", nullptr);
    // These list heads live on the stack. The main loop ends only when all four are empty, so no
    // binLink is left pointing at them.
    RwLinkList bins[4];
    for (RwLinkList &bin : bins)
        rwLinkListInitialize(&bin);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&mesh->polygonList);
         link != rwLinkListGetTerminator(&mesh->polygonList); link = rwLLLinkGetNext(link))
    {
        RpTriStripPolygon *polygon = ListPolygon(link);
        RwUInt32 count = 0;
        for (const RpTriStripEdge *edge : polygon->edges)
            count += OtherPolygon(edge, polygon) ? 1 : 0;
        rwLLLinkInitialize(&polygon->binLink);
        Rebin(bins, polygon, count);
    }

    RwUInt32 counter = 0;
    for (;;)
    {
        RwLinkList *bin = nullptr;
        // Lowest bin first: a polygon with few free neighbours is the most easily stranded as a
        // strip of one, so it gets to start a strip while it still can.
        for (RwLinkList &candidate : bins)
        {
            if (!rwLinkListEmpty(&candidate))
            {
                bin = &candidate;
                break;
            }
        }
        if (!bin)
            break;
        RpTriStripPolygon *p = BinPolygon(rwLinkListGetFirstLLLink(bin));
        int best = 0;
        RwUInt32 bestLength = 0;
        for (int k = 0; k < 6; k++)
        {
            const RwUInt32 length = QuickWalk(p, k, counter);
            // The strict test keeps the first of equally long walks. When every walk has length 1,
            // best stays 0, QuickStrip marks nothing and p becomes a strip by itself.
            if (length > bestLength)
            {
                bestLength = length;
                best = k;
            }
        }
        // Has to come before QuickStrip, so that the new strip cannot return to p. It also takes
        // at least one polygon out of the bins each round, which ends the loop.
        Unlink(&p->binLink);
        QuickStrip(mesh, p, best);

        /* Re-bin the neighbours of the new strip, walking it from its far end back to p. */
        RpTriStripPolygon *prev = nullptr, *cur = p, *next = nullptr;
        RWASSERTM(_rpTriStripPolygonNumStripEdges(p) < 2, "numStripEdges < 2");
        RwUInt32 steps = 0;
        while ((next = RpTriStripPolygonFollowStrip(cur, prev)) != nullptr && steps++ <= mesh->numPolygons)
        {
            prev = cur;
            cur = next;
        }
        RpTriStripPolygon *back = prev;
        steps = 0;
        for (;;)
        {
            for (const RpTriStripEdge *edge : cur->edges)
            {
                RpTriStripPolygon *neighbour = OtherPolygon(edge, cur);
                // Only neighbours that are still free move. The strip's polygons have already left
                // their bins, so AdjCount no longer counts them.
                if (InBin(neighbour))
                    Rebin(bins, neighbour, AdjCount(neighbour));
            }
            if (cur == p || !back || steps++ > mesh->numPolygons)
                break;
            // Read before cur changes, since cur is the polygon to come away from. At p it gives
            // null, and the next round handles p and stops.
            RpTriStripPolygon *ahead = RpTriStripPolygonFollowStrip(back, cur);
            cur = back;
            back = ahead;
        }
    }
    return mesh;
}

/* --- Tunnelling --- */

namespace
{

// The path being tried: edges[i] joins polygons[i] and polygons[i + 1], so length edges go with
// length + 1 polygons. Before a flip, the edges with even i are non-strip edges and those with odd
// i are strip edges.
struct Tunnel
{
    RwUInt32 length;
    RwUInt32 maxLength;
    RpTriStripEdge **edges;          // lengthLimit of them
    RpTriStripPolygon **polygons;    // lengthLimit + 1
};

struct StackEntry
{
    RpTriStripEdge *edge;
    RpTriStripPolygon *polygon;
    // Tunnel length once this entry's edge is added; it also tells where in the path the entry
    // goes.
    RwUInt32 depth;
};

// Its own inverse: a second call restores the strips, which TunnelValid relies on to try a flip
// and take it back.
void TunnelEdges(Tunnel &tunnel)
{
    for (RwUInt32 i = 0; i < tunnel.length; i++)
        tunnel.edges[i]->strip ^= 1;
}

/* The end of polygon's strip reached by following it with no previous polygon. */
RpTriStripPolygon *StripEnd(RpTriStripPolygon *polygon, RwUInt32 limit)
{
    RpTriStripPolygon *prev = nullptr;
    for (RwUInt32 steps = 0; steps <= limit; steps++)
    {
        RpTriStripPolygon *next = RpTriStripPolygonFollowStrip(polygon, prev);
        if (!next)
            break;
        prev = polygon;
        polygon = next;
    }
    return polygon;
}

RwUInt32 TunnelCost(const RpTriStripMesh *mesh, Tunnel &tunnel, const RpTriStripTunnelData *data)
{
    // Sums the cost of each strip that the tunnel touches. The callback must tag the polygons it
    // prices with id; that is how a strip holding several tunnel polygons is counted once.
    const RwUInt32 id = nextTestID;
    RwUInt32 cost = 0;
    for (RwUInt32 i = 0; i <= tunnel.length; i++)
    {
        if (tunnel.polygons[i]->testID != id)
            cost += data->costCB(StripEnd(tunnel.polygons[i], mesh->numPolygons), id, data->costData);
    }
    if (++nextTestID == 0)
        nextTestID = 1;
    return cost;
}

/* Whether following the strip from polygons[i + 1] away from polygons[i] comes back to it. */
bool TunnelMakesRing(const RpTriStripMesh *mesh, Tunnel &tunnel)
{
    // Expects the tunnel to be flipped already. Only edges with even i have just become strip
    // edges, and a new ring must pass through one of them, so the others need no check.
    for (RwUInt32 i = 0; i < tunnel.length; i += 2)
    {
        RpTriStripPolygon *prev = tunnel.polygons[i];
        RpTriStripPolygon *cur = tunnel.polygons[i + 1];
        for (RwUInt32 steps = 0; cur && steps <= mesh->numPolygons; steps++)
        {
            RpTriStripPolygon *next = RpTriStripPolygonFollowStrip(cur, prev);
            if (next == tunnel.polygons[i])
                return true;
            prev = cur;
            cur = next;
        }
    }
    return false;
}

bool TunnelValid(const RpTriStripMesh *mesh, Tunnel &tunnel, const RpTriStripTunnelData *data)
{
    // An odd tunnel ends by adding a strip edge to its last polygon, which must therefore have
    // fewer than two. An even one ends by removing a strip edge, so its last polygon needs no such
    // room.
    if ((tunnel.length & 1) && !rwLLLinkAttached(&tunnel.polygons[tunnel.length]->inEndLink))
        return false;
    TunnelEdges(tunnel);
    if (TunnelMakesRing(mesh, tunnel))
    {
        TunnelEdges(tunnel);
        return false;
    }
    // One edge simply joins two strip ends into a longer strip, which is accepted without asking
    // for a price.
    if (tunnel.length == 1)
    {
        TunnelEdges(tunnel);
        return true;
    }
    const RwUInt32 flipped = TunnelCost(mesh, tunnel, data);
    TunnelEdges(tunnel);
    const RwUInt32 restored = TunnelCost(mesh, tunnel, data);
    // The edges are back as they were on every return; ComplementTunnel does the real flip. An
    // equal cost is refused, since the reverse flip could then qualify as well and undo it.
    return flipped < restored;
}

bool InTunnel(const Tunnel &tunnel, const RpTriStripPolygon *polygon)
{
    for (RwUInt32 i = 0; i <= tunnel.length; i++)
    {
        if (tunnel.polygons[i] == polygon)
            return true;
    }
    return false;
}

bool TunnelFind(const RpTriStripMesh *mesh, Tunnel &tunnel, StackEntry *stack, RwUInt32 stackRoom,
                RpTriStripPolygon *end, const RpTriStripTunnelData *data)
{
    // Depth-first search with its own stack. On success the tunnel holds the path found, with its
    // edges not yet flipped, ready for ComplementTunnel.
    RwUInt32 top = 0;
    tunnel.polygons[0] = end;
    tunnel.length = 0;
    for (RpTriStripEdge *edge : end->edges)
    {
        RpTriStripPolygon *other = OtherPolygon(edge, end);
        if (!edge->strip && other && top < stackRoom)
            stack[top++] = {edge, other, 1};
    }
    while (top > 0)
    {
        const StackEntry entry = stack[--top];
        // Going back just shortens the path. Entries pushed later are deeper and are used up
        // first, so the part before this depth is still the one that led to this entry.
        tunnel.length = entry.depth;
        tunnel.edges[entry.depth - 1] = entry.edge;
        tunnel.polygons[entry.depth] = entry.polygon;
        if (TunnelValid(mesh, tunnel, data))
            return true;
        if (tunnel.length >= tunnel.maxLength)
            continue;
        for (RpTriStripEdge *edge : entry.polygon->edges)
        {
            RpTriStripPolygon *other = OtherPolygon(edge, entry.polygon);
            // Keeps the path alternating: after an odd length the next edge must be a strip edge
            // (1), after an even length a non-strip edge (0). Refusing polygons already on the
            // path means that each inner one loses one strip edge and gains one.
            if (edge->strip == (tunnel.length & 1) && edge != tunnel.edges[tunnel.length - 1] && other &&
                !InTunnel(tunnel, other))
            {
                RWASSERTRETM(top < stackRoom, "tunnel stack within its room", false);
                stack[top++] = {edge, other, tunnel.length + 1};
            }
        }
    }
    return false;
}

void ComplementTunnel(RpTriStripMesh *mesh, Tunnel &tunnel)
{
    TunnelEdges(tunnel);
    // Inner polygons keep their number of strip edges, so only the two ends can change lists.
    // Joining two strips takes an end from one strip edge to two and out of the list; an even
    // tunnel brings its last polygon down from two to one and into it.
    for (RwUInt32 i = 0; i <= tunnel.length; i++)
    {
        RpTriStripPolygon *polygon = tunnel.polygons[i];
        const RwUInt32 strips = _rpTriStripPolygonNumStripEdges(polygon);
        if (rwLLLinkAttached(&polygon->inEndLink) && strips >= 2)
        {
            Unlink(&polygon->inEndLink);
            RWASSERTM(!rwLinkListEmpty(&mesh->polygonEndList), "!rwLinkListEmpty(&mesh->polygonEndList)");
        }
        else if (!rwLLLinkAttached(&polygon->inEndLink) && strips < 2)
            rwLinkListAddLLLink(&mesh->polygonEndList, &polygon->inEndLink);
    }
}

} // namespace

RpTriStripMesh *RpTriStripMeshTunnel(RpTriStripMesh *mesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(mesh, "mesh", nullptr);
    RWASSERTRETM(data, "data", nullptr);
    const auto *tunnelData = static_cast<const RpTriStripTunnelData *>(data);
    RWASSERTRETM(tunnelData->costCB, "costCB", nullptr);
    const RwUInt32 limit = tunnelData->lengthLimit;
    if (limit == 0)
        return mesh;
    // Enough for the search: the start pushes at most three entries, and each deeper level removes
    // one and adds at most two. With a limit of 4 the stack never holds more than 6 of its 12
    // places.
    const size_t stackRoom = 3 * static_cast<size_t>(limit);
    Tunnel tunnel{0, 1, nullptr, nullptr};
    tunnel.edges = static_cast<RpTriStripEdge **>(RwMalloc(sizeof(RpTriStripEdge *) * limit));
    tunnel.polygons = static_cast<RpTriStripPolygon **>(RwMalloc(sizeof(RpTriStripPolygon *) * (limit + 1u)));
    auto *stack = static_cast<StackEntry *>(RwMalloc(sizeof(StackEntry) * stackRoom));
    if (!tunnel.edges || !tunnel.polygons || !stack)
    {
        void *blocks[] = {tunnel.edges, tunnel.polygons, stack};
        for (void *block : blocks)
            if (block)
                RwFree(block);
        return nullptr;
    }
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&mesh->polygonList);
         link != rwLinkListGetTerminator(&mesh->polygonList); link = rwLLLinkGetNext(link))
        ListPolygon(link)->testID = 0;

    // More effort means a lower threshold and more rounds: 0 gives 1, 1 gives 0.001 and 2 gives
    // 0.000001.
    const RwReal threshold = std::pow(0.001f, tunnelData->effort);
    RwReal rate = 0.0f;
    RwUInt32 improvements = 0;
    RWASSERTM(!rwLinkListEmpty(&mesh->polygonEndList), "curr != end");
    for (;;)
    {
        RwLLLink *link = rwLinkListGetFirstLLLink(&mesh->polygonEndList);
        while (link != rwLinkListGetTerminator(&mesh->polygonEndList))
        {
            if (TunnelFind(mesh, tunnel, stack, static_cast<RwUInt32>(stackRoom), EndPolygon(link), tunnelData))
            {
                ComplementTunnel(mesh, tunnel);
                improvements++;
                // Starts over because the flip may have taken this polygon out of the list,
                // leaving its link with no successor, or may have opened new chances for ends
                // already tried.
                link = rwLinkListGetFirstLLLink(&mesh->polygonEndList);
            }
            else
                link = rwLLLinkGetNext(link);
        }
        tunnel.maxLength++;
        // Half of the earlier rate carries over, so one quiet round need not end the search. With
        // 200 polygons and effort 1, a round of 20 improvements gives 0.1; quiet rounds then give
        // 0.05, 0.025 and so on, and the seventh falls below 0.001, unless the length limit stops
        // the loop first.
        rate = static_cast<RwReal>(improvements) / static_cast<RwReal>(mesh->numPolygons) + 0.5f * rate;
        /* Tunnels of lengthLimit edges are the longest tried. */
        if (rate < threshold || tunnel.maxLength > limit)
            break;
        improvements = 0;
    }
    RwFree(tunnel.edges);
    RwFree(tunnel.polygons);
    RwFree(stack);
    return mesh;
}

RwUInt32 RpTriStripDefaultCost(RpTriStripPolygon *polygon, RwUInt32 testID, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(polygon, "polygon", 0);
    // j is one more than the number of windows before the first turn; i is 0 until a turn is met
    // and then counts windows from the last one, itself included.
    RwUInt32 cost = 40000, i = 0, j = 1;
    /* A sliding window of the last four polygons of the strip. */
    RpTriStripPolygon *window[4] = {polygon, nullptr, nullptr, nullptr};
    RwUInt32 seen = 1;
    polygon->testID = testID;
    RpTriStripPolygon *prev = nullptr, *cur = polygon;
    for (;;)
    {
        RpTriStripPolygon *next = RpTriStripPolygonFollowStrip(cur, prev);
        // The tag check also ends the walk on a strip closed into a ring. The walk goes one way
        // only, so the polygon given must be a strip end for the whole strip to be priced.
        if (!next || next->testID == testID)
            break;
        next->testID = testID;
        prev = cur;
        cur = next;
        if (seen < 4)
            window[seen++] = next;
        else
        {
            window[0] = window[1];
            window[1] = window[2];
            window[2] = window[3];
            window[3] = next;
        }
        if (seen == 4)
        {
            if (SharedVertex4(window[0], window[1], window[2], window[3]))
            {
                cost += 10000;
                i = 1;
            }
            else if (i != 0)
                i++;
            else
                j++;
        }
    }
    // Without a turn i is still 0 and the cost is 40000, as for a strip of fewer than four
    // polygons. Seven polygons make four windows; if only the second is a turn, j is 2 and i ends
    // at 3, giving 50002.
    return cost + (i < j ? i : j);
}
