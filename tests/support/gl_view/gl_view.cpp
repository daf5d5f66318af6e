// The viewers' shared plumbing (see gl_view.h). The read-back expands the
// 16-bit R5G6B5 surface of the minimal adapter to 8 bits a channel so both
// adapter profiles give comparable pictures.
#include "gl_view.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>

#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8device.h"
#include "rwd3d8.h"

namespace ostelin::test
{

// Gives a viewer its start, its picture and its end around a scene it draws itself.
// GLViewUseOpenGL selects the back end, GLViewReadBack copies the current render surface into a
// caller-sized RGB buffer, and GLViewWritePng saves such a buffer. The read-back uses the device's
// globals, so it has to run while the engine is started, before GLViewEngineShutdown.
bool GLViewUseOpenGL(const char *program)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "%s: SDL video: %s\n", program, SDL_GetError());
        return false;
    }
    SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!D3D8UseOpenGL(TRUE))
    {
        std::fprintf(stderr, "%s: no OpenGL back end\n", program);
        return false;
    }
    return true;
}

bool GLViewReadBack(std::vector<RwUInt8> &rgb, int width, int height, int rowWidth, int left)
{
    IDirect3DSurface8 *surface = _RwD3D8RenderSurface;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface8 *copy = nullptr;
    // CopyRects does not convert between formats, so the copy takes the format and size of the
    // render surface.
    if (FAILED(_RwD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy)))
        return false;
    bool ok = SUCCEEDED(_RwD3DDevice->CopyRects(surface, nullptr, 0, copy, nullptr));
    D3DLOCKED_RECT locked{};
    if (ok && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (int y = 0; y < height; y++)
        {
            // Steps by Pitch because a locked row may be longer than its pixels. The loops do not
            // check width and height against the surface, so the caller must keep them within it.
            const BYTE *row = static_cast<const BYTE *>(locked.pBits) + y * locked.Pitch;
            for (int x = 0; x < width; x++)
            {
                DWORD value;
                if (desc.Format == D3DFMT_R5G6B5)
                {
                    const WORD p = reinterpret_cast<const WORD *>(row)[x];
                    // Scales each field to the full 0 to 255 range: 0x8410 holds 16, 32 and 16,
                    // which become 131, 129 and 131.
                    value = ((p >> 11) * 255 / 31) << 16 | (((p >> 5) & 63) * 255 / 63) << 8 | (p & 31) * 255 / 31;
                }
                else
                {
                    value = reinterpret_cast<const DWORD *>(row)[x];
                }
                // Lets pictures share one buffer side by side: with rowWidth 200 and left 100, the
                // first pixel of row 1 goes to byte (200 + 100) * 3 = 900.
                RwUInt8 *out = rgb.data() + (static_cast<size_t>(y) * rowWidth + left + x) * 3;
                out[0] = static_cast<RwUInt8>(value >> 16);
                out[1] = static_cast<RwUInt8>(value >> 8);
                out[2] = static_cast<RwUInt8>(value);
            }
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

void GLViewEngineShutdown(void)
{
    // Must come first, since the status below is read through the engine instance.
    if (!RwEngineInstance)
        return;
    if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
        RwEngineStop();
    // Reads the status afresh, so an engine just stopped above is closed here too.
    if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
        RwEngineClose();
    RwEngineTerminate();
}

bool GLViewWritePng(const char *path, int width, int height, const std::vector<RwUInt8> &rgb)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in any later call jumps back to this setjmp and takes the failure path. The
    // null tests come first because png_jmpbuf needs a valid png.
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
    // Buffered data may only reach the disk on closing, so a failed close counts as a failed save.
    return std::fclose(file) == 0;
}

} // namespace ostelin::test
