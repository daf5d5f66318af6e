// COnscreen's quads, batches, clipping, images and render states. Fonts are
// in OnscreenFont.cpp and text in OnscreenText.cpp.
//
// Every batch is drawn with the raster it was built with: each raster change
// flushes first. A textured quad needs a current raster; a flat quad commits
// into whatever batch is being built. Colours are packed as
// alpha << 24 | red << 16 | green << 8 | blue.
#include "Onscreen.h"
#include "GlobalOrder.h"

#include "OnscreenHost.h"
#include "trace.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Turns rectangles given in virtual units into scaled, coloured and textured screen quads and
// sends them to RenderWare in batches. A caller brackets its drawing with Begin and End, picks a
// raster, sets the open quad's position, texture coordinates and colour, then draws it, which
// clips and commits it. The raster comes first because changing it may flush, and a flush that
// draws anything moves the open quad back to the start of the pool, losing what was set. The
// scale, clip rectangle and current raster are shared by these steps and persist between quads.
GLOBAL_OBJECT(GLOBAL_SLOT_ONSCREEN) COnscreen gc_Onscreen;
GLOBAL_WITNESS(GLOBAL_SLOT_ONSCREEN, gc_Onscreen);
CFrontendScale FrontendScale = {1.0f, 1.0f};

namespace {

constexpr RwUInt32 onOPAQUEWHITE = 0xFFFFFFFFu;

// Each channel must already lie in 0 to 255, since a larger value would spill into its neighbour.
// For example r 255, g 128, b 0, a 255 gives 0xFFFF8000.
RwUInt32 PackColour(int r, int g, int b, int a)
{
    return (RwUInt32)a << 24 | (RwUInt32)r << 16 | (RwUInt32)g << 8 | (RwUInt32)b;
}

int ClampByte(int value) { return std::clamp(value, 0, 255); }

// RenderWare takes every render state value as a pointer, so plain numbers pass through an integer
// of pointer size first.
void SetState(RwRenderState state, std::uintptr_t value) { RwRenderStateSet(state, (void *)value); }

// Moves corner a onto the edge at coordinate 'edge' along its axis, carrying
// its texture coordinate along the quad's edge towards corner b.
void MoveOntoEdge(RwIm2DVertex &a, const RwIm2DVertex &b, float edge, bool alongX)
{
    // One axis at a time: a move along x changes only x and u, a move along y only y and v. The
    // texture coordinate is worked out before the position is overwritten, because the formula
    // needs the old position. Example: a at x -10 with u 0, b at x 30 with u 1, edge 0 gives u = 0
    // + 1 * 10 / 40 = 0.25.
    float *pos = alongX ? &a.x : &a.y;
    float other = alongX ? b.x : b.y;
    float *tex = alongX ? &a.u : &a.v;
    float otherTex = alongX ? b.u : b.v;
    // Corners on one line across the edge carry nothing to interpolate.
    if (other != *pos)
        *tex = *tex + (otherTex - *tex) * (edge - *pos) / (other - *pos);
    *pos = edge;
}

} // namespace

void SetFrontendScale(int windowWidth, int windowHeight)
{
    // A window of 1280 x 896 gives 2 and 2; the axes are independent, so another aspect ratio
    // stretches the overlay.
    FrontendScale.x = (float)windowWidth / onVIRTUALWIDTH;
    FrontendScale.y = (float)windowHeight / onVIRTUALHEIGHT;
    Trace(0, TRACE_PLATFORM, "Frontend scale: %f %f\n", FrontendScale.x, FrontendScale.y);
    gc_Onscreen.UseScreenScale();
}

COnscreen::COnscreen()
    : m_ScaleX(1.0f), m_ScaleY(1.0f), m_ScreenWidth(onVIRTUALWIDTH), m_ScreenHeight(onVIRTUALHEIGHT),
      m_QuadTotal(0), m_VertexTotal(0), m_IndexTotal(0), m_Text3DTotal(0), m_ClipX1(0.0f), m_ClipY1(0.0f),
      m_ClipX2(onVIRTUALWIDTH), m_ClipY2(onVIRTUALHEIGHT), m_QuadMinX(0.0f), m_QuadMaxX(0.0f), m_QuadMinY(0.0f),
      m_QuadMaxY(0.0f), m_TextureWidth(255.0f), m_TextureHeight(255.0f), m_QuadTextFont(0), m_QuadTextAlign(0),
      m_Camera(nullptr), m_FontsPending(false), m_FontDictionary(nullptr), m_FontImagePath(), m_TextScale(1.0f),
      m_CurrentRaster(nullptr), m_Clipping(true)
{
    // The pools are cleared before Allocate2DQuad runs below, because that call writes the first
    // quad's indices and colours into them.
    std::memset(m_Vertices, 0, sizeof(m_Vertices));
    std::memset(m_Indices, 0, sizeof(m_Indices));
    std::memset(m_Text3D, 0, sizeof(m_Text3D));
    std::memset(m_Fonts, 0, sizeof(m_Fonts));
    std::memset(m_FontHoldsTexture, 0, sizeof(m_FontHoldsTexture));
    std::memset(m_Images, 0, sizeof(m_Images));
    // The quad setters write only position, texture coordinates and colour, so this value is set
    // once for the whole pool and survives every flush.
    for (RwIm2DVertex &vertex : m_Vertices)
        vertex.rhw = 1.0f;
    Allocate2DQuad();
}

// Releases nothing: textures go back in Shutdown, which has to run while the engine still exists.
COnscreen::~COnscreen() { Trace(0, TRACE_ONSCREEN, "COnscreen destructor!\n"); }

// --- Life cycle and state ---

void COnscreen::Initialise(int width, int height, RwCamera *camera)
{
    m_ScreenWidth = (float)width;
    m_ScreenHeight = (float)height;
    COnscreenHost &host = GetOnscreenHost();
    // Holds until the next Begin, which replaces it with the full raster size.
    SetClipRect(0.0f, 0.0f, (float)host.GetWindowWidth(), (float)host.GetWindowHeight());
    m_Camera = camera;
    UseScreenScale();
}

void COnscreen::ResetModelDirectory() { GetOnscreenHost().SetModelDirectory("MODELS"); }

void COnscreen::ResetScale() { m_ScaleX = m_ScaleY = 1.0f; }

// Affects only later calls: corners and clip edges already stored are real pixels and are not
// rescaled.
void COnscreen::UseScreenScale()
{
    m_ScaleX = FrontendScale.x;
    m_ScaleY = FrontendScale.y;
}

// Drops the batch instead of flushing it, and forgets the current raster before the images that
// may own it are destroyed.
void COnscreen::Shutdown()
{
    // The batch's quads may name rasters about to go; nothing is drawn now.
    m_QuadTotal = m_VertexTotal = m_IndexTotal = 0;
    m_Text3DTotal = 0;
    m_CurrentRaster = nullptr;
    m_Camera = nullptr;
    // With the totals at zero this reopens the quad at vertex 0 with opaque white corners.
    Allocate2DQuad();
    ReleaseImages();
    ReleaseFonts();
}

// Sets the states that batches rely on, and undoes any clipping switch, text scale or clip
// rectangle left by an earlier user.
void COnscreen::Begin()
{
    SetState(rwRENDERSTATEZWRITEENABLE, 0);
    SetState(rwRENDERSTATEZTESTENABLE, 0);
    SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERNEAREST);
    // Overlay quads never tile: a rectangle from a texture's first row or
    // column samples right on its edge, where wrapping could pick the texel
    // from the far side (the last row along the quad's top).
    SetState(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSCLAMP);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATETEXTUREPERSPECTIVE, 0);
    m_Clipping = true;
    m_TextScale = 1.0f;
    ResetClipRect();
}

void COnscreen::End()
{
    // Must come before the states are restored, or the last batch would be drawn with depth
    // testing, linear filtering and wrapping.
    Flush();
    // Vertex alpha stays on: the 3D code sets it per material.
    SetState(rwRENDERSTATETEXTUREPERSPECTIVE, 1);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
    SetState(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP);
}

// Draws the committed quads and empties the batch; the open quad is not drawn. With nothing
// committed it returns early and leaves the open quad untouched. Otherwise the open quad restarts
// at vertex 0, white, so anything already set on it is lost. The current raster stays selected.
void COnscreen::Flush()
{
    if (m_QuadTotal == 0)
        return;
    TRACE_ASSERT(m_IndexTotal <= onMAXINDEX);
    TRACE_ASSERT(m_VertexTotal <= onMAXVERTEX);
    if (m_IndexTotal <= onMAXINDEX && m_VertexTotal <= onMAXVERTEX) {
        // The bound raster is asked for rather than remembered, since code outside this class can
        // change it. A null current raster is set every time, which turns texturing off for flat
        // quads.
        RwRaster *bound = nullptr;
        RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &bound);
        if (m_CurrentRaster == nullptr || bound != m_CurrentRaster)
            RwRenderStateSet(rwRENDERSTATETEXTURERASTER, m_CurrentRaster);
        RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, m_Vertices, m_VertexTotal, m_Indices, m_IndexTotal);
    }
    m_QuadTotal = m_VertexTotal = m_IndexTotal = 0;
    Allocate2DQuad();
}

// Points the open quad at the next four free vertices and writes its six indices, without counting
// them yet; CommitQuad does that. Positions and texture coordinates keep whatever the pool held.
void COnscreen::Allocate2DQuad()
{
    if (m_VertexTotal >= onMAXVERTEX) {
        Trace(0, TRACE_ONSCREEN, "COnscreen::Allocate2DQuad() - too many vertices this frame! Not allocating quad!!\n");
        return;
    }
    const int b = m_VertexTotal;
    for (int i = 0; i < 4; i++)
        m_Quad[i] = &m_Vertices[b + i];
    // Two triangles sharing the diagonal from top left to bottom right. For the second quad b is
    // 4, giving 4, 6, 5 and 4, 7, 6.
    const RwImVertexIndex indices[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; i++)
        m_Indices[m_IndexTotal + i] = (RwImVertexIndex)(b + indices[i]);
    // The first quad of a batch has no predecessor, so it starts white; later ones copy the four
    // vertices just before them.
    for (int i = 0; i < 4; i++)
        m_Quad[i]->emissiveColor = b == 0 ? onOPAQUEWHITE : m_Vertices[b - 4 + i].emissiveColor;
}

// Adds the open quad to the batch and opens the next. The commit that fills
// the batch draws it with the current raster (every raster change flushed
// before, so it is the batch's own) and the next quad keeps the colours the
// last one had, as it would within a batch.
void COnscreen::CommitQuad()
{
    // The 500th commit brings the vertices to 2000 and the indices to 3000, exactly the pool
    // sizes, so the test below fails and the batch is drawn.
    m_QuadTotal++;
    m_VertexTotal += 4;
    m_IndexTotal += 6;
    if (m_VertexTotal < onMAXVERTEX) {
        Allocate2DQuad();
        return;
    }
    Trace(0, TRACE_ONSCREEN, "COnscreen::Allocate2DQuad() - too many vertices this frame! Not allocating quad!!\n");
    // Saved before Flush, which moves the quad pointers to vertex 0 and resets those colours to
    // white.
    RwUInt32 colours[4];
    for (int i = 0; i < 4; i++)
        colours[i] = m_Quad[i]->emissiveColor;
    Flush();
    for (int i = 0; i < 4; i++)
        m_Quad[i]->emissiveColor = colours[i];
}

// --- Textures and images ---

void COnscreen::ChangeRaster(RwRaster *raster)
{
    // Has to run while m_CurrentRaster still names the old raster, because Flush draws with it.
    // The raster must not be null; both callers check that.
    if (raster != m_CurrentRaster)
        Flush();
    m_TextureWidth = (float)RwRasterGetWidth(raster);
    m_TextureHeight = (float)RwRasterGetHeight(raster);
    m_CurrentRaster = raster;
}

void COnscreen::SetTexture(RwTexture *texture)
{
    if (texture == nullptr || RwTextureGetRaster(texture) == nullptr)
        return;
    ChangeRaster(RwTextureGetRaster(texture));
}

void COnscreen::SetRaster(RwRaster *raster)
{
    if (raster != nullptr)
        ChangeRaster(raster);
}

void COnscreen::ClearTexture()
{
    // Flushing first keeps the textured quads textured; after this, textured draws are skipped
    // until a raster is set.
    Flush();
    m_CurrentRaster = nullptr;
}

// Takes the first slot with an empty name. Names are not compared, so adding the same one twice
// uses two slots and two texture references.
int COnscreen::AddImage(const char *name, const char *maskName)
{
    if (name == nullptr)
        return -1;
    for (int slot = 0; slot < onMAXIMAGES; slot++) {
        COnscreenImage &image = m_Images[slot];
        if (image.m_Name[0] != '\0')
            continue;
        // The stored name is cut to 63 characters if longer, while the read below uses the full
        // name.
        std::snprintf(image.m_Name, sizeof(image.m_Name), "%s", name);
        image.m_Texture = RwTextureRead(name, maskName);
        if (image.m_Texture == nullptr) {
            Trace(-1, TRACE_ONSCREEN, "(COnscreen) Failed to open texture %s\n", name);
            return -1;
        }
        RwRaster *raster = RwTextureGetRaster(image.m_Texture);
        image.m_Width = raster != nullptr ? (float)RwRasterGetWidth(raster) : 0.0f;
        image.m_Height = raster != nullptr ? (float)RwRasterGetHeight(raster) : 0.0f;
        return slot;
    }
    Trace(0, TRACE_ONSCREEN, "(COnscreen) Out of images\n");
    return -1;
}

void COnscreen::ReleaseImages()
{
    // Each read took one reference, a repeated name included.
    for (COnscreenImage &image : m_Images) {
        if (image.m_Texture != nullptr)
            RwTextureDestroy(image.m_Texture);
        // Clearing the name is what marks the slot free again.
        std::memset(&image, 0, sizeof(image));
    }
}

// Null covers three cases: a slot out of range, a free slot, and a slot whose read failed.
RwTexture *COnscreen::GetImageTexture(int slot) const
{
    if (slot < 0 || slot >= onMAXIMAGES || m_Images[slot].m_Name[0] == '\0')
        return nullptr;
    return m_Images[slot].m_Texture;
}

RwRaster *COnscreen::GetImageRaster(int slot) const
{
    RwTexture *texture = GetImageTexture(slot);
    return texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
}

void COnscreen::SetImage(int slot)
{
    if (slot == -1) {
        // The front buffer holds the window in its top left corner: show only
        // the window's rows and columns, half a texel in from the sides.
        RwRaster *front = GetOnscreenHost().GetFrontBufferTextureRaster(1);
        if (front == nullptr)
            return;
        SetRaster(front);
        const float w = (float)RwRasterGetWidth(front), h = (float)RwRasterGetHeight(front);
        if (w <= 0.0f || h <= 0.0f)
            return;
        COnscreenHost &host = GetOnscreenHost();
        const float halfTexel = 1.0f / (2.0f * w);
        // Set after SetRaster, whose flush may have moved the open quad. With a 640-wide window in
        // a 1024-wide raster, u runs from 0.5 / 1024 to 640.5 / 1024 - 0.5 / 1024 = 0.625. Slot -1
        // is the only one for which this method also sets texture coordinates.
        SetQuadUVs(halfTexel, 0.0f, ((float)host.GetWindowWidth() + 0.5f) / w - halfTexel,
                   ((float)host.GetWindowHeight() + 0.5f) / h);
        return;
    }
    RwRaster *raster = GetImageRaster(slot);
    if (raster == nullptr)
        return;
    // Quads committed earlier are drawn before the new raster is bound; the next Flush then finds
    // it already in place.
    if (raster != m_CurrentRaster) {
        Flush();
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
    }
    m_TextureWidth = (float)RwRasterGetWidth(raster);
    m_TextureHeight = (float)RwRasterGetHeight(raster);
    m_CurrentRaster = raster;
}

// A slot without a raster draws nothing, and that includes -1, which GetImageRaster rejects.
void COnscreen::DrawImage(int slot, float x, float y)
{
    if (GetImageRaster(slot) == nullptr)
        return;
    SetImage(slot);
    // The raster's pixel size is taken as virtual units, so a 64-pixel image at scale 2 covers 128
    // real pixels.
    SetQuadRect(x, y, m_Images[slot].m_Width, m_Images[slot].m_Height);
    SetQuadUVs(0.0f, 0.0f, 1.0f, 1.0f);
    SetQuadColour(255, 255, 255, 255);
    DrawTexturedQuad();
}

void COnscreen::DrawImageScaled(int slot, float x, float y, float w, float h, int alpha)
{
    if (GetImageRaster(slot) == nullptr)
        return;
    SetImage(slot);
    SetQuadRect(x, y, w, h);
    SetQuadUVs(0.0f, 0.0f, 1.0f, 1.0f);
    SetQuadColour(255, 255, 255, alpha);
    DrawTexturedQuad();
}

// --- The open quad ---

void COnscreen::SetQuadRect(float x, float y, float w, float h)
{
    // At scale 2, x 100 and w 50 become 200 and 300.
    const float x1 = x * m_ScaleX, x2 = (x + w) * m_ScaleX;
    const float y1 = y * m_ScaleY, y2 = (y + h) * m_ScaleY;
    m_Quad[0]->x = x1, m_Quad[0]->y = y1;
    m_Quad[1]->x = x2, m_Quad[1]->y = y1;
    m_Quad[2]->x = x2, m_Quad[2]->y = y2;
    m_Quad[3]->x = x1, m_Quad[3]->y = y2;
    // The bounds are kept beside the corners because QuadOutsideClip tests them alone; whatever
    // moves a corner must update them too.
    m_QuadMinX = x1, m_QuadMaxX = x2;
    m_QuadMinY = y1, m_QuadMaxY = y2;
}

void COnscreen::SetQuadCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    for (int i = 0; i < 4; i++) {
        m_Quad[i]->x = xs[i] * m_ScaleX;
        m_Quad[i]->y = ys[i] * m_ScaleY;
    }
    // The corners may come in any arrangement, such as a rotated quad, so the bounds are searched
    // for instead of taken from fixed corners.
    m_QuadMinX = m_QuadMaxX = m_Quad[0]->x;
    m_QuadMinY = m_QuadMaxY = m_Quad[0]->y;
    for (int i = 1; i < 4; i++) {
        m_QuadMinX = std::min(m_QuadMinX, m_Quad[i]->x), m_QuadMaxX = std::max(m_QuadMaxX, m_Quad[i]->x);
        m_QuadMinY = std::min(m_QuadMinY, m_Quad[i]->y), m_QuadMaxY = std::max(m_QuadMaxY, m_Quad[i]->y);
    }
}

// This and the next three setters move both corners of one side and its bound, so they suit
// upright quads.
void COnscreen::SetQuadX1(float x)
{
    m_Quad[0]->x = m_Quad[3]->x = m_QuadMinX = x * m_ScaleX;
}

void COnscreen::SetQuadX2(float x)
{
    m_Quad[1]->x = m_Quad[2]->x = m_QuadMaxX = x * m_ScaleX;
}

void COnscreen::SetQuadY1(float y)
{
    m_Quad[0]->y = m_Quad[1]->y = m_QuadMinY = y * m_ScaleY;
}

void COnscreen::SetQuadY2(float y)
{
    m_Quad[2]->y = m_Quad[3]->y = m_QuadMaxY = y * m_ScaleY;
}

// Measured from corner 0, which is already in real pixels, so only w is scaled and the left edge
// must be set first.
void COnscreen::SetQuadWidth(float w)
{
    m_Quad[1]->x = m_Quad[2]->x = m_QuadMaxX = m_Quad[0]->x + w * m_ScaleX;
}

void COnscreen::SetQuadHeight(float h)
{
    m_Quad[2]->y = m_Quad[3]->y = m_QuadMaxY = m_Quad[0]->y + h * m_ScaleY;
}

void COnscreen::SetQuadColour(int r, int g, int b, int a)
{
    // Clamping lets callers pass fades that overshoot: an alpha of 300 becomes 255 and -20 becomes
    // 0.
    const RwUInt32 colour = PackColour(ClampByte(r), ClampByte(g), ClampByte(b), ClampByte(a));
    for (RwIm2DVertex *corner : m_Quad)
        corner->emissiveColor = colour;
}

void COnscreen::SetVertexColour(int corner, int r, int g, int b, int a)
{
    // The corner number wraps at four, so 5 means corner 1. Channels are not clamped here and must
    // be 0 to 255.
    m_Quad[corner & 3]->emissiveColor = PackColour(r, g, b, a);
}

namespace {
void SetColourByte(RwIm2DVertex *vertex, int shift, int value)
{
    // Replaces one channel and leaves the other three. Only the low byte of the value is used, so
    // 256 stores 0, not 255.
    vertex->emissiveColor = (vertex->emissiveColor & ~(0xFFu << shift)) | ((RwUInt32)value & 0xFFu) << shift;
}
} // namespace

void COnscreen::SetVertexRed(int corner, int value) { SetColourByte(m_Quad[corner & 3], 16, value); }
void COnscreen::SetVertexGreen(int corner, int value) { SetColourByte(m_Quad[corner & 3], 8, value); }
void COnscreen::SetVertexBlue(int corner, int value) { SetColourByte(m_Quad[corner & 3], 0, value); }
void COnscreen::SetVertexAlpha(int corner, int value) { SetColourByte(m_Quad[corner & 3], 24, value); }

void COnscreen::SetQuadUVs(float u0, float v0, float u1, float v1)
{
    SetQuadCornerUVs(u0, v0, u1, v0, u1, v1, u0, v1);
}

void COnscreen::SetQuadCornerUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3)
{
    m_Quad[0]->u = u0, m_Quad[0]->v = v0;
    m_Quad[1]->u = u1, m_Quad[1]->v = v1;
    m_Quad[2]->u = u2, m_Quad[2]->v = v2;
    m_Quad[3]->u = u3, m_Quad[3]->v = v3;
}

void COnscreen::SetQuadUVPixels(float x, float y, float w, float h)
{
    // Divides by the size less one, so in a 256-wide raster pixel 255 maps to exactly 1.0. The
    // raster has to be selected first, and be larger than one pixel each way.
    const float tw = m_TextureWidth - 1.0f, th = m_TextureHeight - 1.0f;
    SetQuadUVs(x / tw, y / th, (x + w) / tw, (y + h) / th);
}

// These four divide by the full size: 128 in a 256-wide raster gives 0.5.
void COnscreen::SetQuadU1(int x) { m_Quad[0]->u = m_Quad[3]->u = (float)x / m_TextureWidth; }
void COnscreen::SetQuadU2(int x) { m_Quad[1]->u = m_Quad[2]->u = (float)x / m_TextureWidth; }
void COnscreen::SetQuadV1(int y) { m_Quad[0]->v = m_Quad[1]->v = (float)y / m_TextureHeight; }
void COnscreen::SetQuadV2(int y) { m_Quad[2]->v = m_Quad[3]->v = (float)y / m_TextureHeight; }

// The comparisons are strict, so a quad that just touches an edge counts as inside.
bool COnscreen::QuadOutsideClip() const
{
    return m_QuadMaxX < m_ClipX1 || m_QuadMinX > m_ClipX2 || m_QuadMaxY < m_ClipY1 || m_QuadMinY > m_ClipY2;
}

// Moves every corner outside the rectangle onto its edge, carrying texture
// coordinates along the quad's edges; the order of the moves matters, since
// a later one interpolates from corners an earlier one has moved.
void COnscreen::ClipQuadWithUVs(float x1, float y1, float x2, float y2)
{
    RwIm2DVertex **q = m_Quad;
    if (q[0]->x < x1) MoveOntoEdge(*q[0], *q[1], x1, true);
    if (q[3]->x < x1) MoveOntoEdge(*q[3], *q[2], x1, true);
    // Interpolates towards a left corner that may have moved already. For a quad from 0 to 100
    // with u 0 to 1, clipped to 25 and 50, corner 0 becomes 25 with u 0.25, then corner 1 gets 1 -
    // 0.75 * 50 / 75 = 0.5, the same as on the uncut quad.
    if (q[1]->x > x2) MoveOntoEdge(*q[1], *q[0], x2, true);
    if (q[2]->x > x2) MoveOntoEdge(*q[2], *q[3], x2, true);
    if (q[0]->y < y1) MoveOntoEdge(*q[0], *q[3], y1, false);
    if (q[1]->y < y1) MoveOntoEdge(*q[1], *q[2], y1, false);
    if (q[2]->y > y2) MoveOntoEdge(*q[2], *q[1], y2, false);
    if (q[3]->y > y2) MoveOntoEdge(*q[3], *q[0], y2, false);
}

// Leaves texture coordinates alone, which is enough for flat quads. Corner colours stay with their
// corners, so a gradient is squeezed rather than cut.
void COnscreen::ClampQuad(float x1, float y1, float x2, float y2)
{
    RwIm2DVertex **q = m_Quad;
    if (q[0]->x < x1) q[0]->x = x1;
    if (q[3]->x < x1) q[3]->x = x1;
    if (q[1]->x > x2) q[1]->x = x2;
    if (q[2]->x > x2) q[2]->x = x2;
    if (q[0]->y < y1) q[0]->y = y1;
    if (q[1]->y < y1) q[1]->y = y1;
    if (q[2]->y > y2) q[2]->y = y2;
    if (q[3]->y > y2) q[3]->y = y2;
}

void COnscreen::DrawTexturedQuad()
{
    // A skipped quad is not committed: it stays open, and its values remain until a setter
    // overwrites them.
    if (m_CurrentRaster == nullptr || QuadOutsideClip())
        return;
    if (m_Clipping)
        ClipQuadWithUVs(m_ClipX1, m_ClipY1, m_ClipX2, m_ClipY2);
    CommitQuad();
}

void COnscreen::DrawQuad()
{
    if (QuadOutsideClip())
        return;
    // Runs whatever m_Clipping says; that switch affects only textured quads.
    ClampQuad(m_ClipX1, m_ClipY1, m_ClipX2, m_ClipY2);
    CommitQuad();
}

void COnscreen::DrawFlatQuad(float x, float y, float w, float h, int r, int g, int b, int a)
{
    SetQuadRect(x, y, w, h);
    SetQuadColour(r, g, b, a);
    DrawQuad();
}

bool COnscreen::ClipQuadToScreen()
{
    // The limits are the last pixel, 639 for a 640-wide screen. The quad is not committed, and its
    // bounds keep their values from before the clip.
    const float x2 = m_ScreenWidth - 1.0f, y2 = m_ScreenHeight - 1.0f;
    if (m_QuadMaxX < 0.0f || m_QuadMinX > x2 || m_QuadMaxY < 0.0f || m_QuadMinY > y2)
        return false;
    ClipQuadWithUVs(0.0f, 0.0f, x2, y2);
    return true;
}

// --- Clip rectangle ---

void COnscreen::SetClipRect(float x1, float y1, float x2, float y2)
{
    // Swapping keeps the left edge at or below the right one, as QuadOutsideClip expects. The
    // single-edge setters in the header do no such check.
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    m_ClipX1 = x1 * m_ScaleX, m_ClipX2 = x2 * m_ScaleX;
    m_ClipY1 = y1 * m_ScaleY, m_ClipY2 = y2 * m_ScaleY;
}

void COnscreen::ResetClipRect()
{
    // Written without the scale, since the screen size is already in real pixels.
    m_ClipX1 = m_ClipY1 = 0.0f;
    m_ClipX2 = m_ScreenWidth;
    m_ClipY2 = m_ScreenHeight;
}

// Returns real pixels and needs four valid pointers. At scale 2 an edge set as 100 reads back as
// 200, and giving that to SetClipRect would store 400.
void COnscreen::GetClipRect(float *x1, float *y1, float *x2, float *y2) const
{
    *x1 = m_ClipX1, *y1 = m_ClipY1, *x2 = m_ClipX2, *y2 = m_ClipY2;
}
