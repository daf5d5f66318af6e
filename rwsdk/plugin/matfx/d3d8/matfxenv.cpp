/* The environment-map path: the environment texture added over the base
 * by its coefficient, in one pass through a second stage (multiply-add with
 * the coefficient as texture factor, or a plain add at full strength), one
 * pixel shader, or two passes (the base, then the environment blended on with
 * source alpha and one). Slot 1 is the pass after a bump map: only the
 * environment is drawn over what the bump path left. */
#include "matfxd3d8.h"

#include "d3d8rendst.h"
#include "rwd3d8.h"

namespace
{

// Two bits, 0x80 and 0x04. The tests are "flags & mask", so either bit alone makes the mesh count
// as textured.
constexpr RwUInt32 kFlagsTextured = 0x84;

// How slot 0 gets drawn. ChoosePath picks one per mesh, and two textures that both need a palette
// force TwoPass before it is asked.
enum class EnvPath
{
    TwoPass,
    Shader,
    OnePass,
};

/* The second pass: the environment on stage 0 blended onto the frame with source alpha and one,
 * unlit, without depth writes and with black fog. */
void EnvironmentPass(const D3D8MeshInstance *mesh, const MatFXEnvMapData &env, RwUInt32 coefByte,
                     RwUInt32 startVertex)
{
    // Binds the environment to stage 0 in place of the base and switches that stage to generated
    // coordinates. The last two lines of this function undo the coordinate part.
    ApplyEnvMapTextureMatrix(env.texture, 0, env.frame);
    RwD3D8SetPixelShader(0);
    // Blending has to be on even for an opaque mesh, or the environment would replace the base
    // instead of being added to it.
    _rwD3D8RenderStateVertexAlphaEnable(TRUE);
    RwInt32 srcBlend = 0, dstBlend = 0;
    // The engine's own blend pair is read here because the two device writes below go past the
    // engine, and the pair has to be written back after the draw.
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &srcBlend);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dstBlend);
    RwD3D8SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RwD3D8SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // At full strength the texture is used unscaled. With the blend above the frame becomes frame
    // + texture colour * texture alpha.
    if (coefByte == 255)
    {
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
    else
    {
        // The multiplication copies the byte into the four channels: 128 (0x80) gives 0x80808080.
        // Modulating by it scales the environment to 128/255, about half, before it is blended.
        RwD3D8SetRenderState(D3DRS_TEXTUREFACTOR, coefByte * 0x01010101u);
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    }
    RwUInt32 lighting = 0, zWrite = 0, fog = 0, fogColor = 0;
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    RwD3D8GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    RwD3D8GetRenderState(D3DRS_FOGENABLE, &fog);
    // The stage takes its colour from the texture, and from the factor below full strength, so
    // lighting would add nothing here. The old value is kept because the callback turns lighting
    // on or off for the whole object, not per mesh.
    RwD3D8SetRenderState(D3DRS_LIGHTING, FALSE);
    RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Fog blends towards its colour, and this pass adds to a frame that is already fogged. With
    // the real fog colour a half-fogged pixel would get half of that colour a second time; with
    // black the environment just fades out.
    if (fog)
    {
        RwD3D8GetRenderState(D3DRS_FOGCOLOR, &fogColor);
        RwD3D8SetRenderState(D3DRS_FOGCOLOR, 0);
    }
    // Vertex shader, stream and indices are not set here: they must still be in place from the
    // base draw or, for slot 1, from the bump path. startVertex counts only for meshes without an
    // index buffer.
    _rpMatFXD3D8Draw(mesh, startVertex);
    if (fog)
        RwD3D8SetRenderState(D3DRS_FOGCOLOR, fogColor);
    RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
    RwD3D8SetRenderState(D3DRS_LIGHTING, lighting);
    if (coefByte == 255)
    {
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
    else
    {
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        RwD3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    // Left off whatever the mesh needs; _rpMatFXD3D8VertexAlphaStep compares and sets it again for
    // the next mesh.
    _rwD3D8RenderStateVertexAlphaEnable(FALSE);
    /* The engine's blends were only set on the device: put the device back to them. */
    RwD3D8SetRenderState(D3DRS_SRCBLEND, static_cast<RwUInt32>(srcBlend));
    RwD3D8SetRenderState(D3DRS_DESTBLEND, static_cast<RwUInt32>(dstBlend));
    RwD3D8SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    RwD3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
}

/* Unbinds the stage the environment was drawn from and puts its coordinates back. */
void ReleaseStage(RwUInt32 stage)
{
    RwD3D8SetTexture(nullptr, stage);
    RwD3D8SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // Stage n goes back to coordinate set n, which also clears the generated-coordinate flag that
    // ApplyEnvMapTextureMatrix put in the same state.
    RwD3D8SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
}

// The tests run from the strictest to the cheapest. Transparency comes first, then alpha in the
// environment texture, and only then what the device can add in one pass. TwoPass is the answer
// when nothing better fits. baseUsed must be the texture really bound, or null.
EnvPath ChoosePath(const D3D8MeshInstance *mesh, const MatFXEnvMapData &env, RwUInt32 coefByte, RwTexture *baseUsed)
{
    const rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    const bool transparency = mesh->hasVertexAlpha || mesh->material->color.alpha != 255 ||
                              (baseUsed && _rpMatFXD3D8TextureHasAlpha(baseUsed));
    // In one pass the added environment would be blended with the surface's alpha and fade along
    // with it. A pass of its own weighs it by the environment's alpha instead, unless the material
    // asks for frame-buffer alpha.
    if (!env.useFrameBufferAlpha && transparency)
        return EnvPath::TwoPass;
    // The fixed one-pass set-up reads only the environment's colour, so an environment with alpha
    // goes to a shader or to the second pass, whose blend uses that alpha.
    if (_rpMatFXD3D8TextureHasAlpha(env.texture))
        return m.shaders[rpMATFXENVMAPPS] ? EnvPath::Shader : EnvPath::TwoPass;
    // Multiply-add covers any strength. Without it only 255 can go in one pass: a byte of 200
    // falls through to TwoPass. At 255 with a base the device must have accepted the plain add, or
    // not have been asked yet, so that DrawOnePass can ask it.
    if (m.multiplyAdd || (coefByte == 255 && (!baseUsed || m.envAdd || m.envValidationPending)))
        return EnvPath::OnePass;
    return EnvPath::TwoPass;
}

void DrawShader(const D3D8MeshInstance *mesh, const MatFXEnvMapData &env, RwTexture *baseUsed)
{
    // The shader gets the coefficient as it stands, not rounded to a byte, repeated in the four
    // components of constant 0.
    const RwReal c0[4] = {env.coef, env.coef, env.coef, env.coef};
    RwD3D8SetPixelShaderConstant(0, c0, 1);
    // The environment sits on the first free stage: 1 behind a base, 0 without one. The shader
    // chosen below has to match that layout.
    const RwUInt32 stage = baseUsed ? 1 : 0;
    ApplyEnvMapTextureMatrix(env.texture, stage, env.frame);
    RwD3D8SetPixelShader(_rpMatFXD3D8Module.shaders[baseUsed ? rpMATFXENVMAPPS : rpMATFXENVMAPNOBASEPS]);
    // The pixel shader stays set after this draw. The other paths in this file, and the plain and
    // black ones, set shader 0 before they draw.
    _rpMatFXD3D8Draw(mesh, mesh->baseIndex);
    ReleaseStage(stage);
}

void DrawOnePass(const D3D8MeshInstance *mesh, const MatFXEnvMapData &env, RwUInt32 coefByte, RwTexture *baseUsed)
{
    rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    // With no base and full strength the environment fits on stage 0, so this case needs neither a
    // second stage nor multiply-add nor the validation below.
    if (coefByte == 255 && !baseUsed)
    {
        ApplyEnvMapTextureMatrix(env.texture, 0, env.frame);
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
        _rpMatFXD3D8Draw(mesh, mesh->baseIndex);
        ReleaseStage(0);
        return;
    }
    ApplyEnvMapTextureMatrix(env.texture, 1, env.frame);
    // Multiply-add computes argument 0 + argument 1 * argument 2, here stage 0's result +
    // environment * factor. A coefficient of 0.5 becomes byte 128, so about 0.502 of the
    // environment is added.
    if (coefByte < 255)
    {
        RwD3D8SetRenderState(D3DRS_TEXTUREFACTOR, coefByte * 0x01010101u);
        RwD3D8SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
        RwD3D8SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
        RwD3D8SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        RwD3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    }
    else
    {
        RwD3D8SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
        RwD3D8SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        RwD3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        // Asked once, at this point, because the device judges the textures and stage states set
        // at the moment of the call. The answer stays in envAdd, where ChoosePath reads it for
        // later meshes.
        if (m.envValidationPending)
        {
            m.envAdd = _rpMatFXD3D8ValidateOnePass();
            m.envValidationPending = FALSE;
        }
    }
    _rpMatFXD3D8Draw(mesh, mesh->baseIndex);
    ReleaseStage(1);
}

} // namespace

// Draws one environment slot. Slot 0 draws the whole mesh, base included, and sets its own stream
// and shaders; slot 1 adds only the environment and relies on what the bump path set. The texture
// bound is the one in the material's record, so envMapTexture has to be that same texture.
void _rpMatFXD3D8AtomicMatFXEnvRender(const D3D8MeshInstance *mesh, RwUInt32 flags, RwInt32 pass,
                                      RwTexture *baseTexture, RwTexture *envMapTexture, RwUInt32 startVertex)
{
    RWFUNCTION();
    const RpMatFXMaterialData *data = *MATFXMATERIALGETCONSTDATA(mesh->material);
    RWASSERTRET(data && pass >= 0 && pass < rpMAXPASS);
    const MatFXEnvMapData &env = data->data[pass].data.envMap;
    const RwUInt32 coefByte = _rpMatFXD3D8CoefByte(env.coef);
    // No visible environment. Slot 0 must still draw the mesh, so it takes the plain path; in slot
    // 1 the mesh is already on the frame and nothing is left to do. A coefficient of 0.001 rounds
    // to byte 0 and ends here too.
    if (coefByte == 0 || !envMapTexture)
    {
        if (pass == 0)
            _rpMatFXD3D8AtomicMatFXDefaultRender(mesh, flags, baseTexture);
        return;
    }
    _rpMatFXD3D8VertexAlphaStep(mesh);
    if (pass == 1)
    {
        EnvironmentPass(mesh, env, coefByte, startVertex);
        return;
    }

    // Stays null unless the mesh is flagged textured and has a texture. The stage layout and the
    // shader choice follow this, not baseTexture.
    RwTexture *baseUsed = nullptr;
    bool palettes = false;
    if ((flags & kFlagsTextured) && baseTexture)
    {
        RwD3D8SetTexture(baseTexture, 0);
        baseUsed = baseTexture;
        // Direct3D 8 has one current palette for the device, so two different palettised textures
        // cannot be sampled in one draw. The same texture in both roles shares its palette and is
        // let through.
        if (baseTexture != envMapTexture && _rpMatFXD3D8TexturePalettised(baseTexture) &&
            _rpMatFXD3D8TexturePalettised(envMapTexture))
        {
            _rpMatFXD3D8PaletteWarning(&_rpMatFXD3D8Module.envPaletteWarned, "MatFX plugin (EnvMap)", baseTexture,
                                       envMapTexture);
            palettes = true;
        }
    }
    else
        RwD3D8SetTexture(nullptr, 0);

    // The palette conflict outranks ChoosePath, since two passes bind one texture at a time.
    const EnvPath path = palettes ? EnvPath::TwoPass : ChoosePath(mesh, env, coefByte, baseUsed);
    RwD3D8SetVertexShader(mesh->vertexShader);
    RwD3D8SetStreamSource(0, mesh->vertexBuffer, static_cast<RwUInt32>(mesh->stride));
    // Indexed meshes get their vertex offset here, through the base index. Unindexed ones get the
    // same offset as the start vertex of the draw call.
    if (mesh->indexBuffer)
        RwD3D8SetIndices(mesh->indexBuffer, mesh->baseIndex);
    if (path != EnvPath::Shader)
        RwD3D8SetPixelShader(0);
    switch (path)
    {
    case EnvPath::TwoPass:
        _rpMatFXD3D8Draw(mesh, mesh->baseIndex);
        // Has to follow the base: it adds to the colour already on the frame, and it reuses the
        // stream and indices set above.
        EnvironmentPass(mesh, env, coefByte, mesh->baseIndex);
        break;
    case EnvPath::Shader: DrawShader(mesh, env, baseUsed); break;
    case EnvPath::OnePass: DrawOnePass(mesh, env, coefByte, baseUsed); break;
    }
}
