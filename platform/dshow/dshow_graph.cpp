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
#include "dshow_renderer.h"
#include "dsound.h"

#include <algorithm>
#include <atomic>
#include <limits>

// Plays one movie per graph in one of two ways. RenderFile opens the file and Run hooks the
// thread's message loop, so ShowDueFrame draws due pictures into the owner window while the sound
// plays. Alternatively AddSourceFilter, AddFilter and Connect pass the movie to a renderer,
// without sound, and each GetEvent call on the running graph delivers at most one picture to it as
// bottom-up RGB24. In both ways time is the clock minus the start taken in Run, and the movie
// source supplies pictures, length and failure. A movie must be loaded before Run, and Stop is
// final for the graph.
const CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IVideoWindow = {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
const IID IID_IMediaPosition = {0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaEvent = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaSample = {0x56A8689A, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID MEDIATYPE_Video = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID MEDIASUBTYPE_RGB24 = {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID FORMAT_VideoInfo = {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

namespace dshow {

namespace {

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string Narrow(const char16_t *text) {
    std::string out;
    for (const char16_t *p = text; *p; ++p) {
        uint32_t c = *p;
        // Looking at p[1] stays inside the string: at worst it is the terminating zero, which is
        // no low surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is
            // written below as F0 9F 98 80.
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

// The clock in the 100 ns units used for movie times, rounded down. With a frequency of 1000 and a
// counter of 2500, seconds is 2 and rest is 500, giving two and a half times kUnitsPerSecond. A
// frequency of zero counts as 1, so the divisions stay defined.
int64_t ClockUnits() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Split to keep the product in range for any counter value.
    int64_t f = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    int64_t seconds = now.QuadPart / f, rest = now.QuadPart % f;
    return seconds * kUnitsPerSecond + rest * kUnitsPerSecond / f;
}

// Empty becomes Ready when RenderFile or Connect succeeds, Run makes that Running, and Stop makes
// it Stopped. No method leads out of Stopped, so a second Run after Stop is refused. In every
// state but Empty, m_Source is set, and the methods use it without a null check.
enum class State { Empty, Ready, Running, Stopped };

bool SameText(const char16_t *a, const char16_t *b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // The loop ends at the first difference or at the end of a, so the texts are equal only if
    // both stand at their terminating zero. "Out" against "Output" ends at zero against 'p' and is
    // unequal.
    return *a == *b;
}

// An opened file with one output pin, until a graph connects it and takes its
// movie.
class SourceFilter final : public IBaseFilter {
public:
    // The object starts with one reference, which belongs to whoever made it.
    SourceFilter(std::string file, std::unique_ptr<MovieSource> source)
        : m_File(std::move(file)), m_Source(std::move(source)) {}

    HRESULT QueryInterface(const IID &iid, void **object) override {
        if (!object) {
            return E_POINTER;
        }
        if (ComSameGuid(iid, IID_IUnknown) || ComSameGuid(iid, IID_IBaseFilter)) {
            *object = static_cast<IBaseFilter *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override {
        ULONG left = --m_References;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT FindPin(const char16_t *id, IPin **pin) override {
        if (!id || !pin) {
            return E_POINTER;
        }
        if (!SameText(id, u"Output")) {
            *pin = nullptr;
            return VFW_E_NOT_FOUND;
        }
        *pin = &m_Pin;
        // The pin has no count of its own, so the reference for the caller is taken on the filter;
        // releasing the pin gives it back.
        AddRef();
        return S_OK;
    }
    HRESULT GetClassID(CLSID *clsid) override {
        if (!clsid) {
            return E_POINTER;
        }
        *clsid = CLSID{};
        return S_OK;
    }

    // A member of its filter that forwards AddRef and Release to it: holding the pin keeps the
    // whole filter alive. QueryInterface answers for the pin alone, so the filter's interfaces
    // cannot be reached through it.
    class OutputPin final : public IPin {
    public:
        explicit OutputPin(SourceFilter &owner) : m_Owner(owner) {}
        HRESULT QueryInterface(const IID &iid, void **object) override {
            if (!object) {
                return E_POINTER;
            }
            if (ComSameGuid(iid, IID_IUnknown) || ComSameGuid(iid, IID_IPin)) {
                *object = static_cast<IPin *>(this);
                AddRef();
                return S_OK;
            }
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return m_Owner.AddRef(); }
        ULONG Release() override { return m_Owner.Release(); }
        HRESULT QueryDirection(PIN_DIRECTION *direction) override {
            if (!direction) {
                return E_POINTER;
            }
            *direction = PINDIR_OUTPUT;
            return S_OK;
        }
        SourceFilter &Owner() const { return m_Owner; }

    private:
        SourceFilter &m_Owner;
    };

    const std::string &File() const { return m_File; }
    MovieSource *Source() const { return m_Source.get(); }
    // Leaves m_Source null, which Connect takes as the sign that this filter's movie has already
    // gone to a graph.
    std::unique_ptr<MovieSource> TakeSource() { return std::move(m_Source); }

private:
    // Private, so that the object can end only through Release.
    ~SourceFilter() = default;
    std::atomic<ULONG> m_References{1};
    std::string m_File;
    std::unique_ptr<MovieSource> m_Source; // null once connected
    OutputPin m_Pin{*this};
};

// One frame handed to a renderer: a view of the graph's buffer, valid for the
// call only.
class FrameSample final : public IMediaSample {
public:
    explicit FrameSample(std::vector<BYTE> &bytes) : m_Bytes(bytes) {}
    HRESULT QueryInterface(const IID &iid, void **object) override {
        if (!object) {
            return E_POINTER;
        }
        if (ComSameGuid(iid, IID_IUnknown) || ComSameGuid(iid, IID_IMediaSample)) {
            *object = static_cast<IMediaSample *>(this);
            // No AddRef here, unlike the other QueryInterface methods, because this object does
            // not count references.
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the graph's stack for one call: references are not counted.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The pointer leads into the graph's m_SampleBytes, which the next picture overwrites, so a
    // renderer must copy whatever it wants to keep.
    HRESULT GetPointer(BYTE **buffer) override {
        if (!buffer) {
            return E_POINTER;
        }
        *buffer = m_Bytes.data();
        return S_OK;
    }
    LONG GetSize() override { return (LONG)m_Bytes.size(); }
    LONG GetActualDataLength() override { return (LONG)m_Bytes.size(); }

private:
    std::vector<BYTE> &m_Bytes;
};

// Bytes in one RGB24 row, rounded up to a multiple of 4 as Windows bitmaps require. Width 5 gives
// (15 + 3) & ~3 = 16, and width 4 gives (12 + 3) & ~3 = 12.
int64_t Rgb24Pitch(int width) { return ((int64_t)width * 3 + 3) & ~(int64_t)3; }

} // namespace

// Turns the source's top-down 32-bit pixels into a bottom-up RGB24 bitmap, the layout that the
// positive biHeight in Connect announces. A 2 x 2 picture has a pitch of 8, so its top row is
// written at byte 8 and its bottom row at byte 0.
void PictureToRgb24(const VideoFrame &frame, std::vector<BYTE> *out) {
    const int64_t pitch = Rgb24Pitch(frame.width);
    // Filling with zeros also sets the padding at the end of each row, which the loop below does
    // not write.
    out->assign((size_t)(pitch * frame.height), 0);
    // A frame with fewer pixels than its size promises yields an empty buffer, so the loop never
    // reads past the pixels.
    if ((int64_t)frame.pixels.size() < (int64_t)frame.width * frame.height) {
        out->clear();
        return;
    }
    for (int row = 0; row < frame.height; ++row) {
        const DWORD *source = frame.pixels.data() + (size_t)row * (size_t)frame.width;
        BYTE *target = out->data() + (size_t)((frame.height - 1 - row) * pitch);
        for (int x = 0; x < frame.width; ++x) {
            DWORD pixel = source[x];
            // Blue comes first in memory: the pixel 0x00112233 becomes the bytes 33 22 11, and its
            // top byte is dropped.
            target[x * 3 + 0] = (BYTE)(pixel & 0xFF);
            target[x * 3 + 1] = (BYTE)((pixel >> 8) & 0xFF);
            target[x * 3 + 2] = (BYTE)((pixel >> 16) & 0xFF);
        }
    }
}

// m_Renderer decides the way of playing: while it is null the message hook shows pictures and
// sound may play; once Connect has set it, GetEvent hands out the pictures. Only the reference
// count is atomic; the other members have no lock.
class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IVideoWindow,
                          public IMediaSeeking,
                          public IMediaPosition,
                          public IMediaEvent {
public:
    FilterGraph() { TestNoteGraph(1); }

    // ---- IUnknown (shared) ----
    HRESULT QueryInterface(const IID &iid, void **object) override {
        if (!object) {
            return E_POINTER;
        }
        // Each interface is a base with its own address, so the cast to the exact type matters.
        // IUnknown is answered with the IGraphBuilder base every time, as COM demands one identity
        // per object.
        if (ComSameGuid(iid, IID_IUnknown) || ComSameGuid(iid, IID_IGraphBuilder)) {
            *object = static_cast<IGraphBuilder *>(this);
        } else if (ComSameGuid(iid, IID_IMediaControl)) {
            *object = static_cast<IMediaControl *>(this);
        } else if (ComSameGuid(iid, IID_IVideoWindow)) {
            *object = static_cast<IVideoWindow *>(this);
        } else if (ComSameGuid(iid, IID_IMediaSeeking)) {
            *object = static_cast<IMediaSeeking *>(this);
        } else if (ComSameGuid(iid, IID_IMediaPosition)) {
            *object = static_cast<IMediaPosition *>(this);
        } else if (ComSameGuid(iid, IID_IMediaEvent)) {
            *object = static_cast<IMediaEvent *>(this);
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
        // A graph takes one movie in its life, whether from here or from Connect.
        if (m_State != State::Empty) {
            return VFW_E_WRONG_STATE;
        }
        // The path is kept because put_CurrentPosition opens the file again.
        m_File = Narrow(file);
        HRESULT hr = MovieSource::Open(m_File, &m_Source);
        // After a failed open the graph stays Empty, so the caller may try another file.
        if (SUCCEEDED(hr)) {
            m_State = State::Ready;
        }
        return hr;
    }

    HRESULT AddFilter(IBaseFilter *filter, const char16_t *) override {
        if (!filter) {
            return E_POINTER;
        }
        if (m_State != State::Empty) {
            return VFW_E_WRONG_STATE;
        }
        // This reference belongs to m_Filters and is given back in the destructor.
        filter->AddRef();
        m_Filters.push_back(filter);
        return S_OK;
    }

    HRESULT AddSourceFilter(const char16_t *file, const char16_t *, IBaseFilter **filter) override {
        if (!file || !filter) {
            return E_POINTER;
        }
        *filter = nullptr;
        if (m_State != State::Empty) {
            return VFW_E_WRONG_STATE;
        }
        std::string path = Narrow(file);
        std::unique_ptr<MovieSource> source;
        HRESULT hr = MovieSource::Open(path, &source);
        // Nothing has been added yet, so a failure leaves the graph as it was and the caller's
        // pointer null.
        if (FAILED(hr)) {
            return hr;
        }
        SourceFilter *made = new SourceFilter(path, std::move(source));
        // The reference from construction goes to the caller through *filter; this second one
        // belongs to m_Filters.
        made->AddRef();
        m_Filters.push_back(made);
        *filter = made;
        return S_OK;
    }

    HRESULT Connect(IPin *output, IPin *input) override {
        if (!output || !input) {
            return E_POINTER;
        }
        // The graph reaches into both pins, so it accepts only these two classes; a pin of any
        // other class gives null and is refused below.
        auto *out = dynamic_cast<SourceFilter::OutputPin *>(output);
        auto *in = dynamic_cast<CBaseVideoRenderer::InputPin *>(input);
        // Both owners must be in m_Filters, since its references are what keep the renderer alive
        // behind the plain pointer m_Renderer.
        if (!out || !in || !Holds(&out->Owner()) || !Holds(&in->Owner())) {
            return VFW_E_NOT_IN_GRAPH;
        }
        // A source filter without a movie has been connected before, as TakeSource empties it.
        if (m_State != State::Empty || in->m_Connected || !out->Owner().Source()) {
            return VFW_E_ALREADY_CONNECTED;
        }
        MovieSource *source = out->Owner().Source();
        VIDEOINFOHEADER info{};
        info.rcSource = RECT{0, 0, source->Width(), source->Height()};
        info.rcTarget = info.rcSource;
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = source->Width();
        info.bmiHeader.biHeight = source->Height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        // Counts the row padding, to match the buffer PictureToRgb24 makes: 5 x 2 pixels take 16 *
        // 2 = 32 bytes.
        info.bmiHeader.biSizeImage = (DWORD)(Rgb24Pitch(source->Width()) * source->Height());
        CMediaType type;
        type.majortype = MEDIATYPE_Video;
        type.subtype = MEDIASUBTYPE_RGB24;
        type.bFixedSizeSamples = TRUE;
        type.lSampleSize = info.bmiHeader.biSizeImage;
        type.formattype = FORMAT_VideoInfo;
        type.cbFormat = sizeof info;
        // Points at the local info, so the format is valid only during this call and the renderer
        // has to copy what it needs later.
        type.pbFormat = reinterpret_cast<BYTE *>(&info);
        CBaseVideoRenderer &renderer = in->Owner();
        // CheckMediaType is compared with S_OK itself because S_FALSE, a refusal, would pass a
        // FAILED test.
        if (renderer.CheckMediaType(&type) != S_OK || FAILED(renderer.SetMediaType(&type))) {
            return VFW_E_CANNOT_CONNECT;
        }
        // The graph and pins change only from here on, after the renderer has agreed, so a refused
        // connection leaves the movie with its filter.
        in->m_Connected = true;
        m_Renderer = &renderer;
        m_File = out->Owner().File();
        m_Source = out->Owner().TakeSource();
        m_State = State::Ready;
        return S_OK;
    }

    // ---- IMediaControl ----
    HRESULT Run() override {
        if (m_State == State::Running) {
            return S_OK;
        }
        if (m_State != State::Ready) {
            return VFW_E_WRONG_STATE;
        }
        // With a renderer there is neither sound nor message hook: the pictures move on only as
        // the caller polls GetEvent.
        if (m_Renderer) {
            m_Source->Start(nullptr);
            // Read after Start, so the time Start takes is not counted as movie time.
            m_Start = ClockUnits();
            m_State = State::Running;
            TestNoteRun(m_File);
            return S_OK;
        }
        m_Sound = MovieSound::Create(m_Owner, m_Source->SoundRate(), m_Source->SoundChannels(),
                                     m_Source->Duration());
        // The source gets a plain pointer to the sound, which must therefore outlive it; the
        // destructor resets them in that order. A null sound is allowed, and the movie then plays
        // silently.
        m_Source->Start(m_Sound.get());
        m_Start = ClockUnits();
        m_State = State::Running;
        if (m_Sound) {
            m_Sound->Play();
        }
        // The hook holds a plain pointer to this graph without a reference, so Stop has to remove
        // it before the graph goes.
        Win32AddMessageHook(ShowDueFrame, this);
        TestNoteRun(m_File);
        return S_OK;
    }

    // Does nothing and succeeds unless the graph is running, which lets the destructor call it in
    // any state.
    HRESULT Stop() override {
        if (m_State != State::Running) {
            return S_OK;
        }
        // Taken before the state changes and the source stops, because it depends on the running
        // clock and the source's progress. GetCurrentPosition reports this value from now on.
        m_Stopped = Position();
        m_State = State::Stopped;
        if (!m_Renderer) {
            Win32RemoveMessageHook(ShowDueFrame, this);
        }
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
        // OATRUE is -1, so a plain TRUE (1) is refused.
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
        // Width and height become edges: left 10 and width 640 give right 650.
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
        if (m_Source->Failed()) {
            return E_FAIL;
        }
        *stop = StopPosition();
        return S_OK;
    }
    // A running graph computes the position from the clock. Otherwise it is m_Stopped: zero at
    // first, then whatever Stop or put_CurrentPosition stored.
    HRESULT GetCurrentPosition(LONGLONG *current) override {
        if (!current) {
            return E_POINTER;
        }
        if (m_State == State::Empty) {
            return VFW_E_WRONG_STATE;
        }
        if (m_Source->Failed()) {
            return E_FAIL;
        }
        *current = m_State == State::Running ? Position() : m_Stopped;
        return S_OK;
    }

    // ---- IMediaPosition ----
    // The file is opened again and plays from the time given; a running graph
    // goes on running. The pictures only: a movie's sound is not replayed.
    HRESULT put_CurrentPosition(REFTIME time) override {
        if (m_State == State::Empty) {
            return VFW_E_WRONG_STATE;
        }
        // Zero, negative and NaN times all fail the comparison and mean the start of the movie.
        int64_t offset = time > 0.0 ? (int64_t)(time * (double)kUnitsPerSecond) : 0;
        std::unique_ptr<MovieSource> source;
        // The new source is opened before the old one is stopped, so a failure leaves the present
        // movie playing undisturbed.
        HRESULT hr = MovieSource::Open(m_File, &source);
        if (FAILED(hr)) {
            return hr;
        }
        m_Source->Stop();
        m_Source = std::move(source);
        // The new pass may report its own end or failure, even if the previous pass already did.
        m_CompleteSent = false;
        m_AbortSent = false;
        if (m_State == State::Running) {
            m_Source->Start(nullptr);
            // Dating the start back makes the offset count as already played: with the clock at
            // 100 s and an offset of 3 s, the start is 97 s and the elapsed time is at once 3 s.
            m_Start = ClockUnits() - offset;
        } else {
            m_Stopped = offset;
        }
        return S_OK;
    }

    // ---- IMediaEvent ----
    HRESULT GetEvent(LONG *code, LONG_PTR *param1, LONG_PTR *param2, LONG) override {
        if (!code || !param1 || !param2) {
            return E_POINTER;
        }
        *code = 0;
        *param1 = *param2 = 0;
        // E_ABORT means that no event is waiting. The timeout is ignored, so the call returns
        // without waiting for one.
        if (m_State != State::Running) {
            return E_ABORT;
        }
        if (m_Renderer) {
            // A renderer's movie runs on the clock to the end of its last picture: some
            // containers give a length shorter than their pictures (an MPEG stream without
            // sound gives one frame's), and a decoder behind the clock is waited for.
            const int64_t elapsed = std::max<int64_t>(0, ClockUnits() - m_Start);
            VideoFrame frame;
            if (m_Source->TakeDueFrame(elapsed, &frame, PicturesFollowTheClock())) {
                PictureToRgb24(frame, &m_SampleBytes);
                FrameSample sample(m_SampleBytes);
                m_Renderer->DoRenderSample(&sample);
            }
            int64_t lastEnd = 0;
            // Both conditions are needed: the last picture's end is final only once decoding has
            // finished, and that picture must also have been up for its full time.
            if (m_Source->Finished(&lastEnd) && elapsed >= lastEnd && !m_CompleteSent) {
                m_CompleteSent = true;
                *code = EC_COMPLETE;
                return S_OK;
            }
        } else if (!m_Source->Failed() && Position() >= StopPosition() && !m_CompleteSent) {
            // Position stays at least one unit below the stop position until the movie has ended,
            // so the comparison cannot hold early. The flag makes the event come once per pass.
            m_CompleteSent = true;
            *code = EC_COMPLETE;
            return S_OK;
        }
        // A failure is likewise reported once, with the result code in param1; later calls find no
        // event.
        if (m_Source->Failed() && !m_AbortSent) {
            m_AbortSent = true;
            *code = EC_ERRORABORT;
            *param1 = E_FAIL;
            return S_OK;
        }
        return E_ABORT;
    }
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

    // ---- For the test controls ----
    MovieSource *Source() const { return m_Source.get(); }
    MovieSound *Sound() const { return m_Sound.get(); }

private:
    ~FilterGraph() override {
        if (m_Source) {
            // Removes the message hook if the movie still runs, so ShowDueFrame is not called with
            // a deleted graph.
            Stop();
        }
        // The source goes before the sound it was started with, and the filters follow once
        // neither is left.
        m_Source.reset();
        m_Sound.reset();
        for (IBaseFilter *filter : m_Filters) {
            filter->Release();
        }
        TestNoteGraph(-1);
    }

    // The container's length, or once decoding has finished without one, the last frame's end.
    int64_t StopPosition() const {
        int64_t lastEnd = 0;
        bool finished = m_Source->Finished(&lastEnd);
        if (m_Source->Duration() > 0) {
            return m_Source->Duration();
        }
        // Until the end is known the largest value stands in for it, so no elapsed time counts as
        // past the stop position.
        return finished ? lastEnd : std::numeric_limits<int64_t>::max();
    }

    // With a length of 1000 and the last picture ending at 980, an elapsed 985 gives 1000 once
    // decoding has finished but 985 before that. An elapsed time below zero gives 0.
    int64_t Position() const {
        int64_t stop = StopPosition();
        int64_t elapsed = ClockUnits() - m_Start;
        int64_t lastEnd = 0;
        bool finished = m_Source->Finished(&lastEnd);
        if (elapsed >= stop || (finished && elapsed >= lastEnd)) {
            return stop;
        }
        // Capped at stop - 1, so that a result equal to the stop position always means the movie
        // has ended.
        return std::max<int64_t>(0, std::min(elapsed, stop - 1));
    }

    // Runs on the thread that called Run whenever it looks for messages.
    static void ShowDueFrame(void *context) {
        FilterGraph *graph = static_cast<FilterGraph *>(context);
        VideoFrame frame;
        // TakeDueFrame stands first so that due pictures are still taken from the source when
        // there is no owner window or showing is switched off.
        if (!graph->m_Source->TakeDueFrame(graph->Position(), &frame) || !graph->m_Owner || !graph->m_AutoShow) {
            return;
        }
        // Until SetWindowPosition is called, the picture is shown in its own size at the origin.
        RECT rect = graph->m_HaveRect ? graph->m_Rect : RECT{0, 0, frame.width, frame.height};
        D3D8ShowPicture(graph->m_Owner, &rect, frame.pixels.data(), (UINT)frame.width, (UINT)frame.height);
    }

    bool Holds(IBaseFilter *filter) const {
        return std::find(m_Filters.begin(), m_Filters.end(), filter) != m_Filters.end();
    }

    std::atomic<ULONG> m_References{1};
    State m_State = State::Empty;
    std::vector<IBaseFilter *> m_Filters;    // a reference each
    CBaseVideoRenderer *m_Renderer = nullptr; // one of m_Filters, once connected
    std::vector<BYTE> m_SampleBytes;         // the frame being handed over
    bool m_CompleteSent = false;             // EC_COMPLETE given for this pass
    bool m_AbortSent = false;                // EC_ERRORABORT given for this pass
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

// QueryInterface adds the caller's reference and Release drops the one from construction. If the
// interface is unknown or object is null, that Release deletes the graph.
HRESULT MakeFilterGraph(const IID &iid, void **object) {
    FilterGraph *graph = new FilterGraph;
    HRESULT hr = graph->QueryInterface(iid, object);
    graph->Release();
    return hr;
}

// Its initializer does the registering at program start; the variable itself is not read, hence
// maybe_unused.
[[maybe_unused]] const bool g_Registered = ComRegisterClass(CLSID_FilterGraph, MakeFilterGraph);

} // namespace

// Finds the graph behind any of its interfaces. The reference is released before returning, so the
// result is borrowed and lasts only while the caller holds object. The cast presumes that whatever
// answers to IGraphBuilder is a FilterGraph.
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

// Borrowed from the graph, and replaced when put_CurrentPosition succeeds; null for an object that
// is no graph or a graph without a movie.
MovieSource *TestSourceOf(IUnknown *object) {
    FilterGraph *graph = GraphOf(object);
    return graph ? graph->Source() : nullptr;
}

// Null also before Run, with a renderer connected, or when no sound could be made.
IDirectSoundBuffer *TestSoundOf(IUnknown *object) {
    FilterGraph *graph = GraphOf(object);
    return graph && graph->Sound() ? graph->Sound()->Buffer() : nullptr;
}

} // namespace dshow
