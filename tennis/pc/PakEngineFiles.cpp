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

#include <memory>

static RwFileFunctions s_SavedFileFunctions;
static bool s_Saved = false;

static int HandleOf(void *fptr)
{
    intptr_t value = reinterpret_cast<intptr_t>(fptr);
    return value > 0 && value <= INT32_MAX ? (int)value : -1;
}

// One handle's read-ahead. While active, the archive stands at the window's end
// (m_Start + m_Fill) and the engine at m_Start + m_Next; while not, both stand
// where the archive says.
struct CReadAhead {
    std::unique_ptr<unsigned char[]> m_Bytes;  // PAK_ENGINE_READ_BUFFER_SIZE, made on first use
    long m_Start = 0;                          // file position of m_Bytes[0]
    size_t m_Fill = 0;                         // bytes the window holds
    size_t m_Next = 0;                         // the engine's next byte, 0 to m_Fill
    bool m_Active = false;
};

// Main archive handles 1 to 8, then the patch's.
static CReadAhead s_ReadAhead[2 * PAK_HANDLE_COUNT];

static CReadAhead *ReadAheadOf(int handle)
{
    if (IsValidPakHandle(handle))
        return &s_ReadAhead[handle - 1];
    if (IsValidPakHandle(handle - PAK_PATCH_HANDLE_BASE))
        return &s_ReadAhead[PAK_HANDLE_COUNT + handle - PAK_PATCH_HANDLE_BASE - 1];
    return nullptr;
}

// Puts the archive where the engine stands and empties the window.
static void Settle(CReadAhead &ahead, int handle)
{
    if (!ahead.m_Active)
        return;
    ahead.m_Active = false;
    if (ahead.m_Next != ahead.m_Fill)
        gc_DataPak.SeekFile(handle, ahead.m_Start + (long)ahead.m_Next, SEEK_SET);
}

// Up to bytes bytes at the engine's position; the bytes read.
static size_t ReadBuffered(int handle, unsigned char *out, size_t bytes)
{
    CReadAhead *ahead = ReadAheadOf(handle);
    if (ahead == nullptr) {
        int got = gc_DataPak.ReadFile(out, bytes, handle);
        return got > 0 ? (size_t)got : 0;
    }
    size_t done = 0;
    while (done < bytes) {
        if (ahead->m_Active && ahead->m_Next < ahead->m_Fill) {
            size_t part = ahead->m_Fill - ahead->m_Next;
            if (part > bytes - done)
                part = bytes - done;
            memcpy(out + done, ahead->m_Bytes.get() + ahead->m_Next, part);
            ahead->m_Next += part;
            done += part;
            continue;
        }
        // The window is used up, so the archive stands where the engine does.
        ahead->m_Active = false;
        if (bytes - done >= PAK_ENGINE_READ_BUFFER_SIZE) {
            int got = gc_DataPak.ReadFile(out + done, bytes - done, handle);
            return done + (got > 0 ? (size_t)got : 0);
        }
        int start = gc_DataPak.TellFile(handle);
        if (start < 0)
            break;
        if (!ahead->m_Bytes)
            ahead->m_Bytes = std::make_unique<unsigned char[]>(PAK_ENGINE_READ_BUFFER_SIZE);
        int got = gc_DataPak.ReadFile(ahead->m_Bytes.get(), PAK_ENGINE_READ_BUFFER_SIZE, handle);
        if (got <= 0)
            break;
        ahead->m_Start = start;
        ahead->m_Fill = (size_t)got;
        ahead->m_Next = 0;
        ahead->m_Active = true;
    }
    return done;
}

static RwBool PakExists(const RwChar *name)
{
    return gc_DataPak.GetFileSize(name) != 0;
}

static void *PakOpen(const RwChar *name, const RwChar *access)
{
    int handle = gc_DataPak.OpenFile(name, access);
    if (CReadAhead *ahead = ReadAheadOf(handle))
        ahead->m_Active = false;
    return handle == -1 ? nullptr : reinterpret_cast<void *>((intptr_t)handle);
}

static int PakClose(void *fptr)
{
    int handle = HandleOf(fptr);
    if (CReadAhead *ahead = ReadAheadOf(handle))
        ahead->m_Active = false;
    gc_DataPak.CloseFile(handle);
    return 0;
}

static size_t PakRead(void *addr, size_t size, size_t count, void *fptr)
{
    if (size == 0 || count == 0 || addr == nullptr)
        return 0;
    size_t bytes = count <= SIZE_MAX / size ? size * count : SIZE_MAX;
    return ReadBuffered(HandleOf(fptr), static_cast<unsigned char *>(addr), bytes) / size;
}

static long PakTell(void *fptr)
{
    int handle = HandleOf(fptr);
    CReadAhead *ahead = ReadAheadOf(handle);
    if (ahead != nullptr && ahead->m_Active)
        return ahead->m_Start + (long)ahead->m_Next;
    return gc_DataPak.TellFile(handle);
}

static int PakSeek(void *fptr, long offset, int origin)
{
    int handle = HandleOf(fptr);
    CReadAhead *ahead = ReadAheadOf(handle);
    if (ahead != nullptr && ahead->m_Active && (origin == SEEK_SET || origin == SEEK_CUR)) {
        long here = ahead->m_Start + (long)ahead->m_Next;
        // Positions are below 2^31, so neither sum can overflow a 64-bit long.
        long target = origin == SEEK_SET ? offset : here + offset;
        if (offset > -(1L << 40) && offset < (1L << 40) && target >= ahead->m_Start &&
            target <= ahead->m_Start + (long)ahead->m_Fill) {
            ahead->m_Next = (size_t)(target - ahead->m_Start);
            return 0;
        }
    }
    if (ahead != nullptr)
        Settle(*ahead, handle);
    return gc_DataPak.SeekFile(handle, offset, origin);
}

static int PakEof(void *fptr)
{
    int handle = HandleOf(fptr);
    CReadAhead *ahead = ReadAheadOf(handle);
    if (ahead != nullptr && ahead->m_Active)
        return ahead->m_Start + (long)ahead->m_Next >= gc_DataPak.GetFileLength(handle) ? 1 : 0;
    return gc_DataPak.IsEndOfFile(handle) ? 1 : 0;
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
    long start = PakTell(fptr);
    if (start < 0)
        return nullptr;
    size_t got = ReadBuffered(handle, reinterpret_cast<unsigned char *>(buffer), (size_t)(maxLen - 1));
    if (got == 0)
        return nullptr;
    const void *newline = memchr(buffer, '\n', got);
    size_t kept = newline != nullptr ? (size_t)(static_cast<const RwChar *>(newline) - buffer) + 1 : got;
    if (kept < got)
        PakSeek(fptr, start + (long)kept, SEEK_SET);
    buffer[kept] = '\0';
    return buffer;
}

static int PakPuts(const RwChar *buffer, void *fptr)
{
    return 0;
}

static int PakFlush(void *fptr)
{
    return 0;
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
