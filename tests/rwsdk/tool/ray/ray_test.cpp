// Line tests: plane and box clips (ends on the plane at +0 and -0, moved ends,
// lines wholly behind or beside), the sphere test from inside and outside
// starts, and the obsolete triangle test (parallel lines of either zero, rays
// past the end, the axis dropped on ties, its ten reports); null arguments
// reported and recorded under the toolkit's id.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "rtray.h"

using namespace ostelin::test;

namespace
{

constexpr RwReal kNegZero = -0.0f;

::testing::AssertionResult SameLine(const RwLine &actual, const RwLine &expected)
{
    const RwReal a[6] = {actual.start.x, actual.start.y, actual.start.z, actual.end.x, actual.end.y, actual.end.z};
    const RwReal e[6] = {expected.start.x, expected.start.y, expected.start.z,
                         expected.end.x,   expected.end.y,   expected.end.z};
    for (int i = 0; i < 6; i++)
        if (std::isnan(a[i]) || std::fabs(a[i] - e[i]) > 1e-6f)
            return ::testing::AssertionFailure() << "coordinate " << i << " is " << a[i] << ", expected " << e[i];
    return ::testing::AssertionSuccess();
}

class RayTest : public EngineTest
{
  protected:
    // The recorded error (cleared).
    static RwError TakeError()
    {
        RwError error{};
        RwErrorGet(&error);
        return error;
    }
};

// ---- Clipping to a plane ----

struct ClipPlaneCase
{
    const char *name;
    RwLine line;
    RwPlane plane;
    bool kept;       // a line is returned
    RwLine expected; // the line afterwards (also when null is returned)
};

TEST_F(RayTest, ClipPlaneKeepsTheFrontPart)
{
    const RwPlane floor{{0.0f, 1.0f, 0.0f}, 0.0f};
    const ClipPlaneCase cases[] = {
        {"both ends at +0 on the plane", {{1, 0, 0}, {2, 0, 5}}, floor, true, {{1, 0, 0}, {2, 0, 5}}},
        {"end behind moves onto the plane", {{0, 2, 0}, {0, -2, 0}}, floor, true, {{0, 2, 0}, {0, 0, 0}}},
        {"start behind moves onto the plane", {{0, -2, 0}, {0, 2, 0}}, floor, true, {{0, 0, 0}, {0, 2, 0}}},
        {"wholly in front", {{0, 1, 0}, {4, 3, 1}}, floor, true, {{0, 1, 0}, {4, 3, 1}}},
        {"wholly behind is refused unchanged", {{0, -1, 0}, {3, -2, 0}}, floor, false, {{0, -1, 0}, {3, -2, 0}}},
        // Every product and the distance give -0 at both ends: behind, although on the plane.
        {"both ends at -0 count as behind",
         {{kNegZero, kNegZero, kNegZero}, {-1, kNegZero, -2}},
         floor,
         false,
         {{kNegZero, kNegZero, kNegZero}, {-1, kNegZero, -2}}},
        // -0 at the start, +0 at the end: no crossing to divide by; the line lies in the plane.
        {"ends at -0 and +0 stay whole",
         {{kNegZero, kNegZero, kNegZero}, {1, 0, 0}},
         floor,
         true,
         {{kNegZero, kNegZero, kNegZero}, {1, 0, 0}}},
        {"tilted plane at a distance",
         {{0, 0, 0}, {4, 0, 0}},
         {{-1, 0, 0}, -1},
         true,
         {{0, 0, 0}, {1, 0, 0}}},
    };
    for (const ClipPlaneCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        RwLine line = c.line;
        RwLine *result = RtLineClipPlane(&line, &c.plane);
        EXPECT_EQ(result, c.kept ? &line : nullptr);
        EXPECT_TRUE(SameLine(line, c.expected));
    }
    EXPECT_EQ(DebugRecorder::Get().messages.size(), 0u);
}

// ---- Clipping to a box ----

struct ClipBoxCase
{
    const char *name;
    RwLine line;
    bool kept;
    RwLine expected;
};

TEST_F(RayTest, ClipBoxKeepsThePartInside)
{
    const RwBBox box{{1, 2, 3}, {0, 0, 0}};
    const ClipBoxCase cases[] = {
        {"through two faces", {{-2, 1, 1}, {3, 1, 1}}, true, {{0, 1, 1}, {1, 1, 1}}},
        {"corner to corner", {{-1, -2, -3}, {2, 4, 6}}, true, {{0, 0, 0}, {1, 2, 3}}},
        {"wholly inside", {{0.5f, 0.5f, 0.5f}, {0.25f, 1.5f, 2.5f}}, true, {{0.5f, 0.5f, 0.5f}, {0.25f, 1.5f, 2.5f}}},
        {"on a face", {{0, 1, 1}, {0, 1, 2}}, true, {{0, 1, 1}, {0, 1, 2}}},
        // Refused by the upper y slab after the x slabs have shortened it: left shortened.
        {"beside the box", {{-2, 5, 1}, {3, 5, 1}}, false, {{0, 5, 1}, {1, 5, 1}}},
        {"beyond the far z face", {{0.5f, 1, 4}, {0.5f, 1, 9}}, false, {{0.5f, 1, 4}, {0.5f, 1, 9}}},
    };
    for (const ClipBoxCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        RwLine line = c.line;
        RwLine *result = RtLineClipBBox(&line, &box);
        EXPECT_EQ(result, c.kept ? &line : nullptr);
        EXPECT_TRUE(SameLine(line, c.expected));
    }
}

TEST_F(RayTest, ClipsRefuseNullArguments)
{
    RwLine line{{0, 0, 0}, {1, 1, 1}};
    const RwPlane plane{{0, 1, 0}, 0};
    const RwBBox box{{1, 1, 1}, {0, 0, 0}};
    DebugRecorder &recorder = DebugRecorder::Get();

    struct Call
    {
        const char *name;
        RwLine *(*call)(RwLine *, const RwPlane *, const RwBBox *);
        const char *assertText;
    };
    const Call calls[] = {
        {"plane, null line", [](RwLine *, const RwPlane *p, const RwBBox *) { return RtLineClipPlane(nullptr, p); },
         "line"},
        {"plane, null plane", [](RwLine *l, const RwPlane *, const RwBBox *) { return RtLineClipPlane(l, nullptr); },
         "plane"},
        {"box, null line", [](RwLine *, const RwPlane *, const RwBBox *b) { return RtLineClipBBox(nullptr, b); },
         "line"},
        {"box, null box", [](RwLine *l, const RwPlane *, const RwBBox *) { return RtLineClipBBox(l, nullptr); },
         "box"},
    };
    for (const Call &c : calls)
    {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        EXPECT_EQ(c.call(&line, &plane, &box), nullptr);
        EXPECT_EQ(recorder.Texts(rwDEBUGASSERT), std::vector<std::string>{c.assertText});
        EXPECT_EQ(recorder.Texts(rwDEBUGERROR),
                  std::vector<std::string>{"E_RW_NULLP : NULL pointer passed to library routine"});
        // The engine keeps common codes without the reporter's id.
        EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    }
}

// ---- The sphere test ----

struct SphereCase
{
    const char *name;
    RwLine line;
    RwSphere sphere;
    RwBool hit;
    RwReal centerDist; // when hit
};

TEST_F(RayTest, SphereTestTreatsTheLineAsARay)
{
    const SphereCase cases[] = {
        {"start inside, pointing away", {{0, 0, 0}, {-1, 0, 0}}, {{0.5f, 0, 0}, 1}, TRUE, -0.5f},
        {"sphere behind an outside start", {{0, 0, 0}, {1, 0, 0}}, {{-3, 0, 0}, 1}, FALSE, 0},
        {"ahead, past the end", {{0, 0, 0}, {2, 0, 0}}, {{3, 0.5f, 0}, 1}, TRUE, 1.5f},
        {"ahead, passing wide", {{0, 0, 0}, {1, 0, 0}}, {{3, 2, 0}, 1}, FALSE, 0},
        {"ahead, grazing", {{0, 0, 0}, {1, 0, 0}}, {{3, 1, 0}, 1}, TRUE, 3},
        {"start on the surface, pointing away", {{0, 0, 0}, {-1, 0, 0}}, {{1, 0, 0}, 1}, FALSE, 0},
        {"zero length inside", {{1, 1, 1}, {1, 1, 1}}, {{1, 1, 1.5f}, 1}, TRUE, 0},
        {"zero length outside", {{1, 1, 1}, {1, 1, 1}}, {{1, 1, 4}, 1}, FALSE, 0},
    };
    for (const SphereCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        RwReal out = 123.0f;
        EXPECT_EQ(RtLineSphereIntersectionTest(&c.line, &c.sphere, &out), c.hit);
        EXPECT_FLOAT_EQ(out, c.hit ? c.centerDist : 123.0f);
    }
}

TEST_F(RayTest, SphereTestRefusesNullArguments)
{
    const RwLine line{{0, 0, 0}, {1, 0, 0}};
    const RwSphere sphere{{0, 0, 0}, 1};
    RwReal out = 0;
    EXPECT_FALSE(RtLineSphereIntersectionTest(nullptr, &sphere, &out));
    EXPECT_FALSE(RtLineSphereIntersectionTest(&line, nullptr, &out));
    EXPECT_FALSE(RtLineSphereIntersectionTest(&line, &sphere, nullptr));
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT), (std::vector<std::string>{"line", "sphere", "centerDist"}));
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR) << "the sphere test records no error";
}

// ---- The obsolete triangle test ----

const char *const kObsoleteText = "OBSOLETE function - superceded by RtIntersectionLineTriangle()";

// The counter is per run, so every call in this file goes through here and the tests know
// how many reports are left, in whatever order they run.
int g_ObsoleteCalls = 0;

RwReal ObsoleteTest(const RwLine *line, const RwV3d *normal, const RwV3d *v0, const RwV3d *v1, const RwV3d *v2)
{
    g_ObsoleteCalls++;
    return RtLineTriangleIntersectionTest(line, normal, v0, v1, v2);
}

struct ObsoleteCase
{
    const char *name;
    RwLine line;
    RwV3d normal;
    RwV3d v0, v1, v2;
    RwReal t; // -1 for a miss
};

TEST_F(RayTest, ObsoleteTriangleTestFindsTheRayParameter)
{
    const RwV3d up{0, 1, 0};
    const RwV3d a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 0};
    // Tie cases: the triangle is not in the given plane, so only the axis dropped from the
    // normal decides. With (1,1,0) y must go (x,z: inside; y,z or x,y: outside); with (0,1,1)
    // and (1,0,1) z must go (x,y: inside; the other pairs: outside).
    const ObsoleteCase cases[] = {
        {"hit halfway", {{0.25f, 1, 0.25f}, {0.25f, -1, 0.25f}}, up, a, b, c, 0.5f},
        {"beyond the end", {{0.25f, 1, 0.25f}, {0.25f, 0.5f, 0.25f}}, up, a, b, c, 2.0f},
        {"pointing away", {{0.25f, -1, 0.25f}, {0.25f, -3, 0.25f}}, up, a, b, c, -1},
        {"beside the triangle", {{2, 1, 2}, {2, -1, 2}}, up, a, b, c, -1},
        {"back face still hits", {{0.25f, -1, 0.25f}, {0.25f, 1, 0.25f}}, {0, -1, 0}, a, b, c, 0.5f},
        {"parallel, +0", {{0, 1, 0}, {1, 1, 0}}, up, a, b, c, -1},
        // delta . normal = -0 with the start below: num / den would be +infinity.
        {"parallel, -0", {{0, -1, 0}, {-1, -1, -1}}, {0, -1, 0}, a, b, c, -1},
        {"start on the plane", {{0.25f, 0, 0.25f}, {0.25f, -1, 0.25f}}, up, a, b, c, -1},
        {"tie x and y drops y",
         {{0.2f, 0.8f, 0.2f}, {0.2f, -1.2f, 0.2f}},
         {1, 1, 0},
         {0, 0, 0},
         {1, 5, 0},
         {0, 5, 1},
         0.5f},
        {"tie y and z drops z",
         {{0.2f, 1.2f, -0.2f}, {0.2f, -0.8f, -0.2f}},
         {0, 1, 1},
         {0, 0, 0},
         {5, 0, 1},
         {0, 1, 5},
         0.5f},
        {"tie x and z drops z",
         {{0.2f, 0.2f, 0.8f}, {0.2f, 0.2f, -1.2f}},
         {1, 0, 1},
         {0, 0, 0},
         {5, 0, 1},
         {0, 1, 5},
         0.5f},
    };
    for (const ObsoleteCase &k : cases)
    {
        SCOPED_TRACE(k.name);
        EXPECT_FLOAT_EQ(ObsoleteTest(&k.line, &k.normal, &k.v0, &k.v1, &k.v2), k.t);
    }
}

TEST_F(RayTest, ObsoleteTriangleTestReportsTenTimesInARun)
{
    const RwLine line{{0.25f, 1, 0.25f}, {0.25f, -1, 0.25f}};
    const RwV3d up{0, 1, 0}, a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 0};
    const int reportsLeft = g_ObsoleteCalls < 10 ? 10 - g_ObsoleteCalls : 0;
    for (int i = 0; i < 11; i++)
        ObsoleteTest(&line, &up, &a, &b, &c);
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE), std::vector<std::string>(reportsLeft, kObsoleteText));
    DebugRecorder::Get().Clear();
    EXPECT_FLOAT_EQ(ObsoleteTest(&line, &up, &a, &b, &c), 0.5f);
    EXPECT_EQ(DebugRecorder::Get().messages.size(), 0u) << "reported after the tenth call";
}

TEST_F(RayTest, ObsoleteTriangleTestRefusesNullArguments)
{
    const RwLine line{{0.25f, 1, 0.25f}, {0.25f, -1, 0.25f}};
    const RwV3d n{0, 1, 0}, a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 0};
    const struct
    {
        const RwLine *line;
        const RwV3d *normal, *v0, *v1, *v2;
        const char *assertText;
    } cases[] = {
        {nullptr, &n, &a, &b, &c, "line"}, {&line, nullptr, &a, &b, &c, "normal"}, {&line, &n, nullptr, &b, &c, "v0"},
        {&line, &n, &a, nullptr, &c, "v1"}, {&line, &n, &a, &b, nullptr, "v2"},
    };
    for (const auto &k : cases)
    {
        SCOPED_TRACE(k.assertText);
        DebugRecorder::Get().Clear();
        EXPECT_FLOAT_EQ(ObsoleteTest(k.line, k.normal, k.v0, k.v1, k.v2), -1.0f);
        EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT), std::vector<std::string>{k.assertText});
        // The engine keeps common codes without the reporter's id.
        EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    }
}

} // namespace
