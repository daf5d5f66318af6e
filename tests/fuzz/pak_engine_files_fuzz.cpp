// Fuzz target: any bytes opened by name as the main archive (written to a
// file, so CPakFile::OpenArchive and its positioned reads run), then read the
// way the engine reads it: through the engine's file functions on the
// archive. For every file in the tables it checks existence, opens it, reads
// items of several sizes, seeks, tells, tests the end, reads lines, and reads
// it again as an engine stream. A read that gives more items than asked for,
// a line longer than its buffer, a position before the start, or a handle
// left open is a finding.
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "trace.h"

#include "quiet_engine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

void Quiet(const char *) {}

// The archive's file, made once per process and removed at its end.
struct ArchiveFile {
    std::string path;
    ArchiveFile()
    {
        char pattern[] = "/tmp/ostelin-pak-fuzz-XXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor < 0)
            std::abort();
        close(descriptor);
        path = pattern;
    }
    ~ArchiveFile() { unlink(path.c_str()); }
    void Write(const uint8_t *data, size_t size) const
    {
        FILE *file = fopen(path.c_str(), "wb");
        if (file == nullptr || (size != 0 && fwrite(data, 1, size, file) != size))
            std::abort();
        fclose(file);
    }
};

bool StartEngine()
{
    SetTraceDebugOutput(Quiet);
    return ostelin::test::StartQuietEngine() && PakInstallEngineFileFunctions();
}

void ReadItems(void *file)
{
    unsigned char buffer[256];
    for (size_t itemSize : {1u, 3u, 64u, 7u}) {
        size_t count = sizeof(buffer) / itemSize;
        if (RwFread(buffer, itemSize, count, file) > count)
            std::abort();
    }
    RwFseek(file, -5, SEEK_CUR);
    RwFseek(file, 3, SEEK_END);
    RwFseek(file, -1, SEEK_SET);
    if (RwFtell(file) < 0)
        std::abort();
    RwFeof(file);
}

void ReadLines(void *file)
{
    RwFseek(file, 0, SEEK_SET);
    char line[17];
    for (int i = 0; i < 64; i++) {
        std::memset(line, 'X', sizeof(line));
        if (RwFgets(line, 16, file) == nullptr)
            break;
        if (std::memchr(line, '\0', 16) == nullptr || line[16] != 'X')
            std::abort();
    }
}

void ReadAsStream(const std::string &name)
{
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name.c_str());
    if (stream == nullptr)
        return;
    RwUInt32 length = 0;
    unsigned char buffer[64];
    if (RwStreamFindChunk(stream, rwID_STRUCT, &length, nullptr))
        RwStreamRead(stream, buffer, length < sizeof(buffer) ? length : sizeof(buffer));
    RwStreamClose(stream, nullptr);
}

void ReadFile(const std::string &name)
{
    RwFexist(name.c_str());
    void *file = RwFopen(name.c_str(), "rb");
    if (file == nullptr)
        return;
    ReadItems(file);
    ReadLines(file);
    RwFclose(file);
    ReadAsStream(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const ArchiveFile archive;
    static const bool started = StartEngine();
    if (!started || size > (1u << 20))
        return 0;
    archive.Write(data, size);
    if (!gc_DataPak.OpenArchive(archive.path.c_str())) {
        RwFopen("A\\B.INF", "rb");
        return 0;
    }
    const int directories = gc_DataPak.GetDirectoryCount() < 32 ? gc_DataPak.GetDirectoryCount() : 32;
    for (int d = 0; d < directories; d++) {
        const CPakDirectoryEntry *directory = gc_DataPak.GetDirectory(d);
        std::string prefix = d == 0 ? "" : std::string(directory->m_Name) + "\\";
        int steps = 0;
        for (int f = directory->m_FirstFile; f >= 0 && steps < 32; steps++) {
            const CPakFileEntry *entry = gc_DataPak.GetFile(f);
            ReadFile(prefix + entry->m_Name);
            f = entry->m_Next;
        }
    }
    for (int handle = 1; handle <= PAK_HANDLE_COUNT; handle++)
        if (gc_DataPak.GetFileLength(handle) != 0)
            std::abort();
    gc_DataPak.CloseArchive();
    ostelin::test::ClearEngineError();
    return 0;
}
