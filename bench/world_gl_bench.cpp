// The cost of a frame through the world's default pipelines.
//
// A frame is a camera update: clear, RpWorldRender of the small court of
// world_gl_scene.h (its floor sector, a cube and a quad) plus 200 atomics of
// ten shared geometries, each a textured, lit sheet of 500 triangles, into a
// 256 x 256 camera, then one pixel read back so the rendering is finished.
//
// - BM_FrameCached: the frame on the OpenGL back end with the instanced data
//   kept from frame to frame (the game's steady state).
// - BM_FrameFirstTime: the same with every instanced entry freed before each
//   frame (untimed), so each frame instances the court and the ten geometries
//   again.
// - BM_PlainFrame: the same lit, textured draws in plain OpenGL (one program
//   doing the device's per-vertex transform and lighting, each draw's world
//   matrix built on the processor and set as a uniform, a vertex array per
//   mesh, one glDrawElements per draw), the yardstick for BM_FrameCached
//   (goal: within 1.25 of it).
// - BM_CachedAgainstPlain: the two alternated frame by frame in one run, the
//   ratio from the same stretch of machine time.
// - BM_FrameCachedNullDevice: the cached frame on the stand-in's null back
//   end: the engine's own processor time per frame, which must stay small
//   next to the OpenGL figure (at most a tenth of it).
// - BM_BlendedReinstance: one atomic of a 10,000-vertex geometry with two
//   morph targets whose interpolator moves every frame, re-instanced and
//   drawn on the null back end.
// Processor time is measured over all threads (the OpenGL driver renders on
// its own). Needs no display: SDL_VIDEODRIVER defaults to offscreen here.
#include <GL/glcorearb.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "rpworld.h"
#include "rwd3d8.h"
#include "win32.h"
#include "world_gl_scene.h"

namespace
{

using ostelin::test::WorldGLScene;

constexpr RwInt32 kTarget = 256;
constexpr int kAtomics = 200;
constexpr int kGeometries = 10;
constexpr int kColumns = 25, kRows = 10; // 500 triangles

void DropMessage(RwDebugType, const RwChar *) {}

// A vertex as the plain OpenGL frame takes it.
struct PlainVertex
{
    float x, y, z, nx, ny, nz, u, v;
};

struct PlainMesh
{
    std::vector<PlainVertex> vertices;
    std::vector<RwUInt16> indices;
};

/* A waved sheet of 500 triangles, one unit wide, facing -z. */
PlainMesh SheetArrays(int variant)
{
    PlainMesh mesh;
    for (int y = 0; y <= kRows; y++)
        for (int x = 0; x <= kColumns; x++)
        {
            const float u = static_cast<float>(x) / kColumns, w = static_cast<float>(y) / kRows;
            const float wave = 0.05f * std::sin(u * 6.2831853f * static_cast<float>(1 + variant % 3));
            mesh.vertices.push_back({u - 0.5f, 0.2f - 0.4f * w, wave, 0.0f, 0.0f, -1.0f, u, w});
        }
    for (int y = 0; y < kRows; y++)
        for (int x = 0; x < kColumns; x++)
        {
            const auto a = static_cast<RwUInt16>(y * (kColumns + 1) + x);
            const auto b = static_cast<RwUInt16>(a + 1), c = static_cast<RwUInt16>(a + kColumns + 1),
                       d = static_cast<RwUInt16>(c + 1);
            mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
        }
    return mesh;
}

/* The sheet as a textured, lit geometry. */
RpGeometry *Sheet(RpMaterial *material, int variant)
{
    const PlainMesh mesh = SheetArrays(variant);
    const auto numVerts = static_cast<RwInt32>(mesh.vertices.size());
    RpGeometry *geometry = RpGeometryCreate(
        numVerts, static_cast<RwInt32>(mesh.indices.size() / 3),
        rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTEXTURED | (1u << 16));
    if (!geometry)
        return nullptr;
    RpMorphTarget &target = geometry->morphTarget[0];
    for (RwInt32 v = 0; v < numVerts; v++)
    {
        const PlainVertex &p = mesh.vertices[static_cast<size_t>(v)];
        target.verts[v] = {p.x, p.y, p.z};
        target.normals[v] = {p.nx, p.ny, p.nz};
        geometry->texCoords[0][v] = {p.u, p.v};
    }
    for (size_t t = 0; t < mesh.indices.size() / 3; t++)
    {
        RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], mesh.indices[3 * t],
                                           mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]);
        RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t], material);
    }
    return RpGeometryUnlock(geometry);
}

/* Where sheet i stands. */
RwV3d SheetPosition(int i)
{
    return {-4.5f + static_cast<RwReal>(i % 20) * 0.5f, -1.5f + static_cast<RwReal>(i / 20) * 0.4f,
            8.0f + static_cast<RwReal>(i % 7) * 0.3f};
}

/* The engine on one back end with the court and the 200 sheets in its world. */
class Frame
{
  public:
    explicit Frame(bool openGL)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        if (openGL && !D3D8UseOpenGL(TRUE))
            return;
        m_OpenGL = openGL;
        m_Window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach())
            return;
        RwDebugSetHandler(DropMessage);
        if (!RwEngineOpen(&m_Window) || !RwEngineStart())
            return;
        m_Started = true;
        scene = std::make_unique<WorldGLScene>();
        if (!scene->Build(kTarget, kTarget) || !AddSheets())
            return;
        ready = true;
    }

    ~Frame()
    {
        if (m_Clump && scene && scene->world)
            RpWorldRemoveClump(scene->world, m_Clump);
        for (RpAtomic *atomic : m_Sheets)
        {
            RpClumpRemoveAtomic(m_Clump, atomic);
            RwFrame *frame = RpAtomicGetFrame(atomic);
            RpAtomicSetFrame(atomic, nullptr);
            RwFrameDestroy(frame);
            RpAtomicDestroy(atomic);
        }
        if (m_Clump)
            RpClumpDestroy(m_Clump);
        for (RpGeometry *geometry : geometries)
            RpGeometryDestroy(geometry);
        scene.reset();
        if (m_Pixel)
            m_Pixel->Release();
        if (m_Started)
        {
            RwEngineStop();
            RwEngineClose();
        }
        if (RwEngineInstance)
            RwEngineTerminate();
        if (m_Window)
            Win32WindowDestroy(m_Window);
        if (m_OpenGL)
            D3D8UseOpenGL(FALSE);
    }

    // One frame, finished by reading one pixel back; false when something failed.
    bool Run()
    {
        if (!scene->Render())
            return false;
        RECT rect{0, 0, 1, 1};
        POINT at{0, 0};
        if (FAILED(_RwD3DDevice->CopyRects(_RwD3D8RenderSurface, &rect, 1, m_Pixel, &at)))
            return false;
        D3DLOCKED_RECT locked{};
        if (FAILED(m_Pixel->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return false;
        benchmark::DoNotOptimize(*static_cast<volatile DWORD *>(locked.pBits));
        m_Pixel->UnlockRect();
        return true;
    }

    // Frees every instanced entry, so the next frame builds them again.
    void ForgetInstances()
    {
        for (RpGeometry *geometry : geometries)
            if (geometry->repEntry)
                RwResourcesFreeResEntry(geometry->repEntry);
        auto *sector = reinterpret_cast<RpWorldSector *>(scene->world->rootSector);
        if (sector->repEntry)
            RwResourcesFreeResEntry(sector->repEntry);
    }

    std::unique_ptr<WorldGLScene> scene;
    std::vector<RpGeometry *> geometries;
    bool ready = false;

  private:
    bool AddSheets()
    {
        D3DSURFACE_DESC desc{};
        _RwD3D8RenderSurface->GetDesc(&desc);
        if (FAILED(_RwD3DDevice->CreateImageSurface(1, 1, desc.Format, &m_Pixel)))
            return false;
        RwTexture *texture = RpWorldGetMaterial(scene->world, 0)->texture;
        RpMaterial *material = RpMaterialCreate();
        RpMaterialSetTexture(material, texture);
        for (int g = 0; g < kGeometries; g++)
            if (RpGeometry *geometry = Sheet(material, g))
                geometries.push_back(geometry);
        RpMaterialDestroy(material);
        m_Clump = RpClumpCreate();
        RwFrame *root = RwFrameCreate();
        if (geometries.size() != kGeometries || !m_Clump || !root)
            return false;
        RpClumpSetFrame(m_Clump, root);
        for (int i = 0; i < kAtomics; i++)
        {
            RpAtomic *atomic = RpAtomicCreate();
            RwFrame *frame = RwFrameCreate();
            const RwV3d position = SheetPosition(i);
            RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
            RpAtomicSetFrame(atomic, frame);
            RpAtomicSetGeometry(atomic, geometries[static_cast<size_t>(i % kGeometries)], 0);
            m_Sheets.push_back(atomic);
        }
        // The sheets are drawn through the world's clump walk: one clump holding them all.
        for (RpAtomic *atomic : m_Sheets)
            RpClumpAddAtomic(m_Clump, atomic);
        RpWorldAddClump(scene->world, m_Clump);
        return true;
    }

    HWND m_Window = nullptr;
    bool m_Started = false;
    bool m_OpenGL = false;
    RpClump *m_Clump = nullptr;
    std::vector<RpAtomic *> m_Sheets;
    IDirect3DSurface8 *m_Pixel = nullptr;
};

/* SDL's video and one hidden OpenGL window stay until exit, so the driver stays loaded. */
void KeepOpenGLLoaded()
{
    static const bool kept = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return true;
    }();
    (void)kept;
}

void RunFrames(benchmark::State &state, bool openGL, bool firstTime)
{
    KeepOpenGLLoaded();
    Frame frame(openGL);
    if (!frame.ready || !frame.Run())
    {
        state.SkipWithError("the frame could not be drawn");
        return;
    }
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    const bool drawn = frame.Run();
    D3D8TestRecord(false);
    const size_t draws = D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE);
    D3D8TestClearCalls();
    if (!drawn || draws < kAtomics)
    {
        state.SkipWithError("the frame did not draw every atomic");
        return;
    }
    for (auto _ : state)
    {
        if (firstTime)
        {
            state.PauseTiming();
            frame.ForgetInstances();
            state.ResumeTiming();
        }
        if (!frame.Run())
        {
            state.SkipWithError("a frame failed");
            break;
        }
    }
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["triangles"] = static_cast<double>(kAtomics) * 2 * kColumns * kRows;
}

void BM_FrameCached(benchmark::State &state) { RunFrames(state, true, false); }
void BM_FrameFirstTime(benchmark::State &state) { RunFrames(state, true, true); }
void BM_FrameCachedNullDevice(benchmark::State &state) { RunFrames(state, false, false); }


// ---- The same draws in plain OpenGL ----

#define PLAIN_GL(X)                                                                                            \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                  \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                     \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                               \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)              \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage) X(PFNGLGENTEXTURESPROC, GenTextures)                  \
    X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                    \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri) X(PFNGLGENBUFFERSPROC, GenBuffers)                                \
    X(PFNGLBINDBUFFERPROC, BindBuffer) X(PFNGLBUFFERDATAPROC, BufferData)                                      \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                  \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) X(PFNGLCREATESHADERPROC, CreateShader)        \
    X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                            \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)                            \
    X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                \
    X(PFNGLUSEPROGRAMPROC, UseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                      \
    X(PFNGLUNIFORM3FPROC, Uniform3f) X(PFNGLUNIFORM1IPROC, Uniform1i) X(PFNGLUNIFORM1FPROC, Uniform1f)         \
    X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLENABLEPROC, Enable) X(PFNGLCLEARCOLORPROC, ClearColor)               \
    X(PFNGLCLEARPROC, Clear) X(PFNGLDRAWELEMENTSPROC, DrawElements) X(PFNGLREADPIXELSPROC, ReadPixels)         \
    X(PFNGLDEPTHFUNCPROC, DepthFunc) X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)

/* The floor of the court: 16 x 16 cells, x from -8 to 8 at y -2, z from 1.5 to 23.5, facing up. */
PlainMesh FloorArrays()
{
    PlainMesh mesh;
    constexpr int cells = 16, side = cells + 1;
    for (int j = 0; j < side; j++)
        for (int i = 0; i < side; i++)
        {
            const float u = static_cast<float>(i) / cells, w = static_cast<float>(j) / cells;
            mesh.vertices.push_back({-8.0f + 16.0f * u, -2.0f, 1.5f + 22.0f * w, 0.0f, 1.0f, 0.0f, u, w});
        }
    for (int j = 0; j < cells; j++)
        for (int i = 0; i < cells; i++)
        {
            const auto v = static_cast<RwUInt16>(j * side + i);
            mesh.indices.insert(mesh.indices.end(), {v, static_cast<RwUInt16>(v + side), static_cast<RwUInt16>(v + 1),
                                                     static_cast<RwUInt16>(v + 1), static_cast<RwUInt16>(v + side),
                                                     static_cast<RwUInt16>(v + side + 1)});
        }
    return mesh;
}

/* A frame of the same 202 lit, textured draws (floor, 200 sheets, a cube's worth of a sheet) with
 * the fixed-function lighting the device does per vertex (ambient, one directional and one point
 * light), into a 256 x 256 target of its own, finished by reading one pixel. */
struct PlainGL
{
#define PLAIN_GL_DECLARE(type, name) type name = nullptr;
    PLAIN_GL(PLAIN_GL_DECLARE)
#undef PLAIN_GL_DECLARE
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    GLint world = -1, pointOn = -1;
    GLuint vaos[kGeometries + 1] = {};
    GLsizei counts[kGeometries + 1] = {};

    bool Open()
    {
        window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        SDL_GL_ResetAttributes();
        if (!context)
            return false;
        SDL_GL_MakeCurrent(window, context);
#define PLAIN_GL_LOAD(type, name) name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));
        PLAIN_GL(PLAIN_GL_LOAD)
#undef PLAIN_GL_LOAD
        GLuint fbo, color, depth, texture;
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
        std::vector<DWORD> texels(64);
        for (int i = 0; i < 64; i++)
            texels[static_cast<size_t>(i)] = ((i + i / 8) & 1) ? 0xFF787878u : 0xFFC8C8C8u;
        GenTextures(1, &texture);
        BindTexture(GL_TEXTURE_2D, texture);
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        for (int m = 0; m <= kGeometries; m++)
        {
            const PlainMesh mesh = m < kGeometries ? SheetArrays(m) : FloorArrays();
            GLuint buffers[2];
            GenVertexArrays(1, &vaos[m]);
            BindVertexArray(vaos[m]);
            GenBuffers(2, buffers);
            BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(PlainVertex)),
                       mesh.vertices.data(), GL_STATIC_DRAW);
            BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 2),
                       mesh.indices.data(), GL_STATIC_DRAW);
            for (GLuint a = 0; a < 3; ++a)
            {
                static const GLint kSizes[3] = {3, 3, 2};
                static const size_t kOffsets[3] = {0, 12, 24};
                VertexAttribPointer(a, kSizes[a], GL_FLOAT, GL_FALSE, sizeof(PlainVertex),
                                    reinterpret_cast<const void *>(kOffsets[a]));
                EnableVertexAttribArray(a);
            }
            counts[m] = static_cast<GLsizei>(mesh.indices.size());
        }
        // The camera at the origin looking along +z, a view window of 1, near 0.5 and far 100;
        // the world's +x is the picture's left. Lights as the court's.
        const char *vs = "#version 330 core\n"
                         "layout(location = 0) in vec3 aPosition;\n"
                         "layout(location = 1) in vec3 aNormal;\n"
                         "layout(location = 2) in vec2 aTex;\n"
                         "uniform mat4 uWorld, uViewProjection;\n"
                         "uniform vec3 uAmbient, uDirection, uDirectional, uPoint, uPointColour;\n"
                         "uniform float uRange;\n"
                         "uniform int uPointOn;\n"
                         "out vec4 vColor;\n"
                         "out vec2 vTex;\n"
                         "void main() {\n"
                         "    vec3 p = (uWorld * vec4(aPosition, 1.0)).xyz;\n"
                         "    vec3 n = mat3(uWorld) * aNormal;\n"
                         "    gl_Position = uViewProjection * vec4(p, 1.0);\n"
                         "    vec3 c = uAmbient + uDirectional * max(dot(n, -uDirection), 0.0);\n"
                         "    if (uPointOn != 0) {\n"
                         "        vec3 l = uPoint - p; float d = length(l);\n"
                         "        if (d < uRange) c += uPointColour * max(dot(n, l / d), 0.0) /\n"
                         "                             (1.0 + 5.0 * d * d / (uRange * uRange));\n"
                         "    }\n"
                         "    vColor = vec4(clamp(c, 0.0, 1.0), 1.0);\n"
                         "    vTex = aTex;\n"
                         "}\n";
        const char *fs = "#version 330 core\n"
                         "in vec4 vColor;\n"
                         "in vec2 vTex;\n"
                         "uniform sampler2D uTexture;\n"
                         "layout(location = 0) out vec4 oColor;\n"
                         "void main() { oColor = texture(uTexture, vTex) * vColor; }\n";
        GLuint program = CreateProgram();
        for (int i = 0; i < 2; ++i)
        {
            GLuint shader = CreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            const char *source = i == 0 ? vs : fs;
            ShaderSource(shader, 1, &source, nullptr);
            CompileShader(shader);
            AttachShader(program, shader);
        }
        LinkProgram(program);
        GLint linked = 0;
        GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
            return false;
        UseProgram(program);
        world = GetUniformLocation(program, "uWorld");
        pointOn = GetUniformLocation(program, "uPointOn");
        // The camera's view and projection in one matrix (columns), as the device composes them:
        // x mirrored, z from near 0.5 to far 100 onto -1..1, w the distance.
        const float viewProjection[16] = {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                          0.0f,  0.0f, 200.0f / 99.5f - 1.0f, 1.0f, 0.0f, 0.0f, -100.0f / 99.5f, 0.0f};
        UniformMatrix4fv(GetUniformLocation(program, "uViewProjection"), 1, GL_FALSE, viewProjection);
        Uniform3f(GetUniformLocation(program, "uAmbient"), 0.25f, 0.25f, 0.25f);
        Uniform3f(GetUniformLocation(program, "uDirection"), -1.0f, 0.0f, 0.0f);
        Uniform3f(GetUniformLocation(program, "uDirectional"), 0.8f, 0.8f, 0.8f);
        Uniform3f(GetUniformLocation(program, "uPoint"), -4.0f, -1.0f, 16.0f);
        Uniform3f(GetUniformLocation(program, "uPointColour"), 1.0f, 1.0f, 0.6f);
        Uniform1f(GetUniformLocation(program, "uRange"), 6.0f);
        Uniform1i(GetUniformLocation(program, "uTexture"), 0);
        Viewport(0, 0, kTarget, kTarget);
        Enable(GL_DEPTH_TEST);
        DepthFunc(GL_LEQUAL);
        return true;
    }

    // Each draw's world matrix, built on the processor and handed over as the device's is.
    void SetWorld(const RwV3d &at)
    {
        const float matrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, 1.0f, 0.0f, at.x, at.y, at.z, 1.0f};
        UniformMatrix4fv(world, 1, GL_FALSE, matrix);
    }

    DWORD Frame()
    {
        SDL_GL_MakeCurrent(window, context);
        ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The floor with the point light, a cube's worth of sheet, then the sheets.
        Uniform1i(pointOn, 1);
        SetWorld({0.0f, 0.0f, 0.0f});
        BindVertexArray(vaos[kGeometries]);
        DrawElements(GL_TRIANGLES, counts[kGeometries], GL_UNSIGNED_SHORT, nullptr);
        Uniform1i(pointOn, 0);
        for (int i = -1; i < kAtomics; i++)
        {
            const RwV3d at = i < 0 ? RwV3d{0.0f, -1.0f, 10.0f} : SheetPosition(i);
            SetWorld(at);
            const int m = i < 0 ? 0 : i % kGeometries;
            BindVertexArray(vaos[m]);
            DrawElements(GL_TRIANGLES, i < 0 ? 36 : counts[m], GL_UNSIGNED_SHORT, nullptr);
        }
        DWORD pixel = 0;
        ReadPixels(kTarget / 2, kTarget / 2, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    }

    void Close()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
    }
};

void BM_PlainFrame(benchmark::State &state)
{
    KeepOpenGLLoaded();
    PlainGL plain;
    if (!plain.Open())
    {
        state.SkipWithError("no OpenGL 3.3 context");
        plain.Close();
        return;
    }
    plain.Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(plain.Frame());
    plain.Close();
    state.counters["draws"] = kAtomics + 2;
}

// The cached engine frame on the OpenGL back end and the plain frame, alternated frame by frame in
// one run, each timed on the clock: the ratio of the two (goal: at most 1.25).
void BM_CachedAgainstPlain(benchmark::State &state)
{
    KeepOpenGLLoaded();
    Frame frame(true);
    PlainGL plain;
    if (!frame.ready || !frame.Run() || !plain.Open())
    {
        state.SkipWithError("the frames could not be drawn");
        plain.Close();
        return;
    }
    plain.Frame();
    using Clock = std::chrono::steady_clock;
    double engine = 0.0, gl = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        if (!frame.Run())
        {
            state.SkipWithError("a frame failed");
            break;
        }
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(plain.Frame());
        const Clock::time_point t2 = Clock::now();
        engine += std::chrono::duration<double>(t1 - t0).count();
        gl += std::chrono::duration<double>(t2 - t1).count();
    }
    plain.Close();
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = 1000.0 * engine / n;
    state.counters["plain_ms"] = 1000.0 * gl / n;
    state.counters["ratio"] = gl > 0.0 ? engine / gl : 0.0;
}

/* A sheet of 10,000 vertices with two morph targets, blended anew every frame. */
void BM_BlendedReinstance(benchmark::State &state)
{
    KeepOpenGLLoaded();
    Frame frame(false);
    if (!frame.ready)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    constexpr RwInt32 kSide = 100;
    RpGeometry *geometry = RpGeometryCreate(kSide * kSide, 2 * (kSide - 1) * (kSide - 1),
                                            rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
    RpMaterial *material = RpMaterialCreate();
    RpGeometryAddMorphTargets(geometry, 1);
    for (RwInt32 t = 0; t < 2; t++)
        for (RwInt32 v = 0; v < kSide * kSide; v++)
        {
            const RwReal x = static_cast<RwReal>(v % kSide) / kSide, y = static_cast<RwReal>(v / kSide) / kSide;
            geometry->morphTarget[t].verts[v] = {x - 0.5f, y - 0.5f, 0.2f * static_cast<RwReal>(t) * x};
            geometry->morphTarget[t].normals[v] = {0.0f, 0.0f, -1.0f};
        }
    int tri = 0;
    for (RwInt32 y = 0; y + 1 < kSide; y++)
        for (RwInt32 x = 0; x + 1 < kSide; x++)
        {
            const auto a = static_cast<RwUInt16>(y * kSide + x);
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[tri], a, a + 1, a + kSide);
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[tri++], material);
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[tri], a + 1, a + kSide + 1, a + kSide);
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[tri++], material);
        }
    RpGeometryUnlock(geometry);
    RpMaterialDestroy(material);
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *atomicFrame = RwFrameCreate();
    const RwV3d ahead{0.0f, 0.0f, 3.0f};
    RwFrameTranslate(atomicFrame, &ahead, rwCOMBINEREPLACE);
    RpAtomicSetFrame(atomic, atomicFrame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    RpInterpolator *interpolator = RpAtomicGetInterpolator(atomic);
    interpolator->startMorphTarget = 0;
    interpolator->endMorphTarget = 1;
    interpolator->time = 1.0f;
    interpolator->recipTime = 1.0f;

    RwCamera *camera = frame.scene->camera;
    RwCameraBeginUpdate(camera);
    RwReal position = 0.0f;
    for (auto _ : state)
    {
        position = position >= 0.99f ? 0.01f : position + 0.01f;
        interpolator->position = position;
        interpolator->flags |= 0x01;
        benchmark::DoNotOptimize(RpAtomicRender(atomic));
    }
    RwCameraEndUpdate(camera);
    state.counters["vertices"] = kSide * kSide;
    RpAtomicSetFrame(atomic, nullptr);
    RwFrameDestroy(atomicFrame);
    RpAtomicDestroy(atomic);
}

} // namespace

BENCHMARK(BM_FrameCached)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FrameFirstTime)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_CachedAgainstPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameCachedNullDevice)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BlendedReinstance)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
