// Fuzz target for the PAK reader and the INF reader on top of it: any bytes
// are opened as the main archive; when they are accepted, every directory and
// file named in the tables is looked up, opened, read with seeks in between,
// and the files are also tokenized as INF text.
#include "PakFile.h"
#include "Script.h"
#include "trace.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Quiet(const char *) {}

const CScriptKeyword g_Keywords[] = {{1, "NAME"}, {2, "SPEED"}, {-1, nullptr}};

void ReadBack(const char *path)
{
    int handle = gc_DataPak.OpenFile(path);
    if (handle == -1)
        return;
    unsigned char buffer[97];
    int total = 0;
    for (int got; total < (1 << 16) && (got = gc_DataPak.ReadFile(buffer, sizeof(buffer), handle)) > 0;)
        total += got;
    gc_DataPak.SeekFile(handle, -3, 2);
    gc_DataPak.ReadFile(buffer, 8, handle);
    gc_DataPak.SeekFile(handle, -100, 1);
    gc_DataPak.SeekFile(handle, 1000, 0);
    gc_DataPak.ReadFile(buffer, 8, handle);
    gc_DataPak.IsEndOfFile(handle);
    gc_DataPak.TellFile(handle);
    gc_DataPak.CloseFile(handle);

    CScriptReader reader;
    if (!reader.Open(path))
        return;
    for (int guard = 0; guard <= reader.GetSize() + 1; guard++) {
        int id = reader.ReadKeyword(g_Keywords);
        if (id == SCRIPT_KEYWORD_END)
            break;
        if (id == 2)
            reader.ReadNumber();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    if (size == 0) {
        gc_DataPak.OpenArchiveFile(nullptr, "empty");
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    FILE *file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!gc_DataPak.OpenArchiveFile(file, "fuzz")) {
        gc_DataPak.OpenFile("A\\B.INF");
        return 0;
    }
    const int directories = gc_DataPak.GetDirectoryCount() < 32 ? gc_DataPak.GetDirectoryCount() : 32;
    for (int d = 0; d < directories; d++) {
        const CPakDirectoryEntry *directory = gc_DataPak.GetDirectory(d);
        std::string prefix = d == 0 ? "" : std::string(directory->m_Name) + "\\";
        int steps = 0;
        for (int f = directory->m_FirstFile; f >= 0 && steps < 32; steps++) {
            const CPakFileEntry *entry = gc_DataPak.GetFile(f);
            ReadBack((prefix + entry->m_Name).c_str());
            gc_DataPak.GetFileSize((prefix + entry->m_Name).c_str());
            f = entry->m_Next;
        }
    }
    gc_DataPak.CloseArchive();
    return 0;
}
