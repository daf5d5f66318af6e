// Viewer of the world drawing test's court: starts the engine on the
// Direct3D 8 driver with the OpenGL back end and the world plug-in, draws the
// scene of world_gl_scene.h through the default pipelines into a 256 x 256
// camera, reads the pixels back and saves them as a PNG. Under
// SDL_VIDEODRIVER=offscreen it needs no display.
//
// Usage: world_gl_view [picture.png]   (default: world-gl-scene.png in the build's test folder)
#include <cstdio>
#include <vector>

#include "gl_view.h"
#include "win32.h"
#include "world_gl_scene.h"

using namespace ostelin::test;

namespace
{

constexpr RwInt32 kSize = 256;

int Run(const char *output)
{
    if (!GLViewUseOpenGL("world_gl_view"))
        return 1;
    HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    if (!window || !RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RwEngineOpen(&window) ||
        !RwEngineStart())
    {
        std::fprintf(stderr, "world_gl_view: the engine did not start\n");
        return 1;
    }
    int result = 1;
    {
        WorldGLScene scene;
        std::vector<RwUInt8> rgb(static_cast<size_t>(kSize) * kSize * 3, 0);
        if (scene.Build(kSize, kSize) && scene.Render() && GLViewReadBack(rgb, kSize, kSize, kSize, 0) &&
            GLViewWritePng(output, kSize, kSize, rgb))
            result = 0;
        else
            std::fprintf(stderr, "world_gl_view: the picture was not drawn or saved\n");
    }
    GLViewEngineShutdown();
    Win32WindowDestroy(window);
    if (result == 0)
        std::printf("world_gl_view: %s\n", output);
    return result;
}

} // namespace

int main(int argc, char **argv) { return Run(argc > 1 ? argv[1] : OSTELIN_TEST_OUTPUT_DIR "/world-gl-scene.png"); }
