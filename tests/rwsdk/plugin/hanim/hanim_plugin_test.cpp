// The plug-in with frames: the scheme it registers at every start, what
// destroying and cloning frames does to hierarchies, copies hung on a loaded
// hierarchy's frame, and a hierarchy playing a standard animation.
#include <cstring>

#include "hanim_test.h"

#include <vector>

using namespace ostelin::test;

namespace
{

class HAnimPluginTest : public HAnimTest
{
  protected:
    // Records taken from the hierarchy free list and not given back.
    static int LiveHierarchies()
    {
        int count = 0;
        RwFreeListForAllUsed(
            _rpHAnimModule.hierarchyFreeList, [](void *, void *data) { ++*static_cast<int *>(data); }, &count);
        return count;
    }
};

TEST_F(HAnimPluginTest, StartRegistersTheStandardKeyFrames)
{
    for (int start = 0; start < 2; start++)
    {
        SCOPED_TRACE(start);
        const RtAnimInterpolatorInfo *info = RtAnimGetInterpolatorInfo(rpHANIMSTDKEYFRAMETYPEID);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->animKeyFrameSize, 40);
        EXPECT_EQ(info->interpKeyFrameSize, 48);
        EXPECT_EQ(info->customDataSize, 0);
        EXPECT_EQ(info->keyFrameApplyCB, RpHAnimKeyFrameApply);
        ASSERT_TRUE(RwEngineStop());
        ASSERT_TRUE(RwEngineStart());
    }
}

TEST_F(HAnimPluginTest, DestroyingFramesReleasesOrUnhooksTheHierarchy)
{
    FourBones bones = MakeFourBones(0);
    EXPECT_EQ(bones.hierarchy->pNodeInfo[2].pFrame, bones.c);
    EXPECT_EQ(LiveHierarchies(), 1);
    RwFrameDestroyHierarchy(bones.root);
    EXPECT_EQ(LiveHierarchies(), 0);

    // A frame that holds a hierarchy it is not the parent frame of clears the nodes' frames only.
    bones = MakeFourBones(0);
    RwFrame *other = RwFrameCreate();
    bones.hierarchy->parentFrame = other;
    RwFrameDestroyHierarchy(bones.root);
    EXPECT_EQ(LiveHierarchies(), 1);
    for (RwInt32 i = 0; i < 4; i++)
        EXPECT_EQ(bones.hierarchy->pNodeInfo[i].pFrame, nullptr);
    RpHAnimHierarchyDestroy(bones.hierarchy);
    RwFrameDestroy(other);
}

TEST_F(HAnimPluginTest, ClonedFramesGetTheirOwnHierarchy)
{
    FourBones bones = MakeFourBones(rpHANIMHIERARCHYUPDATELTMS);
    RwFrame *clone = RwFrameCloneHierarchy(bones.root);
    ASSERT_NE(clone, nullptr);
    RpHAnimHierarchy *copy = RpHAnimFrameGetHierarchy(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, bones.hierarchy);
    EXPECT_EQ(copy->parentFrame, clone);
    EXPECT_EQ(copy->flags, bones.hierarchy->flags);
    EXPECT_EQ(copy->currentAnim->maxInterpKeyFrameSize, bones.hierarchy->currentAnim->maxInterpKeyFrameSize);
    for (RwInt32 i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy->pNodeInfo[i].nodeID, bones.hierarchy->pNodeInfo[i].nodeID);
        EXPECT_EQ(copy->pNodeInfo[i].nodeIndex, bones.hierarchy->pNodeInfo[i].nodeIndex);
        EXPECT_EQ(copy->pNodeInfo[i].flags, bones.hierarchy->pNodeInfo[i].flags);
        EXPECT_EQ(copy->pNodeInfo[i].pFrame, nullptr);
    }
    // The frames' ids are copied too (the clone may list siblings in another order).
    EXPECT_EQ(RpHAnimFrameGetID(clone), 100);
    RwInt32 idSum = 0;
    for (RwFrame *child = clone->child; child; child = child->next)
        idSum += RpHAnimFrameGetID(child);
    EXPECT_EQ(idSum, 101 + 103);
    RwFrameDestroyHierarchy(clone);
    RwFrameDestroyHierarchy(bones.root);
}

TEST_F(HAnimPluginTest, DestroyingACopyHungOnTheLoadedRootKeepsTheOriginal)
{
    FourBones bones = MakeFourBones(0);
    for (RwInt32 round = 0; round < 2; round++)
    {
        RpHAnimHierarchy *copy = RpHAnimHierarchyCreateFromHierarchy(
            bones.hierarchy, rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYLOCALSPACEMATRICES,
            sizeof(RpHAnimStdInterpFrame));
        ASSERT_NE(copy, nullptr);
        copy->parentFrame = bones.root;
        RpHAnimHierarchyAttach(copy);
        EXPECT_EQ(copy->pNodeInfo[3].pFrame, bones.b);
        RpHAnimHierarchyDestroy(copy);
        EXPECT_EQ(RpHAnimFrameGetHierarchy(bones.root), bones.hierarchy);
    }
    RwFrameDestroyHierarchy(bones.root);
}

TEST_F(HAnimPluginTest, TwoBonesPlayAStandardAnimation)
{
    // Bone 0 turned a quarter about z at (1, 0, 0); bone 1 moving from (0, 2, 0) to (0, 4, 0).
    const RwInt32 ids[2] = {1, 2};
    const RwUInt32 flags[2] = {0, rpHANIMPOPPARENTMATRIX};
    RpHAnimHierarchy *hierarchy = RpHAnimHierarchyCreate(2, flags, ids, 0, sizeof(RpHAnimStdInterpFrame));
    ASSERT_NE(hierarchy, nullptr);
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 4, 0, 1.0f);
    ASSERT_NE(anim, nullptr);
    auto *keys = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    const float h = std::sqrt(0.5f);
    const RtQuat quarter = {{0, 0, h}, h};
    const RtQuat none = {{0, 0, 0}, 1};
    keys[0] = {nullptr, 0.0f, quarter, {1, 0, 0}};
    keys[1] = {nullptr, 0.0f, none, {0, 2, 0}};
    keys[2] = {&keys[0], 1.0f, quarter, {1, 0, 0}};
    keys[3] = {&keys[1], 1.0f, none, {0, 4, 0}};
    ASSERT_TRUE(RpHAnimHierarchySetCurrentAnim(hierarchy, anim));
    ASSERT_TRUE(RpHAnimHierarchySetCurrentAnimTime(hierarchy, 0.5f));
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(hierarchy));

    // No parent frame: the parent is the identity. Bone 1 sits at 3 along bone 0's up, (-1, 0, 0).
    const RwMatrix *m = RpHAnimHierarchyGetMatrixArray(hierarchy);
    const RwMatrix bone0 = {{0, 1, 0}, 0, {-1, 0, 0}, 0, {0, 0, 1}, 0, {1, 0, 0}, 0};
    const RwMatrix bone1 = {{0, 1, 0}, 0, {-1, 0, 0}, 0, {0, 0, 1}, 0, {-2, 0, 0}, 0};
    ExpectMatrixNear(m[0], bone0);
    ExpectMatrixNear(m[1], bone1);
    RpHAnimHierarchyDestroy(hierarchy);
    RtAnimAnimationDestroy(anim);
}

TEST_F(HAnimPluginTest, CreationRefusalsAndFailures)
{
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpHAnimHierarchyCreate(0, nullptr, nullptr, 0, 48), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "numNodes >= 1"));

    // Every allocation of a creation fails in turn; nothing is left.
    TestMemory &memory = TestMemory::Get();
    for (int n = 1;; n++)
    {
        ASSERT_LT(n, 20);
        const size_t live = memory.live.size();
        memory.FailFrom(n);
        RpHAnimHierarchy *hierarchy = RpHAnimHierarchyCreate(3, nullptr, nullptr, 0, 48);
        memory.FailFrom(0);
        if (hierarchy)
        {
            RpHAnimHierarchyDestroy(hierarchy);
            break;
        }
        EXPECT_EQ(TakeError(), E_RW_NOMEM);
        EXPECT_EQ(memory.live.size(), live);
    }
}

// Nothing may read a new hierarchy's matrices as whatever its block held
// before: a skinned figure drawn before its first build reads them.
TEST_F(HAnimPluginTest, ANewHierarchysMatricesAreIdentitiesFlaggedSo)
{
    RpHAnimHierarchy *made = RpHAnimHierarchyCreate(3, nullptr, nullptr, 0, sizeof(RpHAnimStdInterpFrame));
    ASSERT_NE(made, nullptr);
    RpHAnimHierarchy *copy = RpHAnimHierarchyCreateFromHierarchy(made, rpHANIMHIERARCHYLOCALSPACEMATRICES,
                                                                 sizeof(RpHAnimStdInterpFrame));
    ASSERT_NE(copy, nullptr);
    for (RpHAnimHierarchy *h : {made, copy})
        for (RwInt32 i = 0; i < h->numNodes; i++)
        {
            SCOPED_TRACE(i);
            const RwMatrix &m = h->pMatrixArray[i];
            EXPECT_EQ(_rwMatrixIdentityError(&m), 0.0f);
            EXPECT_EQ(m.flags, static_cast<RwUInt32>(rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL));
        }
    RpHAnimHierarchyDestroy(copy);
    RpHAnimHierarchyDestroy(made);
}

TEST_F(HAnimPluginTest, IDsAndFrameIndices)
{
    FourBones bones = MakeFourBones(0);
    RpHAnimHierarchy *h = bones.hierarchy;
    h->pNodeInfo[3].nodeIndex = 17;  // stored indices are kept, never used as positions
    EXPECT_EQ(RpHAnimIDGetIndex(h, 103), 3);
    EXPECT_EQ(RpHAnimIDGetIndex(h, 999), -1);
    RpHAnimHierarchyDetach(h);
    EXPECT_EQ(h->pNodeInfo[1].pFrame, nullptr);
    RpHAnimHierarchyAttachFrameIndex(h, 1);
    EXPECT_EQ(h->pNodeInfo[1].pFrame, bones.a);
    EXPECT_EQ(h->pNodeInfo[2].pFrame, nullptr);
    RpHAnimHierarchyDetachFrameIndex(h, 1);
    EXPECT_EQ(h->pNodeInfo[1].pFrame, nullptr);
    RwFrameDestroyHierarchy(bones.root);
}


// Attaching gives each node the frame carrying its id, the last one of the
// walk (parent, then its children in order) where several frames carry it,
// and no frame where none does; for a small hierarchy and for one larger than
// the sorted search takes.
TEST_F(HAnimPluginTest, AttachFindsEachNodesLastFrameOfItsId)
{
    for (const RwInt32 numNodes : {7, 300})
    {
        SCOPED_TRACE(numNodes);
        // A tree of 40 frames whose ids repeat, nodes whose ids repeat and miss.
        std::vector<RwFrame *> frames;
        RwFrame *root = RwFrameCreate();
        frames.push_back(root);
        for (int i = 1; i < 40; i++)
        {
            RwFrame *frame = RwFrameCreate();
            RwFrameAddChild(frames[static_cast<size_t>((i * 5 + 3) % i)], frame);
            frames.push_back(frame);
        }
        for (size_t i = 0; i < frames.size(); i++)
            RpHAnimFrameSetID(frames[i], static_cast<RwInt32>((i * 5) % 13));
        std::vector<RwInt32> ids(static_cast<size_t>(numNodes));
        for (RwInt32 i = 0; i < numNodes; i++)
            ids[static_cast<size_t>(i)] = (i * 11) % 17;
        std::vector<RwUInt32> flags(static_cast<size_t>(numNodes), 0);
        RpHAnimHierarchy *h = RpHAnimHierarchyCreate(numNodes, flags.data(), ids.data(), 0, sizeof(RpHAnimStdInterpFrame));
        ASSERT_NE(h, nullptr);
        h->parentFrame = root;
        RpHAnimHierarchyAttach(h);

        // The walk's order, and the last frame of each id in it.
        std::vector<RwFrame *> walk;
        std::vector<RwFrame *> stack = {root};
        while (!stack.empty())
        {
            RwFrame *frame = stack.back();
            stack.pop_back();
            walk.push_back(frame);
            std::vector<RwFrame *> children;
            for (RwFrame *child = frame->child; child; child = child->next)
                children.push_back(child);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        int found = 0;
        for (RwInt32 i = 0; i < numNodes; i++)
        {
            RwFrame *expected = nullptr;
            for (RwFrame *frame : walk)
                if (RpHAnimFrameGetID(frame) == ids[static_cast<size_t>(i)])
                    expected = frame;
            found += expected != nullptr ? 1 : 0;
            EXPECT_EQ(h->pNodeInfo[i].pFrame, expected) << "node " << i << " id " << ids[static_cast<size_t>(i)];
        }
        EXPECT_GT(found, 0);
        EXPECT_LT(found, numNodes);
        RpHAnimHierarchyDestroy(h);
        RwFrameDestroyHierarchy(root);
    }
}

} // namespace
