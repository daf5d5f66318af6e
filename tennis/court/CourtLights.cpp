// The court's lighting: the arena's own lights taken out and put back, the
// two ball lights that light the ball alone while it is drawn, colour
// overrides, and the court camera's place in the world.
#include "Court.h"

#include "trace.h"
#include <initializer_list>

// Moves the court between three states held in m_LightingMode: clNORMAL with the arena lights in
// the world, clREMOVED with them out, and clBALL with the ball lights in their place.
// BeginBallLighting goes through RemoveLights first, and RestoreLights leads back to clNORMAL from
// either other state. Ball lights must be created beforehand, or BeginBallLighting stops once the
// arena lights are out.
void CCourt::CreateBallLights()
{
    if (!m_pBallKeyLight) {
        m_pBallKeyLight = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
        if (m_pBallKeyLight) {
            RwFrame *frame = RwFrameCreate();
            if (frame)
                RpLightSetFrame(m_pBallKeyLight, frame);
            RpLightSetColor(m_pBallKeyLight, &m_BallColour);
        }
    }
    if (!m_pBallAmbientLight)
        m_pBallAmbientLight = RpLightCreate(rpLIGHTTYPEAMBIENT);
}

void CCourt::DestroyBallLights()
{
    // A light has to leave its world before it is destroyed, or the world would keep a dangling
    // pointer to it.
    for (RpLight *light : {m_pBallKeyLight, m_pBallAmbientLight})
        if (light && RpLightGetWorld(light))
            RpWorldRemoveLight(RpLightGetWorld(light), light);
    if (m_pBallKeyLight) {
        // Destroying a light does not free its frame, so the frame is fetched, detached and
        // destroyed separately.
        RwFrame *frame = RpLightGetFrame(m_pBallKeyLight);
        RpLightSetFrame(m_pBallKeyLight, nullptr);
        if (frame)
            RwFrameDestroy(frame);
        RpLightDestroy(m_pBallKeyLight);
        m_pBallKeyLight = nullptr;
    }
    if (m_pBallAmbientLight) {
        RpLightDestroy(m_pBallAmbientLight);
        m_pBallAmbientLight = nullptr;
    }
    // The arena lights are still out at this point, so clREMOVED is the true state and
    // RestoreLights will still put them back.
    if (m_LightingMode == clBALL)
        m_LightingMode = clREMOVED;
}

void CCourt::SetBallColour(const RwRGBAReal *colour)
{
    // Kept as a copy so that a key light created later starts with this colour.
    m_BallColour = *colour;
    if (m_pBallKeyLight)
        RpLightSetColor(m_pBallKeyLight, &m_BallColour);
    if (m_pBallAmbientLight) {
        // The ambient light gets half strength: a red of 0.8 gives 0.4.
        RwRGBAReal half = {colour->red * 0.5f, colour->green * 0.5f, colour->blue * 0.5f, 1.0f};
        RpLightSetColor(m_pBallAmbientLight, &half);
    }
}

namespace {

// Adds or removes a light, keeping it out of a world it is not in.
void PutInWorld(RpWorld *world, RpLight *light, bool in)
{
    if (!world || !light)
        return;
    bool there = RpLightGetWorld(light) == world;
    if (in && !there)
        RpWorldAddLight(world, light);
    else if (!in && there)
        RpWorldRemoveLight(world, light);
}

} // namespace

void CCourt::RemoveLights()
{
    // The arena lights are already out in this mode. It stays clBALL, which RestoreLights accepts
    // as well.
    if (m_LightingMode == clBALL) {
        PutInWorld(m_pWorld, m_pBallKeyLight, false);
        PutInWorld(m_pWorld, m_pBallAmbientLight, false);
        return;
    }
    if (m_LightingMode != clNORMAL)
        return;
    PutInWorld(m_pWorld, m_pAmbientLight, false);
    // Spot lights are passed over here and in RestoreLights, so neither changes whether they are
    // in the world.
    for (int i = 0; i < m_nLights; i++)
        if (m_pLights[i] && RpLightGetType(m_pLights[i]) != rpLIGHTTYPESPOT)
            PutInWorld(m_pWorld, m_pLights[i], false);
    m_LightingMode = clREMOVED;
}

void CCourt::RestoreLights()
{
    if (m_LightingMode == clNORMAL)
        return;
    if (m_LightingMode == clBALL) {
        PutInWorld(m_pWorld, m_pBallKeyLight, false);
        PutInWorld(m_pWorld, m_pBallAmbientLight, false);
    }
    PutInWorld(m_pWorld, m_pAmbientLight, true);
    for (int i = 0; i < m_nLights; i++)
        if (m_pLights[i] && RpLightGetType(m_pLights[i]) != rpLIGHTTYPESPOT)
            PutInWorld(m_pWorld, m_pLights[i], true);
    m_LightingMode = clNORMAL;
}

void CCourt::BeginBallLighting()
{
    RemoveLights();
    if (!m_pBallKeyLight)
        return;
    RwFrame *view = m_pHost ? m_pHost->GetViewFrame() : nullptr;
    RwV3d ball;
    RwFrame *keyFrame = RpLightGetFrame(m_pBallKeyLight);
    // Without a view, frame or ball position, the key light keeps its last direction.
    if (view && keyFrame && m_pHost->GetBallPosition(&ball)) {
        const RwMatrix *camera = RwFrameGetLTM(view);
        RwV3d toBall, d, light, at, right, up;
        RwV3dSub(&toBall, &ball, &camera->pos);
        RwV3dNormalize(&d, &toBall);
        RwV3dScale(&d, &d, 2.0f);
        // The light point is the ball plus the camera's up and right axes, minus two units along
        // the view line. With an unrotated camera at the origin and the ball at (0,0,10), it is
        // (1,1,8), so the light points along (-1,-1,2), normalised. Only the direction is stored,
        // as a directional light has no use for a position.
        RwV3dAdd(&light, &ball, &camera->up);
        RwV3dAdd(&light, &light, &camera->right);
        RwV3dSub(&light, &light, &d);
        RwV3dSub(&at, &ball, &light);
        RwV3dNormalize(&at, &at);
        const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
        RwV3dCrossProduct(&right, &yAxis, &at);
        RwV3dNormalize(&right, &right);
        RwV3dCrossProduct(&up, &at, &right);
        RwV3dNormalize(&up, &up);
        RwMatrix *m = RwFrameGetMatrix(keyFrame);
        m->right = right;
        m->up = up;
        m->at = at;
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(keyFrame);
    }
    PutInWorld(m_pWorld, m_pBallKeyLight, true);
    PutInWorld(m_pWorld, m_pBallAmbientLight, true);
    m_LightingMode = clBALL;
}

void CCourt::SetLightColours(int r, int g, int b)
{
    // Also ends ball lighting, so the new colours apply to lights that are in the world.
    RestoreLights();
    // Red alone is tested; -1 brings back the saved colours.
    if (r == -1) {
        for (int i = 0; i < m_nLights; i++)
            if (m_pLights[i])
                RpLightSetColor(m_pLights[i], &m_LightColours[i]);
        if (m_pAmbientLight)
            RpLightSetColor(m_pAmbientLight, &m_AmbientColour);
        return;
    }
    RwRGBAReal colour = {(float)r / 255.0f, (float)g / 255.0f, (float)b / 255.0f, 1.0f};
    for (int i = 0; i < m_nLights; i++)
        if (m_pLights[i])
            RpLightSetColor(m_pLights[i], &colour);
    if (m_pAmbientLight) {
        // For r = 255 the lights get 1.0 and the ambient light about 0.167.
        RwRGBAReal sixth = {colour.red / 6.0f, colour.green / 6.0f, colour.blue / 6.0f, 1.0f};
        RpLightSetColor(m_pAmbientLight, &sixth);
    }
}

void CCourt::SetCamera(RwCamera *camera)
{
    if (camera == m_pCamera)
        return;
    // The old camera leaves the world before its pointer is overwritten. Passing null just removes
    // it.
    RemoveCamera();
    m_pCamera = camera;
    if (m_pWorld && camera)
        RpWorldAddCamera(m_pWorld, camera);
}

void CCourt::RemoveCamera()
{
    if (m_pWorld && m_pCamera)
        RpWorldRemoveCamera(m_pWorld, m_pCamera);
    m_pCamera = nullptr;
}
