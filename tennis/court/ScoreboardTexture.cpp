// The scoreboard texture's operations the arena calls; their bodies come later.
#include "ScoreboardTexture.h"

void CScoreboardTexture::Bind() {}
void CScoreboardTexture::MarkDirty() {}
void CScoreboardTexture::Redraw() {}
