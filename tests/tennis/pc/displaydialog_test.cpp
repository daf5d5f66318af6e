// Display selection on the tests' fake device: the resolution list the dialog
// would have shown for a table of mode lists, the choice among command line,
// display.cfg and preselection, and the options' readers.
#include "DisplayDialog.h"

#include "FakeDisplayModes.h"
#include "FakeTennisApp.h"
#include "PcPlatform.h"
#include "TempFolder.h"
#include "TraceCapture.h"
#include "engine_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Opens the engine on the plain fake device, and each test then scripts its own display drivers
// and mode lists. The platform reads display.cfg from a temporary folder and reports the chosen
// size to the app, so a test sets the sources, calls the selection and reads the result from the
// platform, the app and the scripted displays.
class DisplayDialogTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_TRUE(ostelin::test::EngineInitForTest(ostelin::test::kPlainMode));
        static int openParams = 0;
        // The engine is opened but not started, since RenderWare takes its sub-system and video
        // mode between those two steps.
        ASSERT_TRUE(RwEngineOpen(&openParams));
        m_Platform.SetDisplayConfigPath(ConfigPath().c_str());
        m_App.SetPlatform(&m_Platform);
    }
    void TearDown() override
    {
        ostelin::test::EngineShutdownForTest();
        TraceCapture::TearDown();
    }

    std::string ConfigPath() const { return m_Folder / "display.cfg"; }
    void WriteConfig(const std::string &text) const
    {
        // Binary, so that line ends reach the reader exactly as the test wrote them.
        std::ofstream(ConfigPath(), std::ios::binary) << text;
    }

    // Copies the texts out of the dialog's shared state, which the next dialogAddModes fills anew.
    static std::vector<std::string> ItemTexts()
    {
        std::vector<std::string> texts;
        for (const CDisplayModeItem &item : GetDisplayDialogState().m_ModeItems)
            texts.push_back(item.m_Text);
        return texts;
    }

    TempFolder m_Folder;
    CPcPlatform m_Platform;
    FakeTennisApp m_App;
};

} // namespace

TEST_F(DisplayDialogTest, ResolutionListOffersOnlyExclusive640x480Modes)
{
    struct Case {
        const char *name;
        ModeList modes;
        std::vector<std::string> items;
        int selected; // GcurSelVM and default_mode
        std::vector<std::string> lines;
    };
    // The selection is an RW mode number, not a place in the list. In "mixed" the entries are
    // modes 2 and 3 at list places 0 and 1, and 2 is selected because it is the first 640 x 480.
    // Mode 4 is 800 x 600: it logs an index but adds no entry and does not take the selection
    // over. Zero is a valid selection, as "one 640x480" shows; only -1 means none.
    const Case cases[] = {
        {"mixed",
         {Mode(1024, 768, 32, 0), Mode(320, 240, 16, kExclusive), Mode(640, 480, 16, kExclusive),
          Mode(640, 480, 32, kExclusive), Mode(800, 600, 16, kExclusive)},
         {"640 x 480 x 16", "640 x 480 x 32"},
         2,
         {"dialogAddModes...\n", "Found 5 video modes.\n",
          "Desktop mode (RW mode 0) info: width 1024 height 768 depth 32 flags 0x0.\n",
          "Mode #0: 1024 x 768 x 32, exclusive: NO\n", "Mode #0 is windowed mode - skipping it.\n",
          "Mode #1: 320 x 240 x 16, exclusive: YES\n", "Mode #1 is too small - skipping it.\n",
          "RW mode 2 has been given dlg index 0.\n", "Setting this mode as default 640x480 mode.\n",
          "RW mode 3 has been given dlg index 1.\n", "RW mode 4 has been given dlg index 0.\n",
          "Setting this mode as default 800x600 mode.\n"}},
        {"one 640x480", {Mode(640, 480, 32, kExclusive)}, {"640 x 480 x 32"}, 0, {"RW mode 0 has been given dlg index 0.\n"}},
        // Only 800 x 600: named the default, yet there is no entry to select.
        {"800x600 only",
         {Mode(800, 600, 32, 0), Mode(800, 600, 32, kExclusive)},
         {},
         -1,
         {"Setting this mode as default 800x600 mode.\n"}},
        // Nothing for the list: no alarm, the windowed mode is taken later.
        {"nothing usable", {Mode(1024, 768, 32, 0), Mode(512, 384, 16, kExclusive)}, {}, -1,
         {"Mode #1 is too small - skipping it.\n"}},
        {"one windowed mode", {Mode(1024, 768, 24, 0)}, {}, -1, {"Mode #0 is windowed mode - skipping it.\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto displays = ScriptDisplays({c.modes});
        Lines().clear();
        // There is no dialog window to fill, so the handle is null; the list and the selection
        // still end up in the dialog state.
        ASSERT_TRUE(dialogAddModes(nullptr));
        EXPECT_EQ(c.items, ItemTexts());
        EXPECT_EQ(c.selected, GetDisplayDialogState().GcurSelVM);
        EXPECT_EQ(c.selected, GetDisplayDialogState().default_mode);
        std::string all = Output();
        size_t at = 0;
        for (const std::string &line : c.lines) {
            // Each search starts behind the last match, so the lines must come in this order while
            // others may stand between them.
            size_t found = all.find(line, at);
            ASSERT_NE(std::string::npos, found) << line << " missing or out of order in:\n" << all;
            at = found + line.size();
        }
        // An empty list is no reason for the alarm, not even in the cases that offer nothing.
        EXPECT_EQ(std::string::npos, all.find("severe lack")) << all;
    }
}

TEST_F(DisplayDialogTest, NoModesAtAllFailsWithAMessage)
{
    // One driver whose mode list is empty; the script further down has no driver at all.
    auto displays = ScriptDisplays({{}});
    EXPECT_EQ(0, m_Platform.SelectDevice());
    EXPECT_TRUE(Contains("Found 0 video modes.\n"));
    EXPECT_TRUE(Contains("Error! No video modes found! Must be a really old graphics card, or something. Bye bye.\n"));
    EXPECT_TRUE(Contains("MessageBox \"Sorry...\": Your video adapter or driver reports that is not capable of "
                         "running the game.\nThe application will now exit.\n"));
    // The failure comes before any mode is set on the device.
    EXPECT_EQ(-1, displays->usedMode);

    // No display driver at all fails too.
    displays = ScriptDisplays({});
    EXPECT_EQ(0, m_Platform.SelectDevice());
}

TEST_F(DisplayDialogTest, FirstSourceWithAUsableChoiceDecides)
{
    // Driver 0 has a full-screen 640 x 480; driver 1 only 800 x 600, so its list is empty.
    const std::vector<ModeList> drivers = {
        {Mode(1024, 768, 32, 0), Mode(640, 480, 32, kExclusive), Mode(1024, 768, 32, kExclusive)},
        {Mode(800, 600, 16, 0), Mode(800, 600, 16, kExclusive)},
    };
    struct Case {
        std::vector<const char *> words;
        const char *config; // null: no file
        int subSystem, mode, width, height;
        bool fullScreen;
        std::vector<std::string> lines;
    };
    // The command line comes first, then display.cfg, then the default selection. Mode 9 of 3 is
    // ignored, so the file's mode 2 decides; when the file's -1 is refused as well, the default
    // takes mode 1, the first full-screen 640 x 480. A mode named outright need not be 640 x 480:
    // mode 2 gives 1024 x 768. Naming only sub-system 1 gives an empty list and with it windowed
    // mode 0.
    const Case cases[] = {
        {{}, nullptr, 0, 1, 640, 480, true, {"Display: the default selection decided: sub-system 0, RW mode 1.\n"}},
        {{"ostelin.exe", "-videomode", "2"}, "videomode=1\n", 0, 2, 1024, 768, true,
         {"Display: the command line decided: sub-system 0, RW mode 2.\n"}},
        {{"ostelin.exe", "-windowed"}, nullptr, 0, 0, 640, 448, false,
         {"Display: the command line decided: sub-system 0, RW mode 0.\n"}},
        {{"ostelin.exe", "-videomode", "9"}, "videomode=2\n", 0, 2, 1024, 768, true,
         {"Display: the command line names video mode 9, but there are 3 - ignored.\n",
          "Display: display.cfg decided: sub-system 0, RW mode 2.\n"}},
        {{"ostelin.exe", "-subsystem", "5", "-videomode", "x"}, "videomode=-1\n", 0, 1, 640, 480, true,
         {"Display: \"-videomode\" wants a number, not \"x\" - ignored.\n",
          "Display: the command line names sub-system 5, but there are 2 - ignored.\n",
          "Display: display.cfg names video mode -1, but there are 3 - ignored.\n",
          "Display: the default selection decided: sub-system 0, RW mode 1.\n"}},
        // A changed driver refills the list; empty, it leaves the windowed mode.
        {{}, "subsystem=1\n", 1, 0, 640, 448, false,
         {"dialogAddModes...\n", "Setting this mode as default 800x600 mode.\n",
          "Display: no full-screen 640x480 mode to preselect - taking the windowed mode (RW mode 0).\n",
          "Display: display.cfg decided: sub-system 1, RW mode 0.\n"}},
        {{"ostelin.exe", "-subsystem", "1", "-videomode", "1"}, nullptr, 1, 1, 800, 600, true,
         {"Display: the command line decided: sub-system 1, RW mode 1.\n"}},
        {{}, "fullscreen please\nwindowed=1\n", 0, 0, 640, 448, false,
         {"Display: display.cfg line 1 \"fullscreen please\" is not a setting - ignored.\n",
          "Display: display.cfg decided: sub-system 0, RW mode 0.\n"}},
    };
    for (const Case &c : cases) {
        // The last line names the source that decided, which tells the cases apart in a failure.
        SCOPED_TRACE(c.lines.back());
        auto displays = ScriptDisplays(drivers);
        // The file of the case before would otherwise still count in a case that wants none.
        std::remove(ConfigPath().c_str());
        if (c.config != nullptr)
            WriteConfig(c.config);
        m_Platform.SetCommandLineWords((int)c.words.size(), c.words.data());
        // A size no case expects, so the width and height checked below must have been set by this
        // SelectDevice and not by the pass before.
        m_App.SetSize(1, 1);
        Lines().clear();

        ASSERT_EQ(1, m_Platform.SelectDevice()) << Output();
        EXPECT_EQ(c.subSystem, displays->current);
        EXPECT_EQ(c.mode, displays->usedMode);
        // A windowed choice gives 640 x 448 whatever the desktop's size, here 1024 x 768 or 800 x
        // 600.
        EXPECT_EQ(c.width, m_App.GetWidth());
        EXPECT_EQ(c.height, m_App.GetHeight());
        EXPECT_EQ(c.fullScreen, m_Platform.IsFullScreen());
        std::string all = Output();
        size_t at = 0;
        for (const std::string &line : c.lines) {
            size_t found = all.find(line, at);
            ASSERT_NE(std::string::npos, found) << line << " missing or out of order in:\n" << all;
            at = found + line.size();
        }
    }
}

// A display.cfg the game cannot read whole is never passed over without a
// word: one it cannot read at all (here a folder of that name) is named and the
// next source decides; of one longer than the reader takes, the whole lines
// within the limit count and the line the limit cuts ("videomode=12", which
// cut would read as mode 1) is named with every line after it.
TEST_F(DisplayDialogTest, AConfigNotReadWholeIsNamed)
{
    const std::vector<ModeList> drivers = {
        {Mode(1024, 768, 32, 0), Mode(640, 480, 32, kExclusive), Mode(1024, 768, 32, kExclusive)},
    };
    // "windowed=1" and its newline are 11 bytes. Filling with the limit less 22 newlines puts
    // "videomode=12" 11 bytes before the limit, so "videomode=1" ends exactly on it and the "2" is
    // the first byte past it. The assert below holds this arithmetic in place should a text be
    // changed.
    std::string overLong = "windowed=1\n";
    overLong += std::string(kMaxDisplayConfigBytes - overLong.size() - 11, '\n');
    overLong += "videomode=12\nsubsystem=0\n";
    ASSERT_EQ("videomode=1", overLong.substr(kMaxDisplayConfigBytes - 11, 11));
    // Counts the newlines before the cut line and adds one, since lines are numbered from 1.
    const std::string cutLine =
        std::to_string(1 + std::count(overLong.begin(), overLong.begin() + (long)overLong.find("videomode"), '\n'));
    struct Case {
        const char *name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*make)(const std::string &path, const std::string &text);
        int mode;
        bool fullScreen;
        std::string line; // the path stands for "@"
    };
    // The folder gives no settings, so the default selection takes full-screen mode 1. In the
    // over-long file "windowed=1" lies within the limit and still counts, which gives mode 0.
    const Case cases[] = {
        {"a folder", [](const std::string &path, const std::string &) { std::filesystem::create_directory(path); }, 1,
         true, "Display: @ cannot be read (Is a directory) - its settings are not used.\n"},
        {"over-long", [](const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; },
         0, false,
         "Display: @ is longer than " + std::to_string(kMaxDisplayConfigBytes) + " bytes - line " + cutLine +
             " and after are not read.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto displays = ScriptDisplays(drivers);
        c.make(ConfigPath(), overLong);
        m_Platform.SetCommandLineWords(0, nullptr);
        m_App.SetSize(1, 1);
        Lines().clear();

        ASSERT_EQ(1, m_Platform.SelectDevice()) << Output();
        EXPECT_EQ(c.mode, displays->usedMode);
        EXPECT_EQ(c.fullScreen, m_Platform.IsFullScreen());
        std::string line = c.line;
        // The path is known only at run time, so it is put in here. Every line in the table needs
        // an "@": without one, find gives npos and replace throws.
        line.replace(line.find('@'), 1, ConfigPath());
        EXPECT_TRUE(Contains(line)) << line << " missing in:\n" << Output();
        EXPECT_FALSE(Contains("names video mode")) << Output();
        // Removes the folder as well as the file, since the next case creates its own at the same
        // path.
        std::filesystem::remove_all(ConfigPath());
    }
    // A missing file is the usual case: nothing said.
    Lines().clear();
    // The loop has removed the last config, so the path names nothing here.
    EXPECT_FALSE(ReadDisplayConfig(ConfigPath().c_str()).Any());
    EXPECT_EQ("", Output());
}

TEST(DisplayOptions, ConfigLinesAndCommandWords)
{
    struct Case {
        const char *text;
        bool hasSubSystem;
        int subSystem;
        bool hasVideoMode;
        int videoMode;
        bool windowed;
    };
    // Keys match in any case, with blanks and a carriage return around them ignored, and a later
    // line replaces an earlier one: 3 and then 5 gives 5. A number too large for an int, one with
    // a letter behind it and an empty one are refused and leave the flag false. "-0" is a number,
    // so it sets the flag with value 0. "windowed=yes" does not turn windowed on.
    const Case cases[] = {
        {"", false, 0, false, 0, false},
        {"subsystem=1\nvideomode=4\nwindowed=1\n", true, 1, true, 4, true},
        {"  SubSystem = 2 \r\n", true, 2, false, 0, false},
        {"videomode=3\nvideomode=5", false, 0, true, 5, false},
        {"windowed=0\nwindowed=yes\n# comment\n=\n", false, 0, false, 0, false},
        {"videomode=99999999999\nvideomode=1x\nvideomode=\nsubsystem=-0\n", true, 0, false, 0, false},
    };
    for (const Case &c : cases) {
        CDisplayChoice choice = ParseDisplayConfigText(c.text, strlen(c.text));
        EXPECT_EQ(c.hasSubSystem, choice.m_HasSubSystem) << c.text;
        // The number means something only when its flag is set, so it is not compared otherwise.
        if (c.hasSubSystem) {
            EXPECT_EQ(c.subSystem, choice.m_SubSystem) << c.text;
        }
        EXPECT_EQ(c.hasVideoMode, choice.m_HasVideoMode) << c.text;
        if (c.hasVideoMode) {
            EXPECT_EQ(c.videoMode, choice.m_VideoMode) << c.text;
        }
        EXPECT_EQ(c.windowed, choice.m_Windowed) << c.text;
    }
    // Text after a zero byte is still read line by line, within the given length only.
    const char withZero[] = "junk\0x\nsubsystem=3\nvideomode=7";
    // The array's size counts its closing zero, so 3 less ends the text right after "videomode".
    // Sub-system 3 is still found beyond the zero byte inside the text, so the length rules and
    // not the first zero.
    CDisplayChoice cut = ParseDisplayConfigText(withZero, sizeof(withZero) - 3);
    EXPECT_EQ(3, cut.m_SubSystem);
    EXPECT_FALSE(cut.m_HasVideoMode) << "the length cuts \"=7\" off";

    // Options match in any case, and words of other options, such as "-log" and its value, are
    // passed over.
    const char *words[] = {"ostelin.exe", "-VIDEOMODE", "2", "-log", "x.log", "-Windowed", "-subsystem"};
    CDisplayChoice fromWords = ParseDisplayCommandLine(7, words);
    EXPECT_TRUE(fromWords.m_HasVideoMode);
    EXPECT_EQ(2, fromWords.m_VideoMode);
    EXPECT_TRUE(fromWords.m_Windowed);
    EXPECT_FALSE(fromWords.m_HasSubSystem) << "an option at the end has no value";
    EXPECT_FALSE(ReadDisplayConfig("/nonexistent/display.cfg").Any());
}
