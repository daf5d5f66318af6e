// What every engine viewer program shares: the stand-in's OpenGL back end
// started with no display needed, the render surface read back as RGB bytes,
// the engine shut down as far as it got, and the picture saved as a PNG.
// The viewers draw their own scenes; only this plumbing is common.
#pragma once

#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

// Starts SDL's video with one hidden OpenGL window kept for the process's life (so the OpenGL
// driver is never unloaded while the engine starts and stops, and its globals never show up as
// leaks) and selects the OpenGL back end; false, with a line naming program on stderr, on failure.
bool GLViewUseOpenGL(const char *program);

// The render surface's top-left width x height pixels as RGB bytes, written into rgb at columns
// [left, left + width) of rows rowWidth pixels wide; rgb must already hold rowWidth * height * 3
// bytes. False when the surface cannot be copied or locked.
bool GLViewReadBack(std::vector<RwUInt8> &rgb, int width, int height, int rowWidth, int left);

// Stops, closes and terminates the engine, each step only if it got that far.
void GLViewEngineShutdown(void);

// Saves width x height RGB rows as an 8-bit PNG; false when the file cannot be written.
bool GLViewWritePng(const char *path, int width, int height, const std::vector<RwUInt8> &rgb);

} // namespace ostelin::test
