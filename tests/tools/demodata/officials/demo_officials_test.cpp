// The officials of BRITAIN in the built DATAPC.PAK, run as a match runs
// them: the three character files read once, the arena loaded in singles,
// the eleven officials placed and skinned, then 600 frames of the officials'
// update with a scripted point (the judges sit, lean, one steps out of a
// flight through his spot, the ball is called out, everyone is reset). Every
// half second the states and sequences of all eleven are written out and
// compared with the table below; after the first frame the update allocates
// nothing of the engine's memory. Ball boys sent for balls run there and back.
// The players the cut scenes seat beside the court sit on the arena's chairs.
#include <gtest/gtest.h>
#include "FakeCourtMatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BallBoy.h"
#include "CharFile.h"
#include "Clumps.h"
#include "Court.h"
#include "FakeCourtHost.h"
#include "GameRand.h"
#include "LineJudge.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "SkinnedVertices.h"
#include "TraceCapture.h"
#include "Umpire.h"
#include "FakeReplayBuffer.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "rpcollis.h"
#include "rpskin.h"
#include "rpspline.h"
#include "test_memory.h"

namespace {

using namespace ostelin::test;

constexpr float kFrame = 1.0f / 60.0f;

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach() && RpCollisionPluginAttach();
}

RwTexture *ReadAnyTexture(const RwChar *name, const RwChar *)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

// A ball whose flight passes straight across the court at z = -17 one second
// after the point where the update finds it.
class CrossingBall : public ICourtBall {
public:
    RwV3d GetPosition() override { return {0.0f, 1.0f, -17.0f}; }
    int GetFlightPathSize() override { return 120; }
    float GetFlightTime() override { return 0.0f; }
    bool GetFlightPathSample(int i, float *x, float *z) override
    {
        *x = -6.0f + 10.15f * static_cast<float>(i) / 60.0f;  // x = 4.15 at sample 60
        *z = -17.0f;
        return i >= 0 && i < 120;
    }
    void ClearFlightPath() override {}
};

std::vector<int> s_ReplayBytes;
IAnimCharReplayBuffer *MakeReplay(int bytes)
{
    s_ReplayBytes.push_back(bytes);
    return new FakeReplayBuffer;
}

// A ball lying still where a point left it; counts its pick-ups.
class LyingBall : public ICourtBall {
public:
    RwV3d m_Position = {0.0f, 0.0f, 0.0f};
    int m_Cleared = 0;
    RwV3d GetPosition() override { return m_Position; }
    int GetFlightPathSize() override { return 0; }
    float GetFlightTime() override { return 0.0f; }
    bool GetFlightPathSample(int, float *, float *) override { return false; }
    void ClearFlightPath() override { m_Cleared++; }
};

class SliceMatch : public FakeCourtMatch {
public:
    ICourtBall *m_pBall = nullptr;
    std::vector<int> m_Sounds;
    void PlaySampleDelayed(int sample, float, int, int, float, int) override { m_Sounds.push_back(sample); }
    ICourtBall *GetBall() override { return m_pBall; }
};

class DemoOfficials : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_TRUE(EngineStartForTest(kPlainMode, 0, AttachPlugins));
        FakeRasters::Get().Install();
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        RwTextureSetReadCallBack(ReadAnyTexture);
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK)) << OSTELIN_TEST_DATAPAK;
        gc_TraceSettings.m_Verbosity = 0;
        SetCourtMatch(&m_Match);
        m_Court = std::make_unique<CCourt>();
        m_Court->SetHost(&m_Host);
    }
    void TearDown() override
    {
        SetAnimCharReplayBufferMaker(nullptr);
        if (m_Court) {
            m_Court->RestoreReplacedTextures();
            m_Court->Destroy();
            m_Court->UnloadOfficials();
        }
        m_Court.reset();
        SetCourtMatch(nullptr);
        gc_Clumps.UnloadAll();
        gc_DataPak.CloseArchive();
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "engine blocks left allocated";
        TraceCapture::TearDown();
    }

    // One line per official: state and the sequence shown.
    std::string Row(int frame)
    {
        std::string row = std::to_string(frame) + ":";
        for (int i = 0; i < m_Court->GetOfficialCount(); i++) {
            COfficial *o = m_Court->GetOfficial(i);
            CSequenceData *seq = o->GetSequenceData();
            row += " " + std::to_string(o->GetState()) + "/" + (seq ? seq->m_Name : "-");
        }
        return row;
    }

    SliceMatch m_Match;
    FakeCourtHost m_Host;
    std::unique_ptr<CCourt> m_Court;
};

// The committed table: frame, then each official's state / sequence (umpire,
// judges 0-3, ball boys 0-5).
const char *const kExpected[] = {
#include "demo_officials_table.inc"
};

TEST_F(DemoOfficials, ListsOfTheBuiltFilesAreComplete)
{
    m_Court->LoadOfficials();
    for (int i = 0; i < UMPIRE_ANIMS; i++)
        EXPECT_GE(CUmpire::GetAnimIndex(i), 0) << CUmpire::s_AnimNames[i];
    for (int i = 0; i < LINEJUDGE_ANIMS; i++)
        EXPECT_GE(CLineJudge::GetAnimIndex(i), 0) << CLineJudge::s_AnimNames[i];
    for (int i = 0; i < BALLBOY_ANIMS; i++)
        EXPECT_GE(CBallBoy::GetAnimIndex(i), 0) << CBallBoy::s_AnimNames[i];
}

TEST_F(DemoOfficials, SixHundredFramesOfAPoint)
{
    GameSrand(1);
    m_Court->LoadOfficials();
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    ASSERT_EQ(m_Court->GetOfficialCount(), 11);
    // Every official records into a ring of 64 KiB.
    s_ReplayBytes.clear();
    SetAnimCharReplayBufferMaker(MakeReplay);
    m_Court->StartOfficialsRecording();
    EXPECT_EQ(s_ReplayBytes, std::vector<int>(11, 0x10000));
    for (int i = 0; i < 11; i++)
        EXPECT_TRUE(m_Court->GetOfficial(i)->IsRecording()) << i;
    CrossingBall ball;
    std::vector<std::string> rows;
    int liveAfterFirst = -1, allocationsAfterFirst = 0;
    for (int frame = 0; frame < 600; frame++) {
        switch (frame) {
        case 1: m_Court->LineJudgesSit(); break;
        case 150: m_Court->LineJudgesLean(); break;
        case 300: m_Match.m_pBall = &ball; break;
        case 420: {
            m_Match.m_pBall = nullptr;
            RwV3d bounce = {5.0f, 0.0f, -16.0f};
            m_Court->CallOut(&bounce);
            break;
        }
        case 500:
            m_Court->ResetUmpire();
            m_Court->ResetLineJudges();
            m_Court->ResetBallBoys();
            break;
        case 550: m_Match.m_pBall = &ball; break;  // the reset officials watch the ball
        default: break;
        }
        m_Court->UpdateOfficials(kFrame);
        if (frame == 1) {
            liveAfterFirst = static_cast<int>(TestMemory::Get().live.size());
            allocationsAfterFirst = TestMemory::Get().allocations;
        }
        if (frame % 30 == 0)
            rows.push_back(Row(frame));
    }
    for (int i = 0; i < 11; i++)
        EXPECT_TRUE(m_Court->GetOfficial(i)->HasAtomics()) << i;
    EXPECT_EQ(static_cast<int>(TestMemory::Get().live.size()), liveAfterFirst);
    EXPECT_EQ(TestMemory::Get().allocations, allocationsAfterFirst);
    EXPECT_EQ(m_Match.m_Sounds, std::vector<int>{11});
    // Heads follow the ball (look mode 1 after the resets).
    for (int i = 0; i < 11; i++) {
        COfficial *official = m_Court->GetOfficial(i);
        EXPECT_EQ(official->GetLookMode(), 1) << i;
        EXPECT_TRUE(official->IsLookingAt()) << i;
        EXPECT_EQ(official->GetLookTarget().z, -17.0f) << i;
    }

    if (std::getenv("OSTELIN_PRINT_OFFICIALS"))
        for (const std::string &row : rows)
            std::printf("\"%s\",\n", row.c_str());
    ASSERT_EQ(rows.size(), std::size(kExpected));
    for (size_t i = 0; i < rows.size(); i++)
        EXPECT_EQ(rows[i], kExpected[i]);
}

// BRITAIN's ball boys sent for balls the court's choice gives them: each runs
// to his ball in the run's strides, picks it up, runs back to his post (a net
// ball boy to the one across the court) and stands there at rest, the others
// at theirs all along.
TEST_F(DemoOfficials, BallBoysRunToTheBallAndBack)
{
    GameSrand(1);
    m_Court->LoadOfficials();
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    m_Court->ResetBallBoys();
    struct Row {
        RwV3d ball;
        float homeSign;  // x of the post he returns to, as a sign of the post he left
    } rows[] = {{{-3.0f, 0.03f, 3.0f}, -1.0f},   // in the net, near side: a net ball boy
                {{2.5f, 0.03f, -14.5f}, 1.0f},   // past the far baseline: a corner one
                {{-1.0f, 0.9f, 13.0f}, 1.0f}};   // held in the air where the flight stopped
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ball.z);
        LyingBall ball;
        ball.m_Position = row.ball;
        ASSERT_TRUE(m_Court->SendBallBoyForBall(&ball));
        CBallBoy *boy = nullptr;
        for (int i = 0; i < m_Court->GetNumBallBoys(); i++)
            if (m_Court->GetBallBoy(i)->GetState() == bbRUNNING)
                boy = m_Court->GetBallBoy(i);
        ASSERT_NE(boy, nullptr);
        const RwV3d post = *boy->GetPosition();
        RwV3d last = post;
        float nearest = 1e9f, longest = 0.0f;
        int frames = 0;
        for (; frames < 600 && boy->GetState() != bbREST; frames++) {
            m_Court->UpdateOfficials(kFrame);
            const RwV3d &at = *boy->GetPosition();
            if (boy->GetState() == bbRUNNING || ball.m_Cleared == 1)
                nearest = std::min(nearest, std::hypot(at.x - row.ball.x, at.z - row.ball.z));
            longest = std::max(longest, std::hypot(at.x - last.x, at.z - last.z));
            last = at;
        }
        EXPECT_EQ(boy->GetState(), bbREST);
        EXPECT_EQ(ball.m_Cleared, 1) << "picked up once";
        EXPECT_EQ(boy->GetBall(), nullptr);
        EXPECT_LT(nearest, 0.8f) << "reached the ball";
        EXPECT_GT(longest, 0.0f);
        EXPECT_LT(longest, 0.25f) << "ran there and back, never jumped";
        const RwV3d &home = boy->GetHomePos();
        EXPECT_FLOAT_EQ(home.x, row.homeSign * post.x);
        EXPECT_FLOAT_EQ(home.z, post.z);
        EXPECT_LT(std::hypot(last.x - home.x, last.z - home.z), 0.8f) << "back at the post";
        EXPECT_TRUE(m_Court->AreBallBoysHome());
        // The run, there and back, takes seconds, not the whole wait.
        EXPECT_LT(frames, 420);
        m_Court->ResetBallBoys();
    }
}

// The umpire is placed 2.253 m up beside the net (further out in doubles):
// through his first animation and an idle he sits, his hips little above
// his feet, on a chair of his figure whose legs stand on the ground below
// him; nothing of him hangs in the air.
TEST_F(DemoOfficials, UmpireSitsOnAChairStandingOnTheGround)
{
    struct Case {
        bool singles;
        float homeX;
    };
    for (const Case c : {Case{true, -7.885f}, Case{false, -9.185f}}) {
        SCOPED_TRACE(c.singles ? "singles" : "doubles");
        GameSrand(1);
        m_Match.m_Singles = c.singles;
        m_Host.m_Doubles = !c.singles;
        m_Court->LoadOfficials();
        ASSERT_TRUE(m_Court->Load("BRITAIN", c.singles));
        CUmpire *umpire = m_Court->GetUmpire();
        ASSERT_NE(umpire, nullptr);
        RpHAnimHierarchy *h = umpire->GetSkinHierarchy();
        ASSERT_NE(h, nullptr);
        auto bone = [h](RwInt32 id) {
            const int node = RpHAnimIDGetIndex(h, id);
            return node >= 0 ? RwFrameGetLTM(h->pNodeInfo[node].pFrame)->pos : RwV3d{0.0f, -99.0f, 0.0f};
        };
        for (int frame = 0; frame <= 360; frame++) {
            m_Court->UpdateOfficials(kFrame);
            if (frame % 60 != 0)
                continue;
            SCOPED_TRACE("frame " + std::to_string(frame));
            const RwV3d hips = bone(1045), ankle = bone(1024);
            EXPECT_NEAR(hips.x, c.homeX, 0.3f);
            EXPECT_GT(hips.y, 2.253f);
            EXPECT_LT(hips.y - ankle.y, 0.6f) << "standing, not seated";
            const std::vector<RwV3d> vertices = SkinnedVertices(umpire);
            ASSERT_FALSE(vertices.empty());
            float lowest = vertices[0].y;
            float nearestFoot = 1e9f;
            for (const RwV3d &v : vertices) {
                lowest = std::min(lowest, v.y);
                if (v.y < 0.05f)
                    nearestFoot = std::min(nearestFoot, std::hypot(v.x - hips.x, v.z - hips.z));
            }
            EXPECT_NEAR(lowest, 0.0f, 0.02f) << "his lowest point, on the ground";
            EXPECT_LT(nearestFoot, 0.8f) << "something stands on the ground below him";
        }
        m_Court->Destroy();
        m_Court->UnloadOfficials();
    }
}

// A player's body vertices' lowest height and their nearest distance to
// another set of points.
float Lowest(const std::vector<RwV3d> &body)
{
    float lowest = 1e9f;
    for (const RwV3d &v : body)
        lowest = std::min(lowest, v.y);
    return lowest;
}
float Nearest(const std::vector<RwV3d> &body, const std::vector<RwV3d> &others)
{
    float nearest = 1e9f;
    for (const RwV3d &a : body)
        for (const RwV3d &b : others)
            nearest = std::min(nearest, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
    return nearest;
}

// The triangles of a clump as the court placed it, in the world.
std::vector<std::array<RwV3d, 3>> WorldTriangles(RpClump *clump)
{
    std::vector<std::array<RwV3d, 3>> out;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *data) {
            auto *triangles = static_cast<std::vector<std::array<RwV3d, 3>> *>(data);
            const RwMatrix *m = RwFrameGetLTM(RpAtomicGetFrame(atomic));
            RpGeometry *g = RpAtomicGetGeometry(atomic);
            const RwV3d *v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
            for (int t = 0; t < RpGeometryGetNumTriangles(g); t++) {
                std::array<RwV3d, 3> tri;
                for (int k = 0; k < 3; k++) {
                    const RwV3d &p = v[RpGeometryGetTriangles(g)[t].vertIndex[k]];
                    tri[(size_t)k] = {p.x * m->right.x + p.y * m->up.x + p.z * m->at.x + m->pos.x,
                                      p.x * m->right.y + p.y * m->up.y + p.z * m->at.y + m->pos.y,
                                      p.x * m->right.z + p.y * m->up.z + p.z * m->at.z + m->pos.z};
                }
                triangles->push_back(tri);
            }
            return atomic;
        },
        &out);
    return out;
}

// The top of what lies under a point (x, z) below the height y among the
// triangles that face up, or -1 when none does.
float TopUnder(const std::vector<std::array<RwV3d, 3>> &triangles, float x, float y, float z)
{
    float top = -1.0f;
    for (const auto &t : triangles) {
        const RwV3d &a = t[0], &b = t[1], &c = t[2];
        const float ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);  // up part of the normal, doubled area
        const float d0 = (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
        const float d1 = (c.x - b.x) * (z - b.z) - (c.z - b.z) * (x - b.x);
        const float d2 = (a.x - c.x) * (z - c.z) - (a.z - c.z) * (x - c.x);
        const bool inside = (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
        const float height = std::max({a.y, b.y, c.y});
        if (std::fabs(ny) > 1e-6f && inside && a.y == b.y && b.y == c.y && height < y)
            top = std::max(top, height);
    }
    return top;
}

// After a change of ends, and as the losers of a doubles match's winner's
// scene, the game seats each player at the court's chairs spot (COURT.INF's
// players' chairs values; in doubles 1.15 m further out, the higher player
// number 0.9 m further along; the far end's z turned round), facing the
// court, and plays one of the two sit sequences. On BRITAIN's singles and
// doubles arenas, both ends, the partners side by side, through each
// sequence: his hips rest on the seat of a chair of the arena standing
// under him on the ground, his soles on the ground, the racket above it and
// held low, and partners' bodies and rackets keep clear of each other. The
// chairs stand clear of the officials' posts.
TEST_F(DemoOfficials, PlayersSitOnTheArenasChairsWhereTheCutScenesSeatThem)
{
    CCharFile players;
    ASSERT_TRUE(players.Read("Newmoves.chr", true, true, false, "TEXTURES\\PHIGH\\"));
    const int sits[2] = {players.FindSequence("423 - sit in chair racket"), players.FindSequence("424 - sit in chair bag")};
    ASSERT_GE(sits[0], 0);
    ASSERT_GE(sits[1], 0);
    constexpr float kRacketLength = 0.705f;  // the racket's tip from the grip bone, as the game holds it
    for (const bool singles : {true, false}) {
        SCOPED_TRACE(singles ? "singles" : "doubles");
        m_Match.m_Singles = singles;
        m_Host.m_Doubles = !singles;
        m_Court->LoadOfficials();
        ASSERT_TRUE(m_Court->Load("BRITAIN", singles));
        RpClump *chairs = m_Court->GetDff(m_Court->FindDffIndex("CHAIRS"));
        ASSERT_NE(chairs, nullptr) << "the arena has no players' chairs";
        const std::vector<std::array<RwV3d, 3>> chair = WorldTriangles(chairs);
        // Clear of every official's post: the umpire's chair reaches some
        // 0.65 m from his, a judge or a ball boy stands on his.
        for (int i = 0; i < m_Court->GetOfficialCount(); i++) {
            const RwV3d &home = m_Court->GetOfficial(i)->GetHomePos();
            float nearest = 1e9f;
            for (const auto &t : chair)
                for (const RwV3d &v : t)
                    nearest = std::min(nearest, std::hypot(v.x - home.x, v.z - home.z));
            EXPECT_GT(nearest, 1.0f) << "a chair at official " << i << "'s post";
        }
        const float x = m_Court->GetPlayerChairsXOffset() - (singles ? 0.0f : 1.15f);
        for (const float end : {1.0f, -1.0f}) {
            // Each player plays either sequence, whichever his partner plays.
            const int seated = singles ? 1 : 2;
            for (int pair = 0; pair < (1 << seated); pair++) {
                SCOPED_TRACE((end > 0 ? "near end, sequences " : "far end, sequences ") + std::to_string(pair));
                CAnimChar people[2];
                for (int p = 0; p < seated; p++) {
                    people[p].SetCharFile(&players);
                    people[p].SetCharacter(p);
                    ASSERT_TRUE(people[p].HasAtomics());
                    people[p].SetCurrentRotation(90.0f);
                    people[p].SetTargetRotation(90.0f, 0.0f);
                    people[p].SetPosition(x, m_Court->GetPlayerChairsYOffset(),
                                          end * (m_Court->GetPlayerChairsOffset() + 0.9f * (float)p));
                    people[p].SetAnim(sits[(pair >> p) & 1], 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
                    people[p].Play(1);
                }
                for (int frame = 0; frame <= 240; frame++) {
                    for (int p = 0; p < seated; p++)
                        people[p].Process(kFrame);
                    if (frame % 60 != 0)
                        continue;
                    SCOPED_TRACE("frame " + std::to_string(frame));
                    std::vector<RwV3d> bodies[2], rackets[2];
                    for (int p = 0; p < seated; p++) {
                        SCOPED_TRACE("player " + std::to_string(p));
                        RpHAnimHierarchy *h = people[p].GetSkinHierarchy();
                        ASSERT_NE(h, nullptr);
                        const RwV3d hips = RwFrameGetLTM(h->pNodeInfo[RpHAnimIDGetIndex(h, 1045)].pFrame)->pos;
                        const float seat = TopUnder(chair, hips.x, hips.y, hips.z);
                        EXPECT_GT(seat, 0.3f) << "no chair's seat under his hips";
                        EXPECT_GT(hips.y - seat, 0.05f) << "his hips sunk into the seat";
                        EXPECT_LT(hips.y - seat, 0.3f) << "his hips above the seat";
                        bodies[p] = SkinnedVertices(&people[p]);
                        ASSERT_FALSE(bodies[p].empty());
                        EXPECT_NEAR(Lowest(bodies[p]), 0.0f, 0.03f) << "his soles on the ground";
                        const RwMatrix *grip = RwFrameGetLTM(h->pNodeInfo[RpHAnimIDGetIndex(h, 1058)].pFrame);
                        for (int i = 0; i <= 10; i++) {
                            const float t = kRacketLength * (float)i / 10.0f;
                            rackets[p].push_back({grip->pos.x + t * grip->up.x, grip->pos.y + t * grip->up.y,
                                                  grip->pos.z + t * grip->up.z});
                        }
                        EXPECT_GT(Lowest(rackets[p]), -0.01f) << "the racket in the ground";
                        EXPECT_LT(std::max(grip->pos.y, rackets[p].back().y), hips.y + 0.3f) << "the racket held up";
                        // The chair stands on the ground: its lowest point near his hips is on it.
                        float legs = 1e9f;
                        for (const auto &t : chair)
                            for (const RwV3d &v : t)
                                if (std::hypot(v.x - hips.x, v.z - hips.z) < 0.5f)
                                    legs = std::min(legs, v.y);
                        EXPECT_NEAR(legs, 0.0f, 1e-3f) << "the chair under him stands on the ground";
                    }
                    if (seated == 2) {
                        EXPECT_GT(Nearest(bodies[0], bodies[1]), 0.1f) << "the partners' bodies inside each other";
                        EXPECT_GT(Nearest(rackets[0], bodies[1]), 0.05f) << "a racket in the partner";
                        EXPECT_GT(Nearest(rackets[1], bodies[0]), 0.05f) << "a racket in the partner";
                    }
                }
                for (CAnimChar &person : people)
                    person.Destroy();
            }
        }
        m_Court->Destroy();
        m_Court->UnloadOfficials();
    }
    players.Destroy();
}

} // namespace
