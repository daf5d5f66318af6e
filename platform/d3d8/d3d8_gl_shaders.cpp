// GLSL for the fixed-function pipeline and for ps.1.x pixel shaders.
//
// One vertex and one fragment shader per ProgramKey, written for GLSL 3.30.
// The vertex shader works in Direct3D's terms: row-vector matrices (each is
// uploaded as its memory, so GLSL's M * v applies it), lighting in camera
// space with Direct3D's attenuation, range and spot cone, material sources,
// fog per vertex or per pixel, texture-coordinate generation and texture
// transforms (missing coordinates expand to 1 then 0, so a 2-component set
// takes its translation from the matrix's third row), point size and scale.
// Its position output is converted last: y negated (see d3d8_gl_internal.h),
// z from Direct3D's 0..w to OpenGL's -w..w, and half a pixel added so that
// Direct3D's pixel centres fall on OpenGL's. Pre-transformed vertices skip all
// of it and are placed from their screen position and reciprocal w.
//
// The fragment shader runs the texture stages (every colour and alpha
// operation of the stage combiner, arguments with their complement and
// alpha-replicate modifiers, the temporary result), adds specular, fogs and
// alpha-tests; or it runs a translated ps.1.x program, whose registers keep
// the [-1, 1] range of the hardware the game was written for.
#include "d3d8_gl_internal.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace d3d8 {
namespace glb {

static_assert(sizeof(ProgramKey) == 168, "program keys are compared and hashed as bytes: no hidden padding");

size_t HashBytes(const void *data, size_t size) {
    const BYTE *p = static_cast<const BYTE *>(data);
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        memcpy(&word, p + i, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    return (size_t)h;
}

size_t ProgramKeyHash::operator()(const ProgramKey &k) const { return HashBytes(&k, sizeof(k)); }

bool ProgramKeyEqual::operator()(const ProgramKey &a, const ProgramKey &b) const {
    return memcmp(&a, &b, sizeof(a)) == 0;
}

void Append(std::string &s, const char *format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    s += buffer;
}

namespace {

const char *kHeader = "#version 330 core\n";

// Uniform layouts shared with d3d8_gl_draw.cpp.
//   uTransform[0] world x view, [1] normal matrix, [2] projection
//   uScreen: 1 / viewport width, 1 / viewport height, 2 / target width, 2 / target height
//   uLighting[0..3] material diffuse, ambient, specular, emissive; [4].x power; [5].rgb global ambient;
//     the sources of the material's diffuse, ambient, specular and emissive colours in [4].y, [4].z,
//     [4].w and [5].w (0 the material, 1 the vertex's diffuse, 2 its specular);
//     then per light (7 vectors): diffuse, specular, ambient, position + range, direction,
//     attenuation 0-2, (cos half theta, cos half phi, falloff)
//   uMisc[0] fog colour, [1] fog start, end, density, 1 / (end - start), [2] texture factor,
//     [3] alpha reference, point size, minimum, maximum, [4] point scale A, B, C, viewport height,
//     [5].x 1 to normalise normals, [5].yzw the alpha operation of stages 0-2 where the key says
//     MODULATE (0 modulate, 1 the first argument, 2 the second), [6..13] pixel-shader constants c0-c7
const char *kUniforms =
    "uniform mat4 uTransform[3];\n"
    "uniform vec4 uScreen;\n"
    "uniform mat4 uTexture[8];\n"
    "uniform vec4 uLighting[62];\n"
    "uniform vec4 uMisc[14];\n";

// A material colour taken from the material or from a vertex colour, as the uniform `source`
// says. Selections, not arithmetic: the colour is the chosen one exactly.
std::string ColorSourceExpr(const ProgramKey &k, const char *source, const char *material) {
    std::string diffuse = k.hasDiffuse ? "aDiffuse" : material;
    std::string specular = k.hasSpecular ? "aSpecular" : material;
    if (!k.hasDiffuse && !k.hasSpecular) {
        return material;
    }
    return std::string("(") + source + " == 1.0 ? " + diffuse + " : (" + source + " == 2.0 ? " + specular + " : " +
           material + "))";
}

// What the vertex shader hands the fragment shader: only what the fragment shader reads, since
// every interpolated component costs the rasteriser per triangle.
struct Varyings {
    bool specular; // vSpecular
    bool fog;      // vFog
    int coord[kMaxStages]; // components of vTexN, 0 when the stage has no coordinates
};

bool StageReadsSpecular(const StageKey &st) {
    for (int a = 0; a < 3; ++a) {
        if ((st.colorArg[a] & D3DTA_SELECTMASK) == D3DTA_SPECULAR || (st.alphaArg[a] & D3DTA_SELECTMASK) == D3DTA_SPECULAR) {
            return true;
        }
    }
    return false;
}

Varyings VaryingsOf(const ProgramKey &k) {
    Varyings v;
    memset(&v, 0, sizeof(v));
    v.specular = k.specular || k.pixelShader != 0;
    for (int i = 0; i < k.stageCount && !v.specular; ++i) {
        v.specular = StageReadsSpecular(k.stage[i]);
    }
    v.fog = k.fog == 1 || k.fog == 3 || (k.fog == 2 && k.fogW);
    for (int i = 0; i < (int)kMaxStages; ++i) {
        if (k.stage[i].coords) {
            // Pixel shaders may read three components (texcoord, texkill); 2D stages two.
            v.coord[i] = k.pixelShader || k.stage[i].texture == 2 ? 4 : 2;
        }
    }
    return v;
}

const char *kVectorType[5] = {"", "float", "vec2", "vec3", "vec4"};
const char *kVectorPart[5] = {"", ".x", ".xy", ".xyz", ""};

void EmitLight(std::string &s, const ProgramKey &k, int i) {
    int b = 6 + 7 * i;
    s += "    {\n";
    if (k.lightType[i] == D3DLIGHT_DIRECTIONAL) {
        Append(s, "        vec3 L = -uLighting[%d].xyz;\n        float att = 1.0;\n", b + 4);
    } else {
        Append(s,
               "        vec3 d = uLighting[%d].xyz - eye.xyz;\n"
               "        float dist = length(d);\n"
               "        vec3 L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
               "        float att = dist <= uLighting[%d].w ? 1.0 / max(dot(uLighting[%d].xyz, vec3(1.0, dist, "
               "dist * dist)), 1e-6) : 0.0;\n",
               b + 3, b + 3, b + 5);
        if (k.lightType[i] == D3DLIGHT_SPOT) {
            Append(s,
                   "        vec3 cone = uLighting[%d].xyz;\n"
                   "        float rho = dot(-L, uLighting[%d].xyz);\n"
                   "        att *= rho > cone.x ? 1.0 : (rho <= cone.y ? 0.0 : pow((rho - cone.y) / (cone.x - "
                   "cone.y), cone.z));\n",
                   b + 6, b + 4);
        }
    }
    Append(s, "        ambientSum += att * uLighting[%d].rgb;\n", b + 2);
    // No branches: llvmpipe runs vertex shaders many vertices at a time, and control flow costs
    // it far more than computing both sides and selecting.
    s += "        float nl = dot(normal, L);\n";
    Append(s, "        diffuseSum += att * max(nl, 0.0) * uLighting[%d].rgb;\n", b);
    if (k.specular) {
        Append(s,
               "        vec3 H = normalize(L + toEye);\n"
               "        float nh = dot(normal, H);\n"
               "        float lit = nl > 0.0 ? (nh > 0.0 ? att * pow(nh, uLighting[4].x) : 0.0) : 0.0;\n"
               "        specularSum += lit * uLighting[%d].rgb;\n",
               b + 1);
    }
    s += "    }\n";
}

void EmitTexCoord(std::string &s, const ProgramKey &k, int stage) {
    const StageKey &st = k.stage[stage];
    bool transform = st.transformCount != 0;
    Append(s, "    {\n        vec4 tc;\n");
    switch (st.coordGen) {
    case 1:
        s += "        tc = vec4(normal, 1.0);\n";
        break;
    case 2:
        s += "        tc = vec4(eye.xyz, 1.0);\n";
        break;
    case 3:
        Append(s, "        vec3 E = %s;\n        tc = vec4(2.0 * dot(E, normal) * normal - E, 1.0);\n",
               k.localViewer ? "-normalize(eye.xyz)" : "vec3(0.0, 0.0, -1.0)");
        break;
    default: {
        const char *a = nullptr;
        char name[16];
        snprintf(name, sizeof(name), "aTex%d", st.coordSet);
        a = name;
        switch (st.coordSize) {
        case 0:
            s += "        tc = vec4(0.0, 0.0, 0.0, 1.0);\n";
            break;
        case 1:
            Append(s, transform ? "        tc = vec4(%s.x, 1.0, 0.0, 0.0);\n" : "        tc = vec4(%s.x, 0.0, 0.0, 1.0);\n",
                   a);
            break;
        case 2:
            Append(s, transform ? "        tc = vec4(%s.xy, 1.0, 0.0);\n" : "        tc = vec4(%s.xy, 0.0, 1.0);\n", a);
            break;
        case 3:
            Append(s, "        tc = vec4(%s.xyz, 1.0);\n", a);
            break;
        default:
            Append(s, "        tc = %s;\n", a);
            break;
        }
        break;
    }
    }
    if (transform) {
        Append(s, "        tc = uTexture[%d] * tc;\n", stage);
        if (st.projected && st.transformCount > 1) {
            static const char *kLast[5] = {"", "x", "y", "z", "w"};
            Append(s, "        tc = vec4(tc.xyz / tc.%s, 1.0);\n", kLast[st.transformCount]);
        }
    }
    Append(s, "        vTex%d = tc%s;\n    }\n", stage, kVectorPart[VaryingsOf(k).coord[stage]]);
}

// The fog factor of a distance held in fogDistance: linear, exp or exp2 (uMisc[1]: start, end,
// density, 1 / (end - start)).
const char *FogFormula(BYTE mode) {
    switch (mode) {
    case D3DFOG_EXP:
        return "exp(-uMisc[1].z * fogDistance)";
    case D3DFOG_EXP2:
        return "exp(-(uMisc[1].z * fogDistance) * (uMisc[1].z * fogDistance))";
    default:
        return "(uMisc[1].y - fogDistance) * uMisc[1].w";
    }
}

// What the vertex program hands the fragment program: `out` there, `in` here.
void DeclareVaryings(std::string &s, const ProgramKey &k, const Varyings &varyings, const char *direction) {
    const char *flat = k.flat ? "flat " : "";
    Append(s, "%s%s vec4 vDiffuse;\n", flat, direction);
    if (varyings.specular) {
        Append(s, "%s%s vec4 vSpecular;\n", flat, direction);
    }
    if (varyings.fog) {
        Append(s, "%s float vFog;\n", direction);
    }
    for (int i = 0; i < (int)kMaxStages; ++i) {
        if (varyings.coord[i]) {
            Append(s, "%s %s vTex%d;\n", direction, kVectorType[varyings.coord[i]], i);
        }
    }
}

void EmitVertexDeclarations(std::string &s, const ProgramKey &k, const Varyings &varyings) {
    s += "layout(location = 0) in vec4 aPosition;\n";
    if (k.hasNormal) {
        s += "layout(location = 1) in vec3 aNormal;\n";
    }
    if (k.hasPointSize) {
        s += "layout(location = 2) in float aPointSize;\n";
    }
    if (k.hasDiffuse) {
        s += "layout(location = 3) in vec4 aDiffuse;\n";
    }
    if (k.hasSpecular) {
        s += "layout(location = 4) in vec4 aSpecular;\n";
    }
    bool setUsed[8] = {};
    for (int i = 0; i < (int)kMaxStages; ++i) {
        if (k.stage[i].coords && k.stage[i].coordGen == 0 && k.stage[i].coordSize) {
            setUsed[k.stage[i].coordSet] = true;
        }
    }
    for (int i = 0; i < 8; ++i) {
        if (setUsed[i]) {
            Append(s, "layout(location = %d) in vec4 aTex%d;\n", kAttrTexCoord0 + i, i);
        }
    }
    s += kUniforms;
    DeclareVaryings(s, k, varyings, "out");
}

// Pre-transformed vertices: screen position and reciprocal w, colours as given.
void EmitScreenVertex(std::string &s, const ProgramKey &k) {
    s += "    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "    vec2 ndc = (aPosition.xy + 0.5) * uScreen.zw - 1.0;\n"
         "    gl_Position = vec4(ndc, 2.0 * aPosition.z - 1.0, 1.0) * w;\n"
         "    vec4 eye = vec4(0.0, 0.0, w, 1.0);\n"
         "    vec3 normal = vec3(0.0);\n";
    Append(s, "    vDiffuse = %s;\n    outSpecular = %s;\n", k.hasDiffuse ? "aDiffuse" : "vec4(1.0)",
           k.hasSpecular ? "aSpecular" : "vec4(0.0)");
    if (k.fog == 2) {
        s += k.fogW ? "    outFog = w;\n" : "    outFog = aPosition.z;\n";
    }
}

void EmitLighting(std::string &s, const ProgramKey &k) {
    Append(s,
           "    vec4 mDiffuse = %s;\n    vec4 mAmbient = %s;\n    vec4 mSpecular = %s;\n"
           "    vec4 mEmissive = %s;\n",
           ColorSourceExpr(k, "uLighting[4].y", "uLighting[0]").c_str(),
           ColorSourceExpr(k, "uLighting[4].z", "uLighting[1]").c_str(),
           ColorSourceExpr(k, "uLighting[4].w", "uLighting[2]").c_str(),
           ColorSourceExpr(k, "uLighting[5].w", "uLighting[3]").c_str());
    s += "    vec3 ambientSum = uLighting[5].rgb;\n"
         "    vec3 diffuseSum = vec3(0.0);\n"
         "    vec3 specularSum = vec3(0.0);\n";
    if (k.specular) {
        Append(s, "    vec3 toEye = %s;\n", k.localViewer ? "-normalize(eye.xyz)" : "vec3(0.0, 0.0, -1.0)");
    }
    for (int i = 0; i < k.lightCount; ++i) {
        EmitLight(s, k, i);
    }
    s += "    vDiffuse = clamp(vec4(mEmissive.rgb + mAmbient.rgb * ambientSum + mDiffuse.rgb * diffuseSum, "
         "mDiffuse.a), 0.0, 1.0);\n"
         "    outSpecular = clamp(vec4(mSpecular.rgb * specularSum, mSpecular.a), 0.0, 1.0);\n";
}

// Vertices through the transforms: position, normal, colours (lit or given) and vertex fog.
void EmitTransformedVertex(std::string &s, const ProgramKey &k) {
    s += "    vec4 eye = uTransform[0] * vec4(aPosition.xyz, 1.0);\n"
         "    vec4 clip = uTransform[2] * eye;\n"
         "    gl_Position = vec4(clip.x + clip.w * uScreen.x, clip.w * uScreen.y - clip.y, 2.0 * clip.z - "
         "clip.w, clip.w);\n";
    if (k.hasNormal) {
        s += "    vec3 normal = mat3(uTransform[1]) * aNormal;\n"
             "    float normalLength = length(normal);\n"
             "    normal = uMisc[5].x != 0.0 && normalLength > 0.0 ? normal / normalLength : normal;\n";
    } else {
        s += "    vec3 normal = vec3(0.0);\n";
    }
    if (k.lighting) {
        EmitLighting(s, k);
    } else {
        Append(s, "    vDiffuse = %s;\n    outSpecular = %s;\n", k.hasDiffuse ? "aDiffuse" : "vec4(1.0)",
               k.hasSpecular ? "aSpecular" : "vec4(0.0)");
    }
    if (k.fog == 1) {
        Append(s, "    float fogDistance = %s;\n    outFog = %s;\n", k.fogRange ? "length(eye.xyz)" : "eye.z",
               FogFormula(k.fogMode));
    } else if (k.fog == 2 && k.fogW) {
        s += "    outFog = clip.w;\n";
    }
}

void EmitPointSize(std::string &s, const ProgramKey &k) {
    Append(s, "    float pointSize = %s;\n", k.hasPointSize ? "aPointSize" : "uMisc[3].y");
    if (k.pointScale && !k.transformed) {
        s += "    float de = length(eye.xyz);\n"
             "    pointSize = uMisc[4].w * pointSize * inversesqrt(max(uMisc[4].x + uMisc[4].y * de + "
             "uMisc[4].z * de * de, 1e-20));\n";
    }
    s += "    gl_PointSize = clamp(pointSize, uMisc[3].z, uMisc[3].w);\n";
}

} // namespace

std::string VertexShaderSource(const ProgramKey &k) {
    std::string s = kHeader;
    Varyings varyings = VaryingsOf(k);
    EmitVertexDeclarations(s, k, varyings);
    s += "void main() {\n"
         "    float outFog = 1.0;\n"
         "    vec4 outSpecular;\n";
    if (k.transformed) {
        EmitScreenVertex(s, k);
    } else {
        EmitTransformedVertex(s, k);
    }
    if (k.fog == 3) {
        s += k.hasSpecular ? "    outFog = aSpecular.a;\n" : "    outFog = 1.0;\n";
    }
    for (int i = 0; i < (int)kMaxStages; ++i) {
        if (k.stage[i].coords) {
            EmitTexCoord(s, k, i);
        }
    }
    if (varyings.specular) {
        s += "    vSpecular = outSpecular;\n";
    }
    if (varyings.fog) {
        s += "    vFog = outFog;\n";
    }
    if (k.points) {
        EmitPointSize(s, k);
    }
    s += "}\n";
    return s;
}

// ---- Fragment shader: texture stages ----

namespace {

bool UsesArg(BYTE op, int arg) {
    switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_PREMODULATE:
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
        return arg == 1;
    case D3DTOP_SELECTARG2:
        return arg == 2;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP:
        return true;
    default:
        return arg == 1 || arg == 2;
    }
}

std::string ArgExpr(BYTE arg, int stage, bool textured) {
    char base[32];
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        snprintf(base, sizeof(base), "diffuse");
        break;
    case D3DTA_CURRENT:
        snprintf(base, sizeof(base), "current");
        break;
    case D3DTA_TEXTURE:
        if (textured) {
            snprintf(base, sizeof(base), "tex%d", stage);
        } else {
            snprintf(base, sizeof(base), "vec4(1.0)");
        }
        break;
    case D3DTA_TFACTOR:
        snprintf(base, sizeof(base), "uMisc[2]");
        break;
    case D3DTA_SPECULAR:
        snprintf(base, sizeof(base), "specular");
        break;
    case D3DTA_TEMP:
        snprintf(base, sizeof(base), "temp");
        break;
    default:
        snprintf(base, sizeof(base), "vec4(1.0)");
        break;
    }
    std::string e = base;
    if (arg & D3DTA_ALPHAREPLICATE) {
        e = "(" + e + ").aaaa";
    }
    if (arg & D3DTA_COMPLEMENT) {
        e = "(vec4(1.0) - " + e + ")";
    }
    return e;
}

// The operation on arguments x (arg 1), y (arg 2), z (arg 0) in channel form ch (".rgb" or ".a").
std::string OpExpr(BYTE op, const char *ch, int stage, bool textured) {
    std::string x = std::string("x") + ch, y = std::string("y") + ch, z = std::string("z") + ch;
    char tex[32];
    snprintf(tex, sizeof(tex), textured ? "tex%d.a" : "1.0", stage);
    bool color = ch[1] == 'r';
    switch (op) {
    case D3DTOP_SELECTARG2:
        return y;
    case D3DTOP_MODULATE:
        return x + " * " + y;
    case D3DTOP_MODULATE2X:
        return x + " * " + y + " * 2.0";
    case D3DTOP_MODULATE4X:
        return x + " * " + y + " * 4.0";
    case D3DTOP_ADD:
        return x + " + " + y;
    case D3DTOP_ADDSIGNED:
        return x + " + " + y + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
        return "(" + x + " + " + y + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT:
        return x + " - " + y;
    case D3DTOP_ADDSMOOTH:
        return x + " + " + y + " - " + x + " * " + y;
    case D3DTOP_BLENDDIFFUSEALPHA:
        return "mix(" + y + ", " + x + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + y + ", " + x + ", " + tex + ")";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + y + ", " + x + ", uMisc[2].a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return x + " + " + y + " * (1.0 - " + tex + ")";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + y + ", " + x + ", current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return color ? "x.rgb + x.a * y.rgb" : x;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return color ? "x.rgb * y.rgb + x.a" : x;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return color ? "(1.0 - x.a) * y.rgb + x.rgb" : x;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return color ? "(vec3(1.0) - x.rgb) * y.rgb + x.a" : x;
    case D3DTOP_DOTPRODUCT3:
        return color ? "vec3(dot(x.rgb * 2.0 - 1.0, y.rgb * 2.0 - 1.0))" : "dot(x.rgb * 2.0 - 1.0, y.rgb * 2.0 - 1.0)";
    case D3DTOP_MULTIPLYADD:
        return z + " + " + x + " * " + y;
    case D3DTOP_LERP:
        return "mix(" + y + ", " + x + ", " + z + ")";
    default: // SELECTARG1, PREMODULATE and the bump operations, which have no texture to bump here
        return x;
    }
}

void EmitStage(std::string &s, const ProgramKey &k, int stage) {
    const StageKey &st = k.stage[stage];
    bool textured = st.texture != 0;
    Append(s, "    {\n");
    static const char *kArgName[3] = {"z", "x", "y"};
    for (int a = 0; a < 3; ++a) {
        if (UsesArg(st.colorOp, a == 0 ? 0 : a)) {
            int slot = a; // colorArg[0] is ARG0, [1] ARG1, [2] ARG2
            Append(s, "        vec4 c%s = %s;\n", kArgName[a], ArgExpr(st.colorArg[slot], stage, textured).c_str());
        }
    }
    if (st.alphaOp != D3DTOP_DISABLE && st.colorOp != D3DTOP_DOTPRODUCT3) {
        for (int a = 0; a < 3; ++a) {
            if (UsesArg(st.alphaOp, a)) {
                Append(s, "        vec4 a%s = %s;\n", kArgName[a], ArgExpr(st.alphaArg[a], stage, textured).c_str());
            }
        }
    }
    // Colour: x, y, z name the colour arguments.
    s += "        vec3 rc;\n        {\n";
    for (int a = 0; a < 3; ++a) {
        if (UsesArg(st.colorOp, a)) {
            Append(s, "            vec4 %s = c%s;\n", kArgName[a], kArgName[a]);
        }
    }
    Append(s, "            rc = %s;\n        }\n", OpExpr(st.colorOp, ".rgb", stage, textured).c_str());
    s += "        float ra;\n";
    if (st.colorOp == D3DTOP_DOTPRODUCT3) {
        s += "        ra = rc.r;\n"; // the dot product goes to all four channels
    } else if (st.alphaOp == D3DTOP_DISABLE) {
        s += "        ra = current.a;\n";
    } else {
        s += "        {\n";
        for (int a = 0; a < 3; ++a) {
            if (UsesArg(st.alphaOp, a)) {
                Append(s, "            vec4 %s = a%s;\n", kArgName[a], kArgName[a]);
            }
        }
        if (st.alphaOp == D3DTOP_MODULATE && stage < (int)kUniformAlphaStages) {
            // Each argument or 1: a product with 1 is the other factor exactly.
            char c = "yzw"[stage];
            Append(s, "            ra = (uMisc[5].%c == 2.0 ? 1.0 : x.a) * (uMisc[5].%c == 1.0 ? 1.0 : y.a);\n        }\n", c,
                   c);
        } else {
            Append(s, "            ra = %s;\n        }\n", OpExpr(st.alphaOp, ".a", stage, textured).c_str());
        }
    }
    Append(s, "        %s = clamp(vec4(rc, ra), 0.0, 1.0);\n    }\n", st.resultTemp ? "temp" : "current");
}

// ---- Fragment shader: ps.1.x ----

const char *RegisterName(const PixelShaderParam &p, char *buffer, size_t size) {
    static const char kType[4] = {'r', 'v', 'c', 't'};
    snprintf(buffer, size, "%c%u", kType[p.type & 3], p.index);
    return buffer;
}

std::string SourceExpr(const PixelShaderParam &p) {
    char name[16];
    std::string r = RegisterName(p, name, sizeof(name));
    if (p.swizzle == 0xFF) {
        r += ".wwww";
    } else if (p.swizzle == 0xAA) {
        r += ".zzzz";
    }
    switch (p.modifier) {
    case 1:
        return "(-" + r + ")";
    case 2:
        return "(" + r + " - 0.5)";
    case 3:
        return "(0.5 - " + r + ")";
    case 4:
        return "(2.0 * " + r + " - 1.0)";
    case 5:
        return "(1.0 - 2.0 * " + r + ")";
    case 6:
        return "(1.0 - " + r + ")";
    case 7:
        return "(2.0 * " + r + ")";
    case 8:
        return "(-2.0 * " + r + ")";
    default:
        return r;
    }
}

std::string Mask(DWORD writeMask) {
    std::string m;
    static const char kComp[4] = {'x', 'y', 'z', 'w'};
    for (int i = 0; i < 4; ++i) {
        if (writeMask & (D3DSP_WRITEMASK_0 << i)) {
            m += kComp[i];
        }
    }
    return m;
}

// The value an arithmetic instruction computes, before its result modifiers.
std::string InstructionValue(const PixelShaderInstruction &ins) {
    std::string s0 = ins.sourceCount > 0 ? SourceExpr(ins.source[0]) : "";
    std::string s1 = ins.sourceCount > 1 ? SourceExpr(ins.source[1]) : "";
    std::string s2 = ins.sourceCount > 2 ? SourceExpr(ins.source[2]) : "";
    switch (ins.opcode) {
    case D3DSIO_MOV:
        return s0;
    case D3DSIO_ADD:
        return s0 + " + " + s1;
    case D3DSIO_SUB:
        return s0 + " - " + s1;
    case D3DSIO_MUL:
        return s0 + " * " + s1;
    case D3DSIO_MAD:
        return s0 + " * " + s1 + " + " + s2;
    case D3DSIO_DP3:
        return "vec4(dot(" + s0 + ".xyz, " + s1 + ".xyz))";
    case D3DSIO_DP4:
        return "vec4(dot(" + s0 + ", " + s1 + "))";
    case D3DSIO_LRP:
        return "mix(" + s2 + ", " + s1 + ", " + s0 + ")";
    case D3DSIO_CND:
        return "(" + s0 + ".w > 0.5 ? " + s1 + " : " + s2 + ")";
    default:
        return "vec4(0.0)";
    }
}

bool IsArithmetic(DWORD opcode) {
    switch (opcode) {
    case D3DSIO_MOV:
    case D3DSIO_ADD:
    case D3DSIO_SUB:
    case D3DSIO_MUL:
    case D3DSIO_MAD:
    case D3DSIO_DP3:
    case D3DSIO_DP4:
    case D3DSIO_LRP:
    case D3DSIO_CND:
        return true;
    default:
        return false;
    }
}

std::string ShiftScale(DWORD shift) {
    switch (shift & 0xF) {
    case 1:
        return " * 2.0";
    case 2:
        return " * 4.0";
    case 3:
        return " * 8.0";
    case 0xF:
        return " * 0.5";
    case 0xE:
        return " * 0.25";
    case 0xD:
        return " * 0.125";
    default:
        return "";
    }
}

void EmitPixelShader(std::string &s, const ProgramKey &k, const PixelShader &ps) {
    s += "    vec4 r0 = vec4(0.0), r1 = vec4(0.0);\n"
         "    vec4 t0 = vec4(0.0), t1 = vec4(0.0), t2 = vec4(0.0), t3 = vec4(0.0);\n"
         "    vec4 v0 = diffuse, v1 = specular;\n";
    for (int i = 0; i < 8; ++i) {
        Append(s, "    vec4 c%d = uMisc[%d];\n", i, 6 + i);
    }
    // Constants the program defines replace the uploaded ones for the whole program.
    for (const PixelShaderInstruction &ins : ps.instructions) {
        if (ins.opcode == D3DSIO_DEF) {
            Append(s, "    c%u = vec4(%.9g, %.9g, %.9g, %.9g);\n", ins.dest.index, ins.constant[0], ins.constant[1],
                   ins.constant[2], ins.constant[3]);
        }
    }
    int temp = 0;
    size_t n = ps.instructions.size();
    for (size_t i = 0; i < n; ++i) {
        const PixelShaderInstruction &ins = ps.instructions[i];
        UINT reg = ins.dest.index;
        switch (ins.opcode) {
        case D3DSIO_TEX:
            if (reg < kMaxStages && k.stage[reg].texture) {
                const char *coord = k.stage[reg].texture == 2 ? "xyz" : "xy";
                Append(s, "    t%u = texture(uSampler%u, vTex%u.%s);\n", reg, reg, reg, coord);
            } else {
                Append(s, "    t%u = vec4(1.0);\n", reg);
            }
            continue;
        case D3DSIO_TEXCOORD:
            Append(s, "    t%u = vec4(clamp(vTex%u.xyz, 0.0, 1.0), 1.0);\n", reg, reg);
            continue;
        case D3DSIO_TEXKILL:
            Append(s, "    if (any(lessThan(vTex%u.xyz, vec3(0.0)))) discard;\n", reg);
            continue;
        default:
            break;
        }
        if (!IsArithmetic(ins.opcode)) {
            continue; // NOP, DEF
        }
        // A co-issued pair reads its sources before either half writes.
        bool pairStart = i + 1 < n && ps.instructions[i + 1].coissue && IsArithmetic(ps.instructions[i + 1].opcode);
        size_t last = pairStart ? i + 1 : i;
        int first = temp;
        for (size_t j = i; j <= last; ++j) {
            const PixelShaderInstruction &p = ps.instructions[j];
            std::string value = "(";
            value += InstructionValue(p);
            value += ")";
            value += ShiftScale(p.dest.shift);
            const char *range = (p.dest.modifier & 1) ? "0.0, 1.0" : "-1.0, 1.0";
            Append(s, "    vec4 q%d = clamp(%s, %s);\n", temp++, value.c_str(), range);
        }
        for (size_t j = i; j <= last; ++j) {
            const PixelShaderInstruction &p = ps.instructions[j];
            char name[16];
            std::string m = Mask(p.dest.writeMask);
            Append(s, "    %s.%s = q%d.%s;\n", RegisterName(p.dest, name, sizeof(name)), m.c_str(),
                   first + (int)(j - i), m.c_str());
        }
        i = last;
    }
    s += "    current = clamp(r0, 0.0, 1.0);\n";
}

const char *kCompare[9] = {"", "false", "<", "==", "<=", ">", "!=", ">=", "true"};

} // namespace

std::string FragmentShaderSource(const ProgramKey &k, const PixelShader *ps) {
    std::string s = kHeader;
    Varyings varyings = VaryingsOf(k);
    DeclareVaryings(s, k, varyings, "in");
    for (int i = 0; i < (int)kMaxStages; ++i) {
        if (k.stage[i].texture) {
            Append(s, "uniform %s uSampler%d;\n", k.stage[i].texture == 2 ? "samplerCube" : "sampler2D", i);
        }
    }
    s += "uniform vec4 uMisc[14];\n"
         "layout(location = 0) out vec4 oColor;\n"
         "void main() {\n"
         "    vec4 diffuse = vDiffuse;\n";
    Append(s, "    vec4 specular = %s;\n", varyings.specular ? "vSpecular" : "vec4(0.0)");
    s += "    vec4 current = diffuse;\n"
         "    vec4 temp = vec4(0.0);\n";
    if (ps) {
        EmitPixelShader(s, k, *ps);
    } else {
        for (int i = 0; i < k.stageCount; ++i) {
            const StageKey &st = k.stage[i];
            if (st.texture) {
                std::string coord;
                if (k.pointSprite) {
                    coord = st.texture == 2 ? "vec3(gl_PointCoord, 1.0)" : "gl_PointCoord";
                } else {
                    char c[32];
                    snprintf(c, sizeof(c), "vTex%d.%s", i, st.texture == 2 ? "xyz" : "xy");
                    coord = c;
                }
                Append(s, "    vec4 tex%d = texture(uSampler%d, %s);\n", i, i, coord.c_str());
            }
            EmitStage(s, k, i);
        }
        if (k.specular) {
            s += "    current.rgb = min(current.rgb + specular.rgb, vec3(1.0));\n";
        }
    }
    if (k.fog) {
        if (k.fog == 2) {
            Append(s, "    float fogDistance = %s;\n    float fog = %s;\n", k.fogW ? "vFog" : "gl_FragCoord.z",
                   FogFormula(k.fogMode));
        } else {
            s += "    float fog = vFog;\n";
        }
        s += "    current.rgb = mix(uMisc[0].rgb, current.rgb, clamp(fog, 0.0, 1.0));\n";
    }
    if (k.alphaFunc && k.alphaFunc != D3DCMP_ALWAYS) {
        if (k.alphaFunc == D3DCMP_NEVER) {
            s += "    discard;\n";
        } else {
            Append(s, "    if (!(floor(current.a * 255.0 + 0.5) %s uMisc[3].x)) discard;\n", kCompare[k.alphaFunc]);
        }
    }
    s += "    oColor = current;\n}\n";
    return s;
}

} // namespace glb
} // namespace d3d8
