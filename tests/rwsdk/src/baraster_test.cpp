// Rasters on the fake device with memory-backed raster slots: creation and
// its failures, sub-rasters and their offsets, refused rectangles, pixel and
// palette locks with their level rules, the context stack's bounds, clearing,
// drawing and show.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "fake_rasters.h"

using namespace ostelin::test;

namespace
{

// Runs once for each engine mode passed in at the foot of the suite. Each test starts with an
// empty debug log, an empty list of device calls and no pending error, so what it counts or looks
// up stems from its own calls.
class RasterTest : public EngineModeTest
{
  protected:
    // The order matters: the engine comes up first, then the raster slots are put in, and only
    // then are the logs emptied. Clearing earlier would leave start-up calls in the list and upset
    // the tests that expect a count of exactly 0 or 1.
    void SetUp() override
    {
        EngineModeTest::SetUp();
        FakeRasters::Get().Install();
        DebugRecorder::Get().Clear();
        FakeDevice::Get().standardCalls.clear();
        // Reading the error also resets it, so this read throws away whatever start-up left
        // pending.
        RwError cleared;
        RwErrorGet(&cleared);
    }

    // Takes the pending error as well as reporting it: a second call without a new failure in
    // between gives E_RW_NOERROR. A test must therefore call it once, directly after the failure
    // it examines.
    static RwInt32 LastError()
    {
        RwError error;
        RwErrorGet(&error);
        return error.errorCode;
    }

    // Counts calls to one slot since standardCalls was last cleared. The comparison adds 1 for a
    // match and 0 otherwise.
    static size_t SlotCalls(RwInt32 slot)
    {
        size_t count = 0;
        for (RwInt32 called : FakeDevice::Get().StandardSlots())
            count += called == slot;
        return count;
    }

    // Searches everything recorded since the last Clear, so a test that expects the same text
    // twice has to clear the recorder in between, or the first report would satisfy both checks.
    static bool Asserted(const std::string &text) { return DebugRecorder::Get().Has(rwDEBUGASSERT, text); }
};

TEST_P(RasterTest, CreateTakesTypeFormatAndDepthFromTheDevice)
{
    // Depth 0 leaves the choice to the device, which settles on 32 bits for the 8888 format.
    RwRaster *raster = RwRasterCreate(16, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP);
    ASSERT_NE(raster, nullptr);
    // The format getter gives the two format flags passed above and leaves out the type, which has
    // a getter of its own.
    EXPECT_EQ(RwRasterGetFormat(raster), 0x8500);
    EXPECT_EQ(RwRasterGetType(raster), rwRASTERTYPETEXTURE);
    EXPECT_EQ(RwRasterGetWidth(raster), 16);
    EXPECT_EQ(RwRasterGetHeight(raster), 8);
    EXPECT_EQ(RwRasterGetDepth(raster), 32);
    // A raster that is not a sub-raster is its own parent at offset 0,0. The offsets start at -1
    // so that a getter that writes nothing would be noticed.
    EXPECT_EQ(RwRasterGetParent(raster), raster);
    RwInt16 x = -1;
    RwInt16 y = -1;
    EXPECT_EQ(RwRasterGetOffset(raster, &x, &y), raster);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(RwRasterGetNumLevels(raster), 5);  // 16x8, 8x4, 4x2, 2x1, 1x1
    EXPECT_TRUE(RwRasterDestroy(raster));
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
    // Destroying null counts as success, unlike the calls in NullRastersAreRefused.
    EXPECT_TRUE(RwRasterDestroy(nullptr));
}

TEST_P(RasterTest, CreateFailsCleanlyWhenTheDeviceOrMemoryRefuses)
{
    // A failure set this way stays on until it is switched off with false, so it has to be lifted
    // before the next case can test something else.
    FakeRasters::Get().Fail(rwSTANDARDRASTERCREATE);
    EXPECT_EQ(RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE), nullptr);
    FakeRasters::Get().Fail(rwSTANDARDRASTERCREATE, false);

    // No record to be had: in plain mode the next allocation is the record itself.
    if (GetParam() == kPlainMode)
    {
        TestMemory::Get().FailAllocation(1);
        EXPECT_EQ(RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE), nullptr);
        // The one call is the refused create from the start of the test. The second create adds
        // none, which shows that the record is allocated before the device is asked for storage.
        EXPECT_EQ(SlotCalls(rwSTANDARDRASTERCREATE), 1u);
    }
    // Teardown checks that every record went back.
}

TEST_P(RasterTest, RasterWithoutMipLevelsHasOneLevel)
{
    RwRaster *raster = RwRasterCreate(64, 64, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT565);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RwRasterGetNumLevels(raster), 1);
    // Without the mipmap flag the answer is 1 at once and the device is not asked. Only rasters
    // with the flag depend on the level slot.
    EXPECT_EQ(SlotCalls(rwSTANDARDRASTERGETMIPLEVELS), 0u);
    RwRasterDestroy(raster);
}

TEST_P(RasterTest, SubRasterNeedsATargetWithoutStorage)
{
    RwRaster *parent = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    // A size of 0 by 0 makes a raster that owns no pixels, marked by rwRASTERDONTALLOCATE. This is
    // the only kind of raster here that may become a sub-raster.
    RwRaster *empty = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA);
    RwRaster *withStorage = RwRasterCreate(16, 16, 0, rwRASTERTYPECAMERA);
    ASSERT_TRUE(parent && empty && withStorage);
    EXPECT_TRUE(empty->cFlags & rwRASTERDONTALLOCATE);

    RwRect rect = {8, 8, 16, 16};
    // The rectangle itself fits, as 8 + 16 = 24 is within 64, so the refusal is due to the
    // target's own storage. No error code is set, which leaves the null result as the caller's
    // only sign.
    EXPECT_EQ(RwRasterSubRaster(withStorage, parent, &rect), nullptr);
    EXPECT_EQ(LastError(), E_RW_NOERROR);
    // Success returns the target that was passed in, not the parent.
    EXPECT_EQ(RwRasterSubRaster(empty, parent, &rect), empty);
    EXPECT_EQ(RwRasterGetParent(empty), parent);

    RwRasterDestroy(empty);
    RwRasterDestroy(withStorage);
    RwRasterDestroy(parent);
}

TEST_P(RasterTest, NestedSubRasterOffsetsAddUpAndLockIntoTheTopLevelPixels)
{
    RwRaster *top = RwRasterCreate(64, 32, 0, rwRASTERTYPECAMERA | rwRASTERFORMAT8888);
    RwRaster *middle = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA);
    RwRaster *inner = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA);
    ASSERT_TRUE(top && middle && inner);

    // The outer rectangle ends exactly on the bottom edge of the top raster, 20 + 12 = 32, which
    // is still allowed. The inner one is relative to the middle raster, not to the top one.
    RwRect outerRect = {10, 20, 40, 12};
    RwRect innerRect = {3, 4, 5, 6};
    ASSERT_EQ(RwRasterSubRaster(middle, top, &outerRect), middle);
    ASSERT_EQ(RwRasterSubRaster(inner, middle, &innerRect), inner);

    RwInt16 x = 0;
    RwInt16 y = 0;
    RwRasterGetOffset(inner, &x, &y);
    // Offsets add up through the chain: 10 + 3 = 13 across and 20 + 4 = 24 down.
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 24);
    // The parent of a nested sub-raster is the raster that owns the pixels, not the one it was cut
    // from. Together with the summed offset this lets a lock reach the pixels in one step.
    EXPECT_EQ(RwRasterGetParent(inner), top);
    EXPECT_EQ(RwRasterGetWidth(inner), 5);
    EXPECT_EQ(RwRasterGetHeight(inner), 6);
    // The inner raster was created without a format, so the 8888 seen here comes from the raster
    // it now lies in.
    EXPECT_EQ(RwRasterGetFormat(inner), rwRASTERFORMAT8888);

    RwUInt8 *pixels = RwRasterLock(inner, 0, rwRASTERLOCKWRITE);
    ASSERT_NE(pixels, nullptr);
    // The stride is that of the top raster, 256 bytes, not the 5 * 4 = 20 bytes of the
    // sub-raster's own row. Code that walks down a locked sub-raster must step by the stride.
    EXPECT_EQ(RwRasterGetStride(inner), 64 * 4);
    std::memset(pixels, 0xAB, 4);
    RwRasterUnlock(inner);
    // Unlocking clears both the pixel pointer and the lock bits, so the pointer taken above must
    // not be used from here on.
    EXPECT_EQ(inner->cpPixels, nullptr);
    EXPECT_EQ(inner->privateFlags & rwRASTERPIXELLOCKED, 0);

    const std::vector<RwUInt8> &level0 = *FakeRasters::Get().Level(top, 0);
    // The write through the inner raster lands at its summed offset in the top level: (24 * 64 +
    // 13) * 4 = byte 6196.
    EXPECT_EQ(level0[(24 * 64 + 13) * 4], 0xAB);

    // Sub-rasters go before the raster whose pixels they share.
    RwRasterDestroy(inner);
    RwRasterDestroy(middle);
    RwRasterDestroy(top);
}

TEST_P(RasterTest, SubRasterRectanglesOutsideTheRasterAreRefused)
{
    RwRaster *parent = RwRasterCreate(32, 16, 0, rwRASTERTYPECAMERA);
    ASSERT_NE(parent, nullptr);
    // The limits are 32 by 16. An origin on the far edge is refused even for an empty rectangle,
    // as with x = 32 and w = 0. The extents overshoot by one: 30 + 3 = 33 and 10 + 7 = 17. Adding
    // 1 to 0x7FFFFFFF does not fit in 32 bits, so a plain sum could wrap round and look small. A
    // width of -3 at x = 4 gives 1, which passes the extent test, hence the separate sign rule.
    const struct
    {
        RwRect rect;
        const char *assertion;
    } cases[] = {
        {{-1, 0, 4, 4}, "(rect->x >= 0) && (rect->x < raster->width)"},
        {{32, 0, 0, 4}, "(rect->x >= 0) && (rect->x < raster->width)"},
        {{0, -2, 4, 4}, "(rect->y >= 0) && (rect->y < raster->height)"},
        {{0, 16, 4, 0}, "(rect->y >= 0) && (rect->y < raster->height)"},
        {{30, 0, 3, 4}, "(rect->x + rect->w) <= raster->width"},
        {{0, 10, 4, 7}, "(rect->y + rect->h) <= raster->height"},
        {{1, 0, 0x7FFFFFFF, 4}, "(rect->x + rect->w) <= raster->width"},
        {{4, 4, -3, 2}, "(rect->w >= 0) && (rect->h >= 0)"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.assertion);
        // A new target for each case keeps them independent, as an accepted rectangle would change
        // the target.
        RwRaster *sub = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA);
        ASSERT_NE(sub, nullptr);
        // Several cases share an assertion text, so the log is emptied each time to tie the report
        // to the current rectangle.
        DebugRecorder::Get().Clear();
        FakeDevice::Get().standardCalls.clear();
        RwRect rect = c.rect;
        EXPECT_EQ(RwRasterSubRaster(sub, parent, &rect), nullptr);
        EXPECT_TRUE(Asserted(c.assertion));
        // The rectangle is judged before the device is called, and the target is left as created:
        // its own parent, with width 0.
        EXPECT_EQ(SlotCalls(rwSTANDARDRASTERSUBRASTER), 0u);
        EXPECT_EQ(sub->parent, sub);
        EXPECT_EQ(sub->width, 0);
        RwRasterDestroy(sub);
    }
    RwRasterDestroy(parent);
}

TEST_P(RasterTest, LockLevelRules)
{
    RwRaster *plain = RwRasterCreate(16, 16, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwRaster *autoMip = RwRasterCreate(
        16, 16, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP);
    ASSERT_TRUE(plain && autoMip);

    // This raster has level 0 only, so level 2 does not exist.
    EXPECT_EQ(RwRasterLock(plain, 2, rwRASTERLOCKREAD), nullptr);
    EXPECT_EQ(LastError(), E_RW_INVRASTERMIPLEVEL);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_INVRASTERMIPLEVEL : Invalid Raster mipmap level"));

    // The device fills the levels above 0 of an automatically mip-mapped raster, so writing to
    // level 2 is refused, while the same level may be read further down.
    EXPECT_EQ(RwRasterLock(autoMip, 2, rwRASTERLOCKWRITE), nullptr);
    EXPECT_EQ(LastError(), E_RW_INVRASTERLOCKREQ);
    // Still 0 after both refusals: the level rules are applied before the lock slot is reached.
    EXPECT_EQ(SlotCalls(rwSTANDARDRASTERLOCK), 0u);

    ASSERT_NE(RwRasterLock(autoMip, 2, rwRASTERLOCKREAD), nullptr);
    // One integer carries both arguments to the device, the lock mode in the low byte and the
    // level above it, so level 2 adds 512.
    EXPECT_EQ(FakeDevice::Get().standardCalls.back().value, rwRASTERLOCKREAD + 2 * 256);
    // While a level is locked the raster reports that level's size, 16 / 4 = 4 for level 2.
    // Unlocking puts back the size of level 0.
    EXPECT_EQ(RwRasterGetWidth(autoMip), 4);
    EXPECT_EQ(autoMip->privateFlags & rwRASTERPIXELLOCKED, rwRASTERPIXELLOCKEDREAD);

    RwRasterUnlock(autoMip);
    EXPECT_EQ(RwRasterGetWidth(autoMip), 16);

    // A second lock while locked is a caller fault: reported, then passed to the device.
    RwRasterLock(autoMip, 0, rwRASTERLOCKREAD);
    DebugRecorder::Get().Clear();
    RwRasterLock(autoMip, 0, rwRASTERLOCKREAD);
    EXPECT_TRUE(Asserted("!(raster->privateFlags & rwRASTERPIXELLOCKED)"));
    // One unlock ends both locks, because the state is a set of bits and not a count. The next
    // unlock therefore finds nothing locked and is reported.
    RwRasterUnlock(autoMip);

    DebugRecorder::Get().Clear();
    RwRasterUnlock(autoMip);
    EXPECT_TRUE(Asserted("raster->privateFlags & rwRASTERPIXELLOCKED"));

    // Level 0 of an automatically mip-mapped raster is written normally.
    EXPECT_NE(RwRasterLock(autoMip, 0, rwRASTERLOCKWRITE), nullptr);
    RwRasterUnlock(autoMip);

    // Here the level is valid and the device itself refuses, which also comes back as null.
    FakeRasters::Get().Fail(rwSTANDARDRASTERLOCK);
    EXPECT_EQ(RwRasterLock(plain, 0, rwRASTERLOCKWRITE), nullptr);

    RwRasterDestroy(plain);
    RwRasterDestroy(autoMip);
}

TEST_P(RasterTest, PaletteLocks)
{
    // The palette flag sets the size of a pixel and the other format the colours in the palette,
    // so the depth is 8.
    RwRaster *raster = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMATPAL8 | rwRASTERFORMAT888);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RwRasterGetDepth(raster), 8);

    RwUInt8 *palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(raster->privateFlags & rwRASTERPALETTELOCKED, rwRASTERPALETTELOCKED);
    palette[4] = 0x7F;

    DebugRecorder::Get().Clear();
    // Locking again while locked is reported. The log is cleared just before, so the assertion
    // belongs to this call.
    RwRasterLockPalette(raster, rwRASTERLOCKREAD);
    EXPECT_TRUE(Asserted("!(raster->privateFlags & rwRASTERPALETTELOCKED)"));

    // The core clears the palette bits itself, whatever the device does.
    EXPECT_EQ(RwRasterUnlockPalette(raster), raster);
    EXPECT_EQ(raster->privateFlags & rwRASTERPALETTELOCKED, 0);
    // The palette byte written through the locked pointer is found in the device's storage after
    // the unlock.
    EXPECT_EQ(FakeRasters::Get().storage[raster].palette[4], 0x7F);

    // The bits are already gone, so a second unlock is reported in turn.
    DebugRecorder::Get().Clear();
    RwRasterUnlockPalette(raster);
    EXPECT_TRUE(Asserted("raster->privateFlags & rwRASTERPALETTELOCKED"));

    FakeRasters::Get().Fail(rwSTANDARDRASTERLOCKPALETTE);
    EXPECT_EQ(RwRasterLockPalette(raster, rwRASTERLOCKREAD), nullptr);
    RwRasterDestroy(raster);
}

TEST_P(RasterTest, ContextStackHoldsNineRastersAndRefusesATenth)
{
    std::vector<RwRaster *> rasters;
    // Ten rasters, one more than fit, with widths 8 to 17.
    for (int i = 0; i < 10; i++)
    {
        rasters.push_back(RwRasterCreate(8 + i, 8, 0, rwRASTERTYPECAMERA));
        ASSERT_NE(rasters.back(), nullptr);
    }
    for (int i = 0; i < 9; i++)
        ASSERT_EQ(RwRasterPushContext(rasters[static_cast<size_t>(i)]), rasters[static_cast<size_t>(i)]);
    EXPECT_EQ(RwRasterGetCurrentContext(), rasters[8]);

    // The stack pointer starts at 0 on a base entry and the ninth push takes it to 9. The tenth
    // then fails the test against the stack size less one, and neither the current context nor the
    // one set on the device changes.
    EXPECT_EQ(RwRasterPushContext(rasters[9]), nullptr);
    EXPECT_TRUE(Asserted("RWRASTERGLOBAL(rasterSP) < (rwRASTERCONTEXTSTACKSIZE - 1)"));
    EXPECT_EQ(RwRasterGetCurrentContext(), rasters[8]);
    EXPECT_EQ(FakeRasters::Get().context, rasters[8]);

    for (int i = 8; i >= 0; i--)
    {
        // A pop returns the raster it removes, while the device is given the one below it. With i
        // = 8 the call returns raster 8 and the device then has raster 7.
        EXPECT_EQ(RwRasterPopContext(), rasters[static_cast<size_t>(i)]);
        if (i > 0)
        {
            EXPECT_EQ(FakeRasters::Get().context, rasters[static_cast<size_t>(i - 1)]);
        }
    }
    // The device is left with the base raster: no storage, type normal.
    RwRaster *base = FakeRasters::Get().context;
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->cFlags & rwRASTERDONTALLOCATE);
    EXPECT_EQ(base->width, 0);
    // With nothing pushed the current context is the base raster and not null, so comparing it
    // with null does not tell whether the stack is empty.
    EXPECT_EQ(RwRasterGetCurrentContext(), base);

    DebugRecorder::Get().Clear();
    FakeDevice::Get().standardCalls.clear();
    // The base entry cannot be popped. The call is reported and returns null, and the device is
    // not told of any change.
    EXPECT_EQ(RwRasterPopContext(), nullptr);
    EXPECT_TRUE(Asserted("RWRASTERGLOBAL(rasterSP) > 0"));
    EXPECT_EQ(SlotCalls(rwSTANDARDSETRASTERCONTEXT), 0u);
    EXPECT_EQ(RwRasterGetCurrentContext(), base);

    // The rasters are destroyed only once all are off the stack, so the stack holds no pointer to
    // a dead raster.
    for (RwRaster *raster : rasters)
        RwRasterDestroy(raster);
}

TEST_P(RasterTest, RefusedPushLeavesTheStackAsItWas)
{
    RwRaster *a = RwRasterCreate(8, 8, 0, rwRASTERTYPECAMERA);
    RwRaster *b = RwRasterCreate(8, 8, 0, rwRASTERTYPECAMERA);
    ASSERT_EQ(RwRasterPushContext(a), a);
    // This failure covers both the push of b and the pop after it.
    FakeRasters::Get().Fail(rwSTANDARDSETRASTERCONTEXT);
    EXPECT_EQ(RwRasterPushContext(b), nullptr);
    // The refused raster is not left on the stack, so the context is still a.
    EXPECT_EQ(RwRasterGetCurrentContext(), a);
    // A refused pop still pops.
    EXPECT_EQ(RwRasterPopContext(), nullptr);
    FakeRasters::Get().Fail(rwSTANDARDSETRASTERCONTEXT, false);
    // With the device working again, null can only mean that the stack is empty: the refused pop
    // had already removed a. The assertion below confirms it.
    EXPECT_EQ(RwRasterPopContext(), nullptr);
    EXPECT_TRUE(Asserted("RWRASTERGLOBAL(rasterSP) > 0"));
    RwRasterDestroy(a);
    RwRasterDestroy(b);
}

TEST_P(RasterTest, ContextUseBetweenCameraUpdatesIsReported)
{
    RwRaster *raster = RwRasterCreate(8, 8, 0, rwRASTERTYPECAMERA);
    int fakeCamera = 0;
    // The assertion compares this pointer with null, so the address of an int is enough to stand
    // for a camera update in progress.
    RWSRCGLOBAL(curCamera) = &fakeCamera;
    EXPECT_EQ(RwRasterPushContext(raster), raster);
    EXPECT_EQ(RwRasterPopContext(), raster);
    // Put back before the checks, so that teardown does not run with a current camera set.
    RWSRCGLOBAL(curCamera) = nullptr;
    // One assertion from the push and one from the pop. Both calls still did their work, so the
    // rule is reported but not enforced.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 2u);
    EXPECT_TRUE(Asserted("(RWSRCGLOBAL(curCamera) == NULL)"));
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGMESSAGE, "RwRasterPushContext has been used between RwCameraBeginUpdate and RwCameraEndUpdate."));
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGMESSAGE, "RwRasterPopContext has been used between RwCameraBeginUpdate and RwCameraEndUpdate."));
    RwRasterDestroy(raster);
}

TEST_P(RasterTest, ClearNeedsAContext)
{
    // With no context the clear fails with an error code and the device is not called.
    EXPECT_FALSE(RwRasterClear(0x12345678));
    EXPECT_EQ(LastError(), E_RW_RASTERSTACKEMPTY);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_RASTERSTACKEMPTY : No Raster Currently on Stack"));
    EXPECT_EQ(SlotCalls(rwSTANDARDRASTERCLEAR), 0u);

    RwRaster *raster = RwRasterCreate(8, 8, 0, rwRASTERTYPECAMERA);
    RwRasterPushContext(raster);
    EXPECT_TRUE(RwRasterClear(0x12345678));
    ASSERT_EQ(SlotCalls(rwSTANDARDRASTERCLEAR), 1u);
    // The clear colour travels to the device unchanged in the integer argument.
    EXPECT_EQ(FakeDevice::Get().standardCalls.back().value, 0x12345678);
    RwRasterPopContext();
    RwRasterDestroy(raster);
}

TEST_P(RasterTest, ClearRectStaysInsideTheContext)
{
    RwRect rect = {0, 0, 1, 1};
    // Nothing has been pushed yet, so the rectangle does not matter. Unlike RwRasterClear, this
    // call reports the empty stack by an assertion.
    EXPECT_FALSE(RwRasterClearRect(&rect, 0));
    EXPECT_TRUE(Asserted("RWRASTERGLOBAL(rasterSP) > 0"));

    RwRaster *raster = RwRasterCreate(20, 10, 0, rwRASTERTYPECAMERA);
    RwRasterPushContext(raster);
    // The context is 20 by 10. An empty rectangle at the far corner, 20,10, is accepted here,
    // whereas a sub-raster may not start there. The overshooting cases reach 15 + 6 = 21 and 5 + 6
    // = 11, and the last one would overflow if 2 were added to its width.
    const struct
    {
        RwRect rect;
        const char *assertion;  // null: inside
    } cases[] = {
        {{0, 0, 20, 10}, nullptr},
        {{19, 9, 1, 1}, nullptr},
        {{20, 10, 0, 0}, nullptr},
        {{-1, 0, 2, 2}, "rect->x >= 0"},
        {{0, -1, 2, 2}, "rect->y >= 0"},
        {{0, 0, -5, 2}, "rect->w >= 0"},
        {{0, 0, 2, -5}, "rect->h >= 0"},
        {{15, 0, 6, 2}, "(rect->x + rect->w) <= RwRasterGetWidth(curRaster)"},
        {{0, 5, 2, 6}, "(rect->y + rect->h) <= RwRasterGetHeight(curRaster)"},
        {{2, 0, 0x7FFFFFFF, 1}, "(rect->x + rect->w) <= RwRasterGetWidth(curRaster)"},
    };
    for (const auto &c : cases)
    {
        // The accepted cases have no assertion text, so the trace shows the rectangle instead.
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.w << "," << c.rect.h);
        DebugRecorder::Get().Clear();
        FakeDevice::Get().standardCalls.clear();
        rect = c.rect;
        EXPECT_EQ(RwRasterClearRect(&rect, 7), c.assertion ? FALSE : TRUE);
        // Accepted rectangles reach the device exactly once and refused ones not at all.
        EXPECT_EQ(SlotCalls(rwSTANDARDRASTERCLEARRECT), c.assertion ? 0u : 1u);
        if (c.assertion)
            EXPECT_TRUE(Asserted(c.assertion));
        else
            EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    }
    RwRasterPopContext();
    RwRasterDestroy(raster);
}

TEST_P(RasterTest, DrawingGoesToItsSlotsOnlyWithAContext)
{
    RwRaster *target = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwRaster *source = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE);
    RwRect rect = {1, 2, 30, 40};
    // Drops the calls made by the two creates, so that the size of the list covers drawing only.
    FakeDevice::Get().standardCalls.clear();

    EXPECT_EQ(RwRasterRender(source, 3, 4), nullptr);
    EXPECT_EQ(RwRasterRenderScaled(source, &rect), nullptr);
    EXPECT_EQ(FakeDevice::Get().standardCalls.size(), 0u);

    RwRasterPushContext(target);
    // The push has called the device too, so the list is emptied again before the three draws are
    // counted.
    FakeDevice::Get().standardCalls.clear();
    FakeDevice::Get().standardResult = FALSE;  // results of the drawing slots are not looked at
    EXPECT_EQ(RwRasterRender(source, 3, 4), source);
    EXPECT_EQ(RwRasterRenderFast(source, 5, 6), source);
    EXPECT_EQ(RwRasterRenderScaled(source, &rect), source);
    // A reference to the live list and not a copy: the checks have to come before the pop below.
    const auto &calls = FakeDevice::Get().standardCalls;
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].slot, rwSTANDARDRASTERRENDER);
    EXPECT_EQ(calls[1].slot, rwSTANDARDRASTERRENDERFAST);
    EXPECT_EQ(calls[2].slot, rwSTANDARDRASTERRENDERSCALED);
    // The rectangle is handed over by address, so the device sees the caller's own structure.
    EXPECT_EQ(calls[2].second, &rect);
    // Set back before the pop and the destroys, which also call the device.
    FakeDevice::Get().standardResult = TRUE;
    RwRasterPopContext();
    RwRasterDestroy(source);
    RwRasterDestroy(target);
}

TEST_P(RasterTest, DrawingPassesThePosition)
{
    RwRaster *target = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwRaster *source = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE);
    RwRasterPushContext(target);
    // A function pointer can be made only from a lambda without captures, so the position goes out
    // through a static variable.
    static RwRasterPosition seen;
    // The recorded call list keeps pointers and not what they point to. To see the coordinates
    // this slot is replaced for one call and then restored.
    RwStandardFunc saved = RWSRCGLOBAL(stdFunc)[rwSTANDARDRASTERRENDER];
    RWSRCGLOBAL(stdFunc)[rwSTANDARDRASTERRENDER] = [](void *, void *where, RwInt32) -> RwBool {
        // The structure is copied during the call, so the checks do not depend on how long the one
        // passed in lives.
        seen = *static_cast<RwRasterPosition *>(where);
        return TRUE;
    };
    RwRasterRender(source, -7, 300);
    RWSRCGLOBAL(stdFunc)[rwSTANDARDRASTERRENDER] = saved;
    EXPECT_EQ(seen.x, -7);
    EXPECT_EQ(seen.y, 300);
    RwRasterPopContext();
    RwRasterDestroy(source);
    RwRasterDestroy(target);
}

TEST_P(RasterTest, ShowRasterPresentsCameraRasters)
{
    RwRaster *camera = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwRaster *texture = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE);
    // Only the address is compared, so any object will do as a window.
    int window = 0;

    EXPECT_EQ(RwRasterShowRaster(camera, &window, rwRASTERFLIPWAITVSYNC), camera);
    ASSERT_EQ(SlotCalls(rwSTANDARDRASTERSHOWRASTER), 1u);
    // Refers to the last entry in the list, so it must be read before another device call is made.
    const StandardCall &call = FakeDevice::Get().standardCalls.back();
    EXPECT_EQ(call.first, camera);
    EXPECT_EQ(call.second, &window);
    EXPECT_EQ(call.value, rwRASTERFLIPWAITVSYNC);

    // The log was not cleared in this test, but the camera raster above satisfies this rule, so
    // the assertion comes from the texture.
    RwRasterShowRaster(texture, nullptr, 0);
    EXPECT_TRUE(Asserted("raster->cType == rwRASTERTYPECAMERA"));

    // Showing passes a device refusal on as null, while the drawing calls ignore the result.
    FakeDevice::Get().standardResult = FALSE;
    EXPECT_EQ(RwRasterShowRaster(camera, nullptr, 0), nullptr);
    FakeDevice::Get().standardResult = TRUE;
    RwRasterDestroy(texture);
    RwRasterDestroy(camera);
}

TEST_P(RasterTest, NullRastersAreRefused)
{
    EXPECT_EQ(RwRasterLock(nullptr, 0, rwRASTERLOCKREAD), nullptr);
    EXPECT_EQ(RwRasterUnlock(nullptr), nullptr);
    EXPECT_EQ(RwRasterLockPalette(nullptr, rwRASTERLOCKREAD), nullptr);
    EXPECT_EQ(RwRasterPushContext(nullptr), nullptr);
    // The getters answer null with a value instead of failing: 0 for the width and -1 for the
    // level count, which no real raster has.
    EXPECT_EQ(RwRasterGetWidth(nullptr), 0);
    EXPECT_EQ(RwRasterGetNumLevels(nullptr), -1);
    // All the calls above are turned away before any device slot is used.
    EXPECT_EQ(FakeDevice::Get().standardCalls.size(), 0u);
    EXPECT_TRUE(Asserted("raster"));
}

// Runs every TEST_P above once for each engine mode, with the mode's name in the test name.
INSTANTIATE_TEST_SUITE_P(Modes, RasterTest, OSTELIN_ENGINE_MODES, EngineModeName);

// A plug-in on the raster registry: its data follows every raster, and a constructor that
// fails makes the create fail with the device storage given back.
int g_RasterCtorCalls = 0;
// Global because the registry calls the constructor as a plain function. It must be set back to
// false after use, or later raster creations in the same process would fail too.
bool g_RasterCtorFails = false;

// Returning null is how a constructor reports failure. On success it leaves a marker at its own
// offset, which the test reads back.
void *RasterPluginCtor(void *object, RwInt32 offset, RwInt32)
{
    g_RasterCtorCalls++;
    if (g_RasterCtorFails)
        return nullptr;
    *RWPLUGINOFFSET(RwInt32, object, offset) = 0x5151;
    return object;
}

// Does not use the fixture, because the plug-in has to be registered after the engine is
// initialised and before it is opened, a point the fixture has already passed when a test body
// runs.
TEST(RasterPlugins, DataFollowsEveryRasterAndAFailingConstructorUndoesTheCreate)
{
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    const RwInt32 offset = RwRasterRegisterPlugin(4, 0xFF01, RasterPluginCtor, nullptr, nullptr);
    // Plug-in data lies behind the raster's own fields, so the offset cannot be smaller than the
    // structure.
    ASSERT_GE(offset, static_cast<RwInt32>(sizeof(RwRaster)));
    static int openParams;
    ASSERT_TRUE(RwEngineOpen(&openParams));
    ASSERT_TRUE(RwEngineStart());
    FakeRasters::Get().Install();
    EXPECT_EQ(RwRasterGetPluginOffset(0xFF01), offset);
    // Once the engine has been opened the raster size is settled and registering is refused with
    // -1.
    EXPECT_EQ(RwRasterRegisterPlugin(4, 0xFF02, nullptr, nullptr, nullptr), -1);

    RwRaster *raster = RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(*RWPLUGINOFFSET(RwInt32, raster, offset), 0x5151);
    EXPECT_TRUE(RwRasterValidatePlugins(raster));
    RwRasterDestroy(raster);

    // The device has already made its storage when the constructor fails, so the create must give
    // it back. LiveCount shows that nothing remains.
    g_RasterCtorFails = true;
    EXPECT_EQ(RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE), nullptr);
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
    g_RasterCtorFails = false;

    EngineShutdownForTest();
    // After shutdown no block may be left, including the record of the raster whose constructor
    // failed.
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

} // namespace
