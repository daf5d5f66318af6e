// The program itself, started in a fresh folder with no display (SDL's
// offscreen driver) and no sound output: it starts, runs until SIGTERM (which
// becomes the window's close message) and shuts down with exit code 0 and no
// leak of its own; without a usable archive it says so on the terminal and
// ends by itself with 1; a crash from its first instant on ends with 255.
#include "GameProcess.h"
#include "PakFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

pid_t StartGame(const TempFolder &folder) { return game_process::Start(OSTELIN_PROGRAM, folder); }
using game_process::OwnLeaks;
using game_process::ReadLog;
using game_process::WaitForExit;

// In a forked child: runs the game windowed in `folder` on the X display
// `display`, with no Wayland session (whose library would otherwise say it
// has no runtime folder), no sound device, and its standard error kept in
// the folder's stderr.txt. Ends the child with 97 or 96 when it cannot.
[[noreturn]] void ExecWindowedOnDisplay(const TempFolder &folder, const std::string &display)
{
    if (chdir(folder.Path().c_str()) != 0)
        _exit(97);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    FILE *err = freopen("stderr.txt", "w", stderr);
    (void)err;
    char *argv[] = {const_cast<char *>("Ostelin"), const_cast<char *>("-windowed"), nullptr};
    execv(OSTELIN_PROGRAM, argv);
    _exit(96);
}

} // namespace

TEST(Ostelin, StartsAndShutsDownOnTerminate)
{
    TempFolder folder;
    BuildPak(folder, "DATAPC.PAK", FirstMenus());
    const pid_t child = StartGame(folder);
    ASSERT_GT(child, 0);

    EXPECT_TRUE(game_process::WaitForLogLine(folder, "Vellum is now initialised.\n")) << ReadLog(folder);
    kill(child, SIGTERM);
    EXPECT_EQ(0, WaitForExit(child));
    EXPECT_EQ("", OwnLeaks(folder));

    std::string logName;
    const std::string log = ReadLog(folder, &logName);
    // The last line names the log written.
    EXPECT_TRUE(log.ends_with("\n" + logName + " - 0 issue(s), 0 dilemma(s)\n")) << log;
    size_t at = 0;
    for (const char *line : {"Opened PAK file.\n", "CTennisApp::Initialize() - going to create some camera rasters - w 640 h 448\n",
                             "Vellum is now initialised.\n", "PC load configuration file...\n",
                             "Getting Rw memory functions...\n", "Deleting App...\n", "SOUND_Shutdown...\n",
                             "DestroyWindow...\n", "Shutting down COM...\n", "Closing log file...\n"}) {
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

// Started and closed at once, the program gives back everything it made of the
// engine: the raster counters' checks at the engine's close (camera rasters
// among them) and every other engine assertion stay silent. The log keeps
// level 0, where the engine's reports go.
TEST(Ostelin, StartAndQuitLeaveNoEngineAssertion)
{
    TempFolder folder;
    BuildPak(folder, "DATAPC.PAK", FirstMenus());
    const pid_t child = game_process::Start(OSTELIN_PROGRAM, folder, {"traceverbositylevel=1"});
    ASSERT_GT(child, 0);
    EXPECT_TRUE(game_process::WaitForLogLine(folder, "Vellum is now initialised.\n")) << ReadLog(folder);
    kill(child, SIGTERM);
    EXPECT_EQ(0, WaitForExit(child));
    EXPECT_EQ("", OwnLeaks(folder));
    const std::string log = ReadLog(folder);
    ASSERT_NE(std::string::npos, log.find("Vellum Engine Closed!!!!1\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("ASSERT: ")) << log;
}

// A start whose archive is missing, empty or cut short, or opens but lacks
// the menus the game starts with, has nothing to show: it ends by itself with
// one line on the terminal and a failing exit status, instead of running on
// behind a black window. (WaitForExit's patience only catches a program that
// does not end.)
TEST(Ostelin, WithoutUsableDataEndsWithOneLine)
{
    const std::string unopened =
        "Ostelin: the game's data DATAPC.PAK cannot be opened in this folder; nothing can be shown.\n";
    const std::string noMenus =
        "Ostelin: the game's data DATAPC.PAK lacks the menus the game starts with; nothing can be shown.\n";
    const std::string refusedOpen = "Couldn't open DATAPC.PAK file!! argh!!\nBailing out...\n";
    const std::string refusedMenus =
        "CTennisApp::Initialize() - the first menu scripts, a script they load or their page TitleScreen are "
        "missing; bailing out...\n";
    struct Case {
        const char *name;
        void (*make)(const TempFolder &folder);
        const std::string &line;   // on the terminal
        const std::string &reason; // in the log
        const char *named;          // in the log too: what it could not read
    };
    const Case cases[] = {
        {"missing", [](const TempFolder &) {}, unopened, refusedOpen, "Couldn't open DATAPC.PAK file!! argh!!\n"},
        {"empty", [](const TempFolder &folder) { WriteBytes(folder / "DATAPC.PAK", {}); }, unopened, refusedOpen,
         "CPakFile::OpenArchive: DATAPC.PAK: no PAK header\n"},
        {"cut in half",
         [](const TempFolder &folder) {
             const std::string path = BuildPak(folder, "DATAPC.PAK", {{"FRONTEND/TITLE.BMP", std::string(4096, 'x')}});
             std::vector<unsigned char> bytes = ReadBytes(path);
             bytes.resize(bytes.size() / 2);
             WriteBytes(path, bytes);
         },
         unopened, refusedOpen, "CPakFile::OpenArchive: DATAPC.PAK: file 0 lies outside the archive\n"},
        // A header alone: no directory and no file.
        {"well formed, nothing in it",
         [](const TempFolder &folder) {
             std::vector<unsigned char> bytes(28, 0);
             for (int i = 0; i < 4; i++)
                 bytes[(size_t)i] = (unsigned char)"PK02"[i];
             WriteBytes(folder / "DATAPC.PAK", bytes);
         },
         noMenus, refusedMenus, "Failed to open text script title. Error = -1\n"},
        {"none of the game's files",
         [](const TempFolder &folder) { BuildPak(folder, "DATAPC.PAK", {{"README.TXT", "a test archive"}}); }, noMenus,
         refusedMenus, "Failed to open component file Objects. Error = -1\n"},
        {"one first script missing",
         [](const TempFolder &folder) {
             PakContents files = FirstMenus();
             std::erase_if(files, [](const auto &file) { return file.first == "SCRIPTS\\globals.scr"; });
             BuildPak(folder, "DATAPC.PAK", files);
         },
         noMenus, refusedMenus, "Failed to open text script globals. Error = -1\n"},
        // Read by a first script in turn: the pages after the title would have nothing to go to.
        {"a script a first one loads missing",
         [](const TempFolder &folder) {
             PakContents files = FirstMenus();
             for (auto &file : files)
                 if (file.first == "SCRIPTS\\languagepc.scr")
                     file.second = "LOADDEFINES english\nLOADOBJECTS mainmenu\nMENU LanguageSelectionMenu\nEND\n";
             files.push_back({"SCRIPTS\\english.scr", "SDEFINE HELLO \"Hello\"\n"});
             BuildPak(folder, "DATAPC.PAK", files);
         },
         noMenus, refusedMenus, "Failed to open component file MAINMENU. Error = -1\n"},
        {"no title page",
         [](const TempFolder &folder) {
             PakContents files = FirstMenus();
             for (auto &file : files)
                 if (file.first == "SCRIPTS\\title.scr")
                     file.second = "MENU Elsewhere\nEND\n";
             BuildPak(folder, "DATAPC.PAK", files);
         },
         noMenus, refusedMenus, "CTennisApp::Initialize() - the menu scripts hold no page TitleScreen\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder);
        // Started as a player starts it: no debugger output on the terminal.
        const pid_t child = game_process::Start(OSTELIN_PROGRAM, folder, {}, false);
        ASSERT_GT(child, 0);
        EXPECT_EQ(1, WaitForExit(child)) << "-1: it did not end by itself";
        EXPECT_EQ("", OwnLeaks(folder));
        const std::string log = ReadLog(folder);
        const size_t refused = log.find(c.reason);
        EXPECT_NE(std::string::npos, refused) << log;
        EXPECT_NE(std::string::npos, log.find(c.named)) << log;
        EXPECT_NE(std::string::npos, log.find("RwInitialise crashed and burned. D'oh.\n", refused)) << log;
        EXPECT_EQ(std::string::npos, log.find("Vellum is now initialised.\n")) << log;
        if (&c.reason == &refusedOpen)
            EXPECT_EQ(std::string::npos, log.find("CTennisApp::Initialize()")) << log;
        EXPECT_EQ(std::string::npos, log.find("ASSERT: ")) << log;
        // The terminal holds that one line (before any leak checker's report).
        std::ifstream in(folder / "stderr.txt", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::string terminal = all.str();
        terminal = terminal.substr(0, terminal.find("\n====="));
        EXPECT_EQ(c.line, terminal);
    }
}

// Without a trace option the log still names what the game refuses of a
// player's files and the game files it cannot read, and every damaged line it
// passes over or closes: a stored setting out of its values, a key binding no
// input has (the player's other keys kept), a display.cfg it cannot read, a
// script, a world, a model and a texture dictionary the title page asks for
// that the archive lacks, an object and a local effect whose END was lost.
TEST(Ostelin, ADefaultStartLogsWhatItRefusesAndCannotRead)
{
    TempFolder folder;
    PakContents files = FirstMenus();
    for (auto &file : files)
        if (file.first == "SCRIPTS\\title.scr")
            file.second = "MENU TitleScreen\n"
                          " ONMENUENTER\n  LOADWORLD \"NOSUCH.BSP\"\n  BEGINLOCALEFFECT\n END\n"
                          " OBJECT TEXT A\n  LOADTEXDICTIONARY 2\n  ONSELECT\n   LOADSCRIPT nosuch\n  END\n"
                          " OBJECT IMAGE3D M\n  IMAGE NOMODEL\n END\n"
                          " ONPROCESS\n  LOADSCRIPT nosuch\n END\n"
                          "END\n";
    BuildPak(folder, "DATAPC.PAK", files);
    // The settings record (1,574 bytes of version 12) with every value 0: an
    // audio mode the game does not keep; pad 1's control set is 255.
    std::vector<unsigned char> settings(1574, 0);
    settings[0] = 12;
    settings[21] = 255;
    WriteBytes(folder / "settings.cfg", settings);
    // Player 1's bindings as the game writes them on a first start, with the
    // Top spin key (control 7) on Q and the Left key's code damaged.
    {
        const pid_t first = StartGame(folder);
        ASSERT_GT(first, 0);
        ASSERT_TRUE(game_process::WaitForLogLine(folder, "Vellum is now initialised.\n")) << ReadLog(folder);
        kill(first, SIGTERM);
        ASSERT_EQ(0, WaitForExit(first));
    }
    std::vector<unsigned char> bindings = ReadBytes(folder / "Bindings.DAT");
    ASSERT_EQ(912u, bindings.size());
    PutLE32(bindings, 7 * 8 + 4, 16); // Q
    PutLE32(bindings, 4, -1);
    WriteBytes(folder / "Bindings.DAT", bindings);
    std::filesystem::create_directory(folder / "display.cfg");
    for (const auto &entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().extension() == ".log")
            std::filesystem::remove(entry.path());

    const pid_t child = StartGame(folder);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(game_process::WaitForLogLine(folder, "Failed to open text script NOSUCH. Error = -1\n"))
        << ReadLog(folder);
    kill(child, SIGTERM);
    EXPECT_EQ(0, WaitForExit(child));
    const std::string log = ReadLog(folder);
    for (const char *line : {
             "CGameSaves: audio mode 0 refused\n",
             "CGameSaves: pad 1 control set 255 refused\n",
             "LoadBindingsFile() - control 0 of set 1 is damaged (kind 0, code -1) - its default put back, the set's "
             "other controls kept.\n",
             "control #0: bound button: Key Left\n",
             "control #7: bound button: Key Q\n",
             " cannot be read (Is a directory) - its settings are not used.\n",
             "LOADWORLD: \"NOSUCH.BSP\" holds no readable world\n",
             "LOADTEXDICTIONARY 2: \"frontend/title.txd\" holds no readable texture dictionary\n",
             "Failed to load DFF file FRONTEND\\MODELS\\NOMODEL.DFF\n",
             "IMAGE3D M: no model \"NOMODEL.DFF\"\n",
             "A: END lost before OBJECT, the object closed there\n",
             "TITLESCREEN: ENDLOCALEFFECT lost before the end of its ONMENUENTER list, its local effect closed there\n",
             "Failed to open text script NOSUCH. Error = -1\n",
         })
        EXPECT_NE(std::string::npos, log.find(line)) << line << " missing in:\n" << log;
    EXPECT_EQ(std::string::npos, log.find("traceverbositylevel=")) << "started with a trace option";
    std::filesystem::remove_all(folder / "display.cfg");
}

// With no display to open a window on, and no headless driver asked for, the
// program says so in one line and stops with exit code 1 instead of running
// unseen.
TEST(Ostelin, WithoutADisplayStopsWithAMessage)
{
    TempFolder folder;
    BuildPak(folder, "DATAPC.PAK", FirstMenus());
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("SDL_VIDEODRIVER");
        ExecWindowedOnDisplay(folder, ":999");
    }
    ASSERT_GT(child, 0);
    EXPECT_EQ(1, WaitForExit(child));
    std::ifstream in(folder.Path() + "/stderr.txt");
    std::stringstream err;
    err << in.rdbuf();
    EXPECT_NE(err.str().find("Ostelin: cannot open a window"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("DISPLAY=:999"), std::string::npos) << err.str();
    const std::string said = err.str().substr(0, err.str().find("\n====="));
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << "one line:\n" << said;
    EXPECT_EQ(ReadLog(folder), "") << "the game started without a display";
}

// A fault at the first instant of a start, while the program still waits for
// its display to answer, is caught like any later one: the terminal's one
// line and the crash's status 255. The display is a socket of the test's that
// takes the connection and never answers, so the program is known to wait in
// its first step when the signal comes.
TEST(Ostelin, ACrashWhileTheDisplayOpensIsCaught)
{
    TempFolder folder;
    BuildPak(folder, "DATAPC.PAK", FirstMenus());
    // An X display of the test's own in the abstract socket namespace (the X
    // library tries it first), at the first number no other holds.
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    int display = 0;
    for (int number = 600; number < 700 && display == 0; number++) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const socklen_t size = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(listener, reinterpret_cast<sockaddr *>(&address), size) == 0)
            display = number;
    }
    ASSERT_NE(0, display);
    ASSERT_EQ(0, listen(listener, 1));
    const pid_t child = fork();
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("LSAN_OPTIONS", "exitcode=0", 1);
        unsetenv("OSTELIN_DEBUG_OUTPUT");
        ExecWindowedOnDisplay(folder, ":" + std::to_string(display));
    }
    ASSERT_GT(child, 0);
    pollfd waiting = {listener, POLLIN, 0};
    const bool connected = poll(&waiting, 1, 90 * 1000) == 1;
    const int connection = connected ? accept(listener, nullptr, nullptr) : -1;
    // The connection's first bytes: the program has sent its greeting and now waits for the answer.
    char greeting[12];
    const bool greeted = connection >= 0 && read(connection, greeting, sizeof greeting) > 0;
    kill(child, SIGSEGV);
    const int status = WaitForExit(child);
    if (connection >= 0)
        close(connection);
    close(listener);
    ASSERT_TRUE(greeted) << "the program never reached the display";
    EXPECT_EQ(255, status);
    std::ifstream in(folder / "stderr.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string terminal = all.str().substr(0, all.str().find("\n====="));
    EXPECT_EQ("Ostelin: the game crashed (signal 11); no log could be written.\n", terminal);
}
