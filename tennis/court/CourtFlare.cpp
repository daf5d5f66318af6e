// Lens flares and light glows, drawn after the arena: each flare source on
// screen brightens over five frames (and fades over five when it leaves)
// and shows fourteen elements along the line through the screen centre; the
// glows are camera-facing quads of the flare texture's top-right quarter.
#include "Court.h"

#include "Onscreen.h"

#include <algorithm>
#include <cstdint>

namespace {

// Render states take a pointer-sized argument, so enum values, the 0 and 1 switches and the
// raster's address all go through this one cast.
void SetState(RwRenderState state, uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void *>(value)); }

// Width and height are screen pixels and do not grow with the resolution; the cell is given in
// pixels of the flare texture. The colour is what the element adds to the picture at full
// intensity.
struct FlareElement {
    float position;  // 1 at the source, 0 at the screen centre
    int16_t width, height;
    int16_t cellX, cellY, cellW, cellH;
    uint8_t red, green, blue;
};

// A negative position lies beyond the screen centre, on the side away from the source. A row added
// here needs COURT_NUM_FLARE_ELEMENTS raised with it, or the table does not compile.
const FlareElement kFlareElements[COURT_NUM_FLARE_ELEMENTS] = {
    {1.0f, 192, 192, 64, 0, 63, 63, 192, 192, 192},   {0.85f, 128, 128, 0, 64, 63, 63, 128, 128, 128},
    {0.8f, 64, 64, 64, 82, 32, 32, 32, 32, 32},       {0.7f, 32, 32, 64, 82, 32, 32, 12, 12, 86},
    {0.65f, 48, 48, 64, 82, 32, 32, 86, 86, 12},      {0.6f, 18, 18, 64, 82, 32, 32, 64, 64, 64},
    {0.5f, 24, 24, 64, 64, 15, 15, 0, 64, 255},       {0.4f, 2, 2, 64, 64, 15, 15, 0, 0, 255},
    {0.25f, 26, 26, 64, 82, 32, 32, 96, 64, 12},      {0.15f, 18, 18, 64, 64, 15, 15, 128, 128, 128},
    {0.0f, 6, 6, 64, 64, 15, 15, 64, 128, 255},       {-0.2f, 12, 12, 64, 82, 32, 32, 255, 128, 0},
    {-0.5f, 16, 16, 64, 82, 32, 32, 0, 128, 0},       {-0.65f, 128, 128, 0, 0, 63, 63, 255, 255, 255},
};

// In world units, so a glow is 9 units tall and at most 9 wide.
constexpr float kGlowHalfSize = 4.5f;

} // namespace

void CCourt::RenderLensFlare()
{
    if (!m_pFlareTexture)
        return;
    // Returning here also leaves the flare intensities as they are, so a flare resumes from its
    // old brightness when another camera takes over.
    if (m_pView && m_pView->IsDefaultGameCamera(0))
        return;
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    RwRaster *raster = RwTextureGetRaster(m_pFlareTexture);

    const RwMatrix *view = m_pView ? m_pView->GetViewMatrix() : nullptr;
    if (m_nLensFlares > 0 && view && m_pOnscreen) {
        COnscreen &on = *m_pOnscreen;
        on.Begin();
        on.SetRaster(raster);
        SetState(rwRENDERSTATESRCBLEND, rwBLENDONE);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDONE);
        SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
        const float screenW = (float)host->GetScreenWidth(), screenH = (float)host->GetScreenHeight();
        for (int i = 0; i < m_nLensFlares; i++) {
            RwV3d p;
            RwV3dTransformPoints(&p, &m_LensFlares[i], 1, view);
            float sx = 0.0f, sy = 0.0f;
            bool onScreen = false;
            // A source level with or behind the camera is off screen; testing z first also keeps
            // the division from meeting zero.
            if (p.z > 0.0f) {
                sx = p.x / p.z;
                sy = p.y / p.z;
                // The screen runs from 0 to 1 on both axes. The extra tenth on each side lets a
                // flare start to brighten just before its source comes into view.
                onScreen = sx >= -0.1f && sx <= 1.1f && sy >= -0.1f && sy <= 1.1f;
            }
            // A reference into the court's own array, so the brightness carries over from call to
            // call. It moves by a fixed step per call, whatever the time between frames.
            float &intensity = m_LensFlareIntensity[i];
            intensity = std::clamp(intensity + (onScreen ? 0.2f : -0.2f), 0.0f, 1.0f);
            if (intensity <= 0.0f)
                continue;
            const float dx = sx - 0.5f, dy = sy - 0.5f;
            for (const FlareElement &e : kFlareElements) {
                // On a 640 wide screen with the source at sx 0.75, dx is 0.25; the element at -0.5
                // is centred on (0.25 * -0.5 + 0.5) * 640 = 240 and, being 16 wide, starts at 232.
                float x = (dx * e.position + 0.5f) * screenW - (float)(e.width / 2);
                float y = (dy * e.position + 0.5f) * screenH - (float)(e.height / 2);
                on.SetQuadRect(x, y, (float)e.width, (float)e.height);
                on.SetQuadUVPixels(e.cellX, e.cellY, e.cellW, e.cellH);
                // With additive blending, scaling the colour is what fades the element: a red of
                // 192 at intensity 0.2 is drawn as 38.
                on.SetQuadColour((int)((float)e.red * intensity), (int)((float)e.green * intensity),
                                 (int)((float)e.blue * intensity), 255);
                on.DrawTexturedQuad();
            }
        }
        // The flush comes before the blend modes change, so that quads still held are drawn
        // additively.
        on.Flush();
        SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        on.End();
    }

    if (m_nLightGlows > 0) {
        RwV3d at = {0.0f, 0.0f, 1.0f};
        if (m_pView)
            m_pView->GetAt(&at);
        // (at.z, 0, -at.x) is at right angles to the view direction and level with the ground, so
        // the quads turn about the vertical axis but never tilt. It is not normalised: a camera
        // pitched 60 degrees down halves the width.
        const float a = at.z * kGlowHalfSize, b = at.x * kGlowHalfSize;
        // Both arrays hold exactly COURT_MAX_LIGHT_GLOWS quads, so m_nLightGlows must not pass
        // that; the LIGHTGLOW handler refuses lines once the table is full.
        RwIm3DVertex vertices[COURT_MAX_LIGHT_GLOWS * 4];
        RwImVertexIndex indices[COURT_MAX_LIGHT_GLOWS * 6];
        const float offsets[4][3] = {{-a, kGlowHalfSize, b}, {a, kGlowHalfSize, -b}, {a, -kGlowHalfSize, -b},
                                     {-a, -kGlowHalfSize, b}};
        const float uvs[4][2] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f}, {0.5f, 0.5f}};
        for (int g = 0; g < m_nLightGlows; g++) {
            const RwV3d &G = m_LightGlows[g];
            for (int c = 0; c < 4; c++) {
                RwIm3DVertex &v = vertices[g * 4 + c];
                RwIm3DVertexSetPos(&v, G.x + offsets[c][0], G.y + offsets[c][1], G.z + offsets[c][2]);
                RwIm3DVertexSetNormal(&v, 0.0f, 1.0f, 0.0f);
                RwIm3DVertexSetRGBA(&v, 192, 192, 192, 255);
                RwIm3DVertexSetU(&v, uvs[c][0]);
                RwIm3DVertexSetV(&v, uvs[c][1]);
            }
            // Each glow has its own four vertices, so the second quad's indices are 4, 5, 6 and 4,
            // 6, 7.
            const RwImVertexIndex base = (RwImVertexIndex)(g * 4);
            const RwImVertexIndex quad[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; k++)
                indices[g * 6 + k] = (RwImVertexIndex)(base + quad[k]);
        }
        SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(raster));
        SetState(rwRENDERSTATESRCBLEND, rwBLENDONE);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDONE);
        SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
        // With depth testing off the glows show through whatever stands in front of them.
        SetState(rwRENDERSTATEZTESTENABLE, 0);
        SetState(rwRENDERSTATEZWRITEENABLE, 0);
        // The positions are already in world space, hence no matrix. RwIm3DEnd may only follow a
        // transform that succeeded.
        if (RwIm3DTransform(vertices, (RwUInt32)(m_nLightGlows * 4), nullptr, rwIM3D_HASUV)) {
            RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, m_nLightGlows * 6);
            RwIm3DEnd();
        }
        // The states are put back to fixed values, not to those found on entry.
        SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        SetState(rwRENDERSTATEZWRITEENABLE, 1);
        SetState(rwRENDERSTATEZTESTENABLE, 1);
    }
}
