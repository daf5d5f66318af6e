// Pipeline execution, packets and clusters: traces of recording node bodies
// show the packet's states from node to node, dispatch to unconnected outputs,
// failing bodies, cluster data travelling and being freed where it stops,
// external data and copy on write, and clusters moved between pipelines.
#include <gtest/gtest.h>

#include <cstring>

#include "p2testnodes.h"

using namespace ostelin::test;

namespace
{

// The third value is the default attributes, read back as 0x11 by a body further down. The
// pipeline refers to a definition by address (inputRequirements[0].clusterDef is compared with
// &gX), so nodes that mean the same cluster must share one object.
RxClusterDefinition gX{"X", 4, 0x11, nullptr};
RxClusterDefinition gY{"Y", 4, 0x22, nullptr};

// The trace keeps growing across executions until a test clears it.
// ClusterDataTravelsAndIsFreedWhereItStops depends on that to compare two runs at once.
void Note(const std::string &s) { TestNodeDef::Trace().push_back(s); }

// The traces below show 0 before a packet exists, 2 while a body holds one, 3 between dispatch and
// fetch, and 1 once the packet is gone.
std::string State(const RxPipeline *p) { return std::to_string(p->embeddedPacketState); }

// Bytes free in the global heap's chain (all of it when nothing is allocated).
bool GlobalHeapEmpty()
{
    const RxHeap *heap = RxHeapGetGlobalHeap();
    // A zero size marks the sentinels at both ends of a super-block. They have no free entry
    // either, so without the size test they would count as allocated blocks.
    for (const rxHeapBlockHeader *h = heap->headBlock; h != nullptr; h = h->next)
        if (h->size != 0 && h->freeEntry == nullptr)
            return false;
    return true;
}

// Builds pipelines that are ready to execute. Node bodies are found by node name in Behaviours()
// at execution time, so a test may set or replace a body after its pipeline was built and
// unlocked.
class Execution : public PipelineTest
{
  protected:
    // A chain of nodes, unlocked.
    static RxPipeline *Chain(std::vector<TestNodeDef *> defs)
    {
        RxPipeline *p = LockedChain(defs);
        // A locked pipeline refuses to execute, hence the unlock. EXPECT is used because the
        // ASSERT macros return without a value and do not compile in a function that returns a
        // pointer.
        EXPECT_EQ(RxLockedPipeUnlock(p), p);
        return p;
    }
};

TEST_F(Execution, PacketStatesFromNodeToNode)
{
    // The number after the name is the node's output count; the last node of the chain has none.
    TestNodeDef src{"Src", 1}, mid{"Mid", 1}, dst{"Dst", 0};
    RxPipeline *p = Chain({&src, &mid, &dst});
    // The bodies capture this test's locals by reference, so they may run only while the test
    // function is active.
    auto &b = TestNodeDef::Behaviours();
    b["Src"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *params) {
        Note("Src " + State(p) + " data=" + static_cast<const char *>(params->data));
        RxPacket *pk = RxPacketCreate(self);
        Note("created " + State(p));
        // Dispatch runs the rest of the chain before it returns, which is why "back" is the last
        // trace entry and not the third.
        RxPacketDispatch(pk, 0, self);
        Note("back " + State(p));
        return TRUE;
    };
    b["Mid"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        Note("Mid " + State(p));
        // Fetching takes the state from 3 back to 2, and the packet can then be dispatched again.
        RxPacket *pk = RxPacketFetch(self);
        Note("fetched " + State(p));
        RxPacketDispatch(pk, 0, self);
        return TRUE;
    };
    b["Dst"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *params) {
        Note("Dst " + State(p));
        RxPacketFetch(self);
        Note("fetched " + State(p) + (params->heap == RxHeapGetGlobalHeap() ? " heap" : " no heap"));
        return TRUE;
    };

    // An array and not a literal, because the data argument is a non-const void pointer. Src reads
    // it back through params->data.
    char data[] = "D";
    // The second run shows that the state starts from 0 again although the first run left it at 1.
    for (int run = 0; run < 2; ++run)
    {
        TestNodeDef::Trace().clear();
        EXPECT_EQ(RxPipelineExecute(p, data, TRUE), p);
        EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"Src 0 data=D", "created 2", "Mid 3", "fetched 2",
                                                                  "Dst 3", "fetched 2 heap", "back 1"}));
    }
    _rxPipelineDestroy(p);
}

TEST_F(Execution, UnconnectedOutputsAndFailingBodies)
{
    // The chain connects output 0 of Src to Mid and leaves output 1 unconnected.
    TestNodeDef src{"Src", 2}, mid{"Mid", 0};
    RxPipeline *p = Chain({&src, &mid});
    auto &b = TestNodeDef::Behaviours();
    // Captured by reference, so the second execution changes course without new bodies.
    RwUInt32 output = 1;
    RwBool midResult = TRUE;
    b["Src"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacketDispatch(RxPacketCreate(self), output, self);
        Note("after first " + State(p));
        // A second packet can be created in the same body because the first dispatch has already
        // left the state at 1.
        RxPacketDispatch(RxPacketCreate(self), 0, self);
        Note("after second " + State(p));
        return TRUE;
    };
    // Mid never fetches its packet, yet the state is 1 after the dispatch: an unfetched packet is
    // destroyed as well.
    b["Mid"] = [&](RxPipelineNode *, const RxPipelineNodeParam *) {
        Note("Mid");
        return midResult;
    };

    EXPECT_EQ(RxPipelineExecute(p, nullptr, TRUE), p);
    EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"after first 1", "Mid", "after second 1"}))
        << "an unconnected output runs nothing and destroys the packet";

    TestNodeDef::Trace().clear();
    // Now the first dispatch reaches Mid, which fails. Src still runs to its end and returns TRUE,
    // but its second dispatch no longer calls Mid, and the whole execution returns null.
    output = 0;
    midResult = FALSE;
    EXPECT_EQ(RxPipelineExecute(p, nullptr, TRUE), nullptr);
    EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"Mid", "after first 1", "after second 1"}))
        << "after a failure no further body runs";
    _rxPipelineDestroy(p);
}

TEST_F(Execution, ExecutionRefusals)
{
    TestNodeDef src{"Src", 0};
    RxPipeline *p = Chain({&src});
    TestNodeDef::Behaviours()["Src"] = [&](RxPipelineNode *, const RxPipelineNodeParam *) {
        // The pipeline is already executing here, so the inner call is refused. The outer call
        // still succeeds, so the refusal does not spoil the execution in progress.
        Note(RxPipelineExecute(p, nullptr, FALSE) == nullptr ? "nested refused" : "nested ran");
        return TRUE;
    };
    EXPECT_EQ(RxPipelineExecute(p, nullptr, FALSE), p);
    EXPECT_EQ(TestNodeDef::Trace(), std::vector<std::string>{"nested refused"});

    // Cleared so that the count of one below covers just the assertion raised by RxPacketCreate.
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RxPacketCreate(&p->nodes[0]), nullptr) << "no execution in progress";
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 1u);

    RxPipelineLock(p);
    // The result is dropped: an error left by the refusals above must not be mistaken for the one
    // checked next.
    LastError();
    EXPECT_EQ(RxPipelineExecute(p, nullptr, FALSE), nullptr);
    EXPECT_EQ(LastError(), E_RX_LOCKEDPIPE);
    _rxPipelineDestroy(p);

    // This pipeline was never locked, so the error comes from its having no nodes.
    RxPipeline *empty = RxPipelineCreate();
    EXPECT_EQ(RxPipelineExecute(empty, nullptr, FALSE), nullptr);
    EXPECT_EQ(LastError(), E_RX_EMPTYPIPELINE);
    _rxPipelineDestroy(empty);
}

TEST_F(Execution, ClusterDataTravelsAndIsFreedWhereItStops)
{
    // Src makes X valid on output 0 (to Dst) and stops it on output 1 (to Other).
    TestNodeDef src{"Src", 2, {{&gX}}, {{rxCLVALID_VALID}, {rxCLVALID_INVALID}}};
    // Dst requires X, which gives X a reason to continue past Src on output 0. Other lists no
    // clusters at all.
    TestNodeDef dst{"Dst", 0, {{&gX, rxCLREQ_REQUIRED}}};
    TestNodeDef other{"Other", 0};
    RxPipeline *p = NewLocked();
    // Fragments are appended in order and their definition lists end with a null pointer. That
    // makes Src node 0, Dst node 1 and Other node 2, the indices used for the extra path.
    RxLockedPipeAddFragment(p, nullptr, &src.def, &dst.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &other.def, nullptr);
    // A separate fragment is not joined to the earlier one, so output 1 has to be connected by
    // hand while the pipeline is still locked.
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[0], 1), &p->nodes[2]);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);
    ASSERT_EQ(p->clusterSlotCount, 1u);
    // Bit n of a mask stands for output n: 1 means output 0 alone, and 3 would mean both outputs.
    EXPECT_EQ(p->nodes[0].slotContinueMasks[0], 1u) << "every cluster continues on output 0 only";
    EXPECT_EQ(p->nodes[0].slotContinueMasks[1], 1u) << "X continues on output 0 only";

    auto &b = TestNodeDef::Behaviours();
    RwUInt32 output = 0;
    b["Src"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacket *pk = RxPacketCreate(self);
        // The index counts within the node's own cluster list, so 0 is X here.
        RxCluster *cl = RxClusterLockWrite(pk, 0);
        EXPECT_NE(cl, nullptr);
        EXPECT_EQ(RxClusterGetAttributes(cl), 0x11u) << "the definition's default attributes";
        EXPECT_EQ(RxClusterInitializeData(cl, 4, 4), cl);
        for (RwUInt32 i = 0; i < 4; ++i)
            static_cast<RwUInt32 *>(cl->data)[i] = 10 + i;
        // The body sets usedCount itself, and Dst reads exactly that many elements. The resize
        // that follows lowers it from 4 to 3, so the last value, 13, never reaches Dst.
        cl->usedCount = 4;
        EXPECT_EQ(RxClusterResizeData(cl, 3), cl);
        EXPECT_EQ(cl->usedCount, 3u) << "resizing below usedCount lowers it";
        RxPacketDispatch(pk, output, self);
        return TRUE;
    };
    b["Dst"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacket *pk = RxPacketFetch(self);
        RxCluster *cl = RxClusterLockRead(pk, 0);
        std::string s = "Dst";
        // With a null cluster the loop is skipped and the trace shows a bare "Dst", so a missing X
        // fails the comparison instead of crashing.
        for (RwUInt32 i = 0; cl != nullptr && i < cl->usedCount; ++i)
            s += " " + std::to_string(static_cast<RwUInt32 *>(cl->data)[i]);
        Note(s);
        return TRUE;
    };
    b["Other"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacket *pk = RxPacketFetch(self);
        // Other has no cluster list to index, so it looks at the packet's slot directly; slot 0 is
        // X because the pipeline has a single slot.
        Note(RxPacketGetCluster(pk, 0)->data == nullptr ? "Other: X freed" : "Other: X kept");
        return TRUE;
    };

    EXPECT_EQ(RxPipelineExecute(p, nullptr, TRUE), p);
    // The second run sends the packet to Other. The trace is not cleared, so the expected list
    // holds one entry from each run.
    output = 1;
    EXPECT_EQ(RxPipelineExecute(p, nullptr, FALSE), p);
    EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"Dst 10 11 12", "Other: X freed"}));
    EXPECT_TRUE(GlobalHeapEmpty()) << "destroying the packet frees the cluster data";
    _rxPipelineDestroy(p);
}

TEST_F(Execution, ExternalDataIsCopiedOnWriteAndNeverFreed)
{
    // Y is listed, but no node requires it or makes it valid, so it gets no slot and locking index
    // 1 returns null.
    TestNodeDef src{"Src", 1, {{&gX}, {&gY}}, {{rxCLVALID_VALID, rxCLVALID_NOCHANGE}}};
    TestNodeDef dst{"Dst", 0, {{&gX, rxCLREQ_REQUIRED}}};
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &src.def, &dst.def, nullptr);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);

    RwUInt32 external[3] = {7, 8, 9};
    auto &b = TestNodeDef::Behaviours();
    b["Src"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacket *pk = RxPacketCreate(self);
        Note(RxClusterLockRead(pk, 1) == nullptr ? "Y has no slot" : "Y has a slot");
        RxCluster *cl = RxClusterLockWrite(pk, 0);
        // The arguments after the data are the stride and the element count: three elements of 4
        // bytes.
        RxClusterSetExternalData(cl, external, 4, 3);
        RxPacketDispatch(pk, 0, self);
        return TRUE;
    };
    b["Dst"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacket *pk = RxPacketFetch(self);
        // Locking for writing is what triggers the copy: the external data lacks the writable
        // flag, so the cluster moves to heap memory first.
        RxCluster *cl = RxClusterLockWrite(pk, 0);
        Note(cl->data == external ? "written in place" : "copied");
        Note("used " + std::to_string(cl->usedCount) + " first " + std::to_string(static_cast<RwUInt32 *>(cl->data)[0]));
        // Written after the notes, so the trace shows the old value 7. The 100 lands in the copy,
        // and external[0] is still 7 afterwards.
        static_cast<RwUInt32 *>(cl->data)[0] = 100;
        return TRUE;
    };
    EXPECT_EQ(RxPipelineExecute(p, nullptr, TRUE), p);
    EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"Y has no slot", "copied", "used 3 first 7"}));
    EXPECT_EQ(external[0], 7u);
    EXPECT_TRUE(GlobalHeapEmpty());

    // Writable external data is written in place and still never freed.
    TestNodeDef::Trace().clear();
    // Replaces the body of Src alone; Dst keeps the body set above and now writes straight into
    // the array.
    b["Src"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacket *pk = RxPacketCreate(self);
        RxCluster *cl = RxClusterLockWrite(pk, 0);
        RxClusterSetExternalData(cl, external, 4, 3);
        cl->flags |= rxCLFLAGS_WRITABLEEXTERNAL;
        RxPacketDispatch(pk, 0, self);
        return TRUE;
    };
    EXPECT_EQ(RxPipelineExecute(p, nullptr, TRUE), p);
    EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"written in place", "used 3 first 7"}));
    EXPECT_EQ(external[0], 100u);
    _rxPipelineDestroy(p);
}

TEST_F(Execution, ClusterRefusals)
{
    // A zeroed cluster outside any packet is enough for these functions.
    RxCluster cluster{};
    EXPECT_EQ(RxClusterSetStride(&cluster, 0), nullptr);
    // 65536 is the first value that does not fit in 16 bits.
    EXPECT_EQ(RxClusterSetStride(&cluster, 65536), nullptr);
    EXPECT_EQ(RxClusterSetStride(&cluster, 12), &cluster);
    EXPECT_EQ(cluster.stride, 12u);

    // A size that does not fit in 32 bits is refused; the cluster then holds nothing.
    EXPECT_EQ(RxClusterInitializeData(&cluster, 0x40000000u, 8), nullptr);
    EXPECT_EQ(cluster.data, nullptr);
    EXPECT_EQ(cluster.flags & rxCLFLAGS_HASDATA, 0);
    ASSERT_EQ(RxClusterInitializeData(&cluster, 4, 8), &cluster);
    EXPECT_EQ(RxClusterResizeData(&cluster, 0x40000000u), nullptr);
    EXPECT_EQ(cluster.allocatedCount, 4u) << "the old data is kept";

    RwUInt32 external[2];
    // The cluster still owns heap data at this point. The empty heap checked at the end shows that
    // it is released when external data takes its place.
    RxClusterSetExternalData(&cluster, external, 4, 2);
    EXPECT_EQ(RxClusterResizeData(&cluster, 4), nullptr) << "external data cannot be resized in the heap";
    EXPECT_EQ(RxClusterDestroyData(&cluster), nullptr);
    EXPECT_EQ(cluster.flags, 0);
    EXPECT_EQ(cluster.stride, 4u);
    EXPECT_TRUE(GlobalHeapEmpty());
    EXPECT_EQ(RxClusterGetAttributes(nullptr), 0xFFFFFFFFu);
}

TEST_F(Execution, PacketMovesToAnotherPipeline)
{
    // Send force-creates X and Y; Recv requires X and wants nothing else.
    TestNodeDef send{"Send", 0, {{&gX, rxCLREQ_DONTWANT, rxCLFORCEPRESENT}, {&gY, rxCLREQ_DONTWANT, rxCLFORCEPRESENT}}};
    TestNodeDef sendNothing{"SendNothing", 0};
    TestNodeDef recv{"Recv", 0, {{&gX, rxCLREQ_REQUIRED}}};
    RxPipeline *from = Chain({&send});
    RxPipeline *bare = Chain({&sendNothing});
    RxPipeline *to = Chain({&recv});
    // Recv is the first node, so what it requires becomes a requirement on packets entering the
    // pipeline from outside.
    ASSERT_EQ(to->inputRequirementCount, 1u);
    EXPECT_EQ(to->inputRequirements[0].clusterDef, &gX);
    EXPECT_EQ(to->inputRequirements[0].rqdOrOpt, rxCLREQ_REQUIRED);

    auto &b = TestNodeDef::Behaviours();
    b["Send"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacket *pk = RxPacketCreate(self);
        for (RwUInt32 k = 0; k < 2; ++k)
        {
            // Index 0 is X and 1 is Y, so X carries 40 and Y carries 41.
            RxCluster *cl = RxClusterLockWrite(pk, k);
            RxClusterInitializeData(cl, 2, 4);
            static_cast<RwUInt32 *>(cl->data)[0] = 40 + k;
            cl->usedCount = 1;
        }
        // The destination runs inside this call without an RxPipelineExecute of its own. Both
        // pipelines are back in state 1 when it returns.
        RxPacketDispatchToPipeline(pk, to, self);
        Note("Send back " + State(from) + " " + State(to));
        return TRUE;
    };
    b["SendNothing"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacketDispatchToPipeline(RxPacketCreate(self), to, self);
        return TRUE;
    };
    b["Recv"] = [&](RxPipelineNode *self, const RxPipelineNodeParam *) {
        RxPacket *pk = RxPacketFetch(self);
        Note("Recv " + State(to));
        RxCluster *cl = RxClusterLockRead(pk, 0);
        // Both tests are needed so that neither a missing cluster nor one without data is
        // dereferenced in the second run.
        Note(cl != nullptr && cl->data != nullptr ? "X=" + std::to_string(static_cast<RwUInt32 *>(cl->data)[0])
                                                  : "no X");
        return TRUE;
    };

    EXPECT_EQ(RxPipelineExecute(from, nullptr, TRUE), from);
    EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"Recv 2", "X=40", "Send back 1 1"}));
    EXPECT_TRUE(GlobalHeapEmpty()) << "X freed with the destination's packet, Y with the source's";

    TestNodeDef::Trace().clear();
    DebugRecorder::Get().Clear();
    // The missing X raises an assertion message but does not stop the transfer: Recv still runs,
    // and the execution counts as successful.
    EXPECT_EQ(RxPipelineExecute(bare, nullptr, TRUE), bare);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "PacketBetweenPipelines_required_cluster_present"));
    EXPECT_EQ(TestNodeDef::Trace(), (std::vector<std::string>{"Recv 2", "no X"}));
    _rxPipelineDestroy(from);
    _rxPipelineDestroy(bare);
    _rxPipelineDestroy(to);
}

RwUInt32 AnswerMessage(RxPipelineNode *, RwUInt32 msg, RwUInt32 intparam, void *) { return msg + intparam; }

// Returning the output node continues the walk and returning null ends it. The second visit gives
// null, so C, on the third output, is never visited.
RxPipelineNode *VisitOutput(RxPipelineNode *, RxPipelineNode *out, void *data)
{
    auto *visited = static_cast<std::vector<std::string> *>(data);
    visited->push_back(out->nodeDef->name);
    return visited->size() < 2 ? out : nullptr;
}

TEST_F(Execution, ConfigMessagesAndConnectedOutputs)
{
    TestNodeDef three{"Three", 3}, a{"A", 0}, b{"B", 0}, c{"C", 0};
    // Set before the definition is added to the pipeline; the other nodes keep no handler and
    // answer 0.
    three.def.configMsgFn = AnswerMessage;
    RxPipeline *p = NewLocked();
    RxLockedPipeAddFragment(p, nullptr, &three.def, &a.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &b.def, nullptr);
    RxLockedPipeAddFragment(p, nullptr, &c.def, nullptr);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[0], 1), &p->nodes[2]);
    RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[0], 2), &p->nodes[3]);
    ASSERT_EQ(RxLockedPipeUnlock(p), p);

    EXPECT_EQ(RxPipelineNodeSendConfigMsg(&p->nodes[0], 5, 6, nullptr), 11);
    EXPECT_EQ(RxPipelineNodeSendConfigMsg(&p->nodes[1], 5, 6, nullptr), 0) << "no handler";

    std::vector<std::string> visited;
    // Stopping early is not a failure: the node itself is returned either way.
    EXPECT_EQ(RxPipelineNodeForAllConnectedOutputs(&p->nodes[0], p, VisitOutput, &visited), &p->nodes[0]);
    EXPECT_EQ(visited, (std::vector<std::string>{"A", "B"})) << "stops when the callback gives null";
    // The copy has the same contents but lies outside the pipeline's node array, so it is refused.
    RxPipelineNode stranger = p->nodes[0];
    EXPECT_EQ(RxPipelineNodeForAllConnectedOutputs(&stranger, p, VisitOutput, &visited), nullptr);
    _rxPipelineDestroy(p);
}

} // namespace
