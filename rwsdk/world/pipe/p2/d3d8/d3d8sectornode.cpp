/* The world-sector all-in-one node and its default instance and lighting
 * callbacks (see d3d8nodes.h).
 *
 * Sector vertices are in world coordinates: position, normal (the stored
 * signed bytes over 128), the prelight colour, then one coordinate set under
 * rpWORLDTEXTURED or two under rpWORLDTEXTURED2 alone. The set count the
 * world holds decides too: a world flagged for two sets that holds one gets
 * one, since the second array does not exist. Stale data is rebuilt whole,
 * never refreshed; a block that cannot be locked fails the instancing. */
#include "d3d8nodes.h"

#include <cstring>

#include "baworldobj.h"
#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "d3d8lights.h"
#include "d3d8vertexbuffermanager.h"
#include "rwd3d8.h"

namespace
{

// Tested on the world's flags by the lighting callback; a world without it gets its lights
// switched off instead of collected.
constexpr RwUInt32 kWorldFlagLit = 0x20;
// Passed to the vertex fill, where it matters only for prelit worlds, since the prelight colour is
// the one value it affects.
constexpr RwUInt32 kWorldFlagModulate = 0x40;

// The vertex format shared by the callback and the fill. The stride must equal the sum of what the
// fill writes per vertex, and the format code must name the same elements, or the device would
// read the block wrongly.
struct SectorLayout
{
    RwInt32 stride;
    RwUInt32 fvf;
    bool normals;
    bool prelit;
    RwInt32 numSets; // 0, 1 or 2
};

// Derives the format from the world, so every mesh instanced under the same flags and set count
// gets the same one. The default render callback relies on that, as it sets the vertex shader once
// from the first record.
SectorLayout LayoutOf(const RpWorld *world)
{
    SectorLayout layout{};
    const RwUInt32 flags = world->flags;
    layout.normals = (flags & rpWORLDHASNORMALS) != 0;
    layout.prelit = (flags & rpWORLDHASPRELIT) != 0;
    const RwInt32 held = world->numTexCoordSets;
    // The single-set flag wins when both are present: with both flags and two sets held, one set
    // is written. With no sets held, this test fails and the next branch also gives 0.
    if ((flags & rpWORLDTEXTURED) && held >= 1)
        layout.numSets = 1;
    else if (flags & rpWORLDTEXTURED2)
        layout.numSets = held >= 2 ? 2 : (held == 1 ? 1 : 0);
    // Bits 8 and up of a vertex format code hold the number of coordinate sets. Normals, prelight
    // and two sets give 0x002 + 0x010 + 0x040 + 0x200 = 0x252.
    layout.fvf = D3DFVF_XYZ | (layout.normals ? D3DFVF_NORMAL : 0u) | (layout.prelit ? D3DFVF_DIFFUSE : 0u) |
                 static_cast<RwUInt32>(layout.numSets) << 8;
    // Bytes per vertex: three floats of position, three of normal, a packed colour and two floats
    // per set. With everything present and two sets that is 12 + 12 + 4 + 16 = 44.
    layout.stride = 12 + (layout.normals ? 12 : 0) + (layout.prelit ? 4 : 0) + 8 * layout.numSets;
    return layout;
}

// Writes the elements in the fixed order Direct3D expects for a format code: position, normal,
// diffuse, coordinates. The data pointer must address the start of the mesh's own block, with room
// for numVertices times the stride.
void FillSectorVertices(const RpWorldSector *sector, const SectorLayout &layout, D3D8MeshInstance *instance,
                        RwUInt8 *data, bool modulate)
{
    // Opaque white stands in for a missing material; the default render callback skips such a mesh
    // anyway.
    const RwRGBA material = instance->material ? instance->material->color : RwRGBA{255, 255, 255, 255};
    RwUInt8 alphas = 0xFF;
    for (RwInt32 v = 0; v < instance->numVertices; v++)
    {
        // Source arrays are indexed from the sector's start, the block from zero. With firstVertex
        // 200 and a stride of 24, v = 3 copies sector vertex 203 to byte 72.
        const RwUInt32 i = instance->firstVertex + static_cast<RwUInt32>(v);
        RwUInt8 *out = data + static_cast<size_t>(v) * static_cast<size_t>(layout.stride);
        std::memcpy(out, &sector->vertices[i], sizeof(RwV3d));
        out += sizeof(RwV3d);
        if (layout.normals)
        {
            const RpVertexNormal &n = sector->normals[i];
            // 0.0078125 is 1/128, so 64 becomes 0.5, -128 becomes -1.0 and 127 reaches only 0.992.
            const RwV3d normal{static_cast<RwReal>(n.x) * 0.0078125f, static_cast<RwReal>(n.y) * 0.0078125f,
                               static_cast<RwReal>(n.z) * 0.0078125f};
            std::memcpy(out, &normal, sizeof(normal));
            out += sizeof(normal);
        }
        if (layout.prelit)
        {
            const RwRGBA colour = sector->preLitLum[i];
            // Stays 0xFF only while every alpha is 255: a single 128 among them leaves 128. The
            // stored alpha is tested, not the one combined with the material.
            alphas &= colour.alpha;
            const RwUInt32 value = _rwD3D8PrelightColour(colour, material, modulate);
            std::memcpy(out, &value, sizeof(value));
            out += sizeof(value);
        }
        for (RwInt32 set = 0; set < layout.numSets; set++)
        {
            std::memcpy(out, &sector->texCoords[set][i], sizeof(RwTexCoords));
            out += sizeof(RwTexCoords);
        }
    }
    instance->hasVertexAlpha = (layout.prelit && alphas != 0xFF) ? 1 : 0;
}

// Builds or reuses the sector's entry, then lights and draws it. An empty sector counts as
// success; a missing entry after the build step returns FALSE.
RwBool D3D8WorldSectorAllInOneNode(RxPipelineNode *self, const RxPipelineNodeParam *params)
{
    RWFUNCTION();
    RWASSERTRET(NULL != self, FALSE);
    RWASSERTRET(NULL != params, FALSE);
    auto *sector = static_cast<RpWorldSector *>(params->data);
    RWASSERTRET(NULL != sector, FALSE);
    const auto *callbacks = static_cast<const D3D8AllInOneNodeData *>(self->privateData);

    RpMeshHeader *meshHeader = sector->mesh;
    if (sector->numVertices == 0 || !meshHeader || meshHeader->numMeshes == 0)
        return TRUE;
    const RpWorld *world = static_cast<const RpWorld *>(RWSRCGLOBAL(curWorld));
    RWASSERTRET(NULL != world, FALSE);
    const RwUInt32 flags = RpWorldGetFlags(world);

    RwResEntry *entry = sector->repEntry;
    // A native world's entry is used as it stands, without comparing serial numbers or rebuilding.
    if (!(flags & rpWORLDNATIVE))
    {
        if (entry && reinterpret_cast<D3D8InstanceHeader *>(entry + 1)->serialNumber == meshHeader->serialNumber)
        {
            RwResourcesUseResEntry(entry);
        }
        else
        {
            if (entry)
            {
                RwResourcesFreeResEntry(entry);
                // Cleared so that the sector does not point at the freed entry while its
                // replacement is built.
                sector->repEntry = nullptr;
            }
            entry = _rxD3D8Instance(sector, sector, &sector->repEntry, meshHeader, callbacks->instanceCallback,
                                    (flags & rpWORLDINSTANCING) != 0);
        }
    }
    if (!entry)
        return FALSE;
    // While the world is being instanced, the entry is the whole result, so nothing is lit or
    // drawn.
    if (flags & rpWORLDINSTANCING)
        return TRUE;

    // Lighting comes before rendering because the default render callback reads D3DRS_LIGHTING
    // back to choose between lit and flat drawing.
    if (callbacks->lightingCallback)
        callbacks->lightingCallback(sector);
    RwD3D8SetTransformWorld(nullptr);
    RwD3D8SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    if (callbacks->renderCallback)
        callbacks->renderCallback(entry, sector, rxD3D8WORLDSECTOR, flags);
    return TRUE;
}

RwBool D3D8WorldSectorAllInOnePipelineInit(RxPipelineNode *node)
{
    RWFUNCTION();
    auto *instanceData = static_cast<D3D8AllInOneNodeData *>(node ? node->privateData : nullptr);
    RWASSERTRET(NULL != instanceData, FALSE);
    instanceData->instanceCallback = D3D8WorldSectorDefaultInstanceCallback;
    // The node body does not read this slot, so a callback set here has no effect on sectors.
    instanceData->reinstanceCallback = nullptr;
    instanceData->lightingCallback = D3D8WorldSectorDefaultLightingCallback;
    instanceData->renderCallback = _rxD3D8DefaultRenderCallback;
    return TRUE;
}

RxNodeDefinition WorldSectorAllInOneDefinition = {
    "nodeD3D8WorldSectorAllInOne.csl", D3D8WorldSectorAllInOneNode, nullptr, nullptr,
    D3D8WorldSectorAllInOnePipelineInit, nullptr, nullptr, nullptr, {0, nullptr, nullptr, 0, nullptr},
    sizeof(D3D8AllInOneNodeData), FALSE, 0};

} // namespace

RxNodeDefinition *RxNodeDefinitionGetD3D8WorldSectorAllInOne(void)
{
    RWAPIFUNCTION();
    return &WorldSectorAllInOneDefinition;
}

// Takes a new vertex block on every call, whatever the third argument, so the record should not
// already hold one.
RwBool D3D8WorldSectorDefaultInstanceCallback(void *object, D3D8MeshInstance *instancedData, RwBool /*reinstance*/)
{
    RWFUNCTION();
    auto *sector = static_cast<RpWorldSector *>(object);
    RWASSERTRET(sector && instancedData, FALSE);
    const RpWorld *world = static_cast<const RpWorld *>(RWSRCGLOBAL(curWorld));
    RWASSERTRET(NULL != world, FALSE);
    const SectorLayout layout = LayoutOf(world);
    instancedData->stride = layout.stride;
    instancedData->pooled = 1;
    const RwUInt32 size = static_cast<RwUInt32>(instancedData->numVertices * layout.stride);
    if (!_rxD3D8VertexBufferManagerCreate(layout.fvf, size, &instancedData->vertexBuffer, &instancedData->baseIndex))
    {
        instancedData->vertexBuffer = nullptr;
        return FALSE;
    }
    instancedData->vertexShader = layout.fvf;
    auto *vertexBuffer = static_cast<IDirect3DVertexBuffer8 *>(instancedData->vertexBuffer);
    BYTE *data = nullptr;
    // The base index counts vertices while the lock offset counts bytes: base 100 with a stride of
    // 24 locks from byte 2400. On failure the record keeps its block, marked as pooled.
    if (FAILED(IDirect3DVertexBuffer8_Lock(vertexBuffer, instancedData->baseIndex * static_cast<UINT>(layout.stride),
                                           size, &data, 0)))
        return FALSE;
    FillSectorVertices(sector, layout, instancedData, data, (world->flags & kWorldFlagModulate) != 0);
    IDirect3DVertexBuffer8_Unlock(vertexBuffer);
    return TRUE;
}

void D3D8WorldSectorDefaultLightingCallback(void *object)
{
    RWFUNCTION();
    auto *sector = static_cast<RpWorldSector *>(object);
    RWASSERTRET(sector);
    const RpWorld *world = static_cast<const RpWorld *>(RWSRCGLOBAL(curWorld));
    if (!world || !(world->flags & kWorldFlagLit))
    {
        _rwD3D8LightsEnable(FALSE, static_cast<RwUInt32>(-1));
        return;
    }
    RwBool found = _rwD3D8LightsGlobalEnable(rpLIGHTFLAGWORLD);
    ++RWSRCGLOBAL(lightFrame);
    RwLLLink *const end = rwLinkListGetTerminator(&sector->lightsInWorldSector);
    for (RwLLLink *l = rwLinkListGetFirstLLLink(&sector->lightsInWorldSector); l != end; l = rwLLLinkGetNext(l))
    {
        RpLight *light = rwLLLinkGetData(l, RpLightTie, inSectorLink)->light;
        // The non-short-circuit |= matters: each matching light must be enabled even after one has
        // already been found.
        if (light && (RpLightGetFlags(light) & rpLIGHTFLAGWORLD))
            found |= _rwD3D8LightLocalEnable(light);
    }
    _rwD3D8LightsEnable(found, static_cast<RwUInt32>(-1));
}
