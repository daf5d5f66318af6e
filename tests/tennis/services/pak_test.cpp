// CPakFile: lookups, handles, reads and seeks, the patch archive, loading
// progress, and archives that are damaged or hostile.
#include "PakFile.h"

#include "PakFixture.h"
#include "TraceCapture.h"

#include <cstring>

namespace {

// Drives CPakFile with archives that the tests build themselves, so names, sizes and bytes are
// known in advance. PakTest supplies a small standard archive and captures trace output, because
// some failures differ only in their trace line. A test opens an archive, gets a handle from
// OpenFile and passes it to the read, seek, tell and close calls. Handles are slots counted from
// 1, and those of a patch archive start at 129. The last tests overwrite or cut the archive's
// bytes and check that opening is refused.
class PakTest : public TraceCapture {
protected:
    // The base set-up runs first, so the verbosity assigned here is the one a test starts with.
    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;  // the archive's lines are level 0
    }

    // 10 digits, 26 capitals and the letters a to x make 60 different characters, so a byte shows
    // its own offset: offset 12 is 'C'.
    std::string Sixty() { return std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx"); }

    // A small archive: a root file, two folders, a zero-length file.
    std::string Standard()
    {
        // "MODELS" and "models" end up as one folder. With the root, COURT and SCRIPTS that makes
        // 4 directories and 5 files, the counts the damage test relies on.
        return BuildPak(m_Folder, "DATAPC.PAK",
                        {{"sixty.bin", Sixty()},
                         {"MODELS\\BALL.DFF", "ball bytes"},
                         {"models\\court\\net.dff", "net"},
                         {"Scripts\\Empty.inf", ""},
                         {"SCRIPTS\\MENU.SCR", "menu script"}});
    }

    // Opens the standard archive from its file (positioned reads) or, inMemory, as a C file
    // over its bytes, which has no descriptor and is read through stdio.
    bool OpenStandard(CPakFile &pak, bool inMemory)
    {
        std::string path = Standard();
        if (!inMemory)
            return pak.OpenArchive(path.c_str());
        // fmemopen reads straight from this buffer, so the bytes are kept in a member that
        // outlives the call and the archive.
        m_Bytes = ReadBytes(path);
        return pak.OpenArchiveFile(fmemopen(m_Bytes.data(), m_Bytes.size(), "rb"), "memory");
    }

    // Reads from the handle's current position until a read gives 0 or less. The 7-byte buffer is
    // small on purpose: "ball bytes" arrives as 7 bytes, then 3, then 0.
    std::string ReadWhole(CPakFile &pak, int handle)
    {
        std::string bytes;
        char buffer[7];
        int got;
        while ((got = pak.ReadFile(buffer, sizeof(buffer), handle)) > 0)
            bytes.append(buffer, (size_t)got);
        return bytes;
    }

    TempFolder m_Folder;
    std::vector<unsigned char> m_Bytes;
};

TEST_F(PakTest, OneNameSpelledManyWaysOpensTheSameEntry)
{
    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive(Standard().c_str()));
    for (const char *path : {"MODELS\\COURT\\NET.DFF", "models/court/net.dff", "Models\\Court/Net.Dff",
                             "mOdElS/cOuRt\\nEt.DfF"}) {
        int handle = pak.OpenFile(path, "rb");
        ASSERT_TRUE(IsValidPakHandle(handle)) << path;
        EXPECT_EQ(ReadWhole(pak, handle), "net") << path;
        pak.CloseFile(handle);
    }
    EXPECT_EQ(pak.GetFileSize("models/ball.dff"), 10);
}

TEST_F(PakTest, NamesThatFindNothingFailWithTheirTraceLines)
{
    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive(Standard().c_str()));
    struct Case {
        const char *path;
        const char *line;
    };
    // A path is resolved one component at a time, and the line shows the failing folder in
    // capitals and the rest as the caller wrote it. "\models\ball.dff" starts with an empty
    // component, so "models\ball.dff" is still left over. With the doubled separator MODELS is
    // found first and only "ball.dff" is left. The last two rows have names above 31 characters
    // and compare just the start of the line.
    const Case cases[] = {
        {"nope.txt", "*** FAILED TO OPEN FILE NOPE.TXT\n"},
        {"models\\nope.dff", "*** FAILED TO OPEN FILE NOPE.DFF\n"},
        {"textures\\ball.txd", "FAILED TO FIND DIRECTORY TEXTURES (looking for file ball.txd)\n"},
        {"\\models\\ball.dff", "FAILED TO FIND DIRECTORY  (looking for file models\\ball.dff)\n"},
        {"models\\\\ball.dff", "FAILED TO FIND DIRECTORY  (looking for file ball.dff)\n"},
        {"models\\", "*** FAILED TO OPEN FILE \n"},
        {"", "*** FAILED TO OPEN FILE \n"},
        {"sixty.bin\\x", "FAILED TO FIND DIRECTORY SIXTY.BIN (looking for file x)\n"},
        {"a_component_name_of_thirty_two_c\\x", "FAILED TO FIND DIRECTORY"},
        {"a_file_name_of_more_than_31_characters.bin", "*** FAILED TO OPEN FILE"},
    };
    for (const Case &c : cases) {
        // Earlier output is dropped so that Contains can match only what this case printed.
        Lines().clear();
        EXPECT_EQ(pak.OpenFile(c.path), -1) << c.path;
        EXPECT_TRUE(Contains(c.line)) << c.path << " gave " << Output();
        EXPECT_EQ(pak.GetFileSize(c.path), 0) << c.path;
    }
}

TEST_F(PakTest, ZeroLengthFileCannotBeOpened)
{
    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive(Standard().c_str()));
    // The entry exists but is refused. GetFileSize gives 0 here as it does for a missing name, so
    // the trace line is what tells the two apart.
    EXPECT_EQ(pak.OpenFile("scripts\\empty.inf"), -1);
    EXPECT_TRUE(Contains("**** FILE ERROR **** - Attempting to open file EMPTY.INF, file has no length\n"));
    EXPECT_EQ(pak.GetFileSize("scripts\\empty.inf"), 0);
    // Its neighbours are still found.
    EXPECT_EQ(pak.GetFileSize("scripts\\menu.scr"), 11);
}

TEST_F(PakTest, EightHandlesAtMostAndClosingFreesOne)
{
    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive(Standard().c_str()));
    int handles[8];
    for (int i = 0; i < 8; i++) {
        handles[i] = pak.OpenFile("sixty.bin");
        // The handle is the slot index plus one, which keeps 0 free as an invalid value. The same
        // file may be open several times, and each open takes a slot of its own.
        EXPECT_EQ(handles[i], i + 1);
        EXPECT_EQ(pak.GetFileLength(handles[i]), 60);
    }
    Lines().clear();
    EXPECT_EQ(pak.OpenFile("models\\ball.dff"), -1);
    EXPECT_TRUE(Contains("*** NO FREE FILE SLOTS\n"));

    // CloseFile returns false for this open handle and, in the next test, for bad ones too, so its
    // result does not say whether a file was closed. Index 4 holds handle 5, and the next open
    // gets that slot back.
    EXPECT_FALSE(pak.CloseFile(handles[4]));
    EXPECT_EQ(pak.OpenFile("models\\ball.dff"), 5);
    EXPECT_EQ(ReadWhole(pak, 5), "ball bytes");
}

TEST_F(PakTest, BadAndFreeHandlesAreRefusedEverywhere)
{
    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive(Standard().c_str()));
    int open = pak.OpenFile("sixty.bin");
    int closed = pak.OpenFile("sixty.bin");
    pak.CloseFile(closed);
    char buffer[8];
    // 9 is one past the last slot, 129 would be the first handle of a patch archive, which this
    // one does not have, and closed was valid until a moment ago. Reads and lengths answer 0, seek
    // and tell answer -1, and the end-of-file test answers true, so a loop that reads until the
    // end still stops.
    for (int handle : {0, 9, -1, 129, closed}) {
        EXPECT_EQ(pak.ReadFile(buffer, sizeof(buffer), handle), 0) << handle;
        EXPECT_EQ(pak.SeekFile(handle, 0, 0), -1) << handle;
        EXPECT_EQ(pak.TellFile(handle), -1) << handle;
        EXPECT_EQ(pak.GetFileLength(handle), 0) << handle;
        EXPECT_TRUE(pak.IsEndOfFile(handle)) << handle;
        EXPECT_FALSE(pak.CloseFile(handle)) << handle;
    }
    // The refused calls must not have touched the handle that is still open.
    EXPECT_EQ(pak.GetFileLength(open), 60);
    EXPECT_FALSE(IsValidPakHandle(0));
    EXPECT_TRUE(IsValidPakHandle(8));
    EXPECT_FALSE(IsValidPakHandle(9));
}

TEST_F(PakTest, ReadsStopAtTheEndOfTheFile)
{
    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive(Standard().c_str()));
    int handle = pak.OpenFile("sixty.bin");
    char buffer[100];
    EXPECT_FALSE(pak.IsEndOfFile(handle));
    // A request for 100 bytes is cut to the 60 that exist. The next read gives 0 and the position
    // stays at 60.
    EXPECT_EQ(pak.ReadFile(buffer, 100, handle), 60);
    EXPECT_EQ(std::string(buffer, 60), Sixty());
    EXPECT_EQ(pak.ReadFile(buffer, 100, handle), 0);
    EXPECT_TRUE(pak.IsEndOfFile(handle));
    EXPECT_EQ(pak.TellFile(handle), 60);
}

TEST_F(PakTest, InterleavedReadsKeepEachFileInOrder)
{
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "stdio" : "positioned reads");
        CPakFile pak;
        ASSERT_TRUE(OpenStandard(pak, inMemory));
        int a = pak.OpenFile("sixty.bin");
        int b = pak.OpenFile("scripts\\menu.scr");
        std::string fromA, fromB;
        char buffer[4];
        // Both handles read from one archive, so each must keep its own position. Three rounds of
        // 4 bytes take 12 from the first file, and 4, 4 and 3 from the 11-byte menu script.
        for (int i = 0; i < 3; i++) {
            fromA.append(buffer, (size_t)pak.ReadFile(buffer, 4, a));
            fromB.append(buffer, (size_t)pak.ReadFile(buffer, 4, b));
        }
        EXPECT_EQ(fromA, Sixty().substr(0, 12));
        EXPECT_EQ(fromB, "menu script");
        // GetFileSize moves nothing a later read depends on.
        EXPECT_EQ(pak.GetFileSize("models\\ball.dff"), 10);
        // Twelve bytes were read before, so this read starts at offset 12, which holds 'C'.
        EXPECT_EQ(pak.ReadFile(buffer, 4, a), 4);
        EXPECT_EQ(std::string(buffer, 4), "CDEF");
    }
}

TEST_F(PakTest, SeeksMoveWithinTheFileAndNeverBeforeIt)
{
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "stdio" : "positioned reads");
        CPakFile pak;
        ASSERT_TRUE(OpenStandard(pak, inMemory));
        // Another file in front of this one in the data area would be read by a
        // seek before the start.
        int ball = pak.OpenFile("models\\ball.dff");
        int net = pak.OpenFile("models\\court\\net.dff");
        char buffer[16];

        // SeekFile returns 0 for success, and its origins count as in fseek: 0 from the start, 1
        // from the current position, 2 from the end. Going to 5 and back 2 gives 3, where "l b"
        // begins; 3 before the end of the 10 bytes gives 7, where "tes" begins.
        EXPECT_EQ(pak.SeekFile(ball, 5, 0), 0);
        EXPECT_EQ(pak.TellFile(ball), 5);
        EXPECT_EQ(pak.SeekFile(ball, -2, 1), 0);
        EXPECT_EQ(pak.ReadFile(buffer, 3, ball), 3);
        EXPECT_EQ(std::string(buffer, 3), "l b");
        EXPECT_EQ(pak.SeekFile(ball, -3, 2), 0);
        EXPECT_EQ(pak.ReadFile(buffer, 16, ball), 3);
        EXPECT_EQ(std::string(buffer, 3), "tes");

        // Past the end: allowed, and reads give nothing.
        EXPECT_EQ(pak.SeekFile(net, 100, 0), 0);
        EXPECT_EQ(pak.ReadFile(buffer, 16, net), 0);
        EXPECT_TRUE(pak.IsEndOfFile(net));

        // Before the start: refused, the position stays.
        EXPECT_EQ(pak.SeekFile(net, 1, 0), 0);
        // From position 1 in the 3-byte file the first three pairs all lead to -1: 0 - 1, 1 - 2
        // and 3 - 4. Origin 3 does not exist. The last offset is positive as a 64-bit long but
        // does not fit a signed 32-bit number, where it would turn negative.
        for (auto [offset, origin] : {std::pair{-1L, 0}, std::pair{-2L, 1}, std::pair{-4L, 2}, std::pair{0L, 3},
                                      std::pair{0x80000000L, 0}}) {
            EXPECT_EQ(pak.SeekFile(net, offset, origin), -1) << offset << " from " << origin;
            EXPECT_EQ(pak.TellFile(net), 1);
        }
        EXPECT_EQ(pak.ReadFile(buffer, 16, net), 2);
        EXPECT_EQ(std::string(buffer, 2), "et");
    }
}

TEST_F(PakTest, PatchArchiveTakesPrecedenceWithHandlesAbove128)
{
    // The main archive holds a pointer to the patch. Declaring the patch first means it is
    // destroyed last, so the pointer stays good for as long as main exists.
    CPakFile patch(PAK_PATCH);
    CPakFile main(PAK_MAIN, &patch);
    ASSERT_TRUE(main.OpenArchive(Standard().c_str()));
    // Before the patch is open the main archive answers alone.
    int plain = main.OpenFile("models\\ball.dff");
    EXPECT_TRUE(IsValidPakHandle(plain));
    main.CloseFile(plain);

    ASSERT_TRUE(patch.OpenArchive(BuildPak(m_Folder, "PATCH.PAK", {{"MODELS\\BALL.DFF", "patched ball!"}}).c_str()));
    Lines().clear();
    int patched = main.OpenFile("Models/Ball.dff");
    // The patch archive's own handle 1 comes back as 128 + 1. Later calls on main use that range
    // to pass the handle on to the patch.
    EXPECT_EQ(patched, 129);
    EXPECT_TRUE(Contains("*** PAK OPEN FROM PATCH: Models/Ball.dff\n"));
    EXPECT_EQ(main.GetFileLength(patched), 13);
    EXPECT_EQ(main.GetFileSize("models\\ball.dff"), 13);
    EXPECT_EQ(ReadWhole(main, patched), "patched ball!");
    EXPECT_TRUE(main.IsEndOfFile(patched));
    EXPECT_EQ(main.SeekFile(patched, 8, 0), 0);
    EXPECT_EQ(main.TellFile(patched), 8);

    Lines().clear();
    // The patched file took no slot in the main archive, so the main archive's first handle is
    // still 1.
    int own = main.OpenFile("sixty.bin");
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(Contains("*** PAK OPEN: sixty.bin\n"));
    EXPECT_EQ(main.GetFileSize("sixty.bin"), 60);

    main.CloseFile(patched);
    // Closing 129 through main has freed slot 1 inside the patch archive itself.
    EXPECT_EQ(patch.GetFileLength(1), 0);
}

TEST_F(PakTest, LoadingProgressCountsBytesAndTicksForMainAndPatchOnly)
{
    // The callbacks capture nothing, so the counters are static to be within their reach. Statics
    // keep their values between runs of the test and are therefore cleared by hand.
    static int s_Bytes, s_Ticks;
    s_Bytes = s_Ticks = 0;
    SetPakLoadProgress([](int bytes) { s_Bytes += bytes; }, [] { s_Ticks++; });
    std::string big(50000, 'q');
    std::string path = BuildPak(m_Folder, "BIG.PAK", {{"big.bin", big}});
    std::vector<char> buffer(big.size());
    for (PakKind kind : {PAK_MAIN, PAK_AUDIO}) {
        s_Bytes = s_Ticks = 0;
        CPakFile pak(kind);
        ASSERT_TRUE(pak.OpenArchive(path.c_str()));
        int handle = pak.OpenFile("big.bin");
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(pak.ReadFile(buffer.data(), 10000, handle), 10000);
        // Bytes are reported for both kinds of archive tried here; only the ticks depend on the
        // kind.
        EXPECT_EQ(s_Bytes, 50000);
        // Ticks once past 20,480 bytes: after 30,000 (counter reset), not at 50,000.
        EXPECT_EQ(s_Ticks, kind == PAK_MAIN ? 1 : 0);
    }
    // The callbacks are taken out again so that reads in later tests do not call them.
    SetPakLoadProgress(nullptr, nullptr);
}

TEST_F(PakTest, MissingWrongAndNeverOpenedArchivesFindNothing)
{
    CPakFile pak;
    EXPECT_EQ(pak.OpenFile("sixty.bin"), -1);
    EXPECT_EQ(pak.GetFileSize("sixty.bin"), 0);
    EXPECT_FALSE(pak.OpenArchive((m_Folder / "MISSING.PAK").c_str()));

    std::vector<unsigned char> bytes = ReadBytes(Standard());
    // Changing this one header byte is enough for the version check to refuse the file. The same
    // object is then used again to show that a refusal leaves it closed but reusable.
    bytes[3] = '1';
    WriteBytes(m_Folder / "OLD.PAK", bytes);
    Lines().clear();
    EXPECT_FALSE(pak.OpenArchive((m_Folder / "OLD.PAK").c_str()));
    EXPECT_EQ(Output(), "#$#$# INCORRECT PAK FILE VERSION. CANNOT CONTINUE\n");
    EXPECT_EQ(pak.OpenFile("sixty.bin"), -1);

    // Reopening a good archive over a refused one works.
    EXPECT_TRUE(pak.OpenArchive(Standard().c_str()));
    EXPECT_EQ(pak.GetFileSize("sixty.bin"), 60);
}

TEST_F(PakTest, ArchiveNameWithBackslashesOpensOnTheHost)
{
    std::filesystem::create_directory(m_Folder / "AVPC");
    BuildPak(m_Folder, "AVPC/AUDIO_SFX_PC.PAK", {{"hit.wav", "RIFF"}});
    CPakFile pak;
    EXPECT_TRUE(pak.OpenArchive((m_Folder.Path() + "\\AVPC\\AUDIO_SFX_PC.PAK").c_str()));
    Lines().clear();
    int handle = pak.OpenFile("hit.wav");
    EXPECT_EQ(handle, 1);
    EXPECT_TRUE(Contains("*** PAK OPEN FROM AUDIO PAK: hit.wav\n"));
}

TEST_F(PakTest, NameThatFillsItsFieldIsCutAt31Characters)
{
    std::vector<unsigned char> bytes = ReadBytes(Standard());
    int32_t directories = GetLE32(bytes, 4);
    // File entries follow the 28-byte header and the 44-byte directory entries, so with 4
    // directories the first one starts at 28 + 176 = 204. Its name is the first field.
    size_t file0 = 28 + 44 * (size_t)directories;
    memset(&bytes[file0], 'N', 32);  // no terminating zero
    WriteBytes(m_Folder / "LONG.PAK", bytes);
    CPakFile pak;
    ASSERT_TRUE(pak.OpenArchive((m_Folder / "LONG.PAK").c_str()));
    EXPECT_EQ(std::strlen(pak.GetFile(0)->m_Name), 31u);
    EXPECT_GT(pak.GetFileSize(std::string(31, 'n').c_str()), 0);
    // The stored name was cut to 31 characters, so a request with 32 no longer matches it.
    EXPECT_EQ(pak.GetFileSize(std::string(32, 'n').c_str()), 0);
}

// Damage done to the standard archive: a 32-bit word written at a place
// computed from the table sizes, or the archive cut short.
struct Damage {
    const char *what;
    int table;   // 0 header, 1 directory entry, 2 file entry
    int entry;
    int field;   // byte offset inside the header or the entry
    int32_t value;
    // Zero means that the word is written instead. With any other value the table, entry, field
    // and value are ignored.
    long cut;    // >0: keep only this many bytes; <0: drop this many from the end
};

TEST_F(PakTest, DamagedArchivesAreRefusedWithoutHarm)
{
    std::vector<unsigned char> good = ReadBytes(Standard());
    // The standard tree: 0 root, 1 MODELS, 2 COURT, 3 SCRIPTS; files: 0 SIXTY.BIN,
    // 1 BALL.DFF, 2 NET.DFF, 3 EMPTY.INF, 4 MENU.SCR.
    ASSERT_EQ(GetLE32(good, 4), 4);
    ASSERT_EQ(GetLE32(good, 12), 5);
    // Header words: 4 is the directory count, 12 the file count, 24 the data offset. Directory
    // words: 32 is the sibling, 36 the child, 40 the first file. File words: 32 is the next file,
    // 36 the offset, 40 the length. Indexes run from 0 and -1 is the lowest accepted link, so
    // child 4 and file 5 are each one past the end. The loop cases would make a walk along the
    // links run forever.
    const Damage cases[] = {
        {"huge directory count", 0, 0, 4, 0x7FFFFFFF, 0},
        {"negative directory count", 0, 0, 4, -1, 0},
        {"file count past the end", 0, 0, 12, 100000, 0},
        {"negative file count", 0, 0, 12, -7, 0},
        {"negative data offset", 0, 0, 24, -5, 0},
        {"data offset past the end", 0, 0, 24, 0x40000000, 0},
        {"child index out of range", 1, 0, 36, 4, 0},
        {"sibling index below -1", 1, 1, 32, -2, 0},
        {"first file out of range", 1, 0, 40, 5, 0},
        {"directory its own sibling", 1, 1, 32, 1, 0},
        {"sibling loop", 1, 3, 32, 1, 0},
        {"child is the root", 1, 2, 36, 0, 0},
        {"file chain loop", 2, 4, 32, 3, 0},
        {"file its own next", 2, 0, 32, 0, 0},
        {"next file out of range", 2, 0, 32, 99, 0},
        {"negative file offset", 2, 1, 36, -1, 0},
        {"negative file length", 2, 1, 40, -10, 0},
        {"file past the end", 2, 4, 40, 1 << 30, 0},
        {"offset past the end", 2, 0, 36, 0x7FFFFFF0, 0},
        {"cut inside the header", 0, 0, 0, 0, 20},
        {"cut inside the tables", 0, 0, 0, 0, 28 + 44 * 4 + 10},
        {"cut inside the data", 0, 0, 0, 0, -1},
    };
    for (const Damage &d : cases) {
        std::vector<unsigned char> bytes = good;
        // File entries are 48 bytes long. The length of file 1, for example, lies at 28 + 176 + 48
        // + 40 = 292.
        size_t at = d.table == 0 ? 0 : d.table == 1 ? 28 + 44 * (size_t)d.entry : 28 + 44 * 4 + 48 * (size_t)d.entry;
        if (d.cut > 0)
            bytes.resize((size_t)d.cut);
        else if (d.cut < 0)
            bytes.resize(bytes.size() - (size_t)-d.cut);
        else
            PutLE32(bytes, at + (size_t)d.field, d.value);
        std::string path = m_Folder / "BAD.PAK";
        WriteBytes(path, bytes);
        Lines().clear();
        CPakFile pak;
        EXPECT_FALSE(pak.OpenArchive(path.c_str())) << d.what;
        EXPECT_TRUE(Contains("CPakFile::OpenArchive: ")) << d.what << ": " << Output();
        // After a refusal nothing may be found, even when the damage left this entry itself
        // intact.
        EXPECT_EQ(pak.OpenFile("models\\court\\net.dff"), -1) << d.what;
        EXPECT_EQ(pak.GetFileSize("sixty.bin"), 0) << d.what;
    }
}

} // namespace
