// A hierarchy's bone matrices are made again only when what they are made
// from changed: an unchanged pose leaves the matrices, the bones' modelling
// matrices and their marks alone, and they hold what a fresh update gives,
// to the bit; any change of a keyframe, a node or the hierarchy, a Forget, or
// a hierarchy of another kind makes them again: the changed keys' nodes and
// those below them, or all of them.
#include "CharFixture.h"
#include "HierarchyInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

class HierarchyInput : public CharFixture {
public:
    void SetUp() override
    {
        CharFixture::SetUp();
        m_Root = RwFrameCreate();
    }
    void TearDown() override
    {
        if (m_Hierarchy != nullptr) {
            m_Hierarchy->parentFrame = nullptr;
            RpHAnimHierarchyDestroy(m_Hierarchy);
        }
        RwFrameDestroyHierarchy(m_Root);
        CharFixture::TearDown();
    }
    // root{a{b}, c}, each bone a frame of its own, posed off the identity.
    void Make(RwInt32 flags)
    {
        const RwUInt32 nodeFlags[4] = {rpHANIMPUSHPARENTMATRIX, rpHANIMPUSHPARENTMATRIX, rpHANIMPOPPARENTMATRIX,
                                       rpHANIMPOPPARENTMATRIX};
        const RwInt32 ids[4] = {10, 11, 12, 13};
        m_Hierarchy = RpHAnimHierarchyCreate(4, nodeFlags, ids, flags, sizeof(RpHAnimStdInterpFrame));
        ASSERT_NE(m_Hierarchy, nullptr);
        RpHAnimHierarchySetKeyFrameCallBacks(m_Hierarchy, rpHANIMSTDKEYFRAMETYPEID);
        RpHAnimFrameSetID(m_Root, 10);
        RpHAnimFrameSetHierarchy(m_Root, m_Hierarchy);
        RwFrame *parent = m_Root;
        for (int i = 1; i < 4; i++) {
            m_Bones[i] = RwFrameCreate();
            RpHAnimFrameSetID(m_Bones[i], ids[i]);
            RwFrameAddChild(i == 3 ? m_Root : parent, m_Bones[i]);
            parent = m_Bones[i];
        }
        m_Bones[0] = m_Root;
        RpHAnimHierarchyAttach(m_Hierarchy);
        const RwV3d axis = {0.2f, 0.9f, 0.4f};
        for (int i = 0; i < 4; i++) {
            RpHAnimStdInterpFrame *key = Key(i);
            RtQuatRotate(&key->q, &axis, 20.0f * (i + 1), rwCOMBINEREPLACE);
            key->t = RwV3d{0.1f * i, 0.3f, -0.2f * i};
        }
    }
    // The hierarchy and the bones below the root gone (the deepest first).
    void Unmake()
    {
        m_Hierarchy->parentFrame = nullptr;
        RpHAnimHierarchyDestroy(m_Hierarchy);
        m_Hierarchy = nullptr;
        for (int i : {2, 1, 3}) {
            RwFrameRemoveChild(m_Bones[i]);
            RwFrameDestroy(m_Bones[i]);
        }
    }
    RpHAnimStdInterpFrame *Key(int node)
    {
        return static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(m_Hierarchy->currentAnim, node));
    }
    // The rows of every matrix and modelling matrix, bit for bit.
    struct Made {
        RwMatrix matrices[4];
        RwMatrix modelling[4];
    };
    Made Take()
    {
        Made m;
        for (int i = 0; i < 4; i++) {
            m.matrices[i] = m_Hierarchy->pMatrixArray[i];
            m.modelling[i] = m_Bones[i]->matrix;
        }
        return m;
    }
    static bool SameRows(const RwMatrix &a, const RwMatrix &b)
    {
        for (auto row : {&RwMatrix::right, &RwMatrix::up, &RwMatrix::at, &RwMatrix::pos})
            if (std::memcmp(&(a.*row), &(b.*row), sizeof(RwV3d)) != 0)
                return false;
        return a.flags == b.flags;
    }
    static bool Same(const Made &a, const Made &b)
    {
        for (int i = 0; i < 4; i++)
            if (!SameRows(a.matrices[i], b.matrices[i]) || !SameRows(a.modelling[i], b.modelling[i]))
                return false;
        return true;
    }
    // Marks a node's matrix as no update would make it, to see whether it was made.
    void Stamp(int node = 1) { m_Hierarchy->pMatrixArray[node].pos.x = 12345.0f; }
    bool Stamped(int node = 1) const { return m_Hierarchy->pMatrixArray[node].pos.x == 12345.0f; }

    RwFrame *m_Root = nullptr;
    RwFrame *m_Bones[4] = {};
    RpHAnimHierarchy *m_Hierarchy = nullptr;
    CHierarchyInput m_Input;
};

constexpr RwInt32 kSkin = rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYLOCALSPACEMATRICES;

TEST_F(HierarchyInput, AnUnchangedPoseIsLeftAsAFreshUpdateWouldMakeIt)
{
    Make(kSkin);
    m_Input.UpdateMatrices(m_Hierarchy);
    const Made first = Take();
    RwFrameGetLTM(m_Bones[2]);
    _rwFrameSyncDirty();
    ASSERT_EQ(RwFrameDirty(m_Root), 0u);

    m_Input.UpdateMatrices(m_Hierarchy);
    EXPECT_EQ(RwFrameDirty(m_Root), 0u) << "no bone marked again";
    EXPECT_TRUE(Same(first, Take()));
    RpHAnimHierarchyUpdateMatrices(m_Hierarchy);
    EXPECT_TRUE(Same(first, Take())) << "what a fresh update gives";
    EXPECT_EQ(ostelin::test::DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

TEST_F(HierarchyInput, AnyChangeOfWhatTheMatricesAreMadeFromMakesThemAgain)
{
    struct Case {
        const char *what;
        std::function<void(HierarchyInput *)> change;
        std::vector<int> reached; // nodes that must be made again
    };
    const std::vector<int> all = {0, 1, 2, 3};
    const Case cases[] = {
        {"a rotation's last bit", [](HierarchyInput *t) { t->Key(3)->q.real = std::nextafter(t->Key(3)->q.real, 2.0f); }, {3}},
        {"a rotation's x by a bit", [](HierarchyInput *t) { t->Key(3)->q.imag.x = std::nextafter(t->Key(3)->q.imag.x, 2.0f); }, {3}},
        {"a rotation's y by a bit", [](HierarchyInput *t) { t->Key(3)->q.imag.y = std::nextafter(t->Key(3)->q.imag.y, 2.0f); }, {3}},
        {"a rotation's z by a bit", [](HierarchyInput *t) { t->Key(3)->q.imag.z = std::nextafter(t->Key(3)->q.imag.z, 2.0f); }, {3}},
        {"a translation's z by a bit", [](HierarchyInput *t) { t->Key(3)->t.z = std::nextafter(t->Key(3)->t.z, 2.0f); }, {3}},
        {"a translation", [](HierarchyInput *t) { t->Key(0)->t.y = 0.31f; }, all},
        {"a zero's sign", [](HierarchyInput *t) { t->Key(0)->t.x = -0.0f; }, all},
        {"a branch's key", [](HierarchyInput *t) { t->Key(1)->t.z = 0.25f; }, {1, 2}},
        {"a node's flags", [](HierarchyInput *t) { t->m_Hierarchy->pNodeInfo[3].flags = 0; }, all},
        {"a node's frame", [](HierarchyInput *t) { t->m_Hierarchy->pNodeInfo[2].pFrame = nullptr; }, {2}},
        {"the hierarchy's flags", [](HierarchyInput *t) { t->m_Hierarchy->flags |= rpHANIMHIERARCHYUPDATELTMS; }, all},
        {"forgotten", [](HierarchyInput *t) { t->m_Input.Forget(); }, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Make(kSkin);
        m_Input.Forget();
        m_Input.UpdateMatrices(m_Hierarchy);
        for (int node : c.reached)
            Stamp(node);
        m_Input.UpdateMatrices(m_Hierarchy);
        for (int node : c.reached)
            ASSERT_TRUE(Stamped(node)) << "unchanged: left alone";
        c.change(this);
        m_Input.UpdateMatrices(m_Hierarchy);
        for (int node : c.reached)
            EXPECT_FALSE(Stamped(node)) << node;
        const Made made = Take();
        RpHAnimHierarchyUpdateMatrices(m_Hierarchy);
        EXPECT_TRUE(Same(made, Take()));
        Unmake();
    }
}

// A changed key makes its node and the nodes below it again and leaves the
// rest, yet marks every bone as a whole update does.
TEST_F(HierarchyInput, OnlyTheChangedBranchIsMadeAgain)
{
    Make(kSkin);
    m_Input.UpdateMatrices(m_Hierarchy);
    const RwMatrix sibling = m_Hierarchy->pMatrixArray[3];
    RwFrameGetLTM(m_Bones[2]);
    _rwFrameSyncDirty();
    ASSERT_EQ(RwFrameDirty(m_Root), 0u);

    Stamp(1);
    Stamp(2);
    Stamp(3);
    Key(1)->q.imag.x = 0.125f;
    m_Input.UpdateMatrices(m_Hierarchy);
    EXPECT_FALSE(Stamped(1));
    EXPECT_FALSE(Stamped(2)) << "below the changed node";
    EXPECT_TRUE(Stamped(3)) << "another branch: left alone";
    RwUInt8 marks[4];
    for (int i = 0; i < 4; i++)
        marks[i] = rwObjectGetPrivateFlags(m_Bones[i]);
    m_Hierarchy->pMatrixArray[3] = sibling;
    const Made made = Take();
    _rwFrameSyncDirty();
    RpHAnimHierarchyUpdateMatrices(m_Hierarchy);
    EXPECT_TRUE(Same(made, Take()));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(marks[i], rwObjectGetPrivateFlags(m_Bones[i])) << "bone " << i << " marked as by a whole update";
    EXPECT_EQ(ostelin::test::DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

// Poses changed at random, a few keys or none at a time, for many frames:
// after each update the matrices and the bones' modelling and world
// matrices are what a whole update gives, to the bit.
TEST_F(HierarchyInput, RandomKeyChangesMatchTheWholeUpdate)
{
    Make(kSkin);
    unsigned int seed = 12345u;
    auto next = [&seed](unsigned int n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 400; step++) {
        SCOPED_TRACE(step);
        const unsigned int changes = next(3);
        for (unsigned int k = 0; k < changes; k++) {
            RpHAnimStdInterpFrame *key = Key(static_cast<int>(next(4)));
            const RwV3d axis = {0.1f * static_cast<float>(next(10)), 1.0f, 0.2f};
            if (next(2) == 0)
                RtQuatRotate(&key->q, &axis, static_cast<float>(next(360)), rwCOMBINEREPLACE);
            else
                key->t.y = 0.01f * static_cast<float>(next(100));
        }
        m_Input.UpdateMatrices(m_Hierarchy);
        const Made made = Take();
        RwMatrix ltms[4];
        for (int i = 0; i < 4; i++)
            ltms[i] = *RwFrameGetLTM(m_Bones[i]);
        RpHAnimHierarchyUpdateMatrices(m_Hierarchy);
        ASSERT_TRUE(Same(made, Take()));
        for (int i = 0; i < 4; i++)
            ASSERT_TRUE(SameRows(ltms[i], *RwFrameGetLTM(m_Bones[i]))) << "bone " << i;
    }
    EXPECT_EQ(ostelin::test::DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

// What is kept is always the last input in whole: a change undone, or a
// change past an earlier one, is a change again.
TEST_F(HierarchyInput, TheLastInputIsKeptWhole)
{
    Make(kSkin);
    const RtQuat q1 = Key(1)->q;
    const RwV3d t3 = Key(3)->t;
    const struct {
        const char *what;
        std::function<void(HierarchyInput *)> change;
        int reached; // a node the step must make again
    } steps[] = {
        {"first node and last", [](HierarchyInput *t) {
             t->Key(0)->t.z = 0.5f;
             t->Key(3)->t.x = 0.75f;
         }, 1},
        {"the last undone", [t3](HierarchyInput *t) { t->Key(3)->t = t3; }, 3},
        {"a middle node", [](HierarchyInput *t) { t->Key(1)->q.imag.y = 0.5f; }, 2},
        {"the middle node undone", [q1](HierarchyInput *t) { t->Key(1)->q = q1; }, 1},
        {"a node's ID", [](HierarchyInput *t) { t->m_Hierarchy->pNodeInfo[2].nodeID = 99; }, 2},
    };
    m_Input.UpdateMatrices(m_Hierarchy);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.change(this);
        Stamp(step.reached);
        m_Input.UpdateMatrices(m_Hierarchy);
        EXPECT_FALSE(Stamped(step.reached)) << "made again";
        Stamp(step.reached);
        m_Input.UpdateMatrices(m_Hierarchy);
        EXPECT_TRUE(Stamped(step.reached)) << "then left alone";
    }
}

// Matrices in world space follow the root's parent, and world matrices
// written into the bones depend on when the tree was last synchronised:
// those hierarchies are always updated.
TEST_F(HierarchyInput, OtherKindsOfHierarchyAreAlwaysUpdated)
{
    for (RwInt32 flags : {RwInt32(0), RwInt32(rpHANIMHIERARCHYUPDATEMODELLINGMATRICES),
                          RwInt32(kSkin | rpHANIMHIERARCHYUPDATELTMS)}) {
        SCOPED_TRACE(flags);
        Make(flags);
        m_Input.Forget();
        m_Input.UpdateMatrices(m_Hierarchy);
        Stamp();
        m_Input.UpdateMatrices(m_Hierarchy);
        EXPECT_FALSE(Stamped());
        Unmake();
    }
}

} // namespace
