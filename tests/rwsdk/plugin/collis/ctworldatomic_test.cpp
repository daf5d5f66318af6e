// World queries by atomic: random worlds and balls against the bounding-sphere
// formulas applied to every flagged atomic; an atomic in two sectors, a line
// starting inside, the query atomic itself, stopping, refused types and a
// query started from inside another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "collis_world_fixture.h"
#include "debug_recorder.h"
#include "rtintsec.h"

using namespace ostelin::test;

namespace
{

using AtomicQueryTest = CollisionWorldTest;

RwReal Dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Sub(const RwV3d &a, const RwV3d &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Whether the primitive touches the bounding sphere, by the query's own formulas.
bool Touches(const RpIntersection &is, const RwSphere &b)
{
    // Comparisons are made on squared distances, and a primitive that merely touches the sphere
    // from outside doesn't count in the point, sphere, box and atomic cases, where the test is
    // strictly less than.
    const RwReal r2 = b.radius * b.radius;
    switch (is.type)
    {
    case rpINTERSECTLINE:
    {
        const RwV3d delta = Sub(is.t.line.end, is.t.line.start);
        const RwReal len = std::sqrt(Dot(delta, delta));
        const RwV3d u{delta.x / len, delta.y / len, delta.z / len};
        const RwV3d w = Sub(b.center, is.t.line.start);
        const RwReal p = Dot(w, u), q = Dot(w, w);
        // A start inside the sphere is a hit whatever the direction, so this must come before the
        // test on p, which would reject a line pointing away from the centre.
        if (q < r2)
            return true;
        // Here p is how far along the line the centre projects, q - p * p is the squared distance
        // from the centre to the line, and h is the square of half the chord. Take a centre at (5,
        // 1, 0), radius 2 and a line along x from 0: p = 5, q = 26, h = 3. An end at x = 4 falls
        // short of p but hits, as 1 < 3; an end at x = 3 misses, as 4 is not below 3.
        const RwReal h = r2 - (q - p * p);
        return p > 0 && h >= 0 && (p < len || (p - len) * (p - len) < h);
    }
    case rpINTERSECTPOINT:
    {
        const RwV3d d = Sub(b.center, is.t.point);
        return Dot(d, d) < r2;
    }
    case rpINTERSECTSPHERE:
    {
        const RwV3d d = Sub(b.center, is.t.sphere.center);
        const RwReal e = (b.radius + is.t.sphere.radius) * (b.radius + is.t.sphere.radius);
        return Dot(d, d) < e;
    }
    case rpINTERSECTBOX:
    {
        RwReal d2 = 0;
        const RwReal c[3] = {b.center.x, b.center.y, b.center.z};
        const RwReal lo[3] = {is.t.box.inf.x, is.t.box.inf.y, is.t.box.inf.z};
        const RwReal hi[3] = {is.t.box.sup.x, is.t.box.sup.y, is.t.box.sup.z};
        for (int k = 0; k < 3; k++)
        {
            // The distance to the box on one axis is zero when the centre lies between the two
            // faces, and otherwise the gap to the nearer one. With faces at 0 and 4, a centre at 6
            // gives 2 and a centre at 3 gives 0.
            const RwReal d = c[k] < lo[k] ? lo[k] - c[k] : (c[k] > hi[k] ? c[k] - hi[k] : 0);
            d2 += d * d;
        }
        return d2 < r2;
    }
    default:
    {
        // The default branch treats the query as an atomic one and reads t.object as an atomic, so
        // callers must pass only the supported types. The atomic takes part through its world
        // bounding sphere, not its geometry.
        const RwSphere &s = *RpAtomicGetWorldBoundingSphere(static_cast<RpAtomic *>(is.t.object));
        const RwV3d d = Sub(b.center, s.center);
        return Dot(d, d) < (b.radius + s.radius) * (b.radius + s.radius);
    }
    }
}

// Counts reveals an atomic reported twice, while order and distances grow together, so entry i of
// both belongs to the same call.
struct AtomicRecorder
{
    std::map<RpAtomic *, int> counts;
    std::vector<std::pair<RpAtomic *, RpWorldSector *>> order;
    std::vector<RwReal> distances;
    size_t stopAfter = 0;
    static RpAtomic *Record(RpIntersection *, RpWorldSector *sector, RpAtomic *atomic, RwReal distance, void *data)
    {
        auto *self = static_cast<AtomicRecorder *>(data);
        self->counts[atomic]++;
        self->order.emplace_back(atomic, sector);
        self->distances.push_back(distance);
        // With stopAfter at 0 the query is left to run to its end. With 2, the first call returns
        // the atomic and the second returns null, because the new entry was added before the size
        // is compared.
        return self->stopAfter && self->order.size() >= self->stopAfter ? nullptr : atomic;
    }
};

RpWorldSector *CollectTie(RpWorldSector *sector, void *data)
{
    static_cast<std::vector<RpWorldSector *> *>(data)->push_back(sector);
    return sector;
}

// Lists the sectors an atomic is tied to, in the order the library walks them; one test below
// compares that order and not just the contents.
std::vector<RpWorldSector *> TiesOf(RpAtomic *atomic)
{
    std::vector<RpWorldSector *> sectors;
    RpAtomicForAllWorldSectors(atomic, CollectTie, &sectors);
    return sectors;
}

RwV3d PointIn(Random &random, const RwBBox &box)
{
    return {random.Uniform(box.inf.x, box.sup.x), random.Uniform(box.inf.y, box.sup.y),
            random.Uniform(box.inf.z, box.sup.z)};
}

TEST_F(AtomicQueryTest, EveryTypeReportsEachTouchedFlaggedAtomicOnce)
{
    Random random(81);
    RpWorld *world = ReadWorld(RandomWorld(Soup(300, random), 3, random));
    ASSERT_NE(world, nullptr);
    RwBBox inside = *RpWorldGetBBox(world);
    // The box shrinks by 3 on each side, the largest radius used below, so even the biggest ball
    // placed at its edge stays within the world.
    inside.sup = {inside.sup.x - 3, inside.sup.y - 3, inside.sup.z - 3};
    inside.inf = {inside.inf.x + 3, inside.inf.y + 3, inside.inf.z + 3};
    std::vector<RpAtomic *> balls;
    // Balls 0, 3, 6 and so on up to 78 lack the collision flag, 27 of the 80, so queries keep
    // meeting atomics that they must pass over.
    for (int i = 0; i < 80; i++)
        balls.push_back(MakeBall(world, PointIn(random, inside), random.Uniform(0.3f, 3.0f),
                                 i % 3 ? rpATOMICCOLLISIONTEST | rpATOMICRENDER : rpATOMICRENDER));

    // Stepping through the types with ++ relies on their constants being consecutive, from the
    // line to the atomic.
    for (RwInt32 type = rpINTERSECTLINE; type <= rpINTERSECTATOMIC; type++)
    {
        int nonEmpty = 0;
        for (int i = 0; i < 200; i++)
        {
            SCOPED_TRACE("type " + std::to_string(type) + " case " + std::to_string(i));
            RpIntersection is{};
            is.type = type;
            const RwV3d a = PointIn(random, inside);
            if (type == rpINTERSECTLINE)
                is.t.line = {a, PointIn(random, inside)};
            else if (type == rpINTERSECTPOINT)
            {
                // Near a ball, so points fall inside some.
                const RwV3d c = RpAtomicGetWorldBoundingSphere(balls[random.Next() % balls.size()])->center;
                // An offset of at most 2 on each axis from a ball's centre puts many points near
                // or inside a ball, where points spread over the whole world would mostly miss.
                const RwV3d d = random.Point(-2, 2);
                is.t.point = {c.x + d.x, c.y + d.y, c.z + d.z};
            }
            else if (type == rpINTERSECTSPHERE)
                is.t.sphere = {a, random.Uniform(0.5f, 8.0f)};
            else if (type == rpINTERSECTBOX)
            {
                const RwV3d h = random.Point(0.1f, 4.0f);
                // The upper corner comes first in RwBBox, so a + h has to be written before a - h.
                // Swapped, the box would be inside out.
                is.t.box = {{a.x + h.x, a.y + h.y, a.z + h.z}, {a.x - h.x, a.y - h.y, a.z - h.z}};
            }
            else
                is.t.object = balls[random.Next() % balls.size()];

            std::map<RpAtomic *, int> expected;
            // An atomic is expected when it has the collision flag, isn't the query's own atomic
            // and its sphere is touched. Each such atomic gets a count of 1, so comparing the maps
            // also catches one reported twice.
            for (RpAtomic *ball : balls)
                if ((RpAtomicGetFlags(ball) & rpATOMICCOLLISIONTEST) && ball != is.t.object &&
                    Touches(is, *RpAtomicGetWorldBoundingSphere(ball)))
                    expected[ball] = 1;
            AtomicRecorder recorder;
            ASSERT_EQ(RpWorldForAllAtomicIntersections(world, &is, AtomicRecorder::Record, &recorder), world);
            ASSERT_EQ(recorder.counts, expected);
            for (const auto &[atomic, sector] : recorder.order)
            {
                // Which of several sectors is passed depends on the walk, so here it's enough that
                // the atomic is tied to the reported one.
                const std::vector<RpWorldSector *> ties = TiesOf(atomic);
                EXPECT_NE(std::find(ties.begin(), ties.end(), sector), ties.end()) << "reported with one of its sectors";
            }
            nonEmpty += !expected.empty();
        }
        EXPECT_GT(nonEmpty, 30) << "type " << type;
    }
}

RpWorldSector *RecordSector(RpIntersection *, RpWorldSector *sector, void *data)
{
    static_cast<std::vector<RpWorldSector *> *>(data)->push_back(sector);
    return sector;
}

RpCollisionTriangle *RecordPolygon(RpIntersection *, RpWorldSector *sector, RpCollisionTriangle *triangle,
                                   RwReal distance, void *data)
{
    static_cast<std::map<std::pair<RpWorldSector *, RwInt32>, RwReal> *>(data)->emplace(
        std::make_pair(sector, triangle->index), distance);
    return triangle;
}

TEST_F(AtomicQueryTest, AnAtomicPrimitiveSearchesItsOwnSectorsWithItsBoundingSphere)
{
    Random random(82);
    RpWorld *world = ReadWorld(RandomWorld(Soup(400, random), 3, random));
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(RpCollisionWorldBuildData(world, nullptr), world);
    RwBBox inside = *RpWorldGetBBox(world);
    inside.sup = {inside.sup.x - 4, inside.sup.y - 4, inside.sup.z - 4};
    inside.inf = {inside.inf.x + 4, inside.inf.y + 4, inside.inf.z + 4};
    int nonEmpty = 0;
    for (int i = 0; i < 60; i++)
    {
        // These balls have no collision flag, yet the queries below must work with them: the flag
        // decides whether an atomic is found, not whether it can serve as the primitive.
        RpAtomic *ball = MakeBall(world, PointIn(random, inside), random.Uniform(0.5f, 4.0f), rpATOMICRENDER);
        // The ball has just been placed, so its frame is synchronised before its sphere and its
        // sector ties are read.
        _rwFrameSyncDirty();
        RpIntersection is{};
        is.type = rpINTERSECTATOMIC;
        is.t.object = ball;

        std::vector<RpWorldSector *> reached;
        ASSERT_EQ(RpWorldForAllWorldSectorIntersections(world, &is, RecordSector, &reached), world);
        // Comparing vectors demands the same sectors in the same order, without repeats.
        EXPECT_EQ(reached, TiesOf(ball));

        const RwSphere sphere = *RpAtomicGetWorldBoundingSphere(ball);
        std::map<std::pair<RpWorldSector *, RwInt32>, RwReal> expected, got;
        // The loop covers the polygons of the whole world, although the query looks only in the
        // atomic's own sectors. Equality therefore also shows that no touched polygon lies in a
        // sector to which the atomic isn't tied.
        for (const WorldPolygon &p : AllPolygons(world))
        {
            const RpPolygon &polygon = p.sector->polygons[p.index];
            RwV3d normal;
            RwReal distance;
            if (RtIntersectionSphereTriangle(&sphere, &p.sector->vertices[polygon.vertIndex[0]],
                                             &p.sector->vertices[polygon.vertIndex[1]],
                                             &p.sector->vertices[polygon.vertIndex[2]], &normal, &distance))
                expected[{p.sector, p.index}] = distance * (1.0f / sphere.radius);
        }
        ASSERT_EQ(RpCollisionWorldForAllIntersections(world, &is, RecordPolygon, &got), world);
        EXPECT_EQ(got, expected) << "ball " << i;
        nonEmpty += !expected.empty();
    }
    EXPECT_GT(nonEmpty, 10);
}

TEST_F(AtomicQueryTest, AnAtomicInTwoSectorsIsReportedOnceWithTheFirstSectorReached)
{
    RpWorld *world = ReadWorld(TwoSectors());
    ASSERT_NE(world, nullptr);
    const std::vector<RpWorldSector *> sectors = AllSectors(world); // left, right
    RpAtomic *ball = MakeBall(world, {0, 0, 0}, 1);
    RpAtomic *unflagged = MakeBall(world, {0, 0.1f, 0}, 1, rpATOMICRENDER);
    _rwFrameSyncDirty();
    // Both balls must be tied to both sectors first. Otherwise a single report of the first, or
    // none of the second, could come from a missing tie instead of from the duplicate check and
    // the flag.
    ASSERT_EQ(TiesOf(ball).size(), 2u);
    ASSERT_EQ(TiesOf(unflagged).size(), 2u);
    const struct
    {
        RwReal from;
        size_t sector;
    } cases[] = {{-5, 0}, {5, 1}};
    for (const auto &c : cases)
    {
        RpIntersection is = LineIntersection({c.from, 0.2f, 0}, {-c.from, 0.2f, 0});
        AtomicRecorder recorder;
        ASSERT_EQ(RpWorldForAllAtomicIntersections(world, &is, AtomicRecorder::Record, &recorder), world);
        ASSERT_EQ(recorder.order.size(), 1u) << "once, and never the atomic without the flag";
        EXPECT_EQ(recorder.order[0].first, ball);
        EXPECT_EQ(recorder.order[0].second, sectors[c.sector]);
        // The distance belongs to the point on the line nearest the centre, not to where the line
        // enters the sphere. That point is at x = 0, 5 of 10 units along, so 0.5 from either side;
        // the entry near x = -0.98 would give about 0.40.
        EXPECT_FLOAT_EQ(recorder.distances[0], 0.5f);
    }
}

TEST_F(AtomicQueryTest, ALineStartingInsideReportsTheAtomicWhateverItsDirection)
{
    RpWorld *world = ReadWorld(TwoSectors());
    ASSERT_NE(world, nullptr);
    RpAtomic *ball = MakeBall(world, {-5, 0, 0}, 1);
    // The start is 0.4 from the centre of a ball of radius 1. The ends lead through the centre,
    // directly away from it and out sideways, so a check for a centre ahead of the start would
    // lose the second one.
    for (const RwV3d &end : {RwV3d{-15, 0, 0}, RwV3d{5, 0, 0}, RwV3d{-4.5f, 9, 0}})
    {
        RpIntersection is = LineIntersection({-4.6f, 0, 0}, end);
        AtomicRecorder recorder;
        RpWorldForAllAtomicIntersections(world, &is, AtomicRecorder::Record, &recorder);
        EXPECT_EQ(recorder.counts, (std::map<RpAtomic *, int>{{ball, 1}}));
    }
    // A line of no length inside the sphere: found at parameter 0, not at 0 x infinity.
    RpIntersection is = LineIntersection({-4.6f, 0, 0}, {-4.6f, 0, 0});
    AtomicRecorder recorder;
    RpWorldForAllAtomicIntersections(world, &is, AtomicRecorder::Record, &recorder);
    ASSERT_EQ(recorder.distances.size(), 1u);
    EXPECT_EQ(recorder.distances[0], 0.0f);
}

TEST_F(AtomicQueryTest, ACallbackReturningNullStopsTheQuery)
{
    RpWorld *world = ReadWorld(TwoSectors());
    ASSERT_NE(world, nullptr);
    // Centres at x = -8, -4, 0, 4 and 8 all lie on the line, so five reports would come without
    // the stop. Being stopped by the callback is no failure, and the query still returns the
    // world.
    for (int i = 0; i < 5; i++)
        MakeBall(world, {static_cast<RwReal>(4 * i - 8), 0, 0}, 1);
    RpIntersection is = LineIntersection({-15, 0, 0}, {15, 0, 0});
    AtomicRecorder recorder;
    recorder.stopAfter = 2;
    EXPECT_EQ(RpWorldForAllAtomicIntersections(world, &is, AtomicRecorder::Record, &recorder), world);
    EXPECT_EQ(recorder.order.size(), 2u);
}

TEST_F(AtomicQueryTest, UnsupportedTypesAndAMissingAtomicAreErrors)
{
    RpWorld *world = ReadWorld(TwoSectors());
    ASSERT_NE(world, nullptr);
    MakeBall(world, {0, 0, 0}, 1);
    // Saved to show that a refused query leaves the counter as it was; the check after the loop
    // covers all four refusals together.
    const RwUInt32 counter = *_rpCollisionQueryCounter();
    for (RwInt32 type : {0, 6, -3, static_cast<RwInt32>(rpINTERSECTATOMIC)})
    {
        // The empty braces clear the query, so the atomic type arrives with a null object. Its
        // type is valid, which is why it must give E_RW_NULLP while the others give the error for
        // an invalid intersection.
        RpIntersection is{};
        is.type = type;
        AtomicRecorder recorder;
        EXPECT_EQ(RpWorldForAllAtomicIntersections(world, &is, AtomicRecorder::Record, &recorder), nullptr);
        EXPECT_TRUE(recorder.order.empty());
        RwError error{};
        RwErrorGet(&error);
        EXPECT_EQ(error.errorCode, type == rpINTERSECTATOMIC ? E_RW_NULLP : E_RP_COLLIS_INV_INTERSECTION);
    }
    EXPECT_EQ(*_rpCollisionQueryCounter(), counter);
}

// The state shared between the test and its callback. The world and the other atomic must stay the
// first two fields, since the test fills them by position. The starting innerResult is neither
// null nor a real world, so finding null later proves that the inner query ran and returned it.
struct Nested
{
    RpWorld *world;
    RpAtomic *other;
    RwUInt32 counter = 0;
    RwUInt32 otherStamp = 0;
    RpWorld *innerResult = reinterpret_cast<RpWorld *>(1);
    int calls = 0;
};

RpAtomic *StartAnotherQuery(RpIntersection *, RpWorldSector *, RpAtomic *atomic, RwReal, void *data)
{
    auto *nested = static_cast<Nested *>(data);
    // Only the first call starts the inner query. Later calls just count and go on, which also
    // prevents endless recursion should the inner query be let through.
    if (nested->calls++)
        return atomic;
    nested->counter = *_rpCollisionQueryCounter();
    nested->otherStamp = *_rpCollisionAtomicStamp(nested->other);
    // A sphere of radius 50 around the origin takes in both balls, at x = -10 and 10, so an inner
    // query that was carried out would report them and raise the call count.
    RpIntersection inner = SphereIntersection({0, 0, 0}, 50);
    nested->innerResult = RpWorldForAllAtomicIntersections(nested->world, &inner, StartAnotherQuery, data);
    EXPECT_EQ(*_rpCollisionQueryCounter(), nested->counter) << "the counter is left alone";
    EXPECT_EQ(*_rpCollisionAtomicStamp(nested->other), nested->otherStamp) << "stamps are left alone";
    return atomic;
}

TEST_F(AtomicQueryTest, AQueryStartedInsideAnotherIsRefused)
{
    RpWorld *world = ReadWorld(TwoSectors());
    ASSERT_NE(world, nullptr);
    RpAtomic *first = MakeBall(world, {-10, 0, 0}, 1);
    RpAtomic *other = MakeBall(world, {10, 0, 0}, 1);
    Nested nested{world, other};
    RpIntersection is = LineIntersection({-15, 0, 0}, {15, 0, 0});
    EXPECT_EQ(RpWorldForAllAtomicIntersections(world, &is, StartAnotherQuery, &nested), world);
    EXPECT_EQ(nested.innerResult, nullptr);
    // Two calls are the outer query's own reports, one for each ball; a higher count would mean
    // that the inner query had reached the callback too.
    EXPECT_EQ(nested.calls, 2) << "the outer query still reports both";
    // An atomic that was reported carries the current counter value as its stamp, so the refused
    // inner query must not have advanced the counter past the outer query's value.
    EXPECT_EQ(*_rpCollisionAtomicStamp(first), *_rpCollisionQueryCounter());
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 1u);
}

} // namespace
