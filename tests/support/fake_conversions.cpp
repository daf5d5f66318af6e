// Pixel-conversion slots over memory-backed rasters (see fake_conversions.h).
#include "fake_conversions.h"

#include <cstring>

#include "fake_device.h"
#include "palquant.h"

namespace ostelin::test
{
namespace
{

// Caps the side first and rounds it afterwards, so the result never exceeds a positive maxSize.
// With the default cap, 5000 becomes 4096; with powerOfTwo set, 100 becomes 64.
RwInt32 FitSide(RwInt32 side)
{
    FakeConversions &conversions = FakeConversions::Get();
    if (side > conversions.maxSize)
        side = conversions.maxSize;
    if (conversions.powerOfTwo)
    {
        // Starts at 1, so a side of zero or less comes out as 1 when rounding is on.
        RwInt32 power = 1;
        while (power * 2 <= side)
            power *= 2;
        side = power;
    }
    return side;
}

// Every format without a palette bit counts as 32 bits deep, even a forced one that would be
// narrower on a real device, because the copies below handle no other unpalettised depth.
RwInt32 DepthOfFormat(RwInt32 format)
{
    if (format & rwRASTERFORMATPAL4)
        return 4;
    if (format & rwRASTERFORMATPAL8)
        return 8;
    return 32;
}

RwBool FindRasterFormat(void *first, void *second, RwInt32 flags)
{
    // Recorded before the failure switch is read, so a refused call still shows up in
    // standardCalls. The other two slots do the same.
    FakeDevice::Get().standardCalls.push_back({rwSTANDARDIMAGEFINDRASTERFORMAT, first, second, flags});
    if (FakeConversions::Get().failFind)
        return FALSE;
    auto *raster = static_cast<RwRaster *>(first);
    const auto *image = static_cast<const RwImage *>(second);
    const RwInt32 type = flags & rwRASTERTYPEMASK;
    // Zero means that no format is forced, and the image's depth decides.
    RwInt32 format = FakeConversions::Get().forcedFormat;
    if (!format)
        format = rwRASTERFORMAT8888 | (image->depth == 4   ? rwRASTERFORMATPAL4
                                       : image->depth == 8 ? rwRASTERFORMATPAL8
                                                           : 0);
    // A forced format gains the requested mip bits as well; for the other raster types they are
    // left out.
    if (type == rwRASTERTYPETEXTURE || type == rwRASTERTYPECAMERATEXTURE)
        format |= flags & (rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP);
    // Fills in the raster's description without allocating pixels. The fitted size may differ from
    // the image's, and RasterSetFromImage refuses a mismatch, so the caller has to resample the
    // image first.
    raster->width = FitSide(image->width);
    raster->height = FitSide(image->height);
    raster->depth = DepthOfFormat(format);
    raster->cType = static_cast<RwUInt8>(type);
    // Keeps the upper five bits of the low byte of flags; the type went into cType above.
    raster->cFlags = static_cast<RwUInt8>(flags & 0xF8);
    // cFormat is one byte and holds bits 8 to 15 of the format.
    raster->cFormat = static_cast<RwUInt8>(format >> 8);
    return TRUE;
}

// Locks the pixels (and palette) unless they are locked; undoes only what it did.
class LockScope
{
  public:
    // An early return leaves m_Ok false, but the object is still constructed, so its destructor
    // releases a pixel lock taken before the palette lock failed.
    LockScope(RwRaster *raster, RwInt32 mode) : m_Raster(raster)
    {
        if (!(raster->privateFlags & rwRASTERPIXELLOCKED))
        {
            m_Pixels = RwRasterLock(raster, 0, mode) != nullptr;
            if (!m_Pixels)
                return;
        }
        if ((raster->depth == 4 || raster->depth == 8) && !(raster->privateFlags & rwRASTERPALETTELOCKED))
        {
            m_Palette = RwRasterLockPalette(raster, mode) != nullptr;
            if (!m_Palette)
                return;
        }
        // Also covers a raster that was already locked by the caller: the pointers must really be
        // there before the copies go through them.
        m_Ok = raster->cpPixels && (raster->depth == 32 || raster->palette);
    }
    // Unlocks in the reverse order of locking. Locks that the caller already held have their flag
    // left false and stay in place.
    ~LockScope()
    {
        if (m_Palette)
            RwRasterUnlockPalette(m_Raster);
        if (m_Pixels)
            RwRasterUnlock(m_Raster);
    }
    // A copy would unlock the same raster a second time.
    LockScope(const LockScope &) = delete;
    LockScope &operator=(const LockScope &) = delete;
    bool Ok() const { return m_Ok; }

  private:
    RwRaster *m_Raster;
    bool m_Pixels = false;
    bool m_Palette = false;
    bool m_Ok = false;
};

// Returns a reference into the image's pixels or palette, valid while the image keeps its storage.
// Any depth other than 32 is read as one index per byte.
const RwRGBA &ImageColour(const RwImage *image, RwInt32 x, RwInt32 y)
{
    const RwUInt8 *row = image->cpPixels + y * image->stride;
    if (image->depth == 32)
        return reinterpret_cast<const RwRGBA *>(row)[x];
    // The mask keeps an index inside the palette: at depth 4 it is 15, so a byte of 0x1F reads
    // entry 15.
    return image->palette[row[x] & ((1 << image->depth) - 1)];
}

// A palettised raster's index at (x, y): one per byte, or two per byte at
// 4 bits (the left pixel in the high half). Images hold one index per byte.
RwUInt8 RasterIndex(const RwRaster *raster, RwInt32 x, RwInt32 y)
{
    const RwUInt8 *row = raster->cpPixels + y * raster->stride;
    // Pixels 2 and 3 share byte 1. If it holds 0xAB, pixel 2 shifts by 4 and gives 0xA, and pixel
    // 3 gives 0xB.
    if (raster->depth == 4)
        return static_cast<RwUInt8>((row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F);
    return row[x];
}

void SetRasterIndex(RwRaster *raster, RwInt32 x, RwInt32 y, RwUInt8 index)
{
    RwUInt8 *row = raster->cpPixels + y * raster->stride;
    if (raster->depth != 4)
    {
        row[x] = index;
        return;
    }
    const int shift = (x & 1) ? 0 : 4;
    // Replaces one half and keeps the neighbour's: writing index 5 at x 0 over 0xAB clears the
    // high half, leaving 0x0B, and gives 0x5B.
    row[x / 2] = static_cast<RwUInt8>((row[x / 2] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
}

// Expects the raster's pixels and palette to be locked already. Indices are copied unchanged when
// they fit the raster's depth; otherwise the colours are quantised.
RwBool SetIndicesFromImage(RwRaster *raster, const RwImage *image)
{
    auto *palette = reinterpret_cast<RwRGBA *>(raster->palette);
    const RwInt32 entries = 1 << raster->depth;
    if (image->depth <= raster->depth)
    {
        // Clears the whole palette first, since a 4-bit image in an 8-bit raster supplies just 16
        // of the 256 entries.
        std::memset(palette, 0, sizeof(RwRGBA) * static_cast<size_t>(entries));
        std::memcpy(palette, image->palette, sizeof(RwRGBA) << image->depth);
        for (RwInt32 y = 0; y < image->height; y++)
            for (RwInt32 x = 0; x < image->width; x++)
                SetRasterIndex(raster, x, y, image->cpPixels[y * image->stride + x]);
        return TRUE;
    }
    // Reached by 32-bit images and by 8-bit images going into a 4-bit raster. The palette has to
    // be resolved before the pixels are matched against it.
    rwPalQuantState pq;
    if (!_rwPalQuantInit(&pq))
        return FALSE;
    _rwPalQuantAddImage(&pq, image, 1.0f);
    _rwPalQuantResolvePalette(palette, entries, &pq);
    _rwPalQuantMatchImage(raster->cpPixels, raster->stride, raster->depth, FALSE, &pq, image);
    _rwPalQuantTerm(&pq);
    return TRUE;
}

RwBool RasterSetFromImage(void *first, void *second, RwInt32 value)
{
    FakeDevice::Get().standardCalls.push_back({rwSTANDARDRASTERSETIMAGE, first, second, value});
    auto *raster = static_cast<RwRaster *>(first);
    const auto *image = static_cast<const RwImage *>(second);
    if (FakeConversions::Get().failSet)
        return FALSE;
    // The lock lasts until the function returns, so each return below releases it. No fetch is
    // asked for because the image overwrites the full raster.
    LockScope lock(raster, rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH);
    // There is no scaling or clipping: the sizes must be equal.
    if (!lock.Ok() || raster->width != image->width || raster->height != image->height)
        return FALSE;
    if (raster->depth == 4 || raster->depth == 8)
        return SetIndicesFromImage(raster, image);
    if (raster->depth != 32)
        return FALSE;
    for (RwInt32 y = 0; y < image->height; y++)
        for (RwInt32 x = 0; x < image->width; x++)
            reinterpret_cast<RwRGBA *>(raster->cpPixels + y * raster->stride)[x] = ImageColour(image, x, y);
    return TRUE;
}

RwBool ImageGetFromRaster(void *first, void *second, RwInt32 value)
{
    FakeDevice::Get().standardCalls.push_back({rwSTANDARDIMAGEGETRASTER, first, second, value});
    auto *image = static_cast<RwImage *>(first);
    auto *raster = static_cast<RwRaster *>(second);
    if (FakeConversions::Get().failGet)
        return FALSE;
    // Ok() also vouches for the palette pointer, which the loops below read for any raster that is
    // not 32 bits deep.
    LockScope lock(raster, rwRASTERLOCKREAD);
    if (!lock.Ok())
        return FALSE;
    const auto *palette = reinterpret_cast<const RwRGBA *>(raster->palette);
    if (image->depth == 32)
    {
        for (RwInt32 y = 0; y < image->height; y++)
            for (RwInt32 x = 0; x < image->width; x++)
            {
                const RwUInt8 *row = raster->cpPixels + y * raster->stride;
                // Palettised rasters are expanded through their palette, so a 32-bit image can
                // take any depth the lock accepted.
                reinterpret_cast<RwRGBA *>(image->cpPixels + y * image->stride)[x] =
                    raster->depth == 32 ? reinterpret_cast<const RwRGBA *>(row)[x] : palette[RasterIndex(raster, x, y)];
            }
        return TRUE;
    }
    // Palettised images take a raster of their own depth, one index per byte.
    if ((image->depth != 8 && image->depth != 4) || raster->depth != image->depth)
        return FALSE;
    // Copies as many entries as the depth allows: 16 at 4 bits, 256 at 8.
    std::memcpy(image->palette, palette, sizeof(RwRGBA) << image->depth);
    for (RwInt32 y = 0; y < image->height; y++)
        for (RwInt32 x = 0; x < image->width; x++)
            image->cpPixels[y * image->stride + x] = RasterIndex(raster, x, y);
    return TRUE;
}

} // namespace

FakeConversions &FakeConversions::Get()
{
    static FakeConversions conversions;
    return conversions;
}

// Options have to be set after this call, because it first puts every switch back to its default.
void FakeConversions::Install()
{
    *this = FakeConversions{};
    // This is the running engine's own table, so the engine must exist. The slots not assigned
    // here keep their current functions.
    RwStandardFunc *table = RWSRCGLOBAL(stdFunc);
    table[rwSTANDARDIMAGEGETRASTER] = ImageGetFromRaster;
    table[rwSTANDARDRASTERSETIMAGE] = RasterSetFromImage;
    table[rwSTANDARDIMAGEFINDRASTERFORMAT] = FindRasterFormat;
}

} // namespace ostelin::test
