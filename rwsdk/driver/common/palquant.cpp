/* The palette quantiser (see palquant.h).
 *
 * A colour's tree address spreads the top maxDepth bits of its four channels
 * into nibbles, one per level: nibble L holds bit 7 - L of red, green, blue
 * and alpha, from its bit 3 down. Box statistics (weight, sum, sum of
 * squares) are gathered by walking the tree with the cube each node covers
 * and skipping cubes outside the box; the best cut of a box along an axis is
 * searched position by position and stops once the score falls. The single
 * precision of every sum is part of the result: palettes must come out the
 * same on every machine. A box array of 256 entries bounds the palette, so
 * larger requests are clamped, and looking up a colour that was never added
 * (a missing node) gives index 0 instead of following a null child. */
#include "palquant.h"

#include <cstring>

#include "rwcore.h"

/* Bits per channel the tree distinguishes, and the bit-spread table built for it. */
static RwUInt8 maxDepth = 5;
static RwUInt32 bitSpread[1 << 7];

/* The palette value of a mean colour channel: 255.9999 in single precision. */
static const RwReal rwPalQuantScale = 255.9999f;

/* Statistics of a region of the colour space. */
struct PalQuantStats
{
    RwReal weight;
    RwRGBAReal sum;
    RwReal sumSquares;
};

static void PalQuantBuildBitSpread(void)
{
    const RwInt32 entries = 1 << maxDepth;
    for (RwInt32 v = 0; v < entries; v++) {
        RwUInt32 spread = 0;
        for (RwInt32 j = 0; j < maxDepth; j++)
            if (v & (1 << j))
                spread |= 1u << (4 * (maxDepth - 1 - j));
        bitSpread[v] = spread;
    }
}

static RwUInt32 PalQuantAddress(const RwRGBA *colour)
{
    const RwInt32 shift = 8 - maxDepth;
    return bitSpread[colour->red >> shift] * 8 + bitSpread[colour->green >> shift] * 4 +
           bitSpread[colour->blue >> shift] * 2 + bitSpread[colour->alpha >> shift];
}

/* A fresh node: a branch without children, or a leaf with nothing counted. */
static rwPalQuantNode *PalQuantNewNode(rwPalQuantState *pq, RwBool leaf)
{
    auto *node = static_cast<rwPalQuantNode *>(RwFreeListAlloc(pq->nodeFreeList));
    if (!node)
        return nullptr;
    std::memset(node, 0, sizeof(*node));
    if (leaf)
        node->leaf.index = 255;
    return node;
}

/* The colour's leaf, made with the branches above it when missing; null when out of memory. */
static rwPalQuantLeaf *PalQuantFindLeaf(rwPalQuantState *pq, const RwRGBA *colour)
{
    const RwUInt32 address = PalQuantAddress(colour);
    rwPalQuantNode *node = pq->root;
    for (RwInt32 level = 0; level < maxDepth; level++) {
        rwPalQuantNode *&child = node->branch.children[(address >> (4 * level)) & 0xF];
        if (!child) {
            child = PalQuantNewNode(pq, level == maxDepth - 1);
            if (!child)
                return nullptr;
        }
        node = child;
    }
    return &node->leaf;
}

/* The colour's leaf if it was added, else null. */
static const rwPalQuantLeaf *PalQuantLookupLeaf(const rwPalQuantState *pq, const RwRGBA *colour)
{
    const RwUInt32 address = PalQuantAddress(colour);
    const rwPalQuantNode *node = pq->root;
    for (RwInt32 level = 0; level < maxDepth && node; level++)
        node = node->branch.children[(address >> (4 * level)) & 0xF];
    return node ? &node->leaf : nullptr;
}

/* The colour of pixel x of a row of a 4-, 8- or 32-bit image. */
static const RwRGBA *PalQuantPixel(const RwImage *img, const RwUInt8 *row, RwInt32 x)
{
    if (img->depth == 32)
        return reinterpret_cast<const RwRGBA *>(row) + x;
    /* A 4-bit image's palette has 16 entries whatever its index bytes hold. */
    return &img->palette[row[x] & ((1 << img->depth) - 1)];
}

RwBool _rwPalQuantInit(rwPalQuantState *pq)
{
    RWFUNCTION();
    RWASSERTRET(pq, FALSE);
    PalQuantBuildBitSpread();
    pq->boxes = static_cast<rwPalQuantBox *>(RwCalloc(rwPALQUANTMAXCOLOURS, sizeof(rwPalQuantBox)));
    pq->variances = static_cast<RwReal *>(RwCalloc(rwPALQUANTMAXCOLOURS, sizeof(RwReal)));
    pq->nodeFreeList = RwFreeListCreate(sizeof(rwPalQuantNode), 64, alignof(rwPalQuantNode));
    pq->root = pq->nodeFreeList ? PalQuantNewNode(pq, FALSE) : nullptr;
    if (!pq->boxes || !pq->variances || !pq->root) {
        RwFreeListDestroy(pq->nodeFreeList);
        RwFree(pq->variances);
        RwFree(pq->boxes);
        std::memset(pq, 0, sizeof(*pq));
        return FALSE;
    }
    return TRUE;
}

void _rwPalQuantAddImage(rwPalQuantState *pq, const RwImage *img, RwReal weight)
{
    RWFUNCTION();
    RWASSERTRET(pq && pq->root);
    RWASSERTRET(img);
    if (maxDepth > 6)
        RWMESSAGE("Palettising image for maximum color quality.");
    else
        RWMESSAGE("Palettising image with only %i (of possible %i) colors. Use RwPalQuantSetMaxDepth to "
                  "improve color quality.",
                  1 << (maxDepth + 1), 256);
    if (img->depth != 4 && img->depth != 8 && img->depth != 32)
        return;
    RWASSERTRET(img->cpPixels && (img->depth == 32 || img->palette));
    for (RwInt32 y = 0; y < img->height; y++) {
        const RwUInt8 *row = img->cpPixels + static_cast<size_t>(y) * img->stride;
        for (RwInt32 x = 0; x < img->width; x++) {
            const RwRGBA *colour = PalQuantPixel(img, row, x);
            rwPalQuantLeaf *leaf = PalQuantFindLeaf(pq, colour);
            if (!leaf)
                return;
            RwRGBAReal c;
            RwRGBARealFromRwRGBA(&c, colour);
            const RwRGBAReal w = {c.red * weight, c.green * weight, c.blue * weight, c.alpha * weight};
            leaf->weight += weight;
            leaf->sum.red += w.red;
            leaf->sum.green += w.green;
            leaf->sum.blue += w.blue;
            leaf->sum.alpha += w.alpha;
            leaf->sumSquares += weight * (w.red * w.red + w.green * w.green + w.blue * w.blue + w.alpha * w.alpha);
        }
    }
}

/* ---- Box statistics ---- */

/* Adds the leaves below node that lie in the box (node covers the cube of the given side at
 * origin); with assign set, also gives them the palette index. */
static void PalQuantAddVolume(rwPalQuantNode *node, RwInt32 level, const rwPalQuantBox *box, const RwInt32 origin[4],
                              RwInt32 side, PalQuantStats *stats, RwInt32 assign)
{
    for (RwInt32 axis = 0; axis < 4; axis++)
        if (origin[axis] >= box->upper[axis] || origin[axis] + side <= box->lower[axis])
            return;
    if (level == maxDepth) {
        rwPalQuantLeaf *leaf = &node->leaf;
        stats->weight += leaf->weight;
        stats->sum.red += leaf->sum.red;
        stats->sum.green += leaf->sum.green;
        stats->sum.blue += leaf->sum.blue;
        stats->sum.alpha += leaf->sum.alpha;
        stats->sumSquares += leaf->sumSquares;
        if (assign >= 0)
            leaf->index = static_cast<RwUInt8>(assign);
        return;
    }
    const RwInt32 half = side / 2;
    for (RwInt32 i = 0; i < 16; i++) {
        rwPalQuantNode *child = node->branch.children[i];
        if (!child)
            continue;
        const RwInt32 childOrigin[4] = {origin[0] + ((i & 8) ? half : 0), origin[1] + ((i & 4) ? half : 0),
                                        origin[2] + ((i & 2) ? half : 0), origin[3] + ((i & 1) ? half : 0)};
        PalQuantAddVolume(child, level + 1, box, childOrigin, half, stats, assign);
    }
}

static PalQuantStats PalQuantVolume(rwPalQuantState *pq, const rwPalQuantBox *box, RwInt32 assign)
{
    PalQuantStats stats = {};
    const RwInt32 origin[4] = {0, 0, 0, 0};
    PalQuantAddVolume(pq->root, 0, box, origin, 1 << maxDepth, &stats, assign);
    return stats;
}

static RwReal PalQuantSumLength2(const RwRGBAReal *s)
{
    return s->red * s->red + s->green * s->green + s->blue * s->blue + s->alpha * s->alpha;
}

/* Q - |S|^2 / W; an empty box has none. */
static RwReal PalQuantVariance(rwPalQuantState *pq, const rwPalQuantBox *box)
{
    const PalQuantStats stats = PalQuantVolume(pq, box, -1);
    if (!(stats.weight > 0.0f))
        return 0.0f;
    return stats.sumSquares - PalQuantSumLength2(&stats.sum) / stats.weight;
}

/* The best cut of the box along one axis: its score (0 when none) and position. */
static RwReal PalQuantMaximize(rwPalQuantState *pq, const rwPalQuantBox *box, RwInt32 axis,
                               const PalQuantStats *whole, RwInt32 *position)
{
    RwReal best = 0.0f;
    RwReal previous = 0.0f;
    *position = -1;
    rwPalQuantBox part = *box;
    for (RwInt32 p = box->lower[axis]; p < box->upper[axis]; p++) {
        part.upper[axis] = static_cast<RwUInt8>(p);
        const PalQuantStats lower = PalQuantVolume(pq, &part, -1);
        const RwReal upperWeight = whole->weight - lower.weight;
        if (!(lower.weight > 0.0f) || !(upperWeight > 0.0f))
            continue;
        const RwRGBAReal upperSum = {whole->sum.red - lower.sum.red, whole->sum.green - lower.sum.green,
                                     whole->sum.blue - lower.sum.blue, whole->sum.alpha - lower.sum.alpha};
        const RwReal score =
            PalQuantSumLength2(&lower.sum) / lower.weight + PalQuantSumLength2(&upperSum) / upperWeight;
        if (score > best) {
            best = score;
            *position = p;
        } else if (score < previous) {
            break;
        }
        previous = score;
    }
    return best;
}

/* Splits box b into b and a new box numbered count; FALSE when no axis can be cut. */
static RwBool PalQuantCut(rwPalQuantState *pq, RwInt32 b, RwInt32 count)
{
    rwPalQuantBox *box = &pq->boxes[b];
    const PalQuantStats whole = PalQuantVolume(pq, box, -1);
    RwReal bestScore = 0.0f;
    RwInt32 bestAxis = -1;
    RwInt32 bestPosition = -1;
    for (RwInt32 axis = 0; axis < 4; axis++) {
        RwInt32 position;
        const RwReal score = PalQuantMaximize(pq, box, axis, &whole, &position);
        if (score > bestScore) {
            bestScore = score;
            bestAxis = axis;
            bestPosition = position;
        }
    }
    if (bestAxis < 0)
        return FALSE;
    rwPalQuantBox *added = &pq->boxes[count];
    *added = *box;
    box->upper[bestAxis] = static_cast<RwUInt8>(bestPosition);
    added->lower[bestAxis] = static_cast<RwUInt8>(bestPosition);
    pq->variances[b] = PalQuantVariance(pq, box);
    pq->variances[count] = PalQuantVariance(pq, added);
    return TRUE;
}

/* ---- Resolving and matching ---- */

static RwUInt8 PalQuantChannel(RwReal sum, RwReal scale)
{
    const RwReal v = sum * scale;
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : static_cast<RwUInt8>(v);
}

/* The mean colour of a region as a palette entry. */
static RwRGBA PalQuantMean(const PalQuantStats *stats)
{
    const RwReal scale = stats->weight > 0.0f ? rwPalQuantScale / stats->weight : 0.0f;
    return RwRGBA{PalQuantChannel(stats->sum.red, scale), PalQuantChannel(stats->sum.green, scale),
                  PalQuantChannel(stats->sum.blue, scale), PalQuantChannel(stats->sum.alpha, scale)};
}

static RwInt32 PalQuantCountLeaves(const rwPalQuantNode *node, RwInt32 level)
{
    if (level == maxDepth)
        return 1;
    RwInt32 count = 0;
    for (const rwPalQuantNode *child : node->branch.children)
        if (child)
            count += PalQuantCountLeaves(child, level + 1);
    return count;
}

/* Gives every leaf its own entry in tree order, children 0 to 15. */
static void PalQuantAssignLeaves(rwPalQuantNode *node, RwInt32 level, RwRGBA *palette, RwInt32 *next)
{
    if (level == maxDepth) {
        PalQuantStats stats = {node->leaf.weight, node->leaf.sum, node->leaf.sumSquares};
        palette[*next] = PalQuantMean(&stats);
        node->leaf.index = static_cast<RwUInt8>(*next);
        (*next)++;
        return;
    }
    for (rwPalQuantNode *child : node->branch.children)
        if (child)
            PalQuantAssignLeaves(child, level + 1, palette, next);
}

/* Cuts boxes until there are maxcols of them or none can be cut. */
static void PalQuantCutBoxes(rwPalQuantState *pq, RwInt32 maxcols)
{
    rwPalQuantBox *first = &pq->boxes[0];
    std::memset(first->lower, 0, sizeof(first->lower));
    std::memset(first->upper, 1 << maxDepth, sizeof(first->upper));
    pq->variances[0] = PalQuantVariance(pq, first);
    RwInt32 count = 1;
    while (maxcols >= 2 && count < maxcols) {
        RwInt32 pick = -1;
        RwReal largest = 0.0f;
        for (RwInt32 b = 0; b < count; b++)
            if (pq->variances[b] > largest) {
                largest = pq->variances[b];
                pick = b;
            }
        if (pick < 0)
            break;
        if (PalQuantCut(pq, pick, count))
            count++;
        else
            pq->variances[pick] = 0.0f;
    }
}

RwInt32 _rwPalQuantResolvePalette(RwRGBA *palette, RwInt32 maxcols, rwPalQuantState *pq)
{
    RWFUNCTION();
    RWASSERTRET(palette, 0);
    RWASSERTRET(pq && pq->root && pq->boxes && pq->variances, 0);
    if (maxcols > rwPALQUANTMAXCOLOURS) {
        RWMESSAGE("256 < %d == maxcols", maxcols);
        RWASSERT(maxcols <= 256);
        /* The box table has 256 entries. */
        maxcols = rwPALQUANTMAXCOLOURS;
    }
    if (maxcols < 0)
        maxcols = 0;
    const RwInt32 leaves = PalQuantCountLeaves(pq->root, 0);
    if (leaves <= maxcols) {
        RwInt32 next = 0;
        PalQuantAssignLeaves(pq->root, 0, palette, &next);
        for (RwInt32 e = leaves; e < maxcols; e++)
            palette[e] = RwRGBA{0, 0, 0, 0};
        return leaves;
    }
    PalQuantCutBoxes(pq, maxcols);
    for (RwInt32 e = 0; e < maxcols; e++) {
        const PalQuantStats stats = PalQuantVolume(pq, &pq->boxes[e], e);
        palette[e] = PalQuantMean(&stats);
    }
    return maxcols;
}

void _rwPalQuantMatchImage(RwUInt8 *dstpixels, RwInt32 dststride, RwInt32 dstdepth, RwBool packed,
                           rwPalQuantState *pq, const RwImage *img)
{
    RWFUNCTION();
    RWASSERTRET(dstpixels);
    RWASSERTRET(pq && pq->root);
    RWASSERTRET(img);
    if (img->depth != 4 && img->depth != 8 && img->depth != 32)
        return;
    RWASSERTRET(img->cpPixels && (img->depth == 32 || img->palette));
    const RwInt32 maxcol = dstdepth >= 8 ? 256 : 1 << dstdepth;
    const RwBool pack = (dstdepth == 4) && packed;
    for (RwInt32 y = 0; y < img->height; y++) {
        const RwUInt8 *row = img->cpPixels + static_cast<size_t>(y) * img->stride;
        RwUInt8 *out = dstpixels + static_cast<size_t>(y) * dststride;
        for (RwInt32 x = 0; x < img->width; x++) {
            const rwPalQuantLeaf *leaf = PalQuantLookupLeaf(pq, PalQuantPixel(img, row, x));
            RwInt32 nodeIndex = leaf ? leaf->index : 0;
            if (!(nodeIndex < maxcol)) {
                RWASSERT(nodeIndex < maxcol);
                /* An index the destination cannot hold would select outside its palette. */
                nodeIndex = 0;
            }
            if (!pack) {
                out[x] = static_cast<RwUInt8>(nodeIndex);
            } else if (x & 1) {
                *out = static_cast<RwUInt8>((*out & 0x0F) | (nodeIndex << 4));
                out++;
            } else {
                *out = static_cast<RwUInt8>((*out & 0xF0) | nodeIndex);
            }
        }
    }
}

/* Releases node and everything below it, children first. */
static void PalQuantReleaseNode(rwPalQuantState *pq, rwPalQuantNode *node, RwInt32 level)
{
    if (level < maxDepth)
        for (rwPalQuantNode *child : node->branch.children)
            if (child)
                PalQuantReleaseNode(pq, child, level + 1);
    RwFreeListFree(pq->nodeFreeList, node);
}

void _rwPalQuantTerm(rwPalQuantState *pq)
{
    RWFUNCTION();
    RWASSERTRET(pq);
    if (pq->root)
        PalQuantReleaseNode(pq, pq->root, 0);
    pq->root = nullptr;
    RwFreeListDestroy(pq->nodeFreeList);
    pq->nodeFreeList = nullptr;
    RwFree(pq->variances);
    RwFree(pq->boxes);
    pq->variances = nullptr;
    pq->boxes = nullptr;
}

void RwPalQuantSetMaxDepth(RwUInt32 depth)
{
    RWAPIFUNCTION();
    RWASSERTRET((depth > 1) && (depth < 8));
    maxDepth = static_cast<RwUInt8>(depth);
}

RwUInt32 RwPalQuantGetMaxDepth(void)
{
    RWAPIFUNCTION();
    return maxDepth;
}
