// The application object: construction, the engine's start and stop, the
// plug-ins, the pads, and the requests other parts of the game make.
#include "TennisApp.h"

#include "Camera.h"
#include "Bindings.h"
#include "CharTexDictionary.h"
#include "Clumps.h"
#include "Court.h"
#include "GameState.h"
#include "Input.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"
#include "PakFile.h"
#include "Player.h"
#include "ShellGlobals.h"
#include "TennisAppCommentary.h"
#include "TennisAppHosts.h"
#include "TennisAppMatch.h"
#include "trace.h"


#include <cstring>
#include <new>

namespace {

CTennisApp *s_App = nullptr;
CTennisAppMatch s_BuiltInMatch;

int EngineUpQuery() { return s_App != nullptr && s_App->IsEngineUp() ? 1 : 0; }

// The archive reader's progress calls, passed to the application of the moment.
void PakLoadedBytes(int bytes)
{
    if (s_App != nullptr)
        s_App->AddLoadedBytes(bytes);
}

void PakLoadTick()
{
    if (s_App != nullptr) {
        s_App->TickLoadingScreen(1.0f);
        s_App->RefreshLoadingScreen();
    }
}

// The bindings reopen a pad on the joystick its set reads: every pad when
// they are loaded, and a set's pad when a capture took an input for it.
void OpenPadForBindings(int pad, int port, int slot)
{
    if (s_App == nullptr)
        return;
    if (CPad *opened = s_App->GetPad(pad))
        opened->Open(port, slot);
}

} // namespace

CTennisApp *GetTennisApp() { return s_App; }

CTennisApp *CreateTennisApp()
{
    if (s_App == nullptr)
        s_App = new (std::nothrow) CTennisApp;
    return s_App;
}

CTennisApp::CTennisApp() : CShellApp(640, 448), m_Match(&s_BuiltInMatch)
{
    SetTitle("QOR PS2");
    strcpy(m_ScriptsDirectory, "SCRIPTS");
    // The program starts with the menus on screen and no court. The game state
    // lives as long as the process, and an application before this one in it
    // (a test's) may have been closed in the middle of a match; the title page's
    // end is taken up only while the menus show, so that state would hold the
    // new start at its title.
    m_Match->SetGameOnscreen(false);
    m_Match->SetMenuPageShown(true);
    if (s_App == nullptr)
        s_App = this;
    if (s_App == this)
        SetPakLoadProgress(PakLoadedBytes, PakLoadTick);
    InstallTennisAppHosts();
    m_LoadingQueue.SetFrameCounter(GetCommentaryFrameCount);
    m_Present = MakeTennisAppPresent(*this);
}

CTennisApp::~CTennisApp()
{
    // The menus' players are built from the match side's player file, so
    // the menus give back their models first (a court screen seen without a
    // match leaves its player built until now). Then a court still up is
    // left, and the match side's lasting objects go while the engine runs.
    gc_MenuScriptHandler.FreeMenuResources(false);
    s_BuiltInMatch.ReleaseCommon();
    DeleteTennisAppPresent(m_Present);
    m_Present = nullptr;
    CPlayer::FreeAnimLists();
    ReleaseMarkerClumps();
    gc_Clumps.DestroyAll();
    // The menus leave the cache on their own folder; a later application in
    // this process loads its common models from the cache's first folder.
    gc_Clumps.SetDirectory("MODELS");
    // The overlay's images and fonts sit in the dictionaries below; a later
    // application in this process reads its own into the same slots.
    gc_Onscreen.Shutdown();
    // The menu worlds hold views 1 and 5, so they go first; slot 1 is the
    // common dictionary (ours), the other slots are the menus'.
    gc_MenuScriptHandler.DestroyMenuWorlds();
    gc_MenuScriptHandler.SetTexDictionary(1, nullptr);
    for (int slot = 2; slot < MENU_TEXDICT_SLOTS; slot++)
        gc_MenuScriptHandler.DestroyTexDictionarySlot(slot);
    gc_Camera.Destroy2View();
    gc_Camera.DestroyFrontAndBackBufferTextureRasters();
    gc_Camera.DestroyScoreboardCamera();
    for (int view : {5, 1, 0})
        gc_Camera.Destroy(view);
    gc_Court.Destroy();
    gc_Court.UnloadOfficials();
    gc_MenuScriptHandler.Shutdown();
    RwTerminate();
    SetTraceEngineRunningQuery(nullptr);
    RemoveTennisAppHosts();
    if (s_App == this) {
        SetPakLoadProgress(nullptr, nullptr);
        SetPadOpenFunction(nullptr);
        s_App = nullptr;
    }
}

void CTennisApp::SetMatch(ITennisAppMatch *match) { m_Match = match != nullptr ? match : &s_BuiltInMatch; }

int CTennisApp::PluginAttach()
{
    int count = 0;
    const CAppPlugin *plugins = GetAppPlugins(&count);
    for (int i = 0; i < count; i++) {
        if (!plugins[i].attach())
            return 0;
        DebugPrint("%s", plugins[i].line);
    }
    return 1;
}

int CTennisApp::RwInitialise(HWND window)
{
    if (!RwSkel::RwInitialise(window)) {
        Trace(-1, TRACE_MAIN, "RwSkel::RwInitialise() failed!\n");
        return 0;
    }
    m_Flags |= FLAG_ENGINE_UP;
    SetTraceEngineRunningQuery(EngineUpQuery);
    Trace(-1, TRACE_MAIN, "CTennisApp::RwInitialise() - Vellum was initialised successfully.\n");
    Trace(-1, TRACE_MAIN, "Using PAK file - attempting to load it.\n");
    if (!OpenArchives())
        return 0;
    DebugPrint("Allocating Screen\n");
    return Initialize() ? 1 : 0;
}

void CTennisApp::ReleaseResources()
{
    // A roster record's dictionaries are shared by the characters that wear
    // them; one whose last character went to another record's dictionaries
    // is still held here, and the record itself does not give it back.
    for (CPlayerInfo &record : m_Roster)
        for (CCharTexDictionary *dictionary : {record.GetDictionary(), record.GetLowDictionary()})
            while (dictionary != nullptr && dictionary->GetRefCount() > 0)
                dictionary->Destroy();
    CPlayerInfo::DeleteArray(&m_Roster, 3);
    m_RosterSize = 0;
    for (RwRaster **raster : {&m_pRasterA, &m_pZRasterA, &m_pRasterB, &m_pZRasterB}) {
        if (*raster != nullptr)
            RwRasterDestroy(*raster);
        *raster = nullptr;
    }
}

int CTennisApp::RwTerminate()
{
    ReleaseResources();
    if (m_CommonTexDictionary != nullptr) {
        if (RwTexDictionaryGetCurrent() == m_CommonTexDictionary)
            RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(m_CommonTexDictionary);
        m_CommonTexDictionary = nullptr;
    }
    TakeCDBuffer(false);
    if (!IsEngineUp())
        return 1;
    // The flag stays: the trace keeps writing its file to the end.
    RwSkel::RwTerminate();
    m_Flags &= ~FLAG_ENGINE_UP;
    return 1;
}

void CTennisApp::InitPads()
{
    m_PadCount = 0;
    for (int port = 0; port < 2 && m_PadCount < 4; port++)
        for (int slot = 0; slot < 4 && m_PadCount < 4; slot++)
            if (m_Pads[m_PadCount].Open(port, slot))
                m_PadCount++;
    // The bindings, loaded next, say which joystick each pad reads.
    if (s_App == this)
        SetPadOpenFunction(OpenPadForBindings);
}

CPad *CTennisApp::GetPad(int n) { return n >= 0 && n < 4 && n < m_PadCount ? &m_Pads[n] : nullptr; }

void CTennisApp::UpdatePads()
{
    for (int n = 0; n < m_PadCount; n++)
        if (m_Pads[n].IsEnabled())
            m_Pads[n].Update();
}

int CTennisApp::GetControllerCount() const { return GetJoystickCount() + 2; }

const CPlayerInfo *CTennisApp::GetPlayerInfo(int i) const
{
    if (i < 0 || i >= m_RosterSize || i >= (int)m_Roster.size()) {
        Trace(0, TRACE_MAIN, "GetPlayerInfo: no roster record %d (roster of %d)\n", i, m_RosterSize);
        return nullptr;
    }
    return &m_Roster[i];
}

CPlayerInfo *CTennisApp::GetPlayerInfoForPlayer(int i)
{
    return const_cast<CPlayerInfo *>(GetPlayerInfo(i));
}

void CTennisApp::SetReplaying(bool on)
{
    if (on)
        m_Flags |= FLAG_REPLAYING;
    else
        m_Flags &= ~FLAG_REPLAYING;
}

void CTennisApp::RequestExitCourt()
{
    m_ExitRequested = 1;
    if (m_SplitScreen)
        RequestEndSplitScreen();
}

void CTennisApp::RequestReplay()
{
    m_Flags |= FLAG_REPLAY_START;
    m_PauseLock = 6;
}

void CTennisApp::RequestExitReplay() { m_Flags |= FLAG_REPLAY_END; }

void CTennisApp::RequestSplitScreen()
{
    m_SplitStartRequested = true;
    m_PauseLock = 6;
}

void CTennisApp::RequestEndSplitScreen() { m_SplitEndRequested = true; }

void CTennisApp::SetMatchOver(bool final)
{
    m_MatchOverState = final ? 2 : 1;
    gc_GameState.StoreArcadeResult();
}
