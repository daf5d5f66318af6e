// Drawing through OpenGL: the switch that makes the Direct3D 8 stand-in's
// devices draw for real, in an SDL2 window and an OpenGL 3.3 context.
//
// Without it every device gets the null back end (it validates and records
// but draws nothing). With it, CreateDevice opens a context on the device
// window's SDL window, or on a hidden window of its own when the device window
// is virtual; under SDL_VIDEODRIVER=offscreen that gives a real context with
// no display at all (Mesa's llvmpipe renders in software). CreateDevice fails
// with D3DERR_NOTAVAILABLE when no context can be had.
#pragma once

#include "d3d8.h"

// Devices created from now on draw through OpenGL (TRUE) or through the null back end (FALSE).
// Turning OpenGL on also makes adapter 0 report SDL's display modes and desktop mode when SDL
// lists usable ones; FALSE when SDL's video cannot start (nothing changes then).
BOOL D3D8UseOpenGL(BOOL enable);

// OpenGL errors met by the back end since the process started (a correct back end meets none).
int D3D8GLErrorCount(void);

// OpenGL programs the back ends have generated since the process started (one per distinct key
// of what the fixed stages or a pixel shader need).
int D3D8GLProgramCount(void);
// Times the back ends gave back the GLSL compiler's built-in library since the process started:
// once after each program they generated.
int D3D8GLCompilerReleaseCount(void);

// Tests: decode DXT textures on the CPU even where the context has S3TC, as on contexts without it.
void D3D8GLForceSoftwareDXT(BOOL force);

// Tests and benchmarks: whether managed 32-bit textures whose texels are all grey are kept in
// OpenGL in one or two bytes a texel once they live there alone (TRUE, the default), or in four.
void D3D8GLKeepGreyTexturesSmall(BOOL small);
// Tests: bytes a texel of a 32-bit texture takes in OpenGL (4, or 2 or 1 in grey storage); 0 before
// the texture has OpenGL storage.
int D3D8GLTextureStorageBytes(IDirect3DTexture8 *texture);

// Tests: the pixel (x, y from the top) that the device's last Present left in an SDL window's
// framebuffer, as 0xAARRGGBB; 0 when the device does not draw through OpenGL or the window has no
// OpenGL framebuffer. Under SDL_VIDEODRIVER=offscreen the framebuffer keeps the presented frame.
D3DCOLOR D3D8GLWindowPixel(IDirect3DDevice8 *device, HWND window, int x, int y);

// Tests and benchmarks: whether a device may draw its frames straight into its window (TRUE, the
// default) or always into its back buffer's texture, copied into the window by Present (FALSE).
// Takes effect at the next CreateDevice or Reset.
void D3D8GLDrawIntoWindow(BOOL allow);
// Tests: TRUE while the device's back buffer and depth surface live in its window.
BOOL D3D8GLBackBufferInWindow(IDirect3DDevice8 *device);
// Tests: TRUE while the device's back buffer or depth surface holds OpenGL storage apart from the
// window (a frame drawn in the window gives it up; moving a frame out of the window makes it again).
BOOL D3D8GLBackBufferHasStorage(IDirect3DDevice8 *device);

// Benchmarks: whether draws set the attribute pointers of each new vertex input again on one
// vertex array and give indexed draws no index range (TRUE), or keep a vertex array per input and
// give each indexed draw the range of the indices it reads (FALSE, the default).
void D3D8GLRespecifyVertexInput(BOOL respecify);

// Benchmarks: whether buffer writes reach OpenGL whole (TRUE) or in pieces of at most 4 KiB
// (FALSE, the default), which Mesa's OpenGL thread records without waiting.
void D3D8GLWriteBuffersWhole(BOOL whole);

// Benchmarks: leave out the draws whose draw-statistics description holds one of the
// comma-separated words instead of OSTELIN_D3D8_SKIP_DRAWS's, from the next draw on ("": none; null:
// the environment's again). Frames with and without a kind of draw can so alternate in one
// process. Any word, even one that matches nothing, makes every draw described.
void D3D8GLSkipDraws(const char *words);
// Tests: while TRUE, draws reach OpenGL up to the rasterisation (programs, uniforms, textures and
// buffers are all made and bound as for a drawn frame) but draw no pixels, except into textures
// (their pictures outlive the frame: shadow masks, scoreboards). End-to-end tests that
// judge a game by its state rather than its pictures so leave out the software rasteriser's work on
// the frames nobody looks at.
void D3D8GLDrawNoPixels(BOOL on);
// Tests: while TRUE, and while D3D8GLDrawNoPixels holds, the draws and clears into textures are
// left out too: a texture keeps the picture it was last given (a shadow's mask its last shape, never
// only its clear). A driven game turns it on for the frames whose textures no drawn frame shows.
void D3D8GLDrawNoTexturePixels(BOOL on);
// Tests: draws and clears into textures that D3D8GLDrawNoTexturePixels left out since the process
// started. While it has moved, a picture the game keeps in a texture (one drawn only when it changes)
// may be from another moment until the game draws it again.
int D3D8GLTextureDrawsLeftOut(void);
// Tests: draws that put pixels on their target while sampling a texture that missed a draw or clear
// left out since it was last cleared whole, since the process started: each is a picture showing a
// texture from another moment.
int D3D8GLStaleTextureDraws(void);
// Benchmarks: draws left out so far by D3D8GLSkipDraws or OSTELIN_D3D8_SKIP_DRAWS.
int D3D8GLSkippedDraws(void);
