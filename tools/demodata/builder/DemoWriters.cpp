// Demo meshes and pictures, written through the engine's writers (PNG files
// through libpng with settings of their own, below). The world
// is assembled the way the stream reader leaves one, but as separate blocks
// (the layout RpWorldCreate makes): plane and world sectors from RwMalloc,
// sectors constructed through the sector registry, so RpWorldDestroy frees
// the whole tree.
#include "DemoWriters.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "rpworld.h"
#include "rtbmp.h"

namespace {

// Turns demo meshes into clump and world files, and pictures into PNG or BMP files. DemoWriteClump
// makes one atomic per mesh through NewGeometry; DemoWriteWorld splits its mesh and has BuildTree
// and NewSector turn the nodes into engine sectors. Both build the whole engine object before
// WriteToFile opens the file, and destroy it afterwards. Fail stores a message when the caller
// gave an error pointer, and returns false so that a caller can report and fail in one statement.
bool Fail(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
    return false;
}

// A material of the demo material: colour, and a texture by name only (the
// files carry names; the game reads the pictures when it loads them).
RpMaterial *NewMaterial(const CDemoMaterial &source)
{
    RpMaterial *material = RpMaterialCreate();
    if (!material)
        return nullptr;
    RpMaterialSetColor(material, &source.m_Colour);
    if (!source.m_Texture.empty()) {
        RwTexture *texture = RwTextureCreate(nullptr);
        if (!texture) {
            RpMaterialDestroy(material);
            return nullptr;
        }
        RwTextureSetName(texture, source.m_Texture.c_str());
        if (!source.m_Mask.empty())
            RwTextureSetMaskName(texture, source.m_Mask.c_str());
        RwTextureSetFilterMode(texture, source.m_MipMapped ? rwFILTERLINEARMIPLINEAR : rwFILTERLINEAR);
        RpMaterialSetTexture(material, texture);
        // The material holds its own reference by now, so this gives up only the one from the
        // creation.
        RwTextureDestroy(texture);
    }
    return material;
}

// The callback is a plain function pointer, so only lambdas without captures fit; the object
// travels beside it as a void pointer.
bool WriteToFile(const std::string &path, std::string *error, const char *what,
                 bool (*write)(const void *object, RwStream *stream), const void *object)
{
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
    if (!stream)
        return Fail(error, "cannot open " + path + " for writing");
    const bool written = write(object, stream);
    // The stream is closed even after a failed write, and the close counts too, since buffered
    // data may reach the disk only then.
    const bool closed = RwStreamClose(stream, nullptr) == TRUE;
    if (!written || !closed)
        return Fail(error, std::string("writing the ") + what + " " + path + " failed");
    return true;
}

// Fills a new geometry in dependent steps: materials, vertices, triangles that point to those
// materials, then bounds and unlock. The caller owns the reference it gets back and must release
// it with RpGeometryDestroy.
RpGeometry *NewGeometry(const CDemoMesh &unsorted)
{
    const CDemoMesh mesh = unsorted.SortedByMaterial();
    // One textured material is enough to give the whole geometry texture coordinates. With none,
    // the format omits them, and the vertex loop must not touch texCoords[0].
    bool textured = false;
    for (const CDemoMaterial &m : mesh.m_Materials)
        textured = textured || !m.m_Texture.empty();
    const RwUInt32 format = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYLIGHT |
                            rpGEOMETRYMODULATEMATERIALCOLOR | (textured ? (RwUInt32)rpGEOMETRYTEXTURED : 0u);
    RpGeometry *geometry =
        RpGeometryCreate((RwInt32)mesh.m_Vertices.size(), (RwInt32)mesh.m_Triangles.size(), format);
    if (!geometry)
        return nullptr;
    std::vector<RpMaterial *> materials;
    bool ok = true;
    for (const CDemoMaterial &source : mesh.m_Materials) {
        RpMaterial *material = NewMaterial(source);
        // The list takes its own reference, so the pointers kept in materials stay usable after
        // the RpMaterialDestroy below. Keeping the source order makes m_Material the right index.
        // After a failure nothing more is appended, but each new material is still released.
        ok = ok && material && _rpMaterialListAppendMaterial(&geometry->matList, material) >= 0;
        materials.push_back(material);
        if (material)
            RpMaterialDestroy(material);
    }
    RpMorphTarget *target = &geometry->morphTarget[0];
    for (size_t i = 0; ok && i < mesh.m_Vertices.size(); i++) {
        const CDemoVertex &v = mesh.m_Vertices[i];
        target->verts[i] = v.m_Pos;
        target->normals[i] = v.m_Normal;
        geometry->preLitLum[i] = v.m_Colour;
        if (textured)
            geometry->texCoords[0][i] = v.m_Uv;
    }
    for (size_t t = 0; ok && t < mesh.m_Triangles.size(); t++) {
        const CDemoTriangle &tri = mesh.m_Triangles[t];
        RpTriangle *triangle = &geometry->triangles[t];
        ok = RpGeometryTriangleSetVertexIndices(geometry, triangle, tri.m_V[0], tri.m_V[1], tri.m_V[2]) &&
             RpGeometryTriangleSetMaterial(geometry, triangle, materials[tri.m_Material]);
    }
    RwSphere sphere;
    // The sphere is computed from the positions written above, and the unlock comes last because
    // it builds the mesh from the finished triangles.
    ok = ok && RpMorphTargetCalcBoundingSphere(target, &sphere) && RpMorphTargetSetBoundingSphere(target, &sphere) &&
         RpGeometryUnlock(geometry);
    if (!ok) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

// --- Worlds ---

RpWorldSector *NewSector(const CDemoMesh &mesh, const std::vector<uint32_t> &unsorted, std::string *error)
{
    // The triangles in material order and the vertices shared only within a
    // material (where they are equal in every part): each material's mesh
    // then draws from one run of vertices of its own.
    std::vector<uint32_t> tris = unsorted;
    std::stable_sort(tris.begin(), tris.end(), [&mesh](uint32_t l, uint32_t r) {
        return mesh.m_Triangles[l].m_Material < mesh.m_Triangles[r].m_Material;
    });
    // Keys are the raw bytes of a vertex followed by its material, so vertices merge only when
    // position, normal, uv, colour and material all match bit for bit. Two quads of one material
    // with identical vertices along a common edge go from 8 vertices to 6.
    std::map<std::string, uint16_t> index;
    std::vector<const CDemoVertex *> vertices;
    std::vector<RpPolygon> polygons;
    for (uint32_t t : tris) {
        const CDemoTriangle &tri = mesh.m_Triangles[t];
        RpPolygon polygon{tri.m_Material, {0, 0, 0}};
        for (int k = 0; k < 3; k++) {
            const CDemoVertex &v = mesh.m_Vertices[tri.m_V[k]];
            std::string key(sizeof(v) + sizeof(tri.m_Material), '\0');
            std::memcpy(key.data(), &v, sizeof(v));
            std::memcpy(key.data() + sizeof(v), &tri.m_Material, sizeof(tri.m_Material));
            auto found = index.find(key);
            if (found == index.end()) {
                // Checked before the index is narrowed to 16 bits: the largest index is 65534, and
                // a count of 65535 still fits numVertices. No engine memory has been taken yet, so
                // a plain return is enough.
                if (vertices.size() >= 0xFFFF) {
                    Fail(error, "a world sector would hold more than 65535 vertices");
                    return nullptr;
                }
                found = index.emplace(key, (uint16_t)vertices.size()).first;
                vertices.push_back(&v);
            }
            polygon.vertIndex[k] = found->second;
        }
        polygons.push_back(polygon);
    }
    // The registry's size covers the plug-in data behind the struct, so sizeof(RpWorldSector)
    // would be too small once a plug-in has attached some.
    auto *sector = static_cast<RpWorldSector *>(RwMalloc((size_t)sectorTKList.sizeOfStruct));
    if (!sector) {
        Fail(error, "out of memory for a world sector");
        return nullptr;
    }
    std::memset(sector, 0, sizeof(RpWorldSector));
    sector->type = rpWORLDSECTOR;
    rwLinkListInitialize(&sector->collAtomicsInWorldSector);
    rwLinkListInitialize(&sector->noCollAtomicsInWorldSector);
    rwLinkListInitialize(&sector->lightsInWorldSector);
    const size_t n = vertices.size();
    // At least one element is requested, so that a null pointer means a failed allocation and not
    // an empty array.
    sector->vertices = static_cast<RwV3d *>(RwMalloc(sizeof(RwV3d) * std::max<size_t>(n, 1)));
    sector->normals = static_cast<RpVertexNormal *>(RwMalloc(sizeof(RpVertexNormal) * std::max<size_t>(n, 1)));
    sector->preLitLum = static_cast<RwRGBA *>(RwMalloc(sizeof(RwRGBA) * std::max<size_t>(n, 1)));
    sector->texCoords[0] = static_cast<RwTexCoords *>(RwMalloc(sizeof(RwTexCoords) * std::max<size_t>(n, 1)));
    sector->polygons = static_cast<RpPolygon *>(RwMalloc(sizeof(RpPolygon) * std::max<size_t>(polygons.size(), 1)));
    if (!_rwPluginRegistryInitObject(&sectorTKList, sector)) {
        // The world does not know this sector yet, so its arrays and the sector itself are freed
        // by hand.
        RwFree(sector->vertices);
        RwFree(sector->normals);
        RwFree(sector->preLitLum);
        RwFree(sector->texCoords[0]);
        RwFree(sector->polygons);
        RwFree(sector);
        Fail(error, "a world sector plug-in failed");
        return nullptr;
    }
    if (!sector->vertices || !sector->normals || !sector->preLitLum || !sector->texCoords[0] || !sector->polygons) {
        // The sector is whole enough for the world's destroy to free it.
        Fail(error, "out of memory for a world sector's arrays");
        return sector;
    }
    // Maps -1 to 1 onto a signed byte: 0.5 becomes 64 and -1 becomes -128, while 1 would be 128
    // and is clamped to 127.
    auto packNormal = [](float c) { return (RwInt8)std::clamp(std::lround(c * 128.0f), -128L, 127L); };
    RwBBox tight{vertices.empty() ? RwV3d{0, 0, 0} : vertices[0]->m_Pos,
                 vertices.empty() ? RwV3d{0, 0, 0} : vertices[0]->m_Pos};
    for (size_t i = 0; i < n; i++) {
        const CDemoVertex &v = *vertices[i];
        sector->vertices[i] = v.m_Pos;
        sector->normals[i] = {packNormal(v.m_Normal.x), packNormal(v.m_Normal.y), packNormal(v.m_Normal.z), 0};
        sector->preLitLum[i] = v.m_Colour;
        sector->texCoords[0][i] = v.m_Uv;
        tight.inf = {std::min(tight.inf.x, v.m_Pos.x), std::min(tight.inf.y, v.m_Pos.y), std::min(tight.inf.z, v.m_Pos.z)};
        tight.sup = {std::max(tight.sup.x, v.m_Pos.x), std::max(tight.sup.y, v.m_Pos.y), std::max(tight.sup.z, v.m_Pos.z)};
    }
    std::copy(polygons.begin(), polygons.end(), sector->polygons);
    sector->numVertices = (RwUInt16)n;
    // Fits in 16 bits, since BuildTree refuses leaves of more than 65535 triangles before calling
    // this.
    sector->numPolygons = (RwUInt16)polygons.size();
    sector->tightBoundingBox = tight;
    sector->boundingBox = tight;
    return sector;
}

// Builds the subtree of node; null with *error set when a part cannot be made
// (what was made is attached, so the world's destroy frees it).
RpSector *BuildTree(const CDemoMesh &mesh, const std::vector<CDemoSplitNode> &nodes, int node, std::string *error,
                    bool *ok)
{
    const CDemoSplitNode &split = nodes[(size_t)node];
    if (split.m_Axis < 0) {
        if (split.m_Triangles.size() > 0xFFFF) {
            *ok = Fail(error, "a world sector would hold more than 65535 triangles");
            return nullptr;
        }
        RpWorldSector *sector = NewSector(mesh, split.m_Triangles, error);
        if (!sector || !sector->vertices || !sector->polygons)
            *ok = false;
        // Both sector kinds begin with their type, which lets one RpSector pointer stand for
        // either.
        return reinterpret_cast<RpSector *>(sector);
    }
    auto *plane = static_cast<RpPlaneSector *>(RwMalloc(sizeof(RpPlaneSector)));
    if (!plane) {
        *ok = Fail(error, "out of memory for a plane sector");
        return nullptr;
    }
    // The type is the byte offset of the split coordinate within RwV3d: with 4-byte reals, x gives
    // 0 and z gives 8.
    plane->type = split.m_Axis * (RwInt32)sizeof(RwReal);
    plane->value = split.m_Value;
    plane->leftValue = split.m_LeftValue;
    plane->rightValue = split.m_RightValue;
    plane->leftSubTree = nullptr;
    plane->rightSubTree = nullptr;
    plane->leftSubTree = BuildTree(mesh, nodes, split.m_Left, error, ok);
    // After a failure on the left the right side is not built and stays null, which also keeps the
    // first error message.
    if (*ok)
        plane->rightSubTree = BuildTree(mesh, nodes, split.m_Right, error, ok);
    return reinterpret_cast<RpSector *>(plane);
}

} // namespace

bool DemoWriteClump(const std::vector<CDemoMesh> &atomics, const std::string &path, std::string *error)
{
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    if (!clump || !root) {
        if (clump)
            RpClumpDestroy(clump);
        if (root)
            RwFrameDestroy(root);
        return Fail(error, "cannot create the clump of " + path);
    }
    RpClumpSetFrame(clump, root);
    bool ok = true;
    for (const CDemoMesh &mesh : atomics) {
        RpGeometry *geometry = NewGeometry(mesh);
        RpAtomic *atomic = geometry ? RpAtomicCreate() : nullptr;
        RwFrame *frame = atomic ? RwFrameCreate() : nullptr;
        // Each creation above is tried only if the one before succeeded, so a null frame covers
        // all three failures. Only this round's parts are freed here; atomics added earlier go
        // with the clump.
        if (!frame) {
            if (atomic)
                RpAtomicDestroy(atomic);
            if (geometry)
                RpGeometryDestroy(geometry);
            ok = Fail(error, "cannot build an atomic of " + path);
            break;
        }
        RwFrameAddChild(root, frame);
        RpAtomicSetFrame(atomic, frame);
        RpAtomicSetGeometry(atomic, geometry, 0);
        // The atomic has its own reference to the geometry; this releases the one from
        // NewGeometry.
        RpGeometryDestroy(geometry);
        RpClumpAddAtomic(clump, atomic);
    }
    if (ok)
        ok = WriteToFile(path, error, "clump",
                         [](const void *object, RwStream *stream) {
                             return RpClumpStreamWrite(const_cast<RpClump *>(static_cast<const RpClump *>(object)),
                                                       stream) != nullptr;
                         },
                         clump);
    RpClumpDestroy(clump);
    return ok;
}

bool DemoWriteWorld(const CDemoMesh &mesh, size_t maxTriangles, int minDepth, const std::string &path,
                    std::string *error)
{
    if (mesh.m_Triangles.empty())
        return Fail(error, "the world of " + path + " has no triangles");
    RwBBox box{mesh.m_Vertices[0].m_Pos, mesh.m_Vertices[0].m_Pos};
    for (const CDemoVertex &v : mesh.m_Vertices)
        RwBBoxAddPoint(&box, &v.m_Pos);
    RpWorld *world = RpWorldCreate(&box);
    if (!world)
        return Fail(error, "cannot create the world of " + path);
    // The created world's one empty sector makes way for the split tree.
    RpWorldLock(world);
    auto *first = reinterpret_cast<RpWorldSector *>(world->rootSector);
    // Plug-ins must release what they hold before the memory goes; RwFree alone would skip their
    // destructors.
    _rwPluginRegistryDeInitObject(&sectorTKList, first);
    RwFree(first);
    world->rootSector = nullptr;

    bool ok = true;
    // Appended in the mesh's own order, because the polygons carry m_Material unchanged as their
    // index into this list.
    for (const CDemoMaterial &source : mesh.m_Materials) {
        RpMaterial *material = NewMaterial(source);
        ok = ok && material && _rpMaterialListAppendMaterial(&world->matList, material) >= 0;
        if (material)
            RpMaterialDestroy(material);
    }
    if (!ok)
        Fail(error, "cannot make the materials of " + path);
    const std::vector<CDemoSplitNode> nodes = DemoSplitTriangles(mesh, maxTriangles, minDepth);
    if (ok)
        world->rootSector = BuildTree(mesh, nodes, 0, error, &ok);
    if (!world->rootSector) {
        // The destroy walks the tree; a world always has one.
        world->rootSector = nullptr;
        RpWorldDestroy(world);
        return ok ? Fail(error, "no sector tree for " + path) : false;
    }
    // These match what NewSector fills: normals, pre-lit colours and one set of texture
    // coordinates. They must be in place before the world is written.
    world->flags = rpWORLDTEXTURED | rpWORLDHASPRELIT | rpWORLDHASNORMALS | rpWORLDLIGHT |
                   rpWORLDMODULATEMATERIALCOLOR;
    world->numTexCoordSets = 1;
    world->boundingBox = box;
    if (ok) {
        // Needs the finished tree and the world's box set above. The unlock follows, as it builds
        // the sector meshes from the polygons and materials.
        _rpWorldSetupSectorBoundingBoxes(world);
        if (!RpWorldUnlock(world))
            ok = Fail(error, "cannot build the sector meshes of " + path);
    }
    if (ok)
        ok = WriteToFile(path, error, "world",
                         [](const void *object, RwStream *stream) {
                             return RpWorldStreamWrite(static_cast<const RpWorld *>(object), stream) != nullptr;
                         },
                         world);
    // Frees the sectors, planes and materials as well, whether or not the write succeeded.
    RpWorldDestroy(world);
    return ok;
}

namespace {

// The picture as a 32-bit PNG with every row unfiltered, deflated at the strongest level. For
// these drawn pictures (flat areas, few colours) that gives smaller files than the filters
// libpng picks by default, and files that load about twice as fast: no row filter to undo, and
// a stream that inflates in longer runs. False when the file cannot be written.
bool WritePng(const CDemoImage &picture, const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // With null handlers libpng uses its own, which on an error jump back to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Filled before setjmp and left unchanged after it, so a jump back finds the vector intact and
    // its destructor still runs. The pointers refer to the picture's own pixels; no pixel is
    // copied.
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.m_Height; y++)
        rows.push_back(const_cast<png_bytep>(
            reinterpret_cast<const RwUInt8 *>(&picture.m_Pixels[(size_t)y * (size_t)picture.m_Width])));
    volatile bool written = false;   // set after the last call that can jump back
    // A null png leaves info null too, so this one test covers both creations. A libpng error
    // comes back here with a nonzero value and goes on to the cleanup with written still false.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32)picture.m_Width, (png_uint_32)picture.m_Height, 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first in the condition, so the file is closed even after a libpng error; its
    // result counts because it flushes the last bytes.
    return std::fclose(file) == 0 && written;
}

} // namespace

bool DemoWriteImage(const CDemoImage &picture, const std::string &path, std::string *error)
{
    // Only these two spellings at the end of a longer path choose BMP; .Bmp, or a path that is
    // just .bmp, is written as PNG.
    const bool bmp = path.size() > 4 && (path.compare(path.size() - 4, 4, ".bmp") == 0 ||
                                         path.compare(path.size() - 4, 4, ".BMP") == 0);
    if (!bmp)
        return WritePng(picture, path) || Fail(error, "writing the image " + path + " failed");
    RwImage *image = RwImageCreate(picture.m_Width, picture.m_Height, 32);
    if (!image || !RwImageAllocatePixels(image)) {
        if (image)
            RwImageDestroy(image);
        return Fail(error, "cannot make the image of " + path);
    }
    // Copied row by row because the image's stride may be larger than the width times four bytes.
    for (int y = 0; y < picture.m_Height; y++)
        std::memcpy(image->cpPixels + (size_t)y * image->stride, &picture.m_Pixels[(size_t)y * picture.m_Width],
                    sizeof(RwRGBA) * (size_t)picture.m_Width);
    const bool written = RtBMPImageWrite(image, path.c_str()) != nullptr;
    RwImageDestroy(image);
    return written || Fail(error, "writing the image " + path + " failed");
}
