// The animated character drawn: its body in the team's kit, held object and
// head models (CharDraw.cpp does the drawing), its texture shadows (the
// CCharShadows it owns) and the shade test; see AnimChar.h.
//
// The court the character stands in is the one its shadows are aimed in
// (CShadow::GetCourt): its view gives the camera, its draw host whether the
// match is on the screen and its model cache draws the head models.
#include "AnimChar.h"

#include "CharDraw.h"
#include "CharFile.h"
#include "Court.h"
#include "CourtDrawHost.h"
#include "CourtView.h"
#include "trace.h"

static RpClump *(*s_ShadowRacketModel)() = nullptr;
void SetAnimCharShadowRacketModel(RpClump *(*model)()) { s_ShadowRacketModel = model; }

void CAnimChar::SetTexDictionary(int detail, CCharTexDictionary *kit)
{
    if (detail >= 0 && detail < ANIMCHAR_TEX_DICTS)
        m_pTexDicts[detail] = kit;
}

CCharTexDictionary *CAnimChar::GetTexDictionary(int detail) const
{
    return detail >= 0 && detail < ANIMCHAR_TEX_DICTS ? m_pTexDicts[detail] : nullptr;
}

void CAnimChar::Render()
{
    // A figure drawn before its first update shows the pose of its channels,
    // not the identities its new skeleton starts with.
    if (m_nAtomics != 0 && !m_bSkinPosed)
        PoseSkin();
    CCourt *court = CShadow::GetCourt();
    CSequenceData *seq = GetSequenceData();
    CharDrawParts parts;
    parts.atomics = m_ppAtomics;
    parts.nAtomics = m_nAtomics;
    parts.hasSequence = seq != nullptr;
    parts.kinds = m_pTextureKinds;
    parts.kit = GetTexDictionary(m_TexDictIndex);
    parts.head = m_pHeadClump;
    parts.secondHead = m_pHeadClump2;
    parts.texDictIndex = m_TexDictIndex;
    if (seq != nullptr)
        parts.testPoint = RwV3d{m_Position.x, seq->m_HeightOffset * m_Scale.y, m_Position.z};
    ICourtView *view = court->GetView();
    parts.view = view != nullptr ? view->GetViewMatrix() : nullptr;
    ICourtDrawHost *host = court->GetDrawHost();
    parts.checkOnScreen = host != nullptr && host->IsGameOnscreen();
    if (parts.nAtomics > 0 && parts.hasSequence) {
        if (parts.checkOnScreen)
            for (int i = 0; i < CHAR_SCREEN_PROBES; i++) {
                const RwV3d &offset = kCharScreenProbeOffsets[i];
                RwV3d p;
                GetScreenPos(&p, offset.x, offset.y, offset.z);
                parts.probes[i] = RwV2d{p.x, p.y};
            }
        // The bounds are tested only for a figure its probes put off the picture.
        if (parts.checkOnScreen && CharAllOffScreen(parts.probes))
            parts.boundsInView = IsPartlyInView();
        if (m_pHeldClump != nullptr && !CharBehindCamera(parts.view, parts.testPoint)) {
            UpdateHeldClump();
            parts.held = m_pHeldClump;
        }
    }
    RenderCharacter(m_KitSwap, parts, court->GetModels());
}

void CAnimChar::RenderShadow()
{
    if (m_nAtomics == 0)
        return;
    m_Shadows.RenderShadows(&m_Position);
}

bool CAnimChar::UpdateShadows()
{
    if (!m_bShadowDirty)
        return false;
    m_bShadowDirty = 0;
    m_Shadows.MarkDirty();
    return m_Shadows.UpdateShadows(m_pRootFrame, &m_Position);
}

void CAnimChar::UpdateShadeState()
{
    m_Shadows.UpdateShadeState(CShadow::GetCourt()->FindClump("SHADOWS.DFF"), m_Position);
}

void CAnimChar::RenderSkeleton()
{
    RpAtomic *first = GetAtomic(0);
    if (first != nullptr && RpAtomicGetGeometry(first) != nullptr)
        RenderBoneLines(m_pRootFrame);
}

void CAnimChar::CreateTextureShadows(int size)
{
    if (!m_Shadows.BuildCopy(m_pCharFile, m_iChar, GetAtomic(0)))
        return;
    if (m_pHeldClump != nullptr) {
        RpClump *model = m_HeldKind == 0 && s_ShadowRacketModel != nullptr ? s_ShadowRacketModel() : nullptr;
        m_Shadows.AttachHeld(model != nullptr ? model : m_pHeldClump, m_HeldKind, m_RacketAngle);
    }
    CCourt *court = CShadow::GetCourt();
    // Lights past the fourth cast nothing; a light that casts no shadow
    // still counted for the size.
    for (int i = 0; i < court->GetNumLights() && i < CHAR_MAX_SHADOWS; i++)
        m_Shadows.AddShadow(court->GetLight(i, nullptr), size);
    m_Shadows.TakePose(m_pSkinHierarchy, m_RacketAngle, m_Scale);
    m_bShadowDirty = 1;
}

void CAnimChar::DestroyTextureShadows() { m_Shadows.Destroy(); }

void CAnimChar::PoseTextureShadow()
{
    // The skin hierarchy holds the pose shown, live or interpolated in a
    // replay.
    if (m_bTextureShadowReady)
        m_Shadows.CopyPose(m_pSkinHierarchy, m_RacketAngle, m_Scale);
}
