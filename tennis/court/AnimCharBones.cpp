// The animated character's bone frames, the racket points read from them,
// the held racket or trophy and the screen position; see AnimChar.h.
//
// A bone frame is a frame of its own hung on the bone's frame, so it follows
// the bone with no offset. A bone the skeleton lacks leaves its slot empty and
// every reader of that slot gives its failure value.
#include "AnimChar.h"

#include "Angles.h"
#include "Clumps.h"
#include "trace.h"

#include <initializer_list>

const int gc_AnimCharBoneIds[ANIMCHAR_BONE_FRAMES] = {1045, 1001, 1040, 1095, 1005, 1004, 1058, 1061, 1024, 1078};

namespace {

// Racket geometry from the grip along the racket's axis, metres.
constexpr float kRacketCentre = 0.46f;
constexpr float kRacketTip = 0.68f;
constexpr float kRacketFace = 0.15f;
// The racket's place in the hand.
constexpr RwV3d kRacketInHand = {0.0f, 0.02f, 0.01f};
// Seconds the racket takes back to rest after an angle was reached.
constexpr float kRacketRestTime = 0.3f;

RwV3d Along(const RwV3d &from, const RwV3d &unit, float distance)
{
    return RwV3d{from.x + unit.x * distance, from.y + unit.y * distance, from.z + unit.z * distance};
}

} // namespace

bool CAnimChar::AttachFrameToBone(RwFrame **frame, int boneId)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::AttachFrameToBone() Entered\n");
    if (*frame == nullptr) {
        *frame = RwFrameCreate();
        TRACE_ASSERT(*frame);
        if (*frame == nullptr)
            return false;
    }
    int node = m_pSkinHierarchy != nullptr ? RpHAnimIDGetIndex(m_pSkinHierarchy, boneId) : -1;
    if (node < 0)
        return false;
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::AttachFrameToBone() Exiting\n");
    if (RpHAnimHierarchyAttachFrameIndex(m_pSkinHierarchy, node) == nullptr)
        return false;
    // A bone whose node found no frame of its id in the model has nothing to follow.
    RwFrame *bone = m_pSkinHierarchy->pNodeInfo[node].pFrame;
    if (bone == nullptr)
        return false;
    if (RwFrameGetParent(*frame) != nullptr)
        RwFrameRemoveChild(*frame);
    RwFrameAddChild(bone, *frame);
    return true;
}

void CAnimChar::AttachBoneFrames()
{
    for (int i = 0; i < ANIMCHAR_BONE_FRAMES; i++) {
        if (!AttachFrameToBone(&m_pBoneFrames[i], gc_AnimCharBoneIds[i]) && m_pBoneFrames[i] != nullptr) {
            // A frame that follows no bone would read as the root: none is kept.
            RwFrameDestroy(m_pBoneFrames[i]);
            m_pBoneFrames[i] = nullptr;
        }
    }
}

void CAnimChar::DestroyBoneFrames()
{
    for (int i = ANIMCHAR_BONE_FRAMES - 1; i >= 0; i--) {
        if (m_pBoneFrames[i] != nullptr) {
            RwFrameDestroy(m_pBoneFrames[i]);
            m_pBoneFrames[i] = nullptr;
        }
    }
}

RwMatrix *CAnimChar::GetBoneLTM(RwFrame *frame)
{
    if (frame == nullptr)
        return nullptr;
    RwFrame *bone = RwFrameGetParent(frame);
    return bone != nullptr ? RwFrameGetLTM(bone) : nullptr;
}

const RwMatrix *CAnimChar::PeekBoneLTM(RwFrame *frame, RwMatrix *scratch)
{
    if (frame == nullptr)
        return nullptr;
    // A hierarchy that writes world matrices straight into the bones relies
    // on the skeleton having been brought up to date before it: there the
    // whole skeleton is.
    for (const RpHAnimHierarchy *h : {m_pSkinHierarchy, m_pHeadSubHierarchy, m_pHeadHierarchy, m_pPose})
        if (h != nullptr && (h->flags & rpHANIMHIERARCHYUPDATELTMS))
            return GetBoneLTM(frame);
    RwFrame *bone = RwFrameGetParent(frame);
    return bone != nullptr ? m_BonePeek.Peek(bone, scratch) : nullptr;
}

// The players read their feet, grip and racket every frame, between the
// skeleton taking its pose and anything drawing it: a peek multiplies only
// the bones on the way, where a synchronisation would make every bone's world
// matrix only for the next pose to mark them stale again. Same bits either way.
bool CAnimChar::GetBoneFramePos(RwV3d *out, RwFrame *frame)
{
    RwMatrix scratch;
    return BoneFramePos(out, frame, &scratch);
}

bool CAnimChar::BoneFramePos(RwV3d *out, RwFrame *frame, RwMatrix *peek)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::GetBoneFramePos() Entered\n");
    const RwMatrix *ltm = PeekBoneLTM(frame, peek);
    if (ltm == nullptr || out == nullptr)
        return false;
    *out = ltm->pos;
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::GetBoneFramePos() Exiting\n");
    return true;
}

bool CAnimChar::GetHeadPos(RwV3d *out) { return GetBoneFramePos(out, m_pBoneFrames[ANIMCHAR_BONE_HEAD]); }

bool CAnimChar::GetGripPos(RwV3d *out) { return GetBoneFramePos(out, m_pBoneFrames[ANIMCHAR_BONE_GRIP]); }

// The unit vector from the grip toward the racket axis bone at end.
static RwV3d RacketAxisTo(const RwV3d &grip, const RwV3d &end)
{
    RwV3d d = {end.x - grip.x, end.y - grip.y, end.z - grip.z};
    // Bones on one point give no direction: the racket lies at the grip.
    RwV3d axis = {0.0f, 0.0f, 0.0f};
    if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
        RwV3dNormalize(&axis, &d);
    return axis;
}

// Grip and the unit vector from the grip toward the racket axis bone.
static bool RacketAxis(CAnimChar *c, RwV3d *grip, RwV3d *axis)
{
    RwV3d end;
    if (!c->GetBoneFramePos(grip, c->GetBoneFrame(ANIMCHAR_BONE_GRIP)) ||
        !c->GetBoneFramePos(&end, c->GetBoneFrame(ANIMCHAR_BONE_RACKET)))
        return false;
    *axis = RacketAxisTo(*grip, end);
    return true;
}

bool CAnimChar::GetRacketCentre(RwV3d *out)
{
    RwV3d grip, axis;
    if (out == nullptr || !RacketAxis(this, &grip, &axis))
        return false;
    *out = Along(grip, axis, kRacketCentre);
    return true;
}

bool CAnimChar::GetRacketTip(RwV3d *out)
{
    RwV3d grip, axis;
    if (out == nullptr || !RacketAxis(this, &grip, &axis))
        return false;
    *out = Along(grip, axis, kRacketTip);
    return true;
}

bool CAnimChar::GetRacketFacePoint(RwV3d *out, bool front)
{
    RwV3d centre;
    RwMatrix scratch;
    const RwMatrix *racket = PeekBoneLTM(m_pBoneFrames[ANIMCHAR_BONE_RACKET], &scratch);
    if (racket == nullptr || !GetRacketCentre(&centre))
        return false;
    *out = Along(centre, racket->at, front ? kRacketFace : -kRacketFace);
    return true;
}

// The racket trail reads all four points every frame: the grip and racket
// bones are read once for them, where the four calls read them nine times.
// The arithmetic is theirs, on the same bits.
bool CAnimChar::GetRacketPoints(RwV3d *tip, RwV3d *grip, RwV3d *front, RwV3d *back)
{
    if (tip == nullptr || grip == nullptr || front == nullptr || back == nullptr)
        return false;
    RwMatrix gripScratch, racketScratch;
    const RwMatrix *gripBone = PeekBoneLTM(m_pBoneFrames[ANIMCHAR_BONE_GRIP], &gripScratch);
    if (gripBone == nullptr)
        return false;
    const RwV3d g = gripBone->pos;
    *grip = g;
    const RwMatrix *racket = PeekBoneLTM(m_pBoneFrames[ANIMCHAR_BONE_RACKET], &racketScratch);
    if (racket == nullptr)
        return false;
    const RwV3d axis = RacketAxisTo(g, racket->pos);
    *tip = Along(g, axis, kRacketTip);
    const RwV3d centre = Along(g, axis, kRacketCentre);
    *front = Along(centre, racket->at, kRacketFace);
    *back = Along(centre, racket->at, -kRacketFace);
    return true;
}

float CAnimChar::GetBodyRotation()
{
    RwMatrix scratch;
    const RwMatrix *body = PeekBoneLTM(m_pBoneFrames[ANIMCHAR_BONE_BODY], &scratch);
    if (m_Ring.m_nChannels == 0 || body == nullptr)
        return m_Rotation;
    float heading = ATan2Deg(-body->at.z, body->at.x);
    return NormaliseAngle(&heading);
}

void CAnimChar::SetHeldClump(RpClump *model, int kind)
{
    if (kind != m_HeldKind && m_bCastsShadows && m_bTextureShadowReady) {
        // The shadow copy holds the old object; it is made again with the
        // character's atomics.
        DestroyTextureShadows();
        m_bTextureShadowReady = 0;
    }
    DestroyHeldClump();
    if (model != nullptr)
        m_pHeldClump = RpClumpClone(model);
    m_HeldKind = kind;
}

void CAnimChar::DestroyHeldClump()
{
    if (m_pHeldClump == nullptr)
        return;
    RwFrame *frame = RpClumpGetFrame(m_pHeldClump);
    if (frame != nullptr && RwFrameGetParent(frame) != nullptr)
        RwFrameRemoveChild(frame);
    RpClumpDestroy(m_pHeldClump);
    m_pHeldClump = nullptr;
}

void CAnimChar::SetRacketAngle(float angle, float time)
{
    m_TargetRacketAngle = angle;
    m_RacketAngleTime = time;
}

void CAnimChar::StepRacketAngle(float dt)
{
    if (dt == 0.0f || !(m_RacketAngleTime > 0.0f))
        return;
    // A step longer than the time left reaches the target, never past it.
    float part = dt < m_RacketAngleTime ? dt / m_RacketAngleTime : 1.0f;
    m_RacketAngle += (m_TargetRacketAngle - m_RacketAngle) * part;
    m_RacketAngleTime -= dt;
    if (m_RacketAngleTime <= 0.0f && m_TargetRacketAngle != 0.0f) {
        m_TargetRacketAngle = 0.0f;
        m_RacketAngleTime = kRacketRestTime;
    }
}

void CAnimChar::UpdateHeldClump()
{
    if (m_pHeldClump == nullptr)
        return;
    RwFrame *frame = RpClumpGetFrame(m_pHeldClump);
    if (frame == nullptr) {
        frame = RwFrameCreate();
        if (frame == nullptr)
            return;
        RpClumpSetFrame(m_pHeldClump, frame);
    }
    if (m_HeldKind == 0) {
        RwFrame *grip = m_pBoneFrames[ANIMCHAR_BONE_GRIP];
        if (grip == nullptr)
            return;
        const RwV3d xAxis = {1.0f, 0.0f, 0.0f};
        RwFrameRotate(frame, &xAxis, m_RacketAngle, rwCOMBINEREPLACE);
        RwFrameTranslate(frame, &kRacketInHand, rwCOMBINEPOSTCONCAT);
        if (RwFrameGetParent(frame) != grip) {
            if (RwFrameGetParent(frame) != nullptr)
                RwFrameRemoveChild(frame);
            RwFrameAddChild(grip, frame);
        }
        return;
    }
    RwV3d grip, a, b;
    if (!GetGripPos(&grip) || !GetBoneFramePos(&a, m_pBoneFrames[ANIMCHAR_BONE_BALLHAND]) ||
        !GetBoneFramePos(&b, m_pBoneFrames[ANIMCHAR_BONE_OTHERHAND]))
        return;
    RwV3d towards = {(a.x + b.x) * 0.5f - grip.x, (a.y + b.y) * 0.5f - grip.y, (a.z + b.z) * 0.5f - grip.z};
    const RwV3d up = {0.0f, 1.0f, 0.0f};
    RwV3d at = {0.0f, 0.0f, 1.0f}, right, upright, r, u;
    if (towards.x != 0.0f || towards.y != 0.0f || towards.z != 0.0f)
        RwV3dNormalize(&at, &towards);
    RwV3dCrossProduct(&r, &up, &at);
    RwV3dNormalize(&right, &r);
    RwV3dCrossProduct(&u, &at, &right);
    RwV3dNormalize(&upright, &u);
    if (RwFrameGetParent(frame) != nullptr)
        RwFrameRemoveChild(frame);
    RwMatrix *m = RwFrameGetMatrix(frame);
    m->right = right;
    m->up = upright;
    m->at = at;
    m->pos = grip;
    RwMatrixUpdate(m);
    RwFrameScale(frame, &m_Scale, rwCOMBINEPRECONCAT);
}

void CAnimChar::PlaceClumpAtGrip(RpClump *model)
{
    RwV3d grip;
    RwFrame *frame = model != nullptr ? RpClumpGetFrame(model) : nullptr;
    if (frame != nullptr && GetGripPos(&grip))
        RwFrameTranslate(frame, &grip, rwCOMBINEREPLACE);
}

void CAnimChar::GetScreenPos(RwV3d *out, float dx, float dy, float dz) const
{
    RwV3d point = {m_Position.x + dx, m_Position.y + dy, m_Position.z + dz};
    RwCamera *camera = GetAnimCharScreenCamera();
    RwMatrix *view = camera != nullptr ? RwCameraGetViewMatrix(camera) : nullptr;
    RwV3d v = point;
    if (view != nullptr)
        RwV3dTransformPoints(&v, &point, 1, view);
    *out = v;
    if (v.z > 0.0f) {
        out->x = v.x / v.z * 640.0f;
        out->y = v.y / v.z * 448.0f;
    }
}

bool CAnimChar::IsPartlyInView()
{
    RwCamera *camera = GetAnimCharScreenCamera();
    if (camera == nullptr)
        return false;
    for (int i = 0; i < m_nAtomics; i++) {
        const RwSphere *sphere = RpAtomicGetWorldBoundingSphere(m_ppAtomics[i]);
        if (sphere != nullptr && RwCameraFrustumTestSphere(camera, sphere) != rwSPHEREOUTSIDE)
            return true;
    }
    return false;
}

bool CAnimChar::IsFullyInView()
{
    RwCamera *camera = GetAnimCharScreenCamera();
    if (camera == nullptr)
        return false;
    for (int i = 0; i < m_nAtomics; i++) {
        const RwSphere *sphere = RpAtomicGetWorldBoundingSphere(m_ppAtomics[i]);
        if (sphere == nullptr || RwCameraFrustumTestSphere(camera, sphere) != rwSPHEREINSIDE)
            return false;
    }
    return true;
}

void CAnimChar::SetColour(RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a)
{
    const RwRGBA colour = {r, g, b, a};
    for (int i = 0; i < m_nAtomics; i++)
        CClumps::SetAtomicColour(m_ppAtomics[i], &colour);
}
