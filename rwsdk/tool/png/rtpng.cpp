/* PNG files through libpng 1.6: the memory and stream functions handed to
 * libpng, the transformations asked of it, and how colour types map to image
 * depths.
 *
 * libpng reports errors by a long jump back to the point set with setjmp on
 * its jump buffer. Everything the read or write makes is kept in a state
 * record owned by the caller of the guarded function, so after a jump the
 * caller still sees what must be released; no C++ object with a destructor
 * is live in the frames a jump crosses. The image limits are handed to
 * libpng so an oversized header is refused before any pixel memory is
 * taken, and the row size libpng will deliver is checked against the image's
 * rows before a row is read. A transparency chunk gives alpha only to palette
 * entries that exist; the single transparent colour of a grey or RGB file is
 * not a table of palette alpha and is left alone.
 *
 * libpng sizes a chunk's buffer from the length the chunk declares, and while
 * reading its chunk-size limit only warns, so the allocator itself refuses any
 * block above rtPNGMAXALLOC (far above the largest row libpng keeps for an
 * image within the limits): a chunk claiming a gigabyte over a few bytes of
 * file is skipped and the read fails at the short read. libpng's errors and
 * warnings go to the engine's debug messages under the name of the public
 * function that was running, never to standard error. */
#include "rtpng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace
{

/* ---- Errors: the toolkit's own table has one entry; every code it sets is common ---- */

const RwChar *const g_PNGErrorNames[] = {"E_RW_LAST"};
const RwChar *const g_PNGErrorMessages[] = {"Last Error"};
const RwErrorTable g_PNGErrorTable = {g_PNGErrorNames, g_PNGErrorMessages, 1};
RwChar g_PNGErrorBuffer[rwDEBUGBUFFERSIZE];

const RwChar *PNGErrorString(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_PNGErrorTable, g_PNGErrorBuffer, sizeof(g_PNGErrorBuffer), code, args);
}

#define RTPNGERROR(...) RWPLUGINERROR(rwID_PNGIMAGEPLUGIN, PNGErrorString, __VA_ARGS__)

/* ---- What libpng is given ---- */

/* The largest block libpng may have: a 16-bit RGBA row of the widest image is 128 KiB. */
constexpr png_alloc_size_t rtPNGMAXALLOC = 8u << 20;

png_voidp PNGMalloc(png_structp png_ptr, png_alloc_size_t size)
{
    return size <= rtPNGMAXALLOC ? RwMalloc(size) : nullptr;
}

/* The public function a libpng message is reported under (its error pointer). */
const RwChar *PNGCaller(png_structp png_ptr)
{
    const auto *caller = static_cast<const RwChar *>(png_get_error_ptr(png_ptr));
    return caller ? caller : "rtpng";
}

/* An error: reported, then back to the recovery point. */
[[noreturn]] void PNGErrorReport(png_structp png_ptr, png_const_charp message)
{
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, PNGCaller(png_ptr),
                  _rwDebugSprintf("libpng error: %s", message ? message : "unknown"));
    png_longjmp(png_ptr, 1);
}

void PNGWarningReport(png_structp png_ptr, png_const_charp message)
{
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, PNGCaller(png_ptr),
                  _rwDebugSprintf("libpng warning: %s", message ? message : "unknown"));
}

void PNGFree(png_structp png_ptr, png_voidp memPtr)
{
    RWASSERTRET(memPtr);
    RwFree(memPtr);
}

void PNGRead(png_structp png_ptr, png_bytep destAddr, size_t length)
{
    RWASSERTRET(png_ptr);
    RWASSERT(destAddr);
    auto *stream = static_cast<RwStream *>(png_get_io_ptr(png_ptr));
    if (!stream || !destAddr)
        png_error(png_ptr, nullptr);
    if (length > 0xFFFFFFFFu || RwStreamRead(stream, destAddr, static_cast<RwUInt32>(length)) != length)
        png_error(png_ptr, "Read Error");
}

void PNGWrite(png_structp png_ptr, png_bytep data, size_t length)
{
    RWASSERTRET(png_ptr);
    RWASSERT(data);
    auto *stream = static_cast<RwStream *>(png_get_io_ptr(png_ptr));
    if (!stream || !data)
        png_error(png_ptr, nullptr);
    if (length > 0xFFFFFFFFu || !RwStreamWrite(stream, data, static_cast<RwUInt32>(length)))
        png_error(png_ptr, "Write Error");
}

void PNGFlush(png_structp png_ptr) {}

/* A table of one pointer per image row; null when it cannot be had. */
png_bytepp PNGRowTable(const RwImage *image)
{
    auto *rows = static_cast<png_bytepp>(RwMalloc(static_cast<size_t>(image->height) * sizeof(png_bytep)));
    if (!rows)
        return nullptr;
    for (RwInt32 y = 0; y < image->height; y++)
        rows[y] = image->cpPixels + static_cast<size_t>(y) * static_cast<size_t>(image->stride);
    return rows;
}

/* ---- Reading ---- */

/* What a read has made; released by its caller, after a long jump too. */
struct PNGReadState
{
    png_structp png;
    png_infop info;
    RwImage *image;
    png_bytepp rows;
};

/* Asks libpng for 8-bit samples in the layout of the image depth the colour type gives; that
 * depth, or 0 for a colour type that has none. */
RwInt32 PNGSetTransforms(png_structp png, int colourType, int bitDepth)
{
    png_set_strip_16(png);
    switch (colourType)
    {
        case PNG_COLOR_TYPE_GRAY:
            if (bitDepth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            return 8;
        case PNG_COLOR_TYPE_RGB: png_set_filler(png, 0xFF, PNG_FILLER_AFTER); return 32;
        case PNG_COLOR_TYPE_PALETTE:
            if (bitDepth < 8)
            {
                png_set_packing(png);
                return 4;
            }
            return 8;
        case PNG_COLOR_TYPE_GRAY_ALPHA: png_set_gray_to_rgb(png); return 32;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 32;
        default: return 0;
    }
}

/* A grey ramp, with the file's palette colours and, for palette files, its transparency over
 * it, each only as far as both the file's and the image's palettes go. */
void PNGFillPalette(png_structp png, png_infop info, RwImage *image, int colourType)
{
    const int entries = 1 << image->depth;
    for (int i = 0; i < entries; i++)
        image->palette[i] = RwRGBA{static_cast<RwUInt8>(i), static_cast<RwUInt8>(i), static_cast<RwUInt8>(i), 255};
    png_colorp colours = nullptr;
    int numColours = 0;
    if (!png_get_valid(png, info, PNG_INFO_PLTE) || !png_get_PLTE(png, info, &colours, &numColours))
        numColours = 0;
    for (int i = 0; i < numColours && i < entries; i++)
    {
        image->palette[i].red = colours[i].red;
        image->palette[i].green = colours[i].green;
        image->palette[i].blue = colours[i].blue;
    }
    png_bytep alpha = nullptr;
    int numAlpha = 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS) &&
        png_get_tRNS(png, info, &alpha, &numAlpha, nullptr) && alpha)
    {
        for (int i = 0; i < numAlpha && i < entries && i < numColours; i++)
            image->palette[i].alpha = alpha[i];
    }
}

/* The read after the recovery point; may long-jump out. FALSE on a failure of its own. */
RwBool PNGReadBody(PNGReadState *state, RwStream *stream)
{
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_user_limits(png, rwIMAGEMAXSIZE, rwIMAGEMAXSIZE);
    png_set_chunk_malloc_max(png, rtPNGMAXALLOC);
    png_set_read_fn(png, stream, PNGRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    const RwInt32 depth = PNGSetTransforms(png, colourType, bitDepth);
    if (!depth || width > rwIMAGEMAXSIZE || height > rwIMAGEMAXSIZE)
        return FALSE;
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    state->image = RwImageCreate(static_cast<RwInt32>(width), static_cast<RwInt32>(height), depth);
    if (!state->image)
        return FALSE;
    if (!RwImageAllocatePixels(state->image))
        return FALSE;
    /* libpng writes whole rows: they must fit the image's. */
    if (png_get_rowbytes(png, info) > static_cast<size_t>(width) * static_cast<size_t>((depth + 7) / 8))
        return FALSE;
    state->rows = PNGRowTable(state->image);
    if (!state->rows)
        return FALSE;
    if (depth != 32)
        PNGFillPalette(png, info, state->image, colourType);
    png_read_image(png, state->rows);
    png_read_end(png, info);
    return TRUE;
}

/* Runs the read under the recovery point; FALSE when it failed or libpng jumped back. */
RwBool PNGReadGuarded(PNGReadState *state, RwStream *stream)
{
    if (setjmp(png_jmpbuf(state->png)))
        return FALSE;
    return PNGReadBody(state, stream);
}

/* ---- Writing ---- */

/* What a write has made; released by its caller, after a long jump too. */
struct PNGWriteState
{
    png_structp png;
    png_infop info;
    png_colorp colours;
    png_bytep alpha;
    png_bytepp rows;
};

/* The palette and its alpha as transparency, for 4- and 8-bit images; FALSE when the buffers
 * cannot be had. */
RwBool PNGSetPalette(PNGWriteState *state, const RwImage *image)
{
    const int entries = 1 << image->depth;
    state->colours = static_cast<png_colorp>(RwMalloc(sizeof(png_color) * entries));
    state->alpha = static_cast<png_bytep>(RwMalloc(static_cast<size_t>(entries)));
    if (!state->colours || !state->alpha)
        return FALSE;
    for (int i = 0; i < entries; i++)
    {
        state->colours[i].red = image->palette[i].red;
        state->colours[i].green = image->palette[i].green;
        state->colours[i].blue = image->palette[i].blue;
        state->alpha[i] = image->palette[i].alpha;
    }
    png_set_PLTE(state->png, state->info, state->colours, entries);
    png_set_tRNS(state->png, state->info, state->alpha, entries, nullptr);
    return TRUE;
}

/* The write after the recovery point; may long-jump out. FALSE on a failure of its own. */
RwBool PNGWriteBody(PNGWriteState *state, const RwImage *image, RwStream *stream)
{
    png_structp png = state->png;
    png_set_write_fn(png, stream, PNGWrite, PNGFlush);
    const bool palette = image->depth != 32;
    png_set_IHDR(png, state->info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height),
                 image->depth == 4 ? 4 : 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette && !PNGSetPalette(state, image))
        return FALSE;
    png_write_info(png, state->info);
    png_set_packing(png);
    state->rows = PNGRowTable(image);
    if (!state->rows)
        return FALSE;
    png_write_image(png, state->rows);
    png_write_end(png, state->info);
    return TRUE;
}

/* Runs the write under the recovery point; FALSE when it failed or libpng jumped back. */
RwBool PNGWriteGuarded(PNGWriteState *state, const RwImage *image, RwStream *stream)
{
    if (setjmp(png_jmpbuf(state->png)))
        return FALSE;
    return PNGWriteBody(state, image, stream);
}

} // namespace

RwImage *RtPNGImageRead(const RwChar *imageName)
{
    RWAPIFUNCTION();
    RWASSERT(imageName);
    if (!imageName)
    {
        RTPNGERROR(E_RW_NULLP);
        return nullptr;
    }
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, imageName);
    if (!stream)
        return nullptr;
    PNGReadState state{};
    state.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, const_cast<RwChar *>("RtPNGImageRead"),
                                         PNGErrorReport, PNGWarningReport, nullptr, PNGMalloc, PNGFree);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    const RwBool read = state.info && PNGReadGuarded(&state, stream);
    if (state.rows)
        RwFree(state.rows);
    if (state.png)
        png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    RwStreamClose(stream, nullptr);
    if (!read)
    {
        RwImageDestroy(state.image);
        return nullptr;
    }
    return state.image;
}

RwImage *RtPNGImageWrite(RwImage *image, const RwChar *imageName)
{
    RWAPIFUNCTION();
    RWASSERT(image);
    RWASSERT(imageName);
    if (!image || !imageName)
    {
        RTPNGERROR(E_RW_NULLP);
        return nullptr;
    }
    RWASSERTRET(image->cpPixels, static_cast<RwImage *>(nullptr));
    RWASSERTRET(image->depth == 32 || ((image->depth == 4 || image->depth == 8) && image->palette),
                static_cast<RwImage *>(nullptr));
    RWASSERTRET(image->width > 0 && image->height > 0, static_cast<RwImage *>(nullptr));
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, imageName);
    if (!stream)
        return nullptr;
    PNGWriteState state{};
    state.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, const_cast<RwChar *>("RtPNGImageWrite"),
                                          PNGErrorReport, PNGWarningReport, nullptr, PNGMalloc, PNGFree);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    const RwBool written = state.info && PNGWriteGuarded(&state, image, stream);
    if (state.rows)
        RwFree(state.rows);
    if (state.colours)
        RwFree(state.colours);
    if (state.alpha)
        RwFree(state.alpha);
    if (state.png)
        png_destroy_write_struct(&state.png, state.info ? &state.info : nullptr);
    const RwBool closed = RwStreamClose(stream, nullptr);
    return written && closed ? image : nullptr;
}
