// The small court of world_gl_scene.h.
#include "world_gl_scene.h"

#include "bamatlst.h"
#include "scene_camera.h"

namespace ostelin::test
{
namespace
{

// Builds a small lit scene from engine calls, draws frames of it and takes it down again. Build
// makes the camera first, then the floor world, since the camera, clumps and lights are all
// attached to that world. Helpers make materials, geometry, clumps and lights, and record what
// they add in the member lists that Destroy later walks. Ownership runs on reference counts: a
// creator drops its own reference once another object holds one. A failed Build leaves its partial
// state in the members for Destroy.
constexpr RwInt32 kCells = 16;               // floor cells per side
constexpr RwReal kFloorY = -2.0f;
constexpr RwReal kFloorHalfWidth = 8.0f;     // x from -8 to 8
// With a 128-pixel picture the near edge lands at row 64 + 64 * 2 / 1.5, about 149, so the floor
// runs off the bottom; the far edge at z 23.5 lands near row 69.
constexpr RwReal kFloorNear = 1.5f;          // z from 1.5 to 23.5
constexpr RwReal kFloorDepth = 22.0f;

/* A material of the texture (one reference kept by the caller's geometry or world). */
RpMaterial *TexturedMaterial(RwTexture *texture, RwRGBA colour = {255, 255, 255, 255})
{
    RpMaterial *material = RpMaterialCreate();
    if (!material)
        return nullptr;
    RpMaterialSetColor(material, &colour);
    // The material takes its own reference to the texture, so the one held in m_Textures stays
    // separate and is dropped by Destroy.
    RpMaterialSetTexture(material, texture);
    return material;
}

/* A cube of side 2 round its origin with face normals and one coordinate set. */
RpGeometry *Cube(RpMaterial *material)
{
    // 24 vertices, not 8: each corner is repeated for its three faces, because every face needs
    // its own normal and texture coordinates.
    RpGeometry *geometry = RpGeometryCreate(
        24, 12, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTEXTURED | (1u << 16));
    if (!geometry)
        return nullptr;
    const RwV3d normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    RpMorphTarget &target = geometry->morphTarget[0];
    for (int face = 0; face < 6; face++)
    {
        const RwV3d n = normals[face];
        // Two axes across the face.
        const RwV3d a = n.x != 0 ? RwV3d{0, 1, 0} : RwV3d{1, 0, 0};
        // b is n x a, which makes a x b equal n, so the corner order below winds counter-clockwise
        // seen from outside. For n = +x, a is +y and b is +z.
        const RwV3d b{n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x};
        const RwReal corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; c++)
        {
            const int v = face * 4 + c;
            const RwReal s = corners[c][0], t = corners[c][1];
            target.verts[v] = {n.x + s * a.x + t * b.x, n.y + s * a.y + t * b.y, n.z + s * a.z + t * b.z};
            target.normals[v] = n;
            geometry->texCoords[0][v] = {(s + 1) * 0.5f, (t + 1) * 0.5f};
        }
        const auto base = static_cast<RwUInt16>(face * 4);
        RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[face * 2], base, base + 1, base + 2);
        RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[face * 2 + 1], base, base + 2, base + 3);
        RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[face * 2], material);
        RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[face * 2 + 1], material);
    }
    // Unlocking builds the meshes from the triangles and their materials, so both must be set
    // before this.
    return RpGeometryUnlock(geometry);
}

/* A quad of side 2 facing -z, prelit in one colour, neither lit nor textured. */
RpGeometry *PrelitQuad(RpMaterial *material, RwRGBA colour)
{
    RpGeometry *geometry = RpGeometryCreate(4, 2, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT);
    if (!geometry)
        return nullptr;
    const RwV3d corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int v = 0; v < 4; v++)
    {
        geometry->morphTarget[0].verts[v] = corners[v];
        geometry->preLitLum[v] = colour;
    }
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 0, 1, 2);
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[1], 0, 2, 3);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[1], material);
    return RpGeometryUnlock(geometry);
}

} // namespace

// Fills an image with a checker one texel per square, copies it into a raster and wraps that in a
// texture. Texel (0, 0) is light and (1, 0) dark. The image is only a staging copy, freed on
// success and failure alike. The texture owns the raster, and m_Textures keeps the reference that
// the returned pointer relies on.
RwTexture *WorldGLScene::Texture(RwInt32 size, RwUInt8 light, RwUInt8 dark)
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
            const RwUInt8 value = ((x + y) & 1) ? dark : light;
            // Rows are stepped by stride, which need not equal size * 4.
            RwUInt8 *pixel = image->cpPixels + y * image->stride + x * 4;
            pixel[0] = pixel[1] = pixel[2] = value;
            pixel[3] = 255;
        }
    RwRaster *raster = RwRasterCreate(size, size, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture *texture = nullptr;
    if (raster && RwRasterSetFromImage(raster, image))
        texture = RwTextureCreate(raster);
    else if (raster)
        RwRasterDestroy(raster);
    RwImageDestroy(image);
    if (texture)
        m_Textures.push_back(texture);
    return texture;
}

// Writes the floor straight into the world's single root sector instead of importing it. The 17 x
// 17 grid gives 289 vertices and 512 triangles, so indices fit in RwUInt16.
bool WorldGLScene::BuildFloor()
{
    RwBBox box{{50.0f, 50.0f, 50.0f}, {-50.0f, -50.0f, -50.0f}};
    world = RpWorldCreate(&box);
    RwTexture *checker = Texture(8, 200, 120);
    if (!world || !checker)
        return false;
    RpWorldLock(world);
    world->flags = rpWORLDTEXTURED | rpWORLDHASNORMALS | rpWORLDLIGHT;
    world->numTexCoordSets = 1;
    RpMaterial *material = TexturedMaterial(checker);
    if (!material)
        return false;
    // As the first entry this material gets index 0, the one the polygons below name. The list
    // holds its own reference, so the local one can go.
    _rpMaterialListAppendMaterial(&world->matList, material);
    RpMaterialDestroy(material);

    auto *sector = reinterpret_cast<RpWorldSector *>(world->rootSector);
    constexpr RwInt32 side = kCells + 1;
    sector->numVertices = side * side;
    sector->numPolygons = 2 * kCells * kCells;
    // The arrays come from RwMalloc because the sector takes them over and they are released with
    // the world.
    sector->vertices = static_cast<RwV3d *>(RwMalloc(side * side * sizeof(RwV3d)));
    sector->normals = static_cast<RpVertexNormal *>(RwMalloc(side * side * sizeof(RpVertexNormal)));
    sector->texCoords[0] = static_cast<RwTexCoords *>(RwMalloc(side * side * sizeof(RwTexCoords)));
    sector->polygons = static_cast<RpPolygon *>(RwMalloc(2 * kCells * kCells * sizeof(RpPolygon)));
    if (!sector->vertices || !sector->normals || !sector->texCoords[0] || !sector->polygons)
        return false;
    for (RwInt32 j = 0; j < side; j++)
        for (RwInt32 i = 0; i < side; i++)
        {
            const RwInt32 v = j * side + i;
            const RwReal u = static_cast<RwReal>(i) / kCells, w = static_cast<RwReal>(j) / kCells;
            sector->vertices[v] = {-kFloorHalfWidth + 2 * kFloorHalfWidth * u, kFloorY, kFloorNear + kFloorDepth * w};
            // Normals are packed in signed bytes, 127 standing for 1.0: straight up.
            sector->normals[v] = {0, 127, 0, 0};
            sector->texCoords[0][v] = {u, w};
        }
    RpPolygon *polygon = sector->polygons;
    for (RwInt32 j = 0; j < kCells; j++)
        for (RwInt32 i = 0; i < kCells; i++)
        {
            // Both triangles wind counter-clockwise seen from above, matching the upward normal.
            // Cell (0, 0) gives (0, 17, 1) and (1, 17, 18).
            const auto v = static_cast<RwUInt16>(j * side + i);
            *polygon++ = {0, {v, static_cast<RwUInt16>(v + side), static_cast<RwUInt16>(v + 1)}};
            *polygon++ = {0, {static_cast<RwUInt16>(v + 1), static_cast<RwUInt16>(v + side),
                              static_cast<RwUInt16>(v + side + 1)}};
        }
    return RpWorldUnlock(world) != nullptr;
}

// Takes over the caller's geometry reference on success and failure. A null geometry is accepted
// and gives null, so a failed Cube or PrelitQuad can be passed straight in.
RpClump *WorldGLScene::AddClump(RpGeometry *geometry, RwReal turn, RwV3d position)
{
    RpClump *clump = RpClumpCreate();
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    if (!clump || !atomic || !frame || !geometry)
    {
        if (clump)
            RpClumpDestroy(clump);
        if (atomic)
            RpAtomicDestroy(atomic);
        if (frame)
            RwFrameDestroy(frame);
        if (geometry)
            RpGeometryDestroy(geometry);
        return nullptr;
    }
    const RwV3d yAxis{0.0f, 1.0f, 0.0f};
    // Replace sets the rotation first, then the translation is added after it, so the object turns
    // about its own origin. In the opposite order the replace would wipe out the position.
    RwFrameRotate(frame, &yAxis, turn, rwCOMBINEREPLACE);
    RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);
    RpClumpSetFrame(clump, frame);
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic now holds its own reference; this drops the creator's.
    RpGeometryDestroy(geometry);
    RpClumpAddAtomic(clump, atomic);
    clumps.push_back(clump);
    RpWorldAddClump(world, clump);
    return clump;
}

// Each light gets a frame of its own, which Destroy must free separately. The turn matters for a
// directional light, the position and radius for a point light.
RpLight *WorldGLScene::AddLight(RwInt32 type, RwRGBAReal colour, RwV3d position, RwReal turn, RwReal radius)
{
    RpLight *light = RpLightCreate(type);
    RwFrame *frame = RwFrameCreate();
    if (!light || !frame)
    {
        if (light)
            RpLightDestroy(light);
        if (frame)
            RwFrameDestroy(frame);
        return nullptr;
    }
    const RwV3d yAxis{0.0f, 1.0f, 0.0f};
    RwFrameRotate(frame, &yAxis, turn, rwCOMBINEREPLACE);
    RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);
    RpLightSetFrame(light, frame);
    RpLightSetColor(light, &colour);
    RpLightSetRadius(light, radius);
    lights.push_back(light);
    RpWorldAddLight(world, light);
    return light;
}

// The || chain fixes the order: the world must exist before the camera joins it.
bool WorldGLScene::Build(RwInt32 width, RwInt32 height)
{
    if (!SceneCameraCreate(&camera, &m_CameraFrame, width, height, {1.0f, 1.0f}) || !BuildFloor() ||
        !RpWorldAddCamera(world, camera))
        return false;

    RwTexture *crate = Texture(4, 255, 230);
    RpMaterial *cubeMaterial = crate ? TexturedMaterial(crate) : nullptr;
    RpMaterial *quadMaterial = RpMaterialCreate();
    if (!cubeMaterial || !quadMaterial)
        return false;
    // The cube's centre at y -1 puts its base on the floor at -2. Turned 45 degrees, its +x face
    // has normal (0.71, 0, -0.71), visible to the camera and lit by about 0.25 + 0.8 * 0.71 =
    // 0.82, while the other visible side gets the ambient 0.25.
    const bool made = AddClump(Cube(cubeMaterial), 45.0f, {0.0f, -1.0f, 10.0f}) &&
                      AddClump(PrelitQuad(quadMaterial, kPrelit), 0.0f, {4.0f, 3.0f, 10.0f});
    RpMaterialDestroy(cubeMaterial);
    RpMaterialDestroy(quadMaterial);
    return made && AddLight(rpLIGHTTYPEAMBIENT, {0.25f, 0.25f, 0.25f, 1.0f}, {0, 0, 0}, 0.0f, 0.0f) &&
           AddLight(rpLIGHTTYPEDIRECTIONAL, {0.8f, 0.8f, 0.8f, 1.0f}, {0, 0, 0}, -90.0f, 0.0f) &&
           AddLight(rpLIGHTTYPEPOINT, {1.0f, 1.0f, 0.6f, 1.0f}, {-4.0f, -1.0f, 16.0f}, 0.0f, 6.0f);
}

bool WorldGLScene::Render()
{
    RwRGBA clear = kClear;
    if (!RwCameraBeginUpdate(camera))
        return false;
    RwCameraClear(camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    // With culling off, no triangle is dropped for its winding.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(rwCULLMODECULLNONE));
    const bool drawn = RpWorldRender(world) != nullptr;
    // Runs even when the world render failed, so a begun update is closed before the result is
    // returned.
    RwCameraEndUpdate(camera);
    return drawn;
}

// Things leave the world before they are destroyed, and the world goes after them. Emptied lists
// and a null world let the destructor call this again after an explicit call.
void WorldGLScene::Destroy()
{
    for (RpClump *clump : clumps)
    {
        if (world)
            RpWorldRemoveClump(world, clump);
        RpClumpDestroy(clump);
    }
    clumps.clear();
    for (RpLight *light : lights)
    {
        if (world)
            RpWorldRemoveLight(world, light);
        // Destroying a light does not free its frame, so the frame is fetched, detached and
        // destroyed here. A clump takes its frame and atomic with it.
        RwFrame *frame = RpLightGetFrame(light);
        RpLightSetFrame(light, nullptr);
        RwFrameDestroy(frame);
        RpLightDestroy(light);
    }
    lights.clear();
    if (camera && world)
        RpWorldRemoveCamera(world, camera);
    SceneCameraDestroy(&camera, &m_CameraFrame);
    if (world)
        RpWorldDestroy(world);
    world = nullptr;
    // The floor's and clumps' materials have let go of their references by now, so these are the
    // last ones held by the scene.
    for (RwTexture *texture : m_Textures)
        RwTextureDestroy(texture);
    m_Textures.clear();
}

} // namespace ostelin::test
