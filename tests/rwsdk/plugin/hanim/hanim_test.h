// The fixture of the bone-hierarchy tests: the engine on the fake device with
// the animation toolkit and the plug-in attached, the counting memory table
// and the recording handler; after every test no block may be left. Helpers
// pose hierarchies with the standard key frames and compare matrices.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine_fixture.h"
#include "hanimpriv.h"
#include "memory_files.h"

namespace ostelin::test
{

using Bytes = std::vector<std::uint8_t>;

class HAnimTest : public ::testing::Test
{
  protected:
    // Override to run without free lists (every hierarchy record its own allocation).
    virtual RwUInt32 InitFlags() const { return kFreeListMode; }

    void SetUp() override
    {
        static int openParams = 0;
        ASSERT_TRUE(EngineInitForTest(InitFlags()));
        ASSERT_TRUE(RtAnimInitialize());
        ASSERT_TRUE(RpHAnimPluginAttach());
        ASSERT_TRUE(RwEngineOpen(&openParams));
        ASSERT_TRUE(RwEngineStart());
        MemoryFiles::Get().Install();
        DebugRecorder::Get().Clear();
        TakeError();
    }

    void TearDown() override
    {
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "blocks still allocated after the engine terminated";
    }

    static RwInt32 TakeError()
    {
        RwError error{};
        RwErrorGet(&error);
        return error.errorCode == E_RW_NOERROR ? 0 : error.errorCode;
    }

    static bool FlagsReported() { return DebugRecorder::Get().Has(rwDEBUGASSERT, "Invalid hierarchy node flags."); }
};

// Node i's pose: a rotation about a tilted axis and a translation, different for every node.
inline void PoseNode(RpHAnimHierarchy *hierarchy, RwInt32 i)
{
    auto *frame = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(hierarchy->currentAnim, i));
    const float angle = 0.3f + 0.2f * static_cast<float>(i);
    const float s = std::sin(angle / 2), c = std::cos(angle / 2);
    const float ax = 0.48f, ay = 0.6f, az = 0.64f;  // a unit axis
    frame->q.imag = {ax * s, ay * s, az * s};
    frame->q.real = c;
    frame->t = {1.0f + static_cast<float>(i), 0.5f * static_cast<float>(i), -0.25f * static_cast<float>(i)};
}

// Selects the standard key frames and poses every node.
inline void PoseAll(RpHAnimHierarchy *hierarchy)
{
    ASSERT_TRUE(RpHAnimHierarchySetKeyFrameCallBacks(hierarchy, rpHANIMSTDKEYFRAMETYPEID));
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
        PoseNode(hierarchy, i);
}

// Node i's local matrix, through the scheme's own apply callback.
inline RwMatrix Local(RpHAnimHierarchy *hierarchy, RwInt32 i)
{
    RwMatrix m;
    RpHAnimKeyFrameApply(&m, rtANIMGETINTERPFRAME(hierarchy->currentAnim, i));
    return m;
}

// a followed by b.
inline RwMatrix Then(const RwMatrix &a, const RwMatrix &b)
{
    RwMatrix out;
    RwMatrixMultiply(&out, &a, &b);
    return out;
}

inline void ExpectMatrixNear(const RwMatrix &a, const RwMatrix &b, float tol = 1e-5f)
{
    const RwV3d *va[4] = {&a.right, &a.up, &a.at, &a.pos};
    const RwV3d *vb[4] = {&b.right, &b.up, &b.at, &b.pos};
    for (int k = 0; k < 4; k++)
    {
        EXPECT_NEAR(va[k]->x, vb[k]->x, tol) << "row " << k;
        EXPECT_NEAR(va[k]->y, vb[k]->y, tol) << "row " << k;
        EXPECT_NEAR(va[k]->z, vb[k]->z, tol) << "row " << k;
    }
}

// A translation matrix, optionally turned about y.
inline RwMatrix Placement(RwV3d pos, float yawDegrees = 0)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    if (yawDegrees != 0)
    {
        const RwV3d yAxis = {0, 1, 0};
        RwMatrixRotate(&m, &yAxis, yawDegrees, rwCOMBINEREPLACE);
    }
    m.pos = pos;
    RwMatrixUpdate(&m);  // the position was written by hand: no identity any more
    return m;
}

// The four-bone tree: root (id 100); A (101), a child of the root with a later sibling;
// C (102), A's child; B (103), the root's last child. Node flags 0, push, pop, pop.
struct FourBones
{
    RwFrame *root, *a, *c, *b;
    RpHAnimHierarchy *hierarchy;
};

// Builds the frames and a hierarchy with these flags, hung on the root and attached.
FourBones MakeFourBones(RwInt32 hierarchyFlags);

// The frame list of the root's tree as a chunk; empty when the write fails.
Bytes WriteFrameList(RwFrame *root);
// The frames of a frame-list chunk (the list's array is freed; its roots are returned), or an
// empty list when the read fails.
std::vector<RwFrame *> ReadFrameList(const Bytes &chunk);

} // namespace ostelin::test
