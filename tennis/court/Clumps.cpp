// CClumps: the model cache and its clump toolbox. Paths are formatted with a
// bound: a name that does not fit, or is too short to take the "DFF" ending,
// is refused with a trace line as an unreadable file would be.
#include "Clumps.h"
#include "GlobalOrder.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Keeps loaded models in a table of named slots and works on them through their frames, geometry
// and morph targets. LoadDFF fills a slot with a clump read from a file or cloned from an earlier
// slot; the lookups, RenderClump and UnloadClump find that slot again by name or by pointer. The
// slot arrays run in parallel and a non-null name marks an index as used, so the four entries of a
// slot have to change together. The static operations take a clump directly and need no slot. Some
// frame operations add to the old matrix and others replace it, so the order of calls matters.
GLOBAL_OBJECT(GLOBAL_SLOT_CLUMPS) CClumps gc_Clumps;
GLOBAL_WITNESS(GLOBAL_SLOT_CLUMPS, gc_Clumps);

CClumps::CClumps()
    : m_pLoadedClumpNames(), m_pLoadedClumps(), m_pLoadedClumpAtomics(), m_bCloned(), m_Directory("MODELS")
{
}

CClumps::~CClumps()
{
    // Only traces: clumps and name copies still in slots are not released here, so DestroyAll has
    // to run earlier, while the engine can still destroy clumps.
    Trace(0, TRACE_CLUMPS, "CClumps() destructor\n");
    Trace(0, TRACE_CLUMPS, "yay, we got to the end\n");
}

// A longer directory is cut to 127 characters. Slots are keyed by the bare name, so a name loaded
// from the old directory is still answered from the cache after a change.
void CClumps::SetDirectory(const char *dir) { snprintf(m_Directory, sizeof(m_Directory), "%s", dir); }

void CClumps::GetDirectory(char *buf, size_t size) const { snprintf(buf, size, "%s", m_Directory); }

// Copies the terminator too (length + 1 bytes). The slot that stores the copy owns it and frees it
// with delete[].
static char *CopyName(const char *name)
{
    size_t length = strlen(name);
    char *copy = new char[length + 1];
    if (copy != nullptr)
        memcpy(copy, name, length + 1);
    return copy;
}

// The stream has to be moved to the clump chunk first, because RpClumpStreamRead reads from the
// current position. A file that does not open and a file without a clump chunk both give null.
static RpClump *ReadClump(const char *path)
{
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
    if (stream == nullptr)
        return nullptr;
    RpClump *clump = nullptr;
    if (RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr))
        clump = RpClumpStreamRead(stream);
    RwStreamClose(stream, nullptr);
    return clump;
}

// A plain repeat request returns the cached pointer and takes no slot, so its callers share one
// clump and a single UnloadClump removes it for all of them. A clump read or cloned here takes the
// first free slot under the name exactly as given.
RpClump *CClumps::LoadDFF(const char *name, bool clone)
{
    RpClump *clump = nullptr;
    bool cloned = false;
    int cached = FindSlotByName(name);
    if (cached >= 0) {
        if (!clone)
            return m_pLoadedClumps[cached];
        // The clone gets a slot of its own under the same name. Lookups by name return the lowest
        // match, so once the source is unloaded, or if the clone lands in a lower slot, later
        // requests are answered with the clone.
        clump = RpClumpClone(m_pLoadedClumps[cached]);
        cloned = true;
    } else {
        // Room for a full directory (127), the separator and a name of up to 255 characters with
        // the terminator: 127 + 1 + 255 + 1 = 384.
        char path[CLUMPS_DIRECTORY_SIZE + 256];
        int written = m_Directory[0] != '\0' ? snprintf(path, sizeof(path), "%s%s%s", m_Directory, "\\", name)
                                             : snprintf(path, sizeof(path), "%s", name);
        size_t length = written > 0 ? (size_t)written : 0;
        // snprintf returns the length it wanted to write, so a result of sizeof(path) or more
        // means the path was cut. A name under three characters would let the ending overwrite the
        // separator or the directory.
        if (written < 0 || length >= sizeof(path) || strlen(name) < 3) {
            Trace(-1, TRACE_CLUMPS, "Failed to load DFF file %s: bad name\n", name);
            return nullptr;
        }
        // Overwrites the last three characters whatever they are, without looking for a dot.
        // "MODELS\net.rws" has 14 characters, so the write starts at 11 and gives
        // "MODELS\net.DFF".
        memcpy(path + length - 3, "DFF", 3);
        clump = ReadClump(path);
        if (clump == nullptr)
            Trace(-1, TRACE_CLUMPS, "Failed to load DFF file %s\n", path);
    }
    if (clump != nullptr) {
        // If all slots are taken the loop ends without storing anything and the clump is still
        // returned. RenderClump will not draw such a clump and UnloadClump will not destroy it, so
        // the caller is left in charge of it.
        for (int i = 0; i < CLUMPS_SLOTS; i++) {
            if (m_pLoadedClumpNames[i] != nullptr)
                continue;
            m_pLoadedClumpNames[i] = CopyName(name);
            if (m_pLoadedClumpNames[i] == nullptr)
                break;
            m_pLoadedClumps[i] = clump;
            m_bCloned[i] = cloned;
            m_pLoadedClumpAtomics[i] = GetFirstAtomic(clump);
            break;
        }
    }
    // Only new clumps get here; the cached return above skips this, so a shared clump keeps its
    // animation state. A null clump is allowed, as ForEachGeometry returns at once.
    ResetMorphTargets(clump);
    return clump;
}

RpClump *CClumps::Find(const char *name) const
{
    int i = FindSlotByName(name);
    return i >= 0 ? m_pLoadedClumps[i] : nullptr;
}

int CClumps::FindSlot(RpClump *clump) const
{
    for (int i = 0; i < CLUMPS_SLOTS; i++)
        if (m_pLoadedClumpNames[i] != nullptr && m_pLoadedClumps[i] == clump)
            return i;
    return -1;
}

int CClumps::FindSlotByName(const char *name) const
{
    for (int i = 0; i < CLUMPS_SLOTS; i++)
        if (m_pLoadedClumpNames[i] != nullptr && strcmp(m_pLoadedClumpNames[i], name) == 0)
            return i;
    return -1;
}

// The pointer is the slot's own copy and goes stale when the clump is renamed or unloaded.
const char *CClumps::GetClumpName(RpClump *clump) const
{
    int i = FindSlot(clump);
    return i >= 0 ? m_pLoadedClumpNames[i] : nullptr;
}

bool CClumps::IsClone(RpClump *clump) const
{
    int i = FindSlot(clump);
    return i >= 0 && m_bCloned[i];
}

// Fills a missing entry on demand, for a clump that had no atomic when it was loaded. A stored
// atomic is returned as it is and not looked up again.
RpAtomic *CClumps::GetClumpAtomic(RpClump *clump)
{
    int i = FindSlot(clump);
    if (i < 0)
        return nullptr;
    if (m_pLoadedClumpAtomics[i] == nullptr)
        m_pLoadedClumpAtomics[i] = GetFirstAtomic(clump);
    return m_pLoadedClumpAtomics[i];
}

// Changes the key under which the cache finds the clump: LoadDFF with the old name then reads the
// file again, unless another slot still carries that name.
void CClumps::RenameClump(RpClump *clump, const char *name)
{
    for (int i = 0; i < CLUMPS_SLOTS; i++) {
        if (m_pLoadedClumpNames[i] == nullptr || m_pLoadedClumps[i] != clump)
            continue;
        // Copying before the delete leaves the old name in place if no copy can be made, so the
        // slot never becomes free while it still holds a clump.
        char *copy = CopyName(name);
        if (copy == nullptr)
            continue;
        delete[] m_pLoadedClumpNames[i];
        m_pLoadedClumpNames[i] = copy;
    }
}

void CClumps::UnloadClump(RpClump *clump)
{
    if (clump == nullptr)
        return;
    // Stops after one slot. A clump found in no slot is left alone and not destroyed.
    for (int i = CLUMPS_SLOTS - 1; i >= 0; i--) {
        if (m_pLoadedClumpNames[i] == nullptr || m_pLoadedClumps[i] != clump)
            continue;
        delete[] m_pLoadedClumpNames[i];
        m_pLoadedClumpNames[i] = nullptr;
        m_pLoadedClumps[i] = nullptr;
        m_pLoadedClumpAtomics[i] = nullptr;
        m_bCloned[i] = false;
        RpClumpDestroy(clump);
        return;
    }
}

void CClumps::UnloadAll()
{
    // Afterwards the cache can no longer reach the clumps, so whoever still holds a pointer has to
    // destroy them. Free slots need no test, since delete[] accepts null.
    for (int i = 0; i < CLUMPS_SLOTS; i++) {
        delete[] m_pLoadedClumpNames[i];
        m_pLoadedClumpNames[i] = nullptr;
        m_pLoadedClumps[i] = nullptr;
        m_pLoadedClumpAtomics[i] = nullptr;
        m_bCloned[i] = false;
    }
}

void CClumps::DestroyAll()
{
    // The clumps have to be destroyed before UnloadAll, which drops the only pointers the cache
    // has to them.
    for (int i = 0; i < CLUMPS_SLOTS; i++)
        if (m_pLoadedClumpNames[i] != nullptr && m_pLoadedClumps[i] != nullptr)
            UnloadClump(m_pLoadedClumps[i]);
    UnloadAll();
}

void CClumps::DumpClumps() const
{
    Trace(0, TRACE_CLUMPS, "-------------------------------------------------\nDFF LIST:\n");
    // The address is cut to its low 32 bits to fit %x, so it serves to tell entries apart rather
    // than as a full pointer on a 64-bit build.
    for (int i = 0; i < CLUMPS_SLOTS; i++)
        if (m_pLoadedClumpNames[i] != nullptr)
            Trace(0, TRACE_CLUMPS, "%s %x\n", m_pLoadedClumpNames[i], (unsigned)(uintptr_t)m_pLoadedClumps[i]);
    Trace(0, TRACE_CLUMPS, "\n-------------------------------------------------\n");
}

// --- Rendering ---

static RwCamera *(*s_CameraQuery)() = nullptr;

void CClumps::SetCameraQuery(RwCamera *(*query)()) { s_CameraQuery = query; }

bool CClumps::IsAtomicVisible(RpAtomic *atomic, bool partly)
{
    // The engine's camera is used only when no query was set. A query that returns null makes the
    // atomic count as not visible; there is no second try with the engine's camera.
    RwCamera *camera = s_CameraQuery != nullptr ? s_CameraQuery() : RwCameraGetCurrentCamera();
    if (atomic == nullptr || camera == nullptr)
        return false;
    RwFrustumTestResult result = RwCameraFrustumTestSphere(camera, RpAtomicGetWorldBoundingSphere(atomic));
    // A sphere crossing the edge of the frustum passes with partly set and fails without it.
    return partly ? result != rwSPHEREOUTSIDE : result == rwSPHEREINSIDE;
}

// Only the first atomic's sphere is tested, so a clump of several atomics is drawn or skipped as a
// whole on that one result. The return value is 1 only when the engine drew the clump.
int CClumps::RenderClump(RpClump *clump)
{
    int i = FindSlot(clump);
    TRACE_ASSERT(i>=0);
    if (i < 0)
        return 0;
    RpAtomic *atomic = GetClumpAtomic(clump);
    if (atomic == nullptr || !IsAtomicVisible(atomic, true))
        return 0;
    // Both sides of each triangle are drawn. The state is not put back, so later drawing keeps it
    // until something else sets it.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>((uintptr_t)rwCULLMODECULLNONE));
    return RpClumpRender(clump) != nullptr ? 1 : 0;
}

// --- Frames ---

static RwFrame *ClumpFrame(RpClump *clump) { return clump != nullptr ? RpClumpGetFrame(clump) : nullptr; }

// Post-concatenation applies the move after the existing matrix, so x, y and z run along the
// parent's axes, not the clump's turned ones.
void CClumps::MoveClump(RpClump *clump, float x, float y, float z)
{
    RwFrame *frame = ClumpFrame(clump);
    RwV3d v = {x, y, z};
    if (frame != nullptr)
        RwFrameTranslate(frame, &v, rwCOMBINEPOSTCONCAT);
}

// Replaces the whole matrix with a plain translation, so rotation and scale are lost too. Callers
// have to position first and then rotate or scale.
void CClumps::SetClumpPosition(RpClump *clump, float x, float y, float z)
{
    RwFrame *frame = ClumpFrame(clump);
    RwV3d v = {x, y, z};
    if (frame != nullptr)
        RwFrameTranslate(frame, &v, rwCOMBINEREPLACE);
}

void CClumps::SetClumpPositionV(RpClump *clump, const RwV3d *v)
{
    if (v != nullptr)
        SetClumpPosition(clump, v->x, v->y, v->z);
}

// Pre-concatenation scales along the clump's own axes and leaves its position unchanged. Repeated
// calls multiply: 2 and then 3 gives 6.
void CClumps::ScaleClump(RpClump *clump, float x, float y, float z)
{
    RwFrame *frame = ClumpFrame(clump);
    RwV3d v = {x, y, z};
    if (frame != nullptr)
        RwFrameScale(frame, &v, rwCOMBINEPRECONCAT);
}

void CClumps::SetClumpMatrix(RpClump *clump, const RwMatrix *m)
{
    RwFrame *frame = ClumpFrame(clump);
    if (frame == nullptr || m == nullptr)
        return;
    *RwFrameGetMatrix(frame) = *m;
    // The matrix was written behind the engine's back: this call recomputes its internal flags,
    // and the next marks the frame as changed so that world matrices derived from it are rebuilt.
    RwMatrixUpdate(RwFrameGetMatrix(frame));
    RwFrameUpdateObjects(frame);
}

// Returns a copy in one static buffer that the next call overwrites, for whichever clump it is
// made. The position is relative to the parent frame, and writing to it does not move the clump.
RwV3d *CClumps::GetClumpPosition(RpClump *clump)
{
    static RwV3d position;
    RwFrame *frame = ClumpFrame(clump);
    if (frame == nullptr)
        return nullptr;
    position = RwFrameGetMatrix(frame)->pos;
    return &position;
}

// Builds three unit axes with at toward the target. From the origin to (0, 0, 5), at is (0, 0, 1),
// right is y cross at = (1, 0, 0) and up is (0, 1, 0). Any scale is dropped. The target has to lie
// off the vertical line through the clump, where the cross product with the y axis is zero.
void CClumps::PointClumpAt(RpClump *clump, const RwV3d *target)
{
    RwFrame *frame = ClumpFrame(clump);
    if (frame == nullptr || target == nullptr)
        return;
    RwMatrix *m = RwFrameGetMatrix(frame);
    RwV3d at, right, up;
    const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
    RwV3dSub(&at, target, &m->pos);
    RwV3dNormalize(&at, &at);
    RwV3dCrossProduct(&right, &yAxis, &at);
    RwV3dNormalize(&right, &right);
    RwV3dCrossProduct(&up, &at, &right);
    m->right = right;
    m->up = up;
    m->at = at;
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

void CClumps::ResetClumpRotation(RpClump *clump)
{
    RwFrame *frame = ClumpFrame(clump);
    TRACE_ASSERT(frame);
    if (frame == nullptr)
        return;
    // The position has to be copied out before the replace wipes the matrix. Scale is reset along
    // with the rotation.
    RwV3d position = RwFrameGetMatrix(frame)->pos;
    RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
}

// Turns the clump in place about one of its current axes. For a clump at (3, 0, 2) the frame moves
// by (-3, 0, -2), turns about the origin and moves back. With replace set, the old rotation and
// scale are discarded, but the axis is still the one the clump had before the call.
static void RotateAbout(RpClump *clump, int axis, float degrees, bool replace)
{
    RwFrame *frame = ClumpFrame(clump);
    TRACE_ASSERT(frame);
    if (frame == nullptr)
        return;
    RwMatrix *m = RwFrameGetMatrix(frame);
    // Axis and position are copies, because the calls below change the matrix they come from. Each
    // turn also changes the axes the next one uses, so X then Y differs from Y then X.
    RwV3d direction = axis == 0 ? m->right : axis == 1 ? m->up : m->at;
    RwV3d position = m->pos, back = {-position.x, -position.y, -position.z};
    RwFrameTranslate(frame, &back, rwCOMBINEPOSTCONCAT);
    RwFrameRotate(frame, &direction, degrees, replace ? rwCOMBINEREPLACE : rwCOMBINEPOSTCONCAT);
    RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);
}

void CClumps::RotateClumpX(RpClump *clump, float degrees, bool replace) { RotateAbout(clump, 0, degrees, replace); }
void CClumps::RotateClumpY(RpClump *clump, float degrees, bool replace) { RotateAbout(clump, 1, degrees, replace); }
void CClumps::RotateClumpZ(RpClump *clump, float degrees, bool replace) { RotateAbout(clump, 2, degrees, replace); }

void CClumps::SetClumpRotationAndPosition(RpClump *clump, float degrees, float x, float y, float z)
{
    RwFrame *frame = ClumpFrame(clump);
    TRACE_ASSERT(frame);
    if (frame == nullptr)
        return;
    // Replacing the matrix clears the old position as well, so the translation that follows ends
    // exactly at (x, y, z). The up axis is read first for the same reason.
    RwV3d up = RwFrameGetMatrix(frame)->up;
    RwFrameRotate(frame, &up, degrees, rwCOMBINEREPLACE);
    RwV3d move = {x, y, z};
    RwFrameTranslate(frame, &move, rwCOMBINEPOSTCONCAT);
}

// --- Geometry and materials ---

template <typename F> static void ForEachGeometry(RpClump *clump, F f)
{
    if (clump == nullptr)
        return;
    // The engine's callback takes a plain function and a void pointer, so the functor travels by
    // address; it stays valid because the walk ends before this function returns. Returning the
    // atomic keeps the walk going. f runs once per atomic, so a geometry shared by two atomics is
    // handed over twice.
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *data) -> RpAtomic * {
            RpGeometry *geometry = RpAtomicGetGeometry(atomic);
            if (geometry != nullptr)
                (*static_cast<F *>(data))(atomic, geometry);
            return atomic;
        },
        &f);
}

void CClumps::SetClumpLit(RpClump *clump, bool on)
{
    ForEachGeometry(clump, [on](RpAtomic *, RpGeometry *g) {
        RwUInt32 flags = RpGeometryGetFlags(g);
        RpGeometrySetFlags(g, on ? flags | rpGEOMETRYLIGHT : flags & ~(RwUInt32)rpGEOMETRYLIGHT);
    });
}

static void ColourGeometry(RpGeometry *g, const RwRGBA *colour, RwUInt32 flags)
{
    for (RwInt32 m = 0; m < RpGeometryGetNumMaterials(g); m++)
        RpMaterialSetColor(RpGeometryGetMaterial(g, m), colour);
    // Material colours have no effect on the drawing without the modulate flag. Flags are only
    // added here, never cleared.
    RpGeometrySetFlags(g, RpGeometryGetFlags(g) | flags);
}

void CClumps::SetClumpColour(RpClump *clump, const RwRGBA *colour)
{
    if (colour == nullptr)
        return;
    ForEachGeometry(clump,
                    [colour](RpAtomic *, RpGeometry *g) { ColourGeometry(g, colour, rpGEOMETRYMODULATEMATERIALCOLOR); });
}

void CClumps::SetAtomicColour(RpAtomic *atomic, const RwRGBA *colour)
{
    RpGeometry *g = atomic != nullptr ? RpAtomicGetGeometry(atomic) : nullptr;
    if (g != nullptr && colour != nullptr)
        ColourGeometry(g, colour, rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR);
}

// A null colour keeps the old colours, while a null texture removes the texture. The modulate flag
// is not touched, so the colour shows only where it was already set.
void CClumps::SetClumpMaterial(RpClump *clump, const RwRGBA *colour, RwTexture *texture)
{
    ForEachGeometry(clump, [colour, texture](RpAtomic *, RpGeometry *g) {
        for (RwInt32 m = 0; m < RpGeometryGetNumMaterials(g); m++) {
            RpMaterial *material = RpGeometryGetMaterial(g, m);
            if (colour != nullptr)
                RpMaterialSetColor(material, colour);
            RpMaterialSetTexture(material, texture);
        }
    });
}

void CClumps::SetClumpPrelight(RpClump *clump, int r, int g, int b)
{
    ForEachGeometry(clump, [r, g, b](RpAtomic *, RpGeometry *geometry) {
        // Geometry without prelight colours is skipped. The lock tells the engine which data
        // changes, so that it rebuilds its drawing copy after the unlock.
        if (geometry->preLitLum == nullptr || RpGeometryLock(geometry, rpGEOMETRYLOCKPRELIGHT) == nullptr)
            return;
        for (RwInt32 v = 0; v < geometry->numVertices; v++) {
            RwRGBA &c = geometry->preLitLum[v];
            // The old red has to be saved before red is overwritten. With (10, 20, 30), a vertex
            // of red 200, green 180, blue 160, alpha 255 becomes 10, 20, 30, 200. Values above 255
            // wrap: 300 is stored as 44.
            c.alpha = c.red;
            c.red = (RwUInt8)r;
            c.green = (RwUInt8)g;
            c.blue = (RwUInt8)b;
        }
        RpGeometryUnlock(geometry);
    });
}

void CClumps::SetClumpPrelightAlpha(RpClump *clump, int alpha)
{
    ForEachGeometry(clump, [alpha](RpAtomic *, RpGeometry *geometry) {
        if (geometry->preLitLum == nullptr || RpGeometryLock(geometry, rpGEOMETRYLOCKPRELIGHT) == nullptr)
            return;
        for (RwInt32 v = 0; v < geometry->numVertices; v++)
            geometry->preLitLum[v].alpha = (RwUInt8)alpha;
        RpGeometryUnlock(geometry);
    });
}

// Reaches only the first atomic's geometry, while SetClumpPrelightAlpha covers all atomics.
void CClumps::SetClumpVertexAlpha(RpClump *clump, int alpha)
{
    RpAtomic *atomic = GetFirstAtomic(clump);
    RpGeometry *geometry = atomic != nullptr ? RpAtomicGetGeometry(atomic) : nullptr;
    if (geometry == nullptr || geometry->preLitLum == nullptr)
        return;
    for (RwInt32 v = 0; v < geometry->numVertices; v++)
        geometry->preLitLum[v].alpha = (RwUInt8)alpha;
}

// Takes values from zero up to the nearest multiple of step: with step 0.25, 0.30 gives trunc(1.7)
// = 1 and so 0.25, and 0.40 gives trunc(2.1) = 2 and so 0.5. A zero step returns the value
// unchanged, which lets a caller snap only u or only v.
static float Snap(float value, float step)
{
    return step != 0.0f ? step * std::trunc((value + step / 2.0f) / step) : value;
}

bool CClumps::SnapClumpTexCoords(RpClump *clump, float du, float dv)
{
    ForEachGeometry(clump, [du, dv](RpAtomic *, RpGeometry *geometry) {
        if (geometry->texCoords[0] == nullptr || RpGeometryLock(geometry, rpGEOMETRYLOCKTEXCOORDS) == nullptr)
            return;
        for (RwInt32 v = 0; v < geometry->numVertices; v++) {
            geometry->texCoords[0][v].u = Snap(geometry->texCoords[0][v].u, du);
            geometry->texCoords[0][v].v = Snap(geometry->texCoords[0][v].v, dv);
        }
        RpGeometryUnlock(geometry);
    });
    return true;
}

void CClumps::OffsetClumpVerticesZ(RpClump *clump, float zmin, float zmax, float dz)
{
    ForEachGeometry(clump, [zmin, zmax, dz](RpAtomic *, RpGeometry *geometry) {
        if (RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES) == nullptr)
            return;
        // Every morph target is shifted, so blending between shapes does not undo the move. The
        // band includes both ends: with 0 to 1 and dz 2, z = 1 becomes 3 and z = 1.5 stays.
        for (RwInt32 t = 0; t < geometry->numMorphTargets; t++) {
            RwV3d *verts = geometry->morphTarget[t].verts;
            for (RwInt32 v = 0; verts != nullptr && v < geometry->numVertices; v++)
                if (verts[v].z >= zmin && verts[v].z <= zmax)
                    verts[v].z += dz;
        }
        RpGeometryUnlock(geometry);
    });
}

// --- Morph targets ---

void CClumps::ResetMorphTargets(RpClump *clump)
{
    ForEachGeometry(clump, [](RpAtomic *atomic, RpGeometry *geometry) {
        // A geometry with a single shape has no target 1 to blend toward.
        if (geometry->numMorphTargets <= 1)
            return;
        RpInterpolator *interpolator = RpAtomicGetInterpolator(atomic);
        RpInterpolatorSetStartMorphTarget(interpolator, 0, atomic);
        RpInterpolatorSetEndMorphTarget(interpolator, 1, atomic);
        RpInterpolatorSetValue(interpolator, 0.0f, atomic);
    });
}

// Advances the blend and steps to neighbouring targets when it runs over either end. With 3
// targets, scale 1, position 0.75 and d 0.5, 1.25 becomes 0.25 and the pair 0, 1 becomes 1, 2.
// Backwards, 0.25 with d -0.5 becomes 0.75 and 0, 1 becomes 2, 0.
void CClumps::AnimateMorphTargets(RpClump *clump, float time, float speed)
{
    float d = time * speed;
    ForEachGeometry(clump, [d](RpAtomic *atomic, RpGeometry *geometry) {
        int n = geometry->numMorphTargets;
        if (n <= 1)
            return;
        RpInterpolator *interpolator = RpAtomicGetInterpolator(atomic);
        float s = interpolator->time;
        float v = interpolator->position + d;
        int a = interpolator->startMorphTarget, b = interpolator->endMorphTarget;
        // A scale that is not positive would never let the value settle.
        if (s > 0.0f && std::isfinite(v)) {
            if (v >= s) {
                // A value exactly at the scale stays there and shows the end target in full; the
                // wrap comes with the next step.
                while (v > s) {
                    v -= s;
                    a = (a + 1) % n;
                    b = (b + 1) % n;
                }
            } else if (v <= 0.0f) {
                while (v < 0.0f) {
                    v += s;
                    // Adding n first keeps the remainder from going negative when the index is 0.
                    a = (a + n - 1) % n;
                    b = (b + n - 1) % n;
                }
            }
        }
        RpInterpolatorSetStartMorphTarget(interpolator, a, atomic);
        RpInterpolatorSetEndMorphTarget(interpolator, b, atomic);
        RpInterpolatorSetValue(interpolator, v, atomic);
    });
}

// --- Queries ---

int CClumps::CountAtomics(RpClump *clump)
{
    int count = 0;
    if (clump != nullptr)
        RpClumpForAllAtomics(
            clump, [](RpAtomic *atomic, void *data) -> RpAtomic * { return ++*static_cast<int *>(data), atomic; },
            &count);
    return count;
}

RpAtomic *CClumps::GetFirstAtomic(RpClump *clump)
{
    RpAtomic *first = nullptr;
    if (clump != nullptr)
        RpClumpForAllAtomics(
            clump,
            [](RpAtomic *atomic, void *data) -> RpAtomic * {
                *static_cast<RpAtomic **>(data) = atomic;
                // Null ends the walk after the first atomic; returning the atomic would leave the
                // last one in the result.
                return nullptr;
            },
            &first);
    return first;
}

// Each atomic overwrites the value, so the last one with a geometry decides. The radius is in
// model space, without the frame's scale, and is 0 if there is none.
float CClumps::GetClumpRadius(RpClump *clump)
{
    float radius = 0.0f;
    ForEachGeometry(clump, [&radius](RpAtomic *atomic, RpGeometry *) { radius = atomic->boundingSphere.radius; });
    return radius;
}

// The extent along one axis of the last atomic's first morph target.
static float Extent(RpClump *clump, int axis)
{
    float extent = 0.0f;
    ForEachGeometry(clump, [&extent, axis](RpAtomic *, RpGeometry *geometry) {
        RwV3d *verts = geometry->numMorphTargets > 0 ? geometry->morphTarget[0].verts : nullptr;
        if (verts == nullptr || geometry->numVertices == 0)
            return;
        // The infinite starts make the first vertex set both ends; the return above keeps them out
        // of the result when there are no vertices. Values -2, 1 and 3 give 3 - (-2) = 5.
        float low = INFINITY, high = -INFINITY;
        for (RwInt32 v = 0; v < geometry->numVertices; v++) {
            float value = axis == 0 ? verts[v].x : axis == 1 ? verts[v].y : verts[v].z;
            low = value < low ? value : low;
            high = value > high ? value : high;
        }
        extent = high - low;
    });
    return extent;
}

float CClumps::GetClumpWidth(RpClump *clump) { return Extent(clump, 0); }
float CClumps::GetClumpHeight(RpClump *clump) { return Extent(clump, 1); }
float CClumps::GetClumpDepth(RpClump *clump) { return Extent(clump, 2); }

// --- Walks without effect ---

static RpAtomic *VisitAtomic(RpAtomic *atomic, void *) { return atomic; }
static RpMaterial *VisitMaterial(RpMaterial *material, void *) { return material; }

static RpAtomic *VisitAtomicMaterials(RpAtomic *atomic, void *)
{
    if (RpGeometry *geometry = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(geometry, VisitMaterial, nullptr);
    return atomic;
}

void CClumps::VisitClumpAtomics(RpClump *clump)
{
    if (clump != nullptr)
        RpClumpForAllAtomics(clump, VisitAtomic, nullptr);
}

void CClumps::VisitClumpMaterials(RpClump *clump)
{
    if (clump != nullptr)
        RpClumpForAllAtomics(clump, VisitAtomicMaterials, nullptr);
}

// The frame is not kept: nothing would read it.
void CClumps::SetMaterialFrame(RpClump *clump, RwFrame *)
{
    VisitClumpMaterials(clump);
}
