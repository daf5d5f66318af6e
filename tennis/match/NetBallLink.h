// CNetBallLink: the ball's view of the net (CBallNet) answered by the arena's
// CNet, so that the ball's tests against the tape and the posts and its
// contacts use the net's own shape and contact rule.
#pragma once

#include "BallLinks.h"
#include "Net.h"

class CNetBallLink : public CBallNet {
public:
    explicit CNetBallLink(CNet *net) : m_pNet(net) {}
    float GetPostX(bool outer) override { return m_pNet ? m_pNet->GetPostX(outer) : 0.0f; }
    float GetSag(float x) override { return CNet::GetSag(x); }
    void BallContact(RwV3d *position, RwV3d *velocity, int event, bool real, bool fromNegativeZ) override
    {
        if (m_pNet)
            m_pNet->BallContact(position, velocity, event, real, fromNegativeZ);
    }

private:
    CNet *m_pNet;  // not owned
};
