/* The bump map's combined texture: the base texture (opaque white without
 * one) carrying the bump map's brightness as its alpha, named by interleaving
 * the two textures' names so that materials with the same pair share it
 * through the texture dictionary. */
#include "matfxpriv.h"

namespace
{

constexpr RwUInt32 kOpaqueWhite = 0xFFFFFFFFu;

/* A 32-bit image of the size with pixels; null (nothing left) when it cannot be made. */
RwImage *NewImage(RwInt32 width, RwInt32 height)
{
    RwImage *image = RwImageCreate(width, height, 32);
    if (image && !RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        image = nullptr;
    }
    return image;
}

/* The raster read into a new 32-bit image; null when it cannot be made or read. */
RwImage *ImageOfRaster(RwRaster *raster)
{
    RwImage *image = NewImage(RwRasterGetWidth(raster), RwRasterGetHeight(raster));
    if (image && !RwImageSetFromRaster(image, raster))
    {
        RwImageDestroy(image);
        image = nullptr;
    }
    return image;
}

RwImage *WhiteImage(RwInt32 width, RwInt32 height)
{
    RwImage *image = NewImage(width, height);
    if (!image)
        return nullptr;
    RwUInt8 *row = RwImageGetPixels(image);
    for (RwInt32 y = 0; y < height; y++, row += RwImageGetStride(image))
    {
        auto *pixel = reinterpret_cast<RwUInt8 *>(row);
        for (RwInt32 x = 0; x < width * 4; x++)
            pixel[x] = static_cast<RwUInt8>(kOpaqueWhite & 0xFF);
    }
    return image;
}

/* A texture of the masked base image; null when its raster cannot be made or filled. */
RwTexture *TextureOfImage(RwImage *image, const RwTexture *source)
{
    RWFUNCTION();
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    if (!RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format))
        return nullptr;
    if (RwRasterGetFormat(RwTextureGetRaster(source)) & rwRASTERFORMATMIPMAP)
        format |= rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP;
    RwRaster *raster = RwRasterCreate(width, height, depth, format);
    RWASSERTRETM(raster, "newRaster", nullptr);
    if (!RwRasterSetFromImage(raster, image))
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTexture *result = RwTextureCreate(raster);
    if (!result)
    {
        RwRasterDestroy(raster);
        RWASSERTM(FALSE, "result");
        return nullptr;
    }
    RwTextureSetFilterMode(result, RwTextureGetFilterMode(source));
    RwTextureSetAddressingU(result, RwTextureGetAddressingU(source));
    RwTextureSetAddressingV(result, RwTextureGetAddressingV(source));
    return result;
}

} // namespace

RwChar *GenBumpedTextureName(RwChar *buffer, const RwTexture *base, const RwTexture *mask)
{
    RWFUNCTION();
    RWASSERTRETM(buffer, "bumpedTexName", nullptr);
    RWASSERTRETM(mask, "maskTexture", nullptr);
    const RwChar *first = base ? base->name : mask->name;
    const RwChar *second = mask->name;
    RwInt32 count = 0;
    /* Each round adds at most two characters: stopping above 29 keeps the name within 31. */
    while (*first || *second)
    {
        if (*first)
            buffer[count++] = *first++;
        if (*second)
            buffer[count++] = *second++;
        if (count > 29)
            break;
    }
    buffer[count] = '\0';
    return buffer;
}

RwTexture *_rpMatFXTextureMaskCreate(const RwTexture *base, const RwTexture *mask)
{
    RWFUNCTION();
    RWASSERTRET(mask, nullptr);
    RwRaster *maskRaster = RwTextureGetRaster(mask);
    RWASSERTRETM(maskRaster, "maskRaster", nullptr);
    RwRaster *baseRaster = base ? RwTextureGetRaster(base) : nullptr;
    if (base)
        RWASSERTRETM(baseRaster, "baseRaster", nullptr);

    RwImage *maskImage = ImageOfRaster(maskRaster);
    if (!maskImage)
    {
        RWASSERTM(FALSE, "maskImage");
        return nullptr;
    }
    RwImage *baseImage = baseRaster ? ImageOfRaster(baseRaster)
                                    : WhiteImage(RwImageGetWidth(maskImage), RwImageGetHeight(maskImage));
    if (!baseImage)
    {
        RwImageDestroy(maskImage);
        RWASSERTM(FALSE, "baseImage");
        return nullptr;
    }
    const RwInt32 width = RwImageGetWidth(baseImage);
    const RwInt32 height = RwImageGetHeight(baseImage);
    if (RwImageGetWidth(maskImage) != width || RwImageGetHeight(maskImage) != height)
    {
        RwImage *resampled = NewImage(width, height);
        if (!resampled || !RwImageResample(resampled, maskImage))
        {
            if (resampled)
                RwImageDestroy(resampled);
            RwImageDestroy(maskImage);
            RwImageDestroy(baseImage);
            RWASSERTM(FALSE, "resampleImage");
            return nullptr;
        }
        RwImageDestroy(maskImage);
        maskImage = resampled;
    }
    RwImageMakeMask(maskImage);
    RwImageApplyMask(baseImage, maskImage);

    RwTexture *result = TextureOfImage(baseImage, base ? base : mask);
    RwImageDestroy(maskImage);
    RwImageDestroy(baseImage);
    if (!result)
        return nullptr;
    RwChar name[rwTEXTUREBASENAMELENGTH] = {};
    GenBumpedTextureName(name, base, mask);
    RwTextureSetName(result, name);
    return result;
}
