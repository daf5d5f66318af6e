// The engine started with the world and collision plug-ins on the fake
// device (tear-down checks that nothing leaked), geometries and atomics made
// from the collision tests' meshes, worlds read from the world stream
// builder's descriptions, and recorders for what the queries report.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "collis_fixtures.h"
#include "engine_fixture.h"
#include "fake_world_platform.h"
#include "rpcollis.h"
#include "../../src/plcore/stream_test_util.h"
#include "world_stream_builder.h"

namespace ostelin::test
{

inline bool AttachWorldAndCollision() { return RpWorldPluginAttach() && RpCollisionPluginAttach(); }

class CollisionWorldTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        FakeWorldPlatform::Get().Reset();
        FakeWorldPlatform::Get().buildPipelines = true;
        EngineTest::SetUp();
    }
    void TearDown() override
    {
        for (RpAtomic *atomic : m_Atomics)
        {
            if (RpWorld *world = RpAtomicGetWorld(atomic))
                RpWorldRemoveAtomic(world, atomic);
            RwFrame *frame = RpAtomicGetFrame(atomic);
            RpAtomicSetFrame(atomic, nullptr);
            if (frame)
                RwFrameDestroy(frame);
            RpAtomicDestroy(atomic);
        }
        for (RpGeometry *geometry : m_Geometries)
            RpGeometryDestroy(geometry);
        for (RpWorld *world : m_Worlds)
            RpWorldDestroy(world);
        EngineTest::TearDown();
        EXPECT_EQ(FakeWorldPlatform::Get().livePipelines, 0);
    }
    EnginePluginHook BeforeOpen() const override { return AttachWorldAndCollision; }

    // A geometry of the mesh's triangles and positions with morphTargets targets (target m
    // moved by m along y), owned by the test.
    RpGeometry *MakeGeometry(const Mesh &mesh, RwInt32 morphTargets = 1)
    {
        RpGeometry *geometry = RpGeometryCreate(mesh.NumVertices(), mesh.NumTriangles(), rpGEOMETRYPOSITIONS);
        EXPECT_NE(geometry, nullptr);
        if (!geometry)
            return nullptr;
        if (morphTargets > 1)
            RpGeometryAddMorphTargets(geometry, morphTargets - 1);
        for (RwInt32 m = 0; m < geometry->numMorphTargets; m++)
            for (RwInt32 v = 0; v < mesh.NumVertices(); v++)
                geometry->morphTarget[m].verts[v] = {mesh.vertices[v].x, mesh.vertices[v].y + static_cast<RwReal>(m),
                                                     mesh.vertices[v].z};
        for (RwInt32 t = 0; t < mesh.NumTriangles(); t++)
            for (int k = 0; k < 3; k++)
                geometry->triangles[t].vertIndex[k] = mesh.triangles[static_cast<size_t>(t) * rpCOLLTRIANGLESTRIDE + k];
        m_Geometries.push_back(geometry);
        return geometry;
    }

    // An atomic of the geometry on a new frame with the matrix (identity when null), owned by
    // the test.
    RpAtomic *MakeAtomic(RpGeometry *geometry, const RwMatrix *matrix = nullptr)
    {
        RpAtomic *atomic = RpAtomicCreate();
        EXPECT_NE(atomic, nullptr);
        if (!atomic)
            return nullptr;
        RwFrame *frame = RwFrameCreate();
        if (matrix)
        {
            RwMatrixCopy(RwFrameGetMatrix(frame), matrix);
            RwMatrixOptimize(RwFrameGetMatrix(frame), nullptr);
        }
        RwFrameUpdateObjects(frame);
        RpAtomicSetFrame(atomic, frame);
        if (geometry)
            RpAtomicSetGeometry(atomic, geometry, 0);
        m_Atomics.push_back(atomic);
        return atomic;
    }

    // A ball of the radius (a geometry with no triangles) at the position, in the world, with
    // the flags; owned by the test.
    RpAtomic *MakeBall(RpWorld *world, const RwV3d &position, RwReal radius, RwUInt32 flags = rpATOMICCOLLISIONTEST)
    {
        RpGeometry *space = RpGeometryCreateSpace(radius);
        EXPECT_NE(space, nullptr);
        if (!space)
            return nullptr;
        m_Geometries.push_back(space);
        RwMatrix matrix;
        RwMatrixSetIdentity(&matrix);
        matrix.pos = position;
        RpAtomic *atomic = MakeAtomic(space, &matrix);
        RpAtomicSetFlags(atomic, flags);
        if (world)
            RpWorldAddAtomic(world, atomic);
        return atomic;
    }

    // A world read from the description, owned by the test; null when it does not read.
    RpWorld *ReadWorld(const WorldDesc &desc)
    {
        std::vector<RwUInt8> contents = ChunkContents(WorldChunk(desc));
        MemoryReader reader(contents);
        RpWorld *world = RpWorldStreamRead(reader.stream);
        if (world)
            m_Worlds.push_back(world);
        return world;
    }

    // Forgets a world the test destroyed itself.
    void ForgetWorld(RpWorld *world) { m_Worlds.erase(std::find(m_Worlds.begin(), m_Worlds.end(), world)); }
    void ForgetGeometry(RpGeometry *geometry)
    {
        m_Geometries.erase(std::find(m_Geometries.begin(), m_Geometries.end(), geometry));
    }

  private:
    std::vector<RpGeometry *> m_Geometries;
    std::vector<RpAtomic *> m_Atomics;
    std::vector<RpWorld *> m_Worlds;
};

// One triangle a query reported.
struct Hit
{
    RwInt32 index;
    RwReal distance;
    RwV3d vertices[3];
    RwV3d normal;
};

// Records every triangle a geometry query reports; stops after stopAfter hits when set.
struct HitRecorder
{
    std::vector<Hit> hits;
    size_t stopAfter = 0;

    static RpCollisionTriangle *Geometry(RpIntersection *, RpCollisionTriangle *triangle, RwReal distance, void *data)
    {
        auto *self = static_cast<HitRecorder *>(data);
        self->hits.push_back({triangle->index, distance,
                              {*triangle->vertices[0], *triangle->vertices[1], *triangle->vertices[2]},
                              triangle->normal});
        return self->stopAfter && self->hits.size() >= self->stopAfter ? nullptr : triangle;
    }

    std::vector<RwInt32> SortedIndices() const
    {
        std::vector<RwInt32> indices;
        for (const Hit &hit : hits)
            indices.push_back(hit.index);
        std::sort(indices.begin(), indices.end());
        return indices;
    }
};

// Two sectors split at x = 0 within -20..20.
inline WorldDesc TwoSectors()
{
    WorldDesc desc;
    desc.materials = {MaterialDesc{}};
    desc.box = {{20, 20, 20}, {-20, -20, -20}};
    SectorNodeDesc plane;
    plane.plane = true;
    plane.left = 1;
    plane.right = 2;
    desc.nodes = {plane, SectorNodeDesc{}, SectorNodeDesc{}};
    return desc;
}

inline RpIntersection LineIntersection(const RwV3d &start, const RwV3d &end)
{
    RpIntersection is{};
    is.type = rpINTERSECTLINE;
    is.t.line = {start, end};
    return is;
}

inline RpIntersection SphereIntersection(const RwV3d &centre, RwReal radius)
{
    RpIntersection is{};
    is.type = rpINTERSECTSPHERE;
    is.t.sphere = {centre, radius};
    return is;
}

inline RpIntersection BoxIntersection(const RwV3d &inf, const RwV3d &sup)
{
    RpIntersection is{};
    is.type = rpINTERSECTBOX;
    is.t.box = {sup, inf};
    return is;
}

} // namespace ostelin::test

namespace ostelin::test
{

// A world description over the mesh's triangles: planes on random axes through the median of
// the triangles' centres, down to `depth` planes or fewer than eight triangles, each side's
// value the extreme coordinate of its triangles and never short of the plane (straddlers make
// the sides overlap; no gap is left between them); each sector holds its triangles with
// vertices of its own.
WorldDesc RandomWorld(const Mesh &mesh, int depth, Random &random);

// Every (sector, polygon) of the world, for brute-force loops.
struct WorldPolygon
{
    RpWorldSector *sector;
    RwInt32 index;
};
std::vector<WorldPolygon> AllPolygons(RpWorld *world);
std::vector<RpWorldSector *> AllSectors(RpWorld *world);

} // namespace ostelin::test
