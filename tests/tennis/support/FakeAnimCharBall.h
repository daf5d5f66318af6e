// A character's ball and host for tests: every call is written to a log of
// text lines (shared with the character's own events when given), the last
// launch kept whole.
#pragma once

#include "AnimChar.h"
#include "AnimCharBall.h"

#include <string>
#include <vector>

// Position and launch calls add a line to the log, so a test can check their order against other
// events written there. Visibility and direction are only stored, each call replacing the last
// value.
class FakeAnimCharBall : public IAnimCharBall {
public:
    // The log is borrowed: it must not be null, because SetPosition and Launch write through it
    // unchecked, and it must outlive this object.
    explicit FakeAnimCharBall(std::vector<std::string> *log) : m_pLog(log) {}
    void SetPosition(float x, float y, float z) override
    {
        m_Position[0] = x;
        m_Position[1] = y;
        m_Position[2] = z;
        m_pLog->push_back("ball position");
    }
    void SetVisible(bool visible) override { m_Visible = visible; }
    void SetBallDirectionXZ(float x, float z) override
    {
        m_Direction[0] = x;
        m_Direction[1] = z;
    }
    void Launch(int playerNumber, float angle, float speed, float spin, float spinAngle, int fromEnd,
                int serviceSide, float restitution, int shotType) override
    {
        m_pLog->push_back("ball launch");
        m_Launches++;
        m_Player = playerNumber;
        m_Angle = angle;
        m_Speed = speed;
        m_Spin = spin;
        m_SpinAngle = spinAngle;
        m_FromEnd = fromEnd;
        m_ServiceSide = serviceSide;
        m_Restitution = restitution;
        m_ShotType = shotType;
    }

    std::vector<std::string> *m_pLog;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    bool m_Visible = false;
    float m_Direction[2] = {0.0f, 0.0f};
    int m_Launches = 0;
    // Launch overwrites these on each call, so -9 shows that none has been made yet; m_Launches
    // tells repeated launches apart.
    int m_Player = -9, m_FromEnd = -9, m_ServiceSide = -9, m_ShotType = -9;
    float m_Angle = 0.0f, m_Speed = 0.0f, m_Spin = 0.0f, m_SpinAngle = 0.0f, m_Restitution = 0.0f;
};

// Keeps no log: restores are counted, and a test sets m_bReplay to choose the replay answer.
class FakeAnimCharHost : public IAnimCharHost {
public:
    void RestoreCrowdLevel() override { m_CrowdRestored++; }
    bool IsPlayingReplay() override { return m_bReplay; }
    int m_CrowdRestored = 0;
    bool m_bReplay = false;
};
