// Cluster dependency chasing, seen through what an unlock compiles: packet
// slots, pipeline clusters, input requirements and their order, requirements
// met or blocked, optional clusters removed along dead paths, slot sharing,
// the errors of bad declarations and the 32-slot limit.
#include <gtest/gtest.h>

#include "p2testnodes.h"

using namespace ostelin::test;

namespace
{

// Builds small pipelines from test nodes, unlocks them and reads back what the unlock worked out:
// cluster slots, the clusters each node sees, the outputs they continue on and the requirements
// left at the pipeline's input. Each test declares nodes with their cluster needs and output
// states, chains them in a locked pipeline and calls RxLockedPipeUnlock. Success returns the same
// pipeline; a refused unlock returns null and leaves it locked, so the test still owns and
// destroys it. The fixture's forty cluster definitions are told apart by address and give readable
// names to the checks.
class DependencyChase : public PipelineTest
{
  protected:
    // One array, so addresses rise with the index; the ordering test relies on that, and the
    // slot-limit test needs at least 33 entries.
    RxClusterDefinition defs[40];
    void SetUp() override
    {
        PipelineTest::SetUp();
        // All names are stored before any pointer to them is taken. A growing vector moves its
        // strings, and a short string can keep its text inside itself, so pointers taken in this
        // loop could dangle.
        for (int i = 0; i < 40; ++i)
        {
            m_Names.push_back("C" + std::to_string(i));
        }
        for (int i = 0; i < 40; ++i)
            defs[i] = {m_Names[i].c_str(), 4, static_cast<RwUInt32>(i), nullptr};
    }
    // The slot a node gives its cluster of interest k, or -1.
    static RwInt32 Slot(const RxPipelineNode *node, RwUInt32 k)
    {
        const RwUInt32 s = node->inputToClusterSlot[k];
        return s == RXCLUSTERSLOTNONE ? -1 : static_cast<RwInt32>(s);
    }
    // Clusters a node sees (by name, in slot order).
    static std::vector<std::string> Seen(const RxPipeline *p, const RxPipelineNode *node)
    {
        std::vector<std::string> names;
        // A "-" stands for a slot whose cluster the node does not see. With no slots the loop
        // never touches slotClusterRefs, which is null in that case.
        for (RwUInt32 s = 0; s < p->clusterSlotCount; ++s)
            names.push_back(node->slotClusterRefs[s] ? node->slotClusterRefs[s]->clusterDef->name : "-");
        return names;
    }

  private:
    // Owns the text that the definitions point to, so it must not change after SetUp.
    std::vector<std::string> m_Names;
};

TEST_F(DependencyChase, SingleNodeWithoutClusters)
{
    TestNodeDef only{"Only", 0};
    RxPipeline *p = LockedChain({&only});
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    EXPECT_EQ(p->clusterSlotCount, 0u);
    // The packet exists even when it has no clusters to hold.
    ASSERT_NE(p->embeddedPacket, nullptr);
    EXPECT_EQ(p->embeddedPacket->clusterCount, 0u);
    EXPECT_EQ(p->embeddedPacket->pipeline, p);
    EXPECT_EQ(p->inputRequirementCount, 0u);
    EXPECT_EQ(p->inputRequirements, nullptr);
    EXPECT_EQ(p->nodes[0].slotClusterRefs, nullptr);
    // Entry 0 is present even without slots and has all bits set; the masks of real slots start at
    // index 1.
    EXPECT_EQ(p->nodes[0].slotContinueMasks[0], 0xFFFFFFFFu);
    _rxPipelineDestroy(p);
}

TEST_F(DependencyChase, RequirementPassedUnchangedEntersThePipeline)
{
    TestNodeDef first{"First", 1}, middle{"Middle", 1};
    // Only the last node names C0, so the requirement has to travel up through two nodes that say
    // nothing about it.
    TestNodeDef last{"Last", 0, {{&defs[0], rxCLREQ_REQUIRED}}};
    RxPipeline *p = LockedChain({&first, &middle, &last});
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    ASSERT_EQ(p->clusterSlotCount, 1u);
    ASSERT_EQ(p->inputRequirementCount, 1u);
    EXPECT_EQ(p->inputRequirements[0].clusterDef, &defs[0]);
    EXPECT_EQ(p->inputRequirements[0].rqdOrOpt, rxCLREQ_REQUIRED);
    EXPECT_EQ(p->inputRequirements[0].slotIndex, 0u);
    for (RwUInt32 i = 0; i < 3; ++i)
        EXPECT_EQ(Seen(p, &p->nodes[i]), std::vector<std::string>{"C0"}) << i;
    // Index 1 belongs to slot 0, and each bit stands for an output: bit 0 set means C0 goes on
    // through output 0.
    EXPECT_EQ(p->nodes[0].slotContinueMasks[1], 1u);
    EXPECT_EQ(Slot(&p->nodes[2], 0), 0);
    EXPECT_EQ(p->nodes[0].slotClusterRefs[0], p->nodes[2].slotClusterRefs[0]) << "one pipeline cluster";
    EXPECT_EQ(p->nodes[0].slotClusterRefs[0]->creationAttributes, 0u);
    _rxPipelineDestroy(p);
}

TEST_F(DependencyChase, RequiredClusterMetOrBlocked)
{
    // Neither this node nor the blocker lists C3; their last argument sets what their output does
    // to clusters they do not name.
    TestNodeDef maker{"Maker", 1, {}, {}, rxCLVALID_VALID};
    TestNodeDef blocker{"Blocker", 1, {}, {}, rxCLVALID_INVALID};
    TestNodeDef user{"User", 0, {{&defs[3], rxCLREQ_REQUIRED}}};

    RxPipeline *p = LockedChain({&maker, &user});
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    EXPECT_EQ(p->inputRequirementCount, 0u) << "made valid on the way";
    EXPECT_EQ(Seen(p, &p->nodes[0]), std::vector<std::string>{"C3"});
    _rxPipelineDestroy(p);

    p = LockedChain({&blocker, &user});
    // Empties the stored error, so the code read after the unlock must come from it.
    LastError();
    EXPECT_EQ(RxLockedPipeUnlock(p), nullptr);
    EXPECT_EQ(LastError(), E_RX_DEP_DEPENDENCIESMISMATCH);
    EXPECT_EQ(E_RX_DEP_DEPENDENCIESMISMATCH, 29);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGERROR, "E_RX_DEP_DEPENDENCIESMISMATCH : \n*** dependencies cannot be satisfied.\n*** rxCLREQ_REQUIRED on "
                      "cluster C3, originating\n*** with node User, not serviced by a rxCLVALID_VALID -\n*** blocked "
                      "at node Blocker, output #0 (\"Out0\")."));
    EXPECT_TRUE(p->locked);
    // Output 0 of the blocker still leads to node 1, the user, so the failed unlock kept the
    // links.
    EXPECT_EQ(p->nodes[0].outputs[0], 1u) << "editable again";
    _rxPipelineDestroy(p);
}

TEST_F(DependencyChase, OptionalClusterRemovedOnlyWhenEveryPathKillsIt)
{
    // S -> P (output 0), S -> Q (output 1), P -> T, Q -> T, T -> U; U wants C5.
    for (bool bothKill : {false, true})
    {
        TestNodeDef s{"S", 2}, t{"T", 1};
        TestNodeDef pKill{"P", 1, {}, {}, rxCLVALID_INVALID};
        TestNodeDef qNode{"Q", 1, {}, {}, bothKill ? rxCLVALID_INVALID : rxCLVALID_NOCHANGE};
        TestNodeDef u{"U", 0, {{&defs[5], rxCLREQ_OPTIONAL}}};
        RxPipeline *p = NewLocked();
        // Nodes are numbered as they are added: S, P, T, U are 0 to 3, and Q, added next, is 4.
        // The two paths below use these numbers, S output 1 to Q and Q output 0 to T.
        RxLockedPipeAddFragment(p, nullptr, &s.def, &pKill.def, &t.def, &u.def, nullptr);
        RxLockedPipeAddFragment(p, nullptr, &qNode.def, nullptr);
        RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[0], 1), &p->nodes[4]);
        RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[4], 0), &p->nodes[2]);
        ASSERT_EQ(RxLockedPipeUnlock(p), p);
        // The unlock has reordered the nodes so that Q comes before T. From here on index 3 is T
        // and 4 is U, unlike in the calls above.
        ASSERT_EQ(Names(p), (std::vector<std::string>{"S", "P", "Q", "T", "U"}));
        if (bothKill)
        {
            // An optional cluster killed on both paths is dropped without an error, where a
            // required one would make the unlock fail.
            EXPECT_EQ(p->inputRequirementCount, 0u);
            EXPECT_EQ(Slot(&p->nodes[4], 0), -1) << "removed below T as well";
            EXPECT_EQ(p->clusterSlotCount, 0u);
        }
        else
        {
            ASSERT_EQ(p->inputRequirementCount, 1u);
            EXPECT_EQ(p->inputRequirements[0].rqdOrOpt, rxCLREQ_OPTIONAL);
            EXPECT_EQ(Slot(&p->nodes[4], 0), 0);
            EXPECT_EQ(Seen(p, &p->nodes[3]), std::vector<std::string>{"C5"}) << "T keeps it: one live path";
            EXPECT_EQ(Seen(p, &p->nodes[1]), std::vector<std::string>{"-"}) << "P does not pass it";
            // The value 2 is bit 1 alone: output 1 leads to Q, while bit 0 is clear because P ends
            // the cluster.
            EXPECT_EQ(p->nodes[0].slotContinueMasks[1], 2u) << "S passes it on output 1 only";
        }
        _rxPipelineDestroy(p);
    }
}

TEST_F(DependencyChase, SlotsAreSharedByClustersThatNeverMeet)
{
    // C1 lives from N0 to N1, C2 from N2 to N3: one slot. With C1 carried on to N2 they meet: two slots.
    for (bool meet : {false, true})
    {
        TestNodeDef n0{"N0", 1, {{&defs[1]}}, {{rxCLVALID_VALID}}};
        TestNodeDef n1{"N1", 1, {{&defs[1], rxCLREQ_REQUIRED}}, {{meet ? rxCLVALID_NOCHANGE : rxCLVALID_INVALID}}};
        // C1 is listed in both rounds, but in the first it is not wanted, so its life ends at N1
        // and does not overlap that of C2.
        TestNodeDef n2{"N2", 1, {{&defs[2]}, {&defs[1], meet ? rxCLREQ_REQUIRED : rxCLREQ_DONTWANT}},
                       {{rxCLVALID_VALID, rxCLVALID_INVALID}}};
        TestNodeDef n3{"N3", 0, {{&defs[2], rxCLREQ_REQUIRED}}};
        RxPipeline *p = LockedChain({&n0, &n1, &n2, &n3});
        ASSERT_EQ(RxLockedPipeUnlock(p), p);
        EXPECT_EQ(p->inputRequirementCount, 0u);
        if (meet)
        {
            ASSERT_EQ(p->clusterSlotCount, 2u);
            EXPECT_EQ(Seen(p, &p->nodes[2]), (std::vector<std::string>{"C2", "C1"}))
                << "the scope created last (C2's, at N2) gets the lowest slot";
        }
        else
        {
            // The same slot 0 shows C1 at the first node and C2 at the last.
            ASSERT_EQ(p->clusterSlotCount, 1u);
            EXPECT_EQ(Seen(p, &p->nodes[0]), std::vector<std::string>{"C1"});
            EXPECT_EQ(Seen(p, &p->nodes[3]), std::vector<std::string>{"C2"});
        }
        // The packet has one cluster per slot, not per definition: two definitions sharing a slot
        // count once.
        EXPECT_EQ(p->embeddedPacket->clusterCount, p->clusterSlotCount);
        _rxPipelineDestroy(p);
    }
}

TEST_F(DependencyChase, InputRequirementsAreOrderedByDefinitionAddress)
{
    // Declared in the order 9, 2, 6, 4 and expected as 2, 6, 9; the unwanted C4 is no requirement
    // and gets no slot.
    TestNodeDef head{"Head", 0,
                     {{&defs[9], rxCLREQ_OPTIONAL}, {&defs[2], rxCLREQ_REQUIRED}, {&defs[6], rxCLREQ_OPTIONAL},
                      {&defs[4], rxCLREQ_DONTWANT}}};
    RxPipeline *p = LockedChain({&head});
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    ASSERT_EQ(p->inputRequirementCount, 3u);
    EXPECT_EQ(p->inputRequirements[0].clusterDef, &defs[2]);
    EXPECT_EQ(p->inputRequirements[1].clusterDef, &defs[6]);
    EXPECT_EQ(p->inputRequirements[2].clusterDef, &defs[9]);
    EXPECT_EQ(p->inputRequirements[0].rqdOrOpt, rxCLREQ_REQUIRED);
    // Slot numbers need not follow the address order, so each requirement is checked through its
    // own slotIndex.
    for (RwUInt32 i = 0; i < 3; ++i)
        EXPECT_EQ(p->nodes[0].slotClusterRefs[p->inputRequirements[i].slotIndex]->clusterDef,
                  p->inputRequirements[i].clusterDef);
    EXPECT_EQ(Slot(&p->nodes[0], 3), -1);
    _rxPipelineDestroy(p);
}

TEST_F(DependencyChase, BadDeclarations)
{
    // The repeated definition is not next to its twin, so comparing neighbours alone would miss
    // it.
    TestNodeDef twice{"Twice", 0, {{&defs[0]}, {&defs[1]}, {&defs[0]}}};
    TestNodeDef nullDef{"NullDef", 0, {{&defs[0]}, {nullptr}}};
    const struct
    {
        TestNodeDef *node;
        RwInt32 error;
        RwInt32 number;
        std::string text;
    } cases[] = {
        {&twice, E_RX_DEP_DUPLICATECLUSTERDEFS, 30,
         "E_RX_DEP_DUPLICATECLUSTERDEFS : \n*** Node Twice specifies RxClusterDefinition for cluster C0 more than once "
         "in\n*** clusters of interest array. Distinct clusters within a pipeline must reference\n*** distinct "
         "RxClusterDefinitions, even if the clusters contain the same data type\n"},
        {&nullDef, E_RX_DEP_NULLCLUSTERDEF, 31,
         "E_RX_DEP_NULLCLUSTERDEF : Node NullDef specified with RxClusterDefinition pointer NULL for cluster of "
         "interest 1\n"},
    };
    for (const auto &tc : cases)
    {
        RxPipeline *p = LockedChain({tc.node});
        // Cleared for each case, so a message from the one before cannot satisfy the check.
        DebugRecorder::Get().Clear();
        LastError();
        EXPECT_EQ(RxLockedPipeUnlock(p), nullptr);
        EXPECT_EQ(LastError(), tc.error);
        // Pins the numeric value of the code as well as its name.
        EXPECT_EQ(tc.error, tc.number);
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, tc.text)) << tc.text;
        EXPECT_TRUE(p->locked);
        _rxPipelineDestroy(p);
    }
}

TEST_F(DependencyChase, ThirtyThirdSlotIsRefused)
{
    // 32 clusters made at N0 and required by N2, and one more made at N1: 33 meet at N1.
    std::vector<TestCluster> made, required;
    for (int i = 0; i < 32; ++i)
    {
        // Not wanted as input but forced present, so N0 supplies the cluster itself and asks
        // nothing of the pipeline's input.
        made.push_back({&defs[i], rxCLREQ_DONTWANT, rxCLFORCEPRESENT});
        required.push_back({&defs[i], rxCLREQ_REQUIRED});
    }
    TestNodeDef n0{"N0", 1, made, {std::vector<RxClusterValid>(32, rxCLVALID_VALID)}};
    TestNodeDef n1{"N1", 1, {{&defs[32], rxCLREQ_DONTWANT, rxCLFORCEPRESENT}}};
    TestNodeDef n2{"N2", 0, required};
    RxPipeline *p = LockedChain({&n0, &n1, &n2});
    LastError();
    EXPECT_EQ(RxLockedPipeUnlock(p), nullptr);
    // The 32 clusters passing through N1 and its own C32 are alive together and cannot share, so a
    // 33rd slot would be needed.
    EXPECT_EQ(LastError(), E_RW_RANGE);
    EXPECT_TRUE(p->locked);

    _rxPipelineDestroy(p);

    // Without the extra cluster the 32 fit.
    TestNodeDef plain{"Plain", 1};
    // The same first and last nodes with a middle node that adds nothing: exactly 32 is still
    // accepted.
    p = LockedChain({&n0, &plain, &n2});
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    EXPECT_EQ(p->clusterSlotCount, 32u);
    EXPECT_EQ(p->inputRequirementCount, 0u) << "N0 makes them all";
    _rxPipelineDestroy(p);
}

} // namespace
