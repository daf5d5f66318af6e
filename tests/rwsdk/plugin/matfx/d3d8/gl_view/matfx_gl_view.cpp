// Viewer of the material effects: starts the engine on the Direct3D 8 driver
// with the OpenGL back end, draws every effect cell of matfx_gl_scene.h
// (quads, and spheres for the environment maps) on the full adapter profile
// and again on the minimal one, and saves the two pictures side by side as a
// PNG (full left, minimal right). Under SDL_VIDEODRIVER=offscreen it needs no
// display.
//
// Usage: matfx_gl_view [picture.png]   (default: fx-material-effects.png in the build's test folder)
#include <cstdio>
#include <vector>

#include "d3d8_testctl.h"
#include "gl_view.h"
#include "matfx_gl_scene.h"
#include "win32.h"

namespace
{

constexpr RwInt32 kSize = 256;
constexpr int kColumns = 4;

using namespace ostelin::test;

/* Every cell in a 4 x 3 grid: cell i at column i % 4, row i / 4 (top row first). */
bool DrawPanel(HWND window, D3D8TestProfile profile, std::vector<RwUInt8> &rgb, int left)
{
    D3D8TestUseProfile(profile);
    if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RpMatFXPluginAttach() || !RwEngineOpen(&window) ||
        !RwEngineStart())
        return false;
    bool ok = false;
    {
        MatFXGLScene scene;
        std::vector<RpAtomic *> atomics;
        if (scene.Build(kSize, kSize))
        {
            for (int i = 0; i < static_cast<int>(MatFXCell::Count); i++)
            {
                const auto cell = static_cast<MatFXCell>(i);
                const RwReal x = 7.5f - 5.0f * static_cast<RwReal>(i % kColumns);
                const RwReal y = 6.6f - 6.6f * static_cast<RwReal>(i / kColumns);
                const bool sphere = cell == MatFXCell::SphereEnvMap || cell == MatFXCell::CubeEnvMap;
                if (RpAtomic *atomic = scene.AddCell(cell, x, y, 2.0f, sphere))
                    atomics.push_back(atomic);
            }
            ok = scene.Render(atomics) && GLViewReadBack(rgb, kSize, kSize, 2 * kSize, left);
        }
    }
    GLViewEngineShutdown();
    return ok;
}

int Run(const char *output)
{
    if (!GLViewUseOpenGL("matfx_gl_view"))
        return 1;
    HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    std::vector<RwUInt8> rgb(static_cast<size_t>(2 * kSize) * kSize * 3, 0);
    const bool drawn = window && DrawPanel(window, D3D8TEST_PROFILE_FULL, rgb, 0) &&
                       DrawPanel(window, D3D8TEST_PROFILE_MINIMAL, rgb, kSize);
    if (window)
        Win32WindowDestroy(window);
    if (!drawn || !GLViewWritePng(output, 2 * kSize, kSize, rgb))
    {
        std::fprintf(stderr, "matfx_gl_view: the picture was not drawn or saved\n");
        return 1;
    }
    std::printf("matfx_gl_view: %s\n", output);
    return 0;
}

} // namespace

int main(int argc, char **argv) { return Run(argc > 1 ? argv[1] : OSTELIN_TEST_OUTPUT_DIR "/fx-material-effects.png"); }
