// The ball a character holds, as the character sees it: it is placed in the
// hand while held and thrown when a release window of the sequence ends. The
// match's ball implements this; the character never owns it.
#pragma once

class IAnimCharBall {
public:
    virtual ~IAnimCharBall() = default;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Horizontal direction of the next launch (x, z of a unit vector).
    virtual void SetBallDirectionXZ(float x, float z) = 0;
    // Angle in degrees above the horizontal, speed in m/s.
    virtual void Launch(int playerNumber, float angle, float speed, float spin, float spinAngle, int fromEnd,
                        int serviceSide, float restitution, int shotType) = 0;
};
