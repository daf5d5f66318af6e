// Building bone matrices: which parent each node takes for every shape of
// node flags, where the walk's stack ends, sub-hierarchies, the frame-writing
// flags, local-space matrices, the frames-only form, the parent's world
// matrix while its tree waits for synchronisation, and the per-node checks
// reading as their own calls.
#include <algorithm>
#include <cstring>

#include "hanim_test.h"
#include "matrix_reference.h"

using namespace ostelin::test;

namespace
{

// Builds a small frame tree, hangs a posed hierarchy on it, runs the matrix update and compares
// the result with matrices composed independently from the same pose. SetUp makes m_World and its
// child m_Root, Make creates the hierarchy on m_Root, and AddBoneFrames supplies frames for the
// flags that write to them. Node 0 stands for m_Root itself, so world results start from m_World's
// matrix and not from m_Root's. A test that calls Make again must first destroy the previous
// hierarchy and clear m_Hierarchy, because TearDown destroys whatever that pointer still holds.
class HAnimMatrixTest : public HAnimTest
{
  protected:
    void SetUp() override
    {
        HAnimTest::SetUp();
        // The hierarchy hangs on m_Root, a child of m_World, placed away from the origin.
        m_World = RwFrameCreate();
        m_Root = RwFrameCreate();
        ASSERT_TRUE(m_World && m_Root);
        *RwFrameGetMatrix(m_World) = Placement({10, 2, -3}, 30);
        *RwFrameGetMatrix(m_Root) = Placement({0, 1, 0});
        // m_Root's own offset of (0, 1, 0) appears in no expected matrix: node 0 takes its place.
        // An update that started from m_Root's world matrix instead of its parent's would
        // therefore be off by that offset.
        RwFrameAddChild(m_World, m_Root);
        RwFrameUpdateObjects(m_World);
        RwFrameGetLTM(m_World);  // synchronised
    }

    void TearDown() override
    {
        // The hierarchy goes before the frames. Destroying a frame that is the hierarchy's
        // parentFrame releases the hierarchy too, which would leave m_Hierarchy dangling here.
        if (m_Hierarchy)
            RpHAnimHierarchyDestroy(m_Hierarchy);
        // Takes m_Root and the bone frames below it along with m_World.
        RwFrameDestroyHierarchy(m_World);
        HAnimTest::TearDown();
    }

    // Makes one node per entry of flags, with ids 100, 101 and so on, poses it and hangs it on
    // m_Root. When creation is refused it returns null, m_Hierarchy is null as well, and nothing
    // is hung on the frame. An earlier hierarchy is overwritten, not destroyed.
    RpHAnimHierarchy *Make(const std::vector<RwUInt32> &flags, RwInt32 hierarchyFlags = 0)
    {
        std::vector<RwInt32> ids;
        for (size_t i = 0; i < flags.size(); i++)
            ids.push_back(static_cast<RwInt32>(100 + i));
        m_Hierarchy = RpHAnimHierarchyCreate(static_cast<RwInt32>(flags.size()), flags.data(), ids.data(),
                                             hierarchyFlags, sizeof(RpHAnimStdInterpFrame));
        if (m_Hierarchy)
        {
            PoseAll(m_Hierarchy);
            RpHAnimFrameSetHierarchy(m_Root, m_Hierarchy);
        }
        return m_Hierarchy;
    }

    // One bone frame per node under m_Root, with the nodes' ids, attached.
    std::vector<RwFrame *> AddBoneFrames()
    {
        std::vector<RwFrame *> frames;
        // m_Root doubles as node 0's frame, so the returned vector can be indexed by node number.
        RpHAnimFrameSetID(m_Root, m_Hierarchy->pNodeInfo[0].nodeID);
        frames.push_back(m_Root);
        for (RwInt32 i = 1; i < m_Hierarchy->numNodes; i++)
        {
            RwFrame *frame = RwFrameCreate();
            RpHAnimFrameSetID(frame, m_Hierarchy->pNodeInfo[i].nodeID);
            // Every bone is a direct child of m_Root, whatever the node flags say. For {0, 3, 1}
            // this matches the node tree; for {0, 2, 1, 1} node 2's parent is node 1, yet its
            // frame still hangs on m_Root.
            RwFrameAddChild(m_Root, frame);
            frames.push_back(frame);
        }
        // Attaching looks frames up by id below parentFrame, so it has to follow the ids and the
        // links made above.
        RpHAnimHierarchyAttach(m_Hierarchy);
        return frames;
    }

    // The world matrix of m_Root's parent.
    RwMatrix ParentWorld() { return *RwFrameGetLTM(m_World); }

    RwFrame *m_World = nullptr;
    RwFrame *m_Root = nullptr;
    RpHAnimHierarchy *m_Hierarchy = nullptr;
};

// One flag sequence and the tree it must produce. A node without flags becomes the parent of the
// next one, 2 saves the current parent first, 1 returns to the last saved one afterwards, and 3
// does both. For {0, 2, 1, 1}, node 1 saves node 0 and becomes node 2's parent, node 2 returns to
// node 0, and node 3 hangs there, giving -1, 0, 1, 0.
struct ShapeCase
{
    const char *name;
    std::vector<RwUInt32> flags;
    std::vector<int> parents;  // each node's parent node, -1 for the hierarchy's parent
    // True where the last node does not lead back to the hierarchy's parent: {2, 2, 1} saves twice
    // and returns once, and {0, 0} never returns. The update still succeeds and its matrices are
    // still compared; only a report is expected in addition.
    bool reportsUnbalanced;
};

TEST_F(HAnimMatrixTest, EveryNodeFollowsItsParent)
{
    const ShapeCase cases[] = {
        {"chain", {0, 0, 1}, {-1, 0, 1}, false},
        {"root with two leaves", {0, 3, 1}, {-1, 0, 0}, false},
        {"pushing root with two leaves", {2, 3, 1}, {-1, 0, 0}, false},
        {"four bones", {0, 2, 1, 1}, {-1, 0, 1, 0}, false},
        {"ends one entry higher", {2, 2, 1}, {-1, 0, 1}, true},
        {"never pops", {0, 0}, {-1, 0}, true},
    };
    for (const ShapeCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        DebugRecorder::Get().Clear();
        ASSERT_NE(Make(c.flags), nullptr);
        ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
        const RwMatrix world = ParentWorld();
        std::vector<RwMatrix> expected;
        for (size_t i = 0; i < c.flags.size(); i++)
        {
            // Parents precede their children, so the entry needed is already in expected. The
            // reference points into that vector and may dangle once push_back has grown it, so it
            // must not be used after the next statement.
            const RwMatrix &parent = c.parents[i] < 0 ? world : expected[static_cast<size_t>(c.parents[i])];
            expected.push_back(Then(Local(m_Hierarchy, static_cast<RwInt32>(i)), parent));
            SCOPED_TRACE(testing::Message() << "node " << i);
            ExpectMatrixNear(m_Hierarchy->pMatrixArray[i], expected.back());
        }
        EXPECT_EQ(FlagsReported(), c.reportsUnbalanced);
        RpHAnimHierarchyDestroy(m_Hierarchy);
        m_Hierarchy = nullptr;
    }
}

TEST_F(HAnimMatrixTest, FlagsThatLeaveTheStackAreRefused)
{
    const std::vector<RwUInt32> push31(31, rpHANIMPUSHPARENTMATRIX);
    const std::vector<RwUInt32> push32(32, rpHANIMPUSHPARENTMATRIX);
    // The limits on both ends of the stack: 31 saved parents fit and a 32nd does not, and only the
    // last node may return to the first entry. In {1, 0} node 0 already does so with a node still
    // to come; in {0, 1, 1} it is node 1.
    const struct
    {
        const char *name;
        std::vector<RwUInt32> flags;
        bool fits;
    } cases[] = {
        {"31 pushes outstanding", push31, true},
        {"32 pushes outstanding", push32, false},
        {"pop to the first entry before the last node", {1, 0}, false},
        {"pop twice", {0, 1, 1}, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        DebugRecorder::Get().Clear();
        RpHAnimHierarchy *hierarchy = RpHAnimHierarchyCreate(static_cast<RwInt32>(c.flags.size()), c.flags.data(),
                                                             nullptr, 0, sizeof(RpHAnimStdInterpFrame));
        EXPECT_EQ(hierarchy != nullptr, c.fits);
        // The 31 pushes are never popped, yet no report is expected: creation checks that the
        // stack's limits hold, not that the sequence is balanced.
        EXPECT_EQ(FlagsReported(), !c.fits);
        if (hierarchy)
            RpHAnimHierarchyDestroy(hierarchy);
    }

    // Flags a caller changes afterwards are caught by the walk itself, in both forms.
    for (RwInt32 hierarchyFlags : {0, static_cast<RwInt32>(rpHANIMHIERARCHYNOMATRICES)})
        for (const auto &c : cases)
        {
            if (c.fits)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << ", hierarchy flags " << hierarchyFlags);
            // A plain chain of the same length gets past creation; the bad flags are then written
            // straight into the nodes, so that only the update can catch them.
            std::vector<RwUInt32> chain(c.flags.size(), 0);
            chain.back() = rpHANIMPOPPARENTMATRIX;
            ASSERT_NE(Make(chain, hierarchyFlags), nullptr);
            for (size_t i = 0; i < c.flags.size(); i++)
                m_Hierarchy->pNodeInfo[i].flags = static_cast<RwInt32>(c.flags[i]);
            // Cleared after the hierarchy is made, so that the report checked below can only come
            // from the update.
            DebugRecorder::Get().Clear();
            EXPECT_FALSE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
            EXPECT_TRUE(FlagsReported());
            RpHAnimHierarchyDestroy(m_Hierarchy);
            m_Hierarchy = nullptr;
        }
}

TEST_F(HAnimMatrixTest, SubHierarchiesOfTheFourBoneTree)
{
    ASSERT_NE(Make({0, 2, 1, 1}), nullptr);
    AddBoneFrames();  // a sub-hierarchy hangs on its start node's frame
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    // For {0, 2, 1, 1}, starting at node 1 takes nodes 1 and 2, since node 2's pop closes that
    // branch, and its parent is entry 0. Nodes 2 and 3 are leaves and give one node each, under
    // entries 1 and 0. Starting at node 0 takes the whole tree, with -1 for no parent entry.
    const struct
    {
        RwInt32 start, nodes, rootParent;
    } cases[] = {{1, 2, 0}, {2, 1, 1}, {3, 1, 0}, {0, 4, -1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "at node " << c.start);
        RpHAnimHierarchy *sub = RpHAnimHierarchyCreateSubHierarchy(m_Hierarchy, c.start, m_Hierarchy->flags, -1);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->numNodes, c.nodes);
        EXPECT_EQ(sub->rootParentOffset, c.rootParent);
        EXPECT_EQ(sub->flags & rpHANIMHIERARCHYSUBHIERARCHY, rpHANIMHIERARCHYSUBHIERARCHY);
        // The sub-hierarchy has no matrices or nodes of its own: both pointers lead into the
        // parent's arrays, so updating the sub rewrites the parent's entries, and the parent must
        // outlive it.
        EXPECT_EQ(sub->pMatrixArray, m_Hierarchy->pMatrixArray + c.start);
        EXPECT_EQ(sub->pNodeInfo, m_Hierarchy->pNodeInfo + c.start);
        // Posed like the parent, it rebuilds the parent's matrices from the parent's entry.
        const RwMatrix before = m_Hierarchy->pMatrixArray[c.start + c.nodes - 1];
        // Unlike the matrices, the interpolated key frames are the sub's own. They are numbered
        // from 0 there and from c.start in the parent, hence the shifted copy below.
        ASSERT_TRUE(RpHAnimHierarchySetKeyFrameCallBacks(sub, rpHANIMSTDKEYFRAMETYPEID));
        for (RwInt32 i = 0; i < sub->numNodes; i++)
            std::memcpy(rtANIMGETINTERPFRAME(sub->currentAnim, i),
                        rtANIMGETINTERPFRAME(m_Hierarchy->currentAnim, c.start + i), sizeof(RpHAnimStdInterpFrame));
        // Wiping the branch's last entry proves that the sub's update wrote it: entry 2 for the
        // starts at 1 and 2, entry 3 for the starts at 3 and 0.
        std::memset(&m_Hierarchy->pMatrixArray[c.start + c.nodes - 1], 0, sizeof(RwMatrix));
        EXPECT_TRUE(RpHAnimHierarchyUpdateMatrices(sub));
        ExpectMatrixNear(m_Hierarchy->pMatrixArray[c.start + c.nodes - 1], before);
        RpHAnimHierarchyDestroy(sub);
    }
    // The parent keeps its frame's pointer through its subs' destruction.
    EXPECT_EQ(RpHAnimFrameGetHierarchy(m_Root), m_Hierarchy);

    // A subtree that never closes before the last node is refused.
    m_Hierarchy->pNodeInfo[3].flags = 0;
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpHAnimHierarchyCreateSubHierarchy(m_Hierarchy, 0, 0, -1), nullptr);
    EXPECT_TRUE(FlagsReported());
}

TEST_F(HAnimMatrixTest, ModellingMatricesAreWrittenAndMarked)
{
    ASSERT_NE(Make({0, 3, 1}, rpHANIMHIERARCHYUPDATEMODELLINGMATRICES), nullptr);
    const std::vector<RwFrame *> frames = AddBoneFrames();
    // Adding the bones has left the tree queued. Without this step the dirty flags checked below
    // could be left over from that and not come from the update.
    _rwFrameSyncDirty();  // everything synchronised and clean
    ASSERT_EQ(RwFrameDirty(m_World), 0u);
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    for (RwInt32 i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        ExpectMatrixNear(frames[i]->matrix, Local(m_Hierarchy, i), 0);
        // With only the modelling matrix written, both the frame's world matrix and its objects
        // are out of date, so the whole dirty mask is expected.
        EXPECT_EQ(rwObjectGetPrivateFlags(frames[i]) & rwFRAMEPRIVATESUBTREEDIRTY, rwFRAMEPRIVATESUBTREEDIRTY);
    }
    // Dirty state is queued at the top of the tree, which is m_World and not the hierarchy's
    // m_Root. The checks after this fetch the LTM, which synchronises the tree, so they have to
    // come last.
    EXPECT_EQ(RwFrameDirty(m_World), static_cast<RwUInt32>(rwFRAMEPRIVATEROOTDIRTY));
    // Once synchronised, each bone's world matrix is its array entry.
    for (RwInt32 i = 1; i < 3; i++)
        ExpectMatrixNear(*RwFrameGetLTM(frames[i]), Then(Local(m_Hierarchy, i), m_Hierarchy->pMatrixArray[0]));
}

TEST_F(HAnimMatrixTest, WorldMatricesAreWrittenAndTheRootQueuedOnce)
{
    ASSERT_NE(Make({0, 3, 1}, rpHANIMHIERARCHYUPDATELTMS), nullptr);
    const std::vector<RwFrame *> frames = AddBoneFrames();
    // Synchronises the tree so that the update starts from an empty queue for it. Each bone is
    // then marked as needing a new LTM, a mark the update has to take away.
    RwFrameGetLTM(m_World);
    for (RwFrame *frame : frames)
        rwObjectSetPrivateFlags(frame, rwFRAMEPRIVATESUBTREESYNCLTM);
    // Run twice on purpose: the second update finds m_World already queued and must not link it in
    // again, since one link cannot stand in the list twice.
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    for (RwInt32 i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        ExpectMatrixNear(frames[i]->ltm, m_Hierarchy->pMatrixArray[i], 0);
        // The update has written ltm itself, so a frame stays marked for its objects only. A
        // remaining LTM mark would make synchronisation compute the matrix again from the
        // modelling matrices.
        EXPECT_EQ(rwObjectGetPrivateFlags(frames[i]) & rwFRAMEPRIVATESUBTREEDIRTY, rwFRAMEPRIVATESUBTREEDIRTYOBJ);
    }
    EXPECT_EQ(rwObjectGetPrivateFlags(m_World) & rwFRAMEPRIVATEROOTDIRTY, rwFRAMEPRIVATEROOTDIRTYOBJ);
    int queued = 0;
    RwLinkList *list = &RWSRCGLOBAL(dirtyFrameList);
    for (RwLLLink *link = list->link.next; link != &list->link; link = link->next)
        queued += link == &m_World->dirtyLink;
    EXPECT_EQ(queued, 1);
}

TEST_F(HAnimMatrixTest, LocalSpaceMatricesWithWorldFrames)
{
    ASSERT_NE(Make({0, 3, 1}, rpHANIMHIERARCHYLOCALSPACEMATRICES | rpHANIMHIERARCHYUPDATELTMS), nullptr);
    const std::vector<RwFrame *> frames = AddBoneFrames();
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    const RwMatrix world = ParentWorld();
    // Entry 0 is node 0's local matrix alone, without m_World's placement. Node 2 comes after node
    // 1's pop and so hangs on node 0 again.
    ExpectMatrixNear(m_Hierarchy->pMatrixArray[0], Local(m_Hierarchy, 0));
    ExpectMatrixNear(m_Hierarchy->pMatrixArray[2], Then(Local(m_Hierarchy, 2), Local(m_Hierarchy, 0)));
    for (RwInt32 i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        // The frames still receive world matrices, so each differs from its array entry by exactly
        // the parent's world matrix.
        ExpectMatrixNear(frames[i]->ltm, Then(m_Hierarchy->pMatrixArray[i], world));
    }
}

TEST_F(HAnimMatrixTest, FramesOnlyFormGivesTheArrayFormsWorldMatrices)
{
    ASSERT_NE(Make({0, 2, 1, 1}, rpHANIMHIERARCHYUPDATELTMS), nullptr);
    std::vector<RwFrame *> frames = AddBoneFrames();
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    std::vector<RwMatrix> arrayForm;
    for (RwFrame *frame : frames)
        arrayForm.push_back(frame->ltm);

    m_Hierarchy->flags |= rpHANIMHIERARCHYNOMATRICES;
    // Cleared so that world matrices left by the first update cannot pass for results of the
    // second. m_World is not among these frames and keeps the matrix the walk starts from.
    for (RwFrame *frame : frames)
        std::memset(&frame->ltm, 0, sizeof(RwMatrix));
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    for (size_t i = 0; i < frames.size(); i++)
    {
        SCOPED_TRACE(i);
        ExpectMatrixNear(frames[i]->ltm, arrayForm[i]);
    }

    // It needs parentFrame, and has no array to make local.
    m_Hierarchy->flags |= rpHANIMHIERARCHYLOCALSPACEMATRICES;
    // Refused with an assert, and the flag is taken off again so that the next refusal can only be
    // due to the missing parentFrame.
    EXPECT_FALSE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!(flags & rpHANIMHIERARCHYLOCALSPACEMATRICES)"));
    m_Hierarchy->flags &= ~rpHANIMHIERARCHYLOCALSPACEMATRICES;
    m_Hierarchy->parentFrame = nullptr;
    EXPECT_FALSE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    m_Hierarchy->parentFrame = m_Root;
}

TEST_F(HAnimMatrixTest, ParentWorldWhileQueuedEqualsTheSynchronisedOne)
{
    ASSERT_NE(Make({0, 1}), nullptr);
    // Move the world frame: its tree is queued and its LTM stale.
    *RwFrameGetMatrix(m_World) = Placement({-4, 7, 1}, -75);
    RwFrameUpdateObjects(m_World);
    // Confirms that the tree really is waiting; otherwise the update below would find a current
    // LTM and the case would not be exercised.
    ASSERT_NE(RwFrameDirty(m_Root), 0u);
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    EXPECT_NE(RwFrameDirty(m_Root), 0u) << "building must not synchronise the tree";
    // Copied by value because the second update overwrites the same entry. Had the first one read
    // the stale LTM, this matrix would still be placed from (10, 2, -3) and not from (-4, 7, 1).
    const RwMatrix queued = m_Hierarchy->pMatrixArray[1];
    // Fetching the LTM synchronises the tree, so the next update takes the parent's matrix from
    // there.
    const RwMatrix synchronised = *RwFrameGetLTM(m_World);
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    ExpectMatrixNear(queued, m_Hierarchy->pMatrixArray[1]);
    ExpectMatrixNear(m_Hierarchy->pMatrixArray[0], Then(Local(m_Hierarchy, 0), synchronised));

    // Without parentFrame the parent is the identity.
    m_Hierarchy->parentFrame = nullptr;
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    ExpectMatrixNear(m_Hierarchy->pMatrixArray[0], Local(m_Hierarchy, 0));
    m_Hierarchy->parentFrame = m_Root;
}


// The per-node matrix, quaternion and frame work runs inside the update's own call: a failed
// check reads as the public call's (same function, same text, once per node), bone matrices
// and frames come out as those calls make them, and only the update itself is traced.
TEST_F(HAnimMatrixTest, NodeChecksReadAsTheirOwnCallsAndOnlyTheUpdateIsTraced)
{
    ASSERT_NE(Make({0, 3, 1}, rpHANIMHIERARCHYLOCALSPACEMATRICES | rpHANIMHIERARCHYUPDATEMODELLINGMATRICES), nullptr);
    const std::vector<RwFrame *> frames = AddBoneFrames();
    // Two nodes off the unit sphere: each conversion reports its rows' lengths.
    for (RwInt32 i : {0, 2})
        static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(m_Hierarchy->currentAnim, i))->q = {{1, 0, 0}, 1};

    DebugRecorder::Get().Clear();
    std::vector<RwMatrix> locals;
    for (RwInt32 i = 0; i < 3; i++)
    {
        RwMatrix m;
        // The reference is built with the public call: the rotation from the quaternion, then the
        // translation put in directly, which leaves the matrix flags as the conversion set them.
        RtQuatUnitConvertToMatrix(&static_cast<RpHAnimStdInterpFrame *>(
                                       rtANIMGETINTERPFRAME(m_Hierarchy->currentAnim, i))->q, &m);
        m.pos = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(m_Hierarchy->currentAnim, i))->t;
        locals.push_back(m);
    }
    const std::vector<DebugMessage> direct = DebugRecorder::Get().messages;
    // The quaternion (1, 0, 0, 1) has squared length 2 instead of 1. Nodes 0 and 2 have it and
    // report once each; node 1 keeps its pose and reports nothing.
    ASSERT_EQ(direct.size(), 2u);

    DebugRecorder::Get().Clear();
    RwDebugSetTraceState(TRUE);
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
    RwDebugSetTraceState(FALSE);
    std::vector<DebugMessage> asserts, traces;
    for (const DebugMessage &message : DebugRecorder::Get().messages)
    {
        // Switching tracing on or off can leave messages of its own, which are dropped here so
        // that only the update's remain.
        if (message.type != rwDEBUGTRACE)
            asserts.push_back(message);
        else if (message.function != "RwDebugSetTraceState")
            traces.push_back(message);
    }
    ASSERT_EQ(asserts.size(), direct.size());
    for (size_t i = 0; i < direct.size(); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(asserts[i].type, direct[i].type);
        EXPECT_EQ(asserts[i].function, "RtQuatUnitConvertToMatrix");
        EXPECT_EQ(asserts[i].function, direct[i].function);
        EXPECT_EQ(asserts[i].text, direct[i].text);
    }
    // Exactly one Enter and one Exit: the conversions and multiplications done for the nodes must
    // not show up as traced calls.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].function, "RpHAnimHierarchyUpdateMatrices");
    EXPECT_EQ(traces[0].text, "Enter");
    EXPECT_EQ(traces[1].text, "Exit");

    RwMatrix parent = locals[0];
    for (RwInt32 i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameMatrixRows(frames[i]->matrix, locals[i]));
        EXPECT_EQ(frames[i]->matrix.flags, locals[i].flags);
        EXPECT_EQ(rwObjectGetPrivateFlags(frames[i]) & rwFRAMEPRIVATESUBTREEDIRTY, rwFRAMEPRIVATESUBTREEDIRTY);
    }
    // Node 1 hangs on node 0 (pushed), node 2 on node 0 again (popped).
    for (RwInt32 i : {1, 2})
    {
        RwMatrix product;
        // The node's local matrix comes first and the parent's second. The array is in local
        // space, so node 0's own matrix is the parent and m_World plays no part.
        RwMatrixMultiply(&product, &locals[i], &parent);
        EXPECT_TRUE(SameMatrixRows(m_Hierarchy->pMatrixArray[i], product)) << i;
        EXPECT_EQ(m_Hierarchy->pMatrixArray[i].flags, product.flags) << i;
    }
    EXPECT_TRUE(SameMatrixRows(m_Hierarchy->pMatrixArray[0], locals[0]));
}

} // namespace

// The update of the changed nodes builds them and the nodes below them, to
// the whole update's bits, and leaves the rest; a hierarchy of a kind it
// does not cover, or no list of changes, is updated in whole.
TEST_F(HAnimMatrixTest, ChangedNodesAndThoseBelowAreBuilt)
{
    // The one combination in these cases for which a partial build is expected. Leaving out the
    // local-space flag, or adding the one that writes world matrices, turns the call into a whole
    // update.
    constexpr RwInt32 kLocal = rpHANIMHIERARCHYLOCALSPACEMATRICES | rpHANIMHIERARCHYUPDATEMODELLINGMATRICES;
    // Each changed list has one byte per node of {0, 2, 1, 1}. Marking node 1 also builds node 2
    // below it, but not its sibling 3. A list of zeros builds nothing, whereas no list at all
    // builds everything.
    const struct
    {
        const char *name;
        RwInt32 flags;
        std::vector<RwUInt8> changed;  // empty: none given
        std::vector<int> built;
    } cases[] = {
        {"a leaf", kLocal, {0, 0, 0, 1}, {3}},
        {"a branch", kLocal, {0, 1, 0, 0}, {1, 2}},
        {"the root", kLocal, {1, 0, 0, 0}, {0, 1, 2, 3}},
        {"nothing", kLocal, {0, 0, 0, 0}, {}},
        {"no list", kLocal, {}, {0, 1, 2, 3}},
        {"world space", rpHANIMHIERARCHYUPDATEMODELLINGMATRICES, {0, 0, 0, 1}, {0, 1, 2, 3}},
        {"world matrices written", kLocal | rpHANIMHIERARCHYUPDATELTMS, {0, 0, 0, 1}, {0, 1, 2, 3}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Make({0, 2, 1, 1}, c.flags), nullptr);
        AddBoneFrames();
        ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(m_Hierarchy));
        // The pose does not change between the two updates, so every node built again must
        // reproduce this copy.
        std::vector<RwMatrix> whole(m_Hierarchy->pMatrixArray, m_Hierarchy->pMatrixArray + 4);
        // Every matrix a build does not read is stamped: the nodes left that are no built node's ancestor.
        const int parents[4] = {-1, 0, 1, 0};
        auto isBuilt = [&c](int i) { return std::find(c.built.begin(), c.built.end(), i) != c.built.end(); };
        bool stamped[4] = {true, true, true, true};
        // Climbs from each built node to the root and unmarks all it passes. For the leaf case,
        // node 3 leads to node 0, so only 1 and 2 stay marked; node 0 has to keep its true matrix
        // because node 3 is multiplied by it.
        for (int i = 0; i < 4; i++)
            for (int a = isBuilt(i) ? i : -1; a >= 0; a = parents[a])
                stamped[a] = false;
        // Built nodes are stamped too, to prove they are written again. A built parent may be
        // stamped because it comes earlier in the array and is rebuilt before its children read
        // it.
        for (int i = 0; i < 4; i++)
            if (stamped[i] || isBuilt(i))
                m_Hierarchy->pMatrixArray[i].pos.x = 12345.0f;
        EXPECT_TRUE(RpHAnimHierarchyUpdateChangedMatrices(m_Hierarchy, c.changed.empty() ? nullptr : c.changed.data()));
        for (int i = 0; i < 4; i++)
        {
            SCOPED_TRACE(testing::Message() << "node " << i);
            const bool built = isBuilt(i);
            const RwMatrix &m = m_Hierarchy->pMatrixArray[i];
            const RwMatrix &w = whole[static_cast<size_t>(i)];
            // Compared row by row, three floats at a time, so the flags and padding between the
            // rows do not count.
            if (built)
                for (auto row : {&RwMatrix::right, &RwMatrix::up, &RwMatrix::at, &RwMatrix::pos})
                    EXPECT_EQ(std::memcmp(&(m.*row), &(w.*row), sizeof(RwV3d)), 0);
            else if (stamped[i])
                EXPECT_EQ(m.pos.x, 12345.0f) << "left as it was";
        }
        RpHAnimHierarchyDestroy(m_Hierarchy);
        m_Hierarchy = nullptr;
        // The bones go before the next case, or AddBoneFrames would leave several frames with the
        // same id under m_Root. Removing a child changes the list, so the loop takes the first
        // child afresh each time.
        for (RwFrame *child = m_Root->child; child; child = m_Root->child)
        {
            RwFrameRemoveChild(child);
            RwFrameDestroy(child);
        }
    }
    // The recorder is not cleared between cases, so this one check covers all of them.
    EXPECT_FALSE(FlagsReported());
}
