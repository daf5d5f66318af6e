// A character's set of texture shadows and its shade test.
#include "CharShadows.h"

#include "CharFile.h"
#include "Court.h"
#include "rpskin.h"
#include "rtintsec.h"
#include "trace.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Bone IDs, not indices: RpHAnimIDGetIndex turns them into positions in the copy's hierarchy.
constexpr RwInt32 kGripBone = 1058;
constexpr RwInt32 kBallHandBone = 1005;
// Where a racket sits in the hand.
constexpr RwV3d kRacketInHand = {0.0f, 0.02f, 0.01f};

// A zero vector has no direction to normalize and gives (0, 0, 1), so SettlePose still gets a
// usable axis when two points coincide.
RwV3d Unit(const RwV3d &v)
{
    RwV3d out = {0.0f, 0.0f, 1.0f};
    if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f)
        RwV3dNormalize(&out, &v);
    return out;
}

} // namespace

int ShadowRasterSize(int lights) { return lights == 1 ? 128 : 64; }

bool CCharShadows::SetCopy(RpAtomic *copy, RpHAnimHierarchy *hierarchy)
{
    Trace(10, TRACE_ANIMCHAR, "Entering CAnimChar::InitTextureShadow()\n");
    if (m_pWorld)
        return true;
    if (!copy) {
        // No shadow world, no shadows: nothing is aimed with a missing copy.
        Trace(0, TRACE_ANIMCHAR, "NO SHADOW ATOMIC FOUND!!!!!\n");
        // The hierarchy was handed over with the call, so it is released here even though no set
        // is made.
        if (hierarchy)
            RpHAnimHierarchyDestroy(hierarchy);
        return false;
    }
    RwBBox box = {{4.0f, 4.0f, 4.0f}, {0.0f, 0.0f, 0.0f}};
    m_pWorld = RpWorldCreate(&box);
    // Stored before the world is checked, so that Destroy can release both when the world could
    // not be made.
    m_pCopy = copy;
    m_pHierarchy = hierarchy;
    m_PoseInput.Forget();
    if (!m_pWorld) {
        Destroy();
        return false;
    }
    RpWorldAddAtomic(m_pWorld, copy);
    Trace(10, TRACE_ANIMCHAR, "Exiting CAnimChar::InitTextureShadow()\n");
    return true;
}

// Collects the parts and leaves ownership to SetCopy. The failure paths call SetCopy with nulls,
// which logs the missing copy and returns false.
bool CCharShadows::BuildCopy(CCharFile *file, int character, RpAtomic *firstAtomic)
{
    if (m_pWorld)
        return true;
    const int shadowChar = file ? file->FindCharacter("shadow") : -1;
    m_iShadowChar = shadowChar >= 0 ? shadowChar : character;
    CCharacterData *record = file ? file->GetCharacter(m_iShadowChar) : nullptr;
    RpAtomic *source = firstAtomic;
    // A "shadow" character without atomics leaves the source null on purpose: there is no fall
    // back to firstAtomic, whose bones belong to another record.
    if (shadowChar >= 0)
        source = record && record->m_ppAtomics && record->m_nAtomics > 0 ? record->m_ppAtomics[0] : nullptr;
    RpAtomic *copy = source && record ? RpAtomicClone(source) : nullptr;
    if (!copy)
        return SetCopy(nullptr, nullptr);
    RwFrame *frame = record->CloneFrameHierarchy();
    if (!frame) {
        RpAtomicDestroy(copy);
        return SetCopy(nullptr, nullptr);
    }
    // The middle of the 4 by 4 floor of the shadow world, at height 0.
    const RwV3d stand = {2.0f, 0.0f, 2.0f};
    RwFrameTranslate(frame, &stand, rwCOMBINEREPLACE);
    RpAtomicSetFrame(copy, frame);
    RpHAnimHierarchy *hierarchy = record->CreateHierarchy(frame, true);
    // Skin data exists only while the skin plug-in is attached.
    const bool skinned = RpAtomicGetPluginOffset(rwID_SKINPLUGIN) >= 0;
    if (hierarchy && skinned && RpSkinGeometryGetSkin(RpAtomicGetGeometry(copy)))
        RpSkinAtomicSetHAnimHierarchy(copy, hierarchy);
    return SetCopy(copy, hierarchy);
}

// Hangs a carrier frame on the grip bone and, for kind 1, a second frame on the ball hand, then
// places the clone once. One held object at a time: a second call returns false until Destroy has
// run.
bool CCharShadows::AttachHeld(RpClump *model, int kind, float racketAngle)
{
    if (!m_pWorld || !m_pHierarchy || !model || m_pHeldClone)
        return false;
    const RwInt32 grip = RpHAnimIDGetIndex(m_pHierarchy, kGripBone);
    const RwInt32 hand = RpHAnimIDGetIndex(m_pHierarchy, kBallHandBone);
    if (grip < 0 || grip >= m_pHierarchy->numNodes)
        return false;
    RpClump *clone = RpClumpClone(model);
    RwFrame *carrier = RwFrameCreate();
    // Either of the two may have failed, so the one that was made is released.
    if (!clone || !carrier) {
        if (clone)
            RpClumpDestroy(clone);
        if (carrier)
            RwFrameDestroy(carrier);
        return false;
    }
    RwFrame *handFrame = nullptr;
    if (kind == 1 && hand >= 0 && hand < m_pHierarchy->numNodes) {
        // Ties the bone's node to its frame, so that pFrame can be read and a child frame hung on
        // it.
        RpHAnimHierarchyAttachFrameIndex(m_pHierarchy, hand);
        if (RwFrame *handNode = m_pHierarchy->pNodeInfo[hand].pFrame) {
            handFrame = RwFrameCreate();
            if (handFrame)
                RwFrameAddChild(handNode, handFrame);
        }
    }
    RpHAnimHierarchyAttachFrameIndex(m_pHierarchy, grip);
    if (RwFrame *gripNode = m_pHierarchy->pNodeInfo[grip].pFrame)
        RwFrameAddChild(gripNode, carrier);
    RwFrame *frame = RpClumpGetFrame(clone);
    if (!frame && (frame = RwFrameCreate()) != nullptr)
        RpClumpSetFrame(clone, frame);
    // Set before TakePose, which picks the racket or trophy placement by it.
    m_HeldKind = kind;
    SetHeldClone(clone, carrier, handFrame);
    // No pose yet: this places the clone on the copy's present pose at scale 1.
    TakePose(nullptr, racketAngle, RwV3d{1.0f, 1.0f, 1.0f});
    return true;
}

void CCharShadows::TakePose(RpHAnimHierarchy *pose, float racketAngle, const RwV3d &scale)
{
    CopyPose(pose, racketAngle, scale);
    SettlePose();
}

// Repeated calls before SettlePose overwrite each other, and the last angle and scale win. Without
// a usable pose those two are still taken, so the held clone can be placed anew.
void CCharShadows::CopyPose(RpHAnimHierarchy *pose, float racketAngle, const RwV3d &scale)
{
    m_bPosePending = true;
    m_PendingRacketAngle = racketAngle;
    m_PendingScale = scale;
    if (pose && m_pHierarchy && pose != m_pHierarchy && pose->currentAnim && m_pHierarchy->currentAnim) {
        if (pose->numNodes == m_pHierarchy->numNodes) {
            RpHAnimHierarchyCopy(m_pHierarchy, pose);
        } else {
            RtAnimInterpolator *to = m_pHierarchy->currentAnim, *from = pose->currentAnim;
            // The smaller frame size, so that neither interpolator's frame is overrun when the two
            // differ.
            const size_t size = (size_t)std::min(to->currentInterpKeyFrameSize, from->currentInterpKeyFrameSize);
            for (RwInt32 i = 0; i < m_pHierarchy->numNodes; i++) {
                // Bones are matched by ID, since the same bone can sit at different indices: if it
                // is 12 here and 20 in the pose, frame 20 goes to frame 12. A bone the pose lacks
                // keeps its earlier key frame.
                const RwInt32 j = RpHAnimIDGetIndex(pose, m_pHierarchy->pNodeInfo[i].nodeID);
                if (j >= 0 && j < pose->numNodes)
                    std::memcpy(rtANIMGETINTERPFRAME(to, i), rtANIMGETINTERPFRAME(from, j), size);
            }
        }
        m_bPoseCopied = true;
    }
}

// The bone matrices come first, because the trophy is placed from the world positions of frames
// hanging on those bones. A second call with nothing pending returns at once.
void CCharShadows::SettlePose()
{
    if (!m_bPosePending)
        return;
    m_bPosePending = false;
    // Matrices made after each copy would have been overwritten by the
    // next one's: those of the last copy's key frames are all that stays.
    if (m_bPoseCopied && m_pHierarchy)
        m_PoseInput.UpdateMatrices(m_pHierarchy);
    m_bPoseCopied = false;
    const float racketAngle = m_PendingRacketAngle;
    const RwV3d scale = m_PendingScale;
    RwFrame *frame = m_pHeldClone ? RpClumpGetFrame(m_pHeldClone) : nullptr;
    if (!frame || !m_pCarrierFrame)
        return;
    if (m_HeldKind == 0) {
        const RwV3d xAxis = {1.0f, 0.0f, 0.0f};
        // Replacing drops the last placement, so angles do not add up from call to call. The
        // offset is applied after the turn and therefore stays along the carrier's axes.
        RwFrameRotate(frame, &xAxis, racketAngle, rwCOMBINEREPLACE);
        RwFrameTranslate(frame, &kRacketInHand, rwCOMBINEPOSTCONCAT);
        if (RwFrameGetParent(frame) != m_pCarrierFrame) {
            if (RwFrameGetParent(frame))
                RwFrameRemoveChild(frame);
            RwFrameAddChild(m_pCarrierFrame, frame);
        }
    } else if (m_pHandFrame) {
        // In world space: from the grip towards the hand.
        if (RwFrameGetParent(frame))
            RwFrameRemoveChild(frame);
        const RwV3d grip = RwFrameGetLTM(m_pCarrierFrame)->pos, hand = RwFrameGetLTM(m_pHandFrame)->pos;
        // Builds a frame whose at axis runs from grip to hand. Grip (0, 1, 0) and hand (0, 1, 0.3)
        // give at (0, 0, 1), right (1, 0, 0) and up (0, 1, 0).
        const RwV3d at = Unit({hand.x - grip.x, hand.y - grip.y, hand.z - grip.z});
        const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
        RwV3d right, up;
        RwV3dCrossProduct(&right, &yAxis, &at);
        // With the hand straight above the grip the cross product is zero; Unit then gives right
        // (0, 0, 1), and up becomes (1, 0, 0), still at right angles.
        right = Unit(right);
        RwV3dCrossProduct(&up, &at, &right);
        up = Unit(up);
        RwMatrix *m = RwFrameGetMatrix(frame);
        m->right = right, m->up = up, m->at = at, m->pos = grip;
        // Needed after writing the axes directly, so that the matrix's internal flags match its
        // contents.
        RwMatrixUpdate(m);
        // Scales along the trophy's own axes, before the turn and the move, so the grip position
        // is unaffected.
        RwFrameScale(frame, &scale, rwCOMBINEPRECONCAT);
    }
    RwFrameUpdateObjects(frame);
}

void CCharShadows::SetHeldClone(RpClump *clone, RwFrame *carrier, RwFrame *hand)
{
    m_pHeldClone = clone;
    m_pCarrierFrame = carrier;
    m_pHandFrame = hand;
    if (clone && m_pWorld)
        RpWorldAddClump(m_pWorld, clone);
}

bool CCharShadows::AddShadow(RpLight *light, int size)
{
    if (!m_pCopy || !m_pWorld || m_nShadows >= CHAR_MAX_SHADOWS)
        return false;
    CShadow *shadow = new (std::nothrow) CShadow;
    if (!shadow)
        return false;
    if (!shadow->Create(m_pWorld, m_pCopy, light, size)) {
        delete shadow;
        return false;
    }
    // Counted after Create succeeded, so the first m_nShadows entries are usable without a null
    // check.
    m_pShadows[m_nShadows++] = shadow;
    return true;
}

// The size follows the full light count: five lights give 64-pixel rasters and four attempts, and
// if one of those fails the result is 3.
int CCharShadows::CreateForCourt(CCourt &court)
{
    const int lights = court.GetNumLights();
    const int size = ShadowRasterSize(lights);
    int made = 0;
    // Lights past the fourth cast nothing; a light that casts no shadow
    // still counts for the raster size.
    for (int i = 0; i < lights && i < CHAR_MAX_SHADOWS; i++)
        made += AddShadow(court.GetLight(i, nullptr), size) ? 1 : 0;
    MarkDirty();
    return made;
}

// Takes the set apart from the outside in: shadows, hierarchy, added frames, copy, held clone and,
// once it is empty, the world. Pointers are cleared on the way, so it can run on a half-made set
// or twice, as when the destructor follows an explicit call.
void CCharShadows::Destroy()
{
    for (CShadow *&shadow : m_pShadows) {
        delete shadow;
        shadow = nullptr;
    }
    m_nShadows = 0;
    if (m_pHierarchy) {
        m_pHierarchy->parentFrame = nullptr;
        RpHAnimHierarchyDestroy(m_pHierarchy);
        m_pHierarchy = nullptr;
        m_PoseInput.Forget();
    }
    // The held clone's frame hangs on the carrier: taken off first.
    if (RwFrame *held = m_pHeldClone ? RpClumpGetFrame(m_pHeldClone) : nullptr)
        if (RwFrameGetParent(held))
            RwFrameRemoveChild(held);
    // The carrier and hand frames must leave the bones before the copy's frame hierarchy is
    // destroyed below, or they would be destroyed with it and then once more here.
    if (m_pCarrierFrame) {
        if (RwFrameGetParent(m_pCarrierFrame))
            RwFrameRemoveChild(m_pCarrierFrame);
        RwFrameDestroy(m_pCarrierFrame);
        m_pCarrierFrame = nullptr;
    }
    if (m_pHandFrame) {
        if (RwFrameGetParent(m_pHandFrame))
            RwFrameRemoveChild(m_pHandFrame);
        RwFrameDestroy(m_pHandFrame);
        m_pHandFrame = nullptr;
    }
    if (m_pCopy) {
        if (RpAtomicGetWorld(m_pCopy))
            RpWorldRemoveAtomic(RpAtomicGetWorld(m_pCopy), m_pCopy);
        RwFrame *frame = RpAtomicGetFrame(m_pCopy);
        // The atomic lets go of its frame first; destroying an atomic does not destroy its frames,
        // so the whole tree is released separately from its root.
        RpAtomicSetFrame(m_pCopy, nullptr);
        if (frame)
            RwFrameDestroyHierarchy(RwFrameGetRoot(frame));
        RpAtomicDestroy(m_pCopy);
        m_pCopy = nullptr;
    }
    if (m_pHeldClone) {
        if (RpClumpGetWorld(m_pHeldClone))
            RpWorldRemoveClump(RpClumpGetWorld(m_pHeldClone), m_pHeldClone);
        RpClumpDestroy(m_pHeldClone);
        m_pHeldClone = nullptr;
    }
    m_HeldKind = 0;
    m_iShadowChar = -1;
    m_bPosePending = m_bPoseCopied = false;
    if (m_pWorld) {
        RpWorldDestroy(m_pWorld);
        m_pWorld = nullptr;
    }
    m_bDirty = true;
}

bool CCharShadows::UpdateShadows(RwFrame *root, const RwV3d *position)
{
    if (!m_bDirty)
        return false;
    m_bDirty = false;
    // A pose still waiting is worked out here, just before it is drawn; while the set is not dirty
    // it simply keeps waiting.
    SettlePose();
    bool rendered = false;
    // Update stands on the left of the || so that it runs for each shadow, even after an earlier
    // one has rendered.
    for (int i = 0; i < m_nShadows; i++)
        rendered = m_pShadows[i]->Update(root, position) || rendered;
    return rendered;
}

void CCharShadows::RenderShadows(const RwV3d *position)
{
    if (!m_pCopy)
        return;
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::RenderShadow() Entered\n");
    for (int i = 0; i < m_nShadows; i++)
        m_pShadows[i]->Render(position, m_nShadows > 1);
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::RenderShadow() Exiting\n");
}

// Casts one line against the volume's triangles and keeps the earlier answer to detect a change. A
// null volume leaves the whole shade state as it was.
void CCharShadows::UpdateShadeState(RpClump *shadeVolume, const RwV3d &position)
{
    if (!shadeVolume)
        return;
    // The line is a start and a delta, not an end point: at height 0 it runs from 2 down to -4.
    struct Probe {
        RwV3d start, delta;
        bool hit;
    } probe = {{position.x, position.y + 2.0f, position.z}, {0.0f, -6.0f, 0.0f}, false};
    RpClumpForAllAtomics(
        shadeVolume,
        [](RpAtomic *atomic, void *data) {
            Probe &p = *static_cast<Probe *>(data);
            const RpGeometry *geometry = RpAtomicGetGeometry(atomic);
            const RpMorphTarget *target = geometry ? RpGeometryGetMorphTarget(geometry, 0) : nullptr;
            // Vertices are used as stored, without the atomic's frame, so the position must be
            // given in the same space.
            const RwV3d *v = target ? RpMorphTargetGetVertices(target) : nullptr;
            const RpTriangle *triangles = geometry ? RpGeometryGetTriangles(geometry) : nullptr;
            if (!v || !triangles)
                return atomic;
            const int vertices = RpGeometryGetNumVertices(geometry);
            for (int t = 0; t < RpGeometryGetNumTriangles(geometry) && !p.hit; t++) {
                const RwUInt16 *i = triangles[t].vertIndex;
                // Triangles with an index past the vertex array are skipped, not read.
                if (i[0] >= vertices || i[1] >= vertices || i[2] >= vertices)
                    continue;
                RwReal distance = 0.0f;
                if (RtIntersectionLineTriangle(&p.start, &p.delta, &v[i[0]], &v[i[1]], &v[i[2]], &distance))
                    p.hit = true;
            }
            // A null return would end the walk over the atomics. After a hit the walk goes on, but
            // the loop condition skips the remaining tests.
            return atomic;
        },
        &probe);
    m_bWasInShade = m_bInShade;
    m_bInShade = probe.hit;
    // Written on a transition alone: results of shade, shade, light leave -1, -1, 1 when the
    // character started out of shade.
    if (m_bInShade != m_bWasInShade)
        m_ShadeChange = m_bInShade ? -1 : 1;
}
