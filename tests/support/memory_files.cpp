// The in-memory file table: a handle is a name, a position and the way it
// was opened; the bytes stay in MemoryFiles::files, so a test can look at
// what was written after the handle is closed.
#include "memory_files.h"

#include <cstdio>
#include <cstring>

namespace ostelin::test
{

namespace
{

// Serves the engine's file calls from byte vectors kept by name. Install points the engine's table
// at the functions here; MemOpen then hands out a MemoryHandle as the opaque file pointer, and
// MemClose frees it. A handle keeps the file's name rather than a pointer to its bytes, so reads,
// writes and seeks look the file up again through Bytes and see what other handles or the test
// changed in between. The files, counters and write limits sit in one shared MemoryFiles object
// without locking.
struct MemoryHandle
{
    std::string name;
    long position = 0;
    bool reading = false;
    bool writing = false;
    bool appending = false;
    bool atEnd = false;  // a read stopped at the end of the file
};

// Null when the file has been taken out of the map since the handle was opened; MemRead, MemWrite
// and MemGets then report that nothing was transferred.
std::vector<std::uint8_t> *Bytes(MemoryHandle *handle)
{
    auto found = MemoryFiles::Get().files.find(handle->name);
    return found == MemoryFiles::Get().files.end() ? nullptr : &found->second;
}

RwBool MemExist(const RwChar *name) { return name && MemoryFiles::Get().Has(name) ? TRUE : FALSE; }

void *MemOpen(const RwChar *name, const RwChar *access)
{
    MemoryFiles &files = MemoryFiles::Get();
    if (!name || !access)
        return nullptr;
    // Comes before the switch, so a refused "w" leaves the old bytes of the file as they were.
    if (access[0] != 'r' && files.refuseWrites)
        return nullptr;
    auto *handle = new MemoryHandle;
    handle->name = name;
    // The plus may stand anywhere in the mode, so "r+b" and "rb+" are alike. A 'b' or 't' has no
    // effect, as no line ends are translated.
    const bool update = std::strchr(access, '+') != nullptr;
    switch (access[0])
    {
        case 'r':
            if (!files.Has(name))
            {
                delete handle;
                return nullptr;
            }
            handle->reading = true;
            handle->writing = update;
            break;
        case 'w':
            // Indexing the map creates a missing file, and clear empties an existing one, both
            // already at the open.
            files.files[name].clear();
            handle->writing = true;
            handle->reading = update;
            break;
        case 'a':
            // The bare lookup creates an empty file if there is none and keeps the bytes of one
            // that exists.
            files.files[name];
            handle->writing = true;
            handle->appending = true;
            handle->reading = update;
            break;
        default: delete handle; return nullptr;
    }
    // Counted only once the mode is accepted, so failed opens change neither counter.
    files.opens++;
    files.openHandles++;
    return handle;
}

int MemClose(void *fptr)
{
    if (!fptr)
        return EOF;
    delete static_cast<MemoryHandle *>(fptr);
    MemoryFiles::Get().openHandles--;
    return 0;
}

size_t MemRead(void *addr, size_t size, size_t count, void *fptr)
{
    auto *handle = static_cast<MemoryHandle *>(fptr);
    std::vector<std::uint8_t> *bytes = Bytes(handle);
    // A size of zero has to be turned away here, as the code below divides by it.
    if (!handle->reading || !bytes || size == 0 || count == 0)
        return 0;
    const size_t position = static_cast<size_t>(handle->position);
    const size_t available = position < bytes->size() ? bytes->size() - position : 0;
    size_t items = count;
    // Only whole items are read, and dividing avoids an overflow in count * size. With 10 bytes,
    // position 4, size 4 and count 2, 6 bytes are available, so one item is copied, the position
    // becomes 8 and atEnd is set. A read that ends exactly at the last byte leaves atEnd alone.
    if (items > available / size)
    {
        items = available / size;
        handle->atEnd = true;
    }
    if (items)
        std::memcpy(addr, bytes->data() + position, items * size);
    handle->position += static_cast<long>(items * size);
    return items;
}

size_t MemWrite(const void *addr, size_t size, size_t count, void *fptr)
{
    auto *handle = static_cast<MemoryHandle *>(fptr);
    std::vector<std::uint8_t> *bytes = Bytes(handle);
    if (!handle->writing || !bytes || size == 0 || count == 0)
        return 0;
    // Appending ignores earlier seeks: each write starts at the current end of the file.
    if (handle->appending)
        handle->position = static_cast<long>(bytes->size());
    size_t items = count;
    const long limit = MemoryFiles::Get().writeLimit;
    if (limit >= 0)
    {
        // Room is counted from the position, so the limit applies to the file's length and not to
        // the bytes of one call. With limit 10, position 6, size 2 and count 5, room is 4 and two
        // items are written.
        const size_t room = handle->position < limit ? static_cast<size_t>(limit - handle->position) : 0;
        if (items > room / size)
            items = room / size;
    }
    const size_t end = static_cast<size_t>(handle->position) + items * size;
    // resize fills with zeros, so writing at position 5 of a 3-byte file leaves bytes 3 and 4
    // zero.
    if (bytes->size() < end)
        bytes->resize(end);
    if (items)
        std::memcpy(bytes->data() + handle->position, addr, items * size);
    handle->position = static_cast<long>(end);
    return items;
}

RwChar *MemGets(RwChar *buffer, int maxLen, void *fptr)
{
    auto *handle = static_cast<MemoryHandle *>(fptr);
    std::vector<std::uint8_t> *bytes = Bytes(handle);
    if (!bytes || maxLen <= 0)
        return nullptr;
    int used = 0;
    // One place is kept for the terminator, and the newline is stored too. With maxLen 4,
    // "abcdef\n" comes back as "abc", "def" and "\n".
    while (used < maxLen - 1 && static_cast<size_t>(handle->position) < bytes->size())
    {
        const char c = static_cast<char>((*bytes)[static_cast<size_t>(handle->position++)]);
        buffer[used++] = c;
        if (c == '\n')
            break;
    }
    if (used == 0)
    {
        handle->atEnd = true;
        return nullptr;
    }
    buffer[used] = '\0';
    return buffer;
}

int MemPuts(const RwChar *buffer, void *fptr)
{
    const size_t length = std::strlen(buffer);
    // A write cut short by the limit returns EOF, though the bytes that fitted stay in the file.
    return MemWrite(buffer, 1, length, fptr) == length ? 0 : EOF;
}

int MemEof(void *fptr) { return static_cast<MemoryHandle *>(fptr)->atEnd ? 1 : 0; }

int MemSeek(void *fptr, long offset, int origin)
{
    auto *handle = static_cast<MemoryHandle *>(fptr);
    std::vector<std::uint8_t> *bytes = Bytes(handle);
    long base = 0;
    switch (origin)
    {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = handle->position; break;
        case SEEK_END: base = bytes ? static_cast<long>(bytes->size()) : 0; break;
        default: return -1;
    }
    // The upper bound is tested by subtraction, so the test itself does not overflow. In a 10-byte
    // file, SEEK_END with -12 fails and leaves the handle unchanged, while SEEK_END with 5 gives
    // position 15 without growing the file.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > 0x7FFFFFFFFFFFL - offset))
        return -1;
    handle->position = base + offset;
    handle->atEnd = false;
    return 0;
}

// Nothing is buffered: MemWrite has already put the bytes into the vector.
int MemFlush(void *) { return 0; }

long MemTell(void *fptr) { return static_cast<MemoryHandle *>(fptr)->position; }

} // namespace

MemoryFiles &MemoryFiles::Get()
{
    static MemoryFiles files;
    return files;
}

void MemoryFiles::Reset()
{
    files.clear();
    opens = 0;
    openHandles = 0;
    writeLimit = -1;
    refuseWrites = false;
}

void MemoryFiles::Install()
{
    // Since this empties the file map, a test has to Put its files after Install.
    Reset();
    RwFileFunctions *table = RwOsGetFileInterface();
    if (!table)
        return;
    table->rwfexist = MemExist;
    table->rwfopen = MemOpen;
    table->rwfclose = MemClose;
    table->rwfread = MemRead;
    table->rwfwrite = MemWrite;
    table->rwfgets = MemGets;
    table->rwfputs = MemPuts;
    table->rwfeof = MemEof;
    table->rwfseek = MemSeek;
    table->rwfflush = MemFlush;
    table->rwftell = MemTell;
}

} // namespace ostelin::test
