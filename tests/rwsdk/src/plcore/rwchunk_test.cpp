// Chunk headers and typed data: the stamp's bytes and its decoding, finding a
// chunk among its siblings, the version policy, the complex-chunk table, and
// typed reads and writes including short reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "stream_test_util.h"

using namespace ostelin::test;

namespace
{

using ChunkHeader = EngineTest;

TEST_F(ChunkHeader, WritersStampTheCurrentVersionAndBuild)
{
    MemoryWriter writer;
    ASSERT_EQ(RwStreamWriteChunkHeader(writer.stream, rwID_FRAMELIST, 20), writer.stream);
    std::vector<RwUInt8> bytes = writer.Finish();
    EXPECT_EQ(bytes, (std::vector<RwUInt8>{0x0E, 0, 0, 0, 0x14, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x14}));

    MemoryReader reader(bytes);
    RwUInt32 type = 0, length = 0, version = 0, build = 0;
    ASSERT_TRUE(_rwStreamReadChunkHeader(reader.stream, &type, &length, &version, &build));
    EXPECT_EQ(type, 0x0Eu);
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(version, 0x35000u);
    EXPECT_EQ(build, 0xFFFFu);
}

TEST_F(ChunkHeader, StampsDecodeToVersionAndBuild)
{
    struct Case
    {
        RwUInt32 stamp, version, build;
    };
    const Case cases[] = {
        {0x1400FFFFu, 0x35000u, 0xFFFFu},
        {0x00000310u, 0x31000u, 0u},      // old style: the bare version >> 8
        {0x0000FFFFu, 0xFFFF00u, 0u},     // old style too, far too new
        {0x18030001u, 0x36003u, 1u},
        {0x0200FFFFu, 0x30800u, 0xFFFFu},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.stamp);
        Bytes bytes;
        bytes.Header(0x01, 0, c.stamp);
        MemoryReader reader(bytes.data);
        RwUInt32 version = 0, build = 0;
        ASSERT_TRUE(_rwStreamReadChunkHeader(reader.stream, nullptr, nullptr, &version, &build));
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(build, c.build);
    }
}

TEST_F(ChunkHeader, EveryValidVersionAndBuildRoundTrips)
{
    const RwUInt32 versions[] = {0x30001u, 0x31000u, 0x3103Fu, 0x33002u, 0x34005u, 0x35000u, 0x6FF3Fu};
    const RwUInt32 builds[] = {0u, 1u, 0x1234u, 0xFFFFu};
    for (RwUInt32 version : versions)
    {
        for (RwUInt32 build : builds)
        {
            SCOPED_TRACE(testing::Message() << std::hex << version << " " << build);
            MemoryWriter writer;
            ASSERT_EQ(_rwStreamWriteVersionedChunkHeader(writer.stream, 0x16, 3, version, build), writer.stream);
            std::vector<RwUInt8> bytes = writer.Finish();
            MemoryReader reader(bytes);
            RwUInt32 readVersion = 0, readBuild = 0;
            ASSERT_TRUE(_rwStreamReadChunkHeader(reader.stream, nullptr, nullptr, &readVersion, &readBuild));
            EXPECT_EQ(readVersion, version);
            EXPECT_EQ(readBuild, build);
        }
    }
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

TEST_F(ChunkHeader, AShortHeaderFailsAndLeavesTheOutputs)
{
    Bytes bytes;
    bytes.U32(0x0E).U32(20);
    MemoryReader reader(bytes.data);
    RwUInt32 type = 77, length = 77;
    EXPECT_FALSE(_rwStreamReadChunkHeader(reader.stream, &type, &length, nullptr, nullptr));
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(length, 77u);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_READ : Read error on stream"));
}

TEST_F(ChunkHeader, HeaderInfoMarksComplexChunks)
{
    const std::vector<RwUInt32> complexTypes = {0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                                0x0E, 0x0F, 0x10, 0x12, 0x14, 0x1A};
    std::vector<RwUInt32> types;
    for (RwUInt32 type = 0; type <= 0x20; type++)
        types.push_back(type);
    types.push_back(0x02665A00u);
    for (RwUInt32 type : types)
    {
        SCOPED_TRACE(type);
        Bytes bytes;
        bytes.Header(type, 0x1234, 0x0000310u);
        MemoryReader reader(bytes.data);
        RwChunkHeaderInfo info{};
        ASSERT_EQ(RwStreamReadChunkHeaderInfo(reader.stream, &info), reader.stream);
        EXPECT_EQ(info.type, type);
        EXPECT_EQ(info.length, 0x1234u);
        EXPECT_EQ(info.version, 0x31000u);
        EXPECT_EQ(info.buildNum, 0u);
        bool isComplex = std::find(complexTypes.begin(), complexTypes.end(), type) != complexTypes.end();
        EXPECT_EQ(info.isComplex, isComplex ? TRUE : FALSE);
    }
}

using FindChunk = EngineTest;

TEST_F(FindChunk, SkipsExactlyTheSiblingsBeforeTheOneSought)
{
    CustomLog log;
    Bytes bytes;
    bytes.Header(rwID_STRUCT, 20).Fill(20, 0x01).Header(rwID_FRAMELIST, 7).Fill(7, 0x0E);
    log.source = bytes.data;
    RwStreamCustom callbacks = log.Callbacks();
    RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &callbacks);
    ASSERT_NE(stream, nullptr);
    RwUInt32 length = 0, version = 0;
    EXPECT_TRUE(RwStreamFindChunk(stream, rwID_FRAMELIST, &length, &version));
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(version, 0x35000u);
    EXPECT_EQ(log.skips, std::vector<RwUInt32>{20});
    EXPECT_EQ(log.readOffset, 44u);
    RwStreamClose(stream, nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

TEST_F(FindChunk, FailsWhenTheStreamEndsFirst)
{
    Bytes bytes;
    bytes.Header(rwID_STRUCT, 4).Fill(4, 0).Header(rwID_STRING, 40).Fill(4, 0);
    MemoryReader reader(bytes.data);
    RwUInt32 length = 99;
    EXPECT_FALSE(RwStreamFindChunk(reader.stream, rwID_FRAMELIST, &length, nullptr));
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);
}

TEST_F(FindChunk, JudgesTheVersionOfTheChunkFound)
{
    struct Case
    {
        RwUInt32 stamp;
        bool accepted;
        bool errorRecorded;
        const char *message;  // nullptr: none
    };
    const Case cases[] = {
        {0x0000030Fu, false, true,
         "Old version 0x30f00 < rwLIBRARYBASEVERSION 0x31000, and should be converted with an older library"},
        {0x0200FFFFu, false, true,
         "Old version 0x30800 < rwLIBRARYBASEVERSION 0x31000, and should be converted with an older library"},
        {0x00000310u, true, true, "Old version 0x31000 < rwLIBRARYCURRENTVERSION 0x35000; content may be sub-optimal"},
        {0x0C00FFFFu, true, true, "Old version 0x33000 < rwLIBRARYCURRENTVERSION 0x35000; content may be sub-optimal"},
        {0x0C01FFFFu, true, false, nullptr},  // 0x33001
        {0x1400FFFFu, true, false, nullptr},  // 0x35000
        {0x1401FFFFu, false, true, "Version 0x35001 is newer than rwLIBRARYCURRENTVERSION 0x35000"},
        {0x1800FFFFu, false, true, "Version 0x36000 is newer than rwLIBRARYCURRENTVERSION 0x35000"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.stamp);
        DebugRecorder::Get().Clear();
        Bytes bytes;
        bytes.Header(rwID_MATRIX, 4, c.stamp).Fill(4, 0);
        MemoryReader reader(bytes.data);
        RwUInt32 length = 0;
        EXPECT_EQ(RwStreamFindChunk(reader.stream, rwID_MATRIX, &length, nullptr), c.accepted ? TRUE : FALSE);
        EXPECT_EQ(length, c.accepted ? 4u : 0u);
        EXPECT_EQ(reader.Offset(), 12u);
        EXPECT_EQ(TakeError().errorCode, c.errorRecorded ? E_RW_BADVERSION : E_RW_NOERROR);
        if (c.message)
            EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE), std::vector<std::string>{c.message});
        else
            EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 0u);
    }
}

using TypedData = EngineTest;

TEST_F(TypedData, RealsAreWrittenThroughA256ByteBuffer)
{
    RwReal reals[250];
    for (int i = 0; i < 250; i++)
        reals[i] = static_cast<RwReal>(i) * 0.5f;
    CustomLog log;
    RwStreamCustom callbacks = log.Callbacks();
    RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &callbacks);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(RwStreamWriteReal(stream, reals, sizeof(reals)), stream);
    EXPECT_EQ(log.writeSizes, (std::vector<RwUInt32>{256, 256, 256, 232}));
    ASSERT_EQ(log.written.size(), sizeof(reals));
    // Little-endian IEEE single: 0.5 is 00 00 00 3F.
    EXPECT_EQ(log.written[4], 0x00);
    EXPECT_EQ(log.written[7], 0x3F);
    EXPECT_EQ(std::memcmp(log.written.data(), reals, sizeof(reals)), 0);

    log.writeSizes.clear();
    EXPECT_EQ(RwStreamWriteReal(stream, reals, 0), stream);
    EXPECT_TRUE(log.writeSizes.empty());
    log.failWrites = true;
    EXPECT_EQ(RwStreamWriteReal(stream, reals, sizeof(reals)), nullptr);
    RwStreamClose(stream, nullptr);
}

TEST_F(TypedData, ArraysRoundTrip)
{
    const RwInt32 ints[3] = {-1, 0x12345678, 7};
    const RwInt16 shorts[3] = {-2, 0x1234, 9};
    const RwReal reals[2] = {1.5f, -0.25f};
    MemoryWriter writer;
    ASSERT_NE(RwStreamWriteInt32(writer.stream, ints, sizeof(ints)), nullptr);
    ASSERT_NE(RwStreamWriteInt16(writer.stream, shorts, sizeof(shorts)), nullptr);
    ASSERT_NE(RwStreamWriteReal(writer.stream, reals, sizeof(reals)), nullptr);
    std::vector<RwUInt8> bytes = writer.Finish();
    ASSERT_EQ(bytes.size(), 12u + 6u + 8u);
    EXPECT_EQ((std::vector<RwUInt8>(bytes.begin() + 4, bytes.begin() + 8)),
              (std::vector<RwUInt8>{0x78, 0x56, 0x34, 0x12}));

    MemoryReader reader(bytes);
    RwInt32 readInts[3] = {};
    RwInt16 readShorts[3] = {};
    RwReal readReals[2] = {};
    ASSERT_EQ(RwStreamReadInt32(reader.stream, readInts, sizeof(readInts)), reader.stream);
    ASSERT_EQ(RwStreamReadInt16(reader.stream, readShorts, sizeof(readShorts)), reader.stream);
    ASSERT_EQ(RwStreamReadReal(reader.stream, readReals, sizeof(readReals)), reader.stream);
    EXPECT_EQ(std::memcmp(readInts, ints, sizeof(ints)), 0);
    EXPECT_EQ(std::memcmp(readShorts, shorts, sizeof(shorts)), 0);
    EXPECT_EQ(std::memcmp(readReals, reals, sizeof(reals)), 0);
    // Reading nothing is no error.
    EXPECT_EQ(RwStreamReadInt32(reader.stream, readInts, 0), reader.stream);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

TEST_F(TypedData, AShortReadFails)
{
    Bytes bytes;
    bytes.U32(1).U32(2).Fill(2, 0);
    using Reader = RwStream *(*)(RwStream *, void *, RwUInt32);
    const Reader readers[] = {
        [](RwStream *s, void *d, RwUInt32 n) { return RwStreamReadInt32(s, static_cast<RwInt32 *>(d), n); },
        [](RwStream *s, void *d, RwUInt32 n) { return RwStreamReadInt16(s, static_cast<RwInt16 *>(d), n); },
        [](RwStream *s, void *d, RwUInt32 n) { return RwStreamReadReal(s, static_cast<RwReal *>(d), n); },
    };
    for (Reader read : readers)
    {
        MemoryReader reader(bytes.data);
        RwInt32 destination[4] = {};
        EXPECT_EQ(read(reader.stream, destination, sizeof(destination)), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_ENDOFSTREAM);
        // Nothing left at all: the read error is reported too.
        DebugRecorder::Get().Clear();
        EXPECT_EQ(read(reader.stream, destination, 4), nullptr);
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_READ : Read error on stream"));
        TakeError();
    }
}

} // namespace
