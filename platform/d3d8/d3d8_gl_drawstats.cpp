// Draw statistics of the OpenGL back end: where a frame's pixels go.
//
// A software rasteriser spends most of a frame filling pixels, and which draws
// fill them is not visible from the calls. Two environment switches show it:
//
//   OSTELIN_D3D8_DRAW_STATS=N   every Nth frame, each clear and draw is wrapped
//       in a samples-passed query and listed on stderr at the present: the
//       pixels it wrote, the wall time from a finish before it to a finish
//       after it (the driver's whole work on it, binning and rasterising:
//       a software driver keeps no more than one call's work in flight), its
//       target, primitives and the state that prices them (textures with
//       their sizes and filters, stage operations, fog, alpha test, blending,
//       depth); and how many programs the back end has made so far;
//   OSTELIN_D3D8_SKIP_DRAWS=W1,W2   draws whose listed description contains
//       one of the words are not drawn (what a kind of draw costs is the
//       difference in CPU time; the picture is wrong meanwhile). A benchmark
//       may change the words while it runs (D3D8GLSkipDraws), so that frames
//       with and without a kind of draw alternate in one process.
//
// Neither is set in play: each draw then pays one flag test.
#include "d3d8_gl.h"
#include "d3d8_gl_internal.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

namespace d3d8 {
namespace glb {

namespace {

const char *kFilter[4] = {"none", "point", "linear", "aniso"};

const char *FilterName(DWORD f) { return f < 4 ? kFilter[f] : "?"; }

} // namespace

std::string g_SkipWords;
bool g_SkipWordsGiven = false;
int g_SkipGeneration = 0;
int g_SkippedDraws = 0;
bool g_DrawNoPixels = false;
bool g_DrawNoTexturePixels = false;
int g_TextureDrawsLeftOut = 0;
int g_StaleTextureDraws = 0;

void GLBackend::DrawStats::Read() {
    read = true;
    generation = g_SkipGeneration;
    const char *every = getenv("OSTELIN_D3D8_DRAW_STATS");
    const char *skip = g_SkipWordsGiven ? g_SkipWords.c_str() : getenv("OSTELIN_D3D8_SKIP_DRAWS");
    interval = every ? atoi(every) : 0;
    skipWords.clear();
    if (skip && skip[0]) {
        std::string words = skip;
        size_t start = 0;
        while (start <= words.size()) {
            size_t comma = words.find(',', start);
            if (comma == std::string::npos) {
                comma = words.size();
            }
            if (comma > start) {
                skipWords.push_back(words.substr(start, comma - start));
            }
            start = comma + 1;
        }
    }
    active = interval > 0 || !skipWords.empty();
}

bool GLBackend::DrawStats::Skips(const std::string &what) const {
    for (const std::string &w : skipWords) {
        if (what.find(w) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void GLBackend::StatsBegin(const std::string &what) {
    if (m_Stats.interval <= 0 || m_Stats.frame % m_Stats.interval != 0) {
        return;
    }
    GLuint query = 0;
    gl.GenQueries(1, &query);
    gl.Finish(); // what came before is done: the time below is this call's
    gl.BeginQuery(GL_SAMPLES_PASSED, query);
    m_Stats.pending.push_back({query, what});
    m_Stats.started = std::chrono::steady_clock::now();
}

void GLBackend::StatsEnd() {
    if (m_Stats.interval <= 0 || m_Stats.frame % m_Stats.interval != 0) {
        return;
    }
    gl.EndQuery(GL_SAMPLES_PASSED);
    gl.Finish();
    m_Stats.micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_Stats.started).count());
}

void GLBackend::StatsFrame() {
    if (!m_Stats.pending.empty()) {
        uint64_t total = 0;
        double micros = 0;
        fprintf(stderr, "d3d8 draw stats: frame %d, %zu calls; programs made so far: %zu\n", m_Stats.frame,
                m_Stats.pending.size(), m_Programs.size());
        for (size_t i = 0; i < m_Stats.pending.size(); ++i) {
            const auto &p = m_Stats.pending[i];
            GLuint64 samples = 0;
            gl.GetQueryObjectui64v(p.first, GL_QUERY_RESULT, &samples);
            gl.DeleteQueries(1, &p.first);
            total += samples;
            micros += m_Stats.micros[i];
            fprintf(stderr, "d3d8 draw %3zu %8llu %8.1f us  %s\n", i, (unsigned long long)samples, m_Stats.micros[i],
                    p.second.c_str());
        }
        fprintf(stderr, "d3d8 draw stats: %llu samples, %.1f us in all\n", (unsigned long long)total, micros);
        m_Stats.pending.clear();
        m_Stats.micros.clear();
    }
    ++m_Stats.frame;
}

std::string GLBackend::DescribeTarget(const DeviceState &state) const {
    std::string s;
    Append(s, "target %ux%u%s", state.renderTarget->Width(), state.renderTarget->Height(),
        TouchesDirect(state.renderTarget) ? " window" : "");
    return s;
}

std::string GLBackend::DescribeDraw(const DeviceState &state, const DrawCall &call, const ProgramKey &k) const {
    std::string s = DescribeTarget(state);
    Append(s, " | prim %d x%u verts %u%s%s", (int)call.type, call.primitiveCount,
        call.indexed ? call.highIndex - call.lowIndex + 1 : call.vertexCount, k.transformed ? " screen" : "",
        call.userVertices ? " up" : "");
    if (k.pixelShader) {
        s += " | ps";
    }
    for (int i = 0; i < (int)kMaxStages; ++i) {
        const StageKey &st = k.stage[i];
        if (i >= k.stageCount && !st.texture) {
            continue;
        }
        Append(s, " | s%d op %u/%u", i, st.colorOp, st.alphaOp);
        if (st.texture && state.texture[i]) {
            const Resource &t = *state.texture[i];
            const Surface *top = TextureSurface(t, 0, 0);
            const DWORD *ss = state.stageState[i];
            Append(s, " tex %ux%u fmt %d levels %u filter %s/%s/%s", top ? top->Width() : 0, top ? top->Height() : 0,
                (int)TextureFormat(t), TextureLevelCount(t), FilterName(ss[D3DTSS_MINFILTER]),
                FilterName(ss[D3DTSS_MAGFILTER]), FilterName(ss[D3DTSS_MIPFILTER]));
            if (t.Usage() & D3DUSAGE_RENDERTARGET) {
                s += " rt";
            }
        }
    }
    const DWORD *rs = state.renderState;
    if (k.fog) {
        Append(s, " | fog %u mode %u", k.fog, k.fogMode);
    }
    if (k.lighting) {
        Append(s, " | lit %u", k.lightCount);
    }
    if (k.alphaFunc) {
        Append(s, " | atest %u ref %u", k.alphaFunc, (unsigned)rs[D3DRS_ALPHAREF]);
    }
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        Append(s, " | blend %u/%u", (unsigned)rs[D3DRS_SRCBLEND], (unsigned)rs[D3DRS_DESTBLEND]);
    }
    if (state.depthStencil && rs[D3DRS_ZENABLE]) {
        Append(s, " | z func %u write %u", (unsigned)rs[D3DRS_ZFUNC], (unsigned)rs[D3DRS_ZWRITEENABLE]);
    } else {
        s += " | noz";
    }
    if (rs[D3DRS_STENCILENABLE]) {
        s += " | stencil";
    }
    Append(s, " | cull %u", (unsigned)rs[D3DRS_CULLMODE]);
    return s;
}

} // namespace glb
} // namespace d3d8

void D3D8GLSkipDraws(const char *words) {
    d3d8::glb::g_SkipWords = words ? words : "";
    d3d8::glb::g_SkipWordsGiven = words != nullptr;
    ++d3d8::glb::g_SkipGeneration;
}

int D3D8GLSkippedDraws(void) { return d3d8::glb::g_SkippedDraws; }

void D3D8GLDrawNoPixels(BOOL on) { d3d8::glb::g_DrawNoPixels = on != FALSE; }

void D3D8GLDrawNoTexturePixels(BOOL on) { d3d8::glb::g_DrawNoTexturePixels = on != FALSE; }

int D3D8GLTextureDrawsLeftOut(void) { return d3d8::glb::g_TextureDrawsLeftOut; }

int D3D8GLStaleTextureDraws(void) { return d3d8::glb::g_StaleTextureDraws; }
