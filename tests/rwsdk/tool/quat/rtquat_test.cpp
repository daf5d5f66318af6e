// Quaternions: conversions both ways, rotations and their queries, the
// algebra, checked against hand-worked values, and the unit conversion's
// checks against the measures of its rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine_fixture.h"
#include "rtquat.h"

namespace ostelin::test
{
namespace
{

// Sine and cosine of 45 degrees, the half angle of a quarter turn: a 90 degree rotation about z is
// (0, 0, kSqrtHalf, kSqrtHalf).
constexpr float kSqrtHalf = 0.70710678f;
// The engine's table root is good to about 12 bits.
constexpr float kTableTol = 5e-4f;

RtQuat Quat(float x, float y, float z, float w)
{
    RtQuat q;
    RtQuatInit(&q, x, y, z, w);
    return q;
}

// Compares component by component, so q and -q count as different although they stand for the same
// rotation; expected values must carry the sign the engine gives. A tolerance of 0 demands equal
// values, and a NaN component fails.
void ExpectQuatNear(const RtQuat &actual, const RtQuat &expected, float tol)
{
    EXPECT_NEAR(actual.imag.x, expected.imag.x, tol);
    EXPECT_NEAR(actual.imag.y, expected.imag.y, tol);
    EXPECT_NEAR(actual.imag.z, expected.imag.z, tol);
    EXPECT_NEAR(actual.real, expected.real, tol);
}

// The flags claim orthonormal rows without a check, so the caller must pass rows of unit length at
// right angles. The position stays zero.
RwMatrix Rows(RwV3d right, RwV3d up, RwV3d at)
{
    RwMatrix m{};
    m.right = right;
    m.up = up;
    m.at = at;
    m.flags = rwMATRIXTYPEORTHONORMAL;
    return m;
}

class QuatTest : public EngineTest
{
  protected:
    // Reading the error also clears it, so each call sees only what was recorded since the one
    // before. A test that provokes several errors has to take each before provoking the next.
    static RwInt32 TakeError()
    {
        RwError error{};
        RwErrorGet(&error);
        return error.errorCode == E_RW_NOERROR ? 0 : error.errorCode;
    }
};

// What one case computes: a quaternion, or four numbers read from a matrix or a query.
using Compute = std::function<RtQuat()>;

RtQuat FromMatrix(RwMatrix m)
{
    // The nines are no valid answer for any case, so a component the conversion fails to write
    // shows up in the comparison.
    RtQuat q = Quat(9, 9, 9, 9);
    EXPECT_TRUE(RtQuatConvertFromMatrix(&q, &m));
    return q;
}

// Axis and angle of a query as (axis x, y, z, angle).
RtQuat Query(RtQuat q)
{
    // The axis goes into the vector part and the angle, in degrees, into w, so that a query fits
    // the same table as the quaternion results. The start values are ones that no case expects.
    RwV3d axis{9, 9, 9};
    RwReal angle = -1.0f;
    EXPECT_EQ(RtQuatQueryRotate(&q, &axis, &angle), &q);
    return Quat(axis.x, axis.y, axis.z, angle);
}

// The default result of sevens shows whether an operation wrote at all: the reciprocal of zero is
// expected to leave them in place.
template <void (*Op)(RtQuat *, const RtQuat *)> RtQuat Apply(RtQuat in, RtQuat result = Quat(7, 7, 7, 7))
{
    Op(&result, &in);
    return result;
}

// The diagonal of the general conversion's matrix, and one term off it: (r.x, u.y, a.z, r.y).
RtQuat MatrixDiagonal(RtQuat q)
{
    RwMatrix m{};
    RtQuatConvertToMatrix(&q, &m);
    return Quat(m.right.x, m.up.y, m.at.z, m.right.y);
}

// The computation is stored as a callable and runs only in the loop, under the case's trace, so a
// failure inside a helper such as FromMatrix is also reported with the case's name.
struct QuatCase
{
    const char *name;
    Compute compute;
    RtQuat expected;
    float tol;
};

TEST_F(QuatTest, EdgeCases)
{
    // With z = sin 135° and w = cos 135° = -sin 135°, the half angle is 135°, a turn of 270° about
    // +z. The query is expected to give the shorter equal turn, 90° about -z.
    const float s135 = std::sin(135.0f * 3.14159265f / 180.0f);
    RtQuat unit = Quat(0, 0, 0, 1);
    const RwV3d odd{-2, 1, 0.5f};
    RtQuatRotate(&unit, &odd, 123.0f, rwCOMBINEREPLACE);
    // A half turn has w = 0 (the matrix trace is -1, and 4w² = 1 + trace), so the vector part has
    // to come from the diagonal. For the turn about (1,1,0) the diagonal is 0, 0, -1, so x and y
    // tie. The lambdas that capture by reference use unit and s135, which must outlive the loop
    // below.
    const QuatCase cases[] = {
        {"identity matrix", [] { return FromMatrix(Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1})); }, Quat(0, 0, 0, 1), kTableTol},
        {"180 about x", [] { return FromMatrix(Rows({1, 0, 0}, {0, -1, 0}, {0, 0, -1})); }, Quat(1, 0, 0, 0), kTableTol},
        {"180 about y", [] { return FromMatrix(Rows({-1, 0, 0}, {0, 1, 0}, {0, 0, -1})); }, Quat(0, 1, 0, 0), kTableTol},
        {"180 about z", [] { return FromMatrix(Rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1})); }, Quat(0, 0, 1, 0), kTableTol},
        {"180 about (1,1,0): the tie takes the Y case",
         [] { return FromMatrix(Rows({0, 1, 0}, {1, 0, 0}, {0, 0, -1})); }, Quat(kSqrtHalf, kSqrtHalf, 0, 0), kTableTol},
        {"90 about (0,0,2)",
         [] {
             // Starting from fives shows that the replace mode ignores the old value. The axis has
             // length 2, so the expected unit result also needs the axis to be normalised.
             RtQuat q = Quat(5, 5, 5, 5);
             const RwV3d z2{0, 0, 2};
             RtQuatRotate(&q, &z2, 90.0f, rwCOMBINEREPLACE);
             return q;
         },
         Quat(0, 0, 0.7071068f, 0.7071068f), 1e-6f},
        {"query of the negated identity", [] { return Query(Quat(0, 0, 0, -1)); }, Quat(0, 0, 0, 0), 1e-5f},
        {"query of 90 about z", [] { return Query(Quat(0, 0, kSqrtHalf, kSqrtHalf)); }, Quat(0, 0, 1, 90), 1e-3f},
        {"query with negative w flips the axis", [&] { return Query(Quat(0, 0, s135, -s135)); }, Quat(0, 0, -1, 90), 1e-3f},
        {"query of 180 about y", [] { return Query(Quat(0, 1, 0, 0)); }, Quat(0, 1, 0, 180), 1e-3f},
        {"reciprocal of zero leaves the result", [] { return Apply<RtQuatReciprocal>(Quat(0, 0, 0, 0)); }, Quat(7, 7, 7, 7), 0.0f},
        {"reciprocal", [] { return Apply<RtQuatReciprocal>(Quat(0, 0, 0, 2)); }, Quat(0, 0, 0, 0.5f), 0.0f},
        {"square root of -4", [] { return Apply<RtQuatSquareRoot>(Quat(0, 0, 0, -4)); }, Quat(2, 0, 0, 0), kTableTol},
        {"square root of 4", [] { return Apply<RtQuatSquareRoot>(Quat(0, 0, 0, 4)); }, Quat(0, 0, 0, 2), kTableTol},
        {"unit log then unit exp", [&] { return Apply<RtQuatUnitExp>(Apply<RtQuatUnitLog>(unit)); }, unit, 1e-3f},
        {"general matrix of (0,0,0,2) is the identity", [] { return MatrixDiagonal(Quat(0, 0, 0, 2)); }, Quat(1, 1, 1, 0), 0.0f},
        {"zero quaternion gives the identity", [] { return MatrixDiagonal(Quat(0, 0, 0, 0)); }, Quat(1, 1, 1, 0), 0.0f},
    };
    for (const QuatCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectQuatNear(c.compute(), c.expected, c.tol);
    }
    // This has to come before the conversion below, which raises an assertion on purpose; the
    // table itself must raise none, even for its zero and non-unit inputs.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);

    // A quaternion that is not unit makes a matrix outside the tolerances: reported.
    const RtQuat notUnit = Quat(1, 0, 0, 1);
    RwMatrix m;
    // The squared length here is 2. The unit conversion does not divide it out, whereas the
    // general conversion turns (0,0,0,2) into the exact identity above.
    RtQuatUnitConvertToMatrix(&notUnit, &m);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGASSERT, "(mpMatrix) && (tolerance.Normal >= _rwMatrixNormalError((mpMatrix)))"));
}

TEST_F(QuatTest, ConvertFromMatrixRefusesNullWithoutError)
{
    RtQuat q = Quat(0, 0, 0, 1);
    RwMatrix m = Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_FALSE(RtQuatConvertFromMatrix(nullptr, &m));
    EXPECT_FALSE(RtQuatConvertFromMatrix(&q, nullptr));
    // The refusal shows only in the return value. This differs from RtQuatRotate and
    // RtQuatQueryRotate, which record E_RW_NULLP for a null argument.
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(QuatTest, MatrixRoundTrip)
{
    RtQuat q = Quat(0, 0, 0, 1);
    const RwV3d axis{1, 2, 3};
    RtQuatRotate(&q, &axis, 70.0f, rwCOMBINEREPLACE);
    RwMatrix m;
    RtQuatUnitConvertToMatrix(&q, &m);
    EXPECT_EQ(m.flags, static_cast<RwUInt32>(rwMATRIXTYPEORTHONORMAL));
    RtQuat back;
    RtQuatConvertFromMatrix(&back, &m);
    // Comparing signs is valid here because w = cos 35° ≈ 0.82 is positive, and the conversion
    // back is expected to give the quaternion with positive w. A turn beyond 180° would have a
    // negative w.
    ExpectQuatNear(back, q, kTableTol);
    RwMatrix general;
    RtQuatConvertToMatrix(&q, &general);
    EXPECT_NEAR(general.up.z, m.up.z, 1e-6f);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

TEST_F(QuatTest, RotateCombines)
{
    RtQuat q = Quat(5, 5, 5, 5);
    const RwV3d z2{0, 0, 2};
    ASSERT_EQ(RtQuatRotate(&q, &z2, 90.0f, rwCOMBINEREPLACE), &q);

    // Pre- and post-concatenation: old · R and R · old (they differ for these axes).
    const RwV3d x{1, 0, 0};
    // R alone, built by replacing, so the two expected products come from RtQuatMultiply and do
    // not rely on the combine modes under test.
    RtQuat r = Quat(0, 0, 0, 1);
    RtQuatRotate(&r, &x, 60.0f, rwCOMBINEREPLACE);
    const RtQuat old = q;
    RtQuat pre = old, post = old, expectPre, expectPost;
    RtQuatRotate(&pre, &x, 60.0f, rwCOMBINEPRECONCAT);
    RtQuatRotate(&post, &x, 60.0f, rwCOMBINEPOSTCONCAT);
    RtQuatMultiply(&expectPre, &old, &r);
    RtQuatMultiply(&expectPost, &r, &old);
    ExpectQuatNear(pre, expectPre, 1e-6f);
    ExpectQuatNear(post, expectPost, 1e-6f);
    // Guards the test itself: if the products were equal, swapped combine modes would pass. The
    // cross product of (0, 0, 0.707) and (0.5, 0, 0) gives y = 0.354 in one order and -0.354 in
    // the other, a difference of about 0.71.
    EXPECT_GT(std::fabs(expectPre.imag.y - expectPost.imag.y), 0.1f);
}

TEST_F(QuatTest, RotateRefusesBadCombineAndNulls)
{
    RtQuat q = Quat(1, 2, 3, 4);
    const RwV3d x{1, 0, 0};
    EXPECT_EQ(RtQuatRotate(&q, &x, 30.0f, static_cast<RwOpCombineType>(3)), nullptr);
    EXPECT_EQ(TakeError(), E_RW_BADPARAM);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_BADPARAM : Invalid Parameter passed. Invalid combination type"));
    // The tolerance of 0 shows that a refused combine type leaves the quaternion untouched.
    ExpectQuatNear(q, Quat(1, 2, 3, 4), 0.0f);

    EXPECT_EQ(RtQuatRotate(nullptr, &x, 30.0f, rwCOMBINEREPLACE), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
    EXPECT_EQ(RtQuatRotate(&q, nullptr, 30.0f, rwCOMBINEREPLACE), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
}

TEST_F(QuatTest, QueryRefusesNull)
{
    RwReal angle;
    const RtQuat q = Quat(0, 0, 0, 1);
    EXPECT_EQ(RtQuatQueryRotate(&q, nullptr, &angle), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
}

TEST_F(QuatTest, AlgebraCases)
{
    const RtQuat q = Quat(1, 2, 3, 4);
    RtQuat inverse, product;
    // The squared length of q is 30, so the inverse is (-1, -2, -3, 4) / 30, and w of the product
    // is (16 + 14) / 30 = 1.
    RtQuatReciprocal(&inverse, &q);
    RtQuatMultiply(&product, &q, &inverse);
    ExpectQuatNear(product, Quat(0, 0, 0, 1), 1e-6f);

    RtQuat root;
    // The square root of a square returns the original (w > 0).
    const RtQuat u = Quat(0.1f, 0.2f, 0.3f, 0.9f);
    RtQuat square;
    // The square is (0.18, 0.36, 0.54, 0.67), since w = 0.81 - 0.14. Both u and -u square to this,
    // which is why the root can only be compared for an original with w > 0.
    RtQuatSquare(&square, &u);
    RtQuatSquareRoot(&root, &square);
    ExpectQuatNear(root, u, 2e-3f);

    // exp(log q) = q, also for a quaternion that is not unit; pow(q, 2) = q².
    RtQuat log, back, pow;
    RtQuatLog(&log, &q);
    RtQuatExp(&back, &log);
    // The length of q is √30 ≈ 5.48, and an error in the logarithm is multiplied by that length,
    // hence a wider tolerance than for the near-unit u.
    ExpectQuatNear(back, q, 1e-2f);
    RtQuatPow(&pow, &u, 2.0f);
    ExpectQuatNear(pow, square, 2e-3f);
}

TEST_F(QuatTest, UnitLogExpRoundTripAndNullsRefused)
{
    RtQuat unit = Quat(0, 0, 0, 1);
    const RwV3d axis{-2, 1, 0.5f};
    RtQuatRotate(&unit, &axis, 123.0f, rwCOMBINEREPLACE);
    RtQuat log, back;
    RtQuatUnitLog(&log, &unit);
    EXPECT_EQ(log.real, 0.0f);
    log.real = 5.0f;  // the unit exponential reads only the vector part
    RtQuatUnitExp(&back, &log);
    ExpectQuatNear(back, unit, 1e-3f);

    // Unit power: half the angle.
    RtQuat half, expected = Quat(0, 0, 0, 1);
    // A power multiplies the angle, so 0.5 turns 123° into 61.5°, which the rotation built below
    // has to match.
    RtQuatUnitPow(&half, &unit, 0.5f);
    RtQuatRotate(&expected, &axis, 61.5f, rwCOMBINEREPLACE);
    ExpectQuatNear(half, expected, 1e-3f);

    using Fn = void (*)(RtQuat *, const RtQuat *);
    // The four functions share one signature, so one loop covers null as input and null as output.
    // The output of threes must survive a null input, and taking the error after each call keeps
    // the second check from seeing the first call's error.
    for (Fn fn : {Fn(RtQuatLog), Fn(RtQuatExp), Fn(RtQuatUnitLog), Fn(RtQuatUnitExp)})
    {
        RtQuat out = Quat(3, 3, 3, 3);
        fn(&out, nullptr);
        ExpectQuatNear(out, Quat(3, 3, 3, 3), 0.0f);
        EXPECT_EQ(TakeError(), E_RW_NULLP);
        fn(nullptr, &unit);
        EXPECT_EQ(TakeError(), E_RW_NULLP);
    }
    RtQuatPow(nullptr, &unit, 2.0f);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
    RtQuatUnitPow(&half, nullptr, 2.0f);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
}

// An output that is also an input is reported but still gets the right answer.
TEST_F(QuatTest, AliasedOutputsGetTheRightResult)
{
    const RtQuat a = Quat(0.1f, 0.7f, -0.2f, 0.6f), b = Quat(-0.5f, 0.3f, 0.4f, 0.7f);
    RtQuat expected;
    RtQuatMultiply(&expected, &a, &b);
    RtQuat inPlace = a;
    RtQuatMultiply(&inPlace, &inPlace, &b);
    ExpectQuatNear(inPlace, expected, 0.0f);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "result != q1"));
    // The multiply above overwrote inPlace, so it is loaded again, this time as the right operand.
    inPlace = b;
    RtQuatMultiply(&inPlace, &a, &inPlace);
    ExpectQuatNear(inPlace, expected, 0.0f);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "result != q2"));

    RtQuat turn = Quat(0, 0, 0, 1);
    const RwV3d z{0, 0, 1};
    RtQuatRotate(&turn, &z, 90.0f, rwCOMBINEREPLACE);
    const RwV3d in[2] = {{1, 0, 0}, {0, 2, 3}};
    RwV3d out[2], same[2] = {in[0], in[1]};
    // The same turn runs once into a separate array and once in place. A quarter turn about z maps
    // (x, y, z) to (-y, x, z), so (0, 2, 3) becomes (-2, 0, 3). The in-place results must equal
    // the separate ones exactly.
    RtQuatTransformVectors(out, in, 2, &turn);
    RtQuatTransformVectors(same, same, 2, &turn);
    const RwV3d expectedOut[2] = {{0, 1, 0}, {-2, 0, 3}};
    for (int i = 0; i < 2; i++)
    {
        EXPECT_NEAR(out[i].x, expectedOut[i].x, 1e-6f);
        EXPECT_NEAR(out[i].y, expectedOut[i].y, 1e-6f);
        EXPECT_NEAR(out[i].z, expectedOut[i].z, 1e-6f);
        EXPECT_EQ(same[i].x, out[i].x);
        EXPECT_EQ(same[i].y, out[i].y);
        EXPECT_EQ(same[i].z, out[i].z);
    }
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "vectorsOut != vectorsIn"));
}

// Every check of a unit conversion reports exactly when its measure of the rows says so, for
// quaternions at and around unit length (where the conversion may know the verdict without
// measuring) and far from it, under the default tolerances, the narrowest ones that still
// count as wide, and narrow ones.
TEST_F(QuatTest, UnitConversionChecksGiveTheMeasuresVerdict)
{
    // A failed check is recorded with the text of its condition, so these strings tell the three
    // checks apart and must match the engine's wording.
    const char *normalText = "(mpMatrix) && (tolerance.Normal >= _rwMatrixNormalError((mpMatrix)))";
    const char *orthogonalText = "(mpMatrix) && (tolerance.Orthogonal >= _rwMatrixOrthogonalError((mpMatrix)))";
    const char *determinantText =
        "(mpMatrix) && ((((RwReal)1) - tolerance.Identity) <= _rwMatrixDeterminant((mpMatrix)))";

    // Hand-picked extremes: negative zeros, a component whose square (1e-40) lies below the
    // smallest normal float, and NaN and infinity, which spoil the measures themselves.
    std::vector<RtQuat> quats = {Quat(0, 0, 0, 1), Quat(1, 0, 0, 0), Quat(-0.0f, -0.0f, -0.0f, -1),
                                 Quat(1e-20f, 0, 0, 1), Quat(0.5f, 0.5f, 0.5f, 0.5f),
                                 Quat(std::nanf(""), 0, 0, 1), Quat(0, INFINITY, 0, 0)};
    std::uint32_t state = 7u;
    auto unit = [&state] {
        // A fixed seed and unsigned arithmetic that wraps give the same sequence on every run. The
        // upper 24 bits, which a float holds exactly, are scaled to [-1, 1).
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
    };
    // Squared lengths inside, at and just outside the near-unit band, and far from it.
    const float norms[] = {1.0f, 1.0f + 1e-4f, 1.0f - 1e-4f, 1.0f + 9.99e-4f, 1.0f - 9.99e-4f, 1.001f, 0.999f,
                           1.0011f, 0.9989f, 1.01f, 0.95f, 1.5f, 0.25f};
    for (int k = 0; k < 150; k++)
    {
        float v[4] = {unit(), unit(), unit(), unit()};
        if (k % 5 == 0)
            v[k % 4] *= 1e-4f; // one component nearly zero
        if (k % 7 == 0)
            v[(k + 1) % 4] = 0.0f;
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        for (float n : norms)
        {
            // Scales the direction so that its squared length is n up to rounding: n = 0.25 gives
            // length 0.5. With 150 directions and 13 norms, 1950 quaternions join the 7 above.
            const float s = std::sqrt(n) / length;
            quats.push_back(Quat(v[0] * s, v[1] * s, v[2] * s, v[3] * s));
        }
    }

    const RwMatrixTolerance tolerances[] = {
        {0.01f, 0.01f, 0.01f}, {1e-3f, 1e-3f, 0.005f}, {1e-5f, 1e-6f, 1e-4f}, {0.02f, 1e-4f, 0.5f}};
    for (const RwMatrixTolerance &tol : tolerances)
    {
        // The tolerances are engine state that the conversion reads. If setting them failed, the
        // verdicts below would be compared with the wrong limits, so the test stops.
        ASSERT_TRUE(RwEngineSetMatrixTolerances(&tol));
        for (size_t i = 0; i < quats.size(); i++)
        {
            SCOPED_TRACE(testing::Message() << "tolerance " << tol.Normal << " quaternion " << i);
            // Without clearing, a report from an earlier quaternion would count for this one.
            DebugRecorder::Get().Clear();
            RwMatrix m;
            RtQuatUnitConvertToMatrix(&quats[i], &m);
            const size_t normal = DebugRecorder::Get().Has(rwDEBUGASSERT, normalText);
            const size_t orthogonal = DebugRecorder::Get().Has(rwDEBUGASSERT, orthogonalText);
            const size_t determinant = DebugRecorder::Get().Has(rwDEBUGASSERT, determinantText);
            // The three flags add up to the number of reports, so no check reports twice and no
            // other assertion appears.
            ASSERT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), normal + orthogonal + determinant);
            // The negated form matters for NaN: a comparison with NaN is false, so the check fails
            // and must report, while "error > tolerance" would say that nothing is wrong.
            EXPECT_EQ(normal, !(tol.Normal >= _rwMatrixNormalError(&m)));
            EXPECT_EQ(orthogonal, !(tol.Orthogonal >= _rwMatrixOrthogonalError(&m)));
            // This check has only a lower limit: with a tolerance of 0.01 a determinant of 0.98 is
            // reported, but one of 1.5 is not.
            EXPECT_EQ(determinant, !((1.0f - tol.Identity) <= _rwMatrixDeterminant(&m)));
        }
    }
}

} // namespace
} // namespace ostelin::test
