// The ball's drawing: the geometry of BallDraw.h and the CBall calls that
// hand it to the device. The shadow quads are drawn with the shadow texture
// in flat shading; the trail is an untextured Gouraud tube. Both blend by
// source alpha and leave the shading and the bound raster as they found them.
#include "BallDraw.h"

#include "Angles.h"
#include "Ball.h"

#include "trace.h"

#include <cmath>
#include <cstdint>

namespace {

// Raises the shadow quads a little above the court so that the two surfaces do not fight for the
// same depth.
constexpr float kShadowLift = 0.003f;
constexpr RwUInt8 kBlobAlpha = 198;
constexpr RwUInt8 kLightShadowAlpha = 104;

// Shared by every ball: the shadow's size for the model last drawn.
float gs_BallShadowSize = 0.1f;
// The slot for which gs_BallShadowSize was last worked out; -1 makes the next Render with a valid
// slot work it out again.
int gs_BallSlotDrawn = -1;

// RenderWare takes state values through a void pointer, so integers are widened to pointer size
// before the cast.
void SetState(RwRenderState state, std::uintptr_t value)
{
    RwRenderStateSet(state, reinterpret_cast<void *>(value));
}

// White vertices leave the texture's own colour unchanged, so only alpha sets how strong the
// shadow is.
void Corner(RwIm3DVertex &v, float x, float y, float z, float u, float tv, RwUInt8 alpha)
{
    RwIm3DVertexSetPos(&v, x, y, z);
    RwIm3DVertexSetNormal(&v, 0.0f, 1.0f, 0.0f);
    RwIm3DVertexSetRGBA(&v, 255, 255, 255, alpha);
    RwIm3DVertexSetU(&v, u);
    RwIm3DVertexSetV(&v, tv);
}

// Four corners in the order the quads' two triangles take them.
void Quad(RwIm3DVertex *v, const float corners[4][2], float y, RwUInt8 alpha)
{
    static const float kUV[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; i++)
        Corner(v[i], corners[i][0], y, corners[i][1], kUV[i][0], kUV[i][1], alpha);
}

// Splits the corners into triangles 0-1-3 and 0-3-2, sharing the diagonal. Base 4 gives 4, 5, 7,
// 4, 7, 6.
void QuadIndices(RwImVertexIndex *out, int base)
{
    const int order[6] = {0, 1, 3, 0, 3, 2};
    for (int i = 0; i < 6; i++)
        out[i] = static_cast<RwImVertexIndex>(base + order[i]);
}

RwV3d Normalised(const RwV3d &v, float *length)
{
    *length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged with length 0, which avoids a division by zero.
    if (*length <= 0.0f)
        return v;
    return {v.x / *length, v.y / *length, v.z / *length};
}

} // namespace

// Flattens the ball near the court and stretches it along z by the same amount. At y 0.04 and
// scale 0.9 the height is 0.756 and the z size 1.044. Both factors reach 1 at y 0.2, so there is
// no jump.
RwV3d BallModelScale(float y, float scale)
{
    RwV3d s = {scale, scale, scale};
    if (y < 0.2f) {
        s.y = scale * (y + 0.8f);
        s.z = scale * (1.2f - y);
    }
    return s;
}

// Builds one blob quad under the ball and one quad for each light. The blob's four vertices are
// written even when it is not wanted, so light j always owns vertices 4j to 4j+3; leaving out its
// indices is what hides it.
int BuildBallShadow(const RwV3d &p, float ground, float s, bool blob, const SBallLight *lights, int count,
                    RwIm3DVertex *vertices, RwImVertexIndex *indices, int *indexCount)
{
    // The caller's arrays are sized for BALL_SHADOW_LIGHTS, so a larger count would write past
    // their end.
    if (count > BALL_SHADOW_LIGHTS)
        count = BALL_SHADOW_LIGHTS;
    if (count < 0 || lights == nullptr)
        count = 0;
    const float g = ground + kShadowLift;
    int n = 0;
    // The blob widens as the ball rises: with s 0.1 its half side is 0.133 at height 1, and it
    // stops growing at 0.15, near height 1.5.
    float h = (1.0f + 0.33f * p.y) * s;
    if (h > 0.15f)
        h = 0.15f;
    const float blobCorners[4][2] = {{p.x - h, p.z + h}, {p.x + h, p.z + h}, {p.x - h, p.z - h}, {p.x + h, p.z - h}};
    Quad(vertices, blobCorners, g, kBlobAlpha);
    if (blob) {
        QuadIndices(indices, 0);
        n = 6;
    }
    for (int j = 1; j <= count; j++) {
        const SBallLight &light = lights[j - 1];
        float unused;
        // Lights of types 0x80 to 0x82 are treated as having a place, so the ray runs from there
        // to the ball. The others shine along m_At everywhere.
        const RwV3d l = light.m_Type >= 0x80 && light.m_Type <= 0x82
                            ? Normalised(RwV3d{p.x - light.m_Position.x, p.y - light.m_Position.y, p.z - light.m_Position.z}, &unused)
                            : light.m_At;
        float across;
        const RwV3d hz = Normalised(RwV3d{l.x, 0.0f, l.z}, &across);
        const float e = ATan2Rad(std::fabs(l.y), across);
        const float sine = std::sin(e);
        // A lower light throws a longer shadow. For a unit ray 30 degrees above the horizontal the
        // sine is 0.5 and halfLength is 2s; the ray's level part, 0.866, then makes the half side
        // 1.73s before f. A level ray has sine 0 and falls back to s.
        const float halfLength = sine > 0.0f ? s / sine : s;
        // Where the light's ray through the ball meets the court.
        const float k = l.y < 0.0f ? p.y / l.y : -0.001f;
        // k is negative, so subtracting moves along the ray. With the ball at height 1 and ray
        // (0.6, -0.8, 0), k is -1.25 and the shadow lands 0.75 further along x. A ray that does
        // not point down uses a tiny k, which keeps the quad under the ball.
        const RwV3d c = {p.x - l.x * k, p.y - l.y * k, p.z - l.z * k};
        // Matches the flattening in BallModelScale: the shadow is up to 1.2 times larger at the
        // court, exactly 1 at height 0.2, and shrinks by 0.05 for each unit above that.
        const float f = p.y < 0.2f ? 1.2f - p.y : 1.0f - (p.y - 0.2f) * 0.05f;
        const float w = s * f;
        const RwV3d a = {l.x * halfLength * f, 0.0f, l.z * halfLength * f};
        // The level ray turned by a quarter, so b gives the width across the shadow while a gives
        // its length.
        const RwV3d b = {hz.z * w, 0.0f, -hz.x * w};
        const float corners[4][2] = {{c.x + (a.x + b.x), c.z + (a.z + b.z)},
                                     {c.x + (a.x - b.x), c.z + (a.z - b.z)},
                                     {c.x - (a.x - b.x), c.z - (a.z - b.z)},
                                     {c.x - (a.x + b.x), c.z - (a.z + b.z)}};
        Quad(vertices + 4 * j, corners, g, kLightShadowAlpha);
        // n counts only indices really written, so with the blob hidden the first light starts at
        // index 0 while still using vertices 4 to 7.
        QuadIndices(indices + n, 4 * j);
        n += 6;
    }
    *indexCount = n;
    return 4 * (count + 1);
}

// Runs the taper of BuildBallTrail without building anything, to learn how many rings fit before
// the radius reaches zero.
int CountBallTrailSections(float speed, int n)
{
    if (n <= 0)
        return 0;
    // k is the share of the radius lost per ring, so a faster ball has a longer trail. At speed 24
    // with n at least 4, k is 0.25 and the radii 0.04, 0.03, 0.02 and 0.01 make four rings. The
    // 1/n floor shortens the trail early in a flight, when few samples lie behind the ball.
    const float k = std::fmax(speed > 0.0f ? 6.0f / speed : 1.0f, 1.0f / static_cast<float>(n));
    float c = 0.04f;
    int sections = 0;
    for (int p = n; p >= 0 && sections < BALL_TRAIL_SECTIONS; p--) {
        sections++;
        c -= 0.04f * k;
        if (c <= 0.0f)
            break;
    }
    return sections;
}

// Lays a diamond of four vertices round each sample, from the ball's sample n backwards, and joins
// neighbouring diamonds into a tube. The section count never exceeds n + 1, so the sample index
// stays at 0 or above.
int BuildBallTrail(const FlightPathSample *samples, int n, float speed, RwRGBA colour, RwIm3DVertex *vertices,
                   RwImVertexIndex *indices, int *indexCount)
{
    *indexCount = 0;
    const int sections = CountBallTrailSections(speed, n);
    // Must stay the same formula as in CountBallTrailSections; otherwise the radius would not run
    // out at the last ring.
    const float k = sections > 0 ? std::fmax(speed > 0.0f ? 6.0f / speed : 1.0f, 1.0f / static_cast<float>(n)) : 0.0f;
    float c = 0.04f;
    float a = 48.0f;
    for (int i = 0; i < sections; i++) {
        const RwV3d &p = samples[n - i].position;
        const float offsets[4][2] = {{0.0f, -c}, {c, 0.0f}, {0.0f, c}, {-c, 0.0f}};
        for (int v = 0; v < 4; v++) {
            RwIm3DVertex &out = vertices[4 * i + v];
            RwIm3DVertexSetPos(&out, p.x + offsets[v][0], p.y + offsets[v][1], p.z);
            // The two side corners are a fifth more opaque than the top and bottom: 57 against 48
            // on the first ring.
            const float alpha = v % 2 == 1 ? a * 1.2f : a;
            RwIm3DVertexSetRGBA(&out, colour.red, colour.green, colour.blue, static_cast<RwUInt8>(alpha));
        }
        c -= 0.04f * k;
        a = std::fmax(a - 0.04f * k * 48.0f, 0.0f);
    }
    // Shorter trails return with an index count of 0, which RenderTrail takes as nothing to draw.
    if (sections < 3)
        return sections;
    // Two triangles for each of the tube's four sides, joining vertices 0 to 3 of one ring to 4 to
    // 7 of the next. Four rings have three gaps and so need 72 indices.
    static const int kJoin[24] = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    for (int i = 0; i + 1 < sections; i++)
        for (int j = 0; j < 24; j++)
            indices[24 * i + j] = static_cast<RwImVertexIndex>(4 * i + kJoin[j]);
    *indexCount = 24 * (sections - 1);
    return sections;
}

void CBall::UpdateModelFrame()
{
    RwFrame *frame = m_pModelFrames[2];
    if (frame == nullptr)
        return;
    const RwV3d scale = BallModelScale(m_Position.y, m_Scale);
    // Replacing discards the frame's old matrix, translation included, so this must come before
    // UpdateFrame and the rotations.
    RwFrameScale(frame, &scale, rwCOMBINEREPLACE);
    UpdateFrame(true);
    if (m_pClump == nullptr)
        return;
    const RwV3d up = {0.0f, 1.0f, 0.0f};
    // Pre-concatenated rotations act on the model before the scale does, so the flattening stays
    // upright while the ball spins. The heading, added last, acts first of all.
    RwFrameRotate(frame, &m_SpinAxis, m_SpinRotation, rwCOMBINEPRECONCAT);
    RwFrameRotate(frame, &up, ATan2Deg(m_At.x, m_At.z), rwCOMBINEPRECONCAT);
    RwMatrixUpdate(RwFrameGetMatrix(frame));
    RwFrameUpdateObjects(frame);
}

void CBall::Render(int slot)
{
    Trace(10, TRACE_BALL, "CBall::Render() Entered\n");
    if (!m_Visible)
        return;
    RpClump *model = slot >= 0 && slot < 4 ? m_pModels[slot] : nullptr;
    if (slot != gs_BallSlotDrawn) {
        gs_BallSlotDrawn = slot;
        gs_BallShadowSize = model != nullptr ? BALL_MODEL_SHADOW_SIZE : 1.0f;
        // Forgetting the slot lets a model loaded into it later set the proper shadow size on the
        // next call.
        if (model == nullptr)
            gs_BallSlotDrawn = -1;
    }
    if (model != nullptr) {
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        BallHost().RenderBallModel(model);
    }
}

float CBall::GetShadowSize()
{
    return gs_BallShadowSize;
}

// Uses the size left by the last Render call of any ball, so the model should be drawn before its
// shadow.
void CBall::RenderShadow()
{
    if (!m_Visible || m_pShadowTexture == nullptr || BallHost().IsSplitScreen())
        return;
    CBallArena &arena = BallArena();
    SBallLight lights[BALL_SHADOW_LIGHTS];
    int count = 0;
    const int available = arena.GetLightCount();
    // count moves on only when the arena supplies a light, so the accepted ones lie packed at the
    // front of the array.
    for (int j = 0; j < available && j < BALL_SHADOW_LIGHTS; j++)
        if (arena.GetLight(j, &lights[count]))
            count++;
    // The ball's position is relative to the court, so the origin is added to bring it into the
    // same space as the lights.
    const RwV3d p = {m_Origin.x + m_Position.x, m_Origin.y + m_Position.y, m_Origin.z + m_Position.z};
    RwIm3DVertex vertices[BALL_SHADOW_VERTICES];
    RwImVertexIndex indices[BALL_SHADOW_INDICES];
    int indexCount = 0;
    // During a replay the blob is left out, and with no lights either there are no indices, so the
    // function returns before touching the texture.
    const int vertexCount = BuildBallShadow(p, m_Origin.y, gs_BallShadowSize, !BallHost().IsReplaying(), lights, count,
                                            vertices, indices, &indexCount);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    if (indexCount == 0)
        return;
    void *previous = nullptr;
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &previous);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(m_pShadowTexture));
    SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
    SetState(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP);
    // RwIm3DEnd belongs only to a transform that succeeded, so both calls stay inside the test.
    if (RwIm3DTransform(vertices, static_cast<RwUInt32>(vertexCount), nullptr, rwIM3D_HASUV) != nullptr) {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, indexCount);
        RwIm3DEnd();
    }
    SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, previous);
}

void CBall::RenderTrail()
{
    if (m_ReplayBall || !m_Visible || !m_Launched)
        return;
    // The table holds 60 samples a second. The extra 0.01 s stops truncation from dropping a
    // sample when the time falls just short: 0.4999 s gives 30.59 and so sample 30, not 29.
    const int n = static_cast<int>((m_FlightTime + 0.01f) * 60.0f);
    // Sample n must exist in the table, and at n 0 there is no path behind the ball yet.
    if (n <= 0 || n >= gc_FlightPath.m_Count)
        return;
    RwRGBA colour = {255, 0, 0, 255};
    if (m_ShotType != bst_SMASH) {
        const RwRGBAReal ball = BallArena().GetBallColour();
        colour = {static_cast<RwUInt8>(ball.red * 255.0f), static_cast<RwUInt8>(ball.green * 255.0f),
                  static_cast<RwUInt8>(ball.blue * 255.0f), 255};
    }
    RwIm3DVertex vertices[4 * BALL_TRAIL_SECTIONS];
    RwImVertexIndex indices[BALL_TRAIL_INDICES];
    int indexCount = 0;
    const float speed = std::sqrt(m_Velocity.x * m_Velocity.x + m_Velocity.y * m_Velocity.y + m_Velocity.z * m_Velocity.z);
    const int sections = BuildBallTrail(gc_FlightPath.m_Samples, n, speed, colour, vertices, indices, &indexCount);
    // At speed 12 or less the taper leaves at most two rings, so a slow ball shows no trail.
    if (indexCount == 0)
        return;
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
    if (RwIm3DTransform(vertices, static_cast<RwUInt32>(4 * sections), nullptr, 0) != nullptr) {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, indexCount);
        RwIm3DEnd();
    }
}
