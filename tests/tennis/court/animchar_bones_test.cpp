// The character's bone frames and what is read through them: racket points,
// the body heading, the held racket or trophy and its angle, the screen
// position; and the head: head models on the head bone with their own loop,
// facial sequences on the head bones and head tracking within its limits.
#include "AnimCharFigure.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace figtest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A character that exposes the per-frame steps and counts head-sequence ends.
class BoneChar : public CAnimChar {
public:
    bool OnEndOfHeadAnim(int seq) override
    {
        m_HeadEnds++;
        return m_LoopHead;
    }
    void EaseRacket(float dt) { StepRacketAngle(dt); }
    float TargetRacketAngle() const { return m_TargetRacketAngle; }
    int m_HeadEnds = 0;
    bool m_LoopHead = false;
};

void ExpectNear(const RwV3d &v, float x, float y, float z, const char *what, float within = 1e-5f)
{
    EXPECT_NEAR(v.x, x, within) << what;
    EXPECT_NEAR(v.y, y, within) << what;
    EXPECT_NEAR(v.z, z, within) << what;
}

class AnimCharBones : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        ASSERT_TRUE(ReadFile(m_File, Desc()));
        m_Char.SetCharFile(&m_File);
    }
    void TearDown() override
    {
        m_Char.Destroy();
        m_File.Destroy();
        FigureFixture::TearDown();
    }
    // A head model: a clump with a two-bone hierarchy and an 8-second animation.
    RpClump *MakeHead()
    {
        RpClump *head = RpClumpCreate();
        RwFrame *frame = RwFrameCreate();
        RpClumpSetFrame(head, frame);
        const RwUInt32 flags[2] = {0, rpHANIMPOPPARENTMATRIX};
        const RwInt32 ids[2] = {1, 2};
        RpHAnimHierarchy *h = RpHAnimHierarchyCreate(2, flags, ids, 0, (RwInt32)sizeof(RpHAnimStdInterpFrame));
        RpHAnimHierarchySetKeyFrameCallBacks(h, rpHANIMSTDKEYFRAMETYPEID);
        RpHAnimFrameSetHierarchy(frame, h);
        m_HeadAnim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 4, 0, 8.0f);
        auto *k = static_cast<RpHAnimStdKeyFrame *>(m_HeadAnim->pFrames);
        for (int i = 0; i < 4; i++)
            k[i] = RpHAnimStdKeyFrame{i < 2 ? nullptr : &k[i - 2], i < 2 ? 0.0f : 8.0f, {{0, 0, 0}, 1}, {0, 0, 0}};
        return head;
    }
    // The figure with only the bones keep passes, read into file and worn by ch;
    // false when the file is refused or the character has no atomics.
    template <class Keep> bool WearFigure(Keep keep, CCharFile &file, BoneChar &ch)
    {
        std::vector<chartest::FigureBone> bones;
        for (const chartest::FigureBone &b : FigureBones())
            if (keep(b))
                bones.push_back(b);
        Put("CHARS\\fig.dff", chartest::FigureBytes(bones));
        if (!ReadFile(file, Desc()))
            return false;
        ch.SetCharFile(&file);
        ch.SetCharacter(0);
        return ch.HasAtomics();
    }
    CCharFile m_File;
    BoneChar m_Char;
    RtAnimAnimation *m_HeadAnim = nullptr;
};

TEST_F(AnimCharBones, RacketPointsLieAlongTheRacketFromTheGrip)
{
    m_Char.SetCharacter(0);
    RwV3d p;
    ASSERT_TRUE(m_Char.GetGripPos(&p));
    ExpectNear(p, 0.5f, 1.0f, 0.0f, "grip");
    ASSERT_TRUE(m_Char.GetRacketCentre(&p));
    ExpectNear(p, 0.5f, 1.0f, 0.46f, "centre");
    ASSERT_TRUE(m_Char.GetRacketTip(&p));
    ExpectNear(p, 0.5f, 1.0f, 0.68f, "tip");
    ASSERT_TRUE(m_Char.GetRacketFacePoint(&p, true));
    ExpectNear(p, 0.5f, 1.0f, 0.61f, "front face");
    ASSERT_TRUE(m_Char.GetRacketFacePoint(&p, false));
    ExpectNear(p, 0.5f, 1.0f, 0.31f, "back face");
    ASSERT_TRUE(m_Char.GetHeadPos(&p));
    ExpectNear(p, 0.0f, 1.7f, 0.0f, "head");

    // The points follow the character's placement: turned to face +x at (2, 0, 3).
    m_Char.SetCurrentRotation(90.0f);
    m_Char.SetPosition(2.0f, 0.0f, 3.0f);
    ASSERT_TRUE(m_Char.GetRacketTip(&p));
    ExpectNear(p, 2.68f, 1.0f, 2.5f, "tip turned");
    EXPECT_FLOAT_EQ(m_Char.GetBodyRotation(), 90.0f) << "no channels: the heading itself";
}

// A skeleton without a bone, or with a bone that has no frame, leaves that
// slot empty; every reader of it gives its failure value and writes nothing.
TEST_F(AnimCharBones, MissingBonesGiveEachReaderItsFailureValue)
{
    CCharFile file;
    BoneChar ch;
    ASSERT_TRUE(WearFigure([](const chartest::FigureBone &b) { return b.id == 1000 || b.id == 1004 || b.id == 1045; },
                           file, ch));
    RwFrame *spare = nullptr;
    EXPECT_FALSE(ch.AttachFrameToBone(&spare, 1058));
    RwFrameDestroy(spare);

    const RwV3d untouched = {7.0f, 7.0f, 7.0f};
    struct Getter {
        const char *name;
        bool (*get)(BoneChar &, RwV3d *);
    } getters[] = {
        {"head", [](BoneChar &c, RwV3d *p) { return c.GetHeadPos(p); }},
        {"grip", [](BoneChar &c, RwV3d *p) { return c.GetGripPos(p); }},
        {"centre", [](BoneChar &c, RwV3d *p) { return c.GetRacketCentre(p); }},
        {"tip", [](BoneChar &c, RwV3d *p) { return c.GetRacketTip(p); }},
        {"face", [](BoneChar &c, RwV3d *p) { return c.GetRacketFacePoint(p, true); }},
        {"ball hand", [](BoneChar &c, RwV3d *p) { return c.GetBoneFramePos(p, c.GetBoneFrame(ANIMCHAR_BONE_BALLHAND)); }},
    };
    for (const Getter &g : getters) {
        RwV3d p = untouched;
        EXPECT_FALSE(g.get(ch, &p)) << g.name;
        ExpectNear(p, 7.0f, 7.0f, 7.0f, g.name);
    }
    EXPECT_EQ(ch.GetBoneLTM(ch.GetHeadFrame()), nullptr);
    RwV3d other;
    EXPECT_TRUE(ch.GetBoneFramePos(&other, ch.GetBoneFrame(ANIMCHAR_BONE_OTHERHAND))) << "present bones still read";

    // The ball hand: the held ball is never placed.
    ch.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    ch.Play(1);
    RwV3d pos = untouched, velocity;
    EXPECT_FALSE(ch.GetBallPos(&pos, &velocity, true));
    ExpectNear(pos, 7.0f, 7.0f, 7.0f, "ball");

    // Head tracking, the head model and the held objects have nothing to hang on.
    Lines().clear();
    EXPECT_FALSE(ch.UpdateHeadTracking(ch.GetPose()));
    EXPECT_EQ(Count("ASSERT: pHeadFrame"), 1);
    RwV3d target = {0.0f, 1.0f, 5.0f};
    ch.LookAt(&target);
    EXPECT_FALSE(ch.UpdateHeadTracking(ch.GetPose()));
    RpClump *head = MakeHead();
    ch.SetHeadClumps(head, nullptr);
    EXPECT_TRUE(ch.Process(kFrame));
    EXPECT_EQ(ch.GetHeadModelFrame(), nullptr);
    EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(head)), nullptr);
    ch.SetHeldClump(head, 1);
    ch.UpdateHeldClump();
    EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(ch.GetHeldClump())), nullptr);
    ch.SetHeldClump(head, 0);
    ch.UpdateHeldClump();
    EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(ch.GetHeldClump())), nullptr);
    ch.Destroy();
    RpClumpDestroy(head);
    RtAnimAnimationDestroy(m_HeadAnim);
    file.Destroy();
}

// The racket trail's four points read at once are the four readers' own
// bits; without the racket bone only the grip is written, without the grip
// nothing, as each reader on its own would do.
TEST_F(AnimCharBones, RacketPointsAtOnceAreTheFourReadersOwn)
{
    const struct {
        const char *what;
        int dropped; // bone ID left out of the figure, 0 for none
        bool points; // all four written
        bool grip;   // the grip written
    } cases[] = {
        {"every bone", 0, true, true},
        {"no racket bone", 1061, false, true},
        {"no grip bone", 1058, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CCharFile file;
        BoneChar ch;
        ASSERT_TRUE(WearFigure([&](const chartest::FigureBone &b) { return b.id != c.dropped; }, file, ch));
        ch.SetPosition(0.7f, 0.1f, -2.0f);
        ch.SetCurrentRotation(33.0f);
        ch.UpdatePosition();

        const RwV3d untouched = {7.0f, 7.0f, 7.0f};
        RwV3d one[4] = {untouched, untouched, untouched, untouched};
        RwV3d each[4] = {untouched, untouched, untouched, untouched};
        EXPECT_EQ(ch.GetRacketPoints(&one[0], &one[1], &one[2], &one[3]), c.points);
        EXPECT_EQ(ch.GetRacketTip(&each[0]), c.points);
        EXPECT_EQ(ch.GetGripPos(&each[1]), c.grip);
        EXPECT_EQ(ch.GetRacketFacePoint(&each[2], true), c.points);
        EXPECT_EQ(ch.GetRacketFacePoint(&each[3], false), c.points);
        EXPECT_EQ(std::memcmp(one, each, sizeof one), 0) << "the same bits, and the same points left alone";
        ch.Destroy();
        file.Destroy();
    }
}

// A skeleton whose bones exist as nodes but have no frames of their own in
// the model: nothing can follow them.
TEST_F(AnimCharBones, BonesWithoutFramesAreNotFollowed)
{
    Put("CHARS\\flat.dff", chartest::ModelBytes(CHARFILE_OFFICIAL_NODES));
    chartest::FileDesc f = Desc();
    f.clumps = {{"flat", "flat.dff", ""}};
    f.characters = {chartest::CharDesc{"Flat", {"flat"}}};
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, f));
    BoneChar ch;
    ch.SetCharFile(&file);
    ch.SetCharacter(0);
    ASSERT_TRUE(ch.HasAtomics());
    ASSERT_GE(RpHAnimIDGetIndex(ch.GetSkinHierarchy(), 1005), 0) << "the node exists";
    EXPECT_EQ(ch.GetBoneFrame(ANIMCHAR_BONE_BALLHAND), nullptr);
    EXPECT_EQ(ch.GetHeadFrame(), nullptr);
    RwV3d p = {7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(ch.GetHeadPos(&p));
    EXPECT_EQ(p.x, 7.0f);
    ch.Destroy();
    file.Destroy();
}

TEST_F(AnimCharBones, RacketAngleEasesThereAndBackToRest)
{
    struct Step {
        float dt, angle, target;
    } steps[] = {
        {0.05f, 15.0f, 30.0f}, {0.05f, 30.0f, 0.0f}, // reached: back to rest over 0.3 s
        {0.1f, 20.0f, 0.0f},   {0.1f, 10.0f, 0.0f},  {0.1f, 0.0f, 0.0f},
        {0.1f, 0.0f, 0.0f}, // a target of 0 does not bounce back
        {0.0f, 0.0f, 0.0f},
    };
    m_Char.SetRacketAngle(30.0f, 0.1f);
    for (const Step &s : steps) {
        m_Char.EaseRacket(s.dt);
        EXPECT_NEAR(m_Char.GetRacketAngle(), s.angle, 1e-3f);
        EXPECT_EQ(m_Char.TargetRacketAngle(), s.target);
    }
    m_Char.SetRacketAngleNow(12.0f);
    m_Char.EaseRacket(0.1f);
    EXPECT_EQ(m_Char.GetRacketAngle(), 12.0f) << "no ease in progress";
}

TEST_F(AnimCharBones, HeldRacketSitsInTheHandAndTheTrophyBetweenBothHands)
{
    m_Char.SetCastsShadows(true);
    m_Char.SetScale(RwV3d{2.0f, 2.0f, 2.0f});
    m_Char.SetCharacter(0);
    m_Char.SetPosition(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m_Char.IsTextureShadowReady());
    RpClump *model = MakeHead();
    m_Char.SetHeldClump(model, 0);
    ASSERT_NE(m_Char.GetHeldClump(), nullptr);
    EXPECT_NE(m_Char.GetHeldClump(), model) << "a copy is held";
    m_Char.SetRacketAngleNow(90.0f);
    m_Char.UpdateHeldClump();
    RwFrame *held = RpClumpGetFrame(m_Char.GetHeldClump());
    EXPECT_EQ(RwFrameGetParent(held), m_Char.GetBoneFrame(ANIMCHAR_BONE_GRIP));
    // Turned 90 degrees about x, then moved 2 cm up and 1 cm forward in the
    // hand; the whole figure is twice as large.
    RwMatrix *m = RwFrameGetLTM(held);
    ExpectNear(m->pos, 1.0f, 2.04f, 0.02f, "racket");
    ExpectNear(m->up, 0.0f, 0.0f, 2.0f, "racket up");
    EXPECT_TRUE(m_Char.IsTextureShadowReady()) << "the same kind keeps the texture shadow";

    m_Char.SetHeldClump(model, 1);
    EXPECT_FALSE(m_Char.IsTextureShadowReady()) << "a new kind removes the texture shadow";
    m_Char.UpdateHeldClump();
    held = RpClumpGetFrame(m_Char.GetHeldClump());
    EXPECT_EQ(RwFrameGetParent(held), nullptr) << "placed in the world";
    m = RwFrameGetLTM(held);
    ExpectNear(m->pos, 1.0f, 2.0f, 0.0f, "trophy at the grip");
    ExpectNear(m->at, -2.0f, 0.0f, 0.0f, "toward the hands");
    ExpectNear(m->right, 0.0f, 0.0f, 2.0f, "right");
    ExpectNear(m->up, 0.0f, 2.0f, 0.0f, "up");

    m_Char.SetHeldClump(nullptr, 1);
    EXPECT_EQ(m_Char.GetHeldClump(), nullptr);
    RpClumpDestroy(model);
    RtAnimAnimationDestroy(m_HeadAnim);
}

// The head models hang on the head bone, scaled and turned into place, play
// their own 8-second loop, and survive the character's teardown.
TEST_F(AnimCharBones, HeadModelsHangOnTheHeadBoneAndLoopTheirAnimation)
{
    RpClump *head = MakeHead();
    RpClump *head2 = RpClumpCreate();
    RpClumpSetFrame(head2, RwFrameCreate());
    m_Char.SetCharacter(0);
    m_Char.SetHeadClumps(head, head2);
    m_Char.SetHeadModelAnim(nullptr, m_HeadAnim);
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.Process(kFrame);
    RwFrame *frame = m_Char.GetHeadModelFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(RwFrameGetParent(frame), RwFrameGetParent(m_Char.GetHeadFrame())) << "on the head bone";
    EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(head)), frame);
    EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(head2)), frame);
    RwMatrix *m = RwFrameGetMatrix(frame);
    EXPECT_NEAR(std::sqrt(m->right.x * m->right.x + m->right.y * m->right.y + m->right.z * m->right.z), 0.0098f,
                1e-6f);
    ExpectNear(m->pos, -0.035f, -0.065f, 0.0f, "offset on the bone");

    // With a second head model the loop runs only for a kit dictionary above 0.
    RpHAnimHierarchy *h = RpHAnimFrameGetHierarchy(RpClumpGetFrame(head));
    float before = h->currentAnim->currentTime;
    m_Char.Process(3.0f);
    EXPECT_EQ(h->currentAnim->currentTime, before);
    m_Char.SetTexDictionaryIndex(1);
    struct Case {
        float dt, time;
    } loop[] = {{3.0f, 3.0f}, {3.0f, 6.0f}, {3.0f, 0.0f}};
    m_Char.SetHeadClumpAnimFrame(0);
    for (const Case &c : loop) {
        m_Char.Process(c.dt);
        EXPECT_NEAR(h->currentAnim->currentTime, c.time, 1e-4f);
    }
    m_Char.SetHeadClumpAnimFrame(10);
    EXPECT_NEAR(h->currentAnim->currentTime, 2.0f, 1e-5f);

    m_Char.Destroy();
    EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(head)), nullptr) << "the model cache's head is left whole";
    RpClumpDestroy(head);
    RpClumpDestroy(head2);
    RtAnimAnimationDestroy(m_HeadAnim);
}

TEST_F(AnimCharBones, HeadSequencesPlayOnTheHeadBonesAndLoopOnlyWhenAsked)
{
    m_Char.SetCharacter(0);
    Lines().clear();
    EXPECT_FALSE(m_Char.SetHeadAnim(99, 1.0f, 0.0f));
    EXPECT_TRUE(m_Char.SetHeadAnim(0, 1.0f, 0.0f)) << "a body sequence is asserted but played";
    EXPECT_EQ(Count("ASSERT: pData && pData->m_bHeadAnim"), 2);
    EXPECT_TRUE(m_Char.SetHeadAnim(-1, 0.0f, 0.0f));
    EXPECT_EQ(m_Char.GetHeadAnim(), -1);

    struct Case {
        int mode;
        float start, dt;
        bool loop;
        float time;
        int ends;
    } cases[] = {
        {1, 0.0f, 0.3f, false, 0.3f, 0}, {1, 0.3f, 0.3f, false, 0.6f, 1}, {1, 0.3f, 0.3f, true, 0.1f, 1},
        {1, 0.3f, 1.3f, true, 0.1f, 1},  {2, 0.2f, 0.3f, true, 0.4f, 1},  {2, 0.2f, 0.3f, false, -0.1f, 1},
        {2, 0.25f, 0.75f, true, 0.0f, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << c.start << " by " << c.dt);
        m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        m_Char.Play(c.mode);
        m_Char.SetHeadAnim(2, 1.0f, c.start);
        ASSERT_EQ(m_Char.GetHeadSubHierarchy()->currentAnim->pCurrentAnim, m_File.GetSequenceAnimation(2));
        m_Char.m_LoopHead = c.loop;
        m_Char.m_HeadEnds = 0;
        m_Char.Process(c.dt);
        EXPECT_NEAR(m_Char.GetHeadSeqTime(), c.time, 1e-5f);
        EXPECT_EQ(m_Char.m_HeadEnds, c.ends);
    }
    // The head bone keeps the body's pose: the face animates below it.
    RpHAnimHierarchy *skin = m_Char.GetSkinHierarchy();
    auto *body = static_cast<RpHAnimStdInterpFrame *>(
        rtANIMGETINTERPFRAME(skin->currentAnim, RpHAnimIDGetIndex(skin, 1001)));
    auto *face = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(m_Char.GetHeadSubHierarchy()->currentAnim, 0));
    EXPECT_EQ(face->t.x, body->t.x);
    EXPECT_EQ(face->q.real, body->q.real);
}

// Tracking turns the head toward the target, a ninth of the gap a frame while
// it is large, never more than 80 degrees either side of the upper body nor
// outside -8 to 16 degrees of pitch.
TEST_F(AnimCharBones, HeadTrackingStaysWithinItsLimits)
{
    m_Char.SetCharacter(0);
    struct Case {
        const char *what;
        RwV3d target;
        float yaw, pitch;
    } cases[] = {
        {"behind, left", {-1.0f, 1.7f, -10.0f}, -80.0f, -5.0f},
        {"behind, right", {1.0f, 1.7f, -10.0f}, 80.0f, -5.0f},
        {"far below", {0.0f, -100.0f, 10.0f}, 0.0f, -8.0f},
        {"far above", {0.0f, 100.0f, 10.0f}, 0.0f, 16.0f},
        {"ahead, level", {10.0f, 1.7f, 10.0f}, 45.0f, -5.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CAnimChar ch;
        ch.SetCharFile(&m_File);
        ch.SetCharacter(0);
        ch.LookAt(&c.target);
        float first = 0.0f;
        for (int i = 0; i < 300; i++) {
            ASSERT_TRUE(ch.UpdateHeadTracking(ch.GetPose()));
            if (i == 0)
                first = ch.GetHeadYaw();
            ASSERT_LE(std::fabs(ch.GetHeadYaw()), 80.0f + 1e-4f);
            ASSERT_GE(ch.GetHeadPitch(), -8.0f - 1e-4f);
            ASSERT_LE(ch.GetHeadPitch(), 16.0f + 1e-4f);
        }
        EXPECT_NEAR(first, c.yaw / 9.0f, 1e-4f) << "a ninth of a large gap";
        EXPECT_NEAR(ch.GetHeadYaw(), c.yaw, 1e-3f);
        EXPECT_NEAR(ch.GetHeadPitch(), c.pitch, 1e-3f);
        ch.Destroy();
    }
    // Without a target the head only reports where the animation points it:
    // the head bone's up vector is straight up.
    EXPECT_TRUE(m_Char.UpdateHeadTracking(m_Char.GetPose()));
    EXPECT_FLOAT_EQ(m_Char.GetHeadPitch(), 90.0f);
}

// Tracking reads the head, neck and chest bones just before the skeleton
// takes the frame's pose, so it reads them without synchronising the whole
// skeleton: the angles and the head key must be the ones a synchronised
// skeleton gives, to the bit, and the skeleton is left marked for later.
TEST_F(AnimCharBones, HeadTrackingReadsTheSameBonesWithoutSynchronising)
{
    const RwV3d target = {3.0f, 1.2f, 9.0f};
    // All four are made first: a character's teardown gives back the file's
    // shared models.
    CAnimChar chars[2][2];
    for (int look = 0; look < 2; look++)
        for (CAnimChar &ch : chars[look]) {
            ch.SetCharFile(&m_File);
            ch.SetCharacter(0);
            if (look)
                ch.LookAt(&target);
        }
    for (int look = 0; look < 2; look++) {
        SCOPED_TRACE(look ? "looking at a target" : "following the animation");
        CAnimChar &peeked = chars[look][0], &synced = chars[look][1];
        RwFrame *root = RwFrameGetRoot(peeked.GetHeadFrame());
        for (int step = 0; step < 3; step++) {
            for (CAnimChar *ch : {&peeked, &synced}) {
                ch->SetPosition(0.5f * step, 0.0f, 1.0f - step);
                ch->SetCurrentRotation(25.0f * step);
                ch->UpdatePosition();
            }
            RwFrameGetLTM(RwFrameGetRoot(synced.GetHeadFrame()));
            ASSERT_TRUE(peeked.UpdateHeadTracking(peeked.GetPose()));
            ASSERT_TRUE(synced.UpdateHeadTracking(synced.GetPose()));
            EXPECT_NE(RwFrameDirty(root) & rwFRAMEPRIVATEROOTDIRTYLTM, 0u) << "left for the next reader";
            EXPECT_EQ(peeked.GetHeadYaw(), synced.GetHeadYaw());
            EXPECT_EQ(peeked.GetHeadPitch(), synced.GetHeadPitch());
            RpHAnimHierarchy *a = peeked.GetPose(), *b = synced.GetPose();
            const RwInt32 node = RpHAnimIDGetIndex(a, 1001);
            EXPECT_EQ(std::memcmp(rtANIMGETINTERPFRAME(a->currentAnim, node), rtANIMGETINTERPFRAME(b->currentAnim, node),
                                  sizeof(RpHAnimStdInterpFrame)),
                      0);
        }
    }
    for (auto &pair : chars)
        for (CAnimChar &ch : pair)
            ch.Destroy();
}

// The players read feet, grip, racket and body every frame between the
// skeleton taking its pose and anything drawing it. The readings must be a
// synchronised skeleton's, to the bit, and leave the skeleton marked for
// whoever synchronises it later.
TEST_F(AnimCharBones, BoneReadsGiveTheSynchronisedBitsAndLeaveTheSkeletonMarked)
{
    CAnimChar peeked, synced;
    for (CAnimChar *ch : {&peeked, &synced}) {
        ch->SetCharFile(&m_File);
        ch->SetCharacter(0);
    }
    auto readings = [](CAnimChar &ch) {
        std::vector<float> out;
        RwV3d p;
        auto add = [&](bool ok) {
            EXPECT_TRUE(ok);
            out.insert(out.end(), {p.x, p.y, p.z});
        };
        add(ch.GetGripPos(&p));
        add(ch.GetHeadPos(&p));
        add(ch.GetRacketCentre(&p));
        add(ch.GetRacketTip(&p));
        add(ch.GetRacketFacePoint(&p, true));
        add(ch.GetRacketFacePoint(&p, false));
        add(ch.GetBoneFramePos(&p, ch.GetBoneFrame(ANIMCHAR_BONE_BODY)));
        out.push_back(ch.GetBodyRotation());
        return out;
    };
    RwFrame *root = RwFrameGetRoot(peeked.GetHeadFrame());
    for (int step = 0; step < 3; step++) {
        SCOPED_TRACE(step);
        for (CAnimChar *ch : {&peeked, &synced}) {
            ch->SetPosition(0.5f * step, 0.1f * step, 1.0f - step);
            ch->SetCurrentRotation(37.0f * step - 20.0f);
            ch->UpdatePosition();
        }
        RwFrameGetLTM(RwFrameGetRoot(synced.GetHeadFrame()));
        ASSERT_NE(RwFrameDirty(root) & rwFRAMEPRIVATEROOTDIRTYLTM, 0u);
        const std::vector<float> a = readings(peeked), b = readings(synced);
        EXPECT_NE(RwFrameDirty(root) & rwFRAMEPRIVATEROOTDIRTYLTM, 0u) << "left for the next reader";
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++)
            EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(float)), 0) << "reading " << i << ": " << a[i] << " vs " << b[i];
    }
    peeked.Destroy();
    synced.Destroy();
}

// A figure placed where it already stands is given no new root matrix: the
// frame stays unmarked, so its world matrices stay valid. Any change of what
// the placement is made of, or a root matrix written from elsewhere, places
// it again with the matrix a placement makes, to the bit.
TEST_F(AnimCharBones, APlacementAlreadyHeldLeavesTheRootAlone)
{
    m_Char.SetCharacter(0);
    RwFrame *root = m_Char.GetFrame();
    ASSERT_NE(root, nullptr);
    const struct {
        const char *what;
        void (*change)(CAnimChar *, RwFrame *);
    } cases[] = {
        {"nothing", [](CAnimChar *, RwFrame *) {}},
        {"the heading's last bit", [](CAnimChar *c, RwFrame *) { c->SetCurrentRotation(std::nextafter(30.0f, 31.0f)); }},
        {"the position", [](CAnimChar *c, RwFrame *) { c->SetPosition(1.0f, 0.0f, 2.5f); }},
        {"the offset", [](CAnimChar *c, RwFrame *) { c->SetPositionOffset(0.0f, 0.1f, 0.0f); }},
        {"the scale", [](CAnimChar *c, RwFrame *) { c->SetScale(RwV3d{1.0f, 1.1f, 1.0f}); }},
        {"the root matrix written elsewhere", [](CAnimChar *, RwFrame *f) { RwFrameGetMatrix(f)->pos.x += 1.0f; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_Char.SetPosition(1.0f, 0.0f, 2.0f);
        m_Char.SetPositionOffset(0.0f, 0.0f, 0.0f);
        m_Char.SetScale(RwV3d{1.0f, 1.0f, 1.0f});
        m_Char.SetCurrentRotation(30.0f);
        m_Char.UpdatePosition();
        _rwFrameSyncDirty();
        ASSERT_EQ(RwFrameDirty(root), 0u);
        c.change(&m_Char, root);
        m_Char.UpdatePosition();
        const bool moved = std::strcmp(c.what, "nothing") != 0;
        EXPECT_EQ(RwFrameDirty(root) != 0u, moved);

        // What a placement makes from the character's values now.
        const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
        const RwV3d at = {m_Char.GetPosition()->x, m_Char.GetPosition()->y, m_Char.GetPosition()->z};
        RwMatrix made;
        RwMatrixRotate(&made, &yAxis, m_Char.GetRotation(), rwCOMBINEREPLACE);
        RwMatrixTranslate(&made, &at, rwCOMBINEPOSTCONCAT);
        const RwMatrix *m = RwFrameGetMatrix(root);
        if (std::strcmp(c.what, "the offset") != 0 && std::strcmp(c.what, "the scale") != 0) {
            EXPECT_EQ(std::memcmp(&m->right, &made.right, sizeof(RwV3d)), 0);
            EXPECT_EQ(std::memcmp(&m->pos, &made.pos, sizeof(RwV3d)), 0);
        }
    }
}

TEST_F(AnimCharBones, ScreenPositionsUseTheInstalledCamera)
{
    static RwCamera *camera = nullptr;
    camera = RwCameraCreate();
    RwMatrix *view = RwCameraGetViewMatrix(camera);
    RwMatrixSetIdentity(view);
    view->pos = RwV3d{0.0f, 0.0f, 5.0f};
    m_Char.SetPosition(1.0f, 1.0f, 0.0f);
    struct Case {
        bool installed;
        float dz;
        RwV3d out;
    } cases[] = {
        {true, 0.0f, {128.0f, 134.4f, 5.0f}},
        {true, -6.0f, {1.0f, 1.5f, -1.0f}}, // behind the camera: the view-space point
        {false, 0.0f, {1.0f, 1.5f, 0.0f}},
    };
    for (const Case &c : cases) {
        SetAnimCharScreenCamera(c.installed ? +[]() { return camera; } : nullptr);
        RwV3d out;
        m_Char.GetScreenPos(&out, 0.0f, 0.5f, c.dz);
        ExpectNear(out, c.out.x, c.out.y, c.out.z, c.installed ? "camera" : "none", 1e-3f);
    }
    SetAnimCharScreenCamera(nullptr);
    RwCameraDestroy(camera);
}

} // namespace
