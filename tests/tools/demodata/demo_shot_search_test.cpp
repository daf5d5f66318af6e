// The shot search on the demo data from the built DATAPC.PAK: the running
// shots of Newmoves.chr with their own splines, one per side, fitted to a
// wide ball on the real spline; and a scripted rally of two computer players
// (a serve, then ten returns with no miss) whose launches hash to the
// committed golden value. Regenerate the golden on purpose only, with
// OSTELIN_WRITE_GOLDEN=1 and --gtest_filter='DemoShotSearch.ScriptedRally*'.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CharFile.h"
#include "DemoPakFixture.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "ShotCandidate.h"
#include "ShotRally.h"
#include "rpspline.h"
#include "trace.h"

namespace {

using namespace ostelin::test;

void Quiet(const char *text)
{
    if (std::getenv("SHOT_RALLY_TRACE") != nullptr)
        fputs(text, stderr);
}
bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSplinePluginAttach();
}

const std::string kGoldenPath = std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/shot_rally.fnv";
const char *const kRunningShots[] = {"208 - top fore mid run", "238 - top back mid run"};

class FitPlayer : public CPlayer {
public:
    using CPlayer::CPlayer;
    using CPlayer::m_Scale;
    using CPlayer::m_SearchStartPos;
};

class DemoShotSearch : public DemoPakTest {
protected:
    void SetUp() override
    {
        DemoPakTest::SetUp();
        if (HasFatalFailure())
            return;
        SetTraceDebugOutput(Quiet);
        ResetPlayerTables();
        CPlayer::FreeAnimLists();
        CPlayer::LoadSequenceInfo();
        ASSERT_TRUE(m_File.Read("Newmoves.chr", true, true, true, "TEXTURES\\PHIGH\\"));
        CPlayer::BuildAnimLists(&m_File);
        CPlayer::ResetShotSequenceCount();
        ASSERT_GE(LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &m_Roster, &m_Walk, &m_Run, &m_Max), 2);
    }
    void TearDown() override
    {
        CPlayer::SetGameState(nullptr);
        CPlayer::FreeAnimLists();
        m_Owned.reset();
        CPlayerInfo::DeleteArray(&m_Roster, 1);
        CPlayer::ResetShotSequenceCount();
        ResetPlayerTables();
        gc_Court.SetSurface(csOTHER);
        SetTraceDebugOutput(nullptr);
        DemoPakTest::TearDown();
    }
    EnginePluginHook BeforeOpen() const override { return AttachPlugins; }

    // The characters hold the roster's dictionaries: the roster outlives the file.
    std::vector<CPlayerInfo> m_Roster;
    std::unique_ptr<CCharFile> m_Owned = std::make_unique<CCharFile>();
    CCharFile &m_File = *m_Owned;
    float m_Walk = 0, m_Run = 0, m_Max = 0;
};

// Every sequence of the shot table that the sequence table names an
// animation for maps to a shot of the player file, so the search weighs all
// of them and nothing else. (The compiled sequence table has no row for 52
// of the shot table's 148 rows; no animation file can map those.)
TEST_F(DemoShotSearch, EveryShotTheSequenceTableNamesIsAShotOfThePlayerFile)
{
    FitPlayer player(&m_File, 0, nullptr, &m_Roster[0]);
    std::set<int> named, shots;
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        if (row.m_Anim != nullptr && row.m_Anim[0] != '\0')
            named.insert(row.m_Seq);
    std::string unmapped;
    int rows = 0, unnamed = 0;
    for (const CShotRecord &row : gc_ShotTable) {
        if (row.m_Seq < 0)
            break;
        rows++;
        if (!named.count(row.m_Seq)) {
            unnamed++;
            EXPECT_EQ(player.GetSequenceData(row.m_Seq), nullptr);
            continue;
        }
        shots.insert(row.m_Seq);
        const CSequenceData *record = player.GetSequenceData(row.m_Seq);
        if (record == nullptr || record->m_type != AT_SHOT)
            unmapped += std::string(CPlayer::GetSeqName(row.m_Seq)) + "\n";
    }
    EXPECT_EQ(rows, PLAYER_SHOT_ROWS);
    EXPECT_EQ(unnamed, 52);
    EXPECT_EQ(unmapped, "");
    // Besides them only the serve, which strikes the ball too.
    std::string others;
    for (int seq = 0; seq < NUM_SEQUENCES; seq++)
        if (const CSequenceData *record = player.GetSequenceData(seq))
            if (record->m_type == AT_SHOT && !shots.count(seq) && seq != seqSERVE)
                others += std::string(CPlayer::GetSeqName(seq)) + "\n";
    EXPECT_EQ(others, "");
    EXPECT_EQ(player.CountShotSequences(), (int)shots.size() + 1);
}

TEST_F(DemoShotSearch, RunningShotsHaveTheirOwnSplinesOnePerSide)
{
    uint32_t sides = 0;
    for (const char *name : kRunningShots) {
        SCOPED_TRACE(name);
        int i = m_File.FindSequence(name);
        ASSERT_GE(i, 0);
        CSequenceData *s = m_File.GetSequence(i);
        EXPECT_EQ(s->m_type, AT_SHOT);
        EXPECT_EQ(s->m_bClone, 0);
        EXPECT_EQ(s->m_bSpline, 1);
        ASSERT_NE(s->m_pSpline, nullptr);
        uint32_t flags = (uint32_t)s->m_Flags;
        EXPECT_NE(flags & SHOT_RUNNING, 0u);
        sides |= flags & (SHOT_FOREHAND | SHOT_BACKHAND);
        // The contact offset carries the run up to the contact.
        RwV3d offset;
        s->GetShotOffset(&offset);
        EXPECT_GT(offset.z, s->m_Shot.m_ContactOffset.z + 1.0f);
        EXPECT_FLOAT_EQ(offset.y, s->m_Shot.m_ContactOffset.y);
    }
    EXPECT_EQ(sides, SHOT_FOREHAND | SHOT_BACKHAND);
    EXPECT_NE(m_File.GetSequence(m_File.FindSequence(kRunningShots[0]))->m_pSpline,
              m_File.GetSequence(m_File.FindSequence(kRunningShots[1]))->m_pSpline);
}

// A player at the bottom end with the ball at the side, ahead or behind: on
// the real spline the fit takes only a sideways run, with a start offset
// that leaves the racket's remaining reach at the ball's distance, and a
// speed within the sequence's limits, for some arrival time of the ball.
TEST_F(DemoShotSearch, ARunningShotFitsTheRealSplineOnlyToAWideBall)
{
    FitPlayer player(&m_File, 0, nullptr, &m_Roster[0]);
    player.Init(2, seqSWAY);
    player.SetMoveSpeeds(m_Walk, m_Run, m_Max);
    player.SetComputerControlled(true);
    player.SetCourtEndNow(ceBOTTOM);
    player.SetPosition(0.0f, 0.0f, 10.0f);
    player.m_SearchStartPos = RwV3d{0.0f, 0.0f, 10.0f};
    struct Case {
        const char *shot;
        float dx, dz; // ball from the player
        bool fits;
    } cases[] = {
        {kRunningShots[0], 2.0f, 0.0f, true},    // forehand, ball to the right
        {kRunningShots[0], 1.6f, 0.5f, true},
        {kRunningShots[1], -2.0f, 0.0f, true},   // backhand, ball to the left
        {kRunningShots[1], -1.8f, -0.4f, true},
        {kRunningShots[0], -2.0f, 0.0f, false},  // wrong side
        {kRunningShots[1], 2.0f, 0.0f, false},
        {kRunningShots[0], 0.05f, -2.0f, false}, // straight ahead
        {kRunningShots[0], 0.05f, 2.0f, false},  // straight behind
        {kRunningShots[0], 6.0f, 0.0f, false},   // beyond the run's reach
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.shot << " ball at " << c.dx << ", " << c.dz);
        CSequenceData *record = m_File.GetSequence(m_File.FindSequence(c.shot));
        ASSERT_NE(record, nullptr);
        const RwV3d b = {c.dx, 1.0f, 10.0f + c.dz};
        int fitted = 0;
        for (int n = 1; n <= 90; n++) {
            ShotCandidate candidate;
            candidate.m_pRecord = record;
            if (!player.FindRunningShotPosition(&candidate, b, n))
                continue;
            fitted++;
            float d = std::fabs(candidate.m_Direction);
            EXPECT_TRUE((d >= 45.0f && d <= 135.0f) || (d >= 225.0f && d <= 315.0f)) << candidate.m_Direction;
            EXPECT_GE(candidate.m_Speed, 0.9f);
            EXPECT_LE(candidate.m_Speed, 1.16f);
            EXPECT_GE(candidate.m_StartOffset, 0.0f);
            EXPECT_LE(candidate.m_StartOffset, CPlayer::GetEventTime0(record) + 1e-4f);
            EXPECT_EQ(candidate.m_Distance, 0.0f);
            // The racket's reach left after the skipped start, on the spline itself.
            RwV3d offset, p0, p;
            record->GetShotOffset(&offset);
            const RwV3d scale = player.m_Scale;
            ASSERT_NE(RpSplineFindPosition(record->m_pSpline, rpSPLINEPATHSMOOTH,
                                           record->m_StartTime / record->m_Duration, &p0, nullptr),
                      nullptr);
            ASSERT_NE(RpSplineFindPosition(record->m_pSpline, rpSPLINEPATHSMOOTH,
                                           (record->m_StartTime + candidate.m_StartOffset) / record->m_Duration,
                                           &p, nullptr),
                      nullptr);
            float vx = offset.x * scale.x - (p.x - p0.x), vz = offset.z * scale.z - (p.z - p0.z);
            EXPECT_NEAR(std::sqrt(vx * vx + vz * vz), std::sqrt(c.dx * c.dx + c.dz * c.dz), 0.1f);
        }
        if (c.fits)
            EXPECT_GT(fitted, 0);
        else
            EXPECT_EQ(fitted, 0);
    }
}

TEST_F(DemoShotSearch, ScriptedRallyPlaysTenReturnsToTheGoldenBits)
{
    if (std::getenv("SHOT_RALLY_TRACE") != nullptr)
        gc_TraceSettings.m_Verbosity = 10;
    // The rally's players come and go; two more keep the characters' models
    // loaded (a model loaded again goes through the application's queue).
    CPlayer keepA(&m_File, 2, nullptr, &m_Roster[0]), keepB(&m_File, 3, nullptr, &m_Roster[1]);
    keepA.Init(2, seqSWAY);
    keepB.Init(2, seqSWAY);
    const ShotRallyResult rally = PlayShotRally(m_File, m_Roster, m_Walk, m_Run, m_Max);
    EXPECT_EQ(rally.failure, "");
    EXPECT_EQ(rally.launches, 1 + kShotRallyReturns);
    EXPECT_GE(rally.searchSteps, 4 * kShotRallyReturns) << "each search spreads over four frames at least";
    if (std::getenv("OSTELIN_WRITE_GOLDEN") != nullptr) {
        FILE *file = std::fopen(kGoldenPath.c_str(), "w");
        ASSERT_NE(file, nullptr) << kGoldenPath;
        std::fprintf(file, "%016" PRIx64 "\n", rally.checksum);
        std::fclose(file);
        GTEST_SKIP() << "golden written: " << std::hex << rally.checksum;
    }
    const uint64_t golden = ReadShotRallyGolden(kGoldenPath);
    ASSERT_NE(golden, 0u) << "cannot read " << kGoldenPath;
    EXPECT_EQ(rally.checksum, golden) << std::hex << rally.checksum << " against " << golden;
    // Played again, the rally repeats to the bit.
    const ShotRallyResult again = PlayShotRally(m_File, m_Roster, m_Walk, m_Run, m_Max);
    EXPECT_EQ(again.failure, "");
    EXPECT_EQ(again.checksum, rally.checksum) << std::hex << again.checksum;
}

} // namespace
