// Saving what the OpenGL drawing tests read back, and the pictures they make
// up as textures, as 8-bit PNG files.
#pragma once

#include "d3d8_gl_driver_fixture.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ostelin::test
{

// width x height rows of 3 (RGB) or 4 (RGBA) bytes a pixel; false when the file cannot be written.
inline bool WritePng(const std::string &path, UINT width, UINT height, const std::vector<png_byte> &bytes,
                     int channels = 3)
{
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (UINT y = 0; y < height; y++)
        png_write_row(png, const_cast<png_byte *>(&bytes[(size_t)y * width * channels]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A read-back picture, whole, as an RGB PNG.
inline bool WritePicture(const Picture &picture, const char *path)
{
    std::vector<png_byte> rows(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); i++)
    {
        rows[3 * i] = (png_byte)(picture.pixels[i] >> 16);
        rows[3 * i + 1] = (png_byte)(picture.pixels[i] >> 8);
        rows[3 * i + 2] = (png_byte)picture.pixels[i];
    }
    return WritePng(path, picture.width, (UINT)(picture.pixels.size() / picture.width), rows);
}

} // namespace ostelin::test
