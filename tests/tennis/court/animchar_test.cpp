// The animated character's placement, turning setters, slide, play state,
// empty-ring queries and path joining.
#include "AnimChar.h"
#include "CharFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test builds its own CAnimChar, drives it through the setters and reads the result back
// through the getters, so no state passes from one test to the next. Refusals and warnings are
// checked by counting captured log lines with Count. A path made by Line belongs to the test that
// asked for it, which destroys it at its end; the character is only handed the pointer.
class AnimCharTest : public CharFixture {
protected:
    // A straight path along +x from (x0, 0, z) to (x1, 0, z).
    static RpSpline *Line(float x0, float x1, float z)
    {
        // Control points at even steps: Line(0, 6, z) gives x = 0, 2, 4 and 6.
        RwV3d points[4];
        for (int i = 0; i < 4; i++)
            points[i] = RwV3d{x0 + (x1 - x0) * static_cast<float>(i) / 3.0f, 0.0f, z};
        return RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, points);
    }
};

TEST_F(AnimCharTest, StartsFacingPlusZStoppedAndEmpty)
{
    CAnimChar c;
    EXPECT_EQ(c.GetRotation(), 0.0f);
    EXPECT_EQ(c.GetTargetRotation(), 0.0f);
    EXPECT_EQ(c.GetDirection(), 0.0f);
    EXPECT_EQ(c.GetDirectionVector()->x, 0.0f);
    EXPECT_EQ(c.GetDirectionVector()->z, 1.0f);
    EXPECT_EQ(c.GetCurrentChannel(), -1);
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(c.GetPlayerId(), 0);
    EXPECT_STREQ(c.GetName(), "Unnamed");
    EXPECT_STREQ(c.GetSequenceName(), "");
    EXPECT_EQ(c.GetSequenceData(), nullptr);
    // Drops what was logged so far, so the count of 1 below can only come from the GetCurrentTime
    // call. With channel -1 that call warns and returns 0.
    Lines().clear();
    EXPECT_EQ(c.GetCurrentTime(), 0.0f);
    EXPECT_EQ(Count("WARNING!!! ANIM CHAR: GetCurrentTime. CHANNEL -1"), 1);
}

TEST_F(AnimCharTest, HeadingsTurnTimesAnd9999)
{
    CAnimChar c;
    // 190 wraps to 190 - 360 = -170. A time of 0 asks for the default rate of 720 degrees a
    // second, so the 170 degrees from heading 0 take about 0.236 s.
    c.SetTargetRotation(190.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.GetTargetRotation(), -170.0f);
    EXPECT_FLOAT_EQ(c.GetDirection(), -170.0f) << "the movement direction follows the target";
    EXPECT_NEAR(c.GetDirectionVector()->x, std::sin(-170.0 * M_PI / 180.0), 1e-6);
    EXPECT_FLOAT_EQ(c.GetTurnTime(), 170.0f / 720.0f);
    // Worked out anew, 90 degrees would take 0.125 s. A time of 0 does not replace the time of a
    // turn already under way, but the explicit 0.3 below does.
    c.SetTargetRotation(90.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.GetTurnTime(), 170.0f / 720.0f) << "a turn in progress keeps its time";
    c.SetTargetRotation(90.0f, 0.3f);
    EXPECT_FLOAT_EQ(c.GetTurnTime(), 0.3f);

    c.SetCurrentRotation(-150.0f);
    EXPECT_FLOAT_EQ(c.GetRotation(), -150.0f);
    EXPECT_FLOAT_EQ(c.GetHeadYaw(), -150.0f) << "the head yaw takes the same turn";
    // The head yaw is turned by the difference and wrapped again: -150 - 40 = -190, which becomes
    // 170.
    c.SetCurrentRotation(170.0f);
    EXPECT_FLOAT_EQ(c.GetHeadYaw(), 170.0f) << "-150 to 170 is -40 the short way";

    // The keep value must leave every heading alone, and the 1.0 s passed along with it is dropped
    // too, so the turn time stays at 0.3.
    c.SetCurrentRotation(ANIMCHAR_KEEP_HEADING);
    c.SetTargetRotation(ANIMCHAR_KEEP_HEADING, 1.0f);
    c.SetDirection(ANIMCHAR_KEEP_HEADING);
    EXPECT_FLOAT_EQ(c.GetRotation(), 170.0f);
    EXPECT_FLOAT_EQ(c.GetTargetRotation(), 90.0f);
    EXPECT_FLOAT_EQ(c.GetTurnTime(), 0.3f);
    EXPECT_FLOAT_EQ(c.GetDirection(), 90.0f);
}

TEST_F(AnimCharTest, MovesAlongTheDirectionAndSlidesUnderTwoMetres)
{
    CAnimChar c;
    c.SetPosition(1.0f, 0.0f, 1.0f);
    c.SetDirection(90.0f);
    // Direction 90 points along +x, so the second argument, 2, takes x from 1 to 3 and leaves z
    // alone.
    c.MoveAt(0.0f, 2.0f);
    EXPECT_NEAR(c.GetPosition()->x, 3.0f, 1e-6f);
    EXPECT_NEAR(c.GetPosition()->z, 1.0f, 1e-6f);

    // The vector is an offset, not a place. Measured from the character at (3, 0, 1), the point
    // (1.5, 1.5) would be only 1.58 m away and would be accepted.
    RwV3d far = {1.5f, 9.0f, 1.5f}; // 2.12 m across; height never counts
    EXPECT_FALSE(c.Slide(0.5f, &far));
    // 1.41 m across, so under the limit; a slide time of 0 is no reason to refuse.
    RwV3d near = {1.0f, 9.0f, 1.0f};
    EXPECT_TRUE(c.Slide(0.0f, &near));
    EXPECT_FALSE(c.Slide(0.5f, nullptr));

    c.Play(2);
    EXPECT_TRUE(c.IsPlaying());
    EXPECT_EQ(c.GetPlayMode(), 2);
    c.Stop();
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(c.GetPlayMode(), 0);
}

TEST_F(AnimCharTest, APathWithoutSpeedOrLengthIsNotTaken)
{
    RpSpline *line = Line(0.0f, 6.0f, 0.0f);
    // Straight up: no horizontal length at all.
    RwV3d up[4] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 3.0f, 0.0f}};
    RpSpline *point = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, up);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(point, nullptr);
    struct Case { const char *name; RpSpline *path; float speed; };
    const Case cases[] = {
        {"speed 0", line, 0.0f}, {"negative speed", line, -2.0f}, {"no length", point, 3.0f}, {"no path", nullptr, 3.0f},
    };
    for (const Case &k : cases) {
        CAnimChar c;
        // Away from x = 0, where the refused paths begin, so a character moved before the refusal
        // would be noticed.
        c.SetPosition(0.5f, 0.0f, 0.0f);
        EXPECT_FALSE(c.FollowSpline(k.path, k.speed, 1)) << k.name;
        EXPECT_EQ(c.GetSpline(), nullptr) << k.name;
        EXPECT_EQ(c.GetPosition()->x, 0.5f) << k.name << ": the character keeps its place";
        // Speed 0 is the risky row: a length divided by it would leave an infinite duration
        // behind.
        EXPECT_TRUE(std::isfinite(c.GetSplineDuration())) << k.name;
    }
    EXPECT_GE(Count("FollowSpline"), 4);
    RpSplineDestroy(point);
    RpSplineDestroy(line);
}

TEST_F(AnimCharTest, AJoinUnderOneMetreFadesInAndOneFartherJumps)
{
    RpSpline *line = Line(0.0f, 6.0f, 0.0f);
    ASSERT_NE(line, nullptr);
    RwV3d start;
    RwV3d tangent;
    // Asks the spline for its start instead of taking the first control point for it.
    RpSplineFindPosition(line, rpSPLINEPATHSMOOTH, 0.0f, &start, &tangent);

    CAnimChar near;
    // Half a metre to the side. The offset is the path's place minus the character's, 0 - 0.5 =
    // -0.5, and taking it off in full at 0 gives the character's own place back; at 1 none of it
    // is left.
    near.SetPosition(start.x, 0.0f, start.z + 0.5f);
    ASSERT_TRUE(near.FollowSpline(line, 3.0f, 1));
    EXPECT_GT(near.GetSplineDuration(), 0.0f);
    EXPECT_FLOAT_EQ(near.GetSplineTime(), 0.1f);
    EXPECT_FLOAT_EQ(near.GetSplineOffset()->z, -0.5f);
    RwV3d p0 = near.GetSplinePoint(0.0f);
    EXPECT_NEAR(p0.z, start.z + 0.5f, 1e-6f) << "the path starts where the character stands";
    RwV3d p1 = near.GetSplinePoint(1.0f);
    EXPECT_NEAR(p1.z, 0.0f, 1e-6f) << "and ends on the path";

    CAnimChar far;
    // The path lies on z = 0, so every point of it is at least 1.5 m away. The offset is then 0,
    // and the character goes straight onto the path. Direction -1 starts 0.1 s before the end,
    // where direction 1 starts 0.1 s after the beginning.
    far.SetPosition(start.x, 0.0f, start.z + 1.5f);
    ASSERT_TRUE(far.FollowSpline(line, 3.0f, -1));
    EXPECT_EQ(far.GetSplineOffset()->z, 0.0f);
    EXPECT_FLOAT_EQ(far.GetSplineTime(), far.GetSplineDuration() - 0.1f);
    RpSplineDestroy(line);
}

} // namespace
