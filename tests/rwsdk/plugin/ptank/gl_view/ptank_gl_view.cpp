// Viewer of the particle tanks: the scene of ptank_gl_scene.h (textured,
// rotated and coloured quads, vertex colours, a flat constant colour, point
// sprites with per-particle sizes, alpha and additive blending) drawn on the
// Direct3D 8 driver and the stand-in's OpenGL back end, with the court's dust
// emitter of prtstd_gl_scene.h after 30 steps as a second row below it, then
// saved as a PNG.
// Under SDL_VIDEODRIVER=offscreen it needs no display.
//
// Usage: ptank_gl_view [picture.png]   (default: fx-particles.png in the build's test folder)
#include <cstdio>
#include <vector>

#include "gl_view.h"
#include "prtstd_gl_scene.h"
#include "ptank_gl_scene.h"
#include "win32.h"

using namespace ostelin::test;

namespace
{

bool Draw(const char *output)
{
    ParticleScene scene;
    bool drawn = ParticleSceneCreate(&scene) && ParticleSceneRender(&scene);
    const size_t row = static_cast<size_t>(kParticleSceneWidth) * kParticleSceneHeight * 3;
    std::vector<RwUInt8> rgb(row, 0);
    drawn = drawn && GLViewReadBack(rgb, kParticleSceneWidth, kParticleSceneHeight, kParticleSceneWidth, 0);
    ParticleSceneDestroy(&scene);
    DustScene dust;
    std::vector<RwUInt8> dustRgb(static_cast<size_t>(kDustSceneWidth) * kDustSceneHeight * 3, 0);
    drawn = drawn && DustSceneCreate(&dust) && DustSceneRender(&dust) &&
            GLViewReadBack(dustRgb, kDustSceneWidth, kDustSceneHeight, kDustSceneWidth, 0);
    DustSceneDestroy(&dust);
    rgb.insert(rgb.end(), dustRgb.begin(), dustRgb.end());
    return drawn && GLViewWritePng(output, kParticleSceneWidth, 2 * kParticleSceneHeight, rgb);
}

} // namespace

int main(int argc, char **argv)
{
    const char *output = argc > 1 ? argv[1] : OSTELIN_TEST_OUTPUT_DIR "/fx-particles.png";
    if (!GLViewUseOpenGL("ptank_gl_view"))
        return 1;
    HWND window = Win32WindowCreateVirtual(kParticleSceneWidth, kParticleSceneHeight, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    bool ok = RwEngineInit(nullptr, 0, 0) && RpWorldPluginAttach() && RpPTankPluginAttach() &&
              RpPrtStdPluginAttach() && RwEngineOpen(&window) && RwEngineStart();
    if (!ok)
        std::fprintf(stderr, "ptank_gl_view: the engine did not start\n");
    ok = ok && Draw(output);
    GLViewEngineShutdown();
    Win32WindowDestroy(window);
    if (!ok)
        std::fprintf(stderr, "ptank_gl_view: the particles could not be drawn\n");
    return ok ? 0 : 1;
}
