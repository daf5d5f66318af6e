/* The clump chunk (0x10), its geometry list (0x1A), the atomic chunk (0x14)
 * and the atomic's right-to-render sub-chunk (0x1F).
 *
 * Atomics, lights and cameras name their frame and geometry by index into
 * the clump's frame list and geometry list. Indices from a file are checked
 * against those lists: one at or beyond its count fails the read. The clump
 * struct is read in the form its version asks for (4 bytes up to 0x33000,
 * 12 after), a shorter one is refused and any excess skipped; an atomic
 * struct gives at most 16 bytes and the rest is skipped. The geometry list's
 * count sizes an allocation, so it is checked in 64 bits and against the
 * room its chunk has before anything is allocated.
 *
 * Every member is added at the head of its list, so a clump read from a
 * stream lists its members in the reverse of their stream order, and writing
 * it again writes them reversed. A failed read destroys everything built. */
#include "baclump.h"

#include <initializer_list>
#include <limits>

#include "rpworldpriv.h"
#include "rwbytes.h"

namespace
{

// Four 32-bit words: frame index, geometry index, flags and a zero that the reader ignores, so 4 *
// 4 = 16.
constexpr RwUInt32 kAtomicStructSize = 16;
// Three 32-bit counts: atomics, lights, cameras. The writer uses this form whatever the clump
// holds; the 4-byte form, with the atomic count alone, is accepted on reading.
constexpr RwUInt32 kClumpStructSize = 12;
constexpr RwUInt32 kLegacyClumpStructSize = 4;
constexpr RwUInt32 kLastLegacyClumpVersion = 0x33000;

// The right-to-render sub-chunk last read; cleared before each atomic's extension.
struct AtomicRights
{
    // Zero means that the atomic had no such sub-chunk, and ClumpAtomicStreamRead then invokes no
    // rights callback.
    RwUInt32 pluginID;
    RwUInt32 extraData;
};
// The plug-in reader _rpReadAtomicRights fills this while the atomic's extension is being read,
// and ClumpAtomicStreamRead picks it up afterwards. There is a single record, so two atomic reads
// must not overlap.
AtomicRights atomicRights = {0, 0};

// The geometries of a clump, by index; every entry holds a reference.
struct ClumpGeometryList
{
    RpGeometry **geomArray;
    // Counts the filled entries, not the room: it rises by one after an entry has been stored, so
    // a half-built list can be released at any point.
    RwInt32 numGeoms;
};

// The context handed through the void pointer of the clump's member walks.
struct WriteStatus
{
    RwStream *stream;
    rwFrameList *fl;
    // An empty list here switches ClumpAtomicStreamWrite to the stand-alone form, with the
    // geometry written inside the atomic.
    ClumpGeometryList *gl;
    // A callback that fails sets this to FALSE and returns null. RpClumpStreamWrite judges the
    // outcome by this flag, not by what the walks return.
    RwBool success;
};

// Drops the list's own references; a geometry that an atomic also refers to lives on. An empty
// list is accepted, and the fields are reset, so a second call does nothing.
void GeometryListDeinitialize(ClumpGeometryList *gl)
{
    for (RwInt32 i = 0; i < gl->numGeoms; i++)
        RpGeometryDestroy(gl->geomArray[i]);
    if (gl->geomArray)
        RwFree(gl->geomArray);
    gl->geomArray = nullptr;
    gl->numGeoms = 0;
}

// Room for count pointers; false with E_RW_NOMEM when it cannot be had (count > 0).
bool GeometryListAllocate(ClumpGeometryList *gl, RwInt32 count)
{
    gl->geomArray = nullptr;
    gl->numGeoms = 0;
    // Nothing to allocate is a success with a null array, which is how a clump without atomics
    // gets through both reading and writing.
    if (count <= 0)
        return true;
    // Multiplying in 64 bits keeps a large count from wrapping: 0x40000000 pointers of 4 bytes are
    // 2^32 bytes, which 32 bits would hold as 0.
    const RwUInt64 bytes = static_cast<RwUInt64>(count) * sizeof(RpGeometry *);
    if (bytes <= static_cast<RwUInt64>(std::numeric_limits<RwInt32>::max()))
        gl->geomArray = static_cast<RpGeometry **>(RwMalloc(static_cast<size_t>(bytes)));
    // Reached with a null array both when RwMalloc failed and when the size was over the limit and
    // RwMalloc was not called. The size reported with the error is capped so that it fits an
    // RwInt32.
    if (!gl->geomArray)
    {
        RWWORLDERROR(E_RW_NOMEM, bytes > static_cast<RwUInt64>(std::numeric_limits<RwInt32>::max())
                                     ? std::numeric_limits<RwInt32>::max()
                                     : static_cast<RwInt32>(bytes));
        return false;
    }
    return true;
}

// Linear search by pointer. The position found is the index stored in the atomic's struct, so the
// order of the list must not change between writing the list and writing the atomics.
RwInt32 GeometryListFindGeometry(const ClumpGeometryList *gl, const RpGeometry *geometry)
{
    for (RwInt32 i = 0; i < gl->numGeoms; i++)
        if (gl->geomArray[i] == geometry)
            return i;
    return -1;
}

RpAtomic *GeometryListAddAtomicGeometry(RpAtomic *atomic, void *data)
{
    auto *gl = static_cast<ClumpGeometryList *>(data);
    RpGeometry *geometry = atomic->geometry;
    // A geometry shared by several atomics is entered once. The reference taken here lets
    // GeometryListDeinitialize treat a list built from a clump and one read from a stream alike.
    if (geometry && GeometryListFindGeometry(gl, geometry) < 0)
        gl->geomArray[gl->numGeoms++] = _rpGeometryAddRef(geometry);
    return atomic;
}

// The distinct geometries of the clump's atomics in order of first use; null on no memory.
ClumpGeometryList *GeometryListInitialize(ClumpGeometryList *gl, RpClump *clump)
{
    // The number of atomics is the upper bound of distinct geometries, so the callback can append
    // without a check. Five atomics sharing two geometries get room for 5 pointers and end with
    // numGeoms 2.
    if (!GeometryListAllocate(gl, RpClumpGetNumAtomics(clump)))
        return nullptr;
    RpClumpForAllAtomics(clump, GeometryListAddAtomicGeometry, gl);
    return gl;
}

RwUInt32 GeometryListStreamGetSize(const ClumpGeometryList *gl)
{
    // The struct chunk with the 4-byte count. The list's own header is left out, as it is the
    // length written into that header. Two geometries of 100 and 200 bytes give 16 + 112 + 212 =
    // 340.
    RwUInt32 size = rwCHUNKHEADERSIZE + 4;
    for (RwInt32 i = 0; i < gl->numGeoms; i++)
        size += RpGeometryStreamGetSize(gl->geomArray[i]) + rwCHUNKHEADERSIZE;
    return size;
}

bool WriteU32s(RwStream *stream, std::initializer_list<RwUInt32> values)
{
    // Room for four values, so a caller may pass at most four; the atomic struct uses them all.
    RwUInt8 bytes[16];
    RwUInt8 *p = bytes;
    for (RwUInt32 value : values)
        _rwBytesPutUInt32(p, value);
    return RwStreamWrite(stream, bytes, static_cast<RwUInt32>(p - bytes)) != nullptr;
}

bool GeometryListStreamWrite(const ClumpGeometryList *gl, RwStream *stream)
{
    // The count goes out in its own struct chunk ahead of the geometries, the order in which
    // GeometryListStreamRead looks for them.
    if (!RwStreamWriteChunkHeader(stream, rwID_GEOMETRYLIST, GeometryListStreamGetSize(gl)) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, 4) ||
        !WriteU32s(stream, {static_cast<RwUInt32>(gl->numGeoms)}))
        return false;
    for (RwInt32 i = 0; i < gl->numGeoms; i++)
        if (!RpGeometryStreamWrite(gl->geomArray[i], stream))
            return false;
    return true;
}

// Reads the list whose chunk the caller found (length bytes); false with nothing held on failure.
bool GeometryListStreamRead(RwStream *stream, RwUInt32 length, ClumpGeometryList *gl)
{
    gl->geomArray = nullptr;
    gl->numGeoms = 0;
    RwUInt32 structSize = 0;
    RwInt32 count = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &structSize, nullptr) || structSize < 4 ||
        !RwStreamReadInt32(stream, &count, 4) || (structSize > 4 && !RwStreamSkip(stream, structSize - 4)))
        return false;
    /* Every geometry takes at least its chunk header: a count beyond that cannot be true, and is
       refused before room for it is taken. */
    if (count > 0 && static_cast<RwUInt64>(count) * rwCHUNKHEADERSIZE > length)
        return false;
    // A zero or negative count gives an empty list and a successful read. A count that fits the
    // chunk can still be too large here: 300,000,000 entries pass with a length of 3,600,000,000,
    // but at 8 bytes a pointer they need 2,400,000,000 bytes and are refused.
    if (!GeometryListAllocate(gl, count))
        return false;
    for (RwInt32 i = 0; i < count; i++)
    {
        RpGeometry *geometry = nullptr;
        if (RwStreamFindChunk(stream, rwID_GEOMETRY, nullptr, nullptr))
            geometry = RpGeometryStreamRead(stream);
        // numGeoms counts what has been read so far: if the third of five geometries fails, the
        // first two are released and the list is left empty.
        if (!geometry)
        {
            GeometryListDeinitialize(gl);
            return false;
        }
        // RpGeometryStreamRead hands over a reference, which the list keeps, so no further one is
        // added.
        gl->geomArray[gl->numGeoms++] = geometry;
    }
    return true;
}

// Payload of an atomic that names its geometry by index: the struct, the headers of the struct and
// extension chunks, and the plug-in data. With 12-byte headers and no plug-in data that is 16 + 12
// + 12 = 40.
RwUInt32 AtomicInClumpSize(const RpAtomic *atomic)
{
    return kAtomicStructSize + rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE +
           static_cast<RwUInt32>(_rwPluginRegistryGetSize(&atomicTKList, atomic));
}

RpAtomic *ClumpAtomicStreamWrite(RpAtomic *atomic, void *data)
{
    auto *status = static_cast<WriteStatus *>(data);
    // RpAtomicStreamWrite passes two empty lists. Both indices then stay 0 and the geometry itself
    // follows the struct.
    const bool standAlone = status->gl->numGeoms == 0;
    RwInt32 frameIndex = 0;
    RwInt32 geometryIndex = 0;
    bool ok = true;
    // Fails when the atomic's frame is not in the clump's frame list, since no index could name
    // it.
    if (status->fl->numFrames > 0)
        ok = _rwFrameListFindFrame(status->fl, RpAtomicGetFrame(atomic), &frameIndex);
    if (ok && !standAlone)
    {
        geometryIndex = GeometryListFindGeometry(status->gl, atomic->geometry);
        ok = geometryIndex >= 0;
    }
    // The length must match the form chosen: the stand-alone size also covers the geometry chunk,
    // the other one does not.
    const RwUInt32 size = standAlone ? RpAtomicStreamGetSize(atomic) : AtomicInClumpSize(atomic);
    ok = ok && RwStreamWriteChunkHeader(status->stream, rwID_ATOMIC, size) &&
         RwStreamWriteChunkHeader(status->stream, rwID_STRUCT, kAtomicStructSize) &&
         WriteU32s(status->stream, {static_cast<RwUInt32>(frameIndex), static_cast<RwUInt32>(geometryIndex),
                                    RpAtomicGetFlags(atomic), 0});
    // The geometry goes between the struct and the extension, where ClumpAtomicStreamRead looks
    // for it when its geometry list is empty.
    if (ok && standAlone)
        ok = RpGeometryStreamWrite(atomic->geometry, status->stream) != nullptr;
    ok = ok && _rwPluginRegistryWriteDataChunks(&atomicTKList, status->stream, atomic);
    if (!ok)
    {
        status->success = FALSE;
        return nullptr;
    }
    return atomic;
}

// The struct chunk holding a light's or camera's frame index.
bool WriteFrameIndex(WriteStatus *status, RwFrame *frame)
{
    // The index stands in front of the light or camera chunk, not inside it; ReadMemberFrame takes
    // it from there. A null frame, an empty list or a frame outside the clump's hierarchy fails
    // before anything is written.
    RwInt32 index = 0;
    return frame && status->fl->numFrames > 0 && _rwFrameListFindFrame(status->fl, frame, &index) &&
           RwStreamWriteChunkHeader(status->stream, rwID_STRUCT, 4) && RwStreamWriteInt32(status->stream, &index, 4);
}

RpLight *ClumpLightStreamWrite(RpLight *light, void *data)
{
    auto *status = static_cast<WriteStatus *>(data);
    RWASSERTM(RpLightGetFrame(light), "RpLightGetFrame(light)");
    RWASSERTM(status->fl->numFrames, "status->fl.numFrames");
    // WriteFrameIndex refuses a missing frame or an empty frame list itself, so the result does
    // not rest on the assertions above.
    if (!WriteFrameIndex(status, RpLightGetFrame(light)) || !RpLightStreamWrite(light, status->stream))
    {
        status->success = FALSE;
        return nullptr;
    }
    return light;
}

RwCamera *ClumpCameraStreamWrite(RwCamera *camera, void *data)
{
    auto *status = static_cast<WriteStatus *>(data);
    RWASSERTM(RwCameraGetFrame(camera), "RwCameraGetFrame(camera)");
    RWASSERTM(status->fl->numFrames, "status->fl.numFrames");
    if (!WriteFrameIndex(status, RwCameraGetFrame(camera)) || !RwCameraStreamWrite(camera, status->stream))
    {
        status->success = FALSE;
        return nullptr;
    }
    return camera;
}

// The 16 is the struct chunk with the frame index, a 12-byte header and 4 bytes, and the last term
// is the header of the light chunk. A light of 40 bytes adds 16 + 40 + 12 = 68.
RpLight *SumLightSize(RpLight *light, void *data)
{
    *static_cast<RwUInt32 *>(data) += 16 + RpLightStreamGetSize(light) + rwCHUNKHEADERSIZE;
    return light;
}

// Same layout as for a light: the frame index chunk, then the camera chunk with its header.
RwCamera *SumCameraSize(RwCamera *camera, void *data)
{
    *static_cast<RwUInt32 *>(data) += 16 + RwCameraStreamGetSize(camera) + rwCHUNKHEADERSIZE;
    return camera;
}

// AtomicInClumpSize leaves out the atomic's own header, so it is added here.
RpAtomic *SumAtomicSize(RpAtomic *atomic, void *data)
{
    *static_cast<RwUInt32 *>(data) += AtomicInClumpSize(atomic) + rwCHUNKHEADERSIZE;
    return atomic;
}

// The atomic of the chunk whose header the caller found; an empty fl and gl read a stand-alone one.
RpAtomic *ClumpAtomicStreamRead(RwStream *stream, const rwFrameList *fl, const ClumpGeometryList *gl)
{
    RwUInt32 size = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, nullptr))
    {
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }
    // Zeroed first, because a struct shorter than 16 bytes is accepted and its absent words read
    // as 0. One of 8 bytes gives both indices and flags of 0; one of 20 is read up to 16 and the
    // last 4 are skipped.
    RwUInt8 bytes[kAtomicStructSize] = {};
    const RwUInt32 wanted = size < kAtomicStructSize ? size : kAtomicStructSize;
    if ((wanted > 0 && RwStreamRead(stream, bytes, wanted) != wanted) ||
        (size > kAtomicStructSize && !RwStreamSkip(stream, size - kAtomicStructSize)))
    {
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }
    const RwUInt8 *p = bytes;
    const RwUInt32 frameIndex = _rwBytesGetUInt32(p);
    const RwUInt32 geometryIndex = _rwBytesGetUInt32(p);
    const RwUInt32 flags = _rwBytesGetUInt32(p);
    // Compared as unsigned, so a negative index is a huge one and fails too. With 3 frames, 0 to 2
    // pass and 3 fails. An empty list skips its check, as the index is then not used. Both checks
    // come before the atomic is created, so there is nothing to undo.
    if ((fl->numFrames > 0 && frameIndex >= static_cast<RwUInt32>(fl->numFrames)) ||
        (gl->numGeoms > 0 && geometryIndex >= static_cast<RwUInt32>(gl->numGeoms)))
    {
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }

    RpAtomic *atomic = RpAtomicCreate();
    if (!atomic)
        return nullptr;
    RpAtomicSetFlags(atomic, flags);
    if (fl->numFrames > 0)
        RpAtomicSetFrame(atomic, fl->frames[frameIndex]);
    // The atomic takes its own reference, so the caller can release the geometry list once the
    // members are read.
    if (gl->numGeoms > 0)
        RpAtomicSetGeometry(atomic, gl->geomArray[geometryIndex], 0);
    else
    {
        RpGeometry *geometry = nullptr;
        if (RwStreamFindChunk(stream, rwID_GEOMETRY, nullptr, nullptr))
            geometry = RpGeometryStreamRead(stream);
        if (!geometry)
        {
            RpAtomicDestroy(atomic);
            RWWORLDERROR(E_RW_READ);
            return nullptr;
        }
        RpAtomicSetGeometry(atomic, geometry, 0);
        // Gives up the reference from the stream read; the atomic holds its own and is now the
        // owner.
        RpGeometryDestroy(geometry);
    }

    // Without this, an atomic lacking the sub-chunk would take over the rights of the one read
    // before it.
    atomicRights = {0, 0};
    if (!_rwPluginRegistryReadDataChunks(&atomicTKList, stream, atomic))
    {
        RpAtomicDestroy(atomic);
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }
    // Invoked after the whole extension has been read, so the callback finds the atomic's other
    // plug-in data in place, whatever order the sub-chunks came in.
    if (atomicRights.pluginID)
        _rwPluginRegistryInvokeRights(&atomicTKList, atomicRights.pluginID, atomic, atomicRights.extraData);
    return atomic;
}

// The frame of a light or camera: a struct holding an index into fl; null when missing or out of range.
RwFrame *ReadMemberFrame(RwStream *stream, const rwFrameList *fl)
{
    RwUInt32 size = 0;
    RwInt32 index = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, nullptr) || size < 4 || !RwStreamReadInt32(stream, &index, 4) ||
        (size > 4 && !RwStreamSkip(stream, size - 4)))
        return nullptr;
    // The index is signed here, so negative values need their own test. With an empty frame list
    // no index passes.
    if (index < 0 || index >= fl->numFrames)
        return nullptr;
    return fl->frames[index];
}

// Reads the atomics, lights and cameras; false on the first failure (what was added stays in the clump).
bool ReadMembers(RwStream *stream, RpClump *clump, const RpClumpChunkInfo &info, const rwFrameList *fl,
                 const ClumpGeometryList *gl)
{
    for (RwInt32 i = 0; i < info.numAtomics; i++)
    {
        RpAtomic *atomic = nullptr;
        if (RwStreamFindChunk(stream, rwID_ATOMIC, nullptr, nullptr))
            atomic = ClumpAtomicStreamRead(stream, fl, gl);
        if (!atomic)
            return false;
        // From here on the clump owns the atomic, and destroying the clump after a later failure
        // also frees it.
        RpClumpAddAtomic(clump, atomic);
    }
    for (RwInt32 i = 0; i < info.numLights; i++)
    {
        // The frame is settled before the light is created, so a bad index leaves no light to
        // clean up. The same order holds for the cameras below.
        RwFrame *frame = ReadMemberFrame(stream, fl);
        if (!frame || !RwStreamFindChunk(stream, rwID_LIGHT, nullptr, nullptr))
            return false;
        RpLight *light = RpLightStreamRead(stream);
        if (!light)
            return false;
        RpLightSetFrame(light, frame);
        RpClumpAddLight(clump, light);
    }
    for (RwInt32 i = 0; i < info.numCameras; i++)
    {
        RwFrame *frame = ReadMemberFrame(stream, fl);
        if (!frame || !RwStreamFindChunk(stream, rwID_CAMERA, nullptr, nullptr))
            return false;
        RwCamera *camera = RwCameraStreamRead(stream);
        if (!camera)
            return false;
        RwCameraSetFrame(camera, frame);
        RpClumpAddCamera(clump, camera);
    }
    return true;
}

// The clump struct in the form its version asks for; false when shorter or short.
bool ReadClumpStruct(RwStream *stream, RwUInt32 size, RwUInt32 version, RpClumpChunkInfo *info)
{
    // The version decides, not the size: at 0x33000 four bytes are read even from a 12-byte struct
    // and the other 8 are skipped, while at 0x33001 a 4-byte struct is refused.
    const RwUInt32 wanted = version > kLastLegacyClumpVersion ? kClumpStructSize : kLegacyClumpStructSize;
    // The zeros supply the light and camera counts that the 4-byte form does not carry.
    RwUInt8 bytes[kClumpStructSize] = {};
    if (size < wanted || RwStreamRead(stream, bytes, wanted) != wanted ||
        (size > wanted && !RwStreamSkip(stream, size - wanted)))
        return false;
    const RwUInt8 *p = bytes;
    // A value of 0x80000000 or more turns negative in the cast, and the loops in ReadMembers then
    // run zero times.
    info->numAtomics = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->numLights = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->numCameras = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    return true;
}

} // namespace

/* --- Sizes --- */

RwUInt32 RpAtomicStreamGetSize(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRET(atomic, 0);
    RWASSERTRETM(atomic->geometry, "atomic->geometry", 0);
    // The three headers belong to the struct, geometry and extension chunks. A geometry of 200
    // bytes without atomic plug-in data gives 16 + 200 + 36 = 252. The atomic's own header is not
    // included.
    return kAtomicStructSize + RpGeometryStreamGetSize(atomic->geometry) +
           static_cast<RwUInt32>(_rwPluginRegistryGetSize(&atomicTKList, atomic)) + 3 * rwCHUNKHEADERSIZE;
}

RwUInt32 RpClumpStreamGetSize(RpClump *clump)
{
    RWAPIFUNCTION();
    RWASSERTRET(clump, 0);
    rwFrameList fl;
    if (!_rwFrameListInitialize(&fl, RpClumpGetFrame(clump)))
        return 0;
    ClumpGeometryList gl;
    if (!GeometryListInitialize(&gl, clump))
    {
        _rwFrameListDeinitialize(&fl);
        return 0;
    }
    // The sum follows the order of writing: struct, frame list, geometry list, members, extension.
    // What RpClumpStreamWrite puts out must change together with it.
    RwUInt32 size = rwCHUNKHEADERSIZE + kClumpStructSize;
    size += _rwFrameListStreamGetSize(&fl) + rwCHUNKHEADERSIZE;
    size += GeometryListStreamGetSize(&gl) + rwCHUNKHEADERSIZE;
    // The lists were needed for their sizes alone; the member walks below measure the objects
    // themselves.
    GeometryListDeinitialize(&gl);
    _rwFrameListDeinitialize(&fl);
    RpClumpForAllAtomics(clump, SumAtomicSize, &size);
    RpClumpForAllLights(clump, SumLightSize, &size);
    RpClumpForAllCameras(clump, SumCameraSize, &size);
    // The last header is that of the extension chunk; the clump's own header is left to the
    // caller.
    return size + static_cast<RwUInt32>(_rwPluginRegistryGetSize(&clumpTKList, clump)) + rwCHUNKHEADERSIZE;
}

/* --- Writing --- */

RpAtomic *RpAtomicStreamWrite(RpAtomic *atomic, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(atomic, nullptr);
    RWASSERTRET(stream, nullptr);
    RWASSERTRETM(atomic->geometry, "atomic->geometry", nullptr);
    // Empty lists select the stand-alone form: frame index 0, geometry written in full.
    rwFrameList fl = {nullptr, 0};
    ClumpGeometryList gl = {nullptr, 0};
    WriteStatus status = {stream, &fl, &gl, TRUE};
    return ClumpAtomicStreamWrite(atomic, &status);
}

RpClump *RpClumpStreamWrite(RpClump *clump, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(clump, nullptr);
    RWASSERTRET(stream, nullptr);
    RWASSERTRETM(RpClumpGetFrame(clump), "RpClumpGetFrame(clump)", nullptr);
    const RwInt32 numLights = RpClumpGetNumLights(clump);
    const RwInt32 numCameras = RpClumpGetNumCameras(clump);
    // The header carries the length of everything that follows, so the whole clump is measured
    // before its first byte is written.
    if (!RwStreamWriteChunkHeader(stream, rwID_CLUMP, RpClumpStreamGetSize(clump)) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, kClumpStructSize) ||
        !WriteU32s(stream, {static_cast<RwUInt32>(RpClumpGetNumAtomics(clump)), static_cast<RwUInt32>(numLights),
                            static_cast<RwUInt32>(numCameras)}))
        return nullptr;
    rwFrameList fl;
    if (!_rwFrameListInitialize(&fl, RpClumpGetFrame(clump)))
        return nullptr;
    ClumpGeometryList gl = {nullptr, 0};
    // Starts as FALSE and turns TRUE once both lists are out, so a failure in either one is caught
    // by the check after the cleanup.
    WriteStatus status = {stream, &fl, &gl, FALSE};
    if (_rwFrameListStreamWrite(&fl, stream) && GeometryListInitialize(&gl, clump) &&
        GeometryListStreamWrite(&gl, stream))
    {
        status.success = TRUE;
        RpClumpForAllAtomics(clump, ClumpAtomicStreamWrite, &status);
        // The flag is tested between the walks so that no light or camera is written after a
        // failed member.
        if (numLights > 0 && status.success)
            RpClumpForAllLights(clump, ClumpLightStreamWrite, &status);
        if (numCameras > 0 && status.success)
            RpClumpForAllCameras(clump, ClumpCameraStreamWrite, &status);
    }
    // Runs on success and failure alike. gl began empty, so this also holds when the frame list
    // failed and the geometry list was not built.
    GeometryListDeinitialize(&gl);
    _rwFrameListDeinitialize(&fl);
    if (!status.success || !_rwPluginRegistryWriteDataChunks(&clumpTKList, stream, clump))
        return nullptr;
    return clump;
}

/* --- Reading --- */

RpAtomic *RpAtomicStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    // The caller has already found the atomic's chunk header. With both lists empty the stored
    // indices are ignored, no frame is set, and the geometry is read from inside the atomic.
    const rwFrameList fl = {nullptr, 0};
    const ClumpGeometryList gl = {nullptr, 0};
    return ClumpAtomicStreamRead(stream, &fl, &gl);
}

RpClump *RpClumpStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RwUInt32 size = 0;
    RwUInt32 version = 0;
    RpClumpChunkInfo info = {0, 0, 0};
    // The caller has already consumed the clump's header. The struct is read before the clump is
    // created, so this failure has nothing to destroy.
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version) || !ReadClumpStruct(stream, size, version, &info))
    {
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }
    RpClump *clump = RpClumpCreate();
    if (!clump)
        return nullptr;

    rwFrameList fl = {nullptr, 0};
    if (!RwStreamFindChunk(stream, rwID_FRAMELIST, nullptr, nullptr) || !_rwFrameListStreamRead(stream, &fl))
    {
        RpClumpDestroy(clump);
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }
    // The first frame becomes the clump's root. It is attached before the geometries are read so
    // that a later failure, by destroying the clump, also takes the frames with it.
    RpClumpSetFrame(clump, fl.frames[0]);

    RwUInt32 listLength = 0;
    ClumpGeometryList gl = {nullptr, 0};
    if (!RwStreamFindChunk(stream, rwID_GEOMETRYLIST, &listLength, nullptr) ||
        !GeometryListStreamRead(stream, listLength, &gl))
    {
        _rwFrameListDeinitialize(&fl);
        RpClumpDestroy(clump);
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }

    const bool membersRead = ReadMembers(stream, clump, info, &fl, &gl);
    // Both lists go before the result is looked at: they served to resolve indices, and the
    // members now hold their frames and geometries themselves.
    GeometryListDeinitialize(&gl);
    _rwFrameListDeinitialize(&fl);
    // The clump's extension comes last in the stream and is not tried when a member has failed.
    if (!membersRead || !_rwPluginRegistryReadDataChunks(&clumpTKList, stream, clump))
    {
        RpClumpDestroy(clump);
        RWWORLDERROR(E_RW_READ);
        return nullptr;
    }
    return clump;
}

RpClumpChunkInfo *_rpClumpChunkInfoRead(RwStream *stream, RpClumpChunkInfo *clumpChunkInfo, RwInt32 *bytesRead)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(clumpChunkInfo, nullptr);
    RWASSERTRET(bytesRead, nullptr);
    RwUInt32 size = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version))
        return nullptr;
    // Filled locally first, so the caller's info and byte count stay untouched on failure. The
    // byte count covers the struct chunk with its header: a 12-byte struct gives 24.
    RpClumpChunkInfo info = {0, 0, 0};
    if (!ReadClumpStruct(stream, size, version, &info))
        return nullptr;
    *clumpChunkInfo = info;
    *bytesRead = static_cast<RwInt32>(size + rwCHUNKHEADERSIZE);
    return clumpChunkInfo;
}

/* --- Right-to-render sub-chunk --- */

RwStream *_rpReadAtomicRights(RwStream *stream, RwInt32 length, void *, RwInt32, RwInt32)
{
    RWFUNCTION();
    RWASSERTM((length == 4) || (length == 8), "(len == 4) || (len == 8)");
    // A 4-byte payload holds the plug-in ID alone; the zeroed rest then gives an extraData of 0.
    RwUInt8 bytes[8] = {};
    const RwUInt32 wanted = length == 8 ? 8 : 4;
    if (RwStreamRead(stream, bytes, wanted) != wanted)
        return nullptr;
    const RwUInt8 *p = bytes;
    // Only recorded here. The rights are applied by ClumpAtomicStreamRead once the extension is
    // complete.
    atomicRights.pluginID = _rwBytesGetUInt32(p);
    atomicRights.extraData = _rwBytesGetUInt32(p);
    return stream;
}

RwStream *_rpWriteAtomicRights(RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    const auto *atomic = static_cast<const RpAtomic *>(object);
    RWASSERTRETM(atomic->pipeline, "at->pipeline", nullptr);
    RWASSERTM(atomic->pipeline->pluginId, "at->pipeline->pluginId");
    // Two words, 8 bytes, in the order in which _rpReadAtomicRights takes them;
    // _rpSizeAtomicRights has to report the same length.
    return WriteU32s(stream, {atomic->pipeline->pluginId, atomic->pipeline->pluginValue}) ? stream : nullptr;
}

RwInt32 _rpSizeAtomicRights(const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    const auto *atomic = static_cast<const RpAtomic *>(object);
    // Tests the same two conditions that the writer asserts, so a size of 8 is reported just for
    // an atomic whose pipeline has a plug-in ID.
    return (atomic->pipeline && atomic->pipeline->pluginId) ? 8 : 0;
}
