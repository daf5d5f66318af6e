// What the cinematic director and the split-screen scene work with, answered
// from the camera system, the game state, the players (by slot), the court,
// the commentator and the application.
#include "TennisAppPresent.h"

#include "Camera.h"
#include "Clumps.h"
#include "Commentator.h"
#include "Court.h"
#include "Crowd.h"
#include "GameState.h"
#include "LineJudge.h"
#include "MenuScriptHandler.h"
#include "Pad.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "trace.h"

namespace {

// The scenes know players by slot number and not by pointer; -1 stands for no player.
int SlotOf(CTeamPlayer *player) { return player != nullptr ? player->GetPlayerNumber() : -1; }

// Takes the position from the frame's world matrix, parents' transforms included. A player without
// a frame gives its stored position instead, and no player at all gives the origin.
RwV3d FramePosition(CPlayer *player)
{
    RwFrame *frame = player != nullptr ? player->GetFrame() : nullptr;
    // Reached with either a missing player or a missing frame, so the player has to be tested
    // again before its position is read.
    if (frame == nullptr)
        return player != nullptr ? static_cast<const CPlayer *>(player)->GetPosition() : RwV3d{0.0f, 0.0f, 0.0f};
    return RwFrameGetLTM(frame)->pos;
}

// A button on any enabled pad, consumed.
bool AnyPadButton(CTennisApp &app)
{
    // The loop does not stop at the first press. Going on to the remaining pads consumes their
    // presses too, so that two players pressing together count as one answer and nothing is left
    // over for the next call.
    bool pressed = false;
    for (int i = 0; i < app.GetPadCount(); i++) {
        CPad *pad = app.GetPad(i);
        if (pad != nullptr && pad->IsEnabled() && pad->AnyButtonPressed(true))
            pressed = true;
    }
    return pressed;
}

// Players are passed in and out as slot numbers, and the slot is looked up afresh on each call, so
// no player pointer is kept between frames. For an empty slot the setters do nothing and the
// getters return a neutral value, which lets a scene run in singles without testing the slots
// itself.
class CAppCinematicHost : public CCinematicHost {
public:
    // Keeps a reference and not a copy, so the application must outlive the host.
    explicit CAppCinematicHost(CTennisApp &app) : m_App(app) {}

    void SetCurrentView(int view) override { gc_Camera.SetCurrentView(view); }
    void ClearToColour(int r, int g, int b) override { gc_Camera.ClearToColour(r, g, b); }
    void ProcessCamera(float dt) override { gc_Camera.Process(dt); }
    void ProcessAsCut() override { gc_Camera.ProcessAsCut(); }
    void SetCamera(const char *name) override { gc_Camera.SetCamera(name, false, 0, true); }
    CCameraDef *FindCameraDef(const char *name) override { return gc_Camera.FindCameraDef(name); }
    float GetCameraFadeTimeLeft() override
    {
        // GetCurrentCameraDef answers for the view that is current, so view 0 is selected just for
        // the question. The caller's view must be put back afterwards, or later camera calls would
        // act on view 0.
        const int view = gc_Camera.GetCurrentView();
        gc_Camera.SetCurrentView(0);
        const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
        gc_Camera.SetCurrentView(view);
        // A view without a camera definition gives -1, which a caller can tell from a time that
        // has just run down to 0.
        return def != nullptr ? def->GetEndGameTimeLeft() : -1.0f;
    }
    void PushCamera() override { gc_Camera.PushCamera(); }
    int PopCamera(bool restart) override { return gc_Camera.PopCamera(restart); }
    int GetCurrentCameraMode() override { return gc_Camera.GetCurrentCameraMode(); }
    void SelectDefaultCamera() override { gc_Camera.SelectDefaultCamera(); }

    int GetEndOfMatchScene() override { return gc_GameState.GetEndOfMatchScene(); }
    void SetEndOfMatchScene(int scene) override { gc_GameState.SetEndOfMatchScene(scene); }
    int GetWinningTeam() override { return gc_GameState.GetWinningTeam(); }
    int GetGameMode() override { return gc_GameState.GetGameMode(); }
    int GetArcadeRound() override { return gc_MenuScriptHandler.GetVariableIntValue("ARCADEROUND"); }
    bool IsSingles() override { return gc_GameState.IsSingles(); }
    // The index counts players in the game state's order, whereas the result is a slot number,
    // which is what the other calls of this host expect.
    int GetPlayerByIndex(int index) override { return SlotOf(gc_GameState.GetPlayerByIndex(index)); }
    int GetPlayer(int team, int index) override { return SlotOf(gc_GameState.GetPlayer(team, index)); }
    bool HaveEndsChanged() override { return gc_GameState.HaveEndsChanged(); }
    bool IsTieBreak() override { return gc_GameState.GetScore().IsTieBreak(); }
    int GetServingTeam() override { return gc_GameState.GetScore().GetServingTeam(); }
    int GetServiceSide() override { return gc_GameState.GetScore().GetServeSide(); }
    // The court end the team plays from (1 the top end).
    int GetServeOrderTeam(int team) override
    {
        // Just team 0's end is stored, and the other team has the opposite one: with end0 at 1,
        // team 0 gives 1 and team 1 gives 1 - 1 = 0.
        const int end0 = gc_GameState.GetScore().GetTeam0End();
        return team == 0 ? end0 : 1 - end0;
    }
    void OnCrowdEvent(int event) override { gc_GameState.OnCrowdEvent(event); }
    void SkipToGame() override { gc_GameState.SkipToGame(); }

    int GetTeam(int player) override
    {
        CPlayer *p = FindSlotPlayer(player);
        // An empty slot gives -1, which cannot be mistaken for team 0 or 1.
        return p != nullptr ? p->GetTeam() : -1;
    }
    bool IsHuman(int player) override
    {
        CPlayer *p = FindSlotPlayer(player);
        return p != nullptr && p->IsHumanControlled();
    }
    int GetPartner(int player) override
    {
        // Two steps can fail here, an empty slot or a player with no partner, and both give -1.
        CPlayer *p = FindSlotPlayer(player);
        CPlayer *partner = p != nullptr ? p->GetPartner() : nullptr;
        return partner != nullptr ? partner->GetPlayerNumber() : -1;
    }
    // Returns the number it was given when the slot is filled and -1 when it is not, so it also
    // serves as a test for whether the player exists.
    int GetPlayerNumber(int player) override { return FindSlotPlayer(player) != nullptr ? player : -1; }
    int GetCourtEnd(int player) override
    {
        CPlayer *p = FindSlotPlayer(player);
        // An empty slot reads as end 0, which is a real end as well. Use GetPlayerNumber where the
        // difference matters.
        return p != nullptr ? p->GetCourtEnd() : 0;
    }
    RwV3d GetPosition(int player) override
    {
        CPlayer *p = FindSlotPlayer(player);
        // The cast to const makes the call use the const form of GetPosition.
        return p != nullptr ? static_cast<const CPlayer *>(p)->GetPosition() : RwV3d{0.0f, 0.0f, 0.0f};
    }
    void SetPosition(int player, float x, float y, float z) override
    {
        if (CPlayer *p = FindSlotPlayer(player))
            p->SetPosition(x, y, z);
    }
    // Where the player's frame stands in the world, which need not equal the stored position that
    // GetPosition returns.
    RwV3d GetFramePosition(int player) override { return FramePosition(FindSlotPlayer(player)); }
    RwV3d GetHeadPos(int player) override
    {
        RwV3d head = {0.0f, 0.0f, 0.0f};
        if (CPlayer *p = FindSlotPlayer(player))
            p->GetHeadPos(&head);
        return head;
    }
    float GetTargetRotation(int player) override
    {
        CPlayer *p = FindSlotPlayer(player);
        // Naming CAnimChar in the call takes that class's own version, even if CPlayer declares or
        // overrides one of the same name.
        return p != nullptr ? p->CAnimChar::GetTargetRotation() : 0.0f;
    }
    void SetCurrentRotation(int player, float heading) override
    {
        if (CPlayer *p = FindSlotPlayer(player))
            p->SetCurrentRotation(heading);
    }
    void SetTargetRotation(int player, float heading) override
    {
        if (CPlayer *p = FindSlotPlayer(player))
            p->SetTargetRotation(heading);
    }
    void SetDirection(int player, float direction) override
    {
        if (CPlayer *p = FindSlotPlayer(player))
            p->SetDirection(direction);
    }
    void ClearDoneCalculation(int player) override
    {
        if (CPlayer *p = FindSlotPlayer(player))
            p->ClearDoneCalculation();
    }
    void SetDoneCalculation(int player) override
    {
        if (CPlayer *p = FindSlotPlayer(player))
            p->SetDoneCalculation();
    }
    bool HoldTrophy(int player) override
    {
        CPlayer *p = FindSlotPlayer(player);
        // The trophy is looked up by name among the clumps. If it is not found, or the slot is
        // empty, the player is left as it was and the scene is told so by false.
        RpClump *cup = gc_Clumps.Find("SLVCUP.DFF");
        if (p == nullptr || cup == nullptr)
            return false;
        p->SetHeldClump(cup, 1);
        return true;
    }
    float ChooseCinematicSequence(int player, int mode, bool) override
    {
        CPlayer *p = FindSlotPlayer(player);
        // The third argument of the interface is not used here. An empty slot answers 1.0, so the
        // caller still gets a positive number.
        return p != nullptr ? p->ChooseCinematicSequence((uint32_t)mode) : 1.0f;
    }
    float GetSceneEndTimeLeft(int player) override
    {
        CPlayer *p = FindSlotPlayer(player);
        // -1 marks an empty slot, the same convention GetCameraFadeTimeLeft uses for a missing
        // camera.
        return p != nullptr ? p->GetSceneEndTimeLeft() : -1.0f;
    }
    float GetPlayerMood(int slot) override
    {
        // The structure carries the question as well as the answer: the slot goes in through
        // m_Player and the mood comes back in m_Mood. It is zeroed first so that no field is
        // passed on unset, and a mood the commentator cannot give reads as 0.
        SPlayerMood mood = {};
        mood.m_Player = slot;
        return gc_Commentator.GetPlayerMood(&mood) ? mood.m_Mood : 0.0f;
    }
    void OnCinematicEnd() override { gc_Commentator.OnCinematicEnd(); }

    void LineJudgesSit() override { gc_Court.LineJudgesSit(); }
    bool StandLineJudge(int i, float x, float z) override
    {
        // The index is checked before the court is asked, so a number outside 0 to 3 is handled
        // like a judge who is not there.
        CLineJudge *judge = i >= 0 && i < 4 ? gc_Court.GetLineJudge(i) : nullptr;
        if (judge == nullptr)
            return false;
        // The judge is placed at height 0, and direction, current rotation and target rotation are
        // all given the same 90 degrees. Setting the current and target rotations alike leaves no
        // difference to turn through; changing one means changing the others.
        judge->SetPosition(x, 0.0f, z);
        judge->SetDirection(90.0f);
        judge->SetCurrentRotation(90.0f);
        judge->SetTargetRotationInt(90, 0.0f);
        judge->Stand(0.1f);
        return true;
    }
    void SetBallBoysHidden(bool hidden) override { gc_Court.SetBallBoysHidden(hidden); }
    RwV3d GetPlayerChairs() override
    {
        // The three offsets are returned as x, y and z in that order; GetPlayerChairsOffset
        // supplies the z.
        return RwV3d{gc_Court.GetPlayerChairsXOffset(), gc_Court.GetPlayerChairsYOffset(),
                     gc_Court.GetPlayerChairsOffset()};
    }
    // The arenas of this game carry one scoreboard object.
    bool HasSecondBoard() override { return false; }
    void UpdateScene(float dt) override
    {
        // Steps the world while a scene plays: first the court's own parts, then the teams, then
        // the players' shadows. Only the officials and the teams are given the time step.
        gc_Court.UpdateClock();
        gc_Court.UpdateCrowdReaction();
        gc_Court.UpdateBallSplats();
        gc_Court.UpdateOfficials(dt);
        gc_Court.UpdateOfficialShadows();
        gc_Court.UpdateScuffMarks();
        gc_Court.UpdateEffects();
        gc_GameState.ProcessTeams(dt);
        // This comes after ProcessTeams so that the shadows are updated from players who have
        // already been processed in this frame. Empty slots are passed over, as in singles.
        for (int slot = 0; slot < 4; slot++)
            if (CPlayer *p = FindSlotPlayer(slot))
                p->UpdateShadows();
    }

    // The application stores the slot number itself, so no conversion is needed here in either
    // direction.
    void SetViewPlayer(int view, int player) override { m_App.SetViewPlayer(view, player); }
    int GetViewPlayer(int view) override { return m_App.GetViewPlayer(view); }
    // Drawing is the match's work; it is given the application along with the view to draw.
    void RenderScene(int view) override { m_App.Match().RenderScene(m_App, view); }
    void RequestEndSplitScreen() override { m_App.RequestEndSplitScreen(); }
    void UpdateHUD(float dt) override { m_App.UpdateHUD(dt); }
    int GetMatchOverState() override { return m_App.GetMatchOverState(); }
    bool IsExitRequested() override { return m_App.IsExitRequested(); }
    void StartFadeOut() override { m_App.StartFadeOut(); }

private:
    // Borrowed; see the constructor for how long it has to live.
    CTennisApp &m_App;
};

// Answers the split-screen scene from the same global game state, camera and court as the
// cinematic host, so a change made through one is seen through the other. Its calls on players
// cover all four slots at once instead of taking a slot number.
class CAppSplitScreenHost : public CSplitScreenHost {
public:
    explicit CAppSplitScreenHost(CTennisApp &app) : m_App(app) {}

    // The application's state is a number; whatever is not 0 counts as over here, while the
    // cinematic host passes the number through.
    bool IsMatchOver() override { return m_App.GetMatchOverState() != 0; }
    bool IsExitRequested() override { return m_App.IsExitRequested(); }
    int GetGameMode() override { return gc_GameState.GetGameMode(); }
    bool HaveEndsChanged() override { return gc_GameState.HaveEndsChanged(); }
    int GetEndOfMatchScene() override { return gc_GameState.GetEndOfMatchScene(); }
    void ChooseSplitScreenScene() override { gc_Commentator.ChooseSplitScreenScene(); }
    unsigned int GetSceneFlags() override { return (unsigned int)gc_Commentator.GetSceneFlags(); }
    void ProcessReaction(float dt) override { gc_Commentator.ProcessReaction(dt); }
    void SetBallBoysHidden(bool hidden) override { gc_Court.SetBallBoysHidden(hidden); }
    void SetOfficialsDetailLevel(int level) override { gc_Court.SetOfficialsDetailLevel(level); }
    void SetPlayersState(int state) override
    {
        // Slots without a player are skipped, so the same loop serves singles and doubles.
        for (int slot = 0; slot < 4; slot++)
            if (CPlayer *p = FindSlotPlayer(slot))
                p->SetState(state);
    }
    void SetPlayersDetailLevel(int level) override
    {
        for (int slot = 0; slot < 4; slot++)
            if (CPlayer *p = FindSlotPlayer(slot))
                p->SetDetailLevel(level);
    }
    void ResetPlayersHeadAnim() override
    {
        for (int slot = 0; slot < 4; slot++)
            if (CPlayer *p = FindSlotPlayer(slot))
                p->SetHeadAnim(-1, 1.0f, 0.0f);
    }
    bool IsMatchHeld() override { return m_App.IsMatchHeld(); }
    bool IsPaused() override { return m_App.IsPaused(); }
    bool IsMenuFinished() override { return gc_MenuScriptHandler.IsMenuFinished(false); }
    void Resume() override { m_App.Resume(); }
    void SetCurrentView(int view) override { gc_Camera.SetCurrentView(view); }
    void UpdateMenus(float dt) override { gc_MenuScriptHandler.Update(dt); }
    void UpdateCrowd(float dt) override { gc_Crowd.Update(dt); }
    // Asking consumes the press, so a second call in the same frame does not see it again. Call it
    // once and keep the result.
    bool AnyButtonPressed() override { return AnyPadButton(m_App); }
    void SkipToGame() override { gc_GameState.SkipToGame(); }
    void RequestExitCourt() override { m_App.RequestExitCourt(); }

private:
    CTennisApp &m_App;
};

} // namespace

// Gives other source files access to the helper above, which is local to this one. The presses are
// consumed here too.
bool AnyEnabledPadButton(CTennisApp &app) { return AnyPadButton(app); }

// The caller owns the host and must destroy it before the application it refers to.
std::unique_ptr<CCinematicHost> MakeAppCinematicHost(CTennisApp &app)
{
    return std::make_unique<CAppCinematicHost>(app);
}

// Ownership and lifetime are as for the cinematic host; the two hosts are separate objects that
// may share one application.
std::unique_ptr<CSplitScreenHost> MakeAppSplitScreenHost(CTennisApp &app)
{
    return std::make_unique<CAppSplitScreenHost>(app);
}
