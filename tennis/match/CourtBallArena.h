// CCourtBallArena: the ball's view of the arena (CBallArena) answered by the
// court that is loaded (gc_Court unless another is given): its surface and
// size, the ball scale and colour, the marks, splats, scuffs and dust, the
// painted-line test and the line judges' calls, the serve-speed boards, the
// line judges and ball boys the ball can strike, the collision cylinders
// (the net posts among them) and the lights the ball's shadows fall from.
// Positions are court positions, as the court's own officials keep theirs.
#pragma once

#include "BallLinks.h"

class CCourt;

class CCourtBallArena : public CBallArena {
public:
    explicit CCourtBallArena(CCourt *court = nullptr) : m_pCourt(court) {}

    int GetSurface() override;
    float GetCourtLength() override;
    float GetCourtWidth() override;
    float GetBallScale() override;
    void EmitClayDust(const RwV3d *position, float size) override;
    void AddBallSplat(float x, float z) override;
    void AddScuffMark(const RwV3d *position) override;

    bool TestLineCollision(const RwV3d *point) override;
    void SetBallMark(float x, float z, bool in) override;
    void EmitBounceDust(const RwV3d *position, bool line) override;
    void CallFault(const RwV3d *bounce, bool secondServe) override;
    void CallOut(const RwV3d *bounce) override;
    void ShowServeSpeed(int milesPerHour) override;

    int GetLineJudgeCount() override;
    bool GetLineJudgePosition(int i, RwV3d *at) override;
    int GetBallBoyCount() override;
    bool GetBallBoyPosition(int i, RwV3d *at) override;
    int GetCylinderCount() override;
    bool GetCylinder(int i, SBallCylinder *cylinder) override;

    int GetLightCount() override;
    bool GetLight(int i, SBallLight *light) override;
    RwRGBAReal GetBallColour() override;

private:
    CCourt &Court();
    CCourt *m_pCourt;  // not owned; null: gc_Court
};
