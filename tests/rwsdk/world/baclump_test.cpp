// Clumps: membership of lights and cameras (the record the attach registers on
// both, cleared at creation and not carried over by a camera's clone, a member
// destroyed while still listed), the clump's defaults and plug-in data, walks
// that survive removal, rendering, destruction with shared geometries,
// cloning (order, failures) and the space clump.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rpworldpriv.h"
#include "test_memory.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

// Adds nothing to the base fixture. The separate name gives the member tests their own suite and
// parameter instantiation, and they run without the clump plug-in that the later fixture
// registers.
class ClumpMemberTest : public WorldTest
{
};

// A made-up, non-null address that only marks a member as owned. The tests store it and compare
// it; nothing here dereferences it, so no real clump is needed to fill in a membership record.
RpClump *const kSomeClump = reinterpret_cast<RpClump *>(static_cast<uintptr_t>(0x1000));

TEST_P(ClumpMemberTest, LightsAndCamerasCarryAClearedMembershipRecord)
{
    // A negative offset means the plug-in was never registered on that object type. The record
    // accessors used below depend on both registrations, so this is checked first.
    EXPECT_GE(RpLightGetPluginOffset(rwID_CLUMP), 0);
    EXPECT_GE(RwCameraGetPluginOffset(rwID_CLUMP), 0);

    RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
    RwCamera *camera = RwCameraCreate();
    EXPECT_EQ(RpLightGetClump(light), nullptr);
    EXPECT_EQ(RwCameraGetClump(camera), nullptr);
    // The record has two independent parts, the owner pointer and the list link. A cleared pointer
    // says nothing about the link, so each is checked for both kinds of member.
    EXPECT_FALSE(rwLLLinkAttached(&_rpClumpLightExt(light)->inClumpLink));
    EXPECT_FALSE(rwLLLinkAttached(&_rpClumpCameraExt(camera)->inClumpLink));
    EXPECT_TRUE(RpLightValidatePlugins(light));

    // A clone starts outside any clump, whatever its source belongs to.
    RwLinkList cameras;
    rwLinkListInitialize(&cameras);
    // Membership is written by hand, pointer and link together, instead of through a clump. The
    // source then has both parts set, and a copier that carried over either one would show in the
    // clone.
    _rpClumpCameraExt(camera)->clump = kSomeClump;
    rwLinkListAddLLLink(&cameras, &_rpClumpCameraExt(camera)->inClumpLink);
    RwCamera *clone = RwCameraClone(camera);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RwCameraGetClump(camera), kSomeClump);
    EXPECT_EQ(RwCameraGetClump(clone), nullptr);
    EXPECT_FALSE(rwLLLinkAttached(&_rpClumpCameraExt(clone)->inClumpLink));
    // Removal joins the neighbours but leaves the link's own pointers as they were; initialising
    // it is what makes it read as detached. Both that and the null owner are needed, because
    // destroying a camera with either part still set raises an assert.
    rwLinkListRemoveLLLink(&_rpClumpCameraExt(camera)->inClumpLink);
    rwLLLinkInitialize(&_rpClumpCameraExt(camera)->inClumpLink);
    _rpClumpCameraExt(camera)->clump = nullptr;

    // Counted once before and once after the destructions, so a failure shows whether the creation
    // and cloning steps or the destroy calls raised the assert.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RwCameraDestroy(clone);
    RwCameraDestroy(camera);
    RpLightDestroy(light);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u) << "detached members are destroyed quietly";
}

// A member destroyed while still listed is reported, and taken out of the list rather than
// left there pointing into freed memory: the list's other members stay reachable.
TEST_P(ClumpMemberTest, AMemberDestroyedWhileListedIsReportedAndUnlinked)
{
    // One row per kind of member. The asserts field holds the exact texts expected from the
    // destruction, in the order they are raised.
    struct Case
    {
        const char *what;
        bool light;
        std::vector<std::string> asserts;
    };
    // Each destruction must report twice, first for the attached link and then for the owner still
    // set. The texts are the asserted expressions themselves, so rewording or reordering those
    // asserts means changing this table too.
    const Case cases[] = {
        {"light", true, {"!rwLLLinkAttached(&lightExt->inClumpLink)", "!(lightExt->clump)"}},
        {"camera", false, {"!rwLLLinkAttached(&cameraExt->inClumpLink)", "!(cameraExt->clump)"}},
    };
    for (const Case &c : cases)
    {
        RwLinkList members;
        rwLinkListInitialize(&members);
        // Both kinds are created in each round, but only the kind under test is listed. The other
        // pair stays detached and is destroyed at the end of the round.
        RpLight *lights[2] = {RpLightCreate(rpLIGHTTYPEPOINT), RpLightCreate(rpLIGHTTYPEPOINT)};
        RwCamera *cameras[2] = {RwCameraCreate(), RwCameraCreate()};
        for (int i = 0; i < 2; i++)
        {
            rpClumpMemberExt *ext = c.light ? _rpClumpLightExt(lights[i]) : _rpClumpCameraExt(cameras[i]);
            ext->clump = kSomeClump;
            rwLinkListAddLLLink(&members, &ext->inClumpLink);
        }
        // Drops anything recorded during set-up, because the comparison below is against the whole
        // list of asserts and not a search within it.
        DebugRecorder::Get().Clear();
        if (c.light)
            RpLightDestroy(lights[0]);
        else
            RwCameraDestroy(cameras[0]);
        EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT), c.asserts) << c.what;

        rpClumpMemberExt *survivor = c.light ? _rpClumpLightExt(lights[1]) : _rpClumpCameraExt(cameras[1]);
        // With two members listed and the first destroyed, the survivor must be both the first and
        // the last entry. Checking both ends proves that the forward and the backward pointers
        // were repaired.
        EXPECT_EQ(rwLinkListGetFirstLLLink(&members), &survivor->inClumpLink) << c.what;
        EXPECT_EQ(rwLinkListGetLastLLLink(&members), &survivor->inClumpLink) << c.what;
        // The survivor is detached fully by hand, otherwise its own destruction below would raise
        // the same two asserts.
        rwLinkListRemoveLLLink(&survivor->inClumpLink);
        rwLLLinkInitialize(&survivor->inClumpLink);
        survivor->clump = nullptr;
        EXPECT_TRUE(rwLinkListEmpty(&members));
        // Skips the member already destroyed above. In the light round this loop starts at 1 and
        // the camera loop at 0; in the camera round it is the other way about.
        for (int i = c.light ? 1 : 0; i < 2; i++)
            RpLightDestroy(lights[i]);
        for (int i = c.light ? 0 : 1; i < 2; i++)
            RwCameraDestroy(cameras[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ClumpMemberTest, OSTELIN_ENGINE_MODES, EngineModeName);

// --- Clumps ---

// A test plug-in on clumps: a word, counted constructions, copied by the copier.
constexpr RwUInt32 kClumpPluginID = 0xFF72;
// Stays at -1 until the plug-in is registered. ClumpWord adds it to the clump's address, so that
// accessor is valid only after the attach has succeeded.
RwInt32 s_ClumpOffset = -1;
// Raised by the plug-in's constructor and lowered by its destructor, so it equals the number of
// clumps alive. The failure tests use it to detect a partial clump left behind.
int s_ClumpLive = 0;

RwUInt32 &ClumpWord(RpClump *clump) { return *RWPLUGINOFFSET(RwUInt32, clump, s_ClumpOffset); }

// Attach hook for the clump tests. It attaches the world plug-in first, gives up if that fails,
// and reports success only when the clump registration returned a usable offset.
bool AttachWorldAndClumpPlugin()
{
    if (!RpWorldPluginAttach())
        return false;
    // The three callbacks are constructor, destructor and copier. The constructor zeroes the word,
    // so a non-zero word in a clone can have come only from the copier.
    s_ClumpOffset = RpClumpRegisterPlugin(
        sizeof(RwUInt32), kClumpPluginID,
        [](void *object, RwInt32 offset, RwInt32) -> void * {
            *RWPLUGINOFFSET(RwUInt32, object, offset) = 0;
            s_ClumpLive++;
            return object;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            s_ClumpLive--;
            return object;
        },
        [](void *dst, const void *src, RwInt32 offset, RwInt32) -> void * {
            *RWPLUGINOFFSET(RwUInt32, dst, offset) = *RWPLUGINOFFSET(RwUInt32, const_cast<void *>(src), offset);
            return dst;
        });
    return s_ClumpOffset >= 0;
}

// Reading the error also resets it, so a call whose result is ignored serves to discard a stale
// error before the step under test.
RwError TakeError()
{
    RwError error{};
    RwErrorGet(&error);
    return error;
}

class ClumpTest : public WorldTest
{
  protected:
    // Plug-ins have to be registered before the engine opens, because registration fixes the size
    // and layout of the objects created afterwards.
    EnginePluginHook BeforeOpen() const override { return AttachWorldAndClumpPlugin; }
    void TearDown() override
    {
        // Checked before the base tear-down, while the count still reflects what the test itself
        // left alive. A non-zero value means a clump was leaked, or destroyed without its
        // destructor running.
        EXPECT_EQ(s_ClumpLive, 0);
        WorldTest::TearDown();
    }

    // An atomic on a new child frame of root, holding geometry.
    static RpAtomic *AtomicOn(RwFrame *root, RpGeometry *geometry)
    {
        // The geometry may be null, for tests that need only frames. When one is given, the atomic
        // takes its own reference and the caller keeps its own. The new frame belongs to root's
        // hierarchy and goes with it, while the atomic must still be added to a clump or destroyed
        // by the caller.
        RpAtomic *atomic = RpAtomicCreate();
        RwFrame *frame = RwFrameCreate();
        RwFrameAddChild(root, frame);
        RpAtomicSetFrame(atomic, frame);
        RpAtomicSetGeometry(atomic, geometry, 0);
        return atomic;
    }

    static std::vector<RpAtomic *> Atomics(RpClump *clump)
    {
        // Collects the atomics in walk order, which lets tests compare order as well as
        // membership. The callback is a plain function pointer and cannot capture, so the vector
        // travels through the data argument; returning the atomic keeps the walk going.
        std::vector<RpAtomic *> seen;
        RpClumpForAllAtomics(
            clump,
            [](RpAtomic *atomic, void *data) {
                static_cast<std::vector<RpAtomic *> *>(data)->push_back(atomic);
                return atomic;
            },
            &seen);
        return seen;
    }
};

TEST_P(ClumpTest, ANewClumpIsEmptyWithTheDefaultCallBack)
{
    RpClump *clump = RpClumpCreate();
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(RpClumpGetFrame(clump), nullptr);
    EXPECT_EQ(RpClumpGetCallBack(clump), nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(clump), 0);
    EXPECT_EQ(RpClumpGetNumLights(clump), 0);
    EXPECT_EQ(RpClumpGetNumCameras(clump), 0);
    EXPECT_EQ(s_ClumpLive, 1);
    EXPECT_TRUE(RpClumpValidatePlugins(clump));
    EXPECT_EQ(RpClumpGetPluginOffset(kClumpPluginID), s_ClumpOffset);

    RpClumpCallBack own = [](RpClump *c, void *) { return c; };
    RpClumpSetCallBack(clump, own);
    EXPECT_EQ(RpClumpGetCallBack(clump), own);
    // Setting null goes back to the default, which reads back as null just as on a new clump.
    RpClumpSetCallBack(clump, nullptr);
    EXPECT_EQ(RpClumpGetCallBack(clump), nullptr);
    EXPECT_TRUE(RpClumpDestroy(clump));

    if (GetParam() == kPlainMode)
    {
        // Arms the first allocation to fail, so creation must return null; 0 turns the failure off
        // again. The tear-down count also proves that no constructor ran without its destructor.
        TestMemory::Get().FailAllocation(1);
        EXPECT_EQ(RpClumpCreate(), nullptr);
        TestMemory::Get().FailAllocation(0);
    }
}

TEST_P(ClumpTest, MembersAreListedLatestFirstAndRemovalClearsTheOwner)
{
    RpClump *clump = RpClumpCreate();
    RpAtomic *a = RpAtomicCreate();
    RpAtomic *b = RpAtomicCreate();
    RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
    RwCamera *camera = RwCameraCreate();
    RpClumpAddAtomic(clump, a);
    RpClumpAddAtomic(clump, b);
    RpClumpAddLight(clump, light);
    RpClumpAddCamera(clump, camera);
    // Each add puts the atomic at the front: after a and then b, the walk gives b, a.
    EXPECT_EQ(Atomics(clump), (std::vector<RpAtomic *>{b, a}));
    EXPECT_EQ(RpAtomicGetClump(a), clump);
    EXPECT_EQ(RpLightGetClump(light), clump);
    EXPECT_EQ(RwCameraGetClump(camera), clump);
    EXPECT_EQ(RpClumpGetNumLights(clump), 1);
    EXPECT_EQ(RpClumpGetNumCameras(clump), 1);

    RpClumpRemoveLight(clump, light);
    EXPECT_EQ(RpLightGetClump(light), nullptr);
    EXPECT_EQ(RpClumpGetNumLights(clump), 0);
    RpClumpRemoveAtomic(clump, a);
    EXPECT_EQ(RpAtomicGetClump(a), nullptr);
    EXPECT_EQ(Atomics(clump), (std::vector<RpAtomic *>{b}));
    // Removal hands ownership back to the test, so the light and the atomic must be destroyed
    // here. The clump no longer reaches them.
    RpLightDestroy(light);
    RpAtomicDestroy(a);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RpClumpDestroy(clump);   // takes b and the camera with it
}

// Callbacks that remove or destroy their member, or stop the walk, per kind of member.
TEST_P(ClumpTest, WalksSurviveRemovalAndStopAtNull)
{
    // The first two actions differ only for atomics, which are either kept for later or destroyed
    // inside the callback. Lights and cameras are removed and destroyed in both cases.
    enum Action { kRemove, kDestroy, kStop };
    for (Action action : {kRemove, kDestroy, kStop})
    {
        RpClump *clump = RpClumpCreate();
        for (int i = 0; i < 3; i++)
        {
            RpClumpAddAtomic(clump, RpAtomicCreate());
            RpClumpAddLight(clump, RpLightCreate(rpLIGHTTYPEPOINT));
            RpClumpAddCamera(clump, RwCameraCreate());
        }
        // One instance serves all three walks, so calls is a running total over atomics, lights
        // and cameras.
        struct Walk
        {
            RpClump *clump;
            Action action;
            int calls = 0;
            std::vector<RpAtomic *> removed;   // destroyed after the walk
        } walk{clump, action, 0, {}};
        // The walk must have read the next link before calling back, since the callback unlinks
        // the member and may free it. The walk returns the clump even when the callback stops it
        // with null.
        EXPECT_EQ(RpClumpForAllAtomics(
                      clump,
                      [](RpAtomic *atomic, void *data) -> RpAtomic * {
                          auto *w = static_cast<Walk *>(data);
                          w->calls++;
                          if (w->action == kStop)
                              return nullptr;
                          RpClumpRemoveAtomic(w->clump, atomic);
                          if (w->action == kDestroy)
                              RpAtomicDestroy(atomic);
                          else
                              w->removed.push_back(atomic);
                          return atomic;
                      },
                      &walk),
                  clump);
        EXPECT_EQ(RpClumpForAllLights(
                      clump,
                      [](RpLight *light, void *data) -> RpLight * {
                          auto *w = static_cast<Walk *>(data);
                          w->calls++;
                          if (w->action == kStop)
                              return nullptr;
                          RpClumpRemoveLight(w->clump, light);
                          RpLightDestroy(light);
                          return light;
                      },
                      &walk),
                  clump);
        EXPECT_EQ(RpClumpForAllCameras(
                      clump,
                      [](RwCamera *camera, void *data) -> RwCamera * {
                          auto *w = static_cast<Walk *>(data);
                          w->calls++;
                          if (w->action == kStop)
                              return nullptr;
                          RpClumpRemoveCamera(w->clump, camera);
                          RwCameraDestroy(camera);
                          return camera;
                      },
                      &walk),
                  clump);
        for (RpAtomic *atomic : walk.removed)
            RpAtomicDestroy(atomic);
        const int left = action == kStop ? 3 : 0;
        // Stopping gives one call in each of the three walks, so 3 calls and all 3 members of each
        // kind left. Otherwise 3 walks over 3 members make 9 calls and leave none.
        EXPECT_EQ(walk.calls, action == kStop ? 3 : 9) << action;
        EXPECT_EQ(RpClumpGetNumAtomics(clump), left) << action;
        EXPECT_EQ(RpClumpGetNumLights(clump), left) << action;
        EXPECT_EQ(RpClumpGetNumCameras(clump), left) << action;
        RpClumpDestroy(clump);
    }
}

// Render callbacks receive only the atomic and no data argument, so the record of calls has to
// live outside the test.
std::vector<RpAtomic *> s_Rendered;

TEST_P(ClumpTest, RenderingTriesEveryFlaggedAtomicAndFailsWhenOneFails)
{
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    RpAtomic *good = AtomicOn(root, nullptr);
    RpAtomic *failing = AtomicOn(root, nullptr);
    RpAtomic *hidden = AtomicOn(root, nullptr);
    RpAtomic *last = AtomicOn(root, nullptr);
    const RpAtomicCallBackRender record = [](RpAtomic *atomic) -> RpAtomic * {
        s_Rendered.push_back(atomic);
        return atomic;
    };
    // The hidden atomic gets the recording callback too, so rendering it by mistake would show up
    // in the list.
    for (RpAtomic *atomic : {good, hidden, last})
        RpAtomicSetRenderCallBack(atomic, record);
    RpAtomicSetRenderCallBack(failing, [](RpAtomic *atomic) -> RpAtomic * {
        s_Rendered.push_back(atomic);
        return nullptr;
    });
    // Replaces the flags set at creation, leaving the render flag off; this alone must keep the
    // atomic from being drawn.
    RpAtomicSetFlags(hidden, rpATOMICCOLLISIONTEST);
    for (RpAtomic *atomic : {good, failing, hidden, last})
        RpClumpAddAtomic(clump, atomic);

    // The list outlives a single test run, so entries from an earlier engine mode have to be
    // dropped first.
    s_Rendered.clear();
    EXPECT_EQ(RpClumpRender(clump), nullptr);
    // Added as good, failing, hidden, last, the atomics are walked in reverse and hidden is
    // skipped. That good follows failing proves that a failure does not end the loop, although the
    // call as a whole returns null.
    EXPECT_EQ(s_Rendered, (std::vector<RpAtomic *>{last, failing, good}));
    RpClumpRemoveAtomic(clump, failing);
    RpAtomicDestroy(failing);
    EXPECT_EQ(RpClumpRender(clump), clump);
    RpClumpDestroy(clump);
}

TEST_P(ClumpTest, DestroyingAClumpDropsOnlyItsOwnReferencesToASharedGeometry)
{
    RpGeometry *geometry = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
    RpClump *mine = RpClumpCreate();
    RpClump *other = RpClumpCreate();
    RwFrame *myRoot = RwFrameCreate();
    RwFrame *otherRoot = RwFrameCreate();
    RpClumpSetFrame(mine, myRoot);
    RpClumpSetFrame(other, otherRoot);
    RpClumpAddAtomic(mine, AtomicOn(myRoot, geometry));
    RpClumpAddAtomic(mine, AtomicOn(myRoot, geometry));
    RpClumpAddAtomic(other, AtomicOn(otherRoot, geometry));
    RpClumpAddLight(mine, RpLightCreate(rpLIGHTTYPEPOINT));
    RpClumpAddCamera(mine, RwCameraCreate());
    // One reference from creation plus one for each of the three atomics. Destroying the first
    // clump gives back its two, leaving 2: the creator's and the one held by the other clump's
    // atomic.
    EXPECT_EQ(geometry->refCount, 4);
    EXPECT_TRUE(RpClumpDestroy(mine));   // atomics, light, camera and frames; leaks show at tear-down
    EXPECT_EQ(geometry->refCount, 2);
    // Gives up only the creator's reference. The geometry lives on until the other clump's atomic
    // releases the last one.
    RpGeometryDestroy(geometry);
    RpClumpDestroy(other);
}

TEST_P(ClumpTest, AClonesAtomicsAreReversedOnClonedFramesAndTheSourceIsUnchanged)
{
    RpGeometry *geometry = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
    RpClump *source = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RpClumpSetFrame(source, root);
    RpAtomic *a = AtomicOn(root, geometry);
    RpAtomic *b = AtomicOn(root, geometry);
    // Gives b flags that differ from the ones a got at creation, so the two clones can be told
    // apart and their order checked.
    RpAtomicSetFlags(b, rpATOMICRENDER);
    RpClumpAddAtomic(source, a);
    RpClumpAddAtomic(source, b);
    RpClumpAddLight(source, RpLightCreate(rpLIGHTTYPEPOINT));
    RpClumpAddCamera(source, RwCameraCreate());
    ClumpWord(source) = 0xC0FFEE;
    RpClumpCallBack own = [](RpClump *c, void *) { return c; };
    RpClumpSetCallBack(source, own);

    RpClump *clone = RpClumpClone(source);
    ASSERT_NE(clone, nullptr);
    const std::vector<RpAtomic *> cloned = Atomics(clone);
    ASSERT_EQ(cloned.size(), 2u);
    // The source lists b, a; the clone lists the clone of a, then of b.
    EXPECT_EQ(RpAtomicGetFlags(cloned[0]), RpAtomicGetFlags(a));
    EXPECT_EQ(RpAtomicGetFlags(cloned[1]), static_cast<RwUInt32>(rpATOMICRENDER));
    RwFrame *cloneRoot = RpClumpGetFrame(clone);
    ASSERT_NE(cloneRoot, nullptr);
    EXPECT_NE(cloneRoot, root);
    for (RpAtomic *atomic : cloned)
    {
        EXPECT_EQ(RpAtomicGetClump(atomic), clone);
        EXPECT_EQ(RwFrameGetParent(RpAtomicGetFrame(atomic)), cloneRoot);
        EXPECT_EQ(RpAtomicGetGeometry(atomic), geometry);
    }
    EXPECT_NE(RpAtomicGetFrame(cloned[0]), RpAtomicGetFrame(cloned[1]));
    // One from creation, two from the source's atomics and two from the clone's: the geometry is
    // shared and not copied. Destroying both clumps brings it back to 1.
    EXPECT_EQ(geometry->refCount, 5);
    // Cloning copies atomics, frames, callback and plug-in data, but not the lights and cameras,
    // although the source has one of each.
    EXPECT_EQ(RpClumpGetNumLights(clone), 0);
    EXPECT_EQ(RpClumpGetNumCameras(clone), 0);
    EXPECT_EQ(RpClumpGetCallBack(clone), own);
    EXPECT_EQ(ClumpWord(clone), 0xC0FFEEu);

    // The source keeps its frames (their root fields put back), members and counts.
    EXPECT_EQ(Atomics(source), (std::vector<RpAtomic *>{b, a}));
    EXPECT_EQ(RwFrameGetRoot(RpAtomicGetFrame(a)), root);
    // The count includes the root itself, so root plus the two atomics' frames makes 3. A larger
    // number would mean that cloned frames had been hung on the source.
    EXPECT_EQ(RwFrameCount(root), 3);
    EXPECT_EQ(RpClumpGetNumLights(source), 1);
    EXPECT_EQ(RpAtomicGetClump(a), source);

    RpClumpDestroy(clone);
    RpClumpDestroy(source);
    EXPECT_EQ(geometry->refCount, 1);
    RpGeometryDestroy(geometry);
}

// A clone that cannot be completed leaves nothing behind and returns null.
TEST_P(ClumpTest, AFailedCloneLeavesNothing)
{
    // An atomic without a frame: the partial clone is not handed out.
    RpClump *source = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RpClumpSetFrame(source, root);
    // The frameless atomic is added first and so is listed last. The other one has already been
    // cloned when the failure comes, which makes the clean-up deal with a partly built clone.
    RpClumpAddAtomic(source, RpAtomicCreate());
    RpClumpAddAtomic(source, AtomicOn(root, nullptr));
    TakeError();
    EXPECT_EQ(RpClumpClone(source), nullptr);
    const RwError error = TakeError();
    EXPECT_EQ(error.pluginID, rwID_WORLDPLUGIN);
    EXPECT_EQ(error.errorCode, E_RP_WORLD_ATOMICNOFRAME);
    // Only the source is still alive, so the partial clone was destroyed. The root check then
    // shows that the source's hierarchy was restored on the failure path as well.
    EXPECT_EQ(s_ClumpLive, 1);
    EXPECT_EQ(RwFrameGetRoot(root), root);
    RpClumpDestroy(source);

    // A source without a frame is reported and refused.
    RpClump *frameless = RpClumpCreate();
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpClumpClone(frameless), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "RpClumpGetFrame(clump)"));
    EXPECT_EQ(s_ClumpLive, 1);
    RpClumpDestroy(frameless);

    // Out of memory at every step of the clone of a two-atomic clump.
    if (GetParam() == kPlainMode)
    {
        RpClump *model = RpClumpCreate();
        RwFrame *modelRoot = RwFrameCreate();
        RpClumpSetFrame(model, modelRoot);
        RpClumpAddAtomic(model, AtomicOn(modelRoot, nullptr));
        RpClumpAddAtomic(model, AtomicOn(modelRoot, nullptr));
        // Fails the first allocation, then the second, and so on until a clone succeeds, which
        // means every allocation it makes has failed once. No count is written down, so the loop
        // adapts when cloning starts to allocate more or less.
        for (int n = 1;; n++)
        {
            TestMemory::Get().FailAllocation(n);
            RpClump *clone = RpClumpClone(model);
            // Switched off straight after the call, so that the checks and destructions below run
            // with normal allocation.
            TestMemory::Get().FailAllocation(0);
            if (clone)
            {
                RpClumpDestroy(clone);
                break;
            }
            // After each failure only the model may be alive, still with its root and two child
            // frames, and with the first atomic's frame still naming the model's root.
            EXPECT_EQ(s_ClumpLive, 1) << n;
            EXPECT_EQ(RwFrameCount(modelRoot), 3) << n;
            EXPECT_EQ(RwFrameGetRoot(RpAtomicGetFrame(Atomics(model)[0])), modelRoot) << n;
        }
        RpClumpDestroy(model);
    }
}

TEST_P(ClumpTest, TheSpaceClumpHoldsOneUnrenderedAtomicAtThePoint)
{
    const RwV3d position = {1.0f, -2.0f, 3.5f};
    RpClump *clump = RpClumpCreateSpace(&position, 2.5f);
    ASSERT_NE(clump, nullptr);
    const std::vector<RpAtomic *> atomics = Atomics(clump);
    ASSERT_EQ(atomics.size(), 1u);
    EXPECT_EQ(RpAtomicGetFlags(atomics[0]), static_cast<RwUInt32>(rpATOMICCOLLISIONTEST));
    RpGeometry *geometry = RpAtomicGetGeometry(atomics[0]);
    ASSERT_NE(geometry, nullptr);
    // The atomic holds the only reference, so destroying the clump also frees the geometry and the
    // caller has nothing to release.
    EXPECT_EQ(geometry->refCount, 1);
    EXPECT_EQ(RpAtomicGetBoundingSphere(atomics[0])->radius, 2.5f);
    RwFrame *frame = RpClumpGetFrame(clump);
    // The atomic sits directly on the clump's own frame and not on a child, so that frame's
    // position is the point passed in.
    EXPECT_EQ(RpAtomicGetFrame(atomics[0]), frame);
    const RwV3d &pos = RwFrameGetMatrix(frame)->pos;
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_EQ(pos.y, -2.0f);
    EXPECT_EQ(pos.z, 3.5f);
    RpClumpDestroy(clump);

    if (GetParam() == kPlainMode)
        for (int n = 1; n <= 8; n++)
        {
            // Covers a fixed range of failing allocations and goes on after a success. Null and a
            // complete clump are both accepted; what matters is that no clump is alive afterwards.
            TestMemory::Get().FailAllocation(n);
            RpClump *made = RpClumpCreateSpace(&position, 1.0f);
            TestMemory::Get().FailAllocation(0);
            if (made)
                RpClumpDestroy(made);
            EXPECT_EQ(s_ClumpLive, 0) << n;   // leaks of the other pieces show at tear-down
        }
}

INSTANTIATE_TEST_SUITE_P(Modes, ClumpTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
