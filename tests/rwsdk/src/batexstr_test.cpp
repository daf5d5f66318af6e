// Stream forms of strings, textures and texture dictionaries on the fake
// device: exact bytes, round trips (a dictionary comes back in reverse
// order), the mipmapping settings a texture chunk reads its texture with,
// and hostile data: strings without a terminator, too long for the reader's
// buffer or absurdly long, struct chunks of any length, refused versions,
// dictionaries that end early or claim more textures than they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "fake_rasters.h"
#include "plcore/stream_test_util.h"

using namespace ostelin::test;

namespace
{

// A stand-in native texture body: a struct chunk of the 32-byte name and the mode word.
constexpr RwUInt32 kFakeBodyPayload = 36;

// The size covers the struct header as well as its payload, 12 + 36 = 48 bytes, but not the native
// texture chunk's own header, extension or anything else around the body.
RwBool FakeNativeSize(void *size, void *texture, RwInt32)
{
    *static_cast<RwUInt32 *>(size) = rwCHUNKHEADERSIZE + kFakeBodyPayload;
    return TRUE;
}

RwBool FakeNativeWrite(void *stream, void *object, RwInt32)
{
    auto *texture = static_cast<RwTexture *>(object);
    auto *out = static_cast<RwStream *>(stream);
    const RwInt32 word = static_cast<RwInt32>(texture->filterAddressing);
    // The name goes out as its full 32-byte array, whatever its length, so the payload size is
    // constant and FakeNativeRead can insist on it.
    return RwStreamWriteChunkHeader(out, rwID_STRUCT, kFakeBodyPayload) &&
           RwStreamWrite(out, texture->name, rwTEXTUREBASENAMELENGTH) &&
           RwStreamWriteInt32(out, &word, sizeof(word));
}

RwBool FakeNativeRead(void *stream, void *textureOut, RwInt32)
{
    auto *in = static_cast<RwStream *>(stream);
    RwUInt32 size = 0;
    // A payload of any other size fails the read; the "native body the device refuses" case relies
    // on this by patching 36 to 35.
    if (!RwStreamFindChunk(in, rwID_STRUCT, &size, nullptr) || size != kFakeBodyPayload)
        return FALSE;
    RwChar name[rwTEXTUREBASENAMELENGTH];
    RwInt32 word = 0;
    if (RwStreamRead(in, name, sizeof(name)) != sizeof(name) || !RwStreamReadInt32(in, &word, sizeof(word)))
        return FALSE;
    // The 32 bytes come straight from the stream and may lack a terminator, so the last one is
    // forced to nul before the name is used as a string.
    name[rwTEXTUREBASENAMELENGTH - 1] = '\0';
    RwTexture *texture = RwTextureCreate(RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE));
    if (!texture)
        return FALSE;
    RwTextureSetName(texture, name);
    // The whole mode word is put back at once, which lets the dictionary round trip find its
    // filter mode again.
    texture->filterAddressing = static_cast<RwUInt32>(word);
    *static_cast<RwTexture **>(textureOut) = texture;
    return TRUE;
}

// The payload is written exactly as given, with no terminator or padding added. "abcd" becomes a
// chunk of 4 bytes without a nul, so tests can build strings that the library's own writer would
// not produce.
Bytes StringChunk(const std::string &payload, RwUInt32 type = rwID_STRING, RwUInt32 stamp = 0x1400FFFFu)
{
    Bytes bytes;
    bytes.Header(type, static_cast<RwUInt32>(payload.size()), stamp);
    bytes.data.insert(bytes.data.end(), payload.begin(), payload.end());
    return bytes;
}

// A texture chunk's contents after its header.
Bytes TextureContents(RwUInt32 word, const std::string &name, const std::string &mask = "",
                      RwUInt32 structSize = 4)
{
    Bytes bytes;
    bytes.Header(rwID_STRUCT, structSize);
    // The word is stored low byte first and cut short when the struct is smaller than 4 bytes.
    // Bytes past the fourth are 0xEE, so a reader that let them into the word would give visibly
    // wrong modes.
    for (RwUInt32 i = 0; i < structSize; i++)
        bytes.data.push_back(i < 4 ? static_cast<RwUInt8>(word >> (8 * i)) : 0xEE);
    // Padding follows the library's writer: one to four nuls up to a whole word. "court" gets 3
    // and fills 8 bytes, while an empty name or mask still gets 4.
    bytes.Append(StringChunk(name + std::string(4 - name.size() % 4, '\0')));
    bytes.Append(StringChunk(mask + std::string(4 - mask.size() % 4, '\0')));
    bytes.Header(rwID_EXTENSION, 0);
    return bytes;
}

class TextureStreamTest : public EngineModeTest
{
  protected:
    // The base class starts the engine state first, because the fake functions are then stored in
    // its function table. Messages and errors left by that start are dropped last, so that a test
    // sees only its own.
    void SetUp() override
    {
        EngineModeTest::SetUp();
        FakeRasters::Get().Install();
        RWSRCGLOBAL(stdFunc)[rwSTANDARDNATIVETEXTUREGETSIZE] = FakeNativeSize;
        RWSRCGLOBAL(stdFunc)[rwSTANDARDNATIVETEXTUREREAD] = FakeNativeRead;
        RWSRCGLOBAL(stdFunc)[rwSTANDARDNATIVETEXTUREWRITE] = FakeNativeWrite;
        DebugRecorder::Get().Clear();
        TakeError();
        s_Reads.clear();
    }
    void TearDown() override
    {
        // Each test has to destroy the textures it made or read. The count is taken before the
        // base class tears down, so its clean-up cannot hide a raster left over.
        EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
        EngineModeTest::TearDown();
    }

    // The raster type is fixed here and callers add only format bits, such as the mipmap flags
    // that decide bit 16 of the written word. The caller owns the texture.
    static RwTexture *NamedTexture(const char *name, RwInt32 format = 0)
    {
        RwTexture *texture = RwTextureCreate(RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE | format));
        RwTextureSetName(texture, name);
        return texture;
    }

    // A read callback that records the name, mask and mipmapping settings it was called with.
    struct ReadCall
    {
        std::string name;
        std::string mask;
        RwBool mipmapping;
        RwBool autoMipmapping;
    };
    static RwTexture *RecordingRead(const RwChar *name, const RwChar *mask)
    {
        // The two settings are sampled during the call, since the texture reader changes them only
        // for that time. A null mask is recorded as "-", which keeps it apart from an empty one.
        s_Reads.push_back({name, mask ? mask : "-", RwTextureGetMipmapping(), RwTextureGetAutoMipmapping()});
        return NamedTexture(name);
    }
    // The callback is a plain function pointer with no user data, so its record has to be static.
    // It therefore outlives a test, and SetUp empties it.
    static inline std::vector<ReadCall> s_Reads;

    static bool Asserted(const std::string &text) { return DebugRecorder::Get().Has(rwDEBUGASSERT, text); }
};

// The payload is the length plus a terminator, rounded up to a multiple of 4: "abc" fits in 4
// bytes, while "abcd" needs 8. A null string is written just like an empty one, and both read back
// as "".
TEST_P(TextureStreamTest, StringChunksPadToWholeWordsWithOneToFourNuls)
{
    struct Case
    {
        const char *text;  // null: a null string
        RwUInt32 size;
    };
    const Case cases[] = {{nullptr, 4}, {"", 4}, {"abc", 4}, {"abcd", 8}, {"abcdefg", 8}, {"abcdefgh", 12}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(_rwStringStreamGetSize(c.text), c.size);
        MemoryWriter writer;
        EXPECT_EQ(_rwStringStreamWrite(c.text, writer.stream), c.text);
        EXPECT_FALSE(DebugRecorder::Get().Has(rwDEBUGASSERT, "length > 0"));  // no empty write for ""
        const std::string text = c.text ? c.text : "";
        std::vector<RwUInt8> bytes = writer.Finish();
        ASSERT_EQ(bytes.size(), rwCHUNKHEADERSIZE + c.size);
        // Only the type and size, the first 8 bytes, are built for the comparison; the version
        // stamp after them is not checked here.
        Bytes header;
        header.U32(rwID_STRING).U32(c.size);
        EXPECT_TRUE(std::equal(header.data.begin(), header.data.end(), bytes.begin()));
        std::vector<RwUInt8> payload(text.begin(), text.end());
        payload.resize(c.size, 0);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), bytes.begin() + rwCHUNKHEADERSIZE));

        MemoryReader reader(bytes);
        // Passing a null buffer makes the reader allocate the string, which then has to be
        // released with _rwStringDestroy.
        RwChar *read = _rwStringStreamFindAndRead(nullptr, reader.stream);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(std::string(read), text);
        _rwStringDestroy(read);
    }
}

TEST_P(TextureStreamTest, StringReaderTerminatesSkipsOtherChunksAndReadsSixteenBitUnits)
{
    struct Case
    {
        const char *what;
        Bytes bytes;
        std::string expected;
    };
    Bytes other;
    // The chunk to be skipped has a 3-byte payload, so the string header after it starts off a
    // word boundary; the reader must skip by the exact size and not a rounded one.
    other.Header(rwID_MATRIX, 3).Fill(3, 0x41).Append(StringChunk(std::string("ok\0\0", 4)));
    // In the second case 0x13 is the chunk type, not the stamp. Its 6 bytes hold 'h', 'i' and a
    // terminator as two-byte units, which come out as the plain string "hi".
    const Case cases[] = {
        {"no terminator", StringChunk("abcd"), "abcd"},
        {"sixteen-bit units", StringChunk(std::string("h\0i\0\0\0", 6), 0x13), "hi"},
        {"another chunk first", other, "ok"},
        {"empty payload", StringChunk(""), ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<RwUInt8> bytes = c.bytes.data;
        MemoryReader reader(bytes);
        RwChar *read = _rwStringStreamFindAndRead(nullptr, reader.stream);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(std::string(read), c.expected);
        EXPECT_EQ(reader.Offset(), bytes.size());
        _rwStringDestroy(read);

        // The same bytes are read again into a caller's buffer, where the reader has to return
        // that very pointer instead of an allocation.
        MemoryReader again(bytes);
        RwChar buffer[rwSTRINGSTREAMBUFFERSIZE];
        EXPECT_EQ(_rwStringStreamFindAndRead(buffer, again.stream), buffer);
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST_P(TextureStreamTest, StringReaderNeverOverrunsAndRefusesBadChunks)
{
    // A 300-character name into the caller's 128-character buffer: cut, terminated, rest skipped.
    Bytes longName = StringChunk(std::string(300, 'n'));
    longName.Append(StringChunk("tail"));
    std::vector<RwUInt8> bytes = longName.data;
    {
        MemoryReader reader(bytes);
        // Eight extra characters of 'X' lie behind the part the reader may use. With a size of
        // 128, indexes 0 to 126 hold 'n', 127 the terminator, and index 128 must still be 'X'.
        std::vector<RwChar> buffer(rwSTRINGSTREAMBUFFERSIZE + 8, 'X');
        ASSERT_EQ(_rwStringStreamFindAndRead(buffer.data(), reader.stream), buffer.data());
        EXPECT_EQ(std::string(buffer.data()), std::string(rwSTRINGSTREAMBUFFERSIZE - 1, 'n'));
        EXPECT_EQ(buffer[rwSTRINGSTREAMBUFFERSIZE], 'X');
        // Finding the next chunk shows that the unread rest of the 300 bytes was skipped and the
        // stream stands at a chunk header.
        RwChar *tail = _rwStringStreamFindAndRead(nullptr, reader.stream);
        ASSERT_NE(tail, nullptr);
        EXPECT_STREQ(tail, "tail");
        _rwStringDestroy(tail);
    }

    struct Case
    {
        const char *what;
        Bytes bytes;
        RwInt32 error;
    };
    Bytes truncated;
    // The header promises 200 bytes but 150 follow. What a 128-character buffer can keep is all
    // there, so in that form the shortage shows only in the part to be skipped.
    truncated.Header(rwID_STRING, 200).Fill(150, 'a');
    const Case cases[] = {
        {"payload ends early", truncated, E_RW_READ},
        {"refused version", StringChunk("abc", rwID_STRING, 0x0), E_RW_BADVERSION},
        {"no string chunk at all", Bytes{}.Header(rwID_MATRIX, 0), E_RW_READ},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        TakeError();
        std::vector<RwUInt8> data = c.bytes.data;
        MemoryReader reader(data);
        EXPECT_EQ(_rwStringStreamFindAndRead(nullptr, reader.stream), nullptr);
        MemoryReader again(data);
        RwChar buffer[rwSTRINGSTREAMBUFFERSIZE];
        EXPECT_EQ(_rwStringStreamFindAndRead(buffer, again.stream), nullptr);
        EXPECT_NE(TakeError().errorCode, 0);
    }
    // The version is refused with its own error.
    std::vector<RwUInt8> old = StringChunk("abc", rwID_STRING, 0x0).data;
    // A stream with a single read leaves just one error to look at, so the exact code can be
    // compared.
    MemoryReader reader(old);
    EXPECT_EQ(_rwStringStreamFindAndRead(nullptr, reader.stream), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADVERSION);
}

TEST_P(TextureStreamTest, StringPayloadsUpToTheLongestAreReadLongerOnesRefused)
{
    // Whole payloads in the stream, so only the length limit can refuse them.
    for (RwUInt32 payload : {static_cast<RwUInt32>(rwSTRINGSTREAMMAXPAYLOAD), rwSTRINGSTREAMMAXPAYLOAD + 4u})
    {
        SCOPED_TRACE(payload);
        const bool accepted = payload <= rwSTRINGSTREAMMAXPAYLOAD;
        // The payload is filled with characters and one final nul, so an accepted string has a
        // length of payload - 1, here 65535.
        std::vector<RwUInt8> bytes = StringChunk(std::string(payload - 1, 's') + '\0').data;
        TakeError();
        DebugRecorder::Get().Clear();
        MemoryReader reader(bytes);
        RwChar *read = _rwStringStreamFindAndRead(nullptr, reader.stream);
        EXPECT_EQ(read != nullptr, accepted);
        if (read)
        {
            EXPECT_EQ(std::strlen(read), payload - 1);
        }
        // This is also reached with a null pointer when the chunk was refused.
        _rwStringDestroy(read);
        MemoryReader again(bytes);
        RwChar buffer[rwSTRINGSTREAMBUFFERSIZE];
        // The limit holds for a caller's buffer too, even though the reader would keep no more
        // than 127 characters of the payload.
        EXPECT_EQ(_rwStringStreamFindAndRead(buffer, again.stream) != nullptr, accepted);
        if (!accepted)
        {
            EXPECT_EQ(TakeError().errorCode, E_RW_READ);
            EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "String chunk of " + std::to_string(payload) +
                                                                     " bytes is longer than 65536"));
        }
    }
}

TEST_P(TextureStreamTest, StringBufferThatCannotBeAllocatedIsReported)
{
    std::vector<RwUInt8> bytes = StringChunk("abcdefg").data;
    MemoryReader reader(bytes);
    // The failure is switched on after the reader is set up, so that it hits the string buffer,
    // and off again before the checks. The 8 bytes in the message are the 7 payload characters
    // plus room for a terminator.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(_rwStringStreamFindAndRead(nullptr, reader.stream), nullptr);
    TestMemory::Get().FailAllocation(0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate 8 bytes of memory"));
}

TEST_P(TextureStreamTest, TextureChunkBytesAndSize)
{
    // The size counts the contents without the texture chunk's own header: 16 for the struct
    // chunk, 12 + 4 for the name, 12 + 8 for the mask and 12 for the empty extension make 64. The
    // stream itself holds 76 bytes.
    RwTexture *texture = NamedTexture("abc");
    RwTextureSetMaskName(texture, "mask");
    RwTextureSetFilterMode(texture, rwFILTERMIPLINEAR);
    RwTextureSetAddressingU(texture, rwTEXTUREADDRESSCLAMP);
    RwTextureSetAddressingV(texture, rwTEXTUREADDRESSMIRROR);
    // 60 + 0 (name "abc") + 4 (mask "mask") + no plug-in data.
    EXPECT_EQ(RwTextureStreamGetSize(texture), 64u);

    MemoryWriter writer;
    ASSERT_EQ(RwTextureStreamWrite(texture, writer.stream), texture);
    std::vector<RwUInt8> bytes = writer.Finish();

    // A raster without automatic mip levels sets bit 16: its levels were supplied.
    Bytes expected;
    // The word 0x12304 holds the filter mode 4 in its low byte, U clamp (3) in bits 8 to 11, V
    // mirror (2) in bits 12 to 15, and bit 16.
    expected.Header(rwID_TEXTURE, 64, 0x1C02FFFF).Header(rwID_STRUCT, 4, 0x1C02FFFF).U32(0x12304);
    expected.Header(rwID_STRING, 4, 0x1C02FFFF).Data("abc").Fill(1, 0);
    expected.Header(rwID_STRING, 8, 0x1C02FFFF).Data("mask").Fill(4, 0);
    expected.Header(rwID_EXTENSION, 0, 0x1C02FFFF);
    // The stamp of the current version is whatever the chunk writer makes of 0x35000; take it
    // from the first header and compare everything else.
    RwUInt32 stamp = bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | (static_cast<RwUInt32>(bytes[11]) << 24);
    // These are the stamp offsets of the five headers, which start at 0, 12, 28, 44 and 64; the
    // stamp is the third word of a header, 8 bytes in.
    for (size_t at : {8, 20, 36, 52, 72})
        for (int i = 0; i < 4; i++)
            expected.data[at + i] = static_cast<RwUInt8>(stamp >> (8 * i));
    EXPECT_EQ(bytes, expected.data);
    RwTextureDestroy(texture);

    // A raster with automatic mip levels leaves bit 16 clear.
    RwTexture *automatic = NamedTexture("a", rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP);
    MemoryWriter autoWriter;
    ASSERT_EQ(RwTextureStreamWrite(automatic, autoWriter.stream), automatic);
    std::vector<RwUInt8> autoBytes = autoWriter.Finish();
    // The word starts at 24, after two headers of 12 bytes. Its third byte is included because it
    // carries bit 16; 0x1101 is nearest filtering with wrap in both directions.
    EXPECT_EQ(autoBytes[24] | (autoBytes[25] << 8) | (autoBytes[26] << 16), 0x1101);
    RwTextureDestroy(automatic);
}

TEST_P(TextureStreamTest, TextureReadChoosesMipmappingFromTheWordAndRestoresIt)
{
    struct Case
    {
        RwUInt32 word;
        RwBool mipmapping;
        RwBool autoMipmapping;
        RwUInt32 modes;  // what the new texture keeps
    };
    // A filter mode that samples mip levels turns mipmapping on, and bit 16 then turns automatic
    // levels off. For 0x00304 the filter is 4 and U is 3; V is 0 and takes over 3, giving 0x3304.
    // Bit 16 is not kept in the texture.
    const Case cases[] = {
        {0x00304, TRUE, TRUE, 0x3304},    // V unset follows U (clamp both)
        {0x11104, TRUE, FALSE, 0x1104},   // levels supplied: from the level files
        {0x01102, FALSE, FALSE, 0x1102},  // no mip sampling
        {0x12106, TRUE, FALSE, 0x2106},
    };
    ASSERT_TRUE(RwTextureSetReadCallBack(RecordingRead));
    // Without a current dictionary no texture called "court" can be found as already loaded, so
    // each case reaches the read callback.
    RwTexDictionarySetCurrent(nullptr);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.word);
        // Both settings start as TRUE, so the cases that read with FALSE show whether the old
        // values really come back.
        RwTextureSetMipmapping(TRUE);
        RwTextureSetAutoMipmapping(TRUE);
        s_Reads.clear();
        std::vector<RwUInt8> bytes = TextureContents(c.word, "court", "courtm").data;
        MemoryReader reader(bytes);
        RwTexture *texture = RwTextureStreamRead(reader.stream);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(reader.Offset(), bytes.size());
        ASSERT_EQ(s_Reads.size(), 1u);
        EXPECT_EQ(s_Reads[0].name, "court");
        EXPECT_EQ(s_Reads[0].mask, "courtm");
        EXPECT_EQ(s_Reads[0].mipmapping, c.mipmapping);
        EXPECT_EQ(s_Reads[0].autoMipmapping, c.autoMipmapping);
        EXPECT_EQ(texture->filterAddressing, c.modes);
        EXPECT_TRUE(RwTextureGetMipmapping());
        EXPECT_TRUE(RwTextureGetAutoMipmapping());
        RwTextureDestroy(texture);
    }
}

TEST_P(TextureStreamTest, TextureAlreadyPresentGainsAReferenceAndKeepsItsModes)
{
    RwTexture *present = NamedTexture("net");
    RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), present);
    const RwUInt32 modes = present->filterAddressing;
    // The name differs from the loaded one only in case and must still match. The word 0x3306
    // differs from the texture's modes, so applying it would show.
    std::vector<RwUInt8> bytes = TextureContents(0x3306, "NET").data;
    MemoryReader reader(bytes);
    EXPECT_EQ(RwTextureStreamRead(reader.stream), present);
    EXPECT_EQ(present->refCount, 2);
    EXPECT_EQ(present->filterAddressing, modes);
    // One reference dates from the creation and one from the read; both have to be dropped before
    // the raster goes away.
    RwTextureDestroy(present);
    RwTextureDestroy(present);
}

TEST_P(TextureStreamTest, TextureNotFoundSkipsItsExtensionAndKeepsSettings)
{
    ASSERT_TRUE(RwTextureSetReadCallBack([](const RwChar *, const RwChar *) -> RwTexture * { return nullptr; }));
    // The two settings differ from each other, and the word 0x1104 asks for mipmapping, so neither
    // a swapped restore nor a missing one would pass.
    RwTextureSetMipmapping(FALSE);
    RwTextureSetAutoMipmapping(TRUE);
    Bytes contents = TextureContents(0x1104, "gone");
    // The empty extension, a bare header of 12 bytes, is cut off and replaced by one with 16 bytes
    // of contents: a plug-in header and 4 bytes of data.
    contents.data.resize(contents.data.size() - 12);
    contents.Header(rwID_EXTENSION, 16).Header(0xFF00, 4).Fill(4, 0);  // data of an unknown plug-in
    contents.Data("NEXT");
    std::vector<RwUInt8> bytes = contents.data;
    MemoryReader reader(bytes);
    EXPECT_EQ(RwTextureStreamRead(reader.stream), nullptr);
    // Even with no texture to attach the data to, the reader has to stop right behind the
    // extension, in front of the four bytes of "NEXT"; otherwise the next chunk would be misread.
    EXPECT_EQ(reader.Offset(), bytes.size() - 4);
    EXPECT_FALSE(RwTextureGetMipmapping());
    EXPECT_TRUE(RwTextureGetAutoMipmapping());
    EXPECT_EQ(TakeError().errorCode, E_RW_READTEXMASK);
}

TEST_P(TextureStreamTest, TextureStructOfAnyLengthNeverOverrunsTheWord)
{
    ASSERT_TRUE(RwTextureSetReadCallBack(RecordingRead));
    RwTexDictionarySetCurrent(nullptr);
    struct Case
    {
        RwUInt32 structSize;
        RwUInt32 modes;
        bool asserted;
    };
    // Two bytes: the high bytes read as 0; twelve: the word, then 8 bytes skipped.
    const Case cases[] = {{2, 0x1102, false}, {12, 0x1102, true}, {0, 0x0000, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.structSize);
        DebugRecorder::Get().Clear();
        std::vector<RwUInt8> bytes = TextureContents(0x51102, "x", "", c.structSize).data;
        MemoryReader reader(bytes);
        RwTexture *texture = RwTextureStreamRead(reader.stream);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(reader.Offset(), bytes.size());
        EXPECT_EQ(texture->filterAddressing, c.modes);
        EXPECT_EQ(Asserted("size <= sizeof(texFiltAddr)"), c.asserted);
        RwTextureDestroy(texture);
    }

    // A name longer than the read buffer reaches the read callback cut to 127 characters.
    s_Reads.clear();
    std::vector<RwUInt8> bytes = TextureContents(0x1102, std::string(200, 'w')).data;
    MemoryReader reader(bytes);
    RwTexture *texture = RwTextureStreamRead(reader.stream);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(s_Reads.size(), 1u);
    EXPECT_EQ(s_Reads[0].name, std::string(rwSTRINGSTREAMBUFFERSIZE - 1, 'w'));
    RwTextureDestroy(texture);
}

TEST_P(TextureStreamTest, ChunkInfoReadsTheModesAndCountsTheStruct)
{
    struct Case
    {
        RwUInt32 structSize;
        RwInt32 bytesRead;
        RwTextureChunkInfo info;
    };
    // V is given as stored (no copy of U), and sizes below 4 skip nothing.
    const Case cases[] = {{4, 16, {6, 3, 0}}, {8, 20, {6, 3, 0}}, {1, 13, {6, 0, 0}}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.structSize);
        std::vector<RwUInt8> bytes = TextureContents(0x0306, "a", "", c.structSize).data;
        MemoryReader reader(bytes);
        // Starting from -1 shows that a mode of 0 was really written and not just left over.
        RwTextureChunkInfo info{-1, -1, -1};
        RwInt32 bytesRead = 0;
        ASSERT_EQ(_rwTextureChunkInfoRead(reader.stream, &info, &bytesRead), &info);
        EXPECT_EQ(bytesRead, c.bytesRead);
        // The count has to agree with the stream position, which is behind the struct and before
        // the name string.
        EXPECT_EQ(reader.Offset(), static_cast<RwUInt32>(c.bytesRead));
        EXPECT_EQ(info.filtering, c.info.filtering);
        EXPECT_EQ(info.addressingU, c.info.addressingU);
        EXPECT_EQ(info.addressingV, c.info.addressingV);
    }
    Bytes shortStruct;
    // The struct claims 4 bytes but 2 follow, which is a failed read, unlike a struct that
    // declares a size below 4.
    shortStruct.Header(rwID_STRUCT, 4).Fill(2, 0);
    std::vector<RwUInt8> bytes = shortStruct.data;
    MemoryReader reader(bytes);
    RwTextureChunkInfo info{};
    EXPECT_EQ(_rwTextureChunkInfoRead(reader.stream, &info, nullptr), nullptr);
}

TEST_P(TextureStreamTest, DictionaryRoundTripComesBackInReverseOrder)
{
    RwTexDictionary *dict = RwTexDictionaryCreate();
    const char *names[] = {"first", "second", "third"};
    for (const char *name : names)
    {
        RwTexture *texture = NamedTexture(name);
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
        RwTexDictionaryAddTexture(dict, texture);
    }
    // 16 + 3 x (12 + 48 + 12) + 12.
    EXPECT_EQ(RwTexDictionaryStreamGetSize(dict), 244u);
    MemoryWriter writer;
    ASSERT_EQ(RwTexDictionaryStreamWrite(dict, writer.stream), dict);
    std::vector<RwUInt8> bytes = writer.Finish();
    ASSERT_EQ(bytes.size(), 256u);
    // The count follows the dictionary header and the struct header, at 12 + 12 = 24. The first
    // native chunk starts at 28, and its size covers the 48-byte body and an empty extension.
    EXPECT_EQ(bytes[24], 3);  // the count
    EXPECT_EQ(bytes[28], rwID_TEXTURENATIVE);
    EXPECT_EQ(bytes[32], 48 + 12);

    MemoryReader reader(bytes);
    // The caller has to consume the dictionary's header first; the read function starts at the
    // contents behind it.
    ASSERT_TRUE(RwStreamFindChunk(reader.stream, rwID_TEXDICTIONARY, nullptr, nullptr));
    RwTexDictionary *copy = RwTexDictionaryStreamRead(reader.stream);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(reader.Offset(), bytes.size());
    EXPECT_NE(RwTexDictionaryGetCurrent(), copy);
    std::vector<std::string> order;
    RwTexDictionaryForAllTextures(
        copy,
        [](RwTexture *texture, void *data) {
            // Returning the texture keeps the walk going; a null return would end it early and
            // shorten the recorded order.
            static_cast<std::vector<std::string> *>(data)->push_back(RwTextureGetName(texture));
            EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERLINEAR);
            return texture;
        },
        &order);
    // The source lists third, second, first; the copy the other way round.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    RwTexDictionaryDestroy(copy);
    RwTexDictionaryDestroy(dict);
}

TEST_P(TextureStreamTest, DictionaryThatCannotBeSizedWritesNothing)
{
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexDictionaryAddTexture(dict, NamedTexture("a"));
    // The replacement lasts for this test only, since SetUp stores FakeNativeSize again before the
    // next. A size of 0 stands for failure, and the writer must notice it before any header goes
    // out.
    RWSRCGLOBAL(stdFunc)[rwSTANDARDNATIVETEXTUREGETSIZE] = [](void *, void *, RwInt32) -> RwBool { return FALSE; };
    EXPECT_EQ(RwTexDictionaryStreamGetSize(dict), 0u);
    MemoryWriter writer;
    EXPECT_EQ(RwTexDictionaryStreamWrite(dict, writer.stream), nullptr);
    EXPECT_TRUE(writer.Finish().empty());
    RwTexDictionaryDestroy(dict);
}

TEST_P(TextureStreamTest, BadDictionariesAreRefusedWithNothingLeftBehind)
{
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexDictionaryAddTexture(dict, NamedTexture("a"));
    RwTexDictionaryAddTexture(dict, NamedTexture("b"));
    MemoryWriter writer;
    ASSERT_EQ(RwTexDictionaryStreamWrite(dict, writer.stream), dict);
    // The source is destroyed before the cases run, so the live raster count inside the loop
    // concerns only what a failed read created.
    RwTexDictionaryDestroy(dict);
    const std::vector<RwUInt8> good = writer.Finish();
    const RwUInt32 firstNative = 28;
    // The second native chunk starts at 28 + 72 = 100: a header of 12 bytes and contents of 60 lie
    // before it. The patches below are offsets from here.
    const RwUInt32 secondNative = firstNative + 12 + 60;

    struct Case
    {
        const char *what;
        std::vector<RwUInt8> bytes;
        RwInt32 error;  // 0: any
    };
    std::vector<Case> cases;
    // The 30 bytes kept cover two headers and 6 bytes of the name, so the first texture is
    // complete when the second fails and has to be freed again.
    cases.push_back({"ends inside the second texture",
                     std::vector<RwUInt8>(good.begin(), good.begin() + secondNative + 30), 0});
    cases.push_back({"ends before the dictionary's extension", std::vector<RwUInt8>(good.begin(), good.end() - 12), 0});
    std::vector<RwUInt8> tooMany = good;
    // The count field at 24 to 27 becomes 4294967295 while two textures follow, so the read must
    // end at the data's end and not trust the count.
    tooMany[24] = 0xFF, tooMany[25] = 0xFF, tooMany[26] = 0xFF, tooMany[27] = 0xFF;
    cases.push_back({"claims 2^32 - 1 textures", tooMany, 0});
    std::vector<RwUInt8> oldNative = good;
    // Bytes 8 to 11 of a chunk header are the version stamp; a stamp of 0 is refused, as in the
    // string tests.
    oldNative[secondNative + 8] = 0, oldNative[secondNative + 9] = 0, oldNative[secondNative + 10] = 0,
    oldNative[secondNative + 11] = 0;
    cases.push_back({"second native chunk of a refused version", oldNative, E_RW_BADVERSION});
    std::vector<RwUInt8> badBody = good;
    badBody[secondNative + 16] = 35;  // the body's struct size
    cases.push_back({"native body the device refuses", badBody, 0});

    for (Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        TakeError();
        MemoryReader reader(c.bytes);
        ASSERT_TRUE(RwStreamFindChunk(reader.stream, rwID_TEXDICTIONARY, nullptr, nullptr));
        EXPECT_EQ(RwTexDictionaryStreamRead(reader.stream), nullptr);
        // Checked after each case, so that a leftover texture is reported under the case that
        // caused it and not only in TearDown.
        EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
        if (c.error)
        {
            EXPECT_EQ(TakeError().errorCode, c.error);
        }
    }

    // A struct of 2 bytes: the high bytes of the count read as 0; one of 8: the rest skipped.
    for (RwUInt32 structSize : {2u, 8u})
    {
        SCOPED_TRACE(structSize);
        Bytes bytes;
        // Four zero bytes are appended and the data then set to header plus struct size: cut to 14
        // bytes for a struct of 2, extended with zeros to 20 for one of 8.
        bytes.Header(rwID_STRUCT, structSize).U32(0).data.resize(12 + structSize);
        bytes.Header(rwID_EXTENSION, 0);
        MemoryReader reader(bytes.data);
        RwTexDictionary *empty = RwTexDictionaryStreamRead(reader.stream);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(reader.Offset(), bytes.Size());
        EXPECT_EQ(Asserted("size <= sizeof(binTexDict)"), structSize > 4);
        RwTexDictionaryDestroy(empty);
    }
}

// The whole suite runs once for each engine mode. GoogleTest expands this when the tests are
// registered, so the TEST_P further down in the file is included as well.
INSTANTIATE_TEST_SUITE_P(Modes, TextureStreamTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace

namespace
{
RwBool s_NamesFromDataDuringRead = FALSE;

RwTexture *ReadNotingNameConfinement(const RwChar *, const RwChar *)
{
    // The setter returns the previous value, so the setting is read by changing it and then
    // putting back what was returned. Returning no texture leaves nothing to destroy.
    s_NamesFromDataDuringRead = _rwImageSetNamesFromData(TRUE);
    _rwImageSetNamesFromData(s_NamesFromDataDuringRead);
    return nullptr;
}
}  // namespace

// Names in a texture chunk come from the file, so the image reader must treat them as data
// (kept inside the search path) while the texture is read, and the program's own setting is
// back afterwards.
TEST_P(TextureStreamTest, NamesFromTheChunkAreReadAsDataNames)
{
    ASSERT_TRUE(RwTextureSetReadCallBack(ReadNotingNameConfinement));
    s_NamesFromDataDuringRead = FALSE;
    // This forces the program's own setting to FALSE and checks that it was so already, which
    // makes the TRUE seen by the callback the reader's doing.
    ASSERT_FALSE(_rwImageSetNamesFromData(FALSE));
    std::vector<RwUInt8> bytes = TextureContents(0x1104, "../escape").data;
    MemoryReader reader(bytes);
    EXPECT_EQ(RwTextureStreamRead(reader.stream), nullptr);
    EXPECT_TRUE(s_NamesFromDataDuringRead);
    // The value returned here is the one in force after the read; it must be FALSE again even
    // though the read failed.
    EXPECT_FALSE(_rwImageSetNamesFromData(FALSE));
    TakeError();
}
