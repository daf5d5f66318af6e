// The COM and DirectShow stand-ins: object creation, interfaces, building a
// graph for files that are and are not movies, positions on a stepped clock,
// the movie's sound in its DirectSound buffer, and the decoder process: its
// life with the graph and what a decoder that fails does to the graph.
#include "dshow_fixture.h"

#include "dshow_decoder_protocol.h"
#include "dsound.h"

#include <math.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <vector>

namespace {

const CLSID kUnknownClass = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(ComTest, CreationNeedsInitialisationAndAKnownInProcessClass) {
    void *object = reinterpret_cast<void *>(1);
    EXPECT_EQ(CO_E_NOTINITIALIZED,
              CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object));
    EXPECT_EQ(nullptr, object);

    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    EXPECT_EQ(S_FALSE, CoInitialize(nullptr));
    IUnknown *outer = reinterpret_cast<IUnknown *>(&object);
    struct Case {
        const CLSID *clsid;
        IUnknown *outer;
        DWORD context;
        HRESULT expected;
    } cases[] = {
        {&kUnknownClass, nullptr, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {&CLSID_FilterGraph, nullptr, 0x4 /* local server only */, REGDB_E_CLASSNOTREG},
        {&CLSID_FilterGraph, outer, CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION},
    };
    for (const Case &c : cases) {
        object = reinterpret_cast<void *>(1);
        EXPECT_EQ(c.expected, CoCreateInstance(*c.clsid, c.outer, c.context, IID_IGraphBuilder, &object));
        EXPECT_EQ(nullptr, object);
    }
    EXPECT_EQ(E_POINTER, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, nullptr));
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CO_E_NOTINITIALIZED,
              CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object));
}

using GraphTest = MovieTest;

TEST_F(GraphTest, OneObjectAnswersEveryInterfaceAndSharesItsCount) {
    IGraphBuilder *graph = NewGraph();
    ASSERT_NE(nullptr, graph);
    const IID *iids[] = {&IID_IUnknown, &IID_IGraphBuilder, &IID_IMediaControl, &IID_IVideoWindow, &IID_IMediaSeeking};
    std::vector<IUnknown *> held;
    for (const IID *iid : iids) {
        IUnknown *i = Query<IUnknown>(graph, *iid);
        ASSERT_NE(nullptr, i);
        held.push_back(i);
    }
    void *none = reinterpret_cast<void *>(1);
    EXPECT_EQ(E_NOINTERFACE, graph->QueryInterface(kUnknownClass, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(1, DShowTestLiveGraphs());
    EXPECT_EQ(5u, graph->Release()) << "one count for the six references";
    for (IUnknown *i : held) {
        i->Release();
    }
    EXPECT_EQ(0, DShowTestLiveGraphs());
}

TEST_F(GraphTest, RenderFileRefusesWhatItCannotPlay) {
    std::string text = Folder() + "/notes.mpg";
    std::ofstream(text) << "This is a text file, not a movie.\n";
    // A playlist naming a network input: only files may be opened, so it does not play.
    std::string playlist = Folder() + "/playlist.mpg";
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/a.ts\n#EXT-X-ENDLIST\n";
    // A list naming a movie beside it: the decoder reads the file it is given and nothing else.
    std::string local = Folder() + "/list.mpg";
    std::ofstream(local) << "ffconcat version 1.0\nfile colours.mpg\n";
    std::string empty = Folder() + "/empty.mpg";
    std::ofstream{empty};
    // The start of a real movie, cut before any picture.
    std::string cut = Folder() + "/cut.mpg";
    {
        std::ifstream in(MoviePath(), std::ios::binary);
        std::vector<char> head(40);
        in.read(head.data(), (std::streamsize)head.size());
        std::ofstream(cut, std::ios::binary).write(head.data(), (std::streamsize)head.size());
    }
    struct Case {
        std::string path;
        HRESULT expected;
    } cases[] = {
        {Folder() + "/missing.mpg", VFW_E_FILE_NOT_FOUND},
        {Folder(), VFW_E_FILE_NOT_FOUND}, // a folder is no file
        {text, VFW_E_UNSUPPORTED_STREAM},
        {playlist, VFW_E_UNSUPPORTED_STREAM},
        {local, VFW_E_UNSUPPORTED_STREAM},
        {empty, VFW_E_UNSUPPORTED_STREAM},
        {cut, VFW_E_UNSUPPORTED_STREAM},
        {"", VFW_E_FILE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        IGraphBuilder *graph = NewGraph();
        ASSERT_NE(nullptr, graph);
        EXPECT_EQ(c.expected, graph->RenderFile(Wide(c.path).c_str(), nullptr)) << c.path;
        // Nothing to run and no position without a file.
        IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
        EXPECT_EQ(VFW_E_WRONG_STATE, control->Run());
        control->Release();
        IMediaSeeking *seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
        LONGLONG position = 0;
        EXPECT_EQ(VFW_E_WRONG_STATE, seeking->GetStopPosition(&position));
        EXPECT_EQ(VFW_E_WRONG_STATE, seeking->GetCurrentPosition(&position));
        seeking->Release();
        graph->Release();
    }
}

TEST_F(GraphTest, PositionsFollowTheClockAndMeetAtTheEnd) {
    IGraphBuilder *graph = NewGraph();
    ASSERT_NE(nullptr, graph);
    ASSERT_EQ(S_OK, graph->RenderFile(Wide(MoviePath()).c_str(), nullptr));
    EXPECT_EQ(VFW_E_WRONG_STATE, graph->RenderFile(Wide(MoviePath()).c_str(), nullptr));
    LONGLONG stop = 0, current = -1;
    Positions(graph, &stop, &current);
    // Twelve frames at 25 a second: the container gives a little under half a second.
    EXPECT_GT(stop, 3500000);
    EXPECT_LE(stop, 5000000);
    EXPECT_EQ(0, current);

    IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
    ASSERT_EQ(S_OK, control->Run());
    EXPECT_EQ(S_OK, control->Run());
    Win32TestAdvanceClock(100000); // 0.1 s
    Positions(graph, &stop, &current);
    EXPECT_EQ(1000000, current);
    Win32TestAdvanceClock((uint64_t)(stop / 10) - 100000 - 1);
    Positions(graph, &stop, &current);
    EXPECT_EQ(stop - 10, current) << "one microsecond before the end";
    Win32TestAdvanceClock(1);
    Positions(graph, &stop, &current);
    EXPECT_EQ(stop, current);
    Win32TestAdvanceClock(5000000);
    Positions(graph, &stop, &current);
    EXPECT_EQ(stop, current) << "never past the end";

    EXPECT_EQ(S_OK, control->Stop());
    Win32TestAdvanceClock(100000);
    Positions(graph, &stop, &current);
    EXPECT_EQ(stop, current) << "stopped where it was";
    EXPECT_EQ(VFW_E_WRONG_STATE, control->Run()) << "a graph plays once";
    control->Release();
    graph->Release();

    std::vector<DShowTestPlay> plays = DShowTestPlays();
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ(MoviePath(), plays[0].file);
    EXPECT_TRUE(plays[0].stopped);
    EXPECT_EQ(plays[0].stop, plays[0].current);
}

// Each movie decodes in a process of its own, ended and reaped with its graph: a graph released
// while another plays leaves the other's decoder going, and no pipe outlives the graphs.
TEST_F(GraphTest, EachMovieHasADecoderProcessReapedWithItsGraph) {
    const int descriptors = OpenDescriptors();
    IGraphBuilder *first = NewGraph();
    IGraphBuilder *second = NewGraph();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_EQ(S_OK, first->RenderFile(Wide(MoviePath()).c_str(), nullptr));
    ASSERT_EQ(S_OK, second->RenderFile(Wide(MoviePath()).c_str(), nullptr));
    const int firstId = DShowTestDecoderProcess(first), secondId = DShowTestDecoderProcess(second);
    EXPECT_GT(firstId, 0);
    EXPECT_GT(secondId, 0);
    EXPECT_NE(firstId, secondId);
    IMediaControl *control = Query<IMediaControl>(first, IID_IMediaControl);
    ASSERT_EQ(S_OK, control->Run());
    control->Release();
    EXPECT_EQ(0u, first->Release());
    EXPECT_EQ(-1, waitpid(firstId, nullptr, WNOHANG)) << "the first decoder was reaped with its graph";

    control = Query<IMediaControl>(second, IID_IMediaControl);
    ASSERT_EQ(S_OK, control->Run());
    EXPECT_TRUE(DShowTestWaitDecoded(second, 7 * 400000, kDecodeWaitMs)) << "the second movie decodes on";
    control->Release();
    EXPECT_EQ(0u, second->Release());
    EXPECT_TRUE(NoChildren());
    EXPECT_EQ(descriptors, OpenDescriptors()) << "pipes left open";
}

// A decoder that cannot start, ends at once, talks nonsense or never speaks: the file fails with
// E_FAIL once the decoder's wait has run out at the latest, and no process or pipe is left.
TEST_F(GraphTest, DecoderFaultsFailTheFileWithoutHanging) {
    const std::string silent = Folder() + "/silent-decoder";
    std::ofstream(silent) << "#!/bin/sh\nexec sleep 30\n";
    ASSERT_EQ(0, chmod(silent.c_str(), 0755));
    struct Case {
        const char *name;
        std::string decoder;
    } cases[] = {
        {"missing", Folder() + "/no-such-decoder"},
        {"ends at once", "/bin/true"},
        {"talks nonsense", "/bin/cat"}, // the movie file's own bytes come back
        {"never speaks", silent},
    };
    DShowTestSetDecoderWait(300);
    const int descriptors = OpenDescriptors();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DShowTestSetDecoder(c.decoder.c_str());
        IGraphBuilder *graph = NewGraph();
        ASSERT_NE(nullptr, graph);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(E_FAIL, graph->RenderFile(Wide(MoviePath()).c_str(), nullptr));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "waited for the decoder";
        IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
        EXPECT_EQ(VFW_E_WRONG_STATE, control->Run());
        control->Release();
        EXPECT_EQ(0u, graph->Release());
        EXPECT_TRUE(NoChildren());
        EXPECT_EQ(descriptors, OpenDescriptors());
    }
}

// A decoder killed in the middle of a movie: the positions fail from then on, the events give
// EC_ERRORABORT once and never EC_COMPLETE, and the dead process is reaped at once, whether the
// reading thread was still reading or had queued all the pictures it keeps ahead (nothing taken).
TEST_F(GraphTest, ADecoderDyingMidMovieFailsThePositions) {
    TestMovieDesc desc = RedThenBlue();
    desc.frames = 100; // far more than the decoder can send ahead of the clock
    const std::string path = Folder() + "/long.mpg";
    std::string error;
    ASSERT_TRUE(WriteTestMovie(path, desc, &error)) << error;
    const struct {
        const char *name;
        LONGLONG queued; // the picture waited for before the kill
    } cases[] = {{"second picture queued", 400000}, {"queue full", 7 * 400000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IGraphBuilder *graph = NewGraph();
        ASSERT_NE(nullptr, graph);
        ASSERT_EQ(S_OK, graph->RenderFile(Wide(path).c_str(), nullptr));
        IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
        IMediaSeeking *seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
        IMediaEvent *events = Query<IMediaEvent>(graph, IID_IMediaEvent);
        ASSERT_EQ(S_OK, control->Run());
        ASSERT_TRUE(DShowTestWaitDecoded(graph, c.queued, kDecodeWaitMs));
        LONGLONG position = 0;
        EXPECT_EQ(S_OK, seeking->GetCurrentPosition(&position));
        const int decoder = DShowTestDecoderProcess(graph);
        ASSERT_GT(decoder, 0);
        ASSERT_EQ(0, kill(decoder, SIGKILL));
        ASSERT_TRUE(DShowTestWaitDecoded(graph, 1LL << 60, kDecodeWaitMs)) << "the death is noticed";
        EXPECT_EQ(0, DShowTestDecoderProcess(graph));
        EXPECT_TRUE(NoChildren());
        EXPECT_EQ(E_FAIL, seeking->GetCurrentPosition(&position));
        EXPECT_EQ(E_FAIL, seeking->GetStopPosition(&position));
        std::vector<LONG> codes;
        for (int poll = 0; poll < 3; ++poll) {
            Win32TestAdvanceClock(3000000); // well past the movie's end by the last poll
            LONG code = 0;
            LONG_PTR a = 0, b = 0;
            if (events->GetEvent(&code, &a, &b, 0) == S_OK) {
                codes.push_back(code);
                EXPECT_EQ(E_FAIL, (HRESULT)a);
            }
        }
        EXPECT_EQ(std::vector<LONG>{EC_ERRORABORT}, codes);
        EXPECT_EQ(S_OK, control->Stop());
        events->Release();
        seeking->Release();
        control->Release();
        EXPECT_EQ(0u, graph->Release());
    }
}

// The program's trace belongs to its main thread and takes no lock: a decoder that dies while
// the reading thread reads is told in one line written on the thread the graph runs on, which
// meanwhile goes on writing lines of its own.
TEST_F(GraphTest, AFailureIsTracedOnTheGraphsThread) {
    TestMovieDesc desc = RedThenBlue();
    desc.frames = 100;
    const std::string path = Folder() + "/long.mpg";
    std::string error;
    ASSERT_TRUE(WriteTestMovie(path, desc, &error)) << error;
    struct Line {
        std::thread::id thread;
        std::string text;
    };
    static std::mutex linesLock; // only so that a line from another thread is seen, not a crash
    static std::vector<Line> lines;
    lines.clear();
    Win32SetDiagnosticOutput([](const char *text) {
        std::lock_guard<std::mutex> lock(linesLock);
        lines.push_back({std::this_thread::get_id(), text});
    });
    IGraphBuilder *graph = NewGraph();
    ASSERT_NE(nullptr, graph);
    ASSERT_EQ(S_OK, graph->RenderFile(Wide(path).c_str(), nullptr));
    IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
    IMediaSeeking *seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
    ASSERT_EQ(S_OK, control->Run());
    ASSERT_TRUE(DShowTestWaitDecoded(graph, 400000, kDecodeWaitMs));
    ASSERT_EQ(0, kill(DShowTestDecoderProcess(graph), SIGKILL));
    while (!DShowTestWaitDecoded(graph, 1LL << 60, 1)) {
        Win32Diagnostic("the game's own line\n");
    }
    LONGLONG position = 0;
    EXPECT_EQ(E_FAIL, seeking->GetCurrentPosition(&position));
    EXPECT_EQ(E_FAIL, seeking->GetCurrentPosition(&position));
    seeking->Release();
    control->Stop();
    control->Release();
    EXPECT_EQ(0u, graph->Release());
    Win32SetDiagnosticOutput(nullptr);
    int failures = 0;
    for (const Line &line : lines) {
        EXPECT_EQ(std::this_thread::get_id(), line.thread) << line.text;
        failures += line.text.find("dshow: the movie decoder ended before the end of") == 0;
    }
    EXPECT_EQ(1, failures) << "one line for the failure";
}

// Records written straight into a file, which /bin/cat then "decodes": every record is checked
// against the description before its payload is read, and a bad one fails the movie.
TEST_F(GraphTest, DecoderRecordsAreCheckedBeforeTheirPayloadIsRead) {
    using namespace dshow::decoder;
    auto record = [](Kind kind, std::vector<uint8_t> payload, uint32_t length = UINT32_MAX) {
        std::vector<uint8_t> bytes(kHeadBytes);
        PutHead(bytes.data(), kind, length == UINT32_MAX ? (uint32_t)payload.size() : length);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    };
    auto info = [&](int width, int height, int rate, int channels, int64_t duration = 800000,
                    int64_t frameLength = 400000) {
        Info i;
        i.width = width;
        i.height = height;
        i.duration = duration;
        i.frameLength = frameLength;
        i.soundRate = rate;
        i.soundChannels = channels;
        std::vector<uint8_t> payload(kInfoBytes);
        PutInfo(payload.data(), i);
        return record(KindInfo, payload);
    };
    auto picture = [&](int64_t time, size_t pixels) {
        std::vector<uint8_t> payload(8 + pixels * 4, 0x80);
        PutI64(payload.data(), time);
        return record(KindPicture, payload);
    };
    auto sound = [&](size_t bytes, int64_t firstFrame = 0) {
        std::vector<uint8_t> payload(8 + bytes, 0);
        PutI64(payload.data(), firstFrame);
        return record(KindSound, payload);
    };
    const std::vector<uint8_t> end = record(KindEnd, {});
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const std::vector<uint8_t> &p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    enum Outcome { OpenFails, Plays, FailsPlaying };
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        Outcome outcome;
    } cases[] = {
        {"two pictures and the end", join({info(4, 2, 0, 0), picture(0, 8), picture(400000, 8), end}), Plays},
        {"sound of two channels", join({info(4, 2, 8000, 2), sound(16), picture(0, 8), end}), Plays},
        {"no size", info(0, 2, 0, 0), OpenFails},
        {"too wide", info(5000, 2, 0, 0), OpenFails},
        {"three channels", info(4, 2, 8000, 3), OpenFails},
        {"refused with a payload", record(KindRefused, {1}), OpenFails},
        {"a picture first", picture(0, 8), OpenFails},
        {"a picture of another size", join({info(4, 2, 0, 0), picture(0, 9), end}), FailsPlaying},
        {"a picture four gigabytes long", join({info(4, 2, 0, 0), record(KindPicture, {}, 0xFFFFFFF0u)}), FailsPlaying},
        {"a picture before its time", join({info(4, 2, 0, 0), picture(-1, 8), end}), FailsPlaying},
        {"a picture cut short", join({info(4, 2, 0, 0), picture(0, 8)}), FailsPlaying},
        {"sound in a silent movie", join({info(4, 2, 0, 0), sound(4), end}), FailsPlaying},
        {"half a sample frame", join({info(4, 2, 8000, 2), sound(6), end}), FailsPlaying},
        {"an unknown record", join({info(4, 2, 0, 0), record((Kind)9, {}), end}), FailsPlaying},
        {"a second description", join({info(4, 2, 0, 0), info(4, 2, 0, 0), end}), FailsPlaying},
        {"no end", info(4, 2, 0, 0), FailsPlaying},
        // Lengths and times at the ends of their ranges stay sums and products an int64_t holds.
        {"a length of 8000 years with sound", join({info(4, 2, 8000, 2, 2533274791195904), sound(16), end}), Plays},
        {"sound far past the end", join({info(4, 2, 8000, 2), sound(16, 0x6B84796E63000000), end}), Plays},
        {"the longest frame at the latest time",
         join({info(4, 2, 0, 0, 0, kMaxPosition), picture(kMaxPosition, 8), end}), Plays},
        {"a frame length of 30000 years", info(4, 2, 0, 0, 0, 9079256848779319936), OpenFails},
    };
    DShowTestSetDecoder("/bin/cat");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Folder() + "/records.mpg";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(c.bytes.data()), (std::streamsize)c.bytes.size());
        const long tracedBefore = DShowTestTraceLines();
        IGraphBuilder *graph = NewGraph();
        ASSERT_NE(nullptr, graph);
        const HRESULT opened = graph->RenderFile(Wide(path).c_str(), nullptr);
        EXPECT_EQ(c.outcome == OpenFails ? E_FAIL : S_OK, opened);
        if (SUCCEEDED(opened)) {
            IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
            ASSERT_EQ(S_OK, control->Run());
            EXPECT_TRUE(DShowTestWaitDecoded(graph, 1LL << 60, kDecodeWaitMs));
            IMediaSeeking *seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
            LONGLONG position = 0;
            EXPECT_EQ(c.outcome == Plays ? S_OK : E_FAIL, seeking->GetCurrentPosition(&position));
            seeking->Release();
            control->Stop();
            control->Release();
        }
        EXPECT_EQ(0u, graph->Release());
        EXPECT_EQ(c.outcome == Plays ? 0 : 1, DShowTestTraceLines() - tracedBefore) << "one trace line per fault";
    }
}

TEST_F(GraphTest, ReleasingARunningGraphStopsIt) {
    IGraphBuilder *graph = NewGraph();
    ASSERT_NE(nullptr, graph);
    ASSERT_EQ(S_OK, graph->RenderFile(Wide(MoviePath()).c_str(), nullptr));
    IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
    ASSERT_EQ(S_OK, control->Run());
    control->Release();
    EXPECT_EQ(0u, graph->Release());
    std::vector<DShowTestPlay> plays = DShowTestPlays();
    ASSERT_EQ(1u, plays.size());
    EXPECT_TRUE(plays[0].stopped);
    EXPECT_EQ(0, plays[0].current);
}

TEST_F(GraphTest, VideoWindowRefusesBadValues) {
    IGraphBuilder *graph = NewGraph();
    ASSERT_NE(nullptr, graph);
    IVideoWindow *video = Query<IVideoWindow>(graph, IID_IVideoWindow);
    EXPECT_EQ(S_OK, video->put_AutoShow(OATRUE));
    EXPECT_EQ(S_OK, video->put_AutoShow(OAFALSE));
    EXPECT_EQ(E_INVALIDARG, video->put_AutoShow(1));
    EXPECT_EQ(S_OK, video->SetWindowPosition(0, 0, 640, 480));
    EXPECT_EQ(E_INVALIDARG, video->SetWindowPosition(0, 0, -1, 480));
    video->Release();
    graph->Release();
}

// The tone of the test movie (440 Hz at amplitude 8000) lies in the buffer at its time.
TEST_F(GraphTest, SoundGoesIntoABufferAsSixteenBitPcm) {
    IGraphBuilder *graph = NewGraph();
    ASSERT_NE(nullptr, graph);
    ASSERT_EQ(S_OK, graph->RenderFile(Wide(MoviePath()).c_str(), nullptr));
    IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
    ASSERT_EQ(S_OK, control->Run());
    IDirectSoundBuffer *buffer = DShowTestSoundBuffer(graph);
    ASSERT_NE(nullptr, buffer);
    // Let the decoder run to the end: take the pictures as they come due.
    for (int step = 0; step < 20; ++step) {
        DShowTestWaitDecoded(graph, (LONGLONG)step * 400000, kDecodeWaitMs);
        Win32TestAdvanceClock(40000);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    }
    ASSERT_TRUE(DShowTestWaitDecoded(graph, 1LL << 60, kDecodeWaitMs));

    WAVEFORMATEX format{};
    ASSERT_EQ(DS_OK, buffer->GetFormat(&format, sizeof(format), nullptr));
    EXPECT_EQ(WAVE_FORMAT_PCM, format.wFormatTag);
    EXPECT_EQ(16, format.wBitsPerSample);
    EXPECT_EQ(2, format.nChannels);
    EXPECT_EQ(44100u, format.nSamplesPerSec);
    DSoundTestBufferState state{};
    ASSERT_TRUE(DSoundTestGetBufferState(buffer, &state));
    EXPECT_TRUE(state.playing);

    // 0.1 s to 0.3 s: well inside the sound, away from the encoder's start-up.
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(DS_OK, buffer->Lock(4410 * 4, 8820 * 4, &p1, &n1, &p2, &n2, 0));
    const int16_t *s = static_cast<const int16_t *>(p1);
    double sum = 0;
    int crossings = 0;
    for (DWORD i = 0; i < n1 / 4; ++i) {
        sum += (double)s[2 * i] * s[2 * i];
        EXPECT_NEAR(s[2 * i], s[2 * i + 1], 64) << "both sides carry the tone";
        if (i > 0 && (s[2 * i - 2] < 0) != (s[2 * i] < 0)) {
            ++crossings;
        }
    }
    buffer->Unlock(p1, n1, p2, n2);
    double rms = sqrt(sum / (n1 / 4));
    EXPECT_NEAR(8000 / sqrt(2.0), rms, 400);
    EXPECT_NEAR(2 * 440 * 0.2, crossings, 4) << "440 crossings up and down a second";

    control->Stop();
    control->Release();
    graph->Release();
}

TEST_F(GraphTest, WithoutASoundDeviceTheMovieStillPlays) {
    DSoundTestFailDeviceCreation(TRUE);
    IGraphBuilder *graph = NewGraph();
    ASSERT_NE(nullptr, graph);
    ASSERT_EQ(S_OK, graph->RenderFile(Wide(MoviePath()).c_str(), nullptr));
    IMediaControl *control = Query<IMediaControl>(graph, IID_IMediaControl);
    ASSERT_EQ(S_OK, control->Run());
    EXPECT_EQ(nullptr, DShowTestSoundBuffer(graph));
    Win32TestAdvanceClock(1000000);
    LONGLONG stop = 0, current = 0;
    Positions(graph, &stop, &current);
    EXPECT_EQ(stop, current);
    control->Stop();
    control->Release();
    graph->Release();
}

} // namespace
