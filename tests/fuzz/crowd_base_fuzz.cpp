// Fuzz target: a crowd made from a base geometry and parameters the input
// describes, on the real driver over the stand-in's null device with the
// world, random and crowd plug-ins attached; then time added, animation and
// texture switched and the crowd drawn as the input asks, and destroyed.
//
// Layout (little-endian): options (bit 0 the minimal profile, bit 1 prelit),
// vertex count, triangle count, material count (1..4 by modulo), densityU and
// densityV (16-bit), atlas columns and rows, the step counts of two
// animations, their durations and the height (floats); then per vertex its
// u and v (floats; the position is (u, -v, 0)); per triangle three vertex
// indices and a material (bytes, unchecked); then 5-byte actions: an
// operation (add time, switch animation, switch texture, render) and a float.
// Creation may refuse the base; whatever it made must be gone after destroy.
#include <cstring>

#include "driver_fuzz.h"

#include "d3d8vertexbuffermanager.h"
#include "rpcrowd.h"
#include "rprandom.h"
#include "rpworld.h"
#include "rwd3d8.h"

using namespace ostelin::fuzz;

namespace
{

constexpr size_t kHeader = 24;
constexpr int kMaxActions = 64;

struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool Has(size_t n) const { return at + n <= size; }
    uint8_t U8() { return data[at++]; }
    uint16_t U16()
    {
        const uint16_t v = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        return v;
    }
    float F32()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; i++)
            bits |= static_cast<uint32_t>(data[at + static_cast<size_t>(i)]) << (8 * i);
        at += 4;
        float v;
        std::memcpy(&v, &bits, sizeof(v));
        return v;
    }
};

RwBool Attach() { return RpWorldPluginAttach() && RpRandomPluginAttach() && RpCrowdPluginAttach(); }

RpAtomic *MakeBase(Reader &in, uint8_t options, int numVerts, int numTris, int numMaterials)
{
    if (!in.Has(static_cast<size_t>(numVerts) * 8 + static_cast<size_t>(numTris) * 4))
        return nullptr;
    RwUInt32 flags = rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED | ((options & 2) ? static_cast<RwUInt32>(rpGEOMETRYPRELIT) : 0u);
    RpGeometry *geometry = RpGeometryCreate(numVerts, numTris, flags);
    if (!geometry)
        return nullptr;
    for (int i = 0; i < numVerts; i++)
    {
        const float u = in.F32();
        const float v = in.F32();
        geometry->morphTarget[0].verts[i] = {u, -v, 0.0f};
        geometry->texCoords[0][i] = {u, v};
        if (geometry->preLitLum)
            geometry->preLitLum[i] = {static_cast<RwUInt8>(i * 37), static_cast<RwUInt8>(u * 255.0f > 0 ? 200 : 0),
                                      90, 255};
    }
    RpMaterial *materials[4] = {};
    for (int m = 0; m < numMaterials; m++)
        materials[m] = RpMaterialCreate();
    RpTriangle *tris = RpGeometryGetTriangles(geometry);
    for (int t = 0; t < numTris; t++)
    {
        const RwUInt16 a = in.U8(), b = in.U8(), c = in.U8();
        RpGeometryTriangleSetVertexIndices(geometry, &tris[t], a, b, c);
        RpGeometryTriangleSetMaterial(geometry, &tris[t], materials[in.U8() % numMaterials]);
    }
    for (RpMaterial *material : materials)
        if (material)
            RpMaterialDestroy(material);
    RwSphere sphere{};
    RpMorphTargetCalcBoundingSphere(&geometry->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&geometry->morphTarget[0], &sphere);
    RpGeometryUnlock(geometry);
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    if (atomic && frame)
    {
        RpAtomicSetFrame(atomic, frame);
        RpAtomicSetGeometry(atomic, geometry, 0);
    }
    else
    {
        RwFrameDestroy(frame);
        RpAtomicDestroy(atomic);
        atomic = nullptr;
    }
    RpGeometryDestroy(geometry);
    return atomic;
}

void DestroyBase(RpAtomic *atomic)
{
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicSetFrame(atomic, nullptr);
    RwFrameDestroy(frame);
    RpAtomicDestroy(atomic);
}

struct Camera
{
    RwCamera *camera = RwCameraCreate();
    RwFrame *frame = RwFrameCreate();
    Camera()
    {
        RwCameraSetFrame(camera, frame);
        RwCameraSetRaster(camera, RwRasterCreate(32, 32, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(camera, RwRasterCreate(32, 32, 0, rwRASTERTYPEZBUFFER));
        const RwV3d back = {0.5f, -0.5f, -3.0f};
        RwFrameTranslate(frame, &back, rwCOMBINEREPLACE);
    }
    ~Camera()
    {
        RwRaster *raster = RwCameraGetRaster(camera);
        RwRaster *zRaster = RwCameraGetZRaster(camera);
        RwCameraSetRaster(camera, nullptr);
        RwCameraSetZRaster(camera, nullptr);
        RwRasterDestroy(raster);
        RwRasterDestroy(zRaster);
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(frame);
        RwCameraDestroy(camera);
    }
    Camera(const Camera &) = delete;
    Camera &operator=(const Camera &) = delete;
};

void Run(Reader &in, RpCrowd *crowd)
{
    Camera cam;
    for (int n = 0; n < kMaxActions && in.Has(5); n++)
    {
        const uint8_t op = in.U8();
        const float value = in.F32();
        const auto index = static_cast<RwUInt32>(op >> 2);
        switch (op & 3)
        {
        case 0:
            RpCrowdAddAnimTime(crowd, value);
            break;
        case 1:
            RpCrowdSetCurrentAnim(crowd, index);
            break;
        case 2:
            RpCrowdSetCurrentTexture(crowd, index);
            RpCrowdSetCurrentAnimTime(crowd, value);
            break;
        default:
            if (RwCameraBeginUpdate(cam.camera))
            {
                RpCrowdRender(crowd);
                RwCameraEndUpdate(cam.camera);
            }
            break;
        }
    }
}

/* A first camera update makes what the driver keeps for all later frames. */
void WarmUp()
{
    Camera cam;
    if (RwCameraBeginUpdate(cam.camera))
        RwCameraEndUpdate(cam.camera);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DriverEngine engine(WarmUp, Attach);
    if (size < kHeader || size > (1u << 16) || !engine.Use(ProfileOf(data[0])))
        return 0;
    Reader in{data, size};
    const uint8_t options = in.U8();
    const int numVerts = in.U8();
    const int numTris = in.U8();
    const int numMaterials = in.U8() % 4 + 1;
    RpCrowdAnimation anims[2] = {};
    RpCrowdParam param{};
    param.densityU = in.U16();
    param.densityV = in.U16();
    param.numTexCols = in.U8();
    param.numTexRows = in.U8();
    anims[0].numSteps = in.U8();
    anims[1].numSteps = in.U8();
    anims[0].duration = in.F32();
    anims[1].duration = in.F32();
    param.height = in.F32();
    param.up = {0.0f, 1.0f, 0.0f};
    for (RpCrowdAnimation &anim : anims)
        for (RwUInt32 e = 0; e < rpCROWDANIMATIONMAXSTEPS; e++)
            for (RwUInt32 j = 0; j < 4; j++)
                anim.steps[e][j] = param.numTexRows ? (4 * e + j) % param.numTexRows : 0;

    RwTexture *textures[2] = {};
    for (RwTexture *&texture : textures)
        texture = RwTextureCreate(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    RpCrowdAnimation *animPtrs[2] = {&anims[0], &anims[1]};
    param.numTextures = 2;
    param.textures = textures;
    param.numAnims = 2;
    param.anims = animPtrs;

    RpRandomSeed(0x9A319039u);
    param.base = MakeBase(in, options, numVerts, numTris, numMaterials);
    if (param.base && textures[0] && textures[1])
    {
        RpCrowd *crowd = RpCrowdCreate(&param);
        if (crowd)
        {
            Run(in, crowd);
            RpCrowdDestroy(crowd);
            /* The device holds what was bound last (atlas, index and vertex buffers) until
             * something else is bound. */
            RwD3D8SetTexture(nullptr, 0);
            RwD3D8SetIndices(nullptr, 0);
            RwD3D8SetStreamSource(0, nullptr, 0);
        }
    }
    if (param.base)
        DestroyBase(param.base);
    for (RwTexture *texture : textures)
        if (texture)
            RwTextureDestroy(texture);
    _rxD3D8VertexBufferManagerClose();
    _rxD3D8VertexBufferManagerOpen();
    engine.CheckNothingLeft();
    return 0;
}
