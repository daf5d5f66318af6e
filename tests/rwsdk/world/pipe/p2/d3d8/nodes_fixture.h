// Fixture of the all-in-one node tests: the world attached (so its open built
// the default pipelines), a 64 x 64 camera in its update looking along +z,
// and geometries, atomics, worlds and lights made from engine calls and held
// until tear-down. Blocks of instanced data are read back by locking their
// buffers.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "baworldobj.h"
#include "d3d8nodes.h"
#include "world_d3d8_fixture.h"

namespace ostelin::test
{

// Triangles of a test geometry.
struct Tri
{
    RwUInt16 v0, v1, v2;
};

class NodesTest : public WorldD3D8Test
{
  protected:
    void BeforeStop() override
    {
        if (m_Updating)
            RwCameraEndUpdate(m_Camera->camera);
        if (m_World && m_Camera)
            RpWorldRemoveCamera(m_World, m_Camera->camera);
        m_Camera.reset();
        for (RpLight *light : m_Lights)
        {
            if (m_World && RpLightGetWorld(light))
                RpWorldRemoveLight(m_World, light);
            RwFrame *frame = RpLightGetFrame(light);
            RpLightSetFrame(light, nullptr);
            RwFrameDestroy(frame);
            RpLightDestroy(light);
        }
        for (RpAtomic *atomic : m_Atomics)
        {
            RwFrame *frame = RpAtomicGetFrame(atomic);
            RpAtomicSetFrame(atomic, nullptr);
            RwFrameDestroy(frame);
            RpAtomicDestroy(atomic);
        }
        for (RpGeometry *geometry : m_Geometries)
            RpGeometryDestroy(geometry);
        if (m_World)
            RpWorldDestroy(m_World);
        for (RpMaterial *material : m_Materials)
            RpMaterialDestroy(material);
        for (RxPipeline *pipeline : m_Pipelines)
            _rxPipelineDestroy(pipeline);
        WorldD3D8Test::BeforeStop();
    }

    // The engine with the world plug-in, and the camera in its update (in a world of a 100-unit
    // box round the origin with inWorld).
    bool Start(bool inWorld = false)
    {
        if (!StartWith({.world = true}))
            return false;
        m_Camera = std::make_unique<TestCamera>(64, 64, true);
        if (inWorld)
        {
            RwBBox box{{50.0f, 50.0f, 50.0f}, {-50.0f, -50.0f, -50.0f}};
            m_World = RpWorldCreate(&box);
            if (!m_World || !RpWorldAddCamera(m_World, m_Camera->camera))
                return false;
        }
        m_Updating = RwCameraBeginUpdate(m_Camera->camera) != nullptr;
        return m_Updating;
    }

    RpMaterial *Material(RwRGBA colour = {255, 255, 255, 255})
    {
        RpMaterial *material = RpMaterialCreate();
        RpMaterialSetColor(material, &colour);
        m_Materials.push_back(material);
        return material;
    }

    // A geometry with the triangles (one material), numTargets morph targets whose vertex i of
    // target t is (i + 100 t, 2 i, 3 i), normals (0, 0, -1 - t), prelight (i, 2 i, 3 i, 255) and
    // coordinates (i, -i) per set; unlocked.
    RpGeometry *Geometry(RwInt32 numVerts, const std::vector<Tri> &tris, RwUInt32 flags, RwInt32 numTargets = 1,
                         RpMaterial *material = nullptr)
    {
        RpGeometry *geometry = RpGeometryCreate(numVerts, static_cast<RwInt32>(tris.size()), flags);
        if (!geometry)
            return nullptr;
        m_Geometries.push_back(geometry);
        if (numTargets > 1)
            RpGeometryAddMorphTargets(geometry, numTargets - 1);
        material = material ? material : Material();
        for (size_t t = 0; t < tris.size(); t++)
        {
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], tris[t].v0, tris[t].v1, tris[t].v2);
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t], material);
        }
        for (RwInt32 t = 0; t < geometry->numMorphTargets; t++)
        {
            RpMorphTarget &target = geometry->morphTarget[t];
            for (RwInt32 i = 0; i < numVerts; i++)
            {
                target.verts[i] = {static_cast<RwReal>(i + 100 * t), static_cast<RwReal>(2 * i),
                                   static_cast<RwReal>(3 * i)};
                if (target.normals)
                    target.normals[i] = {0.0f, 0.0f, static_cast<RwReal>(-1 - t)};
            }
        }
        for (RwInt32 i = 0; i < numVerts; i++)
        {
            if (geometry->preLitLum)
                geometry->preLitLum[i] = {static_cast<RwUInt8>(i), static_cast<RwUInt8>(2 * i),
                                          static_cast<RwUInt8>(3 * i), 255};
            for (RwInt32 s = 0; s < geometry->numTexCoordSets; s++)
                geometry->texCoords[s][i] = {static_cast<RwReal>(i), static_cast<RwReal>(-i)};
        }
        return RpGeometryUnlock(geometry);
    }

    // An atomic of the geometry on a frame at the position.
    RpAtomic *Atomic(RpGeometry *geometry, RwV3d position = {0.0f, 0.0f, 10.0f})
    {
        RpAtomic *atomic = RpAtomicCreate();
        RwFrame *frame = RwFrameCreate();
        RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
        RpAtomicSetFrame(atomic, frame);
        RpAtomicSetGeometry(atomic, geometry, 0);
        m_Atomics.push_back(atomic);
        return atomic;
    }

    RpLight *Light(RwInt32 type, RwRGBAReal colour, RwUInt32 flags, RwV3d position = {0.0f, 0.0f, 0.0f},
                   RwReal radius = 100.0f)
    {
        RpLight *light = RpLightCreate(type);
        RwFrame *frame = RwFrameCreate();
        RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
        RpLightSetFrame(light, frame);
        RpLightSetColor(light, &colour);
        RpLightSetRadius(light, radius);
        RpLightSetFlags(light, flags);
        m_Lights.push_back(light);
        return light;
    }

    static D3D8MeshInstance *Records(RwResEntry *entry)
    {
        return D3D8InstanceHeaderGetMeshes(reinterpret_cast<D3D8InstanceHeader *>(entry + 1));
    }

    // The bytes of a record's block.
    static std::vector<RwUInt8> Block(const D3D8MeshInstance &record)
    {
        const size_t size = static_cast<size_t>(record.numVertices) * static_cast<size_t>(record.stride);
        std::vector<RwUInt8> bytes(size);
        auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(record.vertexBuffer);
        BYTE *data = nullptr;
        EXPECT_EQ(D3D_OK, buffer->Lock(record.baseIndex * static_cast<UINT>(record.stride),
                                       static_cast<UINT>(size), &data, D3DLOCK_READONLY));
        if (data)
            std::memcpy(bytes.data(), data, size);
        buffer->Unlock();
        return bytes;
    }

    template <typename T> static T At(const std::vector<RwUInt8> &bytes, size_t offset)
    {
        T value{};
        if (offset + sizeof(T) <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }

    std::unique_ptr<TestCamera> m_Camera;
    bool m_Updating = false;
    RpWorld *m_World = nullptr;
    std::vector<RpMaterial *> m_Materials;
    std::vector<RpGeometry *> m_Geometries;
    std::vector<RpAtomic *> m_Atomics;
    std::vector<RpLight *> m_Lights;
    std::vector<RxPipeline *> m_Pipelines;
};

} // namespace ostelin::test
