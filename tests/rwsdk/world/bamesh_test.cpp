// Mesh headers: the shared empty header, the sort order of meshes, the
// per-mesh reordering, build meshes growing by one, serial numbers, primitive
// types, the module's free list shared by engine instances, and the bin-mesh
// payload: sizes, runs of 256 indices, unknown materials written as 0, round
// trips of random geometries and hostile payloads refused without leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "geometry_fixture.h"
#include "rpworldpriv.h"

using namespace ostelin::test;

namespace
{

// Tests the mesh code from both sides: geometries are built and unlocked so that the library makes
// the headers, and headers are laid out by hand so that sizes and bytes can be predicted. Write
// turns a header into bytes, Read turns bytes back into a header, and Meshes gives the contents
// for comparing. Headers from MakeHeader and Read must be given to _rpMeshDestroy; a geometry's
// own header goes with the geometry. The order of NewMaterial calls decides the material numbers a
// test expects.
class MeshTest : public GeometryTest
{
  protected:
    // A header block built by hand: meshes of the given materials and indices.
    static RpMeshHeader *MakeHeader(const std::vector<MeshValues> &meshes, RwUInt32 flags = 0)
    {
        RwUInt32 total = 0;
        for (const MeshValues &mesh : meshes)
            total += static_cast<RwUInt32>(mesh.indices.size());
        RpMeshHeader *header = _rpMeshHeaderCreate(_rpMeshHeaderBlockSize(static_cast<RwUInt32>(meshes.size()), total));
        header->flags = flags;
        header->numMeshes = static_cast<RwUInt16>(meshes.size());
        header->serialNumber = 7;
        header->totalIndices = total;
        header->firstMeshOffset = 0;
        // The block holds the header, then the RpMesh array, then the indices of all the meshes in
        // one run. std::copy returns where the next mesh's indices begin, so after a mesh of 3 the
        // second points 3 indices in.
        auto *out = reinterpret_cast<RpMesh *>(header + 1);
        auto *next = reinterpret_cast<RwUInt16 *>(out + meshes.size());
        for (const MeshValues &mesh : meshes)
        {
            out->material = mesh.material;
            out->numIndices = static_cast<RwUInt32>(mesh.indices.size());
            out->indices = next;
            next = std::copy(mesh.indices.begin(), mesh.indices.end(), next);
            out++;
        }
        return header;
    }

    static std::vector<RwUInt8> Write(const RpMeshHeader *header, const RpGeometry *owner)
    {
        MemoryWriter writer;
        EXPECT_EQ(_rpMeshWrite(header, owner, writer.stream, &owner->matList), writer.stream);
        return writer.Finish();
    }

    static RpMeshHeader *Read(std::vector<RwUInt8> bytes, const RpGeometry *owner)
    {
        MemoryReader reader(bytes);
        // The owner's vertex count bounds the indices, and its material list turns stored numbers
        // back into pointers. A refused payload gives null; otherwise the caller destroys the
        // header.
        return _rpMeshRead(reader.stream, owner, &owner->matList, owner->numVertices);
    }
};

TEST_P(MeshTest, AGeometryWithoutTrianglesSharesTheEmptyHeader)
{
    RpGeometry *a = RpGeometryCreate(3, 0, 0);
    RpGeometry *b = RpGeometryCreateSpace(2.0f);
    ASSERT_EQ(RpGeometryUnlock(a), a);
    EXPECT_EQ(a->mesh, _rpMeshGetEmptyHeader());
    EXPECT_EQ(b->mesh, a->mesh);
    EXPECT_EQ(RpMeshHeaderGetPrimType(a->mesh), rwPRIMTYPETRILIST);
    EXPECT_EQ(b->morphTarget[0].boundingSphere.radius, 2.0f);

    // A polygon lock forgets it without freeing it (AddressSanitizer would catch a free).
    RpGeometryLock(a, rpGEOMETRYLOCKPOLYGONS);
    EXPECT_EQ(a->mesh, nullptr);
    // The call returns the header as usual but leaves its flags at 0 and records an assertion,
    // since a change here would show in other geometries that share the header.
    EXPECT_EQ(RpMeshHeaderSetPrimType(b->mesh, rwPRIMTYPETRISTRIP), b->mesh);
    EXPECT_EQ(b->mesh->flags, 0u) << "the shared header must never change";
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "header != &emptyMeshHeader"));
    RpGeometryDestroy(a);
    RpGeometryDestroy(b);
}

TEST_P(MeshTest, TranslucentMaterialsSortLastThenByListIndex)
{
    NewMaterial(200);   // m1, index 0, translucent
    NewMaterial();      // m2, index 1
    NewMaterial();      // m3, index 2
    RpGeometry *geometry = Build(9, {{0, 1, 2, 1}, {3, 4, 5, 0}, {6, 7, 8, 1}, {0, 4, 8, 2}});
    ASSERT_EQ(RpGeometryUnlock(geometry), geometry);
    const std::vector<MeshValues> meshes = Meshes(geometry->mesh);
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(meshes[0].material, materials[1]);
    // Opaque materials 1 and 2 keep their list order and translucent material 0 moves to the end.
    // The first mesh joins the two triangles of material 1, so the total is 6 + 3 + 3 = 12.
    EXPECT_EQ(meshes[0].indices.size(), 6u);
    EXPECT_EQ(meshes[1], (MeshValues{materials[2], {0, 4, 8}}));
    EXPECT_EQ(meshes[2], (MeshValues{materials[0], {3, 4, 5}}));
    EXPECT_EQ(geometry->mesh->totalIndices, 12u);
    EXPECT_EQ(geometry->mesh->flags, 0u);
    RpGeometryDestroy(geometry);
}

TEST_P(MeshTest, ReorderingWritesPassesOfTrianglesThatShareNoVertex)
{
    struct Case
    {
        std::vector<RwUInt16> in, out;
    };
    // A pass takes triangles that share no vertex with those it already holds and leaves the
    // others for a later pass. In the first case 2 3 4 waits because 0 1 2 has used vertex 2, 5 6
    // 7 still fits, and the second pass writes 2 3 4.
    const Case cases[] = {
        {{0, 1, 2, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 5, 6, 7, 2, 3, 4}},
        // A fan round vertex 0: one triangle per pass, in order.
        {{0, 1, 2, 0, 2, 3, 0, 3, 4}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        // Vertex numbers up to the top of the range.
        {{65535, 1, 2, 65535, 3, 4, 5, 6, 7}, {65535, 1, 2, 5, 6, 7, 65535, 3, 4}},
    };
    for (const Case &c : cases)
    {
        std::vector<RwUInt16> indices = c.in;
        RpMesh mesh{indices.data(), static_cast<RwUInt32>(indices.size()), nullptr};
        EXPECT_EQ(_rpMeshSortPolygonsInTriList(&mesh, nullptr, nullptr), &mesh);
        EXPECT_EQ(indices, c.out);
    }
}

TEST_P(MeshTest, ABuildMeshGrowsOneTriangleAtATime)
{
    // Room for 0 triangles leaves the array null, so the first add has to make it; from then on
    // room and count stay equal.
    RpBuildMesh *mesh = _rpBuildMeshCreate(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->meshTriangles, nullptr);
    for (RwUInt32 n = 1; n <= 3; n++)
    {
        ASSERT_EQ(_rpBuildMeshAddTriangle(mesh, nullptr, 0, 1, static_cast<RwInt32>(n), 0, 0, 0, 0), mesh);
        EXPECT_EQ(mesh->numTriangles, n);
        EXPECT_EQ(mesh->maxTriangles, n);
    }
    EXPECT_EQ(mesh->meshTriangles[2].vertIndex[2], 3);
    _rpBuildMeshDestroy(mesh);
}

TEST_P(MeshTest, HeadersTakeSerialNumbersAndPrimitiveTypesMapBothWays)
{
    NewMaterial();
    RpGeometry *geometry = Build(3, {{0, 1, 2, 0}});
    RpGeometryUnlock(geometry);
    const RwUInt16 first = geometry->mesh->serialNumber;
    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
    RpGeometryUnlock(geometry);
    EXPECT_EQ(geometry->mesh->serialNumber, first) << "a vertex lock keeps the header";
    // A polygon lock drops the header, so the unlock builds a new one with the next number. The
    // cast lets 0xFFFF be followed by 0.
    RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS);
    RpGeometryUnlock(geometry);
    EXPECT_EQ(geometry->mesh->serialNumber, static_cast<RwUInt16>(first + 1));

    const std::pair<RwPrimitiveType, RwUInt32> types[] = {
        {rwPRIMTYPETRILIST, 0x00},  {rwPRIMTYPETRISTRIP, 0x01}, {rwPRIMTYPETRIFAN, 0x02},
        {rwPRIMTYPELINELIST, 0x04}, {rwPRIMTYPEPOLYLINE, 0x08}, {rwPRIMTYPEPOINTLIST, 0x10},
    };
    // A flag outside the primitive bits is set first, to show that it survives each change. The
    // types follow one another on one header: going from 0x01 to 0x02 without clearing the old bit
    // would leave 0x03.
    geometry->mesh->flags = rpMESHHEADERUNINDEXED;
    for (const auto &[type, byte] : types)
    {
        RpMeshHeaderSetPrimType(geometry->mesh, type);
        EXPECT_EQ(geometry->mesh->flags, rpMESHHEADERUNINDEXED | byte);
        EXPECT_EQ(RpMeshHeaderGetPrimType(geometry->mesh), type);
    }
    geometry->mesh->flags = 0x03;
    EXPECT_EQ(RpMeshHeaderGetPrimType(geometry->mesh), rwPRIMTYPENAPRIMTYPE);
    RpGeometryDestroy(geometry);
}

TEST_P(MeshTest, ASecondInstanceSharesTheBuildMeshFreeList)
{
    const int allocations = TestMemory::Get().allocations;
    // The engine already holds one open instance, so this open raises the count to 2 and uses the
    // existing list. The close below only lowers the count, and the list must outlive it for the
    // build mesh made afterwards.
    ASSERT_NE(_rpMeshOpen(RwEngineInstance, _rpMeshModule.globalsOffset, 0), nullptr);
    EXPECT_EQ(TestMemory::Get().allocations, allocations) << "no second free list";
    EXPECT_EQ(_rpMeshModule.numInstances, 2);
    _rpMeshClose(RwEngineInstance, _rpMeshModule.globalsOffset, 0);
    RpBuildMesh *mesh = _rpBuildMeshCreate(1);
    ASSERT_NE(mesh, nullptr) << "the first instance still has its free list";
    _rpBuildMeshDestroy(mesh);
    // The engine's stop closes the last instance, which destroys it (leaks are checked there).
}

// --- The bin-mesh payload ---

TEST_P(MeshTest, PayloadSizeLeavesOutIndicesForANativeOwner)
{
    RpMaterial *m = NewMaterial();
    RpGeometry *plain = RpGeometryCreate(4, 0, 0);
    RpGeometry *native = RpGeometryCreate(4, 0, rpGEOMETRYNATIVE);
    // The size is 12 bytes of header, 8 for each mesh and 4 for each index: 12 + 2 * 8 + 9 * 4 =
    // 64. A native owner leaves out the 36 bytes of indices, which gives 28.
    RpMeshHeader *header = MakeHeader({{m, {0, 1, 2}}, {m, {1, 2, 3, 0, 1, 2}}});
    EXPECT_EQ(_rpMeshSize(header, plain), 64);
    EXPECT_EQ(_rpMeshSize(header, native), 28);
    // A material number at or past the list's length is refused on reading, so the native geometry
    // needs m in its list for number 0 to be valid.
    _rpMaterialListAppendMaterial(&native->matList, m);
    const std::vector<RwUInt8> bytes = Write(header, native);
    EXPECT_EQ(bytes.size(), 28u);
    RpMeshHeader *read = Read(bytes, native);
    ASSERT_NE(read, nullptr);
    const auto *meshes = reinterpret_cast<const RpMesh *>(read + 1);
    EXPECT_EQ(meshes[1].numIndices, 6u);
    EXPECT_EQ(meshes[1].indices, reinterpret_cast<const RwUInt16 *>(meshes + 2));
    _rpMeshDestroy(read);
    _rpMeshDestroy(header);
    RpGeometryDestroy(plain);
    RpGeometryDestroy(native);
}

// Records the length of every write.
RwBool RecordWrite(void *data, const void *, RwUInt32 length)
{
    static_cast<std::vector<RwUInt32> *>(data)->push_back(length);
    return TRUE;
}

TEST_P(MeshTest, IndicesAreWrittenInRunsOf256AndReadBackEqual)
{
    RpMaterial *m1 = NewMaterial();
    RpMaterial *stranger = NewMaterial();
    RpGeometry *owner = RpGeometryCreate(300, 0, 0);
    // Another material takes position 0 so that m1 is number 1 and can be told apart from the 0
    // written for an unknown material.
    _rpMaterialListAppendMaterial(&owner->matList, NewMaterial());
    _rpMaterialListAppendMaterial(&owner->matList, m1);
    std::vector<RwUInt16> indices(300);
    for (RwUInt16 i = 0; i < 300; i++)
        indices[i] = static_cast<RwUInt16>(299 - i);
    RpMeshHeader *header = MakeHeader({{m1, indices}, {stranger, {5, 6, 7}}});

    std::vector<RwUInt32> writes;
    RwStreamCustom custom = {nullptr, nullptr, RecordWrite, nullptr, &writes};
    RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &custom);
    EXPECT_EQ(_rpMeshWrite(header, owner, stream, &owner->matList), stream);
    RwStreamClose(stream, nullptr);
    // The header takes 12 bytes and each mesh starts with 8. The 16-bit indices are written as
    // 32-bit words, so 300 of them go out as 256 and 44, or 1024 and 176 bytes.
    EXPECT_EQ(writes, (std::vector<RwUInt32>{12, 8, 256 * 4, 44 * 4, 8, 3 * 4}));

    const std::vector<RwUInt8> bytes = Write(header, owner);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(_rpMeshSize(header, owner)));
    // Byte 16 follows the 12-byte header and the first mesh's 4-byte count. The second mesh starts
    // at 12 + 8 + 1200 = 1220, which puts its material number at 1224.
    EXPECT_EQ(WordAt(bytes, 16), 1u) << "m1 is at index 1";
    EXPECT_EQ(WordAt(bytes, 12 + 8 + 1200 + 4), 0u) << "a material not in the list is written as 0";
    RpMeshHeader *read = Read(bytes, owner);
    ASSERT_NE(read, nullptr);
    const std::vector<MeshValues> meshes = Meshes(read);
    EXPECT_EQ(meshes[0], (MeshValues{m1, indices}));
    EXPECT_EQ(meshes[1].indices, (std::vector<RwUInt16>{5, 6, 7}));
    // The stranger does not come back: its 0 is read as the list's first material, so an unlisted
    // material changes over a round trip.
    EXPECT_EQ(meshes[1].material, owner->matList.materials[0]);
    _rpMeshDestroy(read);

    // A stream that copies gives the same header, and the same refusal of an index at the count.
    for (bool bad : {false, true})
    {
        CustomLog log;
        log.source = bytes;
        if (bad)
        {
            // The last index is at byte 12 + 8 + 4 * 299 = 1216. The bytes 0x2C and 0x01, lowest
            // first, make 300, one more than the highest vertex number, 299.
            log.source[12 + 8 + 4 * 299] = 0x2C;   // the first mesh's last index: 300
            log.source[12 + 8 + 4 * 299 + 1] = 0x01;
        }
        RwStreamCustom callbacks = log.Callbacks();
        RwStream *in = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &callbacks);
        RpMeshHeader *copied = _rpMeshRead(in, owner, &owner->matList, owner->numVertices);
        RwStreamClose(in, nullptr);
        ASSERT_EQ(copied == nullptr, bad);
        if (copied)
        {
            EXPECT_EQ(Meshes(copied), meshes);
            _rpMeshDestroy(copied);
        }
    }
    _rpMeshDestroy(header);
    RpGeometryDestroy(owner);
}

TEST_P(MeshTest, HostilePayloadsAreRefused)
{
    NewMaterial();
    NewMaterial();
    RpGeometry *owner = Build(4, {});
    struct Case
    {
        const char *what;
        Bytes payload;
    };
    // A payload starts with the flags, the mesh count and the total of indices; a mesh then gives
    // its index count, material number and indices. This one stops just before the three indices
    // of its single mesh.
    auto good = [] { return Bytes().U32(0).U32(1).U32(3).U32(3).U32(1); };
    // The owner has 4 vertices and 2 materials, so index 4 and material 2 are the first values out
    // of range. The two count cases hold 6 indices against a total of 3, and 3 against a total of
    // 6.
    const Case cases[] = {
        {"too many meshes", Bytes().U32(0).U32(0x10000).U32(0)},
        {"primitive type 3", Bytes().U32(3).U32(0).U32(0)},
        {"primitive type 0x20", Bytes().U32(0x20).U32(0).U32(0)},
        {"material past the list", Bytes().U32(0).U32(1).U32(3).U32(3).U32(2).U32(0).U32(1).U32(2)},
        {"negative material", Bytes().U32(0).U32(1).U32(3).U32(3).U32(0xFFFFFFFF).U32(0).U32(1).U32(2)},
        {"counts above the total", Bytes().U32(0).U32(2).U32(3).U32(3).U32(0).U32(0).U32(1).U32(2).U32(3).U32(0)},
        {"counts below the total", Bytes().U32(0).U32(1).U32(6).U32(3).U32(0).U32(0).U32(1).U32(2)},
        {"index at the vertex count", good().U32(0).U32(1).U32(4)},
        {"stream ends in the indices", good().U32(0).U32(1)},
        {"stream ends in the header", Bytes().U32(0).U32(1)},
        {"a total the file does not hold", Bytes().U32(0).U32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0).U32(1)},
    };
    for (const Case &c : cases)
    {
        // Entries from this position on are the allocations of this one read. The last case claims
        // 0xFFFFFFFF indices, about 8 GiB at 2 bytes each, if the total were believed before the
        // data was seen.
        const size_t before = TestMemory::Get().sizes.size();
        EXPECT_EQ(Read(c.payload.data, owner), nullptr) << c.what;
        const std::vector<size_t> &sizes = TestMemory::Get().sizes;
        for (size_t i = before; i < sizes.size(); i++)
            EXPECT_LT(sizes[i], 1u << 20) << c.what << ": no allocation beyond what the file holds";
    }
    // Index 3 and material 1 are the highest valid values here. Without this check, a reader that
    // refused everything would pass the cases above.
    RpMeshHeader *read = Read(good().U32(0).U32(1).U32(3).data, owner);
    ASSERT_NE(read, nullptr) << "the well-formed payload the cases start from";
    _rpMeshDestroy(read);
    RpGeometryDestroy(owner);
}

TEST_P(MeshTest, UnlockKeepsEveryTriangleAndPayloadsRoundTrip)
{
    std::mt19937 random(21);
    for (int m = 0; m < 6; m++)
        NewMaterial(m == 2 ? 100 : 255);
    for (int round = 0; round < 40; round++)
    {
        // With so few vertices a triangle can repeat one, and with a single vertex it must be 0 0
        // 0. A triangle list keeps such triangles, so expected holds them too.
        const RwInt32 numVerts = 1 + static_cast<RwInt32>(random() % 40);
        const size_t numTriangles = random() % 60;
        std::vector<TestTriangle> triangles;
        std::vector<std::tuple<RpMaterial *, RwUInt16, RwUInt16, RwUInt16>> expected;
        for (size_t t = 0; t < numTriangles; t++)
        {
            const TestTriangle triangle = {static_cast<RwUInt16>(random() % numVerts),
                                           static_cast<RwUInt16>(random() % numVerts),
                                           static_cast<RwUInt16>(random() % numVerts),
                                           static_cast<int>(random() % materials.size())};
            triangles.push_back(triangle);
            expected.emplace_back(materials[triangle.material], triangle.v0, triangle.v1, triangle.v2);
        }
        RpGeometry *geometry = Build(numVerts, triangles);
        ASSERT_EQ(RpGeometryUnlock(geometry), geometry);

        // Unlocking may reorder the triangles, so both sides are sorted before they are compared.
        // The three vertices are compared in their given order, so a turned or even a rotated
        // triangle would fail.
        std::vector<std::tuple<RpMaterial *, RwUInt16, RwUInt16, RwUInt16>> got;
        std::vector<RpMaterial *> seen;
        for (const MeshValues &mesh : Meshes(geometry->mesh))
        {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), mesh.material), 0) << "one mesh per material";
            seen.push_back(mesh.material);
            for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
                got.emplace_back(mesh.material, mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]);
        }
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << "round " << round;

        const std::vector<RwUInt8> bytes = Write(geometry->mesh, geometry);
        EXPECT_EQ(bytes.size(), static_cast<size_t>(_rpMeshSize(geometry->mesh, geometry)));
        RpMeshHeader *read = Read(bytes, geometry);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Meshes(read), Meshes(geometry->mesh));
        EXPECT_EQ(read->flags, geometry->mesh->flags);
        EXPECT_EQ(read->totalIndices, geometry->mesh->totalIndices);
        _rpMeshDestroy(read);
        RpGeometryDestroy(geometry);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, MeshTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
