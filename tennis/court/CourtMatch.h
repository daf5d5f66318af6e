// ICourtMatch: what the court's effects, line calls and officials ask of the
// match and the application above them: the call sounds, the match events,
// the match type, the court number, the game clock, the detail switches, the
// current ball and its flight table. The match installs its own with
// SetCourtMatch; until then (and in tests that install nothing) the court's
// own (CourtMatch.cpp) answers for an empty singles match with no ball. The
// call sounds have the game's own body here (gc_Sound), shared by every host.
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
    virtual void RecordMatchEvent(int team, int code, int second, float delay, int pointCode, int y, float hold) = 0;
    // The match's own singles flag (CGameState's), not the arena's.
    virtual bool IsSinglesMatch() = 0;
    virtual bool IsDoubles() = 0;
    virtual int GetCourtIndex() = 0;
    virtual bool IsSplitScreen() = 0;
    virtual double GetGameTime() = 0;
    virtual bool GetSpareFlag() = 0;
    // The application's detail switches of the three kinds of official.
    virtual bool LineJudgeDetail() = 0;
    virtual bool BallBoyDetail() = 0;
    virtual bool UmpireDetail() = 0;
    // The current match ball; null when there is none.
    virtual ICourtBall *GetBall() = 0;
    // The ball heads follow: the replay ball while a replay plays, else the
    // match ball; null when there is none or the match is not on screen.
    virtual ICourtBall *GetWatchedBall() = 0;
    virtual bool IsGameOnscreen() = 0;
};

// The installed host (the defaults when none is).
ICourtMatch *GetCourtMatch();
void SetCourtMatch(ICourtMatch *match);
