// Fixture of the skin's Direct3D 8 half: the engine on the real driver over
// the stand-in device with an adapter profile of the test's choosing (full:
// hardware transform and lighting; minimal: without), the world, the bone
// hierarchies and the skin attached, and the vertex-buffer manager open.
// Helpers build small skinned atomics in code: a geometry of given vertices
// and triangles per material, a skin, a hierarchy whose matrices the test
// writes (local-space matrices, so a slot is the inverse bind matrix times
// the written one) and a camera update to draw in.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "skind3d8.h"
#include "world_d3d8_fixture.h"

namespace ostelin::test
{

// One triangle of a test geometry: its vertices and the index of its material.
struct SkinTriangle
{
    RwUInt16 a, b, c;
    int material;
};

// What a test geometry is made of; normals are (0, 1, 0), positions (i, 0, 0) unless given.
struct SkinShape
{
    RwInt32 numVertices = 4;
    std::vector<SkinTriangle> triangles = {{0, 1, 2, 0}, {1, 2, 3, 0}};
    int numMaterials = 1;
    RwUInt32 flags = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS; // RpGeometryFlag bits
    RwInt32 texCoordSets = 0;
    RwInt32 morphTargets = 1;
    std::vector<RwV3d> positions;
};

class SkinD3D8Test : public WorldD3D8Test
{
  protected:
    void BeforeStop() override;

    // Starts on the profile (arena 0: entries are plain allocations the memory table can fail).
    bool StartOn(D3D8TestProfile profile, RwUInt32 arenaSize = 0);
    bool AttachWorld() override;

    // A geometry of the shape with the skin (null: one bone weighting every vertex fully), its
    // materials (white, kept by the test until tear-down) and its mesh header built. Owned by
    // the fixture.
    RpGeometry *MakeGeometry(const SkinShape &shape, RpSkin *skin = nullptr);
    // A one-node hierarchy in local space, its matrix the identity. Owned by the fixture.
    RpHAnimHierarchy *MakeHierarchy(RwInt32 numNodes = 1);
    // An atomic of the geometry on a frame at the origin, on the skin pipeline, optionally driven
    // by the hierarchy. Owned by the fixture.
    RpAtomic *MakeAtomic(RpGeometry *geometry, RpHAnimHierarchy *hierarchy);

    // Opens a camera update (its frame counter moves on), draws the atomics, closes it; TRUE
    // when every render succeeded.
    bool DrawFrame(const std::vector<RpAtomic *> &atomics);

  public:
    // The instanced data of an atomic (its geometry's with one morph target).
    static RwResEntry *EntryOf(RpAtomic *atomic);
    static D3D8InstanceHeader *HeaderOf(RpAtomic *atomic);
    static D3D8MeshInstance *RecordsOf(RpAtomic *atomic);
    // The geometry's vertices as the vertex buffer holds them (read back through a lock).
    static std::vector<RwUInt8> ReadVertices(RpAtomic *atomic);
    static std::vector<RwUInt8> ReadEntryVertices(RwResEntry *entry, const RpGeometry *geometry);
    // A vertex's float at a byte offset in a read-back block.
    static RwV3d VectorAt(const std::vector<RwUInt8> &bytes, size_t offset);
    static RwUInt32 WordAt(const std::vector<RwUInt8> &bytes, size_t offset);

    // Blocks the manager holds, device buffers it made, and whether its free blocks of the key overlap one another.
    static RwUInt32 ManagedBlocks();
    static RwUInt32 ManagedBuffers();
    static bool FreeBlocksDisjoint(RwUInt32 fvf);

  protected:

    std::vector<RpMaterial *> m_Materials;
    std::vector<RpGeometry *> m_Geometries;
    std::vector<RpHAnimHierarchy *> m_Hierarchies;
    std::vector<RpAtomic *> m_Atomics;
    std::vector<RwFrame *> m_Frames;
    std::unique_ptr<TestCamera> m_Camera;
};

// Skin-to-bone matrix of a pure translation.
RwMatrix Translation(RwV3d pos);

} // namespace ostelin::test
