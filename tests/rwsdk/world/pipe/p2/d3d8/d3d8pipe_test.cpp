// Instanced data: vertex ranges and index buffers built from a mesh header,
// triangle sorting, primitive types, re-instancing, the destroy callback and
// every way an instancing can fail, and the all-in-one node's callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d8pipe.h"
#include "mesh_builder.h"
#include "world_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

// Position and diffuse colour: 16 bytes a vertex.
constexpr RwUInt32 kFVF = 0x042;

// The instance callback the tests give: a pooled block of the mesh's vertices, or a failure at
// a chosen call.
struct CallbackPlan
{
    // Raised before failAt is compared, so the failing call is counted too: failAt = 2 ends with
    // calls = 2.
    int calls = 0;
    int failAt = 0; // 1 = the first call fails; 0 never
    // One entry for each call, in order, which lets a test check the flag as well as the number of
    // calls.
    std::vector<RwBool> reinstanceFlags;
};
// The callback is a plain function with no parameter for test data, so the plan is global. It must
// be reset before each use, or counts from an earlier run would shift the call that fails.
CallbackPlan gPlan;

RwBool PooledInstance(void *, D3D8MeshInstance *instance, RwBool reinstance)
{
    gPlan.calls++;
    gPlan.reinstanceFlags.push_back(reinstance);
    if (gPlan.calls == gPlan.failAt)
        return FALSE;
    // The block from the first instancing is still in the record. Creating another here would
    // overwrite the only reference to it, and it could not be given back.
    if (reinstance)
        return TRUE;
    // Three floats and one 32-bit colour: 12 + 4 = 16 bytes. Stride, format and pooled flag must
    // agree with the block created below, because the destroy callback uses them to give it back.
    instance->stride = 16;
    instance->vertexShader = kFVF;
    instance->pooled = TRUE;
    return _rxD3D8VertexBufferManagerCreate(kFVF, 16 * static_cast<RwUInt32>(instance->numVertices),
                                            &instance->vertexBuffer, &instance->baseIndex);
}

// Takes the place of a geometry or sector: instancing needs only an address for the owner and a
// pointer in which to keep the entry.
struct Owner
{
    RwResEntry *repEntry = nullptr;
};

// The instance header lies directly behind the resource entry in the same allocation, hence entry
// + 1, and the mesh records are reached from it.
D3D8MeshInstance *Meshes(RwResEntry *entry)
{
    return D3D8InstanceHeaderGetMeshes(reinterpret_cast<D3D8InstanceHeader *>(entry + 1));
}

// Copies the indices out so that the buffer is unlocked again before they are compared. The count
// is the caller's promise and must not exceed what the buffer holds.
std::vector<RwUInt16> IndexBufferContents(void *indexBuffer, int count)
{
    auto *buffer = static_cast<IDirect3DIndexBuffer8 *>(indexBuffer);
    BYTE *data = nullptr;
    EXPECT_EQ(D3D_OK, buffer->Lock(0, 0, &data, 0));
    std::vector<RwUInt16> indices(reinterpret_cast<RwUInt16 *>(data), reinterpret_cast<RwUInt16 *>(data) + count);
    buffer->Unlock();
    return indices;
}

class InstanceTest : public WorldD3D8Test
{
  protected:
    void SetUp() override
    {
        WorldD3D8Test::SetUp();
        gPlan = CallbackPlan();
    }

    // The entry goes before the engine stops, because destroying it gives blocks back to the
    // vertex buffer manager, and before the material that its records point to. Either pointer may
    // be null when a test stopped early or freed the entry itself.
    void BeforeStop() override
    {
        if (m_Owner.repEntry)
            RwResourcesFreeResEntry(m_Owner.repEntry);
        if (m_Material)
            RpMaterialDestroy(m_Material);
        WorldD3D8Test::BeforeStop();
    }

    // The material is made only after the engine has started. Tests assert the result, since the
    // meshes they build next use m_Material.
    bool Start(RwUInt32 arenaSize = 0)
    {
        if (!StartWith({.world = true, .arenaSize = arenaSize}))
            return false;
        m_Material = RpMaterialCreate();
        return m_Material != nullptr;
    }

    // The owner's repEntry is passed by address, so instancing fills it in and a later free clears
    // it. With native TRUE the entry is allocated outside the arena.
    RwResEntry *Instance(MeshBlock &meshes, RwBool native = FALSE)
    {
        return _rxD3D8Instance(&m_Owner, &m_Owner, &m_Owner.repEntry, meshes.Header(), PooledInstance, native);
    }

    Owner m_Owner;
    RpMaterial *m_Material = nullptr;
};

TEST_F(InstanceTest, UnindexedMeshesFollowEachOther)
{
    ASSERT_TRUE(Start());
    // Only the index counts matter here. Six and three give the vertex ranges 0 to 5 and 6 to 8,
    // and the last argument is the serial number expected in the header.
    MeshBlock meshes(rpMESHHEADERUNINDEXED | rpMESHHEADERTRILIST,
                     {{std::vector<RwUInt16>(6), m_Material}, {std::vector<RwUInt16>(3), m_Material}}, 42);
    RwResEntry *entry = Instance(meshes);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry, m_Owner.repEntry);
    const auto *header = reinterpret_cast<D3D8InstanceHeader *>(entry + 1);
    EXPECT_EQ(42, header->serialNumber);
    EXPECT_EQ(2, header->numMeshes);
    const D3D8MeshInstance *m = Meshes(entry);
    EXPECT_EQ(0u, m[0].firstVertex);
    EXPECT_EQ(6, m[0].numVertices);
    EXPECT_EQ(6u, m[1].firstVertex);
    EXPECT_EQ(3, m[1].numVertices);
    EXPECT_EQ(nullptr, m[0].indexBuffer);
    EXPECT_EQ(nullptr, m[1].indexBuffer);
    EXPECT_EQ(static_cast<RwUInt32>(D3DPT_TRIANGLELIST), m[0].primitiveType);
    EXPECT_EQ(m_Material, m[1].material);
    // One sum checks both fields for zero.
    EXPECT_EQ(0, m[0].compacted + m[0].hasVertexAlpha);
    EXPECT_EQ(6u, m[1].baseIndex) << "the callback's block follows the first";
}

TEST_F(InstanceTest, IndicesAreRebasedOnTheirLowestIndex)
{
    ASSERT_TRUE(Start());
    MeshBlock meshes(rpMESHHEADERTRILIST, {{{10, 12, 11}, m_Material}});
    RwResEntry *entry = Instance(meshes);
    ASSERT_NE(nullptr, entry);
    const D3D8MeshInstance &m = Meshes(entry)[0];
    // The lowest index is 10 and the highest 12, so the range starts at 10 and holds 12 - 10 + 1 =
    // 3 vertices. Taking 10 from each index turns 10, 12, 11 into 0, 2, 1.
    EXPECT_EQ(10u, m.firstVertex);
    EXPECT_EQ(3, m.numVertices);
    EXPECT_EQ(3, m.numIndices);
    ASSERT_NE(nullptr, m.indexBuffer);
    EXPECT_EQ((std::vector<RwUInt16>{0, 2, 1}), IndexBufferContents(m.indexBuffer, 3));
}

// Triangles are ordered by lowest, then middle, then highest index, but each is moved as a whole
// with its indices in their given order, which keeps its winding. In the first case both have
// lowest 1 and middle 3, and 4 comes before 5, so 1, 3, 4 goes ahead of 5, 1, 3.
TEST(D3D8SortTriListIndices, SortsWholeTrianglesUnlessTheFirstUsesZero)
{
    const struct
    {
        const char *what;
        std::vector<RwUInt16> in, out;
    } cases[] = {
        {"lows and middles equal, highs decide", {5, 1, 3, 1, 3, 4}, {1, 3, 4, 5, 1, 3}},
        {"order within a triangle kept", {9, 8, 7, 3, 2, 1}, {3, 2, 1, 9, 8, 7}},
        {"first triangle uses 0: left alone", {2, 0, 1, 9, 8, 7, 1, 2, 3}, {2, 0, 1, 9, 8, 7, 1, 2, 3}},
        {"a trailing index stays", {3, 2, 1, 1, 2, 2, 9}, {1, 2, 2, 3, 2, 1, 9}},
        {"fewer than three", {4, 5}, {4, 5}},
    };
    for (const auto &c : cases)
    {
        std::vector<RwUInt16> indices = c.in;
        _rwD3D8SortTriListIndices(indices.data(), static_cast<RwUInt32>(indices.size()));
        EXPECT_EQ(c.out, indices) << c.what;
    }
}

// Sorting happens on the rebased indices, and only for triangle lists.
TEST_F(InstanceTest, TriangleListsAreSortedAfterRebasing)
{
    ASSERT_TRUE(Start());
    // Rebased by 10 these are 5, 1, 3 then 1, 3, 4 then 0, 1, 2. The first triangle has no 0, so
    // sorting takes place and brings 0, 1, 2 to the front.
    const std::vector<RwUInt16> indices = {15, 11, 13, 11, 13, 14, 10, 11, 12};
    MeshBlock meshes(rpMESHHEADERTRILIST, {{indices, m_Material}});
    RwResEntry *entry = Instance(meshes);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ((std::vector<RwUInt16>{0, 1, 2, 1, 3, 4, 5, 1, 3}), IndexBufferContents(Meshes(entry)[0].indexBuffer, 9));
    // Freed so that the owner holds no entry when the strip is instanced through the same pointer.
    RwResourcesFreeResEntry(entry);

    // In a strip each triangle shares indices with its neighbours, so reordering would change the
    // shape. The indices are rebased but keep their order.
    MeshBlock strip(rpMESHHEADERTRISTRIP, {{indices, m_Material}});
    entry = Instance(strip);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ((std::vector<RwUInt16>{5, 1, 3, 1, 3, 4, 0, 1, 2}), IndexBufferContents(Meshes(entry)[0].indexBuffer, 9));
}

TEST_F(InstanceTest, PrimitiveTypesMapToTheDevice)
{
    ASSERT_TRUE(Start());
    const struct
    {
        RwUInt32 headerFlags;
        RwUInt32 d3dType;
    } cases[] = {
        {rpMESHHEADERLINELIST, D3DPT_LINELIST},         {rpMESHHEADERPOLYLINE, D3DPT_LINESTRIP},
        {rpMESHHEADERTRILIST, D3DPT_TRIANGLELIST},      {rpMESHHEADERTRISTRIP, D3DPT_TRIANGLESTRIP},
        {rpMESHHEADERTRIFAN, D3DPT_TRIANGLEFAN},        {rpMESHHEADERPOINTLIST, D3DPT_POINTLIST},
    };
    for (const auto &c : cases)
    {
        MeshBlock meshes(c.headerFlags, {{{1, 2, 3, 4}, m_Material}});
        RwResEntry *entry = Instance(meshes);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.d3dType, Meshes(entry)[0].primitiveType) << c.headerFlags;
        RwResourcesFreeResEntry(entry);
    }
    // Indexed by the engine's type. The engine puts point lists last, at 6, where Direct3D numbers
    // them 1, so the other types move up by one. Both 0 and 7 are no primitive and give 0.
    const RwUInt32 engineToDevice[] = {0, 2, 3, 4, 5, 6, 1, 0};
    for (RwUInt32 type = 0; type < 8; type++)
        EXPECT_EQ(engineToDevice[type], _rwD3D8PrimitiveTypeOf(static_cast<RwPrimitiveType>(type))) << type;
}

// An indexed mesh without indices has nothing to draw: no index buffer, no vertices.
TEST_F(InstanceTest, MeshWithoutIndicesGetsNoIndexBuffer)
{
    ASSERT_TRUE(Start());
    MeshBlock meshes(rpMESHHEADERTRILIST, {{{}, m_Material}, {{4, 5, 6}, m_Material}});
    RwResEntry *entry = Instance(meshes);
    ASSERT_NE(nullptr, entry);
    const D3D8MeshInstance *m = Meshes(entry);
    EXPECT_EQ(nullptr, m[0].indexBuffer);
    EXPECT_EQ(0, m[0].numVertices);
    // An empty list has no lowest index. The range must come out as 0 and 0 rather than as a
    // leftover starting value of the search.
    EXPECT_EQ(0u, m[0].firstVertex);
    EXPECT_NE(nullptr, m[1].indexBuffer);
}

// The destroy callback releases index buffers and gives pooled blocks back under their key (the
// stride for a shader handle) and dynamic buffers back to the driver.
TEST_F(InstanceTest, DestroyGivesEveryBufferBack)
{
    ASSERT_TRUE(Start());
    const int live = D3D8TestLiveObjects();
    MeshBlock meshes(rpMESHHEADERTRILIST, {{{0, 1, 2}, m_Material}, {{0, 1, 2}, m_Material}, {{0, 1, 2}, m_Material}});
    // Without an instance callback the entry gets its index buffers but no vertex buffers, which
    // leaves the records free to be filled in by hand with three kinds of buffer.
    RwResEntry *entry = _rxD3D8Instance(&m_Owner, &m_Owner, &m_Owner.repEntry, meshes.Header(), nullptr, FALSE);
    ASSERT_NE(nullptr, entry);
    D3D8MeshInstance *m = Meshes(entry);
    // A format block, a shader-handle block by stride, and a dynamic buffer.
    m[0] = {0, 16, 3, 3, m_Material, kFVF, D3DPT_TRIANGLELIST, m[0].indexBuffer, nullptr, 0, 0, TRUE, 0, nullptr};
    ASSERT_TRUE(_rxD3D8VertexBufferManagerCreate(kFVF, 48, &m[0].vertexBuffer, &m[0].baseIndex));
    // This block is kept by stride alone, so 20 in the record must match the 20 given on creation.
    // Three vertices take 60 bytes.
    m[1] = {0, 20, 3, 3, m_Material, 0x12345, D3DPT_TRIANGLELIST, m[1].indexBuffer, nullptr, 0, 0, TRUE, 0, nullptr};
    ASSERT_TRUE(_rxD3D8VertexBufferManagerCreateNoFVF(20, 60, &m[1].vertexBuffer, &m[1].baseIndex));
    // Here pooled is FALSE, which sends the buffer back to the dynamic buffer driver and not to
    // the manager.
    m[2] = {0, 16, 3, 3, m_Material, kFVF, D3DPT_TRIANGLELIST, m[2].indexBuffer, nullptr, 0, 0, FALSE, 0, nullptr};
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(kFVF, 48, &m[2].vertexBuffer));
    // Saved because the record disappears with the entry, and the address is needed to recognise
    // the buffer when it is handed out again.
    void *dynamic = m[2].vertexBuffer;

    RwResourcesFreeResEntry(entry);
    EXPECT_EQ(nullptr, m_Owner.repEntry);
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    EXPECT_EQ(0u, stats.blocksCreated);
    EXPECT_EQ(0u, stats.bytesReserved);
    // The dynamic buffer is free for reuse: the same format and size gets it again.
    void *again = nullptr;
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(kFVF, 48, &again));
    EXPECT_EQ(dynamic, again);
    RwD3D8DynamicVertexBufferDestroy(again);
    // Only the manager's two buffers and the dynamic one remain; the index buffers are gone.
    EXPECT_EQ(live + 3, D3D8TestLiveObjects());
}

// Every failure leaves nothing made: no entry, no owner pointer, no device object, no memory,
// no block, whether the entry lives in the arena or outside it.
TEST_F(InstanceTest, FailuresLeaveNothingBehind)
{
    // The order follows the work: the entry's memory comes first, then the index buffers and their
    // locks, then the instance callback.
    enum Failure
    {
        kEntryMemory,
        kIndexBuffer,
        kIndexLock,
        kCallback,
    };
    const struct
    {
        const char *what;
        Failure failure;
        RwBool native;
    } cases[] = {
        {"entry memory, outside the arena", kEntryMemory, TRUE},
        {"entry memory, in the arena", kEntryMemory, FALSE},
        {"second index buffer", kIndexBuffer, FALSE},
        {"second index buffer's lock", kIndexLock, TRUE},
        {"second instance callback", kCallback, FALSE},
        {"second instance callback, outside the arena", kCallback, TRUE},
    };
    ASSERT_TRUE(Start(64 * 1024));
    MeshBlock meshes(rpMESHHEADERTRILIST, {{{0, 1, 2}, m_Material}, {{3, 4, 5}, m_Material}});
    // More records than the arena holds.
    MeshBlock tooMany(rpMESHHEADERTRILIST, std::vector<MeshSpec>(1200, MeshSpec{{0, 1, 2}, m_Material}));
    // The manager's buffer exists beforehand, so the device creations counted are index buffers.
    void *buffer = nullptr;
    RwUInt32 base = 0;
    ASSERT_TRUE(_rxD3D8VertexBufferManagerCreate(kFVF, 16, &buffer, &base));
    // Giving the block back leaves the manager's device buffer in place with no blocks in use, so
    // each case starts from a count of 0.
    _rxD3D8VertexBufferManagerDestroy(kFVF, 16, buffer, base);
    for (const auto &c : cases)
    {
        const int live = D3D8TestLiveObjects();
        const size_t liveBlocks = TestMemory::Get().live.size();
        DebugRecorder::Get().Clear();
        gPlan = CallbackPlan();
        if (c.failure == kEntryMemory && c.native)
            TestMemory::Get().FailAllocation(1);
        // One creation is let through, so the first mesh already has its index buffer when the
        // second fails, and there is something to undo.
        if (c.failure == kIndexBuffer)
            D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY, 1);
        if (c.failure == kIndexLock)
            D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, 1);
        if (c.failure == kCallback)
            gPlan.failAt = 2;
        // A value that is neither null nor a real entry shows that the failing path itself clears
        // the owner's pointer. If it stayed, the clean-up in BeforeStop would try to free it.
        m_Owner.repEntry = reinterpret_cast<RwResEntry *>(0x1);
        const bool arenaFull = c.failure == kEntryMemory && !c.native;
        EXPECT_EQ(nullptr, Instance(arenaFull ? tooMany : meshes, c.native)) << c.what;
        // Disarms the planned allocation failure so that it cannot reach into the checks or the
        // next case.
        TestMemory::Get().FailAllocation(0);
        if (c.failure == kEntryMemory)
        {
            EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "NULL != resEntry")) << c.what;
            // Without an entry there are no records to give to a callback, so not one call may
            // have been made.
            EXPECT_EQ(0, gPlan.calls) << c.what;
        }
        EXPECT_EQ(nullptr, m_Owner.repEntry) << c.what;
        EXPECT_EQ(live, D3D8TestLiveObjects()) << c.what;
        EXPECT_EQ(liveBlocks, TestMemory::Get().live.size()) << c.what;
        RxD3D8VertexBufferManagerStats stats{};
        _rxD3D8VertexBufferManagerGetStats(&stats);
        EXPECT_EQ(0u, stats.blocksCreated) << c.what;
        // A failure that was armed but not reached would still be pending, and the case would have
        // tested something else.
        EXPECT_EQ(0, D3D8TestPendingFailures(D3D8TEST_FAIL_CREATE_RESOURCE) + D3D8TestPendingFailures(D3D8TEST_FAIL_LOCK))
            << c.what;
    }
    // And then it works.
    EXPECT_NE(nullptr, Instance(meshes));
}

TEST_F(InstanceTest, ReinstanceRunsTheCallbackUntilOneFails)
{
    ASSERT_TRUE(Start());
    MeshBlock meshes(rpMESHHEADERTRILIST, {{{0, 1, 2}, m_Material}, {{0, 1, 2}, m_Material}, {{0, 1, 2}, m_Material}});
    RwResEntry *entry = Instance(meshes);
    ASSERT_NE(nullptr, entry);
    // With no callback there is nothing to run, and that counts as success.
    EXPECT_TRUE(_rxD3D8Reinstance(&m_Owner, meshes.Header(), Meshes(entry), nullptr));
    const struct
    {
        int failAt;
        RwBool result;
        // The number of calls shows where the loop stopped: of three meshes, a failure at the
        // second leaves the third untouched.
        int calls;
    } cases[] = {{0, TRUE, 3}, {2, FALSE, 2}, {1, FALSE, 1}};
    for (const auto &c : cases)
    {
        gPlan = CallbackPlan();
        gPlan.failAt = c.failAt;
        EXPECT_EQ(c.result, _rxD3D8Reinstance(&m_Owner, meshes.Header(), Meshes(entry), PooledInstance)) << c.failAt;
        EXPECT_EQ(c.calls, gPlan.calls) << c.failAt;
        // Each call must be told that this is a re-instancing. With FALSE the callback would
        // create a new block over the one in use.
        EXPECT_EQ(std::vector<RwBool>(static_cast<size_t>(c.calls), TRUE), gPlan.reinstanceFlags);
    }
}

// The two bodies do nothing and are told apart by address, so a test can see which one a field
// holds.
void InstanceA(void *) {}
void InstanceB(void *) {}

TEST_F(InstanceTest, NodeDataHoldsEachCallbackInItsOwnField)
{
    ASSERT_TRUE(Start());
    D3D8AllInOneNodeData data{};
    RxPipelineNode node{};
    node.privateData = &data;
    // Lambdas without captures convert to plain function pointers, which is how they fit the
    // callback types. The casts in the checks below make the same conversion, so the addresses can
    // be compared.
    const auto instance = [](void *, D3D8MeshInstance *, RwBool) -> RwBool { return TRUE; };
    const auto reinstance = [](void *, RwResEntry *, const RpMeshHeader *, RxD3D8AllInOneInstanceCallBack) -> RwBool {
        return TRUE;
    };
    const auto render = [](RwResEntry *, void *, RwUInt8, RwUInt32) {};
    RxD3D8AllInOneSetInstanceCallBack(&node, instance);
    RxD3D8AllInOneSetReinstanceCallBack(&node, reinstance);
    RxD3D8AllInOneSetLightingCallBack(&node, InstanceA);
    RxD3D8AllInOneSetRenderCallBack(&node, render);
    EXPECT_EQ(static_cast<RxD3D8AllInOneInstanceCallBack>(instance), data.instanceCallback);
    EXPECT_EQ(static_cast<RxD3D8AllInOneReinstanceCallBack>(reinstance), data.reinstanceCallback);
    EXPECT_EQ(&InstanceA, data.lightingCallback);
    EXPECT_EQ(static_cast<RxD3D8AllInOneRenderCallBack>(render), data.renderCallback);
    // Replacing one callback must leave its neighbours alone, so after this the other three are
    // read back through their getters and compared with the fields.
    RxD3D8AllInOneSetLightingCallBack(&node, InstanceB);
    EXPECT_EQ(&InstanceB, RxD3D8AllInOneGetLightingCallBack(&node));
    EXPECT_EQ(data.instanceCallback, RxD3D8AllInOneGetInstanceCallBack(&node));
    EXPECT_EQ(data.reinstanceCallback, RxD3D8AllInOneGetReinstanceCallBack(&node));
    EXPECT_EQ(data.renderCallback, RxD3D8AllInOneGetRenderCallBack(&node));
    // Null is an accepted value here: it clears the field without an assertion.
    RxD3D8AllInOneSetRenderCallBack(&node, nullptr);
    EXPECT_EQ(nullptr, RxD3D8AllInOneGetRenderCallBack(&node));

    // A node without the data (not an all-in-one node) is refused.
    RxPipelineNode bare{};
    DebugRecorder::Get().Clear();
    RxD3D8AllInOneSetLightingCallBack(&bare, InstanceA);
    EXPECT_EQ(nullptr, RxD3D8AllInOneGetLightingCallBack(&bare));
    // One assertion comes from the setter and one from the getter, so both check for the data
    // before touching it.
    EXPECT_EQ((std::vector<std::string>{"NULL != instanceData", "NULL != instanceData"}),
              DebugRecorder::Get().Texts(rwDEBUGASSERT));
}

} // namespace
} // namespace ostelin::test
