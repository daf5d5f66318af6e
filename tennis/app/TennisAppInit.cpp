// What lasts the whole run: the screen rasters, camera views, the overlay,
// the menu worlds, the first menu scripts and the title page (Initialize,
// at start-up), then the shared textures, the overlay's models and images and
// the match side's common objects (the frontend build, once the title pages
// end), and the language (InitializeGame).
#include "TennisApp.h"

#include "Camera.h"
#include "Clumps.h"
#include "Commentator.h"
#include "KeyNames.h"
#include "MenuImage.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"
#include "PakFile.h"
#include "SoundManager.h"
#include "TennisAppMatch.h"
#include "trace.h"

#include "rwcore.h"

#include <cstdio>
#include <string>

namespace {

void TraceRect(const RwRect &r) { Trace(-1, TRACE_MAIN, "Rect was: %d %d %d %d.\n", r.x, r.y, r.w, r.h); }

// The 13 player part textures the character code points its materials at.
const char *const kPlayerPartNames[] = {"BSHIRT", "FSHIRT", "BSHORTS", "FSHORTS", "ARM",   "LEG",  "SHOE",
                                        "HAND",   "TUFT",   "FACE",    "HAIR",    "TOOTH", "NECK"};

} // namespace

// RenderWare puts the path directly in front of a file name, so the separator has to be part of
// it: "FRONTEND" is set as "FRONTEND\". A null directory is handled like an empty one.
bool SetImagePath(const char *directory)
{
    const std::string path = std::string(directory != nullptr ? directory : "") + "\\";
    return RwImageSetPath(path.c_str()) != nullptr;
}

// Only the data archive decides the result. When it fails, m_StartFailure holds the reason and
// neither the CD buffer nor the patch archive is touched; a missing PATCH.PAK is logged and the
// start goes on.
bool CTennisApp::OpenArchives()
{
    if (!gc_DataPak.OpenArchive("DATAPC.PAK")) {
        Trace(-1, TRACE_MAIN, "Couldn't open DATAPC.PAK file!! argh!!\n");
        Trace(-1, TRACE_MAIN, "Bailing out...\n");
        // Every picture, menu and model comes from the archive: without it
        // nothing can be shown, and the start ends here.
        m_StartFailure = "the game's data DATAPC.PAK cannot be opened in this folder; nothing can be shown.";
        return false;
    }
    Trace(-1, TRACE_MAIN, "Opened PAK file.\n");
    TakeCDBuffer(true);
    if (gc_PatchPak.OpenArchive("PATCH.PAK"))
        Trace(-1, TRACE_MAIN, "Opened PATCH.PAK file.\n");
    else
        Trace(-1, TRACE_MAIN, "Couldn't open PATCH.PAK file, oh well, didn't need one anyway...\n");
    return true;
}

// Builds the colour and depth targets in the same way: the B raster has the storage at window
// size, and the A raster, created without any, becomes a window over the whole of B. Drawing into
// A therefore lands in B, and B must last as long as A is used. Failures are only logged, so the
// caller gets no sign of them.
void CTennisApp::CreateScreenRasters()
{
    RwRect rect = {0, 0, GetWidth(), GetHeight()};
    m_pRasterA = RwRasterCreate(0, 0, 0, rwRASTERDONTALLOCATE | rwRASTERTYPECAMERA);
    if (m_pRasterA == nullptr) {
        Trace(-1, TRACE_MAIN, "Failed to create m_pRasterA.\n");
        Trace(-1, TRACE_MAIN, "Rect was all zeroes.\n");
    }
    m_pRasterB = RwRasterCreate(rect.w, rect.h, 0, rwRASTERTYPECAMERA);
    if (m_pRasterB == nullptr) {
        Trace(-1, TRACE_MAIN, "Failed to create m_pRasterB.\n");
        TraceRect(rect);
    }
    // The null tests come first so that RwRasterSubRaster never gets a missing raster. A failed
    // creation is thus logged twice, once by itself and once here.
    if (m_pRasterA == nullptr || m_pRasterB == nullptr || RwRasterSubRaster(m_pRasterA, m_pRasterB, &rect) == nullptr) {
        Trace(-1, TRACE_MAIN, "Failed to subraster m_pRasterA/m_pRasterB.\n");
        TraceRect(rect);
    }
    m_pZRasterA = RwRasterCreate(0, 0, 0, rwRASTERDONTALLOCATE | rwRASTERTYPEZBUFFER);
    if (m_pZRasterA == nullptr) {
        Trace(-1, TRACE_MAIN, "Failed to create m_pZRasterA.\n");
        Trace(-1, TRACE_MAIN, "Rect was all zeroes.\n");
    }
    m_pZRasterB = RwRasterCreate(rect.w, rect.h, 0, rwRASTERTYPEZBUFFER);
    if (m_pZRasterB == nullptr) {
        Trace(-1, TRACE_MAIN, "Failed to create m_pZRasterB.\n");
        TraceRect(rect);
    }
    if (m_pZRasterA == nullptr || m_pZRasterB == nullptr ||
        RwRasterSubRaster(m_pZRasterA, m_pZRasterB, &rect) == nullptr) {
        Trace(-1, TRACE_MAIN, "Failed to subraster m_pZRasterA/m_pZRasterB.\n");
        TraceRect(rect);
    }
}

// Order matters here. Views 0 and 1 are created on the same A rasters and view 5 on none; the
// overlay needs view 1's camera, and the menu worlds need those of views 1 and 5, so each follows
// its camera. False means the start has failed with the reason in m_StartFailure; the title page,
// the pending frontend build and the roster are then not reached.
bool CTennisApp::Initialize()
{
    Trace(-1, TRACE_MAIN, "CTennisApp::Initialize() - going to create some camera rasters - w %d h %d\n",
          GetWidth(), GetHeight());
    CreateScreenRasters();
    gc_Camera.Create(m_pRasterA, m_pZRasterA, 0);
    gc_Camera.SetClipPlanes(0.75f, 200.0f);
    Trace(0, TRACE_MAIN, "Main Camera Created\n");
    // Takes its raster from view 0's camera, so that view has to exist already.
    gc_Camera.CreateFrontAndBackBufferTextureRasters(RwCameraGetRaster(gc_Camera.GetCamera(0)));
    Trace(-1, TRACE_MAIN, "CTennisApp::Initialize() - gc_Camera.CreateDOF()...\n");
    gc_Camera.CreateScoreboardCamera();
    Trace(-1, TRACE_MAIN, "CTennisApp::Initialize() - Going for gc_Camera.Create()...\n");
    gc_Camera.Create(m_pRasterA, m_pZRasterA, 1);
    gc_Camera.SetClipPlanes(0.75f, 200.0f);
    gc_Onscreen.Initialise(GetWidth(), GetHeight(), gc_Camera.GetCamera(1));
    gc_Camera.Create(nullptr, nullptr, 5);
    gc_MenuScriptHandler.CreateMenuWorlds(gc_Camera.GetCamera(1), gc_Camera.GetCamera(5));
    gc_Camera.Initialise2View();
    gc_Commentator.LoadData(gc_DataPak);
    gc_MenuScriptHandler.LoadTexDictionarySlot(2, false);

    CMenuScriptHandler &menus = gc_MenuScriptHandler;
    menus.SetScriptsDirectory(m_ScriptsDirectory);
    // Taken before the first script is read. A script loaded from inside another can fail without
    // the outer call returning false; the count then differs from this one, and the comparison
    // below catches it.
    const int unreadBefore = menus.GetUnreadScriptCount();
    bool read = true;
    // The load stands before "&& read" so that it still runs after an earlier failure. If the
    // first file fails, the other two are tried all the same and the log shows everything that is
    // missing.
    for (const char *file : {"Objects", "ObjExPC", "ObjUS"})
        read = menus.LoadComponentFile(file) && read;
    read = menus.LoadTextScript("globals") && read;
    menus.SetVariableString("DATE", "");
    gc_Camera.SetScreenPosition(96, 124, true);
    menus.SetVariableString("MAINMENUNAME", "MAINMENU");
    menus.SetVariableInt("SKY", 0);
    read = menus.LoadTextScript("title") && read;
    menus.AllocateMenuResources();
    read = menus.LoadTextScript("languagepc") && read;
    // An archive that opens but lacks these (one that holds none of the
    // game's files, say) would leave a black window with nobody told why; one
    // that lacks a script they load in turn (the main menu's, say) would leave
    // the pages after the title with nothing to go to. The log names the file.
    read = read && menus.GetUnreadScriptCount() == unreadBefore;
    // Tells scripts that were read but lack the page apart from a failed read, which the log would
    // otherwise not separate. Both cases end in the bail-out that follows.
    if (read && menus.FindPage("TitleScreen") == nullptr)
        Trace(-1, TRACE_MAIN, "CTennisApp::Initialize() - the menu scripts hold no page TitleScreen\n");
    if (!read || menus.FindPage("TitleScreen") == nullptr) {
        Trace(-1, TRACE_MAIN, "CTennisApp::Initialize() - the first menu scripts, a script they load or their page "
                              "TitleScreen are missing; bailing out...\n");
        m_StartFailure = "the game's data DATAPC.PAK lacks the menus the game starts with; nothing can be shown.";
        return false;
    }

    // The menu image and the textures behind it are renamed together, so that a lookup of "misc"
    // finds both. The search does not stop at the first hit: each slot that has a dictionary is
    // tried. A missing image is logged but does not stop the start.
    if (CMenuImage *image = menus.FindImage("miscpc")) {
        Trace(-1, TRACE_MAIN, "Found menu texture miscpc - going to rename it.\n");
        image->SetName("misc");
        Trace(-1, TRACE_MAIN, "Set its name to misc.\n");
        for (int slot = 0; slot < MENU_TEXDICT_SLOTS; slot++) {
            Trace(-1, TRACE_MAIN, "Looking for texture dictionary %d\n", slot);
            RwTexDictionary *dictionary = menus.GetTexDictionary(slot);
            if (dictionary == nullptr)
                continue;
            Trace(-1, TRACE_MAIN, "Found it - looking for texture miscpc...\n");
            if (RwTexture *texture = RwTexDictionaryFindNamedTexture(dictionary, "miscpc")) {
                Trace(-1, TRACE_MAIN, "Found texture miscpc - renaming it to misc.\n");
                RwTextureSetName(texture, "misc");
            } else {
                Trace(-1, TRACE_MAIN, "Couldn't find it.\n");
            }
        }
    } else {
        Trace(-1, TRACE_MAIN, "ERROR!!! Couldn't find texture 'miscpc' in frontend object.\n");
    }

    // The overlay's font atlases lie at the archive's root, not with the menus' pictures.
    RwImageSetPath("");
    gc_Onscreen.LoadFonts();
    // Puts the path back to the menus' pictures before the title page is opened, since the fonts
    // needed a different one.
    SetImagePath("FRONTEND");
    menus.GotoMenu("TitleScreen", 0, false, 0);
    // The heavy build in InitializeAllFrontendAndCommonStuff is only marked as due here, so the
    // title page can come up before it.
    m_FrontendBuildPending = true;
    LoadRoster();
    return true;
}

// The suffix "/PLAYERSPC.INF" has 14 characters and needs 15 bytes with its terminator, so the 16
// extra bytes hold it for a directory that fits its own size. A longer file name needs a larger
// allowance, or snprintf cuts the path short.
void CTennisApp::LoadRoster()
{
    char path[APP_SCRIPTS_DIRECTORY_SIZE + 16];
    snprintf(path, sizeof(path), "%s/PLAYERSPC.INF", m_ScriptsDirectory);
    m_RosterSize = LoadPlayerInfo(path, &m_Roster, &m_WalkingSpeed, &m_RunningSpeed, &m_MaximumSpeed);
}

// Selects the dictionary that RenderWare adds newly read textures to. Without a common dictionary
// the current one stays as it was.
void CTennisApp::UseCommonTexDictionary()
{
    TraceStream(7, "Usinged Common TD\n");
    if (m_CommonTexDictionary != nullptr)
        RwTexDictionarySetCurrent(m_CommonTexDictionary);
}

// Runs with the menus' view current and the loading screen up. The image path and the current
// texture dictionary are global state that several calls in here change, so each group of loads
// sets what it needs first; moving a load means moving its settings with it.
void CTennisApp::InitializeAllFrontendAndCommonStuff()
{
    Trace(-1, TRACE_MAIN, "CTennisApp::InitializeAllFrontendAndCommonStuff() - entering...\n");
    gc_Camera.SetCurrentView(1);
    ShowLoadingScreen(4999999);
    if (m_CommonTexDictionary == nullptr)
        m_CommonTexDictionary = RwTexDictionaryCreate();
    UseCommonTexDictionary();

    // Each part texture has a small raster of its own: a texture destroys its
    // raster with it, so one raster shared by all 13 would be destroyed 13 times
    // when the dictionary goes.
    for (const char *name : kPlayerPartNames) {
        RwRaster *raster = RwRasterCreate(16, 4, 16, rwRASTERTYPETEXTURE);
        RwTexture *texture = raster != nullptr ? RwTextureCreate(raster) : nullptr;
        if (texture == nullptr) {
            // Without a texture nothing owns the raster yet, so it has to be destroyed by hand.
            // The loop then goes on, and only this one part name is lost.
            if (raster != nullptr)
                RwRasterDestroy(raster);
            Trace(0, TRACE_MAIN, "Failed to create player texture\n");
            continue;
        }
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
        RwTextureSetName(texture, name);
        // The dictionary takes the texture over. With no dictionary to hold it, the texture is
        // destroyed at once, and its raster goes with it.
        if (m_CommonTexDictionary != nullptr)
            RwTexDictionaryAddTexture(m_CommonTexDictionary, texture);
        else
            RwTextureDestroy(texture);
    }
    SetImagePath("textures");
    UseCommonTexDictionary();
    for (const char *model : {"powercyl.dff", "powercy2.dff", "power1p.dff", "power2p.dff", "power3p.dff",
                              "power4p.dff", "powercom.dff", "pind_1.dff", "pind_2.dff", "pind_3.dff", "pind_4.dff",
                              "shotpwr1.dff", "shotpwr2.dff", "shotpwr3.dff", "shotpwr4.dff"})
        gc_Clumps.LoadDFF(model, false);

    CMenuScriptHandler &menus = gc_MenuScriptHandler;
    // Slot 1 is handed the common dictionary itself, so the menus and the match side look up the
    // same textures.
    menus.SetTexDictionary(1, m_CommonTexDictionary);
    menus.LoadTexDictionarySlot(0, false);
    // Selected again so that the common dictionary is current whatever the slot's load left
    // behind.
    UseCommonTexDictionary();
    SetImagePath("FRONTEND");
    gc_Onscreen.ResetModelDirectory();
    // Has to follow the reset: the overlay host's SetModelDirectory also sets the image path, so a
    // path chosen earlier could be replaced. The net and the overlay images that follow are read
    // with this one.
    SetImagePath("TEXTURES");

    m_Match->BuildNet(*this);
    static const char *const images[][2] = {
        {"pows", nullptr},      {"ighud1", "ighud1m"}, {"ighud2", "ighud2m"}, {"footprin", "footprin"},
        {"dccapt", nullptr},    {"star", "starm"},     {"netshad", "netshadm"}, {"igscore", ""},
        {"replay", ""},         {"partical24", ""},
    };
    for (const auto &image : images)
        gc_Onscreen.AddImage(image[0], image[1]);
    m_Match->BuildCommon(*this);

    SetImagePath("FRONTEND");
    menus.UseTexDictionary(0, false);
    menus.AllocateMenuResources();
    if (!IsFrontendOn())
        menus.LoadDefinesFile("estrings");
    // With no dictionary current, textures read by the queued loads do not fall into the common
    // one unless a load selects it itself.
    RwTexDictionarySetCurrent(nullptr);
    Trace(-1, TRACE_MAIN, "Gonna whack through all the realtime load files now......\n");
    // Empties the whole queue before FinishCommon, which builds on the player sequences being
    // loaded.
    m_LoadingQueue.FinishAll();
    Trace(-1, TRACE_MAIN, "realtime loading done!\n");
    LoadingFinished(false);
    m_Match->FinishCommon(*this);
}

// Called by the menus through their host. Stage 0 applies the language held in the LANGUAGE
// variable to key names, menu resources and sound; stage 1 only clears the deferred-load flag and
// loads nothing itself; other stages do nothing.
void CTennisApp::InitializeGame(int stage)
{
    if (stage == 0) {
        const int language = gc_MenuScriptHandler.GetVariableIntValue("LANGUAGE");
        Trace(-1, TRACE_MAIN, "CTennisApp::InitializeGame() - Selected language: %d\n", language);
        // The controls page and the bindings report name keys in the chosen language.
        Glanguage = language;
        gc_MenuScriptHandler.AllocateMenuResources();
        if (IsFrontendOn())
            gc_MenuScriptHandler.WriteTexDictionary(2);
        gc_Sound.SetLanguage(language);
    } else if (stage == 1) {
        m_DeferredLoad = false;
    }
}
