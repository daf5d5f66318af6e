// Streams: memory growth and reads at the end, skips that must not wrap,
// file-name and file-handle streams through the file table, custom streams,
// and the errors each kind records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine_fixture.h"
#include "stream_test_util.h"

using namespace ostelin::test;

namespace
{

constexpr RwInt32 kCore = rwID_COREPLUGIN;

// Taking the error also clears it, so each call checks only what was recorded since the previous
// one, and a second call in a row would find none.
void ExpectError(RwInt32 pluginID, RwInt32 code)
{
    RwError error = TakeError();
    EXPECT_EQ(error.pluginID, pluginID);
    EXPECT_EQ(error.errorCode, code);
}

// With nothing recorded, the error reads as plug-in 0 with E_RW_NOERROR.
void ExpectNoError() { ExpectError(0, E_RW_NOERROR); }

// A file in the temporary folder, removed afterwards.
class TempFile
{
  public:
    explicit TempFile(const std::string &tag)
    {
        // The tag keeps files of different tests apart, and the process id keeps test processes
        // running at the same time from sharing one.
        m_Path = (std::filesystem::temp_directory_path() /
                  ("ostelin_stream_" + tag + "_" + std::to_string(::getpid()) + ".bin"))
                     .string();
        // A file left by an earlier run with the same process id would spoil tests that expect it
        // to be missing.
        std::filesystem::remove(m_Path);
    }
    // Removing a file that does not exist is no error, so tests that never create theirs need no
    // special case.
    ~TempFile() { std::filesystem::remove(m_Path); }
    // The pointer belongs to m_Path and is valid only while this object lives.
    const char *Name() const { return m_Path.c_str(); }

  private:
    std::string m_Path;
};

using MemoryStream = EngineModeTest;

TEST_P(MemoryStream, WriteGrowsByAtLeast512AndCloseGivesTheBytesWritten)
{
    // A zeroed description makes the stream start without a block, so the first write has to
    // allocate one.
    RwMemory none{};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
    ASSERT_NE(stream, nullptr);
    RwUInt8 small[10], large[600];
    for (int i = 0; i < 10; i++)
        small[i] = static_cast<RwUInt8>(i);
    // Values wrap at 256, so element 156 is 0 again; the comparison below uses the same array and
    // is not affected.
    for (int i = 0; i < 600; i++)
        large[i] = static_cast<RwUInt8>(100 + i);

    ASSERT_EQ(RwStreamWrite(stream, small, sizeof(small)), stream);
    // 10 bytes are needed but the growth is at least 512, so the block gets 512.
    EXPECT_EQ(stream->Type.memory.nSize, 512u);
    ASSERT_EQ(RwStreamWrite(stream, large, sizeof(large)), stream);
    // 502 bytes are free and 600 are needed. The block grows by the larger of 600 and 512, giving
    // 512 + 600 = 1112, not just the 98 bytes that are short.
    EXPECT_EQ(stream->Type.memory.nSize, 1112u);
    EXPECT_EQ(stream->position, 610u);

    RwMemory result{};
    // Closing with a result hands the block to the caller, who must free it. The length is the 610
    // bytes written, not the 1112 allocated.
    EXPECT_TRUE(RwStreamClose(stream, &result));
    ASSERT_NE(result.start, nullptr);
    EXPECT_EQ(result.length, 610u);
    EXPECT_EQ(std::memcmp(result.start, small, 10), 0);
    EXPECT_EQ(std::memcmp(result.start + 10, large, 600), 0);
    RwFree(result.start);
    ExpectNoError();
}

TEST_P(MemoryStream, NothingWrittenGivesNoBlock)
{
    RwMemory none{};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
    ASSERT_NE(stream, nullptr);
    RwUInt8 stale = 0;
    // Filled with a stale pointer and length, so the test passes only if closing overwrites both.
    RwMemory result{&stale, 99};
    EXPECT_TRUE(RwStreamClose(stream, &result));
    EXPECT_EQ(result.start, nullptr);
    EXPECT_EQ(result.length, 0u);
}

TEST_P(MemoryStream, AppendContinuesAfterTheExistingBytes)
{
    // Allocated with RwMalloc because the append stream resizes this block when it grows.
    auto *block = static_cast<RwUInt8 *>(RwMalloc(100));
    std::memset(block, 0xAB, 100);
    RwMemory memory{block, 100};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMAPPEND, &memory);
    ASSERT_NE(stream, nullptr);
    const RwUInt8 five[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(RwStreamWrite(stream, five, 5), stream);
    // The 100 bytes are full, so five more force a growth by the minimum: 100 + 512 = 612.
    EXPECT_EQ(stream->Type.memory.nSize, 612u);

    RwMemory result{};
    EXPECT_TRUE(RwStreamClose(stream, &result));
    ASSERT_NE(result.start, nullptr);
    EXPECT_EQ(result.length, 105u);
    EXPECT_EQ(result.start[99], 0xAB);
    EXPECT_EQ(std::memcmp(result.start + 100, five, 5), 0);
    // Only the returned pointer is freed. The growth may have moved the block, so the old pointer
    // must not be used after the write.
    RwFree(result.start);
}

TEST_P(MemoryStream, ReadPastTheEndGivesWhatIsLeftThenNothing)
{
    Bytes bytes;
    for (int i = 0; i < 20; i++)
        bytes.data.push_back(static_cast<RwUInt8>(i));
    MemoryReader reader(bytes.data);
    ASSERT_NE(reader.stream, nullptr);
    // Leaves 8 of the 20 bytes, fewer than the 12 requested next.
    ASSERT_EQ(RwStreamSkip(reader.stream, 12), reader.stream);

    RwUInt8 buffer[12];
    std::memset(buffer, 0xEE, sizeof(buffer));
    EXPECT_EQ(RwStreamRead(reader.stream, buffer, 12), 8u);
    EXPECT_EQ(buffer[0], 12);
    EXPECT_EQ(buffer[7], 19);
    // The 0xEE fill shows that a short read leaves the rest of the buffer untouched.
    EXPECT_EQ(buffer[8], 0xEE);
    ExpectError(kCore, E_RW_ENDOFSTREAM);
    EXPECT_EQ(RwStreamRead(reader.stream, buffer, 12), 0u);
    EXPECT_EQ(reader.stream->position, 20u);
}

// Runs each MemoryStream test once per engine mode, since blocks are allocated through the engine.
INSTANTIATE_TEST_SUITE_P(Modes, MemoryStream, OSTELIN_ENGINE_MODES, EngineModeName);

using StreamSkip = EngineTest;

TEST_F(StreamSkip, ACountFromAFileNeverWrapsPastTheEnd)
{
    // Counts that made "position + count" wrap to a small number when added in 32 bits.
    const RwUInt32 counts[] = {0xFFFFFFFFu, 0xFFFFFFF7u, 0x80000000u, 91u};
    for (RwUInt32 count : counts)
    {
        SCOPED_TRACE(count);
        Bytes bytes;
        bytes.Fill(100, 0x11);
        MemoryReader reader(bytes.data);
        RwUInt8 first[10];
        ASSERT_EQ(RwStreamRead(reader.stream, first, 10), 10u);
        EXPECT_EQ(RwStreamSkip(reader.stream, count), nullptr);
        // A refused skip does not stay where it was: it moves to the end of the data.
        EXPECT_EQ(reader.Offset(), 100u);
        ExpectError(kCore, E_RW_ENDOFSTREAM);
    }
}

TEST_F(StreamSkip, SkippingNothingSucceedsOnEveryKindEvenAtTheEnd)
{
    std::vector<RwUInt8> empty;
    // For an empty vector the reader passes a null start with length 0, so this also covers a
    // stream without a block.
    MemoryReader memory(empty);
    EXPECT_EQ(RwStreamSkip(memory.stream, 0), memory.stream);

    TempFile file("skipzero");
    // Opened and closed at once to leave an empty file, whose start is already its end.
    std::FILE *fp = std::fopen(file.Name(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
    RwStream *named = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file.Name());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(RwStreamSkip(named, 0), named);
    EXPECT_TRUE(RwStreamClose(named, nullptr));

    void *handle = RwFopen(file.Name(), "rb");
    ASSERT_NE(handle, nullptr);
    RwStream *byHandle = RwStreamOpen(rwSTREAMFILE, rwSTREAMREAD, handle);
    ASSERT_NE(byHandle, nullptr);
    EXPECT_EQ(RwStreamSkip(byHandle, 0), byHandle);
    EXPECT_TRUE(RwStreamClose(byHandle, nullptr));
    // Closing a handle stream leaves the handle open, so it is closed here.
    RwFclose(handle);

    CustomLog log;
    RwStreamCustom callbacks = log.Callbacks();
    RwStream *custom = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &callbacks);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(RwStreamSkip(custom, 0), custom);
    // A skip of zero is answered without calling the custom skip function.
    EXPECT_TRUE(log.skips.empty());
    EXPECT_TRUE(RwStreamClose(custom, nullptr));
    ExpectNoError();
}

TEST_F(StreamSkip, InPlaceReadsTakeAMemoryStreamsBytesWhereTheyLieOrNothing)
{
    std::vector<RwUInt8> bytes = {1, 2, 3, 4, 5, 6};
    MemoryReader memory(bytes);
    ASSERT_EQ(RwStreamSkip(memory.stream, 1), memory.stream);
    // The result points into the vector itself, so it is valid only while the vector lives and is
    // not resized.
    EXPECT_EQ(_rwStreamReadInPlace(memory.stream, 3), bytes.data() + 1);
    EXPECT_EQ(memory.Offset(), 4u);
    EXPECT_EQ(memory.stream->position, 4u);
    // Unlike RwStreamRead, which gives a short count, this is all or nothing: a refusal moves
    // neither position and records no error.
    EXPECT_EQ(_rwStreamReadInPlace(memory.stream, 3), nullptr) << "two bytes left";
    EXPECT_EQ(memory.Offset(), 4u);
    EXPECT_EQ(memory.stream->position, 4u);
    EXPECT_EQ(_rwStreamReadInPlace(memory.stream, 2), bytes.data() + 4);
    EXPECT_EQ(memory.Offset(), 6u);

    // Streams that copy give nothing and are left as they were.
    CustomLog log;
    log.source = bytes;
    RwStreamCustom callbacks = log.Callbacks();
    RwStream *custom = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &callbacks);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(_rwStreamReadInPlace(custom, 2), nullptr);
    EXPECT_EQ(custom->position, 0u);
    // The custom read function was not called, so an ordinary read can still follow from the same
    // place.
    EXPECT_EQ(log.readOffset, 0u);
    EXPECT_TRUE(RwStreamClose(custom, nullptr));
    MemoryWriter writer;
    // A write stream is refused even for zero bytes, so the refusal does not depend on the amount.
    EXPECT_EQ(_rwStreamReadInPlace(writer.stream, 0), nullptr);
    ExpectNoError();
}

using MemoryStreamFailure = EngineTest;

TEST_F(MemoryStreamFailure, GrowthPast4GBIsRefusedWithoutTouchingTheBlock)
{
    // An append stream over a description claiming nearly 4 GB: the growth must not wrap.
    RwUInt8 block[16] = {};
    RwMemory memory{block, 0xFFFFFE00u};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMAPPEND, &memory);
    ASSERT_NE(stream, nullptr);
    // Lets the test show that the refusal comes before any allocation is tried.
    const size_t allocationsBefore = TestMemory::Get().sizes.size();
    RwUInt8 data[600] = {};
    // The block would have to grow by 600, and 0xFFFFFE00 + 600 is 88 in 32 bits. A wrapped size
    // would allocate 88 bytes for a stream that believes it holds nearly 4 GB.
    EXPECT_EQ(RwStreamWrite(stream, data, sizeof(data)), nullptr);
    EXPECT_EQ(TestMemory::Get().sizes.size(), allocationsBefore);
    EXPECT_EQ(stream->Type.memory.memBlock, block);
    EXPECT_EQ(stream->Type.memory.nSize, 0xFFFFFE00u);
    // Memory errors are recorded under plug-in 0, not under the core plug-in like the stream's own
    // errors.
    ExpectError(0, E_RW_NOMEM);
    EXPECT_TRUE(RwStreamClose(stream, nullptr));
}

TEST_F(MemoryStreamFailure, OutOfMemoryKeepsTheBlockWrittenSoFar)
{
    MemoryWriter writer;
    ASSERT_NE(writer.stream, nullptr);
    RwUInt8 data[600];
    std::memset(data, 7, sizeof(data));

    // Makes the next allocation fail, which is the stream's first block.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RwStreamWrite(writer.stream, data, 10), nullptr);
    // The message gives the 512 bytes of the minimum growth, not the 10 bytes being written.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate 512 bytes of memory"));
    ExpectError(0, E_RW_NOMEM);

    // The same stream goes on working once memory is available again.
    ASSERT_EQ(RwStreamWrite(writer.stream, data, 10), writer.stream);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RwStreamWrite(writer.stream, data, 600), nullptr);
    // Here it gives the growth of 600, not the new total of 1112.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate 600 bytes of memory"));
    EXPECT_EQ(writer.stream->Type.memory.nSize, 512u);
    // The failed write added nothing, so closing still gives the 10 bytes written before it.
    std::vector<RwUInt8> bytes = writer.Finish();
    EXPECT_EQ(bytes, std::vector<RwUInt8>(10, 7));
}

TEST_F(MemoryStreamFailure, WritingToAReadStreamIsRefused)
{
    Bytes bytes;
    bytes.Fill(4, 0x55);
    MemoryReader reader(bytes.data);
    const RwUInt8 data[4] = {1, 2, 3, 4};
    // The refusal shows up as a null result and a debug assertion, and the source bytes must stay
    // as they were.
    EXPECT_EQ(RwStreamWrite(reader.stream, data, 4), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGASSERT, "(stream->accessType == rwSTREAMWRITE) || (stream->accessType == rwSTREAMAPPEND)"));
    EXPECT_EQ(bytes.data, std::vector<RwUInt8>(4, 0x55));
}

TEST_F(MemoryStreamFailure, UnknownTypesAndAccessTypesAreRefused)
{
    RwMemory memory{};
    // The casts produce values outside the accepted ones. The stream type and the access type each
    // have their own error code.
    EXPECT_EQ(RwStreamOpen(static_cast<RwStreamType>(7), rwSTREAMREAD, &memory), nullptr);
    ExpectError(kCore, E_RW_INVSTREAMTYPE);
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, static_cast<RwStreamAccessType>(4), &memory), nullptr);
    ExpectError(kCore, E_RW_INVSTREAMACCESSTYPE);
    // A missing description is caught by an assertion on pData.
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "pData"));
}

using FileStream = EngineTest;

TEST_F(FileStream, WriteAppendAndReadByName)
{
    TempFile file("named");
    RwStream *out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, file.Name());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(RwStreamWrite(out, "abcdef", 6), out);
    EXPECT_TRUE(RwStreamClose(out, nullptr));
    RwStream *more = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMAPPEND, file.Name());
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(RwStreamWrite(more, "ghij", 4), more);
    EXPECT_TRUE(RwStreamClose(more, nullptr));

    RwStream *in = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file.Name());
    ASSERT_NE(in, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(RwStreamRead(in, buffer, 2), 2u);
    // Two bytes read and three skipped leave the stream at offset 5, just before 'f'.
    EXPECT_EQ(RwStreamSkip(in, 3), in);
    // Eight bytes are asked for and five are left, so the read is short and records the end of the
    // stream. The position ends at 2 + 3 + 5 = 10.
    EXPECT_EQ(RwStreamRead(in, buffer, 8), 5u);
    EXPECT_EQ(std::string(buffer, 5), "fghij");
    ExpectError(kCore, E_RW_ENDOFSTREAM);
    EXPECT_EQ(in->position, 10u);
    EXPECT_TRUE(RwStreamClose(in, nullptr));
}

TEST_F(FileStream, AMissingFileReportsItsName)
{
    TempFile file("missing");
    // TempFile only makes up the name and creates nothing, so there is no file to open.
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file.Name()), nullptr);
    ExpectError(0, E_RW_BADOPEN);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, std::string("E_RW_BADOPEN : Error opening the file ") +
                                                           file.Name()));
}

TEST_F(FileStream, AccessTypeFourReportsBothErrors)
{
    TempFile file("access");
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, static_cast<RwStreamAccessType>(4), file.Name()), nullptr);
    // Two errors are raised but the first is the one kept: the later E_RW_BADOPEN does not replace
    // it.
    ExpectError(kCore, E_RW_INVSTREAMACCESSTYPE);
    // Both still reach the debug output, in the order they were raised.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGERROR),
              (std::vector<std::string>{"E_RW_INVSTREAMACCESSTYPE : Invalid stream access type.",
                                        std::string("E_RW_BADOPEN : Error opening the file ") + file.Name()}));
    // The access type is refused before anything is created on disk.
    EXPECT_FALSE(std::filesystem::exists(file.Name()));
}

TEST_F(FileStream, AHandleStreamLeavesTheHandleOpen)
{
    TempFile file("handle");
    std::FILE *fp = std::fopen(file.Name(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fputs("0123456789", fp);
    std::fclose(fp);

    void *handle = RwFopen(file.Name(), "rb");
    ASSERT_NE(handle, nullptr);
    RwStream *stream = RwStreamOpen(rwSTREAMFILE, rwSTREAMREAD, handle);
    ASSERT_NE(stream, nullptr);
    char buffer[4] = {};
    EXPECT_EQ(RwStreamRead(stream, buffer, 3), 3u);
    EXPECT_EQ(RwStreamSkip(stream, 2), stream);
    EXPECT_TRUE(RwStreamClose(stream, nullptr));
    // The stream works on the handle's own file position, so 3 bytes read and 2 skipped leave the
    // handle at 5.
    EXPECT_EQ(RwFtell(handle), 5);
    // A read through the handle still succeeds after the stream is closed and goes on at '5'.
    EXPECT_EQ(RwFread(buffer, 1, 1, handle), 1u);
    EXPECT_EQ(buffer[0], '5');
    EXPECT_EQ(RwFclose(handle), 0);
}

// File-table slots that count their calls and can refuse ftell.
struct FileTableSpy
{
    static inline int reads, writes, seeks, opens, closes;
    static inline bool refuseTell;
    // The table as it was before Install. Each spy function forwards through it, so Install must
    // run before any of them is called.
    static inline RwFileFunctions real;

    static void *Open(const RwChar *name, const RwChar *mode) { opens++; return real.rwfopen(name, mode); }
    static int Close(void *fp) { closes++; return real.rwfclose(fp); }
    static size_t Read(void *b, size_t s, size_t n, void *fp) { reads++; return real.rwfread(b, s, n, fp); }
    static size_t Write(const void *b, size_t s, size_t n, void *fp) { writes++; return real.rwfwrite(b, s, n, fp); }
    static int Seek(void *fp, long offset, int origin) { seeks++; return real.rwfseek(fp, offset, origin); }
    // -1 is what ftell gives on failure, so this imitates a handle whose position cannot be told.
    static long Tell(void *fp) { return refuseTell ? -1 : real.rwftell(fp); }

    // Must not run twice without Remove between: the second call would save the spies as the real
    // functions, and each would then call itself without end.
    static void Install()
    {
        reads = writes = seeks = opens = closes = 0;
        refuseTell = false;
        RwFileFunctions *table = RwOsGetFileInterface();
        // Copies the whole table before any slot changes, so Remove can put everything back with
        // one assignment.
        real = *table;
        table->rwfopen = Open;
        table->rwfclose = Close;
        table->rwfread = Read;
        table->rwfwrite = Write;
        table->rwfseek = Seek;
        table->rwftell = Tell;
    }
    static void Remove() { *RwOsGetFileInterface() = real; }
};

TEST_F(FileStream, EveryFileAccessGoesThroughTheFileTable)
{
    TempFile file("table");
    // Installed before the first stream is opened, so the counts below cover every call from here
    // on.
    FileTableSpy::Install();
    RwStream *out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, file.Name());
    ASSERT_NE(out, nullptr);
    RwStreamWrite(out, "xyz", 3);
    RwStreamClose(out, nullptr);
    RwStream *in = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file.Name());
    ASSERT_NE(in, nullptr);
    char c;
    RwStreamSkip(in, 1);
    RwStreamRead(in, &c, 1);
    RwStreamClose(in, nullptr);
    // One open and one close for each of the two streams, then one table call for each write, skip
    // and read. The skip goes through seek, so it adds nothing to the reads.
    EXPECT_EQ(FileTableSpy::opens, 2);
    EXPECT_EQ(FileTableSpy::closes, 2);
    EXPECT_EQ(FileTableSpy::writes, 1);
    EXPECT_EQ(FileTableSpy::seeks, 1);
    EXPECT_EQ(FileTableSpy::reads, 1);
    // The skip passed over 'x', so the spies also forwarded the real data.
    EXPECT_EQ(c, 'y');

    // A handle that refuses ftell is not a usable file.
    void *handle = RwFopen(file.Name(), "rb");
    // Set only after the handle is open, so that opening the stream is what meets the refusal.
    FileTableSpy::refuseTell = true;
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILE, rwSTREAMREAD, handle), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "-1 != RwFtell(voidptr.voidptr)"));
    // The refusal is only asserted; no error is recorded for RwErrorGet.
    ExpectNoError();
    RwFclose(handle);
    // Puts the saved table back once the last spied handle is closed.
    FileTableSpy::Remove();
}

using CustomStream = EngineTest;

TEST_F(CustomStream, CallbacksSeeEveryRequestAndTheirResultsPassThrough)
{
    CustomLog log;
    log.source = {1, 2, 3, 4, 5, 6};
    RwStreamCustom callbacks = log.Callbacks();
    RwStream *in = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &callbacks);
    ASSERT_NE(in, nullptr);
    RwUInt8 buffer[8] = {};
    EXPECT_EQ(RwStreamSkip(in, 2), in);
    // Two of the six bytes are skipped, so four are left for a request of eight, beginning with 3.
    EXPECT_EQ(RwStreamRead(in, buffer, 8), 4u);  // short, and no error of the stream's own
    EXPECT_EQ(buffer[0], 3);
    // Nothing is left, so the skip function returns FALSE. The stream turns that into null and its
    // position stays at 6.
    EXPECT_EQ(RwStreamSkip(in, 1), nullptr);
    EXPECT_EQ(in->position, 6u);
    EXPECT_TRUE(RwStreamClose(in, nullptr));
    EXPECT_EQ(log.closes, 1);
    ExpectNoError();

    RwStreamCustom noClose = log.Callbacks();
    // The close function is optional: closing must succeed without it, and the count of closes
    // stays at 1.
    noClose.sfnclose = nullptr;
    RwStream *out = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &noClose);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RwStreamWrite(out, buffer, 3), out);
    // The callback now returns FALSE before it logs anything, so writeSizes holds only the first
    // write and the position stays at 3.
    log.failWrites = true;
    EXPECT_EQ(RwStreamWrite(out, buffer, 3), nullptr);
    EXPECT_EQ(out->position, 3u);
    EXPECT_TRUE(RwStreamClose(out, nullptr));
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(log.writeSizes, std::vector<RwUInt32>{3});
    ExpectNoError();
}

} // namespace
