// Fixture of the movie player's tests: a temporary folder with movies made by
// the test itself, COM started, the fake clock of the Windows stand-in (so the
// movie's position moves only when a test moves it), no sound output, and a
// check that every graph was released and every decoder process reaped.
#pragma once

#include "com.h"
#include "dshow.h"
#include "dshow_testctl.h"
#include "dsound_testctl.h"
#include "TestMovie.h"
#include "win32_testctl.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

// How long a test waits for decoded pictures: as long as the movie source itself waits for
// the decoder before failing the movie, so a loaded machine slows a test but never fails it.
constexpr DWORD kDecodeWaitMs = 10000;

// Frames 0-5 red, 6-11 blue: 12 frames at 25 a second.
inline TestMovieDesc RedThenBlue() {
    TestMovieDesc desc;
    desc.colours = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                    0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
    return desc;
}

class MovieTest : public ::testing::Test {
protected:
    static std::string &Folder() {
        static std::string folder;
        return folder;
    }
    static std::string MoviePath() { return Folder() + "/colours.mpg"; }

    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostelin-movies-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        Folder() = pattern;
        std::string error;
        ASSERT_TRUE(WriteTestMovie(MoviePath(), RedThenBlue(), &error)) << error;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    }

    void SetUp() override {
        DShowTestReset();
        DSoundTestReset();
        DSoundTestManualMixing(TRUE);
        Win32TestResetMessages();
        Win32TestUseFakeClock(TRUE, 1000000);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override {
        CoUninitialize();
        EXPECT_EQ(0, DShowTestLiveGraphs()) << "graphs left alive";
        EXPECT_TRUE(NoChildren()) << "a decoder process left unreaped";
        DShowTestSetDecoder(TestMovieDecoder());
        Win32TestResetMessages();
        DSoundTestReset();
        DShowTestReset();
    }

    // True when this process has no child process, running or unreaped.
    static bool NoChildren() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

    // Descriptors this process has open.
    static int OpenDescriptors() {
        int count = 0;
        for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++count;
        }
        return count;
    }

    static std::u16string Wide(const std::string &text) { return std::u16string(text.begin(), text.end()); }

    // A new graph's builder, or null.
    static IGraphBuilder *NewGraph() {
        IGraphBuilder *graph = nullptr;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         reinterpret_cast<void **>(&graph)));
        return graph;
    }

    template <class T> static T *Query(IUnknown *object, const IID &iid) {
        T *out = nullptr;
        EXPECT_EQ(S_OK, object->QueryInterface(iid, reinterpret_cast<void **>(&out)));
        return out;
    }

    static void Positions(IGraphBuilder *graph, LONGLONG *stop, LONGLONG *current) {
        IMediaSeeking *seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
        ASSERT_NE(nullptr, seeking);
        EXPECT_EQ(S_OK, seeking->GetStopPosition(stop));
        EXPECT_EQ(S_OK, seeking->GetCurrentPosition(current));
        seeking->Release();
    }
};
