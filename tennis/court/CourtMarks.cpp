// Ball marks, clay scuffs, ball splats, bounce dust, clay dust and the floor
// wear: made by the ball and the players, aged once per update (60 a second)
// and drawn by the court's render passes in immediate mode.
#include "Court.h"

#include "GameRand.h"
#include "Onscreen.h"
#include "rwim3d.h"
#include "trace.h"

#include <cmath>

// One row per court index, with a shared palette for courts of like colour. EmitBounceDust takes
// one of the first three colours and divides it by 1.2: court 5 has CLAY1, whose first colour 195,
// 142, 83 is drawn as 162, 118, 69. There must be COURT_DUST_COURTS rows, since a row left out
// would be black.
const uint8_t g_CourtDustColours[COURT_DUST_COURTS][4][3] = {
#define GRASS1 {{95, 152, 46}, {47, 119, 6}, {187, 206, 130}, {128, 128, 128}}
#define GRASS2 {{24, 181, 82}, {24, 173, 82}, {24, 165, 74}, {128, 128, 128}}
#define BLUE {{122, 197, 223}, {115, 191, 248}, {126, 223, 241}, {128, 128, 128}}
#define CLAY1 {{195, 142, 83}, {194, 123, 57}, {196, 108, 55}, {128, 128, 128}}
#define CLAY2 {{182, 132, 85}, {227, 191, 132}, {208, 158, 116}, {128, 128, 128}}
    GRASS1, GRASS1, GRASS2, BLUE,   GRASS2, CLAY1,  BLUE, GRASS1,
    CLAY1,  GRASS1, CLAY1,  CLAY2,  GRASS1, CLAY1,  BLUE, BLUE,
#undef GRASS1
#undef GRASS2
#undef BLUE
#undef CLAY1
#undef CLAY2
};

namespace {

constexpr float kScuffHalf = 0.1f;
// Compared with |dx| + |dz|, so the reach is 0.2 along an axis but only about 0.14 on the
// diagonal.
constexpr float kScuffNear = 0.2f;
constexpr float kScuffMaxAlpha = 0.35f;
constexpr float kBallMarkHalf = 0.15f;
// Half the side of a splat at full size; a new one at size 0.25 has a half side of 0.075.
constexpr float kSplatScale = 0.3f;
constexpr float kDustSize = 0.01f;

// Scratch buffers of the immediate-mode passes: every scuff at once, and the dust.
RwIm3DVertex s_Vertices[COURT_MAX_SCUFFS * 4];
// Scuffs, splats and the ball mark share these two buffers. Each pass fills them from the start
// and draws before the next begins, and the 256 scuffs are the largest load.
RwImVertexIndex s_Indices[COURT_MAX_SCUFFS * 6];
RwIm3DVertex s_DustVertices[COURT_DUST_PARTICLES * 3];
RwImVertexIndex s_DustIndices[COURT_DUST_PARTICLES * 3];

float s_DustAngle = 0.0f;  // run-wide, so each puff fans out from where the last stopped

// Taking an intptr_t lets enum values, flags and raster pointers all pass through the engine's
// void pointer.
void SetState(RwRenderState state, intptr_t value) { RwRenderStateSet(state, reinterpret_cast<void *>(value)); }

// The corners must go round the square in order, as the two triangles share the diagonal from 0 to
// 2. The pointers v and index already point at this quad's own slots, while base counts vertices
// from the start of the buffer: the third quad has base 8 and indices 8, 9, 10, 8, 10, 11.
void Quad(RwIm3DVertex *v, RwImVertexIndex *index, int base, const RwV3d corners[4], RwRGBA colour)
{
    static const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float w[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; k++) {
        RwIm3DVertexSetPos(&v[k], corners[k].x, corners[k].y, corners[k].z);
        RwIm3DVertexSetRGBA(&v[k], colour.red, colour.green, colour.blue, colour.alpha);
        RwIm3DVertexSetU(&v[k], u[k]);
        RwIm3DVertexSetV(&v[k], w[k]);
    }
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; k++)
        index[k] = static_cast<RwImVertexIndex>(base + order[k]);
}

// Draws the first quads already laid out in the shared buffers. The texture and blend states stay
// as set here, so a caller that needs the old ones must put them back; depth writing is turned on
// again.
void DrawQuads(int quads, RwRaster *raster)
{
    if (quads == 0)
        return;
    SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<intptr_t>(raster));
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    // Marks lie flat and may overlap, so none may write a depth that would hide the next.
    SetState(rwRENDERSTATEZWRITEENABLE, FALSE);
    // The vertices are already in world coordinates, hence no matrix. The engine wants the closing
    // call only after a transform that succeeded.
    if (RwIm3DTransform(s_Vertices, static_cast<RwUInt32>(quads * 4), nullptr, rwIM3D_HASUV)) {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, s_Indices, quads * 6);
        RwIm3DEnd();
    }
    SetState(rwRENDERSTATEZWRITEENABLE, TRUE);
}

// Cuts rather than rounds: a full scuff at 0.35 gives 89. The input must lie in 0..1, since a
// larger value would wrap round in the byte.
RwUInt8 AlphaByte(float alpha) { return static_cast<RwUInt8>(static_cast<int>(alpha * 255.0f)); }

} // namespace

// There is a single mark, so a new bounce replaces the last one at full strength. FadeBallMark
// takes it to 0 in about 40 updates, two thirds of a second.
void CCourt::SetBallMark(float x, float z, bool in)
{
    m_Marks.ballMark = {in, x, z, 1.0f};
}

// The pointer is to a member that the next call writes again, so a caller who wants to keep the
// position must copy it. It still gives the last bounce after the mark has faded.
const RwV3d *CCourt::GetBallMarkPosition()
{
    m_Marks.ballMarkPosition = {m_Marks.ballMark.x, 0.0f, m_Marks.ballMark.z};
    return &m_Marks.ballMarkPosition;
}

void CCourt::FadeBallMark()
{
    m_Marks.ballMark.fade -= 0.025f;
    if (m_Marks.ballMark.fade < 0.0f)
        m_Marks.ballMark.fade = 0.0f;
}

// A square already near P is refreshed; otherwise the first free slot takes
// a new one. A never-used slot (all corners at the origin) is not "near".
void CCourt::AddScuffMark(const RwV3d *p, int)
{
    if (m_Surface != csCLAY || !p)
        return;
    for (CourtScuff &scuff : m_Marks.scuffs) {
        bool used = scuff.corners[0].x != scuff.corners[2].x || scuff.corners[0].z != scuff.corners[2].z;
        // Corner 0 lies at -x and +z of the middle, so adding the half side to x and taking it
        // from z finds the middle again. Subtracting m_Centre brings it back to the coordinates p
        // uses.
        float dx = scuff.corners[0].x + kScuffHalf - m_Centre.x - p->x;
        float dz = scuff.corners[0].z - kScuffHalf - m_Centre.z - p->z;
        // The slot need not be active, so a faded square is revived where it lay, keeping its
        // corners.
        if (used && std::fabs(dx) + std::fabs(dz) < kScuffNear) {
            scuff.active = true;
            scuff.alpha = 0.0f;
            scuff.age = 0.0f;
            return;
        }
        // When every slot is active and none is near, the loop runs out and the new scuff is
        // dropped.
        if (!scuff.active) {
            scuff.active = true;
            scuff.alpha = 0.0f;
            scuff.age = 0.0f;
            const float sx[4] = {-kScuffHalf, kScuffHalf, kScuffHalf, -kScuffHalf};
            const float sz[4] = {kScuffHalf, kScuffHalf, -kScuffHalf, -kScuffHalf};
            for (int k = 0; k < 4; k++)
                scuff.corners[k] = {p->x + sx[k] + m_Centre.x, m_Centre.y, p->z + sz[k] + m_Centre.z};
            return;
        }
    }
}

// A scuff gains 0.05 an update and reaches its 0.35 limit in 7. At age 0.4, after about 40
// updates, it starts to lose 0.0009 each time, which takes some 390 more, so it lasts about 7
// seconds.
void CCourt::UpdateScuffMarks()
{
    for (CourtScuff &scuff : m_Marks.scuffs) {
        if (!scuff.active)
            continue;
        scuff.age += 0.01f;
        if (scuff.age < 0.4f)
            scuff.alpha += 0.05f;
        else
            scuff.alpha -= 0.0009f;
        if (scuff.alpha > kScuffMaxAlpha)
            scuff.alpha = kScuffMaxAlpha;
        // Comes after the step above: a new scuff starts at alpha 0 and would be switched off at
        // once if tested first.
        if (scuff.alpha < 0.0005f)
            scuff.active = false;
    }
    // The floor model is changed only when the wear has grown by more than 4, about every 134
    // updates at 0.03 each, instead of on each update.
    if (m_FloorWearAlpha - m_LastFloorWear > 4.0f) {
        SetFloorWear(static_cast<int>(m_FloorWearAlpha));
        // Read after SetFloorWear, which has cut the wear to a whole number: 4.02 becomes 4, and
        // the next step is measured from 4.
        m_LastFloorWear = m_FloorWearAlpha;
    }
    m_FloorWearAlpha += 0.03f;
    if (m_FloorWearAlpha > 255.0f)
        m_FloorWearAlpha = 255.0f;
}

void CCourt::ClearScuffMarks()
{
    for (CourtScuff &scuff : m_Marks.scuffs)
        scuff.active = false;
}

void CCourt::SetFloorWear(int alpha)
{
    if (m_pModels)
        if (RpClump *floor = m_pModels->Find("FLOOR2.DFF"))
            m_pModels->SetClumpPrelightAlpha(floor, alpha);
    m_FloorWearAlpha = static_cast<float>(alpha);
}

// With all 64 slots in use the new splat is dropped.
void CCourt::AddBallSplat(float x, float z)
{
    for (CourtSplat &splat : m_Marks.splats) {
        if (splat.active)
            continue;
        splat = {true, x, z, 0.25f, 0.5f};
        Trace(1, TRACE_COURT, "Added ball splat\n");
        return;
    }
}

// Size grows from 0.25 to 1 in six updates while alpha climbs from 0.5 to 0.65. From the seventh
// on, size is held at 1 and alpha loses a net 0.075 an update, so the splat ends at the fifteenth.
void CCourt::UpdateBallSplats()
{
    for (CourtSplat &splat : m_Marks.splats) {
        if (!splat.active)
            continue;
        splat.size += 0.125f;
        splat.alpha += 0.025f;
        if (splat.size > 1.0f) {
            splat.size = 1.0f;
            splat.alpha -= 0.1f;
        }
        if (splat.alpha < 0.0f)
            splat.active = false;
    }
}

void CCourt::EmitClayDust(float x, float y, float z, float)
{
    if (m_Surface == csCLAY)
        m_ClayDust.Emit(x, y, z);
}

void CCourt::UpdateEffects() { m_ClayDust.Update(0.02f); }

void CCourt::RenderClayDust()
{
    if (m_Surface == csCLAY)
        m_ClayDust.Render();
}

// Restarts all 200 particles, so a new puff replaces what is left of the one before. The dust
// starts on the ground whatever the height of p.
void CCourt::EmitBounceDust(const RwV3d *p, int r, int g, int b)
{
    if (!p)
        return;
    int court = GetCourtMatch()->GetCourtIndex();
    if (court < 0 || court >= COURT_DUST_COURTS) {
        Trace(0, TRACE_COURT, "Bounce dust: court %d has no colours, court 0's used\n", court);
        court = 0;
    }
    for (DustParticle &particle : m_Marks.dust) {
        particle.position = {p->x, 0.0f, p->z};
        particle.colour.alpha = 255;
        // Red alone decides: with r at 0 the court's own colours are used and g and b are ignored.
        if (r != 0) {
            particle.colour.red = static_cast<RwUInt8>(r);
            particle.colour.green = static_cast<RwUInt8>(g);
            particle.colour.blue = static_cast<RwUInt8>(b);
        } else {
            const uint8_t *colour = g_CourtDustColours[court][GameRand() % 3];
            // Divided in double precision: 132 / 1.2 is 110, not 109.
            particle.colour.red = static_cast<RwUInt8>(colour[0] / 1.2);
            particle.colour.green = static_cast<RwUInt8>(colour[1] / 1.2);
            particle.colour.blue = static_cast<RwUInt8>(colour[2] / 1.2);
        }
        particle.life = 15 + GameRand() % 15;
        float speed = static_cast<float>(20 + GameRand() % 20) / 4500.0f;
        // The rise equals the sideways speed, so each particle leaves at 45 degrees. At 0.15
        // radians a step, 200 particles go round nearly five times.
        particle.velocity = {std::sin(s_DustAngle) * speed, speed, std::cos(s_DustAngle) * speed};
        s_DustAngle += 0.15f;
    }
}

void CCourt::UpdateBounceDust()
{
    for (DustParticle &particle : m_Marks.dust) {
        if (particle.life <= 0)
            continue;
        particle.life--;
        particle.position.x += particle.velocity.x;
        particle.position.y += particle.velocity.y;
        particle.position.z += particle.velocity.z;
        // Alpha falls faster towards the end: 123 with 28 updates left, 64 with 2 and 0 with 1.
        // The test keeps a life of 0 out of the division.
        particle.colour.alpha =
            particle.life > 0 ? static_cast<RwUInt8>(static_cast<int>(128.0f - 128.0f / static_cast<float>(particle.life)))
                              : 0;
    }
}

void CCourt::RenderBounceDust()
{
    int n = 0;
    for (const DustParticle &particle : m_Marks.dust) {
        if (particle.life <= 0)
            continue;
        const RwV3d &p = particle.position;
        const RwRGBA &c = particle.colour;
        RwIm3DVertex *v = &s_DustVertices[n];
        RwIm3DVertexSetPos(&v[0], p.x, p.y - kDustSize, p.z);
        RwIm3DVertexSetPos(&v[1], p.x + kDustSize, p.y + kDustSize, p.z);
        RwIm3DVertexSetPos(&v[2], p.x - kDustSize, p.y + kDustSize, p.z);
        for (int k = 0; k < 3; k++) {
            RwIm3DVertexSetRGBA(&v[k], c.red, c.green, c.blue, c.alpha);
            // Vertices are not shared between particles, so each index is simply its vertex's own
            // number.
            s_DustIndices[n + k] = static_cast<RwImVertexIndex>(n + k);
        }
        n += 3;
    }
    // Stored before the early return, so that the count drops to 0 when no dust is left.
    m_Marks.dustVertexCount = n;
    if (n == 0)
        return;
    SetState(rwRENDERSTATETEXTURERASTER, 0);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    if (RwIm3DTransform(s_DustVertices, static_cast<RwUInt32>(n), nullptr, 0)) {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, s_DustIndices, n);
        RwIm3DEnd();
    }
}

void CCourt::RenderScuffs()
{
    if (!m_bScuffMarks || !m_pScuffTexture || m_Surface != csCLAY)
        return;
    int quads = 0;
    for (const CourtScuff &scuff : m_Marks.scuffs) {
        if (!scuff.active)
            continue;
        Quad(&s_Vertices[quads * 4], &s_Indices[quads * 6], quads * 4, scuff.corners,
             RwRGBA{255, 255, 255, AlphaByte(scuff.alpha)});
        quads++;
    }
    DrawQuads(quads, RwTextureGetRaster(m_pScuffTexture));
    // Unsets the texture so that an untextured pass after this one does not inherit the scuff.
    SetState(rwRENDERSTATETEXTURERASTER, 0);
}

void CCourt::RenderBallSplats()
{
    if (!m_pSplatTexture)
        return;
    int quads = 0;
    for (const CourtSplat &splat : m_Marks.splats) {
        if (!splat.active)
            continue;
        float h = kSplatScale * splat.size;
        const RwV3d corners[4] = {{splat.x - h, 0.0f, splat.z - h},
                                  {splat.x + h, 0.0f, splat.z - h},
                                  {splat.x + h, 0.0f, splat.z + h},
                                  {splat.x - h, 0.0f, splat.z + h}};
        Quad(&s_Vertices[quads * 4], &s_Indices[quads * 6], quads * 4, corners,
             RwRGBA{255, 255, 255, AlphaByte(splat.alpha)});
        quads++;
    }
    DrawQuads(quads, RwTextureGetRaster(m_pSplatTexture));
}

void CCourt::RenderBallMark()
{
    const CourtBallMark &mark = m_Marks.ballMark;
    if (mark.fade <= 0.0f || GetCourtMatch()->IsSplitScreen())
        return;
    RwUInt8 a = AlphaByte(mark.fade);
    RwRGBA colour = mark.in ? RwRGBA{255, 255, 255, a} : RwRGBA{255, 0, 0, a};
    const RwV3d corners[4] = {{mark.x - kBallMarkHalf, 0.0f, mark.z - kBallMarkHalf},
                              {mark.x + kBallMarkHalf, 0.0f, mark.z - kBallMarkHalf},
                              {mark.x + kBallMarkHalf, 0.0f, mark.z + kBallMarkHalf},
                              {mark.x - kBallMarkHalf, 0.0f, mark.z + kBallMarkHalf}};
    Quad(s_Vertices, s_Indices, 0, corners, colour);
    RwInt32 src = 0, dst = 0;
    // DrawQuads sets its own blend modes, so the present ones are read first and put back after
    // the draw.
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    // Without the onscreen images the raster is null and the mark is a plain coloured square.
    DrawQuads(1, m_pOnscreen ? m_pOnscreen->GetImageRaster(5) : nullptr);
    SetState(rwRENDERSTATESRCBLEND, src);
    SetState(rwRENDERSTATEDESTBLEND, dst);
}

// Bounce dust is not touched; it runs out by itself within 29 updates.
void CCourt::ClearMarks()
{
    m_Marks.ballMark.fade = 0.0f;
    for (CourtSplat &splat : m_Marks.splats)
        splat.active = false;
    ClearScuffMarks();
}
