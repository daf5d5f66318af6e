// Engine file functions on gc_DataPak. Handles 1 to 8 (and the patch's 129 to
// 136) become the engine's file pointers as they are, so a null pointer still
// means failure. Reads give whole items read, as the C library does, so an
// engine read of size x count sees a partial item as not read; line reads
// come from the archive as fgets gives them.
#include "PakEngineFiles.h"

#include "PakFile.h"
#include "trace.h"

#include "rwcore.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

static RwFileFunctions s_SavedFileFunctions;
static bool s_Saved = false;

static int HandleOf(void *fptr)
{
    intptr_t value = reinterpret_cast<intptr_t>(fptr);
    return value > 0 && value <= INT32_MAX ? (int)value : -1;
}

static RwBool PakExists(const RwChar *name)
{
    return gc_DataPak.GetFileSize(name) != 0;
}

static void *PakOpen(const RwChar *name, const RwChar *access)
{
    int handle = gc_DataPak.OpenFile(name, access);
    return handle == -1 ? nullptr : reinterpret_cast<void *>((intptr_t)handle);
}

static int PakClose(void *fptr)
{
    gc_DataPak.CloseFile(HandleOf(fptr));
    return 0;
}

static size_t PakRead(void *addr, size_t size, size_t count, void *fptr)
{
    if (size == 0 || count == 0)
        return 0;
    size_t bytes = count <= SIZE_MAX / size ? size * count : SIZE_MAX;
    int got = gc_DataPak.ReadFile(addr, bytes, HandleOf(fptr));
    return got > 0 ? (size_t)got / size : 0;
}

static size_t PakWrite(const void *addr, size_t size, size_t count, void *fptr)
{
    Trace(-1, TRACE_PLATFORM,
          "Error!! Something tried to write to a pak file! addr=%x, size=%d, count=%d, fptr=%x\n",
          (unsigned int)reinterpret_cast<uintptr_t>(addr), (int)size, (int)count,
          (unsigned int)reinterpret_cast<uintptr_t>(fptr));
    return 0;
}

// A line as fgets gives it: up to maxLen - 1 characters, ending after the first newline. The
// read takes the most a line may hold; the file is then put back just after the line.
static RwChar *PakGets(RwChar *buffer, int maxLen, void *fptr)
{
    int handle = HandleOf(fptr);
    if (buffer == nullptr || maxLen <= 0)
        return nullptr;
    if (maxLen == 1) {
        buffer[0] = '\0';
        return buffer;
    }
    int start = gc_DataPak.TellFile(handle);
    if (start < 0)
        return nullptr;
    int got = gc_DataPak.ReadFile(buffer, (size_t)(maxLen - 1), handle);
    if (got <= 0)
        return nullptr;
    const void *newline = memchr(buffer, '\n', (size_t)got);
    int kept = newline != nullptr ? (int)(static_cast<const RwChar *>(newline) - buffer) + 1 : got;
    if (kept < got)
        gc_DataPak.SeekFile(handle, (long)start + kept, SEEK_SET);
    buffer[kept] = '\0';
    return buffer;
}

static int PakPuts(const RwChar *buffer, void *fptr)
{
    return 0;
}

static int PakEof(void *fptr)
{
    return gc_DataPak.IsEndOfFile(HandleOf(fptr)) ? 1 : 0;
}

static int PakSeek(void *fptr, long offset, int origin)
{
    return gc_DataPak.SeekFile(HandleOf(fptr), offset, origin);
}

static int PakFlush(void *fptr)
{
    return 0;
}

static long PakTell(void *fptr)
{
    return gc_DataPak.TellFile(HandleOf(fptr));
}

bool PakInstallEngineFileFunctions()
{
    RwFileFunctions *table = RwOsGetFileInterface();
    if (table == nullptr)
        return false;
    s_SavedFileFunctions = *table;
    s_Saved = true;
    table->rwfexist = PakExists;
    table->rwfopen = PakOpen;
    table->rwfclose = PakClose;
    table->rwfread = PakRead;
    table->rwfwrite = PakWrite;
    table->rwfgets = PakGets;
    table->rwfputs = PakPuts;
    table->rwfeof = PakEof;
    table->rwfseek = PakSeek;
    table->rwfflush = PakFlush;
    table->rwftell = PakTell;
    return true;
}

bool PakRestoreEngineFileFunctions()
{
    RwFileFunctions *table = RwOsGetFileInterface();
    if (table == nullptr || !s_Saved)
        return false;
    *table = s_SavedFileFunctions;
    return true;
}
