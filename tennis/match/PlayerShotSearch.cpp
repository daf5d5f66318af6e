// The shot search: every shot sequence against the ball's flight table,
// spread over frames so that no call examines more than a quarter of them.
// A candidate is kept when the player can reach its stand position before
// the ball reaches its contact sample; kept candidates are rated and the best
// of each category (with up to six ties) kept for the selection.
//
// The order of the examination, the per-call limit and the tie picks drawn
// from GameRand are what the headless match replays, so they stay exact.
#include "Player.h"

#include "Angles.h"
#include "BallLinks.h"
#include "CharFile.h"
#include "FlightPath.h"
#include "GameRand.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "ShotCandidate.h"
#include "rpspline.h"
#include "trace.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Only the first m_TieCount entries of a category belong to the current search; the slots after
// them may hold candidates of earlier ones.
ShotCandidate gc_ShotCandidateLists[SHOT_SEARCH_PLAYERS][SHOT_CATEGORIES][SHOT_TIES];
// An entry counts only while its gc_BestShotAvailable flag is set; FinishShotSearch leaves the old
// candidate in place when a category ends up empty.
ShotCandidate gc_BestShots[SHOT_SEARCH_PLAYERS][SHOT_CATEGORIES];
bool gc_BestShotAvailable[SHOT_SEARCH_PLAYERS][SHOT_CATEGORIES];
RwV3d gc_LastContactPoint = {0.0f, 0.0f, 0.0f};

namespace {

// Search traces print at this level and above.
constexpr int kShotTraceLevel = 6;
// One step of the flight table, 1/60 second; sample numbers and seconds are converted with it
// throughout the search.
constexpr float kFrame = 0.016666668f;
constexpr float kPi = 3.1415927f;
// A flag no row of the standard table carries; such shots rate lower.
constexpr uint32_t kShotRatedDown = 0x2000;

// The sequence's speed limits for a running shot.
float MinShotSpeed(const CSequenceData *r) { return r->m_MinSpeed > 0.9f ? r->m_MinSpeed : 0.9f; }
float MaxShotSpeed(const CSequenceData *r) { return r->m_MaxSpeed < 1.16f ? r->m_MaxSpeed : 1.16f; }

bool InRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

bool Finite(const RwV3d &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void CPlayer::ShotTrace(const char *format, ...) const
{
    va_list args;
    va_start(args, format);
    PlayerTraceV(kShotTraceLevel, format, args);
    va_end(args);
}

namespace {
// Negative means not counted yet. The list address kept beside it tells when the animation lists
// have been replaced.
int s_ShotSequenceCount = -1;
const int *s_pCountedList = nullptr;
} // namespace

// A rebuilt list can land at the address of the freed one, where the pointer comparison in
// CountShotSequences sees no change; this forces the recount.
void CPlayer::ResetShotSequenceCount() { s_ShotSequenceCount = -1; }

int CPlayer::CountShotSequences()
{
    // One count for the run: every player shares the animation file's shots.
    int &s_Count = s_ShotSequenceCount;
    if (s_Count < 0 || s_pCountedList != s_pAnimList) {
        s_pCountedList = s_pAnimList;
        int n = 0;
        for (int seq = 0; seq < NUM_SEQUENCES; seq++) {
            const CSequenceData *record = GetSequenceData(seq);
            if (record != nullptr && record->m_type == AT_SHOT)
                n++;
        }
        s_Count = n;
    }
    return s_Count;
}

// Called again and again until it returns true, which happens on the call that completes the
// search. Between calls the progress lives in the m_Search members, and bSearchingForShot tells a
// continued search from a new one.
bool CPlayer::SearchShotSequences(bool verbose)
{
    if (!TestFlag(bActive) || TestFlag(bShotSelected) || TestFlag(bNotAttemptingBall))
        return false;
    // The player number indexes the global candidate tables.
    if (m_PlayerNumber < 0 || m_PlayerNumber >= SHOT_SEARCH_PLAYERS) {
        TRACE_ASSERT(m_PlayerNumber >= 0 && m_PlayerNumber < SHOT_SEARCH_PLAYERS);
        return false;
    }
    CBall *ball = Match().GetBall();
    if (ball == nullptr)
        return false;
    float now = (float)BallHost().GetGameTime();
    if (!TestFlag(bSearchingForShot)) {
        SetFlag(bSearchingForShot, true);
        ShotTrace("SSS: Starting search\n");
        for (int c = 0; c < SHOT_CATEGORIES; c++) {
            m_TieCount[c] = 0;
            // Below the ratings a shot can reach, so the first candidate of a category always
            // becomes its best.
            m_BestRating[c] = -32000;
        }
        m_SearchNextSeq = 0;
        m_ShotSequenceCount = CountShotSequences();
        m_SearchExamined = 0;
        m_SearchTime = now + 0.05f;
        // The player may move while the search is spread over frames; reach is measured from this
        // fixed place so that candidates of different calls compare fairly.
        m_SearchStartPos = m_Position;
        float bx = ball->GetXAtZ(m_Position.z);
        // Matched against the low bits of the sequence flags in ExamineShotSequence. The
        // comparison is mirrored for the top end, and a ball exactly level with the player counts
        // as 2.
        m_BallSideFlag = 1;
        if ((m_CourtEnd == ceBOTTOM && bx <= m_Position.x) || (m_CourtEnd == ceTOP && bx >= m_Position.x))
            m_BallSideFlag = 2;
    } else {
        ShotTrace("SSS: Searching from sequence %d\n", m_SearchNextSeq);
    }

    // A quarter, rounded up: 10 shots are examined as 3, 3, 3 and 1. With no shots at all the
    // limit is 0 and the search finishes on its first call.
    int limit = (m_ShotSequenceCount + 3) / 4;
    // Shrinks from 0.05 as the game clock advances, just as the time left to the ball does.
    // Subtracting it gives m_Time the same reference moment, m_SearchTime, whichever call examined
    // the shot.
    float timeShift = m_SearchTime - now;
    int currentSample = (int)(ball->GetFlightTime() / kFrame);
    int endSample = gc_FlightPath.m_Count;
    // The ball positions within a computer player's reach are the same for every sequence.
    if (IsComputerControlled()) {
        int samples[FLIGHT_PATH_MAX];
        // Rebuilt on each call because the ball has flown on. The inner call fills samples before
        // Build starts reading it.
        m_SearchSamples.Build(samples, ReachableSamples(currentSample, endSample, samples));
    }
    int examined = 0;
    int j = m_SearchNextSeq;
    // Sequences without a record or of another type are passed over without using up the limit.
    for (; j < NUM_SEQUENCES && examined < limit; j++) {
        CSequenceData *record = GetSequenceData(j);
        if (record == nullptr || record->m_type != AT_SHOT)
            continue;
        examined++;
        if (verbose)
            ShotTrace("SSS: Processing shot %s\n", GetSeqName(j));
        ShotCandidate candidate;
        candidate.m_Seq = j;
        candidate.m_pRecord = record;
        ExamineShotSequence(&candidate, currentSample, endSample, timeShift, verbose);
    }
    m_SearchNextSeq = j;
    m_SearchExamined += examined;
    // The end is recognised by the number examined, not by j, so the count taken at the start must
    // agree with the sequences this loop accepts.
    if (m_SearchExamined < m_ShotSequenceCount)
        return false;
    FinishShotSearch();
    return true;
}

// Runs the cheap flag tests first, then looks for a meeting point, and lastly compares the
// player's time with the ball's. Returns true when the candidate was rated and offered to its
// category.
bool CPlayer::ExamineShotSequence(ShotCandidate *candidate, int currentSample, int endSample, float timeShift,
                                  bool verbose)
{
    const CSequenceData *record = candidate->m_pRecord;
    uint32_t flags = (uint32_t)record->m_Flags;
    // A dive needs both the button press and the running state.
    if ((flags & SHOT_DIVE) && !(TestFlag(bHitTheBallPressed) && m_State == psRUNNING)) {
        ShotTrace("SSS: Discarded. Dive not allowed cause not running\n");
        return false;
    }
    // Body shots and smashes are allowed on either side.
    if ((flags & (uint32_t)m_BallSideFlag) == 0 && (flags & (SHOT_BODY | SHOT_SMASH)) == 0) {
        ShotTrace("SSS: Discarded. Shot not on the correct side\n");
        return false;
    }
    bool human = IsHumanControlled();
    float racketDistance = 0.0f;
    if (!human) {
        if (!MeetBallOverSamples(candidate, m_SearchSamples, currentSample < 0 ? 0 : currentSample)) {
            ShotTrace("SSS: Discarded. FindIntersectionWithBallForSequence failed\n");
            return false;
        }
    } else {
        if (!FindIntersectionWithBallForSequenceWhenHumanControlled(candidate, currentSample, endSample, verbose)) {
            ShotTrace("SSS: Discarded. FindIntersectionWithBallForSequenceWhenHumanControlled failed\n");
            return false;
        }
        // The human player does not run for the shot.
        racketDistance = candidate->m_Distance;
        // The rating still needs this distance, hence the copy; zero here removes the run from
        // playerTime below.
        candidate->m_Distance = 0.0f;
    }

    CBall *ball = Match().GetBall();
    float contact = GetContactTime(record), backswing = GetEventTime0(record);
    // Seconds until the ball reaches the contact sample: sample 90 at a flight time of 1.0 leaves
    // 0.5.
    float ballTime = (float)candidate->m_Sample / 60.0f - ball->GetFlightTime();
    float boost = human ? 0.0f : GetPlayerHost().GetDifficultyFactor() * 0.3f;
    // The run to the stand position plus the swing up to contact: 3 units at speed 6 and a contact
    // at 0.4 need 0.9 seconds. Difficulty makes only the computer faster.
    float playerTime = candidate->m_Distance / (GetRunSpeed() + boost) + contact;
    if (m_Direction != m_ForwardAngle) {
        float turn = ATan2Deg(candidate->m_StandPos.x - m_Position.x, candidate->m_StandPos.z - m_Position.z) -
                     m_Direction;
        NormaliseAngle(&turn);
        // Turning almost right round before running costs a flat 1.2 seconds.
        if (std::fabs(turn) > 140.0f)
            playerTime += 1.2f;
    }
    if (backswing != 0.0f)
        playerTime -= backswing * 0.5f;
    // A running shot enters its sequence part-way, and the part skipped need not be played.
    playerTime -= candidate->m_StartOffset;
    // A moving human who would be late gets his time shortened. Needing 0.6 against 0.4, he keeps
    // a standing or body shot at 0.3, but loses another running shot at 0.48.
    if (human && TestFlag(bMoving) && playerTime > ballTime)
        playerTime *= ((flags & SHOT_BODY) || !(flags & SHOT_RUNNING)) ? 0.5f : 0.8f;
    if (verbose)
        ShotTrace("SSS: PlayerTime=%f, BallTime=%f\n", (double)playerTime, (double)ballTime);
    // Equal times are too late, and a NaN fails as well.
    if (!(playerTime < ballTime))
        return false;
    // The wait from m_SearchTime until the swing has to start. With 0.9 to the ball, contact at
    // 0.5, an offset of 0.1, speed 1 and a shift of 0.05 it is 0.45.
    candidate->m_Time = ballTime - (contact - candidate->m_StartOffset) / candidate->m_Speed - timeShift;
    if (verbose) {
        ShotTrace("SSS: pTable->m_Time = %f\n", (double)candidate->m_Time);
        ShotTrace("SSS: Initial Rating is 0\n");
    }
    candidate->m_Rating = RateShotCandidate(*candidate, racketDistance, verbose);
    InsertShotCandidate(*candidate, ShotCategory(*candidate));
    return true;
}

// A human's shots are grouped by type, the first matching test deciding; the computer's by the
// direction of the contact from the player: 0 towards +z, 1 +x, 2 -z and 3 -x, with exact
// diagonals going to x.
int CPlayer::ShotCategory(const ShotCandidate &candidate) const
{
    if (IsHumanControlled()) {
        uint32_t flags = candidate.m_pRecord != nullptr ? (uint32_t)candidate.m_pRecord->m_Flags : 0;
        if (flags & (SHOT_DROP | SHOT_VOLLEY | SHOT_SERVE | SHOT_SMASH))
            return 0;
        if (flags & (kShotRatedDown | SHOT_BODY))
            return 1;
        return 2;
    }
    float dx = candidate.m_ContactPos.x - m_Position.x, dz = candidate.m_ContactPos.z - m_Position.z;
    if (std::fabs(dx) < std::fabs(dz))
        return dz >= 0.0f ? 0 : 2;
    return dx >= 0.0f ? 1 : 3;
}

void CPlayer::InsertShotCandidate(const ShotCandidate &candidate, int category)
{
    if (category < 0 || category >= SHOT_CATEGORIES) {
        Trace(1, TRACE_PLAYER, "SSS: category %d of %s refused\n", category, GetSeqName(candidate.m_Seq));
        return;
    }
    ShotCandidate *row = gc_ShotCandidateLists[m_PlayerNumber][category];
    // A better rating empties the tie list, and the test below then enters the candidate as its
    // first tie. Ratings 3000, 3000, 3500 give counts 1, 2 and 1. Once the list is full, further
    // ties are dropped.
    if (candidate.m_Rating > m_BestRating[category]) {
        row[0] = candidate;
        m_BestRating[category] = (float)candidate.m_Rating;
        m_TieCount[category] = 0;
    }
    if (candidate.m_Rating == (int)m_BestRating[category] && m_TieCount[category] < SHOT_TIES) {
        row[m_TieCount[category]] = candidate;
        m_TieCount[category]++;
    }
}

void CPlayer::FinishShotSearch()
{
    SetFlag(bSearchingForShot, false);
    for (int c = 0; c < SHOT_CATEGORIES; c++) {
        gc_BestShotAvailable[m_PlayerNumber][c] = false;
        int ties = m_TieCount[c];
        if (ties > 0) {
            // One draw for each category that has candidates, even a single one; skipping it there
            // would shift the later GameRand results.
            gc_BestShots[m_PlayerNumber][c] = gc_ShotCandidateLists[m_PlayerNumber][c][GameRand() % ties];
            gc_BestShotAvailable[m_PlayerNumber][c] = true;
        }
    }
    ShotTrace("SSS: ********** Finished search **************\n\n");
    // Counts searches that found nothing as well.
    m_CompletedSearches++;
}

// Does the work for a single sequence with a sample set of its own. Distances are measured from
// m_SearchStartPos, so that must have been set.
bool CPlayer::FindIntersectionWithBallForSequence(ShotCandidate *candidate, int firstSample, int endSample)
{
    if (candidate == nullptr)
        return false;
    int samples[FLIGHT_PATH_MAX];
    ShotSampleSet set;
    set.Build(samples, ReachableSamples(firstSample, endSample, samples));
    return MeetBallOverSamples(candidate, set, firstSample < 0 ? 0 : firstSample);
}

// Writes the usable sample numbers in ascending order and returns how many there are; out needs
// room for FLIGHT_PATH_MAX entries.
int CPlayer::ReachableSamples(int firstSample, int endSample, int *out) const
{
    if (firstSample < 0)
        firstSample = 0;
    if (endSample > FLIGHT_PATH_MAX)
        endSample = FLIGHT_PATH_MAX;
    int n = 0;
    for (int i = firstSample; i < endSample; i++) {
        const RwV3d &b = gc_FlightPath.m_Samples[i].position;
        // Keeps the player's own half, positive z for the bottom end; the negation also drops a
        // NaN.
        if (m_CourtEnd == ceBOTTOM ? !(b.z >= 0.05f) : !(b.z <= -0.05f))
            continue;
        // Leaves out balls too close to the net, too deep, too wide, too low or too high to be
        // played.
        if (std::fabs(b.z) < 0.4f || std::fabs(b.z) > 16.5f || std::fabs(b.x) > 7.0f || b.y < 0.3f || b.y > 4.5f)
            continue;
        out[n++] = i;
    }
    return n;
}

// The sample nearest the player's start wins, the earliest of equal ones:
// entries come band by band, so ties are settled by the sample number. A
// standing shot's distances are worked out for the whole window first (a
// loop the compiler runs several samples at a time), then the nearest taken.
bool CPlayer::MeetBallOverSamples(ShotCandidate *candidate, const ShotSampleSet &samples, int firstSample)
{
    candidate->m_Sample = -1;
    CSequenceData *record = GetSequenceData(candidate->m_Seq);
    candidate->m_pRecord = record;
    // Doubles as the limit: a standing shot has to be nearer than 100 to be taken, which also
    // rules out the samples marked 1000 below.
    candidate->m_Distance = 100.0f;
    if (record == nullptr)
        return false;
    bool running = ((uint32_t)record->m_Flags & SHOT_RUNNING) != 0;
    RwV3d offset;
    record->GetShotOffset(&offset);
    offset.x *= m_Scale.x;
    offset.y *= m_Scale.y;
    offset.z *= m_Scale.z;
    // A standing player at the top end faces the other way, so his offset is turned round with
    // him.
    if (m_CourtEnd == ceTOP && !running) {
        offset.x = -offset.x;
        offset.z = -offset.z;
    }
    float direction = m_ForwardAngle == 0.0f ? 0.0f : 180.0f;
    // Heights beyond reach: more than half a metre off, or 0.2 m for a high contact.
    float reach = offset.y > 1.5f ? 0.2f : 0.5f;
    int first = 0, end = 0;
    // Narrows the entries by height only roughly; both branches still test the exact height
    // difference.
    samples.Window(offset.y, 0.5f, &first, &end);
    int best = -1;
    ShotCandidate trial;
    if (running) {
        for (int k = first; k < end; k++) {
            float heightDiff = offset.y - samples.m_Y[k];
            if (std::fabs(heightDiff) > 0.5f || (offset.y > 1.5f && std::fabs(heightDiff) > 0.2f))
                continue;
            int i = samples.m_Index[k];
            const RwV3d b = {samples.m_X[k], samples.m_Y[k], samples.m_Z[k]};
            ShotCandidate fit;
            fit.m_pRecord = record;
            fit.m_Direction = direction;
            // The offset of a running shot is never mirrored, so it is the scaled offset as is.
            if (!RunningShotWithOffset(&fit, b, i - firstSample, offset))
                continue;
            // A fitted running shot always has distance 0, so after the first fit only an earlier
            // sample can replace it: the earliest contact wins.
            if (fit.m_Distance < candidate->m_Distance ||
                (best != -1 && fit.m_Distance == candidate->m_Distance && i < candidate->m_Sample)) {
                best = k;
                trial = fit;
                candidate->m_Distance = fit.m_Distance;
                candidate->m_Sample = i;
            }
        }
    } else {
        float distances[FLIGHT_PATH_MAX];
        const float sx = m_SearchStartPos.x, sz = m_SearchStartPos.z;
        int k = first;
#if defined(__SSE2__)
        // Four samples at a time; each lane does the scalar loop's operations
        // in its order, so the distances are the same to the bit.
        const __m128 ox = _mm_set1_ps(offset.x), oy = _mm_set1_ps(offset.y), oz = _mm_set1_ps(offset.z);
        const __m128 vx = _mm_set1_ps(sx), vz = _mm_set1_ps(sz), limit = _mm_set1_ps(reach);
        // -0.0 has just the sign bit set, so the andnot below clears the sign and yields the
        // absolute height difference.
        const __m128 far = _mm_set1_ps(1000.0f), sign = _mm_set1_ps(-0.0f);
        // Takes full groups of four and leaves k at the rest for the scalar loop: 10 entries are
        // done as 4, 4 and then 2 singly.
        for (; k + 4 <= end; k += 4) {
            __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_loadu_ps(&samples.m_X[k]), ox), vx);
            __m128 dz = _mm_sub_ps(_mm_add_ps(_mm_loadu_ps(&samples.m_Z[k]), oz), vz);
            __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz)));
            __m128 height = _mm_andnot_ps(sign, _mm_sub_ps(oy, _mm_loadu_ps(&samples.m_Y[k])));
            __m128 out = _mm_cmpgt_ps(height, limit);
            // Blends by mask: lanes beyond reach get 1000, the others their distance.
            _mm_storeu_ps(&distances[k - first], _mm_or_ps(_mm_and_ps(out, far), _mm_andnot_ps(out, d)));
        }
#endif
        for (; k < end; k++) {
            // Keep the order of the additions: regrouping them could round differently from the
            // four-lane loop and change which sample wins.
            float dx = (samples.m_X[k] + offset.x) - sx, dz = (samples.m_Z[k] + offset.z) - sz;
            float d = std::sqrt(dx * dx + dz * dz);
            float heightDiff = std::fabs(offset.y - samples.m_Y[k]);
            distances[k - first] = heightDiff > reach ? 1000.0f : d;
        }
        for (int k = first; k < end; k++) {
            float d = distances[k - first];
            int i = samples.m_Index[k];
            if (d < candidate->m_Distance || (best != -1 && d == candidate->m_Distance && i < candidate->m_Sample)) {
                best = k;
                candidate->m_Distance = d;
                candidate->m_Sample = i;
            }
        }
        if (best != -1) {
            trial.m_StandPos = RwV3d{samples.m_X[best] + offset.x, samples.m_Y[best] + offset.y,
                                     samples.m_Z[best] + offset.z};
            trial.m_Direction = direction;
        }
    }
    if (best == -1)
        return false;
    candidate->m_StandPos = trial.m_StandPos;
    candidate->m_ContactPos = RwV3d{samples.m_X[best], samples.m_Y[best], samples.m_Z[best]};
    // Signed: positive when the shot's contact height is above the ball.
    candidate->m_HeightDiff = offset.y - samples.m_Y[best];
    candidate->m_Direction = trial.m_Direction;
    // Set by the fit for a running shot; a standing one passes on the initial values of
    // ShotCandidate.
    candidate->m_StartOffset = trial.m_StartOffset;
    candidate->m_Speed = trial.m_Speed;
    return true;
}

// The same fit for one ball position n frames ahead. The candidate must already carry its record,
// and the offset is scaled here, whereas MeetBallOverSamples scales it once for all samples.
bool CPlayer::FindRunningShotPosition(ShotCandidate *candidate, const RwV3d &b, int n)
{
    const CSequenceData *record = candidate->m_pRecord;
    if (record == nullptr)
        return false;
    RwV3d offset;
    const_cast<CSequenceData *>(record)->GetShotOffset(&offset);
    offset.x *= m_Scale.x;
    offset.y *= m_Scale.y;
    offset.z *= m_Scale.z;
    return RunningShotWithOffset(candidate, b, n, offset);
}

bool CPlayer::RunningShotWithOffset(ShotCandidate *candidate, const RwV3d &b, int n, const RwV3d &offset)
{
    const CSequenceData *record = candidate->m_pRecord;
    uint32_t flags = (uint32_t)record->m_Flags;
    bool bottom = m_CourtEnd == ceBOTTOM;
    bool ballRight = bottom ? b.x > m_SearchStartPos.x : b.x < m_SearchStartPos.x;
    bool ballLeft = bottom ? b.x < m_SearchStartPos.x : b.x > m_SearchStartPos.x;
    // A forehand needs the ball to the player's right, other running shots to his left, mirrored
    // at the top end. A ball exactly level suits neither.
    if ((flags & SHOT_FOREHAND) ? !ballRight : !ballLeft)
        return false;
    RwV3d toBall = {b.x - m_SearchStartPos.x, 0.0f, b.z - m_SearchStartPos.z};
    return FitRunningShotToBall(candidate, offset, toBall, n);
}

// Looks for the moment to enter the sequence at which the movement still to come, plus the
// racket's reach, just covers the distance to the ball; then checks the angle and the playing
// speed this would need.
bool CPlayer::FitRunningShotToBall(ShotCandidate *candidate, const RwV3d &offset, const RwV3d &toBall, int n)
{
    const CSequenceData *record = candidate->m_pRecord;
    float target = std::sqrt(toBall.x * toBall.x + toBall.z * toBall.z);
    // A ball beyond the racket's reach over the whole sequence is out of reach.
    if (std::sqrt(offset.x * offset.x + offset.z * offset.z) <= target)
        return false;
    // Duration and n are divisors further down, so zero or less is turned away here.
    if (record->m_pSpline == nullptr || !(record->m_Duration > 0.0f) || n <= 0)
        return false;
    float start = record->m_StartTime, contact = GetContactTime(record);
    float lo = start, hi = lo + GetEventTime0(record);
    // Without a first event, entry is allowed up to 0.2 seconds before contact.
    if (hi <= lo)
        hi = lo + contact - 0.2f;
    if (hi <= lo)
        return false;
    RwV3d p0 = {0.0f, 0.0f, 0.0f}, p = {0.0f, 0.0f, 0.0f};
    if (RpSplineFindPosition(record->m_pSpline, rpSPLINEPATHSMOOTH, lo / record->m_Duration, &p0, nullptr) == nullptr ||
        !Finite(p0))
        return false;
    float mid = lo, len = 0.0f;
    RwV3d v = {0.0f, 0.0f, 0.0f};
    do {
        // Bisection, relying on the remaining length getting shorter the later the sequence is
        // entered. A window of 0.4 seconds takes at most six rounds.
        mid = (lo + hi) * 0.5f;
        if (RpSplineFindPosition(record->m_pSpline, rpSPLINEPATHSMOOTH, mid / record->m_Duration, &p, nullptr) ==
                nullptr ||
            !Finite(p))
            return false;
        // The offset less what the animation has already travelled since its start.
        v = RwV3d{offset.x - (p.x - p0.x), 0.0f, offset.z - (p.z - p0.z)};
        len = std::sqrt(v.x * v.x + v.z * v.z);
        if (std::fabs(len - target) < 0.1f)
            break;
        if (len > target)
            lo = mid;
        else
            hi = mid;
    } while (std::fabs(lo - hi) >= 0.01f);
    // The loop also ends when its interval runs out, which does not mean a match was found.
    if (!(std::fabs(len - target) < 0.1f))
        return false;

    float diff = std::atan2(toBall.x, toBall.z) - std::atan2(v.x, v.z);
    // The difference of two atan2 results can lie anywhere between -360 and 360 degrees, so each
    // side needs two ranges: 100 and -260 degrees are the same turn, and both pass.
    bool sideways = InRange(diff, kPi / 4.0f, 3.0f * kPi / 4.0f) || InRange(diff, 5.0f * kPi / 4.0f, 7.0f * kPi / 4.0f) ||
                    InRange(diff, -3.0f * kPi / 4.0f, -kPi / 4.0f) ||
                    InRange(diff, -7.0f * kPi / 4.0f, -5.0f * kPi / 4.0f);
    if (!sideways)
        return false;
    // Plays the rest of the swing in the time the ball needs. With 0.6 seconds left, 36 frames
    // give speed 1.0; 30 frames give 1.2, which is above the limit.
    float speed = (contact - (mid - start)) / ((float)n / 60.0f);
    if (!(speed >= MinShotSpeed(record) && speed <= MaxShotSpeed(record)))
        return false;
    candidate->m_Speed = speed;
    candidate->m_Direction = diff * 180.0f / kPi;
    candidate->m_StartOffset = mid - start;
    candidate->m_StandPos = m_SearchStartPos;
    // The animation itself carries the player to the ball, so there is no separate run to count.
    candidate->m_Distance = 0.0f;
    return true;
}
