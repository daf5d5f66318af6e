/* The palette quantiser: turns the colours of one or more images into a
 * palette of at most 256 entries and maps pixels to indices into it.
 *
 * Colours are counted in a 16-way tree over red, green, blue and alpha
 * reduced to their top maxDepth bits (default 5). When the tree holds no
 * more cells than palette entries, each cell becomes an entry; otherwise the
 * colour space is cut into boxes, the box of largest variance split where
 * it separates its colours best, until there are as many boxes as entries,
 * and each box's mean colour becomes an entry. Use: _rwPalQuantInit, then
 * _rwPalQuantAddImage for each image, _rwPalQuantResolvePalette once,
 * _rwPalQuantMatchImage for each image to convert, _rwPalQuantTerm. */
#pragma once

#include "bacolor.h"
#include "rwtypes.h"

struct RwFreeList;
struct RwImage;

/* Most palette entries a quantiser resolves. */
#define rwPALQUANTMAXCOLOURS 256

/* A tree node: a branch of 16 children above the last level, a leaf at it. */
union rwPalQuantNode;

struct rwPalQuantLeaf
{
    RwReal weight;      /* total weight of the colours in the cell */
    RwRGBAReal sum;     /* sum of the weighted colours (channels 0..1) */
    RwReal sumSquares;  /* weighted sum of their squared lengths */
    RwUInt8 index;      /* palette entry; 255 until the palette is resolved */
};

struct rwPalQuantBranch
{
    rwPalQuantNode *children[16];  /* null where no colour has arrived */
};

union rwPalQuantNode
{
    rwPalQuantBranch branch;
    rwPalQuantLeaf leaf;
};

/* A box of the colour space in grid units (0 to 2^maxDepth): lower corner inclusive, upper
 * corner exclusive, channels red, green, blue, alpha. */
struct rwPalQuantBox
{
    RwUInt8 lower[4];
    RwUInt8 upper[4];
};

/* One quantiser; the caller keeps the record, the quantiser owns what it points to. */
struct rwPalQuantState
{
    rwPalQuantBox *boxes;     /* rwPALQUANTMAXCOLOURS boxes, zeroed at init */
    RwReal *variances;        /* variance of each box, zeroed at init */
    rwPalQuantNode *root;     /* the tree's root branch */
    RwFreeList *nodeFreeList; /* where the nodes come from */
};

/* Starts a quantiser; FALSE (everything released) when memory runs out. */
RwBool _rwPalQuantInit(rwPalQuantState *pq);
/* Counts the colours of a 4-, 8- or 32-bit image with the weight; other depths add nothing. */
void _rwPalQuantAddImage(rwPalQuantState *pq, const RwImage *img, RwReal weight);
/* Fills up to maxcols entries (at most 256; more is clamped) and gives how many hold colours:
 * the cell count when the cells fit, else maxcols. Unused entries are (0, 0, 0, 0). */
RwInt32 _rwPalQuantResolvePalette(RwRGBA *palette, RwInt32 maxcols, rwPalQuantState *pq);
/* Writes the palette index of every pixel of img into dstpixels (rows dststride apart),
 * two per byte when dstdepth is 4 and packed is set. A colour that was never added, or an
 * index the depth cannot hold, gives index 0. */
void _rwPalQuantMatchImage(RwUInt8 *dstpixels, RwInt32 dststride, RwInt32 dstdepth, RwBool packed,
                           rwPalQuantState *pq, const RwImage *img);
/* Releases the tree and the tables. */
void _rwPalQuantTerm(rwPalQuantState *pq);

/* Bits per channel the tree distinguishes, 2 to 7 (default 5); change it only while no
 * quantiser exists. */
void RwPalQuantSetMaxDepth(RwUInt32 depth);
RwUInt32 RwPalQuantGetMaxDepth(void);
