// Effect cells drawn through the material-effects pipeline on the OpenGL
// back end, for the drawing test, the viewer that saves their picture and the
// frame benchmark. Every cell is a quad or a sphere, prelit white (so the
// diffuse colour is white and unlit drawing is not black), textured with a
// grey checker, carrying one kind of effect; the camera sits at the origin
// looking along +z with a 1 x 1 view window, so (x, y, 10) lands at pixel
// (w/2 - x w/20, h/2 - y h/20). The engine must be started with the world and
// material effects attached.
#pragma once

#include <vector>

#include "rpmatfx.h"

namespace ostelin::test
{

enum class MatFXCell
{
    BaseOnly,
    SphereEnvMap,      // sphere map, coefficient 0.5
    CubeEnvMap,        // cube map (full profile only)
    BumpFixed,         // bump map, pixel shaders withheld
    BumpShader,        // bump map, pixel shaders when the device has them
    BumpEnvMap,        // bump map then environment
    DualMultiply,      // (destination colour, zero)
    DualBlendAlpha,    // (source alpha, inverse source alpha)
    DualAdd,           // (one, one)
    DualDoubleMultiply,// (destination colour, source colour)
    UVTransform,       // base coordinates scaled by 2 and moved
    Count
};

const char *MatFXCellName(MatFXCell cell);

class MatFXGLScene
{
  public:
    MatFXGLScene() = default;
    ~MatFXGLScene() { Destroy(); }
    MatFXGLScene(const MatFXGLScene &) = delete;
    MatFXGLScene &operator=(const MatFXGLScene &) = delete;

    // The camera of the size with a depth buffer, the textures and the light frame; false on a failure.
    bool Build(RwInt32 width, RwInt32 height);
    void Destroy();

    // An atomic of the cell at (x, y, 10) with the quad's (or sphere's) half-size; null when an
    // effect cannot be set up on this device. Owned by the scene.
    RpAtomic *AddCell(MatFXCell cell, RwReal x, RwReal y, RwReal halfSize, bool sphere = false);
    // An environment quad with a flat environment colour and coefficient (for measuring); with
    // alpha the environment texture has an (opaque) alpha channel, which the shader forms take.
    RpAtomic *AddFlatEnvQuad(RwReal coef, RwReal halfSize, bool alpha = false, bool withBase = true);
    // A bumped quad lit from +x or -x in the picture.
    RpAtomic *AddBumpQuad(bool lightFromLeft, RwReal halfSize);

    // Clears to the clear colour and draws the atomics; false when one did not render.
    bool Render(const std::vector<RpAtomic *> &atomics);

    static constexpr RwRGBA kClear = {0, 0, 64, 255};
    static constexpr RwRGBA kFlatEnv = {100, 60, 20, 255};

    RwCamera *camera = nullptr;

  private:
    RpAtomic *AddAtomic(RpGeometry *geometry, RwReal x, RwReal y);
    RwTexture *Keep(RwTexture *texture);

    std::vector<RwTexture *> m_Textures;
    std::vector<RpAtomic *> m_Atomics;
    std::vector<RwFrame *> m_Frames;
    std::vector<RpLight *> m_Lights;
    RwFrame *m_CameraFrame = nullptr;
    RwFrame *m_LightLeft = nullptr;
    RwFrame *m_LightRight = nullptr;
    RwMatrix m_UV;
    RwTexture *m_Base = nullptr, *m_Env = nullptr, *m_EnvAlpha = nullptr, *m_FlatEnv = nullptr, *m_FlatEnvAlpha = nullptr, *m_Cube = nullptr;
    RwTexture *m_Bump = nullptr, *m_Dual = nullptr, *m_DualAlpha = nullptr;
};

} // namespace ostelin::test
