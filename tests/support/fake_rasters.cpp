// Memory-backed raster slots over the fake device (see fake_rasters.h).
#include "fake_rasters.h"

#include "fake_device.h"

namespace ostelin::test
{
namespace
{

// Replaces ten entries of the engine's standard-function table with functions that keep pixels in
// the FakeRasters singleton. A call first goes through Enter, which logs it and may refuse it, and
// only then touches the raster. Create adds a Storage entry keyed by the raster's address and
// Destroy erases it; the pixel lock, the palette lock and the mip count look it up through
// raster->parent, so a sub-raster reaches its parent's memory. Pointers given out by a lock point
// straight into that storage and die with it.
RwInt32 DepthOfFormat(RwInt32 format)
{
    // The palette bits are tested first because a palettised format also carries a pixel format,
    // that of its palette entries; the switch alone would give the depth of those entries instead
    // of the index size.
    if (format & rwRASTERFORMATPAL4)
        return 4;
    if (format & rwRASTERFORMATPAL8)
        return 8;
    switch (format & rwRASTERFORMATPIXELFORMATMASK)
    {
    case rwRASTERFORMAT1555:
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT4444:
    case rwRASTERFORMAT555:
    case rwRASTERFORMAT16:
        return 16;
    case rwRASTERFORMATLUM8:
        return 8;
    case rwRASTERFORMAT24:
        return 24;
    default:
        return 32;
    }
}

RwInt32 StrideOf(RwInt32 width, RwInt32 depth)
{
    // Rounds up to whole bytes with no further row alignment: 3 pixels of 4 bits are 12 bits, and
    // (12 + 7) / 8 gives 2 bytes.
    return (width * depth + 7) / 8;
}

// Records the call; true when the slot has been told to fail.
bool Enter(RwInt32 slot, void *first, void *second, RwInt32 value)
{
    // Logged before the failure check, so a refused call still shows up in standardCalls.
    FakeDevice::Get().standardCalls.push_back({slot, first, second, value});
    return FakeRasters::Get().Fails(slot);
}

RwBool Create(void *, void *second, RwInt32 flags)
{
    if (Enter(rwSTANDARDRASTERCREATE, nullptr, second, flags))
        return FALSE;
    auto *raster = static_cast<RwRaster *>(second);
    raster->cType = static_cast<RwUInt8>(flags & rwRASTERTYPEMASK);
    raster->cFlags = static_cast<RwUInt8>(flags & 0xF8);
    raster->cFormat = static_cast<RwUInt8>((flags >> 8) & 0xFF);
    // A depth chosen by the caller wins over the one implied by the format. It must be settled
    // before the stride and the level sizes below, which are computed from it.
    if (raster->depth == 0)
        raster->depth = DepthOfFormat(flags & rwRASTERFORMATMASK);
    raster->stride = StrideOf(raster->width, raster->depth);
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    // An empty raster is marked as having no pixels of its own and still succeeds. With no Storage
    // entry, later pixel locks, palette locks and mip counts on it answer FALSE.
    if (raster->width == 0 || raster->height == 0)
        raster->cFlags |= rwRASTERDONTALLOCATE;
    if (raster->cFlags & rwRASTERDONTALLOCATE)
        return TRUE;

    FakeRasters::Storage storage;
    RwInt32 w = raster->width;
    RwInt32 h = raster->height;
    // Halves each side, holding it at 1, until both are 1: an 8 x 2 raster gets 8 x 2, 4 x 1, 2 x
    // 1 and 1 x 1, four levels. Without the mipmap flag the loop stops after level 0.
    for (;;)
    {
        storage.widths.push_back(w);
        storage.heights.push_back(h);
        storage.levels.emplace_back(static_cast<size_t>(StrideOf(w, raster->depth)) * static_cast<size_t>(h), 0);
        if (!(flags & rwRASTERFORMATMIPMAP) || (w == 1 && h == 1))
            break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    if (flags & rwRASTERFORMATPAL4)
        storage.palette.assign(16 * 4, 0);
    else if (flags & rwRASTERFORMATPAL8)
        storage.palette.assign(256 * 4, 0);
    // Assigning replaces whatever was stored under this address, so a reused raster address starts
    // with zeroed pixels.
    FakeRasters::Get().storage[raster] = std::move(storage);
    return TRUE;
}

RwBool Destroy(void *, void *second, RwInt32 value)
{
    if (Enter(rwSTANDARDRASTERDESTROY, nullptr, second, value))
        return FALSE;
    // Erasing a raster that has no entry, such as a sub-raster, does nothing and still succeeds.
    FakeRasters::Get().storage.erase(static_cast<RwRaster *>(second));
    return TRUE;
}

RwBool TextureSetRaster(void *first, void *second, RwInt32 value)
{
    if (Enter(rwSTANDARDTEXTURESETRASTER, first, second, value))
        return FALSE;
    static_cast<RwTexture *>(first)->raster = static_cast<RwRaster *>(second);
    return TRUE;
}

RwBool SetContext(void *first, void *second, RwInt32 value)
{
    if (Enter(rwSTANDARDSETRASTERCONTEXT, first, second, value))
        return FALSE;
    FakeRasters::Get().context = static_cast<RwRaster *>(second);
    return TRUE;
}

RwBool SubRaster(void *first, void *second, RwInt32 value)
{
    if (Enter(rwSTANDARDRASTERSUBRASTER, first, second, value))
        return FALSE;
    auto *sub = static_cast<RwRaster *>(first);
    const auto *parent = static_cast<const RwRaster *>(second);
    // Only the layout is copied and no Storage entry is made; Lock finds the pixels through the
    // parent pointer.
    sub->cType = parent->cType;
    sub->cFormat = parent->cFormat;
    sub->depth = parent->depth;
    sub->stride = parent->stride;
    return TRUE;
}

RwBool Lock(void *first, void *second, RwInt32 flags)
{
    if (Enter(rwSTANDARDRASTERLOCK, first, second, flags))
        return FALSE;
    auto *raster = static_cast<RwRaster *>(second);
    // The mip level travels in bits 8 to 15 and the lock mode in the low byte, so flags 0x0102 ask
    // for level 1 with mode 0x02.
    const RwInt32 level = (flags >> 8) & 0xFF;
    std::vector<RwUInt8> *pixels = FakeRasters::Get().Level(raster->parent, level);
    if (!pixels)
        return FALSE;
    // Level has just found this entry, so the subscript cannot insert an empty one.
    const FakeRasters::Storage &storage = FakeRasters::Get().storage[raster->parent];
    // Saved before the level's size overwrites them, because Unlock restores width and height from
    // these two fields. A lock therefore needs its Unlock before the next lock of the same raster.
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    if (raster->parent == raster)
    {
        raster->width = storage.widths[static_cast<size_t>(level)];
        raster->height = storage.heights[static_cast<size_t>(level)];
    }
    // Uses the width of the stored level, not of the raster, since rows of a sub-raster lie a full
    // parent row apart.
    raster->stride = StrideOf(storage.widths[static_cast<size_t>(level)], raster->depth);
    // With a stride of 32 bytes and 16-bit pixels, offsets x = 2 and y = 1 start at byte 1 * 32 +
    // 2 * 2 = 36.
    raster->cpPixels = pixels->data() + static_cast<size_t>(raster->yOffset) * static_cast<size_t>(raster->stride) +
                       static_cast<size_t>(raster->xOffset) * static_cast<size_t>(raster->depth / 8);
    if (flags & rwRASTERLOCKWRITE)
        raster->privateFlags |= rwRASTERPIXELLOCKEDWRITE;
    if (flags & rwRASTERLOCKREAD)
        raster->privateFlags |= rwRASTERPIXELLOCKEDREAD;
    *static_cast<RwUInt8 **>(first) = raster->cpPixels;
    return TRUE;
}

RwBool Unlock(void *first, void *second, RwInt32 value)
{
    if (Enter(rwSTANDARDRASTERUNLOCK, first, second, value))
        return FALSE;
    auto *raster = static_cast<RwRaster *>(second);
    raster->width = raster->savedWidth;
    raster->height = raster->savedHeight;
    raster->cpPixels = nullptr;
    raster->privateFlags = static_cast<RwUInt8>(raster->privateFlags & ~rwRASTERPIXELLOCKED);
    return TRUE;
}

RwBool LockPalette(void *first, void *second, RwInt32 mode)
{
    if (Enter(rwSTANDARDRASTERLOCKPALETTE, first, second, mode))
        return FALSE;
    auto *raster = static_cast<RwRaster *>(second);
    auto found = FakeRasters::Get().storage.find(raster->parent);
    // Fails for a raster without storage and for one whose format has no palette.
    if (found == FakeRasters::Get().storage.end() || found->second.palette.empty())
        return FALSE;
    raster->palette = found->second.palette.data();
    raster->privateFlags |= rwRASTERPALETTELOCKEDREAD;
    if (mode & rwRASTERLOCKWRITE)
        raster->privateFlags |= rwRASTERPALETTELOCKEDWRITE;
    *static_cast<RwUInt8 **>(first) = raster->palette;
    return TRUE;
}

RwBool UnlockPalette(void *first, void *second, RwInt32 value)
{
    if (Enter(rwSTANDARDRASTERUNLOCKPALETTE, first, second, value))
        return FALSE;
    static_cast<RwRaster *>(second)->palette = nullptr;
    return TRUE;
}

RwBool GetMipLevels(void *first, void *second, RwInt32 value)
{
    if (Enter(rwSTANDARDRASTERGETMIPLEVELS, first, second, value))
        return FALSE;
    auto found = FakeRasters::Get().storage.find(static_cast<RwRaster *>(second)->parent);
    if (found == FakeRasters::Get().storage.end())
        return FALSE;
    *static_cast<RwInt32 *>(first) = static_cast<RwInt32>(found->second.levels.size());
    return TRUE;
}

} // namespace

FakeRasters &FakeRasters::Get()
{
    static FakeRasters rasters;
    return rasters;
}

void FakeRasters::Install()
{
    storage.clear();
    context = nullptr;
    for (bool &fail : m_Fail)
        fail = false;
    // The table belongs to the running engine, which must exist by now. Slots not listed here keep
    // their current functions.
    RwStandardFunc *table = RWSRCGLOBAL(stdFunc);
    table[rwSTANDARDRASTERCREATE] = Create;
    table[rwSTANDARDRASTERDESTROY] = Destroy;
    table[rwSTANDARDTEXTURESETRASTER] = TextureSetRaster;
    table[rwSTANDARDSETRASTERCONTEXT] = SetContext;
    table[rwSTANDARDRASTERSUBRASTER] = SubRaster;
    table[rwSTANDARDRASTERLOCK] = Lock;
    table[rwSTANDARDRASTERUNLOCK] = Unlock;
    table[rwSTANDARDRASTERLOCKPALETTE] = LockPalette;
    table[rwSTANDARDRASTERUNLOCKPALETTE] = UnlockPalette;
    table[rwSTANDARDRASTERGETMIPLEVELS] = GetMipLevels;
}

void FakeRasters::Fail(RwInt32 slot, bool fail)
{
    // A slot outside the table is ignored here, and Fails answers false for it.
    if (slot >= 0 && slot < rwSTANDARDNUMOFSTANDARD)
        m_Fail[slot] = fail;
}

bool FakeRasters::Fails(RwInt32 slot) const
{
    return slot >= 0 && slot < rwSTANDARDNUMOFSTANDARD && m_Fail[slot];
}

std::vector<RwUInt8> *FakeRasters::Level(const RwRaster *raster, RwInt32 level)
{
    // Looks up the raster itself, not its parent, so a sub-raster gives null. The pointer stays
    // valid while other rasters come and go, because map entries do not move.
    auto found = storage.find(raster);
    if (found == storage.end() || level < 0 || static_cast<size_t>(level) >= found->second.levels.size())
        return nullptr;
    return &found->second.levels[static_cast<size_t>(level)];
}

} // namespace ostelin::test
