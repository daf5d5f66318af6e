// The net: its built meshes, the ball contact rule, the ripple and bulge after
// a contact, and its drawing by camera distance with the single-light shadow.
#include "Net.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Clumps.h"
#include "GameRand.h"
#include "NetHost.h"
#include "trace.h"

namespace {

// Keeps a rest copy of the mesh, rebuilt when the width changes, and a drawn copy that Update
// resets before displacing it, so movement never piles up. BallContact answers the ball at once
// and records type, strength and latch, from which Update works out the later movement. All
// heights go through GetSag, which depends on the shared width, so BuildMesh must have run before
// they mean anything. Render picks textures and transparency by camera distance and falls back to
// the built strips when the models are not used. Without a host there are no models, posts or
// shadow.
constexpr float kPi = 3.14159265358979f;
constexpr float kPostHeight = 1.057f;     // the mesh's top at the posts
constexpr float kCordHeight = 1.067f;     // the cord's top at the posts
constexpr RwUInt32 kWhite = 0xFFFFFFFFu;

float s_Width = 0.0f;        // between the posts; 0 before the first build
bool s_Rebuild = true;       // set at program start and by SetDoubles
INetHost *s_Host = nullptr;
CNet::Random s_Random = GameRand;

void SetPos(RwIm3DVertex &v, float x, float y, float z)
{
    v.x = x;
    v.y = y;
    v.z = z;
}

void SetVertex(RwIm3DVertex &v, float x, float y, float z, float u, float vv, RwUInt32 colour)
{
    SetPos(v, x, y, z);
    v.u = u;
    v.v = vv;
    v.color = colour;
}

// RwRenderStateSet takes every state value as a pointer, so plain numbers are cast through here.
void *StateValue(uintptr_t value) { return reinterpret_cast<void *>(value); }

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// Mean of a light's colour components; 0 without the light.
float MeanColour(RpLight *light)
{
    if (!light)
        return 0.0f;
    const RwRGBAReal *c = RpLightGetColor(light);
    return c ? (c->red + c->green + c->blue) / 3.0f : 0.0f;
}

}  // namespace

void CNet::SetHost(INetHost *host) { s_Host = host; }
void CNet::SetRandom(Random random) { s_Random = random ? random : GameRand; }
float CNet::GetWidth() { return s_Width; }

void CNet::ResetShared()
{
    s_Width = 0.0f;
    s_Rebuild = true;
}

CNet::CNet()
{
    std::memset(m_Verts, 0, sizeof m_Verts);
    std::memset(m_RestVerts, 0, sizeof m_RestVerts);
    std::memset(m_BandVerts, 0, sizeof m_BandVerts);
    std::memset(m_StrapVerts, 0, sizeof m_StrapVerts);
    std::memset(m_ShadowVerts, 0, sizeof m_ShadowVerts);
    // The vertices form two rows of three: 0 to 2 are the shadow's far edge, 3 to 5 the foot of
    // the net. The indices make two triangles for each half.
    static const RwImVertexIndex indices[12] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    std::memcpy(m_ShadowIndices, indices, sizeof indices);
    // u runs 0, 1, 0, which mirrors the texture about the centre.
    static const float uv[6][2] = {{0, 0.01f}, {1, 0.01f}, {0, 0.01f}, {0, 1}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; i++) {
        m_ShadowVerts[i].u = uv[i][0];
        m_ShadowVerts[i].v = uv[i][1];
    }
}

// The owner releases the net before the engine stops.
CNet::~CNet()
{
    DestroyPosts();
    ReleaseClumps();
}

// --- Shape ---

float CNet::GetSag(float x)
{
    const float W = s_Width;
    // Also keeps the divisions below from dividing by zero before the first build.
    if (W <= 0.0f)
        return 0.0f;
    // Falls in a straight line from 0.156 at the centre to 0 at the posts: on a singles net x =
    // 2.5145, halfway out, gives 0.078. Beyond the posts the result turns negative; it is not
    // clamped.
    if (x >= 0.0f)
        return NET_CENTRE_SAG - x * NET_CENTRE_SAG / (W / 2.0f);
    return NET_CENTRE_SAG / (W / 2.0f) * (x + W / 2.0f);
}

float CNet::GetPostX(bool outer) const
{
    // Half of the singles and doubles widths. Taken from the net's own mode and not from s_Width,
    // so the answer is right before any build.
    const float line = m_bSingles ? 5.029f : 6.401f;
    return outer ? line + 0.06f : line;
}

void CNet::SetDoubles(bool doubles)
{
    // True when the net already has the wanted mode. Posts that exist keep their place after a
    // change until CreatePosts runs again.
    if (doubles == !m_bSingles)
        return;
    m_bSingles = !doubles;
    s_Rebuild = true;
    BuildMesh();
}

void CNet::SetPosition(float x, float y, float z) { m_Position = {x, y, z}; }

void CNet::BuildMesh()
{
    // A net made after another one was built finds the flag cleared: it
    // builds its own mesh all the same.
    if (s_Rebuild || m_VertCount == 0) {
        s_Rebuild = false;
        m_VertCount = 0;
        // Has to be set before the GetSag calls below, which scale by it.
        s_Width = m_bSingles ? NET_SINGLES_WIDTH : NET_DOUBLES_WIDTH;
        const float W = s_Width;
        int n = 0;
        // Five rows from the ground up, 12 vertices each, 60 in all, form a single strip. The
        // first and last vertex of a row are doubled, and these repeats give triangles without
        // area that carry the strip to the next row unseen.
        for (int r = 1; r <= 5; r++) {
            const float x0 = -W / 2.0f;
            SetPos(m_RestVerts[n++], x0, r * ((kPostHeight - GetSag(x0)) / 5.0f), 0.0f);
            for (int j = 0; j <= 4; j++) {
                const float x = -W / 2.0f + j * W / 4.0f;
                // One fifth of the net's height at this x, so the rows close up towards the
                // centre: the top row reaches 1.057 at a post and 1.057 - 0.156 = 0.901 in the
                // middle.
                const float top = (kPostHeight - GetSag(x)) / 5.0f;
                // Alternating 0 and 10 repeats the texture ten times across each quarter of the
                // width, mirrored from one to the next.
                const float u = (j & 1) ? 10.0f : 0.0f;
                SetVertex(m_RestVerts[n++], x, r * top, 0.0f, u, 0.0f, kWhite);
                SetVertex(m_RestVerts[n++], x, (r - 1) * top, 0.0f, u, 1.0f, kWhite);
            }
            const RwIm3DVertex &last = m_RestVerts[n - 1];
            SetPos(m_RestVerts[n], last.x, last.y, last.z);
            n++;
        }
        m_VertCount = n;
        BuildTopBand(W);
        BuildCentreStrap(W);
        std::memcpy(m_Verts, m_RestVerts, sizeof m_Verts);
    }
    // Undoes any ripple or bulge. Positions are enough, because the movement leaves texture
    // coordinates alone and Render rewrites the colours.
    for (int i = 0; i < m_VertCount; i++)
        SetPos(m_Verts[i], m_RestVerts[i].x, m_RestVerts[i].y, m_RestVerts[i].z);
    TRACE_ASSERT(m_VertCount <= 500);
}

void CNet::BuildTopBand(float width)
{
    const float a = width / 2.0f - 0.075f;
    // c is chosen so that c + h is the cord's top: the tube reaches from 0.997 to 1.067 at its
    // ends.
    const float h = 0.035f, c = kCordHeight - 0.035f;
    const float sag = GetSag(0.0f);
    enum { TOP, FRONT, BOTTOM, BACK };
    const float py[4] = {c + h, c + h / 2.0f, c - h, c + h / 2.0f};
    const float pz[4] = {0.0f, -h / 2.0f, 0.0f, h / 2.0f};
    static const struct {
        int side;  // -1 at -a, 0 at the centre, 1 at a
        int point;
        float u, v;
        RwUInt32 colour;
    } strip[20] = {
        {-1, TOP, 0, 0, kWhite},         {0, TOP, 15, 0, kWhite},         {-1, FRONT, 0, 0.25f, kWhite},
        {0, FRONT, 15, 0.25f, kWhite},   {-1, BOTTOM, 0, 1, 0xFFC8C8C8u}, {0, BOTTOM, 15, 1, 0xFFB4B4B4u},
        {-1, BACK, 0, 0.25f, kWhite},    {0, BACK, 15, 0.25f, kWhite},    {-1, TOP, 0, 0, kWhite},
        {0, BACK, 15, 0.25f, kWhite},    {0, TOP, 15, 0, kWhite},         {1, TOP, 0, 0, kWhite},
        {0, FRONT, 15, 0.25f, kWhite},   {1, FRONT, 0, 0.25f, kWhite},    {0, BOTTOM, 15, 1, 0xFFB4B4B4u},
        {1, BOTTOM, 0, 1, 0xFFC8C8C8u},  {0, BACK, 15, 0.25f, kWhite},    {1, BACK, 0, 0.25f, kWhite},
        {0, BACK, 15, 0.25f, kWhite},    {1, TOP, 0, 0, kWhite},
    };
    for (RwIm3DVertex &v : m_BandVerts)
        v.color = kWhite;
    for (int i = 0; i < 20; i++) {
        // Only the centre points are lowered, by the full sag, putting the top there at 1.067 -
        // 0.156 = 0.911. The strip winds round the left half, crosses at the centre and winds
        // round the right half.
        const float y = py[strip[i].point] - (strip[i].side == 0 ? sag : 0.0f);
        SetVertex(m_BandVerts[i], strip[i].side * a, y, pz[strip[i].point], strip[i].u, strip[i].v, strip[i].colour);
    }
    m_nBandVerts = 20;
}

void CNet::BuildCentreStrap(float)
{
    // One build serves both widths, since the sag at the centre is 0.156 for either, which makes
    // the strap 1.017 - 0.156 = 0.861 high.
    if (m_nStrapVerts != 0)
        return;
    const float t = 1.017f - GetSag(0.0f);
    for (int i = 0; i < 20; i++)
        m_StrapVerts[i].color = 0xFFE6E6E6u;
    // Two faces 0.004 apart. The repeated entries in the middle join them with triangles that have
    // no area.
    static const struct {
        float x;
        int top;
        float z, u, v;
    } strip[10] = {{-0.035f, 0, 0.002f, 0, 0},  {0.035f, 0, 0.002f, 1, 0},  {-0.035f, 1, 0.002f, 0, 6},
                   {0.035f, 1, 0.002f, 1, 6},   {0.035f, 1, 0.002f, 1, 6},  {-0.035f, 0, -0.002f, 0, 0},
                   {-0.035f, 0, -0.002f, 0, 0}, {0.035f, 0, -0.002f, 1, 0}, {-0.035f, 1, -0.002f, 0, 6},
                   {0.035f, 1, -0.002f, 1, 6}};
    for (int i = 0; i < 10; i++)
        SetVertex(m_StrapVerts[i], strip[i].x, strip[i].top ? t : 0.0f, strip[i].z, strip[i].u, strip[i].v,
                  strip[i].top ? 0xFFE6E6E6u : 0xFFC8C8C8u);
    m_nStrapVerts = 10;
}

// --- Textures, models and posts ---

void CNet::Create(float x, float y, float z)
{
    BuildMesh();
    m_Position = {x, y + 0.001f, z};
    for (int i = 0; i < NET_MESH_TEXTURES; i++) {
        char name[32], mask[36];
        // The first pass reads texture "netnew1" with mask "netnew1o". A texture that fails to
        // load stays null, and Render then leaves the mesh strip out.
        std::snprintf(name, sizeof name, "netnew%d", i + 1);
        std::snprintf(mask, sizeof mask, "%so", name);
        m_pMeshTexture[i] = RwTextureRead(name, mask);
        if (m_pMeshTexture[i])
            RwTextureSetFilterMode(m_pMeshTexture[i], rwFILTERLINEARMIPLINEAR);
    }
    m_pStrapTexture = RwTextureRead("Net_midNEW1a", nullptr);
    if (!m_pStrapTexture)
        Trace(-1, TRACE_NET, "Failed To load net Texture Net_midNew1a\n");
    m_pBandTexture = RwTextureRead("NetTop", "NetTop_o");
    if (!m_pBandTexture)
        Trace(-1, TRACE_NET, "Failed To load net Texture NetTop\n");
    m_pBandFarTexture = RwTextureRead("NetTop2", "NetTop2_o");
    if (!m_pBandFarTexture)
        Trace(-1, TRACE_NET, "Failed To load net Texture NetTop2\n");
    if (s_Host) {
        s_Host->SetModelDirectory("MODELS");
        m_pNetModel = s_Host->LoadModel("NETNEW.DFF");
        m_pStrapModel = s_Host->LoadModel("NETSTRAP.DFF");
    }
}

void CNet::ReleaseClumps()
{
    // The host must still be set for the models to be handed back. The pointers are cleared either
    // way, so a second call does nothing.
    if (s_Host) {
        if (m_pNetModel)
            s_Host->UnloadModel(m_pNetModel);
        if (m_pStrapModel)
            s_Host->UnloadModel(m_pStrapModel);
    }
    m_pNetModel = nullptr;
    m_pStrapModel = nullptr;
}

void CNet::DestroyPosts()
{
    // A reference to the member itself, so the null written below leaves no pointer to a destroyed
    // clone.
    for (RpClump *&post : m_pPost) {
        if (post)
            RpClumpDestroy(post);
        post = nullptr;
    }
}

void CNet::CreatePosts()
{
    // Old clones go first, which allows another call after a change of width. The shared width
    // must be set by then, or both posts would stand at x = 0.
    DestroyPosts();
    RpClump *posts = s_Host ? s_Host->FindModel("NETPOSTS.DFF") : nullptr;
    if (!posts) {
        Trace(-1, TRACE_NET, "No NETPOSTS.DFF\n");
        return;
    }
    const float half = s_Width / 2.0f;
    for (int i = 0; i < 2; i++) {
        // Each post needs a frame of its own to be placed, so the host's model is cloned and stays
        // untouched.
        m_pPost[i] = RpClumpClone(posts);
        RwFrame *frame = m_pPost[i] ? RpClumpGetFrame(m_pPost[i]) : nullptr;
        if (!frame)
            continue;
        if (i == 1) {
            // Half a turn about the vertical lets one model serve both ends.
            const RwV3d up = {0.0f, 1.0f, 0.0f};
            RwFrameRotate(frame, &up, 180.0f, rwCOMBINEPRECONCAT);
        }
        RwMatrix *matrix = RwFrameGetMatrix(frame);
        RwMatrixGetPos(matrix)->x = i == 0 ? half : -half;
        // The position was written straight into the matrix, so RenderWare has to be told that the
        // matrix and the frame's objects changed.
        RwMatrixUpdate(matrix);
        RwFrameUpdateObjects(frame);
    }
}

// --- Contacts and movement ---

void CNet::BallContact(RwV3d *pos, RwV3d *vel, int type, bool real, bool fromNegativeZ)
{
    // While a real contact is shown the net ignores the live ball: its flight
    // table already holds the net's answer. A flight being projected still
    // meets the net, only without moving it: a serve projected through a net
    // still shaking from the last one would fly on into the service box and be
    // called a let, the same serve again and again.
    if (m_bLatched && real)
        return;
    // During a shown contact a projected ball still gets its answer but leaves the recorded
    // contact alone. With no contact shown, a projected one is recorded without the latch, so the
    // next contact may replace it.
    const bool show = !m_bLatched;
    // Sets the ball just off the net on the side it came from; the strap and mesh cases replace
    // this with a smaller distance.
    pos->z = fromNegativeZ ? -0.07f : 0.07f;
    switch (type) {
    case ncTOPBAND:
        if (show) {
            m_ContactType = ncTOPBAND;
            m_bLatched = real;
            m_ContactVelocity = *vel;
            m_Strength = 0.8f;
        }
        if (pos->y > 1.0f) {
            // Over the tape: it rolls on, slowed, and a falling ball is lifted.
            vel->z *= 0.9f;
            if (vel->y < 0.0f)
                vel->y *= -0.5f;
            vel->x *= 0.9f;
        } else {
            // Below the tape's edge the ball bounces back: a z speed of 20 becomes -2.5, where
            // above it would go on at 18.
            vel->z *= -0.125f;
            vel->y *= -0.7f;
            vel->x *= 0.7f;
        }
        break;
    case ncSTRAP:
    case ncMESH:
        // Must read the velocity before it is reversed below: a ball moving towards negative z is
        // put on the positive side.
        pos->z = vel->z < 0.0f ? 0.045f : -0.045f;
        if (show) {
            m_ContactType = type;
            m_bLatched = real;
            m_ContactPoint = *pos;
            m_ContactVelocity = *vel;
            // The strength is also the time the latch holds, so a strap contact blocks real
            // contacts for 0.5 s although the mesh does not move for it.
            m_Strength = type == ncSTRAP ? 0.5f : 0.8f;
        }
        if (type == ncSTRAP) {
            vel->y *= 0.25f;
            vel->z *= -0.1f;
        } else {
            vel->x *= 0.22f;
            vel->z *= -0.12f;
            // The constant pulls even a level ball down: -4 becomes -1.125 and 0 becomes -0.125.
            vel->y = vel->y * 0.25f - 0.125f;
        }
        break;
    case ncPOST:
        // Neither latch nor strength is set, so hitting a post does not move the net.
        if (show)
            m_ContactType = ncPOST;
        vel->x *= 0.8f;
        vel->z *= -0.8f;
        vel->y *= 0.9f;
        break;
    default:
        break;
    }
}

void CNet::Update(float dt)
{
    if (m_Strength <= 0.0f) {
        m_Strength = 0.0f;
        // The movement has run out: the rest shape comes back and real contacts count again.
        if (m_bLatched) {
            BuildMesh();
            m_bLatched = false;
        }
        return;
    }
    // The reset comes before the displacement because both movements add to the current heights
    // and would otherwise grow from frame to frame.
    BuildMesh();
    // Strength recorded by a projected contact is not counted down and moves nothing.
    if (!m_bLatched)
        return;
    m_Strength -= dt;
    ProfileMark("Net Update", 1);
    if (m_ContactType == ncTOPBAND)
        RippleTopBand();
    else if (m_ContactType == ncMESH)
        BulgeMesh();
    ProfileMark("Net Update", 0);
}

void CNet::RippleTopBand()
{
    const float s = m_Strength;
    // The cosine swings 12 times a second as the strength runs down, while the factor after it
    // shrinks towards 0. At a strength of 0.8 that factor is -0.416, which limits the lift to
    // 0.104.
    float w = 0.25f * std::cos(24.0f * kPi * s) * (-s + s * s - s * s * s / 2.0f);
    for (int i = m_VertCount - 1; i >= 0; i--) {
        RwIm3DVertex &v = m_Verts[i];
        const int band = (int)(v.y / ((kCordHeight - GetSag(v.x)) / 5.0f));
        if (band >= 1)
            continue;
        static const float damping[3] = {0.25f, 0.5f, 0.75f};
        // w is carried from vertex to vertex: draws 0 to 2 cut it and 3 leaves it, so the lift
        // fades irregularly along the loop. The range check also covers a generator that returns
        // negative numbers.
        const int r = s_Random() % 4;
        if (r >= 0 && r < 3)
            w *= damping[r];
        // Vertices are only ever lifted, and once w reaches 0 it stays there for the rest of the
        // pass.
        if (w < 0.0f)
            w = 0.0f;
        v.y += w;
    }
}

void CNet::BulgeMesh()
{
    const float W = s_Width;
    const float k = 1.0f / W, s = m_Strength;
    // The sine gives six pulses a second once its sign is dropped below, and A lets them die away
    // with the strength.
    const float p = 6.0f * kPi * s, A = 0.65f * s;
    const float cx = m_ContactPoint.x, side = Sign(m_ContactVelocity.z);
    const float sinp = std::sin(p);
    for (int i = 0; i < m_VertCount; i++) {
        RwIm3DVertex &v = m_Verts[i];
        const float x = v.x;
        const float c = std::cos((std::fabs(x) - std::fabs(cx)) * 6.0f * k);
        // The movement weakens away from the contact's x and with height, reaching zero at about y
        // = 1.014, so the foot swings most. With a strength of 0.75, a ground vertex at the
        // contact's x has f = 1.067 and d = 0.52, and rises 0.26.
        const float f = (1.0f - std::fabs((x - cx) * k)) * c * (kCordHeight - 1.0526315f * v.y);
        const float d = std::fabs(sinp * f) * A;
        v.y += d / 2.0f;
        float dz = 0.0f;
        if (std::fabs(x) > 1.0f) {
            dz = side * -2.0f * d;
        } else {
            // The mesh has columns at 0 and at quarters of the width, more than 2 m apart, so only
            // the centre column gets here. Its u is negative, which holds it in the net's plane.
            const float u = (std::fabs(x) - 0.2f) / 0.75f;
            if (u > 0.0f)
                dz = side * -2.0f * u * d;
        }
        // The half across the centre from the contact takes only a quarter of the swing. A contact
        // at exactly x = 0 counts for both halves.
        if ((x < 0.0f && 0.0f < cx) || (cx < 0.0f && 0.0f < x))
            dz /= 4.0f;
        // Assigned and not added, as the rest mesh lies at z = 0.
        v.z = dz / 4.0f;
    }
}

// --- Drawing ---

void CNet::DrawStrip(RwIm3DVertex *verts, int count, RwRaster *raster, bool opaque)
{
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
    RwUInt32 flags = rwIM3D_HASUV | (opaque ? rwIM3D_OPAQUE : 0u);
    // RwIm3DEnd may only follow a transform that succeeded, so a failed one draws nothing.
    if (RwIm3DTransform(verts, (RwUInt32)count, nullptr, flags)) {
        RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP);
        RwIm3DEnd();
    }
}

void CNet::Render()
{
    if (s_Host && s_Host->IsNetHidden())
        return;
    if (m_bSingles)
        RenderShadow();

    float q = 0.0f;
    if (s_Host) {
        const RwV3d eye = s_Host->GetCameraPosition();
        // Distance from the court's centre scaled by the field of view, so zooming in counts as
        // coming closer. A distance of 20 and a view factor of 0.4 give d = 8 and q = 64.
        const float d = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z) * s_Host->GetViewFOV(0);
        q = d * d;
    }
    // Written as a negation so that a NaN, which fails every comparison, becomes 0 as well.
    if (!(q >= 0.0f))
        q = 0.0f;
    if (q > 80.0f)
        q = 80.0f;
    // q = 64 gives a fade of 96, an alpha of 159 and the last level. With q held to 80 the fade
    // ends at 120, so the mesh never disappears.
    int fade = (int)q * 3 / 2;
    fade = fade < 0 ? 0 : (fade > 255 ? 255 : fade);
    const int level = q < 5.0f ? 0 : (q < 10.0f ? 1 : (q < 50.0f ? 2 : 3));
    RwTexture *meshTexture = m_pMeshTexture[level];

    // Models replace the strips only for doubles and only when both are loaded.
    if (!m_bSingles && s_Host && s_Host->IsModelNetOn() && m_pNetModel && m_pStrapModel) {
        if (meshTexture)
            CClumps::SetClumpMaterial(m_pNetModel, nullptr, meshTexture);
        s_Host->RenderModel(m_pNetModel);
        s_Host->RenderModel(m_pStrapModel);
    } else {
        RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(1));
        RwRenderStateSet(rwRENDERSTATESRCBLEND, StateValue(rwBLENDSRCALPHA));
        RwRenderStateSet(rwRENDERSTATEDESTBLEND, StateValue(rwBLENDINVSRCALPHA));
        RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, StateValue(rwTEXTUREADDRESSWRAP));
        if (m_VertCount > 0) {
            // The mesh is see-through; writing its depth would hide what is drawn later behind its
            // holes. Strap and band are solid and need the depth write back on.
            RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, StateValue(0));
            if (meshTexture) {
                const RwUInt32 colour = (RwUInt32)(255 - fade) << 24 | 0xFFFFFFu;
                for (int i = 0; i < m_VertCount; i++)
                    m_Verts[i].color = colour;
                DrawStrip(m_Verts, m_VertCount, RwTextureGetRaster(meshTexture), false);
            }
            RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, StateValue(1));
        }
        if (m_nStrapVerts > 0 && m_pStrapTexture)
            DrawStrip(m_StrapVerts, m_nStrapVerts, RwTextureGetRaster(m_pStrapTexture), true);
        if (m_nBandVerts > 0 && m_pBandTexture && m_pBandFarTexture)
            DrawStrip(m_BandVerts, m_nBandVerts, RwTextureGetRaster(q <= 20.0f ? m_pBandTexture : m_pBandFarTexture),
                      true);
    }
    for (RpClump *post : m_pPost)
        if (post)
            RpClumpRender(post);
}

void CNet::RenderShadow()
{
    if (!s_Host || s_Host->GetNumLights() != 1)
        return;
    RpLight *light = s_Host->GetLight(0);
    RwFrame *frame = light ? RpLightGetFrame(light) : nullptr;
    if (!frame)
        return;
    const RwV3d a = *RwMatrixGetAt(RwFrameGetLTM(frame));
    // Scales the light's direction so that it drops by the cord's height: (0, -0.8, 0.6) puts the
    // shadow's far edge at z = 0.8. A level light would divide by zero and gets a tiny factor
    // instead.
    const float s = a.y != 0.0f ? kCordHeight / a.y : 0.001f;
    const RwV3d D = {a.x * -s, a.y * -s, a.z * -s};
    const float w = 5.15f;
    SetPos(m_ShadowVerts[0], D.x - w, 0.0f, D.z);
    SetPos(m_ShadowVerts[1], D.x, 0.0f, D.z);
    SetPos(m_ShadowVerts[2], D.x + w, 0.0f, D.z);
    SetPos(m_ShadowVerts[3], -w, 0.0f, 0.0f);
    SetPos(m_ShadowVerts[4], 0.0f, 0.0f, 0.0f);
    SetPos(m_ShadowVerts[5], w, 0.0f, 0.0f);

    const float amb = MeanColour(s_Host->GetAmbientLight());
    const float dir = MeanColour(light);
    // Black ambient and black light: no shadow rather than a division by zero.
    const float sum = amb + dir;
    // The shadow darkens with the light's share of the total: ambient 0.25 and light 0.75 give 255
    // - 63 = 192. Full cloud shade then leaves 35 percent of it, 67.
    m_ShadowAlpha = sum > 0.0f ? 255 - (int)(255.0f * amb / sum) : 0;
    m_ShadowAlpha = (int)(m_ShadowAlpha * (1.0f - 0.65f * s_Host->GetCloudShade()));
    for (RwIm3DVertex &v : m_ShadowVerts)
        v.color = (RwUInt32)(m_ShadowAlpha & 0xFF) << 24 | 0xFFFFFFu;

    void *cull = nullptr, *zwrite = nullptr;
    // These two states are put back at the end, whatever the caller had set.
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &zwrite);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, s_Host->GetShadowRaster());
    // The triangles turn their other face up when the light comes from the opposite side of the
    // net, so culling must be off.
    RwRenderStateSet(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLNONE));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(1));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, StateValue(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, StateValue(rwBLENDINVSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, StateValue(0));
    if (RwIm3DTransform(m_ShadowVerts, 6, nullptr, rwIM3D_HASUV)) {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, m_ShadowIndices, 12);
        RwIm3DEnd();
    }
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, zwrite);
    RwRenderStateSet(rwRENDERSTATECULLMODE, cull);
}
