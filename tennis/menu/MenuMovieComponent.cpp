// The movie component's graph, raster and event handling.
#include "MenuMovieComponent.h"

#include "HostPath.h"
#include "MenuHost.h"
#include "MenuScriptHandler.h"
#include "TextureRenderer.h"
#include "com.h"
#include "dshow.h"
#include "rwcore.h"
#include "trace.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// Plays one movie through a DirectShow filter graph whose renderer writes frames into an engine
// raster. Opening has a fixed order: ConnectSource replaces the graph and links the source file to
// the renderer, CreateRaster fits the raster to the video size, and RunGraph hands the raster over
// and starts playback. A failed step can leave a partial graph in the members, which the next
// ReleaseGraph or the destructor drops. PollEvents must be called regularly for the movie to loop.
constexpr int kWideNameSize = 260;  // wide characters, the terminator included
constexpr RwInt32 kRasterFlags = 0x504;  // a texture raster in format 8888

template <class T>
void ReleaseAndClear(T *&pointer)
{
    if (pointer != nullptr) {
        pointer->Release();
        pointer = nullptr;
    }
}

// A data name: relative, without a drive or a ".." component.
bool IsDataName(const char *name)
{
    if (name[0] == '\\' || name[0] == '/' || strchr(name, ':') != nullptr)
        return false;
    // Tests one component per pass: "movies\intro.mpg" gives lengths 6 and 9 and passes,
    // "movies\..\x" fails at its second part, and "a..b" passes as an ordinary name.
    const char *part = name;
    for (;;) {
        size_t length = strcspn(part, "\\/");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (part[length] == '\0')
            return true;
        part += length + 1;
    }
}

// UTF-8 (the host's names) to UTF-16; a byte that starts no valid sequence
// becomes U+FFFD. False when the result does not fit.
bool Widen(const char *text, char16_t *out, int size)
{
    int count = 0;
    auto put = [&](char32_t c) {
        if (c >= 0x10000) {
            // Keeps one unit free for the terminator. U+1F600 less 0x10000 is 0xF600, which splits
            // into 0xD83D and 0xDE00.
            if (count + 2 >= size)
                return false;
            c -= 0x10000;
            out[count++] = (char16_t)(0xD800 + (c >> 10));
            out[count++] = (char16_t)(0xDC00 + (c & 0x3FF));
            return true;
        }
        if (count + 1 >= size)
            return false;
        out[count++] = (char16_t)c;
        return true;
    };
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p != 0) {
        char32_t c = *p;
        // extra is the number of continuation bytes the lead byte announces, or -1 if it cannot
        // lead. For C3 A9 it is 1, the mask 0x1F leaves 3, and 3 << 6 | 0x29 gives U+00E9.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        bool valid = extra >= 0;
        if (extra > 0) {
            c &= 0x3F >> extra;
            for (int i = 1; i <= extra && valid; ++i) {
                // A text cut off inside a sequence fails here on its terminator, so nothing past
                // the end is read.
                if ((p[i] & 0xC0) != 0x80)
                    valid = false;
                else
                    c = (c << 6) | (p[i] & 0x3F);
            }
        }
        if (!valid) {
            c = 0xFFFD;
            extra = 0;
        }
        if (!put(c))
            return false;
        p += extra + 1;
    }
    out[count] = 0;
    return true;
}

// A component whose root is not a script handler asks the global one; having no host counts as
// having a device.
bool HasVideoDevice(CMenuComponent *component)
{
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(component->GetRoot());
    IMenuHost *host = (handler != nullptr ? handler : &gc_MenuScriptHandler)->GetHost();
    return host == nullptr || host->HasVideoDevice();
}

}  // namespace

CMenuMovieComponent::CMenuMovieComponent()
    : CMenuComponent(MENU_KIND_MOVIE), m_MPEGRaster(nullptr), m_RasterWidth(0), m_RasterHeight(0),
      m_VideoWidth(0), m_VideoHeight(0), m_pRenderer(nullptr), m_pGraph(nullptr), m_pMediaControl(nullptr),
      m_pMediaPosition(nullptr), m_pMediaEvent(nullptr), m_Running(false)
{
}

// CloseMovie does nothing without a raster, so the interfaces of a graph whose source never
// connected are released here.
CMenuMovieComponent::~CMenuMovieComponent()
{
    CloseMovie();
    ReleaseAndClear(m_pMediaEvent);
    ReleaseAndClear(m_pMediaPosition);
    ReleaseAndClear(m_pMediaControl);
    ReleaseAndClear(m_pGraph);
}

bool CMenuMovieComponent::OpenMovie(const char *file)
{
    return ConnectSource(file) && CreateRaster() && RunGraph();
}

// Overwrites m_pGraph without releasing it, so the old graph must be gone first; ConnectSource
// sees to that.
bool CMenuMovieComponent::BuildGraph()
{
    if (!HasVideoDevice(this))
        return false;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, 3, IID_IGraphBuilder,
                                reinterpret_cast<void **>(&m_pGraph)))) {
        m_pGraph = nullptr;
        return false;
    }
    HRESULT result = 1;
    m_pRenderer = new CTextureRenderer(nullptr, &result);
    if (m_pRenderer == nullptr || FAILED(result))
        return false;
    // The graph's reference is the renderer's only one.
    if (FAILED(m_pGraph->AddFilter(m_pRenderer, u"TEX_RENDERER"))) {
        // The renderer has no reference yet: this pair takes its count from zero to one and back,
        // which destroys it.
        m_pRenderer->AddRef();
        m_pRenderer->Release();
        m_pRenderer = nullptr;
        return false;
    }
    return true;
}

bool CMenuMovieComponent::ConnectSource(const char *file)
{
    // Comes before the name check, so a refused name also ends the movie that was playing.
    ReleaseGraph();
    if (!BuildGraph())
        return false;
    if (file == nullptr || !IsDataName(file)) {
        Trace(0, TRACE_MENUS, "MPEGMOVIE: \"%s\" is not a data name\n", file != nullptr ? file : "");
        return false;
    }
    char host[PATH_MAX];
    char16_t wide[kWideNameSize];
    if (MakeHostPath(file, host, sizeof host) == nullptr || !Widen(host, wide, kWideNameSize))
        return false;
    IBaseFilter *source = nullptr;
    IPin *input = nullptr;
    IPin *output = nullptr;
    // Each step needs pointers from the earlier ones, and && stops at the first failure. The local
    // references are dropped either way.
    bool connected = SUCCEEDED(m_pGraph->AddSourceFilter(wide, u"SOURCE", &source)) &&
                     SUCCEEDED(m_pRenderer->FindPin(u"In", &input)) &&
                     SUCCEEDED(source->FindPin(u"Output", &output)) &&
                     SUCCEEDED(m_pGraph->Connect(output, input));
    ReleaseAndClear(output);
    ReleaseAndClear(input);
    ReleaseAndClear(source);
    if (!connected)
        return false;
    // These results are not tested here; RunGraph and PollEvents check the pointers for null
    // before using them.
    m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&m_pMediaControl));
    m_pGraph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void **>(&m_pMediaPosition));
    m_pGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&m_pMediaEvent));
    m_VideoWidth = (int16_t)m_pRenderer->GetWidth();
    m_VideoHeight = (int16_t)m_pRenderer->GetHeight();
    return true;
}

bool CMenuMovieComponent::CreateRaster()
{
    // A raster of the same size is reused. When called through OpenMovie, the old graph is already
    // released, so its renderer no longer writes into the raster destroyed here.
    if (m_MPEGRaster != nullptr && (m_RasterWidth != m_VideoWidth || m_RasterHeight != m_VideoHeight)) {
        DebugPrint("MPEG: raster destroyed\n");
        RwRasterDestroy(m_MPEGRaster);
        m_MPEGRaster = nullptr;
        m_RasterWidth = m_RasterHeight = 0;
    }
    if (m_MPEGRaster == nullptr) {
        m_RasterWidth = m_VideoWidth;
        m_RasterHeight = m_VideoHeight;
        DebugPrint("MPEG: raster alloc %d x %d\n", m_RasterWidth, m_RasterHeight);
        m_MPEGRaster = RwRasterCreate(m_RasterWidth, m_RasterHeight, 32, kRasterFlags);
    }
    return true;
}

bool CMenuMovieComponent::RunGraph()
{
    if (m_pRenderer == nullptr || m_pMediaControl == nullptr)
        return false;
    m_pRenderer->SetRaster(m_MPEGRaster);
    m_Running = SUCCEEDED(m_pMediaControl->Run());
    return m_Running;
}

void CMenuMovieComponent::ReleaseGraph()
{
    if (m_pMediaControl != nullptr)
        m_pMediaControl->Stop();
    m_Running = false;
    ReleaseAndClear(m_pMediaControl);
    ReleaseAndClear(m_pMediaEvent);
    ReleaseAndClear(m_pMediaPosition);
    ReleaseAndClear(m_pGraph);
    m_pRenderer = nullptr;  // released with the graph
}

void CMenuMovieComponent::CloseMovie()
{
    if (m_MPEGRaster == nullptr)
        return;
    // A zero size also makes CMenuMpegMovie stop polling and drawing.
    m_VideoWidth = m_VideoHeight = 0;
    ReleaseGraph();
    DebugPrint("MPEG: destroyed m_MPEGRaster\n");
    RwRasterDestroy(m_MPEGRaster);
    m_MPEGRaster = nullptr;
    m_RasterWidth = m_RasterHeight = 0;
}

void CMenuMovieComponent::PollEvents()
{
    if (m_pMediaControl == nullptr || m_MPEGRaster == nullptr || m_pMediaEvent == nullptr)
        return;
    LONG code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    // The timeout of 0 returns at once, so the menu loop does not wait; failure normally means
    // that no event is queued.
    if (FAILED(m_pMediaEvent->GetEvent(&code, &first, &second, 0)))
        return;
    if (code == EC_COMPLETE && m_pMediaPosition != nullptr)
        m_pMediaPosition->put_CurrentPosition(0.0);
    m_pMediaEvent->FreeEventParams(code, first, second);
}
