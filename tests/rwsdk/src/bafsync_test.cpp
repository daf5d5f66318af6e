// Frame synchronisation: which world matrices are recomputed (each at most
// once), that every object of a dirty hierarchy is told, the order of
// hierarchies, the LTM-only pass, marks made from inside callbacks, and the
// product's checks inside a synchronisation reading as the public call's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "frame_helpers.h"

using namespace ostelin::test;

namespace
{

class FrameSync : public EngineTest
{
  protected:
    // root{mid{leaf}, side}: each moved and turned so every product matters.
    void SetUp() override
    {
        EngineTest::SetUp();
        root = RwFrameCreate();
        mid = RwFrameCreate();
        leaf = RwFrameCreate();
        side = RwFrameCreate();
        RwFrameAddChild(root, side);
        RwFrameAddChild(root, mid);
        RwFrameAddChild(mid, leaf);
        const RwV3d axis = {0.0f, 0.0f, 1.0f};
        const RwV3d moves[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 3.0f}, {4.0f, 0.0f, 0.0f}};
        RwFrame *frames[] = {root, mid, leaf, side};
        for (int i = 0; i < 4; i++) {
            RwFrameRotate(frames[i], &axis, 30.0f * (i + 1), rwCOMBINEREPLACE);
            RwFrameTranslate(frames[i], &moves[i], rwCOMBINEPOSTCONCAT);
            SyncObjectInit(&objects[i], i, &log);
            _rwObjectHasFrameSetFrame(&objects[i], frames[i]);
        }
        _rwFrameSyncDirty();
        log.clear();
    }
    void TearDown() override
    {
        for (SyncObject &o : objects)
            _rwObjectHasFrameReleaseFrame(&o);
        RwFrameDestroyHierarchy(root);
        EngineTest::TearDown();
    }

    // The world matrix a frame must have: its modelling matrix times its parent's.
    static void ExpectWorld(RwFrame *frame)
    {
        RwMatrix expected = *RwFrameGetMatrix(frame);
        for (RwFrame *p = RwFrameGetParent(frame); p; p = RwFrameGetParent(p)) {
            RwMatrix product;
            RwMatrixMultiply(&product, &expected, RwFrameGetMatrix(p));
            expected = product;
        }
        const RwMatrix &ltm = frame->ltm;
        EXPECT_NEAR(ltm.pos.x, expected.pos.x, 1e-5f);
        EXPECT_NEAR(ltm.pos.y, expected.pos.y, 1e-5f);
        EXPECT_NEAR(ltm.pos.z, expected.pos.z, 1e-5f);
        EXPECT_NEAR(ltm.right.x, expected.right.x, 1e-6f);
        EXPECT_NEAR(ltm.up.x, expected.up.x, 1e-6f);
    }

    // The matrices' rows and flags (not the padding) hold the same bits.
    static bool SameBits(const RwMatrix &a, const RwMatrix &b)
    {
        for (auto row : {&RwMatrix::right, &RwMatrix::up, &RwMatrix::at, &RwMatrix::pos})
            if (std::memcmp(&(a.*row), &(b.*row), sizeof(RwV3d)) != 0)
                return false;
        return a.flags == b.flags;
    }

    // World matrices computed through the product slot since the counter started.
    int LtmProducts() const
    {
        int total = 0;
        for (RwFrame *f : {root, mid, leaf, side})
            total += CountingProduct::Counts()[&f->ltm];
        return total;
    }

    RwFrame *root = nullptr, *mid = nullptr, *leaf = nullptr, *side = nullptr;
    SyncObject objects[4];
    std::vector<int> log;
};

TEST_F(FrameSync, AnEmptyListChangesNothing)
{
    const RwMatrix before = leaf->ltm;
    EXPECT_TRUE(_rwFrameSyncDirty());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(std::memcmp(&before, &leaf->ltm, sizeof(RwMatrix)), 0);
}

TEST_F(FrameSync, AChangedRootRecomputesEveryWorldMatrixOnce)
{
    CountingProduct count;
    const RwV3d move = {0.0f, 0.0f, 7.0f};
    RwFrameTranslate(root, &move, rwCOMBINEPOSTCONCAT);
    RwFrameTranslate(root, &move, rwCOMBINEPOSTCONCAT);
    EXPECT_EQ(rwObjectGetPrivateFlags(root), 0x0F);
    EXPECT_TRUE(_rwFrameSyncDirty());
    for (RwFrame *f : {root, mid, leaf, side})
        ExpectWorld(f);
    EXPECT_EQ(count.Counts()[&mid->ltm], 1);
    EXPECT_EQ(count.Counts()[&leaf->ltm], 1);
    EXPECT_EQ(count.Counts()[&side->ltm], 1);
    EXPECT_EQ(LtmProducts(), 3) << "the root's own is a copy";
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3})) << "depth first, a frame before its children";
    EXPECT_EQ(RwFrameDirty(root), 0u);
    for (RwFrame *f : {root, mid, leaf, side})
        EXPECT_EQ(rwObjectGetPrivateFlags(f), 0);
}

TEST_F(FrameSync, AChangedLeafRecomputesOnlyItsWorldMatrixButTellsEveryObject)
{
    CountingProduct count;
    const RwV3d move = {0.5f, 0.0f, 0.0f};
    RwFrameTranslate(leaf, &move, rwCOMBINEPRECONCAT);
    _rwFrameSyncDirty();
    ExpectWorld(leaf);
    EXPECT_EQ(LtmProducts(), 1);
    EXPECT_EQ(count.Counts()[&leaf->ltm], 1);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(FrameSync, EarlyWorldMatricesAreNotComputedAgain)
{
    CountingProduct count;
    const RwV3d xAxis = {1.0f, 0.0f, 0.0f};
    RwFrameRotate(mid, &xAxis, 15.0f, rwCOMBINEPOSTCONCAT);
    const RwMatrix *ltm = RwFrameGetLTM(leaf);
    EXPECT_EQ(ltm, &leaf->ltm);
    ExpectWorld(leaf);
    EXPECT_EQ(LtmProducts(), 2);  // mid and leaf
    EXPECT_TRUE(log.empty()) << "objects are not told by the LTM pass";
    EXPECT_EQ(rwObjectGetPrivateFlags(root), rwFRAMEPRIVATEROOTDIRTYOBJ);
    EXPECT_EQ(DirtyRoots(), (std::vector<RwFrame *>{root}));

    RwFrameGetLTM(side);  // nothing stale any more
    _rwFrameSyncDirty();
    EXPECT_EQ(LtmProducts(), 2);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(RwFrameDirty(root), 0u);
    EXPECT_EQ(rwObjectGetPrivateFlags(mid), 0);
}

TEST_F(FrameSync, HierarchiesAreSynchronisedNewestFirst)
{
    RwFrame *other = RwFrameCreate();
    SyncObject otherObject;
    SyncObjectInit(&otherObject, 9, &log);
    _rwObjectHasFrameSetFrame(&otherObject, other);  // listed first
    RwFrameUpdateObjects(side);                      // listed second: the head
    _rwFrameSyncDirty();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 9}));
    EXPECT_TRUE(DirtyRoots().empty());
    _rwObjectHasFrameReleaseFrame(&otherObject);
    RwFrameDestroy(other);
}

// A callback that marks a hierarchy already synchronised (its own, or one
// done before it) must not lose the mark: it is honoured at the next sync.
TEST_F(FrameSync, MarksMadeFromCallbacksReachTheNextSynchronisation)
{
    RwFrame *other = RwFrameCreate();
    SyncObject otherObject;
    SyncObjectInit(&otherObject, 9, &log);
    _rwObjectHasFrameSetFrame(&otherObject, other);
    RwFrameUpdateObjects(root);  // root's hierarchy first, then other's
    const RwV3d move = {0.0f, 5.0f, 0.0f};
    objects[2].onSync = [&] { RwFrameTranslate(leaf, &move, rwCOMBINEPOSTCONCAT); };  // its own
    otherObject.onSync = [&] { RwFrameTranslate(mid, &move, rwCOMBINEPOSTCONCAT); };   // done before it
    _rwFrameSyncDirty();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 9}));
    EXPECT_EQ(DirtyRoots(), (std::vector<RwFrame *>{root}));
    EXPECT_EQ(RwFrameDirty(leaf), 0x03u);

    log.clear();
    _rwFrameSyncDirty();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
    ExpectWorld(mid);
    ExpectWorld(leaf);
    EXPECT_TRUE(DirtyRoots().empty());
    _rwObjectHasFrameReleaseFrame(&otherObject);
    RwFrameDestroy(other);
}

// A world matrix read without synchronising: the same bits RwFrameGetLTM
// gives at that moment, nothing written to the frames, no mark taken away.
TEST_F(FrameSync, AnUnsyncedReadGivesTheSynchronisedBitsAndLeavesTheMarks)
{
    enum { kRoot, kMid, kLeaf, kSide, kNone };
    struct Case {
        const char *name;
        int changed;
        int read;
        bool stale; // the read frame's own LTM is out of date
    };
    const Case cases[] = {
        {"root changed, leaf read", kRoot, kLeaf, true},
        {"root changed, root read", kRoot, kRoot, true},
        {"mid changed, leaf read", kMid, kLeaf, true},
        {"leaf changed, leaf read", kLeaf, kLeaf, true},
        {"side changed, leaf read", kSide, kLeaf, false},
        {"leaf changed, mid read", kLeaf, kMid, false},
        {"nothing changed", kNone, kLeaf, false},
    };
    const RwV3d axis = {0.3f, 0.8f, 0.1f};
    const RwV3d move = {0.25f, -1.5f, 2.0f};
    RwFrame *frames[] = {root, mid, leaf, side};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.changed != kNone) {
            RwFrameRotate(frames[c.changed], &axis, 17.0f, rwCOMBINEPOSTCONCAT);
            RwFrameTranslate(frames[c.changed], &move, rwCOMBINEPOSTCONCAT);
        }
        RwMatrix ltmsBefore[4];
        RwUInt8 flagsBefore[4];
        for (int i = 0; i < 4; i++) {
            ltmsBefore[i] = frames[i]->ltm;
            flagsBefore[i] = rwObjectGetPrivateFlags(frames[i]);
        }
        const std::vector<RwFrame *> dirtyBefore = DirtyRoots();

        RwFrame *read = frames[c.read];
        RwMatrix scratch;
        std::memset(&scratch, 0xA5, sizeof scratch);
        const RwMatrix *peeked = RwFrameGetLTMUnsynced(read, &scratch);
        ASSERT_NE(peeked, nullptr);
        EXPECT_EQ(peeked, c.stale ? &scratch : &read->ltm);
        const RwMatrix unsynced = *peeked;
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(std::memcmp(&ltmsBefore[i], &frames[i]->ltm, sizeof(RwMatrix)), 0) << "frame " << i;
            EXPECT_EQ(rwObjectGetPrivateFlags(frames[i]), flagsBefore[i]) << "frame " << i;
        }
        EXPECT_EQ(DirtyRoots(), dirtyBefore);
        EXPECT_TRUE(log.empty());

        const RwMatrix *synced = RwFrameGetLTM(read);
        EXPECT_TRUE(SameBits(unsynced, *synced)) << "bit for bit, flags included";
        _rwFrameSyncDirty();
        log.clear();
    }
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

// The products are the synchronisation's own: with the identity shortcuts
// off and a counting product, each stale frame on the way down costs one, the
// root a copy, and the frames off the way none.
TEST_F(FrameSync, AnUnsyncedReadMultipliesOnlyTheWayDown)
{
    CountingProduct count;
    const RwV3d move = {0.0f, 0.0f, 7.0f};
    RwFrameTranslate(root, &move, rwCOMBINEPOSTCONCAT);
    RwMatrix scratch;
    RwFrameGetLTMUnsynced(leaf, &scratch);
    int products = 0;
    for (const auto &entry : count.Counts())
        products += entry.second;
    EXPECT_EQ(products, 2) << "mid and leaf; side is not on the way";
    EXPECT_EQ(LtmProducts(), 0) << "nothing is written to the frames";
}

TEST_F(FrameSync, AnUnsyncedReadOfAVeryDeepFrameSynchronisesInstead)
{
    RwFrame *deepest = leaf;
    std::vector<RwFrame *> chain;
    for (int i = 0; i < 70; i++) {
        RwFrame *f = RwFrameCreate();
        const RwV3d move = {0.01f * i, 0.1f, 0.0f};
        RwFrameTranslate(f, &move, rwCOMBINEREPLACE);
        RwFrameAddChild(deepest, f);
        chain.push_back(f);
        deepest = f;
    }
    RwMatrix scratch;
    const RwMatrix *ltm = RwFrameGetLTMUnsynced(deepest, &scratch);
    EXPECT_EQ(ltm, &deepest->ltm);
    EXPECT_EQ(RwFrameDirty(root), static_cast<RwUInt32>(rwFRAMEPRIVATEROOTDIRTYOBJ)) << "the LTM pass ran";
    ExpectWorld(deepest);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        RwFrameRemoveChild(*it);
        RwFrameDestroy(*it);
    }
}

TEST_F(FrameSync, AnUnsyncedReadRefusesNulls)
{
    RwMatrix scratch;
    EXPECT_EQ(RwFrameGetLTMUnsynced(nullptr, &scratch), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "frame"));
    EXPECT_EQ(RwFrameGetLTMUnsynced(leaf, nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "scratch"));
}

// The products and copies run inside the synchronising call: a failed check reads as the
// public product's (same function and text, once per product) and the world matrix is the
// public product's, on each way a world matrix is brought up to date.
TEST_F(FrameSync, ProductChecksInsideASyncReadAsThePublicCall)
{
    RwMatrix *matrix = RwFrameGetMatrix(leaf);
    matrix->flags |= rwMATRIXINTERNALIDENTITY; // a claim the rows do not keep
    DebugRecorder::Get().Clear();
    RwMatrix direct;
    RwMatrixMultiply(&direct, matrix, &mid->ltm);
    const std::vector<DebugMessage> expected = DebugRecorder::Get().messages;
    ASSERT_FALSE(expected.empty());

    const struct {
        const char *name;
        const RwMatrix *(*bring)(RwFrame *frame, RwMatrix *scratch);
    } ways[] = {
        {"unsynced read", [](RwFrame *frame, RwMatrix *scratch) { return RwFrameGetLTMUnsynced(frame, scratch); }},
        {"world matrices only", [](RwFrame *frame, RwMatrix *) -> const RwMatrix * { return RwFrameGetLTM(frame); }},
        {"whole synchronisation", [](RwFrame *frame, RwMatrix *) -> const RwMatrix * {
             _rwFrameSyncDirty();
             return &frame->ltm;
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        RwFrameUpdateObjects(leaf);
        DebugRecorder::Get().Clear();
        RwMatrix scratch;
        const RwMatrix *ltm = way.bring(leaf, &scratch);
        ASSERT_NE(ltm, nullptr);
        EXPECT_EQ(std::memcmp(&ltm->right, &direct.right, sizeof(RwV3d)), 0);
        EXPECT_EQ(std::memcmp(&ltm->pos, &direct.pos, sizeof(RwV3d)), 0);
        const std::vector<DebugMessage> &got = DebugRecorder::Get().messages;
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].type, expected[i].type);
            EXPECT_EQ(got[i].function, expected[i].function);
            EXPECT_EQ(got[i].text, expected[i].text);
        }
    }
}

} // namespace
