// One frame of the application: the quit and sound checks, the transitions
// between the frontend and a court, pads, the match clock, input, sound, the
// frame's update and drawing; pause and resume, the loading page and fades.
#include "TennisApp.h"

#include "Camera.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"
#include "SoundManager.h"
#include "TennisAppCommentary.h"
#include "TennisAppMatch.h"
#include "trace.h"

#include "Input.h"
#include "win32_message.h"

#include "rwcore.h"

#include <strings.h>

namespace {

// One sixtieth of a second: the longest step split screen may take, and what a step of over one
// second is replaced by.
constexpr float kFrameStep = 0.016666668f;

CMenuScriptHandler &Menus() { return gc_MenuScriptHandler; }

// Whether the dictionary still exists: a page's script may destroy the
// dictionary that was current when the frame began (DESTROYTEXDICTIONARY).
bool TexDictionaryAlive(RwTexDictionary *wanted)
{
    struct SFind {
        RwTexDictionary *m_Wanted;
        bool m_Found;
    } find = {wanted, false};
    // Addresses alone are compared, so the wanted dictionary, which may already be destroyed, is
    // never read. The callback can capture nothing, hence the struct passed through the data
    // pointer, and returning null ends the walk at the match.
    RwTexDictionaryForAllTexDictionaries(
        [](RwTexDictionary *dictionary, void *data) -> RwTexDictionary * {
            SFind &f = *static_cast<SFind *>(data);
            f.m_Found = f.m_Found || dictionary == f.m_Wanted;
            return f.m_Found ? nullptr : dictionary;
        },
        &find);
    return find.m_Found;
}

} // namespace

// Returns 0 when the program is quitting or a transition used up the frame, and 1 otherwise,
// including for a zero step, which skips input and drawing too. Transitions come before pads and
// updates so that the rest of the frame works on the court or menu they leave behind.
int CTennisApp::Update(float seconds)
{
    if (seconds == 0.0f)
        return 1;
    if (m_SplitScreen && seconds > kFrameStep)
        seconds = kFrameStep;
    if (!PollQuitAndSound())
        return 0;
    if (ProcessTransitions())
        return 0;
    if (!m_Match->IsMenuPageShown())
        UpdatePads();
    // The step is replaced, not cut to one second: 3.0 after a long load becomes 1/60, while 0.5
    // passes unchanged.
    if (seconds > 1.0f)
        seconds = kFrameStep;
    UpdatePulse(seconds);
    if (!m_SplitScreen && !IsReplaying() && !m_Match->IsMatchHeld() && !IsPaused())
        m_GameTime += seconds;

    bool pausedNow = false;
    bool pauseKeyWhilePaused = false;
    for (int pad = 0; pad < m_PadCount; pad++) {
        if (m_Match->IsGameOnscreen() && !IsPaused() && m_Pads[pad].PauseControlPressed()) {
            Pause();
            // Pause() may refuse, for example while the pause lock runs, so the result is read
            // back. Once set, it also keeps a later pad in this loop from counting its pause key
            // as a request to go back.
            pausedNow = IsPaused();
        } else if (IsPaused() && !pausedNow && m_Pads[pad].PauseControlPressed()) {
            pauseKeyWhilePaused = true;
        }
        m_Match->ProcessPadInput(*this, pad, seconds, IsReplaying());
        if (m_Match->IsMenuPageShown())
            gc_Camera.SetCurrentView(1);
    }
    // The key that paused is not also the pause page's first key: Escape, the
    // player's pause key, is the page's way back to the match.
    if (!pausedNow) {
        // The menus hear only the fixed keys, so a player's pause key other
        // than Escape (player 2's "2") goes back to the match as Escape does;
        // Escape itself has just done so through the menus.
        const bool escape = (::GetKeyboardButtons(nullptr, 0) & 0x20) != 0;
        Menus().ProcessPadInput(0);
        CMenuPage *page = Menus().GetCurrentPage();
        // The page is fetched after the menus have had their input, since that may have changed
        // it. A menu that is already finished is left alone, so one key press does not close it
        // twice.
        if (pauseKeyWhilePaused && !escape && IsPaused() && page != nullptr && !Menus().IsMenuFinished(true))
            page->Cancel();
    }

    // Sound, menu scripts and drawing below may change the current dictionary, so it is remembered
    // here and set again at the end of the frame if it still exists.
    RwTexDictionary *dictionary = RwTexDictionaryGetCurrent();
    gc_Sound.Update(seconds);
    // The pause lock is counted in frames, not seconds, and Pause() does nothing until it reaches
    // 0.
    if (m_PauseLock > 0)
        m_PauseLock--;
    // A replay or split screen takes the place of FrameUpdate, so menu updates, fades and
    // commentary stand still meanwhile. With both on, the replay is the one updated; in GAMEMODE 6
    // neither is, though the frame is still drawn.
    if (!IsReplaying() && !m_SplitScreen)
        FrameUpdate(seconds);
    else if (Menus().GetVariableIntValue("GAMEMODE") != 6) {
        if (IsReplaying())
            m_Match->UpdateReplay(*this, seconds);
        else
            m_Match->UpdateSplitScreen(*this, seconds);
    }

    RenderFrame();

    if (m_DeferredLoad)
        ProcessRealtimeLoading(true);
    if (dictionary != nullptr && TexDictionaryAlive(dictionary))
        RwTexDictionarySetCurrent(dictionary);
    Trace(10, TRACE_MAIN, "CTennisApp::Update() Exiting\n");
    return 1;
}

// The court is drawn first, then view 1 is opened for the flat layers. Their order matters: the
// HUD, the menus, the replay banner and last the fade, which has to cover the others.
void CTennisApp::RenderFrame()
{
    const bool onscreen = m_Match->IsGameOnscreen();
    if (onscreen)
        m_Match->RenderCourt(*this);
    gc_Camera.SetCurrentView(1);
    gc_Camera.Clear(2);
    gc_Camera.BeginUpdate(onscreen ? 0 : 1);
    if (onscreen)
        m_Match->RenderHUD(*this, !m_SplitScreen && !IsReplaying());
    Menus().Render();
    RenderReplayBanner();
    // A fade-out still at level 0 is waiting out its delay and draws nothing. While paused no quad
    // is drawn, so the pause page is not darkened.
    if ((((m_FadingOut && m_FadeLevel != 0) || m_FadingIn) && !IsPaused())) {
        // A fade-in starts at 270, above the alpha range, so it is clamped: the levels 268 down to
        // 256 draw as full black before the picture starts to show.
        const int alpha = m_FadeLevel < 0 ? 0 : m_FadeLevel > 255 ? 255 : m_FadeLevel;
        gc_Onscreen.Begin();
        gc_Onscreen.ClearTexture();
        gc_Onscreen.SetQuadRect(0.0f, 0.0f, 640.0f, 448.0f);
        gc_Onscreen.SetQuadColour(0, 0, 0, alpha);
        gc_Onscreen.DrawQuad();
        gc_Onscreen.End();
    }
    gc_Camera.EndUpdate();
    gc_Camera.ShowRaster();
}

void CTennisApp::FrameUpdate(float seconds)
{
    Trace(10, TRACE_MAIN, "CTennisApp::FrameUpdate entered\n");
    // A finished pause menu resumes the match before the tests below, so the match can already
    // advance in this same frame.
    if (IsPaused() && Menus().IsMenuFinished(false))
        Resume();
    const bool held = m_Match->IsMatchHeld();
    if (!held && Menus().IsMenuActive()) {
        gc_Camera.SetCurrentView(1);
        Menus().Update(seconds);
    }
    if (!held && !IsPaused()) {
        m_Match->FrameUpdate(*this, seconds);
        // The delay is clamped to exactly 0 because the fade-out test below compares it for
        // equality.
        if (m_FadeDelay > 0.0f) {
            m_FadeDelay -= seconds;
            if (m_FadeDelay < 0.0f)
                m_FadeDelay = 0.0f;
        }
        if (m_FadingOut && m_FadeDelay == 0.0f) {
            // The level rises per frame whatever the step: from 0 it is 254 after 127 frames and
            // reaches 255 on the 128th. With a decided match it then stays there and asks for the
            // exit again each frame, until ProcessTransitions clears the fade.
            m_FadeLevel += 2;
            if (m_FadeLevel > 254) {
                m_FadeLevel = 255;
                if (m_MatchOverState != 0)
                    RequestExitCourt();
                else if (!m_Match->IsGameOnscreen()) {
                    m_FadeLevel = 0;
                    m_FadingOut = false;
                }
            }
        }
        if (m_FadingIn) {
            m_FadeLevel -= 2;
            if (m_FadeLevel < 0) {
                m_FadeLevel = 0;
                m_FadingIn = false;
            }
        }
    }
    // The commentator speaks what the frame's match update chose.
    CommentaryFrame(seconds, !held && !IsPaused(), m_Match->IsGameOnscreen());
    if (!m_Match->IsGameOnscreen())
        gc_Camera.SetCurrentView(1);
    Trace(10, TRACE_MAIN, "CTennisApp::FrameUpdate exited\n");
}

// False ends the frame at once and makes Update return 0. The sound banks wait for
// LANGUAGE_SELECT_DONE, and m_SoundStarted keeps them from being loaded twice.
bool CTennisApp::PollQuitAndSound()
{
    if (Menus().GetVariableIntValue("GAMEMODE") == 9) {
        PostQuitMessage(0);
        return false;
    }
    if (!m_SoundStarted && Menus().GetVariableIntValue("LANGUAGE_SELECT_DONE") != 0) {
        DebugPrint("Initializing sound...\n");
        gc_Sound.LoadSoundBanks();
        m_SoundStarted = true;
    }
    return true;
}

// True means that the frame ends here without update or drawing. Requests for replays and split
// screen are handled first, then a finished menu, which may start a court, and last a request to
// leave the court.
bool CTennisApp::ProcessTransitions()
{
    bool ended = false;
    if (m_Flags & FLAG_REPLAY_START) {
        // The flag is cleared before the call, so a request is served once and one raised during
        // the call is kept for a later frame.
        m_Flags &= ~FLAG_REPLAY_START;
        m_Match->BeginReplay(*this);
    }
    if (m_Flags & FLAG_REPLAY_END) {
        m_Flags &= ~FLAG_REPLAY_END;
        m_Match->ExitReplay(*this);
    }
    if (m_SplitStartRequested) {
        m_SplitStartRequested = false;
        m_Match->InitSplitScreen(*this, 3.5f);
    }
    if (m_SplitEndRequested) {
        m_SplitEndRequested = false;
        if (m_SplitScreen)
            m_Match->EndSplitScreen(*this);
    }

    if (m_Match->IsMenuPageShown() && Menus().IsMenuFinished(true)) {
        if (m_FrontendBuildPending) {
            InitializeAllFrontendAndCommonStuff();
            m_FrontendBuildPending = false;
            ended = true;
            const int joysticks = GetJoystickCount();
            // With two joysticks, pads 0, 1 and 2 are reset: one more than the joystick count, but
            // never past m_PadCount.
            for (int pad = 0; pad <= joysticks && pad < m_PadCount; pad++)
                m_Pads[pad].ResetJoystick();
            Menus().GotoMenu("LanguageSelectionMenu", 0, true, 0);
        } else if (m_LeavingCourt) {
            // LeaveCourt sets this flag. The first finished menu found afterwards only clears it;
            // without this it would be taken for a choice made in the menus and start a new court.
            m_LeavingCourt = false;
        } else if (!m_Match->IsGameOnscreen()) {
            Menus().FreeMenuResources(false);
            ShowLoadingScreen(0);
            m_Match->SetMenuPageShown(false);
            gc_Onscreen.PrepareForCourt();
            gc_Sound.StopAllSounds();
            // The new court starts with none of the last one's match state:
            // not decided, no exit asked for. (The match hold is a running
            // replay's; the last court's exit left its replay first.)
            m_GameTime = 0.0f;
            m_MatchOverState = 0;
            m_ExitRequested = 0;
            PrepareCourtPresentation();
            m_Match->StartCourt(*this);
            return true;
        }
    }

    const int mode = Menus().GetVariableIntValue("GAMEMODE");
    if (mode == 7 && Menus().GetVariableIntValue("QUITCOURT") != 0)
        m_ExitRequested = 1;
    // An exit asked for before the match is on screen stays pending and is served once it is.
    if (m_ExitRequested == 0 || !m_Match->IsGameOnscreen())
        return ended;

    // The fade that led to the exit is usually at full black here; left on, it would cover the
    // next screen. The replay and split screen are then ended while the match they work on still
    // exists.
    m_FadingOut = false;
    m_FadeLevel = 0;
    if (IsReplaying())
        m_Match->ExitReplay(*this);
    if (m_SplitScreen)
        m_Match->EndSplitScreen(*this);

    if (mode == 3 && m_MatchOverState != 0 && m_Match->GetWinningTeam() == 0) {
        if (IsPaused())
            Resume();
        Menus().ClearCurrentPage();
        // A decided arcade match won by team 0 goes straight to the next court. ARCADEROUND 4
        // becomes 5 and plays on; 5 gives 6, which is not stored, and the court is left as in
        // other modes.
        const int round = Menus().GetVariableIntValue("ARCADEROUND") + 1;
        if (round < 6) {
            Menus().SetVariableInt("ARCADEROUND", round);
            gc_Sound.StopAllSounds();
            m_Match->RemoveCourtCamera();
            m_Match->DestroyGame(*this);
            ClearCallouts();
            ShowLoadingScreen(0);
            m_ExitRequested = 0;
            m_MatchOverState = 0;
            m_GameTime = 0.0f;
            PrepareCourtPresentation();
            m_Match->StartCourt(*this);
            return true;
        }
        Trace(-1, TRACE_MAIN, "Coming out of arcade mode: round = %d\n", round);
    }

    if (mode == 7) {
        const char *page = Menus().GetCurrentPageName();
        // In mode 7 the first request opens this page over the court and is dropped. The court is
        // left on a later request, made while the page is the current one.
        if (page == nullptr || strcasecmp(page, "MENUINTROTUTORIAL") != 0) {
            m_Match->SetMenuPageShown(true);
            Menus().GotoMenuByName("MENUINTROTUTORIAL");
            m_ExitRequested = 0;
            return false;
        }
    }
    LeaveCourt();
    return true;
}

void CTennisApp::LeaveCourt()
{
    const int mode = Menus().GetVariableIntValue("GAMEMODE");
    for (int pad = 0; pad < m_PadCount; pad++)
        if (!m_Pads[pad].IsEnabled())
            m_Pads[pad].Enable();
    m_Match->SetGameOnscreen(false);
    m_Match->ClearStarted();
    gc_Sound.StopAllSounds();
    m_Match->RemoveCourtCamera();
    m_Match->DestroyGame(*this);
    ClearCallouts();
    // Set before ShowLoadingScreen, which tests it: otherwise leaving an arcade court would show
    // the arcade loading screen instead of the plain page.
    m_LeavingCourt = true;
    ShowLoadingScreen(5000000);
    m_Match->SetMenuPageShown(true);
    m_ExitRequested = 0;
    if (IsFrontendOn()) {
        gc_Onscreen.ResetModelDirectory();
        Menus().AllocateMenuResources();
    }
    // This exits and clears the current page, so it has to come before GotoMenu opens the next
    // one.
    LoadingFinished(true);
    Menus().SetVariableInt("ARCADEMODE", 0);
    const char *next = mode == 1   ? "PracticeMenu"
                       : mode == 4 ? "TOURNDRAWMENU"
                       : mode == 5 ? "DAVISCUPCURRENTROUNDRESULTSTABLE"
                                   : "MAINMENU";
    Menus().GotoMenu(next, 0, false, 0);
}

// Does nothing without a match on screen, during the pause lock or when already paused, so a
// caller must check IsPaused() afterwards. Disabled pads are enabled for the pause page.
void CTennisApp::Pause()
{
    if (!m_Match->IsGameOnscreen() || m_PauseLock != 0 || IsPaused())
        return;
    m_Flags |= FLAG_PAUSED;
    m_Match->SetMenuPageShown(true);
    gc_Sound.PauseAll();
    Menus().GotoMenu("PauseMenu", 0, false, 0);
    for (int pad = 0; pad < m_PadCount; pad++)
        if (!m_Pads[pad].IsEnabled())
            m_Pads[pad].Enable();
}

void CTennisApp::Resume()
{
    if (!IsPaused())
        return;
    m_Flags &= ~FLAG_PAUSED;
    // The pause menu's choice is picked up here: with QUITCOURT set, the next ProcessTransitions
    // leaves the court, and the paused sounds are stopped rather than resumed.
    m_ExitRequested = Menus().GetVariableIntValue("QUITCOURT");
    if (m_ExitRequested == 1)
        gc_Sound.StopAllSounds();
    else
        gc_Sound.ResumeAll();
    if (m_Match->IsGameOnscreen())
        m_Match->SetMenuPageShown(false);
    // The pads were not read while the pause page showed: the Enter that
    // chose Resume (or the pause key pressed again) is still down and would
    // read as a fresh serve or shot in the match it goes back to.
    for (int pad = 0; pad < m_PadCount; pad++)
        m_Pads[pad].HoldBackHeldInputs();
}

// The value runs back and forth between 0 and 1. At rate 2, 0.99 plus a sixtieth of a second gives
// about 1.02, which is set to 1, and the rate becomes -2; the overshoot is dropped.
void CTennisApp::UpdatePulse(float seconds)
{
    m_PulseValue += seconds * m_PulseRate;
    if (m_PulseValue < 0.0f) {
        m_PulseValue = 0.0f;
        m_PulseRate = -m_PulseRate;
    } else if (m_PulseValue > 1.0f) {
        m_PulseValue = 1.0f;
        m_PulseRate = -m_PulseRate;
    }
}

// A total of 0 means the size is not known yet; SetLoadingTotal can give it later. The page is
// opened only if it is not already up, a state LoadingFinished resets.
void CTennisApp::ShowLoadingScreen(int total)
{
    // What the court or frontend left in the engine's resource arena goes.
    RwResourcesEmptyArena();
    m_TotalBytes = total;
    m_LoadedBytes = 0;
    Menus().SetVariableInt("TOTALBYTES", total);
    Menus().SetVariableInt("CURRENTBYTEPOSITION", 0);
    m_LoadingBusy = false;
    ProcessRealtimeLoading(m_LoadingBusy);
    if (!m_LeavingCourt && Menus().GetVariableIntValue("GAMEMODE") == 3) {
        ShowArcadeLoadingScreen();
        return;
    }
    if (!m_LoadingPageUp)
        Menus().GotoMenu("LOADINGMENU", 0, true, 0);
    m_LoadingPageUp = true;
}

void CTennisApp::SetLoadingTotal(int total)
{
    m_TotalBytes = total;
    Menus().SetVariableInt("TOTALBYTES", total);
    Menus().SetVariableInt("CURRENTBYTEPOSITION", m_LoadedBytes);
}

void CTennisApp::AddLoadedBytes(int bytes)
{
    // Added as unsigned so that an overflow wraps instead of being undefined. Bytes are counted
    // even while the total is 0, and SetLoadingTotal publishes them once it is set.
    m_LoadedBytes = static_cast<int>(static_cast<unsigned>(m_LoadedBytes) + static_cast<unsigned>(bytes));
    if (m_TotalBytes != 0)
        Menus().SetVariableInt("CURRENTBYTEPOSITION", m_LoadedBytes);
}

void CTennisApp::LoadingFinished(bool)
{
    Trace(-1, TRACE_MAIN, "At loading finished\n");
    m_TotalBytes = 0;
    Trace(-1, TRACE_MAIN, "Stopping interupt loading screen\n");
    RwResourcesEmptyArena();
    m_LoadingPageUp = false;
    Menus().ExitCurrentPage();
    Menus().ClearCurrentPage();
    if (!m_Match->IsGameOnscreen())
        m_LoadingBusy = true;
}

void CTennisApp::StartFadeOut()
{
    if (m_FadingOut)
        return;
    m_FadingOut = true;
    m_FadeLevel = 0;
    // The level stays at 0 for five seconds of unpaused match time before the picture darkens. A
    // second call during a fade-out does not restart the wait.
    m_FadeDelay = 5.0f;
}

void CTennisApp::StartFadeIn()
{
    if (m_FadingIn)
        return;
    m_FadingIn = true;
    m_FadeLevel = 270;
}
