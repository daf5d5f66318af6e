// CCrowd: the spectators. So far the arena hands over crowd sections and asks
// for every crowd to be dropped; building and drawing come with the crowd.
#pragma once

#include "rpworld.h"

class CCrowd {
public:
    // A crowd section built from the clump (which the caller unloads afterwards).
    static void AddCrowd(int slot, RpClump *clump, int a, int b, int columns, int rows, float number);
    static void DestroyAll();
};
