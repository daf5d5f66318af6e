// The particle emitter; see ParticleEmitter.h.
#include "ParticleEmitter.h"

#include "ParticleEngine.h"

#include <cstdint>

namespace {

// Builds a particle emitter through the installed function table and drives it in bursts. Create
// makes the two classes and the atomic, finds the property blocks inside the emitter and fills
// them from the parameters. Emit raises the emission count for a single update of no length, and
// Update sets it back to 0 after each step. The table has to be installed before Create and stay
// installed until Destroy, which needs it to free the classes.
constexpr RwInt32 kEmitterProperties = 0x33;   // standard, colour, size, tank
constexpr RwInt32 kParticleProperties = 0x65;
constexpr RwInt32 kParticlesPerBatch = 140;

// Not owned; the table must outlive its use here.
const ParticleEngine *s_pEngine = nullptr;

template <typename T> T *Property(RpPrtStdEmitter *emitter, RpPrtStdPropTab *table, RwInt32 code)
{
    // A property block lies inside the emitter's own memory, at a byte offset that depends on the
    // properties its class was made with, hence the byte pointer arithmetic. A negative offset
    // means the class lacks the property. The table is not checked here, so callers must do that
    // first.
    RwInt32 offset = s_pEngine->propTabGetPropOffset(table, code);
    return offset < 0 ? nullptr : reinterpret_cast<T *>(reinterpret_cast<RwUInt8 *>(emitter) + offset);
}

// Clamps before narrowing: 300 becomes 255, where a bare cast would wrap it to 44.
RwUInt8 ColourByte(int value) { return static_cast<RwUInt8>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

} // namespace

const ParticleEngine *GetParticleEngine() { return s_pEngine; }
void SetParticleEngine(const ParticleEngine *engine) { s_pEngine = engine; }

ParticleEmitterParams ClayDustParams(RwTexture *texture)
{
    // The values are positional and must follow the field order of ParticleEmitterParams. Each
    // burst is 8 particles with a bias of 2, at most 50 alive. They grow from size 0 to about 1.35
    // by 0.5 while alpha falls from 18 to 0, over a life of about half a second.
    return ParticleEmitterParams{50, 8, 2, 1, {0.25f, 0.0f, 0.25f}, 0.0f, 0.0f, {0.0f, 0.15f, 0.0f},
                                 {0.0f, 0.0f}, {0.05f, 0.01f}, {1.35f, 0.5f}, {0.6f, 0.35f}, 0.5f, 0.2f,
                                 0.05f, 0.05f, {0.1f, 0.25f, 0.1f}, {0.1f, 0.1f, 0.1f}, {240, 180, 120, 18},
                                 {232, 156, 140, 0}, texture, 0.0f, 0.0f, 1.0f, 1.0f};
}

bool CParticleEmitter::Create(const ParticleEmitterParams &p)
{
    // Lets Create be called again on a live emitter. After a failure the pieces already made stay
    // in the members, so Exists() may be true; go by the return value.
    Destroy();
    if (!s_pEngine)
        return false;
    m_pEClass = s_pEngine->eClassStdCreate(kEmitterProperties);
    m_pPClass = s_pEngine->pClassStdCreate(kParticleProperties);
    if (!m_pEClass || !m_pPClass)
        return false;
    m_pAtomic = s_pEngine->atomicCreate(m_pEClass, nullptr);
    if (!m_pAtomic)
        return false;
    m_pEmitter = s_pEngine->atomicGetEmitter(m_pAtomic);
    if (!m_pEmitter)
        return false;
    s_pEngine->emitterSetPClass(m_pEmitter, m_pPClass, kParticlesPerBatch);
    RpPrtStdPropTab *table = m_pEClass->propTab;
    m_pStdProp = Property<RpPrtStdEmitterStd>(m_pEmitter, table, rpPRTSTDPROPERTYCODEEMITTERSTANDARD);
    m_pColourProp = Property<RpPrtStdEmitterPrtColor>(m_pEmitter, table, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR);
    m_pSizeProp = Property<RpPrtStdEmitterPrtSize>(m_pEmitter, table, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE);
    m_pTankProp = Property<RpPrtStdEmitterPTank>(m_pEmitter, table, rpPRTSTDPROPERTYCODEEMITTERPTANK);
    if (!m_pStdProp || !m_pColourProp || !m_pSizeProp || !m_pTankProp)
        return false;

    RpPrtStdEmitterStd *s = m_pStdProp;
    s->maxPrt = p.maxParticles;
    s->emtCount = p.perEmission;
    // Kept apart because Update overwrites emtCount with 0; Emit restores the burst size from
    // here.
    m_EmitCount = p.perEmission;
    s->emtCountBias = p.perEmissionBias;
    s->emtSize = p.size;
    s->emtGap = p.gap;
    s->emtGapBias = p.gapBias;
    s->force = p.force;
    s->prtSize = {p.startSize[0], p.startSize[0]};
    s->prtLife = p.life;
    s->prtLifeBias = p.lifeBias;
    s->prtSpeed = p.speed;
    s->prtSpeedBias = p.speedBias;
    s->prtDir = p.direction;
    s->prtDirBias = p.directionBias;
    s->prtColor = {ColourByte(p.startColour[0]), ColourByte(p.startColour[1]), ColourByte(p.startColour[2]),
                   ColourByte(p.startColour[3])};
    s->texture = p.texture;
    s->prtUV[0] = {p.u0, p.v0};
    s->prtUV[1] = {p.u1, p.v1};

    RpPrtStdEmitterPrtSize *size = m_pSizeProp;
    size->prtStartSize = {p.startSize[0], p.startSize[1]};
    size->prtStartSizeBias = {p.startSizeBias[0], p.startSizeBias[1]};
    size->prtEndSize = {p.endSize[0], p.endSize[1]};
    size->prtEndSizeBias = {p.endSizeBias[0], p.endSizeBias[1]};

    RpPrtStdEmitterPrtColor *colour = m_pColourProp;
    // These floats stay on the 0-255 scale and are not clamped, unlike the byte colour above.
    colour->prtStartCol = {static_cast<float>(p.startColour[0]), static_cast<float>(p.startColour[1]),
                           static_cast<float>(p.startColour[2]), static_cast<float>(p.startColour[3])};
    colour->prtEndCol = {static_cast<float>(p.endColour[0]), static_cast<float>(p.endColour[1]),
                         static_cast<float>(p.endColour[2]), static_cast<float>(p.endColour[3])};

    // The atomic needs a frame to have a position: MoveTo does nothing without one. Destroy frees
    // it.
    RwFrame *frame = RwFrameCreate();
    if (!frame)
        return false;
    RwMatrixSetIdentity(RwFrameGetMatrix(frame));
    RpAtomicSetFrame(m_pAtomic, frame);
    return true;
}

void CParticleEmitter::Emit(float x, float y, float z)
{
    if (!m_pEmitter || !m_pStdProp)
        return;
    // The order matters: the count and the point must both be set before the update that emits.
    // For clay dust emtCount goes to 8, the zero-length update makes the burst, and Update leaves
    // the count at 0.
    m_pStdProp->emtCount = m_EmitCount;
    MoveTo(x, y, z);
    Update(0.0f);
}

void CParticleEmitter::Update(float dt)
{
    if (!m_pAtomic || !s_pEngine)
        return;
    // The engine takes the time step as an untyped pointer, so it gets the address of dt.
    s_pEngine->atomicUpdate(m_pAtomic, &dt);
    // Must follow the update; cleared earlier, it would cancel the burst Emit has just asked for.
    if (m_pStdProp)
        m_pStdProp->emtCount = 0;
}

void CParticleEmitter::MoveTo(float x, float y, float z)
{
    RwFrame *frame = m_pAtomic ? RpAtomicGetFrame(m_pAtomic) : nullptr;
    if (!frame)
        return;
    RwV3d position = {x, y, z};
    // Replaces the frame's matrix, so the point is absolute and repeated moves do not add up.
    RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
    RwFrameUpdateObjects(frame);
}

void CParticleEmitter::SetBlendModes(int src, int dst)
{
    // Does nothing while the emitter has no particle tank yet, so an early call is not remembered.
    if (!m_pTankProp || !m_pTankProp->pTank || !s_pEngine)
        return;
    s_pEngine->tankSetVertexAlpha(m_pTankProp->pTank, TRUE);
    s_pEngine->tankSetBlendModes(m_pTankProp->pTank, static_cast<RwBlendFunction>(src),
                               static_cast<RwBlendFunction>(dst));
}

void CParticleEmitter::Render()
{
    if (!m_pAtomic)
        return;
    // Only these three states are saved and restored to the caller's values.
    RwInt32 cull = 0, src = 0, dst = 0;
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(static_cast<intptr_t>(rwCULLMODECULLNONE)));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(static_cast<intptr_t>(rwBLENDSRCALPHA)));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(static_cast<intptr_t>(rwBLENDINVSRCALPHA)));
    // The tank carries blend modes of its own, so they are set along with the render states. This
    // happens on every draw and replaces whatever an outside SetBlendModes call chose.
    SetBlendModes(rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(static_cast<intptr_t>(TRUE)));
    // Depth writes are off so that overlapping transparent particles do not cut each other out,
    // while the depth test still hides them behind solid objects.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void *>(static_cast<intptr_t>(FALSE)));
    RpAtomicRender(m_pAtomic);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void *>(static_cast<intptr_t>(cull)));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(static_cast<intptr_t>(src)));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(static_cast<intptr_t>(dst)));
    // Depth test and depth write are not saved but simply switched on, so a caller that had either
    // off must set it again.
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void *>(static_cast<intptr_t>(TRUE)));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void *>(static_cast<intptr_t>(TRUE)));
}

void CParticleEmitter::Destroy()
{
    if (m_pAtomic) {
        // The frame is detached before it is destroyed, so the atomic never points at a freed
        // frame. The atomic goes before the classes it was made from.
        RwFrame *frame = RpAtomicGetFrame(m_pAtomic);
        RpAtomicSetFrame(m_pAtomic, nullptr);
        if (frame)
            RwFrameDestroy(frame);
        RpAtomicDestroy(m_pAtomic);
    }
    if (m_pEClass && s_pEngine)
        s_pEngine->eClassDestroy(m_pEClass);
    if (m_pPClass && s_pEngine)
        s_pEngine->pClassDestroy(m_pPClass);
    // With every pointer cleared, a second Destroy, or the destructor after it, finds nothing to
    // free, and Emit, Update and Render return early.
    m_pEClass = nullptr;
    m_pPClass = nullptr;
    m_pAtomic = nullptr;
    m_pEmitter = nullptr;
    m_pStdProp = nullptr;
    m_pColourProp = nullptr;
    m_pSizeProp = nullptr;
    m_pTankProp = nullptr;
    m_EmitCount = 0;
}
