// The spline chunk: its bytes, round trips, and every record a file can hold
// that no spline has.
#include <cstring>

#include "spline_test.h"

using namespace ostelin::test;

namespace
{

// Spline files here live in memory, so a test can build a file byte by byte with SplineChunk, hand
// it to the reader, and compare what the writer stored. Chunks consist of a 12-byte header, a
// 40-byte record and 12 bytes per control point; the sizes and cut points used below follow from
// those three numbers.
class SplineStreamTest : public SplineTest
{
  protected:
    static Bytes &File(const std::string &name) { return MemoryFiles::Get().files[name]; }
};

// Ten digits and the letters a to v make 32 characters, and the literal adds a terminator as a
// 33rd byte. Tests copy 32 bytes, so the terminator does not travel with the name.
const char kFullName[] = "0123456789abcdefghijklmnopqrstuv";  // all 32 name bytes used

TEST_F(SplineStreamTest, WrittenChunkIsTheDocumentedLayout)
{
    RpSpline *spline = RpSplineCreate(4, rpSPLINETYPECLOSEDLOOPBSPLINE, kSquare.data());
    ASSERT_NE(spline, nullptr);
    std::memcpy(spline->splineName, "loop", 5);
    // The size leaves out the chunk's own header: 40 bytes of record plus 4 points of 12 bytes is
    // 88, and the file is 12 + 88 = 100 bytes long.
    EXPECT_EQ(RpSplineStreamGetSize(spline), 88u);
    ASSERT_TRUE(RpSplineWrite(spline, "loop.spl"));
    EXPECT_EQ(File("loop.spl"), SplineChunk("loop", 4, 2, kSquare));
    RpSplineDestroy(spline);
}

TEST_F(SplineStreamTest, RoundTripKeepsPointsTypeAndNameBytes)
{
    for (RwInt32 type : {rpSPLINETYPEOPENLOOPBSPLINE, rpSPLINETYPECLOSEDLOOPBSPLINE})
    {
        SCOPED_TRACE(type);
        // Values such as 0.1f, -1e-20f and 1e20f would expose a conversion or rounding on the way
        // through the file, because the points are compared as raw bytes. Five points are enough
        // for both loop types.
        const std::vector<RwV3d> points = {{0.1f, -2, 3}, {4, 5.5f, -6}, {7, 8, 9.25f}, {-1e-20f, 1e20f, 0}, {1, 2, 3}};
        RpSpline *spline = RpSplineCreate(5, type, points.data());
        ASSERT_NE(spline, nullptr);
        std::memcpy(spline->splineName, kFullName, 32);
        ASSERT_TRUE(RpSplineWrite(spline, "path.spl"));
        RpSpline *read = RpSplineRead("path.spl");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->splineType, type);
        EXPECT_EQ(RpSplineGetNumControlPoints(read), 5);
        EXPECT_EQ(std::memcmp(read->ctrlPoints, points.data(), sizeof(RwV3d) * 5), 0);
        EXPECT_EQ(std::memcmp(read->splineName, kFullName, 32), 0);
        // With all 32 stored bytes in use the file holds no terminator, so the reader has to leave
        // a zero after them for the name to be usable as a C string.
        EXPECT_EQ(read->splineName[32], '\0');
        // The 88 bytes counted in the layout test leave no room for vertices, so the reader
        // derives them again from the control points. Equal points and equal type must give
        // bit-identical vertices.
        EXPECT_EQ(std::memcmp(read->vertices, spline->vertices, sizeof(RwV3d) * spline->vertexCount), 0);
        RpSplineDestroy(read);
        RpSplineDestroy(spline);
    }
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(SplineStreamTest, ChunkIsFoundAfterOtherChunksAndReadFromAnOpenStream)
{
    // The leading chunk is a 12-byte header that declares 4 payload bytes, so the spline header
    // starts at offset 16. The search has to step over the payload by its declared size to land
    // there.
    Bytes file = {0x01, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x14, 1, 2, 3, 4};  // a struct chunk first
    const Bytes chunk = SplineChunk("three", 3, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    file.insert(file.end(), chunk.begin(), chunk.end());
    MemoryFiles::Get().Put("after.spl", file);
    RpSpline *spline = RpSplineRead("after.spl");
    ASSERT_NE(spline, nullptr);
    EXPECT_STREQ(spline->splineName, "three");
    RpSplineDestroy(spline);

    // The payload alone through a memory stream.
    RwMemory memory = {const_cast<RwUInt8 *>(chunk.data()) + 12, static_cast<RwUInt32>(chunk.size() - 12)};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ASSERT_NE(stream, nullptr);
    // This call expects the stream to stand just past the chunk header, which is why the memory
    // block begins 12 bytes into the chunk. RpSplineRead finds the header itself.
    spline = RpSplineStreamRead(stream);
    RwStreamClose(stream, nullptr);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(RpSplineGetNumControlPoints(spline), 3);
    RpSplineDestroy(spline);
    // A 3-point loop from a file is valid data, not a caller's slip.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

TEST_F(SplineStreamTest, RefusedFiles)
{
    const std::vector<RwV3d> four = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Bytes truncated = SplineChunk("", 4, 1, four);
    // One byte is taken from the last point after the chunk was built, so the header and the count
    // still promise all four points: 99 bytes remain of 100.
    truncated.resize(truncated.size() - 1);
    Bytes shortRecord = SplineChunk("", 4, 1, {});
    // The record takes 40 bytes after the 12-byte header; 39 stops it one byte short, before a
    // point could be read.
    shortRecord.resize(12 + 39);
    struct Case
    {
        const char *name;
        Bytes file;
        RwInt32 error;  // 0: none of its own (a short read)
    };
    // An open loop needs at least 4 points and a closed one at least 3, so 3 and 2 are the nearest
    // refused counts. Five points need 40 + 60 = 100 bytes where the chunk has 88. For the huge
    // count, 0x7FFFFFFF * 12 + 40 wraps to 28 in 32 bits, which would look small enough, so the
    // check must not rely on a wrapped product.
    const Case cases[] = {
        {"type 0", SplineChunk("", 4, 0, four), E_RP_SPLINE_INVTYPE},
        {"type 3", SplineChunk("", 4, 3, four), E_RP_SPLINE_INVTYPE},
        {"open of 3", SplineChunk("", 3, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), E_RP_SPLINE_INVCONTROLS},
        {"closed of 2", SplineChunk("", 2, 2, {{0, 0, 0}, {1, 0, 0}}), E_RP_SPLINE_INVCONTROLS},
        {"negative count", SplineChunk("", -4, 1, four), E_RP_SPLINE_INVCONTROLS},
        {"count beyond the chunk", SplineChunk("", 5, 1, four), E_RP_SPLINE_INVCONTROLS},
        {"huge count", SplineChunk("", 0x7FFFFFFF, 2, four, 0x35000, 0xFFFFFFFF), E_RP_SPLINE_INVCONTROLS},
        {"newer version", SplineChunk("", 4, 1, four, 0x36000), E_RW_BADVERSION},
        {"points cut short", truncated, E_RW_ENDOFSTREAM},
        {"record cut short", shortRecord, E_RW_ENDOFSTREAM},
        {"no spline chunk", Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x14}, E_RW_ENDOFSTREAM},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryFiles::Get().Put("bad.spl", c.file);
        // Drops an error left by the previous case, so that the code read after the call belongs
        // to this file.
        TakeError();
        // Taken after the file is in place, so a difference afterwards can come only from the
        // read. A refused file must release the blocks it had already obtained.
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(RpSplineRead("bad.spl"), nullptr);
        EXPECT_EQ(TakeError(), c.error);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
    }
    EXPECT_EQ(RpSplineRead("missing.spl"), nullptr);
}

TEST_F(SplineStreamTest, PromisedPointsAreNotAllocatedBeforeTheyArrive)
{
    // 100 million points promised, within the 2 GB bound of a bare payload; the stream holds four.
    const RwInt32 promised = 100000000;
    Bytes payload = SplineChunk("", promised, 1, kSquare);
    payload.erase(payload.begin(), payload.begin() + 12);
    RwMemory memory = {payload.data(), static_cast<RwUInt32>(payload.size())};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ASSERT_NE(stream, nullptr);
    TestMemory &testMemory = TestMemory::Get();
    const size_t before = testMemory.sizes.size();
    const size_t live = testMemory.live.size();
    EXPECT_EQ(RpSplineStreamRead(stream), nullptr);
    RwStreamClose(stream, nullptr);
    EXPECT_EQ(testMemory.live.size(), live);
    // Looks at the blocks requested since the read began. Trusting the count would ask for 1.2 GB
    // at once; reading in blocks keeps a request to 4096 points, or 49152 bytes, until data has
    // really arrived.
    for (size_t i = before; i < testMemory.sizes.size(); i++)
        EXPECT_LE(testMemory.sizes[i], 4096u * sizeof(RwV3d));

    // Beyond the bound the record is refused outright.
    payload = SplineChunk("", 0x0AAAAAAA, 1, kSquare);
    // 0x0AAAAAAA points take 2147483640 bytes, which still fits below 2 GB, but the 40-byte record
    // brings the total to 2147483680 and over the bound. The check therefore has to include the
    // record.
    payload.erase(payload.begin(), payload.begin() + 12);
    // The payload was rebuilt, so the block must be described again; the old pointer and size
    // belonged to the earlier bytes.
    memory = {payload.data(), static_cast<RwUInt32>(payload.size())};
    stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ASSERT_NE(stream, nullptr);
    TakeError();
    EXPECT_EQ(RpSplineStreamRead(stream), nullptr);
    EXPECT_EQ(TakeError(), E_RP_SPLINE_INVCONTROLS);
    RwStreamClose(stream, nullptr);
}

TEST_F(SplineStreamTest, LongSplineReadsAcrossBlocks)
{
    std::vector<RwV3d> points;
    // 10000 points span at least three blocks of up to 4096. The x value differs for each index,
    // so a block that is dropped, repeated or put in the wrong place changes the comparison.
    for (int i = 0; i < 10000; i++)
        points.push_back({static_cast<RwReal>(i), static_cast<RwReal>(i % 7), static_cast<RwReal>(i % 3)});
    MemoryFiles::Get().Put("long.spl", SplineChunk("long", 10000, 1, points));
    RpSpline *spline = RpSplineRead("long.spl");
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(std::memcmp(spline->ctrlPoints, points.data(), sizeof(RwV3d) * points.size()), 0);
    RpSplineDestroy(spline);
}

TEST_F(SplineStreamTest, ReadUnderFailingMemory)
{
    MemoryFiles::Get().Put("square.spl", SplineChunk("sq", 4, 1, kSquare));
    TestMemory &memory = TestMemory::Get();
    // Each pass makes allocations fail from the n-th onwards, moving the failure one step further
    // into the read until the read gets all it needs. This covers each cleanup path without the
    // test knowing how many allocations there are.
    for (int n = 1;; n++)
    {
        ASSERT_LT(n, 50) << "the read never succeeded";
        const size_t live = memory.live.size();
        memory.FailFrom(n);
        RpSpline *spline = RpSplineRead("square.spl");
        // Failure is switched off before anything is checked or destroyed, so the test's own work
        // is not affected by it.
        memory.FailFrom(0);
        if (spline)
        {
            RpSplineDestroy(spline);
            break;
        }
        EXPECT_EQ(memory.live.size(), live) << "blocks left behind when allocation " << n << " failed";
        EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
    }
}

TEST_F(SplineStreamTest, FailedWritesReportFalse)
{
    RpSpline *spline = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, kSquare.data());
    ASSERT_NE(spline, nullptr);
    // The limits stop the 100-byte file at chosen places: before the header, right after it,
    // inside the record, right after the record (12 + 40 = 52), and one byte before the end.
    for (long limit : {0L, 12L, 44L, 52L, 99L})
    {
        SCOPED_TRACE(limit);
        MemoryFiles::Get().writeLimit = limit;
        EXPECT_FALSE(RpSplineWrite(spline, "out.spl"));
    }
    // The byte limit is lifted first, so the next failure comes from the refusal alone.
    MemoryFiles::Get().writeLimit = -1;
    MemoryFiles::Get().refuseWrites = true;
    EXPECT_FALSE(RpSplineWrite(spline, "out.spl"));
    MemoryFiles::Get().refuseWrites = false;
    TakeError();
    RpSplineDestroy(spline);
}

} // namespace
