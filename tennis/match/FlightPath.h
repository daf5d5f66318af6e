// The flight table: one program-wide array of up to 500 samples, one per
// 1/60 s after a launch, written whole by every launch and every solver trial
// and read by the ball's playback, the players, the teams and the line judges.
// A fixed array, so a launch allocates nothing. Sample 0 is the state at the
// launch, sample 1 follows half a step later, every later sample a full step.
#pragma once

#include "rwcore.h"

constexpr int FLIGHT_PATH_MAX = 500;

struct FlightPathSample {
    RwV3d position;  // court-relative, before the step
    RwV3d velocity;  // m/s
    float spin;
    float spinAngle; // degrees
    int event;       // net event of the step that led here: -1 none, 0 tape, 1 strap, 2 mesh, 3 post
};
static_assert(sizeof(FlightPathSample) == 36, "a flight sample is nine 32-bit words");

struct CFlightPath {
    FlightPathSample m_Samples[FLIGHT_PATH_MAX];
    int m_Count; // valid samples
};

extern CFlightPath gc_FlightPath;
