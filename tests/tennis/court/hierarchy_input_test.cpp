// A hierarchy's bone matrices are made again only when what they are made
// from changed: an unchanged pose leaves the matrices, the bones' modelling
// matrices and their marks alone, and they hold what a fresh update gives,
// to the bit; any change of a keyframe, a node or the hierarchy, a Forget, or
// a hierarchy of another kind makes them again.
#include "CharFixture.h"
#include "HierarchyInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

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
    // Marks a matrix no update would make, to see whether one ran.
    void Stamp() { m_Hierarchy->pMatrixArray[1].pos.x = 12345.0f; }
    bool Stamped() const { return m_Hierarchy->pMatrixArray[1].pos.x == 12345.0f; }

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
    };
    const Case cases[] = {
        {"a rotation's last bit", [](HierarchyInput *t) { t->Key(3)->q.real = std::nextafter(t->Key(3)->q.real, 2.0f); }},
        {"a translation", [](HierarchyInput *t) { t->Key(0)->t.y = 0.31f; }},
        {"a zero's sign", [](HierarchyInput *t) { t->Key(0)->t.x = -0.0f; }},
        {"a node's flags", [](HierarchyInput *t) { t->m_Hierarchy->pNodeInfo[3].flags = 0; }},
        {"a node's frame", [](HierarchyInput *t) { t->m_Hierarchy->pNodeInfo[2].pFrame = nullptr; }},
        {"the hierarchy's flags", [](HierarchyInput *t) { t->m_Hierarchy->flags |= rpHANIMHIERARCHYUPDATELTMS; }},
        {"forgotten", [](HierarchyInput *t) { t->m_Input.Forget(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Make(kSkin);
        m_Input.Forget();
        m_Input.UpdateMatrices(m_Hierarchy);
        Stamp();
        m_Input.UpdateMatrices(m_Hierarchy);
        ASSERT_TRUE(Stamped()) << "unchanged: left alone";
        c.change(this);
        m_Input.UpdateMatrices(m_Hierarchy);
        EXPECT_FALSE(Stamped());
        const Made made = Take();
        RpHAnimHierarchyUpdateMatrices(m_Hierarchy);
        EXPECT_TRUE(Same(made, Take()));
        Unmake();
    }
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
    } steps[] = {
        {"first node and last", [](HierarchyInput *t) {
             t->Key(0)->t.z = 0.5f;
             t->Key(3)->t.x = 0.75f;
         }},
        {"the last undone", [t3](HierarchyInput *t) { t->Key(3)->t = t3; }},
        {"a middle node", [](HierarchyInput *t) { t->Key(1)->q.imag.y = 0.5f; }},
        {"the middle node undone", [q1](HierarchyInput *t) { t->Key(1)->q = q1; }},
        {"a node's ID", [](HierarchyInput *t) { t->m_Hierarchy->pNodeInfo[2].nodeID = 99; }},
    };
    m_Input.UpdateMatrices(m_Hierarchy);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.change(this);
        Stamp();
        m_Input.UpdateMatrices(m_Hierarchy);
        EXPECT_FALSE(Stamped()) << "made again";
        Stamp();
        m_Input.UpdateMatrices(m_Hierarchy);
        EXPECT_TRUE(Stamped()) << "then left alone";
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
