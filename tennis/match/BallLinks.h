// What the ball asks of the layers around it: the arena (surface, size, ball
// scale, marks and dust), the net (posts, sag, contact), and the application
// with its match state (air drag, default restitution, clock, difficulty, game
// speed, sounds and the line call). The court and the application implement
// these and install them; until they do, the ball uses built-in defaults: a
// hard court of 42.34 m by 21.973 m, ball scale 1, air drag 0.0035,
// restitution 0.9, game speed 1, no marks, no sound, the singles lines.
#pragma once

#include "rwcore.h"

struct RpClump;

// Court surface codes of the arena (their own enum, apart from the roster's
// surface bits).
enum eCourtSurface {
    csfOTHER = 0,
    csfCLAY = 1,
    csfGRASS = 2,
    csfHARD = 4,
    csfCARPET = 8,
};

// A court light as the ball's shadows see it.
struct SBallLight {
    int m_Type;         // 0x80, 0x81, 0x82: point and spot lights; others shine along m_At
    RwV3d m_Position;   // world
    RwV3d m_At;         // world direction
};

// An obstacle of the arena: a standing cylinder. Inside ones stand on or
// near the court, the others beyond it.
struct SBallCylinder {
    float m_X, m_Z;  // axis
    float m_Radius;
    float m_Base, m_Top;
    bool m_Inside;
};

class CBallArena {
public:
    virtual ~CBallArena() = default;
    virtual int GetSurface() = 0;
    virtual float GetCourtLength() = 0;
    virtual float GetCourtWidth() = 0;
    virtual float GetBallScale() = 0;
    virtual void EmitClayDust(const RwV3d *position, float size) = 0;
    virtual void AddBallSplat(float x, float z) = 0;
    virtual void AddScuffMark(const RwV3d *position) = 0;

    // The painted lines, the marks and the line judges.
    virtual bool TestLineCollision(const RwV3d *position) = 0;
    virtual void SetBallMark(float x, float z, bool onLine) = 0;
    virtual void EmitBounceDust(const RwV3d *position, bool onLine) = 0; // white when the line was touched
    virtual void CallFault(const RwV3d *bounce, bool secondServe) = 0;
    virtual void CallOut(const RwV3d *bounce) = 0;
    virtual void ShowServeSpeed(int speed) = 0; // the arena's speed boards
    // Officials and obstacles the ball can strike.
    virtual int GetLineJudgeCount() = 0;
    virtual bool GetLineJudgePosition(int i, RwV3d *position) = 0;
    virtual int GetBallBoyCount() = 0;
    virtual bool GetBallBoyPosition(int i, RwV3d *position) = 0;
    virtual int GetCylinderCount() = 0;
    virtual bool GetCylinder(int i, SBallCylinder *cylinder) = 0;
    // The court lights the shadows fall from, and the ball's colour for the trail.
    virtual int GetLightCount() = 0;
    virtual bool GetLight(int i, SBallLight *light) = 0;
    virtual RwRGBAReal GetBallColour() = 0;
};

// A player's body as the ball strikes it.
enum { BALL_BONE_HEAD = 1001, BALL_BONE_LEG_A = 1024, BALL_BONE_BODY = 1045, BALL_BONE_LEG_B = 1078 };

class CBallBody {
public:
    virtual ~CBallBody() = default;
    virtual RwV3d GetPosition() const = 0;
    virtual bool IsHitting() const = 0;
    virtual RwV3d GetBonePosition(int bone) const = 0;
    // A human player with a pad feels the blow.
    virtual void Vibrate() = 0;
};

class CBallNet {
public:
    virtual ~CBallNet() = default;
    // x of the outer posts (true) or of the inner, singles posts (false).
    virtual float GetPostX(bool outer) = 0;
    // How far the tape hangs below its height at the posts, at x.
    virtual float GetSag(float x) = 0;
    // Moves the ball off the net plane and changes its velocity in place.
    virtual void BallContact(RwV3d *position, RwV3d *velocity, int event, bool real, bool fromNegativeZ) = 0;
};

class CBallHost {
public:
    virtual ~CBallHost() = default;
    virtual float GetAirDrag() = 0;
    virtual float GetDefaultBallRestitution() = 0;
    virtual double GetGameTime() = 0;
    virtual float GetDifficultyFactor(bool computer) = 0;
    virtual float GetServeEstimateBias() = 0;
    virtual float GetGameSpeedFactor() = 0;
    virtual int GetDifficulty() = 0;
    // Whether a bounce at position is in the half of court end `end` (box -1:
    // the whole half), with the given leeway in metres.
    virtual bool WasBallIn(const RwV3d *position, int end, int box, float leeway) = 0;
    virtual void Play3DSample(int sample, float x, float y, float z, int channel, float level, int frequency) = 0;

    // The match state and the application around the point.
    virtual bool IsReplaying() = 0;
    virtual bool IsSingles() = 0;
    virtual bool IsServeShot() = 0;
    virtual bool IsSecondServe() = 0;
    virtual int GetServingTeam() = 0;
    virtual int GetTeamAtEnd(int end) = 0;
    // The team of player number 0 to 3; -1 for none.
    virtual int GetTeamOfPlayer(int number) = 0;
    virtual CBallBody *GetBody(int team, int index) = 0;
    virtual void PointFinished(int lastHitter, int ballIn, float delay) = 0;
    virtual void Let() = 0;
    virtual void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) = 0;
    virtual void RecordMatchEvent(int team, int code, int second, float value, int counter, int display,
                                  float hold) = 0;
    // The overlay's serve-speed panel of the serving team.
    virtual void ShowServeSpeed(float speed, int servingTeam) = 0;
    virtual void CommentatorEvent(int event, unsigned int flags) = 0;
    virtual bool IsSplitScreen() = 0;
    // Draws the ball's model when it lies in the current camera's view.
    virtual void RenderBallModel(RpClump *model) = 0;
    // A model of the ball's own from the model cache with the frame of its
    // first atomic; false when it cannot be loaded. UnloadBallModel gives it
    // back (the ball's end).
    virtual bool LoadBallModel(const char *name, RpClump **model, RwFrame **frame) = 0;
    virtual void UnloadBallModel(RpClump *model) = 0;
};

// Commentator flag of a ball striking a player.
constexpr unsigned int COMM_PLAYERBALLCOLLISION = 0x10000000;

// Told of every real launch (the teams, which tell their players).
class CBallLaunchListener {
public:
    virtual ~CBallLaunchListener() = default;
    virtual void BallHasBeenLaunched() = 0;
};

// Installs the arena and the application (null: the built-in defaults).
void SetBallArena(CBallArena *arena);
void SetBallHost(CBallHost *host);
CBallArena &BallArena();
CBallHost &BallHost();
