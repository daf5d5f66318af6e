// Installs the engine's standard particles and particle tanks as the court
// emitter's particle engine.
#pragma once

void UseStandardParticles();
