// CCourtScoreboards: the arena's scoreboards placed by WIMBLEBOARD lines. So
// far the arena makes them and adds boards; the boards' drawing comes later.
#pragma once

#include "rwcore.h"

class CCourtScoreboards {
public:
    void AddBoard(const RwV3d *position, const RwV3d *axisA, const RwV3d *axisB, float size);
};
