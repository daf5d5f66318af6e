// Where skinned vertices live: managed ranges without hardware transform and
// lighting (bind pose until a hierarchy is set, static data written once and
// after colour or coordinate locks), the dynamic buffer with it (a managed
// range taken earlier going back), rebuilds on a new mesh header, sharing by
// morph-target count, and ranges given back exactly as taken.
#include <gtest/gtest.h>

#include "skin_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

using SkinBuffersTest = SkinD3D8Test;

// Locks of vertex buffers among the recorded calls.
std::vector<D3D8TestCall> VertexLocks(const std::vector<void *> &indexBuffers)
{
    std::vector<D3D8TestCall> locks;
    for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_LOCKBUFFER))
    {
        bool isIndex = false;
        for (void *buffer : indexBuffers)
            isIndex = isIndex || call.object == buffer;
        if (!isIndex)
            locks.push_back(call);
    }
    return locks;
}

TEST_F(SkinBuffersTest, MinimalProfileKeepsAManagedRangeAndWritesStaticDataOnlyWhenEdited)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_MINIMAL));
    SkinShape shape;
    shape.flags = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT;
    RpGeometry *geometry = MakeGeometry(shape);
    RpAtomic *atomic = MakeAtomic(geometry, nullptr);
    constexpr size_t kStride = 28;

    // Before a hierarchy: the bind pose, drawn from a managed range.
    ASSERT_TRUE(DrawFrame({atomic}));
    const D3D8MeshInstance *record = RecordsOf(atomic);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->pooled);
    void *range = record->vertexBuffer;
    std::vector<RwUInt8> bytes = ReadVertices(atomic);
    EXPECT_EQ(VectorAt(bytes, 3 * kStride).x, 3.0f);
    EXPECT_EQ(WordAt(bytes, 3 * kStride + 24), 0xFFC86432u);

    // With a hierarchy: blended into the same range, one lock a draw with the no-system-lock flag.
    RpHAnimHierarchy *hierarchy = MakeHierarchy();
    hierarchy->pMatrixArray[0] = Translation({1, 2, 3});
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    geometry->preLitLum[3] = {10, 20, 30, 255}; // edited without a lock: not written
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    ASSERT_TRUE(DrawFrame({atomic}));
    D3D8TestRecord(false);
    const auto locks = VertexLocks({record->indexBuffer});
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].object, range);
    EXPECT_EQ(locks[0].a[2], static_cast<DWORD>(D3DLOCK_NOSYSLOCK));
    EXPECT_EQ(locks[0].a[1], 4 * kStride);
    bytes = ReadVertices(atomic);
    const RwV3d moved = VectorAt(bytes, 3 * kStride);
    EXPECT_EQ(moved.x, 4.0f);
    EXPECT_EQ(moved.y, 2.0f);
    EXPECT_EQ(moved.z, 3.0f);
    EXPECT_EQ(WordAt(bytes, 3 * kStride + 24), 0xFFC86432u);

    // A colour lock since the instancing: written at the next draw, once.
    RpGeometryLock(geometry, rpGEOMETRYLOCKPRELIGHT);
    RpGeometryUnlock(geometry);
    ASSERT_TRUE(DrawFrame({atomic}));
    EXPECT_EQ(WordAt(ReadVertices(atomic), 3 * kStride + 24), 0xFF0A141Eu);
    EXPECT_EQ(geometry->lockedSinceInstance & rpGEOMETRYLOCKPRELIGHT, 0u);

    // Removing the hierarchy leaves the last pose.
    RpSkinAtomicSetHAnimHierarchy(atomic, nullptr);
    ASSERT_TRUE(DrawFrame({atomic}));
    EXPECT_EQ(VectorAt(ReadVertices(atomic), 3 * kStride).x, 4.0f);
}

TEST_F(SkinBuffersTest, FullProfileLocksTheDynamicBufferEveryDrawAndGivesAnEarlierRangeBack)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    SkinShape shape;
    shape.flags = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT;
    RpAtomic *atomic = MakeAtomic(MakeGeometry(shape), nullptr);
    constexpr size_t kStride = 28;

    ASSERT_TRUE(DrawFrame({atomic}));
    EXPECT_TRUE(RecordsOf(atomic)->pooled);
    EXPECT_EQ(ManagedBlocks(), 1u);

    RpHAnimHierarchy *hierarchy = MakeHierarchy();
    hierarchy->pMatrixArray[0] = Translation({0, 5, 0});
    RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    for (int frame = 0; frame < 2; frame++)
    {
        SCOPED_TRACE(frame);
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        ASSERT_TRUE(DrawFrame({atomic}));
        D3D8TestRecord(false);
        const D3D8MeshInstance *record = RecordsOf(atomic);
        EXPECT_FALSE(record->pooled);
        EXPECT_EQ(ManagedBlocks(), 0u);
        EXPECT_EQ(VertexLocks({record->indexBuffer}).size(), 1u);
        const std::vector<RwUInt8> bytes = ReadVertices(atomic);
        EXPECT_EQ(VectorAt(bytes, 2 * kStride).y, 5.0f);
        EXPECT_EQ(VectorAt(bytes, 2 * kStride + 12).y, 1.0f);
        EXPECT_EQ(WordAt(bytes, 2 * kStride + 24), 0xFFC86432u);
    }
    EXPECT_TRUE(FreeBlocksDisjoint(0x052));
    // The range went back once: freeing the entry gives nothing back again.
    DebugRecorder::Get().Clear();
    RwResourcesFreeResEntry(atomic->geometry->repEntry);
    EXPECT_EQ(DebugRecorder::Get().messages.size(), 0u);
    EXPECT_TRUE(FreeBlocksDisjoint(0x052));
    ASSERT_TRUE(DrawFrame({atomic}));

    // Without a hierarchy the dynamic buffer holds nothing of this atomic: nothing is drawn.
    RpSkinAtomicSetHAnimHierarchy(atomic, nullptr);
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    DrawFrame({atomic});
    D3D8TestRecord(false);
    EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 0u);
}

class SkinEntryTest : public SkinD3D8Test, public ::testing::WithParamInterface<D3D8TestProfile>
{
  protected:
    void SetUp() override
    {
        SkinD3D8Test::SetUp();
        ASSERT_TRUE(StartOn(GetParam()));
    }
};

TEST_P(SkinEntryTest, ANewMeshHeaderRebuilds)
{
    RpGeometry *geometry = MakeGeometry({});
    RpAtomic *atomic = MakeAtomic(geometry, MakeHierarchy());
    ASSERT_TRUE(DrawFrame({atomic}));
    RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS);
    RpGeometryUnlock(geometry);
    ASSERT_NE(HeaderOf(atomic)->serialNumber, geometry->mesh->serialNumber);
    D3D8TestRecord(true);
    ASSERT_TRUE(DrawFrame({atomic}));
    D3D8TestRecord(false);
    EXPECT_EQ(HeaderOf(atomic)->serialNumber, geometry->mesh->serialNumber);
    EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 1u);
    EXPECT_NE(EntryOf(atomic), nullptr);
    EXPECT_LE(ManagedBlocks(), 1u);
    EXPECT_TRUE(FreeBlocksDisjoint(0x012));
}

TEST_P(SkinEntryTest, OneMorphTargetSharesTheEntryTwoGiveEachAtomicItsOwn)
{
    for (RwInt32 targets : {1, 2})
    {
        SCOPED_TRACE(targets);
        SkinShape shape;
        shape.morphTargets = targets;
        RpGeometry *geometry = MakeGeometry(shape);
        RpAtomic *first = MakeAtomic(geometry, MakeHierarchy());
        RpAtomic *second = MakeAtomic(geometry, MakeHierarchy());
        ASSERT_TRUE(DrawFrame({first, second}));
        if (targets == 1)
        {
            EXPECT_NE(geometry->repEntry, nullptr);
            EXPECT_EQ(first->repEntry, nullptr);
            EXPECT_EQ(second->repEntry, nullptr);
        }
        else
        {
            EXPECT_EQ(geometry->repEntry, nullptr);
            EXPECT_NE(first->repEntry, nullptr);
            EXPECT_NE(second->repEntry, nullptr);
            EXPECT_NE(first->repEntry, second->repEntry);
        }
    }
}

TEST_P(SkinEntryTest, ARangeGoesBackAsTakenWhenTheAtomicChangedGeometry)
{
    // Two morph targets: the atomic owns the entry, which outlives a change of geometry.
    SkinShape small;
    small.morphTargets = 2;
    SkinShape large = small;
    large.numVertices = 9;
    RpGeometry *first = MakeGeometry(small);
    RpGeometry *second = MakeGeometry(large);
    RpAtomic *atomic = MakeAtomic(first, nullptr); // no hierarchy: a managed range on both profiles
    ASSERT_TRUE(DrawFrame({atomic}));
    ASSERT_EQ(ManagedBlocks(), 1u);
    RpAtomicSetGeometry(atomic, second, 0);
    ASSERT_NE(atomic->repEntry, nullptr);

    DebugRecorder::Get().Clear();
    RwResourcesFreeResEntry(atomic->repEntry);
    EXPECT_EQ(ManagedBlocks(), 0u);
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    EXPECT_EQ(stats.bytesReserved, 0u);
    EXPECT_TRUE(FreeBlocksDisjoint(0x012));
    EXPECT_EQ(DebugRecorder::Get().messages.size(), 0u);

    // And the next draw instances the new geometry.
    ASSERT_TRUE(DrawFrame({atomic}));
    EXPECT_EQ(ManagedBlocks(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, SkinEntryTest, ::testing::Values(D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL),
                         [](const ::testing::TestParamInfo<D3D8TestProfile> &info) {
                             return std::string(info.param == D3D8TEST_PROFILE_FULL ? "Full" : "Minimal");
                         });

} // namespace
} // namespace ostelin::test
