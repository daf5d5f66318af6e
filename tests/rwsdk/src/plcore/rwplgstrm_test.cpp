// Plug-in data in streams: the extension chunk's exact bytes, round trips with
// foreign sub-chunks, "always" callbacks, and every corrupt length refused
// without the reader running into the next object's data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "stream_test_util.h"

using namespace ostelin::test;

namespace
{

// Registers three plug-ins on a small object and sends their data through memory streams, both as
// the registry writes it and as hand-built chunks. The callbacks take their behaviour from s_State
// and record calls there, so a test sets a mode first, runs the registry function and then checks
// the counts. SetUp registers the plug-ins, attaches their stream callbacks and starts the engine
// before it creates the first object. Where the stopping place matters, a second chunk follows the
// extension chunk to show whether the stream went too far.
struct TestObject
{
    RwInt32 ownData;
};

// Shared by the tests of this file: each SetUp registers the plug-ins anew, which works because
// the engine shutdown in TearDown empties the registry.
RwPluginRegistry s_Registry = rwPLUGINREGISTRYINIT(sizeof(TestObject));

constexpr RwUInt32 kCounterID = 0xFF01;   // 4 bytes, written when not 0
constexpr RwUInt32 kNameID = 0xFF02;      // 6 bytes, written when its first byte is not 0
constexpr RwUInt32 kSizeOnlyID = 0xFF03;  // a size callback and no writer
constexpr RwUInt32 kForeignID = 0x77;     // no plug-in of this id
constexpr RwUInt32 kNameLength = 6;

// How the counter plug-in's reader behaves.
enum class ReadMode
{
    Exact,
    Short,     // reads 2 of its 4 bytes
    Overrun,   // reads 8
    Fail,
};

struct PluginState
{
    ReadMode readMode = ReadMode::Exact;
    bool nameWritesShort = false;
    bool alwaysResult = true;
    int alwaysCalls = 0;
    int counterReads = 0;
    int sizeOnlyReads = 0;
    std::vector<RwUInt32> readLengths;
};
PluginState s_State;
RwInt32 s_CounterOffset, s_NameOffset, s_SizeOnlyOffset;

// A plug-in's data inside a read-only object.
template <typename T> const T *ConstData(const void *object, RwInt32 offset)
{
    return reinterpret_cast<const T *>(static_cast<const RwUInt8 *>(object) + offset);
}

RwInt32 &Counter(void *object) { return *RWPLUGINOFFSET(RwInt32, object, s_CounterOffset); }
char *Name(void *object) { return RWPLUGINOFFSET(char, object, s_NameOffset); }

RwStream *CounterRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size)
{
    s_State.counterReads++;
    s_State.readLengths.push_back(static_cast<RwUInt32>(length));
    // Scratch space, so the short and overrunning reads leave the object's counter alone; 8 is the
    // largest read made into it.
    RwUInt8 bytes[8];
    switch (s_State.readMode)
    {
        case ReadMode::Exact: return RwStreamReadInt32(stream, &Counter(object), 4);
        // Reports success with 2 of 4 bytes consumed, so the registry has to skip the remaining 2
        // itself.
        case ReadMode::Short: return RwStreamRead(stream, bytes, 2) == 2 ? stream : nullptr;
        case ReadMode::Overrun: return RwStreamRead(stream, bytes, 8) == 8 ? stream : nullptr;
        case ReadMode::Fail: return nullptr;
    }
    return nullptr;
}
RwStream *CounterWrite(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size)
{
    return RwStreamWriteInt32(stream, ConstData<RwInt32>(object, offset), 4);
}
RwInt32 CounterSize(const void *object, RwInt32 offset, RwInt32 size)
{
    // Size 0 means that no sub-chunk is written, so a counter of 0 takes no room in the stream.
    return *ConstData<RwInt32>(object, offset) != 0 ? 4 : 0;
}
// The tests expect one call for a completed read even when the stream held no counter sub-chunk,
// and none after a corrupt length.
RwBool CounterAlways(void *object, RwInt32 offset, RwInt32 size)
{
    s_State.alwaysCalls++;
    return s_State.alwaysResult;
}

// Takes the sub-chunk's length as given, so a length above kNameLength must be refused before this
// runs or it would write past the 6-byte slot.
RwStream *NameRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size)
{
    return RwStreamRead(stream, Name(object), static_cast<RwUInt32>(length)) == static_cast<RwUInt32>(length)
               ? stream
               : nullptr;
}
RwStream *NameWrite(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size)
{
    // One byte less than NameSize promises, which the registry must notice.
    RwUInt32 count = s_State.nameWritesShort ? kNameLength - 1 : kNameLength;
    return RwStreamWrite(stream, ConstData<char>(object, offset), count);
}
RwInt32 NameSize(const void *object, RwInt32 offset, RwInt32 size)
{
    return *ConstData<char>(object, offset) ? static_cast<RwInt32>(kNameLength) : 0;
}

RwStream *SizeOnlyRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size)
{
    s_State.sizeOnlyReads++;
    return RwStreamSkip(stream, static_cast<RwUInt32>(length));
}
// Not 0, so a size total that forgot to look for a writer would come out 12 + 10 bytes too large.
RwInt32 SizeOnlySize(const void *object, RwInt32 offset, RwInt32 size) { return 10; }

RwBool Rights(void *object, RwInt32 offset, RwInt32 size, RwUInt32 extraData)
{
    return extraData != 0;
}

class PluginData : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        s_State = PluginState{};
        ASSERT_TRUE(EngineInitForTest(kFreeListMode));
        s_CounterOffset = _rwPluginRegistryAddPlugin(&s_Registry, sizeof(RwInt32), kCounterID, nullptr, nullptr,
                                                     nullptr);
        s_NameOffset = _rwPluginRegistryAddPlugin(&s_Registry, kNameLength, kNameID, nullptr, nullptr, nullptr);
        s_SizeOnlyOffset = _rwPluginRegistryAddPlugin(&s_Registry, 4, kSizeOnlyID, nullptr, nullptr, nullptr);
        ASSERT_GE(s_SizeOnlyOffset, 0);
        ASSERT_EQ(_rwPluginRegistryAddPluginStream(&s_Registry, kCounterID, CounterRead, CounterWrite, CounterSize),
                  s_CounterOffset);
        ASSERT_EQ(_rwPluginRegistryAddPlgnStrmlwysCB(&s_Registry, kCounterID, CounterAlways), s_CounterOffset);
        ASSERT_EQ(_rwPluginRegistryAddPluginStream(&s_Registry, kNameID, NameRead, NameWrite, NameSize),
                  s_NameOffset);
        ASSERT_EQ(_rwPluginRegistryAddPluginStream(&s_Registry, kSizeOnlyID, SizeOnlyRead, nullptr, SizeOnlySize),
                  s_SizeOnlyOffset);
        ASSERT_EQ(_rwPluginRegistryAddPlgnStrmRightsCB(&s_Registry, kNameID, Rights), s_NameOffset);
        static int openParams = 0;
        ASSERT_TRUE(RwEngineOpen(&openParams));
        ASSERT_TRUE(RwEngineStart());
        // Created after the registrations, because NewObject takes the object's size from the
        // registry as it stands at that moment.
        m_Object = NewObject();
    }
    void TearDown() override
    {
        // The objects go first: taking them apart needs the registry's entries, which the shutdown
        // drops, and the live count below is then expected to be 0.
        for (void *object : m_Objects)
        {
            _rwPluginRegistryDeInitObject(&s_Registry, object);
            RwFree(object);
        }
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    }

    void *NewObject()
    {
        void *object = RwMalloc(static_cast<size_t>(s_Registry.sizeOfStruct));
        // The plug-ins have no constructors, so this is what makes the counter and the name start
        // as zero, that is, with nothing to write.
        std::memset(object, 0, static_cast<size_t>(s_Registry.sizeOfStruct));
        _rwPluginRegistryInitObject(&s_Registry, object);
        m_Objects.push_back(object);
        return object;
    }

    // The extension chunk of m_Object, written through a memory stream.
    std::vector<RwUInt8> Written()
    {
        MemoryWriter writer;
        EXPECT_EQ(_rwPluginRegistryWriteDataChunks(&s_Registry, writer.stream, m_Object), &s_Registry);
        return writer.Finish();
    }

    void *m_Object = nullptr;
    std::vector<void *> m_Objects;
};

// A chunk that follows the extension chunk: the next object's data.
Bytes NextObject()
{
    Bytes bytes;
    bytes.Header(rwID_STRUCT, 4).U32(0xEEEEEEEEu);
    return bytes;
}

TEST_F(PluginData, AnObjectWithNothingToWriteGetsAnEmptyChunk)
{
    EXPECT_EQ(_rwPluginRegistryGetSize(&s_Registry, m_Object), 0);
    std::vector<RwUInt8> bytes = Written();
    // The bare 12-byte header: type, length 0 and version stamp, 32 bits each with the low byte
    // first.
    EXPECT_EQ(bytes, (std::vector<RwUInt8>{0x03, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x14}));

    MemoryReader reader(bytes);
    void *copy = NewObject();
    EXPECT_EQ(_rwPluginRegistryReadDataChunks(&s_Registry, reader.stream, copy), &s_Registry);
    EXPECT_EQ(s_State.alwaysCalls, 1);
    EXPECT_EQ(s_State.counterReads, 0);
    EXPECT_EQ(s_State.sizeOnlyReads, 0);
}

TEST_F(PluginData, RoundTripSkipsForeignSubChunks)
{
    Counter(m_Object) = 42;
    std::memcpy(Name(m_Object), "court!", kNameLength);
    // The size-only plug-in writes nothing, so it must not be counted.
    EXPECT_EQ(_rwPluginRegistryGetSize(&s_Registry, m_Object), (12 + 4) + (12 + 6));
    std::vector<RwUInt8> written = Written();
    ASSERT_EQ(written.size(), 12u + 34u);
    EXPECT_EQ(written[4], 34);

    // The written sub-chunks with a foreign one between them, then the next object.
    Bytes bytes;
    // The two written sub-chunks (34 bytes), a foreign header (12) and its 5 bytes make 51. The
    // odd length 5 shows that skipping does not round up to a multiple of 4.
    bytes.Header(rwID_EXTENSION, 34 + 12 + 5);
    // Bytes 0 to 11 are the written chunk's header, 12 to 27 the counter sub-chunk and 28 to 45
    // the name sub-chunk.
    bytes.data.insert(bytes.data.end(), written.begin() + 12, written.begin() + 28);
    bytes.Header(kForeignID, 5).Fill(5, 0x55);
    bytes.data.insert(bytes.data.end(), written.begin() + 28, written.end());
    bytes.Append(NextObject());

    MemoryReader reader(bytes.data);
    void *copy = NewObject();
    ASSERT_EQ(_rwPluginRegistryReadDataChunks(&s_Registry, reader.stream, copy), &s_Registry);
    EXPECT_EQ(Counter(copy), 42);
    EXPECT_EQ(std::string(Name(copy), kNameLength), "court!");
    EXPECT_EQ(s_State.alwaysCalls, 1);
    RwUInt32 type = 0;
    // Finding the next chunk's header here proves that the read stopped exactly at the end of the
    // extension chunk.
    ASSERT_TRUE(_rwStreamReadChunkHeader(reader.stream, &type, nullptr, nullptr, nullptr));
    EXPECT_EQ(type, rwID_STRUCT);
    EXPECT_TRUE(_rwPluginRegistryValidateObject(&s_Registry, copy));

    MemoryReader skipper(bytes.data);
    EXPECT_EQ(_rwPluginRegistrySkipDataChunks(&s_Registry, skipper.stream), &s_Registry);
    // 79 bytes in total less the 16 of the next object: the skip must stop at 63.
    EXPECT_EQ(skipper.Offset(), bytes.Size() - NextObject().Size());
}

TEST_F(PluginData, ReadersAreHeldToTheirSubChunk)
{
    Bytes bytes;
    bytes.Header(rwID_EXTENSION, 12 + 4 + 12 + kNameLength);
    bytes.Header(kCounterID, 4).U32(7);
    bytes.Header(kNameID, kNameLength).Data("abcdef");
    bytes.Append(NextObject());

    // What a reader leaves unread is skipped; the next sub-chunk still reads right.
    s_State.readMode = ReadMode::Short;
    MemoryReader shortReader(bytes.data);
    void *copy = NewObject();
    ASSERT_EQ(_rwPluginRegistryReadDataChunks(&s_Registry, shortReader.stream, copy), &s_Registry);
    EXPECT_EQ(std::string(Name(copy), kNameLength), "abcdef");
    // At 46, after 12 + 34 bytes, although the counter's reader took 2 bytes fewer than its
    // sub-chunk holds.
    EXPECT_EQ(shortReader.Offset(), bytes.Size() - NextObject().Size());

    // Reading past its sub-chunk, or failing, fails the object.
    for (ReadMode mode : {ReadMode::Overrun, ReadMode::Fail})
    {
        // The overrun takes the counter's 4 bytes and the first 4 of the name's header. Those
        // bytes exist, so the read itself succeeds and the registry has to detect the excess.
        s_State.readMode = mode;
        MemoryReader reader(bytes.data);
        EXPECT_EQ(_rwPluginRegistryReadDataChunks(&s_Registry, reader.stream, NewObject()), nullptr);
    }
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Plug-in 0xff01 read 8 bytes of its 4-byte sub-chunk"));
}

struct CorruptCase
{
    const char *name;
    Bytes extension;  // the extension chunk as found in the file
};

std::vector<CorruptCase> CorruptCases()
{
    std::vector<CorruptCase> cases;
    auto add = [&](const char *name, Bytes bytes) { cases.push_back({name, std::move(bytes)}); };
    Bytes wrap;  // 0xFFFFFFF8 + 12 wraps to 4 in 32 bits
    wrap.Header(rwID_EXTENSION, 24).Header(kCounterID, 0xFFFFFFF8u).U32(1).U32(2).U32(3);
    add("length + 12 wraps (known plug-in)", wrap);
    Bytes wrapForeign;
    // A foreign sub-chunk is skipped and not handed to a reader, so the same wrap is tried on that
    // path as well.
    wrapForeign.Header(rwID_EXTENSION, 24).Header(kForeignID, 0xFFFFFFF8u).U32(1).U32(2).U32(3);
    add("length + 12 wraps (foreign)", wrapForeign);
    Bytes tooLong;
    tooLong.Header(rwID_EXTENSION, 20).Header(kNameID, 30).Fill(8, 0x41);
    add("sub-chunk longer than its chunk", tooLong);
    Bytes headerCut;
    headerCut.Header(rwID_EXTENSION, 8).Fill(8, 0x42);
    add("no room for a sub-chunk header", headerCut);
    Bytes tail;
    // The zero-length sub-chunk uses 12 of the 14 bytes, and the 2 left over cannot hold another
    // header.
    tail.Header(rwID_EXTENSION, 14).Header(kForeignID, 0).Fill(2, 0x43);
    add("two bytes left after the last sub-chunk", tail);
    Bytes justOver;
    // The counter sub-chunk is sound and takes 16 of the 32 bytes. The second claims 5 bytes where
    // 4 remain, so the error shows up after one reader has already run.
    justOver.Header(rwID_EXTENSION, 16 + 12 + 4).Header(kCounterID, 4).U32(9).Header(kForeignID, 5).U32(0x44);
    add("second sub-chunk one byte over", justOver);
    return cases;
}

TEST_F(PluginData, CorruptLengthsAreRefusedWithoutReadingPastTheChunk)
{
    for (const CorruptCase &c : CorruptCases())
    {
        SCOPED_TRACE(c.name);
        // Offset at which the next object's chunk begins; a refusal may come earlier, hence the
        // check for at most this value.
        RwUInt32 chunkEnd = c.extension.Size();
        Bytes bytes = c.extension;
        bytes.Append(NextObject());
        for (bool skip : {false, true})
        {
            DebugRecorder::Get().Clear();
            MemoryReader reader(bytes.data);
            const RwPluginRegistry *result = skip
                                                 ? _rwPluginRegistrySkipDataChunks(&s_Registry, reader.stream)
                                                 : _rwPluginRegistryReadDataChunks(&s_Registry, reader.stream,
                                                                                   NewObject());
            EXPECT_EQ(result, nullptr);
            EXPECT_LE(reader.Offset(), chunkEnd);
            EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 1u);
        }
    }
    EXPECT_EQ(s_State.alwaysCalls, 0);
    // The counter's reader may see the sound 4-byte sub-chunk of the last case but not the
    // wrapping length 0xFFFFFFF8.
    for (RwUInt32 length : s_State.readLengths)
        EXPECT_EQ(length, 4u);
}

TEST_F(PluginData, ASubChunkTooLongForAReaderIsRefusedBeforeTheReaderRuns)
{
    // The chunk's declared length leaves room for a sub-chunk of 2 GB, which a reader's signed
    // length cannot carry; only the headers are needed, as nothing after them may be read.
    Bytes bytes;
    // 0x80000000 fits in 0xFFFFFFF0 - 12, so a check against the chunk's end passes and the limit
    // of a signed 32-bit length is what refuses it.
    bytes.Header(rwID_EXTENSION, 0xFFFFFFF0u).Header(kCounterID, 0x80000000u).U32(7);
    MemoryReader reader(bytes.data);
    EXPECT_EQ(_rwPluginRegistryReadDataChunks(&s_Registry, reader.stream, NewObject()), nullptr);
    EXPECT_EQ(s_State.counterReads, 0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE,
                                         "Extension sub-chunk 0xff01 of 2147483648 bytes is too long for its reader"));
    EXPECT_EQ(reader.Offset(), 24u);
}

TEST_F(PluginData, ExtensionChunksOfOtherVersionsAreRefused)
{
    for (RwUInt32 stamp : {0x0200FFFFu, 0x1800FFFFu})  // 0x30800 and 0x36000
    {
        Bytes bytes;
        // With length 0 there is no sub-chunk to object to, which leaves the stamp as the reason
        // for the refusal.
        bytes.Header(rwID_EXTENSION, 0, stamp);
        MemoryReader reader(bytes.data);
        EXPECT_EQ(_rwPluginRegistryReadDataChunks(&s_Registry, reader.stream, m_Object), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_BADVERSION);
    }
    std::vector<RwUInt8> none;
    MemoryReader empty(none);
    EXPECT_EQ(_rwPluginRegistryReadDataChunks(&s_Registry, empty.stream, m_Object), nullptr);
}

TEST_F(PluginData, AFailingAlwaysCallbackFailsTheRead)
{
    // The counter is 0, so the chunk is empty and the callback's result is what fails the read.
    s_State.alwaysResult = false;
    std::vector<RwUInt8> bytes = Written();
    MemoryReader reader(bytes);
    EXPECT_EQ(_rwPluginRegistryReadDataChunks(&s_Registry, reader.stream, m_Object), nullptr);
    EXPECT_EQ(s_State.alwaysCalls, 1);
}

TEST_F(PluginData, AWriterThatBreaksItsSizeFailsTheWrite)
{
    std::memcpy(Name(m_Object), "xyzzy!", kNameLength);
    s_State.nameWritesShort = true;
    MemoryWriter writer;
    EXPECT_EQ(_rwPluginRegistryWriteDataChunks(&s_Registry, writer.stream, m_Object), nullptr);
    EXPECT_TRUE(
        DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Plug-in 0xff02 wrote 5 bytes where its size callback gave 6"));
}

TEST_F(PluginData, RightsGoToThePlugInThatOwnsThem)
{
    EXPECT_EQ(_rwPluginRegistryInvokeRights(&s_Registry, kNameID, m_Object, 1), &s_Registry);
    // Null covers three cases here: the callback refused, the plug-in has no rights callback, and
    // the id is not registered.
    EXPECT_EQ(_rwPluginRegistryInvokeRights(&s_Registry, kNameID, m_Object, 0), nullptr);
    EXPECT_EQ(_rwPluginRegistryInvokeRights(&s_Registry, kCounterID, m_Object, 1), nullptr);
    EXPECT_EQ(_rwPluginRegistryInvokeRights(&s_Registry, kForeignID, m_Object, 1), nullptr);
    EXPECT_EQ(_rwPluginRegistryAddPluginStream(&s_Registry, kForeignID, CounterRead, CounterWrite, CounterSize), -1);
}

} // namespace
