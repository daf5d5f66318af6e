// CBall: construction, reset, the launch and the setters that feed it; the
// integrator is in BallFlight.cpp and the solvers in BallSolvers.cpp.
#include "Ball.h"

#include "AnimChar.h"

#include "Angles.h"
#include "trace.h"

#include <cmath>

namespace {

// The trace line in Launch uses this text. A value outside the three shot types, not only a miss,
// prints as bst_MISS.
const char *ShotTypeName(int type)
{
    switch (type) {
    case bst_NORMAL: return "bst_NORMAL";
    case bst_SMASH: return "bst_SMASH";
    case bst_SERVE: return "bst_SERVE";
    default: return "bst_MISS";
    }
}

const char *CourtEndName(int end)
{
    switch (end) {
    case ceBOTTOM: return "ceBOTTOM";
    case ceTOP: return "ceTOP";
    default: return "ceUNASSIGNED";
    }
}

const char *ServiceSideName(int side)
{
    switch (side) {
    case csRIGHT: return "csRIGHT";
    case csLEFT: return "csLEFT";
    default: return "csEITHER";
    }
}

constexpr float kTwoPi = 6.2831855f;

} // namespace

// Reset runs on top of the initialiser list, so a new ball starts in the same state as one reset
// between points. Recording wins when both flags are set: the ball then gets a ring of its own and
// is not marked as a replay ball.
CBall::CBall(bool recordReplay, bool replayBall)
    : m_ReplayPrevDump(-1), m_ReplayNextDump(-1), m_ReplayDumpsHeld(0), m_TargetX(0.0f), m_TargetZ(0.0f),
      m_Scale(0.9f), m_LetFlag(false), m_Simulating(false), m_Recording(false), m_ReplayBall(false),
      m_pReplay(nullptr), m_OwnsReplay(false), m_ReplayTime(0.0f), m_FlightTime(0.0f), m_Visible(false), m_Moving(false),
      m_Launched(false), m_LaunchReserved(false), m_HitFromBottom(0), m_ServiceSide(-1), m_FirstShot(false),
      m_LaunchSpeed(0.0f), m_LaunchAngle(0.0f), m_Bounces(0), m_Hitter(-1), m_FlightMode(0), m_ShotCount(0),
      m_Velocity{0.0f, 0.0f, 0.0f}, m_SpinAngle(0.0f), m_Spin(0.0f), m_SpinRotation(0.0f),
      m_SpinAxis{1.0f, 0.0f, 0.0f}, m_pModels{}, m_pModelFrames{}, m_pNet(nullptr), m_NetTouched(false),
      m_Restitution(0.0f), m_SimRestitution(0.0f), m_FirstBounce{0.0f, 0.0f, 0.0f}, m_BallIn(1), m_SimEvent(-1),
      m_SimSpin(0.0f), m_SimSpinAngle(0.0f), m_SimMoving(false), m_SimPosition{0.0f, 0.0f, 0.0f},
      m_SimDirection{0.0f, 0.0f, 0.0f}, m_SimFlightMode(0), m_SimVelocity{0.0f, 0.0f, 0.0f}, m_SimBounces(0),
      m_SimStop(false), m_SimNetTouched(false), m_SimSpinRotation(0.0f), m_SimSpinAxis{1.0f, 0.0f, 0.0f},
      m_SpinCos(1.0f), m_SpinSin(0.0f), m_ModelParam(0), m_pTeams{}, m_ShotType(bst_NORMAL),
      m_CachedSpinAngle(-1.0f), m_NetCrossHeight(2.0f), m_pShadowTexture(nullptr), m_HeldDump{}, m_HaveHeldDump(false)
{
    Reset();
    if (recordReplay) {
        m_Recording = true;
        m_pReplay = new CReplay(0);
        m_OwnsReplay = m_pReplay != nullptr;
    } else if (replayBall) {
        m_ReplayBall = true;
    }
    // The flight table is shared, so constructing any ball empties it, including a path that
    // another ball is still playing back.
    gc_FlightPath.m_Count = 0;
    SetSpinAngle(0.0f);
}

CBall::~CBall()
{
    // The models go back to the model cache they came from.
    for (int i = 0; i < 4; ++i) {
        if (m_pModels[i] != nullptr)
            BallHost().UnloadBallModel(m_pModels[i]);
        m_pModels[i] = nullptr;
        m_pModelFrames[i] = nullptr;
    }
    // Only a ring created by this ball is cleared and deleted. A borrowed one still belongs to its
    // lender, so just the pointer is dropped.
    if (m_pReplay != nullptr && m_OwnsReplay) {
        m_pReplay->Clear();
        delete m_pReplay;
    }
    m_pReplay = nullptr;
}

// Returns the ball to its state before a point. Models, replay ring, scale, velocity and the
// flight table are left alone. m_BallIn goes back to 1, but IsInPlay stays false until a launch
// sets m_Launched.
void CBall::Reset()
{
    m_Simulating = false;
    m_Visible = false;
    m_Moving = false;
    m_Launched = false;
    m_NetTouched = false;
    m_FirstShot = false;
    m_SpinRotation = 0.0f;
    m_SpinAxis = {1.0f, 0.0f, 0.0f};
    m_Hitter = -1;
    m_BallIn = 1;
    m_TargetX = 0.0f;
    m_TargetZ = 0.0f;
    m_FlightTime = 0.0f;
    m_ShotCount = 0;
    // Both listeners are dropped here, so a team must call AttachTeam again after each Reset or it
    // hears of no further launches.
    m_pTeams[0] = m_pTeams[1] = nullptr;
}

// The radius is 0.05 times the scale, so the fixed 0.8 gives a ball of radius 0.04.
void CBall::SetScale(bool fromCourt) { m_Scale = fromCourt ? BallArena().GetBallScale() : 0.8f; }

void CBall::BeginPacket(CReplayPacket &packet, int id)
{
    packet.Begin(id, static_cast<float>(BallHost().GetGameTime()));
}

// Starts a flight from the present m_Position along the present m_At, so position and direction
// must be set beforehand. Velocity and spin are derived first, then ProjectFlightPath fills the
// table, and only then do the rule fields change. SimulatedLaunch runs this same code with
// m_Simulating set, which silences the trace, the packet and the listeners.
void CBall::Launch(int playerNumber, float angle, float speed, float spin, float spinAngle, int fromEnd,
                   int serviceSide, float restitution, int shotType)
{
    if (!m_Simulating)
        Trace(10, TRACE_BALL,
              "CBall::Launch( playerNumber=%d, angle=%.2f, speed=%.2f, spin=%.2f, spinAngle=%.2f, fromEnd=%s, "
              "serviceSide=%s, restitution=%.2f, shottype=%s ) Entered",
              playerNumber, static_cast<double>(angle), static_cast<double>(speed), static_cast<double>(spin),
              static_cast<double>(spinAngle), CourtEndName(fromEnd), ServiceSideName(serviceSide),
              static_cast<double>(restitution), ShotTypeName(shotType));

    m_LetFlag = false;
    m_SimStop = false;
    m_ShotType = shotType;
    SetScale(true);
    // Zero asks for the host's default bounce. It is resolved before the packet is written, so the
    // recording holds the value really used.
    m_Restitution = restitution == 0.0f ? BallHost().GetDefaultBallRestitution() : restitution;

    // The order of these fields is the packet's format, so a reader must take them in the same
    // order. Player, service side and shot type are not stored.
    if (Recording()) {
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_LAUNCH);
        packet.PutFloat(m_Position.x);
        packet.PutFloat(m_Position.y);
        packet.PutFloat(m_Position.z);
        packet.PutFloat(m_At.x);
        packet.PutFloat(m_At.z);
        packet.PutFloat(angle);
        packet.PutFloat(speed);
        packet.PutFloat(spin);
        packet.PutFloat(spinAngle);
        packet.PutInt32(fromEnd);
        packet.PutFloat(m_Restitution);
        m_pReplay->WritePacket(&packet);
    }

    gc_FlightPath.m_Count = 0;
    m_LaunchSpeed = speed;
    m_FlightTime = 0.0f;
    m_ServiceSide = serviceSide;
    m_NetTouched = false;
    m_LaunchAngle = angle;
    m_LaunchReserved = false;
    m_HitFromBottom = fromEnd == ceBOTTOM ? 1 : 0;

    // The angle is elevation above the court, turned here into radians from the vertical. At speed
    // 20 and angle 30, a is 60 degrees, which gives 17.32 along the court and 10 upwards.
    const float a = (90.0f - angle) * 0.017453292f;
    const float horizontal = speed * SinRad(a);
    m_Velocity = {m_At.x * horizontal, m_At.y * horizontal, m_At.z * horizontal};
    // Replaces the y just computed from m_At, so a tilt in the direction vector never changes the
    // climb.
    m_Velocity.y = speed * CosRad(a);
    m_Spin = spin;
    m_SpinAngle = spinAngle;

    // A negative spin is a signal, not an amount. This path returns before the projection, so the
    // table stays empty, no listener is told, and hitter, bounce count and shot count keep their
    // old values. Clearing m_Launched makes the next struck ball a first shot again.
    if (spin < 0.0f) {
        // Dropped, not struck: the ball falls under live integration.
        m_FlightMode = 4;
        m_Visible = true;
        m_Moving = true;
        m_Launched = false;
        m_FirstShot = false;
        m_Spin = 0.0f;
        return;
    }

    m_FlightMode = 2;
    m_NetCrossHeight = 2.0f;
    // A trial asks for one contact and a real shot for two.
    ProjectFlightPath(m_Simulating ? 1 : 2, spin, spinAngle, 0);

    m_SimStop = false;
    // Must be read before m_Launched is set below. After a Reset the first launch gives
    // m_FirstShot true and count 0, the reply gives false and 1, and the one after that gives 2.
    m_FirstShot = !m_Launched;
    m_ShotCount = m_FirstShot ? 0 : m_ShotCount + 1;
    m_Visible = true;
    m_Moving = true;
    m_Launched = true;
    m_Bounces = 0;
    m_BallIn = 1;
    m_Hitter = playerNumber;

    if (!m_Simulating) {
        for (CBallLaunchListener *team : m_pTeams)
            if (team != nullptr)
                team->BallHasBeenLaunched();
    }
}

// Runs Launch as a trial and then puts back the saved fields, so a solver can try many shots while
// the live one goes on. The result is left in the shared flight table, which holds the trial's
// path afterwards. Fields not saved here, such as spin and restitution, also keep the trial's
// values.
void CBall::SimulatedLaunch(float angle, float speed, float spin, float spinAngle, int fromEnd)
{
    const bool netTouched = m_NetTouched;
    const float launchSpeed = m_LaunchSpeed;
    const float launchAngle = m_LaunchAngle;
    const int hitFromBottom = m_HitFromBottom;
    const RwV3d velocity = m_Velocity;
    const int flightMode = m_FlightMode;
    const int hitter = m_Hitter;
    const bool firstShot = m_FirstShot;
    const int serviceSide = m_ServiceSide;
    const int shotCount = m_ShotCount;
    const bool launched = m_Launched;

    m_Simulating = true;
    // Restitution 0 makes Launch take the host's default, so a trial does not use a bounce set
    // earlier with SetRestitution.
    Launch(0, angle, speed, spin, spinAngle, fromEnd, -1, 0.0f, bst_NORMAL);
    m_Simulating = false;

    m_NetTouched = netTouched;
    m_LaunchSpeed = launchSpeed;
    m_LaunchAngle = launchAngle;
    m_HitFromBottom = hitFromBottom;
    m_Velocity = velocity;
    m_FlightMode = flightMode;
    m_Hitter = hitter;
    m_FirstShot = firstShot;
    m_ServiceSide = serviceSide;
    m_ShotCount = shotCount;
    m_Launched = launched;
}

// Records where the ball was struck and then launches it as a rally shot, with no service side and
// the default bounce. When recording, the position packet comes before the launch packet.
void CBall::ReturnBall(int playerNumber, float angle, float speed, float spin, float spinAngle, int fromEnd,
                       int shotType)
{
    // Written even by a solver's caller: the shot is returned from here.
    if (m_pReplay != nullptr) {
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_SETPOSITION);
        packet.PutFloat(m_Position.x);
        packet.PutFloat(m_Position.y);
        packet.PutFloat(m_Position.z);
        m_pReplay->WritePacket(&packet);
    }
    // Launch assigns the hitter only after its early return for negative spin, so setting it here
    // makes it hold on that path too.
    m_Hitter = playerNumber;
    Launch(playerNumber, angle, speed, spin, spinAngle, fromEnd, -1, 0.0f, shotType);
}

void CBall::SetFlightTime(float t)
{
    m_FlightTime = t;
    Process(0.0f);
}

// The result lives in one static vector that the next call overwrites, so a caller who needs two
// points must copy the first. With no camera or view matrix it holds the untransformed position.
const RwV3d *CBall::GetScreenPosition() const
{
    static RwV3d s_Screen;
    RwCamera *camera = GetAnimCharScreenCamera();
    RwMatrix *view = camera != nullptr ? RwCameraGetViewMatrix(camera) : nullptr;
    s_Screen = m_Position;
    if (view != nullptr)
        RwV3dTransformPoints(&s_Screen, &m_Position, 1, view);
    // Dividing by depth is done only in front of the camera, which also keeps a zero depth out of
    // the division. A camera-space point (1, 0.5, 4) becomes x 160 and y 56, and z keeps the depth
    // 4.
    if (s_Screen.z > 0.0f) {
        s_Screen.x = s_Screen.x / s_Screen.z * 640.0f;
        s_Screen.y = s_Screen.y / s_Screen.z * 448.0f;
    }
    return &s_Screen;
}

// Hides and stops the ball along with emptying the table, but leaves m_Launched as it was.
void CBall::ClearFlightPath()
{
    m_Visible = false;
    m_Moving = false;
    gc_FlightPath.m_Count = 0;
}

void CBall::SetModel(int slot, RpClump *model, RwFrame *frame)
{
    if (slot < 0 || slot >= 4)
        return;
    m_pModels[slot] = model;
    m_pModelFrames[slot] = frame;
    // Slot 2 is the one the court object draws and moves. A frame passed in is installed after
    // SetClump, so it is the one that stays. A null model leaves the former clump in place.
    if (slot == 2 && model != nullptr) {
        SetClump(model);
        m_pClump = model;
        if (frame != nullptr)
            m_pFrame = frame;
    }
}

void CBall::SetModels(const char *model0, const char *model1, const char *model2, const char *model3,
                      RwTexture *shadow, int param)
{
    Trace(10, TRACE_BALL, "CBall::SetModels() Entered\n");
    const char *names[4] = {model0, model1, model2, model3};
    for (int slot = 0; slot < 4; slot++) {
        RpClump *model = nullptr;
        RwFrame *frame = nullptr;
        // A null name or a failed load skips SetModel, so that slot keeps what it held before.
        if (names[slot] != nullptr && BallHost().LoadBallModel(names[slot], &model, &frame))
            SetModel(slot, model, frame);
    }
    m_pShadowTexture = shadow;
    m_ModelParam = param;
    Trace(10, TRACE_BALL, "CBall::SetModels() Exiting\n");
}

void CBall::SetDefaultModels(const CBall *from)
{
    if (from == nullptr)
        return;
    SetModels(nullptr, nullptr, "ballm.dff", nullptr, from->m_pShadowTexture, from->m_ModelParam);
}

void CBall::PointOver()
{
    if (!Recording())
        return;
    CReplayPacket packet;
    BeginPacket(packet, rpBALL_POINTOVER);
    m_pReplay->WritePacket(&packet);
}

// Places the ball by hand, which ends any motion under way. The packet goes out first and carries
// the same coordinates that are handed to the base class.
void CBall::SetPosition(float x, float y, float z)
{
    if (Recording()) {
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_SETPOSITION);
        packet.PutFloat(x);
        packet.PutFloat(y);
        packet.PutFloat(z);
        m_pReplay->WritePacket(&packet);
    }
    m_Moving = false;
    CCourtObject::SetPosition(x, y, z);
    // Before a shot the ball has the fixed 0.8 scale. While launched it keeps the arena's scale
    // that Launch chose.
    if (!m_Launched)
        SetScale(false);
    if (m_pModelFrames[2] != nullptr)
        RwFrameUpdateObjects(m_pModelFrames[2]);
}

// Works along m_At, so the direction must be set first. With m_At (0.6, 0, 0.8), horizontal 10 and
// vertical 3 the velocity is (6, 3, 8).
void CBall::SetVelocity(float horizontal, float vertical)
{
    if (Recording()) {
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_SETVELOCITY);
        packet.PutFloat(horizontal);
        packet.PutFloat(vertical);
        m_pReplay->WritePacket(&packet);
    }
    m_Velocity = {m_At.x * horizontal, m_At.y * horizontal, m_At.z * horizontal};
    m_Velocity.y = vertical;
}

// Zero is stored as zero here, unlike in Launch. The value lasts until the next launch, which
// overwrites it.
void CBall::SetRestitution(float restitution)
{
    if (Recording()) {
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_SETRESTITUTION);
        packet.PutFloat(restitution);
        m_pReplay->WritePacket(&packet);
    }
    m_Restitution = restitution;
}

void CBall::SetBallDirection(float degrees) { SetBallDirectionRads(degrees * 3.1415927f / 180.0f); }

// Angle 0 points along +x and a quarter turn along +z. A non-finite angle is refused and the old
// direction stays.
void CBall::SetBallDirectionRads(float radians)
{
    // An infinite or NaN angle would never come into range, and a huge one is
    // not moved by adding a turn: bring those down first.
    if (!std::isfinite(radians)) {
        TRACE_ASSERT(std::isfinite(radians));
        return;
    }
    // fmod keeps the sign and leaves less than one turn, so the loops below then run at most once.
    // Under the limit of 1000 they need about 160 passes at worst.
    if (std::fabs(radians) > 1000.0f)
        radians = std::fmod(radians, kTwoPi);
    while (radians < 0.0f)
        radians += kTwoPi;
    while (radians > kTwoPi)
        radians -= kTwoPi;
    SetBallDirectionXZ(CosRad(radians), SinRad(radians));
}

// Launch and SetVelocity multiply m_At by the speed, so x and z should form a unit vector; a
// longer one makes the shot faster. m_At.y is left as it is.
void CBall::SetBallDirectionXZ(float x, float z)
{
    if (Recording()) {
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_SETDIRECTION);
        packet.PutFloat(x);
        packet.PutFloat(z);
        m_pReplay->WritePacket(&packet);
    }
    m_At.x = x;
    m_At.z = z;
}

void CBall::GetPositionXYZ(float *x, float *y, float *z) const
{
    *x = m_Position.x;
    *y = m_Position.y;
    *z = m_Position.z;
}

RpClump *CBall::GetClump(int i) const { return i >= 0 && i < 4 ? m_pModels[i] : nullptr; }

// Takes the first free of two slots. A third team is ignored, and a team attached twice fills both
// slots and is told of each launch twice.
void CBall::AttachTeam(CBallLaunchListener *team)
{
    // The loop variable is a reference to the pointer, so assigning it writes into m_pTeams
    // itself.
    for (CBallLaunchListener *&slot : m_pTeams) {
        if (slot == nullptr) {
            slot = team;
            return;
        }
    }
}

void CBall::ReportReplay()
{
    if (m_pReplay != nullptr)
        m_pReplay->Report();
}
