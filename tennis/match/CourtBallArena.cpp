// The ball's view of the loaded court; see CourtBallArena.h.
#include "CourtBallArena.h"

#include "BallBoy.h"
#include "Court.h"
#include "LineJudge.h"

// Answers the ball's questions about its surroundings by forwarding them to one court, picked
// afresh on each call: the court given at construction, or the global one. Plain values and
// effects pass straight through. Judges, ball boys, cylinders and lights are read by index below
// the matching count, and each getter returns false without writing its output when the index is
// out of range or there is nothing to report.
CCourt &CCourtBallArena::Court() { return m_pCourt != nullptr ? *m_pCourt : gc_Court; }

// The court's surface codes are the ball's.
int CCourtBallArena::GetSurface() { return Court().GetSurface(); }
float CCourtBallArena::GetCourtLength() { return Court().GetCourtLength(); }
float CCourtBallArena::GetCourtWidth() { return Court().GetCourtWidth(); }
float CCourtBallArena::GetBallScale() { return Court().GetBallScale(); }

void CCourtBallArena::EmitClayDust(const RwV3d *position, float size)
{
    if (position != nullptr)
        Court().EmitClayDust(position->x, position->y, position->z, size);
}

void CCourtBallArena::AddBallSplat(float x, float z) { Court().AddBallSplat(x, z); }
void CCourtBallArena::AddScuffMark(const RwV3d *position) { Court().AddScuffMark(position, 0); }

bool CCourtBallArena::TestLineCollision(const RwV3d *point)
{
    // The court's test leaves its result in the global LineColl, so the call has to come before
    // the read.
    Court().TestLineCollision(point);
    return LineColl != 0;
}

void CCourtBallArena::SetBallMark(float x, float z, bool in) { Court().SetBallMark(x, z, in); }

// White dust off a painted line; black asks for the court's own colour.
void CCourtBallArena::EmitBounceDust(const RwV3d *position, bool line)
{
    const int level = line ? 255 : 0;
    Court().EmitBounceDust(position, level, level, level);
}

void CCourtBallArena::CallFault(const RwV3d *bounce, bool secondServe) { Court().CallFault(bounce, secondServe); }
void CCourtBallArena::CallOut(const RwV3d *bounce) { Court().CallOut(bounce); }
void CCourtBallArena::ShowServeSpeed(int milesPerHour) { Court().ShowServeSpeed(milesPerHour); }

int CCourtBallArena::GetLineJudgeCount()
{
    const int count = Court().GetNumLineJudges();
    // Capped at the constant, and the position getter checks its index against this same capped
    // count.
    return count < COURT_NUM_LINE_JUDGES ? count : COURT_NUM_LINE_JUDGES;
}

bool CCourtBallArena::GetLineJudgePosition(int i, RwV3d *at)
{
    // The index is checked before the court is asked, so a bad one ends as a null judge and takes
    // the false return below.
    CLineJudge *judge = i >= 0 && i < GetLineJudgeCount() ? Court().GetLineJudge(i) : nullptr;
    if (judge == nullptr || at == nullptr)
        return false;
    *at = *judge->GetPosition();
    return true;
}

int CCourtBallArena::GetBallBoyCount()
{
    const int count = Court().GetNumBallBoys();
    return count < COURT_MAX_BALL_BOYS ? count : COURT_MAX_BALL_BOYS;
}

bool CCourtBallArena::GetBallBoyPosition(int i, RwV3d *at)
{
    CBallBoy *boy = i >= 0 && i < GetBallBoyCount() ? Court().GetBallBoy(i) : nullptr;
    if (boy == nullptr || at == nullptr)
        return false;
    *at = *boy->GetPosition();
    return true;
}

int CCourtBallArena::GetCylinderCount() { return Court().GetColCylinderCount(); }

bool CCourtBallArena::GetCylinder(int i, SBallCylinder *cylinder)
{
    if (i < 0 || i >= GetCylinderCount() || cylinder == nullptr)
        return false;
    // A reference into the court's own data, read only after the range check; the fields are
    // copied out in the order SBallCylinder takes them, with the court's float flag turned into a
    // bool.
    const ColCylinder &c = *Court().GetColCylinder(i);
    *cylinder = SBallCylinder{c.x, c.z, c.radius, c.y, c.top, c.inside != 0.0f};
    return true;
}

int CCourtBallArena::GetLightCount() { return Court().GetNumLights(); }

bool CCourtBallArena::GetLight(int i, SBallLight *light)
{
    RpLight *source = i >= 0 && i < GetLightCount() ? Court().GetLight(i, nullptr) : nullptr;
    // A light without a frame has no place or direction, so it is reported as absent.
    RwFrame *frame = source != nullptr ? RpLightGetFrame(source) : nullptr;
    if (frame == nullptr || light == nullptr)
        return false;
    // The LTM is the frame's world matrix, parents included, so pos and at are the light's world
    // position and facing.
    const RwMatrix *ltm = RwFrameGetLTM(frame);
    *light = SBallLight{static_cast<int>(RpLightGetType(source)), ltm->pos, ltm->at};
    return true;
}

RwRGBAReal CCourtBallArena::GetBallColour() { return *Court().GetBallColour(); }
