// Colour work on the arena's models, world and textures: the props' fade
// with distance from their origin, the darker outer sectors, and palette
// edits for textures that carry their transparency in dark entries.
#include "Court.h"
#include "CourtLines.h"

#include <algorithm>
#include <cmath>

namespace {

// Up to the inner distance the near level applies, from the outer one the far level, with a
// straight blend between. Either level may be the larger.
struct FadeSettings {
    float inner, outer;
    int nearLevel, farLevel;
};

// Channel ratios of a colour against its largest channel; a black colour has
// no largest channel and keeps every channel at the level.
void ChannelRatios(const RwRGBA &c, float ratio[3])
{
    float r = c.red, g = c.green, b = c.blue;
    ratio[0] = ratio[1] = ratio[2] = 1.0f;
    float top = r >= g && r >= b ? r : (g >= b ? g : b);
    if (top <= 0.0f)
        return;
    // Keeps the hue while brightness is set elsewhere: 200, 100, 50 becomes 1, 0.5, 0.25.
    ratio[0] = r / top;
    ratio[1] = g / top;
    ratio[2] = b / top;
}

// Replaces the prelight colours of one atomic; their old brightness is lost. Atomics without
// prelight or vertices are left alone, and the walk continues.
RpAtomic *FadeAtomic(RpAtomic *atomic, void *data)
{
    const FadeSettings &fade = *static_cast<const FadeSettings *>(data);
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    if (!geometry || !RpGeometryGetPreLightColors(geometry) || RpGeometryGetNumMorphTargets(geometry) < 1)
        return atomic;
    // RenderWare has to be told which data will change, so that it rebuilds its instanced copy
    // after the unlock.
    if (!RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKPRELIGHT))
        return atomic;
    RwRGBA *colours = RpGeometryGetPreLightColors(geometry);
    const RwV3d *vertices = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    int count = RpGeometryGetNumVertices(geometry);
    if (colours && vertices && count > 0) {
        float ratio[3];
        // Vertex 0 supplies the tint for the whole geometry and must be read before the loop
        // overwrites it.
        ChannelRatios(colours[0], ratio);
        for (int i = 0; i < count; i++) {
            RwV3d p = vertices[i];
            // Sideways distance counts 2.2 times, so 5 along x fades like 11 along z.
            p.x *= 2.2f;
            float d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            int level;
            // With inner 10, outer 30 and levels 200 and 100, a distance of 15 gives 100 + 0.75 *
            // 100 = 175. If outer isn't beyond inner, one of the first two cases always applies
            // and the division is never reached.
            if (d <= fade.inner)
                level = fade.nearLevel;
            else if (d >= fade.outer)
                level = fade.farLevel;
            else
                level = std::clamp(fade.farLevel + (int)((1.0f - (d - fade.inner) / (fade.outer - fade.inner)) *
                                                         (float)(fade.nearLevel - fade.farLevel)),
                                   std::min(fade.farLevel, fade.nearLevel), std::max(fade.farLevel, fade.nearLevel));
            // Levels should lie within 0 to 255, as the byte cast would wrap 300 to 44. Alpha
            // keeps its value.
            colours[i].red = (RwUInt8)(int)((float)level * ratio[0]);
            colours[i].green = (RwUInt8)(int)((float)level * ratio[1]);
            colours[i].blue = (RwUInt8)(int)((float)level * ratio[2]);
        }
    }
    RpGeometryUnlock(geometry);
    return atomic;
}

RpWorldSector *DarkenSector(RpWorldSector *sector, void *data)
{
    float factor = *static_cast<const float *>(data);
    if (!sector->preLitLum || !sector->vertices)
        return sector;
    int count = RpWorldSectorGetNumVertices(sector);
    for (int i = 0; i < count; i++) {
        const RwV3d &v = sector->vertices[i];
        // Vertices inside the court rectangle keep their light; being outside on one axis is
        // enough to darken.
        if (std::fabs(v.x) <= 5.5325f && std::fabs(v.z) <= COURT_BASELINE_Z)
            continue;
        RwRGBA &c = sector->preLitLum[i];
        // Scales what is there, so repeated calls add up: factor 0.5 takes 100 to 50, then to 25.
        c.red = (RwUInt8)(int)((float)c.red * factor);
        c.green = (RwUInt8)(int)((float)c.green * factor);
        c.blue = (RwUInt8)(int)((float)c.blue * factor);
    }
    return sector;
}

// Runs edit on the palette of an 8-bit (or, when allowed, 4-bit) palettised
// raster through an image, writing the image back.
template <typename Edit> void EditPalette(RwTexture *texture, bool allowFourBit, Edit edit)
{
    RwRaster *raster = texture ? RwTextureGetRaster(texture) : nullptr;
    if (!raster)
        return;
    RwInt32 format = RwRasterGetFormat(raster);
    // Zero entries means a format this edit doesn't handle, and the texture stays untouched.
    int entries = (format & rwRASTERFORMATPAL8) ? 256 : (allowFourBit && (format & rwRASTERFORMATPAL4)) ? 16 : 0;
    if (entries == 0)
        return;
    RwImage *image = RwImageCreate(RwRasterGetWidth(raster), RwRasterGetHeight(raster), entries == 256 ? 8 : 4);
    if (!image)
        return;
    // The raster is written back only if the pixels, the copy and the palette were all obtained.
    // The image is destroyed in either case.
    if (RwImageAllocatePixels(image) && RwImageSetFromRaster(image, raster) && RwImageGetPalette(image)) {
        RwRGBA *palette = RwImageGetPalette(image);
        for (int i = 0; i < entries; i++)
            edit(palette[i]);
        RwRasterSetFromImage(raster, image);
    }
    RwImageDestroy(image);
}

} // namespace

void FadeClumpByDistance(RpClump *clump, float inner, int nearLevel, float outer, int farLevel)
{
    if (!clump)
        return;
    FadeSettings fade = {inner, outer, nearLevel, farLevel};
    RpClumpForAllAtomics(clump, FadeAtomic, &fade);
}

void DarkenOuterSectors(RpWorld *world, float factor)
{
    if (world)
        RpWorldForAllWorldSectors(world, DarkenSector, &factor);
}

void ClearRasterMipFlags(RwRaster *raster)
{
    // The raster keeps the high byte of its format, hence the shift by 8. Only the flags change,
    // not the pixels.
    if (raster)
        raster->cFormat &= (RwUInt8)~((rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP) >> 8);
}

void MakeDarkPaletteTransparent(RwTexture *texture)
{
    EditPalette(texture, false, [](RwRGBA &c) {
        // All three channels must be below 12: 11, 11, 11 turns transparent, while 12, 0, 0 keeps
        // its alpha.
        if (c.red < 12 && c.green < 12 && c.blue < 12)
            c.alpha = 0;
    });
}

void SetPaletteAlpha(RwTexture *texture, int alpha)
{
    EditPalette(texture, true, [alpha](RwRGBA &c) { c.alpha = (RwUInt8)alpha; });
}
