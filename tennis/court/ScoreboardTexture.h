// CScoreboardTexture: the texture the score is drawn into. So far the arena
// makes, binds, marks and redraws it; the drawing comes later.
#pragma once

class CScoreboardTexture {
public:
    void Bind();
    void MarkDirty();
    void Redraw();
};
