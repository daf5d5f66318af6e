// The angle functions: normalising by whole turns, the heading convention and
// the sign function.
#include "Angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Tables and single calls pin down the angle helpers, which work in degrees except where a name
// ends in Rad; NormaliseAngle is checked both by its return value and by the variable it changes.
struct NormaliseCase {
    float in;
    float out;
};

TEST(Angles, NormaliseAngleWritesBackAndReturnsTheFoldedValue)
{
    // Up to 1080 whole turns come off: 540 - 360 = 180 and 190 - 360 = -170, while 180 and -180
    // each keep their sign. Past 1080 the result is 0, not the remainder: 1081 gives 0 rather than
    // 1, as infinity does.
    const NormaliseCase cases[] = {
        {1081.0f, 0.0f}, {-1081.0f, 0.0f}, {540.0f, 180.0f}, {-540.0f, -180.0f}, {1080.0f, 0.0f},
        {190.0f, -170.0f}, {-190.0f, 170.0f}, {180.0f, 180.0f}, {-180.0f, -180.0f}, {45.5f, 45.5f},
        {INFINITY, 0.0f},
    };
    for (const NormaliseCase &c : cases) {
        float a = c.in;
        EXPECT_FLOAT_EQ(NormaliseAngle(&a), c.out) << c.in;
        EXPECT_FLOAT_EQ(a, c.out) << c.in;
    }
}

TEST(Angles, HeadingIsAtan2OfXOverZ)
{
    EXPECT_FLOAT_EQ(ATan2Deg(0.0f, -1.0f), 180.0f);
    EXPECT_FLOAT_EQ(ATan2Deg(1.0f, 0.0f), 90.0f);
    EXPECT_FLOAT_EQ(ATan2Deg(0.0f, 1.0f), 0.0f);
    // The direction of a heading comes back to the heading.
    for (float h : {-135.0f, -90.0f, -30.0f, 0.0f, 60.0f, 179.0f})
        EXPECT_NEAR(ATan2Deg(SinDeg(h), CosDeg(h)), h, 1e-4f) << h;
    EXPECT_NEAR(TanDeg(45.0f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(ATan2Rad(1.0f, 1.0f), 0.78539819f);
}

TEST(Angles, SmallHelpers)
{
    EXPECT_EQ(FloatSign(-2.5f), -1);
    EXPECT_EQ(FloatSign(0.0f), 0);
    EXPECT_EQ(FloatSign(-0.0f), 0);
    EXPECT_EQ(FloatSign(3.0f), 1);
    EXPECT_EQ(FloatAbs(-2.0f), 2.0f);
    EXPECT_EQ(FloatSqrt(9.0f), 3.0f);
}

} // namespace
