// The character's movement steps; see AnimCharMotion.h.
#include "AnimCharMotion.h"

#include "Angles.h"

#include <cmath>

// Plain arithmetic for one update's movement: the caller owns the values and passes pointers to
// those a step changes. Turning and sliding keep what is left in those values, so the next call
// carries on from there. CAnimChar::Process runs the speed ramp first, then turning, then the
// slide, and caps the total distance near its end; StepEvents and AtPerfectShot use the time
// checks.
float RampSpeed(float current, float target, float accel, float decel, float dt)
{
    if (current < target) {
        current += accel * dt;
        if (current > target)
            current = target;
    } else if (current > target) {
        current += decel * dt;
        if (current < target)
            current = target;
        if (current < 0.0f)
            current = 0.0f;
    }
    return current;
}

void TurnStep(float *rotation, float target, float *turnTime, float *headYaw, float dt)
{
    float gap = target - *rotation;
    // Wrapping the gap makes the turn go the short way round: from 170 to -170 the raw gap is
    // -340, which wraps to 20.
    NormaliseAngle(&gap);
    float step;
    if (*turnTime > dt) {
        step = gap * dt / *turnTime;
        *turnTime -= dt;
        if (*turnTime < 0.0f)
            *turnTime = 0.0f;
    } else {
        step = static_cast<float>(FloatSign(gap)) * dt * ANIMCHAR_TURN_RATE;
    }
    if (FloatAbs(step) >= FloatAbs(gap)) {
        *rotation = target;
        *headYaw += gap;
    } else {
        *rotation += step;
        *headYaw += step;
    }
    NormaliseAngle(rotation);
    NormaliseAngle(headYaw);
}

float TurnTimeFor(float rotation, float target, float turnTime)
{
    if (turnTime != 0.0f)
        return turnTime;
    float gap = target - rotation;
    return FloatAbs(NormaliseAngle(&gap)) / ANIMCHAR_TURN_RATE;
}

void SlideStep(RwV3d *position, RwV3d *slide, float *slideTime, float dt)
{
    if (*slideTime < ANIMCHAR_MIN_SLIDE_TIME)
        return;
    if (dt < *slideTime) {
        // *slide holds the distance still to go, so the speed stays even: 2 m over 0.5 s at dt 0.1
        // moves 0.4 m and leaves 1.6 m over 0.4 s.
        float share = dt / *slideTime;
        RwV3d d = {slide->x * share, slide->y * share, slide->z * share};
        position->x += d.x;
        position->y += d.y;
        position->z += d.z;
        slide->x -= d.x;
        slide->y -= d.y;
        slide->z -= d.z;
        *slideTime -= dt;
    } else {
        position->x += slide->x;
        position->y += slide->y;
        position->z += slide->z;
        *slide = RwV3d{0.0f, 0.0f, 0.0f};
        *slideTime = 0.0f;
    }
}

void LimitMovement(RwV3d *position, const RwV3d *start, float dt)
{
    RwV3d d = {position->x - start->x, position->y - start->y, position->z - start->z};
    float length = FloatSqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    float limit = ANIMCHAR_SPEED_LIMIT * dt;
    // With dt at 0 or more this also catches a character that did not move, which would otherwise
    // divide by a zero length.
    if (length <= limit)
        return;
    float scale = limit / length;
    position->x = start->x + d.x * scale;
    position->y = start->y + d.y * scale;
    position->z = start->z + d.z * scale;
}

void MoveAtDisplacement(float side, float forward, bool alongBody, float bodyHeading, const RwV3d *direction,
                        float *dx, float *dz)
{
    if (alongBody) {
        float s = SinDeg(bodyHeading);
        float c = CosDeg(bodyHeading);
        *dx = forward * s + side * c;
        *dz = forward * c - side * s;
        return;
    }
    float sx = direction->x;
    float cz = direction->z;
    if (sx == 0.0f && cz == 0.0f) {
        *dx = 0.0f;
        *dz = 0.0f;
        return;
    }
    *dx = sx * forward + cz * side;
    *dz = cz * forward - sx * side;
}

bool PathDuration(float length, float speed, float *duration)
{
    // The negated tests also turn away NaN, which a plain <= 0 would let through. *duration is
    // untouched on failure.
    if (!(speed > 0.0f) || !(length > 0.0f))
        return false;
    float d = length / speed;
    if (!std::isfinite(d))
        return false;
    *duration = d;
    return true;
}

bool MarkReached(float previous, float current, float mark)
{
    // The half-open range fires a mark on a frame boundary once: for mark 0.5, the step 0.4 to 0.5
    // fires and 0.5 to 0.6 does not.
    return mark != 0.0f && previous < mark && mark <= current;
}

bool AtShotContact(float time, float contact, float speed, bool exact)
{
    if (!exact)
        return time >= contact;
    float w = 0.09f * speed;
    return contact - w <= time && time <= contact + w;
}
