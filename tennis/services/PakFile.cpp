// The PAK archive reader; see PakFile.h for the format.
//
// One archive serves all eight handles. Each read asks for its bytes at their
// place in the archive (pread), so reads of different handles need no seek and
// the C library's buffer copies nothing; an archive with no descriptor (a
// file in memory) is read through stdio, seeking only when the last read did
// not end where the next begins. Tables are parsed field by field; each file's
// link and name hash are also kept in a compact table that lookups walk,
// comparing names only where the hashes agree. Everything read from the archive is
// checked before use: a corrupt or hostile archive is refused with a trace
// line, and a handle can never read bytes outside its own file.
#include "PakFile.h"
#include "GlobalOrder.h"

#include "HostPath.h"
#include "trace.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <unistd.h>

// Turns paths into small integer handles and handles into bytes, with an optional patch archive
// consulted before the object's own. Opening runs OpenArchive, OpenArchiveFile, ReadTables and
// CheckTables in that order, and a failure in the last two goes through Reset, so lookups work on
// tables that passed the checks. OpenFile then walks the directory chains with LookUp and copies
// the found entry into a slot; ReadFile takes the slot's position, has ReadAt fetch the bytes and
// passes their number to ReportProgress. Handles above PAK_PATCH_HANDLE_BASE belong to the patch
// object and are forwarded with the base taken off. The progress callbacks and the tick counter
// are shared by all the archives.
GLOBAL_OBJECT(GLOBAL_SLOT_DATA_PAK) CPakFile gc_DataPak(PAK_MAIN, &gc_PatchPak);
GLOBAL_WITNESS(GLOBAL_SLOT_DATA_PAK, gc_DataPak);
// Built after gc_DataPak, which has been given this object's address by then. That works because
// the constructor only stores the pointer; using the patch there would touch an object not yet
// built.
GLOBAL_OBJECT(GLOBAL_SLOT_PATCH_PAK) CPakFile gc_PatchPak(PAK_PATCH);
GLOBAL_WITNESS(GLOBAL_SLOT_PATCH_PAK, gc_PatchPak);

static PakLoadedBytesFunc s_LoadedBytes = nullptr;
static PakLoadTickFunc s_LoadTick = nullptr;
static int s_TickCounter = 0;  // bytes of main and patch reads since the last tick

// Replaces both callbacks at once; null switches one off. The count restarts, so bytes read before
// this call do not bring the new tick forward.
void SetPakLoadProgress(PakLoadedBytesFunc loadedBytes, PakLoadTickFunc tick)
{
    s_LoadedBytes = loadedBytes;
    s_LoadTick = tick;
    s_TickCounter = 0;
}

// Handles start at 1 and index m_Slots directly, so slot 0 is never given out and the array needs
// PAK_HANDLE_COUNT + 1 elements.
bool IsValidPakHandle(int handle)
{
    return handle >= 1 && handle <= PAK_HANDLE_COUNT;
}

static int32_t ReadLE32(const unsigned char *p)
{
    // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
    // not fit a signed int. The bytes FF FF FF FF give -1, the value that ends a chain.
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// FNV-1a of a zero-terminated name.
static uint32_t NameHash(const char *name)
{
    uint32_t hash = 2166136261u;
    // The cast keeps bytes above 127 from being sign-extended, which would change the hash. Case
    // counts, so both sides must be spelled alike.
    for (; *name != '\0'; name++)
        hash = (hash ^ (unsigned char)*name) * 16777619u;
    return hash;
}

static void CopyName(char *to, const unsigned char *from)
{
    memcpy(to, from, PAK_NAME_SIZE);
    to[PAK_NAME_SIZE - 1] = '\0';  // a name that fills its field is cut, never left open
}

// Opens nothing. The patch is only pointed to, not owned, and the current directory of -1 makes
// lookups fail until an archive is open.
CPakFile::CPakFile(PakKind kind, CPakFile *patch)
    : m_Kind(kind), m_Patch(patch), m_Archive(nullptr), m_DirectoryCount(0), m_FileCount(0),
      m_CurrentDirectory(-1), m_DataOffset(0), m_Slots(), m_ArchiveDescriptor(-1), m_FilePosition(-1)
{
}

CPakFile::~CPakFile()
{
    CloseArchive();
}

// Clearing the slots makes handles from the former archive invalid, so they cannot read from the
// next one. The patch archive is left alone.
void CPakFile::Reset()
{
    CloseArchive();
    m_Directories.reset();
    m_Files.reset();
    m_FileLinks.reset();
    m_DirectoryCount = 0;
    m_FileCount = 0;
    m_CurrentDirectory = -1;
    m_DataOffset = 0;
    memset(m_Slots, 0, sizeof(m_Slots));
}

bool CPakFile::OpenArchive(const char *fileName)
{
    // Comes before the name is looked at, so a failed open leaves the object empty rather than
    // still serving the former archive.
    Reset();
    if (fileName == nullptr)
        return false;
    FILE *file = HostFileOpen(fileName, "rb");
    if (file == nullptr)
        return false;
    return OpenArchiveFile(file, fileName);
}

// Takes ownership of file: it is closed here on failure, and by CloseArchive after success.
bool CPakFile::OpenArchiveFile(FILE *file, const char *name)
{
    Reset();
    if (file == nullptr)
        return false;
    if (name == nullptr)
        name = "";
    int64_t archiveSize = -1;
    if (fseeko(file, 0, SEEK_END) == 0)
        archiveSize = ftello(file);
    unsigned char header[PAK_HEADER_SIZE];
    if (archiveSize < 0 || fseeko(file, 0, SEEK_SET) != 0 ||
        fread(header, 1, sizeof(header), file) != sizeof(header)) {
        Trace(-1, TRACE_PAK, "CPakFile::OpenArchive: %s: no PAK header\n", name);
        fclose(file);
        return false;
    }
    if (memcmp(header, "PK02", 4) != 0) {
        DebugPrint("#$#$# INCORRECT PAK FILE VERSION. CANNOT CONTINUE\n");
        fclose(file);
        return false;
    }
    m_Archive = file;
    // A stream without a descriptor gives -1 here, which sends ReadAt down its stdio path.
    m_ArchiveDescriptor = fileno(file);
    m_FilePosition = -1;
    m_DirectoryCount = ReadLE32(header + 4);
    m_FileCount = ReadLE32(header + 12);
    m_DataOffset = ReadLE32(header + 24);
    // The order matters: ReadTables continues from the stream position just after the header, and
    // CheckTables needs the arrays it fills. From here on m_Archive owns the stream, so Reset
    // closes it on failure.
    if (!ReadTables(name, archiveSize) || !CheckTables(name, archiveSize)) {
        Reset();
        return false;
    }
    m_CurrentDirectory = m_DirectoryCount > 0 ? 0 : -1;
    return true;
}

bool CPakFile::ReadTables(const char *name, int64_t archiveSize)
{
    // Worked out in 64 bits because the counts come straight from the header: 100,000,000
    // directories of 44 bytes or more would already overflow 32 bits. Negative counts are refused
    // by the next test, before the sum is used as a size.
    int64_t tablesEnd = PAK_HEADER_SIZE + (int64_t)m_DirectoryCount * PAK_DIRECTORY_ENTRY_SIZE +
                        (int64_t)m_FileCount * PAK_FILE_ENTRY_SIZE;
    if (m_DirectoryCount < 0 || m_FileCount < 0 || tablesEnd > archiveSize) {
        Trace(-1, TRACE_PAK, "CPakFile::OpenArchive: %s: %d directories and %d files do not fit the archive\n",
              name, m_DirectoryCount, m_FileCount);
        return false;
    }
    // The size is bounded by the archive's real length, so a false count cannot ask for more
    // memory than the file has bytes.
    std::vector<unsigned char> bytes((size_t)(tablesEnd - PAK_HEADER_SIZE));
    if (!bytes.empty() && fread(bytes.data(), 1, bytes.size(), m_Archive) != bytes.size()) {
        Trace(-1, TRACE_PAK, "CPakFile::OpenArchive: %s: tables cannot be read\n", name);
        return false;
    }
    // At least one element is asked for even when a table is empty. The program's operator new
    // returns null instead of throwing, hence the test that follows.
    m_Directories.reset(new CPakDirectoryEntry[m_DirectoryCount > 0 ? m_DirectoryCount : 1]);
    m_Files.reset(new CPakFileEntry[m_FileCount > 0 ? m_FileCount : 1]);
    m_FileLinks.reset(new CFileLink[m_FileCount > 0 ? m_FileCount : 1]);
    if (m_Directories == nullptr || m_Files == nullptr || m_FileLinks == nullptr) {
        Trace(-1, TRACE_PAK, "CPakFile::OpenArchive: %s: no memory for the tables\n", name);
        return false;
    }
    const unsigned char *p = bytes.data();
    for (int i = 0; i < m_DirectoryCount; i++, p += PAK_DIRECTORY_ENTRY_SIZE) {
        CPakDirectoryEntry &d = m_Directories[i];
        CopyName(d.m_Name, p);
        d.m_NextSibling = ReadLE32(p + 32);
        d.m_FirstChild = ReadLE32(p + 36);
        d.m_FirstFile = ReadLE32(p + 40);
    }
    // p is not set again: the file table starts right where the directory table ends.
    for (int i = 0; i < m_FileCount; i++, p += PAK_FILE_ENTRY_SIZE) {
        CPakFileEntry &f = m_Files[i];
        CopyName(f.m_Name, p);
        f.m_Next = ReadLE32(p + 32);
        f.m_Offset = ReadLE32(p + 36);
        f.m_Length = ReadLE32(p + 40);
        f.m_Extra = ReadLE32(p + 44);
        // The hash is taken from the stored name, after CopyName has cut it, so it covers the same
        // characters that strcmp will see in FindFile.
        m_FileLinks[i] = CFileLink{f.m_Next, NameHash(f.m_Name)};
    }
    return true;
}

// True when following the links of count nodes (each link -1 or a node index,
// `links` of them per node) always comes to an end. Repeatedly removing the
// nodes that no remaining node links to removes them all exactly when there is
// no cycle; shared chains are allowed.
template <typename LinkOf>
static bool LinksAreAcyclic(int count, int links, LinkOf linkOf)
{
    // Links must already be known to lie below count, since they index this array. For the chain
    // 0, 1, 2 the counts are 0, 1, 1 and all three nodes are removed. If 2 links back to 1, node 1
    // starts at 2, drops to 1 when node 0 goes, and never becomes ready: one removed of three
    // means a cycle.
    std::vector<int32_t> incoming((size_t)count, 0);
    for (int i = 0; i < count; i++)
        for (int k = 0; k < links; k++)
            if (linkOf(i, k) >= 0)
                incoming[(size_t)linkOf(i, k)]++;
    std::vector<int32_t> ready;
    for (int i = 0; i < count; i++)
        if (incoming[(size_t)i] == 0)
            ready.push_back(i);
    int removed = 0;
    while (!ready.empty()) {
        int i = ready.back();
        ready.pop_back();
        removed++;
        for (int k = 0; k < links; k++) {
            int32_t to = linkOf(i, k);
            if (to >= 0 && --incoming[(size_t)to] == 0)
                ready.push_back(to);
        }
    }
    return removed == count;
}

bool CPakFile::CheckTables(const char *name, int64_t archiveSize)
{
    if (m_DataOffset < 0 || m_DataOffset > archiveSize) {
        Trace(-1, TRACE_PAK, "CPakFile::OpenArchive: %s: data offset %lld outside the archive\n", name,
              (long long)m_DataOffset);
        return false;
    }
    // Accepts -1 as the end of a chain: with 5 entries, -1 to 4 pass.
    auto index = [](int32_t i, int32_t count) { return i >= -1 && i < count; };
    for (int i = 0; i < m_DirectoryCount; i++) {
        const CPakDirectoryEntry &d = m_Directories[i];
        if (!index(d.m_NextSibling, m_DirectoryCount) || !index(d.m_FirstChild, m_DirectoryCount) ||
            !index(d.m_FirstFile, m_FileCount)) {
            Trace(-1, TRACE_PAK, "CPakFile::OpenArchive: %s: directory %d links outside the tables\n", name, i);
            return false;
        }
    }
    for (int i = 0; i < m_FileCount; i++) {
        const CPakFileEntry &f = m_Files[i];
        // File offsets count from the data offset. With data at 1000, an offset of 200 and a
        // length of 300, the file ends at 1500, which fits an archive of 1500 bytes but not one of
        // 1499.
        if (!index(f.m_Next, m_FileCount) || f.m_Offset < 0 || f.m_Length < 0 ||
            m_DataOffset + f.m_Offset + f.m_Length > archiveSize) {
            Trace(-1, TRACE_PAK, "CPakFile::OpenArchive: %s: file %d lies outside the archive\n", name, i);
            return false;
        }
    }
    const CPakDirectoryEntry *directories = m_Directories.get();
    const CPakFileEntry *files = m_Files.get();
    auto directoryLink = [directories](int i, int k) {
        return k == 0 ? directories[i].m_NextSibling : directories[i].m_FirstChild;
    };
    auto fileLink = [files](int i, int) { return files[i].m_Next; };
    // Must follow the range checks above, because the links are used as indexes. Without this
    // check, a looping chain would keep FindDirectory or FindFile from ever returning.
    if (!LinksAreAcyclic(m_DirectoryCount, 2, directoryLink) || !LinksAreAcyclic(m_FileCount, 1, fileLink)) {
        Trace(-1, TRACE_PAK, "CPakFile::OpenArchive: %s: the directory tree has a cycle\n", name);
        return false;
    }
    return true;
}

// Can be called repeatedly. The tables and slots stay in place, so lookups still answer, but
// ReadAt returns 0 once the archive is gone. The descriptor belongs to the stream, so fclose ends
// it too.
void CPakFile::CloseArchive()
{
    if (m_Archive != nullptr) {
        fclose(m_Archive);
        m_Archive = nullptr;
    }
    m_ArchiveDescriptor = -1;
    m_FilePosition = -1;
}

// The pointer stays good only until Reset frees the table.
const CPakDirectoryEntry *CPakFile::GetDirectory(int index) const
{
    return index >= 0 && index < m_DirectoryCount ? &m_Directories[index] : nullptr;
}

const CPakFileEntry *CPakFile::GetFile(int index) const
{
    return index >= 0 && index < m_FileCount ? &m_Files[index] : nullptr;
}

void CPakFile::ResetDirectory()
{
    m_CurrentDirectory = m_DirectoryCount > 0 ? 0 : -1;
}

// Moves one level down on success and stays put on failure. The comparison is exact, so names must
// come upper-cased as LookUp makes them; among equal names the first in the chain wins.
const CPakDirectoryEntry *CPakFile::FindDirectory(const char *name)
{
    if (m_CurrentDirectory < 0 || name == nullptr)
        return nullptr;
    // Chains were checked for cycles when the archive opened.
    for (int32_t i = m_Directories[m_CurrentDirectory].m_FirstChild; i >= 0; i = m_Directories[i].m_NextSibling) {
        if (strcmp(m_Directories[i].m_Name, name) == 0) {
            m_CurrentDirectory = i;
            return &m_Directories[i];
        }
    }
    return nullptr;
}

const CPakFileEntry *CPakFile::FindFile(const char *name)
{
    if (m_CurrentDirectory < 0 || name == nullptr)
        return nullptr;
    const uint32_t hash = NameHash(name);
    // Follows the compact links rather than the larger entries; the full name is read only to rule
    // out two names that share a hash.
    for (int32_t i = m_Directories[m_CurrentDirectory].m_FirstFile; i >= 0; i = m_FileLinks[i].m_Next) {
        if (m_FileLinks[i].m_NameHash != hash || strcmp(m_Files[i].m_Name, name) != 0)
            continue;
        if (m_Files[i].m_Length == 0) {
            DebugPrint("**** FILE ERROR **** - Attempting to open file %s, file has no length\n", name);
            // The search goes on, so a later entry of the same name that has bytes can still be
            // found.
            continue;
        }
        return &m_Files[i];
    }
    return nullptr;
}

// Walks the path from the root, one component at a time, upper-casing a to z.
// A component longer than 31 characters matches nothing.
const CPakFileEntry *CPakFile::LookUp(const char *path)
{
    // Each lookup starts at the root, so whatever directory was current before is lost.
    ResetDirectory();
    if (path == nullptr)
        return nullptr;
    char component[PAK_NAME_SIZE];
    int length = 0;
    bool tooLong = false;
    // For "avpc\filelistpc.txt" the separator sends "AVPC" to FindDirectory, and the terminator
    // sends "FILELISTPC.TXT" to FindFile. A leading separator yields an empty component, which is
    // looked up like any other name.
    for (const char *c = path;; c++) {
        char ch = *c;
        if (ch == '\\' || ch == '/') {
            component[length] = '\0';
            if (tooLong || FindDirectory(component) == nullptr) {
                Trace(0, TRACE_PAK, "FAILED TO FIND DIRECTORY %s (looking for file %s)\n", component, c + 1);
                return nullptr;
            }
            length = 0;
            tooLong = false;
            continue;
        }
        if (ch == '\0') {
            component[length] = '\0';
            const CPakFileEntry *entry = tooLong ? nullptr : FindFile(component);
            if (entry == nullptr)
                Trace(0, TRACE_PAK, "*** FAILED TO OPEN FILE %s\n", component);
            return entry;
        }
        if (ch >= 'a' && ch <= 'z')
            ch = (char)(ch - 'a' + 'A');
        // Keeps one byte for the terminator. The flag is needed because a shortened component
        // could otherwise match a stored name that happens to equal its first 31 characters.
        if (length < PAK_NAME_SIZE - 1)
            component[length++] = ch;
        else
            tooLong = true;
    }
}

int CPakFile::OpenFile(const char *path, const char *mode)
{
    if (m_Patch != nullptr) {
        // The patch is tried first so that its files replace those of the same path here. Its
        // handle 3 is returned as PAK_PATCH_HANDLE_BASE + 3, which requires the base to be no
        // smaller than PAK_HANDLE_COUNT, or the two ranges would overlap.
        int handle = m_Patch->OpenFile(path, mode);
        if (handle != -1)
            return handle + PAK_PATCH_HANDLE_BASE;
    }
    const char *shown = path != nullptr ? path : "";
    if (m_Kind == PAK_MAIN)
        Trace(0, TRACE_PAK, "*** PAK OPEN: %s\n", shown);
    else if (m_Kind == PAK_PATCH)
        Trace(0, TRACE_PAK, "*** PAK OPEN FROM PATCH: %s\n", shown);
    else
        Trace(0, TRACE_PAK, "*** PAK OPEN FROM AUDIO PAK: %s\n", shown);

    // Takes the lowest free slot, and does so before the lookup, so a full table fails whether or
    // not the file exists.
    int handle = 1;
    while (handle <= PAK_HANDLE_COUNT && m_Slots[handle].m_InUse)
        handle++;
    if (handle > PAK_HANDLE_COUNT) {
        Trace(0, TRACE_PAK, "*** NO FREE FILE SLOTS\n");
        return -1;
    }
    const CPakFileEntry *entry = LookUp(path);
    if (entry == nullptr)
        return -1;

    // The slot holds its own copy of the entry's place and length, so later reads do not go back
    // to the tables.
    CSlot &slot = m_Slots[handle];
    slot.m_InUse = 1;
    slot.m_Position = 0;
    slot.m_Offset = entry->m_Offset;
    slot.m_Length = entry->m_Length;
    slot.m_Extra = entry->m_Extra;
    TraceStream(7, "   Size = %d\n", slot.m_Length);
    return handle;
}

// Null covers both a handle out of range and one that is closed; the callers turn it into their
// own failure value.
CPakFile::CSlot *CPakFile::GetSlot(int handle)
{
    if (!IsValidPakHandle(handle) || !m_Slots[handle].m_InUse)
        return nullptr;
    return &m_Slots[handle];
}

// Reads up to count bytes at offset in the archive; the bytes read.
size_t CPakFile::ReadAt(void *buffer, size_t count, int64_t offset)
{
    if (m_Archive == nullptr)
        return 0;
    if (m_ArchiveDescriptor >= 0) {
        size_t done = 0;
        // pread may deliver less than asked, so the rest is requested again. An interrupted call
        // is repeated, while the end of the archive or another error ends the loop with what has
        // arrived.
        while (done < count) {
            off_t at = (off_t)(offset + (int64_t)done);
            ssize_t got = pread(m_ArchiveDescriptor, (char *)buffer + done, count - done, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += (size_t)got;
        }
        return done;
    }
    // After 100 bytes read at 5000 the position is 5100, so a read at 5100 needs no seek. The
    // value -1 equals no valid offset and therefore forces one.
    if (offset != m_FilePosition && fseeko(m_Archive, offset, SEEK_SET) != 0) {
        m_FilePosition = -1;
        return 0;
    }
    size_t got = fread(buffer, 1, count, m_Archive);
    m_FilePosition = got == count ? offset + (int64_t)got : -1;  // after a short read, seek again
    return got;
}

bool CPakFile::CloseFile(int handle)
{
    if (m_Patch != nullptr && handle > PAK_PATCH_HANDLE_BASE)
        return m_Patch->CloseFile(handle - PAK_PATCH_HANDLE_BASE);
    // Only the flag is cleared; OpenFile overwrites the other fields when it reuses the slot. The
    // result is false on every path, so it says nothing about success.
    if (IsValidPakHandle(handle))
        m_Slots[handle].m_InUse = 0;
    return false;
}

void CPakFile::ReportProgress(int bytes)
{
    if (s_LoadedBytes != nullptr)
        s_LoadedBytes(bytes);
    // Audio reads are reported to the byte callback above but do not advance the tick.
    if (m_Kind == PAK_AUDIO)
        return;
    s_TickCounter += bytes;
    if (s_TickCounter > PAK_TICK_BYTES) {
        if (s_LoadTick != nullptr)
            s_LoadTick();
        // The excess is dropped, not carried over, so one read several times PAK_TICK_BYTES long
        // gives a single tick.
        s_TickCounter = 0;
    }
}

int CPakFile::ReadFile(void *buffer, size_t count, int handle)
{
    // The patch reports its own progress, so these bytes are not counted a second time here.
    if (m_Patch != nullptr && handle > PAK_PATCH_HANDLE_BASE)
        return m_Patch->ReadFile(buffer, count, handle - PAK_PATCH_HANDLE_BASE);
    CSlot *slot = GetSlot(handle);
    if (slot == nullptr || buffer == nullptr)
        return 0;
    // SeekFile may have left the position past the end; the subtraction below would then go
    // negative and turn into a huge size.
    if (slot->m_Position >= slot->m_Length)
        return 0;
    size_t left = (size_t)(slot->m_Length - slot->m_Position);
    // With a length of 1000 and a position of 900, a request for 4096 bytes becomes 100, which
    // keeps the read inside this file.
    size_t wanted = count < left ? count : left;
    size_t got = ReadAt(buffer, wanted, m_DataOffset + slot->m_Offset + slot->m_Position);
    if (got == 0)
        return 0;
    // Advances by what arrived, not by what was wanted, so the next read resumes correctly after a
    // short one.
    slot->m_Position += (int32_t)got;
    ReportProgress((int)got);
    return (int)got;
}

int CPakFile::SeekFile(int handle, long offset, int origin)
{
    if (m_Patch != nullptr && handle > PAK_PATCH_HANDLE_BASE)
        return m_Patch->SeekFile(handle - PAK_PATCH_HANDLE_BASE, offset, origin);
    CSlot *slot = GetSlot(handle);
    if (slot == nullptr)
        return -1;
    // 64 bits keep the sums below from wrapping before the range test. A refused seek leaves the
    // old position in place.
    int64_t position;
    switch (origin) {
    case 0: position = offset; break;
    case 1: position = (int64_t)slot->m_Position + offset; break;
    // An offset of -16 in a file of 1000 bytes gives 984.
    case 2: position = (int64_t)slot->m_Length + offset; break;
    default: return -1;
    }
    // Past the end is allowed (reads then give 0); before the start would read
    // the bytes of whatever lies in front of the file.
    if (position < 0 || position > INT32_MAX) {
        Trace(0, TRACE_PAK, "CPakFile::SeekFile: position %lld is outside the file\n", (long long)position);
        return -1;
    }
    slot->m_Position = (int32_t)position;
    return 0;
}

int CPakFile::TellFile(int handle)
{
    if (m_Patch != nullptr && handle > PAK_PATCH_HANDLE_BASE)
        return m_Patch->TellFile(handle - PAK_PATCH_HANDLE_BASE);
    CSlot *slot = GetSlot(handle);
    return slot != nullptr ? slot->m_Position : -1;
}

int CPakFile::GetFileLength(int handle)
{
    if (m_Patch != nullptr && handle > PAK_PATCH_HANDLE_BASE)
        return m_Patch->GetFileLength(handle - PAK_PATCH_HANDLE_BASE);
    CSlot *slot = GetSlot(handle);
    return slot != nullptr ? slot->m_Length : 0;
}

// True as soon as the position reaches the length, without a failed read first. A bad handle also
// counts as the end, so a loop that reads until then stops.
bool CPakFile::IsEndOfFile(int handle)
{
    if (m_Patch != nullptr && handle > PAK_PATCH_HANDLE_BASE)
        return m_Patch->IsEndOfFile(handle - PAK_PATCH_HANDLE_BASE);
    CSlot *slot = GetSlot(handle);
    return slot == nullptr || slot->m_Position >= slot->m_Length;
}

// Uses no slot, so it works with all handles taken. The patch comes first, as in OpenFile. 0 can
// stand for "not found" because FindFile passes over empty files.
int CPakFile::GetFileSize(const char *path)
{
    if (m_Patch != nullptr) {
        int size = m_Patch->GetFileSize(path);
        if (size != 0)
            return size;
    }
    const CPakFileEntry *entry = LookUp(path);
    return entry != nullptr ? entry->m_Length : 0;
}
