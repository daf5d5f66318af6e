// The application's presentation of a match: its parts and their hosts, the
// match event recorder that fills the overlay's call-out slots, the replay
// banner, and CTennisApp's calls that reach them.
#include "TennisAppPresent.h"

#include "GameState.h"
#include "MatchAccessors.h"
#include "MenuScriptHandler.h"
#include "NameShortening.h"
#include "Onscreen.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "WorldGroupTournament.h"
#include "trace.h"

#include <cstring>

// Matches on the player number, not on team and member order, so a slot is found wherever its
// player stands in the two teams. Gives null for a slot outside 0 to 3, for a number nobody holds,
// and for a holder that is not a CPlayer, since the cast then fails.
CPlayer *FindSlotPlayer(int slot)
{
    if (slot < 0 || slot > 3)
        return nullptr;
    for (int team = 0; team < 2; team++)
        for (int member = 0; member < 2; member++) {
            CTeamPlayer *player = gc_GameState.GetPlayer(team, member);
            if (player != nullptr && player->GetPlayerNumber() == slot)
                return dynamic_cast<CPlayer *>(player);
        }
    return nullptr;
}

CTennisAppPresent::CTennisAppPresent(CTennisApp &app) : m_App(app), m_Canvas(gc_Onscreen)
{
    // The order matters: each part takes its host by reference, so the hosts must exist first, and
    // the split-screen scene also takes the cinematic director made two lines above it.
    m_HudHost = MakeAppHudHost(app);
    m_CinematicHost = MakeAppCinematicHost(app);
    m_ReplayHost = MakeAppReplayHost(app);
    m_SplitHost = MakeAppSplitScreenHost(app);
    m_Hud = std::make_unique<CHud>(*m_HudHost, m_Canvas);
    m_Cinematic = std::make_unique<CCinematic>(*m_CinematicHost);
    m_Replay = std::make_unique<CReplayDirector>(*m_ReplayHost);
    m_SplitScreen = std::make_unique<CSplitScreenScene>(*m_SplitHost, *m_Cinematic);
}

// Members are destroyed in reverse order of declaration, so the split-screen scene goes before the
// cinematic director it was given, and the parts go before their hosts and the canvas. Keep that
// order in the class when adding members.
CTennisAppPresent::~CTennisAppPresent() = default;

// Works in three steps: the change-ends notice is written straight into its slot and returns
// early; other events raise the counts held by the teams and the score; then the latest counts and
// the call-out go to the overlay.
void CTennisAppPresent::RecordMatchEvent(int team, int code, int second, float delay, int pointCode, int y, float hold)
{
    if (code == hudCHANGEENDS) {
        // The notice has its own slot and place; the counts stay as they are.
        CHudCallout &notice = m_Hud->GetCallout(1);
        // Writing the fields directly replaces a notice still on show, restarting its delay and
        // shown time. The place comes to 160 * 0.875 = 140, and a hold of 2.0 becomes 2.4.
        notice.m_Active = true;
        notice.m_Code = hudCHANGEENDS;
        notice.m_Delay = delay;
        notice.m_Alpha = 0.05f;
        notice.m_ShownTime = 0.0f;
        notice.m_Y = 160.0f * 0.875f;
        notice.m_Hold = hold * 1.2f;
        return;
    }
    // The index must be 0 or 1 before the lookups below, because the opponent is found as 1 -
    // team; a team of 5 would ask for team -4.
    if (team != 0 && team != 1) {
        Trace(0, TRACE_MAIN, "RecordMatchEvent: team %d taken as team 0\n", team);
        team = 0;
    }
    CTeam *named = gc_GameState.GetTeam(team);
    CTeam *other = gc_GameState.GetTeam(1 - team);
    CMatchScore &score = gc_GameState.GetScore();
    if (code == hudDEUCE)
        score.SetDeuceCount(score.GetDeuceCount() + 1);
    if (code == hudADVANTAGE && named != nullptr) {
        // The count shown is that of the team that gained the advantage last, not a sum over both.
        // If team 1 has its first and team 0 then gets its third, the value goes from 1 to 3.
        m_Counts.m_Advantages = named->GetAdvantageCount() + 1;
        named->SetAdvantageCount(m_Counts.m_Advantages);
    }
    if (second == hudADVANTAGE && other != nullptr) {
        m_Counts.m_Advantages = other->GetAdvantageCount() + 1;
        other->SetAdvantageCount(m_Counts.m_Advantages);
    }
    // The stake belongs to the named team when the code outranks the second
    // code, else to the other team.
    CTeam *stake = code > second ? named : other;
    // Equal codes fail the "greater than" test, so the stake then goes to the other team. With no
    // such team, the counts stay as they were.
    if (stake != nullptr) {
        if (pointCode == hudBREAKPOINT) {
            m_Counts.m_BreakPoints = stake->GetBreakPointCount() + 1;
            stake->SetBreakPointCount(m_Counts.m_BreakPoints);
        } else if (pointCode == hudSETPOINT) {
            m_Counts.m_SetPoints = stake->GetSetPointCount() + 1;
            stake->SetSetPointCount(m_Counts.m_SetPoints);
        } else if (pointCode == hudMATCHPOINT) {
            m_Counts.m_MatchPoints = stake->GetMatchPointCount() + 1;
            stake->SetMatchPointCount(m_Counts.m_MatchPoints);
        }
    }
    // Sent for every event that gets this far, so an event that raises nothing repeats the values
    // left by earlier ones.
    m_Hud->SetCalloutCounts(m_Counts.m_Advantages, m_Counts.m_SetPoints, m_Counts.m_MatchPoints);
    // Only -1 selects a default place; a y of 0 is a real position. With y -1, a delay of exactly
    // 0 gives 270 * 0.875 = 236.25 and any other delay gives 340 * 0.875 = 297.5, while a y of 200
    // gives 175.
    const float place = y != -1 ? (float)y : delay == 0.0f ? 270.0f : 340.0f;
    // Codes are kept as the 16-bit values the slot holds.
    m_Hud->PostCallout(0, team, (short)code, (short)second, (short)pointCode, delay, place * 0.875f, hold);
}

void CTennisAppPresent::ClearCallouts() { m_Hud->ClearCallouts(); }

CBall *CTennisAppPresent::GetReplayBall() const
{
    if (m_ReplayBall != nullptr)
        return m_ReplayBall;
    // The application's match may be of another class; the cast then gives null, and so does this
    // getter. Callers must allow for that.
    const CTennisAppMatch *match = dynamic_cast<const CTennisAppMatch *>(&m_App.Match());
    return match != nullptr ? match->GetReplayBall() : nullptr;
}

CNet *CTennisAppPresent::GetNet() const
{
    if (m_Net != nullptr)
        return m_Net;
    const CTennisAppMatch *match = dynamic_cast<const CTennisAppMatch *>(&m_App.Match());
    return match != nullptr ? match->GetNet() : nullptr;
}

void CTennisAppPresent::SetViewPlayer(int view, int slot)
{
    if (view < 0 || view > 3) {
        Trace(0, TRACE_MAIN, "SetViewPlayer: view %d out of range\n", view);
        return;
    }
    // A bad view is refused, but a bad slot is stored as "none": slot 4 leaves the view with -1.
    m_ViewPlayer[view] = slot >= 0 && slot <= 3 ? slot : -1;
}

int CTennisAppPresent::GetViewPlayer(int view) const { return view >= 0 && view <= 3 ? m_ViewPlayer[view] : -1; }

void CTennisAppPresent::RenderReplayBanner()
{
    if (!m_App.IsReplaying() || m_App.IsPaused())
        return;
    COnscreen &o = gc_Onscreen;
    o.Begin();
    o.SetImage(8);
    // The picture holds two halves, split at v = 0.5. The translucent white half is drawn first
    // and the pulsing red one after it, 10 units away in y, so red lies on top where they overlap.
    o.SetQuadRect(192.0f, 40.0f, 256.0f, 64.0f);
    o.SetQuadColour(255, 255, 255, 192);
    o.SetQuadUVs(0.0f, 0.5f, 1.0f, 1.0f);
    o.DrawTexturedQuad();
    // A pulse of 0 gives 128 and 0.5 gives 192; a pulse of 1 gives 256, one more than a colour
    // channel holds, hence the cap.
    int red = (int)(m_App.GetPulse() * 128.0f + 128.0f);
    if (red > 255)
        red = 255;
    o.SetQuadRect(192.0f, 30.0f, 256.0f, 64.0f);
    o.SetQuadColour(red, 0, 0, 255);
    o.SetQuadUVs(0.0f, 0.0f, 1.0f, 0.5f);
    o.DrawTexturedQuad();
    o.End();
}

// ---------------------------------------------------------------- CTennisApp's side

void CTennisApp::RecordMatchEvent(int team, int code, int second, float delay, int pointCode, int y, float hold)
{
    m_Present->RecordMatchEvent(team, code, second, delay, pointCode, y, hold);
}

void CTennisApp::ClearCallouts() { m_Present->ClearCallouts(); }

void CTennisApp::PrepareCourtPresentation()
{
    m_Present->Hud().ResetPanel();
    m_Present->Hud().ShowReplayIcon(false);
    m_Present->Hud().ShowOverlays(true);
}
void CTennisApp::UpdateHUD(float seconds) { m_Present->Hud().Update(seconds); }
void CTennisApp::RenderHUD() { m_Present->Hud().Render(); }
void CTennisApp::RenderReplayBanner() { m_Present->RenderReplayBanner(); }
void CTennisApp::ShowReplayIcon(bool on) { m_Present->Hud().ShowReplayIcon(on); }
void CTennisApp::ShowOverlays(bool on) { m_Present->Hud().ShowOverlays(on); }
void CTennisApp::SetViewPlayer(int view, int slot) { m_Present->SetViewPlayer(view, slot); }
int CTennisApp::GetViewPlayer(int view) const { return m_Present->GetViewPlayer(view); }

bool CTennisApp::SetGamePlayers(int pad0, int pos0, int pad1, int pos1, int pad2, int pos2, int pad3, int pos3)
{
    const bool singles = m_Present->Slots().SetGamePlayers(pad0, pos0, pad1, pos1, pad2, pos2, pad3, pos3);
    // The slot table works out singles or doubles from the places; copying the answer to the match
    // state keeps the two in agreement.
    gc_GameState.SetSingles(singles);
    return singles;
}

void CTennisApp::SetControllerAssignment(int slot, int pad) { m_Present->Slots().SetControllerAssignment(slot, pad); }
int CTennisApp::GetControllerAssignment(int slot) const { return m_Present->Slots().GetControllerAssignment(slot); }
int CTennisApp::CountAssignedControllers() const { return m_Present->Slots().CountAssignedControllers(); }
int CTennisApp::GetPlayerPosition(int slot) const { return m_Present->Slots().GetPlayerPosition(slot); }
int CTennisApp::GetPlayerModel(int slot) const { return m_Present->Slots().GetPlayerModel(slot); }
bool CTennisApp::IsDoubles() const { return m_Present->Slots().IsDoubles(); }

int CTennisApp::SetPlayerModel(int slot, int index)
{
    return m_Present->Slots().SetPlayerModel(slot, index, m_RosterSize);
}

float CTennisApp::GetDifficultyFactor(bool ai)
{
    CDifficultyInputs in;
    in.m_Level = ai ? gc_GameState.GetDifficultyLevel() : gc_GameState.GetDifficulty();
    in.m_CurrentSet = gc_GameState.GetScore().GetCurrentSet();
    in.m_SetsPerMatch = gc_GameState.GetSetsPerMatch();
    in.m_GameMode = gc_GameState.GetGameMode();
    in.m_ArcadeRound = gc_MenuScriptHandler.GetVariableIntValue("ARCADEROUND");
    // Without a tournament, the cup fields keep the defaults of CDifficultyInputs.
    if (const SWorldGroupTournament *cup = GetWorldGroupTournament()) {
        in.m_CupRound = cup->m_Round;
        const int tie = cup->m_CurrentTie;
        // A tie index outside the table falls back to rubber 1 instead of reading past m_Ties.
        in.m_NextRubber = tie >= 0 && tie < WORLD_GROUP_TIES ? cup->m_Ties[tie].m_NextRubber : 1;
    }
    // The leading :: is needed, as the member function of the same name would otherwise hide the
    // free one.
    return ::GetDifficultyFactor(in);
}

void CTennisApp::ShortenNameToWidth(char *out, int outSize, const char *name, int font, int maximum)
{
    ::ShortenNameToWidth(out, outSize, name, maximum,
                         [font](const char *text) { return gc_Onscreen.GetTextWidth(font, text); });
}

// ---------------------------------------------------------------- replays and split screen

void CTennisApp::BeginReplay()
{
    m_Present->Replay().BeginReplay();
    // Read back from the director, not assumed true, so the application's flag stays off if no
    // replay is running after the call.
    SetReplaying(m_Present->Replay().IsReplaying());
}

void CTennisApp::ExitReplay()
{
    m_Present->Replay().ExitReplay();
    SetReplaying(false);
}

void CTennisApp::UpdateReplay(float seconds) { m_Present->Replay().UpdateReplay(seconds); }
bool CTennisApp::IsMatchHeld() const { return m_Present->Replay().IsMatchHeld(); }

void CTennisApp::InitSplitScreen(float seconds)
{
    // Cleared before the scene starts, so the request is used up even when the scene does not come
    // on.
    m_SplitStartRequested = false;
    m_Present->SplitScreen().Init(seconds);
    m_SplitScreen = m_Present->SplitScreen().IsOn();
}

void CTennisApp::EndSplitScreen()
{
    m_Present->SplitScreen().End();
    m_SplitScreen = false;
    m_SplitEndRequested = false;
}

void CTennisApp::UpdateSplitScreen(float seconds)
{
    // The frame's own fade does not run during the scene; the scene's does.
    CSplitScreenScene &scene = m_Present->SplitScreen();
    // The fade level makes a round trip each frame: the scene gets the application's level before
    // its update, and the result is copied back after it for the next frame to start from.
    if (m_FadingOut)
        scene.StartFadeOut(m_FadeLevel);
    scene.Update(seconds);
    if (m_FadingOut)
        m_FadeLevel = scene.GetFadeLevel();
    // The end is only requested here; EndSplitScreen() does the actual ending and clears the
    // request.
    if (scene.IsEndRequested())
        RequestEndSplitScreen();
}

void CTennisApp::RenderSplitScreen() { m_Present->SplitScreen().Render(); }

// The caller owns the result and must hand it to DeleteTennisAppPresent. The pair lets code that
// has only a forward declaration of the class create and destroy it, with the destructor properly
// run.
CTennisAppPresent *MakeTennisAppPresent(CTennisApp &app) { return new CTennisAppPresent(app); }
void DeleteTennisAppPresent(CTennisAppPresent *present) { delete present; }
