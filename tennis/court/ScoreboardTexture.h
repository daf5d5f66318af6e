// CScoreboardTexture: the arena's digital scoreboard. The arena texture
// "SC_DIGI" is given the raster of the application's scoreboard camera; when
// the score changes the raster is marked, and at the next scene render it is
// cleared and drawn again with overlay text: names, "VS", the points and the
// games of every set so far.
#pragma once

class CCourt;

class CScoreboardTexture {
public:
    // At arena load: "SC_DIGI" of the court's dictionary shows the scoreboard
    // camera's raster (and gets its own back at teardown).
    void Bind(CCourt *court);
    void MarkDirty();
    // Draws again when marked; at most once however often it was marked.
    void Redraw();
    bool IsDirty() const { return m_bDirty; }

private:
    bool m_bDirty = false;
};
