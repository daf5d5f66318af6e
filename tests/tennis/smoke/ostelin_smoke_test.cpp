// The program itself, started in a fresh folder with no display (SDL's
// offscreen driver) and no sound output: it starts, runs until SIGTERM (which
// becomes the window's close message) and shuts down with exit code 0; without
// its archive it carries on without archives, and also ends with 0.
//
// The leak checker is off in the program: the OpenGL driver it loads is
// unloaded at exit, leaving blocks the checker cannot attribute. Leaks of the
// game's own code are the unit tests' to find.
#include "PakFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kPatience = std::chrono::seconds(90);

pid_t StartGame(const TempFolder &folder)
{
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.Path().c_str()) != 0)
            _exit(97);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // The debugger output (the plug-ins' lines among it) goes to standard error.
        FILE *err = freopen("stderr.txt", "w", stderr);
        (void)err;
        execl(OSTELIN_PROGRAM, "Ostelin", "-windowed", (char *)nullptr);
        _exit(96);
    }
    return child;
}

// The computer's log in the folder ("valdrix_pc_<computer>.log"), empty until there is one.
std::string ReadLog(const TempFolder &folder)
{
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder.Path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("valdrix_pc_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            return all.str();
        }
    }
    return "";
}

// The child's exit code, -1 when it did not exit by itself in time (it is then killed).
int WaitForExit(pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

} // namespace

TEST(Ostelin, StartsAndShutsDownOnTerminate)
{
    TempFolder folder;
    BuildPak(folder, "DATAPC.PAK", {{"README.TXT", "a test archive"}});
    const pid_t child = StartGame(folder);
    ASSERT_GT(child, 0);

    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < deadline) {
        up = ReadLog(folder).find("Vellum is now initialised.\n") != std::string::npos;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(up) << ReadLog(folder);
    kill(child, SIGTERM);
    EXPECT_EQ(0, WaitForExit(child));

    const std::string log = ReadLog(folder);
    size_t at = 0;
    for (const char *line : {"Opened PAK file.\n", "CTennisApp::Initialize() - going to create some camera rasters - w 640 h 448\n",
                             "Vellum is now initialised.\n", "PC load configuration file...\n",
                             "Getting Rw memory functions...\n", "Deleting App...\n", "SOUND_Shutdown...\n",
                             "DestroyWindow...\n", "Shutting down COM...\n", "Closing log file...\n",
                             "dremmick_pc.log - 0 issue(s), 0 dilemma(s)\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(std::string::npos, found) << "\"" << line << "\" missing or out of order in:\n" << log;
        at = found;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Saves"));

    // The engine's plug-ins, attached in their fixed order.
    std::ifstream in(folder / "stderr.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string debug = all.str();
    at = 0;
    for (const char *line : {"    RpWorld Plugin Attached\n", "    RpSkin Plugin Attached\n", "    RtAnimInitialized\n",
                             "    RpHAnim Plugin Attached\n", "\tRpRandom Plugin Attached\n",
                             "    RpCrowd Plugin Attached\n", "    RpCollision Plugin Attached\n",
                             "    RpSpline Plugin Attached\n", "    RpMatFX Plugin Attached\n",
                             "    RpPTankPluginAttach Attached\n", "    RpPrtStdPluginAttach Attached\n"}) {
        const size_t found = debug.find(line, at);
        ASSERT_NE(std::string::npos, found) << "\"" << line << "\" missing or out of order";
        at = found;
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "Bindings.DAT"));
}

TEST(Ostelin, WithoutItsArchiveCarriesOn)
{
    TempFolder folder;
    const pid_t child = StartGame(folder);
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < deadline) {
        up = ReadLog(folder).find("Vellum is now initialised.\n") != std::string::npos;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGTERM);
    EXPECT_EQ(0, WaitForExit(child));
    const std::string log = ReadLog(folder);
    const size_t missing = log.find("Couldn't open DATAPC.PAK file!! argh!!\nBailing out...\n");
    EXPECT_NE(std::string::npos, missing) << log;
    EXPECT_NE(std::string::npos, log.find("CTennisApp::Initialize()", missing)) << log;
    EXPECT_EQ(std::string::npos, log.find("Opened PATCH.PAK")) << log;
    EXPECT_NE(std::string::npos, log.find("Deleting App...\n")) << log;
}
