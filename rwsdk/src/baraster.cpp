/* Rasters: the core record, its free list and registry, and the
 * device-independent operations. Pixel work is forwarded to the device's
 * standard-function slots; the core never allocates pixel storage.
 *
 * Caller faults that would take us outside a record are refused after their
 * report: a sub-raster rectangle or a clear rectangle that leaves its raster,
 * a push onto a full context stack, a pop of an empty one, and drawing with
 * no context pushed. */
#include "baraster.h"

#include "rwcore.h"
#include "rwmodules.h"


namespace
{

// Module state kept in the engine's instance memory. rasterSP is the index of the top entry, not
// of the next free one, so it runs from 0 to 9 and rasterStack[rasterSP] can be read at any time
// after the open.
struct rwRasterGlobals
{
    RwRaster *rasterStack[rwRASTERCONTEXTSTACKSIZE]; /* entry 0 is dummyRaster */
    RwInt32 rasterSP;                                 /* index of the top entry; 0: nothing pushed */
    RwRaster dummyRaster;                             /* no storage, type normal */
    RwFreeList *rasterFreeList;
};

RwModuleInfo rasterModule;
// Starts at the size of the bare record. Plug-in data is placed behind it, and _rwRasterOpen uses
// the resulting sizeOfStruct as the entry size of the free list.
RwPluginRegistry rasterTKList = rwPLUGINREGISTRYINIT(sizeof(RwRaster));
// Static storage for the free list's own header, passed to the list's creation in _rwRasterOpen.
// The raster records themselves live in the list's blocks.
RwFreeList rasterFreeListSpace;
RwInt32 rasterFreeListBlockSize = 128;
RwInt32 rasterFreeListPreallocBlocks = 1;

// Finds the globals through rasterModule.globalsOffset, so it gives a usable pointer only after
// _rwRasterOpen has stored that offset.
rwRasterGlobals *RasterGlobals(void)
{
    return RWMODULEGLOBAL(rwRasterGlobals, rasterModule);
}

#define RWRASTERGLOBAL(var) (RasterGlobals()->var)

// Looks the slot up afresh on each call, so nothing here keeps a device function from one call to
// the next. The entry can be null, which is why callers test it before calling through it.
RwStandardFunc RasterSlot(RwInt32 slot)
{
    return RWSRCGLOBAL(stdFunc)[slot];
}

/* One bounds condition of a rectangle and the text reported when it fails. */
struct RasterRectCheck
{
    bool ok;
    const RwChar *text;
};

/* Reports every failed check, in order, for funcName; true when all passed. */
template <size_t N>
bool RasterRectChecksPass(const RasterRectCheck (&checks)[N], const RwChar *funcName)
{
    // The loop goes on after a failure so that one call reports all the broken conditions: a clear
    // rectangle with x = -1 and w = -5 gives two reports and one refusal.
    bool inside = true;
    for (const RasterRectCheck &check : checks)
    {
        if (!check.ok)
        {
            // __LINE__ is the line of this helper whichever check failed, so funcName and the text
            // are what tell the reports apart.
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, funcName, check.text);
            inside = false;
        }
    }
    return inside;
}

} // namespace

// A const at namespace scope is private to its source file in C++; extern gives it external
// linkage so that code elsewhere can read how much room the globals need.
extern const RwInt32 _rwRasterModuleDataSize = sizeof(rwRasterGlobals);

/* --- Module --- */

void RasterFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    rasterFreeListBlockSize = blockSize;
    rasterFreeListPreallocBlocks = numBlocksToPrealloc;
}

// Sets up the globals, then the free list, and counts the instance last. The other functions test
// numInstances to see whether the module is open, so a failed open returns null with the count
// unchanged.
void *_rwRasterOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Must come before the first RasterGlobals call, which depends on this offset.
    rasterModule.globalsOffset = offset;
    rwRasterGlobals *globals = RasterGlobals();

    // Clears the whole record first, so its size is 0 by 0 and its pointers are null. It is a bare
    // RwRaster with no plug-in data behind it, so plug-in offsets must not be applied to it.
    globals->dummyRaster = RwRaster{};
    globals->dummyRaster.cFlags = rwRASTERDONTALLOCATE;
    globals->dummyRaster.cType = rwRASTERTYPENORMAL;
    // Its own parent, the same rule that RwRasterCreate follows for a top-level raster.
    globals->dummyRaster.parent = &globals->dummyRaster;
    // The loop variable is a reference to the pointer, so the stack itself is filled. Entries
    // above the top also hold a valid raster instead of leftover memory.
    for (RwRaster *&entry : globals->rasterStack)
        entry = &globals->dummyRaster;
    globals->rasterSP = 0;

    // The entry size is fixed here for the life of the list, which is why plug-ins have to be
    // registered before the open.
    globals->rasterFreeList =
        RwFreeListCreateAndPreallocateSpace(rasterTKList.sizeOfStruct, rasterFreeListBlockSize, 4,
                                            rasterFreeListPreallocBlocks, &rasterFreeListSpace);
    if (!globals->rasterFreeList)
        return nullptr;

    rasterModule.numInstances++;
    return instance;
}

// Destroying the list releases the memory of the raster records, so rasters should be destroyed
// first. Their plug-in destructors and the device's destroy slot are not run from here.
void *_rwRasterClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    rwRasterGlobals *globals = RasterGlobals();
    if (globals->rasterFreeList)
    {
        RwFreeListDestroy(globals->rasterFreeList);
        globals->rasterFreeList = nullptr;
    }
    rasterModule.numInstances--;
    return instance;
}

/* --- Life cycle --- */

RwRaster *RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERT(0 <= width);
    RWASSERT(0 <= height);
    RWASSERT(0 <= depth);

    // The record comes from a free list and may have been used before, so each core field is given
    // a value below before the device sees it.
    RwRaster *raster = static_cast<RwRaster *>(RwFreeListAlloc(RWRASTERGLOBAL(rasterFreeList)));
    if (!raster)
        return nullptr;
    RWASSERT(RWFREELISTALIGNED(raster, RWRASTERGLOBAL(rasterFreeList)));

    raster->width = width;
    raster->height = height;
    raster->depth = depth;
    raster->stride = 0;
    raster->privateFlags = 0;
    raster->cFlags = 0;
    // The creation flags are not decoded here. Type, flags and format start at zero, and the flags
    // go unchanged to the device's create slot.
    raster->cType = 0;
    raster->cFormat = 0;
    raster->xOffset = 0;
    raster->yOffset = 0;
    raster->savedWidth = 0;
    raster->savedHeight = 0;
    // Marks the raster as top-level. RwRasterSubRaster copies this pointer, so windows made on
    // this raster get it as their parent.
    raster->parent = raster;
    raster->cpPixels = nullptr;
    raster->palette = nullptr;

    RwStandardFunc RasterCreateFunc = RasterSlot(rwSTANDARDRASTERCREATE);
    RWASSERT(NULL != RasterCreateFunc);
    // The pointer is tested again after the assert so that a missing slot takes the same path as a
    // refusal and the record goes back to the free list.
    if (!RasterCreateFunc || !RasterCreateFunc(nullptr, raster, flags))
    {
        RwFreeListFree(RWRASTERGLOBAL(rasterFreeList), raster);
        return nullptr;
    }

    // Plug-in constructors run after the create slot has succeeded, so they see a raster the
    // device has already set up.
    if (!_rwPluginRegistryInitObject(&rasterTKList, raster))
    {
        /* A plug-in could not build its data: give the storage and the record back. */
        RwStandardFunc RasterDestroyFunc = RasterSlot(rwSTANDARDRASTERDESTROY);
        if (RasterDestroyFunc)
            RasterDestroyFunc(nullptr, raster, 0);
        RwFreeListFree(RWRASTERGLOBAL(rasterFreeList), raster);
        return nullptr;
    }
    return raster;
}

// Undoes RwRasterCreate in reverse: plug-in data, device storage, record. The context stack is not
// searched and sub-rasters are not updated, so pop the raster and stop using windows on it before
// this call.
RwBool RwRasterDestroy(RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, FALSE);
    if (!raster)
        return TRUE;

    // Goes first so that plug-in destructors still find the device storage and the core fields in
    // place.
    _rwPluginRegistryDeInitObject(&rasterTKList, raster);
    RwStandardFunc RasterDestroyFunc = RasterSlot(rwSTANDARDRASTERDESTROY);
    RWASSERT(NULL != RasterDestroyFunc);
    if (RasterDestroyFunc)
        RasterDestroyFunc(nullptr, raster, 0);
    RwFreeListFree(RWRASTERGLOBAL(rasterFreeList), raster);
    return TRUE;
}

// Offsets add up and the parent is the top-level raster, so windows can be nested. With raster
// itself at (10, 20) and rect at (5, 6), subRaster gets offsets (15, 26) and raster's parent, not
// raster.
RwRaster *RwRasterSubRaster(RwRaster *subRaster, RwRaster *raster, RwRect *rect)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(subRaster, nullptr);
    RWASSERTRET(raster, nullptr);
    RWASSERTRET(rect, nullptr);

    /* A rectangle outside the raster would let the device address pixels
     * beyond its storage: report and refuse. The sums are taken in 64 bits so
     * that a huge width cannot wrap back inside. */
    const RasterRectCheck checks[] = {
        {(rect->x >= 0) && (rect->x < raster->width), "(rect->x >= 0) && (rect->x < raster->width)"},
        {(rect->y >= 0) && (rect->y < raster->height), "(rect->y >= 0) && (rect->y < raster->height)"},
        {static_cast<RwInt64>(rect->x) + rect->w <= raster->width, "(rect->x + rect->w) <= raster->width"},
        {static_cast<RwInt64>(rect->y) + rect->h <= raster->height, "(rect->y + rect->h) <= raster->height"},
        {(rect->w >= 0) && (rect->h >= 0), "(rect->w >= 0) && (rect->h >= 0)"},
    };
    // A width or height of zero passes, but the corner must lie inside: x equal to raster->width
    // is refused even when w is 0.
    if (!RasterRectChecksPass(checks, __func__))
        return nullptr;

    /* Only a raster without storage of its own can become a window on another. */
    if (!(subRaster->cFlags & rwRASTERDONTALLOCATE))
        return nullptr;

    // The size and offsets are already in the record when the slot is called; the parent is
    // changed only once the device has accepted.
    subRaster->width = rect->w;
    subRaster->height = rect->h;
    subRaster->xOffset = static_cast<RwInt16>(raster->xOffset + rect->x);
    subRaster->yOffset = static_cast<RwInt16>(raster->yOffset + rect->y);

    RwStandardFunc RasterSubRasterFunc = RasterSlot(rwSTANDARDRASTERSUBRASTER);
    RWASSERTRET(NULL != RasterSubRasterFunc, nullptr);
    if (!RasterSubRasterFunc(subRaster, raster, 0))
        return nullptr;
    subRaster->parent = raster->parent;
    return subRaster;
}

/* --- Pixels and palette --- */

RwUInt8 *RwRasterLock(RwRaster *raster, RwUInt8 level, RwInt32 lockMode)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(raster, nullptr);
    // rwRASTERPIXELLOCKED joins the read and write bits, so an earlier lock of either kind is
    // reported.
    RWASSERT(!(raster->privateFlags & rwRASTERPIXELLOCKED));

    // cFormat holds the upper byte of the format word; shifting it back lets the rwRASTERFORMAT
    // constants be tested directly. A stored 0x80 becomes 0x8000, rwRASTERFORMATMIPMAP.
    const RwInt32 format = static_cast<RwInt32>(raster->cFormat) << 8;
    if (format & rwRASTERFORMATMIPMAP)
    {
        /* The lower levels of an automatically mip-mapped raster are written only through level 0. */
        if ((format & rwRASTERFORMATAUTOMIPMAP) && level > 0 && (lockMode & rwRASTERLOCKWRITE))
        {
            // Only the write bit matters: on an automatically mip-mapped raster, level 1 with
            // rwRASTERLOCKREADWRITE (3) ends here, while rwRASTERLOCKREAD (2) goes on to the
            // device.
            RWERROR(E_RW_INVRASTERLOCKREQ);
            return nullptr;
        }
    }
    else if (level > 0)
    {
        RWERROR(E_RW_INVRASTERMIPLEVEL);
        return nullptr;
    }

    RwStandardFunc RasterLockFunc = RasterSlot(rwSTANDARDRASTERLOCK);
    RWASSERTRET(NULL != RasterLockFunc, nullptr);
    RwUInt8 *pixels = nullptr;
    // The slot has one integer argument, so the level travels above the low byte that holds the
    // lock mode: level 2 with rwRASTERLOCKWRITE is passed as 0x201. The address comes back through
    // the first argument.
    if (!RasterLockFunc(&pixels, raster, lockMode + static_cast<RwInt32>(level) * 256))
        return nullptr;
    return pixels;
}

RwRaster *RwRasterUnlock(RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(raster, nullptr);
    RWASSERT(raster->privateFlags & rwRASTERPIXELLOCKED);

    RwStandardFunc RasterUnlockFunc = RasterSlot(rwSTANDARDRASTERUNLOCK);
    RWASSERTRET(NULL != RasterUnlockFunc, raster);
    // The slot's result is not looked at. The pixel lock bits are not changed by the core here,
    // unlike the palette bits in RwRasterUnlockPalette.
    RasterUnlockFunc(nullptr, raster, 0);
    return raster;
}

RwUInt8 *RwRasterLockPalette(RwRaster *raster, RwInt32 lockMode)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(raster, nullptr);
    RWASSERT(!(raster->privateFlags & rwRASTERPALETTELOCKED));

    RwStandardFunc RasterLockPaletteFunc = RasterSlot(rwSTANDARDRASTERLOCKPALETTE);
    RWASSERTRET(NULL != RasterLockPaletteFunc, nullptr);
    RwUInt8 *palette = nullptr;
    if (!RasterLockPaletteFunc(&palette, raster, lockMode))
        return nullptr;
    return palette;
}

RwRaster *RwRasterUnlockPalette(RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(raster, nullptr);
    RWASSERT(raster->privateFlags & rwRASTERPALETTELOCKED);

    RwStandardFunc RasterUnlockPaletteFunc = RasterSlot(rwSTANDARDRASTERUNLOCKPALETTE);
    RWASSERT(NULL != RasterUnlockPaletteFunc);
    if (RasterUnlockPaletteFunc)
        RasterUnlockPaletteFunc(nullptr, raster, 0);
    // Clears both palette bits whether or not a slot was called and keeps the rest: 0x1A becomes
    // 0x02, so a pixel read lock held at the same time survives.
    raster->privateFlags = static_cast<RwUInt8>(raster->privateFlags & ~rwRASTERPALETTELOCKED);
    return raster;
}

RwInt32 RwRasterGetNumLevels(RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, -1);
    RWASSERTRET(raster, -1);

    // Only the mip-map bit counts. A raster without it has one level, and the device is not asked.
    if (!((static_cast<RwInt32>(raster->cFormat) << 8) & rwRASTERFORMATMIPMAP))
        return 1;

    RwStandardFunc GetMipLevelsFunc = RasterSlot(rwSTANDARDRASTERGETMIPLEVELS);
    RWASSERTRET(NULL != GetMipLevelsFunc, -1);
    RwInt32 numLevels = 0;
    if (!GetMipLevelsFunc(&numLevels, raster, 0))
        return -1;
    return numLevels;
}

/* --- Context stack, clearing and drawing --- */

static void RasterContextCameraCheck(const RwChar *funcName)
{
    // Reports only; the push or pop that called it carries on afterwards.
    if (RWSRCGLOBAL(curCamera) != nullptr)
    {
        RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, funcName, "(RWSRCGLOBAL(curCamera) == NULL)");
        RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, funcName,
                      _rwDebugSprintf("%s has been used between RwCameraBeginUpdate and RwCameraEndUpdate.",
                                      funcName));
    }
}

RwRaster *RwRasterPushContext(RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(raster, nullptr);
    /* Entry 0 is the base raster: a tenth push would write past the stack. */
    RWASSERTRET(RWRASTERGLOBAL(rasterSP) < (rwRASTERCONTEXTSTACKSIZE - 1), nullptr);
    RasterContextCameraCheck(__func__);

    RwStandardFunc SetRasterContextFunc = RasterSlot(rwSTANDARDSETRASTERCONTEXT);
    RWASSERTRET(NULL != SetRasterContextFunc, nullptr);
    // The device switches first and the stack changes only if it agrees, so a refused push leaves
    // both the stack and its pointer as they were.
    if (!SetRasterContextFunc(nullptr, raster, 0))
        return nullptr;

    rwRasterGlobals *globals = RasterGlobals();
    // The pointer moves before the store because it names the top entry: the first push fills
    // entry 1 and entry 0 keeps dummyRaster.
    globals->rasterSP++;
    globals->rasterStack[globals->rasterSP] = raster;
    return raster;
}

RwRaster *RwRasterPopContext(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    /* Popping the base raster would leave the stack pointer below its first entry. */
    RWASSERTRET(RWRASTERGLOBAL(rasterSP) > 0, nullptr);
    RasterContextCameraCheck(__func__);

    rwRasterGlobals *globals = RasterGlobals();
    // Read before the pointer moves down, since the caller gets the raster that was on top while
    // the device is given the one below it.
    RwRaster *popped = globals->rasterStack[globals->rasterSP];
    globals->rasterSP--;

    RwStandardFunc SetRasterContextFunc = RasterSlot(rwSTANDARDSETRASTERCONTEXT);
    RWASSERTRET(NULL != SetRasterContextFunc, nullptr);
    // After the last pop this entry is dummyRaster, so the device is handed a raster without
    // storage and not a null pointer.
    if (!SetRasterContextFunc(nullptr, globals->rasterStack[globals->rasterSP], 0))
        return nullptr;
    return popped;
}

RwRaster *RwRasterGetCurrentContext(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERT(RWRASTERGLOBAL(rasterSP) > 0);
    // With nothing pushed the result is dummyRaster, not null, so a null test does not tell
    // whether a context is active.
    return RWRASTERGLOBAL(rasterStack)[RWRASTERGLOBAL(rasterSP)];
}

RwBool RwRasterClear(RwInt32 pixelValue)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, FALSE);
    if (RWRASTERGLOBAL(rasterSP) < 1)
    {
        RWERROR(E_RW_RASTERSTACKEMPTY);
        return FALSE;
    }
    RwStandardFunc RasterClearFunc = RasterSlot(rwSTANDARDRASTERCLEAR);
    RWASSERTRET(NULL != RasterClearFunc, FALSE);
    // No raster is passed: the device clears the context last given to it by a push or pop. TRUE
    // means the slot was called, as its result is not read.
    RasterClearFunc(nullptr, nullptr, pixelValue);
    return TRUE;
}

RwBool RwRasterClearRect(RwRect *rect, RwInt32 pixelValue)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, FALSE);
    RWASSERTRET(rect, FALSE);
    RWASSERTRET(RWRASTERGLOBAL(rasterSP) > 0, FALSE);
    // The rectangle is measured against this raster's own size. For a sub-raster, (0, 0) is
    // therefore the corner of the window and not of the parent.
    RwRaster *curRaster = RWRASTERGLOBAL(rasterStack)[RWRASTERGLOBAL(rasterSP)];
    RWASSERTRET(NULL != curRaster, FALSE);

    /* The device clears exactly the rectangle it is given: one that leaves the
     * context would write outside its pixels. */
    const RasterRectCheck checks[] = {
        {rect->x >= 0, "rect->x >= 0"},
        {rect->y >= 0, "rect->y >= 0"},
        {rect->w >= 0, "rect->w >= 0"},
        {rect->h >= 0, "rect->h >= 0"},
        {static_cast<RwInt64>(rect->x) + rect->w <= RwRasterGetWidth(curRaster),
         "(rect->x + rect->w) <= RwRasterGetWidth(curRaster)"},
        {static_cast<RwInt64>(rect->y) + rect->h <= RwRasterGetHeight(curRaster),
         "(rect->y + rect->h) <= RwRasterGetHeight(curRaster)"},
    };
    // The far edge may touch the border: in a context 64 wide, x = 60 with w = 4 passes (64) and w
    // = 5 fails (65). Empty rectangles pass too.
    if (!RasterRectChecksPass(checks, __func__))
        return FALSE;

    RwStandardFunc RasterClearRectFunc = RasterSlot(rwSTANDARDRASTERCLEARRECT);
    RWASSERTRET(NULL != RasterClearRectFunc, FALSE);
    RasterClearRectFunc(nullptr, rect, pixelValue);
    return TRUE;
}

/* Drawing needs a pushed context: the base raster has no storage to draw into. */
static RwRaster *RasterRenderThrough(RwInt32 slot, RwRaster *raster, void *where)
{
    // Checks only the slot; callers have already checked the context and the raster. A non-null
    // result means the slot was called, since its own result is not read.
    RwStandardFunc RenderFunc = RasterSlot(slot);
    RWASSERTRET(NULL != RenderFunc, nullptr);
    RenderFunc(raster, where, 0);
    return raster;
}

RwRaster *RwRasterRender(RwRaster *raster, RwInt32 x, RwInt32 y)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(RWRASTERGLOBAL(rasterSP) > 0, nullptr);
    RWASSERTRET(raster, nullptr);
    // Lives on this function's stack, so the pointer given to the slot is good only until the slot
    // returns.
    RwRasterPosition position = {x, y};
    return RasterRenderThrough(rwSTANDARDRASTERRENDER, raster, &position);
}

RwRaster *RwRasterRenderFast(RwRaster *raster, RwInt32 x, RwInt32 y)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(RWRASTERGLOBAL(rasterSP) > 0, nullptr);
    RWASSERTRET(raster, nullptr);
    RwRasterPosition position = {x, y};
    return RasterRenderThrough(rwSTANDARDRASTERRENDERFAST, raster, &position);
}

RwRaster *RwRasterRenderScaled(RwRaster *raster, RwRect *rect)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(RWRASTERGLOBAL(rasterSP) > 0, nullptr);
    RWASSERTRET(raster, nullptr);
    RWASSERTRET(rect, nullptr);
    // Here the slot's second argument is the caller's RwRect, where the other two drawing calls
    // pass an RwRasterPosition. The pointer is a plain void *, so slot number and argument type
    // must be kept matched by hand.
    return RasterRenderThrough(rwSTANDARDRASTERRENDERSCALED, raster, rect);
}

RwRaster *RwRasterShowRaster(RwRaster *raster, void *dev, RwUInt32 flags)
{
    RWAPIFUNCTION();
    RWASSERTRET(rasterModule.numInstances, nullptr);
    RWASSERTRET(raster, nullptr);
    RWASSERT(raster->cType == rwRASTERTYPECAMERA);

    // Runs before the device presents, and so also takes place when presenting then fails.
    _rwResourcesPurge();

    RwStandardFunc RasterShowRasterFunc = RasterSlot(rwSTANDARDRASTERSHOWRASTER);
    RWASSERTRET(NULL != RasterShowRasterFunc, nullptr);
    if (!RasterShowRasterFunc(raster, dev, static_cast<RwInt32>(flags)))
        return nullptr;
    return raster;
}

/* --- Accessors --- */

RwInt32 RwRasterGetWidth(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, 0);
    return raster->width;
}

RwInt32 RwRasterGetHeight(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, 0);
    return raster->height;
}

RwInt32 RwRasterGetDepth(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, 0);
    return raster->depth;
}

RwInt32 RwRasterGetStride(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, 0);
    // The stride starts at 0 in RwRasterCreate and has meaning only during a pixel lock; a call
    // outside one is reported but still returns the stored number.
    RWASSERT(raster->privateFlags & rwRASTERPIXELLOCKED);
    return raster->stride;
}

RwInt32 RwRasterGetFormat(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, 0);
    // Gives the format word without the type and creation flags: a stored 0x85 returns 0x8500,
    // which is rwRASTERFORMATMIPMAP with rwRASTERFORMAT8888.
    return static_cast<RwInt32>(raster->cFormat) << 8;
}

RwInt32 RwRasterGetType(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, 0);
    return raster->cType & rwRASTERTYPEMASK;
}

// Leads straight to the top-level raster, even from a window on a window. A result equal to the
// argument means that raster is itself top-level.
RwRaster *RwRasterGetParent(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, nullptr);
    return raster->parent;
}

RwRaster *RwRasterGetOffset(RwRaster *raster, RwInt16 *xOffset, RwInt16 *yOffset)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, nullptr);
    RWASSERT(xOffset);
    RWASSERT(yOffset);
    // Each pointer is tested on its own after its report, so a caller that passes null for one
    // offset still receives the other.
    if (xOffset)
        *xOffset = raster->xOffset;
    if (yOffset)
        *yOffset = raster->yOffset;
    return raster;
}

/* --- Plug-ins --- */

RwInt32 RwRasterRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    // Once the module is open the free list's entries have a fixed size, with no room for data
    // added later.
    RWASSERT(!rasterModule.numInstances);
    RWASSERT(size >= 0);
    return _rwPluginRegistryAddPlugin(&rasterTKList, size, pluginID, constructCB, destructCB, copyCB);
}

// Does not ask for an open module: the registry is static data, so offsets can be looked up before
// the engine starts.
RwInt32 RwRasterGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&rasterTKList, pluginID);
}

RwBool RwRasterValidatePlugins(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERT(rasterModule.numInstances);
    RWASSERTRET(raster, FALSE);
    return _rwPluginRegistryValidateObject(&rasterTKList, raster);
}
