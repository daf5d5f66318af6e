// The movie decoder's process as the movie source sees it: started with
// posix_spawn from the program's own folder (the path goes as an argument, no
// shell sees it), its standard output a pipe only this side reads, its
// standard input /dev/null and no other descriptor of ours. Every read waits
// with a limit, and a wake pipe lets another thread end a wait at once; the
// process is always reaped, killed first when it does not end by itself.
#include "dshow_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

extern char **environ;

namespace dshow {

namespace {

constexpr const char *kDecoderName = "movie_decoder";
constexpr int kDefaultWaitMs = 10000;

std::mutex g_PathLock;
std::string g_PathOverride; // a test's, when not empty
std::atomic<int> g_WaitMs{kDefaultWaitMs};

// The folder of the running program, or "." when it cannot be told.
std::string ProgramFolder() {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return ".";
    }
    std::string path(self, (size_t)length);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

int64_t NowMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void CloseFd(int *fd) {
    if (*fd >= 0) {
        close(*fd);
        *fd = -1;
    }
}

} // namespace

std::string DecoderPath() {
    {
        std::lock_guard<std::mutex> lock(g_PathLock);
        if (!g_PathOverride.empty()) {
            return g_PathOverride;
        }
    }
    return ProgramFolder() + "/" + kDecoderName;
}

void SetDecoderPath(const std::string &path) {
    std::lock_guard<std::mutex> lock(g_PathLock);
    g_PathOverride = path;
}

int DecoderWaitMs() { return g_WaitMs.load(); }

void SetDecoderWaitMs(int ms) { g_WaitMs = ms > 0 ? ms : kDefaultWaitMs; }

DecoderProcess::~DecoderProcess() {
    End(0);
    CloseFd(&m_Output);
    CloseFd(&m_WakeRead);
    CloseFd(&m_WakeWrite);
}

bool DecoderProcess::Start(const std::string &movie) {
    const std::string program = DecoderPath();
    int output[2], wake[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        Trace("dshow: no pipe for the movie decoder: %s\n", strerror(errno));
        return false;
    }
    if (pipe2(wake, O_CLOEXEC) != 0) {
        Trace("dshow: no pipe for the movie decoder: %s\n", strerror(errno));
        close(output[0]);
        close(output[1]);
        return false;
    }
    m_Output = output[0];
    m_WakeRead = wake[0];
    m_WakeWrite = wake[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Whatever this thread blocks or ignores, the decoder starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char *arguments[] = {const_cast<char *>(program.c_str()), const_cast<char *>(movie.c_str()), nullptr};
    pid_t pid = 0;
    int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (failed != 0) {
        Trace("dshow: the movie decoder %s cannot start: %s\n", program.c_str(), strerror(failed));
        return false;
    }
    m_Pid = pid;
    return true;
}

bool DecoderProcess::Adopt(int output) {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        Trace("dshow: no pipe for the movie records: %s\n", strerror(errno));
        close(output);
        return false;
    }
    m_Output = output;
    m_WakeRead = wake[0];
    m_WakeWrite = wake[1];
    return true;
}

DecoderProcess::Read DecoderProcess::ReadFull(void *buffer, size_t bytes, int waitMs) {
    uint8_t *at = static_cast<uint8_t *>(buffer);
    while (bytes > 0) {
        struct pollfd fds[2] = {{m_Output, POLLIN, 0}, {m_WakeRead, POLLIN, 0}};
        int ready = poll(fds, 2, waitMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Read::Closed;
        }
        if (ready == 0) {
            return Read::Stalled;
        }
        if (fds[1].revents) {
            return Read::Woken;
        }
        ssize_t got = read(m_Output, at, bytes);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            return Read::Closed;
        }
        at += got;
        bytes -= (size_t)got;
    }
    return Read::Done;
}

DecoderProcess::Read DecoderProcess::WaitForHangUp(int signal) {
    for (;;) {
        // No events asked of the output: poll reports its hang-up whatever it still holds.
        struct pollfd fds[3] = {{m_Output, 0, 0}, {m_WakeRead, POLLIN, 0}, {signal, POLLIN, 0}};
        int ready = poll(fds, 3, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Read::Closed;
        }
        if (fds[1].revents) {
            return Read::Woken;
        }
        if (fds[0].revents) {
            return Read::Closed;
        }
        if (fds[2].revents) {
            uint64_t count = 0;
            ssize_t ignored = read(signal, &count, sizeof count);
            (void)ignored;
            return Read::Done;
        }
    }
}

void DecoderProcess::Wake() {
    if (m_WakeWrite >= 0) {
        const char byte = 1;
        ssize_t ignored = write(m_WakeWrite, &byte, 1);
        (void)ignored;
    }
}

std::string DecoderProcess::End(int graceMs) {
    pid_t pid = m_Pid.load();
    if (pid <= 0) {
        return "already ended";
    }
    int status = 0;
    pid_t reaped = 0;
    const int64_t until = NowMs() + graceMs;
    while ((reaped = waitpid(pid, &status, WNOHANG)) == 0 && NowMs() < until) {
        struct pollfd wake = {m_WakeRead, POLLIN, 0};
        if (poll(&wake, 1, 2) > 0) {
            break; // stopping: no more waiting
        }
    }
    bool killed = false;
    if (reaped == 0) {
        kill(pid, SIGKILL);
        killed = true;
        while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
    }
    m_Pid = 0;
    char how[64];
    if (reaped < 0) {
        snprintf(how, sizeof how, "lost: %s", strerror(errno));
    } else if (killed) {
        snprintf(how, sizeof how, "killed");
    } else if (WIFSIGNALED(status)) {
        snprintf(how, sizeof how, "signal %d", WTERMSIG(status));
    } else {
        snprintf(how, sizeof how, "exit status %d", WEXITSTATUS(status));
    }
    return how;
}

} // namespace dshow
