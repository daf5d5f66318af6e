/* Walks over a world's sector tree by line, box and sphere, shared by the
 * world's sector, polygon and atomic queries.
 *
 * The walks keep 64 pending entries on the call stack; a tree that would
 * need more (only a world built in memory can be that deep: the reader
 * refuses such files) is reported and the walk ends with an error. */
#pragma once

#include "rpcollis.h"

/* Pending entries of the sector walks. */
#define rpCOLLWORLDWALKSTACK 64

/* Called for each atomic sector reached, with the part of a line walk's line inside the
 * sector's range (null for the other walks); false stops the walk. */
typedef bool (*RpCollSectorVisit)(RpWorldSector *sector, const RwLine *subLine, void *data);

enum RpCollWalkResult
{
    rpCOLLWALKDONE,    /* every sector reached was visited */
    rpCOLLWALKSTOPPED, /* a visit returned false */
    rpCOLLWALKERROR,   /* the tree is deeper than the stack (reported) */
};

RpCollWalkResult _rpCollWorldLineWalk(const RpWorld *world, const RwLine *line, const RwReal grad[6],
                                      RpCollSectorVisit visit, void *data);
RpCollWalkResult _rpCollWorldBoxWalk(const RpWorld *world, const RwBBox *box, RpCollSectorVisit visit, void *data);
RpCollWalkResult _rpCollWorldSphereWalk(const RpWorld *world, const RwSphere *sphere, RpCollSectorVisit visit,
                                        void *data);

/* Squared distance from the point to the box (0 inside). */
RwReal _rpCollBoxDistance2(const RwBBox *box, const RwV3d *point);
/* Visits the sectors the atomic is tied to; stopped when a visit returns false. */
RpCollWalkResult _rpCollAtomicSectorWalk(RpAtomic *atomic, RpCollSectorVisit visit, void *data);
