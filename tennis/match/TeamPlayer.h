// A player as its team sees it. The team drives its players' readiness,
// serve and rally, ends and ball, and reads their names and positions; the
// player class implements this, and tests install recording fakes.
#pragma once

#include "rwcore.h"

class CBall;
class CTeam;

class CTeamPlayer {
public:
    virtual ~CTeamPlayer() = default;
    virtual void SetTeam(CTeam *team) = 0;
    virtual int GetPlayerNumber() const = 0;   // 0 to 3
    virtual bool IsComputer() const = 0;
    virtual const char *GetName() const = 0;
    virtual const char *GetControllerLabel() const = 0; // "1P", "COM1", ...
    virtual RwV3d GetPosition() const = 0;
    // Service side the player receives on in doubles: 0, 1, or -1 before the draw.
    virtual int GetReceivingSide() const = 0;
    virtual void SetReceivingSide(int side) = 0;

    virtual void SetCourtEnd(int end) = 0;
    virtual void SetCourtEndQuietly(int end) = 0;
    virtual void SetActiveBall(CBall *ball) = 0;
    virtual void SetCameraFacing(bool facing) = 0;
    virtual void GetReadyToServe(int side) = 0;
    virtual void GetReadyToReceive(int side) = 0;
    virtual void GetReadyToReceiveAtNet(int side) = 0;
    virtual void Serve() = 0;
    virtual void EnterRally() = 0;
    virtual void SkipToGame() = 0;
    virtual void ResetForPoint() = 0;
    virtual void BallIsOutOfPlay() = 0;
    virtual void BallHasBeenLaunched() = 0;
    // Runs to the point where the ball will cross the player's depth.
    virtual void RunTo(float x, float z) = 0;

    // The player facing this one across the net (null: none).
    virtual void SetOpponent(CTeamPlayer *opponent) = 0;
    // The frame's work: the update, the shot search of a player that may go
    // for the ball, then the positioning step (keeping clear of the partner,
    // the officials and the court's posts).
    virtual void Process(float dt) = 0;
    virtual void SelectPerfectShot() = 0;
    virtual void ResolveCollisions() = 0;
    // Marks a computer player to let the ball go (it will land out).
    virtual void LetBallGo() = 0;
    // Waiting in the rally with the ball in hand: the serve is due.
    virtual bool IsWaitingToServe() const = 0;
    virtual void StartBouncingBall() = 0;
    // Running to a ball; StopRunning brings the run to a halt.
    virtual bool IsRunning() const = 0;
    virtual void StopRunning() = 0;
    // Where the player stands for the cameras and the head tracking: the
    // ready position while it waits or bounces the ball, else its position.
    virtual RwV3d GetStandingPosition() const = 0;
    // Where the point at the player's position plus offset lies on the
    // 640 x 448 overlay screen (through the current view); false when it
    // cannot be measured.
    virtual bool GetScreenPos(const RwV3d &offset, float *x, float *y) const = 0;
};
