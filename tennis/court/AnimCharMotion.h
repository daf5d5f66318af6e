// The character's movement steps, one function each so the per-frame update
// reads as a list: the speed ramp, turning toward a target heading, the slide,
// the 10 m/s cap on a frame's movement, the displacement of a move in the
// character's own frame, and the time checks of shots and sequence marks.
// Headings are degrees, lengths metres, times seconds.
#pragma once

#include "rwcore.h"

// Turning rate when no turn time was given, degrees per second.
constexpr float ANIMCHAR_TURN_RATE = 720.0f;
// Fastest a character may move in one update, metres per second.
constexpr float ANIMCHAR_SPEED_LIMIT = 10.0f;
// A slide shorter than one 60 Hz frame is never applied.
constexpr float ANIMCHAR_MIN_SLIDE_TIME = 0.016666668f;

// current moved toward target by accel * dt (below it) or decel * dt (above
// it, decel negative), never past it; a ramp down ending below 0 gives 0.
float RampSpeed(float current, float target, float accel, float decel, float dt);

// One turning step of rotation toward target. With *turnTime above dt the
// step is the gap's share of dt and *turnTime shrinks (not below 0); else the
// turn runs at 720 degrees a second. The head yaw follows every step so the
// head keeps looking at the same point. Both stay in [-180, 180].
void TurnStep(float *rotation, float target, float *turnTime, float *headYaw, float dt);

// The turn time a new target with no given time gets: a turn in progress
// keeps its time, else |gap| / 720.
float TurnTimeFor(float rotation, float target, float turnTime);

// One slide step: part of *slide moves *position over what is left of
// *slideTime, or all of it on the last step. A slide under 1/60 s is left.
void SlideStep(RwV3d *position, RwV3d *slide, float *slideTime, float dt);

// Caps the distance from start to *position at 10 * dt metres, along the
// movement.
void LimitMovement(RwV3d *position, const RwV3d *start, float dt);

// The court displacement (dx, dz) of a move of side and forward metres in
// the character's frame. Root-motion sequences (type 3) move along
// bodyHeading; others along the direction vector, and not at all when it is 0.
void MoveAtDisplacement(float side, float forward, bool alongBody, float bodyHeading, const RwV3d *direction,
                        float *dx, float *dz);

// The seconds a path of length metres takes at speed; false (nothing to
// take) when the speed or the length is not above 0 or the result is not a
// finite number.
bool PathDuration(float length, float speed, float *duration);

// A sequence mark fires once: when it is set and previous < mark <= current.
bool MarkReached(float previous, float current, float mark);

// At the shot's contact: exact within +-0.09 * speed of contact, else at or
// after it.
bool AtShotContact(float time, float contact, float speed, bool exact);
