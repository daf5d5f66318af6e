// Geometry and atomic queries: with and without trees against a loop over
// every triangle on random meshes, stopping, distances, refused types and
// atomics, collision data built and dropped, atomics moved, turned and
// scaled, and blended morph targets.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "collis_world_fixture.h"
#include "debug_recorder.h"
#include "rtintsec.h"

using namespace ostelin::test;

namespace
{

using GeometryQueryTest = CollisionWorldTest;

// What a loop over every triangle with the primitive's own test reports, in index order.
std::vector<RwInt32> BruteForce(const RpGeometry *geometry, const RpIntersection &is)
{
    // Reads morph target 0 directly, so it stands for geometry queries, which involve no blending.
    const RwV3d *v = geometry->morphTarget[0].verts;
    std::vector<RwInt32> hits;
    for (RwInt32 t = 0; t < geometry->numTriangles; t++)
    {
        const RpTriangle &tri = geometry->triangles[t];
        const RwV3d *a = &v[tri.vertIndex[0]], *b = &v[tri.vertIndex[1]], *c = &v[tri.vertIndex[2]];
        RwReal distance;
        RwV3d normal;
        bool hit = false;
        // Anything but a line or sphere falls through to the box test, so an atomic primitive has
        // to be turned into its sphere before it is passed here.
        if (is.type == rpINTERSECTLINE)
        {
            // The line test takes a start and the full step to the end, not a unit direction.
            const RwV3d delta{is.t.line.end.x - is.t.line.start.x, is.t.line.end.y - is.t.line.start.y,
                              is.t.line.end.z - is.t.line.start.z};
            // Vertices go in their stored order, so just one face of the triangle can be hit. A
            // second call with two of them swapped would be needed for the other face.
            hit = RtIntersectionLineTriangle(&is.t.line.start, &delta, a, b, c, &distance);
        }
        else if (is.type == rpINTERSECTSPHERE)
            hit = RtIntersectionSphereTriangle(&is.t.sphere, a, b, c, &normal, &distance);
        else
            hit = RtIntersectionBBoxTriangle(&is.t.box, a, b, c);
        if (hit)
            hits.push_back(t);
    }
    return hits;
}

// Takes the intersection by value because the query wants a non-const pointer; callers can then
// reuse theirs for the next query. The geometry is expected back for every query made through
// here.
std::vector<RwInt32> Query(RpGeometry *geometry, RpIntersection is)
{
    HitRecorder recorder;
    EXPECT_EQ(RpCollisionGeometryForAllIntersections(geometry, &is, HitRecorder::Geometry, &recorder), geometry);
    // A tree hands out triangles in leaf order and a plain loop in index order; sorting makes the
    // two comparable with BruteForce.
    return recorder.SortedIndices();
}

// A point inside the box.
RwV3d PointIn(Random &random, const RwBBox &box)
{
    return {random.Uniform(box.inf.x, box.sup.x), random.Uniform(box.inf.y, box.sup.y),
            random.Uniform(box.inf.z, box.sup.z)};
}

// A line, sphere or box about the region (the mesh's box grown a little).
RpIntersection RandomQuery(Random &random, RwInt32 type, const RwBBox &region = {{22, 22, 22}, {-22, -22, -22}})
{
    // Primitive sizes scale with the region's longest side. The default region is 44 wide, giving
    // sphere radii from 0.44 to 6.6 and box half sides from 0.22 to 4.4.
    const RwReal size = std::max({region.sup.x - region.inf.x, region.sup.y - region.inf.y,
                                  region.sup.z - region.inf.z});
    if (type == rpINTERSECTLINE)
        return LineIntersection(PointIn(random, region), PointIn(random, region));
    if (type == rpINTERSECTSPHERE)
        return SphereIntersection(PointIn(random, region), random.Uniform(0.01f, 0.15f) * size);
    const RwV3d c = PointIn(random, region);
    const RwV3d h{random.Uniform(0.005f, 0.1f) * size, random.Uniform(0.005f, 0.1f) * size,
                  random.Uniform(0.005f, 0.1f) * size};
    // BoxIntersection takes the low corner first, the opposite of an RwBBox initialiser.
    return BoxIntersection({c.x - h.x, c.y - h.y, c.z - h.z}, {c.x + h.x, c.y + h.y, c.z + h.z});
}

RwBBox Region(const Mesh &mesh)
{
    // Starting from the first vertex rather than from zero keeps the origin out of the box when
    // the mesh lies elsewhere. The mesh must have at least one vertex.
    RwBBox box{mesh.vertices[0], mesh.vertices[0]};
    for (const RwV3d &v : mesh.vertices)
    {
        box.sup = {std::max(box.sup.x, v.x), std::max(box.sup.y, v.y), std::max(box.sup.z, v.z)};
        box.inf = {std::min(box.inf.x, v.x), std::min(box.inf.y, v.y), std::min(box.inf.z, v.z)};
    }
    // The margin gives a flat mesh some thickness and lets primitives begin or lie outside the
    // triangles, so misses are covered too.
    box.sup = {box.sup.x + 1, box.sup.y + 1, box.sup.z + 1};
    box.inf = {box.inf.x - 1, box.inf.y - 1, box.inf.z - 1};
    return box;
}

TEST_F(GeometryQueryTest, QueriesReportWhatALoopOverEveryTriangleReportsEachOnce)
{
    Random random(41);
    const std::pair<const char *, Mesh> meshes[] = {
        {"grid", Grid(30, 30, random)}, {"strip", Strip(400, random)}, {"soup", Soup(500, random)}};
    for (const auto &[name, mesh] : meshes)
    {
        // Two geometries from one mesh: this one is left without a tree, the other gets one, and
        // both must agree with the brute-force loop.
        RpGeometry *plain = MakeGeometry(mesh);
        RpGeometry *treed = MakeGeometry(mesh);
        ASSERT_NE(RpCollisionGeometryBuildData(treed, nullptr), nullptr);
        for (RwInt32 type : {rpINTERSECTLINE, rpINTERSECTSPHERE, rpINTERSECTBOX})
        {
            int nonEmpty = 0;
            for (int i = 0; i < 300; i++)
            {
                RpIntersection is = RandomQuery(random, type, Region(mesh));
                if (type == rpINTERSECTLINE && i % 2)
                {
                    // Through a triangle's centre, so thin meshes are hit too.
                    const RwInt32 t = static_cast<RwInt32>(random.Next() % static_cast<uint32_t>(mesh.NumTriangles()));
                    const RwV3d &a = mesh.Vertex(t, 0), &b = mesh.Vertex(t, 1), &c = mesh.Vertex(t, 2);
                    const RwV3d centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
                    // Mirrors the start through the centre, which becomes the line's midpoint.
                    // With the start at y = 3 and the centre at y = 1, the end lands at y = -1.
                    is.t.line.end = {2 * centre.x - is.t.line.start.x, 2 * centre.y - is.t.line.start.y,
                                     2 * centre.z - is.t.line.start.z};
                }
                SCOPED_TRACE(std::string(name) + " type " + std::to_string(type) + " case " + std::to_string(i));
                const std::vector<RwInt32> expected = BruteForce(plain, is);
                ASSERT_EQ(Query(plain, is), expected);
                const std::vector<RwInt32> got = Query(treed, is);
                ASSERT_EQ(got, expected);
                // The sorted list keeps repeats, so a triangle reported twice makes it longer than
                // the set built from it.
                ASSERT_EQ(std::set<RwInt32>(got.begin(), got.end()).size(), got.size()) << "each once";
                nonEmpty += !expected.empty();
            }
            // Three empty lists also agree with each other, so a minimum of cases with real hits
            // keeps the comparison meaningful.
            EXPECT_GT(nonEmpty, 20) << name << " type " << type << ": the cases must hit something";
        }
    }
}

TEST_F(GeometryQueryTest, AnAtomicPrimitiveIsItsWorldBoundingSphere)
{
    Random random(42);
    const Mesh mesh = Soup(300, random);
    RpGeometry *treed = MakeGeometry(mesh);
    ASSERT_NE(RpCollisionGeometryBuildData(treed, nullptr), nullptr);
    // The ball's triangles play no part; it is there for the bounding sphere it gives the atomic.
    RpGeometry *ball = MakeGeometry(Soup(2, random));
    for (int i = 0; i < 50; i++)
    {
        RwMatrix place;
        RwMatrixSetIdentity(&place);
        *RwMatrixGetPos(&place) = random.Point(-20, 20);
        RpAtomic *atomic = MakeAtomic(ball, &place);
        RpIntersection is{};
        is.type = rpINTERSECTATOMIC;
        is.t.object = atomic;
        // Copied out once the atomic has been placed, so the sphere is the one at its world
        // position. The brute-force side then runs an ordinary sphere query with it.
        const RwSphere sphere = *RpAtomicGetWorldBoundingSphere(atomic);
        EXPECT_EQ(Query(treed, is), BruteForce(treed, SphereIntersection(sphere.center, sphere.radius)));
    }
}

TEST_F(GeometryQueryTest, ACallbackReturningNullEndsTheQuery)
{
    Random random(43);
    // The two passes take different routes through the query, a plain loop and a tree walk, and
    // the stop must work in both.
    for (bool tree : {false, true})
    {
        RpGeometry *geometry = MakeGeometry(Grid(10, 10, random));
        if (tree)
        {
            ASSERT_NE(RpCollisionGeometryBuildData(geometry, nullptr), nullptr);
        }
        RpIntersection is = BoxIntersection({-1, -1, -1}, {20, 1, 20});
        HitRecorder recorder;
        recorder.stopAfter = 1;
        // Stopping early still returns the geometry. Null is left to mean an error, unlike in the
        // tree walks, where a stop itself gives null.
        EXPECT_EQ(RpCollisionGeometryForAllIntersections(geometry, &is, HitRecorder::Geometry, &recorder), geometry);
        EXPECT_EQ(recorder.hits.size(), 1u) << (tree ? "with a tree" : "without");
    }
}

// One triangle in the plane y = 0 facing +y.
Mesh OneTriangle()
{
    Mesh mesh;
    // The vertex order sets the facing: the edges from the first vertex are +z and +x, and their
    // cross product is +y.
    mesh.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    mesh.Add(0, 1, 2);
    return mesh;
}

TEST_F(GeometryQueryTest, SphereDistanceIsThePlaneDistanceOverTheRadius)
{
    // A plane one radius in front touches; behind, the triangle test counts a vertex exactly one
    // radius away on an axis as outside, so the back cases stay inside.
    RpGeometry *geometry = MakeGeometry(OneTriangle());
    // The distance is signed by the side of the plane: height 0.5 with radius 2 gives 0.25, and
    // height -0.5 gives -0.25.
    const struct
    {
        RwReal y, radius, distance;
    } cases[] = {{1.0f, 1.0f, 1.0f}, {-0.75f, 1.0f, -0.75f}, {0.5f, 2.0f, 0.25f}, {-0.5f, 2.0f, -0.25f}};
    for (const auto &c : cases)
    {
        // At x = z = 0.25 the centre is over the triangle's inside, so the plane decides the
        // result and not an edge.
        RpIntersection is = SphereIntersection({0.25f, c.y, 0.25f}, c.radius);
        HitRecorder recorder;
        RpCollisionGeometryForAllIntersections(geometry, &is, HitRecorder::Geometry, &recorder);
        ASSERT_EQ(recorder.hits.size(), 1u) << c.y;
        EXPECT_FLOAT_EQ(recorder.hits[0].distance, c.distance);
        // The normal stays +y for centres behind the plane as well; the side shows just in the
        // sign of the distance.
        EXPECT_NEAR(recorder.hits[0].normal.y, 1.0f, 1e-3f);
    }
    // The line's distance is its parameter; the triangle's first vertex and normal come with it.
    RpIntersection line = LineIntersection({0.25f, 1.0f, 0.25f}, {0.25f, -3.0f, 0.25f});
    HitRecorder recorder;
    RpCollisionGeometryForAllIntersections(geometry, &line, HitRecorder::Geometry, &recorder);
    ASSERT_EQ(recorder.hits.size(), 1u);
    // The line falls 4 units, from y = 1 to y = -3, and meets the plane after 1 of them.
    EXPECT_FLOAT_EQ(recorder.hits[0].distance, 0.25f);
    EXPECT_NEAR(recorder.hits[0].normal.y, 1.0f, 1e-3f);
}

int s_Calls = 0;
// Returning the triangle lets the query go on, so each callback made is counted. The count is
// shared by several tests and has to be reset before every query.
RpCollisionTriangle *CountCall(RpIntersection *, RpCollisionTriangle *triangle, RwReal, void *)
{
    s_Calls++;
    return triangle;
}

TEST_F(GeometryQueryTest, UnsupportedTypesAndMissingObjectsAreErrors)
{
    RpGeometry *geometry = MakeGeometry(OneTriangle());
    RpAtomic *atomic = MakeAtomic(geometry);
    const std::string invalid = "E_RP_COLLIS_INV_INTERSECTION : Invalid intersection type.";
    const std::string nullp = "E_RW_NULLP : NULL pointer passed to library routine";
    // Boxes are refused for atomics though geometry takes them, which is why rpINTERSECTBOX
    // appears just in the atomic rows.
    const struct
    {
        bool onAtomic;
        RwInt32 type;
        // A reference to one of the strings above, which must outlive the table.
        const std::string &text;
        RwInt32 code;
    } cases[] = {
        {false, rpINTERSECTPOINT, invalid, E_RP_COLLIS_INV_INTERSECTION},
        {false, 0, invalid, E_RP_COLLIS_INV_INTERSECTION},
        {false, 6, invalid, E_RP_COLLIS_INV_INTERSECTION},
        {false, rpINTERSECTATOMIC, nullp, E_RW_NULLP},
        {true, rpINTERSECTPOINT, invalid, E_RP_COLLIS_INV_INTERSECTION},
        {true, rpINTERSECTBOX, invalid, E_RP_COLLIS_INV_INTERSECTION},
        {true, -1, invalid, E_RP_COLLIS_INV_INTERSECTION},
        {true, rpINTERSECTATOMIC, nullp, E_RW_NULLP},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE((c.onAtomic ? "atomic, type " : "geometry, type ") + std::to_string(c.type));
        DebugRecorder::Get().Clear();
        RpIntersection is{};
        is.type = c.type;
        // The primitives share storage in a union, so the null object has to be written after the
        // box or the box would overwrite it. A usable box also leaves the type as the one thing
        // wrong in the other rows.
        is.t.box = {{5, 5, 5}, {-5, -5, -5}};
        if (c.type == rpINTERSECTATOMIC)
            is.t.object = nullptr;
        s_Calls = 0;
        const bool failed = c.onAtomic ? RpAtomicForAllIntersections(atomic, &is, CountCall, nullptr) == nullptr
                                       : RpCollisionGeometryForAllIntersections(geometry, &is, CountCall, nullptr) ==
                                             nullptr;
        EXPECT_TRUE(failed);
        EXPECT_EQ(s_Calls, 0);
        RwError error{};
        RwErrorGet(&error);
        // E_RW_NULLP is a common code and is reported with plugin id 0; the collision plugin's own
        // code carries its id.
        EXPECT_EQ(error.pluginID, c.code == E_RW_NULLP ? 0 : rwID_COLLISPLUGIN) << "common codes keep no id";
        EXPECT_EQ(error.errorCode, c.code);
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, c.text));
    }
}

TEST_F(GeometryQueryTest, AnAtomicWithoutFrameOrGeometryIsRefusedBeforeAnyCallback)
{
    RpGeometry *geometry = MakeGeometry(OneTriangle());
    RpAtomic *noGeometry = MakeAtomic(nullptr);
    RpAtomic *noFrame = RpAtomicCreate();
    // Giving this atomic a geometry leaves the frame as the one thing missing, so each atomic
    // tests a single gap.
    RpAtomicSetGeometry(noFrame, geometry, 0);
    for (RpAtomic *atomic : {noGeometry, noFrame})
    {
        RpIntersection is = LineIntersection({0.25f, 1, 0.25f}, {0.25f, -1, 0.25f});
        s_Calls = 0;
        EXPECT_EQ(RpAtomicForAllIntersections(atomic, &is, CountCall, nullptr), nullptr);
        EXPECT_EQ(s_Calls, 0);
        RwError error{};
        RwErrorGet(&error);
        EXPECT_EQ(error.errorCode, E_RW_NULLP);
    }
    RpAtomicDestroy(noFrame);
}

TEST_F(GeometryQueryTest, QueryDataFollowsBuildAndDestroy)
{
    Random random(44);
    RpGeometry *geometry = MakeGeometry(Soup(20, random));
    EXPECT_FALSE(RpCollisionGeometryQueryData(geometry));
    EXPECT_EQ(RpCollisionGeometryBuildData(geometry, nullptr), geometry);
    EXPECT_TRUE(RpCollisionGeometryQueryData(geometry));
    // Building over existing data succeeds without a destroy in between, and the single destroy
    // below must then leave nothing behind.
    EXPECT_EQ(RpCollisionGeometryBuildData(geometry, nullptr), geometry) << "a rebuild replaces the data";
    EXPECT_EQ(RpCollisionGeometryDestroyData(geometry), geometry);
    EXPECT_FALSE(RpCollisionGeometryQueryData(geometry));

    // With no triangles there is nothing to build a tree from, so the build fails and the query
    // still answers no.
    RpGeometry *empty = RpGeometryCreate(0, 0, rpGEOMETRYPOSITIONS);
    EXPECT_EQ(RpCollisionGeometryBuildData(empty, nullptr), nullptr);
    EXPECT_FALSE(RpCollisionGeometryQueryData(empty));
    RpGeometryDestroy(empty);
}

// A rotation about a random axis, a uniform scale and a translation.
RwMatrix RandomPlacement(Random &random, RwReal scale)
{
    RwV3d axis = random.Point(-1, 1);
    // The rotation formula below holds for an axis of length 1, so the axis is normalised first.
    const RwReal length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    axis = {axis.x / length, axis.y / length, axis.z / length};
    const RwReal angle = random.Uniform(-3.1f, 3.1f);
    const RwReal c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    const RwReal x = axis.x, y = axis.y, z = axis.z;
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    // Each vector is where a model axis ends up, stretched by the scale. For a quarter turn about
    // y with scale 2, c = 0, s = 1 and k = 1, so right becomes (0, 0, -2), up (0, 2, 0) and at (2,
    // 0, 0).
    m.right = {scale * (c + x * x * k), scale * (y * x * k + z * s), scale * (z * x * k - y * s)};
    m.up = {scale * (x * y * k - z * s), scale * (c + y * y * k), scale * (z * y * k + x * s)};
    m.at = {scale * (x * z * k + y * s), scale * (y * z * k - x * s), scale * (c + z * z * k)};
    m.pos = random.Point(-30, 30);
    // The flags set for the identity no longer describe a matrix whose vectors were written by
    // hand; this works them out again.
    RwMatrixOptimize(&m, nullptr);
    return m;
}

// Model space of a world point under the placement: R^T (p - pos) / scale.
RwV3d ToModel(const RwMatrix &m, RwReal scale, const RwV3d &p)
{
    const RwV3d d{p.x - m.pos.x, p.y - m.pos.y, p.z - m.pos.z};
    // The axes have length scale, so the dot product carries the scale twice, once from the axis
    // and once from the point. With scale 2, a model x of 3 gives 3 * 2 * 2 = 12, and dividing by
    // 4 returns 3.
    const auto dot = [&](const RwV3d &axis) { return (axis.x * d.x + axis.y * d.y + axis.z * d.z) / (scale * scale); };
    return {dot(m.right), dot(m.up), dot(m.at)};
}

RwV3d ToWorld(const RwMatrix &m, const RwV3d &p)
{
    // The forward transform: the axes weighted by the model coordinates, plus the position. The
    // scale is already in the axes, so it needs no factor of its own.
    return {m.right.x * p.x + m.up.x * p.y + m.at.x * p.z + m.pos.x, m.right.y * p.x + m.up.y * p.y + m.at.y * p.z + m.pos.y,
            m.right.z * p.x + m.up.z * p.y + m.at.z * p.z + m.pos.z};
}

TEST_F(GeometryQueryTest, AtomicQueriesEqualGeometryQueriesOnThePrimitiveMovedIntoModelSpace)
{
    Random random(45);
    RpGeometry *geometry = MakeGeometry(Soup(300, random));
    ASSERT_NE(RpCollisionGeometryBuildData(geometry, nullptr), nullptr);
    int nonEmpty = 0;
    for (int i = 0; i < 60; i++)
    {
        const RwReal scale = random.Uniform(0.5f, 2.0f);
        const RwMatrix placement = RandomPlacement(random, scale);
        RpAtomic *atomic = MakeAtomic(geometry, &placement);
        for (RwInt32 type : {rpINTERSECTLINE, rpINTERSECTSPHERE})
        {
            // Chosen in model space (where the triangles are), then moved into the world.
            const RpIntersection model = RandomQuery(random, type);
            // Starts as a copy so that the type carries over; just the line or the sphere is
            // replaced.
            RpIntersection world = model;
            if (type == rpINTERSECTLINE)
                world.t.line = {ToWorld(placement, model.t.line.start), ToWorld(placement, model.t.line.end)};
            else
                world.t.sphere = {ToWorld(placement, model.t.sphere.center), model.t.sphere.radius * scale};
            // Worked back from the world values rather than taken from model, so the expected
            // query starts from what the atomic is really given, rounding included.
            RpIntersection moved = world;
            if (type == rpINTERSECTLINE)
                moved.t.line = {ToModel(placement, scale, world.t.line.start), ToModel(placement, scale, world.t.line.end)};
            else
                moved.t.sphere = {ToModel(placement, scale, world.t.sphere.center), world.t.sphere.radius / scale};
            HitRecorder recorder;
            ASSERT_EQ(RpAtomicForAllIntersections(atomic, &world, HitRecorder::Geometry, &recorder), atomic);
            const std::vector<RwInt32> expected = Query(geometry, moved);
            EXPECT_EQ(recorder.SortedIndices(), expected) << "case " << i << " type " << type;
            nonEmpty += !expected.empty();
        }
    }
    // Out of 120 queries, enough must hit something for the equal lists to mean anything.
    EXPECT_GT(nonEmpty, 10);
}

TEST_F(GeometryQueryTest, AnAtomicMovedAlongXFindsTheSameTrianglesForALineMovedWithIt)
{
    Random random(46);
    RpGeometry *geometry = MakeGeometry(Grid(12, 12, random));
    RwMatrix moved;
    RwMatrixSetIdentity(&moved);
    moved.pos = {10, 0, 0};
    RpAtomic *atomic = MakeAtomic(geometry, &moved);
    RpIntersection is = LineIntersection({0.3f, 5, 0.2f}, {11.7f, -5, 11.9f});
    const std::vector<RwInt32> expected = Query(geometry, is);
    // An empty list would match an atomic query that found nothing.
    ASSERT_FALSE(expected.empty());
    // Both ends move by the same 10 units as the atomic, so the line keeps its place relative to
    // the triangles.
    is.t.line.start.x += 10;
    is.t.line.end.x += 10;
    HitRecorder recorder;
    RpAtomicForAllIntersections(atomic, &is, HitRecorder::Geometry, &recorder);
    EXPECT_EQ(recorder.SortedIndices(), expected);
}

TEST_F(GeometryQueryTest, MorphTargetsAreBlendedByTheInterpolator)
{
    // Target m lies at y = m; a line falling from y = 2 to y = -2 meets the blend at
    // t = (2 - y) / 4.
    RpGeometry *geometry = MakeGeometry(OneTriangle(), 2);
    RpAtomic *atomic = MakeAtomic(geometry);
    // From target 1 to 0 at 0.25 the blend lies at y = 0.75, so t = 1.25 / 4 = 0.3125. With both
    // targets equal no blend is made and target 1 is used as it is. An index of 5 or -1 names no
    // target, and those rows expect target 0 alone, at y = 0 and t = 0.5.
    const struct
    {
        RwInt32 start, end;
        RwReal value;
        RwReal t;
        bool blended;
    } cases[] = {
        {0, 1, 0.5f, 0.375f, true}, {1, 0, 0.25f, 0.3125f, true}, {1, 1, 0.5f, 0.25f, false},
        {5, 1, 0.5f, 0.5f, false},  {0, -1, 0.5f, 0.5f, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        RpInterpolator *interpolator = RpAtomicGetInterpolator(atomic);
        RpInterpolatorSetStartMorphTarget(interpolator, c.start, atomic);
        RpInterpolatorSetEndMorphTarget(interpolator, c.end, atomic);
        // With a scale of 1 the value set next is itself the blend fraction.
        RpInterpolatorSetScale(interpolator, 1.0f, atomic);
        RpInterpolatorSetValue(interpolator, c.value, atomic);
        for (RwInt32 type : {rpINTERSECTLINE, rpINTERSECTSPHERE})
        {
            // The radius of 4 equals the line's length, so the sphere's distance from the plane
            // over its radius comes to the same number as the line's t: (2 - 0.5) / 4 = 0.375 in
            // the first row.
            RpIntersection is = type == rpINTERSECTLINE ? LineIntersection({0.25f, 2, 0.25f}, {0.25f, -2, 0.25f})
                                                        : SphereIntersection({0.25f, 2, 0.25f}, 4.0f);
            // Turns the expected t back into the height of the blended triangle: 2 - 4 * 0.375 =
            // 0.5.
            const RwReal y = 2.0f - 4.0f * c.t;
            RwV3d *inTargets[2] = {geometry->morphTarget[0].verts, geometry->morphTarget[1].verts};
            struct Seen
            {
                // No case expects -9, so a callback that did not run cannot pass for a result.
                RwReal distance = -9;
                RwV3d v0{};
                bool inTarget = false;
                int count = 0;
                RwV3d *targets[2];
            } seen;
            seen.targets[0] = inTargets[0];
            seen.targets[1] = inTargets[1];
            // A lambda without captures converts to the plain function pointer the query takes, so
            // all it needs goes through data.
            const auto record = [](RpIntersection *, RpCollisionTriangle *triangle, RwReal distance,
                                   void *data) -> RpCollisionTriangle * {
                auto *s = static_cast<Seen *>(data);
                s->count++;
                s->distance = distance;
                // The vertex is copied here rather than its pointer kept, because blended vertices
                // belong to the query and may not outlive it.
                s->v0 = *triangle->vertices[0];
                for (RwV3d *target : s->targets)
                    s->inTarget = s->inTarget || (triangle->vertices[0] >= target && triangle->vertices[0] < target + 3);
                return triangle;
            };
            ASSERT_EQ(RpAtomicForAllIntersections(atomic, &is, record, &seen), atomic);
            // One hit means the blended triangle was tested once, not each target in turn.
            ASSERT_EQ(seen.count, 1);
            EXPECT_FLOAT_EQ(seen.v0.y, y);
            EXPECT_EQ(seen.inTarget, !c.blended) << "blended vertices are the query's copies";
            if (type == rpINTERSECTLINE)
                EXPECT_FLOAT_EQ(seen.distance, c.t);
            else
                EXPECT_FLOAT_EQ(seen.distance, (2.0f - y) / 4.0f);
        }
    }
}

} // namespace
