// The match's ball and state as the animated characters see them: the ball a
// character holds (placed in the hand, thrown from it) and the host that
// calms the crowd after a ball is thrown up. A player gives its character a
// link to the match ball; the application installs the host with
// SetAnimCharHost and tells it whether a replay is playing.
#pragma once

#include "AnimChar.h"
#include "AnimCharBall.h"

class CBall;

class CAnimCharBallLink : public IAnimCharBall {
public:
    CAnimCharBallLink() = default;
    explicit CAnimCharBallLink(CBall *ball) : m_pBall(ball) {}
    void SetBall(CBall *ball) { m_pBall = ball; }
    CBall *GetBall() const { return m_pBall; }

    // Each does nothing without a ball.
    void SetPosition(float x, float y, float z) override;
    void SetVisible(bool visible) override;
    void SetBallDirectionXZ(float x, float z) override;
    void Launch(int playerNumber, float angle, float speed, float spin, float spinAngle, int fromEnd,
                int serviceSide, float restitution, int shotType) override;

private:
    CBall *m_pBall = nullptr; // not owned
};

class CAnimCharMatchHost : public IAnimCharHost {
public:
    // Through gc_GameState.
    void RestoreCrowdLevel() override;
    // What the installed query says; no query: no replay.
    bool IsPlayingReplay() override { return m_pIsPlayingReplay != nullptr && m_pIsPlayingReplay(); }
    void SetReplayQuery(bool (*isPlayingReplay)()) { m_pIsPlayingReplay = isPlayingReplay; }

private:
    bool (*m_pIsPlayingReplay)() = nullptr;
};
