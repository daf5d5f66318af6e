// A character on a small skeleton made in the engine: a chain of three
// bones, 1000 (root) -> 1005 (ball hand) -> 1058 (racket grip), given the
// skeleton and the poses the atomics code would make, with animations of
// known key frames on the sequences. Bone positions come out of the skin
// hierarchy's matrices (no frames: they are relative to the character).
#pragma once

#include "AnimChar.h"
#include "CharFixture.h"
#include "FakeAnimCharBall.h"

#include <cmath>
#include <string>
#include <vector>

namespace posetest {

constexpr float kFrame = 1.0f / 60.0f;

// A bone's key frames at the animation's start and end: turn about +y in
// degrees and translation.
struct BoneKeys {
    float yaw0;
    RwV3d t0;
    float yaw1;
    RwV3d t1;
};

inline RtQuat YawQuat(float degrees)
{
    float half = degrees * 3.14159265f / 360.0f;
    return RtQuat{{0.0f, std::sin(half), 0.0f}, std::cos(half)};
}

// Three bones, two key frames each (0 and duration).
inline RtAnimAnimation *MakeAnim(float duration, const BoneKeys (&bones)[3])
{
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 6, 0, duration);
    auto *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    for (int i = 0; i < 3; i++) {
        frames[i] = RpHAnimStdKeyFrame{nullptr, 0.0f, YawQuat(bones[i].yaw0), bones[i].t0};
        frames[i + 3] = RpHAnimStdKeyFrame{&frames[i], duration, YawQuat(bones[i].yaw1), bones[i].t1};
    }
    return anim;
}

inline RpHAnimHierarchy *MakeSkeleton()
{
    const RwUInt32 flags[3] = {0, 0, rpHANIMPOPPARENTMATRIX};
    const RwInt32 ids[3] = {1000, 1005, 1058};
    RpHAnimHierarchy *h = RpHAnimHierarchyCreate(3, flags, ids, 0, (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimHierarchySetKeyFrameCallBacks(h, rpHANIMSTDKEYFRAMETYPEID);
    return h;
}

inline RpHAnimHierarchy *MakePose(RpHAnimHierarchy *skeleton)
{
    RpHAnimHierarchy *h =
        RpHAnimHierarchyCreateFromHierarchy(skeleton, skeleton->flags, (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimHierarchySetKeyFrameCallBacks(h, rpHANIMSTDKEYFRAMETYPEID);
    return h;
}

// v turned about +y by degrees, as a bone's rotation turns its children.
inline RwV3d Yaw(float degrees, RwV3d v)
{
    double r = degrees * 3.14159265358979 / 180.0;
    return RwV3d{(float)(v.x * std::cos(r) + v.z * std::sin(r)), v.y, (float)(-v.x * std::sin(r) + v.z * std::cos(r))};
}
inline RwV3d Add(RwV3d a, RwV3d b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }

// The character with the events it fires written to a log.
class PoseChar : public CAnimChar {
public:
    void Give(RpHAnimHierarchy *skeleton)
    {
        m_pSkinHierarchy = skeleton;
        m_pPose = MakePose(skeleton);
        m_pBlendPose = MakePose(skeleton);
        m_pPrevPose = MakePose(skeleton);
        for (CAnimChannel &c : m_Ring.m_Channels) {
            c.m_pPose = MakePose(skeleton);
            c.m_pPose1 = MakePose(skeleton);
            c.m_pPose2 = MakePose(skeleton);
        }
        m_nAtomics = 1;
    }
    void Drop()
    {
        RpHAnimHierarchy **all[] = {&m_pSkinHierarchy, &m_pPose, &m_pBlendPose, &m_pPrevPose};
        for (RpHAnimHierarchy **h : all) {
            if (*h != nullptr)
                RpHAnimHierarchyDestroy(*h);
            *h = nullptr;
        }
        for (CAnimChannel &c : m_Ring.m_Channels) {
            RpHAnimHierarchy **poses[] = {&c.m_pPose, &c.m_pPose1, &c.m_pPose2};
            for (RpHAnimHierarchy **h : poses) {
                if (*h != nullptr)
                    RpHAnimHierarchyDestroy(*h);
                *h = nullptr;
            }
        }
        m_nAtomics = 0;
    }
    // Position of a bone in the skin hierarchy, relative to the character.
    RwV3d Bone(int id)
    {
        RwMatrix m;
        if (!GetBoneWorldMatrix(id, &m))
            return RwV3d{NAN, NAN, NAN};
        return m.pos;
    }
    CAnimChannel &Channel(int slot) { return m_Ring.m_Channels[slot]; }
    RpHAnimHierarchy *Skin() { return m_pSkinHierarchy; }
    RpHAnimHierarchy *PrevPose() { return m_pPrevPose; }
    using CAnimChar::CopyPose;
    void ClearAnimChanged() { m_bAnimChanged = 0; }
    void SetAnimChanged() { m_bAnimChanged = 1; }

    bool OnEndOfSequence(int seq) override
    {
        m_Log.push_back("end " + std::to_string(seq));
        return false;
    }
    void OnSplineEnd(RpSpline *) override { m_Log.push_back("path end"); }
    bool OnAnimEvent(float) override
    {
        m_Log.push_back("event");
        return false;
    }
    bool OnSequenceEvent(int mark, CSequenceData *) override
    {
        m_Log.push_back("mark " + std::to_string(mark));
        return false;
    }
    std::vector<std::string> m_Log;
};

// Sequences 0 and 1 are animations A and B below, one second each; the
// descriptions given to SetUpFile add to them.
class PoseFixture : public CharFixture {
protected:
    void SetUpFile(std::vector<chartest::SeqDesc> extra = {})
    {
        chartest::FileDesc f;
        chartest::SeqDesc a;
        a.name = "A";
        a.endBehaviour = 1;
        chartest::SeqDesc b = a;
        b.name = "B";
        f.sequences = {a, b};
        for (const chartest::SeqDesc &s : extra)
            f.sequences.push_back(s);
        Put("Test.chr", chartest::CharFileBytes(f));
        ASSERT_TRUE(m_File.Read("Test.chr", true, false, false, nullptr));
        // A: the root walks from z 0 to z 1; the hand 1 m to the side, the
        // grip 1 m above it. B: the root stands turned 90 degrees; hand and
        // grip 2 m out.
        const BoneKeys keysA[3] = {{0, {0, 0, 0}, 0, {0, 0, 1}}, {0, {1, 0, 0}, 0, {1, 0, 0}},
                                   {0, {0, 1, 0}, 0, {0, 1, 0}}};
        const BoneKeys keysB[3] = {{90, {0, 0, 0}, 90, {0, 0, 0}}, {0, {2, 0, 0}, 0, {2, 0, 0}},
                                   {0, {0, 2, 0}, 0, {0, 2, 0}}};
        m_File.GetSequence(0)->m_pAnimation = MakeAnim(1.0f, keysA);
        m_File.GetSequence(1)->m_pAnimation = MakeAnim(1.0f, keysB);
        for (int i = 2; i < m_File.GetSequenceCount(); i++)
            m_File.GetSequence(i)->m_pAnimation = MakeAnim(1.0f, keysA);
        m_Char.SetCharFile(&m_File);
        m_Char.Give(MakeSkeleton());
    }
    void TearDown() override
    {
        SetAnimCharHost(nullptr);
        m_Char.Drop();
        m_File.Destroy();
        CharFixture::TearDown();
    }
    // Expects the three bones at the blend of A at time ta and B by w (A
    // alone for w 0), all rotations about +y.
    void ExpectBones(float ta, float w, float extraYaw, const char *what)
    {
        float yaw = 90.0f * w + extraYaw;
        RwV3d root = {0.0f, 0.0f, (1.0f - w) * ta};
        RwV3d hand = Add(root, Yaw(yaw, RwV3d{1.0f + w, 0.0f, 0.0f}));
        RwV3d grip = Add(hand, RwV3d{0.0f, 1.0f + w, 0.0f});
        const struct { int id; RwV3d at; } bones[] = {{1000, root}, {1005, hand}, {1058, grip}};
        for (const auto &b : bones) {
            RwV3d p = m_Char.Bone(b.id);
            EXPECT_NEAR(p.x, b.at.x, 1e-4f) << what << " bone " << b.id;
            EXPECT_NEAR(p.y, b.at.y, 1e-4f) << what << " bone " << b.id;
            EXPECT_NEAR(p.z, b.at.z, 1e-4f) << what << " bone " << b.id;
        }
    }

    CCharFile m_File;
    PoseChar m_Char;
};

} // namespace posetest
