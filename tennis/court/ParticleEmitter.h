// CParticleEmitter: one emitter of the engine's standard particles in an
// atomic of its own, so game code fills every setting in one call, fires a
// burst at a point, advances it and draws it. The arena's clay dust is one.
// Between bursts the emitter's particles-per-emission stays 0, so only Emit
// makes particles; what is alive goes on ageing up to the emitter's maximum.
#pragma once

#include "rpprtstd.h"

// Create's settings, in the order they are given.
struct ParticleEmitterParams {
    int maxParticles;
    int perEmission;       // also the burst size of every Emit
    int perEmissionBias;
    unsigned char flag;    // kept with the emitter; changes nothing
    RwV3d size;            // start positions spread by -1..1 times these
    float gap, gapBias;    // seconds between emissions
    RwV3d force;           // added to every velocity per second
    float startSize[2], startSizeBias[2];
    float endSize[2], endSizeBias[2];
    float life, lifeBias;  // seconds
    float speed, speedBias;
    RwV3d direction, directionBias;
    int startColour[4];    // r, g, b, a 0-255
    int endColour[4];
    RwTexture *texture;    // not owned
    float u0, v0, u1, v1;  // texture rectangle
};

class CParticleEmitter {
public:
    CParticleEmitter() = default;
    ~CParticleEmitter() { Destroy(); }
    CParticleEmitter(const CParticleEmitter &) = delete;
    CParticleEmitter &operator=(const CParticleEmitter &) = delete;

    // Builds the emitter and fills its properties; false when a piece of the
    // plug-in is not made (what was made stays for Destroy).
    bool Create(const ParticleEmitterParams &params);
    // One burst of the creation's size at the point.
    void Emit(float x, float y, float z);
    // Advances every particle by dt; nothing is emitted afterwards until Emit.
    void Update(float dt);
    void MoveTo(float x, float y, float z);
    // Blended, depth-tested without depth writes; render states put back.
    void Render();
    void SetBlendModes(int src, int dst);
    // Safe to repeat.
    void Destroy();

    bool Exists() const { return m_pAtomic != nullptr; }
    RpAtomic *GetAtomic() const { return m_pAtomic; }
    RpPrtStdEmitter *GetEmitter() const { return m_pEmitter; }
    RpPrtStdEmitterStd *GetStdProp() const { return m_pStdProp; }
    RpPrtStdEmitterPrtColor *GetColourProp() const { return m_pColourProp; }
    RpPrtStdEmitterPrtSize *GetSizeProp() const { return m_pSizeProp; }
    RpPrtStdEmitterPTank *GetTankProp() const { return m_pTankProp; }
    int GetEmitCount() const { return m_EmitCount; }
    // Particles alive in the emitter.
    int GetParticleCount() const { return m_pEmitter ? m_pEmitter->prtCount : 0; }

private:
    RpPrtStdEClass *m_pEClass = nullptr;
    RpPrtStdPClass *m_pPClass = nullptr;
    RpAtomic *m_pAtomic = nullptr;
    RpPrtStdEmitter *m_pEmitter = nullptr;
    RpPrtStdEmitterStd *m_pStdProp = nullptr;
    RpPrtStdEmitterPrtColor *m_pColourProp = nullptr;
    RpPrtStdEmitterPrtSize *m_pSizeProp = nullptr;
    RpPrtStdEmitterPTank *m_pTankProp = nullptr;
    int32_t m_EmitCount = 0;
};

// The arena's clay dust, with the overlay texture it is drawn with.
ParticleEmitterParams ClayDustParams(RwTexture *texture);
