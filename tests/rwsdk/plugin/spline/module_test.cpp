// The plug-in as an engine module: its tables, its coefficient matrices, and
// starts that fail for want of memory.
#include <cmath>

#include "spline_test.h"

using namespace ostelin::test;

namespace
{

class SplineModuleTest : public SplineTest
{
};

// Weight of V(k + v) of one kind (0 position, 1 first, 2 second derivative) at sample i.
RwReal Basis(RwInt32 kind, RwInt32 v, RwInt32 i)
{
    return _rpSplineModule.basisTables[(4 * kind + 3 - v) * rpSPLINETABLESIZE + i];
}

TEST_F(SplineModuleTest, BasisTablesHoldTheCubicWeightsInVertexOrder)
{
    ASSERT_NE(_rpSplineModule.basisTables, nullptr);
    // At the start of a segment the curve is (V0 + 4 V1 + V2) / 6, at rest in the second derivative.
    const RwReal start[3][4] = {{1 / 6.f, 4 / 6.f, 1 / 6.f, 0}, {-0.5f, 0, 0.5f, 0}, {1, -2, 1, 0}};
    const RwReal end[3][4] = {{0, 1 / 6.f, 4 / 6.f, 1 / 6.f}, {0, -0.5f, 0, 0.5f}, {0, 1, -2, 1}};
    for (RwInt32 kind = 0; kind < 3; kind++)
        for (RwInt32 v = 0; v < 4; v++)
        {
            EXPECT_NEAR(Basis(kind, v, 0), start[kind][v], 1e-6) << "kind " << kind << " vertex " << v;
            EXPECT_NEAR(Basis(kind, v, rpSPLINETABLESTEPS), end[kind][v], 1e-6) << "kind " << kind << " vertex " << v;
        }
    // Position weights sum to 1 everywhere, derivative weights to 0.
    for (RwInt32 i = 0; i <= rpSPLINETABLESTEPS; i++)
        for (RwInt32 kind = 0; kind < 3; kind++)
        {
            const RwReal sum = Basis(kind, 0, i) + Basis(kind, 1, i) + Basis(kind, 2, i) + Basis(kind, 3, i);
            EXPECT_NEAR(sum, kind == 0 ? 1.0f : 0.0f, 1e-6) << "sample " << i << " kind " << kind;
        }
}

TEST_F(SplineModuleTest, FourPointMatrixIsTheKnownInverse)
{
    const RwReal expected[4][4] = {{26, -14, 4, -1}, {-7, 28, -8, 2}, {2, -8, 28, -7}, {-1, 4, -14, 26}};
    const RwReal *c = _rpSplineModule.coefficientMatrices[4];
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(c[i * 4 + j], expected[i][j] / 15.0f, 1e-6) << i << ", " << j;
    for (int w = 0; w < 4; w++)
        EXPECT_EQ(_rpSplineModule.coefficientMatrices[w], nullptr);
}

TEST_F(SplineModuleTest, EveryMatrixTimesItsSystemIsSixTimesIdentity)
{
    for (int w = 4; w <= rpSPLINEMAXWINDOW; w++)
    {
        const RwReal *c = _rpSplineModule.coefficientMatrices[w];
        ASSERT_NE(c, nullptr) << w;
        // The system: 4 on the diagonal, 1 beside it, 2 at (0, 1) and (w - 1, w - 2).
        auto system = [w](int i, int j) -> double {
            if (i == j)
                return 4;
            if ((i == 0 && j == 1) || (i == w - 1 && j == w - 2))
                return 2;
            return std::abs(i - j) == 1 ? 1 : 0;
        };
        for (int i = 0; i < w; i++)
            for (int j = 0; j < w; j++)
            {
                double sum = 0;
                for (int k = 0; k < w; k++)
                    sum += static_cast<double>(c[i * w + k]) * system(k, j);
                EXPECT_NEAR(sum, i == j ? 6.0 : 0.0, 1e-5) << "w " << w << " at " << i << ", " << j;
            }
    }
}

TEST_F(SplineModuleTest, TablesGoAtStopAndComeBackAtRestart)
{
    ASSERT_TRUE(RwEngineStop());
    EXPECT_EQ(_rpSplineModule.numInstances, 0);
    EXPECT_EQ(_rpSplineModule.basisTables, nullptr);
    for (int w = 0; w <= rpSPLINEMAXWINDOW; w++)
        EXPECT_EQ(_rpSplineModule.coefficientMatrices[w], nullptr);
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(_rpSplineModule.numInstances, 1);
    EXPECT_NE(_rpSplineModule.basisTables, nullptr);
    EXPECT_NE(_rpSplineModule.coefficientMatrices[10], nullptr);
}

// A start whose allocation of one size fails: which bytes, and what is reported.
struct FailedOpenCase
{
    const char *name;
    size_t bytes;
    const char *error;
};

class SplineOpenFailureTest : public ::testing::TestWithParam<FailedOpenCase>
{
  protected:
    void TearDown() override
    {
        EngineShutdownForTest();
        EXPECT_EQ(_rpSplineModule.numInstances, 0);
        EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "blocks still allocated after the engine terminated";
    }
};

TEST_P(SplineOpenFailureTest, StartFailsWithNothingLeft)
{
    const FailedOpenCase &c = GetParam();
    // A first start shows which allocation takes the block: the plug-in opens last, so the
    // last allocation of that size.
    ASSERT_TRUE(StartEngineWithSplines());
    std::vector<size_t> sizes = TestMemory::Get().sizes;
    EngineShutdownForTest();
    int failAt = 0;
    for (size_t i = sizes.size(); i > 0 && !failAt; i--)
        if (sizes[i - 1] == c.bytes)
            failAt = static_cast<int>(i);
    ASSERT_NE(failAt, 0) << "no allocation of " << c.bytes << " bytes";

    static int openParams = 0;
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    ASSERT_TRUE(RpSplinePluginAttach());
    ASSERT_TRUE(RwEngineOpen(&openParams));
    TestMemory::Get().FailAllocation(failAt - TestMemory::Get().allocations);
    EXPECT_FALSE(RwEngineStart());
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, c.error));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RP_SPLINE_OPEN : Unable to initialize Spline"));
    EXPECT_EQ(_rpSplineModule.basisTables, nullptr);
    for (int w = 0; w <= rpSPLINEMAXWINDOW; w++)
        EXPECT_EQ(_rpSplineModule.coefficientMatrices[w], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Allocations, SplineOpenFailureTest,
    ::testing::Values(FailedOpenCase{"Tables", 12336, "E_RW_NOMEM : Unable to allocate 12336 bytes of memory"},
                      FailedOpenCase{"SevenPointMatrix", 7 * 7 * 4, "E_RW_NOMEM : Unable to allocate 196 bytes of memory"},
                      FailedOpenCase{"TenPointMatrix", 10 * 10 * 4, "E_RW_NOMEM : Unable to allocate 400 bytes of memory"}),
    [](const ::testing::TestParamInfo<FailedOpenCase> &info) { return std::string(info.param.name); });

} // namespace
