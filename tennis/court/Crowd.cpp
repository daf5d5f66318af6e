// The crowd's operations the arena calls; their bodies come with the crowd.
#include "Crowd.h"

void CCrowd::AddCrowd(int, RpClump *, int, int, int, int, float) {}
void CCrowd::DestroyAll() {}
