/* The image chunk (0x18): a struct chunk of width, height, depth and stride,
 * then the rows exactly as in memory (padding included), then for depths 4
 * and 8 the palette, four bytes per entry.
 *
 * Everything in the chunk comes from a file, so the reader trusts none of
 * it: depths other than 4, 8 and 32, sizes the image module refuses, stored
 * strides too short to hold a row, and data that ends early all give null
 * with nothing left allocated. A stored stride that differs from the new
 * image's is read row by row, the longer one's tail skipped. */
#include <cstring>

#include "baimagepriv.h"

/* Bytes of the struct chunk's payload: four 32-bit numbers. */
#define rwIMAGESTRUCTSIZE 16

RwUInt32 RwImageStreamGetSize(const RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, 0u);
    size_t size = static_cast<size_t>(image->stride) * static_cast<size_t>(image->height) +
                  rwCHUNKHEADERSIZE + rwIMAGESTRUCTSIZE;
    size += static_cast<size_t>(_rwImagePaletteEntries(image->depth)) * sizeof(RwRGBA);
    return static_cast<RwUInt32>(size);
}

const RwImage *RwImageStreamWrite(const RwImage *image, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(image, static_cast<const RwImage *>(nullptr));
    RWASSERTRET(stream, static_cast<const RwImage *>(nullptr));
    const RwInt32 paletteEntries = _rwImagePaletteEntries(image->depth);
    RWASSERTRET(image->cpPixels && image->stride > 0 && image->height > 0, static_cast<const RwImage *>(nullptr));
    RWASSERTRET(!paletteEntries || image->palette, static_cast<const RwImage *>(nullptr));
    if (!RwStreamWriteChunkHeader(stream, rwID_IMAGE, RwImageStreamGetSize(image)))
        return nullptr;
    if (!RwStreamWriteChunkHeader(stream, rwID_STRUCT, rwIMAGESTRUCTSIZE))
        return nullptr;
    const RwInt32 fields[4] = {image->width, image->height, image->depth, image->stride};
    if (!RwStreamWriteInt32(stream, fields, sizeof(fields)))
        return nullptr;
    const size_t pixelBytes = static_cast<size_t>(image->stride) * static_cast<size_t>(image->height);
    if (!RwStreamWrite(stream, image->cpPixels, static_cast<RwUInt32>(pixelBytes)))
        return nullptr;
    /* Four bytes per entry in the order red, green, blue, alpha: the RwRGBA layout. */
    if (paletteEntries &&
        !RwStreamWrite(stream, image->palette, static_cast<RwUInt32>(paletteEntries * sizeof(RwRGBA))))
        return nullptr;
    return image;
}

/* Reads the rows of a chunk whose rows are storedStride bytes apart; FALSE when the data
 * ends early. */
static RwBool ImageStreamReadRows(RwStream *stream, RwImage *image, RwUInt32 storedStride)
{
    const RwUInt32 stride = static_cast<RwUInt32>(image->stride);
    if (storedStride == stride) {
        const RwUInt32 bytes = stride * static_cast<RwUInt32>(image->height);
        return RwStreamRead(stream, image->cpPixels, bytes) == bytes;
    }
    for (RwInt32 y = 0; y < image->height; y++) {
        RwUInt8 *row = image->cpPixels + static_cast<size_t>(y) * stride;
        if (storedStride < stride) {
            if (RwStreamRead(stream, row, storedStride) != storedStride)
                return FALSE;
            std::memset(row + storedStride, 0, stride - storedStride);
        } else {
            if (RwStreamRead(stream, row, stride) != stride)
                return FALSE;
            if (!RwStreamSkip(stream, storedStride - stride))
                return FALSE;
        }
    }
    return TRUE;
}

RwImage *RwImageStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<RwImage *>(nullptr));
    RWASSERTRET(stream, static_cast<RwImage *>(nullptr));
    if (!RwStreamFindChunk(stream, rwID_STRUCT, nullptr, nullptr))
        return nullptr;
    RwInt32 fields[4];
    if (!RwStreamReadInt32(stream, fields, sizeof(fields)))
        return nullptr;
    const RwInt32 width = fields[0];
    const RwInt32 height = fields[1];
    const RwInt32 depth = fields[2];
    const RwUInt32 storedStride = static_cast<RwUInt32>(fields[3]);
    if (depth != 4 && depth != 8 && depth != 32) {
        RWERROR(E_RW_INVIMAGEDEPTH);
        return nullptr;
    }
    RwImage *image = RwImageCreate(width, height, depth);
    if (!image)
        return nullptr;
    if (!RwImageAllocatePixels(image)) {
        RwImageDestroy(image);
        return nullptr;
    }
    /* Rows shorter than the pixels they must hold would leave pixels unread. */
    if (storedStride < static_cast<RwUInt32>(width * _rwImageBytesPerPixel(depth))) {
        RWERROR(E_RW_INVIMAGEFORMAT);
        RwImageDestroy(image);
        return nullptr;
    }
    if (!ImageStreamReadRows(stream, image, storedStride)) {
        RwImageDestroy(image);
        return nullptr;
    }
    const RwUInt32 paletteBytes = static_cast<RwUInt32>(_rwImagePaletteEntries(depth) * sizeof(RwRGBA));
    if (paletteBytes && RwStreamRead(stream, image->palette, paletteBytes) != paletteBytes) {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}
