// Shader token streams: ps.1.x pixel-shader programs and vertex-shader
// declarations, decoded into records a back end can translate.
//
// Pixel shaders are handed over in the platform's own public token format
// (see d3d8.h): the material effects' six programs are written as token
// arrays. Decoding never reads past the end token or past maxTokens, and
// refuses what the stand-in could not translate (unknown opcodes, registers
// beyond r1, v1, c7 and t3, swizzles other than the identity and the
// replicated alpha or blue).
#include "d3d8_internal.h"

#include <string.h>

namespace d3d8 {

namespace {

// Sources an opcode reads; -1 for opcodes the stand-in does not run.
int PixelSourceCount(DWORD opcode) {
    switch (opcode) {
    case D3DSIO_NOP:
        return 0;
    case D3DSIO_MOV:
        return 1;
    case D3DSIO_ADD:
    case D3DSIO_SUB:
    case D3DSIO_MUL:
    case D3DSIO_DP3:
    case D3DSIO_DP4:
        return 2;
    case D3DSIO_MAD:
    case D3DSIO_LRP:
    case D3DSIO_CND:
        return 3;
    case D3DSIO_TEX:
    case D3DSIO_TEXCOORD:
    case D3DSIO_TEXKILL:
        return 0; // destination only
    default:
        return -1;
    }
}

// Number of registers accepted per type. A limit of 0 refuses every index, and so the whole type.
UINT RegisterLimit(DWORD type) {
    switch (type) {
    case D3DSPR_TEMP:
        return 2;
    case D3DSPR_INPUT:
        return 2;
    case D3DSPR_CONST:
        return 8;
    case D3DSPR_TEXTURE:
        return 4;
    default:
        return 0;
    }
}

// Decodes one parameter token as a destination or a source. On false, out may be partly filled and
// must not be used.
bool DecodeParam(DWORD token, bool dest, PixelShaderParam *out) {
    // Bit 31 marks parameter tokens; an instruction token found here means that a parameter is
    // absent.
    if (!(token & 0x80000000u)) {
        return false;
    }
    DWORD type = (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
    UINT index = token & D3DSP_REGNUM_MASK;
    if (index >= RegisterLimit(type)) {
        return false;
    }
    memset(out, 0, sizeof(*out));
    out->type = (D3DSHADER_PARAM_REGISTER_TYPE)type;
    out->index = index;
    if (dest) {
        out->writeMask = token & D3DSP_WRITEMASK_ALL;
        out->modifier = (token >> 20) & 0xF;
        // The shift is kept as its four raw bits, so a divide by two arrives as 0xF and not as -1.
        out->shift = (token >> 24) & 0xF;
        // An empty write mask is refused, as is any modifier other than none or saturate. Bits 11
        // to 15 must be zero.
        return out->writeMask != 0 && out->modifier <= 1 && (token & 0x0000F800u) == 0;
    }
    out->swizzle = (token >> D3DSP_SWIZZLE_SHIFT) & 0xFF;
    out->modifier = (token >> D3DSP_SRCMOD_SHIFT) & 0xF;
    // Two bits select each component, lowest first: 0xE4 is 3, 2, 1, 0 from the top, each
    // component from itself; 0xFF takes alpha four times and 0xAA blue.
    bool swizzleOk = out->swizzle == 0xE4 || out->swizzle == 0xFF || out->swizzle == 0xAA;
    return swizzleOk && out->modifier <= (D3DSPSM_X2NEG >> D3DSP_SRCMOD_SHIFT) && (token & 0x0000F800u) == 0;
}

// Bytes taken by a declaration data type, or 0 for an unknown one, which the caller refuses.
UINT DeclTypeSize(UINT type) {
    static const UINT kSizes[8] = {4, 8, 12, 16, 4, 4, 4, 8};
    return type < 8 ? kSizes[type] : 0;
}

} // namespace

// Walks the stream once, with i at an instruction token at the top of each round. A failure can
// leave version and some instructions in out, so its contents count only on D3D_OK.
HRESULT DecodePixelShader(const DWORD *tokens, size_t maxTokens, DWORD maxVersion, PixelShader *out) {
    if (!tokens || maxTokens < 2) {
        return D3DERR_INVALIDCALL;
    }
    DWORD version = tokens[0];
    // Accepts 1.0 and 1.1, up to maxVersion: 0xFFFF0101 is ps.1.1 and needs a maxVersion whose low
    // word is at least 0x0101.
    if ((version & 0xFFFF0000u) != 0xFFFF0000u || ((version >> 8) & 0xFF) != 1 || (version & 0xFF) > 1 ||
        (version & 0xFFFF) > (maxVersion & 0xFFFF)) {
        return D3DERR_INVALIDCALL;
    }
    out->version = version;
    out->instructions.clear();
    size_t i = 1;
    while (i < maxTokens) {
        DWORD t = tokens[i];
        DWORD opcode = t & 0xFFFF;
        // The whole token is compared, before the opcode is looked at alone. The copy includes the
        // end token, and a program without instructions is refused.
        if (t == D3DPS_END()) {
            out->tokens.assign(tokens, tokens + i + 1);
            return out->instructions.empty() ? D3DERR_INVALIDCALL : D3D_OK;
        }
        // 0x0003FFFE is a comment with 3 tokens of text, so i moves on by 4. A length reaching
        // past maxTokens just ends the loop and fails below.
        if (opcode == D3DSIO_COMMENT) {
            size_t length = (t >> 16) & 0x7FFF;
            i += 1 + length;
            continue;
        }
        // Only the opcode and the co-issue bit may be set. This also catches a surplus parameter
        // token, whose bit 31 is set.
        if (t & ~(0xFFFFu | D3DSI_COISSUE)) {
            return D3DERR_INVALIDCALL;
        }
        PixelShaderInstruction ins;
        memset(&ins, 0, sizeof(ins));
        ins.opcode = (D3DSHADER_INSTRUCTION_OPCODE_TYPE)opcode;
        ins.coissue = (t & D3DSI_COISSUE) != 0;
        // Testing the previous instruction's flag as well keeps three instructions from being
        // chained together.
        if (ins.coissue && (out->instructions.empty() || out->instructions.back().coissue)) {
            return D3DERR_INVALIDCALL; // the second of a pair needs a first
        }
        ++i;
        if (opcode == D3DSIO_DEF) {
            // A definition takes five tokens, the constant register and four values, and the limit
            // is checked for all of them before any is read.
            if (i + 5 > maxTokens || !DecodeParam(tokens[i], true, &ins.dest) || ins.dest.type != D3DSPR_CONST) {
                return D3DERR_INVALIDCALL;
            }
            // The values are copied as bits, with no numeric conversion.
            memcpy(ins.constant, &tokens[i + 1], sizeof(ins.constant));
            i += 5;
            out->instructions.push_back(ins);
            continue;
        }
        int sources = PixelSourceCount(opcode);
        if (sources < 0) {
            return D3DERR_INVALIDCALL;
        }
        if (opcode != D3DSIO_NOP) {
            if (i >= maxTokens || !DecodeParam(tokens[i], true, &ins.dest)) {
                return D3DERR_INVALIDCALL;
            }
            ++i;
            bool texOp = opcode == D3DSIO_TEX || opcode == D3DSIO_TEXCOORD || opcode == D3DSIO_TEXKILL;
            // Texture opcodes must name a t register. Arithmetic may write r or t registers, never
            // v or c.
            if (texOp ? ins.dest.type != D3DSPR_TEXTURE
                      : (ins.dest.type != D3DSPR_TEMP && ins.dest.type != D3DSPR_TEXTURE)) {
                return D3DERR_INVALIDCALL;
            }
        }
        ins.sourceCount = (UINT)sources;
        for (int s = 0; s < sources; ++s) {
            if (i >= maxTokens || !DecodeParam(tokens[i], false, &ins.source[s])) {
                return D3DERR_INVALIDCALL;
            }
            ++i;
        }
        out->instructions.push_back(ins);
    }
    return D3DERR_INVALIDCALL; // no end token within the limit
}

// Turns the declaration into elements and strides; the function is only measured and copied, not
// decoded. Elements and strides are added to what out already holds, so pass a fresh one.
// maxTokens applies to each stream separately.
HRESULT DecodeVertexShader(const DWORD *declaration, const DWORD *function, size_t maxTokens, VertexShader *out) {
    if (!declaration) {
        return D3DERR_INVALIDCALL;
    }
    UINT stream = 0;
    bool haveStream = false;
    size_t i = 0;
    for (;; ++i) {
        // Checked before each read, so it also catches a constant or extension block whose length
        // carried i past the limit.
        if (i >= maxTokens) {
            return D3DERR_INVALIDCALL;
        }
        DWORD t = declaration[i];
        if (t == 0xFFFFFFFFu) {
            break;
        }
        // The top three bits give the kind of token.
        DWORD kind = t >> 29;
        switch (kind) {
        case 0: // nop
            break;
        case 1: // stream selector
            if (t & 0x10000000u) {
                return D3DERR_INVALIDCALL; // tessellator streams are not supported
            }
            stream = t & 0xF;
            haveStream = true;
            break;
        case 2: { // stream data: a register or skipped bytes
            if (!haveStream) {
                return D3DERR_INVALIDCALL;
            }
            // The running offset doubles as the stride, so returning to an earlier stream
            // continues where it stopped. Types 2, 4 and 1 in turn get offsets 0, 12 and 16 and
            // leave a stride of 24.
            UINT &offset = out->streamStride[stream];
            if (t & 0x10000000u) {
                // Skipped data is counted in units of four bytes: a count of 2 moves the offset by
                // 8 without adding an element.
                offset += 4 * ((t >> 16) & 0xF);
                break;
            }
            UINT type = (t >> 16) & 0xF;
            UINT size = DeclTypeSize(type);
            if (size == 0 || (t & 0x1F) >= 16) {
                return D3DERR_INVALIDCALL;
            }
            out->elements.push_back(VertexElement{stream, t & 0x1F, type, offset});
            offset += size;
            break;
        }
        case 4: { // constants: count x 4 values follow
            size_t count = (t >> 25) & 0xF;
            // Skips only the values, since the loop's own increment steps over the token itself. A
            // count of 2 skips 8 values.
            i += 4 * count;
            break;
        }
        case 5: { // extension data follows
            size_t count = (t >> 24) & 0x1F;
            i += count;
            break;
        }
        default:
            return D3DERR_INVALIDCALL;
        }
    }
    // i stands on the end token, and the + 1 includes it in the copy.
    out->declaration.assign(declaration, declaration + i + 1);
    out->function.clear();
    if (function) {
        if ((function[0] & 0xFFFF0000u) != 0xFFFE0000u) {
            return D3DERR_INVALIDCALL;
        }
        size_t j = 1;
        for (;; ++j) {
            if (j >= maxTokens) {
                return D3DERR_INVALIDCALL;
            }
            DWORD t = function[j];
            if (t == 0x0000FFFFu) {
                break;
            }
            // Comment text and defined constants are raw data that could equal the end token, so
            // they are skipped whole. The test of bit 31 keeps a parameter token with the same low
            // bits from being taken for an opcode.
            if ((t & 0xFFFF) == D3DSIO_COMMENT && !(t & 0x80000000u)) {
                j += (t >> 16) & 0x7FFF;
            } else if ((t & 0xFFFF) == D3DSIO_DEF && !(t & 0x80000000u)) {
                // One register token and four values follow.
                j += 5;
            }
        }
        out->function.assign(function, function + j + 1);
    }
    return D3D_OK;
}

} // namespace d3d8
