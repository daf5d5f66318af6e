/* The strip-method registry, the bin stripper behind the six default methods
 * (plain, preprocessed and exhaustive, each keeping or ignoring winding) and
 * the trivial method.
 *
 * The bin stripper works on one material batch at a time. Triangles are
 * neighbours when they share an edge in opposite directions (so both are wound
 * the same way); an edge joins at most two triangles. Triangles wait in four
 * bins by their number of free neighbours; each strip starts at the head of the
 * lowest non-empty bin, grows forwards and backwards across free neighbours
 * (swapping once where it must turn), and the batch's strips are joined into
 * one with repeated indices.
 *
 * Edges are found through a per-vertex chain, newest first, which finds the
 * same edge a search of the whole newest-first edge list would, without the
 * quadratic cost. Trial passes tag the triangles they take with a pass stamp,
 * so a fresh trial costs nothing instead of a sweep over the batch. Every write
 * into a strip is bounded by its room; a strip that would overflow (only
 * possible with malformed adjacency) fails the call instead. */
#include <cstring>

#include "batristrip.h"
#include "rpworldpriv.h"

namespace
{

// The method and its data are set as a pair by RpMeshSetTriStripMethod, so one method is not
// handed another's data.
RpTriStripMeshCallBack currentMethod = RpBuildMeshGenerateDefaultTriStrip;
void *currentData = nullptr;

// Ends the chains of edges and of strips, both of which are linked by array index and not by
// pointer.
constexpr RwUInt32 kNone = 0xFFFFFFFFu;
// Passes 1 to 3 are trials. This one, being different from all of them, takes triangles for good
// and emits a strip.
constexpr int kFinalPass = 4;

struct TriStripEdge;

// A triangle's state while its batch is stripped. used is permanent, while tried only counts as
// taken when it equals the batch's current stamp. bin agrees with numAdjacent once the bins are
// filled, because both change together when a neighbour is used.
struct TriStripBinEntry
{
    RwUInt32 index;              // position in the batch
    TriStripEdge *edges[3];      // vertex 0 to 1, 1 to 2, 2 to 0
    TriStripBinEntry *next;      // in its bin
    TriStripBinEntry *prev;
    RwUInt32 used;               // taken by an emitted strip
    RwUInt32 tried;              // stamp of the trial pass that took it
    RwUInt8 numAdjacent;         // neighbours not yet used
    RwInt8 bin;                  // the bin holding it, -1 for none
};

// Made by the first triangle that has it; a second triangle running the other way fills tri2. A
// triangle that runs it in the same direction gets an edge of its own.
struct TriStripEdge
{
    RwUInt16 vert0, vert1;       // in the winding of tri1
    TriStripBinEntry *tri1;
    TriStripBinEntry *tri2;      // the triangle sharing it, or null
    RwUInt32 nextAtVertex;       // the previous edge starting at vert0, or kNone
};

struct TriStripStrip
{
    RwUInt16 *indices;
    RwUInt32 numIndices;
    RwUInt32 maxIndices;
};

// The working state for one run of triangles of the same material. All arrays are allocated up
// front by StripBatch and freed together; the strips point into pool and own nothing themselves.
// Once overflow is set it stays set, and the loops test it to stop.
struct Batch
{
    const RpBuildMeshTriangle *const *tris;
    RwUInt32 size;
    TriStripBinEntry *entries;
    TriStripEdge *edges;
    RwUInt32 numEdges;
    RwUInt32 *vertHead;          // per vertex: newest edge starting there, then newest strip starting there
    RwUInt32 numVerts;
    TriStripBinEntry *bins[4];
    TriStripStrip forward, backward;
    RwUInt16 *pool;              // the emitted strips' indices, back to back
    RwUInt32 poolUsed, poolMax;
    TriStripStrip *strips;       // emitted, oldest first
    RwUInt32 numStrips;
    RwUInt32 stamp;              // of the current trial pass
    bool overflow;
};

// A full strip drops the index and raises overflow, so callers can push several indices in a row
// and leave the test to the next loop check.
void Push(Batch &batch, TriStripStrip &strip, RwUInt16 index)
{
    if (strip.numIndices >= strip.maxIndices)
    {
        batch.overflow = true;
        return;
    }
    strip.indices[strip.numIndices++] = index;
}

const RwUInt16 *Verts(const Batch &batch, const TriStripBinEntry *entry)
{
    return batch.tris[entry->index]->vertIndex;
}

/* --- Bins --- */

void BinAdd(Batch &batch, TriStripBinEntry *entry, int bin)
{
    if (bin < 0)
        bin = 0;
    if (bin > 3)
        bin = 3;
    // Entries go in at the head, so the most recently moved triangle of a bin is the first to be
    // picked as a start.
    entry->bin = static_cast<RwInt8>(bin);
    entry->prev = nullptr;
    entry->next = batch.bins[bin];
    if (entry->next)
        entry->next->prev = entry;
    batch.bins[bin] = entry;
}

void BinRemove(Batch &batch, TriStripBinEntry *entry)
{
    // An entry outside the bins is left alone. Otherwise an entry without prev is the head of its
    // bin, and the bin must be pointed at its successor.
    if (entry->bin < 0)
        return;
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        batch.bins[entry->bin] = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    entry->next = entry->prev = nullptr;
    entry->bin = -1;
}

/* A fresh trial state: no triangle carries the new stamp (all are cleared when it wraps). */
void NewTrial(Batch &batch)
{
    // Entries start with tried at 0, and so does the stamp, so a trial has to begin here: without
    // the step to 1, triangles not yet tried would look taken.
    if (++batch.stamp == 0)
    {
        for (RwUInt32 i = 0; i < batch.size; i++)
            batch.entries[i].tried = 0;
        batch.stamp = 1;
    }
}

// The final pass ignores trial stamps, since triangles tried by the last trial are still there to
// be taken. A null entry, such as the missing side of a border edge, is not free.
bool IsFree(const Batch &batch, const TriStripBinEntry *entry, int pass)
{
    if (!entry || entry->used)
        return false;
    return pass == kFinalPass || entry->tried != batch.stamp;
}

// Both sides are tested, so a triangle asking about its own edge has to be marked first or it
// would count as its own neighbour.
bool HasFreeNeighbour(const Batch &batch, const TriStripEdge *edge, int pass)
{
    return edge && (IsFree(batch, edge->tri1, pass) || IsFree(batch, edge->tri2, pass));
}

/* --- Adjacency --- */

TriStripEdge *TriStripAddEdge(Batch &batch, TriStripBinEntry *entry, RwUInt16 v0, RwUInt16 v1)
{
    // A neighbour wound the same way runs the shared edge backwards, so the search is among edges
    // starting at v1. With triangles 0 1 2 and 2 1 3, the second's edge 2 to 1 finds the first's
    // edge 1 to 2 in the chain of vertex 1.
    for (RwUInt32 e = batch.vertHead[v1]; e != kNone; e = batch.edges[e].nextAtVertex)
    {
        TriStripEdge *edge = &batch.edges[e];
        if (edge->vert1 == v0 && !edge->tri2)
        {
            edge->tri2 = entry;
            edge->tri1->numAdjacent++;
            entry->numAdjacent++;
            return edge;
        }
    }
    // At most three edges are added per triangle, which is what the array is sized for.
    const RwUInt32 e = batch.numEdges++;
    TriStripEdge *edge = &batch.edges[e];
    edge->vert0 = v0;
    edge->vert1 = v1;
    edge->tri1 = entry;
    edge->tri2 = nullptr;
    // The new edge becomes the chain's head and links to the former one; this is what keeps chains
    // newest first.
    edge->nextAtVertex = batch.vertHead[v0];
    batch.vertHead[v0] = e;
    return edge;
}

void TriStripBinEntryArrayCreate(Batch &batch)
{
    for (RwUInt32 i = 0; i < batch.size; i++)
    {
        TriStripBinEntry *entry = &batch.entries[i];
        entry->index = i;
        entry->numAdjacent = 0;
        entry->used = 0;
        entry->tried = 0;
        entry->bin = -1;
        entry->next = entry->prev = nullptr;
        const RwUInt16 *v = batch.tris[i]->vertIndex;
        // Slot k runs from corner k to the next corner. TriStripPass and TriStripFollow step from
        // one slot to the next relying on this order.
        for (int k = 0; k < 3; k++)
            entry->edges[k] = TriStripAddEdge(batch, entry, v[k], v[(k + 1) % 3]);
    }
    // Binning waits for a second loop because a later triangle can still raise the neighbour count
    // of an earlier one.
    for (RwUInt32 i = 0; i < batch.size; i++)
        BinAdd(batch, &batch.entries[i], batch.entries[i].numAdjacent);
}

/* --- Taking triangles and following strips --- */

void TriStripMarkTriUsed(Batch &batch, TriStripBinEntry *tri, int pass)
{
    // A trial leaves the bins and neighbour counts untouched, so nothing has to be undone
    // afterwards and a walk along a bin stays valid.
    if (pass != kFinalPass)
    {
        tri->tried = batch.stamp;
        return;
    }
    // This has to come before the loop. Where tri is the edge's tri2, the second test below would
    // otherwise pick tri as its own neighbour.
    tri->used = 1;
    BinRemove(batch, tri);
    for (int k = 0; k < 3; k++)
    {
        const TriStripEdge *edge = tri->edges[k];
        TriStripBinEntry *neighbour = nullptr;
        if (edge->tri1 && edge->tri1 != tri && !edge->tri1->used)
            neighbour = edge->tri1;
        else if (edge->tri2 && !edge->tri2->used)
            neighbour = edge->tri2;
        // Each free neighbour has lost one choice and moves down a bin, say from 2 to 1, so
        // triangles running out of neighbours are started sooner. The test for zero keeps the
        // 8-bit count from wrapping.
        if (neighbour && neighbour->numAdjacent > 0)
        {
            BinRemove(batch, neighbour);
            neighbour->numAdjacent--;
            BinAdd(batch, neighbour, neighbour->numAdjacent);
        }
    }
}

// Either direction matches, because an edge is stored in the winding of its first triangle and the
// caller may hold the second.
TriStripEdge *TriStripGetTriEdge(TriStripBinEntry *tri, RwUInt16 a, RwUInt16 b)
{
    for (TriStripEdge *edge : tri->edges)
    {
        if ((edge->vert0 == a && edge->vert1 == b) || (edge->vert0 == b && edge->vert1 == a))
            return edge;
    }
    return nullptr;
}

/* Extends a strip whose last two indices are the ends of edge; the triangles added. */
RwUInt32 TriStripFollow(Batch &batch, TriStripStrip &strip, TriStripEdge *edge, int pass)
{
    RwUInt32 added = 0;
    TriStripEdge *swapEdge = nullptr;
    // The steps below read the last two indices, so a strip needs that many to be followed.
    while (!batch.overflow && strip.numIndices >= 2)
    {
        TriStripBinEntry *next = nullptr;
        if (IsFree(batch, edge->tri1, pass))
            next = edge->tri1;
        else if (IsFree(batch, edge->tri2, pass))
            next = edge->tri2;
        if (!next)
            break;
        // Marked before its other edges are examined, so that next does not pass as a free
        // neighbour of itself.
        TriStripMarkTriUsed(batch, next, pass);

        int nextEdgeIndex = -1;
        for (int k = 0; k < 3; k++)
        {
            if (next->edges[k] == edge)
            {
                nextEdgeIndex = k;
                break;
            }
        }
        if (nextEdgeIndex == -1)
        {
            RWASSERTM(false, "nextEdgeIndex != -1");
            nextEdgeIndex = 0;
        }
        // The slot after the entry edge leads to the corner that is not on that edge. The edge is
        // stored in tri1's winding, so that corner is vert1 for tri1 and vert0 for the triangle on
        // the other side.
        const TriStripEdge *across = next->edges[(nextEdgeIndex + 1) % 3];
        const RwUInt16 c = across->tri1 == next ? across->vert1 : across->vert0;
        // Once c is added, the strip's last two indices are its present last one and c, so s is
        // the edge it would leave by without a swap.
        TriStripEdge *s = TriStripGetTriEdge(next, strip.indices[strip.numIndices - 1], c);
        added++;
        if (s && HasFreeNeighbour(batch, s, pass))
        {
            Push(batch, strip, c);
            edge = s;
            continue;
        }
        // With s closed, the third edge is the one left to try. It joins the index before the last
        // to c.
        for (TriStripEdge *candidate : next->edges)
        {
            if (candidate != edge && candidate != s)
            {
                swapEdge = candidate;
                break;
            }
        }
        // A swap is made only while the strip's count is even; at an odd count, or with nothing
        // free beyond the third edge, c ends the strip.
        if (!swapEdge || !HasFreeNeighbour(batch, swapEdge, pass) || (strip.numIndices & 1))
        {
            Push(batch, strip, c);
            break;
        }
        // Repeating the index before the last turns the strip. One ending in a b becomes a b a c:
        // a b a has no area, b a c draws the triangle, and the strip goes on from edge a c at the
        // cost of one extra index.
        Push(batch, strip, strip.indices[strip.numIndices - 2]);
        Push(batch, strip, c);
        edge = swapEdge;
    }
    return added;
}

/* One pass from t with start slot w; the score (triangles taken). The final pass emits. */
RwUInt32 TriStripPass(Batch &batch, TriStripBinEntry *t, int w, int pass)
{
    const RwUInt16 *v = Verts(batch, t);
    TriStripStrip &fwd = batch.forward;
    fwd.numIndices = 0;
    Push(batch, fwd, v[w]);
    Push(batch, fwd, v[(w + 1) % 3]);
    Push(batch, fwd, v[(w + 2) % 3]);
    // With start slot w the strip begins at corner w. Its last two corners are on edge w + 1,
    // where it grows forwards, and its first two are on edge w, where it grows backwards.
    TriStripEdge *forwardEdge = t->edges[(w + 1) % 3];
    TriStripEdge *backwardEdge = t->edges[w];
    TriStripMarkTriUsed(batch, t, pass);
    RwUInt32 taken = 1 + TriStripFollow(batch, fwd, forwardEdge, pass);

    TriStripStrip &bwd = batch.backward;
    bwd.numIndices = 0;
    // The forward run may have used up the triangle behind this edge, so it is checked only now.
    // If nothing is free the backward strip stays empty and adds no length.
    if (HasFreeNeighbour(batch, backwardEdge, pass))
    {
        // Seeded in reverse so that its last two indices are the ends of the backward edge, as
        // TriStripFollow expects. These two repeat the forward strip's first two and are left out
        // when the halves are put together.
        Push(batch, bwd, v[(w + 1) % 3]);
        Push(batch, bwd, v[w]);
        taken += TriStripFollow(batch, bwd, backwardEdge, pass);
        // An even number of indices has to go in front of the forward strip, or its triangles
        // would change winding. For a backward strip 1 0 5 and a forward strip 0 1 2, the padding
        // gives 1 0 5 0 and the whole becomes 0 5 0 1 2, where 0 1 2 still starts at an even
        // place.
        if (bwd.numIndices & 1)
            Push(batch, bwd, bwd.indices[bwd.numIndices - 2]);
    }
    // Trials stop here with their score and leave the pool and the list of strips as they were.
    if (pass != kFinalPass || batch.overflow)
        return taken;

    const RwUInt32 length = (bwd.numIndices > 2 ? bwd.numIndices - 2 : 0) + fwd.numIndices;
    if (batch.numStrips >= batch.size || batch.poolMax - batch.poolUsed < length)
    {
        batch.overflow = true;
        return taken;
    }
    TriStripStrip &out = batch.strips[batch.numStrips++];
    out.indices = batch.pool + batch.poolUsed;
    out.numIndices = 0;
    out.maxIndices = length;
    // The backward strip is copied from its end down to its third index, so it runs towards the
    // first triangle.
    for (RwUInt32 i = bwd.numIndices; i > 2; i--)
        out.indices[out.numIndices++] = bwd.indices[i - 1];
    std::memcpy(out.indices + out.numIndices, fwd.indices, sizeof(RwUInt16) * fwd.numIndices);
    out.numIndices += fwd.numIndices;
    batch.poolUsed += length;
    return taken;
}

/* A triangle without free neighbours is a strip of its own. */
void TriStripEmitSingle(Batch &batch, TriStripBinEntry *t)
{
    // Taken without touching other entries: the triangle comes from bin 0, so no neighbour's count
    // depends on it.
    t->used = 1;
    t->tried = batch.stamp;
    BinRemove(batch, t);
    if (batch.numStrips >= batch.size || batch.poolMax - batch.poolUsed < 3)
    {
        batch.overflow = true;
        return;
    }
    TriStripStrip &out = batch.strips[batch.numStrips++];
    out.indices = batch.pool + batch.poolUsed;
    std::memcpy(out.indices, Verts(batch, t), 3 * sizeof(RwUInt16));
    out.numIndices = out.maxIndices = 3;
    batch.poolUsed += 3;
}

// The triangle itself is still free, so both sides of an edge being free means there is a
// neighbour to grow into, and n is 2 there and 1 elsewhere.
int ChooseStartSlot(const Batch &batch, const TriStripBinEntry *t)
{
    bool f[3];
    int n[3];
    for (int k = 0; k < 3; k++)
    {
        const TriStripEdge *edge = t->edges[k];
        const bool free1 = IsFree(batch, edge->tri1, kFinalPass);
        const bool free2 = IsFree(batch, edge->tri2, kFinalPass);
        f[k] = free1 && free2;
        n[k] = (free1 ? 1 : 0) + (free2 ? 1 : 0);
    }
    // Two open edges allow growth both ways, so the slot returned has one as its forward edge and
    // the other as its backward edge. Slot 1, for example, goes forwards across edge 2 and
    // backwards across edge 1.
    if (f[2] && f[1])
        return 1;
    if (f[0] && f[2])
        return 2;
    if (f[1] && f[0])
        return 0;
    // At most one edge is open from here on, and the slot is chosen to make it the forward edge:
    // edge 0 gives slot 2, edge 1 gives slot 0 and edge 2 gives slot 1.
    if (n[1] < n[0])
        return n[2] < n[0] ? 2 : 1;
    return n[2] >= n[1] ? 1 : 0;
}

// Bin 0 is left out because the caller empties it before asking.
TriStripBinEntry *FirstBinned(const Batch &batch)
{
    for (int bin = 1; bin < 4; bin++)
    {
        if (batch.bins[bin])
            return batch.bins[bin];
    }
    return nullptr;
}

void TriStripStripTris(Batch &batch, bool preprocess, bool exhaustive)
{
    RwUInt32 done = 0;
    // done counts triangles, not strips; a final pass adds as many as it took.
    while (done < batch.size && !batch.overflow)
    {
        if (batch.bins[0])
        {
            TriStripEmitSingle(batch, batch.bins[0]);
            done++;
            continue;
        }
        TriStripBinEntry *t = FirstBinned(batch);
        RWASSERTRETM(t, "binned triangles left", );
        int start = 0;
        if (exhaustive)
        {
            /* Every free triangle with every start slot, scored forwards only: 2T - V. */
            RwInt64 bestScore = 0;
            // Scores can be negative, as a lone triangle gives 2 - 3 = -1, so a flag and not the
            // starting score tells whether a candidate has been seen.
            bool found = false;
            for (int bin = 1; bin < 4; bin++)
            {
                for (TriStripBinEntry *candidate = batch.bins[bin]; candidate; candidate = candidate->next)
                {
                    for (int w = 0; w < 3; w++)
                    {
                        // Without a new stamp, triangles taken by the previous trial would still
                        // be closed to this one.
                        NewTrial(batch);
                        const RwUInt16 *v = Verts(batch, candidate);
                        TriStripStrip &fwd = batch.forward;
                        fwd.numIndices = 0;
                        Push(batch, fwd, v[w]);
                        Push(batch, fwd, v[(w + 1) % 3]);
                        Push(batch, fwd, v[(w + 2) % 3]);
                        TriStripMarkTriUsed(batch, candidate, 1);
                        const RwUInt32 triangles =
                            1 + TriStripFollow(batch, fwd, candidate->edges[(w + 1) % 3], 1);
                        // A strip without swaps has T + 2 indices and scores T - 2, and each swap
                        // costs one point. Ten triangles with one swap use 13 indices and score 7.
                        const RwInt64 score = 2 * static_cast<RwInt64>(triangles) - fwd.numIndices;
                        // A tie keeps the earlier candidate, and bins are walked upwards, so the
                        // one with fewer free neighbours wins.
                        if (!found || score > bestScore)
                        {
                            found = true;
                            bestScore = score;
                            t = candidate;
                            start = w;
                        }
                    }
                }
            }
        }
        else
        {
            start = ChooseStartSlot(batch, t);
            if (preprocess)
            {
                RwUInt32 bestScore = 0;
                int best = start;
                for (int i = 0; i < 3; i++)
                {
                    NewTrial(batch);
                    const int w = (start + i) % 3;
                    // Here the score is the number of triangles taken in both directions. The slot
                    // from ChooseStartSlot is tried first and stays on a tie.
                    const RwUInt32 score = TriStripPass(batch, t, w, i + 1);
                    if (score > bestScore)
                    {
                        bestScore = score;
                        best = w;
                    }
                }
                start = best;
            }
        }
        done += TriStripPass(batch, t, start, kFinalPass);
    }
}

/* --- Joining --- */

void Append(TriStripStrip &result, RwUInt16 index, bool &overflow)
{
    if (result.numIndices >= result.maxIndices)
    {
        overflow = true;
        return;
    }
    result.indices[result.numIndices++] = index;
}

/* The batch's strips joined newest first. Per first index, strips are chained in list order
 * (newest first) so "the first remaining strip starting with x" is the chain's first live one. */
bool TriStripJoin(Batch &batch, TriStripStrip &result, bool winding)
{
    const RwUInt32 count = batch.numStrips;
    if (count == 0)
        return true;
    /* The edges are done with: their array holds the chains (a word and a byte per strip). */
    auto *nextSame = reinterpret_cast<RwUInt32 *>(batch.edges);   // room for 3 x size words and more
    auto *dropped = reinterpret_cast<RwUInt8 *>(nextSame + count);
    // The vertex heads held edge chains until now and are reused for strips, so they must be
    // emptied first.
    for (RwUInt32 v = 0; v < batch.numVerts; v++)
        batch.vertHead[v] = kNone;
    /* List position p holds strip count - 1 - p; chain from the oldest so heads end newest. */
    for (RwUInt32 p = count; p-- > 0;)
    {
        // With three strips, position 0 is strip 2, the newest, and position 2 is strip 0.
        const TriStripStrip &strip = batch.strips[count - 1 - p];
        const RwUInt16 first = strip.indices[0];
        nextSame[p] = batch.vertHead[first];
        batch.vertHead[first] = p;
        dropped[p] = 0;
    }
    auto firstStartingWith = [&](RwUInt16 v) -> RwUInt32 {
        if (v >= batch.numVerts)
            return kNone;
        RwUInt32 p = batch.vertHead[v];
        while (p != kNone && dropped[p])
            p = nextSame[p];
        // The head is moved past strips already joined, so later searches for the same vertex do
        // not walk over them again.
        batch.vertHead[v] = p;
        return p;
    };
    bool overflow = false;
    // Strips are not brought back once joined, so this position only moves up, and finding the
    // next remaining strip costs one sweep over the whole join.
    RwUInt32 firstLive = 0;
    auto appendStrip = [&](RwUInt32 p) {
        const TriStripStrip &strip = batch.strips[count - 1 - p];
        for (RwUInt32 i = 0; i < strip.numIndices; i++)
            Append(result, strip.indices[i], overflow);
        dropped[p] = 1;
    };
    appendStrip(0);
    for (RwUInt32 joined = 1; joined < count && !overflow; joined++)
    {
        const RwUInt16 last = result.indices[result.numIndices - 1];
        // There are two indices to read because the first strip is already in, and an emitted
        // strip has at least three.
        const RwUInt16 before = result.indices[result.numIndices - 2];
        // The next strip keeps its winding if it starts at an even place. Each case below adds one
        // more repeated index when its join would end on an odd count, unless winding is to be
        // ignored.
        const bool odd = (result.numIndices & 1) != 0;
        RwUInt32 p = firstStartingWith(last);
        if (p != kNone)
        {
            // The strip can follow directly, as its first index repeats the last one. Joining 0 1
            // 2 and 2 3 4 has an odd count, so the result is 0 1 2 2 2 3 4 and the second strip
            // starts at place 4.
            if (odd && winding)
                Append(result, last, overflow);
        }
        else if ((p = firstStartingWith(before)) != kNone)
        {
            const RwUInt16 first = batch.strips[count - 1 - p].indices[0];
            // One repeated index turns the end back to this vertex: 0 1 2 and 1 3 4 become 0 1 2 1
            // 1 3 4. The added index makes the parity test the opposite of the other two cases.
            Append(result, first, overflow);
            if (!odd && winding)
                Append(result, first, overflow);
        }
        else
        {
            while (dropped[firstLive])
                firstLive++;
            p = firstLive;
            const RwUInt16 first = batch.strips[count - 1 - p].indices[0];
            // With no vertex in common, the last and the first index are both repeated, so the
            // triangles between the strips have no area. 0 1 2 and 5 6 7 become 0 1 2 2 5 5 5 6 7
            // when winding is kept.
            Append(result, last, overflow);
            Append(result, first, overflow);
            if (odd && winding)
                Append(result, first, overflow);
        }
        appendStrip(p);
    }
    return !overflow;
}

/* --- Driver --- */

struct BatchResult
{
    RpMaterial *material;
    RwUInt16 *indices;
    RwUInt32 numIndices;
};

// Accepts a batch whose allocations partly failed; the arrays that could not be had are null and
// are skipped.
void FreeBatchArrays(Batch &batch)
{
    void *blocks[] = {batch.entries, batch.edges, batch.vertHead, batch.forward.indices,
                      batch.backward.indices, batch.pool, batch.strips};
    for (void *block : blocks)
    {
        if (block)
            RwFree(block);
    }
}

/* Strips one batch and joins its strips into result; false on a failed allocation. */
bool StripBatch(const RpBuildMeshTriangle *const *tris, RwUInt32 size, bool preprocess, bool exhaustive,
                bool winding, BatchResult &result)
{
    // Zeroing the batch empties the bins and clears the counts, the stamp and the overflow flag.
    Batch batch{};
    batch.tris = tris;
    batch.size = size;
    RwUInt32 highest = 0;
    for (RwUInt32 i = 0; i < size; i++)
    {
        for (RwUInt16 v : tris[i]->vertIndex)
            highest = v > highest ? v : highest;
    }
    // Vertex numbers index the heads directly, so a highest vertex of 9 needs 10 of them, however
    // few are used.
    batch.numVerts = highest + 1;
    // A forward strip starts with 3 indices and gains at most 2 for each further triangle, which
    // makes 2 x size + 1 at most.
    const size_t stripRoom = 2 * static_cast<size_t>(size) + 2;
    // A strip of T triangles, both directions together, needs at most 2T + 1 indices, which stays
    // below 4T, so the pool holds the strips of a whole batch.
    batch.poolMax = static_cast<RwUInt32>(4 * static_cast<size_t>(size) + 4);
    batch.entries = static_cast<TriStripBinEntry *>(RwMalloc(sizeof(TriStripBinEntry) * size));
    /* The edges' array also serves the join (a word and a byte per strip). */
    batch.edges = static_cast<TriStripEdge *>(RwMalloc(sizeof(TriStripEdge) * 3 * static_cast<size_t>(size)));
    batch.vertHead = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * batch.numVerts));
    batch.forward.indices = static_cast<RwUInt16 *>(RwMalloc(sizeof(RwUInt16) * stripRoom));
    batch.backward.indices = static_cast<RwUInt16 *>(RwMalloc(sizeof(RwUInt16) * stripRoom));
    batch.pool = static_cast<RwUInt16 *>(RwMalloc(sizeof(RwUInt16) * batch.poolMax));
    batch.strips = static_cast<TriStripStrip *>(RwMalloc(sizeof(TriStripStrip) * size));
    if (!batch.entries || !batch.edges || !batch.vertHead || !batch.forward.indices || !batch.backward.indices ||
        !batch.pool || !batch.strips)
    {
        FreeBatchArrays(batch);
        return false;
    }
    batch.forward.maxIndices = batch.backward.maxIndices = static_cast<RwUInt32>(stripRoom);
    // The chains must end in kNone before the first edge is looked up.
    for (RwUInt32 v = 0; v < batch.numVerts; v++)
        batch.vertHead[v] = kNone;

    TriStripBinEntryArrayCreate(batch);
    TriStripStripTris(batch, preprocess, exhaustive);

    size_t joinedRoom = 0;
    // A join adds at most three indices between two strips, so six for each strip is ample.
    for (RwUInt32 s = 0; s < batch.numStrips; s++)
        joinedRoom += batch.strips[s].numIndices + 6;
    TriStripStrip joined{};
    joined.maxIndices = static_cast<RwUInt32>(joinedRoom);
    // After an overflow the strips are incomplete, so no buffer is made and the batch takes the
    // failure path below.
    joined.indices = batch.overflow ? nullptr : static_cast<RwUInt16 *>(RwMalloc(sizeof(RwUInt16) * joinedRoom));
    if (!joined.indices || !TriStripJoin(batch, joined, winding))
    {
        RWASSERTM(!batch.overflow, "strip within its room");
        if (joined.indices)
            RwFree(joined.indices);
        FreeBatchArrays(batch);
        return false;
    }
    FreeBatchArrays(batch);
    result.material = tris[0]->material;
    // The joined buffer passes to the caller, which frees it; the strips it was copied from are
    // already gone.
    result.indices = joined.indices;
    result.numIndices = joined.numIndices;
    return true;
}

RpMeshHeader *TriStripMeshGenerate(RpBuildMesh *buildMesh, bool preprocess, bool exhaustive, bool winding)
{
    // Sorting brings triangles of one material together; a batch is a run of them and becomes one
    // mesh. The build mesh is read but not freed here.
    const RpBuildMeshTriangle **sorted = _rpMeshSortBuildTriangles(buildMesh);
    if (!sorted)
        return nullptr;
    const RwUInt32 numTriangles = buildMesh->numTriangles;
    RwUInt32 numBatches = 1;
    for (RwUInt32 t = 1; t < numTriangles; t++)
    {
        if (sorted[t]->material != sorted[t - 1]->material)
            numBatches++;
    }
    RWASSERTRET(numBatches <= 0xFFFF, (RwFree(sorted), nullptr));
    auto *results = static_cast<BatchResult *>(RwMalloc(sizeof(BatchResult) * numBatches));
    if (!results)
    {
        RwFree(sorted);
        return nullptr;
    }
    // Counts the batches that succeeded, so that after a failure only buffers that exist are
    // freed.
    RwUInt32 made = 0;
    RwUInt64 totalIndices = 0;
    bool ok = true;
    for (RwUInt32 start = 0; start < numTriangles && ok;)
    {
        RwUInt32 end = start + 1;
        while (end < numTriangles && sorted[end]->material == sorted[start]->material)
            end++;
        ok = StripBatch(sorted + start, end - start, preprocess, exhaustive, winding, results[made]);
        if (ok)
            totalIndices += results[made++].numIndices;
        start = end;
    }
    RwFree(sorted);

    RpMeshHeader *header = nullptr;
    // The header block is made last because its size depends on the joined strips' lengths.
    if (ok && totalIndices <= 0xFFFFFFFFu)
        header = _rpMeshHeaderCreate(_rpMeshHeaderBlockSize(numBatches, totalIndices));
    if (header)
    {
        header->flags = rpMESHHEADERTRISTRIP;
        header->numMeshes = static_cast<RwUInt16>(numBatches);
        header->serialNumber = _rpMeshGetNextSerialNumber();
        header->totalIndices = static_cast<RwUInt32>(totalIndices);
        header->firstMeshOffset = 0;
        auto *mesh = reinterpret_cast<RpMesh *>(header + 1);
        auto *next = reinterpret_cast<RwUInt16 *>(mesh + numBatches);
        for (RwUInt32 b = 0; b < numBatches; b++, mesh++)
        {
            mesh->indices = next;
            mesh->numIndices = results[b].numIndices;
            mesh->material = results[b].material;
            // The indices are copied into the header's own block, back to back in mesh order, so
            // the batch buffers can go afterwards.
            std::memcpy(next, results[b].indices, sizeof(RwUInt16) * results[b].numIndices);
            next += results[b].numIndices;
        }
    }
    // Runs on success and failure alike; header is still null if a batch or the block could not be
    // made.
    for (RwUInt32 b = 0; b < made; b++)
        RwFree(results[b].indices);
    RwFree(results);
    return header;
}

} // namespace

RwBool RpMeshSetTriStripMethod(RpTriStripMeshCallBack method, void *data)
{
    RWAPIFUNCTION();
    // A null method restores the default, and its data is dropped too because it was meant for a
    // method that is not installed.
    if (!method)
    {
        method = RpBuildMeshGenerateDefaultTriStrip;
        data = nullptr;
    }
    currentMethod = method;
    currentData = data;
    return TRUE;
}

// Either pointer may be null when the caller wants just the other value.
RwBool RpMeshGetTriStripMethod(RpTriStripMeshCallBack *method, void **data)
{
    RWAPIFUNCTION();
    if (method)
        *method = currentMethod;
    if (data)
        *data = currentData;
    return TRUE;
}

RpMeshHeader *RpBuildMeshGenerateDefaultTriStrip(RpBuildMesh *buildMesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(buildMesh && buildMesh->numTriangles > 0, "buildMesh", nullptr);
    // The three flags are preprocess, exhaustive and winding. The six methods differ only in
    // these, and none of them reads data.
    return TriStripMeshGenerate(buildMesh, false, false, true);
}

RpMeshHeader *RpBuildMeshGenerateDefaultIgnoreWindingTriStrip(RpBuildMesh *buildMesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(buildMesh && buildMesh->numTriangles > 0, "buildMesh", nullptr);
    return TriStripMeshGenerate(buildMesh, false, false, false);
}

RpMeshHeader *RpBuildMeshGeneratePreprocessTriStrip(RpBuildMesh *buildMesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(buildMesh && buildMesh->numTriangles > 0, "buildMesh", nullptr);
    return TriStripMeshGenerate(buildMesh, true, false, true);
}

RpMeshHeader *RpBuildMeshGeneratePreprocessIgnoreWindingTriStrip(RpBuildMesh *buildMesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(buildMesh && buildMesh->numTriangles > 0, "buildMesh", nullptr);
    return TriStripMeshGenerate(buildMesh, true, false, false);
}

RpMeshHeader *RpBuildMeshGenerateExhaustiveTriStrip(RpBuildMesh *buildMesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(buildMesh && buildMesh->numTriangles > 0, "buildMesh", nullptr);
    return TriStripMeshGenerate(buildMesh, false, true, true);
}

RpMeshHeader *RpBuildMeshGenerateExhaustiveIgnoreWindingTriStrip(RpBuildMesh *buildMesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(buildMesh && buildMesh->numTriangles > 0, "buildMesh", nullptr);
    return TriStripMeshGenerate(buildMesh, false, true, false);
}

// Triangles are taken in build order, without sorting or grouping by material, and each becomes a
// strip of three indices, so its winding is unchanged.
RpMeshHeader *RpBuildMeshGenerateTrivialTriStrip(RpBuildMesh *buildMesh, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(buildMesh && buildMesh->numTriangles > 0, "buildMesh", nullptr);
    const RwUInt32 numTriangles = buildMesh->numTriangles;
    /* One mesh per triangle, and the header counts meshes in 16 bits. */
    RWASSERTRET(numTriangles <= 0xFFFF, nullptr);
    RpMeshHeader *header = _rpMeshHeaderCreate(_rpMeshHeaderBlockSize(numTriangles, 3 * numTriangles));
    if (!header)
        return nullptr;
    header->flags = rpMESHHEADERTRISTRIP;
    header->numMeshes = static_cast<RwUInt16>(numTriangles);
    header->serialNumber = 0;
    header->totalIndices = 3 * numTriangles;
    header->firstMeshOffset = 0;
    auto *mesh = reinterpret_cast<RpMesh *>(header + 1);
    auto *next = reinterpret_cast<RwUInt16 *>(mesh + numTriangles);
    for (RwUInt32 t = 0; t < numTriangles; t++, mesh++)
    {
        // Both the mesh record and its three indices are written in the same step, so record t
        // owns the index places from 3t to 3t + 2.
        const RpBuildMeshTriangle &triangle = buildMesh->meshTriangles[t];
        mesh->indices = next;
        mesh->numIndices = 3;
        mesh->material = triangle.material;
        for (RwUInt16 v : triangle.vertIndex)
            *next++ = v;
    }
    return header;
}
