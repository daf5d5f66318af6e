/* The cost-driven strip method: one strip mesh per material, a strip callback
 * choosing its strip edges, and the strips written out as one index list per
 * material.
 *
 * The output chains strips with repeated indices and, unless told to ignore
 * winding, repeats indices within and between strips so that every triangle
 * keeps the orientation it was given. The winding state says which way round
 * the next triangle of the list is drawn: 1 as written, 2 reversed; every
 * index written after the first two moves it on by one triangle.
 *
 * A strip's first polygon costs at most six indices with its join and every
 * further one at most five, so six per triangle always suffice; the writer is
 * still bounded by its room, since a callback that breaks the strip invariants
 * could lead the walk over a polygon twice. */
#include <cstring>

#include "batristrip.h"
#include "rpworldpriv.h"

namespace
{

struct Output
{
    RwUInt16 *indices;
    RwUInt32 count;
    RwUInt32 room;
    RwUInt32 winding;   // 0 when ignored, else 1 or 2
    bool overflow;
};

void Write(Output &out, RwUInt16 index)
{
    if (out.count >= out.room)
    {
        out.overflow = true;
        return;
    }
    out.indices[out.count++] = index;
}

RwUInt16 Back(const Output &out, RwUInt32 k) { return out.count >= k ? out.indices[out.count - k] : 0; }

bool WindingCorrect(const RpTriStripPolygon *polygon, RwUInt16 a, RwUInt16 b, RwUInt32 winding)
{
    int i = 0;
    while (i < 3 && polygon->vertIndex[i] != a)
        i++;
    RWASSERTRETM(i < 3, "i < polygon->numEdges", false);
    const bool follows = polygon->vertIndex[(i + 1) % 3] == b;
    return (follows && winding == 1) || (!follows && winding == 2);
}

void Flip(Output &out) { out.winding ^= 3; }

bool Has(const RpTriStripPolygon *polygon, RwUInt16 v)
{
    return polygon->vertIndex[0] == v || polygon->vertIndex[1] == v || polygon->vertIndex[2] == v;
}

/* The polygon's vertex that is none of a, b and c (a when none); whether it holds b. */
RwUInt16 StripIndex(const RpTriStripPolygon *polygon, RwUInt16 a, RwUInt16 b, RwUInt16 c, bool &hasB)
{
    const RwUInt32 shared = (Has(polygon, a) ? 1 : 0) + (Has(polygon, b) ? 1 : 0) + (Has(polygon, c) ? 1 : 0);
    RWASSERTM(2 <= shared, "2 <= numShared");
    hasB = Has(polygon, b);
    for (RwUInt16 v : polygon->vertIndex)
    {
        if (v != a && v != b && v != c)
            return v;
    }
    return a;
}

struct StripStart
{
    RpTriStripPolygon *p1, *p2, *p3;
    RwUInt16 o1, o2, s;
};

StripStart GetStrip(RpTriStripPolygon *end)
{
    StripStart start{end, RpTriStripPolygonFollowStrip(end, nullptr), nullptr, 0, 0, 0};
    const RwUInt16 *v = end->vertIndex;
    if (!start.p2)
    {
        start.o1 = v[0];
        start.o2 = v[1];
        start.s = v[2];
        return start;
    }
    start.p3 = RpTriStripPolygonFollowStrip(start.p2, end);
    int s = -1;
    for (int k = 0; k < 3 && s < 0; k++)
    {
        if (Has(start.p2, v[k]) && (!start.p3 || Has(start.p3, v[k])))
            s = k;
    }
    if (s < 0)
    {
        RWASSERTM(false, "shared vertex of the strip's first polygons");
        s = 2;
    }
    int o2 = -1;
    for (int k = 0; k < 3 && o2 < 0; k++)
    {
        if (k != s && Has(start.p2, v[k]))
            o2 = k;
    }
    if (o2 < 0)
        o2 = (s + 1) % 3;
    start.s = v[s];
    start.o2 = v[o2];
    start.o1 = v[3 - s - o2];
    return start;
}

void CheckLastPolygon(const Output &out, const RpTriStripPolygon *polygon)
{
    const RwUInt16 a = Back(out, 3), b = Back(out, 2), c = Back(out, 1);
    RWASSERTM(a != b && b != c && c != a,
              "indices[-3] != indices[-2] && indices[-2] != indices[-1] && indices[-1] != indices[-3]");
    RWASSERTM(!out.winding || WindingCorrect(polygon, a, b, out.winding ^ 3),
              "!winding || _rpTriStripPolygonWindingCorrect( polygon1, indices[-3], indices[-2], winding ^ 3)");
}

void Unlink(RwLLLink *link)
{
    if (rwLLLinkAttached(link))
    {
        rwLinkListRemoveLLLink(link);
        rwLLLinkInitialize(link);
    }
}

/* Writes one polygon P after the last three indices A, B, C. */
void EmitPolygon(Output &out, RpTriStripPolygon *p, RpTriStripPolygon *n, RpTriStripPolygon *f)
{
    const RwUInt16 a = Back(out, 3), b = Back(out, 2), c = Back(out, 1);
    bool hasB = false;
    const RwUInt16 x = StripIndex(p, a, b, c, hasB);
    if (hasB)
    {
        if (!out.winding)
            Write(out, x);
        else if (WindingCorrect(p, b, c, out.winding))
        {
            Flip(out);
            Write(out, x);
        }
        else
        {
            Write(out, b);
            Write(out, b);
            Write(out, c);
            Write(out, x);
        }
        return;
    }
    bool nHasC = true;
    RwUInt16 m = 0;
    if (n)
        m = StripIndex(n, a, c, x, nHasC);
    if (n && !nHasC)
    {
        bool fHasN = true;
        if (f)
            StripIndex(f, a, x, m, fHasN);
        const bool turnToN = f && !fHasN;
        Write(out, c);
        if (out.winding)
        {
            if (WindingCorrect(p, c, turnToN ? x : a, out.winding))
                Flip(out);
            else
                Write(out, c);
        }
        Write(out, turnToN ? x : a);
        Write(out, turnToN ? a : x);
        return;
    }
    /* Re-enter across A, C: the list ends A, B, A, C (or A, B, C, C, C, A, C to turn round). */
    out.indices[out.count - 1] = a;
    Write(out, c);
    if (out.winding && !WindingCorrect(p, a, c, out.winding ^ 3))
    {
        Flip(out);
        out.indices[out.count - 2] = c;
        Write(out, c);
        Write(out, a);
        Write(out, c);
    }
    Write(out, x);
}

void EmitStrip(RpTriStripMesh *mesh, Output &out, RpTriStripPolygon *end, const StripStart &start)
{
    Write(out, start.o1);
    Write(out, start.o2);
    Write(out, start.s);
    CheckLastPolygon(out, start.p1);
    RpTriStripPolygon *n = start.p2, *f = start.p3, *p = start.p1;
    RwUInt32 steps = 0;
    while (n && !out.overflow && steps++ <= mesh->numPolygons)
    {
        p = n;
        n = f;
        f = n ? RpTriStripPolygonFollowStrip(n, p) : nullptr;
        Unlink(&p->inEndLink);
        EmitPolygon(out, p, n, f);
        if (!out.overflow)
            CheckLastPolygon(out, p);
    }
    Unlink(&end->inEndLink);
}

RpTriStripPolygon *EndOf(RwLLLink *link) { return rwLLLinkGetData(link, RpTriStripPolygon, inEndLink); }

constexpr RwUInt32 kNone = 0xFFFFFFFFu;

/* The strip ends as they stand when output starts, in list order, with their starts. Output
 * only ever removes polygons from the end list and never changes a strip, so each start is
 * computed once, and "the first listed end with o1 = v" is the first live entry of a chain per
 * vertex. Chains are skipped past dead entries as they are met. */
struct EndIndex
{
    RwUInt32 numEnds;
    RpTriStripPolygon **ends;
    StripStart *starts;
    RwUInt32 *nextByO1, *nextByO2, *nextByTurn, *nextLive;
    RwUInt32 *headByO1, *headByO2;   // per vertex
    RwUInt32 headByTurn[3];          // by the winding state that draws the start the right way round
    RwUInt32 headLive;
    RwUInt32 numVerts;
};

bool Live(const EndIndex &index, RwUInt32 p) { return rwLLLinkAttached(&index.ends[p]->inEndLink); }

/* Turn class of a start: 1 when o2 follows o1 in P1 (drawn as written), else 2. */
RwUInt32 TurnOf(const StripStart &start)
{
    const RwUInt16 *v = start.p1->vertIndex;
    for (int k = 0; k < 3; k++)
    {
        if (v[k] == start.o1)
            return v[(k + 1) % 3] == start.o2 ? 1u : 2u;
    }
    return 2u;
}

void FreeEndIndex(EndIndex &index)
{
    void *blocks[] = {index.ends, index.starts, index.nextByO1, index.nextByO2, index.nextByTurn,
                      index.nextLive, index.headByO1, index.headByO2};
    for (void *block : blocks)
        if (block)
            RwFree(block);
}

bool BuildEndIndex(RpTriStripMesh *mesh, EndIndex &index)
{
    index = EndIndex{};
    RwUInt32 count = 0, highest = 0;
    RwLinkList *list = &mesh->polygonEndList;
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != rwLinkListGetTerminator(list);
         link = rwLLLinkGetNext(link))
    {
        count++;
        for (RwUInt16 v : EndOf(link)->vertIndex)
            highest = v > highest ? v : highest;
    }
    index.numEnds = count;
    index.numVerts = highest + 1;
    const size_t n = count ? count : 1;
    index.ends = static_cast<RpTriStripPolygon **>(RwMalloc(sizeof(RpTriStripPolygon *) * n));
    index.starts = static_cast<StripStart *>(RwMalloc(sizeof(StripStart) * n));
    index.nextByO1 = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * n));
    index.nextByO2 = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * n));
    index.nextByTurn = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * n));
    index.nextLive = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * n));
    index.headByO1 = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * index.numVerts));
    index.headByO2 = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * index.numVerts));
    if (!index.ends || !index.starts || !index.nextByO1 || !index.nextByO2 || !index.nextByTurn ||
        !index.nextLive || !index.headByO1 || !index.headByO2)
    {
        FreeEndIndex(index);
        return false;
    }
    RwUInt32 p = 0;
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != rwLinkListGetTerminator(list);
         link = rwLLLinkGetNext(link))
    {
        index.ends[p] = EndOf(link);
        index.starts[p] = GetStrip(index.ends[p]);
        p++;
    }
    for (RwUInt32 v = 0; v < index.numVerts; v++)
        index.headByO1[v] = index.headByO2[v] = kNone;
    index.headByTurn[0] = index.headByTurn[1] = index.headByTurn[2] = kNone;
    index.headLive = kNone;
    for (RwUInt32 q = count; q-- > 0;)
    {
        const StripStart &start = index.starts[q];
        const RwUInt32 turn = TurnOf(start);
        index.nextByO1[q] = index.headByO1[start.o1];
        index.headByO1[start.o1] = q;
        index.nextByO2[q] = index.headByO2[start.o2];
        index.headByO2[start.o2] = q;
        index.nextByTurn[q] = index.headByTurn[turn];
        index.headByTurn[turn] = q;
        index.nextLive[q] = index.headLive;
        index.headLive = q;
    }
    return true;
}

/* The first live entry of a chain for which accept holds (the chain's head skips dead ones). */
template <typename Accept>
RwUInt32 FirstOf(const EndIndex &index, RwUInt32 &head, const RwUInt32 *next, Accept accept)
{
    while (head != kNone && !Live(index, head))
        head = next[head];
    for (RwUInt32 p = head; p != kNone; p = next[p])
    {
        if (Live(index, p) && accept(index.starts[p]))
            return p;
    }
    return kNone;
}

RwUInt32 &HeadAt(RwUInt32 *heads, RwUInt32 numVerts, RwUInt16 v)
{
    static RwUInt32 none;
    none = kNone;
    return v < numVerts ? heads[v] : none;
}

/* Picks the next strip by the five phases and writes its joining indices; kNone when none left. */
RwUInt32 ChooseStrip(EndIndex &index, Output &out)
{
    auto any = [](const StripStart &) { return true; };
    const RwUInt32 first = FirstOf(index, index.headLive, index.nextLive, any);
    if (first == kNone)
        return kNone;
    const bool winding = out.winding != 0;
    if (out.count == 0)
    {
        RwUInt32 p = winding ? FirstOf(index, index.headByTurn[out.winding], index.nextByTurn, any) : first;
        if (p != kNone)
        {
            if (winding)
                Flip(out);
            return p;
        }
        Write(out, index.starts[first].o1);
        return first;
    }
    const RwUInt16 last = Back(out, 1), before = Back(out, 2);
    const RwUInt32 w = out.winding;
    RwUInt32 &byLast = HeadAt(index.headByO1, index.numVerts, last);
    /* 1: a strip starting with the last index the right way round. */
    RwUInt32 p = FirstOf(index, byLast, index.nextByO1,
                         [&](const StripStart &s) { return !winding || TurnOf(s) == w; });
    if (p != kNone)
    {
        if (winding)
            Flip(out);
        return p;
    }
    /* 2: one starting with the last index, turned by one repeat. */
    if (winding && (p = FirstOf(index, byLast, index.nextByO1, any)) != kNone)
    {
        Write(out, last);
        return p;
    }
    /* 3 and 4: starting with the index before the last, or going on from the last as its second. */
    for (int phase = 3; phase <= 4; phase++)
    {
        if (phase == 4 && !winding)
            continue;
        auto turned = [&](const StripStart &s) { return phase == 4 || !winding || TurnOf(s) == (w ^ 3); };
        RwUInt32 &byBefore = HeadAt(index.headByO1, index.numVerts, before);
        const RwUInt32 a = FirstOf(index, byBefore, index.nextByO1, turned);
        RwUInt32 &byLastSecond = HeadAt(index.headByO2, index.numVerts, last);
        const RwUInt32 b = FirstOf(index, byLastSecond, index.nextByO2, turned);
        if (a == kNone && b == kNone)
            continue;
        p = (a != kNone && (b == kNone || a <= b)) ? a : b;
        const RwUInt16 v = p == a ? index.starts[p].o1 : index.starts[p].o2;
        Write(out, v);
        if (phase == 4)
        {
            Write(out, v);
            Flip(out);
        }
        return p;
    }
    /* 5: any strip, the right way round when winding is kept; else turn with one more repeat. */
    p = winding ? FirstOf(index, index.headByTurn[w], index.nextByTurn, any) : first;
    if (p != kNone)
    {
        if (winding)
            Flip(out);
        Write(out, last);
        Write(out, index.starts[p].o1);
        return p;
    }
    Write(out, last);
    Write(out, index.starts[first].o1);
    Write(out, index.starts[first].o1);
    return first;
}

} // namespace

RwBool _rpTriStripMeshCreateOutput(RpTriStripMesh *inMesh, RpMesh *outMesh, RwUInt32 capacity,
                                   const RpTriStripData *data)
{
    RWFUNCTION();
    RWASSERTRETM(inMesh, "inMesh", FALSE);
    RWASSERTRETM(outMesh && outMesh->indices, "outMesh", FALSE);
    RWASSERTRETM(data, "data", FALSE);
    EndIndex index;
    if (!BuildEndIndex(inMesh, index))
        return FALSE;
    Output out{outMesh->indices, 0, capacity, data->ignoreWinding ? 0u : 1u, false};
    RwUInt32 p = kNone;
    while (!out.overflow && (p = ChooseStrip(index, out)) != kNone)
        EmitStrip(inMesh, out, index.ends[p], index.starts[p]);
    FreeEndIndex(index);
    outMesh->numIndices = out.count;
    RWASSERTM(!out.overflow, "strips within the mesh's room");
    RWASSERTM(outMesh->numIndices, "outMesh->numIndices");
    return out.overflow ? FALSE : TRUE;
}

RpMeshHeader *RpBuildMeshGenerateTriStrip(RpBuildMesh *buildMesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(buildMesh && buildMesh->numTriangles > 0, "buildMesh", nullptr);
    const auto *triStripData = static_cast<const RpTriStripData *>(data);
    RWASSERTRETM(triStripData, "triStripData", nullptr);
    RWASSERTRETM(triStripData->stripCB, "triStripData->stripCB", nullptr);

    const RpBuildMeshTriangle **sorted = _rpMeshSortBuildTriangles(buildMesh);
    if (!sorted)
        return nullptr;
    const RwUInt32 numTriangles = buildMesh->numTriangles;
    RwUInt32 numRuns = 1;
    for (RwUInt32 t = 1; t < numTriangles; t++)
    {
        if (sorted[t]->material != sorted[t - 1]->material)
            numRuns++;
    }
    RWASSERTRET(numRuns <= 0xFFFF, (RwFree(sorted), nullptr));
    const size_t room = 6 * static_cast<size_t>(numTriangles);
    RWASSERTRET(room <= 0xFFFFFFFFu, (RwFree(sorted), nullptr));
    RpMeshHeader *header = _rpMeshHeaderCreate(_rpMeshHeaderBlockSize(numRuns, room));
    if (!header)
    {
        RwFree(sorted);
        return nullptr;
    }
    header->flags = rpMESHHEADERTRISTRIP;
    header->numMeshes = static_cast<RwUInt16>(numRuns);
    header->serialNumber = 0;
    header->totalIndices = 0;
    header->firstMeshOffset = 0;
    auto *meshes = reinterpret_cast<RpMesh *>(header + 1);
    RwUInt16 *next = reinterpret_cast<RwUInt16 *>(meshes + numRuns);
    bool ok = true;
    RwUInt32 run = 0;
    for (RwUInt32 first = 0; first < numTriangles && ok; run++)
    {
        RwUInt32 end = first + 1;
        while (end < numTriangles && sorted[end]->material == sorted[first]->material)
            end++;
        RpTriStripMesh *stripMesh = _rpTriStripMeshCreate(sorted + first, end - first);
        ok = stripMesh != nullptr;
        if (ok)
        {
            /* A callback that could not finish (tunnelling without memory) fails the method. */
            ok = triStripData->stripCB(stripMesh, triStripData->data) != nullptr;
        }
        if (ok)
        {
            RpMesh *mesh = &meshes[run];
            mesh->indices = next;
            mesh->material = sorted[first]->material;
            mesh->numIndices = 0;
            ok = _rpTriStripMeshCreateOutput(stripMesh, mesh, 6 * (end - first), triStripData) == TRUE;
            header->totalIndices += mesh->numIndices;
            next += mesh->numIndices;
        }
        _rpTriStripMeshDestroy(stripMesh);
        first = end;
    }
    RwFree(sorted);
    if (!ok)
    {
        _rpMeshHeaderDestroy(header);
        return nullptr;
    }
    /* Give back the unused room; the block may move, so the meshes' index pointers are set again. */
    auto *shrunk = static_cast<RpMeshHeader *>(
        RwRealloc(header, _rpMeshHeaderBlockSize(numRuns, header->totalIndices)));
    if (!shrunk)
    {
        _rpMeshHeaderDestroy(header);
        return nullptr;
    }
    meshes = reinterpret_cast<RpMesh *>(shrunk + 1);
    next = reinterpret_cast<RwUInt16 *>(meshes + numRuns);
    for (RwUInt32 k = 0; k < numRuns; k++)
    {
        meshes[k].indices = next;
        next += meshes[k].numIndices;
    }
    return shrunk;
}
