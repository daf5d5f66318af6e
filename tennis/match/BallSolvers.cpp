// The shot solvers and the flight-table queries. A solver aims by trial: each
// trial is a simulated launch that overwrites the flight table, and the solver
// reads where it first met the floor. So a solver runs right before the real
// launch it prepares. Distances are horizontal, from the ball's position.
#include "Ball.h"

#include "Angles.h"
#include "GameRand.h"
#include "trace.h"

#include <cmath>

namespace {

// One step of the flight table, 1/60 of a second. The queries further down write the same step as
// a factor of 60.
constexpr float kFrame = 0.016666668f;

float Distance(const RwV3d &from, float x, float z)
{
    const float dx = x - from.x;
    const float dz = z - from.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

void CBall::SetTargetPosition(float x, float z)
{
    Trace(10, TRACE_BALL, "CBall::SetTargetPosition() Entered\n");
    m_TargetX = x;
    m_TargetZ = z;
    Trace(10, TRACE_BALL, "CBall::SetTargetPosition() Exiting\n");
}

// Flies one simulated launch and reports its first bounce, whether it touched the net and whether
// it was out. Above difficulty 1 the in-or-out test gets a leeway that shrinks as the difficulty
// factor grows: a factor of 0.5 gives 0.45 - 0.2 = 0.25.
void CBall::CalculateReturnBallPosition(float angle, float speed, float spin, float spinAngle, int fromEnd, float *x,
                                        float *z, bool *net, bool *out)
{
    Trace(10, TRACE_BALL, "CBall::CalculateReturnBallPosition() Entered\n");
    SimulatedLaunch(angle, speed, spin, spinAngle, fromEnd);
    CBallHost &host = BallHost();
    float leeway = 0.0f;
    if (host.GetDifficulty() > 1)
        leeway = 0.45f - 0.4f * host.GetDifficultyFactor(false);
    const int end = fromEnd == ceTOP ? 0 : 1;
    *out = !host.WasBallIn(&m_FirstBounce, end, -1, leeway);
    *x = m_FirstBounce.x;
    *z = m_FirstBounce.z;
    *net = m_SimNetTouched;
    Trace(10, TRACE_BALL, "CBall::CalculateReturnBallPosition() Exiting\n");
}

// One trial: the distance to its first bounce, with its net and out results.
float CBall::Trial(float angle, float speed, float spin, float spinAngle, int fromEnd, bool *net, bool *out,
                   float *bounceZ)
{
    float x, z;
    CalculateReturnBallPosition(angle, speed, spin, spinAngle, fromEnd, &x, &z, net, out);
    if (bounceZ != nullptr)
        *bounceZ = z;
    return Distance(m_Position, x, z);
}

// Needs SetTargetPosition first. An angle above 0 is taken as given and only flown; 0 or below
// asks for a solution from startAngle. A speed of 0 becomes 35. Speed and angle are both inputs
// and results, and precise allows three times as many trials.
void CBall::CalculateShotToTarget(int flags, float *speed, float *angle, float spin, float spinAngle, int fromEnd,
                                  float startAngle, bool precise)
{
    const bool lob = (flags & SHOTFLAG_LOB) != 0;
    if (flags & SHOTFLAG_SPOIL)
        *angle = -5.0f;
    if (*speed == 0.0f)
        *speed = 35.0f;

    bool net = false, out = false;
    float bounceZ = 0.0f;
    if (*angle > 0.0f) {
        // A given shot is only flown, to leave its flight in the table.
        Trial(*angle, *speed, spin, spinAngle, fromEnd, &net, &out, &bounceZ);
        net = out = false;
    } else {
        // The search runs only when the start angle clears the net and lands long. A shot that
        // falls short or touches the net keeps startAngle and goes on to the net and out
        // correction.
        const float d = Distance(m_Position, m_TargetX, m_TargetZ);
        *angle = startAngle;
        float distance = Trial(*angle, *speed, spin, spinAngle, fromEnd, &net, &out, &bounceZ);
        // A plain shot that is still long at the lower probe keeps that lower angle; only a lob
        // goes on to lose speed.
        if (!net && distance > d) {
            *angle = startAngle - (lob ? 6.0f : 8.0f);
            distance = Trial(*angle, *speed, spin, spinAngle, fromEnd, &net, &out, &bounceZ);
            if (distance < d) {
                // Bisect between a short angle and the long start angle.
                float lo = lob ? startAngle + 6.0f : -8.0f;
                // From a start angle of 10 a plain shot searches -8 to 10 and tries 1 first; if
                // that is long, the next try is -3.5. For a lob, lo is the steeper angle, so lo is
                // greater than hi, and halving works the same way.
                float hi = startAngle;
                const int trials = precise ? 36 : 12;
                for (int i = 0; i < trials; ++i) {
                    *angle = (lo + hi) / 2.0f;
                    distance = Trial(*angle, *speed, spin, spinAngle, fromEnd, &net, &out, &bounceZ);
                    if (std::fabs(distance - d) <= 0.05f)
                        break;
                    if (distance > d)
                        hi = *angle;
                    else
                        lo = *angle;
                }
            } else if (lob) {
                // A lob still long at the low probe is slowed instead.
                *angle -= 2.5f;
                const int trials = precise ? 24 : 8;
                float lastMiss = 100.0f;
                // Each step takes 2.5 off the speed. It ends within 0.1 of the target, when the
                // miss grows, or at a speed of 10 or less.
                for (int i = 0; i < trials; ++i) {
                    *speed -= 2.5f;
                    distance = Trial(*angle, *speed, spin, spinAngle, fromEnd, &net, &out, &bounceZ);
                    const float miss = std::fabs(distance - d);
                    if (miss <= 0.1f || miss > lastMiss || *speed <= 10.0f)
                        break;
                    lastMiss = miss;
                }
            }
        }
    }

    // A given shot never gets here with a fault, because its results were cleared above.
    if (net || out) {
        const float savedAngle = *angle;
        const float savedSpeed = *speed;
        bool goOn = false;
        bool sameSide = false;
        for (int pass = 0; pass < 10; ++pass) {
            if (net) {
                *angle += 1.0f;
            } else {
                // The sign of z tells the two sides of the net apart. An out ball that bounced on
                // the hitter's own side needs more speed, and one that crossed needs less.
                sameSide = (bounceZ < 0.0f) == (m_Position.z < 0.0f);
                *speed += sameSide ? 1.5f : -1.5f;
            }
            Trial(*angle, *speed, spin, spinAngle, fromEnd, &net, &out, &bounceZ);
            sameSide = (bounceZ < 0.0f) == (m_Position.z < 0.0f);
            // Another pass is worth making only while a fault remains and its remedy is in range:
            // angle below 55 for the net, speed above 1.5 when slowing, below 50 when speeding up.
            goOn = (net && *angle < 55.0f) || (out && !sameSide && *speed > 1.5f) || (out && sameSide && *speed < 50.0f);
            if (!goOn)
                break;
        }
        // If the passes run out with a fault left, or the correction went too far, the solver's
        // earlier answer is restored. The flight table still holds the last trial, not the
        // restored shot.
        if (goOn || net || *speed <= 1.5f || std::fabs(*speed - savedSpeed) > 20.0f ||
            std::fabs(*angle - savedAngle) > 30.0f) {
            *angle = savedAngle;
            *speed = savedSpeed;
        }
    }

    // A remainder of 0 adds 10 degrees and 99 takes off 9.8. A speed of 40 drops to 30, while 20
    // rises to 25. This follows the last trial, so the flight table does not show the spoiled
    // shot.
    if (flags & SHOTFLAG_SPOIL) {
        *angle += 10.0f - static_cast<float>(GameRand() % 100) * 0.2f;
        *speed *= *speed > 30.0f ? 0.75f : 1.25f;
    }
}

// Despite the name, speed is only read; angle, spin and spinAngle are what change. dx and dz are
// the horizontal offset to the target. A climb in small steps looks for an angle that reaches far
// enough, then interpolation between two angles closes in on the distance.
void CBall::EstimateServeSpeed(float *speed, float *angle, float *spin, float *spinAngle, float dx, float dz,
                               int fromEnd)
{
    Trace(10, TRACE_BALL, "EstimateServeSpeed() Entered\n");
    // A spin of 0 asks for a default in proportion to speed: 133 gives 20.
    if (*spin == 0.0f)
        *spin = *speed / 133.0f * 20.0f;
    // A negative spin is turned into a positive one about the opposite angle, as the trials need a
    // spin that is not negative.
    if (*spin < 0.0f) {
        *spin = -*spin;
        *spinAngle -= 180.0f;
    }
    m_Position.y += 0.5f;
    const float height = m_Position.y;
    const float d = std::sqrt(dx * dx + dz * dz);

    // The first guess mixes radians and degrees; the climb below corrects it.
    if (*angle < 10.0f)
        *angle = std::atan((height - 1.065f) / d) + (160.0f - *speed) / 10.0f;

    const float ux = m_At.x, uz = m_At.z;
    const float length = std::sqrt(ux * ux + uz * uz);
    // The horizontal distance along the ball's direction to the net plane at z = 0. With z at -12
    // and a z share of 0.96, that is 12.5.
    const float k = std::fabs(m_Position.z / (length > 0.0f ? uz / length : 0.0f));
    const float netAngle = ATan2Deg(1.0f - height, k);
    // A guess below the line to a height of 1 at the net, or less than 5 degrees above it, is
    // raised by 5.
    if (netAngle + 5.0f > *angle)
        *angle += 5.0f;
    *angle += BallHost().GetServeEstimateBias();

    bool net = false, out = false;
    float bounceZ = 0.0f;
    float distance = 0.0f;
    // Each pass first adds 0.5 degrees, so a net touch raises the angle by 1.5 in all and an out
    // ball lowers it by 0.5. Net touches and short balls lose spin, while out balls gain it. The
    // climb ends once a trial reaches the target distance, or after 20 passes.
    for (int i = 0; i < 20; ++i) {
        *angle += 0.5f;
        distance = Trial(*angle, *speed, *spin, *spinAngle, fromEnd, &net, &out, &bounceZ);
        if (net) {
            *angle += 1.0f;
            *spin -= 2.0f;
        } else if (out) {
            *spin += 2.0f;
            *angle -= 1.0f;
        } else if (bounceZ - m_Position.z < 13.0f) {
            *spin -= 2.0f;
            if (*angle < 20.0f)
                *angle += 1.0f;
        }
        // A negative spin would launch the next trial as a dropped ball,
        // which builds no flight at all.
        if (*spin < 0.0f)
            *spin = 0.0f;
        if (distance >= d)
            break;
    }

    // The low end is not flown: an angle 100 degrees lower is simply assigned a distance of 0.
    float loAngle = *angle - 100.0f, loDistance = 0.0f;
    float hiAngle = *angle, hiDistance = distance;
    int budget = 15;
    // Equal distances at both ends would divide by zero in t, so they end the search. An exact hit
    // moves both ends to the same trial and stops it that way.
    while (std::fabs(loDistance - d) > 0.05f && budget > 0 && hiDistance != loDistance) {
        // For a target of 20 between 0 and 25, t is 0.8 and is pulled back to 0.7. Moving towards
        // the middle keeps one end from staying put while the other creeps.
        float t = (d - loDistance) / (hiDistance - loDistance);
        if (t > 0.6f)
            t -= 0.1f;
        else if (t < 0.4f)
            t += 0.1f;
        const float trialAngle = loAngle + (hiAngle - loAngle) * t;
        const float result = Trial(trialAngle, *speed, *spin, 180.0f, fromEnd, &net, &out, &bounceZ);
        const bool exact = result == d;
        if (result < d || exact) {
            loAngle = trialAngle;
            loDistance = result;
        }
        if (result > d || exact) {
            hiAngle = trialAngle;
            hiDistance = result;
        }
        // A trial that touched the net or went out costs 1 and any other costs 2, so the budget of
        // 15 allows 8 clean trials or 15 faulty ones.
        budget -= (net || out) && !exact ? 1 : 2;
    }

    *angle = std::fabs(hiDistance - d) < std::fabs(loDistance - d) ? hiAngle : loAngle;
    if (*angle < -360.0f)
        *angle = -360.0f;
    if (*angle > 360.0f)
        *angle = 360.0f;
    Trace(10, TRACE_BALL, "EstimateServeSpeed() Exited\n");
}

// Lifts the stored flight so that the ball is height higher around duration from now. The lift
// grows from the last bounce before that moment and fades out by the next one, so the bounces stay
// where they were. Only sample heights change; the velocities are kept.
void CBall::AdjustFlightPath(float duration, float height)
{
    if (Recording()) {
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_ADJUSTFLIGHTPATH);
        packet.PutFloat(duration);
        packet.PutFloat(height);
        m_pReplay->WritePacket(&packet);
    }
    FlightPathSample *samples = gc_FlightPath.m_Samples;
    const int count = gc_FlightPath.m_Count;
    int s = static_cast<int>(m_FlightTime / kFrame);
    // With a flight time of 0.51 and a duration of 0.2, s is 30 and e is 42 + 3 = 45.
    const int e = static_cast<int>((m_FlightTime + duration) / kFrame) + 3;
    if (s < 0)
        s = 0;
    // A bounce at i: sample i falls and sample i + 1 does not.
    auto bounceAt = [&](int i) { return samples[i].velocity.y < 0.0f && !(samples[i + 1].velocity.y < 0.0f); };

    // With no bounce in the window, the rise starts at the current sample.
    int b = s;
    for (int i = s; i < e && i + 1 < count; ++i)
        if (bounceAt(i))
            b = i;
    // For b = 30, e = 45 and a height of 0.3, sample 40 rises by 0.3 * 10 / 15 = 0.2.
    for (int i = b; i < e && i < count; ++i)
        samples[i].position.y += height * static_cast<float>(i - b) / static_cast<float>(e - b);
    // Without a later bounce, the lift fades out over the rest of the table.
    int n = count;
    for (int i = e; i + 1 < count; ++i) {
        if (bounceAt(i)) {
            n = i;
            break;
        }
    }
    for (int i = e; i < n && i < count; ++i)
        samples[i].position.y += height * static_cast<float>(n - i) / static_cast<float>(n - e);
}

// Walks the table from the current sample until the distance to z starts to grow, and takes the
// nearest sample before that. True means the table passed its nearest point, not that z was
// reached: if the ball is moving away, the current sample is the answer with time 0. False means
// the table ended first.
bool CBall::GetFlightPointAtZ(float z, float *x, float *y, float *time)
{
    // The extra 0.01 s is 0.6 of a sample, so a flight time a hair under a sample's time does not
    // truncate to the one before.
    const int s = static_cast<int>((m_FlightTime + 0.01f) * 60.0f);
    const int count = gc_FlightPath.m_Count;
    const FlightPathSample *samples = gc_FlightPath.m_Samples;
    float best = 10000.0f;
    int bestIndex = -1;
    for (int i = s < 0 ? 0 : s; i < count; ++i) {
        const float distance = std::fabs(samples[i].position.z - z);
        if (distance <= best) {
            best = distance;
            bestIndex = i;
            continue;
        }
        if (bestIndex < 0)
            break;
        *x = samples[bestIndex].position.x;
        *y = samples[bestIndex].position.y;
        // From s = 30 to a nearest sample of 42 this counts 11 frames, about 0.18 s; a negative
        // count becomes 0.
        const int frames = bestIndex - s - 1;
        *time = static_cast<float>(frames < 0 ? 0 : frames) / 60.0f;
        return true;
    }
    // With the ball still closing in at the table's end, the nearest sample is returned with the
    // time left to the end. With no samples left, the ball's own position is given with time 0.
    if (bestIndex >= 0) {
        *x = samples[bestIndex].position.x;
        *y = samples[bestIndex].position.y;
        *time = static_cast<float>(count - s) / 60.0f;
    } else {
        *x = m_Position.x;
        *y = m_Position.y;
        *time = 0.0f;
    }
    return false;
}

// Follows the same walk as GetFlightPointAtZ, but a current sample more than 100 from z gives 0. A
// result of 0 can therefore mean already there, moving away or no flight left.
float CBall::GetTimeToZ(float z)
{
    const int s = static_cast<int>((m_FlightTime + 0.01f) * 60.0f);
    const int count = gc_FlightPath.m_Count;
    const FlightPathSample *samples = gc_FlightPath.m_Samples;
    float best = 100.0f;
    int bestIndex = -1;
    for (int i = s < 0 ? 0 : s; i < count; ++i) {
        const float distance = std::fabs(samples[i].position.z - z);
        if (distance <= best) {
            best = distance;
            bestIndex = i;
            continue;
        }
        if (bestIndex < 0)
            return 0.0f;
        const int frames = bestIndex - s - 1;
        return static_cast<float>(frames < 0 ? 0 : frames) / 60.0f;
    }
    if (bestIndex < 0)
        return 0.0f;
    return static_cast<float>(count - s) / 60.0f;
}

// A straight line along the current velocity, without the flight table. From x = 1 and z = -10
// with velocity 2 in x and 20 in z, the ball is at x = 2 when z is 0. A z behind the ball is
// projected backwards.
float CBall::GetXAtZ(float z)
{
    if (m_Velocity.z == 0.0f) {
        TRACE_ASSERT(m_Velocity.z != 0.0f);
        return m_Position.x;
    }
    return m_Position.x + m_Velocity.x * (z - m_Position.z) / m_Velocity.z;
}

// Height is projected in a straight line too, without gravity or bounces, so y can come out below
// the floor.
void CBall::GetXYAtZ(float z, float *x, float *y)
{
    if (m_Velocity.z == 0.0f) {
        TRACE_ASSERT(m_Velocity.z != 0.0f);
        *x = m_Position.x;
        *y = m_Position.y;
        return;
    }
    *x = m_Position.x + m_Velocity.x * (z - m_Position.z) / m_Velocity.z;
    *y = m_Position.y + m_Velocity.y * (z - m_Position.z) / m_Velocity.z;
}

// An empty table gives the ball's current z.
float CBall::GetFlightEndZ()
{
    const int count = gc_FlightPath.m_Count;
    return count > 0 ? gc_FlightPath.m_Samples[count - 1].position.z : m_Position.z;
}
