/* Format correction: the format word that a raster of a given type and
 * requested format gets on the device in use. Texture readers ask for it
 * before they create a raster, so that a texture stored in a format the
 * device lacks comes back in the nearest one it has: palettes fall back to
 * true colour, 32-bit formats to 16-bit, luminance to true colour, and
 * camera textures follow the depth buffer's depth (a render target must
 * match it).
 *
 * Palette requests are held as 8-bit palettes: a 4-bit palette request
 * becomes an 8-bit one, whether or not it names a pixel format, so that the
 * answer is always a format that creation accepts. */
#include "d3d8devglobals.h"
#include "d3d8fmtcheck.h"
#include "d3d8raster.h"

namespace
{

RwInt32 WithPixelFormat(RwInt32 format, RwInt32 pixelFormat)
{
    return (format & ~rwRASTERFORMATPIXELFORMATMASK) | pixelFormat;
}

bool ValidTexture(D3DFORMAT format)
{
    return _rwD3D8CheckValidTextureFormat(format);
}

bool ValidCameraTexture(D3DFORMAT format)
{
    return _rwD3D8CheckValidCameraTextureFormat(format);
}

bool DeepDisplay()
{
    return _RwD3D8AdapterInformation.displayDepth > 16;
}

/* 8888 if the device has it, else 4444, else 1555. */
RwInt32 BestAlphaFormat(bool require8888Display)
{
    if ((!require8888Display || DeepDisplay()) && ValidTexture(D3DFMT_A8R8G8B8))
        return rwRASTERFORMAT8888;
    return ValidTexture(D3DFMT_A4R4G4B4) ? rwRASTERFORMAT4444 : rwRASTERFORMAT1555;
}

/* The unpalettised rules for a requested pixel format. */
RwInt32 CorrectTruePixelFormat(RwInt32 pixelFormat)
{
    switch (pixelFormat)
    {
    case rwRASTERFORMAT8888:
        return BestAlphaFormat(false);
    case rwRASTERFORMAT888:
        return ValidTexture(D3DFMT_X8R8G8B8) ? rwRASTERFORMAT888 : rwRASTERFORMAT565;
    case rwRASTERFORMAT4444:
        return ValidTexture(D3DFMT_A4R4G4B4) ? rwRASTERFORMAT4444 : rwRASTERFORMAT1555;
    case rwRASTERFORMATLUM8:
        if (ValidTexture(D3DFMT_L8))
            return rwRASTERFORMATLUM8;
        return ValidTexture(D3DFMT_X8R8G8B8) ? rwRASTERFORMAT888 : rwRASTERFORMAT565;
    default:
        return pixelFormat;
    }
}

bool PaletteAccepted(RwInt32 pixelFormat)
{
    const bool paletteAlpha = (_RwD3D8DeviceCaps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
    return ValidTexture(D3DFMT_P8) &&
           (pixelFormat == rwRASTERFORMAT888 || (pixelFormat == rwRASTERFORMAT8888 && paletteAlpha));
}

RwInt32 CorrectTextureFormat(RwInt32 format)
{
    if (format & rwRASTERFORMATPAL4)
        format = (format & ~rwRASTERFORMATPAL4) | rwRASTERFORMATPAL8;
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;

    if (!pixelFormat)
    {
        if (format & rwRASTERFORMATPAL8)
        {
            if (ValidTexture(D3DFMT_P8))
            {
                const bool paletteAlpha = (_RwD3D8DeviceCaps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
                return format | (paletteAlpha ? rwRASTERFORMAT8888 : rwRASTERFORMAT888);
            }
            format &= ~rwRASTERFORMATPAL8;
        }
        return format | BestAlphaFormat(false);
    }

    if (format & rwRASTERFORMATPAL8)
    {
        if (PaletteAccepted(pixelFormat))
            return format;
        format &= ~rwRASTERFORMATPAL8;
        if (pixelFormat == rwRASTERFORMAT888)
        {
            const bool keep = DeepDisplay() && ValidTexture(D3DFMT_X8R8G8B8);
            return WithPixelFormat(format, keep ? rwRASTERFORMAT888 : rwRASTERFORMAT565);
        }
        if (pixelFormat == rwRASTERFORMAT8888)
            return WithPixelFormat(format, BestAlphaFormat(true));
        /* A palette of another colour format: held as that format without a palette. */
    }
    return WithPixelFormat(format, CorrectTruePixelFormat(pixelFormat));
}

RwInt32 CorrectCameraTextureFormat(RwInt32 format)
{
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    if (!pixelFormat)
    {
        if (ZBufferDepth == 16)
            return format | rwRASTERFORMAT565;
        return format | (ValidCameraTexture(D3DFMT_X8R8G8B8) ? rwRASTERFORMAT888 : rwRASTERFORMAT565);
    }
    const RwInt32 bits = _rwD3D8FormatInfoOf(pixelFormat).depth;
    if (ZBufferDepth == 16)
    {
        if (bits == 32)
        {
            if (pixelFormat == rwRASTERFORMAT8888)
                format = WithPixelFormat(format, rwRASTERFORMAT4444);
            else if (pixelFormat == rwRASTERFORMAT888)
                format = WithPixelFormat(format, rwRASTERFORMAT565);
            else
                format = rwRASTERFORMAT565;
        }
        if ((format & rwRASTERFORMATPIXELFORMATMASK) == rwRASTERFORMAT4444 && !ValidCameraTexture(D3DFMT_A4R4G4B4))
            format = WithPixelFormat(format, rwRASTERFORMAT1555);
        if ((format & rwRASTERFORMATPIXELFORMATMASK) == rwRASTERFORMAT1555 && !ValidCameraTexture(D3DFMT_A1R5G5B5))
            format = WithPixelFormat(format, rwRASTERFORMAT565);
        return format;
    }
    if (bits == 16)
    {
        if (pixelFormat == rwRASTERFORMAT4444 || pixelFormat == rwRASTERFORMAT1555)
            format = WithPixelFormat(format, rwRASTERFORMAT8888);
        else if (pixelFormat == rwRASTERFORMAT565)
            format = WithPixelFormat(format, rwRASTERFORMAT888);
        else
            format = rwRASTERFORMAT888;
    }
    if ((format & rwRASTERFORMATPIXELFORMATMASK) == rwRASTERFORMAT8888 && !ValidCameraTexture(D3DFMT_A8R8G8B8))
        format = WithPixelFormat(format, rwRASTERFORMAT888);
    return format;
}

} // namespace

RwInt32 _rwD3D8FindCorrectRasterFormat(RwRasterType type, RwInt32 flags)
{
    RwInt32 format = flags & rwRASTERFORMATMASK;
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    switch (type & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
        return CorrectTextureFormat(format);
    case rwRASTERTYPEZBUFFER:
        if (pixelFormat)
        {
            RWERROR(E_RW_INVRASTERFORMAT);
            return format;
        }
        if (ZBufferDepth == 16)
            return rwRASTERFORMAT16;
        if (ZBufferDepth == 32)
            return rwRASTERFORMAT32;
        return format;
    case rwRASTERTYPECAMERA:
        if (pixelFormat)
        {
            RWERROR(E_RW_INVRASTERFORMAT);
            return format;
        }
        return rwD3D8FindRwFormat(_RwD3D8AdapterInformation.mode.Format);
    case rwRASTERTYPECAMERATEXTURE:
        return CorrectCameraTextureFormat(format);
    default:
        RWERROR(E_RW_INVRASTERFORMAT);
        return format;
    }
}
