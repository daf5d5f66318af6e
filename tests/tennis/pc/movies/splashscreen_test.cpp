// The intro movies with scripted messages: movies made by the test in a
// temporary working folder, a main window without a display whose procedure
// records what reaches it, the fake clock (the movie loop's short waits move
// it, so a movie left alone ends by itself), and no sound output. A run hook
// injects the user's action when a chosen movie starts; the player's record
// tells whether each movie ended or was cut short.
#include "SplashScreen.h"

#include "ShellGlobals.h"
#include "TempFolder.h"
#include "TestMovie.h"
#include "TraceCapture.h"
#include "com.h"
#include "dshow_testctl.h"
#include "dsound_testctl.h"
#include "win32_testctl.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char *const kFirstFailed = "VIDEO PLAYER: Failed to play movie ./avpc/halvane-352.mpg.\n";
const char *const kSecondFailed = "VIDEO PLAYER: Failed to play movie ./avpc/dremmick-352.mpg.\n";

std::vector<UINT> &Dispatched()
{
    static std::vector<UINT> messages;
    return messages;
}

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dispatched().push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// What to inject, and when: as the movie whose file name holds `movie` starts.
struct Action {
    std::string movie;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int quitCode = -1; // >= 0: post a quit message with this code instead
};

class SplashScreenTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_FALSE(m_Folder.Path().empty());
        m_OldDirectory = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Path());
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
        Win32TestUseFakeClock(TRUE, 1000000);
        DSoundTestReset();
        DSoundTestFailDeviceCreation(TRUE);
        DShowTestReset();
        DShowTestSetRunHook(OnRun, this);
        Dispatched().clear();
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.lpszClassName = "SplashTest";
        ASSERT_NE(0, RegisterClassExA(&windowClass));
        GmainWindow = CreateWindowExA(0, "SplashTest", "Splash", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, GmainWindow);
        Dispatched().clear();
    }

    void TearDown() override
    {
        if (GmainWindow != nullptr)
            DestroyWindow(GmainWindow);
        GmainWindow = nullptr;
        EXPECT_EQ(0, DShowTestLiveGraphs()) << "graphs left alive";
        DShowTestReset();
        DSoundTestReset();
        Win32TestResetMessages();
        std::filesystem::current_path(m_OldDirectory);
        TraceCapture::TearDown();
    }

    // The two movies (the first in the folder name's other letter case, as found on a disc copy).
    void WriteMovies(const char *folder = "avpc")
    {
        std::filesystem::create_directory(folder);
        std::string error;
        TestMovieDesc desc;
        desc.sound = false;
        ASSERT_TRUE(WriteTestMovie(std::string(folder) + "/halvane-352.mpg", desc, &error)) << error;
        ASSERT_TRUE(WriteTestMovie(std::string(folder) + "/dremmick-352.mpg", desc, &error)) << error;
    }

    static void OnRun(const char *file, void *context)
    {
        SplashScreenTest *test = static_cast<SplashScreenTest *>(context);
        for (const Action &action : test->m_Actions) {
            if (std::string(file).find(action.movie) == std::string::npos)
                continue;
            if (action.quitCode >= 0)
                PostQuitMessage(action.quitCode);
            else
                Win32TestInjectMessage(GmainWindow, action.message, action.wParam, action.lParam);
        }
    }

    // How each movie that ran finished: 'E' ended at its stop position, 'S' stopped short.
    static std::string Outcomes()
    {
        std::string out;
        for (const DShowTestPlay &play : DShowTestPlays()) {
            EXPECT_TRUE(play.stopped) << play.file;
            out += play.current == play.stop ? 'E' : 'S';
        }
        return out;
    }

    static bool Saw(UINT message)
    {
        for (UINT m : Dispatched())
            if (m == message)
                return true;
        return false;
    }

    TempFolder m_Folder;
    std::filesystem::path m_OldDirectory;
    std::vector<Action> m_Actions;
};

TEST_F(SplashScreenTest, BothMoviesMissingWriteTheirLinesAndGoOnAtOnce)
{
    LARGE_INTEGER before = {}, after = {};
    QueryPerformanceCounter(&before);
    psDisplaySplashScreen();
    QueryPerformanceCounter(&after);
    EXPECT_EQ(std::string(kFirstFailed) + kSecondFailed, Output());
    EXPECT_TRUE(DShowTestPlays().empty());
    EXPECT_EQ(before.QuadPart, after.QuadPart) << "no waiting";
}

TEST_F(SplashScreenTest, MoviesLeftAloneEachPlayToTheirEnd)
{
    WriteMovies();
    psDisplaySplashScreen();
    EXPECT_EQ("", Output());
    EXPECT_EQ("EE", Outcomes());
    std::vector<DShowTestPlay> plays = DShowTestPlays();
    ASSERT_EQ(2u, plays.size());
    EXPECT_NE(std::string::npos, plays[0].file.find("halvane-352.mpg"));
    EXPECT_NE(std::string::npos, plays[1].file.find("dremmick-352.mpg"));
}

TEST_F(SplashScreenTest, TheFolderIsFoundInAnyLetterCase)
{
    WriteMovies("AVPC");
    psDisplaySplashScreen();
    EXPECT_EQ("", Output());
    EXPECT_EQ("EE", Outcomes());
}

TEST_F(SplashScreenTest, KeysAndLeftClicksSkipOtherMessagesGoToTheWindow)
{
    struct Case {
        const char *name;
        Action action;
        const char *outcomes;
        bool dispatched;
    } cases[] = {
        {"key in the first", {"halvane", WM_KEYDOWN, VK_SPACE, 0x00390001}, "SE", false},
        {"key in the second", {"dremmick", WM_KEYDOWN, VK_ESCAPE, 0x00010001}, "ES", false},
        {"left click", {"halvane", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)}, "SE", false},
        {"mouse move", {"halvane", WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)}, "EE", true},
        {"Alt combination", {"halvane", WM_SYSKEYDOWN, 'X', 0x202D0001}, "EE", true},
    };
    WriteMovies();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DShowTestReset();
        DShowTestSetRunHook(OnRun, this);
        Dispatched().clear();
        m_Actions = {c.action};
        psDisplaySplashScreen();
        EXPECT_EQ("", Output());
        EXPECT_EQ(c.outcomes, Outcomes());
        EXPECT_EQ(c.dispatched, Saw(c.action.message));
    }
}

TEST_F(SplashScreenTest, AQuitMessageEndsTheMovieWithFalseAndReachesTheMainLoop)
{
    WriteMovies();
    m_Actions = {Action{"halvane", WM_NULL, 0, 0, 7}};
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    EXPECT_FALSE(PlayMovie(GmainWindow, nullptr, SPLASH_MOVIE_FIRST, nullptr));
    CoUninitialize();
    EXPECT_EQ("S", Outcomes());
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ((UINT)WM_QUIT, msg.message);
    EXPECT_EQ(7u, msg.wParam);

    // In the whole sequence the quit stays pending, so the second movie stops at once too.
    DShowTestReset();
    DShowTestSetRunHook(OnRun, this);
    psDisplaySplashScreen();
    EXPECT_EQ(std::string(kFirstFailed) + kSecondFailed, Output());
    EXPECT_EQ("SS", Outcomes());
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ((UINT)WM_QUIT, msg.message);
    EXPECT_EQ(7u, msg.wParam);
}

TEST_F(SplashScreenTest, WithoutADeviceContextNothingPlays)
{
    WriteMovies();
    DestroyWindow(GmainWindow);
    GmainWindow = nullptr;
    psDisplaySplashScreen();
    EXPECT_EQ("", Output());
    EXPECT_TRUE(DShowTestPlays().empty());
}

TEST_F(SplashScreenTest, AFileThatIsNotAMovieFailsLikeAMissingOne)
{
    WriteMovies();
    std::ofstream("avpc/halvane-352.mpg", std::ios::trunc) << "not a movie\n";
    psDisplaySplashScreen();
    EXPECT_EQ(kFirstFailed, Output());
    EXPECT_EQ("E", Outcomes());
}

// Without its decoder program (or with one that ends before it says anything) no movie
// plays: each writes its line and start-up goes on.
TEST_F(SplashScreenTest, WithoutAWorkingDecoderEachMovieFailsAndStartUpGoesOn)
{
    WriteMovies();
    for (const char *decoder : {"/no/such/movie_decoder", "/bin/true"}) {
        SCOPED_TRACE(decoder);
        DShowTestReset();
        Lines().clear();
        DShowTestSetDecoder(decoder);
        psDisplaySplashScreen();
        DShowTestSetDecoder(TestMovieDecoder());
        EXPECT_EQ(std::string(kFirstFailed) + kSecondFailed, Output());
        EXPECT_TRUE(DShowTestPlays().empty());
    }
}

// The game's own intro movies, as the build makes them beside its archive:
// each plays through the reader to its end (three and two seconds), and a
// key in the first goes on to the second.
TEST_F(SplashScreenTest, TheBuiltIntroMoviesPlayToTheirEndsAndAKeySkips)
{
    std::error_code ec;
    std::filesystem::create_directory_symlink(std::filesystem::path(OSTELIN_GAME_FOLDER) / "AVPC", "AVPC", ec);
    ASSERT_FALSE(ec) << ec.message();
    psDisplaySplashScreen();
    EXPECT_EQ("", Output());
    EXPECT_EQ("EE", Outcomes());
    const std::vector<DShowTestPlay> plays = DShowTestPlays();
    ASSERT_EQ(2u, plays.size());
    EXPECT_EQ(30000000, plays[0].stop) << "75 frames at 25 a second";
    EXPECT_EQ(20000000, plays[1].stop) << "50 frames at 25 a second";

    DShowTestReset();
    DShowTestSetRunHook(OnRun, this);
    m_Actions = {Action{"halvane", WM_KEYDOWN, VK_RETURN, 0x001C0001}};
    psDisplaySplashScreen();
    EXPECT_EQ("", Output());
    EXPECT_EQ("SE", Outcomes());
}

TEST_F(SplashScreenTest, PlayMovieWantsAPathAndCom)
{
    WriteMovies();
    EXPECT_FALSE(PlayMovie(GmainWindow, nullptr, nullptr, nullptr));
    // Outside psDisplaySplashScreen nothing started COM on this thread.
    EXPECT_FALSE(PlayMovie(GmainWindow, nullptr, SPLASH_MOVIE_FIRST, nullptr));
    EXPECT_TRUE(DShowTestPlays().empty());
}

} // namespace
