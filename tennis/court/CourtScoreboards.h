// CCourtScoreboards: the arena's 3D scoreboards placed by WIMBLEBOARD lines.
// Each board is drawn every frame as floating 3D text in its own frame (names
// and "VS", the points, sets won and the games of the current set), but only
// while the camera looks at its face.
#pragma once

#include "rwcore.h"

constexpr int COURT_MAX_SCOREBOARDS = 32;

class CCourtScoreboards {
public:
    virtual ~CCourtScoreboards() = default;
    // With fewer than 32 boards stores the next one; otherwise nothing.
    void AddBoard(const RwV3d *position, const RwV3d *at, const RwV3d *up, float size);
    void Render();
    int GetNumBoards() const { return m_NumBoards; }

private:
    int m_NumBoards = 0;
    RwV3d m_BoardPos[COURT_MAX_SCOREBOARDS] = {};
    RwV3d m_BoardAt[COURT_MAX_SCOREBOARDS] = {};
    RwV3d m_BoardUp[COURT_MAX_SCOREBOARDS] = {};
    float m_BoardSize[COURT_MAX_SCOREBOARDS] = {};
};

// One board: position, facing (at) and up axes, size unit a.
void DrawBoard(const RwV3d &position, const RwV3d &at, const RwV3d &up, float size);
