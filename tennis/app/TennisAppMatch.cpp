// The built-in match side of the application's frame, on the game state and
// the model cache. Court start stands in for match play until the players and
// the match's update are complete: the court is entered and left at once, so
// the frame returns to the main menu as it does after a match.
#include "TennisAppMatch.h"

#include "Clumps.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "TennisApp.h"
#include "trace.h"

bool CTennisAppMatch::IsGameOnscreen() { return gc_GameState.IsGameOnscreen(); }
void CTennisAppMatch::SetGameOnscreen(bool on) { gc_GameState.SetGameOnscreen(on); }
bool CTennisAppMatch::IsMenuPageShown() { return gc_GameState.IsMenuPageShown(); }
void CTennisAppMatch::SetMenuPageShown(bool shown) { gc_GameState.SetMenuPageShown(shown); }
void CTennisAppMatch::ClearStarted() {}
bool CTennisAppMatch::IsMatchHeld() { return GetTennisApp() != nullptr && GetTennisApp()->IsMatchHeld(); }
void CTennisAppMatch::ClearMatchHeld() {}
int CTennisAppMatch::GetWinningTeam() { return gc_GameState.GetWinningTeam(); }

void CTennisAppMatch::BuildCommon(CTennisApp &)
{
    gc_Clumps.LoadDFF("ballm.dff", false);
    gc_Clumps.LoadDFF("newrack1.dff", false);
    gc_Clumps.LoadDFF("shadrak.dff", false);
}

void CTennisAppMatch::StartCourt(CTennisApp &app)
{
    Trace(-1, TRACE_MAIN, "StartCourt: no match play in this build - back to the menus\n");
    app.LoadingFinished(false);
    // Without menu scripts there is no menu to return to: stay put rather than
    // start and leave a court every frame.
    if (gc_MenuScriptHandler.FindPage("MAINMENU") == nullptr)
        return;
    gc_GameState.SetGameOnscreen(true);
    app.RequestExitCourt();
}

void CTennisAppMatch::RemoveCourtCamera() {}
void CTennisAppMatch::DestroyGame(CTennisApp &) {}
void CTennisAppMatch::FrameUpdate(CTennisApp &, float) {}
// Replays, the split-screen scene and the overlay are the application's
// presentation (TennisAppPresent.cpp).
void CTennisAppMatch::BeginReplay(CTennisApp &app) { app.BeginReplay(); }
void CTennisAppMatch::ExitReplay(CTennisApp &app) { app.ExitReplay(); }
void CTennisAppMatch::UpdateReplay(CTennisApp &app, float seconds) { app.UpdateReplay(seconds); }
void CTennisAppMatch::InitSplitScreen(CTennisApp &app, float seconds) { app.InitSplitScreen(seconds); }
void CTennisAppMatch::EndSplitScreen(CTennisApp &app) { app.EndSplitScreen(); }
void CTennisAppMatch::UpdateSplitScreen(CTennisApp &app, float seconds) { app.UpdateSplitScreen(seconds); }
void CTennisAppMatch::RenderHUD(CTennisApp &app, bool) { app.RenderHUD(); }
