// Drawing in the OpenGL back end: from a validated draw and the device's
// state to OpenGL calls.
//
// Every draw condenses the state into a ProgramKey and a RasterState and
// compares them with what the last draw left; only differences reach OpenGL.
// Uniform groups are rebuilt when their inputs change (compared as bytes) and
// sent to a program only when it holds an older version, so a draw that
// changes only the world matrix sends two matrices. Vertex and index buffers
// are the device's own buffers mirrored in OpenGL; draws from the caller's
// memory are appended to two streaming rings, which are orphaned rather than
// waited on when they wrap.
#include "d3d8_gl.h"
#include "d3d8_gl_internal.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace d3d8 {
namespace glb {

// ---- Vertex input ----

namespace {

// Describes n consecutive floats at a byte offset in the vertex. The functions below zero their
// VertexInput first, so an attribute that is never assigned keeps size 0, and the rest of the code
// reads size 0 as "this vertex has no such attribute".
AttributeSpec Floats(GLint n, UINT offset, UINT stream = 0) { return AttributeSpec{n, GL_FLOAT, GL_FALSE, stream, offset}; }
// A Direct3D colour is a 32-bit ARGB value, which lies in memory as blue, green, red, alpha.
// Passing GL_BGRA in place of a component count makes OpenGL swap them back, and normalising maps
// 0-255 to 0-1. Code that reads the size as a number must handle GL_BGRA first, as
// InputOfDeclaration does for texture sets.
AttributeSpec Color(UINT offset, UINT stream = 0) {
    return AttributeSpec{GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stream, offset};
}

} // namespace

// Walks the vertex layout a flexible vertex format implies. The order of the tests is the order of
// the fields in memory, so each present field advances the offset for those after it and the final
// offset is the stride. For example XYZ, normal, diffuse and one 2D set give offsets 0, 12, 24 and
// 28 and a stride of 36.
VertexInput InputOfFvf(DWORD fvf) {
    VertexInput in;
    // Clearing the whole structure, padding included, matters because it later becomes part of an
    // InputBinding, which is hashed and compared as raw bytes.
    memset(&in, 0, sizeof(in));
    in.supported = 1;
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    UINT offset;
    if (position == D3DFVF_XYZRHW) {
        in.attr[kAttrPosition] = Floats(4, 0);
        in.transformed = 1;
        offset = 16;
    } else {
        in.attr[kAttrPosition] = Floats(3, 0);
        offset = 12;
        if (position >= D3DFVF_XYZB1) {
            // The position codes rise by 2 for each extra weight, starting just after XYZRHW. With
            // two weights the code is 8, so (8 - 4) / 2 = 2 floats are skipped and the next field
            // starts at 12 + 8 = 20.
            offset += 4 * ((position - D3DFVF_XYZRHW) / 2); // blend weights, not used here
        }
    }
    if (fvf & D3DFVF_NORMAL) {
        in.attr[kAttrNormal] = Floats(3, offset);
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        in.attr[kAttrPointSize] = Floats(1, offset);
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        in.attr[kAttrDiffuse] = Color(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        in.attr[kAttrSpecular] = Color(offset);
        offset += 4;
    }
    UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The two-bit size code of a texture set isn't the size itself: 0 means two floats, 1 three, 2
    // four and 3 one. Set i has its code at bit 16 + 2i, so a format without any such bits has 2D
    // sets throughout.
    static const UINT kComponents[4] = {2, 3, 4, 1};
    for (UINT i = 0; i < sets && i < 8; ++i) {
        UINT n = kComponents[(fvf >> (16 + 2 * i)) & 3];
        in.attr[kAttrTexCoord0 + i] = Floats((GLint)n, offset);
        in.texSetSize[i] = n;
        offset += 4 * n;
    }
    in.streamStride[0] = offset;
    return in;
}

// Builds the same description as InputOfFvf from a shader declaration, whose elements may come
// from several streams. The transformed flag stays 0, so vertices drawn through a declaration go
// through the world, view and projection matrices.
VertexInput InputOfDeclaration(const VertexShader &shader) {
    VertexInput in;
    memset(&in, 0, sizeof(in));
    in.supported = shader.function.empty() ? 1 : 0; // programmable vertex shaders are not translated
    for (const VertexElement &e : shader.elements) {
        AttributeSpec attribute;
        // Types 0 to 3 are one to four floats, which the default case turns into a count by adding
        // 1. Type 4 is a colour, 5 four unsigned bytes, and 6 and 7 two and four shorts. The bytes
        // and shorts aren't normalised, so a byte of 200 reaches the shader as 200.0.
        switch (e.type) {
        case 4:
            attribute = Color(e.offset, e.stream);
            break;
        case 5:
            attribute = AttributeSpec{4, GL_UNSIGNED_BYTE, GL_FALSE, e.stream, e.offset};
            break;
        case 6:
        case 7:
            attribute = AttributeSpec{e.type == 6 ? 2 : 4, GL_SHORT, GL_FALSE, e.stream, e.offset};
            break;
        default:
            attribute = Floats((GLint)e.type + 1, e.offset, e.stream);
            break;
        }
        // Fixed-function registers: 0 position, 3 normal, 4 point size, 5 diffuse, 6 specular, 7-14 sets.
        int location = -1;
        if (e.reg == 0) {
            location = kAttrPosition;
        } else if (e.reg >= 3 && e.reg <= 6) {
            location = (int)kAttrNormal + (int)(e.reg - 3);
        } else if (e.reg >= 7 && e.reg <= 14) {
            location = (int)kAttrTexCoord0 + (int)(e.reg - 7);
            in.texSetSize[e.reg - 7] = attribute.size == GL_BGRA ? 4 : (UINT)attribute.size;
        }
        if (location >= 0) {
            in.attr[location] = attribute;
        }
    }
    for (UINT s = 0; s < kMaxStreams; ++s) {
        in.streamStride[s] = shader.streamStride[s];
    }
    return in;
}

// ---- Program keys ----

namespace {

// Where a material colour comes from (0 the material, 1 the vertex's diffuse, 2 its specular); the
// program falls back to the material when the vertex lacks the colour.
float ColorSource(DWORD source, bool colorVertex) {
    if (!colorVertex) {
        return 0.0f;
    }
    return source == D3DMCS_COLOR1 ? 1.0f : (source == D3DMCS_COLOR2 ? 2.0f : 0.0f);
}

// Tells whether a stage operation needs its texture, so that a bound but unread texture neither
// changes the program nor gets bound. The two texture-alpha blends read it whatever their
// arguments say. Otherwise only arguments the operation uses count: argument 0 for the
// three-argument operations alone, and the selecting operations ignore the argument they don't
// select.
bool ReadsTexture(DWORD op, const DWORD args[3]) {
    if (op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM) {
        return true;
    }
    bool three = op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP;
    for (int a = 0; a < 3; ++a) {
        bool used = a == 0 ? three : (a == 1 ? op != D3DTOP_SELECTARG2 : (op != D3DTOP_SELECTARG1 || three));
        if (used && (args[a] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) {
            return true;
        }
    }
    return false;
}

// Returns 0 for no texture, 1 for any texture that isn't a cube and 2 for a cube.
// BindStageTextures relies on 0 for null: a stage whose key has a nonzero kind has a texture to
// dereference.
BYTE TextureKind(const Resource *r) {
    if (!r) {
        return 0;
    }
    return r->Kind() == ObjectKind::CubeTexture ? 2 : 1;
}

// Records where a stage gets its coordinates. The low half of the index state names a vertex set
// and the high half a generated source: 0x20001 gives set 1, source 2 and size 3. A set number
// above 7 falls back to 0. Already transformed vertices have no camera-space position or normal to
// generate from, so they use their own sets and no matrix.
void StageCoordinates(const DeviceState &state, const VertexInput &input, int s, StageKey *st) {
    DWORD index = state.stageState[s][D3DTSS_TEXCOORDINDEX];
    DWORD flags = state.stageState[s][D3DTSS_TEXTURETRANSFORMFLAGS];
    st->coords = 1;
    st->coordSet = (BYTE)((index & 0xFFFF) < 8 ? (index & 0xFFFF) : 0);
    DWORD gen = index >> 16;
    st->coordGen = (BYTE)(input.transformed || gen > 3 ? 0 : gen);
    // Generated coordinates have three components. Otherwise the size is that of the vertex's set,
    // and it is 0 when the vertex lacks the set.
    st->coordSize = (BYTE)(st->coordGen == 0 ? input.texSetSize[st->coordSet] : 3);
    // The low byte holds the number of transformed components, and the projection flag lies above
    // it. Only counts 1 to 4 ask for a transform, and the projection flag is recorded only along
    // with one.
    DWORD count = flags & 0xFF;
    if (!input.transformed && count >= 1 && count <= 4) {
        st->transformCount = (BYTE)count;
        st->projected = (flags & D3DTTFF_PROJECTED) ? 1 : 0;
    }
}

} // namespace

// Condenses the draw into just the facts that change the shader text; values such as colours and
// matrices go through uniforms. State that can't matter for this draw is left at 0, so that two
// draws that differ only in such state share one program.
void GLBackend::BuildKey(const DeviceState &state, const DrawCall &call, const VertexInput &input,
                         ProgramKey *key) const {
    ProgramKey &k = *key;
    // The key is compared with memcmp in Draw, so its padding must be zero as well as its unused
    // fields.
    memset(&k, 0, sizeof(k));
    const DWORD *rs = state.renderState;
    k.transformed = input.transformed;
    k.hasNormal = input.attr[kAttrNormal].size != 0;
    k.hasPointSize = input.attr[kAttrPointSize].size != 0;
    k.hasDiffuse = input.attr[kAttrDiffuse].size != 0;
    k.hasSpecular = input.attr[kAttrSpecular].size != 0;
    k.specular = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
    if (!input.transformed) {
        k.localViewer = rs[D3DRS_LOCALVIEWER] ? 1 : 0;
        k.lighting = rs[D3DRS_LIGHTING] ? 1 : 0;
    }
    if (k.lighting) {
        // Slots are given out in the iteration order of state.lights, up to eight enabled lights.
        // UpdateLightingUniforms walks the same container with the same test and limit, so slot i
        // has its type here and its values there. Changing one loop without the other would mix up
        // the lights.
        for (const auto &l : state.lights) {
            if (l.second.enabled && k.lightCount < 8) {
                k.lightType[k.lightCount++] = (BYTE)l.second.light.Type;
            }
        }
        // Rounding up to an even count halves the number of light counts that need programs of
        // their own. Three lights become four, and seven become eight, which still fits. The added
        // light has zero colours, so it contributes nothing.
        if (k.lightCount % 2) {
            k.lightType[k.lightCount++] = D3DLIGHT_DIRECTIONAL; // all zeros in the uniforms
        }
    }
    // The fog kind is 0 for none, 2 for a table mode, 1 for a vertex mode and 3 when fog is on but
    // neither mode applies. A valid table mode wins over a vertex mode, and a vertex mode needs
    // vertices that aren't transformed yet.
    if (rs[D3DRS_FOGENABLE]) {
        DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
        if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR) {
            k.fog = 2;
            k.fogMode = (BYTE)table;
            // Eye-relative depth with a perspective projection, device depth otherwise.
            k.fogW = state.transform[1]._34 != 0.0f ? 1 : 0;
        } else if (!input.transformed && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR) {
            k.fog = 1;
            k.fogMode = (BYTE)vertex;
            k.fogRange = rs[D3DRS_RANGEFOGENABLE] ? 1 : 0;
        } else {
            k.fog = 3;
        }
    }
    k.flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? 1 : 0;
    // Point fill mode also counts as drawing points, so a triangle draw in that mode gets a
    // program that handles point state.
    k.points = call.type == D3DPT_POINTLIST || rs[D3DRS_FILLMODE] == D3DFILL_POINT;
    if (k.points) {
        k.pointScale = rs[D3DRS_POINTSCALEENABLE] ? 1 : 0;
        k.pointSprite = rs[D3DRS_POINTSPRITEENABLE] ? 1 : 0;
    }
    // A zero alphaFunc means that the test is off. With the test on, a function outside the
    // Direct3D range is treated as "always", so an odd value can't produce a key that the
    // generator has no case for.
    if (rs[D3DRS_ALPHATESTENABLE]) {
        DWORD f = rs[D3DRS_ALPHAFUNC];
        k.alphaFunc = (BYTE)(f >= D3DCMP_NEVER && f <= D3DCMP_ALWAYS ? f : D3DCMP_ALWAYS);
    }
    BuildStageKeys(state, call, input, &k);
    // A normal that nothing reads is left out, so such draws share the program of vertices without one.
    bool normalRead = k.lighting != 0;
    for (const StageKey &st : k.stage) {
        normalRead = normalRead || (st.coords && (st.coordGen == 1 || st.coordGen == 3));
    }
    k.hasNormal = k.hasNormal && normalRead;
}

void GLBackend::BuildStageKeys(const DeviceState &state, const DrawCall &call, const VertexInput &input,
                               ProgramKey *key) const {
    ProgramKey &k = *key;
    // With a pixel shader the stage operations don't apply, so stageCount stays 0 and only the
    // stages its texture instructions name are filled in. The destination register's number is
    // also the stage number. TEXCOORD and TEXKILL need coordinates but no sampler, so their
    // texture kind stays 0 unless a TEX names the same stage.
    if (call.pixelShader) {
        k.pixelShader = state.pixelShader;
        for (const PixelShaderInstruction &ins : call.pixelShader->instructions) {
            bool tex = ins.opcode == D3DSIO_TEX;
            if ((tex || ins.opcode == D3DSIO_TEXCOORD || ins.opcode == D3DSIO_TEXKILL) && ins.dest.index < 4) {
                int s = (int)ins.dest.index;
                StageCoordinates(state, input, s, &k.stage[s]);
                if (tex) {
                    k.stage[s].texture = TextureKind(state.texture[s]);
                }
            }
        }
        return;
    }
    int s = 0;
    for (; s < (int)kMaxStages; ++s) {
        const DWORD *ss = state.stageState[s];
        DWORD colorOp = ss[D3DTSS_COLOROP];
        // The first disabled stage ends the chain, even if later ones are set up. Zero and values
        // beyond the last known operation count as disabled too.
        if (colorOp == D3DTOP_DISABLE || colorOp > D3DTOP_LERP || colorOp == 0) {
            break;
        }
        StageKey &st = k.stage[s];
        DWORD colorArgs[3] = {ss[D3DTSS_COLORARG0], ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2]};
        DWORD alphaArgs[3] = {ss[D3DTSS_ALPHAARG0], ss[D3DTSS_ALPHAARG1], ss[D3DTSS_ALPHAARG2]};
        DWORD alphaOp = ss[D3DTSS_ALPHAOP];
        if (alphaOp > D3DTOP_LERP || alphaOp == 0) {
            alphaOp = D3DTOP_DISABLE;
        }
        st.colorOp = (BYTE)colorOp;
        st.alphaOp = (BYTE)alphaOp;
        // Selecting either argument's alpha is modulating it by 1: a uniform picks, one program serves.
        if (s < (int)kUniformAlphaStages && (alphaOp == D3DTOP_SELECTARG1 || alphaOp == D3DTOP_SELECTARG2)) {
            st.alphaOp = D3DTOP_MODULATE;
        }
        for (int a = 0; a < 3; ++a) {
            // Six bits keep the argument's source in the low four and the complement and
            // alpha-replicate flags above them. Both flags change the generated code, so they have
            // to stay in the key.
            st.colorArg[a] = (BYTE)(colorArgs[a] & 0x3F);
            st.alphaArg[a] = (BYTE)(alphaArgs[a] & 0x3F);
        }
        st.resultTemp = (ss[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP ? 1 : 0;
        bool reads = ReadsTexture(colorOp, colorArgs) ||
                     (alphaOp != D3DTOP_DISABLE && ReadsTexture(alphaOp, alphaArgs));
        // A stage that wants a texture but has none bound keeps texture kind 0 and no coordinates,
        // so BindStageTextures passes over it.
        if (reads && state.texture[s]) {
            st.texture = TextureKind(state.texture[s]);
            StageCoordinates(state, input, s, &st);
            // A 2D stage reads x and y alone, and at least two components reach the transform:
            // without one the identity is applied (the components past y differ, unread), so one
            // program serves the stage with and without a transform.
            if (st.texture == 1 && !st.projected && st.coordSize >= 2 && !input.transformed) {
                st.transformCount = 1;
            }
        }
    }
    // The loop leaves s at the first disabled stage, or at kMaxStages when all are in use, so s is
    // the number of active stages.
    k.stageCount = (BYTE)s;
}

// ---- Programs ----

namespace {

// Returns 0 on failure, after printing the log together with the generated source. FindProgram
// links only when both shaders are nonzero.
GLuint Compile(GLenum type, const std::string &source) {
    GLuint shader = gl.CreateShader(type);
    const char *text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        fprintf(stderr, "d3d8 OpenGL: a generated %s shader did not compile:\n%s\n%s\n",
                type == GL_VERTEX_SHADER ? "vertex" : "fragment", log, text);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

namespace {
int g_ProgramCount = 0;
int g_CompilerReleaseCount = 0;
} // namespace

// Looks the key up and, on a miss, generates, compiles and links a program. The entry is created
// before compiling, so a failure leaves an entry with name 0 that Draw recognises. Draw keeps the
// returned pointer in m_LastProgram, so the container must not move its elements when others are
// inserted.
Program *GLBackend::FindProgram(const ProgramKey &key, const PixelShader *ps) {
    auto it = m_Programs.find(key);
    if (it != m_Programs.end()) {
        return &it->second;
    }
    Program &program = m_Programs[key];
    ++g_ProgramCount;
    GLuint vs = Compile(GL_VERTEX_SHADER, VertexShaderSource(key));
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentShaderSource(key, ps));
    if (vs && fs) {
        GLuint p = gl.CreateProgram();
        gl.AttachShader(p, vs);
        gl.AttachShader(p, fs);
        gl.LinkProgram(p);
        GLint ok = 0;
        gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok) {
            program.name = p;
        } else {
            char log[2048];
            gl.GetProgramInfoLog(p, sizeof(log), nullptr, log);
            fprintf(stderr, "d3d8 OpenGL: a generated program did not link: %s\n", log);
            gl.DeleteProgram(p);
        }
    }
    // The shaders are no longer needed once the link is over. OpenGL only marks an attached shader
    // for deletion and frees it together with its program, so a linked program isn't harmed.
    if (vs) {
        gl.DeleteShader(vs);
    }
    if (fs) {
        gl.DeleteShader(fs);
    }
    // The GLSL compiler's built-in function library goes once the program is linked. Mesa builds
    // it at a compile and keeps it (some 6 MB of heap) until released, and a court start compiles
    // its programs as its first draws build the driver's shader variants: kept, the library's
    // pages stayed under those variants for the whole match. The next compile builds it again.
    gl.ReleaseShaderCompiler();
    ++g_CompilerReleaseCount;
    if (!program.name) {
        return &program; // kept empty so that the failure is not retried on every draw
    }
    // Sampler uniforms can only be set on the program in use. m_Program is updated with it so that
    // Draw knows the program is current and doesn't select it a second time.
    gl.UseProgram(program.name);
    m_Program = program.name;
    for (int s = 0; s < (int)kMaxStages; ++s) {
        char name[32];
        // Sampler s reads texture unit s for the life of the program, which is why
        // BindStageTextures can bind by stage number. A sampler that the shader doesn't use has
        // location -1 and is skipped.
        snprintf(name, sizeof(name), "uSampler%d", s);
        GLint location = gl.GetUniformLocation(program.name, name);
        if (location >= 0) {
            gl.Uniform1i(location, s);
        }
    }
    // A location is -1 when the program doesn't use that uniform. The update functions test for
    // this and then skip the work of building or sending the group.
    program.transform = gl.GetUniformLocation(program.name, "uTransform");
    program.screen = gl.GetUniformLocation(program.name, "uScreen");
    program.texture = gl.GetUniformLocation(program.name, "uTexture");
    program.lighting = gl.GetUniformLocation(program.name, "uLighting");
    program.misc = gl.GetUniformLocation(program.name, "uMisc");
    return &program;
}

// ---- Fixed state ----

namespace {

// Direct3D numbers its comparisons from 1 to 8. Index 0, an unset state, and anything above 8
// become "always", which lets everything pass.
GLenum CompareFunc(DWORD f) {
    static const GLenum kFuncs[9] = {GL_ALWAYS, GL_NEVER,   GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= 8 ? kFuncs[f] : GL_ALWAYS;
}

// Covers factors 1 to 11. Values 12 and 13 set both factors at once, and RasterStateOf deals with
// them before calling this; as a destination factor alone they become GL_ONE.
GLenum BlendFactor(DWORD b) {
    static const GLenum kFactors[12] = {GL_ONE,
                                        GL_ZERO,
                                        GL_ONE,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_DST_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA_SATURATE};
    return b < 12 ? kFactors[b] : GL_ONE;
}

// Direct3D's 4 and 5 saturate, as GL_INCR and GL_DECR do, while 7 and 8 wrap round. Unknown values
// keep the stencil unchanged.
GLenum StencilOperation(DWORD op) {
    static const GLenum kOps[9] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op <= 8 ? kOps[op] : GL_KEEP;
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Translates the render states into OpenGL values without making an OpenGL call, so
// ApplyRasterState can compare the result with what is already set.
RasterState RasterStateOf(const DeviceState &state) {
    const DWORD *rs = state.renderState;
    RasterState r;
    memset(&r, 0, sizeof(r));
    // Without a depth surface, or with a format that FindFormat doesn't know, depth is null, and
    // both the depth and stencil tests stay off whatever the render states say. Stencil also needs
    // a format with stencil bits.
    const FormatInfo *depth = state.depthStencil ? FindFormat(state.depthStencil->Format()) : nullptr;
    r.depthTest = depth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    r.depthWrite = rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE;
    r.depthFunc = CompareFunc(rs[D3DRS_ZFUNC]);
    // Drawn upside down, Direct3D's clockwise is OpenGL's counter-clockwise (the front face).
    r.cull = rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW;
    r.cullFace = rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK;
    r.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    DWORD source = rs[D3DRS_SRCBLEND], dest = rs[D3DRS_DESTBLEND];
    if (source == 12 || source == 13) { // both (inverse) source alpha: one setting for both factors
        r.blendSource = source == 12 ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
        r.blendDest = source == 12 ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    } else {
        r.blendSource = BlendFactor(source);
        r.blendDest = BlendFactor(dest);
    }
    static const GLenum kEquations[6] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                         GL_MIN, GL_MAX};
    // Render state 171 selects the blend equation: 1 add, 2 subtract, 3 reverse subtract, 4
    // minimum and 5 maximum. Zero and larger values fall back to add.
    DWORD op = rs[171];
    r.blendEquation = op <= 5 ? kEquations[op] : GL_FUNC_ADD;
    r.stencil = rs[D3DRS_STENCILENABLE] && depth && depth->stencilBits;
    r.stencilFunc = CompareFunc(rs[D3DRS_STENCILFUNC]);
    r.stencilRef = (GLint)rs[D3DRS_STENCILREF];
    r.stencilMask = rs[D3DRS_STENCILMASK];
    r.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
    r.stencilFail = StencilOperation(rs[D3DRS_STENCILFAIL]);
    r.stencilDepthFail = StencilOperation(rs[D3DRS_STENCILZFAIL]);
    r.stencilPass = StencilOperation(rs[D3DRS_STENCILPASS]);
    DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    // Bits 0 to 3 are red, green, blue and alpha, the order glColorMask takes them in. A mask of 7
    // writes the colours and leaves the alpha alone.
    for (int i = 0; i < 4; ++i) {
        r.colorMask[i] = (mask >> i) & 1 ? GL_TRUE : GL_FALSE;
    }
    DWORD fill = rs[D3DRS_FILLMODE];
    r.polygonMode = fill == D3DFILL_POINT ? GL_POINT : (fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    return r;
}

} // namespace

// Sends just the settings that differ from m_Raster, grouped as the OpenGL calls take them: one
// changed stencil operation resends all three. Code that changes any of these settings elsewhere
// must update m_Raster or clear m_RasterValid; otherwise a needed call would be skipped here
// because the cached value still matches.
void GLBackend::ApplyRasterState(const DeviceState &state) {
    RasterState r = RasterStateOf(state);
    RasterState &o = m_Raster;
    bool all = !m_RasterValid;
    if (all || r.depthTest != o.depthTest) {
        SetCap(GL_DEPTH_TEST, r.depthTest);
    }
    if (all || r.depthWrite != o.depthWrite) {
        gl.DepthMask(r.depthWrite);
    }
    if (all || r.depthFunc != o.depthFunc) {
        gl.DepthFunc(r.depthFunc);
    }
    if (all || r.cull != o.cull) {
        SetCap(GL_CULL_FACE, r.cull);
    }
    if (all || r.cullFace != o.cullFace) {
        gl.CullFace(r.cullFace);
    }
    if (all || r.blend != o.blend) {
        SetCap(GL_BLEND, r.blend);
    }
    if (all || r.blendSource != o.blendSource || r.blendDest != o.blendDest) {
        gl.BlendFunc(r.blendSource, r.blendDest);
    }
    if (all || r.blendEquation != o.blendEquation) {
        gl.BlendEquation(r.blendEquation);
    }
    if (all || r.stencil != o.stencil) {
        SetCap(GL_STENCIL_TEST, r.stencil);
    }
    if (all || r.stencilFunc != o.stencilFunc || r.stencilRef != o.stencilRef || r.stencilMask != o.stencilMask) {
        gl.StencilFunc(r.stencilFunc, r.stencilRef, r.stencilMask);
    }
    if (all || r.stencilWriteMask != o.stencilWriteMask) {
        gl.StencilMask(r.stencilWriteMask);
    }
    if (all || r.stencilFail != o.stencilFail || r.stencilDepthFail != o.stencilDepthFail ||
        r.stencilPass != o.stencilPass) {
        gl.StencilOp(r.stencilFail, r.stencilDepthFail, r.stencilPass);
    }
    if (all || memcmp(r.colorMask, o.colorMask, sizeof(r.colorMask)) != 0) {
        gl.ColorMask(r.colorMask[0], r.colorMask[1], r.colorMask[2], r.colorMask[3]);
    }
    if (all || r.polygonMode != o.polygonMode) {
        gl.PolygonMode(GL_FRONT_AND_BACK, r.polygonMode);
    }
    o = r;
    m_RasterValid = true;
}

// Sets the viewport and depth range from the device's viewport, or covers the whole target for
// transformed vertices. As scissor, viewport and range all depend on the kind of vertex, switching
// between the two kinds changes them even when the device's viewport stays the same.
void GLBackend::ApplyViewport(const DeviceState &state, bool transformed) {
    const D3DVIEWPORT8 &v = state.viewport;
    GLint viewport[4];
    float range[2];
    if (transformed) {
        // Screen-space vertices address the whole target; the viewport only clips them.
        viewport[0] = 0;
        viewport[1] = 0;
        viewport[2] = (GLint)state.renderTarget->Width();
        viewport[3] = (GLint)state.renderTarget->Height();
        range[0] = 0.0f;
        range[1] = 1.0f;
        // The rectangle's right and bottom edges are position plus size: X 10 with width 100 gives
        // a right edge of 110.
        RECT clip{(LONG)v.X, (LONG)v.Y, (LONG)(v.X + v.Width), (LONG)(v.Y + v.Height)};
        SetScissor(true, &clip);
    } else {
        viewport[0] = (GLint)v.X;
        viewport[1] = (GLint)v.Y;
        viewport[2] = (GLint)v.Width;
        viewport[3] = (GLint)v.Height;
        range[0] = v.MinZ;
        range[1] = v.MaxZ;
        SetScissor(false, nullptr);
    }
    // RowOf needs the height along with the row, so the conversion waits until both are final. The
    // comparison below then works on the converted values, which are the ones OpenGL was given.
    viewport[1] = RowOf(viewport[1], viewport[3]);
    if (memcmp(viewport, m_Viewport, sizeof(viewport)) != 0) {
        gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        memcpy(m_Viewport, viewport, sizeof(viewport));
    }
    if (range[0] != m_DepthRange[0] || range[1] != m_DepthRange[1]) {
        gl.DepthRange(range[0], range[1]);
        m_DepthRange[0] = range[0];
        m_DepthRange[1] = range[1];
    }
}

// ---- Uniforms ----

namespace {

// Applies a first and then b, for row vectors. The result is built in a local matrix, so out may
// be the same object as either operand.
void Multiply(const D3DMATRIX &a, const D3DMATRIX &b, D3DMATRIX *out) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    *out = r;
}

// Rows of the matrix that carries normals for row vectors: the inverse transpose of the 3 x 3 part.
void NormalMatrix(const D3DMATRIX &m, float out[16]) {
    // The capital letters are the signed cofactors, worked out in double precision. Dividing them
    // by the determinant gives the inverse transpose directly: a scale of 2 along x gives a
    // determinant of 2 and a first entry of 1/2. A matrix that flattens space has determinant 0,
    // and its 3 x 3 part becomes all zeros instead of dividing by zero.
    double a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
    double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    double D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    double G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    double det = a * A + b * B + c * C;
    double s = det != 0.0 ? 1.0 / det : 0.0;
    // inverse = adjugate^T / det; its transpose is the cofactor matrix / det.
    double rows[3][3] = {{A * s, B * s, C * s}, {D * s, E * s, F * s}, {G * s, H * s, I * s}};
    memset(out, 0, 16 * sizeof(float));
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            out[r * 4 + col] = (float)rows[r][col];
        }
    }
    out[15] = 1.0f;
}

void ColorValue(const D3DCOLORVALUE &c, float *out) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Direct3D passes float render states as the bits of a DWORD. The bits have to be copied, as a
// cast would convert the number: 0x3F800000 is 1.0, not about a billion.
float FloatOf(DWORD bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// Treats the point as having w = 1, so the translation in the fourth row applies. It writes three
// floats and leaves the fourth to the caller, which puts the light's range there.
void TransformPoint(const D3DVECTOR &p, const D3DMATRIX &m, float *out) {
    out[0] = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    out[1] = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
    out[2] = p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43;
}

// Leaves out the translation and scales the result to unit length. A zero vector stays zero rather
// than becoming a division by zero.
void TransformDirection(const D3DVECTOR &p, const D3DMATRIX &m, float *out) {
    float x = p.x * m._11 + p.y * m._21 + p.z * m._31;
    float y = p.x * m._12 + p.y * m._22 + p.z * m._32;
    float z = p.x * m._13 + p.y * m._23 + p.z * m._33;
    float length = sqrtf(x * x + y * y + z * z);
    float s = length > 0.0f ? 1.0f / length : 0.0f;
    out[0] = x * s;
    out[1] = y * s;
    out[2] = z * s;
}

} // namespace

// The program must already be in use, since the gl.Uniform calls act on the current one. Each
// group follows the same pattern: rebuild the shared data if its inputs changed and give it a new
// version number, then send it if this program holds another version. A program that hasn't drawn
// for a while thus catches up at its next draw.
void GLBackend::UpdateUniforms(const DeviceState &state, const ProgramKey &key, Program &program) {
    UpdateTransformUniforms(state, program);
    if (program.texture >= 0) {
        UpdateTextureUniforms(state, key, program);
    }
    if (program.lighting >= 0) {
        UpdateLightingUniforms(state, program);
    }
    if (program.misc >= 0) {
        UpdateMiscUniforms(state, program);
    }
}

// World x view, the normal matrix, the projection and the screen scales.
void GLBackend::UpdateTransformUniforms(const DeviceState &state, Program &program) {
    TransformInputs t;
    // The inputs are compared as bytes, so any padding has to start at zero.
    memset(&t, 0, sizeof(t));
    t.world = state.transform[TransformSlot(D3DTS_WORLD)];
    t.view = state.transform[TransformSlot(D3DTS_VIEW)];
    t.projection = state.transform[TransformSlot(D3DTS_PROJECTION)];
    t.viewport = state.viewport;
    t.targetWidth = state.renderTarget->Width();
    t.targetHeight = state.renderTarget->Height();
    if (!m_TransformValid || memcmp(&t, &m_TransformInputs, sizeof(t)) != 0) {
        D3DMATRIX worldView;
        Multiply(t.world, t.view, &worldView);
        // The array holds the world-view matrix at 0, the normal matrix at 16, the projection at
        // 32 and the screen scales at 48 to 51. A target 640 pixels wide gives 2 / 640 = 0.003125
        // at 50.
        memcpy(m_TransformData, &worldView, 64);
        NormalMatrix(worldView, m_TransformData + 16);
        memcpy(m_TransformData + 32, &t.projection, 64);
        m_TransformData[48] = 1.0f / (float)t.viewport.Width;
        m_TransformData[49] = 1.0f / (float)t.viewport.Height;
        m_TransformData[50] = 2.0f / (float)t.targetWidth;
        m_TransformData[51] = 2.0f / (float)t.targetHeight;
        m_TransformInputs = t;
        m_TransformValid = true;
        // The version counter is shared by all groups and only moves forward, so a number
        // identifies one state of one group's data.
        m_GroupVersion[kGroupTransform] = m_NextVersion++;
    }
    if (program.version[kGroupTransform] != m_GroupVersion[kGroupTransform]) {
        if (program.transform >= 0) {
            // All three matrices go out in one call. They are stored row by row and loaded
            // untransposed, so OpenGL takes each row as a column; matrix times column vector in
            // the shader then equals Direct3D's row vector times matrix.
            gl.UniformMatrix4fv(program.transform, 3, GL_FALSE, m_TransformData);
        }
        if (program.screen >= 0) {
            gl.Uniform4fv(program.screen, 1, m_TransformData + 48);
        }
        program.version[kGroupTransform] = m_GroupVersion[kGroupTransform];
    }
}

// Texture matrices, compared only for the stages that transform their coordinates. A stage whose
// state asks for no transform gets the identity (its program may apply one all the same).
void GLBackend::UpdateTextureUniforms(const DeviceState &state, const ProgramKey &key, Program &program) {
    static const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    const D3DMATRIX *matrix[kMaxStages];
    bool changed = !m_TextureValid;
    for (UINT s = 0; s < kMaxStages; ++s) {
        DWORD count = state.stageState[s][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        matrix[s] = count >= 1 && count <= 4 ? &state.transform[2 + s] : &kIdentity;
        // A stage whose program applies no matrix isn't compared, so a change there causes no
        // upload. Its stored matrix may then be out of date, but that is noticed as soon as a key
        // that transforms the stage comes along.
        if (key.stage[s].transformCount && memcmp(matrix[s], &m_TextureInputs[s], sizeof(D3DMATRIX)) != 0) {
            changed = true;
        }
    }
    if (changed) {
        // Once one stage differs, all of them are copied, so m_TextureInputs describes exactly
        // what m_TextureData holds.
        for (UINT s = 0; s < kMaxStages; ++s) {
            m_TextureInputs[s] = *matrix[s];
            memcpy(m_TextureData + 16 * s, &m_TextureInputs[s], 64);
        }
        m_TextureValid = true;
        m_GroupVersion[kGroupTexture] = m_NextVersion++;
    }
    if (program.version[kGroupTexture] != m_GroupVersion[kGroupTexture]) {
        gl.UniformMatrix4fv(program.texture, 8, GL_FALSE, m_TextureData);
        program.version[kGroupTexture] = m_GroupVersion[kGroupTexture];
    }
}

// Material, global ambient and the enabled lights, in camera space.
void GLBackend::UpdateLightingUniforms(const DeviceState &state, Program &program) {
    const D3DMATRIX &view = state.transform[TransformSlot(D3DTS_VIEW)];
    // The inputs are gathered as one run of bytes in a member vector, which keeps its capacity
    // from draw to draw and so rarely allocates. The view matrix is among them because the lights
    // are stored in camera space: a moving camera changes the group even when no light does. The
    // world matrix plays no part.
    std::vector<BYTE> &in = m_LightingScratch;
    in.clear();
    auto add = [&in](const void *p, size_t n) {
        in.insert(in.end(), static_cast<const BYTE *>(p), static_cast<const BYTE *>(p) + n);
    };
    const DWORD *rs = state.renderState;
    bool colorVertex = rs[D3DRS_COLORVERTEX] != 0;
    const float sources[4] = {ColorSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], colorVertex),
                              ColorSource(rs[D3DRS_AMBIENTMATERIALSOURCE], colorVertex),
                              ColorSource(rs[D3DRS_SPECULARMATERIALSOURCE], colorVertex),
                              ColorSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], colorVertex)};
    add(&state.material, sizeof(state.material));
    add(&rs[D3DRS_AMBIENT], 4);
    add(sources, sizeof(sources));
    add(&view, sizeof(view));
    int count = 0;
    for (const auto &l : state.lights) {
        if (l.second.enabled && count < 8) {
            add(&l.second.light, sizeof(D3DLIGHT8));
            ++count;
        }
    }
    if (!m_LightingValid || in != m_LightingInputs) {
        float *d = m_LightingData;
        // Clearing the data gives unused light slots zero colours, which the padding light that
        // BuildKey may add depends on.
        memset(d, 0, sizeof(m_LightingData));
        ColorValue(state.material.Diffuse, d + 0);
        ColorValue(state.material.Ambient, d + 4);
        ColorValue(state.material.Specular, d + 8);
        ColorValue(state.material.Emissive, d + 12);
        d[16] = state.material.Power;
        d[17] = sources[0];
        d[18] = sources[1];
        d[19] = sources[2];
        ColorOf(rs[D3DRS_AMBIENT], d + 20);
        // This comes after ColorOf so that the emissive source stands in the slot after the
        // ambient colour's three components, whatever the call left there.
        d[23] = sources[3];
        int i = 0;
        for (const auto &entry : state.lights) {
            if (!entry.second.enabled || i >= 8) {
                continue;
            }
            const D3DLIGHT8 &l = entry.second.light;
            // The first 6 vectors hold the material and the global ambient, and each light takes 7
            // more. Light 1 thus starts at float 4 * (6 + 7) = 52, and eight lights reach 248
            // floats. The shader generator has to use the same layout.
            float *b = d + 4 * (6 + 7 * i);
            ColorValue(l.Diffuse, b + 0);
            ColorValue(l.Specular, b + 4);
            ColorValue(l.Ambient, b + 8);
            TransformPoint(l.Position, view, b + 12);
            b[15] = l.Range;
            TransformDirection(l.Direction, view, b + 16);
            b[20] = l.Attenuation0;
            b[21] = l.Attenuation1;
            b[22] = l.Attenuation2;
            // Theta and Phi are full cone angles, while a spotlight test compares the cosine of
            // the angle from the axis, hence the halving. A Phi of 60 degrees stores cos 30, about
            // 0.866.
            b[24] = cosf(l.Theta * 0.5f);
            b[25] = cosf(l.Phi * 0.5f);
            b[26] = l.Falloff;
            ++i;
        }
        m_LightingInputs = in;
        m_LightingValid = true;
        m_GroupVersion[kGroupLighting] = m_NextVersion++;
    }
    if (program.version[kGroupLighting] != m_GroupVersion[kGroupLighting]) {
        gl.Uniform4fv(program.lighting, kLightingVectors, m_LightingData);
        program.version[kGroupLighting] = m_GroupVersion[kGroupLighting];
    }
}

// Fog, texture factor, alpha reference, points and pixel-shader constants.
void GLBackend::UpdateMiscUniforms(const DeviceState &state, Program &program) {
    const DWORD *rs = state.renderState;
    float m[kMiscVectors * 4];
    memset(m, 0, sizeof(m));
    ColorOf(rs[D3DRS_FOGCOLOR], m + 0);
    float start = FloatOf(rs[D3DRS_FOGSTART]), end = FloatOf(rs[D3DRS_FOGEND]);
    m[4] = start;
    m[5] = end;
    m[6] = FloatOf(rs[D3DRS_FOGDENSITY]);
    // The reciprocal spares the shader a division: fog from 10 to 60 stores 0.02. Equal start and
    // end store 0 so that no infinity reaches the shader.
    m[7] = end != start ? 1.0f / (end - start) : 0.0f;
    ColorOf(rs[D3DRS_TEXTUREFACTOR], m + 8);
    // The reference stays on the 0 to 255 scale, so the shader has to compare it with alpha on
    // that scale.
    m[12] = (float)(rs[D3DRS_ALPHAREF] & 0xFF);
    m[13] = FloatOf(rs[D3DRS_POINTSIZE]);
    m[14] = FloatOf(rs[D3DRS_POINTSIZE_MIN]);
    float maxSize = FloatOf(rs[D3DRS_POINTSIZE_MAX]);
    float deviceMax = m_Device->Caps().MaxPointSize;
    m[15] = maxSize < deviceMax ? maxSize : deviceMax;
    m[16] = FloatOf(rs[D3DRS_POINTSCALE_A]);
    m[17] = FloatOf(rs[D3DRS_POINTSCALE_B]);
    m[18] = FloatOf(rs[D3DRS_POINTSCALE_C]);
    m[19] = (float)state.viewport.Height;
    m[20] = rs[D3DRS_NORMALIZENORMALS] ? 1.0f : 0.0f;
    for (UINT s = 0; s < kUniformAlphaStages; ++s) {
        DWORD op = state.stageState[s][D3DTSS_ALPHAOP];
        // Tells the shared modulate program which alpha argument to use alone: 1 or 2 for the
        // selecting operations, 0 for both. These values sit in slots 21 to 23, just before the
        // pixel-shader constants at 24, so kUniformAlphaStages can't exceed 3 without moving the
        // constants.
        m[21 + s] = op == D3DTOP_SELECTARG1 ? 1.0f : (op == D3DTOP_SELECTARG2 ? 2.0f : 0.0f);
    }
    memcpy(m + 24, state.pixelConstant, sizeof(state.pixelConstant));
    if (!m_MiscValid || memcmp(m, m_MiscData, sizeof(m)) != 0) {
        memcpy(m_MiscData, m, sizeof(m));
        m_MiscValid = true;
        m_GroupVersion[kGroupMisc] = m_NextVersion++;
    }
    if (program.version[kGroupMisc] != m_GroupVersion[kGroupMisc]) {
        gl.Uniform4fv(program.misc, kMiscVectors, m_MiscData);
        program.version[kGroupMisc] = m_GroupVersion[kGroupMisc];
    }
}

// ---- Textures of the stages ----

void GLBackend::NoteTextureDrawLeftOut(Resource &texture) {
    ++g_TextureDrawsLeftOut;
    if (GLTextureRecord *record = EnsureTexture(texture)) {
        record->missedDraw = true;
    }
}

// Binds a texture and sampler for each stage whose key reads one; the other units keep what they
// had, as the program doesn't sample them. Returns false when a texture has no OpenGL counterpart,
// and Draw then fails.
bool GLBackend::BindStageTextures(const DeviceState &state, const ProgramKey &key) {
    for (UINT s = 0; s < kMaxStages; ++s) {
        if (!key.stage[s].texture) {
            continue;
        }
        Resource *texture = state.texture[s];
        GLTextureRecord *record = EnsureTexture(*texture);
        if (!record) {
            return false;
        }
        // A palettised texture depends on the device's current palette as well as its own pixels,
        // so the palette is checked on every draw that reads it.
        if (TextureFormat(*texture) == D3DFMT_P8) {
            RefreshPalette(*texture, *record, state.currentPalette);
        }
        if (m_BoundTexture[s] != record->name || m_BoundTarget[s] != record->target) {
            BindTexture(s, record->target, record->name);
        }
        const DWORD *ss = state.stageState[s];
        SamplerKey k;
        k.address[0] = ss[D3DTSS_ADDRESSU];
        k.address[1] = ss[D3DTSS_ADDRESSV];
        k.address[2] = ss[D3DTSS_ADDRESSW];
        k.border = ss[D3DTSS_BORDERCOLOR];
        k.mag = ss[D3DTSS_MAGFILTER];
        k.min = ss[D3DTSS_MINFILTER];
        k.mip = ss[D3DTSS_MIPFILTER];
        k.lodBias = ss[D3DTSS_MIPMAPLODBIAS];
        k.maxLevel = ss[D3DTSS_MAXMIPLEVEL];
        k.anisotropy = ss[D3DTSS_MAXANISOTROPY];
        // Two checks save work here. An unchanged key skips the lookup of the sampler object, and
        // a changed key that leads to the object already bound skips the bind.
        if (!m_SamplerKeyValid[s] || memcmp(&k, &m_SamplerKey[s], sizeof(k)) != 0) {
            GLuint sampler = Sampler(k);
            if (sampler != m_BoundSampler[s]) {
                gl.BindSampler(s, sampler);
                m_BoundSampler[s] = sampler;
            }
            m_SamplerKey[s] = k;
            m_SamplerKeyValid[s] = true;
        }
    }
    return true;
}

// ---- Vertex input ----

size_t GLBackend::StreamAppend(GLuint buffer, size_t *cursor, size_t *size, const void *data, size_t bytes,
                               size_t alignment) {
    // Rounds the cursor up to a multiple of the alignment. It divides instead of masking because a
    // vertex stride needn't be a power of two: cursor 100 with stride 24 gives 120, which is
    // vertex 5. The alignment must not be 0.
    size_t start = (*cursor + alignment - 1) / alignment * alignment;
    // The copy-write target is used so that neither the element buffer recorded in the current
    // vertex array nor the array buffer tracked in m_ArrayBuffer changes.
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    if (start + bytes > *size) {
        // Wrapping: fresh storage for the ring, so that draws still reading the old one never wait.
        size_t newSize = *size ? *size : (size_t)1 << 20;
        while (newSize < bytes) {
            newSize *= 2;
        }
        gl.BufferData(GL_COPY_WRITE_BUFFER, (GLsizeiptr)newSize, nullptr, GL_STREAM_DRAW);
        *size = newSize;
        start = 0;
    }
    WriteBuffer(start, bytes, data);
    *cursor = start + bytes;
    return start;
}

// Hashing and comparing whole bytes requires that bindings are zeroed before they are filled,
// which BindVertexInput does; stray padding would make equal bindings look different and create
// duplicate arrays.
size_t GLBackend::InputBindingHash::operator()(const InputBinding &b) const { return HashBytes(&b, sizeof(b)); }

bool GLBackend::InputBindingEqual::operator()(const InputBinding &a, const InputBinding &b) const {
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// Every attribute pointer set again on the context's own array (benchmarks compare this way).
void GLBackend::RespecifyInput(const InputBinding &b) {
    // Leaving a cached vertex array first is essential, since the calls below would otherwise
    // rewrite its recorded attributes.
    if (m_Array != &m_SharedArray) {
        gl.BindVertexArray(m_VertexArray);
        m_SharedArray.name = m_VertexArray;
        m_Array = &m_SharedArray;
    }
    for (GLuint location = 0; location < kAttrCount; ++location) {
        const AttributeSpec &a = b.input.attr[location];
        if (a.size == 0) {
            // The shared array keeps its attributes from the previous draw, so those this vertex
            // lacks must be turned off. A newly created cached array starts with all of them off
            // and needs no such step.
            gl.DisableVertexAttribArray(location);
            continue;
        }
        if (m_ArrayBuffer != b.buffer[a.stream]) {
            gl.BindBuffer(GL_ARRAY_BUFFER, b.buffer[a.stream]);
            m_ArrayBuffer = b.buffer[a.stream];
        }
        gl.VertexAttribPointer(location, a.size, a.type, (GLboolean)a.normalised,
                               (GLsizei)b.input.streamStride[a.stream], reinterpret_cast<const void *>((size_t)a.offset));
        gl.EnableVertexAttribArray(location);
    }
    m_Input = b;
}

// Removes every use of a buffer name from the vertex array cache. OpenGL may hand out a deleted
// name again, and an array cached under the old name would then match a binding to the new buffer
// while still pointing at the old storage.
void GLBackend::ForgetVertexArrays(GLuint buffer) {
    if (m_SharedArray.elements == buffer) {
        m_SharedArray.elements = 0;
    }
    if (m_Array == &m_SharedArray) {
        for (UINT s = 0; s < kMaxStreams; ++s) {
            if (m_Input.buffer[s] == buffer) {
                m_Array = nullptr; // set again at the next draw
            }
        }
    }
    for (auto it = m_VertexArrays.begin(); it != m_VertexArrays.end();) {
        bool reads = false;
        for (UINT s = 0; s < kMaxStreams; ++s) {
            reads = reads || it->first.buffer[s] == buffer;
        }
        if (reads) {
            // The array about to be deleted may be the current one. Binding the context's own
            // array and clearing m_Array makes the next draw select its input again, even if its
            // binding equals m_Input.
            if (m_Array == &it->second) {
                gl.BindVertexArray(m_VertexArray);
                m_Array = nullptr;
            }
            gl.DeleteVertexArrays(1, &it->second.name);
            it = m_VertexArrays.erase(it);
            continue;
        }
        if (it->second.elements == buffer) {
            it->second.elements = 0; // bound again before its next indexed draw
        }
        ++it;
    }
}

// Finds or builds the vertex array for this draw, and returns the first vertex, the base added to
// each index, and the index offset in bytes. It returns false when an attribute's stream has no
// vertex buffer.
bool GLBackend::BindVertexInput(const DeviceState &state, const DrawCall &call, const VertexInput &input,
                                GLint *firstVertex, GLint *baseVertex, const void **indexOffset) {
    InputBinding b;
    memset(&b, 0, sizeof(b));
    b.input = input;
    if (call.userVertices) {
        UINT stride = call.userStride;
        // For an indexed draw only the vertices from lowIndex to highIndex are copied, not
        // everything before them in the caller's memory.
        UINT from = call.indexed ? call.lowIndex : call.startVertex;
        UINT count = call.indexed ? call.highIndex - call.lowIndex + 1 : call.vertexCount;
        // Using the stride as the alignment makes the offset a whole number of vertices, so the
        // position in the ring can be given as a vertex number and the array's pointers never
        // change. With low index 100 and data placed at vertex 5, the base is 5 - 100 = -95, and
        // index 100 reads vertex 5.
        size_t offset = StreamAppend(m_StreamVertices, &m_StreamVertexCursor, &m_StreamVertexSize,
                                     call.userVertices + (size_t)from * stride, (size_t)count * stride, stride);
        b.buffer[0] = m_StreamVertices;
        b.input.streamStride[0] = stride;
        *firstVertex = (GLint)(offset / stride);
        *baseVertex = (GLint)(offset / stride) - (GLint)from;
    } else {
        for (UINT s = 0; s < kMaxStreams; ++s) {
            // Strides are cleared and then filled in from the device for the streams the
            // attributes use. A change to an unused stream therefore doesn't change the binding or
            // create another array.
            b.input.streamStride[s] = 0;
        }
        for (const AttributeSpec &a : input.attr) {
            if (a.size == 0 || b.buffer[a.stream]) {
                continue;
            }
            VertexBuffer *vb = state.stream[a.stream].buffer;
            if (!vb) {
                return false;
            }
            b.buffer[a.stream] = EnsureBuffer(*vb);
            b.input.streamStride[a.stream] = state.stream[a.stream].stride;
        }
        *firstVertex = (GLint)call.startVertex;
        *baseVertex = call.baseVertex;
    }
    if (g_RespecifyInput) {
        if (m_Array != &m_SharedArray || memcmp(&b, &m_Input, sizeof(b)) != 0) {
            RespecifyInput(b);
        }
    } else if (!m_Array || m_Array == &m_SharedArray || memcmp(&b, &m_Input, sizeof(b)) != 0) {
        VertexArray &array = m_VertexArrays[b];
        // A name of 0 means the lookup has just created the entry. The attribute calls then record
        // each buffer, stride and offset in the new array once, so later draws with this binding
        // need only a single bind.
        if (!array.name) {
            gl.GenVertexArrays(1, &array.name);
            gl.BindVertexArray(array.name);
            for (GLuint location = 0; location < kAttrCount; ++location) {
                const AttributeSpec &a = b.input.attr[location];
                if (a.size == 0) {
                    continue;
                }
                if (m_ArrayBuffer != b.buffer[a.stream]) {
                    gl.BindBuffer(GL_ARRAY_BUFFER, b.buffer[a.stream]);
                    m_ArrayBuffer = b.buffer[a.stream];
                }
                gl.VertexAttribPointer(location, a.size, a.type, (GLboolean)a.normalised,
                                       (GLsizei)b.input.streamStride[a.stream],
                                       reinterpret_cast<const void *>((size_t)a.offset));
                gl.EnableVertexAttribArray(location);
            }
        } else {
            gl.BindVertexArray(array.name);
        }
        m_Input = b;
        m_Array = &array;
    }
    // Indices are handled after the vertex array is bound because OpenGL stores the element buffer
    // in the vertex array. For the same reason the last one bound is remembered per array and not
    // per context.
    if (call.indexed) {
        UINT indexSize = call.indexFormat == D3DFMT_INDEX32 ? 4 : 2;
        GLuint elements;
        size_t offset;
        if (call.userVertices) {
            elements = m_StreamIndices;
            offset = StreamAppend(m_StreamIndices, &m_StreamIndexCursor, &m_StreamIndexSize, call.indices,
                                  (size_t)call.vertexCount * indexSize, indexSize);
        } else {
            elements = EnsureBuffer(*state.indices);
            // OpenGL takes the start as a byte offset in the form of a pointer: start index 30
            // with 16-bit indices gives 60.
            offset = (size_t)call.startIndex * indexSize;
        }
        if (m_Array->elements != elements) {
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
            m_Array->elements = elements;
        }
        *indexOffset = reinterpret_cast<const void *>(offset);
    }
    return true;
}

// ---- The draw ----

HRESULT GLBackend::Draw(Device &, const DeviceState &state, const DrawCall &call) {
    if (!MakeCurrent()) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    VertexInput input = call.vertexShader ? InputOfDeclaration(*call.vertexShader) : InputOfFvf(call.fvf);
    if (!input.supported) {
        // The warning is limited to the first four such draws. The draw itself reports success, so
        // the application carries on without the geometry.
        if (m_Warnings++ < 4) {
            Win32Diagnostic("d3d8 OpenGL: programmable vertex shaders are not drawn\n");
        }
        return D3D_OK;
    }
    GLuint fbo = TargetFramebuffer(state.renderTarget, state.depthStencil);
    // Framebuffer 0 is valid when the target is the window; for any other target it means that no
    // framebuffer could be made.
    if (!fbo && !m_TargetIsWindow) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    BindDrawFramebuffer(fbo);
    ColorWritten(state.renderTarget);
    ApplyViewport(state, input.transformed);
    ApplyRasterState(state);
    ProgramKey key;
    BuildKey(state, call, input, &key);
    Program *program = m_LastProgram;
    // Consecutive draws often share a key, so comparing with the last one avoids a lookup. The
    // result is stored even if the program is empty, and the test on its name below then fails
    // each such draw.
    if (!program || memcmp(&key, &m_LastKey, sizeof(key)) != 0) {
        program = FindProgram(key, call.pixelShader);
        m_LastKey = key;
        m_LastProgram = program;
    }
    if (!program->name) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    // FindProgram may already have selected a newly linked program, in which case this does
    // nothing.
    if (m_Program != program->name) {
        gl.UseProgram(program->name);
        m_Program = program->name;
    }
    UpdateUniforms(state, key, *program);
    if (!BindStageTextures(state, key)) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    GLint first = 0, base = 0;
    const void *offset = nullptr;
    if (!BindVertexInput(state, call, input, &first, &base, &offset)) {
        return D3DERR_INVALIDCALL;
    }
    // A texture drawn into keeps its picture from frame to frame (a shadow's mask, a scoreboard):
    // left with only its clear, it would show so on the frames that are looked at.
    const Object *container = state.renderTarget ? state.renderTarget->Container() : nullptr;
    const bool intoTexture = dynamic_cast<const Texture *>(container) || dynamic_cast<const CubeTexture *>(container);
    // The test comes after all state, uniform and buffer work, so that work is still done and only
    // the drawing call is left out. Draws into textures go ahead unless they are switched off too.
    if (g_DrawNoPixels && (!intoTexture || g_DrawNoTexturePixels)) {
        if (intoTexture) {
            NoteTextureDrawLeftOut(*static_cast<Resource *>(state.renderTarget->Container()));
        }
        return D3D_OK;
    }
    for (UINT s = 0; s < kMaxStages; ++s) {
        // BindStageTextures has succeeded by now, so each of these textures has its record in
        // backendData. The loop stops at the first stale one, counting a draw once however many it
        // reads.
        if (key.stage[s].texture && static_cast<GLTextureRecord *>(state.texture[s]->backendData)->missedDraw) {
            ++g_StaleTextureDraws;
            break;
        }
    }
    const bool stats = StatsActive();
    if (stats) {
        std::string what = DescribeDraw(state, call, key);
        // A draw can be left out by its description, which helps to find out what a kind of draw
        // costs. The return comes before StatsBegin, so each begin still has its matching end.
        if (m_Stats.Skips(what)) {
            ++g_SkippedDraws;
            return D3D_OK;
        }
        StatsBegin(what);
    }
    GLenum mode = PrimitiveMode(call.type);
    if (call.indexed) {
        // The range tells Mesa's draw module which vertices to shade: each of them once, in order.
        GLenum type = call.indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        if (g_RespecifyInput) {
            gl.DrawElementsBaseVertex(mode, (GLsizei)call.vertexCount, type, offset, base);
        } else {
            // The range is in index values before the base is added, so it stays 100 to 149 even
            // with a base of -95. The indices must lie within it, as OpenGL makes no promise for
            // those outside.
            gl.DrawRangeElementsBaseVertex(mode, call.lowIndex, call.highIndex, (GLsizei)call.vertexCount, type,
                                           offset, base);
        }
    } else {
        gl.DrawArrays(mode, first, (GLsizei)call.vertexCount);
    }
    if (stats) {
        StatsEnd();
    }
    return D3D_OK;
}

} // namespace glb
} // namespace d3d8

// Counts the keys that weren't found in the cache, including those whose program failed to build.
// The release count below rises at the same point, once for each such key.
int D3D8GLProgramCount(void) { return d3d8::glb::g_ProgramCount; }

int D3D8GLCompilerReleaseCount(void) { return d3d8::glb::g_CompilerReleaseCount; }
