// The officials' view of a match ball; see CourtBallView.h.
#include "CourtBallView.h"

#include "Ball.h"
#include "FlightPath.h"

// Passes the officials' questions on to whichever ball is currently set, and answers with the
// origin, zero or false when there is none, so callers need no check of their own.
RwV3d CCourtBallView::GetPosition()
{
    RwV3d at = {0.0f, 0.0f, 0.0f};
    if (m_pBall != nullptr)
        m_pBall->GetPositionXYZ(&at.x, &at.y, &at.z);
    return at;
}

int CCourtBallView::GetFlightPathSize() { return m_pBall != nullptr ? m_pBall->GetFlightPathSize() : 0; }

float CCourtBallView::GetFlightTime() { return m_pBall != nullptr ? m_pBall->GetFlightTime() : 0.0f; }

bool CCourtBallView::GetFlightPathSample(int i, float *x, float *z)
{
    // The outputs are left untouched on failure, so callers must test the result before using x
    // and z.
    if (m_pBall == nullptr || i < 0 || i >= m_pBall->GetFlightPathSize())
        return false;
    const FlightPathSample *sample = m_pBall->GetFlightPathSample(i);
    *x = sample->position.x;
    *z = sample->position.z;
    return true;
}

void CCourtBallView::ClearFlightPath()
{
    if (m_pBall != nullptr)
        m_pBall->ClearFlightPath();
}
