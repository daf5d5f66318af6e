// Worlds with objects in them: worlds read from described chunks, atomics and
// lights placed on frames of their own, the sectors each is tied to, and a
// pipeline that records what it is executed on.
#pragma once

#include <algorithm>
#include <vector>

#include "rpworldpriv.h"
#include "world_fixture.h"
#include "fake_rasters.h"
#include "world_stream_builder.h"

namespace ostelin::test
{

// A sector with nothing in it, its tight box as given.
inline SectorNodeDesc EmptyLeaf() { return SectorNodeDesc{}; }

inline SectorNodeDesc PlaneDesc(RwInt32 type, RwReal value, int left, int right, RwReal leftValue, RwReal rightValue)
{
    SectorNodeDesc plane;
    plane.plane = true;
    plane.type = type;
    plane.value = value;
    plane.left = left;
    plane.right = right;
    plane.leftValue = leftValue;
    plane.rightValue = rightValue;
    return plane;
}

// Four sectors along x within x -20..20, y and z -5..5, left to right:
// A -20..-10, B -10..0.5, C -0.5..10, D 10..20 (the middle plane's sides overlap by 0.5).
inline WorldDesc LineWorld()
{
    WorldDesc w;
    w.box = {{20.0f, 5.0f, 5.0f}, {-20.0f, -5.0f, -5.0f}};
    w.nodes = {PlaneDesc(0, 0.0f, 1, 4, 0.5f, -0.5f), PlaneDesc(0, -10.0f, 2, 3, -10.0f, -10.0f), EmptyLeaf(),
               EmptyLeaf(), PlaneDesc(0, 10.0f, 5, 6, 10.0f, 10.0f), EmptyLeaf(), EmptyLeaf()};
    return w;
}

// A world of n sectors of width 1 along an axis (0 x, 4 y, 8 z) from 0, in a balanced tree of
// planes with no overlap; across it the world spans -halfWidth..halfWidth.
inline WorldDesc RowWorld(int n, RwInt32 axis = 0, RwReal halfWidth = 1.0f)
{
    WorldDesc w;
    w.box = {{halfWidth, halfWidth, halfWidth}, {-halfWidth, -halfWidth, -halfWidth}};
    (&w.box.inf.x)[axis / 4] = 0.0f;
    (&w.box.sup.x)[axis / 4] = static_cast<RwReal>(n);
    w.nodes.clear();
    struct Build
    {
        WorldDesc &w;
        RwInt32 axis;
        int Node(int first, int count)
        {
            const int index = static_cast<int>(w.nodes.size());
            w.nodes.push_back(EmptyLeaf());
            if (count == 1)
                return index;
            const int half = count / 2;
            const RwReal split = static_cast<RwReal>(first + half);
            const int left = Node(first, half);
            const int right = Node(first + half, count - half);
            w.nodes[static_cast<size_t>(index)] = PlaneDesc(axis, split, left, right, split, split);
            return index;
        }
    } build{w, axis};
    build.Node(0, n);
    return w;
}

inline RpWorld *ReadWorld(const WorldDesc &desc)
{
    std::vector<RwUInt8> contents = ChunkContents(WorldChunk(desc));
    MemoryReader reader(contents);
    return RpWorldStreamRead(reader.stream);
}

// The atomic's sectors in walk order (the last tied first).
inline std::vector<RpWorldSector *> SectorsOf(RpAtomic *atomic)
{
    std::vector<RpWorldSector *> seen;
    RpAtomicForAllWorldSectors(
        atomic,
        [](RpWorldSector *s, void *d) {
            static_cast<std::vector<RpWorldSector *> *>(d)->push_back(s);
            return s;
        },
        &seen);
    return seen;
}

inline std::vector<RpWorldSector *> SectorsOf(RpLight *light)
{
    std::vector<RpWorldSector *> seen;
    RpLightForAllWorldSectors(
        light,
        [](RpWorldSector *s, void *d) {
            static_cast<std::vector<RpWorldSector *> *>(d)->push_back(s);
            return s;
        },
        &seen);
    return seen;
}

inline std::vector<RpAtomic *> AtomicsIn(RpWorldSector *sector, bool collisionOnly = false)
{
    std::vector<RpAtomic *> seen;
    auto record = [](RpAtomic *a, void *d) {
        static_cast<std::vector<RpAtomic *> *>(d)->push_back(a);
        return a;
    };
    if (collisionOnly)
        RpWorldSectorForAllCollisionAtomics(sector, record, &seen);
    else
        RpWorldSectorForAllAtomics(sector, record, &seen);
    return seen;
}

inline std::vector<RpLight *> LightsIn(RpWorldSector *sector)
{
    std::vector<RpLight *> seen;
    RpWorldSectorForAllLights(
        sector,
        [](RpLight *l, void *d) {
            static_cast<std::vector<RpLight *> *>(d)->push_back(l);
            return l;
        },
        &seen);
    return seen;
}

// An atomic without geometry on a frame of its own at position, its sphere of the radius.
inline RpAtomic *PlacedAtomic(RwV3d position, RwReal radius, RwUInt32 flags = rpATOMICRENDER)
{
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetFlags(atomic, flags);
    atomic->boundingSphere = {{0.0f, 0.0f, 0.0f}, radius};
    return atomic;
}

inline void MoveTo(RwFrame *frame, RwV3d position)
{
    RwMatrix *m = RwFrameGetMatrix(frame);
    m->pos = position;
    RwFrameUpdateObjects(frame);
}

// Destroys the atomic, then the frame it sat on.
inline void DestroyPlaced(RpAtomic *atomic)
{
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicDestroy(atomic);
    RwFrameDestroy(frame);
}

inline RpLight *PlacedLight(RwInt32 type, RwV3d position, RwReal radius)
{
    RpLight *light = RpLightCreate(type);
    RwFrame *frame = RwFrameCreate();
    RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
    RpLightSetFrame(light, frame);
    RpLightSetRadius(light, radius);
    return light;
}

inline void DestroyPlaced(RpLight *light)
{
    RwFrame *frame = RpLightGetFrame(light);
    RpLightDestroy(light);
    RwFrameDestroy(frame);
}

template <typename T> bool Contains(const std::vector<T> &items, T item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A world fixture whose cameras draw into memory rasters: a camera on a frame of its own at
// position, looking along +z (or turned by degrees about y), its far plane at far.
class WorldCameraTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        FakeRasters::Get().Install();
        raster = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    }
    void TearDown() override
    {
        RwRasterDestroy(raster);
        WorldTest::TearDown();
    }
    RwCamera *PlacedCamera(RwV3d position, RwReal far = 10.0f, RwReal turnAboutY = 0.0f)
    {
        RwCamera *camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        if (turnAboutY != 0.0f)
        {
            const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
            RwFrameRotate(frame, &yAxis, turnAboutY, rwCOMBINEREPLACE);
        }
        RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);
        RwCameraSetFrame(camera, frame);
        RwCameraSetRaster(camera, raster);
        RwCameraSetFarClipPlane(camera, far);
        return camera;
    }
    RwRaster *raster = nullptr;
};

inline void DestroyPlaced(RwCamera *camera)
{
    RwFrame *frame = RwCameraGetFrame(camera);
    RwCameraDestroy(camera);
    RwFrameDestroy(frame);
}

// The camera's sectors in view, in list order.
inline std::vector<RpWorldSector *> SectorsInView(RwCamera *camera)
{
    std::vector<RpWorldSector *> seen;
    RwCameraForAllSectorsInFrustum(
        camera,
        [](RpWorldSector *s, void *d) {
            static_cast<std::vector<RpWorldSector *> *>(d)->push_back(s);
            return s;
        },
        &seen);
    return seen;
}

// One update of the camera; false when its begin update was refused.
inline bool Update(RwCamera *camera)
{
    if (!RwCameraBeginUpdate(camera))
        return false;
    RwCameraEndUpdate(camera);
    return true;
}

} // namespace ostelin::test
