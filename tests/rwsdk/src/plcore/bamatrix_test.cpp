// Matrices: flags after each operation, the identity shortcuts, products and
// concatenation order, inversion (orthonormal, generic, singular),
// orthonormalisation's choice of rows, rotation and its query, refused combine
// operations, optimisation against tolerances, module failures, and the
// product's bits against the scalar order on cancelling, signed-zero, denormal
// and non-finite values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "engine_fixture.h"
#include "matrix_reference.h"

using namespace ostelin::test;

namespace
{

// An identity matrix is also orthonormal, so it carries both claims. An operation may drop the
// identity bit and still keep the type bits, which leaves 3.
constexpr RwUInt32 kIdentityFlags = rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL;

// The value initialisation zeroes the pad words too. Without it they would be indeterminate, and
// the whole-matrix comparison in SameWords would depend on stack contents.
RwMatrix MakeMatrix(RwV3d right, RwV3d up, RwV3d at, RwV3d pos, RwUInt32 flags)
{
    RwMatrix m{};
    m.right = right;
    m.up = up;
    m.at = at;
    m.pos = pos;
    m.flags = flags;
    return m;
}

// A tolerance of 0 turns this into an equality test in which -0 still equals 0 and a NaN fails.
void ExpectNear(const RwV3d &v, RwReal x, RwReal y, RwReal z, RwReal tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Compares the four rows only; flags and pads have to be checked separately.
void ExpectRowsNear(const RwMatrix &a, const RwMatrix &b, RwReal tol = 1e-5f)
{
    ExpectNear(a.right, b.right.x, b.right.y, b.right.z, tol);
    ExpectNear(a.up, b.up.x, b.up.y, b.up.z, tol);
    ExpectNear(a.at, b.at.x, b.at.y, b.at.z, tol);
    ExpectNear(a.pos, b.pos.x, b.pos.y, b.pos.z, tol);
}

// Compares every byte, so flags and pads count, 0 differs from -0, and a NaN equals itself when
// its bits match.
bool SameWords(const RwMatrix &a, const RwMatrix &b) { return std::memcmp(&a, &b, sizeof(RwMatrix)) == 0; }

// Uses the engine's table root rather than std::sqrt, because the orthonormalising test compares
// its result exactly with rows the engine normalised. The two roots may differ in the low bits.
RwV3d Normalised(RwV3d v)
{
    const RwReal inv = _rwInvSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x * inv, v.y * inv, v.z * inv};
}

// A skewed, scaled, translated matrix (no flags): the generic paths.
RwMatrix Skewed()
{
    // The determinant is 2 * (4.5 + 0.375) - 0.5 * 0.75 = 9.375, well away from zero, so the
    // matrix has a true inverse.
    return MakeMatrix({2.0f, 0.5f, 0.0f}, {0.25f, 1.5f, -0.5f}, {0.0f, 0.75f, 3.0f}, {1.0f, -2.0f, 4.0f}, 0);
}

class Matrix : public EngineTest
{
  protected:
    // Reading the error also clears it, so each call reports only what happened since the one
    // before. Calling it twice for the same failure would lose the code the second time.
    static RwInt32 LastErrorCode()
    {
        RwError error{};
        RwErrorGet(&error);
        return error.errorCode;
    }
};

TEST_F(Matrix, NewMatrixIsTheFlaggedIdentityAndTolerancesStartAtOneHundredth)
{
    RwMatrix *m = RwMatrixCreate();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags, kIdentityFlags);
    EXPECT_EQ(_rwMatrixIdentityError(m), 0.0f);
    RwMatrixTolerance tol{};
    EXPECT_TRUE(RwEngineGetMatrixTolerances(&tol));
    // Compared as bits, so that a tolerance one rounding step away from 0.01f fails.
    for (RwReal t : {tol.Normal, tol.Orthogonal, tol.Identity})
        EXPECT_EQ(std::bit_cast<RwUInt32>(t), 0x3C23D70Au);
    EXPECT_TRUE(RwMatrixDestroy(m));
    EXPECT_TRUE(RwMatrixDestroy(nullptr));
}

// Each operation on a given start matrix, and the flags it must leave.
struct FlagCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*op)(RwMatrix *m);
    RwUInt32 startFlags;
    RwUInt32 expected;
};

// These live at namespace scope so that the captureless lambdas below can take their addresses.
const RwV3d kMove = {1.0f, 2.0f, 3.0f};
const RwV3d kScale = {2.0f, 3.0f, 4.0f};
const RwV3d kAxis = {0.0f, 1.0f, 0.0f};

TEST_F(Matrix, EachOperationLeavesTheFlagsItClaims)
{
    // 0x100 lies outside the identity and type bits and shows whether unrelated flags survive.
    // Where an operation should clear a claim, the start flags hold it; where it should make one,
    // they mostly lack it. A translation therefore turns the identity flags into 3, since its rows
    // stay orthonormal, while a scale clears the type bits as well.
    const FlagCase cases[] = {
        {"translate replace", [](RwMatrix *m) { RwMatrixTranslate(m, &kMove, rwCOMBINEREPLACE); }, 0, 3},
        {"translate post keeps type bits",
         [](RwMatrix *m) { RwMatrixTranslate(m, &kMove, rwCOMBINEPOSTCONCAT); }, kIdentityFlags, 3},
        {"scale replace", [](RwMatrix *m) { RwMatrixScale(m, &kScale, rwCOMBINEREPLACE); }, kIdentityFlags, 0},
        {"scale pre keeps other bits",
         [](RwMatrix *m) { RwMatrixScale(m, &kScale, rwCOMBINEPRECONCAT); }, kIdentityFlags | 0x100, 0x100},
        {"rotate replace", [](RwMatrix *m) { RwMatrixRotate(m, &kAxis, 30.0f, rwCOMBINEREPLACE); }, 0, 3},
        {"update forgets", [](RwMatrix *m) { RwMatrixUpdate(m); }, kIdentityFlags | 0x100, 0x100},
        {"identity adds", [](RwMatrix *m) { RwMatrixSetIdentity(m); }, 0x100, kIdentityFlags | 0x100},
        {"orthonormalise", [](RwMatrix *m) { RwMatrixOrthoNormalize(m, m); }, kIdentityFlags, 3},
    };
    for (const FlagCase &c : cases) {
        RwMatrix m = MakeMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, c.startFlags);
        c.op(&m);
        EXPECT_EQ(m.flags, c.expected) << c.name;
    }
}

TEST_F(Matrix, IdentityShortcutsCopyAndCanBeSwitchedOff)
{
    RwMatrix a = Skewed();
    // The odd flag and pad value mark the source: a computed product would not carry them over, so
    // finding them in the destination proves a straight copy.
    a.flags = 0x100;
    a.pad1 = 0xABCD;
    RwMatrix id = MakeMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, kIdentityFlags);
    RwMatrix dst{};
    RwMatrixMultiply(&dst, &a, &id);
    EXPECT_TRUE(SameWords(dst, a)) << "a whole copy, flags and pads included";
    // Cleared so that the second product cannot pass on what the first one left behind.
    dst = {};
    RwMatrixMultiply(&dst, &id, &a);
    EXPECT_TRUE(SameWords(dst, a));
    RwMatrixInvert(&dst, &id);
    EXPECT_TRUE(SameWords(dst, id));

    // With the shortcut off the same product is computed in full. The rows still match exactly, as
    // multiplying by 1 and adding 0 lose nothing, but the flags are now the AND of both sources:
    // 0x100 and the identity flags share no bit, so 0 is left.
    _rwMatrixSetOptimizations(0);
    RwMatrixMultiply(&dst, &a, &id);
    ExpectRowsNear(dst, a, 0.0f);
    EXPECT_EQ(dst.flags, a.flags & id.flags);
    // The setting belongs to the engine and not to a matrix, so it has to be put back for later
    // products.
    _rwMatrixSetOptimizations(rwMATRIXOPTIMIZE_IDENTITY);
}

TEST_F(Matrix, ProductsAndConcatenationApplyTheFirstMatrixFirst)
{
    RwMatrix turn;
    RwMatrixRotate(&turn, &kAxis, 90.0f, rwCOMBINEREPLACE);  // x -> -z
    RwMatrix move;
    RwMatrixTranslate(&move, &kMove, rwCOMBINEREPLACE);
    RwMatrix product;
    // The x axis (1, 0, 0) is turned to (0, 0, -1), and a move does not change directions. The
    // turn leaves the origin in place, so the position is the move itself. In the other order the
    // position would be turned as well.
    RwMatrixMultiply(&product, &turn, &move);  // turn, then move
    ExpectNear(product.right, 0.0f, 0.0f, -1.0f);
    ExpectNear(product.pos, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(product.flags, 3u);

    // Post-concatenation applies the new transform last, pre-concatenation first.
    RwMatrix post = turn;
    // Both concatenations must equal the product with zero tolerance, because they multiply the
    // same two matrices in the same order.
    RwMatrixTransform(&post, &move, rwCOMBINEPOSTCONCAT);
    ExpectRowsNear(post, product, 0.0f);
    RwMatrix pre = move;
    RwMatrixTransform(&pre, &turn, rwCOMBINEPRECONCAT);
    ExpectRowsNear(pre, product, 0.0f);

    RwMatrix preMove = turn;
    // The move passes through the turn: with x going to -z and z going to x, (1, 2, 3) becomes (3,
    // 2, -1). The turn has no translation of its own, so transforming the move as a vector gives
    // the whole expected position.
    RwMatrixTranslate(&preMove, &kMove, rwCOMBINEPRECONCAT);  // translation in turn's own axes
    RwV3d expected;
    RwV3dTransformVectors(&expected, &kMove, 1, &turn);
    ExpectNear(preMove.pos, expected.x, expected.y, expected.z);

    RwMatrix postScale = product;
    // Each row is multiplied component by component by (2, 3, 4), so the position (1, 2, 3)
    // becomes (2, 6, 12) and right (0, 0, -1) becomes (0, 0, -4).
    RwMatrixScale(&postScale, &kScale, rwCOMBINEPOSTCONCAT);  // pos scaled too
    ExpectNear(postScale.pos, 2.0f, 6.0f, 12.0f);
    ExpectNear(postScale.right, 0.0f, 0.0f, -4.0f);
}

TEST_F(Matrix, InversionUndoesTheMatrixOnEveryPath)
{
    RwMatrix rigid;
    const RwV3d axis = {1.0f, 1.0f, 0.0f};
    RwMatrixRotate(&rigid, &axis, 33.0f, rwCOMBINEREPLACE);
    RwMatrixTranslate(&rigid, &kMove, rwCOMBINEPOSTCONCAT);
    // The flags select the orthonormal inversion. If they were lost, the loop would run the
    // generic path twice and still pass, so the test stops here.
    ASSERT_EQ(rigid.flags & 3u, 3u);
    const RwMatrix skewed = Skewed();

    // The cast gives both list elements the same pointer type; a const and a non-const pointer
    // together would not deduce.
    for (const RwMatrix *source : {static_cast<const RwMatrix *>(&rigid), &skewed}) {
        RwMatrix inverse;
        RwMatrix back;
        RwMatrixInvert(&inverse, source);
        // The inverse of an orthonormal matrix is orthonormal too and says so; a generic inverse
        // claims nothing.
        EXPECT_EQ(inverse.flags, (source->flags & 3u) == 3u ? 3u : 0u);
        // Shortcuts are off for this product so that the check rests on full arithmetic, and they
        // are restored before the next inversion.
        _rwMatrixSetOptimizations(0);
        RwMatrixMultiply(&back, source, &inverse);
        _rwMatrixSetOptimizations(rwMATRIXOPTIMIZE_IDENTITY);
        EXPECT_LT(_rwMatrixIdentityError(&back), 1e-10f);
    }
}

TEST_F(Matrix, SingularMatricesInvertToTheirAdjugate)
{
    const RwMatrix zero = MakeMatrix({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 6, 7}, 0);
    RwMatrix inverse;
    // A singular source is not refused: the call still returns the destination.
    EXPECT_EQ(RwMatrixInvert(&inverse, &zero), &inverse);
    ExpectNear(inverse.right, 0, 0, 0, 0);
    ExpectNear(inverse.up, 0, 0, 0, 0);
    ExpectNear(inverse.at, 0, 0, 0, 0);
    EXPECT_EQ(inverse.flags, 0u);

    // Rank two: diag(2, 3, 0) has adjugate diag(0, 0, 6).
    const RwMatrix flat = MakeMatrix({2, 0, 0}, {0, 3, 0}, {0, 0, 0}, {0, 0, 0}, 0);
    RwMatrixInvert(&inverse, &flat);
    ExpectNear(inverse.right, 0, 0, 0, 0);
    ExpectNear(inverse.at, 0, 0, 6, 0);
    // Neither the return value nor the error code tells a caller that the source was singular.
    // Whoever needs a real inverse has to check the determinant first.
    EXPECT_EQ(LastErrorCode(), E_RW_NOERROR);
}

// Which rows orthonormalising keeps: the first kept row comes out as the
// normalised original.
struct OrthoCase
{
    const char *name;
    RwMatrix source;
    int keptRow;  // 0 right, 1 up, 2 at
    // All zeros means that right is not checked for this case, as no orthonormal matrix can have a
    // zero row.
    RwV3d rebuiltRight;
};

TEST_F(Matrix, OrthonormalisingKeepsTheMostPerpendicularPair)
{
    // The pairs run in a cycle: right-up, up-at, at-right, and the kept row is the first of the
    // chosen pair. In the fourth case right-up and at-right have a dot product of 0.5 and up-at
    // has 0, so up is kept. In the fifth only right-up is 0.5; the other two tie at 0 and at-right
    // wins, so at is kept. With a zero row, the pair made of the two other rows is chosen.
    const OrthoCase cases[] = {
        {"zero right is rebuilt", MakeMatrix({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0), 1, {1, 0, 0}},
        {"zero up: at and right kept", MakeMatrix({2, 0, 0}, {0, 0, 0}, {0, 0, 3}, {0, 0, 0}, 0), 2, {1, 0, 0}},
        {"zero at: right and up kept", MakeMatrix({0, 2, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0), 0, {0, 1, 0}},
        {"up and at most perpendicular", MakeMatrix({1, 0, 0.5f}, {0.5f, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0), 1,
         {0, 0, 0}},
        {"at and right tie, then up-right larger: at kept",
         MakeMatrix({1, 0.5f, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0), 2, {0, 0, 0}},
        {"all perpendicular (a three-way tie): right kept",
         MakeMatrix({0, 0, 2}, {0, 3, 0}, {-4, 0, 0}, {0, 0, 0}, 0), 0, {0, 0, 1}},
        {"right and up most perpendicular", MakeMatrix({1, 0, 0}, {0, 1, 0.5f}, {0.5f, 0, 1}, {0, 0, 0}, 0), 0,
         {1, 0, 0}},
    };
    for (const OrthoCase &c : cases) {
        RwMatrix out;
        // The sources have flags 0, so the 0x100 expected below can only come from the
        // destination. The stale identity bit must go, as the result is flagged orthonormal only.
        out.flags = rwMATRIXINTERNALIDENTITY | 0x100;
        RwMatrixOrthoNormalize(&out, &c.source);
        const RwV3d *rows[] = {&c.source.right, &c.source.up, &c.source.at};
        const RwV3d *outRows[] = {&out.right, &out.up, &out.at};
        const RwV3d kept = Normalised(*rows[c.keptRow]);
        // Exact equality, because the kept row is only scaled to unit length. A row rebuilt from
        // the others would carry further rounding.
        EXPECT_EQ(outRows[c.keptRow]->x, kept.x) << c.name;
        EXPECT_EQ(outRows[c.keptRow]->y, kept.y) << c.name;
        EXPECT_EQ(outRows[c.keptRow]->z, kept.z) << c.name;
        EXPECT_LT(_rwMatrixNormalError(&out), 1e-6f) << c.name;
        EXPECT_LT(_rwMatrixOrthogonalError(&out), 1e-6f) << c.name;
        // Unit, perpendicular rows have a determinant of +1 or -1. Requiring more than 0.99 rules
        // out a mirrored result, which the two error checks above cannot see.
        EXPECT_GT(_rwMatrixDeterminant(&out), 0.99f) << c.name;
        EXPECT_EQ(out.flags, 0x100u | 3u) << c.name;
        if (c.rebuiltRight.x != 0 || c.rebuiltRight.y != 0 || c.rebuiltRight.z != 0)
            ExpectNear(out.right, c.rebuiltRight.x, c.rebuiltRight.y, c.rebuiltRight.z);
    }
    // Zero and skewed rows count as valid input here, so none of the cases may raise an assertion.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

TEST_F(Matrix, RotationTurnsAboutAnUnnormalisedAxis)
{
    RwMatrix m;
    m.flags = 0;
    // The axis has length 2. Used without normalising, it would distort the rows instead of giving
    // a clean quarter turn, x to y and y to -x.
    const RwV3d z2 = {0.0f, 0.0f, 2.0f};
    EXPECT_EQ(RwMatrixRotate(&m, &z2, 90.0f, rwCOMBINEREPLACE), &m);
    ExpectNear(m.right, 0.0f, 1.0f, 0.0f);
    ExpectNear(m.up, -1.0f, 0.0f, 0.0f);
    ExpectNear(m.pos, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(m.flags, 3u);

    // Pre-concatenating a rotation turns the matrix's own axes.
    RwMatrix moved;
    RwMatrixTranslate(&moved, &kMove, rwCOMBINEREPLACE);
    RwMatrixRotate(&moved, &z2, 90.0f, rwCOMBINEPRECONCAT);
    ExpectNear(moved.right, 0.0f, 1.0f, 0.0f);
    ExpectNear(moved.pos, 1.0f, 2.0f, 3.0f);
    // Post-concatenation turns the position as well: a quarter turn about z takes (x, y) to (-y,
    // x), so (1, 2, 3) becomes (-2, 1, 3). The pre-concatenated turn above left the position
    // alone.
    RwMatrixRotate(&moved, &z2, 90.0f, rwCOMBINEPOSTCONCAT);
    ExpectNear(moved.pos, -2.0f, 1.0f, 3.0f);
}

TEST_F(Matrix, QueryingARotationGivesAxisAngleAndCentre)
{
    struct QueryCase
    {
        RwV3d axis;
        RwReal angle;
        RwV3d expectedAxis;
    };
    // At 180 degrees the sine is 0, so the differences between opposite off-diagonal elements
    // vanish and give no axis. The first three cases make y, x and z the only non-zero component
    // in turn. The axis comes back with unit length: (0, 0, 3) as (0, 0, 1), and (1, 1, 1) with
    // each component 1/sqrt(3) = 0.57735.
    const QueryCase cases[] = {
        {{0, 1, 0}, 180.0f, {0, 1, 0}},  // half turn: the degenerate-axis step
        {{1, 0, 0}, 180.0f, {1, 0, 0}},
        {{0, 0, 3}, 180.0f, {0, 0, 1}},
        {{1, 1, 1}, 60.0f, {0.57735f, 0.57735f, 0.57735f}},
        {{0, 0, 1}, 45.0f, {0, 0, 1}},
    };
    for (const QueryCase &c : cases) {
        RwMatrix m;
        RwMatrixRotate(&m, &c.axis, c.angle, rwCOMBINEREPLACE);
        RwV3d axis;
        RwReal angle = 0;
        RwV3d centre;
        EXPECT_EQ(RwMatrixQueryRotate(&m, &axis, &angle, &centre), &m);
        EXPECT_NEAR(angle, c.angle, 0.02f);
        ExpectNear(axis, c.expectedAxis.x, c.expectedAxis.y, c.expectedAxis.z, 1e-3f);
    }

    // A half turn about the y axis through (1, 0, 0): the centre lies on that line.
    RwMatrix m;
    RwMatrixRotate(&m, &kAxis, 180.0f, rwCOMBINEREPLACE);
    const RwV3d out = {-1.0f, 0.0f, 0.0f};
    RwMatrixTranslate(&m, &out, rwCOMBINEPOSTCONCAT);
    const RwV3d back = {2.0f, 0.0f, 0.0f};
    RwMatrixTranslate(&m, &back, rwCOMBINEPOSTCONCAT);  // net: turn about x = 1
    RwV3d axis;
    RwReal angle;
    RwV3d centre;
    RwMatrixQueryRotate(&m, &axis, &angle, &centre);
    EXPECT_NEAR(angle, 180.0f, 1e-3f);
    ExpectNear(axis, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-5f);
}

// Combine operation 3 is refused by every combining operation, and the matrix stays as it was.
TEST_F(Matrix, AnUnknownCombineOperationIsRefusedAndChangesNothing)
{
    const RwMatrix other = Skewed();
    using Op = RwMatrix *(*)(RwMatrix *m, const RwMatrix *other);
    // All share one signature so that a single loop can run them; only the transform uses the
    // second matrix.
    const Op combining[] = {
        [](RwMatrix *m, const RwMatrix *) { return RwMatrixRotate(m, &kAxis, 30.0f, RwOpCombineType(3)); },
        [](RwMatrix *m, const RwMatrix *) {
            return RwMatrixRotateOneMinusCosineSine(m, &kAxis, 0.5f, 0.5f, RwOpCombineType(3));
        },
        [](RwMatrix *m, const RwMatrix *) { return RwMatrixScale(m, &kScale, RwOpCombineType(3)); },
        [](RwMatrix *m, const RwMatrix *) { return RwMatrixTranslate(m, &kMove, RwOpCombineType(3)); },
        [](RwMatrix *m, const RwMatrix *o) { return RwMatrixTransform(m, o, RwOpCombineType(3)); },
    };
    for (Op op : combining) {
        RwMatrix m = Skewed();
        // Type bits and an unrelated bit are set, so an operation that updated the flags before
        // refusing would be noticed.
        m.flags = 0x103;
        const RwMatrix before = m;
        // Cleared for each operation, otherwise the message from an earlier one would satisfy the
        // check below.
        DebugRecorder::Get().Clear();
        EXPECT_EQ(op(&m, &other), nullptr);
        EXPECT_TRUE(SameWords(m, before));
        EXPECT_EQ(LastErrorCode(), E_RW_BADPARAM);
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR,
                                             "E_RW_BADPARAM : Invalid Parameter passed. Invalid combination type"));
    }
}

TEST_F(Matrix, OptimisingSetsOnlyTheFlagsTheRowsEarn)
{
    struct OptimizeCase
    {
        RwMatrix m;
        RwUInt32 expected;
    };
    // Bit 1 stands for unit-length rows and bit 2 for perpendicular ones. The third case has a row
    // of length 1.5 but right angles, so only 2 stays of the flags it came with. In the fourth, up
    // has a squared length of 0.25 + 0.75, about 1, but its dot product with right is 0.5, so only
    // 1 stays. The first shows that 0x100 is left alone.
    const OptimizeCase cases[] = {
        {MakeMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0x100), 0x100 | kIdentityFlags},
        {MakeMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2f, 0, 0}, 0), 3},          // moved: not identity
        {MakeMatrix({1.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, kIdentityFlags), 2},  // scaled: orthogonal only
        {MakeMatrix({1, 0, 0}, {0.5f, 0.866f, 0}, {0, 0, 1}, {0, 0, 0}, 3), 1},   // skewed: normal only
    };
    for (const OptimizeCase &c : cases) {
        RwMatrix m = c.m;
        // With no tolerances passed, the default ones of 0.01 apply.
        RwMatrixOptimize(&m, nullptr);
        EXPECT_EQ(m.flags, c.expected);
    }
    // Looser tolerances given by the caller.
    RwMatrix moved = cases[1].m;
    // The offset of 0.2 counts as its square, 0.04: too much for the default 0.01, but within 0.1,
    // so the same matrix now earns the identity flag.
    const RwMatrixTolerance loose = {0.1f, 0.1f, 0.1f};
    RwMatrixOptimize(&moved, &loose);
    EXPECT_EQ(moved.flags, kIdentityFlags);
}

TEST_F(Matrix, ProductSlotTakesAReplacement)
{
    // Static because the replacement is a plain function pointer and cannot capture a local. It
    // keeps its value if the test is repeated in one process, hence the reset on the next line.
    static int calls;
    calls = 0;
    _rwMatrixSetMultFn([](RwMatrix *dst, const RwMatrix *, const RwMatrix *) {
        calls++;
        dst->right = dst->up = dst->at = dst->pos = {7, 7, 7};
    });
    // Flags of 0 keep the identity shortcut out of the way, so the product has to go through the
    // slot.
    const RwMatrix a = Skewed();
    RwMatrix dst;
    RwMatrixMultiply(&dst, &a, &a);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dst.pos.x, 7.0f);
    // Null puts the default product back. The count then stays at 1, and the position's x is 1 * 2
    // - 2 * 0.25 + 4 * 0 + 1 = 2.5 rather than the marker 7.
    _rwMatrixSetMultFn(nullptr);
    RwMatrixMultiply(&dst, &a, &a);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(dst.pos.x, 7.0f);
}

// Matrices come from the module's free list: an empty table gives NULL, not a crash.
TEST_F(Matrix, CreateFailsWithoutMemory)
{
    // The matrices are held, not freed, because a free entry would let the next create succeed
    // without asking for memory.
    RwMatrix *held[256];
    for (RwMatrix *&m : held)
        m = RwMatrixCreate();  // fill the preallocated block
    TestMemory::Get().FailFrom(1);
    EXPECT_EQ(RwMatrixCreate(), nullptr);
    // Allocation works again before the held matrices go back to the free list.
    TestMemory::Get().FailFrom(0);
    for (RwMatrix *m : held)
        RwMatrixDestroy(m);
}

TEST_F(Matrix, ProductKeepsTheScalarOrderOnEveryValue)
{
    for (const MatrixProductCase &c : MatrixProductCases()) {
        SCOPED_TRACE(c.name);
        const RwMatrix expected = ScalarMatrixProduct(c.a, c.b);
        RwMatrix out{};
        // A computed product writes rows and flags but must leave the destination's pads alone,
        // unlike the identity shortcut, which copies them from the source.
        out.pad1 = 0x11111111u;
        out.pad2 = 0x22222222u;
        out.pad3 = 0x33333333u;
        RwMatrixMultiply(&out, &c.a, &c.b);
        EXPECT_TRUE(SameMatrixRows(out, expected));
        EXPECT_EQ(out.pad1, 0x11111111u);
        EXPECT_EQ(out.pad2, 0x22222222u);
        EXPECT_EQ(out.pad3, 0x33333333u);

        // A destination that is a source (refused by the check, still computed) gives the
        // product of the sources as they were.
        RwMatrix first = c.a;
        // Each operand is overwritten in turn. Writing a row before all the elements that depend
        // on it have been read would spoil the later rows.
        RwMatrixMultiply(&first, &first, &c.b);
        EXPECT_TRUE(SameMatrixRows(first, expected));
        RwMatrix second = c.b;
        RwMatrixMultiply(&second, &c.a, &second);
        EXPECT_TRUE(SameMatrixRows(second, expected));
    }
    // Checked once after the loop, as the recorder is not cleared between cases; each aliased
    // operand has its own message.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "dstMatrix != matrixIn1"));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "dstMatrix != matrixIn2"));
}

} // namespace
