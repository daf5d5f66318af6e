/* The port layer under libtiff.
 *
 * libtiff's own file and memory routines live inside the system library and
 * are not replaced: files reach libtiff through TIFFClientOpenExt with
 * procedures over the engine's file table, so in the game they read from
 * its archive. Message handlers are given per handle (libtiff's open
 * options) and drop every message, leaving libtiff's process-wide handlers
 * alone. The size procedure measures the file, which libtiff uses to reject
 * offsets and counts that point past its end. */
#include "rttiffos.h"

#include <climits>
#include <cstdio>

namespace
{

tmsize_t TIFFPortRead(thandle_t file, void *buffer, tmsize_t size)
{
    if (size < 0)
        return -1;
    return static_cast<tmsize_t>(RwFread(buffer, 1, static_cast<size_t>(size), file));
}

tmsize_t TIFFPortWrite(thandle_t file, void *buffer, tmsize_t size)
{
    if (size < 0)
        return -1;
    return static_cast<tmsize_t>(RwFwrite(buffer, 1, static_cast<size_t>(size), file));
}

toff_t TIFFPortSeek(thandle_t file, toff_t offset, int whence)
{
    /* Offsets the file functions cannot express fail as libtiff's -1. */
    if (offset == static_cast<toff_t>(-1) || offset > static_cast<toff_t>(LONG_MAX))
        return static_cast<toff_t>(-1);
    if (RwFseek(file, static_cast<long>(offset), whence) != 0)
        return static_cast<toff_t>(-1);
    const long position = RwFtell(file);
    return position < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(position);
}

int TIFFPortClose(thandle_t file) { return RwFclose(file); }

toff_t TIFFPortSize(thandle_t file)
{
    const long position = RwFtell(file);
    if (position < 0 || RwFseek(file, 0, SEEK_END) != 0)
        return 0;
    const long size = RwFtell(file);
    RwFseek(file, position, SEEK_SET);
    return size < 0 ? 0 : static_cast<toff_t>(size);
}

/* Files are never mapped. */
int TIFFPortMap(thandle_t file, void **base, toff_t *size) { return 0; }

void TIFFPortUnmap(thandle_t file, void *base, toff_t size) {}

/* Drops the message and tells libtiff it was dealt with. */
int TIFFPortDiscard(TIFF *tif, void *userData, const char *module, const char *format, va_list args) { return 1; }

/* TRUE for a mode libtiff opens files in: read, write or append first. */
RwBool TIFFPortModeKnown(const RwChar *mode)
{
    return mode && (mode[0] == 'r' || mode[0] == 'w' || mode[0] == 'a');
}

} // namespace

TIFF *_rtTIFFFdOpen(void *file, const RwChar *name, const RwChar *mode)
{
    RWFUNCTION();
    RWASSERTRET(file, static_cast<TIFF *>(nullptr));
    RWASSERTRET(name, static_cast<TIFF *>(nullptr));
    if (!TIFFPortModeKnown(mode))
        return nullptr;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, TIFFPortDiscard, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TIFFPortDiscard, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(rtTIFFMAXBUFFER));
    TIFF *tif = TIFFClientOpenExt(name, mode, file, TIFFPortRead, TIFFPortWrite, TIFFPortSeek, TIFFPortClose,
                                  TIFFPortSize, TIFFPortMap, TIFFPortUnmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

TIFF *_rtTIFFOpen(const RwChar *name, const RwChar *mode)
{
    RWFUNCTION();
    RWASSERTRET(name, static_cast<TIFF *>(nullptr));
    if (!TIFFPortModeKnown(mode))
        return nullptr;
    void *file = RwFopen(name, mode);
    if (!file)
        return nullptr;
    TIFF *tif = _rtTIFFFdOpen(file, name, mode);
    /* libtiff does not close a file it refused. */
    if (!tif)
        RwFclose(file);
    return tif;
}
