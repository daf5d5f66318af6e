// The sequence and shot tables, their tuning files, the index lists and
// SetSeq.
#include "PakFile.h"
#include "PakFixture.h"
#include "PlayerFixture.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks the compiled sequence and shot tables, how two text files change them, and how animation
// lists and SetSeq use them. Tune packs text into an archive and has LoadSequenceInfo edit the
// global tables in place; the tests then read rows directly and messages through Contains. Because
// the edits stay in static tables, a test that tunes several times resets them between rounds.
// BuildAnimLists carries row speeds into the records of a character file, and works only after
// FreeAnimLists has dropped any earlier lists.
class PlayerTablesTest : public PlayerFixture {
protected:
    // Both tuning files in a fresh main archive; null leaves a file out.
    void Tune(const char *plseq, const char *shots)
    {
        PakContents files;
        if (plseq != nullptr)
            files.push_back({"CHARS\\PLSEQ.INF", plseq});
        if (shots != nullptr)
            files.push_back({"CHARS\\SHOTS.INF", shots});
        // This entry keeps the archive from being empty when both arguments are null, so that case
        // tests missing entries in an otherwise ordinary archive.
        files.push_back({"OTHER.TXT", "x"});
        // A failed ASSERT leaves only Tune, not the calling test, which then goes on with untuned
        // tables.
        ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "tune.pak", files).c_str()));
        // Captured lines are dropped just before loading, so a later Contains sees messages from
        // the load and not from opening the archive.
        Lines().clear();
        CPlayer::LoadSequenceInfo();
        gc_DataPak.CloseArchive();
    }
    // The pointer is dereferenced unchecked, so callers must pass a sequence that has a row.
    static const CPlayerSeqRow &Row(int seq) { return *CPlayer::GetSeqRow(seq); }
    TempFolder m_Folder;
};

TEST_F(PlayerTablesTest, SequenceNames)
{
    // The cases cover both named ends, -1 and 260, the values just beyond them, and numbers inside
    // the range that have no name (0, 1 and 18).
    struct {
        int seq;
        const char *name;
    } cases[] = {{-1, "seqNOTAPLAYERSEQUENCE"}, {0, "<unknown: 0>"},   {1, "<unknown: 1>"},
                 {2, "seqJUMPUP"},              {17, "seqSTOPRUN2"},   {18, "<unknown: 18>"},
                 {19, "seqSTANDLOBFORELOW"},    {259, "seqRUNLUNGEFOREHIGH"}, {260, "NUM_SEQUENCES"},
                 {261, "<unknown: 261>"},       {-2, "<unknown: -2>"}};
    for (const auto &c : cases)
        EXPECT_STREQ(CPlayer::GetSeqName(c.seq), c.name);
}

TEST_F(PlayerTablesTest, CompiledTablesHoldTheirRows)
{
    int shots = 0, scenes = 0, fast = 0;
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable) {
        EXPECT_GE(row.m_Seq, 0);
        EXPECT_LT(row.m_Seq, NUM_SEQUENCES);
        shots += row.m_ShotFlags != 0;
        scenes += row.m_SceneFlags != 0 || row.m_HeadSeq != 0;
        fast += row.m_Speed != 1.0f;
        // The limits follow from the row's own speed: 1.2 gives a minimum of 0.96 and a maximum of
        // 1.5. Changing a compiled speed means changing both limits with it.
        EXPECT_FLOAT_EQ(row.m_MinSpeed, 0.8f * row.m_Speed);
        EXPECT_FLOAT_EQ(row.m_MaxSpeed, 1.25f * row.m_Speed);
    }
    // These totals are exact, so adding or removing a row with shot flags, scene data or a speed
    // other than 1 means updating them.
    EXPECT_EQ(shots, 94);
    EXPECT_EQ(scenes, 31);
    EXPECT_EQ(fast, 42);
    EXPECT_EQ(Row(seqCOMEOUTOFRUN).m_Speed, 1.6f);
    EXPECT_STREQ(Row(seqCOMEOUTOFRUN).m_Anim, "come out of run");
    EXPECT_EQ(Row(seqDREMMICKFOREHAND).m_ShotFlags, 0x30001u);
    EXPECT_EQ(Row(seqWAITWON).m_SceneFlags, 0x210800u);
    EXPECT_EQ(Row(seqWAITWON).m_StarHeadSeq, 61);
    // Rows find their animation by name, so two rows claim one animation only when they name it
    // alike: exactly these three names are shared, two rows each (the index lists rely on it).
    std::map<std::string, std::vector<int>> byName;
    // Rows without an animation are skipped, since they would otherwise all group under the empty
    // name. Names are lower-cased first so that spellings differing only in case count as shared.
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        if (row.m_Anim[0] != '\0') {
            std::string name = row.m_Anim;
            for (char &c : name)
                c = (char)std::tolower((unsigned char)c);
            // Sequences are appended in table order, so the expected lists below also fix which
            // row of a shared name comes first.
            byName[name].push_back(row.m_Seq);
        }
    std::map<std::string, std::vector<int>> shared;
    for (const auto &[name, seqs] : byName)
        if (seqs.size() > 1)
            shared[name] = seqs;
    const std::map<std::string, std::vector<int>> expected = {
        {"hopoffrightfoot", {0, 1}}, {"run", {seqWALK, seqDASH}}, {"506 - swagger doh", {seqCINEWALK2, seqCINEWALK6}}};
    EXPECT_EQ(shared, expected);

    // The terminator sits one past the counted rows, so the array holds PLAYER_SHOT_ROWS + 1
    // records.
    const CShotRecord &end = gc_ShotTable[PLAYER_SHOT_ROWS];
    EXPECT_EQ(end.m_Seq, -1);
    const float terminator[SHOT_VALUES] = {1.6f, 1.0f, 22.0f, 50.0f, 17.0f, -1.0f, 1.0f};
    for (int i = 0; i < SHOT_VALUES; i++)
        EXPECT_EQ(end.m_Values[i], terminator[i]);
    // Walks over this table stop at the first -1, so an earlier one would hide every row after it.
    for (int i = 0; i < PLAYER_SHOT_ROWS; i++)
        EXPECT_NE(gc_ShotTable[i].m_Seq, -1) << i;
    // The terminator carries -1 as its sequence, yet a lookup of -1 must give null and not that
    // record.
    EXPECT_EQ(CPlayer::GetShotRecord(-1), nullptr);
    EXPECT_EQ(CPlayer::GetShotRecord(seqWALK), nullptr);
    EXPECT_EQ(CPlayer::GetShotRecord(seqSMASHBACK)->m_Values[SHOT_MINIMUM_HORIZONTAL_ANGLE], -0.08f);
}

TEST_F(PlayerTablesTest, SequenceFileTunesTheFirstRowOfAName)
{
    // A limit equal to the row's speed is replaced by the default ratio: MINSPEED 1.2 at speed 1.2
    // becomes 0.8 x 1.2 = 0.96, while MAXSPEED 1.5 differs from the speed and is kept.
    Tune("SEQUENCE \"run\"\nSPEED 1.2\nMINSPEED 1.2\nMAXSPEED 1.5\n"
         "SEQUENCE \"wait\"\nMAXSPEED 1.2\n"          // equal to SPEED: 1.25 x
         "SEQUENCE \"not there\"\nSPEED 9\n"          // no current row: dropped
         "SEQUENCE run\nSPEED 8\n"                    // unquoted words are upper-cased
         "SEQUENCE \"jump up\"\nPOWER_INCREASE_BACK 3 SPEED 7\nMAXSPEED 2\n",
         nullptr);
    EXPECT_FLOAT_EQ(Row(seqWALK).m_Speed, 1.2f);
    EXPECT_FLOAT_EQ(Row(seqWALK).m_MinSpeed, 0.96f);
    EXPECT_FLOAT_EQ(Row(seqWALK).m_MaxSpeed, 1.5f);
    EXPECT_FLOAT_EQ(Row(seqDASH).m_Speed, 1.0f); // shares "run" but cannot be selected
    EXPECT_FLOAT_EQ(Row(seqWAIT).m_MaxSpeed, 1.5f);
    EXPECT_TRUE(Contains("Unknown sequence 'not there'"));
    EXPECT_TRUE(Contains("Unknown sequence 'RUN'"));
    // An unknown name must leave no row selected; otherwise SPEED 9 would land on "wait", the row
    // chosen just before it.
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        EXPECT_TRUE(row.m_Speed != 9.0f && row.m_Speed != 8.0f) << row.m_Anim;
    // A keyword of the shot file is taken; its argument then skips the line.
    EXPECT_FLOAT_EQ(Row(seqJUMPUP).m_Speed, 1.0f);
    EXPECT_FLOAT_EQ(Row(seqJUMPUP).m_MaxSpeed, 2.0f);

    // The shared record takes the later row's values.
    CPlayer::FreeAnimLists();
    // Rebuilding copies the tuned rows into the file's records. Both rows map to one record, and
    // seqDASH is handled after seqWALK, so its speed of 1.0 replaces the tuned 1.2 and the inverse
    // list names seqDASH.
    CPlayer::BuildAnimLists(&m_File);
    const int *list = CPlayer::GetAnimList();
    ASSERT_GE(list[seqWALK], 0);
    EXPECT_EQ(list[seqWALK], list[seqDASH]);
    EXPECT_EQ(CPlayer::GetInvAnimList()[list[seqWALK]], seqDASH);
    EXPECT_FLOAT_EQ(Record(seqWALK)->m_Speed, 1.0f);
    // The table's own sharing is no fault: nothing is asserted.
    EXPECT_FALSE(Contains("ASSERT")) << Output();
}

TEST_F(PlayerTablesTest, SpeedsThatAreNotPositiveAndFiniteAreRefused)
{
    // 1e40 is a finite double but exceeds the largest float, about 3.4e38, so it has to be refused
    // like the infinities.
    for (const char *bad : {"0", "-1.5", "NAN", "INF", "-INF", "1e40"}) {
        SCOPED_TRACE(bad);
        // Each round starts from the compiled values, so a bad value accepted in one round cannot
        // affect the next.
        ResetPlayerTables();
        std::string text = std::string("SEQUENCE \"triumph 2\"\nSPEED ") + bad + "\nMINSPEED " + bad +
                           "\nMAXSPEED " + bad + "\n";
        Tune(text.c_str(), nullptr);
        const CPlayerSeqRow &row = Row(seqTRIUMPH);
        EXPECT_FLOAT_EQ(row.m_Speed, 1.2f);
        EXPECT_FLOAT_EQ(row.m_MinSpeed, 0.96f);
        EXPECT_FLOAT_EQ(row.m_MaxSpeed, 1.5f);
        EXPECT_TRUE(Contains("SPEED")) << Output();
        EXPECT_TRUE(Contains("refused"));
    }
}

TEST_F(PlayerTablesTest, ShotFileTunesTheFirstRowOfASequence)
{
    // Only the first of the two seqSLICEBACKHIGHRUN rows takes the 9; the second keeps 2.7. For
    // seqSMASH, SEQUENCE and SPEED belong to the other file and cost the rest of their lines, so
    // neither 77 nor 66 reaches MAXIMUM_SPEED, but the angle on its own line is applied.
    Tune(nullptr, "SHOT_SEQUENCE \"seqSLICEBACKHIGHRUN\"\nPOWER_INCREASE_BACK 9\n"
                  "SHOT_SEQUENCE \"seqWALK\"\nMINIMUM_SPEED 5\n"        // no shot row
                  "SHOT_SEQUENCE \"seqBOGUS\"\nMINIMUM_SPEED 5\n"
                  "SHOT_SEQUENCE \"seqSMASH\"\nSEQUENCE \"run\" MAXIMUM_SPEED 77\n"
                  "MAXIMUM_HORIZONTAL_ANGLE 0.5\nSPEED 3 MAXIMUM_SPEED 66\n");
    std::vector<const CShotRecord *> slice;
    for (const CShotRecord *r = gc_ShotTable; r->m_Seq != -1; r++)
        if (r->m_Seq == seqSLICEBACKHIGHRUN)
            slice.push_back(r);
    ASSERT_EQ(slice.size(), 2u);
    EXPECT_EQ(slice[0]->m_Values[SHOT_POWER_INCREASE_BACK], 9.0f);
    EXPECT_EQ(slice[1]->m_Values[SHOT_POWER_INCREASE_BACK], 2.7f);
    EXPECT_TRUE(Contains("\nUnknown Shot sequence 'seqWALK'???\n"));
    EXPECT_TRUE(Contains("\nUnknown Shot sequence 'seqBOGUS'???\n"));
    // The value 5 follows only names that select no row, so it must not reach the slice row
    // selected earlier either.
    for (const CShotRecord *r = gc_ShotTable; r->m_Seq != -1; r++)
        EXPECT_NE(r->m_Values[SHOT_MINIMUM_SPEED], 5.0f);
    const CShotRecord *smash = CPlayer::GetShotRecord(seqSMASH);
    EXPECT_EQ(smash->m_Values[SHOT_MAXIMUM_SPEED], 100.0f);
    EXPECT_EQ(smash->m_Values[SHOT_MAXIMUM_HORIZONTAL_ANGLE], 0.5f);
}

// Found by the shots_search fuzz target: a value that is not a number, or so
// large that the return's launch leaves every finite flight, is refused and
// the row keeps its value.
TEST_F(PlayerTablesTest, ShotFileRefusesValuesOutOfRange)
{
    // The limit lies between the last two values in size: 1000 is accepted and -1001 is refused.
    // The other expected numbers are the row's compiled ones.
    Tune(nullptr, "SHOT_SEQUENCE \"seqFOREMID22\"\nMAXIMUM_VERTICAL_ANGLE nan\nMINIMUM_SPEED 1e30\n"
                  "MAXIMUM_SPEED -1001\nPOWER_INCREASE_FRONT 1000\n");
    const CShotRecord *row = CPlayer::GetShotRecord(seqFOREMID22);
    EXPECT_EQ(row->m_Values[SHOT_MAXIMUM_VERTICAL_ANGLE], 12.0f);
    EXPECT_EQ(row->m_Values[SHOT_MINIMUM_SPEED], 25.0f);
    EXPECT_EQ(row->m_Values[SHOT_MAXIMUM_SPEED], 55.0f);
    EXPECT_EQ(row->m_Values[SHOT_POWER_INCREASE_FRONT], 1000.0f);
    EXPECT_TRUE(Contains("MAXIMUM_VERTICAL_ANGLE nan for 'seqFOREMID22' refused: out of range")) << Output();
    EXPECT_TRUE(Contains("MINIMUM_SPEED 1e+30 for 'seqFOREMID22' refused"));
    EXPECT_TRUE(Contains("MAXIMUM_SPEED -1001 for 'seqFOREMID22' refused"));
}

TEST_F(PlayerTablesTest, MissingFilesLeaveTheCompiledTables)
{
    std::vector<CPlayerSeqRow> rows(gc_PlayerSeqTable, gc_PlayerSeqTable + PLAYER_SEQ_ROWS);
    // The extra element takes in the terminator; memcmp below reads sizeof(gc_ShotTable) bytes, so
    // the copy must be as long as the whole array.
    std::vector<CShotRecord> shots(gc_ShotTable, gc_ShotTable + PLAYER_SHOT_ROWS + 1);
    Tune(nullptr, nullptr);
    EXPECT_EQ(memcmp(rows.data(), gc_PlayerSeqTable, sizeof(gc_PlayerSeqTable)), 0);
    EXPECT_EQ(memcmp(shots.data(), gc_ShotTable, sizeof(gc_ShotTable)), 0);
}

TEST_F(PlayerTablesTest, IndexListsReportWhatTheFileLacks)
{
    // The fixture's lists have to go first, because BuildAnimLists does nothing while lists exist.
    CPlayer::FreeAnimLists();
    CCharFile small;
    CSequenceData wait;
    snprintf(wait.m_Name, sizeof(wait.m_Name), "WAIT"); // names match ignoring case
    small.AddCloneSequence(&wait, nullptr);
    Lines().clear();
    CPlayer::BuildAnimLists(&small);
    // The small file's only sequence has index 0, so the two lists point at each other, while a
    // sequence the file lacks maps to -1.
    EXPECT_EQ(CPlayer::GetAnimList()[seqWAIT], 0);
    EXPECT_EQ(CPlayer::GetInvAnimList()[0], seqWAIT);
    EXPECT_EQ(CPlayer::GetAnimList()[seqSWAY], -1);
    EXPECT_TRUE(Contains("Cannot find sequence '375 - sway' for seqSWAY"));
    EXPECT_EQ(small.GetSequence(0)->m_Speed, 1.2f);
    EXPECT_FLOAT_EQ(small.GetSequence(0)->m_MaxSpeed, 1.5f);
    CPlayer::BuildAnimLists(&m_File); // the lists exist: nothing changes
    EXPECT_EQ(CPlayer::GetInvAnimCount(), 1);
    EXPECT_TRUE(IsPlayerSequenceAnimation("Come Out Of Run"));
    EXPECT_FALSE(IsPlayerSequenceAnimation("come out of runs"));
}

TEST_F(PlayerTablesTest, SetSeqStartsMappedSequences)
{
    // The third argument is the speed and the fourth the blend time, where -1 selects 0.3 seconds;
    // the last two are the clip's start and end.
    EXPECT_TRUE(m_Player->SetSeq(seqSWAY, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f));
    ASSERT_NE(Channel(), nullptr);
    EXPECT_EQ(Channel()->m_Speed, 1.0f); // speed 0 plays at 1
    EXPECT_EQ(Channel()->m_BlendTime, 0.3f);

    EXPECT_TRUE(m_Player->SetSeq(seqFOREMID22, 0.0f, 1.0f, 0.1f, 0.0f, 0.0f));
    EXPECT_EQ(m_Player->GetSeqShotFlags(), 0x10001u);
    // Marking adds bit 0x1000 to the current flags: 0x10001 becomes 0x11001.
    EXPECT_EQ(m_Player->MarkShotFlag1000(), 0x11001u);

    // Unmapped: the sequence and clip times change, nothing starts.
    int channels = m_Player->GetRing()->m_nChannels;
    EXPECT_FALSE(m_Player->SetSeq(seqRAISECUP2, 0.0f, 1.0f, -1.0f, 0.5f, 0.7f));
    EXPECT_EQ(m_Player->GetSeq(), seqRAISECUP2);
    EXPECT_EQ(m_Player->GetSeqClipStart(), 0.5f);
    EXPECT_EQ(m_Player->GetSeqClipEnd(), 0.7f);
    EXPECT_EQ(m_Player->GetRing()->m_nChannels, channels);
    EXPECT_FALSE(m_Player->SetSeq(NUM_SEQUENCES, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(m_Player->SetSeq(-1, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));

    CPlayer::FreeAnimLists(); // before the lists exist nothing happens
    EXPECT_FALSE(m_Player->SetSeq(seqSWAY, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
    // The refused call must not have stored seqSWAY.
    EXPECT_EQ(m_Player->GetSeq(), -1);
}

} // namespace
