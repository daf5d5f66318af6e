// The skin's Direct3D 8 fixture (see skin_d3d8_fixture.h).
#include "skin_d3d8_fixture.h"

#include "rtanim.h"

namespace ostelin::test
{

RwMatrix Translation(RwV3d pos)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = pos;
    // Writing pos directly leaves the flags saying identity; without this update later matrix
    // calls could skip the offset.
    RwMatrixUpdate(&m);
    return m;
}

bool SkinD3D8Test::StartOn(D3D8TestProfile profile, RwUInt32 arenaSize)
{
    // The profile has to be chosen before the engine starts on the device. On failure m_Camera
    // stays null, so callers must stop before they use DrawFrame.
    D3D8TestUseProfile(profile);
    if (!StartWith({true, true, arenaSize}))
        return false;
    m_Camera = std::make_unique<TestCamera>(64, 64, true);
    return true;
}

bool SkinD3D8Test::AttachWorld()
{
    // The chain stops at the first plugin that fails. The world comes before the skin, which
    // extends its geometries and atomics, and the hierarchies before the skin that is driven by
    // them.
    return RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() && RpSkinPluginAttach();
}

void SkinD3D8Test::BeforeStop()
{
    // Atomics and geometries free their instanced data, which gives ranges back to the manager.
    for (RpAtomic *atomic : m_Atomics)
        RpAtomicDestroy(atomic);
    // Geometries are reference counted: the atomics have dropped their references by now, so this
    // one is normally the last. The materials further down wait for the geometries in the same
    // way.
    for (RpGeometry *geometry : m_Geometries)
        RpGeometryDestroy(geometry);
    for (RpHAnimHierarchy *hierarchy : m_Hierarchies)
        RpHAnimHierarchyDestroy(hierarchy);
    for (RwFrame *frame : m_Frames)
        RwFrameDestroy(frame);
    for (RpMaterial *material : m_Materials)
        RpMaterialDestroy(material);
    // Emptying the lists keeps a repeated call from destroying anything twice.
    m_Atomics.clear();
    m_Frames.clear();
    m_Geometries.clear();
    m_Hierarchies.clear();
    m_Materials.clear();
    m_Camera.reset();
    WorldD3D8Test::BeforeStop();
}

RpGeometry *SkinD3D8Test::MakeGeometry(const SkinShape &shape, RpSkin *skin)
{
    // The number of coordinate sets goes into bits 16 and up of the format: two sets add 0x20000
    // to the flags.
    const RwUInt32 format = shape.flags | (static_cast<RwUInt32>(shape.texCoordSets) << 16);
    RpGeometry *geometry =
        RpGeometryCreate(shape.numVertices, static_cast<RwInt32>(shape.triangles.size()), format);
    if (!geometry)
        return nullptr;
    // Listed before the steps that can still fail, so tear-down frees the geometry even when this
    // method returns null.
    m_Geometries.push_back(geometry);
    // A new geometry already has one morph target, so a shape with two adds one.
    if (shape.morphTargets > 1)
        RpGeometryAddMorphTargets(geometry, shape.morphTargets - 1);
    for (RwInt32 t = 0; t < geometry->numMorphTargets; t++)
    {
        RpMorphTarget *target = &geometry->morphTarget[t];
        for (RwInt32 i = 0; i < shape.numVertices; i++)
        {
            // Every morph target gets the same positions, so morphing between them moves nothing.
            // Positions, when given, must cover all numVertices entries.
            target->verts[i] = shape.positions.empty() ? RwV3d{static_cast<RwReal>(i), 0, 0}
                                                       : shape.positions[static_cast<size_t>(i)];
            if (target->normals)
                target->normals[i] = {0, 1, 0};
        }
    }
    std::vector<RpMaterial *> materials;
    for (int m = 0; m < shape.numMaterials; m++)
    {
        materials.push_back(RpMaterialCreate());
        m_Materials.push_back(materials.back());
    }
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    for (size_t i = 0; i < shape.triangles.size(); i++)
    {
        const SkinTriangle &t = shape.triangles[i];
        RpGeometryTriangleSetVertexIndices(geometry, &triangles[i], t.a, t.b, t.c);
        // The material number indexes the list made above, so it must be below numMaterials.
        RpGeometryTriangleSetMaterial(geometry, &triangles[i], materials[static_cast<size_t>(t.material)]);
    }
    // The values name their set and vertex: vertex 3 of the second set gets (2, 3), so a mix-up of
    // either is visible.
    for (RwInt32 set = 0; set < shape.texCoordSets; set++)
        for (RwInt32 i = 0; i < shape.numVertices; i++)
            geometry->texCoords[set][i] = {static_cast<RwReal>(set + 1), static_cast<RwReal>(i)};
    // The array exists only with rpGEOMETRYPRELIT. This colour reads back from a vertex as
    // 0xFFC86432, alpha in the top byte.
    if (geometry->preLitLum)
        for (RwInt32 i = 0; i < shape.numVertices; i++)
            geometry->preLitLum[i] = {200, 100, 50, 255};
    // A geometry is created locked; unlocking it builds the meshes from the triangles and
    // materials, so it must follow all of the filling above.
    RpGeometryUnlock(geometry);

    if (!skin)
    {
        // With full weight on bone 0 and an identity inverse bind matrix, the hierarchy's first
        // matrix moves the vertices directly: a translation by (1, 2, 3) takes vertex 3 from (3,
        // 0, 0) to (4, 2, 3).
        std::vector<RwMatrixWeights> weights(static_cast<size_t>(shape.numVertices), RwMatrixWeights{1, 0, 0, 0});
        std::vector<RwUInt32> indices(static_cast<size_t>(shape.numVertices), 0);
        const RwMatrix identity = Translation({0, 0, 0});
        skin = RpSkinCreate(shape.numVertices, 1, weights.data(), indices.data(), &identity);
    }
    if (!skin || !RpSkinGeometrySetSkin(geometry, skin))
        return nullptr;
    return geometry;
}

RpHAnimHierarchy *SkinD3D8Test::MakeHierarchy(RwInt32 numNodes)
{
    std::vector<RwUInt32> flags(static_cast<size_t>(numNodes), 0);
    std::vector<RwInt32> ids(static_cast<size_t>(numNodes));
    for (RwInt32 i = 0; i < numNodes; i++)
        ids[static_cast<size_t>(i)] = i + 1;
    RpHAnimHierarchy *hierarchy = RpHAnimHierarchyCreate(numNodes, flags.data(), ids.data(),
                                                         rpHANIMHIERARCHYLOCALSPACEMATRICES,
                                                         sizeof(RpHAnimStdInterpFrame));
    if (!hierarchy)
        return nullptr;
    m_Hierarchies.push_back(hierarchy);
    // No animation plays on these hierarchies, so the matrices need a value here; tests then
    // overwrite the slots they want to move.
    for (RwInt32 i = 0; i < numNodes; i++)
        hierarchy->pMatrixArray[i] = Translation({0, 0, 0});
    return hierarchy;
}

RpAtomic *SkinD3D8Test::MakeAtomic(RpGeometry *geometry, RpHAnimHierarchy *hierarchy)
{
    RpAtomic *atomic = RpAtomicCreate();
    if (!atomic)
        return nullptr;
    m_Atomics.push_back(atomic);
    RwFrame *frame = RwFrameCreate();
    m_Frames.push_back(frame);
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    // The type selects the skin pipeline for the atomic; callers get null if that fails, though
    // the atomic stays listed for tear-down.
    return RpSkinAtomicSetType(atomic, rpSKINTYPEGENERIC);
}

bool SkinD3D8Test::DrawFrame(const std::vector<RpAtomic *> &atomics)
{
    if (!RwCameraBeginUpdate(m_Camera->camera))
        return false;
    bool drawn = true;
    // The render stands before "&& drawn" so that one failure does not skip the atomics after it,
    // and the update is closed either way.
    for (RpAtomic *atomic : atomics)
        drawn = RpAtomicRender(atomic) != nullptr && drawn;
    RwCameraEndUpdate(m_Camera->camera);
    return drawn;
}

RwResEntry *SkinD3D8Test::EntryOf(RpAtomic *atomic)
{
    // With one morph target the instanced data hangs on the geometry and is shared by its atomics;
    // with more, each atomic has its own. The result is null until something has been instanced.
    return atomic->geometry->numMorphTargets == 1 ? atomic->geometry->repEntry : atomic->repEntry;
}

D3D8InstanceHeader *SkinD3D8Test::HeaderOf(RpAtomic *atomic)
{
    RwResEntry *entry = EntryOf(atomic);
    // The instance header lies directly behind the resource entry in the same allocation.
    return entry ? reinterpret_cast<D3D8InstanceHeader *>(entry + 1) : nullptr;
}

D3D8MeshInstance *SkinD3D8Test::RecordsOf(RpAtomic *atomic)
{
    D3D8InstanceHeader *header = HeaderOf(atomic);
    return header ? D3D8InstanceHeaderGetMeshes(header) : nullptr;
}

std::vector<RwUInt8> SkinD3D8Test::ReadVertices(RpAtomic *atomic)
{
    RwResEntry *entry = EntryOf(atomic);
    return entry ? ReadEntryVertices(entry, atomic->geometry) : std::vector<RwUInt8>();
}

std::vector<RwUInt8> SkinD3D8Test::ReadEntryVertices(RwResEntry *entry, const RpGeometry *geometry)
{
    const D3D8MeshInstance *first = D3D8InstanceHeaderGetMeshes(reinterpret_cast<D3D8InstanceHeader *>(entry + 1));
    if (!first->vertexBuffer)
        return {};
    auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(first->vertexBuffer);
    const auto stride = static_cast<UINT>(first->stride);
    const UINT bytes = stride * static_cast<UINT>(geometry->numVertices);
    BYTE *data = nullptr;
    // baseIndex is where the first mesh's vertices start in the buffer and firstVertex their
    // number in the geometry, so the difference is where vertex 0 lies. With 14, 4 and a stride of
    // 24 the lock starts at byte 240.
    if (FAILED(buffer->Lock(stride * (first->baseIndex - first->firstVertex), bytes, &data, D3DLOCK_READONLY)))
        return {};
    // Copied before the unlock, after which the pointer may no longer be used.
    std::vector<RwUInt8> copy(data, data + bytes);
    buffer->Unlock();
    return copy;
}

RwV3d SkinD3D8Test::VectorAt(const std::vector<RwUInt8> &bytes, size_t offset)
{
    RwV3d v{};
    // An offset too near the end yields zeros instead of a read past the block: in 96 bytes, 84 is
    // the last offset that works. An empty read-back therefore looks like a zero vector.
    if (offset + sizeof(v) <= bytes.size())
        std::memcpy(&v, &bytes[offset], sizeof(v));
    return v;
}

RwUInt32 SkinD3D8Test::WordAt(const std::vector<RwUInt8> &bytes, size_t offset)
{
    RwUInt32 w = 0;
    if (offset + sizeof(w) <= bytes.size())
        std::memcpy(&w, &bytes[offset], sizeof(w));
    return w;
}

RwUInt32 SkinD3D8Test::ManagedBlocks()
{
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    // Despite its name the counter falls again when a range is given back; the buffer tests rely
    // on it returning to 0.
    return stats.blocksCreated;
}

RwUInt32 SkinD3D8Test::ManagedBuffers()
{
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    return stats.vertexBuffersCreated;
}

bool SkinD3D8Test::FreeBlocksDisjoint(RwUInt32 fvf)
{
    struct Block
    {
        void *buffer;
        RwUInt32 offset, size;
    };
    std::vector<Block> blocks;
    // The callback is a plain function pointer and cannot capture, so the list travels through the
    // data argument.
    _rxD3D8VertexBufferManagerForAllFreeBlocks(
        fvf,
        [](void *buffer, RwUInt32 offset, RwUInt32 size, void *data) {
            static_cast<std::vector<Block> *>(data)->push_back({buffer, offset, size});
        },
        &blocks);
    // Two blocks of one buffer overlap when each starts before the other ends. Offset 0 with size
    // 96 and offset 96 with size 48 only touch, which counts as disjoint, as does an empty list.
    for (size_t i = 0; i < blocks.size(); i++)
        for (size_t j = i + 1; j < blocks.size(); j++)
            if (blocks[i].buffer == blocks[j].buffer && blocks[i].offset < blocks[j].offset + blocks[j].size &&
                blocks[j].offset < blocks[i].offset + blocks[i].size)
                return false;
    return true;
}

} // namespace ostelin::test
