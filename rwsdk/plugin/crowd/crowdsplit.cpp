/* The split-texture form of the billboards: each atlas cut into one texture
 * per row, so that a material shows a row by its texture alone, without a
 * texture matrix. The device layer selects rows with a texture matrix and
 * does not use this form; it is kept whole for devices without one.
 *
 * Each mip level of the atlas is copied band by band into the same level of
 * the row rasters, line by line within both rasters' locked areas. */
#include "crowdpriv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

void DestroySplitTexture(RwTexture **rows, RwUInt32 numRows)
{
    for (RwUInt32 i = 0; i < numRows; i++)
    {
        RWASSERTM(rows[i], "textureArray[i]");
        if (rows[i])
            RwTextureDestroy(rows[i]);
    }
    RwFree(rows);
}

/* Copies the band of every mip level the row rasters have; FALSE when a lock fails. */
bool CopyBands(RwRaster *atlas, RwTexture **rows, RwUInt32 numRows)
{
    const RwInt32 levels = RwRasterGetNumLevels(atlas);
    for (RwInt32 level = 0; level < levels; level++)
    {
        const RwUInt8 *src = RwRasterLock(atlas, static_cast<RwUInt8>(level), rwRASTERLOCKREAD);
        if (!src)
            return false;
        const RwInt32 levelHeight = atlas->height;
        const RwInt32 srcStride = atlas->stride;
        bool ok = true;
        for (RwUInt32 r = 0; r < numRows && ok; r++)
        {
            RwRaster *row = RwTextureGetRaster(rows[r]);
            if (RwRasterGetNumLevels(row) <= level)
                continue;
            RwUInt8 *dst = RwRasterLock(row, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE);
            if (!dst)
            {
                ok = false;
                break;
            }
            const RwInt32 first = static_cast<RwInt32>(r) * levelHeight / static_cast<RwInt32>(numRows);
            const RwInt32 lines = std::min(row->height, levelHeight - first);
            const auto bytes = static_cast<size_t>(std::min(row->stride, srcStride));
            for (RwInt32 y = 0; y < lines; y++)
                std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(row->stride),
                            src + static_cast<size_t>(first + y) * static_cast<size_t>(srcStride), bytes);
            RwRasterUnlock(row);
        }
        RwRasterUnlock(atlas);
        if (!ok)
            return false;
    }
    return true;
}

/* One texture per atlas row; null (nothing left) when the rows do not divide the atlas or a
 * piece cannot be had. */
RwTexture **CreateSplitTexture(RwTexture *atlas, RwUInt32 numRows)
{
    RWFUNCTION();
    RwRaster *raster = RwTextureGetRaster(atlas);
    RWASSERTRET(raster && numRows > 0, nullptr);
    const RwInt32 rowHeight = raster->height / static_cast<RwInt32>(numRows);
    RWASSERTRETM((rowHeight * static_cast<RwInt32>(numRows)) == raster->height && rowHeight > 0,
                 "(rowHeight * numRows) == rasterHeight", nullptr);
    auto **rows = static_cast<RwTexture **>(RwMalloc(sizeof(RwTexture *) * numRows));
    if (!rows)
        return nullptr;
    std::memset(rows, 0, sizeof(RwTexture *) * numRows);
    const RwInt32 flags = RwRasterGetType(raster) | (RwRasterGetFormat(raster) & ~rwRASTERFORMATAUTOMIPMAP) |
                          (static_cast<RwInt32>(raster->cFlags) & ~0x7);
    RwUInt32 made = 0;
    for (; made < numRows; made++)
    {
        RwRaster *rowRaster = RwRasterCreate(raster->width, rowHeight, raster->depth, flags);
        RwTexture *texture = rowRaster ? RwTextureCreate(rowRaster) : nullptr;
        if (!texture)
        {
            RwRasterDestroy(rowRaster);
            break;
        }
        char name[rwTEXTUREBASENAMELENGTH + 8]; /* the texture keeps the first 31 characters */
        std::snprintf(name, sizeof(name), "%s_row%2d", atlas->name, static_cast<int>(made));
        RwTextureSetName(texture, name);
        RwTextureSetFilterMode(texture, RwTextureGetFilterMode(atlas));
        RwTextureSetAddressing(texture, rwTEXTUREADDRESSWRAP);
        rows[made] = texture;
    }
    if (made < numRows || !CopyBands(raster, rows, numRows))
    {
        for (RwUInt32 i = 0; i < made; i++)
            RwTextureDestroy(rows[i]);
        RwFree(rows);
        return nullptr;
    }
    return rows;
}

} // namespace

void _rpCrowdSplitTexturesDestroy(RwTexture ***split, RwUInt32 numTextures, RwUInt32 numRows)
{
    RWASSERTRETM(numTextures > 0, "numTextures > 0");
    RWASSERTRETM(numRows > 0, "numTexRows > 0");
    for (RwUInt32 i = 0; i < numTextures; i++)
        if (split[i])
            DestroySplitTexture(split[i], numRows);
    RwFree(split);
}

RpCrowd *_rpCrowdStaticBBCreate(RpCrowd *crowd, RpCrowdStaticBB *staticBB, RwUInt32 numMaterialSets)
{
    RWFUNCTION();
    RWASSERTRET(crowd && staticBB && crowd->param.base && numMaterialSets > 0, nullptr);
    std::memset(staticBB, 0, sizeof(*staticBB));
    staticBB->numMaterialSets = numMaterialSets;
    const RpCrowdParam &param = crowd->param;

    auto fail = [&]() -> RpCrowd * {
        _rpCrowdStaticBBDestroy(crowd, staticBB);
        return nullptr;
    };
    staticBB->splitTextures = static_cast<RwTexture ***>(RwMalloc(sizeof(RwTexture **) * param.numTextures));
    if (!staticBB->splitTextures)
        return nullptr;
    std::memset(staticBB->splitTextures, 0, sizeof(RwTexture **) * param.numTextures);
    for (RwUInt32 i = 0; i < param.numTextures; i++)
        if (!(staticBB->splitTextures[i] = CreateSplitTexture(param.textures[i], param.numTexRows)))
            return fail();

    staticBB->materials = _rpCrowdStaticBBCreateCrowdMaterials(4 * numMaterialSets);
    if (!staticBB->materials)
        return fail();
    staticBB->atomic = RpAtomicCreate();
    if (!staticBB->atomic)
        return fail();
    RpGeometry *geometry = _rpCrowdStaticBBCreateCrowdGeometry(crowd);
    if (!geometry)
        return fail();
    if (!_rpCrowdStaticBBAssignCrowdMaterials(staticBB->materials, 4 * numMaterialSets, geometry) ||
        !RpGeometryUnlock(geometry))
    {
        RpGeometryDestroy(geometry);
        return fail();
    }
    RwFrame *frame = RwFrameCreate();
    if (!frame)
    {
        RpGeometryDestroy(geometry);
        return fail();
    }
    RwFrame *baseFrame = RpAtomicGetFrame(param.base);
    if (baseFrame)
        RwMatrixCopy(RwFrameGetMatrix(frame), RwFrameGetLTM(baseFrame));
    RwFrameUpdateObjects(frame);
    RpAtomicSetFrame(staticBB->atomic, frame);
    RpAtomicSetGeometry(staticBB->atomic, geometry, 0);
    RpGeometryDestroy(geometry);

    /* The rows now hold the pictures; the atlases are no longer needed by this crowd. */
    for (RwUInt32 i = 0; i < param.numTextures; i++)
    {
        RwTextureDestroy(param.textures[i]);
        param.textures[i] = nullptr;
    }
    return crowd;
}

RpCrowd *_rpCrowdStaticBBSetTextures(RpCrowd *crowd, RpCrowdStaticBB *staticBB)
{
    RWFUNCTION();
    RWASSERTRET(crowd && staticBB && staticBB->splitTextures && staticBB->materials, nullptr);
    RWASSERTRET(crowd->currAnim < crowd->param.numAnims && crowd->currTexture < crowd->param.numTextures, nullptr);
    const RpCrowdAnimation *anim = crowd->param.anims[crowd->currAnim];
    RWASSERTRETM(anim, "anim", nullptr);
    RwTexture **rows = staticBB->splitTextures[crowd->currTexture];
    for (RwUInt32 i = 0; i < staticBB->numMaterialSets; i++)
    {
        const RwUInt32 e = _rpCrowdSetStep(anim, crowd->currAnimTime, i, staticBB->numMaterialSets);
        for (RwUInt32 j = 0; j < 4; j++)
        {
            const RwUInt32 row = anim->steps[e][j];
            RWASSERTRETM(row < crowd->param.numTexRows, "steps[e][j] < numTexRows", nullptr);
            RpMaterialSetTexture(staticBB->materials[4 * i + j], rows[row]);
        }
    }
    return crowd;
}
