// The flag: orientation from the wind angle, the atlas lookup, the drooping
// cloth and the pole, and the clock-driven wave applied while drawing.
#include "Flag.h"

#include "Court.h"

#include <cmath>
#include <cstring>

#include "Onscreen.h"
#include "trace.h"
#include "win32.h"

namespace {

// Builds a flag's cloth and pole as triangle strips and draws them with a wave computed from the
// clock. Size, wind angle and position feed the mesh and the drawing matrix; Create finds the
// textures and calls BuildMesh, and Render rewrites the cloth's z before each draw. Until a mesh
// is built the vertex counts are 0 and nothing is drawn.
constexpr float kPi = 3.14159265358979f;
constexpr int kBands = 6;
constexpr int kColumns = 50;
constexpr RwUInt32 kWhite = 0xFFFFFFFFu;

CFlag::TexDictionaryQuery s_TexDictionaryQuery = nullptr;

uint32_t SystemClock() { return timeGetTime(); }
CFlag::Clock s_Clock = SystemClock;

// Writes the position only; colour and texture coordinates keep their values.
void SetVertex(RwIm3DVertex &v, float x, float y, float z)
{
    v.x = x;
    v.y = y;
    v.z = z;
}

}  // namespace

void CFlag::SetTexDictionaryQuery(TexDictionaryQuery query) { s_TexDictionaryQuery = query; }

void CFlag::SetClock(Clock clock) { s_Clock = clock ? clock : SystemClock; }

CFlag::CFlag()
{
    std::memset(m_vFlagVerts, 0, sizeof m_vFlagVerts);
    std::memset(m_vPoleVerts, 0, sizeof m_vPoleVerts);
    SetWindAngle(0.0f);
    SetSize(2.0f, 1.0f, 2.0f);
}

void CFlag::SetPosition(const RwV3d &position)
{
    m_vPolePos = position;
    m_vFlagPos = position;
    // The cloth's origin is its lower edge at the pole: with the default sizes, 2 - 1 = 1 above
    // the foot.
    m_vFlagPos.y += m_PoleHeight - m_Height;
}

void CFlag::SetSize(float width, float height, float poleHeight)
{
    m_Width = width;
    m_Height = height;
    m_PoleHeight = poleHeight;
}

void CFlag::SetWindAngle(float degrees)
{
    // An angle of 90 gives r = 0, so m_vAt is (1, 0, 0) and m_vRight is (0, 0, -1); an angle of 0
    // turns the cloth to stream along (-1, 0, 0).
    const float r = -(degrees - 90.0f) / 180.0f * kPi;
    m_vAt = {std::cos(r), 0.0f, -std::sin(r)};
    // at x (0, 1, 0)
    m_vRight = {m_vAt.z, 0.0f, -m_vAt.x};
}

void CFlag::SetColour(int r, int g, int b, int a)
{
    // Packed with alpha in the top byte, so (255, 0, 0, 255) becomes 0xFFFF0000. BuildMesh paints
    // the cloth white again, so a colour must be set after Create.
    const RwUInt32 colour = (RwUInt32)(a & 0xFF) << 24 | (RwUInt32)(r & 0xFF) << 16 | (RwUInt32)(g & 0xFF) << 8 |
                            (RwUInt32)(b & 0xFF);
    for (RwIm3DVertex &v : m_vFlagVerts)
        v.color = colour;
}

void CFlag::Create(int flagIndex)
{
    // The first slot whose dictionary has the atlas wins; if none has it, a texture found earlier
    // stays.
    for (int slot = 0; s_TexDictionaryQuery && slot < MENU_TEXDICT_SLOTS; slot++) {
        RwTexDictionary *dictionary = s_TexDictionaryQuery(slot);
        RwTexture *texture = dictionary ? RwTexDictionaryFindNamedTexture(dictionary, "flags") : nullptr;
        if (texture) {
            m_pFlagTexture = texture;
            break;
        }
    }
    if (!m_pPoleTexture)
        // A second flag finds the pole already in the dictionary, which alone holds it.
        m_pPoleTexture = ReadCourtTexture("flagpole.bmp", nullptr);
    BuildMesh(flagIndex);
}

void CFlag::BuildMesh(int flagIndex)
{
    if (!m_pFlagTexture)
        return;
    // Outside the atlas the texture coordinates would fall off its edge.
    if (flagIndex < 0 || flagIndex >= FLAG_ATLAS_CELLS) {
        Trace(0, TRACE_FLAG, "CFlag::BuildMesh: flag %d outside the atlas, clamped\n", flagIndex);
        flagIndex = flagIndex < 0 ? 0 : FLAG_ATLAS_CELLS - 1;
    }
    // Flags run down each column of four: flag 6 is column 1, row 2, so ua = 0.1953125 and va =
    // 0.40625.
    const float ua = (float)(flagIndex >> 2) * FLAG_CELL_U;
    const float va = (float)(flagIndex % 4) * FLAG_CELL_V;

    // Worked out again because SetSize may have changed the heights since SetPosition.
    m_vFlagPos = m_vPolePos;
    m_vFlagPos.y += m_PoleHeight - m_Height;
    const float H = m_Height, W = m_Width;
    int n = 0;
    for (int i = 1; i <= kBands; i++) {
        const float yT = (float)i / kBands * H;
        const float yB = (float)(i - 1) / kBands * H;
        // Repeats the band's first top vertex. With the repeat of the last vertex at the band's
        // end, it makes zero-area triangles that carry the single strip from one band to the next
        // unseen.
        SetVertex(m_vFlagVerts[n++], 0.0f, yT, 0.0f);
        float x = 0.0f, step = W / kColumns;
        for (int j = 0; j <= kColumns; j++) {
            const float t = (float)j / kColumns;
            // The droop follows a square root: a quarter of the way along, the cloth has already
            // fallen half its height, and at the far edge all of it.
            const float s = std::sqrt(t) * H;
            const float u = t * FLAG_CELL_U + ua;
            if (j > 0) {
                x += step;
                // Each column is 3.5% narrower than the one before, so a width of 2 reaches only
                // about 0.95 from the pole.
                step *= 0.965f;
            }
            RwIm3DVertex &top = m_vFlagVerts[n++];
            SetVertex(top, x, yT - s, 0.0f);
            top.color = kWhite;
            top.u = u;
            // Taken from the height before the droop, so the picture hangs with the cloth instead
            // of sliding over it.
            top.v = (1.0f - yT / H) * FLAG_CELL_V + va;
            RwIm3DVertex &bottom = m_vFlagVerts[n++];
            SetVertex(bottom, x, yB - s, 0.0f);
            bottom.color = kWhite;
            bottom.u = u;
            bottom.v = (1.0f - yB / H) * FLAG_CELL_V + va;
        }
        const RwIm3DVertex &last = m_vFlagVerts[n - 1];
        SetVertex(m_vFlagVerts[n], last.x, last.y, last.z);
        n++;
        // A band takes 1 + 51 * 2 + 1 = 104 vertices, so six bands make 624; raising kBands or
        // kColumns must keep the total below the array size.
        TRACE_ASSERT(n < FLAG_MAX_CLOTH_VERTS);
    }
    m_iNumFlagVerts = (int16_t)n;

    for (RwIm3DVertex &v : m_vPoleVerts)
        v.color = kWhite;
    const float d = 0.1f, P = m_PoleHeight;
    static const struct {
        int top;  // 0 foot, 1 top
        float z, u, v;
    } pole[10] = {{0, -1, 0, 0}, {1, -1, 1, 0}, {0, 0, 0, 1}, {1, -1, 1, 1}, {0, 1, 0, 0},
                  {1, 1, 1, 0},  {0, 0, 0, 1},  {1, -1, 1, 1}, {0, -1, 0, 0}, {1, -1, 1, 0}};
    for (int k = 0; k < 10; k++) {
        SetVertex(m_vPoleVerts[k], 0.0f, pole[k].top ? P : 0.0f, pole[k].z * d);
        m_vPoleVerts[k].u = pole[k].u;
        m_vPoleVerts[k].v = pole[k].v;
    }
    m_iNumPoleVerts = 10;
}

void CFlag::Wave(uint32_t clock)
{
    // Render masks the clock to 0..32767, and 32768 ms is exactly 32 full turns, one every 1024
    // ms, so the wave does not jump when the clock wraps.
    const float phase = 64.0f * kPi * (float)clock / 32768.0f;
    for (int k = 0; k < m_iNumFlagVerts; k++) {
        RwIm3DVertex &v = m_vFlagVerts[k];
        // Cloth within 0.1 of the pole stays still, so it looks attached.
        if (v.x <= 0.1f)
            v.z = 0.0f;
        else
            v.z = m_WaveAmplitude * std::sin(v.y / 0.1f + kPi * v.x / 0.45f * (v.y + 0.2f) + phase);
    }
}

void CFlag::DrawStrip(RwIm3DVertex *verts, int count, RwMatrix *matrix)
{
    if (count <= 0)
        return;
    // RwIm3DEnd may only follow a transform that succeeded, so both calls sit inside the test.
    if (RwIm3DTransform(verts, (RwUInt32)count, matrix, rwIM3D_HASUV | rwIM3D_OPAQUE)) {
        RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP);
        RwIm3DEnd();
    }
}

void CFlag::Render(bool inMenu)
{
    const uint32_t clock = s_Clock() & 0x7FFF;
    void *cull = nullptr;
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    RwRenderStateSet(rwRENDERSTATECULLMODE, (void *)(uintptr_t)rwCULLMODECULLNONE);
    Wave(clock);
    // The 2D overlay's batch has to be closed before other geometry is drawn and is opened again
    // at the end.
    if (inMenu)
        gc_Onscreen.End();

    RwMatrix matrix;
    RwMatrixSetIdentity(&matrix);
    *RwMatrixGetRight(&matrix) = m_vRight;
    *RwMatrixGetAt(&matrix) = m_vAt;
    *RwMatrixGetPos(&matrix) = m_vFlagPos;
    // The axes were written directly into a matrix flagged as identity; without this update the
    // engine could still treat it as identity.
    RwMatrixUpdate(&matrix);
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, (void *)(uintptr_t)rwTEXTUREADDRESSWRAP);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, m_pFlagTexture ? RwTextureGetRaster(m_pFlagTexture) : nullptr);
    DrawStrip(m_vFlagVerts, m_iNumFlagVerts, &matrix);

    // The pole reuses the cloth's axes, and only the position moves, to the foot.
    if (!inMenu && m_iNumPoleVerts > 0) {
        *RwMatrixGetPos(&matrix) = m_vPolePos;
        RwMatrixUpdate(&matrix);
        if (m_pPoleTexture)
            RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(m_pPoleTexture));
        DrawStrip(m_vPoleVerts, m_iNumPoleVerts, &matrix);
    }

    RwRenderStateSet(rwRENDERSTATECULLMODE, cull);
    if (inMenu)
        gc_Onscreen.Begin();
}
