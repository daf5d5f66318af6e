// The driven program (see DrivenGame.h). The application is the game's own
// with one addition: its frame calls the driver before and after.
#include "DrivenGame.h"


#include "AppGlobals.h"
#include "Clumps.h"
#include "Court.h"
#include "Crowd.h"
#include "CrowdPlugin.h"
#include "GameState.h"
#include "MenuDialog.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Official.h"
#include "Player.h"
#include "Shell.h"
#include "ShellApp.h"
#include "ShellGlobals.h"
#include "TennisApp.h"
#include "TennisAppHosts.h"
#include "TennisAppMatch.h"
#include "d3d8_gl.h"
#include "dinput.h"
#include "dinput_testctl.h"
#include "gl_view.h"
#include "win32.h"
#include "win32_message.h"
#include "win32_testctl.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <SDL.h>
#include <strings.h>
#include <unistd.h>

// The program draws through the software renderer, whose large buffers come
// and go every frame; with the address checker's default quarantine of freed
// memory each of them is a fresh mapping of zeroed pages, which costs a
// driven match more than its own play. A smaller quarantine still catches a
// use of memory within the last 16 MB freed. (ASAN_OPTIONS may still say otherwise.)
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}

// From dshow_testctl.h, whose COM header declares IUnknown as the Direct3D
// header here does.
void DShowTestPicturesFollowTheClock(BOOL on);

namespace {

// Fixed so the game's random numbers are the same on every run.
constexpr time_t kWallClock = 1054998275;
// Frames a key is held, then frames it is up before the wait starts.
constexpr int kHoldFrames = 2;

CDrivenGame *s_Driver = nullptr;

// The machine's own clock: the program's clock is the fake one.
double MachineSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class CDrivenApp : public CTennisApp {
public:
    int Update(float seconds) override
    {
        if (s_Driver != nullptr)
            s_Driver->BeforeFrame();
        const double start = MachineSeconds();
        const int result = CTennisApp::Update(seconds);
        if (s_Driver != nullptr)
            s_Driver->AfterFrame(MachineSeconds() - start);
        return result;
    }
};

class CDrivenHost : public CShellHost {
public:
    CShellApp *CreateTennisApp() override { return new CDrivenApp; }
    void DestroyBallLights() override { GetTennisShellHost().DestroyBallLights(); }
};

CDrivenHost s_Host;

// The pictures the game keeps in textures and draws again only when they
// change: the arena's scoreboard (at a score change) and each figure's shadow
// masks (when its pose changed; the players' a pair a frame, the officials'
// every other frame). A frame whose texture draws were left out may have been
// the one that changed them. Each is drawn again from the game's present
// state by the game's own steps, run twice so that every pair and every
// other official gets its turn; the scoreboard at the frame's render.
void RedrawKeptTextures()
{
    CTennisApp *app = GetTennisApp();
    auto *match = app != nullptr ? dynamic_cast<CTennisAppMatch *>(&app->Match()) : nullptr;
    if (match == nullptr)
        return;
    gc_Court.UpdateScoreboard();
    for (int slot = 0; slot < 4; slot++)
        if (CPlayer *player = match->GetPlayer(slot))
            player->MarkShadowDirty();
    for (int i = 0; i < gc_Court.GetOfficialCount(); i++)
        if (COfficial *official = gc_Court.GetOfficial(i))
            official->MarkShadowDirty();
    for (int turn = 0; turn < 2; turn++) {
        match->UpdateShadowRasters(*app);
        gc_Court.UpdateOfficialShadows();
    }
}

} // namespace

bool SDrivenFrame::Near(int x, int y, int r, int g, int b, int tolerance) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return false;
    const RwUInt8 *p = m_Rgb.data() + ((size_t)y * m_Width + x) * 3;
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

bool SDrivenFrame::Save(const std::string &path) const
{
    return m_Width > 0 && ostelin::test::GLViewWritePng(path.c_str(), m_Width, m_Height, m_Rgb);
}

CDrivenGame::CDrivenGame()
{
    // The built game folder's archives and default settings, seen from the test's own folder.
    const std::filesystem::path game = std::filesystem::path(OSTELIN_GAME_FOLDER);
    std::error_code ec;
    std::filesystem::create_symlink(game / "DATAPC.PAK", m_Folder / "DATAPC.PAK", ec);
    std::filesystem::create_directory_symlink(game / "AVPC", m_Folder / "AVPC", ec);
    std::filesystem::create_symlink(game / "default.cfg", m_Folder / "default.cfg", ec);
}

CDrivenGame::~CDrivenGame() = default;

std::string CDrivenGame::Log() const
{
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(m_Folder.Path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("valdrix_pc_", 0) == 0) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            return all.str();
        }
    }
    return "";
}

int CDrivenGame::Run(const std::vector<SDrivenStep> &steps, std::string *failed, const std::string &commandLine)
{
    m_Steps = &steps;
    m_Step = 0;
    m_StepFrames = 0;
    m_Pressed = false;
    m_Failed.clear();
    m_Closing = false;
    m_FrameTimes.clear();
    m_FirstPageSeconds = -1.0;
    m_RunFrames = 0;
    m_RunStart = MachineSeconds();
    m_TextureDrawsLeftOut = D3D8GLTextureDrawsLeftOut();
    m_StaleTextureDraws = D3D8GLStaleTextureDraws();
    if (getcwd(m_StartFolder, sizeof m_StartFolder) == nullptr || chdir(m_Folder.Path().c_str()) != 0) {
        *failed = "cannot enter the game folder";
        return -1;
    }
    Win32TestUseFakeClock(TRUE, 5000000);
    SetShellClock([] { return kWallClock; });
    // The fake clock runs faster than the movie decoder may: a movie shows
    // the picture of its clock, not the one its decoder had reached.
    DShowTestPicturesFollowTheClock(TRUE);
    DInputTestReset();
    int count = 0;
    TennisGlobalObjects(&count);
    // A fresh process's model cache reads from its own folder; a run before
    // this one (the program's previous start) left it on the frontend's.
    gc_Clumps.SetDirectory("MODELS");
    D3D8UseOpenGL(TRUE);
    // The stands' crowd draws through the engine's plug-in, as the program's
    // entry sets it; without it no arena grows a crowd.
    CCrowd::SetPlugin(CrowdEnginePlugin());
    SetShellHost(&s_Host);
    s_Driver = this;
    static char instanceTag;
    std::vector<char> words(commandLine.begin(), commandLine.end());
    words.push_back('\0');
    const int code = WinMain(reinterpret_cast<HINSTANCE>(&instanceTag), nullptr, words.data(), SW_SHOWDEFAULT);
    // The program's window class goes with its process; a next Run is the
    // program's next start, which registers it again.
    UnregisterClassA("RwAppClass", reinterpret_cast<HINSTANCE>(&instanceTag));
    ReleaseKeys();
    D3D8GLDrawNoPixels(FALSE);
    D3D8GLDrawNoTexturePixels(FALSE);
    s_Driver = nullptr;
    SetShellHost(nullptr);
    SetShellClock(nullptr);
    DShowTestPicturesFollowTheClock(FALSE);
    DInputTestReset();
    Win32TestUseFakeClock(FALSE);
    if (chdir(m_StartFolder) != 0)
        m_Failed += " (and the test's folder is gone)";
    // A step that ends the program (its Quit) is reached when what it waits
    // for holds once the program has ended.
    if (m_Failed.empty() && m_Step + 1 == steps.size() && m_StepFrames >= 0 && steps[m_Step].m_Done()) {
        steps[m_Step].m_Check();
        m_Step++;
    }
    if (m_Failed.empty() && m_Step < steps.size())
        m_Failed = steps[m_Step].m_Name + ": the program ended first";
    *failed = m_Failed;
    return code;
}

void CDrivenGame::HoldKey(int scanCode, bool down)
{
    if (down == IsKeyHeld(scanCode))
        return;
    DInputTestKey(scanCode, down ? TRUE : FALSE);
    if (down)
        m_HeldKeys.insert(scanCode);
    else
        m_HeldKeys.erase(scanCode);
}

void CDrivenGame::ReleaseKeys()
{
    while (!m_HeldKeys.empty())
        HoldKey(*m_HeldKeys.begin(), false);
}

void CDrivenGame::BeforeFrame()
{
    if (m_Closing || m_Steps == nullptr)
        return;
    m_FrameDrawn = m_PixelsEvery <= 1 || m_Frames % m_PixelsEvery == 0 || !DrivenCourtOnScreen();
    D3D8GLDrawNoPixels(m_FrameDrawn ? FALSE : TRUE);
    // The frames nobody looks at leave out their draws into textures too (the
    // shadows' masks are most of the software rasteriser's work on them); a
    // frame that is looked at first has the textures that missed a draw drawn
    // again.
    D3D8GLDrawNoTexturePixels(m_FrameDrawn ? FALSE : TRUE);
    if (m_FrameDrawn)
        RedrawMissedTextures();
    if (m_EachFrame && m_Step < m_Steps->size())
        m_EachFrame();
    if (m_Step >= m_Steps->size()) {
        m_Closing = true;
        PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
        return;
    }
    if (m_RunFrames++ == 0) {
        // The player clicks into the window: the offscreen display gives no window the focus by itself.
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        focus.window.windowID = SDL_GetWindowID(static_cast<SDL_Window *>(Win32WindowGetSDLWindow(GmainWindow)));
        SDL_PushEvent(&focus);
    }
    if (m_StepFrames < 0)
        return;
    const SDrivenStep &step = (*m_Steps)[m_Step];
    if (m_StepFrames == 0)
        m_Key = step.m_ChooseKey ? step.m_ChooseKey() : step.m_Key;
    int press = 0;
    if (m_StepFrames == 0)
        press = m_Key;
    else if (step.m_RepeatEvery > 0 && m_StepFrames > 2 * kHoldFrames && m_StepFrames % step.m_RepeatEvery == 0)
        press = step.m_RepeatKey;
    if (press != 0 && !m_Pressed) {
        DInputTestKey(press, TRUE);
        m_HeldKey = press;
        m_HeldSince = m_StepFrames;
        m_Pressed = true;
    } else if (m_Pressed && m_StepFrames - m_HeldSince >= kHoldFrames) {
        DInputTestKey(m_HeldKey, FALSE);
        m_Pressed = false;
    }
}

void CDrivenGame::RedrawFrame()
{
    D3D8GLDrawNoPixels(FALSE);
    RedrawMissedTextures();
    GetTennisApp()->RenderFrame();
    m_FrameDrawn = true;
    CheckTexturesOfTheFrame();
    ReadFrame();
}

void CDrivenGame::RedrawMissedTextures()
{
    if (D3D8GLTextureDrawsLeftOut() == m_TextureDrawsLeftOut || !DrivenCourtOnScreen())
        return;
    RedrawKeptTextures();
    m_TextureDrawsLeftOut = D3D8GLTextureDrawsLeftOut();
}

void CDrivenGame::CheckTexturesOfTheFrame()
{
    if (D3D8GLStaleTextureDraws() == m_StaleTextureDraws)
        return;
    m_StaleTextureDraws = D3D8GLStaleTextureDraws();
    if (m_Failed.empty() && !m_Closing) {
        m_Failed = "frame " + std::to_string(m_Frames) + " showed a texture that missed a draw";
        m_Closing = true;
        PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
    }
}

void CDrivenGame::ReadFrame()
{
    if (!m_FrameDrawn) {
        RedrawFrame();
        return;
    }
    m_Frame.m_Width = GetTennisApp()->GetWidth();
    m_Frame.m_Height = GetTennisApp()->GetHeight();
    m_Frame.m_Rgb.assign((size_t)m_Frame.m_Width * m_Frame.m_Height * 3, 0);
    if (!ostelin::test::GLViewReadBack(m_Frame.m_Rgb, m_Frame.m_Width, m_Frame.m_Height, m_Frame.m_Width, 0))
        m_Frame.m_Width = 0;
}

void CDrivenGame::AfterFrame(double seconds)
{
    m_Frames++;
    CheckTexturesOfTheFrame();
    const std::string page = DrivenPage();
    m_FrameTimes.push_back({seconds, page, gc_MenuScriptHandler.GetLeavingPage() != nullptr, DrivenCourtOnScreen()});
    if (m_FirstPageSeconds < 0.0 && !page.empty())
        m_FirstPageSeconds = MachineSeconds() - m_RunStart;
    if (m_Pages.empty() || m_Pages.back() != page)
        m_Pages.push_back(page);
    if (m_Closing || m_Steps == nullptr || m_Step >= m_Steps->size())
        return;
    const SDrivenStep &step = (*m_Steps)[m_Step];
    m_StepFrames++;
    if (m_StepFrames <= 2 * kHoldFrames)
        return;
    if (step.m_Done()) {
        if (getenv("E2E_STEPS") != nullptr)
            fprintf(stderr, "E2E step done: %s (frame %d)\n", step.m_Name.c_str(), m_Frames);
        ReadFrame();
        step.m_Check();
        m_Step++;
        m_StepFrames = 0;
        // A key still down goes up, and stays up for a frame the game sees,
        // before the next step presses anything.
        if (m_Pressed) {
            DInputTestKey(m_HeldKey, FALSE);
            m_Pressed = false;
            m_StepFrames = -1;
        }
        return;
    }
    if (m_StepFrames > step.m_Frames) {
        m_Failed = step.m_Name + ": not reached in " + std::to_string(step.m_Frames) + " frames";
        if (getenv("E2E_STEPS") != nullptr)
            fprintf(stderr, "E2E step failed: %s on page %s focus %s\n", m_Failed.c_str(), DrivenPage().c_str(),
                    DrivenFocus().c_str());
        ReadFrame();
        m_Closing = true;
        PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
    }
}

bool SameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::function<bool()> OnPage(const std::string &page, const std::string &focus)
{
    return [page, focus] { return SameName(DrivenPage(), page) && (focus.empty() || SameName(DrivenFocus(), focus)); };
}

std::function<bool()> Always()
{
    return [] { return true; };
}

std::function<bool()> PageAtRest(const CDrivenGame &game, int frames)
{
    auto since = std::make_shared<int>(-1);
    return [&game, frames, since] {
        if (!gc_MenuScriptHandler.IsPageVisible() || gc_MenuScriptHandler.GetCurrentPage() == nullptr) {
            *since = -1;
            return false;
        }
        if (*since < 0)
            *since = game.Frames();
        return game.Frames() >= *since + frames;
    };
}

void Down(std::vector<SDrivenStep> &steps, int times, const std::string &page, const std::string &focus)
{
    for (int i = 0; i < times; i++)
        steps.push_back({"down to " + focus, DIK_DOWN, i + 1 < times ? Always() : OnPage(page, focus)});
}

void MainMenuMove(std::vector<SDrivenStep> &steps, const std::string &from, const std::string &to)
{
    static const char *const kColumn[] = {"EXHIBITION", "CUP",      "LOADCUP",    "PRACTICE",  "ARCADE",  "OPTIONS",
                                          "CONTROLS",   "EDITNAME", "TOURNAMENT", "LOADTOURN", "QUITGAME"};
    auto index = [](const std::string &name) {
        for (int i = 0; i < (int)(sizeof kColumn / sizeof kColumn[0]); i++)
            if (SameName(name, kColumn[i]))
                return i;
        return 10;  // the clubhouse, beside the way out
    };
    std::vector<int> keys;
    if (SameName(from, "CLUB") && !SameName(to, "CLUB"))
        keys.push_back(DIK_LEFT);
    const int start = index(from), end = index(to);
    for (int i = start; i != end; i += end > start ? 1 : -1)
        keys.push_back(end > start ? DIK_DOWN : DIK_UP);
    if (SameName(to, "CLUB") && !SameName(from, "CLUB"))
        keys.push_back(DIK_RIGHT);
    if (keys.empty())
        steps.push_back({"main menu: " + to, 0, OnPage("MAINMENU", to)});
    for (size_t i = 0; i < keys.size(); i++)
        steps.push_back({"main menu: towards " + to, keys[i], i + 1 < keys.size() ? Always() : OnPage("MAINMENU", to)});
}

std::vector<SDrivenStep> TitleToMainMenu()
{
    return {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
}

void PracticeToPlayers(std::vector<SDrivenStep> &steps)
{
    steps.push_back({"practice", DIK_RETURN, OnPage("PracticeMenu", "COURTCHOICE")});
    steps.push_back({"practice play focused", DIK_DOWN, OnPage("PracticeMenu", "PLAY")});
    steps.push_back({"practice player", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
}

void ExhibitionToLastPlayer(std::vector<SDrivenStep> &steps, int setup, int players, std::function<void()> atSetup)
{
    steps.push_back({"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")});
    steps.push_back({"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")});
    for (int n = 1; n <= setup; n++)
        steps.push_back({"set-up " + std::to_string(n), DIK_RIGHT, [n] { return DrivenInt("MATCHSETUP") == n; },
                         n < setup ? std::function<void()>([] {}) : atSetup});
    steps.push_back({"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")});
    steps.push_back({"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    for (int n = 0; n + 1 < players; n++) {
        steps.push_back({"choice " + std::to_string(n), DIK_RETURN, [n] { return DrivenInt("SELECTION") == 100 + n; }});
        steps.push_back({"next " + std::to_string(n), DIK_DOWN, Always()});
    }
}

std::string DrivenWalk(CDrivenGame &game, const std::vector<SDrivenStep> &steps)
{
    std::string failed;
    const int code = game.Run(steps, &failed);
    if (failed.empty() && code == 0)
        return "";
    std::ostringstream out;
    out << (failed.empty() ? "every step ran" : failed) << "\nexit code " << code << "\npages:";
    for (const std::string &page : game.Pages())
        out << " " << page;
    return out.str();
}

std::vector<SDrivenStep> TitleToMatchRules(int sets, int games)
{
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    Down(steps, 5, "MAINMENU", "OPTIONS");
    steps.push_back({"options", DIK_RETURN, OnPage("OPTIONSMENU", "SFX")});
    Down(steps, 5, "OPTIONSMENU", "SETS");
    SetValue(steps, "SETSPERMATCH", sets, 3);
    Down(steps, 1, "OPTIONSMENU", "GAMES");
    SetValue(steps, "GAMESPERSET", games, 6);
    return steps;
}

void SetValue(std::vector<SDrivenStep> &steps, const char *variable, int value, int presses)
{
    for (int i = 0; i < presses; i++)
        steps.push_back({std::string(variable) + " stepped", 0,
                         i + 1 < presses ? Always()
                                         : std::function<bool()>([variable, value] { return DrivenInt(variable) == value; }),
                         [] {}, 60, [variable, value] {
                             const int now = DrivenInt(variable);
                             return now > value ? DIK_LEFT : now < value ? DIK_RIGHT : 0;
                         }});
}

std::string DrivenPage()
{
    const char *name = gc_MenuScriptHandler.GetCurrentPageName();
    return name != nullptr ? name : "";
}

std::string DrivenDialog()
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuDialog *dialog = page != nullptr ? page->GetShownDialog() : nullptr;
    return dialog != nullptr && dialog->GetName() != nullptr ? dialog->GetName() : "";
}

std::string DrivenFocus()
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *active = page != nullptr ? page->GetActiveObject() : nullptr;
    return active != nullptr && active->GetName() != nullptr ? active->GetName() : "";
}

bool DrivenCourtOnScreen() { return gc_GameState.IsGameOnscreen(); }

int DrivenInt(const char *name) { return gc_MenuScriptHandler.GetVariableIntValue(name); }

std::string DrivenString(const char *name)
{
    char text[256] = "";
    gc_MenuScriptHandler.GetVariableString(name, text, sizeof text);
    return text;
}
