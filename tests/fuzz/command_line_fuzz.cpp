// Fuzz target for the command line the shell is given: any bytes (up to the
// first zero) go through the verbosity option and the split. The verbosity
// must be one the option sets; the application must be handed the program
// name and at most 31 further words, each non-empty, lower-case where the
// input was upper-case, free of separators, and together the input's words
// in their order.
#include "Shell.h"
#include "ShellApp.h"
#include "ShellGlobals.h"
#include "trace.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Quiet(const char *) {}

class CheckingApp : public CShellApp {
public:
    CheckingApp() : CShellApp(640, 448) {}
    int ParseCommandLine(int count, char **words) override
    {
        m_Words.assign(words, words + count);
        return count;
    }
    void InitPads() override {}
    CPad *GetPad(int) override { return nullptr; }
    // The command line is split before any start-up: nothing has failed.
    const char *GetStartFailure() const override { return nullptr; }
    std::vector<std::string> m_Words;
};

bool IsSeparator(char c) { return c == ' ' || c == '=' || c == ','; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str(); // the command line ends at its first zero
    std::string lowered = text;
    for (char &c : lowered)
        c = (char)tolower((unsigned char)c);

    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    ApplyTraceVerbosityOption(line.data());
    const int verbosity = gc_TraceSettings.m_Verbosity;
    if (verbosity != -1 && verbosity != 0 && verbosity != 4 && verbosity != 8 && verbosity != 16)
        abort();
    if (std::string(line.data()) != lowered)
        abort();

    CheckingApp app;
    App = &app;
    SplitCommandLine(line.data());
    App = nullptr;

    std::vector<std::string> expected;
    std::string word;
    for (char c : lowered + " ") {
        if (!IsSeparator(c)) {
            word += c;
        } else if (!word.empty()) {
            expected.push_back(word);
            word.clear();
        }
    }
    if (expected.size() > SHELL_MAX_WORDS - 1)
        expected.resize(SHELL_MAX_WORDS - 1);
    if (app.m_Words.empty() || app.m_Words[0] != "OSTELIN.EXE" || app.m_Words.size() > SHELL_MAX_WORDS)
        abort();
    if (std::vector<std::string>(app.m_Words.begin() + 1, app.m_Words.end()) != expected)
        abort();
    SetTraceVerbosity(-1);
    return 0;
}
