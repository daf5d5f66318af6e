// Fuzz target: arbitrary bytes read as a geometry chunk (header included) and,
// when it carries a skin, drawn through the skin pipeline on the real driver
// over the stand-in's null device: instancing (index buffers from the mesh
// header, the vertex layout, colours and coordinates), blending into managed
// or dynamic vertex memory and the render callback.
//
// The first byte is the options: bit 0 picks the minimal adapter profile
// (managed ranges), bit 1 draws the first frame without a hierarchy (the bind
// pose into a managed range on both profiles). Three frames are drawn, the
// last after a lock of the colours and coordinates. A read or write outside a
// buffer, a block of the vertex-buffer manager not given back, or a stand-in
// object left alive is a finding.
#include <vector>

#include "chunk_fuzz.h"
#include "d3d8vertexbuffermanager.h"
#include "driver_fuzz.h"
#include "rwd3d8.h"
#include "skinpriv.h"

using namespace ostelin::fuzz;

namespace
{

RwBool AttachPlugins()
{
    return RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() && RpSkinPluginAttach();
}

RpGeometry *ReadGeometry(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RwUInt32 type = 0;
    if (!input.stream || !_rwStreamReadChunkHeader(input.stream, &type, nullptr, nullptr, nullptr) ||
        type != rwID_GEOMETRY)
        return nullptr;
    return RpGeometryStreamRead(input.stream);
}

void Draw(RpGeometry *geometry, bool hierarchyFirst)
{
    RpSkin *skin = RpSkinGeometryGetSkin(geometry);
    if (!skin)
        return;
    const RwInt32 nodes = skin->numBones < rpSKINMAXNUMBEROFMATRICES ? skin->numBones : rpSKINMAXNUMBEROFMATRICES;
    std::vector<RwUInt32> flags(static_cast<size_t>(nodes > 0 ? nodes : 1), 0);
    RpHAnimHierarchy *hierarchy =
        nodes > 0 ? RpHAnimHierarchyCreate(nodes, flags.data(), nullptr, rpHANIMHIERARCHYLOCALSPACEMATRICES,
                                           static_cast<RwInt32>(sizeof(RpHAnimStdInterpFrame)))
                  : nullptr;
    for (RwInt32 i = 0; hierarchy && i < nodes; i++)
    {
        RwMatrixSetIdentity(&hierarchy->pMatrixArray[i]);
        hierarchy->pMatrixArray[i].pos = {0.0f, 0.1f * static_cast<RwReal>(i), 0.0f};
        RwMatrixUpdate(&hierarchy->pMatrixArray[i]);
    }

    RwCamera *camera = RwCameraCreate();
    RwFrame *cameraFrame = RwFrameCreate();
    RwRaster *raster = RwRasterCreate(32, 32, 0, rwRASTERTYPECAMERA);
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    if (camera && cameraFrame && raster && atomic && frame)
    {
        RwCameraSetFrame(camera, cameraFrame);
        RwCameraSetRaster(camera, raster);
        RpAtomicSetFrame(atomic, frame);
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpSkinAtomicSetType(atomic, rpSKINTYPEGENERIC);
        for (int pass = 0; pass < 3; pass++)
        {
            RpSkinAtomicSetHAnimHierarchy(atomic, (pass > 0 || hierarchyFirst) ? hierarchy : nullptr);
            if (pass == 2)
            {
                RpGeometryLock(geometry, rpGEOMETRYLOCKPRELIGHT | rpGEOMETRYLOCKTEXCOORDS);
                RpGeometryUnlock(geometry);
            }
            if (RwCameraBeginUpdate(camera))
            {
                RpAtomicRender(atomic);
                RwCameraEndUpdate(camera);
            }
        }
    }
    // The device holds the last stream and indices bound until others are.
    RwD3D8SetStreamSource(0, nullptr, 0);
    RwD3D8SetIndices(nullptr, 0);
    if (atomic)
        RpAtomicDestroy(atomic);
    RwFrameDestroy(frame);
    if (camera)
    {
        RwCameraSetRaster(camera, nullptr);
        RwCameraSetFrame(camera, nullptr);
        RwCameraDestroy(camera);
    }
    if (raster)
        RwRasterDestroy(raster);
    RwFrameDestroy(cameraFrame);
    if (hierarchy)
        RpHAnimHierarchyDestroy(hierarchy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DriverEngine engine(nullptr, AttachPlugins);
    if (size < 1 || size > kMaxChunkInput || !engine.Use(ProfileOf(data[0])))
        return 0;
    if (RpGeometry *geometry = ReadGeometry(data + 1, size - 1))
    {
        Draw(geometry, (data[0] & 2) == 0);
        RpGeometryDestroy(geometry);
    }
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    if (stats.blocksCreated != 0)
        std::abort();
    _rxD3D8VertexBufferManagerClose();
    _rxD3D8VertexBufferManagerOpen();
    if (ProfileOf(data[0]) == D3D8TEST_PROFILE_FULL)
        engine.Rebase(); // the driver keeps its dynamic buffers for reuse
    else
        engine.CheckNothingLeft();
    return 0;
}
