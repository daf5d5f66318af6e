// The character's model: building the skinned copies, the skin hierarchy and
// the poses, refusing what cannot be built, choosing characters, the channels'
// poses on a rebuild, placement of the real frame and the teardown.
#include "AnimCharFigure.h"
#include "CharTexDictionary.h"
#include "rpskin.h"

#include <string>

using namespace figtest;

namespace {

class AnimCharAtomics : public FigureFixture {
protected:
    void TearDown() override
    {
        m_Char.Destroy();
        m_File.Destroy();
        FigureFixture::TearDown();
    }
    CCharFile m_File;
    CAnimChar m_Char;
};

TEST_F(AnimCharAtomics, BuildsSkinnedCopiesBoundToItsOwnSkeleton)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    m_Char.SetCharFile(&m_File);
    m_Char.SetCharacter(0);
    ASSERT_TRUE(m_Char.HasAtomics());
    CCharacterData *fig = m_File.GetCharacter(0);
    EXPECT_EQ(fig->m_nRefs, 1);

    RpAtomic *atomic = m_Char.GetAtomic(0);
    ASSERT_NE(atomic, nullptr);
    EXPECT_NE(atomic, m_File.GetCharacterAtomic(0, 0)) << "a copy, not the loaded atomic";
    EXPECT_EQ(m_Char.GetAtomic(1), nullptr);
    EXPECT_EQ(m_Char.GetAtomic(-1), nullptr);
    EXPECT_EQ(RpAtomicGetFrame(atomic), m_Char.GetFrame());
    EXPECT_NE(m_Char.GetFrame(), RpClumpGetFrame(fig->m_pClump)) << "the character's own frames";

    RpHAnimHierarchy *skin = m_Char.GetSkinHierarchy();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(atomic), skin);
    EXPECT_EQ(skin->numNodes, 11);
    EXPECT_TRUE(skin->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES);
    ASSERT_NE(m_Char.GetPose(), nullptr);
    EXPECT_EQ(m_Char.GetPose()->numNodes, 11);
    EXPECT_FALSE(m_Char.GetPose()->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES);
    ASSERT_NE(m_Char.GetHeadSubHierarchy(), nullptr);
    EXPECT_EQ(m_Char.GetHeadSubHierarchy()->pNodeInfo[0].nodeID, 1001);
    for (const CAnimChannel &c : m_Char.GetRing()->m_Channels) {
        EXPECT_NE(c.m_pPose, nullptr);
        EXPECT_NE(c.m_pPose1, nullptr);
        EXPECT_NE(c.m_pPose2, nullptr);
    }

    const int *kinds = m_Char.GetTextureKinds();
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds[0], 5);
    EXPECT_EQ(kinds[1], 9);
    EXPECT_EQ(kinds[ANIMCHAR_TEXTURE_KINDS - 1], 0);

    for (int i = 0; i < ANIMCHAR_BONE_FRAMES; i++) {
        RwFrame *frame = m_Char.GetBoneFrame((AnimCharBoneFrame)i);
        ASSERT_NE(frame, nullptr) << "bone " << gc_AnimCharBoneIds[i];
        EXPECT_EQ(RpHAnimFrameGetID(RwFrameGetParent(frame)), gc_AnimCharBoneIds[i]);
    }

    m_Char.Destroy();
    EXPECT_FALSE(m_Char.HasAtomics());
    EXPECT_EQ(m_Char.GetFrame(), nullptr);
    EXPECT_EQ(m_Char.GetSkinHierarchy(), nullptr);
    EXPECT_EQ(m_Char.GetHeadFrame(), nullptr);
    EXPECT_EQ(m_Char.GetRing()->m_Channels[0].m_pPose, nullptr);
}

// Whatever is missing, the character gets nothing at all (the fixture checks
// that no engine block is left) and its update has nothing to move.
TEST_F(AnimCharAtomics, RefusesWhatCannotBeBuiltAndLeavesNothing)
{
    struct Case {
        const char *what;
        bool file, characters;
        int index;
        const char *line;
    } cases[] = {
        {"no file", false, false, 0, nullptr},
        {"no characters", true, false, 0, "has no characters"},
        {"no skeleton", true, true, 2, "no skeleton for 'Bare', no atomics made"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Lines().clear();
        CCharFile file;
        chartest::FileDesc f = Desc();
        if (!c.characters)
            f.characters.clear();
        ASSERT_TRUE(ReadFile(file, f));
        CAnimChar ch;
        if (c.file)
            ch.SetCharFile(&file);
        ch.SetCharacter(c.index);
        EXPECT_FALSE(ch.CreateAtomics());
        EXPECT_FALSE(ch.HasAtomics());
        EXPECT_EQ(ch.GetFrame(), nullptr);
        EXPECT_EQ(ch.GetSkinHierarchy(), nullptr);
        EXPECT_EQ(ch.GetPose(), nullptr);
        if (c.line != nullptr) {
            EXPECT_GE(Count(c.line), 1);
        }
        ch.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        ch.Play(1);
        EXPECT_FALSE(ch.Process(1.0f / 60.0f));
        EXPECT_TRUE(m_Services.m_Queued.empty()) << "character -1 is never asked for";
        ch.Destroy();
        file.Destroy();
    }
}

// The last user of a character releases its models; asking for it again
// queues them with the application.
TEST_F(AnimCharAtomics, SetCharacterWrapsTheIndexAndQueuesModelsNotLoaded)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    m_Char.SetCharFile(&m_File);
    struct Case {
        int asked, chosen;
        bool built;
    } cases[] = {{1, 1, true}, {3, 0, true}, {-1, 2, false}, {-7, 2, false}};
    for (const Case &c : cases) {
        m_Char.SetCharacter(c.asked);
        EXPECT_EQ(m_Char.GetCharacterIndex(), c.chosen) << c.asked;
        EXPECT_EQ(m_Char.HasAtomics(), c.built) << c.asked;
    }
    EXPECT_TRUE(m_Services.m_Queued.empty());
    EXPECT_FALSE(m_File.GetCharacter(1)->IsLoaded()) << "released by its last user";
    m_Char.SetCharacterByName("fig2");
    EXPECT_EQ(m_Char.GetCharacterIndex(), 1);
    EXPECT_EQ(m_Services.m_Queued, std::vector<int>{1});
    EXPECT_FALSE(m_Char.HasAtomics()) << "built when the models arrive";
    m_Char.SetCharacterByName("Nobody");
    EXPECT_EQ(Count("Unable to find char file Nobody"), 1);
    EXPECT_EQ(m_Char.GetCharacterIndex(), 2) << "as -1: the last character";
}

TEST_F(AnimCharAtomics, ASecondCharacterReleasesTheFirst)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    m_Char.SetCharFile(&m_File);
    m_Char.SetCharacter(0);
    RwFrame *root = m_Char.GetFrame();
    m_Char.SetCharacter(0);
    EXPECT_EQ(m_File.GetCharacter(0)->m_nRefs, 1) << "the same character with atomics is kept";
    m_Char.SetCharacter(1);
    EXPECT_EQ(m_File.GetCharacter(1)->m_nRefs, 1);
    EXPECT_FALSE(m_File.GetCharacter(0)->IsLoaded());
    EXPECT_EQ(m_Char.GetFrame(), root) << "the frames are kept across characters";
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(m_Char.GetAtomic(0)), m_Char.GetSkinHierarchy());
}

// Channels started before the model existed get poses of the skeleton's size
// showing their sequences at their times, also with a second sequence.
TEST_F(AnimCharAtomics, ChannelsStartedBeforeTheModelArePosedWhenItIsBuilt)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    m_Char.SetCharFile(&m_File);
    m_Char.SetAnim(0, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.SetAnim(1, 0.5f, 1.0f, 0.3f, 0.0f, 0.0f);
    m_Char.AddAnim(0, 0.25f);
    m_Char.SetCharacter(0);
    ASSERT_TRUE(m_Char.HasAtomics());
    const CAnimChannelRing *ring = m_Char.GetRing();
    ASSERT_EQ(ring->m_nChannels, 2);
    const CAnimChannel &first = ring->m_Channels[ring->SlotAt(0)];
    ASSERT_NE(first.m_pPose, nullptr);
    EXPECT_EQ(first.m_pPose->currentAnim->pCurrentAnim, m_File.GetSequenceAnimation(0));
    EXPECT_FLOAT_EQ(first.m_pPose->currentAnim->currentTime, 0.25f);
    const CAnimChannel &second = ring->m_Channels[ring->SlotAt(1)];
    EXPECT_EQ(second.m_pPose1->currentAnim->pCurrentAnim, m_File.GetSequenceAnimation(1));
    EXPECT_EQ(second.m_pPose2->currentAnim->pCurrentAnim, m_File.GetSequenceAnimation(0));
    EXPECT_FLOAT_EQ(second.m_pPose2->currentAnim->currentTime, 0.5f);
    // Node 1's translation x is 1 in both animations; the blend gives it too.
    auto *blended = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(second.m_pPose->currentAnim, 1));
    EXPECT_FLOAT_EQ(blended->t.x, 1.0f);

    m_Char.RestartChannels();
    EXPECT_EQ(ring->m_Channels[ring->SlotAt(1)].m_Seq2, -1) << "restarted as initialised";
    EXPECT_EQ(ring->m_Channels[ring->SlotAt(1)].m_pPose->currentAnim->pCurrentAnim, m_File.GetSequenceAnimation(1));
}

TEST_F(AnimCharAtomics, UpdatePositionPlacesTheRootFrame)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    m_Char.SetCharFile(&m_File);
    m_Char.SetPosition(1.0f, 0.0f, 2.0f); // no frame yet: nothing to place
    m_Char.SetCharacter(0);
    m_Char.SetPositionOffset(10.0f, 0.0f, 0.0f);
    m_Char.SetCurrentRotation(90.0f);
    m_Char.SetPosition(1.0f, 0.5f, 2.0f);
    RwMatrix *ltm = RwFrameGetLTM(m_Char.GetFrame());
    EXPECT_NEAR(ltm->pos.x, 11.0f, 1e-5f);
    EXPECT_NEAR(ltm->pos.y, 0.5f, 1e-5f);
    EXPECT_NEAR(ltm->pos.z, 2.0f, 1e-5f);
    EXPECT_NEAR(ltm->at.x, 1.0f, 1e-5f) << "heading 90 faces +x";
    EXPECT_NEAR(ltm->at.z, 0.0f, 1e-5f);
}

// One texture shadow per court light: 128 pixels for one light, halved for
// every fourfold more.
TEST_F(AnimCharAtomics, TextureShadowSizeFallsWithTheNumberOfLights)
{
    struct Case {
        int lights, size;
    } cases[] = {{0, 128}, {1, 128}, {2, 64}, {7, 64}, {8, 32}, {31, 32}, {32, 16}};
    for (const Case &c : cases)
        EXPECT_EQ(AnimCharTextureShadowSize(c.lights), c.size) << c.lights;
}

// A player's two detail levels are two characters wearing the one kit: going
// into a close-up and out again changes character, and the kit the player
// holds is held across each change, so no kit texture is read again. (Given
// back before the new character took it, the kit's last reference destroyed
// it, and every change read it from disk anew.)
int s_KitReads = 0;
RwTexture *CountedKitTexture(const RwChar *name, const RwChar *mask)
{
    s_KitReads++;
    return chartest::BlankTexture(name, mask);
}

TEST_F(AnimCharAtomics, ADetailChangeReadsNoKitAgain)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    CCharTexDictionary low, high;
    low.SetName("kitl", nullptr);
    high.SetName("kit", nullptr);
    for (int i = 0; i < CHAR_BODY_NAMES; i++) {
        low.SetBodyTextureName(i, ("PART" + std::to_string(i)).c_str());
        high.SetBodyTextureName(i, ("PART" + std::to_string(i)).c_str());
    }
    struct Counted {
        Counted() { RwTextureSetReadCallBack(CountedKitTexture); }
        ~Counted() { RwTextureSetReadCallBack(nullptr); }
    } counted;
    s_KitReads = 0;
    m_Char.SetCharFile(&m_File);
    m_Char.SetTexDictionary(0, &low);
    m_Char.SetTexDictionary(1, &high);
    m_Char.SetCharacter(0);
    ASSERT_TRUE(m_Char.HasAtomics());
    ASSERT_NE(high.GetDictionary(), nullptr);
    const int reads = s_KitReads;
    EXPECT_GT(reads, 0) << "the kit was read for the first character";
    for (int detail : {1, 0, 1}) {
        SCOPED_TRACE("to character " + std::to_string(detail));
        m_Char.SetCharacter(detail);
        if (!m_Char.HasAtomics()) {
            // The character left last was given back: its model is read
            // again as the loading queue reads it, then built on the next
            // frame.
            CCharacterData *character = m_File.GetCharacter(detail);
            ASSERT_FALSE(character->IsLoaded());
            for (int i = 0; i < 2 && !character->TexDictLoaded(); i++)
                character->LoadTextures();
            character->Load("");
            ASSERT_TRUE(m_Char.CreateAtomics());
        }
        EXPECT_EQ(s_KitReads, reads) << "the kit was read again";
        EXPECT_NE(high.GetDictionary(), nullptr);
        EXPECT_NE(RwTexDictionaryFindNamedTexture(high.GetDictionary(), "PART0"), nullptr);
    }
    m_Char.Destroy();
    EXPECT_EQ(low.GetRefCount(), 0);
    EXPECT_EQ(high.GetRefCount(), 0) << "the last wearer gives the kit back";
}

TEST_F(AnimCharAtomics, SetColourModulatesEverySkinnedAtomic)
{
    ASSERT_TRUE(ReadFile(m_File, Desc()));
    m_Char.SetCharFile(&m_File);
    m_Char.SetCharacter(0);
    m_Char.SetColour(10, 20, 30, 40);
    RpGeometry *g = RpAtomicGetGeometry(m_Char.GetAtomic(0));
    EXPECT_TRUE(RpGeometryGetFlags(g) & rpGEOMETRYMODULATEMATERIALCOLOR);
    const RwRGBA *c = RpMaterialGetColor(RpGeometryGetMaterial(g, 0));
    EXPECT_EQ(c->red, 10);
    EXPECT_EQ(c->alpha, 40);
}

} // namespace
