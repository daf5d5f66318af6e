// The engine's particle plug-ins as the court's emitter reaches them: a table
// of the few functions it calls. The plug-ins draw through the Direct3D 8
// driver, so the court library does not link them; the program (and the
// tests that want particles) install the real table from tennis_courtfx
// (UseStandardParticles). Without a table no emitter can be made.
#pragma once

#include "rpprtstd.h"

struct ParticleEngine {
    RpPrtStdEClass *(*eClassStdCreate)(RwInt32 dataFlag);
    RpPrtStdPClass *(*pClassStdCreate)(RwInt32 dataFlag);
    RwBool (*eClassDestroy)(RpPrtStdEClass *eClass);
    RwBool (*pClassDestroy)(RpPrtStdPClass *pClass);
    RpAtomic *(*atomicCreate)(RpPrtStdEClass *eClass, void *data);
    RpPrtStdEmitter *(*atomicGetEmitter)(RpAtomic *atomic);
    RpPrtStdEmitter *(*emitterSetPClass)(RpPrtStdEmitter *emt, RpPrtStdPClass *pClass, RwInt32 prtPerBatch);
    RwInt32 (*propTabGetPropOffset)(RpPrtStdPropTab *propTab, RwInt32 propID);
    RpAtomic *(*atomicUpdate)(RpAtomic *atomic, void *data);
    void (*tankSetVertexAlpha)(RpAtomic *atomic, RwBool vtxAlphaState);
    void (*tankSetBlendModes)(RpAtomic *atomic, RwBlendFunction src, RwBlendFunction dst);
};

// The installed table; null when none is.
const ParticleEngine *GetParticleEngine();
void SetParticleEngine(const ParticleEngine *engine);
