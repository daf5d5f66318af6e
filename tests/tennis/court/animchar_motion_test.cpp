// The character's movement steps: speed ramp, turning, slide, the speed cap,
// moves in the character's frame, path durations and the time checks.
#include "AnimCharMotion.h"
#include "Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kAccel = 26.821667f;
// Negative, since RampSpeed expects a signed rate for slowing down.
constexpr float kDecel = -13.410833f;

TEST(AnimCharMotion, SpeedRampsTowardItsTargetNeverPastIt)
{
    // One step changes the speed by at most 2.682 up or 1.341 down. From 0 toward 1 that would
    // overshoot, so the result is the target itself. From 0.5 toward -3 it would give -0.841, and
    // the floor of 0 applies instead of the target.
    struct Case { float current, target, dt, expect; };
    const Case cases[] = {
        {0.0f, 10.0f, 0.1f, 2.6821667f},   // up at 26.821667/s
        {10.0f, 0.0f, 0.1f, 8.6589167f},   // down at 13.410833/s
        {0.0f, 1.0f, 0.1f, 1.0f},          // stops at the target going up
        {5.0f, 4.9f, 0.1f, 4.9f},          // and going down
        {0.5f, -3.0f, 0.1f, 0.0f},         // a ramp down never ends below 0
        {3.0f, 3.0f, 0.1f, 3.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(RampSpeed(c.current, c.target, kAccel, kDecel, c.dt), c.expect)
            << c.current << " toward " << c.target;
}

TEST(AnimCharMotion, ATargetBehindTurnsTheShortWayAt720DegreesASecond)
{
    float target = 190.0f;
    // 190 becomes -170, which makes the short way a turn of 170 degrees in the negative direction.
    NormaliseAngle(&target);
    float rotation = 0.0f, headYaw = 5.0f;
    // The last argument is the turn time already running; with 0 the time follows from the gap,
    // 170 / 720 or about 0.236 s.
    float turnTime = TurnTimeFor(rotation, target, 0.0f);
    EXPECT_FLOAT_EQ(turnTime, 170.0f / 720.0f);
    TurnStep(&rotation, target, &turnTime, &headYaw, kFrame);
    EXPECT_NEAR(rotation, -12.0f, 1e-4f);
    EXPECT_NEAR(headYaw, -7.0f, 1e-4f) << "the head turns with the body";
    int steps = 1;
    // The exact comparison works only because the last step lands on the target itself: fourteen
    // steps cover 168 degrees and the fifteenth the remaining 2. The bound of 100 keeps a failure
    // from looping for ever.
    while (rotation != target && steps < 100) {
        TurnStep(&rotation, target, &turnTime, &headYaw, kFrame);
        steps++;
    }
    EXPECT_EQ(rotation, -170.0f);
    EXPECT_EQ(steps, 15) << "170 degrees at 12 a frame";
    EXPECT_NEAR(headYaw, 5.0f - 170.0f, 1e-3f);
}

TEST(AnimCharMotion, TurnTimesAndTheWrapAt180)
{
    // A given turn time spreads the gap over it.
    float rotation = 0.0f, headYaw = 0.0f, turnTime = 0.5f;
    // 0.1 s out of 0.5 s is a fifth of the 90 degree gap, so 18 degrees, and 0.4 s remain for the
    // rest.
    TurnStep(&rotation, 90.0f, &turnTime, &headYaw, 0.1f);
    EXPECT_FLOAT_EQ(rotation, 18.0f);
    EXPECT_FLOAT_EQ(turnTime, 0.4f);
    // A turn in progress keeps its time when a new target comes without one.
    EXPECT_FLOAT_EQ(TurnTimeFor(rotation, -90.0f, 0.4f), 0.4f);
    // Crossing 180 stays normalised.
    rotation = 175.0f;
    headYaw = 178.0f;
    // With no turn time the step uses the 720 degrees a second, 12 in this frame. The body goes
    // from 175 to 187, which is -173, and the head from 178 to 190, which is -170.
    turnTime = 0.0f;
    TurnStep(&rotation, -170.0f, &turnTime, &headYaw, kFrame);
    EXPECT_NEAR(rotation, -173.0f, 1e-4f);
    EXPECT_NEAR(headYaw, -170.0f, 1e-4f);
}

TEST(AnimCharMotion, SlideSpreadsOverItsTimeAndShortOnesNeverApply)
{
    RwV3d position = {1.0f, 0.0f, 1.0f};
    RwV3d slide = {0.4f, 0.0f, -0.2f};
    float slideTime = 0.1f;
    // A quarter of the time applies a quarter of the slide: 0.1 in x and -0.05 in z. Both the
    // slide and its time are reduced to what is left.
    SlideStep(&position, &slide, &slideTime, 0.025f);
    EXPECT_FLOAT_EQ(position.x, 1.1f);
    EXPECT_FLOAT_EQ(position.z, 0.95f);
    EXPECT_FLOAT_EQ(slide.x, 0.3f);
    EXPECT_FLOAT_EQ(slideTime, 0.075f);
    // The step is longer than the 0.075 s left, so just the remaining 0.3 and -0.15 are applied
    // and the slide ends at zero.
    SlideStep(&position, &slide, &slideTime, 0.1f);
    EXPECT_FLOAT_EQ(position.x, 1.4f);
    EXPECT_FLOAT_EQ(position.z, 0.8f);
    EXPECT_EQ(slide.x, 0.0f);
    EXPECT_EQ(slideTime, 0.0f);

    RwV3d still = {0.0f, 0.0f, 0.0f};
    RwV3d shortSlide = {1.0f, 0.0f, 0.0f};
    // Being shorter than the step is not what rules a slide out, as the 0.075 s above were applied
    // in a step of 0.1 s. One of 0.01 s moves nothing, and the slide itself is left uncleared.
    float shortTime = 0.01f;
    SlideStep(&still, &shortSlide, &shortTime, kFrame);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(shortSlide.x, 1.0f);
}

TEST(AnimCharMotion, AFrameMovesAtMostTenMetresASecond)
{
    RwV3d start = {1.0f, 0.0f, 2.0f};
    RwV3d jump = {4.0f, 0.0f, 6.0f}; // 5 m away
    // The limit is 10 times 0.1, so 1 m. The move of 3 and 4 m is scaled by 1/5 to 0.6 and 0.8,
    // which keeps its direction.
    LimitMovement(&jump, &start, 0.1f);
    EXPECT_FLOAT_EQ(jump.x, 1.6f);
    EXPECT_FLOAT_EQ(jump.z, 2.8f);
    RwV3d step = {1.1f, 0.0f, 2.0f};
    LimitMovement(&step, &start, 0.1f);
    EXPECT_FLOAT_EQ(step.x, 1.1f) << "within the limit: untouched";
    RwV3d any = {2.0f, 0.0f, 2.0f};
    // A step of 0 s gives a limit of 0 m, so the position goes back to the start.
    LimitMovement(&any, &start, 0.0f);
    EXPECT_EQ(any.x, 1.0f) << "no time, no movement";
}

TEST(AnimCharMotion, MovesInTheCharactersFrame)
{
    // The body flag chooses the frame: with it the heading counts and dir is ignored, without it
    // the reverse. Heading 90 faces +x, and its right side is -z.
    struct Case { float side, forward; bool body; float heading; RwV3d dir; float dx, dz; };
    const Case cases[] = {
        {0.0f, 1.0f, true, 90.0f, {0, 0, 1}, 1.0f, 0.0f},   // root-motion: along the body heading
        {1.0f, 0.0f, true, 90.0f, {0, 0, 1}, 0.0f, -1.0f},
        {0.0f, 1.0f, false, 90.0f, {0, 0, 1}, 0.0f, 1.0f},  // others: along the direction
        {1.0f, 0.0f, false, 0.0f, {1, 0, 0}, 0.0f, -1.0f},
        {1.0f, 1.0f, false, 0.0f, {0, 0, 0}, 0.0f, 0.0f},   // no direction: no move
    };
    for (const Case &c : cases) {
        // Left unset on purpose of the check: the function has to write both, also in the row
        // without a direction, where zeros are expected.
        float dx, dz;
        MoveAtDisplacement(c.side, c.forward, c.body, c.heading, &c.dir, &dx, &dz);
        EXPECT_NEAR(dx, c.dx, 1e-6f);
        EXPECT_NEAR(dz, c.dz, 1e-6f);
    }
}

TEST(AnimCharMotion, APathWithoutSpeedOrLengthIsNotTaken)
{
    // The last row has a finite, positive length and speed, yet 1e30 / 1e-30 overflows a float to
    // infinity, so the quotient needs a check as well as the inputs.
    struct Case { float length, speed; bool taken; float duration; };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {10.0f, 5.0f, true, 2.0f}, {10.0f, 0.0f, false, 0}, {10.0f, -1.0f, false, 0}, {0.0f, 5.0f, false, 0},
        {nan, 5.0f, false, 0},     {10.0f, nan, false, 0},  {inf, 5.0f, false, 0},    {1e30f, 1e-30f, false, 0},
    };
    for (const Case &c : cases) {
        // The -1 shows that a refused path leaves the caller's duration as it was.
        float duration = -1.0f;
        EXPECT_EQ(PathDuration(c.length, c.speed, &duration), c.taken) << c.length << " at " << c.speed;
        EXPECT_EQ(duration, c.taken ? c.duration : -1.0f);
    }
}

TEST(AnimCharMotion, MarksFireOnceAndShotsWithinTheirWindow)
{
    // The arguments are the time before the frame, the time after it and the mark. The mark counts
    // when the frame ends on it but not when it starts on it, so two adjoining frames cannot both
    // fire it. A mark of 0 means unset, even if the frame crosses 0.
    EXPECT_TRUE(MarkReached(0.4f, 0.5f, 0.5f));
    EXPECT_FALSE(MarkReached(0.5f, 0.6f, 0.5f)) << "already passed";
    EXPECT_FALSE(MarkReached(0.3f, 0.4f, 0.5f)) << "not yet";
    EXPECT_FALSE(MarkReached(-0.1f, 0.1f, 0.0f)) << "an unset mark";

    // An exact check accepts times from the contact at 1.0 until 0.09 times 1.5, or 0.135, later;
    // the rows probe 1e-4 either side of that edge. Without exact, a time of 1.5 still counts, but
    // 0.99 is too early.
    struct Case { float t; bool exact; bool at; };
    const Case cases[] = {
        {1.0f, true, true}, {1.0f + 0.09f * 1.5f - 1e-4f, true, true}, {1.0f + 0.09f * 1.5f + 1e-4f, true, false},
        {0.8f, true, false}, {0.99f, false, false}, {1.5f, false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AtShotContact(c.t, 1.0f, 1.5f, c.exact), c.at) << c.t << (c.exact ? " exact" : "");
}

} // namespace
