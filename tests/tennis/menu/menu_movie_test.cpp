// The menu movie: its renderer's media types and frame copy, a movie made by
// the test playing in a loop into the raster with every frame delivered on
// the main thread, reopening and closing by name, drawing, and graphs that
// cannot be built leaving the page working.
#include "FakeMenuServices.h"
#include "MenuMpegMovie.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"
#include "TestMovie.h"
#include "TextureRenderer.h"
#include "com.h"
#include "dshow_testctl.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "rwcore.h"
#include "win32_testctl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

namespace {

using ostelin::test::FakeRasters;

// A sample over a buffer of the test's.
class BufferSample : public IMediaSample {
public:
    // The sample owns its bytes, so the pointer given out by GetPointer stays good for as long as
    // the sample itself lives.
    explicit BufferSample(std::vector<BYTE> bytes) : m_Bytes(std::move(bytes)) {}
    HRESULT QueryInterface(const IID &, void **object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Neither call counts anything: the samples are locals of a test, so a Release must not delete
    // them.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetPointer(BYTE **buffer) override
    {
        *buffer = m_Bytes.data();
        return S_OK;
    }
    LONG GetSize() override { return (LONG)m_Bytes.size(); }
    // Both lengths come from the vector, so a test makes a short sample simply by passing fewer
    // bytes.
    LONG GetActualDataLength() override { return (LONG)m_Bytes.size(); }

private:
    std::vector<BYTE> m_Bytes;
};

// The format block is the caller's own header and cbFormat covers the whole of it. A test
// therefore fills in info first and builds a new type after changing it.
CMediaType VideoType(const GUID &major, const GUID &sub, const GUID &format, VIDEOINFOHEADER *info)
{
    CMediaType type;
    type.majortype = major;
    type.subtype = sub;
    type.formattype = format;
    type.cbFormat = sizeof *info;
    type.pbFormat = reinterpret_cast<BYTE *>(info);
    return type;
}

// A renderer made and released by the test (the graph usually holds it).
struct HeldRenderer {
    HeldRenderer()
    {
        // Starts at a value other than S_OK, so the check below fails if the constructor leaves
        // the result unwritten.
        HRESULT result = 1;
        renderer = new CTextureRenderer(nullptr, &result);
        EXPECT_EQ(S_OK, result);
        // The reference taken here is the one the destructor gives back; the renderer is counted
        // and is not deleted directly.
        renderer->AddRef();
    }
    ~HeldRenderer() { renderer->Release(); }
    CTextureRenderer *renderer;
};

// The movies are written once for the suite, while the engine, fake rasters, fake clock, COM and
// working directory are set up anew for each test. The menu handler opens the movies by names
// relative to the suite's folder.
class MenuMovieTest : public MenuTest {
protected:
    static std::string &Folder()
    {
        static std::string folder;
        return folder;
    }
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name only after
        // the call, and Folder() is assigned after it.
        std::string pattern = (std::filesystem::temp_directory_path() / "ostelin-menumovie-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        Folder() = pattern;
        std::filesystem::create_directories(Folder() + "/movies");
        TestMovieDesc desc;
        // Six red entries, then six blue. A looping player must show red, blue and red again,
        // which is how the playing test recognises the rewind.
        desc.colours = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                        0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
        desc.sound = false;
        std::string error;
        ASSERT_TRUE(WriteTestMovie(Folder() + "/movies/clip.mpg", desc, &error)) << error;
        // The same colours at another size, so that changing from one clip to the other calls for
        // a raster of different dimensions.
        desc.width = 32;
        desc.height = 16;
        ASSERT_TRUE(WriteTestMovie(Folder() + "/movies/small.mpg", desc, &error)) << error;
    }
    static void TearDownTestSuite()
    {
        // With an error code remove_all reports a failure instead of throwing, so leftovers do not
        // fail the suite.
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    }
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode));
        FakeRasters::Get().Install();
        DShowTestReset();
        // The fake clock is in place before a test opens a movie, so the movie's time moves on
        // when the test advances it.
        Win32TestUseFakeClock(TRUE, 1000000);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        m_Handler.SetHost(&m_Host);
        m_Handler.SetOverlay(&m_Overlay);
        m_Old = std::filesystem::current_path();
        // Scripts name their clips as movies\clip.mpg, which resolves only from this folder. The
        // old directory is kept for TearDown.
        std::filesystem::current_path(Folder());
        // The list is static and outlives a single test, so samples of the test before are dropped
        // before the observer is set.
        s_Samples.clear();
        CTextureRenderer::SetObserver(Observe);
    }
    void TearDown() override
    {
        CTextureRenderer::SetObserver(nullptr);
        // The order matters: resetting the handler lets go of the movies and their graphs, which
        // has to come before COM is closed, before the count of live graphs is checked and before
        // the engine shuts down.
        m_Handler.Reset();
        std::filesystem::current_path(m_Old);
        CoUninitialize();
        EXPECT_EQ(0, DShowTestLiveGraphs()) << "graphs left alive";
        Win32TestUseFakeClock(FALSE);
        DShowTestReset();
        ostelin::test::EngineShutdownForTest();
        MenuTest::TearDown();
    }
    struct Sample {
        std::thread::id thread;
        HRESULT result;
    };
    // Static, as the renderer calls it through a plain function pointer. It keeps the calling
    // thread beside the result, so that a test can tell afterwards where each frame was delivered.
    static void Observe(CTextureRenderer *, HRESULT result)
    {
        s_Samples.push_back(Sample{std::this_thread::get_id(), result});
    }
    // A page P with the movie M, entered.
    CMenuMpegMovie *Movie(const std::string &lines)
    {
        // The given lines become the body of M and must end in a newline, since END follows
        // directly. A missing page or an object of another type gives null, which callers assert
        // on.
        EXPECT_TRUE(Load("MENU P\n OBJECT MPEGMOVIE M\n" + lines + " END\nEND\nGOTOMENU P\n"));
        CMenuPage *page = m_Handler.FindPage("P");
        return page != nullptr ? dynamic_cast<CMenuMpegMovie *>(page->FindObject("M")) : nullptr;
    }
    // The raster's first pixel as 0xRRGGBB (bytes blue, green, red, alpha).
    static uint32_t FirstPixel(CMenuMpegMovie *movie)
    {
        std::vector<RwUInt8> *level = FakeRasters::Get().Level(movie->GetRaster(), 0);
        // The value for a missing level counts as neither colour: its low byte 0xFF fails the red
        // test, and its upper part 0xFFFF fails the blue one.
        if (level == nullptr || level->size() < 4)
            return 0xFFFFFFFF;
        return (uint32_t)(*level)[2] << 16 | (uint32_t)(*level)[1] << 8 | (*level)[0];
    }
    // The limits leave room for lossy coding: 0xF81005 still passes as red, with 0xF8 at least
    // 0xF0 and 0x05 below 0x20. Green is not looked at.
    static bool IsRed(uint32_t pixel) { return (pixel >> 16) >= 0xF0 && (pixel & 0xFF) < 0x20; }
    static bool IsBlue(uint32_t pixel) { return (pixel & 0xFF) >= 0xF0 && (pixel >> 16) < 0x20; }

    static std::vector<Sample> s_Samples;
    FakeMenuHost m_Host;
    RecordingMenuOverlay m_Overlay;
    std::filesystem::path m_Old;
};

std::vector<MenuMovieTest::Sample> MenuMovieTest::s_Samples;

TEST(TextureRendererTest, MediaTypesAndPitch)
{
    HeldRenderer held;
    CTextureRenderer *r = held.renderer;
    VIDEOINFOHEADER info{};
    // Each refused case puts a GUID that is valid elsewhere in the wrong place. A wrong format
    // type gives E_INVALIDARG, while a wrong major type or subtype gives E_FAIL.
    struct Case {
        const GUID *major, *sub, *format;
        HRESULT expected;
    } cases[] = {
        {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24, &FORMAT_VideoInfo, S_OK},
        {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24, &MEDIATYPE_Video, E_INVALIDARG},
        {&MEDIATYPE_Video, &FORMAT_VideoInfo, &FORMAT_VideoInfo, E_FAIL},
        {&MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB24, &FORMAT_VideoInfo, E_FAIL},
    };
    for (const Case &c : cases) {
        CMediaType type = VideoType(*c.major, *c.sub, *c.format, &info);
        EXPECT_EQ(c.expected, r->CheckMediaType(&type));
    }
    // Rows of three bytes a pixel are rounded up to a multiple of four: width 5 is 15 bytes, so
    // 16, while 4 and 64 give 12 and 192 exactly. A negative height is reported by its size, -7 as
    // 7.
    const struct {
        LONG width, height;
        int pitch, height_out;
    } sizes[] = {{5, 3, 16, 3}, {4, -7, 12, 7}, {64, 48, 192, 48}};
    for (const auto &s : sizes) {
        info.bmiHeader.biWidth = s.width;
        info.bmiHeader.biHeight = s.height;
        CMediaType type = VideoType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, &info);
        EXPECT_EQ(S_OK, r->SetMediaType(&type));
        EXPECT_EQ(s.pitch, r->GetPitch()) << s.width;
        EXPECT_EQ(s.height_out, r->GetHeight()) << s.height;
    }
    // A format block too short for its header is not read.
    CMediaType cut = VideoType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, &info);
    // The pointer still leads to a whole header; the stated length alone must cause the refusal.
    cut.cbFormat = 8;
    EXPECT_EQ(E_FAIL, r->SetMediaType(&cut));
}

TEST(TextureRendererTest, FramesAreClippedToTheRasterAndShortSamplesRefused)
{
    ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode));
    FakeRasters::Get().Install();
    {
        // The inner scope releases the renderer before the engine is shut down below.
        HeldRenderer held;
        CTextureRenderer *r = held.renderer;
        // Three rows of 16 bytes, the padded pitch of a row five pixels wide, make 48 bytes:
        // exactly one frame.
        BufferSample frame(std::vector<BYTE>(16 * 3, 0x40));
        EXPECT_EQ(E_FAIL, r->DoRenderSample(&frame));  // no raster yet
        VIDEOINFOHEADER info{};
        info.bmiHeader.biWidth = 5;
        info.bmiHeader.biHeight = 3;
        CMediaType type = VideoType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, &info);
        r->SetMediaType(&type);
        RwRaster *raster = RwRasterCreate(4, 2, 32, 0x504);
        ASSERT_NE(raster, nullptr);
        r->SetRaster(raster);
        EXPECT_EQ(S_OK, r->DoRenderSample(&frame));  // 5 x 3 into 4 x 2
        std::vector<RwUInt8> *pixels = FakeRasters::Get().Level(raster, 0);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ((*pixels)[0], 0x40);
        // The source has no alpha, and its bytes are all 0x40, so the 255 must have been added by
        // the copy.
        EXPECT_EQ((*pixels)[3], 255);
        // 47 bytes, one fewer than the three rows need.
        BufferSample shortFrame(std::vector<BYTE>(16 * 3 - 1, 0x40));
        EXPECT_EQ(E_FAIL, r->DoRenderSample(&shortFrame));
        // The same raster and sample were accepted above, so the failing lock is the one thing
        // that can refuse them here. The failure is switched off again before the raster is
        // destroyed.
        FakeRasters::Get().Fail(15);  // the lock
        EXPECT_EQ(E_FAIL, r->DoRenderSample(&frame));
        FakeRasters::Get().Fail(15, false);
        RwRasterDestroy(raster);
    }
    ostelin::test::EngineShutdownForTest();
}

TEST_F(MenuMovieTest, ClipPlaysAndLoopsWithEveryFrameOnTheMainThread)
{
    CMenuMpegMovie *movie = Movie("  POSWH 0 0 64 48\n  IMAGE \"movies\\clip.mpg\"\n");
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->GetRaster(), nullptr);
    EXPECT_TRUE(Contains("MPEG: raster alloc 64 x 48"));
    EXPECT_EQ(64, movie->GetVideoWidth());
    EXPECT_TRUE(movie->IsRunning());

    // Frame by frame: red, then blue, then red again after the rewind. Each
    // step moves the clock one frame on and updates until a frame arrives
    // (the decoder works on its own thread and real time).
    std::vector<char> seen;
    for (int step = 0; step < 40; ++step) {
        size_t before = s_Samples.size();
        // The number of tries is bounded, so a decoder that delivers nothing makes the test fail
        // instead of hang.
        for (int tries = 0; tries < 2000 && s_Samples.size() == before; ++tries) {
            m_Handler.Update(MENU_STEP);
            if (s_Samples.size() == before)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        uint32_t pixel = FirstPixel(movie);
        char colour = IsRed(pixel) ? 'r' : IsBlue(pixel) ? 'b' : '?';
        // Only changes are kept, so six red frames in a row add a single r. An unexpected pixel
        // adds a question mark and breaks the expected rbr.
        if (seen.empty() || seen.back() != colour)
            seen.push_back(colour);
        Win32TestAdvanceClock(40000);
    }
    // Must stop the test when it fails, because the next line reads three elements from the start.
    ASSERT_GE(seen.size(), 3u) << std::string(seen.begin(), seen.end());
    EXPECT_EQ(std::string(seen.begin(), seen.begin() + 3), "rbr");
    ASSERT_FALSE(s_Samples.empty());
    for (const Sample &sample : s_Samples) {
        EXPECT_EQ(std::this_thread::get_id(), sample.thread);
        EXPECT_EQ(S_OK, sample.result);
    }
}

TEST_F(MenuMovieTest, SameNameKeepsPlayingEmptyNameCloses)
{
    CMenuMpegMovie *movie = Movie("  POSWH 0 0 64 48\n  IMAGE \"movies\\clip.mpg\"\n");
    ASSERT_NE(movie, nullptr);
    // The graph and raster pointers are kept to tell a movie left alone from one opened again.
    IGraphBuilder *graph = movie->GetGraph();
    RwRaster *raster = movie->GetRaster();
    movie->SetImage("movies\\clip.mpg");
    EXPECT_EQ(graph, movie->GetGraph());
    // Leaving the page forgets the name only; the same name then opens anew,
    // into the raster of the same size.
    movie->FreeResources();
    EXPECT_TRUE(movie->IsRunning());
    // The log still holds the first raster's allocation, which would match the check below.
    Lines().clear();
    movie->SetImage("movies\\clip.mpg");
    EXPECT_EQ(raster, movie->GetRaster());
    EXPECT_FALSE(Contains("MPEG: raster"));
    EXPECT_TRUE(movie->IsRunning());
    // Another size: a new raster.
    movie->SetImage("MOVIES\\SMALL.MPG");
    // The name differs from movies/small.mpg on disk in case and in its separator, and the file is
    // found all the same.
    EXPECT_TRUE(Contains("MPEG: raster destroyed"));
    EXPECT_TRUE(Contains("MPEG: raster alloc 32 x 16"));
    movie->SetImage("");
    EXPECT_TRUE(Contains("MPEG: destroyed m_MPEGRaster"));
    EXPECT_EQ(nullptr, movie->GetRaster());
    EXPECT_EQ(nullptr, movie->GetGraph());
    EXPECT_EQ(0, movie->GetVideoWidth());
    // Closed, the name is gone with the movie: a page shown again that sets
    // the same name plays it from the start.
    movie->SetImage("MOVIES\\SMALL.MPG");
    EXPECT_TRUE(movie->IsRunning());
    EXPECT_NE(nullptr, movie->GetRaster());
    EXPECT_EQ(32, movie->GetVideoWidth());
}

TEST_F(MenuMovieTest, DrawsOneQuadWithTheCornerAlphaScaledDown)
{
    CMenuMpegMovie *movie = Movie("  POSWH 10 20 64 48\n  COLOR 1 2 3 255\n  IMAGE \"movies\\clip.mpg\"\n");
    ASSERT_NE(movie, nullptr);
    // Drops what loading the page recorded, so that the next Take holds the calls of Render alone.
    m_Overlay.Take();
    movie->Render();
    // The script's colour 1 2 3 does not reach the quad, which is drawn at 128 each; its alpha of
    // 255 arrives as 2. The rectangle is the one from POSWH.
    EXPECT_EQ(m_Overlay.Take(),
              "SetRaster; SetRenderState 10 3; SetRenderState 11 6; SetRenderState 2 3; "
              "SetQuadColour 128 128 128 2; SetQuadUVs 0 1 1 0; SetQuadRect 10 20 64 48; DrawTexturedQuad; Flush; "
              "SetRenderState 9 1");
    // The quad is now wider than the 64 pixels of the video, and render state 9 is set to 2 before
    // the drawing; at equal size it was not. Alpha 99 comes out as 0.
    movie->SetWidth(128);
    movie->SetAlpha(99);
    movie->Render();
    std::string calls = m_Overlay.Take();
    EXPECT_EQ(calls.rfind("SetRaster; SetRenderState 9 2;", 0), 0u) << calls;
    EXPECT_NE(calls.find("SetQuadColour 128 128 128 0"), std::string::npos);
    movie->SetVisible(false);
    movie->Render();
    EXPECT_EQ(m_Overlay.Take(), "");
}

TEST_F(MenuMovieTest, GraphsThatCannotBeBuiltLeaveThePageWorking)
{
    // Without a device no graph is made at all. In the other cases the graph exists and stays with
    // the movie, but no raster is allocated.
    struct Case {
        const char *what;
        const char *image;
        bool device;
        bool graphHeld;
    } cases[] = {
        {"no device", "\"movies\\clip.mpg\"", false, false},
        {"missing file", "\"movies\\missing.mpg\"", true, true},
        {"not a movie", "\"movies\"", true, true},
        {"parent folder", "\"..\\movies\\clip.mpg\"", true, true},
        {"absolute", "\"\\tmp\\clip.mpg\"", true, true},
        {"drive", "\"c:\\clip.mpg\"", true, true},
    };
    for (const Case &c : cases) {
        m_Handler.Reset();
        // Source, host and overlay are given to the handler again after each Reset, before the
        // script is loaded.
        m_Handler.SetScriptSource(&m_Source);
        m_Handler.SetHost(&m_Host);
        m_Handler.SetOverlay(&m_Overlay);
        m_Host.m_VideoDevice = c.device;
        ASSERT_TRUE(Load(std::string("MENU P\n OBJECT MPEGMOVIE M\n  POSWH 0 0 64 48\n  IMAGE ") + c.image +
                         "\n END\n OBJECT TEXT T\n  ONRENDERBEGIN\n   PRINTF drawn\n  END\n END\nEND\nGOTOMENU P\n"));
        CMenuMpegMovie *movie = dynamic_cast<CMenuMpegMovie *>(m_Handler.FindPage("P")->FindObject("M"));
        ASSERT_NE(movie, nullptr) << c.what;
        EXPECT_EQ(nullptr, movie->GetRaster()) << c.what;
        EXPECT_EQ(c.graphHeld, movie->GetGraph() != nullptr) << c.what;
        // Discards earlier output, so that the check below sees just this update and render. The
        // text object's line proves that the page still draws beside the broken movie.
        Prints();
        m_Handler.Update(MENU_STEP);
        m_Handler.Render();
        EXPECT_EQ(Prints(), "DRAWN") << c.what;
    }
    // Without COM on this thread nothing can be made either.
    CoUninitialize();
    // Rules out the missing device as the reason, leaving the closed COM as the cause for a clip
    // that otherwise opens.
    m_Host.m_VideoDevice = true;
    CMenuMpegMovie alone;
    alone.SetImage("MOVIES\\CLIP.MPG");
    EXPECT_EQ(nullptr, alone.GetGraph());
    EXPECT_EQ(nullptr, alone.GetRaster());
    // Balances the CoUninitialize above, as TearDown calls it once more.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
}

}  // namespace
