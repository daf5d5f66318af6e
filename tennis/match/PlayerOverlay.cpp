// The player's marks drawn over the scene each frame: the ground and smash
// markers from the shadow pass, and from the scene pass the badge, the serve
// meter, the hit flash, the racket trail and the swing grunt. The numbers come
// from PlayerOverlayGeometry.cpp; this file hands them to the device.
#include "Player.h"
#include "PlayerOverlay.h"
#include "PlayerOverlayHost.h"

#include "Camera.h"
#include "CharFile.h"
#include "Clumps.h"
#include "Court.h"
#include "GameRand.h"
#include "GameState.h"
#include "Onscreen.h"
#include "rwim3d.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"

#include <algorithm>
#include <cstdint>

namespace {

// The marks with nothing installed: no split screen, no replay, no marker
// clumps, frame 0.
class CDefaultOverlayHost final : public IPlayerOverlayHost {
public:
    // These answers let the drawing code run with no host installed; with a null clump
    // RenderGroundMarker returns before it touches any render state.
    bool IsSplitScreen() override { return false; }
    bool IsReplaying() override { return false; }
    bool IsMatchOver() override { return false; }
    RpClump *GetMarkerClump(int) override { return nullptr; }
    int GetFrameCounter() override { return 0; }
};

CDefaultOverlayHost gs_DefaultOverlayHost;
IPlayerOverlayHost *gs_OverlayHost = &gs_DefaultOverlayHost;

// RwRenderStateSet takes its value as a pointer, so numbers and enum values are widened to pointer
// size and cast here.
void SetRenderState(RwRenderState state, std::uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void *>(value)); }

// A view-space coordinate over depth as whole virtual pixels. A point near the
// camera plane would give a quotient past any int; the screen is far smaller.
int ScreenUnits(float v, float depth, float size)
{
    // Clamped while still a float, because converting a float outside the int range is undefined.
    // With v 0.5, depth 2 and size 640 the result is 160. Callers check that depth is above zero
    // first.
    const float s = std::clamp(v / depth * size, -1.0e6f, 1.0e6f);
    return static_cast<int>(s);
}

} // namespace

// These base versions forward to the game's global objects, so a host that doesn't override them
// still draws with the real clumps, camera, court and screen.
void IPlayerOverlayHost::RenderClump(RpClump *clump) { gc_Clumps.RenderClump(clump); }
RwCamera *IPlayerOverlayHost::GetCurrentCamera() { return gc_Camera.GetCurrentCamera(); }
RwV3d IPlayerOverlayHost::GetCameraAt()
{
    // Starts with a vector along z, so the result has a defined value before GetAt writes to it.
    RwV3d at = {0.0f, 0.0f, 1.0f};
    gc_Camera.GetAt(&at);
    return at;
}
void IPlayerOverlayHost::RestoreLights() { gc_Court.RestoreLights(); }
COnscreen &IPlayerOverlayHost::GetOnscreen() { return gc_Onscreen; }

// Passing null brings the default host back, so gs_OverlayHost is never null and
// GetPlayerOverlayHost can dereference it. The pointer is stored without taking ownership: a host
// must outlive its installation.
void SetPlayerOverlayHost(IPlayerOverlayHost *host) { gs_OverlayHost = host != nullptr ? host : &gs_DefaultOverlayHost; }
IPlayerOverlayHost &GetPlayerOverlayHost() { return *gs_OverlayHost; }

void CPlayer::RenderGroundMarker()
{
    IPlayerOverlayHost &host = GetPlayerOverlayHost();
    // The marker shows a person where the player stands in play: once the
    // last point is played (the loser then sits on the chairs) there is none.
    if (m_ControllerNumber == -1 || IsComputerControlled() || host.IsSplitScreen() || host.IsReplaying() ||
        host.IsMatchOver() || !Match().GetIndicators() || !m_MarkerPlaced)
        return;
    CBall *ball = Match().GetBall();
    // Controllers 1-4 use clumps 0-3; any other number gives null and leaves through the test
    // below.
    RpClump *clump =
        m_ControllerNumber >= 1 && m_ControllerNumber <= 4 ? host.GetMarkerClump(m_ControllerNumber - 1) : nullptr;
    if (clump == nullptr || ball == nullptr)
        return;
    // Depth writes stay off for all the marks and come back on at the end. Every early return lies
    // above this line, so none can leave them off.
    SetRenderState(rwRENDERSTATEZWRITEENABLE, 0);
    SetRenderState(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);

    const int red = GetIndicatorRed(), green = GetIndicatorGreen(), blue = GetIndicatorBlue();
    const int alpha = GroundMarkerAlpha(TestFlag(bHitTheBallPressed), static_cast<int>(m_ShotPressure), ball->IsInPlay());
    const RwRGBA colour = {static_cast<RwUInt8>(red), static_cast<RwUInt8>(green), static_cast<RwUInt8>(blue),
                           static_cast<RwUInt8>(alpha)};
    // One clump serves for every mark here: it is recoloured, moved, scaled and rendered again.
    // This first draw uses the placement it already has, and the two rings below keep this colour.
    CClumps::SetClumpColour(clump, &colour);
    host.RenderClump(clump);

    if (m_HasSmashPosition != 0) {
        // Two rings closing in on the smash position as the approach goes on.
        RwV3d p = {m_Position.x + (m_SmashPosition.x - m_Position.x) * m_SmashApproach,
                   m_Position.y + (m_SmashPosition.y - m_Position.y) * m_SmashApproach,
                   m_Position.z + (m_SmashPosition.z - m_Position.z) * m_SmashApproach};
        // The scale grows with the approach: at 0 the rings are 0.25 and 0.5, at 1 they are 0.5
        // and 1. Their common centre moves in a straight line from the player to the smash
        // position.
        const float s = (m_SmashApproach + 1.0f) * 0.25f;
        CClumps::SetClumpPositionV(clump, &p);
        CClumps::ScaleClump(clump, s, s, s);
        host.RenderClump(clump);
        CClumps::SetClumpPositionV(clump, &p);
        CClumps::ScaleClump(clump, 2.0f * s, 2.0f * s, 2.0f * s);
        host.RenderClump(clump);
        // At exactly 1 the rings are already centred on the target, so the separate target mark is
        // left out.
        if (m_SmashApproach != 1.0f) {
            // The target itself, in the marker's colour at half strength.
            const RwRGBA dim = {static_cast<RwUInt8>(red / 2), static_cast<RwUInt8>(green / 2),
                                static_cast<RwUInt8>(blue / 2), 255};
            CClumps::SetClumpColour(clump, &dim);
            RwV3d target = m_SmashPosition;
            CClumps::SetClumpPositionV(clump, &target);
            CClumps::ScaleClump(clump, 0.75f, 0.75f, 0.75f);
            host.RenderClump(clump);
        }
    }
    SetRenderState(rwRENDERSTATEZWRITEENABLE, 1);
}

void CPlayer::Render()
{
    // With no atomics there is nothing to draw, and RenderOverlay skips its marks on the same
    // test.
    if (m_nAtomics != 0)
        CAnimChar::Render();
}

void CPlayer::RenderOverlay()
{
    if (m_nAtomics == 0)
        return;
    IPlayerOverlayHost &host = GetPlayerOverlayHost();
    host.RestoreLights();

    RwCamera *camera = host.GetCurrentCamera();
    const RwMatrix *view = camera != nullptr ? RwCameraGetViewMatrix(camera) : nullptr;
    RwV3d anchor = m_Position;
    // The root frame's world matrix gives the place where the model is drawn; m_Position stands in
    // when there is no frame.
    if (m_pRootFrame != nullptr)
        anchor = RwFrameGetLTM(m_pRootFrame)->pos;
    anchor.y += 1.35f;
    // Stays zero when there is no camera, so the depth test below fails and the block can use view
    // without checking it again.
    RwV3d a = {0.0f, 0.0f, 0.0f};
    if (view != nullptr)
        RwV3dTransformPoints(&a, &anchor, 1, view);
    if (a.z > 0.0f) {
        const int sx = ScreenUnits(a.x, a.z, 640.0f), sy = ScreenUnits(a.y, a.z, 448.0f);
        // The second point lies 2 below the anchor. The screen distance between the two measures
        // how large the player appears.
        const RwV3d low = {anchor.x, anchor.y - 2.0f, anchor.z};
        RwV3d b;
        RwV3dTransformPoints(&b, &low, 1, view);
        // The pixel scale from how far 2 m shows on screen; a foot point
        // behind the camera counts as the largest scale.
        float t = 1.0f;
        // Seen level from depth 7, the 2 units span 2 / 7 * 448 = 128 pixels and give scale 1;
        // from depth 14 they give 0.5. Closer views are capped at 1.
        if (b.z > 0.0f)
            t = std::min(1.0f, static_cast<float>(ScreenUnits(b.y, b.z, 448.0f) - sy) / 128.0f);
        COnscreen &onscreen = host.GetOnscreen();
        // The badge, meter and flash are drawn between Begin and End in this order, each setting
        // the image or render states it needs.
        onscreen.Begin();
        DrawBadge(onscreen, sx, sy);
        DrawServeMeter();
        DrawHitFlash(onscreen, view, t);
        onscreen.End();
    }
    // Outside the depth test, since the trail is built from world positions and doesn't use the
    // projected anchor.
    DrawRacketTrail();
}

void CPlayer::DrawBadge(COnscreen &onscreen, int sx, int sy)
{
    IPlayerOverlayHost &host = GetPlayerOverlayHost();
    onscreen.SetImage(4);
    if (m_IndicatorScale <= 0.0f || m_bReplaying != 0 || m_ControllerNumber == 0)
        return;
    int x = 0, y = 0, u = 0, v = 0;
    // PlaceBadge and BadgeCell fill x, y, u and v, and the drawing below relies on both having
    // succeeded.
    if (!PlaceBadge(sx, sy, host.IsSplitScreen(), &x, &y) || Match().IsGameOnscreen() ||
        !BadgeCell(m_ControllerNumber, &u, &v))
        return;
    onscreen.SetQuadUVPixels(static_cast<float>(u), static_cast<float>(v), 96.0f, 32.0f);
    // The 96 x 32 quad is centred on x and reaches from 30 above y to 2 below it. For an anchor at
    // sx 320, PlaceBadge gives x 257 and the quad spans 209 to 305.
    onscreen.SetQuadRectIntSize(static_cast<float>(x - 48), static_cast<float>(y - 30), 96, 32);
    onscreen.SetQuadColour(255, 255, 255, static_cast<int>(255.0f * m_IndicatorScale));
    onscreen.DrawTexturedQuad();
    // Flushed before DrawServeMeter changes the cull, raster and shade states directly.
    onscreen.Flush();
}

void CPlayer::DrawServeMeter()
{
    if (m_Mode != pmSERVING)
        return;
    IPlayerOverlayHost &host = GetPlayerOverlayHost();
    // The scale is the player's serve speed above 80: a speed of 200 gives 120, so a power of 60
    // fills half the meter. Without a player record the result is -80 and no meter is drawn.
    const float full = static_cast<float>((m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_ServeSpeed : 0) - 80);
    // A roster record at or below 80 has no scale to fill: nothing to show.
    if (full <= 0.0f)
        return;
    const EServeMeterMode mode = ServeMeterMode(m_ServePower, full, m_ServePowerRate, host.GetFrameCounter());
    const RwV3d at = host.GetCameraAt();
    const RwV3d base = {m_Position.x, m_Position.y + 1.6f, m_Position.z};
    RwIm3DVertex strip[SERVE_METER_MAX_VERTICES];
    // BuildServeMeter writes at most SERVE_METER_MAX_VERTICES vertices into strip; n is the number
    // really used.
    const int n = BuildServeMeter(m_ServePower / full, mode, base, at, ServeMeterWidth(at.z, m_Position.z), strip);

    RwCullMode cull = rwCULLMODECULLBACK;
    // The current cull mode is read first so that it can be put back after the strip, which is
    // drawn without culling.
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    SetRenderState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    SetRenderState(rwRENDERSTATETEXTURERASTER, 0);
    SetRenderState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    // A null result means the transform failed; RwIm3DEnd belongs to a successful transform, so it
    // stays inside the test.
    if (RwIm3DTransform(strip, static_cast<RwUInt32>(n), nullptr, 0) != nullptr) {
        RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP);
        RwIm3DEnd();
    }
    SetRenderState(rwRENDERSTATECULLMODE, cull);
}

void CPlayer::DrawHitFlash(COnscreen &onscreen, const RwMatrix *view, float t)
{
    SHitFlash flash;
    // HitFlashFrame fills flash only when it returns true. Leaving here keeps the blend states
    // untouched.
    if (!HitFlashFrame(m_HitEffectFrames, &flash) || view == nullptr)
        return;
    RwV3d p;
    RwV3dTransformPoints(&p, &m_HitPosition, 1, view);
    // A hit behind the camera would show mirrored through it.
    if (p.z <= 0.0f)
        return;
    const float x = static_cast<float>(ScreenUnits(p.x, p.z, 640.0f));
    const float y = static_cast<float>(ScreenUnits(p.y, p.z, 448.0f));
    // One plus one adds the quads to the scene. The blend ignores alpha, which is why
    // HitFlashColour scales the colour itself.
    SetRenderState(rwRENDERSTATESRCBLEND, rwBLENDONE);
    SetRenderState(rwRENDERSTATEDESTBLEND, rwBLENDONE);
    onscreen.SetImage(0);
    // The outer quad takes the upper half of the image (v 0 to 0.5) and the inner quad the lower
    // half.
    const struct {
        int size;
        float alpha, v0, v1;
    } quads[2] = {{flash.m_OuterSize, flash.m_OuterAlpha, 0.0f, 0.5f}, {flash.m_InnerSize, flash.m_InnerAlpha, 0.5f, 1.0f}};
    for (const auto &q : quads) {
        // The table size is half the quad's width: size 6 at scale 1 draws a quad 12 pixels wide,
        // centred on the hit.
        const float h = static_cast<float>(q.size) * t;
        const RwRGBA c = HitFlashColour(q.alpha);
        onscreen.SetQuadUVs(0.0f, q.v0, 1.0f, q.v1);
        onscreen.SetQuadRect(x - h, y - h, 2.0f * h, 2.0f * h);
        onscreen.SetQuadColour(c.red, c.green, c.blue, c.alpha);
        onscreen.DrawTexturedQuad();
    }
    // Flushed before the normal blend returns, so that quads still queued are drawn additively.
    onscreen.Flush();
    SetRenderState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetRenderState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
}

void CPlayer::DrawRacketTrail()
{
    if (m_pHeldClump == nullptr || m_bReplaying != 0)
        return;
    CAnimChannel *channel = GetCurrentAnimChannel();
    CSequenceData *record = GetSequenceData(m_CurrentSeq);
    // Sequences of other types leave no trail, and since the grunt is decided below, they don't
    // grunt either.
    if (channel == nullptr || record == nullptr || record->m_type != AT_SHOT)
        return;
    const bool hitting = m_State == psHITTING;
    const float time = channel->GetAnimTime(), contact = GetContactTime(record);
    const int rings = RacketTrailRings(channel->m_Speed, hitting, time, contact);
    RwIm3DVertex vertices[4 * RACKET_TRAIL_MAX_RINGS];
    // Writes four vertices per ring and returns the index count: 60 for 3 rings, 132 for 6, 0 for
    // none.
    const int indices = BuildRacketTrail(m_RacketTrail, m_RacketTrailIndex, rings, vertices);
    // The ring test ties the grunt to a visible trail, so a swing with channel speed below 1 makes
    // no sound.
    if (rings >= 2 && SwingGruntDue(TestFlag(bServeGrunt), hitting, time, contact)) {
        // The first draw decides the volume, the second the sample.
        const float volume = SwingGruntVolume(static_cast<uint32_t>(record->m_Flags), GameRand());
        // The remainder runs from 0 to 9, so the samples are 38 to 47; a draw of 23 picks 41.
        // Swapping the two draws would change which number feeds which choice.
        const int sample = SWING_GRUNT_FIRST_SAMPLE + GameRand() % SWING_GRUNT_SAMPLES;
        // The sound comes from the racket tip one pose before the newest.
        GetPlayerHost().Play3DSample(sample, m_RacketTrail[RacketTrailPose(m_RacketTrailIndex, 1)][0], 1, volume,
                                     SWING_GRUNT_FREQUENCY);
        // Set even when the volume came out as 0, so the one-in-five chance is taken once and not
        // again on each later frame.
        SetFlag(bServeGrunt, true);
    }
    if (indices == 0)
        return;
    SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetRenderState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    SetRenderState(rwRENDERSTATETEXTURERASTER, 0);
    SetRenderState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetRenderState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    if (RwIm3DTransform(vertices, static_cast<RwUInt32>(4 * rings), nullptr, 0) != nullptr) {
        // Must hold the largest list, 132 indices for six rings. The entries are narrowed from
        // m_OverlayIndices to the index type the call takes.
        RwImVertexIndex list[PLAYER_OVERLAY_INDICES];
        for (int i = 0; i < indices; i++)
            list[i] = static_cast<RwImVertexIndex>(m_OverlayIndices[i]);
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, list, indices);
        RwIm3DEnd();
    }
}
