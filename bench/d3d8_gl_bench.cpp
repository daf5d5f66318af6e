// The cost of drawing through the Direct3D 8 stand-in against plain OpenGL.
//
// One frame is 1,000 draws of a 500-triangle textured, lit mesh (one
// directional light and ambient, a 64 x 64 linearly filtered texture, depth
// test, back faces culled) into a 256 x 256 target, each draw with its own
// scaled world matrix. The stand-in frame goes through the device exactly as
// the engine's atomic pipeline drives it: SetTransform(WORLD) then
// DrawIndexedPrimitive from static managed buffers, with normals renormalised
// as the engine asks for scaled matrices. The plain frame draws the same mesh
// with the same work per vertex and pixel by hand: one program, one vertex
// array, two matrix uploads and one glDrawElements per draw, its material and
// light colours in uniforms as any renderer keeps them (written as literals,
// llvmpipe runs such a toy shader markedly faster, which would measure the
// shader rather than the stand-in). Each frame ends by reading one pixel back,
// so both include the finished rendering.
//
// Both figures come from one run: BM_StandInFrame and BM_PlainFrame time each
// path alone, and BM_StandInAgainstPlain alternates them frame by frame, five
// times over, and reports both times and their ratio (the stand-in must stay
// within 1.25).
// BM_SharedAgainstSeparatePrograms draws the stand-in frame twice over with a
// state flipped between every two draws, alternating frame by frame: a 2D
// stage's texture transform on and off under the identity (one program: the
// matrix is a uniform) and alpha testing on and off with the ALWAYS function
// (two programs, switched at every draw). Both leave every pixel as the plain
// stand-in frame has it, which each frame checks.
// BM_VertexArraysAgainstRespecified draws the stand-in frame with every other draw from a second
// copy of the mesh in a buffer of its own, alternating frame by frame the back end's vertex array
// per input with indexed draws given their index range, and the attribute pointers set again on
// one array at every switch with no range; both frames must leave the stand-in frame's pixel.
// BM_PresentIntoWindowAgainstCopied and BM_PresentClearedAgainstCopied
// alternate the ways a frame reaches a window (below).
// Needs no display: SDL_VIDEODRIVER defaults to offscreen here.
#include "gl_bench_device.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "win32.h"

#include <GL/glcorearb.h>
#include <SDL.h>
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int kTarget = 256;
constexpr int kDraws = 1000;
constexpr int kColumns = 25, kRows = 10; // quads: 25 x 10 x 2 = 500 triangles
constexpr int kTexture = 64;

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// ---- The shared content ----

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<WORD> indices;
};

// A gently waved sheet, one unit wide, facing the camera (-z).
Mesh MakeMesh() {
    Mesh m;
    for (int y = 0; y <= kRows; ++y) {
        for (int x = 0; x <= kColumns; ++x) {
            float u = (float)x / kColumns, v = (float)y / kRows;
            float wave = 0.05f * sinf(u * 6.2831853f);
            float slope = 0.05f * 6.2831853f * cosf(u * 6.2831853f);
            float n = 1.0f / sqrtf(1.0f + slope * slope);
            m.vertices.push_back(Vertex{u - 0.5f, 0.2f - 0.4f * v, wave, -slope * n, 0.0f, -n, u, v});
        }
    }
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            WORD a = (WORD)(y * (kColumns + 1) + x), b = (WORD)(a + 1), c = (WORD)(a + kColumns + 1), d = (WORD)(c + 1);
            // Clockwise on screen (Direct3D's front faces).
            m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
        }
    }
    return m;
}

std::vector<DWORD> MakeTexels() {
    std::vector<DWORD> t(kTexture * kTexture);
    for (int y = 0; y < kTexture; ++y) {
        for (int x = 0; x < kTexture; ++x) {
            t[y * kTexture + x] = ((x / 8 + y / 8) & 1) ? 0xFFE0C080 : 0xFF4060A0;
        }
    }
    return t;
}

// World matrix of draw i: a grid of small sheets in front of the camera, each turned a little.
void WorldMatrix(int i, float m[16]) {
    float x = (float)(i % 40) / 40.0f * 3.6f - 1.8f, y = (float)(i / 40) / 25.0f * 3.6f - 1.8f;
    float angle = 0.01f * (float)i, c = cosf(angle) * 0.2f, s = sinf(angle) * 0.2f;
    const float w[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 0.2f, 0, x, y, 3.0f, 1};
    memcpy(m, w, sizeof(w));
}

// The lighting both paths compute: ambient 0.2, a white directional light along (0.3, -0.4, 1).
const float kLightDirection[3] = {0.3f, -0.4f, 1.0f};

// Direct3D's left-handed perspective, 90 degrees, near 0.5, far 10.
void Projection(float m[16]) {
    float n = 0.5f, f = 10.0f, q = f / (f - n);
    const float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q * n, 0};
    memcpy(m, p, sizeof(p));
}

// ---- The stand-in ----

struct StandIn {
    HWND window = nullptr;
    IDirect3D8 *d3d = nullptr;
    IDirect3DDevice8 *device = nullptr;
    IDirect3DVertexBuffer8 *vb = nullptr;
    IDirect3DVertexBuffer8 *vb2 = nullptr; // a second copy of the mesh (another model's buffer)
    IDirect3DIndexBuffer8 *ib = nullptr;
    IDirect3DTexture8 *texture = nullptr;
    IDirect3DSurface8 *back = nullptr;

    bool Open(const Mesh &mesh, const std::vector<DWORD> &texels) {
        if (!OpenGLBenchDevice(kTarget, kTarget, true, true, &window, &d3d, &device)) {
            return false;
        }
        BYTE *data = nullptr;
        UINT vbBytes = (UINT)(mesh.vertices.size() * sizeof(Vertex)), ibBytes = (UINT)(mesh.indices.size() * 2);
        device->CreateVertexBuffer(vbBytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb);
        vb->Lock(0, 0, &data, 0);
        memcpy(data, mesh.vertices.data(), vbBytes);
        vb->Unlock();
        device->CreateVertexBuffer(vbBytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb2);
        vb2->Lock(0, 0, &data, 0);
        memcpy(data, mesh.vertices.data(), vbBytes);
        vb2->Unlock();
        device->CreateIndexBuffer(ibBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
        ib->Lock(0, 0, &data, 0);
        memcpy(data, mesh.indices.data(), ibBytes);
        ib->Unlock();
        device->CreateTexture(kTexture, kTexture, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        memcpy(locked.pBits, texels.data(), texels.size() * 4);
        texture->UnlockRect(0);
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);

        // The state of a textured, lit atomic as the driver leaves it.
        float projection[16];
        Projection(projection);
        device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<D3DMATRIX *>(projection));
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(255, 51, 51, 51));
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
        D3DMATERIAL8 material = {};
        material.Diffuse = {1, 1, 1, 1};
        material.Ambient = {1, 1, 1, 1};
        device->SetMaterial(&material);
        D3DLIGHT8 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {kLightDirection[0], kLightDirection[1], kLightDirection[2]};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetVertexShader(kFvf);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetIndices(ib, 0);
        return true;
    }

    // flip, when given, sets a state before each draw from the draw's number (and with -1 after
    // the last draw, to leave the state as it found it).
    DWORD Frame(int vertices, int triangles, void (*flip)(IDirect3DDevice8 *device, int draw) = nullptr) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
        float world[16];
        for (int i = 0; i < kDraws; ++i) {
            WorldMatrix(i, world);
            device->SetTransform(D3DTS_WORLD, reinterpret_cast<D3DMATRIX *>(world));
            if (flip) {
                flip(device, i);
            }
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, (UINT)vertices, 0, (UINT)triangles);
        }
        if (flip) {
            flip(device, -1);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        RECT one = {kTarget / 2, kTarget / 2, kTarget / 2 + 1, kTarget / 2 + 1};
        D3DLOCKED_RECT locked;
        DWORD pixel = 0;
        if (SUCCEEDED(back->LockRect(&locked, &one, D3DLOCK_READONLY))) {
            pixel = *static_cast<DWORD *>(locked.pBits);
            back->UnlockRect();
        }
        return pixel;
    }

    void Close() {
        if (back) back->Release();
        if (texture) texture->Release();
        if (ib) ib->Release();
        if (vb) vb->Release();
        if (vb2) vb2->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
        Win32WindowDestroy(window);
    }
};

// ---- Plain OpenGL ----

#define PLAIN_GL(X)                                                                                  \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)        \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                           \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                     \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)    \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage) X(PFNGLGENTEXTURESPROC, GenTextures)        \
    X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLTEXIMAGE2DPROC, TexImage2D)                          \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri) X(PFNGLGENBUFFERSPROC, GenBuffers)                      \
    X(PFNGLBINDBUFFERPROC, BindBuffer) X(PFNGLBUFFERDATAPROC, BufferData)                            \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)        \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) X(PFNGLCREATESHADERPROC, CreateShader) \
    X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                  \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)                  \
    X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)            \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv) X(PFNGLUNIFORM3FPROC, Uniform3f)                  \
    X(PFNGLUNIFORM1IPROC, Uniform1i) X(PFNGLUNIFORM4FVPROC, Uniform4fv) X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLENABLEPROC, Enable)       \
    X(PFNGLCULLFACEPROC, CullFace) X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLCLEARPROC, Clear)       \
    X(PFNGLDRAWELEMENTSPROC, DrawElements) X(PFNGLREADPIXELSPROC, ReadPixels)                        \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)

struct PlainGL {
#define PLAIN_GL_DECLARE(type, name) type name = nullptr;
    PLAIN_GL(PLAIN_GL_DECLARE)
#undef PLAIN_GL_DECLARE
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    GLint world = -1, normal = -1;

    bool Open(const Mesh &mesh, const std::vector<DWORD> &texels) {
        if (!OpenPlainGLContext(&window, &context)) {
            return false;
        }
#define PLAIN_GL_LOAD(type, name) name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));
        PLAIN_GL(PLAIN_GL_LOAD)
#undef PLAIN_GL_LOAD
        GLuint fbo, color, depth, vao, buffers[2], texture;
        GenTextures(1, &color);
        BindTexture(GL_TEXTURE_2D, color);
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTarget, kTarget, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        GenRenderbuffers(1, &depth);
        BindRenderbuffer(GL_RENDERBUFFER, depth);
        RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kTarget, kTarget);
        GenFramebuffers(1, &fbo);
        BindFramebuffer(GL_FRAMEBUFFER, fbo);
        FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        GenTextures(1, &texture);
        BindTexture(GL_TEXTURE_2D, texture);
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexture, kTexture, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GenVertexArrays(1, &vao);
        BindVertexArray(vao);
        GenBuffers(2, buffers);
        BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
                   GL_STATIC_DRAW);
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(mesh.indices.size() * 2), mesh.indices.data(),
                   GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a) {
            static const GLint kSizes[3] = {3, 3, 2};
            static const size_t kOffsets[3] = {0, 12, 24};
            VertexAttribPointer(a, kSizes[a], GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                reinterpret_cast<const void *>(kOffsets[a]));
            EnableVertexAttribArray(a);
        }
        // Row-vector matrices as the device's: uploaded as their memory, applied as M * v.
        const char *vs =
            "#version 330 core\n"
            "layout(location = 0) in vec3 aPosition;\n"
            "layout(location = 1) in vec3 aNormal;\n"
            "layout(location = 2) in vec2 aTex;\n"
            "uniform mat4 uWorld, uNormal, uProjection;\n"
            "uniform vec3 uLight;\n"
            "uniform vec4 uMaterial[2];\n" // ambient x ambient light, diffuse x light colour
            "out vec4 vColor;\n"
            "out vec2 vTex;\n"
            "void main() {\n"
            "    vec4 clip = uProjection * (uWorld * vec4(aPosition, 1.0));\n"
            "    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);\n"
            "    vec3 n = normalize(mat3(uNormal) * aNormal);\n"
            "    vColor = clamp(vec4(uMaterial[0].rgb + uMaterial[1].rgb * max(dot(n, -uLight), 0.0), uMaterial[1].a), "
            "0.0, 1.0);\n"
            "    vTex = aTex;\n"
            "}\n";
        const char *fs = "#version 330 core\n"
                         "in vec4 vColor;\n"
                         "in vec2 vTex;\n"
                         "uniform sampler2D uTexture;\n"
                         "layout(location = 0) out vec4 oColor;\n"
                         "void main() { oColor = texture(uTexture, vTex) * vColor; }\n";
        GLuint program = CreateProgram();
        for (int i = 0; i < 2; ++i) {
            GLuint shader = CreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            const char *source = i == 0 ? vs : fs;
            ShaderSource(shader, 1, &source, nullptr);
            CompileShader(shader);
            AttachShader(program, shader);
        }
        LinkProgram(program);
        GLint linked = 0;
        GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            return false;
        }
        UseProgram(program);
        world = GetUniformLocation(program, "uWorld");
        normal = GetUniformLocation(program, "uNormal");
        float projection[16];
        Projection(projection);
        UniformMatrix4fv(GetUniformLocation(program, "uProjection"), 1, GL_FALSE, projection);
        float l = sqrtf(kLightDirection[0] * kLightDirection[0] + kLightDirection[1] * kLightDirection[1] +
                        kLightDirection[2] * kLightDirection[2]);
        Uniform3f(GetUniformLocation(program, "uLight"), kLightDirection[0] / l, kLightDirection[1] / l,
                  kLightDirection[2] / l);
        Uniform1i(GetUniformLocation(program, "uTexture"), 0);
        const float material[8] = {0.2f, 0.2f, 0.2f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        Uniform4fv(GetUniformLocation(program, "uMaterial"), 2, material);
        Viewport(0, 0, kTarget, kTarget);
        Enable(GL_DEPTH_TEST);
        DepthFunc(GL_LEQUAL);
        Enable(GL_CULL_FACE);
        CullFace(GL_BACK);
        return true;
    }

    DWORD Frame(int triangles) {
        SDL_GL_MakeCurrent(window, context);
        ClearColor(0.125f, 0.125f, 0.125f, 1.0f);
        Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        float w[16], n[16] = {};
        for (int i = 0; i < kDraws; ++i) {
            WorldMatrix(i, w);
            // Rotation and uniform scale 0.2: the normal matrix is the rotation part, scaled back.
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    n[r * 4 + c] = w[r * 4 + c] * 5.0f;
                }
            }
            n[15] = 1.0f;
            UniformMatrix4fv(world, 1, GL_FALSE, w);
            UniformMatrix4fv(normal, 1, GL_FALSE, n);
            DrawElements(GL_TRIANGLES, triangles * 3, GL_UNSIGNED_SHORT, nullptr);
        }
        DWORD pixel = 0;
        ReadPixels(kTarget / 2, kTarget / 2, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    }

    void Close() {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
};

// ---- The benchmarks ----

// CPU time of the calling thread, in milliseconds.
double ThreadMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec * 1e-6;
}

// Every odd draw with a texture transform of two components; the matrix stays the identity.
void FlipTextureTransform(IDirect3DDevice8 *device, int draw) {
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, draw % 2 == 1 ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
}

// Every odd draw alpha-tested with the function that passes everything.
void FlipAlphaTest(IDirect3DDevice8 *device, int draw) {
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, draw % 2 == 1);
}

IDirect3DVertexBuffer8 *g_Buffers[2]; // the stand-in's two copies of the mesh

// Every odd draw from the second copy of the mesh, as a frame switches between models' buffers.
void FlipVertexBuffer(IDirect3DDevice8 *device, int draw) {
    device->SetStreamSource(0, g_Buffers[draw % 2 == 1 ? 1 : 0], sizeof(Vertex));
}

struct Fixture {
    Mesh mesh = MakeMesh();
    std::vector<DWORD> texels = MakeTexels();
    StandIn standIn;
    PlainGL plain;
    bool ready = false;
    DWORD standInPixel = 0; // the middle pixel of the stand-in's frame

    Fixture() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return;
        }
        // A hidden window open until exit keeps the driver loaded between the two contexts.
        SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ready = standIn.Open(mesh, texels) && plain.Open(mesh, texels);
        g_Buffers[0] = standIn.vb;
        g_Buffers[1] = standIn.vb2;
        // Two frames of each first: the driver compiles its shader variants on first use, a cost
        // of the first frame only that would otherwise land in whichever benchmark runs first.
        for (int i = 0; ready && i < 2; ++i) {
            standInPixel = standIn.Frame(Vertices(), Triangles());
            plain.Frame(Triangles());
            standIn.Frame(Vertices(), Triangles(), FlipTextureTransform);
            standIn.Frame(Vertices(), Triangles(), FlipAlphaTest);
            for (BOOL respecify : {TRUE, FALSE}) {
                D3D8GLRespecifyVertexInput(respecify);
                standIn.Frame(Vertices(), Triangles(), FlipVertexBuffer);
            }
        }
    }
    int Triangles() const { return (int)mesh.indices.size() / 3; }
    int Vertices() const { return (int)mesh.vertices.size(); }
};

Fixture &TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_StandInFrame(benchmark::State &state) {
    Fixture &f = TheFixture();
    if (!f.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.standIn.Frame(f.Vertices(), f.Triangles()));
    }
    state.counters["draws_per_frame"] = kDraws;
}

void BM_PlainFrame(benchmark::State &state) {
    Fixture &f = TheFixture();
    if (!f.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.plain.Frame(f.Triangles()));
    }
    state.counters["draws_per_frame"] = kDraws;
}

void BM_StandInAgainstPlain(benchmark::State &state) {
    Fixture &f = TheFixture();
    if (!f.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double standIn = 0.0, plain = 0.0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(f.standIn.Frame(f.Vertices(), f.Triangles()));
        Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(f.plain.Frame(f.Triangles()));
        Clock::time_point t2 = Clock::now();
        standIn += std::chrono::duration<double, std::milli>(t1 - t0).count();
        plain += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    double n = (double)state.iterations();
    state.counters["stand_in_ms"] = standIn / n;
    state.counters["plain_ms"] = plain / n;
    state.counters["ratio"] = plain > 0.0 ? standIn / plain : 0.0;
}

void BM_SharedAgainstSeparatePrograms(benchmark::State &state) {
    Fixture &f = TheFixture();
    if (!f.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double shared = 0.0, separate = 0.0, sharedMain = 0.0, separateMain = 0.0;
    int programs = D3D8GLProgramCount();
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        double m0 = ThreadMs();
        DWORD a = f.standIn.Frame(f.Vertices(), f.Triangles(), FlipTextureTransform);
        Clock::time_point t1 = Clock::now();
        double m1 = ThreadMs();
        DWORD b = f.standIn.Frame(f.Vertices(), f.Triangles(), FlipAlphaTest);
        Clock::time_point t2 = Clock::now();
        double m2 = ThreadMs();
        sharedMain += m1 - m0;
        separateMain += m2 - m1;
        if (a != f.standInPixel || b != f.standInPixel) {
            state.SkipWithError("a flipped frame's pixel differs from the stand-in frame's");
            return;
        }
        shared += std::chrono::duration<double, std::milli>(t1 - t0).count();
        separate += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    if (D3D8GLProgramCount() != programs) {
        state.SkipWithError("the frames built programs after their first run");
        return;
    }
    double n = (double)state.iterations();
    state.counters["shared_ms"] = shared / n;
    state.counters["separate_ms"] = separate / n;
    state.counters["ratio"] = separate > 0.0 ? shared / separate : 0.0;
    state.counters["shared_main_ms"] = sharedMain / n;
    state.counters["separate_main_ms"] = separateMain / n;
    state.counters["main_ratio"] = separateMain > 0.0 ? sharedMain / separateMain : 0.0;
}

void BM_VertexArraysAgainstRespecified(benchmark::State &state) {
    Fixture &f = TheFixture();
    if (!f.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double kept = 0.0, respecified = 0.0, keptMain = 0.0, respecifiedMain = 0.0;
    for (auto _ : state) {
        D3D8GLRespecifyVertexInput(FALSE);
        Clock::time_point t0 = Clock::now();
        double m0 = ThreadMs();
        DWORD a = f.standIn.Frame(f.Vertices(), f.Triangles(), FlipVertexBuffer);
        Clock::time_point t1 = Clock::now();
        double m1 = ThreadMs();
        D3D8GLRespecifyVertexInput(TRUE);
        DWORD b = f.standIn.Frame(f.Vertices(), f.Triangles(), FlipVertexBuffer);
        Clock::time_point t2 = Clock::now();
        double m2 = ThreadMs();
        D3D8GLRespecifyVertexInput(FALSE);
        if (a != f.standInPixel || b != f.standInPixel) {
            state.SkipWithError("a frame switching buffers differs from the stand-in frame");
            return;
        }
        kept += std::chrono::duration<double, std::milli>(t1 - t0).count();
        respecified += std::chrono::duration<double, std::milli>(t2 - t1).count();
        keptMain += m1 - m0;
        respecifiedMain += m2 - m1;
    }
    if (D3D8GLErrorCount() != 0) {
        state.SkipWithError("OpenGL errors");
        return;
    }
    double n = (double)state.iterations();
    state.counters["kept_ms"] = kept / n;
    state.counters["respecified_ms"] = respecified / n;
    state.counters["ratio"] = respecified > 0.0 ? kept / respecified : 0.0;
    state.counters["kept_main_ms"] = keptMain / n;
    state.counters["respecified_main_ms"] = respecifiedMain / n;
    state.counters["main_ratio"] = respecifiedMain > 0.0 ? keptMain / respecifiedMain : 0.0;
}

// ---- Presenting ----

// Two devices on SDL windows of the game's size (640 x 448): the first draws its frames straight
// into its window, the second keeps them in its back buffer's texture (as every device did before),
// copied into the window by Present. A frame is a whole clear of back buffer, depth and stencil, then
// (drawn) a row of eight quads; the texture device shows a frame that is only a clear by clearing its
// window, and with one more draw that covers no pixel (a triangle of zero area) the same picture is
// copied. Each present ends by reading a pixel of the window back (so the rendering is finished),
// which must be the frame's.
struct PresentScene {
    static constexpr int kWidth = 640, kHeight = 448;
    static constexpr D3DCOLOR kColor = 0xFF305070;
    HWND window[2] = {};
    IDirect3D8 *d3d = nullptr;
    IDirect3DDevice8 *device[2] = {};
    bool ready = false;

    PresentScene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !D3D8UseOpenGL(TRUE)) {
            return;
        }
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ready = d3d != nullptr;
        for (int i = 0; ready && i < 2; ++i) {
            window[i] = Win32WindowCreate("present", kWidth, kHeight, WS_OVERLAPPEDWINDOW, 0);
            D3DPRESENT_PARAMETERS p = {};
            p.Windowed = TRUE;
            p.SwapEffect = D3DSWAPEFFECT_COPY;
            p.BackBufferFormat = D3DFMT_X8R8G8B8;
            p.hDeviceWindow = window[i];
            p.EnableAutoDepthStencil = TRUE;
            p.AutoDepthStencilFormat = D3DFMT_D24S8;
            D3D8GLDrawIntoWindow(i == 0);
            ready = window[i] && SUCCEEDED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window[i],
                                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device[i]));
            D3D8GLDrawIntoWindow(TRUE);
            if (ready) {
                device[i]->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
                device[i]->SetRenderState(D3DRS_LIGHTING, FALSE);
                device[i]->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            }
        }
        // The driver's first-use work out of the timings.
        ready = ready && Frame(0, true) && Frame(1, true) && Frame(1, false) && Frame(1, false, true);
        ready = ready && D3D8GLBackBufferInWindow(device[0]) && !D3D8GLBackBufferInWindow(device[1]);
    }

    // One frame on device i; drawn: with the eight quads; empty: with the zero-area triangle. False
    // when the window does not show the frame.
    bool Frame(int i, bool drawn, bool empty = false) {
        struct Vertex {
            float x, y, z, rhw;
            D3DCOLOR color;
        };
        IDirect3DDevice8 *d = device[i];
        d->BeginScene();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kColor, 1.0f, 0);
        for (int q = 0; drawn && q < 8; ++q) {
            float left = 80.0f * (float)q, right = left + 60.0f;
            D3DCOLOR c = D3DCOLOR_ARGB(255, 30 * q, 255 - 30 * q, 128);
            Vertex quad[4] = {{left, 100, 0.5f, 1, c}, {right, 100, 0.5f, 1, c}, {left, 340, 0.5f, 1, c},
                              {right, 340, 0.5f, 1, c}};
            d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        }
        if (empty) {
            Vertex point[3] = {{100, 100, 0.5f, 1, 0xFFFFFFFF}, {100, 100, 0.5f, 1, 0xFFFFFFFF},
                               {100, 100, 0.5f, 1, 0xFFFFFFFF}};
            d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, point, sizeof(Vertex));
        }
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
        D3DCOLOR want = drawn ? D3DCOLOR_ARGB(255, 90, 165, 128) : kColor; // quad 3 covers (270, 200)
        return (D3D8GLWindowPixel(d, window[i], 270, 200) & 0xFFFFFF) == (want & 0xFFFFFF);
    }
};

void Times(double out[3]) {
    static const clockid_t kClocks[3] = {CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID, CLOCK_THREAD_CPUTIME_ID};
    for (int i = 0; i < 3; ++i) {
        timespec t;
        clock_gettime(kClocks[i], &t);
        out[i] = (double)t.tv_sec * 1e3 + (double)t.tv_nsec * 1e-6;
    }
}

PresentScene &ThePresentScene() {
    static PresentScene scene;
    return scene;
}

// Alternates two frames, a then b, reporting each one's wall, all-thread and main-thread time.
template <typename A, typename B>
void Alternate(benchmark::State &state, const char *nameA, const char *nameB, A a, B b) {
    double sum[2][3] = {};
    for (auto _ : state) {
        double t0[3], t1[3], t2[3];
        Times(t0);
        bool okA = a();
        Times(t1);
        bool okB = b();
        Times(t2);
        if (!okA || !okB) {
            state.SkipWithError("the window does not show the frame");
            return;
        }
        for (int i = 0; i < 3; ++i) {
            sum[0][i] += t1[i] - t0[i];
            sum[1][i] += t2[i] - t1[i];
        }
    }
    double n = (double)state.iterations();
    const char *names[2] = {nameA, nameB};
    for (int k = 0; k < 2; ++k) {
        state.counters[std::string(names[k]) + "_ms"] = sum[k][0] / n;
        state.counters[std::string(names[k]) + "_cpu_ms"] = sum[k][1] / n;
        state.counters[std::string(names[k]) + "_main_ms"] = sum[k][2] / n;
    }
}

void BM_PresentIntoWindowAgainstCopied(benchmark::State &state) {
    PresentScene &scene = ThePresentScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL window, or the first frames were not shown right");
        return;
    }
    Alternate(state, "window", "copied", [&] { return scene.Frame(0, true); }, [&] { return scene.Frame(1, true); });
}

void BM_PresentClearedAgainstCopied(benchmark::State &state) {
    PresentScene &scene = ThePresentScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL window, or the first frames were not shown right");
        return;
    }
    Alternate(state, "cleared", "copied", [&] { return scene.Frame(1, false); },
              [&] { return scene.Frame(1, false, true); });
}

BENCHMARK(BM_StandInFrame)->Unit(benchmark::kMillisecond)->MinTime(ostelin_bench::MinTime(2.0));
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->MinTime(ostelin_bench::MinTime(2.0));
// Repeated, with the mean and median of both times and of their ratio: the machine's other load
// shows up as spread, which the alternation spreads over both paths alike.
BENCHMARK(BM_StandInAgainstPlain)->Unit(benchmark::kMillisecond)->MinTime(ostelin_bench::MinTime(2.0))->Repetitions(ostelin_bench::Count(5))->DisplayAggregatesOnly(true);
BENCHMARK(BM_VertexArraysAgainstRespecified)->Unit(benchmark::kMillisecond)->MinTime(ostelin_bench::MinTime(2.0))->Repetitions(ostelin_bench::Count(5))->DisplayAggregatesOnly(true);
BENCHMARK(BM_SharedAgainstSeparatePrograms)->Unit(benchmark::kMillisecond)->MinTime(ostelin_bench::MinTime(2.0))->Repetitions(ostelin_bench::Count(5))->DisplayAggregatesOnly(true);
// Process time over all threads: llvmpipe rasterises the copy on its own threads.
BENCHMARK(BM_PresentIntoWindowAgainstCopied)->Unit(benchmark::kMillisecond)->MinTime(ostelin_bench::MinTime(1.0))->Repetitions(ostelin_bench::Count(5))->DisplayAggregatesOnly(true)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PresentClearedAgainstCopied)->Unit(benchmark::kMillisecond)->MinTime(ostelin_bench::MinTime(1.0))->Repetitions(ostelin_bench::Count(5))->DisplayAggregatesOnly(true)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
