// CCourtBallView: a match ball as the court's officials see it (ICourtBall):
// its position and its flight table. The court keeps the view it is given
// (a ball boy sent for the ball holds it), so a view lives as long as its
// owner and is pointed at the ball of the moment; null points at no ball.
#pragma once

#include "CourtMatch.h"

class CBall;

class CCourtBallView : public ICourtBall {
public:
    void SetBall(CBall *ball) { m_pBall = ball; }
    CBall *GetBallObject() const { return m_pBall; }
    // This view on ball, or null when there is no ball.
    ICourtBall *View(CBall *ball)
    {
        m_pBall = ball;
        return ball != nullptr ? this : nullptr;
    }

    RwV3d GetPosition() override;
    int GetFlightPathSize() override;
    float GetFlightTime() override;
    bool GetFlightPathSample(int i, float *x, float *z) override;
    void ClearFlightPath() override;

private:
    CBall *m_pBall = nullptr; // not owned
};
