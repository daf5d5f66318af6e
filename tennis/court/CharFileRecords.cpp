// The records of a character file read and written field by field: registry
// entries, characters and sequences with their shot data and ball windows.
// Each reader reads exactly the fields its version stores and fills the rest
// as older files imply; each writer writes the current layout.
#include "CharFile.h"
#include "CharFileStream.h"
#include "trace.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace charfile {

// Stream bytes of one shot block, in step with ReadShot: the contact time and five parameters take
// 24, the contact offset adds 12 from 108, and the three racket angles add 12 from 129. At 132
// that is 24 + 12 + 12 = 48.
uint32_t ShotRecordSize(int version)
{
    uint32_t size = 24;
    if (version >= 108)
        size += 12;
    // Only version 128 has this single float, which ReadShot reads and drops. The block is
    // therefore 40 bytes at 128 and 48 from 129, so the test must stay an equality.
    if (version == 128)
        size += 4;
    if (version >= 129)
        size += 12;
    return size;
}

// The flag and two times take 12 bytes. From 123 a full velocity vector adds 12 more; before that
// only its y component is stored, adding 4.
static uint32_t BallWindowSize(int version) { return version >= 123 ? 24 : 16; }

// Must change together with StreamRead, field for field. At 132 the sum is 616, the same as
// CHARFILE_SEQUENCE_RECORD_SIZE. For versions 112 to 114 it is a minimum, because a spline chunk
// of varying length may sit inside the record.
uint32_t SequenceRecordSize(int version)
{
    uint32_t size = CHARFILE_NAME_SIZE + 4 + 4 + 4 + 12; // name, duration, type, moves, direction
    size += version >= 114 ? CHARFILE_PATH_SIZE : 0;
    size += version >= 119 ? CHARFILE_NAME_SIZE : 0;
    size += version >= 110 ? 8 : 0;
    // Before 117 a record carries three shot blocks in a row. StreamRead keeps the first, but all
    // three take up space.
    size += ShotRecordSize(version) * (version < 117 ? 3 : 1);
    size += version >= 116 ? 4 : 0;
    size += version >= 109 ? 4 : 0;
    size += version >= 106 ? 4 : 0;
    size += version >= 107 ? 4 : 0;
    // Event marks: four floats from 127, two from 124, one from 117 and none before, as
    // ReadEventMarks reads them.
    if (version >= 127)
        size += 16;
    else
        size += (version >= 117 ? 4 : 0) + (version >= 124 ? 4 : 0);
    size += version >= 111 ? 4 + CHARFILE_BALL_WINDOWS * BallWindowSize(version) : 0;
    size += version >= 112 ? 4 : 0;
    size += version >= 130 ? 4 : 0;
    size += version >= 131 ? 4 : 0;
    return size;
}

// Two 80-byte names and a 256-byte path make 416. From 132 a 2-byte count and 24 slots of 4 bytes
// add 98, giving 514.
uint32_t ClumpRecordSize(int version) { return version >= 132 ? 514 : 416; }

// The fixed part only: from 126 on, 80 bytes per clump name come on top. At 132 it is 80 + 4 + 4 +
// 80 = 168.
uint32_t CharacterRecordSize(int version)
{
    uint32_t size = CHARFILE_NAME_SIZE;
    size += version >= 125 ? 4 : 0;
    // Before 126 the record held the source path and file name of its first model instead of a
    // list of clump names.
    if (version < 126)
        size += (version >= 114 ? CHARFILE_PATH_SIZE : 0) + (version >= 118 ? CHARFILE_NAME_SIZE : 0);
    size += version >= 120 ? 4 + CHARFILE_NAME_SIZE : 0;
    return size;
}

// A prefix test that ignores case, so "head" and "Head2" both match.
bool IsHeadName(const char *text) { return strncasecmp(text, "Head", 4) == 0; }

// Joins three strings, or fails with an empty buffer so that a cut path is never used. The
// terminator counts: 80 characters do not fit a size of 80.
bool JoinPath(char *buf, size_t size, const char *a, const char *b, const char *c)
{
    int written = snprintf(buf, size, "%s%s%s", a, b, c);
    if (written < 0 || (size_t)written >= size) {
        buf[0] = '\0';
        return false;
    }
    return true;
}

// Overwrites the last three characters in place, so the text must already end in a three-letter
// extension and ext must have at least three characters: "serve.anm" with "spl" becomes
// "serve.spl". The length stays the same, so no buffer size is needed.
bool ReplaceExtension(char *text, const char *ext)
{
    size_t length = strlen(text);
    if (length < 3)
        return false;
    memcpy(text + length - 3, ext, 3);
    return true;
}

} // namespace charfile

using namespace charfile;

// --- Registry entries ---

CClumpData::CClumpData()
    : m_Name(), m_File(), m_SourcePath(), m_nTextureSlots(0), m_TextureSlots(), m_pClump(nullptr), m_nRefs(0),
      m_Directory(), m_pCharFile(nullptr)
{
}

// Leaves a loaded model alone; giving it up is the work of Release and Destroy.
CClumpData::~CClumpData() = default;

bool CClumpData::Read(RwStream *stream, int version, uint32_t end)
{
    if (!ReadText(stream, end, m_Name, CHARFILE_NAME_SIZE) || !ReadText(stream, end, m_File, CHARFILE_NAME_SIZE) ||
        !ReadText(stream, end, m_SourcePath, CHARFILE_PATH_SIZE))
        return false;
    // Cleared before the version test so that an entry from an older file has no slots, even when
    // the record is reused.
    m_nTextureSlots = 0;
    memset(m_TextureSlots, 0, sizeof(m_TextureSlots));
    if (version < 132)
        return true;
    if (!ReadI16(stream, end, &m_nTextureSlots))
        return false;
    for (int32_t &slot : m_TextureSlots)
        if (!ReadI32(stream, end, &slot))
            return false;
    // All 24 slots are stored whatever the count says, so a wrong count cannot shift the stream
    // position and can be corrected instead of refused: 30 becomes 24, -1 becomes 0.
    if (m_nTextureSlots < 0 || m_nTextureSlots > CHARFILE_TEXTURE_SLOTS) {
        Trace(0, TRACE_CHARFILE, "Clump '%s' has %d texture slots: kept %d\n", m_Name, m_nTextureSlots,
              m_nTextureSlots < 0 ? 0 : CHARFILE_TEXTURE_SLOTS);
        m_nTextureSlots = m_nTextureSlots < 0 ? 0 : CHARFILE_TEXTURE_SLOTS;
    }
    return true;
}

bool CClumpData::Write(RwStream *stream) const
{
    if (!WriteText(stream, m_Name, CHARFILE_NAME_SIZE) || !WriteText(stream, m_File, CHARFILE_NAME_SIZE) ||
        !WriteText(stream, m_SourcePath, CHARFILE_PATH_SIZE) || !WriteI16(stream, m_nTextureSlots))
        return false;
    for (int32_t slot : m_TextureSlots)
        if (!WriteI32(stream, slot))
            return false;
    return true;
}

// --- Characters ---

CCharacterData::CCharacterData()
    : m_nClumpNames(0), m_Name(), m_ppClumpNames(nullptr), m_ReservedValue(0), m_Reserved(), m_pCharFile(nullptr),
      m_pClump(nullptr), m_nAtomics(0), m_ppAtomics(nullptr), m_pHierarchy(nullptr), m_pTexDict(), m_pHeldTexDict(), m_nHeldTexDicts(0), m_LoadedBytes(0),
      m_bRegistered(0), m_nRefs(0)
{
}

// Frees only the name list. Models, atomics and held kits are given back by Destroy.
CCharacterData::~CCharacterData() { FreeClumpNames(); }

// Also works on a list that Read left half built: its unfilled entries are null, and deleting null
// does nothing.
void CCharacterData::FreeClumpNames()
{
    if (m_ppClumpNames != nullptr) {
        for (int i = 0; i < m_nClumpNames; i++)
            delete[] m_ppClumpNames[i];
        delete[] m_ppClumpNames;
    }
    m_ppClumpNames = nullptr;
    m_nClumpNames = 0;
}

// Moves ownership without touching any reference count. Only the target's name list is freed
// first, so the target must not hold a loaded character of its own. The source ends up without
// names, atomics or held kits, and its destructor then frees nothing that moved.
void CCharacterData::MoveFrom(CCharacterData &other)
{
    FreeClumpNames();
    m_nClumpNames = other.m_nClumpNames;
    memcpy(m_Name, other.m_Name, sizeof(m_Name));
    m_ppClumpNames = other.m_ppClumpNames;
    m_ReservedValue = other.m_ReservedValue;
    memcpy(m_Reserved, other.m_Reserved, sizeof(m_Reserved));
    m_pCharFile = other.m_pCharFile;
    m_pClump = other.m_pClump;
    m_nAtomics = other.m_nAtomics;
    m_ppAtomics = other.m_ppAtomics;
    m_pHierarchy = other.m_pHierarchy;
    m_pTexDict[0] = other.m_pTexDict[0];
    m_pTexDict[1] = other.m_pTexDict[1];
    memcpy(m_pHeldTexDict, other.m_pHeldTexDict, sizeof(m_pHeldTexDict));
    m_nHeldTexDicts = other.m_nHeldTexDicts;
    // Each held kit stands for one reference. Leaving it in both records would let it be given
    // back twice.
    memset(other.m_pHeldTexDict, 0, sizeof(other.m_pHeldTexDict));
    other.m_nHeldTexDicts = 0;
    m_LoadedBytes = other.m_LoadedBytes;
    m_bRegistered = other.m_bRegistered;
    m_nRefs = other.m_nRefs;
    other.m_ppClumpNames = nullptr;
    other.m_nClumpNames = 0;
    other.m_ppAtomics = nullptr;
    other.m_nAtomics = 0;
    other.m_pHierarchy = nullptr;
    other.m_pClump = nullptr;
}

bool CCharacterData::Read(CCharFile *owner, RwStream *stream, int version, uint32_t end)
{
    m_pCharFile = owner;
    // Records before 125 store no count and describe exactly one clump.
    int32_t n = 1;
    if (version >= 125 && !ReadI32(stream, end, &n))
        return false;
    TRACE_ASSERT(!m_ppClumpNames);
    FreeClumpNames();
    // Each clump needs 80 bytes (from 126 on) or, before, a registry entry made
    // for it, counted as one byte of the chunk for all characters together (a
    // per-character bound would let every character claim the whole chunk): a
    // count the rest of the chunk cannot hold is refused before allocating.
    const uint64_t needed = version >= 126 ? (uint64_t)n * CHARFILE_NAME_SIZE
                                           : (uint64_t)n + (uint64_t)owner->GetClumpCount();
    // The sign needs its own test: before 126, a count of -1 with 5 registry entries would give a
    // harmless-looking 4. The 64-bit product matters too: 60,000,000 names need 4,800,000,000
    // bytes, which would wrap in 32 bits.
    if (n < 0 || needed > Remaining(stream, end)) {
        Trace(-1, TRACE_CHARFILE, "CCharacterData::Read: bad clump count %d\n", n);
        return false;
    }
    if (!ReadText(stream, end, m_Name, CHARFILE_NAME_SIZE))
        return false;
    // The extra element gives a character with no clumps a non-null list as well, and the zero
    // fill lets FreeClumpNames run after a failure part way through.
    m_ppClumpNames = new char *[(size_t)n + 1]();
    if (m_ppClumpNames == nullptr)
        return false;
    // Set before the strings are allocated, so that after an early return the destructor still
    // frees those already made.
    m_nClumpNames = n;
    for (int i = 0; i < n; i++) {
        m_ppClumpNames[i] = new char[CHARFILE_NAME_SIZE]();
        if (m_ppClumpNames[i] == nullptr)
            return false;
    }
    if (version >= 126) {
        for (int i = 0; i < n; i++) {
            if (!ReadText(stream, end, m_ppClumpNames[i], CHARFILE_NAME_SIZE))
                return false;
            // Any name beginning with "Head" is replaced whole, so "Head2" also becomes plain
            // "neck". The names built for older files below do not go through this.
            if (IsHeadName(m_ppClumpNames[i]))
                strcpy(m_ppClumpNames[i], "neck");
        }
    } else {
        // Older records describe their models themselves, so registry entries are made for them
        // here. The path is stored from 114 and the file name from 118; otherwise each stays
        // empty.
        char path[CHARFILE_PATH_SIZE] = {};
        char file[CHARFILE_NAME_SIZE] = {};
        if (version >= 114 && !ReadText(stream, end, path, sizeof(path)))
            return false;
        if (version >= 118 && !ReadText(stream, end, file, sizeof(file)))
            return false;
        int first = owner->AddClumpEntries(n);
        if (first < 0 && n > 0)
            return false;
        for (int i = 0; i < n; i++) {
            char name[CHARFILE_NAME_SIZE], entryFile[CHARFILE_NAME_SIZE], entryPath[CHARFILE_PATH_SIZE];
            if (i == 0) {
                snprintf(name, sizeof(name), "%s", m_Name);
                snprintf(entryFile, sizeof(entryFile), "%s", file);
                snprintf(entryPath, sizeof(entryPath), "%s", path);
                // Cuts the path to its directory for the clumps that follow, which is why
                // entryPath is copied first. With "c:\art\bob.max" and character "bob", clump 1
                // becomes "bob1", file "bob1.dff", path "c:\art\bob1.dff". Without a backslash the
                // directory is empty.
                char *slash = strrchr(path, '\\');
                path[slash != nullptr ? slash - path + 1 : 0] = '\0';
            } else {
                char number[16];
                snprintf(number, sizeof(number), "%d", i);
                // The name has to be joined first because the other two are built from it. A name
                // that would be cut fails the read.
                if (!JoinPath(name, sizeof(name), m_Name, number, "") ||
                    !JoinPath(entryFile, sizeof(entryFile), name, ".dff", "") ||
                    !JoinPath(entryPath, sizeof(entryPath), path, name, ".dff")) {
                    Trace(-1, TRACE_CHARFILE, "CCharacterData::Read: clump names of '%s' too long\n", m_Name);
                    return false;
                }
            }
            owner->SetClumpEntry(first + i, name, entryFile, entryPath);
            // The list and the registry entry get the same name, since the name is the only link
            // from a character to its clumps.
            memcpy(m_ppClumpNames[i], name, CHARFILE_NAME_SIZE);
        }
        owner->SetClumpDirectories();
    }
    m_ReservedValue = 0;
    m_Reserved[0] = '\0';
    if (version >= 120)
        return ReadI32(stream, end, &m_ReservedValue) && ReadText(stream, end, m_Reserved, CHARFILE_NAME_SIZE);
    return true;
}

// The count goes ahead of the name because Read checks it before allocating. The result is 168
// bytes plus 80 per clump name.
bool CCharacterData::Write(RwStream *stream) const
{
    if (!WriteI32(stream, m_nClumpNames) || !WriteText(stream, m_Name, CHARFILE_NAME_SIZE))
        return false;
    for (int i = 0; i < m_nClumpNames; i++)
        if (!WriteText(stream, m_ppClumpNames[i], CHARFILE_NAME_SIZE))
            return false;
    return WriteI32(stream, m_ReservedValue) && WriteText(stream, m_Reserved, CHARFILE_NAME_SIZE);
}

// --- Sequences ---

CSequenceData::CSequenceData()
    : m_Name(), m_SourcePath(), m_File(), m_Duration(0), m_StartTime(0), m_EndTime(0), m_type(0), m_bMoves(0),
      m_Shot(), m_MoveDirection(), m_EndBehaviour(0), m_Stride(0), m_Reserved(0), m_HeightOffset(0), m_EventTimes(),
      m_bHoldsBall(0), m_BallWindows(), m_bSpline(0), m_bHeadAnim(0), m_bClone(0), m_Flags(0), m_Speed(1.0f),
      m_MinSpeed(0), m_MaxSpeed(0), m_pAnimation(nullptr), m_pSpline(nullptr), m_bReadOwnFiles(0), m_PlayCount(0),
      m_pCharFile(nullptr)
{
}

// Marks are stored for normal speed, so playing faster brings them nearer: a mark at 0.6 with
// speed 1.5 comes at 0.4. The speed must not be zero; the constructor sets it to 1.
float CSequenceData::GetEventTime(int i) const
{
    TRACE_ASSERT(i >= 0 && i < CHARFILE_EVENT_MARKS);
    if (i < 0 || i >= CHARFILE_EVENT_MARKS)
        return 0.0f;
    return m_EventTimes[i] / m_Speed;
}

static bool ReadShot(RwStream *stream, int version, uint32_t end, CShotData *shot)
{
    *shot = CShotData();
    if (!ReadF32(stream, end, &shot->m_ContactTime))
        return false;
    for (float &param : shot->m_ShotParams)
        if (!ReadF32(stream, end, &param))
            return false;
    if (version >= 108 && !ReadV3d(stream, end, &shot->m_ContactOffset))
        return false;
    float skipped;
    if (version == 128 && !ReadF32(stream, end, &skipped))
        return false;
    if (version >= 129)
        return ReadF32(stream, end, &shot->m_RacketAngleNormal) && ReadF32(stream, end, &shot->m_RacketAngleDrop) &&
               ReadF32(stream, end, &shot->m_RacketAngleSlice);
    return true;
}

static bool WriteShot(RwStream *stream, const CShotData &shot)
{
    bool ok = WriteF32(stream, shot.m_ContactTime);
    for (float param : shot.m_ShotParams)
        ok = ok && WriteF32(stream, param);
    return ok && WriteV3d(stream, shot.m_ContactOffset) && WriteF32(stream, shot.m_RacketAngleNormal) &&
           WriteF32(stream, shot.m_RacketAngleDrop) && WriteF32(stream, shot.m_RacketAngleSlice);
}

static bool ReadBallWindow(RwStream *stream, int version, uint32_t end, CBallWindow *window)
{
    *window = CBallWindow();
    if (!ReadI32(stream, end, &window->m_bEnabled) || !ReadF32(stream, end, &window->m_StartTime) ||
        !ReadF32(stream, end, &window->m_EndTime))
        return false;
    if (version >= 123)
        return ReadV3d(stream, end, &window->m_ReleaseVelocity);
    // The single stored float is the vertical velocity; x and z keep the zero set above.
    return ReadF32(stream, end, &window->m_ReleaseVelocity.y);
}

static bool WriteBallWindow(RwStream *stream, const CBallWindow &window)
{
    return WriteI32(stream, window.m_bEnabled) && WriteF32(stream, window.m_StartTime) &&
           WriteF32(stream, window.m_EndTime) && WriteV3d(stream, window.m_ReleaseVelocity);
}

// The event marks: four from 127 on; before, mark 0 (from 117) and mark 1
// (from 124, a stored 0 and every older file meaning the contact time - 0.3).
static bool ReadEventMarks(RwStream *stream, int version, uint32_t end, CSequenceData *seq)
{
    memset(seq->m_EventTimes, 0, sizeof(seq->m_EventTimes));
    if (version >= 127) {
        for (float &mark : seq->m_EventTimes)
            if (!ReadF32(stream, end, &mark))
                return false;
        return true;
    }
    if (version >= 117 && !ReadF32(stream, end, &seq->m_EventTimes[0]))
        return false;
    if (version >= 124 && !ReadF32(stream, end, &seq->m_EventTimes[1]))
        return false;
    // Depends on m_Shot, so the shot must be read before the marks. A contact time of 1.2 gives a
    // mark of 0.9.
    if (version < 124 || seq->m_EventTimes[1] == 0.0f)
        seq->m_EventTimes[1] = seq->m_Shot.m_ContactTime - 0.3f;
    return true;
}

// The spline stored inside the record by versions 112 to 114.
static bool ReadInlineSpline(RwStream *stream, uint32_t end, CSequenceData *seq)
{
    RwUInt32 length = 0, version = 0;
    // A missing spline, or one longer than the rest of the chunk, only clears the flag. The record
    // fails just when the search or the read has moved the stream past the end.
    if (!RwStreamFindChunk(stream, rwID_SPLINE, &length, &version) || length > Remaining(stream, end)) {
        seq->m_bSpline = 0;
        return stream->position <= end;
    }
    seq->m_pSpline = RpSplineStreamRead(stream);
    if (seq->m_pSpline == nullptr)
        seq->m_bSpline = 0;
    return stream->position <= end;
}

// Fills the stored fields in file order; those a version lacks get defaults. On failure the record
// is left partly filled. m_pSpline is overwritten without being freed, so the record must not have
// a spline loaded. Speed, animation and owner are not touched.
bool CSequenceData::StreamRead(RwStream *stream, int V, uint32_t end)
{
    m_SourcePath[0] = m_File[0] = '\0';
    m_StartTime = 0;
    if (!ReadText(stream, end, m_Name, CHARFILE_NAME_SIZE))
        return false;
    if (V >= 114 && !ReadText(stream, end, m_SourcePath, CHARFILE_PATH_SIZE))
        return false;
    if (V >= 119 && !ReadText(stream, end, m_File, CHARFILE_NAME_SIZE))
        return false;
    if (!ReadF32(stream, end, &m_Duration))
        return false;
    // Before 110 no range is stored and the whole animation is used: a duration of 2.5 gives 0 to
    // 2.5.
    m_EndTime = m_Duration;
    if (V >= 110 && !(ReadF32(stream, end, &m_StartTime) && ReadF32(stream, end, &m_EndTime)))
        return false;
    if (!ReadI32(stream, end, &m_type) || !ReadI32(stream, end, &m_bMoves) || !ReadShot(stream, V, end, &m_Shot))
        return false;
    // The second and third shot blocks of old records are read only to move the stream past them.
    CShotData scratch;
    if (V < 117 && !(ReadShot(stream, V, end, &scratch) && ReadShot(stream, V, end, &scratch)))
        return false;
    if (!ReadV3d(stream, end, &m_MoveDirection))
        return false;
    m_EndBehaviour = 0;
    m_Stride = m_Reserved = m_HeightOffset = 0;
    // The order is that of the file, not of the versions that introduced the fields. Version 108,
    // for example, has only the last two.
    if ((V >= 116 && !ReadI32(stream, end, &m_EndBehaviour)) || (V >= 109 && !ReadF32(stream, end, &m_Stride)) ||
        (V >= 106 && !ReadF32(stream, end, &m_Reserved)) || (V >= 107 && !ReadF32(stream, end, &m_HeightOffset)))
        return false;
    if (!ReadEventMarks(stream, V, end, this))
        return false;
    m_bHoldsBall = 0;
    for (CBallWindow &window : m_BallWindows)
        window = CBallWindow();
    if (V >= 111) {
        if (!ReadI32(stream, end, &m_bHoldsBall))
            return false;
        for (CBallWindow &window : m_BallWindows)
            if (!ReadBallWindow(stream, V, end, &window))
                return false;
    }
    m_bSpline = m_bHeadAnim = m_bClone = 0;
    m_pSpline = nullptr;
    if (V >= 112 && !ReadI32(stream, end, &m_bSpline))
        return false;
    // In these versions the spline directly follows its flag and must be consumed here, or the
    // next record would start in the wrong place. From 115 only the flag is stored.
    if (V >= 112 && V < 115 && m_bSpline != 0 && !ReadInlineSpline(stream, end, this))
        return false;
    if (V >= 130 && !ReadI32(stream, end, &m_bHeadAnim))
        return false;
    return V < 131 || ReadI32(stream, end, &m_bClone);
}

// The order must match StreamRead at the current version, 616 bytes in all. After a failed write
// nothing more is written. A loaded spline is represented only by its flag, so one read from an
// old record is not saved here.
bool CSequenceData::StreamWrite(RwStream *stream) const
{
    bool ok = WriteText(stream, m_Name, CHARFILE_NAME_SIZE) && WriteText(stream, m_SourcePath, CHARFILE_PATH_SIZE) &&
              WriteText(stream, m_File, CHARFILE_NAME_SIZE) && WriteF32(stream, m_Duration) &&
              WriteF32(stream, m_StartTime) && WriteF32(stream, m_EndTime) && WriteI32(stream, m_type) &&
              WriteI32(stream, m_bMoves) && WriteShot(stream, m_Shot) && WriteV3d(stream, m_MoveDirection) &&
              WriteI32(stream, m_EndBehaviour) && WriteF32(stream, m_Stride) && WriteF32(stream, m_Reserved) &&
              WriteF32(stream, m_HeightOffset);
    for (float mark : m_EventTimes)
        ok = ok && WriteF32(stream, mark);
    ok = ok && WriteI32(stream, m_bHoldsBall);
    for (const CBallWindow &window : m_BallWindows)
        ok = ok && WriteBallWindow(stream, window);
    return ok && WriteI32(stream, m_bSpline) && WriteI32(stream, m_bHeadAnim) && WriteI32(stream, m_bClone);
}
