// Replays fuzz inputs without libFuzzer: every file under the folders given on
// the command line is fed to LLVMFuzzerTestOneInput, and an empty input is
// always tried. A crash or a sanitizer report fails the test that runs this.
//
// Two more faults the fuzzer would meet are findings here too. Each input runs
// twice and, under the sanitizers, the second run must give back every block it
// takes (a record that grows with every input turns libFuzzer's leak check
// off). And an input must write nothing to standard output or error (a target
// that prints per input buries the fuzzer's own report); while an input runs
// both go to a scratch file, copied back to standard error if the program dies.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define OSTELIN_FUZZ_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTELIN_FUZZ_HOOKS 1
#endif
#endif
#ifdef OSTELIN_FUZZ_HOOKS
// The sanitizer runtime's own entry points (not every compiler ships their header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace
{

// ---- Blocks taken and given back while counting ----

std::atomic<bool> g_Counting{false};
std::atomic<long> g_Taken{0};
std::atomic<long> g_Given{0};

#ifdef OSTELIN_FUZZ_HOOKS
void OnMalloc(const volatile void *, size_t)
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Taken.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void *)
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Given.fetch_add(1, std::memory_order_relaxed);
}
#endif

// ---- Output captured while an input runs ----

int g_SavedOut = -1;
int g_SavedErr = -1;
int g_Scratch = -1;

// Copies what the scratch file holds to the real standard error (async-signal-safe); its size.
long CopyScratchOut()
{
    if (g_Scratch < 0)
        return 0;
    const off_t size = lseek(g_Scratch, 0, SEEK_END);
    lseek(g_Scratch, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t got; (got = read(g_Scratch, buffer, sizeof(buffer))) > 0;)
        if (write(g_SavedErr, buffer, static_cast<size_t>(got)) < 0)
            break;
    return static_cast<long>(size);
}

// The real outputs back, and what the dying input wrote shown.
void OnDeath()
{
    if (g_SavedErr < 0)
        return;
    dup2(g_SavedOut, 1);
    dup2(g_SavedErr, 2);
    CopyScratchOut();
}

void OnAbortSignal(int signal)
{
    OnDeath();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void StartCapture()
{
    fflush(stdout);
    fflush(stderr);
    if (ftruncate(g_Scratch, 0) != 0)
        return;
    lseek(g_Scratch, 0, SEEK_SET);
    dup2(g_Scratch, 1);
    dup2(g_Scratch, 2);
}

// The real outputs back; the bytes the input wrote.
long EndCapture()
{
    fflush(stdout);
    fflush(stderr);
    dup2(g_SavedOut, 1);
    dup2(g_SavedErr, 2);
    return CopyScratchOut();
}

bool SetUpCapture()
{
    char name[] = "/tmp/fuzz_replay_XXXXXX";
    g_Scratch = mkstemp(name);
    if (g_Scratch < 0)
        return false;
    unlink(name);
    g_SavedOut = dup(1);
    g_SavedErr = dup(2);
    std::signal(SIGABRT, OnAbortSignal);
    std::signal(SIGSEGV, OnAbortSignal);
#ifdef OSTELIN_FUZZ_HOOKS
    __sanitizer_set_death_callback(OnDeath);
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif
    return g_SavedOut >= 0 && g_SavedErr >= 0;
}

// Runs the input twice; false (with the reason on standard error) when it printed or its second
// run kept blocks.
bool RunInput(const std::string &what, const std::vector<char> &bytes)
{
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    StartCapture();
    LLVMFuzzerTestOneInput(data, bytes.size());
    g_Taken = 0;
    g_Given = 0;
    g_Counting = true;
    LLVMFuzzerTestOneInput(data, bytes.size());
    g_Counting = false;
    const long printed = EndCapture();
    bool ok = true;
    if (printed > 0)
    {
        std::fprintf(stderr, "%s: the input printed %ld bytes (above)\n", what.c_str(), printed);
        ok = false;
    }
    if (g_Taken > g_Given)
    {
        std::fprintf(stderr, "%s: a second run kept %ld blocks\n", what.c_str(), g_Taken - g_Given);
        ok = false;
    }
    return ok;
}

std::vector<char> ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv)
{
    if (!SetUpCapture())
    {
        std::fprintf(stderr, "cannot capture the inputs' output\n");
        return 1;
    }
    int count = 0;
    int failed = RunInput("empty input", {}) ? 0 : 1;
    for (int i = 1; i < argc; i++)
    {
        std::error_code ec;
        if (!std::filesystem::exists(argv[i], ec))
            continue;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(argv[i], ec))
        {
            if (entry.is_regular_file())
            {
                failed += RunInput(entry.path().string(), ReadFile(entry.path())) ? 0 : 1;
                count++;
            }
        }
    }
    std::printf("replayed %d inputs twice, %d failed\n", count, failed);
    return failed ? 1 : 0;
}
