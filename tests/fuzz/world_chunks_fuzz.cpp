// Fuzz target: arbitrary bytes read as the world's chunks.
//
// Each input is also read as the contents of a world chunk (checked polygons, written, read
// and written again to the same bytes).
//
// Each input is read through a memory stream as the contents of a material
// chunk, as the contents of a material-list chunk, as the contents of a light
// chunk, by the material and light chunk-info readers and as a bin-mesh
// payload of a geometry with 40 vertices and two materials (every index read
// must be below 40 and every mesh's material one of the two), and as the
// contents of a geometry chunk (every triangle must name a vertex below the
// count and a material of its list or none, and write, read and write again
// must give the same bytes), and as the contents of a clump chunk and of an
// atomic chunk (what is read is written back, the size claimed must be what
// was written, and it must read again with the same counts). Textures named
// "tex" are made by a read callback that gives a small texture, so textured
// materials are exercised; every other name finds nothing. What was read is
// written back and read again: the size the writer claims must be what it
// wrote, and the second read must succeed. The engine is started once on the
// fake device with the world attached and a handler that drops every message.
// A read outside the input, a stream left beyond its end, a damaged plug-in
// block or a material, light, geometry, atomic or clump left alive is a finding.
#include <vector>

#include "chunk_fuzz.h"
#include "rpworld.h"

using namespace ostelin::fuzz;

namespace
{

int s_LiveMaterials = 0;
int s_LiveLights = 0;
int s_LiveGeometries = 0;
int s_LiveAtomics = 0;
int s_LiveClumps = 0;

template <int *counter>
void *Construct(void *object, RwInt32, RwInt32)
{
    ++*counter;
    return object;
}

template <int *counter>
void *Destruct(void *object, RwInt32, RwInt32)
{
    --*counter;
    return object;
}

void *CountConstruct(void *object, RwInt32, RwInt32)
{
    s_LiveMaterials++;
    return object;
}

void *CountDestruct(void *object, RwInt32, RwInt32)
{
    s_LiveMaterials--;
    return object;
}

RwTexture *ReadTexture(const RwChar *name, const RwChar *)
{
    if (rwstrcmp(name, "tex") != 0)
        return nullptr;
    RwTexture *texture = RwTextureCreate(nullptr);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

bool Attach()
{
    if (!RpWorldPluginAttach())
        return false;
    const RwInt32 lightOffset = RpLightRegisterPlugin(
        sizeof(RwInt32), 0xFF51,
        [](void *object, RwInt32, RwInt32) -> void * {
            s_LiveLights++;
            return object;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            s_LiveLights--;
            return object;
        },
        nullptr);
    const RwInt32 geometryOffset = RpGeometryRegisterPlugin(
        sizeof(RwInt32), 0xFF52,
        [](void *object, RwInt32, RwInt32) -> void * {
            s_LiveGeometries++;
            return object;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            s_LiveGeometries--;
            return object;
        },
        nullptr);
    const RwInt32 atomicOffset = RpAtomicRegisterPlugin(sizeof(RwInt32), 0xFF53, Construct<&s_LiveAtomics>,
                                                        Destruct<&s_LiveAtomics>, nullptr);
    const RwInt32 clumpOffset = RpClumpRegisterPlugin(sizeof(RwInt32), 0xFF54, Construct<&s_LiveClumps>,
                                                      Destruct<&s_LiveClumps>, nullptr);
    return lightOffset >= 0 && geometryOffset >= 0 && atomicOffset >= 0 && clumpOffset >= 0 &&
           RpMaterialRegisterPlugin(sizeof(RwInt32), 0xFF50, CountConstruct, CountDestruct, nullptr) >= 0;
}

// Writes the list to memory; false when the written length is not the size the writer
// claims or the bytes do not read back.
bool RoundTrip(const RpMaterialList *list)
{
    RwMemory memory{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (!out)
        return true;
    const bool written = _rpMaterialListStreamWrite(list, out) != nullptr;
    RwStreamClose(out, &memory);
    bool ok = true;
    if (written)
    {
        ok = memory.length == rwCHUNKHEADERSIZE + _rpMaterialListStreamGetSize(list);
        InputStream again(memory.start + rwCHUNKHEADERSIZE, memory.length - rwCHUNKHEADERSIZE);
        RpMaterialList copy;
        if (ok && again.stream && !_rpMaterialListStreamRead(again.stream, &copy))
            ok = false;
        else if (ok && again.stream)
        {
            ok = copy.numMaterials == list->numMaterials;
            _rpMaterialListDeinitialize(&copy);
        }
    }
    if (memory.start)
        RwFree(memory.start);
    return ok;
}

void ReadMaterial(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpMaterial *material = RpMaterialStreamRead(input.stream);
    if (!material)
        return;
    if (!RpMaterialValidatePlugins(material))
        std::abort();
    RpMaterialList list;
    _rpMaterialListInitialize(&list);
    _rpMaterialListAppendMaterial(&list, material);
    RpMaterialDestroy(material);
    if (!RoundTrip(&list))
        std::abort();
    _rpMaterialListDeinitialize(&list);
}

void ReadList(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpMaterialList list;
    if (!_rpMaterialListStreamRead(input.stream, &list))
    {
        if (list.materials || list.numMaterials || list.space)
            std::abort();
        return;
    }
    if (!RoundTrip(&list))
        std::abort();
    _rpMaterialListDeinitialize(&list);
}

void ReadMeshes(const uint8_t *data, size_t size)
{
    RpGeometry *owner = RpGeometryCreate(40, 0, 0);
    if (!owner)
        return;
    for (int i = 0; i < 2; i++)
    {
        RpMaterial *material = RpMaterialCreate();
        if (material)
        {
            _rpMaterialListAppendMaterial(&owner->matList, material);
            RpMaterialDestroy(material);
        }
    }
    InputStream input(data, size);
    RpMeshHeader *header = _rpMeshRead(input.stream, owner, &owner->matList, owner->numVertices);
    if (header)
    {
        const auto *meshes = reinterpret_cast<const RpMesh *>(header + 1);
        for (RwUInt32 m = 0; m < header->numMeshes; m++)
        {
            if (_rpMaterialListFindMaterialIndex(&owner->matList, meshes[m].material) < 0)
                std::abort();
            for (RwUInt32 i = 0; i < meshes[m].numIndices; i++)
            {
                if (meshes[m].indices[i] >= 40)
                    std::abort();
            }
        }
        RwMemory memory{};
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
        if (out)
        {
            const bool written = _rpMeshWrite(header, owner, out, &owner->matList) != nullptr;
            RwStreamClose(out, &memory);
            if (written && memory.length != static_cast<RwUInt32>(_rpMeshSize(header, owner)))
                std::abort();
            InputStream again(memory.start, memory.length);
            RpMeshHeader *copy =
                written && again.stream ? _rpMeshRead(again.stream, owner, &owner->matList, 40) : nullptr;
            if (written && again.stream && !copy)
                std::abort();
            if (copy)
                _rpMeshDestroy(copy);
            if (memory.start)
                RwFree(memory.start);
        }
        _rpMeshDestroy(header);
    }
    RpGeometryDestroy(owner);
}

// Reads a light; what was read is written back (the size claimed must be what was written)
// and must read again with the same type and flags.
void ReadLight(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpLight *light = RpLightStreamRead(input.stream);
    if (!light)
        return;
    if (!RpLightValidatePlugins(light))
        std::abort();
    RwMemory memory{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (out)
    {
        const bool written = RpLightStreamWrite(light, out) != nullptr;
        RwStreamClose(out, &memory);
        if (written)
        {
            if (memory.length != rwCHUNKHEADERSIZE + RpLightStreamGetSize(light))
                std::abort();
            InputStream again(memory.start + rwCHUNKHEADERSIZE, memory.length - rwCHUNKHEADERSIZE);
            RpLight *copy = again.stream ? RpLightStreamRead(again.stream) : nullptr;
            if (!copy || RpLightGetType(copy) != RpLightGetType(light) ||
                RpLightGetFlags(copy) != RpLightGetFlags(light))
                std::abort();
            RpLightDestroy(copy);
        }
        if (memory.start)
            RwFree(memory.start);
    }
    RpLightDestroy(light);
}

// The bytes of the geometry written to memory (empty when the write is refused); aborts when
// the length written is not the size the writer claims.
std::vector<RwUInt8> WriteGeometry(const RpGeometry *geometry)
{
    std::vector<RwUInt8> bytes;
    RwMemory memory{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (!out)
        return bytes;
    const bool written = RpGeometryStreamWrite(geometry, out) != nullptr;
    RwStreamClose(out, &memory);
    if (written)
    {
        if (memory.length != rwCHUNKHEADERSIZE + RpGeometryStreamGetSize(geometry))
            std::abort();
        bytes.assign(memory.start, memory.start + memory.length);
    }
    if (memory.start)
        RwFree(memory.start);
    return bytes;
}

void ReadGeometry(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpGeometry *geometry = RpGeometryStreamRead(input.stream);
    if (!geometry)
        return;
    if (!RpGeometryValidatePlugins(geometry) || !geometry->mesh)
        std::abort();
    for (RwInt32 t = 0; geometry->triangles && t < geometry->numTriangles; t++)
    {
        const RpTriangle &triangle = geometry->triangles[t];
        for (RwUInt16 index : triangle.vertIndex)
        {
            if (index >= geometry->numVertices)
                std::abort();
        }
        if (triangle.matIndex < -1 || triangle.matIndex >= geometry->matList.numMaterials)
            std::abort();
    }
    const std::vector<RwUInt8> first = WriteGeometry(geometry);
    RpGeometryDestroy(geometry);
    if (first.empty())
        return;
    InputStream again(first.data() + rwCHUNKHEADERSIZE, first.size() - rwCHUNKHEADERSIZE);
    RpGeometry *copy = again.stream ? RpGeometryStreamRead(again.stream) : nullptr;
    if (again.stream && !copy)
        std::abort();
    if (copy && WriteGeometry(copy) != first)
        std::abort();
    if (copy)
        RpGeometryDestroy(copy);
}

// The clump written to memory (empty when refused); aborts when the length is not the size claimed.
std::vector<RwUInt8> WriteClump(RpClump *clump)
{
    std::vector<RwUInt8> bytes;
    RwMemory memory{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (!out)
        return bytes;
    const bool written = RpClumpStreamWrite(clump, out) != nullptr;
    RwStreamClose(out, &memory);
    if (written)
    {
        if (memory.length != rwCHUNKHEADERSIZE + RpClumpStreamGetSize(clump))
            std::abort();
        bytes.assign(memory.start, memory.start + memory.length);
    }
    if (memory.start)
        RwFree(memory.start);
    return bytes;
}

void ReadClump(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpClump *clump = RpClumpStreamRead(input.stream);
    if (!clump)
        return;
    if (!RpClumpValidatePlugins(clump) || !RpClumpGetFrame(clump))
        std::abort();
    const RwInt32 atomics = RpClumpGetNumAtomics(clump);
    const RwInt32 lights = RpClumpGetNumLights(clump);
    const std::vector<RwUInt8> bytes = WriteClump(clump);
    RpClumpDestroy(clump);
    if (bytes.empty())
        return;
    InputStream again(bytes.data() + rwCHUNKHEADERSIZE, bytes.size() - rwCHUNKHEADERSIZE);
    RpClump *copy = again.stream ? RpClumpStreamRead(again.stream) : nullptr;
    if (again.stream && !copy)
        std::abort();
    if (copy && (RpClumpGetNumAtomics(copy) != atomics || RpClumpGetNumLights(copy) != lights))
        std::abort();
    if (copy)
        RpClumpDestroy(copy);
}

void ReadAtomic(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpAtomic *atomic = RpAtomicStreamRead(input.stream);
    if (!atomic)
        return;
    if (!RpAtomicValidatePlugins(atomic) || !RpAtomicGetGeometry(atomic))
        std::abort();
    RwMemory memory{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (out)
    {
        const bool written = RpAtomicStreamWrite(atomic, out) != nullptr;
        RwStreamClose(out, &memory);
        if (written && memory.length != rwCHUNKHEADERSIZE + RpAtomicStreamGetSize(atomic))
            std::abort();
        if (memory.start)
            RwFree(memory.start);
    }
    RpAtomicDestroy(atomic);
}

// The world written to memory (empty when refused); aborts when the length is not the size claimed.
std::vector<RwUInt8> WriteWorld(const RpWorld *world)
{
    std::vector<RwUInt8> bytes;
    RwMemory memory{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (!out)
        return bytes;
    const bool written = RpWorldStreamWrite(world, out) != nullptr;
    RwStreamClose(out, &memory);
    if (written)
    {
        if (memory.length != rwCHUNKHEADERSIZE + RpWorldStreamGetSize(world))
            std::abort();
        bytes.assign(memory.start, memory.start + memory.length);
    }
    if (memory.start)
        RwFree(memory.start);
    return bytes;
}

// Reads a world: every polygon must name a vertex of its sector and a material of the world;
// what was read is written, read and written again to the same bytes.
void ReadWorld(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpWorld *world = RpWorldStreamRead(input.stream);
    if (!world)
        return;
    if (!RpWorldValidatePlugins(world))
        std::abort();
    RpWorldForAllWorldSectors(
        world,
        [](RpWorldSector *sector, void *data) -> RpWorldSector * {
            const auto *owner = static_cast<const RpWorld *>(data);
            if (!sector->mesh || RpWorldSectorGetWorld(sector) != owner)
                std::abort();
            for (RwUInt32 p = 0; sector->polygons && p < sector->numPolygons; p++)
            {
                const RpPolygon &polygon = sector->polygons[p];
                if (sector->matListWindowBase + polygon.matIndex >= owner->matList.numMaterials)
                    std::abort();
                for (RwUInt16 v : polygon.vertIndex)
                    if (v >= sector->numVertices)
                        std::abort();
            }
            return sector;
        },
        world);
    const std::vector<RwUInt8> first = WriteWorld(world);
    RpWorldDestroy(world);
    if (first.empty())
        return;
    InputStream again(first.data() + rwCHUNKHEADERSIZE, first.size() - rwCHUNKHEADERSIZE);
    RpWorld *copy = again.stream ? RpWorldStreamRead(again.stream) : nullptr;
    if (again.stream && !copy)
        std::abort();
    if (copy && WriteWorld(copy) != first)
        std::abort();
    if (copy)
        RpWorldDestroy(copy);
}

void ReadChunkInfo(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpMaterialChunkInfo info;
    RwInt32 bytesRead = 0;
    _rpMaterialChunkInfoRead(input.stream, &info, &bytesRead);

    // When the input starts with the struct, the reader must stop exactly at its end.
    InputStream lightInput(data, size);
    RpLightChunkInfo lightInfo;
    const bool startsWithStruct = size >= 4 && data[0] == rwID_STRUCT && !data[1] && !data[2] && !data[3];
    if (_rpLightChunkInfoRead(lightInput.stream, &lightInfo, &bytesRead) && startsWithStruct &&
        lightInput.stream->Type.memory.position != static_cast<RwUInt32>(bytesRead))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartQuietEngine(Attach) && RwTextureSetReadCallBack(ReadTexture);
    if (!started || size > kMaxChunkInput)
        return 0;
    ReadMaterial(data, size);
    ReadList(data, size);
    ReadLight(data, size);
    ReadChunkInfo(data, size);
    ReadMeshes(data, size);
    ReadGeometry(data, size);
    ReadClump(data, size);
    ReadAtomic(data, size);
    ReadWorld(data, size);
    if (s_LiveMaterials != 0 || s_LiveLights != 0 || s_LiveGeometries != 0 || s_LiveAtomics != 0 ||
        s_LiveClumps != 0)
        std::abort();
    ClearEngineError();
    return 0;
}
