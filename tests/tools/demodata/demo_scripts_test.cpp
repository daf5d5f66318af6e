// The demo's menu scripts through the game's own menu engine: they load in
// the program's order without a single trace line, hold every page, object,
// define and variable the game looks up by name, and the title and language
// pages lead to the main menu under key presses, and on to the exhibition's
// court choice and the cup's country page.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CharsDemo.h"
#include "DemoCourts.h"
#include "DemoManifest.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuDialog.h"
#include "MenuInput.h"
#include "MenuPage.h"
#include "MenuScriptRunner.h"
#include "MenuSpline.h"
#include "MenuVariable.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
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
            const std::string path = testing::TempDir() + "demo_script.scr";
            std::string reason;
            ASSERT_TRUE(row.m_Make(path, &reason)) << reason;
            FILE *file = std::fopen(path.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            std::string text;
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                text.append(buffer, n);
            std::fclose(file);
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
        for (const std::string file : {"MMENUP.SPL", "MMENUA.SPL"})
            if (line == "FAILED TO LOAD SPLINE " + file + "\n" || line == "Spline " + file + "\n") {
                loader = true;
                EXPECT_TRUE(rows.count("FRONTEND\\SPLINES\\" + file)) << file;
            }
        if (line == "  Loading Menu Texture MISCPC\n" || line == "  FAILED to load menu texture MISCPC\n") {
            loader = true;
            EXPECT_TRUE(rows.count("FRONTEND\\miscpc.png"));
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
        {"DAVISCUPCURRENTROUNDRESULTSTABLE", {"RESULTS", "MATCH", "Cross", "PLAYMATCH", "Circle", "SkipMatch"}},
        {"NAMEEDITMENU", {}},
    };
    for (const auto &page : pages) {
        CMenuPage *found = handler.FindPage(page.m_Page);
        ASSERT_NE(found, nullptr) << page.m_Page;
        for (const char *object : page.m_Objects)
            EXPECT_NE(found->FindObject(object), nullptr) << page.m_Page << " " << object;
    }
    EXPECT_NE(handler.FindDialog("DCChooseSurface"), nullptr);
    // The main menu keeps its menu court unseen.
    CMenuComponent *court = handler.FindPage("MAINMENU")->FindObject("MENUCOURT");
    ASSERT_NE(court, nullptr);
    EXPECT_EQ(court->GetType(), 24);
    EXPECT_FALSE(court->IsVisible());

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
    m_Runner.Frame(MENU_KEY_DOWN);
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

} // namespace
