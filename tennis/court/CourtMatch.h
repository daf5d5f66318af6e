// ICourtMatch: what the court's effects, line calls and officials ask of the
// match and the application above them: the call sounds, the match events,
// the match type, the court number, the game clock, the detail switches, the
// current ball and its flight table. The match installs its own with
// SetCourtMatch; until then (and in tests that install nothing) the defaults
// answer for an empty singles match with no ball, and sounds go to gc_Sound.
#pragma once

#include "rwcore.h"

class CCharFile;
class CAnimChar;

// The ball as the officials see it: its court position and its flight table.
class ICourtBall {
public:
    virtual ~ICourtBall() = default;
    virtual RwV3d GetPosition() = 0;
    // Samples in the flight table (one per 1/60 s after the launch).
    virtual int GetFlightPathSize() = 0;
    // Seconds since the launch.
    virtual float GetFlightTime() = 0;
    // Sample i's x and z; false outside the table.
    virtual bool GetFlightPathSample(int i, float *x, float *z) = 0;
    virtual void ClearFlightPath() = 0;
};

class ICourtMatch {
public:
    virtual ~ICourtMatch() = default;
    virtual void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency);
    virtual void RecordMatchEvent(int, int, int, float, int, int, float) {}
    // The match's own singles flag (CGameState's), not the arena's.
    virtual bool IsSinglesMatch() { return true; }
    virtual bool IsDoubles() { return false; }
    virtual int GetCourtIndex() { return 0; }
    virtual bool IsSplitScreen() { return false; }
    virtual double GetGameTime() { return 0.0; }
    virtual bool GetSpareFlag() { return false; }
    // The application's detail switches of the three kinds of official.
    virtual bool LineJudgeDetail() { return true; }
    virtual bool BallBoyDetail() { return true; }
    virtual bool UmpireDetail() { return true; }
    // The current match ball; null when there is none.
    virtual ICourtBall *GetBall() { return nullptr; }
    // The ball heads follow: the replay ball while a replay plays, else the
    // match ball; null when there is none or the match is not on screen.
    virtual ICourtBall *GetWatchedBall() { return GetBall(); }
    virtual bool IsGameOnscreen() { return true; }
};

// The installed host (the defaults when none is).
ICourtMatch *GetCourtMatch();
void SetCourtMatch(ICourtMatch *match);
