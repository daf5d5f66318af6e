// Viewer of the crowd: the scene of crowd_gl_scene.h (three stand quads with
// two rows of billboard strips from a 4 x 4 atlas) drawn on the Direct3D 8
// driver and the stand-in's OpenGL back end, then saved as a PNG: on the left
// half the crowd at time 0, on the right half after one animation step.
// Under SDL_VIDEODRIVER=offscreen it needs no display.
//
// Usage: crowd_gl_view [picture.png]   (default: fx-crowd.png in the build's test folder)
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "d3d8_gl.h"
#include "d3d8device.h"
#include "crowd_gl_scene.h"
#include "rprandom.h"
#include "rwd3d8.h"
#include "win32.h"

using namespace ostelin::test;

namespace
{

// Renders the crowd scene twice, one animation step apart, and joins the two pictures in one PNG.
// The main function brings up SDL, the OpenGL back end, a virtual window and the engine; Draw then
// makes the scene, reads the back buffer after each render and hands the joined rows to WritePng.
// The engine has to be running for the whole of Draw, which destroys its scene before the engine
// is shut down. Failures travel back as false and end in exit code 1.
bool WritePng(const char *path, int width, int height, const std::vector<RwUInt8> &rgb)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero. A failure
    // in any png call below therefore lands in this branch, which frees the structs and closes the
    // file.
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
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

// The back buffer as RGB bytes, row by row.
std::vector<RwUInt8> ReadBackBuffer(void)
{
    // Left empty when the copy or the lock fails; Draw notices by the size.
    std::vector<RwUInt8> rgb;
    D3DSURFACE_DESC desc{};
    _RwD3D8RenderSurface->GetDesc(&desc);
    // The render surface is copied to an image surface, which can be locked for reading. It has
    // the same format because CopyRects does not convert.
    IDirect3DSurface8 *copy = nullptr;
    if (FAILED(_RwD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy)))
        return rgb;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(_RwD3DDevice->CopyRects(_RwD3D8RenderSurface, nullptr, 0, copy, nullptr)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (UINT y = 0; y < static_cast<UINT>(kCrowdSceneHeight); y++)
        {
            // The pitch is in bytes and may be larger than a row's pixels, so each row is found
            // through it.
            const BYTE *row = static_cast<const BYTE *>(locked.pBits) + y * static_cast<UINT>(locked.Pitch);
            for (UINT x = 0; x < static_cast<UINT>(kCrowdSceneWidth); x++)
            {
                RwUInt32 pixel;
                if (desc.Format == D3DFMT_R5G6B5)
                {
                    const WORD p = reinterpret_cast<const WORD *>(row)[x];
                    // Stretches 5, 6 and 5 bits to the full 0 to 255: red 31 gives 255, red 16
                    // gives 131, green 32 gives 129.
                    pixel = ((p >> 11) * 255u / 31u) << 16 | (((p >> 5) & 63u) * 255u / 63u) << 8 | (p & 31u) * 255u / 31u;
                }
                else
                {
                    // Read as 32 bits with red in bits 16 to 23; the top byte is dropped below.
                    pixel = reinterpret_cast<const RwUInt32 *>(row)[x];
                }
                rgb.push_back(static_cast<RwUInt8>(pixel >> 16));
                rgb.push_back(static_cast<RwUInt8>(pixel >> 8));
                rgb.push_back(static_cast<RwUInt8>(pixel));
            }
        }
        copy->UnlockRect();
    }
    copy->Release();
    return rgb;
}

bool Draw(const char *output)
{
    CrowdScene scene;
    bool drawn = CrowdSceneCreate(&scene) && CrowdSceneRender(&scene);
    const std::vector<RwUInt8> before = ReadBackBuffer();
    // The animation has 16 steps over a duration of 16, so adding 1.0 moves on by exactly one
    // step.
    drawn = drawn && RpCrowdAddAnimTime(scene.crowd, 1.0f) && CrowdSceneRender(&scene);
    const std::vector<RwUInt8> after = ReadBackBuffer();
    const size_t line = static_cast<size_t>(kCrowdSceneWidth) * 3;
    // Each picture must be 768 x 128 = 98304 bytes. This also catches an empty read before the
    // copies below rely on the size.
    drawn = drawn && before.size() == line * kCrowdSceneHeight && after.size() == before.size();
    if (drawn)
    {
        /* Side by side, a 4-pixel gap between. */
        const int width = 2 * kCrowdSceneWidth + 4;
        // Filled with 255, so the gap that no copy touches stays white.
        std::vector<RwUInt8> rgb(static_cast<size_t>(width) * 3 * kCrowdSceneHeight, 255);
        for (int y = 0; y < kCrowdSceneHeight; y++)
        {
            RwUInt8 *row = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
            std::copy_n(before.data() + static_cast<size_t>(y) * line, line, row);
            // The 12 is the gap of 4 pixels at 3 bytes each: the right half starts at byte 768 +
            // 12 = 780 of its row.
            std::copy_n(after.data() + static_cast<size_t>(y) * line, line, row + line + 12);
        }
        drawn = WritePng(output, width, kCrowdSceneHeight, rgb);
    }
    // Reached on failure too, with whatever part of the scene was made.
    CrowdSceneDestroy(&scene);
    return drawn;
}

} // namespace

int main(int argc, char **argv)
{
    // The folder macro is joined to the file name at compile time, so it has to be a string
    // literal.
    const char *output = argc > 1 ? argv[1] : OSTELIN_TEST_OUTPUT_DIR "/fx-crowd.png";
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "crowd_gl_view: SDL video: %s\n", SDL_GetError());
        return 1;
    }
    // Kept open until exit so that SDL never unloads the OpenGL driver (see d3d8_gl_view).
    SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!D3D8UseOpenGL(TRUE))
        return 1;
    HWND window = Win32WindowCreateVirtual(kCrowdSceneWidth, kCrowdSceneHeight, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    // Plugins can only be attached between initialising and opening the engine, since they extend
    // its objects. The chain stops at the first failure.
    bool ok = RwEngineInit(nullptr, 0, 0) && RpWorldPluginAttach() && RpRandomPluginAttach() && RpCrowdPluginAttach() &&
              RwEngineOpen(&window) && RwEngineStart();
    if (!ok)
        std::fprintf(stderr, "crowd_gl_view: the engine did not start\n");
    ok = ok && Draw(output);
    // Start-up may have stopped at any stage, so only the stages reached are undone. Stopping a
    // started engine leaves it opened, which makes the next test true as well; without an instance
    // there is nothing to undo.
    if (RwEngineInstance)
    {
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
            RwEngineStop();
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
            RwEngineClose();
        RwEngineTerminate();
    }
    Win32WindowDestroy(window);
    if (!ok)
        std::fprintf(stderr, "crowd_gl_view: the crowd could not be drawn\n");
    return ok ? 0 : 1;
}
