// Picking atomics along a line in a world: a start inside a sphere, the
// smaller parameter and ties within a sector, the first sector reached
// winning over a nearer parameter found later, and a camera in no world.
#include <gtest/gtest.h>

#include "collis_world_fixture.h"
#include "rtpick.h"

using namespace ostelin::test;

namespace
{

using PickTest = CollisionWorldTest;

RpAtomic *Pick(RpWorld *world, const RwV3d &start, const RwV3d &end)
{
    const RwLine line{start, end};
    return RpWorldPickAtomicOnLine(world, &line);
}

RpAtomic *FirstReported(RpIntersection *, RpWorldSector *, RpAtomic *atomic, RwReal, void *data)
{
    *static_cast<RpAtomic **>(data) = atomic;
    return nullptr;
}

TEST_F(PickTest, ALineStartingInsideASpherePicksItPointingAway)
{
    RpWorld *world = ReadWorld(TwoSectors());
    ASSERT_NE(world, nullptr);
    RpAtomic *ball = MakeBall(world, {-5, 0, 0}, 1);
    MakeBall(world, {-8, 0, 0}, 1);
    EXPECT_EQ(Pick(world, {-4.5f, 0, 0}, {10, 0, 0}), ball);
    EXPECT_EQ(Pick(world, {-15, 5, 0}, {15, 5, 0}), nullptr) << "nothing on the line";
}

TEST_F(PickTest, WithinASectorTheSmallerParameterWinsAndTiesKeepTheFirst)
{
    RpWorld *world = ReadWorld(TwoSectors());
    ASSERT_NE(world, nullptr);
    RpAtomic *atMinus3 = MakeBall(world, {-3, 0, 0}, 1);
    RpAtomic *atMinus12 = MakeBall(world, {-12, 0.5f, 0}, 1);
    MakeBall(world, {-7, 0.2f, 0}, 1, rpATOMICRENDER); // no collision flag: never a candidate
    EXPECT_EQ(Pick(world, {-19, 0, 0}, {-1, 0, 0}), atMinus12);
    EXPECT_EQ(Pick(world, {-1, 0, 0}, {-19, 0, 0}), atMinus3);

    // Two spheres whose centres project to the same parameter.
    RpWorld *other = ReadWorld(TwoSectors());
    ASSERT_NE(other, nullptr);
    MakeBall(other, {-10, 1, 0}, 1.5f);
    MakeBall(other, {-10, -1, 0}, 1.5f);
    RpIntersection is = LineIntersection({-19, 0, 0}, {-1, 0, 0});
    RpAtomic *first = nullptr;
    RpWorldForAllAtomicIntersections(other, &is, FirstReported, &first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Pick(other, {-19, 0, 0}, {-1, 0, 0}), first);
}

TEST_F(PickTest, TheFirstSectorWithACandidateWinsOverANearerParameterFoundLater)
{
    // The big ball spans both sectors and is met in the left one, though its centre projects
    // further along the line (0.8) than the small ball's, which lies in the right one only (0.6).
    RpWorld *world = ReadWorld(TwoSectors());
    ASSERT_NE(world, nullptr);
    RpAtomic *big = MakeBall(world, {6, 2, 0}, 6.5f);
    MakeBall(world, {2, 0.5f, 0}, 1);
    EXPECT_EQ(Pick(world, {-10, 0, 0}, {10, 0, 0}), big);
}

TEST_F(PickTest, ACameraInNoWorldPicksNothingAndWalksNothing)
{
    RwCamera *camera = RwCameraCreate();
    RwRaster *raster = RwRasterCreate(64, 48, 0, rwRASTERTYPECAMERA);
    RwCameraSetRaster(camera, raster);
    const RwUInt32 counter = *_rpCollisionQueryCounter();
    const RwV2d pixel{32, 24};
    EXPECT_EQ(RwCameraPickAtomicOnPixel(camera, &pixel), nullptr);
    EXPECT_EQ(*_rpCollisionQueryCounter(), counter);
    RwCameraSetRaster(camera, nullptr);
    RwRasterDestroy(raster);
    RwCameraDestroy(camera);
}

} // namespace
