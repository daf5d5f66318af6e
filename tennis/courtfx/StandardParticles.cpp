// The real particle table for the court's emitter; see ParticleEngine.h.
#include "StandardParticles.h"

#include "ParticleEngine.h"

namespace {

const ParticleEngine s_Standard = {
    RpPrtStdEClassStdCreate,   RpPrtStdPClassStdCreate,     RpPrtStdEClassDestroy,
    RpPrtStdPClassDestroy,     RpPrtStdAtomicCreate,        RpPrtStdAtomicGetEmitter,
    RpPrtStdEmitterSetPClass,  RpPrtStdPropTabGetPropOffset, RpPrtStdAtomicUpdate,
    RpPTankAtomicSetVertexAlpha, RpPTankAtomicSetBlendModes,
};

} // namespace

void UseStandardParticles() { SetParticleEngine(&s_Standard); }
