// Test helper: the real program started in a folder with no display (SDL's
// offscreen driver) and no sound output, its log read back, and its exit awaited.
//
// The leak checker runs in the program but does not decide its exit code:
// the OpenGL driver (Mesa's software rasteriser behind EGL) is unloaded before
// the check and leaves some 7 KB in about 260 blocks that can no longer be
// attributed to any library. OwnLeaks picks the leaks whose allocation stack
// passes through the game's own code out of the report; a test expects none.
#pragma once

#include "TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace game_process {

constexpr auto kPatience = std::chrono::seconds(90);

// Starts program in folder with "-windowed" and the extra words; the child's
// standard error goes to "stderr.txt" there, with the debugger output (the
// plug-ins' lines among it) unless debuggerOutput is false, as in a player's
// start. Returns the child, or -1.
inline pid_t Start(const char *program, const TempFolder &folder, const std::vector<std::string> &extra = {},
                   bool debuggerOutput = true)
{
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.Path().c_str()) != 0)
            _exit(97);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
        setenv("LSAN_OPTIONS", "exitcode=0", 1);
        if (debuggerOutput)
            setenv("OSTELIN_DEBUG_OUTPUT", "1", 1);
        else
            unsetenv("OSTELIN_DEBUG_OUTPUT");
        FILE *err = freopen("stderr.txt", "w", stderr);
        (void)err;
        std::vector<char *> argv{const_cast<char *>("Ostelin"), const_cast<char *>("-windowed")};
        for (const std::string &word : extra)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(96);
    }
    return child;
}

// The computer's log in the folder ("valdrix_pc_<computer>.log"), empty until there is one.
inline std::string ReadLog(const TempFolder &folder, std::string *name = nullptr)
{
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder.Path(), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("valdrix_pc_", 0) == 0 && file.size() > 4 && file.substr(file.size() - 4) == ".log") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            if (name != nullptr)
                *name = file;
            return all.str();
        }
    }
    return "";
}

// The leak checker's reports in the program's standard error ("stderr.txt") whose
// allocation stack has a frame in the game's sources; empty when there are none.
inline std::string OwnLeaks(const TempFolder &folder)
{
    std::ifstream in(folder / "stderr.txt", std::ios::binary);
    std::string line, leak, own;
    bool ours = false;
    auto finish = [&] {
        if (ours)
            own += leak;
        leak.clear();
        ours = false;
    };
    while (std::getline(in, line)) {
        const bool starts = line.find("Direct leak of") != std::string::npos ||
                            line.find("Indirect leak of") != std::string::npos;
        if (starts || line.find("SUMMARY:") != std::string::npos)
            finish();
        if (starts || !leak.empty()) {
            if (line.empty()) {
                finish();
                continue;
            }
            leak += line + "\n";
            for (const char *tree : {"/tennis/", "/rwsdk/", "/platform/", "/tools/"})
                ours = ours || line.find(tree) != std::string::npos;
        }
    }
    finish();
    return own;
}

// Waits until the log holds line; false when the patience ran out first.
inline bool WaitForLogLine(const TempFolder &folder, const std::string &line)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadLog(folder).find(line) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The child's exit code, -1 when it did not exit by itself in time (it is then killed).
inline int WaitForExit(pid_t child)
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

} // namespace game_process
