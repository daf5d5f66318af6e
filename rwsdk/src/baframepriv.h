/* Frame module internals shared by the frame, synchronisation and frame-list
 * sources; included only in this folder. */
#pragma once

#include "baframe.h"
#include "rwcore.h"

struct rwFrameGlobals
{
    RwFreeList *frames; /* entries of frameTKList.sizeOfStruct bytes */
};

extern RwModuleInfo frameModule;

#define RWFRAMEGLOBAL(var) (RWMODULEGLOBAL(rwFrameGlobals, frameModule)->var)

/* Frames hold pointers: they sit on pointer alignment. */
#define RWFRAMEALIGNMENT(f) (!(reinterpret_cast<RwUIntPtr>(f) & (alignof(RwFrame) - 1)))
