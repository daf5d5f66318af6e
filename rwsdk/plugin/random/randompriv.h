/* The random plug-in's engine extension, shared with its tests. */
#pragma once

#include "rprandom.h"

/* Words in the ring, and how far the added word lies behind the front. */
#define rpRANDOMTABLESIZE 31
#define rpRANDOMLAG 3
/* The seed of every engine start. */
#define rpRANDOMDEFAULTSEED 0x9A319039u
/* Draws thrown away after seeding: ten times round the ring. */
#define rpRANDOMWARMUP (10 * rpRANDOMTABLESIZE)

/* The engine extension. Invariant while started: front == (rear + 3) mod 31. */
struct rpRandomGlobals
{
    RwUInt32 *table; /* rpRANDOMTABLESIZE words from RwMalloc; null while not started */
    RwInt32 front;   /* the word the next draw updates and returns, 0..30 */
    RwInt32 rear;    /* the word added to it, three behind, 0..30 */
};

/* The extension's offset in the instance block: set by the attach and by every engine
 * start, -1 once the engine stops. */
extern RwInt32 _rpRandomGlobalsOffset;

/* The extension of the current instance, or null while the engine is not started or the
 * plug-in is not attached. */
rpRandomGlobals *_rpRandomGetGlobals(void);
