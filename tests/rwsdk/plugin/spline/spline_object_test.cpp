// Splines as objects: creation and its refusals, the solved vertices, control
// points, copies, and creation when memory runs out.
#include <cmath>
#include <cstring>

#include "spline_test.h"

using namespace ostelin::test;

namespace
{

// Follows a spline from creation to destruction and checks what it holds on the way. Creation
// solves a row of vertices from the control points, and the tests compare that solution with the
// curve's formula, with the sampler and with the module's coefficient matrices. Moving a control
// point solves the vertices again, and a clone is checked to have points of its own. The tests
// destroy the splines they make, as the fixture expects no block to be left.
class SplineObjectTest : public SplineTest
{
};

// n points on a wobbly path, so no solution is accidentally symmetric.
std::vector<RwV3d> Wobble(int n)
{
    std::vector<RwV3d> points;
    // y repeats after 5 points and z after 4, while x keeps rising. Point 3 is (3, 21 % 5 - 2, 9 %
    // 4 * 0.5) = (3, -1, 0.5).
    for (int i = 0; i < n; i++)
        points.push_back({static_cast<RwReal>(i), static_cast<RwReal>((i * 7) % 5) - 2.0f,
                          static_cast<RwReal>((i * 3) % 4) * 0.5f});
    return points;
}

TEST_F(SplineObjectTest, CreationRefusals)
{
    struct Case
    {
        const char *name;
        RwInt32 n;
        RwInt32 type;
        RwInt32 error;
        const char *text;
    };
    // An open spline needs 4 points and a closed one 3, and too few points give a different error
    // for each. The two bad types come with 4 points, so the count cannot be what is refused.
    const Case cases[] = {
        {"open of 3", 3, rpSPLINETYPEOPENLOOPBSPLINE, E_RW_NULLP, "E_RW_NULLP : NULL pointer passed to library routine"},
        {"open of 0", 0, rpSPLINETYPEOPENLOOPBSPLINE, E_RW_NULLP, nullptr},
        {"closed of 2", 2, rpSPLINETYPECLOSEDLOOPBSPLINE, E_RP_SPLINE_INVCONTROLS,
         "E_RP_SPLINE_INVCONTROLS : Invalid Number of spline control points"},
        {"closed of -1", -1, rpSPLINETYPECLOSEDLOOPBSPLINE, E_RP_SPLINE_INVCONTROLS, nullptr},
        {"type 3", 4, 3, E_RP_SPLINE_INVTYPE, "E_RP_SPLINE_INVTYPE : Invalid Spline Type"},
        {"type 0", 4, 0, E_RP_SPLINE_INVTYPE, nullptr},
    };
    const std::vector<RwV3d> points = Wobble(4);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        DebugRecorder::Get().Clear();
        EXPECT_EQ(RpSplineCreate(c.n, c.type, points.data()), nullptr);
        EXPECT_EQ(TakeError(), c.error);
        if (c.text)
        {
            EXPECT_TRUE(Reported(c.text));
        }
        // The assertion looks at the count alone: it is expected for n below 4 whatever the type,
        // and must be absent for the bad types with 4 points. That absence can be tested only
        // because the recorder was cleared at the top of the loop.
        EXPECT_EQ(DebugRecorder::Get().Has(rwDEBUGASSERT, "numCtrlPoints >= 4"), c.n < 4);
    }
}

TEST_F(SplineObjectTest, EverySplineOfUpToTenPointsPassesThroughItsPoints)
{
    for (RwInt32 type : {rpSPLINETYPEOPENLOOPBSPLINE, rpSPLINETYPECLOSEDLOOPBSPLINE})
        for (int n = type == rpSPLINETYPEOPENLOOPBSPLINE ? 4 : 3; n <= 10; n++)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << n << " points");
            const std::vector<RwV3d> points = Wobble(n);
            RpSpline *spline = RpSplineCreate(n, type, points.data());
            ASSERT_NE(spline, nullptr);
            // Segment j uses vertices j to j + 3. An open spline has n - 1 segments and so n + 2
            // vertices; a closed one has n segments and n + 3 vertices.
            EXPECT_EQ(spline->vertexCount, n + (type == rpSPLINETYPEOPENLOOPBSPLINE ? 2 : 3));
            EXPECT_EQ(RpSplineGetNumControlPoints(spline), n);
            EXPECT_STREQ(spline->splineName, "");
            const int segments = type == rpSPLINETYPEOPENLOOPBSPLINE ? n - 1 : n;
            for (int j = 0; j < n; j++)
            {
                // (V(j) + 4 V(j+1) + V(j+2)) / 6, the start of segment j, is the point.
                const RwV3d *v = spline->vertices + j;
                // The last point of an open spline starts no segment, but the same sum is then the
                // end of the last one.
                EXPECT_NEAR((v[0].y + 4 * v[1].y + v[2].y) / 6, points[j].y, 1e-5) << "point " << j;
                RwV3d pos;
                // Dividing by the segment count puts t at point j; with 4 open points that is 0,
                // 1/3, 2/3 and 1.
                ASSERT_NE(RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, static_cast<RwReal>(j) / segments, &pos,
                                               nullptr),
                          nullptr);
                EXPECT_V3D_NEAR(pos, points[j].x, points[j].y, points[j].z);
            }
            const RwV3d *v = spline->vertices;
            if (type == rpSPLINETYPEOPENLOOPBSPLINE)
            {
                // Equal vertices on both sides of an end make the first derivative there, (V2 -
                // V0) / 2, zero, so the curve starts and ends at rest. They must match bit for
                // bit.
                EXPECT_EQ(std::memcmp(&v[0], &v[2], sizeof(RwV3d)), 0);
                EXPECT_EQ(std::memcmp(&v[n + 1], &v[n - 1], sizeof(RwV3d)), 0);
            }
            else
            {
                // Three vertices repeat others, so the last segment can read four in a row without
                // wrapping its index. For n = 4 the row is V4 V1 V2 V3 V4 V1 V2.
                EXPECT_EQ(std::memcmp(&v[0], &v[n], sizeof(RwV3d)), 0);
                EXPECT_EQ(std::memcmp(&v[n + 1], &v[1], sizeof(RwV3d)), 0);
                EXPECT_EQ(std::memcmp(&v[n + 2], &v[2], sizeof(RwV3d)), 0);
            }
            RpSplineDestroy(spline);
        }
    // The 3-point loop is allowed, after the caller's assertion.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "numCtrlPoints >= 4"));
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(SplineObjectTest, LongOpenSplineSolvesThroughATenPointWindow)
{
    const int n = 12;
    const std::vector<RwV3d> points = Wobble(n);
    RpSpline *spline = RpSplineCreate(n, rpSPLINETYPEOPENLOOPBSPLINE, points.data());
    ASSERT_NE(spline, nullptr);
    // With 12 points and ten matrix columns a vertex depends on only ten of the points, so the
    // test compares vertices with matrix rows and not the curve with its points.
    const RwReal *c = _rpSplineModule.coefficientMatrices[10];
    // Vertex j + 1 from matrix row `row` and points first .. first + 9.
    struct Window
    {
        int vertex, row, first;
    };
    // The vertex equals first + row + 1 throughout. Vertices 1 to 5 use rows 0 to 4 on points 0 to
    // 9, and vertices 9 to 12 use rows 6 to 9 on points 2 to 11. Between them row 5 slides along
    // the points: vertex 7 takes points 1 to 10.
    const Window windows[] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {5, 4, 0}, {6, 5, 0},  {7, 5, 1},
                              {8, 5, 2}, {9, 6, 2}, {10, 7, 2}, {11, 8, 2}, {12, 9, 2}};
    for (const Window &w : windows)
    {
        double x = 0, y = 0, z = 0;
        for (int i = 0; i < 10; i++)
        {
            // No factor 6 is needed for the (V0 + 4 V1 + V2) / 6 of the curve: it is already in
            // the matrix, whose product with the system is six times the identity.
            x += c[w.row * 10 + i] * points[w.first + i].x;
            y += c[w.row * 10 + i] * points[w.first + i].y;
            z += c[w.row * 10 + i] * points[w.first + i].z;
        }
        SCOPED_TRACE(testing::Message() << "vertex " << w.vertex);
        EXPECT_V3D_NEAR(spline->vertices[w.vertex], x, y, z);
    }
    RpSplineDestroy(spline);
}

TEST_F(SplineObjectTest, ControlPoints)
{
    std::vector<RwV3d> points = Wobble(6);
    RpSpline *spline = RpSplineCreate(6, rpSPLINETYPECLOSEDLOOPBSPLINE, points.data());
    ASSERT_NE(spline, nullptr);
    RwV3d point;
    ASSERT_EQ(RpSplineGetControlPoint(spline, 5, &point), &point);
    EXPECT_EQ(std::memcmp(&point, &points[5], sizeof(RwV3d)), 0);

    // Moving one point moves every vertex: the spline equals one made with the new points.
    points[2] = {4, 4, 4};
    ASSERT_EQ(RpSplineSetControlPoint(spline, 2, &points[2]), spline);
    ASSERT_EQ(RpSplineGetControlPoint(spline, 2, &point), &point);
    EXPECT_EQ(std::memcmp(&point, &points[2], sizeof(RwV3d)), 0);
    RpSpline *fresh = RpSplineCreate(6, rpSPLINETYPECLOSEDLOOPBSPLINE, points.data());
    ASSERT_NE(fresh, nullptr);
    // The 9 are 6 solved vertices and 3 repeated ones. The comparison is bit for bit, so moving a
    // point must give exactly what creation gives.
    EXPECT_EQ(std::memcmp(spline->vertices, fresh->vertices, sizeof(RwV3d) * 9), 0);
    RpSplineDestroy(fresh);

    // One past the last point and one before the first.
    for (RwInt32 index : {6, -1})
    {
        SCOPED_TRACE(index);
        DebugRecorder::Get().Clear();
        EXPECT_EQ(RpSplineGetControlPoint(spline, index, &point), nullptr);
        EXPECT_EQ(TakeError(), E_RW_BADPARAM);
        EXPECT_TRUE(Reported("E_RW_BADPARAM : Invalid Parameter passed. control point out of range"));
        EXPECT_EQ(RpSplineSetControlPoint(spline, index, &point), nullptr);
        EXPECT_EQ(TakeError(), E_RW_BADPARAM);
    }

    // A record whose type was damaged has no control points.
    spline->splineType = 7;
    EXPECT_EQ(RpSplineGetNumControlPoints(spline), 0);
    EXPECT_EQ(TakeError(), E_RP_SPLINE_INVTYPE);
    // Put back so that the destroy below gets the type the spline was created with.
    spline->splineType = rpSPLINETYPECLOSEDLOOPBSPLINE;
    RpSplineDestroy(spline);
}

TEST_F(SplineObjectTest, CloneIsIndependentAndKeepsTheName)
{
    const std::vector<RwV3d> points = Wobble(5);
    RpSpline *spline = RpSplineCreate(5, rpSPLINETYPEOPENLOOPBSPLINE, points.data());
    ASSERT_NE(spline, nullptr);
    // 11 characters and the terminator.
    std::memcpy(spline->splineName, "camera path", 12);
    RpSpline *clone = RpSplineClone(spline);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->tType.type, rwID_SPLINE);
    EXPECT_EQ(clone->splineType, spline->splineType);
    EXPECT_EQ(clone->vertexCount, spline->vertexCount);
    EXPECT_STREQ(clone->splineName, "camera path");
    // With a shared array the move below would change the original's point too.
    EXPECT_NE(clone->ctrlPoints, spline->ctrlPoints);
    EXPECT_EQ(std::memcmp(clone->ctrlPoints, spline->ctrlPoints, sizeof(RwV3d) * 5), 0);
    // 5 points make 7 vertices in an open spline.
    EXPECT_EQ(std::memcmp(clone->vertices, spline->vertices, sizeof(RwV3d) * 7), 0);
    const RwV3d moved = {9, 9, 9};
    RpSplineSetControlPoint(clone, 0, &moved);
    RwV3d point;
    RpSplineGetControlPoint(spline, 0, &point);
    EXPECT_EQ(std::memcmp(&point, &points[0], sizeof(RwV3d)), 0);
    RpSplineDestroy(clone);
    RpSplineDestroy(spline);
}

TEST_F(SplineObjectTest, OutOfMemoryLeavesNothing)
{
    const std::vector<RwV3d> points = Wobble(5);
    RpSpline *spline = RpSplineCreate(5, rpSPLINETYPEOPENLOOPBSPLINE, points.data());
    ASSERT_NE(spline, nullptr);
    // The record and its 5 + 2 vertices are one block, and the control points are a second one.
    // The record is asked for first, so when allocation 2 fails the call already holds a record
    // that it must free.
    const size_t record = offsetof(RpSpline, vertices) + 7 * sizeof(RwV3d);
    const size_t pointBytes = 5 * sizeof(RwV3d);
    struct Case
    {
        const char *name;
        int failing;  // which allocation of the call fails
        size_t bytes;
        bool clone;
    };
    const Case cases[] = {
        {"create record", 1, record, false},
        {"create points", 2, pointBytes, false},
        {"clone record", 1, record, true},
        {"clone points", 2, pointBytes, true},
    };
    TestMemory &memory = TestMemory::Get();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The source spline stays alive through the loop, so the count is compared with its value
        // before the call and not with zero.
        const size_t live = memory.live.size();
        memory.FailAllocation(c.failing);
        RpSpline *made = c.clone ? RpSplineClone(spline) : RpSplineCreate(5, rpSPLINETYPEOPENLOOPBSPLINE, points.data());
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(memory.live.size(), live);
        EXPECT_EQ(TakeError(), E_RW_NOMEM);
        EXPECT_TRUE(Reported("E_RW_NOMEM : Unable to allocate " + std::to_string(c.bytes) + " bytes of memory"));
        memory.FailAllocation(0);
    }
    RpSplineDestroy(spline);
}

} // namespace
