// Node definitions for pipeline tests: built from a short description
// (outputs, clusters of interest with their requirements and what each output
// does to them) and run by one recording body that looks up the behaviour of
// each node by its definition's name, so copies made by editing behave alike.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace ostelin::test
{

// A cluster of interest of a test node.
struct TestCluster
{
    RxClusterDefinition *def;
    RxClusterValidityReq requirement = rxCLREQ_DONTWANT;
    RxClusterForcePresent force = rxCLALLOWABSENT;
};

// A node definition with its own storage for every array it points at.
class TestNodeDef
{
  public:
    // outputsValidity[o][k]: what output o does to cluster of interest k; other clusters pass unchanged.
    TestNodeDef(std::string name, RwUInt32 numOutputs, std::vector<TestCluster> clusters = {},
                std::vector<std::vector<RxClusterValid>> outputsValidity = {},
                RxClusterValid otherValidity = rxCLVALID_NOCHANGE, RwUInt32 privateDataSize = 0)
        : m_Name(std::move(name)), m_Clusters(std::move(clusters))
    {
        for (const TestCluster &c : m_Clusters)
        {
            m_Refs.push_back({c.def, c.force, 0});
            m_Reqs.push_back(c.requirement);
        }
        m_Validity.resize(numOutputs);
        for (RwUInt32 o = 0; o < numOutputs; ++o)
        {
            m_OutputNames.push_back("Out" + std::to_string(o));
            m_Validity[o] = o < outputsValidity.size() ? outputsValidity[o]
                                                       : std::vector<RxClusterValid>(m_Clusters.size(), rxCLVALID_NOCHANGE);
            m_Validity[o].resize(m_Clusters.size() + 1, rxCLVALID_NOCHANGE);
        }
        for (RwUInt32 o = 0; o < numOutputs; ++o)
            m_Outputs.push_back({m_OutputNames[o].c_str(), m_Validity[o].data(), otherValidity});
        def = {};
        def.name = m_Name.c_str();
        def.bodyFn = Body;
        def.io.numClustersOfInterest = static_cast<RwUInt32>(m_Clusters.size());
        def.io.clusterRefs = m_Refs.empty() ? nullptr : m_Refs.data();
        def.io.clusterRequirements = m_Reqs.empty() ? nullptr : m_Reqs.data();
        def.io.numOutputs = numOutputs;
        def.io.outputSpecs = m_Outputs.empty() ? nullptr : m_Outputs.data();
        def.privateDataSize = privateDataSize;
    }
    TestNodeDef(const TestNodeDef &) = delete;
    TestNodeDef &operator=(const TestNodeDef &) = delete;

    RxNodeDefinition def;

    // What every test node's body does: look up the behaviour by name (default: record and succeed).
    using Behaviour = std::function<RwBool(RxPipelineNode *, const RxPipelineNodeParam *)>;
    static std::map<std::string, Behaviour> &Behaviours()
    {
        static std::map<std::string, Behaviour> behaviours;
        return behaviours;
    }
    static std::vector<std::string> &Trace()
    {
        static std::vector<std::string> trace;
        return trace;
    }
    static RwBool Body(RxPipelineNode *self, const RxPipelineNodeParam *params)
    {
        const std::string name = self->nodeDef->name;
        auto it = Behaviours().find(name);
        if (it != Behaviours().end())
            return it->second(self, params);
        Trace().push_back(name);
        return TRUE;
    }

  private:
    std::string m_Name;
    std::vector<TestCluster> m_Clusters;
    std::vector<RxClusterRef> m_Refs;
    std::vector<RxClusterValidityReq> m_Reqs;
    std::vector<std::string> m_OutputNames;
    std::vector<std::vector<RxClusterValid>> m_Validity;
    std::vector<RxOutputSpec> m_Outputs;
};

// Engine test fixture that also forgets the test nodes' behaviours and trace.
class PipelineTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TestNodeDef::Behaviours().clear();
        TestNodeDef::Trace().clear();
    }
    void TearDown() override
    {
        TestNodeDef::Behaviours().clear();
        EngineTest::TearDown();
    }

    // A locked, empty pipeline.
    static RxPipeline *NewLocked()
    {
        RxPipeline *p = RxPipelineCreate();
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(RxPipelineLock(p), p);
        return p;
    }
    // A chain of the definitions, through output 0, locked.
    static RxPipeline *LockedChain(std::vector<TestNodeDef *> nodes)
    {
        RxPipeline *p = NewLocked();
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            RwUInt32 index;
            RxLockedPipeAddFragment(p, &index, &nodes[i]->def, nullptr);
            if (i > 0)
                RxLockedPipeAddPath(p, RxPipelineNodeFindOutputByIndex(&p->nodes[index - 1], 0), &p->nodes[index]);
        }
        return p;
    }
    // The recorded error (and clears it).
    static RwInt32 LastError()
    {
        RwError err;
        RwErrorGet(&err);
        return err.errorCode;
    }
    // Output words of a node, in order.
    static std::vector<RwUInt32> Outputs(const RxPipelineNode *node)
    {
        return std::vector<RwUInt32>(node->outputs, node->outputs + node->numOutputs);
    }
    // Definition names of the nodes, in order.
    static std::vector<std::string> Names(const RxPipeline *p)
    {
        std::vector<std::string> names;
        for (RwUInt32 i = 0; i < p->numNodes; ++i)
            names.push_back(p->nodes[i].nodeDef->name);
        return names;
    }
};

} // namespace ostelin::test
