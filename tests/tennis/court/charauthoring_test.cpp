// Authoring: splitting merge paths, numbering animation files in the shared
// store and rewriting chars\files.lst, with damaged list lines and a full store.
#include "CharFixture.h"
#include "FakeCharFileServices.h"

#include <iomanip>
#include <sstream>

using namespace chartest;

namespace {

// Each test seeds the in-memory file store with a list or with model bytes, opens a CCharFile on a
// character file built from records, runs one authoring call and checks the records, the trace
// lines or the list text. PutList and Entries are the two ends of that path: one lays down
// chars\files.lst, the other parses what the rewrite left there. The list must be in the store
// before UpdateFilesList, MergeFile or AddSequence runs, because numbering starts from the lines
// found in it.
class CharAuthoring : public CharFixture {
protected:
    static void PutList(const std::string &text) { Put("chars\\files.lst", std::vector<uint8_t>(text.begin(), text.end())); }
    // A list that was never written and one that is empty both come back as "".
    static std::string List()
    {
        const auto &files = ostelin::test::MemoryFiles::Get().files;
        auto it = files.find("chars\\files.lst");
        return it == files.end() ? "" : std::string(it->second.begin(), it->second.end());
    }
    // The list's lines as "owner|sequence|dir|file".
    static std::vector<std::string> Entries()
    {
        std::vector<std::string> out;
        std::istringstream in(List());
        std::string owner, sequence;
        int dir, file;
        // Parsing stops at the first entry that does not fit the four fields, so later entries are
        // missing from the result and comparisons of the whole vector fail. Tabs count as plain
        // white space here; column alignment needs List() itself.
        while (in >> std::quoted(owner) >> std::quoted(sequence) >> dir >> file)
            out.push_back(owner + "|" + sequence + "|" + std::to_string(dir) + "|" + std::to_string(file));
        return out;
    }
    // A file named path with the given records (file names as given), nothing else.
    static bool Open(CCharFile &file, const char *path, const std::vector<SeqDesc> &records)
    {
        // The path matters beyond storage: it is the owner name that the list lines of this file
        // carry.
        FileDesc f;
        f.sequences = records;
        Put(path, CharFileBytes(f));
        return file.Read(path, true, false, false, nullptr);
    }
    // A fixture member outlives the CCharFile objects local to a test body, so it is still there
    // when they are destroyed.
    FakeCharFileServices m_Services;
};

TEST_F(CharAuthoring, MergeFileSplitsThePathAndRefusesOtherKinds)
{
    CCharFile file;
    // The result is true although the file cannot be read: it says that the kind of file was
    // recognised, and the failed read shows up in the trace. The name ends at the first dot and
    // the extension starts after the last, so "walk.v2.dff" gives "walk" and "dff".
    EXPECT_TRUE(file.MergeFile("C:\\art\\walk.v2.dff", false, false, false, false));
    EXPECT_TRUE(Contains("CCharFile::MergeDFF( \"C:\\art\\walk.v2.dff\", \"C:\\art\", \"walk\", \"dff\"... ) called"));
    EXPECT_TRUE(Contains("Cannot read from file C:\\art\\walk.v2.dff"));
    // Three flags are set in these calls, so the refusal comes from the extension, or the lack of
    // one, and not from having nothing to do.
    EXPECT_FALSE(file.MergeFile("C:\\art\\walk.CHA", true, true, true, false));
    EXPECT_FALSE(file.MergeFile("walk.SEQ", true, true, true, false));
    EXPECT_FALSE(file.MergeFile("walk", true, true, true, false));
}

TEST_F(CharAuthoring, MergeDffAddsClumpCharacterAndSequence)
{
    // The animation shares the model's base name, which is how merging a .dff can add a sequence
    // too. The merge is given the art path, while the registry entry keeps the bare file name.
    Put("art\\Ump.dff", ModelBytes(CHARFILE_OFFICIAL_NODES));
    Put("art\\Ump.anm", AnimationBytes(20, 1.25f));
    Put("CHARS\\Ump.dff", ModelBytes(CHARFILE_OFFICIAL_NODES));
    CCharFile file;
    ASSERT_TRUE(Open(file, "Umpire.chr", {}));
    EXPECT_TRUE(file.MergeFile("art\\Ump.dff", true, true, true, true));
    ASSERT_EQ(file.GetClumpCount(), 1);
    EXPECT_STREQ(file.GetClumpEntry(0)->m_File, "Ump.dff");
    ASSERT_EQ(file.GetCharacterCount(), 1);
    EXPECT_TRUE(file.GetCharacter(0)->IsLoaded());
    ASSERT_EQ(file.GetSequenceCount(), 1);
    const CSequenceData *s = file.GetSequence(0);
    // No list exists yet, so numbering starts at directory 0, number 1. A new sequence gets a
    // forward slash; the renumbered records further down get a backslash.
    EXPECT_STREQ(s->m_File, "ANIM0/M001.ANM");
    EXPECT_FLOAT_EQ(s->m_EndTime, 1.25f);
    EXPECT_EQ(s->m_bHeadAnim, 1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Umpire.chr|Ump|0|1"}));
}

TEST_F(CharAuthoring, OwnLinesAreReplacedAndOthersKept)
{
    PutList("\"Umpire.chr\"\t\"100 - walk\"\t2\t5\n");
    CCharFile other;
    ASSERT_TRUE(Open(other, "Ballboy.chr", {}));
    // No records and no own lines: the rewrite must carry the foreign line over unchanged and add
    // nothing for Ballboy.chr.
    EXPECT_TRUE(other.UpdateFilesList(nullptr, 0, -1));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Umpire.chr|100 - walk|2|5"}));

    SeqDesc kept;
    kept.name = "stand";
    kept.file = "ANIM3\\M007.ANM";
    CCharFile umpire;
    // The owner is matched without regard to case, so the Umpire.chr line is replaced, and the new
    // line takes the spelling of the file now open. Directory 3 and number 7 are parsed out of
    // "ANIM3\M007.ANM".
    ASSERT_TRUE(Open(umpire, "umpire.CHR", {kept}));
    EXPECT_TRUE(umpire.UpdateFilesList(umpire.GetSequence(0), 1, -1));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"umpire.CHR|stand|3|7"}));
}

TEST_F(CharAuthoring, FullDirectoriesAndTakenNumbersGiveNewNames)
{
    std::string list;
    // Fifteen files fill a directory: numbers 1 to 15 go to directory 0 and 16 to 30 to directory
    // 1, so the next new file has to open directory 2.
    for (int n = 1; n <= 30; n++)
        list += "\"Other.chr\"\t\"s" + std::to_string(n) + "\"\t" + std::to_string(n <= 15 ? 0 : 1) + "\t" +
                std::to_string(n) + "\n";
    PutList(list);
    // Number 4 already belongs to a line of Other.chr, and 1200 lies above the highest number,
    // 999, so neither record can keep its file name.
    SeqDesc taken;
    taken.name = "clash";
    taken.file = "ANIM0\\M004.ANM";
    SeqDesc outside;
    outside.name = "outside";
    outside.file = "ANIM5\\M1200.ANM";
    CCharFile file;
    ASSERT_TRUE(Open(file, "Mine.chr", {taken, outside}));
    // Numbers 1 to 30 are used, so the first record gets 31. That number must count as taken at
    // once, or the second record would get 31 as well instead of 32.
    EXPECT_TRUE(file.UpdateFilesList(file.GetSequence(0), 2, -1));
    EXPECT_STREQ(file.GetSequence(0)->m_File, "ANIM2\\M031.ANM");
    EXPECT_STREQ(file.GetSequence(1)->m_File, "ANIM2\\M032.ANM");
}

TEST_F(CharAuthoring, NewSequenceTakesItsLeadingNumberWhenFree)
{
    struct Case {
        const char *name;
        const char *file;
    };
    // Numbers 1 and 300 are in use, which makes 2 the lowest free number, the fallback in the
    // cases below.
    PutList("\"Other.chr\"\t\"x\"\t0\t1\n\"Other.chr\"\t\"y\"\t0\t300\n");
    const Case cases[] = {
        {"282 - 180 off right foot", "ANIM0/M282.ANM"},
        {"300 - taken", "ANIM0/M002.ANM"},
        {"walk", "ANIM0/M002.ANM"},
        {"1234 - too big", "ANIM0/M002.ANM"},
    };
    for (const Case &c : cases) {
        // The list is not reset between cases. Mine.chr is opened afresh without records, so a
        // line from the previous case is dropped as its own and number 2 is free again.
        CCharFile file;
        ASSERT_TRUE(Open(file, "Mine.chr", {}));
        CSequenceData records[1];
        snprintf(records[0].m_Name, sizeof(records[0].m_Name), "%s", c.name);
        EXPECT_TRUE(file.UpdateFilesList(records, 0, 0)) << c.name;
        EXPECT_STREQ(records[0].m_File, c.file) << c.name;
    }
}

TEST_F(CharAuthoring, ColumnsLineUpOnTabStops)
{
    // Widest first field: "Umpire.chr" quoted, 12 wide... and one of 14.
    PutList("\"Umpire.chr\"\t\"a\"\t0\t1\n\"BallBoy1.chr\"\t\"b\"\t0\t2\n\"x.chr\"\t\"c\"\t0\t3\n");
    CCharFile file;
    ASSERT_TRUE(Open(file, "Mine.chr", {}));
    // The tab stops lie four columns apart and the widest field, 14, ends at column 16. One tab
    // takes 12 or 14 to 16, while 7 needs three: 8, 12, 16. The x.chr line was seeded with a
    // single tab, so it proves that foreign lines are realigned.
    EXPECT_TRUE(file.UpdateFilesList(nullptr, 0, -1));
    std::string list = List();
    EXPECT_NE(list.find("\"Umpire.chr\"\t\"a\""), std::string::npos) << list;   // 12 wide: 1 tab
    EXPECT_NE(list.find("\"BallBoy1.chr\"\t\"b\""), std::string::npos) << list; // 14 wide: 1 tab
    EXPECT_NE(list.find("\"x.chr\"\t\t\t\"c\"\t0\t3\n"), std::string::npos) << list; // 7 wide: 3 tabs
}

TEST_F(CharAuthoring, DamagedListLinesAreSkipped)
{
    std::string longLine = "\"" + std::string(140, 'a') + "\"\t\"s\"\t0\t9\n";
    // The damage in order: a line too long to read, an unclosed quote, directory 100, number 1000
    // and number 0. The good line stands last, so it is found only if reading resumes correctly
    // after every bad one.
    PutList(longLine + "\"Other.chr\"\t\"open\t0\t8\n" + "\"Other.chr\"\t\"d\"\t100\t7\n" +
            "\"Other.chr\"\t\"f\"\t0\t1000\n" + "\"Other.chr\"\t\"z\"\t0\t0\n" + "\"Other.chr\"\t\"ok\"\t1\t6\n");
    CCharFile file;
    ASSERT_TRUE(Open(file, "Mine.chr", {}));
    EXPECT_TRUE(file.UpdateFilesList(nullptr, 0, -1));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Other.chr|ok|1|6"}));
    // One message per damaged line: the overlong line must not be reported again for its
    // remainder.
    EXPECT_EQ(Count("files.lst:"), 5);
}

// Every entry written must read back: a name holding a double quote or a line break, a line
// lined up past what a read takes, a record whose names alone are too long. Each list is
// rewritten twice; the second rewrite keeps every entry of the first (no number freed).
TEST_F(CharAuthoring, RewrittenListsReadBackWithEveryEntry)
{
    const std::string wide(60, 'w');
    struct Case {
        const char *name;
        std::string list;
        const char *record; // a sequence of Mine.chr with file ANIM0\M005.ANM, or null
        // Left empty where the exact text is not fixed; the test then asks for exactly one entry.
        std::vector<std::string> entries;
    };
    // In the first case the second field starts with byte 0x01 and not with a quote, so it is read
    // as a plain field. Its inner double quote is written back as a single one, since fields are
    // written in quotes and it would end the field early.
    const Case cases[] = {
        {"QuoteInsideAPlainField", "\"a\"\x01\"unclosed\t0\t4\n\"b\"\t\"c\"\t1\t6\n", nullptr,
         {"a|\x01'unclosed|0|4", "b|c|1|6"}},
        {"LinedUpPastTheBound",
         "\"" + wide + "\"\t\"s\"\t0\t1\n\"o\"\t\"" + wide + "\"\t0\t2\n", nullptr,
         {wide + "|s|0|1", "o|" + wide + "|0|2"}},
        {"RecordNameWithAQuoteAndALineBreak", "", "say \"hi\"\nnow", {"Mine.chr|say 'hi' now|0|5"}},
        {"RecordNameTooLongForALine", "", nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutList(c.list);
        CCharFile file;
        ASSERT_TRUE(Open(file, "Mine.chr", {}));
        CSequenceData record;
        std::string longName(79, 'n');
        snprintf(record.m_Name, sizeof(record.m_Name), "%s", c.record ? c.record : longName.c_str());
        snprintf(record.m_File, sizeof(record.m_File), "ANIM0\\M005.ANM");
        // The overlong case has a null record like the first two, so it is told apart by its name.
        const bool withRecord = c.record != nullptr || std::string(c.name) == "RecordNameTooLongForALine";
        EXPECT_TRUE(file.UpdateFilesList(&record, withRecord ? 1 : 0, -1));
        const std::vector<std::string> first = Entries();
        // The lambda returns its vector by value, and the range-for keeps that temporary alive
        // until the loop ends. std::getline drops the line break, so the limit of 127 does not
        // include it.
        for (const std::string &line : [] {
                 std::vector<std::string> lines;
                 std::istringstream in(List());
                 for (std::string l; std::getline(in, l);)
                     lines.push_back(l);
                 return lines;
             }())
            EXPECT_LE(line.size(), 127u) << line;
        if (!c.entries.empty())
            EXPECT_EQ(first, c.entries);
        else
            ASSERT_EQ(first.size(), 1u);
        // To Other.chr all the lines are foreign, so they survive only by being read back from the
        // text, not by being rebuilt from a record.
        CCharFile other;
        ASSERT_TRUE(Open(other, "Other.chr", {}));
        EXPECT_TRUE(other.UpdateFilesList(nullptr, 0, -1));
        EXPECT_EQ(Entries(), first);
    }
}

TEST_F(CharAuthoring, FullStoreRefusesTheNewSequence)
{
    std::string list;
    // Directories run from 0 to (999 - 1) / 15 = 66, and the last is not full: the store is full
    // because the numbers have run out.
    for (int n = 1; n <= 999; n++)
        list += "\"O.chr\"\t\"s\"\t" + std::to_string((n - 1) / 15) + "\t" + std::to_string(n) + "\n";
    PutList(list);
    CCharFile file;
    ASSERT_TRUE(Open(file, "Mine.chr", {}));
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 2, 0, 1.0f);
    ASSERT_NE(anim, nullptr);
    memset(anim->pFrames, 0, 2 * sizeof(RpHAnimStdKeyFrame));
    EXPECT_EQ(file.AddSequence(anim, "walk", "walk.anm", 1.0f, nullptr), -1);
    EXPECT_EQ(file.GetSequenceCount(), 0);
    EXPECT_TRUE(Contains("Animation store full: 'walk' not added"));
    // A refused animation stays with the caller, which has to destroy it.
    RtAnimAnimationDestroy(anim);
}

TEST_F(CharAuthoring, CloneSequenceCopiesTheRecord)
{
    SeqDesc s;
    s.name = "serve";
    s.stride = 0.4f;
    CCharFile file;
    ASSERT_TRUE(Open(file, "Mine.chr", {s}));
    // The clone is appended, so the result is its index, 1. Name and clone flag are set anew; the
    // stride stands for the fields copied from the source.
    EXPECT_EQ(file.AddCloneSequence(file.GetSequence(0), "serve2"), 1);
    ASSERT_EQ(file.GetSequenceCount(), 2);
    EXPECT_STREQ(file.GetSequence(1)->m_Name, "serve2");
    EXPECT_EQ(file.GetSequence(1)->m_bClone, 1);
    EXPECT_FLOAT_EQ(file.GetSequence(1)->m_Stride, 0.4f);
}

} // namespace
