// Native data (extension 0x510): the size and form of what a pre-instanced
// geometry writes, geometries that write nothing, accepted and refused
// versions and platforms, dynamic and pooled buffers on reading, a round trip
// through the geometry chunk drawn like the original, and every malformed
// payload refused with nothing kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "d3d8vertexbuffermanager.h"
#include "mesh_builder.h"
#include "nodes_fixture.h"
#include "rwbytes.h"
#include "wrldpipe.h"

namespace ostelin::test
{
namespace
{

// The stream builds its own memory block as it is written. Closing it with &memory hands that
// block and its length to the caller, who must free it. The bytes are copied out first, so the
// vector owns everything that is returned, and a failed write still frees the block before it is
// reported.
std::vector<RwUInt8> Written(const std::function<bool(RwStream *)> &write)
{
    RwMemory memory{};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    const bool ok = write(stream);
    RwStreamClose(stream, &memory);
    std::vector<RwUInt8> bytes;
    if (memory.start)
        bytes.assign(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    EXPECT_TRUE(ok);
    return bytes;
}

// The bytes are taken by value because the memory stream reads straight from the block it is
// given. The copy lives until the function returns, so a result must not point into it.
template <typename T> T Read(std::vector<RwUInt8> bytes, const std::function<T(RwStream *)> &read)
{
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    T result = read(stream);
    RwStreamClose(stream, nullptr);
    return result;
}

// There is no range check: offset + 4 must not pass the end, so callers assert the size first. The
// low half of a word is the earlier pair of bytes, which is why the indices 0, 1 read as
// 0x00010000.
RwUInt32 Word(const std::vector<RwUInt8> &bytes, size_t offset)
{
    const RwUInt8 *p = bytes.data() + offset;
    return _rwBytesGetUInt32(p);
}

// Overwrites four bytes in place and leaves the size alone, so a damaged payload keeps its layout
// unless a case also adds or drops bytes.
void PutWord(std::vector<RwUInt8> &bytes, size_t offset, RwUInt32 value)
{
    RwUInt8 *p = bytes.data() + offset;
    _rwBytesPutUInt32(p, value);
}

// An instance callback giving each mesh a pooled block of positions.
RwBool PositionsBlock(void *, D3D8MeshInstance *record, RwBool)
{
    // Three floats make the stride of 12, and three vertices therefore reserve 36 bytes. The
    // block's contents are not filled in, so a test using this callback can check sizes and
    // indices but not positions.
    record->stride = 12;
    record->vertexShader = 0x002;
    record->pooled = 1;
    return _rxD3D8VertexBufferManagerCreate(0x002, static_cast<RwUInt32>(record->numVertices) * 12,
                                            &record->vertexBuffer, &record->baseIndex);
}

class NativeTest : public NodesTest
{
  protected:
    // A native geometry of one mesh: 3 vertices with normals (stride 24), indices 0, 1, 2.
    RpGeometry *NativeGeometry()
    {
        // Instancing through RpAtomicInstance, rather than by rendering, is what makes the
        // geometry native and gives it something to write. Compare
        // OrdinaryGeometryWritesNoNativeData, where a rendered geometry has a size of 0.
        RpGeometry *geometry = Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS);
        RpAtomic *atomic = Atomic(geometry);
        EXPECT_TRUE(RpAtomicInstance(atomic));
        return geometry;
    }

    // A geometry to read into: same material list as the source, numTargets morph targets.
    RpGeometry *Target(RpGeometry *source, RwInt32 numTargets = 1)
    {
        // The target has room for 3 vertices but no triangles: what it draws has to come from the
        // payload.
        RpGeometry *geometry = RpGeometryCreate(3, 0, rpGEOMETRYNATIVE);
        m_Geometries.push_back(geometry);
        // A written record names its material by index, so the target needs the same list in the
        // same order. With an empty list, even index 0 would be refused.
        _rpMaterialListCopy(&geometry->matList, &source->matList);
        // A new geometry already has one morph target, so numTargets = 2 adds just one.
        if (numTargets > 1)
            RpGeometryAddMorphTargets(geometry, numTargets - 1);
        return geometry;
    }

    // The bytes must start at the struct header inside the native data chunk, as
    // _rpGeometryNativeWrite leaves them. The result is the target itself on success and null on
    // refusal.
    RpGeometry *ReadInto(RpGeometry *target, const std::vector<RwUInt8> &bytes)
    {
        return Read<RpGeometry *>(bytes, [&](RwStream *s) { return _rpGeometryNativeRead(s, target); });
    }
};

TEST_F(NativeTest, PreInstancedGeometryWritesItsBlocks)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = NativeGeometry();
    ASSERT_NE(nullptr, geometry->repEntry);
    // The payload is 4 bytes of platform, 4 of image size, a 48-byte image, 3 indices of 2 bytes
    // and 3 vertices of 24: 4 + 4 + 48 + 6 + 72 = 134. The chunk header adds 12.
    EXPECT_EQ(146, _rpGeometryNativeSize(geometry)) << "N = 134, plus the struct header";
    const std::vector<RwUInt8> bytes =
        Written([&](RwStream *s) { return _rpGeometryNativeWrite(s, geometry) == s; });
    ASSERT_EQ(146u, bytes.size());
    EXPECT_EQ(1u, Word(bytes, 0));
    EXPECT_EQ(134u, Word(bytes, 4));
    EXPECT_EQ(8u, Word(bytes, 12));
    // The image is a 4-byte header and one 44-byte record, 4 + 44 = 48. It starts at offset 20, so
    // the first record is at 24.
    EXPECT_EQ(48u, Word(bytes, 16));
    EXPECT_EQ(24u, Word(bytes, 24 + 4)) << "stride";
    // A pointer would mean nothing to the reader, so the material goes out as its place in the
    // list, and the two buffer pointers checked next go out as zero.
    EXPECT_EQ(0u, Word(bytes, 24 + 16)) << "material as its index";
    EXPECT_EQ(0u, Word(bytes, 24 + 28) | Word(bytes, 24 + 32)) << "buffer words";
    // The indices follow the only record at 24 + 44 = 68. Two 16-bit indices share the word, with
    // the second in its upper half.
    EXPECT_EQ(0x0001u, Word(bytes, 68) >> 16) << "indices 0, 1";

    // Inside the geometry chunk the sub-chunk says 146 and 146 bytes follow to the end.
    const std::vector<RwUInt8> chunk =
        Written([&](RwStream *s) { return RpGeometryStreamWrite(geometry, s) != nullptr; });
    // Asserted first because the subtraction below is unsigned and would wrap on a short chunk.
    // The offset is counted back from the end, so the test need not know how long the parts before
    // the native data are.
    ASSERT_GE(chunk.size(), 146u + 12u);
    const size_t at = chunk.size() - 146 - 12;
    EXPECT_EQ(static_cast<RwUInt32>(rwID_NATIVEDATAPLUGIN), Word(chunk, at));
    EXPECT_EQ(146u, Word(chunk, at + 4));
}

// An unindexed mesh has no index buffer in memory; it is written with the indices 0 .. n - 1 and
// read back into an index buffer holding them.
TEST_F(NativeTest, UnindexedMeshIsWrittenWithItsOwnIndices)
{
    ASSERT_TRUE(Start());
    RpMaterial *material = Material();
    RpGeometry *geometry = RpGeometryCreate(3, 0, rpGEOMETRYNATIVE);
    m_Geometries.push_back(geometry);
    _rpMaterialListAppendMaterial(&geometry->matList, material);
    // Only the number of indices counts in an unindexed mesh. The three zeros stand for three
    // vertices and are not used as indices.
    MeshBlock meshes(rpMESHHEADERUNINDEXED | rpMESHHEADERTRILIST, {{std::vector<RwUInt16>(3), material}});
    ASSERT_NE(nullptr, _rxD3D8Instance(geometry, geometry, &geometry->repEntry, meshes.Header(), PositionsBlock, TRUE));
    ASSERT_EQ(nullptr, Records(geometry->repEntry)[0].indexBuffer);
    // These are the platform and size words, the image, three made-up indices, three positions of
    // 12 bytes and the struct header: 8 + 48 + 6 + 36 + 12 = 110.
    EXPECT_EQ(8 + 48 + 6 + 36 + 12, _rpGeometryNativeSize(geometry));
    const std::vector<RwUInt8> bytes = Written([&](RwStream *s) { return _rpGeometryNativeWrite(s, geometry) == s; });
    ASSERT_EQ(110u, bytes.size());
    EXPECT_EQ(0x00010000u, Word(bytes, 68));
    // The third index is the last, at 68 + 4 = 72. The upper half of that word already belongs to
    // the vertices, so it is masked off.
    EXPECT_EQ(2u, Word(bytes, 72) & 0xFFFF);

    RpGeometry *target = Target(geometry);
    ASSERT_EQ(target, ReadInto(target, bytes));
    auto *indexBuffer = static_cast<IDirect3DIndexBuffer8 *>(Records(target->repEntry)[0].indexBuffer);
    ASSERT_NE(nullptr, indexBuffer);
    BYTE *indices = nullptr;
    // Offset and size 0 lock the whole buffer, which holds three indices.
    ASSERT_EQ(D3D_OK, indexBuffer->Lock(0, 0, &indices, D3DLOCK_READONLY));
    EXPECT_EQ((std::vector<RwUInt16>{0, 1, 2}), std::vector<RwUInt16>(reinterpret_cast<RwUInt16 *>(indices),
                                                                       reinterpret_cast<RwUInt16 *>(indices) + 3));
    indexBuffer->Unlock();
}

TEST_F(NativeTest, OrdinaryGeometryWritesNoNativeData)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = Geometry(3, {{0, 1, 2}}, rpGEOMETRYPOSITIONS);
    // Rendering instances the geometry too, so this shows that instanced data alone is not enough
    // to have native data written.
    RpAtomicRender(Atomic(geometry));
    EXPECT_EQ(0, _rpGeometryNativeSize(geometry));
    const std::vector<RwUInt8> chunk =
        Written([&](RwStream *s) { return RpGeometryStreamWrite(geometry, s) != nullptr; });
    // The scan compares each word from the start of the chunk with the plugin's ID, so a sub-chunk
    // header on a word boundary would be found. A failure prints its offset.
    for (size_t i = 0; i + 4 <= chunk.size(); i += 4)
        EXPECT_NE(static_cast<RwUInt32>(rwID_NATIVEDATAPLUGIN), Word(chunk, i)) << i;
}

// A pre-instanced geometry written in its chunk and read back draws the same calls.
TEST_F(NativeTest, RoundTripDrawsLikeTheOriginal)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = NativeGeometry();
    const std::vector<RwUInt8> chunk =
        Written([&](RwStream *s) { return RpGeometryStreamWrite(geometry, s) != nullptr; });
    // RwStreamFindChunk has to run first: it consumes the geometry's header and leaves the stream
    // at the body, where RpGeometryStreamRead begins.
    RpGeometry *copy = Read<RpGeometry *>(chunk, [](RwStream *s) {
        return RwStreamFindChunk(s, rwID_GEOMETRY, nullptr, nullptr) ? RpGeometryStreamRead(s) : nullptr;
    });
    ASSERT_NE(nullptr, copy);
    m_Geometries.push_back(copy);
    ASSERT_NE(nullptr, copy->repEntry);
    EXPECT_EQ(1u, Records(copy->repEntry)[0].pooled);

    // Collects the kind and five arguments of each indexed draw. Direct3D 8 takes the base vertex
    // through SetIndices and not through the draw call, so the copy may lie elsewhere in a pooled
    // buffer and still give an equal list.
    const auto draws = [&](RpGeometry *g) {
        D3D8TestRecord(true);
        D3D8TestClearCalls();
        EXPECT_NE(nullptr, RpAtomicRender(Atomic(g)));
        std::vector<std::vector<DWORD>> calls;
        for (const D3D8TestCall &call : D3D8TestCalls())
            if (call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVE)
                calls.push_back({static_cast<DWORD>(call.kind), call.a[0], call.a[1], call.a[2], call.a[3], call.a[4]});
        return calls;
    };
    const auto original = draws(geometry);
    // Two empty lists would compare equal, so the original must be seen to draw something.
    EXPECT_FALSE(original.empty());
    EXPECT_EQ(original, draws(copy));
    EXPECT_EQ(Records(geometry->repEntry)[0].vertexShader, Records(copy->repEntry)[0].vertexShader);
    EXPECT_EQ(Block(Records(geometry->repEntry)[0]), Block(Records(copy->repEntry)[0]));
}

TEST_F(NativeTest, BlendedGeometryReadsIntoDynamicBuffers)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = NativeGeometry();
    const std::vector<RwUInt8> bytes = Written([&](RwStream *s) { return _rpGeometryNativeWrite(s, geometry) == s; });
    // The same payload is read twice and only the number of morph targets differs, so the choice
    // of buffer follows the target geometry and not the pooled flag in the written record.
    for (RwInt32 targets : {1, 2})
    {
        SCOPED_TRACE(targets);
        RpGeometry *target = Target(geometry, targets);
        ASSERT_EQ(target, ReadInto(target, bytes));
        EXPECT_EQ(targets == 1 ? 1u : 0u, Records(target->repEntry)[0].pooled);
    }
}

TEST_F(NativeTest, SectorReadsIntoPooledBuffers)
{
    ASSERT_TRUE(Start(true));
    RpGeometry *geometry = NativeGeometry();
    const std::vector<RwUInt8> bytes = Written([&](RwStream *s) { return _rpGeometryNativeWrite(s, geometry) == s; });
    // The payload refers to material 0, and a sector looks its materials up in the world's list,
    // so the list needs an entry before the read.
    _rpMaterialListAppendMaterial(&m_World->matList, Records(geometry->repEntry)[0].material);
    // The world's root is used directly as a sector, which holds only because this world is not
    // split by planes.
    auto *sector = reinterpret_cast<RpWorldSector *>(m_World->rootSector);
    EXPECT_EQ(sector, Read<RpWorldSector *>(bytes, [&](RwStream *s) { return _rpWorldSectorNativeRead(s, sector); }));
    ASSERT_NE(nullptr, sector->repEntry);
    EXPECT_EQ(1u, Records(sector->repEntry)[0].pooled);
    EXPECT_EQ(0, _rpWorldSectorNativeSize(sector)) << "the world is not native";
    // The flag on the world, not the sector's instanced data, decides whether there is something
    // to write: the size goes from 0 to the 146 bytes that were read.
    m_World->flags |= rpWORLDNATIVE;
    EXPECT_EQ(146, _rpWorldSectorNativeSize(sector));
    std::vector<RwUInt8> rewritten = Written([&](RwStream *s) { return _rpWorldSectorNativeWrite(s, sector) == s; });
    // The two payloads are compared byte by byte, apart from the base index at record offset 36.
    // It depends on where the pooled block landed, so it is zeroed on both sides.
    std::vector<RwUInt8> expected = bytes;
    PutWord(expected, 24 + 36, 0); // the base index is the writer's own
    PutWord(rewritten, 24 + 36, 0);
    EXPECT_EQ(expected, rewritten);
    m_World->flags &= ~static_cast<RwUInt32>(rpWORLDNATIVE);
}

TEST_F(NativeTest, VersionsAndPlatform)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = NativeGeometry();
    const std::vector<RwUInt8> bytes = Written([&](RwStream *s) { return _rpGeometryNativeWrite(s, geometry) == s; });
    // 0x31000 is the oldest accepted version and 0x30FFF lies just below it. A bad version sets an
    // error code, while a wrong platform is reported by an assertion, so the last row expects no
    // code.
    const struct
    {
        RwUInt32 version;
        RwUInt32 platform;
        bool accepted;
        RwInt32 error;
    } cases[] = {
        {0x35000, 8, true, 0}, {0x31000, 8, true, 0}, {0x30FFF, 8, false, E_RW_BADVERSION}, {0x35000, 7, false, 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.version);
        // A new 12-byte header carries the version under test, and the good payload is appended
        // from byte 12. The platform is its first word, so it can be patched only after the
        // insert.
        std::vector<RwUInt8> modified =
            Written([&](RwStream *s) { return _rwStreamWriteVersionedChunkHeader(s, rwID_STRUCT, 134, c.version, 0xFFFF); });
        modified.insert(modified.end(), bytes.begin() + 12, bytes.end());
        PutWord(modified, 12, c.platform);
        RwError cleared{};
        // Reading the error also clears it, so a code left by an earlier case cannot pass for this
        // one's.
        RwErrorGet(&cleared);
        DebugRecorder::Get().Clear();
        RpGeometry *target = Target(geometry);
        EXPECT_EQ(c.accepted ? target : nullptr, ReadInto(target, modified));
        EXPECT_EQ(c.accepted, target->repEntry != nullptr);
        RwError error{};
        RwErrorGet(&error);
        if (c.error)
        {
            EXPECT_EQ(c.error, error.errorCode);
        }
        EXPECT_EQ(c.platform != 8, DebugRecorder::Get().Has(rwDEBUGASSERT, "rwID_PCD3D8 == id"));
    }
}

// Each malformed payload is refused with nothing kept: no entry, no block, no memory.
TEST_F(NativeTest, MalformedPayloadsAreRefused)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = NativeGeometry();
    const std::vector<RwUInt8> good = Written([&](RwStream *s) { return _rpGeometryNativeWrite(s, geometry) == s; });
    constexpr size_t kRecord = 24;           // first record in the sub-chunk
    constexpr size_t kIndices = kRecord + 44; // then the indices, then the vertices
    // Each entry damages a fresh copy of the good payload. Some need a second change to reach
    // their check: the 65,536-record image also raises the payload length, as it would otherwise
    // fail for being longer than its payload. That count would wrap to 0 in the 16-bit mesh count.
    const struct
    {
        const char *name;
        std::function<void(std::vector<RwUInt8> &)> damage;
    } cases[] = {
        {"image size not 4 + 44 n", [](auto &b) { PutWord(b, 16, 47); }},
        {"image size for two meshes", [](auto &b) { PutWord(b, 16, 92); }},
        {"image size past 65,535 records", [](auto &b) { PutWord(b, 4, 0x7FFFFFF0); PutWord(b, 16, 4 + 44 * 0x10000); }},
        {"mesh count not the image's", [](auto &b) { b[22] = 2; }},
        {"negative index count", [](auto &b) { PutWord(b, kRecord + 12, 0xFFFFFFFF); }},
        {"negative vertex count", [](auto &b) { PutWord(b, kRecord + 8, 0x80000000); }},
        {"material outside the list", [](auto &b) { PutWord(b, kRecord + 16, 1); }},
        {"negative material", [](auto &b) { PutWord(b, kRecord + 16, 0xFFFFFFFF); }},
        {"shader handle", [](auto &b) { PutWord(b, kRecord + 20, 0x13); }},
        {"format of another size", [](auto &b) { PutWord(b, kRecord + 20, 0x002); }},
        {"format of no size", [](auto &b) { PutWord(b, kRecord + 20, 0xF12); }},
        {"primitive type 0", [](auto &b) { PutWord(b, kRecord + 24, 0); }},
        {"primitive type 7", [](auto &b) { PutWord(b, kRecord + 24, 7); }},
        {"index outside its block", [](auto &b) { b[kIndices + 4] = 3; }},
        {"payload longer than its blocks", [](auto &b) { PutWord(b, 4, 135); b.push_back(0); }},
        {"more vertices than the payload holds", [](auto &b) { PutWord(b, kRecord + 8, 4); }},
        {"short stream", [](auto &b) { b.pop_back(); }},
        {"huge block", [](auto &b) { PutWord(b, kRecord + 8, 0x7FFFFFF); }},
    };
    // The source geometry still holds its own block, so the count is compared with this reading
    // and not with zero.
    RxD3D8VertexBufferManagerStats before{};
    _rxD3D8VertexBufferManagerGetStats(&before);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<RwUInt8> bytes = good;
        c.damage(bytes);
        RpGeometry *target = Target(geometry);
        // Taken after the target is made, so that only memory kept by the failed read would show
        // as a difference.
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(nullptr, ReadInto(target, bytes));
        EXPECT_EQ(nullptr, target->repEntry);
        EXPECT_EQ(live, TestMemory::Get().live.size());
        RxD3D8VertexBufferManagerStats after{};
        _rxD3D8VertexBufferManagerGetStats(&after);
        EXPECT_EQ(before.blocksCreated, after.blocksCreated);
    }
}

// Buffers that cannot be locked fail the write and the read.
TEST_F(NativeTest, FailedLocksFailWriteAndRead)
{
    ASSERT_TRUE(Start());
    RpGeometry *geometry = NativeGeometry();
    const std::vector<RwUInt8> good = Written([&](RwStream *s) { return _rpGeometryNativeWrite(s, geometry) == s; });
    // The mesh has an index buffer and a vertex buffer, each locked once. Skipping 0 or 1 locks
    // makes the first or the second of them fail.
    for (int skip : {0, 1})
    {
        SCOPED_TRACE(skip);
        D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, skip);
        RwMemory memory{};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
        EXPECT_EQ(nullptr, _rpGeometryNativeWrite(stream, geometry));
        RwStreamClose(stream, &memory);
        // The stream may already have taken memory before the lock failed, so the block is freed
        // here although the write returned null.
        RwFree(memory.start);

        D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, skip);
        RpGeometry *target = Target(geometry);
        EXPECT_EQ(nullptr, ReadInto(target, good));
        EXPECT_EQ(nullptr, target->repEntry);
        // Nothing pending means that the planned failure was reached, so the null result came from
        // the lock and not from an earlier refusal.
        EXPECT_EQ(0, D3D8TestPendingFailures(D3D8TEST_FAIL_LOCK));
    }
}

} // namespace
} // namespace ostelin::test
