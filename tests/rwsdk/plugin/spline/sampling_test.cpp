// Sampling: positions, directions and frames of known splines, path modes,
// parameters outside [0, 1] and parameters that are not numbers.
#include <cmath>
#include <limits>

#include "spline_test.h"

using namespace ostelin::test;

namespace
{

// Checks what a spline reports when it is sampled: a position, a tangent or a whole frame at a
// parameter t. The tests make their splines through Make, which hands them to the fixture, so a
// test can stop at a failed assertion without freeing anything. TearDown then destroys them while
// the engine is still running. Expected values are either literal numbers or samples of the same
// curve taken at another t.
class SplineSamplingTest : public SplineTest
{
  protected:
    void TearDown() override
    {
        // This has to come before the base TearDown, which shuts the engine down and then expects
        // no live block.
        for (RpSpline *spline : m_Splines)
            RpSplineDestroy(spline);
        SplineTest::TearDown();
    }

    RpSpline *Make(RwInt32 type, const std::vector<RwV3d> &points)
    {
        RpSpline *spline = RpSplineCreate(static_cast<RwInt32>(points.size()), type, points.data());
        // A refused creation returns null and is not stored, so TearDown destroys only real
        // splines.
        if (spline)
            m_Splines.push_back(spline);
        return spline;
    }

    static RwV3d At(const RpSpline *spline, RwReal t, RwInt32 path = rpSPLINEPATHSMOOTH)
    {
        // The filler lies off the curves tested here, so a position that was never written shows
        // up as a wrong one.
        RwV3d pos = {-99, -99, -99};
        EXPECT_EQ(RpSplineFindPosition(spline, path, t, &pos, nullptr), &pos) << "t = " << t;
        return pos;
    }

    std::vector<RpSpline *> m_Splines;
};

struct PositionCase
{
    RwReal t;
    RwV3d expected;
};

TEST_F(SplineSamplingTest, OpenSquarePositions)
{
    const RpSpline *spline = Make(rpSPLINETYPEOPENLOOPBSPLINE, kSquare);
    ASSERT_NE(spline, nullptr);
    // Four points make 3 segments, so t = 1/3 and 2/3 fall on the inner points. t = 0.5 is the
    // middle of segment 1, where the weights are 1, 23, 23 and 1 over 48; with solved x values
    // -2/3, 4/3, 4/3 and -2/3 that gives 60 / 48 = 1.25. A negative t is mirrored at 0, not
    // wrapped: -0.25 matches 0.25, while 0.75 would have y = 1.084375.
    const PositionCase cases[] = {
        {0.0f, {0, 0, 0}},
        {1.0f / 3.0f, {1, 0, 0}},
        {2.0f / 3.0f, {1, 1, 0}},
        {1.0f, {0, 1, 0}},
        {0.5f, {1.25f, 0.5f, 0}},
        {0.25f, {0.703125f, -0.084375f, 0}},
        {1.0000001f, {0, 1, 0}},   // just past the end: held at the end
        {-0.25f, {0.703125f, -0.084375f, 0}},
    };
    for (const PositionCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        EXPECT_V3D_NEAR(At(spline, c.t), c.expected.x, c.expected.y, c.expected.z);
    }
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(SplineSamplingTest, OpenSquareDirections)
{
    const RpSpline *spline = Make(rpSPLINETYPEOPENLOOPBSPLINE, kSquare);
    ASSERT_NE(spline, nullptr);
    RwV3d pos, tangent;
    // The curve starts at rest: its zero tangent is reported as up.
    ASSERT_NE(RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, 0.0f, &pos, &tangent), nullptr);
    EXPECT_V3D_NEAR(tangent, 0, 1, 0);
    // Half way the derivative is (0, 1.2, 0), so this (0, 1, 0) is a real direction brought to
    // unit length and not the fallback.
    ASSERT_NE(RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, 0.5f, &pos, &tangent), nullptr);
    EXPECT_V3D_NEAR(pos, 1.25f, 0.5f, 0);
    EXPECT_V3D_NEAR(tangent, 0, 1, 0);

    RwMatrix matrix;
    // The result is the length of the second derivative. In the middle of segment 1 that is half
    // of V1 - V2 - V3 + V4, here (-2, 0, 0).
    EXPECT_NEAR(RpSplineFindMatrix(spline, rpSPLINEPATHSMOOTH, 0.5f, nullptr, &matrix), 2.0f, 1e-5);
    EXPECT_V3D_NEAR(matrix.pos, 1.25f, 0.5f, 0);
    EXPECT_V3D_NEAR(matrix.right, 1, 0, 0);
    // The bend points to -x and the tangent to +y; their cross product is this -z, and right = up
    // x at then points away from the bend.
    EXPECT_V3D_NEAR(matrix.up, 0, 0, -1);
    EXPECT_V3D_NEAR(matrix.at, 0, 1, 0);
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(SplineSamplingTest, StraightLineFrame)
{
    const RpSpline *spline = Make(rpSPLINETYPEOPENLOOPBSPLINE, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    ASSERT_NE(spline, nullptr);
    RwMatrix matrix;
    // No bend: up falls back to y, and right = up x at.
    EXPECT_NEAR(RpSplineFindMatrix(spline, rpSPLINEPATHSMOOTH, 0.5f, nullptr, &matrix), 0.0f, 1e-6);
    EXPECT_V3D_NEAR(matrix.pos, 1.5f, 0, 0);
    EXPECT_V3D_NEAR(matrix.at, 1, 0, 0);
    EXPECT_V3D_NEAR(matrix.up, 0, 1, 0);
    EXPECT_V3D_NEAR(matrix.right, 0, 0, -1);
    // The low two flag bits stand for normalised and orthogonal, so 3 means the frame is
    // orthonormal.
    EXPECT_EQ(RwMatrixOptimize(&matrix, nullptr)->flags & 3u, 3u);

    // A caller's up that is not square to the curve is made so.
    const RwV3d tilted = {1, 1, 0};
    // Taking the part along at = (1, 0, 0) out of (1, 1, 0) leaves (0, 1, 0).
    RpSplineFindMatrix(spline, rpSPLINEPATHSMOOTH, 0.5f, &tilted, &matrix);
    EXPECT_V3D_NEAR(matrix.up, 0, 1, 0);
    EXPECT_V3D_NEAR(matrix.right, 0, 0, -1);
}

TEST_F(SplineSamplingTest, ClosedSquarePositionsWrap)
{
    const RpSpline *spline = Make(rpSPLINETYPECLOSEDLOOPBSPLINE, kSquare);
    ASSERT_NE(spline, nullptr);
    // A closed spline has as many segments as points, so point k sits at k / 4, and k = 4 comes
    // back to point 0.
    for (int k = 0; k <= 4; k++)
    {
        SCOPED_TRACE(testing::Message() << "point " << k);
        const RwV3d &p = kSquare[k % 4];
        EXPECT_V3D_NEAR(At(spline, static_cast<RwReal>(k) / 4.0f), p.x, p.y, p.z);
    }
    // The solved vertices lie at -0.25 and 1.25 on x and y, so y here is (2 * 23 * -0.25 + 2 *
    // 1.25) / 48 = -9 / 48.
    EXPECT_V3D_NEAR(At(spline, 0.125f), 0.5f, -0.1875f, 0);
    const RwV3d quarter = At(spline, 0.25f);
    // Whole turns are dropped and the sign is ignored: -1.25 counts as 1.25 and then as 0.25.
    // Wrapping -0.25 would give 0.75 instead, the point (0, 1, 0).
    for (RwReal t : {1.25f, -0.25f, -1.25f, 3.25f})
    {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        EXPECT_V3D_NEAR(At(spline, t), quarter.x, quarter.y, quarter.z);
    }
}

TEST_F(SplineSamplingTest, EaseInAndOutMode)
{
    for (RwInt32 type : {rpSPLINETYPEOPENLOOPBSPLINE, rpSPLINETYPECLOSEDLOOPBSPLINE})
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const RpSpline *spline = Make(type, kSquare);
        ASSERT_NE(spline, nullptr);
        const RwV3d half = At(spline, 0.5f);
        const RwV3d eighth = At(spline, 0.125f);
        const RwV3d end = At(spline, 1.0f);
        EXPECT_V3D_NEAR(At(spline, 0.5f, rpSPLINEPATHNICEENDS), half.x, half.y, half.z);
        // The first half follows 2 t², so 0.25 gives 2 * 0.0625 = 0.125.
        EXPECT_V3D_NEAR(At(spline, 0.25f, rpSPLINEPATHNICEENDS), eighth.x, eighth.y, eighth.z);
        EXPECT_V3D_NEAR(At(spline, 1.0f, rpSPLINEPATHNICEENDS), end.x, end.y, end.z);
        // 1 - 2 (1 - 0.75)² = 0.875.
        const RwV3d late = At(spline, 0.875f);
        EXPECT_V3D_NEAR(At(spline, 0.75f, rpSPLINEPATHNICEENDS), late.x, late.y, late.z);
    }
}

TEST_F(SplineSamplingTest, RefusedModesAndParameters)
{
    const RpSpline *spline = Make(rpSPLINETYPEOPENLOOPBSPLINE, kSquare);
    ASSERT_NE(spline, nullptr);
    struct Case
    {
        RwInt32 path;
        RwReal t;
        RwInt32 error;
        const char *text;
    };
    const Case cases[] = {
        {12, 0.5f, E_RP_SPLINE_INVTYPE, "E_RP_SPLINE_INVTYPE : Invalid Spline Type"},
        {0, 0.5f, E_RP_SPLINE_INVTYPE, "E_RP_SPLINE_INVTYPE : Invalid Spline Type"},
        {rpSPLINEPATHSMOOTH, std::numeric_limits<RwReal>::quiet_NaN(), E_RW_BADPARAM,
         "E_RW_BADPARAM : Invalid Parameter passed. spline parameter is not a finite number"},
        {rpSPLINEPATHNICEENDS, std::numeric_limits<RwReal>::infinity(), E_RW_BADPARAM, nullptr},
        {rpSPLINEPATHSMOOTH, -std::numeric_limits<RwReal>::infinity(), E_RW_BADPARAM, nullptr},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path " << c.path << " t " << c.t);
        // Without this a report from an earlier case could satisfy the text check below.
        DebugRecorder::Get().Clear();
        RwV3d pos, tangent;
        EXPECT_EQ(RpSplineFindPosition(spline, c.path, c.t, &pos, &tangent), nullptr);
        EXPECT_EQ(TakeError(), c.error);
        if (c.text)
        {
            EXPECT_TRUE(Reported(c.text));
        }
        RwMatrix matrix;
        // The error was taken above, so the code read after this call is its own. The -1 cannot be
        // mistaken for a length.
        EXPECT_EQ(RpSplineFindMatrix(spline, c.path, c.t, nullptr, &matrix), -1.0f);
        EXPECT_EQ(TakeError(), c.error);
    }
}

} // namespace
