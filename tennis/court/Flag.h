// CFlag: an arena's flag on its pole, waving in the wind. So far the arena
// only places it; the cloth and its drawing come with the flag's own work.
#pragma once

class CFlag {
public:
    void SetPosition(float x, float y, float z);
    void SetWindAngle(float degrees);
    void SetSize(float width, float height, float poleHeight);
    void Create(int kind);
};
