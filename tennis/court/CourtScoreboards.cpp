// The arena scoreboards' operations the arena calls; their bodies come later.
#include "CourtScoreboards.h"

void CCourtScoreboards::AddBoard(const RwV3d *, const RwV3d *, const RwV3d *, float) {}
