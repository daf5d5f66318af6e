// The material effects' Direct3D 8 fixture (see matfx_d3d8_fixture.h).
#include "matfx_d3d8_fixture.h"

#include "d3d8nodes.h"

namespace ostelin::test
{

// Brings the engine up on a chosen adapter profile, builds small quads and textures for a test,
// and records the device calls of one rendered atomic. StartOn comes first, because the camera and
// the lighting callback need a running engine. MakeTexture and MakeQuad then add to lists the
// fixture owns, DrawFrame replaces the recording, and the counting helpers read it. BeforeStop
// releases the lists and the camera before the engine goes down.
bool MatFXD3D8Test::AttachWorld() { return RpWorldPluginAttach() && RpMatFXPluginAttach(); }

bool MatFXD3D8Test::StartOn(D3D8TestProfile profile, void (*edit)(D3D8TestAdapter &))
{
    D3D8TestUseProfile(profile);
    // The edit follows the choice of profile so that it changes that profile's adapter, and
    // precedes the start so that the engine comes up with the changed caps.
    if (edit)
        edit(D3D8TestAdapter0());
    if (!StartWith({true, true, 0}))
        return false;
    m_Camera = std::make_unique<TestCamera>(64, 64, true);
    SetLighting(true);
    // The quad lies at z = 0 with its normals along -z, so a camera at z = -5 looking along +z
    // sees its lit side.
    const RwV3d back = {0.0f, 0.0f, -5.0f};
    RwFrameTranslate(m_Camera->frame, &back, rwCOMBINEREPLACE);
    return true;
}

void MatFXD3D8Test::BeforeStop()
{
    // Atomics go first, while the frames they are attached to still exist.
    for (RpAtomic *atomic : m_Atomics)
        RpAtomicDestroy(atomic);
    for (RwFrame *frame : m_Frames)
        RwFrameDestroy(frame);
    for (RwTexture *texture : m_Textures)
        RwTextureDestroy(texture);
    // Emptied because tests that restart the engine call this themselves, and a later call must
    // not destroy the same objects twice.
    m_Atomics.clear();
    m_Frames.clear();
    m_Textures.clear();
    m_Camera.reset();
    WorldD3D8Test::BeforeStop();
}

void MatFXD3D8Test::SetLighting(bool on)
{
    // The callback belongs to the shared pipeline, not to one quad, so a change holds for each
    // later atomic drawn through it until the next call.
    RxPipeline *pipe = RpMatFXGetD3D8Pipeline(rpMATFXD3D8ATOMICPIPELINE);
    RxPipelineNode *node = RxPipelineFindNodeByName(pipe, "nodeD3D8AtomicAllInOne.csl", nullptr, nullptr);
    RxD3D8AllInOneSetLightingCallBack(node, on ? [](void *) { RwD3D8SetRenderState(D3DRS_LIGHTING, TRUE); }
                                               : [](void *) { RwD3D8SetRenderState(D3DRS_LIGHTING, FALSE); });
}

RwTexture *MatFXD3D8Test::MakeTexture(const char *name, RwInt32 format, RwInt32 width, RwInt32 height)
{
    // The palette flag is tested first, since a palettized format also names the pixel format of
    // its palette: PAL8 with 8888 gives 8, not 32, while plain 565 gives 16 and 888 gives 32.
    const RwInt32 pixel = format & rwRASTERFORMATPIXELFORMATMASK;
    const RwInt32 depth = (format & rwRASTERFORMATPAL8) ? 8
                          : (pixel == rwRASTERFORMAT565 || pixel == rwRASTERFORMAT1555 || pixel == rwRASTERFORMAT4444)
                              ? 16
                              : 32;
    RwRaster *raster = RwRasterCreate(width, height, depth, rwRASTERTYPETEXTURE | format);
    if (!raster)
        return nullptr;
    RwTexture *texture = RwTextureCreate(raster);
    RwTextureSetName(texture, name);
    m_Textures.push_back(texture);
    return texture;
}

RpAtomic *MatFXD3D8Test::MakeQuad(RwTexture *base, RwUInt32 flags)
{
    const RwUInt32 format = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTEXTURED | flags;
    RpGeometry *geometry = RpGeometryCreate(4, 2, format);
    if (!geometry)
        return nullptr;
    const RwV3d positions[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    const RwTexCoords uvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (RwInt32 i = 0; i < 4; i++)
    {
        geometry->morphTarget[0].verts[i] = positions[i];
        geometry->morphTarget[0].normals[i] = {0, 0, -1};
        // Both sets get the same corners when rpGEOMETRYTEXTURED2 is asked for, so a dual texture
        // has coordinates to read.
        for (RwInt32 set = 0; set < geometry->numTexCoordSets; set++)
            geometry->texCoords[set][i] = uvs[i];
        if (geometry->preLitLum)
            geometry->preLitLum[i] = {255, 255, 255, 255};
    }
    RpMaterial *material = RpMaterialCreate();
    RpMaterialSetTexture(material, base);
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    RpGeometryTriangleSetVertexIndices(geometry, &triangles[0], 0, 1, 2);
    RpGeometryTriangleSetVertexIndices(geometry, &triangles[1], 2, 1, 3);
    RpGeometryTriangleSetMaterial(geometry, &triangles[0], material);
    RpGeometryTriangleSetMaterial(geometry, &triangles[1], material);
    // Drops only the creator's reference; the geometry keeps the material alive, as the atomic
    // later does for the geometry.
    RpMaterialDestroy(material);
    // The corners lie at a distance of about 1.414 from the centre, so 1.5 encloses the quad.
    RwSphere sphere = {{0, 0, 0}, 1.5f};
    RpMorphTargetSetBoundingSphere(&geometry->morphTarget[0], &sphere);
    RpGeometryUnlock(geometry);

    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    m_Atomics.push_back(atomic);
    m_Frames.push_back(frame);
    return RpMatFXAtomicEnableEffects(atomic);
}

RpMaterial *MatFXD3D8Test::MaterialOf(RpAtomic *atomic) const
{
    return RpGeometryGetMaterial(RpAtomicGetGeometry(atomic), 0);
}

bool MatFXD3D8Test::DrawFrame(RpAtomic *atomic)
{
    if (!RwCameraBeginUpdate(m_Camera->camera))
        return false;
    // Recording starts after the camera update has begun and stops before it ends, so only the
    // atomic's own calls are counted. When the update cannot begin, the previous recording is left
    // as it was.
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    const bool drawn = RpAtomicRender(atomic) != nullptr;
    D3D8TestRecord(false);
    RwCameraEndUpdate(m_Camera->camera);
    return drawn;
}

size_t MatFXD3D8Test::Count(D3D8TestCallKind kind) { return D3D8TestCountCalls(kind); }

std::vector<DWORD> MatFXD3D8Test::StageStates(DWORD stage, DWORD type)
{
    // Values come in call order with repeats kept. An empty result means that no such call was
    // recorded, not that the state is zero.
    std::vector<DWORD> values;
    for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETTEXTURESTAGESTATE))
        if (call.a[0] == stage && call.a[1] == type)
            values.push_back(call.a[2]);
    return values;
}

std::vector<DWORD> MatFXD3D8Test::RenderStates(DWORD state)
{
    std::vector<DWORD> values;
    for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETRENDERSTATE))
        if (call.a[0] == state)
            values.push_back(call.a[1]);
    return values;
}

size_t MatFXD3D8Test::Draws()
{
    return D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE) + D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE);
}

} // namespace ostelin::test
