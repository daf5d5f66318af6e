// The camera screen positions are measured with, installed by the
// application. It sits apart from the characters' bone code so the ball can
// measure its own screen point without taking the characters along.
#include "AnimChar.h"

namespace {

RwCamera *(*s_ScreenCamera)() = nullptr;

} // namespace

void SetAnimCharScreenCamera(RwCamera *(*camera)()) { s_ScreenCamera = camera; }
RwCamera *GetAnimCharScreenCamera() { return s_ScreenCamera != nullptr ? s_ScreenCamera() : nullptr; }
