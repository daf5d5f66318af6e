// A character's set of texture shadows and its shade test.
#include "CharShadows.h"

#include "Court.h"
#include "rtintsec.h"
#include "trace.h"

#include <new>

int ShadowRasterSize(int lights) { return lights == 1 ? 128 : 64; }

bool CCharShadows::SetCopy(RpAtomic *copy, RpHAnimHierarchy *hierarchy)
{
    Trace(10, TRACE_ANIMCHAR, "Entering CAnimChar::InitTextureShadow()\n");
    if (m_pWorld)
        return true;
    if (!copy) {
        // No shadow world, no shadows: nothing is aimed with a missing copy.
        Trace(0, TRACE_ANIMCHAR, "NO SHADOW ATOMIC FOUND!!!!!\n");
        if (hierarchy)
            RpHAnimHierarchyDestroy(hierarchy);
        return false;
    }
    RwBBox box = {{4.0f, 4.0f, 4.0f}, {0.0f, 0.0f, 0.0f}};
    m_pWorld = RpWorldCreate(&box);
    m_pCopy = copy;
    m_pHierarchy = hierarchy;
    if (!m_pWorld) {
        Destroy();
        return false;
    }
    RpWorldAddAtomic(m_pWorld, copy);
    Trace(10, TRACE_ANIMCHAR, "Exiting CAnimChar::InitTextureShadow()\n");
    return true;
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
    m_pShadows[m_nShadows++] = shadow;
    return true;
}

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
    }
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
    bool rendered = false;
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

void CCharShadows::UpdateShadeState(RpClump *shadeVolume, const RwV3d &position)
{
    if (!shadeVolume)
        return;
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
            const RwV3d *v = target ? RpMorphTargetGetVertices(target) : nullptr;
            const RpTriangle *triangles = geometry ? RpGeometryGetTriangles(geometry) : nullptr;
            if (!v || !triangles)
                return atomic;
            const int vertices = RpGeometryGetNumVertices(geometry);
            for (int t = 0; t < RpGeometryGetNumTriangles(geometry) && !p.hit; t++) {
                const RwUInt16 *i = triangles[t].vertIndex;
                if (i[0] >= vertices || i[1] >= vertices || i[2] >= vertices)
                    continue;
                RwReal distance = 0.0f;
                if (RtIntersectionLineTriangle(&p.start, &p.delta, &v[i[0]], &v[i[1]], &v[i[2]], &distance))
                    p.hit = true;
            }
            return atomic;
        },
        &probe);
    m_bWasInShade = m_bInShade;
    m_bInShade = probe.hit;
    if (m_bInShade != m_bWasInShade)
        m_ShadeChange = m_bInShade ? -1 : 1;
}
