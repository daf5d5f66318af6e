// The PAK writer: builds the directory tree in memory, numbers it depth-first,
// then writes the tables field by field (little-endian) and copies the data.
// Files of identical contents share one data range.
#include "PakWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// A name field must hold a closing zero, so a component has at most 31 characters. The other sizes
// are what PakWriteArchive really emits: header 4 + 6 x 4 = 28, directory entry 32 + 3 x 4 = 44,
// file entry 32 + 4 x 4 = 48. A field added there must be added here, or the data offset comes out
// wrong.
constexpr size_t NAME_SIZE = 32;
constexpr int64_t HEADER_SIZE = 28;
constexpr int64_t DIRECTORY_ENTRY_SIZE = 44;
constexpr int64_t FILE_ENTRY_SIZE = 48;

// Tree node owned by its parent's map. The maps keep names sorted, which fixes the table order
// whatever order the sources arrive in.
struct Directory {
    std::map<std::string, std::unique_ptr<Directory>> children;  // by upper-case name
    std::map<std::string, size_t> files;                         // upper-case name -> source index
    // Position in the directory table, set by Number.
    int32_t index = 0;
};

// One row of the file table; source indexes the caller's list, while next is the table row of the
// following file in the same directory, or -1 after the last.
struct FileRecord {
    std::string name;
    size_t source;
    int64_t length;
    int32_t next;
};

// One row of the directory table. The links are row numbers, with -1 for none: next is a sibling,
// child the first subdirectory, firstFile a row of the file table.
struct DirectoryRecord {
    std::string name;
    int32_t next = -1, child = -1, firstFile = -1;
};

// Returns false in every case, so callers can report and leave in one statement.
bool Fail(std::string *error, const std::string &message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

std::vector<std::string> SplitName(const std::string &name)
{
    // Starting with one empty part means a leading, trailing or doubled separator yields an empty
    // component, as "a//b" gives "A", "", "B", which AddFile then refuses.
    std::vector<std::string> parts(1);
    for (char c : name) {
        if (c == '\\' || c == '/') {
            parts.emplace_back();
            continue;
        }
        // Only a to z change; other bytes pass through whatever the locale.
        parts.back() += (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    return parts;
}

bool AddFile(Directory &root, const PakSource &source, size_t index, std::string *error)
{
    std::vector<std::string> parts = SplitName(source.name);
    Directory *directory = &root;
    for (size_t i = 0; i < parts.size(); i++) {
        const std::string &part = parts[i];
        if (part.empty() || part.size() >= NAME_SIZE || part.find('\0') != std::string::npos)
            return Fail(error, "name component \"" + part + "\" of \"" + source.name +
                                   "\" is empty or longer than 31 characters");
        // The last component is the file, those before it are directories. Names are compared
        // after upper-casing, so "a.txt" and "A.TXT" collide here.
        if (i + 1 == parts.size()) {
            if (!directory->files.emplace(part, index).second)
                return Fail(error, "two files are named \"" + source.name + "\"");
            return true;
        }
        std::unique_ptr<Directory> &child = directory->children[part];
        // The map lookup inserts a null pointer for a new name, filled in at once.
        if (child == nullptr)
            child = std::make_unique<Directory>();
        directory = child.get();
    }
    return true;
}

// Numbers directories depth-first (root 0) and lays out the file table.
void Number(Directory &directory, const std::string &name, std::vector<DirectoryRecord> &directories,
            std::vector<FileRecord> &files, const std::vector<int64_t> &lengths)
{
    // Records are reached by index, not by reference, because the recursive calls grow the vector
    // and may move its contents.
    directory.index = (int32_t)directories.size();
    directories.push_back({name, -1, -1, -1});
    if (!directory.files.empty())
        directories[(size_t)directory.index].firstFile = (int32_t)files.size();
    // A directory's files are all added before any subdirectory is visited, so they stay adjacent.
    // With A and B in the root and C in folder D, the rows are A (next 1), B (next -1), C (next
    // -1).
    for (const auto &[fileName, source] : directory.files) {
        int32_t next = (int32_t)files.size() + 1;
        files.push_back({fileName, source, lengths[source], next});
    }
    if (!directory.files.empty())
        files.back().next = -1;
    // Chains the children: the parent points at the first, each later one is linked from its
    // predecessor. Indexes of siblings need not be adjacent, since descendants come between.
    int32_t previous = -1;
    for (auto &[childName, child] : directory.children) {
        Number(*child, childName, directories, files, lengths);
        if (previous < 0)
            directories[(size_t)directory.index].child = child->index;
        else
            directories[(size_t)previous].next = child->index;
        previous = child->index;
    }
}

// The cast keeps the low 32 bits, so a link of -1 is written as four FF bytes.
void PutLE32(std::vector<unsigned char> &out, int64_t value)
{
    uint32_t v = (uint32_t)value;
    for (int i = 0; i < 4; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

void PutName(std::vector<unsigned char> &out, const std::string &name)
{
    for (size_t i = 0; i < NAME_SIZE; i++)
        out.push_back(i < name.size() ? (unsigned char)name[i] : 0);
}

// Copies exactly length bytes, because the offsets in the tables already count on that size. A
// file that has become shorter makes the read fall short and fails the copy.
bool CopyHostFile(FILE *out, const std::string &path, int64_t length, std::string *error)
{
    FILE *in = fopen(path.c_str(), "rb");
    if (in == nullptr)
        return Fail(error, "cannot read \"" + path + "\"");
    std::vector<unsigned char> buffer(1 << 16);
    int64_t left = length;
    bool ok = true;
    while (left > 0 && ok) {
        size_t chunk = (size_t)std::min<int64_t>(left, (int64_t)buffer.size());
        ok = fread(buffer.data(), 1, chunk, in) == chunk && fwrite(buffer.data(), 1, chunk, out) == chunk;
        left -= (int64_t)chunk;
    }
    fclose(in);
    return ok ? true : Fail(error, "cannot copy \"" + path + "\"");
}

// The bytes of a source, from memory or its host file.
bool ReadSource(const PakSource &source, std::vector<unsigned char> &bytes)
{
    if (source.hostPath.empty()) {
        bytes = source.data;
        return true;
    }
    FILE *in = fopen(source.hostPath.c_str(), "rb");
    if (in == nullptr)
        return false;
    bytes.clear();
    std::vector<unsigned char> buffer(1 << 16);
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), in)) > 0)
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + (long)got);
    // A read of 0 bytes ends the loop at end of file and on an error alike; only ferror tells them
    // apart.
    bool ok = !ferror(in);
    fclose(in);
    return ok;
}

// Unsigned arithmetic wraps at 64 bits, as the hash requires.
uint64_t Fnv1a(const std::vector<unsigned char> &bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// For each file of the table, the earlier file whose data it shares, or its
// own index when its contents appear for the first time. Equal hashes are
// confirmed byte for byte.
bool FindSharedData(const std::vector<PakSource> &files, const std::vector<FileRecord> &table,
                    std::vector<size_t> &owner, std::string *error)
{
    owner.resize(table.size());
    std::map<std::pair<int64_t, uint64_t>, std::vector<size_t>> seen;
    std::vector<unsigned char> bytes, other;
    for (size_t i = 0; i < table.size(); i++) {
        owner[i] = i;
        // Lengths were taken earlier, so a file whose size has changed since is refused here.
        if (!ReadSource(files[table[i].source], bytes) || (int64_t)bytes.size() != table[i].length)
            return Fail(error, "cannot read \"" + files[table[i].source].hostPath + "\"");
        std::vector<size_t> &candidates = seen[{table[i].length, Fnv1a(bytes)}];
        for (size_t candidate : candidates)
            if (ReadSource(files[table[candidate].source], other) && other == bytes) {
                owner[i] = candidate;
                break;
            }
        // Only first copies become candidates, so an owner always owns itself and precedes its
        // sharers.
        if (owner[i] == i)
            candidates.push_back(i);
    }
    return true;
}

} // namespace

bool PakWriteArchive(const std::string &archivePath, const std::vector<PakSource> &files, std::string *error)
{
    Directory root;
    std::vector<int64_t> lengths(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        if (!AddFile(root, files[i], i, error))
            return false;
        if (files[i].hostPath.empty()) {
            lengths[i] = (int64_t)files[i].data.size();
            continue;
        }
        std::error_code ec;
        lengths[i] = (int64_t)std::filesystem::file_size(files[i].hostPath, ec);
        if (ec)
            return Fail(error, "cannot read \"" + files[i].hostPath + "\"");
    }

    std::vector<DirectoryRecord> directories;
    std::vector<FileRecord> table;
    Number(root, "", directories, table, lengths);

    // Tables come first, so their sizes fix where data starts: two files in the root give 28 + 44
    // + 2 x 48 = 168.
    int64_t dataOffset = HEADER_SIZE + (int64_t)directories.size() * DIRECTORY_ENTRY_SIZE +
                         (int64_t)table.size() * FILE_ENTRY_SIZE;
    std::vector<unsigned char> head;
    head.insert(head.end(), {'P', 'K', '0', '2'});
    PutLE32(head, (int64_t)directories.size());
    PutLE32(head, 0);
    PutLE32(head, (int64_t)table.size());
    PutLE32(head, 0);
    PutLE32(head, 0);
    PutLE32(head, dataOffset);
    for (const DirectoryRecord &d : directories) {
        PutName(head, d.name);
        PutLE32(head, d.next);
        PutLE32(head, d.child);
        PutLE32(head, d.firstFile);
    }
    // Identical contents are stored once: later entries point at the first copy.
    std::vector<size_t> owner;
    if (!FindSharedData(files, table, owner, error))
        return false;
    // Offsets count from the start of the data area, not of the archive. Lengths 10, 10 (same
    // contents) and 5 give offsets 0, 0 and 10.
    std::vector<int64_t> offsets(table.size());
    int64_t offset = 0;
    for (size_t i = 0; i < table.size(); i++) {
        const FileRecord &f = table[i];
        if (owner[i] == i) {
            // Checks the absolute end, tables included, before the sum is stored in a 32-bit word.
            if (dataOffset + offset + f.length > INT32_MAX)
                return Fail(error, "the archive would pass 2 GB");
            offsets[i] = offset;
            offset += f.length;
        } else {
            // The owner is an earlier row, so its offset is already set.
            offsets[i] = offsets[owner[i]];
        }
        PutName(head, f.name);
        PutLE32(head, f.next);
        PutLE32(head, offsets[i]);
        PutLE32(head, f.length);
        PutLE32(head, 0);
    }

    // Opening truncates an existing archive; the failures above return before touching it.
    FILE *out = fopen(archivePath.c_str(), "wb");
    if (out == nullptr)
        return Fail(error, "cannot create \"" + archivePath + "\"");
    bool ok = fwrite(head.data(), 1, head.size(), out) == head.size();
    if (!ok)
        Fail(error, "cannot write \"" + archivePath + "\"");
    // Must visit owners in the same order as the offset loop, with no padding, so each lands at
    // its recorded offset.
    for (size_t i = 0; ok && i < table.size(); i++) {
        if (owner[i] != i)
            continue;
        const PakSource &source = files[table[i].source];
        if (!source.hostPath.empty())
            ok = CopyHostFile(out, source.hostPath, table[i].length, error);
        else if (!source.data.empty())
            ok = fwrite(source.data.data(), 1, source.data.size(), out) == source.data.size() ||
                 Fail(error, "cannot write \"" + archivePath + "\"");
    }
    // Buffered bytes may reach the disk only on closing, so a failure here counts as a failed
    // write. Testing ok keeps an earlier message.
    if (fclose(out) != 0 && ok)
        ok = Fail(error, "cannot write \"" + archivePath + "\"");
    if (!ok)
        std::remove(archivePath.c_str());
    return ok;
}

bool PakPackFolder(const std::string &folder, const std::string &archivePath, std::string *error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Fail(error, "\"" + folder + "\" is not a folder");
    std::vector<PakSource> files;
    // The error_code overloads report through ec instead of throwing; a failed step ends the loop
    // and is caught below.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        PakSource source;
        // The generic form separates with "/", which SplitName accepts.
        source.name = fs::relative(it->path(), folder, ec).generic_string();
        source.hostPath = it->path().string();
        files.push_back(std::move(source));
    }
    if (ec)
        return Fail(error, "cannot list \"" + folder + "\"");
    // Table order comes from the maps; sorting makes the order in which sources are checked
    // independent of the folder listing.
    std::sort(files.begin(), files.end(), [](const PakSource &a, const PakSource &b) { return a.name < b.name; });
    return PakWriteArchive(archivePath, files, error);
}
