// Raster access on Direct3D 8: pixel locks by level and by sub-raster,
// automatic mip-level regeneration, camera locks through image surfaces,
// palette locks (and rasters without a palette), clears of every type (the
// 8-bit nearest-palette clear with ties, luminance rasters), the render
// combination table, and the textured-quad render: what it draws and that
// every state it touches comes back.
#include "d3d8_raster_fixture.h"

#include <cstring>

#include "d3d8standards.h"

namespace ostelin::test
{
namespace
{

// Adds two helpers to the fixture: ClearRect writes a rectangle through the public clear call, and
// Texel reads one pixel back through a real lock, so a check on pixel content exercises both the
// write path and the lock path.
class D3D8RasterAccessTest : public D3D8RasterFixture
{
  protected:
    // Clears a rectangle of a raster through the context stack.
    static RwBool ClearRect(RwRaster *raster, RwRect rect, RwInt32 value)
    {
        // RwRasterClearRect names no raster and works on the current context, so the target is
        // pushed first. The pop comes before the return, so a failed clear leaves the context
        // stack balanced too.
        RwRasterPushContext(raster);
        const RwBool result = RwRasterClearRect(&rect, value);
        RwRasterPopContext();
        return result;
    }

    // Reads one texel of level 0. T has to be as wide as the raster's pixel, since it scales x as
    // well as sizing the copy. A failed lock gives a zero value, so pair an expected zero with a
    // nonzero check on the same raster, as ClearTextureRectangles does.
    template <typename T>
    static T Texel(RwRaster *raster, RwInt32 x, RwInt32 y)
    {
        RwUInt8 *pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        T value{};
        if (pixels)
        {
            // The stride is read while the lock is held, because an unlocked raster reports 0.
            // With a stride of 128 and 4-byte texels, (10, 5) lies at 5 * 128 + 10 * 4 = 680.
            // Copying the bytes avoids any demand on alignment.
            std::memcpy(&value, pixels + y * raster->stride + x * static_cast<RwInt32>(sizeof(T)), sizeof(T));
            RwRasterUnlock(raster);
        }
        return value;
    }
};

// The mipmap callback is a plain function without a context argument, so it reports through these
// two variables. They keep their values between locks, and a test has to reset them before each
// count.
RwInt32 MipCalls = 0;
RwRaster *MipRaster = nullptr;
// Stands in for the mipmap generator: it records the call and hands the raster back without
// building any level.
RwRaster *CountMipmaps(RwRaster *raster, RwImage *)
{
    MipCalls++;
    MipRaster = raster;
    return raster;
}

TEST_F(D3D8RasterAccessTest, LockErrors)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster raster(16, 16, rwRASTERTYPETEXTURE);
    RwUInt8 *pixels = nullptr;
    EXPECT_FALSE(_rwD3D8RasterUnlock(nullptr, raster, 0));
    EXPECT_TRUE(HasError("E_RW_INVRASTERUNLOCKREQ : Invalid Raster unlock request"));
    // This lock is left open on purpose, so that the read request after it meets a raster that is
    // already locked.
    ASSERT_TRUE(_rwD3D8RasterLock(&pixels, raster, rwRASTERLOCKWRITE));
    EXPECT_FALSE(_rwD3D8RasterLock(&pixels, raster, rwRASTERLOCKREAD));
    EXPECT_TRUE(HasError("E_RW_INVRASTERLOCKREQ : Invalid Raster lock request"));
    // The refused second lock must not disturb the first, so this unlock still finds a lock to
    // release.
    EXPECT_TRUE(_rwD3D8RasterUnlock(nullptr, raster, 0));

    // A raster without storage has nothing to lock; a failed device lock holds nothing.
    ScopedRaster storageless(16, 16, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
    // The nested lock above recorded the same message, so the recorder is emptied first; otherwise
    // the next check could pass on the old entry.
    DebugRecorder::Get().Clear();
    EXPECT_FALSE(_rwD3D8RasterLock(&pixels, storageless, rwRASTERLOCKREAD));
    EXPECT_TRUE(HasError("E_RW_INVRASTERLOCKREQ : Invalid Raster lock request"));
    // Arms a failure for the next device lock. The raster itself is valid and unlocked, so the
    // refusal can come only from the device.
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    EXPECT_FALSE(_rwD3D8RasterLock(&pixels, raster, rwRASTERLOCKREAD));
    // Pointer, surface and lock flags all have to be back in their unlocked state, or the raster
    // would look locked to later calls.
    EXPECT_EQ(nullptr, raster->cpPixels);
    EXPECT_EQ(nullptr, raster.ext()->lockedSurface);
    EXPECT_EQ(0, raster->privateFlags & rwRASTERPIXELLOCKED);
    ScopedRaster depth(16, 16, rwRASTERTYPEZBUFFER);
    DebugRecorder::Get().Clear();
    EXPECT_FALSE(_rwD3D8RasterLock(&pixels, depth, rwRASTERLOCKREAD));
    EXPECT_TRUE(HasError("E_RW_INVRASTERLOCKREQ : Invalid Raster lock request"));
}

// A level lock shows the level's size and gives the full size back on unlock.
TEST_F(D3D8RasterAccessTest, MipLevelLockSizes)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    const struct
    {
        RwInt32 width, height;
        RwUInt8 level;
        // Each level halves both sides, with a floor of 1: 256x4 at level 3 gives 256 >> 3 = 32
        // and 4 >> 3 = 0, raised to 1. At level 8 both sides are 1. The 64x64 case shows that
        // level 0 keeps the full size.
        RwInt32 lockedWidth, lockedHeight;
    } cases[] = {{256, 256, 3, 32, 32}, {256, 4, 3, 32, 1}, {256, 4, 8, 1, 1}, {64, 64, 0, 64, 64}};
    for (const auto &c : cases)
    {
        ScopedRaster raster(c.width, c.height, rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP | rwRASTERFORMAT8888);
        ASSERT_NE(nullptr, raster.raster);
        ASSERT_NE(nullptr, RwRasterLock(raster, c.level, rwRASTERLOCKWRITE));
        EXPECT_EQ(c.lockedWidth, raster->width);
        EXPECT_EQ(c.lockedHeight, raster->height);
        // The format has four bytes a pixel, so the stride follows the locked level and not the
        // full raster: 32 * 4 = 128 for the first case.
        EXPECT_EQ(c.lockedWidth * 4, raster->stride);
        EXPECT_EQ(c.level, raster.ext()->lockedMipLevel);
        EXPECT_EQ(rwRASTERPIXELLOCKEDWRITE, raster->privateFlags & rwRASTERPIXELLOCKED);
        RwRasterUnlock(raster);
        EXPECT_EQ(c.width, raster->width);
        EXPECT_EQ(c.height, raster->height);
        // The stride is valid only during a lock, so code that walks pixels has to read it before
        // unlocking.
        EXPECT_EQ(0, raster->stride);
        EXPECT_EQ(nullptr, raster->cpPixels);
        EXPECT_EQ(0, raster->privateFlags & rwRASTERPIXELLOCKED);
    }
}

// Unlocking a written level 0 of an automatically mip-mapped texture rebuilds the lower levels;
// other unlocks do not.
TEST_F(D3D8RasterAccessTest, AutoMipmapsRegenerateOnlyAfterWritingLevelZero)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    // The callback is global to the library, so the previous one is kept and put back at the end
    // of the test.
    RwTextureCallBackMipmapGeneration previous = RwTextureGetMipmapGenerationCallBack();
    RwTextureSetMipmapGenerationCallBack(CountMipmaps);
    MipCalls = 0;
    ScopedRaster raster(64, 64,
                        rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP | rwRASTERFORMAT888);
    ASSERT_NE(nullptr, raster.raster);
    RwUInt8 *pixels = nullptr;
    const struct
    {
        RwInt32 flags;
        RwInt32 calls;
        // The lockedMipLevel expected after the unlock: 255 where the levels were regenerated,
        // otherwise the level that was locked. The third case carries its level in the second byte
        // of the flags, so 1 << 8 locks level 1 and leaves 1.
        RwInt32 levelAfter;
    } cases[] = {
        {rwRASTERLOCKWRITE, 1, 255},
        {rwRASTERLOCKREAD, 0, 0},
        {rwRASTERLOCKWRITE | (1 << 8), 0, 1},
        {rwRASTERLOCKREADWRITE, 1, 255},
    };
    for (const auto &c : cases)
    {
        MipCalls = 0;
        ASSERT_TRUE(_rwD3D8RasterLock(&pixels, raster, c.flags));
        ASSERT_TRUE(_rwD3D8RasterUnlock(nullptr, raster, 0));
        EXPECT_EQ(c.calls, MipCalls) << c.flags;
        EXPECT_EQ(c.levelAfter, raster.ext()->lockedMipLevel) << c.flags;
    }
    // The last case regenerated, so the variable holds the raster given to that call.
    EXPECT_EQ(raster.raster, MipRaster);

    // A sub-raster's write regenerates its top raster.
    ScopedRaster sub(0, 0, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
    RwRect rect = {8, 8, 16, 16};
    ASSERT_NE(nullptr, RwRasterSubRaster(sub, raster, &rect));
    MipCalls = 0;
    // The loop above left this same pointer behind, so without the reset the check below would
    // pass even if the callback received no raster.
    MipRaster = nullptr;
    ASSERT_TRUE(_rwD3D8RasterLock(&pixels, sub, rwRASTERLOCKWRITE));
    ASSERT_TRUE(_rwD3D8RasterUnlock(nullptr, sub, 0));
    EXPECT_EQ(1, MipCalls);
    EXPECT_EQ(raster.raster, MipRaster);
    RwTextureSetMipmapGenerationCallBack(previous);
}

// A sub-raster locks its own rectangle of the top raster's pixels.
TEST_F(D3D8RasterAccessTest, SubRasterLocksItsRectangle)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster raster(32, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ScopedRaster sub(0, 0, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
    // An RwRect holds x, y, width and height, so this covers columns 8 to 23 and rows 4 to 11 of
    // the parent.
    RwRect rect = {8, 4, 16, 8};
    ASSERT_NE(nullptr, RwRasterSubRaster(sub, raster, &rect));
    RwUInt8 *pixels = RwRasterLock(sub, 0, rwRASTERLOCKWRITE);
    ASSERT_NE(nullptr, pixels);
    EXPECT_EQ(16, sub->width);
    const RwUInt32 marker = 0xA1B2C3D4u;
    // Writes the sub-raster's texel (2, 1), which is (8 + 2, 4 + 1) = (10, 5) in the parent, where
    // it is read back below. Stepping by the sub-raster's own stride is what makes the second row
    // land correctly.
    std::memcpy(pixels + 1 * sub->stride + 2 * 4, &marker, 4);
    RwRasterUnlock(sub);
    EXPECT_EQ(marker, Texel<RwUInt32>(raster, 10, 5));
}

// Camera pixels go through a system-memory copy: read locks copy the back buffer in, only write
// locks copy back.
TEST_F(D3D8RasterAccessTest, CameraLocksCopyThroughAnImageSurface)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster camera(640, 480, rwRASTERTYPECAMERA);
    // Unlike an RwRect, a D3DRECT holds two corners, so the last two numbers are the right and
    // bottom edges, not a size.
    const D3DRECT rect = {0, 0, 640, 480};
    ASSERT_EQ(D3D_OK, _RwD3DDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0));

    Record();
    RwUInt8 *pixels = RwRasterLock(camera, 0, rwRASTERLOCKREAD);
    ASSERT_NE(nullptr, pixels);
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_COPYRECTS));
    // In a recorded CopyRects, object is the source surface and object2 the destination. Here the
    // back buffer is the source.
    EXPECT_EQ(_RwD3D8RenderSurface, D3D8TestCallsOf(D3D8CALL_COPYRECTS)[0].object);
    RwUInt32 texel;
    std::memcpy(&texel, pixels + 5 * camera->stride + 7 * 4, 4);
    // The top byte is masked off, so the check covers colour only and does not depend on the back
    // buffer storing alpha.
    EXPECT_EQ(0x102030u, texel & 0xFFFFFFu);
    RwRasterUnlock(camera);
    // The count is still the one from the lock, so unlocking after a read copied nothing back.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_COPYRECTS));

    // A write lock (without fetching) copies the whole image back into the back buffer.
    D3D8TestClearCalls();
    pixels = RwRasterLock(camera, 0, rwRASTERLOCKWRITE);
    ASSERT_NE(nullptr, pixels);
    // A write-only lock fetches nothing, yet the unlock copies the whole image. Pixels the caller
    // leaves unwritten are therefore not the back buffer's earlier ones by any guarantee.
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_COPYRECTS));
    const RwUInt32 white = 0xFFFFFFFFu;
    std::memcpy(pixels, &white, 4);
    RwRasterUnlock(camera);
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_COPYRECTS));
    EXPECT_EQ(_RwD3D8RenderSurface, D3D8TestCallsOf(D3D8CALL_COPYRECTS)[0].object2);
    EXPECT_EQ(nullptr, camera.ext()->lockedSurface);
}

TEST_F(D3D8RasterAccessTest, PaletteLocks)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster palettised(8, 8, rwRASTERTYPETEXTURE | rwRASTERFORMATPAL8 | rwRASTERFORMAT8888);
    Record();
    RwUInt8 *palette = RwRasterLockPalette(palettised, rwRASTERLOCKWRITE);
    // The lock hands out the raster's own palette entries and not a copy, so writes land there at
    // once. The device is told about them only on unlock.
    ASSERT_EQ(reinterpret_cast<RwUInt8 *>(palettised.ext()->palette->entries), palette);
    // After a write lock every bit of this mask is set, while the read lock below sets only the
    // read bit. A test for a nonzero result therefore finds either kind.
    EXPECT_EQ(rwRASTERPALETTELOCKED, palettised->privateFlags & rwRASTERPALETTELOCKED);
    // Entries are four bytes wide, so byte 4 is the first component of entry 1.
    palette[4] = 0x7F;
    RwRasterUnlockPalette(palettised);
    EXPECT_EQ(nullptr, palettised->palette);
    const std::vector<D3D8TestCall> sent = D3D8TestCallsOf(D3D8CALL_SETPALETTEENTRIES);
    ASSERT_EQ(1u, sent.size());
    // The first recorded argument is the palette number, which has to be the one this raster's
    // palette owns.
    EXPECT_EQ(static_cast<DWORD>(palettised.ext()->palette->globalindex), sent[0].a[0]);

    // Read locks send nothing.
    ASSERT_NE(nullptr, RwRasterLockPalette(palettised, rwRASTERLOCKREAD));
    EXPECT_EQ(rwRASTERPALETTELOCKEDREAD, palettised->privateFlags & rwRASTERPALETTELOCKED);
    RwRasterUnlockPalette(palettised);
    // The calls were not cleared after the write lock, so a total of one means the read lock added
    // none.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETPALETTEENTRIES));

    // A raster without a palette, or of a type without one, has nothing to lock.
    ScopedRaster trueColour(8, 8, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ScopedRaster depth(8, 8, rwRASTERTYPEZBUFFER);
    for (RwRaster *raster : {trueColour.raster, depth.raster})
    {
        DebugRecorder::Get().Clear();
        // Starts as null so that the check after the refused lock shows the output pointer was
        // left without an address.
        RwUInt8 *out = nullptr;
        EXPECT_FALSE(_rwD3D8RasterLockPalette(&out, raster, rwRASTERLOCKWRITE));
        EXPECT_EQ(nullptr, out);
        EXPECT_TRUE(HasError("E_RW_INVRASTERLOCKREQ : Invalid Raster lock request"));
        EXPECT_FALSE(_rwD3D8RasterUnlockPalette(nullptr, raster, 0));
        EXPECT_TRUE(HasError("E_RW_INVRASTERUNLOCKREQ : Invalid Raster unlock request"));
        EXPECT_EQ(0, raster->privateFlags & rwRASTERPALETTELOCKED);
    }
}

TEST_F(D3D8RasterAccessTest, ClearTextureRectangles)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster wide(16, 8, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ScopedRaster narrow(16, 8, rwRASTERTYPETEXTURE | rwRASTERFORMAT565);
    // Zeroes the whole raster first, so the texels outside the next rectangle have a known value.
    ASSERT_TRUE(ClearRect(wide, {0, 0, 16, 8}, 0));
    // Covers columns 2 to 5 and rows 3 to 4. The checks read two opposite corners, then the texel
    // just right of the rectangle and one just below it, to catch an edge that is off by one.
    ASSERT_TRUE(ClearRect(wide, {2, 3, 4, 2}, 0x11223344));
    EXPECT_EQ(0x11223344u, Texel<RwUInt32>(wide, 2, 3));
    EXPECT_EQ(0x11223344u, Texel<RwUInt32>(wide, 5, 4));
    EXPECT_EQ(0u, Texel<RwUInt32>(wide, 6, 4));
    EXPECT_EQ(0u, Texel<RwUInt32>(wide, 2, 5));
    RwRasterPushContext(narrow);
    ASSERT_TRUE(RwRasterClear(0x7ABCDEF0));
    RwRasterPopContext();
    // A 16-bit raster keeps the low half of the value, so 0x7ABCDEF0 becomes 0xDEF0. The texel
    // read is the last one, which shows that the clear reached the far corner.
    EXPECT_EQ(0xDEF0u, Texel<RwUInt16>(narrow, 15, 7));
}

// 8-bit clears pick the nearest palette entry (the first of equals); a luminance raster has no
// palette and takes the value's low byte.
TEST_F(D3D8RasterAccessTest, ClearEightBitRasters)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster palettised(8, 4, rwRASTERTYPETEXTURE | rwRASTERFORMATPAL8 | rwRASTERFORMAT8888);
    RwRGBA *palette = reinterpret_cast<RwRGBA *>(RwRasterLockPalette(palettised, rwRASTERLOCKWRITE));
    ASSERT_NE(nullptr, palette);
    // Fills the palette with one grey, so the special entries below are the only other candidates
    // and a match on grey is a tie between many entries.
    for (int i = 0; i < 256; i++)
        palette[i] = RwRGBA{200, 200, 200, 0};
    palette[4] = RwRGBA{10, 0, 0, 255};
    palette[5] = RwRGBA{30, 0, 0, 255};
    // Entries 7 and 9 are identical, so an exact match has two answers and the lower index has to
    // win.
    palette[7] = RwRGBA{100, 50, 25, 255};
    palette[9] = RwRGBA{100, 50, 25, 255};
    RwRasterUnlockPalette(palettised);

    // Packs a colour in the order the clear expects, with red in the low byte. Alpha is widened to
    // unsigned before the shift, because 255 << 24 does not fit a signed 32-bit int.
    const auto value = [](RwRGBA c) {
        return static_cast<RwInt32>(c.red | (c.green << 8) | (c.blue << 16) | (static_cast<RwUInt32>(c.alpha) << 24));
    };
    const struct
    {
        RwRGBA colour;
        RwUInt8 index;
    } cases[] = {
        {{100, 50, 25, 255}, 7}, // exact: the first match
        {{20, 0, 0, 255}, 4},    // equally near to 4 and 5: the lower
        {{29, 0, 0, 255}, 5},
        {{190, 210, 200, 10}, 0},
    };
    for (const auto &c : cases)
    {
        ASSERT_TRUE(ClearRect(palettised, {1, 1, 3, 2}, value(c.colour)));
        // The rectangle covers columns 1 to 3 and rows 1 to 2, so this reads its last texel.
        EXPECT_EQ(c.index, Texel<RwUInt8>(palettised, 3, 2)) << int(c.index);
    }

    ScopedRaster luminance(8, 4, rwRASTERTYPETEXTURE | rwRASTERFORMATLUM8);
    ASSERT_EQ(8, luminance->depth);
    ASSERT_EQ(nullptr, luminance.ext()->palette);
    ASSERT_TRUE(ClearRect(luminance, {0, 0, 8, 4}, 0x12345678));
    EXPECT_EQ(0x78, Texel<RwUInt8>(luminance, 7, 3));

    // A context that cannot be locked is refused.
    ScopedRaster storageless(8, 8, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
    DebugRecorder::Get().Clear();
    // The clear runs only if the context was accepted, so the expectation holds whichever of the
    // two calls refuses; the error below has to be recorded either way.
    EXPECT_FALSE(_rwD3D8SetRasterContext(nullptr, storageless, 0) && _rwD3D8RasterClear(nullptr, nullptr, 0));
    EXPECT_TRUE(HasError("E_RW_INVRASTERFORMAT : Unrecognized raster format"));
}

// Cameras and camera textures are cleared by the device (16-bit values become device colours);
// depth rasters get a depth clear with their surface.
TEST_F(D3D8RasterAccessTest, ClearByDevice)
{
    StartOn(D3D8TEST_PROFILE_MINIMAL);
    ScopedRaster camera(64, 32, rwRASTERTYPECAMERA);
    ScopedRaster sub(0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    RwRect subRect = {16, 8, 32, 16};
    ASSERT_NE(nullptr, RwRasterSubRaster(sub, camera, &subRect));
    ScopedRaster depth(64, 32, rwRASTERTYPEZBUFFER);
    ScopedRaster cameraTexture(32, 32, rwRASTERTYPECAMERATEXTURE);
    ASSERT_NE(nullptr, cameraTexture.raster);

    Record();
    ASSERT_TRUE(ClearRect(sub, {2, 1, 4, 3}, 0xF800));
    std::vector<D3D8TestCall> clears = D3D8TestCallsOf(D3D8CALL_CLEAR);
    ASSERT_EQ(1u, clears.size());
    EXPECT_EQ(1u, clears[0].a[0]);
    EXPECT_EQ(static_cast<DWORD>(D3DCLEAR_TARGET), clears[0].a[1]);
    // The red field of 0xF800 is 31, and 31 << 3 = 248 = 0xF8. The low bits are filled with zeros,
    // so full 16-bit red does not become 0xFF; alpha is set to 0xFF.
    EXPECT_EQ(0xFFF80000u, clears[0].a[2]);

    D3D8TestClearCalls();
    ASSERT_TRUE(ClearRect(depth, {0, 0, 64, 32}, 0));
    clears = D3D8TestCallsOf(D3D8CALL_CLEAR);
    ASSERT_EQ(1u, clears.size());
    EXPECT_EQ(static_cast<DWORD>(D3DCLEAR_ZBUFFER), clears[0].a[1]);
    std::vector<D3D8TestCall> targets = D3D8TestCallsOf(D3D8CALL_SETRENDERTARGET);
    // The depth surface is bound for the clear and the usual one is bound again afterwards, which
    // makes two calls. In a recorded SetRenderTarget, object is the colour surface and object2 the
    // depth surface.
    ASSERT_EQ(2u, targets.size());
    EXPECT_EQ(depth.ext()->texture, targets[0].object2);
    EXPECT_EQ(_RwD3D8DepthStencilSurface, targets[1].object2);

    // A camera texture that can be a render target is drawn into directly.
    D3D8TestClearCalls();
    ASSERT_TRUE(ClearRect(cameraTexture, {0, 0, 32, 32}, 0x001F));
    clears = D3D8TestCallsOf(D3D8CALL_CLEAR);
    ASSERT_EQ(1u, clears.size());
    // The blue field of 0x001F is also 31 and widens to 0xF8 in the same way.
    EXPECT_EQ(0xFF0000F8u, clears[0].a[2]);
    targets = D3D8TestCallsOf(D3D8CALL_SETRENDERTARGET);
    ASSERT_EQ(2u, targets.size());
    // The texture is bound without a depth surface; the second call brings the back buffer back as
    // the render target.
    EXPECT_EQ(nullptr, targets[0].object2);
    EXPECT_EQ(_RwD3D8RenderSurface, targets[1].object);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_COPYRECTS));
}

// What one render call is seen to do. Copy is a single CopyRects, Quad is a viewport set once for
// a draw, Nothing succeeds with neither of them, and Refused returns FALSE with an error.
enum Outcome
{
    Copy,
    Quad,
    Nothing,
    Refused,
};

// Who draws onto whom, and how: surface copies between rasters of one format, quads onto cameras.
TEST_F(D3D8RasterAccessTest, RenderCombinations)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster normal(32, 32, rwRASTERTYPENORMAL | rwRASTERFORMAT888);
    ScopedRaster texture(32, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT888);
    ScopedRaster cameraTexture(32, 32, rwRASTERTYPECAMERATEXTURE | rwRASTERFORMAT888);
    ScopedRaster camera(32, 32, rwRASTERTYPECAMERA);
    ScopedRaster depth(32, 32, rwRASTERTYPEZBUFFER);
    ScopedRaster oddType(32, 32, rwRASTERTYPENORMAL | rwRASTERFORMAT888);
    // The camera asked for no format of its own, so this confirms it has the format that the Copy
    // cells of the table rely on.
    ASSERT_EQ(0x0600, RwRasterGetFormat(camera));
    // The type is changed only after creation, so the raster is built as a normal one and then
    // reaches the render call with a type it does not handle.
    oddType->cType = 3;

    RwRaster *const dests[] = {normal, texture, camera, cameraTexture, depth};
    // The order differs from dests: here the camera texture comes before the camera. Rows of the
    // table follow dests and columns follow sources, so a new entry needs its place in both the
    // array and the table.
    RwRaster *const sources[] = {normal, texture, cameraTexture, camera, depth, oddType};
    const Outcome table[5][6] = {
        /* dest normal  */ {Copy, Copy, Copy, Copy, Refused, Nothing},
        /* dest texture */ {Copy, Copy, Copy, Copy, Refused, Nothing},
        /* dest camera  */ {Quad, Quad, Quad, Copy, Refused, Nothing},
        /* dest cam tex */ {Quad, Quad, Quad, Copy, Refused, Nothing},
        /* dest depth   */ {Refused, Refused, Refused, Refused, Refused, Refused},
    };
    for (int d = 0; d < 5; d++)
    {
        for (int s = 0; s < 6; s++)
        {
            // A raster is not drawn onto itself, so the five cells where both sides are the same
            // object are not checked, whatever the table says there.
            if (dests[d] == sources[s])
                continue;
            // Recording starts afresh for each pair, because the counts below are exact and calls
            // from an earlier pair would spoil them.
            Record();
            DebugRecorder::Get().Clear();
            RwRasterPushContext(dests[d]);
            RwRasterPosition where = {0, 0};
            const RwBool result = _rwD3D8RasterRender(sources[s], &where, 0);
            RwRasterPopContext();
            const Outcome outcome = table[d][s];
            EXPECT_EQ(outcome != Refused, result == TRUE) << d << "," << s;
            EXPECT_EQ(outcome == Copy ? 1u : 0u, D3D8TestCountCalls(D3D8CALL_COPYRECTS)) << d << "," << s;
            EXPECT_EQ(outcome == Quad, D3D8TestCountCalls(D3D8CALL_SETVIEWPORT) == 1u) << d << "," << s;
            EXPECT_EQ(outcome == Refused,
                      HasError("E_RW_DEVICEERROR : Device specific error: SRC, DST Raster render combination not "
                               "supported"))
                << d << "," << s;
        }
    }
    // Gives the raster its real type back before its ScopedRaster goes out of scope.
    oddType->cType = rwRASTERTYPENORMAL;

    // Copies need one format byte and no scaling.
    ScopedRaster other(32, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT565);
    RwRasterPushContext(texture);
    DebugRecorder::Get().Clear();
    RwRasterPosition where = {0, 0};
    // The destination is 888 and the source 565, so this copy is refused although the table allows
    // texture onto texture.
    EXPECT_FALSE(_rwD3D8RasterRender(other, &where, 0));
    EXPECT_TRUE(HasError("E_RW_DEVICEERROR : Device specific error: SRC, DST Raster render combination not supported"));
    RwRect scaled = {0, 0, 16, 16};
    // Here the formats agree and the table allows the copy, so the 16x16 rectangle for a 32x32
    // source is the sole reason for the refusal.
    EXPECT_FALSE(_rwD3D8RasterRenderScaled(normal, &scaled, 0));
    RwRasterPopContext();
    EndScene();
}

// What the textured quad draws with, captured at the draw.
struct QuadCapture
{
    int draws = 0;
    RwPrimitiveType type = rwPRIMTYPENAPRIMTYPE;
    RwIm2DVertex vertices[4] = {};
    RwUInt32 colorOp = 0, colorArg1 = 0, zEnable = 0, cullMode = 0;
    RwInt32 filter = 0, addressU = 0, vertexAlpha = 0, fog = 0;
    RwRaster *raster = nullptr;
};
// The draw hook is a plain function pointer, so what it sees is left here for the test to read.
QuadCapture Captured;

// Takes the place of the device's 2D draw function. It has to read the states during the call,
// since the renderer puts them back before it returns. TRUE lets the renderer carry on as after a
// real draw.
RwBool CaptureQuad(RwPrimitiveType type, RwIm2DVertex *vertices, RwInt32 count)
{
    Captured.draws++;
    Captured.type = type;
    // Copies only a full quad, so a shorter vertex array is not read past its end.
    if (count == 4)
        std::memcpy(Captured.vertices, vertices, sizeof(Captured.vertices));
    // These four values come from the Direct3D state and the ones after them from the library's
    // render states, so both layers are checked.
    RwD3D8GetTextureStageState(0, D3DTSS_COLOROP, &Captured.colorOp);
    RwD3D8GetTextureStageState(0, D3DTSS_COLORARG1, &Captured.colorArg1);
    RwD3D8GetRenderState(D3DRS_ZENABLE, &Captured.zEnable);
    RwD3D8GetRenderState(D3DRS_CULLMODE, &Captured.cullMode);
    _rwD3D8RWGetRenderState(rwRENDERSTATETEXTUREFILTER, &Captured.filter);
    _rwD3D8RWGetRenderState(rwRENDERSTATETEXTUREADDRESSU, &Captured.addressU);
    _rwD3D8RWGetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, &Captured.vertexAlpha);
    _rwD3D8RWGetRenderState(rwRENDERSTATEFOGENABLE, &Captured.fog);
    _rwD3D8RWGetRenderState(rwRENDERSTATETEXTURERASTER, &Captured.raster);
    return TRUE;
}

// The quad covers the source's part of its texture at the position (or the rectangle when scaled),
// draws with the texture alone, and puts back every state, the stage-0 colour operation included
// (also when the stage-0 raster was the source, which the stage binding then skips).
TEST_F(D3D8RasterAccessTest, TexturedQuadDrawsAndRestoresStates)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster camera(320, 240, rwRASTERTYPECAMERA);
    ScopedRaster source(64, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ScopedRaster part(0, 0, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
    RwRect partRect = {16, 8, 32, 16};
    ASSERT_NE(nullptr, RwRasterSubRaster(part, source, &partRect));
    RwIm2DRenderPrimitiveFunction saved = RWSRCGLOBAL(dOpenDevice).fpIm2DRenderPrimitive;
    // Every quad drawn from here on goes to the capture function, until the saved pointer is put
    // back at the end.
    RWSRCGLOBAL(dOpenDevice).fpIm2DRenderPrimitive = CaptureQuad;

    _rwD3D8RWSetRenderState(rwRENDERSTATETEXTURERASTER, source.raster);
    // These states are deliberately different from what the quad uses, which is nearest filtering,
    // no fog and no culling. A state that was not restored would therefore show up.
    SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEARMIPLINEAR);
    SetState(rwRENDERSTATEFOGENABLE, 1);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLFRONT);
    const RwUInt32 colorOp = TSS(0, D3DTSS_COLOROP);
    ASSERT_EQ(static_cast<RwUInt32>(D3DTOP_MODULATE), colorOp);

    Captured = {};
    RwRasterPushContext(camera);
    RwRasterPosition where = {100, 50};
    ASSERT_TRUE(_rwD3D8RasterRender(part, &where, 0));
    ASSERT_EQ(1, Captured.draws);
    EXPECT_EQ(rwPRIMTYPETRISTRIP, Captured.type);
    // Corners run top left, bottom left, top right, bottom right, as the strip needs. The part is
    // 32x16 at (100, 50), so it ends at (132, 66). In the 64x32 texture it spans u from 16 / 64 =
    // 0.25 to 48 / 64 = 0.75, and v from 8 / 32 to 24 / 32.
    const RwReal expected[4][4] = {
        {100, 50, 0.25f, 0.25f}, {100, 66, 0.25f, 0.75f}, {132, 50, 0.75f, 0.25f}, {132, 66, 0.75f, 0.75f}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(expected[i][0], Captured.vertices[i].x) << i;
        EXPECT_EQ(expected[i][1], Captured.vertices[i].y) << i;
        EXPECT_EQ(expected[i][2], Captured.vertices[i].u) << i;
        EXPECT_EQ(expected[i][3], Captured.vertices[i].v) << i;
        EXPECT_EQ(0.0f, Captured.vertices[i].z);
        EXPECT_EQ(1.0f, Captured.vertices[i].rhw);
        EXPECT_EQ(0xFFFFFFFFu, Captured.vertices[i].emissiveColor);
    }
    EXPECT_EQ(static_cast<RwUInt32>(D3DTOP_SELECTARG1), Captured.colorOp);
    EXPECT_EQ(static_cast<RwUInt32>(D3DTA_TEXTURE), Captured.colorArg1);
    EXPECT_EQ(0u, Captured.zEnable);
    EXPECT_EQ(static_cast<RwUInt32>(D3DCULL_NONE), Captured.cullMode);
    EXPECT_EQ(rwFILTERNEAREST, Captured.filter);
    EXPECT_EQ(rwTEXTUREADDRESSCLAMP, Captured.addressU);
    EXPECT_EQ(1, Captured.vertexAlpha); // the source has alpha and Render honours it
    EXPECT_EQ(0, Captured.fog);
    // The sub-raster was drawn, but the bound raster is its parent, which owns the texture; the
    // part is selected through the texture coordinates alone.
    EXPECT_EQ(source.raster, Captured.raster);

    // Everything is back.
    EXPECT_EQ(colorOp, TSS(0, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<RwUInt32>(D3DTA_TEXTURE), TSS(0, D3DTSS_COLORARG1));
    EXPECT_EQ(source.raster, _rwD3D8RWGetRasterStage(0));
    EXPECT_EQ(rwFILTERLINEARMIPLINEAR, GetState(rwRENDERSTATETEXTUREFILTER));
    EXPECT_EQ(1, GetState(rwRENDERSTATEFOGENABLE));
    EXPECT_EQ(0, GetState(rwRENDERSTATEVERTEXALPHAENABLE));
    EXPECT_EQ(rwTEXTUREADDRESSWRAP, GetState(rwRENDERSTATETEXTUREADDRESSU));
    // The library's front culling set earlier shows up on the device as D3DCULL_CCW, so the
    // restore reached the device as well.
    EXPECT_EQ(static_cast<RwUInt32>(D3DCULL_CCW), RS(D3DRS_CULLMODE));
    EXPECT_EQ(1u, RS(D3DRS_ZENABLE));

    // Scaled: the quad fills the rectangle with linear filtering; Fast ignores alpha.
    RwRect rect = {10, 20, 100, 50};
    ASSERT_TRUE(_rwD3D8RasterRenderScaled(source, &rect, 0));
    // The last vertex is the bottom right corner: 10 + 100 = 110 and 20 + 50 = 70. Its u is 1
    // because the whole source is drawn this time.
    EXPECT_EQ(110.0f, Captured.vertices[3].x);
    EXPECT_EQ(70.0f, Captured.vertices[3].y);
    EXPECT_EQ(1.0f, Captured.vertices[3].u);
    EXPECT_EQ(rwFILTERLINEAR, Captured.filter);
    ASSERT_TRUE(_rwD3D8RasterRenderFast(source, &where, 0));
    EXPECT_EQ(0, Captured.vertexAlpha);
    // One draw for each of the three render calls, so none of them fell back to drawing twice or
    // not at all.
    EXPECT_EQ(3, Captured.draws);
    RwRasterPopContext();

    RWSRCGLOBAL(dOpenDevice).fpIm2DRenderPrimitive = saved;
    // Unbinds the source from stage 0 before its ScopedRaster goes out of scope.
    _rwD3D8RWSetRasterStage(nullptr, 0);
    EndScene();
}

// A camera texture that cannot be a render target is drawn in the back buffer and copied in.
TEST_F(D3D8RasterAccessTest, QuadOntoACameraTextureWithoutRenderTarget)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    // The failure hits the next resource creation, so it has to be armed directly before the
    // target is made; the source created afterwards is not affected. The target still has to
    // exist, only without being a render target.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, E_FAIL);
    ScopedRaster target(64, 64, rwRASTERTYPECAMERATEXTURE);
    ASSERT_NE(nullptr, target.raster);
    ScopedRaster source(16, 16, rwRASTERTYPETEXTURE);
    Record();
    RwRasterPushContext(target);
    RwRasterPosition where = {4, 4};
    EXPECT_TRUE(_rwD3D8RasterRender(source, &where, 0));
    RwRasterPopContext();
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_SETRENDERTARGET));
    const std::vector<D3D8TestCall> copies = D3D8TestCallsOf(D3D8CALL_COPYRECTS);
    ASSERT_EQ(1u, copies.size());
    // The back buffer is the source of the only copy, so the quad was drawn there first and then
    // moved into the texture.
    EXPECT_EQ(_RwD3D8RenderSurface, copies[0].object);
    EndScene();
}

} // namespace
} // namespace ostelin::test
