// A test's model made from one geometry: a clump on a frame of its own with
// one atomic of that geometry on the same frame.
#pragma once

#include "rpworld.h"

// The atomic takes its own reference to g; the caller's is given back.
inline RpClump *GeometryClump(RpGeometry *g)
{
    RpClump *clump = RpClumpCreate();
    RwFrame *frame = RwFrameCreate();
    RpClumpSetFrame(clump, frame);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    RpGeometryDestroy(g);
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return clump;
}
