// The player animation file of the built DATAPC.PAK: each shot sequence of
// the player sequence table, played on a player figure to its contact time,
// puts the racket centre where its record's contact offset says, within 1 cm,
// from the figure's root where the sequence's run (a spline) has taken it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "AnimChar.h"
#include "CharFile.h"
#include "DemoPakFixture.h"
#include "PlayerSequence.h"
#include "rpskin.h"
#include "rpspline.h"

namespace {

using namespace ostelin::test;

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach();
}

class DemoPlayerContact : public DemoPakTest {
protected:
    void SetUp() override
    {
        DemoPakTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_File.Read("Newmoves.chr", true, true, false, nullptr));
        m_Figure = m_File.FindCharacter("plbodyA");
        ASSERT_GE(m_Figure, 0);
        m_File.GetCharacter(m_Figure)->Load("");
    }
    void TearDown() override
    {
        m_File.Destroy();
        DemoPakTest::TearDown();
    }
    EnginePluginHook BeforeOpen() const override { return AttachPlugins; }
    CCharFile m_File;
    int m_Figure = -1;
};

TEST_F(DemoPlayerContact, RacketCentreMeetsTheContactOffset)
{
    CAnimChar c;
    c.SetCharFile(&m_File);
    c.SetCharacter(m_Figure);
    ASSERT_TRUE(c.HasAtomics());
    c.SetPosition(0.0f, 0.0f, 0.0f);
    std::set<std::string> done;
    int checked = 0;
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable) {
        if (row.m_ShotFlags == 0 || !done.insert(row.m_Anim).second)
            continue;
        SCOPED_TRACE(row.m_Anim);
        int seq = m_File.FindSequence(row.m_Anim);
        ASSERT_GE(seq, 0);
        const CSequenceData *record = m_File.GetSequence(seq);
        ASSERT_EQ(record->m_type, AT_SHOT);
        c.Stop();
        c.SetPosition(0.0f, 0.0f, 0.0f);
        c.SetAnim(seq, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        c.Play(1);
        const float contact = record->m_Shot.m_ContactTime / record->m_Speed;
        const int frames = (int)std::lround(contact * 60.0f);
        for (int i = 0; i < frames; i++)
            c.Process(contact / (float)frames);
        RwV3d centre;
        ASSERT_TRUE(c.GetRacketCentre(&centre));
        const RwV3d root = *c.GetPosition();
        centre = RwV3d{centre.x - root.x, centre.y - root.y, centre.z - root.z};
        const RwV3d &want = record->m_Shot.m_ContactOffset;
        EXPECT_NEAR(centre.x, want.x, 0.01f);
        EXPECT_NEAR(centre.y, want.y, 0.01f);
        EXPECT_NEAR(centre.z, want.z, 0.01f);
        checked++;
    }
    c.Destroy();
    EXPECT_GT(checked, 50);
}

} // namespace
