// The matrix chunk: the bytes written, round trips of orthonormal and plain
// matrices, short and long struct payloads, the info reader, and refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "stream_test_util.h"

using namespace ostelin::test;

namespace
{

using MatrixChunk = EngineTest;

RwMatrix Skewed(RwUInt32 flags)
{
    RwMatrix m{};
    m.right = {1.0f, 0.01f, 0.0f};
    m.up = {-0.01f, 0.999f, 0.02f};
    m.at = {0.0f, -0.02f, 1.001f};
    m.pos = {5.0f, -6.0f, 7.5f};
    m.flags = flags;
    return m;
}

std::vector<RwUInt8> Write(const RwMatrix &m)
{
    MemoryWriter writer;
    EXPECT_EQ(RwMatrixStreamWrite(&m, writer.stream), &m);
    return writer.Finish();
}

RwUInt32 U32At(const std::vector<RwUInt8> &bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<RwUInt32>(bytes[at + 3]) << 24);
}

// The struct chunk of a matrix chunk with a payload of the given size: the
// rows of Skewed(0), its flags word and then filler, cut to size.
Bytes StructOf(RwUInt32 payloadSize, RwUInt32 flags, RwUInt32 stamp = 0x1400FFFFu)
{
    const RwMatrix m = Skewed(0);
    Bytes rows;
    for (const RwV3d *v : {&m.right, &m.up, &m.at, &m.pos})
        for (RwReal c : {v->x, v->y, v->z})
            rows.U32(std::bit_cast<RwUInt32>(c));
    rows.U32(flags).Fill(64, 0xAB);
    rows.data.resize(payloadSize);
    Bytes out;
    out.Header(rwID_STRUCT, payloadSize, stamp).Append(rows);
    return out;
}

TEST_F(MatrixChunk, WritesHeadersThenPackedRowsAndTheTypeBits)
{
    RwMatrix m = Skewed(0x20000 | 0x100);
    const std::vector<RwUInt8> bytes = Write(m);
    ASSERT_EQ(bytes.size(), 76u);
    EXPECT_EQ(RwMatrixStreamGetSize(&m), 64u);
    const RwUInt32 header[] = {0x0D, 64, 0x1400FFFF, 0x01, 52, 0x1400FFFF};
    for (size_t i = 0; i < 6; i++)
        EXPECT_EQ(U32At(bytes, 4 * i), header[i]) << i;
    EXPECT_EQ(std::bit_cast<RwReal>(U32At(bytes, 24)), m.right.x);
    EXPECT_EQ(std::bit_cast<RwReal>(U32At(bytes, 36)), m.up.x);  // packed at 12 bytes a row
    EXPECT_EQ(std::bit_cast<RwReal>(U32At(bytes, 60)), m.pos.x);
    EXPECT_EQ(U32At(bytes, 72), 0u) << "only the two type bits are kept";
}

TEST_F(MatrixChunk, RoundTripsOrthonormalAndPlainMatrices)
{
    // Flagged orthonormal but slightly skewed: it comes back exactly orthonormal.
    std::vector<RwUInt8> bytes = Write(Skewed(3));
    {
        MemoryReader reader(bytes);
        ASSERT_TRUE(RwStreamFindChunk(reader.stream, rwID_MATRIX, nullptr, nullptr));
        RwMatrix *m = RwMatrixStreamRead(reader.stream, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->flags, 3u);
        EXPECT_LT(_rwMatrixNormalError(m), 1e-6f);
        EXPECT_LT(_rwMatrixOrthogonalError(m), 1e-6f);
        EXPECT_EQ(m->pos.z, 7.5f);
        RwMatrixDestroy(m);
    }
    // Unflagged: back exactly as written, into the caller's matrix.
    const RwMatrix plain = Skewed(0);
    bytes = Write(plain);
    MemoryReader reader(bytes);
    ASSERT_TRUE(RwStreamFindChunk(reader.stream, rwID_MATRIX, nullptr, nullptr));
    RwMatrix into{};
    into.flags = rwMATRIXINTERNALIDENTITY | 0x100;
    EXPECT_EQ(RwMatrixStreamRead(reader.stream, &into), &into);
    EXPECT_EQ(into.flags, 0u);
    EXPECT_EQ(std::memcmp(&into.right, &plain.right, sizeof(RwV3d)), 0);
    EXPECT_EQ(std::memcmp(&into.at, &plain.at, sizeof(RwV3d)), 0);
    EXPECT_EQ(std::memcmp(&into.pos, &plain.pos, sizeof(RwV3d)), 0);
    EXPECT_EQ(reader.Offset(), bytes.size());
}

// A struct of 48 bytes (no flags word) reads with flags 0; one longer than 52
// is read for its 52 bytes and the rest skipped, so the next chunk follows.
TEST_F(MatrixChunk, ShortAndLongStructsReadWithinTheRecord)
{
    for (RwUInt32 size : {48u, 64u, 100u}) {
        Bytes chunk = StructOf(size, 3);
        chunk.Header(0x99, 0);  // the next chunk
        MemoryReader reader(chunk.data);
        RwMatrix m{};
        ASSERT_EQ(RwMatrixStreamRead(reader.stream, &m), &m) << size;
        EXPECT_EQ(m.flags, size >= 52 ? 3u : 0u) << size;
        EXPECT_EQ(m.pos.y, -6.0f) << size;
        EXPECT_TRUE(RwStreamFindChunk(reader.stream, 0x99, nullptr, nullptr)) << size;
    }
}

TEST_F(MatrixChunk, InfoReaderReportsTheStructItRead)
{
    Bytes chunk = StructOf(60, 2);
    chunk.Header(0x99, 0);
    MemoryReader reader(chunk.data);
    RwMatrixChunkInfo info{};
    RwInt32 bytesRead = 0;
    EXPECT_EQ(RwMatrixChunkInfoRead(reader.stream, &info, &bytesRead), &info);
    EXPECT_EQ(bytesRead, 72);
    EXPECT_EQ(info.type, 2);
    EXPECT_EQ(info.up.y, 0.999f);
    EXPECT_TRUE(RwStreamFindChunk(reader.stream, 0x99, nullptr, nullptr));

    // Too short for every field: refused rather than read into what follows.
    Bytes shortChunk = StructOf(48, 0);
    MemoryReader shortReader(shortChunk.data);
    TakeError();
    EXPECT_EQ(RwMatrixChunkInfoRead(shortReader.stream, &info, &bytesRead), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_READ);
}

TEST_F(MatrixChunk, BadChunksAreRefusedWithAnError)
{
    struct Case
    {
        const char *name;
        Bytes bytes;
        RwInt32 error;
    };
    Bytes cut = StructOf(52, 0);
    cut.data.resize(40);
    Case cases[] = {
        {"no struct chunk", Bytes().Header(0x02, 0), E_RW_ENDOFSTREAM},
        {"empty stream", Bytes(), E_RW_ENDOFSTREAM},
        {"newer version", StructOf(52, 0, 0x1800FFFF), E_RW_BADVERSION},
        {"older version", StructOf(52, 0, 0x0000030F), E_RW_BADVERSION},
        {"payload cut short", cut, E_RW_ENDOFSTREAM},
    };
    for (Case &c : cases) {
        MemoryReader reader(c.bytes.data);
        RwMatrix m = Skewed(0x100);
        const RwMatrix before = m;
        TakeError();
        EXPECT_EQ(RwMatrixStreamRead(reader.stream, &m), nullptr) << c.name;
        EXPECT_EQ(TakeError().errorCode, c.error) << c.name;
        EXPECT_EQ(std::memcmp(&m, &before, sizeof(RwMatrix)), 0) << c.name;
    }
}

TEST_F(MatrixChunk, AFailedWriteGivesNull)
{
    for (int failAt = 0; failAt < 3; failAt++) {
        CustomLog log;
        RwStreamCustom callbacks = log.Callbacks();
        int writes = 0;
        static int *counter;
        static int limit;
        counter = &writes;
        limit = failAt;
        callbacks.sfnwrite = [](void *, const void *, RwUInt32) -> RwBool { return (*counter)++ < limit; };
        RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &callbacks);
        const RwMatrix m = Skewed(0);
        EXPECT_EQ(RwMatrixStreamWrite(&m, stream), nullptr) << failAt;
        RwStreamClose(stream, nullptr);
    }
}

} // namespace
