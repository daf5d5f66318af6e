// Every resource a skinned draw needs, failed in turn on both adapter
// profiles: the draw shows nothing, nothing is left made, the manager's blocks
// stay disjoint, and the next frame draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "d3d8device.h"
#include "skin_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

struct Failure
{
    const char *name;
    bool withHierarchy;                // without one the vertices go to a managed range on both profiles
    std::function<void()> inject;      // called inside the camera update, right before the draw
    bool keepsEntry;                   // the instancing succeeded; only this draw's memory failed
};

// Two meshes: index buffers are the first two resources made and the first two locks.
const Failure kFailures[] = {
    {"entry", true, [] { TestMemory::Get().FailAllocation(1); }, false},
    {"first index buffer", true, [] { D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY); }, false},
    {"second index buffer", true,
     [] { D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY, 1); }, false},
    {"index lock", true, [] { D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, 1); }, false},
    {"managed range", false, [] { D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY, 2); },
     false},
    {"managed range lock", false, [] { D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, 2); }, false},
};

class SkinFailureTest : public SkinD3D8Test,
                        public ::testing::WithParamInterface<std::tuple<D3D8TestProfile, size_t>>
{
  protected:
    void SetUp() override
    {
        SkinD3D8Test::SetUp();
        ASSERT_TRUE(StartOn(std::get<0>(GetParam())));
    }

    RpAtomic *TwoMeshAtomic(bool withHierarchy)
    {
        SkinShape shape;
        shape.numVertices = 6;
        shape.numMaterials = 2;
        shape.triangles = {{2, 3, 4, 0}, {3, 4, 5, 0}, {0, 1, 2, 1}, {1, 2, 3, 1}};
        return MakeAtomic(MakeGeometry(shape), withHierarchy ? MakeHierarchy() : nullptr);
    }

    // Draws once with the injection; the number of indexed draws the device received.
    size_t DrawWith(RpAtomic *atomic, const std::function<void()> &inject)
    {
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        EXPECT_TRUE(RwCameraBeginUpdate(m_Camera->camera));
        if (inject)
            inject();
        RpAtomicRender(atomic);
        TestMemory::Get().FailAllocation(0);
        RwCameraEndUpdate(m_Camera->camera);
        D3D8TestRecord(false);
        return D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE);
    }
};

TEST_P(SkinFailureTest, AFailedResourceDrawsNothingLeavesNothingAndTheNextFrameDraws)
{
    const Failure &failure = kFailures[std::get<1>(GetParam())];
    RpAtomic *atomic = TwoMeshAtomic(failure.withHierarchy);
    const int managedBefore = D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_MANAGED);

    DebugRecorder::Get().Clear();
    EXPECT_EQ(DrawWith(atomic, failure.inject), 0u);
    if (std::string(failure.name) == "entry")
    {
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "NULL != resEntry"));
    }
    EXPECT_EQ(EntryOf(atomic) != nullptr, failure.keepsEntry);
    if (!failure.keepsEntry)
    {
        EXPECT_EQ(ManagedBlocks(), 0u);
        // Index buffers are managed; device buffers of the manager stay until it closes.
        const int vertexBuffers = static_cast<int>(ManagedBuffers());
        EXPECT_EQ(D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_MANAGED), managedBefore + vertexBuffers);
    }
    EXPECT_TRUE(FreeBlocksDisjoint(0x012));

    EXPECT_EQ(DrawWith(atomic, nullptr), 2u);
    EXPECT_NE(EntryOf(atomic), nullptr);
}

std::string FailureName(const ::testing::TestParamInfo<std::tuple<D3D8TestProfile, size_t>> &info)
{
    std::string name = std::string(std::get<0>(info.param) == D3D8TEST_PROFILE_FULL ? "Full_" : "Minimal_") +
                       kFailures[std::get<1>(info.param)].name;
    for (char &c : name)
        if (c == ' ')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Resources, SkinFailureTest,
                         ::testing::Combine(::testing::Values(D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL),
                                            ::testing::Range<size_t>(0, std::size(kFailures))),
                         FailureName);

// This draw's vertex memory: the dynamic lock with hardware transform and lighting, the managed
// range (and its lock) of an atomic whose range went back or was never taken without it.
using SkinDrawMemoryTest = SkinD3D8Test;

TEST_F(SkinDrawMemoryTest, AFailedDynamicLockSkipsTheDraw)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    SkinShape shape;
    RpAtomic *atomic = MakeAtomic(MakeGeometry(shape), MakeHierarchy());
    ASSERT_TRUE(DrawFrame({atomic}));
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    DrawFrame({atomic});
    EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 0u);
    EXPECT_EQ(D3D8TestPendingFailures(D3D8TEST_FAIL_LOCK), 0);
    D3D8TestClearCalls();
    EXPECT_TRUE(DrawFrame({atomic}));
    EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 1u);
    D3D8TestRecord(false);
}

TEST_F(SkinDrawMemoryTest, WithoutAManagedRangeTheMinimalProfileSkipsTheDraw)
{
    // Instanced on the full profile's path (a hierarchy: no range), then drawn as the minimal
    // profile needs a range that cannot be had, or locked.
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_MINIMAL));
    SkinShape shape;
    RpAtomic *atomic = MakeAtomic(MakeGeometry(shape), MakeHierarchy());
    _rpSkinGlobals.hwTransformAndLight = TRUE;
    ASSERT_TRUE(DrawFrame({atomic}));
    _rpSkinGlobals.hwTransformAndLight = FALSE;
    const std::function<void()> failures[] = {
        [] { D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY); },
        [] { D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL); },
    };
    for (const auto &fail : failures)
    {
        fail();
        D3D8TestClearCalls();
        D3D8TestRecord(true);
        DrawFrame({atomic});
        D3D8TestRecord(false);
        EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 0u);
        EXPECT_TRUE(FreeBlocksDisjoint(0x012));
    }
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    EXPECT_TRUE(DrawFrame({atomic}));
    D3D8TestRecord(false);
    EXPECT_EQ(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE), 1u);
    EXPECT_TRUE(RecordsOf(atomic)->pooled);
}

} // namespace
} // namespace ostelin::test
