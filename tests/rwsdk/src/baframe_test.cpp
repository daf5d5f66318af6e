// Frames: structure (child order, moving, removing, cycles refused), marking
// and the dirty list, cloning (order, roots, failures part-way), destruction
// (children made roots, parents detached), frames in caller memory, objects on
// frames, and creation without memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "frame_helpers.h"

using namespace ostelin::test;

namespace
{

class Frame : public EngineTest
{
};

// As the tests below show, 0x03 sits on the root of a hierarchy with pending work and 0x0C on the
// frame that changed. In each pair the lower bit stands for world matrices and the higher one for
// attached objects. A root that itself changed has 0x0F.
RwUInt8 Flags(const RwFrame *f) { return rwObjectGetPrivateFlags(f); }

// Gives the direct children in list order. The callback returns its child because a null result
// would end the walk, and it gets the vector through the data pointer because it cannot capture.
std::vector<RwFrame *> Children(RwFrame *frame)
{
    std::vector<RwFrame *> children;
    RwFrameForAllChildren(
        frame,
        [](RwFrame *child, void *data) {
            static_cast<std::vector<RwFrame *> *>(data)->push_back(child);
            return child;
        },
        &children);
    return children;
}

// Every frame of the subtree has root as its root.
bool RootIs(RwFrame *frame, RwFrame *root)
{
    // Each frame stores its root directly, so moving a subtree must rewrite the pointer in every
    // descendant. The recursion checks them all and stops at the first mismatch.
    if (frame->root != root)
        return false;
    for (RwFrame *c = frame->child; c; c = c->next)
        if (!RootIs(c, root))
            return false;
    return true;
}

TEST_F(Frame, NewFrameIsACleanRoot)
{
    RwFrame *f = RwFrameCreate();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(RwFrameGetParent(f), nullptr);
    EXPECT_EQ(RwFrameGetRoot(f), f);
    EXPECT_EQ(RwFrameCount(f), 1);
    EXPECT_EQ(RwFrameDirty(f), 0u);
    EXPECT_EQ(RwFrameGetMatrix(f)->flags, rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL);
    EXPECT_EQ(_rwMatrixIdentityError(RwFrameGetMatrix(f)), 0.0f);
    // The world matrix is already valid without a synchronisation, which is why a new frame need
    // not be in the dirty list.
    EXPECT_EQ(_rwMatrixIdentityError(RwFrameGetLTM(f)), 0.0f);
    EXPECT_TRUE(DirtyRoots().empty());
    EXPECT_TRUE(RwFrameDestroy(f));
    // Destroying null counts as success for both functions.
    EXPECT_TRUE(RwFrameDestroy(nullptr));
    EXPECT_TRUE(RwFrameDestroyHierarchy(nullptr));
}

TEST_F(Frame, ChildrenComeInReverseOrderOfAddingAndMoveBetweenParents)
{
    RwFrame *p = RwFrameCreate();
    RwFrame *q = RwFrameCreate();
    RwFrame *a = RwFrameCreate();
    RwFrame *b = RwFrameCreate();
    EXPECT_EQ(RwFrameAddChild(p, a), p);
    RwFrameAddChild(p, b);
    // Adding puts the child at the head of the list, so b, added last, comes first.
    EXPECT_EQ(Children(p), (std::vector<RwFrame *>{b, a}));
    // The count includes the frame itself: p, a and b.
    EXPECT_EQ(RwFrameCount(p), 3);

    int visits = 0;  // a null result stops the walk
    RwFrameForAllChildren(
        p, [](RwFrame *, void *n) -> RwFrame * { ++*static_cast<int *>(n); return nullptr; }, &visits);
    EXPECT_EQ(visits, 1);

    RwFrameAddChild(q, b);  // an attached child moves
    EXPECT_EQ(Children(p), (std::vector<RwFrame *>{a}));
    EXPECT_EQ(Children(q), (std::vector<RwFrame *>{b}));
    EXPECT_EQ(RwFrameGetRoot(b), q);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);

    // The walk reads the next sibling first, so a callback may destroy its child.
    RwFrameAddChild(p, b);
    RwFrameForAllChildren(
        p, [](RwFrame *child, void *) { RwFrameDestroy(child); return child; }, nullptr);
    EXPECT_TRUE(Children(p).empty());
    RwFrameDestroy(p);
    RwFrameDestroy(q);
}

// R{A{A1}} synchronised clean, then one operation: the private flags of R, A
// and A1 and the dirty list that must follow.
struct MarkCase
{
    const char *name;
    // A plain function pointer means the operations cannot capture. They get the three frames of
    // the hierarchy and x, a separate root that most cases leave alone.
    void (*op)(RwFrame *r, RwFrame *a, RwFrame *a1, RwFrame *x);
    RwUInt8 r, a, a1;
    const char *listed;  // names of the roots in the dirty list, head first
};

const RwV3d kStep = {1.0f, 0.0f, 0.0f};

TEST_F(Frame, OperationsMarkTheChangedFrameAndListItsRootOnce)
{
    // Static, because the captureless operation that attaches it could not reach a local with
    // automatic storage.
    static SyncObject object;
    const MarkCase cases[] = {
        {"translate a child", [](RwFrame *, RwFrame *a, RwFrame *, RwFrame *) {
             // Only the moved frame gets 0x0C. A1 stays at 0 although its world matrix is out of
             // date too, since the synchronisation works down from A and reaches it.
             RwFrameTranslate(a, &kStep, rwCOMBINEPOSTCONCAT); }, 0x03, 0x0C, 0x00, "R"},
        {"change the root", [](RwFrame *r, RwFrame *, RwFrame *, RwFrame *) { RwFrameUpdateObjects(r); },
         0x0F, 0x00, 0x00, "R"},
        {"several changes", [](RwFrame *r, RwFrame *a, RwFrame *a1, RwFrame *) {
             // Four changes in one hierarchy leave one list entry. R has its root bits and its own
             // change bits together, 0x03 | 0x0C = 0x0F.
             RwFrameRotate(a1, &kStep, 10.0f, rwCOMBINEREPLACE);
             RwFrameScale(a, &kStep, rwCOMBINEPRECONCAT);
             RwFrameSetIdentity(a1);
             RwFrameOrthoNormalize(r); }, 0x0F, 0x0C, 0x0C, "R"},
        {"remove a child", [](RwFrame *, RwFrame *, RwFrame *a1, RwFrame *) { RwFrameRemoveChild(a1); },
         0x00, 0x00, 0x0F, "A1"},
        {"add a dirty root", [](RwFrame *, RwFrame *, RwFrame *a1, RwFrame *x) {
             // The translation puts x in the dirty list as a root. Once it is added under A1 it is
             // a root no more, so its entry has to go and R must stand in the list instead.
             RwFrameTranslate(x, &kStep, rwCOMBINEREPLACE);
             RwFrameAddChild(a1, x); }, 0x03, 0x00, 0x00, "R"},
        {"world matrices early", [](RwFrame *, RwFrame *a, RwFrame *a1, RwFrame *) {
             RwFrameTransform(a, RwFrameGetMatrix(a1), rwCOMBINEPRECONCAT);
             // Asking for a world matrix brings the hierarchy's matrices up to date at once and
             // clears the matrix bits: R goes from 0x03 to 0x02 and A from 0x0C to 0x08. The
             // object bits remain, so R stays listed until the next synchronisation.
             RwFrameGetLTM(a1); }, 0x02, 0x08, 0x00, "R"},
        {"attach an object", [](RwFrame *, RwFrame *, RwFrame *a1, RwFrame *) {
             // Attaching marks the frame as a matrix change would, so that the next
             // synchronisation reaches the new object.
             SyncObjectInit(&object, 1, nullptr);
             _rwObjectHasFrameSetFrame(&object, a1); }, 0x03, 0x00, 0x0C, "R"},
    };
    for (const MarkCase &c : cases) {
        RwFrame *r = RwFrameCreate(), *a = RwFrameCreate(), *a1 = RwFrameCreate(), *x = RwFrameCreate();
        RwFrameAddChild(r, a);
        RwFrameAddChild(a, a1);
        // Adding children marks frames as well. Synchronising first clears that, so the flags
        // below come from the operation alone.
        _rwFrameSyncDirty();
        c.op(r, a, a1, x);
        EXPECT_EQ(Flags(r), c.r) << c.name;
        EXPECT_EQ(Flags(a), c.a) << c.name;
        EXPECT_EQ(Flags(a1), c.a1) << c.name;
        std::string listed;
        // Joining one name per entry also catches duplicates and wrong order: a root listed twice
        // would give "RR".
        for (RwFrame *root : DirtyRoots())
            listed += root == r ? "R" : root == a1 ? "A1" : root == x ? "X" : "?";
        EXPECT_EQ(listed, c.listed) << c.name;
        _rwObjectHasFrameReleaseFrame(&object);
        // The object outlives this case's frames, so its parent pointer is cleared before they are
        // destroyed.
        rwObjectSetParent(&object, nullptr);
        // Removing a frame that has no parent raises an assertion, and the test ends by requiring
        // that none was raised.
        if (RwFrameGetParent(x))
            RwFrameRemoveChild(x);
        // Leaves go first. Destroying a parent before its children would turn them into new dirty
        // roots.
        for (RwFrame *f : {x, a1, a, r})
            RwFrameDestroy(f);
        EXPECT_TRUE(DirtyRoots().empty()) << c.name;
    }
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

TEST_F(Frame, RemovingAChildMakesItTheRootOfItsSubtree)
{
    RwFrame *r = RwFrameCreate(), *a = RwFrameCreate(), *b = RwFrameCreate(), *c = RwFrameCreate();
    RwFrameAddChild(r, a);
    RwFrameAddChild(r, b);  // r: b, a
    RwFrameAddChild(a, c);
    _rwFrameSyncDirty();
    // The detached frame keeps its own subtree, so c has to get a as its root along with a itself.
    EXPECT_EQ(RwFrameRemoveChild(a), a);
    EXPECT_EQ(Children(r), (std::vector<RwFrame *>{b}));
    EXPECT_EQ(RwFrameGetParent(a), nullptr);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_TRUE(RootIs(a, a));
    // The frame is now a listed root and a changed frame at once, since its world matrix no longer
    // includes the old parent's. The old root r is not marked: nothing that remains in it has
    // moved.
    EXPECT_EQ(Flags(a), 0x0F);
    EXPECT_EQ(DirtyRoots(), (std::vector<RwFrame *>{a}));

    EXPECT_EQ(RwFrameRemoveChild(a), nullptr);  // not a child any more
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "RwFrameGetParent(child)"));
    RwFrameDestroyHierarchy(a);
    RwFrameDestroyHierarchy(r);
}

// Making a frame a child of itself or of a descendant would close a cycle.
TEST_F(Frame, AddingAnAncestorAsAChildIsRefusedAndChangesNothing)
{
    RwFrame *r = RwFrameCreate(), *a = RwFrameCreate(), *b = RwFrameCreate();
    RwFrameAddChild(r, a);
    RwFrameAddChild(a, b);
    _rwFrameSyncDirty();
    // Each pair is parent, then child: the root under its grandchild, a parent under its own
    // child, and a frame under itself, both inside the hierarchy and at its top.
    const std::pair<RwFrame *, RwFrame *> attempts[] = {{b, r}, {b, a}, {a, a}, {r, r}};
    for (const auto &[parent, child] : attempts) {
        // Clearing each time makes every attempt raise its own assertion; one left from the
        // previous pair would otherwise satisfy the check.
        DebugRecorder::Get().Clear();
        EXPECT_EQ(RwFrameAddChild(parent, child), nullptr);
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!rwFrameIsAParentOf(child, parent)"));
    }
    EXPECT_EQ(RwFrameGetParent(r), nullptr);
    EXPECT_EQ(RwFrameGetParent(a), r);
    EXPECT_EQ(RwFrameGetParent(b), a);
    EXPECT_EQ(b->child, nullptr);
    EXPECT_TRUE(RootIs(r, r));
    EXPECT_EQ(RwFrameCount(r), 3);
    // The list was emptied by the synchronisation above, so finding it still empty shows that the
    // refusal happens before anything is marked.
    EXPECT_TRUE(DirtyRoots().empty());
    RwFrameDestroyHierarchy(r);
}

TEST_F(Frame, DestroyingAFrameMakesEachChildARoot)
{
    RwFrame *p = RwFrameCreate(), *c1 = RwFrameCreate(), *c2 = RwFrameCreate(), *g = RwFrameCreate();
    RwFrame *other = RwFrameCreate();
    RwFrameAddChild(p, c1);
    RwFrameAddChild(p, c2);
    RwFrameAddChild(c2, g);
    const RwV3d up = {0.0f, 2.0f, 0.0f};
    RwFrameTranslate(g, &up, rwCOMBINEREPLACE);
    // The offset of p gives its descendants an x of 1 in world space. Its disappearance later
    // proves that the children no longer inherit from the destroyed frame.
    RwFrameTranslate(p, &kStep, rwCOMBINEREPLACE);
    _rwFrameSyncDirty();

    EXPECT_TRUE(RwFrameDestroy(p));
    for (RwFrame *child : {c1, c2}) {
        EXPECT_EQ(RwFrameGetParent(child), nullptr);
        EXPECT_EQ(child->next, nullptr);
        EXPECT_TRUE(RootIs(child, child));
        // RwFrameDirty reports the root bits only, so a marked root gives 0x03 here whatever
        // change bits it also carries.
        EXPECT_EQ(RwFrameDirty(child), 0x03u);
    }
    // Only direct children become roots. The grandchild stays under c2 and has its root pointer
    // moved from p to c2.
    EXPECT_EQ(RwFrameGetRoot(g), c2);

    // A former child can be attached again, and its world matrix follows its new parent.
    RwFrameTranslate(other, &up, rwCOMBINEREPLACE);
    EXPECT_EQ(RwFrameAddChild(other, c2), other);
    _rwFrameSyncDirty();
    // The y values add up along the new chain: 2 from other, 0 from c2 and 2 from g. The x is 0
    // because p's step went with p.
    EXPECT_EQ(RwFrameGetLTM(g)->pos.y, 4.0f);
    EXPECT_EQ(RwFrameGetLTM(g)->pos.x, 0.0f);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RwFrameDestroyHierarchy(other);
    RwFrameDestroy(c1);
    EXPECT_TRUE(DirtyRoots().empty());
}

TEST_F(Frame, DestroyingASubtreeDetachesItFromItsParent)
{
    RwFrame *p = RwFrameCreate(), *sibling = RwFrameCreate(), *c = RwFrameCreate(), *g = RwFrameCreate();
    RwFrameAddChild(p, sibling);
    RwFrameAddChild(p, c);  // p: c, sibling
    RwFrameAddChild(c, g);
    RwFrameTranslate(g, &kStep, rwCOMBINEREPLACE);
    EXPECT_TRUE(RwFrameDestroyHierarchy(c));
    EXPECT_EQ(Children(p), (std::vector<RwFrame *>{sibling}));
    EXPECT_EQ(RwFrameCount(p), 2);
    // The removed subtree must leave no entry of its own, only its old root p. A pointer to a
    // freed frame in this list would be followed by the next synchronisation.
    EXPECT_EQ(DirtyRoots(), (std::vector<RwFrame *>{p}));
    _rwFrameSyncDirty();  // walks p's hierarchy: nothing freed is reached
    RwFrameDestroyHierarchy(p);
}

TEST_F(Frame, CloneCopiesTheHierarchyWithChildrenReversed)
{
    RwFrame *r = RwFrameCreate(), *a = RwFrameCreate(), *b = RwFrameCreate(), *a1 = RwFrameCreate();
    RwFrameAddChild(r, b);
    RwFrameAddChild(r, a);  // r: a, b
    RwFrameAddChild(a, a1);
    const RwV3d move = {3.0f, 4.0f, 5.0f};
    RwFrameTranslate(a1, &move, rwCOMBINEREPLACE);
    SyncObject object;
    SyncObjectInit(&object, 1, nullptr);
    // Gives the source an object, so that the check on the copy's object list has something that
    // could have been carried over.
    _rwObjectHasFrameSetFrame(&object, a);

    RwFrame *copy = RwFrameCloneHierarchy(r);  // r is dirty (0x03), a1 changed (0x0C)
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(RootIs(r, r)) << "the source's roots are put back";
    EXPECT_TRUE(RootIs(copy, copy));
    EXPECT_EQ(RwFrameCount(copy), 4);
    std::vector<RwFrame *> kids = Children(copy);
    ASSERT_EQ(kids.size(), 2u);
    // The clone adds each copied child at the head of the new list. The source order a, b
    // therefore becomes b', a', and the copy of a is at index 1.
    RwFrame *copyA = kids[1];  // b', a'
    EXPECT_EQ(Children(kids[0]).size(), 0u);
    ASSERT_EQ(Children(copyA).size(), 1u);
    RwFrame *copyA1 = copyA->child;
    EXPECT_EQ(RwFrameGetMatrix(copyA1)->pos.z, 5.0f);
    // The change bits of a1 come along with its copy, which keeps the pending work of the source
    // pending in the copy.
    EXPECT_EQ(Flags(copyA1), 0x0C);
    EXPECT_TRUE(rwLinkListEmpty(&copyA->objects)) << "objects are not copied";
    // The copy's root gets all four bits although the source root has only 0x03, because the whole
    // new hierarchy has yet to be synchronised.
    EXPECT_EQ(Flags(copy), 0x0F);
    // The copy was listed after r and stands before it: new entries go to the head.
    EXPECT_EQ(DirtyRoots(), (std::vector<RwFrame *>{copy, r}));

    // The copy's world matrices are its own.
    EXPECT_EQ(RwFrameGetLTM(copyA1)->pos.y, 4.0f);
    _rwFrameSyncDirty();
    // The object is a local variable linked into a's object list, so it is unlinked before the
    // frame is destroyed.
    _rwObjectHasFrameReleaseFrame(&object);
    RwFrameDestroyHierarchy(copy);
    RwFrameDestroyHierarchy(r);
}

// A copy that fails part-way (no memory for a frame, or a plug-in constructor
// refusing) gives NULL, leaves the source whole and releases exactly what it
// built: destructors run only on data that was constructed.
class FrameCloneFailure : public ::testing::TestWithParam<RwUInt32>
{
  protected:
    void TearDown() override
    {
        // The test shuts the engine down after each round. Doing it here as well covers a round
        // that an ASSERT ended early.
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    }
};

TEST_P(FrameCloneFailure, ReleasesOnlyWhatItBuilt)
{
    FramePluginProbe &probe = FramePluginProbe::Get();
    // Round 0 starves the copy of memory and round 1 makes the plug-in constructor refuse. With n
    // from 1 to 5, each of the five frames is once the one that fails.
    for (int failure = 0; failure < 2; failure++) {
        for (int n = 1; n <= 5; n++) {
            ASSERT_TRUE(EngineStartWithFramePlugin(GetParam()));
            // r{a{a1, a2}, b}: the copy needs five frames; the nth fails.
            RwFrame *r = RwFrameCreate(), *a = RwFrameCreate(), *b = RwFrameCreate();
            RwFrame *a1 = RwFrameCreate(), *a2 = RwFrameCreate();
            RwFrameAddChild(r, b);
            RwFrameAddChild(r, a);
            RwFrameAddChild(a, a2);
            RwFrameAddChild(a, a1);
            RwFrameUpdateObjects(r);
            // Holds the number of live constructions for the source alone, five frames, which is
            // what must remain after the failed copy has been undone.
            const size_t sourceFrames = probe.constructed.size();
            TestMemory &memory = TestMemory::Get();
            if (failure == 0) {
                memory.FailFrom(n);  // the nth frame of the copy gets no memory (and none after)
            } else {
                // The source's own constructions are taken out of the count, so failConstructAt
                // refers to frames of the copy. With n = 3 two copied frames are complete and must
                // be destroyed, and the third must not be.
                probe.constructs = 0;
                probe.failConstructAt = n;
            }
            RwFrame *copy = RwFrameCloneHierarchy(r);
            // Both failure switches go back to normal before the checks, since the clean-up and
            // the next round need working allocation and constructors.
            memory.FailFrom(0);
            probe.failConstructAt = 0;
            EXPECT_EQ(copy, nullptr);
            EXPECT_EQ(probe.strayDestructs, 0) << "failure " << failure << " at " << n;
            EXPECT_EQ(probe.strayCopies, 0);
            EXPECT_EQ(probe.constructed.size(), sourceFrames) << "failure " << failure << " at " << n;
            EXPECT_TRUE(RootIs(r, r));
            // Only the source may be listed. An entry for the abandoned copy would point at
            // released memory when the next line synchronises.
            EXPECT_EQ(DirtyRoots(), (std::vector<RwFrame *>{r}));
            _rwFrameSyncDirty();
            RwFrameDestroyHierarchy(r);
            EXPECT_TRUE(probe.constructed.empty());
            EngineShutdownForTest();
            EXPECT_EQ(memory.live.size(), 0u);
        }
    }
}

// Only the plain mode is used, where the nth frame meets the nth allocation. Frames served from a
// preallocated block would not notice the memory failure.
INSTANTIATE_TEST_SUITE_P(Modes, FrameCloneFailure, ::testing::Values(kPlainMode), EngineModeName);

class FramePlugin : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    }
};

TEST_F(FramePlugin, DataIsConstructedCopiedAndDestroyedWithItsFrame)
{
    ASSERT_TRUE(EngineStartWithFramePlugin(kFreeListMode));
    FramePluginProbe &probe = FramePluginProbe::Get();
    EXPECT_EQ(RwFrameGetPluginOffset(FramePluginProbe::kPluginID), probe.offset);
    // The plug-in data must start on an 8-byte boundary within the frame.
    EXPECT_EQ(probe.offset % 8, 0);
    RwFrame *r = RwFrameCreate(), *c = RwFrameCreate();
    RwFrameAddChild(r, c);
    FramePluginProbe::Data(c, probe.offset) = 42;
    EXPECT_TRUE(RwFrameValidatePlugins(c));
    RwFrame *copy = RwFrameCloneHierarchy(r);
    EXPECT_EQ(FramePluginProbe::Data(copy->child, probe.offset), 42u);
    // Two frames of the source and two of the copy: each copied frame constructs its own data
    // before the value is copied in.
    EXPECT_EQ(probe.constructed.size(), 4u);
    RwFrameDestroyHierarchy(copy);
    RwFrameDestroyHierarchy(r);
    EXPECT_TRUE(probe.constructed.empty());
    EXPECT_EQ(probe.strayDestructs, 0);

    // A constructor that fails makes the create fail, with nothing left behind.
    probe.constructs = 0;
    // The counter was reset just before, so the very next construction is refused.
    probe.failConstructAt = 1;
    EXPECT_EQ(RwFrameCreate(), nullptr);
    probe.failConstructAt = 0;
    // Synchronising now would run into the half-made frame if the failed create had left it in the
    // dirty list.
    _rwFrameSyncDirty();
}

TEST_F(FramePlugin, FramesInCallerMemoryStayStaticAndCannotBeDestroyed)
{
    ASSERT_TRUE(EngineStartWithFramePlugin(kFreeListMode, true));
    // Plug-in data lies behind the RwFrame structure in the same memory, so the caller has to
    // reserve more than sizeof(RwFrame). The 64 extra bytes are for that.
    alignas(RwFrame) RwUInt8 storage[sizeof(RwFrame) + 64];
    auto *frame = reinterpret_cast<RwFrame *>(storage);
    EXPECT_TRUE(RwFrameInit(frame));
    EXPECT_EQ(Flags(frame), rwFRAMEPRIVATESTATIC);
    RwFrame *child = RwFrameCreate();
    RwFrameAddChild(frame, child);
    RwFrameTranslate(frame, &kStep, rwCOMBINEREPLACE);
    _rwFrameSyncDirty();
    // Synchronising clears the dirty bits but must keep the static bit, which is what later stops
    // RwFrameDestroy from releasing memory it does not own.
    EXPECT_EQ(Flags(frame), rwFRAMEPRIVATESTATIC);
    EXPECT_EQ(RwFrameGetLTM(child)->pos.x, 1.0f);

    // A copy lives in free-list memory: it is not static and is destroyed as usual.
    RwFrame *copy = RwFrameCloneHierarchy(frame);
    EXPECT_EQ(Flags(copy), 0x0F);
    EXPECT_TRUE(RwFrameDestroyHierarchy(copy));
    // The count is checked before the refused destroy below, which raises an assertion on purpose.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);

    EXPECT_FALSE(RwFrameDestroy(frame));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT,
                                         "!(rwObjectGetPrivateFlags(frame) & rwFRAMEPRIVATESTATIC)"));
    EXPECT_EQ(frame->child, child) << "refused: the frame is untouched";
    // RwFrameDeInit is the counterpart of RwFrameInit: it destroys the plug-in data and detaches
    // the children but leaves the memory to the caller. The child was allocated separately and
    // still needs its own destroy.
    EXPECT_TRUE(RwFrameDeInit(frame));
    EXPECT_EQ(RwFrameGetParent(child), nullptr);
    RwFrameDestroy(child);
    EXPECT_TRUE(FramePluginProbe::Get().constructed.empty());
}

TEST_F(Frame, ObjectsAreVisitedLastAttachedFirstAndMoveBetweenFrames)
{
    RwFrame *f = RwFrameCreate(), *g = RwFrameCreate();
    SyncObject objects[3];
    for (int i = 0; i < 3; i++) {
        SyncObjectInit(&objects[i], i, nullptr);
        _rwObjectHasFrameSetFrame(&objects[i], f);
    }
    // Collects object ids in visiting order and ends the walk after stopAfter of them. A limit of
    // 0 means no limit, because the size is compared after the push and is at least 1 by then.
    auto ids = [](RwFrame *frame, int stopAfter) {
        struct Walk
        {
            std::vector<int> ids;
            int stopAfter;
        } walk{{}, stopAfter};
        RwFrameForAllObjects(
            frame,
            [](RwObject *object, void *data) -> RwObject * {
                auto *w = static_cast<Walk *>(data);
                // The cast back from RwObject relies on the object header being at the very start
                // of SyncObject.
                w->ids.push_back(reinterpret_cast<SyncObject *>(object)->id);
                return static_cast<int>(w->ids.size()) == w->stopAfter ? nullptr : object;
            },
            &walk);
        return walk.ids;
    };
    EXPECT_EQ(ids(f, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(ids(f, 2), (std::vector<int>{2, 1}));

    _rwFrameSyncDirty();
    _rwObjectHasFrameSetFrame(&objects[1], g);  // moves; only the new frame is marked
    EXPECT_EQ(ids(f, 0), (std::vector<int>{2, 0}));
    EXPECT_EQ(ids(g, 0), (std::vector<int>{1}));
    EXPECT_EQ(RwFrameDirty(f), 0u);
    EXPECT_EQ(RwFrameDirty(g), 0x03u);
    EXPECT_EQ(rwObjectGetParent(&objects[1]), g);

    // Setting a null frame detaches the object, as releasing it does for the other two.
    _rwObjectHasFrameSetFrame(&objects[1], nullptr);
    EXPECT_TRUE(ids(g, 0).empty());
    _rwObjectHasFrameReleaseFrame(&objects[0]);
    EXPECT_EQ(ids(f, 0), (std::vector<int>{2}));
    _rwObjectHasFrameReleaseFrame(&objects[2]);
    RwFrameDestroy(f);
    RwFrameDestroy(g);
}

class FrameModes : public EngineModeTest
{
};

TEST_P(FrameModes, CreateFailsWithoutMemoryAndLeavesNothing)
{
    std::vector<RwFrame *> held;
    // In free-list mode a create could still succeed from the preallocated block while allocation
    // fails. Holding 50 frames uses it up, so the next create has to ask for memory.
    if (GetParam() == kFreeListMode)
        for (int i = 0; i < 50; i++)
            held.push_back(RwFrameCreate());  // fill the preallocated block
    TestMemory::Get().FailFrom(1);
    EXPECT_EQ(RwFrameCreate(), nullptr);
    // The other modes hold no frames, so there is nothing to clone and only the failed create is
    // tested.
    RwFrame *source = held.empty() ? nullptr : held[0];
    if (source) {
        EXPECT_EQ(RwFrameCloneHierarchy(source), nullptr);
    }
    TestMemory::Get().FailFrom(0);
    for (RwFrame *f : held)
        RwFrameDestroy(f);
    // Neither the failed create nor the failed clone may leave an entry in the dirty list.
    EXPECT_TRUE(DirtyRoots().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameModes, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
