// Bounding boxes: building from points, growing, and containment on the faces.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

using BoundingBox = EngineTest;

// Exact comparison is right here: box corners are taken from the input coordinates, with no
// arithmetic that could round them.
void ExpectCorner(const RwV3d &v, RwReal x, RwReal y, RwReal z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

TEST_F(BoundingBox, CalculateHoldsEveryPointAxisByAxis)
{
    RwBBox box;
    const RwV3d one = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(RwBBoxCalculate(&box, &one, 1), &box);
    ExpectCorner(box.sup, 1, 2, 3);
    ExpectCorner(box.inf, 1, 2, 3);

    // Neither point is largest on all axes, so sup must mix them: x from the second, y and z from
    // the first. The earlier box reached z = 3, which must not survive a new calculation.
    const RwV3d two[] = {{0.0f, 5.0f, 0.0f}, {2.0f, 1.0f, -1.0f}};
    RwBBoxCalculate(&box, two, 2);
    ExpectCorner(box.sup, 2, 5, 0);
    ExpectCorner(box.inf, 0, 1, -1);

    const RwV3d more = {-3.0f, 9.0f, 0.5f};
    RwBBoxAddPoint(&box, &more);
    ExpectCorner(box.sup, 2, 9, 0.5f);
    ExpectCorner(box.inf, -3, 1, -1);

    // Unlike adding a point, this discards the old extent and puts both corners on the given
    // point.
    RwBBoxInitialize(&box, &more);
    ExpectCorner(box.sup, -3, 9, 0.5f);
    ExpectCorner(box.inf, -3, 9, 0.5f);
}

TEST_F(BoundingBox, ContainsPointsInsideAndOnTheFaces)
{
    const RwV3d corners[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}};
    RwBBox box;
    RwBBoxCalculate(&box, corners, 2);
    struct Case
    {
        RwV3d p;
        RwBool inside;
    };
    const Case cases[] = {
        {{0.5f, 1.0f, 1.5f}, TRUE},  {{0.0f, 0.0f, 0.0f}, TRUE},  {{1.0f, 2.0f, 3.0f}, TRUE},
        {{1.0f, 0.0f, 1.0f}, TRUE},  {{-0.001f, 1.0f, 1.0f}, FALSE}, {{0.5f, 2.001f, 1.0f}, FALSE},
        {{0.5f, 1.0f, 3.5f}, FALSE}, {{0.5f, -1.0f, 1.0f}, FALSE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RwBBoxContainsPoint(&box, &c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;

    // A box of zero size still contains its own point, because the faces count as inside.
    RwBBox point;
    RwBBoxInitialize(&point, &corners[1]);
    EXPECT_TRUE(RwBBoxContainsPoint(&point, &corners[1]));
    EXPECT_FALSE(RwBBoxContainsPoint(&point, &corners[0]));
}

TEST_F(BoundingBox, NoPointsIsRefusedWithoutReadingThem)
{
    // The sevens mark the box so that a write would show. The first call has no points to read at
    // all; the second has a valid pointer with a count of zero, so the count alone must decide.
    RwBBox box = {{7, 7, 7}, {7, 7, 7}};
    EXPECT_EQ(RwBBoxCalculate(&box, nullptr, 0), &box);
    const RwV3d p = {1, 1, 1};
    RwBBoxCalculate(&box, &p, 0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "numVerts > 0"));
    ExpectCorner(box.sup, 7, 7, 7);
}

} // namespace
