// The image chunk: its exact bytes, the round trip at every depth, stored
// strides longer and shorter than the image's, and malformed chunks that must
// give null with nothing left allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "plcore/stream_test_util.h"

using namespace ostelin::test;

namespace
{

// Every test of this class runs once for each engine mode listed at the end. Images are written to
// memory or built as raw chunks, then read back through ReadChunk.
class ImageChunkTest : public EngineModeTest
{
  protected:
    static RwImage *PatternImage(RwInt32 width, RwInt32 height, RwInt32 depth)
    {
        RwImage *image = RwImageCreate(width, height, depth);
        RwImageAllocatePixels(image);
        // The fill covers stride * height, padding included, so comparisons of whole rows check
        // the padding bytes too. Since 7 is odd, values repeat only after 256 bytes.
        for (RwInt32 i = 0; i < image->stride * height; i++)
            image->cpPixels[i] = static_cast<RwUInt8>(i * 7 + 3);
        // The depth test comes first because 32-bit images have no palette and 1 << 32 is
        // undefined. Depth 4 fills 16 entries and depth 8 fills 256; entry 5 is {5, 6, 9, 200}.
        for (RwInt32 i = 0; depth != 32 && i < (1 << depth); i++)
            image->palette[i] = RwRGBA{static_cast<RwUInt8>(i), static_cast<RwUInt8>(i + 1), 9, 200};
        return image;
    }

    // Reads an image chunk's contents after its header.
    static RwImage *ReadChunk(std::vector<RwUInt8> &bytes)
    {
        MemoryReader reader(bytes);
        RwUInt32 type = 0;
        // RwImageStreamRead expects the stream just past the image header. A wrong header also
        // gives null, so callers that expect null must pass a valid one.
        if (!_rwStreamReadChunkHeader(reader.stream, &type, nullptr, nullptr, nullptr) || type != rwID_IMAGE)
            return nullptr;
        return RwImageStreamRead(reader.stream);
    }

    // An image chunk with the given struct fields followed by rowBytes bytes of rows and
    // paletteBytes bytes of palette.
    static std::vector<RwUInt8> Chunk(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 stride, size_t rowBytes,
                                      size_t paletteBytes)
    {
        // The body is built first because the outer header needs its size.
        Bytes body;
        // The struct covers just the four numbers, 16 bytes; rows and palette follow it directly
        // inside the image chunk.
        body.Header(rwID_STRUCT, 16).U32(static_cast<RwUInt32>(width)).U32(static_cast<RwUInt32>(height));
        body.U32(static_cast<RwUInt32>(depth)).U32(static_cast<RwUInt32>(stride));
        // Each row byte holds its own offset, so a pixel's value tells where in the stream it was
        // read from.
        for (size_t i = 0; i < rowBytes; i++)
            body.data.push_back(static_cast<RwUInt8>(i));
        body.Fill(paletteBytes, 0x5A);
        Bytes chunk;
        chunk.Header(rwID_IMAGE, body.Size()).Append(body);
        return chunk.data;
    }
};

TEST_P(ImageChunkTest, WritesTheDocumentedBytes)
{
    RwImage *image = PatternImage(3, 2, 8);
    // 12 for the struct header plus 16 for its fields, two rows of stride 4, and 256 palette
    // entries of 4 bytes: 1060, without the image chunk's own header.
    EXPECT_EQ(RwImageStreamGetSize(image), 28u + 8u + 1024u);
    MemoryWriter writer;
    ASSERT_EQ(RwImageStreamWrite(image, writer.stream), image);
    std::vector<RwUInt8> bytes = writer.Finish();
    ASSERT_EQ(bytes.size(), 12u + 28u + 8u + 1024u);
    Bytes expected;
    expected.Header(rwID_IMAGE, 1060).Header(rwID_STRUCT, 16).U32(3).U32(2).U32(8).U32(4);
    // Compares the first 40 bytes: two headers of 12 and the 16 of the struct. The pixels start at
    // 40 and the palette at 48.
    EXPECT_TRUE(std::equal(expected.data.begin(), expected.data.end(), bytes.begin()));
    EXPECT_EQ(std::memcmp(&bytes[40], image->cpPixels, 8), 0);
    EXPECT_EQ(std::memcmp(&bytes[48], image->palette, 1024), 0);
    EXPECT_EQ(bytes[48 + 4 * 5 + 1], 6);  // entry 5, green
    RwImageDestroy(image);
}

TEST_P(ImageChunkTest, RoundTripsEveryDepth)
{
    // Width 5 leaves padding in the palettised rows, so the comparison below covers padded rows as
    // well as full ones.
    for (RwInt32 depth : {4, 8, 32})
    {
        RwImage *image = PatternImage(5, 3, depth);
        MemoryWriter writer;
        ASSERT_EQ(RwImageStreamWrite(image, writer.stream), image);
        std::vector<RwUInt8> bytes = writer.Finish();
        RwImage *read = ReadChunk(bytes);
        ASSERT_NE(read, nullptr) << depth;
        EXPECT_EQ(read->width, 5);
        EXPECT_EQ(read->height, 3);
        EXPECT_EQ(read->depth, depth);
        EXPECT_EQ(read->stride, image->stride);
        EXPECT_EQ(std::memcmp(read->cpPixels, image->cpPixels, static_cast<size_t>(image->stride) * 3), 0);
        if (depth != 32)
        {
            // The shift gives 4 << 4 = 64 bytes for 16 entries and 4 << 8 = 1024 for 256.
            EXPECT_EQ(std::memcmp(read->palette, image->palette, sizeof(RwRGBA) << depth), 0);
        }
        RwImageDestroy(read);
        RwImageDestroy(image);
    }
}

TEST_P(ImageChunkTest, StoredStridesThatDifferAreReadRowByRow)
{
    // Width 4 at 32 bits has stride 16; rows stored 20 apart lose their last 4 bytes.
    std::vector<RwUInt8> longer = Chunk(4, 2, 32, 20, 40, 0);
    RwImage *image = ReadChunk(longer);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->stride, 16);
    EXPECT_EQ(image->cpPixels[0], 0);
    EXPECT_EQ(image->cpPixels[15], 15);
    // Row 1 starts at stream byte 20, not 16, so the four surplus bytes of row 0 were skipped.
    EXPECT_EQ(image->cpPixels[16], 20);
    EXPECT_EQ(image->cpPixels[31], 35);
    RwImageDestroy(image);

    // Width 3 at 8 bits has stride 4; unpadded rows of 3 fill the start of each row.
    std::vector<RwUInt8> shorter = Chunk(3, 2, 8, 3, 6, 1024);
    image = ReadChunk(shorter);
    ASSERT_NE(image, nullptr);
    // The fourth byte of each row is not in the stream and must read as 0.
    EXPECT_EQ(std::vector<RwUInt8>(image->cpPixels, image->cpPixels + 8),
              (std::vector<RwUInt8>{0, 1, 2, 0, 3, 4, 5, 0}));
    // The last palette entry is complete only if exactly 6 row bytes were consumed; taking 8 would
    // leave the palette 2 bytes short.
    EXPECT_EQ(image->palette[255].alpha, 0x5A);
    RwImageDestroy(image);
}

TEST_P(ImageChunkTest, MalformedChunksLeaveNothingBehind)
{
    struct Case
    {
        const char *what;
        RwInt32 width, height, depth, stride;
        size_t rowBytes, paletteBytes;
        RwInt32 error;  // 0: whatever the stream reports
    };
    // In "huge" the stride agrees with the width, and only the total, 0x10000 * 0x40000 = 2^34
    // bytes, is beyond 32 bits. "rows shorter than pixels" has 8 bytes for 16. "rows end early"
    // offers 40 of 64 bytes, and "palette ends early" 100 of 1024.
    const Case cases[] = {
        {"depth 0", 2, 2, 0, 8, 16, 0, E_RW_INVIMAGEDEPTH},
        {"depth 16", 2, 2, 16, 4, 8, 0, E_RW_INVIMAGEDEPTH},
        {"width 0", 0, 2, 32, 0, 0, 0, E_RW_INVIMAGEFORMAT},
        {"negative height", 2, -1, 32, 8, 0, 0, E_RW_INVIMAGEFORMAT},
        {"huge", 0x10000, 0x10000, 32, 0x40000, 0, 0, E_RW_INVIMAGEFORMAT},
        {"rows shorter than pixels", 4, 2, 32, 8, 16, 0, E_RW_INVIMAGEFORMAT},
        {"rows end early", 4, 4, 32, 16, 40, 0, 0},
        {"long rows end early", 4, 2, 32, 0x7FFFFFFF, 40, 0, 0},
        {"palette ends early", 2, 2, 8, 4, 8, 100, 0},
    };
    for (const Case &c : cases)
    {
        std::vector<RwUInt8> bytes = Chunk(c.width, c.height, c.depth, c.stride, c.rowBytes, c.paletteBytes);
        // Counted after the input bytes are built, so the comparison below sees only what the read
        // itself left allocated.
        const size_t live = TestMemory::Get().live.size();
        // Drops an error left by the previous case, so the code checked below belongs to this
        // read.
        TakeError();
        EXPECT_EQ(ReadChunk(bytes), nullptr) << c.what;
        EXPECT_EQ(TestMemory::Get().live.size(), live) << c.what;
        if (c.error)
        {
            EXPECT_EQ(TakeError().errorCode, c.error) << c.what;
        }
    }
    // No struct chunk, or a struct too short for its four numbers.
    Bytes noStruct;
    // The length of 12 is just the inner header, which announces an empty string chunk where the
    // struct should be.
    noStruct.Header(rwID_IMAGE, 12).Header(rwID_STRING, 0);
    EXPECT_EQ(ReadChunk(noStruct.data), nullptr);
    Bytes shortStruct;
    // 20 is a header of 12 plus two numbers; depth and stride are absent.
    shortStruct.Header(rwID_IMAGE, 20).Header(rwID_STRUCT, 8).U32(2).U32(2);
    EXPECT_EQ(ReadChunk(shortStruct.data), nullptr);
}

// A file whose writes fail from the n-th on (counting from 0; -1 never), through the engine's
// file functions, so a failed write is reported as a file stream reports it.
struct FailingFile
{
    static inline int failFrom = -1;
    // Counts write calls, failed ones included. Its address also serves as the file handle.
    static inline int writes = 0;
    static inline RwFileFunctions saved;

    // The handle only has to be non-null; none of these functions look at it.
    static void *Open(const RwChar *, const RwChar *) { return &writes; }
    static int Close(void *) { return 0; }
    static size_t Write(const void *, size_t size, size_t count, void *)
    {
        // Tested before the count goes up, so failFrom 0 fails the very first write. Later writes
        // keep failing as well.
        const bool fails = failFrom >= 0 && writes >= failFrom;
        writes++;
        // Like fwrite, the result is the number of items written, so 0 signals failure.
        return fails ? 0 : count;
    }
    static void Install(int from)
    {
        failFrom = from;
        writes = 0;
        RwFileFunctions *table = RwOsGetFileInterface();
        // The whole table is saved. Each Install needs its Restore before the next one, or saved
        // would hold these fakes.
        saved = *table;
        table->rwfopen = Open;
        table->rwfclose = Close;
        table->rwfwrite = Write;
    }
    static void Restore() { *RwOsGetFileInterface() = saved; }
};

TEST_P(ImageChunkTest, FailedWritesAreReported)
{
    RwImage *image = PatternImage(2, 2, 8);
    auto writeWithFailureFrom = [image](int from) {
        FailingFile::Install(from);
        RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, "image.rwi");
        // EXPECT and not ASSERT, because a fatal assertion returns void and this lambda returns a
        // value.
        EXPECT_NE(stream, nullptr);
        const RwImage *result = stream ? RwImageStreamWrite(image, stream) : nullptr;
        if (stream)
            RwStreamClose(stream, nullptr);
        // Restored only after the stream is closed, since closing still goes through the table.
        FailingFile::Restore();
        return result;
    };
    ASSERT_EQ(writeWithFailureFrom(-1), image);
    // The number of writes in a good run sets the loop's range; it is copied because the next
    // Install resets the counter.
    const int writes = FailingFile::writes;
    ASSERT_GE(writes, 3) << "headers, pixels and palette";

    // Each write in turn fails: the writer stops there, gives null and the error is reported.
    for (int from = 0; from < writes; from++)
    {
        TakeError();
        EXPECT_EQ(writeWithFailureFrom(from), nullptr) << from;
        EXPECT_EQ(TakeError().errorCode, E_RW_WRITE) << from;
        EXPECT_EQ(FailingFile::writes, from + 1) << "nothing is written after the failure";
    }
    RwImageDestroy(image);
}

// Supplies the modes for the TEST_P tests above, which have no parameter to run with otherwise.
INSTANTIATE_TEST_SUITE_P(Modes, ImageChunkTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
