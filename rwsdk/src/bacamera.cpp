/* Cameras: records, settings, the view matrix and frustum rebuilt at each
 * synchronisation of the camera's frame, the sphere test, and the begin and
 * end of an update.
 *
 * The arithmetic is single precision step by step in the order written here
 * (depth scale and shift, view matrices, corners and planes); callers compare
 * these results with stored and golden values.
 *
 * The engine's current camera is set by a begin update, also one the device
 * refuses (it stays set until a successful end update), and is cleared when
 * that camera is destroyed, so nothing reads a freed camera through it. A
 * camera without a frame buffer or without a frame refuses begin update and
 * clear instead of following a null pointer. */
#include "bacamera.h"

#include <bit>
#include <cmath>

#include "rwcore.h"
#include "rwmodules.h"

// Setters store a camera's projection settings and mark its frame; the next synchronisation calls
// CameraSync, which combines those settings with the frame's world matrix into the view matrix,
// corners, planes and box that the sphere test later reads. Depth scale and shift need no frame,
// so the setters that affect them recompute them at once. Begin and end update run through
// function pointers held in the camera; the defaults here make it current and call the device.
// Plug-ins add to this registry's size, so they must register before _rwCameraOpen takes the free
// list's entry size from it.
RwPluginRegistry cameraTKList = rwPLUGINREGISTRYINIT(sizeof(RwCamera));

namespace
{

struct rwCameraGlobals
{
    RwFreeList *cameraFreeList;
};

// globalsOffset locates the module's block inside the engine globals, and numInstances is the
// "module open" test that the public functions make before touching a camera.
RwModuleInfo cameraModule;
// Static storage handed to the free list creation for the list's own header; the camera entries
// live in separate blocks.
RwFreeList cameraFreeListSpace;
// Both sizes are read only in _rwCameraOpen, so a change while the module is open has no effect on
// the existing list.
RwInt32 cameraFreeListBlockSize = 4;
RwInt32 cameraFreeListPreallocBlocks = 1;

// Usable only once _rwCameraOpen has stored globalsOffset, because the address is computed from
// it.
#define RWCAMERAGLOBAL(var) (RWMODULEGLOBAL(rwCameraGlobals, cameraModule)->var)

/* The device's screen depth range (what Im2D reports as its near and far screen z). */
RwReal CameraNearScreenZ(void)
{
    return RWSRCGLOBAL(dOpenDevice).zBufferNear;
}

RwReal CameraFarScreenZ(void)
{
    return RWSRCGLOBAL(dOpenDevice).zBufferFar;
}

RwFrame *CameraFrame(const RwCamera *camera)
{
    return static_cast<RwFrame *>(rwObjectGetParent(camera));
}

// Asks the frame system to synchronise this frame again, which leads back to CameraSync. Without a
// frame nothing is marked and the derived data stays as it was.
void CameraMarkFrame(RwCamera *camera)
{
    if (RwFrame *frame = CameraFrame(camera))
        RwFrameUpdateObjects(frame);
}

RwReal Dot(const RwV3d &a, const RwV3d &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/* s1 * v1 + s2 * v2, each product rounded before the sum. */
RwV3d Combine(RwReal s1, const RwV3d &v1, RwReal s2, const RwV3d &v2)
{
    return RwV3d{s1 * v1.x + s2 * v2.x, s1 * v1.y + s2 * v2.y, s1 * v1.z + s2 * v2.z};
}

RwV3d Add(const RwV3d &a, const RwV3d &b)
{
    return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z};
}

RwV3d Sub(const RwV3d &a, const RwV3d &b)
{
    return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z};
}

RwV3d Scale(const RwV3d &v, RwReal s)
{
    return RwV3d{v.x * s, v.y * s, v.z * s};
}

RwV3d Negate(const RwV3d &v)
{
    return RwV3d{-v.x, -v.y, -v.z};
}

RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    RwV3d out;
    RwV3dCrossProduct(&out, &a, &b);
    return out;
}

// The vector must not have zero length. The edges passed in join distinct frustum corners, which
// requires near and far to differ and the view window to be non-zero.
RwV3d Unit(const RwV3d &v)
{
    return Scale(v, _rwInvSqrt(Dot(v, v)));
}

// Stores the plane through onPlane, with the distance measured along normal; normal should have
// unit length so that differences from it are true distances.
void SetPlane(RwFrustumPlane *plane, const RwV3d &normal, const RwV3d &onPlane)
{
    plane->plane.normal = normal;
    plane->plane.distance = Dot(normal, onPlane);
    // The sign bit is tested, not "less than zero", so -0 counts as negative. With at = (0, 0, 1)
    // the far plane gets flags 1, 1, 1, while the near plane's negated normal (-0, -0, -1) gets 0,
    // 0, 0.
    plane->closestX = std::signbit(normal.x) ? 0 : 1;
    plane->closestY = std::signbit(normal.y) ? 0 : 1;
    plane->closestZ = std::signbit(normal.z) ? 0 : 1;
    plane->pad = 0;
}

/* Planes 0 to 3 from the corners (both projections share them). */
void CameraBuildFarNearLeftTop(RwCamera *camera, const RwV3d &at)
{
    // The corners must already be in world space. For an identity frame with near 0.05 and far 10,
    // plane 0 becomes normal (0, 0, 1) with distance 10, and plane 1 becomes (0, 0, -1) with
    // distance -0.05.
    const RwV3d *c = camera->frustumCorners;
    SetPlane(&camera->frustumPlanes[0], at, c[4]);
    SetPlane(&camera->frustumPlanes[1], Negate(at), c[0]);
    // Two edges leaving corner 5 span each side plane, and the order of the cross product's
    // factors makes the normal point outwards. With an identity frame and a (1, 1) window in
    // perspective this gives about (-0.707, 0, -0.707). Swapping the factors would flip the normal
    // and invert the sphere test.
    SetPlane(&camera->frustumPlanes[2], Unit(Cross(Sub(c[1], c[5]), Sub(c[6], c[5]))), c[1]);
    SetPlane(&camera->frustumPlanes[3], Unit(Cross(Sub(c[4], c[5]), Sub(c[1], c[5]))), c[1]);
}

/* Rows of the view matrix from X, Y, the at vector and the offsets lx/gx and ly/gy. */
void CameraSetViewMatrix(RwCamera *camera, const RwV3d &X, const RwV3d &Y, const RwMatrix *ltm, RwReal kx,
                         RwReal ky)
{
    const RwV3d &a = ltm->at;
    const RwV3d &p = ltm->pos;
    RwMatrix *view = &camera->viewMatrix;
    // X, Y and at end up as the matrix's columns, so transforming a point v yields (X.v, Y.v,
    // at.v) plus pos. The third component is therefore the depth of v along at, measured from the
    // camera position.
    view->right = RwV3d{X.x, Y.x, a.x};
    view->up = RwV3d{X.y, Y.y, a.y};
    view->at = RwV3d{X.z, Y.z, a.z};
    view->pos = RwV3d{0.5f - (kx + Dot(X, p)), 0.5f - (ky + Dot(Y, p)), -Dot(a, p)};
    // The rows were written directly, so the matrix's type flags have to be worked out again from
    // the values before other matrix code relies on them.
    RwMatrixOptimize(view, nullptr);
}

// Builds x and y so that, after division by depth, the window spans 0 to 1, with the +x and +y
// edges at 0. With an identity frame, window (1, 1) and no offset, hx is -0.5 and lx is 0.5: the
// point (1, 0, 2) gives x = -0.5 + 1 = 0.5, and 0.5 / 2 = 0.25. The offset enters x and y with
// opposite signs, matching the corner code.
void CameraBuildPerspViewMatrix(RwCamera *camera, const RwMatrix *ltm)
{
    const RwV2d &o = camera->viewOffset;
    const RwReal hx = -0.5f * camera->recipViewWindow.x;
    const RwReal lx = 0.5f - hx * o.x;
    const RwReal hy = -0.5f * camera->recipViewWindow.y;
    const RwReal ly = 0.5f + hy * o.y;
    CameraSetViewMatrix(camera, Combine(hx, ltm->right, lx, ltm->at), Combine(hy, ltm->up, ly, ltm->at), ltm, lx,
                        ly);
}

// Here x and y already lie in 0 to 1 without a division by depth, so the constant 0.5 per unit of
// depth used in perspective is absent and at contributes only the offset's shear. With an identity
// frame, window (1, 1) and no offset, x = 1 maps to -0.5 + 0.5 = 0 and x = -1 maps to 1.
void CameraBuildParallelViewMatrix(RwCamera *camera, const RwMatrix *ltm)
{
    RWASSERT(camera);
    RWASSERT((((const RwObject *)(camera))->type)==(4));
    RWASSERT(ltm);
    const RwV2d &o = camera->viewOffset;
    const RwReal hx = -0.5f * camera->recipViewWindow.x;
    const RwReal gx = -(hx * o.x);
    const RwReal hy = -0.5f * camera->recipViewWindow.y;
    const RwReal gy = hy * o.y;
    CameraSetViewMatrix(camera, Combine(hx, ltm->right, gx, ltm->at), Combine(hy, ltm->up, gy, ltm->at), ltm, gx,
                        gy);
}

void CameraBuildPerspClipPlanes(RwCamera *camera, const RwMatrix *ltm)
{
    const RwV3d &r = ltm->right;
    const RwV3d &u = ltm->up;
    const RwV3d &a = ltm->at;
    const RwV3d &p = ltm->pos;
    const RwV2d &o = camera->viewOffset;
    const RwV2d &w = camera->viewWindow;

    // The centre of projection is moved by -o.x along right and +o.y along up. These signs must
    // agree with lx and ly in CameraBuildPerspViewMatrix, or culling and drawing would use
    // different volumes.
    const RwV3d e = Combine(o.y, u, -o.x, r);
    const RwV3d Wx = Scale(r, w.x);
    const RwV3d Wy = Scale(u, w.y);
    // Offsets from the camera position to the window's corners at depth 1, in the corner order
    // documented for frustumCorners. The plane code depends on that order.
    const RwV3d d[4] = {
        Add(Add(a, Wx), Wy),
        Add(Sub(a, Wx), Wy),
        Sub(Sub(a, Wx), Wy),
        Sub(Add(a, Wx), Wy),
    };
    const RwV3d centre = Add(p, e);
    for (RwInt32 i = 0; i < 4; i++)
    {
        // The ray runs from the shifted centre through the window corner, so the offset cancels at
        // depth 1. With an identity frame, window (1, 1) and offset (0.5, 0), corner 0 has
        // direction (1.5, 1, 1): depth 1 gives (1, 1, 1) and depth 2 gives (2.5, 2, 2).
        const RwV3d dir = Sub(d[i], e);
        camera->frustumCorners[i] = Add(centre, Scale(dir, camera->nearPlane));
        camera->frustumCorners[i + 4] = Add(centre, Scale(dir, camera->farPlane));
    }

    CameraBuildFarNearLeftTop(camera, a);
    const RwV3d *c = camera->frustumCorners;
    // Opposite sides of a perspective frustum are not parallel, so these two planes need their own
    // cross products; both pass through corner 3.
    SetPlane(&camera->frustumPlanes[4], Unit(Cross(Sub(c[3], c[7]), Sub(c[4], c[7]))), c[3]);
    SetPlane(&camera->frustumPlanes[5], Unit(Cross(Sub(c[6], c[7]), Sub(c[3], c[7]))), c[3]);
}

void CameraBuildParallelClipPlanes(RwCamera *camera, const RwMatrix *ltm)
{
    const RwV2d &o = camera->viewOffset;
    const RwV2d &w = camera->viewWindow;
    const RwReal depths[2] = {camera->nearPlane, camera->farPlane};
    for (RwInt32 k = 0; k < 2; k++)
    {
        const RwReal z = depths[k];
        // The offset shears the box along its depth and vanishes at depth 1. With o.x = 0.5, near
        // 0.05 shifts x by -0.475 and far 10 shifts it by +4.5.
        const RwReal sx = -o.x * (1.0f - z);
        const RwReal sy = o.y * (1.0f - z);
        RwV3d *c = &camera->frustumCorners[4 * k];
        c[0] = RwV3d{w.x + sx, w.y + sy, z};
        c[1] = RwV3d{-w.x + sx, w.y + sy, z};
        c[2] = RwV3d{-w.x + sx, -w.y + sy, z};
        c[3] = RwV3d{w.x + sx, -w.y + sy, z};
    }
    // The corners were built in the camera's local space and are replaced here by their world
    // positions. This has to come before the planes, which are taken from world-space corners.
    RwV3dTransformPoints(camera->frustumCorners, camera->frustumCorners, 8, ltm);

    CameraBuildFarNearLeftTop(camera, ltm->at);
    const RwV3d *c = camera->frustumCorners;
    // Opposite sides of a parallel volume share a direction, so the normals of planes 2 and 3 are
    // reversed instead of derived again. Those planes must be filled first; corner 3 lies on both
    // new planes.
    SetPlane(&camera->frustumPlanes[4], Negate(camera->frustumPlanes[2].plane.normal), c[3]);
    SetPlane(&camera->frustumPlanes[5], Negate(camera->frustumPlanes[3].plane.normal), c[3]);
}

/* The sync callback: the frame's world matrix is valid when synchronisation calls it. */
RwObjectHasFrame *CameraSync(RwObjectHasFrame *object)
{
    // The cast relies on the RwObjectHasFrame being the first member of RwCamera.
    RwCamera *camera = reinterpret_cast<RwCamera *>(object);
    RWASSERTRET(camera, object);
    RWASSERT((((const RwObject *)(camera))->type)==(4));
    RwFrame *frame = CameraFrame(camera);
    const RwMatrix *cameraLTM = frame ? &frame->ltm : nullptr;
    RWASSERTRET(cameraLTM, object);

    if (camera->projection == rwPERSPECTIVE)
    {
        CameraBuildPerspViewMatrix(camera, cameraLTM);
        CameraBuildPerspClipPlanes(camera, cameraLTM);
    }
    else
    {
        CameraBuildParallelViewMatrix(camera, cameraLTM);
        CameraBuildParallelClipPlanes(camera, cameraLTM);
    }
    // Must follow the clip plane builders, since they are what fills the eight corners.
    RwBBoxCalculate(&camera->frustumBoundBox, camera->frustumCorners, 8);
    return object;
}

// Finds the line that maps depth to device z as zScale * d + zShift, where d is the depth itself
// in parallel projection and its reciprocal in perspective. With near 0.05, far 10 and a device
// range of 0 to 1, d runs from 20 to 0.1, giving a scale of about -0.05024 and a shift of about
// 1.00492: near lands on 0.0001 and far on 0.9999.
void CameraUpdateZShiftScale(RwCamera *camera)
{
    const RwReal zn = CameraNearScreenZ();
    const RwReal zf = CameraFarScreenZ();
    RwReal dn;
    RwReal df;
    if (camera->projection == rwPARALLEL)
    {
        dn = camera->nearPlane;
        df = camera->farPlane;
    }
    else
    {
        dn = 1.0f / camera->nearPlane;
        df = 1.0f / camera->farPlane;
    }
    // Both ends are pulled in by 0.01% of the device range, which leaves room for rounding before
    // a depth at a clip plane leaves that range.
    const RwReal m = (zf - zn) * 0.0001f;
    const RwReal zfIn = zf - m;
    const RwReal znIn = zn + m;

    /* Equal depths (near == far) give no range to map: keep the last scale and
     * shift rather than dividing by zero. */
    const RwReal zInWidth = df - dn;
    const RwUInt32 zInWidBits = std::bit_cast<RwUInt32>(zInWidth);
    RWASSERTM(0 != zInWidBits, "0 != zInWid.nInt");
    // Masking off the sign bit treats +0 and -0 alike.
    if ((zInWidBits & 0x7FFFFFFFu) == 0)
        return;

    camera->zScale = (zfIn - znIn) / zInWidth;
    // Averages the two end conditions, so near and far are treated symmetrically instead of one
    // end collecting the rounding error.
    camera->zShift = ((zfIn + znIn) - camera->zScale * (dn + df)) * 0.5f;
}

RwCamera *CameraBeginUpdate(RwCamera *camera)
{
    /* Without a frame buffer or a frame the device has nothing to draw into or
     * no transform to draw with: refuse before the camera becomes current. */
    RWASSERTRET(camera->frameBuffer, nullptr);
    RWASSERT(camera->nearPlane > 0.0f);
    RWASSERT(camera->nearPlane < camera->farPlane);
    if (camera->zBuffer)
    {
        // Colour and depth rasters are compared through their parents, so sub-rasters are judged
        // by the full surfaces they belong to.
        RWASSERT(camera->frameBuffer->parent->width == camera->zBuffer->parent->width);
        RWASSERT(camera->frameBuffer->parent->height == camera->zBuffer->parent->height);
    }
    RWASSERTRET(RwCameraGetFrame(camera), nullptr);

    RWSRCGLOBAL(curCamera) = camera;
    // Settings changed since the last synchronisation reach the view matrix and planes here, so
    // this must run before the device is handed the camera.
    _rwFrameSyncDirty();
    // The plane builders use the frame's at vector as a unit normal without normalising it; a
    // scaled frame would distort the plane distances.
    RWASSERT(rwMATRIXTYPEORTHONORMAL & (RwFrameGetLTM(RwCameraGetFrame(camera)))->flags);

    RwStandardFunc CameraBeginUpdateFunc = RWSRCGLOBAL(stdFunc)[rwSTANDARDCAMERABEGINUPDATE];
    RWASSERTRET(NULL != CameraBeginUpdateFunc, nullptr);
    if (!CameraBeginUpdateFunc(nullptr, camera, 0))
        return nullptr;
    // Reached only when the device has accepted the camera, so pipelines are not set up for a
    // refused update.
    _rwPipeInitForCamera(camera);
    return camera;
}

RwCamera *CameraEndUpdate(RwCamera *camera)
{
    RWASSERT(camera == RWSRCGLOBAL(curCamera));
    RwStandardFunc CameraEndUpdateFunc = RWSRCGLOBAL(stdFunc)[rwSTANDARDCAMERAENDUPDATE];
    RWASSERTRET(NULL != CameraEndUpdateFunc, nullptr);
    // The device ends the update while the camera is still current; only its success clears the
    // pointer.
    if (!CameraEndUpdateFunc(nullptr, camera, 0))
        return nullptr;
    RWSRCGLOBAL(curCamera) = nullptr;
    return camera;
}

} // namespace

// A const at namespace scope has internal linkage in C++; extern makes this size visible to other
// translation units.
extern const RwInt32 _rwCameraModuleDataSize = sizeof(rwCameraGlobals);

/* Every call on a camera: module open, camera not null, type 4. */
#define CAMERAASSERT(camera, failure)                          \
    do                                                         \
    {                                                          \
        RWASSERTRET(cameraModule.numInstances, failure);       \
        RWASSERTRET(camera, failure);                          \
        RWASSERT((((const RwObject *)(camera))->type)==(4));   \
    } while (0)

/* --- Module --- */

void CameraFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    cameraFreeListBlockSize = blockSize;
    cameraFreeListPreallocBlocks = numBlocksToPrealloc;
}

void *_rwCameraOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Must come first: the macro on the next statement finds its storage through this offset.
    cameraModule.globalsOffset = offset;
    // sizeOfStruct covers RwCamera plus the data of the plug-ins registered so far, which fixes
    // the entry size for the life of this list.
    RWCAMERAGLOBAL(cameraFreeList) = RwFreeListCreateAndPreallocateSpace(
        cameraTKList.sizeOfStruct, cameraFreeListBlockSize, 4, cameraFreeListPreallocBlocks, &cameraFreeListSpace);
    if (!RWCAMERAGLOBAL(cameraFreeList))
        return nullptr;
    // Counted only after the list exists, so a failed open leaves the public functions refusing
    // calls.
    cameraModule.numInstances++;
    return instance;
}

void *_rwCameraClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (RWCAMERAGLOBAL(cameraFreeList))
    {
        // The blocks go with the list, so cameras not destroyed before this point become dangling
        // pointers.
        RwFreeListDestroy(RWCAMERAGLOBAL(cameraFreeList));
        RWCAMERAGLOBAL(cameraFreeList) = nullptr;
    }
    cameraModule.numInstances--;
    return instance;
}

/* --- Life cycle --- */

RwCamera *RwCameraCreate(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(cameraModule.numInstances, nullptr);

    RwCamera *camera = static_cast<RwCamera *>(RwFreeListAlloc(RWCAMERAGLOBAL(cameraFreeList)));
    if (!camera)
        return nullptr;
    RWASSERT(RWFREELISTALIGNED(camera, RWCAMERAGLOBAL(cameraFreeList)));

    rwObjectInitialize(camera, rwCAMERATYPE, 0);
    rwLLLinkInitialize(&camera->object.frameLink);
    // This hook connects the camera to its frame: synchronisation calls it to rebuild the derived
    // data.
    camera->object.syncCallback = CameraSync;
    camera->projection = rwPERSPECTIVE;
    camera->beginUpdate = CameraBeginUpdate;
    camera->endUpdate = CameraEndUpdate;
    /* Nothing is derived from a frame yet: start from zeros, not from whatever the entry held. */
    camera->viewMatrix = RwMatrix{};
    camera->frameBuffer = nullptr;
    camera->zBuffer = nullptr;
    camera->viewWindow = RwV2d{1.0f, 1.0f};
    camera->recipViewWindow = RwV2d{1.0f, 1.0f};
    camera->viewOffset = RwV2d{0.0f, 0.0f};
    camera->nearPlane = 0.05f;
    camera->farPlane = 10.0f;
    camera->fogPlane = 5.0f;
    camera->zScale = 0.0f;
    camera->zShift = 0.0f;
    for (RwFrustumPlane &plane : camera->frustumPlanes)
        plane = RwFrustumPlane{};
    camera->frustumBoundBox = RwBBox{};
    for (RwV3d &corner : camera->frustumCorners)
        corner = RwV3d{};
    // Reads projection, nearPlane and farPlane, so it has to follow their defaults.
    CameraUpdateZShiftScale(camera);

    // Plug-in constructors run last and therefore see a camera with its defaults in place. If one
    // fails, the entry goes back to the free list and the caller gets null.
    if (!_rwPluginRegistryInitObject(&cameraTKList, camera))
    {
        RwFreeListFree(RWCAMERAGLOBAL(cameraFreeList), camera);
        return nullptr;
    }
    return camera;
}

RwBool RwCameraDestroy(RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTRET(cameraModule.numInstances, FALSE);
    if (!camera)
        return TRUE;
    RWASSERT((((const RwObject *)(camera))->type)==(4));

    // Plug-in destructors run first, while the camera still has its frame and settings. The frame
    // must then be released before the memory is, or a later synchronisation would call into a
    // freed camera.
    _rwPluginRegistryDeInitObject(&cameraTKList, camera);
    _rwObjectHasFrameReleaseFrame(camera);
    if (RWSRCGLOBAL(curCamera) == camera)
        RWSRCGLOBAL(curCamera) = nullptr;
    RwFreeListFree(RWCAMERAGLOBAL(cameraFreeList), camera);
    return TRUE;
}

// Copies settings but not derived data: the clone's view matrix, corners and planes start zeroed
// from RwCameraCreate and are filled when the shared frame is synchronised.
RwCamera *RwCameraClone(RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);

    RwCamera *clone = RwCameraCreate();
    if (!clone)
        return nullptr;

    RwCameraSetFrame(clone, RwCameraGetFrame(camera));
    // Replaced update functions carry over, so the clone draws the same way as its source.
    clone->beginUpdate = camera->beginUpdate;
    clone->endUpdate = camera->endUpdate;
    clone->viewWindow = camera->viewWindow;
    clone->recipViewWindow = camera->recipViewWindow;
    clone->viewOffset = camera->viewOffset;
    clone->nearPlane = camera->nearPlane;
    clone->farPlane = camera->farPlane;
    clone->fogPlane = camera->fogPlane;
    RwCameraSetRaster(clone, RwCameraGetRaster(camera));
    RwCameraSetZRaster(clone, RwCameraGetZRaster(camera));
    clone->projection = camera->projection;
    // Must follow the copies of projection and both clip distances, which it reads.
    CameraUpdateZShiftScale(clone);
    _rwPluginRegistryCopyObject(&cameraTKList, clone, camera);
    return clone;
}

/* --- Frame and rasters --- */

RwCamera *RwCameraSetFrame(RwCamera *camera, RwFrame *frame)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    _rwObjectHasFrameSetFrame(camera, frame);
    return camera;
}

RwFrame *RwCameraGetFrame(const RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    return CameraFrame(camera);
}

// Null detaches the frame buffer, after which begin update, clear and show return null. Sizes are
// compared with the depth raster only at begin update, so the two can be set in either order.
RwCamera *RwCameraSetRaster(RwCamera *camera, RwRaster *raster)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    if (raster)
        RWASSERT((raster->cType == rwRASTERTYPECAMERA) || (raster->cType == rwRASTERTYPECAMERATEXTURE));
    camera->frameBuffer = raster;
    return camera;
}

RwRaster *RwCameraGetRaster(const RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    return camera->frameBuffer;
}

RwCamera *RwCameraSetZRaster(RwCamera *camera, RwRaster *zRaster)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    if (zRaster)
        RWASSERT(zRaster->cType == rwRASTERTYPEZBUFFER);
    camera->zBuffer = zRaster;
    return camera;
}

RwRaster *RwCameraGetZRaster(const RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    return camera->zBuffer;
}

/* --- Projection and view volume --- */

RwCamera *RwCameraSetProjection(RwCamera *camera, RwInt32 projection)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    if (projection != rwPERSPECTIVE && projection != rwPARALLEL)
    {
        RWERROR(E_RW_BADPARAM, "Invalid projection type specified");
        return nullptr;
    }
    camera->projection = projection;
    CameraMarkFrame(camera);
    // The projection decides whether depth or its reciprocal is mapped: with near 0.05 the near
    // end changes from 20 in perspective to 0.05 in parallel, so the old scale and shift no longer
    // fit.
    CameraUpdateZShiftScale(camera);
    return camera;
}

RwInt32 RwCameraGetProjection(const RwCamera *camera)
{
    RWAPIFUNCTION();
    // The failure value is distinct from both valid projections, so a caller can tell it apart.
    CAMERAASSERT(camera, rwNACAMERAPROJECTION);
    return camera->projection;
}

RwCamera *RwCameraSetViewWindow(RwCamera *camera, const RwV2d *viewWindow)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    RWASSERTRET(viewWindow, nullptr);
    RWASSERT(viewWindow->x != 0.0f);
    RWASSERT(viewWindow->y != 0.0f);
    camera->viewWindow = *viewWindow;
    // The view matrix reads the reciprocal and the corners read the window itself, so both must
    // change together. A window of (0.5, 0.25) stores (2, 4).
    camera->recipViewWindow = RwV2d{1.0f / viewWindow->x, 1.0f / viewWindow->y};
    CameraMarkFrame(camera);
    return camera;
}

const RwV2d *RwCameraGetViewWindow(const RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    // Points into the camera: it shows later changes and is invalid once the camera is destroyed.
    return &camera->viewWindow;
}

RwCamera *RwCameraSetViewOffset(RwCamera *camera, const RwV2d *offset)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    RWASSERTRET(offset, nullptr);
    camera->viewOffset = *offset;
    CameraMarkFrame(camera);
    return camera;
}

const RwV2d *RwCameraGetViewOffset(const RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    return &camera->viewOffset;
}

RwCamera *RwCameraSetNearClipPlane(RwCamera *camera, RwReal nearClip)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    RWASSERT(nearClip > 0.0f);
    // The check uses the far distance currently stored, so the order of the two setters matters.
    // Going from 0.05 and 10 to 20 and 100 means setting far first; going to 0.001 and 0.01 means
    // setting near first.
    RWASSERT(nearClip < camera->farPlane);
    camera->nearPlane = nearClip;
    CameraUpdateZShiftScale(camera);
    CameraMarkFrame(camera);
    return camera;
}

RwReal RwCameraGetNearClipPlane(const RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, 0.0f);
    return camera->nearPlane;
}

RwCamera *RwCameraSetFarClipPlane(RwCamera *camera, RwReal farClip)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    RWASSERT(farClip > camera->nearPlane);
    camera->farPlane = farClip;
    CameraUpdateZShiftScale(camera);
    CameraMarkFrame(camera);
    return camera;
}

RwReal RwCameraGetFarClipPlane(const RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, 0.0f);
    return camera->farPlane;
}

RwCamera *RwCameraSetFogDistance(RwCamera *camera, RwReal fogDistance)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    // Neither the frustum nor the depth mapping uses the fog distance, so the frame is not marked
    // and nothing is recomputed.
    camera->fogPlane = fogDistance;
    return camera;
}

RwReal RwCameraGetFogDistance(const RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTRET(cameraModule.numInstances, 0.0f);
    RWASSERTRET(camera, 0.0f);
    return camera->fogPlane;
}

RwMatrix *RwCameraGetViewMatrix(RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    // Gives direct access to the stored matrix; the next synchronisation of the frame overwrites
    // whatever is written there.
    return &camera->viewMatrix;
}

/* --- Drawing --- */

RwCamera *RwCameraBeginUpdate(RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTRET(cameraModule.numInstances, nullptr);
    RWASSERTRET(camera, nullptr);
    RWASSERTRET(camera->beginUpdate, nullptr);
    // Goes through the camera's own pointer, so a replacement decides what is checked and whether
    // the camera becomes current; CameraBeginUpdate is the default.
    return camera->beginUpdate(camera);
}

RwCamera *RwCameraEndUpdate(RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    RWASSERTRET(camera->endUpdate, nullptr);
    return camera->endUpdate(camera);
}

RwCamera *RwCameraGetCurrentCamera(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(cameraModule.numInstances, nullptr);
    return static_cast<RwCamera *>(RWSRCGLOBAL(curCamera));
}

RwCamera *RwCameraClear(RwCamera *camera, RwRGBA *color, RwInt32 clearMode)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    // A colour is needed only when the image bit is set: mode 6 (depth and stencil) allows null,
    // mode 3 (image and depth) does not.
    RWASSERT(color || ((~clearMode) & rwCAMERACLEARIMAGE));
    /* The device clears the frame buffer's surface: without one there is nothing to clear. */
    RWASSERTRET(camera->frameBuffer, nullptr);
    RWASSERT((rwCAMERACLEARIMAGE | rwCAMERACLEARZ | rwCAMERACLEARSTENCIL) & clearMode);

    RwStandardFunc CameraClearFunc = RWSRCGLOBAL(stdFunc)[rwSTANDARDCAMERACLEAR];
    RWASSERTRET(NULL != CameraClearFunc, nullptr);
    // The camera is the first argument here, whereas the begin and end update calls pass null
    // first and the camera second.
    if (!CameraClearFunc(camera, color, clearMode))
        return nullptr;
    return camera;
}

RwCamera *RwCameraShowRaster(RwCamera *camera, void *dev, RwUInt32 flags)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, nullptr);
    RWASSERTRET(camera->frameBuffer, nullptr);
    if (!RwRasterShowRaster(camera->frameBuffer, dev, flags))
        return nullptr;
    return camera;
}

RwFrustumTestResult RwCameraFrustumTestSphere(const RwCamera *camera, const RwSphere *sphere)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, rwSPHEREOUTSIDE);
    RWASSERTRET(sphere, rwSPHEREOUTSIDE);

    // Starts from "inside" and can only be downgraded. Before the first synchronisation the planes
    // are all zero, so a sphere with a positive radius yields "boundary".
    RwFrustumTestResult result = rwSPHEREINSIDE;
    for (const RwFrustumPlane &plane : camera->frustumPlanes)
    {
        // Signed distance of the centre from the plane, positive outside. With far at 10 along z
        // and radius 1, a centre at z = 12 gives 2 and is outside, while z = 9.5 gives -0.5 and
        // touches the plane.
        const RwReal s = Dot(plane.plane.normal, sphere->center) - plane.plane.distance;
        // Being fully beyond one plane settles the result. A touching sphere must go on through
        // the remaining planes, since a later one may still exclude it.
        if (s > sphere->radius)
            return rwSPHEREOUTSIDE;
        if (s > -sphere->radius)
            result = rwSPHEREBOUNDARY;
    }
    // "Boundary" is conservative: a sphere near an edge of the frustum can cross two planes there
    // without reaching the volume itself.
    return result;
}

/* --- Plug-ins --- */

RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    // Entry sizes are fixed when the module opens, so data added afterwards would have no room in
    // the cameras.
    RWASSERT(!cameraModule.numInstances);
    RWASSERT(size >= 0);
    return _rwPluginRegistryAddPlugin(&cameraTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RwCameraGetPluginOffset(RwUInt32 pluginID)
{
    // No check for an open module, so an offset can be asked for right after registration.
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&cameraTKList, pluginID);
}

RwBool RwCameraValidatePlugins(const RwCamera *camera)
{
    RWAPIFUNCTION();
    CAMERAASSERT(camera, FALSE);
    return _rwPluginRegistryValidateObject(&cameraTKList, camera);
}

RwInt32 RwCameraRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                     RwPluginDataChunkWriteCallBack writeCB,
                                     RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    // Only callbacks are attached here and no size changes, so unlike RwCameraRegisterPlugin there
    // is no test that the module is still closed.
    RWAPIFUNCTION();
    RWASSERT(readCB);
    RWASSERT(writeCB);
    RWASSERT(getSizeCB);
    return _rwPluginRegistryAddPluginStream(&cameraTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RwCameraSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERT(alwaysCB);
    return _rwPluginRegistryAddPlgnStrmlwysCB(&cameraTKList, pluginID, alwaysCB);
}
