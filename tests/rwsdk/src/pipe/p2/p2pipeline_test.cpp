// Pipeline definition, editing and unlock: fragments and their linking,
// deleting and replacing nodes with renumbered outputs, paths, the node
// limit, the sort orders of unlock, the graph errors, the rollback of a
// failed node initialisation, the private-data guard, locking again,
// cloning, finding, definition copies, debug-node insertion and the
// out-of-memory paths.
#include <gtest/gtest.h>

#include <cstring>

#include "p2testnodes.h"

using namespace ostelin::test;

namespace
{

// Value of an output that leads to no node. It is -1 as an unsigned number, so renumbering code
// must not treat it as an index.
constexpr RwUInt32 None = RXPIPELINENODEOUTPUTNONE;

// Holds the node definitions the tests build from. Nodes refer to them by pointer, and as members
// of the fixture they outlive the body of a test.
class Pipelines : public PipelineTest
{
  protected:
    TestNodeDef a{"A", 1}, b{"B", 1}, c{"C", 1}, d{"D", 1};
    TestNodeDef two{"Two", 2};
    // Without an output this node can only end a fragment, which makes it useful for provoking a
    // link failure.
    TestNodeDef sink{"Sink", 0};
};

TEST_F(Pipelines, FragmentLinksItsNodesThroughOutputZero)
{
    RxPipeline *p = NewLocked();
    EXPECT_EQ(RxPipelineLock(p), p) << "locking a locked pipeline returns it unchanged";
    // Set to an unlikely value so that the check below proves the index was written.
    RwUInt32 first = 99;
    // The definitions are a variable argument list, and the closing nullptr marks its end; without
    // it the call would read past the arguments.
    ASSERT_EQ(RxLockedPipeAddFragment(p, &first, &a.def, &b.def, &c.def, nullptr), p);
    EXPECT_EQ(first, 0u);
    ASSERT_EQ(p->numNodes, 3u);
    EXPECT_EQ(Outputs(&p->nodes[0]), std::vector<RwUInt32>{1});
    EXPECT_EQ(Outputs(&p->nodes[1]), std::vector<RwUInt32>{2});
    EXPECT_EQ(Outputs(&p->nodes[2]), std::vector<RwUInt32>{None});

    ASSERT_EQ(RxLockedPipeAddFragment(p, &first, &d.def, nullptr), p);
    // The index returned is that of the fragment's first node, so with three nodes already present
    // it is 3.
    EXPECT_EQ(first, 3u);
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, FragmentErrors)
{
    // A new pipeline starts out unlocked, and adding nodes to it is refused until it is locked.
    RxPipeline *p = RxPipelineCreate();
    EXPECT_EQ(RxLockedPipeAddFragment(p, nullptr, &a.def, nullptr), nullptr);
    EXPECT_EQ(LastError(), E_RX_UNLOCKEDPIPE);
    RxPipelineLock(p);

    EXPECT_EQ(RxLockedPipeAddFragment(p, nullptr, nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "No nodes specified to add!"));

    // A node other than the last without outputs cannot be linked.
    EXPECT_EQ(RxLockedPipeAddFragment(p, nullptr, &a.def, &sink.def, &b.def, nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Failed to create and link all nodes in new fragment"));
    // The first node was valid, yet it is not left behind: a fragment goes in whole or not at all.
    EXPECT_EQ(p->numNodes, 0u);

    // Definitions over their limits are not created.
    TestNodeDef wide{"Wide", RXNODEMAXOUTPUTS + 1};
    EXPECT_EQ(RxLockedPipeAddFragment(p, nullptr, &wide.def, nullptr), nullptr);
    EXPECT_EQ(LastError(), E_RX_NODETOOMANYOUTPUTS);
    EXPECT_EQ(p->numNodes, 0u);
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, SixtyFifthNodeIsRefused)
{
    // Nodes added one by one are not linked to each other, which is allowed while the pipeline is
    // locked, so only the limit of 64 comes into play.
    RxPipeline *p = NewLocked();
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(RxLockedPipeAddFragment(p, nullptr, &a.def, nullptr), p) << i;
    LastError();
    EXPECT_EQ(RxLockedPipeAddFragment(p, nullptr, &a.def, nullptr), nullptr);
    EXPECT_EQ(LastError(), E_RX_PIPELINETOOMANYNODES);
    EXPECT_EQ(p->numNodes, 64u);
    _rxPipelineDestroy(p);

    p = NewLocked();
    ASSERT_EQ(RxLockedPipeAddFragment(p, nullptr, &a.def, &a.def, nullptr), p);
    // Supplies the 63 pointers that are spelled out below, since a variable argument list cannot
    // be filled from a vector.
    std::vector<RxNodeDefinition *> many(63, &b.def);
    // 2 + 63 nodes would make 65: nothing of the fragment is added.
    EXPECT_EQ(RxLockedPipeAddFragment(p, nullptr, many[0], many[1], many[2], many[3], many[4], many[5], many[6],
                                      many[7], many[8], many[9], many[10], many[11], many[12], many[13], many[14],
                                      many[15], many[16], many[17], many[18], many[19], many[20], many[21], many[22],
                                      many[23], many[24], many[25], many[26], many[27], many[28], many[29], many[30],
                                      many[31], many[32], many[33], many[34], many[35], many[36], many[37], many[38],
                                      many[39], many[40], many[41], many[42], many[43], many[44], many[45], many[46],
                                      many[47], many[48], many[49], many[50], many[51], many[52], many[53], many[54],
                                      many[55], many[56], many[57], many[58], many[59], many[60], many[61], many[62],
                                      nullptr),
              nullptr);
    EXPECT_EQ(LastError(), E_RX_PIPELINETOOMANYNODES);
    // The two nodes from before are kept, although 62 of the new ones would still have fitted.
    EXPECT_EQ(p->numNodes, 2u);
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, DeletingRenumbersOutputs)
{
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &a.def, &b.def, &c.def, nullptr);
    // Removing B from A -> B -> C moves C down to slot 1. A is not joined to C automatically; its
    // output is cut.
    ASSERT_EQ(RxLockedPipeDeleteNode(p, &p->nodes[1]), p);
    ASSERT_EQ(p->numNodes, 2u);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Outputs(&p->nodes[0]), std::vector<RwUInt32>{None}) << "the link to the deleted node is cut";
    // Output arrays belong to slots, each with RXNODEMAXOUTPUTS entries, not to nodes. The moved
    // node must therefore point one array past that of slot 0, or two nodes would share their
    // links.
    EXPECT_EQ(p->nodes[1].outputs, reinterpret_cast<RwUInt32 *>(reinterpret_cast<RwUInt8 *>(p->nodes[0].outputs) +
                                                                 RXNODEMAXOUTPUTS * sizeof(RwUInt32)))
        << "the moved node uses its new slot's outputs";
    _rxPipelineDestroy(p);

    // 0 -> 2 through output 1 of a two-output node, output 0 unconnected; deleting node 1.
    p = NewLocked();
    // Added as three separate fragments, so that no links exist except the one made below.
    RxLockedPipeAddFragment(p, nullptr, &two.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &a.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &b.def, nullptr);
    ASSERT_EQ(RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[0], 1), &p->nodes[2]), p);
    ASSERT_EQ(RxLockedPipeDeleteNode(p, &p->nodes[1]), p);
    // B moves from slot 2 to slot 1, so the output that led to 2 now has to say 1.
    EXPECT_EQ(Outputs(&p->nodes[0]), (std::vector<RwUInt32>{None, 1})) << "unconnected stays -1; later index drops";
    // After the first deletion slot 1 holds B, so the same expression removes a different node.
    ASSERT_EQ(RxLockedPipeDeleteNode(p, &p->nodes[1]), p);
    EXPECT_EQ(Outputs(&p->nodes[0]), (std::vector<RwUInt32>{None, None}));
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, Paths)
{
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &a.def, &b.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &c.def, nullptr);
    RxNodeOutput *out = RxPipelineNodeFindOutputByIndex(&p->nodes[0], 0);
    // An output leads to one node at most. The path to B has to be deleted first, and the refusal
    // leaves the output at 1.
    EXPECT_EQ(RxLockedPipeAddPath(p, out, &p->nodes[2]), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Path already in use, use RxLockedPipeDeletePath()"));
    EXPECT_EQ(*out, 1u);

    // A node with a valid definition that is not part of the pipeline. The output used with it is
    // free, so its origin is the only reason to refuse.
    RxPipelineNode stranger{};
    stranger.nodeDef = &c.def;
    EXPECT_EQ(RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[1], 0), &stranger), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Node has been deleted from pipeline"));

    EXPECT_EQ(RxLockedPipeDeletePath(p, out, &p->nodes[2]), nullptr) << "the output leads elsewhere";
    // The target must be named correctly for the path to go; afterwards the output is free and the
    // earlier refused path to C can be made.
    EXPECT_EQ(RxLockedPipeDeletePath(p, out, &p->nodes[1]), p);
    EXPECT_EQ(*out, None);
    EXPECT_EQ(RxLockedPipeAddPath(p, out, &p->nodes[2]), p);
    EXPECT_EQ(*out, 2u);

    EXPECT_EQ(RxPipelineNodeFindOutputByName(&p->nodes[0], "Out0"), out);
    // Output names are compared with regard to case.
    EXPECT_EQ(RxPipelineNodeFindOutputByName(&p->nodes[0], "out0"), nullptr);
    // The node has one output, so index 1 is already out of range and gives null.
    EXPECT_EQ(RxPipelineNodeFindOutputByIndex(&p->nodes[0], 1), nullptr);

    EXPECT_EQ(RxLockedPipeSetEntryPoint(p, &p->nodes[2]), p);
    EXPECT_EQ(RxLockedPipeGetEntryPoint(p), &p->nodes[2]);
    // As with paths, the entry point must be a node of this pipeline.
    EXPECT_EQ(RxLockedPipeSetEntryPoint(p, &stranger), nullptr);
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, ReplacingKeepsTheFirstOutputsAndEndsLast)
{
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &a.def, &two.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &b.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &c.def, nullptr);
    // Now A leads to Two, and Two leads to B through output 0 and to C through output 1.
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[1], 0), &p->nodes[2]);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[1], 1), &p->nodes[3]);

    // The old node is removed from slot 1 and the new one appended, so B and C move down by one. D
    // has a single output and keeps just the link to B, which now is in slot 1.
    ASSERT_EQ(RxLockedPipeReplaceNode(p, &p->nodes[1], &d.def), p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(Outputs(&p->nodes[3]), std::vector<RwUInt32>{1}) << "only the first output is kept";
    EXPECT_EQ(Outputs(&p->nodes[0]), std::vector<RwUInt32>{3}) << "inputs lead to the replacement";

    // Replacing the entry node keeps the entry on the replacement.
    ASSERT_EQ(RxLockedPipeReplaceNode(p, &p->nodes[0], &a.def), p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"B", "C", "D", "A"}));
    // The entry follows the replaced node to the end of the array, where it is number 3 and no
    // longer 0.
    EXPECT_EQ(RxLockedPipeGetEntryPoint(p), &p->nodes[3]);
    EXPECT_EQ(RxLockedPipeUnlock(p), nullptr) << "C has no input";
    // D could not take over the second link, so C hangs loose. Deleting it leaves one connected
    // graph, which unlock sorts from the entry onwards.
    RxLockedPipeDeleteNode(p, &p->nodes[1]);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"A", "D", "B"}));
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, UnlockSortsEveryNodeAfterItsInputs)
{
    // A, B, C added; A -> C -> B; entry A.
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &a.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &b.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &c.def, nullptr);
    // The links run against the order of creation, so the sort has to move nodes and renumber the
    // outputs with them.
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[0], 0), &p->nodes[2]);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[2], 0), &p->nodes[1]);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    EXPECT_FALSE(p->locked);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(Outputs(&p->nodes[0]), std::vector<RwUInt32>{1});
    EXPECT_EQ(Outputs(&p->nodes[1]), std::vector<RwUInt32>{2});
    EXPECT_EQ(p->entryPoint, 0u);
    // The sorting data is needed only during the unlock and must not remain in the nodes.
    for (RwUInt32 i = 0; i < p->numNodes; ++i)
        EXPECT_EQ(p->nodes[i].topSortData, nullptr);
    _rxPipelineDestroy(p);

    // Diamond 0 -> 1 (output 0), 0 -> 2 (output 1), 1 -> 3, 2 -> 3 keeps its order.
    p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &two.def, &a.def, &d.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &b.def, nullptr);
    // The fragment has already joined A to D. That path must go first, as A's only output is to
    // lead to B.
    RxLockedPipeDeletePath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[1], 0), &p->nodes[2]);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[1], 0), &p->nodes[3]);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[0], 1), &p->nodes[3]);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[3], 0), &p->nodes[2]);
    // Now 0 -> 1, 0 -> 3, 1 -> 3, 3 -> 2: node 3 ("B") must wait for both inputs.
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"Two", "A", "B", "D"}));
    // B moves from slot 3 to slot 2, so output 1 of the first node changes from 3 to 2, while
    // output 0 still leads to slot 1.
    EXPECT_EQ(Outputs(&p->nodes[0]), (std::vector<RwUInt32>{1, 2}));
    _rxPipelineDestroy(p);

    // The diamond 0 -> 1 (output 0), 0 -> 2 (output 1), 1 -> 3, 2 -> 3.
    p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &two.def, &a.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &b.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &c.def, nullptr);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[0], 1), &p->nodes[2]);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[1], 0), &p->nodes[3]);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[2], 0), &p->nodes[3]);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    // These nodes are already in a valid order, and the sort leaves them there. A and B do not
    // depend on each other and keep their order of creation.
    EXPECT_EQ(Names(p), (std::vector<std::string>{"Two", "A", "B", "C"})) << "the diamond 0, 1, 2, 3";
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, GraphErrorsLeaveThePipelineLockedAndEditable)
{
    // Each row spoils one rule: the entry must have no input, all nodes must hang together, no
    // path may lead back, and the entry must be an existing node. "two graphs" adds no path at
    // all, so the three nodes stand alone.
    const struct
    {
        const char *name;
        std::vector<std::pair<RwUInt32, RwUInt32>> extraPaths;  // from node, to node (output 0 of a fresh node)
        RwUInt32 entry;
        RwInt32 error;
    } cases[] = {
        {"entry with an input", {{0, 1}, {1, 2}}, 1, E_RX_INVALIDENTRYPOINT},
        {"two graphs", {}, 0, E_RX_FRAGMENTEDPIPELINE},
        {"cycle", {{0, 1}, {1, 2}, {2, 1}}, 0, E_RX_CYCLICPIPELINE},
        {"entry out of range", {{0, 1}, {1, 2}}, 7, E_RX_INVALIDENTRYPOINT},
    };
    for (const auto &tc : cases)
    {
        RxPipeline *p = NewLocked();
        for (int i = 0; i < 3; ++i)
            RxLockedPipeAddFragment(p, nullptr, &a.def, nullptr);
        for (const auto &[from, to] : tc.extraPaths)
            RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[from], 0), &p->nodes[to]);
        // Written directly, because the setter takes a node pointer and could not express the
        // index 7.
        p->entryPoint = tc.entry;
        LastError();
        EXPECT_EQ(RxLockedPipeUnlock(p), nullptr) << tc.name;
        EXPECT_EQ(LastError(), tc.error) << tc.name;
        EXPECT_TRUE(p->locked) << tc.name;

        // Still editable: make it 0 -> 1 -> 2 and unlock.
        for (RwUInt32 i = 0; i < 3; ++i)
            p->nodes[i].outputs[0] = i < 2 ? i + 1 : None;
        RxLockedPipeSetEntryPoint(p, &p->nodes[0]);
        // That the repaired chain unlocks shows the failed attempt left nothing behind to disturb
        // the next one.
        EXPECT_EQ(RxLockedPipeUnlock(p), p) << tc.name;
        _rxPipelineDestroy(p);
    }

    RxPipeline *empty = NewLocked();
    // A pipeline without nodes has no graph to check, so its unlock succeeds. The second one fails
    // because it is no longer locked.
    EXPECT_EQ(RxLockedPipeUnlock(empty), empty);
    EXPECT_FALSE(empty->locked);
    EXPECT_EQ(RxLockedPipeUnlock(empty), nullptr);
    EXPECT_EQ(LastError(), E_RX_UNLOCKEDPIPE);
    _rxPipelineDestroy(empty);
}

// Counts of the callbacks of one definition.
struct Calls
{
    int defInit = 0, defTerm = 0, nodeInit = 0, nodeTerm = 0, config = 0;
    // Counts from 0, so 1 means the second call. With -1 no call fails, as the number of calls
    // does not go below zero.
    int failNodeInitAt = -1;  // nodeInit call number that fails
    bool failConfig = false;
};
// The callbacks are plain functions and share their counts through this global. Each test must
// reset it before it starts counting.
Calls gCalls;

RwBool CountDefInit(RxNodeDefinition *) { return ++gCalls.defInit, TRUE; }
void CountDefTerm(RxNodeDefinition *) { ++gCalls.defTerm; }
RwBool CountNodeInit(RxPipelineNode *node)
{
    // Compared before the counter goes up, which is what makes the numbering start at 0.
    const bool fail = gCalls.nodeInit == gCalls.failNodeInitAt;
    ++gCalls.nodeInit;
    // Leaves a mark of four bytes that CountNodeTerm looks for, so a definition using this
    // callback needs either no private data or at least 4 bytes.
    if (node->privateData != nullptr)
        std::memcpy(node->privateData, "live", 4);
    return fail ? FALSE : TRUE;
}
// Counts the call and checks that the private data is still intact, which catches a pipeline that
// overwrites its block before terminating the nodes.
void CountNodeTerm(RxPipelineNode *node)
{
    ++gCalls.nodeTerm;
    // The private data must still be what the initialisation wrote.
    if (node->nodeDef->privateDataSize > 0)
    {
        ASSERT_NE(node->privateData, nullptr);
        EXPECT_EQ(std::memcmp(node->privateData, "live", 4), 0);
    }
}
// The call is counted even when it is told to fail.
RwBool CountConfig(RxPipelineNode *, RxPipeline *) { return ++gCalls.config, gCalls.failConfig ? FALSE : TRUE; }

TEST_F(Pipelines, FailedInitialisationRollsBack)
{
    // One definition is used for all three nodes, so the node callbacks count per node while the
    // definition's own counts must balance at the end.
    TestNodeDef counted{"Counted", 1, {}, {}, rxCLVALID_NOCHANGE, 8};
    counted.def.defInitFn = CountDefInit;
    counted.def.defTermFn = CountDefTerm;
    counted.def.nodeInitFn = CountNodeInit;
    counted.def.nodeTermFn = CountNodeTerm;
    counted.def.nodeConfigFn = CountConfig;

    // The last column is the number of nodes initialised before the failure. Failing at call 1
    // leaves one to terminate, failing at call 0 none, and a failing configuration comes after all
    // three were initialised.
    const struct
    {
        int failNodeInitAt;
        bool failConfig;
        int nodeTerms;
    } cases[] = {{1, false, 1}, {0, false, 0}, {-1, true, 3}};
    for (const auto &tc : cases)
    {
        gCalls = {};
        gCalls.failNodeInitAt = tc.failNodeInitAt;
        gCalls.failConfig = tc.failConfig;
        RxPipeline *p = NewLocked();
        RxLockedPipeAddFragment(p, nullptr, &counted.def, &counted.def, &counted.def, nullptr);
        EXPECT_EQ(RxLockedPipeUnlock(p), nullptr);
        EXPECT_TRUE(p->locked);
        EXPECT_EQ(counted.def.InputPipesCnt, 0) << "counts as before the unlock";
        EXPECT_EQ(gCalls.nodeTerm, tc.nodeTerms) << "initialised nodes are terminated";
        EXPECT_EQ(gCalls.defInit, gCalls.defTerm);
        // The layout is editable again: it unlocks once nothing fails.
        gCalls.failNodeInitAt = -1;
        gCalls.failConfig = false;
        EXPECT_EQ(RxLockedPipeUnlock(p), p);
        // The count goes up once for each node, not once for each pipeline, so three nodes of one
        // definition give 3.
        EXPECT_EQ(counted.def.InputPipesCnt, 3);
        // Destroying gives back what the successful unlock took: the pipe count returns to 0, and
        // each initialisation of the definition has its termination.
        _rxPipelineDestroy(p);
        EXPECT_EQ(counted.def.InputPipesCnt, 0);
        EXPECT_EQ(gCalls.defInit, gCalls.defTerm);
    }
}

TEST_F(Pipelines, LockingTerminatesNodesBeforeTheirDataIsOverwritten)
{
    // Four bytes of private data are just enough for the mark that CountNodeInit writes.
    TestNodeDef counted{"Counted", 1, {}, {}, rxCLVALID_NOCHANGE, 4};
    counted.def.nodeInitFn = CountNodeInit;
    counted.def.nodeTermFn = CountNodeTerm;
    gCalls = {};
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &counted.def, &counted.def, &counted.def, nullptr);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    for (int round = 0; round < 3; ++round)
    {
        // Locking turns the compiled block back into an editable one. The nodes must be terminated
        // before that, while their data is still there; CountNodeTerm checks the mark each time.
        ASSERT_EQ(RxPipelineLock(p), p);
        // Three nodes are terminated in each round, which gives 3, 6 and 9.
        EXPECT_EQ(gCalls.nodeTerm, 3 * (round + 1));
        // An editable pipeline has no private data; the next unlock lays it out and initialises it
        // again.
        EXPECT_EQ(p->nodes[2].privateData, nullptr);
        ASSERT_EQ(RxLockedPipeUnlock(p), p);
    }
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, BlockEndsAfterThePersistentDataAndGuardsPrivateData)
{
    // Six bytes are not a multiple of four, so the test also covers the padding: the guard starts
    // at byte 8, not 6.
    TestNodeDef priv{"Private", 0, {}, {}, rxCLVALID_NOCHANGE, 6};
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &priv.def, nullptr);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    const auto *blockEnd = static_cast<RwUInt8 *>(p->superBlock) + p->superBlockSize;
    auto *guard = static_cast<RwUInt8 *>(p->nodes[0].privateData) + 8;
    RwUInt32 magic;
    std::memcpy(&magic, guard, 4);
    EXPECT_EQ(magic, 0x4D534D53u);
    // The same four bytes as the number above, read as text. The lowest byte 0x53 is S and comes
    // first in memory, which ties both checks to a little-endian machine.
    EXPECT_EQ(std::memcmp(guard, "SMSM", 4), 0);
    // The guard takes 8 bytes after the 8 of padded data, and the block ends right there.
    EXPECT_EQ(blockEnd, guard + 8) << "the private data and its guard are the last allocation";

    DebugRecorder::Get().Clear();
    _rwPipelineCheckForTramplingOfNodePrivateSpace(p);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    // Changing a single byte of the guard must be enough to raise the assertion.
    guard[0] = 0;
    _rwPipelineCheckForTramplingOfNodePrivateSpace(p);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!tramplingOfNodePrivateSpace"));
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, CloneCopiesNodesInitDataAndPluginWords)
{
    // Never locked and without nodes, so it has no block to copy. The clone must cope with that
    // and still carry over the plugin word.
    RxPipeline *empty = RxPipelineCreate();
    empty->pluginId = 7;
    RxPipeline *emptyClone = RxPipelineClone(empty);
    ASSERT_NE(emptyClone, nullptr);
    EXPECT_FALSE(emptyClone->locked);
    EXPECT_EQ(emptyClone->superBlock, nullptr);
    EXPECT_EQ(emptyClone->pluginId, 7u);
    _rxPipelineDestroy(emptyClone);
    _rxPipelineDestroy(empty);

    RxPipeline *p = NewLocked();
    p->pluginId = 2;
    p->pluginValue = 0xABCD;
    RxLockedPipeAddFragment(p, nullptr, &a.def, &b.def, nullptr);
    // Init data belongs to a node and is created while the pipeline is locked. The pattern shows
    // later whether all 16 bytes reached the clone.
    auto *init = static_cast<RwUInt8 *>(RxPipelineNodeCreateInitData(&p->nodes[1], 16));
    ASSERT_NE(init, nullptr);
    std::memset(init, 0x42, 16);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);

    RxPipeline *clone = RxPipelineClone(p);
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->locked);
    EXPECT_EQ(clone->pluginId, 2u);
    EXPECT_EQ(clone->pluginValue, 0xABCDu);
    EXPECT_EQ(Names(clone), Names(p));
    EXPECT_EQ(clone->nodes[0].nodeDef, &a.def);
    auto *cloneInit = static_cast<RwUInt8 *>(RxPipelineNodeGetInitData(&clone->nodes[1]));
    ASSERT_NE(cloneInit, nullptr);
    // The clone has a block of its own, so either pipeline can be destroyed without taking the
    // other's data away.
    EXPECT_NE(cloneInit, init);
    EXPECT_EQ(cloneInit[15], 0x42);
    // Original and clone hold one node of this definition each, and both are counted.
    EXPECT_EQ(a.def.InputPipesCnt, 2);
    EXPECT_NE(RxPipelineExecute(clone, nullptr, TRUE), nullptr);
    EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"A"}));
    _rxPipelineDestroy(clone);
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, FindingNodes)
{
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &a.def, &b.def, &a.def, nullptr);
    // Set beforehand so that the checks show the index is written both when a node is found and
    // when it is not.
    RwInt32 index = 99;
    EXPECT_EQ(RxPipelineFindNodeByName(p, "A", nullptr, &index), &p->nodes[0]);
    EXPECT_EQ(index, 0);
    // The search starts behind the given node, so passing the last hit finds the next one, here
    // slot 2.
    EXPECT_EQ(RxPipelineFindNodeByName(p, "A", &p->nodes[0], &index), &p->nodes[2]);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(RxPipelineFindNodeByName(p, "A", &p->nodes[2], &index), nullptr);
    // A failed search writes -1 instead of leaving the old index in place.
    EXPECT_EQ(index, -1);
    // Names are compared with regard to case, and the index pointer may be null.
    EXPECT_EQ(RxPipelineFindNodeByName(p, "a", nullptr, nullptr), nullptr);
    EXPECT_EQ(RxPipelineFindNodeByIndex(p, 1), &p->nodes[1]);
    // With three nodes, 3 is the first index out of range.
    EXPECT_EQ(RxPipelineFindNodeByIndex(p, 3), nullptr);
    EXPECT_EQ(RxPipelineNodeFindInput(&p->nodes[1]), &p->nodes[1]);
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, DefinitionCopies)
{
    RxClusterDefinition x{"X", 4, 0, nullptr}, y{"Y", 4, 0, nullptr}, z{"Z", 4, 0, nullptr};
    // Lists X as required. X is valid at the first output and invalid at the second, so the copy
    // made below can be checked for each output.
    TestNodeDef withX{"WithX", 2, {{&x, rxCLREQ_REQUIRED}}, {{rxCLVALID_VALID}, {rxCLVALID_INVALID}},
                      rxCLVALID_INVALID};
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &withX.def, nullptr);
    RxPipelineNode *node = &p->nodes[0];

    EXPECT_EQ(RxPipelineNodeRequestCluster(p, node, &x), nullptr) << "already listed";
    EXPECT_EQ(node->nodeDef, &withX.def);
    // Definitions can be shared between nodes, so adding a cluster gives this node a copy of its
    // own and leaves withX as it was.
    ASSERT_EQ(RxPipelineNodeRequestCluster(p, node, &y), p);
    const RxNodeDefinition *copy = node->nodeDef;
    ASSERT_NE(copy, &withX.def);
    EXPECT_TRUE(copy->ownedCopy);
    EXPECT_STREQ(copy->name, "WithX");
    // The name is copied as well, so the copy does not lean on the original's string.
    EXPECT_NE(copy->name, withX.def.name);
    ASSERT_EQ(copy->io.numClustersOfInterest, 2u);
    EXPECT_EQ(copy->io.clusterRefs[1].clusterDef, &y);
    EXPECT_EQ(copy->io.clusterRequirements[0], rxCLREQ_REQUIRED);
    // A requested cluster is optional by default, while the requirement of X is carried over.
    EXPECT_EQ(copy->io.clusterRequirements[1], rxCLREQ_OPTIONAL);
    EXPECT_STREQ(copy->io.outputSpecs[1].name, "Out1");
    EXPECT_EQ(copy->io.outputSpecs[0].clusterValidity[0], rxCLVALID_VALID);
    EXPECT_EQ(copy->io.outputSpecs[0].clusterValidity[1], rxCLVALID_INVALID) << "the other clusters' validity";

    ASSERT_EQ(RxPipelineNodeReplaceCluster(p, node, &y, &z), p);
    // Z takes the place of Y at index 1. The definition is read through the node again, since the
    // earlier pointer may no longer be the current one.
    EXPECT_EQ(node->nodeDef->io.clusterRefs[1].clusterDef, &z);
    EXPECT_EQ(RxPipelineNodeReplaceCluster(p, node, &y, &z), nullptr) << "y is gone";

    DebugRecorder::Get().Clear();
    EXPECT_EQ(RxPipelineNodeCloneDefinition(node, &x), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!clusteralreadypresent"));

    // Out of memory: the node keeps its definition.
    const RxNodeDefinition *before = node->nodeDef;
    // Makes the next allocation fail. The node must then go on using its present definition and
    // not a half-built copy.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RxPipelineNodeCloneDefinition(node, nullptr), nullptr);
    EXPECT_EQ(node->nodeDef, before);
    EXPECT_EQ(LastError(), E_RW_NOMEM);

    // Owned copies are freed with the node (the tear-down checks for leaks).
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    EXPECT_EQ(p->inputRequirementCount, 2u) << "X required and Z optional enter the pipeline";
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, InitData)
{
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &a.def, nullptr);
    void *first = RxPipelineNodeCreateInitData(&p->nodes[0], 8);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p->nodes[0].initDataSize, 8u);
    TestMemory::Get().FailAllocation(1);
    // Creating init data a second time gives up the first block, so when the allocation fails the
    // node has none, and its size must be 0 to match.
    EXPECT_EQ(RxPipelineNodeCreateInitData(&p->nodes[0], 8), nullptr);
    EXPECT_EQ(RxPipelineNodeGetInitData(&p->nodes[0]), nullptr);
    EXPECT_EQ(p->nodes[0].initDataSize, 0u);
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, OutOfMemory)
{
    // The pipeline record, then the locked block.
    TestMemory::Get().FailFrom(1);
    RxPipeline *none = RxPipelineCreate();
    TestMemory::Get().FailFrom(0);
    if (none == nullptr)
        EXPECT_EQ(LastError(), E_RW_NOMEM);
    else
        _rxPipelineDestroy(none);  // the free list had an entry ready

    RxPipeline *p = RxPipelineCreate();
    TestMemory::Get().FailAllocation(1);
    // The first lock allocates the block to edit in. When this fails the pipeline has to stay
    // unlocked and without a block.
    EXPECT_EQ(RxPipelineLock(p), nullptr);
    EXPECT_FALSE(p->locked);
    EXPECT_EQ(p->superBlock, nullptr);

    // The unlock's enlargement (private data larger than the locked block): still locked and editable.
    TestNodeDef big{"Big", 0, {}, {}, rxCLVALID_NOCHANGE, 20000};
    // The failure above struck one allocation only, so the same pipeline can be locked now.
    ASSERT_EQ(RxPipelineLock(p), p);
    RxLockedPipeAddFragment(p, nullptr, &a.def, &big.def, nullptr);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RxLockedPipeUnlock(p), nullptr);
    EXPECT_EQ(LastError(), E_RW_NOMEM);
    EXPECT_TRUE(p->locked);
    // The link from A to Big is still there, so the failure did not damage the graph and the next
    // unlock succeeds without repairs.
    EXPECT_EQ(Outputs(&p->nodes[0]), std::vector<RwUInt32>{1});
    EXPECT_EQ(RxLockedPipeUnlock(p), p);
    _rxPipelineDestroy(p);

    // Locking a compiled pipeline again needs a larger block: refused, it stays a working pipeline.
    p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &a.def, &b.def, nullptr);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RxPipelineLock(p), nullptr);
    EXPECT_FALSE(p->locked);
    // Running it proves that the compiled block was not touched by the refused lock.
    EXPECT_NE(RxPipelineExecute(p, nullptr, TRUE), nullptr);
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, InsertingADebugNode)
{
    TestNodeDef debug{"Debug", 1};
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &a.def, &b.def, nullptr);
    // The debug node is inserted into an unlocked, compiled pipeline, which is again ready to run
    // afterwards.
    ASSERT_EQ(RxLockedPipeUnlock(p), p);

    // The pointers are taken once for all rows. They remain usable because a refused insertion
    // leaves the nodes where they are.
    const struct
    {
        RxPipelineNode *before;
        RxPipelineNode *after;
        const char *message;
    } refusals[] = {
        {nullptr, nullptr, "both before and after node pointers NULL"},
        {nullptr, &p->nodes[1], "before node NULL, but after node not the start of the pipeline"},
        {&p->nodes[1], &p->nodes[0], "after node not an output of before node"},
        {&p->nodes[0], nullptr, "after node NULL, but before node not a terminal node"},
    };
    for (const auto &r : refusals)
    {
        // Cleared for each row, so that a message from an earlier refusal cannot satisfy the
        // check.
        DebugRecorder::Get().Clear();
        EXPECT_EQ(RxPipelineInsertDebugNode(p, r.before, r.after, &debug.def), nullptr);
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, r.message)) << r.message;
    }
    EXPECT_EQ(RxPipelineInsertDebugNode(p, &p->nodes[0], &p->nodes[1], nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "debug node definition pointer NULL"));

    // The path from A to B is opened and led through the debug node, which needs an output for
    // this.
    ASSERT_EQ(RxPipelineInsertDebugNode(p, &p->nodes[0], &p->nodes[1], &debug.def), p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"A", "Debug", "B"}));
    EXPECT_NE(RxPipelineExecute(p, nullptr, TRUE), nullptr);

    // Before the first node: the debug node becomes the entry point.
    ASSERT_EQ(RxPipelineInsertDebugNode(p, nullptr, &p->nodes[0], &debug.def), p);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"Debug", "A", "Debug", "B"}));
    _rxPipelineDestroy(p);
}

TEST_F(Pipelines, ModuleLifeCycle)
{
    // SetUp has already opened the module, and a second opening must be refused instead of
    // replacing its state.
    EXPECT_FALSE(_rxPipelineOpen()) << "already open";
    EXPECT_NE(RxHeapGetGlobalHeap(), nullptr);
    // The same limit that the node tests above run into.
    EXPECT_EQ(RXPIPELINEGLOBAL(maxNodesPerPipe), 64u);
    EXPECT_EQ(RxPipelineNodeSendConfigMsg(nullptr, 1, 2, nullptr), -1);

    EngineShutdownForTest();
    // Initialised but not started: in this state creating a pipeline must fail with a message.
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    EXPECT_EQ(RxPipelineCreate(), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGMESSAGE, "You cannot create pipelines until after Vellum Graphics has been started with RwEngineStart"));
    EngineShutdownForTest();
    // Brings the engine back to the state in which SetUp left it, for the tear-down.
    ASSERT_TRUE(EngineStartForTest(kFreeListMode));
}

} // namespace
