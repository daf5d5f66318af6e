// Stand-ins for the parts of the animated character that the atomics, bones
// and head code provides: each does nothing (or reports failure) so the
// per-frame update can call it. Delete each one as its real version lands.
#include "AnimChar.h"

void CAnimChar::CreateAtomics() {}
void CAnimChar::RestartChannels() {}
void CAnimChar::RebuildChannelPoses() { SetRingPoses(); }
bool CAnimChar::UpdateHeadTracking(RpHAnimHierarchy *) { return false; }
void CAnimChar::StepHeadAttach() {}
void CAnimChar::StepRacketAngle(float) {}
void CAnimChar::StepHeadSequence(float) {}
void CAnimChar::StepHeadModel(float) {}
