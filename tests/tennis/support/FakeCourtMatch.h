// A stand-in for the match above the court: an empty singles match on the
// court and clock the test sets, every official shown, the ball the test
// gives (followed by the heads too); call sounds go to gc_Sound and match
// events are dropped unless a test records them.
#pragma once

#include "CourtMatch.h"

class FakeCourtMatch : public ICourtMatch {
public:
    void RecordMatchEvent(int, int, int, float, int, int, float) override {}
    bool IsSinglesMatch() override { return m_Singles; }
    bool IsDoubles() override { return !m_Singles; }
    int GetCourtIndex() override { return m_Court; }
    bool IsSplitScreen() override { return false; }
    double GetGameTime() override { return m_Time; }
    bool GetSpareFlag() override { return false; }
    bool LineJudgeDetail() override { return true; }
    bool BallBoyDetail() override { return true; }
    bool UmpireDetail() override { return true; }
    ICourtBall *GetBall() override { return m_pBall; }
    ICourtBall *GetWatchedBall() override { return GetBall(); }
    bool IsGameOnscreen() override { return true; }

    bool m_Singles = true;
    int m_Court = 0;
    double m_Time = 0.0;
    ICourtBall *m_pBall = nullptr;
};
