// The rally's events as a player sees them: the rally starts, the ball is
// launched (reaction, stumble, smash position), the ball is dead, and the
// skip straight to the next phase.
#include "Player.h"

#include "GameRand.h"
#include "GameState.h"
#include "trace.h"

#include <cmath>

namespace {

// FindSmashPosition looks for the ball's path crossing this height, going up or coming down.
constexpr float kSmashHeight = 2.9f;   // m
constexpr float kSampleRate = 60.0f;   // flight samples per second
// Counted from the last accepted candidate, or from sample 0 before there is one, so the earliest
// sample that can qualify is number 6.
constexpr int kSmashSampleGap = 5;     // samples between candidates
constexpr int kSkipToGamePasses = 3;   // arrivals at most in one skip

// pmNONE and pmCHANGINGENDS are not in the list, which is what keeps the loop in SkipToGame going
// for a player still walking.
bool IsPlayingMode(int mode)
{
    return mode == pmREADY || mode == pmRECEIVING || mode == pmSERVING || mode == pmINRALLY ||
           mode == pmPREPARINGTOSERVE;
}

} // namespace

void CPlayer::EnterRally()
{
    m_Mode = pmINRALLY;
    Trace(5, TRACE_PLAYER, "HitTheBallPressed = false 7\n");
    SetFlag(bMoving | bHitTheBallPressed, false);
    SetLookMode(1);
}

void CPlayer::AIReturnToPosition(float x, float z)
{
    Trace(5, TRACE_PLAYER, "CPlayer::AIReturnToPosition(%.2f, %.2f) Entered\n", (double)x, (double)z);
    // A destination the player walks or runs to, like every other.
    SetAITarget(x, 0.0f, z, 0.0f);
}

// Sends the player to 13 m on his own half, negative z for the top end. With a partner the two
// part: the one with the smaller x goes to -1.2 and the other to 1.2. Without one he takes the
// middle.
void CPlayer::BallIsOutOfPlay()
{
    m_HasSmashPosition = 0;
    m_SmashApproach = 0.0f;
    float x = 0.0f;
    if (CPlayer *partner = GetPartner())
        x = partner->m_Position.x > m_Position.x ? -1.2f : 1.2f;
    AIReturnToPosition(x, m_CourtEnd == ceTOP ? -13.0f : 13.0f);
    m_Mode = pmCHANGINGENDS;
}

// Picks, among the places on the player's own half where the flight crosses smash height, the one
// nearest to him, then keeps it only if he can run there in time. m_SmashPosition and m_SmashTime
// are written even when the offer is refused, so m_HasSmashPosition must be tested before either
// is used.
void CPlayer::FindSmashPosition(CBall *ball)
{
    int count = ball->GetFlightPathSize();
    if (count > FLIGHT_PATH_MAX)
        count = FLIGHT_PATH_MAX;
    // Doubles as the search limit: a crossing 10 m away or more is not considered.
    float best = 10.0f;
    int last = 0;
    bool found = false;
    RwV3d previous = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; i++) {
        const RwV3d &p = ball->GetFlightPathSample(i)->position;
        bool ourHalf = m_CourtEnd == ceTOP ? p.z < 0.0f : p.z > 0.0f;
        if (ourHalf && i > last + kSmashSampleGap) {
            bool crosses = (previous.y < kSmashHeight) != (p.y < kSmashHeight);
            if (crosses) {
                // The crossing lies between two samples, so their midpoint on the ground stands
                // for it.
                RwV3d mid = {(previous.x + p.x) * 0.5f, 0.0f, (previous.z + p.z) * 0.5f};
                float dx = mid.x - m_Position.x, dz = mid.z - m_Position.z;
                float distance = std::sqrt(dx * dx + dz * dz);
                if (distance < best) {
                    m_SmashPosition = mid;
                    last = i;
                    // Sample index turned into flight time, less 0.4 s: sample 90 is 1.5 s into
                    // the flight and gives 1.1 s.
                    m_SmashTime = static_cast<float>(i) / kSampleRate - 0.4f;
                    best = distance;
                    found = true;
                }
            }
        }
        // Updated for every sample, including those on the other half, so that a crossing is
        // judged between true neighbours.
        previous = p;
    }
    if (!found)
        return;
    float toRun = GetTimeToRun(best);
    Trace(5, TRACE_PLAYER, "GOT A SMASH POS. lastTime=%f, TTT=%f, PosZ=%f, dist=%f\n", (double)m_SmashTime,
          (double)toRun, (double)m_SmashPosition.z, (double)best);
    // With a smash time of 1.1 s and 0.2 s already flown, 0.9 s remain; a run of 0.8 s is
    // accepted, one of 1 s is not. A spot less than 2 m from the net is refused as well.
    bool inTime = m_SmashTime - ball->GetFlightTime() >= toRun;
    m_HasSmashPosition = inTime && std::fabs(m_SmashPosition.z) >= 2.0f ? 1 : 0;
}

// Clears what the previous shot left behind, then sets up this one: a reaction delay or stumble
// for a computer player, a smash position for a human one. The flags go first because the stumble
// sets bNotAttemptingBall again.
void CPlayer::BallHasBeenLaunched()
{
    CBall *ball = Match().GetBall();
    Trace(5, TRACE_PLAYER, "\n\n\n\nBall has been launched, rally count is %d (%s)\n", Match().GetRallyCount(), m_Name);
    m_HitPressTime = 0.0f;
    m_PendingShotKind = 0;
    Trace(5, TRACE_PLAYER, "HitTheBallPressed = false 9\n");
    SetFlag(bShotAvailable | bShotSelected | bMoving | bSearchingForShot | bHitTheBallPressed | bNotAttemptingBall,
            false);
    // A pending stumble survives only a launch of shot type 2.
    if (ball == nullptr || ball->GetShotType() != 2)
        m_WillStumble = 0;
    m_CompletedSearches = 0;

    if (IsComputerControlled()) {
        int difficulty = Match().GetDifficulty();
        m_ReactionDelay = difficulty <= 1 ? 0.2f : difficulty == 2 ? 0.1f : 0.0f;
        if (m_WillStumble) {
            // Ten remainders in eleven merely slow the player: at difficulty 2 the delay becomes
            // (0.1 + 0.05) * 1.5 = 0.225 s. The added 0.05 makes the slowdown felt even where the
            // base delay is 0. The eleventh makes him stumble and give up the ball.
            if (GameRand() % 11 != 0) {
                m_ReactionDelay = (m_ReactionDelay + 0.05f) * 1.5f;
            } else {
                SetFlag(bNotAttemptingBall, true);
                bool left = ball != nullptr && ball->GetXAtZ(m_Position.z) < m_Position.x;
                m_ShotSeq = left ? seqSTUMBLELEFT : seqSTUMBLERIGHT;
                Trace(5, TRACE_PLAYER, left ? "Calling SetState:psSWINGINGRACKET 5\n"
                                            : "Calling SetState:psSWINGINGRACKET 6\n");
                SetState(psSWINGINGRACKET);
                SetTargetRotation(left ? m_ForwardAngle + 90.0f : m_ForwardAngle - 90.0f);
            }
            m_WillStumble = 0;
        }
    }

    // FindSmashPosition returns early without touching the flag when it finds nothing, so it has
    // to be cleared here first.
    m_HasSmashPosition = 0;
    m_SmashApproach = 0.0f;
    if (IsHumanControlled() && ball != nullptr) {
        float vz = ball->GetVelocity()->z;
        // Only a ball travelling towards the player's own end is searched.
        if (m_CourtEnd == ceTOP ? vz < 0.0f : vz > 0.0f)
            FindSmashPosition(ball);
    }
    Trace(5, TRACE_PLAYER, "CPlayer::BallHasBeenLaunched() Exiting\n");
}

void CPlayer::SkipToGame()
{
    m_AI_Time = 0.0f;
    m_ShotSeq = NUM_SEQUENCES;
    Trace(5, TRACE_PLAYER, "CPlayer::SkipToGame() Called\n");
    // Each arrival moves the walk on by one phase (back to the seats, change
    // of ends, ready); a player with no phase yet arrives once and is ready.
    m_SkipPasses = 0;
    while (!IsPlayingMode(m_Mode) && m_SkipPasses < kSkipToGamePasses) {
        m_SkipPasses++;
        ClearSpline();
        SetPositionV(&m_AI_Destination);
        ReachedTarget(false);
        if (m_Mode == pmNONE)
            m_Mode = pmREADY;
        // Done again after ReachedTarget so that the player stands at whatever destination and
        // rotation hold once the phase has moved on.
        SetPositionV(&m_AI_Destination);
        SetCurrentRotation(m_TargetRotation);
    }
    // Running out of passes is only logged; the mode is forced to pmREADY below in either case.
    if (!IsPlayingMode(m_Mode))
        Trace(1, TRACE_PLAYER, "SkipToGame: %s still in %s after %d arrivals\n", m_Name, GetModeName(m_Mode),
              m_SkipPasses);

    ClearReplayRecording();
    Stop();
    for (CAnimChannel &channel : m_Ring.m_Channels)
        channel.m_bActive = 0;
    m_Ring.Empty();
    m_State = psNONE;
    m_CurrentSeq = seqNOTAPLAYERSEQUENCE;
    Play(1); // forward: mode 0 is stopped
    SetState(psWAITING);
    // The waiting stance turns to the forward angle; a skip lands there.
    SetCurrentRotation(m_TargetRotation);
    m_Mode = pmREADY;
    UpdatePosition();
    UpdateControls();
    m_HitPressTime = 0.0f;
    m_PendingShotKind = 0;
    Trace(5, TRACE_PLAYER, "HitTheBallPressed = false 10\n");
    SetFlag(bShotSelected | bMoving | bSearchingForShot | bHitTheBallPressed | bNotAttemptingBall, false);
    Trace(5, TRACE_PLAYER, "Player (%d) SKIP TO GAME\n", m_PlayerNumber);
}

// A player already in a playing mode skips the arrival loop in SkipToGame, so he is not moved to
// m_AI_Destination.
void CPlayer::ResetForPoint()
{
    SkipToGame();
    m_Mode = pmREADY;
    SetFlag(bSearchingForShot, false);
}
