// The application on the fake device: the engine started with the
// application's own plug-ins, the menu scripts from memory, a recording match
// side, and Initialize run as at start-up. Every engine block must be given
// back once the application is deleted.
#pragma once

#include "GameState.h"
#include "MemoryScriptSource.h"
#include "MenuScriptHandler.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "TempFolder.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "trace.h"
#include "fake_rasters.h"

#include <memory>
#include <string>
#include <vector>

// Records what the frame asks of the match side; the screen flags are plain fields.
class RecordingAppMatch : public ITennisAppMatch {
public:
    bool IsGameOnscreen() override { return m_Onscreen; }
    void SetGameOnscreen(bool on) override { m_Onscreen = on; }
    bool IsMenuPageShown() override { return m_MenuPageShown; }
    void SetMenuPageShown(bool shown) override { m_MenuPageShown = shown; }
    void ClearStarted() override { m_Calls.push_back("ClearStarted"); }
    // Fixed answer: with this fake a match is never held.
    bool IsMatchHeld() override { return false; }
    int GetWinningTeam() override { return m_WinningTeam; }
    // The two build steps also mark the trace, where the overlay's image loads show.
    void BuildNet(CTennisApp &) override
    {
        m_Calls.push_back("BuildNet");
        Trace(0, TRACE_MAIN, "(match side) BuildNet\n");
    }
    void BuildCommon(CTennisApp &) override
    {
        m_Calls.push_back("BuildCommon");
        Trace(0, TRACE_MAIN, "(match side) BuildCommon\n");
    }
    void FinishCommon(CTennisApp &) override { m_Calls.push_back("FinishCommon"); }
    // Loading ends within the call itself: the screen flag is set first, so LoadingFinished
    // already finds the court on screen.
    void StartCourt(CTennisApp &app) override
    {
        m_Calls.push_back("StartCourt");
        m_Onscreen = true;
        app.LoadingFinished(false);
    }
    void RemoveCourtCamera() override { m_Calls.push_back("RemoveCourtCamera"); }
    void DestroyGame(CTennisApp &) override { m_Calls.push_back("DestroyGame"); }
    // Leaves no entry in m_Calls, like RenderHUD and SetupPlayerDetailLevels, so a test cannot see
    // these calls there.
    void ProcessPadInput(CTennisApp &, int, float, bool) override {}
    void FrameUpdate(CTennisApp &, float) override { m_Calls.push_back("FrameUpdate"); }
    // Besides recording, this sets the application's replay flag, which ExitReplay clears. The
    // split screen pair below does the same with its own flag.
    void BeginReplay(CTennisApp &app) override
    {
        m_Calls.push_back("BeginReplay");
        app.SetReplaying(true);
    }
    void ExitReplay(CTennisApp &app) override
    {
        m_Calls.push_back("ExitReplay");
        app.SetReplaying(false);
    }
    void UpdateReplay(CTennisApp &, float) override { m_Calls.push_back("UpdateReplay"); }
    void InitSplitScreen(CTennisApp &app, float) override
    {
        m_Calls.push_back("InitSplitScreen");
        app.SetSplitScreenActive(true);
    }
    void EndSplitScreen(CTennisApp &app) override
    {
        m_Calls.push_back("EndSplitScreen");
        app.SetSplitScreenActive(false);
    }
    void UpdateSplitScreen(CTennisApp &, float) override { m_Calls.push_back("UpdateSplitScreen"); }
    void RenderCourt(CTennisApp &) override { m_Calls.push_back("RenderCourt"); }
    void RenderHUD(CTennisApp &, bool) override {}
    // The view number becomes part of the entry, so view 1 is recorded as "RenderScene 1".
    void RenderScene(CTennisApp &, int view) override { m_Calls.push_back("RenderScene " + std::to_string(view)); }
    // Detail levels are the match side's own; the fake has no players.
    void SetupPlayerDetailLevels(const RwV3d &, float) override {}

    // Joins the entries in call order with single spaces, for comparing a whole sequence at once:
    // StartCourt then FrameUpdate gives "StartCourt FrameUpdate". No calls give an empty string.
    std::string Calls() const
    {
        std::string all;
        for (const std::string &call : m_Calls)
            all += (all.empty() ? "" : " ") + call;
        return all;
    }

    bool m_Onscreen = false;
    bool m_MenuPageShown = true;
    int m_WinningTeam = 0;
    // Nothing in this class empties the list, so a test interested in one step has to clear it
    // beforehand.
    std::vector<std::string> m_Calls;
};

// Pages the frame goes to, and the variables it reads and writes.
inline const char *kAppTestScripts =
    "INT GAMEMODE\nINT QUITCOURT\nINT ARCADEROUND\nINT ARCADEMODE\nINT TOTALBYTES\nINT CURRENTBYTEPOSITION\n"
    "INT LANGUAGE_SELECT_DONE\nINT LANGUAGE\nINT SKY\nSTRING DATE\nSTRING MAINMENUNAME\n"
    "MENU TitleScreen\nEND\nMENU LanguageSelectionMenu\nEND\nMENU LOADINGMENU\nEND\nMENU MAINMENU\nEND\n"
    "MENU PracticeMenu\nEND\nMENU PauseMenu\nEND\nMENU MENUINTROTUTORIAL\nEND\n"
    "MENU DAVISCUPCURRENTROUNDRESULTSTABLE\nEND\n";

// The menu flow ends, as a page's ENDMENU ends it.
inline void FinishMenu() { gc_MenuScriptHandler.EndMenu(0); }

// Holds one application per test along with all it is given. SetUp ends with the screen flags set
// and does not call Initialize itself. A failed ASSERT in SetUp skips the test body, but
// GoogleTest still runs TearDown, which therefore has to cope with a partial start.
class AppTest : public TraceCapture {
protected:
    // Static, so it can be passed as a plain callback. It has no fixture to look at and finds the
    // application through GetTennisApp, returning false when there is none.
    static bool AttachPlugins() { return GetTennisApp() != nullptr && GetTennisApp()->PluginAttach() != 0; }

    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
        gc_MenuScriptHandler.Reset();
        // The application must exist before the engine starts, because AttachPlugins runs on it
        // during that start.
        m_App = std::make_unique<CTennisApp>();
        ASSERT_EQ(m_App.get(), GetTennisApp());
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachPlugins));
        ostelin::test::FakeRasters::Get().Install();
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        // The archive object is global, so it is closed before this test's own archive is opened.
        gc_DataPak.CloseArchive();
        // The path returned by BuildPak is a temporary that lives until the end of this
        // expression, long enough for OpenArchive to use its c_str.
        ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", m_Files).c_str()));
        m_Scripts.AddScript("globals", kAppTestScripts);
        // These scripts are registered with empty text; the variables and pages come from the
        // globals script alone.
        for (const char *name : {"title", "Objects", "ObjExPC", "ObjUS", "languagepc"})
            m_Scripts.AddScript(name, "");
        gc_MenuScriptHandler.SetScriptSource(&m_Scripts);
        // The application gets the address of a fixture member, so m_Match has to outlive it.
        m_App->SetMatch(&m_Match);
        gc_GameState.SetGameOnscreen(false);
        gc_GameState.SetMenuPageShown(true);
    }
    void TearDown() override
    {
        // The order matters: the application goes while the engine is still running, then the menu
        // state and the archive, then the engine. Only after that can the count of live blocks
        // show what was left behind.
        m_App.reset();
        gc_MenuScriptHandler.Reset();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), 0u) << "engine blocks left allocated";
        TraceCapture::TearDown();
    }

    static int Variable(const char *name) { return gc_MenuScriptHandler.GetVariableIntValue(name); }
    // A null page name becomes an empty string, since building a std::string from null is not
    // allowed.
    static std::string Page()
    {
        const char *name = gc_MenuScriptHandler.GetCurrentPageName();
        return name != nullptr ? name : "";
    }

    TempFolder m_Folder;
    PakContents m_Files = {{"README.TXT", "an archive for the application's tests"}};
    MemoryScriptSource m_Scripts;
    RecordingAppMatch m_Match;
    // Declared last, so it is destroyed before the scripts and the match side even if TearDown has
    // not released it.
    std::unique_ptr<CTennisApp> m_App;
};
