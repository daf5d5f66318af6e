// The flag's operations the arena calls; their bodies come with the flag.
#include "Flag.h"

void CFlag::SetPosition(float, float, float) {}
void CFlag::SetWindAngle(float) {}
void CFlag::SetSize(float, float, float) {}
void CFlag::Create(int) {}
