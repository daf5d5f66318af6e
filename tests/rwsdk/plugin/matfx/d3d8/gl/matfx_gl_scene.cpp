// The effect cells of matfx_gl_scene.h.
#include "matfx_gl_scene.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>

#include "d3d8raster.h"
#include "matfxd3d8.h"
#include "scene_camera.h"

namespace ostelin::test
{

namespace
{

// Sets up textures, lights and a camera, adds atomics that differ in their material effect, and
// draws them. Build has to run first, because the Add methods put its textures, UV matrix and
// light frames into new materials. AddAtomic then records each atomic and its frame for Destroy.
// Render draws the atomics it is handed inside one camera update. The file-wide list g_NoShaders
// carries from AddCell to Render which atomics go without pixel shaders, and Destroy empties it.
constexpr RwReal kDepth = 10.0f;
// The spheres use these flags too. Two sets of texture coordinates are asked for, and both shapes
// fill them with the same values.
constexpr RwUInt32 kQuadFlags = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED2;

// The cell's value is the index, so the names must stand in the order of the enumeration. The
// assertion below compares only the counts and would not notice two names swapped.
const char *const kNames[] = {"base only",      "sphere-map environment", "cube-map environment",
                              "bump (fixed)",   "bump (shader)",          "bump + environment",
                              "dual multiply",  "dual blend by alpha",    "dual add",
                              "dual double multiply", "UV transform"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(MatFXCell::Count), "one name per cell");

/* Atomics drawn with the pixel shaders withheld (the fixed-function forms). */
std::vector<RpAtomic *> g_NoShaders;

// Calls the function for each pixel of a 32-bit image and converts that image to the raster format
// asked for. Returns null when a step fails; otherwise the caller owns the texture, and the
// texture owns its raster.
RwTexture *TextureOf(RwInt32 size, RwInt32 format, const std::function<RwRGBA(RwInt32, RwInt32)> &pixel)
{
    RwImage *image = RwImageCreate(size, size, 32);
    if (!image || !RwImageAllocatePixels(image))
    {
        if (image)
            RwImageDestroy(image);
        return nullptr;
    }
    for (RwInt32 y = 0; y < size; y++)
        for (RwInt32 x = 0; x < size; x++)
        {
            const RwRGBA c = pixel(x, y);
            // Rows are found through the stride, which may be larger than four bytes times the
            // width.
            std::memcpy(image->cpPixels + y * image->stride + x * 4, &c, 4);
        }
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    const RwInt32 depth = pixelFormat == rwRASTERFORMAT565 ? 16 : 32;
    RwRaster *raster = RwRasterCreate(size, size, depth, rwRASTERTYPETEXTURE | format);
    RwTexture *texture = nullptr;
    // A raster that could not be filled has no texture to own it and is destroyed here.
    if (raster && RwRasterSetFromImage(raster, image))
        texture = RwTextureCreate(raster);
    else if (raster)
        RwRasterDestroy(raster);
    // The raster has its own converted pixels, so the image is released on success and failure
    // alike.
    RwImageDestroy(image);
    if (texture)
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    return texture;
}

/* Six faces of one colour each. */
RwTexture *CubeTexture()
{
    // Only the raster's header is made here; the cube call below supplies the storage for its six
    // faces.
    RwRaster *raster = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERDONTALLOCATE);
    if (!raster)
        return nullptr;
    if (!_rwD3D8CubeRasterCreate(raster, D3DFMT_A8R8G8B8, 1))
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    const RwUInt32 faces[6] = {0xFFC04040, 0xFF40C040, 0xFF4040C0, 0xFFC0C040, 0xFF40C0C0, 0xFFC040C0};
    for (RwInt32 face = 0; face < 6; face++)
    {
        // The selected face decides which pixels the next lock reaches, so it has to be chosen
        // before each lock.
        _rwD3D8CubeRasterSelectFace(raster, face);
        RwUInt8 *pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        if (!pixels)
            continue;
        for (RwInt32 y = 0; y < 8; y++)
            for (RwInt32 x = 0; x < 8; x++)
                std::memcpy(pixels + y * raster->stride + x * 4, &faces[face], 4);
        RwRasterUnlock(raster);
    }
    // Leaves the first face selected instead of the last one filled.
    _rwD3D8CubeRasterSelectFace(raster, 0);
    return RwTextureCreate(raster);
}

RpGeometry *Quad(RpMaterial *material)
{
    RpGeometry *geometry = RpGeometryCreate(4, 2, kQuadFlags);
    if (!geometry)
        return nullptr;
    // The quad spans -1 to 1, so scaling its frame by halfSize gives that half width. The texture
    // coordinates run against the axes: corner (-1, -1) has (1, 1) and corner (1, 1) has (0, 0).
    const RwV3d corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const RwTexCoords uvs[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int v = 0; v < 4; v++)
    {
        geometry->morphTarget[0].verts[v] = corners[v];
        geometry->morphTarget[0].normals[v] = {0, 0, -1};
        geometry->preLitLum[v] = {255, 255, 255, 255};
        geometry->texCoords[0][v] = uvs[v];
        geometry->texCoords[1][v] = uvs[v];
    }
    // The two triangles share the diagonal between corners 0 and 2.
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 0, 1, 2);
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[1], 0, 2, 3);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[1], material);
    // A new geometry is locked. Unlocking builds the meshes from the triangles and their
    // materials, so it has to follow all of the calls above.
    return RpGeometryUnlock(geometry);
}

RpGeometry *Sphere(RpMaterial *material)
{
    constexpr RwInt32 stacks = 12, slices = 16;
    // There is one more column than slices: the last lies on the first but has its own u, so the
    // texture does not run backwards across the seam. This gives 13 * 17 = 221 vertices and 384
    // triangles.
    constexpr RwInt32 numVertices = (stacks + 1) * (slices + 1);
    RpGeometry *geometry = RpGeometryCreate(numVertices, 2 * stacks * slices, kQuadFlags);
    if (!geometry)
        return nullptr;
    const RwReal pi = 3.14159265f;
    for (RwInt32 i = 0; i <= stacks; i++)
        for (RwInt32 j = 0; j <= slices; j++)
        {
            const RwInt32 v = i * (slices + 1) + j;
            const RwReal theta = pi * static_cast<RwReal>(i) / stacks;
            const RwReal phi = 2 * pi * static_cast<RwReal>(j) / slices;
            // The radius is 1, so the same vector serves as position and normal. Row 0 is the pole
            // at y = 1 and the last row the one at y = -1.
            const RwV3d n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            geometry->morphTarget[0].verts[v] = n;
            geometry->morphTarget[0].normals[v] = n;
            geometry->preLitLum[v] = {255, 255, 255, 255};
            const RwTexCoords uv = {static_cast<RwReal>(j) / slices * 2, static_cast<RwReal>(i) / stacks};
            geometry->texCoords[0][v] = uv;
            geometry->texCoords[1][v] = uv;
        }
    RpTriangle *t = geometry->triangles;
    for (RwInt32 i = 0; i < stacks; i++)
        for (RwInt32 j = 0; j < slices; j++)
        {
            // Vertex b lies one row below a. With i = 1 and j = 2, a is 19 and b is 36, giving the
            // triangles 19, 36, 20 and 20, 36, 37. At the poles one triangle of each pair has no
            // area.
            const auto a = static_cast<RwUInt16>(i * (slices + 1) + j);
            const auto b = static_cast<RwUInt16>(a + slices + 1);
            RpGeometryTriangleSetVertexIndices(geometry, t, a, b, static_cast<RwUInt16>(a + 1));
            RpGeometryTriangleSetMaterial(geometry, t++, material);
            RpGeometryTriangleSetVertexIndices(geometry, t, static_cast<RwUInt16>(a + 1), b,
                                               static_cast<RwUInt16>(b + 1));
            RpGeometryTriangleSetMaterial(geometry, t++, material);
        }
    return RpGeometryUnlock(geometry);
}

// Hangs a directional light on a new frame turned about y. The light goes into the list, while the
// frame is returned for the caller to keep and to destroy.
RwFrame *LightFrame(RwReal degrees, std::vector<RpLight *> &lights)
{
    RwFrame *frame = RwFrameCreate();
    RpLight *light = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
    if (!frame || !light)
        return frame;
    const RwV3d yAxis = {0, 1, 0};
    RwFrameRotate(frame, &yAxis, degrees, rwCOMBINEREPLACE);
    RpLightSetFrame(light, frame);
    lights.push_back(light);
    return frame;
}

} // namespace

// The value is used as an index without a check, so the cell must be a real one and not Count.
const char *MatFXCellName(MatFXCell cell) { return kNames[static_cast<int>(cell)]; }

// Notes the texture for Destroy and hands it back. A null passes through unrecorded, so that Build
// can test its members at the end.
RwTexture *MatFXGLScene::Keep(RwTexture *texture)
{
    if (texture)
        m_Textures.push_back(texture);
    return texture;
}

bool MatFXGLScene::Build(RwInt32 width, RwInt32 height)
{
    if (!SceneCameraCreate(&camera, &m_CameraFrame, width, height, {1.0f, 1.0f}))
        return false;

    m_Base = Keep(TextureOf(8, rwRASTERFORMAT565, [](RwInt32 x, RwInt32 y) {
        const RwUInt8 v = ((x + y) & 1) ? 112 : 144;
        return RwRGBA{v, v, v, 255};
    }));
    m_Env = Keep(TextureOf(16, rwRASTERFORMAT565, [](RwInt32 x, RwInt32 y) {
        // The largest values are 40 + 12 * 15 = 220 and 80 + 8 * 15 = 200, so neither channel
        // overflows its byte.
        return RwRGBA{static_cast<RwUInt8>(40 + 12 * y), static_cast<RwUInt8>(80 + 8 * x), 200, 255};
    }));
    m_EnvAlpha = Keep(TextureOf(16, rwRASTERFORMAT8888, [](RwInt32 x, RwInt32 y) {
        return RwRGBA{static_cast<RwUInt8>(40 + 12 * y), static_cast<RwUInt8>(80 + 8 * x), 200, 255};
    }));
    m_FlatEnv = Keep(TextureOf(4, rwRASTERFORMAT565, [](RwInt32, RwInt32) { return kFlatEnv; }));
    m_FlatEnvAlpha = Keep(TextureOf(4, rwRASTERFORMAT8888, [](RwInt32, RwInt32) { return kFlatEnv; }));
    m_Cube = Keep(CubeTexture());
    m_Bump = Keep(TextureOf(16, rwRASTERFORMAT565, [](RwInt32 x, RwInt32 y) {
        // A raised block of 6 by 6 texels in the middle of a flat field, so the height changes
        // only along its edges.
        const bool inside = x >= 5 && x < 11 && y >= 5 && y < 11;
        const RwUInt8 v = inside ? 255 : 0;
        return RwRGBA{v, v, v, 255};
    }));
    m_Dual = Keep(TextureOf(8, rwRASTERFORMAT565, [](RwInt32 x, RwInt32) {
        return (x / 2) % 2 ? RwRGBA{255, 200, 120, 255} : RwRGBA{120, 160, 255, 255};
    }));
    m_DualAlpha = Keep(TextureOf(8, rwRASTERFORMAT8888, [](RwInt32 x, RwInt32) {
        // Alpha climbs from 0 to 7 * 32 = 224 across the texture, so the blend by alpha shows a
        // ramp.
        return RwRGBA{255, 220, 80, static_cast<RwUInt8>(x * 32)};
    }));
    RwMatrixSetIdentity(&m_UV);
    // Doubles the coordinates and then shifts them: (0.5, 0.5) becomes (1.25, 1.5).
    m_UV.right = {2, 0, 0};
    m_UV.up = {0, 2, 0};
    m_UV.pos = {0.25f, 0.5f, 0};
    // The fields were written by hand after the identity was set, so the matrix has to be told
    // that it is no longer one.
    RwMatrixUpdate(&m_UV);
    m_LightLeft = LightFrame(90.0f, m_Lights);
    m_LightRight = LightFrame(-90.0f, m_Lights);
    // A missing m_Cube, m_DualAlpha or m_FlatEnvAlpha does not fail the build. The methods that
    // use these test them and return null for that atomic.
    return m_Base && m_Env && m_FlatEnv && m_Bump && m_Dual && m_LightLeft && m_LightRight;
}

void MatFXGLScene::Destroy()
{
    // The list holds bare pointers to atomics that are about to go. A stale entry could match a
    // later atomic at the same address.
    g_NoShaders.clear();
    for (RpAtomic *atomic : m_Atomics)
        RpAtomicDestroy(atomic);
    for (RwFrame *frame : m_Frames)
        RwFrameDestroy(frame);
    for (RpLight *light : m_Lights)
    {
        // The light is taken off its frame first, because the frame is destroyed separately below.
        RpLightSetFrame(light, nullptr);
        RpLightDestroy(light);
    }
    for (RwFrame *frame : {m_LightLeft, m_LightRight})
        if (frame)
            RwFrameDestroy(frame);
    m_LightLeft = m_LightRight = nullptr;
    for (RwTexture *texture : m_Textures)
        RwTextureDestroy(texture);
    m_Atomics.clear();
    m_Frames.clear();
    m_Lights.clear();
    m_Textures.clear();
    SceneCameraDestroy(&camera, &m_CameraFrame);
}

// Takes over the geometry whether it succeeds or fails, and accepts null, so callers can pass the
// result of Quad or Sphere unchecked.
RpAtomic *MatFXGLScene::AddAtomic(RpGeometry *geometry, RwReal x, RwReal y)
{
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    if (!atomic || !frame || !geometry)
    {
        if (atomic)
            RpAtomicDestroy(atomic);
        if (frame)
            RwFrameDestroy(frame);
        if (geometry)
            RpGeometryDestroy(geometry);
        return nullptr;
    }
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic holds its own reference, so this drops the creator's, and the geometry then goes
    // with the atomic.
    RpGeometryDestroy(geometry);
    m_Atomics.push_back(atomic);
    m_Frames.push_back(frame);
    const RwV3d position = {x, y, kDepth};
    RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);
    // Both objects are already in the member lists, so Destroy releases them whatever this call
    // returns.
    return RpMatFXAtomicEnableEffects(atomic);
}

RpAtomic *MatFXGLScene::AddCell(MatFXCell cell, RwReal x, RwReal y, RwReal halfSize, bool sphere)
{
    RpMaterial *material = RpMaterialCreate();
    if (!material)
        return nullptr;
    RpMaterialSetTexture(material, m_Base);
    // The cases join their calls with &&, so the first failure skips the rest and no atomic is
    // made. The effect type is set before its parameters, since the setup calls fill in the data
    // of that effect.
    bool ready = true;
    switch (cell)
    {
    case MatFXCell::BaseOnly: break;
    case MatFXCell::SphereEnvMap:
    case MatFXCell::CubeEnvMap:
        ready = m_Env && (cell != MatFXCell::CubeEnvMap || m_Cube) &&
                RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP) &&
                RpMatFXMaterialSetupEnvMap(material, cell == MatFXCell::CubeEnvMap ? m_Cube : m_Env, nullptr,
                                           FALSE, 0.5f);
        break;
    // Both cells get the same material; they differ only in the g_NoShaders entry made further
    // down.
    case MatFXCell::BumpFixed:
    case MatFXCell::BumpShader:
        ready = RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPMAP) &&
                RpMatFXMaterialSetupBumpMap(material, m_Bump, m_LightLeft, 2.0f);
        break;
    case MatFXCell::BumpEnvMap:
        ready = RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPENVMAP) &&
                RpMatFXMaterialSetupBumpMap(material, m_Bump, m_LightLeft, 2.0f) &&
                RpMatFXMaterialSetupEnvMap(material, m_Env, nullptr, FALSE, 0.5f);
        break;
    case MatFXCell::DualMultiply:
    case MatFXCell::DualAdd:
    case MatFXCell::DualDoubleMultiply:
    case MatFXCell::DualBlendAlpha: {
        // Source and destination factors. For a dual texel s over a base d they give s * d, s + d,
        // 2 * s * d and a mix by the alpha of s: with s = 0.5 and d = 0.6 the first three are 0.3,
        // 1.1 cut to 1, and 0.6.
        static const RwBlendFunction pairs[4][2] = {{rwBLENDDESTCOLOR, rwBLENDZERO},
                                                    {rwBLENDONE, rwBLENDONE},
                                                    {rwBLENDDESTCOLOR, rwBLENDSRCCOLOR},
                                                    {rwBLENDSRCALPHA, rwBLENDINVSRCALPHA}};
        const int p = cell == MatFXCell::DualMultiply ? 0 : cell == MatFXCell::DualAdd ? 1
                      : cell == MatFXCell::DualDoubleMultiply ? 2 : 3;
        // Only the blend by alpha needs a texture whose alpha varies.
        RwTexture *dual = p == 3 ? m_DualAlpha : m_Dual;
        ready = dual && RpMatFXMaterialSetEffects(material, rpMATFXEFFECTDUAL) &&
                RpMatFXMaterialSetupDualTexture(material, dual, pairs[p][0], pairs[p][1]);
        break;
    }
    case MatFXCell::UVTransform:
        ready = RpMatFXMaterialSetEffects(material, rpMATFXEFFECTUVTRANSFORM) &&
                RpMatFXMaterialSetUVTransformMatrices(material, &m_UV, nullptr);
        break;
    default: ready = false; break;
    }
    RpAtomic *atomic = nullptr;
    if (ready)
    {
        atomic = AddAtomic(sphere ? Sphere(material) : Quad(material), x, y);
        if (atomic)
        {
            const RwV3d scale = {halfSize, halfSize, halfSize};
            // The scale goes before the translation already in the frame, so the position stays: a
            // cell at x = 3 remains there at depth 10. Applied afterwards, a scale of 0.5 would
            // move it to 1.5 and depth 5.
            RwFrameScale(RpAtomicGetFrame(atomic), &scale, rwCOMBINEPRECONCAT);
            if (cell == MatFXCell::BumpFixed)
                g_NoShaders.push_back(atomic);
        }
    }
    // The triangles hold their own references, so this drops only the creator's. If no atomic was
    // made, the material ends here.
    RpMaterialDestroy(material);
    return atomic;
}

// Without the base texture the flat map is laid over the plain material. The quad is centred on
// the view axis, since x and y are 0.
RpAtomic *MatFXGLScene::AddFlatEnvQuad(RwReal coef, RwReal halfSize, bool alpha, bool withBase)
{
    RpMaterial *material = RpMaterialCreate();
    if (withBase)
        RpMaterialSetTexture(material, m_Base);
    RwTexture *env = alpha ? m_FlatEnvAlpha : m_FlatEnv;
    RpAtomic *atomic = nullptr;
    if (env && RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP) &&
        RpMatFXMaterialSetupEnvMap(material, env, nullptr, FALSE, coef))
    {
        atomic = AddAtomic(Quad(material), 0, 0);
        const RwV3d scale = {halfSize, halfSize, halfSize};
        if (atomic)
            RwFrameScale(RpAtomicGetFrame(atomic), &scale, rwCOMBINEPRECONCAT);
    }
    RpMaterialDestroy(material);
    return atomic;
}

RpAtomic *MatFXGLScene::AddBumpQuad(bool lightFromLeft, RwReal halfSize)
{
    RpMaterial *material = RpMaterialCreate();
    RpMaterialSetTexture(material, m_Base);
    RpAtomic *atomic = nullptr;
    // The height map and the factor are the same for both directions; only the light's frame
    // differs, so a change in the picture comes from the light.
    if (RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPMAP) &&
        RpMatFXMaterialSetupBumpMap(material, m_Bump, lightFromLeft ? m_LightLeft : m_LightRight, 2.0f))
    {
        atomic = AddAtomic(Quad(material), 0, 0);
        const RwV3d scale = {halfSize, halfSize, halfSize};
        if (atomic)
            RwFrameScale(RpAtomicGetFrame(atomic), &scale, rwCOMBINEPRECONCAT);
    }
    RpMaterialDestroy(material);
    return atomic;
}

bool MatFXGLScene::Render(const std::vector<RpAtomic *> &atomics)
{
    RwRGBA clear = kClear;
    if (!RwCameraBeginUpdate(camera))
        return false;
    RwCameraClear(camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    // With culling off, the winding of the triangles does not decide whether they are seen.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(rwCULLMODECULLNONE));
    bool drawn = true;
    for (RpAtomic *atomic : atomics)
    {
        RwUInt32 saved[rpMATFXNUMSHADERS];
        // The handles belong to the whole module, so they are saved before each atomic and put
        // back right after it. Otherwise one withheld atomic would take the shaders from those
        // drawn later.
        std::memcpy(saved, _rpMatFXD3D8Module.shaders, sizeof(saved));
        const bool withhold = std::find(g_NoShaders.begin(), g_NoShaders.end(), atomic) != g_NoShaders.end();
        if (withhold)
            std::memset(_rpMatFXD3D8Module.shaders, 0, sizeof(saved));
        // The render call stands first in the condition, so the remaining atomics are still drawn
        // after one has failed, and the loop always reaches the end of the camera update.
        drawn = RpAtomicRender(atomic) != nullptr && drawn;
        std::memcpy(_rpMatFXD3D8Module.shaders, saved, sizeof(saved));
    }
    RwCameraEndUpdate(camera);
    return drawn;
}

} // namespace ostelin::test
