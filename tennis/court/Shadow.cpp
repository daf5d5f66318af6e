// The texture shadow of one court light: its camera and raster, the darkness
// from the balance of the lights, the mask rendered from the character's
// copy and the darkening quad laid on the floor.
#include "Shadow.h"

#include "Court.h"
#include "rtpick.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Makes a character's shadow in two stages that share one camera. Create builds the camera, raster
// and texture; Update then weighs the lights into a darkness, aims the camera and renders the
// mask. Render sends the raster's corner pixels back through that camera to find where the mask
// lies on the floor, so it relies on the aim left by the last Update. A shadow that is not ready
// skips all of this, and the court pointer and name counter are common to all shadows.
void SetState(RwRenderState state, uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void *>(value)); }

// Shared by every shadow: the names "shadow0", "shadow1", ...
int s_ShadowCounter = 0;
// Never null, as SetCourt falls back to gc_Court; Update and Render dereference it unchecked.
CCourt *s_pCourt = &gc_Court;

// Directional, or point and spot lights.
bool CastsShadows(RpLight *light)
{
    if (!light)
        return false;
    RwInt32 type = RpLightGetType(light);
    return type == rpLIGHTTYPEDIRECTIONAL || (type >= rpLIGHTTYPEPOINT && type <= rpLIGHTTYPEPOINT + 2);
}

// The colour of a light in levels 0-255, r + g + b.
float LightLevels(RpLight *light)
{
    const RwRGBAReal *c = light ? RpLightGetColor(light) : nullptr;
    return c ? (c->red + c->green + c->blue) * 255.0f : 0.0f;
}

// A vector of zero length comes back unchanged, which avoids a division by zero.
RwV3d Normalised(const RwV3d &v)
{
    RwV3d out = v;
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f)
        out = {v.x / length, v.y / length, v.z / length};
    return out;
}

RwV3d Cross(const RwV3d &a, const RwV3d &b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The shadow world's opaque materials drawn blended while the silhouette is
// rendered: the pipelines turn blending off for a material of full alpha, so
// the zero blend that blackens what the copy covers would not apply and the
// mask would show the character's colours. Each such material is drawn at
// alpha 254 and set back afterwards (the copy shares them with the
// character). Materials past the table are left as they are.
class SilhouetteMaterials {
public:
    // The object must live exactly as long as the render it serves: the materials change here and
    // are set back in the destructor.
    explicit SilhouetteMaterials(RpWorld *world)
    {
        if (world)
            RpWorldForAllWorldSectors(world, Sector, this);
    }
    ~SilhouetteMaterials()
    {
        // Setting 255 without having stored the old value is right because Blend records only
        // materials that had 255.
        for (int i = 0; i < m_Count; i++) {
            RwRGBA colour = *RpMaterialGetColor(m_Materials[i]);
            colour.alpha = 255;
            RpMaterialSetColor(m_Materials[i], &colour);
        }
    }
    // A copy would set the same materials back a second time, so copying is ruled out.
    SilhouetteMaterials(const SilhouetteMaterials &) = delete;
    SilhouetteMaterials &operator=(const SilhouetteMaterials &) = delete;

private:
    static constexpr int kMaximum = 64;
    static RpWorldSector *Sector(RpWorldSector *sector, void *data)
    {
        RpWorldSectorForAllAtomics(sector, Atomic, data);
        return sector;
    }
    static RpAtomic *Atomic(RpAtomic *atomic, void *data)
    {
        auto *self = static_cast<SilhouetteMaterials *>(data);
        RpGeometry *geometry = RpAtomicGetGeometry(atomic);
        for (int m = 0; geometry && m < RpGeometryGetNumMaterials(geometry); m++)
            self->Blend(RpGeometryGetMaterial(geometry, m));
        return atomic;
    }
    void Blend(RpMaterial *material)
    {
        // The alpha test also keeps a material shared by several atomics from being recorded
        // twice: after the first visit its alpha is 254.
        if (!material || m_Count >= kMaximum || RpMaterialGetColor(material)->alpha != 255)
            return;
        RwRGBA colour = *RpMaterialGetColor(material);
        colour.alpha = 254;
        RpMaterialSetColor(material, &colour);
        m_Materials[m_Count++] = material;
    }
    RpMaterial *m_Materials[kMaximum] = {};
    int m_Count = 0;
};

} // namespace

void CShadow::SetCourt(CCourt *court) { s_pCourt = court ? court : &gc_Court; }
CCourt *CShadow::GetCourt() { return s_pCourt; }

int ShadowDarkness(float b, float c, float shade)
{
    // With every light black there is nothing to cast.
    if (!(b + c > 0.0f))
        return 0;
    int darkness = 255 - (int)(255.0f * b / (b + c));
    return (int)((float)darkness * (1.0f - 0.65f * shade));
}

bool CShadow::Create(RpWorld *world, RpAtomic *atomic, RpLight *light, int size)
{
    // Lets Create be called again on a shadow in use without leaking its camera, texture and
    // raster.
    Destroy();
    m_pWorld = world;
    m_pAtomic = atomic;
    m_pLight = light;
    m_Size = size;
    // Other light types have no view to cast from.
    if (!world || !atomic || !CastsShadows(light) || size <= 0)
        return false;
    m_pRaster = RwRasterCreate(size, size, 0, rwRASTERTYPECAMERATEXTURE);
    if (!m_pRaster)
        return false;
    RwFrame *frame = RwFrameCreate();
    m_pCamera = frame ? RwCameraCreate() : nullptr;
    // The frame is not attached to a camera yet, so Destroy could not find it; it is released by
    // hand here.
    if (!m_pCamera) {
        if (frame)
            RwFrameDestroy(frame);
        RwRasterDestroy(m_pRaster);
        m_pRaster = nullptr;
        return false;
    }
    RwCameraSetRaster(m_pCamera, m_pRaster);
    // There is no depth buffer, which is why RenderToRaster turns depth testing and writing off.
    RwCameraSetZRaster(m_pCamera, nullptr);
    RwCameraSetNearClipPlane(m_pCamera, 0.001f);
    RwCameraSetFarClipPlane(m_pCamera, 100.0f);
    RwCameraSetProjection(m_pCamera, rwPERSPECTIVE);
    // The window is half the view's width at distance 1. A directional light's eye stands 80 units
    // away, so 0.012 covers about 0.96 units to each side of the character. Point and spot lights
    // are seen from their real distance and get a wider window.
    const RwV2d window = RpLightGetType(light) == rpLIGHTTYPEDIRECTIONAL ? RwV2d{0.012f, 0.012f} : RwV2d{0.018f, 0.025f};
    RwCameraSetViewWindow(m_pCamera, &window);
    RwCameraSetFrame(m_pCamera, frame);
    RpWorldAddCamera(world, m_pCamera);
    m_pTexture = RwTextureCreate(m_pRaster);
    // From here on the camera holds its frame, so Destroy can undo everything.
    if (!m_pTexture) {
        Destroy();
        return false;
    }
    char name[32];
    // The counter only goes up, so a shadow created again gets a new name.
    std::snprintf(name, sizeof name, "shadow%d", s_ShadowCounter++);
    RwTextureSetName(m_pTexture, name);
    m_bReady = 1;
    return true;
}

// Takes things apart in dependency order and nulls the pointers, so a second call, such as the
// destructor's, does nothing. It also serves a shadow that is only partly built.
void CShadow::Destroy()
{
    if (m_pCamera) {
        RwFrame *frame = RwCameraGetFrame(m_pCamera);
        RwCameraSetFrame(m_pCamera, nullptr);
        if (frame)
            RwFrameDestroy(frame);
        RwCameraSetRaster(m_pCamera, nullptr);
        if (RpWorld *world = RwCameraGetWorld(m_pCamera))
            RpWorldRemoveCamera(world, m_pCamera);
        RwCameraDestroy(m_pCamera);
    }
    if (m_pTexture) {
        // RwTextureDestroy would destroy an attached raster too; detaching it leaves the single
        // release to the code below.
        RwTextureSetRaster(m_pTexture, nullptr);
        RwTextureDestroy(m_pTexture);
    }
    if (m_pRaster)
        RwRasterDestroy(m_pRaster);
    m_pCamera = nullptr;
    m_pTexture = nullptr;
    m_pRaster = nullptr;
    m_bReady = 0;
}

bool CShadow::Update(RwFrame *frame, const RwV3d *position)
{
    if (!m_bReady || !frame || !position)
        return false;
    CCourt &court = *s_pCourt;
    const float shade = court.UpdateCloudShade(position->z, false);
    // Ambient and other lights are divided by 6 but this shadow's light by 3, so it counts double.
    // One white light (765 levels) against white ambient gives c = 255 and b = 127.5.
    float b = court.GetAmbientLight() ? LightLevels(court.GetAmbientLight()) / 6.0f : 0.0f;
    const int lights = court.GetNumLights() < 4 ? court.GetNumLights() : 4;
    for (int i = 0; i < lights; i++) {
        RpLight *light = court.GetLight(i, nullptr);
        // The shadow's own light is left out here because it is counted as c.
        if (light && light != m_pLight)
            b += LightLevels(light) / 6.0f;
    }
    const float c = LightLevels(m_pLight) / 3.0f;
    m_Darkness = ShadowDarkness(b, c, shade);
    AimCamera(frame, position);
    return RenderToRaster();
}

void CShadow::AimCamera(RwFrame *frame, const RwV3d *position)
{
    if (!m_bReady || !frame || !position)
        return;
    // The copy stands at (2, y, 2) of the shadow world with the character's heading and scale.
    if (RwFrame *copy = RpAtomicGetFrame(m_pAtomic)) {
        *RwFrameGetMatrix(copy) = *RwFrameGetMatrix(frame);
        // The matrix was written directly, so the library must be told before it is used in the
        // translation.
        RwMatrixUpdate(RwFrameGetMatrix(copy));
        // For a character at x = 5, z = -3 the move is (-3, 0, 5), which brings the copy to x = 2,
        // z = 2. The height is kept. Combining after the existing matrix keeps the move in world
        // axes, unaffected by heading or scale.
        const RwV3d move = {-position->x + 2.0f, 0.0f, -position->z + 2.0f};
        RwFrameTranslate(copy, &move, rwCOMBINEPOSTCONCAT);
    }
    // Used when the light has no frame: straight down from 80 units above.
    RwV3d at = {0.0f, -1.0f, 0.0f}, eye = {0.0f, 80.0f, 0.0f};
    RwFrame *lightFrame = RpLightGetFrame(m_pLight);
    if (lightFrame) {
        const RwMatrix *ltm = RwFrameGetLTM(lightFrame);
        if (RpLightGetType(m_pLight) == rpLIGHTTYPEDIRECTIONAL) {
            at = ltm->at;
            eye = {at.x * -80.0f, at.y * -80.0f, at.z * -80.0f};
        } else {
            // Here the eye is the light's offset from the character, so the camera keeps the real
            // direction and distance.
            eye = {ltm->pos.x - position->x, ltm->pos.y - position->y, ltm->pos.z - position->z};
            at = Normalised({-eye.x, -eye.y, -eye.z});
        }
    }
    // Moves the eye from character-relative to shadow world coordinates, aiming 1 unit above the
    // floor at the copy. A light at (4, 10, 3) and a character at (1, 0, 3) give the offset (3,
    // 10, 0) and the eye (5, 11, 2).
    eye = {eye.x + 2.0f, eye.y + 1.0f, eye.z + 2.0f};
    RwV3d right, up;
    // For a vertical view the cross product with the world's up axis would be zero, so the x axis
    // is used instead. Looking down, at = (0, -1, 0) gives up = (0, 0, 1) and right = (1, 0, 0).
    if (at.x == 0.0f && at.z == 0.0f) {
        up = Normalised(Cross(at, {1.0f, 0.0f, 0.0f}));
        right = Normalised(Cross(up, at));
    } else {
        right = Normalised(Cross({0.0f, 1.0f, 0.0f}, at));
        up = Normalised(Cross(at, right));
    }
    RwFrame *cameraFrame = RwCameraGetFrame(m_pCamera);
    if (!cameraFrame)
        return;
    RwMatrix *m = RwFrameGetMatrix(cameraFrame);
    m->right = right;
    m->up = up;
    m->at = at;
    m->pos = eye;
    // The basis is orthonormal by construction; the camera's begin update
    // checks that its frame says so. Only an exact identity is flagged one.
    static const RwMatrixTolerance exactIdentity{0.01f, 0.01f, 0.0f};
    RwMatrixUpdate(m);
    RwMatrixOptimize(m, &exactIdentity);
    // Writing the matrix in place does not mark the frame as changed; without this call the camera
    // would keep its old view.
    RwFrameUpdateObjects(cameraFrame);
}

bool CShadow::RenderToRaster()
{
    if (!m_bReady) {
        Trace(0, TRACE_SHADOWS, "Shadow %p not initialized\n", (void *)this);
        return false;
    }
    // The background starts white and the copy is drawn black; the inversion then swaps them,
    // leaving white only where the character is.
    RwRGBA white = {255, 255, 255, 0};
    if (!RwCameraClear(m_pCamera, &white, rwCAMERACLEARIMAGE)) {
        DebugPrint("RwCameraClear failed (shadow %p)\n", (void *)this);
        return false;
    }
    if (RwCameraBeginUpdate(m_pCamera)) {
        void *src = nullptr, *dest = nullptr;
        RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
        RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dest);
        void *cull = nullptr;
        RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
        // Every pixel the copy covers becomes black, whichever face of it
        // the light sees.
        SetState(rwRENDERSTATESRCBLEND, rwBLENDZERO);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDZERO);
        SetState(rwRENDERSTATEZWRITEENABLE, 0);
        SetState(rwRENDERSTATEZTESTENABLE, 0);
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        {
            // The inner block ends the materials' change right after the render, before anything
            // else can draw with them.
            SilhouetteMaterials blended(m_pWorld);
            RpWorldRender(m_pWorld);
        }
        // Must run inside the camera update and before the saved states are put back, since it
        // leaves its own blend modes and depth testing behind.
        InvertCameraRaster(m_pCamera);
        SetState(rwRENDERSTATEZWRITEENABLE, 1);
        SetState(rwRENDERSTATEZTESTENABLE, 1);
        RwRenderStateSet(rwRENDERSTATECULLMODE, cull);
        RwRenderStateSet(rwRENDERSTATESRCBLEND, src);
        RwRenderStateSet(rwRENDERSTATEDESTBLEND, dest);
        RwCameraEndUpdate(m_pCamera);
    }
    return true;
}

// Draws a white quad over the whole raster with the source scaled by 1 - destination and the old
// image dropped: 255 becomes 0 and 0 becomes 255. On return the blend modes are source alpha and
// inverse source alpha, not the caller's.
void InvertCameraRaster(RwCamera *camera)
{
    RwRaster *raster = camera ? RwCameraGetRaster(camera) : nullptr;
    if (!raster)
        return;
    SetState(rwRENDERSTATEZTESTENABLE, 0);
    SetState(rwRENDERSTATETEXTURERASTER, 0);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDZERO);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDINVDESTCOLOR);
    const float w = (float)RwRasterGetWidth(raster), h = (float)RwRasterGetHeight(raster);
    const float z = RwIm2DGetNearScreenZ(), rhw = 1.0f / RwCameraGetNearClipPlane(camera);
    RwIm2DVertex quad[4] = {};
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, h}, {w, 0.0f}, {w, h}};
    for (int i = 0; i < 4; i++) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
        quad[i].z = z;
        quad[i].rhw = rhw;
        quad[i].emissiveColor = 0xFFFFFFFFu;
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, quad, 4);
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
}

// The corner order matches the texture coordinates in Render, so each corner of the mask lands
// where its pixel's ray meets the floor.
void CShadow::ComputeFloorCorners(RwV3d corners[4])
{
    const float s = (float)m_Size;
    const RwV2d pixels[4] = {{0.0f, 0.0f}, {0.0f, s}, {s, 0.0f}, {s, s}};
    for (int i = 0; i < 4; i++) {
        corners[i] = {0.0f, 0.0f, 0.0f};
        RwLine ray;
        // A corner without a ray stays at the character's own position.
        if (!m_pCamera || !RwCameraCalcPixelRay(m_pCamera, &ray, &pixels[i]))
            continue;
        // Where the ray meets the floor of the shadow world (or its far end short of it).
        RwV3d hit = ray.end;
        const float dy = ray.start.y - ray.end.y;
        // The last test rules out a ray lying in the floor, which would divide by zero. A ray from
        // y = 80 to y = -20 has dy = 100 and meets the floor at t = 0.8.
        if (ray.start.y >= 0.0f && ray.end.y <= 0.0f && dy > 0.0f) {
            const float t = ray.start.y / dy;
            hit = {ray.start.x + (ray.end.x - ray.start.x) * t, 0.0f, ray.start.z + (ray.end.z - ray.start.z) * t};
        }
        // Undoes the copy's place at (2, 2), so Render can add the character's real position.
        corners[i] = {hit.x - 2.0f, hit.y, hit.z - 2.0f};
    }
}

void CShadow::Render(const RwV3d *position, bool several)
{
    if (!m_bReady || !position)
        return;
    CCourt &court = *s_pCourt;
    RwV3d corners[4];
    ComputeFloorCorners(corners);
    // With several shadows each gets a third of its strength, so that overlapping ones do not turn
    // the floor too dark: 170 becomes 56.
    const int level = several ? m_Darkness / 3 : m_Darkness;
    const RwUInt8 d = (RwUInt8)(level < 0 ? 0 : level > 255 ? 255 : level);
    const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    RwIm3DVertex quad[4] = {};
    for (int i = 0; i < 4; i++) {
        // The quad is lifted slightly so that it does not fight with the floor in the depth test.
        // Only x and z of the corners are used.
        RwIm3DVertexSetPos(&quad[i], court.GetCentreX() + position->x + corners[i].x, court.GetCentreY() + 0.002f,
                           court.GetCentreZ() + position->z + corners[i].z);
        RwIm3DVertexSetNormal(&quad[i], 0.0f, 1.0f, 0.0f);
        RwIm3DVertexSetRGBA(&quad[i], d, d, d, d);
        RwIm3DVertexSetU(&quad[i], uv[i][0]);
        RwIm3DVertexSetV(&quad[i], uv[i][1]);
    }
    void *previous = nullptr;
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &previous);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    // The quad must not leave depth behind that could hide things drawn later just above the
    // floor.
    SetState(rwRENDERSTATEZWRITEENABLE, 0);
    // The floor under the white of the mask is multiplied by 1 - darkness / 255.
    SetState(rwRENDERSTATESRCBLEND, rwBLENDZERO);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCCOLOR);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, m_pRaster);
    // The corners are stored in strip order; a fan has to go round the edge, hence 3 before 2.
    RwImVertexIndex fan[4] = {0, 1, 3, 2};
    // RwIm3DEnd belongs to a successful transform only, so both calls stay inside the test.
    if (RwIm3DTransform(quad, 4, nullptr, rwIM3D_HASUV)) {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRIFAN, fan, 4);
        RwIm3DEnd();
    }
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, previous);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
}
