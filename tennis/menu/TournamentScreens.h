// The knock-out tournament's screens, built by the OBJECT factory and driven
// by CALL numbers from the page scripts like the cup's: the chooser (the
// tournament, its prize fund and surface, the person's player; starting a new
// draw) and the draw (31 matches in a bracket of two halves meeting in the
// final; recording the person's match just played, playing out the
// computer's matches, starting the person's next match on court, saving and
// loading). The draw itself lives in match play (Tournament.h); the match
// start goes through the same application calls as the cup's (IWorldGroupHost).
//
// Chooser (CUSTOMTOURNAMENTCHOOSER), on the objects of its own page:
//   CALL 0  the texts of "TOURNFUND" and "TOURNSURFACE" for the tournament TOURNID
//   CALL 1  a new draw for TOURNID with the person playing as roster player TOURNPLAYER
// Draw (CUSTOMTOURNAMENTDRAW), drawing at the objects "MATCH1" to "MATCH31":
//   CALL 0  page entry: the match just played is recorded (CAREERMENU 1), the
//           computer's matches are played out, the person's match is lit and
//           "TOURNTITLE" and "TOURNSTATUS" say where the tournament stands
//   CALL 1  the person's match starts on court (GAMEMODE 4, the tournament's
//           court); with none left to play, the main menu
//   CALL 2  the save point (the draw as it stood after the last match, or
//           as it was started) is written to the save file; SAVERESULT 1 or -1
//   CALL 3  the save file is loaded; SAVERESULT 1, or -1 and the main menu
#pragma once

#include "MenuComponent.h"

#include <cstddef>

constexpr int MENU_OBJECT_TOURNAMENT_CHOOSER = 30;
constexpr int MENU_OBJECT_TOURNAMENT_DRAW = 31;
constexpr int TOURNAMENT_SCREEN_MATCHES = 31;

// The tournament's save file in the game folder.
extern const char *const gc_TournamentSaveFile;

class CCustomTournamentChooser : public CMenuComponent {
public:
    CCustomTournamentChooser();
    ~CCustomTournamentChooser() override;
    void OnCall(int call) override;
};

class CCustomTournamentDraw : public CMenuComponent {
public:
    CCustomTournamentDraw();
    ~CCustomTournamentDraw() override;
    void Render() override;
    void OnCall(int call) override;

private:
    void Enter();
    void StartMatch();
    void ShowStanding();
    // The objects "MATCH1" to "MATCH31" of the container, found at first use.
    CMenuComponent *Match(int match);
    CMenuComponent *m_Matches[TOURNAMENT_SCREEN_MATCHES];
    bool m_Found = false;
};

// Whether a tournament has been started or loaded since the program began.
bool IsTournamentStarted();
// Forgets the started tournament and its save point (tests start afresh).
void ResetTournamentScreens();
