// The entry point of every GoogleTest program, in place of GoogleTest's own.
//
// CTest runs a whole test program (or one shard of it) as one test, so a
// single case that hangs would hold the whole program until CTest's own limit.
// A watchdog therefore times each case on its own: when a case runs longer
// than its limit, the program names the case, says how long it ran and exits
// with a failure, so the hang is reported by name within minutes.
//
// The limit is OSTELIN_TEST_CASE_TIMEOUT seconds (default 300, 0 turns the
// watchdog off, e.g. under a debugger). The timer is the process's real-time
// alarm: no test or library of the game uses SIGALRM.
//
// The program runs in a fresh temporary folder, removed when it ends: the game
// writes its log, settings and saves into the folder it is started in, and a
// test started by hand from the source tree must leave nothing there. What a
// developer looks at afterwards goes to TestOutputPath (TestOutput.h).
#include "TestOutput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned kDefaultCaseSeconds = 300;

// Written before the alarm is armed and read only by the handler.
char g_CaseName[512];
unsigned g_CaseSeconds = kDefaultCaseSeconds;

// Only async-signal-safe calls here: the case may be stopped anywhere.
void WriteAll(const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void OnCaseTimeout(int)
{
    char seconds[16];
    int len = 0;
    char digits[16];
    unsigned v = g_CaseSeconds;
    do {
        digits[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && len < 15);
    for (int i = 0; i < len; ++i)
        seconds[i] = digits[len - 1 - i];
    seconds[len] = '\0';
    WriteAll("\n[  TIMEOUT ] ");
    WriteAll(g_CaseName);
    WriteAll(" did not finish within ");
    WriteAll(seconds);
    WriteAll(" s (OSTELIN_TEST_CASE_TIMEOUT)\n");
    _exit(EXIT_FAILURE);
}

class CaseWatchdog : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo &info) override
    {
        std::snprintf(g_CaseName, sizeof g_CaseName, "%s.%s", info.test_suite_name(), info.name());
        alarm(g_CaseSeconds);
    }
    void OnTestEnd(const testing::TestInfo &) override { alarm(0); }
};

unsigned CaseSecondsFromEnvironment()
{
    const char *text = std::getenv("OSTELIN_TEST_CASE_TIMEOUT");
    if (text == nullptr || *text == '\0')
        return kDefaultCaseSeconds;
    char *end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value > 86400) {
        std::fprintf(stderr, "OSTELIN_TEST_CASE_TIMEOUT=%s is not a number of seconds; using %u\n", text,
                     kDefaultCaseSeconds);
        return kDefaultCaseSeconds;
    }
    return static_cast<unsigned>(value);
}

} // namespace

std::string TestOutputFolder() { return OSTELIN_TEST_OUTPUT_DIR; }

std::string TestOutputPath(const std::string &name) { return TestOutputFolder() + "/" + name; }

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    g_CaseSeconds = CaseSecondsFromEnvironment();
    if (g_CaseSeconds != 0) {
        struct sigaction action {};
        action.sa_handler = OnCaseTimeout;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
        testing::UnitTest::GetInstance()->listeners().Append(new CaseWatchdog);
    }
    std::string folder = (std::filesystem::temp_directory_path() / "ostelin-test-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot make and enter a temporary folder to run in\n");
        return EXIT_FAILURE;
    }
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    if (chdir("/") == 0)
        std::filesystem::remove_all(folder, ec);
    return result;
}
