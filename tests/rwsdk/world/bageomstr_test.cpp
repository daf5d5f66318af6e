// The geometry chunk: struct sizes and exact words, round trips over every
// kind of geometry, the coefficients of old structs and the material defaults
// they install, the sort query and the overlap warning, the bin-mesh
// sub-chunk standing in for the unlock's building, the chunk-info reader, and
// malformed chunks that must give null with nothing left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "debug_recorder.h"
#include "geometry_fixture.h"
#include "rpworldpriv.h"
#include "test_memory.h"
#include "world_chunk_builder.h"

using namespace ostelin::test;

namespace
{

// What a test geometry holds besides its triangles.
struct Shape
{
    RwUInt32 flags = 0;          // creation flags (set count in bits 16-23)
    RwInt32 numVertices = 6;
    RwInt32 morphTargets = 1;
    // Both triangles use material 0 although the list holds two materials by default, so such a
    // geometry is still put through the sort query when it is written.
    std::vector<TestTriangle> triangles = {{0, 1, 2, 0}, {3, 4, 5, 0}};
    size_t numMaterials = 2;     // the test's materials made so far all join the list
};

class GeometryStreamTest : public GeometryTest
{
  protected:
    // A geometry of the shape with every array filled with distinct values, unlocked.
    RpGeometry *Make(const Shape &shape)
    {
        // Materials are only ever added and stay for the whole test, so a later Make with a
        // smaller count still gets all the earlier ones. A test that needs a single-material
        // geometry has to make it first.
        while (materials.size() < shape.numMaterials)
            NewMaterial(static_cast<RwUInt8>(100 + materials.size()));
        const bool native = (shape.flags & rpGEOMETRYNATIVE) != 0;
        // A native geometry has no triangle array to fill, so the triangles of the shape are
        // ignored for it.
        RpGeometry *geometry = Build(shape.numVertices, native ? std::vector<TestTriangle>{} : shape.triangles,
                                     shape.flags);
        if (!geometry)
            return nullptr;
        if (shape.morphTargets > 1)
            RpGeometryAddMorphTargets(geometry, shape.morphTargets - 1);
        const RwInt32 n = shape.numVertices;
        // The null test sits in the loop condition, so geometries without colours skip the fill
        // entirely; the position and normal loops below do the same.
        for (RwInt32 i = 0; geometry->preLitLum && i < n; i++)
            geometry->preLitLum[i] = {static_cast<RwUInt8>(i), static_cast<RwUInt8>(2 * i), 7, 255};
        for (RwInt32 s = 0; s < geometry->numTexCoordSets; s++)
            for (RwInt32 i = 0; i < n; i++)
                geometry->texCoords[s][i] = {0.5f * static_cast<RwReal>(s), static_cast<RwReal>(i)};
        for (RwInt32 m = 0; m < geometry->numMorphTargets; m++)
        {
            RpMorphTarget *target = &geometry->morphTarget[m];
            for (RwInt32 i = 0; target->verts && i < n; i++)
                target->verts[i] = {static_cast<RwReal>(i), static_cast<RwReal>(m), 1.5f};
            for (RwInt32 i = 0; target->normals && i < n; i++)
                target->normals[i] = {0.0f, 1.0f, static_cast<RwReal>(m)};
            // Differs for each target, so a round trip that mixes up the targets changes the
            // bytes. It is set for native geometries too, which have a sphere but no positions to
            // compute one from.
            const RwSphere sphere = {{static_cast<RwReal>(m), 2, 3}, 4.0f + static_cast<RwReal>(m)};
            RpMorphTargetSetBoundingSphere(target, &sphere);
        }
        // Comes last because the unlock builds the meshes, which the stream tests expect to find
        // next to the struct data.
        EXPECT_EQ(RpGeometryUnlock(geometry), geometry);
        return geometry;
    }

    static std::vector<RwUInt8> Write(const RpGeometry *geometry)
    {
        MemoryWriter writer;
        EXPECT_EQ(RpGeometryStreamWrite(geometry, writer.stream), geometry);
        return writer.Finish();
    }

    // Reads the contents of a geometry chunk (after its header); *endOffset gets where it stopped.
    static RpGeometry *Read(std::vector<RwUInt8> bytes, RwUInt32 *endOffset = nullptr)
    {
        // The reader works on the function's own copy of the bytes, so a caller can pass the same
        // buffer to several reads.
        MemoryReader reader(bytes);
        RpGeometry *geometry = RpGeometryStreamRead(reader.stream);
        // The offset is taken even when the read failed, and before the reader goes out of scope
        // and closes the stream.
        if (endOffset)
            *endOffset = reader.Offset();
        return geometry;
    }

    // Builds the bytes from a description instead of a live geometry, which allows old versions,
    // wrong counts and bad indices that the engine's own writer would not give. The result starts
    // with the chunk header, so it goes through ChunkContents before Read.
    static std::vector<RwUInt8> Chunk(const GeometryDesc &desc)
    {
        ChunkWriter out;
        WriteGeometry(out, desc);
        return out.bytes;
    }
};

// A fresh material takes whatever defaults are in force at the moment, so reading its properties
// shows whether a geometry read has put the defaults back.
RwSurfaceProperties DefaultSurfaceProperties()
{
    RpMaterial *material = RpMaterialCreate();
    const RwSurfaceProperties props = material->surfaceProps;
    RpMaterialDestroy(material);
    return props;
}

// --- Sizes and exact words ---

TEST_P(GeometryStreamTest, StructSizesAndTheWrittenWords)
{
    // 4 vertices, 2 triangles, one set, prelit, normals, one morph target: 16 + 16 + 32 + 16 + 120.
    RpGeometry *full = Make({rpGEOMETRYPRELIT | rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED | rpGEOMETRYPOSITIONS, 4, 1,
                             {{1, 2, 3, 0}, {0, 1, 2, 0}}});
    // The 120 bytes of the morph target are 16 for the sphere, 8 for the two presence words, and
    // 48 each for 4 positions and 4 normals.
    EXPECT_EQ(GeometryStreamGetSizeActual(full), 200u);
    const std::vector<RwUInt8> bytes = Write(full);
    // The size call leaves out the geometry's own header, so the written bytes are longer by one
    // chunk header.
    ASSERT_EQ(bytes.size(), RpGeometryStreamGetSize(full) + rwCHUNKHEADERSIZE);
    EXPECT_EQ(WordAt(bytes, 0), static_cast<RwUInt32>(rwID_GEOMETRY));
    // The geometry header fills bytes 0-11 and the struct header bytes 12-23, so the struct's
    // contents start at 24.
    EXPECT_EQ(WordAt(bytes, 12), static_cast<RwUInt32>(rwID_STRUCT));
    EXPECT_EQ(WordAt(bytes, 16), 200u);
    EXPECT_EQ(WordAt(bytes, 20), kCurrentStamp);
    // The low byte joins positions 0x02, textured 0x04, prelit 0x08 and normals 0x10 to 0x1E. The
    // set count goes back into bits 16-23, although the geometry does not keep it in its flags.
    EXPECT_EQ(WordAt(bytes, 24), 0x0001001Eu) << "flags with one set";
    EXPECT_EQ(WordAt(bytes, 28), 2u);
    EXPECT_EQ(WordAt(bytes, 32), 4u);
    EXPECT_EQ(WordAt(bytes, 36), 1u);
    // Header, 16 bytes of colours, 32 of coordinates, then the triangle (1, 2, 3) with material 0.
    const size_t triangles = 24 + 16 + 16 + 32;
    // Each triangle is two words with its fields out of order: the first vertex is in the high
    // half and the second in the low half, then the third vertex is in the high half and the
    // material index in the low half.
    EXPECT_EQ(WordAt(bytes, triangles), 0x00010002u);
    EXPECT_EQ(WordAt(bytes, triangles + 4), 0x00030000u);
    // Past the two triangles of 8 bytes and the sphere of 16 bytes come the two presence words.
    EXPECT_EQ(WordAt(bytes, triangles + 16 + 16), 1u) << "positions present";
    EXPECT_EQ(WordAt(bytes, triangles + 16 + 20), 1u) << "normals present";
    RpGeometryDestroy(full);

    RpGeometry *native = Make({rpGEOMETRYNATIVE | rpGEOMETRYNORMALS, 4, 1, {}});
    // Only the four header words (16 bytes) and one target's sphere and presence words (24 bytes)
    // remain; the four vertices add nothing.
    EXPECT_EQ(GeometryStreamGetSizeActual(native), 40u);
    const std::vector<RwUInt8> nativeBytes = Write(native);
    EXPECT_EQ(nativeBytes.size(), RpGeometryStreamGetSize(native) + rwCHUNKHEADERSIZE);
    EXPECT_EQ(WordAt(nativeBytes, 16), 40u);
    EXPECT_EQ(WordAt(nativeBytes, 24 + 16 + 16), 0u) << "positions absent";
    EXPECT_EQ(WordAt(nativeBytes, 24 + 16 + 20), 0u) << "normals absent";
    RpGeometryDestroy(native);
}

// --- Round trips ---

TEST_P(GeometryStreamTest, WriteReadWriteGivesTheSameBytesForEveryKindOfGeometry)
{
    struct Case
    {
        const char *what;
        Shape shape;
    };
    // Material 0 uses vertices 0-2 and material 1 uses 3-5. The ranges are apart, which the writer
    // insists on when there is more than one material.
    const std::vector<TestTriangle> twoMaterials = {{0, 1, 2, 0}, {2, 1, 0, 0}, {3, 4, 5, 1}};
    // Fields left out take the defaults of Shape: 6 vertices, one morph target, two triangles of
    // material 0 and two materials.
    const Case cases[] = {
        {"plain", {rpGEOMETRYPOSITIONS}},
        {"no vertices", {rpGEOMETRYPOSITIONS, 0, 1, {}}},
        {"prelit and normals", {rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | rpGEOMETRYNORMALS}},
        {"one set", {rpGEOMETRYTEXTURED}},
        {"two sets", {rpGEOMETRYTEXTURED2}},
        {"eight sets", {0x00080000u | rpGEOMETRYNORMALS}},
        {"three morph targets", {rpGEOMETRYNORMALS | rpGEOMETRYPRELIT, 6, 3}},
        {"two materials, sorted", {rpGEOMETRYTEXTURED, 6, 1, twoMaterials}},
        {"a triangle without material", {0, 6, 1, {{0, 1, 2, -1}, {3, 4, 5, 0}}}},
        {"tri-strip", {rpGEOMETRYTRISTRIP | rpGEOMETRYTEXTURED, 6, 1, twoMaterials}},
        {"native", {rpGEOMETRYNATIVE | rpGEOMETRYNORMALS, 6, 2, {}}},
    };
    for (const Case &c : cases)
    {
        RpGeometry *geometry = Make(c.shape);
        ASSERT_NE(geometry, nullptr) << c.what;
        const std::vector<RwUInt8> first = Write(geometry);
        RwUInt32 end = 0;
        RpGeometry *read = Read(ChunkContents(first), &end);
        ASSERT_NE(read, nullptr) << c.what;
        // The read has to stop exactly at the end of the chunk, or whatever follows in the same
        // stream would be read from the wrong place.
        EXPECT_EQ(end + rwCHUNKHEADERSIZE, first.size()) << c.what;
        EXPECT_EQ(read->refCount, 1) << c.what;
        // Even the geometry without triangles has a header after reading, so a null mesh would
        // mean that the closing unlock did not happen.
        EXPECT_NE(read->mesh, nullptr) << c.what;
        EXPECT_EQ(read->flags, geometry->flags) << c.what;
        EXPECT_EQ(read->numTexCoordSets, geometry->numTexCoordSets) << c.what;
        EXPECT_EQ(Meshes(read->mesh).size(), Meshes(geometry->mesh).size()) << c.what;
        // Comparing the second write with the first covers every array, sphere, material and mesh
        // at once, without a field-by-field check.
        EXPECT_EQ(Write(read), first) << c.what;
        RpGeometryDestroy(read);
        RpGeometryDestroy(geometry);
    }
}

TEST_P(GeometryStreamTest, TheBinMeshSubChunkReplacesTheUnlocksBuilding)
{
    RpGeometry *geometry = Make({rpGEOMETRYPOSITIONS, 6, 1, {{0, 1, 2, 0}, {3, 4, 5, 0}}});
    std::vector<RwUInt8> contents = ChunkContents(Write(geometry));
    // Swap the two triangles in the struct: a rebuilt mesh would list them the other way round.
    const size_t triangles = 12 + 16;
    std::swap_ranges(contents.begin() + triangles, contents.begin() + triangles + 8,
                     contents.begin() + triangles + 8);
    RpGeometry *read = Read(contents);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(Meshes(read->mesh).size(), 1u);
    // The original order survives although the struct now lists the triangles the other way round,
    // so these indices can only come from the sub-chunk.
    EXPECT_EQ(Meshes(read->mesh)[0].indices, Meshes(geometry->mesh)[0].indices) << "the mesh as stored";
    RpGeometryDestroy(read);

    // Without the sub-chunk the unlock builds the mesh from the triangles as read.
    GeometryDesc desc;
    desc.numVertices = 6;
    desc.morphTargets[0].positions.assign(6, RwV3d{0, 0, 0});
    desc.triangles = {{3, 4, 5, 0}, {0, 1, 2, 0}};
    desc.materials = {MaterialDesc{}};
    read = Read(ChunkContents(Chunk(desc)));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(Meshes(read->mesh).size(), 1u);
    // A mesh of one material keeps the order of its triangles, so the triangle listed first,
    // 3-4-5, leads.
    EXPECT_EQ(Meshes(read->mesh)[0].indices, (std::vector<RwUInt16>{3, 4, 5, 0, 1, 2}));
    RpGeometryDestroy(read);
    RpGeometryDestroy(geometry);
}

// --- Old structs and the material defaults ---

TEST_P(GeometryStreamTest, OldStructsCarryCoefficientsThatOldMaterialsTake)
{
    struct Case
    {
        const char *what;
        RwUInt32 structVersion;
        RwUInt32 matListVersion;
        RwSurfaceProperties expected;   // of the old material read
    };
    // Three different values, none of them the default 1, so both swapped coefficients and
    // coefficients that were not taken are noticed.
    const RwSurfaceProperties coefficients = {0.25f, 0.5f, 0.75f};
    // The coefficients reach the material only when both the struct and the material list are old.
    // If either one is 0x35000, the material keeps the ordinary 1, 1, 1.
    const Case cases[] = {
        {"0x33000 throughout", 0x33000, 0x33000, coefficients},
        {"0x34000 throughout", 0x34000, 0x34000, coefficients},
        {"new struct, old list: nothing installed", 0x35000, 0x34000, {1.0f, 1.0f, 1.0f}},
        {"old struct, new list: nothing installed", 0x34000, 0x35000, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case &c : cases)
    {
        GeometryDesc desc;
        desc.numVertices = 3;
        desc.morphTargets[0].positions.assign(3, RwV3d{1, 2, 3});
        desc.triangles = {{0, 1, 2, 0}};
        desc.structVersion = c.structVersion;
        desc.matListVersion = c.matListVersion;
        desc.coefficients = coefficients;
        desc.materials = {MaterialDesc{}};
        // This short material struct carries no surface properties of its own, so what the
        // material ends up with shows which defaults were in force while the list was read.
        desc.materials[0].structSize = 16;
        desc.materials[0].stamp = ChunkStamp(c.matListVersion);
        RpGeometry *read = Read(ChunkContents(Chunk(desc)));
        ASSERT_NE(read, nullptr) << c.what;
        const RwSurfaceProperties &got = read->matList.materials[0]->surfaceProps;
        EXPECT_EQ(got.ambient, c.expected.ambient) << c.what;
        EXPECT_EQ(got.specular, c.expected.specular) << c.what;
        EXPECT_EQ(got.diffuse, c.expected.diffuse) << c.what;
        // Checked after each read, because defaults left changed would leak into every material
        // made later, including those of the next case.
        EXPECT_EQ(DefaultSurfaceProperties().ambient, 1.0f) << c.what << ": defaults restored";
        RpGeometryDestroy(read);
        TakeError();
    }

    // A material list that fails to read still restores the defaults.
    GeometryDesc broken;
    broken.structVersion = 0x33000;
    broken.matListVersion = 0x33000;
    broken.coefficients = coefficients;
    broken.materials = {MaterialDesc{}};
    // Only the material is too new. The struct and the list are old enough to install the
    // coefficients, so the failure comes while the changed defaults are in force.
    broken.materials[0].stamp = ChunkStamp(0x36000);
    EXPECT_EQ(Read(ChunkContents(Chunk(broken))), nullptr);
    const RwSurfaceProperties after = DefaultSurfaceProperties();
    EXPECT_EQ(after.ambient, 1.0f);
    EXPECT_EQ(after.specular, 1.0f);
    EXPECT_EQ(after.diffuse, 1.0f);
    TakeError();
}

// --- Sorting ---

TEST_P(GeometryStreamTest, OnlyGeometriesOfSeveralMaterialsAreAskedWhetherTheyAreSorted)
{
    // Has to be made before the other one, while the test has a single material; the second Make
    // adds another and its geometry lists both.
    RpGeometry *single = Make({rpGEOMETRYPOSITIONS, 6, 1, {{0, 1, 2, 0}, {3, 4, 5, 0}}, 1});
    ASSERT_EQ(single->matList.numMaterials, 1);
    RpGeometry *sorted = Make({rpGEOMETRYPOSITIONS, 6, 1, {{0, 1, 2, 0}, {3, 4, 5, 1}}});
    // The query allocates first: failing that allocation fails only the geometry that is asked,
    // before anything is written.
    for (RpGeometry *geometry : {single, sorted})
    {
        CustomLog log;
        RwStreamCustom custom = log.Callbacks();
        RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &custom);
        // Armed after the stream is open, so the first allocation counted belongs to the write
        // itself.
        TestMemory::Get().FailAllocation(1);
        const RpGeometry *result = RpGeometryStreamWrite(geometry, stream);
        // Disarmed in either case: the single-material write may never reach the failing
        // allocation, and the pending failure would then hit later code.
        TestMemory::Get().FailAllocation(0);
        if (geometry == single)
            EXPECT_EQ(result, single);
        else
        {
            EXPECT_EQ(result, nullptr);
            // The query runs before the chunk header goes out, so a refused write leaves no
            // partial chunk in the stream.
            EXPECT_TRUE(log.written.empty());
        }
        RwStreamClose(stream, nullptr);
    }
    RpGeometryDestroy(single);
    RpGeometryDestroy(sorted);
}

TEST_P(GeometryStreamTest, OverlappingMaterialRangesAreNotWrittenAndOnlyWarnedAboutOnReading)
{
    // Material 0 spans vertices 0-2 and material 1 spans 1-3, so the two ranges run into each
    // other.
    RpGeometry *geometry = Make({rpGEOMETRYPOSITIONS, 4, 1, {{0, 1, 2, 0}, {1, 2, 3, 1}}});
    MemoryWriter writer;
    // Drops what making the geometry may have recorded, so the single error text counted below
    // belongs to the write.
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpGeometryStreamWrite(geometry, writer.stream), nullptr);
    const RwError error = TakeError();
    EXPECT_EQ(error.errorCode, E_RX_MESHES_RANGES_OVERLAP);
    const std::vector<std::string> texts = DebugRecorder::Get().Texts(rwDEBUGERROR);
    ASSERT_EQ(texts.size(), 1u);
    // The message names the kind of stream, which helps to find the failing write among several.
    EXPECT_NE(texts[0].find("type rwSTREAMMEMORY]"), std::string::npos) << texts[0];
    EXPECT_TRUE(writer.Finish().empty());

    GeometryDesc desc;
    desc.numVertices = 4;
    desc.morphTargets[0].positions.assign(4, RwV3d{0, 0, 0});
    desc.triangles = {{0, 1, 2, 0}, {1, 2, 3, 1}};
    desc.materials = {MaterialDesc{}, MaterialDesc{}};
    DebugRecorder::Get().Clear();
    RpGeometry *read = Read(ChunkContents(Chunk(desc)));
    // On reading, the same overlap is no failure: the geometry is returned and the error is merely
    // left for the caller to take.
    EXPECT_NE(read, nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RX_MESHES_RANGES_OVERLAP);
    RpGeometryDestroy(read);
    RpGeometryDestroy(geometry);
}

// Geometries long enough to be read many triangles at a time: the vertex and material checks and
// the sort check's answer hold wherever the material changes (inside a run of triangles or at its
// ends), alike from a memory stream and from one that copies; the answer agrees with the sort
// check asked of the geometry read.
TEST_P(GeometryStreamTest, LongTriangleListsAreCheckedAndSortedAlikeFromEveryKindOfStream)
{
    constexpr int kVertices = 120;
    // The last triangle uses vertices 100 to 102, which is below the 120 vertices, so the list is
    // valid until a case changes it. The odd count leaves a remainder after blocks of any even
    // size.
    constexpr int kTriangles = 101;
    // Triangle t on vertices t, t + 1, t + 2, of material 0 unless the case says otherwise.
    struct Case
    {
        const char *name;
        int materials;
        // A plain function pointer is enough because the lambdas capture nothing. Each one edits
        // the regular list after it has been built.
        void (*shape)(std::vector<TriangleDesc> &);
        // Refused means that the read gives null; warned means that it succeeds but leaves the
        // overlap error behind.
        bool refused;
        bool warned;
    };
    const Case cases[] = {
        {"one material", 1, [](std::vector<TriangleDesc> &) {}, false, false},
        {"two materials in two runs, changing inside a block of triangles", 2,
         [](std::vector<TriangleDesc> &t) {
             // Material 0 ends at vertex 46 and material 1 starts at 45. No warning is expected,
             // so sharing the two vertices at the border between long runs does not count as
             // unsorted.
             for (int i = 45; i < kTriangles; i++)
                 t[static_cast<size_t>(i)].matIndex = 1;
         },
         false, false},
        {"two materials taking turns over the same vertices", 2,
         [](std::vector<TriangleDesc> &t) {
             // Even triangles span vertices 0-102 and odd ones 1-101, so one range lies inside the
             // other.
             for (int i = 1; i < kTriangles; i += 2)
                 t[static_cast<size_t>(i)].matIndex = 1;
         },
         false, true},
        {"one triangle of the second material spanning the vertices", 2,
         [](std::vector<TriangleDesc> &t) { t[70] = {0, 60, kVertices - 1, 1}; }, false, true},
        {"a run of triangles without material, and one more", 2,
         [](std::vector<TriangleDesc> &t) {
             // Triangles without a material belong to no range. Even triangle 90, which spans
             // vertices 0 to 119, must therefore not cause a warning.
             for (int i = 30; i < 70; i++)
                 t[static_cast<size_t>(i)].matIndex = -1;
             t[90] = {0, 60, kVertices - 1, -1};
         },
         false, false},
        {"a material past the list inside a run", 2, [](std::vector<TriangleDesc> &t) { t[40].matIndex = 2; },
         true, false},
        {"a run of a material past the list", 2,
         [](std::vector<TriangleDesc> &t) {
             // The list has two entries, so 5 is out of range; a whole run of it has to be refused
             // just like the single bad index in the case before.
             for (int i = 20; i < 80; i++)
                 t[static_cast<size_t>(i)].matIndex = 5;
         },
         true, false},
        {"a material below -1 in the last triangles", 1,
         [](std::vector<TriangleDesc> &t) { t[kTriangles - 1].matIndex = -2; }, true, false},
        {"a vertex at the count inside a run", 1, [](std::vector<TriangleDesc> &t) { t[50].v1 = kVertices; }, true,
         false},
        {"a vertex far out in the last triangles", 2,
         [](std::vector<TriangleDesc> &t) { t[kTriangles - 1].v2 = 0xFFFF; }, true, false},
        {"the last vertex is named", 1, [](std::vector<TriangleDesc> &t) { t[kTriangles - 1].v2 = kVertices - 1; },
         false, false},
    };
    for (const Case &c : cases)
    {
        GeometryDesc desc;
        desc.numVertices = kVertices;
        desc.morphTargets[0].positions.assign(kVertices, RwV3d{1, 2, 3});
        desc.materials.assign(static_cast<size_t>(c.materials), MaterialDesc{});
        for (int t = 0; t < kTriangles; t++)
            desc.triangles.push_back({static_cast<RwUInt16>(t), static_cast<RwUInt16>(t + 1),
                                      static_cast<RwUInt16>(t + 2), 0});
        c.shape(desc.triangles);
        std::vector<RwUInt8> contents = ChunkContents(Chunk(desc));
        for (bool inMemory : {true, false})
        {
            const std::string what = std::string(c.name) + (inMemory ? " (memory)" : " (custom)");
            // Clears any earlier error, so the overlap flag below can only come from this read.
            TakeError();
            RpGeometry *geometry = nullptr;
            if (inMemory)
                geometry = Read(contents);
            else
            {
                CustomLog log;
                // The custom stream serves the same bytes through callbacks, so the reader has to
                // copy them out instead of looking into a memory block.
                log.source = contents;
                RwStreamCustom callbacks = log.Callbacks();
                RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &callbacks);
                geometry = RpGeometryStreamRead(stream);
                RwStreamClose(stream, nullptr);
            }
            EXPECT_EQ(geometry == nullptr, c.refused) << what;
            // Taken before the early exit, so the error of a refused read does not stay behind for
            // the next round.
            const bool warned = TakeError().errorCode == E_RX_MESHES_RANGES_OVERLAP;
            if (!geometry)
                continue;
            EXPECT_EQ(warned, c.warned) << what;
            RwBool sorted = FALSE;
            // Asks the geometry itself once more. The answer worked out while reading has to match
            // the one computed from the finished triangles.
            ASSERT_EQ(RpGeometryIsCorrectlySorted(geometry, &sorted), geometry) << what;
            EXPECT_EQ(sorted == FALSE, c.warned) << what;
            ASSERT_EQ(geometry->numTriangles, kTriangles) << what;
            for (int t = 0; t < kTriangles; t++)
            {
                const RpTriangle &read = geometry->triangles[t];
                const TriangleDesc &given = desc.triangles[static_cast<size_t>(t)];
                // Compares every index, since a reader that handles triangles in blocks could mix
                // up fields or lose the remainder at the end.
                EXPECT_TRUE(read.vertIndex[0] == given.v0 && read.vertIndex[1] == given.v1 &&
                            read.vertIndex[2] == given.v2 && read.matIndex == given.matIndex)
                    << what << ": triangle " << t;
            }
            RpGeometryDestroy(geometry);
        }
    }
}

// Material indices past the first few widen the read's table of ranges; whichever allocation of
// the read fails, a geometry that comes back carries the same sort answer.
TEST_P(GeometryStreamTest, ManyMaterialsAndFailedAllocationsKeepTheSortAnswer)
{
    // The test numbers the allocations of a read one by one, so it needs the mode in which they
    // can be counted and refused singly.
    if (GetParam() != kPlainMode)
        GTEST_SKIP() << "allocation failures are injected in the plain mode";
    constexpr int kVertices = 120;
    for (bool overlapping : {false, true})
    {
        GeometryDesc desc;
        desc.numVertices = kVertices;
        desc.morphTargets[0].positions.assign(kVertices, RwV3d{1, 2, 3});
        desc.materials.assign(40, MaterialDesc{});
        // The higher material index comes first, so the ranges must grow for 35 at once and still
        // place 3 correctly afterwards. Material 35 covers vertices 0-51 and material 3 covers
        // 50-101, which again counts as sorted.
        for (int t = 0; t < 100; t++)
            desc.triangles.push_back({static_cast<RwUInt16>(t), static_cast<RwUInt16>(t + 1),
                                      static_cast<RwUInt16>(t + 2), static_cast<RwInt16>(t < 50 ? 35 : 3)});
        // One triangle of a third material from vertex 0 to 119 lies across both other ranges.
        if (overlapping)
            desc.triangles[70] = {0, 60, kVertices - 1, 39};
        const std::vector<RwUInt8> contents = ChunkContents(Chunk(desc));
        // The difference around a read without failures tells how many allocations there are to
        // refuse below, so the loop follows if the reader comes to need more or fewer.
        const int before = TestMemory::Get().allocations;
        RpGeometry *clean = Read(contents);
        const int allocations = TestMemory::Get().allocations - before;
        ASSERT_NE(clean, nullptr);
        EXPECT_EQ(TakeError().errorCode == E_RX_MESHES_RANGES_OVERLAP, overlapping);
        RpGeometryDestroy(clean);
        for (int n = 1; n <= allocations; n++)
        {
            TestMemory::Get().FailAllocation(n);
            RpGeometry *geometry = Read(contents);
            TestMemory::Get().FailAllocation(0);
            const bool warned = TakeError().errorCode == E_RX_MESHES_RANGES_OVERLAP;
            // Null is an acceptable answer to a failed allocation. What is not acceptable is a
            // geometry whose warning was lost or made up because some allocation failed.
            if (!geometry)
                continue;
            EXPECT_EQ(warned, overlapping) << "allocation " << n << " failed";
            RpGeometryDestroy(geometry);
        }
    }
}

// --- Chunk information ---

TEST_P(GeometryStreamTest, ChunkInfoReadsTheHeaderAndSkipsTheStruct)
{
    RpGeometry *geometry = Make({rpGEOMETRYPRELIT, 6, 2});
    std::vector<RwUInt8> contents = ChunkContents(Write(geometry));
    MemoryReader reader(contents);
    RpGeometryChunkInfo info;
    RwInt32 bytesRead = 0;
    ASSERT_EQ(_rpGeometryChunkInfoRead(reader.stream, &info, &bytesRead), &info);
    // The stored flags match the word read because this shape has no coordinate sets, so the count
    // bits are 0.
    EXPECT_EQ(info.format, geometry->flags);
    EXPECT_EQ(info.numTriangles, 2);
    EXPECT_EQ(info.numVertices, 6);
    EXPECT_EQ(info.numMorphTargets, 2);
    // Counts the struct header's 12 bytes as well as its contents. The reader therefore ends just
    // behind the struct, at the material list.
    EXPECT_EQ(bytesRead, static_cast<RwInt32>(GeometryStreamGetSizeActual(geometry) + rwCHUNKHEADERSIZE));
    EXPECT_EQ(reader.Offset(), static_cast<RwUInt32>(bytesRead));
    RpGeometryDestroy(geometry);
}

// --- Malformed chunks ---

TEST_P(GeometryStreamTest, MalformedChunksGiveNullWithNothingLeftBehind)
{
    // A valid base: 3 vertices with normals, one triangle of material 0, one material.
    GeometryDesc base;
    base.format = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS;
    base.numVertices = 3;
    base.morphTargets[0].normalsPresent = 1;
    base.morphTargets[0].positions.assign(3, RwV3d{1, 1, 1});
    base.morphTargets[0].normals.assign(3, RwV3d{0, 1, 0});
    base.triangles = {{0, 1, 2, 0}};
    base.materials = {MaterialDesc{}};
    {
        // Reads the unbroken base first, so that a null from a case below is due to the one thing
        // that case breaks.
        RpGeometry *ok = Read(ChunkContents(Chunk(base)));
        ASSERT_NE(ok, nullptr) << "the base reads";
        RpGeometryDestroy(ok);
    }

    struct Case
    {
        const char *what;
        std::function<void(GeometryDesc &)> breakIt;
    };
    const Case cases[] = {
        {"vertex index at the count", [](GeometryDesc &g) { g.triangles[0].v2 = 3; }},
        {"vertex index far out", [](GeometryDesc &g) { g.triangles[0].v0 = 0xFFFF; }},
        {"material index past the list", [](GeometryDesc &g) { g.triangles[0].matIndex = 1; }},
        {"material index below -1", [](GeometryDesc &g) { g.triangles[0].matIndex = -2; }},
        {"normals without the normals flag", [](GeometryDesc &g) {
             // Takes the flag away but leaves the normals in the struct, so the data contradicts
             // the format.
             g.format = rpGEOMETRYPOSITIONS;
         }},
        {"positions of a native geometry", [](GeometryDesc &g) {
             // Triangles and normals are removed as well, which leaves the positions as the only
             // thing a native geometry must not carry.
             g.format = rpGEOMETRYNATIVE;
             g.triangles.clear();
             g.morphTargets[0].normalsPresent = 0;
             g.morphTargets[0].normals.clear();
         }},
        {"negative vertex count", [](GeometryDesc &g) { g.numVertices = -3; }},
        {"negative triangle count", [](GeometryDesc &g) {
             // The count is overridden on its own, so it no longer agrees with the triangles that
             // are really written.
             g.setNumTriangles = true;
             g.numTriangles = -1;
         }},
        {"no morph targets", [](GeometryDesc &g) {
             g.setNumMorphTargets = true;
             g.numMorphTargets = 0;
         }},
        {"negative morph targets", [](GeometryDesc &g) {
             g.setNumMorphTargets = true;
             g.numMorphTargets = -5;
         }},
        {"more morph targets than the struct holds", [](GeometryDesc &g) {
             g.setNumMorphTargets = true;
             // At 24 bytes or more for each target the needed size goes far beyond 32 bits, so a
             // size computed in 32 bits could wrap to something that seems to fit.
             g.numMorphTargets = 0x7FFFFFFF;
         }},
        {"more triangles than the struct holds", [](GeometryDesc &g) {
             g.setNumTriangles = true;
             // At 8 bytes each this asks for 0x80000000 bytes, just past the largest signed 32-bit
             // value.
             g.numTriangles = 0x10000000;
         }},
        {"struct one byte short", [](GeometryDesc &g) { g.structSizeDelta = -1; }},
        {"old struct without its coefficients", [](GeometryDesc &g) {
             g.structVersion = 0x34000;
             // The three coefficients of an old struct take 12 bytes, so the struct is short by
             // exactly their size.
             g.structSizeDelta = -12;
         }},
        {"nine coordinate sets", [](GeometryDesc &g) { g.format |= 0x00090000u; }},
        {"triangles without vertices", [](GeometryDesc &g) {
             // No vertices are left, but triangle (0, 1, 2) stays, so even index 0 is out of
             // range.
             g.numVertices = 0;
             g.morphTargets[0] = MorphTargetDesc{};
             g.morphTargets[0].positionsPresent = 0;
         }},
        {"struct version too new", [](GeometryDesc &g) { g.structVersion = 0x36000; }},
        {"material list too new", [](GeometryDesc &g) { g.matListVersion = 0x36000; }},
        {"broken material", [](GeometryDesc &g) { g.materials[0].stamp = ChunkStamp(0x36000); }},
        {"broken extension", [](GeometryDesc &g) { g.extension = {0x0E, 0x05, 0, 0, 0x40, 0, 0, 0}; }},
    };
    for (const Case &c : cases)
    {
        GeometryDesc desc = base;
        c.breakIt(desc);
        const int freesBefore = TestMemory::Get().frees;
        // Refused requests are subtracted because they made no block, which leaves a number that
        // can be compared with the frees.
        const int allocationsBefore = TestMemory::Get().allocations - TestMemory::Get().failedAllocations;
        EXPECT_EQ(Read(ChunkContents(Chunk(desc))), nullptr) << c.what;
        EXPECT_EQ(TestMemory::Get().allocations - TestMemory::Get().failedAllocations - allocationsBefore,
                  TestMemory::Get().frees - freesBefore)
            << c.what << ": every block made was freed";
        TakeError();
    }

    // A struct claiming more than the memory stream holds is refused before anything is made,
    // whatever its counts ask for.
    {
        GeometryDesc huge = base;
        // A native target needs only 24 bytes and no vertices or triangles, so the huge count
        // agrees with the claimed size and only the length of the stream gives it away.
        huge.format = rpGEOMETRYNATIVE;
        huge.triangles.clear();
        huge.morphTargets[0] = MorphTargetDesc{};
        huge.morphTargets[0].positionsPresent = 0;
        huge.setNumMorphTargets = true;
        huge.numMorphTargets = 0x08000000;
        std::vector<RwUInt8> contents = ChunkContents(Chunk(huge));
        // 24 * 0x08000000 is 0xC0000000, so the claim is 0xC0000010 and still fits in 32 bits.
        const RwUInt32 claimed = 16 + 24u * 0x08000000u;
        // The contents begin with the struct's header, whose second word, at byte 4, is its
        // length.
        std::memcpy(&contents[4], &claimed, sizeof(claimed));
        // Opened here instead of through Read, so that the allocation count is taken after the
        // stream exists and covers the geometry read alone.
        MemoryReader reader(contents);
        const int allocationsBefore = TestMemory::Get().allocations;
        EXPECT_EQ(RpGeometryStreamRead(reader.stream), nullptr);
        EXPECT_EQ(TestMemory::Get().allocations, allocationsBefore);
        EXPECT_EQ(TakeError().errorCode, E_RW_READ);
    }

    // A stream that ends anywhere inside the chunk.
    const std::vector<RwUInt8> contents = ChunkContents(Chunk(base));
    // Tries every length from 0 to one byte short of the full chunk, so the stream ends once
    // inside every header, array and sub-chunk.
    for (size_t cut = 0; cut < contents.size(); cut++)
    {
        std::vector<RwUInt8> shortened(contents.begin(), contents.begin() + static_cast<long>(cut));
        EXPECT_EQ(Read(shortened), nullptr) << "cut at " << cut;
        TakeError();
    }
}

TEST_P(GeometryStreamTest, AbsentArraysReadAsZeroAndExcessStructBytesAreSkipped)
{
    GeometryDesc desc;
    desc.format = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS;
    desc.numVertices = 3;
    // The presence word says there are no positions although the format names them, while the
    // normals are there and must be read from where they really start.
    desc.morphTargets[0].positionsPresent = 0;
    desc.morphTargets[0].normalsPresent = 1;
    desc.morphTargets[0].normals.assign(3, RwV3d{0, 1, 0});
    desc.triangles = {{0, 1, 2, 0}};
    desc.materials = {MaterialDesc{}};
    // The 3 absent positions would take 36 bytes; the other 5 make the excess no whole number of
    // words.
    desc.structSizeDelta = 36 + 5;   // room for the absent positions, and more
    const std::vector<RwUInt8> contents = ChunkContents(Chunk(desc));
    RwUInt32 end = 0;
    RpGeometry *read = Read(contents, &end);
    ASSERT_NE(read, nullptr);
    // The struct's stated size, not the data used from it, decides where the material list begins.
    // Without the skip the read would end early or fail.
    EXPECT_EQ(end, contents.size());
    for (RwInt32 i = 0; i < 3; i++)
    {
        EXPECT_EQ(read->morphTarget[0].verts[i].x, 0.0f);
        EXPECT_EQ(read->morphTarget[0].verts[i].z, 0.0f);
        // The normals keep their value, so the absent positions did not shift the data that
        // follows them.
        EXPECT_EQ(read->morphTarget[0].normals[i].y, 1.0f);
    }
    RpGeometryDestroy(read);
}

TEST_P(GeometryStreamTest, AFailedWriteGivesNull)
{
    RpGeometry *geometry = Make({rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED});
    CustomLog log;
    // Makes the stream's write callback fail, so the error arises in the stream and not in the
    // sort query.
    log.failWrites = true;
    RwStreamCustom custom = log.Callbacks();
    RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &custom);
    EXPECT_EQ(RpGeometryStreamWrite(geometry, stream), nullptr);
    RwStreamClose(stream, nullptr);
    // The error is not examined, only removed, so it does not remain pending after the test.
    TakeError();
    RpGeometryDestroy(geometry);
}

INSTANTIATE_TEST_SUITE_P(Modes, GeometryStreamTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
