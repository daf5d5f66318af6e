// The crowd scene (see crowd_gl_scene.h).
#include "crowd_gl_scene.h"

#include <cstdint>
#include <cstring>

namespace ostelin::test
{

namespace
{

// Builds, draws and takes down one small, fully predictable crowd scene. The stands' geometry and
// a generated atlas are handed to RpCrowdCreate, which makes the crowd drawn over them, so both
// must exist before the crowd and outlive it. CrowdSceneCellColour is the one source of colour:
// the atlas is painted from it and pixel checks can compare against it. A scene is created,
// rendered as often as wanted, then destroyed, and the destroy also copes with a scene whose
// creation stopped halfway.
constexpr RwInt32 kCell = 8;

RwTexture *MakeAtlas()
{
    RwImage *image = RwImageCreate(4 * kCell, 4 * kCell, 32);
    if (!image || !RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    for (RwInt32 y = 0; y < 4 * kCell; y++)
    {
        // The stride counts bytes, so the line offset is added to the byte pointer before the cast
        // to pixels.
        auto *line = reinterpret_cast<RwRGBA *>(RwImageGetPixels(image) + y * RwImageGetStride(image));
        for (RwInt32 x = 0; x < 4 * kCell; x++)
        {
            // Texel (13, 20) falls in column 13 / 8 = 1, row 20 / 8 = 2, and gets 0x20C0E0.
            const RwUInt32 c = CrowdSceneCellColour(x / kCell, y / kCell);
            const bool clear = (y % kCell) < 2;
            line[x] = {static_cast<RwUInt8>(c >> 16), static_cast<RwUInt8>(c >> 8), static_cast<RwUInt8>(c),
                       static_cast<RwUInt8>(clear ? 0 : 255)};
        }
    }
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    // The driver picks the size, depth and format it can hold for this image, so the raster need
    // not have the image's layout.
    RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format);
    RwRaster *raster = RwRasterCreate(width, height, depth, format);
    if (raster)
        RwRasterSetFromImage(raster, image);
    // The raster has its own copy of the pixels by now, so the image goes whether or not the
    // raster was made.
    RwImageDestroy(image);
    if (!raster)
        return nullptr;
    // The texture takes the raster over: destroying the texture frees both.
    RwTexture *texture = RwTextureCreate(raster);
    // Nearest filtering keeps exact cell colours on screen. Blending neighbouring texels would
    // give colours that match no cell.
    RwTextureSetFilterMode(texture, rwFILTERNEAREST);
    RwTextureSetAddressing(texture, rwTEXTUREADDRESSWRAP);
    return texture;
}

RpAtomic *MakeStands()
{
    // Twelve vertices, not eight: neighbouring quads cannot share an edge because u is 4 on one
    // side of it and 0 on the other.
    RpGeometry *g = RpGeometryCreate(12, 6, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT |
                                                rpGEOMETRYMODULATEMATERIALCOLOR);
    if (!g)
        return nullptr;
    for (RwInt32 q = 0; q < 3; q++)
    {
        // Left edges at -3.6, -1.2 and 1.2; the last quad ends at 3.6.
        const RwReal x0 = -3.6f + 2.4f * static_cast<RwReal>(q);
        // Top left, top right, bottom left, bottom right.
        const RwV3d at[4] = {{x0, 1.5f, 8}, {x0 + 2.4f, 1.5f, 8}, {x0, -1.5f, 6}, {x0 + 2.4f, -1.5f, 6}};
        const RwTexCoords uv[4] = {{0, 0}, {4, 0}, {0, 1}, {4, 1}};
        for (RwInt32 k = 0; k < 4; k++)
        {
            g->morphTarget[0].verts[4 * q + k] = at[k];
            g->texCoords[0][4 * q + k] = uv[k];
            g->preLitLum[4 * q + k] = {255, 255, 255, 255};
        }
    }
    /* White prelight for the people; the stands themselves grey through their material. */
    RpMaterial *material = RpMaterialCreate();
    const RwRGBA grey{90, 90, 96, 255};
    RpMaterialSetColor(material, &grey);
    RpTriangle *tris = RpGeometryGetTriangles(g);
    for (RwInt32 q = 0; q < 3; q++)
    {
        // Turns a corner of quad q into a geometry vertex: corner 3 of quad 2 is vertex 11.
        const auto v = [q](RwInt32 k) { return static_cast<RwUInt16>(4 * q + k); };
        RpGeometryTriangleSetVertexIndices(g, &tris[2 * q], v(0), v(2), v(3));
        RpGeometryTriangleSetVertexIndices(g, &tris[2 * q + 1], v(0), v(3), v(1));
        RpGeometryTriangleSetMaterial(g, &tris[2 * q], material);
        RpGeometryTriangleSetMaterial(g, &tris[2 * q + 1], material);
    }
    // The triangles hold their own references to the material, so only the creator's is dropped
    // here.
    RpMaterialDestroy(material);
    RwSphere sphere;
    // The vertices were written straight into the morph target, so its bounding sphere has to be
    // worked out by hand before anything culls by it.
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
    // A new geometry starts out locked. Unlocking builds its meshes from the triangles and
    // materials, so it comes after both are set.
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    // The frame stays at identity, which makes the vertex positions world positions.
    RwFrame *frame = RwFrameCreate();
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, g, 0);
    // The atomic keeps a reference, so the geometry now lives exactly as long as the atomic does.
    RpGeometryDestroy(g);
    return atomic;
}

} // namespace

RwUInt32 CrowdSceneCellColour(RwInt32 column, RwInt32 row)
{
    // The sixteen colours all differ, and none equals the clear colour or the stands' grey, so a
    // pixel names its cell.
    static const RwUInt32 rows[4][4] = {{0xE02020, 0xE08020, 0xE0E020, 0xE020E0},
                                        {0x20E020, 0x20E0A0, 0x80E020, 0x108040},
                                        {0x2040E0, 0x20C0E0, 0x8040E0, 0x102080},
                                        {0xF0F0F0, 0xA0A0A0, 0x606060, 0xF0C0A0}};
    // The masks wrap any index into the table: 4 becomes 0 and -1 becomes 3.
    return rows[row & 3][column & 3];
}

bool CrowdSceneCreate(CrowdScene *scene)
{
    scene->camera = RwCameraCreate();
    scene->frame = RwFrameCreate();
    if (!scene->camera || !scene->frame)
        return false;
    RwCameraSetFrame(scene->camera, scene->frame);
    RwCameraSetRaster(scene->camera, RwRasterCreate(kCrowdSceneWidth, kCrowdSceneHeight, 0, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(scene->camera, RwRasterCreate(kCrowdSceneWidth, kCrowdSceneHeight, 0, rwRASTERTYPEZBUFFER));
    // Twice as wide as high, like the 256 x 128 raster, so pixels are square.
    const RwV2d window{1.0f, 0.5f};
    RwCameraSetViewWindow(scene->camera, &window);
    RwCameraSetNearClipPlane(scene->camera, 0.5f);
    RwCameraSetFarClipPlane(scene->camera, 100.0f);
    // Checked only after both are on the camera, so that the destroy finds whichever one was made.
    if (!RwCameraGetRaster(scene->camera) || !RwCameraGetZRaster(scene->camera))
        return false;
    scene->atlas = MakeAtlas();
    scene->base = MakeStands();
    if (!scene->atlas || !scene->base)
        return false;
    scene->anim.duration = 16.0f;
    scene->anim.numSteps = 16;
    // All four entries of a step get the same row: step 5 shows row 1 throughout.
    for (RwUInt32 e = 0; e < 16; e++)
        for (RwUInt32 j = 0; j < 4; j++)
            scene->anim.steps[e][j] = e % 4;
    RwTexture *textures[1] = {scene->atlas};
    RpCrowdAnimation *anims[1] = {&scene->anim};
    RpCrowdParam param{};
    param.base = scene->base;
    param.densityU = 1;
    param.densityV = 2;
    param.up = {0.0f, 1.0f, 0.0f};
    param.height = 1.2f;
    param.numTextures = 1;
    // Must match the 4 x 4 grid that MakeAtlas paints.
    param.numTexCols = 4;
    param.numTexRows = 4;
    param.textures = textures;
    param.numAnims = 1;
    param.anims = anims;
    scene->crowd = RpCrowdCreate(&param);
    return scene->crowd != nullptr;
}

bool CrowdSceneRender(CrowdScene *scene)
{
    if (!RwCameraBeginUpdate(scene->camera))
        return false;
    RwCameraClear(scene->camera, const_cast<RwRGBA *>(&kCrowdSceneClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    /* The stands' winding is the crowd's conditioning's, whatever side faces the camera. */
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(static_cast<std::intptr_t>(rwCULLMODECULLNONE)));
    // If the stands fail the crowd is skipped, but the update is still closed below.
    const bool drawn = RpAtomicRender(scene->base) != nullptr && RpCrowdRender(scene->crowd) != nullptr;
    RwCameraEndUpdate(scene->camera);
    return drawn;
}

void CrowdSceneDestroy(CrowdScene *scene)
{
    // The crowd was made from the stands and the atlas, so it goes before them.
    if (scene->crowd)
        RpCrowdDestroy(scene->crowd);
    if (scene->base)
    {
        // Destroying an atomic leaves its frame alive, so the frame is fetched, detached and
        // destroyed separately.
        RwFrame *frame = RpAtomicGetFrame(scene->base);
        RpAtomicSetFrame(scene->base, nullptr);
        RwFrameDestroy(frame);
        RpAtomicDestroy(scene->base);
    }
    if (scene->atlas)
        RwTextureDestroy(scene->atlas);
    if (scene->camera)
    {
        // The camera does not free its rasters. They are fetched before being detached, as the
        // camera is the only place that holds them.
        RwRaster *raster = RwCameraGetRaster(scene->camera);
        RwRaster *zRaster = RwCameraGetZRaster(scene->camera);
        RwCameraSetRaster(scene->camera, nullptr);
        RwCameraSetZRaster(scene->camera, nullptr);
        if (raster)
            RwRasterDestroy(raster);
        if (zRaster)
            RwRasterDestroy(zRaster);
        RwCameraSetFrame(scene->camera, nullptr);
        RwCameraDestroy(scene->camera);
    }
    if (scene->frame)
        RwFrameDestroy(scene->frame);
    *scene = CrowdScene{};
}

} // namespace ostelin::test
