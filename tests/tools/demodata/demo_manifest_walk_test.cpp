// The built archives against the builder's manifest: every file in DATAPC.PAK
// and in the sound archives beside it has exactly one owning row, and every
// row's file is there. Names compare as the game looks them up: any case,
// "/" and "\" alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DemoManifest.h"
#include "PakFile.h"
#include "SoundDemo.h"

namespace {

namespace fs = std::filesystem;

std::string Key(std::string name)
{
    for (char &c : name)
        c = c == '/' ? '\\' : (char)std::toupper((unsigned char)c);
    return name;
}

// Every file of the archive by its path from the root, in key form.
void Walk(const CPakFile &pak, int directory, const std::string &prefix, std::vector<std::string> &out)
{
    for (int d = directory; d >= 0;) {
        const CPakDirectoryEntry *entry = pak.GetDirectory(d);
        if (entry == nullptr)
            return;
        // The root has no name of its own.
        const std::string path = d == 0 ? "" : prefix + entry->m_Name + "\\";
        for (int f = entry->m_FirstFile; f >= 0;) {
            const CPakFileEntry *file = pak.GetFile(f);
            if (file == nullptr)
                break;
            out.push_back(Key(path + file->m_Name));
            f = file->m_Next;
        }
        Walk(pak, entry->m_FirstChild, path, out);
        d = d == 0 ? -1 : entry->m_NextSibling;
    }
}

std::vector<std::string> ArchiveFiles(const std::string &path)
{
    CPakFile pak(PAK_AUDIO);
    std::vector<std::string> names;
    if (pak.OpenArchive(path.c_str()))
        Walk(pak, 0, "", names);
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, int> RowOwners()
{
    std::map<std::string, int> owners;
    for (const CDemoEntry &row : DemoManifest())
        owners[Key(row.m_Name)]++;
    return owners;
}

TEST(DemoManifestWalk, EveryFileOfTheMainArchiveHasExactlyOneOwningRow)
{
    const std::map<std::string, int> owners = RowOwners();
    for (const auto &[name, count] : owners)
        EXPECT_EQ(count, 1) << name << " is made by more than one row";
    const std::vector<std::string> files = ArchiveFiles(OSTELIN_TEST_DATAPAK);
    ASSERT_FALSE(files.empty());
    const std::set<std::string> packed(files.begin(), files.end());
    EXPECT_EQ(packed.size(), files.size()) << "a file stored twice";
    for (const std::string &file : files)
        EXPECT_TRUE(owners.count(file)) << file << " has no row";
    for (const auto &[name, count] : owners)
        EXPECT_TRUE(packed.count(name)) << name << " is not in the archive";
    // And the game's own lookup finds each row's file (one folder of the
    // archive per name, whatever case the rows spell it in).
    CPakFile pak(PAK_MAIN);
    ASSERT_TRUE(pak.OpenArchive(OSTELIN_TEST_DATAPAK));
    for (const CDemoEntry &row : DemoManifest()) {
        const int handle = pak.OpenFile(row.m_Name.c_str());
        EXPECT_GE(handle, 0) << row.m_Name;
        pak.CloseFile(handle);
    }
}

// The game opens the sound archives from its folder: each is a row, and holds
// exactly the files its row writes.
TEST(DemoManifestWalk, TheSoundArchivesBesideTheMainArchiveHoldTheirRowsFiles)
{
    const std::map<std::string, int> owners = RowOwners();
    const fs::path folder = fs::path(OSTELIN_TEST_DATAPAK).parent_path() / "AVPC";
    std::map<std::string, std::set<std::string>> made;
    for (const CDemoSoundArchive &archive : DemoSoundArchives())
        for (const auto &[name, bytes] : archive.m_Files)
            made[Key(archive.m_Name)].insert(Key(name));
    int archives = 0;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = Key("AVPC\\" + entry.path().filename().string());
        EXPECT_EQ(owners.count(name), 1u) << name << " has no row";
        if (name.size() < 4 || name.substr(name.size() - 4) != ".PAK")
            continue;
        archives++;
        const std::vector<std::string> files = ArchiveFiles(entry.path().string());
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), made[name]) << name;
        EXPECT_EQ(files.size(), made[name].size()) << name;
    }
    EXPECT_EQ(archives, (int)made.size());
    EXPECT_EQ(archives, 3 + kDemoLanguages);
}

} // namespace
