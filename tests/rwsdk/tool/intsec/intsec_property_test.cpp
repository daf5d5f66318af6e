// The triangle tests against double-precision references on random cases
// (fixed seeds): the segment test against a one-sided segment-triangle test,
// the sphere test against the exact distance to the triangle's closest point,
// the box test against a separating-axis test. Cases within a small margin of
// a boundary are left out (and counted, so the runs stay meaningful): there
// single precision may decide either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine_fixture.h"
#include "rtintsec.h"

using namespace ostelin::test;

namespace
{

using IntersectionPropertyTest = EngineTest;

struct D3
{
    double x, y, z;
};

D3 ToD(const RwV3d &v) { return D3{v.x, v.y, v.z}; }
D3 operator-(const D3 &a, const D3 &b) { return D3{a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(const D3 &a, const D3 &b) { return D3{a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator*(const D3 &a, double s) { return D3{a.x * s, a.y * s, a.z * s}; }
double Dot(const D3 &a, const D3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(const D3 &a, const D3 &b) { return D3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const D3 &a) { return std::sqrt(Dot(a, a)); }

// Floats from a fixed-seed generator, without the library's distributions (whose results
// are the library's own).
class Random
{
  public:
    explicit Random(uint32_t seed) : m_Engine(seed) {}
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(m_Engine() >> 8) * (1.0f / 16777216.0f); }
    RwV3d Point(float lo, float hi) { return RwV3d{Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)}; }

  private:
    std::mt19937 m_Engine;
};

// What a run saw: agreeing hits and misses, and cases left out at a boundary.
struct Tally
{
    int hits = 0;
    int misses = 0;
    int skipped = 0;
};

void ExpectMeaningful(const Tally &tally, int cases)
{
    EXPECT_GT(tally.hits, cases / 10);
    EXPECT_GT(tally.misses, cases / 10);
    EXPECT_LT(tally.skipped, cases / 5);
}

constexpr int kCases = 20000;

// ---- Segment ----

TEST_F(IntersectionPropertyTest, LineAgreesWithAOneSidedSegmentTest)
{
    Random random(42);
    Tally tally;
    for (int i = 0; i < kCases; i++)
    {
        const RwV3d v0 = random.Point(-1, 1), v1 = random.Point(-1, 1), v2 = random.Point(-1, 1);
        RwV3d delta = random.Point(-2, 2);
        RwV3d start;
        if (i % 2)
            start = random.Point(-2, 2);
        else
        {
            // Aimed at the front face near the triangle: barycentrics and crossing parameter a
            // little beyond 0..1.
            const D3 n = Cross(ToD(v1) - ToD(v0), ToD(v2) - ToD(v0));
            if (Dot(ToD(delta), n) > 0)
                delta = RwV3d{-delta.x, -delta.y, -delta.z};
            const float a = random.Uniform(-0.2f, 1.2f), b = random.Uniform(-0.2f, 1.2f) * (1.0f - a);
            const float t = random.Uniform(-0.3f, 1.3f);
            start.x = v0.x + a * (v1.x - v0.x) + b * (v2.x - v0.x) - t * delta.x;
            start.y = v0.y + a * (v1.y - v0.y) + b * (v2.y - v0.y) - t * delta.y;
            start.z = v0.z + a * (v1.z - v0.z) + b * (v2.z - v0.z) - t * delta.z;
        }

        const D3 e1 = ToD(v1) - ToD(v0), e2 = ToD(v2) - ToD(v0), d = ToD(delta), s = ToD(start) - ToD(v0);
        const D3 p = Cross(d, e2);
        const double det = Dot(e1, p);
        // Near-parallel segments and slivers make the barycentrics ill-conditioned in floats.
        if (std::fabs(det) < 0.05 * Length(e1) * Length(e2) * Length(d))
        {
            tally.skipped++;
            continue;
        }
        const D3 q = Cross(s, e1);
        const double u = Dot(s, p) / det, v = Dot(d, q) / det, t = Dot(e2, q) / det;
        const double margin = 1e-4;
        const double nearest = std::min({std::fabs(u), std::fabs(v), std::fabs(1 - u - v), std::fabs(t),
                                         std::fabs(1 - t)});
        if (det > 0 && nearest < margin)
        {
            tally.skipped++;
            continue;
        }
        const bool expected = det > 0 && u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= 1;

        RwReal distance = -7.0f;
        const RwBool hit = RtIntersectionLineTriangle(&start, &delta, &v0, &v1, &v2, &distance);
        ASSERT_EQ(hit != FALSE, expected) << "case " << i << ": u " << u << " v " << v << " t " << t << " det " << det;
        if (expected)
        {
            EXPECT_NEAR(distance, t, 1e-4) << "case " << i;
            tally.hits++;
        }
        else
            tally.misses++;
    }
    ExpectMeaningful(tally, kCases);
}

// ---- Sphere ----

// The point of the triangle nearest p, by regions (vertices, edges, face).
D3 ClosestPointOnTriangle(const D3 &p, const D3 &a, const D3 &b, const D3 &c)
{
    const D3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const D3 bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const D3 cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

TEST_F(IntersectionPropertyTest, SphereAgreesWithTheClosestPointDistance)
{
    Random random(7);
    Tally tally;
    for (int i = 0; i < kCases; i++)
    {
        const RwV3d v0 = random.Point(-1, 1), v1 = random.Point(-1, 1), v2 = random.Point(-1, 1);
        const RwSphere sphere{random.Point(-1.5f, 1.5f), random.Uniform(0.05f, 1.2f)};

        const D3 a = ToD(v0), b = ToD(v1), c = ToD(v2), centre = ToD(sphere.center);
        const D3 n = Cross(b - a, c - a);
        if (Length(n) < 1e-3)
        {
            tally.skipped++;
            continue;
        }
        const double distance = Length(centre - ClosestPointOnTriangle(centre, a, b, c));
        // The plane check uses a normal scaled by the engine's 12-bit table root.
        if (std::fabs(distance - sphere.radius) < 1e-3)
        {
            tally.skipped++;
            continue;
        }
        const bool expected = distance <= sphere.radius;

        RwV3d normal{};
        RwReal planeDistance = -7.0f;
        const RwBool hit = RtIntersectionSphereTriangle(&sphere, &v0, &v1, &v2, &normal, &planeDistance);
        ASSERT_EQ(hit != FALSE, expected) << "case " << i << ": distance " << distance << " radius " << sphere.radius;
        if (expected)
        {
            const D3 unit = n * (1.0 / Length(n));
            EXPECT_NEAR(normal.x, unit.x, 1e-3) << "case " << i;
            EXPECT_NEAR(normal.y, unit.y, 1e-3) << "case " << i;
            EXPECT_NEAR(normal.z, unit.z, 1e-3) << "case " << i;
            EXPECT_NEAR(planeDistance, Dot(centre - a, unit), 1e-3) << "case " << i;
            tally.hits++;
        }
        else
            tally.misses++;
    }
    ExpectMeaningful(tally, kCases);
}

// ---- Box ----

// The largest gap between the box's and the triangle's projections over the 13 separating
// axes, in lengths: positive when some axis separates them.
double SeparatingGap(const RwBBox &box, const D3 tri[3])
{
    const D3 centre{(box.sup.x + static_cast<double>(box.inf.x)) / 2, (box.sup.y + static_cast<double>(box.inf.y)) / 2,
                    (box.sup.z + static_cast<double>(box.inf.z)) / 2};
    const D3 half = ToD(box.sup) - centre;
    const D3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const D3 edges[3] = {tri[1] - tri[0], tri[2] - tri[1], tri[0] - tri[2]};
    D3 candidates[13];
    int count = 0;
    for (const D3 &axis : axes)
        candidates[count++] = axis;
    candidates[count++] = Cross(edges[0], edges[1]);
    for (const D3 &edge : edges)
        for (const D3 &axis : axes)
            candidates[count++] = Cross(edge, axis);

    double gap = -1e300;
    for (const D3 &candidate : candidates)
    {
        const double length = Length(candidate);
        if (length < 1e-9)
            continue;
        const D3 axis = candidate * (1.0 / length);
        const double boxCentre = Dot(centre, axis);
        const double boxRadius = half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) + half.z * std::fabs(axis.z);
        const double p0 = Dot(tri[0], axis), p1 = Dot(tri[1], axis), p2 = Dot(tri[2], axis);
        const double lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
        gap = std::max({gap, lo - (boxCentre + boxRadius), (boxCentre - boxRadius) - hi});
    }
    return gap;
}

TEST_F(IntersectionPropertyTest, BoxAgreesWithASeparatingAxisTest)
{
    Random random(2026);
    Tally tally;
    for (int i = 0; i < kCases; i++)
    {
        const RwV3d centre = random.Point(-1, 1);
        const RwV3d half{random.Uniform(0.05f, 1), random.Uniform(0.05f, 1), random.Uniform(0.05f, 1)};
        const RwBBox box{{centre.x + half.x, centre.y + half.y, centre.z + half.z},
                         {centre.x - half.x, centre.y - half.y, centre.z - half.z}};
        // A third of the triangles are large, so no vertex or edge meets the box and the
        // diagonal step decides.
        const float extent = i % 3 == 0 ? 20.0f : 2.5f;
        const RwV3d v[3] = {random.Point(-extent, extent), random.Point(-extent, extent),
                            random.Point(-extent, extent)};
        const D3 tri[3] = {ToD(v[0]), ToD(v[1]), ToD(v[2])};

        const double gap = SeparatingGap(box, tri);
        if (std::fabs(gap) < 1e-4 * extent)
        {
            tally.skipped++;
            continue;
        }
        const bool expected = gap <= 0;
        ASSERT_EQ(RtIntersectionBBoxTriangle(&box, &v[0], &v[1], &v[2]) != FALSE, expected)
            << "case " << i << ": gap " << gap;
        if (expected)
            tally.hits++;
        else
            tally.misses++;
    }
    ExpectMeaningful(tally, kCases);
}

} // namespace
