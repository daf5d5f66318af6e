// The cameras' match and court hosts over gc_GameState and gc_Court (see
// TennisAppCameraHosts.h).
#include "TennisAppCameraHosts.h"

#include "Ball.h"
#include "CameraHost.h"
#include "Court.h"
#include "GameState.h"
#include "Player.h"
#include "Umpire.h"

namespace {

// A match player as the cameras see it.
class CCameraPlayerView : public ICameraPlayer {
public:
    CPlayer *player = nullptr;
    RwV3d GetHeadPos() const override
    {
        RwV3d at = {0.0f, 0.0f, 0.0f};
        if (player != nullptr)
            player->GetHeadPos(&at);
        return at;
    }
    RwMatrix GetFrameMatrix() const override
    {
        RwFrame *frame = player != nullptr ? player->GetFrame() : nullptr;
        if (frame != nullptr)
            return *RwFrameGetMatrix(frame);
        RwMatrix identity{};
        identity.right.x = identity.up.y = identity.at.z = 1.0f;
        return identity;
    }
    const char *GetName() const override
    {
        const CTeamPlayer *named = player;
        return named != nullptr && named->GetName() != nullptr ? named->GetName() : "";
    }
};

class CAppCameraGame : public ICameraGame {
public:
    bool IsSingles() override { return gc_GameState.IsSingles(); }
    bool IsGameOnscreen() override { return gc_GameState.IsGameOnscreen(); }
    bool GetBallPosition(RwV3d *out) override
    {
        CBall *ball = gc_GameState.GetBall();
        if (ball == nullptr)
            return false;
        ball->GetPositionXYZ(&out->x, &out->y, &out->z);
        out->x -= gc_Court.GetCentreX();
        out->y -= gc_Court.GetCentreY();
        out->z -= gc_Court.GetCentreZ();
        return true;
    }
    ICameraPlayer *GetPlayer(int team, int index) override
    {
        if (team < 0 || team > 1 || index < 0 || index > 1)
            return nullptr;
        return View(m_Team[team][index], gc_GameState.GetPlayer(team, index));
    }
    ICameraPlayer *GetPlayerByIndex(int index) override
    {
        if (index < 0 || index > 3)
            return nullptr;
        return View(m_ByIndex[index], gc_GameState.GetPlayerByIndex(index));
    }
    int GetWinningTeam() override { return gc_GameState.GetWinningTeam(); }
    void GetPerfectCameraPosition(int mode, float *x, float *y, float *z, float *fov, float *extra) override
    {
        gc_GameState.GetPerfectCameraPosition(mode, x, y, z, fov, extra);
    }
    void SkipToGame() override { gc_GameState.SkipToGame(); }
    void SetMenuPageShown(bool shown) override { gc_GameState.SetMenuPageShown(shown); }

private:
    static ICameraPlayer *View(CCameraPlayerView &view, CTeamPlayer *player)
    {
        view.player = dynamic_cast<CPlayer *>(player);
        return view.player != nullptr ? &view : nullptr;
    }
    CCameraPlayerView m_Team[2][2];
    CCameraPlayerView m_ByIndex[4];
};

class CAppCameraCourt : public ICameraCourt {
public:
    RwV3d GetCentre() override { return RwV3d{gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ()}; }
    bool GetUmpirePosition(RwV3d *out) override
    {
        CUmpire *umpire = gc_Court.GetUmpire();
        return umpire != nullptr && umpire->GetHeadPos(out);
    }
    void SetStartCamera(const char *name) override { gc_Court.SetStartCamera(name); }
    void SetPlayersVisible(bool on) override { gc_Court.SetPlayersVisible(on); }
    void EnableLineJudges(int end) override { gc_Court.EnableLineJudges(end); }
    void DisableLineJudges(int end) override { gc_Court.DisableLineJudges(end); }
    void EnableBallBoy(int i) override { gc_Court.EnableBallBoy(i); }
    void DisableBallBoy(int i) override { gc_Court.DisableBallBoy(i); }
    void EnableDff(const char *name) override { gc_Court.EnableDff(name); }
    void DisableDff(const char *name) override { gc_Court.DisableDff(name); }
};

CAppCameraGame s_Game;
CAppCameraCourt s_Court;

} // namespace

ICameraGame &GetAppCameraGame() { return s_Game; }
ICameraCourt &GetAppCameraCourt() { return s_Court; }
