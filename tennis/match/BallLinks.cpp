// The built-in arena and application the ball uses until the real ones are
// installed; see BallLinks.h.
#include "BallLinks.h"

#include "CourtLines.h"

namespace {

// Answers the ball's questions with constants and empty bodies, so flight and judgement run with
// nothing installed. BallArena and BallHost choose between the installed object and the default at
// the moment of the call, so a new installation takes effect from the next call and the caller
// always has an object to use.
class CDefaultArena : public CBallArena {
public:
    int GetSurface() override { return csfHARD; }
    // CBall::WallTest halves these sizes, which puts the walls at 21.17 along z and 10.9865 along
    // x.
    float GetCourtLength() override { return 42.34f; }
    float GetCourtWidth() override { return 21.973f; }
    float GetBallScale() override { return 1.0f; }
    void EmitClayDust(const RwV3d *, float) override {}
    void AddBallSplat(float, float) override {}
    void AddScuffMark(const RwV3d *) override {}
    // No lines, no marks, nobody calls, no officials or obstacles, no lights
    // and a yellow ball.
    bool TestLineCollision(const RwV3d *) override { return false; }
    void SetBallMark(float, float, bool) override {}
    void EmitBounceDust(const RwV3d *, bool) override {}
    void CallFault(const RwV3d *, bool) override {}
    void CallOut(const RwV3d *) override {}
    void ShowServeSpeed(int) override {}
    // With counts of zero the loops in CBall::TestCollisions do not run. The matching getters
    // return false and leave their output unwritten.
    int GetLineJudgeCount() override { return 0; }
    bool GetLineJudgePosition(int, RwV3d *) override { return false; }
    int GetBallBoyCount() override { return 0; }
    bool GetBallBoyPosition(int, RwV3d *) override { return false; }
    int GetCylinderCount() override { return 0; }
    bool GetCylinder(int, SBallCylinder *) override { return false; }
    int GetLightCount() override { return 0; }
    bool GetLight(int, SBallLight *) override { return false; }
    RwRGBAReal GetBallColour() override { return RwRGBAReal{0.85f, 0.95f, 0.2f, 1.0f}; }
};

class CDefaultHost : public CBallHost {
public:
    float GetAirDrag() override { return 0.0035f; }
    float GetDefaultBallRestitution() override { return 0.9f; }
    double GetGameTime() override { return 0.0; }
    float GetDifficultyFactor(bool) override { return 0.0f; }
    float GetServeEstimateBias() override { return 0.0f; }
    float GetGameSpeedFactor() override { return 1.0f; }
    int GetDifficulty() override { return 1; }
    // The singles court: 8.23 m wide, the court's baseline from the net;
    // end 0 is the +z half.
    bool WasBallIn(const RwV3d *p, int end, int, float leeway) override
    {
        // Leeway widens the sides and the baseline alike: 0.1 moves the side limit to 4.215. The
        // box is ignored, so a serve is judged against the whole half.
        const float halfWidth = 4.115f + leeway;
        const float length = COURT_BASELINE_Z + leeway;
        if (p->x < -halfWidth || p->x > halfWidth)
            return false;
        // A bounce exactly at z 0 is in for either end.
        return end == 0 ? (p->z >= 0.0f && p->z <= length) : (p->z <= 0.0f && p->z >= -length);
    }
    void Play3DSample(int, float, float, float, int, float, int) override {}
    // A singles match outside a replay where nothing listens and no model loads.
    bool IsReplaying() override { return false; }
    bool IsSingles() override { return true; }
    bool IsServeShot() override { return false; }
    bool IsSecondServe() override { return false; }
    int GetServingTeam() override { return 0; }
    int GetTeamAtEnd(int end) override { return end; }
    // No player has a team, so a struck body never matches the hitter's team in CBall::PlayTable.
    int GetTeamOfPlayer(int) override { return -1; }
    // A null body makes CBall::TestBodies pass over both players and report that nobody was close.
    CBallBody *GetBody(int, int) override { return nullptr; }
    void PointFinished(int, int, float) override {}
    void Let() override {}
    void PlaySampleDelayed(int, float, int, int, float, int) override {}
    void RecordMatchEvent(int, int, int, float, int, int, float) override {}
    void ShowServeSpeed(float, int) override {}
    void CommentatorEvent(int, unsigned int) override {}
    bool IsSplitScreen() override { return false; }
    void RenderBallModel(RpClump *) override {}
    // Both output pointers stay as the caller set them, so the result must be checked before they
    // are used.
    bool LoadBallModel(const char *, RpClump **, RwFrame **) override { return false; }
    void UnloadBallModel(RpClump *) override {}
};

CDefaultArena g_DefaultArena;
CDefaultHost g_DefaultHost;
// These pointers are borrowed: nothing here deletes the objects, and the installer must keep them
// alive or install null before destroying them.
CBallArena *g_Arena = nullptr;
CBallHost *g_Host = nullptr;

} // namespace

void SetBallArena(CBallArena *arena) { g_Arena = arena; }
void SetBallHost(CBallHost *host) { g_Host = host; }
CBallArena &BallArena() { return g_Arena != nullptr ? *g_Arena : g_DefaultArena; }
CBallHost &BallHost() { return g_Host != nullptr ? *g_Host : g_DefaultHost; }
