// Viewer of the drawing tests' scenes: draws every scene through the
// Direct3D 8 stand-in and its OpenGL back end into a render-target texture,
// lays the scenes out enlarged on the back buffer of an SDL window, presents
// it and saves the back buffer as a PNG, so that a reader can see what the
// back end draws. Under SDL_VIDEODRIVER=offscreen it needs no display.
//
// Usage: d3d8_gl_view [picture.png]   (default: d3d8-gl-scenes.png in the build's test folder)
// The scenes appear row by row in the order of AllScenes().
#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_gl_scenes.h"

#include <SDL.h>
#include <png.h>

#include <stdio.h>
#include <vector>

namespace {

constexpr int kColumns = 6;
constexpr int kZoom = 3;
constexpr int kTile = (int)kSceneSize * kZoom;
constexpr int kMargin = 8;

bool WritePng(const char *path, int width, int height, const std::vector<BYTE> &rgb) {
    FILE *file = fopen(path, "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgb.data() + (size_t)y * width * 3));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(file) == 0;
}

int Run(const char *output) {
    const std::vector<NamedScene> &scenes = AllScenes();
    int rows = ((int)scenes.size() + kColumns - 1) / kColumns;
    int width = kColumns * kTile + (kColumns + 1) * kMargin, height = rows * kTile + (rows + 1) * kMargin;
    HWND window = Win32WindowCreate("Ostelin: Direct3D 8 through OpenGL", width, height,
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    IDirect3D8 *d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!window || !d3d) {
        fprintf(stderr, "d3d8_gl_view: no window or no Direct3D object\n");
        return 1;
    }
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.hDeviceWindow = window;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8 *device = nullptr;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device))) {
        fprintf(stderr, "d3d8_gl_view: no device\n");
        return 1;
    }
    IDirect3DTexture8 *tile = nullptr;
    IDirect3DSurface8 *tileLevel = nullptr, *tileDepth = nullptr, *back = nullptr, *depth = nullptr;
    device->CreateTexture(kSceneSize, kSceneSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &tile);
    device->CreateDepthStencilSurface(kSceneSize, kSceneSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &tileDepth);
    tile->GetSurfaceLevel(0, &tileLevel);
    device->GetRenderTarget(&back);
    device->GetDepthStencilSurface(&depth);

    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF303030, 1.0f, 0);
    device->EndScene();
    for (size_t i = 0; i < scenes.size(); ++i) {
        device->SetRenderTarget(tileLevel, tileDepth);
        scenes[i].draw(device);
        device->SetRenderTarget(back, depth);
        SetBaselineState(device);
        D3DVIEWPORT8 whole = {0, 0, (DWORD)width, (DWORD)height, 0.0f, 1.0f};
        device->SetViewport(&whole);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetTexture(0, tile);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        float x = (float)(kMargin + (int)(i % kColumns) * (kTile + kMargin));
        float y = (float)(kMargin + (int)(i / kColumns) * (kTile + kMargin));
        device->BeginScene();
        DrawScreenQuad(device, x - 0.5f, y - 0.5f, x + kTile - 0.5f, y + kTile - 0.5f, 0xFFFFFFFF);
        device->EndScene();
        device->SetTexture(0, nullptr);
        printf("%2zu  %s\n", i + 1, scenes[i].name);
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);

    std::vector<BYTE> rgb((size_t)width * height * 3);
    D3DLOCKED_RECT locked;
    bool read = SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    if (read) {
        for (int yy = 0; yy < height; ++yy) {
            const BYTE *row = static_cast<const BYTE *>(locked.pBits) + (size_t)yy * locked.Pitch;
            for (int xx = 0; xx < width; ++xx) {
                BYTE *out = &rgb[((size_t)yy * width + xx) * 3];
                out[0] = row[4 * xx + 2];
                out[1] = row[4 * xx + 1];
                out[2] = row[4 * xx + 0];
            }
        }
        back->UnlockRect();
    }
    depth->Release();
    back->Release();
    tileLevel->Release();
    tileDepth->Release();
    tile->Release();
    device->Release();
    d3d->Release();
    Win32WindowDestroy(window);
    if (!read || !WritePng(output, width, height, rgb)) {
        fprintf(stderr, "d3d8_gl_view: could not save %s\n", output);
        return 1;
    }
    printf("saved %s (%d x %d)\n", output, width, height);
    return D3D8GLErrorCount() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    const char *output = argc > 1 ? argv[1] : OSTELIN_TEST_OUTPUT_DIR "/d3d8-gl-scenes.png";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "d3d8_gl_view: SDL video: %s\n", SDL_GetError());
        return 1;
    }
    // A hidden OpenGL window open until exit keeps SDL from unloading the driver, whose globals
    // would otherwise vanish and leave what they point to reported as leaks; hence no SDL_Quit.
    SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return D3D8UseOpenGL(TRUE) ? Run(output) : 1;
}
