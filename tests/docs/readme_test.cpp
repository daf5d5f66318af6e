// The players' README checked against the program: every key and button it
// lists is the default binding of that action, named as the Controls page
// names it, every option it lists is taken by the program's parsers, every
// picture it shows exists, every file it says the game writes is the one the
// game writes, and the terminal gets none of the log. It holds no build notes.
#include "Bindings.h"
#include "DisplayOptions.h"
#include "GameProcess.h"
#include "GameSaves.h"
#include "FakeGameSavesHost.h"
#include "KeyNames.h"
#include "MenuInput.h"
#include "MenuScriptHandler.h"
#include "PakFixture.h"
#include "TempFolder.h"
#include "TennisApp.h"
#include "TennisAppHosts.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

const std::string &Readme()
{
    static const std::string text = ReadText(std::string(OSTELIN_SOURCE_DIR) + "/README.md");
    return text;
}

// The lines of the section whose heading is "## <title>", up to the next "## ".
std::vector<std::string> Section(const std::string &title)
{
    std::vector<std::string> lines;
    std::istringstream in(Readme());
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inside = line == "## " + title;
            continue;
        }
        if (inside)
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Cells(const std::string &row)
{
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); i++) {
        if (row[i] == '|') {
            const size_t first = cell.find_first_not_of(' ');
            const size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// The name the Controls page shows for a control of a player's set: the
// menus' bindings host gives it (the pause key, which the page does not list,
// by the key's name, "None" when it has none).
std::string ShownBindingName(int table, int control)
{
    IMenuBindings *bindings = gc_MenuScriptHandler.GetBindings();
    if (bindings == nullptr)
        return "<no bindings host>";
    const int set = GcurrentBindingSet;
    GcurrentBindingSet = table + 1;
    const char *name = bindings->GetBindingName(control);
    GcurrentBindingSet = set;
    return name != nullptr ? name : "<no name>";
}

// True when text holds word followed by a digit ("Part 9").
bool HasNumbered(const std::string &text, const std::string &word)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t next = at + word.size();
        if (next < text.size() && std::isdigit((unsigned char)text[next]))
            return true;
    }
    return false;
}

std::string Lower(std::string text)
{
    for (char &c : text)
        c = (char)std::tolower((unsigned char)c);
    return text;
}

TEST(Readme, HoldsNoBuildNotes)
{
    ASSERT_FALSE(Readme().empty()) << "README.md not found";
    EXPECT_FALSE(HasNumbered(Readme(), "Part ")) << "README.md names a Part";
    for (const char *word : {"issue", "piece-0", "## status", "benchmark", "bench_", "not yet"})
        EXPECT_EQ(std::string::npos, Lower(Readme()).find(word)) << "README.md holds \"" << word << "\"";
    EXPECT_NE(std::string::npos, Readme().find("docs/DEVELOPING.md"));
    EXPECT_TRUE(std::filesystem::exists(std::string(OSTELIN_SOURCE_DIR) + "/docs/DEVELOPING.md"));
}

// The key table names every control as the Controls page does.
TEST(Readme, KeysAndButtonsAreTheDefaultBindingsInTheGamesNames)
{
    const std::map<std::string, int> actions = {
        {"Move left", CONTROL_LEFT},   {"Move right", CONTROL_RIGHT},  {"Move up", CONTROL_UP},
        {"Move down", CONTROL_DOWN},   {"Normal shot", CONTROL_ACTION1}, {"Lob", CONTROL_ACTION2},
        {"Slice (a drop shot near the net)", CONTROL_ACTION3},         {"Topspin", CONTROL_ACTION4},
        {"Change camera (singles only)", CONTROL_CAMERA}, {"Pause", CONTROL_PAUSE},
    };
    Glanguage = LANGUAGE_ENGLISH;
    SetDefaultBindingTables();
    struct AppHosts {
        AppHosts() { InstallTennisAppHosts(); }
        ~AppHosts() { RemoveTennisAppHosts(); }
    } hosts;
    std::vector<bool> listed(CONTROL_COUNT, false);
    bool header = false;
    for (const std::string &line : Section("Playing")) {
        if (line.rfind("| Action |", 0) == 0) {
            header = true;
            EXPECT_EQ((std::vector<std::string>{"Action", "Player 1", "Player 2", "Player 3 (first pad)",
                                                "Player 4 (second pad)"}),
                      Cells(line));
            continue;
        }
        if (!header || line.rfind("|---", 0) == 0 || line.rfind("| ", 0) != 0)
            continue;
        const std::vector<std::string> cells = Cells(line);
        ASSERT_EQ(5u, cells.size()) << line;
        // Every pad reads the keyboard's Space as its first action button, which
        // starts the next point; no binding changes it.
        if (cells[0] == "Start the next point") {
            EXPECT_EQ((std::vector<std::string>{cells[0], "Space", "Space", "Space", "Space"}), cells);
            continue;
        }
        const auto action = actions.find(cells[0]);
        ASSERT_NE(actions.end(), action) << "no control for the README's action \"" << cells[0] << "\"";
        listed[action->second] = true;
        for (int table = 0; table < BINDING_TABLES; table++)
            EXPECT_EQ(ShownBindingName(table, action->second), cells[table + 1]) << cells[0] << ", column " << table + 1;
    }
    EXPECT_TRUE(header) << "no key table in \"## Playing\"";
    for (int control = 0; control < CONTROL_COUNT; control++)
        EXPECT_TRUE(listed[control]) << "control " << control << " missing from the key table";
}

// Each option a player may give, with a check that the program takes it.
using OptionCheck = std::function<bool()>;

bool DisplayTakes(std::vector<const char *> words, const std::function<bool(const CDisplayChoice &)> &check)
{
    words.insert(words.begin(), "OSTELIN.EXE");
    return check(ParseDisplayCommandLine((int)words.size(), words.data()));
}

TEST(Readme, EveryOptionIsTakenByTheProgram)
{
    const std::map<std::string, OptionCheck> checks = {
        {"-windowed", [] { return DisplayTakes({"-windowed"}, [](const CDisplayChoice &c) { return c.m_Windowed; }); }},
        {"-videomode",
         [] { return DisplayTakes({"-videomode", "3"}, [](const CDisplayChoice &c) { return c.m_HasVideoMode && c.m_VideoMode == 3; }); }},
        {"-subsystem",
         [] { return DisplayTakes({"-subsystem", "1"}, [](const CDisplayChoice &c) { return c.m_HasSubSystem && c.m_SubSystem == 1; }); }},
        {"traceverbositylevel",
         [] {
             const int before = gc_TraceSettings.m_Verbosity;
             char words[] = "OSTELIN.EXE traceverbositylevel=4";
             ApplyTraceVerbosityOption(words);
             const bool changed = gc_TraceSettings.m_Verbosity != before && gc_TraceSettings.m_Verbosity == 16;
             gc_TraceSettings.m_Verbosity = before;
             return changed;
         }},
        {"-log",
         [] {
             char program[] = "OSTELIN.EXE", option[] = "-log", file[] = "second.log";
             char *words[] = {program, option, file};
             CTennisApp app;
             app.ParseCommandLine(3, words);
             const bool taken = std::strcmp(gc_TraceSettings.m_LogFileName, "second.log") == 0;
             SetTraceLogFile("");
             return taken;
         }},
    };
    // "- `option ...`: what it does" lines of the start-up section.
    int found = 0;
    for (const std::string &line : Section("Getting started")) {
        if (line.rfind("- `", 0) != 0)
            continue;
        const std::string option = line.substr(3, line.find_first_of(" =`", 3) - 3);
        found++;
        const auto check = checks.find(option);
        ASSERT_NE(checks.end(), check) << "the README lists " << option << ", which this test cannot check";
        EXPECT_TRUE(check->second()) << option << " is not taken by the program";
    }
    EXPECT_EQ((int)checks.size(), found);
    // display.cfg's settings as the README names them.
    for (const char *line : {"windowed=1", "videomode=2", "subsystem=1"}) {
        EXPECT_NE(std::string::npos, Readme().find(std::string("`") + std::string(line).substr(0, std::strlen(line) - 1)));
        EXPECT_TRUE(ParseDisplayConfigText(line, std::strlen(line)).Any()) << line;
    }
}

TEST(Readme, PicturesExist)
{
    int count = 0;
    const std::string &text = Readme();
    for (size_t at = text.find("docs/"); at != std::string::npos; at = text.find("docs/", at + 1)) {
        size_t end = at + 5;
        while (end < text.size() && (std::isalnum((unsigned char)text[end]) || std::strchr("_.-", text[end]) != nullptr))
            end++;
        const std::string name = text.substr(at, end - at);
        if (name.size() < 4 || name.substr(name.size() - 4) != ".png")
            continue;
        count++;
        EXPECT_TRUE(std::filesystem::exists(std::string(OSTELIN_SOURCE_DIR) + "/" + name)) << name;
    }
    EXPECT_GT(count, 0);
}

// The folder the README names is the one ./run.sh starts the game in.
TEST(Readme, GameFolderIsTheOneRunShUses)
{
    EXPECT_NE(std::string::npos, Readme().find("`build/release/game`"));
    EXPECT_NE(std::string::npos, ReadText(std::string(OSTELIN_SOURCE_DIR) + "/run.sh").find("folder=build/release/game\n"));
}

class ReadmeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Old = std::filesystem::current_path().string();
        ASSERT_EQ(0, chdir(m_Folder.Path().c_str()));
        SetGameSavesHost(&m_Host);
    }
    void TearDown() override
    {
        SetGameSavesHost(nullptr);
        ASSERT_EQ(0, chdir(m_Old.c_str()));
    }
    TempFolder m_Folder;
    std::string m_Old;
    FakeGameSavesHost m_Host;
};

TEST_F(ReadmeFiles, SettingsAndSavesGoWhereItSays)
{
    CGameSaves saves;
    ASSERT_EQ(1, saves.SaveGameSettings(0));
    EXPECT_TRUE(std::filesystem::exists("settings.cfg"));
    EXPECT_NE(std::string::npos, Readme().find("`settings.cfg`"));
    std::filesystem::create_directory("Saves");
    for (int slot : {1, 8}) {
        ASSERT_EQ(1, saves.SaveGameSave(0, slot));
        const std::string name = "Saves/valdrix" + std::to_string(slot) + ".sav";
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
        EXPECT_NE(std::string::npos, Readme().find("`" + name + "`")) << name;
    }
}

// Started as ./run.sh starts it, the program writes its keys, log and saves
// folder where the README says, and the terminal gets none of the log: the
// log holds the start-up report and the shutdown's "f-freeing" lines, the
// program's standard error not one line of it. The README says how to see
// the debugger output there.
TEST(ReadmeProgram, WritesWhereItSaysAndKeepsTheTerminalQuiet)
{
    TempFolder folder;
    BuildPak(folder, "DATAPC.PAK", FirstMenus());
    const pid_t child = game_process::Start(OSTELIN_PROGRAM, folder, {}, false);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(game_process::WaitForLogLine(folder, "Vellum is now initialised.\n"));
    kill(child, SIGTERM);
    EXPECT_EQ(0, game_process::WaitForExit(child));

    std::string logName;
    game_process::ReadLog(folder, &logName);
    char computer[64] = "";
    gethostname(computer, sizeof(computer) - 1);
    EXPECT_EQ("valdrix_pc_" + std::string(computer).substr(0, 15) + ".log", logName);
    EXPECT_NE(std::string::npos, Readme().find("`valdrix_pc_<computer>.log`"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Bindings.DAT"));
    EXPECT_NE(std::string::npos, Readme().find("`Bindings.DAT`"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Saves"));
    EXPECT_NE(std::string::npos, Readme().find("`Saves` folder"));

    const std::string log = game_process::ReadLog(folder);
    for (const char *line : {"Valdrix (PC) - opened log file.\n", "Enumerating installed video adapters:\n",
                             "Memory status dump complete.\n", "f-freeing #0: "})
        EXPECT_NE(std::string::npos, log.find(line)) << "the log lacks " << line;
    std::set<std::string> logLines;
    std::istringstream logText(log);
    for (std::string line; std::getline(logText, line);)
        logLines.insert(line);
    std::istringstream terminal(ReadText(folder.Path() + "/stderr.txt"));
    int shown = 0;
    for (std::string line; std::getline(terminal, line);) {
        if (line.empty() || logLines.count(line) == 0)
            continue;
        if (shown++ < 5)
            ADD_FAILURE() << "the terminal shows the log's line \"" << line << "\"";
    }
    EXPECT_EQ(0, shown) << "lines of the log on the terminal";
    // Nor does the drawing driver tell it what the game asked of it.
    EXPECT_EQ(std::string::npos, ReadText(folder.Path() + "/stderr.txt").find("overridden by environment"));
    EXPECT_NE(std::string::npos, Readme().find(std::string("`") + TRACE_DEBUG_OUTPUT_VARIABLE + "=1 ./run.sh"));
}

// A start that fails, as the README's terminal paragraph says: one line that
// the README quotes, beginning "Ostelin:", and the exit status it gives.
TEST(ReadmeProgram, AFailedStartSaysWhyInTheLineItQuotes)
{
    TempFolder folder; // no DATAPC.PAK
    const pid_t child = game_process::Start(OSTELIN_PROGRAM, folder, {}, false);
    ASSERT_GT(child, 0);
    const int status = game_process::WaitForExit(child);
    EXPECT_NE(std::string::npos, Readme().find("the game ends at once with exit status " + std::to_string(status)))
        << status;
    std::string terminal = ReadText(folder.Path() + "/stderr.txt");
    terminal = terminal.substr(0, terminal.find("\n====="));
    ASSERT_EQ(1, std::count(terminal.begin(), terminal.end(), '\n')) << terminal;
    ASSERT_EQ(0u, terminal.rfind("Ostelin: ", 0)) << terminal;
    // The README breaks and indents its lines where it likes.
    std::string quoted;
    for (char c : Readme())
        if (!isspace((unsigned char)c) || (!quoted.empty() && quoted.back() != ' '))
            quoted += isspace((unsigned char)c) ? ' ' : c;
    EXPECT_NE(std::string::npos, quoted.find("(\"" + terminal.substr(0, terminal.size() - 1) + "\")")) << terminal;
}

// "-log FILE" holds the log's lines from the engine's start, as the README
// quotes that line, to the engine's close: one unbroken run of the log, with
// the start-up report before it and the shutdown after it left out.
TEST(ReadmeProgram, TheLogOptionsFileHoldsTheLinesItSays)
{
    // The option's line with the lines that carry it on.
    std::string option;
    bool inside = false;
    for (const std::string &line : Section("Getting started")) {
        if (line.rfind("- ", 0) == 0)
            inside = line.rfind("- `-log FILE`", 0) == 0;
        else if (line.rfind("  ", 0) != 0)
            inside = false;
        if (inside)
            option += (option.empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
    }
    const size_t open = option.find("(\"");
    const size_t close = option.find("\")", open);
    ASSERT_NE(close, std::string::npos) << "the README's -log line quotes no first line: " << option;
    const std::string first = option.substr(open + 2, close - open - 2);

    TempFolder folder;
    BuildPak(folder, "DATAPC.PAK", FirstMenus());
    const pid_t child = game_process::Start(OSTELIN_PROGRAM, folder, {"-log", "second.log"});
    ASSERT_GT(child, 0);
    EXPECT_TRUE(game_process::WaitForLogLine(folder, "Vellum is now initialised.\n"));
    kill(child, SIGTERM);
    EXPECT_EQ(0, game_process::WaitForExit(child));

    const std::string log = game_process::ReadLog(folder);
    const std::string second = ReadText(folder.Path() + "/second.log");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.rfind(first + "\n", 0), 0u) << "the file starts with: " << second.substr(0, second.find('\n'));
    const size_t at = log.find(second);
    ASSERT_NE(at, std::string::npos) << "the file is not one run of the log's lines";
    EXPECT_TRUE(at > 0 && log[at - 1] == '\n');
    EXPECT_NE(log.substr(0, at).find("Mode #"), std::string::npos) << "the display modes come before the engine's start";
    EXPECT_GT(log.size(), at + second.size()) << "the log goes on after the engine's close";
}

} // namespace

// The README says the log, without any trace option, names every game file
// the game could not find or read: no line of the game that says so is
// written at a level a default start leaves out. The archive's own look-ups
// stay hidden: the game probes it for files under several names, and the
// caller names the file it could not do without.
TEST(Readme, TheDefaultLogNamesEveryGameFileTheGameCannotRead)
{
    ASSERT_NE(std::string::npos, Readme().find("names every game file the game could not\n  find or read"));
    const std::regex failure("[Ff]ail(ed|s)? [Tt]o ([Ff]ind|[Ll]oad|[Oo]pen|[Rr]ead)|FAILED TO (FIND|LOAD|OPEN|READ)|"
                             "([Cc]annot|[Cc]an't|[Cc]ouldn't|[Cc]ould not|[Uu]nable to) (find|open|read|load)|"
                             "INF ERROR|NOT FOUND");
    const std::regex literal("\"((?:[^\"\\\\]|\\\\.)*)\"");
    const std::set<std::string> probes = {"tennis/services/PakFile.cpp"};
    std::vector<std::string> hidden;
    const std::filesystem::path root = std::filesystem::path(OSTELIN_SOURCE_DIR) / "tennis";
    int files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".cpp")
            continue;
        files++;
        const std::string name = std::filesystem::relative(entry.path(), OSTELIN_SOURCE_DIR).string();
        if (probes.count(name) != 0)
            continue;
        const std::string text = ReadText(entry.path().string());
        // Each "Trace(<level>, ..." with a level of 0 or more, and the text of its string literals.
        for (size_t at = text.find("Trace("); at != std::string::npos; at = text.find("Trace(", at + 1)) {
            if (at > 0 && (std::isalnum((unsigned char)text[at - 1]) || text[at - 1] == '_'))
                continue;
            size_t digits = at + 6;
            while (digits < text.size() && std::isspace((unsigned char)text[digits]))
                digits++;
            size_t end = digits;
            while (end < text.size() && std::isdigit((unsigned char)text[end]))
                end++;
            if (end == digits || text[end] != ',')
                continue;
            const std::string statement = text.substr(end, text.find(';', end) - end);
            std::string words;
            for (auto word = std::sregex_iterator(statement.begin(), statement.end(), literal);
                 word != std::sregex_iterator(); ++word)
                words += (*word)[1].str();
            if (std::regex_search(words, failure))
                hidden.push_back(name + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + (long)at, '\n')) +
                                 " (level " + text.substr(digits, end - digits) + "): " + words);
        }
    }
    EXPECT_GT(files, 100) << "the game's sources were not found in " << root;
    std::string list;
    for (const std::string &line : hidden)
        list += line + "\n";
    EXPECT_TRUE(hidden.empty()) << "written only with a trace option:\n" << list;
}
