// CTennisAppPresent: how the application presents a match. It owns the
// in-game overlay (CHud), the cinematic director, the replay director, the
// split-screen scene, the player-slot table and the call-out counts, and
// gives each of them its host over the game state, the players, the court,
// the cameras and the application. CTennisApp holds one and forwards its
// presentation calls to it.
#pragma once

#include "Cinematic.h"
#include "Hud.h"
#include "OnscreenHudCanvas.h"
#include "PlayerSlots.h"
#include "ReplayDirector.h"
#include "SplitScreenScene.h"

#include <memory>

class CTennisApp;
class CBall;
class CPlayer;
class CNet;

// The running counts RecordMatchEvent keeps; the overlay shows the advantage,
// set-point and match-point counts.
struct CMatchEventCounts {
    int m_Advantages = 0;
    int m_BreakPoints = 0;
    int m_SetPoints = 0;
    int m_MatchPoints = 0;
};

class CTennisAppPresent {
public:
    explicit CTennisAppPresent(CTennisApp &app);
    ~CTennisAppPresent();
    CTennisAppPresent(const CTennisAppPresent &) = delete;
    CTennisAppPresent &operator=(const CTennisAppPresent &) = delete;

    CHud &Hud() { return *m_Hud; }
    CCinematic &Cinematic() { return *m_Cinematic; }
    CReplayDirector &Replay() { return *m_Replay; }
    CSplitScreenScene &SplitScreen() { return *m_SplitScreen; }
    CPlayerSlots &Slots() { return m_Slots; }
    const CPlayerSlots &Slots() const { return m_Slots; }
    const CMatchEventCounts &Counts() const { return m_Counts; }

    // A score or umpire event for the overlay: fills call-out slot 0 (the
    // change-ends notice slot 1) and keeps the counts the counted call-outs
    // show. y is in virtual pixels, -1 for the default place.
    void RecordMatchEvent(int team, int code, int second, float delay, int pointCode, int y, float hold);
    // Every call-out slot inactive (the match is torn down).
    void ClearCallouts();

    // The replay ball the replay director shows and the match's net (rebuilt
    // at rest and moved while a replay plays): the built-in match side's
    // unless set here.
    void SetReplayBall(CBall *ball) { m_ReplayBall = ball; }
    CBall *GetReplayBall() const;
    void SetNet(CNet *net) { m_Net = net; }
    CNet *GetNet() const;

    // The player each view follows in the cinematic scenes (slot 0..3, -1 none).
    void SetViewPlayer(int view, int slot);
    int GetViewPlayer(int view) const;

    // The two quads of the "replay" picture over a running replay.
    void RenderReplayBanner();

private:
    CTennisApp &m_App;
    COnscreenHudCanvas m_Canvas;
    std::unique_ptr<CHudHost> m_HudHost;
    std::unique_ptr<CCinematicHost> m_CinematicHost;
    std::unique_ptr<CReplayHost> m_ReplayHost;
    std::unique_ptr<CSplitScreenHost> m_SplitHost;
    std::unique_ptr<CHud> m_Hud;
    std::unique_ptr<CCinematic> m_Cinematic;
    std::unique_ptr<CReplayDirector> m_Replay;
    std::unique_ptr<CSplitScreenScene> m_SplitScreen;
    CPlayerSlots m_Slots;
    CMatchEventCounts m_Counts;
    CBall *m_ReplayBall = nullptr;
    CNet *m_Net = nullptr;
    int m_ViewPlayer[4] = {-1, -1, -1, -1};
};

// The player in a slot 0..3 (its player number); null when there is none.
CPlayer *FindSlotPlayer(int slot);

// The hosts CTennisAppPresent gives its parts (TennisAppPresentHosts.cpp,
// TennisAppCinematicHost.cpp, TennisAppReplayHost.cpp).
std::unique_ptr<CHudHost> MakeAppHudHost(CTennisApp &app);
std::unique_ptr<CCinematicHost> MakeAppCinematicHost(CTennisApp &app);
std::unique_ptr<CReplayHost> MakeAppReplayHost(CTennisApp &app);
std::unique_ptr<CSplitScreenHost> MakeAppSplitScreenHost(CTennisApp &app);
