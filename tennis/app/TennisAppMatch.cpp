// The built-in match side of the application's frame: the game state's
// screen flags, and replays, split screen and the overlay handed to the
// application's presentation. Court start and teardown, the match update and
// the court pass are in TennisAppMatchCourt.cpp.
#include "TennisAppMatch.h"

#include "GameState.h"
#include "TennisApp.h"

bool CTennisAppMatch::IsGameOnscreen() { return gc_GameState.IsGameOnscreen(); }
void CTennisAppMatch::SetGameOnscreen(bool on) { gc_GameState.SetGameOnscreen(on); }
bool CTennisAppMatch::IsMenuPageShown() { return gc_GameState.IsMenuPageShown(); }
void CTennisAppMatch::SetMenuPageShown(bool shown) { gc_GameState.SetMenuPageShown(shown); }
void CTennisAppMatch::ClearStarted() {}
bool CTennisAppMatch::IsMatchHeld() { return GetTennisApp() != nullptr && GetTennisApp()->IsMatchHeld(); }
int CTennisAppMatch::GetWinningTeam() { return gc_GameState.GetWinningTeam(); }

void CTennisAppMatch::RemoveCourtCamera() {}

// Replays, the split-screen scene and the overlay are the application's
// presentation (TennisAppPresent.cpp).
void CTennisAppMatch::BeginReplay(CTennisApp &app) { app.BeginReplay(); }
void CTennisAppMatch::ExitReplay(CTennisApp &app) { app.ExitReplay(); }
void CTennisAppMatch::UpdateReplay(CTennisApp &app, float seconds) { app.UpdateReplay(seconds); }
void CTennisAppMatch::InitSplitScreen(CTennisApp &app, float seconds) { app.InitSplitScreen(seconds); }
void CTennisAppMatch::EndSplitScreen(CTennisApp &app) { app.EndSplitScreen(); }
void CTennisAppMatch::UpdateSplitScreen(CTennisApp &app, float seconds) { app.UpdateSplitScreen(seconds); }
void CTennisAppMatch::RenderHUD(CTennisApp &app, bool) { app.RenderHUD(); }
