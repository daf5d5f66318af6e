// The application's command line: one table of word lists and what each
// leaves behind (flags, scripts directory, log file, messages in order).
#include "TennisApp.h"
#include "TraceCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the application's argument parser over a table of word lists and compares what it leaves
// behind. A row holds both the input and the expected outcome. The one parameterised test turns
// the words into a writable argv, parses it, then checks the application object's flags and
// scripts directory, the log name in the global trace settings, the captured messages and, where a
// row lists them, the argument words themselves. The row without words shows the defaults:
// frontend on, the other two flags off, SCRIPTS as the directory and no log name.
struct CommandLineCase {
    const char *name;
    std::vector<std::string> words; // after the program's name
    bool frontendOn;
    bool buildTexDicts;
    bool splash;
    const char *scriptsDirectory;
    const char *logFile;             // "" for none
    std::vector<std::string> lines;  // in this order
    std::vector<std::string> words_after; // the words as the parser left them ({} = unchanged)
};

// One character over the 99 the scripts directory may hold, so the scripts_too_long row expects
// the default to stay.
const std::string kLong100(100, 'd');
// Must outlive the table, because the scripts_longest row keeps only the pointer from c_str().
const std::string kLong99(99, 'e');
const std::string kLongLog(TRACE_LOG_NAME_SIZE, 'l');

// The parameter comes through WithParamInterface because TraceCapture already supplies the test
// base class; TestWithParam would bring in a second one.
class AppCommandLine : public TraceCapture, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(AppCommandLine, LeavesItsSettings)
{
    const CommandLineCase &c = GetParam();
    gc_TraceSettings.m_Verbosity = 10;
    std::vector<std::string> storage = {"Ostelin"};
    storage.insert(storage.end(), c.words.begin(), c.words.end());
    std::vector<char *> argv;
    // Pointers are taken only once storage is complete, since a later insertion could move the
    // strings. The parser writes into these buffers, which is why they are not const.
    for (std::string &word : storage)
        argv.push_back(word.data());

    CTennisApp app;
    EXPECT_LE((int)argv.size(), app.ParseCommandLine((int)argv.size(), argv.data()));
    EXPECT_EQ(c.frontendOn, app.IsFrontendOn());
    EXPECT_EQ(c.buildTexDicts, app.IsBuildTexDictsSet());
    EXPECT_EQ(c.splash, app.IsSplashSet());
    EXPECT_STREQ(c.scriptsDirectory, app.GetScriptsDirectory());
    // The log name lives in a global, not in app, so a name left over from the log row would fail
    // the rows that expect an empty one.
    EXPECT_STREQ(c.logFile, gc_TraceSettings.m_LogFileName);
    size_t at = 0;
    const std::string output = Output();
    // Each search starts after the previous match, so order counts: "-SCRIPTS A option set" has to
    // come before "-SCRIPTS B option set". Other messages in between do not fail the row.
    for (const std::string &line : c.lines) {
        const size_t found = output.find(line, at);
        ASSERT_NE(std::string::npos, found) << "\"" << line << "\" missing or out of order in:\n" << output;
        at = found + line.size();
    }
    // Index 0 of storage is the program's name, hence i + 1. An empty list compares nothing.
    for (size_t i = 0; i < c.words_after.size(); i++)
        EXPECT_EQ(c.words_after[i], storage[i + 1]);
}

// The row's name becomes the test's suffix, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AppCommandLine,
    ::testing::Values(
        CommandLineCase{"none", {}, true, false, false, "SCRIPTS", "", {}, {}},
        CommandLineCase{"mixed_case", {"-NoFrontEnd", "-BUILDtd", "-Splash"}, false, true, true, "SCRIPTS", "",
                        {"-NOFRONTEND flag set\n", "-BUILDTD flag set\n"}, {}},
        CommandLineCase{"later_overrides",
                        {"-nofrontend", "-frontend", "-splash", "-nosplash", "-scripts", "A", "-scripts", "B"},
                        true, false, false, "B", "",
                        {"-NOFRONTEND flag set\n", "-FRONTEND flag set\n", "-SCRIPTS A option set\n",
                         "-SCRIPTS B option set\n"},
                        {}},
        CommandLineCase{"usefrontend", {"-nofrontend", "-usefrontend"}, true, false, false, "SCRIPTS", "",
                        {"-USEFRONTEND flag set\n"}, {}},
        CommandLineCase{"scripts_missing", {"-scripts"}, true, false, false, "SCRIPTS", "",
                        {"Command-line argument -SCRIPTS requires directory name\n"}, {}},
        CommandLineCase{"framelock_skips_its_rate", {"-framelock", "-nofrontend", "-nofrontend"}, false, false,
                        false, "SCRIPTS", "", {"-framelock option is deprecated on PC\n", "-NOFRONTEND flag set\n"},
                        {}},
        CommandLineCase{"framelock_missing", {"-framelock"}, true, false, false, "SCRIPTS", "",
                        {"Command-line argument -FRAMELOCK requires fps\n"}, {}},
        CommandLineCase{"log", {"-log", "game.log"}, true, false, false, "SCRIPTS", "game.log",
                        {"Logging to file 'game.log'\n"}, {}},
        CommandLineCase{"log_missing", {"-LOG"}, true, false, false, "SCRIPTS", "",
                        {"Command-line argument -LOG requires logfile\n"}, {}},
        CommandLineCase{"unknown_upper_cased", {"traceverbositylevel=3", "-Windowed"}, true, false, false,
                        "SCRIPTS", "", {"Argument TRACEVERBOSITYLEVEL=3 unknown\n", "Argument -WINDOWED unknown\n"},
                        {"TRACEVERBOSITYLEVEL=3", "-WINDOWED"}},
        // The scripts directory holds 99 characters; a longer one is refused and the default kept.
        CommandLineCase{"scripts_longest", {"-scripts", kLong99}, true, false, false, kLong99.c_str(), "", {}, {}},
        CommandLineCase{"scripts_too_long", {"-scripts", kLong100, "-nofrontend"}, false, false, false, "SCRIPTS", "",
                        {"-SCRIPTS directory of 100 characters refused (at most 99)\n", "-NOFRONTEND flag set\n"},
                        {}},
        CommandLineCase{"log_too_long", {"-log", kLongLog}, true, false, false, "SCRIPTS", "", {"refused"}, {}}),
    [](const ::testing::TestParamInfo<CommandLineCase> &info) { return std::string(info.param.name); });

} // namespace
