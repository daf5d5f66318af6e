// The cameras' match, court and application hosts over gc_GameState,
// gc_Court and the application (see TennisAppCameraHosts.h).
#include "TennisAppCameraHosts.h"

#include "Ball.h"
#include "CameraHost.h"
#include "Clumps.h"
#include "Court.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "TennisAppMatchHosts.h"
#include "TennisAppPresent.h"
#include "Umpire.h"

namespace {

// The cameras place themselves about the court's centre: a ball's position from
// there, or false when there is no ball.
bool BallFromCourtCentre(CBall *ball, RwV3d *out)
{
    // With no ball, out is left untouched, so a caller must test the result before it reads the
    // position.
    if (ball == nullptr)
        return false;
    // The ball's own coordinates go into out first and the centre is then taken off in place: a
    // ball at x 12 on a court centred at x 10 comes out as x 2.
    ball->GetPositionXYZ(&out->x, &out->y, &out->z);
    out->x -= gc_Court.GetCentreX();
    out->y -= gc_Court.GetCentreY();
    out->z -= gc_Court.GetCentreZ();
    return true;
}

// A match player as the cameras see it.
class CCameraPlayerView : public ICameraPlayer {
public:
    // Borrowed from the match, not owned. It may be null, which is why the getters below have a
    // fallback value each.
    CPlayer *player = nullptr;
    RwV3d GetHeadPos() const override
    {
        // The origin is what a view without a player reports as its head position.
        RwV3d at = {0.0f, 0.0f, 0.0f};
        if (player != nullptr)
            player->GetHeadPos(&at);
        return at;
    }
    RwMatrix GetFrameMatrix() const override
    {
        // RwFrameGetMatrix gives the frame's own modelling matrix, relative to its parent, and not
        // the world matrix RwFrameGetLTM would give. It is returned by value, so the caller cannot
        // move the player through it.
        RwFrame *frame = player != nullptr ? player->GetFrame() : nullptr;
        if (frame != nullptr)
            return *RwFrameGetMatrix(frame);
        // The braces zero the whole matrix, position and flags included, which leaves just the
        // three diagonal ones to set for an identity.
        RwMatrix identity{};
        identity.right.x = identity.up.y = identity.at.z = 1.0f;
        return identity;
    }
    const char *GetName() const override
    {
        const CTeamPlayer *named = player;
        // A missing player and a player without a name both read as an empty string, so the caller
        // can use the result without a null test.
        return named != nullptr && named->GetName() != nullptr ? named->GetName() : "";
    }
};

// Forwards the cameras' questions to gc_GameState and wraps the players it gets back in views held
// by this object. The pointers handed out therefore point into the host: nobody frees them, and a
// later request for the same place refills the same view.
class CAppCameraGame : public ICameraGame {
public:
    bool IsSingles() override { return gc_GameState.IsSingles(); }
    bool IsGameOnscreen() override { return gc_GameState.IsGameOnscreen(); }
    bool GetBallPosition(RwV3d *out) override
    {
        return BallFromCourtCentre(gc_GameState.GetBall(), out);
    }
    ICameraPlayer *GetPlayer(int team, int index) override
    {
        // The range test has to come first, because the next line indexes the two by two table of
        // views with these numbers before the game state sees them.
        if (team < 0 || team > 1 || index < 0 || index > 1)
            return nullptr;
        // The view that is filled depends on how the player was asked for: team 1, index 0 uses
        // m_Team[1][0], while the same player asked for by index uses an entry of m_ByIndex. Two
        // pointers may thus differ and still stand for one player.
        return View(m_Team[team][index], gc_GameState.GetPlayer(team, index));
    }
    ICameraPlayer *GetPlayerByIndex(int index) override
    {
        if (index < 0 || index > 3)
            return nullptr;
        // As with GetPlayer, the index must already be known to lie within 0 to 3 here, since it
        // selects the view to refill.
        return View(m_ByIndex[index], gc_GameState.GetPlayerByIndex(index));
    }
    int GetWinningTeam() override { return gc_GameState.GetWinningTeam(); }
    int GetServeOrderTeam(int which) override { return gc_GameState.GetServeOrderTeam(which); }
    void GetPerfectCameraPosition(int mode, float *x, float *y, float *z, float *fov, float *extra) override
    {
        gc_GameState.GetPerfectCameraPosition(mode, x, y, z, fov, extra);
    }
    void SkipToGame() override { gc_GameState.SkipToGame(); }
    void SetMenuPageShown(bool shown) override { gc_GameState.SetMenuPageShown(shown); }

private:
    static ICameraPlayer *View(CCameraPlayerView &view, CTeamPlayer *player)
    {
        // The cast yields null both for a null player and for a team player that is not a CPlayer.
        // The view is overwritten either way, so a pointer kept from an earlier call then falls
        // back to the defaults of CCameraPlayerView.
        view.player = dynamic_cast<CPlayer *>(player);
        return view.player != nullptr ? &view : nullptr;
    }
    CCameraPlayerView m_Team[2][2];
    CCameraPlayerView m_ByIndex[4];
};

// The court's models the camera events turn and move.
void TurnOrMoveModel(const char *name, int axis, float amount, bool turn)
{
    // A null name is stopped before the lookup, and a name the court does not know ends the call
    // without effect, so a camera event may name a model that this arena lacks.
    RpClump *clump = name != nullptr ? gc_Court.FindClump(name) : nullptr;
    if (clump == nullptr)
        return;
    // An axis outside 0 to 2 changes nothing, whether turning or moving.
    if (turn) {
        if (axis == 0)
            CClumps::RotateClumpX(clump, amount, false);
        else if (axis == 1)
            CClumps::RotateClumpY(clump, amount, false);
        else if (axis == 2)
            CClumps::RotateClumpZ(clump, amount, false);
    } else if (axis >= 0 && axis <= 2) {
        // The amount goes to the chosen axis and zero to the other two: axis 1 with 0.5 moves the
        // clump by (0, 0.5, 0).
        CClumps::MoveClump(clump, axis == 0 ? amount : 0.0f, axis == 1 ? amount : 0.0f, axis == 2 ? amount : 0.0f);
    }
}

class CAppCameraCourt : public ICameraCourt {
public:
    // The arena's files carry no clear colour: a court view clears to black.
    RwRGBA GetClearColour() override { return RwRGBA{0, 0, 0, 255}; }
    RwV3d GetCentre() override { return RwV3d{gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ()}; }
    bool GetUmpirePosition(RwV3d *out) override
    {
        CUmpire *umpire = gc_Court.GetUmpire();
        // Without an umpire the call to GetHeadPos is skipped and out keeps its old contents, so
        // the result must be checked first.
        return umpire != nullptr && umpire->GetHeadPos(out);
    }
    void SetStartCamera(const char *name) override { gc_Court.SetStartCamera(name); }
    void RotateModel(const char *name, int axis, float degrees) override { TurnOrMoveModel(name, axis, degrees, true); }
    void MoveModel(const char *name, int axis, float metres) override { TurnOrMoveModel(name, axis, metres, false); }
    void SetPlayersVisible(bool on) override { gc_Court.SetPlayersVisible(on); }
    void EnableLineJudges(int end) override { gc_Court.EnableLineJudges(end); }
    void DisableLineJudges(int end) override { gc_Court.DisableLineJudges(end); }
    void EnableBallBoy(int i) override { gc_Court.EnableBallBoy(i); }
    void DisableBallBoy(int i) override { gc_Court.DisableBallBoy(i); }
    void EnableDff(const char *name) override { gc_Court.EnableDff(name); }
    void DisableDff(const char *name) override { gc_Court.DisableDff(name); }
};

CTennisAppMatch *AppMatch()
{
    // Null means either that there is no application yet or that its match is of another class.
    // Callers have to allow for both.
    CTennisApp *app = GetTennisApp();
    return app != nullptr ? dynamic_cast<CTennisAppMatch *>(&app->Match()) : nullptr;
}

// The application: its screen, pads, view players, replay ball, overlay
// switches and the menus.
class CAppCameraApp : public ICameraApp {
public:
    // Without an application the screen is taken as 640 by 448, so the two sizes always give a
    // usable, non-zero aspect together when it is absent.
    int GetScreenWidth() override { return GetTennisApp() != nullptr ? GetTennisApp()->GetWidth() : 640; }
    int GetScreenHeight() override { return GetTennisApp() != nullptr ? GetTennisApp()->GetHeight() : 448; }
    int ShowRaster(RwCamera *camera) override
    {
        return GetTennisApp() != nullptr ? GetTennisApp()->ShowRaster(camera) : 0;
    }
    // The application keeps a view's player as its player slot (0 to 3).
    void SetViewPlayer(int view, ICameraPlayer *player) override
    {
        CTennisApp *app = GetTennisApp();
        if (app == nullptr)
            return;
        // The interface pointer is turned back into this file's own view to reach the CPlayer
        // inside. A null player or another implementation of ICameraPlayer gives null here, and
        // the slot then stays -1.
        const CCameraPlayerView *seen = dynamic_cast<const CCameraPlayerView *>(player);
        int slot = -1;
        // The slot is found by comparing pointers with the match's four players. Empty slots are
        // skipped, so a view whose player is null cannot match one of them. A player in slot 2
        // leads to SetViewPlayer(view, 2); one not found is passed on as -1.
        if (CTennisAppMatch *match = AppMatch(); match != nullptr && seen != nullptr)
            for (int i = 0; i < 4; i++)
                if (match->GetPlayer(i) != nullptr && match->GetPlayer(i) == seen->player)
                    slot = i;
        app->SetViewPlayer(view, slot);
    }
    ICameraPlayer *GetViewPlayer(int view) override
    {
        CTennisApp *app = GetTennisApp();
        CTennisAppMatch *match = AppMatch();
        // The bounds on view protect m_ViewPlayers, which holds four entries.
        if (app == nullptr || match == nullptr || view < 0 || view >= 4)
            return nullptr;
        // The reverse of SetViewPlayer: the application's slot number is turned into a player
        // again and wrapped in the view kept for this screen view.
        m_ViewPlayers[view].player = match->GetPlayer(app->GetViewPlayer(view));
        return m_ViewPlayers[view].player != nullptr ? &m_ViewPlayers[view] : nullptr;
    }
    bool IsReplaying() override { return GetTennisApp() != nullptr && GetTennisApp()->IsReplaying(); }
    bool GetReplayBallPosition(RwV3d *out) override
    {
        CTennisApp *app = GetTennisApp();
        // An absent application is treated as an absent ball, so both cases return false through
        // the shared helper and leave out alone.
        return BallFromCourtCentre(app != nullptr ? app->Present().GetReplayBall() : nullptr, out);
    }
    void StartFadeOut() override
    {
        if (GetTennisApp() != nullptr)
            GetTennisApp()->StartFadeOut();
    }
    void SetupPlayerDetailLevels(const RwV3d &camera, float factor) override
    {
        if (GetTennisApp() != nullptr)
            GetTennisApp()->Match().SetupPlayerDetailLevels(camera, factor);
    }
    int CountAssignedControllers() override
    {
        // One controller is assumed while there is no application.
        return GetTennisApp() != nullptr ? GetTennisApp()->CountAssignedControllers() : 1;
    }
    bool CameraControlPressed(int pad) override
    {
        CPad *p = GetTennisApp() != nullptr ? GetTennisApp()->GetPad(pad) : nullptr;
        return p != nullptr && p->CameraControlPressed();
    }
    void ShowPlayerCaptions(bool on) override { SetPlayerCaptionsShown(on); }
    void ShowOverlays(bool on) override
    {
        if (GetTennisApp() != nullptr)
            GetTennisApp()->ShowOverlays(on);
    }
    void ShowReplayIcon(bool on) override
    {
        if (GetTennisApp() != nullptr)
            GetTennisApp()->ShowReplayIcon(on);
    }
    void SetMenuVariable(const char *name, int value) override { gc_MenuScriptHandler.SetVariableInt(name, value); }
    void GotoMenu(const char *name) override { gc_MenuScriptHandler.GotoMenu(name, 0, false, 0); }
    void EndMenu() override { gc_MenuScriptHandler.EndMenu(0); }

private:
    // One entry for each view, so that asking for the player of view 1 does not change the pointer
    // already given out for view 0.
    CCameraPlayerView m_ViewPlayers[4];
};

// The three hosts live as long as the program, and the accessors below hand out references to
// these same objects. That keeps the player views inside them at fixed addresses.
CAppCameraGame s_Game;
CAppCameraCourt s_Court;
CAppCameraApp s_App;

} // namespace

ICameraGame &GetAppCameraGame() { return s_Game; }
ICameraCourt &GetAppCameraCourt() { return s_Court; }
ICameraApp &GetAppCameraApp() { return s_App; }
