// What the ball asks of the layers around it: the arena (surface, size, ball
// scale, marks and dust), the net (posts, sag, contact), and the application
// with its match state (air drag, default restitution, clock, difficulty, game
// speed, sounds and the line call). The court and the application implement
// these and install them; until they do, the ball uses built-in defaults: a
// hard court of 42.34 m by 21.973 m, ball scale 1, air drag 0.0035,
// restitution 0.9, game speed 1, no marks, no sound, the singles lines.
#pragma once

#include "rwcore.h"

// Court surface codes of the arena (their own enum, apart from the roster's
// surface bits).
enum eCourtSurface {
    csfOTHER = 0,
    csfCLAY = 1,
    csfGRASS = 2,
    csfHARD = 4,
    csfCARPET = 8,
};

class CBallArena {
public:
    virtual ~CBallArena() = default;
    virtual int GetSurface() = 0;
    virtual float GetCourtLength() = 0;
    virtual float GetCourtWidth() = 0;
    virtual float GetBallScale() = 0;
    virtual void EmitClayDust(const RwV3d *position, float size) = 0;
    virtual void AddBallSplat(float x, float z) = 0;
    virtual void AddScuffMark(const RwV3d *position) = 0;
};

class CBallNet {
public:
    virtual ~CBallNet() = default;
    // x of the outer posts (true) or of the inner, singles posts (false).
    virtual float GetPostX(bool outer) = 0;
    // How far the tape hangs below its height at the posts, at x.
    virtual float GetSag(float x) = 0;
    // Moves the ball off the net plane and changes its velocity in place.
    virtual void BallContact(RwV3d *position, RwV3d *velocity, int event, bool real, bool fromNegativeZ) = 0;
};

class CBallHost {
public:
    virtual ~CBallHost() = default;
    virtual float GetAirDrag() = 0;
    virtual float GetDefaultBallRestitution() = 0;
    virtual double GetGameTime() = 0;
    virtual float GetDifficultyFactor(bool computer) = 0;
    virtual float GetServeEstimateBias() = 0;
    virtual float GetGameSpeedFactor() = 0;
    virtual int GetDifficulty() = 0;
    // Whether a bounce at position is in the half of court end `end` (box -1:
    // the whole half), with the given leeway in metres.
    virtual bool WasBallIn(const RwV3d *position, int end, int box, float leeway) = 0;
    virtual void Play3DSample(int sample, float x, float y, float z, int channel, float level, int frequency) = 0;
};

// Told of every real launch (the teams, which tell their players).
class CBallLaunchListener {
public:
    virtual ~CBallLaunchListener() = default;
    virtual void BallHasBeenLaunched() = 0;
};

// Installs the arena and the application (null: the built-in defaults).
void SetBallArena(CBallArena *arena);
void SetBallHost(CBallHost *host);
CBallArena &BallArena();
CBallHost &BallHost();
