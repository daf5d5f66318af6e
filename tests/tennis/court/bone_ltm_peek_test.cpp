// A bone's world matrix read with the products kept between reads is the
// engine's unsynchronised reading to the bit, whatever changed since the last
// read, and reading writes nothing: no frame's matrices, no marks.
#include "BoneLTMPeek.h"
#include "CharFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

class BoneLTMPeek : public CharFixture {
public:
    void TearDown() override
    {
        for (RwFrame *root : m_Roots)
            RwFrameDestroyHierarchy(root);
        CharFixture::TearDown();
    }
    // A chain of frames from a new root, each turned and moved off the
    // identity; the deepest is returned.
    RwFrame *Chain(int length)
    {
        RwFrame *parent = RwFrameCreate();
        m_Roots.push_back(parent);
        Turn(parent, 1);
        for (int i = 1; i < length; i++) {
            RwFrame *f = RwFrameCreate();
            RwFrameAddChild(parent, f);
            Turn(f, i + 1);
            parent = f;
        }
        return parent;
    }
    static void Turn(RwFrame *f, int k)
    {
        const RwV3d axis = {0.3f, 0.8f, 0.5f}, move = {0.1f * k, 0.25f, -0.05f * k};
        RwFrameRotate(f, &axis, 7.0f * k, rwCOMBINEPOSTCONCAT);
        RwFrameTranslate(f, &move, rwCOMBINEPOSTCONCAT);
    }
    static bool SameRows(const RwMatrix &a, const RwMatrix &b)
    {
        for (auto row : {&RwMatrix::right, &RwMatrix::up, &RwMatrix::at, &RwMatrix::pos})
            if (std::memcmp(&(a.*row), &(b.*row), sizeof(RwV3d)) != 0)
                return false;
        return a.flags == b.flags;
    }
    // Every frame's matrices and marks from the root down.
    struct State {
        std::vector<RwMatrix> matrices;
        std::vector<RwUInt8> marks;
    };
    static State Take(RwFrame *leaf)
    {
        State s;
        for (RwFrame *f = leaf; f != nullptr; f = RwFrameGetParent(f)) {
            s.matrices.push_back(f->matrix);
            s.matrices.push_back(f->ltm);
            s.marks.push_back(rwObjectGetPrivateFlags(f));
        }
        return s;
    }
    static bool Same(const State &a, const State &b)
    {
        if (a.matrices.size() != b.matrices.size() || a.marks != b.marks)
            return false;
        for (size_t i = 0; i < a.matrices.size(); i++)
            if (!SameRows(a.matrices[i], b.matrices[i]))
                return false;
        return true;
    }
    // The kept reading of each frame equals the engine's, and nothing changed.
    void ExpectEngineReading(const std::vector<RwFrame *> &frames)
    {
        for (RwFrame *f : frames) {
            const State before = Take(f);
            RwMatrix kept, engine;
            const RwMatrix *a = m_Peek.Peek(f, &kept);
            const RwMatrix *b = RwFrameGetLTMUnsynced(f, &engine);
            ASSERT_TRUE(a != nullptr && b != nullptr);
            EXPECT_TRUE(SameRows(*a, *b));
            EXPECT_EQ(a == &f->ltm, b == &f->ltm) << "the frame's own matrix when it is valid";
            EXPECT_TRUE(Same(before, Take(f))) << "nothing written";
        }
    }

    std::vector<RwFrame *> m_Roots;
    CBoneLTMPeek m_Peek;
};

TEST_F(BoneLTMPeek, ReadsAsTheEngineWhateverChangedBetweenReads)
{
    RwFrame *leaf = Chain(6);
    RwFrame *mid = RwFrameGetParent(RwFrameGetParent(leaf));
    RwFrame *root = RwFrameGetRoot(leaf);
    // A second branch off the middle frame shares the way down to it.
    RwFrame *side = RwFrameCreate();
    RwFrameAddChild(mid, side);
    Turn(side, 9);
    const std::vector<RwFrame *> read = {leaf, side, mid, RwFrameGetParent(leaf)};

    const struct {
        const char *what;
        std::function<void()> change;
    } steps[] = {
        {"a new tree, every matrix stale", [] {}},
        {"nothing changed", [] {}},
        {"a middle frame turned", [mid] { Turn(mid, 3); }},
        {"the same turn undone by a new matrix of the old bits", [mid] {
             const RwMatrix m = mid->matrix;
             Turn(mid, 4);
             mid->matrix = m;
         }},
        {"the tree synchronised", [root] { RwFrameGetLTM(root); }},
        {"only the leaf changed since", [leaf] { Turn(leaf, 2); }},
        {"the root moved", [root] { Turn(root, 5); }},
        {"the root's matrix flags changed", [root] {
             RwFrameGetMatrix(root)->flags ^= rwMATRIXINTERNALIDENTITY;
             RwFrameUpdateObjects(root);
         }},
        {"forgotten", [this] { m_Peek.Forget(); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ExpectEngineReading(read);
    }
}

// A product is kept only while both matrices it was made of are the same to
// the bit: one bit more in any float of a frame's matrix (the parent of the
// next frame down) is read afresh.
TEST_F(BoneLTMPeek, OneBitOfAnyFloatOfAMatrixIsReadAfresh)
{
    RwFrame *leaf = Chain(5);
    RwFrame *mid = RwFrameGetParent(RwFrameGetParent(leaf));
    const std::vector<RwFrame *> read = {leaf, mid};
    ExpectEngineReading(read);
    const struct {
        const char *name;
        RwV3d RwMatrix::*row;
    } rows[] = {{"right", &RwMatrix::right}, {"up", &RwMatrix::up}, {"at", &RwMatrix::at}, {"pos", &RwMatrix::pos}};
    for (const auto &row : rows)
        for (int axis = 0; axis < 3; axis++) {
            SCOPED_TRACE(testing::Message() << row.name << " " << "xyz"[axis]);
            RwV3d &v = RwFrameGetMatrix(mid)->*row.row;
            float &value = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
            value = std::nextafter(value, 10.0f);
            RwFrameUpdateObjects(mid);
            ExpectEngineReading(read);
        }
}

// A product made from a kept parent trusts that parent while it is the same
// product it was made from: a parent made again in between (changed, read on
// its own first, or its slot taken by another frame and given back) must show
// in the next reading of every frame below it, whichever is read first.
TEST_F(BoneLTMPeek, AParentMadeAgainShowsBelowItWhateverTheOrderOfReads)
{
    RwFrame *leaf = Chain(6);
    RwFrame *parent = RwFrameGetParent(leaf);
    RwFrame *mid = RwFrameGetParent(parent);
    // Frames enough to take every slot, their way shared with nothing else.
    RwFrame *crowd = Chain(CBoneLTMPeek::kKept + 2);

    const struct {
        const char *what;
        std::function<void()> change;
        std::vector<RwFrame *> order;
    } steps[] = {
        {"first reading, leaf first", [] {}, {leaf, parent, mid}},
        {"the leaf's parent turned, read before the leaf", [parent] { Turn(parent, 4); }, {parent, leaf}},
        {"the middle frame turned, the leaf read first", [mid] { Turn(mid, 5); }, {leaf, parent}},
        {"the middle frame turned, read alone, then turned back to the old bits",
         [this, mid] {
             const RwMatrix m = mid->matrix;
             Turn(mid, 6);
             RwMatrix scratch;
             m_Peek.Peek(mid, &scratch);
             mid->matrix = m;
             RwFrameUpdateObjects(mid);
         },
         {leaf, parent, mid}},
        {"every slot taken by other frames, then the parent turned", [this, crowd, parent] {
             ExpectEngineReading({crowd});
             for (RwFrame *f = crowd; f != nullptr; f = RwFrameGetParent(f)) {
                 RwMatrix scratch;
                 m_Peek.Peek(f, &scratch);
             }
             Turn(parent, 7);
         },
         {parent, leaf, mid}},
        {"nothing changed since", [] {}, {leaf, parent, mid}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ExpectEngineReading(step.order);
    }
}

// More frames than products kept share slots, and a way deeper than the
// kept depth is left to the engine: still the engine's reading.
TEST_F(BoneLTMPeek, SharedSlotsAndDeepWaysStillReadAsTheEngine)
{
    RwFrame *deep = Chain(CBoneLTMPeek::kKept + 8);
    RwFrame *deeper = Chain(CBoneLTMPeek::kDepth + 4);
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass);
        ExpectEngineReading({deep, deeper, RwFrameGetParent(deep)});
        Turn(RwFrameGetParent(RwFrameGetParent(deep)), 6);
    }
}

} // namespace
