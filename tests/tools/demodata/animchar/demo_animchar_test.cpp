// The umpire (and a line judge) of the built DATAPC.PAK animated as the court
// animates them: the 34-bone figure skinned and posed through its own frames, bone positions
// worked out from the builder's own motions (one channel at a key time; the
// root under a half-way cross-fade and two sequences in one channel), and a
// replay that puts the bones back where they were live.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnimChar.h"
#include "CharFile.h"
#include "CharsDemo.h"
#include "CharsDemoFigure.h"
#include "DemoPakFixture.h"
#include "FakeReplayBuffer.h"
#include "rpskin.h"
#include "rpspline.h"

namespace {

using namespace ostelin::test;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kNodes = CHARFILE_OFFICIAL_NODES;
static_assert(kNodes == kDemoOfficialNodes, "the builder's official skeleton");
// The builder's first two umpire sequences last 1.0 and 1.1 s.
constexpr float kDuration0 = 1.0f, kDuration1 = 1.1f;

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach();
}

float g_Clock = 0.0f;
float Clock() { return g_Clock; }
IAnimCharReplayBuffer *MakeFake(int) { return new FakeReplayBuffer; }

// An official's character file and its first two sequences as the builder
// makes them (both last 1.0 and 1.1 s).
struct SOfficial {
    const char *file;
    const char *sequences[2];
    int firstAnimation;
    bool seated;
    float height;
};
// The umpire sits on his chair and his root stays still; the line judges
// stand, so the root's own blending shows on them.
const SOfficial kUmpire = {"Umpire.chr", {"quietplease", "readscrore"}, 0, true, 1.7f};
const SOfficial kLineJudge = {"LinesMen.chr", {"LJ - bend down, get up", "LJ - step left"}, 10, false, 1.75f};

CDemoMotion Motion(const SOfficial &who, int seq)
{
    return DemoOfficialMotion(who.sequences[seq], seq == 0 ? kDuration0 : kDuration1, who.firstAnimation + seq,
                              who.seated);
}
// A bone's place relative to the character at time t of sequence seq.
RwV3d BoneAt(const SOfficial &who, int seq, RwInt32 id, float t)
{
    return DemoMotionBonePosition(Motion(who, seq), kNodes, who.height, t, id);
}
RwV3d Mix(const RwV3d &a, const RwV3d &b, float w)
{
    return RwV3d{a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w};
}
// The bones the tests follow: root, ball hand, grip, head and a foot.
constexpr RwInt32 kFollowed[] = {1000, 1005, 1058, 1001, 1024};

class DemoAnimChar : public DemoPakTest {
protected:
    void SetUp() override
    {
        DemoPakTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_File.Read(Who().file, true, true, false, nullptr));
        m_Char.SetCharFile(&m_File);
        m_Char.SetCharacter(0);
        ASSERT_TRUE(m_Char.HasAtomics());
        ASSERT_EQ(m_Char.GetSkinHierarchy()->numNodes, kNodes);
        // Standing at (1, 0, 2) facing +x.
        m_Char.SetCurrentRotation(90.0f);
        m_Char.SetTargetRotation(90.0f, 0.0f);
        m_Char.SetPosition(1.0f, 0.0f, 2.0f);
        g_Clock = 0.0f;
        SetAnimCharGameClock(Clock);
        SetAnimCharReplayBufferMaker(MakeFake);
    }
    void TearDown() override
    {
        SetAnimCharGameClock(nullptr);
        SetAnimCharReplayBufferMaker(nullptr);
        m_Char.Destroy();
        m_File.Destroy();
        DemoPakTest::TearDown();
    }
    EnginePluginHook BeforeOpen() const override { return AttachPlugins; }
    virtual const SOfficial &Who() const { return kUmpire; }
    RwV3d BoneAt(int seq, RwInt32 id, float t) const { return ::BoneAt(Who(), seq, id, t); }

    void Run(int frames)
    {
        for (int i = 0; i < frames; i++) {
            g_Clock += kFrame;
            m_Char.Process(kFrame);
        }
    }
    // Where bone id stands in the world.
    RwV3d World(RwInt32 id)
    {
        RpHAnimHierarchy *skin = m_Char.GetSkinHierarchy();
        const int node = RpHAnimIDGetIndex(skin, id);
        EXPECT_GE(node, 0) << id;
        return node >= 0 ? RwFrameGetLTM(skin->pNodeInfo[node].pFrame)->pos : RwV3d{0, 0, 0};
    }
    // The character's placement applied to a pose point: turned to +x, at (1, 0, 2).
    static RwV3d Placed(const RwV3d &p) { return RwV3d{1.0f + p.z, p.y, 2.0f - p.x}; }
    void Expect(const char *what, RwInt32 id, const RwV3d &pose, float tolerance)
    {
        const RwV3d want = Placed(pose), got = World(id);
        EXPECT_NEAR(got.x, want.x, tolerance) << what << " bone " << id;
        EXPECT_NEAR(got.y, want.y, tolerance) << what << " bone " << id;
        EXPECT_NEAR(got.z, want.z, tolerance) << what << " bone " << id;
    }

    // The bones where the builder's motions put them, one channel, cross-faded and two in a channel.
    void CheckBones()
    {
        // One channel, half a second in (a key time: every bone exactly where the motion puts it).
        m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        m_Char.Play(1);
        Run(30);
        for (RwInt32 id : kFollowed)
            Expect("one channel", id, BoneAt(0, id, 0.5f), 1e-4f);

        // A second sequence fading in over 0.5 s, a quarter of a second later: half way. The
        // root's place mixes linearly (the key frames sample the motion every twelfth of a second).
        m_Char.SetAnim(1, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
        Run(15);
        Expect("half-way cross-fade", 1000, Mix(BoneAt(0, 1000, 0.75f), BoneAt(1, 1000, 0.25f), 0.5f), 2e-3f);

        // Both sequences in one channel, a quarter of the second.
        m_Char.Stop();
        m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        m_Char.AddAnim(1, 0.25f);
        m_Char.Play(1);
        Run(24);
        Expect("two sequences", 1000, Mix(BoneAt(0, 1000, 0.4f), BoneAt(1, 1000, 0.4f), 0.25f), 2e-3f);

        // The ball hand's frame and the grip's follow the same bones.
        RwV3d hand, grip;
        ASSERT_TRUE(m_Char.GetBoneFramePos(&hand, m_Char.GetBoneFrame(ANIMCHAR_BONE_BALLHAND)));
        ASSERT_TRUE(m_Char.GetGripPos(&grip));
        EXPECT_NEAR(hand.z, World(1005).z, 1e-6f);
        EXPECT_NEAR(grip.y, World(1058).y, 1e-6f);
    }

    CCharFile m_File;
    CAnimChar m_Char;
};

class DemoAnimCharLineJudge : public DemoAnimChar {
protected:
    const SOfficial &Who() const override { return kLineJudge; }
};

TEST_F(DemoAnimChar, BonesStandWhereTheKeyFramesPutThem) { CheckBones(); }

TEST_F(DemoAnimCharLineJudge, BonesStandWhereTheKeyFramesPutThem)
{
    // The two sequences' roots stand apart at the cross-fade's time, so their mix is a check of its own.
    const RwV3d a = BoneAt(0, 1000, 0.75f), b = BoneAt(1, 1000, 0.25f);
    EXPECT_GT(std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z), 0.01f);
    CheckBones();
}

// Two seconds recorded through sequence changes and a cross-fade; seeking to
// the middle shows the bones exactly where they were live.
TEST_F(DemoAnimChar, ReplayPutsTheBonesBackWhereTheyWereLive)
{
    struct Live {
        float time;
        RwV3d bones[3];
    };
    const RwInt32 nodes[3] = {1000, 1005, 1058};
    std::vector<Live> live;
    m_Char.StartReplayRecording(0);
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    for (int i = 0; i < 120; i++) {
        if (i == 40)
            m_Char.SetAnim(1, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
        if (i == 55)
            m_Char.Move(0.02f, 0.0f, 0.0f);
        Run(1);
        live.push_back(Live{g_Clock, {World(nodes[0]), World(nodes[1]), World(nodes[2])}});
    }
    m_Char.BeginReplay();
    for (int i : {50, 60, 70}) {
        ASSERT_TRUE(m_Char.SeekReplay(live[(size_t)i].time));
        for (int b = 0; b < 3; b++) {
            RwV3d got = World(nodes[b]);
            const RwV3d &want = live[(size_t)i].bones[b];
            EXPECT_NEAR(got.x, want.x, 1e-4f) << "frame " << i << " node " << nodes[b];
            EXPECT_NEAR(got.y, want.y, 1e-4f) << "frame " << i << " node " << nodes[b];
            EXPECT_NEAR(got.z, want.z, 1e-4f) << "frame " << i << " node " << nodes[b];
        }
    }
}

} // namespace
