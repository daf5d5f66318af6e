// CHud: what is drawn over a running match. A score panel rises from the
// bottom edge between points and, behind two sliding doors, alternates
// between the points of the game and the games of every set; call-out boxes
// show the umpire's calls and score events; a change-ends notice; a pulsing
// replay marker; and, in the split-screen scene, the caption of the player in
// view. The application owns one, advances it with Update once per frame and
// draws it with Render inside the overlay view.
#pragma once

#include "HudCanvas.h"
#include "HudHost.h"

#include <string>

// Call-out codes: what a slot says.
enum : int {
    hudDOUBLEFAULT = -18,
    hudGAMEOVER = -17,
    hudFAULT = -16,
    hudTIEBREAK = -15,
    hudSETPOINT = -14,
    hudWINNER = -13,
    hudCHANGEENDS = -12,
    hudNET = -9,
    hudOUT = -8,
    hudMATCHPOINT = -7,
    hudGAMESETMATCH = -6,
    hudGAMESET = -5,
    hudGAME = -4,
    hudDEUCE = -3,
    hudBREAKPOINT = -2,
    hudADVANTAGE = -1,
};

constexpr int hudCALLOUTSLOTS = 4;
// A call-out is composed in room for this many characters.
constexpr int hudCALLOUTTEXTSIZE = 199;

constexpr int hudPANELHIDDEN = 550;
constexpr int hudPANELSHOWN = 380;
constexpr int hudDOORSCLOSED = 64;
constexpr int hudDOORSOPEN = 315;

struct CHudCallout {
    bool m_Active = false;
    int m_Team = 0;
    int m_Code = 0;
    int m_SecondCode = 0;
    int m_PointCode = 0;
    float m_Delay = 0.0f;
    float m_Y = 0.0f;
    float m_Alpha = 0.0f;
    float m_ShownTime = 0.0f;
    float m_Hold = 0.0f;
};

struct CHudPanel {
    int m_View = 1;                  // 1 points of the game, 2 games of each set
    int m_Top = hudPANELHIDDEN;
    int m_Speed = 0;                 // -12 rising, +8 sinking
    int m_DoorHalfWidth = hudDOORSCLOSED;
    int m_DoorSpeed = 0;             // +16 opening, -24 or -32 closing
    float m_Alpha = 0.0f;
};

class CHud {
public:
    CHud(CHudHost &host, CHudCanvas &canvas) : m_Host(host), m_Canvas(canvas) {}

    void Update(float dt);
    void Render();
    void RenderScorePanel();
    void RenderCallouts();

    // Fills a slot (0 every call-out, 1 the change-ends notice), replacing
    // whatever it showed.
    void PostCallout(int slot, int team, int code, int secondCode, int pointCode, float delay, float y, float hold);
    void ClearCallouts();
    // A new court's panel: below the screen on the points view, its doors
    // closed and its view timer full, whatever the last match left (a
    // finished match leaves it standing open on its games).
    void ResetPanel();
    // The running counts of the side a call-out names.
    void SetCalloutCounts(int advantages, int setPoints, int matchPoints);

    // The text a slot shows; empty for an unknown code.
    std::string ComposeCalloutText(const CHudCallout &slot) const;

    void SetReplayBanner(bool on) { m_ReplayBanner = on; }
    void ShowReplayIcon(bool on) { m_ReplayIcon = on; }
    void ShowOverlays(bool on) { m_Overlays = on; }
    bool IsReplayIconShown() const { return m_ReplayIcon; }
    bool AreOverlaysShown() const { return m_Overlays; }

    CHudCallout &GetCallout(int slot) { return m_Callouts[slot]; }
    CHudPanel &GetPanel() { return m_Panel; }
    static float &ViewTimer();

private:
    // holdWaits: its shown time stands still unless it is already fading out.
    void UpdateCallout(CHudCallout &slot, float dt, bool holdWaits = false);
    void UpdatePanel(float dt);
    void RenderCaption();
    void RenderPointsView(int rows);
    void RenderGamesView();
    void DrawBarPieces(float x, float y, float w, float h);
    std::string PlayerName(int team, int member) const;
    std::string NamedForm(const char *define, int count, int team) const;
    bool MatchOver() const { return m_Host.GetMatchOverState() != 0; }

    CHudHost &m_Host;
    CHudCanvas &m_Canvas;
    CHudCallout m_Callouts[hudCALLOUTSLOTS];
    CHudPanel m_Panel;
    int m_AdvantageCount = 0;
    int m_SetPointCount = 0;
    int m_MatchPointCount = 0;
    bool m_ReplayBanner = true;
    bool m_ReplayIcon = false;
    bool m_Overlays = true;
};
