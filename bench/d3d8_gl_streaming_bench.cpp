// Vertices streamed through a dynamic buffer on the Direct3D 8 stand-in's
// OpenGL back end, as the engine streams skinned characters and effects.
//
// One frame is 40 pieces of 730 vertices (11.4 KB, what one skinned body
// takes) appended to a 256 KB dynamic vertex buffer, each drawn as soon as it
// is written, into a 256 x 256 target: the same ring the driver keeps. The
// pieces are small triangles spread over the target; the last one also
// covers the middle in this frame's colour, and the frame ends with Present
// and that pixel read back and checked (a wrong pixel fails the run).
//
// Two ways of locking the same bytes:
// - promised: a lock at the ring's start discards the buffer, every other
//   lock promises not to overwrite what earlier draws read (the driver's way);
// - ordinary: every lock is a plain lock of its range, which must reach the
//   buffer in order with the draws (what every lock cost before the back
//   end kept the promises).
// BM_StreamedFrame/0 and /1 time each alone, and are the figures to go by;
// BM_StreamedPromisedAgainstOrdinary alternates them in blocks of 20 frames
// (each way with its own buffer, the first 4 frames of a block not timed) and
// reports both times and their ratio. On Mesa's llvmpipe the alternation does
// not compare like with like: frames of one way change what the other's cost
// (alone, ordinary frames measured 12.3 ms and promised ones 6.1 ms;
// alternated, 2.4 ms and 4.8 ms), which is not understood yet, so the
// alternated figures are shown for that and not as the comparison.
// BM_PiecesAgainstWhole alternates promised frames frame by frame with the
// back end writing each lock's bytes to OpenGL in pieces of at most 4 KiB
// (its way) and whole, and reports the main thread's processor time of each:
// Mesa's OpenGL thread records a small write and goes on, while a larger one
// makes the calling thread wait for every draw recorded before it and run
// them itself (each 11.4 KB piece here, a skinned body in the game).
// Times are the process's processor time (the driver's threads included) and
// wall time. Needs no display: SDL_VIDEODRIVER defaults to offscreen here.
#include "gl_bench_device.h"
#include "d3d8.h"
#include "d3d8_gl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

constexpr int kTarget = 256;
constexpr UINT kRingBytes = 256 * 1024;
constexpr int kPieces = 40;
constexpr int kPieceVertices = 730; // a multiple of 3 plus 1 spare: 243 triangles
constexpr int kPieceTriangles = kPieceVertices / 3;
constexpr int kBlockFrames = 16, kBlockSettle = 4; // the alternation's blocks: frames timed, frames not

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

bool g_Failed = false;

void Fail(benchmark::State &state, const char *why) {
    fprintf(stderr, "bench_d3d8_gl_streaming: %s\n", why);
    state.SkipWithError(why);
    g_Failed = true;
}

struct Device {
    HWND window = nullptr;
    IDirect3D8 *d3d = nullptr;
    IDirect3DDevice8 *device = nullptr;
    IDirect3DVertexBuffer8 *rings[2] = {}; // one per way of locking, so that the two never share a buffer
    IDirect3DSurface8 *back = nullptr;
    unsigned frame = 0;

    bool Open() {
        if (getenv("SDL_VIDEODRIVER") == nullptr) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        if (!OpenGLBenchDevice(kTarget, kTarget, false, true, &window, &d3d, &device)) {
            return false;
        }
        for (IDirect3DVertexBuffer8 *&ring : rings) {
            if (FAILED(device->CreateVertexBuffer(kRingBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf,
                                                  D3DPOOL_DEFAULT, &ring))) {
                return false;
            }
        }
        if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) {
            return false;
        }
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetVertexShader(kFvf);
        return true;
    }

    // Piece i: small triangles on a grid over the target; the last piece's first triangle
    // covers the middle.
    static void FillPiece(Vertex *v, int piece, D3DCOLOR color) {
        for (int t = 0; t < kPieceTriangles; ++t) {
            float x = (float)((t * 7 + piece * 13) % 250), y = (float)((t * 11 + piece * 5) % 250);
            v[3 * t + 0] = Vertex{x, y, 0.5f, 1.0f, color};
            v[3 * t + 1] = Vertex{x + 4.0f, y, 0.5f, 1.0f, color};
            v[3 * t + 2] = Vertex{x, y + 4.0f, 0.5f, 1.0f, color};
        }
        v[kPieceVertices - 1] = v[0];
        if (piece == kPieces - 1) {
            v[0] = Vertex{100.0f, 100.0f, 0.5f, 1.0f, color};
            v[1] = Vertex{160.0f, 100.0f, 0.5f, 1.0f, color};
            v[2] = Vertex{100.0f, 160.0f, 0.5f, 1.0f, color};
        }
    }

    // One frame; true when the middle pixel shows this frame's colour.
    bool Frame(bool promised) {
        const D3DCOLOR color = (++frame & 1) ? 0xFFFF4020 : 0xFF20C040;
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        const UINT bytes = kPieceVertices * sizeof(Vertex);
        IDirect3DVertexBuffer8 *ring = rings[promised ? 1 : 0];
        device->SetStreamSource(0, ring, sizeof(Vertex));
        UINT cursor = 0; // every frame starts its ring afresh, so that all frames of a kind are alike
        for (int piece = 0; piece < kPieces; ++piece) {
            if (cursor + bytes > kRingBytes) {
                cursor = 0;
            }
            const DWORD flags = !promised ? 0 : cursor == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
            BYTE *data = nullptr;
            if (FAILED(ring->Lock(cursor, bytes, &data, flags))) {
                device->EndScene();
                return false;
            }
            FillPiece(reinterpret_cast<Vertex *>(data), piece, color);
            ring->Unlock();
            device->DrawPrimitive(D3DPT_TRIANGLELIST, cursor / sizeof(Vertex), kPieceTriangles);
            cursor += bytes;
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
        return (pixel & 0xFFFFFF) == (color & 0xFFFFFF);
    }
};

Device *TheDevice() {
    static Device device;
    static bool ready = device.Open();
    return ready ? &device : nullptr;
}

double ProcessSeconds() {
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void BM_StreamedFrame(benchmark::State &state) {
    Device *d = TheDevice();
    if (!d) {
        Fail(state, "no OpenGL device");
        return;
    }
    const bool promised = state.range(0) != 0;
    for (auto _ : state) {
        if (!d->Frame(promised)) {
            Fail(state, "the frame's middle pixel is not the colour drawn");
            return;
        }
    }
    state.SetLabel(promised ? "promised (discard / no-overwrite)" : "ordinary locks");
    state.counters["locks_per_frame"] = kPieces;
}

void BM_StreamedPromisedAgainstOrdinary(benchmark::State &state) {
    Device *d = TheDevice();
    if (!d) {
        Fail(state, "no OpenGL device");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double wall[2] = {0.0, 0.0}, cpu[2] = {0.0, 0.0};
    for (auto _ : state) {
        for (int promised = 0; promised < 2; ++promised) {
            // The first frames of a block pay for what the other kind's frames left behind.
            for (int frame = 0; frame < kBlockSettle + kBlockFrames; ++frame) {
                Clock::time_point t0 = Clock::now();
                double c0 = ProcessSeconds();
                if (!d->Frame(promised != 0)) {
                    Fail(state, "the frame's middle pixel is not the colour drawn");
                    return;
                }
                if (frame >= kBlockSettle) {
                    cpu[promised] += (ProcessSeconds() - c0) * 1000.0;
                    wall[promised] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                }
            }
        }
    }
    const double n = (double)state.iterations() * kBlockFrames;
    state.counters["ordinary_ms"] = wall[0] / n;
    state.counters["promised_ms"] = wall[1] / n;
    state.counters["ordinary_cpu_ms"] = cpu[0] / n;
    state.counters["promised_cpu_ms"] = cpu[1] / n;
    state.counters["cpu_ratio"] = cpu[0] > 0.0 ? cpu[1] / cpu[0] : 0.0;
}

double ThreadMilliseconds() {
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec * 1e-6;
}

void BM_PiecesAgainstWhole(benchmark::State &state) {
    Device *d = TheDevice();
    if (!d) {
        Fail(state, "no OpenGL device");
        return;
    }
    double spent[2] = {0.0, 0.0}; // main thread: [0] pieces, [1] whole
    for (auto _ : state) {
        for (int whole = 0; whole < 2; ++whole) {
            D3D8GLWriteBuffersWhole(whole != 0);
            double t0 = ThreadMilliseconds();
            bool drawn = d->Frame(true);
            spent[whole] += ThreadMilliseconds() - t0;
            D3D8GLWriteBuffersWhole(FALSE);
            if (!drawn) {
                Fail(state, "the frame's middle pixel is not the colour drawn");
                return;
            }
        }
    }
    const double n = (double)state.iterations();
    state.counters["pieces_main_ms"] = spent[0] / n;
    state.counters["whole_main_ms"] = spent[1] / n;
    state.counters["main_ratio"] = spent[1] > 0.0 ? spent[0] / spent[1] : 0.0;
}

BENCHMARK(BM_StreamedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StreamedPromisedAgainstOrdinary)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_PiecesAgainstWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3)->DisplayAggregatesOnly(true);

} // namespace

// The run fails (status 1) when any frame drew the wrong picture or the device did not open.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_Failed ? 1 : 0;
}
