// Fuzz target: arbitrary bytes read as the material-effects extension of a
// material (with or without a base texture), of an atomic or of a world
// sector. The first byte chooses the owner (low two bits) and whether the
// material has a base texture (bit 2); the rest is the extension's payload.
//
// Textures come from a memory dictionary of small rasters with pixels
// ("base", "bump", "env", "dual" and a mip-mapped "mips"), so bumped textures
// are really built. A material that reads is written back, read into a new
// material and written again: the two writings must be the same bytes. A read
// outside the input, a block left allocated, a texture reference lost or a
// write-back that differs is a finding.
#include <vector>

#include "chunk_fuzz.h"
#include "fake_conversions.h"
#include "fake_matfx_platform.h"
#include "fake_rasters.h"
#include "matfxpriv.h"
#include "world_stream_builder.h"

using namespace ostelin::fuzz;
using ostelin::test::FakeConversions;
using ostelin::test::FakeRasters;

namespace
{

constexpr size_t kMaxInput = 1u << 16;

struct Scene
{
    RwTexDictionary *dict = nullptr;
    RwTexture *base = nullptr;
    RpWorld *world = nullptr;
    RpWorldSector *sector = nullptr;
};

bool Attach() { return RpWorldPluginAttach() && RpMatFXPluginAttach(); }

RwTexture *AddTexture(RwTexDictionary *dict, const char *name, RwInt32 size, RwInt32 format)
{
    RwRaster *raster = RwRasterCreate(size, size, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | format);
    RwTexture *texture = raster ? RwTextureCreate(raster) : nullptr;
    if (!texture)
        std::abort();
    RwTextureSetName(texture, name);
    RwTexDictionaryAddTexture(dict, texture);
    return texture;
}

RpWorld *OneSectorWorld()
{
    ostelin::test::WorldDesc desc;
    std::vector<RwUInt8> bytes = ostelin::test::WorldChunk(desc);
    InputStream input(bytes.data(), bytes.size());
    RpWorld *world = nullptr;
    if (input.stream && RwStreamFindChunk(input.stream, rwID_WORLD, nullptr, nullptr))
        world = RpWorldStreamRead(input.stream);
    return world;
}

Scene Start()
{
    Scene scene;
    if (!StartQuietEngine(Attach))
        std::abort();
    FakeRasters::Get().Install();
    FakeConversions::Get().Install();
    scene.dict = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(scene.dict);
    scene.base = AddTexture(scene.dict, "base", 4, 0);
    AddTexture(scene.dict, "bump", 2, 0);
    AddTexture(scene.dict, "env", 2, 0);
    AddTexture(scene.dict, "dual", 2, 0);
    AddTexture(scene.dict, "mips", 4, rwRASTERFORMATMIPMAP);
    scene.world = OneSectorWorld();
    if (!scene.world || !scene.world->rootSector || scene.world->rootSector->type >= 0)
        std::abort();
    scene.sector = reinterpret_cast<RpWorldSector *>(scene.world->rootSector);
    ClearEngineError();
    return scene;
}

std::vector<RwUInt8> Write(const RpMaterial *material)
{
    const RwInt32 size = MatFXMaterialStreamGetSize(material, MatFXInfo.materialDataOffset, 0);
    std::vector<RwUInt8> bytes;
    if (size <= 0)
        return bytes;
    RwMemory memory{};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (!stream || !MatFXMaterialStreamWrite(stream, size, material, MatFXInfo.materialDataOffset, 0))
        std::abort();
    RwStreamClose(stream, &memory);
    bytes.assign(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    if (bytes.size() != static_cast<size_t>(size))
        std::abort();
    return bytes;
}

/* Written back and read again, a material must write the same bytes. */
void RoundTrip(const RpMaterial *material, RwTexture *base)
{
    const std::vector<RwUInt8> first = Write(material);
    if (first.empty())
        return;
    RpMaterial *again = RpMaterialCreate();
    if (!again)
        return;
    if (base)
        RpMaterialSetTexture(again, base);
    InputStream input(first.data(), first.size());
    if (!MatFXMaterialStreamRead(input.stream, static_cast<RwInt32>(first.size()), again,
                                 MatFXInfo.materialDataOffset, 0) ||
        Write(again) != first)
        std::abort();
    RpMaterialDestroy(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Scene scene = Start();
    if (size < 1 || size > kMaxInput)
        return 0;
    // The fake device half's call record would grow with every input.
    ostelin::test::FakeMatFXPlatform::Get().calls.clear();
    const RwInt32 base = scene.base->refCount;
    InputStream input(data + 1, size - 1);
    const auto length = static_cast<RwInt32>(size - 1);
    switch (data[0] & 3)
    {
    case 0:
    case 3: {
        RpMaterial *material = RpMaterialCreate();
        if (!material)
            break;
        RwTexture *texture = (data[0] & 4) ? scene.base : nullptr;
        if (texture)
            RpMaterialSetTexture(material, texture);
        if (MatFXMaterialStreamRead(input.stream, length, material, MatFXInfo.materialDataOffset, 0))
            RoundTrip(material, texture);
        else if (RpMatFXMaterialGetEffects(material) != rpMATFXEFFECTNULL)
            std::abort();
        RpMaterialDestroy(material);
        break;
    }
    case 1: {
        RpAtomic *atomic = RpAtomicCreate();
        if (!atomic)
            break;
        MatFXAtomicStreamRead(input.stream, length, atomic, MatFXInfo.atomicDataOffset, 0);
        RpAtomicDestroy(atomic);
        break;
    }
    case 2:
        *MATFXWORLDSECTORGETDATA(scene.sector) = 0;
        MatFXWorldSectorStreamRead(input.stream, length, scene.sector, MatFXInfo.worldSectorDataOffset, 0);
        RpWorldSectorSetPipeline(scene.sector, nullptr);
        break;
    }
    if (scene.base->refCount != base)
        std::abort();
    ClearEngineError();
    return 0;
}
