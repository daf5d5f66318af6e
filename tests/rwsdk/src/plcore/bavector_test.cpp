// Vectors: the table square roots (exact values and precision against the
// real root), normalisation with its zero-length error, line normals, cross
// products, the array transforms in place, the transform slots, and the
// module's failure to open without memory.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

class Vector : public EngineTest
{
  protected:
    static RwInt32 LastErrorCode()
    {
        RwError error{};
        RwErrorGet(&error);
        return error.errorCode;
    }
};

struct RootCase
{
    RwReal input;
    RwReal sqrt;
    RwReal invSqrt;
};

TEST_F(Vector, TableRootsGiveTheQuantisedValues)
{
    const RootCase cases[] = {
        {0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 1.0f},
        {4.0f, 2.0f, 0.5f},
        {2.0f, 1.4142135381698608f, 0.7071067690849304f},
        // Rounded to 11 fraction bits before the lookup, so not 1000.
        {1000000.0f, 999.968017578125f, 0.0010000319452956319f},
        {0.25f, 0.5f, 2.0f},
    };
    for (const RootCase &c : cases) {
        EXPECT_EQ(std::bit_cast<RwUInt32>(_rwSqrt(c.input)), std::bit_cast<RwUInt32>(c.sqrt)) << c.input;
        EXPECT_EQ(std::bit_cast<RwUInt32>(_rwInvSqrt(c.input)), std::bit_cast<RwUInt32>(c.invSqrt)) << c.input;
    }
}

TEST_F(Vector, TableRootsStayWithinTheirPrecisionOverManyOctaves)
{
    // Inputs quantised to 11 fraction bits: relative error at most 2^-13 plus
    // one rounding, for both roots, across normal numbers of every size.
    const double bound = 1.0 / 8000.0;
    for (RwUInt32 bits = 0x00800000u; bits < 0x7F000000u; bits += 0x000FEDCBu) {
        const RwReal x = std::bit_cast<RwReal>(bits);
        const double root = std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(_rwSqrt(x) / root, 1.0, bound) << x;
        EXPECT_NEAR(_rwInvSqrt(x) * root, 1.0, bound) << x;
    }
}

TEST_F(Vector, NormalisingGivesTheLengthAndAUnitVector)
{
    const RwV3d in = {3.0f, 0.0f, 4.0f};
    RwV3d out;
    EXPECT_EQ(RwV3dNormalize(&out, &in), 5.0f);
    EXPECT_EQ(out.x, 0.6f);  // 0.600000024
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.8f);  // 0.800000012
    EXPECT_EQ(RwV3dLength(&in), 5.0f);

    // In place, as callers normalise their own vectors.
    RwV3d v = in;
    RwV3dNormalize(&v, &v);
    EXPECT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.z, 0.8f);

    const RwV2d in2 = {0.0f, -2.0f};
    RwV2d out2;
    EXPECT_EQ(RwV2dNormalize(&out2, &in2), 2.0f);
    EXPECT_EQ(out2.x, 0.0f);
    EXPECT_EQ(out2.y, -1.0f);
    EXPECT_EQ(LastErrorCode(), E_RW_NOERROR);
}

TEST_F(Vector, NormalisingAZeroVectorReportsZeroLength)
{
    const RwV3d zero = {0.0f, 0.0f, 0.0f};
    RwV3d out = {7.0f, 7.0f, 7.0f};
    EXPECT_EQ(RwV3dNormalize(&out, &zero), 0.0f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(LastErrorCode(), E_RW_ZEROLENGTH);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR,
                                         "E_RW_ZEROLENGTH : A Vector of Zero Length was passed for normalizing"));

    const RwV2d zero2 = {0.0f, 0.0f};
    RwV2d out2;
    EXPECT_EQ(RwV2dNormalize(&out2, &zero2), 0.0f);
    EXPECT_EQ(LastErrorCode(), E_RW_ZEROLENGTH);

    // The internal normaliser gives the inverse length, 0 here, and no error.
    EXPECT_EQ(_rwV3dNormalize(&out, &zero), 0.0f);
    EXPECT_EQ(LastErrorCode(), E_RW_NOERROR);
}

TEST_F(Vector, LineNormalPerpendicularAndCrossProduct)
{
    const RwV2d a = {0.0f, 0.0f};
    const RwV2d b = {2.0f, 0.0f};
    RwV2d n;
    RwV2dLineNormal(&n, &a, &b);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 1.0f);
    RwV2dLineNormal(&n, &b, &b);  // equal points: zero, no error
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(LastErrorCode(), E_RW_NOERROR);

    const RwV2d p = {3.0f, 5.0f};
    RwV2d perp;
    RwV2dPerp(&perp, &p);
    EXPECT_EQ(perp.x, -5.0f);
    EXPECT_EQ(perp.y, 3.0f);

    const RwV3d x = {1.0f, 0.0f, 0.0f};
    const RwV3d y = {0.0f, 1.0f, 0.0f};
    RwV3d z;
    RwV3dCrossProduct(&z, &x, &y);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);

    // An aliased output is reported, yet the product is still right.
    RwV3d alias = x;
    RwV3dCrossProduct(&alias, &alias, &y);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "ina != out"));
    EXPECT_EQ(alias.z, 1.0f);
}

TEST_F(Vector, TransformsInPlaceEqualTransformsIntoAnotherArray)
{
    RwMatrix *m = RwMatrixCreate();
    const RwV3d axis = {1.0f, 2.0f, 3.0f};
    RwMatrixRotate(m, &axis, 37.0f, rwCOMBINEREPLACE);
    const RwV3d move = {5.0f, -1.0f, 2.0f};
    RwMatrixTranslate(m, &move, rwCOMBINEPOSTCONCAT);

    const std::vector<RwV3d> input = {{1.0f, 0.0f, 0.0f}, {0.5f, -2.0f, 3.0f}, {-7.0f, 4.0f, 0.25f}};
    std::vector<RwV3d> apart(input.size());
    std::vector<RwV3d> inPlace = input;
    RwV3dTransformPoints(apart.data(), input.data(), 3, m);
    EXPECT_EQ(RwV3dTransformPoints(inPlace.data(), inPlace.data(), 3, m), inPlace.data());
    for (size_t i = 0; i < input.size(); i++) {
        EXPECT_EQ(apart[i].x, inPlace[i].x);
        EXPECT_EQ(apart[i].y, inPlace[i].y);
        EXPECT_EQ(apart[i].z, inPlace[i].z);
        const RwV3d &p = input[i];
        EXPECT_EQ(apart[i].x, p.x * m->right.x + p.y * m->up.x + p.z * m->at.x + m->pos.x);
    }

    inPlace = input;
    RwV3dTransformVectors(apart.data(), input.data(), 3, m);
    RwV3dTransformVectors(inPlace.data(), inPlace.data(), 3, m);
    for (size_t i = 0; i < input.size(); i++) {
        EXPECT_EQ(apart[i].x, inPlace[i].x);
        EXPECT_EQ(apart[i].z, inPlace[i].z);
        const RwV3d &p = input[i];
        EXPECT_EQ(apart[i].y, p.x * m->right.y + p.y * m->up.y + p.z * m->at.y);  // no translation
    }

    RwV3d untouched = {9.0f, 9.0f, 9.0f};
    RwV3dTransformPoints(&untouched, input.data(), 0, m);
    EXPECT_EQ(untouched.x, 9.0f);
    RwMatrixDestroy(m);
}

RwV3d *MarkingTransform(RwV3d *out, const RwV3d *in, RwInt32 count, const RwMatrix *)
{
    for (RwInt32 i = 0; i < count; i++)
        out[i] = {-1.0f, -1.0f, -1.0f};
    return out;
}

TEST_F(Vector, TransformSlotsTakeReplacementsAndNullRestoresTheDefault)
{
    RwMatrix *m = RwMatrixCreate();
    const RwV3d p = {1.0f, 2.0f, 3.0f};
    RwV3d out;
    EXPECT_TRUE(_rwVectorSetMultFn(MarkingTransform, nullptr));
    RwV3dTransformPoints(&out, &p, 1, m);
    EXPECT_EQ(out.x, -1.0f);
    RwV3dTransformVectors(&out, &p, 1, m);  // the vectors slot kept its default
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_TRUE(_rwVectorSetMultFn(nullptr, nullptr));
    RwV3dTransformPoints(&out, &p, 1, m);
    EXPECT_EQ(out.z, 3.0f);
    RwMatrixDestroy(m);
}

// The tables are the module's first allocations in the start; each failure
// fails the start with E_RW_NOMEM and leaves nothing allocated behind.
TEST(VectorModule, StartFailsCleanlyWithoutMemoryForATable)
{
    for (int table = 0; table < 2; table++) {
        ASSERT_TRUE(EngineInitForTest(kFreeListMode));
        static int openParams = 0;
        ASSERT_TRUE(RwEngineOpen(&openParams));
        TestMemory &memory = TestMemory::Get();
        // Find the allocation of the table: 16,384 bytes.
        memory.sizes.clear();
        memory.FailAllocation(0);
        int seen = 0;
        int failAt = 0;
        {
            // Dry run to learn the allocation order of a start.
            ASSERT_TRUE(RwEngineStart());
            for (size_t i = 0; i < memory.sizes.size(); i++)
                if (memory.sizes[i] == 16384 && seen++ == table)
                    failAt = static_cast<int>(i) + 1;
            ASSERT_TRUE(RwEngineStop());
        }
        ASSERT_NE(failAt, 0);
        memory.FailAllocation(failAt);
        const size_t liveBefore = memory.live.size();
        DebugRecorder::Get().Clear();
        EXPECT_FALSE(RwEngineStart());
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR,
                                             "E_RW_NOMEM : Unable to allocate 16384 bytes of memory"));
        EXPECT_EQ(memory.live.size(), liveBefore) << "table " << table;
        EngineShutdownForTest();
        EXPECT_EQ(memory.live.size(), 0u);
    }
}

} // namespace
