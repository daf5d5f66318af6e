// Small scenes drawn through the Direct3D 8 stand-in, shared by the drawing
// tests (which read their pixels back) and by the viewer program (which
// shows them side by side and saves a picture).
//
// Every scene draws a whole frame into the current render target, which is
// kSceneSize x kSceneSize, between its own BeginScene and EndScene. It starts
// from SetBaselineState, so that scenes never depend on one another, and it
// releases everything it creates. The pixel values each scene must give are
// worked out in the tests beside their checks.
#pragma once

#include "d3d8.h"

#include <vector>

constexpr UINT kSceneSize = 32;

// Vertex layouts the scenes use.
struct ScreenVertex { // pre-transformed: screen position, reciprocal w, colour, one set
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LitVertex { // object space with a normal and one set
    float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct ColorVertex {
    float x, y, z;
    D3DCOLOR color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// The state every scene starts from: no lighting, culling, blending, fog or tests besides depth;
// stage 0 modulates texture and diffuse (colour and alpha), stages 1-7 off, no textures or shaders,
// point sampling, wrapping, identity transforms, the whole target as viewport.
void SetBaselineState(IDirect3DDevice8 *device);

// A pre-transformed quad (triangle strip, clockwise on screen) from (left, top) to (right, bottom).
void DrawScreenQuad(IDirect3DDevice8 *device, float left, float top, float right, float bottom, D3DCOLOR color,
                    float z = 0.5f, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f);
// A texture of one level filled from 32-bit (or 16-bit, 8-bit) texels given row by row; null on failure.
IDirect3DTexture8 *MakeTexture(IDirect3DDevice8 *device, UINT width, UINT height, D3DFORMAT format,
                               const void *texels, UINT bytesPerTexel);
// The perspective projection of the lit scenes: 90 degrees, near 0.5, far 10.
D3DMATRIX PerspectiveProjection();
// The bits of a float, as render states and constants that hold floats take them.
DWORD FloatBits(float f);

// ---- Scenes ----
void SceneClear(IDirect3DDevice8 *device);
void SceneGouraudTriangle(IDirect3DDevice8 *device);
void SceneFlatTriangle(IDirect3DDevice8 *device);
// One quadrant per operation of a 2 x 2 texture with the diffuse colour of kStageDiffuse.
void SceneTextureOperation(IDirect3DDevice8 *device, D3DTEXTUREOP op);
void SceneAlphaTest(IDirect3DDevice8 *device);
void SceneAlphaBlend(IDirect3DDevice8 *device, D3DBLEND source, D3DBLEND dest);
void SceneDepthTest(IDirect3DDevice8 *device);
void SceneDirectionalLight(IDirect3DDevice8 *device);
void ScenePointLight(IDirect3DDevice8 *device);
// fogTable: the per-pixel table mode instead of the per-vertex mode.
void SceneFog(IDirect3DDevice8 *device, D3DFOGMODE mode, bool fogTable);
// paletteVariant 0: palette 3 as first filled; 1: palette 3 refilled; 2: palette 5 current.
void ScenePalettedTexture(IDirect3DDevice8 *device, int paletteVariant);
void SceneDXT1(IDirect3DDevice8 *device);
void SceneCubeReflection(IDirect3DDevice8 *device);
void ScenePointSprites(IDirect3DDevice8 *device);
void SceneRenderToTexture(IDirect3DDevice8 *device);
// Index into PixelShaderTokens.
void ScenePixelShader(IDirect3DDevice8 *device, int shader);

// The six ps.1.0 programs of the material effects, as token streams.
enum PixelShaderProgram {
    kBumpMapPS,
    kEnvMapPS,
    kEnvMapNoBasePS,
    kBumpEnvMapPS,
    kBumpEnvMapFBAlphaPS,
    kBumpEnvMapFBAlphaNoEnvAlphaPS,
    kPixelShaderCount
};
std::vector<DWORD> PixelShaderTokens(int shader);
const char *PixelShaderName(int shader);

// Inputs of the pixel-shader scene: texels of stages 0, 1, 2, the diffuse colour and c0.
constexpr D3DCOLOR kShaderTexel0 = D3DCOLOR_ARGB(64, 204, 153, 102);
constexpr D3DCOLOR kShaderTexel1 = D3DCOLOR_ARGB(128, 51, 102, 153);
constexpr D3DCOLOR kShaderTexel2 = D3DCOLOR_ARGB(191, 255, 128, 0);
constexpr D3DCOLOR kShaderDiffuse = D3DCOLOR_ARGB(255, 128, 255, 255);
constexpr float kShaderCoefficient = 0.5f;

// Inputs of the texture-operation scene.
constexpr D3DCOLOR kStageDiffuse = D3DCOLOR_ARGB(255, 128, 128, 64);
extern const D3DCOLOR kStageTexels[4]; // top-left, top-right, bottom-left, bottom-right

// Every scene once, with a name, for the viewer.
struct NamedScene {
    const char *name;
    void (*draw)(IDirect3DDevice8 *device);
};
const std::vector<NamedScene> &AllScenes();
