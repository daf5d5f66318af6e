// Triangle tests, case by case: the segment test's front face, tolerance and
// threshold; the sphere test's touching vertex, axis rejection, degenerate
// triangles and its normal and signed distance; the box test's vertex,
// face-plane, edge and diagonal steps; null arguments.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "rtintsec.h"

using namespace ostelin::test;

namespace
{

using IntersectionTest = EngineTest;

// The triangle of the line cases: in the plane y = 0, its front face up.
constexpr RwV3d kA{0, 0, 0}, kB{0, 0, 1}, kC{1, 0, 0};

struct LineCase
{
    const char *name;
    RwV3d start, delta;
    RwV3d v0, v1, v2;
    RwBool hit;
    RwReal distance; // when hit
};

TEST_F(IntersectionTest, LineCrossesTheFrontFaceOnly)
{
    const LineCase cases[] = {
        {"down through the front face", {0.25f, 1, 0.25f}, {0, -2, 0}, kA, kB, kC, TRUE, 0.5f},
        {"reversed triangle: back face", {0.25f, 1, 0.25f}, {0, -2, 0}, kA, kC, kB, FALSE, 0},
        {"up through the back face", {0.25f, -1, 0.25f}, {0, 2, 0}, kA, kB, kC, FALSE, 0},
        // The end stops 5e-6 of the length short: within the 1e-5 tolerance, t just above 1.
        {"end just short", {0.25f, 1, 0.25f}, {0, -0.999995f, 0}, kA, kB, kC, TRUE, 1.000005f},
        {"end short by 1e-4", {0.25f, 1, 0.25f}, {0, -0.9999f, 0}, kA, kB, kC, FALSE, 0},
        {"start on the face", {0.25f, 0, 0.25f}, {0, -1, 0}, kA, kB, kC, TRUE, 0},
        {"through an edge", {0.5f, 1, 0.5f}, {0, -2, 0}, kA, kB, kC, TRUE, 0.5f},
        {"through a vertex", {0, 1, 0}, {0, -2, 0}, kA, kB, kC, TRUE, 0.5f},
        {"beside the triangle", {0.75f, 1, 0.75f}, {0, -2, 0}, kA, kB, kC, FALSE, 0},
        {"parallel to the plane", {0.25f, 0.5f, 0.25f}, {1, 0, 0}, kA, kB, kC, FALSE, 0},
        {"slanted", {-0.75f, 1, 0.5f}, {2, -2, 0}, kA, kB, kC, TRUE, 0.5f},
        // det = 5e-9: under the fixed 1e-8 threshold, although the segment crosses the face.
        {"tiny triangle", {0.00001f, 1, 0.00001f}, {0, -2, 0}, kA, {0, 0, 5e-5f}, {5e-5f, 0, 0}, FALSE, 0},
    };
    for (const LineCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        RwReal distance = -7.0f;
        EXPECT_EQ(RtIntersectionLineTriangle(&c.start, &c.delta, &c.v0, &c.v1, &c.v2, &distance), c.hit);
        if (c.hit)
        {
            EXPECT_NEAR(distance, c.distance, 1e-6f);
        }
    }
}

struct SphereCase
{
    const char *name;
    RwSphere sphere;
    RwV3d v0, v1, v2;
    RwBool hit;
    RwV3d normal;    // unit face normal, when hit
    RwReal distance; // signed distance from the plane, when hit
};

TEST_F(IntersectionTest, SphereTouchesTheTriangle)
{
    // A larger triangle in y = 0 (front face up) so the centres below sit in each region.
    const RwV3d a{0, 0, 0}, b{0, 0, 10}, c{10, 0, 0};
    const RwV3d up{0, 1, 0}, left{-1, 0, 0}, none{0, 0, 0};
    const SphereCase cases[] = {
        // Nearest vertex a at (3, 0, 4) from the centre: distance 5 exactly.
        {"in the plane, R = nearest vertex distance", {{-3, 0, -4}, 5}, a, b, c, TRUE, up, 0},
        {"in the plane, R just short of it", {{-3, 0, -4}, 4.99f}, a, b, c, FALSE, none, 0},
        {"above the face", {{2, 0.5f, 2}, 1}, a, b, c, TRUE, up, 0.5f},
        {"below the face", {{2, -0.5f, 2}, 1}, a, b, c, TRUE, up, -0.5f},
        {"plane out of reach", {{2, 1.5f, 2}, 1}, a, b, c, FALSE, none, 0},
        {"plane just in reach", {{2, 0.999f, 2}, 1}, a, b, c, TRUE, up, 0.999f},
        // Beyond the hypotenuse x + z = 10, 0.42 and 0.71 from it, out of reach of every vertex.
        {"beside an edge, in reach", {{5.3f, 0, 5.3f}, 0.5f}, a, b, c, TRUE, up, 0},
        {"beside an edge, out of reach", {{5.5f, 0, 5.5f}, 0.5f}, a, b, c, FALSE, none, 0},
        // All three vertices exactly R beyond the centre on x: counted as outside.
        {"vertices exactly R along x", {{-1, 0, 5}, 1}, {0, 0, 0}, {0, 0, 10}, {0, 10, 5}, FALSE, none, 0},
        {"vertices inside R along x", {{-0.99f, 0, 5}, 1}, {0, 0, 0}, {0, 0, 10}, {0, 10, 5}, TRUE, left, 0.99f},
        {"degenerate triangle around the centre", {{1, 0, 0}, 5}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, FALSE, none, 0},
        {"repeated vertex", {{0, 0, 0}, 5}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, FALSE, none, 0},
    };
    for (const SphereCase &k : cases)
    {
        SCOPED_TRACE(k.name);
        RwV3d normal{};
        RwReal distance = -7.0f;
        EXPECT_EQ(RtIntersectionSphereTriangle(&k.sphere, &k.v0, &k.v1, &k.v2, &normal, &distance), k.hit);
        if (k.hit)
        {
            // The normal is scaled by the engine's table root: about 12 bits.
            EXPECT_NEAR(normal.x, k.normal.x, 5e-4f);
            EXPECT_NEAR(normal.y, k.normal.y, 5e-4f);
            EXPECT_NEAR(normal.z, k.normal.z, 5e-4f);
            EXPECT_NEAR(distance, k.distance, 5e-4f);
        }
    }
}

struct BoxCase
{
    const char *name;
    RwV3d v0, v1, v2;
    RwBool hit;
};

TEST_F(IntersectionTest, BoxOverlapsTheTriangle)
{
    const RwBBox box{{1, 1, 1}, {-1, -1, -1}};
    const BoxCase cases[] = {
        {"v1 inside, v0 not", {5, 5, 5}, {0.5f, 0.5f, 0.5f}, {6, 5, 5}, TRUE},
        {"v2 on a face", {5, 5, 5}, {6, 5, 5}, {1, 0, 0}, TRUE},
        {"wholly above", {-3, 2, -3}, {3, 2, 0}, {0, 5, 3}, FALSE},
        {"wholly beyond a corner", {2, 2, 2}, {3, 2, 2}, {2, 3, 2}, FALSE},
        // One edge passes through the box; the plane misses the diagonal the last step tries.
        {"edge through the box", {-5, 0.2f, 0.1f}, {5, -0.2f, 0.1f}, {0, 0, 9}, TRUE},
        {"edge beside the box", {-5, 1.5f, 0.1f}, {5, 1.5f, 0.1f}, {0, 9, 9}, FALSE},
        // Vertices and edges far outside; the plane z = 0.3 cuts the box inside the triangle.
        {"large triangle through the box", {-50, -50, 0.3f}, {50, -50, 0.3f}, {0, 50, 0.3f}, TRUE},
        {"tilted large triangle", {-40, -40, -30}, {40, -40, 30}, {0, 40, 0}, TRUE},
        // The plane z = 0.3 again, the box beyond the edge x + y = -47: no outcode bit in common.
        {"large triangle's plane, box outside it", {3, -50, 0.3f}, {-50, 3, 0.3f}, {-60, -60, 0.3f}, FALSE},
        // Planes x + y + z = 2.8 and 3.2 cut off the box's upper corner (sum 3) or pass it.
        {"plane cutting a corner", {102.8f, -50, -50}, {-50, 102.8f, -50}, {-50, -50, 102.8f}, TRUE},
        {"plane passing the corner", {103.2f, -50, -50}, {-50, 103.2f, -50}, {-50, -50, 103.2f}, FALSE},
    };
    for (const BoxCase &k : cases)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(RtIntersectionBBoxTriangle(&box, &k.v0, &k.v1, &k.v2), k.hit);
        EXPECT_EQ(RtIntersectionBBoxTriangle(&box, &k.v2, &k.v1, &k.v0), k.hit) << "either winding";
    }
}

TEST_F(IntersectionTest, NullArgumentsAreReportedAndMiss)
{
    const RwV3d p{0, 0, 0}, d{0, -1, 0};
    const RwSphere sphere{{0, 0, 0}, 1};
    const RwBBox box{{1, 1, 1}, {0, 0, 0}};
    RwV3d normal;
    RwReal distance;
    DebugRecorder &recorder = DebugRecorder::Get();

    EXPECT_FALSE(RtIntersectionLineTriangle(nullptr, &d, &kA, &kB, &kC, &distance));
    EXPECT_FALSE(RtIntersectionLineTriangle(&p, nullptr, &kA, &kB, &kC, &distance));
    EXPECT_FALSE(RtIntersectionLineTriangle(&p, &d, nullptr, &kB, &kC, &distance));
    EXPECT_FALSE(RtIntersectionLineTriangle(&p, &d, &kA, nullptr, &kC, &distance));
    EXPECT_FALSE(RtIntersectionLineTriangle(&p, &d, &kA, &kB, nullptr, &distance));
    EXPECT_FALSE(RtIntersectionLineTriangle(&p, &d, &kA, &kB, &kC, nullptr));
    EXPECT_EQ(recorder.Texts(rwDEBUGASSERT),
              (std::vector<std::string>{"lineStart", "lineDelta", "v0", "v1", "v2", "distance"}));

    recorder.Clear();
    EXPECT_FALSE(RtIntersectionSphereTriangle(nullptr, &kA, &kB, &kC, &normal, &distance));
    EXPECT_FALSE(RtIntersectionSphereTriangle(&sphere, nullptr, &kB, &kC, &normal, &distance));
    EXPECT_FALSE(RtIntersectionSphereTriangle(&sphere, &kA, nullptr, &kC, &normal, &distance));
    EXPECT_FALSE(RtIntersectionSphereTriangle(&sphere, &kA, &kB, nullptr, &normal, &distance));
    EXPECT_FALSE(RtIntersectionSphereTriangle(&sphere, &kA, &kB, &kC, nullptr, &distance));
    EXPECT_FALSE(RtIntersectionSphereTriangle(&sphere, &kA, &kB, &kC, &normal, nullptr));
    EXPECT_EQ(recorder.Texts(rwDEBUGASSERT),
              (std::vector<std::string>{"sphere", "v0", "v1", "v2", "normal", "distance"}));

    recorder.Clear();
    EXPECT_FALSE(RtIntersectionBBoxTriangle(nullptr, &kA, &kB, &kC));
    EXPECT_FALSE(RtIntersectionBBoxTriangle(&box, nullptr, &kB, &kC));
    EXPECT_FALSE(RtIntersectionBBoxTriangle(&box, &kA, nullptr, &kC));
    EXPECT_FALSE(RtIntersectionBBoxTriangle(&box, &kA, &kB, nullptr));
    EXPECT_EQ(recorder.Texts(rwDEBUGASSERT), (std::vector<std::string>{"box", "v0", "v1", "v2"}));

    RwError error{};
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_NOERROR) << "the triangle tests record no error";
}

} // namespace
