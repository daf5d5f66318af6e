// PAK archives: every data file of the game is read from one.
//
// An archive ("PK02") is a 28-byte header, a table of 44-byte directory entries
// (entry 0 is the root), a table of 48-byte file entries and a data area; all
// integers are 32-bit little-endian and every file's offset counts from the
// data offset. CPakFile keeps the archive open, holds both tables and offers up
// to eight open files at once through handles 1 to 8 with stdio-like reads.
// Lookups ignore letter case and take "\" and "/" alike. The main archive asks
// its patch archive first and hands out the patch's handles + 128.
//
// Tables from the file are checked when the archive opens: counts and indices
// against the tables and the archive size, every file's bytes inside the
// archive, no cycle in any chain; an archive that fails is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

constexpr int PAK_NAME_SIZE = 32;            // names hold at most 31 characters
constexpr int PAK_HEADER_SIZE = 28;
constexpr int PAK_DIRECTORY_ENTRY_SIZE = 44;
constexpr int PAK_FILE_ENTRY_SIZE = 48;
constexpr int PAK_HANDLE_COUNT = 8;          // handles 1 to 8
constexpr int PAK_PATCH_HANDLE_BASE = 128;   // patch handles as the main archive hands them out
constexpr int PAK_TICK_BYTES = 20480;        // loading-screen step, in bytes read

// One directory of the tree; indices are -1 for none.
struct CPakDirectoryEntry {
    char m_Name[PAK_NAME_SIZE];  // upper case, zero-terminated
    int32_t m_NextSibling;
    int32_t m_FirstChild;
    int32_t m_FirstFile;
};

// One file; its bytes lie at data offset + m_Offset.
struct CPakFileEntry {
    char m_Name[PAK_NAME_SIZE];  // with extension, upper case, zero-terminated
    int32_t m_Next;              // next file of the same directory, -1 for none
    int32_t m_Offset;            // from the data offset
    int32_t m_Length;            // bytes; a file of length 0 cannot be opened
    int32_t m_Extra;             // kept with an open file, not interpreted
};

// Which archive an object reads, for its trace lines and the loading screen.
enum PakKind { PAK_MAIN, PAK_PATCH, PAK_AUDIO };

class CPakFile {
public:
    // patch: the archive asked first (main archive only), or null.
    explicit CPakFile(PakKind kind = PAK_AUDIO, CPakFile *patch = nullptr);
    virtual ~CPakFile();
    CPakFile(const CPakFile &) = delete;
    CPakFile &operator=(const CPakFile &) = delete;

    // Archive: OpenArchive opens a file ("\" allowed in the name) and reads its
    // tables; false when it is missing, not a PK02 archive or inconsistent.
    // OpenArchiveFile does the same on an open C file, which it then owns.
    // CloseArchive closes the file; the tables stay.
    bool OpenArchive(const char *fileName);
    bool OpenArchiveFile(FILE *file, const char *name);
    void CloseArchive();
    bool IsArchiveOpen() const { return m_Archive != nullptr; }

    // Files: OpenFile -> handle or -1 (mode ignored); CloseFile -> false;
    // ReadFile -> bytes read (0 at the end or for a bad handle); SeekFile
    // (origin 0 start, 1 current, 2 end) -> 0, or -1 for a bad handle or a
    // position before the start; TellFile -> position or -1; GetFileLength ->
    // length or 0; IsEndOfFile -> true for a bad handle or at the end.
    int OpenFile(const char *path, const char *mode = "rb");
    bool CloseFile(int handle);
    int ReadFile(void *buffer, size_t count, int handle);
    int SeekFile(int handle, long offset, int origin);
    int TellFile(int handle);
    int GetFileLength(int handle);
    bool IsEndOfFile(int handle);
    // Length of a named file without opening it (the patch's answer wins when
    // not 0); 0 when absent.
    int GetFileSize(const char *path);

    // Lookup steps: ResetDirectory goes to the root; FindDirectory looks among
    // the current directory's children and moves into the one found; FindFile
    // looks among its files, skipping entries of length 0. Null when absent.
    void ResetDirectory();
    const CPakDirectoryEntry *FindDirectory(const char *name);
    const CPakFileEntry *FindFile(const char *name);

    int GetDirectoryCount() const { return m_DirectoryCount; }
    int GetFileCount() const { return m_FileCount; }
    const CPakDirectoryEntry *GetDirectory(int index) const;
    const CPakFileEntry *GetFile(int index) const;

private:
    struct CSlot {
        unsigned char m_InUse;
        int32_t m_Offset;    // from the data offset
        int32_t m_Length;
        int32_t m_Position;
        int32_t m_Extra;
    };

    const CPakFileEntry *LookUp(const char *path);
    CSlot *GetSlot(int handle);
    size_t ReadAt(void *buffer, size_t count, int64_t offset);
    bool ReadTables(const char *name, int64_t archiveSize);
    bool CheckTables(const char *name, int64_t archiveSize);
    void ReportProgress(int bytes);
    void Reset();

    PakKind m_Kind;
    CPakFile *m_Patch;
    FILE *m_Archive;
    int32_t m_DirectoryCount;
    int32_t m_FileCount;
    int32_t m_CurrentDirectory;  // index, -1 when there is no tree
    std::unique_ptr<CPakDirectoryEntry[]> m_Directories;
    std::unique_ptr<CPakFileEntry[]> m_Files;
    // Each file's next link and name hash, side by side: lookups walk these and compare names
    // only where the hashes agree.
    struct CFileLink {
        int32_t m_Next;
        uint32_t m_NameHash;
    };
    std::unique_ptr<CFileLink[]> m_FileLinks;
    int64_t m_DataOffset;
    CSlot m_Slots[PAK_HANDLE_COUNT + 1];  // slot 0 is never used
    int m_ArchiveDescriptor;              // the archive's descriptor for positioned reads, -1 for none
    int64_t m_FilePosition;               // where stdio reads of a descriptor-less archive stand, -1 unknown
};

// True for handles 1 to 8.
bool IsValidPakHandle(int handle);

// Loading progress: every read reports its bytes; reads of the main and the
// patch archive also call the tick once more than 20,480 bytes have come in
// since the last one. The application registers both (null for none).
typedef void (*PakLoadedBytesFunc)(int bytes);
typedef void (*PakLoadTickFunc)();
void SetPakLoadProgress(PakLoadedBytesFunc loadedBytes, PakLoadTickFunc tick);

extern CPakFile gc_DataPak;   // "DATAPC.PAK"
extern CPakFile gc_PatchPak;  // "PATCH.PAK"
