// Reading character files: versions, every layout, the registry rules, the
// writers' exact bytes, and damaged files refused without records.
#include "CharFixture.h"

#include <algorithm>

using namespace chartest;

namespace {

// Tests here build a character file as bytes, put it in the memory store through ReadBytes and
// compare the records CCharFile::Read makes of it. A FileDesc carries both the version text, which
// the reader goes by, and the number v, by which the bytes are laid out; the two have to agree for
// a meaningful read. The round trip also runs the write methods and compares their output with the
// built bytes, and the damage tests alter counts or sizes and expect a failed read to leave no
// records behind.
class CharFileRead : public CharFixture {
protected:
    bool ReadBytes(CCharFile &file, const std::vector<uint8_t> &bytes, const char *path = "Test.chr")
    {
        Put(path, bytes);
        return file.Read(path, true, false, false, nullptr);
    }
};

struct VersionCase {
    const char *text;
    bool accepted;
};

TEST_F(CharFileRead, VersionTextDecidesTheLayout)
{
    // The text is read as a number times 100, so "1.2" means 120 and not 102. "1.33" and "9" are
    // later than 132 and refused, while "junk" does not count as a later version.
    const VersionCase cases[] = {{"1.32", true}, {"1.33", false}, {"1.2", true}, {"9", false}, {"junk", true}};
    for (const VersionCase &c : cases) {
        FileDesc f;
        f.version = c.text;
        f.v = 120; // "1.32" reads these bytes wrongly; only acceptance is checked for it
        if (std::string(c.text) == "1.32")
            f.v = 132;
        f.characters = {CharDesc{"Jo", {}, -999, "", "jo.dff"}};
        CCharFile file;
        // Trace lines pile up across the loop; without this the message from "1.33" would also
        // satisfy the check for "9".
        Lines().clear();
        EXPECT_EQ(ReadBytes(file, CharFileBytes(f)), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(file.GetCharacterCount(), 0) << c.text;
            EXPECT_TRUE(Contains("CCharFile needs updating: chr file has later version\n")) << c.text;
        }
    }
}

TEST_F(CharFileRead, Version120CharacterBuildsItsRegistryEntry)
{
    FileDesc f;
    f.version = "1.2";
    f.v = 120;
    f.characters = {CharDesc{"Jo", {}, -999, "C:\\art\\jo.dff", "jo.dff", 7, "kept"}};
    CCharFile file;
    // The directory is part of the test: this layout has no registry, so the entry is built from
    // the character's file name and the folder the character file was read from.
    ASSERT_TRUE(ReadBytes(file, CharFileBytes(f), "chars2\\Test.chr"));
    ASSERT_EQ(file.GetCharacterCount(), 1);
    EXPECT_EQ(file.GetCharacter(0)->m_ReservedValue, 7);
    EXPECT_STREQ(file.GetCharacter(0)->m_Reserved, "kept");
    ASSERT_EQ(file.GetClumpCount(), 1);
    EXPECT_STREQ(file.GetClumpEntry(0)->m_File, "jo.dff");
    EXPECT_STREQ(file.GetClumpEntry(0)->m_Directory, "chars2\\");
}

TEST_F(CharFileRead, Version125SynthesisesNumberedRegistryEntries)
{
    FileDesc f;
    f.version = "1.25";
    f.v = 125;
    // Two clumps are claimed but none is named, as this layout has no names to give.
    CharDesc jo{"Jo", {}, 2, "C:\\art\\jo.dff", "jo.dff"};
    f.characters = {jo};
    CCharFile file;
    ASSERT_TRUE(ReadBytes(file, CharFileBytes(f)));
    ASSERT_EQ(file.GetClumpCount(), 2);
    EXPECT_STREQ(file.GetClumpEntry(0)->m_Name, "Jo");
    EXPECT_STREQ(file.GetClumpEntry(0)->m_File, "jo.dff");
    EXPECT_STREQ(file.GetClumpEntry(0)->m_SourcePath, "C:\\art\\jo.dff");
    // The first clump keeps the character's own name and file. Later ones append their index to
    // the name, so index 1 gives "Jo1" and "Jo1.dff", and the source path keeps its folder with
    // the new file name.
    EXPECT_STREQ(file.GetClumpEntry(1)->m_Name, "Jo1");
    EXPECT_STREQ(file.GetClumpEntry(1)->m_File, "Jo1.dff");
    EXPECT_STREQ(file.GetClumpEntry(1)->m_SourcePath, "C:\\art\\Jo1.dff");
    CCharacterData *c = file.GetCharacter(0);
    // The made-up names go into the character as well, since characters refer to registry entries
    // by name.
    ASSERT_EQ(c->m_nClumpNames, 2);
    EXPECT_STREQ(c->m_ppClumpNames[0], "Jo");
    EXPECT_STREQ(c->m_ppClumpNames[1], "Jo1");
}

TEST_F(CharFileRead, Version124HasOneClumpNamedAfterTheCharacter)
{
    FileDesc f;
    f.version = "1.24";
    f.v = 124;
    // Two characters, so that a wrong record length in this layout would spoil the second one.
    f.characters = {CharDesc{"Ann", {}, -999, "", "ann.dff"}, CharDesc{"Bob", {}, -999, "", "bob.dff"}};
    CCharFile file;
    ASSERT_TRUE(ReadBytes(file, CharFileBytes(f)));
    ASSERT_EQ(file.GetCharacterCount(), 2);
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(file.GetCharacter(i)->m_nClumpNames, 1);
        EXPECT_STREQ(file.GetCharacter(i)->m_ppClumpNames[0], file.GetCharacter(i)->m_Name);
    }
    // The search ignores case and returns an index.
    EXPECT_EQ(file.FindCharacter("BOB"), 1);
}

TEST_F(CharFileRead, HeadEntriesDroppedAndHeadClumpNamesBecomeNeck)
{
    FileDesc f;
    // A registry name that begins with "head" in any case is dropped, so "legs" moves from index 2
    // to 1.
    f.clumps = {{"body", "body.dff", ""}, {"HEADtop", "head.dff", ""}, {"legs", "legs.dff", ""}};
    f.characters = {CharDesc{"Jo", {"body", "head", "legs"}}};
    CCharFile file;
    ASSERT_TRUE(ReadBytes(file, CharFileBytes(f)));
    ASSERT_EQ(file.GetClumpCount(), 2);
    EXPECT_STREQ(file.GetClumpEntry(0)->m_Name, "body");
    EXPECT_STREQ(file.GetClumpEntry(1)->m_Name, "legs");
    // The character's own list is treated differently: the name is replaced and not removed, so
    // the positions of the other clump names stay as they were.
    EXPECT_STREQ(file.GetCharacter(0)->m_ppClumpNames[1], "neck");
}

TEST_F(CharFileRead, RegistryAfterTheCharactersEmptiesTheFile)
{
    Bytes b;
    b.Chunk(CHARFILE_CHUNK_VERSION, VersionPayload("1.32"));
    // The characters come before the registry here, the reverse of the normal order. Reading the
    // registry then discards them, and the sequences that follow are not taken either, yet Read
    // still reports success.
    b.Chunk(CHARFILE_CHUNK_CHARACTERS, CountedPayload({CharacterRecord(132, CharDesc{"Jo", {"body"}})}));
    b.Chunk(CHARFILE_CHUNK_REGISTRY, CountedPayload({ClumpRecord(132, {"body", "body.dff", ""})}));
    b.Chunk(CHARFILE_CHUNK_SEQUENCES, CountedPayload({SequenceRecord(132, SeqDesc())}));
    CCharFile file;
    ASSERT_TRUE(ReadBytes(file, b.data));
    EXPECT_EQ(file.GetClumpCount(), 1);
    EXPECT_EQ(file.GetCharacterCount(), 0);
    EXPECT_EQ(file.GetSequenceCount(), 0);
}

TEST_F(CharFileRead, NoVersionChunkReadsAsEmptyAndAMissingFileFails)
{
    Bytes b;
    // Without a version there is no layout to read by, so the sequence is passed over and the read
    // succeeds with nothing in it.
    b.Chunk(CHARFILE_CHUNK_SEQUENCES, CountedPayload({SequenceRecord(132, SeqDesc())}));
    CCharFile file;
    EXPECT_TRUE(ReadBytes(file, b.data));
    EXPECT_EQ(file.GetSequenceCount(), 0);
    EXPECT_FALSE(file.Read("Missing.chr", true, false, false, nullptr));
    // Out-of-range indexes give null, both below zero and at the count, here 0.
    EXPECT_EQ(file.GetSequence(-1), nullptr);
    EXPECT_EQ(file.GetSequence(0), nullptr);
    EXPECT_EQ(file.GetCharacter(0), nullptr);
}

// Old sequence layouts: what each version stores and what it leaves to defaults.
struct LayoutCase {
    int v;
    const char *text;
    float expectMark0, expectMark1;
    // Whether the layout stores the field at all; where it does not, the record must show the
    // default of zero.
    bool holdsBall, offset, angles;
};

TEST_F(CharFileRead, SequenceLayoutsOfOlderVersions)
{
    // Where mark 1 is expected as 0.9 it is derived from the contact time: 1.2 - 0.3 = 0.9. From
    // 1.28 on the stored 0 is taken as it is.
    const LayoutCase cases[] = {
        {126, "1.26", 0.5f, 0.9f, true, true, false}, // mark 1 stored 0 -> contact - 0.3
        {128, "1.28", 0.5f, 0.0f, true, true, false}, // four marks stored; extra real skipped
        {129, "1.29", 0.5f, 0.0f, true, true, true},
        {110, "1.1", 0.0f, 0.9f, false, true, false},
        {108, "1.08", 0.0f, 0.9f, false, true, false},
        {105, "1.05", 0.0f, 0.9f, false, false, false},
    };
    for (const LayoutCase &c : cases) {
        // Nearly all values differ from the defaults, so a field the layout lacks can be told from
        // one that was read. Mark 1 is zero on purpose, to set off the derived value in the older
        // layouts.
        SeqDesc s;
        s.name = "swing";
        s.type = AT_SHOT;
        s.duration = 2.0f;
        s.start = 0.25f;
        s.end = 1.5f;
        s.shot.contact = 1.2f;
        s.shot.offset[0] = 0.5f;
        s.shot.offset[1] = 1.0f;
        s.shot.angles[0] = 30.0f;
        s.marks[0] = 0.5f;
        s.marks[1] = 0.0f;
        s.holdsBall = 1;
        s.windows[0] = WindowDesc{1, 0.1f, 0.2f, {1.0f, 2.0f, 3.0f}};
        s.headAnim = 1;
        s.clone = 1;
        s.stride = 0.7f;
        FileDesc f;
        f.version = c.text;
        f.v = c.v;
        // The same record twice, with the checks made on the second: if the reader took too many
        // or too few bytes for the first, everything after it would be shifted.
        f.sequences = {s, s};
        CCharFile file;
        ASSERT_TRUE(ReadBytes(file, CharFileBytes(f))) << c.v;
        ASSERT_EQ(file.GetSequenceCount(), 2) << c.v;
        const CSequenceData *r = file.GetSequence(1);
        EXPECT_STREQ(r->m_Name, "swing");
        EXPECT_FLOAT_EQ(r->m_EventTimes[0], c.expectMark0) << c.v;
        EXPECT_FLOAT_EQ(r->m_EventTimes[1], c.expectMark1) << c.v;
        EXPECT_EQ(r->m_bHoldsBall, c.holdsBall ? 1 : 0) << c.v;
        EXPECT_FLOAT_EQ(r->m_Shot.m_ContactOffset.y, c.offset ? 1.0f : 0.0f) << c.v;
        EXPECT_FLOAT_EQ(r->m_Shot.m_RacketAngleNormal, c.angles ? 30.0f : 0.0f) << c.v;
        // Layouts before 110 hold no start and end, so the sequence runs from 0 to its duration of
        // 2.0 instead of from 0.25 to 1.5.
        EXPECT_FLOAT_EQ(r->m_StartTime, c.v >= 110 ? 0.25f : 0.0f) << c.v;
        EXPECT_FLOAT_EQ(r->m_EndTime, c.v >= 110 ? 1.5f : 2.0f) << c.v;
        EXPECT_FLOAT_EQ(r->m_Stride, c.v >= 109 ? 0.7f : 0.0f) << c.v;
        // Both flags are set in the description, yet none of these layouts carries them over.
        EXPECT_EQ(r->m_bHeadAnim, 0) << c.v;
        EXPECT_EQ(r->m_bClone, 0) << c.v;
        EXPECT_EQ(r->m_pCharFile, &file);
        if (c.v >= 111 && c.v < 123) {
            EXPECT_FLOAT_EQ(r->m_BallWindows[0].m_ReleaseVelocity.x, 0.0f);
        }
    }
}

TEST_F(CharFileRead, BallWindowBefore123HoldsOnlyTheVerticalVelocity)
{
    SeqDesc s;
    s.holdsBall = 1;
    // Slot 1 and not 0, so a window read into the wrong slot is noticed. Of the velocity 1, 2, 3
    // just the middle value is in the file; x and z must come back as zero and not as leftovers.
    s.windows[1] = WindowDesc{1, 0.1f, 0.2f, {1.0f, 2.0f, 3.0f}};
    FileDesc f;
    f.version = "1.22";
    f.v = 122;
    f.sequences = {s};
    CCharFile file;
    ASSERT_TRUE(ReadBytes(file, CharFileBytes(f)));
    const CBallWindow &w = file.GetSequence(0)->m_BallWindows[1];
    EXPECT_EQ(w.m_bEnabled, 1);
    EXPECT_FLOAT_EQ(w.m_ReleaseVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(w.m_ReleaseVelocity.y, 2.0f);
    EXPECT_FLOAT_EQ(w.m_ReleaseVelocity.z, 0.0f);
}

// A version-132 file reads back field for field and is written again byte for byte.
TEST_F(CharFileRead, Version132RoundTripsThroughTheWriters)
{
    SeqDesc s;
    s.name = "serve";
    s.source = "C:\\art\\serve.anm";
    s.file = "ANIM3\\M045.ANM";
    s.duration = 2.5f;
    s.start = 0.1f;
    s.end = 2.4f;
    s.type = AT_SHOT;
    s.moves = 1;
    s.shot = ShotDesc{1.1f, {1, 2, 3, 4, 5}, {0.1f, 2.2f, 0.3f}, {10, 20, 30}};
    s.direction[2] = 1.0f;
    s.endBehaviour = 1;
    s.stride = 1.5f;
    s.reserved = 4.0f;
    s.height = 0.05f;
    s.marks[0] = 0.2f;
    s.marks[3] = 0.9f;
    s.holdsBall = 1;
    s.windows[0] = WindowDesc{1, 0.5f, 0.7f, {0.1f, 5.0f, 0.2f}};
    s.windows[2] = WindowDesc{1, 0.8f, 0.9f, {0.0f, 6.0f, 0.0f}};
    s.spline = 1;
    s.clone = 1;
    FileDesc f;
    f.clumps = {{"body", "body.dff", "C:\\art\\body.dff", 3, {1, 2, 5}}, {"racket", "racket.dff", "", 0, {}}};
    // A count of -999 stands for the length of the name list; written as it is, it would be
    // refused like the -1 in the damage test. Two names and one name give records of different
    // length.
    f.characters = {CharDesc{"Jo", {"body", "racket"}, -999, "", "", 3, "r"}, CharDesc{"Al", {"body"}}};
    f.sequences = {s, SeqDesc()};
    std::vector<uint8_t> bytes = CharFileBytes(f);
    CCharFile file;
    ASSERT_TRUE(ReadBytes(file, bytes));
    const CSequenceData *r = file.GetSequence(0);
    EXPECT_STREQ(r->m_SourcePath, "C:\\art\\serve.anm");
    EXPECT_STREQ(r->m_File, "ANIM3\\M045.ANM");
    // The last element of several arrays is checked, since a loop that ends too soon would lose
    // exactly that one.
    EXPECT_FLOAT_EQ(r->m_Shot.m_ShotParams[4], 5.0f);
    EXPECT_FLOAT_EQ(r->m_Shot.m_RacketAngleSlice, 30.0f);
    EXPECT_FLOAT_EQ(r->m_BallWindows[2].m_ReleaseVelocity.y, 6.0f);
    EXPECT_FLOAT_EQ(r->m_EventTimes[3], 0.9f);
    EXPECT_EQ(r->m_bClone, 1);
    EXPECT_EQ(file.GetClumpEntry(0)->m_nTextureSlots, 3);
    EXPECT_EQ(file.GetClumpEntry(0)->m_TextureSlots[2], 5);

    // A memory stream opened for writing on a null buffer allocates its own and grows it as
    // needed.
    RwMemory none = {nullptr, 0};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
    ASSERT_NE(out, nullptr);
    // The order is part of the format: a registry written after the characters would empty the
    // file on the next read.
    EXPECT_TRUE(file.WriteVersionChunk(out));
    EXPECT_TRUE(file.WriteClumpChunk(out));
    EXPECT_TRUE(file.WriteCharacterChunk(out));
    EXPECT_TRUE(file.WriteSequenceChunk(out));
    RwMemory written = {};
    // Closing hands the buffer and its length to the caller, which must release it with RwFree;
    // the bytes are copied out before that.
    RwStreamClose(out, &written);
    std::vector<uint8_t> again(written.start, written.start + written.length);
    RwFree(written.start);
    EXPECT_EQ(again, bytes);
    // Chunk sizes: 10, 4 + 514n, 4 + sum(168 + 80n), 4 + 616n.
    ASSERT_GE(again.size(), 12u);
    // Reads the low two bytes of a little-endian size, enough here because the largest chunk is 4
    // + 616 * 2 = 1236 bytes. The size is the second word of the 12-byte chunk header, hence at +
    // 4.
    auto sizeAt = [&](size_t at) { return (uint32_t)again[at] | (uint32_t)again[at + 1] << 8; };
    size_t at = 0;
    EXPECT_EQ(sizeAt(at + 4), 10u);
    // Steps over the header and the payload to the next header; a wrong size here would make the
    // following checks read in the wrong place.
    at += 12 + 10;
    EXPECT_EQ(sizeAt(at + 4), 4u + 514u * 2);
    at += 12 + 4 + 514 * 2;
    // A 4-byte count, then 168 bytes per character plus 80 per clump name: 4 + 328 + 248 = 580.
    EXPECT_EQ(sizeAt(at + 4), 4u + (168 + 160) + (168 + 80));
    at += 12 + 4 + (168 + 160) + (168 + 80);
    EXPECT_EQ(sizeAt(at + 4), 4u + 616u * 2);
}

// Damaged files: counts and lengths from the file are checked before use.
struct FaultCase {
    const char *what;
    std::vector<uint8_t> bytes;
};

// The version chunk has to come first: without it the read would succeed as empty and the damage
// would never be reached.
std::vector<uint8_t> WithVersion(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> &chunks)
{
    Bytes b;
    b.Chunk(CHARFILE_CHUNK_VERSION, VersionPayload("1.32"));
    for (const auto &[type, payload] : chunks)
        b.Chunk(type, payload);
    return b.data;
}

TEST_F(CharFileRead, DamagedCountsAreRefusedWithNoRecords)
{
    std::vector<uint8_t> oneClump = ClumpRecord(132, {"body", "body.dff", ""});
    // One name is stored but a million are claimed, which at 80 bytes each would need 80,000,000
    // bytes.
    CharDesc tooMany{"Jo", {"body"}, 1000000};
    CharDesc negative{"Jo", {"body"}, -1};
    // The second argument of CountedPayload replaces the true count. 0x7FFFFFFF records of 514
    // bytes do not fit in 32 bits, so a plain 32-bit product would wrap. In the later cases the
    // chunks before the damaged one are sound, so the refusal is down to the damaged one and must
    // also discard what was already read.
    const FaultCase cases[] = {
        {"negative registry count", WithVersion({{CHARFILE_CHUNK_REGISTRY, CountedPayload({oneClump}, -5)}})},
        {"registry count past the chunk", WithVersion({{CHARFILE_CHUNK_REGISTRY, CountedPayload({oneClump}, 2)}})},
        {"huge registry count", WithVersion({{CHARFILE_CHUNK_REGISTRY, CountedPayload({}, 0x7FFFFFFF)}})},
        {"character count past the chunk",
         WithVersion({{CHARFILE_CHUNK_REGISTRY, CountedPayload({oneClump})},
                      {CHARFILE_CHUNK_CHARACTERS, CountedPayload({CharacterRecord(132, CharDesc{"Jo", {"a"}})}, 3)}})},
        {"clump names past the chunk",
         WithVersion({{CHARFILE_CHUNK_REGISTRY, CountedPayload({oneClump})},
                      {CHARFILE_CHUNK_CHARACTERS, CountedPayload({CharacterRecord(132, tooMany)})}})},
        {"negative clump names",
         WithVersion({{CHARFILE_CHUNK_REGISTRY, CountedPayload({oneClump})},
                      {CHARFILE_CHUNK_CHARACTERS, CountedPayload({CharacterRecord(132, negative)})}})},
        {"sequence count past the chunk",
         WithVersion({{CHARFILE_CHUNK_REGISTRY, CountedPayload({oneClump})},
                      {CHARFILE_CHUNK_CHARACTERS, CountedPayload({})},
                      {CHARFILE_CHUNK_SEQUENCES, CountedPayload({SequenceRecord(132, SeqDesc())}, 2)}})},
        {"negative sequence count",
         WithVersion({{CHARFILE_CHUNK_REGISTRY, CountedPayload({oneClump})},
                      {CHARFILE_CHUNK_CHARACTERS, CountedPayload({})},
                      {CHARFILE_CHUNK_SEQUENCES, CountedPayload({}, -1)}})},
    };
    // Version 125 makes a registry entry per clump: each character's count fits what is left
    // of the chunk, but together they claim more entries than the chunk has bytes.
    FileDesc claims;
    claims.version = "1.25";
    claims.v = 125;
    // The counts fall because less of the chunk is left after each record. Together they claim
    // 1400 + 900 + 400 = 2700 entries, so the check has to look at the running total.
    claims.characters = {CharDesc{"A", {}, 1400, "", "a.dff"}, CharDesc{"B", {}, 900, "", "b.dff"},
                         CharDesc{"C", {}, 400, "", "c.dff"}};
    std::vector<FaultCase> all(std::begin(cases), std::end(cases));
    all.push_back({"synthesised entries past the chunk", CharFileBytes(claims)});
    // A chunk claiming more bytes than the file holds makes no room for counts.
    FileDesc liar;
    liar.version = "1.25";
    liar.v = 125;
    liar.characters = {CharDesc{"A", {}, 100000, "", "a.dff"}};
    std::vector<uint8_t> lying = CharFileBytes(liar);
    const uint8_t type[4] = {(uint8_t)CHARFILE_CHUNK_CHARACTERS, (uint8_t)(CHARFILE_CHUNK_CHARACTERS >> 8),
                             (uint8_t)(CHARFILE_CHUNK_CHARACTERS >> 16), (uint8_t)(CHARFILE_CHUNK_CHARACTERS >> 24)};
    // The chunk is found by the bytes of its type, lowest first, as the file stores them; its size
    // follows four bytes later.
    auto header = std::search(lying.begin(), lying.end(), std::begin(type), std::end(type));
    ASSERT_NE(header, lying.end());
    // Lowest byte first, this is 0x7FFFFFF0, a size that would leave ample room for 100000 names
    // if it were believed.
    const uint8_t huge[4] = {0xF0, 0xFF, 0xFF, 0x7F};
    std::copy(std::begin(huge), std::end(huge), header + 4);
    all.push_back({"chunk longer than the file", lying});
    for (const FaultCase &c : all) {
        CCharFile file;
        Lines().clear();
        EXPECT_FALSE(ReadBytes(file, c.bytes)) << c.what;
        EXPECT_EQ(file.GetClumpCount(), 0) << c.what;
        EXPECT_EQ(file.GetCharacterCount(), 0) << c.what;
        EXPECT_EQ(file.GetSequenceCount(), 0) << c.what;
    }
}

TEST_F(CharFileRead, TruncatedChunkIsRefused)
{
    std::vector<uint8_t> bytes = CharFileBytes(FileDesc{"1.32", 132, {{"body", "b.dff", ""}}, {}, {SeqDesc()}});
    // The sequence record keeps 516 of its 616 bytes. The registry before it is whole, but its
    // entry must go too: a failed read leaves nothing half loaded.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (std::ptrdiff_t)(bytes.size() - 100)); // the record is cut
    CCharFile file;
    EXPECT_FALSE(ReadBytes(file, cut));
    EXPECT_EQ(file.GetSequenceCount(), 0);
    EXPECT_EQ(file.GetClumpCount(), 0);
}

TEST_F(CharFileRead, TextureSlotCountIsClampedAndTextsAreTerminated)
{
    FileDesc f;
    // Eighty characters fill the name field with no room for a terminator, so 79 remain after
    // reading. Slot counts are brought into the range 0 to 24, 30 becoming 24 and -4 becoming 0,
    // with a trace line for each.
    f.clumps = {{std::string(80, 'x'), "a.dff", "", 30, {}}, {"b", "b.dff", "", -4, {}}};
    CCharFile file;
    ASSERT_TRUE(ReadBytes(file, CharFileBytes(f)));
    ASSERT_EQ(file.GetClumpCount(), 2);
    EXPECT_EQ(file.GetClumpEntry(0)->m_nTextureSlots, 24);
    EXPECT_EQ(file.GetClumpEntry(1)->m_nTextureSlots, 0);
    EXPECT_EQ(strlen(file.GetClumpEntry(0)->m_Name), 79u);
    EXPECT_EQ(Count("texture slots"), 2);
}

} // namespace
