// Fuzz target: arbitrary bytes read as the contents of a native-data
// sub-chunk (0x510) into a geometry or a world sector, on the real driver over
// the stand-in's null device with the world attached.
//
// The first byte is the options: bit 0 picks the minimal adapter profile,
// bit 1 reads into a geometry of two morph targets (dynamic vertex buffers),
// bit 2 into the sector of a world (pooled ones); the owner's material list
// holds two materials. Data that reads is written back: the writer must give
// exactly the bytes its size function announced, and they must read again.
// The vertex-buffer manager is closed and opened after each input, so a
// stand-in object left alive (beyond the driver's pool of dynamic buffers),
// or a block not given back, is a finding.
#include "chunk_fuzz.h"
#include "driver_fuzz.h"

#include "bamatlst.h"
#include "d3d8vertexbuffermanager.h"
#include "rpworld.h"
#include "wrldpipe.h"

using namespace ostelin::fuzz;

namespace
{

constexpr RwUInt32 kMaxWriteBack = 1u << 20;

struct Owner
{
    RpGeometry *geometry = nullptr;
    RpWorld *world = nullptr;
    RpWorldSector *sector = nullptr;
    RpMaterial *materials[2] = {};

    explicit Owner(uint8_t options)
    {
        materials[0] = RpMaterialCreate();
        materials[1] = RpMaterialCreate();
        RpMaterialList *list = nullptr;
        if (options & 4)
        {
            RwBBox box{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
            world = RpWorldCreate(&box);
            if (!world)
                return;
            sector = reinterpret_cast<RpWorldSector *>(world->rootSector);
            world->flags |= rpWORLDNATIVE;
            list = &world->matList;
        }
        else
        {
            geometry = RpGeometryCreate(3, 0, rpGEOMETRYNATIVE);
            if (!geometry)
                return;
            if (options & 2)
                RpGeometryAddMorphTargets(geometry, 1);
            list = &geometry->matList;
        }
        for (RpMaterial *material : materials)
            if (material)
                _rpMaterialListAppendMaterial(list, material);
    }
    ~Owner()
    {
        if (geometry)
            RpGeometryDestroy(geometry);
        if (world)
            RpWorldDestroy(world);
        for (RpMaterial *material : materials)
            if (material)
                RpMaterialDestroy(material);
    }
    Owner(const Owner &) = delete;
    Owner &operator=(const Owner &) = delete;

    bool Read(const uint8_t *data, size_t size)
    {
        InputStream input(data, size);
        if (!input.stream)
            return false;
        return geometry ? _rpGeometryNativeRead(input.stream, geometry) != nullptr
                        : sector && _rpWorldSectorNativeRead(input.stream, sector) != nullptr;
    }
    RwInt32 Size() const { return geometry ? _rpGeometryNativeSize(geometry) : _rpWorldSectorNativeSize(sector); }
    bool Write(RwStream *stream) const
    {
        return (geometry ? _rpGeometryNativeWrite(stream, geometry) : _rpWorldSectorNativeWrite(stream, sector)) ==
               stream;
    }
};

void WriteBack(Owner &owner)
{
    const RwInt32 announced = owner.Size();
    if (announced <= 0)
        std::abort();
    if (static_cast<RwUInt32>(announced) > kMaxWriteBack)
        return;
    RwMemory written{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &written);
    if (!out || !owner.Write(out))
        std::abort();
    RwStreamClose(out, &written);
    if (written.length != static_cast<RwUInt32>(announced))
        std::abort();
    const bool again = owner.Read(written.start, written.length);
    RwFree(written.start);
    if (!again)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DriverEngine engine(nullptr, RpWorldPluginAttach);
    if (size < 1 || size > kMaxChunkInput || !engine.Use(ProfileOf(data[0])))
        return 0;
    {
        Owner owner(data[0]);
        if (owner.Read(data + 1, size - 1))
            WriteBack(owner);
    }
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    if (stats.blocksCreated != 0)
        std::abort();
    _rxD3D8VertexBufferManagerClose();
    _rxD3D8VertexBufferManagerOpen();
    if (data[0] & 2)
        engine.Rebase(); // the driver keeps the dynamic buffers given back, for reuse
    else
        engine.CheckNothingLeft();
    return 0;
}
