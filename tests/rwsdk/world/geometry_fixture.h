// Geometries for tests: the world started as in WorldTest, materials the test
// holds until tear-down, geometries built from a table of triangles, and the
// meshes of a mesh header as plain values.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "world_fixture.h"

namespace ostelin::test
{

// A triangle of a test geometry: three vertex indices and a material number (into the
// fixture's materials; -1 for none).
struct TestTriangle
{
    RwUInt16 v0, v1, v2;
    int material;
};

// One mesh as values: its material and its indices.
struct MeshValues
{
    RpMaterial *material;
    std::vector<RwUInt16> indices;
    bool operator==(const MeshValues &) const = default;
};

class GeometryTest : public WorldTest
{
  protected:
    void TearDown() override
    {
        for (RpMaterial *material : materials)
            RpMaterialDestroy(material);
        materials.clear();
        WorldTest::TearDown();
    }

    // A material held by the test until tear-down.
    RpMaterial *NewMaterial(RwUInt8 alpha = 255)
    {
        RpMaterial *material = RpMaterialCreate();
        const RwRGBA color = {255, 255, 255, alpha};
        RpMaterialSetColor(material, &color);
        materials.push_back(material);
        return material;
    }

    // A geometry of numVerts vertices (positions (i, 2i, 0)) with the triangles, locked for
    // everything and not unlocked; every fixture material joins its list first, so material
    // number i is list index i.
    RpGeometry *Build(RwInt32 numVerts, const std::vector<TestTriangle> &triangles, RwUInt32 flags = 0)
    {
        RpGeometry *geometry = RpGeometryCreate(numVerts, static_cast<RwInt32>(triangles.size()), flags);
        if (!geometry)
            return nullptr;
        for (RpMaterial *material : materials)
            _rpMaterialListAppendMaterial(&geometry->matList, material);
        RwV3d *verts = geometry->morphTarget[0].verts;
        for (RwInt32 i = 0; verts && i < numVerts; i++)
            verts[i] = {static_cast<RwReal>(i), static_cast<RwReal>(2 * i), 0.0f};
        for (size_t t = 0; t < triangles.size(); t++)
        {
            RpTriangle *triangle = &geometry->triangles[t];
            RpGeometryTriangleSetVertexIndices(geometry, triangle, triangles[t].v0, triangles[t].v1,
                                               triangles[t].v2);
            RpGeometryTriangleSetMaterial(geometry, triangle,
                                          triangles[t].material < 0 ? nullptr : materials[triangles[t].material]);
        }
        return geometry;
    }

    static std::vector<MeshValues> Meshes(const RpMeshHeader *header)
    {
        std::vector<MeshValues> meshes;
        const auto *mesh = reinterpret_cast<const RpMesh *>(header + 1);
        for (RwUInt32 m = 0; m < header->numMeshes; m++, mesh++)
            meshes.push_back({mesh->material, std::vector<RwUInt16>(mesh->indices, mesh->indices + mesh->numIndices)});
        return meshes;
    }

    std::vector<RpMaterial *> materials;
};

} // namespace ostelin::test
