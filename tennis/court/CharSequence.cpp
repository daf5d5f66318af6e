// Sequence loading: a sequence's animation (or the one it shares as a clone)
// and path spline, the corrections of its duration and facial flag, the root
// height offset, the contact-offset query, and the character file's optional
// load buffer.
//
// The load buffer places animation and spline data one after another in a
// block taken in advance. The first allocations of each read come from three
// reusable 12,000-byte blocks; a request larger than a block goes to the
// buffer itself, and every block handed out is 16-byte aligned (key frames
// and matrices are read with vector loads).
#include "CharFile.h"
#include "CharFileStream.h"
#include "trace.h"

#include "stdkey.h"

#include <cstdio>
#include <cstring>

using namespace charfile;

// --- Key frames ---

static bool FrameInside(const RtAnimAnimation *animation, const void *frame)
{
    // Frames lie packed from pFrames on and the end is exclusive: with 10 frames of 36 bytes,
    // offset 359 is inside and offset 360 is not.
    const uint8_t *first = static_cast<const uint8_t *>(animation->pFrames);
    size_t size = (size_t)animation->interpInfo->animKeyFrameSize;
    const uint8_t *p = static_cast<const uint8_t *>(frame);
    return p >= first && p < first + size * (size_t)animation->numFrames;
}

// Steps in bytes, because the frame size belongs to the interpolation scheme and not to the header
// type returned here. The index is not checked: callers keep it within 0 to numFrames - 1.
static RtAnimKeyFrameHeader *FrameAt(const RtAnimAnimation *animation, int i)
{
    uint8_t *first = static_cast<uint8_t *>(animation->pFrames);
    return reinterpret_cast<RtAnimKeyFrameHeader *>(first + (size_t)i * animation->interpInfo->animKeyFrameSize);
}

// Counts key-frame chains: a bone's first frame has no predecessor inside the block, while its
// later frames point back into it. Twelve frames of which four have no such predecessor give 4. A
// null animation gives 0.
int GetAnimationBoneCount(const RtAnimAnimation *animation)
{
    if (animation == nullptr)
        return 0;
    int bones = 0;
    for (int i = 0; i < animation->numFrames; i++) {
        const void *previous = FrameAt(animation, i)->prevFrame;
        if (previous == nullptr || !FrameInside(animation, previous))
            bones++;
    }
    return bones;
}

void CSequenceData::ApplyHeightOffset(float height)
{
    // The cast below and its t member hold for this key frame type alone; other animations are
    // left as they are.
    if (m_pAnimation != nullptr && m_pAnimation->interpInfo->typeID == rpHANIMSTDKEYFRAMETYPEID &&
        m_pAnimation->numFrames > 0) {
        // Frame 0 opens the root's chain, and each match becomes the link to look for next. If
        // frame 4 points back to 0 and frame 9 to 4, then frames 0, 4 and 9 rise, while frame 5,
        // pointing back to 1, stays.
        auto *last = static_cast<RpHAnimStdKeyFrame *>(m_pAnimation->pFrames);
        last->t.y += height;
        for (int i = 1; i < m_pAnimation->numFrames; i++) {
            auto *frame = reinterpret_cast<RpHAnimStdKeyFrame *>(FrameAt(m_pAnimation, i));
            if (frame->prevFrame == last) {
                frame->t.y += height;
                last = frame;
            }
        }
    }
    // Done even without an animation. The height is added, not set, so a second call on the same
    // data raises it again.
    m_Shot.m_ContactOffset.y += height;
}

// --- Reading ---

bool CSequenceData::GetAnimationPath(char *buf, size_t size, const char *dir) const
{
    if (!JoinPath(buf, size, dir, "chars\\", m_File) || !ReplaceExtension(buf, "ANM")) {
        // Emptied so that a half-built path is not taken for a usable one.
        buf[0] = '\0';
        return false;
    }
    return true;
}

// The first loaded sequence of the file made from the same source (with its
// spline when this one needs one); null when none qualifies.
static CSequenceData *FindCloneSource(CSequenceData *seq)
{
    CCharFile *file = seq->m_pCharFile;
    for (int i = 0; file != nullptr && i < file->GetSequenceCount(); i++) {
        CSequenceData *other = file->GetSequence(i);
        if (other == seq || strcmp(other->m_SourcePath, seq->m_SourcePath) != 0 || other->m_pAnimation == nullptr)
            continue;
        if (seq->m_bSpline != 0 && other->m_pSpline == nullptr)
            continue;
        return other;
    }
    return nullptr;
}

// The order matters: the animation comes first because the duration, facial flag and height steps
// work on it. Both exits after BeginAnimationLoad go through EndLoad, since the engine's
// allocation functions stay replaced until then.
void CSequenceData::Read(const char *dir, bool adjustHeight)
{
    char path[CHARFILE_PATH_SIZE];
    if (!GetAnimationPath(path, sizeof(path), dir)) {
        Trace(-1, TRACE_CHARFILE, "Sequence '%s': animation path cannot be made from '%s'\n", m_Name, m_File);
        return;
    }
    Trace(5, TRACE_CHARFILE, "Reading RpHAnimAnimation file %s\n", path);

    CSequenceData *source = nullptr;
    if (m_bClone != 0) {
        source = FindCloneSource(this);
        if (source == nullptr)
            DebugPrintf("Cannot find sequences for clone %s\n", m_Name);
    }
    // Tells Unload that this clone must destroy its data itself; borrowed pointers are merely
    // dropped there.
    m_bReadOwnFiles = source == nullptr && m_bClone != 0;
    if (source != nullptr) {
        // The pointer is shared, not copied, so the source has to stay loaded while this sequence
        // uses it.
        m_pAnimation = source->m_pAnimation;
    } else {
        if (m_pCharFile != nullptr)
            m_pCharFile->BeginAnimationLoad();
        m_pAnimation = RtAnimAnimationRead(path);
    }
    if (m_pAnimation == nullptr) {
        if (m_pCharFile != nullptr)
            m_pCharFile->EndLoad();
        return;
    }
    if (m_Duration != m_pAnimation->duration) {
        Trace(0, TRACE_CHARFILE, "Reading %s (%s), duration is %.2f (we thought it was %.2f)\n", path, m_SourcePath,
              (double)m_pAnimation->duration, (double)m_Duration);
        // The file's value wins, because GetShotOffset divides by the duration to place its
        // samples on the spline.
        m_Duration = m_pAnimation->duration;
    }
    int bones = GetAnimationBoneCount(m_pAnimation);
    if (bones < CHARFILE_BODY_BONES && m_bHeadAnim == 0) {
        Trace(0, TRACE_CHARFILE,
              "Reading %s (%s), number of bones is %d and not a facial animation: setting as facial animation\n",
              path, m_SourcePath, bones);
        m_bHeadAnim = 1;
    } else if (bones >= CHARFILE_BODY_BONES && m_bHeadAnim != 0) {
        Trace(0, TRACE_CHARFILE,
              "Reading %s (%s), number of bones is %d and flagged as facial animation: setting as normal animation\n",
              path, m_SourcePath, bones);
        m_bHeadAnim = 0;
    }
    // A clone may share its source's key frames; raising them here would move the source too.
    if (adjustHeight && m_bClone == 0)
        ApplyHeightOffset(m_HeightOffset);

    if (m_bSpline != 0) {
        char splinePath[CHARFILE_PATH_SIZE];
        memcpy(splinePath, path, sizeof(path));
        ReplaceExtension(splinePath, "spl");
        if (source != nullptr) {
            m_pSpline = source->m_pSpline;
        } else {
            if (m_pCharFile != nullptr)
                m_pCharFile->BeginSplineLoad();
            m_pSpline = RpSplineRead(splinePath);
        }
        if (m_pSpline == nullptr) {
            // From here on the sequence counts as having no spline, so GetShotOffset falls back to
            // the contact offset and does not try to read again.
            m_bSpline = 0;
            Trace(-1, TRACE_CHARFILE, "#*#*#*# Cannot read spline %s (sequence '%s') #*#*#*#\n", splinePath, m_Name);
        }
    }
    if (m_pCharFile != nullptr)
        m_pCharFile->EndLoad();
}

// A clone's animation and spline belong to its source, unless it found none
// and read its own (those would otherwise never be freed).
void CSequenceData::Unload()
{
    bool owns = m_bClone == 0 || m_bReadOwnFiles != 0;
    if (m_pAnimation != nullptr && owns)
        RtAnimAnimationDestroy(m_pAnimation);
    m_pAnimation = nullptr;
    if (m_pSpline != nullptr && owns)
        RpSplineDestroy(m_pSpline);
    m_pSpline = nullptr;
    m_bReadOwnFiles = 0;
}

// Adds the ground the path covers between the start time and the contact to the contact offset. A
// flagged spline that is not loaded yet is read on demand.
void CSequenceData::GetShotOffset(RwV3d *out)
{
    TRACE_ASSERT(m_type == AT_SHOT);
    if (m_bSpline != 0 && m_pSpline == nullptr)
        Read("", true);
    // A spline that cannot be read leaves the plain contact offset.
    if (m_bSpline == 0 || m_pSpline == nullptr || m_Duration == 0.0f) {
        *out = m_Shot.m_ContactOffset;
        return;
    }
    RwV3d p0 = {}, p1 = {};
    // The spline takes a fraction of the whole duration: start 0.5, contact 1.0 and duration 2.0
    // sample it at 0.25 and 0.75.
    RpSplineFindPosition(m_pSpline, rpSPLINEPATHSMOOTH, m_StartTime / m_Duration, &p0, nullptr);
    RpSplineFindPosition(m_pSpline, rpSPLINEPATHSMOOTH, (m_Shot.m_ContactTime + m_StartTime) / m_Duration, &p1,
                         nullptr);
    // Travel counts on the ground plane alone, so the result's y is the contact offset's own.
    p0.y = p1.y = 0.0f;
    out->x = p1.x + m_Shot.m_ContactOffset.x - p0.x;
    out->y = p1.y + m_Shot.m_ContactOffset.y - p0.y;
    out->z = p1.z + m_Shot.m_ContactOffset.z - p0.z;
}

// --- Load buffer ---

static CCharFile *g_LoadBufferFile = nullptr;
static void *(*g_SavedMalloc)(size_t) = nullptr;
static void (*g_SavedFree)(void *) = nullptr;
constexpr int LOAD_BUFFER_ALIGN = 16;

// Takes the place of rwmalloc between BeginLoad and EndLoad.
void *CharFileLoadBufferAlloc(size_t size)
{
    CCharFile *file = g_LoadBufferFile;
    if (file == nullptr)
        return nullptr;
    // Each request uses up a turn, even one too large for a block. With 2 pending, small requests
    // get block 1, then block 0, and the third goes to the buffer.
    file->m_nPendingTempBlocks--;
    if (file->m_nPendingTempBlocks >= 0 && size <= (size_t)CHARFILE_TEMP_BLOCK_SIZE)
        return file->m_pTempBlocks[file->m_nPendingTempBlocks];
    // Rounds up to the next multiple of 16: 100 used bytes give 112, and 112 stays 112. The 64-bit
    // sum keeps the size check from wrapping at the int range.
    uint64_t start = ((uint64_t)file->m_LoadBufferUsed + LOAD_BUFFER_ALIGN - 1) & ~(uint64_t)(LOAD_BUFFER_ALIGN - 1);
    if (start + size > (uint64_t)file->m_LoadBufferSize) {
        DebugPrint("!!!FAILED!!! CHARFILE MEMORY MALLOC. Buffer Size too small!\n");
        return nullptr;
    }
    file->m_LoadBufferUsed = (int)(start + size);
    return file->m_pLoadBuffer + start;
}

// Takes the place of rwfree and releases nothing: temporary blocks are kept for the next load, and
// other pointers are just reported.
void CharFileLoadBufferFree(void *pointer)
{
    CCharFile *file = g_LoadBufferFile;
    if (file == nullptr || pointer == nullptr)
        return;
    for (uint8_t *block : file->m_pTempBlocks)
        if (block == pointer)
            return;
    DebugPrint("!!!FAILED!!! CHARFILE MEMORY FREE. Attempting to a free a memory block not belonging to us!\n");
}

// Engine memory, 16-byte aligned: the block keeps its offset in front of it.
static uint8_t *AlignedAlloc(size_t size)
{
    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    if (memory == nullptr)
        return nullptr;
    auto *raw = static_cast<uint8_t *>(memory->rwmalloc(size + LOAD_BUFFER_ALIGN));
    if (raw == nullptr)
        return nullptr;
    // The offset runs from 1 to 16 and is never 0, which leaves room for the byte that records it:
    // an address ending in 8 gives 8, an aligned one gives 16.
    size_t offset = LOAD_BUFFER_ALIGN - ((uintptr_t)raw & (LOAD_BUFFER_ALIGN - 1));
    raw[offset - 1] = (uint8_t)offset;
    return raw + offset;
}

// Uses whichever rwfree is installed, so call it outside a load; CharFileLoadBufferFree would not
// release the block.
static void AlignedFree(uint8_t *block)
{
    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    if (block != nullptr && memory != nullptr)
        memory->rwfree(block - block[-1]);
}

bool CCharFile::AllocateLoadBuffer(int size)
{
    if (size <= 0) {
        for (int i = 2; i >= 0; i--) {
            AlignedFree(m_pTempBlocks[i]);
            m_pTempBlocks[i] = nullptr;
        }
        AlignedFree(m_pLoadBuffer);
        m_pLoadBuffer = nullptr;
        m_LoadBufferSize = 0;
        m_LoadBufferUsed = 0;
        return true;
    }
    // The old buffer goes first, so nothing may still point into it when a new size is asked for.
    AllocateLoadBuffer(0);
    m_pLoadBuffer = AlignedAlloc((size_t)size);
    if (m_pLoadBuffer == nullptr) {
        DebugPrint("!!!FAILED!!! TO MALLOC INTERNAL LOAD BUFFER FOR CHARFILE (%d)\n", size);
        return false;
    }
    m_LoadBufferSize = size;
    m_LoadBufferUsed = 0;
    for (uint8_t *&block : m_pTempBlocks) {
        block = AlignedAlloc(CHARFILE_TEMP_BLOCK_SIZE);
        if (block == nullptr) {
            DebugPrint("!!!FAILED!!! TO MALLOC INTERNAL TEMP LOAD BUFFERS FOR CHARFILE\n");
            // All or nothing: a missing temporary block also gives back the main buffer.
            AllocateLoadBuffer(0);
            return false;
        }
    }
    return true;
}

static void BeginLoad(CCharFile *file)
{
    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    // A second start must not save the replacement functions as the originals, or EndLoad could no
    // longer restore the engine's.
    if (memory == nullptr || g_LoadBufferFile != nullptr)
        return;
    g_LoadBufferFile = file;
    g_SavedMalloc = memory->rwmalloc;
    g_SavedFree = memory->rwfree;
    memory->rwmalloc = CharFileLoadBufferAlloc;
    memory->rwfree = CharFileLoadBufferFree;
}

void CCharFile::BeginAnimationLoad()
{
    if (m_pLoadBuffer == nullptr)
        return;
    m_nPendingTempBlocks = 2;
    BeginLoad(this);
}

void CCharFile::BeginSplineLoad()
{
    if (m_pLoadBuffer == nullptr)
        return;
    // After an animation load the replacements are already in place, so this just renews the three
    // turns and the spline lands behind the animation.
    m_nPendingTempBlocks = 3;
    BeginLoad(this);
}

// Puts back the allocation functions that were in place when the load began.
void CCharFile::EndLoad()
{
    // Makes a call without a matching begin harmless, as when Read took everything from a clone's
    // source.
    if (m_pLoadBuffer == nullptr || g_LoadBufferFile != this)
        return;
    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    if (memory != nullptr) {
        memory->rwmalloc = g_SavedMalloc;
        memory->rwfree = g_SavedFree;
    }
    g_LoadBufferFile = nullptr;
}

// Frees the temporary blocks but keeps the main buffer, where loaded data lives. Meant for the
// time after the last load.
void CCharFile::FreeTempLoadBuffers()
{
    for (int i = 2; i >= 0; i--) {
        AlignedFree(m_pTempBlocks[i]);
        m_pTempBlocks[i] = nullptr;
    }
    DebugPrint("ALL CHARFILE SEQUENCES LOADED. FREE MEMORY IN INTERNAL BUFFER IS %d BYTES\n",
               m_LoadBufferSize - m_LoadBufferUsed);
}
