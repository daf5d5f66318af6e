// Drawing the arena: CCourt::Render runs COURT.INF's render list in file
// order and then the court's own passes (crowd, dust, splats, camera flashes,
// collision cylinders). Each pass sets back what it changed: the scene's
// defaults are depth test and depth write on, no culling, and source-alpha
// blending. The BSP world draws through the sector filter; the cloud layer
// moves and dims the lights under it.
#include "Court.h"

#include "trace.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

// Draws one frame of the arena from a list of small operations, turning each into renderer calls
// or handing it to an optional hook in m_Passes or to the draw host. Render needs a world; it puts
// the lights back, then feeds each entry to ExecuteRenderOp, which picks the pass. RenderBSP fills
// m_SectorFilter from the view, and SectorFilter reads it through a static court pointer while
// RenderWare walks the sectors. The shadow and officials passes share the officials' enabled
// flags, so the order of those entries counts.
void SetState(RwRenderState state, uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void *>(value)); }

// The court whose world carries the sector filter.
CCourt *s_pFilterCourt = nullptr;

// A court drawn on its own: no match, every official shown, no debug, the
// players' and balls' parts empty (there are none) and the computer's clock.
class CDefaultCourtDrawHost : public ICourtDrawHost {
public:
    bool IsReplaying() override { return false; }
    bool IsSplitScreen() override { return false; }
    bool LineJudgeDetail() override { return true; }
    bool BallBoyDetail() override { return true; }
    bool UmpireDetail() override { return true; }
    bool CameraFlashDebug() override { return false; }
    int GetScreenWidth() override { return 640; }
    int GetScreenHeight() override { return 448; }
    void RenderPlayerShadows() override {}
    void RenderBalls() override {}
    void RenderPlayerShotDebug() override {}
    bool IsSingles() override { return true; }
    bool IsGameOnscreen() override { return true; }
    void QuietenCrowd() override {}
    bool IsCommentaryBusy() override { return false; }
    bool IsStreamLoading() override { return false; }
    bool GetLocalTime(int *hours, int *minutes) override { return CourtLocalTime(hours, minutes); }
};

} // namespace

bool CourtLocalTime(int *hours, int *minutes) { return CourtLocalTimeAt(std::time(nullptr), hours, minutes); }

// localtime_r fills the local struct, not a shared buffer. On failure both outputs keep their old
// values; on success hours run from 0 to 23, so half past two in the afternoon gives 14 and 30.
bool CourtLocalTimeAt(std::time_t when, int *hours, int *minutes)
{
    std::tm local{};
    if (!localtime_r(&when, &local))
        return false;
    *hours = local.tm_hour;
    *minutes = local.tm_min;
    return true;
}

ICourtDrawHost *DefaultCourtDrawHost()
{
    static CDefaultCourtDrawHost host;
    return &host;
}

void CCourt::Render(bool noEffects)
{
    if (!m_pWorld)
        return;
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetCurrentTexDictionary();
    if (m_pView)
        m_pView->SetClipPlanes(m_pView->GetNearClipPlane(), m_pView->GetFarClipPlane());
    // A list can end with state word 11, which takes the lights out, so they are put back before
    // the first entry of each frame.
    RestoreLights();

    for (int i = 0; i < m_nRenderOps; i++)
        ExecuteRenderOp(m_RenderOps[i]);

    // Behind the default game cameras only the stand facing the camera's
    // half and the sides are drawn.
    int mask = 7;
    // Without a view the type is -1 and the mask stays 7. For types 20 to 23 bit 2 stays set and
    // one low bit goes: a camera at z = 12 gives 6, one at z = -12 or exactly 0 gives 5.
    int type = m_pView ? m_pView->GetCameraDefType() : -1;
    if (type >= 20 && type <= 23) {
        RwV3d position;
        m_pView->GetPosition(&position);
        mask = position.z > 0.0f ? 6 : 5;
    }
    if (m_Passes.renderCrowd)
        m_Passes.renderCrowd(*this, mask);
    if (m_Passes.updateBounceDust)
        m_Passes.updateBounceDust(*this);
    if (m_Passes.renderBounceDust)
        m_Passes.renderBounceDust(*this);
    if (m_Passes.renderClayDust)
        m_Passes.renderClayDust(*this);
    if (!noEffects) {
        if (host->IsSingles() && m_Passes.renderSplats)
            m_Passes.renderSplats(*this);
        RenderCameraFlashes();
    }
    // Words 0 and 1 in a list can leave depth test and depth write off, so both go back on before
    // the cylinders.
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
    RenderColCylinders();
}

// A word's state stays until another word or pass changes it, so a list has to undo its own
// changes. The pairs do not share one order: 0 and 1 switch off what 2 and 3 switch on, while 6
// switches on and 7 off.
void CCourt::SetStateWord(int word)
{
    switch (word) {
    case 0: SetState(rwRENDERSTATEZTESTENABLE, 0); break;
    case 1: SetState(rwRENDERSTATEZWRITEENABLE, 0); break;
    case 2: SetState(rwRENDERSTATEZTESTENABLE, 1); break;
    case 3: SetState(rwRENDERSTATEZWRITEENABLE, 1); break;
    case 4: SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT); break;
    case 5: SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD); break;
    case 6: SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1); break;
    case 7: SetState(rwRENDERSTATEVERTEXALPHAENABLE, 0); break;
    case 8:  // dithering: nothing on this device
    case 9: break;
    case 10: RestoreLights(); break;
    case 11: RemoveLights(); break;
    case 12:
        SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        break;
    case 13:
        SetState(rwRENDERSTATESRCBLEND, rwBLENDONE);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDONE);
        break;
    case 14: SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK); break;
    case 15: SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE); break;
    default: break;  // -1 and anything unknown do nothing
    }
}

void CCourt::ExecuteRenderOp(const CourtRenderOp &entry)
{
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    // Looked up for every entry, even where the argument is a state word, so GetDff has to cope
    // with any argument. The turn and move entries use the result and check it for null.
    RpClump *dff = GetDff(entry.argument);
    switch (entry.op) {
    case roINVERTCAMERA:
        if (m_pView)
            m_pView->ToggleReflection();
        break;
    case roSTATE: SetStateWord(entry.argument); break;
    case roRENDERDFF: RenderDff(entry.argument); break;
    case roRENDERBSP: RenderBSP(); break;
    case roRENDERSHADOWS: RenderShadowsPass(); break;
    case roRENDERSCUFFS:
        if (!host->IsReplaying() && m_Passes.renderScuffs)
            m_Passes.renderScuffs(*this);
        break;
    case roRENDERPLAYERS:
        if (m_bPlayersVisible)
            host->RenderPlayerShotDebug();
        break;
    case roRENDEROFFICIALS: RenderOfficialsPass(); break;
    case roRENDERFLAGS:
        for (int i = 0; i < m_nFlags && m_Passes.renderFlag; i++)
            m_Passes.renderFlag(*this, i);
        break;
    case roRENDERSCORE:
        if (m_pScoreboards && m_Passes.renderScoreboards)
            m_Passes.renderScoreboards(*this);
        break;
    // The turns and moves are rates: they act on every frame.
    case roROTATEDFFX:
    case roROTATEDFFY:
    case roROTATEDFFZ:
        if (dff && m_pModels) {
            if (entry.op == roROTATEDFFX)
                m_pModels->RotateClumpX(dff, entry.value, false);
            else if (entry.op == roROTATEDFFY)
                m_pModels->RotateClumpY(dff, entry.value, false);
            else
                m_pModels->RotateClumpZ(dff, entry.value, false);
        }
        break;
    case roMOVEDFFX:
    case roMOVEDFFY:
    case roMOVEDFFZ:
        if (dff && m_pModels)
            m_pModels->MoveClump(dff, entry.op == roMOVEDFFX ? entry.value : 0.0f,
                                 entry.op == roMOVEDFFY ? entry.value : 0.0f,
                                 entry.op == roMOVEDFFZ ? entry.value : 0.0f);
        break;
    case roANIMATECOURTCLOUDS: AnimateClouds(); break;
    default: break;  // the depth-of-field, floor, crowd and target ops draw nothing
    }
}

void CCourt::RenderDff(int index)
{
    RpClump *clump = GetDff(index);
    if (!clump || !m_pModels)
        return;
    // The court lines face the camera's half of the court.
    if (clump == m_pCourtLines) {
        m_pModels->SetClumpPosition(clump, m_Centre.x, m_Centre.y, m_Centre.z);
        RwV3d camera = {0.0f, 0.0f, 0.0f};
        if (m_pView)
            m_pView->GetPosition(&camera);
        if (camera.z < 0.0f)
            m_pModels->RotateClumpY(clump, 180.0f, true);
    }
    // Checked last, so hidden court lines are still placed and turned. The index is safe to use
    // here only if GetDff returns null for a bad one.
    if (m_bDffVisible[index])
        m_pModels->RenderClump(clump);
}

void CCourt::RenderBSP()
{
    if (!m_pWorld)
        return;
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    CourtSectorFilter &f = m_SectorFilter;
    // Refilled for every world render, as the view may have changed. When a flag comes out false
    // its numbers keep their old values, which CourtSectorDrawn then does not read.
    f.clipPlane = m_pView && m_pView->HasClipBsp();
    if (f.clipPlane)
        f.planeZ = m_pView->GetClipBspPlane(&f.side);
    f.clipBox = m_pView && m_pView->HasClipBspFs();
    if (f.clipBox)
        m_pView->GetClipBspFs(&f.xMin, &f.xMax, &f.yMax, &f.zMax);
    if (!RpWorldRender(m_pWorld))
        Trace(0, TRACE_COURT, "Unable to render Court!\n");
}

// Decides for whole sectors; nothing is cut at the plane. With planeZ = 0 and no box, a sector
// from z = -5 to 3 is drawn for either side, as its top is above 0 and its bottom below. A replay
// ignores plane and box but still skips sectors without polygons.
bool CourtSectorDrawn(const CourtSectorFilter &f, const RwBBox &box, int polygons, bool replaying)
{
    if (polygons <= 0)
        return false;
    if (replaying || !f.clipPlane)
        return true;
    if (f.side)
        return box.sup.z > f.planeZ;
    if (!(box.inf.z < f.planeZ))
        return false;
    if (!f.clipBox)
        return true;
    // Reached for the lower side alone, and tests just the sector's lower corner: with x limits
    // -10 and 10, a sector from x = 8 to 14 passes and one starting at -12 does not.
    return f.xMin <= box.inf.x && box.inf.x <= f.xMax && box.inf.y <= f.yMax && box.inf.z <= f.zMax;
}

// The callback is handed no court, so it takes the one in s_pFilterCourt. A skipped sector is
// returned too, since null would report failure to RenderWare. Without a court or a saved callback
// no sector is drawn.
RpWorldSector *CCourt::SectorFilter(RpWorldSector *sector)
{
    CCourt *court = s_pFilterCourt;
    if (!court || !court->m_SavedSectorRender)
        return sector;
    ICourtDrawHost *host = court->m_pDrawHost ? court->m_pDrawHost : DefaultCourtDrawHost();
    const RwBBox *box = RpWorldSectorGetBBox(sector);
    if (box && CourtSectorDrawn(court->m_SectorFilter, *box, RpWorldSectorGetNumPolygons(sector), host->IsReplaying()))
        return court->m_SavedSectorRender(sector);
    return sector;
}

// Called by LoadBSP once the world is read: the filter stands in front of
// the world's own sector callback.
void InstallCourtSectorFilter(CCourt *court, RpWorld *world)
{
    // One pointer serves the whole program, so the court installed last answers for any world
    // using this callback. m_SavedSectorRender must be read from the world before the next line;
    // read afterwards it would be SectorFilter itself, which would then call itself without end.
    s_pFilterCourt = court;
    RpWorldSetSectorRenderCallBack(world, CCourt::SectorFilter);
}

void ForgetCourtSectorFilter(CCourt *court)
{
    // The check keeps a court that goes away late from switching off the filter of one installed
    // after it.
    if (s_pFilterCourt == court)
        s_pFilterCourt = nullptr;
}

// Line judges cast shadows only with two lights or fewer, while ball boys have no such limit. The
// balls are drawn even when the players are hidden.
void CCourt::RenderShadowsPass()
{
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    if (m_Passes.renderBallMark)
        m_Passes.renderBallMark(*this);
    // A cleared flag hides its official for this pass and is set again.
    if (m_nLights <= 2 && host->LineJudgeDetail())
        for (int i = std::min(m_nLineJudges, COURT_NUM_LINE_JUDGES) - 1; i >= 0; i--) {
            if (!m_bLineJudgeEnabled[i]) {
                m_bLineJudgeEnabled[i] = true;
                continue;
            }
            if (m_Passes.renderOfficialShadow)
                m_Passes.renderOfficialShadow(*this, okLINEJUDGE, i);
        }
    if (host->BallBoyDetail())
        for (int i = std::min(m_nBallBoys, COURT_MAX_BALL_BOYS) - 1; i >= 0; i--) {
            if (!m_bBallBoyEnabled[i]) {
                m_bBallBoyEnabled[i] = true;
                continue;
            }
            if (m_Passes.renderOfficialShadow)
                m_Passes.renderOfficialShadow(*this, okBALLBOY, i);
        }
    if (m_bPlayersVisible)
        host->RenderPlayerShadows();
    host->RenderBalls();
    // The loops above may have been skipped for detail or light count, so all flags are set here
    // again. An officials entry after this pass therefore finds everyone enabled; one before it
    // still honours a cleared flag.
    for (bool &enabled : m_bLineJudgeEnabled)
        enabled = true;
    for (bool &enabled : m_bBallBoyEnabled)
        enabled = true;
}

void CCourt::RenderOfficialsPass()
{
    ICourtDrawHost *host = m_pDrawHost ? m_pDrawHost : DefaultCourtDrawHost();
    if (host->LineJudgeDetail())
        for (int i = std::min(m_nLineJudges, COURT_NUM_LINE_JUDGES) - 1; i >= 0; i--)
            if (m_bLineJudgeEnabled[i] && m_Passes.renderOfficial)
                m_Passes.renderOfficial(*this, okLINEJUDGE, i);
    if (host->BallBoyDetail())
        for (int i = std::min(m_nBallBoys, COURT_MAX_BALL_BOYS) - 1; i >= 0; i--)
            if (m_bBallBoyEnabled[i] && m_Passes.renderOfficial)
                m_Passes.renderOfficial(*this, okBALLBOY, i);
    if (host->UmpireDetail()) {
        SetCurrentTexDictionary();
        if (m_bUmpire && m_Passes.renderOfficial)
            m_Passes.renderOfficial(*this, okUMPIRE, 0);
    }
}

void CCourt::AnimateClouds()
{
    RpClump *clouds = m_pModels ? m_pModels->Find("CLOUDSV.DFF") : nullptr;
    if (clouds) {
        // The speed is added once per call, so the clouds' pace follows how often the list runs.
        // Without the model the position stands still, but the shade below is still worked out.
        m_CloudPosition += m_CloudSpeed;
        m_pModels->SetClumpPosition(clouds, 0.0f, 0.0f, m_CloudPosition);
        float end = 65.5f + m_CloudConstants[0] + m_CloudConstants[1] + m_CloudConstants[2];
        // The jump back does not make the light jump as long as the three constants are not
        // negative: past the end the shadow's lower edge lies above z = 21.5, and at 21.5 its
        // upper edge is at -22.5, so z = -10 is unshaded both times.
        if (m_CloudPosition > end) {
            m_CloudPosition = 21.5f;
            m_pModels->SetClumpPosition(clouds, 0.0f, 0.0f, m_CloudPosition);
        }
    }
    UpdateCloudShade(-10.0f, true);
}

// The shadow is a band along z with its upper edge at e: over c3 the shade climbs from 0 to 1,
// over c2 it stays 1, over c1 it falls back to 0. With constants 10, 20, 10 and the clouds at 39,
// e is -5, so z = -10 gives (-5 + 10) / 10 = 0.5. A c1 or c3 of 0 leaves its branch no range, so
// nothing is divided by zero. Clouds with no speed cast no shade.
float CCourt::UpdateCloudShade(float z, bool apply)
{
    const float c1 = m_CloudConstants[0], c2 = m_CloudConstants[1], c3 = m_CloudConstants[2];
    const float e = m_CloudPosition - 44.0f;
    float shade = 0.0f;
    if (m_CloudSpeed != 0.0f) {
        if (e - c3 - c2 <= z && z <= e - c3)
            shade = 1.0f;
        else if (e - c3 < z && z <= e)
            shade = (e - z) / c3;
        else if (e - c3 - c2 - c1 <= z && z < e - c3 - c2)
            shade = 1.0f - ((e - c3 - c2) - z) / c1;
        shade = std::clamp(shade, 0.0f, 1.0f);
    }
    // Lights are touched only when the shade changes. Each colour is worked out from its stored
    // full value, not the light's present one, so dimming never builds up; shade 0.5 gives k =
    // 0.85 and full shade 0.7.
    if (apply && shade != m_CloudShade) {
        m_CloudShade = shade;
        const float k = 1.0f - 0.3f * shade;
        if (m_pAmbientLight) {
            RwRGBAReal c = {m_AmbientColour.red * k, m_AmbientColour.green * k, m_AmbientColour.blue * k,
                            m_AmbientColour.alpha * k};
            RpLightSetColor(m_pAmbientLight, &c);
        }
        for (int i = 0; i < m_nLights; i++)
            if (m_pLights[i]) {
                const RwRGBAReal &s = m_LightColours[i];
                RwRGBAReal c = {s.red * k, s.green * k, s.blue * k, s.alpha * k};
                RpLightSetColor(m_pLights[i], &c);
            }
    }
    return shade;
}

void CCourt::RenderColCylinders()
{
    if (!m_bShowColCylinders || !m_pColCylinderClump || !m_pModels)
        return;
    RwFrame *frame = RpClumpGetFrame(m_pColCylinderClump);
    for (int i = 0; i < m_nColCylinders; i++) {
        const ColCylinder &c = m_ColCylinders[i];
        const RwRGBA colour = i == 0 ? RwRGBA{255, 255, 255, 128} : RwRGBA{255, 0, 0, 128};
        // All cylinders share one clump, so its materials are recoloured before each draw. The
        // lambda captures nothing because RenderWare takes a plain function pointer; the colour
        // travels through the data pointer and is used before this call returns.
        RpClumpForAllAtomics(
            m_pColCylinderClump,
            [](RpAtomic *atomic, void *data) {
                RpGeometry *geometry = RpAtomicGetGeometry(atomic);
                for (int m = 0; geometry && m < RpGeometryGetNumMaterials(geometry); m++)
                    RpMaterialSetColor(RpGeometryGetMaterial(geometry, m), static_cast<const RwRGBA *>(data));
                return atomic;
            },
            const_cast<RwRGBA *>(&colour));
        // Placed and sized afresh each time, so scales never pile up.
        if (frame) {
            RwMatrixSetIdentity(RwFrameGetMatrix(frame));
            // Writing through the matrix pointer does not tell the frame that it changed; this
            // call marks it for recalculation.
            RwFrameUpdateObjects(frame);
        }
        m_pModels->SetClumpPosition(m_pColCylinderClump, c.x, c.y, c.z);
        m_pModels->ScaleClump(m_pColCylinderClump, c.radius, c.height, c.radius);
        m_pModels->RenderClump(m_pColCylinderClump);
    }
}

// Draws a half-transparent black rectangle at y = 0 around the world origin, not around m_Centre.
// A width of 10 and length of 20 put its corners at x = -5 and 5, z = -10 and 10.
void CCourt::RenderCourtQuad()
{
    RwIm3DVertex v[4] = {};
    const float w = m_CourtWidth * 0.5f, l = m_CourtLength * 0.5f;
    const float corners[4][2] = {{-w, -l}, {w, -l}, {-w, l}, {w, l}};
    for (int i = 0; i < 4; i++) {
        RwIm3DVertexSetPos(&v[i], corners[i][0], 0.0f, corners[i][1]);
        RwIm3DVertexSetRGBA(&v[i], 0, 0, 0, 128);
    }
    // Both windings, so it shows from above and below.
    RwImVertexIndex indices[12] = {0, 1, 3, 0, 3, 2, 3, 1, 0, 2, 3, 0};
    // RwIm3DEnd may only follow a transform that succeeded, so it stays inside this branch.
    if (RwIm3DTransform(v, 4, nullptr, 0)) {
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 12);
        RwIm3DEnd();
    }
}

// x and z are offsets from the court's centre, and the height is the centre's own. i must be a
// valid index into m_pMarkers; an empty slot is skipped.
void CCourt::PlaceMarker(int i, float x, float z)
{
    if (!m_pMarkers[i] || !m_pModels)
        return;
    m_pModels->SetClumpPosition(m_pMarkers[i], x + m_Centre.x, m_Centre.y, z + m_Centre.z);
    m_pModels->RotateClumpX(m_pMarkers[i], 90.0f, false);
}
