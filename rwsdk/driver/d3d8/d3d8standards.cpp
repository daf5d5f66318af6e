/* The standard-function table of the Direct3D 8 driver: which driver
 * function serves each of the core's device slots. Slots 0 and 22 have no
 * service; slots beyond the count the core passes are not written. */
#include "d3d8standards.h"

#include "d3d8nativetex.h"
#include "d3d8convrt.h"
#include "d3d8raster.h"

// Builds the dispatch table through which the core calls this driver's camera, raster, image and
// native-texture functions. The fill routine first points each slot at a stub that returns FALSE,
// then overwrites the slots listed in a constant table of pairs. A slot without a pair can
// therefore still be called and reports failure, instead of jumping through a stale pointer.
RwBool D3D8NullStandard(void *first, void *second, RwInt32 value) { return FALSE; }

RwBool D3D8DeviceSystemStandards(void *table, void *unused, RwInt32 count)
{
    RWFUNCTION();
    RWASSERTRET(table, FALSE);
    RwStandardFunc *slots = static_cast<RwStandardFunc *>(table);
    // This pass has to come before the entries are written, since it overwrites the whole table.
    for (RwInt32 i = 0; i < count; i++)
        slots[i] = D3D8NullStandard;

    struct Entry
    {
        RwInt32 slot;
        RwStandardFunc function;
    };
    // Each pair names its own slot, so the order of the rows has no effect; with two rows for one
    // slot the later would win.
    static const Entry entries[] = {
        {rwSTANDARDCAMERABEGINUPDATE, _rwD3D8CameraBeginUpdate},
        {rwSTANDARDRGBTOPIXEL, _rwD3D8RGBToPixel},
        {rwSTANDARDPIXELTORGB, _rwD3D8PixelToRGB},
        {rwSTANDARDRASTERCREATE, _rwD3D8RasterCreate},
        {rwSTANDARDRASTERDESTROY, _rwD3D8RasterDestroy},
        {rwSTANDARDIMAGEGETRASTER, _rwD3D8ImageGetFromRaster},
        {rwSTANDARDRASTERSETIMAGE, _rwD3D8RasterSetFromImage},
        {rwSTANDARDTEXTURESETRASTER, _rwD3D8TextureSetRaster},
        {rwSTANDARDIMAGEFINDRASTERFORMAT, _rwD3D8ImageFindRasterFormat},
        {rwSTANDARDCAMERAENDUPDATE, _rwD3D8CameraEndUpdate},
        {rwSTANDARDSETRASTERCONTEXT, _rwD3D8SetRasterContext},
        {rwSTANDARDRASTERSUBRASTER, _rwD3D8RasterSubRaster},
        {rwSTANDARDRASTERCLEARRECT, _rwD3D8RasterClearRect},
        {rwSTANDARDRASTERCLEAR, _rwD3D8RasterClear},
        {rwSTANDARDRASTERLOCK, _rwD3D8RasterLock},
        {rwSTANDARDRASTERUNLOCK, _rwD3D8RasterUnlock},
        {rwSTANDARDRASTERRENDER, _rwD3D8RasterRender},
        {rwSTANDARDRASTERRENDERSCALED, _rwD3D8RasterRenderScaled},
        {rwSTANDARDRASTERRENDERFAST, _rwD3D8RasterRenderFast},
        {rwSTANDARDRASTERSHOWRASTER, _rwD3D8RasterShowRaster},
        {rwSTANDARDCAMERACLEAR, _rwD3D8CameraClear},
        {rwSTANDARDRASTERLOCKPALETTE, _rwD3D8RasterLockPalette},
        {rwSTANDARDRASTERUNLOCKPALETTE, _rwD3D8RasterUnlockPalette},
        {rwSTANDARDNATIVETEXTUREGETSIZE, _rwD3D8NativeTextureGetSize},
        {rwSTANDARDNATIVETEXTUREREAD, _rwD3D8NativeTextureRead},
        {rwSTANDARDNATIVETEXTUREWRITE, _rwD3D8NativeTextureWrite},
        {rwSTANDARDRASTERGETMIPLEVELS, _rwD3D8RasterGetMipLevels},
    };
    // Adding or removing a row without changing this number stops the build. It counts rows and
    // does not notice a repeated slot.
    static_assert(sizeof(entries) / sizeof(entries[0]) == 27, "27 slots have a service");
    for (const Entry &entry : entries)
        if (entry.slot < count)
            slots[entry.slot] = entry.function;
    return TRUE;
}
