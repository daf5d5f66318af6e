// Viewer of the particle tanks: the scene of ptank_gl_scene.h (textured,
// rotated and coloured quads, vertex colours, a flat constant colour, point
// sprites with per-particle sizes, alpha and additive blending) drawn on the
// Direct3D 8 driver and the stand-in's OpenGL back end, then saved as a PNG.
// Under SDL_VIDEODRIVER=offscreen it needs no display.
//
// Usage: ptank_gl_view [picture.png]   (default: fx-particles.png)
#include <cstdio>
#include <vector>

#include "gl_view.h"
#include "ptank_gl_scene.h"
#include "win32.h"

using namespace ostelin::test;

namespace
{

bool Draw(const char *output)
{
    ParticleScene scene;
    bool drawn = ParticleSceneCreate(&scene) && ParticleSceneRender(&scene);
    std::vector<RwUInt8> rgb(static_cast<size_t>(kParticleSceneWidth) * kParticleSceneHeight * 3, 0);
    drawn = drawn && GLViewReadBack(rgb, kParticleSceneWidth, kParticleSceneHeight, kParticleSceneWidth, 0) &&
            GLViewWritePng(output, kParticleSceneWidth, kParticleSceneHeight, rgb);
    ParticleSceneDestroy(&scene);
    return drawn;
}

} // namespace

int main(int argc, char **argv)
{
    const char *output = argc > 1 ? argv[1] : "fx-particles.png";
    if (!GLViewUseOpenGL("ptank_gl_view"))
        return 1;
    HWND window = Win32WindowCreateVirtual(kParticleSceneWidth, kParticleSceneHeight, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    bool ok = RwEngineInit(nullptr, 0, 0) && RpWorldPluginAttach() && RpPTankPluginAttach() &&
              RwEngineOpen(&window) && RwEngineStart();
    if (!ok)
        std::fprintf(stderr, "ptank_gl_view: the engine did not start\n");
    ok = ok && Draw(output);
    GLViewEngineShutdown();
    Win32WindowDestroy(window);
    if (!ok)
        std::fprintf(stderr, "ptank_gl_view: the particles could not be drawn\n");
    return ok ? 0 : 1;
}
