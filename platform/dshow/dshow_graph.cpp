// The filter graph: one object behind the graph builder, media control, video
// window and media seeking interfaces, sharing one reference count. The class
// registers itself with the COM stand-in from here, where CLSID_FilterGraph is
// defined, so any program that names the class links it.
//
// The clock is the Windows stand-in's QueryPerformanceCounter, so tests that
// put a fake clock behind it step the movie exactly. The movie has ended when
// the clock passes the container's length, or passes the end of the last
// frame once every frame was decoded (containers may give a length a little
// off); then the current position is made equal to the stop position.
#include "d3d8_picture.h"
#include "dshow_internal.h"
#include "dsound.h"

#include <atomic>
#include <limits>

const CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IVideoWindow = {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};

namespace dshow {

namespace {

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string Narrow(const char16_t *text) {
    std::string out;
    for (const char16_t *p = text; *p; ++p) {
        uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

int64_t ClockUnits() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Split to keep the product in range for any counter value.
    int64_t f = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    int64_t seconds = now.QuadPart / f, rest = now.QuadPart % f;
    return seconds * kUnitsPerSecond + rest * kUnitsPerSecond / f;
}

enum class State { Empty, Ready, Running, Stopped };

} // namespace

class FilterGraph final : public IGraphBuilder, public IMediaControl, public IVideoWindow, public IMediaSeeking {
public:
    FilterGraph() { TestNoteGraph(1); }

    // ---- IUnknown (shared) ----
    HRESULT QueryInterface(const IID &iid, void **object) override {
        if (!object) {
            return E_POINTER;
        }
        if (ComSameGuid(iid, IID_IUnknown) || ComSameGuid(iid, IID_IGraphBuilder)) {
            *object = static_cast<IGraphBuilder *>(this);
        } else if (ComSameGuid(iid, IID_IMediaControl)) {
            *object = static_cast<IMediaControl *>(this);
        } else if (ComSameGuid(iid, IID_IVideoWindow)) {
            *object = static_cast<IVideoWindow *>(this);
        } else if (ComSameGuid(iid, IID_IMediaSeeking)) {
            *object = static_cast<IMediaSeeking *>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override {
        ULONG left = --m_References;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // ---- IGraphBuilder ----
    HRESULT RenderFile(const char16_t *file, const char16_t *playList) override {
        if (!file) {
            return E_POINTER;
        }
        if (playList) {
            return E_INVALIDARG;
        }
        if (m_State != State::Empty) {
            return VFW_E_WRONG_STATE;
        }
        m_File = Narrow(file);
        HRESULT hr = MovieSource::Open(m_File, &m_Source);
        if (SUCCEEDED(hr)) {
            m_State = State::Ready;
        }
        return hr;
    }

    // ---- IMediaControl ----
    HRESULT Run() override {
        if (m_State == State::Running) {
            return S_OK;
        }
        if (m_State != State::Ready) {
            return VFW_E_WRONG_STATE;
        }
        m_Sound = MovieSound::Create(m_Owner, m_Source->SoundRate(), m_Source->SoundChannels(),
                                     m_Source->Duration());
        m_Source->Start(m_Sound.get());
        m_Start = ClockUnits();
        m_State = State::Running;
        if (m_Sound) {
            m_Sound->Play();
        }
        Win32AddMessageHook(ShowDueFrame, this);
        TestNoteRun(m_File);
        return S_OK;
    }

    HRESULT Stop() override {
        if (m_State != State::Running) {
            return S_OK;
        }
        m_Stopped = Position();
        m_State = State::Stopped;
        Win32RemoveMessageHook(ShowDueFrame, this);
        m_Source->Stop();
        if (m_Sound) {
            m_Sound->Stop();
        }
        TestNoteStop(m_File, m_Stopped, StopPosition());
        return S_OK;
    }

    // ---- IVideoWindow ----
    HRESULT put_Owner(OAHWND owner) override {
        m_Owner = reinterpret_cast<HWND>(owner);
        return S_OK;
    }
    HRESULT put_WindowStyle(LONG style) override {
        m_Style = style;
        return S_OK;
    }
    HRESULT put_AutoShow(LONG autoShow) override {
        if (autoShow != OATRUE && autoShow != OAFALSE) {
            return E_INVALIDARG;
        }
        m_AutoShow = autoShow == OATRUE;
        return S_OK;
    }
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override {
        if (width < 0 || height < 0) {
            return E_INVALIDARG;
        }
        m_Rect = RECT{left, top, left + width, top + height};
        m_HaveRect = true;
        return S_OK;
    }

    // ---- IMediaSeeking ----
    HRESULT GetStopPosition(LONGLONG *stop) override {
        if (!stop) {
            return E_POINTER;
        }
        if (m_State == State::Empty) {
            return VFW_E_WRONG_STATE;
        }
        *stop = StopPosition();
        return S_OK;
    }
    HRESULT GetCurrentPosition(LONGLONG *current) override {
        if (!current) {
            return E_POINTER;
        }
        if (m_State == State::Empty) {
            return VFW_E_WRONG_STATE;
        }
        *current = m_State == State::Running ? Position() : m_Stopped;
        return S_OK;
    }

    // ---- For the test controls ----
    MovieSource *Source() const { return m_Source.get(); }
    MovieSound *Sound() const { return m_Sound.get(); }

private:
    ~FilterGraph() override {
        Stop();
        m_Source.reset();
        m_Sound.reset();
        TestNoteGraph(-1);
    }

    // The container's length, or once decoding has finished without one, the last frame's end.
    int64_t StopPosition() const {
        int64_t lastEnd = 0;
        bool finished = m_Source->Finished(&lastEnd);
        if (m_Source->Duration() > 0) {
            return m_Source->Duration();
        }
        return finished ? lastEnd : std::numeric_limits<int64_t>::max();
    }

    int64_t Position() const {
        int64_t stop = StopPosition();
        int64_t elapsed = ClockUnits() - m_Start;
        int64_t lastEnd = 0;
        bool finished = m_Source->Finished(&lastEnd);
        if (elapsed >= stop || (finished && elapsed >= lastEnd)) {
            return stop;
        }
        return std::max<int64_t>(0, std::min(elapsed, stop - 1));
    }

    // Runs on the thread that called Run whenever it looks for messages.
    static void ShowDueFrame(void *context) {
        FilterGraph *graph = static_cast<FilterGraph *>(context);
        VideoFrame frame;
        if (!graph->m_Source->TakeDueFrame(graph->Position(), &frame) || !graph->m_Owner || !graph->m_AutoShow) {
            return;
        }
        RECT rect = graph->m_HaveRect ? graph->m_Rect : RECT{0, 0, frame.width, frame.height};
        D3D8ShowPicture(graph->m_Owner, &rect, frame.pixels.data(), (UINT)frame.width, (UINT)frame.height);
    }

    std::atomic<ULONG> m_References{1};
    State m_State = State::Empty;
    std::string m_File;
    std::unique_ptr<MovieSource> m_Source;
    std::unique_ptr<MovieSound> m_Sound;
    int64_t m_Start = 0;   // clock at Run
    int64_t m_Stopped = 0; // position at Stop
    HWND m_Owner = nullptr;
    LONG m_Style = 0;
    bool m_AutoShow = true;
    RECT m_Rect{};
    bool m_HaveRect = false;
};

namespace {

HRESULT MakeFilterGraph(const IID &iid, void **object) {
    FilterGraph *graph = new FilterGraph;
    HRESULT hr = graph->QueryInterface(iid, object);
    graph->Release();
    return hr;
}

[[maybe_unused]] const bool g_Registered = ComRegisterClass(CLSID_FilterGraph, MakeFilterGraph);

} // namespace

FilterGraph *GraphOf(IUnknown *object) {
    if (!object) {
        return nullptr;
    }
    IGraphBuilder *builder = nullptr;
    if (FAILED(object->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void **>(&builder)))) {
        return nullptr;
    }
    builder->Release();
    return static_cast<FilterGraph *>(builder);
}

MovieSource *TestSourceOf(IUnknown *object) {
    FilterGraph *graph = GraphOf(object);
    return graph ? graph->Source() : nullptr;
}

IDirectSoundBuffer *TestSoundOf(IUnknown *object) {
    FilterGraph *graph = GraphOf(object);
    return graph && graph->Sound() ? graph->Sound()->Buffer() : nullptr;
}

} // namespace dshow
