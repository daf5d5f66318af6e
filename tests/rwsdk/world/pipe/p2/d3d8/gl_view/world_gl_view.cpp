// Viewer of the world drawing test's court: starts the engine on the
// Direct3D 8 driver with the OpenGL back end and the world plug-in, draws the
// scene of world_gl_scene.h through the default pipelines into a 256 x 256
// camera, reads the pixels back and saves them as a PNG. Under
// SDL_VIDEODRIVER=offscreen it needs no display.
//
// Usage: world_gl_view [picture.png]   (default: world-gl-scene.png)
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8device.h"
#include "rwd3d8.h"
#include "win32.h"
#include "world_gl_scene.h"

namespace
{

constexpr RwInt32 kSize = 256;

bool WritePng(const char *path, int width, int height, const std::vector<png_byte> &rgb)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// The top-left kSize x kSize pixels of the render surface as RGB rows.
bool ReadBack(std::vector<png_byte> &rgb)
{
    IDirect3DSurface8 *surface = _RwD3D8RenderSurface;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface8 *copy = nullptr;
    if (FAILED(_RwD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy)))
        return false;
    bool ok = SUCCEEDED(_RwD3DDevice->CopyRects(surface, nullptr, 0, copy, nullptr));
    D3DLOCKED_RECT locked{};
    if (ok && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        rgb.assign(static_cast<size_t>(kSize) * kSize * 3, 0);
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++)
            {
                const BYTE *row = static_cast<const BYTE *>(locked.pBits) + y * locked.Pitch;
                DWORD value;
                if (desc.Format == D3DFMT_R5G6B5)
                {
                    const WORD p = reinterpret_cast<const WORD *>(row)[x];
                    value = ((p >> 11) * 255 / 31) << 16 | (((p >> 5) & 63) * 255 / 63) << 8 | (p & 31) * 255 / 31;
                }
                else
                {
                    value = reinterpret_cast<const DWORD *>(row)[x];
                }
                png_byte *out = rgb.data() + (static_cast<size_t>(y) * kSize + x) * 3;
                out[0] = static_cast<png_byte>(value >> 16);
                out[1] = static_cast<png_byte>(value >> 8);
                out[2] = static_cast<png_byte>(value);
            }
        copy->UnlockRect();
    }
    else
    {
        ok = false;
    }
    copy->Release();
    return ok;
}

int Run(const char *output)
{
    // One hidden OpenGL window for the process's life keeps the OpenGL driver loaded while the
    // engine starts and stops, so its globals never show up as leaks.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!D3D8UseOpenGL(TRUE))
    {
        std::fprintf(stderr, "world_gl_view: no OpenGL back end\n");
        return 1;
    }
    HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    if (!window || !RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RwEngineOpen(&window) ||
        !RwEngineStart())
    {
        std::fprintf(stderr, "world_gl_view: the engine did not start\n");
        return 1;
    }
    int result = 1;
    {
        ostelin::test::WorldGLScene scene;
        std::vector<png_byte> rgb;
        if (scene.Build(kSize, kSize) && scene.Render() && ReadBack(rgb) && WritePng(output, kSize, kSize, rgb))
            result = 0;
        else
            std::fprintf(stderr, "world_gl_view: the picture was not drawn or saved\n");
    }
    RwEngineStop();
    RwEngineClose();
    RwEngineTerminate();
    Win32WindowDestroy(window);
    if (result == 0)
        std::printf("world_gl_view: %s\n", output);
    return result;
}

} // namespace

int main(int argc, char **argv) { return Run(argc > 1 ? argv[1] : "world-gl-scene.png"); }
