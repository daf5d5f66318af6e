// CCharFile: reading a character file's chunks, the record arrays and their
// look-ups, removal, the chunk writers and Destroy.
//
// Counts from the file size allocations only after they are checked against
// the chunk's payload (64-bit arithmetic): a negative count or one whose
// smallest records would not fit makes Read fail with no records kept.
#include "CharFile.h"
#include "CharFileStream.h"
#include "trace.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using namespace charfile;

// Reads a character file into three record arrays (clump registry, characters, sequences), looks
// records up, removes them and writes them back as chunks. Read drops the old records, lets
// ReadChunks fill the arrays and then, if asked, loads each character and sequence, removing those
// that fail. The chunks are searched forwards in a fixed order, version, registry, characters,
// sequences, so the writers have to be called in that order too. The arrays belong to this object,
// and each count must match its array because clean-up runs by the counts.
CCharFile::CCharFile()
    : m_AddIndex(0), m_TextureDirectory(), m_FileName(), m_pSequences(nullptr), m_nSequences(0),
      m_pCharacters(nullptr), m_nCharacters(0), m_pClumps(nullptr), m_nClumps(0), m_pLoadBuffer(nullptr),
      m_LoadBufferSize(0), m_LoadBufferUsed(0), m_nPendingTempBlocks(0), m_pTempBlocks()
{
}

// Destroy leaves the load buffer alone, so the request for size 0 follows it.
CCharFile::~CCharFile()
{
    Destroy();
    AllocateLoadBuffer(0);
}

void CCharFile::GetDirectory(char *buf, size_t size) const
{
    const char *back = strrchr(m_FileName, '\\');
    const char *fwd = strrchr(m_FileName, '/');
    // Whichever separator comes later wins, so "data\chars/a.chr" gives "data\chars/". The
    // separator is kept so that callers can append a name directly. Without a separator, or when
    // the directory does not fit the buffer, the result is empty.
    const char *last = back > fwd ? back : fwd;
    size_t length = last != nullptr ? (size_t)(last - m_FileName + 1) : 0;
    if (length >= size)
        length = 0;
    memcpy(buf, m_FileName, length);
    buf[length] = '\0';
}

// Where the stream's bytes end, as a stream position: a file's size (its handle
// left where it was), a memory block's length; the counter's limit otherwise.
static uint32_t StreamEnd(RwStream *stream)
{
    if (stream->type == rwSTREAMMEMORY)
        return stream->Type.memory.nSize;
    if (stream->type != rwSTREAMFILE && stream->type != rwSTREAMFILENAME)
        return UINT32_MAX;
    RwFileFunctions *io = RwOsGetFileInterface();
    void *file = stream->Type.file.fpFile;
    const long here = io->rwftell(file);
    if (here < 0 || io->rwfseek(file, 0, SEEK_END) != 0)
        return UINT32_MAX;
    const long size = io->rwftell(file);
    // Without going back, the next read would start at the end of the file.
    io->rwfseek(file, here, SEEK_SET);
    if (size < 0)
        return UINT32_MAX;
    // The bytes left in the file are added to the stream's own position, since that counter and
    // the handle's offset need not agree. With position 12, offset 12 and size 5000 the end is
    // 5000.
    const uint64_t end = (uint64_t)stream->position + (uint64_t)(size - here);
    return end > UINT32_MAX ? UINT32_MAX : (uint32_t)end;
}

// The chunk's end as a stream position, no further than the stream's own end: a
// chunk claiming more bytes than the file holds must not make room for counts
// the file cannot back.
static uint32_t ChunkEnd(const RwStream *stream, RwUInt32 length, uint32_t streamEnd)
{
    // Added in 64 bits, because a position of 100 and a length near the 32-bit limit would
    // otherwise wrap to a small end.
    uint64_t end = (uint64_t)stream->position + length;
    return end > streamEnd ? streamEnd : (uint32_t)end;
}

// Skips what a reader left of its chunk.
static void SkipToEnd(RwStream *stream, uint32_t end)
{
    // The next search expects a chunk header at the current position, so unread payload must not
    // remain in front of it.
    uint32_t left = Remaining(stream, end);
    if (left > 0)
        RwStreamSkip(stream, left);
}

static int VersionNumber(const char *text)
{
    // The half makes the cast round: "1.32" becomes about 132.5 and then 132, even if the product
    // falls slightly below 132. Text that strtod cannot parse gives 0, thus version 0.
    double value = strtod(text, nullptr) * 100.0 + 0.5;
    // Written as a negated comparison so that NaN lands here as well; casting NaN or a huge value
    // to int would be undefined.
    if (!(value < CHARFILE_VERSION + 1))
        return CHARFILE_VERSION + 1; // later, or not a number at all
    if (value < 0)
        return 0;
    return (int)value;
}

bool CCharFile::Read(const char *path, bool adjustHeight, bool loadCharacters, bool loadSequences,
                     const char *imagePath)
{
    // Refused before anything is freed, so the earlier records survive a bad path. A file that
    // fails to open comes later and leaves the object empty.
    if (path == nullptr || strlen(path) >= sizeof(m_FileName)) {
        Trace(0, TRACE_CHARFILE, "CCharFile::Read: path too long\n");
        return false;
    }
    FreeRecords(); // a second Read replaces what the first kept
    snprintf(m_FileName, sizeof(m_FileName), "%s", path);
    char dir[CHARFILE_PATH_SIZE];
    GetDirectory(dir, sizeof(dir));

    char images[CHARFILE_PATH_SIZE + 16];
    if (imagePath != nullptr)
        snprintf(images, sizeof(images), "%s", imagePath);
    else
        snprintf(images, sizeof(images), "%stextures\\", dir);
    RwImageSetPath(images);

    Trace(5, TRACE_CHARFILE, "Opening file %s\n", m_FileName);
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, m_FileName);
    if (stream == nullptr)
        return false;
    bool ok = ReadChunks(stream, dir);
    RwStreamClose(stream, nullptr);
    if (!ok) {
        // ReadChunks may have filled the registry or part of the characters before it failed.
        FreeRecords();
        return false;
    }
    Trace(5, TRACE_CHARFILE, "Closed stream\n");

    if (loadCharacters) {
        // The index advances only when the character is kept, because RemoveCharacter moves the
        // next one into slot i. The sequence loop below works the same way.
        for (int i = 0; i < m_nCharacters;) {
            m_pCharacters[i].Load(dir);
            if (m_pCharacters[i].m_nAtomics == 0) {
                Trace(-1, TRACE_CHARFILE, "Cannot read character: '%s'\n", m_pCharacters[i].m_Name);
                RemoveCharacter(i);
            } else {
                i++;
            }
        }
    }
    if (loadSequences) {
        for (int i = 0; i < m_nSequences;) {
            m_pSequences[i].Read(dir, adjustHeight);
            if (m_pSequences[i].m_pAnimation == nullptr) {
                Trace(-1, TRACE_CHARFILE, "Cannot read sequence: '%s' (file %s)\n", m_pSequences[i].m_Name,
                      m_pSequences[i].m_File);
                RemoveSequence(i);
            } else {
                i++;
            }
        }
    }
    return true;
}

bool CCharFile::ReadChunks(RwStream *stream, const char *dir)
{
    RwUInt32 length = 0, stamp = 0;
    // Taken once, before any chunk is read, and used to limit the end of each chunk.
    const uint32_t streamEnd = StreamEnd(stream);
    // A file without a version chunk counts as read, with no records.
    if (!RwStreamFindChunk(stream, CHARFILE_CHUNK_VERSION, &length, &stamp))
        return true;
    char text[CHARFILE_VERSION_BYTES + 1] = {};
    uint32_t end = ChunkEnd(stream, length, streamEnd);
    // A short version text leaves zeros behind it in the buffer, and a longer chunk is read only
    // up to the buffer's share; SkipToEnd passes over the rest.
    uint32_t take = length < CHARFILE_VERSION_BYTES ? length : CHARFILE_VERSION_BYTES;
    if (!ReadBytes(stream, end, text, take))
        return false;
    text[CHARFILE_VERSION_BYTES - 1] = '\0';
    SkipToEnd(stream, end);
    int version = VersionNumber(text);
    Trace(5, TRACE_CHARFILE, "Found version chunk: %d\n", version);
    if (version > CHARFILE_VERSION) {
        Trace(0, TRACE_CHARFILE, "CCharFile needs updating: chr file has later version\n");
        return false;
    }
    // RwStreamFindChunk skips other chunks while it searches. Looking for a registry in a file
    // older than 126 would therefore run past the characters and sequences, hence the version test
    // first.
    if (version >= 126 && RwStreamFindChunk(stream, CHARFILE_CHUNK_REGISTRY, &length, &stamp)) {
        Trace(5, TRACE_CHARFILE, "Found character clump data chunk\n");
        end = ChunkEnd(stream, length, streamEnd);
        if (!ReadRegistry(stream, version, end, dir))
            return false;
        SkipToEnd(stream, end);
    }
    if (RwStreamFindChunk(stream, CHARFILE_CHUNK_CHARACTERS, &length, &stamp)) {
        Trace(5, TRACE_CHARFILE, "Found character data chunk\n");
        end = ChunkEnd(stream, length, streamEnd);
        if (!ReadCharacters(stream, version, end))
            return false;
        SkipToEnd(stream, end);
    }
    if (RwStreamFindChunk(stream, CHARFILE_CHUNK_SEQUENCES, &length, &stamp)) {
        Trace(5, TRACE_CHARFILE, "Found sequence data chunk\n");
        end = ChunkEnd(stream, length, streamEnd);
        if (!ReloadSequences(stream, version, end))
            return false;
    }
    return true;
}

// A count of records of at least recordSize bytes that the chunk can hold.
static bool CountFits(RwStream *stream, uint32_t end, int32_t count, uint32_t recordSize, const char *what)
{
    // Callers have already read the count, so Remaining covers the records alone. With 1000 bytes
    // left and records of 100, a count of 10 passes and 11 is refused. The product is 64-bit and
    // cannot wrap.
    if (count >= 0 && (uint64_t)count * recordSize <= Remaining(stream, end))
        return true;
    Trace(0, TRACE_CHARFILE, "CCharFile::Read: %d %s do not fit their chunk\n", count, what);
    return false;
}

bool CCharFile::ReadRegistry(RwStream *stream, int version, uint32_t end, const char *dir)
{
    int32_t count;
    if (!ReadI32(stream, end, &count) || !CountFits(stream, end, count, ClumpRecordSize(version), "clumps"))
        return false;
    CClumpData *entries = new CClumpData[(size_t)count + 1];
    if (entries == nullptr)
        return false;
    int kept = 0;
    for (int i = 0; i < count; i++) {
        // Head entries are dropped by not advancing kept, so the next record is read into the same
        // slot. Of three records with a head in the middle, slots 0 and 1 remain and kept ends at
        // 2.
        CClumpData &entry = entries[kept];
        if (!entry.Read(stream, version, end)) {
            delete[] entries;
            return false;
        }
        if (IsHeadName(entry.m_Name))
            continue;
        snprintf(entry.m_Directory, sizeof(entry.m_Directory), "%s", dir);
        entry.m_pCharFile = this;
        kept++;
    }
    // The array passes to the object only now; on an earlier failure it is deleted here and the
    // registry is untouched.
    SetClumpRegistry(kept, entries);
    return true;
}

bool CCharFile::ReadCharacters(RwStream *stream, int version, uint32_t end)
{
    int32_t count;
    if (!ReadI32(stream, end, &count) || !CountFits(stream, end, count, CharacterRecordSize(version), "characters"))
        return false;
    m_pCharacters = new CCharacterData[(size_t)count + 1];
    if (m_pCharacters == nullptr)
        return false;
    // Set before the records are read, so that after a failure FreeRecords destroys the ones
    // already filled. The array must be empty on entry, which Read ensures.
    m_nCharacters = count;
    for (int i = 0; i < count; i++)
        if (!m_pCharacters[i].Read(this, stream, version, end))
            return false;
    return true;
}

// Unloads the present sequences first, so a failure leaves none. The new records are built in a
// local array and installed only when all of them have been read.
bool CCharFile::ReloadSequences(RwStream *stream, int version, uint32_t end)
{
    for (int i = 0; i < m_nSequences; i++)
        m_pSequences[i].Unload();
    delete[] m_pSequences;
    m_pSequences = nullptr;
    m_nSequences = 0;
    int32_t count;
    if (!ReadI32(stream, end, &count) || !CountFits(stream, end, count, SequenceRecordSize(version), "sequences"))
        return false;
    CSequenceData *records = new CSequenceData[(size_t)count + 1];
    if (records == nullptr)
        return false;
    for (int i = 0; i < count; i++) {
        if (!records[i].StreamRead(stream, version, end)) {
            // The loop includes record i, which may have got its spline before it failed. Deleting
            // the array follows, and no later Unload will see these records.
            for (int j = 0; j <= i; j++)
                RpSplineDestroy(records[j].m_pSpline);
            delete[] records;
            return false;
        }
        records[i].m_pCharFile = this;
    }
    m_pSequences = records;
    m_nSequences = count;
    return true;
}

// Pointers and counts are reset together, so calling this again, or Destroy after it, finds
// nothing to free.
void CCharFile::FreeRecords()
{
    for (int i = 0; i < m_nSequences; i++)
        m_pSequences[i].Unload();
    delete[] m_pSequences;
    m_pSequences = nullptr;
    m_nSequences = 0;
    for (int i = 0; i < m_nCharacters; i++)
        m_pCharacters[i].Destroy();
    delete[] m_pCharacters;
    m_pCharacters = nullptr;
    m_nCharacters = 0;
    for (int i = 0; i < m_nClumps; i++)
        m_pClumps[i].Destroy();
    delete[] m_pClumps;
    m_pClumps = nullptr;
    m_nClumps = 0;
}

void CCharFile::Destroy()
{
    Trace(0, TRACE_CHARFILE, "CCharFile::Destroy() entry\n");
    for (int i = 0; i < m_nSequences; i++)
        m_pSequences[i].Unload();
    delete[] m_pSequences;
    m_pSequences = nullptr;
    m_nSequences = 0;
    for (int i = 0; i < m_nCharacters; i++) {
        Trace(0, TRACE_CHARFILE, "Destroying character %s\n", m_pCharacters[i].m_Name);
        m_pCharacters[i].Destroy();
    }
    m_nCharacters = 0;
    delete[] m_pCharacters;
    m_pCharacters = nullptr;
    for (int i = 0; i < m_nClumps; i++)
        m_pClumps[i].Destroy();
    delete[] m_pClumps;
    m_pClumps = nullptr;
    m_nClumps = 0;
    Trace(0, TRACE_CHARFILE, "CCharFile::Destroy() exit\n");
}

CSequenceData *CCharFile::GetSequence(int i)
{
    return i >= 0 && i < m_nSequences ? &m_pSequences[i] : nullptr;
}

CCharacterData *CCharFile::GetCharacter(int i)
{
    // An empty file answers null without the assertion; with characters present, a bad index
    // asserts and still gives null.
    if (m_nCharacters == 0)
        return nullptr;
    TRACE_ASSERT(i >= 0 && i < m_nCharacters);
    return i >= 0 && i < m_nCharacters ? &m_pCharacters[i] : nullptr;
}

RpAtomic *CCharFile::GetCharacterAtomic(int i, int j)
{
    CCharacterData *character = GetCharacter(i);
    if (character == nullptr)
        return nullptr;
    TRACE_ASSERT(j >= 0 && j < character->m_nAtomics);
    return j >= 0 && j < character->m_nAtomics ? character->m_ppAtomics[j] : nullptr;
}

RtAnimAnimation *CCharFile::GetSequenceAnimation(int i)
{
    if (m_nSequences == 0)
        return nullptr;
    TRACE_ASSERT(i >= 0 && i < m_nSequences);
    if (i < 0 || i >= m_nSequences)
        return nullptr;
    // Loads the animation on first demand when Read was told not to load sequences. If loading
    // fails the result is null, and the next call tries again.
    if (m_pSequences[i].m_pAnimation == nullptr)
        m_pSequences[i].Read("", true);
    return m_pSequences[i].m_pAnimation;
}

int CCharFile::FindSequence(const char *name) const
{
    // The first letters are compared before the whole names: a player's
    // animation lists look up every sequence of the table at each match.
    const int first = tolower(static_cast<unsigned char>(name[0]));
    // With duplicate names the lowest index wins. The name must not be null, as its first letter
    // is read before the loop.
    for (int i = 0; i < m_nSequences; i++)
        if (tolower(static_cast<unsigned char>(m_pSequences[i].m_Name[0])) == first &&
            strcasecmp(m_pSequences[i].m_Name, name) == 0)
            return i;
    return -1;
}

int CCharFile::FindCharacter(const char *name) const
{
    for (int i = 0; i < m_nCharacters; i++)
        if (strcasecmp(m_pCharacters[i].m_Name, name) == 0)
            return i;
    return -1;
}

void CCharFile::RemoveCharacter(int i)
{
    if (i < 0 || i >= m_nCharacters)
        return;
    if (m_pCharacters[i].m_ppAtomics != nullptr)
        m_pCharacters[i].Destroy();
    // Later characters move down by one, so indices held elsewhere beyond i shift.
    for (int j = i; j + 1 < m_nCharacters; j++)
        m_pCharacters[j].MoveFrom(m_pCharacters[j + 1]);
    m_nCharacters--;
    // Moving an empty record into the vacated last slot clears whatever it still held.
    CCharacterData empty;
    m_pCharacters[m_nCharacters].MoveFrom(empty);
}

void CCharFile::RemoveSequence(int i)
{
    if (i < 0 || i >= m_nSequences)
        return;
    m_pSequences[i].Unload();
    // Plain copies leave the last slot with the same pointers as its neighbour. Lowering the count
    // keeps that slot out of later loops, so nothing is unloaded twice.
    for (int j = i; j + 1 < m_nSequences; j++)
        m_pSequences[j] = m_pSequences[j + 1];
    m_nSequences--;
}

// Takes ownership of entries, which must come from new[] and must not be the current array, since
// that is destroyed here.
void CCharFile::SetClumpRegistry(int count, CClumpData *entries)
{
    for (int i = 0; i < m_nClumps; i++)
        m_pClumps[i].Destroy();
    delete[] m_pClumps;
    m_pClumps = entries;
    m_nClumps = count;
}

// --- Writers ---

static bool WriteHeader(RwStream *stream, RwUInt32 type, uint64_t length)
{
    // Callers add up lengths in 64 bits; one that does not fit the header's 32-bit field is
    // refused instead of cut.
    if (length > UINT32_MAX)
        return false;
    return RwStreamWriteChunkHeader(stream, type, (RwUInt32)length) != nullptr;
}

bool CCharFile::WriteVersionChunk(RwStream *stream) const
{
    // The rest of the array is zero and is written too, so the chunk has a fixed size.
    // VersionNumber turns this text into 132.
    char text[CHARFILE_VERSION_BYTES] = "1.32";
    return WriteHeader(stream, CHARFILE_CHUNK_VERSION, sizeof(text)) &&
           RwStreamWrite(stream, text, sizeof(text)) != nullptr;
}

bool CCharFile::WriteClumpChunk(RwStream *stream)
{
    // The directories must be settled before the records holding them are written.
    SetClumpDirectories();
    if (!WriteHeader(stream, CHARFILE_CHUNK_REGISTRY, 4 + (uint64_t)CHARFILE_CLUMP_RECORD_SIZE * m_nClumps) ||
        !WriteI32(stream, m_nClumps))
        return false;
    for (int i = 0; i < m_nClumps; i++)
        if (!m_pClumps[i].Write(stream))
            return false;
    return true;
}

bool CCharFile::WriteCharacterChunk(RwStream *stream) const
{
    // The header comes before the records, so the length is worked out first and must equal what
    // Write emits: 4 bytes for the count, then a fixed part and one name field per clump name for
    // each character. A character with two clump names adds two name fields.
    uint64_t length = 4;
    for (int i = 0; i < m_nCharacters; i++)
        length += CHARFILE_CHARACTER_RECORD_SIZE + (uint64_t)CHARFILE_NAME_SIZE * m_pCharacters[i].m_nClumpNames;
    if (!WriteHeader(stream, CHARFILE_CHUNK_CHARACTERS, length) || !WriteI32(stream, m_nCharacters))
        return false;
    for (int i = 0; i < m_nCharacters; i++)
        if (!m_pCharacters[i].Write(stream))
            return false;
    return true;
}

bool CCharFile::WriteSequenceChunk(RwStream *stream) const
{
    // Sequence records have one size, so the length is a plain product plus the 4-byte count.
    // ReloadSequences checks the count against this payload.
    if (!WriteHeader(stream, CHARFILE_CHUNK_SEQUENCES, 4 + (uint64_t)CHARFILE_SEQUENCE_RECORD_SIZE * m_nSequences) ||
        !WriteI32(stream, m_nSequences))
        return false;
    for (int i = 0; i < m_nSequences; i++)
        if (!m_pSequences[i].StreamWrite(stream))
            return false;
    return true;
}
