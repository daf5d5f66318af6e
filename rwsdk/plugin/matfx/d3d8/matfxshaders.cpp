/* The six ps.1.0 programs of the effects paths, as token streams the driver
 * creates (and re-creates after a device reset, so they live as long as the
 * process).
 *
 * t0, t1, t2 sample stages 0-2 at their own coordinates; v0 is the diffuse
 * colour; c0 holds the environment coefficient in all four components. The
 * bump maps emboss: the bumped texture is read at the first coordinates
 * weighted by one minus its alpha and at the perturbed second coordinates
 * weighted by its alpha. */
#include "matfxd3d8.h"

namespace
{

constexpr DWORD kVersion = 0xFFFF0100; /* ps.1.0 */
constexpr DWORD kEnd = D3DPS_END();
constexpr DWORD kRgb = D3DSP_WRITEMASK_0 | D3DSP_WRITEMASK_1 | D3DSP_WRITEMASK_2;
constexpr DWORD kAlpha = D3DSP_WRITEMASK_3;

constexpr DWORD R(DWORD i, DWORD mask = D3DSP_WRITEMASK_ALL) { return D3D8PsDst(D3DSPR_TEMP, i, mask); }
constexpr DWORD T(DWORD i) { return D3D8PsDst(D3DSPR_TEXTURE, i); }
constexpr DWORD SrcR(DWORD i) { return D3D8PsSrc(D3DSPR_TEMP, i); }
constexpr DWORD SrcT(DWORD i) { return D3D8PsSrc(D3DSPR_TEXTURE, i); }
constexpr DWORD AlphaR(DWORD i) { return D3D8PsSrc(D3DSPR_TEMP, i, D3DSP_REPLICATEALPHA); }
constexpr DWORD AlphaT(DWORD i) { return D3D8PsSrc(D3DSPR_TEXTURE, i, D3DSP_REPLICATEALPHA); }
constexpr DWORD InvAlphaT(DWORD i) { return D3D8PsSrc(D3DSPR_TEXTURE, i, D3DSP_REPLICATEALPHA, D3DSPSM_COMP); }
constexpr DWORD V0 = D3D8PsSrc(D3DSPR_INPUT, 0);
constexpr DWORD AlphaV0 = D3D8PsSrc(D3DSPR_INPUT, 0, D3DSP_REPLICATEALPHA);
constexpr DWORD C0 = D3D8PsSrc(D3DSPR_CONST, 0);
constexpr DWORD kCoMov = D3DSIO_MOV | D3DSI_COISSUE;

/* r0 = t0 x (1 - t0.a); r0 = r0 x v0; r1 = t1 x t1.a; r0 = r1 x v0 + r0 */
#define MATFX_EMBOSS                                                                                 \
    D3DSIO_MUL, R(0), SrcT(0), InvAlphaT(0), D3DSIO_MUL, R(0), SrcR(0), V0, D3DSIO_MUL, R(1), SrcT(1), \
        AlphaT(1), D3DSIO_MAD, R(0), SrcR(1), V0, SrcR(0)

const DWORD kBumpMapPS[] = {kVersion, D3DSIO_TEX, T(0), D3DSIO_TEX, T(1), MATFX_EMBOSS, kEnd};

const DWORD kEnvMapPS[] = {kVersion,   D3DSIO_TEX, T(0),    D3DSIO_TEX, T(1),     D3DSIO_MUL, R(0),
                           SrcT(0),    V0,         D3DSIO_MUL, R(1),    SrcT(1),  AlphaT(1),  D3DSIO_MAD,
                           R(0, kRgb), SrcR(1),    C0,         SrcR(0), kEnd};

const DWORD kEnvMapNoBasePS[] = {kVersion,   D3DSIO_TEX, T(0), D3DSIO_MUL, R(0),   SrcT(0),      AlphaT(0),
                                 D3DSIO_MAD, R(0, kRgb), SrcR(0), C0,      V0,     kCoMov,       R(0, kAlpha),
                                 AlphaV0,    kEnd};

const DWORD kBumpEnvMapPS[] = {kVersion,  D3DSIO_TEX, T(0),      D3DSIO_TEX, T(1), D3DSIO_TEX, T(2), MATFX_EMBOSS,
                               D3DSIO_MUL, R(1),      SrcT(2),   AlphaT(2),  D3DSIO_MAD, R(0), SrcR(1), C0,
                               SrcR(0),   kEnd};

/* The embossed colour keeps t0's alpha through the products, so the environment is weighted by
 * the frame-buffer alpha the base leaves. */
#define MATFX_EMBOSS_KEEPALPHA                                                                          \
    D3DSIO_MUL, R(0, kRgb), SrcT(0), InvAlphaT(0), kCoMov, R(0, kAlpha), AlphaT(0), D3DSIO_MUL, R(0),      \
        SrcR(0), V0, D3DSIO_MUL, R(1, kRgb), SrcT(1), AlphaT(1), kCoMov, R(1, kAlpha), AlphaT(1), D3DSIO_MAD, \
        R(0), SrcR(1), V0, SrcR(0)

const DWORD kBumpEnvMapFBAlphaPS[] = {kVersion,   D3DSIO_TEX, T(0),      D3DSIO_TEX, T(1),     D3DSIO_TEX,
                                      T(2),       MATFX_EMBOSS_KEEPALPHA, D3DSIO_MUL, R(1),     SrcT(2),
                                      AlphaT(2),  D3DSIO_MUL, R(1),      SrcR(1),    AlphaR(0), D3DSIO_MAD,
                                      R(0),       SrcR(1),    C0,        SrcR(0),    kEnd};

const DWORD kBumpEnvMapFBAlphaNoEnvAlphaPS[] = {kVersion,  D3DSIO_TEX, T(0), D3DSIO_TEX, T(1),    D3DSIO_TEX, T(2),
                                                MATFX_EMBOSS_KEEPALPHA, D3DSIO_MUL, R(1), SrcT(2), AlphaR(0),
                                                D3DSIO_MAD, R(0),       SrcR(1),    C0,   SrcR(0), kEnd};

#undef MATFX_EMBOSS
#undef MATFX_EMBOSS_KEEPALPHA

const DWORD *const kShaders[rpMATFXNUMSHADERS] = {kBumpMapPS,           kEnvMapPS,
                                                  kEnvMapNoBasePS,      kBumpEnvMapPS,
                                                  kBumpEnvMapFBAlphaPS, kBumpEnvMapFBAlphaNoEnvAlphaPS};

} // namespace

const RwUInt32 *_rpMatFXD3D8ShaderTokens(rpMatFXD3D8Shader shader)
{
    return shader >= 0 && shader < rpMATFXNUMSHADERS ? reinterpret_cast<const RwUInt32 *>(kShaders[shader])
                                                     : nullptr;
}
