// The player tables on the built DATAPC.PAK: the demo tuning files read with
// their traced names, every sequence the demo PLSEQ.INF names mapped onto
// Newmoves.chr, and four players of the demo roster with their models, heads
// and names playing every mapped sequence through SetSeq.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CharFile.h"
#include "DemoPakFixture.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "TraceLines.h"
#include "rpskin.h"
#include "rpspline.h"
#include "trace.h"

namespace {

using namespace ostelin::test;

// The players' head models are skinned: the skin plug-in is the game's.
bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach();
}

class DemoPlayerTablesTest : public DemoPakTest {
protected:
    void SetUp() override
    {
        DemoPakTest::SetUp();
        if (HasFatalFailure())
            return;
        RecordTraceLines(0);
        ResetPlayerTables();
        CPlayer::FreeAnimLists();
    }
    void TearDown() override
    {
        CPlayer::FreeAnimLists();
        ResetPlayerTables();
        StopTraceLines();
        DemoPakTest::TearDown();
    }
    EnginePluginHook BeforeOpen() const override { return AttachPlugins; }
};

TEST_F(DemoPlayerTablesTest, TuningFilesReadAndEverySequenceMaps)
{
    CPlayer::LoadSequenceInfo();
    EXPECT_TRUE(Traced("Unknown sequence 'no such move'"));
    EXPECT_TRUE(Traced("Unknown Shot sequence 'seqNOSUCHSHOT'"));
    EXPECT_FLOAT_EQ(CPlayer::GetSeqRow(seqWAIT)->m_MinSpeed, 0.96f);
    EXPECT_FLOAT_EQ(CPlayer::GetSeqRow(seqSMASH)->m_Speed, 1.0f); // its line was skipped
    EXPECT_FLOAT_EQ(CPlayer::GetShotRecord(seqBACKMID)->m_Values[SHOT_MAXIMUM_SPEED], 50.0f);

    // The characters hold the roster's dictionaries: the file goes first.
    std::vector<CPlayerInfo> roster;
    CCharFile file;
    // Every sequence read in file order, as the loading queue reads them before
    // play, so a clone finds its source loaded.
    ASSERT_TRUE(file.Read("Newmoves.chr", true, false, true, nullptr));
    TraceLines().clear();
    CPlayer::BuildAnimLists(&file);
    EXPECT_FALSE(Traced("Cannot find sequence"));
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        EXPECT_GE(CPlayer::GetAnimList()[row.m_Seq], 0) << row.m_Anim;

    float walk = 0, run = 0, max = 0;
    ASSERT_GE(LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &roster, &walk, &run, &max), 4);
    for (int p = 0; p < 4; p++) {
        SCOPED_TRACE(p);
        CPlayer player(&file, p, nullptr, &roster[(size_t)p]);
        player.Init(2, seqSWAY);
        EXPECT_STREQ(player.GetName(-1, 0), roster[(size_t)p].m_Name);
        EXPECT_EQ(player.GetCharacterIndex(), file.FindCharacter(roster[(size_t)p].m_ModelHigh));
        EXPECT_NE(player.GetHeadClump(), nullptr);
        EXPECT_NE(player.GetHeadModelAnim(), nullptr);
        TraceLines().clear();
        for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
            EXPECT_TRUE(player.SetSeq(row.m_Seq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f)) << row.m_Anim;
        EXPECT_FALSE(Traced("Cannot ")) << TraceLines().front();
    }
}

} // namespace
