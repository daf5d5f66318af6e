// A character's texture-shadow copy made from its character file: the file's
// "shadow" character or the character itself, standing at (2, 0, 2) of the
// shadow world with a bone hierarchy of its own, a held racket on its grip
// bone, and the character's pose handed on to it.
#include "AnimCharFigure.h"
#include "CharShadows.h"
#include "stdkey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace figtest;

namespace {

// Builds the shadow copy of a character from a file of test figures and looks at what stands in
// the shadow world. BuildCopy comes first in each test, since the world, the hierarchy and the
// held racket hang on a copy being there. Poses then reach it in two ways: TakePose applies one at
// once, while CopyPose stores it until UpdateShadows settles it. The last test runs both side by
// side and expects the same matrices.
class CharShadowCopy : public FigureFixture {
protected:
    void TearDown() override
    {
        // The copy is taken down before the file it was built from, and both before the base
        // fixture ends.
        m_Shadows.Destroy();
        m_File.Destroy();
        FigureFixture::TearDown();
    }
    RpAtomic *FirstAtomic(int character)
    {
        CCharacterData *record = m_File.GetCharacter(character);
        // Gives null for a missing record as well as for one whose models are not loaded, so the
        // array is not touched in either case.
        return record && record->m_ppAtomics && record->m_nAtomics > 0 ? record->m_ppAtomics[0] : nullptr;
    }
    CCharFile m_File;
    CCharShadows m_Shadows;
};

TEST_F(CharShadowCopy, TheCharacterItselfStandsInTheShadowWorld)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    RpAtomic *own = FirstAtomic(1);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(m_Shadows.BuildCopy(&m_File, 1, own));
    EXPECT_EQ(m_Shadows.GetCopyCharacter(), 1);
    RpAtomic *copy = m_Shadows.GetCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, own);
    // The copy is a separate atomic in the shadow object's own world, so posing or placing it does
    // not disturb the figure it was made from.
    EXPECT_EQ(RpAtomicGetWorld(copy), m_Shadows.GetWorld());
    RwFrame *root = RwFrameGetRoot(RpAtomicGetFrame(copy));
    const RwV3d &at = RwFrameGetLTM(root)->pos;
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    ASSERT_NE(m_Shadows.GetHierarchy(), nullptr);
    // 1058 is the id of the grip bone. The lookup gives a negative index when the hierarchy lacks
    // it, and a racket would then have no bone to hang on.
    EXPECT_GE(RpHAnimIDGetIndex(m_Shadows.GetHierarchy(), 1058), 0);
    // The character's own frames are not the copy's.
    EXPECT_NE(root, RwFrameGetRoot(RpAtomicGetFrame(own)));
}

TEST_F(CharShadowCopy, AShadowCharacterIsUsedAndOneWithoutAtomicsGivesNoCopy)
{
    chartest::FileDesc f = Desc();
    // Appended behind the figures of Desc, which gives it index 3. The copy is asked for character
    // 0, yet the character called shadow takes precedence.
    f.characters.push_back(chartest::CharDesc{"shadow", {"bare"}});
    ASSERT_TRUE(ReadFile(m_File, f));
    ASSERT_TRUE(m_Shadows.BuildCopy(&m_File, 0, FirstAtomic(0)));
    EXPECT_EQ(m_Shadows.GetCopyCharacter(), 3);
    // Clears the first copy, so that the missing world further down is the result of the failed
    // build.
    m_Shadows.Destroy();

    // Characters not loaded: the shadow character has no atomics.
    CCharFile unloaded;
    Put("Test2.chr", chartest::CharFileBytes(f));
    // The third argument is false, so the characters are listed but have no atomics. The shadow
    // character is still the one chosen, and the build fails without turning to character 0.
    ASSERT_TRUE(unloaded.Read("Test2.chr", true, false, false, nullptr));
    EXPECT_FALSE(m_Shadows.BuildCopy(&unloaded, 0, FirstAtomic(0)));
    EXPECT_TRUE(Contains("NO SHADOW ATOMIC FOUND!!!!!"));
    EXPECT_EQ(m_Shadows.GetWorld(), nullptr);
    RpLight *light = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
    EXPECT_FALSE(m_Shadows.AddShadow(light, 64)) << "no shadow without a copy";
    RpLightDestroy(light);
    unloaded.Destroy();
}

TEST_F(CharShadowCopy, HeldRacketRidesTheCopysGripAndPosesFollow)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    ASSERT_TRUE(m_Shadows.BuildCopy(&m_File, 0, FirstAtomic(0)));
    RpClump *racket = RpClumpCreate();
    RpClumpSetFrame(racket, RwFrameCreate());
    ASSERT_TRUE(m_Shadows.AttachHeld(racket, 0, 90.0f));
    RpHAnimHierarchy *hierarchy = m_Shadows.GetHierarchy();
    const RwInt32 grip = RpHAnimIDGetIndex(hierarchy, 1058);
    // The node's frame is what a held object can be attached to, so the grip must have one and not
    // just a matrix in the array.
    RwFrame *gripFrame = hierarchy->pNodeInfo[grip].pFrame;
    ASSERT_NE(gripFrame, nullptr);
    // The clone hangs on a carrier frame on the grip bone, turned 90 degrees about x.
    RpClump *clone = nullptr;
    RpWorldForAllClumps(
        m_Shadows.GetWorld(),
        [](RpClump *c, void *data) {
            *static_cast<RpClump **>(data) = c;
            // Returning the clump keeps the enumeration going. The pointer is overwritten at each
            // call, so it ends as the last clump visited.
            return c;
        },
        &clone);
    ASSERT_NE(clone, nullptr);
    // The copy holds a clone, which leaves the racket with the test; that is why the test destroys
    // the racket itself at the end.
    EXPECT_NE(clone, racket);
    RwFrame *held = RpClumpGetFrame(clone);
    ASSERT_NE(RwFrameGetParent(held), nullptr);
    // Two steps up from the racket's frame: first the carrier, then the grip bone. Turning the
    // racket leaves the bone's own matrix alone.
    EXPECT_EQ(RwFrameGetParent(RwFrameGetParent(held)), gripFrame);
    const RwMatrix *m = RwFrameGetMatrix(held);
    // Turned by 90 degrees about x, the up vector's z is sin 90 = 1. The position keeps its small
    // offset of 0.02 and 0.01, so the turn does not wipe it out.
    EXPECT_NEAR(m->up.z, 1.0f, 1e-5f);
    EXPECT_NEAR(m->pos.y, 0.02f, 1e-5f);
    EXPECT_NEAR(m->pos.z, 0.01f, 1e-5f);

    // A pose of the same bones is taken whole.
    RwFrame *other = RwFrameCreate();
    RpHAnimHierarchy *pose = m_File.GetCharacter(0)->CreateHierarchy(other, true);
    ASSERT_NE(pose, nullptr);
    // Changes the key frame of node 1 directly, with values that are exact in binary, so the
    // copied one can be compared without a tolerance.
    auto *frame = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(pose->currentAnim, 1));
    frame->t = {0.25f, 0.5f, 0.75f};
    m_Shadows.TakePose(pose, 0.0f, RwV3d{1.0f, 1.0f, 1.0f});
    auto *taken = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(hierarchy->currentAnim, 1));
    EXPECT_EQ(taken->t.y, 0.5f);
    EXPECT_NEAR(RwFrameGetMatrix(held)->up.z, 0.0f, 1e-5f) << "the racket angle follows";
    // The hierarchy refers to the frame it was created on, so it goes before that frame.
    RpHAnimHierarchyDestroy(pose);
    RwFrameDestroy(other);
    RpClumpDestroy(racket);
}

// A pose copied now and settled later (when the rasters are rendered) leaves
// the copy as taking each pose at once would have: the last key frames'
// matrices and the last racket angle, bit for bit.
TEST_F(CharShadowCopy, PosesSettledLaterEndAsPosesTakenAtOnce)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    CCharShadows eager;
    RpClump *racket = RpClumpCreate();
    RpClumpSetFrame(racket, RwFrameCreate());
    // Both copies start out alike and later get the same takes, one stored and one applied at
    // once, so a difference at the end can come only from the delay.
    for (CCharShadows *s : {&m_Shadows, &eager}) {
        ASSERT_TRUE(s->BuildCopy(&m_File, 0, FirstAtomic(0)));
        ASSERT_TRUE(s->AttachHeld(racket, 0, 0.0f));
    }
    RwFrame *other = RwFrameCreate();
    RpHAnimHierarchy *pose = m_File.GetCharacter(0)->CreateHierarchy(other, true);
    ASSERT_NE(pose, nullptr);
    auto *key = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(pose->currentAnim, 1));
    // A unit axis, as 0.36 + 0.64 = 1, tilted so that the turn is not about a main axis.
    const RwV3d axis = {0.0f, 0.6f, 0.8f};
    // The third take passes no pose, just a racket angle. The end state therefore mixes two takes:
    // the 50 degree turn of the second and the 75 degree racket of the third.
    const struct {
        bool copies;
        float turn, racketAngle;
    } takes[] = {{true, 30.0f, 15.0f}, {true, 50.0f, 40.0f}, {false, 0.0f, 75.0f}};
    RpHAnimHierarchy *lazy = m_Shadows.GetHierarchy();
    RwFrame *held = nullptr;
    RpWorldForAllClumps(
        m_Shadows.GetWorld(),
        [](RpClump *c, void *data) {
            *static_cast<RwFrame **>(data) = RpClumpGetFrame(c);
            return c;
        },
        &held);
    ASSERT_NE(held, nullptr);
    // A copy by value, since the frame's own matrix is expected to change once the pose is
    // settled.
    const RwMatrix heldBefore = *RwFrameGetMatrix(held);
    for (const auto &take : takes) {
        // Replaces the rotation instead of adding to it, so the second take stands at 50 degrees
        // and not at 80.
        RtQuatRotate(&key->q, &axis, take.turn, rwCOMBINEREPLACE);
        m_Shadows.CopyPose(take.copies ? pose : nullptr, take.racketAngle, RwV3d{1.0f, 1.0f, 1.0f});
        eager.TakePose(take.copies ? pose : nullptr, take.racketAngle, RwV3d{1.0f, 1.0f, 1.0f});
    }
    EXPECT_TRUE(m_Shadows.IsPosePending());
    EXPECT_EQ(std::memcmp(RwFrameGetMatrix(held), &heldBefore, sizeof(RwMatrix)), 0) << "nothing placed yet";

    // Rendering the rasters settles the pose first.
    m_Shadows.MarkDirty();
    RwV3d at = {0.0f, 0.0f, 0.0f};
    m_Shadows.UpdateShadows(other, &at);
    EXPECT_FALSE(m_Shadows.IsPosePending());
    RpHAnimHierarchy *done = eager.GetHierarchy();
    ASSERT_EQ(lazy->numNodes, done->numNodes);
    for (RwInt32 i = 0; i < lazy->numNodes; i++) {
        SCOPED_TRACE(i);
        // Compares the four vectors one by one, as the matrix also holds flags and padding between
        // them that need not agree.
        for (auto row : {&RwMatrix::right, &RwMatrix::up, &RwMatrix::at, &RwMatrix::pos}) {
            EXPECT_EQ(std::memcmp(&(lazy->pMatrixArray[i].*row), &(done->pMatrixArray[i].*row), sizeof(RwV3d)), 0);
            // A node may have no frame, and then the matrix array is all there is to compare.
            if (lazy->pNodeInfo[i].pFrame != nullptr) {
                EXPECT_EQ(std::memcmp(&(lazy->pNodeInfo[i].pFrame->matrix.*row),
                                      &(done->pNodeInfo[i].pFrame->matrix.*row), sizeof(RwV3d)),
                          0);
            }
        }
    }
    // sin 75 is about 0.966, which neither of the earlier angles, 15 and 40, would give.
    EXPECT_NEAR(RwFrameGetMatrix(held)->up.z, std::sin(75.0f * 3.14159265f / 180.0f), 1e-5f)
        << "the last racket angle";
    // This second copy is local and not known to TearDown, so the test destroys it here, before
    // the racket it was given.
    eager.Destroy();
    RpHAnimHierarchyDestroy(pose);
    RwFrameDestroy(other);
    RpClumpDestroy(racket);
}

} // namespace
