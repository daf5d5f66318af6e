// CBall: the tennis ball. A shot is not flown frame by frame: a launch sets
// the velocity and spin and projects the whole flight at once into the flight
// table (FlightPath.h) with the integrator, and the shot solvers find speeds
// and angles by trial launches into the same table.
//
// The flight state is kept twice: the live copy the game reads and the
// simulation copy the integrator works on. A live step copies live into
// simulation, steps with effects (sound, marks, replay packets) and copies
// back; a projection steps the simulation copy alone and raises no effects.
// All arithmetic is single precision in a fixed order, so a flight gives the
// same bits in every build: replays and the headless match depend on it.
#pragma once

#include "AnimCharBall.h"
#include "BallLinks.h"
#include "CourtObject.h"
#include "FlightPath.h"
#include "Replay.h"

// Shot types.
enum { bst_NORMAL = 0, bst_SMASH = 1, bst_SERVE = 2 };
// Court ends: ceBOTTOM is the +z half.
enum { ceBOTTOM = 0, ceTOP = 1, ceUNASSIGNED = -1 };
// Service sides; rally shots pass -1.
enum { csRIGHT = 0, csLEFT = 1, csEITHER = -1 };
// Shot flags the solvers read.
enum { SHOTFLAG_LOB = 0x40, SHOTFLAG_SPOIL = 0x2000 };

// A Dump packet's body: the ball's whole drawn state at one moment.
struct SBallDump {
    float m_Time;
    RwV3d m_Position;    // court-relative
    float m_SpinRotation; // degrees
    RwV3d m_SpinAxis;
    RwV3d m_Velocity;
    RwV3d m_Direction;
};

// Body size in bytes (header included) of a ball packet id; -1 for ids the
// ball does not write.
int BallPacketSize(int id);
// Reads a Dump packet; false (traced) when it is not a whole Dump.
bool ReadBallDump(const CReplayPacket &packet, SBallDump *dump);
void WriteBallDump(CReplayPacket &packet, const SBallDump &dump);
// Between a and b at f; the spin turns forward from a to b.
SBallDump InterpolateBallDumps(const SBallDump &a, const SBallDump &b, float f);

// Results of CBall::TestCollisions.
enum {
    BALL_HIT_NOTHING = 0,
    BALL_HIT_TEAM0 = 1,
    BALL_HIT_TEAM1 = 2,
    BALL_HIT_OFFICIAL = 3, // a line judge or an obstacle
    BALL_HIT_BALL_BOY = 5,
};

// Analogue pressures (0 to 255) of the pad moving the ball by hand.
struct SBallDebugPad {
    int m_Left, m_Right, m_Up, m_Down, m_Action1, m_Action3;
};

// The match ball is also the ball a serving character holds and throws.
class CBall : public CCourtObject, public IAnimCharBall {
public:
    CBall(bool recordReplay, bool replayBall);
    ~CBall() override;
    CBall(const CBall &) = delete;
    CBall &operator=(const CBall &) = delete;

    void Reset();
    void SetScale(bool fromCourt);

    // Launch and flight table.
    void Launch(int playerNumber, float angle, float speed, float spin, float spinAngle, int fromEnd,
                int serviceSide, float restitution, int shotType) override;
    void SimulatedLaunch(float angle, float speed, float spin, float spinAngle, int fromEnd);
    void ReturnBall(int playerNumber, float angle, float speed, float spin, float spinAngle, int fromEnd,
                    int shotType);
    void ProjectFlightPath(int maxContacts, float spin, float spinAngle, int tableIndex);
    int GetFlightPathSize() const { return gc_FlightPath.m_Count; }
    FlightPathSample *GetFlightPathSample(int i) { return &gc_FlightPath.m_Samples[i]; }
    float GetFlightTime() const { return m_FlightTime; }
    // Places the ball at time t of its flight (the frame's playback with no step).
    void SetFlightTime(float t);
    // The ball's point on the 640 x 448 overlay screen through the current
    // view (camera space when it lies behind the camera), in a vector shared
    // by every call.
    const RwV3d *GetScreenPosition() const;
    void ClearFlightPath();

    // The integrator: one step of dt (nothing below 0.001 s).
    void ProcessElapsedTime(float dt, bool simulate);
    void SetSpinAngle(float degrees);
    void NetContact(RwV3d *position, RwV3d *velocity, int event, bool real, bool fromNegativeZ);

    // Setters feeding a launch (each records its packet unless simulating).
    void SetPosition(float x, float y, float z) override;
    void SetVelocity(float horizontal, float vertical);
    void SetRestitution(float restitution);
    void SetBallDirection(float degrees);
    void SetBallDirectionRads(float radians);
    void SetBallDirectionXZ(float x, float z) override;

    // Solvers and flight queries.
    void SetTargetPosition(float x, float z);
    void CalculateReturnBallPosition(float angle, float speed, float spin, float spinAngle, int fromEnd, float *x,
                                     float *z, bool *net, bool *out);
    void CalculateShotToTarget(int flags, float *speed, float *angle, float spin, float spinAngle, int fromEnd,
                               float startAngle, bool precise);
    void EstimateServeSpeed(float *speed, float *angle, float *spin, float *spinAngle, float dx, float dz,
                            int fromEnd);
    void AdjustFlightPath(float duration, float height);
    bool GetFlightPointAtZ(float z, float *x, float *y, float *time);
    float GetTimeToZ(float z);
    float GetXAtZ(float z);
    void GetXYAtZ(float z, float *x, float *y);
    float GetFlightEndZ();

    // State.
    bool IsLaunched() const { return m_Visible; }
    bool IsInPlay() const { return m_Launched && m_BallIn > 0; }
    int GetHitter() const { return m_Hitter; }
    void ClearHitter() { m_Hitter = -1; }
    int GetShotType() const { return m_ShotType; }
    int GetBounceCount() const { return m_Bounces; }
    int GetHitFromBottom() const { return m_HitFromBottom; }
    void ClearLaunched() { m_Launched = false; }
    int GetBallIn() const { return m_BallIn; }
    // The point is over: recorded for the replay.
    void PointOver();
    float GetPositionZ() const { return m_Position.z; }
    void GetPositionXYZ(float *x, float *y, float *z) const;
    RwV3d *GetVelocity() { return &m_Velocity; }
    RpClump *GetClump(int i) const;
    void SetNet(CBallNet *net) { m_pNet = net; }
    void AttachTeam(CBallLaunchListener *team);
    CReplay *GetReplay() const { return m_pReplay; }
    void ReportReplay();

    // The frame: plays the flight table back at 60 samples a second, judges
    // the first bounce, finds net contacts and collisions, ends the point and
    // records the replay. A replay ball moves but never judges.
    void Process(float dt);
    // Whether the ball at position strikes a body, an official or an
    // obstacle; a hit scales velocity in place (BALL_HIT_...).
    int TestCollisions(RwV3d *position, RwV3d *velocity, int flag);
    // Moves the ball by hand and shows how the point under it is called.
    void ProcessDebugInput(const SBallDebugPad &pad);

    // Drawing: the model of a slot (the match ball's is slot 2), its shadow
    // on the court and the trail behind a fast ball.
    void SetModel(int slot, RpClump *model, RwFrame *frame);
    // Loads the named models (null: none) into slots 0 to 3 and takes the
    // shadow texture; the court object follows slot 2.
    void SetModels(const char *model0, const char *model1, const char *model2, const char *model3, RwTexture *shadow,
                   int param);
    // The match ball's model "ballm.dff" with another ball's shadow and value.
    void SetDefaultModels(const CBall *from);
    void SetDebugModel(const char *) {}
    void SetShadowTexture(RwTexture *texture) { m_pShadowTexture = texture; }
    void SetVisible(bool visible) override { m_Visible = visible; }
    void UpdateModelFrame();
    void Render(int slot);
    void RenderShadow();
    void RenderTrail();
    // The shadow size of the model last drawn (shared by every ball).
    static float GetShadowSize();

    // Replay recording and playback.
    void EnableReplayRecording(int size);
    void ClearReplay();
    void RecordEndOfReplay();
    void BeginReplayPlayback();
    // Lends the ball another ball's ring (the replay ball plays the match
    // ball's); a lent ring is never deleted by the borrower.
    void SetReplay(CReplay *replay);
    // Rewinds and returns the first Dump's time (the game time when none).
    float GetReplayStartTime();
    bool SeekReplay(float time);
    // Advances the replay clock; false at the end of the stream or with no Dump.
    bool ProcessReplay(float dt);
    bool ReplayHasFloorCollision();
    float GetReplayTime() const { return m_ReplayTime; }
    bool IsReplayBall() const { return m_ReplayBall; }
    bool IsRecording() const { return m_Recording; }
    float GetSpinRotation() const { return m_SpinRotation; }
    const RwV3d &GetSpinAxis() const { return m_SpinAxis; }
    bool GetLetFlag() const { return m_LetFlag; }

    // Read by tests and by the later parts of the ball.
    const RwV3d &GetFirstBounce() const { return m_FirstBounce; }
    float GetLaunchSpeed() const { return m_LaunchSpeed; }
    float GetLaunchAngle() const { return m_LaunchAngle; }
    int GetFlightMode() const { return m_FlightMode; }
    float GetRestitution() const { return m_Restitution; }
    float GetSpin() const { return m_Spin; }
    int GetShotCount() const { return m_ShotCount; }
    bool GetFirstShot() const { return m_FirstShot; }
    int GetServiceSide() const { return m_ServiceSide; }
    bool IsMoving() const { return m_Moving; }
    bool IsVisible() const { return m_Visible; }
    bool GetNetTouched() const { return m_NetTouched; }
    bool GetSimNetTouched() const { return m_SimNetTouched; }
    bool GetSimStop() const { return m_SimStop; }
    int GetSimEvent() const { return m_SimEvent; }
    int GetSimBounces() const { return m_SimBounces; }
    float GetScale() const { return m_Scale; }
    float GetTargetX() const { return m_TargetX; }
    float GetTargetZ() const { return m_TargetZ; }
    const RwV3d &GetDirection() const { return m_At; }
    float GetNetCrossHeight() const { return m_NetCrossHeight; }
    void SetBallIn(int in) { m_BallIn = in; }

private:
    void Step(float dt, bool simulate);
    void PlayTable(float r, float dt, bool *collided);
    void MarkFirstBounce();
    void JudgeNewContact(bool collided);
    void RecordDump(float dt);
    SBallDump MakeDump() const;
    void ApplyDump(const SBallDump &dump);
    void ApplyReplayPacket(const CReplayPacket &packet, int offset);
    bool ReadHeldDump(int offset, SBallDump *dump);
    int TestBodies(RwV3d *position, RwV3d *velocity);
    void FloorContact(const RwV3d &old, bool simulate);
    void SurfaceBounce();
    void NetTest(const RwV3d &old, bool simulate, bool fromNegativeZ);
    void WallTest();
    void CopyLiveToSim();
    void CopySimToLive();
    bool Recording() const { return m_Recording && !m_Simulating && m_pReplay != nullptr; }
    void BeginPacket(CReplayPacket &packet, int id);
    float Trial(float angle, float speed, float spin, float spinAngle, int fromEnd, bool *net, bool *out,
                float *bounceZ);

    int m_ReplayPrevDump;
    int m_ReplayNextDump;
    int m_ReplayDumpsHeld;
    float m_TargetX, m_TargetZ;
    float m_Scale;         // model scale; the radius is 0.05 * scale
    bool m_LetFlag;
    bool m_Simulating;     // a solver's trial launch is being computed
    bool m_Recording;
    bool m_ReplayBall;
    CReplay *m_pReplay;    // owned when m_OwnsReplay
    bool m_OwnsReplay;
    float m_ReplayTime;
    float m_FlightTime;    // seconds since launch along the table
    bool m_Visible;
    bool m_Moving;
    bool m_Launched;       // launched by a shot and live for the rules
    bool m_LaunchReserved; // cleared by the constructor and every launch
    int m_HitFromBottom;   // 1 when the shot came from ceBOTTOM
    int m_ServiceSide;
    bool m_FirstShot;
    float m_LaunchSpeed;
    float m_LaunchAngle;   // elevation, degrees
    int m_Bounces;
    int m_Hitter;          // player 0-3, -1 none
    int m_FlightMode;      // 0 at rest, 2 launched, 4 dropped
    int m_ShotCount;
    RwV3d m_Velocity;
    float m_SpinAngle, m_Spin;
    float m_SpinRotation;
    RwV3d m_SpinAxis;
    RpClump *m_pModels[4];
    RwFrame *m_pModelFrames[4];
    CBallNet *m_pNet;
    bool m_NetTouched;
    float m_Restitution, m_SimRestitution;
    RwV3d m_FirstBounce;   // first floor or wall contact of the flight
    int m_BallIn;
    int m_SimEvent;        // net event of the last step, -1 none
    float m_SimSpin, m_SimSpinAngle;
    bool m_SimMoving;
    RwV3d m_SimPosition, m_SimDirection;
    int m_SimFlightMode;
    RwV3d m_SimVelocity;
    int m_SimBounces;
    bool m_SimStop, m_SimNetTouched;
    float m_SimSpinRotation;
    RwV3d m_SimSpinAxis;
    float m_SpinCos, m_SpinSin;
    int m_ModelParam;
    CBallLaunchListener *m_pTeams[2];
    int m_ShotType;
    float m_CachedSpinAngle;
    float m_NetCrossHeight; // height of the last net-plane crossing
    RwTexture *m_pShadowTexture; // not owned
    SBallDump m_HeldDump;   // the last Dump recorded; midpoints average with it
    bool m_HaveHeldDump;    // false until the first Dump is recorded
};
