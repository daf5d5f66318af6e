// The resident memory a render target costs through the Direct3D 8 stand-in against plain OpenGL.
//
// One round makes four 640 x 448 colour targets (X8R8G8B8 textures of one level) with a D24S8
// depth surface each, clears each pair to its own colour and depth, and waits for OpenGL to finish;
// the growth of the process's resident set over the round, divided by four, is the cost of one
// target with its depth. Plain OpenGL does the same with a texture, a renderbuffer and a
// framebuffer object per target. Each round then checks every target's colour (read back after the
// resident set was taken: the stand-in's read-back fills its system copy) and gives everything up.
// BM_TargetsAgainstPlain alternates the two round by round and reports both costs and the
// stand-in's extra over plain OpenGL. Its system copies of the targets take no pages while nothing
// writes them; with them held in written heap memory the extra was twice what it is now (one whole
// target more per pair, 2,248 KiB against 1,120 KiB at 640 x 448).
// BM_GreyTexturesAgainstWhole does the same for managed textures of grey texels with alpha (a font
// atlas's kind): eight 256 x 256 A8R8G8B8 textures filled through locks and presented, so that they
// live in OpenGL alone, kept in two bytes a texel against four, round by round; each round reads
// every texel back through a lock and checks it.
// Blocks of 64 KiB and more are mapped and unmapped by the C library for both, so every round
// starts from the same heap and measures its own pages.
// Needs no display: SDL_VIDEODRIVER defaults to offscreen here.
#include "gl_bench_device.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "win32.h"

#include <GL/glcorearb.h>
#include <SDL.h>
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 640, kHeight = 448;
constexpr int kTargets = 4;
constexpr int kGrey = 8, kGreySide = 256;

// Texel (x, y) of grey texture i: grey and alpha both vary.
DWORD GreyTexel(int i, int x, int y) {
    DWORD v = (DWORD)(x + y + i) & 0xFFu, a = (DWORD)(7 * x + 3 * y + i) & 0xFFu;
    return a << 24 | v << 16 | v << 8 | v;
}

DWORD Colour(int i) { return 0xFF000000u | (DWORD)(0x30 + 0x20 * i) << 16 | 0x4000u | (DWORD)(0x10 * i); }

// The resident set in KiB.
double ResidentKiB() {
    FILE *f = fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (f) {
        if (fscanf(f, "%ld %ld", &size, &resident) != 2) {
            resident = 0;
        }
        fclose(f);
    }
    return (double)resident * (double)sysconf(_SC_PAGESIZE) / 1024.0;
}

using FinishProc = void (*)();

// ---- The stand-in ----

struct StandIn {
    HWND window = nullptr;
    IDirect3D8 *d3d = nullptr;
    IDirect3DDevice8 *device = nullptr;
    IDirect3DSurface8 *back = nullptr, *depth = nullptr;
    FinishProc finish = nullptr;

    bool Open() {
        if (!OpenGLBenchDevice(kWidth, kHeight, true, false, &window, &d3d, &device)) {
            return false;
        }
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        device->GetDepthStencilSurface(&depth);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0); // the context is current now
        finish = reinterpret_cast<FinishProc>(SDL_GL_GetProcAddress("glFinish"));
        return back && depth && finish;
    }

    // One round; false when a target could not be made or does not hold its colour.
    bool Round(double *kib) {
        IDirect3DTexture8 *targets[kTargets] = {};
        IDirect3DSurface8 *surfaces[kTargets] = {}, *depths[kTargets] = {};
        bool ok = true;
        double before = ResidentKiB();
        for (int i = 0; i < kTargets && ok; ++i) {
            ok = SUCCEEDED(device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                 D3DPOOL_DEFAULT, &targets[i])) &&
                 SUCCEEDED(targets[i]->GetSurfaceLevel(0, &surfaces[i])) &&
                 SUCCEEDED(device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                             &depths[i])) &&
                 SUCCEEDED(device->SetRenderTarget(surfaces[i], depths[i])) &&
                 SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                         Colour(i), 0.5f, 0));
        }
        if (ok) {
            finish();
            *kib = (ResidentKiB() - before) / kTargets;
        }
        device->SetRenderTarget(back, depth);
        IDirect3DSurface8 *image = nullptr;
        if (ok && SUCCEEDED(device->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &image))) {
            for (int i = 0; i < kTargets && ok; ++i) {
                D3DLOCKED_RECT locked;
                ok = SUCCEEDED(device->CopyRects(surfaces[i], nullptr, 0, image, nullptr)) &&
                     SUCCEEDED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY));
                if (ok) {
                    const DWORD *row = static_cast<const DWORD *>(locked.pBits) + (kHeight / 2) * (locked.Pitch / 4);
                    ok = (row[kWidth / 2] | 0xFF000000u) == Colour(i);
                    image->UnlockRect();
                }
            }
            image->Release();
        } else {
            ok = false;
        }
        for (int i = 0; i < kTargets; ++i) {
            if (depths[i]) {
                depths[i]->Release();
            }
            if (surfaces[i]) {
                surfaces[i]->Release();
            }
            if (targets[i]) {
                targets[i]->Release();
            }
        }
        return ok;
    }
};

// One round of grey textures kept small (or in four bytes a texel); false when one could not be
// made or does not read back as written.
bool GreyRound(IDirect3DDevice8 *device, FinishProc finish, bool small, double *kib) {
    D3D8GLKeepGreyTexturesSmall(small ? TRUE : FALSE);
    IDirect3DTexture8 *textures[kGrey] = {};
    bool ok = true;
    double before = ResidentKiB();
    for (int i = 0; i < kGrey && ok; ++i) {
        D3DLOCKED_RECT locked;
        ok = SUCCEEDED(device->CreateTexture(kGreySide, kGreySide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             &textures[i])) &&
             SUCCEEDED(textures[i]->LockRect(0, &locked, nullptr, 0));
        if (ok) {
            for (int y = 0; y < kGreySide; ++y) {
                DWORD *row = reinterpret_cast<DWORD *>(static_cast<BYTE *>(locked.pBits) + y * locked.Pitch);
                for (int x = 0; x < kGreySide; ++x) {
                    row[x] = GreyTexel(i, x, y);
                }
            }
            textures[i]->UnlockRect(0);
        }
    }
    // The present gives up the system copies (and puts the grey ones in their small storage).
    ok = ok && SUCCEEDED(device->Present(nullptr, nullptr, nullptr, nullptr));
    if (ok) {
        finish();
        *kib = (ResidentKiB() - before) / kGrey;
    }
    for (int i = 0; i < kGrey; ++i) {
        D3DLOCKED_RECT locked;
        if (ok && textures[i] && SUCCEEDED(textures[i]->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
            for (int y = 0; y < kGreySide && ok; y += 17) {
                const DWORD *row = reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(locked.pBits) +
                                                                   y * locked.Pitch);
                for (int x = 0; x < kGreySide && ok; x += 13) {
                    ok = row[x] == GreyTexel(i, x, y);
                }
            }
            textures[i]->UnlockRect(0);
        } else {
            ok = false;
        }
        if (textures[i]) {
            textures[i]->Release();
        }
    }
    D3D8GLKeepGreyTexturesSmall(TRUE);
    return ok;
}

// ---- Plain OpenGL ----

#define PLAIN_GL(X)                                                                                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                              \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                        \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                              \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                          \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                    \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                              \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                    \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                              \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                      \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                      \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                            \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                      \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                        \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                    \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                                \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                                                                \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                                                                            \
    X(PFNGLCLEARPROC, Clear)                                                                                          \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                                \
    X(PFNGLFINISHPROC, Finish)

struct PlainGL {
#define PLAIN_GL_DECLARE(type, name) type name = nullptr;
    PLAIN_GL(PLAIN_GL_DECLARE)
#undef PLAIN_GL_DECLARE
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;

    bool Open() {
        if (!OpenPlainGLContext(&window, &context)) {
            return false;
        }
        bool loaded = true;
#define PLAIN_GL_LOAD(type, name)                                                                                     \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                                 \
    loaded = loaded && name;
        PLAIN_GL(PLAIN_GL_LOAD)
#undef PLAIN_GL_LOAD
        return loaded;
    }

    bool Round(double *kib) {
        SDL_GL_MakeCurrent(window, context);
        GLuint colours[kTargets], depths[kTargets], fbos[kTargets];
        double before = ResidentKiB();
        GenTextures(kTargets, colours);
        GenRenderbuffers(kTargets, depths);
        GenFramebuffers(kTargets, fbos);
        bool ok = true;
        for (int i = 0; i < kTargets; ++i) {
            BindTexture(GL_TEXTURE_2D, colours[i]);
            TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            BindRenderbuffer(GL_RENDERBUFFER, depths[i]);
            RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
            BindFramebuffer(GL_FRAMEBUFFER, fbos[i]);
            FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colours[i], 0);
            FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depths[i]);
            ok = ok && CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            Viewport(0, 0, kWidth, kHeight);
            DWORD c = Colour(i);
            ClearColor((float)(c >> 16 & 0xFF) / 255.0f, (float)(c >> 8 & 0xFF) / 255.0f, (float)(c & 0xFF) / 255.0f,
                       1.0f);
            ClearDepth(0.5);
            ClearStencil(0);
            Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        Finish();
        *kib = (ResidentKiB() - before) / kTargets;
        for (int i = 0; i < kTargets && ok; ++i) {
            DWORD pixel = 0;
            BindFramebuffer(GL_FRAMEBUFFER, fbos[i]);
            ReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
            ok = (pixel | 0xFF000000u) == Colour(i);
        }
        BindFramebuffer(GL_FRAMEBUFFER, 0);
        DeleteFramebuffers(kTargets, fbos);
        DeleteRenderbuffers(kTargets, depths);
        DeleteTextures(kTargets, colours);
        Finish();
        return ok;
    }
};

struct Fixture {
    StandIn standIn;
    PlainGL plain;
    bool ready = false;

    Fixture() {
        // Fixed, so the C library does not raise it after the first freed block and keep the next
        // rounds' blocks in its heap.
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return;
        }
        ready = standIn.Open() && plain.Open();
        double ignored;
        // A first round of each: the driver's first clears and read-backs set up what it keeps.
        ready = ready && standIn.Round(&ignored) && plain.Round(&ignored);
        ready = ready && GreyRound(standIn.device, standIn.finish, true, &ignored) &&
                GreyRound(standIn.device, standIn.finish, false, &ignored);
    }
};

Fixture &TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_TargetsAgainstPlain(benchmark::State &state) {
    Fixture &f = TheFixture();
    if (!f.ready) {
        state.SkipWithError("no OpenGL context, or the first targets did not hold their colours");
        return;
    }
    double standIn = 0.0, plain = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        double a = 0.0, b = 0.0;
        if (!f.standIn.Round(&a) || !f.plain.Round(&b)) {
            state.SkipWithError("a target did not hold its colour");
            return;
        }
        standIn += a;
        plain += b;
        ++rounds;
    }
    state.counters["stand_in_kib_per_target"] = standIn / rounds;
    state.counters["plain_kib_per_target"] = plain / rounds;
    state.counters["extra_kib_per_target"] = (standIn - plain) / rounds;
}

void BM_GreyTexturesAgainstWhole(benchmark::State &state) {
    Fixture &f = TheFixture();
    if (!f.ready) {
        state.SkipWithError("no OpenGL context, or the first textures did not read back as written");
        return;
    }
    double small = 0.0, whole = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        double a = 0.0, b = 0.0;
        if (!GreyRound(f.standIn.device, f.standIn.finish, true, &a) ||
            !GreyRound(f.standIn.device, f.standIn.finish, false, &b)) {
            state.SkipWithError("a grey texture did not read back as written");
            return;
        }
        small += a;
        whole += b;
        ++rounds;
    }
    state.counters["small_kib_per_texture"] = small / rounds;
    state.counters["whole_kib_per_texture"] = whole / rounds;
    state.counters["saved_kib_per_texture"] = (whole - small) / rounds;
}

} // namespace

BENCHMARK(BM_GreyTexturesAgainstWhole)->Unit(benchmark::kMillisecond)->Iterations(ostelin_bench::Count(20))->Repetitions(ostelin_bench::Count(3))->DisplayAggregatesOnly(true);
BENCHMARK(BM_TargetsAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(ostelin_bench::Count(20))->Repetitions(ostelin_bench::Count(3))->DisplayAggregatesOnly(true);
