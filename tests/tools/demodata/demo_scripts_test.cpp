// The demo's menu scripts through the game's own menu engine: they load in
// the program's order without a single trace line, hold every page, object,
// define and variable the game looks up by name, and the title and language
// pages lead to the main menu under key presses, and on to the exhibition's
// court choice and the cup's country page.
#include <gtest/gtest.h>

#include <cctype>

#include <cstdlib>
#include <unistd.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CharsDemo.h"
#include "DemoCourts.h"
#include "DemoManifest.h"
#include "FakeGameScreenHost.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuDialog.h"
#include "MenuInput.h"
#include "MenuKeywords.h"
#include "MenuPage.h"
#include "MenuScriptRunner.h"
#include "MenuSpline.h"
#include "MenuVariable.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "ScriptsDemo.h"
#include "engine_fixture.h"
#include "rpspline.h"
#include "rpworld.h"

namespace {

class DemoScriptsTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const CDemoEntry &row : DemoManifest()) {
            const std::string prefix = "SCRIPTS\\", suffix = ".scr";
            if (row.m_Name.rfind(prefix, 0) != 0 || row.m_Name.size() <= prefix.size() + suffix.size() ||
                row.m_Name.compare(row.m_Name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            // One file per process: the suite's tests run side by side.
            const std::string path = testing::TempDir() + "demo_script_" + std::to_string(getpid()) + ".scr";
            std::string reason;
            ASSERT_TRUE(row.m_Make(path, &reason)) << reason;
            FILE *file = std::fopen(path.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            std::string text;
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                text.append(buffer, n);
            std::fclose(file);
            std::remove(path.c_str());
            const std::string name = row.m_Name.substr(prefix.size(), row.m_Name.size() - prefix.size() - suffix.size());
            m_Runner.AddScript(name, text);
            m_Names.insert(name);
        }
    }
    // The program's start-up loads, in its order.
    void LoadAsTheProgramDoes(bool frontendOff = false)
    {
        CMenuScriptHandler &handler = MenuScriptRunner::Handler();
        for (const char *name : {"Objects", "ObjExPC", "ObjUS"})
            ASSERT_TRUE(handler.LoadComponentFile(name)) << name;
        ASSERT_TRUE(handler.LoadTextScript("globals"));
        handler.SetVariableString("DATE", "");
        handler.SetVariableString("MAINMENUNAME", "MAINMENU");
        handler.SetVariableInt("SKY", 0);
        ASSERT_TRUE(handler.LoadTextScript("title"));
        ASSERT_TRUE(handler.LoadTextScript("languagepc"));
        if (frontendOff) {
            ASSERT_TRUE(handler.LoadDefinesFile("estrings"));
        }
    }
    MenuScriptRunner m_Runner;
    std::set<std::string> m_Names;
};

TEST_F(DemoScriptsTest, TheProgramsScriptsLoadWithoutATraceLine)
{
    for (const char *name : {"Objects", "ObjExPC", "ObjUS", "globals", "title", "languagepc", "estrings"})
        EXPECT_TRUE(m_Names.count(name)) << name;
    MenuScriptRunner::Lines().clear();
    LoadAsTheProgramDoes(true);
    // The engine is not started here, so the menu camera's splines and the
    // menu picture cannot be read: those loads are the only lines allowed,
    // and their files must be rows of the data (read back by the frontend's
    // drawing test and the program's start-up).
    std::set<std::string> rows;
    for (const CDemoEntry &row : DemoManifest())
        rows.insert(row.m_Name);
    std::string lines;
    for (const std::string &line : MenuScriptRunner::Lines()) {
        bool loader = false;
        for (const std::string file : {"MMENUP.SPL", "MMENUA.SPL", "TROPHY.SPL"})
            if (line == "FAILED TO LOAD SPLINE " + file + "\n" || line == "Spline " + file + "\n") {
                loader = true;
                EXPECT_TRUE(rows.count("FRONTEND\\SPLINES\\" + file)) << file;
            }
        // A menu picture's load (upper-cased in the line) must name a picture row.
        for (const std::string start : {"  Loading Menu Texture ", "  FAILED to load menu texture "})
            if (line.rfind(start, 0) == 0 && line.back() == '\n') {
                loader = true;
                std::string picture = line.substr(start.size(), line.size() - start.size() - 1);
                for (char &c : picture)
                    c = (char)std::tolower((unsigned char)c);
                EXPECT_TRUE(rows.count("FRONTEND\\" + picture + ".png")) << picture;
            }
        // A picture loaded with its mask names two picture rows.
        const std::string masked = "  FAILED to get menu texture raster ";
        if (line.rfind(masked, 0) == 0 && line.back() == '\n' && line.find(':') != std::string::npos) {
            loader = true;
            std::string pair = line.substr(masked.size(), line.size() - masked.size() - 1);
            for (char &c : pair)
                c = (char)std::tolower((unsigned char)c);
            const size_t colon = pair.find(':');
            for (const std::string &picture : {pair.substr(0, colon), pair.substr(colon + 1)})
                EXPECT_TRUE(rows.count("FRONTEND\\" + picture + ".bmp")) << picture;
        }
        // Every menu player announces itself as it is made.
        if (line.rfind("New CMenuPlayer: lod=", 0) == 0)
            loader = true;
        if (!loader)
            lines += line;
    }
    EXPECT_EQ(lines, "");
}

TEST_F(DemoScriptsTest, EveryNameTheGameLooksUpIsDeclared)
{
    LoadAsTheProgramDoes(true);
    CMenuScriptHandler &handler = MenuScriptRunner::Handler();
    // Pages and dialogs with the objects the game's code finds in them.
    const struct {
        const char *m_Page;
        std::vector<const char *> m_Objects;
    } pages[] = {
        {"TitleScreen", {}},
        {"LanguageSelectionMenu", {}},
        {"MAINMENU", {}},
        {"LOADINGMENU", {}},
        {"PauseMenu", {}},
        {"PLAYERSELECTMENU",
         {"PLAYERSUBMENU", "PLAYERSELECTED", "PLAYERPICY", "LINES", "NET", "STATNAME", "STATCOUNTRY", "STATHEIGHT",
          "STATDOB", "STATSPEED", "STATSTRENGTH", "STATSURFACE"}},
        {"DCCOUNTRYMENU", {"PLAYERINFOTEXT1", "PLAYERINFOTEXT2", "COURTINFOTEXT", "WORLDMAP", "RESETCUP"}},
        {"DCDRAWMENU", {"MATCH1", "MATCH8", "MATCH9", "MATCH15"}},
        {"DAVISCUPCURRENTROUNDRESULTSTABLE", {"RESULTS", "MATCH", "PLAYMATCH", "SkipMatch"}},
        {"NAMEEDITMENU", {"PLAYERSUBMENU", "EDITOR", "EDITHEAD", "WHOSE", "KEYHELP1", "KEYHELP2"}},
        {"PracticeMenu", {"COURTCHOICE", "PLAY"}},
        {"ARCADEMENU", {"ARCADESINGLES", "ARCADEDOUBLES"}},
        {"ARCADMENUSINGLES", {}},
        {"ARCADEMENUDOUBLES", {}},
        {"OPTIONSMENU", {"SFX", "SFXVALUE", "SAVE"}},
        {"CONTROLSMENU",
         {"PlayerSelect", "MoveLeftBind", "MoveRightBind", "MoveUpBind", "MoveDownBind", "NormalShotBind",
          "LobShotBind", "TopSpinBind", "SliceBind", "CameraBind", "PauseRow", "PauseBind", "SkipNote"}},
        {"PADSETTINGSMENU", {"PADSETUP", "CONTNAME"}},
    };
    for (const auto &page : pages) {
        CMenuPage *found = handler.FindPage(page.m_Page);
        ASSERT_NE(found, nullptr) << page.m_Page;
        for (const char *object : page.m_Objects)
            EXPECT_NE(found->FindObject(object), nullptr) << page.m_Page << " " << object;
    }
    EXPECT_NE(handler.FindDialog("DCChooseSurface"), nullptr);
    // A PC has no pad buttons: the tie's page names none beside Play and Skip.
    for (const char *mark : {"Cross", "Circle"})
        EXPECT_EQ(handler.FindPage("DAVISCUPCURRENTROUNDRESULTSTABLE")->FindObject(mark), nullptr) << mark;
    // The main menu keeps its menu court unseen.
    CMenuComponent *court = handler.FindPage("MAINMENU")->FindObject("MENUCOURT");
    ASSERT_NE(court, nullptr);
    EXPECT_EQ(court->GetType(), 24);
    EXPECT_FALSE(court->IsVisible());
    // The pad settings page edits the pads through the controller-settings screen.
    EXPECT_EQ(handler.FindPage("PADSETTINGSMENU")->FindObject("PADSETUP")->GetType(), 26);

    std::vector<std::string> defines = {"sTIEBREAK", "sCHANGEENDS", "sOUT", "sFAULT", "sDFAULT", "sNET",
                                        "sADVANTAGE", "sDEUCE", "sGAME", "sGAMESET", "sGAMESETMATCH", "sSETPOINT",
                                        "sMATCHPOINT", "WINNER", "DCGAMEOVER", "NAME", "HEIGHT", "BORN",
                                        "SERVESPEED", "CHAMPIONSHIP", "DIFFICULTY", "SINGLEM", "TOURN", "DCUPR",
                                        "PAD1", "SATMAPVIEW", "VIRMAPVIEW"};
    for (int n = 20; n <= 23; n++)
        defines.push_back("CSURFACE" + std::to_string(n));
    for (int n = 1; n <= 16; n++)
        for (const char *stem : {"SCOUNTRY", "COUNTRY", "COURTINFO"})
            defines.push_back(stem + std::to_string(n));
    for (int n = 1; n <= 32; n++)
        defines.push_back("PLAYERNAME" + std::to_string(n));
    // Every COUNTRY of the roster names a define.
    const std::vector<uint8_t> &roster = DemoCharacterFile("SCRIPTS\\PLAYERSPC.INF");
    std::istringstream rosterLines(std::string(roster.begin(), roster.end()));
    int countries = 0;
    for (std::string line; std::getline(rosterLines, line);) {
        std::istringstream words(line);
        std::string key, value;
        if (words >> key >> value && key == "COUNTRY") {
            defines.push_back(value.size() > 1 && value.front() == '"' ? value.substr(1, value.size() - 2) : value);
            countries++;
        }
    }
    EXPECT_GT(countries, 0);
    for (const std::string &define : defines) {
        CMenuDefine *found = FindDefine(define.c_str());
        EXPECT_TRUE(found != nullptr && found->GetText() != nullptr && found->GetText()[0] != 0) << define;
    }
    EXPECT_EQ(FindDefine("PLAYERNAME1")->GetCapacity(), 32);

    const char *const variables[] = {
        "GAMESPEED", "INDICATORS", "TIEBREAK", "SETSPERMATCH", "GAMESPERSET", "DIFFICULTYLEVEL",
        "AIDIFFICULTYLEVEL", "WHICHTEAMSERVING", "NEXTTEAMTOSERVE", "ARCADEWINNINGTEAM", "ARCADEWINNERPLAYER1",
        "ARCADEWINNERPLAYER2", "ARCADEWINNERPLAYER1CAPTION", "ARCADEWINNERPLAYER2CAPTION", "AUDIOMODE",
        "SFXVOLUME", "MUSICVOLUME", "SPEECHVOLUME", "CROWDVOLUME", "COMMENTARYVOLUME", "LANGUAGE",
        "LANGUAGE_SELECT_DONE", "WIDESCREEN", "SCREENX", "SCREENY", "GAMMA", "GAMEMODE", "ARCADEMODE",
        "ARCADEROUND", "ARCADEHUMANPARTNER", "ARCADEPLAYERNAME1", "ARCADEPLAYERNAME2", "ARCADEPLAYERNAME3",
        "ARCADEPLAYERNAME4", "COURTID", "COURTNAME", "QUITCOURT", "CURRENTBYTEPOSITION", "TOTALBYTES", "DATE",
        "MAINMENUNAME", "SKY", "GETKEY", "HITENTER", "CHOSENCOURT", "COURTSELECTED", "DCCOUNTRY", "DCGAMEOVER",
        "DCHUMANWINNER", "DCSAVETOURNAMENT", "DIALOGMODE", "ENDCRMENU", "ALTEREDSETTINGS", "CONTROLCONFIG",
        "CONTROLVIBRATE", "COURTNAMES"};
    for (const char *variable : variables)
        EXPECT_NE(handler.FindVariable(variable), nullptr) << variable;
    // Match rules a match can start with.
    EXPECT_GE(handler.GetVariableIntValue("SETSPERMATCH"), 1);
    EXPECT_GE(handler.GetVariableIntValue("GAMESPERSET"), 1);
    EXPECT_GE(handler.GetVariableIntValue("GAMESPEED"), 1);
    // COURTNAMES holds the court-name table in table order: the arenas the data has.
    const std::vector<CDemoCourt> &courts = DemoCourts();
    ASSERT_EQ(courts.size(), 16u);
    for (size_t c = 0; c < courts.size(); c++) {
        const std::string cell = "COURTNAMES[" + std::to_string(c) + "]";
        EXPECT_EQ(handler.GetVariableStringBuffer(cell.c_str()), courts[c].m_Name) << cell;
    }
}

// The main menu's court screen follows the menu splines and a page holding it
// only finishes leaving once they are loaded, so this walk starts the engine
// with the spline plug-in and reads them from the built archive.
bool AttachSplines() { return RpWorldPluginAttach() && RpSplinePluginAttach(); }

class DemoScriptsWalkTest : public DemoScriptsTest {
protected:
    void SetUp() override
    {
        DemoScriptsTest::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachSplines));
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK));
    }
    void TearDown() override
    {
        MenuScriptRunner::Handler().Reset();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
    }
};

TEST_F(DemoScriptsWalkTest, TitleAndLanguagePagesLeadToTheMainMenu)
{
    LoadAsTheProgramDoes();
    ASSERT_NE(MenuScriptRunner::Handler().FindSpline("MMENUP.SPL"), nullptr);
    ASSERT_TRUE(m_Runner.Goto("TitleScreen"));
    m_Runner.Frames(2);
    EXPECT_EQ(m_Runner.Focused(), "TITLE");
    m_Runner.Frame(MENU_KEY_ENTER);
    EXPECT_TRUE(MenuScriptRunner::Handler().IsMenuFinished(true));
    EXPECT_EQ(MenuScriptRunner::Handler().GetEndCode(), 1);

    ASSERT_TRUE(m_Runner.Goto("LanguageSelectionMenu", true));
    m_Runner.Frames(2);
    EXPECT_EQ(m_Runner.Focused(), "ENGLISH");
    m_Runner.Frame(MENU_KEY_DOWN);
    EXPECT_EQ(m_Runner.Focused(), "FRENCH");
    m_Runner.Frame(MENU_KEY_UP);
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Runner.Frames(90);
    EXPECT_EQ(m_Runner.Current(), "MAINMENU");
    EXPECT_EQ(m_Runner.Int("LANGUAGE"), 0);
    EXPECT_EQ(m_Runner.Int("LANGUAGE_SELECT_DONE"), 1);
    EXPECT_EQ(m_Runner.Focused(), "EXHIBITION");
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Runner.Frames(90);
    EXPECT_EQ(m_Runner.Int("GAMEMODE"), 2);
    EXPECT_EQ(m_Runner.Current(), "EXHIBITIONMENU");
    EXPECT_STREQ(MenuScriptRunner::Handler().GetVariableStringBuffer("COURTNAME"), "AUSTRALI");
    m_Runner.Frame(MENU_KEY_RIGHT);
    EXPECT_STREQ(MenuScriptRunner::Handler().GetVariableStringBuffer("COURTNAME"), "BRAZIL");
    for (int i = 0; i < 2; i++)
        m_Runner.Frame(MENU_KEY_LEFT);
    EXPECT_STREQ(MenuScriptRunner::Handler().GetVariableStringBuffer("COURTNAME"), "USA");
    // Back to the main menu, then the cup's country page.
    for (int i = 0; i < 3; i++)
        m_Runner.Frame(MENU_KEY_DOWN);
    EXPECT_EQ(m_Runner.Focused(), "BACK");
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Runner.Frames(90);
    EXPECT_EQ(m_Runner.Current(), "MAINMENU");
    m_Runner.Frame(MENU_KEY_DOWN);
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Runner.Frames(90);
    EXPECT_EQ(m_Runner.Int("GAMEMODE"), 5);
    EXPECT_EQ(m_Runner.Current(), "DCCOUNTRYMENU");
    m_Runner.Frame(MENU_KEY_RIGHT);
    EXPECT_EQ(m_Runner.Int("DCCOUNTRY"), 1);
    m_Runner.Frame(MENU_KEY_LEFT);
    m_Runner.Frame(MENU_KEY_LEFT);
    EXPECT_EQ(m_Runner.Int("DCCOUNTRY"), 15);
    // The draw for that country marks the person's tie; going on leads to the tie or its surface.
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Runner.Frames(90);
    EXPECT_EQ(m_Runner.Current(), "DCDRAWMENU");
    EXPECT_EQ(m_Runner.Focused(), "PLAYTIE");
    int marked = 0;
    for (int t = 1; t <= 15; t++) {
        const std::string name = "MATCH" + std::to_string(t);
        CMenuComponent *tie = MenuScriptRunner::Handler().GetCurrentPage()->FindObject(name.c_str());
        ASSERT_NE(tie, nullptr) << name;
        marked += (tie->GetFlags() & MENU_FLAG_HIGHLIGHTED) != 0 ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Runner.Frames(90);
    CMenuDialog *dialog = MenuScriptRunner::Handler().GetCurrentPage()->GetShownDialog();
    if (dialog != nullptr) {
        EXPECT_STREQ(dialog->GetName(), "DCCHOOSESURFACE");
        m_Runner.Frame(MENU_KEY_ENTER);
        m_Runner.Frames(90);
    }
    EXPECT_EQ(m_Runner.Current(), "DAVISCUPCURRENTROUNDRESULTSTABLE");
    EXPECT_EQ(m_Runner.Focused(), "PLAYMATCH");
    // No command along the way named an object, page or variable the scripts lack.
    for (const std::string &line : MenuScriptRunner::Lines())
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
}

// Binding sets as the controls page sees them: a set chosen by 256 to 259,
// names "<set>:<control>", and a capture that takes nothing until a key is
// given, then that key once.
class RecordingBindings : public IMenuBindings {
public:
    const char *CaptureBinding(int control) override
    {
        if (control >= 256) {
            m_Set = control - 255;
            return "UNDEFINED";
        }
        m_Polls++;
        if (m_Key.empty())
            return "UNDEFINED";
        m_Bound = m_Key;
        m_Key.clear();
        m_BoundControl = control;
        return m_Bound.c_str();
    }
    const char *GetBindingName(int control) override
    {
        m_Name = std::to_string(m_Set) + ":" + std::to_string(control);
        return m_Name.c_str();
    }
    // Every control has its own key here.
    int GetSharingControl(int) override { return -1; }
    int GetPadCount() override { return m_Pads; }
    int m_Set = 1, m_Polls = 0, m_BoundControl = -1, m_Pads = 2;
    std::string m_Key, m_Bound, m_Name;
};

std::string TextOf(const char *object)
{
    CMenuPage *page = MenuScriptRunner::Handler().GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr;
    return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
}

class DemoScriptsPagesTest : public DemoScriptsWalkTest {
protected:
    void SetUp() override
    {
        DemoScriptsWalkTest::SetUp();
        LoadAsTheProgramDoes();
        MenuScriptRunner::Handler().SetBindings(&m_Bindings);
        SetGameScreenHost(&m_Screen);
    }
    void TearDown() override
    {
        SetGameScreenHost(nullptr);
        MenuScriptRunner::Handler().SetBindings(nullptr);
        DemoScriptsWalkTest::TearDown();
    }
    // From the main menu, the button down steps from the first, selected.
    void FromMainMenu(int down)
    {
        MenuScriptRunner::Handler().SetVariableInt("MAINFOCUS", 0);
        ASSERT_TRUE(m_Runner.Goto("MAINMENU"));
        m_Runner.Frames(90);
        for (int i = 0; i < down; i++)
            m_Runner.Frame(MENU_KEY_DOWN);
        m_Runner.Frame(MENU_KEY_ENTER);
        m_Runner.Frames(90);
    }
    void Keys(int key, int times)
    {
        for (int i = 0; i < times; i++)
            m_Runner.Frame(key);
    }
    RecordingBindings m_Bindings;
    FakeGameScreenHost m_Screen;
};

TEST_F(DemoScriptsPagesTest, TheMainMenuLeadsToEveryModeAndSetting)
{
    const struct {
        int m_Down;
        const char *m_Focus, *m_Page, *m_PageFocus;
        int m_GameMode;  // -1: not set by the button
    } buttons[] = {
        {0, "EXHIBITION", "EXHIBITIONMENU", "COURTCHOICE", 2}, {1, "CUP", "DCCOUNTRYMENU", "CHOOSER", 5},
        {3, "PRACTICE", "PRACTICEMENU", "COURTCHOICE", 6},     {4, "ARCADE", "ARCADEMENU", "ARCADESINGLES", -1},
        {5, "OPTIONS", "OPTIONSMENU", "SFX", -1},             {6, "CONTROLS", "CONTROLSMENU", "PLAYERSELECT", -1},
        {7, "EDITNAME", "NAMEEDITMENU", "PLAYERSUBMENU", -1},  {8, "TOURNAMENT", "TOURNMENU", "TOURNCHOICE", 4},
    };
    for (const auto &button : buttons) {
        MenuScriptRunner::Handler().SetVariableInt("GAMEMODE", 0);
        MenuScriptRunner::Handler().SetVariableInt("MAINFOCUS", 0);
        ASSERT_TRUE(m_Runner.Goto("MAINMENU"));
        m_Runner.Frames(90);
        Keys(MENU_KEY_DOWN, button.m_Down);
        EXPECT_EQ(m_Runner.Focused(), button.m_Focus);
        m_Runner.Frame(MENU_KEY_ENTER);
        m_Runner.Frames(90);
        EXPECT_EQ(m_Runner.Current(), button.m_Page) << button.m_Focus;
        EXPECT_EQ(m_Runner.Focused(), button.m_PageFocus) << button.m_Focus;
        EXPECT_EQ(m_Runner.Int("GAMEMODE"), button.m_GameMode < 0 ? 0 : button.m_GameMode) << button.m_Focus;
        // Back on the main menu, the button chosen has the focus again.
        ASSERT_TRUE(m_Runner.Goto("MAINMENU"));
        m_Runner.Frames(90);
        EXPECT_EQ(m_Runner.Focused(), button.m_Focus);
    }
    // The last button quits, the one before it loads a tournament; the
    // clubhouse stands right of the way out, and only Right reaches it.
    MenuScriptRunner::Handler().SetVariableInt("MAINFOCUS", 0);
    ASSERT_TRUE(m_Runner.Goto("MAINMENU"));
    m_Runner.Frames(90);
    Keys(MENU_KEY_DOWN, 9);
    EXPECT_EQ(m_Runner.Focused(), "LOADTOURN");
    m_Runner.Frame(MENU_KEY_DOWN);
    EXPECT_EQ(m_Runner.Focused(), "QUITGAME");
    m_Runner.Frame(MENU_KEY_DOWN);
    EXPECT_EQ(m_Runner.Focused(), "QUITGAME");
    m_Runner.Frame(MENU_KEY_RIGHT);
    EXPECT_EQ(m_Runner.Focused(), "CLUB");
    m_Runner.Frame(MENU_KEY_LEFT);
    EXPECT_EQ(m_Runner.Focused(), "QUITGAME");
    const long quits = GetMenuKeywordRuns(TOKEN_QUIT);
    m_Runner.Frame(MENU_KEY_ENTER);
    EXPECT_EQ(GetMenuKeywordRuns(TOKEN_QUIT), quits + 1);
    for (const std::string &line : MenuScriptRunner::Lines())
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
}

// The third and fourth people play on pads: a set-up with more people than
// pads (the keyboard's two and the joysticks found) says so under the
// exhibition's buttons, as the set-up is chosen or the page opens.
TEST_F(DemoScriptsPagesTest, TheExhibitionSaysWhenPeopleOutnumberThePads)
{
    const std::string none3 = "Person 3 plays on a pad,\nand no pad is connected";
    const std::string none4 = "Persons 3 and 4 play on pads,\nand no pad is connected";
    const std::string one4 = "Persons 3 and 4 play on pads,\nand only one is connected";
    const struct {
        int m_Pads;
        std::string m_Notes[7]; // by set-up; "" hidden
    } cases[] = {
        {2, {"", "", "", "", "", none3, none4}},
        {3, {"", "", "", "", "", "", one4}},
        {4, {"", "", "", "", "", "", ""}},
    };
    auto note = [] {
        CMenuPage *page = MenuScriptRunner::Handler().GetCurrentPage();
        CMenuComponent *found = page != nullptr ? page->FindObject("PADNOTE") : nullptr;
        if (found == nullptr)
            return std::string("(none)");
        return found->IsVisible() && found->GetText() != nullptr ? std::string(found->GetText()) : std::string();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Pads << " pads");
        m_Bindings.m_Pads = c.m_Pads;
        MenuScriptRunner::Handler().SetVariableInt("MATCHSETUP", 6);
        FromMainMenu(0);
        ASSERT_EQ(m_Runner.Current(), "EXHIBITIONMENU");
        EXPECT_EQ(note(), c.m_Notes[6]) << "as the page opens";
        m_Runner.Frame(MENU_KEY_DOWN);
        for (int setup = 0; setup < 7; setup++) {
            m_Runner.Frame(MENU_KEY_RIGHT);
            ASSERT_EQ(m_Runner.Int("MATCHSETUP"), setup);
            EXPECT_EQ(note(), c.m_Notes[setup]) << "set-up " << setup;
        }
    }
}

// Each match page hands the player page its game mode, the court screen's
// set-up call and the page to go back to; cancel on the player page returns
// there, with the button that led on focused again.
TEST_F(DemoScriptsPagesTest, MatchPagesSetTheModeAndSetUpThePlayerPageStartsWith)
{
    // The exhibition's set-ups: right and left walk the seven, wrapping, and name them.
    FromMainMenu(0);
    m_Runner.Frame(MENU_KEY_DOWN);
    EXPECT_EQ(m_Runner.Focused(), "SETUP");
    EXPECT_EQ(TextOf("SETUP"), "One person v computer");
    m_Runner.Frame(MENU_KEY_RIGHT);
    EXPECT_EQ(m_Runner.Int("MATCHSETUP"), 1);
    EXPECT_EQ(TextOf("SETUP"), "Two people, singles");
    Keys(MENU_KEY_LEFT, 2);
    EXPECT_EQ(m_Runner.Int("MATCHSETUP"), 6);
    EXPECT_EQ(TextOf("SETUP"), "Doubles, four people");
    m_Runner.Frame(MENU_KEY_LEFT);
    EXPECT_EQ(TextOf("SETUP"), "Doubles, three people");

    const struct {
        int m_Down;          // main-menu button
        int m_Downs;         // then down to the button that goes on
        const char *m_Back;  // the page cancel returns to
        const char *m_From;  // the button that went on
        int m_GameMode, m_Layout, m_ArcadeMode;
    } pages[] = {
        {0, 2, "EXHIBITIONMENU", "PLAY", 2, 15, -1},  // the set-up left at "three people"
        {3, 1, "PRACTICEMENU", "PLAY", 6, 10, -1},
        {4, 0, "ARCADEMENU", "ARCADESINGLES", 3, 10, 0},
        {4, 1, "ARCADEMENU", "ARCADEDOUBLES", 3, 13, 1},
    };
    for (const auto &page : pages) {
        MenuScriptRunner::Handler().SetVariableInt("ARCADEROUND", 4);
        FromMainMenu(page.m_Down);
        Keys(MENU_KEY_DOWN, page.m_Downs);
        m_Runner.Frame(MENU_KEY_ENTER);
        m_Runner.Frames(90);
        EXPECT_EQ(m_Runner.Current(), "PLAYERSELECTMENU") << page.m_Back;
        EXPECT_EQ(m_Runner.Int("GAMEMODE"), page.m_GameMode) << page.m_Back;
        EXPECT_EQ(m_Runner.Int("MATCHLAYOUT"), page.m_Layout) << page.m_Back;
        EXPECT_STREQ(MenuScriptRunner::Handler().GetVariableStringBuffer("PLAYERSBACK"), page.m_Back);
        if (page.m_ArcadeMode >= 0) {
            EXPECT_EQ(m_Runner.Int("ARCADEMODE"), page.m_ArcadeMode);
            EXPECT_EQ(m_Runner.Int("ARCADEROUND"), 1);
        }
        m_Runner.Frame(MENU_KEY_ESCAPE);
        m_Runner.Frames(90);
        EXPECT_EQ(m_Runner.Current(), page.m_Back);
        EXPECT_EQ(m_Runner.Focused(), page.m_From) << page.m_Back;
    }
    // The arcade's loading pages show the round and the court the game chose.
    MenuScriptRunner::Handler().SetVariableInt("ARCADEROUND", 3);
    MenuScriptRunner::Handler().SetVariableString("COURTNAME", "GERMANY");
    for (const char *loading : {"ARCADMENUSINGLES", "ARCADEMENUDOUBLES"}) {
        ASSERT_TRUE(m_Runner.Goto(loading));
        m_Runner.Frames(2);
        EXPECT_EQ(TextOf("ROUNDNUMBER"), "3") << loading;
        EXPECT_EQ(TextOf("ROUNDCOURT"), "GERMANY") << loading;
    }
}

// The player page ends the menus after as many choices as its set-up has
// places: one for practice, two in singles, four in doubles, and only the
// people's own in the arcade. Each set-up on fresh menus: the list keeps its
// taken players between visits.
struct SPlayerPageCase {
    int m_GameMode, m_Layout, m_Choices;
};

class DemoPlayerPageTest : public DemoScriptsPagesTest, public testing::WithParamInterface<SPlayerPageCase> {};

TEST_P(DemoPlayerPageTest, EndsAfterTheSetUpsChoicesOnEveryVisit)
{
    const SPlayerPageCase &setup = GetParam();
    CMenuScriptHandler &handler = MenuScriptRunner::Handler();
    handler.SetVariableInt("GAMEMODE", setup.m_GameMode);
    handler.SetVariableInt("MATCHLAYOUT", setup.m_Layout);
    // A second visit finds the players of the first free again.
    for (int visit = 0; visit < 2; visit++) {
        ASSERT_TRUE(m_Runner.Goto("PLAYERSELECTMENU"));
        m_Runner.Frames(90);
        ASSERT_EQ(m_Runner.Focused(), "PLAYERSUBMENU") << "visit " << visit;
        for (int choice = 0; choice < setup.m_Choices; choice++) {
            EXPECT_EQ(m_Runner.Current(), "PLAYERSELECTMENU") << "visit " << visit << " ended after " << choice;
            m_Runner.Frame(MENU_KEY_ENTER);
            EXPECT_EQ(m_Runner.Int("SELECTION"), 100 + choice) << "visit " << visit;
            m_Runner.Frame(MENU_KEY_DOWN);
        }
        m_Runner.Frames(90);
        EXPECT_TRUE(handler.IsMenuFinished(true)) << "visit " << visit;
        EXPECT_EQ(handler.GetEndCode(), 0);
        const std::string last = std::to_string(setup.m_Choices - 1);
        EXPECT_EQ(m_Screen.m_Calls.back(), "model " + last + " " + last)
            << "visit " << visit << ": the last choice went to the last slot";
    }
    // Each key's trace line names the list and its text: the log of every court start has it.
    int named = 0;
    for (const std::string &line : MenuScriptRunner::Lines()) {
        EXPECT_EQ(line.find("null!"), std::string::npos) << line;
        named += line.find("object name: PLAYERSUBMENU text: Players,") != std::string::npos;
    }
    EXPECT_GE(named, 2 * setup.m_Choices) << "a line for each choice made on the list";
}

INSTANTIATE_TEST_SUITE_P(SetUps, DemoPlayerPageTest,
                         testing::Values(SPlayerPageCase{6, 10, 1}, SPlayerPageCase{2, 10, 2},
                                         SPlayerPageCase{2, 11, 2}, SPlayerPageCase{2, 13, 4},
                                         SPlayerPageCase{2, 16, 4}, SPlayerPageCase{3, 10, 1},
                                         SPlayerPageCase{3, 13, 2}));

TEST_F(DemoScriptsPagesTest, OptionsStepTheGamesVariablesWithinTheirRanges)
{
    FromMainMenu(5);
    ASSERT_EQ(m_Runner.Current(), "OPTIONSMENU");
    EXPECT_EQ(TextOf("SFXVALUE"), std::to_string(m_Runner.Int("SFXVOLUME")));
    EXPECT_EQ(TextOf("TIEBREAKSVALUE"), "On");
    m_Runner.Frame(MENU_KEY_RIGHT);
    EXPECT_EQ(m_Runner.Int("SFXVOLUME"), 215);
    EXPECT_EQ(TextOf("SFXVALUE"), "215");
    Keys(MENU_KEY_RIGHT, 4);
    EXPECT_EQ(m_Runner.Int("SFXVOLUME"), 255) << "volumes stop at 255";
    // Rows by their place: the value after some presses of right (negative: left).
    const struct {
        int m_Down;
        const char *m_Button, *m_Variable;
        int m_Presses, m_Value;
        const char *m_Shown;
    } rows[] = {
        {1, "MUSIC", "MUSICVOLUME", -11, 0, "0"},  // stops at 0
        {5, "SETS", "SETSPERMATCH", 1, 3, "3"},
        {5, "SETS", "SETSPERMATCH", 2, 5, "5"},    // at most five sets
        {5, "SETS", "SETSPERMATCH", -3, 1, "1"},
        {6, "GAMES", "GAMESPERSET", 7, 6, "6"},
        {7, "LEVEL", "DIFFICULTYLEVEL", 3, 3, "3"},
        {8, "TIEBREAKS", "TIEBREAK", 1, 0, "Off"},  // on and off wrap
        {8, "TIEBREAKS", "TIEBREAK", 1, 1, "On"},
        {9, "SPEED", "GAMESPEED", -3, 0, "0"},
    };
    for (const auto &row : rows) {
        FromMainMenu(5);
        Keys(MENU_KEY_DOWN, row.m_Down);
        ASSERT_EQ(m_Runner.Focused(), row.m_Button);
        Keys(row.m_Presses > 0 ? MENU_KEY_RIGHT : MENU_KEY_LEFT, std::abs(row.m_Presses));
        EXPECT_EQ(m_Runner.Int(row.m_Variable), row.m_Value) << row.m_Button;
        EXPECT_EQ(TextOf((std::string(row.m_Button) + "VALUE").c_str()), row.m_Shown) << row.m_Button;
    }
    // "Save" asks the storage (none here: -1) and goes back to the main menu.
    FromMainMenu(5);
    Keys(MENU_KEY_DOWN, 10);
    EXPECT_EQ(m_Runner.Focused(), "SAVE");
    MenuScriptRunner::Handler().SetVariableInt("SAVERESULT", 0);
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Runner.Frames(90);
    EXPECT_EQ(m_Runner.Int("SAVERESULT"), -1);
    EXPECT_EQ(m_Runner.Current(), "MAINMENU");
}

// The cup's surface dialog at the person's home tie: its heading says the
// surface shown is the person's own court's only while it is, for a country
// of each surface (left and right go round the four surfaces).
TEST_F(DemoScriptsPagesTest, TheHomeTieDialogSaysWhoseCourtTheSurfaceShownIs)
{
    const std::string own = "Your home tie: left and right choose\nthe surface (your own court's)";
    const std::string other = "Your home tie: left and right choose\nthe surface (another country's court)";
    CMenuScriptHandler &handler = MenuScriptRunner::Handler();
    for (int country : {3, 5, 0, 2}) {
        SCOPED_TRACE(testing::Message() << "country " << country << ", " << DemoCourtSurface(country));
        handler.SetVariableInt("DCCOUNTRY", country);
        handler.SetVariableInt("SURFACESTASH", -1);
        ASSERT_TRUE(m_Runner.Goto("MAINMENU"));
        m_Runner.Frames(90);
        ASSERT_TRUE(handler.ShowDialog("DCChooseSurface", 205, 170));
        m_Runner.Frames(30);
        CMenuDialog *dialog = handler.FindDialog("DCChooseSurface");
        ASSERT_NE(dialog, nullptr);
        auto text = [dialog](const char *name) {
            CMenuComponent *found = dialog->FindObject(name);
            return found != nullptr && found->GetText() != nullptr ? std::string(found->GetText()) : "(none)";
        };
        EXPECT_EQ(text("SURFACEVALUE"), DemoCourtSurface(country));
        EXPECT_EQ(text("HEADING"), own);
        // Two steps right from the own surface, then two left back to it.
        const int keys[] = {MENU_KEY_RIGHT, MENU_KEY_RIGHT, MENU_KEY_LEFT, MENU_KEY_LEFT};
        for (int step = 0; step < 4; step++) {
            m_Runner.Frame(keys[step]);
            const bool home = step == 3;
            EXPECT_EQ(text("SURFACEVALUE") == DemoCourtSurface(country), home) << "step " << step;
            EXPECT_EQ(text("HEADING"), home ? own : other) << "step " << step;
        }
        handler.EndDialog(0);
        m_Runner.Frames(30);
    }
}

// The arcade's match end sends the game-over call when the computer wins: the
// ladder ends there, and no cup is being played.
TEST_F(DemoScriptsTest, TheGameOverCallSpeaksOfTheArcade)
{
    LoadAsTheProgramDoes(true);
    CMenuDefine *call = FindDefine("DCGAMEOVER");
    ASSERT_TRUE(call != nullptr && call->GetText() != nullptr);
    const std::string words = call->GetText();
    EXPECT_NE(words.find("arcade"), std::string::npos) << words;
    EXPECT_EQ(words.find("cup"), std::string::npos) << words;
}

TEST_F(DemoScriptsPagesTest, TheControlsPageWaitsForAKeyAndShowsIt)
{
    FromMainMenu(6);
    ASSERT_EQ(m_Runner.Current(), "CONTROLSMENU");
    EXPECT_EQ(m_Bindings.m_Set, 1);
    EXPECT_EQ(TextOf("PlayerSelect"), "Player 1");
    EXPECT_EQ(TextOf("MoveLeftBind"), "1:0");
    EXPECT_EQ(TextOf("SliceBind"), "1:7");
    EXPECT_EQ(TextOf("TopSpinBind"), "1:6");
    // The camera is a control like the others; the pause key (control 9) is only shown.
    EXPECT_EQ(TextOf("CameraBind"), "1:8");
    EXPECT_EQ(TextOf("PauseRow"), "Pause");
    EXPECT_EQ(TextOf("PauseBind"), "1:9");
    // Left on the player walks back round to the fourth set and names its controls.
    m_Runner.Frame(MENU_KEY_LEFT);
    EXPECT_EQ(m_Bindings.m_Set, 4);
    EXPECT_EQ(TextOf("PlayerSelect"), "Player 4");
    EXPECT_EQ(TextOf("NormalShotBind"), "4:4");
    EXPECT_EQ(TextOf("PauseBind"), "4:9");
    m_Runner.Frame(MENU_KEY_RIGHT);
    EXPECT_EQ(m_Bindings.m_Set, 1);
    // The lob: select waits, the menus' keys do nothing meanwhile, the key is shown once taken.
    Keys(MENU_KEY_DOWN, 6);
    ASSERT_EQ(m_Runner.Focused(), "LOBSHOT");
    m_Runner.Frame(MENU_KEY_ENTER);
    EXPECT_EQ(m_Runner.Int("GETKEY"), 1);
    EXPECT_EQ(TextOf("LobShotBind"), "Press a key");
    m_Runner.Frames(3);
    m_Runner.Frame(MENU_KEY_DOWN);
    EXPECT_EQ(m_Runner.Focused(), "LOBSHOT") << "the menus moved while a key was awaited";
    EXPECT_GE(m_Bindings.m_Polls, 3);
    m_Bindings.m_Key = "Q";
    m_Runner.Frames(2);
    EXPECT_EQ(m_Bindings.m_BoundControl, 5);
    EXPECT_EQ(TextOf("LobShotBind"), "Q");
    EXPECT_EQ(m_Runner.Int("GETKEY"), 0);
    const int polls = m_Bindings.m_Polls;
    m_Runner.Frames(3);
    EXPECT_EQ(m_Bindings.m_Polls, polls) << "the capture goes on after a key was taken";
    m_Runner.Frame(MENU_KEY_DOWN);
    EXPECT_EQ(m_Runner.Focused(), "SLICE");
    // The slice row binds control 6, whose label GETKEY knows as the topspin's.
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Bindings.m_Key = "X";
    m_Runner.Frames(2);
    EXPECT_EQ(m_Bindings.m_BoundControl, 6);
    EXPECT_EQ(TextOf("TopSpinBind"), "X");
    // On to the pad settings (past the camera's row) and back.
    Keys(MENU_KEY_DOWN, 3);
    ASSERT_EQ(m_Runner.Focused(), "PADSETUP");
    m_Runner.Frame(MENU_KEY_ENTER);
    m_Runner.Frames(90);
    EXPECT_EQ(m_Runner.Current(), "PADSETTINGSMENU");
    EXPECT_EQ(m_Runner.Focused(), "VIBRATE");
    m_Runner.Frame(MENU_KEY_ESCAPE);
    m_Runner.Frames(90);
    EXPECT_EQ(m_Runner.Current(), "CONTROLSMENU");
    for (const std::string &line : MenuScriptRunner::Lines())
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
}

} // namespace
