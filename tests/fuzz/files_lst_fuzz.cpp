// Fuzz target: any bytes as "chars\files.lst", updated for a character file
// with two numbered records and a new one. Every file given out must lie in
// the store (directories 0-99 of at most 15 files, numbers 1-999) and be given
// once; the list written must read back to the same entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CharFile.h"
#include "memory_files.h"
#include "quiet_engine.h"
#include "trace.h"

namespace
{

using ostelin::test::MemoryFiles;

constexpr size_t kMaxInput = 1u << 16;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<uint8_t> ListBytes()
{
    auto &files = MemoryFiles::Get().files;
    auto it = files.find("chars\\files.lst");
    return it == files.end() ? std::vector<uint8_t>() : it->second;
}

// The directory and number of a record's file name.
void Parse(const char *file, int *directory, int *number)
{
    Check(sscanf(file, "ANIM%d%*[\\/]M%d.ANM", directory, number) == 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        gc_TraceSettings.m_Verbosity = -2;
        return ostelin::test::StartQuietEngine();
    }();
    if (!started || size > kMaxInput)
        return 0;
    MemoryFiles &files = MemoryFiles::Get();
    static const bool installed = (files.Install(), true);
    (void)installed;
    files.files.clear();
    files.Put("chars\\files.lst", std::vector<uint8_t>(data, data + size));
    files.Put("Mine.chr", {});

    CCharFile file;
    Check(file.Read("Mine.chr", false, false, false, nullptr));
    CSequenceData records[3];
    strcpy(records[0].m_Name, "walk");
    strcpy(records[0].m_File, "ANIM0\\M001.ANM");
    strcpy(records[1].m_Name, "run");
    strcpy(records[1].m_File, "ANIM7\\M123.ANM");
    strcpy(records[2].m_Name, "282 - turn");
    bool ok = file.UpdateFilesList(records, 2, 2);
    std::set<int> numbers;
    for (int i = 0; i < 3; i++) {
        if (records[i].m_File[0] == '\0') {
            Check(!ok);
            continue;
        }
        int directory, number;
        Parse(records[i].m_File, &directory, &number);
        Check(directory >= 0 && directory < 100 && number >= 1 && number <= 999);
        Check(numbers.insert(number).second || !ok);
    }
    // The list written reads back to itself when the same file updates it again with the
    // names it now has (its own lines are read past and taken again from the records).
    std::vector<uint8_t> written = ListBytes();
    file.UpdateFilesList(records, 3, -1);
    Check(ListBytes() == written);
    Check(files.openHandles == 0);
    ostelin::test::ClearEngineError();
    return 0;
}
