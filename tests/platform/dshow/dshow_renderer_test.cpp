// A graph built filter by filter for a renderer of the caller's own: pins,
// connection and its media type, frames handed over only by the event poll
// (newest wins, on the polling thread), the end-of-stream event and rewinding.
#include "dshow_fixture.h"
#include "dshow_renderer.h"

#include <signal.h>
#include <string.h>

#include <thread>
#include <vector>

namespace {

constexpr int64_t kFrameUnits = 400000; // 25 frames a second

const CLSID kRendererClass = {0x71771540, 0x2017, 0x11CF, {0xAE, 0x26, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

// Keeps what it was offered and every sample's first pixel and thread.
class RecordingRenderer : public CBaseVideoRenderer {
public:
    struct Sample {
        std::thread::id thread;
        LONG size;
        BYTE blue, green, red; // the first pixel of the bottom row
    };

    RecordingRenderer(HRESULT *result, bool *destroyed, IUnknown *outer = nullptr)
        : CBaseVideoRenderer(kRendererClass, u"TEST", outer, result), m_Destroyed(destroyed) {}

    HRESULT CheckMediaType(const CMediaType *type) override {
        ++m_Checks;
        if (m_Refuse) {
            return E_FAIL;
        }
        return ComSameGuid(*type->Type(), MEDIATYPE_Video) && ComSameGuid(*type->Subtype(), MEDIASUBTYPE_RGB24) &&
                       ComSameGuid(*type->FormatType(), FORMAT_VideoInfo)
                   ? S_OK
                   : E_FAIL;
    }
    HRESULT SetMediaType(const CMediaType *type) override {
        memcpy(&m_Info, type->Format(), sizeof m_Info);
        return S_OK;
    }
    HRESULT DoRenderSample(IMediaSample *sample) override {
        BYTE *bytes = nullptr;
        sample->GetPointer(&bytes);
        m_Samples.push_back(Sample{std::this_thread::get_id(), sample->GetSize(), bytes[0], bytes[1], bytes[2]});
        return S_OK;
    }

    bool m_Refuse = false;
    int m_Checks = 0;
    VIDEOINFOHEADER m_Info{};
    std::vector<Sample> m_Samples;

private:
    ~RecordingRenderer() override { *m_Destroyed = true; }
    bool *m_Destroyed;
};

class RendererGraphTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        HRESULT result = 1;
        m_Renderer = new RecordingRenderer(&result, &m_Destroyed);
        EXPECT_EQ(S_OK, result);
        m_Graph = NewGraph();
        ASSERT_NE(nullptr, m_Graph);
        ASSERT_EQ(S_OK, m_Graph->AddFilter(m_Renderer, u"TEX_RENDERER"));
    }
    void TearDown() override {
        if (m_Control) {
            m_Control->Release();
        }
        if (m_Graph) {
            m_Graph->Release();
        }
        EXPECT_TRUE(m_Destroyed) << "the graph held the renderer's last reference";
        MovieTest::TearDown();
    }
    // Source, pins and connection; the result of Connect.
    HRESULT Build(const std::string &file) {
        IBaseFilter *source = nullptr;
        HRESULT hr = m_Graph->AddSourceFilter(Wide(file).c_str(), u"SOURCE", &source);
        if (FAILED(hr)) {
            return hr;
        }
        IPin *in = nullptr, *out = nullptr;
        EXPECT_EQ(S_OK, m_Renderer->FindPin(u"In", &in));
        EXPECT_EQ(S_OK, source->FindPin(u"Output", &out));
        hr = m_Graph->Connect(out, in);
        out->Release();
        in->Release();
        source->Release();
        return hr;
    }
    // One poll: the event code, or 0 when none was waiting.
    LONG Poll() {
        IMediaEvent *events = Query<IMediaEvent>(m_Graph, IID_IMediaEvent);
        LONG code = 0;
        LONG_PTR a = 0, b = 0;
        HRESULT hr = events->GetEvent(&code, &a, &b, 0);
        events->FreeEventParams(code, a, b);
        events->Release();
        if (hr == S_OK) {
            return code;
        }
        EXPECT_EQ(E_ABORT, hr);
        return 0;
    }
    void Advance(int64_t units) { Win32TestAdvanceClock((uint64_t)(units / 10)); }
    // Plays frame by frame, polling after each, until EC_COMPLETE or the
    // limit; the number of frames stepped (0 when it never came).
    int PlayToTheEnd(int limit) {
        for (int step = 1; step <= limit; ++step) {
            Advance(kFrameUnits);
            m_Position += kFrameUnits;
            EXPECT_TRUE(DShowTestWaitDecoded(m_Graph, m_Position, kDecodeWaitMs));
            if (Poll() == EC_COMPLETE) {
                return step;
            }
        }
        return 0;
    }

    IMediaControl *m_Control = nullptr;
    int64_t m_Position = 0; // since Run or the last rewind

    IGraphBuilder *m_Graph = nullptr;
    RecordingRenderer *m_Renderer = nullptr;
    bool m_Destroyed = false;
};

TEST_F(RendererGraphTest, ConnectOffersBottomUpRgb24OfTheMovieSize) {
    ASSERT_EQ(S_OK, Build(MoviePath()));
    EXPECT_EQ(1, m_Renderer->m_Checks);
    EXPECT_EQ(64, m_Renderer->m_Info.bmiHeader.biWidth);
    EXPECT_EQ(48, m_Renderer->m_Info.bmiHeader.biHeight);
    EXPECT_EQ(24, m_Renderer->m_Info.bmiHeader.biBitCount);
    EXPECT_EQ(DWORD(192 * 48), m_Renderer->m_Info.bmiHeader.biSizeImage);
    CLSID clsid{};
    EXPECT_EQ(S_OK, m_Renderer->GetClassID(&clsid));
    EXPECT_TRUE(ComSameGuid(clsid, kRendererClass));
    // Once connected the graph takes no more filters or files.
    IBaseFilter *again = nullptr;
    EXPECT_EQ(VFW_E_WRONG_STATE, m_Graph->AddSourceFilter(Wide(MoviePath()).c_str(), u"SOURCE", &again));
    EXPECT_EQ(VFW_E_WRONG_STATE, m_Graph->AddFilter(m_Renderer, u"AGAIN"));
}

TEST_F(RendererGraphTest, RefusalsLeaveTheGraphUnconnected) {
    // Pins that do not exist, files that are not movies.
    IPin *pin = reinterpret_cast<IPin *>(1);
    EXPECT_EQ(VFW_E_NOT_FOUND, m_Renderer->FindPin(u"Output", &pin));
    EXPECT_EQ(nullptr, pin);
    EXPECT_EQ(VFW_E_FILE_NOT_FOUND, Build(Folder() + "/missing.mpg"));
    {
        std::ofstream text(Folder() + "/notes.mpg");
        text << "not a movie";
    }
    EXPECT_EQ(VFW_E_UNSUPPORTED_STREAM, Build(Folder() + "/notes.mpg"));
    // A renderer that takes no type.
    m_Renderer->m_Refuse = true;
    EXPECT_EQ(VFW_E_CANNOT_CONNECT, Build(MoviePath()));
    // Pins of filters another graph holds.
    IGraphBuilder *other = NewGraph();
    IBaseFilter *stranger = nullptr;
    ASSERT_EQ(S_OK, other->AddSourceFilter(Wide(MoviePath()).c_str(), u"SOURCE", &stranger));
    IPin *out = nullptr, *in = nullptr;
    ASSERT_EQ(S_OK, stranger->FindPin(u"Output", &out));
    ASSERT_EQ(S_OK, m_Renderer->FindPin(u"In", &in));
    EXPECT_EQ(VFW_E_NOT_IN_GRAPH, m_Graph->Connect(out, in));
    EXPECT_EQ(VFW_E_NOT_IN_GRAPH, m_Graph->Connect(in, out));
    out->Release();
    in->Release();
    stranger->Release();
    other->Release();
    IMediaControl *control = Query<IMediaControl>(m_Graph, IID_IMediaControl);
    EXPECT_EQ(VFW_E_WRONG_STATE, control->Run());
    control->Release();
    EXPECT_EQ(0, Poll());
    // An outer object is refused; the last reference deletes a renderer.
    HRESULT result = S_OK;
    bool destroyed = false;
    RecordingRenderer *aggregated = new RecordingRenderer(&result, &destroyed, m_Graph);
    EXPECT_EQ(CLASS_E_NOAGGREGATION, result);
    aggregated->AddRef();
    aggregated->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(RendererGraphTest, FramesArriveOnlyThroughTheEventPollNewestFirst) {
    ASSERT_EQ(S_OK, Build(MoviePath()));
    m_Control = Query<IMediaControl>(m_Graph, IID_IMediaControl);
    ASSERT_EQ(S_OK, m_Control->Run());
    const std::thread::id main = std::this_thread::get_id();
    const int64_t frame = kFrameUnits;

    ASSERT_TRUE(DShowTestWaitDecoded(m_Graph, 0, kDecodeWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(m_Renderer->m_Samples.empty()) << "nothing arrives without a poll";
    EXPECT_EQ(0, Poll());
    ASSERT_EQ(1u, m_Renderer->m_Samples.size());
    EXPECT_EQ(192 * 48, m_Renderer->m_Samples[0].size);
    EXPECT_GE(m_Renderer->m_Samples[0].red, 0xF0);
    EXPECT_LT(m_Renderer->m_Samples[0].blue, 0x20);

    // Seven frames later, polled once: only the newest due frame, blue.
    Advance(7 * frame);
    ASSERT_TRUE(DShowTestWaitDecoded(m_Graph, 7 * frame, kDecodeWaitMs));
    EXPECT_EQ(0, Poll());
    ASSERT_EQ(2u, m_Renderer->m_Samples.size());
    EXPECT_GE(m_Renderer->m_Samples[1].blue, 0xF0);
    EXPECT_EQ(0, Poll());
    EXPECT_EQ(2u, m_Renderer->m_Samples.size()) << "a frame is handed over once";

    // The end: EC_COMPLETE once; a rewind plays the first frame again, and
    // the whole movie once more.
    m_Position = 7 * frame;
    EXPECT_NE(0, PlayToTheEnd(8));
    EXPECT_EQ(0, Poll());
    IMediaPosition *position = Query<IMediaPosition>(m_Graph, IID_IMediaPosition);
    ASSERT_EQ(S_OK, position->put_CurrentPosition(0.0));
    position->Release();
    m_Position = 0;
    ASSERT_TRUE(DShowTestWaitDecoded(m_Graph, 0, kDecodeWaitMs));
    size_t before = m_Renderer->m_Samples.size();
    EXPECT_EQ(0, Poll());
    ASSERT_EQ(before + 1, m_Renderer->m_Samples.size());
    EXPECT_GE(m_Renderer->m_Samples.back().red, 0xF0);
    int frames = PlayToTheEnd(20);
    EXPECT_GE(frames, 12);  // the end of the last of the 12 pictures
    EXPECT_LE(frames, 14);
    for (const RecordingRenderer::Sample &sample : m_Renderer->m_Samples)
        EXPECT_EQ(main, sample.thread);

    EXPECT_EQ(S_OK, m_Control->Stop());
    EXPECT_EQ(0, Poll());
}

// A program whose fake clock outruns the decoder: with pictures following the
// clock, each poll shows the picture due at the clock however far the decoder
// had got, polled before it could have sent any or seven frames on at once.
TEST_F(RendererGraphTest, PicturesFollowingTheClockWaitForTheDecoder) {
    DShowTestPicturesFollowTheClock(TRUE);
    ASSERT_EQ(S_OK, Build(MoviePath()));
    m_Control = Query<IMediaControl>(m_Graph, IID_IMediaControl);
    ASSERT_EQ(S_OK, m_Control->Run());
    EXPECT_EQ(0, Poll());
    ASSERT_EQ(1u, m_Renderer->m_Samples.size()) << "the first picture, shown at once";
    EXPECT_GE(m_Renderer->m_Samples[0].red, 0xF0);
    Advance(7 * kFrameUnits);
    EXPECT_EQ(0, Poll());
    ASSERT_EQ(2u, m_Renderer->m_Samples.size());
    EXPECT_GE(m_Renderer->m_Samples[1].blue, 0xF0) << "the seventh picture";
    EXPECT_EQ(S_OK, m_Control->Stop());
}

// An MPEG stream without sound gives a container length of one frame; a
// renderer's movie still plays all its frames before it ends.
TEST_F(RendererGraphTest, SilentMovieEndsAfterItsLastFrameNotItsContainerLength) {
    TestMovieDesc desc = RedThenBlue();
    desc.sound = false;
    std::string error;
    ASSERT_TRUE(WriteTestMovie(Folder() + "/silent.mpg", desc, &error)) << error;
    ASSERT_EQ(S_OK, Build(Folder() + "/silent.mpg"));
    m_Control = Query<IMediaControl>(m_Graph, IID_IMediaControl);
    ASSERT_EQ(S_OK, m_Control->Run());
    int frames = PlayToTheEnd(20);
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 14);
    EXPECT_GE(m_Renderer->m_Samples.back().blue, 0xF0);
}

// A decoder killed in the middle of a movie, the reading thread holding every picture it keeps
// ahead: EC_ERRORABORT once and never EC_COMPLETE (the menu movie rewinds only on EC_COMPLETE); a
// rewind starts a new decoder and the movie plays to its end.
TEST_F(RendererGraphTest, ADecoderDyingMidMovieAbortsAndARewindPlaysAgain) {
    TestMovieDesc desc = RedThenBlue();
    desc.frames = 100; // far more than the decoder can send ahead of the clock
    std::string error;
    ASSERT_TRUE(WriteTestMovie(Folder() + "/long.mpg", desc, &error)) << error;
    ASSERT_EQ(S_OK, Build(Folder() + "/long.mpg"));
    m_Control = Query<IMediaControl>(m_Graph, IID_IMediaControl);
    ASSERT_EQ(S_OK, m_Control->Run());
    ASSERT_TRUE(DShowTestWaitDecoded(m_Graph, 7 * kFrameUnits, kDecodeWaitMs)); // the queue full
    const int decoder = DShowTestDecoderProcess(m_Graph);
    ASSERT_GT(decoder, 0);
    ASSERT_EQ(0, kill(decoder, SIGKILL));
    ASSERT_TRUE(DShowTestWaitDecoded(m_Graph, 1LL << 60, kDecodeWaitMs));
    std::vector<LONG> codes;
    for (int step = 0; step < 110; ++step) {
        Advance(kFrameUnits);
        if (LONG code = Poll()) {
            codes.push_back(code);
        }
    }
    EXPECT_EQ(std::vector<LONG>{EC_ERRORABORT}, codes);
    EXPECT_FALSE(m_Renderer->m_Samples.empty()) << "the pictures received before still arrive";

    IMediaPosition *position = Query<IMediaPosition>(m_Graph, IID_IMediaPosition);
    ASSERT_EQ(S_OK, position->put_CurrentPosition(0.0));
    position->Release();
    EXPECT_NE(decoder, DShowTestDecoderProcess(m_Graph));
    m_Position = 0;
    EXPECT_NE(0, PlayToTheEnd(110));
}

} // namespace
