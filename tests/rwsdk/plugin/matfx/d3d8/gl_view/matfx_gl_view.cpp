// Viewer of the material effects: starts the engine on the Direct3D 8 driver
// with the OpenGL back end, draws every effect cell of matfx_gl_scene.h
// (quads, and spheres for the environment maps) on the full adapter profile
// and again on the minimal one, and saves the two pictures side by side as a
// PNG (full left, minimal right). Under SDL_VIDEODRIVER=offscreen it needs no
// display.
//
// Usage: matfx_gl_view [picture.png]   (default: fx-material-effects.png)
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "matfx_gl_scene.h"
#include "rwd3d8.h"
#include "win32.h"

namespace
{

constexpr RwInt32 kSize = 256;
constexpr int kColumns = 4;

using ostelin::test::MatFXCell;
using ostelin::test::MatFXGLScene;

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

/* The render surface's top-left kSize x kSize pixels into columns [left, left + kSize) of rgb. */
bool ReadBack(std::vector<png_byte> &rgb, int rowWidth, int left)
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
                png_byte *out = rgb.data() + (static_cast<size_t>(y) * rowWidth + left + x) * 3;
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

/* Every cell in a 4 x 3 grid: cell i at column i % 4, row i / 4 (top row first). */
bool DrawPanel(HWND window, D3D8TestProfile profile, std::vector<png_byte> &rgb, int left)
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
            ok = scene.Render(atomics) && ReadBack(rgb, 2 * kSize, left);
        }
    }
    RwEngineStop();
    RwEngineClose();
    RwEngineTerminate();
    return ok;
}

int Run(const char *output)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!D3D8UseOpenGL(TRUE))
    {
        std::fprintf(stderr, "matfx_gl_view: no OpenGL back end\n");
        return 1;
    }
    HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    std::vector<png_byte> rgb(static_cast<size_t>(2 * kSize) * kSize * 3, 0);
    const bool drawn = window && DrawPanel(window, D3D8TEST_PROFILE_FULL, rgb, 0) &&
                       DrawPanel(window, D3D8TEST_PROFILE_MINIMAL, rgb, kSize);
    if (window)
        Win32WindowDestroy(window);
    if (!drawn || !WritePng(output, 2 * kSize, kSize, rgb))
    {
        std::fprintf(stderr, "matfx_gl_view: the picture was not drawn or saved\n");
        return 1;
    }
    std::printf("matfx_gl_view: %s\n", output);
    return 0;
}

} // namespace

int main(int argc, char **argv) { return Run(argc > 1 ? argv[1] : "fx-material-effects.png"); }
